#include "storage/joseki/default_joseki_tree.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "core/util/logging.h"
#include "core/util/paths.h"
#include "storage/joseki/joseki_importer.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace vemu {

namespace {

spdlog::logger& logger() { return log("vemu_joseki_tree"); }

}  // namespace

std::filesystem::path DefaultJosekiTree::sgf_path() {
  return paths::resources_dir() / "vemu_study" / "db" / "mined_default.sgf";
}

bool DefaultJosekiTree::build(const std::filesystem::path& db_path) {
  const auto source = sgf_path();
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    logger().warn("Default joseki tree not found: {}", source.string());
    return false;
  }
  const std::string sgf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto building = db_path;
  building += ".building";
  std::error_code ec;
  std::filesystem::remove(building, ec);
  try {
    JosekiImportResult result;
    {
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
