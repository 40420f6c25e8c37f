#include "core/sgf/sgf_file.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace vemu {
namespace {

std::string size_text(std::uint64_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

[[noreturn]] void refuse(const std::filesystem::path& path, std::uint64_t max_bytes) {
  throw std::length_error("The file is larger than " + size_text(max_bytes) + " and was not read: '" +
                          path.string() + "'");
}

}  // namespace

std::string read_sgf_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  const auto cannot_read = [&path] {
    return std::runtime_error("Cannot read file '" + path.string() + "'");
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw cannot_read();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw cannot_read();
  // Regular files announce their size; special files (pipes) are only checked while reading.
  const std::uintmax_t announced = std::filesystem::file_size(path, ec);
  if (!ec && announced > max_bytes) refuse(path, max_bytes);

  std::string data;
  if (!ec) data.reserve(static_cast<std::size_t>(announced));
  char buffer[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    if (got > 0) {
      if (data.size() + got > max_bytes) refuse(path, max_bytes);
      data.append(buffer, got);
    }
    if (got < sizeof buffer) {
      if (std::ferror(file.get())) throw cannot_read();
      break;
    }
  }
  return data;
}

}  // namespace vemu
