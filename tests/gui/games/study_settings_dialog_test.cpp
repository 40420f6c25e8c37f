/*
 * Runs the study settings dialog against a SQLite table and checks both ends: what the controls
 * show after loading, and what the table holds after a save, reset or cancel. Each test prepares
 * its rows before it constructs the dialog, because the constructor reads them. The tests then
 * call the dialog's own save, reset and cancel methods directly, and reach the controls by object
 * name. Changes made to a control also exercise the link between the Board 1 hints box and the
 * "Show after" number, which must stay inactive while values are loaded or reset.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "dialogs_fixture.h"
#include "gui/games/study_settings_dialog.h"

namespace vemu {
namespace {

class StudySettingsDialogTest : public testing::DialogTest {
 protected:
  template <typename T>
  T* control(StudySettingsDialog& dialog, const std::string& name) {
    // Spin boxes and check boxes are named by their setting key, radio buttons by "key:value".
    // ASSERT_NE cannot be used in a function that returns a value, so a wrong name is recorded
    // here and null is returned.
    auto* widget = dialog.findChild<T*>(QString::fromStdString(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // The keys in the order they were last written (REPLACE gives each written row a new rowid).
  std::vector<std::string> keys_in_write_order() {
    std::vector<std::string> keys;
    SQLite::Statement query(db.connection(), "SELECT Key FROM Study_Settings ORDER BY rowid");
    while (query.executeStep()) {
      keys.push_back(query.getColumn(0).getString());
    }
    return keys;
  }
};

TEST_F(StudySettingsDialogTest, EmptyTableShowsTheDefaultsAndSaveWritesAll25KeysInOrder) {
  // With no rows left, whatever the controls show must come from the defaults, and whatever is
  // stored later must come from the save.
  db.connection().exec("DELETE FROM Study_Settings");
  StudySettingsDialog dialog(&parent, db);

  // The controls show the defaults (a sample of every kind of control).
  EXPECT_TRUE(control<QRadioButton>(dialog, "diagram_mode:all")->isChecked());
  EXPECT_TRUE(control<QRadioButton>(dialog, "game_mode:full_study")->isChecked());
  EXPECT_TRUE(control<QRadioButton>(dialog, "play_as_color:both")->isChecked());
  EXPECT_EQ(control<QSpinBox>(dialog, "board1_size")->value(), 1000);
  EXPECT_EQ(control<QSpinBox>(dialog, "view_auto_delay")->value(), 1000);
  EXPECT_EQ(control<QSpinBox>(dialog, "hint_board2_after")->value(), 2);
  EXPECT_TRUE(control<QCheckBox>(dialog, "hint_board1_enabled")->isChecked());
  EXPECT_FALSE(control<QCheckBox>(dialog, "diagram_continue_numbering")->isChecked());

  dialog._save();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Comparing whole lists catches a missing or extra key as well as a wrong order.
  EXPECT_EQ(keys_in_write_order(), StudySettingsDialog::save_order());
  const auto stored = db.get_all_settings();
  ASSERT_EQ(stored.size(), 25U);
  for (const auto& [key, value] : StudySettingsDialog::defaults()) {
    EXPECT_EQ(stored.at(key), value) << key;
  }
}

TEST_F(StudySettingsDialogTest, StoredValuesAreShownAndWrittenBackUnchanged) {
  // hint_size has no control, so its 9 must survive the save without one. The last two entries
  // form a pair that editing would not leave behind: changing "Show after" to 3 unticks the box.
  const std::map<std::string, std::string> stored = {{"diagram_mode", "moves"},
                                                     {"board1_size", "1200"},
                                                     {"board2_size", "700"},
                                                     {"game_mode", "sequential_memorization"},
                                                     {"play_as_color", "white"},
                                                     {"show_coordinates", "false"},
                                                     {"hide_move_numbers", "true"},
                                                     {"view_moves_limit", "120"},
                                                     {"hint_size", "9"},
                                                     {"show_hint_after", "4"},
                                                     {"hint_board1_enabled", "true"},
                                                     {"hint_board2_after", "3"}};
  for (const auto& [key, value] : stored) {
    db.set_setting(key, value);
  }
  StudySettingsDialog dialog(&parent, db);
  // Loading does not run the coupling: Board 1 hints stay on with "Show after" 3.
  EXPECT_TRUE(control<QCheckBox>(dialog, "hint_board1_enabled")->isChecked());
  EXPECT_EQ(control<QSpinBox>(dialog, "hint_board2_after")->value(), 3);
  EXPECT_TRUE(control<QRadioButton>(dialog, "diagram_mode:moves")->isChecked());
  dialog._save();
  for (const auto& [key, value] : stored) {
    EXPECT_EQ(db.get_setting(key), value) << key;
  }
}

TEST_F(StudySettingsDialogTest, UnknownChoiceIsKeptAndMalformedNumberRefusesToOpen) {
  db.set_setting("diagram_mode", "6");
  {
    StudySettingsDialog dialog(&parent, db);
    // The default choice must not stand in for the unknown "6", or the save would overwrite the
    // stored value.
    EXPECT_FALSE(control<QRadioButton>(dialog, "diagram_mode:all")->isChecked());
    dialog._save();
    EXPECT_EQ(db.get_setting("diagram_mode"), "6");
  }
  // A prefix parse such as std::stoi would accept this as 3. The "6" still stored opened without
  // trouble above, so the throw comes from this row.
  db.set_setting("max_attempts", "3.5");
  EXPECT_THROW(StudySettingsDialog(&parent, db), std::invalid_argument);
}

TEST_F(StudySettingsDialogTest, Board1HintsAndShowAfterFollowEachOther) {
  StudySettingsDialog dialog(&parent, db);
  auto* board1 = control<QCheckBox>(dialog, "hint_board1_enabled");
  auto* after = control<QSpinBox>(dialog, "hint_board2_after");
  ASSERT_TRUE(board1->isChecked());

  // A number above 0 unticks the box, and ticking the box sets the number to 0.
  after->setValue(3);  // as typed or stepped by the user
  EXPECT_FALSE(board1->isChecked());
  QTest::mouseClick(board1, Qt::LeftButton);  // ticking again
  EXPECT_TRUE(board1->isChecked());
  EXPECT_EQ(after->value(), 0);

  after->stepUp();
  EXPECT_FALSE(board1->isChecked());
  QTest::mouseClick(board1, Qt::LeftButton);
  QTest::mouseClick(board1, Qt::LeftButton);  // unticking changes nothing else
  EXPECT_FALSE(board1->isChecked());
  EXPECT_EQ(after->value(), 0);
  // The number is already 0, and setting a spin box to its current value emits no change signal,
  // so it has to go to 1 and back.
  after->stepUp();
  after->stepDown();  // back to 0 ticks it
  EXPECT_TRUE(board1->isChecked());
}

TEST_F(StudySettingsDialogTest, ResetShowsDefaultsWithoutWritingAndCancelKeepsTheDatabase) {
  db.set_setting("board2_size", "900");
  db.set_setting("hint_board2_after", "4");
  db.set_setting("hint_board1_enabled", "false");
  db.set_setting("hint_size", "8");
  // Taken before the dialog exists and compared after it is destroyed, so a write at any stage in
  // between would show.
  const auto before = db.get_all_settings();
  {
    StudySettingsDialog dialog(&parent, db);
    dialog._reset();
    EXPECT_EQ(control<QSpinBox>(dialog, "board2_size")->value(), 600);
    // The defaults as the table gives them, not bent by the coupling.
    EXPECT_TRUE(control<QCheckBox>(dialog, "hint_board1_enabled")->isChecked());
    EXPECT_EQ(control<QSpinBox>(dialog, "hint_board2_after")->value(), 2);
    EXPECT_EQ(dialog.value_of("hint_size"), "8");  // no control: carried unchanged
    dialog._cancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  EXPECT_EQ(db.get_all_settings(), before);
}

TEST_F(StudySettingsDialogTest, FailedSaveShowsTheErrorAndStaysOpen) {
  StudySettingsDialog dialog(&parent, db);
  // Dropped only after construction, so that loading succeeds and the save is what fails.
  db.connection().exec("DROP TABLE Study_Settings");
  dialog._save();
  ASSERT_EQ(prompts.calls_of(PromptKind::Error).size(), 1U);
  EXPECT_EQ(prompts.last().title, "Error");
  EXPECT_TRUE(prompts.last().text.starts_with("Failed to save settings: ")) << prompts.last().text;
  // Together with the prefix check, this requires some error detail without fixing its wording.
  EXPECT_NE(prompts.last().text, "Failed to save settings: ");
  // A new QDialog's result equals Rejected, so this shows that the failed save did not accept the
  // dialog.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace vemu
