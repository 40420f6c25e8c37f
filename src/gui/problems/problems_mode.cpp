// The problems mode: building the panel, choosing problems (level, type, review), navigation,
// loading sets and the statistics. Solving one problem is in problems_mode_solving.cpp.
#include "gui/problems/problems_mode.h"

#include <QButtonGroup>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <exception>

#include "core/util/clock.h"
#include "core/util/logging.h"
#include "core/util/random.h"
#include "gui/problems/problem_board_view.h"
#include "gui/problems/problems_statistics_dialog.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

using shell::make_button;
using shell::named_font;
using shell::qs;

namespace {

// Lets the user pick Go problems by level and type, or those due for review, and shows them one at
// a time. A change of filter goes through _reload_list, which fills problems_ with ids and hands a
// position in that list to _show_problem; that loads the record, builds the solver and frames the
// board. The navigation buttons only move current_index_ through the same list. Importing a set
// works on its own database object and reloads the list when it is done. Without a database the
// panel still stands, but with an empty list.
spdlog::logger& logger() { return log("problems_mode"); }

constexpr int kBoardPixels = 440;


// What a set's import did, for its report box: the counts, then the first 20 problems (or files)
// that could not be read.
std::string load_report_text(const ProblemImportReport& report) {
  std::string text = std::string(report.cancelled ? "Loading stopped.\n" : "") +
                     "Problems added: " + std::to_string(report.added) +
                     "\nAlready stored: " + std::to_string(report.duplicates);
  if (report.errors.empty()) return text;
  text += "\nNot loaded: " + std::to_string(report.errors.size()) + "\n\n";
  // With 25 errors the first 20 are listed and the text ends with "... and 5 more".
  for (std::size_t i = 0; i < report.errors.size() && i < 20; ++i) {
    text += report.errors[i] + "\n";
  }
  if (report.errors.size() > 20) {
    text += "... and " + std::to_string(report.errors.size() - 20) + " more\n";
  }
  return text;
}

}  // namespace

ProblemsMode::ProblemsMode(QWidget* parent_frame, nlohmann::json settings, const Clock* clock)
    : QObject(parent_frame),
      parent_frame_(parent_frame),
      settings_(std::move(settings)),
      clock_(clock != nullptr ? clock : &default_clock()) {
  setObjectName("problems_mode");
  // The widgets must exist before _reload_list below, which enables buttons and writes to the
  // labels and the board.
  _build();
  try {
    // A missing or non-string "problems_db" falls back to the default path. Testing contains()
    // first also covers settings that are not a JSON object, where it returns false.
    const auto path = settings_.contains("problems_db") && settings_["problems_db"].is_string()
                          ? std::filesystem::path(settings_["problems_db"].get<std::string>())
                          : ProblemsDatabase::default_path();
    db_ = std::make_unique<ProblemsDatabase>(path);
    db_->ensure_starter_set();
  } catch (const std::exception& e) {
    logger().error("Failed to open the problems database: {}", e.what());
    // ensure_starter_set() can throw after db_ was assigned, so the half-prepared database is
    // dropped here. A null db_ is what the other methods test before they load, review or show
    // statistics.
    db_.reset();
    prompts().show_error("Error", std::string("Failed to open the problems database: ") + e.what());
  }
  // Runs without a database too: the list is then empty, which disables the problem buttons and
  // shows the empty board.
  _reload_list(false);
  _update_review_button();
  logger().info("ProblemsMode initialized");
}

// Pending timers are cancelled so that none of them outlives the mode.
ProblemsMode::~ProblemsMode() { _cancel_timers(); }

// Each pair holds the button's label and the value used for the database filter, so a label can be
// reworded freely while a changed value no longer matches problems stored under the old one. The
// first entry is the radio button checked at the start.
const std::vector<std::pair<std::string, std::string>>& ProblemsMode::difficulty_levels() {
  static const std::vector<std::pair<std::string, std::string>> levels = {
      {"🟢 Beginner (30-25 kyu)", "Beginner"},         {"🔵 Elementary (25-20 kyu)", "Elementary"},
      {"🟡 Intermediate (20-15 kyu)", "Intermediate"}, {"🟠 Advanced (15-10 kyu)", "Advanced"},
      {"🔴 Dan Level (10 kyu - 1 dan)", "Dan"},           {"⚫ Expert (1 dan+)", "Expert"}};
  return levels;
}

// Label and filter value again. The order matters: type_buttons_ is filled in this order and
// _on_type_clicked matches buttons to entries by index.
const std::vector<std::pair<std::string, std::string>>& ProblemsMode::problem_types() {
  static const std::vector<std::pair<std::string, std::string>> types = {
      {"💀 Life & Death", "Life & Death"},
      {"⚔️ Capturing Race (Semeai)", "Capturing Race"},
      {"✨ Tesuji (Skillful Moves)", "Tesuji"},
      {"🎯 Ko Problems", "Ko"},
      {"📐 Endgame", "Endgame"},
      {"🛡️ Defense Problems", "Defense"},
      {"⚡ Attack Problems", "Attack"},
      {"🔍 Find the Move", "Find the Move"}};
  return types;
}

std::string ProblemsMode::welcome_text() {
  return "Solve Problems - Tsumego Training\n"
         "\n"
         "Select a difficulty level and problem type to begin.\n"
         "\n"
         "Tsumego (詰碁) are Go problems focusing on life and death situations. Solving tsumego "
         "is essential for improving reading ability and tactical skills.\n"
         "\n"
         "Problem Types:\n"
         "• Life & Death: Save or kill groups\n"
         "• Capturing Race: Win the semeai\n"
         "• Tesuji: Find the brilliant move\n"
         "• Ko: Handle ko situations\n"
         "• Endgame: Maximize territory\n"
         "\n"
         "Features:\n"
         "✓ Progressive difficulty system\n"
         "✓ Hint system with varying levels\n"
         "✓ Solution explanations\n"
         "✓ Spaced repetition review\n"
         "✓ Performance tracking";
}

// The count picks the wording: 0 gives "No problems at this level yet.", 1 gives "1 problem at
// this level." and 5 gives "5 problems at this level."
std::string ProblemsMode::difficulty_text(const std::string& difficulty, int count) {
  std::string lower = difficulty;
  // The unsigned char parameter matters because std::tolower is undefined for negative values,
  // which a plain char can hold for non-ASCII bytes.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "Difficulty: " + difficulty + "\n\n" +
         (count == 0 ? std::string("No problems at this level yet.")
                     : std::to_string(count) + (count == 1 ? " problem" : " problems") +
                           " at this level.") +
         "\n\nThis level holds problems suitable for " + lower +
         " players.\n\nMore problems can be added with \"📚 Load Set\".";
}

std::string ProblemsMode::statistics_text(int solved, int attempts) {
  // Integer division rounds down, so 2 solved in 3 attempts shows 66%. No attempts shows 0%
  // instead of dividing by zero.
  const int rate = attempts > 0 ? solved * 100 / attempts : 0;
  return "Problems Solved: " + std::to_string(solved) + "\nAttempts: " + std::to_string(attempts) +
         "\nSuccess Rate: " + std::to_string(rate) + "%";
}

void ProblemsMode::_build() {
  auto* outer = new QHBoxLayout(parent_frame_);
  outer->setContentsMargins(10, 10, 10, 10);
  outer->setSpacing(5);
  auto* left = new QWidget(parent_frame_);
  left->setObjectName("problems_left_column");
  _build_left(left);
  outer->addWidget(left);
  auto* right = new QWidget(parent_frame_);
  right->setObjectName("problems_right_column");
  _build_right(right);
  outer->addWidget(right, 1);
}

void ProblemsMode::_build_left(QWidget* column) {
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* levels = new QGroupBox("Difficulty Level", column);
  levels->setObjectName("problems_difficulty");
  auto* levels_layout = new QVBoxLayout(levels);
  levels_layout->setSpacing(1);
  difficulty_group_ = new QButtonGroup(levels);
  int index = 0;
  for (const auto& [label, value] : difficulty_levels()) {
    auto* radio = new QRadioButton(qs(label), levels);
    radio->setObjectName(qs("difficulty_" + value));
    // The first button is checked before its signal is connected, so building the panel does not
    // start a reload while later widgets are still missing.
    radio->setChecked(index == 0);
    difficulty_group_->addButton(radio, index++);
    // toggled, not clicked: a screen reader's toggle action checks the button without a click.
    connect(radio, &QRadioButton::toggled, this, [this, value = value](bool checked) {
      // A change of level toggles two buttons, the old one off and the new one on. Reacting only
      // to the checked one gives a single reload.
      if (checked) _on_difficulty_changed(value);
    });
    levels_layout->addWidget(radio);
  }
  layout->addWidget(levels);

  auto* types = new QGroupBox("Problem Type", column);
  types->setObjectName("problems_type");
  auto* types_layout = new QVBoxLayout(types);
  types_layout->setSpacing(2);
  int type_index = 0;
  for (const auto& [label, value] : problem_types()) {
    QPushButton* button =
        make_button(types, label, QString("problem_type_%1").arg(type_index++), 25, true);
    button->setCheckable(true);
    // Unlike the levels, both directions of the toggle count: switching a type off removes the
    // filter. The buttons share no button group, so _on_type_clicked itself keeps at most one
    // checked.
    connect(button, &QPushButton::toggled, this,
            [this, value = value] { _on_type_clicked(value); });
    type_buttons_.push_back(button);
    types_layout->addWidget(button);
  }
  layout->addWidget(types);

  auto* statistics = new QGroupBox("Session Statistics", column);
  statistics->setObjectName("problems_session_statistics");
  auto* statistics_layout = new QVBoxLayout(statistics);
  statistics_label_ = new QLabel(qs(statistics_text(solved_count_, attempts_)), statistics);
  statistics_label_->setObjectName("problems_statistics");
  statistics_label_->setFont(named_font("Arial", 10));
  statistics_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  statistics_layout->addWidget(statistics_label_);
  layout->addWidget(statistics);

  auto* description_box = new QGroupBox("Problem Description", column);
  description_box->setObjectName("problems_description_box");
  auto* description_layout = new QVBoxLayout(description_box);
  description_ = shell::make_description_area(description_box, "problems_description", 10, 40);
  description_->setAccessibleName("Problem description");
  description_->setPlainText(qs(welcome_text()));
  description_layout->addWidget(description_);
  layout->addWidget(description_box, 1);
}

void ProblemsMode::_build_right(QWidget* column) {
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* board_box = new QGroupBox("Problem Board", column);
  board_box->setObjectName("problems_board_box");
  auto* board_layout = new QVBoxLayout(board_box);

  title_ = new QLabel("No problem loaded", board_box);
  title_->setObjectName("problems_board_title");
  title_->setFont(named_font("Arial", 12, true));
  title_->setStyleSheet("color: gray;");
  title_->setAlignment(Qt::AlignCenter);
  board_layout->addWidget(title_);

  board_frame_ = new QWidget(board_box);
  board_frame_->setObjectName("problems_board_frame");
  auto* frame_layout = new QVBoxLayout(board_frame_);
  frame_layout->setContentsMargins(0, 0, 0, 0);
  board_view_ = new ProblemBoardView(board_frame_, kBoardPixels);
  // Clicks arrive as zero-based board points; the view has already dropped those outside its
  // visible lines.
  connect(board_view_, &ProblemBoardView::point_clicked, this,
          [this](int x, int y) { _on_board_click(x, y); });
  frame_layout->addWidget(board_view_->canvas(), 0, Qt::AlignCenter);
  board_layout->addWidget(board_frame_, 1);

  feedback_ = new QLabel("", board_box);
  feedback_->setObjectName("problems_feedback");
  feedback_->setFont(named_font("Arial", 11, true));
  feedback_->setAlignment(Qt::AlignCenter);
  feedback_->setWordWrap(true);
  board_layout->addWidget(feedback_);

  // One row entry: the label, the object name and the member function that a click runs.
  struct ButtonSpec {
    const char* text;
    const char* name;
    void (ProblemsMode::*action)();
  };
  auto add_row = [&](const std::vector<ButtonSpec>& specs, int width, bool needs_problem) {
    auto* row = new QHBoxLayout();
    for (const ButtonSpec& spec : specs) {
      QPushButton* button = make_button(board_box, spec.text, spec.name, width, true);
      // The action is copied into the lambda, since spec is a reference into a list that is gone
      // once add_row returns.
      connect(button, &QPushButton::clicked, this,
              [this, action = spec.action] { (this->*action)(); });
      // These buttons are switched on and off by _reload_list. The last row passes false, so sets
      // can be loaded and reviewed while no problem is shown.
      if (needs_problem) problem_buttons_.push_back(button);
      // The review button is recognised by its object name, so a new name in the table below must
      // be changed here too, or its due count is no longer updated.
      if (std::string(spec.name) == "problems_set_1") review_button_ = button;
      row->addWidget(button);
    }
    board_layout->addLayout(row);
  };
  add_row({{"⏮ First", "problems_nav_0", &ProblemsMode::_first},
           {"◀ Previous", "problems_nav_1", &ProblemsMode::_previous},
           {"Next ▶", "problems_nav_2", &ProblemsMode::_next},
           {"Random 🎲", "problems_nav_3", &ProblemsMode::_random}},
          12, true);
  add_row({{"💡 Hint", "problems_action_0", &ProblemsMode::_hint},
           {"✓ Check", "problems_action_1", &ProblemsMode::_check},
           {"👁️ Solution", "problems_action_2", &ProblemsMode::_solution},
           {"🔄 Reset", "problems_action_3", &ProblemsMode::_reset}},
          12, true);
  add_row({{"📚 Load Set", "problems_set_0", &ProblemsMode::_load_set},
           {"🎓 Review Wrong", "problems_set_1", &ProblemsMode::_review_wrong},
           {"📊 Statistics", "problems_set_2", &ProblemsMode::_show_statistics}},
          18, false);
  // The menu is only prepared here; _load_set opens it below its button.
  load_menu_ = new QMenu(parent_frame_);
  load_menu_->setObjectName("problems_load_menu");
  load_menu_->setAccessibleName("Load a problem set");
  QAction* from_file = load_menu_->addAction("📄 From a File (SGF or ZIP)...");
  from_file->setObjectName("problems_load_file");
  connect(from_file, &QAction::triggered, this, [this] { _load_set_file(); });
  QAction* from_folder = load_menu_->addAction("📁 From a Folder...");
  from_folder->setObjectName("problems_load_folder");
  connect(from_folder, &QAction::triggered, this, [this] { _load_set_folder(); });
  layout->addWidget(board_box, 1);
}

// Review dates are taken from the clock given to the constructor, so a substituted clock decides
// which problems are due.
std::string ProblemsMode::_today() const { return clock_->today(); }

// Rebuilds problems_ from the review list or from the level and type filter, then shows a problem
// from it. With keep_current the problem on screen is found again by id, because its position can
// shift: id 42 at index 3 may stand at index 5 after an import. If it is no longer listed, or
// keep_current is false, the first problem is shown.
void ProblemsMode::_reload_list(bool keep_current) {
  std::optional<std::int64_t> current;
  // The id has to be read before problems_ is cleared, as current_index_ means nothing without the
  // old list.
  if (keep_current && current_index_) current = problems_[*current_index_];
  problems_.clear();
  if (db_) {
    // A review ignores the chosen level and type and takes whatever is due today.
    if (reviewing_) {
      problems_ = db_->due_for_review(_today());
    } else {
      for (const ProblemSummary& s : db_->list(current_difficulty_, current_type_)) {
        problems_.push_back(s.id);
      }
    }
  }
  for (QPushButton* button : problem_buttons_) button->setEnabled(!problems_.empty());
  if (problems_.empty()) {
    _clear_problem();
    return;
  }
  std::size_t index = 0;
  if (current) {
    const auto it = std::find(problems_.begin(), problems_.end(), *current);
    if (it != problems_.end()) index = static_cast<std::size_t>(it - problems_.begin());
  }
  _show_problem(index);
}

// Puts the panel into its empty state. The widget pointers are tested because destroy() sets them
// to null.
void ProblemsMode::_clear_problem() {
  _cancel_timers();
  current_index_.reset();
  // The solver was built from *current_problem_, so it is dropped before the problem;
  // _show_problem keeps the same order.
  solver_.reset();
  current_problem_.reset();
  if (title_ != nullptr) {
    title_->setText("No problem loaded");
    title_->setStyleSheet("color: gray;");
  }
  if (board_view_ != nullptr) {
    // frame() must precede show(), which draws nothing until a renderer exists. With no stones the
    // whole board is framed: 18 + 1 + 2 lines is capped at 19.
    board_view_->frame(19, {});
    board_view_->show(GoBoard(19, 19), std::nullopt);
  }
  feedback_text_.clear();
  if (feedback_ != nullptr) feedback_->setText("");
  if (description_ != nullptr) {
    description_->setPlainText(qs(reviewing_ ? std::string("No problems are due for review.")
                                             : difficulty_text(current_difficulty_, 0)));
  }
}

void ProblemsMode::_show_problem(std::size_t index) {
  // An index outside the list is ignored, so callers need no range check of their own.
  if (!db_ || index >= problems_.size()) return;
  _cancel_timers();
  const std::int64_t id = problems_[index];
  // The record is read and parsed into locals first. If either step throws, the error is shown and
  // the method returns with the earlier problem, solver and current_index_ unchanged.
  try {
    const ProblemRecord record = db_->get(id);
    Problem problem = ProblemSetReader::read_problem(record.sgf, record.unmarked);
    problem.title = record.title;
    problem.level = record.level;
    problem.type = record.type;
    solver_.reset();
    current_problem_ = std::move(problem);
  } catch (const std::exception& e) {
    logger().error("Failed to load problem {}: {}", id, e.what());
    prompts().show_error("Error", std::string("Failed to load problem: ") + e.what());
    return;
  }
  current_index_ = index;
  solver_ = std::make_unique<ProblemSolver>(*current_problem_);
  hints_ = HintSystem(current_problem_->size);
  // Hints, the shown solution and the recorded try belong to one showing of a problem, so they
  // start afresh even when the same problem is shown again.
  hints_used_ = 0;
  solution_shown_ = false;
  try_recorded_ = false;
  std::vector<std::pair<int, int>> stones = current_problem_->black;
  stones.insert(stones.end(), current_problem_->white.begin(), current_problem_->white.end());
  // The moves of the solution line count as stones for the crop, so they fall inside the visible
  // part. On 19 lines, stones reaching x = 4 from the left edge need 7 columns, while a solution
  // move at x = 7 raises that to 7 + 1 + 2 = 10. Nodes with a negative x hold no point and are
  // skipped.
  for (int node : solver_->solution_line()) {
    const ProblemNode& n = current_problem_->nodes[static_cast<std::size_t>(node)];
    if (n.x >= 0) stones.emplace_back(n.x, n.y);
  }
  board_view_->frame(current_problem_->size, stones);
  title_->setText(qs(current_problem_->title));
  title_->setStyleSheet("color: #2c3e50;");
  feedback_text_ = std::string(current_problem_->to_play == 'B' ? "Black" : "White") + " to play.";
  _redraw();
  _update_texts();
}

void ProblemsMode::_first() {
  if (!problems_.empty()) _show_problem(0);
}

void ProblemsMode::_previous() {
  if (problems_.empty() || !current_index_) return;
  // Wraps round: from index 0 of 5 problems the step back goes to index 4.
  _show_problem(*current_index_ == 0 ? problems_.size() - 1 : *current_index_ - 1);
}

void ProblemsMode::_next() {
  if (problems_.empty() || !current_index_) return;
  // The remainder wraps the other way, from index 4 of 5 to (4 + 1) % 5 = 0.
  _show_problem((*current_index_ + 1) % problems_.size());
}

void ProblemsMode::_random() {
  if (problems_.empty()) return;
  std::uniform_int_distribution<std::size_t> pick(0, problems_.size() - 1);
  std::size_t index = pick(rng());
  // Drawing the current problem again moves on to its neighbour, so the button changes the problem
  // whenever there are two or more. That neighbour is thereby twice as likely as the others: 2 in
  // 5 with five problems.
  if (problems_.size() > 1 && current_index_ && index == *current_index_) {
    index = (index + 1) % problems_.size();
  }
  _show_problem(index);
}

void ProblemsMode::_on_difficulty_changed(const std::string& difficulty) {
  current_difficulty_ = difficulty;
  reviewing_ = false;
  logger().info("Difficulty changed to: {}", difficulty);
  // After destroy() the description is null, and the new level is then stored without touching the
  // panel.
  if (description_ == nullptr) return;
  _reload_list(false);
}

void ProblemsMode::_on_type_clicked(const std::string& type) {
  // Choosing the active type again clears the filter; an empty current_type_ stands for any type.
  current_type_ = current_type_ == type ? std::nullopt : std::optional<std::string>(type);
  reviewing_ = false;
  const auto& all = problem_types();
  for (std::size_t i = 0; i < type_buttons_.size() && i < all.size(); ++i) {
    // setChecked() emits toggled, which is connected to this very method. Unblocked, going from Ko
    // to Tesuji would uncheck Ko, call this again with "Ko" and change the filter back.
    const QSignalBlocker quiet(type_buttons_[i]);
    // An empty optional never equals a string, so with no filter the buttons all end up unchecked.
    type_buttons_[i]->setChecked(current_type_ == all[i].second);
  }
  logger().info("Problem type changed to: {}", current_type_.value_or("any"));
  _reload_list(false);
}

void ProblemsMode::_load_set() {
  if (!db_ || load_menu_ == nullptr) return;
  QWidget* button = parent_frame_->findChild<QWidget*>("problems_set_0");
  // The menu opens at the button's lower left corner, or at the mouse pointer if the button is not
  // found.
  load_menu_->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
}

void ProblemsMode::_load_set_file() {
  // Asked before the chooser opens, so the user does not pick a file only to be turned away.
  if (!db_ || _refuse_second_load()) return;
  const auto path = prompts().open_file("Load Problem Set", {{"Problem sets", "*.sgf *.zip"},
                                                             {"SGF files", "*.sgf"},
                                                             {"ZIP archives", "*.zip"},
                                                             {"All files", "*.*"}});
  if (path) _import_set(*path);
}

void ProblemsMode::_load_set_folder() {
  if (!db_ || _refuse_second_load()) return;
  const auto path = prompts().choose_folder("Load Problem Set from a Folder");
  if (path) _import_set(*path);
}

// A non-null load_runner_ means that a load is under way. Returns true after telling the user, and
// the caller must then stop.
bool ProblemsMode::_refuse_second_load() {
  if (!load_runner_) return false;
  prompts().show_info("Load Set", "A problem set is already loading.");
  return true;
}

void ProblemsMode::_import_set(const std::string& path) {
  // Checked once more, because the earlier check was made before the user chose a path.
  if (_refuse_second_load()) return;
  // Shared by the two callbacks below: the work fills the report and the completion reads it, so
  // it must outlive this method.
  auto report = std::make_shared<ProblemImportReport>();
  // Path, level and type are copied now, so changing the filter during the load does not affect
  // where its problems are filed. Without a type filter "Life & Death" is passed.
  const std::filesystem::path db_path = db_->path();
  const std::string level = current_difficulty_;
  const std::string type = current_type_.value_or("Life & Death");
  QPointer<ProblemsMode> self(this);
  load_runner_ = new BackgroundRunner(
      parent_frame_, "Loading Problem Set",
      [report, db_path, path, level, type](const BackgroundRunner::Progress& progress,
                                           const BackgroundRunner::CancelCheck& cancelled) {
        // The work opens its own database object on the same path and touches neither db_ nor the
        // mode.
        ProblemsDatabase db(db_path);
        *report = db.import_path(path, level, type, progress, cancelled);
      },
      [self, report](const std::optional<std::string>& failure) {
        if (!self) return;
        // Cleared before the failure check, so that a failed load does not block the next one.
        self->load_runner_ = nullptr;
        if (failure) {
          logger().error("Failed to load problem set: {}", *failure);
          prompts().show_error("Error", "Failed to load problem set: " + *failure);
          return;
        }
        // A finished load always returns to the level and type list, even if it was started during
        // a review.
        self->reviewing_ = false;
        self->_reload_list(true);
        if (report->errors.empty()) {
          prompts().show_info("Load Set", load_report_text(*report));
        } else {
          prompts().show_warning("Load Set", load_report_text(*report));
        }
      });
  load_runner_->start();
}

void ProblemsMode::_review_wrong() {
  if (!db_) return;
  // Tested before reviewing_ is set, so with nothing due the current list and problem stay as they
  // are.
  if (db_->due_count(_today()) == 0) {
    prompts().show_info("Review Wrong", "No problems are due for review today.");
    return;
  }
  reviewing_ = true;
  _reload_list(false);
}

void ProblemsMode::_update_review_button() {
  if (review_button_ == nullptr) return;
  const int due = db_ ? db_->due_count(_today()) : 0;
  review_button_->setText(due > 0 ? qs("🎓 Review Wrong (" + std::to_string(due) + ")")
                                  : QString("🎓 Review Wrong"));
  // The accessible name always states the number, including "0 problems due", while the visible
  // text shows it only above zero.
  review_button_->setAccessibleName(
      qs("Review Wrong: " + std::to_string(due) + (due == 1 ? " problem due" : " problems due")));
}

void ProblemsMode::_show_statistics() {
  if (!db_ || !parent_frame_) return;
  try {
    // The statistics are read inside the try block, so a database error is reported instead of
    // leaving the click handler as an exception.
    auto* dialog = new ProblemsStatisticsDialog(parent_frame_->window(), db_->statistics());
    dialog->show();
  } catch (const std::exception& e) {
    logger().error("Failed to read problem statistics: {}", e.what());
    prompts().show_error("Error", std::string("Failed to read problem statistics: ") + e.what());
  }
}

void ProblemsMode::_update_statistics() {
  if (statistics_label_ != nullptr) {
    statistics_label_->setText(qs(statistics_text(solved_count_, attempts_)));
  }
}

void ProblemsMode::destroy() {
  // Timers stop before the widgets go, since their callbacks may still use them.
  _cancel_timers();
  if (parent_frame_) {
    shell::clear_frame(parent_frame_);
  }
  // The members are set to null because the null tests in the other methods depend on it; the
  // button lists are emptied for the same reason, as loops over them would reach removed widgets.
  description_ = nullptr;
  board_frame_ = nullptr;
  board_view_ = nullptr;
  title_ = nullptr;
  feedback_ = nullptr;
  difficulty_group_ = nullptr;
  statistics_label_ = nullptr;
  review_button_ = nullptr;
  type_buttons_.clear();
  problem_buttons_.clear();
  load_menu_ = nullptr;
  // A set still loading is cancelled and waited for; what it read before stays imported.
  delete load_runner_.data();
  logger().info("ProblemsMode destroyed");
}

}  // namespace vemu
