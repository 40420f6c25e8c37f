/*
 * Runs the lesson store against a real SQLite file in a temporary directory. Tests save and read
 * lessons through LessonsDatabase, then open a second, raw SQLite connection on the same path,
 * either to check the tables or to set up a state they could not easily reach through the class. A
 * manual clock supplies the time, so stored timestamps can be compared as exact strings. The
 * upgrade tests write an old-layout file first, because constructing LessonsDatabase is what
 * converts it.
 */
#include "storage/lessons/lessons_database.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/util/clock.h"
#include "core/util/iso_time.h"

namespace vemu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test its own directory, database path and clock. No database is opened here, so a
// test can still decide what the file holds before LessonsDatabase first sees it.
class LessonsDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the directory name keeps the tests of this fixture from sharing a file.
    dir_ = fs::temp_directory_path() /
           ("lessons_db_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left, since TearDown would not have run then. A
    // leftover database would break the checks on created_file() and on ids starting at 1.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Only the path is set. The file appears when LessonsDatabase or write_version1_file() creates
    // it.
    path_ = dir_ / "joseki_lessons.db";
    // The fraction is part of the expected strings, so timestamps must keep all six digits when
    // stored.
    clock_.set(*parse_iso_local("2025-10-31T14:05:09.123456"));
  }
  // The locals of a test body are destroyed before this runs, so its connections are closed by the
  // time the directory goes.
  void TearDown() override { fs::remove_all(dir_); }

  // Fills the four fields that create_lesson() insists on (title, difficulty, category and
  // creator), so a test only spells out what it varies.
  static LessonData lesson(const std::string& title, const std::string& difficulty = "10-6 kyu",
                           std::vector<LessonVariation> variations = {}) {
    LessonData data;
    data.title = title;
    data.difficulty = difficulty;
    data.category = "4-4 Point";
    data.creator = "Teacher";
    data.variations = std::move(variations);
    return data;
  }

  // Fields not set here keep the defaults of LessonVariation, and a comparison with a variation
  // read back relies on that.
  static LessonVariation variation(std::vector<VariationMove> moves, std::string comment = "") {
    LessonVariation v;
    v.moves = std::move(moves);
    v.comment = std::move(comment);
    return v;
  }

  // Opens a separate connection, read-only by SQLiteCpp's default, so it sees only what
  // LessonsDatabase has committed. The file must already exist, and the query must yield a row.
  std::int64_t count(const std::string& sql) const {
    SQLite::Database db(path_.string());
    return db.execAndGet(sql).getInt64();
  }

  // Keeps the order of the rows, so comparing the result checks sorting as well as content.
  static std::vector<std::string> titles(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& row : rows) {
      out.push_back(row.text_or("title", ""));
    }
    return out;
  }

  // A file in the older layout: variations as required JSON move lists, no SGF column.
  void write_version1_file() const {
    // OPEN_CREATE is needed because SetUp leaves no file. Call this before constructing
    // LessonsDatabase, or the CREATE TABLE statements would meet tables that already exist.
    SQLite::Database db(path_.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(
        "CREATE TABLE lessons (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, "
        "description TEXT, difficulty TEXT NOT NULL, category TEXT NOT NULL, creator TEXT NOT "
        "NULL, created_date TEXT NOT NULL, modified_date TEXT, tags TEXT, notes TEXT, "
        "is_active INTEGER DEFAULT 1, order_index INTEGER DEFAULT 0)");
    db.exec(
        "CREATE TABLE lesson_variations (id INTEGER PRIMARY KEY AUTOINCREMENT, lesson_id "
        "INTEGER NOT NULL, variation_moves TEXT NOT NULL, variation_comment TEXT, order_index "
        "INTEGER DEFAULT 0, FOREIGN KEY (lesson_id) REFERENCES lessons(id) ON DELETE CASCADE)");
    // The first row of a new AUTOINCREMENT table gets id 1, which the variations below use as
    // their lesson_id.
    db.exec(
        "INSERT INTO lessons (title, difficulty, category, creator, created_date, order_index) "
        "VALUES ('Old', '5-1 kyu', 'Opening', 'Teacher', '2024-01-01T10:00:00', 1)");
    // Three cases for the upgrade: a readable move list, text that is not JSON, and a row without
    // moves. The comment ends in "]" because that character closes a value in SGF and has to be
    // escaped on conversion.
    db.exec(
        "INSERT INTO lesson_variations (lesson_id, variation_moves, variation_comment, "
        "order_index) VALUES (1, '[[\"B\", 16, 4], [\"W\", 17, 6]]', 'approach]', 0), "
        "(1, 'not json', NULL, 1), (1, '', NULL, 2)");
  }

  // Binary mode avoids newline translation, so two results are equal only if the file did not
  // change by a single byte.
  std::string file_bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
  fs::path path_;
  ManualClock clock_;
};

// A new lesson gets the highest order_index plus one, and lessons with equal numbers are listed
// with the newest first.
TEST_F(LessonsDatabaseTest, OrderIndexGrowsAndEqualOrderListsNewestFirst) {
  LessonsDatabase db(path_, clock_);
  EXPECT_TRUE(db.created_file());
  const auto first = db.create_lesson(lesson("First"));
  // Gives the second lesson a later timestamp, so that the two differ in age once their order
  // numbers are equal.
  clock_.advance(1s);
  const auto second = db.create_lesson(lesson("Second"));
  // Dereferences the result of get_lesson(), so the id must exist. The fallback -1 matches no
  // expected number, so a missing column fails the check.
  auto order_of = [&](std::int64_t id) {
    return db.get_lesson(id)->lesson.int_or("order_index", -1);
  };
  EXPECT_EQ(order_of(first), 1);
  EXPECT_EQ(order_of(second), 2);

  {
    // Forces a tie that create_lesson() would not produce, since it numbers lessons upwards. The
    // inner block closes this connection before db is used again.
    SQLite::Database raw(path_.string(), SQLite::OPEN_READWRITE);
    raw.exec("UPDATE lessons SET order_index = 7");
  }
  EXPECT_EQ(titles(db.get_all_lessons()), (std::vector<std::string>{"Second", "First"}));
  clock_.advance(1s);
  // The highest number is 7, so the next is 8. Counting the lessons instead would give 3.
  EXPECT_EQ(order_of(db.create_lesson(lesson("Third"))), 8);
  // The file exists by now, so a second object on the same path reports that it did not create it.
  EXPECT_FALSE(LessonsDatabase(path_, clock_).created_file());
}

TEST_F(LessonsDatabaseTest, LessonRoundTripsWithVariationsCommentsAndFlags) {
  LessonsDatabase db(path_, clock_);
  // The "]" in the comment would end an SGF value early if it were stored unescaped, and the text
  // after it would be misread.
  LessonVariation tricky = variation({{"B", 16, 4}, {"W", 17, 6}, {"B", 14, 3}}, "Approach]");
  tricky.move_comments = {{1, "low approach"}};
  // Both values differ from "joseki" and "even", which a variation without them reads as, so a
  // lost value cannot pass for a default.
  tricky.side_flag = "better_white";
  tricky.position_eval = "slightly better for white";
  LessonData data = lesson("Corner", "1-3 dan", {variation({{"B", 4, 4}}), tricky});
  data.description = "A line";
  const auto id = db.create_lesson(data);

  const auto record = db.get_lesson(id);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->lesson.text_or("title", ""), "Corner");
  EXPECT_EQ(record->lesson.text_or("created_date", ""), "2025-10-31T14:05:09.123456");
  // A new lesson has equal creation and modification times; only a later update moves them apart.
  EXPECT_EQ(record->lesson.text_or("modified_date", ""), "2025-10-31T14:05:09.123456");
  EXPECT_EQ(record->lesson.int_or("is_active", 0), 1);
  ASSERT_EQ(record->variations.size(), 2u);
  EXPECT_EQ(record->variations[0], variation({{"B", 4, 4}}));
  EXPECT_EQ(record->variations[1], tricky);
  // An unknown id gives an empty result, not an exception.
  EXPECT_FALSE(db.get_lesson(id + 1));

  // The row's side flag wins over the one inside the text.
  {
    SQLite::Database raw(path_.string(), SQLite::OPEN_READWRITE);
    // Changes only the columns and leaves the stored variation text alone, so the two now
    // disagree. Variations are numbered from 0, so order_index 1 is the second one, tricky.
    raw.exec("UPDATE lesson_variations SET side_flag = 'better_black', position_eval = '' "
             "WHERE order_index = 1");
  }
  const auto reread = db.get_lesson(id);
  EXPECT_EQ(reread->variations[1].side_flag, "better_black");
  // The column decides here too: "even" comes back, not the "slightly better for white" that was
  // saved.
  EXPECT_EQ(reread->variations[1].position_eval, "even");
}

// An update replaces the variations as a whole but keeps the lesson's creator, creation time and
// place in the list.
TEST_F(LessonsDatabaseTest, UpdateKeepsCreatorAndCreationAndRenumbersVariations) {
  LessonsDatabase db(path_, clock_);
  const auto id =
      db.create_lesson(lesson("Old title", "10-6 kyu", {variation({{"B", 4, 4}}),
                                                        variation({{"B", 3, 4}}),
                                                        variation({{"B", 4, 3}})}));
  // 14:05:09 plus 90 seconds is 14:06:39, the modification time expected below.
  clock_.advance(90s);
  LessonData changed = lesson("New title", "5-1 kyu", {variation({{"B", 16, 16}}),
                                                       variation({{"B", 16, 17}})});
  // The update still succeeds with a different creator, but the value is ignored and "Teacher"
  // stays.
  changed.creator = "Someone else";
  EXPECT_TRUE(db.update_lesson(id, changed));

  const auto record = db.get_lesson(id);
  EXPECT_EQ(record->lesson.text_or("title", ""), "New title");
  EXPECT_EQ(record->lesson.text_or("difficulty", ""), "5-1 kyu");
  EXPECT_EQ(record->lesson.text_or("creator", ""), "Teacher");
  EXPECT_EQ(record->lesson.text_or("created_date", ""), "2025-10-31T14:05:09.123456");
  EXPECT_EQ(record->lesson.text_or("modified_date", ""), "2025-10-31T14:06:39.123456");
  EXPECT_EQ(record->lesson.int_or("order_index", 0), 1);
  ASSERT_EQ(record->variations.size(), 2u);
  EXPECT_EQ(record->variations[1].moves, (std::vector<VariationMove>{{"B", 16, 17}}));
  // Three old variations are replaced by two new ones. Appending would leave 5 rows, and
  // overwriting in place without deleting would leave 3.
  EXPECT_EQ(count("SELECT COUNT(*) FROM lesson_variations"), 2);
  // Numbering starts again at 0, so two variations end at 1.
  EXPECT_EQ(count("SELECT MAX(order_index) FROM lesson_variations"), 1);

  // Updating an unknown id returns false and must not insert a lesson, which the count after it
  // confirms.
  EXPECT_FALSE(db.update_lesson(id + 5, changed));
  EXPECT_EQ(count("SELECT COUNT(*) FROM lessons"), 1);
}

TEST_F(LessonsDatabaseTest, MissingRequiredFieldsAreRefused) {
  LessonsDatabase db(path_, clock_);
  // Each lambda has its own type, and a braced list in a range-for needs a single one. The unary
  // plus turns these captureless lambdas into the same function pointer type.
  for (auto clear : {+[](LessonData& d) { d.title.clear(); },
                     +[](LessonData& d) { d.difficulty.clear(); },
                     +[](LessonData& d) { d.category.clear(); },
                     +[](LessonData& d) { d.creator.clear(); }}) {
    // Starts from a complete lesson on each pass, so the exception can only come from the one
    // field just cleared.
    LessonData data = lesson("T");
    clear(data);
    EXPECT_THROW(db.create_lesson(data), std::invalid_argument);
  }
  // The refusal must leave no row behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM lessons"), 0);
}

TEST_F(LessonsDatabaseTest, DeleteLeavesNothingOfTheLessonBehind) {
  LessonsDatabase db(path_, clock_);
  // Created first in an empty database, so its id is 1. The queries below depend on that when they
  // use lesson_id <> 1 to mean the deleted lesson.
  const auto keep = db.create_lesson(lesson("Keep", "10-6 kyu", {variation({{"B", 4, 4}})}));
  const auto gone = db.create_lesson(
      lesson("Gone", "10-6 kyu", {variation({{"B", 4, 4}}), variation({{"B", 3, 4}})}));
  db.save_lesson_statistics(gone, "Student", 2, 6, 120, 2);
  db.save_lesson_statistics(keep, "Student", 0, 3, 60, 1);
  {
    SQLite::Database raw(path_.string(), SQLite::OPEN_READWRITE);
    // Adds one comment per variation, three in all. These rows refer to a variation and not to a
    // lesson, so the deletion has to reach two levels down; only the comment of the kept lesson's
    // single variation remains.
    raw.exec("INSERT INTO variation_comments (variation_id, move_number, comment_text) "
             "SELECT id, 1, 'note' FROM lesson_variations");
  }
  EXPECT_TRUE(db.delete_lesson(gone));
  // Deleting the same id again finds nothing and says so.
  EXPECT_FALSE(db.delete_lesson(gone));
  EXPECT_EQ(count("SELECT COUNT(*) FROM lesson_variations WHERE lesson_id <> 1"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM lesson_statistics WHERE lesson_id <> 1"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM variation_comments"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM lesson_statistics"), 1);
  EXPECT_EQ(titles(db.get_all_lessons()), std::vector<std::string>{"Keep"});
}

TEST_F(LessonsDatabaseTest, ListsFilterAndCountVariations) {
  LessonsDatabase db(path_, clock_);
  db.create_lesson(lesson("Empty", "1-3 dan"));
  db.create_lesson(lesson("Kyu", "10-6 kyu", {variation({{"B", 4, 4}})}));
  db.create_lesson(lesson("Dan", "1-3 dan", {variation({{"B", 4, 4}}), variation({{"B", 3, 3}})}));
  {
    SQLite::Database raw(path_.string(), SQLite::OPEN_READWRITE);
    // Written directly because create_lesson() stores lessons as active. The row matches the "1-3
    // dan" filter used below, so only its is_active value of 0 keeps it out of the lists.
    raw.exec("INSERT INTO lessons (title, difficulty, category, creator, created_date, "
             "is_active) VALUES ('Hidden', '1-3 dan', 'Other', 'Teacher', '2020-01-01', 0)");
  }
  const auto all = db.get_all_lessons();
  EXPECT_EQ(titles(all), (std::vector<std::string>{"Empty", "Kyu", "Dan"}));
  // A lesson without variations must still be listed, with a count of 0. An inner join on the
  // variations would drop it.
  EXPECT_EQ(all[0].int_or("variation_count", -1), 0);
  EXPECT_EQ(all[2].int_or("variation_count", -1), 2);
  EXPECT_EQ(titles(db.get_all_lessons("1-3 dan")), (std::vector<std::string>{"Empty", "Dan"}));
  // The filter compares the whole value: "1-3" does not find "1-3 dan".
  EXPECT_EQ(titles(db.get_all_lessons("1-3")), std::vector<std::string>{});
  // A blank difficulty counts as no filter, so all three active lessons match.
  EXPECT_EQ(titles(db.get_all_lessons(std::string(), "4-4 Point", "Teacher")).size(), 3u);
  EXPECT_TRUE(db.get_all_lessons({}, {}, "Admin").empty());
}

TEST_F(LessonsDatabaseTest, SearchMatchesTermsLiterally) {
  LessonsDatabase db(path_, clock_);
  LessonData percent = lesson("Corner at 50% strength");
  LessonData underscore = lesson("Other");
  underscore.tags = "star_point,approach";
  LessonData plain = lesson("Shape");
  // Bait for wildcard handling. If % and _ worked as in SQL LIKE, "0%" would match "Fifty0 moves"
  // and "star_" would match "STAR " with its space.
  plain.description = "Fifty0 moves; STAR points";
  db.create_lesson(percent);
  db.create_lesson(underscore);
  db.create_lesson(plain);

  // The terms cover title, tags and description, and show that case is ignored: "star" finds a
  // lower-case tag and an upper-case description. As a wildcard, "_" would match all three lessons
  // instead of one.
  const struct {
    std::string term;
    std::vector<std::string> expected;
  } cases[] = {
      {"50%", {"Corner at 50% strength"}},
      {"0%", {"Corner at 50% strength"}},
      {"star_", {"Other"}},
      {"star", {"Other", "Shape"}},
      {"_", {"Other"}},
      {"corner", {"Corner at 50% strength"}},
      {"x'); DROP TABLE lessons; --", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(titles(db.search_lessons(c.term)), c.expected) << c.term;
  }
  // All three lessons are still there, so the last term was handled as text and not run as SQL.
  EXPECT_EQ(count("SELECT COUNT(*) FROM lessons"), 3);
}

TEST_F(LessonsDatabaseTest, StatisticsRowHoldsTheRun) {
  LessonsDatabase db(path_, clock_);
  const auto id = db.create_lesson(lesson("L"));
  // The four numbers differ from one another, so values written to the wrong columns would show up
  // below.
  db.save_lesson_statistics(id, "Student", 4, 9, 305, 3);
  SQLite::Database raw(path_.string());
  // Names its columns, so the getColumn() indexes follow this list and not the order in the table.
  SQLite::Statement q(raw, "SELECT lesson_id, user_name, date_completed, errors_count, "
                           "total_repetitions, time_spent_seconds, variations_completed "
                           "FROM lesson_statistics");
  ASSERT_TRUE(q.executeStep());
  EXPECT_EQ(q.getColumn(0).getInt64(), id);
  EXPECT_EQ(q.getColumn(1).getString(), "Student");
  EXPECT_EQ(q.getColumn(2).getString(), "2025-10-31T14:05:09.123456");
  EXPECT_EQ(q.getColumn(3).getInt(), 4);
  EXPECT_EQ(q.getColumn(4).getInt(), 9);
  EXPECT_EQ(q.getColumn(5).getInt(), 305);
  EXPECT_EQ(q.getColumn(6).getInt(), 3);
  // A second step finds nothing: one call writes exactly one row.
  EXPECT_FALSE(q.executeStep());
}

TEST_F(LessonsDatabaseTest, VersionOneFileUpgradesOnceAndKeepsItsJsonColumnFilled) {
  write_version1_file();
  // The constructor converts the file, so everything read from here on has been through the
  // upgrade.
  LessonsDatabase db(path_, clock_);
  const auto old = db.get_lesson(1);
  ASSERT_TRUE(old);
  ASSERT_EQ(old->variations.size(), 3u);
  EXPECT_EQ(old->variations[0].moves, (std::vector<VariationMove>{{"B", 16, 4}, {"W", 17, 6}}));
  EXPECT_EQ(old->variations[0].comment, "approach]");
  // The old layout had no such columns, so upgraded variations read as "joseki" and "even".
  EXPECT_EQ(old->variations[0].side_flag, "joseki");
  EXPECT_EQ(old->variations[0].position_eval, "even");
  // The unreadable row stays without SGF text and reads as no moves; the empty list converts.
  EXPECT_TRUE(old->variations[1].moves.empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM lesson_variations WHERE variation_sgf IS NULL"), 1);
  EXPECT_TRUE(old->variations[2].moves.empty());

  const auto bytes = file_bytes();
  LessonsDatabase again(path_, clock_);
  // Opening an already upgraded file must write nothing, otherwise every start would change it.
  EXPECT_EQ(file_bytes(), bytes);
  {
    SQLite::Database raw(path_.string());
    SQLite::Statement columns(raw, "SELECT name FROM pragma_table_info('lesson_variations')");
    std::vector<std::string> names;
    while (columns.executeStep()) {
      names.push_back(columns.getColumn(0).getString());
    }
    // The five old columns keep their places and the three new ones follow them.
    EXPECT_EQ(names, (std::vector<std::string>{"id", "lesson_id", "variation_moves",
                                               "variation_comment", "order_index",
                                               "variation_sgf", "side_flag", "position_eval"}));
  }

  const auto id = again.create_lesson(lesson("New", "5-1 kyu", {variation({{"B", 4, 4}})}));
  EXPECT_EQ(id, 2);
  SQLite::Database raw(path_.string());
  // The older layout declares variation_moves NOT NULL, so a lesson added after the upgrade still
  // needs the JSON list beside its SGF text.
  EXPECT_EQ(raw.execAndGet("SELECT variation_moves FROM lesson_variations WHERE lesson_id = 2")
                .getString(),
            R"([["B",4,4]])");
  EXPECT_EQ(again.get_lesson(id)->variations[0].moves,
            (std::vector<VariationMove>{{"B", 4, 4}}));
}

TEST_F(LessonsDatabaseTest, FailedUpgradeLeavesTheFileAsItWas) {
  write_version1_file();
  {
    SQLite::Database raw(path_.string(), SQLite::OPEN_READWRITE);
    // Makes any UPDATE of a variation row fail, so the upgrade breaks off when it tries to fill in
    // the converted text.
    raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON lesson_variations "
             "BEGIN SELECT RAISE(ABORT, 'read-only variations'); END");
  }
  // Taken after the trigger is in place and its connection closed, so the trigger belongs to the
  // expected bytes.
  const auto bytes = file_bytes();
  EXPECT_THROW(LessonsDatabase(path_, clock_), std::runtime_error);
  // Columns added before the failure must be gone as well, which requires the whole upgrade to run
  // as one transaction.
  EXPECT_EQ(file_bytes(), bytes);
}

}  // namespace
}  // namespace vemu
