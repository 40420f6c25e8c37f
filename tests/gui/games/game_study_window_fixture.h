#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "../../core/study/study_test_support.h"
#include "core/util/clock.h"
#include "gui/games/game_study_board_widget.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"
#include "storage/games/study_database.h"

namespace vemu::testing {

using testing_support::game_with_moves;
using testing_support::read_study_fixture;

// The point of move n (1-based) of game_with_moves: column (n - 1) % 19, row (n - 1) / 19.
inline StudyPoint move_point(int n) { return StudyPoint{(n - 1) % 19, (n - 1) / 19}; }

// A point no move of a game_with_moves record of up to 300 moves uses.
constexpr StudyPoint kWrongPoint{18, 18};

// Guesses the next `count` moves of a game_with_moves record right at the first attempt.
inline void guess_moves(GameStudyBoardWidget& widget, int count) {
  for (int i = 0; i < count; ++i) {
    const StudyPoint p = move_point(widget.current_move_index + 1);
    widget.guess(p.x, p.y);
  }
}

inline std::string label_text(const QWidget& root, const char* name) {
  auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
  if (!label) {
    ADD_FAILURE() << "no label " << name;
    return {};
  }
  return label->text().toStdString();
}

inline QPushButton* button(const QWidget& root, const char* name) {
  return root.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The bounds (min_x, min_y, max_x, max_y) in study points of the one hint square on a canvas of
// the given geometry, read back from its pixel corners; all -1 when there is none.
inline std::array<int, 4> hint_bounds(const Canvas& canvas, const StudyBoardGeometry& g) {
  const auto items = canvas.find_withtag("hint");
  if (items.size() != 1) return {-1, -1, -1, -1};
  const auto c = canvas.coords(items.front());
  const double half = g.cell / 2.0;
  auto low = [&](double v) {
    return static_cast<int>(std::lround((v - g.margin + half) / g.cell));
  };
  auto high = [&](double v) {
    return static_cast<int>(std::lround((v - g.margin - half + 1) / g.cell));
  };
  return {low(c[0]), low(c[1]), high(c[2]), high(c[3])};
}

// A GUI test of the study window and its widget: scripted prompts, a manual scheduler, a manual
// clock and a study database in a fresh temporary file that uses the same clock.
class GameStudyTest : public ::testing::Test {
 protected:
  GameStudyTest() { study_db = std::make_shared<StudyDatabase>(db_file(), clock); }

  std::filesystem::path db_file() const {
    return std::filesystem::path(dir_.path().toStdString()) / "go_games.db";
  }

  void advance(std::chrono::seconds seconds, bool run_timers = true) {
    clock.advance(seconds);
    if (run_timers) scheduler.advance(static_cast<int>(seconds.count() * 1000));
  }

  static void flush_deletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QTemporaryDir dir_;
  ManualClock clock{std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 20000)};
  ScriptedPrompts prompts;
  ScopedPrompts prompts_installed{prompts};
  ManualScheduler scheduler;
  ScopedScheduler scheduler_installed{scheduler};
  std::shared_ptr<StudyDatabase> study_db;
};

}  // namespace vemu::testing
