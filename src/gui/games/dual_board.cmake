# Sources of the games module: the dual-board study widget and the game study window.
target_sources(vemu_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/game_study_board_widget.h
  ${CMAKE_CURRENT_LIST_DIR}/game_study_board_widget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_study_board_widget_guessing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_study_window.h
  ${CMAKE_CURRENT_LIST_DIR}/game_study_window.cpp)
