#pragma once

#include <QDialog>

class QSpinBox;

namespace vemu {

class StudyDatabase;
struct StudyGamesSettings;

// The modal dialog "Sequential Memorization Settings": how many moves are memorised at a time
// (5 to 30). "Save" stores sequential_chunk_size and updates `settings`; "Cancel" changes nothing.
class SequentialDialog : public QDialog {
  Q_OBJECT

 public:
  // The database and the settings must outlive the dialog.
  SequentialDialog(QWidget* parent, StudyDatabase& study_db, StudyGamesSettings& settings);

  // Opens the dialog centred over `parent` and waits until it is closed; true when saved.
  static bool configure(QWidget* parent, StudyDatabase& study_db, StudyGamesSettings& settings);

  // What "Save" does.
  void save();

  QSpinBox* chunk_size_box() const { return chunk_size_; }

 private:
  StudyDatabase& study_db_;
  StudyGamesSettings& settings_;
  QSpinBox* chunk_size_ = nullptr;
};

}  // namespace vemu
