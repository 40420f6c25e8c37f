// The printed book read back the way a user's tools read it: poppler's pdftotext and pdfinfo.
#include "gui/book/book_writer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "book_pdf_support.h"

namespace vemu {
namespace {

namespace fs = std::filesystem;
using testing::pdf_page_text;
using testing::pdf_pages;

// Returns the bytes unchanged, or an empty string when the file cannot be opened.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 19×19 game of `moves` moves on distinct points, except that move 25 is played where move 19
// was and move 60 where move 55 was; comments at moves 10 and 70.
std::string long_game(int moves) {
  std::string sgf =
      "(;GM[1]FF[4]SZ[19]PB[Honinbo Shusaku]BR[7d]PW[Gennan Inseki]WR[8d]"
      "EV[Castle game]DT[1846-09-11]RE[B+2]KM[0]";
  std::vector<std::string> points;
  for (int i = 0; i < moves; ++i) {
    std::string p;
    if (i + 1 == 25) {
      // The list is 0-based, so index 18 holds the point of move 19.
      p = points[18];
    } else if (i + 1 == 60) {
      p = points[54];
    } else {
      // 7 shares no factor with 361, so the steps reach each point once before any repeats, which
      // keeps up to 361 moves distinct. For i = 3, k is 21, giving column 2 and row 1, written
      // "cb".
      const int k = i * 7 % 361;
      p = {static_cast<char>('a' + k % 19), static_cast<char>('a' + k / 19)};
    }
    points.push_back(p);
    // The first move has i = 0, so even indices are Black's. A comment appended below lands in the
    // node of this same move.
    sgf += std::string(i % 2 == 0 ? ";B[" : ";W[") + p + "]";
    if (i + 1 == 10) sgf += "C[The tenth move prepares the attack.]";
    if (i + 1 == 70) sgf += "C[The ear-reddening move.]";
  }
  return sgf + ")";
}

// The "emb" column of pdffonts, one entry per font of the file.
std::vector<std::string> embedded_column(const fs::path& pdf) {
  std::istringstream lines(testing::run_output("pdffonts '" + pdf.string() + "'"));
  std::vector<std::string> column;
  std::string line;
  // Skips the two heading lines, the column titles and the dashes.
  for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
  }
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    // Font names and types may contain spaces, so the column is counted from the end of the line.
    // "Sans CID TrueType Identity-H yes yes yes 12 0" gives 9 tokens, and 9 - 5 = 4 is the first
    // "yes".
    std::vector<std::string> tokens{std::istream_iterator<std::string>(words),
                                    std::istream_iterator<std::string>()};
    // ... emb sub uni object-number generation
    if (tokens.size() >= 6) column.push_back(tokens[tokens.size() - 5]);
  }
  return column;
}

class BookWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running.
    if (!testing::have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
    ASSERT_TRUE(dir_.isValid());
  }
  fs::path path(const std::string& name) const {
    return fs::path(dir_.path().toStdString()) / name;
  }

  QTemporaryDir dir_;
};

TEST_F(BookWriterTest, DiagramPagesCarryTheirFootnotesCommentsAndPageNumbers) {
  BookOptions options;
  // 120 moves at 50 to a diagram give 1-50, 51-100 and 101-120, each on a page of its own by
  // default.
  options.content.moves_per_diagram = 50;
  const fs::path pdf = path("game.pdf");
  const BookWriteResult result = write_book_pdf(long_game(120), options, pdf);
  EXPECT_EQ(result.diagrams, 3);
  // The count the writer returns is checked against the one pdfinfo reads from the file.
  ASSERT_EQ(pdf_pages(pdf), result.pages);
  ASSERT_EQ(result.pages, 3);

  const std::string first = pdf_page_text(pdf, 1);
  // "25 at 19" is the footnote for move 25, which long_game places on the point of move 19.
  for (const char* text : {"Black: Honinbo Shusaku 7d", "White: Gennan Inseki 8d",
                           "Event: Castle game", "Result: B+2", "Diagram 1 (1\u201350)", "25 at 19",
                           "10: The tenth move prepares the attack.", "Page 1 of 3"}) {
    EXPECT_NE(first.find(text), std::string::npos) << text << " on page 1:\n" << first;
  }
  // Move 70 belongs to the second diagram, so its comment must not show up on the first page. The
  // footnote of move 25 is checked the other way round below.
  EXPECT_EQ(first.find("ear-reddening"), std::string::npos);
  const std::string second = pdf_page_text(pdf, 2);
  for (const char* text :
       {"Diagram 2 (51\u2013100)", "60 at 55", "70: The ear-reddening move.", "Page 2 of 3"}) {
    EXPECT_NE(second.find(text), std::string::npos) << text << " on page 2:\n" << second;
  }
  EXPECT_EQ(second.find("25 at 19"), std::string::npos);
  EXPECT_NE(pdf_page_text(pdf, 3).find("Diagram 3 (101\u2013120)"), std::string::npos);

  // Three diagrams need two pages at two to a page and a single page at four. The same path is
  // overwritten each time.
  options.layout.diagrams_per_page = 2;
  write_book_pdf(long_game(120), options, pdf);
  EXPECT_EQ(pdf_pages(pdf), 2);
  options.layout.diagrams_per_page = 4;
  options.layout.paper = book_paper("Letter");
  write_book_pdf(long_game(120), options, pdf);
  EXPECT_EQ(pdf_pages(pdf), 1);
  EXPECT_NE(testing::run_output("pdfinfo '" + pdf.string() + "'").find("612 x 792"),
            std::string::npos);
}

TEST_F(BookWriterTest, SideLinesEmptyGamesSmallBoardsAndEveryScript) {
  // One record with the page count and the pieces of text expected in its PDF.
  struct Case {
    std::string name;
    std::string sgf;
    int pages;
    std::vector<std::string> texts;
  };
  // Order matters: the Latin-only records come first, because the last case is compared with the
  // font count they supply. In the first record the side line replaces move 3, gets its own page
  // and numbers its moves from 1 again.
  const Case cases[] = {
      {"side lines",
       "(;SZ[19]PB[A]PW[B];B[pd];W[dd](;B[pq];W[dp])(;B[dq]C[Solid.];W[cq]C[Then White "
       "lives.]))",
       2,
       {"Diagram 1 (1\u20134)", "Variation 1 (instead of move 3)", "1: Solid.",
        "2: Then White lives."}},
      {"no moves",
       "(;SZ[19]PB[Empty]PW[Board]C[Nothing was played.])",
       1,
       {"Diagram 1 (no moves)", "Nothing was played.", "Moves: 0"}},
      {"9x9",
       "(;SZ[9]PB[Small]PW[Board];B[ee];W[cc];B[gc]C[Centre first.])",
       1,
       {"Board: 9\u00d79", "3: Centre first.", "Diagram 1 (1\u20133)"}},
      {"CJK and Cyrillic",
       "(;SZ[19]CA[UTF-8]PB[李昌镐]BR[9段]PW[조훈현]WR[9단]EV[第1回応氏杯]"
       ";B[pd]C[Хороший ход.];W[dd]C[좋은 수입니다.])",
       1,
       {"Black: 李昌镐 9段", "White: 조훈현 9단", "Event: 第1回応氏杯", "1: Хороший ход.",
        "2: 좋은 수입니다."}},
  };
  std::size_t latin_fonts = 0;
  for (const Case& c : cases) {
    const fs::path pdf = path("case.pdf");
    write_book_pdf(c.sgf, BookOptions{}, pdf);
    EXPECT_EQ(pdf_pages(pdf), c.pages) << c.name;
    // No page range is given, so the expected text may be on any page of the file.
    const std::string text = testing::run_output("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
    for (const std::string& expected : c.texts) {
      EXPECT_NE(text.find(expected), std::string::npos) << c.name << ": " << expected << "\n"
                                                        << text;
    }
    // Every font the page uses travels with the file.
    const std::vector<std::string> embedded = embedded_column(pdf);
    // An empty list would let the loop below pass without checking a single font.
    EXPECT_FALSE(embedded.empty()) << c.name;
    for (const std::string& emb : embedded) EXPECT_EQ(emb, "yes") << c.name;
    // Glyphs the Latin font lacks come from a font of their script, embedded as well (a text
    // drawn in a font without its glyphs would still read back, as empty boxes on paper).
    if (latin_fonts == 0) latin_fonts = embedded.size();
    // The text check alone cannot show that the glyphs exist, so extra fonts compared with the
    // first case are taken as the sign.
    if (c.name == "CJK and Cyrillic") {
      EXPECT_GT(embedded.size(), latin_fonts);
    }
  }
}

TEST_F(BookWriterTest, SvgWritesOnePagePerFile) {
  BookOptions options;
  options.content.moves_per_diagram = 50;
  const BookWriteResult result = write_book_svg(long_game(120), options, path("book.svg"));
  // Asserted because the loop indexes the list up to its third entry.
  ASSERT_EQ(result.files.size(), 3u);
  for (int page = 1; page <= 3; ++page) {
    // The page number goes between the stem and the extension: book.svg becomes book-1.svg,
    // book-2.svg and book-3.svg.
    EXPECT_EQ(result.files[page - 1], path("book-" + std::to_string(page) + ".svg"));
    const std::string svg = slurp(result.files[page - 1]);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // Finding the footer as plain characters also shows that the SVG keeps its text as text
    // instead of outlines.
    EXPECT_NE(svg.find("Page " + std::to_string(page) + " of 3"), std::string::npos);
  }
}

TEST_F(BookWriterTest, AFailureLeavesNoFileBehind) {
  const fs::path existing = path("kept.pdf");
  // The temporary stream is closed at the end of this statement, so "old" is on disk before the
  // export is tried.
  std::ofstream(existing) << "old";
  // An unreadable record must fail without touching a file that already stands at the target path.
  EXPECT_THROW(write_book_pdf("not a record", BookOptions{}, existing), std::invalid_argument);
  EXPECT_EQ(slurp(existing), "old");
  EXPECT_THROW(write_book_pdf(long_game(10), BookOptions{}, path("missing/book.pdf")),
               std::runtime_error);
  EXPECT_THROW(write_book_svg(long_game(10), BookOptions{}, path("missing/book.svg")),
               std::runtime_error);
  // Listing the whole folder also catches leftovers under other names, such as a partial or
  // temporary file. A set is used because the order of directory entries is unspecified.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(path(""))) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"kept.pdf"}));
}

}  // namespace
}  // namespace vemu
