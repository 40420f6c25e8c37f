/*
 * Shows finished study sessions in three tabs, two of plain text and one table. Construction
 * builds the widgets and then loads each tab from the study database. Each loader reads figures
 * and hands them to a widget; the two text tabs go through pure functions that only format. The
 * date entry drives the daily tab: the buttons change or reread it, and the daily loader takes its
 * date from there. The overall loader lets a database error out, while the daily and history
 * loaders catch theirs.
 */
#include "gui/games/statistics_windows.h"

#include <fmt/format.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <ctime>

#include "core/util/logging.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"
#include "storage/games/study_database.h"

namespace vemu {

using shell::make_button;
using shell::qs;

namespace {

// Works on a whole string because the rule character "═" takes several bytes in UTF-8 and cannot
// be repeated as a single char.
std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

// The calendar day before the clock's local today, as YYYY-MM-DD (counted on the calendar, so a
// day of 23 or 25 hours does not skip or repeat a date).
std::string day_before_today(const Clock& clock) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(clock.now());
  std::tm local{};
  localtime_r(&seconds, &local);
  // On the first of a month this gives day 0, which `mktime` normalises to the last day of the
  // month before; the year rolls back the same way in January.
  local.tm_mday -= 1;
  // Noon lies far enough from midnight that a clock change of an hour cannot move the result to
  // another date.
  local.tm_hour = 12;
  local.tm_min = 0;
  local.tm_sec = 0;
  // -1 lets `mktime` work out whether summer time applies on the new day, instead of carrying over
  // today's flag.
  local.tm_isdst = -1;
  const std::time_t noon = std::mktime(&local);
  return local_date(std::chrono::system_clock::from_time_t(noon));
}

}  // namespace

// The widgets must exist before the first load, because the loaders write through the pointers
// that `_create_ui` sets.
StatisticsWindow::StatisticsWindow(QWidget* parent, StudyDatabase& study_db, const Clock& clock)
    : QWidget(parent, Qt::Window), study_db_(study_db), clock_(clock) {
  setObjectName("statistics_window");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Study Statistics");
  resize(700, 600);
  _create_ui();
  _load_statistics();
}

void StatisticsWindow::_create_ui() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName("statistics_tabs");
  outer->addWidget(tabs);

  // The pages are created without a parent; `addTab` hands each one to the tab widget, which then
  // owns it.
  auto* overall = new QWidget();
  auto* overall_layout = new QVBoxLayout(overall);
  overall_layout->setContentsMargins(20, 20, 20, 20);
  overall_text_ = shell::make_description_area(overall, "overall_text", 25, 70);
  overall_text_->setAccessibleName("Overall statistics");
  overall_layout->addWidget(overall_text_);
  tabs->addTab(overall, "Overall");

  auto* daily = new QWidget();
  auto* daily_layout = new QVBoxLayout(daily);
  daily_layout->setContentsMargins(20, 20, 20, 20);
  auto* date_row = new QHBoxLayout();
  date_row->addWidget(new QLabel("Select Date:", daily));
  // The entry starts with the clock's today, so the first `_load_daily_stats` has a date to read
  // without any click.
  date_entry_ = new QLineEdit(qs(clock_.today()), daily);
  date_entry_->setObjectName("date_entry");
  date_entry_->setAccessibleName("Date");
  // The width follows the font: room for about 15 average characters, more than the 10 of a
  // YYYY-MM-DD date.
  date_entry_->setFixedWidth(date_entry_->fontMetrics().averageCharWidth() * 15 + 12);
  date_row->addWidget(date_entry_);
  auto* today = make_button(daily, "Today", "today_button", 0, true);
  auto* yesterday = make_button(daily, "Yesterday", "yesterday_button", 0, true);
  auto* load = make_button(daily, "Load", "load_button", 0, true);
  date_row->addWidget(today);
  date_row->addWidget(yesterday);
  date_row->addWidget(load);
  date_row->addStretch(1);
  daily_layout->addLayout(date_row);
  daily_text_ = shell::make_description_area(daily, "daily_text", 20, 70);
  daily_text_->setAccessibleName("Daily statistics");
  daily_layout->addWidget(daily_text_);
  tabs->addTab(daily, "Daily");
  connect(today, &QPushButton::clicked, this, [this] { _select_today(); });
  connect(yesterday, &QPushButton::clicked, this, [this] { _select_yesterday(); });
  connect(load, &QPushButton::clicked, this, [this] { _load_daily_stats(); });
  // Pressing Enter in the entry does the same as the "Load" button.
  connect(date_entry_, &QLineEdit::returnPressed, this, [this] { _load_daily_stats(); });

  auto* history = new QWidget();
  auto* history_layout = new QVBoxLayout(history);
  history_layout->setContentsMargins(20, 20, 20, 20);
  history_ = new QTreeWidget(history);
  history_->setObjectName("session_history");
  history_->setAccessibleName("Session History");
  history_->setRootIsDecorated(false);
  history_->setUniformRowHeights(true);
  history_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  history_->setHeaderLabels(
      {"Session ID", "Date", "Moves", "Completion %", "First Try", "Time (min)"});
  // One width per header label; the array, the labels and the loop bound of 6 must change
  // together.
  const int widths[] = {80, 150, 80, 100, 80, 80};
  for (int column = 0; column < 6; ++column) {
    history_->setColumnWidth(column, widths[column]);
  }
  history_->setMinimumHeight(history_->fontMetrics().height() * 17);
  history_layout->addWidget(history_);
  tabs->addTab(history, "Session History");
}

// The overall figures come first and their errors are not caught here, so a failure there also
// skips the other two loads.
void StatisticsWindow::_load_statistics() {
  _load_overall_stats();
  _load_daily_stats();
  _load_session_history();
}

// The numbered placeholders let the rule `{0}` appear twice, so a new argument must go at the end
// or the numbers shift. Example: 8 sessions in 7200 seconds show 2.00 hours, 120.0 minutes and
// 15.0 min per session. Without sessions the time per session is 0.0 rather than a division by
// zero.
std::string StatisticsWindow::overall_text(std::int64_t total_sessions, double total_time_seconds,
                                           double avg_completion, double avg_first_try,
                                           std::int64_t unique_games) {
  const std::string rule = repeat("═", 39);
  const double per_session =
      total_sessions > 0 ? total_time_seconds / static_cast<double>(total_sessions) / 60.0 : 0.0;
  return fmt::format(
      "\n{0}\n      OVERALL STUDY STATISTICS\n{0}\n\n"
      "Total Sessions Completed: {1}\n\n"
      "Total Study Time: {2:.2f} hours\n"
      "                  ({3:.1f} minutes)\n\n"
      "Unique Games Studied: {4}\n\n"
      "Performance Metrics:\n"
      "  • Average Completion: {5:.1f}%\n"
      "  • Average First-Try Success: {6:.1f}\n\n"
      "Study Consistency:\n"
      "  • Sessions per week: {7:.1f}\n"
      "  • Time per session: {8:.1f} min\n\n"
      "Keep up the great work! 🎯",
      rule, total_sessions, total_time_seconds / 3600.0, total_time_seconds / 60.0, unique_games,
      avg_completion, avg_first_try, static_cast<double>(total_sessions) / 4.0, per_session);
}

// Minutes are computed once and reused for the time per session: 3 sessions in 5400 seconds give
// 90.0 minutes, 1.50 hours and 30.0 min each. A day without sessions shows 0.0 min per session.
std::string StatisticsWindow::daily_text(const std::string& date, std::int64_t sessions_completed,
                                         double total_time_seconds, double avg_completion,
                                         std::int64_t first_try_total) {
  const std::string rule = repeat("═", 39);
  const double minutes = total_time_seconds / 60.0;
  const double per_session =
      sessions_completed > 0 ? minutes / static_cast<double>(sessions_completed) : 0.0;
  return fmt::format(
      "{0}\n    DAILY STATISTICS - {1}\n{0}\n\n"
      "Sessions Completed: {2}\n\n"
      "Total Time: {3:.1f} minutes\n"
      "            ({4:.2f} hours)\n\n"
      "Performance:\n"
      "  • Average Completion: {5:.1f}%\n"
      "  • First-Try Successes: {6}\n\n"
      "Efficiency:\n"
      "  • Time per session: {7:.1f} min",
      rule, date, sessions_completed, minutes, total_time_seconds / 3600.0, avg_completion,
      first_try_total, per_session);
}

void StatisticsWindow::_load_overall_stats() {
  const OverallStudyStats stats = study_db_.get_overall_stats();
  overall_text_->setPlainText(
      qs(overall_text(stats.total_sessions, stats.total_time_seconds, stats.avg_completion,
                      stats.avg_first_try, stats.unique_games)));
}

// Changing the text alone loads nothing, since only Enter and the buttons are connected; the load
// is therefore called here.
void StatisticsWindow::_select_today() {
  date_entry_->setText(qs(clock_.today()));
  _load_daily_stats();
}

void StatisticsWindow::_select_yesterday() {
  date_entry_->setText(qs(day_before_today(clock_)));
  _load_daily_stats();
}

void StatisticsWindow::_load_daily_stats() {
  // The same string goes to the query and into the heading, so the heading names exactly what was
  // asked for.
  const std::string date = date_entry_->text().toStdString();
  try {
    const DailyStudyStats stats = study_db_.get_daily_stats(date);
    daily_text_->setPlainText(
        qs(daily_text(date, stats.sessions_completed, stats.total_time_seconds,
                      stats.avg_completion, stats.first_try_total)));
  } catch (const std::exception& error) {
    log("statistics").error("Failed to load daily stats: {}", error.what());
    prompts().show_error("Error", std::string("Failed to load daily stats: ") + error.what());
  }
}

void StatisticsWindow::_load_session_history() {
  history_->clear();
  try {
    // Divides a column and shows one decimal, so 150 seconds with divisor 60 become "2.5". The
    // fallback 0.0 is shown as "0.0" as well.
    const auto one_decimal = [](const Row& row, const char* column, double divisor) {
      const double value = row.double_or(column, 0.0);
      return value == 0.0 ? std::string("0.0") : fmt::format("{:.1f}", value / divisor);
    };
    // The rows are gathered first and added in one call, so the tree changes once instead of up to
    // 100 times.
    QList<QTreeWidgetItem*> items;
    for (const Row& row : study_db_.get_finished_sessions(100)) {
      const std::string started = row.text_or("Started_At", "");
      // The cell texts follow the order of the header labels. The first 16 characters of an ISO
      // start time reach to the minutes (YYYY-MM-DDTHH:MM); a shorter or empty text is kept whole.
      items.append(new QTreeWidgetItem(
          QStringList{qs(row.text_or("Session_ID", "")), qs(started.substr(0, 16)),
                      QString::number(row.int_or("Moves_Attempted", 0)),
                      qs(one_decimal(row, "Completion_Percent", 1.0)),
                      QString::number(row.int_or("First_Try_Success", 0)),
                      qs(one_decimal(row, "Duration_Seconds", 60.0))}));
    }
    history_->addTopLevelItems(items);
  } catch (const std::exception& error) {
    // Unlike the daily tab, no message box appears here; the error goes to the log.
    history_->clear();
    log("statistics").error("Error loading session history: {}", error.what());
  }
}

}  // namespace vemu
