/*
 * Lets the user set up a position or pattern on a 19 by 19 board, searches a game collection for
 * it and shows the moves that followed, as letters on a second board and as table rows. _search()
 * turns the editor into a query and hands a SearchRunner a job that brings the index up to date
 * and then searches it. The outcome returns through a callback to _show_result(), which draws the
 * cells saved when the search began, not the editor's present ones. The optional callbacks on_hits
 * and on_cleared tell the owner which games to list.
 */
#include "gui/search/position_search_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>
#include <utility>

#include "core/board/go_board.h"
#include "core/util/logging.h"
#include "gui/search/search_runner.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/prompts.h"
#include "storage/search/position_index.h"

namespace vemu {
namespace {

constexpr int kBoardPixels = 360;

// Returns "-" when there is nothing to divide by; otherwise rounds to a whole number, so 2 of 3
// gives "67%".
QString percent(int part, int whole) {
  if (whole <= 0) return "-";
  return QString("%1%").arg(100.0 * part / whole, 0, 'f', 0);
}

}  // namespace

PositionSearchWindow::PositionSearchWindow(QWidget* parent, std::filesystem::path collection)
    : QDialog(parent), collection_(std::move(collection)) {
  setObjectName("position_search_window");
  setWindowTitle("🔍 Search Position");
  auto* layout = new QVBoxLayout(this);

  auto* boards = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  left->addWidget(new QLabel("Position to find (click to place):", this));
  editor_ = new SearchBoardView(this, kBoardPixels, "Search board");
  editor_->on_click = [this](int x, int y) { _on_editor_click(x, y); };
  left->addWidget(editor_->canvas());
  auto* tool_row = new QHBoxLayout();
  tools_ = new QButtonGroup(this);
  const std::pair<const char*, int> tools[] = {{"● Black", SearchBoardView::kBlack},
                                               {"○ White", SearchBoardView::kWhite},
                                               {"· Empty", SearchBoardView::kEmpty},
                                               {"? Any", SearchBoardView::kAny}};
  // Each button's id is the cell value it places, so _on_editor_click() can use the checked id
  // directly.
  for (const auto& [label, id] : tools) {
    auto* button = new QRadioButton(label, this);
    // Skips the sign and the space, so "● Black" is announced as "Place Black".
    button->setAccessibleName(QString("Place ") + QString(label).mid(2));
    tools_->addButton(button, id);
    tool_row->addWidget(button);
  }
  tools_->button(SearchBoardView::kBlack)->setChecked(true);
  left->addLayout(tool_row);
  boards->addLayout(left);

  auto* right = new QVBoxLayout();
  right->addWidget(new QLabel("Continuations:", this));
  continuations_board_ = new SearchBoardView(this, kBoardPixels, "Continuations board");
  right->addWidget(continuations_board_->canvas());
  boards->addLayout(right);
  layout->addLayout(boards);

  auto* options = new QGridLayout();
  options->addWidget(new QLabel("Search:", this), 0, 0);
  mode_ = new QComboBox(this);
  mode_->setObjectName("search_mode_combo");
  mode_->setAccessibleName("Search kind");
  // The order matters: the current index is compared with kWholeBoard, kRegion and kAnywhere.
  mode_->addItems({"Whole board", "Pattern in the region", "Pattern anywhere"});
  options->addWidget(mode_, 0, 1);
  to_move_ = new QComboBox(this);
  to_move_->setAccessibleName("Side to move");
  to_move_->addItems({"Black to move", "White to move"});
  options->addWidget(to_move_, 0, 2);
  swap_ = new QCheckBox("Swap colours too", this);
  swap_->setObjectName("swap_colours_check");
  options->addWidget(swap_, 0, 3);
  options->addWidget(new QLabel("Region columns / rows:", this), 1, 0);
  const char* names[] = {"Region from column", "Region from row", "Region to column",
                         "Region to row"};
  // From column, from row, to column, to row, counted from 1: columns 12 to 19 and rows 1 to 7, a
  // region 8 wide and 7 high.
  const int defaults[] = {12, 1, 19, 7};
  auto* region_row = new QHBoxLayout();
  for (std::size_t i = 0; i < region_spins_.size(); ++i) {
    auto* spin = new QSpinBox(this);
    spin->setRange(1, 19);
    spin->setValue(defaults[i]);
    spin->setAccessibleName(names[i]);
    region_spins_[i] = spin;
    region_row->addWidget(spin);
    if (i == 1) region_row->addWidget(new QLabel("to", this));
    // Connected after setValue(), because the handler reads all four boxes through region() and
    // the later ones do not exist yet during this loop.
    connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this] { _on_mode_changed(); });
  }
  options->addLayout(region_row, 1, 1, 1, 3);
  layout->addLayout(options);

  auto* buttons = new QHBoxLayout();
  search_button_ = new QPushButton("🔍 Search", this);
  search_button_->setObjectName("search_button");
  search_button_->setAccessibleName("Search");
  auto* clear = new QPushButton("Clear Board", this);
  show_all_button_ = new QPushButton("Show All Games", this);
  show_all_button_->setObjectName("show_all_games_button");
  buttons->addWidget(search_button_);
  buttons->addWidget(clear);
  buttons->addStretch();
  buttons->addWidget(show_all_button_);
  layout->addLayout(buttons);

  status_ = new QLabel("Place stones and press Search.", this);
  status_->setObjectName("search_status_label");
  layout->addWidget(status_);
  table_ = new QTableWidget(0, 5, this);
  table_->setObjectName("continuation_table");
  table_->setAccessibleName("Continuations");
  // The headings must keep the order of the cells written by _show_result().
  table_->setHorizontalHeaderLabels({"Letter", "Move", "Games", "Black wins", "White wins"});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setMinimumHeight(140);
  layout->addWidget(table_);

  connect(search_button_, &QPushButton::clicked, this, [this] { _search(); });
  connect(clear, &QPushButton::clicked, this, [this] { _clear_board(); });
  connect(show_all_button_, &QPushButton::clicked, this, [this] {
    if (on_cleared) on_cleared();
  });
  connect(mode_, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { _on_mode_changed(); });
  // Nothing has emitted a change since the signal was connected, so this call brings the controls
  // and the editor's region in line with the first search kind.
  _on_mode_changed();
}

// Deletes a runner still present while the window's members are alive, before the QObject base
// destroys the remaining children. Deleting null does nothing when no search is running.
PositionSearchWindow::~PositionSearchWindow() { delete runner_.data(); }

void PositionSearchWindow::set_position(const search::PositionBoard& board) {
  for (int x = 0; x < 19; ++x) {
    for (int y = 0; y < 19; ++y) {
      // The cast relies on the position's stone values and SearchBoardView::Cell using the same
      // numbers.
      editor_->set(x, y, static_cast<SearchBoardView::Cell>(board.at(x, y)));
    }
  }
  to_move_->setCurrentIndex(board.to_move() == search::PositionBoard::kWhite ? 1 : 0);
  editor_->redraw();
}

void PositionSearchWindow::set_pattern_region(const SearchBoardView::Region& region) {
  // Regions count from 0 and the boxes from 1: x0 = 11 and x1 = 18 become columns 12 and 19.
  const int values[] = {region.x0 + 1, region.y0 + 1, region.x1 + 1, region.y1 + 1};
  // Each changed value already triggers _on_mode_changed() with the region half updated; region()
  // sorts the corners, so these passing states are still valid rectangles.
  for (std::size_t i = 0; i < region_spins_.size(); ++i) region_spins_[i]->setValue(values[i]);
  mode_->setCurrentIndex(kRegion);
  // Values equal to the old ones emit no signal, so the refresh is also asked for directly.
  _on_mode_changed();
}

// The button's hidden state doubles as the record of the link: _show_result() reads it to decide
// whether to mention the game list.
void PositionSearchWindow::set_game_list_linked(bool linked) {
  show_all_button_->setVisible(linked);
}

search::PositionBoard PositionSearchWindow::position_of(const GoBoard& board,
                                                        bool white_to_move) {
  search::PositionBoard position;
  for (int x = 0; x < 19; ++x) {
    for (int y = 0; y < 19; ++y) {
      // GoBoard counts from 1, the position from 0. A point's index is x * 19 + y, so column 3,
      // row 15 (from 0) is 72; p / 19 and p % 19 turn it back.
      const Stone stone = board.get_stone(x + 1, y + 1);
      if (stone.is_black()) position.place(x * 19 + y, search::PositionBoard::kBlack);
      if (stone.is_white()) position.place(x * 19 + y, search::PositionBoard::kWhite);
    }
  }
  position.set_to_move(white_to_move ? search::PositionBoard::kWhite
                                     : search::PositionBoard::kBlack);
  return position;
}

std::optional<SearchBoardView::Region> PositionSearchWindow::corner_region_of(
    const search::PositionBoard& board) {
  // The bounds start inside out, so the first stone sets all four, and x1 still at -1 afterwards
  // means that the board is empty.
  int x0 = 19, y0 = 19, x1 = -1, y1 = -1;
  for (int x = 0; x < 19; ++x) {
    for (int y = 0; y < 19; ++y) {
      if (board.at(x, y) == search::PositionBoard::kEmpty) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return std::nullopt;
  constexpr int kMargin = 2;
  constexpr int kMinSide = 7;
  // Along one axis: the half of the board holding the stones' middle, from its edge out to two
  // lines past the farthest stone.
  auto span = [](int low, int high) -> std::pair<int, int> {
    if (low + high <= 18) return {0, std::min(18, std::max(high + kMargin, kMinSide - 1))};
    return {std::max(0, std::min(low - kMargin, 19 - kMinSide)), 18};
  };
  SearchBoardView::Region region;
  std::tie(region.x0, region.x1) = span(x0, x1);
  std::tie(region.y0, region.y1) = span(y0, y1);
  return region;
}

void PositionSearchWindow::_on_editor_click(int x, int y) {
  const int tool = tools_->checkedId();
  // checkedId() is -1 when no button is checked; cell value 0 is used then.
  const auto cell = static_cast<SearchBoardView::Cell>(tool < 0 ? 0 : tool);
  // Clicking a point that already holds the chosen cell empties it, so a second click undoes the
  // first.
  editor_->set(x, y, editor_->at(x, y) == cell ? SearchBoardView::kEmpty : cell);
  editor_->redraw();
}

// Absent for a whole-board search. The corners may be entered in either order: columns 19 and 12
// give x0 = 11 and x1 = 18, so width and height are at least 1.
std::optional<SearchBoardView::Region> PositionSearchWindow::region() const {
  if (mode_->currentIndex() == kWholeBoard) return std::nullopt;
  SearchBoardView::Region r;
  r.x0 = std::min(region_spins_[0]->value(), region_spins_[2]->value()) - 1;
  r.x1 = std::max(region_spins_[0]->value(), region_spins_[2]->value()) - 1;
  r.y0 = std::min(region_spins_[1]->value(), region_spins_[3]->value()) - 1;
  r.y1 = std::max(region_spins_[1]->value(), region_spins_[3]->value()) - 1;
  return r;
}

void PositionSearchWindow::_on_mode_changed() {
  const bool pattern = mode_->currentIndex() != kWholeBoard;
  // The boxes stay enabled for "Pattern anywhere" too, since the region still says which part of
  // the editor is the pattern. The side to move is used by whole-board searches only.
  for (QSpinBox* spin : region_spins_) spin->setEnabled(pattern);
  to_move_->setEnabled(!pattern);
  editor_->set_region(region());
  editor_->redraw();
}

// Empties the editor alone; the search kind, the region and the last results stay.
void PositionSearchWindow::_clear_board() {
  editor_->clear();
  editor_->redraw();
}

search::PositionBoard PositionSearchWindow::query_board() const {
  search::PositionBoard board;
  for (int x = 0; x < 19; ++x) {
    for (int y = 0; y < 19; ++y) {
      const auto c = editor_->at(x, y);
      // "Any" points are left out just like empty ones; only a pattern search can tell the two
      // apart.
      if (c == SearchBoardView::kBlack || c == SearchBoardView::kWhite) {
        board.place(x * 19 + y, static_cast<std::uint8_t>(c));
      }
    }
  }
  board.set_to_move(to_move_->currentIndex() == 1 ? search::PositionBoard::kWhite
                                                  : search::PositionBoard::kBlack);
  return board;
}

search::Pattern PositionSearchWindow::query_pattern() const {
  // region() is absent only in whole-board mode, where _search() calls query_board() instead, so
  // the default region is merely a fallback.
  const SearchBoardView::Region r = region().value_or(SearchBoardView::Region{});
  search::Pattern pattern;
  pattern.x = r.x0;
  pattern.y = r.y0;
  pattern.width = r.x1 - r.x0 + 1;
  pattern.height = r.y1 - r.y0 + 1;
  pattern.anywhere = mode_->currentIndex() == kAnywhere;
  // Cells are stored row by row, so a point's index is (y - r.y0) * width + (x - r.x0). In a
  // region 8 wide, the third cell of the second row is number 10.
  for (int y = r.y0; y <= r.y1; ++y) {
    for (int x = r.x0; x <= r.x1; ++x) {
      // Indexed by the cell value, so the signs must keep the order of SearchBoardView::Cell.
      const char signs[] = {'.', 'X', 'O', '?'};
      pattern.cells.push_back(signs[editor_->at(x, y)]);
    }
  }
  return pattern;
}

void PositionSearchWindow::_search() {
  // One search at a time: while a runner exists, further calls do nothing.
  if (runner_) return;
  const search::SearchOptions options{swap_->isChecked(), 0};
  const bool whole = mode_->currentIndex() == kWholeBoard;
  std::optional<search::PositionBoard> board;
  std::optional<search::Pattern> pattern;
  if (whole) {
    board = query_board();
  } else {
    pattern = query_pattern();
  }
  // The user can go on editing during the search, so the cells and the region are saved here for
  // _show_result() to draw the continuations on the position that was searched.
  for (int p = 0; p < 361; ++p) {
    searched_cells_[static_cast<std::size_t>(p)] = editor_->at(p / 19, p % 19);
  }
  searched_region_ = region();
  // The job captures copies only and never the window, so it does not depend on widgets or on
  // edits made while it runs.
  const std::filesystem::path collection = collection_;
  SearchRunner::Job job = [collection, board, pattern, options](
                              const SearchRunner::Progress& progress,
                              const std::atomic<bool>& cancel) {
    search::PositionIndex index(collection);
    // Indexing comes first because the search reads this index. It reports its progress and
    // watches the cancel flag; if it does not finish, an empty result is returned.
    const bool built = index.ensure_built(
        [&progress](std::size_t done, std::size_t total) {
          progress("Indexing positions", done, total);
        },
        &cancel);
    if (!built) return search::SearchResult{};
    progress("Searching", 0, 0);
    // Exactly one of `board` and `pattern` was filled above, so testing `board` also guarantees
    // that `pattern` has a value in the other branch.
    return board ? index.search_board(*board, options)
                 : index.search_pattern(*pattern, options, &cancel);
  };
  status_->setText("Searching...");
  search_button_->setEnabled(false);
  QPointer<PositionSearchWindow> self(this);
  runner_ = new SearchRunner(this, std::move(job), [self](const SearchRunner::Outcome& outcome) {
    if (!self) return;
    // Done before the outcome is examined, so that failure and cancellation, which return early,
    // also leave the button usable.
    self->search_button_->setEnabled(true);
    if (outcome.failure) {
      log("search").error("Search failed: {}", *outcome.failure);
      self->status_->setText("Search failed.");
      prompts().show_error("Error", "Search failed: " + *outcome.failure);
      return;
    }
    if (outcome.cancelled) {
      self->status_->setText(
          "Search cancelled. The games indexed so far are kept; the next search goes on.");
      return;
    }
    if (outcome.result) self->_show_result(*outcome.result);
  });
  runner_->start();
}

// Only passes the request on; the button and the status text are put back by the outcome callback
// in _search().
void PositionSearchWindow::_cancel_search() {
  if (runner_) runner_->cancel();
}

void PositionSearchWindow::_show_result(const search::SearchResult& result) {
  last_result_ = result;
  continuations_board_->clear();
  for (int p = 0; p < 361; ++p) {
    const auto c = searched_cells_[static_cast<std::size_t>(p)];
    // Empty and "any" cells are skipped, so on this board both look as clear() left them.
    if (c == SearchBoardView::kBlack || c == SearchBoardView::kWhite) {
      continuations_board_->set(p / 19, p % 19, static_cast<SearchBoardView::Cell>(c));
    }
  }
  continuations_board_->set_region(searched_region_);
  std::vector<SearchBoardView::Letter> letters;
  table_->setRowCount(static_cast<int>(result.continuations.size()));
  for (std::size_t i = 0; i < result.continuations.size(); ++i) {
    const search::Continuation& c = result.continuations[i];
    // Only the first 26 continuations are lettered on the board; the table lists all of them.
    if (i < 26) letters.push_back({c.move, c.letter});
    const int row = static_cast<int>(i);
    const QString move = c.move.is_pass()
                             ? QString("%1 pass").arg(c.move.color)
                             : QString("%1 %2")
                                   .arg(c.move.color)
                                   .arg(QString::fromStdString(search::to_sgf_point(c.move)));
    // The percentages are shares of black_wins + white_wins, not of count: 6 and 2 wins show as "6
    // (75%)" and "2 (25%)", and no wins on either side show "-".
    const QString cells[] = {QString(QChar(c.letter)), move, QString::number(c.count),
                             QString("%1 (%2)")
                                 .arg(c.black_wins)
                                 .arg(percent(c.black_wins, c.black_wins + c.white_wins)),
                             QString("%1 (%2)")
                                 .arg(c.white_wins)
                                 .arg(percent(c.white_wins, c.black_wins + c.white_wins))};
    for (int column = 0; column < 5; ++column) {
      table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
  }
  continuations_board_->set_letters(std::move(letters));
  continuations_board_->redraw();
  QString status = QString("%1 games, %2 hits.").arg(result.games).arg(result.total_hits);
  // isHidden() tells whether the button itself was hidden; isVisible() would also be false
  // whenever the window is not on screen.
  if (!show_all_button_->isHidden()) {
    status += " The game list shows them; double-click a game to view it at the hit.";
  }
  status_->setText(status);
  std::map<std::int64_t, int> first;
  // emplace() keeps the entry already there, so a game with several hits keeps the one listed
  // first: hits at moves 12 and 40, in that order, store 12.
  for (const search::SearchHit& hit : result.hits) first.emplace(hit.game_id, hit.move_number);
  // Also called with an empty map when nothing was found, so the listener learns of that too.
  if (on_hits) on_hits(first);
}

}  // namespace vemu
