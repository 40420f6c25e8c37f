#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct zip;

namespace vemu {

// A ZIP archive opened read-only with libzip. Members are read one at a time in chunks, so a
// member is never held in memory beyond the size limit the caller sets.
class ZipArchive {
 public:
  // Opens the archive; throws std::runtime_error with libzip's message when it cannot be opened.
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
  // The bytes of entry `index`. Throws std::length_error when the member holds more than
  // `max_bytes` (checked against the declared size and again while reading, so a lying header
  // cannot get past it), std::runtime_error when it cannot be read (damaged data, bad CRC).
  std::string read(std::uint64_t index, std::uint64_t max_bytes) const;

 private:
  zip* archive_ = nullptr;
};

}  // namespace vemu
