/*
 * Builds the settings dialog and carries its edits to the caller. The constructor copies the
 * settings, notes how the menu entries stand and builds four tabs, whose helpers file each control
 * in a map under its setting key. Later steps read only those maps: values() turns the controls
 * back into one JSON object, which _ok() passes to the callback once both number fields hold valid
 * text. Menu entries follow the General tab while the dialog is open, so every way out except OK
 * runs through reject(), which puts them back.
 */
#include "gui/joseki/joseki_settings_dialog.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

using shell::named_font;
using shell::qs;

namespace {

// The range bounds the spin boxes and the loaded value; the warning text in _ok() spells out the
// same 1 to 10 and has to change with it.
constexpr int kMinAttempts = 1;
constexpr int kMaxAttempts = 10;

QLabel* heading(QWidget* parent, QVBoxLayout* layout, const std::string& text) {
  auto* label = new QLabel(qs(text), parent);
  label->setFont(named_font("Arial", 10, true));
  layout->addWidget(label);
  return label;
}

void separator(QWidget* parent, QVBoxLayout* layout) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addSpacing(4);
  layout->addWidget(line);
  layout->addSpacing(4);
}

QLabel* text_line(QWidget* parent, QVBoxLayout* layout, const std::string& text) {
  auto* label = new QLabel(qs(text), parent);
  layout->addWidget(label);
  return label;
}

// A tab page whose controls are packed from the top.
QWidget* page(QVBoxLayout*& layout) {
  // The page starts without a parent; the tab widget or scroll area it is handed to takes
  // ownership. Callers end with a stretch, which takes up the spare height and keeps the controls
  // at the top.
  auto* widget = new QWidget();
  layout = new QVBoxLayout(widget);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(6);
  return widget;
}

}  // namespace

// The order matches the one in which values() fills its object, so a new setting needs an entry
// here, in defaults(), in values() and a control on a tab.
const std::vector<std::string>& JosekiSettingsDialog::keys() {
  static const std::vector<std::string> order = {
      "show_coordinates",   "show_last_move",    "label_style",          "guess_mode",
      "guess_play_as",      "guess_hint_region", "replay_mode",          "replay_play_as",
      "replay_corner",      "replay_hint_region", "replay_show_wrong_click",
      "replay_max_attempts", "replay_period"};
  return order;
}

const nlohmann::ordered_json& JosekiSettingsDialog::defaults() {
  // A list made up only of pairs that start with a string becomes a JSON object, not an array.
  // Each key read by bool_setting() or text_setting() needs an entry here, because their fallback
  // uses at(), which throws for an unknown key.
  static const nlohmann::ordered_json values = {
      {"show_coordinates", true},   {"show_last_move", true},
      {"label_style", "letters"},   {"guess_mode", false},
      {"guess_play_as", "black"},   {"guess_hint_region", false},
      {"replay_mode", false},       {"replay_play_as", "random"},
      {"replay_corner", "random"},  {"replay_hint_region", true},
      {"replay_show_wrong_click", true}, {"replay_max_attempts", 3},
      {"replay_period", "session"}};
  return values;
}

JosekiSettingsDialog::JosekiSettingsDialog(QWidget* parent, const nlohmann::ordered_json& settings,
                                           JosekiMenuEntries menu, Apply on_ok)
    : QDialog(parent), settings_(settings), menu_(menu), on_ok_(std::move(on_ok)) {
  setObjectName("joseki_settings_dialog");
  setWindowTitle("Joseki Mode Settings");
  setModal(true);
  resize(550, 550);
  const std::pair<const char*, QAction*> entries[] = {{"coordinates", menu_.coordinates},
                                                      {"last_move", menu_.last_move},
                                                      {"letters", menu_.letters},
                                                      {"dots", menu_.dots}};
  // The state is taken before any control can move an entry. A null action gets no record, and
  // restore_menu() skips the same ones.
  for (const auto& [name, action] : entries) {
    if (action) menu_before_[name] = action->isChecked();
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("settings_tabs");
  // The order of these calls matters twice: _ok() addresses the Hints and Replay Joseki tabs by
  // index 1 and 3, and the replay tab connects itself to controls that the hints tab must already
  // have made.
  tabs_->addTab(_create_general_tab(), "General");
  tabs_->addTab(_create_hints_tab(), "Hints");
  tabs_->addTab(_create_guess_tab(), "Guess Next Move");
  tabs_->addTab(_create_replay_tab(), "Replay Joseki");
  outer->addWidget(tabs_, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* ok = shell::make_button(this, "OK", "ok_button", 10, true);
  auto* cancel = shell::make_button(this, "Cancel", "cancel_button", 10, true);
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { _ok(); });
  connect(cancel, &QPushButton::clicked, this, [this] { _cancel(); });

  // Centred on the screen once laid out.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // The available area leaves out task bars and docks. With the size of 550 by 550 set above,
    // the corner lies 275 pixels left of and above its centre.
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

// The saved value counts only if it is a JSON boolean. A hand-edited "show_last_move": "yes" is a
// string, so the default true is used, and no conversion is tried.
bool JosekiSettingsDialog::bool_setting(const std::string& key) const {
  const auto found = settings_.find(key);
  if (found != settings_.end() && found->is_boolean()) return found->get<bool>();
  return defaults().at(key).get<bool>();
}

std::string JosekiSettingsDialog::text_setting(const std::string& key) const {
  const auto found = settings_.find(key);
  if (found != settings_.end() && found->is_string()) return found->get<std::string>();
  return defaults().at(key).get<std::string>();
}

// The box is filed under key plus suffix, while its state comes from the key alone. That lets one
// setting have two boxes, such as "replay_hint_region@hints" and "replay_hint_region@replay", that
// start out equal.
QCheckBox* JosekiSettingsDialog::check(QWidget* parent, QVBoxLayout* layout,
                                       const std::string& key, const std::string& text,
                                       const std::string& suffix) {
  auto* box = new QCheckBox(qs(text), parent);
  box->setObjectName(qs(key + suffix));
  box->setChecked(bool_setting(key));
  layout->addWidget(box);
  checks_[key + suffix] = box;
  return box;
}

// Radio buttons with the same parent exclude each other unless they are grouped, and the replay
// tab holds three sets, so each key gets its own group. Call this once per key: a second call
// would append to group_values_ while the ids start again at 0. A saved text that matches no
// choice leaves the whole set unchecked.
void JosekiSettingsDialog::radios(QWidget* parent, QVBoxLayout* layout, const std::string& key,
                                  const std::vector<std::pair<std::string, std::string>>& choices) {
  auto* group = new QButtonGroup(parent);
  const std::string current = text_setting(key);
  int id = 0;
  for (const auto& [value, text] : choices) {
    auto* button = new QRadioButton(qs(text), parent);
    button->setObjectName(qs(key + ":" + value));
    button->setChecked(value == current);
    // The id equals the value's index in group_values_, which chosen() relies on: "week" is id 1
    // of "replay_period".
    group->addButton(button, id++);
    group_values_[key].push_back(value);
    layout->addWidget(button);
  }
  groups_[key] = group;
}

QSpinBox* JosekiSettingsDialog::attempts(QWidget* parent, QVBoxLayout* layout,
                                         const std::string& label, const std::string& suffix,
                                         bool trailing_word) {
  auto* row = new QHBoxLayout();
  if (!trailing_word) row->addWidget(new QLabel(qs(label), parent));
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(qs("replay_max_attempts" + suffix));
  // The name is set even when no label is shown beside the field, because _ok() quotes it in its
  // warning.
  spin->setAccessibleName(qs(label));
  spin->setRange(kMinAttempts, kMaxAttempts);
  const auto found = settings_.find("replay_max_attempts");
  int value = defaults().at("replay_max_attempts").get<int>();
  // A fraction such as 3.5 is not an integer and leaves the default 3. An integer out of range is
  // moved to the nearest bound, so 25 starts as 10 and 0 as 1.
  if (found != settings_.end() && found->is_number_integer()) value = found->get<int>();
  spin->setValue(std::clamp(value, kMinAttempts, kMaxAttempts));
  spin->setFixedWidth(60);
  row->addWidget(spin);
  if (trailing_word) row->addWidget(new QLabel("attempts", parent));
  row->addStretch(1);
  layout->addLayout(row);
  return spin;
}

QWidget* JosekiSettingsDialog::_create_general_tab() {
  QVBoxLayout* layout = nullptr;
  QWidget* tab = page(layout);
  heading(tab, layout, "Display Settings");
  QCheckBox* coordinates = check(tab, layout, "show_coordinates", "Show Coordinates");
  QCheckBox* last_move = check(tab, layout, "show_last_move", "Show Last Move Marker");
  separator(tab, layout);
  heading(tab, layout, "Move Labels");
  radios(tab, layout, "label_style",
         {{"letters", "Show Letters (A, B, C...)"}, {"dots", "Show Dots (●)"}});
  layout->addStretch(1);

  // The menu entries follow these controls at once (their handlers do not run: OK applies).
  const auto follow = [](QAction* action, bool on) {
    if (!action) return;
    // Without the blocker, setChecked() would emit the entry's signals and run the handlers before
    // OK was pressed.
    const QSignalBlocker quiet(action);
    action->setChecked(on);
  };
  // The connections are made after the controls have their starting states, so building the tab
  // does not touch the menu.
  connect(coordinates, &QCheckBox::toggled, this,
          [this, follow](bool on) { follow(menu_.coordinates, on); });
  connect(last_move, &QCheckBox::toggled, this,
          [this, follow](bool on) { follow(menu_.last_move, on); });
  connect(groups_["label_style"], &QButtonGroup::idToggled, this,
          [this, follow](int id, bool on) {
            // A change of choice reports twice, once for the button going off and once for the one
            // coming on; only the second is used. The ids 0 and 1 follow the order of the choices
            // given to radios() above.
            if (!on) return;
            follow(menu_.letters, id == 0);
            follow(menu_.dots, id == 1);
          });
  return tab;
}

QWidget* JosekiSettingsDialog::_create_hints_tab() {
  QVBoxLayout* layout = nullptr;
  QWidget* tab = page(layout);
  heading(tab, layout, "Region Hints");
  QLabel* about = text_line(
      tab, layout, "Show region hints in training modes (Guess Next Move and Replay Joseki)");
  about->setFont(named_font("Arial", 9));
  about->setWordWrap(true);
  about->setMaximumWidth(450);
  check(tab, layout, "guess_hint_region", "Show region hint in Guess Next Move mode");
  check(tab, layout, "replay_hint_region", "Show region hint in Replay Joseki mode", "@hints");
  separator(tab, layout);
  heading(tab, layout, "Wrong Click Indicators");
  check(tab, layout, "replay_show_wrong_click", "Show red circle on wrong click (Replay Joseki)",
        "@hints");
  separator(tab, layout);
  heading(tab, layout, "Replay Joseki - Attempts");
  text_line(tab, layout, "Maximum attempts before showing exact position hint:");
  hints_attempts_ =
      attempts(tab, layout, "Maximum attempts before showing exact position hint:", "@hints", true);
  layout->addStretch(1);
  return tab;
}

QWidget* JosekiSettingsDialog::_create_guess_tab() {
  QVBoxLayout* layout = nullptr;
  QWidget* tab = page(layout);
  heading(tab, layout, "Training Mode");
  check(tab, layout, "guess_mode", "Enable Guess Next Move Mode");
  separator(tab, layout);
  heading(tab, layout, "Play As");
  radios(tab, layout, "guess_play_as",
         {{"black", "Black only"}, {"white", "White only"}, {"both", "Both (alternate)"}});
  layout->addStretch(1);
  return tab;
}

QWidget* JosekiSettingsDialog::_create_replay_tab() {
  QVBoxLayout* layout = nullptr;
  QWidget* tab = page(layout);
  heading(tab, layout, "Replay Mode");
  check(tab, layout, "replay_mode", "Enable Replay Joseki Mode");
  separator(tab, layout);
  heading(tab, layout, "Play As");
  radios(tab, layout, "replay_play_as",
         {{"black", "Black only"}, {"white", "White only"}, {"both", "Both colors"},
          {"random", "Random"}});
  separator(tab, layout);
  heading(tab, layout, "Corner");
  radios(tab, layout, "replay_corner",
         {{"random", "Random"}, {"top-left", "Top Left"}, {"top-right", "Top Right"},
          {"bottom-left", "Bottom Left"}, {"bottom-right", "Bottom Right"}});
  separator(tab, layout);
  heading(tab, layout, "Hints & Attempts");
  check(tab, layout, "replay_hint_region", "Show region hint for first move", "@replay");
  check(tab, layout, "replay_show_wrong_click", "Show red circle on wrong click", "@replay");
  replay_attempts_ =
      attempts(tab, layout, "Max attempts before showing exact position:", "@replay", false);
  separator(tab, layout);
  heading(tab, layout, "Replay Period");
  radios(tab, layout, "replay_period",
         {{"session", "Current session"}, {"week", "Last week"}, {"month", "Last month"}});
  layout->addStretch(1);

  // The replay controls of the two tabs are one setting each.
  for (const char* key : {"replay_hint_region", "replay_show_wrong_click"}) {
    // at() throws if the hints tab has not been built yet, which is why that tab comes first in
    // the constructor.
    QCheckBox* hints = checks_.at(std::string(key) + "@hints");
    QCheckBox* replay = checks_.at(std::string(key) + "@replay");
    // The two connections form a loop that ends by itself: toggled is sent only when the state
    // changes, so the echo finds the box already set and stops.
    connect(hints, &QCheckBox::toggled, replay, &QCheckBox::setChecked);
    connect(replay, &QCheckBox::toggled, hints, &QCheckBox::setChecked);
  }
  connect(hints_attempts_, &QSpinBox::valueChanged, replay_attempts_, &QSpinBox::setValue);
  connect(replay_attempts_, &QSpinBox::valueChanged, hints_attempts_, &QSpinBox::setValue);

  // The longest tab scrolls when the dialog is kept small.
  auto* scroll = new QScrollArea();
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // The scroll area takes ownership of the page and is itself the widget that becomes the tab.
  scroll->setWidget(tab);
  return scroll;
}

// With no button checked the id is -1, and the saved text is returned as it was. A "label_style"
// of "stars" therefore survives OK until the user picks a choice.
std::string JosekiSettingsDialog::chosen(const std::string& key) const {
  const int id = groups_.at(key)->checkedId();
  const auto& values = group_values_.at(key);
  if (id < 0 || id >= static_cast<int>(values.size())) return text_setting(key);
  return values[static_cast<std::size_t>(id)];
}

nlohmann::ordered_json JosekiSettingsDialog::values() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  const auto checked = [this](const std::string& name) { return checks_.at(name)->isChecked(); };
  out["show_coordinates"] = checked("show_coordinates");
  out["show_last_move"] = checked("show_last_move");
  out["label_style"] = chosen("label_style");
  out["guess_mode"] = checked("guess_mode");
  out["guess_play_as"] = chosen("guess_play_as");
  out["guess_hint_region"] = checked("guess_hint_region");
  out["replay_mode"] = checked("replay_mode");
  out["replay_play_as"] = chosen("replay_play_as");
  out["replay_corner"] = chosen("replay_corner");
  // Either box of a linked pair would do, since they mirror each other; the replay tab's controls
  // are the ones read here and for the attempts.
  out["replay_hint_region"] = checked("replay_hint_region@replay");
  out["replay_show_wrong_click"] = checked("replay_show_wrong_click@replay");
  out["replay_max_attempts"] = replay_attempts_->value();
  out["replay_period"] = chosen("replay_period");
  return out;
}

void JosekiSettingsDialog::_ok() {
  // A field whose text is not a number in range names itself and keeps the dialog open.
  const std::pair<QSpinBox*, int> fields[] = {{hints_attempts_, 1}, {replay_attempts_, 3}};
  for (const auto& [field, tab] : fields) {
    // Both fields need the check, because text that is no valid number does not change the value
    // and so is not copied to the other field. The hints field is tested first, and only the first
    // failure is reported.
    if (field->hasAcceptableInput()) continue;
    tabs_->setCurrentIndex(tab);
    field->setFocus();
    field->selectAll();
    prompts().show_warning(
        "Invalid Number", "\"" + field->accessibleName().toStdString() + "\" (tab \"" +
                              tabs_->tabText(tab).toStdString() +
                              "\") must be a whole number from 1 to 10.");
    return;
  }
  // The values are collected before the dialog closes, and the callback runs after accept(), so it
  // finds the dialog already closed.
  const nlohmann::ordered_json chosen_values = values();
  // Marks the choice as final, so a later reject() leaves the menu entries as chosen.
  closing_ = true;
  accept();
  if (on_ok_) on_ok_(chosen_values);
}

void JosekiSettingsDialog::_cancel() { reject(); }

// Escape and the window's close button arrive here as Cancel does, so the menu is restored in this
// one place. The flag limits that to the first call and rules it out after OK.
void JosekiSettingsDialog::reject() {
  if (!closing_) {
    closing_ = true;
    restore_menu();
  }
  QDialog::reject();
}

void JosekiSettingsDialog::restore_menu() {
  const std::pair<const char*, QAction*> entries[] = {{"coordinates", menu_.coordinates},
                                                      {"last_move", menu_.last_move},
                                                      {"letters", menu_.letters},
                                                      {"dots", menu_.dots}};
  for (const auto& [name, action] : entries) {
    if (!action) continue;
    const QSignalBlocker quiet(action);
    // at() finds a record for each entry reached here, since menu_ does not change after the
    // constructor and null actions were skipped on both sides.
    action->setChecked(menu_before_.at(name));
  }
}

}  // namespace vemu
