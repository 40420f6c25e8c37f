// Where a book's texts and diagrams go: line breaking in any script, slots per page, text that
// runs on into the next slot, page numbers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/book/book_layout.h"

namespace vemu {
namespace {

// Every character (code point) is half the font size wide.
double fake_width(std::string_view text, double size, bool) {
  // Lines are measured in code points rather than bytes, so Cyrillic and Chinese text cost the
  // same per character as Latin. In UTF-8 a continuation byte has the bits 10xxxxxx; masked with
  // 0xC0 it gives 0x80 and adds nothing, so a three-byte Chinese character counts once.
  double chars = 0;
  for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return chars * size / 2;
}

const TextWidth kWidth = fake_width;

std::vector<std::string> page_texts(const BookPage& page) {
  std::vector<std::string> texts;
  for (const PlacedText& t : page.texts) texts.push_back(t.text);
  return texts;
}

bool has_text(const BookPage& page, const std::string& text) {
  for (const PlacedText& t : page.texts) {
    if (t.text == text) return true;
  }
  return false;
}

// At size 10 a character is 5 points wide, so a width of 9 characters is 45 points. "one two"
// takes 35 points, while "one two three" would take 65, so the line breaks after "two". "Black 李昌"
// fills its 40 points exactly, which shows that a line as wide as the limit still fits. A word
// longer than a whole line is cut between characters.
TEST(BookLayout, WrapsAtSpacesAndBetweenCjkCharacters) {
  struct Case {
    std::string text;
    double width;  // in characters of size 10 (5 points each)
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one two three four", 9, {"one two", "three", "four"}},
      {"李昌镐执黑中盘胜", 3, {"李昌镐", "执黑中", "盘胜"}},
      {"Black 李昌镐 wins", 8, {"Black 李昌", "镐 wins"}},
      {"Сэгоэ Кэнсаку", 6, {"Сэгоэ", "Кэнсак", "у"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrap_text(c.text, c.width * 5, 10, false, kWidth), c.lines) << c.text;
  }
}

// Comment labels count from 1 but the number inside the text counts from 0, so the comment
// labelled 80 ends in 79. The two footnotes let a test see how they are joined on the page.
BookDiagram diagram(const std::string& caption, BookDiagram::Kind kind, int comments) {
  BookDiagram d;
  d.kind = kind;
  d.caption = caption;
  d.footnotes = {"25 at 19", "31 at 19"};
  for (int i = 0; i < comments; ++i) {
    d.comments.push_back(
        {std::to_string(i + 1), {"A comment of several words " + std::to_string(i)}});
  }
  return d;
}

TEST(BookLayout, PutsTheChosenNumberOfMainDiagramsOnAPageAndNumbersThePages) {
  BookContent content;
  content.info.black = "Black";
  for (int i = 1; i <= 5; ++i) {
    content.diagrams.push_back(diagram("Diagram " + std::to_string(i), BookDiagram::Kind::Main, 1));
  }
  for (const int per_page : {1, 2, 4}) {
    const auto pages = layout_book(content, {book_paper("A4"), per_page}, kWidth);
    // Integer division rounded up: five diagrams at two per page give (5 + 1) / 2 = 3 pages, and
    // at four per page 8 / 4 = 2.
    const std::size_t expected = (5 + per_page - 1) / per_page;
    // Fatal on a mismatch, because pages[0] is read after the loop.
    ASSERT_EQ(pages.size(), expected) << per_page;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      EXPECT_TRUE(
          has_text(pages[p], "Page " + std::to_string(p + 1) + " of " + std::to_string(expected)));
      for (const PlacedDiagram& d : pages[p].diagrams) {
        EXPECT_GE(d.x, 0);
        // An A4 page is 595.28 by 841.89 points, so the right and lower edges of the square board
        // must stay within these.
        EXPECT_LE(d.x + d.side, 595.28);
        EXPECT_LE(d.y + d.side, 841.89);
      }
    }
    EXPECT_EQ(pages[0].diagrams.size(), static_cast<std::size_t>(std::min(per_page, 5)));
    EXPECT_TRUE(has_text(pages[0], "Black: Black"));
  }
}

TEST(BookLayout, TextThatDoesNotFitRunsOnUnderAContinuedCaption) {
  BookContent content;
  // Eighty comments are far more than one slot holds, and with one slot per page the rest must go
  // to later pages. The second diagram can only start once that text has ended.
  content.diagrams.push_back(diagram("Diagram 1 (1\u201350)", BookDiagram::Kind::Main, 80));
  content.diagrams.push_back(diagram("Diagram 2 (51\u2013100)", BookDiagram::Kind::Main, 1));
  const auto pages = layout_book(content, {book_paper("Letter"), 1}, kWidth);
  // At least the page with the first diagram, one page of continued text and the page of the
  // second diagram.
  ASSERT_GE(pages.size(), 3u);
  EXPECT_TRUE(has_text(pages[0], "25 at 19, 31 at 19"));
  EXPECT_TRUE(has_text(pages[1], "Diagram 1 (1\u201350) (continued)"));
  EXPECT_TRUE(pages[1].diagrams.empty());
  // Every comment appears once, in order.
  std::vector<std::string> comments;
  for (const BookPage& page : pages) {
    for (const std::string& text : page_texts(page)) {
      // The colon after the label picks out the first line of a comment and leaves out captions,
      // footnotes and page numbers. The total must be 80 + 1 = 81, so a comment lost or repeated
      // at a page break shows up in the count.
      if (text.find(": A comment") != std::string::npos) comments.push_back(text);
    }
  }
  ASSERT_EQ(comments.size(), 81u);
  EXPECT_EQ(comments[79], "80: A comment of several words 79");
  EXPECT_EQ(pages.back().diagrams.size(), 1u);
  // PlacedDiagram refers to its diagram by its index in content.diagrams, so 1 is the second one.
  EXPECT_EQ(pages.back().diagrams[0].diagram, 1u);
}

TEST(BookLayout, SideLineDiagramsAreSmallerAndShareTheSlotWhenTheyFit) {
  BookContent content;
  content.diagrams.push_back(diagram("Diagram 1", BookDiagram::Kind::Main, 0));
  content.diagrams.push_back(diagram("Variation 1", BookDiagram::Kind::Variation, 0));
  content.diagrams.push_back(diagram("Variation 2", BookDiagram::Kind::Variation, 0));
  content.diagrams.push_back(diagram("Diagram 2", BookDiagram::Kind::Main, 0));
  const auto pages = layout_book(content, {book_paper("A4"), 1}, kWidth);
  // The main diagrams take a page each and the two side lines share the one between them, although
  // the setting is one main diagram per page.
  ASSERT_EQ(pages.size(), 3u);
  ASSERT_EQ(pages[1].diagrams.size(), 2u) << "both side lines share the page after their diagram";
  const PlacedDiagram& main = pages[0].diagrams.at(0);
  const PlacedDiagram& first = pages[1].diagrams[0];
  const PlacedDiagram& second = pages[1].diagrams[1];
  EXPECT_LT(first.side, main.side);
  // y grows down the page: the second board must start below the lower edge of the first, with
  // room between them.
  EXPECT_GT(second.y, first.y + first.side);
  EXPECT_TRUE(has_text(pages[1], "Variation 2"));
  EXPECT_EQ(pages[2].diagrams.at(0).diagram, 3u);
}

TEST(BookLayout, RefusesUnknownPaperAndPageCounts) {
  // The paper name is matched without regard to case, and the result carries the name in its
  // standard spelling.
  EXPECT_EQ(book_paper("letter").name, "Letter");
  EXPECT_THROW(book_paper("A5"), std::invalid_argument);
  // The count is checked even when the book has no diagrams.
  EXPECT_THROW(layout_book(BookContent{}, {book_paper("A4"), 3}, kWidth), std::invalid_argument);
}

}  // namespace
}  // namespace vemu
