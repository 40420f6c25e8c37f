/*
 * Hosts the joseki board screen in a window with an added panel for editing the current move's
 * marks, source and comments and for adding or deleting moves. The window builds the fields and
 * hands pointers to them, with two callbacks, to the JosekiMode, whose handlers the fields call
 * when the user edits. Comments take a slower path: edits are gathered under the move they were
 * typed for and passed on after a pause, on loss of focus, on closing, or before a tree action.
 * Deletion works on the tree directly and then moves the board back.
 */
#include "gui/joseki/joseki_admin_editor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <deque>
#include <exception>
#include <set>

#include "core/util/logging.h"
#include "gui/joseki/joseki_mode.h"
#include "gui/joseki/joseki_navigator.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"
#include "storage/joseki/joseki_database.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace vemu {

using shell::named_font;
using shell::qs;

namespace {

spdlog::logger& admin_log() { return log("joseki_admin"); }

// The marks offered in the drop-downs; any other text may be typed.
const QStringList kQualities = {"joseki", "norm", "good", "bad", "trick", "question"};
const QStringList kEvaluations = {"even", "better_black", "better_white", "unclear"};

QComboBox* editable_choice(QWidget* parent, const QString& name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  // NoInsert keeps typed text from being added to the list when Enter is pressed; the text still
  // stands as the current value.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  return box;
}

// "(17, 6)" for a stored point (column, row), "tenuki" for (0, 0).
std::string point_text(int x, int y) {
  if (x <= 0 || y <= 0) return "tenuki";
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// The move and everything after it, counted along the continuations.
int subtree_size(VemuJosekiTree& tree, std::int64_t move_id) {
  int count = 0;
  // Moves already counted are remembered, so lines that meet again are counted once and a loop in
  // the links cannot run forever. If move 5 leads to 6 and 7, and both lead to 8, then 8 is queued
  // twice but counted once, giving 4.
  std::set<std::int64_t> seen;
  std::deque<std::int64_t> pending{move_id};
  while (!pending.empty()) {
    const std::int64_t id = pending.front();
    pending.pop_front();
    if (!seen.insert(id).second) continue;
    ++count;
    for (const Row& child : tree.get_children(id)) {
      // A child row without a move_id is left out of the count.
      if (const auto child_id = child.get_int("move_id")) pending.push_back(*child_id);
    }
  }
  return count;
}

}  // namespace

JosekiAdminEditor::JosekiAdminEditor(std::optional<std::filesystem::path> db_path,
                                     std::optional<std::filesystem::path> settings_path) {
  setObjectName("joseki_admin_editor");
  setWindowTitle("Joseki Admin Editor");
  auto db = std::make_unique<JosekiDatabaseV2>(db_path);

  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(8);
  auto* board_frame = new QWidget(central);
  board_frame->setObjectName("admin_board_frame");
  layout->addWidget(board_frame, 1);
  // This call creates the widgets whose pointers are copied into JosekiAdminFields below, so it
  // has to come before that.
  layout->addWidget(_build_fields(central), 0);
  setCentralWidget(central);

  JosekiModeOptions options;
  options.settings_path = settings_path;
  mode_ = new JosekiMode(board_frame, nlohmann::json::object(), true, nullptr, options);
  // The mode takes ownership of the database here and the local pointer is empty afterwards. The
  // source list and the header are filled only after this point because both read the tree.
  mode_->set_db(std::move(db));

  JosekiAdminFields fields;
  fields.quality = quality_;
  fields.eval = eval_;
  fields.tenuki = tenuki_;
  fields.shicho = shicho_;
  fields.source = source_;
  fields.short_comment = short_comment_;
  fields.full_comment = full_comment_;
  fields.load_source_list = [this] { _load_source_list(); };
  fields.after_sync = [this] { _update_move_header(); };
  _load_source_list();
  mode_->set_admin_editor(fields);
  _update_move_header();
  resize(1180, 640);
}

JosekiAdminEditor::~JosekiAdminEditor() {
  if (comment_timer_ != 0) scheduler().cancel(comment_timer_);
  // The mode holds pointers to the fields and callbacks into this window, so it is deleted first,
  // while these still exist. Deleting a null pointer does nothing, which covers a mode that is
  // already gone.
  delete mode_.data();
}

QWidget* JosekiAdminEditor::_build_fields(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("admin_fields_panel");
  panel->setFixedWidth(340);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);

  auto* box = new QGroupBox("Current Move", panel);
  auto* form = new QFormLayout(box);
  form->setLabelAlignment(Qt::AlignRight);
  move_label_ = new QLabel(box);
  move_label_->setObjectName("admin_move_label");
  move_label_->setFont(named_font("Arial", 10, true));
  move_label_->setWordWrap(true);
  form->addRow(move_label_);

  quality_ = editable_choice(box, "admin_quality", kQualities);
  quality_->setAccessibleName("Move quality");
  eval_ = editable_choice(box, "admin_eval", kEvaluations);
  eval_->setAccessibleName("Position evaluation");
  form->addRow("Quality:", quality_);
  form->addRow("Evaluation:", eval_);
  tenuki_ = new QCheckBox("Tenuki possible after this move", box);
  tenuki_->setObjectName("admin_tenuki");
  shicho_ = new QCheckBox("Ladder breaker", box);
  shicho_->setObjectName("admin_shicho");
  form->addRow(tenuki_);
  form->addRow(shicho_);
  source_ = editable_choice(box, "admin_source", {});
  source_->setAccessibleName("Source");
  source_->lineEdit()->setPlaceholderText("book, game or author");
  form->addRow("Source:", source_);

  short_comment_ = new QPlainTextEdit(box);
  short_comment_->setObjectName("admin_short_comment");
  short_comment_->setAccessibleName("Short comment");
  // Room for two lines plus 14 pixels: with a line spacing of 16 this gives 46. The full comment
  // below gets a minimum of eight lines and may grow.
  short_comment_->setFixedHeight(QFontMetrics(short_comment_->font()).lineSpacing() * 2 + 14);
  full_comment_ = new QPlainTextEdit(box);
  full_comment_->setObjectName("admin_full_comment");
  full_comment_->setAccessibleName("Full comment");
  full_comment_->setMinimumHeight(QFontMetrics(full_comment_->font()).lineSpacing() * 8);
  form->addRow(new QLabel("Short comment:", box));
  form->addRow(short_comment_);
  form->addRow(new QLabel("Full comment:", box));
  form->addRow(full_comment_);
  column->addWidget(box, 1);

  auto* tools = new QGroupBox("Tree", panel);
  auto* tools_layout = new QHBoxLayout(tools);
  add_move_ = shell::make_button(tools, "Add Move Mode", "admin_add_move_mode", 0, true);
  add_move_->setCheckable(true);
  delete_move_ = shell::make_button(tools, "🗑 Delete Move…", "admin_delete_move", 0, true);
  tools_layout->addWidget(add_move_);
  tools_layout->addStretch(1);
  tools_layout->addWidget(delete_move_);
  column->addWidget(tools);

  // The fields write through the screen's handlers.
  const auto bind_choice = [this](QComboBox* choice, void (JosekiMode::*handler)()) {
    // The handler pointer is captured by value because the connections outlive bind_choice. A pick
    // from the list arrives through activated and typed text through editingFinished, on Enter or
    // loss of focus, so text is not written at each keystroke.
    const auto write = [this, handler] {
      if (mode_) (mode_.data()->*handler)();
    };
    connect(choice, &QComboBox::activated, this, write);
    connect(choice->lineEdit(), &QLineEdit::editingFinished, this, write);
  };
  bind_choice(quality_, &JosekiMode::_on_quality_changed);
  bind_choice(eval_, &JosekiMode::_on_eval_changed);
  bind_choice(source_, &JosekiMode::_on_source_changed);
  // clicked reports user action only, so setting the box from code does not write back to the
  // tree.
  connect(tenuki_, &QCheckBox::clicked, this, [this] {
    if (mode_) mode_->_on_tenuki_changed();
  });
  connect(shicho_, &QCheckBox::clicked, this, [this] {
    if (mode_) mode_->_on_shicho_changed();
  });
  connect(short_comment_, &QPlainTextEdit::textChanged, this, [this] { _comment_edited(true); });
  connect(full_comment_, &QPlainTextEdit::textChanged, this, [this] { _comment_edited(false); });
  // QPlainTextEdit has no editingFinished signal, so the event filter watches for the loss of
  // focus instead.
  short_comment_->installEventFilter(this);
  full_comment_->installEventFilter(this);
  connect(add_move_, &QPushButton::clicked, this, [this] {
    if (!mode_) return;
    // Pending text is settled before the input mode changes.
    _flush_comments();
    mode_->_toggle_add_move_mode();
    // A checkable button flips itself when clicked; its state is then set from the mode, so it
    // shows what the mode really did.
    add_move_->setChecked(mode_->teacher_input_mode());
  });
  connect(delete_move_, &QPushButton::clicked, this, [this] { _delete_current_move(); });
  return panel;
}

void JosekiAdminEditor::_load_source_list() {
  const QString current = source_->currentText();
  QStringList sources;
  // The new list is read completely before the box is touched, so a failed read leaves the old
  // entries and text in place.
  try {
    for (const std::string& text : db().tree().get_all_sources("EN")) sources << qs(text);
  } catch (const std::exception& e) {
    admin_log().error("Failed to load sources: {}", e.what());
    return;
  }
  // Clearing the box also empties its text, so the text saved above is put back at the end. The
  // blocker keeps the box from signalling these changes as if the user had made them.
  const QSignalBlocker quiet(source_);
  source_->clear();
  source_->addItems(sources);
  source_->setCurrentText(current);
}

void JosekiAdminEditor::_comment_edited(bool is_short) {
  if (!mode_) return;
  const auto move = mode_->_admin_current_move();
  // Marks left from another move are dropped, so text typed there is not credited to this one.
  // Within one move both marks can add up, and a single flush then writes both comments.
  if (pending_move_ != move) {
    pending_short_ = pending_full_ = false;
  }
  pending_move_ = move;
  (is_short ? pending_short_ : pending_full_) = true;
  // Each edit restarts the wait, so the flush comes only after a pause in typing.
  if (comment_timer_ != 0) scheduler().cancel(comment_timer_);
  comment_timer_ =
      scheduler().after(kCommentDelayMs, [this, alive = std::weak_ptr<char>(alive_)] {
        // The weak pointer expires together with alive_, so a late callback returns before it
        // touches any member of the window.
        if (alive.expired()) return;
        // Cleared first, because the job is already running and _flush_comments would otherwise
        // cancel it.
        comment_timer_ = 0;
        _flush_comments();
      });
}

void JosekiAdminEditor::_flush_comments() {
  if (comment_timer_ != 0) {
    scheduler().cancel(comment_timer_);
    comment_timer_ = 0;
  }
  // The marks are copied and cleared before the handlers run, so a flush reached again from inside
  // them finds nothing left to write.
  const bool write_short = pending_short_;
  const bool write_full = pending_full_;
  pending_short_ = pending_full_ = false;
  // The handlers take no move id, so they may run only while the current move is still the one the
  // text was typed for.
  if (!mode_ || !pending_move_ || mode_->_admin_current_move() != pending_move_) {
    // Typed for another position (or at the start): nothing to write there.
    pending_move_.reset();
    return;
  }
  pending_move_.reset();
  if (write_short) mode_->_on_short_comment_changed();
  if (write_full) mode_->_on_full_comment_changed();
}

bool JosekiAdminEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut &&
      (watched == short_comment_ || watched == full_comment_)) {
    // The event is only observed: it still goes to the base class, so the editor handles its loss
    // of focus as usual.
    _flush_comments();
  }
  return QMainWindow::eventFilter(watched, event);
}

void JosekiAdminEditor::_update_move_header() {
  if (!mode_) return;
  const auto move_id = mode_->_admin_current_move();
  const auto& moves = mode_->navigator().current_moves();
  std::string header;
  // Three moves ending with White at (17, 6) and id 42 give "Move 3: White (17, 6)   (id 42)".
  // Without an id, an empty line is the start position, and a line with moves is one the tree does
  // not contain.
  if (move_id && !moves.empty()) {
    const JosekiMove& last = moves.back();
    header = "Move " + std::to_string(moves.size()) + ": " +
             (last.color == "B" ? "Black " : "White ") + point_text(last.x, last.y) +
             "   (id " + std::to_string(*move_id) + ")";
  } else if (moves.empty()) {
    header = "Start position: choose or add a move";
  } else {
    header = "This line is not in the tree";
  }
  move_label_->setText(qs(header));
  // These controls need a stored move to act on. The Add Move button is left out of the list, so
  // it stays usable at the start position and on lines outside the tree.
  for (QWidget* field : std::initializer_list<QWidget*>{quality_, eval_, tenuki_, shicho_, source_,
                                                        short_comment_, full_comment_,
                                                        delete_move_}) {
    field->setEnabled(move_id.has_value());
  }
  add_move_->setChecked(mode_->teacher_input_mode());
  try {
    statusBar()->showMessage(qs(db().tree().db_path().string() + "   ·   " +
                                std::to_string(db().tree().get_total_moves()) + " moves"));
  } catch (const std::exception& e) {
    admin_log().error("Failed to count moves: {}", e.what());
  }
}

void JosekiAdminEditor::_delete_current_move() {
  if (!mode_) return;
  // Writes or discards pending comment text now, so its timer cannot fire while the question is
  // open or after the move is gone.
  _flush_comments();
  const auto move_id = mode_->_admin_current_move();
  if (!move_id) {
    prompts().show_info("Delete Move", "Go to a move of the tree first.");
    return;
  }
  // Copied rather than referenced, so the question does not depend on the navigator's list staying
  // unchanged.
  const JosekiMove last = mode_->navigator().current_moves().back();
  int count = 0;
  try {
    count = subtree_size(db().tree(), *move_id);
  } catch (const std::exception& e) {
    prompts().show_error("Database Error", std::string("Failed to read the tree:\n") + e.what());
    return;
  }
  const std::string what = std::string(last.color == "B" ? "Black " : "White ") +
                           point_text(last.x, last.y);
  // The count includes the move itself: a count of 4 asks about the move "and the 3 move(s) after
  // it" and announces 4 removed moves.
  const std::string text =
      count == 1 ? "Delete " + what + "?\n\n1 move will be removed from the tree."
                 : "Delete " + what + " and the " + std::to_string(count - 1) +
                       " move(s) after it?\n\n" + std::to_string(count) +
                       " moves will be removed from the tree.";
  if (!prompts().ask_yes_no("Delete Move", text + "\nThis cannot be undone.",
                            QuestionIcon::Warning)) {
    return;
  }
  try {
    db().tree().delete_move(*move_id);
  } catch (const std::exception& e) {
    admin_log().error("Failed to delete move {}: {}", *move_id, e.what());
    prompts().show_error("Database Error", std::string("Failed to delete the move:\n") + e.what());
    // Leaving here keeps the board on the move, since stepping back makes sense only after a
    // successful deletion.
    return;
  }
  admin_log().info("Deleted move {} with {} move(s)", *move_id, count);
  // The board steps back to the deleted move's parent.
  mode_->_prev_move();
  mode_->_refresh_board();
  // Runs last so that the header, the enabled fields and the move total reflect the position after
  // the step back.
  _update_move_header();
}

void JosekiAdminEditor::closeEvent(QCloseEvent* event) {
  // Text typed just before closing would otherwise still be waiting for its timer, which the
  // destructor cancels.
  _flush_comments();
  QMainWindow::closeEvent(event);
}

}  // namespace vemu
