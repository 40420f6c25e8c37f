#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/problems/review_schedule.h"

namespace SQLite {
class Database;
}

namespace vemu {

// The list entry of a stored problem.
struct ProblemSummary {
  std::int64_t id = 0;
  std::string title;
  std::string level;
  std::string type;
};

// A stored problem with its figures and review state.
struct ProblemRecord {
  std::int64_t id = 0;
  std::string set_name;
  std::string title;
  std::string level;
  std::string type;
  std::string sgf;
  bool unmarked = false;  // its set carried no marks: every line counts right
  int attempts = 0;       // tries that ended (right or wrong)
  int solved = 0;         // tries that ended right, with or without a hint
  int clean_solves = 0;   // tries that ended right without hint or solution
  ReviewState review;
};

// What an import did: problems added, problems already stored, and one message per problem (or
// file) that could not be read.
struct ProblemImportReport {
  int added = 0;
  int duplicates = 0;
  std::vector<std::string> errors;
  bool cancelled = false;  // stopped on request; the files read before it stay imported
};

// The figures of one level and type: problems stored, problems solved at least once, tries and
// tries that ended right.
struct ProblemStatisticsRow {
  std::string level;
  std::string type;
  int problems = 0;
  int solved_problems = 0;
  int attempts = 0;
  int solved_attempts = 0;
  // solved_attempts / attempts in per cent, 0 without attempts.
  int success_rate() const { return attempts > 0 ? solved_attempts * 100 / attempts : 0; }
};

// The problems database (~/.vemu/problems.db by default): one row per problem in the table
// `problems` with its SGF text, level, type, figures and SM-2 review state (see ReviewSchedule).
// One connection stays open for the object's life; every write commits before it returns.
// Problems are told apart by the SHA-256 of their SGF text, so importing a set twice adds
// nothing.
class ProblemsDatabase {
 public:
  explicit ProblemsDatabase(const std::filesystem::path& path = default_path());
  ~ProblemsDatabase();
  ProblemsDatabase(const ProblemsDatabase&) = delete;
  ProblemsDatabase& operator=(const ProblemsDatabase&) = delete;

  static std::filesystem::path default_path();
  // The file this object has open (a worker thread opens its own connection to it).
  const std::filesystem::path& path() const { return path_; }
  // The shipped starter set in the resources folder.
  static std::filesystem::path starter_set_path();

  // The six levels and the eight types, as stored.
  static const std::vector<std::string>& levels();
  static const std::vector<std::string>& types();

  // Imports the problems of one set's text, in one transaction. Each problem takes the level
  // and type its file records (VL, VT) when they are among levels()/types(), else the given
  // ones (which must be among them: std::invalid_argument otherwise).
  ProblemImportReport import_text(const std::string& text, const std::string& set_name,
                                  const std::string& level, const std::string& type);
  // Reports `number` of `total` files (or members) read and the one being read.
  using ImportProgress = std::function<void(int number, int total, const std::string& item)>;
  using CancelCheck = std::function<bool()>;

  // Imports an SGF file, a folder (its .sgf files, subfolders included) or a ZIP archive (its
  // .sgf members). A file or member that cannot be read is reported and the others still load.
  // Each file is one transaction; `cancelled` is asked before each file, and a cancelled import
  // keeps the files read before it (the report says it was cancelled).
  ProblemImportReport import_path(const std::filesystem::path& path, const std::string& level,
                                  const std::string& type, const ImportProgress& progress = {},
                                  const CancelCheck& cancelled = {});
  // Imports the shipped starter set when the database has not been filled from this version of
  // it (a later version adds its new problems only); true when it read the set.
  bool ensure_starter_set();

  int count() const;
  // The problems of a level and/or type (absent: any), in import order.
  std::vector<ProblemSummary> list(const std::optional<std::string>& level = std::nullopt,
                                   const std::optional<std::string>& type = std::nullopt) const;
  // The problem with this id; std::invalid_argument when there is none.
  ProblemRecord get(std::int64_t id) const;

  // Records the end of a try on `today` (ISO date): the figures and the review state.
  void record_try(std::int64_t id, ProblemOutcome outcome, const std::string& today);
  // The problems under review due on or before `today`, the longest overdue first.
  std::vector<std::int64_t> due_for_review(const std::string& today) const;
  int due_count(const std::string& today) const;
  // The figures per level and type, levels and types in their fixed order, only pairs that
  // hold problems.
  std::vector<ProblemStatisticsRow> statistics() const;

 private:
  void create_schema();
  std::filesystem::path path_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace vemu
