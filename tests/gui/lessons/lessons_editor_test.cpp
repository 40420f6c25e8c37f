/*
 * Checks the lesson editor panel against a real lessons file in a temporary folder. The fixture
 * replaces the lesson form with a callback that records its arguments and keeps the refresh
 * function. A test can thus act as the form: it writes through a separate LessonsDatabase and then
 * calls refresh to make the panel read the file again. Messages and questions go to scripted
 * prompts, which record them and give the chosen answer. Lessons are normally added before open(),
 * since an open panel shows new rows only after a refresh.
 */
#include "gui/lessons/lessons_editor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/toolkit/scripted_prompts.h"

namespace vemu {
namespace {

// What the editor handed to the lesson form.
struct FormCall {
  std::optional<std::int64_t> lesson_id;
  std::string creator;
  std::vector<std::string> levels;
  std::vector<std::string> categories;
  // Kept so that the test can call it later, at the moment a real form would have saved.
  std::function<void()> refresh;
};

class LessonsEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = std::filesystem::path(dir_.path().toStdString()) / "lessons.db";
  }

  // Writes through a store object that lives for this one call and returns the new lesson's id. A
  // panel that is already open does not notice the row by itself.
  std::int64_t add(const std::string& title, const std::string& difficulty) {
    LessonData data;
    data.title = title;
    data.difficulty = difficulty;
    data.category = "3-4 Point";
    data.creator = "Teacher";
    LessonVariation variation;
    variation.moves = {{"B", 16, 4}};
    data.variations.push_back(variation);
    return LessonsDatabase(path_).create_lesson(data);
  }

  // With with_form false the opener stays an empty function, which is how the editor learns that
  // no form exists. The panel has no parent widget, so editor_ alone owns it.
  LessonsEditor& open(bool with_form = true) {
    LessonFormOpener opener;
    if (with_form) {
      opener = [this](QWidget*, std::optional<std::int64_t> id, const std::string& creator,
                      const std::vector<std::string>& levels,
                      const std::vector<std::string>& categories, std::function<void()> refresh) {
        // The flag is read when the form is opened, not when the editor is built, so a test can
        // make a working form fail halfway through.
        if (fail_form_) {
          throw std::runtime_error("form is busy");
        }
        forms_.push_back({id, creator, levels, categories, std::move(refresh)});
      };
    }
    editor_ = std::make_unique<LessonsEditor>(nullptr, opener, path_);
    return *editor_;
  }

  // Returns the title column from top to bottom, so comparisons check the order of the rows as
  // well as their content.
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (int i = 0; i < editor_->table()->topLevelItemCount(); ++i) {
      out.push_back(editor_->table()->topLevelItem(i)->text(1).toStdString());
    }
    return out;
  }

  void select(int row) { editor_->table()->topLevelItem(row)->setSelected(true); }

  QTemporaryDir dir_;
  std::filesystem::path path_;
  ScriptedPrompts prompts_;
  // Members are destroyed in reverse order: the editor goes first, while the scripted prompts are
  // still installed, and the temporary folder with the file goes last.
  ScopedPrompts prompts_installed_{prompts_};
  std::vector<FormCall> forms_;
  bool fail_form_ = false;
  std::unique_ptr<LessonsEditor> editor_;
};

TEST_F(LessonsEditorTest, FilterListsExactlyTheChosenDifficulty) {
  add("Kyu lesson", "10-6 kyu");
  const auto dan = add("Dan lesson", "1-3 dan");
  add("Other dan", "4-7 dan");
  LessonsEditor& editor = open();
  EXPECT_EQ(editor.difficulty_filter()->currentText(), "All");
  // The eight entries include "All".
  EXPECT_EQ(editor.difficulty_filter()->count(), 8);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Kyu lesson", "Dan lesson", "Other dan"}));
  const QTreeWidgetItem* header = editor.table()->headerItem();
  EXPECT_EQ(header->text(0), "ID");
  EXPECT_EQ(header->text(3), "Category");

  editor.difficulty_filter()->setCurrentText("1-3 dan");
  // "4-7 dan" must stay out although it also ends in "dan": the whole level is compared, not a
  // part of it.
  EXPECT_EQ(titles(), std::vector<std::string>{"Dan lesson"});
  const QTreeWidgetItem* row = editor.table()->topLevelItem(0);
  EXPECT_EQ(row->text(0).toLongLong(), dan);
  EXPECT_EQ(row->text(2), "1-3 dan");
  EXPECT_EQ(row->text(3), "3-4 Point");
  editor.difficulty_filter()->setCurrentText("All");
  EXPECT_EQ(titles().size(), 3u);
}

TEST_F(LessonsEditorTest, DeleteAsksFirstAndNoChangesNothing) {
  add("First", "10-6 kyu");
  add("Second", "10-6 kyu");
  LessonsEditor& editor = open();

  // Nothing is selected yet, so the editor warns and returns without asking for confirmation.
  editor._delete_lesson();
  EXPECT_EQ(prompts_.last().kind, PromptKind::Warning);
  EXPECT_EQ(prompts_.last().title, "No Selection");
  EXPECT_EQ(prompts_.last().text, "Please select a lesson to delete");

  select(1);
  prompts_.answer_yes_no(false);
  editor._delete_lesson();
  EXPECT_EQ(prompts_.last().title, "Confirm Delete");
  EXPECT_EQ(prompts_.last().text, "Delete lesson:\n\nSecond\n\nThis cannot be undone!");
  EXPECT_EQ(titles().size(), 2u);

  // The refused deletion left row 1 selected, so the second call works on the same lesson without
  // a new selection.
  prompts_.answer_yes_no(true);
  editor._delete_lesson();
  EXPECT_EQ(prompts_.last().title, "Success");
  EXPECT_EQ(prompts_.last().text, "Lesson deleted");
  EXPECT_EQ(titles(), std::vector<std::string>{"First"});
  // Read through a separate store, so the row is known to be gone from the file and not just from
  // the table.
  EXPECT_EQ(LessonsDatabase(path_).get_all_lessons().size(), 1u);
}

TEST_F(LessonsEditorTest, NewAndEditOpenTheFormWhichRefreshesTheListAfterSaving) {
  const auto id = add("Existing", "5-1 kyu");
  LessonsEditor& editor = open();

  editor._new_lesson();
  ASSERT_EQ(forms_.size(), 1u);
  EXPECT_FALSE(forms_[0].lesson_id);
  EXPECT_EQ(forms_[0].creator, "Admin");
  EXPECT_EQ(forms_[0].levels, LessonsEditor::difficulty_levels());
  EXPECT_EQ(forms_[0].categories.size(), 8u);
  EXPECT_EQ(forms_[0].categories[1], "4-4 Point");
  // The form saves a new lesson and calls back: the list shows it.
  add("Made in the form", "5-1 kyu");
  forms_[0].refresh();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Existing", "Made in the form"}));

  // The refresh rebuilt the rows and left none selected, so this call ends in a warning and opens
  // no form; forms_ still holds one entry until a row is selected.
  editor._edit_lesson();
  EXPECT_EQ(prompts_.last().text, "Please select a lesson to edit");
  select(0);
  editor._edit_lesson();
  ASSERT_EQ(forms_.size(), 2u);
  EXPECT_EQ(forms_[1].lesson_id, id);
  EXPECT_EQ(forms_[1].creator, "Admin");
  // Saving an edited lesson keeps its creator, whatever the form was given.
  LessonData edited;
  edited.title = "Existing, renamed";
  edited.difficulty = "5-1 kyu";
  edited.category = "Other";
  edited.creator = forms_[1].creator;
  LessonsDatabase(path_).update_lesson(id, edited);
  forms_[1].refresh();
  EXPECT_EQ(titles().front(), "Existing, renamed");
  EXPECT_EQ(LessonsDatabase(path_).get_lesson(id)->lesson.text_or("creator", ""), "Teacher");

  // The exception from the form has to stop inside the editor and become an error prompt that
  // carries its text.
  fail_form_ = true;
  select(0);
  editor._edit_lesson();
  EXPECT_EQ(prompts_.last().kind, PromptKind::Error);
  EXPECT_EQ(prompts_.last().text, "Failed to open lesson editor: form is busy");
}

TEST_F(LessonsEditorTest, WithoutTheJosekiScreenTheFormIsNotAvailable) {
  add("Lesson", "5-1 kyu");
  LessonsEditor& editor = open(false);
  editor._new_lesson();
  EXPECT_EQ(prompts_.last().title, "Error");
  EXPECT_EQ(prompts_.last().text, "Lesson editor not available");
  select(0);
  // The earlier prompt had the same text, so the record is cleared to show that editing brings up
  // the message itself.
  prompts_.clear();
  editor._edit_lesson();
  EXPECT_EQ(prompts_.last().text, "Lesson editor not available");
}

TEST_F(LessonsEditorTest, StoreErrorsAreShownAndLeaveThePanelUsable) {
  add("Lesson", "5-1 kyu");
  LessonsEditor& editor = open();
  select(0);
  // The file turns into something that is not a database.
  std::filesystem::remove(path_);
  std::ofstream(path_) << std::string(4096, 'x');
  prompts_.answer_yes_no(true);
  editor._delete_lesson();
  EXPECT_EQ(prompts_.last().title, "Error");
  // rfind with position 0 tests for a prefix. The rest of the message comes from the database
  // library and is not fixed here.
  EXPECT_EQ(prompts_.last().text.rfind("Failed to delete: ", 0), 0u) << prompts_.last().text;

  editor._refresh_lessons();
  EXPECT_EQ(prompts_.last().text.rfind("Failed to load lessons: ", 0), 0u) << prompts_.last().text;
  // A failed load leaves the table empty and does not keep the old rows, which no longer match the
  // file.
  EXPECT_EQ(editor.table()->topLevelItemCount(), 0);

  std::filesystem::remove(path_);
  // Opening the store creates a valid, empty lessons file, so the next refresh succeeds on the
  // panel that had just failed.
  LessonsDatabase fresh(path_);
  editor._refresh_lessons();
  EXPECT_EQ(editor.table()->topLevelItemCount(), 0);
  // After cleanup() the editor's actions return before any prompt. Without that guard both calls
  // below would leave one: the first about the missing selection, the second through the form if
  // that failed.
  editor.cleanup();
  prompts_.clear();
  editor._delete_lesson();
  editor._new_lesson();
  EXPECT_TRUE(prompts_.calls().empty()) << "a released editor does nothing";
}

}  // namespace
}  // namespace vemu
