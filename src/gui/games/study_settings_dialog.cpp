/*
 * Edits the study settings as text values keyed by name, with one control per key on four tabs.
 * The tab builders create controls through small helpers that register each one under its key;
 * apply_values later pushes text into the registered controls and value_of reads it back.
 * Construction therefore has to merge defaults with stored values, build the tabs, and only then
 * apply the values. Save walks a fixed key list and asks value_of for each text, while Reset
 * reuses apply_values with the defaults. Two hint controls influence each other, and a quiet flag
 * suspends that link while values are being loaded.
 */
#include "gui/games/study_settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cctype>
#include <stdexcept>

#include "core/util/logging.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/study_database.h"

namespace vemu {

using shell::make_button;
using shell::named_font;
using shell::qs;

namespace {

// The whole text as a whole number (surrounding blanks allowed), else std::invalid_argument.
int parse_whole_number(const std::string& key, const std::string& text) {
  // Trimming moves two indexes inwards: for "  42 " begin stops at 2 and end at 4, leaving "42".
  // The casts to unsigned char matter because isspace and isdigit are undefined for negative char
  // values.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
    ++begin;
  }
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
    --end;
  }
  const std::string body = text.substr(begin, end - begin);
  std::size_t digits_from = (!body.empty() && (body[0] == '-' || body[0] == '+')) ? 1 : 0;
  // At least one digit must follow the optional sign, so "", "+" and "-" fail. At most nine digits
  // are allowed, which keeps the largest result at 999999999, within a 32-bit int, so stoi below
  // cannot overflow.
  bool ok = body.size() > digits_from && body.size() - digits_from <= 9;
  for (std::size_t i = digits_from; ok && i < body.size(); ++i) {
    ok = std::isdigit(static_cast<unsigned char>(body[i])) != 0;
  }
  if (!ok) {
    // The message quotes the text before trimming, so stray blanks stay visible to whoever reads
    // it.
    throw std::invalid_argument("invalid literal for setting " + key + ": '" + text + "'");
  }
  return std::stoi(body);
}

QLabel* heading(QWidget* parent, const std::string& text, int points = 10) {
  auto* label = new QLabel(qs(text), parent);
  label->setFont(named_font("Arial", points, true));
  return label;
}

QLabel* note(QWidget* parent, const std::string& text, bool italic = false) {
  auto* label = new QLabel(qs(text), parent);
  if (italic) {
    label->setFont(named_font("Arial", 9, false, true));
  }
  return label;
}

QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// A tab page with the tab padding of 10 and a column layout.
QVBoxLayout* page_layout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(4);
  return layout;
}

// A row of widgets packed from the left. The first is the row's label; labels share one width
// so that the controls after them line up down the tab.
QHBoxLayout* row_of(std::initializer_list<QWidget*> widgets) {
  // The row has no parent yet; the caller's addLayout takes ownership of it.
  auto* row = new QHBoxLayout();
  bool first = true;
  for (QWidget* widget : widgets) {
    if (first) {
      widget->setMinimumWidth(150);
      first = false;
    }
    row->addWidget(widget);
  }
  row->addStretch(1);
  return row;
}

}  // namespace

// Each key listed here must be one that value_of can answer, through a registered control or
// through carried_; otherwise Save fails on it. A new setting needs an entry here, a default below
// and a control on one of the tabs. The list is built once, on the first call.
const std::vector<std::string>& StudySettingsDialog::save_order() {
  static const std::vector<std::string> order = {"diagram_mode",
                                                 "diagram_moves_count",
                                                 "board1_size",
                                                 "board2_size",
                                                 "hint_size",
                                                 "max_attempts",
                                                 "show_hint_after",
                                                 "sessions_per_game",
                                                 "games_per_day",
                                                 "auto_next_move",
                                                 "hide_move_numbers",
                                                 "hint_board1_enabled",
                                                 "hint_board1_size",
                                                 "hint_board2_enabled",
                                                 "hint_board2_size",
                                                 "hint_board2_after",
                                                 "game_mode",
                                                 "play_as_color",
                                                 "sequential_chunk_size",
                                                 "diagram_continue_numbering",
                                                 "diagram_smart_digits",
                                                 "view_moves_limit",
                                                 "view_auto_delay",
                                                 "show_wrong_click_hint",
                                                 "show_coordinates"};
  return order;
}

// apply_values falls back to this map with at(), so a control whose key is missing both here and
// in the given values makes it throw std::out_of_range. Values for spin boxes must also pass
// parse_whole_number, and should lie inside the box's range, since a box clamps what it is given.
const std::map<std::string, std::string>& StudySettingsDialog::defaults() {
  static const std::map<std::string, std::string> values = {{"diagram_mode", "all"},
                                                            {"diagram_moves_count", "25"},
                                                            {"diagram_continue_numbering", "false"},
                                                            {"diagram_smart_digits", "true"},
                                                            {"board1_size", "1000"},
                                                            {"board2_size", "600"},
                                                            {"show_coordinates", "true"},
                                                            {"hint_board1_enabled", "true"},
                                                            {"hint_board1_size", "5"},
                                                            {"hint_board2_enabled", "true"},
                                                            {"hint_board2_size", "5"},
                                                            {"hint_board2_after", "2"},
                                                            {"show_wrong_click_hint", "true"},
                                                            {"game_mode", "full_study"},
                                                            {"play_as_color", "both"},
                                                            {"sequential_chunk_size", "10"},
                                                            {"max_attempts", "3"},
                                                            {"view_moves_limit", "0"},
                                                            {"view_auto_delay", "1000"},
                                                            {"auto_next_move", "false"},
                                                            {"hide_move_numbers", "false"},
                                                            {"sessions_per_game", "5"},
                                                            {"games_per_day", "5"},
                                                            {"hint_size", "5"},
                                                            {"show_hint_after", "2"}};
  return values;
}

StudySettingsDialog::StudySettingsDialog(QWidget* parent, StudyDatabase& study_db)
    : QDialog(parent), study_db_(study_db) {
  setObjectName("study_settings_dialog");
  setWindowTitle("Study Settings");
  resize(500, 750);
  setMinimumSize(450, 600);
  setSizeGripEnabled(true);

  // Defaults go in first and stored values overwrite them, so loaded_ has a text for each known
  // key. Keys in the database that save_order does not list also land here, but Save never writes
  // them.
  loaded_ = defaults();
  for (const auto& [key, value] : study_db_.get_all_settings()) {
    loaded_[key] = value;
  }
  _create_ui();
  // The controls must exist by now, because apply_values visits only registered ones. A malformed
  // stored integer throws from here and so ends the construction.
  apply_values(loaded_);
  // These two keys have no control, so value_of finds them in carried_. Reset does not touch that
  // map, which means a Save after Reset still writes the values that were loaded.
  for (const char* key : {"hint_size", "show_hint_after"}) {
    carried_[key] = loaded_.at(key);
  }
}

void StudySettingsDialog::_create_ui() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  outer->addWidget(heading(this, "Study Settings", 14));

  auto* tabs = new QTabWidget(this);
  tabs->setObjectName("settings_tabs");
  // "&&" shows the ampersand instead of marking a keyboard mnemonic.
  tabs->addTab(_create_diagram_tab(), "Diagram && Board");
  tabs->addTab(_create_hints_tab(), "Hints");
  tabs->addTab(_create_game_tab(), "Game");
  tabs->addTab(_create_schedule_tab(), "Schedule");
  outer->addWidget(tabs, 1);

  auto* buttons = new QHBoxLayout();
  auto* save = make_button(this, "Save", "save_button", 12, true);
  auto* cancel = make_button(this, "Cancel", "cancel_button", 12, true);
  auto* reset = make_button(this, "Reset", "reset_button", 12, true);
  // Push buttons in a dialog are auto-default by nature, so Enter pressed in a spin box could
  // trigger one of them. Turning this off leaves saving, cancelling and resetting to a deliberate
  // press.
  save->setAutoDefault(false);
  cancel->setAutoDefault(false);
  reset->setAutoDefault(false);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  buttons->addWidget(reset);
  outer->addLayout(buttons);

  connect(save, &QPushButton::clicked, this, [this] { _save(); });
  connect(cancel, &QPushButton::clicked, this, [this] { _cancel(); });
  connect(reset, &QPushButton::clicked, this, [this] { _reset(); });
}

QWidget* StudySettingsDialog::_create_diagram_tab() {
  auto* page = new QWidget();
  auto* top = page_layout(page);
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  top->addLayout(grid);
  top->addStretch(1);
  // Columns hold label, control and note. The running row number is advanced by the last widget
  // placed in a row, so the earlier ones pass plain row; entries spanning all three columns
  // advance it at once.
  int row = 0;

  grid->addWidget(heading(page, "Diagram Mode:"), row++, 0, 1, 3);
  // The helper takes row by reference and uses up one grid row for the whole set of buttons.
  radios(page, grid, row, "diagram_mode",
         {{"all", "All moves"},
          {"2", "2 diagrams"},
          {"3", "3 diagrams"},
          {"4", "4 diagrams"},
          {"moves", "Custom"}});
  grid->addWidget(new QLabel("Moves per Diagram:", page), row, 0);
  grid->addWidget(spin(page, "diagram_moves_count", 10, 100), row, 1);
  grid->addWidget(note(page, "(for Custom)"), row++, 2);

  grid->addWidget(separator(page), row++, 0, 1, 3);
  grid->addWidget(heading(page, "Move Numbering:"), row++, 0, 1, 3);
  grid->addWidget(check(page, "diagram_continue_numbering", "Continue numbering on next diagram"),
                  row++, 0, 1, 3);
  grid->addWidget(note(page, "(Otherwise start from 1 on each diagram)", true), row++, 0, 1, 3);
  grid->addWidget(
      check(page, "diagram_smart_digits", "Smart digit display (show only last 2 digits)"), row++,
      0, 1, 3);
  grid->addWidget(note(page, "(Shows 1-100, then 1-100 again for 101-200, etc.)", true), row++, 0,
                  1, 3);

  grid->addWidget(separator(page), row++, 0, 1, 3);
  grid->addWidget(heading(page, "Board Sizes:"), row++, 0, 1, 3);
  grid->addWidget(new QLabel("Board 1 (Diagram):", page), row, 0);
  // The step of 100 applies to the arrows and the wheel only; a typed 650 is accepted because it
  // lies within the range.
  grid->addWidget(spin(page, "board1_size", 600, 1500, 100), row, 1);
  grid->addWidget(note(page, "px"), row++, 2);
  grid->addWidget(new QLabel("Board 2 (Replay):", page), row, 0);
  grid->addWidget(spin(page, "board2_size", 400, 1000, 100), row, 1);
  grid->addWidget(note(page, "px"), row++, 2);

  grid->addWidget(separator(page), row++, 0, 1, 3);
  grid->addWidget(heading(page, "Display Options:"), row++, 0, 1, 3);
  grid->addWidget(check(page, "show_coordinates", "Show Coordinates (123456789ABCDEFGHIJ)"), row++,
                  0, 1, 3);
  // The same 150 pixels that row_of gives its labels on the other tabs, so the controls start at a
  // matching offset.
  grid->setColumnMinimumWidth(0, 150);
  grid->setColumnStretch(2, 1);
  return page;
}

QWidget* StudySettingsDialog::_create_hints_tab() {
  auto* page = new QWidget();
  auto* layout = page_layout(page);

  layout->addWidget(heading(page, "Board 1 (Diagram) Hints:"));
  auto* board1 = check(page, "hint_board1_enabled", "Enable Board 1 hints");
  layout->addWidget(board1);
  layout->addLayout(row_of({new QLabel("Size:", page), spin(page, "hint_board1_size", 0, 12),
                            note(page, "(0=off, 1-10)")}));
  layout->addWidget(note(page, "Always shown before move", true));

  layout->addWidget(separator(page));
  layout->addWidget(heading(page, "Board 2 (Replay) Hints:"));
  layout->addWidget(check(page, "hint_board2_enabled", "Enable Board 2 hints"));
  layout->addLayout(row_of({new QLabel("Size:", page), spin(page, "hint_board2_size", 0, 12),
                            note(page, "(0=off, 1-10)")}));
  // Kept in a local because the coupling with the Board 1 tick box is connected further down.
  auto* after = spin(page, "hint_board2_after", 0, 5);
  layout->addLayout(
      row_of({new QLabel("Show after:", page), after, note(page, "attempts (0=before first)")}));

  layout->addWidget(separator(page));
  layout->addWidget(heading(page, "Wrong Click Hint:"));
  layout->addWidget(
      check(page, "show_wrong_click_hint", "Show red circle on wrong click (all modes)"));
  layout->addWidget(note(page, "Circle appears on wrong click and clears on next move", true));
  layout->addStretch(1);

  // clicked: only the user's own ticks, not values set by loading or Reset.
  connect(board1, &QCheckBox::clicked, this, [this](bool checked) { on_board1_clicked(checked); });
  // Unlike clicked, valueChanged also fires when code calls setValue, so on_show_after_changed has
  // to check quiet_ to tell a load or Reset from the user's change.
  connect(after, &QSpinBox::valueChanged, this,
          [this](int value) { on_show_after_changed(value); });
  return page;
}

QWidget* StudySettingsDialog::_create_game_tab() {
  auto* page = new QWidget();
  auto* layout = page_layout(page);

  layout->addWidget(heading(page, "Game Mode:"));
  radios(page, layout, "game_mode",
         {{"full_study", "Full Study (Diagrams + Replay)"},
          {"guess_next_move", "Guess Next Move (Replay only)"},
          {"sequential_memorization", "Sequential Memorization (Memory training)"}});

  layout->addWidget(separator(page));
  layout->addWidget(heading(page, "Play As (Guess Next Move):"));
  radios(page, layout, "play_as_color",
         {{"black", "Black only"}, {"white", "White only"}, {"both", "Both players"}});

  layout->addWidget(separator(page));
  layout->addWidget(heading(page, "Sequential Memorization:"));
  layout->addLayout(
      row_of({new QLabel("Chunk size (N moves):", page), spin(page, "sequential_chunk_size", 5, 30),
              note(page, "moves per chunk")}));

  layout->addWidget(separator(page));
  layout->addLayout(row_of({new QLabel("Max Attempts:", page), spin(page, "max_attempts", 1, 5),
                            note(page, "per move")}));

  layout->addWidget(separator(page));
  layout->addWidget(heading(page, "View Game Mode:"));
  // view_moves_limit and view_auto_delay are the keys that the game viewer reads. Its limit test
  // treats 0 as no limit, so the range has to start at 0, while the delay starts at 100 ms to keep
  // automatic steps apart.
  layout->addLayout(
      row_of({new QLabel("Moves to view:", page), spin(page, "view_moves_limit", 0, 500),
              note(page, "(0 = all moves)")}));
  layout->addLayout(
      row_of({new QLabel("Auto delay (ms):", page), spin(page, "view_auto_delay", 100, 5000, 100),
              note(page, "(delay between moves)")}));

  layout->addWidget(separator(page));
  layout->addWidget(check(page, "auto_next_move", "Auto advance after correct guess"));
  layout->addWidget(check(page, "hide_move_numbers", "Hide move numbers after guess"));
  layout->addStretch(1);
  return page;
}

QWidget* StudySettingsDialog::_create_schedule_tab() {
  auto* page = new QWidget();
  auto* layout = page_layout(page);
  layout->addWidget(heading(page, "Future Feature", 12));
  // These rows have no trailing note; row_of accepts any number of widgets and gives the fixed
  // label width to the first.
  layout->addLayout(
      row_of({new QLabel("Sessions per Game:", page), spin(page, "sessions_per_game", 1, 10)}));
  layout->addLayout(
      row_of({new QLabel("Games per Day:", page), spin(page, "games_per_day", 1, 10)}));
  layout->addStretch(1);
  return page;
}

// Registers the box under its key, which is how apply_values and value_of find it. The box
// enforces its range on values set by code as well: a stored board1_size of "2000" shows as 1500,
// and the next Save writes 1500. The value itself is left to apply_values.
QSpinBox* StudySettingsDialog::spin(QWidget* parent, const std::string& key, int low, int high,
                                    int step) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(qs(key));
  box->setRange(low, high);
  box->setSingleStep(step);
  box->setMinimumWidth(80);
  spins_[key] = box;
  return box;
}

// Registered under its key in the same way as the spin boxes; value_of turns its state into "true"
// or "false".
QCheckBox* StudySettingsDialog::check(QWidget* parent, const std::string& key,
                                      const std::string& text) {
  auto* box = new QCheckBox(qs(text), parent);
  box->setObjectName(qs(key));
  checks_[key] = box;
  return box;
}

// Each button's id in the group equals its position in group_values_[key], which lets value_of
// translate a checked id back into the stored text. For diagram_mode, id 1 stands for "2", shown
// as "2 diagrams". Call this once per key: a second call would append to the same value list and
// the ids would no longer match.
void StudySettingsDialog::radios(QWidget* parent, QVBoxLayout* layout, const std::string& key,
                                 const std::vector<std::pair<std::string, std::string>>& choices) {
  auto* group = new QButtonGroup(this);
  group->setObjectName(qs(key));
  for (std::size_t i = 0; i < choices.size(); ++i) {
    auto* button = new QRadioButton(qs(choices[i].second), parent);
    button->setObjectName(qs(key + ":" + choices[i].first));
    group->addButton(button, static_cast<int>(i));
    group_values_[key].push_back(choices[i].first);
    layout->addWidget(button);
  }
  groups_[key] = group;
}

void StudySettingsDialog::radios(QWidget* parent, QGridLayout* grid, int& row,
                                 const std::string& key,
                                 const std::vector<std::pair<std::string, std::string>>& choices) {
  // The buttons go into a nested column that fills a single grid row, so their number does not
  // affect the rows that follow.
  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  radios(parent, column, key, choices);
  grid->addLayout(column, row++, 0, 1, 3);
}

void StudySettingsDialog::apply_values(const std::map<std::string, std::string>& values) {
  // Looks in the given map first and then in the defaults, so a partial map is enough.
  const auto value = [&](const std::string& key) {
    const auto found = values.find(key);
    return found != values.end() ? found->second : defaults().at(key);
  };
  // Integers are read first so that a malformed value fails before any control changes.
  std::map<std::string, int> numbers;
  for (const auto& [key, box] : spins_) {
    numbers[key] = parse_whole_number(key, value(key));
  }
  // Set only after all numbers have been parsed, so an exception from parse_whole_number cannot
  // leave the coupling switched off. While it is set, a pair such as the defaults, Board 1 hints
  // on with "show after" at 2, is shown as given instead of being adjusted by the coupling.
  quiet_ = true;
  for (const auto& [key, box] : spins_) {
    box->setValue(numbers[key]);
  }
  for (const auto& [key, box] : checks_) {
    // The comparison is exact: "True" or "1" leaves the box unticked, and Save then stores
    // "false".
    box->setChecked(value(key) == "true");
  }
  for (const auto& [key, group] : groups_) {
    const auto& choices = group_values_[key];
    const std::string wanted = value(key);
    // An unknown stored value leaves no button chosen; Save then writes it back unchanged.
    group->setExclusive(false);
    for (std::size_t i = 0; i < choices.size(); ++i) {
      group->button(static_cast<int>(i))->setChecked(choices[i] == wanted);
    }
    group->setExclusive(true);
  }
  quiet_ = false;
}

// Searches spin boxes, tick boxes, radio groups and finally the carried values. A key found in
// none of them makes the last at() throw std::out_of_range, which _save catches like a database
// error.
std::string StudySettingsDialog::value_of(const std::string& key) const {
  if (const auto spin = spins_.find(key); spin != spins_.end()) {
    return std::to_string(spin->second->value());
  }
  if (const auto box = checks_.find(key); box != checks_.end()) {
    return box->second->isChecked() ? "true" : "false";
  }
  if (const auto group = groups_.find(key); group != groups_.end()) {
    // checkedId gives -1 when no button is checked, as happens after an unknown stored text was
    // applied. The loaded text is returned in that case until the user or Reset picks a button.
    const int id = group->second->checkedId();
    if (id >= 0) {
      return group_values_.at(key)[static_cast<std::size_t>(id)];
    }
    const auto stored = loaded_.find(key);
    return stored != loaded_.end() ? stored->second : defaults().at(key);
  }
  return carried_.at(key);
}

// Ticking Board 1 hints sets "show after" to 0. If that changes the spin box,
// on_show_after_changed runs and ticks the box again, which has no further effect. Unticking
// leaves the spin box alone.
void StudySettingsDialog::on_board1_clicked(bool checked) {
  if (!quiet_ && checked) {
    spins_.at("hint_board2_after")->setValue(0);
  }
}

void StudySettingsDialog::on_show_after_changed(int value) {
  if (!quiet_) {
    // setChecked does not emit clicked, so on_board1_clicked is not called back and the two
    // handlers cannot loop. Going from 0 to 2 unticks Board 1 hints; returning to 0 ticks them
    // again.
    checks_.at("hint_board1_enabled")->setChecked(value == 0);
  }
}

void StudySettingsDialog::_save() {
  try {
    // Each text is computed just before it is written, so the try block covers reading the
    // controls as well as the database. accept() is reached only when the whole list went through.
    for (const auto& key : save_order()) {
      study_db_.set_setting(key, value_of(key));
    }
  } catch (const std::exception& error) {
    log("study_settings").error("Failed to save settings: {}", error.what());
    prompts().show_error("Error", std::string("Failed to save settings: ") + error.what());
    return;
  }
  log("study_settings").info("Settings saved");
  accept();
}

void StudySettingsDialog::_cancel() { reject(); }

// loaded_ keeps the stored texts, and the database changes only if Save follows.
void StudySettingsDialog::_reset() { apply_values(defaults()); }

}  // namespace vemu
