// The vemu program as a user meets it: help, usage errors that leave every file alone, folder
// imports and records in other charsets.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/sgf/sgf_parser.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

class VemuCliTest : public ::testing::Test {
 protected:
  VemuCliTest() {
    std::random_device seed;
    root_ = fs::temp_directory_path() / ("vemu-cli-" + std::to_string(seed()));
    fs::create_directories(home());
  }
  ~VemuCliTest() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path home() const { return root_ / "home"; }
  fs::path operator/(const std::string& name) const { return root_ / name; }

  // Runs vemu with `args` (a shell word list; the paths used here need no quoting) in the
  // temporary folder, HOME pointing into it.
  Outcome vemu(const std::string& args) const {
    const std::string command = "cd '" + root_.string() + "' && HOME='" + home().string() +
                                "' '" VEMU_PROGRAM "' " + args + " >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = slurp(root_ / "out.txt");
    outcome.err = slurp(root_ / "err.txt");
    return outcome;
  }

  // True when nothing but the command's own output files appeared in the folder and HOME.
  bool untouched() const {
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      const auto name = entry.path().filename();
      if (entry.path() != home() && name != "out.txt" && name != "err.txt") return false;
    }
    return true;
  }

 private:
  fs::path root_;
};

TEST_F(VemuCliTest, HelpVersionAndUsageErrorsTouchNoFile) {
  struct Case {
    std::string args;
    int status;
    std::string text;  // expected in standard output (status 0) or standard error
  };
  std::vector<Case> cases = {
      {"--help", 0, "import"},
      {"help", 0, "Subcommands:"},
      {"--version", 0, "vemu "},
      {"import --help", 0, "--no-recurse"},
      {"import --bogus", 2, "unknown option '--bogus'"},
      {"games --player=x --colour=black", 2, "unknown option '--colour'"},
      {"import games.sgf --bogus", 2, "--bogus"},
      {"import games.sgf --db", 2, "Usage: vemu import"},
      {"import", 2, "--classics"},
      {"games --limit", 2, "--limit"},
      {"games --limit lots", 2, "Usage: vemu games"},
      {"games --sort Colour", 2, "--sort"},
      {"export 12 out.sgf", 2, "--db"},
      {"export --db x.db twelve out.sgf", 2, "ID"},
      {"joseki-import", 2, "SGF is required"},
      {"joseki-mine games.db", 2, "--out is required"},
      {"joseki-mine games.db --out m.sgf --min-games 0", 2, "--min-games"},
      {"nosuch", 2, "unknown command 'nosuch'"},
      {"", 2, "Usage: vemu"},
  };
  // The drawing subcommands exist only in a build with the interface.
  if (VEMU_DRAWS) {
    cases.push_back({"export-board game.sgf out.png", 2, ".pdf or .svg"});
  } else {
    cases.push_back({"export-board game.sgf out.png", 2, "unknown command 'export-board'"});
  }
  for (const auto& c : cases) {
    const Outcome outcome = vemu(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args << "\n" << outcome.err;
    const std::string& text = c.status == 0 ? outcome.out : outcome.err;
    EXPECT_NE(text.find(c.text), std::string::npos) << c.args << "\n" << text;
    EXPECT_TRUE(untouched()) << c.args;
  }
}

TEST_F(VemuCliTest, EverySubcommandExplainsItselfWithAnExample) {
  const std::vector<std::string> commands = {
      "dgr2sgf",       "export",      "games",     "import", "joseki-hash",
      "joseki-import", "joseki-mine", "main-line", "replay", "sgf-summary"};
  for (const auto& command : commands) {
    const Outcome outcome = vemu(command + " --help");
    EXPECT_EQ(outcome.status, 0) << command;
    EXPECT_NE(outcome.out.find("Usage: vemu " + command), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("Example:\n  vemu " + command), std::string::npos) << outcome.out;
    EXPECT_NE(vemu("--help").out.find(command), std::string::npos) << command;
  }
  EXPECT_TRUE(untouched());
}

TEST_F(VemuCliTest, FolderImportDescendsIntoSubfoldersAndAnEmptyFolderSaysSo) {
  write(*this / "col" / "one.sgf", "(;GM[1];B[pd];W[dd])");
  write(*this / "col" / "1990" / "TWO.SGF", "(;GM[1];B[pp];W[dd])");
  write(*this / "col" / "1990" / "spring" / "three.sgf", "(;GM[1];B[qq];W[dd])");
  write(*this / "col" / "1990" / "spring" / "notes.txt", "not a game");
  fs::create_directories(*this / "empty" / "sub");

  const Outcome flat = vemu("import --db flat.db --no-recurse col");
  EXPECT_EQ(flat.status, 0) << flat.err;
  EXPECT_NE(flat.out.find("\"total\": 1,"), std::string::npos) << flat.out;

  const Outcome deep = vemu("import --db games.db col");
  EXPECT_EQ(deep.status, 0) << deep.err;
  EXPECT_NE(
      deep.out.find("\"total\": 3,\n  \"imported\": 3,\n  \"duplicates\": 0,\n  \"errors\": []"),
      std::string::npos)
      << deep.out;
  const Outcome again = vemu("import --db games.db col");
  EXPECT_NE(again.out.find("\"imported\": 0,\n  \"duplicates\": 3"), std::string::npos)
      << again.out;

  const Outcome empty = vemu("import --db games.db empty");
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.out.find("No SGF files in this folder"), std::string::npos) << empty.out;
}

// The bundled classic games go into the default collection; a second run adds nothing.
TEST_F(VemuCliTest, ImportClassicsFillsTheDefaultCollectionOnce) {
  const Outcome first = vemu("import --classics");
  ASSERT_EQ(first.status, 0) << first.err;
  const auto report = nlohmann::json::parse(first.out);
  const int total = report["total"];
  EXPECT_GT(total, 1000);
  EXPECT_EQ(report["imported"], total);
  EXPECT_TRUE(report["errors"].empty());
  EXPECT_TRUE(fs::is_regular_file(home() / ".vemu" / "games.db"));

  write(*this / "mine.sgf", "(;GM[1];B[pd];W[dd];B[pq])");
  const Outcome again = vemu("import --classics mine.sgf");
  ASSERT_EQ(again.status, 0) << again.err;
  const auto second = nlohmann::json::parse(again.out);
  EXPECT_EQ(second["total"], total + 1);
  EXPECT_EQ(second["imported"], 1);
  EXPECT_EQ(second["duplicates"], total);
}

// "古力" in GB2312; a record declaring UTF-8 (or nothing) with broken bytes never imports.
TEST_F(VemuCliTest, DeclaredCharsetIsNamedAndConvertedWithTheOption) {
  write(*this / "gb" / "gu-li.sgf", "(;GM[1]CA[GB2312]PB[\xB9\xC5\xC1\xA6];B[pd];W[dd])");
  write(*this / "broken" / "broken.sgf", "(;GM[1]CA[UTF-8]PB[\xB9\xC5];B[cc])");

  const Outcome refused = vemu("import --db games.db gb");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("not valid UTF-8 text (the record declares GB2312; use vemu import "
                             "--convert-charsets)"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(refused.out.find("\"converted\""), std::string::npos) << refused.out;

  const Outcome converted = vemu("import --db games.db --convert-charsets gb");
  EXPECT_EQ(converted.status, 0) << converted.out;
  EXPECT_NE(converted.out.find("\"imported\": 1,\n  \"duplicates\": 0,\n  \"converted\": 1,"),
            std::string::npos)
      << converted.out;
  const Outcome listed = vemu("games --db games.db --sgf");
  EXPECT_NE(listed.out.find("\"Black_Player\": \"古力\""), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("CA[UTF-8]PB[古力]"), std::string::npos) << listed.out;

  for (const std::string option : {"", "--convert-charsets "}) {
    const Outcome broken = vemu("import --db games.db " + option + "broken");
    EXPECT_EQ(broken.status, 1) << option;
    EXPECT_NE(broken.out.find("\"imported\": 0"), std::string::npos) << broken.out;
    EXPECT_NE(broken.out.find("not valid UTF-8"), std::string::npos) << broken.out;
  }
}

// sgf-summary streams its JSON from the tree; scripts read it, so it must be exactly the
// document dump(2) gives for the whole summary of SGFParser::parse, invalid UTF-8 replaced the
// same way, whatever the shape of the record.
TEST_F(VemuCliTest, SgfSummaryPrintsTheWholeDocumentLayout) {
  using Json = nlohmann::ordered_json;
  const auto expected_for = [](const std::string& record) {
    const vemu::SGFSummary summary = vemu::SGFParser().parse(record);
    const auto moves = [](const std::vector<vemu::SGFMove>& list) {
      Json out = Json::array();
      for (const auto& move : list) {
        out.push_back({{"color", move.color}, {"point", move.point}, {"number", move.number}});
      }
      return out;
    };
    Json marks = Json::array();
    for (const auto& mark : summary.marks) {
      Json entry = {{"type", mark.type}, {"points", mark.points}};
      if (mark.label) entry["label"] = *mark.label;
      marks.push_back(std::move(entry));
    }
    Json variations = Json::array();
    for (const auto& variation : summary.variations) {
      variations.push_back({{"number", variation.number},
                            {"start_move", variation.start_move},
                            {"moves", moves(variation.moves)}});
    }
    Json comments = Json::array();
    for (const auto& comment : summary.comments) {
      comments.push_back({{"move_number", comment.move_number}, {"text", comment.text}});
    }
    const Json document = {{"size", summary.size},
                           {"stones", {{"B", summary.stones.black}, {"W", summary.stones.white}}},
                           {"marks", std::move(marks)},
                           {"moves", moves(summary.moves)},
                           {"variations", std::move(variations)},
                           {"comments", std::move(comments)}};
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  };
  const std::vector<std::string> records = {
      // Header, marks, escapes, invalid UTF-8, a side line with a comment.
      "(;GM[1]SZ[19]AB[aa][bb]AW[cc]LB[dd:A][ee:B]TR[ff]C[root \xFF]\n;B[pd]C[first \\] move]"
      ";W[dd](;B[qq];W[]C[side])(;B[cc]))",
      // A root with several children: the main line starts at the first; side lines nested in
      // side lines end before the line holding them.
      "(;GM[1](;B[aa](;W[bb];B[cc])(;W[dd](;B[ee])(;B[ff]C[deep])))(;B[gg]C[second root line]))",
      // White first, a move property with several values, marks of every kind, quotes.
      " (;SZ[9];W[ab][cd]SQ[aa]CR[bb]MA[cc]TR[dd][ee]C[say \"hi\"];B[tt]) ",
      // No game tree, but header properties all the same.
      "(SZ[9]AB[aa]LB[bb:x])",
      // Not a game tree: read as one line.
      "B[aa];W[bb]C[x]",
      // Empty lists keep their one-line form.
      "(;GM[1])",
      "",
  };
  for (const std::string& record : records) {
    write(*this / "game.sgf", record);
    const Outcome printed = vemu("sgf-summary game.sgf");
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, expected_for(record)) << record;
  }
  EXPECT_EQ(expected_for("(;GM[1])"),
            "{\n  \"size\": 19,\n  \"stones\": {\n    \"B\": [],\n    \"W\": []\n  },\n"
            "  \"marks\": [],\n  \"moves\": [],\n  \"variations\": [],\n  \"comments\": []\n}\n");
}

#if VEMU_DRAWS
TEST_F(VemuCliTest, ExportBoardRunsTheDrawingHelper) {
  write(*this / "game.sgf", "(;GM[1]SZ[9];B[cc];W[gg];B[cg])");
  const Outcome drawn = vemu("export-board game.sgf --move 2 board.svg");
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_NE(drawn.out.find("\"moves\": 2"), std::string::npos) << drawn.out;
  EXPECT_NE(slurp(*this / "board.svg").find("<svg"), std::string::npos);
}
#endif

}  // namespace
