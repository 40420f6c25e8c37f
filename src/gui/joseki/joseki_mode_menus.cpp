// The joseki screen's menus on the main window, the display settings they change, the study-mode
// switch and the first-move dialog.
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/i18n/localization.h"
#include "gui/joseki/joseki_mode.h"
#include "gui/joseki/joseki_training.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

using shell::qs;

namespace {

// Builds the joseki menus and carries out their choices. A display entry stores its value in
// joseki_settings_, saves it, then has the check marks and the board brought up to date from the
// stored value, so menu, file and picture agree. The study-mode entries act on training_ instead,
// switching its guess and replay flags. Check marks are set with setChecked, which does not emit
// triggered, so updating the menu never runs a handler again.
QAction* add_action(QMenu* menu, const std::string& text, const QString& name) {
  QAction* action = menu->addAction(qs(text));
  action->setObjectName(name);
  return action;
}

}  // namespace

void JosekiMode::_build_menus(QMainWindow* window) {
  // The main window takes ownership of the bar and deletes the one it replaces. When another
  // screen installs its own bar, this QPointer turns null, which tells the methods below that the
  // action pointers are no longer valid.
  menu_bar_ = new QMenuBar(window);
  menu_bar_->setObjectName("joseki_menu_bar");
  window->setMenuBar(menu_bar_);

  QMenu* study = menu_bar_->addMenu(qs(vemu::tr("study_mode")));
  study->setObjectName("joseki_menu_study_mode");
  // An action group is exclusive by default: checking one mode unchecks the other two.
  mode_group_ = new QActionGroup(study);
  view_action_ = add_action(study, vemu::tr("view_game"), "joseki_mode_view");
  guess_action_ = add_action(study, vemu::tr("guess_next"), "joseki_mode_guess");
  replay_action_ = add_action(study, vemu::tr("practice"), "joseki_mode_replay");
  for (QAction* action : {view_action_, guess_action_, replay_action_}) {
    action->setCheckable(true);
    mode_group_->addAction(action);
  }
  connect(view_action_, &QAction::triggered, this, [this] { _switch_to_view_mode(); });
  connect(guess_action_, &QAction::triggered, this, [this] { _switch_to_guess_mode(); });
  connect(replay_action_, &QAction::triggered, this, [this] { _switch_to_replay_mode(); });
  study->addSeparator();
  // Like the games window's entry of the same name, not part of the translated texts.
  connect(add_action(study, "🔍 Search Position", "joseki_search_position"),
          &QAction::triggered, this, [this] { _search_position(); });
  study->addSeparator();
  connect(add_action(study, vemu::tr("back_to_menu"), "joseki_back_to_menu"), &QAction::triggered,
          this, [this] { _return_to_main(); });

  QMenu* settings = menu_bar_->addMenu(qs(vemu::tr("settings")));
  settings->setObjectName("joseki_menu_settings");
  connect(add_action(settings, vemu::tr("settings") + "...", "joseki_settings_dialog"),
          &QAction::triggered, this, [this] { _show_settings_dialog(); });
  settings->addSeparator();
  connect(add_action(settings, vemu::tr("first_move") + "...", "joseki_first_move"),
          &QAction::triggered, this, [this] { _show_first_move_dialog(); });
  // A second exclusive group, so that letters and dots exclude each other without affecting the
  // study mode.
  auto* labels = new QActionGroup(settings);
  letters_action_ = add_action(settings, vemu::tr("show_letters"), "joseki_show_letters");
  dots_action_ = add_action(settings, vemu::tr("show_dots"), "joseki_show_dots");
  for (QAction* action : {letters_action_, dots_action_}) {
    action->setCheckable(true);
    labels->addAction(action);
  }
  connect(letters_action_, &QAction::triggered, this, [this] { _set_label_style("letters"); });
  connect(dots_action_, &QAction::triggered, this, [this] { _set_label_style("dots"); });
  coordinates_action_ = add_action(settings, vemu::tr("show_coords"), "joseki_show_coordinates");
  // Stands outside the groups and toggles on its own; triggered passes the new check state, which
  // arrives as `on`.
  coordinates_action_->setCheckable(true);
  connect(coordinates_action_, &QAction::triggered, this,
          [this](bool on) { _toggle_coordinates(on); });
  last_move_action_ = add_action(settings, "Show Last Move Marker", "joseki_show_last_move");
  last_move_action_->setCheckable(true);
  connect(last_move_action_, &QAction::triggered, this, [this](bool on) { _toggle_last_move(on); });
  settings->addSeparator();
  connect(add_action(settings, "Reset to Defaults", "joseki_reset_settings"), &QAction::triggered,
          this, [this] { _reset_settings(); });

  QMenu* lessons = menu_bar_->addMenu("Lessons");
  lessons->setObjectName("joseki_menu_lessons");
  connect(add_action(lessons, "📋 List Lessons", "joseki_list_lessons"), &QAction::triggered, this,
          [this] { _show_lessons_list(); });
  lessons->addSeparator();
  connect(add_action(lessons, "✏️ Lessons Editor (Teacher)", "joseki_lessons_editor"),
          &QAction::triggered, this, [this] { _open_lessons_editor(); });

  // Has to come last: it uses the action pointers set above, and new entries start unchecked
  // whatever the settings say.
  _sync_menu_entries();
}

void JosekiMode::_sync_menu_entries() {
  // The actions are owned by the menus. Without a bar, either never built or already deleted,
  // their pointers must not be touched.
  if (!menu_bar_) return;
  _set_mode_value(study_mode());
  // A style other than "dots" counts as letters, the same rule _refresh_board draws by.
  const bool dots = joseki_settings_.get_string("label_style") == "dots";
  letters_action_->setChecked(!dots);
  dots_action_->setChecked(dots);
  coordinates_action_->setChecked(joseki_settings_.get_bool("show_coordinates"));
  last_move_action_->setChecked(joseki_settings_.get_bool("show_last_move"));
}

// Only moves the check mark and leaves training_ alone, so it can serve both the mode switches and
// _sync_menu_entries. "replay" and "guess" pick their own entry, and other values fall back to the
// view entry.
void JosekiMode::_set_mode_value(const std::string& value) {
  if (!menu_bar_) return;
  QAction* action = value == "replay"  ? replay_action_
                    : value == "guess" ? guess_action_
                                       : view_action_;
  action->setChecked(true);
}

// Viewing has no flag of its own; it is what remains when guess and replay are both off.
void JosekiMode::_switch_to_view_mode() {
  _set_mode_value("view");
  training_->set_guess_mode(false);
  training_->set_replay_mode(false);
}

void JosekiMode::_switch_to_guess_mode() {
  _set_mode_value("guess");
  // Replay goes off before guess comes on. _on_board_click asks for replay first, so a replay left
  // running would keep taking the clicks meant for guessing.
  training_->set_replay_mode(false);
  training_->set_guess_mode(true);
}

void JosekiMode::_switch_to_replay_mode() {
  _set_mode_value("replay");
  // The same order as for guessing: the old mode ends before the new one starts, so the two flags
  // are not on together.
  training_->set_guess_mode(false);
  training_->set_replay_mode(true);
}

void JosekiMode::_set_label_style(const std::string& style) {
  // The value is stored first because both the menu update and the redraw read it back from
  // joseki_settings_.
  joseki_settings_.set("label_style", style);
  joseki_settings_.save();
  _sync_menu_entries();
  _refresh_board();
}

void JosekiMode::_toggle_coordinates(bool on) {
  joseki_settings_.set("show_coordinates", on);
  // The flag is also kept in settings_, the general settings handed to the constructor, which
  // settings() exposes; _refresh_board copies it there again before drawing.
  settings_["show_coordinates"] = on;
  joseki_settings_.save();
  _sync_menu_entries();
  _refresh_board();
}

void JosekiMode::_toggle_last_move(bool on) {
  // With the marker on, an empty board still shows none, since _refresh_board needs a last move to
  // mark.
  joseki_settings_.set("show_last_move", on);
  joseki_settings_.save();
  _sync_menu_entries();
  _refresh_board();
}

void JosekiMode::_reset_settings() {
  // Declining returns before anything is changed or written.
  if (!prompts().ask_yes_no("Reset Settings", "Reset all Joseki settings to defaults?")) {
    return;
  }
  joseki_settings_.reset_to_defaults();
  joseki_settings_.save();
  // The reset bypasses the single handlers, so the check marks would keep showing the old choices
  // without this call.
  _sync_menu_entries();
  _refresh_board();
}

void JosekiMode::_show_first_move_dialog() {
  // Created on the heap because open() returns at once and the dialog lives on after this method;
  // WA_DeleteOnClose frees it.
  auto* dialog = new QDialog(_main_window());
  dialog->setObjectName("joseki_first_move_dialog");
  dialog->setWindowTitle("First Move Color");
  dialog->setFixedSize(300, 150);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(dialog);
  auto* label = new QLabel("Select first move color:", dialog);
  label->setFont(shell::named_font("Arial", 10, true));
  layout->addWidget(label);
  // Radio buttons with the same parent exclude each other, so one of the two is chosen at any time
  // and the OK handler needs to ask only the white one.
  auto* black = new QRadioButton("Black", dialog);
  black->setObjectName("first_move_black");
  auto* white = new QRadioButton("White", dialog);
  white->setObjectName("first_move_white");
  (joseki_settings_.get_string("first_move_color") == "white" ? white : black)->setChecked(true);
  layout->addWidget(black);
  layout->addWidget(white);
  auto* ok = new QPushButton("OK", dialog);
  ok->setObjectName("first_move_ok");
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // The dialog belongs to the main window, not to the mode, so it can still be open when the mode
  // is gone; OK then just closes it.
  QPointer<JosekiMode> guard(this);
  // Only OK stores the colour; closing the dialog in another way keeps the old one.
  connect(ok, &QPushButton::clicked, dialog, [guard, dialog, white] {
    if (guard) {
      guard->joseki_settings_.set("first_move_color", white->isChecked() ? "white" : "black");
      guard->joseki_settings_.save();
    }
    dialog->close();
  });
  dialog->open();
}

}  // namespace vemu
