// SpacedRepetitionConfigDialog: the scheme, its preview, the start and the reset of progress.
#include "gui/games/sr_dialogs.h"

#include <fmt/format.h>

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/util/logging.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/study_database.h"

namespace vemu {

using shell::make_button;
using shell::named_font;
using shell::qs;

namespace {

// A number box that reports steps by its arrows (or arrow keys and the wheel) apart from typed
// values, so the arrows can update the preview at once while typing waits for the button.
class SteppingSpinBox : public QSpinBox {
 public:
  // The callback is invoked without a check, so it must not be empty: calling an empty
  // std::function throws.
  SteppingSpinBox(QWidget* parent, std::function<void()> on_step)
      : QSpinBox(parent), on_step_(std::move(on_step)) {}

  void stepBy(int steps) override {
    // The base class steps first, so value() already holds the new number when the callback reads
    // it. Calls to setValue() and typed digits do not come through here.
    QSpinBox::stepBy(steps);
    on_step_();
  }

 private:
  std::function<void()> on_step_;
};

QLabel* grey_note(QWidget* parent, const std::string& text, int points = 9) {
  auto* label = new QLabel(qs(text), parent);
  label->setFont(named_font("Arial", points));
  label->setStyleSheet("color: gray;");
  return label;
}

// The position in this list is also the radio button's id: _create_ui() numbers the buttons 0, 1,
// 2 in this order and current_scheme() uses the id as an index. The first entry is the one checked
// at the start. The left-hand strings are passed to on_confirm and compared in
// confirmation_text(), so changing one means changing those places too.
const std::vector<std::pair<std::string, std::string>>& selection_modes() {
  static const std::vector<std::pair<std::string, std::string>> modes = {
      {"sequential", "Sequential (1, 2, 3...)"},
      {"random", "Random (shuffled)"},
      {"choose", "Choose manually"}};
  return modes;
}

}  // namespace

void center_over_parent(QDialog* dialog) {
  // A default QRect is invalid, so with neither a parent nor a primary screen the dialog is left
  // where it is.
  QRect area;
  if (QWidget* parent = dialog->parentWidget()) {
    // Uses the top-level window because move() on a dialog takes screen coordinates, while a child
    // widget's own geometry is relative to its parent.
    area = parent->window()->frameGeometry();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->geometry();
  }
  if (area.isValid()) {
    // For a window at x = 100 that is 1200 wide and a dialog 700 wide, x becomes 100 + (1200 -
    // 700) / 2 = 350. A dialog wider than the window gets a negative offset and sticks out equally
    // on both sides.
    dialog->move(area.x() + (area.width() - dialog->width()) / 2,
                 area.y() + (area.height() - dialog->height()) / 2);
  }
}

SpacedRepetitionConfigDialog::SpacedRepetitionConfigDialog(QWidget* parent, GamesDatabase& games_db,
                                                           StudyDatabase& study_db,
                                                           ConfirmCallback on_confirm,
                                                           ResetCallback on_reset)
    : QDialog(parent),
      games_db_(games_db),
      study_db_(study_db),
      on_confirm_(std::move(on_confirm)),
      on_reset_(std::move(on_reset)) {
  setObjectName("sr_config_dialog");
  setWindowTitle("Spaced Repetition Study - Configuration");
  setModal(true);
  resize(700, 700);
  // The order matters: _update_preview() reads the boxes and writes to the labels that
  // _create_ui() makes, and the centring needs the size set by resize(). The first preview does
  // not run through guarded(), so a database exception here leaves the constructor.
  _create_ui();
  _update_preview();
  center_over_parent(this);
}

void SpacedRepetitionConfigDialog::_create_ui() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 20, 20, 20);

  auto* heading = new QLabel("🎓 Spaced Repetition Study", this);
  heading->setFont(named_font("Arial", 14, true));
  heading->setAlignment(Qt::AlignCenter);
  outer->addWidget(heading);
  auto* intro = grey_note(this,
                          "Study games using proven spaced repetition technique.\n"
                          "Each game is reviewed multiple times across sessions for better "
                          "retention.");
  intro->setAlignment(Qt::AlignCenter);
  outer->addWidget(intro);

  auto* scheme = new QGroupBox("Study Scheme", this);
  auto* grid = new QGridLayout(scheme);
  grid->setContentsMargins(15, 15, 15, 15);
  // Shared by both number boxes. It captures only `this`, and the boxes are children of the
  // dialog, so they cannot outlive it.
  const auto step = [this] { guarded([this] { _update_preview(); }); };
  games_per_session_ = new SteppingSpinBox(scheme, step);
  games_per_session_->setObjectName("games_per_session");
  repetitions_ = new SteppingSpinBox(scheme, step);
  repetitions_->setObjectName("repetitions_per_game");
  for (QSpinBox* box : {games_per_session_, repetitions_}) {
    // The lower limit keeps zero out of the schedule calculation, whether the number is typed or
    // stepped. Setting the initial 5 does not trigger the step callback, which matters because
    // preview_ and info_ are still null at this point.
    box->setRange(1, 10);
    box->setValue(5);
    box->setMinimumWidth(60);
  }
  grid->addWidget(new QLabel("Games per session (M):", scheme), 0, 0);
  grid->addWidget(games_per_session_, 0, 1);
  grid->addWidget(grey_note(scheme, "(how many games in each session)"), 0, 2);
  grid->addWidget(new QLabel("Repetitions per game (N):", scheme), 1, 0);
  grid->addWidget(repetitions_, 1, 1);
  grid->addWidget(grey_note(scheme, "(times each game is studied)"), 1, 2);
  grid->addWidget(new QLabel("Game selection:", scheme), 2, 0, Qt::AlignTop);
  auto* modes = new QVBoxLayout();
  mode_ = new QButtonGroup(this);
  int id = 0;
  // Ids follow the list order from 0, which lets current_scheme() turn the checked id back into a
  // mode value.
  for (const auto& [value, label] : selection_modes()) {
    auto* button = new QRadioButton(qs(label), scheme);
    button->setObjectName(qs("mode:" + value));
    mode_->addButton(button, id++);
    modes->addWidget(button);
  }
  mode_->button(0)->setChecked(true);
  grid->addLayout(modes, 2, 1, 1, 2);
  auto* update = make_button(scheme, "🔄 Update Preview", "update_preview_button", 0, true);
  // Push buttons in a QDialog are auto-default, so without this, pressing Enter in a number box
  // could click one of them. The other buttons below are set the same way, which matters most for
  // starting the study and for the reset.
  update->setAutoDefault(false);
  grid->addWidget(update, 3, 0, 1, 3, Qt::AlignLeft);
  grid->setColumnStretch(2, 1);
  outer->addWidget(scheme);
  connect(update, &QPushButton::clicked, this, [this] { guarded([this] { _update_preview(); }); });

  auto* preview_box = new QGroupBox("Schedule Preview", this);
  auto* preview_layout = new QVBoxLayout(preview_box);
  preview_layout->setContentsMargins(15, 15, 15, 15);
  preview_ = shell::make_description_area(preview_box, "schedule_preview", 15, 60);
  preview_->setFont(named_font("Consolas", 9));
  preview_->setAccessibleName("Schedule Preview");
  preview_layout->addWidget(preview_, 1);
  info_ = new QLabel(preview_box);
  info_->setObjectName("info_line");
  info_->setFont(named_font("Arial", 9));
  info_->setStyleSheet("color: blue;");
  preview_layout->addWidget(info_);
  // The stretch factor gives the preview the spare height when the dialog is enlarged; the other
  // sections keep their natural height.
  outer->addWidget(preview_box, 1);

  auto* buttons = new QHBoxLayout();
  auto* start = make_button(this, "✓ Start Study", "start_button", 15, true);
  auto* cancel = make_button(this, "Cancel", "cancel_button", 15, true);
  start->setAutoDefault(false);
  cancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(start);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  outer->addLayout(buttons);
  connect(start, &QPushButton::clicked, this, [this] { guarded([this] { _confirm(); }); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* reset_row = new QHBoxLayout();
  auto* reset = make_button(this, "🔄 Reset All SR Progress", "reset_progress_button", 25, true);
  reset->setAutoDefault(false);
  reset_row->addStretch(1);
  reset_row->addWidget(reset);
  reset_row->addWidget(grey_note(this, "(Start over from scratch - deletes all SR history)", 8));
  reset_row->addStretch(1);
  outer->addLayout(reset_row);
  connect(reset, &QPushButton::clicked, this, [this] { guarded([this] { _reset_progress(); }); });
}

// Catches std::exception and what derives from it; anything else passes through. The handler is
// abandoned at the point of the throw, so the steps after it do not run. For example, if
// on_confirm_ throws in _confirm(), accept() is not reached and the dialog stays open behind the
// error box.
void SpacedRepetitionConfigDialog::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    log("sr_dialogs").error("{}", error.what());
    prompts().show_error("Error", error.what());
  }
}

// Reads the collection afresh on each call, so the preview and the confirmation both work from the
// games present at that moment rather than from a list kept since the dialog opened.
std::vector<std::int64_t> SpacedRepetitionConfigDialog::game_ids() {
  std::vector<std::int64_t> ids;
  for (const Row& game : games_db_.get_all_games()) {
    ids.push_back(game.int_or("Game_ID", 0));
  }
  return ids;
}

SRScheme SpacedRepetitionConfigDialog::current_scheme() const {
  // checkedId() is -1 when no button is checked; raising it to 0 selects the first mode and keeps
  // the index below inside the list.
  const int id = std::max(mode_->checkedId(), 0);
  return {games_per_session_->value(), repetitions_->value(),
          selection_modes()[static_cast<std::size_t>(id)].first};
}

std::string SpacedRepetitionConfigDialog::preview_text() const {
  return preview_->toPlainText().toStdString();
}

std::string SpacedRepetitionConfigDialog::info_text() const { return info_->text().toStdString(); }

// Takes the scheme and the game ids once at the top, so the schedule, the progress figures and the
// information line all describe the same state. An empty collection ends early with a message and
// a cleared information line, before the study database is asked for anything.
void SpacedRepetitionConfigDialog::_update_preview() {
  const SRScheme chosen = current_scheme();
  const auto ids = game_ids();
  if (ids.empty()) {
    preview_->setPlainText("⚠ No games in database!\n\nPlease import games first.");
    info_->clear();
    return;
  }
  const SrOverallStats progress = study_db_.sr_get_overall_stats(ids);
  const SpacedRepetitionSchedule schedule(chosen.games_per_session, chosen.repetitions_per_game);
  // Shows ten sessions at the most, fewer for a small collection: 3 games with 5 repetitions give
  // min(10, 3 + 5) = 8, while 20 games give 10.
  const int count = std::min(10, static_cast<int>(ids.size()) + chosen.repetitions_per_game);
  std::string text = schedule.format_session_preview(schedule.generate_preview(count, ids));
  std::string rule;
  // The line is built by appending because this character takes several bytes in UTF-8, so the
  // std::string constructor that repeats a single char cannot produce it.
  for (int i = 0; i < 51; ++i) {
    rule += "═";
  }
  text += fmt::format(
      "\n{}\n\n"
      "📊 Your SR Progress:\n"
      "• Completed sessions: {}\n"
      "• Unique games studied: {}\n"
      "• Total game views: {}\n"
      "• Games not yet studied: {}\n\n",
      rule, progress.total_sessions, progress.total_games_studied, progress.total_slots_completed,
      progress.games_remaining);
  text += fmt::format(
      "How it works:\n"
      "• Each session: study up to {} games\n"
      "• Each game: reviewed {} times total\n"
      "• New game added each session\n"
      "• Completed games rotate out\n\n"
      "Example Session Flow:\n"
      "Session 1: Game 1 (1st time)\n"
      "Session 2: Game 1 (2nd time) + Game 2 (1st time)\n"
      "Session 3: Game 1 (3rd time) + Game 2 (2nd time) + Game 3 (1st time)\n"
      "...and so on\n\n"
      "You can pause at any move and resume later!",
      chosen.games_per_session, chosen.repetitions_per_game);
  preview_->setPlainText(qs(text));
  info_->setText(
      qs(fmt::format("📊 Total: {} games in database → {} sessions needed", ids.size(),
                     schedule.calculate_total_sessions_needed(static_cast<int>(ids.size())))));
}

// Static and free of widget state, so the wording can be checked without opening a dialog. A
// scheme of 5 and 5 is shown as "5×5". A mode other than "random" or "choose" is described as
// sequential.
std::string SpacedRepetitionConfigDialog::confirmation_text(const SRScheme& scheme,
                                                            std::size_t game_count) {
  std::string order = "Sequential order (1, 2, 3...)";
  if (scheme.game_selection_mode == "random") {
    order = "Random order (shuffled)";
  } else if (scheme.game_selection_mode == "choose") {
    order = "Choose manually each time";
  }
  return fmt::format(
      "Start Spaced Repetition Study?\n\n"
      "Scheme: {0}×{1}\n"
      "• {0} games per session\n"
      "• {1} repetitions per game\n"
      "• Game selection: {2}\n\n"
      "Available games: {3}\n\n"
      "Ready to begin?",
      scheme.games_per_session, scheme.repetitions_per_game, order, game_count);
}

void SpacedRepetitionConfigDialog::_confirm() {
  // The scheme is copied before the question is shown, so what the student agrees to is exactly
  // what is logged, stored and passed on.
  const SRScheme chosen = current_scheme();
  const auto ids = game_ids();
  if (ids.empty()) {
    prompts().show_error("Error",
                         "No games in database!\n\nPlease import games before starting study.");
    return;
  }
  if (!prompts().ask_yes_no("Confirm Study Scheme", confirmation_text(chosen, ids.size()),
                            QuestionIcon::Question)) {
    return;
  }
  log("sr_dialogs")
      .info("SR study confirmed: {}x{}, selection: {}", chosen.games_per_session,
            chosen.repetitions_per_game, chosen.game_selection_mode);
  // Set before the callback, so scheme() already returns the choice while on_confirm_ is running.
  confirmed_ = chosen;
  if (on_confirm_) {
    on_confirm_(chosen.games_per_session, chosen.repetitions_per_game, chosen.game_selection_mode);
  }
  // Comes last on purpose: what the callback opens can still use this dialog, which exec() has not
  // yet returned from.
  accept();
}

// Both questions must be answered with Yes before anything is deleted; a No to either one returns
// with nothing touched.
void SpacedRepetitionConfigDialog::_reset_progress() {
  if (!prompts().ask_yes_no("Reset SR Progress?",
                            "⚠️ WARNING: This will delete ALL Spaced Repetition progress!\n\n"
                            "All completed sessions, statistics, and history will be lost.\n"
                            "You will start from Session 1 again.\n\n"
                            "Are you sure you want to reset?",
                            QuestionIcon::Warning)) {
    return;
  }
  if (!prompts().ask_yes_no("Final Confirmation",
                            "This action CANNOT be undone!\n\n"
                            "Reset all SR progress and start fresh?",
                            QuestionIcon::Warning)) {
    return;
  }
  // Has its own handler, although the button already goes through guarded(), to give a message
  // that names the failed step. Returning here also skips on_reset_, so the caller does not drop
  // its session when the deletion failed.
  try {
    study_db_.sr_reset_all_progress();
  } catch (const std::exception& error) {
    log("sr_dialogs").error("Failed to reset progress: {}", error.what());
    prompts().show_error("Error", std::string("Failed to reset progress:\n") + error.what());
    return;
  }
  log("sr_dialogs").info("All SR progress reset");
  // The callback is optional and defaults to empty, hence the check. It runs before the message,
  // so the caller has already reacted to the deletion when the student is told about it. An
  // exception from it is reported by guarded() as a plain error, with the progress already
  // deleted.
  if (on_reset_) {
    on_reset_();
  }
  prompts().show_info("Progress Reset",
                      "✓ All Spaced Repetition progress has been reset.\n\n"
                      "You can now start fresh from Session 1.");
}

}  // namespace vemu
