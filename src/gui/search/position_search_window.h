#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "core/search/pattern.h"
#include "core/search/position_key.h"
#include "core/search/search_types.h"
#include "gui/search/search_board_view.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vemu {

class GoBoard;
class SearchRunner;

// The "🔍 Search Position" window of the games window: an editor board holding the position to
// look for (taken from the board the student is looking at, or drawn), the kind of search (the
// whole board, a pattern in a region of it, or that pattern anywhere), colour swap, and the
// answer: a board with the continuations lettered A, B, C... on it, a table of their counts and
// wins, and a status line. The search (and the index build a collection needs the first time)
// runs off the interface thread through a SearchRunner and can be cancelled.
//
// The hits go to the owner through `on_hits` (game id -> move number of its first hit), which
// filters the game list; "Show All Games" calls `on_cleared`.
class PositionSearchWindow : public QDialog {
  Q_OBJECT
 public:
  enum Mode { kWholeBoard = 0, kRegion = 1, kAnywhere = 2 };

  // Searches the collection file `collection` (opened on the worker's own connection).
  PositionSearchWindow(QWidget* parent, std::filesystem::path collection);
  ~PositionSearchWindow() override;

  // Puts a position on the editor board (a copy of a study or joseki board) with that side to
  // move.
  void set_position(const search::PositionBoard& board);
  // Chooses a pattern search in `region` (zero-based, inclusive) of the editor board.
  void set_pattern_region(const SearchBoardView::Region& region);
  // Shows or hides "Show All Games": only a window whose hits filter a game list needs it.
  void set_game_list_linked(bool linked);

  // The stones of a 19x19 board of the study or joseki screens (1-based points).
  static search::PositionBoard position_of(const GoBoard& board, bool white_to_move);
  // The region of a corner pattern around the stones of `board`: from the corner nearest to
  // the stones' middle out to two lines past the farthest stone (at least 7x7, within the
  // board). Absent for an empty board.
  static std::optional<SearchBoardView::Region> corner_region_of(
      const search::PositionBoard& board);

  // The query the controls describe now.
  search::PositionBoard query_board() const;
  search::Pattern query_pattern() const;

  // Starts the search (the "Search" button).
  void _search();
  // Asks a running search to stop.
  void _cancel_search();
  void _clear_board();

  std::function<void(const std::map<std::int64_t, int>& first_hit_moves)> on_hits;
  std::function<void()> on_cleared;

  SearchBoardView& editor() const { return *editor_; }
  SearchBoardView& continuation_board() const { return *continuations_board_; }
  QTableWidget* continuation_table() const { return table_; }
  QLabel* status_label() const { return status_; }
  QComboBox* mode_combo() const { return mode_; }
  QCheckBox* swap_check() const { return swap_; }
  SearchRunner* runner() const { return runner_; }
  const std::optional<search::SearchResult>& last_result() const { return last_result_; }

 private:
  void _on_editor_click(int x, int y);
  void _on_mode_changed();
  void _show_result(const search::SearchResult& result);
  std::optional<SearchBoardView::Region> region() const;

  std::filesystem::path collection_;
  SearchBoardView* editor_ = nullptr;
  SearchBoardView* continuations_board_ = nullptr;
  QButtonGroup* tools_ = nullptr;
  QComboBox* mode_ = nullptr;
  QComboBox* to_move_ = nullptr;
  QCheckBox* swap_ = nullptr;
  std::array<QSpinBox*, 4> region_spins_{};
  QPushButton* search_button_ = nullptr;
  QPushButton* show_all_button_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* status_ = nullptr;
  QPointer<SearchRunner> runner_;
  std::optional<search::SearchResult> last_result_;
  // The editor's cells when the last search started, drawn under its continuation letters.
  std::array<std::uint8_t, 361> searched_cells_{};
  std::optional<SearchBoardView::Region> searched_region_;
};

}  // namespace vemu
