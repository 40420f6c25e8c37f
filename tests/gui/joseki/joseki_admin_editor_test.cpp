// The teacher's tool: teacher input in admin mode, the fields of the current move, deleting a
// move with its subtree, and writes that fail.
#include "gui/joseki/joseki_admin_editor.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <chrono>

#include "joseki_fixture.h"
#include "storage/lessons/lessons_database.h"

namespace vemu::testing {
namespace {

class JosekiAdminEditorTest : public JosekiTest {
 protected:
  JosekiAdminEditor& open_editor() {
    SmallTree::build(tree_file());
    editor_ = std::make_unique<JosekiAdminEditor>(tree_file());
    mode_ = &editor_->mode();
    scheduler_.advance(100);  // the first synchronisation of the fields
    return *editor_;
  }

  VemuJosekiTree& tree() { return editor_->db().tree(); }
  std::optional<Row> move(std::int64_t id) { return tree().get_move(id); }

  template <typename T>
  T* field(const char* name) {
    T* widget = editor_->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QString text_of_field(const char* name) { return field<QPlainTextEdit>(name)->toPlainText(); }

  // Runs SQL on a second connection to the tree file.
  void sql(const std::string& statement) {
    SQLite::Database other(tree_file().string(), SQLite::OPEN_READWRITE);
    other.exec(statement);
  }

  void TearDown() override {
    editor_.reset();
    JosekiTest::TearDown();
  }

  std::unique_ptr<JosekiAdminEditor> editor_;
};

TEST_F(JosekiAdminEditorTest, TeacherInputAddsAMoveOnlyAtANewPoint) {
  open_editor();
  mode_->_toggle_add_move_mode();
  EXPECT_TRUE(mode_->teacher_input_mode());
  EXPECT_EQ(prompts_.last().title, "Add Move Mode");

  click_point(4, 3);  // a stored continuation: played, nothing added
  EXPECT_EQ(tree().get_total_moves(), 8);
  EXPECT_EQ(mode_->_admin_current_move(), 1);
  mode_->_reset_board();

  click_point(16, 3);  // the mirror image of a continuation: a new root move, no symmetry search
  EXPECT_EQ(tree().get_total_moves(), 9);
  const auto added = mode_->_admin_current_move();
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(move(*added)->get_int("x"), 16);
  EXPECT_TRUE(move(*added)->is_null("parent_id"));
  EXPECT_EQ(nav().current_moves(), (std::vector<JosekiMove>{{"B", 16, 3}}));
  EXPECT_EQ(field<QComboBox>("admin_quality")->currentText(), "norm");
  EXPECT_EQ(field<QComboBox>("admin_eval")->currentText(), "even");
  EXPECT_EQ(text_of_field("admin_full_comment"), "");

  click_point(16, 3);  // occupied: ignored
  click_point(17, 4);  // White, added as the last continuation of the new move
  EXPECT_EQ(tree().get_total_moves(), 10);
  const auto white = mode_->_admin_current_move();
  EXPECT_EQ(move(*white)->get_int("parent_id"), *added);
  EXPECT_EQ(tree().get_move_color(*white), "W");
  EXPECT_EQ(nav().current_moves().size(), 2u);

  // Off the tree (after a pass at the start) the facade is not where the board is: nothing is
  // added there.
  mode_->_reset_board();
  mode_->_tenuki();
  click_point(10, 10);
  EXPECT_EQ(prompts_.last().kind, PromptKind::Warning);
  EXPECT_EQ(prompts_.last().title, "Add Move Mode");
  EXPECT_EQ(tree().get_total_moves(), 10);
  EXPECT_FALSE(stone_at(10, 10));

  mode_->_toggle_add_move_mode();
  EXPECT_FALSE(mode_->teacher_input_mode());
  EXPECT_EQ(prompts_.last().title, "Normal Mode");
  EXPECT_EQ(prompts_.last().text, "Returned to normal viewing mode.");
}

TEST_F(JosekiAdminEditorTest, FieldsWriteTheCurrentMoveUnderTheirKeys) {
  open_editor();
  // At the start no handler writes anything.
  field<QComboBox>("admin_quality")->setCurrentText("bad");
  mode_->_on_quality_changed();
  field<QPlainTextEdit>("admin_short_comment")->setPlainText("nowhere");
  mode_->_on_short_comment_changed();
  for (std::int64_t id = 1; id <= 8; ++id) {
    EXPECT_EQ(move(id)->get_text("move_quality"), "norm") << id;
  }

  click_point(4, 3);  // move 1, comment key c_a
  EXPECT_EQ(text_of_field("admin_full_comment"), "Approach from the side");
  mode_->_next_move();  // move 3, W(6,3)
  mode_->_prev_move();
  click_point(3, 5);  // move 4, no comment key
  ASSERT_EQ(mode_->_admin_current_move(), 4);
  EXPECT_EQ(text_of_field("admin_full_comment"), "");

  field<QComboBox>("admin_quality")->setCurrentText(" bad ");
  mode_->_on_quality_changed();
  field<QComboBox>("admin_eval")->setCurrentText("better_white");
  mode_->_on_eval_changed();
  field<QCheckBox>("admin_tenuki")->setChecked(true);
  mode_->_on_tenuki_changed();
  field<QCheckBox>("admin_shicho")->setChecked(true);
  mode_->_on_shicho_changed();
  field<QComboBox>("admin_source")->setCurrentText("  Ishida, Joseki Dictionary ");
  mode_->_on_source_changed();
  field<QPlainTextEdit>("admin_short_comment")->setPlainText("  Solid  \n");
  mode_->_on_short_comment_changed();
  field<QPlainTextEdit>("admin_full_comment")->setPlainText("Black lives in the corner.");
  mode_->_on_full_comment_changed();

  const Row row = *move(4);
  EXPECT_EQ(row.get_text("move_quality"), "bad");
  EXPECT_EQ(row.get_text("position_eval"), "better_white");
  EXPECT_EQ(row.get_int("possible_tenuki"), 1);
  EXPECT_EQ(row.get_int("shicho_breaker"), 1);
  EXPECT_EQ(row.get_text("comment_key"), "admin_4");
  const Row comment = *tree().get_comment("admin_4", "EN");
  EXPECT_EQ(comment.get_text("short_comment"), "Solid");
  EXPECT_EQ(comment.get_text("full_comment"), "Black lives in the corner.");
  EXPECT_EQ(tree().get_source(4), "Ishida, Joseki Dictionary");
  EXPECT_EQ(field<QComboBox>("admin_source")->findText("Ishida, Joseki Dictionary"), 0)
      << "the pick list is reloaded";

  // Back on the move, the fields show what was written; a cleared source is deleted.
  mode_->_prev_move();
  click_point(3, 5);
  EXPECT_EQ(text_of_field("admin_short_comment"), "Solid");
  EXPECT_TRUE(field<QCheckBox>("admin_shicho")->isChecked());
  field<QComboBox>("admin_source")->setCurrentText(" ");
  mode_->_on_source_changed();
  EXPECT_FALSE(tree().get_source(4).has_value());
  // An empty quality is not written.
  field<QComboBox>("admin_quality")->setCurrentText("");
  mode_->_on_quality_changed();
  EXPECT_EQ(move(4)->get_text("move_quality"), "bad");
}

TEST_F(JosekiAdminEditorTest, DeleteAsksWithTheCountAndRemovesTheSubtreeWithItsRows) {
  open_editor();
  click_point(4, 3);
  click_point(6, 3);  // move 3; move 7 follows it
  tree().add_source(3, "EN", "Go Seigen");
  tree().add_source(7, "EN", "Go Seigen");
  tree().add_transposition(7, 2);
  tree().add_transposition(2, 3);
  ASSERT_TRUE(tree().get_statistics(3).has_value());

  prompts_.answer_yes_no(false);
  editor_->_delete_current_move();
  EXPECT_EQ(prompts_.last().kind, PromptKind::YesNo);
  EXPECT_NE(prompts_.last().text.find("Delete White (6, 3) and the 1 move(s) after it?"),
            std::string::npos);
  EXPECT_NE(prompts_.last().text.find("2 moves will be removed"), std::string::npos);
  EXPECT_EQ(tree().get_total_moves(), 8);

  prompts_.answer_yes_no(true);
  editor_->_delete_current_move();
  EXPECT_EQ(tree().get_total_moves(), 6);
  EXPECT_FALSE(move(3).has_value());
  EXPECT_FALSE(move(7).has_value());
  EXPECT_FALSE(tree().get_statistics(3).has_value());
  EXPECT_TRUE(tree().get_statistics(1).has_value());
  EXPECT_FALSE(tree().get_source(3).has_value());
  EXPECT_EQ(tree().get_total_transpositions(), 0);
  EXPECT_EQ(tree().get_all_sources(), (std::vector<std::string>{}));
  // The board stands on the parent, whose continuations no longer hold the deleted move.
  EXPECT_EQ(nav().current_moves(), (std::vector<JosekiMove>{{"B", 4, 3}}));
  EXPECT_EQ(mode_->_admin_current_move(), 1);
  EXPECT_EQ(move(1)->get_int("first_child_id"), 4);
  EXPECT_EQ(letters().size(), 2u) << "W(3,5) and W(4,5); the tenuki has no letter";
}

TEST_F(JosekiAdminEditorTest, AFailedWriteIsShownAndLeavesTheTreeAsItWas) {
  open_editor();
  click_point(4, 3);
  click_point(3, 5);  // move 4, no comment key
  sql("CREATE TRIGGER no_comments BEFORE INSERT ON joseki_comments "
      "BEGIN SELECT RAISE(ABORT, 'comments are locked'); END");
  field<QPlainTextEdit>("admin_short_comment")->setPlainText("Solid");
  mode_->_on_short_comment_changed();
  EXPECT_EQ(prompts_.last().kind, PromptKind::Error);
  EXPECT_EQ(prompts_.last().title, "Database Error");
  EXPECT_NE(prompts_.last().text.find("comments are locked"), std::string::npos);
  // The key was set in the same transaction as the comment: it is gone too.
  EXPECT_TRUE(move(4)->is_null("comment_key"));
  EXPECT_EQ(text_of_field("admin_short_comment"), "Solid") << "the field keeps the text";

  sql("CREATE TRIGGER no_moves BEFORE INSERT ON joseki_moves "
      "BEGIN SELECT RAISE(ABORT, 'the tree is locked'); END");
  mode_->_toggle_add_move_mode();
  prompts_.clear();
  click_point(10, 10);
  ASSERT_EQ(prompts_.calls().size(), 1u);
  EXPECT_EQ(prompts_.last().title, "Database Error");
  EXPECT_EQ(prompts_.last().text.rfind("Failed to save new move to database:\n", 0), 0u);
  EXPECT_EQ(tree().get_total_moves(), 8);
  EXPECT_EQ(nav().current_moves().size(), 2u) << "the move is not played";
  EXPECT_FALSE(stone_at(10, 10));

  sql("CREATE TRIGGER no_deletes BEFORE DELETE ON joseki_sources "
      "BEGIN SELECT RAISE(ABORT, 'sources are locked'); END");
  tree().add_source(4, "EN", "Go Seigen");
  prompts_.answer_yes_no(true);
  editor_->_delete_current_move();
  EXPECT_EQ(prompts_.last().title, "Database Error");
  EXPECT_TRUE(move(4).has_value());
  EXPECT_EQ(move(1)->get_int("first_child_id"), 3) << "the chain is untouched";
  EXPECT_EQ(tree().get_source(4), "Go Seigen");
  EXPECT_EQ(mode_->_admin_current_move(), 4);
}

// Another program holding the tree's write lock: the teacher goes through the tree as usual,
// and a move added meanwhile fails at once with the error instead of freezing the window.
TEST_F(JosekiAdminEditorTest, ALockedTreeIsBrowsedAsUsualAndAnAddedMoveFailsWithoutWaiting) {
  open_editor();
  SQLite::Database other(tree_file().string(), SQLite::OPEN_READWRITE);
  other.exec("BEGIN IMMEDIATE");
  other.exec("INSERT INTO joseki_statistics (move_id, view_count) VALUES (8, 1)");
  const auto start = std::chrono::steady_clock::now();
  mode_->_next_move();
  mode_->_next_move();
  EXPECT_EQ(mode_->_admin_current_move(), 3);
  EXPECT_EQ(field<QLabel>("admin_move_label")->text().toStdString(),
            "Move 2: White (6, 3)   (id 3)");
  ASSERT_EQ(prompts_.calls_of(PromptKind::Warning).size(), 1u);
  EXPECT_NE(prompts_.last().text.find("busy"), std::string::npos) << prompts_.last().text;

  mode_->_toggle_add_move_mode();
  prompts_.clear();
  click_point(10, 10);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_EQ(prompts_.calls().size(), 1u);
  EXPECT_EQ(prompts_.last().title, "Database Error");
  EXPECT_NE(prompts_.last().text.find("database is locked"), std::string::npos);
  other.exec("ROLLBACK");
  EXPECT_EQ(tree().get_total_moves(), 8);
}

TEST_F(JosekiAdminEditorTest, CommentsAreWrittenAfterTheTypingPauseForTheirOwnMove) {
  open_editor();
  click_point(4, 3);
  click_point(3, 5);
  field<QPlainTextEdit>("admin_full_comment")->setPlainText("Typed");
  scheduler_.advance(JosekiAdminEditor::kCommentDelayMs - 1);
  EXPECT_TRUE(move(4)->is_null("comment_key"));
  scheduler_.advance(1);
  EXPECT_EQ(tree().get_comment("admin_4", "EN")->get_text("full_comment"), "Typed");

  // Typed, then the position changed before the pause ended: nothing is written anywhere.
  field<QPlainTextEdit>("admin_full_comment")->setPlainText("Lost");
  mode_->_prev_move();
  scheduler_.advance(JosekiAdminEditor::kCommentDelayMs);
  EXPECT_EQ(tree().get_comment("admin_4", "EN")->get_text("full_comment"), "Typed");
  EXPECT_EQ(tree().get_comment("c_a", "EN")->get_text("full_comment"), "Approach from the side");
}

// The teacher's program has no selector window to switch to the lessons mode: a started lesson
// shows its first variation on the teacher's own board, after the information box.
TEST_F(JosekiAdminEditorTest, StartingALessonPlaysItsFirstVariationOnTheBoard) {
  open_editor();
  LessonsDatabase& lessons = *mode_->lessons_db();
  LessonData data;
  data.title = "Low pincer";
  data.difficulty = "1-3 dan";
  data.category = "3-4 Point";
  data.creator = "Teacher";
  LessonVariation first;
  first.moves = {{"B", 4, 3}, {"W", 6, 3}};
  LessonVariation second;
  second.moves = {{"B", 3, 3}};
  data.variations = {first, second};
  lessons.create_lesson(data);
  const std::vector<Row> listed = lessons.get_all_lessons();
  ASSERT_EQ(listed.size(), 1u);

  click_point(3, 3);  // a position the lesson replaces
  mode_->_start_listed_lesson(listed.front());
  EXPECT_EQ(prompts_.last().title, "Lesson Started");
  EXPECT_NE(prompts_.last().text.find("▶ Click to play through 2 variation(s)"), std::string::npos);
  EXPECT_FALSE(stone_at(3, 3));
  EXPECT_TRUE(stone_at(4, 3));
  EXPECT_TRUE(stone_at(6, 3));
  EXPECT_TRUE(nav().board().get_stone(6, 3).is_white());
  // The board follows the tree: the panel shows the pincer, and its continuation is lettered.
  EXPECT_EQ(mode_->_admin_current_move(), 3);
  scheduler_.advance(100);
  EXPECT_EQ(text_of_field("admin_full_comment"), "Low pincer");
  EXPECT_EQ(letters().size(), 1u);
}

}  // namespace
}  // namespace vemu::testing
