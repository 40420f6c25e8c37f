#pragma once

#include <spdlog/spdlog.h>

#include <string_view>

namespace vemu {

// The named logger of one component ("games_db", "joseki_mode", ...), created on first use and
// writing to standard error. Messages that windows quote are logged with exactly those words.
spdlog::logger& log(std::string_view component);

}  // namespace vemu
