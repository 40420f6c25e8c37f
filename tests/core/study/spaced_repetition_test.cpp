/*
 * Checks which game repetitions fall into a numbered session, how sessions and previews are
 * printed, and how the hint settings for repetitions are looked up, changed and stored as JSON.
 * The schedule tests feed a list of game ids to a const schedule and compare the sessions, often
 * in the short text made by describe. The hint tests pass a configuration through to_json and
 * from_json and compare the results.
 */
#include "core/study/spaced_repetition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemu {
namespace {

// Sessions written as text, e.g. "C1[0] B2[1]", with games A, B, C... standing for ids 1, 2, 3...
std::string describe(const StudySession& session) {
  std::string text;
  for (const auto& slot : session.slots) {
    if (!text.empty()) {
      text += ' ';
    }
    // Id 1 becomes A and id 3 becomes C, so the text is readable for ids 1 to 26.
    text += static_cast<char>('A' + slot.game_id - 1);
    text += std::to_string(slot.repetition_number) + "[" + std::to_string(slot.slot_index) + "]";
  }
  return text;
}

// The ids run from 1 without gaps, which is what the letters in describe count on.
std::vector<std::int64_t> ids(int count) {
  std::vector<std::int64_t> result;
  for (int i = 1; i <= count; ++i) {
    result.push_back(i);
  }
  return result;
}

// Game g has repetition r in session g + r - 1, at slot index r - 1. For example, game B (2) has
// its fifth repetition in session 6, at index 4. The newest game comes first in a session.
TEST(SpacedRepetitionScheduleTest, FiveByFiveOverFiveGames) {
  const SpacedRepetitionSchedule schedule(5, 5);
  const std::vector<std::string> expected = {
      "A1[0]",
      "B1[0] A2[1]",
      "C1[0] B2[1] A3[2]",
      "D1[0] C2[1] B3[2] A4[3]",
      "E1[0] D2[1] C3[2] B4[3] A5[4]",
      "E2[1] D3[2] C4[3] B5[4]",
      "E3[2] D4[3] C5[4]",
      "E4[3] D5[4]",
      "E5[4]",
      "",
  };
  const auto sessions = schedule.generate_preview(10, ids(5));
  ASSERT_EQ(sessions.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sessions[i].session_number, static_cast<int>(i) + 1);
    EXPECT_EQ(describe(sessions[i]), expected[i]) << "session " << i + 1;
  }
  // The last game starts in session 5 and needs four more sessions, 5 + 5 - 1 = 9, which is why
  // the tenth preview is empty.
  EXPECT_EQ(schedule.calculate_total_sessions_needed(5), 9);
  // A sixth game fills slot 0 of session 6, which stays unused when there are five games.
  EXPECT_EQ(describe(schedule.generate_session(6, ids(6))).substr(0, 5), "F1[0]");
}

// When new games run out, the remaining slots keep their indices instead of moving up. Session 4
// has no fourth game to introduce, so its first entry is C2 at index 1.
TEST(SpacedRepetitionScheduleTest, FiveByFiveOverThreeGames) {
  const SpacedRepetitionSchedule schedule(5, 5);
  const auto sessions = schedule.generate_preview(8, ids(3));
  const std::vector<std::size_t> sizes = {1, 2, 3, 3, 3, 2, 1, 0};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(sessions[i].slots.size(), sizes[i]) << "session " << i + 1;
  }
  EXPECT_EQ(describe(sessions[3]), "C2[1] B3[2] A4[3]");
  EXPECT_EQ(describe(sessions[5]), "C4[3] B5[4]");
  EXPECT_EQ(describe(sessions[6]), "C5[4]");
}

// The smaller number of the scheme limits the repetitions. Three by five stops at repetition 3,
// and five by two shows each game twice, so six games need 6 + 2 - 1 = 7 sessions.
TEST(SpacedRepetitionScheduleTest, UnevenSchemes) {
  const SpacedRepetitionSchedule three_by_five(3, 5);
  for (const auto& session : three_by_five.generate_preview(12, ids(8))) {
    for (const auto& slot : session.slots) {
      EXPECT_LE(slot.repetition_number, 3);
    }
  }
  const SpacedRepetitionSchedule five_by_two(5, 2);
  const auto sessions = five_by_two.generate_preview(8, ids(6));
  // Session 1 has one game and session 7 just the second showing of game F, so the full sessions
  // are 2 to 6.
  for (int s = 2; s <= 6; ++s) {
    EXPECT_EQ(sessions[static_cast<std::size_t>(s - 1)].slots.size(), 2u) << "session " << s;
  }
  EXPECT_EQ(describe(sessions[3]), "D1[0] C2[1]");
  EXPECT_EQ(describe(sessions[6]), "F2[1]");
  EXPECT_EQ(five_by_two.calculate_total_sessions_needed(6), 7);
}

// Ids 17 and 4 are deliberately out of numerical order: the schedule follows positions in the
// list, and the ids appear in the text alone.
TEST(SpacedRepetitionScheduleTest, PreviewTextAndDisplayForms) {
  const SpacedRepetitionSchedule schedule(2, 2);
  const std::vector<std::int64_t> games = {17, 4};
  EXPECT_EQ(schedule.format_session_preview(schedule.generate_preview(4, games)),
            "📅 Spaced Repetition Schedule: 2×2\n"
            "\n"
            "Session 1: Game #17 (#1)\n"
            "Session 2: Game #4 (#1), Game #17 (#2)\n"
            "Session 3: Game #4 (#2)\n"
            "Session 4: ⚠ No games (need more games in database)");
  const auto session = schedule.generate_session(2, games);
  EXPECT_EQ(session.to_string(), "Session 2: 2 games");
  EXPECT_EQ(session.slots[1].to_string(), "Game#17 (rep 2)");
}

TEST(SpacedRepetitionScheduleTest, EmptyGameListGivesEmptySessions) {
  const SpacedRepetitionSchedule schedule;
  EXPECT_TRUE(schedule.generate_session(1, {}).slots.empty());
}

// The first four defaults differ, and from the fifth on each entry is {0, true}. Lookup counts
// repetitions from 1 and gives the same {0, true} outside the list, here for 0 and for 4 of 3.
TEST(SRHintConfigTest, DefaultsByNumberOfRepetitions) {
  using Hint = SRHintConfig::Hint;
  EXPECT_EQ(SRHintConfig().to_json(), "[[5, true], [7, true], [8, true], [10, false], [0, true]]");
  EXPECT_EQ(SRHintConfig(3).hints, (std::vector<Hint>{{5, true}, {7, true}, {8, true}}));
  const SRHintConfig seven(7);
  EXPECT_EQ(seven.hints,
            (std::vector<Hint>{
                {5, true}, {7, true}, {8, true}, {10, false}, {0, true}, {0, true}, {0, true}}));
  EXPECT_EQ(SRHintConfig(3).get_hint_for_repetition(4), (Hint{0, true}));
  EXPECT_EQ(SRHintConfig(3).get_hint_for_repetition(0), (Hint{0, true}));
  EXPECT_EQ(SRHintConfig(0).to_json(), "[]");
}

TEST(SRHintConfigTest, JsonRoundTripAndUpdates) {
  SRHintConfig config(4);
  // Repetitions count from 1, so this replaces the second pair, [7, true], with [3, false].
  config.update_hint(2, 3, false);
  config.update_hint(9, 1, false);  // outside the range: ignored
  EXPECT_EQ(config.to_json(), "[[5, true], [3, false], [8, true], [10, false]]");
  const auto read = SRHintConfig::from_json(config.to_json());
  EXPECT_EQ(read, config);
  EXPECT_EQ(read.repetitions(), 4);
  EXPECT_EQ(read.get_hint_for_repetition(5), (SRHintConfig::Hint{0, true}));
  EXPECT_EQ(SRHintConfig::from_json("[ [6,false] ,[0,true]]").to_json(), "[[6, false], [0, true]]");
  // A number written as 7.0 is read as 7, and 1 and 0 are accepted as flags; writing normalises
  // them to true and false.
  EXPECT_EQ(SRHintConfig::from_json("[[7.0, 1], [3, 0]]").to_json(), "[[7, true], [3, false]]");
}

// The texts fail in different ways: no JSON at all, an object instead of a list, a pair too short
// or too long, and a wrong kind in either place. All must surface as the same exception type.
TEST(SRHintConfigTest, MalformedJsonIsRejected) {
  for (const char* text :
       {"not json", "{\"a\": 1}", "[[5]]", "[[5, null]]", "[[\"5\", true]]", "[[5, true, 1]]"}) {
    EXPECT_THROW(SRHintConfig::from_json(text), std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace vemu
