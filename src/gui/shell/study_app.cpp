#include "gui/shell/study_app.h"

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <system_error>

#include "core/i18n/localization.h"
#include "core/util/logging.h"
#include "core/util/paths.h"
#include "gui/shell/study_main_window.h"
#include "storage/sqlite_setup.h"

namespace vemu {

int run_study_app(int argc, char** argv) {
  prepare_sqlite();
  // Reading the language first means the first window is built in the saved language.
  log("study_app").info("Starting with language {}", Localization::get_language());
  // Every user's data lives in the home folder's data folder; it exists from the first start on,
  // so the student finds where their collection, records and settings are kept.
  std::error_code ec;
  std::filesystem::create_directories(paths::data_dir(), ec);
  if (ec) {
    log("study_app")
        .warn("Could not create the data folder {}: {}", paths::data_dir().string(), ec.message());
  }
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  auto* root = new QWidget();
  root->setObjectName("root");
  root->hide();
  auto* window = new StudyMainWindow(root, end_process_now);
  end_process_when_destroyed(window, end_process_now);
  window->show();
  return QApplication::exec();
}

}  // namespace vemu
