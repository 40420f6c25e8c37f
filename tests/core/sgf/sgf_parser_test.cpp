#include "core/sgf/sgf_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vemu {
namespace {

using Moves = std::vector<SGFMove>;

std::vector<std::string> points(const Moves& moves) {
  std::vector<std::string> out;
  for (const SGFMove& m : moves) out.push_back(m.color + m.point + std::to_string(m.number));
  return out;
}

using Strings = std::vector<std::string>;

TEST(SGFParserLines, MainLinesAndSideLines) {
  struct Case {
    const char* text;
    Strings main;
    std::vector<Strings> sides;
  };
  const Case cases[] = {
      {"(;GM[1]SZ[9];B[ee];W[ec])", {"Bee1", "Wec2"}, {}},
      {"(;GM[1];B[aa](;W[bb];B[cc])(;W[dd]))", {"Baa1", "Wbb2", "Bcc3"}, {{"Wdd1"}}},
      // A root with two children contributes nothing itself.
      {"(;GM[1]B[zz](;B[aa];W[bb])(;B[cc]))", {"Baa1", "Wbb2"}, {{"Bcc1"}}},
      // The first child branches again: its inner branch is collected before the second child.
      {"(;GM[1](;B[aa](;W[bb])(;W[cc]))(;B[dd]))", {"Baa1", "Wbb2"}, {{"Wcc1"}, {"Bdd1"}}},
      // A side line's own side lines come before it.
      {"(;GM[1];B[aa](;W[bb])(;W[cc](;B[dd])(;B[ee])))",
       {"Baa1", "Wbb2"},
       {{"Bee1"}, {"Wcc1", "Bdd2"}}},
      // A node with both B and W is a black move; passes keep their text.
      {"(;B[aa]W[bb];W[];B[tt])", {"Baa1", "W2", "Btt3"}, {}},
      // Text before "(" of the first node and after the first tree is ignored by the tree reader.
      {"((;B[aa]))(;B[bb])", {"Baa1"}, {}},
      // An unclosed tree ends with the text.
      {"(;B[aa];W[bb]", {"Baa1", "Wbb2"}, {}},
      // The fallback reader: not a game tree, read as one straight line.
      {";B[aa];W[bb]", {"Baa1", "Wbb2"}, {}},
      {"  \xEF\xBB\xBF(\n ;B[aa];W[bb])", {"Baa1", "Wbb2"}, {}},
  };
  const SGFParser parser;
  for (const Case& c : cases) {
    const SGFSummary summary = parser.parse(c.text);
    EXPECT_EQ(points(summary.moves), c.main) << c.text;
    ASSERT_EQ(summary.variations.size(), c.sides.size()) << c.text;
    for (std::size_t i = 0; i < c.sides.size(); ++i) {
      EXPECT_EQ(summary.variations[i].number, static_cast<int>(i) + 1);
      EXPECT_EQ(summary.variations[i].start_move, 0);
      EXPECT_EQ(points(summary.variations[i].moves), c.sides[i]) << c.text;
    }
  }
}

TEST(SGFParserLines, VariationMovesBySideLineNumber) {
  const SGFParser parser;
  const char* text = "(;GM[1];B[aa](;W[bb];B[cc])(;W[dd])(;W[ee]))";
  EXPECT_EQ(points(parser.get_variation_moves(text)), (Strings{"Baa1", "Wbb2", "Bcc3"}));
  EXPECT_EQ(points(parser.get_variation_moves(text, 2)), (Strings{"Wee1"}));
  EXPECT_TRUE(parser.get_variation_moves(text, 3).empty());
  EXPECT_TRUE(parser.get_variation_moves(text, -1).empty());
  EXPECT_EQ(points(parser.get_variation_moves("(;B[aa];W[bb])", 4)), (Strings{"Baa1", "Wbb2"}));
}

TEST(SGFParserHeader, SizeStonesAndMarks) {
  const SGFParser parser;
  const SGFSummary setup = parser.parse("(;SZ[19]AB[dd][pd]AW[dp])");
  EXPECT_EQ(setup.stones.black, (Strings{"dd", "pd"}));
  EXPECT_EQ(setup.stones.white, (Strings{"dp"}));

  struct SizeCase {
    const char* text;
    int size;
  };
  for (const SizeCase& c : {SizeCase{"(;SZ[19:13])", 19}, SizeCase{"(;SZ[-10]C[x]SZ[9])", 9},
                            SizeCase{"(;SZ[10:]SZ[7])", 7}, SizeCase{"(;B[aa])", 19},
                            SizeCase{"(;SZ[99999999999999999999])", 2147483647}}) {
    EXPECT_EQ(parser.parse(c.text).size, c.size) << c.text;
  }

  // Only the first AB with well-formed values counts, up to its first value of another shape.
  EXPECT_EQ(parser.parse("(;AB[aa:cc];AB[ab][bb:cc][dd];AB[ee])").stones.black, (Strings{"ab"}));

  const SGFSummary marks =
      parser.parse("(;MA[ee]TR[aa][bb]LB[aa:A][bb:B];SQ[cc]LB[cc:x y]TR[dd]CR[zz:aa])");
  ASSERT_EQ(marks.marks.size(), 5u);
  EXPECT_EQ(marks.marks[0], (SGFMark{"TR", {"aa", "dd"}, std::nullopt}));
  EXPECT_EQ(marks.marks[1], (SGFMark{"SQ", {"cc"}, std::nullopt}));
  EXPECT_EQ(marks.marks[2], (SGFMark{"MA", {"ee"}, std::nullopt}));
  EXPECT_EQ(marks.marks[3], (SGFMark{"LB", {"aa"}, "A"}));
  EXPECT_EQ(marks.marks[4], (SGFMark{"LB", {"cc"}, "x y"}));
  EXPECT_EQ(parser.parse("(;LB[aa:A]LB[bb:B])").marks.size(), 2u);
}

TEST(SGFParserNodes, PropertyValues) {
  const auto root = SGFParser::read_tree(
      "(;C[a\\]b]GC[x\\\\y]AB[aa][bb]\n[cc]PL [w]AddBlack[dd]xW[ee]C[second]LB[aa:1][bb:2])");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->get_property("C"), (Strings{"second"}));  // repeated identifier: last kept
  EXPECT_EQ(root->get_property("GC"), (Strings{"x\\y"}));
  EXPECT_EQ(root->get_property("AB"), (Strings{"aa", "bb"}));  // values must follow directly
  EXPECT_FALSE(root->get_property("PL"));
  EXPECT_FALSE(root->get_property("AddBlack"));
  EXPECT_FALSE(root->get_property("B"));
  EXPECT_EQ(root->get_property("W"), (Strings{"ee"}));  // capitals right before "[" still count
  EXPECT_EQ(root->get_property("LB"), (Strings{"aa:1", "bb:2"}));
  EXPECT_EQ(SGFParser().parse("(;C[a\\]b])").comments, (std::vector<SGFComment>{{0, "a]b"}}));
  // Brackets hide node separators; an unterminated value runs to the end of the text.
  const SGFSummary hidden = SGFParser().parse("(;C[x;(y)];B[aa];W[bb]C[open;B[cc)");
  EXPECT_EQ(points(hidden.moves), (Strings{"Baa1", "Wbb2"}));
  EXPECT_EQ(hidden.comments, (std::vector<SGFComment>{{0, "x;(y)"}}));
}

TEST(SGFParserNodes, TreeStructure) {
  const auto root = SGFParser::read_tree("(;GM[1](;B[aa];W[bb])(;B[cc]))");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->child_count(), 2u);
  const auto children = root->children();
  EXPECT_EQ(children[0]->parent(), root.get());
  EXPECT_EQ(children[1]->first_value("B"), "cc");
  EXPECT_EQ(children[0]->first_child()->first_value("W"), "bb");
  EXPECT_THROW(children[0]->add_child(*children[1]), std::invalid_argument);
  SGFNode& extra = root->tree().create_node();
  extra.set_property("B", {"dd"});
  extra.set_property("GN", {"a \\ b"});
  children[1]->add_child(extra);
  EXPECT_EQ(extra.parent(), children[1]);
  // Identifiers set later are found like those read from the text.
  EXPECT_EQ(extra.property_ids(), (std::vector<std::string_view>{"B", "GN"}));
  EXPECT_EQ(extra.first_value("GN"), "a \\ b");
  EXPECT_THROW(extra.set_property("B[", {"x"}), std::invalid_argument);
  EXPECT_THROW(extra.set_property(std::string_view("C\0", 2), {"x"}), std::invalid_argument);
}

TEST(SGFParserComments, NumberedByLineAndLocalized) {
  const char* text = "(;C[root];B[aa]C[one](;W[bb];B[cc]C[three])(;W[dd]C[side]))";
  const SGFSummary raw = SGFParser().parse(text);
  EXPECT_EQ(raw.comments,
            (std::vector<SGFComment>{{0, "root"}, {1, "one"}, {1, "side"}, {3, "three"}}));
  const SGFParser localized("uk", [](const std::string& comment, const std::string& language) {
    return language + ":" + comment;
  });
  EXPECT_EQ(localized.parse(text).comments[1].text, "uk:one");
}

TEST(SGFParserRobustness, EmptyAndBlankText) {
  for (const char* text : {"", "   \n\t", "()", "(())", "(((", ")))", "[", "\\"}) {
    const SGFSummary summary = SGFParser().parse(text);
    EXPECT_EQ(summary.size, 19);
    EXPECT_TRUE(summary.moves.empty()) << text;
    EXPECT_TRUE(summary.comments.empty());
  }
  EXPECT_FALSE(SGFParser().parse("").root);
  EXPECT_FALSE(SGFParser().parse("  ").root);
}

// Empty nodes carry nothing: the lines read as without them, and a long run costs one node.
TEST(SGFParserRobustness, EmptyNodesAreMergedIntoTheNextNodeOfTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"(;GM[1];;;B[aa];;W[bb]C[x];;)", "(;GM[1];B[aa];W[bb]C[x])"},
      {"(;B[aa](;;W[bb]C[side])(;;;B[cc];;W[dd]))", "(;B[aa](;W[bb]C[side])(;B[cc];W[dd]))"},
      {"(;;B[aa];W[bb])", "(;;B[aa];W[bb])"},
  };
  for (const auto& [with_empty, without] : cases) {
    const SGFSummary read = SGFParser().parse(with_empty);
    const SGFSummary expected = SGFParser().parse(without);
    EXPECT_EQ(read.moves, expected.moves) << with_empty;
    EXPECT_EQ(read.variations, expected.variations) << with_empty;
    EXPECT_EQ(read.comments, expected.comments) << with_empty;
  }
  // The root stays the first node even when it is empty.
  const auto root = SGFParser::read_tree("(;;B[aa])");
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->property_records().empty());
  EXPECT_EQ(root->first_child()->first_value("B"), "aa");

  const auto run = SGFParser::read_tree("(;GM[1]" + std::string(100000, ';') + "B[aa])");
  EXPECT_EQ(run->tree().node_count(), 2u);
  EXPECT_EQ(run->first_child()->first_value("B"), "aa");
}

TEST(SGFParserRobustness, DeepNestingAndLongLines) {
  constexpr int kDepth = 200000;
  std::string nested;
  for (int i = 0; i < kDepth; ++i) nested += i % 2 == 0 ? "(;B[aa]" : "(;W[bb]";
  const SGFSummary deep = SGFParser().parse(nested);  // never closed
  EXPECT_EQ(deep.moves.size(), static_cast<std::size_t>(kDepth));

  // Every node starts a side line as well as continuing the main line.
  // Side lines nested 50000 deep, each holding the next.
  std::string branching = "(;GM[1];B[aa]";
  for (int i = 0; i < 50000; ++i) branching += "(;W[bb])(;B[cc]";
  const SGFSummary wide = SGFParser().parse(branching);
  EXPECT_EQ(points(wide.moves), (Strings{"Baa1", "Wbb2"}));
  ASSERT_EQ(wide.variations.size(), 50000u);
  EXPECT_EQ(points(wide.variations.back().moves), (Strings{"Bcc1", "Wbb2"}));
  EXPECT_EQ(points(wide.variations.front().moves), (Strings{"Bcc1"}));

  const SGFSummary opens = SGFParser().parse(std::string(1000000, '('));
  EXPECT_FALSE(opens.root);
  const SGFSummary chain = SGFParser().parse(std::string(500000, ';'));
  EXPECT_TRUE(chain.moves.empty());
  const SGFSummary unterminated = SGFParser().parse("(;C[" + std::string(2000000, 'x'));
  EXPECT_TRUE(unterminated.comments.empty());
  const SGFSummary labels = SGFParser().parse([] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "LB[aa:";
    return s;
  }());
  EXPECT_TRUE(labels.marks.empty());

  // One node with 200000 distinct identifiers, then a repeat of the first.
  std::string many = "(;";
  for (int i = 0; i < 200000; ++i) {
    std::string id;
    for (int v = i + 1; v > 0; v /= 26) id += static_cast<char>('A' + v % 26);
    many += id + "[" + std::to_string(i) + "]";
  }
  many += "B[first]B[last];W[aa])";
  const SGFSummary crowded = SGFParser().parse(many);
  EXPECT_EQ(points(crowded.moves), (Strings{"Blast1", "Waa2"}));
  EXPECT_EQ(crowded.root->property_ids().size(), 200000u);
}

TEST(SGFParserRobustness, RandomBytesNeverCrash) {
  std::mt19937 random(7);
  const std::string alphabet = "();[]\\BWCABLTRSZ:aa\n \xff\xc3\x00";
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 4000)(random);
    for (int i = 0; i < length; ++i) {
      text += round % 2 == 0 ? static_cast<char>(random())
                             : alphabet[random() % (alphabet.size() + 1) % alphabet.size()];
    }
    const SGFSummary summary = SGFParser().parse(text);
    for (const SGFMove& move : summary.moves) {
      ASSERT_TRUE(move.color == "B" || move.color == "W");
    }
  }
  std::string garbage(4 << 20, '\0');
  for (char& c : garbage) c = static_cast<char>(random());
  EXPECT_NO_THROW(SGFParser().parse(garbage));
}

// The one-pass node reader gives what the two-step reading gives (end, then properties).
TEST(SGFParserNodes, OnePassNodeReadingMatchesTwoSteps) {
  std::mt19937 random(11);
  const std::string alphabet = "BWCABxy;()[]\\:aa ";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 60)(random);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    SGFTree one_pass(text);
    SGFNode& fast = one_pass.create_node();
    const std::size_t end = one_pass.parse_node(fast, one_pass.source(), 0);
    SGFTree two_steps(text);
    SGFNode& slow = two_steps.create_node();
    ASSERT_EQ(end, SGFTree::node_end(two_steps.source(), 0)) << text;
    two_steps.parse_properties(slow, two_steps.source().substr(0, end));
    ASSERT_EQ(fast.property_ids(), slow.property_ids()) << text;
    for (const std::string_view id : fast.property_ids()) {
      ASSERT_EQ(fast.get_property(id), slow.get_property(id)) << text;
    }
  }
}

// Every SGF file of the shared collections is read without error; a few known facts are checked.
TEST(SGFParserRealData, SharedCollections) {
  const std::filesystem::path data = VEMU_SHARED_DATA_DIR;
  if (!std::filesystem::exists(data)) GTEST_SKIP() << "no shared data at " << data;
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    if (entry.path().extension() != ".sgf") continue;
    ++files;
    EXPECT_NO_THROW(SGFParser().parse(read(entry.path()))) << entry.path();
  }
  EXPECT_GT(files, 5000);

  const SGFParser parser;
  const auto games = data / "cwi-brouwer" / "games";
  // A ")" inside a value does not end the tree.
  EXPECT_EQ(parser.parse(read(games / "Go_Seigen" / "1930-08-30.sgf")).moves.size(), 193u);
  // An escaped "]" inside a comment.
  const auto shusai = parser.parse(read(games / "Shusai" / "Shusai-903.sgf"));
  ASSERT_FALSE(shusai.comments.empty());
  EXPECT_NE(shusai.comments[0].text.find("B[sr], 162 W[rs]"), std::string::npos);
  // Shift_JIS bytes 0x5C inside a value, no ";" before the first node.
  const auto kiin = parser.parse(read(data / "sabaki-sgf" / "encoding" / "nihon-kiin.sgf"));
  EXPECT_EQ(points(kiin.moves).size(), 8u);
  // One nested variation per move.
  const auto fox = parser.parse(read(data / "sabaki-sgf" / "fox_go_server_japanese.sgf"));
  EXPECT_EQ(fox.moves.size(), 302u);
  EXPECT_EQ(fox.variations.size(), 301u);
}

}  // namespace
}  // namespace vemu
