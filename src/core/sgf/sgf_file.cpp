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
  throw std::length_error("The file is larger than " + size_text(max_bytes) +
                          " and was not read: '" + path.string() + "'");
}

}  // namespace

std::string read_sgf_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  const auto cannot_read = [&path] {
    return std::runtime_error("Cannot read file '" + path.string() + "'");
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw cannot_read();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) throw cannot_read();
  // Regular files announce their size; special files (pipes) are only checked while reading.
  const std::uintmax_t announced = std::filesystem::file_size(path, ec);
  if (!ec && announced > max_bytes) refuse(path, max_bytes);

  // Read straight into the text: a regular file in one read of its announced size and one byte
  // more (which finds its end, or shows that it grew), anything else in 64 KiB steps. The text
  // never holds more than one byte beyond the limit.
  constexpr std::size_t kStep = std::size_t{1} << 16;
  std::string data;
  std::size_t want = ec ? kStep : static_cast<std::size_t>(announced) + 1;
  for (;;) {
    const std::size_t used = data.size();
    const std::uint64_t room = max_bytes - used;  // used <= max_bytes here
    if (room < want) want = static_cast<std::size_t>(room) + 1;
    data.resize(used + want);
    const std::size_t got = std::fread(data.data() + used, 1, want, file.get());
    data.resize(used + got);
    if (data.size() > max_bytes) refuse(path, max_bytes);
    if (got < want) {
      if (std::ferror(file.get())) throw cannot_read();
      break;
    }
    want = kStep;
  }
  return data;
}

}  // namespace vemu
