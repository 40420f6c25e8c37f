#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <filesystem>
#include <string>

#include "core/util/clock.h"
#include "core/util/iso_time.h"
#include "gui/toolkit/scripted_prompts.h"
#include "storage/games/study_database.h"

namespace vemu::testing {

// A dialog test: a study database on a fresh file with a manual clock, the scripted prompts
// installed, and a parent window for the dialogs.
class DialogTest : public ::testing::Test {
 protected:
  static Clock::time_point local(const char* text) { return *parse_iso_local(text); }

  // Stores `count` small distinct games, one clock minute apart; returns their ids in order.
  std::vector<std::int64_t> add_games(int count) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < count; ++i) {
      const char a = static_cast<char>('a' + i % 19);
      const char b = static_cast<char>('a' + i / 19 % 19);
      const std::string sgf = std::string("(;GM[1]FF[4]SZ[19]PB[Black ") + std::to_string(i) +
                              "]PW[White];B[" + a + b + "];W[ss])";
      ids.push_back(db.games_db().add_game(sgf));
      clock.advance(std::chrono::minutes(1));
    }
    return ids;
  }

  QTemporaryDir dir;
  std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "go_games.db";
  ManualClock clock{local("2025-03-01T10:00:00")};
  StudyDatabase db{file, clock};
  ScriptedPrompts prompts;
  ScopedPrompts prompts_installed{prompts};
  QWidget parent;
};

}  // namespace vemu::testing
