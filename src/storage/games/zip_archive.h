#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

struct zip;

namespace vemu {

// An archive that cannot be opened. what() names the file and the cause; reason() is the cause
// alone (libzip's message).
class ZipOpenError : public std::runtime_error {
 public:
  ZipOpenError(const std::string& what, std::string reason)
      : std::runtime_error(what), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// A ZIP archive opened read-only with libzip. Members are read one at a time in chunks, so a
// member is never held in memory beyond the size limit the caller sets. The file is opened once
// and read with positioned reads through a window, so reading the members in archive order
// costs about one system call per megabyte rather than a seek per member.
class ZipArchive {
 public:
  // Opens the archive; throws ZipOpenError with libzip's message when it cannot be opened.
  explicit ZipArchive(const std::filesystem::path& path);
  ~ZipArchive();

  // Opening an archive converts the time of every entry to local time; with TZ unset the C
  // library then looks at the zone file again for each entry (a 100,000-member archive opens in
  // a third of the time without that). Names the system's zone file in TZ, which keeps the same
  // zone but reads it once; does nothing when TZ is set. Changes the environment: call it at
  // the start of a program, before any other thread runs.
  static void read_time_zone_once();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Number of entries, directories included.
  std::uint64_t size() const;
  // The stored name of entry `index` (UTF-8; names not flagged as UTF-8 are converted).
  std::string name(std::uint64_t index) const;
  // The size that the archive's directory declares for entry `index`; absent when it declares
  // none or the entry cannot be read.
  std::optional<std::uint64_t> declared_size(std::uint64_t index) const;
  // The bytes of entry `index`. Throws std::length_error when the member holds more than
  // `max_bytes` (checked against the declared size and again while reading, so a lying header
  // cannot get past it), std::runtime_error when it cannot be read (damaged data, bad CRC).
  std::string read(std::uint64_t index, std::uint64_t max_bytes) const;

 private:
  zip* archive_ = nullptr;
};

}  // namespace vemu
