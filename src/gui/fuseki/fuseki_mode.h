#pragma once

#include <QObject>
#include <QPointer>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/fuseki/opening_classifier.h"
#include "core/fuseki/practice.h"
#include "gui/fuseki/fuseki_board_view.h"
#include "gui/fuseki/fuseki_loader.h"
#include "gui/toolkit/scheduler.h"
#include "storage/fuseki/fuseki_opening_store.h"
#include "storage/fuseki/fuseki_quiz_store.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace vemu {

class GamesDatabase;
class StudyDatabase;

// Where the fuseki mode reads and what it asks of the window that hosts it. Every field may be
// left empty: the collection is then the games window's (StudyGamesMainWindow's choice), the
// study database the default one, the position search the collection's index.
struct FusekiModeOptions {
  std::optional<std::filesystem::path> collection;
  std::optional<std::filesystem::path> study_database;
  FusekiSourceFactory source_factory;
  // Opens the games window on a game in View Game at a move (the number of moves played).
  std::function<void(std::int64_t game_id, int move_number)> view_game;
  // Opens the games window, where games are imported.
  std::function<void()> open_games_window;
  // A practice ends when fewer games than this reach the position.
  int practice_min_games = fuseki::PracticeSession::kDefaultMinGames;
  // The clock of the quiz's due dates (default_clock() when null); must outlive the mode.
  const Clock* clock = nullptr;
};

// The fuseki study area: the openings of the game collection by category, explored on a real
// board with the collection's next moves lettered A, B, C…, practised against the
// professionals' replies and reviewed in a quiz scheduled by SM-2.
//
// A composition root over a FusekiBoardView (the board), a FusekiLoader (classifying the
// openings and opening the position index off the interface thread), the opening store's
// summaries, a fuseki::PositionSource (what the games played next), a fuseki::PracticeSession
// and the FusekiQuizStore in the study database. The object is a child of its parent frame, so
// destroying the frame destroys the mode.
class FusekiMode : public QObject {
  Q_OBJECT

 public:
  enum class Mode { Study, Practice, Quiz };

  // The games listed under a position.
  static constexpr std::size_t kGameListLimit = 100;
  // Below this many games a figure is called out as resting on few games.
  static constexpr std::size_t kFewGames = 20;

  // Builds the panel inside `parent_frame` (which must have no layout yet), logs
  // "FusekiMode initialized" and starts preparing the collection. `settings` is kept but not
  // read.
  FusekiMode(QWidget* parent_frame, nlohmann::json settings = nlohmann::json::object(),
             FusekiModeOptions options = {});
  ~FusekiMode() override;

  // Destroys every widget in the parent frame and logs "FusekiMode destroyed".
  void destroy();

  // Selects the category `label` (one of category_labels()): its description, its figures and
  // its most frequent opening on the board. Logs "Category selected: " with the label.
  void _show_category(const std::string& label);

  // Navigation through the shown line.
  void _nav_first();
  void _nav_prev();
  void _nav_next();
  void _nav_last();
  // Plays the continuation with this letter (Study Mode).
  void _play_letter(char letter);
  // A click on the board at the zero-based point.
  void _on_board_click(int x, int y);
  // Opens the game of the games list's row in the games window's View Game.
  void _view_game_row(int row);

  void _start_study_mode();
  void _start_practice();
  void _start_quiz();

  // The nine category labels, top to bottom.
  static const std::vector<std::string>& category_labels();
  // The text the description area holds when the mode opens.
  static std::string welcome_text();
  // The rule of the category `label`, as the README states it.
  static std::string category_rule(const std::string& label);
  // The description of the category `label` with its figures (absent: still being prepared).
  static std::string category_text(const std::string& label,
                                   const FusekiCategorySummary* summary = nullptr);

  QPlainTextEdit* description() const { return description_; }
  QWidget* board_frame() const { return board_frame_; }
  FusekiBoardView* board_view() const { return board_view_.get(); }
  QTreeWidget* continuation_list() const { return continuation_list_; }
  QTreeWidget* games_list() const { return games_list_; }
  QLabel* feedback() const { return feedback_; }
  const nlohmann::json& settings() const { return settings_; }
  // The opening key of every category's most frequent opening.
  const std::vector<std::string>& fuseki_patterns() const { return fuseki_patterns_; }
  const std::optional<std::string>& current_pattern() const { return current_pattern_; }
  // The number of moves shown of the current line.
  int current_index() const { return current_index_; }
  const fuseki::Line& line() const { return line_; }
  fuseki::Line shown_moves() const;
  Mode mode() const { return mode_; }
  const fuseki::PositionSummary& position() const { return position_; }
  // True once the catalog and the position search are ready.
  bool ready() const { return ready_; }
  FusekiLoader* loader() const { return loader_; }
  FusekiQuizStore* quiz_store() const { return quiz_store_.get(); }
  fuseki::PracticeSession* practice() const { return practice_.get(); }

 private:
  // Layout (fuseki_mode.cpp).
  void _build();
  void _open_stores();
  void _start_loading();
  void _on_loaded(FusekiCatalog catalog);
  void _update_category_buttons();
  void _update_quiz_button();
  void _set_mode_buttons();
  void _show_no_collection();

  // The board and its lists (fuseki_mode_board.cpp).
  void _show_position();
  void _fill_continuations();
  void _fill_games();
  void _update_description();
  std::string _position_text() const;
  void _play_move(const fuseki::Move& move);
  void _set_feedback(const std::string& text, const char* color = "#2c3e50");
  void _update_nav_buttons();

  // Practice and quiz (fuseki_mode_practice.cpp).
  void _practice_click(const fuseki::Move& move);
  void _finish_practice();
  void _next_quiz_card();
  void _quiz_click(const fuseki::Move& move);

  QPointer<QWidget> parent_frame_;
  nlohmann::json settings_;
  FusekiModeOptions options_;
  std::filesystem::path collection_path_;

  std::vector<std::string> fuseki_patterns_;
  std::optional<std::string> current_pattern_;
  int current_index_ = 0;

  // Widgets.
  QPlainTextEdit* description_ = nullptr;
  QWidget* board_frame_ = nullptr;
  std::vector<QPushButton*> category_buttons_;
  std::array<QPushButton*, 4> nav_buttons_{};
  std::array<QPushButton*, 3> mode_buttons_{};
  QLabel* feedback_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTreeWidget* continuation_list_ = nullptr;
  QTreeWidget* games_list_ = nullptr;
  QLabel* games_caption_ = nullptr;
  std::unique_ptr<FusekiBoardView> board_view_;

  // Data.
  std::unique_ptr<GamesDatabase> games_db_;
  std::unique_ptr<StudyDatabase> study_db_;
  std::unique_ptr<FusekiQuizStore> quiz_store_;
  std::int64_t collection_games_ = 0;
  std::optional<FusekiSummaries> summaries_;
  std::vector<FusekiGameFacts> facts_;
  std::unordered_map<std::int64_t, std::size_t> fact_index_;
  std::unique_ptr<fuseki::PositionSource> source_;
  QPointer<FusekiLoader> loader_;
  bool ready_ = false;
  std::string preparing_text_;

  // What is shown.
  std::optional<fuseki::Category> category_;
  std::string category_label_;
  fuseki::Line line_;
  fuseki::PositionSummary position_;
  Mode mode_ = Mode::Study;

  // Practice and quiz.
  std::unique_ptr<fuseki::PracticeSession> practice_;
  std::optional<fuseki::Move> ring_;
  bool ring_good_ = true;
  std::vector<FusekiQuizCard> quiz_cards_;
  std::size_t quiz_index_ = 0;
  bool quiz_answered_ = false;
  TimerHandle quiz_timer_ = 0;
};

}  // namespace vemu
