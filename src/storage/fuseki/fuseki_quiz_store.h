#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/fuseki/fuseki_move.h"
#include "core/fuseki/review_schedule.h"
#include "core/util/clock.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace vemu {

// One quiz position: the opening line before the student's move, the colour the student plays
// and its SM-2 review state.
struct FusekiQuizCard {
  std::int64_t card_id = 0;
  fuseki::Line position;
  char student = 'B';
  fuseki::ReviewCard review;
  int last_quality = 0;
  int reviews = 0;
  int lapses = 0;
};

// The fuseki quiz in the study database (table Fuseki_Quiz): the positions the student answered
// worst in practice, each scheduled by SM-2 (see fuseki::review). A practice answer of quality
// below kQuizThreshold makes its position a card; an answer to a position that already is one
// counts as a review of it. Every write commits before it returns; dates come from the clock.
class FusekiQuizStore {
 public:
  // Answers below this quality (fewer than half the games of the most popular move) come back.
  static constexpr int kQuizThreshold = 4;

  // Creates the table when absent. The connection (the study database's) and the clock must
  // outlive the store.
  explicit FusekiQuizStore(SQLite::Database& study_db, const Clock& clock = default_clock());

  // Records the practice answer to `position` (played by `student`) with `quality` 0..5: a
  // review of its card when there is one, a new card after a poor answer. Returns the card,
  // absent when the answer was good and there was no card.
  std::optional<FusekiQuizCard> record_practice_answer(const fuseki::Line& position, char student,
                                                       int quality);

  // Reviews the card with `quality`; returns it as stored. Throws std::invalid_argument for an
  // unknown card.
  FusekiQuizCard answer(std::int64_t card_id, int quality);

  // The cards due today or earlier: earliest due first, then the worst last answer.
  std::vector<FusekiQuizCard> due_cards();
  int due_count();
  std::vector<FusekiQuizCard> all_cards();
  std::optional<FusekiQuizCard> find(const fuseki::Line& position);

 private:
  void save(const FusekiQuizCard& card, bool lapse);
  // The cards of `kColumns + where`, with the parameters `bind` sets.
  std::vector<FusekiQuizCard> read(const std::string& where,
                                   const std::function<void(SQLite::Statement&)>& bind);

  SQLite::Database& db_;
  const Clock& clock_;
};

}  // namespace vemu
