// The games window on its own: a hidden root window, the games window over it, and the event
// loop, which ends when the games window closes. It takes no arguments.
#include <QApplication>
#include <QWidget>
#include <exception>

#include "core/util/logging.h"
#include "gui/games/study_games_main_window.h"
#include "gui/toolkit/prompts.h"
#include "storage/sqlite_setup.h"

int main(int argc, char** argv) {
  vemu::prepare_sqlite();
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  QWidget root;
  root.setObjectName("root");
  root.hide();
  try {
    auto* window = new vemu::StudyGamesMainWindow(&root);
    window->show();
  } catch (const std::exception& e) {
    vemu::log("study_games").error("Failed to open the games window: {}", e.what());
    vemu::prompts().show_error("Error",
                               std::string("Failed to open the games window: ") + e.what());
    return 1;
  }
  return QApplication::exec();
}
