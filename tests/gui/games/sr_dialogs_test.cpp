/*
 * Drives the spaced-repetition configuration dialog and the hints editor through their widgets and
 * underscore methods, and checks the texts, results and callbacks that come out. Tests fill the
 * fixture's database first and build the dialog afterwards, because the preview is composed when
 * the dialog opens. Yes/no answers are queued on prompts before the step that asks, and the
 * recorded prompts are then compared by kind, title and text. Confirmations, resets and saved
 * hints reach the test through callbacks that write into fixture fields or local variables.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "dialogs_fixture.h"
#include "gui/games/sr_dialogs.h"

namespace vemu {
namespace {

// Keeps what the dialog reports back, so a test can tell a refused action from one that went
// through. GoogleTest builds a new fixture object for each test, so nothing carries over.
class SRConfigDialogTest : public testing::DialogTest {
 protected:
  // Holds the callback arguments in the order they arrive: {4, 8, "random"} after choosing 4 games
  // per session, 8 repetitions and random order.
  struct Confirmed {
    int m, n;
    std::string mode;
  };

  // The callbacks capture this, so the dialog must not outlive the fixture; tests hold it in a
  // local variable, which goes first. The unique_ptr owns it although it also has a Qt parent:
  // deleting a child takes it out of the parent's list, so it is not deleted twice.
  std::unique_ptr<SpacedRepetitionConfigDialog> open() {
    return std::make_unique<SpacedRepetitionConfigDialog>(
        &parent, db.games_db(), db,
        [this](int m, int n, const std::string& mode) {
          confirmed.push_back({m, n, mode});
        },
        [this] { ++resets; });
  }

  std::vector<Confirmed> confirmed;
  // A count rather than a flag, so that a reset reported twice would fail the check for 1.
  int resets = 0;
};

// The schedule is a sliding window: session s shows game g, counted from the newest, for the (s -
// g + 1)th time while that lies in 1 to 5. Session 6 thus has game 2 for the 5th time and game 3
// for the 4th; game 1 would be at 6 and has dropped out.
TEST_F(SRConfigDialogTest, PreviewOfA5x5SchemeOverThreeGames) {
  const auto ids = add_games(3);
  // The collection lists the newest game first.
  const std::string a = std::to_string(ids[2]), b = std::to_string(ids[1]),
                    c = std::to_string(ids[0]);
  const auto dialog = open();
  EXPECT_EQ(dialog->windowTitle(), "Spaced Repetition Study - Configuration");
  // Game 3 has its 5th view in session 7, so session 8 is the first with nothing to show. It still
  // gets a row, with a warning in place of the games.
  EXPECT_EQ(dialog->preview_text(),
            "📅 Spaced Repetition Schedule: 5×5\n"
            "\nSession 1: Game #" +
                a + " (#1)" + "\nSession 2: Game #" + b + " (#1), Game #" + a + " (#2)" +
                "\nSession 3: Game #" + c + " (#1), Game #" + b + " (#2), Game #" + a + " (#3)" +
                "\nSession 4: Game #" + c + " (#2), Game #" + b + " (#3), Game #" + a + " (#4)" +
                "\nSession 5: Game #" + c + " (#3), Game #" + b + " (#4), Game #" + a + " (#5)" +
                "\nSession 6: Game #" + c + " (#4), Game #" + b + " (#5)" + "\nSession 7: Game #" +
                c + " (#5)" +
                "\nSession 8: ⚠ No games (need more games in database)"
                "\n═══════════════════════════════════════════════════\n\n"
                "📊 Your SR Progress:\n"
                "• Completed sessions: 0\n"
                "• Unique games studied: 0\n"
                "• Total game views: 0\n"
                "• Games not yet studied: 3\n\n"
                "How it works:\n"
                "• Each session: study up to 5 games\n"
                "• Each game: reviewed 5 times total\n"
                "• New game added each session\n"
                "• Completed games rotate out\n\n"
                "Example Session Flow:\n"
                "Session 1: Game 1 (1st time)\n"
                "Session 2: Game 1 (2nd time) + Game 2 (1st time)\n"
                "Session 3: Game 1 (3rd time) + Game 2 (2nd time) + Game 3 (1st time)\n"
                "...and so on\n\n"
                "You can pause at any move and resume later!");
  // The third game enters in session 3 and needs 4 more sessions: 3 + 5 - 1 = 7.
  EXPECT_EQ(dialog->info_text(), "📊 Total: 3 games in database → 7 sessions needed");
}

TEST_F(SRConfigDialogTest, ProgressBlockCountsWhatWasStudied) {
  const auto ids = add_games(2);
  const auto session = db.sr_create_session(1, 5, 5);
  db.sr_create_slot(session, 0, ids[0], 1);
  db.sr_complete_slot(session, 0, 10, 8, 12);
  db.sr_complete_session(session);
  const auto dialog = open();
  // Of the two games one has a completed slot, so 2 - 1 = 1 is left. A search is enough because
  // the schedule in front of this block is checked by the test above.
  EXPECT_NE(dialog->preview_text().find("📊 Your SR Progress:\n"
                                        "• Completed sessions: 1\n"
                                        "• Unique games studied: 1\n"
                                        "• Total game views: 1\n"
                                        "• Games not yet studied: 1\n"),
            std::string::npos)
      << dialog->preview_text();
}

// One dialog is used throughout, so each step builds on the last: typing gives 5×8, the step down
// 4×8, and that scheme is first refused and then confirmed.
TEST_F(SRConfigDialogTest, TypedValuesWaitForTheButtonArrowsUpdateAtOnceAndConfirmUsesThem) {
  add_games(3);
  const auto dialog = open();
  auto* games = dialog->findChild<QSpinBox*>("games_per_session");
  auto* repetitions = dialog->findChild<QSpinBox*>("repetitions_per_game");
  const std::string before = dialog->preview_text();

  // Without the selection the typed 8 would be added to the 5 already there instead of replacing
  // it.
  repetitions->selectAll();
  QTest::keyClicks(repetitions, "8");
  // Shows that the key press arrived, so the unchanged preview below comes from waiting and not
  // from lost input.
  EXPECT_EQ(repetitions->value(), 8);
  EXPECT_EQ(dialog->preview_text(), before);
  dialog->findChild<QPushButton*>("update_preview_button")->click();
  EXPECT_NE(dialog->preview_text().find("Schedule: 5×8"), std::string::npos);
  // Three games at 8 repetitions: 3 + 8 - 1 = 10.
  EXPECT_EQ(dialog->info_text(), "📊 Total: 3 games in database → 10 sessions needed");

  games->stepDown();  // an arrow: at once
  EXPECT_NE(dialog->preview_text().find("Schedule: 4×8"), std::string::npos);
  EXPECT_NE(dialog->preview_text().find("• Each session: study up to 4 games"), std::string::npos);

  dialog->findChild<QRadioButton*>("mode:random")->click();
  // The answer has to be queued first, because _confirm asks its question within the call.
  prompts.answer_yes_no(false);
  dialog->_confirm();
  // A refusal neither calls back nor accepts the dialog, so the user can confirm again, as the
  // next step does.
  EXPECT_TRUE(confirmed.empty());
  EXPECT_NE(dialog->result(), QDialog::Accepted);

  prompts.answer_yes_no(true);
  dialog->_confirm();
  // The refused question is still recorded, which puts the accepted one at index 1.
  const auto questions = prompts.calls_of(PromptKind::YesNo);
  ASSERT_EQ(questions.size(), 2U);
  EXPECT_EQ(questions[1].title, "Confirm Study Scheme");
  EXPECT_EQ(questions[1].icon, QuestionIcon::Question);
  EXPECT_EQ(questions[1].text,
            "Start Spaced Repetition Study?\n\n"
            "Scheme: 4×8\n"
            "• 4 games per session\n"
            "• 8 repetitions per game\n"
            "• Game selection: Random order (shuffled)\n\n"
            "Available games: 3\n\n"
            "Ready to begin?");
  ASSERT_EQ(confirmed.size(), 1U);
  EXPECT_EQ(confirmed[0].m, 4);
  EXPECT_EQ(confirmed[0].n, 8);
  EXPECT_EQ(confirmed[0].mode, "random");
  // The choice can be read from the callback or from scheme(), and both must agree.
  EXPECT_EQ(dialog->scheme(), (SRScheme{4, 8, "random"}));
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// The text for random order is covered by the confirm test. confirmation_text is static, so no
// dialog is opened here.
TEST_F(SRConfigDialogTest, ModeTextsOfTheQuestion) {
  for (const auto& [mode, text] : std::vector<std::pair<std::string, std::string>>{
           {"sequential", "Sequential order (1, 2, 3...)"},
           {"choose", "Choose manually each time"}}) {
    EXPECT_NE(SpacedRepetitionConfigDialog::confirmation_text({5, 5, mode}, 9)
                  .find("• Game selection: " + text + "\n"),
              std::string::npos)
        << mode;
  }
}

TEST_F(SRConfigDialogTest, NoGamesSaysSoAndRefusesToStart) {
  const auto dialog = open();
  EXPECT_EQ(dialog->preview_text(), "⚠ No games in database!\n\nPlease import games first.");
  EXPECT_EQ(dialog->info_text(), "");
  dialog->_confirm();
  // A single prompt means that the error replaces the yes/no question; no answer was queued for
  // one.
  ASSERT_EQ(prompts.calls().size(), 1U);
  EXPECT_EQ(prompts.last().kind, PromptKind::Error);
  EXPECT_EQ(prompts.last().title, "Error");
  EXPECT_EQ(prompts.last().text,
            "No games in database!\n\nPlease import games before starting study.");
  EXPECT_TRUE(confirmed.empty());
  EXPECT_NE(dialog->result(), QDialog::Accepted);
}

// The refusals come first because they must leave session 1 in place for the next round. The
// accepted reset removes it and so has to be last.
TEST_F(SRConfigDialogTest, ResetOfAllProgressNeedsTwoYesAnswers) {
  const auto ids = add_games(2);
  const auto session = db.sr_create_session(1, 5, 5);
  db.sr_create_slot(session, 0, ids[0], 1);
  db.sr_complete_slot(session, 0, 3, 3, 3);
  const auto dialog = open();
  const std::string preview = dialog->preview_text();

  // A first no ends the reset after 1 question; yes followed by no ends it after 2.
  const struct {
    std::vector<bool> answers;
    std::size_t questions;
  } refusals[] = {{{false}, 1}, {{true, false}, 2}};
  for (const auto& refusal : refusals) {
    // Otherwise the second round would also count the first round's prompt and see 3 instead of 2.
    prompts.clear();
    for (bool answer : refusal.answers) {
      prompts.answer_yes_no(answer);
    }
    dialog->_reset_progress();
    EXPECT_EQ(prompts.calls().size(), refusal.questions);
    EXPECT_EQ(db.sr_get_last_session_number(), 1);
    EXPECT_EQ(resets, 0);
  }

  prompts.clear();
  prompts.answer_yes_no(true);
  prompts.answer_yes_no(true);
  dialog->_reset_progress();
  const auto& calls = prompts.calls();
  // Two questions and the closing message. ASSERT stops the test here if one is missing, before
  // calls[2] is read.
  ASSERT_EQ(calls.size(), 3U);
  EXPECT_EQ(calls[0].title, "Reset SR Progress?");
  EXPECT_EQ(calls[0].icon, QuestionIcon::Warning);
  EXPECT_EQ(calls[0].text,
            "⚠️ WARNING: This will delete ALL Spaced Repetition progress!\n\n"
            "All completed sessions, statistics, and history will be lost.\n"
            "You will start from Session 1 again.\n\n"
            "Are you sure you want to reset?");
  EXPECT_EQ(calls[1].title, "Final Confirmation");
  EXPECT_EQ(calls[1].icon, QuestionIcon::Warning);
  EXPECT_EQ(calls[1].text,
            "This action CANNOT be undone!\n\nReset all SR progress and start fresh?");
  EXPECT_EQ(calls[2].kind, PromptKind::Info);
  EXPECT_EQ(calls[2].title, "Progress Reset");
  EXPECT_EQ(calls[2].text,
            "✓ All Spaced Repetition progress has been reset.\n\n"
            "You can now start fresh from Session 1.");
  // With no session left the last number is 0, where the refusals left 1. Studied games are
  // checked as well, because slot progress has a table of its own.
  EXPECT_EQ(db.sr_get_last_session_number(), 0);
  EXPECT_TRUE(db.sr_get_studied_game_ids().empty());
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(dialog->preview_text(), preview);  // not recomputed
}

TEST_F(SRConfigDialogTest, FailedResetShowsTheErrorAndTellsNobody) {
  add_games(1);
  const auto dialog = open();
  // Dropped after the dialog is open, so that its own loading works and the reset is what fails.
  // Both answers are yes to get past the questions.
  db.connection().exec("DROP TABLE SR_Sessions");
  prompts.answer_yes_no(true);
  prompts.answer_yes_no(true);
  dialog->_reset_progress();
  EXPECT_EQ(prompts.last().kind, PromptKind::Error);
  EXPECT_EQ(prompts.last().title, "Error");
  EXPECT_TRUE(prompts.last().text.starts_with("Failed to reset progress:\nno such table"))
      << prompts.last().text;
  EXPECT_EQ(resets, 0);
}

// ---- Hints editor ----

class SRHintsEditorTest : public testing::DialogTest {};

// The edits are made after the accepted reset, so the saved result is defaults plus edits, with
// nothing left of the starting config.
TEST_F(SRHintsEditorTest, SevenRepetitionsResetToDefaultsAndSaveHandsTheEditedConfig) {
  SRHintConfig config(7);
  // All three differ from the defaults, which are 10 with numbers shown for repetition 4 and 0
  // with numbers hidden for 6 and 7. A reset that skipped one would therefore be noticed.
  config.update_hint(4, 2, true);
  config.update_hint(6, 3, false);
  config.update_hint(7, 9, false);
  // Declared before the dialog because the callback holds a reference to it.
  std::vector<SRHintConfig> applied;
  SRHintsEditorDialog dialog(&parent, config,
                             [&](const SRHintConfig& edited) { applied.push_back(edited); });
  EXPECT_EQ(dialog.windowTitle(), "SR Hints Configuration");
  // findChild returns nullptr for an unknown name, which the check for a missing repetition 8
  // relies on.
  const auto size = [&](int rep) {
    return dialog.findChild<QSpinBox*>(QString("rep_size_%1").arg(rep));
  };
  const auto hide = [&](int rep) {
    return dialog.findChild<QCheckBox*>(QString("rep_hide_%1").arg(rep));
  };
  for (int rep = 1; rep <= 7; ++rep) {
    ASSERT_NE(size(rep), nullptr) << rep;
    ASSERT_NE(hide(rep), nullptr) << rep;
    EXPECT_EQ(dialog.findChild<QLabel*>(QString("rep_label_%1").arg(rep))->text(),
              QString("#%1").arg(rep));
  }
  EXPECT_EQ(size(8), nullptr);
  EXPECT_EQ(size(6)->value(), 3);
  EXPECT_FALSE(hide(6)->isChecked());
  EXPECT_EQ(size(1)->maximum(), 10);

  prompts.answer_yes_no(false);
  dialog._reset_defaults();
  // Still the 9 from the starting config; the default would be 0.
  EXPECT_EQ(size(7)->value(), 9);

  prompts.answer_yes_no(true);
  dialog._reset_defaults();
  EXPECT_EQ(prompts.last().title, "Reset to Defaults?");
  // The question lists five repetitions although this config has seven; 6 and 7 are reset too, as
  // the loop below checks.
  EXPECT_EQ(prompts.last().text,
            "Reset all hint settings to default values?\n\n"
            "Rep 1: region=5, hide numbers\n"
            "Rep 2: region=7, hide numbers\n"
            "Rep 3: region=8, hide numbers\n"
            "Rep 4: region=10, show numbers\n"
            "Rep 5: region=0, hide numbers");
  // Region size and whether numbers are hidden, with repetition r at index r - 1. Repetitions
  // after the fifth share its default.
  const std::vector<SRHintConfig::Hint> defaults = {{5, true}, {7, true}, {8, true}, {10, false},
                                                    {0, true}, {0, true}, {0, true}};
  for (int rep = 1; rep <= 7; ++rep) {
    EXPECT_EQ(size(rep)->value(), defaults[rep - 1].first) << rep;
    EXPECT_EQ(hide(rep)->isChecked(), defaults[rep - 1].second) << rep;
  }
  EXPECT_TRUE(applied.empty());  // nothing reaches the caller before Save

  size(2)->setValue(9);
  hide(4)->setChecked(true);
  dialog._save();
  ASSERT_EQ(applied.size(), 1U);
  // A fresh config starts from the defaults. update_hint sets both values at once, so the
  // untouched one is repeated: numbers stay hidden for repetition 2, and the size stays 10 for
  // repetition 4.
  SRHintConfig expected(7);
  expected.update_hint(2, 9, true);
  expected.update_hint(4, 10, true);
  EXPECT_EQ(applied[0], expected);
  EXPECT_EQ(dialog.config(), expected);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SRHintsEditorTest, CancelHandsNothingBack) {
  bool applied = false;
  SRHintsEditorDialog dialog(&parent, SRHintConfig(5),
                             [&](const SRHintConfig&) { applied = true; });
  // Gives Cancel a change to discard.
  dialog.findChild<QSpinBox*>("rep_size_1")->setValue(1);
  dialog.findChild<QPushButton*>("cancel_button")->click();
  EXPECT_FALSE(applied);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace vemu
