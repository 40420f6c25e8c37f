#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vemu {

// The largest single SGF file the program reads. A record of a long game with many comments
// and variations stays well below a megabyte; the limit keeps a stray multi-gigabyte file from
// being read whole into memory.
inline constexpr std::uint64_t kMaxSgfFileBytes = 32ull * 1024 * 1024;

// The whole content of the file at `path`, byte for byte. The size is checked before anything
// is read and again while reading (the file may grow meanwhile): a file holding more than
// `max_bytes` is refused with std::length_error ("The file is larger than 32 MiB ..."). A file
// that cannot be opened or read gives std::runtime_error ("Cannot read file 'PATH'").
std::string read_sgf_file(const std::filesystem::path& path,
                          std::uint64_t max_bytes = kMaxSgfFileBytes);

}  // namespace vemu
