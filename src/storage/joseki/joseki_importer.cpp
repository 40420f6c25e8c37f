#include "storage/joseki/joseki_importer.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/joseki/joseki_line_board.h"
#include "core/joseki/joseki_miner.h"
#include "core/joseki/joseki_sgf_parser.h"
#include "core/joseki/zobrist_hasher.h"
#include "core/util/logging.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("joseki_import"); }

constexpr int kSymmetries = ZobristHasher::SYMMETRY_COUNT;

// The symmetries of the board as a group: compose(a, b) is applying a, then b.
struct SymmetryGroup {
  int compose[kSymmetries][kSymmetries] = {};
  int inverse[kSymmetries] = {};

  SymmetryGroup() {
    // A point off every axis of symmetry: its eight images are distinct, so they identify the
    // symmetry.
    constexpr int kProbeX = 2;
    constexpr int kProbeY = 5;
    for (int first = 0; first < kSymmetries; ++first) {
      const auto [fx, fy] = ZobristHasher::map_point(first, kProbeX, kProbeY);
      for (int second = 0; second < kSymmetries; ++second) {
        const auto target = ZobristHasher::map_point(second, fx, fy);
        for (int symmetry = 0; symmetry < kSymmetries; ++symmetry) {
          if (ZobristHasher::map_point(symmetry, kProbeX, kProbeY) == target) {
            compose[first][second] = symmetry;
          }
        }
        if (compose[first][second] == 0) inverse[first] = second;
      }
    }
  }
};

const SymmetryGroup& group() {
  static const SymmetryGroup instance;
  return instance;
}

int color_at(std::size_t depth) {
  return depth % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE;
}

// The side to move after the move at that depth (0 for the first move).
int to_move_after(std::size_t depth) { return color_at(depth + 1); }

std::string sgf_move(const JosekiMove& move) {
  std::string text = ";" + move.color + "[";
  if (move.x > 0 && move.y > 0) {
    text += static_cast<char>('a' + move.x - 1);
    text += static_cast<char>('a' + move.y - 1);
  }
  return text + "]";
}

}  // namespace

// One import, fed in file order (by the reader or by a walk of a parsed tree). It keeps, for the
// current node and for every open variation, where the line stands in the tree, and the board of
// the line as the pattern plays it. The tree's line is always an image of that board under the
// current symmetry, and the canonical hash is the same for every image, so each move's hash comes
// from the board without reading the tree's line back.
class JosekiImporter::Run : public JosekiSGFParser::Listener {
 public:
  Run(JosekiImporter& importer, JosekiImportResult& result)
      : importer_(importer), tree_(importer.tree_), result_(result) {}

  void record_root(const JosekiNode& node) override { count_setup(node); }

  void open_variation() override {
    // Variations opened with no node in between share one entry.
    if (!open_.empty() && open_.back().cursor == cursor_) {
      ++open_.back().repeat;
    } else {
      open_.push_back({cursor_, 1});
    }
  }

  void close_variation() override {
    if (open_.empty()) return;
    cursor_ = open_.back().cursor;
    if (--open_.back().repeat == 0) open_.pop_back();
    board_.undo_to(cursor_.board_moves);
  }

  void node(const JosekiNode& node) override;

 private:
  // Where the line stands: the tree move of the current node (0 for none), the depth of its
  // continuations, the symmetry that turns the pattern's points into the tree's orientation, the
  // length of its setup path text and the moves on the board.
  struct Cursor {
    MoveId parent = 0;
    std::uint32_t depth = 0;
    std::uint32_t board_moves = 0;
    std::uint32_t path_length = 0;
    std::uint8_t symmetry = 0;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };
  struct Open {
    Cursor cursor;
    std::uint32_t repeat;
  };

  void count_setup(const JosekiNode& node);
  // Places the move of the tree point under the parent, the board already showing the position
  // after it; returns the move and turns the symmetry when the position was known elsewhere.
  MoveId place(std::optional<MoveId> parent, int x, int y, std::size_t depth, int& symmetry);
  // The symmetry that turns the board, seen in the current orientation, into the position of the
  // known move, as the first of the eight that does; 0 when none does (a hash collision).
  int orientation_of(int symmetry, MoveId known);
  // A symmetry t with symmetric_image(position of the move, t) the canonical image of the board,
  // or nullopt when the move holds another position.
  std::optional<int> canonical_turn(MoveId known);
  void remember_turn(MoveId id, int turn);
  // The move before a tenuki (absent for a tenuki at the root), or nullopt when the move is no
  // tenuki.
  struct Before {
    std::optional<MoveId> id;
  };
  std::optional<Before> tenuki_before(MoveId id);
  // The board of a move's line, read from the tree up to the nearest move whose board is kept.
  ZobristHasher::Grid board_of(MoveId move);
  // The continuations of the tree move in chain order.
  std::vector<VemuJosekiTree::Link>& chain_of(MoveId parent);

  // A step already taken: the tree move and point, and where it led.
  struct PlaceKey {
    MoveId parent;
    int x;
    int y;
    friend bool operator==(const PlaceKey&, const PlaceKey&) = default;
  };
  struct PlaceKeyHash {
    std::size_t operator()(const PlaceKey& key) const {
      return std::hash<MoveId>()(key.parent * 512 + key.x * 20 + key.y);
    }
  };
  struct Placed {
    MoveId id;
    bool elsewhere;  // a known position reached from another line
  };
  static constexpr std::size_t kPlacedKept = 1 << 16;
  static constexpr std::size_t kChainLinksKept = 1 << 20;
  // Boards of moves from before the import are kept at every depth divisible by this, so a line
  // read from the tree once is never read again beyond that many moves.
  static constexpr std::uint32_t kBoardEvery = 64;
  struct KnownBoard {
    ZobristHasher::Grid board;
    std::uint32_t depth;  // moves from the root, the move included
  };

  JosekiImporter& importer_;
  VemuJosekiTree& tree_;
  JosekiImportResult& result_;
  Cursor cursor_;
  std::vector<Open> open_;
  JosekiLineBoard board_;
  // The setup path text of the current line, kept while more paths may be shown.
  std::string path_;
  // canonical_turn of the moves this import added, by id from the first of them; 0xff unknown.
  MoveId first_new_ = 0;
  std::vector<std::uint8_t> new_turns_;
  // canonical_turn of other moves, once read from the tree.
  std::unordered_map<MoveId, std::uint8_t> known_turns_;
  std::unordered_map<MoveId, KnownBoard> known_boards_;
  JosekiLineBoard scratch_;
  std::unordered_map<PlaceKey, Placed, PlaceKeyHash> placed_;
  std::unordered_map<MoveId, std::optional<Before>> tenuki_before_;
  std::unordered_map<MoveId, std::vector<VemuJosekiTree::Link>> chains_;
  std::size_t chain_links_kept_ = 0;
};

void JosekiImporter::Run::count_setup(const JosekiNode& node) {
  const bool showing = result_.setup_paths.size() < JosekiImportResult::kSetupPathsShown;
  if (showing) {
    path_.resize(cursor_.path_length);
    if (node.move) path_ += sgf_move(*node.move);
  }
  if (!node.has_setup) return;
  ++result_.setup_nodes;
  if (showing) result_.setup_paths.push_back(path_);
}

void JosekiImporter::Run::node(const JosekiNode& node) {
  count_setup(node);
  if (!node.move) return;
  std::optional<MoveId> parent;
  if (cursor_.parent != 0) parent = cursor_.parent;
  std::size_t depth = cursor_.depth;
  int symmetry = cursor_.symmetry;
  const std::string expected = depth % 2 == 0 ? "B" : "W";
  if (node.move->color != expected) {
    const auto before = parent ? tenuki_before(*parent) : std::nullopt;
    if (before) {
      // The side's own tenuki and this one cancel: the move continues the position before them.
      parent = before->id;
      --depth;
    } else {
      parent = place(parent, 0, 0, depth, symmetry);
      ++depth;
    }
  }
  const JosekiMove& move = *node.move;
  const bool pass = move.x < 0;
  board_.play(pass ? 0 : move.x, pass ? 0 : move.y, color_at(depth));
  const auto [x, y] =
      pass ? std::pair<int, int>{0, 0} : ZobristHasher::map_point(symmetry, move.x, move.y);
  const MoveId id = place(parent, x, y, depth, symmetry);
  if (!node.comment.empty()) importer_.attach_comment(id, node.comment);
  cursor_.parent = id;
  cursor_.depth = static_cast<std::uint32_t>(depth + 1);
  cursor_.symmetry = static_cast<std::uint8_t>(symmetry);
  cursor_.board_moves = static_cast<std::uint32_t>(board_.moves());
  cursor_.path_length = static_cast<std::uint32_t>(path_.size());
}

VemuJosekiTree::MoveId JosekiImporter::Run::place(std::optional<MoveId> parent, int x, int y,
                                                  std::size_t depth, int& symmetry) {
  // The same step from the same tree move always ends at the same move, so repeated steps are
  // answered from memory. The map is emptied when full, which keeps it small.
  const PlaceKey key{parent.value_or(0), x, y};
  if (const auto it = placed_.find(key); it != placed_.end()) {
    if (it->second.elsewhere) {
      symmetry = group().compose[symmetry][orientation_of(symmetry, it->second.id)];
    }
    return it->second.id;
  }
  if (placed_.size() >= kPlacedKept) placed_.clear();
  // The parent's continuations are read once and then kept up to date here, so neither the
  // lookup nor the insert walks the chain in the store again.
  std::vector<VemuJosekiTree::Link>* chain = parent ? &chain_of(*parent) : nullptr;
  std::optional<MoveId> existing;
  if (chain) {
    for (const VemuJosekiTree::Link& link : *chain) {
      if (link.x == x && link.y == y) {
        existing = link.id;
        break;
      }
    }
  } else {
    existing = tree_.find_child_at_position(parent, x, y);
  }
  if (existing) {
    placed_.emplace(key, Placed{*existing, false});
    return *existing;
  }
  std::optional<VemuJosekiTree::ChainEnd> chain_end;
  if (chain) {
    chain_end = VemuJosekiTree::ChainEnd{};
    if (!chain->empty()) chain_end->last_child = chain->back().id;
  }
  const auto [id, is_new] = tree_.find_or_create_transposition_hashed(
      parent, x, y, board_.hash(to_move_after(depth)), chain_end);
  if (is_new) {
    if (chain) {
      chain->push_back({id, x, y});
      ++chain_links_kept_;
    }
    ++importer_.moves_added_;
    remember_turn(id, group().compose[group().inverse[symmetry]][board_.canonical_symmetry()]);
  } else {
    symmetry = group().compose[symmetry][orientation_of(symmetry, id)];
  }
  placed_.emplace(key, Placed{id, !is_new});
  return id;
}

int JosekiImporter::Run::orientation_of(int symmetry, MoveId known) {
  const auto turn = canonical_turn(known);
  if (!turn) {
    logger().warn("Move {} has the hash but not the position of the imported line", known);
    return 0;
  }
  // The known position is the canonical image turned back, itself an image of the board.
  const auto& there =
      board_.image(group().compose[board_.canonical_symmetry()][group().inverse[*turn]]);
  for (int candidate = 0; candidate < kSymmetries; ++candidate) {
    if (board_.image(group().compose[symmetry][candidate]) == there) return candidate;
  }
  return 0;  // not reached: one candidate always gives `there`
}

std::vector<VemuJosekiTree::Link>& JosekiImporter::Run::chain_of(MoveId parent) {
  if (const auto it = chains_.find(parent); it != chains_.end()) return it->second;
  if (chains_.size() >= kPlacedKept || chain_links_kept_ >= kChainLinksKept) {
    chains_.clear();
    chain_links_kept_ = 0;
  }
  auto links = tree_.get_child_links(parent);
  chain_links_kept_ += links.size();
  return chains_.emplace(parent, std::move(links)).first->second;
}

ZobristHasher::Grid JosekiImporter::Run::board_of(MoveId move) {
  // Up from the move to the root, or to the nearest move whose board is kept.
  std::vector<VemuJosekiTree::Link> up;
  std::unordered_set<MoveId> seen;
  const KnownBoard* start = nullptr;
  std::optional<MoveId> current = move;
  while (current && seen.insert(*current).second) {
    if (const auto it = known_boards_.find(*current); it != known_boards_.end()) {
      start = &it->second;
      break;
    }
    const auto row = tree_.get_move(*current);
    if (!row) break;
    up.push_back(
        {*current, static_cast<int>(row->int_or("x", 0)), static_cast<int>(row->int_or("y", 0))});
    current = row->get_int("parent_id");
  }
  // Down again, keeping the board of every kBoardEvery-th depth for the next walk.
  std::uint32_t depth = start ? start->depth : 0;
  scratch_.reset(start ? start->board : ZobristHasher::Grid{});
  for (auto it = up.rbegin(); it != up.rend(); ++it) {
    scratch_.play(it->x, it->y, color_at(depth));
    if (++depth % kBoardEvery == 0)
      known_boards_.emplace(it->id, KnownBoard{scratch_.image(0), depth});
  }
  return scratch_.image(0);
}

std::optional<JosekiImporter::Run::Before> JosekiImporter::Run::tenuki_before(MoveId id) {
  if (const auto it = tenuki_before_.find(id); it != tenuki_before_.end()) return it->second;
  if (tenuki_before_.size() >= kPlacedKept) tenuki_before_.clear();
  std::optional<Before> before;
  if (tree_.is_tenuki(id)) before = Before{tree_.get_move(id)->get_int("parent_id")};
  tenuki_before_.emplace(id, before);
  return before;
}

std::optional<int> JosekiImporter::Run::canonical_turn(MoveId known) {
  if (known >= first_new_ && first_new_ != 0) {
    const auto index = static_cast<std::size_t>(known - first_new_);
    if (index < new_turns_.size() && new_turns_[index] != 0xff) return new_turns_[index];
  }
  if (const auto it = known_turns_.find(known); it != known_turns_.end()) return it->second;
  // A move from before this import: its position is read from the tree.
  const ZobristHasher::Grid there = board_of(known);
  const auto& canonical = board_.image(board_.canonical_symmetry());
  for (int turn = 0; turn < kSymmetries; ++turn) {
    if (ZobristHasher::symmetric_image(there, turn) == canonical) {
      known_turns_.emplace(known, static_cast<std::uint8_t>(turn));
      return turn;
    }
  }
  return std::nullopt;
}

void JosekiImporter::Run::remember_turn(MoveId id, int turn) {
  if (first_new_ == 0) first_new_ = id;
  if (id < first_new_) {
    known_turns_[id] = static_cast<std::uint8_t>(turn);
    return;
  }
  const auto index = static_cast<std::size_t>(id - first_new_);
  if (index >= new_turns_.size()) new_turns_.resize(index + 1, 0xff);
  new_turns_[index] = static_cast<std::uint8_t>(turn);
}

JosekiImportResult JosekiImporter::import(const JosekiNode& root) {
  return run(
      [&root](JosekiSGFParser::Listener& listener) { JosekiSGFParser::walk(root, listener); });
}

JosekiImportResult JosekiImporter::import_text(std::string_view sgf_content) {
  // The line's depth and text lengths are kept in 32 bits.
  if (sgf_content.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::invalid_argument("joseki pattern text too large");
  }
  return run([sgf_content](JosekiSGFParser::Listener& listener) {
    JosekiSGFParser::read(sgf_content, listener);
  });
}

JosekiImportResult JosekiImporter::run(
    const std::function<void(JosekiSGFParser::Listener&)>& feed) {
  JosekiImportResult result;
  moves_added_ = 0;
  counted_.clear();
  const std::int64_t transpositions_before = tree_.get_total_transpositions();
  {
    VemuJosekiTree::Batch batch(tree_);
    Run listener(*this, result);
    feed(listener);
    batch.commit();
  }
  result.moves_added = moves_added_;
  result.transpositions = tree_.get_total_transpositions() - transpositions_before;
  logger().info("Joseki import: {} moves added, {} transpositions", result.moves_added,
                result.transpositions);
  return result;
}

void JosekiImporter::attach_comment(MoveId id, const std::string& comment) {
  std::optional<std::string> existing_key;
  if (!tree_.read_comment_key(id, existing_key)) return;
  if (JosekiMiner::is_statistics_comment(comment)) {
    attach_counts(id, existing_key, comment);
    return;
  }
  if (existing_key) return;
  const std::string key = "import_" + std::to_string(id);
  tree_.add_comment(key, "EN", "", comment);
  tree_.set_comment_key(id, key);
}

void JosekiImporter::attach_counts(MoveId id, const std::optional<std::string>& key,
                                   const std::string& counts) {
  if (!counted_.insert(id).second) return;
  const std::string mined_key = "mined_" + std::to_string(id);
  if (key) {
    if (*key != mined_key) return;
    const auto current = tree_.get_comment(mined_key, "EN");
    if (current) {
      const auto text = current->get_text("full_comment");
      if (!text || !JosekiMiner::is_statistics_comment(*text)) return;
    }
  }
  tree_.add_comment(mined_key, "EN", counts, counts);
  if (!key) tree_.set_comment_key(id, mined_key);
}

}  // namespace vemu
