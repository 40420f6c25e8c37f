#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vemu {

// The content of the "Stone" field of a board cell, packed in 32 bits so that a whole grid of
// stones can be copied and compared as one block of memory.
//
// The values and their texts:
//   none()          absent: no stone (a liberty for the rules)
//   black()         "Black Stone"
//   white()         "White Stone"
//   empty_text()    "Empty": no stone drawn, written directly by the study boards; not a liberty
//   numbered(n)     "Move:" followed by the decimal number n (n >= 0), a numbered stone that the
//                   renderer draws black for odd and white for even numbers
class Stone {
 public:
  constexpr Stone() = default;

  static constexpr Stone none() { return Stone(); }
  static constexpr Stone black() { return Stone(kBlack); }
  static constexpr Stone white() { return Stone(kWhite); }
  static constexpr Stone empty_text() { return Stone(kEmptyText); }
  // A numbered stone; throws std::invalid_argument for a negative number.
  static Stone numbered(long long number);

  // The value of one of the texts above; absent (std::nullopt) gives none(). Throws
  // std::invalid_argument for any other text.
  static Stone from_text(std::optional<std::string_view> text);

  // The text of the value, or absent for none().
  std::optional<std::string> text() const;

  constexpr bool is_none() const { return code_ == kNone; }
  // True for every value but none() (so "Empty" and numbered stones count as present).
  constexpr bool has_value() const { return code_ != kNone; }
  constexpr bool is_black() const { return code_ == kBlack; }
  constexpr bool is_white() const { return code_ == kWhite; }
  constexpr bool is_empty_text() const { return code_ == kEmptyText; }
  constexpr bool is_numbered() const { return code_ >= kFirstNumber; }
  // The move number of a numbered stone; -1 for every other value.
  constexpr long long number() const {
    return is_numbered() ? static_cast<long long>(code_ - kFirstNumber) : -1;
  }

  // The packed representation; equal values have equal codes.
  constexpr std::uint32_t code() const { return code_; }

  constexpr bool operator==(const Stone&) const = default;

 private:
  static constexpr std::uint32_t kNone = 0;
  static constexpr std::uint32_t kBlack = 1;
  static constexpr std::uint32_t kWhite = 2;
  static constexpr std::uint32_t kEmptyText = 3;
  static constexpr std::uint32_t kFirstNumber = 4;

  explicit constexpr Stone(std::uint32_t code) : code_(code) {}

  std::uint32_t code_ = kNone;
};

}  // namespace vemu
