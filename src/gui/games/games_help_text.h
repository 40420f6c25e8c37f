#pragma once

#include <string>

namespace vemu {

// The user guide of the games window as plain text: "en" gives the English guide, anything else
// the Ukrainian one. Sections are separated by lines of "═".
std::string games_help_text(const std::string& language);

// The guide's text with the lines of each paragraph joined, so that a window of any width wraps
// them itself. A line stays on a line of its own when it is empty, a "═" rule, a list item ("•",
// "-", "1."), a line of a table ("→"), a heading (less indented than its paragraph would be),
// or follows an empty line, a rule or a line ending with ":". Indentation of a paragraph's first
// line is kept.
std::string reflow_help_text(const std::string& text);

}  // namespace vemu
