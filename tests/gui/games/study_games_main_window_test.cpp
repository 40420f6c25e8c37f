/*
 * Checks the games window around the study itself: its layout, menus, list, filter and sorting,
 * settings, help, closing, and where its collection file lives. Tests that need games store them
 * before they open the window, so that the list is loaded with them. They then work a widget or
 * call a method and compare the list model, the labels and the message boxes, which are read back
 * from the fixture's record. Deletions that Qt defers take place in flush_deletions(), so checks
 * that a window or dialog is gone come after it.
 */
#include "gui/games/study_games_main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include "core/util/random.h"
#include "games_window_fixture.h"
#include "gui/games/game_list_model.h"
#include "gui/games/games_help_text.h"
#include "gui/games/statistics_windows.h"
#include "gui/games/study_settings_dialog.h"
#include "gui/shell/study_main_window.h"
#include "gui/toolkit/canvas.h"
#include "storage/games/study_database.h"

namespace vemu {
namespace {

using testing::game_with;

// Adds readers for menus and list ids, and a way to type into the filter, to the games window
// fixture. shown_ids() reads window_, so open_window() must come first.
class StudyGamesMainWindowTest : public testing::GamesWindowTest {
 protected:
  std::vector<std::string> menu_entries(const char* menu_name) {
    std::vector<std::string> entries;
    auto* menu = find<QMenu>(menu_name);
    // A missing menu fails the test here and yields an empty list. ADD_FAILURE() is used because
    // the ASSERT macros return without a value and so do not compile in a function that returns
    // one.
    if (menu == nullptr) {
      ADD_FAILURE() << menu_name;
      return entries;
    }
    for (QAction* action : menu->actions()) {
      // Separators become "-" so that the expected lists show their places. Qt writes a literal
      // ampersand as && in action texts, so the pair is turned back into what the user sees.
      entries.push_back(action->isSeparator() ? "-"
                                              : action->text().replace("&&", "&").toStdString());
    }
    return entries;
  }

  std::vector<std::int64_t> shown_ids() {
    std::vector<std::int64_t> ids;
    for (int row = 0; row < window_->game_list_model().rowCount(); ++row) {
      ids.push_back(window_->game_list_model().game_at(row).game_id);
    }
    return ids;
  }

  void type_filter(const QString& text) {
    auto* entry = find<QLineEdit>("filter_entry");
    entry->clear();
    // Typed key by key, as the user does; each key press edits the text (Cyrillic included).
    for (const QChar ch : text) {
      // The key code can stay unknown because QLineEdit inserts the text the event carries, which
      // also works for letters that have no Qt key code.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(entry, &press);
    }
    ASSERT_EQ(entry->text(), text);
  }
};

TEST_F(StudyGamesMainWindowTest, BuildsTheWindowWithItsMenusListAndHiddenStudyPanel) {
  StudyGamesMainWindow& window = open_window();
  EXPECT_EQ(window.windowTitle().toStdString(),
            "Vemu Study Games v1.0.0 Beta - Professional Game Study Tool");
  EXPECT_EQ(window.size(), QSize(700, 820));
  EXPECT_EQ(window.minimumSize(), QSize(600, 600));
  EXPECT_TRUE(std::filesystem::exists(collection_path()));

  EXPECT_EQ(menu_entries("menu_file"),
            (std::vector<std::string>{"Import SGF File...", "Import Folder...",
                                      "Import ZIP Archive...", "Import the Classic Games...",
                                      "-", "Exit"}));
  EXPECT_EQ(menu_entries("menu_game"),
            (std::vector<std::string>{
                "📚 Full Study (Diagrams + Replay)", "🎯 Guess Next Move",
                "  ⚙ Configure Guess Next Move...", "-", "🧠 Sequential Memorization",
                "  ⚙ Configure Sequential...", "-", "🎓 Spaced Repetition Study",
                "▶️ Continue Study", "⏹ Stop Study", "📊 Study Statistics", "-", "Random Game",
                "👁 View Game", "🔍 Search Position", "-", "⚙ Settings..."}));
  EXPECT_EQ(menu_entries("menu_statistics"),
            (std::vector<std::string>{"View Statistics...", "Daily Stats..."}));
  EXPECT_EQ(menu_entries("menu_help"), (std::vector<std::string>{"How to Use", "About"}));
  for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
    EXPECT_FALSE(menu->isTearOffEnabled());
    for (QAction* action : menu->actions()) {
      EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
  }
  // The spaced-repetition entries start disabled and are switched by their labels.
  EXPECT_TRUE(window.game_menu_entry("🎓 Spaced Repetition Study")->isEnabled());
  for (const char* label : {"▶️ Continue Study", "⏹ Stop Study", "📊 Study Statistics"}) {
    EXPECT_FALSE(window.game_menu_entry(label)->isEnabled()) << label;
  }
  window._update_sr_menu_state(true);
  EXPECT_FALSE(window.game_menu_entry("🎓 Spaced Repetition Study")->isEnabled());
  EXPECT_TRUE(window.game_menu_entry("⏹ Stop Study")->isEnabled());

  // Columns, widths and the filter row.
  auto* list = find<QTableView>("game_list");
  // The 0 stands for the Event column, which stretches over the space left and so has no fixed
  // width. The loop skips it, and its resize mode is checked instead.
  const int widths[] = {40, 105, 105, 50, 75, 0, 75};
  for (int c = 0; c < 7; ++c) {
    if (c != GameListModel::Event) {
      EXPECT_EQ(list->columnWidth(c), widths[c]) << c;
    }
  }
  EXPECT_EQ(list->horizontalHeader()->sectionResizeMode(GameListModel::Event),
            QHeaderView::Stretch);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  auto* sort = find<QComboBox>("sort_combo");
  EXPECT_EQ(sort->count(), 4);
  EXPECT_EQ(sort->currentText(), "id");
  EXPECT_FALSE(sort->isEditable());
  EXPECT_FALSE(find<QCheckBox>("desc_check")->isChecked());
  EXPECT_FALSE(find<QCheckBox>("all_games_check")->isChecked());

  // The games panel shows; the study panel waits, with its controls disabled.
  EXPECT_FALSE(window.is_studying);
  auto* stack = find<QStackedWidget>("panels");
  EXPECT_EQ(stack->currentWidget()->objectName(), "games_panel");
  const StudyPanelWidgets& panel = window.study_panel();
  EXPECT_EQ(panel.board2_canvas->size(), QSize(600, 600)) << "the seeded board2_size";
  std::vector<std::string> nav;
  for (QPushButton* button : panel.navigation_buttons) {
    nav.push_back(button->text().toStdString());
    EXPECT_FALSE(button->isEnabled());
  }
  EXPECT_EQ(nav, (std::vector<std::string>{"⏮", "◀◀", "◀", "▶", "▶▶", "⏭"}));
  EXPECT_FALSE(panel.auto_button->isEnabled());
  EXPECT_FALSE(panel.finish_button->isEnabled());
  EXPECT_EQ(panel.clock_label->text(), "Time: 00:00");
  EXPECT_EQ(panel.attempts_label->text(), "Attempts: 0 | Correct: 0 | Accuracy: 0%");
  EXPECT_EQ(panel.feedback_label->text(), "Select a game to start studying");
  window._show_study_panel();
  EXPECT_TRUE(window.is_studying);
  EXPECT_EQ(stack->currentWidget(), panel.panel);
  window._show_games_panel();
  EXPECT_FALSE(window.is_studying);
}

// Filter, sort key and direction are all changed on an empty list, which must stay empty and still
// count "0 of 0". The random button then has nothing to pick and says so in a box.
TEST_F(StudyGamesMainWindowTest, EmptyCollectionKeepsAnEmptyListAndRandomSaysSo) {
  StudyGamesMainWindow& window = open_window();
  EXPECT_EQ(window.game_list_model().rowCount(), 0);
  type_filter("abc");
  find<QComboBox>("sort_combo")->setCurrentText("date");
  find<QCheckBox>("desc_check")->setChecked(true);
  EXPECT_EQ(window.game_list_model().rowCount(), 0);
  EXPECT_EQ(find<QLabel>("games_count_label")->text(), "0 of 0 games");
  find<QPushButton>("random_button")->click();
  ASSERT_EQ(prompts_.calls().size(), 1U);
  EXPECT_EQ(prompts_.last().kind, PromptKind::Info);
  EXPECT_EQ(prompts_.last().title, "Info");
  EXPECT_EQ(prompts_.last().text, "No games in database");
}

TEST_F(StudyGamesMainWindowTest, FilterSortAndRandomWorkOnTheList) {
  // The collection starts empty and gives ids in the order stored, so game i gets id i. Three
  // games carry properties for the checks below; the others have none.
  std::vector<std::string> sgfs;
  for (int i = 1; i <= 121; ++i) {
    std::string props;
    if (i == 30) props = "PB[Іван Петренко]PW[Lee]DT[2003-01-01]";
    if (i == 40) props = "PB[Cho]PW[Kim]EV[Meijin 12]";
    if (i == 50) props = "PB[Cho]DT[2001-07-07]";
    sgfs.push_back(game_with(i, props));
  }
  store_games(sgfs);
  StudyGamesMainWindow& window = open_window();
  EXPECT_EQ(window.game_list_model().rowCount(), 121);
  EXPECT_EQ(shown_ids().front(), 1) << "ascending ID at start";

  // 12 matches ids 12, 112, 120 and 121 by their digits, and game 40 by its event "Meijin 12". Ids
  // are searched as text, so a part of the number is enough.
  type_filter("12");
  EXPECT_EQ(shown_ids(), (std::vector<std::int64_t>{12, 40, 112, 120, 121}));
  EXPECT_EQ(find<QLabel>("games_count_label")->text(), "5 of 121 games");
  // The case is the reverse of the stored "Іван", so the match must fold Cyrillic letters and not
  // just ASCII.
  type_filter("іВАН");
  EXPECT_EQ(shown_ids(), (std::vector<std::int64_t>{30}));
  find<QPushButton>("clear_filter_button")->click();
  EXPECT_EQ(find<QLineEdit>("filter_entry")->text(), "");
  EXPECT_EQ(window.game_list_model().rowCount(), 121);

  find<QComboBox>("sort_combo")->setCurrentText("date");
  find<QCheckBox>("desc_check")->setChecked(true);
  const std::vector<std::int64_t> by_date = shown_ids();
  EXPECT_EQ((std::vector<std::int64_t>(by_date.begin(), by_date.begin() + 3)),
            (std::vector<std::int64_t>{30, 50, 121}))
      << "dated games first, then the undated ones in loaded order (newest first)";

  seed(7);
  find<QPushButton>("random_button")->click();
  EXPECT_TRUE(prompts_.calls().empty());
  const auto picked = window.selected_game_id();
  ASSERT_TRUE(picked.has_value());
  EXPECT_GE(*picked, 1);
  EXPECT_LE(*picked, 121);
}

TEST_F(StudyGamesMainWindowTest, AllGamesListsTheWholeCollection) {
  std::vector<std::string> sgfs;
  // 705 games are five more than the 700 the list loads by default. Game 0 is stored first and
  // gets id 1, so the ids left out are 1 to 5 and the first one shown is 6.
  for (int i = 0; i < 705; ++i) {
    sgfs.push_back(game_with(i, i == 0 ? "PB[Oldest Player]" : ""));
  }
  {
    // The source files are needed only during the import, so their folder ends with this block.
    // The unnamed GamesDatabase is destroyed at the end of its statement, before the window opens
    // the same file.
    testing::TempDir folder;
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < sgfs.size(); ++i) {
      files.push_back(folder / ("g" + std::to_string(i) + ".sgf"));
      testing::write_file(files.back(), sgfs[i]);
    }
    GamesDatabase(collection_path()).import_sgf_files(files);
  }
  StudyGamesMainWindow& window = open_window();
  auto* label = find<QLabel>("games_count_label");
  EXPECT_EQ(window.game_list_model().rowCount(), 700);
  EXPECT_EQ(label->text(), "700 of 705 games");
  EXPECT_EQ(shown_ids().front(), 6) << "the 700 most recently added";
  // The match has id 1, outside the 700 rows loaded, and the filter works on loaded rows; hence no
  // result until all games are listed.
  type_filter("oldest");
  EXPECT_EQ(window.game_list_model().rowCount(), 0);

  find<QCheckBox>("all_games_check")->setChecked(true);
  EXPECT_EQ(shown_ids(), (std::vector<std::int64_t>{1})) << "the filter runs over all";
  EXPECT_EQ(label->text(), "1 of 705 games");
  find<QPushButton>("clear_filter_button")->click();
  EXPECT_EQ(window.game_list_model().rowCount(), 705);
  EXPECT_EQ(label->text(), "705 of 705 games");
  find<QCheckBox>("all_games_check")->setChecked(false);
  EXPECT_EQ(window.game_list_model().rowCount(), 700);
}

TEST_F(StudyGamesMainWindowTest, ContextMenuSelectsTheRowUnderThePointer) {
  store_games({game_with(1, "PB[A]"), game_with(2, "PB[B]")});
  StudyGamesMainWindow& window = open_window();
  window.show();
  auto* list = find<QTableView>("game_list");
  // The window is shown first so that the table is laid out before visualRect() is asked. Row 1
  // holds id 2, since the list starts in ascending order.
  const QRect second = list->visualRect(window.game_list_model().index(1, 1));
  window._show_game_context_menu(second.center());
  EXPECT_EQ(window.selected_game_id(), 2);
  QMenu* menu = window.game_context_menu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> entries;
  for (QAction* action : menu->actions()) {
    entries.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"📚 Start Study Session", "👁 View Game",
                                               "🪟 Study in Dual-Board Window",
                                               "📖 Export as Book (PDF)...", "-", "Cancel"}));
  menu->close();
  flush_deletions();

  // Below the last row there is no game: nothing happens.
  window._show_game_context_menu(QPoint(5, list->viewport()->height() - 2));
  EXPECT_EQ(window.game_context_menu(), nullptr);
  EXPECT_EQ(window.selected_game_id(), 2);
}

TEST_F(StudyGamesMainWindowTest, PlacementPutsTheDiagramLeftAndTheWindowRight) {
  // QRect takes x, y, width and height. diagram says whether a diagram window is to be placed;
  // without one diagram_rect is empty and the main window is centred alone.
  struct Case {
    QSize screen;
    int board1, board2;
    bool diagram;
    QRect main;
    std::optional<QRect> diagram_rect;
  };
  // In the first case the main window is 550 + 100 by 550 + 300 and the diagram window 900 + 160
  // by 900 + 40. With the 20-pixel gap they take 1060 + 20 + 650 = 1730 pixels, so the left edge
  // is (1920 - 1730) / 2 = 95 and the main window starts at 95 + 1060 + 20 = 1175. The taller of
  // the two sets the shared top, (1080 - 940) / 2 = 70.
  const Case cases[] = {
      // The diagram window holds Board 1 and, beside it, the 120-pixel strip of the overlaps.
      {{1920, 1080}, 900, 550, true, {1175, 70, 650, 850}, QRect(95, 70, 1060, 940)},
      // Too small for the preferred boards: both shrink by 0.625 to fit side by side.
      {{1280, 1024}, 1000, 600, true, {805, 174, 475, 675}, QRect(0, 174, 785, 665)},
      {{1920, 1080}, 900, 550, false, {635, 115, 650, 850}, std::nullopt},
      // Never below a 200-pixel board.
      {{500, 400}, 900, 550, false, {100, 0, 300, 500}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.width());
    // In the second case the fixed parts, 160 + 100 + 20, leave 1000 of 1280 pixels for boards
    // that want 1600, hence the factor 0.625 and boards of 625 and 375. The windows then fill the
    // width exactly, 785 + 20 + 475 = 1280. The main window is now the taller and gives the top:
    // (1024 - 675) / 2, rounded down to 174.
    const WindowPlacement placement =
        StudyGamesMainWindow::placement_for(c.screen, c.board1, c.board2, c.diagram);
    // In the last case a 200-pixel board makes the window 300 by 500 on a screen 400 high.
    // Centring would give a top of -50, which is raised to 0.
    EXPECT_EQ(placement.main, c.main);
    EXPECT_EQ(placement.diagram, c.diagram_rect);
  }
}

TEST_F(StudyGamesMainWindowTest, StatisticsTextsWithNoSessions) {
  StudyGamesMainWindow& window = open_window();
  EXPECT_EQ(find<QLabel>("statistics_summary")->text().toStdString(),
            "\nTotal Sessions: 0\nTotal Time: 0.0 minutes\nAverage Completion: 0.0%\n"
            "Average First-Try: 0.0\nUnique Games Studied: 0");
  window._view_daily_stats();
  ASSERT_EQ(prompts_.calls().size(), 1U);
  EXPECT_EQ(prompts_.last().title, "Daily Statistics");
  const std::string today = window.study_db().get_daily_stats().date;
  EXPECT_EQ(prompts_.last().text,
            "Daily Statistics (" + today +
                "):\n\nSessions Completed: 0\nTotal Time: 0.0 minutes\nAverage Completion: "
                "0.0%\nFirst-Try Successes: 0");
}

TEST_F(StudyGamesMainWindowTest, SettingsFallBackWhereKeysAreMissingOrUnreadable) {
  StudyGamesMainWindow& window = open_window();
  EXPECT_EQ(window.settings().board1_size, 1000) << "the study database seeds 1000";
  StudyDatabase& study = window.study_db();
  // "big" is not a number, so board2_size falls back to the built-in 550, which differs from the
  // 600 the database seeds. The reload thus replaces an unreadable value instead of keeping the
  // earlier one.
  study.set_setting("board2_size", "big");
  study.set_setting("hint_board1_enabled", "True");
  study.set_setting("hint_board2_after", "4");
  study.set_setting("play_as_color", "white");
  window._load_settings();
  EXPECT_EQ(window.settings().board2_size, 550);
  EXPECT_FALSE(window.settings().hint_board1_enabled) << "only exactly \"true\" is on";
  EXPECT_EQ(window.settings().hint_board2_after, 4);
  EXPECT_EQ(window.settings().play_as_color, "white");
  EXPECT_EQ(window.settings().guess_auto_place_after, 3);
  EXPECT_EQ(window.settings().diagram_mode, "all");
}

TEST_F(StudyGamesMainWindowTest, SettingsReloadWhenTheDialogClosesAndResizeBoardTwo) {
  StudyGamesMainWindow& window = open_window();
  window._open_settings();
  // The dialogs carry no meta-object of their own, so they are found by name.
  auto* dialog =
      static_cast<StudySettingsDialog*>(window.findChild<QDialog*>("study_settings_dialog"));
  // The dialog can be looked up at once because _open_settings() returns while it is still open;
  // it is modal but does not block the caller.
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isModal());
  auto* board2 = dialog->findChild<QSpinBox*>("board2_size");
  ASSERT_NE(board2, nullptr);
  board2->setValue(500);
  dialog->_save();
  // The closed dialog is deleted here, ahead of the check that it is gone. The new size must reach
  // both the loaded settings and the canvas, which started at the seeded 600.
  flush_deletions();
  EXPECT_EQ(window.findChild<QDialog*>("study_settings_dialog"), nullptr);
  EXPECT_EQ(window.settings().board2_size, 500);
  EXPECT_EQ(window.study_panel().board2_canvas->size(), QSize(500, 500));

  window._view_statistics();
  auto* statistics = window.findChild<QWidget*>("statistics_window");
  ASSERT_NE(statistics, nullptr);
  EXPECT_TRUE(statistics->isWindow());
  EXPECT_TRUE(prompts_.calls().empty());
}

TEST_F(StudyGamesMainWindowTest, QuickStartStoresTheMode) {
  StudyGamesMainWindow& window = open_window();
  find<QPushButton>("guess_next_move_button")->click();
  EXPECT_EQ(window.study_db().get_setting_or("game_mode", ""), "guess_next_move");
  EXPECT_EQ(window.settings().game_mode, "guess_next_move");
}

TEST_F(StudyGamesMainWindowTest, HelpHasEverySectionInBothLanguagesAndAboutItsLines) {
  StudyGamesMainWindow& window = open_window();
  window._show_help();
  auto* help = window.findChild<QWidget*>("help_window");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowTitle(), "Vemu Study Games - Help");
  EXPECT_EQ(help->size(), QSize(800, 600));
  auto* text = help->findChild<QPlainTextEdit*>("help_text");
  EXPECT_TRUE(text->isReadOnly());
  const std::vector<std::string> english = {"VEMU STUDY GAMES - USER GUIDE",
                                            "📚 OVERVIEW",
                                            "🎮 GAME MODES",
                                            "🔍 GAME MANAGEMENT",
                                            "⚙️ SETTINGS",
                                            "📊 STATISTICS",
                                            "💡 TIPS & BEST PRACTICES",
                                            "⌨️ KEYBOARD SHORTCUTS",
                                            "❓ TROUBLESHOOTING"};
  const std::vector<std::string> ukrainian = {"VEMU STUDY GAMES - ПОСІБНИК КОРИСТУВАЧА",
                                              "📚 ОГЛЯД",
                                              "🎮 РЕЖИМИ ГРИ",
                                              "🔍 КЕРУВАННЯ ІГРАМИ",
                                              "⚙️ НАЛАШТУВАННЯ",
                                              "📊 СТАТИСТИКА",
                                              "💡 ПОРАДИ ТА КРАЩІ ПРАКТИКИ",
                                              "⌨️ ГАРЯЧІ КЛАВІШІ",
                                              "❓ УСУНЕННЯ ПРОБЛЕМ"};
  // Checks the text on display against one language's headings. Each heading must fill a line of
  // its own and follow the one before it. The widget is read on each call, so the check can be
  // repeated after a language switch. The ASSERT inside ends this lambda and not the whole test.
  auto check_sections = [&](const std::vector<std::string>& headings) {
    const std::string shown = text->toPlainText().toStdString();
    EXPECT_EQ(shown.rfind(headings[0] + "\n", 0), 0U) << "the title line comes first";
    std::size_t at = 0;
    for (std::size_t i = 1; i < headings.size(); ++i) {
      const std::size_t found = shown.find("\n" + headings[i] + "\n", at);
      ASSERT_NE(found, std::string::npos) << headings[i] << " missing or out of order";
      at = found + 1;
    }
    EXPECT_NE(shown.find("════"), std::string::npos);
  };
  check_sections(english);
  // Paragraphs are single lines that wrap at the window's width; list items and table lines
  // keep their own lines.
  const std::string shown = text->toPlainText().toStdString();
  // shown holds the English text taken before any switch. The paragraph is matched as one line, so
  // a hard line break inside it fails the test.
  EXPECT_NE(
      shown.find("\n  Only Board 2 is used. You guess the next move on the real position. The "
                 "hint region starts large and shrinks with every wrong attempt."),
      std::string::npos);
  EXPECT_NE(shown.find("\n    1st wrong guess → a 5×5 square around the right point\n    2nd"),
            std::string::npos);
  EXPECT_NE(shown.find("\n  • \"Import Folder...\" adds every .sgf file of a folder (not of its "
                       "subfolders).\n"),
            std::string::npos);
  EXPECT_NE(shown.find("\nFiltering\n  Type in"), std::string::npos);
  help->findChild<QPushButton*>("help_ukrainian")->click();
  check_sections(ukrainian);
  help->findChild<QPushButton*>("help_english")->click();
  check_sections(english);
  help->findChild<QPushButton*>("help_close")->click();

  window._show_about();
  EXPECT_EQ(prompts_.last().title, "About");
  EXPECT_EQ(prompts_.last().text,
            "Vemu Study Games v1.0.0 (Beta)\nProfessional Game Study Tool\n\n"
            "Uses spaced repetition and active learning\nto help you master professional Go "
            "games.\n\nFeatures:\n• 4 Study Modes (Full, Guess, Sequential, Spaced Repetition)\n"
            "• Per-repetition hint configuration\n• Game filtering and sorting\n"
            "• Session tracking and statistics\n• Customizable study settings\n"
            "• Multi-language help (English, Ukrainian)\n\nOctober 2025");
}

TEST_F(StudyGamesMainWindowTest, ClosingReleasesTheWindow) {
  StudyGamesMainWindow& window = open_window();
  window.show();
  window.close();
  // close() hides the window at once, but the object lives until the deferred deletion runs. After
  // the flush the reference window is dangling, so the check uses window_, which turns null by
  // itself.
  EXPECT_FALSE(window_->isVisible());
  flush_deletions();
  EXPECT_TRUE(window_.isNull());
}

TEST_F(StudyGamesMainWindowTest, TheSelectorHidesWhileTheGamesWindowIsOpen) {
  StudyMainWindow selector(nullptr, [](int) {});
  selector.show();
  selector._load_games_mode();
  auto* games = selector.findChild<StudyGamesMainWindow*>();
  ASSERT_NE(games, nullptr);
  EXPECT_TRUE(games->isVisible());
  EXPECT_TRUE(games->isWindow());
  EXPECT_FALSE(selector.isVisible());
  games->close();
  flush_deletions();
  EXPECT_EQ(selector.findChild<StudyGamesMainWindow*>(), nullptr);
  EXPECT_TRUE(selector.isVisible());
  EXPECT_NE(selector.findChild<QGroupBox*>("card_games"), nullptr) << "the selector is rebuilt";
}

TEST_F(StudyGamesMainWindowTest, TheCollectionLivesInTheHomeFolder) {
  EXPECT_EQ(StudyGamesMainWindow::games_base_folder(), home());
  EXPECT_EQ(StudyGamesMainWindow::resolve_games_db_path(), home() / ".vemu" / "games.db");
  // An installed program never keeps it beside itself, even in a writable resource folder; a
  // collection an earlier version left there is copied home once, and the home one wins after.
  testing::TempDir prefix;
  const auto packaged = prefix / "share" / "vemu-study";
  std::filesystem::create_directories(packaged);
  // The install folder is a setting of the whole process, so it must be reset at the end of the
  // test, or later tests would resolve their paths against this folder.
  paths::set_install_dir(packaged);
  // The home collection has to be absent for the copy to happen. remove() accepts a file that is
  // not there.
  std::filesystem::remove(home() / ".vemu" / "games.db");
  {
    // The block closes the database before the path is resolved, so the file that gets copied is
    // complete.
    GamesDatabase old(packaged / ".vemu" / "games.db");
    old.add_game("(;SZ[19];B[pd];W[dd])");
  }
  // This call does more than give a path: it copies the packaged collection home, which the count
  // of 1 then proves.
  EXPECT_EQ(StudyGamesMainWindow::resolve_games_db_path(), home() / ".vemu" / "games.db");
  EXPECT_EQ(GamesDatabase(home() / ".vemu" / "games.db").get_game_count(), 1);
  // A second game goes into the packaged file alone. The count stays at 1 after another resolve,
  // so an existing home collection is not overwritten.
  GamesDatabase(packaged / ".vemu" / "games.db").add_game("(;SZ[19];B[qd];W[dd])");
  EXPECT_EQ(GamesDatabase(StudyGamesMainWindow::resolve_games_db_path()).get_game_count(), 1);
  paths::set_install_dir(std::nullopt);
}

}  // namespace
}  // namespace vemu
