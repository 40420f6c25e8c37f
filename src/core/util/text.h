#pragma once

#include <string>
#include <string_view>

namespace vemu {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// `text` with every byte that does not start a well-formed UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

// ASCII lower case; other bytes unchanged.
std::string to_lower_ascii(std::string_view text);

// `text` without leading and trailing ASCII white space.
std::string_view trim(std::string_view text);

}  // namespace vemu
