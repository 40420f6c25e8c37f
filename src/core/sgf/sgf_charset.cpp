/*
 * Finds the character set an SGF record declares, matches it against a fixed table of iconv names,
 * and converts the whole record to UTF-8. Conversion runs both lookups itself and throws when
 * either comes back empty, then feeds the text through iconv into a growing buffer. Last it
 * rewrites the declaration in the output, so that a later reader does not decode the text a second
 * time.
 */
#include "core/sgf/sgf_charset.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace vemu {
namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// Position of the CA value's first byte, or npos.
std::size_t charset_value_start(std::string_view sgf) {
  for (std::size_t at = sgf.find("CA["); at != std::string_view::npos;
       at = sgf.find("CA[", at + 1)) {
    // A capital letter just before means the match is the tail of a longer identifier, as in
    // "XCA[", and the search moves on.
    if (at == 0 || !is_upper(sgf[at - 1])) return at + 3;
  }
  return std::string_view::npos;
}

// Reduces a spelling to its table key: "Shift_JIS" becomes "SHIFTJIS". Only ASCII letters are
// raised, so the locale plays no part.
std::string squeeze(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '-' || c == '_' || c == ' ' || c == '\t') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

// Closes an iconv descriptor when it goes out of scope.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as -1, not as a null descriptor.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> declared_charset(std::string_view sgf) {
  const std::size_t start = charset_value_start(sgf);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = sgf.find(']', start);
  // Without a closing bracket the value runs to the end of the text.
  std::string_view value = sgf.substr(start, end == std::string_view::npos ? sgf.size() - start
                                                                             : end - start);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return std::string(value);
}

std::optional<std::string> convertible_charset(std::string_view declared) {
  // Supersets are used where a file declaring the narrower set commonly holds characters of the
  // wider one (GBK characters in "GB2312" records, Windows additions in "Shift_JIS" records).
  static const std::pair<const char*, const char*> kNames[] = {
      {"GB2312", "GB18030"},     {"GBK", "GB18030"},        {"GB18030", "GB18030"},
      {"EUCCN", "GB18030"},      {"BIG5", "BIG5"},          {"SHIFTJIS", "CP932"},
      {"SJIS", "CP932"},         {"MSKANJI", "CP932"},      {"CP932", "CP932"},
      {"EUCJP", "EUC-JP"},       {"EUCKR", "CP949"},        {"CP949", "CP949"},
      {"ISO88591", "ISO-8859-1"}, {"LATIN1", "ISO-8859-1"}, {"WINDOWS1250", "CP1250"},
      {"CP1250", "CP1250"},      {"WINDOWS1251", "CP1251"}, {"CP1251", "CP1251"},
      {"WINDOWS1252", "CP1252"}, {"CP1252", "CP1252"}};
  const std::string key = squeeze(declared);
  for (const auto& [name, iconv_name] : kNames) {
    if (key == name) return std::string(iconv_name);
  }
  return std::nullopt;
}

std::string convert_record_to_utf8(std::string_view sgf) {
  const std::optional<std::string> declared = declared_charset(sgf);
  const std::optional<std::string> from = declared ? convertible_charset(*declared) : std::nullopt;
  if (!from) throw std::invalid_argument("The record does not declare a convertible charset");
  Converter converter("UTF-8", from->c_str());
  if (!converter.ok()) {
    throw std::invalid_argument("The charset " + *declared + " cannot be converted here");
  }
  std::string out(sgf.size() * 2 + 16, '\0');
  // iconv takes a non-const pointer but does not write to the input.
  char* in_ptr = const_cast<char*>(sgf.data());
  std::size_t in_left = sgf.size();
  std::size_t used = 0;
  while (in_left > 0) {
    // Recomputed on each round, because growing the buffer may move it.
    char* out_ptr = out.data() + used;
    std::size_t out_left = out.size() - used;
    const std::size_t result = iconv(converter.get(), &in_ptr, &in_left, &out_ptr, &out_left);
    used = out.size() - out_left;
    if (result != static_cast<std::size_t>(-1)) break;
    // A full buffer is no failure: iconv has already advanced past what it converted, so the loop
    // resumes there after doubling the buffer.
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // Invalid or cut-off sequences end here. With 100 bytes given and 40 left, the message names
    // byte 60, counted from zero.
    throw std::invalid_argument("The file is not valid " + *declared + " text (byte " +
                                std::to_string(sgf.size() - in_left) + ")");
  }
  out.resize(used);
  // The converted text declares what it now is.
  const std::size_t start = charset_value_start(out);
  // The position comes from the converted text, since offsets into the input may no longer hold
  // after conversion.
  if (start != std::string::npos) {
    const std::size_t end = out.find(']', start);
    out.replace(start, (end == std::string::npos ? out.size() : end) - start, "UTF-8");
  }
  return out;
}

}  // namespace vemu
