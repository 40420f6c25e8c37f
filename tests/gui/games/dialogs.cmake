# Tests of the games module: dialogs.
target_sources(gui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dialogs_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/study_settings_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statistics_windows_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sr_dialogs_test.cpp)
