/*
 * Exercises the dialog interface from both sides: a scripted double that records calls and hands
 * back queued answers, and the Qt implementation driven through real modal dialogs. The tests in
 * between cover the access point: code asks prompts() for the current implementation, and a scoped
 * installation swaps in a double and puts the previous one back. A Qt prompt blocks until its
 * dialog closes, so those tests must schedule the dialog's handling before they make the call.
 */
#include "gui/toolkit/prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "gui/toolkit/scripted_prompts.h"

namespace vemu {
namespace {

TEST(ScriptedPromptsTest, RecordsCallsAndReturnsQueuedAnswersInOrder) {
  ScriptedPrompts fake;
  // The two yes/no answers differ on purpose, so a queue that handed them out in the wrong order
  // would fail both expectations.
  fake.answer_yes_no(true);
  fake.answer_yes_no(false);
  fake.answer_open_file("/tmp/a.sgf");
  // A queued nullopt is a scripted cancel. It is used up like any other answer, which is why
  // unanswered() is still 0 at the end.
  fake.answer_folder(std::nullopt);
  fake.answer_open_files({"/x/1.sgf", "/x/2.sgf"});
  fake.answer_save_file("/tmp/out.svg");

  fake.show_info("Info", "Saved");
  EXPECT_TRUE(fake.ask_yes_no("Q1", "First?", QuestionIcon::Warning));
  EXPECT_FALSE(fake.ask_yes_no("Q2", "Second?"));
  EXPECT_EQ(fake.open_file("Select SGF File", {{"SGF files", "*.sgf"}, {"All files", "*.*"}}),
            "/tmp/a.sgf");
  EXPECT_EQ(fake.choose_folder("Select Folder with SGF Files", "/home"), std::nullopt);
  EXPECT_EQ(fake.open_files("Many", {}), (std::vector<std::string>{"/x/1.sgf", "/x/2.sgf"}));
  EXPECT_EQ(fake.save_file("Export", {{"SVG", "*.svg"}}, "svg", "board.svg"), "/tmp/out.svg");
  fake.show_error("Error", "Failed to start study: boom");

  // One info, two yes/no, one open, one folder, one multi-open, one save and one error make eight.
  // The assertion stops the test before the fixed indexes below could run past the end.
  ASSERT_EQ(fake.calls().size(), 8u);
  EXPECT_EQ(fake.unanswered(), 0);
  const PromptCall& question = fake.calls()[1];
  EXPECT_EQ(question.kind, PromptKind::YesNo);
  EXPECT_EQ(question.title, "Q1");
  EXPECT_EQ(question.text, "First?");
  EXPECT_EQ(question.icon, QuestionIcon::Warning);
  const PromptCall& chooser = fake.calls()[3];
  EXPECT_EQ(chooser.kind, PromptKind::OpenFile);
  ASSERT_EQ(chooser.filters.size(), 2u);
  EXPECT_EQ(chooser.filters[1].patterns, "*.*");
  EXPECT_EQ(fake.calls()[4].initial, "/home");
  EXPECT_EQ(fake.calls()[6].initial, "board.svg");
  EXPECT_EQ(fake.calls()[6].default_suffix, "svg");
  EXPECT_EQ(fake.last().kind, PromptKind::Error);
  EXPECT_EQ(fake.last().text, "Failed to start study: boom");
  EXPECT_EQ(fake.calls_of(PromptKind::YesNo).size(), 2u);
}

TEST(ScriptedPromptsTest, EmptyQueueGivesCancelAndCountsIt) {
  ScriptedPrompts fake;
  // With nothing recorded there is no call to refer to, so last() throws.
  EXPECT_THROW(fake.last(), std::logic_error);
  EXPECT_FALSE(fake.ask_yes_no("Q", "?"));
  EXPECT_EQ(fake.open_file("F", {}), std::nullopt);
  EXPECT_TRUE(fake.open_files("F", {}).empty());
  EXPECT_EQ(fake.save_file("F", {}), std::nullopt);
  EXPECT_EQ(fake.choose_folder("D"), std::nullopt);
  fake.show_warning("W", "no answer needed");
  // Six calls were made, but the warning expects no answer, so five count as unanswered.
  EXPECT_EQ(fake.unanswered(), 5);
  fake.clear();
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_EQ(fake.unanswered(), 0);
}

TEST(ScriptedPromptsTest, ObserverSeesEachCallBeforeItIsAnswered) {
  ScriptedPrompts fake;
  std::vector<std::string> seen;
  fake.on_call([&](const PromptCall& call) { seen.push_back(call.title); });
  fake.show_info("A", "");
  fake.ask_yes_no("B", "");
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

TEST(PromptsAccessTest, ScopedInstallationNestsAndRestores) {
  // Kept as a reference so that the same object, not just the same type, can be recognised by its
  // address at the end.
  Prompts& production = prompts();
  EXPECT_NE(dynamic_cast<QtPrompts*>(&production), nullptr);
  ScriptedPrompts outer;
  {
    // The double is declared outside the block of its installation, so it outlives the time in
    // which prompts() refers to it.
    ScopedPrompts install_outer(outer);
    EXPECT_EQ(&prompts(), &outer);
    ScriptedPrompts inner;
    {
      ScopedPrompts install_inner(inner);
      prompts().show_info("T", "inner");
      EXPECT_EQ(inner.calls().size(), 1u);
    }
    EXPECT_EQ(&prompts(), &outer);
  }
  EXPECT_EQ(&prompts(), &production);
  // The message went to the innermost double alone; outer ones do not see it.
  EXPECT_TRUE(outer.calls().empty());
}

TEST(PromptsAccessTest, QtNameFilterWidensTheAllFilesPattern) {
  // As a wildcard "*.*" needs a dot in the name and would hide files such as README, so it becomes
  // "*".
  EXPECT_EQ(qt_name_filter({{"SGF files", "*.sgf"}, {"All files", "*.*"}}),
            "SGF files (*.sgf);;All files (*)");
  // Patterns are separated by blanks, and the doubled blank in the input comes out as one.
  EXPECT_EQ(qt_name_filter({{"Pictures", "*.pdf  *.svg"}}), "Pictures (*.pdf *.svg)");
  EXPECT_EQ(qt_name_filter({}), "");
}

// Runs `action` on the modal widget as soon as the production prompt shows it.
template <typename Widget, typename Action>
void when_shown(Action action) {
  // A zero timeout fires once an event loop runs, here the one the modal dialog starts. The action
  // is captured by copy because when_shown has returned by then.
  QTimer::singleShot(0, [action] {
    auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget());
    ASSERT_NE(widget, nullptr);
    action(widget);
  });
}

TEST(QtPromptsTest, YesNoBoxAnswersWithTheButtonPressed) {
  QtPrompts real;
  for (const bool press_yes : {true, false}) {
    QString shown_text;
    QMessageBox::Icon shown_icon = QMessageBox::NoIcon;
    // The references stay valid because the box opens and closes within the ask_yes_no call below.
    // Text and icon are copied out while it is still open.
    when_shown<QMessageBox>([&, press_yes](QMessageBox* box) {
      shown_text = box->text();
      shown_icon = box->icon();
      box->button(press_yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    EXPECT_EQ(real.ask_yes_no("Reset Settings", "Reset all Joseki settings to defaults?",
                              QuestionIcon::Warning),
              press_yes);
    EXPECT_EQ(shown_text.toStdString(), "Reset all Joseki settings to defaults?");
    EXPECT_EQ(shown_icon, QMessageBox::Warning);
  }
}

TEST(QtPromptsTest, SaveChooserAppendsTheDefaultSuffixAndCancelGivesNothing) {
  QtPrompts real;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  when_shown<QFileDialog>([&](QFileDialog* dialog) {
    // Pointing the dialog at the temporary folder fixes the full path expected below; the name
    // "board" has no suffix, so ".svg" must come from save_file.
    dialog->setDirectory(folder.path());
    dialog->selectFile("board");
    // accept() is protected in QFileDialog, so it is invoked by name through the meta-object
    // system.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const auto chosen = real.save_file("Export", {{"SVG pictures", "*.svg"}}, "svg");
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, (folder.path() + "/board.svg").toStdString());

  when_shown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(real.open_file("Select SGF File", {{"SGF files", "*.sgf"}}), std::nullopt);
}

}  // namespace
}  // namespace vemu
