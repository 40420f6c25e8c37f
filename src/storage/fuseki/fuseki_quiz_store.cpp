/*
 * Keeps spaced-repetition cards of opening positions in the Fuseki_Quiz table. A practice answer
 * enters through record_practice_answer(), which makes a card only for a weak answer and hands
 * known positions to answer(). That method loads the card, lets fuseki::review() work out the next
 * schedule, writes it with save() and reads the row back. Cards are built from rows in read()
 * alone, so column order and defaults are settled in one place.
 */
#include "storage/fuseki/fuseki_quiz_store.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <stdexcept>

#include "core/util/iso_time.h"

namespace vemu {
namespace {

constexpr const char* kCreateQuiz = R"sql(
CREATE TABLE IF NOT EXISTS Fuseki_Quiz (
  Card_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Position TEXT NOT NULL UNIQUE,
  Student_Color TEXT NOT NULL,
  Repetitions INTEGER NOT NULL DEFAULT 0,
  Interval_Days INTEGER NOT NULL DEFAULT 0,
  Easiness REAL NOT NULL DEFAULT 2.5,
  Due_Date TEXT NOT NULL,
  Last_Quality INTEGER,
  Reviews INTEGER NOT NULL DEFAULT 0,
  Lapses INTEGER NOT NULL DEFAULT 0,
  Created_At TEXT,
  Last_Reviewed TEXT
))sql";

// read() picks columns by index, so the order here must match it. The trailing space separates the
// table name from the clause appended to it.
constexpr const char* kColumns =
    "SELECT Card_ID, Position, Student_Color, Repetitions, Interval_Days, Easiness, Due_Date, "
    "Last_Quality, Reviews, Lapses FROM Fuseki_Quiz ";

}  // namespace

FusekiQuizStore::FusekiQuizStore(SQLite::Database& study_db, const Clock& clock)
    : db_(study_db), clock_(clock) {
  db_.exec(kCreateQuiz);
  db_.exec("CREATE INDEX IF NOT EXISTS idx_fuseki_quiz_due ON Fuseki_Quiz(Due_Date)");
}

std::vector<FusekiQuizCard> FusekiQuizStore::read(
    const std::string& where, const std::function<void(SQLite::Statement&)>& bind) {
  SQLite::Statement query(db_, std::string(kColumns) + where);
  // Parameters must be bound before the first step; an empty function means the clause has none.
  if (bind) {
    bind(query);
  }
  std::vector<FusekiQuizCard> cards;
  while (query.executeStep()) {
    FusekiQuizCard card;
    card.card_id = query.getColumn(0).getInt64();
    card.position = fuseki::parse_main_line(query.getColumn(1).getString());
    const std::string color = query.getColumn(2).getString();
    card.student = color == "W" ? 'W' : 'B';
    card.review.repetitions = query.getColumn(3).getInt();
    card.review.interval_days = query.getColumn(4).getInt();
    card.review.easiness = query.getColumn(5).getDouble();
    card.review.due_date = query.getColumn(6).getString();
    // A card not yet answered has a null quality and reads as 0.
    card.last_quality = query.getColumn(7).isNull() ? 0 : query.getColumn(7).getInt();
    card.reviews = query.getColumn(8).getInt();
    card.lapses = query.getColumn(9).getInt();
    cards.push_back(std::move(card));
  }
  return cards;
}

std::optional<FusekiQuizCard> FusekiQuizStore::find(const fuseki::Line& position) {
  SQLite::Statement query(db_, "SELECT Card_ID FROM Fuseki_Quiz WHERE Position = ?");
  query.bind(1, fuseki::format_line(position));
  if (!query.executeStep()) {
    return std::nullopt;
  }
  const std::int64_t id = query.getColumn(0).getInt64();
  std::vector<FusekiQuizCard> cards =
      read("WHERE Card_ID = ?", [&](SQLite::Statement& q) { q.bind(1, id); });
  return cards.empty() ? std::nullopt : std::optional<FusekiQuizCard>(cards.front());
}

void FusekiQuizStore::save(const FusekiQuizCard& card, bool lapse) {
  // Reviews and Lapses grow from the values in the table, so card.reviews and card.lapses are
  // ignored here.
  SQLite::Statement update(db_,
                           "UPDATE Fuseki_Quiz SET Repetitions = ?, Interval_Days = ?, "
                           "Easiness = ?, Due_Date = ?, Last_Quality = ?, Reviews = Reviews + 1, "
                           "Lapses = Lapses + ?, Last_Reviewed = ? WHERE Card_ID = ?");
  update.bind(1, card.review.repetitions);
  update.bind(2, card.review.interval_days);
  update.bind(3, card.review.easiness);
  update.bind(4, card.review.due_date);
  update.bind(5, card.last_quality);
  update.bind(6, lapse ? 1 : 0);
  update.bind(7, iso_local(clock_.now()));
  update.bind(8, card.card_id);
  update.exec();
}

std::optional<FusekiQuizCard> FusekiQuizStore::record_practice_answer(const fuseki::Line& position,
                                                                      char student, int quality) {
  std::optional<FusekiQuizCard> card = find(position);
  // An existing card is answered whatever the quality, and its stored colour stays even if
  // `student` differs.
  if (card) {
    return answer(card->card_id, quality);
  }
  if (quality >= kQuizThreshold) {
    return std::nullopt;
  }
  SQLite::Statement insert(db_,
                           "INSERT INTO Fuseki_Quiz (Position, Student_Color, Due_Date, "
                           "Created_At) VALUES (?, ?, ?, ?)");
  insert.bind(1, fuseki::format_line(position));
  insert.bind(2, std::string(1, student == 'W' ? 'W' : 'B'));
  insert.bind(3, clock_.today());
  insert.bind(4, iso_local(clock_.now()));
  insert.exec();
  // The schedule columns start from their table defaults, with the card due today, and answer()
  // then counts the first review: a quality under 3 leaves both Reviews and Lapses at 1. The row
  // id must be fetched before any other insert on this connection.
  return answer(db_.getLastInsertRowid(), quality);
}

FusekiQuizCard FusekiQuizStore::answer(std::int64_t card_id, int quality) {
  std::vector<FusekiQuizCard> cards =
      read("WHERE Card_ID = ?", [&](SQLite::Statement& q) { q.bind(1, card_id); });
  if (cards.empty()) {
    throw std::invalid_argument("no quiz card " + std::to_string(card_id));
  }
  FusekiQuizCard card = cards.front();
  card.review = fuseki::review(card.review, quality, clock_.today());
  card.last_quality = quality;
  save(card, quality < 3);
  // Read again because save() raised the counters in the table but not in `card`.
  return read("WHERE Card_ID = ?", [&](SQLite::Statement& q) { q.bind(1, card_id); }).front();
}

std::vector<FusekiQuizCard> FusekiQuizStore::due_cards() {
  // Overdue cards are included, longest overdue first. SQLite sorts nulls first, so among cards
  // due the same day an unanswered one precedes the answered ones, which follow from lowest
  // quality up. Dates compare as text, so they need a format that sorts by date, such as
  // year-month-day with leading zeros.
  return read("WHERE Due_Date <= ? ORDER BY Due_Date, Last_Quality, Card_ID",
              [this](SQLite::Statement& q) { q.bind(1, clock_.today()); });
}

int FusekiQuizStore::due_count() {
  SQLite::Statement query(db_, "SELECT count(*) FROM Fuseki_Quiz WHERE Due_Date <= ?");
  query.bind(1, clock_.today());
  query.executeStep();
  return query.getColumn(0).getInt();
}

std::vector<FusekiQuizCard> FusekiQuizStore::all_cards() {
  return read("ORDER BY Card_ID", nullptr);
}

}  // namespace vemu
