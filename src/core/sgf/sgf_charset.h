#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemu {

// The value of the record's CA property (the character set it declares), trimmed; absent when
// the text has no CA property. The first "CA[" that is not the tail of a longer identifier
// counts.
std::optional<std::string> declared_charset(std::string_view sgf);

// The iconv name of a declared character set that can be converted to UTF-8: GB2312, GBK,
// GB18030, Big5, Shift_JIS, EUC-JP, EUC-KR, ISO-8859-1 and Windows-1250/1251/1252, in their
// common spellings (letter case, "-", "_" and blanks are ignored, so "ISO8859_1", "latin1",
// "cp1251" and "SJIS" are recognised). Absent for UTF-8 and for anything not in the list.
std::optional<std::string> convertible_charset(std::string_view declared);

// The record converted from the declared character set to UTF-8 with its CA value replaced by
// "UTF-8". Precondition: convertible_charset(declared_charset(sgf)) is present. Throws
// std::invalid_argument naming the character set when the bytes are not valid in it.
std::string convert_record_to_utf8(std::string_view sgf);

}  // namespace vemu
