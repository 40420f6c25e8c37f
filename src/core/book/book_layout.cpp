/*
 * Turns a planned book into pages of positioned text lines and diagram squares, without drawing
 * anything. Layout::run sets the title block, fixes one side length for the main-line diagrams
 * from the room left on that page, places the diagrams in order and adds the footers last. All
 * wrapped text goes through Paragraph, which cuts it into atoms and hands out one line at a time,
 * measured by the caller's width function. place, caption and flow share the current page, the
 * slot rectangle and cursor_, whose y grows downward; next_slot sets these and has to run before
 * the first caption.
 */
#include "core/book/book_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vemu {

namespace {

constexpr double kPageMargin = 48;
constexpr double kFooterBaseline = 26;  // above the bottom edge
constexpr double kGap = 14;             // between slots, and between a diagram and its text
constexpr double kBodySize = 10;
constexpr double kCaptionSize = 11;
constexpr double kTitleSize = 16;
constexpr double kPlayersSize = 13;
// Line height as a multiple of the font size: 10-point body text takes 13 per line.
constexpr double kLineFactor = 1.3;
// Side of a variation relative to a main-line diagram; the wide factor applies with two diagrams
// per page.
constexpr double kVariationScale = 0.75;
constexpr double kWideVariationScale = 0.72;

// One unbreakable piece of a text: a word, or a single character of a script written without
// spaces. `space_before` tells that a space separated it from the piece before.
struct Atom {
  // Byte offsets into the paragraph's own text, half-open. Offsets rather than pointers keep atoms
  // valid when a Paragraph is moved inside a vector.
  std::size_t begin = 0;
  std::size_t end = 0;
  bool space_before = false;
};

bool written_without_spaces(std::uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x2FFFF);
}

// The length of the UTF-8 sequence starting at text[i] and its code point; a malformed byte
// counts as one character.
std::size_t next_char(std::string_view text, std::size_t i, std::uint32_t& cp) {
  const auto byte = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the length: 110 means 2, 1110 means 3, 11110 means 4. Anything
  // else, a stray continuation byte included, counts as 1.
  std::size_t length = byte < 0x80       ? 1
                       : byte >> 5 == 6  ? 2
                       : byte >> 4 == 14 ? 3
                       : byte >> 3 == 30 ? 4
                                         : 1;
  // A sequence cut off by the end of the text falls back to one byte, so the loop below cannot
  // read past it.
  if (i + length > text.size()) length = 1;
  // The mask keeps the payload bits of the lead byte. For E9 BB 92: E9 & 0F = 9, then (9 << 6) |
  // 3B = 27B, then (27B << 6) | 12 = 9ED2.
  cp = length == 1 ? byte : byte & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto more = static_cast<unsigned char>(text[i + k]);
    if ((more & 0xC0) != 0x80) {
      cp = byte;
      return 1;
    }
    cp = (cp << 6) | (more & 0x3F);
  }
  return length;
}

// Splits at whitespace and around each character of a script without spaces. In "ab 黒白c" the atoms
// are "ab", "黒", "白" and "c", and only "黒" has space_before set, so a line may break between the
// last three but no space is printed there.
std::vector<Atom> atoms_of(std::string_view text) {
  std::vector<Atom> atoms;
  bool space = false;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t length = next_char(text, i, cp);
    if (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r') {
      // Leading whitespace is dropped, and a run of whitespace counts as one space.
      space = !atoms.empty();
      in_word = false;
    } else if (written_without_spaces(cp)) {
      atoms.push_back({i, i + length, space});
      space = false;
      in_word = false;
    } else if (in_word) {
      atoms.back().end = i + length;
    } else {
      atoms.push_back({i, i + length, space});
      space = false;
      in_word = true;
    }
    i += length;
  }
  return atoms;
}

// A paragraph being set line by line, possibly in columns of different widths.
class Paragraph {
 public:
  // text_ is declared before atoms_ and so is initialised first; atoms_of(text_) relies on that
  // order.
  Paragraph(std::string text, double size, bool bold, double gap_before)
      : text_(std::move(text)),
        atoms_(atoms_of(text_)),
        size_(size),
        bold_(bold),
        gap_before_(gap_before) {}

  // A list of pieces that are never broken inside (unless one is wider than a line), separated
  // by a comma and a space.
  Paragraph(const std::vector<std::string>& pieces, double size, bool bold, double gap_before)
      : size_(size), bold_(bold), gap_before_(gap_before) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) text_ += ' ';
      const std::size_t begin = text_.size();
      text_ += pieces[i];
      if (i + 1 < pieces.size()) text_ += ',';
      // The comma belongs to the atom, the space does not. "25 at 19" and "120 pass" give the text
      // "25 at 19, 120 pass" with atoms [0, 9) and [10, 18), so a line can end in a comma but
      // never start with one.
      atoms_.push_back({begin, text_.size(), i > 0});
    }
  }

  bool done() const { return next_ >= atoms_.size(); }
  bool started() const { return next_ > 0; }
  double size() const { return size_; }
  bool bold() const { return bold_; }
  double gap_before() const { return gap_before_; }
  double line_height() const { return size_ * kLineFactor; }

  // The next line no wider than `max_width` (at least one character).
  std::string next_line(double max_width, const TextWidth& width) {
    Atom& first = atoms_[next_];
    std::string line(text_.substr(first.begin, first.end - first.begin));
    if (width(line, size_, bold_) > max_width) {
      // A word longer than the line: as many of its characters as fit, at least one.
      std::size_t end = first.begin;
      std::string part;
      while (end < first.end) {
        std::uint32_t cp = 0;
        const std::size_t length = next_char(text_, end, cp);
        const std::string longer = text_.substr(first.begin, end + length - first.begin);
        // The non-empty test lets the first character through whatever its width; without it a
        // very narrow column would make no progress.
        if (!part.empty() && width(longer, size_, bold_) > max_width) break;
        part = longer;
        end += length;
      }
      // The atom is shortened in place, so the next call goes on with the rest of the word. next_
      // moves on only once nothing of it is left.
      first.begin = end;
      first.space_before = false;
      if (first.begin >= first.end) ++next_;
      return part;
    }
    ++next_;
    while (next_ < atoms_.size()) {
      const Atom& atom = atoms_[next_];
      std::string longer = line;
      if (atom.space_before) longer += ' ';
      longer.append(text_, atom.begin, atom.end - atom.begin);
      // The whole candidate line is measured again with each atom added, rather than summing
      // widths. An atom that does not fit stays at next_ and opens the following line.
      if (width(longer, size_, bold_) > max_width) break;
      line = std::move(longer);
      ++next_;
    }
    return line;
  }

 private:
  std::string text_;
  std::vector<Atom> atoms_;
  std::size_t next_ = 0;
  double size_;
  bool bold_;
  double gap_before_;
};

struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  double bottom() const { return y + h; }
};

class Layout {
 public:
  Layout(const BookContent& content, const BookLayoutOptions& options, const TextWidth& width)
      : content_(content), options_(options), width_(width) {
    const BookPaper& paper = options.paper;
    // The text area inside the margins, less 10 more at the bottom to keep clear of the footer. On
    // A4 it is 499.28 wide and 735.89 high.
    area_ = {kPageMargin, kPageMargin, paper.width - 2 * kPageMargin,
             paper.height - 2 * kPageMargin - 10};
  }

  std::vector<BookPage> run() {
    pages_.push_back(BookPage{});
    slots_top_ = title_block();
    // A long introduction leaves too little of its last page for a diagram: they start anew.
    if (slots_top_ > area_.y + 0.45 * area_.h) {
      pages_.push_back(BookPage{static_cast<int>(pages_.size()) + 1, {}, {}});
      slots_top_ = area_.y;
    }
    // Must be set before slot_rect is called, which compares it with the page count to tell
    // whether the slots start at slots_top_ or at the top of the area.
    title_pages_ = pages_.size();
    // Slots on the title page are never taller than later ones, so a size that fits here fits
    // everywhere and the main-line diagrams all come out equal.
    const Rect smallest = slot_rect(0);
    wide_ = options_.diagrams_per_page == 2;
    if (wide_) {
      main_side_ = std::min(smallest.h - caption_height(), smallest.w * 0.6);
    } else {
      // With one or four diagrams per page the text goes underneath, so the side takes at most 62
      // percent of the height below the caption.
      main_side_ = std::min(smallest.w * (per_page() == 1 ? 0.75 : 1.0),
                            (smallest.h - caption_height()) * 0.62);
    }
    slot_ = -1;
    for (std::size_t i = 0; i < content_.diagrams.size(); ++i) place(i);
    // The footers wait until all diagrams are placed, because only then is the total number of
    // pages known.
    const int total = static_cast<int>(pages_.size());
    for (BookPage& page : pages_) {
      const std::string text =
          "Page " + std::to_string(page.number) + " of " + std::to_string(total);
      const double w = width_(text, 9, false);
      page.texts.push_back({(options_.paper.width - w) / 2, options_.paper.height - kFooterBaseline,
                            9, false, text});
    }
    return std::move(pages_);
  }

 private:
  // Height of a one-line caption with the space under it: 11 × 1.3 + 4 = 18.3.
  double caption_height() const { return kCaptionSize * kLineFactor + 4; }

  // Sets the title block at the top of page 1 and returns where it ends.
  double title_block() {
    const BookGameInfo& info = content_.info;
    double y = area_.y;
    const auto player = [](const std::string& colour, const std::string& name,
                           const std::string& rank) {
      std::string text = colour + ": " + (name.empty() ? "?" : name);
      if (!rank.empty()) text += " " + rank;
      return text;
    };
    const auto join = [](const std::vector<std::string>& parts) {
      std::string text;
      for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += "   ";
        text += part;
      }
      return text;
    };
    const auto labelled = [](const char* label, const std::string& value) {
      return value.empty() ? std::string() : std::string(label) + ": " + value;
    };
    std::vector<Paragraph> lines;
    if (!info.game_name.empty()) lines.emplace_back(info.game_name, kTitleSize, true, 0);
    lines.emplace_back(player("Black", info.black, info.black_rank), kPlayersSize, true, 0);
    lines.emplace_back(player("White", info.white, info.white_rank), kPlayersSize, true, 0);
    for (const std::string& text :
         {join({labelled("Event", info.event), labelled("Date", info.date)}),
          join({labelled("Place", info.place)}),
          join({labelled("Result", info.result), labelled("Komi", info.komi),
                labelled("Handicap", info.handicap)}),
          join({"Moves: " + std::to_string(info.move_count),
                "Board: " + std::to_string(info.board_size) + "\u00d7" +
                    std::to_string(info.board_size)})}) {
      if (!text.empty()) lines.emplace_back(text, kBodySize, false, 2);
    }
    for (const std::string& text : info.introduction) lines.emplace_back(text, kBodySize, false, 4);
    for (Paragraph& p : lines) {
      y += p.gap_before();
      while (!p.done()) {
        // y is the bottom of the last line set. When the next line would cross the area's bottom,
        // the block continues at the top of a new page, which then also becomes the page of the
        // first slots.
        if (y + p.line_height() > area_.bottom()) {
          pages_.push_back(BookPage{static_cast<int>(pages_.size()) + 1, {}, {}});
          y = area_.y;
        }
        y += p.line_height();
        // The baseline sits 0.3 of the font size above the line's bottom: 3 for body text in its
        // 13-high line.
        page().texts.push_back(
            {area_.x, y - p.size() * 0.3, p.size(), p.bold(), p.next_line(area_.w, width_)});
      }
    }
    return y + kGap;
  }

  BookPage& page() { return pages_.back(); }

  int per_page() const { return options_.diagrams_per_page; }

  // The slot with index `index` within its page (page 1's slots lie below the title block).
  Rect slot_rect(int index) const {
    const double top = pages_.size() == title_pages_ ? slots_top_ : area_.y;
    const double height = area_.bottom() - top;
    if (per_page() == 1) return {area_.x, top, area_.w, height};
    const double h = (height - kGap) / 2;
    if (per_page() == 2) return {area_.x, top + index * (h + kGap), area_.w, h};
    const double w = (area_.w - kGap) / 2;
    // Four slots run left to right, then down: index 1 is top right, index 2 bottom left.
    return {area_.x + (index % 2) * (w + kGap), top + (index / 2) * (h + kGap), w, h};
  }

  // Moves on to the next slot, on a new page when this page is full.
  void next_slot() {
    ++slot_;
    if (slot_ >= per_page()) {
      slot_ = 0;
      pages_.push_back(BookPage{});
      page().number = static_cast<int>(pages_.size());
    }
    // Computed after a page may have been added, since slot_rect looks at the page count.
    rect_ = slot_rect(slot_);
    cursor_ = rect_.y;
  }

  void caption(const std::string& text, double x, double w) {
    Paragraph p(text, kCaptionSize, true, 0);
    while (!p.done()) {
      cursor_ += p.line_height();
      page().texts.push_back({x, cursor_ - p.size() * 0.3, p.size(), true, p.next_line(w, width_)});
    }
    cursor_ += 4;
  }

  // A main-line diagram opens a new slot, while a variation shares the current one if it still
  // fits. With two per page and a main side of 200, a variation is 144 wide and needs 144 + 18.3 +
  // 14 = 176.3 of free height.
  void place(std::size_t index) {
    const BookDiagram& diagram = content_.diagrams[index];
    const bool variation = diagram.kind == BookDiagram::Kind::Variation;
    // Side lines are drawn smaller with their text beside them, as are the diagrams of a half
    // page; the others have their text underneath.
    const bool beside = wide_ || variation;
    const double side =
        !variation ? main_side_ : main_side_ * (wide_ ? kWideVariationScale : kVariationScale);
    const double needed = caption_height() + side;
    if (slot_ < 0 || !variation || rect_.bottom() - cursor_ < needed + kGap) {
      if (slot_ < 0 || cursor_ > rect_.y) next_slot();
    } else {
      cursor_ += kGap;
    }

    std::vector<Paragraph> text;
    if (!diagram.footnotes.empty()) text.emplace_back(diagram.footnotes, kBodySize, false, 0);
    for (const BookComment& comment : diagram.comments) {
      for (std::size_t i = 0; i < comment.paragraphs.size(); ++i) {
        std::string paragraph = comment.paragraphs[i];
        // Only a comment's first paragraph carries the move number, as in "25: text", and gets the
        // larger gap that sets comments apart.
        if (i == 0 && !comment.move.empty()) paragraph = comment.move + ": " + paragraph;
        text.emplace_back(std::move(paragraph), kBodySize, false, i == 0 ? 5 : 2);
      }
    }

    Rect column;
    if (beside) {
      caption(diagram.caption, rect_.x, rect_.w);
      page().diagrams.push_back({index, rect_.x, cursor_, side});
      const double x = rect_.x + side + kGap;
      column = {x, cursor_, rect_.x + rect_.w - x, rect_.bottom() - cursor_};
      const double diagram_bottom = cursor_ + side;
      flow(text, diagram.caption, column);
      cursor_ = std::max(cursor_, diagram_bottom);
    } else {
      caption(diagram.caption, rect_.x, rect_.w);
      page().diagrams.push_back({index, rect_.x + (rect_.w - side) / 2, cursor_, side});
      cursor_ += side + 6;
      column = {rect_.x, cursor_, rect_.w, rect_.bottom() - cursor_};
      flow(text, diagram.caption, column);
    }
  }

  // Sets the paragraphs in `column` from cursor_ on, continuing in the next slots (under the
  // caption "... (continued)") when they do not fit.
  void flow(std::vector<Paragraph>& text, const std::string& title, Rect column) {
    for (Paragraph& p : text) {
      bool first_line = true;
      while (!p.done()) {
        // The gap counts only before a paragraph's first line, and it is dropped when that line
        // opens a new slot.
        const double gap = first_line ? p.gap_before() : 0;
        if (cursor_ + gap + p.line_height() > column.bottom()) {
          next_slot();
          caption(title + " (continued)", rect_.x, rect_.w);
          column = {rect_.x, cursor_, rect_.w, rect_.bottom() - cursor_};
        } else {
          cursor_ += gap;
        }
        cursor_ += p.line_height();
        page().texts.push_back({column.x, cursor_ - p.size() * 0.3, p.size(), p.bold(),
                                p.next_line(column.w, width_)});
        first_line = false;
      }
    }
  }

  const BookContent& content_;
  const BookLayoutOptions& options_;
  const TextWidth& width_;
  std::vector<BookPage> pages_;
  Rect area_;
  double slots_top_ = 0;
  // Number of pages up to and including the one that holds the first slots.
  std::size_t title_pages_ = 1;
  bool wide_ = false;
  double main_side_ = 0;
  // Index of the current slot within its page; -1 until the first diagram takes one.
  int slot_ = -1;
  Rect rect_;
  // The y down to which the current slot is filled.
  double cursor_ = 0;
};

}  // namespace

BookPaper book_paper(std::string_view name) {
  std::string lower(name);
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char may hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Sizes are in points of 1/72 inch, so Letter's 8.5 × 11 inches become 612 × 792.
  if (lower == "a4") return {"A4", 595.28, 841.89};
  if (lower == "letter") return {"Letter", 612, 792};
  throw std::invalid_argument("paper must be A4 or Letter, not \"" + std::string(name) + "\"");
}

std::vector<BookPage> layout_book(const BookContent& content, const BookLayoutOptions& options,
                                  const TextWidth& width) {
  // Checked up front because slot_rect treats every count other than 1 and 2 as a two-by-two grid.
  if (options.diagrams_per_page != 1 && options.diagrams_per_page != 2 &&
      options.diagrams_per_page != 4) {
    throw std::invalid_argument("diagrams per page must be 1, 2 or 4");
  }
  return Layout(content, options, width).run();
}

// Breaks lines by the same rules as the book's own text. Empty or all-whitespace text has no atoms
// and gives no lines.
std::vector<std::string> wrap_text(std::string_view text, double max_width, double size, bool bold,
                                   const TextWidth& width) {
  Paragraph paragraph(std::string(text), size, bold, 0);
  std::vector<std::string> lines;
  while (!paragraph.done()) lines.push_back(paragraph.next_line(max_width, width));
  return lines;
}

}  // namespace vemu
