/*
 * Builds a joseki database from the shipped SGF in three stages: read the text, import it into a
 * temporary tree, then rename that tree into place. Each failure is logged and becomes false.
 */
#include "storage/joseki/default_joseki_tree.h"

#include <string>
#include <system_error>

#include "core/sgf/sgf_file.h"
#include "core/util/logging.h"
#include "core/util/paths.h"
#include "storage/joseki/joseki_importer.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("vemu_joseki_tree"); }

}  // namespace

std::filesystem::path DefaultJosekiTree::sgf_path() {
  return paths::shipped_data_dir() / "joseki" / "mined_default.sgf";
}

bool DefaultJosekiTree::build(const std::filesystem::path& db_path) {
  const auto source = sgf_path();
  std::error_code missing;
  if (!std::filesystem::exists(source, missing)) {
    logger().warn("Default joseki tree not found: {}", source.string());
    return false;
  }
  std::string sgf;
  try {
    sgf = read_sgf_file(source);
  } catch (const std::exception& e) {
    logger().warn("Default joseki tree not read: {}", e.what());
    return false;
  }
  // The suffix is appended to the whole file name, so "a.db" becomes "a.db.building" in the same
  // folder. A leftover from an interrupted build is removed first, or the import would add to it.
  auto building = db_path;
  building += ".building";
  std::error_code ec;
  std::filesystem::remove(building, ec);
  try {
    JosekiImportResult result;
    {
      // The inner scope destroys the tree before the file is renamed.
      VemuJosekiTree tree(building);
      result = JosekiImporter(tree).import_text(sgf);
    }
    std::filesystem::rename(building, db_path);
    logger().info("Default joseki tree built: {} moves from {}", result.moves_added,
                  source.string());
    return true;
  } catch (const std::exception& e) {
    logger().error("Failed to build the default joseki tree: {}", e.what());
    std::filesystem::remove(building, ec);
    return false;
  }
}

}  // namespace vemu
