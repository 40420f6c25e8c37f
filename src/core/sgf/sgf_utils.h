#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemu {

// A move of a lesson variation: colour "B" or "W" and a 1-based board point (x the column from
// the left, y the row from the top). Its SGF letters are 'a' + x - 1 and 'a' + y - 1.
struct VariationMove {
  std::string color;
  int x = 0;
  int y = 0;

  bool operator==(const VariationMove&) const = default;
};

// Move comments: the 0-based index of a move in its list → the comment text.
using MoveComments = std::map<int, std::string>;

// A lesson variation read back by parse_variation_sgf.
struct VariationRecord {
  std::vector<VariationMove> moves;
  std::string variation_comment;
  MoveComments move_comments;
  std::string side_flag = "joseki";

  bool operator==(const VariationRecord&) const = default;
};

// The move nodes of `moves` only (no parentheses, no root): ";" colour "[" two letters "]", then
// "C[" comment "]" for a move with a comment, "\" and "]" in comments written as "\\" and "\]".
// The empty text for an empty list. Throws std::invalid_argument for a point whose letter would
// not be a plain character of an SGF value.
std::string moves_to_sgf(const std::vector<VariationMove>& moves,
                         const MoveComments& comments = {});

// The moves and move comments of SGF move nodes. The text is read node by node: a ";" inside a
// bracketed value does not start a node. A node is read when its first character, upper-cased,
// is "B" or "W" and its text (without surrounding blanks) has at least 4 characters; its point
// is the text between its first "[" and the next "]", which must be exactly two characters (no
// range test: "tt" is (20, 20)); its comment is the first "C[" after the point, up to the first
// unescaped "]", with "\\" read as "\" and "\]" as "]" (a lone backslash before any other
// character is kept, as older texts wrote it). Unreadable nodes are skipped; nothing throws.
std::pair<std::vector<VariationMove>, MoveComments> sgf_to_moves(std::string_view text);

// A whole variation text on one line: "(;FF[4]GM[1]SZ[19]", "C[" variation comment "]" when it
// is not empty, "SF[" side flag "]", the move nodes of moves_to_sgf, ")".
std::string create_variation_sgf(const std::vector<VariationMove>& moves,
                                 const std::string& variation_comment = "",
                                 const MoveComments& move_comments = {},
                                 const std::string& side_flag = "joseki");

// Reads a variation text back. The first move node is the first ";" after "GM[1]" outside
// values (a text without "GM[1]" has no moves); the variation comment is the first "C[" before
// it; the side flag is the text of the first "SF[" up to the next "]". Empty text gives the
// defaults; nothing throws.
VariationRecord parse_variation_sgf(std::string_view text);

}  // namespace vemu
