/*
 * Looks up interface texts by key in one of two built-in tables, chosen by a language code that
 * the whole process shares. The code starts as English and is replaced by the saved preference the
 * first time the shared state is asked for; a later change is made in memory first and then
 * written to disk. Trouble with the preference file ends in a logged warning, so lookups go on
 * with the language in memory. The state itself has no lock: only its first load is guarded
 * against simultaneous callers.
 */
#include "core/i18n/localization.h"

#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/util/logging.h"
#include "core/util/paths.h"

namespace vemu {
namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// Built on the first call and kept until the process ends, so references to it stay valid. It also
// serves any code that has no table of its own.
const Table& english_table() {
  static const Table table = {
      {"title", "Vemu Study v2.0 - Universal Go Study Tool"},
      {"choose_mode", "Choose your study mode"},
      {"language", "🌐 Language"},
      {"professional_games", "Professional Games"},
      {"study_pro_games", "Study Pro Games"},
      {"start_games_study", "▶ Start Games Study"},
      {"joseki_patterns", "Joseki Patterns"},
      {"study_joseki", "Study Joseki"},
      {"start_joseki_study", "▶ Start Joseki Study"},
      {"fuseki_opening", "Fuseki Opening"},
      {"study_fuseki", "Study Fuseki"},
      {"start_fuseki_study", "▶ Start Fuseki Study"},
      {"go_problems", "Go Problems"},
      {"solve_problems", "Solve Problems"},
      {"start_problems", "▶ Start Problems"},
      {"joseki_lessons", "Joseki Lessons"},
      {"study_lessons", "Study Lessons"},
      {"start_lessons", "▶ Start Lessons"},
      {"game_features",
       "• Full Study\n• Guess Next Move\n• Sequential Memorization\n• View Game\n"
       "• Spaced Repetition"},
      {"joseki_features",
       "• 10,000+ Variations\n• Corner Patterns\n• Variations Tree\n• Practice Responses\n"
       "• Spaced Repetition"},
      {"fuseki_features",
       "• Full Board Opening\n• Strategy Patterns\n• Pro Game Examples\n• Modern AI Fuseki\n"
       "• Interactive Study"},
      {"problems_features",
       "• Tactical Problems\n• Life & Death\n• Tesuji Patterns\n• Progressive Difficulty\n"
       "• Daily Challenges"},
      {"lessons_features",
       "• Structured Lessons\n• Step-by-Step Learning\n• Practice Exercises\n"
       "• Progress Tracking\n• Beginner to Advanced"},
      {"coming_soon", "Coming Soon"},
      {"error", "Error"},
      {"success", "Success"},
      {"warning", "Warning"},
      {"info", "Information"},
      {"games_title", "Professional Games Study"},
      {"select_game", "Select Game"},
      {"game_info", "Game Information"},
      {"black", "Black"},
      {"white", "White"},
      {"result", "Result"},
      {"date", "Date"},
      {"event", "Event"},
      {"round", "Round"},
      {"komi", "Komi"},
      {"moves", "Moves"},
      {"study_mode", "Study Mode"},
      {"full_study", "Full Study"},
      {"guess_next", "Guess Next Move"},
      {"sequential_mem", "Sequential Memorization"},
      {"spaced_rep", "Spaced Repetition"},
      {"view_game", "View Game"},
      {"start_study", "Start Study"},
      {"back_to_menu", "Back to Menu"},
      {"game_list", "Game List"},
      {"search", "Search"},
      {"filter", "Filter"},
      {"sort_by", "Sort by"},
      {"player_name", "Player Name"},
      {"game_id", "Game ID"},
      {"move_number", "Move Number"},
      {"total_moves", "Total Moves"},
      {"current_move", "Current Move"},
      {"next_move", "Next Move"},
      {"previous_move", "Previous Move"},
      {"first_move", "First Move Color"},
      {"last_move", "Last Move"},
      {"show_variations", "Show Variations"},
      {"hide_variations", "Hide Variations"},
      {"auto_play", "Auto Play"},
      {"stop", "Stop"},
      {"settings", "Settings"},
      {"help", "Help"},
      {"joseki_title", "Joseki Study"},
      {"select_corner", "Select Corner"},
      {"top_left", "Top Left"},
      {"top_right", "Top Right"},
      {"bottom_left", "Bottom Left"},
      {"bottom_right", "Bottom Right"},
      {"variations", "Variations"},
      {"variation", "Variation"},
      {"move_quality", "Move Quality"},
      {"position_eval", "Position Evaluation"},
      {"joseki_standard", "Standard Joseki"},
      {"good", "Good"},
      {"bad", "Bad"},
      {"normal", "Normal"},
      {"comment", "Comment"},
      {"source", "Source"},
      {"study_this", "Study This"},
      {"practice", "Practice"},
      {"random_position", "Random Position"},
      {"reset_position", "Reset Position"},
      {"undo_move", "Undo Move"},
      {"show_next_moves", "Show Next Moves"},
      {"hide_next_moves", "Hide Next Moves"},
      {"statistics", "Statistics"},
      {"studied_positions", "Studied Positions"},
      {"success_rate", "Success Rate"},
      {"show_letters", "Show Letters (A, B, C...)"},
      {"show_dots", "Show Dots (●)"},
      {"show_coords", "Show Coordinates"},
      {"back", "Back"},
      {"next", "Next"},
      {"previous", "Previous"},
      {"reset", "Reset"},
      {"undo", "Undo"},
      {"redo", "Redo"},
      {"save", "Save"},
      {"load", "Load"},
      {"cancel", "Cancel"},
      {"ok", "OK"},
      {"yes", "Yes"},
      {"no", "No"},
      {"close", "Close"},
      {"exit", "Exit"},
  };
  return table;
}

// Needs the same keys as the English table. A key present only there is not found while Ukrainian
// is current, and the window then shows the caller's default text or the bare key.
const Table& ukrainian_table() {
  static const Table table = {
      {"title", "Vemu Study v2.0 - Універсальний інструмент вивчення Го"},
      {"choose_mode", "Оберіть режим вивчення"},
      {"language", "🌐 Мова"},
      {"professional_games", "Професійні партії"},
      {"study_pro_games", "Вивчення професійних партій"},
      {"start_games_study", "▶ Почати вивчення партій"},
      {"joseki_patterns", "Дзьосекі патерни"},
      {"study_joseki", "Вивчення дзьосекі"},
      {"start_joseki_study", "▶ Почати вивчення дзьосекі"},
      {"fuseki_opening", "Фусекі відкриття"},
      {"study_fuseki", "Вивчення фусекі"},
      {"start_fuseki_study", "▶ Почати вивчення фусекі"},
      {"go_problems", "Задачі Го"},
      {"solve_problems", "Розв'язування задач"},
      {"start_problems", "▶ Почати задачі"},
      {"joseki_lessons", "Уроки дзьосекі"},
      {"study_lessons", "Вивчення уроків"},
      {"start_lessons", "▶ Почати уроки"},
      {"game_features",
       "• Повне вивчення\n• Вгадай наступний хід\n• Послідовне запам'ятовування\n"
       "• Перегляд партії\n• Розподілене повторення"},
      {"joseki_features",
       "• 10,000+ варіацій\n• Кутові патерни\n• Дерево варіацій\n• Практика відповідей\n"
       "• Розподілене повторення"},
      {"fuseki_features",
       "• Відкриття на всій дошці\n• Стратегічні патерни\n• Приклади з професійних ігор\n"
       "• Сучасні AI фусекі\n• Інтерактивне вивчення"},
      {"problems_features",
       "• Тактичні задачі\n• Життя і смерть\n• Патерни тесуджі\n• Прогресивна складність\n"
       "• Щоденні виклики"},
      {"lessons_features",
       "• Структуровані уроки\n• Покрокове навчання\n• Практичні вправи\n"
       "• Відстеження прогресу\n• Від початківця до досвідченого"},
      {"coming_soon", "Незабаром"},
      {"error", "Помилка"},
      {"success", "Успіх"},
      {"warning", "Попередження"},
      {"info", "Інформація"},
      {"games_title", "Вивчення професійних партій"},
      {"select_game", "Оберіть партію"},
      {"game_info", "Інформація про партію"},
      {"black", "Чорні"},
      {"white", "Білі"},
      {"result", "Результат"},
      {"date", "Дата"},
      {"event", "Турнір"},
      {"round", "Раунд"},
      {"komi", "Комі"},
      {"moves", "Ходи"},
      {"study_mode", "Режим вивчення"},
      {"full_study", "Повне вивчення"},
      {"guess_next", "Вгадай наступний хід"},
      {"sequential_mem", "Послідовне запам'ятовування"},
      {"spaced_rep", "Розподілене повторення"},
      {"view_game", "Переглянути партію"},
      {"start_study", "Почати вивчення"},
      {"back_to_menu", "Назад до меню"},
      {"game_list", "Список партій"},
      {"search", "Пошук"},
      {"filter", "Фільтр"},
      {"sort_by", "Сортувати за"},
      {"player_name", "Ім'я гравця"},
      {"game_id", "ID партії"},
      {"move_number", "Номер ходу"},
      {"total_moves", "Усього ходів"},
      {"current_move", "Поточний хід"},
      {"next_move", "Наступний хід"},
      {"previous_move", "Попередній хід"},
      {"first_move", "Колір першого ходу"},
      {"last_move", "Останній хід"},
      {"show_variations", "Показати варіації"},
      {"hide_variations", "Сховати варіації"},
      {"auto_play", "Автовідтворення"},
      {"stop", "Зупинити"},
      {"settings", "Налаштування"},
      {"help", "Довідка"},
      {"joseki_title", "Вивчення дзьосекі"},
      {"select_corner", "Оберіть кут"},
      {"top_left", "Верхній лівий"},
      {"top_right", "Верхній правий"},
      {"bottom_left", "Нижній лівий"},
      {"bottom_right", "Нижній правий"},
      {"variations", "Варіації"},
      {"variation", "Варіація"},
      {"move_quality", "Якість ходу"},
      {"position_eval", "Оцінка позиції"},
      {"joseki_standard", "Стандартне дзьосекі"},
      {"good", "Добре"},
      {"bad", "Погано"},
      {"normal", "Звичайно"},
      {"comment", "Коментар"},
      {"source", "Джерело"},
      {"study_this", "Вивчати це"},
      {"practice", "Практика"},
      {"random_position", "Випадкова позиція"},
      {"reset_position", "Скинути позицію"},
      {"undo_move", "Відмінити хід"},
      {"show_next_moves", "Показати наступні ходи"},
      {"hide_next_moves", "Сховати наступні ходи"},
      {"statistics", "Статистика"},
      {"studied_positions", "Вивчені позиції"},
      {"success_rate", "Відсоток успіху"},
      {"show_letters", "Показати літери (A, B, C...)"},
      {"show_dots", "Показати точки (●)"},
      {"show_coords", "Показати координати"},
      {"back", "Назад"},
      {"next", "Далі"},
      {"previous", "Попередній"},
      {"reset", "Скинути"},
      {"undo", "Відмінити"},
      {"redo", "Повторити"},
      {"save", "Зберегти"},
      {"load", "Завантажити"},
      {"cancel", "Скасувати"},
      {"ok", "OK"},
      {"yes", "Так"},
      {"no", "Ні"},
      {"close", "Закрити"},
      {"exit", "Вихід"},
  };
  return table;
}

// Knows the codes by direct comparison, apart from the list of supported languages. A language
// added to that list without a branch here could be selected and saved, but its texts would come
// out in English.
const Table& table_for(std::string_view code) {
  if (code == "uk") {
    return ukrainian_table();
  }
  return english_table();
}

// The process-wide state. The saved preference is read when the state is first used.
struct State {
  // Stays in force when there is no preference file, or when the file is unreadable or names an
  // unsupported language.
  std::string current = "en";
};

// Gives the state without triggering the load. The loader has to use this one: calling state()
// from inside the load would enter the same call_once again before it had finished, and the thread
// would wait for itself.
State& raw_state() {
  static State state;
  return state;
}

// The entry point for everything except the loader. The load runs once even if several threads
// arrive together, and the others wait for it. A load that ends in a warning also counts as done,
// so the file is not tried again from here.
State& state() {
  static std::once_flag loaded;
  std::call_once(loaded, [] { Localization::load_language_preference(); });
  return raw_state();
}

// Failures stop here as a warning, so the caller needs no error handling and keeps the language it
// has already set.
void save_language_preference(const std::string& code) {
  try {
    const std::filesystem::path file = Localization::preference_file_path();
    // The data folder may not exist before the first save; an existing folder is no error.
    std::filesystem::create_directories(file.parent_path());
    // The inner pair becomes one member of a JSON object, for example {"language": "uk"}, which is
    // the shape the loader expects.
    const nlohmann::json document = {{"language", code}};
    // Written beside the target and renamed over it, so a failed write never leaves a
    // truncated preference file behind.
    std::filesystem::path temporary = file;
    // Appends to the file name itself, giving language_config.json.tmp in the same folder, so the
    // rename does not have to cross file systems.
    temporary += ".tmp";
    {
      // The inner block closes the stream before the rename. Windows commonly refuses to rename a
      // file that is still open.
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (!out) {
        throw std::runtime_error("cannot open " + temporary.string() + " for writing");
      }
      out << document.dump(2, ' ', false);
      // Pushes buffered bytes out now, so that a full disk shows in the check below. Left to the
      // destructor, the error would go unnoticed and the incomplete file would replace the good
      // one.
      out.flush();
      if (!out) {
        throw std::runtime_error("cannot write " + temporary.string());
      }
    }
    // Replaces an existing preference file. When an exception is thrown earlier, this step is
    // skipped and the old file stays as it was.
    std::filesystem::rename(temporary, file);
  } catch (const std::exception& e) {
    log("localization").warn("Could not save language preference: {}", e.what());
  }
}

}  // namespace

// The one list behind validation, display names and display order. It is built once, so callers
// may keep the reference.
const std::vector<std::pair<std::string, std::string>>& Localization::supported_languages() {
  static const std::vector<std::pair<std::string, std::string>> languages = {{"en", "English"},
                                                                             {"uk", "Українська"}};
  return languages;
}

// The comparison is exact and case-sensitive: "uk" is accepted, while "UK" and "uk-UA" are not.
bool Localization::is_supported(std::string_view code) {
  for (const auto& [supported, name] : supported_languages()) {
    if (supported == code) {
      return true;
    }
  }
  return false;
}

std::string Localization::display_name(std::string_view code) {
  for (const auto& [supported, name] : supported_languages()) {
    if (supported == code) {
      return name;
    }
  }
  // An unknown code is returned as it came, so a caller has something to show unless the code
  // itself is empty.
  return std::string(code);
}

void Localization::set_language(std::string_view code) {
  // Fetched before anything is changed, so that the saved preference is already loaded. Otherwise
  // a first load happening later could put the old language back over the new one if the save had
  // failed.
  State& current_state = state();
  if (!is_supported(code)) {
    return;
  }
  // Memory changes before the file is written, which is why a failed save does not undo the
  // choice.
  current_state.current = std::string(code);
  save_language_preference(current_state.current);
}

std::string Localization::get_language() { return state().current; }

std::string Localization::get(std::string_view key, std::string_view default_text) {
  const Table& table = table_for(state().current);
  // The table's transparent comparator lets the string_view be searched for directly, without
  // building a temporary string for each lookup.
  if (auto found = table.find(key); found != table.end()) {
    return found->second;
  }
  // An empty default counts as no default, so a missing text shows up as its key instead of as a
  // blank label.
  return default_text.empty() ? std::string(key) : std::string(default_text);
}

// Can also be called directly to read the file again, since the once-only guard sits in state()
// and not here. The language is assigned only after every check has passed, so a failure part way
// leaves the current one alone.
void Localization::load_language_preference() {
  State& current_state = raw_state();
  try {
    const std::filesystem::path file = preference_file_path();
    // The normal case before any language has been saved, hence no warning.
    if (!std::filesystem::exists(file)) {
      return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      throw std::runtime_error("cannot open " + file.string());
    }
    // Malformed JSON throws here and ends in the warning below.
    const nlohmann::json document = nlohmann::json::parse(in);
    // Valid JSON can still be an array or a number. Reading a named member from one would throw
    // too, but this message says what is wrong with the file.
    if (!document.is_object()) {
      throw std::runtime_error("the preference file does not hold a JSON object");
    }
    // The default covers only a missing member: rereading a file that holds {} while Ukrainian is
    // current switches to English. A member of another type, such as {"language": 5}, throws and
    // changes nothing.
    const std::string code = document.value("language", std::string("en"));
    if (is_supported(code)) {
      current_state.current = code;
    }
  } catch (const std::exception& e) {
    log("localization").warn("Could not load language preference: {}", e.what());
  }
}

// Walks the ordered map, so the keys come out sorted by their bytes. The table depends on the
// argument alone: the current language plays no part and the preference is not loaded.
std::vector<std::string> Localization::keys(std::string_view code) {
  std::vector<std::string> result;
  for (const auto& [key, text] : table_for(code)) {
    result.push_back(key);
  }
  return result;
}

// Loading and saving both ask here for the path, which keeps them on the same file.
std::filesystem::path Localization::preference_file_path() {
  return paths::data_dir() / "language_config.json";
}

std::string tr(std::string_view key, std::string_view default_text) {
  return Localization::get(key, default_text);
}

}  // namespace vemu
