// The joseki screen's teacher input and the admin panel's fields. These are the seams the
// teacher's tools fill in; until then the input only explains that it is not available.
#include "core/util/logging.h"
#include "gui/joseki/joseki_mode.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

void JosekiMode::_toggle_add_move_mode() {
  prompts().show_info("Add Move Mode", "Adding moves to the joseki tree is not available yet.");
}

void JosekiMode::_handle_teacher_click(int x, int y) {
  log("joseki_mode").info("Teacher input is not available yet; click at ({}, {}) ignored", x, y);
}

// The admin panel exists only when a teacher's panel hosts the screen; none does yet.
void JosekiMode::_sync_admin_panel_fields() {}
void JosekiMode::_on_quality_changed() {}
void JosekiMode::_on_eval_changed() {}
void JosekiMode::_on_tenuki_changed() {}
void JosekiMode::_on_shicho_changed() {}
void JosekiMode::_on_source_changed() {}
void JosekiMode::_on_short_comment_changed() {}
void JosekiMode::_on_full_comment_changed() {}

}  // namespace vemu
