// One libFuzzer program per entry of fuzz_entries.h; VEMU_FUZZ_ENTRY names the entry.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core/util/logging.h"
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The readers' trace lines and logs would drown the fuzzer's own report.
  std::freopen("/dev/null", "w", stdout);
  spdlog::set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vemu::fuzz::VEMU_FUZZ_ENTRY(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
