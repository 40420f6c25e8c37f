// The joseki screen's teacher input and the fields of the current move that a teacher's panel
// hosting the screen (admin mode) shows. Every write to the tree is one transaction of the
// store, so a failed write leaves the tree as it was.
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <exception>

#include "core/util/logging.h"
#include "gui/joseki/joseki_mode.h"
#include "gui/joseki/joseki_navigator.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"
#include "gui/toolkit/scheduler.h"
#include "storage/joseki/joseki_database.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace vemu {

namespace {

spdlog::logger& teacher_log() { return log("joseki_mode"); }

// Sources and comments are looked up and stored under this language throughout these methods, so a
// reader and a writer of one field must both use it to meet the same text.
constexpr const char* kLanguage = "EN";
// Wait between a panel being attached and its first fill.
constexpr int kAdminSyncDelayMs = 100;

std::string trimmed(const QString& text) { return text.trimmed().toStdString(); }

// Signals are blocked while a field is filled, so that showing a stored value is not taken for the
// teacher's edit and written back to the tree. A null field is skipped, which lets a panel leave
// fields out. In a box that is not editable, setCurrentText selects the matching entry and keeps
// the present choice when no entry matches.
void set_text(QComboBox* box, const std::string& text) {
  if (!box) return;
  const QSignalBlocker quiet(box);
  box->setCurrentText(shell::qs(text));
}

void set_checked(QCheckBox* box, bool on) {
  if (!box) return;
  const QSignalBlocker quiet(box);
  box->setChecked(on);
}

void set_text(QPlainTextEdit* field, const std::string& text) {
  if (!field) return;
  const QSignalBlocker quiet(field);
  field->setPlainText(shell::qs(text));
}

}  // namespace

void JosekiMode::_toggle_add_move_mode() {
  teacher_input_mode_ = !teacher_input_mode_;
  if (teacher_input_mode_) {
    prompts().show_info("Add Move Mode",
                        "Click on board to add new variations.\nExisting moves will be played "
                        "normally.");
  } else {
    prompts().show_info("Normal Mode", "Returned to normal viewing mode.");
  }
}

// The point is in stored coordinates, the ones in which the continuations are compared. A known
// continuation is played with its own colour; another point is checked for a stone, stored in the
// tree in admin mode, and then played.
void JosekiMode::_handle_teacher_click(int x, int y) {
  // A continuation stored at the clicked point is played as it is (no symmetry is tried).
  for (const JosekiMove& move : navigator_->available_next_moves()) {
    if (move.x == x && move.y == y) {
      _play_move(move.color, move.x, move.y);
      return;
    }
  }
  // The board holds the stones as they are shown, so the stored point has to go through the
  // symmetry in force before the board is asked about it.
  const auto shown = navigator_->display_point(x, y);
  if (shown && navigator_->board().get_stone(shown->x, shown->y).has_value()) {
    teacher_log().info("Teacher click on an occupied point ({}, {}) ignored", x, y);
    return;
  }
  // The side to move follows from the number of moves, passes included: after 0 moves it is "B",
  // after 3 it is "W".
  const std::string color = navigator_->current_moves().size() % 2 == 0 ? "B" : "W";
  if (admin_mode_ && db()) {
    // A move is added under the facade's position, which is the shown one only while every
    // played move is in the tree.
    if (!navigator_->in_tree()) {
      prompts().show_warning("Add Move Mode",
                             "This position is not in the joseki tree.\nGo back to a position of "
                             "the tree to add moves.");
      return;
    }
    // The variation is stored before it is played, so that the lookup made while playing can find
    // it in the tree. When storing fails, the method returns with the board and the line of moves
    // untouched. Outside admin mode this step is skipped and the move is played without being
    // stored.
    try {
      db()->add_variation(x, y, "norm", "even");
    } catch (const std::exception& e) {
      teacher_log().error("Failed to save new move to database: {}", e.what());
      prompts().show_error("Database Error",
                           std::string("Failed to save new move to database:\n") + e.what());
      return;
    }
  }
  _play_move(color, x, y);
}

// Passing nullopt detaches the panel. A new panel is filled after the delay, and
// _sync_admin_panel_fields checks the editor again because it may have been detached in the
// meantime.
void JosekiMode::set_admin_editor(std::optional<JosekiAdminFields> fields) {
  if (!admin_mode_) return;
  admin_editor_ = std::move(fields);
  if (!admin_editor_) return;
  // The timer holds a weak reference to alive_, so a callback that fires after the screen is gone
  // sees it expired and does not touch `this`.
  scheduler().after(kAdminSyncDelayMs, [this, alive = std::weak_ptr<char>(alive_)] {
    if (!alive.expired()) _sync_admin_panel_fields();
  });
}

// Gives the move whose fields may be shown and edited. It is empty at the start, which has no
// move, and off the tree, where the facade still stands on an earlier move. With three moves
// played and the third not found, the facade is on the second; returning it would let an edit
// meant for the third change the second.
std::optional<std::int64_t> JosekiMode::_admin_current_move() const {
  if (!db() || navigator_->current_moves().empty() || !navigator_->in_tree()) {
    return std::nullopt;
  }
  return db()->get_current_position();
}

void JosekiMode::_sync_admin_panel_fields() {
  if (!admin_mode_ || !db() || !admin_editor_) return;
  _fill_admin_fields();
  if (admin_editor_->after_sync) admin_editor_->after_sync();
}

// The caller must have checked that admin_editor_ and db() are set; both are dereferenced here
// without a test.
void JosekiMode::_fill_admin_fields() {
  const JosekiAdminFields& panel = *admin_editor_;
  const auto move_id = _admin_current_move();
  // Without a current move the texts go back to neutral values. "norm" and "even" are also what
  // _handle_teacher_click stores for a new move.
  if (!move_id) {
    set_text(panel.quality, "norm");
    set_text(panel.eval, "even");
    set_text(panel.source, "");
    set_text(panel.short_comment, "");
    set_text(panel.full_comment, "");
    return;
  }
  try {
    VemuJosekiTree& tree = db()->tree();
    const auto move = tree.get_move(*move_id);
    if (!move) {
      teacher_log().warn("Move {} not found for the admin panel", *move_id);
      return;
    }
    // A column without a value is shown as its neutral value; the tree itself is not changed by
    // that.
    set_text(panel.quality, move->get_text("move_quality").value_or("norm"));
    set_text(panel.eval, move->get_text("position_eval").value_or("even"));
    // The flags are integers in the tree: a missing value counts as 0, and a value other than 0
    // checks the box.
    set_checked(panel.tenuki, move->get_int("possible_tenuki").value_or(0) != 0);
    set_checked(panel.shicho, move->get_int("shicho_breaker").value_or(0) != 0);
    set_text(panel.source, tree.get_source(*move_id, kLanguage).value_or(""));
    // Comment texts are not part of the move. The move holds a key, and the short and full texts
    // are found under that key and the language.
    const auto key = move->get_text("comment_key");
    if (key && !key->empty()) {
      if (const auto comment = tree.get_comment(*key, kLanguage)) {
        set_text(panel.short_comment, comment->get_text("short_comment").value_or(""));
        set_text(panel.full_comment, comment->get_text("full_comment").value_or(""));
      } else {
        teacher_log().warn("No EN comment under key {} of move {}", *key, *move_id);
      }
    } else {
      set_text(panel.short_comment, "");
      set_text(panel.full_comment, "");
    }
  } catch (const std::exception& e) {
    teacher_log().error("Failed to sync admin panel: {}", e.what());
  }
}

namespace {

// Runs one write of a field on the current move. The tree is left as it was when the write
// fails; the failure is logged and shown, and the field keeps the teacher's text.
template <typename Write>
void write_field(const JosekiMode& mode, const char* field, Write write) {
  if (!mode.admin_mode() || !mode.db() || !mode.admin_editor()) return;
  // The move is resolved when the write runs, so the value goes to the move that is current now.
  // At the start or off the tree nothing is written and no message appears.
  const auto move_id = mode._admin_current_move();
  if (!move_id) return;
  try {
    write(mode.db()->tree(), *move_id, *mode.admin_editor());
  } catch (const std::exception& e) {
    teacher_log().error("Failed to save {} of move {}: {}", field, *move_id, e.what());
    prompts().show_error("Database Error",
                         std::string("Failed to save ") + field + ":\n" + e.what());
  }
}

// Stores one of the two comment texts of the move under its key ("admin_" + id when it has
// none), keeping the other text, in one transaction.
void write_comment(VemuJosekiTree& tree, std::int64_t move_id, const std::string& text,
                   bool is_short) {
  const auto move = tree.get_move(move_id);
  if (!move) return;
  // The new key on the move and the comment under it belong together. An exception before commit()
  // leaves the batch uncommitted, so the move is not left pointing to a key without a comment.
  VemuJosekiTree::Batch batch(tree);
  std::string key = move->get_text("comment_key").value_or("");
  // A move 42 without a key gets "admin_42". A move that has a key keeps it, so the text goes to
  // the comment it already refers to.
  if (key.empty()) {
    key = "admin_" + std::to_string(move_id);
    VemuJosekiTree::MoveUpdate update;
    update.comment_key = key;
    tree.update_move(move_id, update);
  }
  // add_comment takes both texts at once, so the one not being edited is read first and handed
  // back. Without this, saving the short text would pass an empty full text.
  const auto existing = tree.get_comment(key, kLanguage);
  const std::string other =
      existing ? existing->get_text(is_short ? "full_comment" : "short_comment").value_or("")
               : "";
  if (is_short) {
    tree.add_comment(key, kLanguage, text, other);
  } else {
    tree.add_comment(key, kLanguage, other, text);
  }
  batch.commit();
}

}  // namespace

// An empty choice is ignored and the stored quality stays; a quality can be replaced here but not
// cleared.
void JosekiMode::_on_quality_changed() {
  write_field(*this, "move quality", [](VemuJosekiTree& tree, auto id, const auto& panel) {
    if (!panel.quality) return;
    const std::string value = trimmed(panel.quality->currentText());
    if (value.empty()) return;
    VemuJosekiTree::MoveUpdate update;
    update.move_quality = value;
    tree.update_move(id, update);
  });
}

void JosekiMode::_on_eval_changed() {
  write_field(*this, "position evaluation", [](VemuJosekiTree& tree, auto id, const auto& panel) {
    if (!panel.eval) return;
    const std::string value = trimmed(panel.eval->currentText());
    if (value.empty()) return;
    VemuJosekiTree::MoveUpdate update;
    update.position_eval = value;
    tree.update_move(id, update);
  });
}

// The flag is written on each call, false included, since unchecking the box is an edit too. A
// panel without the box counts as unchecked.
void JosekiMode::_on_tenuki_changed() {
  write_field(*this, "tenuki flag", [](VemuJosekiTree& tree, auto id, const auto& panel) {
    VemuJosekiTree::MoveUpdate update;
    update.possible_tenuki = panel.tenuki && panel.tenuki->isChecked();
    tree.update_move(id, update);
  });
}

void JosekiMode::_on_shicho_changed() {
  write_field(*this, "ladder-breaker flag", [](VemuJosekiTree& tree, auto id, const auto& panel) {
    VemuJosekiTree::MoveUpdate update;
    update.shicho_breaker = panel.shicho && panel.shicho->isChecked();
    tree.update_move(id, update);
  });
}

// Here an emptied field has a meaning, unlike the quality and the evaluation: it deletes the
// move's source in this language.
void JosekiMode::_on_source_changed() {
  write_field(*this, "source", [](VemuJosekiTree& tree, auto id, const auto& panel) {
    const std::string text = panel.source ? trimmed(panel.source->currentText()) : "";
    if (text.empty()) {
      tree.delete_source(id, kLanguage);
      return;
    }
    tree.add_source(id, kLanguage, text);
    // The hook runs after the source is stored, so a list read from the tree can already contain
    // it.
    if (panel.load_source_list) panel.load_source_list();
  });
}

// An emptied text is stored as an empty comment, not skipped, so the teacher can clear it. The
// full text under the same key is kept.
void JosekiMode::_on_short_comment_changed() {
  write_field(*this, "short comment", [](VemuJosekiTree& tree, auto id, const auto& panel) {
    if (!panel.short_comment) return;
    write_comment(tree, id, trimmed(panel.short_comment->toPlainText()), true);
  });
}

void JosekiMode::_on_full_comment_changed() {
  write_field(*this, "full comment", [](VemuJosekiTree& tree, auto id, const auto& panel) {
    if (!panel.full_comment) return;
    write_comment(tree, id, trimmed(panel.full_comment->toPlainText()), false);
  });
}

}  // namespace vemu
