// The joseki screen's settings dialog and its "Lessons" menu: the seams of the settings dialog,
// the lesson list, the lessons editor and the lesson form. Until they are built each entry says
// that it is not available yet.
#include "gui/joseki/joseki_mode.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

void JosekiMode::_show_settings_dialog() {
  prompts().show_info("Joseki Mode Settings", "The settings dialog is not available yet.");
}

void JosekiMode::_show_lessons_list() {
  prompts().show_info("Joseki Lessons", "The lesson list is not available yet.");
}

void JosekiMode::_open_lessons_editor() {
  prompts().show_info("Lessons Editor (Teacher)", "The lessons editor is not available yet.");
}

void JosekiMode::_show_lesson_form(QWidget* /*parent*/, std::optional<long long> lesson_id,
                                   const std::string& /*creator*/) {
  prompts().show_info(lesson_id ? "Edit Lesson" : "Create New Lesson",
                      "The lesson form is not available yet.");
}

}  // namespace vemu
