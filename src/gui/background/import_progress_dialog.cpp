/*
 * Builds a modal progress box and keeps it open until its owner says the job has ended. The Cancel
 * button and an attempt to close the box lead to the same one-time request, which only notifies
 * the owner; finish() is what really closes the box.
 */
#include "gui/background/import_progress_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vemu {

ImportProgressDialog::ImportProgressDialog(QWidget* parent, const std::string& title,
                                           std::function<void()> on_cancel)
    : QDialog(parent), on_cancel_(std::move(on_cancel)) {
  setObjectName("import_progress_dialog");
  setWindowTitle(QString::fromStdString(title));
  setWindowModality(Qt::ApplicationModal);
  setMinimumWidth(460);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  layout->setSpacing(8);
  count_label_ = new QLabel("Preparing import...", this);
  count_label_->setObjectName("import_count");
  item_label_ = new QLabel(this);
  item_label_->setObjectName("import_item");
  item_label_->setStyleSheet("color: #555555;");
  // Keeps an item name that contains markup from being shown as rich text.
  item_label_->setTextFormat(Qt::PlainText);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("import_progress");
  // A range of 0 to 0 makes Qt show a busy bar until a total is known.
  bar_->setRange(0, 0);
  bar_->setAccessibleName("Import progress");
  cancel_button_ = new QPushButton("Cancel", this);
  cancel_button_->setObjectName("import_cancel");
  // Buttons in a QDialog are auto-default, so without this Enter could press Cancel.
  cancel_button_->setAutoDefault(false);
  connect(cancel_button_, &QPushButton::clicked, this, [this] { request_cancel(); });

  layout->addWidget(count_label_);
  layout->addWidget(item_label_);
  layout->addWidget(bar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_button_);
  layout->addLayout(buttons);
}

void ImportProgressDialog::set_progress(int number, int total, const std::string& item_name) {
  if (total <= 0) {
    bar_->setRange(0, 0);
  } else {
    bar_->setRange(0, total);
    bar_->setValue(number);
  }
  // After a cancel request the stopping message stays, while the bar and the item line go on
  // updating.
  if (!cancel_requested_) {
    count_label_->setText(QString("Importing %1 of %2").arg(number).arg(total));
  }
  const QString name = QString::fromStdString(item_name);
  // At the minimum width of 460 the name gets 420 pixels; a longer one loses its middle, and the
  // tooltip keeps it whole.
  const int room = std::max(200, width() - 40);
  item_label_->setText(item_label_->fontMetrics().elidedText(name, Qt::ElideMiddle, room));
  item_label_->setToolTip(name);
}

void ImportProgressDialog::finish() {
  // From here on reject() passes through to QDialog instead of asking for a cancel.
  finished_ = true;
  done(QDialog::Accepted);
}

void ImportProgressDialog::reject() {
  if (finished_) {
    QDialog::reject();
    return;
  }
  // Closing the box while the import runs asks it to stop; the box stays until it has stopped.
  request_cancel();
}

void ImportProgressDialog::request_cancel() {
  if (cancel_requested_) {
    return;
  }
  // Set before the handler runs, so a repeated request returns above.
  cancel_requested_ = true;
  cancel_button_->setEnabled(false);
  count_label_->setText("Stopping after the current game...");
  if (on_cancel_) {
    on_cancel_();
  }
}

}  // namespace vemu
