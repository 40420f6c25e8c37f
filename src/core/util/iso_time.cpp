/*
 * Converts between time points and local date-time text with microsecond precision. Both writers
 * share format_local and differ only in the separator. parse_iso_local reads fields at fixed
 * columns through read_int and lets mktime apply the local time zone, the reverse of localtime_r.
 */
#include "core/util/iso_time.h"

#include <charconv>
#include <ctime>

#include <fmt/format.h>

namespace vemu {
namespace {

using std::chrono::system_clock;

std::string format_local(system_clock::time_point t, char separator) {
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch());
  auto micros = since_epoch.count() % 1'000'000;
  auto seconds = static_cast<std::time_t>(since_epoch.count() / 1'000'000);
  // Division truncates towards zero, so times before the epoch leave a negative remainder. One
  // microsecond before it gives 0 and -1, corrected to second -1 and 999999.
  if (micros < 0) {
    micros += 1'000'000;
    seconds -= 1;
  }
  std::tm local{};
  localtime_r(&seconds, &local);
  std::string text =
      fmt::format("{:04}-{:02}-{:02}{}{:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, separator, local.tm_hour, local.tm_min, local.tm_sec);
  if (micros != 0) {
    text += fmt::format(".{:06}", micros);
  }
  return text;
}

bool read_int(std::string_view text, std::size_t pos, std::size_t len, int& out) {
  if (pos + len > text.size()) {
    return false;
  }
  const char* first = text.data() + pos;
  auto [ptr, ec] = std::from_chars(first, first + len, out);
  // from_chars stops at the first character that does not fit, so the end pointer must be checked
  // too; otherwise "1a" would pass as 1.
  return ec == std::errc() && ptr == first + len;
}

}  // namespace

std::string iso_local(system_clock::time_point t) { return format_local(t, 'T'); }

std::string iso_local_space(system_clock::time_point t) { return format_local(t, ' '); }

std::optional<system_clock::time_point> parse_iso_local(std::string_view text) {
  std::tm local{};
  int year = 0, month = 0, day = 0;
  // The length test comes before the fixed positions are indexed, and && and || keep that order.
  if (!read_int(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
      !read_int(text, 5, 2, month) || !read_int(text, 8, 2, day)) {
    return std::nullopt;
  }
  int hour = 0, minute = 0, second = 0;
  long micros = 0;
  if (text.size() > 10) {
    if ((text[10] != 'T' && text[10] != ' ') || text.size() < 19 || text[13] != ':' ||
        text[16] != ':' || !read_int(text, 11, 2, hour) || !read_int(text, 14, 2, minute) ||
        !read_int(text, 17, 2, second)) {
      return std::nullopt;
    }
    if (text.size() > 19) {
      // Accepts a point followed by one to six characters, a total length of 21 to 26; a point
      // alone is refused.
      if (text[19] != '.' || text.size() > 26 || text.size() == 20) {
        return std::nullopt;
      }
      int fraction = 0;
      if (!read_int(text, 20, text.size() - 20, fraction)) {
        return std::nullopt;
      }
      micros = fraction;
      // The digits are a decimal fraction, so short ones are scaled up: ".25" is read as 25 and
      // becomes 250000.
      for (std::size_t digits = text.size() - 20; digits < 6; ++digits) {
        micros *= 10;
      }
    }
  }
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value makes mktime work out itself whether daylight saving time applies.
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == static_cast<std::time_t>(-1) && !(year == 1969 && month == 12 && day == 31)) {
    return std::nullopt;
  }
  return system_clock::from_time_t(seconds) + std::chrono::microseconds(micros);
}

}  // namespace vemu
