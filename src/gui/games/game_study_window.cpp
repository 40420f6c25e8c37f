/*
 * Runs a study session for one game in its own window: a board widget on top, a status row below
 * and a record in the study database. The open functions turn a Games row or a game id into a
 * window and report failures in an error box. While the user plays, the widget reports guessed
 * moves through a callback that updates the counters, the labels and the guess rows, and a
 * self-renewing one-second job drives the clock. Finishing, closing and destroying the window all
 * go through one completion step that acts only once.
 */
#include "gui/games/game_study_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "core/util/logging.h"
#include "gui/shell/shell_widgets.h"
#include "storage/games/games_database.h"
#include "storage/games/study_database.h"

namespace vemu {

using shell::named_font;
using shell::qs;

namespace {

spdlog::logger& logger() { return log("game_study_window"); }

// Fixed notation with one digit after the point, so 33.333 is shown as 33.3.
QString one_decimal(double value) { return QString::number(value, 'f', 1); }

std::string text_or_unknown(const Row& row, std::string_view column) {
  // The empty fallback lets an absent column and an empty one meet in the same test below.
  const std::string text = row.text_or(column, "");
  return text.empty() ? "Unknown" : text;
}

}  // namespace

GameStudyInfo GameStudyInfo::from_game_row(const Row& game) {
  GameStudyInfo info;
  info.black = text_or_unknown(game, "Black_Player");
  info.white = text_or_unknown(game, "White_Player");
  info.result = game.text_or("Result", "");
  info.event = game.text_or("Event", "");
  info.date = game.text_or("Game_Date", "");
  return info;
}

GameStudySettings GameStudySettings::from_games_window(const StudyGamesSettings& window) {
  GameStudySettings settings;
  GameStudyOptions& o = settings.options;
  o.diagram_mode = window.diagram_mode;
  o.moves_per_diagram = window.diagram_moves_count;
  settings.board1_size = window.board1_size;
  settings.board2_size = window.board2_size;
  // In this window hint_size only goes into the session and guess records; the squares on the
  // boards take their size from the two per-board settings below.
  o.hint_size = window.hint_size;
  o.max_attempts = window.max_attempts;
  o.hide_move_numbers = window.hide_move_numbers;
  o.hint_board1_enabled = window.hint_board1_enabled;
  o.hint_board1_size = window.hint_board1_size;
  o.hint_board2_enabled = window.hint_board2_enabled;
  o.hint_board2_size = window.hint_board2_size;
  o.hint_board2_after = window.hint_board2_after;
  return settings;
}

GameStudySettings GameStudySettings::from_study_database(StudyDatabase& study_db) {
  return from_games_window(StudyGamesSettings::load(study_db));
}

GameStudyWindow::GameStudyWindow(QWidget* parent, std::int64_t game_id_, std::string sgf_text_,
                                 GameStudyInfo game_info_, std::shared_ptr<StudyDatabase> study_db,
                                 const GameStudySettings& settings_, Prompts& prompts,
                                 Scheduler& scheduler, const Clock& clock)
    : QWidget(parent, Qt::Window),
      game_id(game_id_),
      sgf_text(std::move(sgf_text_)),
      game_info(std::move(game_info_)),
      settings(settings_),
      study_db_(std::move(study_db)),
      prompts_(prompts),
      scheduler_(scheduler),
      clock_(clock) {
  // Later code, including the destructor's path, uses the database without a null check, so a
  // window without one must never come into being.
  if (!study_db_) throw std::invalid_argument("A study window needs a study database");
  setObjectName(QStringLiteral("game_study_window"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(qs("Study Game: " + game_info.black + " vs " + game_info.white));
  // The window asks for both boards (Board 1 with the strip of the overlaps beside it) and its
  // rows; on a smaller screen it keeps to the screen and the boards shrink to fit (see
  // GameStudyBoardWidget), so every control stays within reach and no board is cut.
  QSize wanted(
      settings.board1_size + GameStudyBoardWidget::kOverlayStripWidth + settings.board2_size + 50,
      std::max(settings.board1_size, settings.board2_size) + 150);
  if (const QScreen* shown_on = screen()) {
    // Less the room a title bar takes.
    wanted = wanted.boundedTo(shown_on->availableGeometry().size() - QSize(0, 40));
  }
  resize(wanted);
  move(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  widget_ = new GameStudyBoardWidget(
      this, settings.board1_size, settings.board2_size,
      [this](double seconds, const GuessStatistics& statistics) {
        _on_move_completed(seconds, statistics);
      },
      scheduler_, clock_);
  // Stretch 1 gives spare height to the boards, while the status row added next keeps its natural
  // height.
  layout->addWidget(widget_, 1);
  build_status_row();

  // The game is loaded before the session record is opened, so a record that cannot be read
  // leaves no empty session behind.
  try {
    widget_->load_game(sgf_text, settings.options);
  } catch (const std::exception& e) {
    logger().error("Failed to load game in study window: {}", e.what());
    // Leaving the constructor this way means ~GameStudyWindow() does not run, so no completion is
    // attempted for a session that was never opened.
    throw;
  }
  // Taken after loading, so the time spent reading the game is not part of the session.
  session_start_time = clock_.now();
  session_id = study_db_->start_session(game_id, 1, settings.options.moves_per_diagram,
                                        settings.options.hint_size, settings.options.max_attempts);
  // Armed as the very last step: if anything above throws, no job is left behind holding a pointer
  // to a window that does not exist.
  timer_job_ = scheduler_.after(1000, [this] { _update_timer_display(); });
}

GameStudyWindow::~GameStudyWindow() {
  // The job captures this window and must not fire once it is gone.
  scheduler_.cancel(timer_job_);
  // Does nothing if closing or finishing has already completed the record. The widget is still
  // alive here, since Qt deletes children in the base destructor, so its total_moves can be read.
  // An exception must not leave a destructor, or the program would terminate; hence the log entry
  // alone.
  try {
    complete_session_record();
  } catch (const std::exception& e) {
    logger().error("Failed to save the study session: {}", e.what());
  }
}

void GameStudyWindow::build_status_row() {
  auto* row = new QHBoxLayout();
  row->setContentsMargins(10, 10, 10, 10);
  std::string line = game_info.black + " (B) vs " + game_info.white + " (W)";
  // Empty facts are left out together with their separators: with a result and a date but no
  // event, the line ends in " - result | date".
  if (!game_info.result.empty()) line += " - " + game_info.result;
  if (!game_info.event.empty()) line += " | " + game_info.event;
  if (!game_info.date.empty()) line += " | " + game_info.date;
  game_label_ = new QLabel(qs(line), this);
  game_label_->setObjectName(QStringLiteral("game_label"));
  game_label_->setFont(named_font("Arial", 9));
  time_label_ = new QLabel(QStringLiteral("Time: 00:00"), this);
  time_label_->setObjectName(QStringLiteral("time_label"));
  time_label_->setFont(named_font("Arial", 10, true));
  time_label_->setStyleSheet(QStringLiteral("color: blue;"));
  attempts_label_ = new QLabel(QStringLiteral("Attempts: 0 | Success: 0 | Accuracy: 0%"), this);
  attempts_label_->setObjectName(QStringLiteral("attempts_label"));
  session_label_ = new QLabel(QStringLiteral("Session: 0 moves, 0% completion"), this);
  session_label_->setObjectName(QStringLiteral("session_label"));
  for (QLabel* label : {attempts_label_, session_label_}) label->setFont(named_font("Arial", 9));
  for (QLabel* label : {game_label_, time_label_, attempts_label_, session_label_}) {
    row->addWidget(label);
    row->addSpacing(15);
  }
  row->addStretch(1);
  pause_button_ = shell::make_button(this, "Pause", "pause_button", 0, true);
  QPushButton* finish = shell::make_button(this, "Finish Session", "finish_button", 0, true);
  connect(pause_button_, &QPushButton::clicked, this, &GameStudyWindow::_toggle_pause);
  connect(finish, &QPushButton::clicked, this, &GameStudyWindow::_finish_session);
  row->addWidget(pause_button_);
  row->addWidget(finish);
  // The cast relies on the constructor having installed a QVBoxLayout before calling this method.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

double GameStudyWindow::seconds_since(Clock::time_point start) const {
  return std::chrono::duration<double>(clock_.now() - start).count();
}

// Keeps re-arming itself even while paused, so _toggle_pause() has no timer to stop or restart; a
// paused tick merely leaves the label as it is.
void GameStudyWindow::_update_timer_display() {
  timer_job_ = 0;
  if (!is_paused) {
    // 130 seconds after the start with 5 seconds of finished pauses gives 125, shown as 02:05.
    // Minutes are not carried into hours, and two digits is only the minimum width, so 6000
    // seconds reads 100:00. A negative result is held at 0.
    const double elapsed = seconds_since(session_start_time) - total_pause_duration;
    session_elapsed_seconds = std::max(0LL, static_cast<long long>(std::floor(elapsed)));
    time_label_->setText(QStringLiteral("Time: %1:%2")
                             .arg(session_elapsed_seconds / 60, 2, 10, QLatin1Char('0'))
                             .arg(session_elapsed_seconds % 60, 2, 10, QLatin1Char('0')));
  }
  timer_job_ = scheduler_.after(1000, [this] { _update_timer_display(); });
}

void GameStudyWindow::_toggle_pause() {
  if (!is_paused) {
    is_paused = true;
    pause_start_time = clock_.now();
    pause_button_->setText(QStringLiteral("Resume"));
    widget_->set_paused(true);
    time_label_->setStyleSheet(QStringLiteral("color: red;"));
  } else {
    // A pause is added only when it ends. Until then total_pause_duration lacks it, which does not
    // show because ticks skip the calculation while is_paused is set.
    if (pause_start_time) total_pause_duration += seconds_since(*pause_start_time);
    pause_start_time.reset();
    is_paused = false;
    pause_button_->setText(QStringLiteral("Pause"));
    widget_->set_paused(false);
    time_label_->setStyleSheet(QStringLiteral("color: blue;"));
  }
}

// Called by the widget after a right guess, with statistics taken before the attempt count was
// reset. The widget's show_correct_move() does not call it, so a move revealed that way leaves
// these counters unchanged.
void GameStudyWindow::_on_move_completed(double seconds, const GuessStatistics& statistics) {
  const int attempts = statistics.current_attempts;
  total_attempts += attempts;
  successful_moves += 1;
  // Right guesses over all guesses: one move found at the first try and one at the third make 2 of
  // 4, or 50.0%.
  const double accuracy =
      total_attempts > 0 ? static_cast<double>(successful_moves) / total_attempts * 100.0 : 0.0;
  attempts_label_->setText(QStringLiteral("Attempts: %1 | Success: %2 | Accuracy: %3%")
                               .arg(total_attempts)
                               .arg(successful_moves)
                               .arg(one_decimal(accuracy)));
  moves_attempted += 1;
  // A right guess can still arrive after the limit, in the delay before the reveal. With a limit
  // of 3, a fourth guess that hits counts as attempted but not as guessed.
  if (attempts <= settings.options.max_attempts) moves_guessed += 1;
  if (attempts == 1) first_try_success += 1;
  // The id is set only after the game has loaded. The row carries moves_attempted after its
  // increment, so rows are numbered from 1.
  if (session_id) {
    study_db_->record_guess_attempt(*session_id, moves_attempted, attempts, true, false,
                                    settings.options.hint_size, seconds);
  }
  const int total = widget_->total_moves;
  // 50 moves of 200 give 25.0%; the test avoids dividing by zero for a game without moves.
  const double completion = total > 0 ? static_cast<double>(moves_attempted) / total * 100 : 0.0;
  const double minutes = seconds_since(session_start_time) / 60.0;
  session_label_->setText(QStringLiteral("Session: %1/%2 moves, %3% completion, %4 min")
                              .arg(moves_attempted)
                              .arg(total)
                              .arg(one_decimal(completion))
                              .arg(one_decimal(minutes)));
}

bool GameStudyWindow::complete_session_record() {
  if (!session_id || session_completed_) return false;
  // Set before the write, so the calls from closeEvent() and the destructor that follow do not
  // repeat it, even if the write throws.
  session_completed_ = true;
  study_db_->complete_session(*session_id, widget_->total_moves, moves_attempted, moves_guessed,
                              first_try_success);
  return true;
}

void GameStudyWindow::_finish_session() {
  if (!session_id) {
    close();
    return;
  }
  // Must come before the statistics are read, so that the summary shows the completed record. The
  // close() at the end runs closeEvent(), which then finds nothing left to complete.
  complete_session_record();
  const auto record = study_db_->get_session_stats(*session_id);
  if (record) {
    // Each arg() fills the lowest-numbered marker still open, so the calls must stay in the order
    // of the markers. The duration is stored in seconds: 750 is shown as 12.5 minutes.
    const QString text =
        QStringLiteral(
            "\nSession Complete!\n\nMoves Attempted: %1 / %2\nCompletion: %3%\n"
            "First-Try Success: %4\nAverage Attempts: %5\nTime: %6 minutes\n\n"
            "Great job! Keep studying!")
            .arg(record->int_or("Moves_Attempted", 0))
            .arg(record->int_or("Total_Moves", 0))
            .arg(one_decimal(record->double_or("Completion_Percent", 0.0)))
            .arg(record->int_or("First_Try_Success", 0))
            .arg(QString::number(record->double_or("Avg_Attempts_Per_Move", 0.0), 'f', 2))
            .arg(one_decimal(record->double_or("Duration_Seconds", 0.0) / 60.0));
    prompts_.show_info("Session Complete", text.toStdString());
  }
  close();
}

// Covers closing without "Finish Session". A failed save is reported but does not keep the window
// open: the event is accepted in either case, and Qt::WA_DeleteOnClose then deletes the window.
void GameStudyWindow::closeEvent(QCloseEvent* event) {
  scheduler_.cancel(timer_job_);
  timer_job_ = 0;
  try {
    complete_session_record();
  } catch (const std::exception& e) {
    logger().error("Failed to save the study session: {}", e.what());
    prompts_.show_error("Error", std::string("Failed to save the study session: ") + e.what());
  }
  event->accept();
}

QPointer<GameStudyWindow> open_game_study_window(QWidget* parent, const Row& game,
                                                 StudyDatabase& study_db,
                                                 const std::optional<GameStudySettings>& settings,
                                                 Prompts& prompts) {
  try {
    const std::int64_t game_id = game.int_or("Game_ID", 0);
    const std::string sgf = game.text_or("SGF", "");
    const GameStudySettings chosen =
        settings ? *settings : GameStudySettings::from_study_database(study_db);
    auto own_db = std::make_shared<StudyDatabase>(study_db.path());
    // The window deletes itself on closing, so callers get a QPointer, which turns null at that
    // moment, rather than a raw pointer that would dangle. If the constructor throws, the handler
    // below reports it and nothing is shown.
    QPointer<GameStudyWindow> window =
        new GameStudyWindow(parent, game_id, sgf, GameStudyInfo::from_game_row(game),
                            std::move(own_db), chosen, prompts);
    window->show();
    return window;
  } catch (const std::exception& e) {
    logger().error("Failed to open study window: {}", e.what());
    prompts.show_error("Error", std::string("Failed to open study window: ") + e.what());
    return nullptr;
  }
}

QPointer<GameStudyWindow> open_game_study_window(QWidget* parent, GamesDatabase& games_db,
                                                 std::int64_t game_id, StudyDatabase& study_db,
                                                 const std::optional<GameStudySettings>& settings,
                                                 Prompts& prompts) {
  std::optional<Row> game;
  try {
    game = games_db.get_game(game_id);
    // Thrown so that a missing game takes the same path to the log and the error box as a failed
    // query.
    if (!game) throw std::invalid_argument("Game " + std::to_string(game_id) + " not found");
  } catch (const std::exception& e) {
    logger().error("Failed to open study window: {}", e.what());
    prompts.show_error("Error", std::string("Failed to open study window: ") + e.what());
    return nullptr;
  }
  // Stands outside the try block because the other overload reports its own failures and returns
  // null.
  return open_game_study_window(parent, *game, study_db, settings, prompts);
}

}  // namespace vemu
