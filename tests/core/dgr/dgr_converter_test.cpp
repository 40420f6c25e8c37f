/*
 * Checks the conversion of DGR board files to SGF, from the header checks to the files written on
 * disk. Small helpers build the input bytes in memory, and the fixture stores them in a scratch
 * directory of the running test, next to copies of the sample files. dgr_to_sgf_text is tested for
 * its text and its errors, then dgr_to_sgf and batch_convert_dgr for the files they leave beside
 * the sources. Error messages are compared word for word, so a change of wording breaks these
 * tests.
 */
#include "core/dgr/dgr_converter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vemu {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are, so comparisons are exact to the byte. A file that
// cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes when the function returns, so the bytes are flushed before a caller opens the
// file again.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lowest byte first, whatever the byte order of the machine: 0xABCDEF12 is written as 12 EF CD AB.
void put_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The header of the current layout.
std::string header(std::int32_t columns, std::int32_t rows, std::int32_t element_size) {
  std::string out;
  put_u32(out, 0xABCDEF12);
  // The casts keep the bit pattern of negative values, so the error cases can store -6 as FA FF FF
  // FF.
  put_u32(out, static_cast<std::uint32_t>(columns));
  put_u32(out, static_cast<std::uint32_t>(rows));
  put_u32(out, static_cast<std::uint32_t>(element_size));
  return out;
}

// Gives each test its own directory, named after the test, so that tests running at the same time
// do not share files.
class DgrConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vemu_dgr_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left behind; the batch test relies on starting with
    // an empty folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& bytes) {
    write_file(dir_ / name, bytes);
    return dir_ / name;
  }

  fs::path dir_;
  const fs::path data_ = fs::path(VEMU_TEST_DATA_DIR) / "dgr";
};

TEST_F(DgrConverterTest, BothLayoutsConvertToTheExpectedText) {
  for (const char* name : {"diagram", "legacy"}) {
    EXPECT_EQ(dgr_to_sgf_text(data_ / (std::string(name) + ".dgr")),
              read_file(data_ / (std::string(name) + ".expected.sgf")))
        << name;
  }
}

TEST_F(DgrConverterTest, HeaderErrors) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  // Most rows break one rule while the rest of the header stays plausible. Fifteen bytes are one
  // short of the header. With -2 by -2 the product is a positive 24 bytes, which would fit in the
  // 400 that follow, so the signs must be checked one by one. Three times 0x7FFFFFFF multiplies to
  // about 2^93, beyond 64 bits, and must be refused rather than wrap round. The 2 by 2 array of
  // 4-byte cells fits its 16 bytes exactly, so only the element size can be at fault.
  const Case cases[] = {
      {std::string(15, '\0'), "Файл DGR слишком короткий"},
      {header(19, 19, 0) + std::string(400, '\0'), "Неверный размер элемента в DGR"},
      {header(19, 19, -6) + std::string(400, '\0'), "Неверный размер элемента в DGR"},
      {header(19, 19, 6), "Некорректные размеры в заголовке DGR"},  // array longer than the file
      {header(0, 19, 6) + std::string(400, '\0'), "Некорректные размеры в заголовке DGR"},
      {header(-2, -2, 6) + std::string(400, '\0'), "Некорректные размеры в заголовке DGR"},
      {header(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF), "Некорректные размеры в заголовке DGR"},
      {header(2, 2, 4) + std::string(16, '\0'), "Неверный размер элемента в DGR"},
      {std::string(7199, '\x01'), "Неверный формат DGR (checkcode)"},
      {std::string(7201, '\x01'), "Неверный формат DGR (checkcode)"},
  };
  for (const Case& c : cases) {
    const fs::path path = write("case.dgr", c.bytes);
    try {
      dgr_to_sgf_text(path);
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THROW(dgr_to_sgf_text(dir_ / "missing.dgr"), std::runtime_error);

  // A huge file (sparse here) is refused before anything is read, even with a valid header.
  const fs::path huge = write("huge.dgr", header(4000, 4000, 6));
  // One byte over the limit tests the boundary itself, and the message below shows that the size
  // was the reason for the refusal.
  fs::resize_file(huge, kMaxDgrFileBytes + 1);
  try {
    dgr_to_sgf_text(huge);
    ADD_FAILURE() << "a file over the limit was read";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Файл DGR слишком большой");
  }
}

TEST_F(DgrConverterTest, ArrayIsReadFromTheEndOfTheFile) {
  // 19 x 19 cells of 8 bytes with 8 spare bytes after the header: the array is the last 2888
  // bytes. Read from the header's end, the spare bytes would make the first cell a black stone.
  const std::string shifted =
      header(19, 19, 8) + std::string(8, '\x01') + std::string(361 * 8, '\0');
  // The file has 16 + 8 + 2888 = 2912 bytes, so the array starts at byte 24 and holds no stones.
  EXPECT_EQ(dgr_to_sgf_text(write("shifted.dgr", shifted)), "(;FF[4]GM[1]SZ[19:19]CA[UTF-8]\n)\n");
  std::string last_cell = header(19, 19, 8) + std::string(361 * 8, '\0');
  // Size minus 8 is the start of the last cell, and the stone is in the byte at offset 3 of a
  // cell.
  last_cell[last_cell.size() - 8 + 3] = 2;  // stone of the last cell (column 18, row 18)
  EXPECT_EQ(dgr_to_sgf_text(write("last.dgr", last_cell)),
            "(;FF[4]GM[1]SZ[19:19]CA[UTF-8]\nAW[ss]\n)\n");
}

// There is no zero digit, so "z" (25) is followed by "aa" (26), and "zz" (701) by "aaa" (702).
TEST_F(DgrConverterTest, LineLettersAreBijectiveBase26) {
  const std::pair<long long, const char*> cases[] = {{0, "a"},    {25, "z"},   {26, "aa"},
                                                     {27, "ab"},  {51, "az"},  {52, "ba"},
                                                     {701, "zz"}, {702, "aaa"}};
  for (const auto& [n, letters] : cases) EXPECT_EQ(sgf_coord(n), letters);
  // Column 30 is "ae" (26 + 4) and row 2 is "c", so a point on a large board can have an odd
  // number of letters.
  EXPECT_EQ(sgf_coord(30) + sgf_coord(2), "aec");
  EXPECT_THROW(sgf_coord(-1), std::invalid_argument);
}

TEST_F(DgrConverterTest, WritesBesideTheSource) {
  // With two dots in the name, only the last extension may be replaced.
  const fs::path source = dir_ / "board.v1.dgr";
  fs::copy_file(data_ / "diagram.dgr", source);
  // An existing SGF file of the same name is overwritten.
  write("board.v1.sgf", "old");
  const fs::path written = dgr_to_sgf(source);
  EXPECT_EQ(written, dir_ / "board.v1.sgf");
  EXPECT_EQ(read_file(written), read_file(data_ / "diagram.expected.sgf"));
}

TEST_F(DgrConverterTest, BatchConvertsMatchingFilesAndGoesOnAfterFailures) {
  std::vector<std::pair<std::string, std::string>> boxes;
  const auto notify = [&](const std::string& title, const std::string& text) {
    boxes.emplace_back(title, text);
  };
  // A folder without DGR files is no error: nothing is processed, and one message says so.
  DgrBatchResult empty = batch_convert_dgr(dir_, notify);
  EXPECT_EQ(empty.processed, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_pair(std::string("Batch Convert"),
                                     std::string("Нет DGR-файлов в выбранной папке.")));

  fs::copy_file(data_ / "diagram.dgr", dir_ / "a.dgr");
  fs::copy_file(data_ / "legacy.dgr", dir_ / "B.DGR");
  // Five bytes are too few for a header, so this file fails; the mixed case shows that the
  // extension is matched in any case.
  write("broken.Dgr", "short");
  write("notes.txt", "x");
  fs::create_directories(dir_ / "sub");
  fs::copy_file(data_ / "diagram.dgr", dir_ / "sub" / "c.dgr");
  boxes.clear();
  const DgrBatchResult result = batch_convert_dgr(dir_, notify);
  // Failed files count as processed too: two written and one failed make 3.
  EXPECT_EQ(result.processed, 3);
  EXPECT_EQ(result.written.size(), 2u);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0],
            std::make_pair(std::string("broken.Dgr"), std::string("Файл DGR слишком короткий")));
  EXPECT_TRUE(fs::exists(dir_ / "a.sgf"));
  EXPECT_TRUE(fs::exists(dir_ / "B.sgf"));
  // Subfolders are not searched.
  EXPECT_FALSE(fs::exists(dir_ / "sub" / "c.sgf"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "Готово! Обработано файлов: 3");
}

}  // namespace
}  // namespace vemu
