/*
 * Opens a ZIP archive read-only through libzip and gives out its members by index: their count,
 * names, declared sizes and contents up to a byte limit. The constructor opens the file itself and
 * hands the descriptor to a custom libzip source, which answers libzip's seek and read commands
 * from a buffered window. Once the archive is open it owns that source, so discarding the archive
 * also closes the file. Member reads share the source's position and window even though the
 * methods are const, so one archive's reads must not overlap between threads.
 */
#include "storage/games/zip_archive.h"

#include <zip.h>

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vemu {
namespace {

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The archive file as libzip reads it: positioned reads (pread) through a window of
// kWindowBytes. libzip seeks before every piece it reads (a member's local header, then its
// data); through stdio each seek is a system call, here it only moves a number, and the members,
// which lie one after another, are read from the window a megabyte at a time.
class ArchiveFileSource {
 public:
  static constexpr std::size_t kWindowBytes = 1024 * 1024;

  // Takes ownership of `fd`.
  ArchiveFileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) { zip_error_init(&error_); }
  // Runs when libzip sends ZIP_SOURCE_FREE, or from the ZipArchive constructor when no source
  // could be created.
  ~ArchiveFileSource() {
    ::close(fd_);
    zip_error_fini(&error_);
  }
  ArchiveFileSource(const ArchiveFileSource&) = delete;
  ArchiveFileSource& operator=(const ArchiveFileSource&) = delete;

  static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    return static_cast<ArchiveFileSource*>(self)->handle(data, length, cmd);
  }

 private:
  zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        position_ = 0;
        return 0;
      case ZIP_SOURCE_READ:
        return read(static_cast<char*>(data), length);
      // The descriptor stays open, because libzip may open the same source again; only
      // ZIP_SOURCE_FREE gives it up.
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = size_;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_FREE:
        // The object ends here, so no member may be touched after this line.
        delete this;
        return 0;
      case ZIP_SOURCE_SEEK: {
        // Resolves the offset against the start, the position or the end, and refuses a target
        // outside the file by setting error_.
        const zip_int64_t target =
            zip_source_seek_compute_offset(position_, size_, data, length, &error_);
        if (target < 0) return -1;
        position_ = static_cast<std::uint64_t>(target);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(position_);
      case ZIP_SOURCE_SUPPORTS:
        // The header's constant rather than the variadic zip_source_make_command_bitmap, which
        // the forwarders that load libzip at first use cannot pass on.
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
      default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  // Up to `length` bytes from the position; 0 at the end, -1 on a read error.
  zip_int64_t read(char* data, zip_uint64_t length) {
    if (position_ >= size_ || length == 0) return 0;
    length = std::min<zip_uint64_t>(length, size_ - position_);
    if (length >= kWindowBytes) {
      // Large pieces go straight to the caller.
      const ssize_t got = pread_fully(data, static_cast<std::size_t>(length), position_);
      if (got < 0) return -1;
      position_ += static_cast<std::uint64_t>(got);
      return got;
    }
    // An empty window always misses, which covers the first read. With a window over bytes 0 to
    // 1048575, a read of 1000 at 1048000 finds only 576 bytes left and returns those; the next
    // read, at 1048576, refills.
    if (position_ < window_start_ || position_ >= window_start_ + window_.size()) {
      window_.resize(kWindowBytes);
      const ssize_t got = pread_fully(window_.data(), window_.size(), position_);
      if (got < 0) {
        // The buffer may be partly overwritten while window_start_ is still the old one; emptying
        // it keeps a later read from taking those bytes as file contents.
        window_.clear();
        return -1;
      }
      // Cut to what was really read, so a window near the end of the file holds no filler bytes.
      window_.resize(static_cast<std::size_t>(got));
      window_start_ = position_;
      if (window_.empty()) return 0;
    }
    const std::size_t offset = static_cast<std::size_t>(position_ - window_start_);
    const std::size_t count = std::min<std::size_t>(length, window_.size() - offset);
    std::memcpy(data, window_.data() + offset, count);
    position_ += count;
    return static_cast<zip_int64_t>(count);
  }

  // Reads until `length` bytes or the end of the file; the count, or -1 with the error set.
  ssize_t pread_fully(char* data, std::size_t length, std::uint64_t offset) {
    std::size_t filled = 0;
    while (filled < length) {
      const ssize_t got =
          ::pread(fd_, data + filled, length - filled, static_cast<off_t>(offset + filled));
      if (got < 0) {
        if (errno == EINTR) continue;
        zip_error_set(&error_, ZIP_ER_READ, errno);
        return -1;
      }
      // The file ended before the requested length; the caller gets the shorter count, not an
      // error.
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(filled);
  }

  int fd_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
  std::vector<char> window_;
  // File offset of the first byte in window_; it means nothing while window_ is empty.
  std::uint64_t window_start_ = 0;
  zip_error_t error_;
};

std::string size_error(std::uint64_t max_bytes) {
  return fmt::format("Member is larger than {} MiB; not imported", max_bytes / (1024 * 1024));
}

}  // namespace

ZipArchive::ZipArchive(const std::filesystem::path& path) {
  const auto fail = [&path](const std::string& message) {
    return ZipOpenError(fmt::format("Cannot open ZIP archive '{}': {}", path.string(), message),
                        message);
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    zip_error_t error;
    zip_error_init_with_code(&error, ZIP_ER_OPEN);
    error.sys_err = errno;
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw fail(message);
  }
  struct stat file_stat {};
  // The source relies on a fixed size and positioned reads, which a pipe or directory does not
  // offer. Nothing owns the descriptor yet, so it is closed by hand.
  if (::fstat(fd, &file_stat) != 0 || !S_ISREG(file_stat.st_mode)) {
    ::close(fd);
    throw fail("Not a regular file");
  }
  auto* file = new ArchiveFileSource(fd, static_cast<std::uint64_t>(file_stat.st_size));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&ArchiveFileSource::callback, file, &error);
  if (source == nullptr) {
    // Without a source libzip never sends ZIP_SOURCE_FREE, so the object, and with it the
    // descriptor, is released here.
    delete file;
  } else {
    // Success passes the source to the archive; on failure it still belongs to this constructor.
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive_ == nullptr) zip_source_free(source);  // frees `file` too
  }
  if (archive_ == nullptr) {
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw fail(message);
  }
  zip_error_fini(&error);
}

// While TZ is unset, glibc checks /etc/localtime again on local time conversions; naming the file
// in TZ lets it load the zone once. An existing TZ is kept. This changes the process environment,
// so call it before other threads use it.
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
  // Names not marked as UTF-8 have their encoding guessed and come back converted to UTF-8. The
  // pointer belongs to the archive, hence the returned copy.
  const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
  if (name == nullptr) {
    throw std::runtime_error(zip_strerror(archive_));
  }
  return name;
}

std::optional<std::uint64_t> ZipArchive::declared_size(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    return std::nullopt;
  }
  return stat.size;
}

std::string ZipArchive::read(std::uint64_t index, std::uint64_t max_bytes) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // Refuses an oversized member before any memory is reserved for it. If the size is unknown, the
  // limit is enforced in the buffer loop below.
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
    // Checked before appending, so the text never grows past the limit. With a limit of 100, a
    // declared size of 60 and a stream that yields 150, the first loop takes 60 and the next 90
    // bytes end in the exception.
    if (data.size() + static_cast<std::uint64_t>(got) > max_bytes) {
      throw std::length_error(size_error(max_bytes));
    }
    data.append(buffer, static_cast<std::size_t>(got));
  }
  return data;
}

}  // namespace vemu
