/*
 * Checks the built-in lessons twice: as Go, by replaying each variation move by move on a board,
 * and as data, by storing them in a database and comparing what comes back.
 */
#include "storage/lessons/starter_lessons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

#include "core/board/go_board.h"

namespace vemu {
namespace {

TEST(StarterLessonsTest, EveryVariationIsALegalCornerSequenceWithoutCaptures) {
  const auto lessons = starter_lessons();
  ASSERT_GE(lessons.size(), 3u);
  for (const LessonData& lesson : lessons) {
    SCOPED_TRACE(lesson.title);
    // English and Ukrainian titles, one after the other.
    EXPECT_NE(lesson.title.find(" / "), std::string::npos);
    EXPECT_GE(lesson.variations.size(), 3u);
    EXPECT_LE(lesson.variations.size(), 5u);
    for (std::size_t v = 0; v < lesson.variations.size(); ++v) {
      SCOPED_TRACE(v);
      const auto& moves = lesson.variations[v].moves;
      EXPECT_GE(moves.size(), 4u);
      EXPECT_FALSE(lesson.variations[v].comment.empty());
      // A new board and point set per variation, so stones from one line cannot block or capture
      // in the next.
      GoBoard board;
      std::set<std::pair<int, int>> points;
      for (std::size_t i = 0; i < moves.size(); ++i) {
        const VariationMove& move = moves[i];
        // Even indexes are Black, so each line starts with Black and alternates without passes.
        EXPECT_EQ(move.color, i % 2 == 0 ? "B" : "W") << "move " << i;
        // The upper right corner of the board.
        EXPECT_TRUE(move.x >= 10 && move.x <= 19 && move.y >= 1 && move.y <= 10) << "move " << i;
        // insert() reports false for a point already in the set.
        EXPECT_TRUE(points.insert({move.x, move.y}).second) << "move " << i << " repeats a point";
        EXPECT_TRUE(board.set_stone(move.x, move.y,
                                    move.color == "B" ? Stone::black() : Stone::white()))
            << "move " << i;
      }
      EXPECT_EQ(board.get_captures(), std::make_pair(0, 0));
    }
  }
}

TEST(StarterLessonsTest, StoredLessonsReadBackUnchanged) {
  // The process id keeps test runs going on at the same time apart. Ids are reused, so an old file
  // is removed first.
  const auto path = std::filesystem::temp_directory_path() / ("starter_lessons_test_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  LessonsDatabase db(path);
  add_starter_lessons(db);
  const auto lessons = starter_lessons();
  const auto rows = db.get_all_lessons();
  // Stops the test on a mismatch, because the loop indexes both lists with the same i. It also
  // expects rows in the order the lessons were added.
  ASSERT_EQ(rows.size(), lessons.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].text_or("title", ""), lessons[i].title);
    const auto record = db.get_lesson(rows[i].int_or("id", 0));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->variations, lessons[i].variations);
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vemu
