/*
 * Lets the student choose a colour and three hint numbers in a modal dialog and stores them. The
 * constructor fills the colour from the settings object but the numbers from the database; save()
 * writes all four values to the database first, then to the caller's settings, and closes the
 * dialog as accepted. configure() wraps the whole life of the dialog and reports whether it was
 * saved.
 */
#include "gui/games/guess_next_move_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/games/study_games_settings.h"
#include "gui/shell/shell_widgets.h"
#include "storage/games/study_database.h"

namespace vemu {

namespace {

// Text that is not a number, or one too large for int, makes std::stoi throw, and the fallback is
// used. A missing key takes the same fallback, passed as text and parsed back.
int stored_int(StudyDatabase& db, const std::string& key, int fallback) {
  try {
    return std::stoi(db.get_setting_or(key, std::to_string(fallback)));
  } catch (const std::exception&) {
    return fallback;
  }
}

QLabel* note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(QFont(QStringLiteral("Arial"), 8));
  label->setStyleSheet(QStringLiteral("color: gray;"));
  return label;
}

// QSpinBox clamps the value to its range: a stored 25 in a 0-10 box shows as 10, and the next save
// then writes 10.
QSpinBox* number_box(int low, int high, int value, const QString& name, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(low, high);
  box->setValue(value);
  box->setObjectName(name);
  return box;
}

}  // namespace

GuessNextMoveDialog::GuessNextMoveDialog(QWidget* parent, StudyDatabase& study_db,
                                         StudyGamesSettings& settings)
    : QDialog(parent), study_db_(study_db), settings_(settings) {
  setObjectName(QStringLiteral("guess_next_move_dialog"));
  setWindowTitle(QStringLiteral("Guess Next Move Settings"));
  setModal(true);
  resize(420, 380);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);

  auto* title = new QLabel(QStringLiteral("🎯 Guess Next Move Configuration"), this);
  title->setFont(QFont(QStringLiteral("Arial"), 11, QFont::Bold));
  layout->addWidget(title);

  auto* play_as = new QLabel(QStringLiteral("Play as:"), this);
  play_as->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
  layout->addWidget(play_as);
  black_ = new QRadioButton(QStringLiteral("Black stones only"), this);
  white_ = new QRadioButton(QStringLiteral("White stones only"), this);
  both_ = new QRadioButton(QStringLiteral("Both colors (all moves)"), this);
  black_->setObjectName(QStringLiteral("play_as_black"));
  white_->setObjectName(QStringLiteral("play_as_white"));
  both_->setObjectName(QStringLiteral("play_as_both"));
  // The three buttons share one parent, and Qt makes such radio buttons exclusive without a button
  // group. The choice below falls back to "both" for an unknown colour, so one button is checked
  // from the start.
  for (QRadioButton* button : {black_, white_, both_}) {
    layout->addWidget(button);
  }
  (settings.play_as_color == "black"   ? black_
   : settings.play_as_color == "white" ? white_
                                       : both_)
      ->setChecked(true);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  layout->addWidget(line);

  auto* hints = new QLabel(QStringLiteral("Hint Settings:"), this);
  hints->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
  layout->addWidget(hints);

  auto* grid = new QGridLayout;
  initial_ = number_box(0, 10, stored_int(study_db, "guess_initial_hint_size", 5),
                        QStringLiteral("initial_hint_size"), this);
  reduce_ = number_box(0, 5, stored_int(study_db, "guess_hint_reduce_per_attempt", 1),
                       QStringLiteral("hint_reduce_per_attempt"), this);
  auto_place_ = number_box(0, 10, stored_int(study_db, "guess_auto_place_after", 3),
                           QStringLiteral("auto_place_after"), this);
  grid->addWidget(new QLabel(QStringLiteral("Initial hint region:"), this), 0, 0);
  grid->addWidget(initial_, 0, 1);
  grid->addWidget(note(QStringLiteral("(0 = no hint, 1-10 = region size)"), this), 0, 2, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Reduce hint by:"), this), 1, 0);
  grid->addWidget(reduce_, 1, 1);
  grid->addWidget(note(QStringLiteral("(per wrong attempt, 0 = no reduction)"), this), 1, 2, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Auto-place move after:"), this), 2, 0);
  grid->addWidget(auto_place_, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("attempts"), this), 2, 2);
  grid->addWidget(note(QStringLiteral("(0 = disabled, 1-10 = attempts)"), this), 3, 0, 1, 4);
  layout->addLayout(grid);
  layout->addStretch(1);

  shell::add_save_cancel_row(this, layout, [this] { save(); });
}

// The database comes first: should a write throw, settings_ keeps its old values and the dialog is
// not accepted.
void GuessNextMoveDialog::save() {
  const std::string colour = black_->isChecked() ? "black" : white_->isChecked() ? "white" : "both";
  study_db_.set_setting("play_as_color", colour);
  study_db_.set_setting("guess_initial_hint_size", std::to_string(initial_->value()));
  study_db_.set_setting("guess_hint_reduce_per_attempt", std::to_string(reduce_->value()));
  study_db_.set_setting("guess_auto_place_after", std::to_string(auto_place_->value()));
  settings_.play_as_color = colour;
  settings_.guess_initial_hint_size = initial_->value();
  settings_.guess_hint_reduce_per_attempt = reduce_->value();
  settings_.guess_auto_place_after = auto_place_->value();
  accept();
}

bool GuessNextMoveDialog::configure(QWidget* parent, StudyDatabase& study_db,
                                    StudyGamesSettings& settings) {
  GuessNextMoveDialog dialog(parent, study_db, settings);
  if (parent != nullptr) {
    // Moves the dialog by the difference of the centres. For a 1000×800 top-level window at (100,
    // 100) and a 420×380 dialog these are (599, 499) and (209, 189), so it goes to (390, 310).
    dialog.move(parent->geometry().center() - dialog.rect().center());
  }
  // exec() blocks until the dialog closes, so the references it holds stay valid meanwhile. Only
  // accept() yields true; Cancel or closing the window yields false.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace vemu
