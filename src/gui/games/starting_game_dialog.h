#pragma once

#include <QDialog>
#include <optional>

class QSpinBox;

namespace vemu {

// The modal dialog "Select Starting Game" of a first sequential spaced-repetition session: the
// number of the game (1 to max_games, in the order of the game list) the study starts with.
//
// Tests drive it without exec(): set number_box() and call _ok() or reject().
class StartingGameDialog : public QDialog {
 public:
  // `max_games` is at least 1.
  StartingGameDialog(QWidget* parent, int max_games);

  // Opens the dialog centred over `parent` and waits; the number chosen with "OK", or absent
  // when it was cancelled or closed by its frame.
  static std::optional<int> ask(QWidget* parent, int max_games);

  // What "OK" does: remembers the number and closes with Accepted.
  void _ok();

  QSpinBox* number_box() const { return number_; }
  // The number chosen with "OK", absent before.
  std::optional<int> chosen() const { return chosen_; }

 private:
  QSpinBox* number_ = nullptr;
  std::optional<int> chosen_;
};

}  // namespace vemu
