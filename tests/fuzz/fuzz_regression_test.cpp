// Every seed of the fuzz corpus and every input that once made a fuzz target fail, read through
// the same entry as the fuzzer. A failure is a crash, a sanitizer report in the sanitizer build,
// or an exception the readers do not promise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_entries.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  void (*entry)(std::string_view);
};

const Target kTargets[] = {
    {"sgf_reader", vemu::fuzz::sgf_reader},
    {"sgf_text_utilities", vemu::fuzz::sgf_text_utilities},
    {"dgr_converter", vemu::fuzz::dgr_converter},
    {"joseki_sgf_parser", vemu::fuzz::joseki_sgf_parser},
    {"zip_import", vemu::fuzz::zip_import},
};

std::vector<fs::path> inputs_of(const std::string& target) {
  std::vector<fs::path> files;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path folder = fs::path(VEMU_FUZZ_DIR) / kind / target;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  return files;
}

class FuzzRegression : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegression, EveryKeptInputIsReadWithoutFailure) {
  const auto files = inputs_of(GetParam().name);
  ASSERT_FALSE(files.empty()) << "no seed corpus for " << GetParam().name;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NO_THROW(GetParam().entry(data)) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
