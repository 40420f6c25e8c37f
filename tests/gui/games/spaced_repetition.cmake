# Tests of the games module: spaced-repetition study in the games window.
target_sources(gui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/spaced_repetition_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/spaced_repetition_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/study_games_main_window_sr_test.cpp)
