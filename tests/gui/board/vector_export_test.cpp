/*
 * Exports boards as SVG and PDF and checks the result by reading it back. SVG is searched with
 * regular expressions, PDF through its page box and pdftotext, and the PDF colours by painting the
 * page on an image and sampling pixels. The tests use a spacing of 30 and a margin of 40, so the
 * 1-based point n lies at 40 + 30 * (n - 1) and a 19-line page measures 18 * 30 + 2 * 40 = 620.
 */
#include "gui/board/vector_export.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace vemu {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct SvgText {
  double x;
  double y;
  std::string fill;
  std::string text;
};

// Collects the text elements in file order. The pattern wants x and y first and fill as the last
// attribute, so a change in the writer's attribute order makes elements vanish from the result.
// Entities are not decoded.
std::vector<SvgText> svg_texts(const std::string& svg) {
  static const std::regex element(
      R"re(<text x="([-\d.]+)" y="([-\d.]+)" [^>]*fill="([^"]*)">([^<]*)</text>)re");
  std::vector<SvgText> texts;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it) {
    texts.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3], (*it)[4]});
  }
  return texts;
}

// The text element drawn at (x, y), or a failure.
SvgText text_at(const std::vector<SvgText>& texts, double x, double y) {
  for (const SvgText& t : texts) {
    if (std::abs(t.x - x) < 0.01 && std::abs(t.y - y) < 0.01) return t;
  }
  // ADD_FAILURE does not stop the test, so the caller goes on with an empty element and its own
  // comparison usually fails too.
  ADD_FAILURE() << "no text at " << x << "," << y;
  return {};
}

class VectorExportTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

  // Removes itself and the exported files when the fixture is destroyed after each test.
  QTemporaryDir dir;
  GoBoard board;
  AppearanceSettings appearance;
};

TEST_F(VectorExportTest, SvgPageLabelsAndStarPoints) {
  ASSERT_TRUE(export_svg(board, appearance, 30, 40, path("b.svg")));
  const std::string svg = read_file(path("b.svg"));
  EXPECT_NE(svg.find(R"(width="620" height="620")"), std::string::npos);
  EXPECT_NE(svg.find(R"(<rect x="0" y="0" width="620" height="620" fill="#E8B06F"/>)"),
            std::string::npos);
  const auto texts = svg_texts(svg);
  // 19 row numbers plus 19 column letters; the empty board adds no other text.
  EXPECT_EQ(texts.size(), 38u);
  EXPECT_EQ(text_at(texts, 25, 45).text, "19");   // top row
  EXPECT_EQ(text_at(texts, 25, 585).text, "1");   // bottom row
  EXPECT_EQ(text_at(texts, 280, 595).text, "J");  // column 9, below the last line
  EXPECT_EQ(text_at(texts, 40, 595).text, "A");
  const std::regex star(R"(<circle cx="\d+" cy="\d+" r="4" fill="#000000"/>)");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(svg.begin(), svg.end(), star), std::sregex_iterator()), 9);

  // The extra false turns the coordinate labels off, which leaves an empty board without any text.
  ASSERT_TRUE(export_svg(board, appearance, 30, 40, false, path("plain.svg")));
  EXPECT_TRUE(svg_texts(read_file(path("plain.svg"))).empty());
}

TEST_F(VectorExportTest, WideBoardGetsOnlyNineteenLetters) {
  GoBoard wide(21, 21);
  ASSERT_TRUE(export_svg(wide, appearance, 30, 40, path("w.svg")));
  int letters = 0;
  int numbers = 0;
  // Labels are told apart by their first character: the 21 rows are all numbered, but two of the
  // 21 columns stay without a letter.
  for (const SvgText& t : svg_texts(read_file(path("w.svg")))) {
    (std::isalpha(static_cast<unsigned char>(t.text[0])) ? letters : numbers) += 1;
  }
  EXPECT_EQ(letters, 19);
  EXPECT_EQ(numbers, 21);
}

// Covers the text colour for each kind of background. A label is white on a black stone and takes
// the markup colour on a white one; numbered stones are black for odd and white for even numbers,
// with the digits in the opposite colour.
TEST_F(VectorExportTest, SvgStoneAndLabelColours) {
  board.board.stone(3, 3) = Stone::black();
  board.board.markup(3, 3) = "Label:A";
  board.board.stone(5, 5) = Stone::white();
  board.board.markup(5, 5) = "Label:B";
  board.board.markup(7, 7) = "Label:C&D";
  board.board.stone(9, 9) = Stone::numbered(7);
  board.board.stone(11, 11) = Stone::numbered(12);
  appearance.markup_color = "#00AA00";
  ASSERT_TRUE(export_svg(board, appearance, 30, 40, false, path("c.svg")));
  const std::string svg = read_file(path("c.svg"));
  const auto texts = svg_texts(svg);
  // Point 3 is at 40 + 2 * 30 = 100. Markup labels have their baseline 4.2 below the centre and
  // stone numbers 3.5 below, so the y value also tells which of the two was drawn.
  EXPECT_EQ(text_at(texts, 100, 104.2).fill, "#FFFFFF");
  EXPECT_EQ(text_at(texts, 160, 164.2).fill, "#00AA00");
  // The ampersand must be escaped in the file for the SVG to stay well-formed, and svg_texts
  // returns it in that raw form.
  EXPECT_EQ(text_at(texts, 220, 224.2).text, "C&amp;D");
  EXPECT_EQ(text_at(texts, 280, 283.5).fill, "#FFFFFF");
  EXPECT_EQ(text_at(texts, 280, 283.5).text, "7");
  EXPECT_EQ(text_at(texts, 340, 343.5).fill, "#000000");
  EXPECT_NE(svg.find(R"(<circle cx="100" cy="100" r="13" fill="#000000" stroke="#000000")"),
            std::string::npos);
  EXPECT_NE(svg.find(R"(<circle cx="160" cy="160" r="13" fill="#FFFFFF" stroke="black")"),
            std::string::npos);
  EXPECT_NE(svg.find(R"(<circle cx="340" cy="340" r="13" fill="#FFFFFF" stroke="black")"),
            std::string::npos);
}

TEST_F(VectorExportTest, PdfPageSize) {
  ASSERT_TRUE(export_eps(board, appearance, 30, 40, path("b.pdf")));
  const std::string pdf = read_file(path("b.pdf"));
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
  static const std::regex media_box(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+)\])");
  std::smatch box;
  ASSERT_TRUE(std::regex_search(pdf, box, media_box));
  EXPECT_DOUBLE_EQ(std::stod(box[1]), 620.0);
  EXPECT_DOUBLE_EQ(std::stod(box[2]), 620.0);
}

TEST_F(VectorExportTest, PdfLabelsReadBackWhenPopplerIsInstalled) {
  if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext missing";
  ASSERT_TRUE(export_eps(board, appearance, 30, 40, path("l.pdf")));
  const std::string command =
      "pdftotext -bbox '" + path("l.pdf") + "' '" + path("l.html") + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string html = read_file(path("l.html"));
  static const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::multimap<std::string, std::pair<double, double>> words;  // text -> (x min, baseline-ish)
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
       ++it) {
    words.emplace((*it)[5], std::make_pair(std::stod((*it)[1]), std::stod((*it)[4])));
  }
  // The counts are asserted first because the find calls below dereference their result without
  // checking it.
  ASSERT_EQ(words.count("19"), 1u);
  ASSERT_EQ(words.count("J"), 1u);
  ASSERT_EQ(words.count("I"), 0u);
  // "19" sits on the top line (y = 40), "J" below the grid at 15 above the bottom edge.
  EXPECT_NEAR(words.find("19")->second.first, 25, 1);
  EXPECT_NEAR(words.find("19")->second.second, 40, 3);
  // The left edge of J is about 3 left of its column line at 280, as the letter is centred on it.
  EXPECT_NEAR(words.find("J")->second.first, 277, 1);
  EXPECT_NEAR(words.find("J")->second.second, 595, 3);
  // Keys are whole words, so "1" does not pick up "10" or "19", and exactly one row label is
  // expected.
  const auto one = words.equal_range("1");
  ASSERT_EQ(std::distance(one.first, one.second), 1);
  EXPECT_NEAR(one.first->second.second, 580, 3);
}

// Paints the PDF page four times enlarged on an image, for pixel checks of its colours.
QImage paint_page(const GoBoard& board, const AppearanceSettings& appearance) {
  QImage image(620 * 4, 620 * 4, QImage::Format_RGB32);
  // Grey passes neither reddish nor whitish, so an area left unpainted cannot satisfy a colour
  // check.
  image.fill(Qt::gray);
  QPainter painter(&image);
  painter.scale(4, 4);
  paint_board_page(painter, board, appearance, 30, 40, false);
  // Painting must be finished before the image is handed out.
  painter.end();
  return image;
}

// The thresholds leave room for blended edge pixels yet reject the default board colour #E8B06F,
// whose green of 176 is too high for red and too low for white.
bool reddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; }
bool whitish(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; }

// True when some pixel of the square of half-side `half` points around (x, y) passes the test.
template <class Test>
bool any_pixel(const QImage& image, double x, double y, Test test, double half = 5) {
  // Page units become pixels by the factor 4 used in paint_page: 100 with a half-side of 5 scans
  // 380 to 420. There is no bounds check, so the square must lie inside the page.
  for (int py = int((y - half) * 4); py <= int((y + half) * 4); ++py) {
    for (int px = int((x - half) * 4); px <= int((x + half) * 4); ++px) {
      if (test(image.pixel(px, py))) return true;
    }
  }
  return false;
}

TEST_F(VectorExportTest, PdfLabelColoursAndStoneOutlinesAfterMarkup) {
  board.board.stone(3, 3) = Stone::black();
  board.board.markup(3, 3) = "Label:A";
  board.board.stone(5, 5) = Stone::white();
  board.board.markup(5, 5) = "Label:B";
  board.board.markup(7, 7) = "Square";
  // The first index is the column and the second the row, so this stone is centred at (220, 250),
  // directly below the square. A red pen left over from the markup would show in its outline.
  board.board.stone(7, 8) = Stone::white();  // drawn right after the marked point
  const QImage image = paint_page(board, appearance);

  EXPECT_TRUE(any_pixel(image, 100, 100, whitish));  // white A on the black stone
  EXPECT_FALSE(any_pixel(image, 100, 100, reddish));
  EXPECT_TRUE(any_pixel(image, 160, 160, reddish));      // red B on the white stone
  EXPECT_TRUE(any_pixel(image, 220, 220, reddish, 11));  // the square, half-side 10
  // The white stone's outline at its right edge (r = 13) is dark, not red.
  int darkest = 255;
  // Scans outward across the stone's edge at 220 + 13 = 233, which is pixel 932 within the range
  // 924 to 940.
  for (int px = (220 + 11) * 4; px <= (220 + 15) * 4; ++px) {
    const QRgb c = image.pixel(px, 250 * 4);
    EXPECT_FALSE(reddish(c));
    darkest = std::min(darkest, qGray(c));
  }
  // Without this, a missing outline would pass, since the loop above merely rules out red.
  EXPECT_LT(darkest, 60);
}

TEST_F(VectorExportTest, ErrorsReachTheCaller) {
  EXPECT_THROW(export_eps(board, appearance, 30, 40, path("missing/dir/x.pdf")),
               std::runtime_error);
  EXPECT_THROW(export_svg(board, appearance, 30, 40, path("missing/dir/x.svg")),
               std::runtime_error);
  // The fixture is rebuilt for each test, so the bad colour does not reach the others. It must be
  // rejected without leaving a file behind.
  appearance.board_color = "wood";
  EXPECT_THROW(export_eps(board, appearance, 30, 40, path("bad.pdf")), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(path("bad.pdf")));
}

}  // namespace
}  // namespace vemu
