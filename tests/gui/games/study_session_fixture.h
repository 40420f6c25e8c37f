#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <chrono>
#include <memory>
#include <string>

#include "../../core/study/study_test_support.h"
#include "core/util/clock.h"
#include "gui/games/study_session.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"
#include "storage/games/games_database.h"
#include "storage/games/study_database.h"

namespace vemu::testing {

// A stand-in for the games window's study panel: Board 2's canvas, the navigation rows and the
// session box, with the session's hooks counted.
class StudySessionTest : public ::testing::Test {
 protected:
  StudySessionTest() {
    auto* layout = new QVBoxLayout(&host);
    info = new QLabel(&host);
    canvas = new Canvas(&host, 550, 550);
    layout->addWidget(info);
    layout->addWidget(canvas);
    const char* nav_texts[] = {"⏮", "◀◀", "◀", "▶", "▶▶", "⏭"};
    for (int i = 0; i < 6; ++i) {
      nav[i] = new QPushButton(QString::fromUtf8(nav_texts[i]), &host);
      // Disabled from the start, so a button found enabled later was enabled by the session.
      nav[i]->setEnabled(false);
    }
    auto_button = new QPushButton("▶ Auto", &host);
    back_button = new QPushButton("◀ Back", &host);
    clock = new QLabel("Time: 00:00", &host);
    attempts = new QLabel("Attempts: 0 | Correct: 0 | Accuracy: 0%", &host);
    feedback = new QLabel("Select a game to start studying", &host);
    pause = new QPushButton("⏸ Pause", &host);
    finish = new QPushButton("✓ Finish Session", &host);
    for (QPushButton* b : {auto_button, back_button, pause, finish}) b->setEnabled(false);

    StudyPanel panel;
    panel.board2_canvas = canvas;
    for (int i = 0; i < 6; ++i) panel.nav_buttons[static_cast<std::size_t>(i)] = nav[i];
    panel.auto_button = auto_button;
    panel.back_button = back_button;
    panel.info_label = info;
    panel.clock_label = clock;
    panel.attempts_label = attempts;
    panel.feedback_label = feedback;
    panel.pause_button = pause;
    panel.finish_button = finish;

    StudySessionHooks hooks;
    // The hooks capture the fixture itself, which is sound because the session is destroyed before
    // the counters are.
    hooks.show_study_panel = [this] { ++study_panel_shown; };
    hooks.show_games_panel = [this] { ++games_panel_shown; };
    hooks.refresh_statistics = [this] { ++statistics_refreshed; };
    hooks.position_windows = [this] { ++windows_positioned; };
    session = std::make_unique<GameStudySession>(panel, db.games_db(), db, hooks, &host, test_clock);
  }

  ~StudySessionTest() override {
    // The session goes first, while panel, database and scheduler still exist. No event loop runs
    // here, so the deferred deletions it may have posted are delivered by hand.
    session.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::int64_t add_game(const std::string& sgf) { return db.games_db().add_game(sgf, true); }
  std::int64_t add_fixture(const std::string& name) {
    return add_game(testing_support::read_study_fixture(name));
  }

  // The move to be guessed next.
  DiagramMove next_move() const {
    const auto* c = session->controller();
    // Moves are numbered from 1 and current_move_index counts those already passed, so index 0
    // asks for move 1. The result is dereferenced unchecked: call this with a session running and
    // a move left.
    return *c->diagram_renderer->get_move_at(c->current_move_index + 1);
  }
  void guess_right() {
    const DiagramMove move = next_move();
    session->on_board_click(move.x, move.y);
  }
  // A point three columns away from the next move (distance 3).
  void guess_wrong() {
    const DiagramMove move = next_move();
    // Going left from column 3 on and right before it keeps the point on the board: 3 becomes 0, 2
    // becomes 5.
    session->on_board_click(move.x >= 3 ? move.x - 3 : move.x + 3, move.y);
  }

  std::string feedback_text() const { return feedback->text().toStdString(); }

  Row session_row() {
    // Needs game_id set and exactly one session stored for it. With none, the expectation fails
    // and an empty Row avoids calling front() on an empty list.
    const auto rows = db.get_game_sessions(game_id);
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? Row{} : rows.front();
  }

  QTemporaryDir dir;
  ManualClock test_clock{std::chrono::system_clock::now()};
  // Declared after dir and test_clock because its initializer uses both.
  StudyDatabase db{std::filesystem::path(dir.path().toStdString()) / "go_games.db", test_clock};
  ScriptedPrompts prompts;
  ScopedPrompts prompts_installed{prompts};
  ManualScheduler scheduler;
  ScopedScheduler scheduler_installed{scheduler};

  QWidget host;
  QLabel* info = nullptr;
  Canvas* canvas = nullptr;
  QPushButton* nav[6] = {};
  QPushButton* auto_button = nullptr;
  QPushButton* back_button = nullptr;
  QLabel* clock = nullptr;
  QLabel* attempts = nullptr;
  QLabel* feedback = nullptr;
  QPushButton* pause = nullptr;
  QPushButton* finish = nullptr;
  int study_panel_shown = 0;
  int games_panel_shown = 0;
  int statistics_refreshed = 0;
  int windows_positioned = 0;

  StudyGamesSettings settings;
  std::int64_t game_id = 0;
  std::unique_ptr<GameStudySession> session;
};

}  // namespace vemu::testing
