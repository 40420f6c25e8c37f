#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemu {

// The SGF texts of game collections, read one after another: a folder (its ".sgf" files, in
// subfolders too, in path order), a ZIP archive (its ".sgf" members in archive order), a games
// database (the SGF column of Games in Game_ID order, recognised by the SQLite file header) or a
// single SGF file. File extensions are compared in any letter case.
//
// Sources that cannot be read and records that cannot be read are skipped and listed in errors();
// nothing is thrown while reading. Not safe to use from several threads at once.
class GameTextSource {
 public:
  explicit GameTextSource(const std::vector<std::filesystem::path>& sources);
  ~GameTextSource();
  GameTextSource(const GameTextSource&) = delete;
  GameTextSource& operator=(const GameTextSource&) = delete;

  // Number of records found in all sources, known before reading.
  std::int64_t total() const { return total_; }

  // Puts the next record into `text`; false when every source is done.
  bool next(std::string& text);

  // (source or member name, error text) for each source or record that was skipped.
  const std::vector<std::pair<std::string, std::string>>& errors() const { return errors_; }

 private:
  struct Item;
  class Database;

  std::vector<Item> items_;
  std::size_t current_ = 0;
  std::int64_t total_ = 0;
  std::vector<std::pair<std::string, std::string>> errors_;
};

}  // namespace vemu
