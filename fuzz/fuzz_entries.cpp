#include "fuzz_entries.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/board/go_board.h"
#include "core/dgr/dgr_converter.h"
#include "core/diagram/static_diagram.h"
#include "core/joseki/joseki_sgf_parser.h"
#include "core/sgf/sgf_parser.h"
#include "core/sgf/sgf_utils.h"
#include "storage/games/games_database.h"

namespace vemu::fuzz {
namespace {

// A file of this process holding `data`, for the readers that take a path; replaced per input.
std::filesystem::path scratch_file(std::string_view data, const char* extension) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vemu-fuzz-" + std::to_string(::getpid()) + extension);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return path;
}

}  // namespace

void sgf_reader(std::string_view data) {
  const SGFSummary summary = SGFParser().parse(data);
  const int size = summary.size >= 1 && summary.size <= 52 ? summary.size : 19;
  GoBoard board(size, size);
  // Every accepted move copies the grid for undo and ko; a few hundred moves reach every rule
  // and keep the fuzzer fast on long generated lines.
  constexpr std::size_t kReplayedMoves = 400;
  for (std::size_t i = 0; i < summary.moves.size() && i < kReplayedMoves; ++i) {
    const SGFMove& move = summary.moves[i];
    if (move.point.size() != 2) continue;
    const auto [row, col] = GoBoard::from_sgf_coord(move.point);
    if (row && col) {
      board.set_stone(*col + 1, *row + 1, move.color == "B" ? Stone::black() : Stone::white());
    }
  }
  (void)board.get_captures();
  for (int v = 1; v <= static_cast<int>(summary.variations.size()) && v <= 3; ++v) {
    (void)SGFParser().get_variation_moves(data, v);
  }

  (void)GamesDatabase::extract_sgf_metadata(data);
  const std::string line = GamesDatabase::extract_main_line(data);
  (void)GamesDatabase::generate_move_hash(line);
  (void)GamesDatabase::count_moves_in_main_line(line);

  const StaticDiagramRenderer renderer{std::string(data)};
  for (const char* mode : {"all", "3"}) (void)renderer.generate_diagrams(mode);
  for (const auto& diagram : renderer.generate_diagrams("moves", 7)) (void)diagram.get_footnotes();
}

void sgf_text_utilities(std::string_view data) {
  const auto [moves, comments] = sgf_to_moves(data);
  const VariationRecord record = parse_variation_sgf(data);
  try {
    const std::string text = create_variation_sgf(moves, record.variation_comment, comments,
                                                  record.side_flag);
    (void)parse_variation_sgf(text);
  } catch (const std::invalid_argument&) {
    // A point whose letters cannot be written back; the writer says so.
  }
}

void dgr_converter(std::string_view data) {
  const auto path = scratch_file(data, ".dgr");
  try {
    (void)dgr_to_sgf_text(path);
  } catch (const std::runtime_error&) {
    // A file that is not a DGR diagram is reported with the format's messages.
  }
}

namespace {

// Checks the order of the reader's events: the record's root at most once and before every
// node, and no close without its open.
class EventCheck : public JosekiSGFParser::Listener {
 public:
  // `read` when the events come from JosekiSGFParser::read, whose nodes carry no children.
  explicit EventCheck(bool read) : read_(read) {}
  void record_root(const JosekiNode& node) override {
    if (roots_ > 0 || nodes_ > 0) throw std::logic_error("record root out of order");
    if (node.move) throw std::logic_error("record root with a move");
    ++roots_;
  }
  void open_variation() override { ++open_; }
  void close_variation() override {
    if (open_ == 0) throw std::logic_error("close without an open variation");
    --open_;
  }
  void node(const JosekiNode& node) override {
    if (read_ && !node.children.empty()) throw std::logic_error("a read node with children");
    ++nodes_;
  }
  std::size_t nodes() const { return nodes_; }

 private:
  bool read_;
  std::size_t roots_ = 0;
  std::size_t open_ = 0;
  std::size_t nodes_ = 0;
};

std::size_t count_below(const JosekiNode& root) {
  std::size_t count = 0;
  std::vector<const JosekiNode*> pending{&root};
  while (!pending.empty()) {
    const JosekiNode* node = pending.back();
    pending.pop_back();
    for (const auto& child : node->children) {
      ++count;
      pending.push_back(child.get());
    }
  }
  return count;
}

}  // namespace

void joseki_sgf_parser(std::string_view data) {
  JosekiSGFParser parser;
  const JosekiNode& root = parser.parse(data);
  // The streamed reading sees exactly the nodes of the tree, and so does a walk of the tree.
  EventCheck streamed(true);
  JosekiSGFParser::read(data, streamed);
  EventCheck walked(false);
  JosekiSGFParser::walk(root, walked);
  if (streamed.nodes() != count_below(root) || walked.nodes() != count_below(root)) {
    throw std::logic_error("the reader and the tree disagree on the nodes");
  }
  (void)parser.get_all_moves_at_depth(1);
  std::vector<JosekiMove> line;
  for (const JosekiNode* node = &root; !node->children.empty() && line.size() < 64;
       node = node->children.front().get()) {
    if (node->children.front()->move) line.push_back(*node->children.front()->move);
  }
  (void)parser.get_continuations(line);
}

void zip_import(std::string_view data) {
  const auto path = scratch_file(data, ".zip");
  GamesDatabase db(std::filesystem::path(":memory:"));
  db.set_convert_charsets(true);
  const ZipImportReport report = db.import_zip_file(path);
  if (report.imported + report.duplicates + static_cast<int>(report.errors.size()) <
      report.total) {
    throw std::logic_error("a member of the archive is missing from the report");
  }
  if (db.get_game_count() != report.imported) {
    throw std::logic_error("the report does not match the stored games");
  }
}

}  // namespace vemu::fuzz
