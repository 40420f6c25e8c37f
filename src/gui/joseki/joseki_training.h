#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/board/go_board.h"
#include "core/joseki/joseki_move.h"
#include "gui/toolkit/canvas.h"

class QWidget;

namespace vemu {

class JosekiBoardView;
class JosekiNavigator;
class JosekiSettings;

// The two training modes of the joseki screen.
//
// Guess: the continuations are hidden; a click that matches one (with the symmetry rule of the
// view mode) is a right guess and is played, and the opponent answers 500 ms later; a click that
// matches none is crossed out for 1000 ms, and with the hint setting the continuations show as
// grey dots.
//
// Replay: a variation (a line of this session, or a random line of 5 to 10 moves from the tree
// when the session has none) is shown in a chosen corner and orientation and the student
// reproduces it move by move while the program plays the other side 500 ms after each of the
// student's moves. A grey ring marks the area of the student's next move, a red ring a wrong
// click, and a green ring the exact point once the attempts are used up. A tenuki in the line is
// played automatically for the opponent; the student reproduces their own with the Tenuki button.
//
// The training works on the screen's navigator and board view and plays moves only through the
// host's play_move, so every move passes the screen's one path (counts, comment, redraw). Delayed
// actions check that the position they were meant for still stands.
class JosekiTraining {
 public:
  // What the training needs from the screen.
  struct Host {
    // The screen's _play_move: plays, records and redraws.
    std::function<void(const JosekiMove&)> play_move;
    // The screen's Start: clears the board and redraws.
    std::function<void()> reset;
    // The screen's redraw.
    std::function<void()> refresh;
    // The window over which the loading window is shown (may be null).
    std::function<QWidget*()> window;
  };

  JosekiTraining(JosekiSettings& settings, JosekiNavigator& navigator, JosekiBoardView& view,
                 Host host);

  bool guess_active() const;
  bool replay_active() const;

  // Guess mode on (stores, saves, redraws, shows "Guess Mode Enabled") or off (stores, saves,
  // redraws).
  void set_guess_mode(bool on);
  // Replay mode on (stores, saves, shows the loading window, chooses a variation and shows
  // "Replay Mode Started") or off (stores, saves, clears the replay and its rings, redraws).
  void set_replay_mode(bool on);

  // A board click in guess mode (the screen passes only clicks made while there are
  // continuations).
  void guess_click(BoardPoint point);
  // Called after a move the student played in guess mode (a click or the tree's tenuki): schedules
  // the opponent's answer when the settings ask for one.
  void schedule_guess_answer();
  // A board click in replay mode; absent: off the board.
  void replay_click(std::optional<BoardPoint> point);
  // The Tenuki button in replay mode: reproduces a tenuki of the line when it is the student's
  // move, otherwise counts as a wrong attempt.
  void replay_tenuki();

  // Marks drawn after the labels at every redraw: the grey ring of the student's next move and,
  // once the attempts are used up, the green ring of the exact point.
  void draw_overlay();

  // Chooses and sets up a new replay variation (Algorithm of the replay start, without the boxes).
  void choose_replay_variation();
  // A random line from the start of the tree: 5 to 10 moves, shorter where the tree ends.
  std::vector<JosekiMove> random_line();

  // The text of the "Replay Mode Started" box for the current replay.
  std::string replay_start_message() const;

  const std::vector<JosekiMove>& replay_target_sequence() const { return target_; }
  std::size_t replay_current_step() const { return step_; }
  int replay_attempts() const { return attempts_; }
  std::optional<int> replay_selected_corner() const { return corner_; }
  const std::optional<std::string>& replay_play_as_color() const { return play_as_color_; }

 private:
  bool student_to_move() const;
  // The display point of the target at the current step; absent for a tenuki or when done.
  std::optional<BoardPoint> target_point() const;
  void clear_replay();
  void set_up_replay(std::vector<JosekiMove> line, std::optional<int> corner);
  void choose_side();
  void replay_right();
  void replay_wrong(std::optional<BoardPoint> point);
  void schedule_replay_reply();
  void remove_later(ItemId item);

  JosekiSettings& settings_;
  JosekiNavigator& navigator_;
  JosekiBoardView& view_;
  Host host_;

  std::vector<JosekiMove> target_;
  std::size_t step_ = 0;
  int attempts_ = 0;
  std::optional<int> corner_;
  std::optional<std::string> play_as_color_;
  // Delayed actions hold a weak reference and do nothing once the training is gone.
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
  // Grows with every new replay, so a reply scheduled for an earlier one is dropped.
  std::uint64_t replay_generation_ = 0;
};

}  // namespace vemu
