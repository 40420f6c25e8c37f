// SRStatisticsDialog: the spaced-repetition sessions tree and the overall figures.
#include "storage/games/study_database.h"
#include "storage/study/spaced_repetition_manager.h"

#include <fmt/format.h>

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "core/util/iso_time.h"
#include "core/util/logging.h"
#include "gui/games/statistics_windows.h"
#include "gui/shell/shell_widgets.h"

namespace vemu {

using shell::make_button;
using shell::named_font;
using shell::qs;

// Both tabs are built before `_load_statistics` runs, because it fills the tree and reports its
// own failures in the overall text. It catches standard exceptions itself, so a database error
// normally shows inside the dialog instead of stopping its construction. Centring comes last, when
// the size is set.
SRStatisticsDialog::SRStatisticsDialog(QWidget* parent, StudyDatabase& study_db,
                                       SpacedRepetitionManager* sr_manager, GamesDatabase* games_db)
    : QDialog(parent), study_db_(study_db), sr_manager_(sr_manager), games_db_(games_db) {
  setObjectName("sr_statistics_dialog");
  setWindowTitle("Spaced Repetition Statistics");
  setModal(true);
  resize(900, 600);
  _create_ui();
  _load_statistics();
  // Falls back to the primary screen when the dialog has none of its own; without any screen the
  // position is left to the window system.
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // The screen's own origin is added so that this also works on a second monitor. With 900 x 600
    // on a 1920 x 1080 screen at (0, 0) the corner lands at (510, 240).
    move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
  }
}

void SRStatisticsDialog::_create_ui() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  auto* heading = new QLabel("📊 Spaced Repetition Statistics", this);
  heading->setFont(named_font("Arial", 14, true));
  outer->addWidget(heading);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName("sr_statistics_tabs");
  tabs->addTab(_create_sessions_tab(), "📋 Sessions");
  tabs->addTab(_create_overall_tab(), "📈 Overall");
  outer->addWidget(tabs, 1);
  auto* close = make_button(this, "Close", "close_button", 0, true);
  // Push buttons in a QDialog are auto-default, so without this Enter pressed in the dialog could
  // trigger "Close".
  close->setAutoDefault(false);
  outer->addWidget(close, 0, Qt::AlignHCenter);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds the tree whose seven columns serve two kinds of row, sessions and their games. The
// headers name the session values; `_load_statistics` puts different values of a game under the
// same headers. Column 0 carries no text and leaves room for the expand arrow.
QWidget* SRStatisticsDialog::_create_sessions_tab() {
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  tree_ = new QTreeWidget(page);
  tree_->setObjectName("sr_sessions_tree");
  tree_->setAccessibleName("Spaced repetition sessions");
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tree_->setIndentation(14);
  tree_->setHeaderLabels(
      {"", "Session #", "Started At", "Completed At", "Duration", "Games", "Status"});
  // The widths, the labels and the loop bound of 7 belong together, as do the column numbers used
  // for alignment here and in `_load_statistics`.
  const int widths[] = {20, 80, 150, 150, 80, 60, 100};
  for (int column = 0; column < 7; ++column) {
    tree_->setColumnWidth(column, widths[column]);
  }
  // Column 0 keeps its 20 pixels, while the last column takes up whatever width is left.
  tree_->header()->setSectionResizeMode(0, QHeaderView::Fixed);
  tree_->header()->setStretchLastSection(true);
  for (int column : {1, 4, 5, 6}) {
    tree_->headerItem()->setTextAlignment(column, Qt::AlignCenter);
  }
  layout->addWidget(tree_);
  // The signal comes when the selection changes, so a further click on the row already selected
  // does not toggle it again.
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { _on_session_select(); });
  return page;
}

QWidget* SRStatisticsDialog::_create_overall_tab() {
  auto* page = new QWidget();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(10, 10, 10, 10);
  overall_text_ = shell::make_description_area(page, "sr_overall_text", 20, 60);
  overall_text_->setFont(named_font("Arial", 11));
  overall_text_->setAccessibleName("Overall spaced repetition statistics");
  layout->addWidget(overall_text_);
  return page;
}

// Runs one query for the sessions and one more per session for its games. An error in the loop
// keeps the session rows added so far and skips the overall figures.
void SRStatisticsDialog::_load_statistics() {
  try {
    // Read before the tree is cleared, so if this query fails the rows shown earlier stay.
    const auto sessions = study_db_.sr_get_session_history();
    tree_->clear();
    for (const Row& session : sessions) {
      const auto started = session.get_text("Started_At");
      const auto completed = session.get_text("Completed_At");
      const auto games = study_db_.sr_get_session_games(session.int_or("SR_Session_ID", 0));
      auto* item = new QTreeWidgetItem(
          QStringList{"", QString::number(session.int_or("Session_Number", 0)),
                      qs(_format_datetime(started)), qs(_format_datetime(completed)),
                      qs(_calculate_duration(started, completed)), QString::number(games.size()),
                      session.int_or("Is_Completed", 0) != 0 ? "✅ Complete" : "⏸ Paused"});
      for (const Row& game : games) {
        const std::int64_t attempted = game.int_or("Moves_Attempted", 0);
        const std::int64_t correct = game.int_or("Moves_Correct", 0);
        // 7 correct of 8 attempted moves give "87.5%". A game without attempts shows "-", which
        // also avoids dividing by zero.
        const std::string accuracy =
            attempted > 0 ? fmt::format("{:.1f}%", static_cast<double>(correct) /
                                                       static_cast<double>(attempted) * 100.0)
                          : "-";
        // A game's values under the session headers are: game number under "Session #", repetition
        // under "Started At", moves under "Completed At", accuracy under "Duration", correct of
        // attempted under "Games", and a mark under "Status".
        item->addChild(new QTreeWidgetItem(
            QStringList{"", qs(fmt::format("  Game #{}", game.int_or("Game_ID", 0))),
                        qs(fmt::format("Rep {}", game.int_or("Repetition_Number", 0))),
                        qs(fmt::format("{} moves", attempted)), qs(accuracy),
                        qs(fmt::format("{}/{}", correct, attempted)),
                        game.int_or("Is_Completed", 0) != 0 ? "✓" : "⏸"}));
      }
      tree_->addTopLevelItem(item);
    }
    // The iterator walks child rows as well as top-level ones, so the games are aligned together
    // with their sessions.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
      for (int column : {4, 5, 6}) {
        (*it)->setTextAlignment(column, Qt::AlignCenter);
      }
      // Column 1 is centred for sessions only; game rows stay left-aligned, which keeps the two
      // leading spaces of "  Game #" visible as an indent.
      if ((*it)->parent() == nullptr) {
        (*it)->setTextAlignment(1, Qt::AlignCenter);
      }
    }
    // Catches standard exceptions itself, so the handler below deals with failures of the session
    // part.
    _load_overall_stats();
  } catch (const std::exception& error) {
    log("sr_statistics").error("Error loading statistics: {}", error.what());
    // The message goes in front of the text already in the tab, so figures from an earlier load
    // remain readable below it.
    overall_text_->setPlainText(qs(std::string("Error loading statistics:\n") + error.what()) +
                                overall_text_->toPlainText());
  }
}

// The list of game ids decides what the figures cover: it goes to the statistics query, and its
// length is the total behind the completion rate and the closing sentence.
void SRStatisticsDialog::_load_overall_stats() {
  try {
    std::vector<std::int64_t> game_ids;
    if (games_db_ != nullptr) {
      for (const Row& game : games_db_->get_all_games()) {
        game_ids.push_back(game.int_or("Game_ID", 0));
      }
    } else {
      // In this case the completion rate is measured against games that already have progress, not
      // against a whole collection.
      game_ids = study_db_.sr_get_studied_game_ids();
    }
    const SrOverallStats stats = sr_manager_ != nullptr ? sr_manager_->get_overall_stats(game_ids)
                                                        : study_db_.sr_get_overall_stats(game_ids);
    const auto total = static_cast<double>(game_ids.size());
    // With 20 ids and 5 games studied the rate is 25.0%; an empty list gives 0.0 instead of a
    // division by zero.
    const double rate =
        game_ids.empty() ? 0.0 : static_cast<double>(stats.total_games_studied) / total * 100.0;
    // 8 completed slots over 5 studied games average 1.6. The divisor is at least 1, so no studied
    // games with no slots gives 0.0.
    const double average =
        static_cast<double>(stats.total_slots_completed) /
        static_cast<double>(std::max<std::int64_t>(stats.total_games_studied, 1));
    overall_text_->setPlainText(
        qs(fmt::format("\n📊 OVERALL SPACED REPETITION STATISTICS\n\n"
                       "Session Summary:\n"
                       "  • Total Sessions: {}\n"
                       "  • Unique Games Studied: {}\n"
                       "  • Total Game Views: {}\n"
                       "  • Games Not Yet Studied: {}\n\n"
                       "Progress:\n"
                       "  • Completion Rate: {:.1f}%\n"
                       "  • Average Repetitions per Game: {:.1f}\n\n"
                       "📝 Notes:\n"
                       "  - Each game should be studied 5 times (5 repetitions)\n"
                       "  - Games progress through increasing difficulty\n"
                       "  - Hint regions shrink with each repetition\n"
                       "  - Final repetition (Rep 5) has no hints\n\n"
                       "Keep studying to master all {} games in the database!",
                       stats.total_sessions, stats.total_games_studied, stats.total_slots_completed,
                       stats.games_remaining, rate, average, game_ids.size())));
  } catch (const std::exception& error) {
    log("sr_statistics").error("Error loading overall stats: {}", error.what());
    overall_text_->setPlainText(qs(std::string("Error loading overall stats:\n") + error.what()));
  }
}

void SRStatisticsDialog::_on_session_select() {
  const auto selected = tree_->selectedItems();
  // The signal also arrives when a selection is removed, and `front()` needs an element.
  if (selected.isEmpty()) {
    return;
  }
  QTreeWidgetItem* item = selected.front();
  // Game rows have no children, so selecting one changes nothing.
  if (item->childCount() > 0) {
    item->setExpanded(!item->isExpanded());
  }
}

std::string SRStatisticsDialog::_format_datetime(const std::optional<std::string>& text) {
  if (!text || text->empty()) {
    return "-";
  }
  const auto when = parse_iso_local(*text);
  // Text that does not parse as a date-time is shown as it is, so odd data stays visible in the
  // table.
  if (!when) {
    return *text;
  }
  // Date and hours:minutes as written; a date alone reads as its midnight.
  const std::string full = text->size() >= 16 ? *text : iso_local(*when);
  // Takes characters 0-9 and 11-15 and puts a space in place of the separator at index 10, so
  // YYYY-MM-DDTHH:MM:SS becomes YYYY-MM-DD HH:MM. This needs the 16 characters checked for above.
  return full.substr(0, 10) + " " + full.substr(11, 5);
}

std::string SRStatisticsDialog::_calculate_duration(const std::optional<std::string>& started,
                                                    const std::optional<std::string>& completed) {
  if (!started || !completed) {
    return "-";
  }
  const auto from = parse_iso_local(*started);
  const auto to = parse_iso_local(*completed);
  // Equal times pass this test and show as "0m".
  if (!from || !to || *to < *from) {
    return "-";
  }
  // Fractions of a second and then leftover seconds are dropped, not rounded: 5400 seconds give
  // "1h 30m", 3599 give "59m".
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*to - *from).count();
  const auto hours = seconds / 3600;
  const auto minutes = (seconds % 3600) / 60;
  return hours > 0 ? fmt::format("{}h {}m", hours, minutes) : fmt::format("{}m", minutes);
}

}  // namespace vemu
