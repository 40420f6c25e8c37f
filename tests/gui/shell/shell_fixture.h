#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/i18n/localization.h"
#include "gui/shell/study_main_window.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"

namespace vemu::testing {

// The text a button shows: its label with the mnemonic escape "&&" read as "&".
inline std::string shown_text(const QAbstractButton* button) {
  return button->text().replace("&&", "&").toStdString();
}

// A shell test: HOME points at a fresh temporary folder (so the language file is the test's own),
// the scripted prompts and the manual scheduler are installed, the language starts as English,
// and the process exit is a recorder. Afterwards the language is English again and the real HOME
// is back.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    if (const char* home = std::getenv("HOME")) {
      saved_home_ = home;
    }
    setenv("HOME", home_.path().toUtf8().constData(), 1);
    Localization::set_language("en");
  }

  void TearDown() override {
    delete window_.data();
    flush_deletions();
    Localization::set_language("en");
    if (saved_home_) {
      setenv("HOME", saved_home_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }

  // Creates the window under test with the recording exit.
  StudyMainWindow& open_window() {
    window_ = new StudyMainWindow(nullptr, [this](int status) { exits_.push_back(status); });
    return *window_;
  }

  // Runs the deletions the window scheduled (destroyed frames, a closed window).
  static void flush_deletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  template <typename T = QWidget>
  T* find(const QString& name) const {
    return window_ ? window_->findChild<T*>(name) : nullptr;
  }

  std::string text_of(const QString& name) const {
    if (auto* label = find<QLabel>(name)) {
      return label->text().toStdString();
    }
    if (auto* button = find<QAbstractButton>(name)) {
      return shown_text(button);
    }
    ADD_FAILURE() << "no label or button named " << name.toStdString();
    return {};
  }

  void click(const QString& name) {
    auto* button = find<QAbstractButton>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
  }

  std::filesystem::path language_file() const {
    return std::filesystem::path(home_.path().toStdString()) / ".vemu" / "language_config.json";
  }

  QTemporaryDir home_;
  std::optional<std::string> saved_home_;
  ScriptedPrompts prompts_;
  ScopedPrompts prompts_installed_{prompts_};
  ManualScheduler scheduler_;
  ScopedScheduler scheduler_installed_{scheduler_};
  QPointer<StudyMainWindow> window_;
  std::vector<int> exits_;
};

}  // namespace vemu::testing
