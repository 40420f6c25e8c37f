#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vemu::testing {

// A fresh folder under the system temporary folder, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `file`, replacing it.
void write_file(const std::filesystem::path& file, const std::string& bytes);
std::string read_file(const std::filesystem::path& file);

// Writes a ZIP archive holding the (name, bytes) members in order, deflated.
void write_zip(const std::filesystem::path& file,
               const std::vector<std::pair<std::string, std::string>>& members);

// A game of `moves` alternating moves whose coordinates differ from `seed` on; the same seed and
// count give the same main line.
std::string make_game(int moves, int seed = 0, const std::string& header = "GM[1]");

// The folder of the real-world collections, or empty when it is not beside the project.
std::filesystem::path shared_data_dir();

}  // namespace vemu::testing
