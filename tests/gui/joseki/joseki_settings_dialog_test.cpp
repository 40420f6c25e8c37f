/*
 * Drives the joseki settings dialog through its named widgets and checks what reaches the caller
 * and the menu. Each test opens the dialog with some settings, changes controls and then ends it
 * with _ok() or _cancel(). OK passes a complete set of values to a callback that stores them in
 * applied_, so an empty applied_ means that nothing was handed over. Prompts are scripted, which
 * lets a refused number be checked without a real message box.
 */
#include "gui/joseki/joseki_settings_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <optional>

#include "gui/toolkit/scripted_prompts.h"

namespace vemu {
namespace {

class JosekiSettingsDialogTest : public ::testing::Test {
 protected:
  // Each call replaces the previous dialog, so references and widgets from an earlier one are no
  // longer valid. The menu action is set to checked first, which gives every dialog the same
  // starting state.
  JosekiSettingsDialog& open(nlohmann::ordered_json settings = nlohmann::ordered_json::object()) {
    coordinates_.setCheckable(true);
    coordinates_.setChecked(true);
    dialog_.emplace(nullptr, settings, JosekiMenuEntries{&coordinates_, nullptr, nullptr, nullptr},
                    [this](const nlohmann::ordered_json& values) { applied_ = values; });
    return *dialog_;
  }

  // A setting shown on two tabs has one widget on each, told apart by the suffix "@hints" or
  // "@replay".
  template <typename T>
  T* find(const char* name) {
    T* widget = dialog_->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  ScriptedPrompts prompts_;
  ScopedPrompts scoped_{prompts_};
  QAction coordinates_{"Show Coordinates"};
  // Declared after the action and the prompts, so it is destroyed before them and they outlive the
  // dialog that uses them.
  std::optional<JosekiSettingsDialog> dialog_;
  std::optional<nlohmann::ordered_json> applied_;
};

TEST_F(JosekiSettingsDialogTest, ReplayControlsOfBothTabsAreOneSetting) {
  open({{"replay_max_attempts", 3}, {"replay_hint_region", true}, {"label_style", "dots"}});
  // The link works both ways: this change starts on the hints tab, the next one on the replay tab.
  find<QSpinBox>("replay_max_attempts@hints")->setValue(7);
  EXPECT_EQ(find<QSpinBox>("replay_max_attempts@replay")->value(), 7);
  find<QCheckBox>("replay_hint_region@replay")->setChecked(false);
  EXPECT_FALSE(find<QCheckBox>("replay_hint_region@hints")->isChecked());
  find<QCheckBox>("replay_show_wrong_click@hints")->setChecked(false);
  find<QRadioButton>("replay_corner:top-right")->setChecked(true);

  dialog_->_ok();
  ASSERT_TRUE(applied_.has_value());
  EXPECT_EQ((*applied_)["replay_max_attempts"], 7);
  EXPECT_EQ((*applied_)["replay_hint_region"], false);
  EXPECT_EQ((*applied_)["replay_show_wrong_click"], false);
  EXPECT_EQ((*applied_)["replay_corner"], "top-right");
  // Untouched controls hand back what they were opened with (or the default).
  EXPECT_EQ((*applied_)["label_style"], "dots");
  EXPECT_EQ((*applied_)["guess_play_as"], "black");
  // OK returns every known key, not just the three passed in or the ones changed.
  EXPECT_EQ(applied_->size(), JosekiSettingsDialog::keys().size());
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
}

TEST_F(JosekiSettingsDialogTest, NumberFieldWithoutANumberKeepsTheDialogOpen) {
  // Covers no text, no number, and numbers on either side of the accepted values: 11 and 0 are
  // refused, 5 and 7 pass.
  for (const char* text : {"", "abc", "11", "0"}) {
    SCOPED_TRACE(text);
    prompts_.clear();
    // The previous round ended with an accepted 5, which would otherwise look like a result of
    // this one.
    applied_.reset();
    open();
    dialog_->show();
    auto* field = find<QSpinBox>("replay_max_attempts@replay");
    // Typing into the inner line edit gets the bad text in; setValue() would clamp a number to the
    // range.
    field->findChild<QLineEdit*>()->setText(text);

    dialog_->_ok();
    EXPECT_FALSE(applied_.has_value());
    EXPECT_TRUE(dialog_->isVisible());
    // The tab index counts from 0, so the fourth tab, which holds the refused field, is in front.
    EXPECT_EQ(find<QTabWidget>("settings_tabs")->currentIndex(), 3);
    ASSERT_EQ(prompts_.calls().size(), 1u);
    EXPECT_EQ(prompts_.last().kind, PromptKind::Warning);
    EXPECT_NE(prompts_.last().text.find("Max attempts before showing exact position:"),
              std::string::npos);
    EXPECT_NE(prompts_.last().text.find("Replay Joseki"), std::string::npos);

    field->setValue(5);
    dialog_->_ok();
    ASSERT_TRUE(applied_.has_value());
    EXPECT_EQ((*applied_)["replay_max_attempts"], 5);
  }
}

TEST_F(JosekiSettingsDialogTest, GeneralControlsMoveTheMenuAndCancelPutsItBack) {
  open({{"show_coordinates", true}});
  // The menu action follows the check box at once, before OK, so Cancel has to restore the state
  // it had on opening.
  find<QCheckBox>("show_coordinates")->setChecked(false);
  EXPECT_FALSE(coordinates_.isChecked());
  dialog_->_cancel();
  EXPECT_TRUE(coordinates_.isChecked());
  EXPECT_FALSE(applied_.has_value());
  EXPECT_EQ(dialog_->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace vemu
