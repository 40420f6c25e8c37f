/*
 * Runs a practice game in which a student plays openings against the move statistics of a
 * PositionSource. begin queries the starting line and lets the opponent move if it is their turn;
 * each accepted play is judged against the current summary, added to the line, and followed by a
 * new query and the opponent's weighted random replies. summary_ must match line_ whenever a move
 * is judged or a reply chosen, so each change of the line is followed by refresh. The session ends
 * when too few games remain or no playable reply exists.
 */
#include "core/fuseki/practice.h"

#include <fmt/format.h>
#include <algorithm>
#include <random>

#include "core/board/go_board.h"
#include "core/fuseki/memory_position_source.h"
#include "core/util/random.h"

namespace vemu::fuseki {

std::string with_thousands(long long number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  std::string text;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    text += digits[i];
    // A comma follows a digit when a multiple of three digits remains, but not after the last:
    // 1234567 has six left after the 1 and three after the 4, giving 1,234,567.
    if ((n - i - 1) % 3 == 0 && i + 1 < n) {
      text += ',';
    }
  }
  return number < 0 ? "-" + text : text;
}

Judgement judge_move(const Move& move, const std::vector<Continuation>& continuations) {
  Judgement judgement;
  judgement.move = move;
  int best = 0;
  for (std::size_t i = 0; i < continuations.size(); ++i) {
    const Continuation& c = continuations[i];
    judgement.total += c.count;
    best = std::max(best, c.count);
    if (c.move.x == move.x && c.move.y == move.y && c.move.color == move.color) {
      judgement.count = c.count;
    }
  }
  // With counts 40, 20, 20 and 4 the ranks are 1, 2, 2 and 4. A move absent from the list skips
  // this and keeps the default rank.
  if (judgement.count > 0) {
    // The rank counts the moves played more often, so equally popular moves share a place.
    judgement.rank = 1 + static_cast<int>(std::count_if(
                             continuations.begin(), continuations.end(),
                             [&](const Continuation& c) { return c.count > judgement.count; }));
  }
  // This test must precede the one for a count of zero, which is also true here: with no
  // continuations at all, the move gets full marks instead of none.
  if (judgement.total == 0) {
    judgement.quality = 5;
    judgement.text = "no game of this collection goes on from here";
    return judgement;
  }
  if (judgement.count == 0) {
    judgement.quality = 0;
    judgement.text = "played by no professional in this collection";
    return judgement;
  }
  // The share is measured against the most played move, not the total. With a best count of 40, a
  // count of 20 gives 0.5 and quality 4, while 4 gives 0.1 and quality 2. The divisor is at least
  // 1, because a positive count has been seen by now.
  const double share = static_cast<double>(judgement.count) / best;
  judgement.quality = judgement.count == best ? 5
                      : share >= 0.5          ? 4
                      : share >= 0.2          ? 3
                      : share >= 0.05         ? 2
                                              : 1;
  judgement.text = fmt::format("played in {} of {} games", with_thousands(judgement.count),
                               with_thousands(judgement.total));
  if (judgement.count == best) {
    judgement.text += " — the most popular";
  }
  return judgement;
}

Judgement judge_in_position(const Line& position, const Move& move,
                            const std::vector<Continuation>& continuations) {
  Move judged = move;
  // Folded continuations hold one representative per group of equivalent moves, so a student's
  // move may be listed only as its mirror image. On the empty board, a move at (3, 3) is found as
  // (15, 3). If no image is listed, the move is judged as it stands and counts as unplayed.
  for (int s : self_symmetries(position)) {
    const Move image = transform(move, s);
    if (std::any_of(continuations.begin(), continuations.end(),
                    [&](const Continuation& c) { return c.move == image; })) {
      judged = image;
      break;
    }
  }
  Judgement judgement = judge_move(judged, continuations);
  // The result reports the point the student chose, not the image used for the lookup.
  judgement.move = move;
  return judgement;
}

std::optional<Move> weighted_reply(const std::vector<Continuation>& continuations) {
  long long total = 0;
  for (const Continuation& c : continuations) {
    total += std::max(0, c.count);
  }
  // This also covers an empty list, and it keeps the distribution below from getting an upper
  // bound smaller than its lower one.
  if (total <= 0) {
    return std::nullopt;
  }
  std::uniform_int_distribution<long long> pick(0, total - 1);
  // Each move owns as many tickets as its count. With counts 3 and 1, tickets 0 to 2 pick the
  // first move and ticket 3 the second.
  long long ticket = pick(rng());
  for (const Continuation& c : continuations) {
    ticket -= std::max(0, c.count);
    if (ticket < 0) {
      return c.move;
    }
  }
  return continuations.back().move;
}

// No query is made here; begin fills summary_. The source is an abstract class used in place, so
// the caller must keep it alive as long as the session.
PracticeSession::PracticeSession(PositionSource& source, char student, Line start, int min_games)
    : source_(source), student_(student), line_(std::move(start)), min_games_(min_games) {}

void PracticeSession::refresh() {
  summary_ = source_.summarize(line_, kHitLimit);
  // The floor of 1 ends the session at a position no game reaches, even when min_games_ is zero or
  // negative. finished_ is only set here; begin clears it.
  if (summary_.games < static_cast<std::size_t>(std::max(1, min_games_))) {
    finished_ = true;
  }
}

void PracticeSession::begin() {
  finished_ = false;
  refresh();
  answer();
}

void PracticeSession::answer() {
  while (!finished_ && to_move() != student_) {
    const std::optional<Move> reply = weighted_reply(summary_.continuations);
    // The reply is checked on a real board because a source may match stones without applying
    // captures, so a counted move can still be unplayable in this line's order.
    if (!reply || occupied(*reply)) {
      finished_ = true;
      return;
    }
    line_.push_back(*reply);
    refresh();
  }
}

bool PracticeSession::occupied(const Move& move) const {
  GoBoard board;
  Line with_move = line_;
  with_move.push_back(move);
  // Replaying the whole line applies captures, so a point emptied by a capture is free again.
  // Suicide and ko also make this true, since the replay then stops short of the last move.
  return replay(with_move, board) != with_move.size();
}

std::optional<Judgement> PracticeSession::play(const Move& move) {
  // A refused move returns before anything is changed, so the caller can simply offer another.
  if (finished_ || to_move() != student_ || move.color != student_ || occupied(move)) {
    return std::nullopt;
  }
  // Judging comes before the move joins the line, while summary_ still describes the position the
  // student faced. The position and its judgement are stored at the same index of their two lists.
  const Judgement judgement = judge_in_position(line_, move, summary_.continuations);
  judged_positions_.push_back(line_);
  judgements_.push_back(judgement);
  line_.push_back(move);
  refresh();
  answer();
  return judgement;
}

std::string PracticeSession::summary_text() const {
  // Moves tied for the highest count share rank 1, so each of them counts as the most popular.
  const auto most_popular = std::count_if(judgements_.begin(), judgements_.end(),
                                          [](const Judgement& j) { return j.rank == 1; });
  // The test on total leaves out moves judged where the collection had no continuation, since
  // nothing there could have matched.
  const auto unknown =
      std::count_if(judgements_.begin(), judgements_.end(),
                    [](const Judgement& j) { return j.count == 0 && j.total > 0; });
  return fmt::format(
      "Practice finished: {} {} judged, {} the most popular, {} played by no professional; the "
      "line left the collection after {} moves ({} {}).",
      judgements_.size(), judgements_.size() == 1 ? "move" : "moves", most_popular, unknown,
      line_.size(), with_thousands(static_cast<long long>(summary_.games)),
      summary_.games == 1 ? "game remains" : "games remain");
}

}  // namespace vemu::fuseki
