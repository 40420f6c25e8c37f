/*
 * Gives the storage tests their raw material: a scratch directory that removes itself, files and
 * archives with exact bytes, and generated game records. The writers throw when they fail, so a
 * test stops at a broken setup and does not blame the import.
 */
#include "games_test_support.h"

#include <zip.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace vemu::testing {

TempDir::TempDir() {
  std::random_device device;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("vemu-games-test-" + std::to_string(device()) + std::to_string(device()));
    // Returns false if the directory already exists, and another name is drawn, so two tests never
    // share one.
    if (std::filesystem::create_directory(path_)) {
      break;
    }
  }
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor, which
  // would end the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_zip(const std::filesystem::path& file,
               const std::vector<std::pair<std::string, std::string>>& members) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    throw std::runtime_error("cannot create " + file.string());
  }
  for (const auto& [name, bytes] : members) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // The archive owns a source only once it has been added; until then it must be freed here.
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("cannot add " + name);
    }
  }
  // The buffers must stay alive until zip_close, which is why members is taken by reference.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot write " + file.string());
  }
}

// Numbers the board points from seed on, column first: make_game(2, 40, "GM[1]") gives
// "(;GM[1];B[cc];W[dc])", as 40 is 2 * 19 + 2. Points repeat after 361.
std::string make_game(int moves, int seed, const std::string& header) {
  std::string sgf = "(;" + header;
  for (int i = 0; i < moves; ++i) {
    const int n = i + seed;
    sgf += i % 2 == 0 ? ";B[" : ";W[";
    sgf += static_cast<char>('a' + n % 19);
    sgf += static_cast<char>('a' + (n / 19) % 19);
    sgf += "]";
  }
  return sgf + ")";
}

std::filesystem::path shared_data_dir() {
  const std::filesystem::path dir = VEMU_SHARED_DATA_DIR;
  std::error_code ec;
  // An absent directory gives an empty path, which tells the caller to skip.
  return std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path();
}

}  // namespace vemu::testing
