#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/joseki/joseki_node.h"
#include "core/joseki/joseki_sgf_parser.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace vemu {

// What one import changed.
struct JosekiImportResult {
  // Move rows created.
  int moves_added = 0;
  // Transposition rows recorded (further parents of a known position).
  std::int64_t transpositions = 0;
  // Nodes whose setup stones (AB, AW, AE) were left out; their moves were imported.
  int setup_nodes = 0;
  // The lines of the first kSetupPathsShown such nodes in file order, each written as its moves
  // from the record's root, ";B[pd];W[qf]" (a pass as "B[]"); the record's root node is "".
  static constexpr std::size_t kSetupPathsShown = 5;
  std::vector<std::string> setup_paths;
};

// Adds every line of a parsed joseki pattern (JosekiSGFParser) to a joseki tree.
//
// Each move is looked for among the continuations of its position first; failing that, it goes
// through find_or_create_transposition, so a position already in the tree, reached by another
// move order or as a rotated or reflected image, becomes one node with a further parent. When
// the known node shows the position in another orientation, the rest of that line is turned
// into the node's orientation before it is added. Passes become tenuki (0, 0). The tree's
// colours follow depth, so a move by the side that just played is read as the other side
// playing elsewhere: after that side's own tenuki ("B[] ;B[rc]") the two tenuki cancel and the
// move continues the position before them; otherwise a tenuki of the other side is put in
// between. A comment becomes the English full comment (key "import_<id>") of a move that has no
// comment yet. Nodes without a move pass their position on to their children. Importing the
// same pattern again adds nothing. Setup stones are not part of the tree: they are left out and
// counted in the result.
//
// Counts from the miner. A comment of the form JosekiMiner::statistics_comment ("Played in 312
// games; Black won 54%") is the miner's, not a person's: it is stored as short and full English
// comment under the key "mined_<id>", and importing a newly mined tree replaces it with the new
// counts as long as its full comment still has that form. A comment under any other key, and a
// mined comment that a person has rewritten, is kept as it is; so are the move's quality and
// evaluation. When several lines of one import reach the same move (transpositions), the first
// line's counts are written.
class JosekiImporter {
 public:
  explicit JosekiImporter(VemuJosekiTree& tree) : tree_(tree) {}

  // Imports the pattern below the root in one transaction: on an error nothing is kept.
  JosekiImportResult import(const JosekiNode& root);

  // Imports a pattern text as JosekiSGFParser reads it, with the same result as
  // import(JosekiSGFParser().parse(sgf_content)), but as it is read: no tree of the pattern is
  // built. Memory grows with the depth of the deepest line and the number of moves added (one
  // byte each), and time with the length of the text.
  JosekiImportResult import_text(std::string_view sgf_content);

 private:
  using MoveId = VemuJosekiTree::MoveId;
  class Run;

  // Runs one import in a transaction, the pattern fed to the listener by `feed`.
  JosekiImportResult run(const std::function<void(JosekiSGFParser::Listener&)>& feed);
  void attach_comment(MoveId id, const std::string& comment);
  // Writes the miner's counts as the move's comment unless a person's comment is there.
  void attach_counts(MoveId id, const std::optional<std::string>& key, const std::string& counts);

  VemuJosekiTree& tree_;
  int moves_added_ = 0;
  // Moves whose counts this import has written.
  std::unordered_set<MoveId> counted_;
};

}  // namespace vemu
