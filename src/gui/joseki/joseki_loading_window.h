#pragma once

#include <QDialog>

namespace vemu {

// The small "Loading..." window shown while a replay variation is chosen: 300 × 100, modal over
// its parent window, the label "Loading joseki tree..." and an indeterminate progress bar 250
// pixels long. It is drawn at once and closes itself after 500 ms through the Scheduler.
class JosekiLoadingWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kCloseAfterMs = 500;

  // Shows the window over `parent` (which may be null), paints it at once and schedules its
  // closing and deletion. Returns the window, which deletes itself when it closes.
  static JosekiLoadingWindow* open(QWidget* parent);

 private:
  explicit JosekiLoadingWindow(QWidget* parent);
};

}  // namespace vemu
