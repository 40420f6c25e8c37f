#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/games/spaced_repetition_session.h"
#include "gui/games/sr_dialogs.h"
#include "gui/games/study_games_settings.h"
#include "gui/games/study_session.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"
#include "storage/games/games_database.h"
#include "storage/games/study_database.h"

#include "storage/study/spaced_repetition_manager.h"

namespace vemu::testing {

// Answers the spaced-repetition dialogs in the student's place and records what they were asked.
class ScriptedSrDialogs : public SrDialogRunner {
 public:
  // configure: drives the real configuration dialog when `drive_config` is set, else confirms
  // `scheme` at once (nothing when it is absent).
  std::function<void(SpacedRepetitionConfigDialog&)> drive_config;
  std::optional<SRScheme> scheme = SRScheme{};
  std::deque<std::optional<int>> starting_games;
  std::deque<std::optional<std::int64_t>> chosen_games;
  // edit_hints: drives the real editor; absent leaves it unsaved.
  std::function<void(SRHintsEditorDialog&)> drive_hints;

  int configure_calls = 0;
  std::vector<int> starting_game_max;
  std::vector<int> chosen_for_repetition;
  std::vector<SRHintConfig> edited;
  int statistics_calls = 0;

  void configure(QWidget* parent, GamesDatabase& games_db, StudyDatabase& study_db,
                 ConfirmCallback on_confirm, std::function<void()> on_reset) override {
    ++configure_calls;
    if (drive_config) {
      SpacedRepetitionConfigDialog dialog(parent, games_db, study_db, on_confirm, on_reset);
      drive_config(dialog);
    } else if (scheme) {
      on_confirm(scheme->games_per_session, scheme->repetitions_per_game,
                 scheme->game_selection_mode);
    }
  }
  std::optional<int> ask_starting_game(QWidget*, int max_games) override {
    starting_game_max.push_back(max_games);
    if (starting_games.empty()) {
      return std::nullopt;
    }
    auto answer = starting_games.front();
    starting_games.pop_front();
    return answer;
  }
  std::optional<std::int64_t> choose_game(QWidget*, GamesDatabase&, int repetition) override {
    chosen_for_repetition.push_back(repetition);
    if (chosen_games.empty()) {
      return std::nullopt;
    }
    auto answer = chosen_games.front();
    chosen_games.pop_front();
    return answer;
  }
  void edit_hints(QWidget* parent, const SRHintConfig& config,
                  std::function<void(const SRHintConfig&)> on_apply) override {
    edited.push_back(config);
    if (drive_hints) {
      SRHintsEditorDialog dialog(parent, config, on_apply);
      drive_hints(dialog);
    }
  }
  void show_statistics(QWidget*, StudyDatabase&, SpacedRepetitionManager&,
                       GamesDatabase&) override {
    ++statistics_calls;
  }
};

// A record of `count` moves (at most 190) on distinct points, alternating Black and White, with
// its own players: move i (from 0) of game `number` lies at column i % 19, row
// (i / 19 + number - 1) % 19, so game 1 starts in the top left corner and no two games share
// their moves.
inline std::string numbered_game(int number, int count) {
  std::string sgf = "(;GM[1]SZ[19]PB[Black " + std::to_string(number) + "]PW[White " +
                    std::to_string(number) + "]RE[B+R]";
  for (int i = 0; i < count; ++i) {
    sgf += std::string(";") + (i % 2 == 0 ? "B" : "W") + "[";
    sgf += static_cast<char>('a' + i % 19);
    sgf += static_cast<char>('a' + (i / 19 + number - 1) % 19);
    sgf += "]";
  }
  return sgf + ")";
}

// The spaced-repetition session on a study panel of its own, over a study database file whose
// collection holds the games. open() builds the databases and the window's parts, drop() throws
// them away without any closing step (as a killed program would), so a later open() sees only
// what reached the file.
class SpacedRepetitionTest : public ::testing::Test {
 protected:
  SpacedRepetitionTest() { open(); }

  ~SpacedRepetitionTest() override { drop(); }

  void open() {
    db = std::make_unique<StudyDatabase>(std::filesystem::path(dir.path().toStdString()) /
                                         "go_games.db");
    host = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host.get());
    info = new QLabel(host.get());
    canvas = new Canvas(host.get(), 550, 550);
    layout->addWidget(info);
    layout->addWidget(canvas);
    StudyPanel panel;
    panel.board2_canvas = canvas;
    const char* nav_texts[] = {"⏮", "◀◀", "◀", "▶", "▶▶", "⏭"};
    for (std::size_t i = 0; i < 6; ++i) {
      panel.nav_buttons[i] = new QPushButton(QString::fromUtf8(nav_texts[i]), host.get());
    }
    panel.auto_button = new QPushButton("▶ Auto", host.get());
    panel.back_button = new QPushButton("◀ Back", host.get());
    panel.info_label = info;
    panel.clock_label = new QLabel(host.get());
    panel.attempts_label = new QLabel(host.get());
    feedback = new QLabel(host.get());
    panel.feedback_label = feedback;
    auto* box = new QWidget(host.get());
    buttons = new QHBoxLayout(box);
    pause = new QPushButton("⏸ Pause", box);
    finish = new QPushButton("✓ Finish Session", box);
    buttons->addWidget(pause);
    buttons->addWidget(finish);
    buttons->addStretch(1);
    layout->addWidget(box);
    panel.pause_button = pause;
    panel.finish_button = finish;

    StudySessionHooks hooks;
    hooks.session_finished = [this] { sr->on_study_finished(); };
    hooks.move_completed = [this](int move, bool completed) {
      return sr->_on_sr_move_completed(move, completed);
    };
    study = std::make_unique<GameStudySession>(panel, db->games_db(), *db, hooks, host.get());

    SpacedRepetitionHost sr_host;
    sr_host.study = [this] { return study.get(); };
    sr_host.settings = [this]() -> StudyGamesSettings& { return settings; };
    sr_host.info_label = [this] { return info; };
    sr_host.feedback_label = [this] { return feedback; };
    sr_host.finish_button = [this] { return finish; };
    sr_host.session_buttons = [this] { return buttons; };
    sr_host.set_menu_state = [this](bool active) { menu_states.push_back(active); };
    sr_host.select_game = [this](std::int64_t id) { selected.push_back(id); };
    sr_host.window = host.get();
    sr = std::make_unique<SpacedRepetitionSession>(db->games_db(), *db, dialogs, sr_host);
  }

  void drop() {
    sr.reset();
    study.reset();
    host.reset();
    db.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Adds `count` games of `moves` moves; returns the IDs in the order of the game list (newest
  // first), which is the order sequential study numbers them.
  std::vector<std::int64_t> add_games(int count, int moves) {
    std::vector<std::int64_t> ids;
    for (int i = 1; i <= count; ++i) {
      ids.insert(ids.begin(), db->games_db().add_game(numbered_game(i, moves), true));
    }
    return ids;
  }

  void start(int games_per_session, int repetitions, const std::string& mode = "sequential") {
    dialogs.scheme = SRScheme{games_per_session, repetitions, mode};
    sr->_start_spaced_repetition();
  }

  GameStudyController* controller() const { return study->controller(); }
  std::optional<std::int64_t> studied_game() const { return study->current_game_id(); }

  void guess(bool right) {
    const auto* c = controller();
    ASSERT_NE(c, nullptr);
    const auto move = c->diagram_renderer->get_move_at(c->current_move_index + 1);
    ASSERT_TRUE(move);
    study->on_board_click(right ? move->x : (move->x + 3) % 19, move->y);
  }
  void guess_moves(int count) {
    for (int i = 0; i < count; ++i) {
      guess(true);
    }
  }
  // Guesses every remaining move and lets the slot complete.
  void finish_game() {
    while (controller() != nullptr && !controller()->is_game_completed()) {
      guess(true);
    }
    scheduler.advance(0);
  }

  std::optional<Row> active_record() { return db->sr_get_active_session(); }

  QTemporaryDir dir;
  ScriptedPrompts prompts;
  ScopedPrompts prompts_installed{prompts};
  ManualScheduler scheduler;
  ScopedScheduler scheduler_installed{scheduler};
  ScriptedSrDialogs dialogs;
  StudyGamesSettings settings;

  std::unique_ptr<StudyDatabase> db;
  std::unique_ptr<QWidget> host;
  QLabel* info = nullptr;
  Canvas* canvas = nullptr;
  QLabel* feedback = nullptr;
  QHBoxLayout* buttons = nullptr;
  QPushButton* pause = nullptr;
  QPushButton* finish = nullptr;
  std::unique_ptr<GameStudySession> study;
  std::unique_ptr<SpacedRepetitionSession> sr;
  std::vector<bool> menu_states;
  std::vector<std::int64_t> selected;
};

}  // namespace vemu::testing
