/*
 * Runs the converter's dialog flow with scripted answers in place of real dialogs, then checks the
 * recorded prompts and the files on disk. Answers are queued before run_gui is called, because it
 * asks for them while it runs. The fixture folder holds one convertible diagram and one file that
 * is too short, so a test can choose success, failure or both.
 */
#include "gui/dgr/dgr_gui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gui/toolkit/scripted_prompts.h"

namespace vemu {
namespace {

namespace fs = std::filesystem;

class DgrGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs the tests of this fixture in parallel processes.
    dir_ = fs::temp_directory_path() /
           ("vemu_dgr_gui_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted run left behind: copy_file throws when the target exists, and an old
    // diagram.sgf would satisfy the exists checks.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(fs::path(VEMU_TEST_DATA_DIR) / "dgr" / "diagram.dgr", dir_ / "diagram.dgr");
    // The temporary stream closes at the end of this statement, so the five bytes are written
    // before a test reads them.
    std::ofstream(dir_ / "bad.dgr") << "short";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  ScriptedPrompts prompts_;
};

TEST_F(DgrGuiTest, ConvertsOneChosenFile) {
  prompts_.answer_yes_no(true);
  prompts_.answer_open_file((dir_ / "diagram.dgr").string());
  run_gui(prompts_);
  const auto& calls = prompts_.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, PromptKind::YesNo);
  EXPECT_EQ(calls[0].title, "Режим работы");
  EXPECT_EQ(calls[0].text, "Выбрать файл (Yes) или папку (No)?");
  EXPECT_EQ(calls[1].title, "Выберите DGR-файл");
  ASSERT_EQ(calls[1].filters.size(), 1u);
  EXPECT_EQ(calls[1].filters[0].name, "DGR files");
  EXPECT_EQ(calls[1].filters[0].patterns, "*.dgr");
  EXPECT_EQ(calls[2].kind, PromptKind::Info);
  EXPECT_EQ(calls[2].title, "Готово");
  EXPECT_EQ(calls[2].text, "SGF сохранён для diagram.dgr");
  EXPECT_TRUE(fs::exists(dir_ / "diagram.sgf"));
}

TEST_F(DgrGuiTest, ShowsTheErrorOfAFailedFile) {
  prompts_.answer_yes_no(true);
  prompts_.answer_open_file((dir_ / "bad.dgr").string());
  run_gui(prompts_);
  EXPECT_EQ(prompts_.last().kind, PromptKind::Error);
  EXPECT_EQ(prompts_.last().title, "Ошибка");
  EXPECT_EQ(prompts_.last().text, "Файл DGR слишком короткий");
}

TEST_F(DgrGuiTest, ConvertsAChosenFolder) {
  prompts_.answer_yes_no(false);
  prompts_.answer_folder(dir_.string());
  run_gui(prompts_);
  const auto folder = prompts_.calls_of(PromptKind::Folder);
  ASSERT_EQ(folder.size(), 1u);
  EXPECT_EQ(folder[0].title, "Выберите папку с DGR-файлами");
  EXPECT_EQ(prompts_.last().title, "Batch Convert");
  // bad.dgr counts too, although it cannot be converted.
  EXPECT_EQ(prompts_.last().text, "Готово! Обработано файлов: 2");
  EXPECT_TRUE(fs::exists(dir_ / "diagram.sgf"));
}

TEST_F(DgrGuiTest, CancellingAChooserDoesNothing) {
  prompts_.answer_yes_no(true);  // then the file chooser is cancelled
  run_gui(prompts_);
  prompts_.answer_yes_no(false);  // then the folder chooser is cancelled
  run_gui(prompts_);
  // Two runs with two prompts each, the yes/no question and the chooser; the recorder keeps the
  // calls of both.
  EXPECT_EQ(prompts_.calls().size(), 4u);
  EXPECT_TRUE(prompts_.calls_of(PromptKind::Info).empty());
  EXPECT_TRUE(prompts_.calls_of(PromptKind::Error).empty());
  EXPECT_FALSE(fs::exists(dir_ / "diagram.sgf"));
}

}  // namespace
}  // namespace vemu
