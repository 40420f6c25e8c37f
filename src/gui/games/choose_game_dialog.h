#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

class QTreeWidget;

namespace vemu {

class GamesDatabase;

// The modal dialog "Choose Game (Repetition #r)" of the "choose" selection mode: the games of
// the collection (as get_all_games lists them) in a table, one of which the student picks for the
// current spaced-repetition slot.
//
// Tests drive it without exec(): select a row of games_table() and call _select().
class ChooseGameDialog : public QDialog {
 public:
  // Reads the games at once; database errors propagate. `games_db` need not outlive the dialog.
  ChooseGameDialog(QWidget* parent, GamesDatabase& games_db, int repetition_number);

  // Opens the dialog centred over `parent` and waits; the chosen game's ID, or absent when it
  // was cancelled or closed.
  static std::optional<std::int64_t> ask(QWidget* parent, GamesDatabase& games_db,
                                         int repetition_number);

  // "Select Game" and a double click: with a selected row, remembers its game and closes with
  // Accepted; without one, warns "Warning" / "Please select a game" and stays open.
  void _select();

  QTreeWidget* games_table() const { return table_; }
  std::optional<std::int64_t> chosen() const { return chosen_; }

 private:
  QTreeWidget* table_ = nullptr;
  std::optional<std::int64_t> chosen_;
};

}  // namespace vemu
