/*
 * Converts board diagrams stored as DGR files to SGF text, one file or a whole folder at a time.
 * read_dgr turns the bytes of either layout into a DgrDiagram, dgr_diagram_to_sgf turns that into
 * text, and dgr_to_sgf writes the text beside the source. The batch function calls dgr_to_sgf for
 * each file and records its exceptions in the result, while the single-file functions let them
 * pass to the caller. The only state kept between calls is the code page table, built when a file
 * of the current layout first gets as far as its cells.
 */
#include "core/dgr/dgr_converter.h"

#include <iconv.h>

#include <array>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "core/util/text.h"

namespace vemu {

namespace {

// Compared with the first four bytes read as little-endian, so a file of the current layout begins
// with the bytes 12 EF CD AB.
constexpr std::uint32_t kCheckCode = 0xABCDEF12;
constexpr std::size_t kHeaderSize = 16;
// Bytes read from one cell: two for the number, then one each for type, stone, character and mark.
// The file may declare larger cells; their extra bytes are skipped.
constexpr std::size_t kCellFields = 6;
// 48 columns × 75 rows × 2 bytes per word = 7200. The three constants must change together,
// because read_legacy takes its loop bound from the columns and rows and not from the buffer.
constexpr std::size_t kLegacySize = 7200;
constexpr int kLegacyColumns = 48;
constexpr int kLegacyRows = 75;

// Each byte is widened to unsigned before its shift, since a promoted int shifted left by 24 could
// reach the sign bit. The result does not depend on the byte order of the machine.
std::uint32_t read_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Keeps the bit pattern, so the bytes FF FF FF FF give -1, which read_dgr can then reject as a
// size.
std::int32_t read_i32(const unsigned char* p) { return static_cast<std::int32_t>(read_u32(p)); }

std::uint16_t read_u16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The Windows-1251 code page: the Unicode character of each byte, 0 where the page has none.
const std::array<char32_t, 256>& windows_1251() {
  // Built once, by the first call. If the builder throws, the table stays uninitialised and the
  // next call tries again.
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> out{};
    iconv_t converter = iconv_open("UTF-32LE", "WINDOWS-1251");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("the Windows-1251 code page is not available");
    }
    for (int byte = 1; byte < 256; ++byte) {
      char in = static_cast<char>(byte);
      unsigned char decoded[4] = {};
      char* in_ptr = &in;
      char* out_ptr = reinterpret_cast<char*>(decoded);
      std::size_t in_left = 1;
      std::size_t out_left = sizeof decoded;
      // Puts the converter back in its initial state, so that a byte that failed to convert cannot
      // affect the next one.
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      // A byte counts only when it filled exactly one four-byte unit; otherwise its entry keeps
      // the 0 that means no character.
      if (iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left) !=
              static_cast<std::size_t>(-1) &&
          out_left == 0) {
        out[static_cast<std::size_t>(byte)] = static_cast<char32_t>(read_u32(decoded));
      }
    }
    iconv_close(converter);
    return out;
  }();
  return table;
}

// Appends one code point as one to four bytes. Example: U+0416 is below 0x800, so it gives 0xC0 |
// 0x10 = D0 and 0x80 | 0x16 = 96.
void append_utf8(std::string& out, char32_t code) {
  // Has to come before the branches, so that the replacement U+FFFD is itself encoded, in three
  // bytes.
  if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;  // a lone surrogate is no character
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// An unescaped "]" would end the property value early, and a lone backslash would swallow the
// character after it. Going byte by byte is enough, because the bytes of a multi-byte UTF-8
// character are all 0x80 or above.
void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == '\\' || c == ']') out.push_back('\\');
    out.push_back(c);
  }
}

// Expects kLegacySize readable bytes; read_dgr has checked the file size before it calls this.
DgrDiagram read_legacy(const unsigned char* words) {
  DgrDiagram diagram{kLegacyColumns, kLegacyRows, {}};
  diagram.cells.reserve(static_cast<std::size_t>(kLegacyColumns * kLegacyRows));
  for (int i = 0; i < kLegacyColumns * kLegacyRows; ++i) {
    const std::uint16_t word = read_u16(words + 2 * i);
    ElemData cell;
    // The top two bits hold the stone, with 3 for black and 1 for white, and are mapped to the 1
    // and 2 of ElemData. Example: the word 0xC005 has 3 on top and 5 in the low ten bits, a black
    // stone numbered 5.
    const unsigned stone = word >> 14;
    cell.edStone = stone == 3 ? 1 : stone == 1 ? 2 : 0;
    const std::uint16_t number = word & 1023;
    if (number > 767) {
      cell.edChar = static_cast<char32_t>(word - 767);
    } else {
      cell.edNumber = number;
    }
    diagram.cells.push_back(cell);
  }
  return diagram;
}

}  // namespace

std::string sgf_coord(long long n) {
  if (n < 0) throw std::invalid_argument("line number must not be negative");
  std::string letters;
  // There is no zero digit, so 1 is taken off before each division. Example for 27: the value 28
  // gives 27 % 26 = 1, "b", and 27 / 26 = 1, which gives "a" in front: "ab".
  for (long long value = n + 1; value > 0; value = (value - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('a' + (value - 1) % 26));
  }
  return letters;
}

DgrDiagram read_dgr(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  if (end < 0) throw std::runtime_error("cannot read " + path.string());
  const auto file_size = static_cast<std::size_t>(end);
  in.seekg(0);
  if (file_size < kHeaderSize) throw std::runtime_error("Файл DGR слишком короткий");
  // Checked before any buffer is allocated; the array size is later held to the file size, so this
  // also limits the memory a header can ask for.
  if (file_size > kMaxDgrFileBytes) throw std::runtime_error("Файл DGR слишком большой");

  unsigned char header[kHeaderSize];
  if (!in.read(reinterpret_cast<char*>(header), kHeaderSize)) {
    throw std::runtime_error("Файл DGR слишком короткий");
  }
  // The check code alone picks the layout. Without it, only a file of exactly the legacy size is
  // accepted.
  if (read_u32(header) != kCheckCode) {
    if (file_size != kLegacySize) throw std::runtime_error("Неверный формат DGR (checkcode)");
    std::vector<unsigned char> words(kLegacySize);
    // The legacy layout has no header, so the 16 bytes already read are cells and must be read
    // again.
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(words.data()),
                 static_cast<std::streamsize>(kLegacySize))) {
      throw std::runtime_error("Не удалось прочитать массив элементов DGR");
    }
    return read_legacy(words.data());
  }

  const std::int32_t columns = read_i32(header + 4);
  const std::int32_t rows = read_i32(header + 8);
  const std::int32_t element_size = read_i32(header + 12);
  if (element_size <= 0) throw std::runtime_error("Неверный размер элемента в DGR");
  std::uint64_t array_size = 0;
  // The signs are tested first, because a negative size cast to unsigned would become a huge
  // number. Both products are checked for overflow, so a wrapped result cannot pass the comparison
  // with the file size.
  if (columns <= 0 || rows <= 0 ||
      __builtin_mul_overflow(static_cast<std::uint64_t>(columns), static_cast<std::uint64_t>(rows),
                             &array_size) ||
      __builtin_mul_overflow(array_size, static_cast<std::uint64_t>(element_size), &array_size) ||
      array_size > file_size) {
    throw std::runtime_error("Некорректные размеры в заголовке DGR");
  }
  if (static_cast<std::size_t>(element_size) < kCellFields) {
    throw std::runtime_error("Неверный размер элемента в DGR");
  }
  std::vector<unsigned char> array(static_cast<std::size_t>(array_size));
  // The array is located from the end of the file. Example: 19 × 19 cells of 6 bytes are 2166
  // bytes, so in a file of 2182 bytes they start at offset 16.
  in.seekg(static_cast<std::streamoff>(file_size - array_size));
  if (!in.read(reinterpret_cast<char*>(array.data()), static_cast<std::streamsize>(array_size))) {
    throw std::runtime_error("Не удалось прочитать массив элементов DGR");
  }

  const auto& code_page = windows_1251();
  DgrDiagram diagram{columns, rows, {}};
  const std::size_t cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  diagram.cells.reserve(cells);
  for (std::size_t i = 0; i < cells; ++i) {
    // Steps by the size from the header and not by kCellFields, which keeps larger cells aligned.
    const unsigned char* cell = array.data() + i * static_cast<std::size_t>(element_size);
    diagram.cells.push_back(
        ElemData{read_u16(cell), cell[2], cell[3], code_page[cell[4]], cell[5]});
  }
  return diagram;
}

// Needs size_x * size_y entries in cells, because the index is not checked. One pass sorts the
// cells into lists, and the properties are written from these afterwards.
std::string dgr_diagram_to_sgf(const DgrDiagram& diagram) {
  std::vector<std::string> black, white, triangles, squares, crosses;
  std::vector<std::pair<std::string, std::string>> labels;
  for (int row = 0; row < diagram.size_y; ++row) {
    for (int column = 0; column < diagram.size_x; ++column) {
      const ElemData& cell =
          diagram.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(diagram.size_x) +
                        static_cast<std::size_t>(column)];
      const std::string point = sgf_coord(column) + sgf_coord(row);
      if (cell.edStone == 1) black.push_back(point);
      if (cell.edStone == 2) white.push_back(point);
      // A number wins over a character in the same cell. The characters 176 and 177 become marks,
      // and codes below 32 give nothing.
      if (cell.edNumber > 0) {
        labels.emplace_back(point, std::to_string(cell.edNumber));
      } else if (cell.edChar == 176) {
        squares.push_back(point);
      } else if (cell.edChar == 177) {
        triangles.push_back(point);
      } else if (cell.edChar >= 32) {
        std::string text;
        append_utf8(text, cell.edChar);
        labels.emplace_back(point, std::move(text));
      }
      // Tested apart from the chain above, so a cell can have a cross as well as a stone or a
      // label.
      if (cell.edMark != 0) crosses.push_back(point);
    }
  }

  std::string out = "(;FF[4]GM[1]SZ[" + std::to_string(diagram.size_x) + ":" +
                    std::to_string(diagram.size_y) + "]CA[UTF-8]\n";
  const auto point_list = [&out](std::string_view id, const std::vector<std::string>& points) {
    // A property without a value is not valid SGF, so an empty list writes nothing, not even its
    // name.
    if (points.empty()) return;
    out += id;
    for (const std::string& point : points) out += "[" + point + "]";
    out += "\n";
  };
  point_list("AB", black);
  point_list("AW", white);
  for (const auto& [point, label] : labels) {
    out += "LB[" + point + ":";
    append_escaped(out, label);
    out += "]\n";
  }
  point_list("TR", triangles);
  point_list("SQ", squares);
  for (const std::string& point : crosses) out += "MA[" + point + "]\n";
  out += ")\n";
  return out;
}

std::string dgr_to_sgf_text(const std::filesystem::path& path) {
  return dgr_diagram_to_sgf(read_dgr(path));
}

std::filesystem::path dgr_to_sgf(const std::filesystem::path& path) {
  // The text is complete before the output is opened, so a DGR file that cannot be read leaves an
  // older SGF file untouched.
  const std::string text = dgr_to_sgf_text(path);
  std::filesystem::path out = path;
  out.replace_extension(".sgf");
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot open " + out.string() + " for writing");
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffer, so the test after it also catches a write that fails only then, as
  // on a full disk.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + out.string());
  std::cout << "SGF saved to " << out.string() << std::endl;
  return out;
}

DgrBatchResult batch_convert_dgr(const std::filesystem::path& folder, const DgrNotifier& notify) {
  // The names are collected before the first conversion, because the conversions create files in
  // the folder being listed.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_directory()) continue;
    if (to_lower_ascii(entry.path().filename().string()).ends_with(".dgr")) {
      files.push_back(entry.path());
    }
  }
  DgrBatchResult result;
  if (files.empty()) {
    // An empty std::function throws when called, so the notifier is tested first here and at the
    // end.
    if (notify) notify("Batch Convert", "Нет DGR-файлов в выбранной папке.");
    return result;
  }
  for (const std::filesystem::path& file : files) {
    // Counted before the attempt, so processed equals the written files plus the failures.
    ++result.processed;
    try {
      result.written.push_back(dgr_to_sgf(file));
    } catch (const std::exception& e) {
      const std::string name = file.filename().string();
      std::cout << "Ошибка при обработке " << name << ": " << e.what() << std::endl;
      result.failures.emplace_back(name, e.what());
    }
  }
  if (notify) {
    notify("Batch Convert", "Готово! Обработано файлов: " + std::to_string(result.processed));
  }
  return result;
}

}  // namespace vemu
