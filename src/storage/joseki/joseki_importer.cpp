#include "storage/joseki/joseki_importer.h"

#include <string>
#include <vector>

#include "core/joseki/joseki_miner.h"
#include "core/joseki/zobrist_hasher.h"
#include "core/util/logging.h"

namespace vemu {

namespace {

// A point off every axis of symmetry: its eight images are distinct, so they identify the
// symmetry.
constexpr int kProbeX = 2;
constexpr int kProbeY = 5;

// The symmetry equal to applying `first`, then `second`.
int compose(int first, int second) {
  const auto [fx, fy] = ZobristHasher::map_point(first, kProbeX, kProbeY);
  const auto target = ZobristHasher::map_point(second, fx, fy);
  for (int symmetry = 0; symmetry < ZobristHasher::SYMMETRY_COUNT; ++symmetry) {
    if (ZobristHasher::map_point(symmetry, kProbeX, kProbeY) == target) return symmetry;
  }
  return 0;
}

std::vector<ZobristHasher::Move> colored(const std::vector<std::pair<int, int>>& points) {
  std::vector<ZobristHasher::Move> moves;
  for (const auto& [x, y] : points) {
    moves.push_back({x, y, moves.size() % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE});
  }
  return moves;
}

std::string sgf_move(const JosekiMove& move) {
  std::string text = ";" + move.color + "[";
  if (move.x > 0 && move.y > 0) {
    text += static_cast<char>('a' + move.x - 1);
    text += static_cast<char>('a' + move.y - 1);
  }
  return text + "]";
}

// Counts the nodes with setup stones and keeps the lines of the first few, in file order.
void scan_setup(const JosekiNode& root, JosekiImportResult& result) {
  struct Frame {
    const JosekiNode* node;
    std::size_t path_length;  // length of the parent's path text
  };
  std::string path;
  std::vector<Frame> pending{{&root, 0}};
  while (!pending.empty()) {
    const Frame frame = pending.back();
    pending.pop_back();
    path.resize(frame.path_length);
    if (frame.node->move) path += sgf_move(*frame.node->move);
    if (frame.node->has_setup) {
      ++result.setup_nodes;
      if (result.setup_paths.size() < JosekiImportResult::kSetupPathsShown) {
        result.setup_paths.push_back(path);
      }
    }
    const auto& children = frame.node->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      pending.push_back({it->get(), path.size()});
    }
  }
}

}  // namespace

JosekiImportResult JosekiImporter::import(const JosekiNode& root) {
  struct Pending {
    const JosekiNode* node;
    std::optional<MoveId> tree_parent;
    std::size_t depth;
    int symmetry;  // turns the pattern's points into the tree's orientation
  };
  moves_added_ = 0;
  counted_.clear();
  const std::int64_t transpositions_before = tree_.get_total_transpositions();
  VemuJosekiTree::Batch batch(tree_);

  // Depth first in file order, so continuations keep the order of the file.
  std::vector<Pending> pending;
  const auto push_children = [&pending](const JosekiNode& node, std::optional<MoveId> parent,
                                        std::size_t depth, int symmetry) {
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
      pending.push_back({it->get(), parent, depth, symmetry});
    }
  };
  push_children(root, std::nullopt, 0, 0);
  while (!pending.empty()) {
    const Pending current = pending.back();
    pending.pop_back();
    const JosekiNode& node = *current.node;
    if (!node.move) {
      push_children(node, current.tree_parent, current.depth, current.symmetry);
      continue;
    }
    std::optional<MoveId> parent = current.tree_parent;
    std::size_t depth = current.depth;
    int symmetry = current.symmetry;
    bool found_elsewhere = false;
    const std::string expected = depth % 2 == 0 ? "B" : "W";
    if (node.move->color != expected) {
      if (parent && tree_.is_tenuki(*parent)) {
        parent = tree_.get_move(*parent)->get_int("parent_id");
        --depth;
      } else {
        const MoveId tenuki = place(parent, 0, 0, found_elsewhere);
        if (found_elsewhere) symmetry = compose(symmetry, orientation_of(parent, 0, 0, tenuki));
        parent = tenuki;
        ++depth;
      }
    }
    const auto [x, y] = node.move->x < 0
                            ? std::pair<int, int>{0, 0}
                            : ZobristHasher::map_point(symmetry, node.move->x, node.move->y);
    const MoveId id = place(parent, x, y, found_elsewhere);
    if (found_elsewhere) symmetry = compose(symmetry, orientation_of(parent, x, y, id));
    if (!node.comment.empty()) attach_comment(id, node.comment);
    push_children(node, id, depth + 1, symmetry);
  }
  batch.commit();
  JosekiImportResult result;
  result.moves_added = moves_added_;
  result.transpositions = tree_.get_total_transpositions() - transpositions_before;
  scan_setup(root, result);
  return result;
}

VemuJosekiTree::MoveId JosekiImporter::place(std::optional<MoveId> parent, int x, int y,
                                             bool& found_elsewhere) {
  found_elsewhere = false;
  if (const auto existing = tree_.find_child_at_position(parent, x, y)) return *existing;
  const auto [id, is_new] = tree_.find_or_create_transposition(parent, x, y);
  if (is_new) {
    ++moves_added_;
  } else {
    found_elsewhere = true;
  }
  return id;
}

int JosekiImporter::orientation_of(std::optional<MoveId> parent, int x, int y, MoveId known) {
  std::vector<std::pair<int, int>> line;
  if (parent) line = tree_.get_move_sequence(*parent);
  line.emplace_back(x, y);
  const ZobristHasher::Grid here = ZobristHasher::board_after(colored(line));
  const ZobristHasher::Grid there =
      ZobristHasher::board_after(colored(tree_.get_move_sequence(known)));
  for (int symmetry = 0; symmetry < ZobristHasher::SYMMETRY_COUNT; ++symmetry) {
    if (ZobristHasher::symmetric_image(here, symmetry) == there) return symmetry;
  }
  log("joseki_import").warn("Move {} has the hash but not the position of ({}, {})", known, x, y);
  return 0;
}

void JosekiImporter::attach_comment(MoveId id, const std::string& comment) {
  const auto move = tree_.get_move(id);
  if (!move) return;
  const auto existing_key = move->get_text("comment_key");
  if (JosekiMiner::is_statistics_comment(comment)) {
    attach_counts(id, existing_key, comment);
    return;
  }
  if (existing_key) return;
  const std::string key = "import_" + std::to_string(id);
  tree_.add_comment(key, "EN", "", comment);
  VemuJosekiTree::MoveUpdate update;
  update.comment_key = key;
  tree_.update_move(id, update);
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
  if (!key) {
    VemuJosekiTree::MoveUpdate update;
    update.comment_key = mined_key;
    tree_.update_move(id, update);
  }
}

}  // namespace vemu
