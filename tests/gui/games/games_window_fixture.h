#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/util/paths.h"
#include "games_test_support.h"
#include "gui/games/study_games_main_window.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"
#include "storage/games/games_database.h"

namespace vemu::testing {

// A games-window test: HOME and the installation folder point at fresh temporary folders (so the
// collection is HOME/.vemu/games.db and the study database HOME/.vemu/vemu_games_db/data/
// go_games.db), the scripted prompts and the manual scheduler are installed.
class GamesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(install_.isValid());
    if (const char* home = std::getenv("HOME")) {
      saved_home_ = home;
    }
    setenv("HOME", home_.path().toUtf8().constData(), 1);
    paths::set_install_dir(std::filesystem::path(install_.path().toStdString()));
  }

  void TearDown() override {
    delete window_.data();
    flush_deletions();
    paths::set_install_dir(std::nullopt);
    if (saved_home_) {
      setenv("HOME", saved_home_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }

  std::filesystem::path home() const { return home_.path().toStdString(); }
  std::filesystem::path collection_path() const { return home() / ".vemu" / "games.db"; }

  // Stores games in the collection before the window opens; returns their IDs.
  std::vector<std::int64_t> store_games(const std::vector<std::string>& sgfs) {
    GamesDatabase db(collection_path());
    std::vector<std::int64_t> ids;
    for (const auto& sgf : sgfs) {
      ids.push_back(db.add_game(sgf));
    }
    return ids;
  }

  StudyGamesMainWindow& open_window() {
    window_ = new StudyGamesMainWindow(nullptr);
    return *window_;
  }

  // Lets the running import end and delivers its outcome to the window.
  void finish_import() {
    ImportRunner* runner = window_->import_runner();
    ASSERT_NE(runner, nullptr) << "no import is running";
    runner->wait_for_worker();
    scheduler_.advance(ImportRunner::kPollMs);
    flush_deletions();
    ASSERT_EQ(window_->import_runner(), nullptr);
  }

  static void flush_deletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  template <typename T = QWidget>
  T* find(const QString& name) const {
    return window_ ? window_->findChild<T*>(name) : nullptr;
  }

  QTemporaryDir home_;
  QTemporaryDir install_;
  std::optional<std::string> saved_home_;
  ScriptedPrompts prompts_;
  ScopedPrompts prompts_installed_{prompts_};
  ManualScheduler scheduler_;
  ScopedScheduler scheduler_installed_{scheduler_};
  QPointer<StudyGamesMainWindow> window_;
};

// A distinct SGF game for each `number` below 6859, with the given root properties.
inline std::string game_with(int number, const std::string& properties) {
  auto letter = [](int value) { return std::string(1, static_cast<char>('a' + value % 19)); };
  return "(;GM[1]" + properties + ";B[" + letter(number) + letter(number / 19) + "];W[" +
         letter(number / 361) + "s];B[ss];W[as])";
}

}  // namespace vemu::testing
