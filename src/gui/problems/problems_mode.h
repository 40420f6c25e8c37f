#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/problems/problem.h"
#include "core/problems/problem_solver.h"
#include "core/problems/review_schedule.h"
#include "core/study/hint_system.h"
#include "gui/background/background_runner.h"
#include "gui/toolkit/scheduler.h"
#include "storage/problems/problems_database.h"

class QButtonGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace vemu {

class Clock;
class ProblemBoardView;

// The problem-solving mode: problems of the problems database, chosen by difficulty level and
// problem type (or the problems due for review), solved on the board. The student plays; the
// program answers from the problem's tree after kReplyDelayMs; a wrong try shows its refutation.
// Every try that ends is recorded in the database (figures and review schedule) and in the
// session statistics. The object is a child of its parent frame, so destroying the frame
// destroys the mode.
class ProblemsMode : public QObject {
  Q_OBJECT

 public:
  // Delay of the program's answers and of the steps of "👁️ Solution".
  static constexpr int kReplyDelayMs = 400;
  static constexpr int kSolutionStepMs = 700;
  // Sides of the hint square, one per press of "💡 Hint": it shrinks towards the answer.
  static constexpr int kHintSizes[] = {7, 5, 3, 1};

  // Builds the panel inside `parent_frame` (which must have no layout yet), opens the problems
  // database (`settings["problems_db"]` when given, else ~/.vemu/problems.db), fills a new
  // database from the starter set, shows the first problem of the first level and logs
  // "ProblemsMode initialized". A database that cannot be opened is reported through the
  // prompts; the panel then stays without problems. `clock` gives the day of the review
  // schedule (the system clock when null; it must outlive the mode).
  ProblemsMode(QWidget* parent_frame, nlohmann::json settings = nlohmann::json::object(),
               const Clock* clock = nullptr);
  ~ProblemsMode() override;

  // Destroys every widget in the parent frame and logs "ProblemsMode destroyed".
  void destroy();

  // Handlers, named for the controls that call them.
  void _on_difficulty_changed(const std::string& difficulty);
  void _on_type_clicked(const std::string& type);
  void _on_board_click(int x, int y);
  void _first();
  void _previous();
  void _next();
  void _random();
  void _hint();
  void _check();
  void _solution();
  void _reset();
  // "📚 Load Set" opens a small menu: a set from a file (SGF or ZIP) or from a folder.
  void _load_set();
  void _load_set_file();
  void _load_set_folder();
  // Imports the set at `path` on a worker thread behind a progress box with Cancel, with the
  // level and type chosen on the left as the defaults; reports what it added and reloads the list.
  void _import_set(const std::string& path);
  void _review_wrong();
  void _show_statistics();

  // The six difficulty levels as (radio button label, value), in order.
  static const std::vector<std::pair<std::string, std::string>>& difficulty_levels();
  // The eight problem types as (button label, value), in order.
  static const std::vector<std::pair<std::string, std::string>>& problem_types();
  // The text the description area holds when no problem is shown.
  static std::string welcome_text();
  // The description of the difficulty value `difficulty` with `count` problems at that level.
  static std::string difficulty_text(const std::string& difficulty, int count);
  // The session statistics text for the given counts.
  static std::string statistics_text(int solved, int attempts);

  QPlainTextEdit* description() const { return description_; }
  QLabel* statistics_label() const { return statistics_label_; }
  QLabel* feedback_label() const { return feedback_; }
  QWidget* board_frame() const { return board_frame_; }
  ProblemBoardView* board_view() const { return board_view_; }
  const std::string& current_difficulty() const { return current_difficulty_; }
  const std::optional<std::string>& current_type() const { return current_type_; }
  const nlohmann::json& settings() const { return settings_; }
  // The ids of the problems the navigation walks through.
  const std::vector<std::int64_t>& problems() const { return problems_; }
  // The index in problems() of the problem shown, absent when none is shown.
  std::optional<std::size_t> current_index() const { return current_index_; }
  const std::optional<Problem>& current_problem() const { return current_problem_; }
  const ProblemSolver* solver() const { return solver_.get(); }
  bool reviewing() const { return reviewing_; }
  int attempts() const { return attempts_; }
  int solved_count() const { return solved_count_; }
  ProblemsDatabase* database() const { return db_.get(); }
  QMenu* load_menu() const { return load_menu_; }
  // The import of a set while it runs, else null.
  BackgroundRunner* load_runner() const { return load_runner_; }

 private:
  void _build();
  void _build_left(QWidget* column);
  void _build_right(QWidget* column);
  void _reload_list(bool keep_current);
  void _show_problem(std::size_t index);
  void _clear_problem();
  void _redraw();
  void _update_texts();
  void _update_statistics();
  void _update_review_button();
  void _after_student_move();
  void _play_reply();
  void _end_try_if_decided();
  void _record(ProblemOutcome outcome, bool solved);
  void _cancel_timers();
  // True (and says so) while a set is loading.
  bool _refuse_second_load();
  std::string _today() const;

  QPointer<QWidget> parent_frame_;
  nlohmann::json settings_;
  const Clock* clock_;
  std::unique_ptr<ProblemsDatabase> db_;
  std::vector<std::int64_t> problems_;
  std::optional<std::size_t> current_index_;
  std::optional<Problem> current_problem_;
  std::unique_ptr<ProblemSolver> solver_;
  std::string current_difficulty_ = "Beginner";
  std::optional<std::string> current_type_;
  bool reviewing_ = false;
  int attempts_ = 0;
  int solved_count_ = 0;
  // The current try: hint presses, whether the solution was shown, whether it was recorded.
  int hints_used_ = 0;
  bool solution_shown_ = false;
  bool try_recorded_ = false;
  std::string feedback_text_;
  HintSystem hints_;
  std::vector<TimerHandle> timers_;

  QPlainTextEdit* description_ = nullptr;
  QWidget* board_frame_ = nullptr;
  ProblemBoardView* board_view_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* feedback_ = nullptr;
  QButtonGroup* difficulty_group_ = nullptr;
  std::vector<QPushButton*> type_buttons_;
  QLabel* statistics_label_ = nullptr;
  QPushButton* review_button_ = nullptr;
  std::vector<QPushButton*> problem_buttons_;
  QMenu* load_menu_ = nullptr;
  QPointer<BackgroundRunner> load_runner_;
};

}  // namespace vemu
