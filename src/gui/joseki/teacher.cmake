# Sources of the joseki screen: teacher tools, settings dialog and lesson authoring.
target_sources(vemu_gui PRIVATE
  joseki_admin_fields.h
  joseki_admin_editor.h joseki_admin_editor.cpp
  joseki_settings_dialog.h joseki_settings_dialog.cpp
  joseki_lesson_form.h joseki_lesson_form.cpp
  joseki_lesson_list.h joseki_lesson_list.cpp)
