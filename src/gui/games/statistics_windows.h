#pragma once

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "core/util/clock.h"

class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

namespace vemu {

class GamesDatabase;
class SpacedRepetitionManager;
class StudyDatabase;

// The read-only report of finished study sessions: "Overall" totals, "Daily" figures of a chosen
// date (Today / Yesterday / Load) and "Session History" (the last 100 finished sessions). It reads
// the study database when it opens (the daily tab again on each date button) and writes nothing.
//
// The games window shows it without a modal grab: build it with the window as parent and call
// show(). It deletes itself when closed (Qt::WA_DeleteOnClose), so the window keeps no pointer.
// Tests build it and read the widgets by object name: "overall_text", "daily_text",
// "date_entry", "session_history"; the buttons are "today_button", "yesterday_button",
// "load_button".
class StatisticsWindow : public QWidget {
 public:
  // Fills the three tabs in order: overall, daily (today's date), history. `study_db` and
  // `clock` (which gives "today") must outlive the window. Database failures of the overall
  // figures propagate out of the constructor.
  StatisticsWindow(QWidget* parent, StudyDatabase& study_db, const Clock& clock = default_clock());

  void _load_statistics();
  void _load_overall_stats();
  // Puts today's date into the entry and loads it.
  void _select_today();
  // Puts the day before today into the entry and loads it.
  void _select_yesterday();
  // Loads the figures of the entry's text as typed; a failure shows the error box
  // "Error" / "Failed to load daily stats: {e}".
  void _load_daily_stats();
  // Refills the history table; a failure is logged ("Error loading session history: {e}") and
  // leaves the table empty.
  void _load_session_history();

  // The texts of the two text tabs, built from the figures (pure).
  static std::string overall_text(std::int64_t total_sessions, double total_time_seconds,
                                  double avg_completion, double avg_first_try,
                                  std::int64_t unique_games);
  static std::string daily_text(const std::string& date, std::int64_t sessions_completed,
                                double total_time_seconds, double avg_completion,
                                std::int64_t first_try_total);

 private:
  void _create_ui();

  StudyDatabase& study_db_;
  const Clock& clock_;
  QPlainTextEdit* overall_text_ = nullptr;
  QPlainTextEdit* daily_text_ = nullptr;
  QLineEdit* date_entry_ = nullptr;
  QTreeWidget* history_ = nullptr;
};

// Every spaced-repetition session with one child row per game, and the overall spaced-repetition
// figures. Reads once when it opens; writes nothing.
//
// The games window shows it modally with exec(); it centres itself on the screen once built.
// Tests read "sr_sessions_tree" and "sr_overall_text".
class SRStatisticsDialog : public QDialog {
 public:
  // `sr_manager` (its overall statistics) and `games_db` (the game ids of the collection) may be
  // null: without a manager the study database answers directly, without a games database the
  // ids are the distinct games of the recorded slot progress. Everything given must outlive the
  // dialog.
  SRStatisticsDialog(QWidget* parent, StudyDatabase& study_db,
                     SpacedRepetitionManager* sr_manager = nullptr,
                     GamesDatabase* games_db = nullptr);

  // Refills the sessions tree and then the overall tab; a failure is logged and put at the
  // start of the overall text as "Error loading statistics:" and the error on the next line.
  void _load_statistics();
  // A failure shows "Error loading overall stats:" and the error on the next line.
  void _load_overall_stats();
  // Toggles the selected row open or closed when it has child rows.
  void _on_session_select();

  // "YYYY-MM-DD HH:MM" of an ISO date-time; "-" when absent or empty; other text unchanged.
  static std::string _format_datetime(const std::optional<std::string>& text);
  // "{h}h {m}m" (hours > 0) or "{m}m" of the whole seconds between the two times; "-" when
  // either is absent or unreadable, or when the completion lies before the start.
  static std::string _calculate_duration(const std::optional<std::string>& started,
                                         const std::optional<std::string>& completed);

 private:
  void _create_ui();
  QWidget* _create_sessions_tab();
  QWidget* _create_overall_tab();

  StudyDatabase& study_db_;
  SpacedRepetitionManager* sr_manager_;
  GamesDatabase* games_db_;
  QTreeWidget* tree_ = nullptr;
  QPlainTextEdit* overall_text_ = nullptr;
};

}  // namespace vemu
