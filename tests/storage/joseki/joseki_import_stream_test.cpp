// The importer reading a pattern text as a stream: the same tree as the import of a parsed
// pattern and as earlier releases wrote, and bounded work on hostile shapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/joseki/joseki_sgf_parser.h"
#include "core/joseki/zobrist_hasher.h"
#include "joseki_test_support.h"
#include "storage/joseki/joseki_importer.h"

namespace vemu {
namespace {

using Id = VemuJosekiTree::MoveId;

// Every move row as "id|x|y|parent|first child|next sibling|hash|comment key", then every
// transposition as "move<-alternative parent".
std::vector<std::string> dump(VemuJosekiTree& tree) {
  std::vector<std::string> rows;
  const auto field = [](const Row& row, const char* name) {
    return row.get_text(name).value_or("");
  };
  const Id total = tree.get_total_moves();
  for (Id id = 1; id <= total; ++id) {
    const auto row = tree.get_move(id);
    if (!row) {
      rows.push_back("missing " + std::to_string(id));
      continue;
    }
    rows.push_back(field(*row, "move_id") + "|" + field(*row, "x") + "|" + field(*row, "y") + "|" +
                   field(*row, "parent_id") + "|" + field(*row, "first_child_id") + "|" +
                   field(*row, "next_sibling_id") + "|" + field(*row, "position_hash") + "|" +
                   field(*row, "comment_key"));
  }
  for (Id id = 1; id <= total; ++id) {
    for (const Id parent : tree.get_transpositions(id)) {
      rows.push_back(std::to_string(id) + "<-" + std::to_string(parent));
    }
  }
  return rows;
}

// Every stored hash must be the hash of the move's own line from the root.
void expect_hashes_follow_the_lines(VemuJosekiTree& tree) {
  struct Pending {
    std::optional<Id> parent;
    std::vector<ZobristHasher::Move> line;
  };
  std::vector<Pending> pending{{std::nullopt, {}}};
  while (!pending.empty()) {
    Pending current = std::move(pending.back());
    pending.pop_back();
    for (const Row& row : tree.get_children(current.parent)) {
      auto line = current.line;
      line.push_back({static_cast<int>(*row.get_int("x")), static_cast<int>(*row.get_int("y")),
                      line.size() % 2 == 0 ? ZobristHasher::BLACK : ZobristHasher::WHITE});
      ASSERT_EQ(row.get_text("position_hash"), compute_position_hash(line))
          << "move " << *row.get_int("move_id");
      pending.push_back({row.get_int("move_id"), std::move(line)});
    }
  }
}

void expect_same_result(const JosekiImportResult& a, const JosekiImportResult& b) {
  EXPECT_EQ(a.moves_added, b.moves_added);
  EXPECT_EQ(a.transpositions, b.transpositions);
  EXPECT_EQ(a.setup_nodes, b.setup_nodes);
  EXPECT_EQ(a.setup_paths, b.setup_paths);
}

JosekiImportResult import_parsed(VemuJosekiTree& tree, const std::string& text) {
  JosekiSGFParser parser;
  return JosekiImporter(tree).import(parser.parse(text));
}

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Variations, a transposition by move order, a transposition of a mirrored line, both kinds of
// tenuki (a pass and the same colour twice), two passes that cancel, White first, comments and
// setup stones.
const std::string kMixed =
    "(;GM[1]C[the record]AB[aa]\n"
    "(;B[pd];W[qf];B[qh]C[meeting point])\n"
    "(;B[qh];W[qf];B[pd];W[qc])\n"
    "(;B[dp];W[fq];B[hq];W[cn])\n"
    "(;B[pd];W[];B[qf])\n"
    "(;B[pd];W[];W[qe])\n"
    "(;B[pd];B[qc]C[tenuki put in between])\n"
    "(;W[dd]C[white first])\n"
    "(;B[pd];W[qf];AB[cc]B[qh];W[pf]))\n";

TEST(JosekiImportStream, WritesTheRowsEarlierReleasesWrote) {
  // The rows the importer wrote when it walked each line back from the root through the store.
  const std::vector<std::string> expected{
      "1|16|4||2||3dc9829015eabb27|",
      "2|17|6|1|3|8|bde1e459f9d78f2e|",
      "3|17|8|2|6||a337cd3ed5d407f5|import_3",
      "4|17|8||5||c29cfc0cfa02eaec|",
      "5|17|6|4|||42b49ac5163fdee5|",
      "6|17|3|3||7|35b46fd88e7d8b26|",
      "7|14|3|3||14|a9aaabed30dc28f7|",
      "8|0|0|1|9|10|e18357fbc3ebd910|",
      "9|17|6|8||11|761f4c76245b0bbe|",
      "10|17|5|1|||54c3e4f5c074e335|",
      "11|17|3|8|||303ce856ec81dfad|import_11",
      "12|0|0||13||0000000000000000|",
      "13|4|4|12|||b44179086e57b202|import_13",
      "14|16|6|3|||f1354a76456cec53|",
      "2<-1",
      "3<-5",
  };
  const std::vector<std::pair<const char*, std::function<JosekiImportResult(VemuJosekiTree&)>>>
      feeds{{"text", [](VemuJosekiTree& tree) { return JosekiImporter(tree).import_text(kMixed); }},
            {"parsed", [](VemuJosekiTree& tree) { return import_parsed(tree, kMixed); }}};
  for (const auto& [name, feed] : feeds) {
    testing::TempFolder folder;
    VemuJosekiTree tree(folder / "joseki.db");
    const JosekiImportResult result = feed(tree);
    EXPECT_EQ(dump(tree), expected) << name;
    EXPECT_EQ(result.moves_added, 14) << name;
    EXPECT_EQ(result.transpositions, 2) << name;
    EXPECT_EQ(result.setup_nodes, 2) << name;
    EXPECT_EQ(result.setup_paths, (std::vector<std::string>{"", ";B[pd];W[qf];B[qh]"})) << name;
    EXPECT_EQ(tree.get_comment("import_11")->get_text("full_comment"), "tenuki put in between");
    // A second import finds every line.
    const JosekiImportResult again = feed(tree);
    EXPECT_EQ(again.moves_added, 0) << name;
    EXPECT_EQ(again.transpositions, 0) << name;
    EXPECT_EQ(dump(tree), expected) << name;
  }
}

TEST(JosekiImportStream, TextAndParsedPatternGiveTheSameTree) {
  std::vector<std::pair<std::string, std::string>> cases{
      {"mixed", kMixed},
      // Variations opened together close one by one; unclosed ones end with the text.
      {"nested opens", "(;GM[1];B[pd]((((;W[qf];B[qh]))(;W[dd]))(;W[dp]));W[qc](;B[qd]"},
      {"stray close", "(;B[pd];W[qf]))(;B[dd])"},
      {"no record node", "(;B[pd](;W[];W[qf];B[];B[qh])(;B[qf]))"},
  };
  const auto data = std::filesystem::path(VEMU_SHARED_DATA_DIR) / "pachi-joseki";
  for (const char* name : {"joseki_44.sgf", "joseki_34.sgf", "josekifix.sgf"}) {
    if (std::filesystem::exists(data / name)) cases.emplace_back(name, read_text(data / name));
  }
  for (const auto& [name, text] : cases) {
    testing::TempFolder folder;
    VemuJosekiTree streamed(folder / "streamed.db");
    VemuJosekiTree parsed(folder / "parsed.db");
    // A tree that already holds a line makes the import meet moves it did not add.
    for (VemuJosekiTree* tree : {&streamed, &parsed}) {
      JosekiImporter(*tree).import_text("(;B[dp];W[fq];B[hq];W[qc])");
    }
    expect_same_result(JosekiImporter(streamed).import_text(text), import_parsed(parsed, text));
    EXPECT_EQ(dump(streamed), dump(parsed)) << name;
    expect_hashes_follow_the_lines(streamed);
  }
}

// Shapes that cost quadratic time or dozens of bytes per byte of text before, in small sizes,
// with the counts the importer has always given for them.
TEST(JosekiImportStream, HostileShapesImportWithTheirCounts) {
  const std::string letters = "abcdefghijklmnopqrs";
  const auto point = [&letters](int i) {
    return std::string{letters[i % 19], letters[(i / 19) % 19]};
  };
  struct Case {
    const char* name;
    std::function<std::string()> text;
    int moves_added;
    std::int64_t transpositions;
  };
  const std::vector<Case> cases{
      {"alternating line",
       [&] {
         std::string text = "(;SZ[19]";
         for (int i = 0; i < 6666; ++i) text += (i % 2 == 0 ? ";B[" : ";W[") + point(i) + "]";
         return text + ")";
       },
       1082, 1},
      {"passes",
       [] {
         std::string text = "(;SZ[19]";
         for (int i = 0; i < 6400; ++i) text += i % 2 == 0 ? ";B[]" : ";W[]";
         return text + ")";
       },
       2, 1},
      {"one colour nested, closed",
       [&] {
         std::string text = "(;SZ[19]";
         for (int i = 0; i < 3951; ++i) text += "(;B[" + point(i) + "]";
         return text + std::string(3951, ')') + ")";
       },
       722, 1},
      {"alternating nested, unclosed",
       [&] {
         std::string text = "(;SZ[19]";
         for (int i = 0; i < 5000; ++i) text += (i % 2 == 0 ? "(;B[" : "(;W[") + point(i) + "]";
         return text + ")";
       },
       1082, 1},
      {"siblings at the root",
       [&] {
         std::string text = "(;SZ[19]";
         for (int i = 0; i < 3200; ++i) text += "(;B[" + point(i) + "])";
         return text + ")";
       },
       55, 0},
      {"one colour passes nested",
       [] {
         std::string text = "(;SZ[19]";
         for (int i = 0; i < 8000; ++i) text += "(;B[]";
         return text + ")";
       },
       1, 0},
      {"empty variations",
       [] { return "(;SZ[19]" + std::string(8000, '(') + ";B[aa]" + std::string(8000, ')') + ")"; },
       1, 0},
  };
  for (const Case& c : cases) {
    testing::TempFolder folder;
    VemuJosekiTree tree(folder / "joseki.db");
    const JosekiImportResult result = JosekiImporter(tree).import_text(c.text());
    EXPECT_EQ(result.moves_added, c.moves_added) << c.name;
    EXPECT_EQ(result.transpositions, c.transpositions) << c.name;
    EXPECT_EQ(tree.get_total_moves(), c.moves_added) << c.name;
    expect_hashes_follow_the_lines(tree);
  }
}

// A long line of distinct positions, once straight and once as nested variations: every move is
// new, so every hash comes from the board kept along the line. Imported again, straight and
// mirrored, it adds nothing.
TEST(JosekiImportStream, DeepLineOfDistinctPositionsKeepsEveryHash) {
  // Points in the order of a fixed walk over the board; the stones crowd it enough for captures.
  std::vector<std::string> points;
  unsigned state = 7;
  for (int i = 0; i < 1500; ++i) {
    state = state * 1103515245U + 12345U;
    const unsigned x = (state >> 8) % 19;
    const unsigned y = (state >> 16) % 19;
    points.push_back(std::string{static_cast<char>('a' + x), static_cast<char>('a' + y)});
  }
  std::string straight = "(;GM[1]";
  std::string nested = "(;GM[1]";
  std::string mirrored = "(;GM[1]";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::string move = (i % 2 == 0 ? ";B[" : ";W[") + points[i] + "]";
    straight += move;
    nested += "(" + move;
    mirrored += (i % 2 == 0 ? ";B[" : ";W[") + std::string{points[i][1], points[i][0]} + "]";
  }
  straight += ")";
  mirrored += ")";
  for (const auto& [name, text] : {std::pair{"straight", straight}, std::pair{"nested", nested}}) {
    testing::TempFolder folder;
    VemuJosekiTree streamed(folder / "streamed.db");
    VemuJosekiTree parsed(folder / "parsed.db");
    const JosekiImportResult result = JosekiImporter(streamed).import_text(text);
    expect_same_result(result, import_parsed(parsed, text));
    EXPECT_GT(result.moves_added, 1000) << name;
    EXPECT_EQ(dump(streamed), dump(parsed)) << name;
    expect_hashes_follow_the_lines(streamed);
    // Known positions from an earlier import, in the same and in the mirrored orientation: their
    // lines are read back from the tree and every step is found. The mirrored line first leaves
    // the tree where the two images part, which the import records as one transposition.
    const auto before = dump(streamed);
    const JosekiImportResult repeat = JosekiImporter(streamed).import_text(text);
    EXPECT_EQ(repeat.moves_added, 0) << name;
    EXPECT_EQ(repeat.transpositions, 0) << name;
    EXPECT_EQ(dump(streamed), before) << name;
    const JosekiImportResult mirror = JosekiImporter(streamed).import_text(mirrored);
    EXPECT_EQ(mirror.moves_added, 0) << name;
    EXPECT_EQ(mirror.transpositions, 1) << name;
    EXPECT_EQ(dump(streamed).size(), before.size() + 1) << name;
  }
}

}  // namespace
}  // namespace vemu
