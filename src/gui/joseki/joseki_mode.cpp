// The joseki screen: construction, layout, the clock and counts, the comment panel and the way
// back to the selector.
#include "gui/joseki/joseki_mode.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <cctype>
#include <exception>

#include "core/i18n/localization.h"
#include "core/util/logging.h"
#include "gui/joseki/joseki_board_view.h"
#include "gui/joseki/joseki_navigator.h"
#include "gui/joseki/joseki_training.h"
#include "gui/shell/shell_widgets.h"
#include "gui/shell/study_main_window.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/prompts.h"
#include "storage/joseki/joseki_database.h"
#include "storage/lessons/lessons_database.h"

namespace vemu {

namespace {

spdlog::logger& mode_log() { return log("joseki_mode"); }

constexpr int kClockMs = 1000;

}  // namespace

// The order of the steps matters: the navigator needs the database, the board view needs the
// navigator's board, and the training needs both navigator and view. A database that fails to open
// does not stop construction; the screen comes up without it and board_notice() explains why. In
// admin mode no joseki database is opened here; set_db() can supply one.
JosekiMode::JosekiMode(QWidget* parent_frame, nlohmann::json settings, bool admin_mode,
                       StudyMainWindow* study_window, JosekiModeOptions options)
    : QObject(parent_frame),
      parent_frame_(parent_frame),
      settings_(settings.is_object() ? std::move(settings) : nlohmann::json::object()),
      admin_mode_(admin_mode),
      study_window_(study_window),
      joseki_settings_(options.settings_path),
      collection_(options.collection) {
  setObjectName("joseki_mode");
  joseki_settings_.load();
  if (!admin_mode_) {
    try {
      db_ = std::make_unique<JosekiDatabaseV2>(options.db_path);
      db_empty_ = db_->get_all_variations(std::nullopt).empty();
    } catch (const std::exception& e) {
      // The failure may come from the listing after the database was opened, so the half-usable
      // object is dropped. A null db_ together with db_error_ is what board_notice() reports.
      db_.reset();
      db_error_ = e.what();
      mode_log().error("Failed to load joseki database: {}", e.what());
    }
  }
  try {
    lessons_db_ = std::make_unique<LessonsDatabase>(options.lessons_db_path);
  } catch (const std::exception& e) {
    // lessons_db_ stays null after a failure, and the rest of the screen is still built.
    mode_log().error("Failed to open the lessons database: {}", e.what());
  }
  start_time_ = std::chrono::steady_clock::now();
  navigator_ = std::make_unique<JosekiNavigator>(db());

  _build_layout();
  training_ = std::make_unique<JosekiTraining>(
      joseki_settings_, *navigator_, *view_,
      JosekiTraining::Host{
          .play_move = [this](const JosekiMove& move) { _play_move(move.color, move.x, move.y); },
          .reset = [this] { _reset_board(); },
          .refresh = [this] { _refresh_board(); },
          .window = [this]() -> QWidget* { return _main_window(); }});
  if (!admin_mode_) {
    if (QMainWindow* window = _main_window()) {
      _build_menus(window);
    }
    if (study_window_) {
      QPointer<JosekiMode> guard(this);
      // The window can outlive this screen, so its handler holds a guarded pointer and does
      // nothing once the screen is gone.
      study_window_->set_close_handler([guard] {
        if (guard) guard->_return_to_main();
      });
    }
  }
  _bind_keys();

  // Starts the clock, which then reschedules itself. Without a timer label, as in admin mode, the
  // call returns at once and no clock runs.
  _update_timer();
  _refresh_board();
  _load_next_layer();
  _refresh_board();
  if (!admin_mode_ && joseki_settings_.get_bool("replay_mode")) {
    training_->set_replay_mode(true);
  }
  mode_log().info("JosekiMode initialized");
}

JosekiMode::~JosekiMode() { _remove_keys(); }

// Builds the board with its buttons and, outside admin mode, the side panel. navigator_ must exist
// already, because the view takes its board and the statistics label reads its counts. In admin
// mode the timer, statistics and comment widgets are not created, which is why the methods that
// update them check for null.
void JosekiMode::_build_layout() {
  root_ = new QWidget(parent_frame_);
  root_->setObjectName("joseki_root");
  auto* frame_layout = new QVBoxLayout(parent_frame_);
  frame_layout->setContentsMargins(0, 0, 0, 0);
  frame_layout->addWidget(root_);

  auto* outer = new QHBoxLayout(root_);
  outer->setContentsMargins(5, 5, 5, 5);
  outer->setSpacing(5);

  auto* board_box = new QGroupBox("Joseki Board", root_);
  board_box->setObjectName("joseki_board_frame");
  auto* board_layout = new QVBoxLayout(board_box);
  board_layout->setContentsMargins(5, 5, 5, 5);
  view_ = std::make_unique<JosekiBoardView>(board_box, &navigator_->board());
  board_layout->addWidget(view_->canvas(), 0, Qt::AlignHCenter | Qt::AlignTop);
  connect(view_->canvas(), &Canvas::clicked, this, [this](int x, int y) { _on_board_click(x, y); });

  auto* buttons = new QHBoxLayout();
  struct ButtonSpec {
    const char* text;
    const char* name;
    void (JosekiMode::*action)();
  };
  const ButtonSpec specs[] = {{"⏮ Start", "joseki_start", &JosekiMode::_reset_board},
                              {"◀ Prev", "joseki_prev", &JosekiMode::_prev_move},
                              {"Next ▶", "joseki_next", &JosekiMode::_next_move},
                              {"Tenuki ⏭", "joseki_tenuki", &JosekiMode::_tenuki}};
  for (const ButtonSpec& spec : specs) {
    QPushButton* button = shell::make_button(board_box, spec.text, spec.name, 12, true);
    // Clicking a button must not take the keyboard focus away from the canvas, which receives it
    // at the end of this method.
    button->setFocusPolicy(Qt::NoFocus);
    // The action is captured by value because spec refers to a local array that is gone by the
    // time the button is clicked.
    connect(button, &QPushButton::clicked, this,
            [this, action = spec.action] { (this->*action)(); });
    buttons->addWidget(button);
  }
  board_layout->addLayout(buttons);
  board_layout->addStretch(1);
  outer->addWidget(board_box, 1);

  if (!admin_mode_) {
    auto* panel = new QWidget(root_);
    panel->setObjectName("joseki_side_panel");
    panel->setFixedWidth(280);
    auto* panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(0, 0, 0, 0);

    auto* stats_box = new QGroupBox("Statistics", panel);
    stats_box->setObjectName("joseki_statistics_frame");
    auto* stats_layout = new QVBoxLayout(stats_box);
    timer_label_ = new QLabel("Time: 00:00", stats_box);
    timer_label_->setObjectName("joseki_timer");
    timer_label_->setFont(shell::named_font("Arial", 10, true));
    stats_layout->addWidget(timer_label_);
    stats_label_ = new QLabel(shell::qs(_statistics_text()), stats_box);
    stats_label_->setObjectName("joseki_statistics");
    stats_label_->setFont(shell::named_font("Arial", 9));
    stats_layout->addWidget(stats_label_);
    panel_layout->addWidget(stats_box);

    auto* comment_box = new QGroupBox("Comment", panel);
    comment_box->setObjectName("joseki_comment_frame");
    auto* comment_layout = new QVBoxLayout(comment_box);
    comment_text_ = new QPlainTextEdit(comment_box);
    comment_text_->setObjectName("joseki_comment");
    comment_text_->setReadOnly(true);
    comment_text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    comment_text_->setFont(shell::named_font("Arial", 9));
    const QFontMetrics metrics(comment_text_->font());
    // Sets the minimum size from the font: about 30 average characters wide and 8 lines high.
    comment_text_->setMinimumSize(metrics.averageCharWidth() * 30, metrics.lineSpacing() * 8);
    comment_layout->addWidget(comment_text_);
    panel_layout->addWidget(comment_box, 1);
    outer->addWidget(panel);
  }
  view_->canvas()->setFocus();
}

void JosekiMode::_bind_keys() {
  // The shortcuts belong to the screen's own widget with a window-wide context: they act while
  // the screen is shown anywhere in the main window (the canvas included) and stop with it.
  left_key_ = new QShortcut(QKeySequence(Qt::Key_Left), root_);
  left_key_->setContext(Qt::WindowShortcut);
  connect(left_key_, &QShortcut::activated, this, [this] { _prev_move(); });
  right_key_ = new QShortcut(QKeySequence(Qt::Key_Right), root_);
  right_key_->setContext(Qt::WindowShortcut);
  connect(right_key_, &QShortcut::activated, this, [this] { _next_move(); });
}

// Called from destroy(), _return_to_main() and the destructor, so it may run several times. The
// pointers turn null when the shortcuts are deleted, here or with their parent widget, and
// deleting null does nothing.
void JosekiMode::_remove_keys() {
  delete left_key_.data();
  delete right_key_.data();
}

void JosekiMode::destroy() {
  _remove_keys();
  if (parent_frame_) {
    shell::clear_frame(parent_frame_);
  }
  // These widgets sat in the frame that was just cleared. With null pointers, later calls to the
  // clock, statistics and comment updates return early.
  timer_label_ = nullptr;
  stats_label_ = nullptr;
  comment_text_ = nullptr;
  mode_log().info("JosekiMode destroyed");
}

// Prefers the study window; otherwise it takes the top-level window of the parent frame. The
// result is null when that window is not a QMainWindow, so callers must check it.
QMainWindow* JosekiMode::_main_window() const {
  if (study_window_) return study_window_;
  if (parent_frame_) return qobject_cast<QMainWindow*>(parent_frame_->window());
  return nullptr;
}

// Takes ownership and drops the previous database. The navigator must be given the new pointer
// before the comment and board are updated. Clearing view_counts_reported_ lets a problem with the
// new database be reported again.
void JosekiMode::set_db(std::unique_ptr<JosekiDatabaseV2> db) {
  db_ = std::move(db);
  db_error_.clear();
  db_empty_ = false;
  view_counts_reported_ = false;
  navigator_->set_database(db_.get());
  _update_comment();
  _refresh_board();
  _sync_admin_panel_fields();
}

// Replay takes precedence: with both settings on, the result is "replay".
std::string JosekiMode::study_mode() const {
  if (joseki_settings_.get_bool("replay_mode")) return "replay";
  if (joseki_settings_.get_bool("guess_mode")) return "guess";
  return "view";
}

QString JosekiMode::board_notice() const {
  // The constructor opens no database in admin mode, so without this check the notice would report
  // a failed opening there.
  if (admin_mode_) return {};
  if (!db_) {
    return "The joseki database could not be opened,\nso there are no joseki to show.\n(" +
           shell::qs(db_error_).left(60) + ")";
  }
  if (db_empty_) {
    return "The joseki database is empty:\nthere are no joseki to show yet.";
  }
  return {};
}

// Minutes are not carried over into hours: 125 seconds give "Time: 02:05" and 3725 seconds give
// "Time: 62:05".
std::string JosekiMode::format_time(long long seconds) {
  const long long minutes = seconds / 60;
  const long long rest = seconds % 60;
  char text[48];
  std::snprintf(text, sizeof text, "Time: %02lld:%02lld", minutes, rest);
  return text;
}

void JosekiMode::_update_timer() {
  QPointer<QLabel> label(timer_label_);
  if (!label) return;
  // The time is computed from start_time_ at each tick rather than counted up, so late ticks do
  // not add up to an error.
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::steady_clock::now() - start_time_)
                           .count();
  label->setText(shell::qs(format_time(elapsed)));
  // The call may fire after the label or the screen is gone. The label is guarded by its QPointer
  // and the screen by the weak reference to alive_; both are checked before this is used.
  scheduler().after(kClockMs, [label, this, alive = std::weak_ptr<char>(alive_)] {
    if (label && !alive.expired()) _update_timer();
  });
}

std::string JosekiMode::_statistics_text() const {
  return "Variations: " + std::to_string(navigator_->session_history().size()) +
         "\nMoves: " + std::to_string(navigator_->total_moves());
}

void JosekiMode::_update_statistics() {
  if (!stats_label_) return;
  // Cancels the pending end-of-variant reset, which would otherwise still fire and restyle the
  // label later. An id of 0 means that none is pending.
  if (end_of_variant_timer_ != 0) {
    scheduler().cancel(end_of_variant_timer_);
    end_of_variant_timer_ = 0;
  }
  stats_label_->setText(shell::qs(_statistics_text()));
  stats_label_->setStyleSheet({});
  stats_label_->setFont(shell::named_font("Arial", 9));
}

void JosekiMode::_show_end_of_variant() {
  if (!stats_label_) return;
  QString text = "🏁 End of variant";
  // A position reached by another order of moves counts as known, so the extra line appears only
  // when neither the tree nor known_position() holds it.
  if (!navigator_->in_tree() && !navigator_->known_position()) {
    text += "\n(not in the joseki tree)";
  }
  stats_label_->setText(text);
  stats_label_->setStyleSheet("color: blue;");
  stats_label_->setFont(shell::named_font("Arial", 11, true));
  QPointer<QLabel> label(stats_label_);
  end_of_variant_timer_ =
      scheduler().after(5000, [this, label, alive = std::weak_ptr<char>(alive_)] {
        // Checked before any member is touched, since the label or the screen may have gone during
        // the five seconds.
        if (!label || alive.expired()) return;
        end_of_variant_timer_ = 0;
        label->setText(shell::qs(_statistics_text()));
        label->setStyleSheet("color: black;");
        label->setFont(shell::named_font("Arial", 10));
      });
}

// Warns at most once per database when view counts cannot be saved. The Saved case returns without
// setting the flag, so a problem that starts later is still reported.
void JosekiMode::_report_view_counts() {
  if (view_counts_reported_ || !db()) return;
  std::string text;
  switch (db()->view_counts()) {
    case JosekiDatabaseV2::ViewCounts::Saved:
      return;
    case JosekiDatabaseV2::ViewCounts::ReadOnly:
      text = "The joseki tree is read-only.";
      break;
    case JosekiDatabaseV2::ViewCounts::Busy:
      text = "The joseki tree is busy: another program is writing to it.";
      break;
    case JosekiDatabaseV2::ViewCounts::Failed:
      text = "The joseki tree cannot be written.";
      break;
  }
  // Set before the warning is shown, so a call that arrives while the prompt is open returns at
  // once.
  view_counts_reported_ = true;
  mode_log().warn("{} The moves viewed are not counted.", text);
  prompts().show_warning("Joseki Tree",
                         text +
                             "\n\nYou can go through the tree as usual, but the moves you "
                             "view are not counted (their view counts are not saved).");
}

// Picks the comment from the loaded pattern if there is one, otherwise from the database, and then
// puts the line of a known position in front of it. When no source applies, the text is empty and
// the panel is cleared.
void JosekiMode::_update_comment() {
  if (!comment_text_) return;
  std::string comment;
  const auto& moves = navigator_->current_moves();
  const auto& known = navigator_->known_position();
  if (pattern_loaded_) {
    // Follows the played moves down the parsed tree, taking the first child with the same move at
    // each step. Once a move has no match, node stays null for the remaining moves and the pattern
    // gives no comment.
    const JosekiNode* node = sgf_parser_.root();
    for (const JosekiMove& move : moves) {
      const JosekiNode* next = nullptr;
      if (node != nullptr) {
        for (const auto& child : node->children) {
          if (child->move && *child->move == move) {
            next = child.get();
            break;
          }
        }
      }
      node = next;
    }
    // At the start the node is the pattern's root, whose comment introduces the pattern.
    if (node != nullptr) comment = node->comment;
  } else if (db() && !moves.empty() && (navigator_->in_tree() || known)) {
    // The interface language first, English when the move has no comment in it. Off the tree's
    // links the comment is the one of the move known from the other order.
    std::optional<JosekiDatabaseV2::MoveId> move_id;
    // In the tree move_id stays empty and the database is asked without an id. Reading known is
    // valid here because the branch requires it whenever the position is off the tree.
    if (!navigator_->in_tree()) move_id = known->move_id;
    std::string language = Localization::get_language();
    // The codes are compared in upper case, as in "EN". The cast to unsigned char is needed
    // because toupper() is undefined for negative values.
    for (char& c : language) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    try {
      // The full comment comes before the short one within each language. For "fr" the order is FR
      // full, FR short, EN full, EN short, and the first text that is not empty wins.
      for (const std::string& code : {language, std::string("EN")}) {
        comment = db()->get_move_comment(move_id, code);
        if (comment.empty()) comment = db()->get_move_short_comment(move_id, code);
        if (!comment.empty()) break;
      }
    } catch (const std::exception& e) {
      // A read error leaves comment empty, and the known-position line below can still be shown.
      mode_log().error("Failed to read move comment: {}", e.what());
    }
  }
  if (known) {
    // "Same position as after B 4-3, W 6-3, B 7-4.", in the orientation on the board.
    std::string line;
    for (const JosekiMove& move : known->line) {
      line += line.empty() ? "" : ", ";
      const auto point = navigator_->display_point(move.x, move.y);
      // A move without a display point is written as "tenuki", so a line can read "B 4-3, W
      // tenuki".
      line += move.color + " " +
              (point ? joseki_transpositions::point_label(point->x, point->y) : "tenuki");
    }
    comment = "Same position as after " + line + "." + (comment.empty() ? "" : "\n\n" + comment);
  }
  comment_text_->setPlainText(shell::qs(comment));
}

// Loads a pattern from its "sgf_content" text. When that is missing or not a string, the current
// pattern and board stay as they are.
void JosekiMode::_load_pattern(const nlohmann::json& pattern) {
  const auto it = pattern.find("sgf_content");
  if (it == pattern.end() || !it->is_string()) {
    mode_log().warn("Pattern has no SGF content");
    return;
  }
  sgf_parser_.parse(it->get<std::string>());
  // Set only after parsing has returned, and before the reset, so that from then on
  // _update_comment() reads from the pattern's tree.
  pattern_loaded_ = true;
  _reset_board();
}

// Leaves the screen by way of the study window's mode selector. If no study window can be found,
// it closes the top-level window and quits the application.
void JosekiMode::_return_to_main() {
  _remove_keys();
  try {
    StudyMainWindow* window = study_window_.data();
    if (window == nullptr && parent_frame_) {
      // findChild() searches only below the window, so the window itself is tried separately by
      // the cast.
      window = parent_frame_->window()->findChild<StudyMainWindow*>();
      if (window == nullptr) {
        window = qobject_cast<StudyMainWindow*>(parent_frame_->window());
      }
    }
    if (window != nullptr) {
      window->resize(850, 780);
      window->_show_mode_selector();
      // Returns directly after the selector is shown; no member is used past that point.
      return;
    }
    mode_log().info("StudyMainWindow not found, closing application from Joseki Mode");
    if (parent_frame_) parent_frame_->window()->close();
    QApplication::quit();
  } catch (const std::exception& e) {
    // After an error only the window is closed; unlike the path above, this one does not call
    // quit().
    mode_log().error("Error returning to main: {}", e.what());
    if (parent_frame_) parent_frame_->window()->close();
  }
}

}  // namespace vemu
