// The text scans of the games store: metadata, main line, move digest and move count. Stored
// collections rely on these exact results (Game_Record, Hash and Num_plays), so the scans work on
// the raw bytes with the rules below and nothing smarter.

#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "storage/games/games_database.h"

namespace vemu {
namespace {

// SGF property -> Games column, in the fixed order of the metadata table.
struct SgfField {
  char id[3];
  const char* column;
};

constexpr std::array<SgfField, 19> kSgfFields = {{{"PB", "Black_Player"},
                                                  {"BR", "Black_Rank"},
                                                  {"PW", "White_Player"},
                                                  {"WR", "White_Rank"},
                                                  {"RE", "Result"},
                                                  {"DT", "Game_Date"},
                                                  {"EV", "Event"},
                                                  {"RO", "Round"},
                                                  {"PC", "Place"},
                                                  {"KM", "Komi"},
                                                  {"HA", "Handicap"},
                                                  {"TM", "Time_Limit"},
                                                  {"RU", "Rules"},
                                                  {"AN", "Annotator"},
                                                  {"CP", "Copyright"},
                                                  {"SO", "Source"},
                                                  {"US", "User"},
                                                  {"GN", "Game_Name"},
                                                  {"GC", "Game_Comment"}}};

constexpr int kDigestMoves = 100;

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Length of the white-space character that starts `text`, 0 when it starts with none. Covers
// ASCII white space, the separators 0x1C-0x1F, and the Unicode spaces written in UTF-8.
std::size_t leading_space_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto c = static_cast<unsigned char>(text[0]);
  if (is_ascii_space(static_cast<char>(c)) || (c >= 0x1C && c <= 0x1F)) return 1;
  const auto byte = [&text](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  if (c == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;  // U+1680
  if (c == 0xE2 && byte(1) == 0x80) {
    const unsigned char b = byte(2);
    if ((b >= 0x80 && b <= 0x8A) || b == 0xA8 || b == 0xA9 || b == 0xAF) return 3;
  }
  if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;  // U+3000
  return 0;
}

// Length of the white-space character that ends `text`, 0 when it ends with none.
std::size_t trailing_space_length(std::string_view text) {
  for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
    const std::string_view tail = text.substr(text.size() - length);
    if (leading_space_length(tail) == length) return length;
  }
  return 0;
}

// The value with surrounding white space (ASCII and Unicode) removed.
std::string_view trim_value(std::string_view value) {
  while (const std::size_t n = leading_space_length(value)) value.remove_prefix(n);
  while (const std::size_t n = trailing_space_length(value)) value.remove_suffix(n);
  return value;
}

// A decimal integer with optional sign, or absent.
std::optional<std::int64_t> to_integer(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  std::int64_t result = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return result;
}

// A finite real number in decimal or exponent form with optional sign, or absent.
std::optional<double> to_real(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double result = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (result != result || result > 1e308 || result < -1e308) return std::nullopt;
  return result;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Index into kSgfFields of the two-letter id, or -1.
int field_index(char first, char second) {
  for (std::size_t i = 0; i < kSgfFields.size(); ++i) {
    if (kSgfFields[i].id[0] == first && kSgfFields[i].id[1] == second) return static_cast<int>(i);
  }
  return -1;
}

// Where the main-line scan starts: the ";" of the first "(" that is followed by optional white
// space and ";". Files that break the line between the two still have a main line.
std::size_t main_line_start(std::string_view sgf) {
  std::size_t open = sgf.find('(');
  while (open != std::string_view::npos) {
    std::size_t i = open + 1;
    while (i < sgf.size() && is_ascii_space(sgf[i])) ++i;
    if (i < sgf.size() && sgf[i] == ';') return i;
    open = sgf.find('(', open + 1);
  }
  return std::string_view::npos;
}

const EVP_MD* sha256() {
  static const EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (md == nullptr) throw std::runtime_error("SHA-256 is not available");
  return md;
}

}  // namespace

Row GamesDatabase::extract_sgf_metadata(std::string_view sgf) {
  std::optional<std::int64_t> board_size;
  std::array<std::optional<std::string_view>, kSgfFields.size()> found;
  std::size_t missing = found.size();
  // Every "XX[" occurrence is a "[" preceded by the two letters, so one pass over the brackets
  // finds the first occurrence of each property.
  for (std::size_t bracket = sgf.find('['); bracket != std::string_view::npos;
       bracket = sgf.find('[', bracket + 1)) {
    if (bracket < 2) continue;
    const char first = sgf[bracket - 2];
    const char second = sgf[bracket - 1];
    if (first < 'A' || first > 'Z' || second < 'A' || second > 'Z') continue;
    const bool is_size = first == 'S' && second == 'Z';
    const int index = is_size ? -1 : field_index(first, second);
    if ((is_size && board_size) || (!is_size && (index < 0 || found[index]))) continue;
    const std::size_t close = sgf.find(']', bracket + 1);
    if (close == std::string_view::npos) {
      // No later value can be closed either.
      break;
    }
    const std::string_view value = sgf.substr(bracket + 1, close - bracket - 1);
    if (is_size) {
      if (all_digits(value)) {
        board_size = to_integer(value);
      }
    } else {
      found[index] = value;
      --missing;
    }
    if (missing == 0 && board_size) break;
  }

  Row row;
  // The size, the fields found, and what scanning and storing the game add after them (main
  // line, hash, move count, source and text).
  row.reserve(1 + kSgfFields.size() - missing + 5);
  row.set("Board_Size", board_size.value_or(19));
  for (std::size_t i = 0; i < kSgfFields.size(); ++i) {
    if (!found[i]) continue;
    const std::string_view value = trim_value(*found[i]);
    const std::string_view column = kSgfFields[i].column;
    if (column == "Komi") {
      const auto real = to_real(value);
      row.set(column, real ? Value(*real) : Value());
    } else if (column == "Handicap") {
      const auto integer = to_integer(value);
      row.set(column, integer ? Value(*integer) : Value());
    } else {
      row.set(column, std::string(value));
    }
  }
  return row;
}

std::string GamesDatabase::extract_main_line(std::string_view sgf) {
  std::string line;
  std::size_t i = main_line_start(sgf);
  if (i == std::string_view::npos) return line;
  const std::size_t n = sgf.size();
  while (i < n) {
    const char c = sgf[i];
    if (c == '(') {
      // Skip the whole group, nested groups included: the line ends at the first branching.
      int depth = 1;
      ++i;
      while (i < n && depth > 0) {
        if (sgf[i] == '(') {
          ++depth;
        } else if (sgf[i] == ')') {
          --depth;
        }
        ++i;
      }
      continue;
    }
    if (c == ')') break;
    if (c == ';' && i + 2 < n && (sgf[i + 1] == 'B' || sgf[i + 1] == 'W') && sgf[i + 2] == '[') {
      const std::size_t close = sgf.find(']', i + 3);
      if (close == std::string_view::npos) break;
      line.append(sgf.substr(i, close + 1 - i));
      i = close + 1;
      continue;
    }
    ++i;
  }
  return line;
}

std::string GamesDatabase::generate_move_hash(std::string_view main_line) {
  if (main_line.empty()) return {};
  // Split at every ";", drop the text before the first one and keep the next 100 pieces joined by
  // ";": that is the text after the first semicolon up to the 101st semicolon (or the end).
  std::string_view input;
  if (const std::size_t first = main_line.find(';'); first != std::string_view::npos) {
    std::size_t end = main_line.size();
    int semicolons = 1;
    for (std::size_t i = first + 1; i < main_line.size(); ++i) {
      if (main_line[i] == ';' && ++semicolons == kDigestMoves + 1) {
        end = i;
        break;
      }
    }
    input = main_line.substr(first + 1, end - first - 1);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(input.data(), input.size(), digest, &length, sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 computation failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (std::size_t i = 0; i < 8; ++i) {
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
  return hex;
}

int GamesDatabase::count_moves_in_main_line(std::string_view main_line) {
  int count = 0;
  for (const char c : main_line) {
    if (c == ';') ++count;
  }
  return count;
}

int GamesDatabase::count_moves_in_sgf(std::string_view sgf) {
  return count_moves_in_main_line(extract_main_line(sgf));
}

}  // namespace vemu
