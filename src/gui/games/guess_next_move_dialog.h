#pragma once

#include <QDialog>

class QRadioButton;
class QSpinBox;

namespace vemu {

class StudyDatabase;
struct StudyGamesSettings;

// The modal dialog "Guess Next Move Settings": the colour the student plays and the shrinking
// hint (initial size, reduction per wrong attempt, automatic placement). "Save" stores the four
// settings and updates `settings`; "Cancel" changes nothing. Values apply to the next session.
class GuessNextMoveDialog : public QDialog {
  Q_OBJECT

 public:
  // The database and the settings must outlive the dialog.
  GuessNextMoveDialog(QWidget* parent, StudyDatabase& study_db, StudyGamesSettings& settings);

  // Opens the dialog centred over `parent` and waits until it is closed; true when saved.
  static bool configure(QWidget* parent, StudyDatabase& study_db, StudyGamesSettings& settings);

  // What "Save" does.
  void save();

  QRadioButton* black_button() const { return black_; }
  QRadioButton* white_button() const { return white_; }
  QRadioButton* both_button() const { return both_; }
  QSpinBox* initial_hint_box() const { return initial_; }
  QSpinBox* reduce_box() const { return reduce_; }
  QSpinBox* auto_place_box() const { return auto_place_; }

 private:
  StudyDatabase& study_db_;
  StudyGamesSettings& settings_;
  QRadioButton* black_ = nullptr;
  QRadioButton* white_ = nullptr;
  QRadioButton* both_ = nullptr;
  QSpinBox* initial_ = nullptr;
  QSpinBox* reduce_ = nullptr;
  QSpinBox* auto_place_ = nullptr;
};

}  // namespace vemu
