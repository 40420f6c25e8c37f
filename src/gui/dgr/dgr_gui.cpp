/*
 * Lets the user choose one DGR file or a folder of them, hands the choice to the converter and
 * shows the outcome through the given prompts.
 */
#include "gui/dgr/dgr_gui.h"

#include <exception>
#include <filesystem>

#include "core/dgr/dgr_converter.h"
#include "core/util/logging.h"

namespace vemu {

void run_gui(Prompts& prompts) {
  if (prompts.ask_yes_no("Режим работы", "Выбрать файл (Yes) или папку (No)?")) {
    const auto file = prompts.open_file("Выберите DGR-файл", {{"DGR files", "*.dgr"}});
    if (!file) return;
    try {
      // An exception here skips the success box and ends in the error box instead.
      dgr_to_sgf(std::filesystem::path(*file));
      prompts.show_info("Готово",
                        "SGF сохранён для " + std::filesystem::path(*file).filename().string());
    } catch (const std::exception& e) {
      prompts.show_error("Ошибка", e.what());
    }
    return;
  }
  const auto folder = prompts.choose_folder("Выберите папку с DGR-файлами");
  if (!folder) return;
  try {
    // The batch reports through this callback; it borrows `prompts`, which the caller keeps alive
    // during the call.
    batch_convert_dgr(std::filesystem::path(*folder),
                      [&prompts](const std::string& title, const std::string& text) {
                        prompts.show_info(title, text);
                      });
  } catch (const std::exception& e) {
    // The folder could not be listed (removed or unreadable after it was chosen).
    log("dgr").error("Batch conversion failed: {}", e.what());
    prompts.show_error("Ошибка", e.what());
  }
}

}  // namespace vemu
