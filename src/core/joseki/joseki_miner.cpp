#include "core/joseki/joseki_miner.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <thread>
#include <utility>

#include "core/sgf/sgf_parser.h"

namespace vemu {

namespace {

constexpr int kBoard = ZobristHasher::BOARD_SIZE;
// Move codes: 0 is a tenuki; 1 + (column line - 1) * kReach + (row line - 1) a point, both lines
// counted from the upper-right corner after orientation.
constexpr char kTenukiCode = 0;
constexpr int kReach = JosekiMiner::kReachLines;

char point_code(int column_line, int row_line) {
  return static_cast<char>(1 + (column_line - 1) * kReach + (row_line - 1));
}

std::pair<int, int> code_point(char code) {
  if (code == kTenukiCode) return {0, 0};
  const int value = static_cast<unsigned char>(code) - 1;
  return {kBoard + 1 - (value / kReach + 1), value % kReach + 1};
}

// A corner sequence while it is read from one game.
struct CornerTrace {
  std::string codes;
  std::size_t start = 0;  // index of the move that started it
  int first_color = ZobristHasher::EMPTY;
};

// The corner sequences of a 19x19 game, ordered by the move that started them.
std::vector<CornerTrace> trace_corners(const MinedGame& game, int max_moves) {
  std::vector<CornerTrace> traces;
  if (max_moves <= 0) return traces;
  const auto limit = static_cast<std::size_t>(max_moves);
  for (int corner = 0; corner < 4; ++corner) {
    const bool right = (corner & 1) != 0;
    const bool bottom = (corner & 2) != 0;
    CornerTrace trace;
    bool oriented = false;  // whether the reflection on the diagonal is decided
    bool reflect = false;
    for (std::size_t i = 0; i < game.moves.size() && trace.codes.size() < limit; ++i) {
      const ZobristHasher::Move& move = game.moves[i];
      if (move.x == 0 && move.y == 0) continue;
      // Lines counted from the corner's vertical and horizontal edges.
      const int column_line = right ? kBoard + 1 - move.x : move.x;
      const int row_line = bottom ? kBoard + 1 - move.y : move.y;
      if (!JosekiMiner::in_corner(column_line, row_line, trace.codes.empty())) continue;
      if (trace.codes.empty()) {
        trace.start = i;
        trace.first_color = move.color;
      } else {
        const bool first_to_play = trace.codes.size() % 2 == 0;
        const bool by_first = move.color == trace.first_color;
        if (first_to_play != by_first) {
          if (trace.codes.size() + 1 >= limit) break;
          trace.codes.push_back(kTenukiCode);
        }
      }
      // The upper-right corner: column lines count from the right edge, row lines from the top.
      int across = column_line;
      int down = row_line;
      if (!oriented && across != down) {
        oriented = true;
        reflect = across > down;
      }
      if (reflect) std::swap(across, down);
      trace.codes.push_back(point_code(across, down));
    }
    if (!trace.codes.empty()) traces.push_back(std::move(trace));
  }
  std::sort(traces.begin(), traces.end(),
            [](const CornerTrace& a, const CornerTrace& b) { return a.start < b.start; });
  return traces;
}

bool usable(const MinedGame& game) {
  return game.board_size == kBoard && !game.has_setup && !game.moves.empty();
}

// The 1-based point of an SGF move value on a 19x19 board, (0, 0) for a pass or anything else.
ZobristHasher::Move read_move(std::string_view value, int color) {
  if (value.size() == 2 && value[0] >= 'a' && value[0] < 'a' + kBoard && value[1] >= 'a' &&
      value[1] < 'a' + kBoard) {
    return {value[0] - 'a' + 1, value[1] - 'a' + 1, color};
  }
  return {0, 0, color};
}

int read_size(std::string_view value) {
  int size = 0;
  std::size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  const std::size_t digits = i;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9' && size < 1000; ++i) {
    size = size * 10 + (value[i] - '0');
  }
  return i == digits ? 0 : size;
}

int read_winner(std::string_view result) {
  while (!result.empty() && result.front() == ' ') result.remove_prefix(1);
  if (result.size() >= 2 && result[1] == '+') {
    if (result[0] == 'B' || result[0] == 'b') return ZobristHasher::BLACK;
    if (result[0] == 'W' || result[0] == 'w') return ZobristHasher::WHITE;
  }
  return ZobristHasher::EMPTY;
}

void add_stats(JosekiMinerStats& total, const JosekiMinerStats& part) {
  total.games_read += part.games_read;
  total.games_used += part.games_used;
  total.other_size += part.other_size;
  total.with_setup += part.with_setup;
  total.without_moves += part.without_moves;
  total.duplicates += part.duplicates;
  total.sequences += part.sequences;
}

void order_children(MinedMove& node) {
  std::vector<MinedMove*> pending{&node};
  while (!pending.empty()) {
    MinedMove* current = pending.back();
    pending.pop_back();
    // The children arrive in code order; a stable sort keeps it among equal counts.
    std::stable_sort(current->children.begin(), current->children.end(),
                     [](const MinedMove& a, const MinedMove& b) { return a.games > b.games; });
    for (MinedMove& child : current->children) pending.push_back(&child);
  }
}

}  // namespace

JosekiMiner::JosekiMiner(JosekiMinerOptions options) : options_(options) {}

bool JosekiMiner::in_corner(int column_line, int row_line, bool starting) {
  if (starting) return column_line <= kStartLines && row_line <= kStartLines;
  return column_line <= kReachLines && row_line <= kReachLines &&
         std::min(column_line, row_line) <= kBandLines;
}

MinedGame JosekiMiner::read_game(std::string_view sgf) {
  MinedGame game;
  const std::shared_ptr<SGFNode> root = SGFParser::read_tree(sgf);
  if (!root) return game;
  if (const auto size = root->first_value("SZ")) game.board_size = read_size(*size);
  if (const auto result = root->first_value("RE")) game.winner = read_winner(*result);
  for (const SGFNode* node = root.get(); node != nullptr; node = node->first_child()) {
    for (const SGFPropertyRecord& record : node->property_records()) {
      const std::string_view id = record.id();
      if (id == "AB" || id == "AW" || id == "AE") {
        game.has_setup = true;
      } else if ((id == "B" || id == "W") && record.value_count > 0) {
        const int color = id == "B" ? ZobristHasher::BLACK : ZobristHasher::WHITE;
        game.moves.push_back(read_move(node->value(record.first_value), color));
      }
    }
  }
  return game;
}

std::vector<std::vector<std::pair<int, int>>> JosekiMiner::corner_sequences(const MinedGame& game,
                                                                            int max_moves) {
  std::vector<std::vector<std::pair<int, int>>> sequences;
  if (!usable(game)) return sequences;
  for (const CornerTrace& trace : trace_corners(game, max_moves)) {
    auto& points = sequences.emplace_back();
    for (const char code : trace.codes) points.push_back(code_point(code));
  }
  return sequences;
}

bool JosekiMiner::first_time(const MinedGame& game) {
  // FNV-1a over the size, the result and the moves.
  std::uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](int value) {
    hash ^= static_cast<std::uint64_t>(value);
    hash *= 1099511628211ull;
  };
  mix(game.board_size);
  mix(game.winner);
  for (const ZobristHasher::Move& move : game.moves) mix((move.x * 32 + move.y) * 4 + move.color);
  const std::lock_guard lock(seen_mutex_);
  return seen_.insert(hash).second;
}

void JosekiMiner::extract(const MinedGame& game, std::vector<Entry>& entries,
                          JosekiMinerStats& stats) {
  ++stats.games_read;
  if (game.board_size != kBoard) {
    ++stats.other_size;
    return;
  }
  if (game.has_setup) {
    ++stats.with_setup;
    return;
  }
  if (game.moves.empty()) {
    ++stats.without_moves;
    return;
  }
  if (!first_time(game)) {
    ++stats.duplicates;
    return;
  }
  ++stats.games_used;
  const std::vector<CornerTrace> traces = trace_corners(game, options_.max_moves);
  for (std::size_t i = 0; i < traces.size(); ++i) {
    Entry entry;
    entry.codes = traces[i].codes;
    for (std::size_t j = 0; j < i; ++j) {
      const auto& other = traces[j].codes;
      const auto mismatch =
          std::mismatch(entry.codes.begin(), entry.codes.end(), other.begin(), other.end());
      const auto common = static_cast<std::size_t>(mismatch.first - entry.codes.begin());
      entry.shared = std::max(entry.shared, static_cast<std::uint32_t>(common));
    }
    if (game.winner != ZobristHasher::EMPTY) {
      entry.first_result = game.winner == traces[i].first_color ? 1 : -1;
    }
    if (entry.shared < entry.codes.size()) entries.push_back(std::move(entry));
    ++stats.sequences;
  }
}

void JosekiMiner::absorb(std::vector<Entry>& entries, const JosekiMinerStats& stats) {
  const std::lock_guard lock(mutex_);
  if (entries_.empty()) {
    entries_ = std::move(entries);
  } else {
    entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()),
                    std::make_move_iterator(entries.end()));
  }
  add_stats(stats_, stats);
}

void JosekiMiner::add_game(const MinedGame& game) {
  std::vector<Entry> entries;
  JosekiMinerStats stats;
  extract(game, entries, stats);
  absorb(entries, stats);
}

void JosekiMiner::add_sgf(std::string_view sgf) { add_game(read_game(sgf)); }

void JosekiMiner::mine(const std::function<bool(std::string& text)>& next, int threads,
                       const std::function<void(std::int64_t records)>& progress) {
  const std::size_t workers_count = static_cast<std::size_t>(std::max(1, threads));
  // Reading one record takes up to kParseFactor times its size. Texts up to `solo_bytes` go to the
  // workers, whose reading together then stays within an eighth of the budget; a larger text is
  // read on this thread once the workers have counted everything handed to them, so only one
  // large record is ever read at a time.
  const std::size_t solo_bytes = kInFlightBytes / (8 * kParseFactor * workers_count);
  std::mutex queue_mutex;
  std::condition_variable changed;
  std::deque<std::vector<std::string>> queue;
  // Bytes of the texts handed over and not yet counted (queued or in a worker's hands).
  std::size_t in_flight = 0;
  bool finished = false;

  const auto batch_bytes = [](const std::vector<std::string>& batch) {
    std::size_t bytes = 0;
    for (const std::string& text : batch) bytes += text.size();
    return bytes;
  };

  const auto work = [&] {
    std::vector<Entry> entries;
    JosekiMinerStats stats;
    for (;;) {
      std::vector<std::string> batch;
      {
        std::unique_lock lock(queue_mutex);
        changed.wait(lock, [&] { return !queue.empty() || finished; });
        if (queue.empty()) break;
        batch = std::move(queue.front());
        queue.pop_front();
      }
      for (const std::string& text : batch) {
        extract(read_game(text), entries, stats);
      }
      const std::size_t bytes = batch_bytes(batch);
      batch = {};
      {
        const std::lock_guard lock(queue_mutex);
        in_flight -= bytes;
      }
      changed.notify_all();
    }
    absorb(entries, stats);
  };

  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < workers_count; ++i) workers.emplace_back(work);
  // Hands a batch over, waiting while kQueued batches or kInFlightBytes of texts are waiting or
  // being counted (a batch larger than the budget passes when nothing else is in flight).
  const auto push = [&](std::vector<std::string>&& batch) {
    const std::size_t bytes = batch_bytes(batch);
    std::unique_lock lock(queue_mutex);
    changed.wait(lock, [&] {
      return queue.size() < kQueued && (in_flight == 0 || in_flight + bytes <= kInFlightBytes);
    });
    in_flight += bytes;
    queue.push_back(std::move(batch));
    lock.unlock();
    changed.notify_all();
  };
  const auto wait_until_counted = [&] {
    std::unique_lock lock(queue_mutex);
    changed.wait(lock, [&] { return in_flight == 0; });
  };
  std::exception_ptr failure;
  std::vector<Entry> solo_entries;
  JosekiMinerStats solo_stats;
  try {
    std::vector<std::string> batch;
    std::size_t bytes = 0;
    std::int64_t records = 0;
    std::string text;
    while (next(text)) {
      ++records;
      if (text.size() > solo_bytes) {
        if (!batch.empty()) push(std::move(batch));
        batch.clear();
        bytes = 0;
        wait_until_counted();
        extract(read_game(text), solo_entries, solo_stats);
      } else {
        bytes += text.size();
        batch.push_back(std::move(text));
        if (batch.size() == kBatch || bytes >= kBatchBytes) {
          push(std::move(batch));
          batch.clear();
          bytes = 0;
        }
      }
      text = std::string();
      if (progress) progress(records);
    }
    if (!batch.empty()) push(std::move(batch));
  } catch (...) {
    failure = std::current_exception();
  }
  {
    const std::lock_guard lock(queue_mutex);
    finished = true;
  }
  changed.notify_all();
  for (std::thread& worker : workers) worker.join();
  absorb(solo_entries, solo_stats);
  if (failure) std::rethrow_exception(failure);
}

JosekiMinerStats JosekiMiner::stats() const {
  const std::lock_guard lock(mutex_);
  return stats_;
}

MinedMove JosekiMiner::build_tree() const {
  std::vector<const Entry*> sorted;
  {
    const std::lock_guard lock(mutex_);
    sorted.reserve(entries_.size());
    for (const Entry& entry : entries_) sorted.push_back(&entry);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const Entry* a, const Entry* b) { return a->codes < b->codes; });

  // The open line: stack[k] is the node of the first k moves of the current entry, stack[0] the
  // root. Entries sharing a prefix are neighbours, so a node is complete once the walk leaves its
  // prefix; it is kept when enough games played it. A line that is not kept has no kept
  // continuation, since every game of a continuation also played the line.
  const int min_games = std::max(1, options_.min_games);
  std::vector<MinedMove> stack(1);
  std::string open;
  const auto close_to = [&](std::size_t depth) {
    while (stack.size() > depth + 1) {
      MinedMove node = std::move(stack.back());
      stack.pop_back();
      open.pop_back();
      if (node.games >= min_games) stack.back().children.push_back(std::move(node));
    }
  };
  for (const Entry* entry : sorted) {
    const auto mismatch =
        std::mismatch(open.begin(), open.end(), entry->codes.begin(), entry->codes.end());
    close_to(static_cast<std::size_t>(mismatch.first - open.begin()));
    for (std::size_t k = open.size(); k < entry->codes.size(); ++k) {
      const auto [x, y] = code_point(entry->codes[k]);
      MinedMove node;
      node.x = x;
      node.y = y;
      stack.push_back(std::move(node));
      open.push_back(entry->codes[k]);
    }
    for (std::size_t k = entry->shared; k < entry->codes.size(); ++k) {
      MinedMove& node = stack[k + 1];
      ++node.games;
      if (entry->first_result != 0) {
        ++node.decided;
        const bool first_moved = k % 2 == 0;
        if ((entry->first_result > 0) == first_moved) ++node.mover_wins;
      }
    }
  }
  close_to(0);
  MinedMove root = std::move(stack.front());
  for (const MinedMove& child : root.children) root.games += child.games;
  order_children(root);
  return root;
}

std::int64_t JosekiMiner::count_moves(const MinedMove& root) {
  std::int64_t count = 0;
  std::vector<const MinedMove*> pending{&root};
  while (!pending.empty()) {
    const MinedMove* node = pending.back();
    pending.pop_back();
    count += static_cast<std::int64_t>(node->children.size());
    for (const MinedMove& child : node->children) pending.push_back(&child);
  }
  return count;
}

std::string JosekiMiner::statistics_comment(const MinedMove& move, int depth) {
  std::string text =
      "Played in " + std::to_string(move.games) + (move.games == 1 ? " game" : " games");
  if (move.decided > 0) {
    const auto percent =
        static_cast<int>(std::lround(100.0 * static_cast<double>(move.mover_wins) / move.decided));
    text += depth % 2 == 0 ? "; Black won " : "; White won ";
    text += std::to_string(percent) + "%";
  }
  return text;
}

bool JosekiMiner::is_statistics_comment(std::string_view text) {
  const auto take = [&text](std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
  };
  const auto take_number = [&text] {
    std::size_t digits = 0;
    while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9') {
      ++digits;
    }
    text.remove_prefix(digits);
    return digits > 0;
  };
  if (!take("Played in ") || !take_number()) return false;
  if (!take(" games") && !take(" game")) return false;
  if (text.empty()) return true;
  if (!take("; Black won ") && !take("; White won ")) return false;
  return take_number() && take("%") && text.empty();
}

std::string JosekiMiner::write_sgf(const MinedMove& root, const std::string& root_comment) {
  std::string out = "(;GM[1]FF[4]CA[UTF-8]SZ[19]";
  if (!root_comment.empty()) out += "C[" + root_comment + "]";
  out += "\n";
  // Depth first with an explicit stack: each frame is a node whose children are written next.
  struct Frame {
    const MinedMove* node;
    int depth;
    std::size_t next_child = 0;
  };
  std::vector<Frame> frames{{&root, -1}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    const auto& children = frame.node->children;
    if (frame.next_child == children.size()) {
      // A variation was opened for every child of a node with several children.
      frames.pop_back();
      if (!frames.empty() && frames.back().node->children.size() > 1) out += ")\n";
      continue;
    }
    const MinedMove& child = children[frame.next_child++];
    const int depth = frame.depth + 1;
    if (children.size() > 1) out += "(";
    out += depth % 2 == 0 ? ";B[" : ";W[";
    if (child.x != 0) {
      out += static_cast<char>('a' + child.x - 1);
      out += static_cast<char>('a' + child.y - 1);
    }
    out += "]C[" + statistics_comment(child, depth) + "]";
    frames.push_back({&child, depth});
  }
  out += ")\n";
  return out;
}

}  // namespace vemu
