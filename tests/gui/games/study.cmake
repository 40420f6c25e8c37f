# Tests of the games module: studying a game.
target_sources(gui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/board_managers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/study_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/study_games_main_window_study_test.cpp)
