/*
 * Turns the loaded games into a filtered, sorted table without moving the games themselves. The
 * data passes through index lists: ascending_ keeps an ascending order for each sort key used
 * since the load, order_ holds the current order in the chosen direction, and visible_ the part of
 * it that passes the filter. A table row is a position in visible_, which leads to an entry of
 * games_. A load, a new filter, a new sort and a new id restriction all end in apply, which
 * rebuilds visible_ inside a model reset. A load must drop the cached orders first, as their
 * indexes refer to the old list.
 */
#include "gui/games/game_list_model.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

namespace vemu {
namespace {

QString qs(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text) : QString();
}

// The text a sort key compares for a game; absent is the empty text.
const std::string& sort_text(const GameListRow& game, const std::string& key) {
  // The function returns a reference, so the empty text has to outlive the call; ascending_order
  // keeps views of these strings while it sorts.
  static const std::string empty;
  // Any key but "black" and "white" reads the date. Both callers deal with "id" before they come
  // here.
  const std::optional<std::string>* field = &game.game_date;
  if (key == "black") {
    field = &game.black_player;
  } else if (key == "white") {
    field = &game.white_player;
  }
  return *field ? **field : empty;
}

}  // namespace

const std::vector<GameListModel::ColumnSpec>& GameListModel::columns() {
  // The entries must stand in the order of the Column enum, because data and headerData use the
  // column number as an index into them.
  static const std::vector<ColumnSpec> specs = {
      {"id", "ID", 40, Qt::AlignCenter},
      {"black", "Black", 105, Qt::AlignLeft | Qt::AlignVCenter},
      {"white", "White", 105, Qt::AlignLeft | Qt::AlignVCenter},
      {"result", "Result", 50, Qt::AlignCenter},
      {"date", "Date", 75, Qt::AlignCenter},
      {"event", "Event", 170, Qt::AlignLeft | Qt::AlignVCenter},
      {"moves", "Moves", 75, Qt::AlignCenter},
  };
  return specs;
}

const std::vector<std::string>& GameListModel::sort_keys() {
  static const std::vector<std::string> keys = {"id", "black", "white", "date"};
  return keys;
}

GameListModel::GameListModel(QObject* parent) : QAbstractTableModel(parent) {}

void GameListModel::set_games(std::vector<GameListRow> games) {
  beginResetModel();
  games_ = std::move(games);
  keys_.clear();
  keys_.reserve(games_.size());
  // keys_ runs parallel to games_: passes reads both with the same index.
  for (const GameListRow& game : games_) {
    keys_.push_back({qs(game.black_player).toLower(), qs(game.white_player).toLower(),
                     qs(game.event).toLower(), QString::number(game.game_id)});
  }
  // apply drops the order only when the key or the direction changes, so a load under the same
  // sort has to do it here.
  order_valid_ = false;
  ascending_.clear();
  // apply returns early when there are no games, so an empty load relies on this line to empty the
  // view.
  visible_.clear();
  endResetModel();
  // Called after the reset above is closed, since apply opens one of its own. The filter, sort and
  // id restriction of the previous list carry over.
  apply(filter_, sort_key_, descending_);
}

void GameListModel::apply(const QString& filter_text, const std::string& sort_key,
                          bool descending) {
  const std::string key =
      std::find(sort_keys().begin(), sort_keys().end(), sort_key) != sort_keys().end() ? sort_key
                                                                                        : "id";
  if (key != sort_key_ || descending != descending_) {
    sort_key_ = key;
    descending_ = descending;
    order_valid_ = false;
  }
  filter_ = filter_text;
  // The filter and sort are already stored at this point, so the next load uses them.
  if (games_.empty()) {
    return;
  }
  const QString lowered = filter_text.toLower();
  // A stable sort of the passing games is the passing games of the stable sort of all, so the
  // sorted order is kept across keystrokes and each keystroke only scans it.
  const std::vector<std::size_t>& order = sorted_order();
  beginResetModel();
  visible_.clear();
  if (lowered.isEmpty() && !only_games_) {
    visible_ = order;
  } else {
    for (std::size_t index : order) {
      if (passes(index, lowered)) {
        visible_.push_back(index);
      }
    }
  }
  endResetModel();
}

// Adding another key leaves earlier references valid, since a std::map does not move its elements;
// they end when set_games clears the map.
const std::vector<std::size_t>& GameListModel::ascending_order(const std::string& key) {
  auto found = ascending_.find(key);
  if (found != ascending_.end()) {
    return found->second;
  }
  std::vector<std::size_t> order(games_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (key == "id") {
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      return games_[a].game_id < games_[b].game_id;
    });
  } else {
    // Sorting (text, index) pairs in one contiguous block keeps the comparisons cheap. The index
    // breaks ties, which makes the sort stable. UTF-8 byte order is code-point order.
    std::vector<std::pair<std::string_view, std::size_t>> keyed;
    keyed.reserve(games_.size());
    for (std::size_t i = 0; i < games_.size(); ++i) {
      keyed.emplace_back(sort_text(games_[i], key), i);
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      order[i] = keyed[i].second;
    }
  }
  return ascending_.emplace(key, std::move(order)).first->second;
}

const std::vector<std::size_t>& GameListModel::sorted_order() {
  if (order_valid_) {
    return order_;
  }
  const std::vector<std::size_t>& ascending = ascending_order(sort_key_);
  if (!descending_) {
    order_ = ascending;
  } else {
    // Descending and stable: the runs of equal keys in reverse order, each run keeping its own
    // (loaded) order.
    auto same_key = [this](std::size_t a, std::size_t b) {
      return sort_key_ == "id" ? games_[a].game_id == games_[b].game_id
                               : sort_text(games_[a], sort_key_) == sort_text(games_[b], sort_key_);
    };
    // Walks back from the end, one run of equal keys at a time. If games 0 and 2 have the key "A"
    // and game 1 has "B", ascending is 0, 2, 1; the run {1} is copied first, then {0, 2}, giving
    // 1, 0, 2. Reversing the whole list would give 1, 2, 0 and swap the equal games.
    order_.clear();
    order_.reserve(ascending.size());
    std::size_t end = ascending.size();
    while (end > 0) {
      std::size_t begin = end - 1;
      while (begin > 0 && same_key(ascending[begin - 1], ascending[end - 1])) {
        --begin;
      }
      order_.insert(order_.end(), ascending.begin() + static_cast<std::ptrdiff_t>(begin),
                    ascending.begin() + static_cast<std::ptrdiff_t>(end));
      end = begin;
    }
  }
  order_valid_ = true;
  return order_;
}

// A present but empty set hides every game, while an absent one lifts the restriction. The sorted
// order is not affected, so only the scan is repeated.
void GameListModel::set_only_games(std::optional<std::set<std::int64_t>> game_ids) {
  only_games_ = std::move(game_ids);
  apply(filter_, sort_key_, descending_);
}

bool GameListModel::passes(std::size_t index, const QString& lowered_filter) const {
  if (only_games_ && only_games_->count(games_[index].game_id) == 0) return false;
  // The id text is never empty and every string contains the empty one, so an empty filter passes
  // each game the restriction lets through.
  const SearchKeys& keys = keys_[index];
  return keys.black.contains(lowered_filter) || keys.white.contains(lowered_filter) ||
         keys.event.contains(lowered_filter) || keys.id.contains(lowered_filter);
}

std::optional<int> GameListModel::row_of(std::int64_t game_id) const {
  for (std::size_t row = 0; row < visible_.size(); ++row) {
    if (games_[visible_[row]].game_id == game_id) {
      return static_cast<int>(row);
    }
  }
  return std::nullopt;
}

QString GameListModel::cell_text(int row, int column) const {
  const GameListRow& game = game_at(row);
  switch (column) {
    case Id:
      return QString::number(game.game_id);
    case Black:
      // Only the shown text says "Unknown". The search key of a missing name is empty, so typing
      // "unknown" does not find the game by it.
      return game.black_player ? qs(game.black_player) : QStringLiteral("Unknown");
    case White:
      return game.white_player ? qs(game.white_player) : QStringLiteral("Unknown");
    case Result:
      return qs(game.result);
    case Date:
      return qs(game.game_date);
    case Event:
      return qs(game.event);
    case Moves:
      return qs(game.num_plays);
    default:
      return {};
  }
}

int GameListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown();
}

int GameListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant GameListModel::data(const QModelIndex& index, int role) const {
  // game_at does not check its row, so indexes past the end must stop here; a valid index has no
  // negative row or column.
  if (!index.isValid() || index.row() >= shown() || index.column() >= ColumnCount) {
    return {};
  }
  if (role == Qt::DisplayRole) {
    return cell_text(index.row(), index.column());
  }
  if (role == Qt::TextAlignmentRole) {
    return static_cast<int>(columns()[static_cast<std::size_t>(index.column())].alignment);
  }
  return {};
}

QVariant GameListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
    return {};
  }
  if (role == Qt::DisplayRole) {
    return QString::fromUtf8(columns()[static_cast<std::size_t>(section)].heading);
  }
  if (role == Qt::TextAlignmentRole) {
    return static_cast<int>(columns()[static_cast<std::size_t>(section)].alignment);
  }
  return {};
}

}  // namespace vemu
