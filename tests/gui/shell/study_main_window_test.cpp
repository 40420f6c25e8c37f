/*
 * Checks the life of the study window: the mode selector in two languages, entering and leaving
 * modes, and ending the process on close. Expected selector texts sit in one table per language,
 * and a shared check walks the table and looks widgets up by names built from each card's name.
 * Tests flush deferred deletions after switching views, since old widgets may otherwise still be
 * found next to the new ones. Exits are recorded in the fixture's list instead of happening,
 * except in the one test that runs the real exit in child processes.
 */
#include "gui/shell/study_main_window.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QMenuBar>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gui/fuseki/fuseki_mode.h"
#include "gui/problems/problems_mode.h"
#include "shell_fixture.h"

namespace vemu::testing {
namespace {

// Binary mode keeps line endings as they are, so callers can compare exact bytes. A file that
// cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The name is the stem of the widget names: "games" leads to "card_games", "card_games_icon",
// "card_games_heading" and so on. The pointers refer to string literals, so nothing here owns
// memory.
struct CardTexts {
  const char* name;
  const char* title;
  const char* icon;
  const char* heading;
  const char* first_feature;
  const char* button;  // nullptr: the card has no start button
};

// The code only labels failures in the trace; it does not switch the language, so a test must do
// that before comparing.
struct SelectorTexts {
  const char* code;
  const char* window_title;
  const char* choose_mode;
  const char* language;
  const char* coming_soon;
  std::vector<CardTexts> cards;
};

const SelectorTexts kEnglish = {
    "en",
    "Vemu Study v2.0 - Universal Go Study Tool",
    "Choose your study mode",
    "🌐 Language",
    "Coming Soon",
    {{"games", "Professional Games", "📚", "Study Pro Games", "• Full Study", "▶ Start Games Study"},
     {"joseki", "Joseki Patterns", "🎯", "Study Joseki", "• 10,000+ Variations",
      "▶ Start Joseki Study"},
     {"lessons", "Joseki Lessons", "🎓", "Study Lessons", "• Structured Lessons", "▶ Start Lessons"},
     {"fuseki", "Fuseki Opening", "🎴", "Study Fuseki", "• Full Board Opening",
      "▶ Start Fuseki Study"},
     {"problems", "Go Problems", "🧩", "Solve Problems", "• Tactical Problems",
      "▶ Start Problems"}}};

// The cards must carry the same names as in the English table, because widget names do not change
// with the language.
const SelectorTexts kUkrainian = {
    "uk",
    "Vemu Study v2.0 - Універсальний інструмент вивчення Го",
    "Оберіть режим вивчення",
    "🌐 Мова",
    "Незабаром",
    {{"games", "Професійні партії", "📚", "Вивчення професійних партій", "• Повне вивчення",
      "▶ Почати вивчення партій"},
     {"joseki", "Дзьосекі патерни", "🎯", "Вивчення дзьосекі", "• 10,000+ варіацій",
      "▶ Почати вивчення дзьосекі"},
     {"lessons", "Уроки дзьосекі", "🎓", "Вивчення уроків", "• Структуровані уроки",
      "▶ Почати уроки"},
     {"fuseki", "Фусекі відкриття", "🎴", "Вивчення фусекі", "• Відкриття на всій дошці",
      "▶ Почати вивчення фусекі"},
     {"problems", "Задачі Го", "🧩", "Розв'язування задач", "• Тактичні задачі",
      "▶ Почати задачі"}}};

// Adds the selector check to the shell fixture; open_window() must have run before it, as the
// check dereferences window_ directly.
class StudyMainWindowTest : public ShellTest {
 protected:
  // Checks every text of the selector against one language's expectations.
  void expect_selector(const SelectorTexts& expected) {
    SCOPED_TRACE(expected.code);
    EXPECT_EQ(window_->windowTitle().toStdString(), expected.window_title);
    EXPECT_EQ(text_of("app_title"), "Vemu Study");
    EXPECT_EQ(text_of("choose_mode_label"), expected.choose_mode);
    EXPECT_EQ(text_of("language_button"), expected.language);
    for (const CardTexts& card : expected.cards) {
      const QString prefix = QString("card_") + card.name;
      auto* frame = find<QGroupBox>(prefix);
      // A missing card ends the check here, since the title is read through this pointer next.
      ASSERT_NE(frame, nullptr) << card.name;
      EXPECT_EQ(frame->title().toStdString(), card.title);
      EXPECT_EQ(text_of(prefix + "_icon"), card.icon);
      EXPECT_EQ(text_of(prefix + "_heading"), card.heading);
      const std::string features = text_of(prefix + "_features");
      // rfind with position 0 can match only at the start, so this tests for a prefix and not for
      // the text somewhere inside.
      EXPECT_EQ(features.rfind(card.first_feature, 0), 0u) << features;
      // Four line breaks mean five feature lines on each card.
      EXPECT_EQ(std::count(features.begin(), features.end(), '\n'), 4);
      if (card.button != nullptr) {
        EXPECT_EQ(text_of(prefix + "_button"), card.button);
      } else {
        EXPECT_EQ(find<QPushButton>(prefix + "_button"), nullptr);
        EXPECT_EQ(text_of(prefix + "_coming_soon"), expected.coming_soon);
      }
    }
    // The pattern has no second underscore, so "card_games" counts while a name such as
    // "card_games_icon" would not. This catches extra cards that the table does not list.
    EXPECT_EQ(window_->findChildren<QGroupBox*>(QRegularExpression("^card_[a-z]+$")).size(), 5);
  }
};

TEST_F(StudyMainWindowTest, SelectorShowsFiveCardsInEnglish) {
  StudyMainWindow& window = open_window();
  expect_selector(kEnglish);
  EXPECT_EQ(window.size(), QSize(850, 780));
  EXPECT_EQ(window.minimumSize(), QSize(800, 730));
  EXPECT_EQ(window.current_mode(), std::nullopt);
  EXPECT_EQ(window.mode_instance(), nullptr);
  EXPECT_EQ(find<QLabel>("card_games_icon")->font().family(), "Segoe UI Emoji");
  EXPECT_EQ(find<QLabel>("card_games_icon")->font().pointSize(), 44);
  EXPECT_EQ(find<QLabel>("card_games_heading")->font().family(), "Arial");
  EXPECT_TRUE(find<QLabel>("card_games_heading")->font().bold());
}

TEST_F(StudyMainWindowTest, SavedUkrainianGivesAUkrainianFirstWindow) {
  std::filesystem::create_directories(language_file().parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // preference is loaded on the next line. Both must happen before the window opens, as the test
  // covers the first window's texts.
  std::ofstream(language_file()) << R"({"language": "uk"})";
  Localization::load_language_preference();
  open_window();
  expect_selector(kUkrainian);
}

TEST_F(StudyMainWindowTest, LanguageButtonTogglesAndSavesTheChoice) {
  open_window();
  click("language_button");
  // Without the flush the replaced selector could still be a child of the window, and lookups by
  // name or the count of five cards might see it.
  flush_deletions();
  expect_selector(kUkrainian);
  // The comparison is byte for byte: two spaces of indent and no line break at the end. The file
  // sits under the fixture's temporary HOME.
  EXPECT_EQ(read_file(language_file()), "{\n  \"language\": \"uk\"\n}");
  click("language_button");
  flush_deletions();
  expect_selector(kEnglish);
  EXPECT_EQ(read_file(language_file()), "{\n  \"language\": \"en\"\n}");
}

TEST_F(StudyMainWindowTest, InWindowModesShowTheirHeaderAndGoBack) {
  struct Case {
    const char* start;  // start button
    const char* mode;
    const char* back;
    const char* title;
    QSize size;
  };
  // One window serves all the rows in turn, so each row relies on the previous one having returned
  // to the selector. The lessons row expects Ukrainian header texts although the language is
  // English.
  const Case cases[] = {
      {"card_fuseki_button", "fuseki", "← Back to Mode Selection", "Fuseki Study Mode",
       QSize(850, 780)},
      {"card_problems_button", "problems", "← Back to Mode Selection", "Problem Solving Mode",
       QSize(850, 780)},
      // The joseki mode asks for 950×720; the window's minimum height of 730 wins.
      {"card_joseki_button", "joseki", "← Back to Mode Selection", "Joseki Study Mode",
       QSize(950, 730)},
      {"card_lessons_button", "lessons", "← Повернутися до вибору режиму", "📚 Режим уроків",
       QSize(850, 780)},
  };
  StudyMainWindow& window = open_window();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    click(c.start);
    flush_deletions();
    EXPECT_EQ(window.current_mode(), c.mode);
    EXPECT_EQ(text_of("back_button"), c.back);
    EXPECT_EQ(text_of("mode_title"), c.title);
    EXPECT_EQ(window.size(), c.size);
    EXPECT_EQ(find("card_games"), nullptr) << "the selector is gone";
    // The container is required, not just expected, because the steps below make sense only with a
    // mode on screen.
    ASSERT_NE(find("mode_container"), nullptr);

    // A QPointer turns null when its object is destroyed, which lets the test see the destruction
    // without touching freed memory.
    QPointer<QObject> mode = window.mode_instance();
    // A mode may install its own menu bar; going back removes it.
    window.setMenuBar(new QMenuBar(&window));
    window.menuBar()->addMenu("Joseki");
    click("back_button");
    flush_deletions();
    EXPECT_EQ(window.current_mode(), std::nullopt);
    EXPECT_EQ(window.mode_instance(), nullptr);
    EXPECT_TRUE(mode.isNull()) << "the mode's widgets and object are destroyed";
    EXPECT_EQ(window.menuWidget(), nullptr);
    // Going back also restores the selector's size; after the joseki row this means from 950×730
    // to 850×780.
    EXPECT_EQ(window.size(), QSize(850, 780));
    EXPECT_EQ(find("mode_header"), nullptr);
    EXPECT_EQ(window.findChildren<QGroupBox*>(QRegularExpression("^card_[a-z]+$")).size(), 5);
  }
}

TEST_F(StudyMainWindowTest, ModeObjectsAreTheRealPlaceholders) {
  StudyMainWindow& window = open_window();
  click("card_fuseki_button");
  EXPECT_NE(qobject_cast<FusekiMode*>(window.mode_instance()), nullptr);
  // Goes straight from one mode to another without the back button, so loading must itself dispose
  // of the fuseki object. The flush lets that deletion finish before the count below.
  window._load_problems_mode();
  flush_deletions();
  EXPECT_NE(qobject_cast<ProblemsMode*>(window.mode_instance()), nullptr);
  EXPECT_EQ(window.findChildren<FusekiMode*>().size(), 0);
}

TEST_F(StudyMainWindowTest, ClosingEndsTheProcessWithStatusZero) {
  StudyMainWindow& window = open_window();
  // Adding 100 tells the two exit paths apart: the window's own exit records 0, and the handler
  // for its destruction records 100 + 0.
  end_process_when_destroyed(&window, [this](int status) { exits_.push_back(100 + status); });
  window.show();
  click("card_fuseki_button");
  // A pending timer of the mode does not hold the exit back.
  bool timer_ran = false;
  // The test never advances the manual scheduler, so this timer stays pending through the close.
  scheduler_.after(2000, [&] { timer_ran = true; });

  window.close();
  // The exit is recorded inside close(), before any deferred deletion has run.
  EXPECT_EQ(exits_, std::vector<int>{0});
  EXPECT_FALSE(window_.isNull()) << "destruction waits for the event loop";
  EXPECT_FALSE(window_->isVisible());
  flush_deletions();
  EXPECT_TRUE(window_.isNull());
  EXPECT_EQ(exits_, (std::vector<int>{0, 100})) << "the destroy handler ends the process too";
  EXPECT_FALSE(timer_ran);
}

// The production exit, in a child process: closing ends the process at once with status 0, even
// with a real timer pending; destroying the window through the launcher's handler does the same.
TEST_F(StudyMainWindowTest, ProductionExitEndsTheProcessWithStatusZero) {
  // The threadsafe style starts the test program afresh for each child instead of carrying on in a
  // bare fork, which suits a process that already runs Qt. The flag is global, so the old value is
  // kept for the end.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit codes tell what happened: 0 is the window's own exit, 3 means the timer fired first,
  // and 4 means close() returned. No exit callback is passed, so the default one is used, and the
  // message must appear on stderr.
  EXPECT_EXIT(
      {
        QtScheduler timers;
        timers.after(1, [] { std::_Exit(3); });
        auto* window = new StudyMainWindow(nullptr);
        window->_load_fuseki_mode();
        window->close();
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "Closing Vemu Study window");
  // The window's own exit does nothing here, so only the destruction handler can end the child
  // with 0; reaching the last line would give 4. The empty pattern accepts any stderr output.
  EXPECT_EXIT(
      {
        auto* window = new StudyMainWindow(nullptr, [](int) {});
        end_process_when_destroyed(window, end_process_now);
        delete window;
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
  // A failed EXPECT_EXIT does not leave the function, so the flag is restored in that case too.
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(StudyMainWindowTest, ChildDestructionDoesNotEndTheProcess) {
  StudyMainWindow& window = open_window();
  // The handler is meant for the window alone; destroying the mode's widgets below it must not set
  // it off.
  end_process_when_destroyed(&window, [this](int status) { exits_.push_back(status); });
  click("card_fuseki_button");
  click("back_button");
  flush_deletions();
  EXPECT_TRUE(exits_.empty());
}

TEST_F(StudyMainWindowTest, ReplacedCloseHandlerHoldsUntilTheSelectorReturns) {
  StudyMainWindow& window = open_window();
  click("card_joseki_button");
  int mode_closes = 0;
  window.set_close_handler([&] { ++mode_closes; });
  // The replaced handler takes the whole close, so nothing is recorded as an exit and the window
  // can still be used.
  window.close();
  EXPECT_EQ(mode_closes, 1);
  EXPECT_TRUE(exits_.empty());
  // Returning to the selector puts the default handler back: the second close leaves mode_closes
  // at 1 and records status 0.
  click("back_button");
  window.close();
  EXPECT_EQ(mode_closes, 1);
  EXPECT_EQ(exits_, std::vector<int>{0});
}

}  // namespace
}  // namespace vemu::testing
