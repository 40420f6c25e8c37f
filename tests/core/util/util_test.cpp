/*
 * Tests the small helpers for time text, clocks, random draws, UTF-8 repair, program paths and the
 * huge-page allocator. Expected times are built by local_time in the machine's own zone, so the
 * results do not depend on where the tests run. The random generator, the HOME variable and the
 * install folder are shared by the whole process, so tests reseed or set them before use. The path
 * tests work in their own temporary folders and clear the install override before they end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/util/clock.h"
#include "core/util/huge_pages.h"
#include "core/util/iso_time.h"
#include "core/util/paths.h"
#include "core/util/random.h"
#include "core/util/text.h"

namespace vemu {
namespace {

using std::chrono::system_clock;

system_clock::time_point local_time(int y, int mo, int d, int h, int mi, int s, long us = 0) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // A negative value lets mktime work out whether daylight saving applies on that date; a fixed 0
  // could shift summer times by an hour.
  t.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&t)) + std::chrono::microseconds(us);
}

TEST(IsoTime, WritesBothFormsAndLeavesOutZeroMicroseconds) {
  const auto whole = local_time(2024, 3, 9, 7, 5, 1);
  EXPECT_EQ(iso_local(whole), "2024-03-09T07:05:01");
  EXPECT_EQ(iso_local_space(whole), "2024-03-09 07:05:01");
  // The fraction is padded to six digits, so 42 microseconds become .000042 and not .42.
  const auto fractional = local_time(2024, 3, 9, 7, 5, 1, 42);
  EXPECT_EQ(iso_local(fractional), "2024-03-09T07:05:01.000042");
  EXPECT_EQ(iso_local_space(fractional), "2024-03-09 07:05:01.000042");
}

TEST(IsoTime, ParsesWhatItWritesAndRefusesOtherText) {
  const auto t = local_time(2025, 12, 31, 23, 59, 58, 123456);
  EXPECT_EQ(parse_iso_local(iso_local(t)), t);
  EXPECT_EQ(parse_iso_local(iso_local_space(t)), t);
  // A short fraction is read as a decimal part: .5 is 500000 microseconds, not 5. A date alone
  // means midnight.
  EXPECT_EQ(parse_iso_local("2025-12-31T23:59:58.5"), local_time(2025, 12, 31, 23, 59, 58, 500000));
  EXPECT_EQ(parse_iso_local("2025-12-31"), local_time(2025, 12, 31, 0, 0, 0));
  // Among the refused texts are a time without seconds, a point with no digits after it and a
  // fraction of seven digits, one more than microseconds can hold.
  for (const char* bad : {"", "yesterday", "2025-12-31X10:00:00", "2025-12-31T10:00",
                          "2025-12-31T10:00:00.", "2025-12-31T10:00:00.1234567"}) {
    EXPECT_FALSE(parse_iso_local(bad).has_value()) << bad;
  }
}

TEST(Clock, ManualClockMovesAcrossMidnight) {
  // 2024 is a leap year, so one second after this moment the date must be 29 February and not 1
  // March.
  ManualClock clock(local_time(2024, 2, 28, 23, 59, 59));
  EXPECT_EQ(clock.today(), "2024-02-28");
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(clock.today(), "2024-02-29");
}

TEST(Random, SeedMakesDrawsRepeatable) {
  seed(7);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(randint(-3, 3));
  // Draws advance one shared generator, so seeding it again with the same number must replay the
  // same twenty values.
  seed(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(randint(-3, 3), first[static_cast<std::size_t>(i)]);
  for (int v : first) {
    EXPECT_GE(v, -3);
    EXPECT_LE(v, 3);
  }
  // An empty list has no element to return, so the call must throw instead of drawing an index.
  EXPECT_THROW(uniform_choice(std::vector<int>{}), std::invalid_argument);
  EXPECT_EQ(uniform_choice(std::vector<int>{5}), 5);
}

TEST(Text, ReplacesMalformedUtf8) {
  EXPECT_TRUE(is_valid_utf8("Розподілене ☃ 🎯"));
  EXPECT_EQ(valid_utf8("ok"), "ok");
  // The literal is split because a hex escape takes in all hex digits that follow, and b is one of
  // them.
  EXPECT_EQ(valid_utf8("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  // Each bad byte becomes its own replacement character, EF BF BD: two for the overlong pair,
  // three for the surrogate and two for the cut-off sequence.
  EXPECT_EQ(valid_utf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
  EXPECT_EQ(valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(valid_utf8("\xE2\x98"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // truncated
  EXPECT_EQ(trim("  a b \n"), "a b");
  // Lowering touches ASCII letters alone, so the bytes of the accented letter stay as they are.
  EXPECT_EQ(to_lower_ascii("Dan É"), "dan É");
}

TEST(Paths, FollowHomeAndInstallOverride) {
  const char* old_home = std::getenv("HOME");
  // The value is copied before setenv changes the variable, because the pointer from getenv may no
  // longer hold the old text afterwards. Later the pointer serves just to tell whether HOME was
  // set.
  const std::string saved = old_home ? old_home : "";
  const auto temp = std::filesystem::temp_directory_path() / "vemu_paths_test";
  // A run that stopped early may have left this folder behind, and old files would change the
  // results.
  std::filesystem::remove_all(temp);
  std::filesystem::create_directories(temp / "install");
  setenv("HOME", temp.c_str(), 1);
  paths::set_install_dir(temp / "install");

  EXPECT_EQ(paths::data_dir(), temp / ".vemu");
  EXPECT_EQ(paths::classic_games_archive(),
            temp / "install" / "data" / "games" / "classic_games.zip");
  // The study database lives in the home folder, never beside the program, even when the
  // installation folder is writable.
  EXPECT_EQ(paths::default_games_db_path(),
            temp / ".vemu" / "vemu_games_db" / "data" / "go_games.db");
  // The test created nothing but the install folder, so this directory exists because the path
  // functions made it.
  EXPECT_TRUE(std::filesystem::is_directory(temp / ".vemu" / "vemu_games_db" / "data"));
  EXPECT_FALSE(std::filesystem::exists(temp / "install" / "vemu_games_db"));

  paths::set_install_dir(std::nullopt);
  if (old_home) setenv("HOME", saved.c_str(), 1);
  std::filesystem::remove_all(temp);
}

// A file that cannot be opened reads as an empty string, so comparing with expected text also
// fails when the file is absent.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The output stream does not create folders, so the parents are made first. The stream is a
// temporary that closes at the end of the statement, so the text is on disk before the next call
// looks for it.
void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A study database an earlier version kept beside the program is copied once into the home
// folder, with its write-ahead log; a home file that exists already is never replaced.
TEST(Paths, StudyDatabaseBesideTheProgramMovesHomeOnce) {
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home ? old_home : "";
  const auto temp = std::filesystem::temp_directory_path() / "vemu_paths_adopt_test";
  std::filesystem::remove_all(temp);
  setenv("HOME", temp.c_str(), 1);
  paths::set_install_dir(temp / "install");
  const auto legacy = temp / "install" / "vemu_games_db" / "data" / "go_games.db";
  const auto home = temp / ".vemu" / "vemu_games_db" / "data" / "go_games.db";
  write_text(legacy, "old records");
  write_text(legacy.string() + "-wal", "old log");

  // Asking for the path is what triggers the copy; the checks below look at its effects.
  EXPECT_EQ(paths::default_games_db_path(), home);
  EXPECT_EQ(read_text(home), "old records");
  EXPECT_EQ(read_text(home.string() + "-wal"), "old log");
  EXPECT_EQ(read_text(legacy), "old records");  // left where it was
  EXPECT_FALSE(std::filesystem::exists(home.string() + ".copying"));

  // The second call finds a home file with other contents and no log. It must bring back neither
  // the old records nor the old log, which would not belong to the new database.
  write_text(home, "new records");
  std::filesystem::remove(home.string() + "-wal");
  EXPECT_EQ(paths::default_games_db_path(), home);
  EXPECT_EQ(read_text(home), "new records");
  EXPECT_FALSE(std::filesystem::exists(home.string() + "-wal"));

  // Nothing beside the program and nothing at home: nothing is copied.
  std::filesystem::remove_all(temp);
  // The home path is returned even though neither file exists, so the caller still learns where
  // the database belongs.
  EXPECT_EQ(paths::adopt_file_beside_program(legacy, home), home);
  EXPECT_FALSE(std::filesystem::exists(home));

  paths::set_install_dir(std::nullopt);
  if (old_home) setenv("HOME", saved.c_str(), 1);
  std::filesystem::remove_all(temp);
}

// A vector in the huge-page allocator keeps its values across growth past the threshold (where
// its memory moves from the ordinary allocator to a 2 MiB-aligned mapping) and back down.
TEST(HugePageAllocator, GrowsPastTheThresholdKeepingValues) {
  std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> values;
  // Three times the threshold in bytes, reached by push_back, so the vector reallocates on both
  // sides of the threshold and must carry its values across.
  const std::size_t count = huge_pages::kThreshold / sizeof(std::uint64_t) * 3;
  for (std::size_t i = 0; i < count; ++i) values.push_back(i * 7);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::size_t{2} << 20), 0u);
  bool kept = true;
  // The result is gathered into one flag, so damaged memory gives one failure instead of one for
  // each element.
  for (std::size_t i = 0; i < count; ++i) kept = kept && values[i] == i * 7;
  EXPECT_TRUE(kept);
  values.resize(10);
  values.shrink_to_fit();
  // The last of the ten values left is at index 9, and 9 * 7 = 63.
  EXPECT_EQ(values.back(), 63u);
}

}  // namespace
}  // namespace vemu
