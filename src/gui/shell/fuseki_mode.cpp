/*
 * Builds a two-column study panel inside a frame owned by the caller and swaps the description
 * text when a category button is clicked. The constructor lays out everything at once; after that,
 * control runs from a button through _show_category to category_text and into the description
 * area. The board side holds a placeholder and disabled buttons, with no handlers connected to
 * them. destroy empties the frame but leaves the mode object alive, so the widget pointers are
 * reset there.
 */
#include "gui/shell/fuseki_mode.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/util/logging.h"
#include "gui/shell/shell_widgets.h"

namespace vemu {

using shell::make_button;
using shell::qs;

FusekiMode::FusekiMode(QWidget* parent_frame, nlohmann::json settings)
    : QObject(parent_frame), parent_frame_(parent_frame), settings_(std::move(settings)) {
  setObjectName("fuseki_mode");
  _build();
  log("fuseki_mode").info("FusekiMode initialized");
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The order sets both the button order and the object names: the second label, "⚡ Diagonal
// Fuseki", belongs to fuseki_category_1, and inserting a label shifts the names after it.
const std::vector<std::string>& FusekiMode::category_labels() {
  static const std::vector<std::string> labels = {
      "📐 Parallel Fuseki",   "⚡ Diagonal Fuseki", "🎯 Chinese Opening",
      "🗾 Kobayashi Opening", "⭐ Sanrensei",       "🔷 Low Chinese",
      "📊 High Chinese",      "🎪 Mini Chinese",    "🌟 Other Pro Patterns"};
  return labels;
}

std::string FusekiMode::welcome_text() {
  return "Study Fuseki - Opening Strategies\n"
         "\n"
         "Select a category from the list above to begin studying fuseki patterns.\n"
         "\n"
         "Fuseki (布石) refers to the opening stage of a Go game, where players establish their "
         "initial framework and territorial influence.\n"
         "\n"
         "Features:\n"
         "• Study common professional fuseki patterns\n"
         "• Learn opening principles\n"
         "• Understand territorial frameworks (moyo)\n"
         "• Practice strategic decision-making\n"
         "• Review with spaced repetition\n"
         "\n"
         "Coming soon:\n"
         "- Pattern database with 100+ fuseki\n"
         "- Interactive board visualization\n"
         "- AI analysis integration\n"
         "- Pro game examples";
}

// Does no lookup, so it accepts any string and inserts it twice, emoji included: "⭐ Sanrensei"
// gives "Category: ⭐ Sanrensei" and "Collection of ⭐ Sanrensei patterns".
std::string FusekiMode::category_text(const std::string& label) {
  return "Category: " + label +
         "\n"
         "\n"
         "This feature is under development.\n"
         "\n"
         "Future implementation will include:\n"
         "• Collection of " +
         label +
         " patterns\n"
         "• Step-by-step explanations\n"
         "• Pro game examples\n"
         "• Practice exercises\n"
         "• Strategic principles\n"
         "\n"
         "Database preparation in progress...";
}

void FusekiMode::_build() {
  // Passing the frame installs this as its top-level layout. A widget can have only one, which is
  // why the frame must arrive without a layout.
  auto* outer = new QHBoxLayout(parent_frame_);
  outer->setContentsMargins(10, 10, 10, 10);
  outer->setSpacing(5);

  // Left column: categories over the description.
  auto* left = new QVBoxLayout();
  auto* categories = new QGroupBox("Fuseki Categories", parent_frame_);
  categories->setObjectName("fuseki_categories");
  auto* category_layout = new QVBoxLayout(categories);
  category_layout->setContentsMargins(10, 10, 10, 10);
  category_layout->setSpacing(2);
  int index = 0;
  for (const std::string& label : category_labels()) {
    QPushButton* button =
        make_button(categories, label, QString("fuseki_category_%1").arg(index++), 25, true);
    // The label is captured by value, so each button carries its own copy of the text. With `this`
    // as the context object, the connection ends when the mode is destroyed.
    connect(button, &QPushButton::clicked, this, [this, label] { _show_category(label); });
    category_layout->addWidget(button);
  }
  left->addWidget(categories);

  auto* info = new QGroupBox("Pattern Info", parent_frame_);
  info->setObjectName("fuseki_pattern_info");
  auto* info_layout = new QVBoxLayout(info);
  info_layout->setContentsMargins(10, 10, 10, 10);
  description_ = shell::make_description_area(info, "fuseki_description", 15, 40);
  description_->setPlainText(qs(welcome_text()));
  info_layout->addWidget(description_);
  // The stretch of 1 gives spare height to the description, while the category box above keeps its
  // natural height.
  left->addWidget(info, 1);
  outer->addLayout(left, 1);

  // Right column: the board area and its disabled controls.
  auto* display = new QGroupBox("Board Display", parent_frame_);
  display->setObjectName("fuseki_board_display");
  auto* display_layout = new QVBoxLayout(display);
  display_layout->setContentsMargins(10, 10, 10, 10);
  board_frame_ = new QWidget(display);
  board_frame_->setObjectName("fuseki_board_frame");
  auto* board_layout = new QVBoxLayout(board_frame_);
  board_layout->addWidget(
      shell::make_board_placeholder(board_frame_, "🎴\n\nBoard Display\n\n(Coming Soon)"));
  display_layout->addWidget(board_frame_, 1);
  display_layout->addSpacing(10);

  auto* navigation = new QHBoxLayout();
  int nav_index = 0;
  for (const char* text : {"⏮ First", "◀ Prev", "Next ▶", "Last ⏭"}) {
    navigation->addWidget(
        make_button(display, text, QString("fuseki_nav_%1").arg(nav_index++), 10, false));
  }
  display_layout->addLayout(navigation);
  auto* study_row = new QHBoxLayout();
  int study_index = 0;
  for (const char* text : {"📖 Study Mode", "🎯 Practice", "🎓 Quiz"}) {
    study_row->addWidget(
        make_button(display, text, QString("fuseki_study_%1").arg(study_index++), 15, false));
  }
  display_layout->addLayout(study_row);
  // The same stretch as the left column, so the two share spare width equally.
  outer->addWidget(display, 1);
}

void FusekiMode::_show_category(const std::string& label) {
  // destroy sets this pointer to null, and a call after that must neither touch the deleted widget
  // nor log a selection.
  if (description_ == nullptr) {
    return;
  }
  description_->setPlainText(qs(category_text(label)));
  log("fuseki_mode").info("Category selected: {}", label);
}

// The QPointer turns null if the frame was deleted first, and the clearing is then skipped.
void FusekiMode::destroy() {
  if (parent_frame_) {
    shell::clear_frame(parent_frame_);
  }
  // These are raw pointers that do not notice the deletion of their widgets. Resetting them makes
  // the accessors return null and lets _show_category detect the state.
  description_ = nullptr;
  board_frame_ = nullptr;
  log("fuseki_mode").info("FusekiMode destroyed");
}

}  // namespace vemu
