#include "storage/games/zip_archive.h"

#include <zip.h>

#include <fmt/format.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace vemu {
namespace {

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string size_error(std::uint64_t max_bytes) {
  return fmt::format("Member is larger than {} MiB; not imported", max_bytes / (1024 * 1024));
}

}  // namespace

ZipArchive::ZipArchive(const std::filesystem::path& path) {
  int code = 0;
  archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive_ == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error(
        fmt::format("Cannot open ZIP archive '{}': {}", path.string(), message));
  }
}

void ZipArchive::read_time_zone_once() {
  if (std::getenv("TZ") == nullptr) {
    ::setenv("TZ", ":/etc/localtime", 0);
  }
}

ZipArchive::~ZipArchive() {
  if (archive_ != nullptr) {
    zip_discard(archive_);
  }
}

std::uint64_t ZipArchive::size() const {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

std::string ZipArchive::name(std::uint64_t index) const {
  const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
  if (name == nullptr) {
    throw std::runtime_error(zip_strerror(archive_));
  }
  return name;
}

std::string ZipArchive::read(std::uint64_t index, std::uint64_t max_bytes) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
      stat.size > max_bytes) {
    throw std::length_error(size_error(max_bytes));
  }
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_, index, 0));
  if (!file) {
    throw std::runtime_error(zip_strerror(archive_));
  }
  std::string data;
  if ((stat.valid & ZIP_STAT_SIZE) != 0) {
    // The declared size is read straight into the text; whatever a lying header leaves out
    // follows through the buffer below.
    data.resize(static_cast<std::size_t>(stat.size));
    std::size_t filled = 0;
    while (filled < data.size()) {
      const zip_int64_t got =
          zip_fread(file.get(), data.data() + filled, data.size() - filled);
      if (got < 0) {
        throw std::runtime_error(zip_file_strerror(file.get()));
      }
      if (got == 0) {
        break;
      }
      filled += static_cast<std::size_t>(got);
    }
    data.resize(filled);
  }
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      throw std::runtime_error(zip_file_strerror(file.get()));
    }
    if (got == 0) {
      break;
    }
    if (data.size() + static_cast<std::uint64_t>(got) > max_bytes) {
      throw std::length_error(size_error(max_bytes));
    }
    data.append(buffer, static_cast<std::size_t>(got));
  }
  return data;
}

}  // namespace vemu
