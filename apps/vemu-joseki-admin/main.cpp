// vemu-joseki-admin: the teacher's panel for extending and annotating the joseki tree.
// Usage: vemu-joseki-admin [TREE.db]   (the default joseki tree when no file is given)
#include <QApplication>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "gui/joseki/joseki_admin_editor.h"
#include "gui/toolkit/prompts.h"
#include "storage/sqlite_setup.h"

int main(int argc, char** argv) {
  vemu::prepare_sqlite();
  QApplication app(argc, argv);
  std::optional<std::filesystem::path> db_path;
  if (argc > 2 ||
      (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::fprintf(stderr, "Usage: vemu-joseki-admin [TREE.db]\n");
    return 2;
  }
  if (argc == 2) db_path = std::filesystem::path(argv[1]);
  try {
    vemu::JosekiAdminEditor editor(db_path);
    editor.show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    vemu::prompts().show_error("Database Error",
                               std::string("Failed to open the joseki tree:\n") + e.what());
    return 1;
  }
}
