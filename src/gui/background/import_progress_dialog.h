#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vemu {

// The modal progress box of a long import: a count line ("Importing 12 of 340"), the name of the
// item being stored, a progress bar and a Cancel button. Cancel (or closing the box) calls the
// cancel handler once and changes the count line to say the import is stopping; the owner closes
// the box when the import has ended.
class ImportProgressDialog : public QDialog {
  Q_OBJECT

 public:
  ImportProgressDialog(QWidget* parent, const std::string& title,
                       std::function<void()> on_cancel);

  // Shows `number` of `total` items done and the current item's name. A total of 0 shows a busy
  // bar (the item list is still being read).
  void set_progress(int number, int total, const std::string& item_name);
  // True once Cancel was pressed or the box was closed.
  bool cancel_requested() const { return cancel_requested_; }
  // Closes the box for good (the import has ended).
  void finish();

  QLabel* count_label() const { return count_label_; }
  QLabel* item_label() const { return item_label_; }
  QProgressBar* progress_bar() const { return bar_; }
  QPushButton* cancel_button() const { return cancel_button_; }

 protected:
  void reject() override;

 private:
  void request_cancel();

  std::function<void()> on_cancel_;
  bool cancel_requested_ = false;
  bool finished_ = false;
  QLabel* count_label_ = nullptr;
  QLabel* item_label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
};

}  // namespace vemu
