#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/sgf/sgf_utils.h"
#include "core/util/clock.h"
#include "storage/sqlite_row.h"

namespace SQLite {
class Database;
}

namespace vemu {

// One variation of a lesson: the moves (colour "B"/"W", 1-based x and y) with the overall
// comment, the comments of single moves (0-based move index → text), the side flag ("joseki",
// "better_black" or "better_white") and the evaluation of the final position. The same record is
// written by create_lesson/update_lesson and read back by get_lesson.
struct LessonVariation {
  std::vector<VariationMove> moves;
  std::string comment;
  MoveComments move_comments;
  std::string side_flag = "joseki";
  std::string position_eval = "even";

  bool operator==(const LessonVariation&) const = default;
};

// What create_lesson and update_lesson take. Title, difficulty, category and creator are
// required (an empty text counts as missing); the other texts may be empty.
struct LessonData {
  std::string title;
  std::string description;
  std::string difficulty;
  std::string category;
  std::string creator;
  std::string tags;
  std::string notes;
  std::vector<LessonVariation> variations;
};

// A lesson as get_lesson returns it: every column of `lessons` by name, and its variations in
// their order.
struct LessonRecord {
  Row lesson;
  std::vector<LessonVariation> variations;
};

// The joseki lessons in their own SQLite file: lessons, their variations (each stored as a
// one-line SGF text, see create_variation_sgf), per-move comments (part of the schema, unused so
// far) and one statistics row per completed run of a lesson.
//
// The object holds only the path: every operation opens its own connection (foreign keys on),
// works in one transaction, commits before it returns and closes the connection, so several
// objects may use the same file one after another. Database errors reach the caller as
// SQLite::Exception (a std::runtime_error).
//
// Opening creates the folder and the schema when missing and upgrades older files in place: a
// file that still keeps its variations as JSON move lists in `variation_moves` gains
// `variation_sgf` (filled from the JSON), `side_flag` and `position_eval`. The whole upgrade is
// one transaction, so an upgrade that fails leaves the file exactly as it was and the
// constructor throws. Opening an upgraded file again changes nothing. The old `variation_moves`
// column stays (it is required there), and new variations written into such a file fill it too.
class LessonsDatabase {
 public:
  // The schema version this store writes.
  static constexpr int kSchemaVersion = 2;

  // Opens (creating when missing) the file at `db_path`, or "joseki_lessons.db" in ~/.vemu when
  // absent, and logs "Lessons database initialized: " + path. Times written come from `clock`,
  // which must outlive the object.
  explicit LessonsDatabase(std::optional<std::filesystem::path> db_path = std::nullopt,
                           const Clock& clock = default_clock());

  // The default file: "joseki_lessons.db" in the per-user data folder.
  static std::filesystem::path default_path();

  const std::filesystem::path& path() const { return path_; }
  // True when this object created the file (it did not exist before the constructor ran).
  bool created_file() const { return created_file_; }

  // Stores a new lesson with its variations (order 0, 1, …) and returns its id. Its
  // `order_index` is the largest one stored plus 1 (1 for the first lesson); `created_date` and
  // `modified_date` are now. Throws std::invalid_argument when a required field is empty.
  std::int64_t create_lesson(const LessonData& data);

  // Replaces title, description, difficulty, category, tags, notes and the variations of a
  // lesson and sets `modified_date` to now; creator, creation date, order and active flag stay
  // (`data.creator` is not read). The variations get new ids, ordered from 0. Returns false, and
  // changes nothing, when there is no such lesson. Throws std::invalid_argument when title,
  // difficulty or category is empty.
  bool update_lesson(std::int64_t lesson_id, const LessonData& data);

  // Removes the lesson with its variations, their comments and its statistics. Returns false
  // when there was no such lesson.
  bool delete_lesson(std::int64_t lesson_id);

  // The lesson and its variations; absent when there is none. A variation stored as SGF text is
  // read from it, except its side flag, which comes from the row's column; a variation without
  // text (one an upgrade could not convert) has no moves and the row's comment and flag. An
  // empty evaluation reads as "even".
  std::optional<LessonRecord> get_lesson(std::int64_t lesson_id) const;

  // The active lessons, each filter that is given and not empty requiring equality of its column,
  // ordered by `order_index` and then newest first. Each row holds every column of `lessons` and
  // `variation_count`.
  std::vector<Row> get_all_lessons(const std::optional<std::string>& filter_difficulty = {},
                                   const std::optional<std::string>& filter_category = {},
                                   const std::optional<std::string>& filter_creator = {}) const;

  // The active lessons whose title, description or tags contain `search_term` (ASCII letters
  // without regard to case), in the order and form of get_all_lessons. The term is matched
  // literally: "%" and "_" in it stand for themselves, so "50%" finds "50% of the corner".
  std::vector<Row> search_lessons(const std::string& search_term) const;

  // Adds one statistics row with `date_completed` now.
  void save_lesson_statistics(std::int64_t lesson_id, const std::string& user_name,
                              int errors_count, int total_repetitions, int time_spent_seconds,
                              int variations_completed);

 private:
  SQLite::Database open() const;
  // Both run inside the constructor's transaction and commit nothing themselves.
  void create_schema(SQLite::Database& db) const;
  void upgrade(SQLite::Database& db) const;
  void insert_variations(SQLite::Database& db, std::int64_t lesson_id,
                         const std::vector<LessonVariation>& variations) const;
  std::vector<Row> list(const std::string& where, const std::vector<std::string>& values) const;
  std::string now_text() const;

  std::filesystem::path path_;
  const Clock& clock_;
  bool created_file_ = false;
};

}  // namespace vemu
