/*
 * Builds a problem training panel in a frame owned by the caller: difficulty choice, problem
 * types, statistics and description on the left, a board placeholder with disabled buttons on the
 * right. The difficulty radio buttons are the only controls connected to a handler; a click
 * records the level and replaces the description text. The text functions work only from their
 * arguments, apart from the widgets. destroy empties the frame and resets the widget pointers,
 * after which a difficulty change is still recorded and logged but no longer displayed.
 */
#include "gui/shell/problems_mode.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "core/util/logging.h"
#include "gui/shell/shell_widgets.h"

namespace vemu {

using shell::make_button;
using shell::named_font;
using shell::qs;

namespace {

// Adds a row of disabled buttons of `width_chars` characters, named "<prefix>_<index>".
void add_disabled_row(QWidget* parent, QVBoxLayout* layout, const std::vector<const char*>& texts,
                      int width_chars, const QString& prefix) {
  auto* row = new QHBoxLayout();
  // The counter restarts for each row, so the prefix has to differ between rows to keep object
  // names unique: "problems_nav" with four texts gives problems_nav_0 to problems_nav_3.
  int index = 0;
  for (const char* text : texts) {
    row->addWidget(
        make_button(parent, text, QString("%1_%2").arg(prefix).arg(index++), width_chars, false));
  }
  // The row is created without a parent; adding it here passes its ownership to the column layout.
  layout->addLayout(row);
}

}  // namespace

// The object is a child of the frame and is destroyed with it. The frame must not have a layout
// yet, because _build installs one.
ProblemsMode::ProblemsMode(QWidget* parent_frame, nlohmann::json settings)
    : QObject(parent_frame), parent_frame_(parent_frame), settings_(std::move(settings)) {
  setObjectName("problems_mode");
  _build();
  log("problems_mode").info("ProblemsMode initialized");
}

// Each pair holds the text shown on the radio button and a short value. The value names the
// button, is stored as the current difficulty and appears in the description, so changing it
// affects all three. The first entry is the one preselected in _build_left.
const std::vector<std::pair<std::string, std::string>>& ProblemsMode::difficulty_levels() {
  static const std::vector<std::pair<std::string, std::string>> levels = {
      {"🟢 Beginner (30-25 kyu)", "Beginner"},         {"🔵 Elementary (25-20 kyu)", "Elementary"},
      {"🟡 Intermediate (20-15 kyu)", "Intermediate"}, {"🟠 Advanced (15-10 kyu)", "Advanced"},
      {"🔴 Dan Level (10 kyu - 1 dan)", "Dan"},           {"⚫ Expert (1 dan+)", "Expert"}};
  return levels;
}

std::string ProblemsMode::welcome_text() {
  return "Solve Problems - Tsumego Training\n"
         "\n"
         "Select a difficulty level and problem type to begin.\n"
         "\n"
         "Tsumego (詰碁) are Go problems focusing on life and death situations. Solving tsumego "
         "is essential for improving reading ability and tactical skills.\n"
         "\n"
         "Problem Types:\n"
         "• Life & Death: Save or kill groups\n"
         "• Capturing Race: Win the semeai\n"
         "• Tesuji: Find the brilliant move\n"
         "• Ko: Handle ko situations\n"
         "• Endgame: Maximize territory\n"
         "\n"
         "Features:\n"
         "✓ Progressive difficulty system\n"
         "✓ Hint system with varying levels\n"
         "✓ Solution explanations\n"
         "✓ Spaced repetition review\n"
         "✓ Performance tracking\n"
         "\n"
         "Coming soon:\n"
         "- Problem database with 1000+ problems\n"
         "- Interactive solving interface\n"
         "- AI-powered hints\n"
         "- Daily problem challenges";
}

// The name appears as given in the heading and in lower case inside the sentence: "Dan" gives
// "Difficulty: Dan" and "suitable for dan players".
std::string ProblemsMode::difficulty_text(const std::string& difficulty) {
  std::string lower = difficulty;
  // std::tolower is defined only for unsigned char values and EOF, so the parameter type keeps a
  // negative char from reaching it.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "Difficulty: " + difficulty +
         "\n"
         "\n"
         "Problem database is being prepared.\n"
         "\n"
         "This level will include problems suitable for " +
         lower +
         " players.\n"
         "\n"
         "Stay tuned for the complete problem collection!";
}

std::string ProblemsMode::statistics_text(int solved, int attempts) {
  // Multiplying before the integer division keeps the percentage: 2 solved in 3 attempts gives 200
  // / 3 = 66, rounded down, whereas 2 / 3 first would give 0. With no attempts the rate is 0,
  // which avoids dividing by zero.
  const int rate = attempts > 0 ? solved * 100 / attempts : 0;
  return "Problems Solved: " + std::to_string(solved) + "\nAttempts: " + std::to_string(attempts) +
         "\nSuccess Rate: " + std::to_string(rate) + "%";
}

void ProblemsMode::_build() {
  auto* outer = new QHBoxLayout(parent_frame_);
  outer->setContentsMargins(10, 10, 10, 10);
  outer->setSpacing(5);
  auto* left = new QWidget(parent_frame_);
  left->setObjectName("problems_left_column");
  _build_left(left);
  // No stretch here, while the right column gets 1, so widening the window enlarges the board
  // side.
  outer->addWidget(left);
  auto* right = new QWidget(parent_frame_);
  right->setObjectName("problems_right_column");
  _build_right(right);
  outer->addWidget(right, 1);
}

// Stacks four boxes from top to bottom and fills the members that the handler and destroy use
// later: the button group, the statistics label and the description area.
void ProblemsMode::_build_left(QWidget* column) {
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* levels = new QGroupBox("Difficulty Level", column);
  levels->setObjectName("problems_difficulty");
  auto* levels_layout = new QVBoxLayout(levels);
  // Owned by the difficulty box, so it disappears with that box when the frame is cleared.
  difficulty_group_ = new QButtonGroup(levels);
  int index = 0;
  for (const auto& [label, value] : difficulty_levels()) {
    auto* radio = new QRadioButton(qs(label), levels);
    radio->setObjectName(qs("difficulty_" + value));
    // Must run before the index is advanced by addButton below, so that only the first level
    // starts checked. The ids then run from 0 to 5 in list order.
    radio->setChecked(index == 0);
    difficulty_group_->addButton(radio, index++);
    // `clicked` is emitted by a user's click and not by setChecked, so preselecting the first
    // level leaves the welcome text in place. The init-capture copies the string, since C++17 does
    // not allow a structured binding to be captured by name.
    connect(radio, &QRadioButton::clicked, this,
            [this, value = value] { _on_difficulty_changed(value); });
    levels_layout->addWidget(radio);
  }
  layout->addWidget(levels);

  auto* types = new QGroupBox("Problem Type", column);
  types->setObjectName("problems_type");
  auto* types_layout = new QVBoxLayout(types);
  types_layout->setSpacing(2);
  int type_index = 0;
  for (const char* text : {"💀 Life & Death", "⚔️ Capturing Race (Semeai)",
                           "✨ Tesuji (Skillful Moves)", "🎯 Ko Problems", "📐 Endgame",
                           "🛡️ Defense Problems", "⚡ Attack Problems", "🔍 Find the Move"}) {
    types_layout->addWidget(
        make_button(types, text, QString("problem_type_%1").arg(type_index++), 25, false));
  }
  layout->addWidget(types);

  auto* statistics = new QGroupBox("Session Statistics", column);
  statistics->setObjectName("problems_session_statistics");
  auto* statistics_layout = new QVBoxLayout(statistics);
  // The label holds text formatted from the counters at this moment; it does not follow them, so a
  // changed counter needs a new setText.
  statistics_label_ = new QLabel(qs(statistics_text(solved_count_, attempts_)), statistics);
  statistics_label_->setObjectName("problems_statistics");
  statistics_label_->setFont(named_font("Arial", 10));
  statistics_label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  statistics_layout->addWidget(statistics_label_);
  layout->addWidget(statistics);

  auto* description_box = new QGroupBox("Problem Description", column);
  description_box->setObjectName("problems_description_box");
  auto* description_layout = new QVBoxLayout(description_box);
  description_ = shell::make_description_area(description_box, "problems_description", 10, 40);
  description_->setPlainText(qs(welcome_text()));
  description_layout->addWidget(description_);
  // Only the description stretches, so it takes the height that the three boxes above leave over.
  layout->addWidget(description_box, 1);
}

// Places the title, the board frame and three rows of disabled buttons in one box. The frame alone
// has a stretch factor, so it absorbs spare height and the rows stay at the bottom.
void ProblemsMode::_build_right(QWidget* column) {
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* board_box = new QGroupBox("Problem Board", column);
  board_box->setObjectName("problems_board_box");
  auto* board_layout = new QVBoxLayout(board_box);

  auto* title = new QLabel("No problem loaded", board_box);
  title->setObjectName("problems_board_title");
  title->setFont(named_font("Arial", 12, true));
  title->setStyleSheet("color: gray;");
  title->setAlignment(Qt::AlignCenter);
  board_layout->addWidget(title);

  board_frame_ = new QWidget(board_box);
  board_frame_->setObjectName("problems_board_frame");
  auto* frame_layout = new QVBoxLayout(board_frame_);
  frame_layout->addWidget(
      shell::make_board_placeholder(board_frame_, "🧩\n\nProblem Board\n\n(Coming Soon)"));
  board_layout->addWidget(board_frame_, 1);

  add_disabled_row(board_box, board_layout, {"⏮ First", "◀ Previous", "Next ▶", "Random 🎲"}, 12,
                   "problems_nav");
  add_disabled_row(board_box, board_layout, {"💡 Hint", "✓ Check", "👁️ Solution", "🔄 Reset"},
                   12, "problems_action");
  add_disabled_row(board_box, board_layout, {"📚 Load Set", "🎓 Review Wrong", "📊 Statistics"}, 18,
                   "problems_set");
  layout->addWidget(board_box, 1);
}

// The level is stored and logged before the widget check, so both happen even after destroy. Only
// the text update needs a live description area.
void ProblemsMode::_on_difficulty_changed(const std::string& difficulty) {
  current_difficulty_ = difficulty;
  log("problems_mode").info("Difficulty changed to: {}", difficulty);
  if (description_ != nullptr) {
    description_->setPlainText(qs(difficulty_text(difficulty)));
  }
}

// Skips the clearing when the frame has already been deleted, which the QPointer shows by being
// null.
void ProblemsMode::destroy() {
  if (parent_frame_) {
    shell::clear_frame(parent_frame_);
  }
  // The widgets went with the frame's contents and raw pointers are not cleared by Qt, so they are
  // reset by hand. The handler above relies on the null description.
  description_ = nullptr;
  board_frame_ = nullptr;
  difficulty_group_ = nullptr;
  statistics_label_ = nullptr;
  log("problems_mode").info("ProblemsMode destroyed");
}

}  // namespace vemu
