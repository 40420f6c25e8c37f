#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class QCloseEvent;

namespace vemu {

class StudyGamesMainWindow;

// Ends the process with the given status. The window calls it when it closes; tests inject a
// recorder so that the test process survives.
using ProcessExit = std::function<void(int status)>;

// The production process exit: stops the event loop, flushes the logs and standard streams,
// and ends the process at once, without waiting for other windows or pending timers.
[[noreturn]] void end_process_now(int status);

// The one visible top-level window of the shell. It shows the mode selector (five cards and the
// language button) and builds the in-window modes (joseki, fuseki, problems, lessons) inside its
// main frame under a header with a back button. Closing it ends the process.
//
// The games mode hides this window and opens the games window beside it; closing that window
// shows the selector again. A mode that cannot open its data (the lessons file) shows an in-window
// notice under the same header, so the student can always go back.
class StudyMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window over the hidden `root` (its owner; may be null) with title tr("title"),
  // size 850×780, minimum size 800×730, and shows the selector. `exit_process` is called with 0
  // when the window closes.
  explicit StudyMainWindow(QWidget* root, ProcessExit exit_process = end_process_now);

  // Rebuilds the selector: forgets the shown mode, restores the size 850×780, installs
  // _on_closing as the close handler again, removes any menu bar and destroys everything in the
  // main frame before building the selector in it.
  void _show_mode_selector();

  // Start a mode.
  void _load_games_mode();
  void _load_joseki_mode();
  void _load_fuseki_mode();
  void _load_problems_mode();
  void _load_lessons_mode();

  // Switches between English and Ukrainian, saves the choice and rebuilds the selector.
  void _toggle_language();

  // The selector's close handler: drops the shown mode without asking it to clean up, logs
  // "Closing Vemu Study window", schedules the window's destruction and ends the process with
  // status 0. An error on the way is logged as "Error during normal close: " and the error.
  void _on_closing();

  // Opens the games window beside an in-window mode (the fuseki mode's games and its import
  // path), optionally in View Game on a game at a move (the number of moves played). This window
  // stays shown; closing the games window only closes it. Null when it could not open (the error
  // was shown).
  StudyGamesMainWindow* _open_games_window_beside(
      std::optional<std::pair<std::int64_t, int>> game_at_move);

  // Replaces what a close request of the window does (the joseki mode returns to the selector
  // instead). _show_mode_selector installs _on_closing again.
  void set_close_handler(std::function<void()> handler);

  // The frame that fills the window; the selector and every in-window mode live inside it.
  QWidget* main_frame() const { return main_frame_; }
  // Absent while the selector shows; "joseki", "fuseki", "problems" or "lessons" while that mode
  // shows in the window.
  const std::optional<std::string>& current_mode() const { return current_mode_; }
  // The mode object shown in the window, or null.
  QObject* mode_instance() const { return mode_instance_; }
  // The hidden root window that owns this window (and, later, the games window).
  QWidget* root() const { return parentWidget(); }

 protected:
  // Passes every close request to the current close handler; the window itself never closes on
  // its own.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Destroys the selector or the mode and builds the header of an in-window mode; returns the
  // container frame the mode is built in.
  QWidget* _build_mode_frame(const std::string& back_text, const std::string& title);
  // Fills a container with a notice of a mode that could not open.
  void _show_unavailable(QWidget* container, const std::string& text);
  void _build_selector();
  QWidget* _build_card(QWidget* parent, const std::string& name, const std::string& title,
                       const std::string& icon, const std::string& heading,
                       const std::string& features, const std::string& button_text,
                       void (StudyMainWindow::*action)());

  ProcessExit exit_process_;
  std::function<void()> close_handler_;
  QWidget* main_frame_ = nullptr;
  std::optional<std::string> current_mode_;
  QPointer<QObject> mode_instance_;
};

// Ends the process through `exit_process` with status 0 when `window` is destroyed (destroy
// events of its children do not count), as the launcher does.
void end_process_when_destroyed(QWidget* window, ProcessExit exit_process);

}  // namespace vemu
