#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "storage/games/games_database.h"

namespace vemu {

// The games window's list: a table model over the list columns of the loaded games
// (`all_games`), showing those that pass the filter in the order of the sort key.
//
// Filtering follows the window's rule: the filter text is lowered, and a game passes when the
// text is empty or a substring of its lowered black name, white name or event (absent taken as
// empty) or of the decimal text of its Game_ID. Lowering is Unicode-aware (Cyrillic, Greek, …;
// CJK has no case and is unchanged). Sorting is stable, by "id" as a number or by "black",
// "white" or "date" as text in code-point order (absent taken as empty), descending when asked;
// equal keys keep the order of `all_games`, in both directions.
class GameListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Id, Black, White, Result, Date, Event, Moves, ColumnCount };

  // One column's heading, width in pixels and alignment.
  struct ColumnSpec {
    const char* name;
    const char* heading;
    int width;
    Qt::Alignment alignment;
  };
  static const std::vector<ColumnSpec>& columns();
  // The sort keys of the drop-down, in order.
  static const std::vector<std::string>& sort_keys();

  explicit GameListModel(QObject* parent = nullptr);

  // Replaces the loaded games and shows them filtered and sorted. An empty list empties the view.
  void set_games(std::vector<GameListRow> games);
  // Sets the filter text and the sort, then applies them (the window's _apply_filter). With no
  // games loaded it does nothing at all: the view keeps what it shows. An unknown sort key sorts
  // by "id".
  void apply(const QString& filter_text, const std::string& sort_key, bool descending);

  // Restricts the shown games to these ids (a position search's hits) on top of the filter
  // text; absent shows every game again. Applies at once.
  void set_only_games(std::optional<std::set<std::int64_t>> game_ids);
  bool has_game_restriction() const { return only_games_.has_value(); }

  // How many games are loaded; how many rows are shown.
  int total() const { return static_cast<int>(games_.size()); }
  int shown() const { return static_cast<int>(visible_.size()); }
  const std::vector<GameListRow>& all_games() const { return games_; }
  // The game of a shown row; the row must be in range.
  const GameListRow& game_at(int row) const { return games_[visible_[static_cast<std::size_t>(row)]]; }
  // The shown row of a game, or absent when it is not shown.
  std::optional<int> row_of(std::int64_t game_id) const;
  // The text a cell shows (also the display role).
  QString cell_text(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  // Lowered search texts of one game, built once when the games are loaded.
  struct SearchKeys {
    QString black;
    QString white;
    QString event;
    QString id;
  };
  // The indexes of all games in the order of the current sort. The ascending order of each key
  // is computed once per load and kept; the descending one is derived from it.
  const std::vector<std::size_t>& sorted_order();
  const std::vector<std::size_t>& ascending_order(const std::string& key);
  bool passes(std::size_t index, const QString& lowered_filter) const;

  std::vector<GameListRow> games_;
  std::vector<SearchKeys> keys_;
  std::vector<std::size_t> visible_;
  std::vector<std::size_t> order_;
  std::map<std::string, std::vector<std::size_t>> ascending_;
  std::string sort_key_ = "id";
  bool descending_ = false;
  bool order_valid_ = false;
  QString filter_;
  std::optional<std::set<std::int64_t>> only_games_;
};

}  // namespace vemu
