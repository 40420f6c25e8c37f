# Tests of the joseki screen: teacher tools, settings dialog and lesson authoring.
target_sources(gui_tests PRIVATE
  joseki_settings_dialog_test.cpp
  joseki_admin_editor_test.cpp
  joseki_lesson_authoring_test.cpp)
