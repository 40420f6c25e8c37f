#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vemu {

// One study of one game within a spaced-repetition session.
struct StudySlot {
  std::int64_t game_id = 0;
  // 1 to N.
  int repetition_number = 1;
  // The slot's index in the schedule, 0 to M - 1 (not its position in the session's list).
  int slot_index = 0;

  // "Game#17 (rep 2)".
  std::string to_string() const;
  bool operator==(const StudySlot&) const = default;
};

// One spaced-repetition session: its number (from 1) and its slots in slot-index order.
struct StudySession {
  int session_number = 1;
  std::vector<StudySlot> slots;

  // "Session 4: 3 games".
  std::string to_string() const;
};

// An M x N scheme: at most M games per session, N repetitions per game. Session s holds, for each
// slot index k from 0 to M - 1, game number s - k of the list at repetition k + 1, leaving out the
// slots whose game does not exist or whose repetition exceeds N.
class SpacedRepetitionSchedule {
 public:
  explicit SpacedRepetitionSchedule(int games_per_session = 5, int repetitions_per_game = 5);

  // The slots of session `session_number` over the game ids in list order.
  StudySession generate_session(int session_number,
                                const std::vector<std::int64_t>& game_ids) const;

  // Sessions 1 to count.
  std::vector<StudySession> generate_preview(int count,
                                             const std::vector<std::int64_t>& game_ids) const;

  // number_of_games + N - 1; assumes M is at least N.
  int calculate_total_sessions_needed(int number_of_games) const;

  // The preview text: a heading with the scheme, an empty line, then one line per session.
  std::string format_session_preview(const std::vector<StudySession>& sessions) const;

  int games_per_session;
  int repetitions_per_game;
};

// Per repetition, the side of the replay-board hint square (0 for none) and whether move numbers
// on the diagram board turn into plain stones once guessed.
class SRHintConfig {
 public:
  using Hint = std::pair<int, bool>;

  // The default pairs for the given number of repetitions: (5, true), (7, true), (8, true),
  // (10, false), (0, true), then (0, true) for every later repetition.
  explicit SRHintConfig(int repetitions = 5);

  // The pair of a repetition, or (0, true) outside 1..number of repetitions.
  Hint get_hint_for_repetition(int repetition) const;

  // Replaces a repetition's pair; repetitions outside the range are ignored.
  void update_hint(int repetition, int region_size, bool hide_numbers);

  // The JSON form, e.g. "[[5, true], [7, true], [8, true], [10, false], [0, true]]": a comma and a
  // space between elements and no other white space.
  std::string to_json() const;

  // Reads any JSON array of two-element arrays [region size, hide numbers]; the size may be any
  // number (truncated to an integer), the switch a boolean or a number (non-zero is true). The
  // number of repetitions is the array's length. Throws std::invalid_argument for text that is
  // not of that form.
  static SRHintConfig from_json(const std::string& text);

  int repetitions() const { return static_cast<int>(hints.size()); }

  bool operator==(const SRHintConfig&) const = default;

  std::vector<Hint> hints;
};

}  // namespace vemu
