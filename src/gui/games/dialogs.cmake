# Sources of the games module: dialogs.
target_sources(vemu_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/study_settings_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/study_settings_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statistics_windows.h
  ${CMAKE_CURRENT_LIST_DIR}/statistics_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statistics_windows_sr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sr_dialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/sr_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sr_dialogs_hints.cpp)
