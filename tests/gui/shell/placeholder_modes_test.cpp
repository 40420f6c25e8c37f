#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include "gui/shell/fuseki_mode.h"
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

QWidget* mode_board_frame(const StudyMainWindow& window) {
  auto* mode = qobject_cast<FusekiMode*>(window.mode_instance());
  return mode != nullptr ? mode->board_frame() : nullptr;
}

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
  EXPECT_EQ(description->toPlainText().toStdString(), FusekiMode::welcome_text());
  EXPECT_NE(FusekiMode::welcome_text().find("Fuseki (布石) refers to the opening stage"),
            std::string::npos);

  const QList<QPushButton*> categories = buttons_named(window.main_frame(), "fuseki_category_");
  EXPECT_EQ(texts_of(categories),
            (QStringList{"📐 Parallel Fuseki", "⚡ Diagonal Fuseki", "🎯 Chinese Opening",
                         "🗾 Kobayashi Opening", "⭐ Sanrensei", "🔷 Low Chinese", "📊 High Chinese",
                         "🎪 Mini Chinese", "🌟 Other Pro Patterns"}));
  for (QPushButton* category : categories) {
    SCOPED_TRACE(shown_text(category));
    category->click();
    EXPECT_EQ(first_line(description), "Category: " + shown_text(category));
  }

  categories[4]->click();
  EXPECT_EQ(description->toPlainText().toStdString(),
            "Category: ⭐ Sanrensei\n"
            "\n"
            "This feature is under development.\n"
            "\n"
            "Future implementation will include:\n"
            "• Collection of ⭐ Sanrensei patterns\n"
            "• Step-by-step explanations\n"
            "• Pro game examples\n"
            "• Practice exercises\n"
            "• Strategic principles\n"
            "\n"
            "Database preparation in progress...");
}

TEST_F(ShellTest, FusekiBoardControlsAreDisabledAndDoNothing) {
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
  EXPECT_TRUE(frame.findChildren<QWidget*>().isEmpty());
  EXPECT_EQ(frame.layout(), nullptr);
  delete fuseki;
  flush_deletions();
}

}  // namespace
}  // namespace vemu::testing
