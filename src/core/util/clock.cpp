/*
 * Turns time points into local calendar dates; today() asks the virtual now(), so a substituted
 * clock changes the date as well.
 */
#include "core/util/clock.h"

#include <ctime>

#include <fmt/format.h>

namespace vemu {

std::string Clock::today() const { return local_date(now()); }

const Clock& default_clock() {
  static const SystemClock clock;
  return clock;
}

std::string local_date(Clock::time_point t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  return fmt::format("{:04}-{:02}-{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace vemu
