#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vemu {

// One cell of a DGR diagram. The field names are those of the file format.
struct ElemData {
  std::uint16_t edNumber = 0;  // a move or label number; 0 for none
  std::uint8_t edType = 0;     // read and carried, not used
  std::uint8_t edStone = 0;    // 0 none, 1 black, 2 white
  char32_t edChar = 0;         // one character (a Unicode code point); 0 for none
  std::uint8_t edMark = 0;     // non-zero: a cross mark

  bool operator==(const ElemData&) const = default;
};

// A DGR diagram: size_x columns by size_y rows of cells, stored row after row, each row left to
// right.
struct DgrDiagram {
  int size_x = 0;
  int size_y = 0;
  std::vector<ElemData> cells;
};

// Receives the information boxes of the batch conversion: (title, text).
using DgrNotifier = std::function<void(const std::string& title, const std::string& text)>;

// What a batch conversion did: the number of files tried (failures included), the SGF files
// written, and each failure with the file name and the error text.
struct DgrBatchResult {
  int processed = 0;
  std::vector<std::filesystem::path> written;
  std::vector<std::pair<std::string, std::string>> failures;
};

// Reads a DGR file of the current layout (check code 0xABCDEF12, then columns, rows and element
// size, the cell array at the end of the file) or of the legacy layout (exactly 7200 bytes of
// 48 × 75 little-endian words). Throws std::runtime_error with the format's messages:
// "Файл DGR слишком короткий", "Неверный размер элемента в DGR" (also for an element size below
// the 6 bytes a cell needs), "Некорректные размеры в заголовке DGR" (also for a negative number of
// columns or rows), "Не удалось прочитать массив элементов DGR", "Неверный формат DGR (checkcode)";
// a file that cannot be opened gives an error naming it.
DgrDiagram read_dgr(const std::filesystem::path& path);

// A diagram file is a few kilobytes; larger than this, a file is refused before it is read
// ("Файл DGR слишком большой").
inline constexpr std::uint64_t kMaxDgrFileBytes = 32ull * 1024 * 1024;

// The SGF text of a diagram: setup stones, labels (numbers or characters, with "\" and "]"
// escaped), triangles (character 177), squares (character 176) and crosses in one root node.
std::string dgr_diagram_to_sgf(const DgrDiagram& diagram);

// The SGF text of a DGR file: read_dgr, then dgr_diagram_to_sgf.
std::string dgr_to_sgf_text(const std::filesystem::path& path);

// Converts a DGR file and writes the SGF text in UTF-8 beside it, the last extension replaced
// by ".sgf" (replacing an older file), prints "SGF saved to " and the path, and returns the
// path. Errors reach the caller.
std::filesystem::path dgr_to_sgf(const std::filesystem::path& path);

// Converts every file of `folder` (not its sub-folders) whose name ends in ".dgr" in any letter
// case, in directory order. A failure prints "Ошибка при обработке " name ": " error and the
// conversion goes on. `notify` gets "Batch Convert" / "Нет DGR-файлов в выбранной папке." when
// there is no such file, else "Batch Convert" / "Готово! Обработано файлов: " and the number of
// files tried. A folder that cannot be listed throws.
DgrBatchResult batch_convert_dgr(const std::filesystem::path& folder,
                                 const DgrNotifier& notify = {});

// The letters of a zero-based line number in bijective base 26: 0 "a", 25 "z", 26 "aa",
// 27 "ab", 52 "ba". Throws std::invalid_argument for a negative number.
std::string sgf_coord(long long n);

}  // namespace vemu
