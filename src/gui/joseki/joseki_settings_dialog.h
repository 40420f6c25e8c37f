#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace vemu {

// The menu entries of the joseki screen that show the same settings as the "General" tab. Any
// of them may be null (the screen has no menu bar in admin mode).
struct JosekiMenuEntries {
  QAction* coordinates = nullptr;
  QAction* last_move = nullptr;
  QAction* letters = nullptr;
  QAction* dots = nullptr;
};

// "Joseki Mode Settings": the joseki screen's display, hint, guess and replay settings on four
// tabs, with "OK" and "Cancel".
//
// The controls start from `settings` (a key that is missing or holds a value of the wrong type
// starts from its default). The "General" controls move the screen's menu entries with them, so
// a change shows in the menu at once; Cancel puts the entries back. The replay hint, wrong-click
// and attempts controls stand on two tabs ("Hints" and "Replay Joseki") and always show the same
// value: a change in either counts.
//
// OK checks the number fields first: a field whose text is not a whole number from 1 to 10
// keeps the dialog open, shows that tab with the field focused and warns "Invalid Number" naming
// the field. Otherwise it closes the dialog (Accepted) and hands the thirteen values to
// `on_ok`, which stores and applies them. Cancel and the close button store nothing.
//
// Tests drive it without exec(): controls are found by object name (the setting's key, with a
// suffix "@hints" or "@replay" for the shared replay controls; radio buttons "<key>:<value>"),
// then _ok() or _cancel().
class JosekiSettingsDialog : public QDialog {
 public:
  using Apply = std::function<void(const nlohmann::ordered_json& values)>;

  JosekiSettingsDialog(QWidget* parent, const nlohmann::ordered_json& settings,
                       JosekiMenuEntries menu, Apply on_ok);

  void _ok();
  void _cancel();

  // The value of every setting the dialog edits, from the controls, in the order OK hands them
  // over. The attempts are those of the "Replay Joseki" field (both fields hold the same value).
  nlohmann::ordered_json values() const;

  // The keys the dialog edits, in the order OK hands them over.
  static const std::vector<std::string>& keys();
  // The value a key starts from when the settings lack it.
  static const nlohmann::ordered_json& defaults();

 protected:
  void reject() override;

 private:
  QWidget* _create_general_tab();
  QWidget* _create_hints_tab();
  QWidget* _create_guess_tab();
  QWidget* _create_replay_tab();

  // Builders that register the control under `name` and set it from the setting `key`.
  QCheckBox* check(QWidget* parent, QVBoxLayout* layout, const std::string& key,
                   const std::string& text, const std::string& suffix = {});
  void radios(QWidget* parent, QVBoxLayout* layout, const std::string& key,
              const std::vector<std::pair<std::string, std::string>>& choices);
  QSpinBox* attempts(QWidget* parent, QVBoxLayout* layout, const std::string& label,
                     const std::string& suffix, bool trailing_word);

  bool bool_setting(const std::string& key) const;
  std::string text_setting(const std::string& key) const;
  std::string chosen(const std::string& key) const;
  void restore_menu();

  nlohmann::ordered_json settings_;
  JosekiMenuEntries menu_;
  Apply on_ok_;
  std::map<std::string, bool> menu_before_;
  QTabWidget* tabs_ = nullptr;
  std::map<std::string, QCheckBox*> checks_;
  std::map<std::string, QButtonGroup*> groups_;
  std::map<std::string, std::vector<std::string>> group_values_;
  // The two attempts fields: the "Hints" tab's and the "Replay Joseki" tab's.
  QSpinBox* hints_attempts_ = nullptr;
  QSpinBox* replay_attempts_ = nullptr;
  bool closing_ = false;
};

}  // namespace vemu
