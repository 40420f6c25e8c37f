// The games window's study modes. Until the study session lands, each mode says that it is not
// available yet.

#include <fmt/format.h>

#include "gui/games/study_games_main_window.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/study_database.h"

namespace vemu {

void StudyGamesMainWindow::_start_study() {
  prompts().show_info("Not Available",
                      fmt::format("Study mode \"{}\" is not available yet.", settings().game_mode));
}

void StudyGamesMainWindow::_view_game() {
  prompts().show_info("Not Available", "View Game is not available yet.");
}

void StudyGamesMainWindow::_configure_guess_next_move() {
  prompts().show_info("Not Available", "Configuring Guess Next Move is not available yet.");
}

void StudyGamesMainWindow::_configure_sequential() {
  prompts().show_info("Not Available", "Configuring Sequential Memorization is not available yet.");
}

void StudyGamesMainWindow::_apply_settings_to_session(int old_board2_size) {
  const int size = settings().board2_size;
  if (size != old_board2_size && study_panel().board2_canvas != nullptr) {
    study_panel().board2_canvas->setFixedSize(size, size);
  }
}

}  // namespace vemu
