#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "gui/joseki/joseki_mode.h"
#include "gui/toolkit/scheduler.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vemu {

class JosekiDatabaseV2;


// The teacher's tool over the joseki tree: the joseki screen in admin mode and, beside it, the
// fields of the current move (quality, evaluation, the tenuki and ladder-breaker flags, source,
// short and full comment), an "Add Move Mode" toggle and the deletion of the current move with
// everything after it.
//
// Each field writes straight into the tree through the screen's field handlers: the drop-downs
// when a value is chosen or typed and confirmed, the flags when clicked, the comments a moment
// after typing stops or when the field loses focus (an edit is dropped if the position changed
// meanwhile). Every write is one transaction; a failed one is shown and leaves the tree as it was.
//
// The window owns the screen, which owns the facade over the tree file.
class JosekiAdminEditor : public QMainWindow {
 public:
  // Typing pause after which a comment is written.
  static constexpr int kCommentDelayMs = 800;

  // Opens the tree at `db_path` (the default joseki file when absent); throws what the store
  // throws when it cannot be opened. `settings_path` is the joseki settings file to use (the
  // default one when absent).
  explicit JosekiAdminEditor(std::optional<std::filesystem::path> db_path = std::nullopt,
                             std::optional<std::filesystem::path> settings_path = std::nullopt);
  ~JosekiAdminEditor() override;

  JosekiMode& mode() { return *mode_; }
  JosekiDatabaseV2& db() { return *mode_->db(); }

  // "🗑 Delete Move…": asks, naming how many moves go, and removes the current move with its
  // subtree, their statistics, sources and transpositions; the board steps back one move.
  void _delete_current_move();
  // Reloads the source pick list from the tree ("EN").
  void _load_source_list();
  // Writes a pending comment edit now (nothing when none is pending).
  void _flush_comments();
  // Brings the header of the fields and the status line up to date.
  void _update_move_header();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* _build_fields(QWidget* parent);
  void _comment_edited(bool is_short);

  QPointer<JosekiMode> mode_;
  QLabel* move_label_ = nullptr;
  QComboBox* quality_ = nullptr;
  QComboBox* eval_ = nullptr;
  QCheckBox* tenuki_ = nullptr;
  QCheckBox* shicho_ = nullptr;
  QComboBox* source_ = nullptr;
  QPlainTextEdit* short_comment_ = nullptr;
  QPlainTextEdit* full_comment_ = nullptr;
  QPushButton* add_move_ = nullptr;
  QPushButton* delete_move_ = nullptr;
  // A comment edit waiting for the typing pause: which field and for which move.
  TimerHandle comment_timer_ = 0;
  bool pending_short_ = false;
  bool pending_full_ = false;
  std::optional<std::int64_t> pending_move_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace vemu
