# Sources of the joseki screen: teacher tools, settings dialog and lesson authoring.
target_sources(vemu_gui PRIVATE
  joseki_settings_dialog.h joseki_settings_dialog.cpp)
