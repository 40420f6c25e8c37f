/*
 * Turns lesson variations into SGF text and reads them back. Writing goes from
 * create_variation_sgf through moves_to_sgf, with variation and move comments both escaped by
 * append_escaped. Reading goes through parse_variation_sgf, which takes the root values and hands
 * the text from the first move node on to sgf_to_moves. Node boundaries and root properties are
 * located with find_outside_values, so a ";" typed inside a comment does not split a node. No
 * state is kept between calls.
 */
#include "core/sgf/sgf_utils.h"

#include <optional>
#include <stdexcept>

namespace vemu {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The test is about characters, not board size: 1 gives 'a', 19 gives 's' and 30 still gives '~'
// (126), while 31 throws. The sum stays an int until it has passed, so a large coordinate cannot
// wrap into a valid letter.
char point_letter(int coordinate) {
  const int code = 'a' + coordinate - 1;
  if (code < 33 || code > 126 || code == '[' || code == ']' || code == '\\' || code == ';' ||
      code == '(' || code == ')') {
    throw std::invalid_argument("move coordinate out of range: " + std::to_string(coordinate));
  }
  return static_cast<char>(code);
}

void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    // The backslash needs escaping as well: a comment ending in one would otherwise turn the
    // closing "]" into an escaped bracket and leave the value open.
    if (c == '\\' || c == ']') out.push_back('\\');
    out.push_back(c);
  }
}

// The text of a comment value starting at `from` (just after "C["), up to the first unescaped
// "]": "\\" gives "\", "\]" gives "]", a backslash before any other character stays. Absent
// when the value is not closed.
std::optional<std::string> read_comment(std::string_view text, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ']') return out;
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == ']')) {
      // Stepping past the escaped character keeps its "]" from ending the value: a\]b] is read as
      // a]b.
      out.push_back(text[++i]);
      continue;
    }
    out.push_back(c);
  }
  return std::nullopt;
}

// The position of the first occurrence of `needle` at or after `from` that starts outside a
// bracketed value; npos when there is none. `from` must itself lie outside any value. Inside a
// value a backslash takes the next character.
std::size_t find_outside_values(std::string_view text, std::string_view needle,
                                std::size_t from = 0) {
  bool in_value = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (in_value) {
      if (c == '\\') {
        // May step past the end after a final backslash; the loop condition then ends the search
        // with npos.
        ++i;
      } else if (c == ']') {
        in_value = false;
      }
      continue;
    }
    // Tested before "[" opens a value, so a needle that contains a bracket, such as "GM[1]", can
    // match from its first letter.
    if (text.substr(i).starts_with(needle)) return i;
    if (c == '[') in_value = true;
  }
  return std::string_view::npos;
}

// The node texts of `text`: the pieces between the ";" that stand outside values.
std::vector<std::string_view> node_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Each search resumes just after a ";" found outside values, which meets the precondition on
  // `from`. The text before the first ";" is a piece too: ";B[dd]" gives an empty piece and
  // "B[dd]", and sgf_to_moves drops the empty one by its length.
  for (std::size_t semicolon = find_outside_values(text, ";"); semicolon != std::string_view::npos;
       semicolon = find_outside_values(text, ";", start)) {
    pieces.push_back(text.substr(start, semicolon - start));
    start = semicolon + 1;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace

std::string moves_to_sgf(const std::vector<VariationMove>& moves, const MoveComments& comments) {
  std::string out;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const VariationMove& move = moves[i];
    out += ';';
    out += move.color;
    out += '[';
    out += point_letter(move.x);
    out += point_letter(move.y);
    out += ']';
    const auto comment = comments.find(static_cast<int>(i));
    if (comment != comments.end()) {
      out += "C[";
      append_escaped(out, comment->second);
      out += ']';
    }
  }
  return out;
}

std::pair<std::vector<VariationMove>, MoveComments> sgf_to_moves(std::string_view text) {
  std::pair<std::vector<VariationMove>, MoveComments> result;
  auto& [moves, comments] = result;
  for (const std::string_view raw : node_pieces(text)) {
    const std::string_view piece = trim_blanks(raw);
    if (piece.size() < 4) continue;
    const char color = piece.front() == 'b' ? 'B' : piece.front() == 'w' ? 'W' : piece.front();
    if (color != 'B' && color != 'W') continue;
    const std::size_t open = piece.find('[');
    if (open == std::string_view::npos) continue;
    const std::size_t close = piece.find(']', open + 1);
    // In "B[dp]" the brackets are at 1 and 4, so 4 - 1 - 1 = 2 characters are accepted, and they
    // become the point (4, 16).
    if (close == std::string_view::npos || close - open - 1 != 2) continue;
    moves.push_back(
        VariationMove{std::string(1, color), piece[open + 1] - 'a' + 1, piece[open + 2] - 'a' + 1});
    const std::size_t comment = piece.find("C[", close + 1);
    if (comment == std::string_view::npos) continue;
    if (auto text_of_comment = read_comment(piece, comment + 2)) {
      // Keyed by the move just added, so skipped nodes do not shift later comments. An unclosed
      // comment leaves the move in the list without one.
      comments[static_cast<int>(moves.size()) - 1] = std::move(*text_of_comment);
    }
  }
  return result;
}

std::string create_variation_sgf(const std::vector<VariationMove>& moves,
                                 const std::string& variation_comment,
                                 const MoveComments& move_comments, const std::string& side_flag) {
  std::string out = "(;FF[4]GM[1]SZ[19]";
  if (!variation_comment.empty()) {
    out += "C[";
    append_escaped(out, variation_comment);
    out += ']';
  }
  out += "SF[" + side_flag + "]";
  out += moves_to_sgf(moves, move_comments);
  out += ')';
  return out;
}

VariationRecord parse_variation_sgf(std::string_view text) {
  VariationRecord record;
  if (text.empty()) return record;
  const std::size_t game = find_outside_values(text, "GM[1]");
  // The 5 is the length of "GM[1]": the search starts right behind its "]", outside any value, and
  // past the ";" that opens the root node.
  const std::size_t first_move = game == std::string_view::npos
                                     ? std::string_view::npos
                                     : find_outside_values(text, ";", game + 5);
  const std::size_t comment = find_outside_values(text, "C[");
  // Keeps the comment of a move from being taken as the variation comment. Without move nodes
  // first_move is npos, the largest value, so a comment found anywhere passes.
  if (comment != std::string_view::npos && comment < first_move) {
    if (auto value = read_comment(text, comment + 2)) record.variation_comment = std::move(*value);
  }
  const std::size_t flag = find_outside_values(text, "SF[");
  if (flag != std::string_view::npos) {
    const std::size_t close = text.find(']', flag + 3);
    if (close != std::string_view::npos) {
      record.side_flag = std::string(text.substr(flag + 3, close - flag - 3));
    }
  }
  if (first_move != std::string_view::npos) {
    // The closing ")" of the variation stays attached to the last node; it does no harm, since
    // points and comments are read only up to their "]".
    auto [moves, comments] = sgf_to_moves(text.substr(first_move));
    record.moves = std::move(moves);
    record.move_comments = std::move(comments);
  }
  return record;
}

}  // namespace vemu
