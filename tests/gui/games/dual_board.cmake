# Tests of the games module: the dual-board study widget and the game study window.
target_sources(gui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/game_study_board_widget_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_study_window_test.cpp)
target_sources(gui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/game_study_window_menu_test.cpp)
