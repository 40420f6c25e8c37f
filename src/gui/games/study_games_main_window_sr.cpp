// The games window's spaced-repetition entries. Until spaced-repetition sessions land, starting,
// continuing and stopping say that they are not available yet.

#include <QAction>

#include "core/util/logging.h"
#include "gui/games/statistics_windows.h"
#include "gui/games/study_games_main_window.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

void StudyGamesMainWindow::_start_spaced_repetition() {
  prompts().show_info("Not Available", "Spaced Repetition Study is not available yet.");
}

void StudyGamesMainWindow::_continue_sr_study() {
  prompts().show_info("Not Available", "Continuing a Spaced Repetition session is not available yet.");
}

void StudyGamesMainWindow::_stop_sr_study() {
  prompts().show_info("Not Available", "Stopping a Spaced Repetition session is not available yet.");
}

void StudyGamesMainWindow::_show_sr_statistics() {
  try {
    auto* dialog = new SRStatisticsDialog(this, study_db(), nullptr, &games_db());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
  } catch (const std::exception& e) {
    log("study_games").error("Failed to open SR statistics: {}", e.what());
    prompts().show_error("Error", std::string("Failed to open SR statistics: ") + e.what());
  }
}

void StudyGamesMainWindow::_load_active_sr_session() {}

void StudyGamesMainWindow::_update_sr_menu_state(bool active) {
  try {
    const std::pair<const char*, bool> entries[] = {{"🎓 Spaced Repetition Study", !active},
                                                    {"▶️ Continue Study", active},
                                                    {"⏹ Stop Study", active},
                                                    {"📊 Study Statistics", active}};
    for (const auto& [label, enabled] : entries) {
      QAction* action = game_menu_entry(label);
      if (action == nullptr) {
        throw std::runtime_error(std::string("no menu entry ") + label);
      }
      action->setEnabled(enabled);
    }
  } catch (const std::exception& e) {
    log("study_games").error("Failed to update SR menu state: {}", e.what());
  }
}

}  // namespace vemu
