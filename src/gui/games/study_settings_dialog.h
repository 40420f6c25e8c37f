#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QSpinBox;
class QVBoxLayout;

namespace vemu {

class StudyDatabase;

// The study settings of the professional-games study: diagram cutting, board sizes, coordinates,
// hints, game mode, view mode and two schedule values, edited on four tabs and stored as text in
// the study database ("true"/"false" for flags, decimal for integers).
//
// The games window opens it modally with exec() and, once it returns, reloads the settings from
// the database (the dialog keeps nothing itself). exec() returns QDialog::Accepted after a
// successful Save and Rejected after Cancel or the close button.
//
// Tests drive it without exec(): set the controls (found by object name, each the setting's key;
// radio buttons are "<key>:<value>"), then call _save(), _cancel() or _reset().
class StudySettingsDialog : public QDialog {
 public:
  // Reads every setting once with get_all_settings; a key that is missing gets its default.
  // Throws std::invalid_argument when a stored value of an integer key is not a whole number.
  // `study_db` must outlive the dialog.
  StudySettingsDialog(QWidget* parent, StudyDatabase& study_db);

  // Writes all 25 keys with set_setting in their fixed order and closes the dialog (Accepted).
  // A failure shows the error box "Error" / "Failed to save settings: {e}" and keeps the dialog
  // open; keys written before the failure stay written.
  void _save();
  // Closes without writing.
  void _cancel();
  // Puts every control back to its default without writing.
  void _reset();

  // The keys in the order Save writes them.
  static const std::vector<std::string>& save_order();
  // The default text of every key.
  static const std::map<std::string, std::string>& defaults();

  // The text Save would write for `key`, from the controls.
  std::string value_of(const std::string& key) const;

 private:
  void _create_ui();
  QWidget* _create_diagram_tab();
  QWidget* _create_hints_tab();
  QWidget* _create_game_tab();
  QWidget* _create_schedule_tab();

  // Helpers that build one control for `key`, register it and set it to the loaded value.
  QSpinBox* spin(QWidget* parent, const std::string& key, int low, int high, int step = 1);
  QCheckBox* check(QWidget* parent, const std::string& key, const std::string& text);
  void radios(QWidget* parent, QVBoxLayout* layout, const std::string& key,
              const std::vector<std::pair<std::string, std::string>>& choices);
  void radios(QWidget* parent, QGridLayout* grid, int& row, const std::string& key,
              const std::vector<std::pair<std::string, std::string>>& choices);

  // Sets the controls from key -> text (missing keys: defaults). Coupling stays quiet meanwhile.
  void apply_values(const std::map<std::string, std::string>& values);

  // The coupling of the two hint boards, on user changes only.
  void on_board1_clicked(bool checked);
  void on_show_after_changed(int value);

  StudyDatabase& study_db_;
  std::map<std::string, std::string> loaded_;
  std::map<std::string, QSpinBox*> spins_;
  std::map<std::string, QCheckBox*> checks_;
  std::map<std::string, QButtonGroup*> groups_;
  std::map<std::string, std::vector<std::string>> group_values_;
  // Settings without a control (hint_size, show_hint_after): carried unchanged.
  std::map<std::string, std::string> carried_;
  bool quiet_ = false;
};

}  // namespace vemu
