#include "storage/joseki/joseki_importer.h"

#include <string>
#include <vector>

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

}  // namespace

JosekiImportResult JosekiImporter::import(const JosekiNode& root) {
  struct Pending {
    const JosekiNode* node;
    std::optional<MoveId> tree_parent;
    std::size_t depth;
    int symmetry;  // turns the pattern's points into the tree's orientation
  };
  moves_added_ = 0;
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
  return {moves_added_, tree_.get_total_transpositions() - transpositions_before};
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
  if (!move || move->get_text("comment_key")) return;
  const std::string key = "import_" + std::to_string(id);
  tree_.add_comment(key, "EN", "", comment);
  VemuJosekiTree::MoveUpdate update;
  update.comment_key = key;
  tree_.update_move(id, update);
}

}  // namespace vemu
