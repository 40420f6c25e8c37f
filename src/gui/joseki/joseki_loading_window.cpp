/*
 * Shows a short-lived busy window: open() creates and paints it and leaves its closing to the
 * Scheduler, while the constructor builds the widgets and makes closing delete the object.
 */
#include "gui/joseki/joseki_loading_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/scheduler.h"

namespace vemu {

JosekiLoadingWindow::JosekiLoadingWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("joseki_loading_window");
  setWindowTitle("Loading...");
  setFixedSize(300, 100);
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel("Loading joseki tree...", this);
  label->setObjectName("joseki_loading_label");
  label->setFont(shell::named_font("Arial", 10));
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  auto* bar = new QProgressBar(this);
  bar->setObjectName("joseki_loading_progress");
  bar->setRange(0, 0);  // indeterminate: the style moves the bar by itself
  bar->setTextVisible(false);
  bar->setFixedWidth(250);
  layout->addWidget(bar, 0, Qt::AlignHCenter);
}

JosekiLoadingWindow* JosekiLoadingWindow::open(QWidget* parent) {
  auto* window = new JosekiLoadingWindow(parent);
  window->show();
  // show() leaves painting to the event loop; repaint() draws at once, even if the caller goes on
  // with long work.
  window->repaint();
  // The window may be closed or deleted with its parent before the delay ends; the guard is then
  // null and nothing happens.
  QPointer<JosekiLoadingWindow> guard(window);
  scheduler().after(kCloseAfterMs, [guard] {
    if (guard) guard->close();
  });
  return window;
}

}  // namespace vemu
