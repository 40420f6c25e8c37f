#pragma once

#include <string>

namespace vemu {

// The user guide of the games window as plain text: "en" gives the English guide, anything else
// the Ukrainian one. Sections are separated by lines of "═".
std::string games_help_text(const std::string& language);

}  // namespace vemu
