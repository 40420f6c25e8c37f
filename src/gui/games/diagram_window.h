#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "gui/games/board1_manager.h"
#include "storage/sqlite_row.h"

class QLabel;
class QCloseEvent;

namespace vemu {

class StudyDatabase;

// The top-level window "Board 1: Static Diagram" that holds Board 1 during a full study or a
// sequential memorisation, with an information line under the board.
//
// Closing it by the window manager calls on_close (the session finishes) and destroys the
// window. destroy_window() closes it from the program's side without calling on_close.
class DiagramWindow : public QWidget {
  Q_OBJECT

 public:
  using CloseCallback = std::function<void()>;

  DiagramWindow(QWidget* parent, int board1_size = 900, CloseCallback on_close = {},
                Board1Manager::ClickCallback on_click = {}, StudyDatabase* study_db = nullptr);
  ~DiagramWindow() override;

  void set_controller(GameStudyController* controller);

  // Draws the chunk view in sequential memorisation and the diagram otherwise, then refreshes
  // the information line without players.
  void render_diagram();

  // "Black vs White | Move m/n | Diagram d/t"; the players only when a game record is given.
  void update_info(const std::optional<Row>& game_info = std::nullopt);

  void show_hint();
  void clear_hint();

  // Hides the window and schedules its deletion, without calling on_close.
  void destroy_window();

  Board1Manager* board1_manager() const { return manager_.get(); }
  Canvas* canvas() const { return canvas_; }
  QLabel* info_label() const { return info_label_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Canvas* canvas_ = nullptr;
  QLabel* info_label_ = nullptr;
  std::unique_ptr<Board1Manager> manager_;
  CloseCallback on_close_;
  bool closing_ = false;
};

}  // namespace vemu
