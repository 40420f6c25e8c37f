/*
 * Exercises the fuseki mode from the outside, mostly by clicking through the selector window that
 * the ShellTest fixture owns and comparing the visible texts with expected strings. Two tests open
 * the window first and then the fuseki card, because lookups by object name find nothing until
 * both exist. The description area is the main witness: category clicks rewrite it, while clicks
 * on disabled board buttons must leave it alone. The last test builds the mode on a bare frame
 * instead and checks what its teardown leaves behind.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include "gui/fuseki/fuseki_mode.h"
#include "gui/problems/problems_mode.h"
#include "shell_fixture.h"

namespace vemu::testing {
namespace {

// The buttons inside `parent` whose object names start with `prefix`.
QList<QPushButton*> buttons_named(QWidget* parent, const QString& prefix) {
  return parent->findChildren<QPushButton*>(QRegularExpression("^" + prefix));
}

QStringList texts_of(const QList<QPushButton*>& buttons) {
  QStringList texts;
  for (auto* button : buttons) {
    texts << QString::fromStdString(shown_text(button));
  }
  return texts;
}

// The cast yields null when no mode is open or when another mode is running, so callers get a null
// frame in both cases.
QWidget* mode_board_frame(const StudyMainWindow& window) {
  auto* mode = qobject_cast<FusekiMode*>(window.mode_instance());
  return mode != nullptr ? mode->board_frame() : nullptr;
}

// A text without a line break comes back whole, and an empty area gives an empty string.
std::string first_line(const QPlainTextEdit* area) {
  return area->toPlainText().section('\n', 0, 0).toStdString();
}

TEST_F(ShellTest, FusekiCategoriesShowTheirDescriptions) {
  StudyMainWindow& window = open_window();
  click("card_fuseki_button");
  auto* mode = qobject_cast<FusekiMode*>(window.mode_instance());
  ASSERT_NE(mode, nullptr);
  QPlainTextEdit* description = find<QPlainTextEdit>("fuseki_description");
  ASSERT_EQ(description, mode->description());
  EXPECT_TRUE(description->isReadOnly());
  EXPECT_EQ(first_line(description), "Study Fuseki - Opening Strategies");
  // The test's home has an empty collection: the welcome says how to fill it.
  EXPECT_EQ(description->toPlainText().toStdString().rfind(FusekiMode::welcome_text(), 0), 0u);
  EXPECT_NE(description->toPlainText().toStdString().find("holds no games yet"), std::string::npos);
  EXPECT_NE(FusekiMode::welcome_text().find("Fuseki (布石) refers to the opening stage"),
            std::string::npos);

  const QList<QPushButton*> categories = buttons_named(window.main_frame(), "fuseki_category_");
  EXPECT_EQ(texts_of(categories),
            (QStringList{"📐 Parallel Fuseki (0)", "⚡ Diagonal Fuseki (0)", "🎯 Chinese Opening (0)",
                         "🗾 Kobayashi Opening (0)", "⭐ Sanrensei (0)", "🔷 Low Chinese (0)",
                         "📊 High Chinese (0)", "🎪 Mini Chinese (0)", "🌟 Other Pro Patterns (0)"}));
  // Buttons and labels are paired by index, so the buttons must be created in the order of
  // category_labels(). Checking the first line shows that a click replaces the old description
  // rather than appending to it.
  for (std::size_t i = 0; i < FusekiMode::category_labels().size(); ++i) {
    const std::string& label = FusekiMode::category_labels()[i];
    SCOPED_TRACE(label);
    categories[static_cast<int>(i)]->click();
    EXPECT_EQ(first_line(description), "Category: " + label);
  }

  // Index 4 is the fifth label, Sanrensei; with no games the whole text is fixed and can be
  // compared exactly.
  categories[4]->click();
  EXPECT_EQ(description->toPlainText().toStdString(),
            "Category: ⭐ Sanrensei\n"
            "\n" +
                FusekiMode::category_rule("⭐ Sanrensei") +
                "\n"
                "\n"
                "No game of the collection belongs to this category.\n"
                "This position (after 0 moves, Black to play):\n"
                "Position search is not available.");
}

TEST_F(ShellTest, FusekiBoardControlsAreDisabledWithoutGames) {
  StudyMainWindow& window = open_window();
  click("card_fuseki_button");
  const QString before = find<QPlainTextEdit>("fuseki_description")->toPlainText();
  QList<QPushButton*> board_buttons = buttons_named(window.main_frame(), "fuseki_nav_");
  board_buttons += buttons_named(window.main_frame(), "fuseki_study_");
  EXPECT_EQ(texts_of(board_buttons), (QStringList{"⏮ First", "◀ Prev", "Next ▶", "Last ⏭",
                                                  "📖 Study Mode", "🎯 Practice", "🎓 Quiz"}));
  window.show();
  for (QPushButton* button : board_buttons) {
    EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    // The events are sent to the disabled button itself, and the unchanged description afterwards
    // shows that no handler ran.
    QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(find<QPlainTextEdit>("fuseki_description")->toPlainText(), before);
  EXPECT_EQ(find<QGroupBox>("fuseki_board_display")->title(), "Board Display");
  EXPECT_EQ(find("fuseki_board_frame"), mode_board_frame(window));
}

TEST_F(ShellTest, DestroyEmptiesTheParentFrame) {
  QWidget frame;
  auto* fuseki = new FusekiMode(&frame);
  EXPECT_FALSE(frame.findChildren<QPushButton*>().isEmpty());
  fuseki->destroy();
  // This is checked before deferred deletions run, so destroy() must take the widgets out of the
  // frame at once.
  EXPECT_TRUE(frame.findChildren<QWidget*>().isEmpty());
  EXPECT_EQ(frame.layout(), nullptr);
  // The mode object is still alive after destroy(), so it is deleted here while the frame it was
  // built on still exists.
  delete fuseki;
  flush_deletions();
}

}  // namespace
}  // namespace vemu::testing
