#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/fuseki/fuseki_move.h"
#include "core/fuseki/position_source.h"

namespace vemu::fuseki {

// How the collection judges one move of the student.
struct Judgement {
  Move move;
  // Games that played it, and games that went on from the position at all.
  int count = 0;
  int total = 0;
  // Its place among the continuations (1 = the most popular); 0 when no game played it.
  int rank = 0;
  // The SM-2 quality of the answer (0..5): 5 for the most popular move, 4 for one played at least
  // half as often, 3 at least a fifth as often, 2 at least a twentieth, 1 for a rarer move played
  // by some professional, 0 for a move no professional played. Positions the collection knows
  // nothing about (total 0) are not judged: quality 5.
  int quality = 5;
  // "played in 312 of 1,240 games — the most popular", "played in 12 of 1,240 games",
  // "played by no professional in this collection".
  std::string text;
};

// Judges `move` against the continuations of the position it was played in.
Judgement judge_move(const Move& move, const std::vector<Continuation>& continuations);

// judge_move for a move played in the position of `position`: on a symmetric position the
// collection lists one image of equivalent moves, so an image of a listed move counts as it.
Judgement judge_in_position(const Line& position, const Move& move,
                            const std::vector<Continuation>& continuations);

// "1,240".
std::string with_thousands(long long number);

// The program's answer: a continuation chosen at random in proportion to its count, drawn from
// the process-wide random engine. Absent when there is none.
std::optional<Move> weighted_reply(const std::vector<Continuation>& continuations);

// One practice game: the student plays `student` ('B' or 'W') from a starting line, the program
// answers with the professionals' replies, and the practice ends when fewer than `min_games`
// games of the collection reach the position (a move no professional played ends it at once).
// The source must outlive the session.
class PracticeSession {
 public:
  static constexpr int kDefaultMinGames = 5;
  static constexpr std::size_t kHitLimit = 0;

  PracticeSession(PositionSource& source, char student, Line start = {},
                  int min_games = kDefaultMinGames);

  // Plays the program's moves until it is the student's turn (or the practice ends).
  void begin();
  // Judges the student's move, plays it, and answers. Returns the judgement; nothing happens
  // (absent) once the practice has ended, when it is not the student's turn or the point is
  // taken.
  std::optional<Judgement> play(const Move& move);

  const Line& line() const { return line_; }
  char student() const { return student_; }
  bool finished() const { return finished_; }
  char to_move() const { return line_.size() % 2 == 0 ? 'B' : 'W'; }
  // The games that reach the current position.
  std::size_t games_remaining() const { return summary_.games; }
  const PositionSummary& summary() const { return summary_; }
  const std::vector<Judgement>& judgements() const { return judgements_; }
  // The line before each judged move (the position the student answered), parallel to
  // judgements().
  const std::vector<Line>& judged_positions() const { return judged_positions_; }

  // "Practice finished: 6 moves judged, 4 the most popular, 1 played by no professional; the
  // line left the collection after 14 moves (3 games remain)." — the short summary.
  std::string summary_text() const;

 private:
  void refresh();
  void answer();
  bool occupied(const Move& move) const;

  PositionSource& source_;
  char student_;
  Line line_;
  int min_games_;
  PositionSummary summary_;
  std::vector<Judgement> judgements_;
  std::vector<Line> judged_positions_;
  bool finished_ = false;
};

}  // namespace vemu::fuseki
