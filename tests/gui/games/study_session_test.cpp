/*
 * Plays whole study sessions by clicking points and buttons, then checks what the student sees and
 * what the database keeps. Two sources of time are moved separately: the scheduler fires delayed
 * callbacks and the ticking clock label, while the test clock supplies the time a guess took. The
 * tests cover the study modes, viewing a game, pausing, ending a session in different ways,
 * refused games, settings changed in mid-study and the configuration dialogs. Expected counts
 * follow from the guesses made, so changing a loop bound means working out the numbers after it
 * again.
 */
#include <QTest>

#include "gui/games/guess_next_move_dialog.h"
#include "gui/games/sequential_dialog.h"
#include "study_session_fixture.h"

#include <QRadioButton>
#include <QSpinBox>

namespace vemu::testing {
namespace {

using testing_support::game_with_moves;

std::string text_of(const QAbstractButton* button) { return button->text().toStdString(); }

// Counts canvas items by tag, so a hint that is redrawn without removing the old one shows up as
// 2.
int hint_items(Canvas* canvas) { return static_cast<int>(canvas->find_withtag("hint").size()); }

TEST_F(StudySessionTest, FullStudyOfAShortGameWritesItsRecord) {
  game_id = add_fixture("short_game.sgf");
  ASSERT_TRUE(session->start_study(game_id, settings));

  EXPECT_EQ(clock->text(), "Time: 00:01");  // the first second counts at once
  EXPECT_EQ(info->text(), "Kato Ryo vs Min Seojun (B+R)");
  EXPECT_EQ(feedback_text(), "Click on Board 1 to guess the next move");
  EXPECT_EQ(study_panel_shown, 1);
  EXPECT_EQ(windows_positioned, 1);
  EXPECT_TRUE(pause->isEnabled());
  EXPECT_TRUE(finish->isEnabled());
  DiagramWindow* diagram = session->diagram_window();
  ASSERT_NE(diagram, nullptr);
  EXPECT_EQ(diagram->windowTitle(), "Board 1: Static Diagram");
  EXPECT_EQ(diagram->info_label()->text(), "Kato Ryo vs Min Seojun | Move 0/24 | Diagram 1/1");
  EXPECT_EQ(hint_items(diagram->canvas()), 1);  // Board 1 hints from the start
  EXPECT_EQ(hint_items(canvas), 0);             // Board 2 only from the second attempt

  guess_wrong();
  EXPECT_EQ(feedback_text(), "Wrong! Distance: 3.0 - Try again (Attempt 1)");
  EXPECT_EQ(canvas->find_withtag("wrong_click").size(), 1u);
  // The mark for a wrong click is removed by a callback after 500 ms, so it stays until the
  // scheduler is moved.
  scheduler.advance(500);
  EXPECT_TRUE(canvas->find_withtag("wrong_click").empty());

  // Only the test clock moves here. The 500 ms given to the scheduler above do not enter the guess
  // time, which is why the feedback says 2.5s and not 3.0s.
  test_clock.advance(std::chrono::milliseconds(2500));
  guess_right();
  EXPECT_EQ(feedback_text(), "Correct! Move 1 in 2 attempts (2.5s)");
  EXPECT_EQ(attempts->text(), "Attempts: 2 | Correct: 1 | Accuracy: 50.0%");
  EXPECT_EQ(diagram->info_label()->text(), "Move 1/24 | Diagram 1/1");

  // Move 1 took two attempts and the remaining 23 moves take one each, which gives the 25 attempts
  // checked below.
  while (!session->controller()->is_game_completed()) {
    guess_right();
  }
  EXPECT_EQ(feedback_text(), "Game completed! Well done!");
  // Move 13 captured White's corner stone; move 15 stands on that point on Board 2.
  EXPECT_EQ(session->board2()->board.get_stone(19, 1), Stone::black());

  // A click in the two seconds before the end counts nothing.
  session->on_board_click(0, 0);
  EXPECT_EQ(feedback_text(), "Error: Game already completed");
  EXPECT_EQ(session->total_attempts(), 25);

  // The session ends 2000 ms after the last move. Stopping at 1999 and then adding 1 pins the
  // exact boundary.
  scheduler.advance(1999);
  EXPECT_TRUE(session->is_studying());
  scheduler.advance(1);
  EXPECT_FALSE(session->is_studying());
  EXPECT_EQ(games_panel_shown, 1);
  EXPECT_EQ(statistics_refreshed, 1);
  EXPECT_FALSE(pause->isEnabled());
  EXPECT_FALSE(finish->isEnabled());
  EXPECT_FALSE(nav[0]->isEnabled());
  EXPECT_EQ(feedback_text(), "");
  EXPECT_EQ(session->diagram_window(), nullptr);

  const Row row = session_row();
  EXPECT_EQ(row.int_or("Total_Moves", -1), 24);
  // 24 moves plus one wrong click make 25 attempts. Move 1 was found on its second attempt, so 23
  // of the 24 count as first-try successes.
  EXPECT_EQ(row.int_or("Moves_Attempted", -1), 25);
  EXPECT_EQ(row.int_or("Moves_Guessed", -1), 24);
  EXPECT_EQ(row.int_or("First_Try_Success", -1), 23);
  EXPECT_DOUBLE_EQ(row.double_or("Completion_Percent", -1), 100.0);
  EXPECT_FALSE(row.is_null("Completed_At"));
  EXPECT_EQ(scheduler.pending(), 0u);  // the clock stopped with the session
}

TEST_F(StudySessionTest, GuessNextMoveAsWhiteWithShrinkingHints) {
  game_id = add_game(game_with_moves(30));
  settings.play_as_color = "white";
  // The third argument selects the study mode; this one opens no diagram window, and guesses refer
  // to Board 2.
  ASSERT_TRUE(session->start_study(game_id, settings, std::string("guess_next_move")));

  EXPECT_EQ(session->diagram_window(), nullptr);
  EXPECT_EQ(info->text(), "Unknown vs Unknown - Play as: White");
  EXPECT_EQ(feedback_text(), "Click on Board 2 to guess the next move");
  // Black's first move stands on Board 2 before the first click.
  EXPECT_EQ(canvas->find_withtag("stone").size(), 1u);
  EXPECT_EQ(session->board2()->navigation_move_index, 1);

  // Each wrong guess replaces the hint by a smaller one, 10x10 and then 9x9, so the canvas holds a
  // single hint item throughout.
  guess_wrong();
  EXPECT_EQ(feedback_text(), "Wrong! Distance: 3.0 - Hint: 10x10 region (Attempt 1)");
  EXPECT_EQ(hint_items(canvas), 1);
  guess_wrong();
  EXPECT_EQ(feedback_text(), "Wrong! Distance: 3.0 - Hint: 9x9 region (Attempt 2)");
  EXPECT_EQ(hint_items(canvas), 1);
  // The third wrong guess reaches the limit. The move is placed for the student, so it adds to the
  // attempts but not to the successful moves.
  guess_wrong();
  EXPECT_EQ(feedback_text(), "Max attempts reached (3). Correct move placed automatically.");
  // White's move placed, Black's reply played: moves 1 to 3 on the board, no hint left.
  EXPECT_EQ(session->controller()->played_moves.size(), 3u);
  EXPECT_EQ(hint_items(canvas), 0);
  EXPECT_EQ(session->successful_moves(), 0);
  EXPECT_EQ(session->total_attempts(), 3);

  // Without automatic placement the hint runs out and the student keeps guessing.
  settings.guess_auto_place_after = 0;
  // Starting again while a study is running is allowed. It begins from a fresh position with only
  // Black's first move played, and adds a second session row for the same game.
  ASSERT_TRUE(session->start_study(game_id, settings, std::string("guess_next_move")));
  for (int i = 0; i < 6; ++i) guess_wrong();
  EXPECT_EQ(feedback_text(), "Wrong! Distance: 3.0 - No more hints (Attempt 6)");
  EXPECT_EQ(session->controller()->played_moves.size(), 1u);
  // The right guess plays White's move and Black's reply, taking the count from 1 to 3.
  guess_right();
  EXPECT_EQ(session->controller()->played_moves.size(), 3u);
  EXPECT_EQ(db.get_game_sessions(game_id).size(), 2u);
}

TEST_F(StudySessionTest, SequentialChunksAndTakingBackTheCurrentOne) {
  game_id = add_game(game_with_moves(40));
  settings.sequential_chunk_size = 10;
  ASSERT_TRUE(session->start_study(game_id, settings, std::string("sequential_memorization")));
  EXPECT_EQ(info->text(), "Unknown vs Unknown - Memorize 10 moves");
  EXPECT_EQ(feedback_text(), "Memorize 10 moves, then place them on Board 2");
  // This mode borrows the back button under another text, and ending the session has to undo that.
  EXPECT_EQ(text_of(back_button), "◀ Prev Chunk");
  EXPECT_TRUE(back_button->isEnabled());
  EXPECT_EQ(hint_items(session->diagram_window()->canvas()), 0);  // no Board 1 hint here

  // Stops one short of the chunk, because the tenth move gives a different message.
  for (int i = 0; i < 9; ++i) guess_right();
  EXPECT_EQ(feedback_text(), "Correct! Move 9 placed. 9/10 moves in chunk.");
  guess_right();
  EXPECT_EQ(feedback_text(), "Chunk completed! Move 10 placed. Memorize next 10 moves");

  for (int i = 0; i < 3; ++i) guess_right();
  EXPECT_EQ(session->board2()->navigation_move_index, 13);
  // With 13 moves placed, the step goes back to the start of the current chunk at 10, not ten
  // moves back to 3.
  nav[1]->click();  // "◀◀" with fewer than 10 moves beyond the chunk's start
  EXPECT_EQ(session->controller()->played_moves.size(), 10u);
  EXPECT_EQ(feedback_text(), "Returned to chunk 11-20. 0/10 moves placed.");
  const auto [black_captured, white_captured] = session->board2()->board.get_captures();
  // Every placed move adds one stone and captures take stones off, so stones on the canvas plus
  // captured stones must equal the 10 moves played.
  EXPECT_EQ(canvas->find_withtag("stone").size() + black_captured + white_captured, 10u);

  // Finishing restores the second button of row 2.
  finish->click();
  EXPECT_EQ(text_of(back_button), "◀ Back");
  EXPECT_FALSE(back_button->isEnabled());
}

TEST_F(StudySessionTest, AChunkPlacedAgainCountsEachMoveOfTheGameOnce) {
  // 22 moves in chunks of 10: the second chunk is taken back after 4 moves ("◀ Prev Chunk") and
  // placed again. The record counts 22 guessed moves (100 % completion), not 26.
  game_id = add_game(game_with_moves(22));
  settings.sequential_chunk_size = 10;
  ASSERT_TRUE(session->start_study(game_id, settings, std::string("sequential_memorization")));
  // One full chunk of 10 and 4 moves of the second; taking that chunk back returns the index from
  // 14 to 10.
  for (int i = 0; i < 14; ++i) guess_right();
  back_button->click();
  ASSERT_EQ(session->controller()->current_move_index, 10);
  guess_wrong();  // a practice click still counts as an attempt
  for (int i = 0; i < 12; ++i) guess_right();
  // Moves 11 to 14 are placed twice but counted once: 14 from the first pass plus the 8 new moves
  // 15 to 22. Attempts count every click: 14 + 1 + 12 = 27.
  EXPECT_EQ(session->successful_moves(), 22);
  EXPECT_EQ(session->total_attempts(), 27);
  ASSERT_TRUE(session->controller()->is_game_completed());
  scheduler.advance(2000);
  const Row row = session_row();
  EXPECT_EQ(row.int_or("Total_Moves", -1), 22);
  EXPECT_EQ(row.int_or("Moves_Guessed", -1), 22);
  // Move 11 was right at first try in the first pass, so the wrong click before placing it again
  // does not take that success away.
  EXPECT_EQ(row.int_or("First_Try_Success", -1), 22);
  EXPECT_DOUBLE_EQ(row.double_or("Completion_Percent", -1), 100.0);
}

TEST_F(StudySessionTest, ViewGameOffersTheLimitedMovesClickByClick) {
  game_id = add_game(game_with_moves(200));
  // The limit is read from the stored settings when viewing starts. It cuts the 200 moves to 50,
  // which are all loaded at once while the board still shows none.
  db.set_setting("view_moves_limit", "50");
  ASSERT_TRUE(session->view_game(game_id, settings));
  EXPECT_TRUE(session->view_mode());
  EXPECT_EQ(session->controller()->played_moves.size(), 50u);
  EXPECT_EQ(session->board2()->navigation_move_index, 0);
  EXPECT_TRUE(canvas->find_withtag("stone").empty());
  EXPECT_TRUE(auto_button->isEnabled());
  EXPECT_EQ(text_of(back_button), "◀ Back");

  // A real click on move 1's point (0, 0): 550 px board, margin 20.
  QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(attempts->text(), "Correct: 1/1 (100%)");
  // A wrong click shows the circle and the move half a second later.
  session->view_on_board_click(18, 18);
  session->view_on_board_click(18, 18);  // ignored while the answer is pending
  EXPECT_EQ(session->board2()->navigation_move_index, 1);
  EXPECT_EQ(canvas->find_withtag("wrong_click").size(), 1u);
  // After the delay the correct move is played anyway, so the replay goes on from 1 to 2 and the
  // score becomes 1 of 2. Had the second click counted, it would read 1 of 3.
  scheduler.advance(500);
  EXPECT_EQ(session->board2()->navigation_move_index, 2);
  EXPECT_TRUE(canvas->find_withtag("wrong_click").empty());
  EXPECT_EQ(attempts->text(), "Correct: 1/2 (50%)");
  // Pausing and resuming leaves the replay where it stands.
  pause->click();
  pause->click();
  EXPECT_EQ(session->board2()->navigation_move_index, 2);
  EXPECT_EQ(canvas->find_withtag("stone").size(), 2u);

  // Two moves are already shown, so this plays the 48 left. With the one earlier hit that makes 49
  // right out of 50, or 98%.
  for (int i = 2; i < 50; ++i) {
    const DiagramMove move = session->controller()->played_moves[static_cast<std::size_t>(i)];
    session->view_on_board_click(move.x, move.y);
  }
  EXPECT_EQ(attempts->text(), "Correct: 49/50 (98%)");
  EXPECT_TRUE(prompts.calls().empty());
  // Clicking past the last move opens a prompt; the list was empty until here, so reaching the end
  // alone opens none.
  session->view_on_board_click(0, 0);
  ASSERT_EQ(prompts.calls().size(), 1u);
  EXPECT_EQ(prompts.last().kind, PromptKind::Info);
  EXPECT_EQ(prompts.last().title, "End");
  EXPECT_EQ(prompts.last().text, "No more moves to guess!");

  back_button->click();
  EXPECT_FALSE(session->is_studying());
  EXPECT_FALSE(auto_button->isEnabled());
  // Guesses made while viewing are scored on the label but do not enter the session record as
  // attempts.
  EXPECT_EQ(session_row().int_or("Moves_Attempted", -1), 0);
}

TEST_F(StudySessionTest, ViewGameAutoPlay) {
  game_id = add_game(game_with_moves(12));
  // The delay between automatic steps, in milliseconds, is read from the stored settings.
  db.set_setting("view_auto_delay", "300");
  ASSERT_TRUE(session->view_game(game_id, settings));

  auto_button->click();
  EXPECT_EQ(text_of(auto_button), "⏸ Pause");
  EXPECT_EQ(session->board2()->navigation_move_index, 1);  // one step at once
  scheduler.advance(300);
  EXPECT_EQ(session->board2()->navigation_move_index, 2);
  auto_button->click();
  EXPECT_EQ(text_of(auto_button), "▶ Auto");
  // Enough time for ten steps, so an unchanged index proves that pausing stopped the pending one.
  scheduler.advance(3000);
  EXPECT_EQ(session->board2()->navigation_move_index, 2);

  auto_button->click();
  // Starting again steps from 2 to 3 at once and needs nine more delays to reach move 12. The
  // surplus time checks that playing stops by itself at the end.
  scheduler.advance(300 * 20);
  EXPECT_EQ(session->board2()->navigation_move_index, 12);
  EXPECT_FALSE(session->view_auto_playing());
  EXPECT_EQ(text_of(auto_button), "▶ Auto");
}

TEST_F(StudySessionTest, PauseKeepsTheClockAndRefusesGuesses) {
  game_id = add_game(game_with_moves(30));
  ASSERT_TRUE(session->start_study(game_id, settings));
  guess_right();
  // One second counted at the start plus four ticks gives 00:05.
  scheduler.advance(4000);
  EXPECT_EQ(clock->text(), "Time: 00:05");

  pause->click();
  EXPECT_EQ(text_of(pause), "▶ Resume");
  EXPECT_EQ(feedback_text(), "Session Paused - Use navigation buttons to review moves");
  EXPECT_TRUE(nav[2]->isEnabled());
  nav[2]->click();  // back one move while paused
  // Navigation moves only what Board 2 shows; the move played before the pause is back on the
  // board after resuming.
  EXPECT_EQ(session->board2()->navigation_move_index, 0);
  scheduler.advance(10000);
  EXPECT_EQ(clock->text(), "Time: 00:05");
  // A guess during the pause is answered with a message and leaves the attempt count at 1.
  guess_right();
  EXPECT_EQ(feedback_text(), "Game is paused - Resume to continue guessing");
  EXPECT_EQ(session->total_attempts(), 1);

  pause->click();
  EXPECT_EQ(text_of(pause), "⏸ Pause");
  EXPECT_EQ(feedback_text(), "Session Resumed - Continue guessing moves");
  EXPECT_FALSE(nav[2]->isEnabled());
  EXPECT_EQ(canvas->find_withtag("stone").size(), 1u);  // every played move again
  // The clock goes on from 5 to 6, so the 10 seconds spent paused are not added.
  scheduler.advance(1000);
  EXPECT_EQ(clock->text(), "Time: 00:06");
}

// Needs no fixture because clock_text is static. The cases sit on both sides of the hour: 3599
// still has two fields, 3600 has three, and 3725 is 3600 + 2 * 60 + 5.
TEST(StudySessionClock, ShowsHoursOnlyPastAnHour) {
  struct Case {
    int seconds;
    const char* text;
  };
  for (const Case c : {Case{1, "Time: 00:01"},
                       {3599, "Time: 59:59"},
                       {3600, "Time: 01:00:00"},
                       {3725, "Time: 01:02:05"}}) {
    EXPECT_EQ(GameStudySession::clock_text(c.seconds).toStdString(), c.text);
  }
}

TEST_F(StudySessionTest, ClosingTheDiagramWindowFinishesTheSession) {
  game_id = add_game(game_with_moves(30));
  ASSERT_TRUE(session->start_study(game_id, settings));
  guess_right();
  guess_wrong();
  guess_right();
  // QPointer becomes null when its object is destroyed, so the test can check the deletion without
  // touching a dangling pointer.
  QPointer<DiagramWindow> diagram = session->diagram_window();
  ASSERT_TRUE(diagram);
  diagram->close();
  // Delivers the window's deferred deletion, which would otherwise wait for an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(diagram.isNull());
  EXPECT_FALSE(session->is_studying());
  EXPECT_EQ(games_panel_shown, 1);
  const Row row = session_row();
  // Completed_At is set although only 2 of the 30 moves were guessed: it marks the end of the
  // session, not of the game.
  EXPECT_FALSE(row.is_null("Completed_At"));
  EXPECT_EQ(row.int_or("Moves_Attempted", -1), 3);
  EXPECT_EQ(row.int_or("Moves_Guessed", -1), 2);
  EXPECT_EQ(row.int_or("First_Try_Success", -1), 1);
}

TEST_F(StudySessionTest, ThirtyGuessesWithTwentyCorrectOnA250MoveGame) {
  game_id = add_game(game_with_moves(250));
  ASSERT_TRUE(session->start_study(game_id, settings));
  for (int i = 0; i < 20; ++i) {
    // Ten of the twenty moves get a wrong click first. That makes 30 attempts, 20 guessed moves
    // and 10 first-try successes, and 20 of 250 moves is 8%.
    if (i % 2 == 0) guess_wrong();
    guess_right();
  }
  finish->click();
  const Row row = session_row();
  EXPECT_EQ(row.int_or("Total_Moves", -1), 250);
  EXPECT_EQ(row.int_or("Moves_Attempted", -1), 30);
  EXPECT_EQ(row.int_or("Moves_Guessed", -1), 20);
  EXPECT_EQ(row.int_or("First_Try_Success", -1), 10);
  EXPECT_DOUBLE_EQ(row.double_or("Completion_Percent", -1), 8.0);
}

TEST_F(StudySessionTest, GamesThatCannotBeStudiedAreRefusedCleanly) {
  struct Case {
    const char* name;
    const char* sgf;
    const char* message;
  };
  const Case cases[] = {
      {"no moves", "(;GM[1]SZ[19]PB[A]PW[B])",
       "Failed to start study: The game record has no moves to study"},
      {"board of 21", "(;GM[1]SZ[21];B[aa];W[bb])",
       "Failed to start study: The board is 21x21; only boards up to 19x19 can be studied"},
      {"broken record", "this is no game record",
       "Failed to start study: The game record has no moves to study"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.clear();
    // Storing accepts even text that is no game record; the refusal comes when the study is
    // started.
    const std::int64_t id = add_game(c.sgf);
    EXPECT_FALSE(session->start_study(id, settings));
    ASSERT_EQ(prompts.calls().size(), 1u);
    EXPECT_EQ(prompts.last().kind, PromptKind::Error);
    EXPECT_EQ(prompts.last().title, "Error");
    EXPECT_EQ(prompts.last().text, c.message);
    EXPECT_FALSE(session->is_studying());
    // A refused game must leave nothing behind: no session row, no enabled button and no scheduled
    // callback.
    EXPECT_TRUE(db.get_game_sessions(id).empty());
    EXPECT_FALSE(pause->isEnabled());
    EXPECT_EQ(scheduler.pending(), 0u);
  }
  // Deliver deferred deletions first, so that a diagram window already due for deletion is not
  // counted as left over.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(host.findChildren<DiagramWindow*>().isEmpty());
  EXPECT_EQ(study_panel_shown, 0);

  prompts.clear();
  // No selection and an id that is not stored are different cases, each with its own message.
  EXPECT_FALSE(session->start_study(std::nullopt, settings));
  EXPECT_FALSE(session->start_study(987654, settings));
  ASSERT_EQ(prompts.calls().size(), 2u);
  EXPECT_EQ(prompts.calls()[0].text, "Please select a game first");
  EXPECT_EQ(prompts.calls()[1].text, "Game not found");
}

TEST_F(StudySessionTest, SettingsChangedDuringAStudy) {
  game_id = add_game(game_with_moves(30));
  ASSERT_TRUE(session->start_study(game_id, settings));
  guess_right();
  StudyGamesSettings changed = settings;
  // The changes go into a copy, so the session learns of them through apply_settings and not
  // through the settings object it was started with.
  changed.hint_board1_enabled = false;
  changed.hint_board2_after = 1;
  changed.board2_size = 600;
  session->apply_settings(changed);
  EXPECT_FALSE(session->controller()->hint_board1_enabled);
  EXPECT_EQ(windows_positioned, 2) << "the windows are placed again for the new size";
  // The board keeps to its canvas (550 pixels here, with the coordinates' margin).
  EXPECT_EQ(session->board2()->geometry.size, 550);
  // The numbers fit the canvas: 18 gaps of 27 pixels plus two margins of 31 make 548, while gaps
  // of 28 would need 566.
  EXPECT_EQ(session->board2()->geometry.cell, 27);
  EXPECT_EQ(session->board2()->renderer->margin, 31);
  guess_right();  // the next move brings no Board 1 hint
  EXPECT_EQ(hint_items(session->diagram_window()->canvas()), 0);
  guess_wrong();  // one attempt now brings the Board 2 hint
  EXPECT_EQ(hint_items(canvas), 1);
  // When the canvas changes size, the board follows it (the canvas calls this when shown).
  canvas->resize(600, 600);
  session->board2()->fit_to_canvas();
  // With the same margin, 18 gaps of 29 need 584 of the 600 pixels, and gaps of 30 would need 602.
  EXPECT_EQ(session->board2()->geometry.cell, 29);
  EXPECT_EQ(hint_items(canvas), 1) << "the hint is drawn again at the new size";
}

TEST_F(StudySessionTest, ConfigurationDialogsStoreOnlyOnSave) {
  GuessNextMoveDialog guess(&host, db, settings);
  EXPECT_TRUE(guess.both_button()->isChecked());
  EXPECT_EQ(guess.initial_hint_box()->value(), 5);
  guess.white_button()->setChecked(true);
  guess.initial_hint_box()->setValue(7);
  // QSpinBox limits a value to its range instead of refusing it, so 9 is held as 5 and that is
  // what gets saved.
  guess.reduce_box()->setValue(9);  // above the range: 5
  guess.auto_place_box()->setValue(0);
  guess.reject();
  // Rejecting writes nothing, so the stored value is still "both". The fallback "?" would show up
  // if the setting were absent.
  EXPECT_EQ(db.get_setting_or("play_as_color", "?"), "both");
  // The boxes kept their values after the rejection. Saving writes them to the database and also
  // to the settings object passed to the dialog, so both must agree.
  guess.save();
  EXPECT_EQ(db.get_setting_or("play_as_color", "?"), "white");
  EXPECT_EQ(db.get_setting_or("guess_initial_hint_size", "?"), "7");
  EXPECT_EQ(db.get_setting_or("guess_hint_reduce_per_attempt", "?"), "5");
  EXPECT_EQ(db.get_setting_or("guess_auto_place_after", "?"), "0");
  EXPECT_EQ(settings.play_as_color, "white");
  EXPECT_EQ(settings.guess_auto_place_after, 0);

  SequentialDialog sequential(&host, db, settings);
  EXPECT_EQ(sequential.chunk_size_box()->value(), 10);
  sequential.chunk_size_box()->setValue(2);  // below the range: 5
  sequential.save();
  EXPECT_EQ(db.get_setting_or("sequential_chunk_size", "?"), "5");
  EXPECT_EQ(settings.sequential_chunk_size, 5);
}

}  // namespace
}  // namespace vemu::testing
