// SRHintsEditorDialog: one row of hint settings per repetition.
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/util/logging.h"
#include "gui/games/sr_dialogs.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

using shell::make_button;
using shell::named_font;
using shell::qs;

namespace {

// Fixes a widget's width to `chars` average characters of its font.
void width_in_chars(QWidget* widget, int chars) {
  // Measures with the font the widget has at this moment, so a font must be set before the call.
  // The 8 extra pixels are a margin: at an average width of 6, 10 characters give 6 * 10 + 8 = 68
  // pixels.
  widget->setFixedWidth(widget->fontMetrics().averageCharWidth() * chars + 8);
}

// Sets the font before the width, since the width is computed from it.
QLabel* column_label(QWidget* parent, const std::string& text, const QFont& font, int chars) {
  auto* label = new QLabel(qs(text), parent);
  label->setFont(font);
  width_in_chars(label, chars);
  return label;
}

}  // namespace

// The configuration is taken by value and moved into config_, so edits here cannot reach the
// caller's object except through on_apply. It has to be in place before _create_ui(), which makes
// one row for each of its repetitions.
SRHintsEditorDialog::SRHintsEditorDialog(QWidget* parent, SRHintConfig hint_config,
                                         ApplyCallback on_apply)
    : QDialog(parent), config_(std::move(hint_config)), on_apply_(std::move(on_apply)) {
  setObjectName("sr_hints_editor");
  setWindowTitle("SR Hints Configuration");
  setModal(true);
  resize(550, 450);
  _create_ui();
  center_over_parent(this);
}

void SRHintsEditorDialog::_create_ui() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 20, 20, 20);
  auto* heading = new QLabel("🎯 Hint Settings per Repetition", this);
  heading->setFont(named_font("Arial", 12, true));
  heading->setAlignment(Qt::AlignCenter);
  outer->addWidget(heading);
  auto* intro = new QLabel(
      "Configure hint size and number visibility for each repetition.\n"
      "Changes take effect immediately.",
      this);
  intro->setStyleSheet("color: gray;");
  intro->setAlignment(Qt::AlignCenter);
  outer->addWidget(intro);

  auto* box = new QGroupBox("Repetition Settings", this);
  auto* box_layout = new QVBoxLayout(box);
  box_layout->setContentsMargins(15, 15, 15, 15);
  auto* header = new QHBoxLayout();
  const QFont bold = named_font("Arial", 9, true);
  // The headings stand over the rows' columns: "Hint Region Size" over the number box and its
  // note, "Hide Numbers" over the check box.
  auto* rep_heading = column_label(box, "Rep", bold, 5);
  // The "#n" labels in the rows use bold Arial 10 while this heading uses 9, so the width is
  // recomputed from the rows' font; otherwise the columns to its right would drift out of line.
  rep_heading->setFixedWidth(QFontMetrics(named_font("Arial", 10, true)).averageCharWidth() * 5 +
                             8);
  header->addWidget(rep_heading);
  auto* size_heading = column_label(box, "Hint Region Size", bold, 15);
  // Adds up what a row puts under this heading: the number box (10 characters plus 8), the layout
  // spacing, and the note in Arial 8 (15 characters plus 8). With average widths of 6 and 5 and a
  // spacing of 6 that is 68 + 6 + 83 = 157 pixels. These numbers repeat those in
  // _create_setting_row() and must change with them.
  const int size_column = fontMetrics().averageCharWidth() * 10 + 8 + header->spacing() +
                          QFontMetrics(named_font("Arial", 8)).averageCharWidth() * 15 + 8;
  // Takes the larger of the two, so the heading text still fits when the row's parts are narrower.
  size_heading->setFixedWidth(std::max(size_heading->width(), size_column));
  header->addWidget(size_heading);
  header->addWidget(column_label(box, "Hide Numbers", bold, 15));
  header->addStretch(1);
  box_layout->addLayout(header);
  auto* line = new QFrame(box);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  box_layout->addWidget(line);

  auto* scroll = new QScrollArea(box);
  scroll->setObjectName("rows_area");
  // The height is fixed, so a configuration with many repetitions scrolls instead of making the
  // dialog taller.
  scroll->setFixedHeight(200);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* rows_widget = new QWidget(scroll);
  auto* rows = new QVBoxLayout(rows_widget);
  rows->setContentsMargins(0, 0, 0, 0);
  // Repetitions count from 1 while the widget vectors count from 0, so entry i belongs to
  // repetition i + 1 throughout this class.
  for (int rep = 1; rep <= config_.repetitions(); ++rep) {
    const auto [size, hide] = config_.get_hint_for_repetition(rep);
    _create_setting_row(rows_widget, rows, rep, size, hide);
  }
  // Takes up the spare height, so a few rows stay together at the top instead of spreading over
  // the area.
  rows->addStretch(1);
  // The rows' layout is already installed at this point, as QScrollArea requires for the content
  // to be shown. The scroll area now owns the widget.
  scroll->setWidget(rows_widget);
  box_layout->addWidget(scroll);
  outer->addWidget(box);
  outer->addStretch(1);

  auto* buttons = new QHBoxLayout();
  auto* save = make_button(this, "✓ Save & Apply", "save_button", 15, true);
  auto* defaults = make_button(this, "Reset to Defaults", "reset_defaults_button", 15, true);
  auto* cancel = make_button(this, "Cancel", "cancel_button", 15, true);
  buttons->addStretch(1);
  for (QPushButton* button : {save, defaults, cancel}) {
    // Keeps Enter in a number box from clicking a button, which could save or reset halfway
    // through an edit.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  outer->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, [this] { _save(); });
  connect(defaults, &QPushButton::clicked, this, [this] { _reset_defaults(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SRHintsEditorDialog::_create_setting_row(QWidget* parent, QVBoxLayout* rows, int rep_num,
                                              int region_size, bool hide_numbers) {
  auto* row = new QHBoxLayout();
  auto* label =
      column_label(parent, "#" + std::to_string(rep_num), named_font("Arial", 10, true), 5);
  label->setObjectName(qs("rep_label_" + std::to_string(rep_num)));
  row->addWidget(label);
  auto* size = new QSpinBox(parent);
  size->setObjectName(qs("rep_size_" + std::to_string(rep_num)));
  size->setAccessibleName(qs("Hint region size, repetition " + std::to_string(rep_num)));
  // A stored size outside 0 to 10 is clamped to the nearest limit: 12 appears as 10, and _save()
  // would then write 10 back.
  size->setRange(0, 10);
  size->setValue(region_size);
  width_in_chars(size, 10);
  row->addWidget(size);
  auto* hint = new QLabel("(0=none, 10=max)", parent);
  hint->setFont(named_font("Arial", 8));
  hint->setStyleSheet("color: gray;");
  width_in_chars(hint, 15);
  row->addWidget(hint);
  auto* hide = new QCheckBox("Hide after placing", parent);
  hide->setObjectName(qs("rep_hide_" + std::to_string(rep_num)));
  hide->setChecked(hide_numbers);
  row->addWidget(hide);
  row->addStretch(1);
  rows->addLayout(row);
  // Both vectors grow together, once per row, so they have equal length and one index reaches both
  // widgets of a repetition.
  sizes_.push_back(size);
  hides_.push_back(hide);
}

// Only fills rows that exist and adds or removes none, so config_ must cover the same number of
// repetitions as when the rows were built.
void SRHintsEditorDialog::show_config() {
  for (std::size_t i = 0; i < sizes_.size(); ++i) {
    const auto [size, hide] = config_.get_hint_for_repetition(static_cast<int>(i) + 1);
    sizes_[i]->setValue(size);
    hides_[i]->setChecked(hide);
  }
}

// Copies the widgets into config_ first, so the log line, the callback and config() all see the
// edited values. The dialog is accepted only after on_apply_ has returned.
void SRHintsEditorDialog::_save() {
  for (std::size_t i = 0; i < sizes_.size(); ++i) {
    config_.update_hint(static_cast<int>(i) + 1, sizes_[i]->value(), hides_[i]->isChecked());
  }
  log("sr_dialogs").info("SR hint configuration saved: {}", config_.to_json());
  if (on_apply_) {
    on_apply_(config_);
  }
  accept();
}

void SRHintsEditorDialog::_reset_defaults() {
  // The values in this question are plain text and do not come from SRHintConfig, so a change to
  // the defaults has to be made here as well.
  if (!prompts().ask_yes_no("Reset to Defaults?",
                            "Reset all hint settings to default values?\n\n"
                            "Rep 1: region=5, hide numbers\n"
                            "Rep 2: region=7, hide numbers\n"
                            "Rep 3: region=8, hide numbers\n"
                            "Rep 4: region=10, show numbers\n"
                            "Rep 5: region=0, hide numbers",
                            QuestionIcon::Question)) {
    return;
  }
  // The new configuration is built from the old one's repetition count, which keeps it matched to
  // the existing rows. If the student then cancels, the defaults remain in this dialog's copy
  // only.
  config_ = SRHintConfig(config_.repetitions());
  show_config();
}

}  // namespace vemu
