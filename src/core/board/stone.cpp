/*
 * Converts stone values to and from their texts over a packed code: 0 to 3 are the fixed values
 * and numbered stones start at 4, so both directions must keep the same spellings.
 */
#include "core/board/stone.h"

#include <charconv>
#include <limits>
#include <stdexcept>

namespace vemu {

namespace {

constexpr std::string_view kMovePrefix = "Move:";

}  // namespace

Stone Stone::numbered(long long number) {
  constexpr long long kLargest =
      static_cast<long long>(std::numeric_limits<std::uint32_t>::max() - kFirstNumber);
  // The number shares 32 bits with the four fixed codes, so the largest is 4294967295 - 4 =
  // 4294967291; a larger one could wrap round to a fixed code.
  if (number < 0 || number > kLargest) {
    throw std::invalid_argument("move number out of range: " + std::to_string(number));
  }
  return Stone(kFirstNumber + static_cast<std::uint32_t>(number));
}

Stone Stone::from_text(std::optional<std::string_view> text) {
  if (!text) return none();
  if (*text == "Black Stone") return black();
  if (*text == "White Stone") return white();
  if (*text == "Empty") return empty_text();
  if (text->starts_with(kMovePrefix)) {
    const std::string_view digits = text->substr(kMovePrefix.size());
    long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The number must fill the rest of the text: "Move:12" gives 12, "Move:12a" and "Move:" reach
    // the throw below, and "Move:-1" is refused by numbered().
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size()) {
      return numbered(number);
    }
  }
  throw std::invalid_argument("unknown stone value: " + std::string(*text));
}

std::optional<std::string> Stone::text() const {
  switch (code_) {
    case kNone:
      return std::nullopt;
    case kBlack:
      return "Black Stone";
    case kWhite:
      return "White Stone";
    case kEmptyText:
      return "Empty";
    default:
      return std::string(kMovePrefix) + std::to_string(number());
  }
}

}  // namespace vemu
