// The memory an import holds does not grow with the number of large records: the games read
// ahead of the database thread are bounded in bytes, not only in number.
#include <gtest/gtest.h>
#include <malloc.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>

#include "games_test_support.h"
#include "storage/games/games_database.h"
#include "storage/games/games_import_job.h"

namespace vemu {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapIsMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapIsMeasurable = false;
#else
constexpr bool kHeapIsMeasurable = true;
#endif
#else
constexpr bool kHeapIsMeasurable = true;
#endif

constexpr std::size_t kMiB = 1024 * 1024;

// The bytes the C library's allocator has handed out and not taken back, in every arena.
std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Writes an archive of `count` members holding the same text, each deflated on its own (fast
// level: the text is one repeated letter, so the archive stays small).
void write_repeated_zip(const std::filesystem::path& file, const std::string& text, int count) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (int i = 0; i < count; ++i) {
    zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
    const std::string name = "game" + std::to_string(i) + ".sgf";
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

// Twelve members just under the member limit, against a database thread slowed down by its
// progress report so that the reading thread runs as far ahead as it may: what is held at once
// stays near the read-ahead budget plus a few records, instead of all twelve (192 MiB).
TEST(GamesImportMemory, AnArchiveOfLargeMembersIsReadAheadWithinTheByteBudget) {
  if (!kHeapIsMeasurable) GTEST_SKIP() << "the sanitizer's allocator hides the heap figures";
  testing::TempDir dir;
  const std::size_t member = GamesDatabase::kMaxZipMemberBytes - 1024;
  constexpr int kMembers = 12;
  {
    std::string text = "(;GM[1]SZ[19]C[";
    text.append(member - text.size() - 16, 'a');
    text += "];B[pd];W[dp])";
    text.resize(member, '\n');
    write_repeated_zip(dir / "large.zip", text, kMembers);
  }
  GamesDatabase db(dir / "games.db");
  const std::size_t before = heap_in_use();
  std::size_t peak = 0;
  const auto report = db.import_zip_file(dir / "large.zip", [&](int, int, const std::string&) {
    peak = std::max(peak, heap_in_use());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  EXPECT_EQ(report.imported, 1);
  EXPECT_EQ(report.duplicates, kMembers - 1);
  EXPECT_TRUE(report.errors.empty());
  // The budget, the group being handed over, the one being stored and the one being read.
  const std::size_t bound = 64 * kMiB + 4 * member + 16 * kMiB;
  EXPECT_LT(peak - std::min(peak, before), bound)
      << "held " << (peak - before) / kMiB << " MiB at once";
}

// "Import Folder..." and every file list refuse a file over the size limit before reading it,
// with the message of the other paths.
TEST(GamesImportSizeLimit, TheImportJobRefusesAFileOverTheLimitBeforeReadingIt) {
  testing::TempDir dir;
  testing::write_file(dir / "a.sgf", testing::make_game(10));
  testing::write_file(dir / "b-big.sgf", testing::make_game(12, 1));
  std::filesystem::resize_file(dir / "b-big.sgf", 32 * kMiB + 1);
  GamesImportJob job(dir / "games.db");
  const GamesImportResult result =
      job.import_files(GamesImportJob::sgf_files_in(dir.path()), nullptr, nullptr);
  EXPECT_EQ(result.report.imported, 1);
  ASSERT_EQ(result.report.errors.size(), 1u);
  EXPECT_EQ(result.report.errors[0].first, (dir / "b-big.sgf").string());
  EXPECT_NE(result.report.errors[0].second.find("The file is larger than 32 MiB and was not read"),
            std::string::npos)
      << result.report.errors[0].second;
  EXPECT_EQ(GamesDatabase(dir / "games.db").get_game_count(), 1);
}

}  // namespace
}  // namespace vemu
