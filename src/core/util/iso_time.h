#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vemu {

// Local time in ISO 8601 form "YYYY-MM-DDTHH:MM:SS.ffffff"; the fraction is left out when the
// microseconds are zero. This is the form the study and lesson stores write.
std::string iso_local(std::chrono::system_clock::time_point t);

// The same with a space between date and time, the form of the joseki statistics.
std::string iso_local_space(std::chrono::system_clock::time_point t);

// Reads either form back (date alone, "T" or space separator, optional fraction of up to six
// digits) as local time; absent when the text is not such a time.
std::optional<std::chrono::system_clock::time_point> parse_iso_local(std::string_view text);

}  // namespace vemu
