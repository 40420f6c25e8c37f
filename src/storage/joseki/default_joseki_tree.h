#pragma once

#include <filesystem>

namespace vemu {

// The joseki tree that comes with the program: a joseki SGF mined from professional games
// ("joseki/mined_default.sgf" in the shipped data folder), built into the default joseki
// database the first time that database is opened and does not exist (first start, or after the
// student deleted the file).
class DefaultJosekiTree {
 public:
  // The shipped joseki SGF.
  static std::filesystem::path sgf_path();

  // Builds the tree of sgf_path() into `db_path`, which does not exist yet. The tree is built in a
  // temporary file beside it and renamed into place once complete, so an interrupted build leaves
  // no database behind and is tried again at the next opening. Never throws: when the SGF is
  // missing or the build fails, it logs why and returns false, and the caller opens an empty tree.
  static bool build(const std::filesystem::path& db_path);
};

}  // namespace vemu
