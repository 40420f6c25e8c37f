// The joseki screen's lesson authoring (lesson form, lesson list, lessons editor window) and its
// settings dialog's OK.
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "gui/joseki/joseki_lesson_form.h"
#include "gui/joseki/joseki_lesson_list.h"
#include "gui/lessons/lessons_editor.h"
#include "gui/lessons/lessons_mode.h"
#include "joseki_fixture.h"
#include "storage/lessons/lessons_database.h"

namespace vemu::testing {
namespace {

// The order counts. A new form left on its defaults is expected to store the first level, "25-21
// kyu", and the second category, "4-4 Point".
const std::vector<std::string> kLevels = {"25-21 kyu", "20-16 kyu", "1-3 dan"};
const std::vector<std::string> kCategories = {"Opening", "4-4 Point", "3-4 Point"};

// Gives the tests a way to open the form through the screen, read its list as text and put lessons
// into the store without the form.
class JosekiLessonAuthoringTest : public JosekiTest {
 protected:
  // Goes through the screen's own database handle, so a test has to open the screen first, here
  // with open_small_tree().
  LessonsDatabase& lessons() { return *mode_->lessons_db(); }

  // Without an id the form creates a lesson; with one it edits that lesson. The result is whatever
  // form the screen holds afterwards, which is null when the id is not found.
  JosekiLessonForm* open_form(std::optional<std::int64_t> id = std::nullopt,
                              const std::string& creator = "Admin") {
    mode_->_show_lesson_form(nullptr, id, creator, kLevels, kCategories,
                             [this] { ++refreshed_; });
    return mode_->lesson_form();
  }

  // Returns the rows as displayed, number included, so a test also sees whether the rows are
  // renumbered after a removal.
  QStringList lines(JosekiLessonForm* form) {
    QStringList out;
    auto* list = form->findChild<QListWidget*>("lesson_variations");
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }

  // Writes straight to the database. The creator "Teacher" differs from the names passed to
  // open_form(), which lets a test tell a kept creator from an overwritten one.
  std::int64_t stored_lesson(const std::string& title, LessonVariation variation) {
    LessonData data;
    data.title = title;
    data.difficulty = "1-3 dan";
    data.category = "3-4 Point";
    data.creator = "Teacher";
    data.description = "Corner fight";
    data.variations = {std::move(variation)};
    return lessons().create_lesson(data);
  }

  // Counts the form's refresh callbacks: a successful save adds one, a failed save or a cancel
  // adds none.
  int refreshed_ = 0;
};

TEST_F(JosekiLessonAuthoringTest, AddCurrentWritesTheVariationLineWithTheStoredEvaluation) {
  open_small_tree();
  {
    // A second handle on the tree file that the screen already has open. The block closes it
    // before the form is used, and the evaluation must still reach the form.
    VemuJosekiTree tree(tree_file());
    VemuJosekiTree::MoveUpdate update;
    update.position_eval = "better_white";
    tree.update_move(3, update);
  }
  JosekiLessonForm* form = open_form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(mode_->teacher_input_mode());
  EXPECT_EQ(form->windowTitle(), "Create New Lesson");

  // With no moves on the board there is nothing to record, so the form only shows a prompt.
  form->_add_current();
  EXPECT_EQ(prompts_.last().title, "No Variation");
  EXPECT_EQ(prompts_.last().text, "Play some moves on the board first!");

  click_point(16, 4);  // not in the tree: shown and recorded all the same
  click_point(17, 6);
  form->_add_current();
  // Without the reset the next two clicks would continue the first line instead of starting a
  // second one.
  mode_->_reset_board();
  click_point(4, 3);  // in the tree: its stored evaluation
  click_point(6, 3);
  form->_add_current();
  EXPECT_EQ(lines(form), (QStringList{"1. [even] B(P,4) → W(Q,6)",
                                      "2. [better_white] B(D,3) → W(F,3)"}));
  // The form keeps board numbers behind the lettered text: D,3 is {"B", 4, 3} and F,3 is {"W", 6,
  // 3}.
  EXPECT_EQ(form->variations()[1].moves, (std::vector<VariationMove>{{"B", 4, 3}, {"W", 6, 3}}));

  auto* list = form->findChild<QListWidget*>("lesson_variations");
  form->_remove_selected();  // nothing selected: nothing removed
  EXPECT_EQ(lines(form).size(), 2);
  // Removing row 0 moves the better_white line up, and its number changes from 2 to 1.
  list->setCurrentRow(0);
  form->_remove_selected();
  EXPECT_EQ(lines(form), QStringList{"1. [better_white] B(D,3) → W(F,3)"});
}

TEST_F(JosekiLessonAuthoringTest, SaveRequiresATitleAndAVariation) {
  open_small_tree();
  JosekiLessonForm* form = open_form(std::nullopt, "Sensei");
  auto* title = form->findChild<QLineEdit*>("lesson_title");
  // The first two cases lack a variation as well, yet warn about the title, so the title is
  // checked first. A title of blanks counts as empty.
  const std::pair<const char*, const char*> refused[] = {
      {"", "Please enter a title"},
      {"   ", "Please enter a title"},
      {"Approach", "Please add at least one variation"}};
  for (const auto& [text, warning] : refused) {
    title->setText(text);
    form->_save();
    EXPECT_EQ(prompts_.last().title, "Required") << text;
    EXPECT_EQ(prompts_.last().text, warning) << text;
  }
  // A refused save stores nothing and leaves the teacher input on, so the user can go on with the
  // same form.
  EXPECT_TRUE(lessons().get_all_lessons().empty());
  EXPECT_TRUE(mode_->teacher_input_mode());

  // The close button is Cancel: the teacher input goes off and nothing is stored.
  form->close();
  EXPECT_FALSE(mode_->teacher_input_mode());
  // The closed form is deleted later through the event loop; the screen's pointer to it is checked
  // only after that deletion has run.
  flush_deletions();
  EXPECT_EQ(mode_->lesson_form(), nullptr);
  form = open_form(std::nullopt, "Sensei");
  title = form->findChild<QLineEdit*>("lesson_title");

  click_point(4, 3);
  form->_add_current();
  // Outer blanks, and the newline in the description, are stripped before storing, while the
  // blanks between words stay.
  title->setText("  Approach  ");
  form->findChild<QPlainTextEdit*>("lesson_description")->setPlainText(" The low approach \n");
  form->_save();
  ASSERT_EQ(prompts_.last().title, "Success");
  // ID 1 fits an empty table: the three refused saves and the cancelled form created no row.
  EXPECT_EQ(prompts_.last().text, "Lesson created successfully! (ID: 1)");
  EXPECT_FALSE(mode_->teacher_input_mode());
  EXPECT_EQ(refreshed_, 1);
  const auto saved = lessons().get_lesson(1);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->lesson.get_text("title"), "Approach");
  EXPECT_EQ(saved->lesson.get_text("description"), "The low approach");
  EXPECT_EQ(saved->lesson.get_text("creator"), "Sensei");
  EXPECT_EQ(saved->lesson.get_text("difficulty"), "25-21 kyu");
  EXPECT_EQ(saved->lesson.get_text("category"), "4-4 Point") << "the second category";
  EXPECT_EQ(saved->variations.size(), 1u);
}

TEST_F(JosekiLessonAuthoringTest, EditingKeepsHiddenVariationDataAndAFailedSaveKeepsTheForm) {
  open_small_tree();
  LessonVariation variation;
  // The form's line shows only the moves and the evaluation. The comment, the move comment and the
  // side flag set below are not in it, so an edit could lose them unnoticed.
  variation.moves = {{"B", 16, 4}, {"W", 17, 6}};
  variation.comment = "The knight's approach";
  variation.move_comments = {{1, "Pincer"}};
  variation.side_flag = "better_black";
  const auto id = stored_lesson("Old title", variation);

  // The creator passed here must not replace the stored one: after the save it is still "Teacher".
  JosekiLessonForm* form = open_form(id, "Someone else");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Edit Lesson");
  EXPECT_EQ(lines(form), QStringList{"1. [even] B(P,4) → W(Q,6)"});
  form->findChild<QLineEdit*>("lesson_title")->setText("New title");
  form->_save();
  EXPECT_EQ(prompts_.last().text, "Lesson updated successfully!");
  const auto saved = lessons().get_lesson(id);
  EXPECT_EQ(saved->lesson.get_text("title"), "New title");
  EXPECT_EQ(saved->lesson.get_text("creator"), "Teacher");
  ASSERT_EQ(saved->variations.size(), 1u);
  // Compares the whole variation, which covers the fields that the form does not show.
  EXPECT_EQ(saved->variations[0], variation);

  // A lesson that went away meanwhile: the error is shown and the form stays.
  flush_deletions();
  form = open_form(id);
  ASSERT_NE(form, nullptr);
  // Deletes the row behind the open form, so that the update fails when the form saves.
  lessons().delete_lesson(id);
  form->_save();
  EXPECT_EQ(prompts_.last().title, "Error");
  // rfind with position 0 tests for a prefix; the reason after the line break is left open.
  EXPECT_EQ(prompts_.last().text.rfind("Failed to save lesson:\n", 0), 0u);
  EXPECT_EQ(mode_->lesson_form(), form);
  EXPECT_TRUE(mode_->teacher_input_mode());
  form->_cancel();
  EXPECT_FALSE(mode_->teacher_input_mode());
  // The one refresh comes from the first save; the failed save and the cancel added nothing.
  EXPECT_EQ(refreshed_, 1);

  flush_deletions();
  // An unknown id gives an error prompt and no form, and must not leave the teacher input switched
  // on.
  EXPECT_EQ(open_form(99), nullptr);
  EXPECT_EQ(prompts_.last().text, "Lesson ID 99 not found");
  EXPECT_FALSE(mode_->teacher_input_mode());
}

TEST_F(JosekiLessonAuthoringTest, LessonListDetailsAndStartInTheLessonsMode) {
  open_small_tree();
  {
    // With no lessons the list builds a label in place of the table, so table() is null and
    // callers have to check it.
    JosekiLessonList empty(nullptr, lessons(), {});
    EXPECT_EQ(empty.table(), nullptr);
    EXPECT_NE(empty.findChild<QLabel*>("no_lessons"), nullptr);
  }
  LessonVariation variation;
  variation.moves = {{"B", 16, 4}, {"W", 17, 6}};
  variation.comment = "Knight's approach";
  const auto id = stored_lesson("Approach", variation);

  std::optional<Row> started;
  // The callback only keeps the row, which separates choosing a lesson in the list from starting
  // it on the screen.
  JosekiLessonList list(nullptr, lessons(), [&](const Row& row) { started = row; });
  ASSERT_NE(list.table(), nullptr);
  EXPECT_EQ(list.table()->topLevelItem(0)->text(3), "1");
  // Both actions need a current row; without one, each asks for a selection.
  list._start_lesson();
  EXPECT_EQ(prompts_.last().text, "Please select a lesson to start!");
  list._view_details();
  EXPECT_EQ(prompts_.last().text, "Please select a lesson!");

  list.table()->setCurrentItem(list.table()->topLevelItem(0));
  list._view_details();
  const std::string details = prompts_.last().text;
  EXPECT_EQ(details.rfind("📚 Approach\n\n📊 Difficulty: 1-3 dan\n", 0), 0u) << details;
  EXPECT_NE(details.find("📖 Description:\nCorner fight"), std::string::npos);
  EXPECT_NE(details.find("📊 Variations: 1\n\nVariations:\n  1. B(P,4) → W(Q,6)\n     💬 "
                         "Knight's approach"),
            std::string::npos)
      << details;
  list._start_lesson();
  ASSERT_TRUE(started.has_value());

  // Through the screen: the information box, then the selector window switches to the lessons
  // mode on that lesson.
  prompts_.clear();
  // A QPointer becomes null if its window is destroyed, so the later check proves that the window
  // outlived the change of mode.
  QPointer<StudyMainWindow> window = window_;
  mode_->_start_listed_lesson(*started);
  ASSERT_EQ(prompts_.last().title, "Lesson Started");
  EXPECT_EQ(prompts_.last().text,
            "📚 Approach\n📊 Difficulty: 1-3 dan\n📂 Category: 3-4 Point\n✍️ Creator: "
            "Teacher\n\nCorner fight\n\n▶ Click to play through 1 variation(s)");
  // Runs the work queued without delay, then the pending deletions; only after both is the
  // window's mode examined.
  scheduler_.advance(0);
  flush_deletions();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->current_mode(), "lessons");
  auto* lessons_mode = qobject_cast<LessonsMode*>(window->mode_instance());
  ASSERT_NE(lessons_mode, nullptr);
  ASSERT_TRUE(lessons_mode->current_lesson().has_value());
  EXPECT_EQ(lessons_mode->current_lesson()->lesson.get_int("id"), id);
}

TEST_F(JosekiLessonAuthoringTest, LessonsEditorWindowOpensTheFormAndRefreshesAfterASave) {
  open_small_tree();
  mode_->_open_lessons_editor();
  QWidget* window = mode_->lessons_editor_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Lessons Editor (Teacher)");
  auto* editor = window->findChild<LessonsEditor*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->table()->topLevelItemCount(), 0);

  // The form opened from the editor has the editor's window as its parent, not the screen's, and
  // board clicks still reach it.
  editor->_new_lesson();
  JosekiLessonForm* form = mode_->lesson_form();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->parentWidget(), window);
  click_point(4, 3);
  form->_add_current();
  form->findChild<QLineEdit*>("lesson_title")->setText("Approach");
  form->_save();
  // The table went from 0 rows to 1 with no call from the test, so the save itself triggers the
  // refresh.
  EXPECT_EQ(editor->table()->topLevelItemCount(), 1) << "the editor's list was refreshed";
  EXPECT_EQ(lessons().get_lesson(1)->lesson.get_text("creator"), "Admin");

  window->close();
  flush_deletions();
  EXPECT_EQ(mode_->lessons_editor_window(), nullptr);
}

TEST_F(JosekiLessonAuthoringTest, SettingsOkStoresAndSwitchesBothTrainingModes) {
  open_small_tree();
  // A full copy of the current settings, changed in four places, stands in for what the dialog
  // hands over on OK.
  nlohmann::ordered_json values = mode_->joseki_settings().values();
  values["guess_mode"] = true;
  values["replay_mode"] = true;
  values["replay_max_attempts"] = 7;
  values["show_coordinates"] = false;
  mode_->_apply_settings_dialog(values);
  // Lets the delayed work of both modes run before the prompts are read.
  scheduler_.advance(2000);
  // A fresh object loaded from the file shows that the values reached the disk and not just the
  // screen's memory.
  JosekiSettings reread(settings_file());
  reread.load();
  EXPECT_EQ(reread.get_int("replay_max_attempts"), 7);
  EXPECT_FALSE(reread.get_bool("show_coordinates"));
  EXPECT_TRUE(reread.get_bool("guess_mode"));
  std::vector<std::string> titles;
  // Both modes announce themselves, so all information titles are collected; the last prompt alone
  // would show one of them, and their order is left open.
  for (const auto& call : prompts_.calls_of(PromptKind::Info)) titles.push_back(call.title);
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Guess Mode Enabled"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Replay Mode Started"), titles.end());
  // With both modes on, the replay is active, although guess_mode stays stored as true.
  EXPECT_TRUE(mode_->training().replay_active()) << "the replay takes the clicks";
}

}  // namespace
}  // namespace vemu::testing
