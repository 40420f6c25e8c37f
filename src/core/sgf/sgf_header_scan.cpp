/*
 * Picks the board size, setup stones, marks and labels out of SGF text by plain substring search,
 * without building a tree. Each scan looks for an identifier, checks the exact shape of what
 * follows, and moves on when it does not fit. The callback scans hand out views into the text,
 * which are valid only as long as the text is; the collecting functions run on top of them and
 * copy each view into a string.
 */
#include "core/sgf/sgf_header_scan.h"

#include <climits>

namespace vemu::sgf_scan {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// True when text[at..] is "[" two lower-case letters "]".
bool point_value_at(std::string_view text, std::size_t at) {
  // The length test comes first, so the four characters can be read without passing the end.
  return at + 4 <= text.size() && text[at] == '[' && is_lower(text[at + 1]) &&
         is_lower(text[at + 2]) && text[at + 3] == ']';
}

// The end of a run of digits starting at `at` (== at when there is none).
std::size_t digits_end(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

}  // namespace

int board_size(std::string_view text) {
  for (std::size_t at = text.find("SZ["); at != std::string_view::npos;
       at = text.find("SZ[", at + 1)) {
    const std::size_t first = at + 3;
    const std::size_t first_end = digits_end(text, first);
    // A value without leading digits does not end the search; a later "SZ[" may still fit.
    if (first_end == first) continue;
    std::size_t close = first_end;
    if (close < text.size() && text[close] == ':') {
      const std::size_t second_end = digits_end(text, close + 1);
      // A colon needs digits after it: "SZ[19:13]" gives 19, while "SZ[19:]" is skipped.
      if (second_end == close + 1) continue;
      close = second_end;
    }
    if (close >= text.size() || text[close] != ']') continue;
    long long value = 0;
    for (std::size_t i = first; i < first_end; ++i) {
      value = value * 10 + (text[i] - '0');
      // Checked after each digit, so the value is at most INT_MAX before the next multiplication
      // and cannot overflow the long long.
      if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
  }
  return 19;
}

void for_each_setup_point(std::string_view text, std::string_view id, const PointSink& sink) {
  for (std::size_t at = text.find(id); at != std::string_view::npos; at = text.find(id, at + 1)) {
    std::size_t value = at + id.size();
    bool found = false;
    while (point_value_at(text, value)) {
      sink(text.substr(value + 1, 2));
      found = true;
      // One value such as "[dd]" takes four characters, so "AB[dd][pp]" yields "dd" and then "pp".
      value += 4;
    }
    // Only an occurrence that gave at least one point ends the scan; an earlier one of another
    // shape is passed over.
    if (found) return;
  }
}

void for_each_mark_point(std::string_view text, std::string_view id, const PointSink& sink) {
  for (std::size_t at = text.find(id); at != std::string_view::npos; at = text.find(id, at + 1)) {
    if (point_value_at(text, at + id.size())) sink(text.substr(at + id.size() + 1, 2));
  }
}

void for_each_label(std::string_view text,
                    const std::function<void(std::string_view, std::string_view)>& sink) {
  std::size_t at = text.find("LB[");
  while (at != std::string_view::npos) {
    const std::size_t value = at + 3;
    if (value + 3 <= text.size() && is_lower(text[value]) && is_lower(text[value + 1]) &&
        text[value + 2] == ':') {
      const std::size_t close = text.find(']', value + 3);
      // Without a later "]" no later label can be complete either.
      if (close == std::string_view::npos) return;
      // The label is what lies between the colon and the bracket; "LB[dd:]" gives an empty one.
      sink(text.substr(value, 2), text.substr(value + 3, close - value - 3));
      // Resuming behind the bracket keeps an "LB[" inside the label text from being read as
      // another label.
      at = text.find("LB[", close + 1);
      continue;
    }
    at = text.find("LB[", at + 1);
  }
}

std::vector<std::string> setup_points(std::string_view text, std::string_view id) {
  std::vector<std::string> points;
  for_each_setup_point(text, id, [&](std::string_view point) { points.emplace_back(point); });
  return points;
}

std::vector<SGFMark> marks(std::string_view text) {
  std::vector<SGFMark> out;
  for (const std::string_view id : kPointMarks) {
    SGFMark mark{std::string(id), {}, std::nullopt};
    for_each_mark_point(text, id, [&](std::string_view point) { mark.points.emplace_back(point); });
    // An identifier without points leaves no record, whereas each label below gets a record of its
    // own.
    if (!mark.points.empty()) out.push_back(std::move(mark));
  }
  for_each_label(text, [&](std::string_view point, std::string_view label) {
    out.push_back(SGFMark{"LB", {std::string(point)}, std::string(label)});
  });
  return out;
}

}  // namespace vemu::sgf_scan
