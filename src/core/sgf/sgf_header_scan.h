#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "core/sgf/sgf_parser.h"

namespace vemu::sgf_scan {

// The header scans of SGFParser::parse. They read the whole text as plain characters,
// independent of the game tree, so they also see text inside values and after the first tree.

// The first "SZ[" digits, optionally ":" digits, "]": the first number (saturated at the
// largest int); 19 when there is none.
int board_size(std::string_view text);

// The values of the first `id` ("AB" or "AW") directly followed by one or more bracketed values
// of exactly two lower-case letters; reading stops at the first value of another shape.
std::vector<std::string> setup_points(std::string_view text, std::string_view id);

// The marks: for "TR", "SQ", "CR" and "MA" in this order, one record holding the point of every
// occurrence of the identifier directly followed by a bracketed two-letter point (only the
// first value of a list); then one record per "LB[" two letters ":" text "]".
std::vector<SGFMark> marks(std::string_view text);

// The same scans handing their findings over one by one, for texts too long to collect them.
using PointSink = std::function<void(std::string_view point)>;
void for_each_setup_point(std::string_view text, std::string_view id, const PointSink& sink);
// The points of the record of `id` ("TR", "SQ", "CR" or "MA") in marks().
void for_each_mark_point(std::string_view text, std::string_view id, const PointSink& sink);
// The "LB" records of marks(), in order.
void for_each_label(
    std::string_view text,
    const std::function<void(std::string_view point, std::string_view label)>& sink);

// The identifiers of the point marks, in the order of marks().
inline constexpr std::string_view kPointMarks[] = {"TR", "SQ", "CR", "MA"};

}  // namespace vemu::sgf_scan
