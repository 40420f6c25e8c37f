// The mode selector of StudyMainWindow: the top panel with the language button, the title block
// and the grid of mode cards.
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/i18n/localization.h"
#include "gui/shell/shell_widgets.h"
#include "gui/shell/study_main_window.h"

namespace vemu {

using shell::named_font;
using shell::qs;

// Stacks the language panel, a separator, the title block and the card grid in main_frame_, which
// must be empty and without a layout; _show_mode_selector clears it just before. Translated texts
// are fetched here once and don't follow a later language change, so switching the language means
// building the selector again.
void StudyMainWindow::_build_selector() {
  auto* layout = new QVBoxLayout(main_frame_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Top panel with the language button at its right.
  auto* top_panel = new QFrame(main_frame_);
  top_panel->setObjectName("top_panel");
  top_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  top_panel->setLineWidth(1);
  // A child widget doesn't paint its palette's Window colour by default; without this the grey set
  // below would not show.
  top_panel->setAutoFillBackground(true);
  QPalette panel_palette = top_panel->palette();
  panel_palette.setColor(QPalette::Window, QColor("#f0f0f0"));
  top_panel->setPalette(panel_palette);
  auto* top_layout = new QHBoxLayout(top_panel);
  top_layout->setContentsMargins(10, 5, 10, 5);
  // The stretch in front takes up the free width and pushes the button to the right edge.
  top_layout->addStretch(1);
  auto* language = new QPushButton(qs(vemu::tr("language")), top_panel);
  language->setObjectName("language_button");
  language->setFont(named_font("Arial", 8, true));
  language->setCursor(Qt::PointingHandCursor);
  language->setFlat(true);
  // The style rule selects the button by its object name, so renaming the button without changing
  // the rule would lose the colours and padding.
  language->setStyleSheet(
      "QPushButton#language_button { background-color: #9b59b6; color: white; border: none; "
      "padding: 3px 10px; }");
  // A click destroys this very button, because the toggle rebuilds the selector. That works since
  // clear_frame detaches the old widgets at once but deletes them later, after the click handler
  // has returned.
  connect(language, &QPushButton::clicked, this, [this] { _toggle_language(); });
  top_layout->addWidget(language);
  layout->addWidget(top_panel);

  auto* separator = new QFrame(main_frame_);
  separator->setObjectName("top_separator");
  separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  separator->setFixedHeight(2);
  layout->addWidget(separator);

  // Title block.
  auto* title_block = new QWidget(main_frame_);
  title_block->setObjectName("title_block");
  auto* title_layout = new QVBoxLayout(title_block);
  title_layout->setContentsMargins(0, 10, 0, 10);
  title_layout->setSpacing(2);
  // The name is a literal and stays the same in both languages, unlike the subtitle below and the
  // window's title, which are translated.
  auto* title = new QLabel("Vemu Study", title_block);
  title->setObjectName("app_title");
  title->setFont(named_font("Arial", 18, true));
  title->setAlignment(Qt::AlignCenter);
  title_layout->addWidget(title);
  auto* subtitle = new QLabel(qs(vemu::tr("choose_mode")), title_block);
  subtitle->setObjectName("choose_mode_label");
  subtitle->setFont(named_font("Arial", 9));
  subtitle->setAlignment(Qt::AlignCenter);
  title_layout->addWidget(subtitle);
  layout->addWidget(title_block);

  // The cards: two rows of three cells, every row and column stretching alike. Each card keeps
  // 8 pixels around it inside the area's own 20 × 10 padding.
  auto* cards = new QWidget(main_frame_);
  cards->setObjectName("cards_area");
  auto* grid = new QGridLayout(cards);
  // The margins add the padding and a card's own 8 pixels: 20 + 8 = 28 at the sides, 10 + 8 = 18
  // above and below. Between two neighbouring cards both contribute, hence the spacing of 8 + 8 =
  // 16.
  grid->setContentsMargins(28, 18, 28, 18);
  grid->setSpacing(16);
  for (int row = 0; row < 2; ++row) {
    grid->setRowStretch(row, 1);
  }
  // Five cards fill six cells, leaving the last cell of the second row blank. The equal column
  // stretch shares spare width evenly, so that the second row lines up with the first.
  for (int column = 0; column < 3; ++column) {
    grid->setColumnStretch(column, 1);
  }
  // The short name becomes part of the object names in the card, so it has to differ from card to
  // card; the member function pointer is what the card's button runs.
  grid->addWidget(_build_card(cards, "games", vemu::tr("professional_games"), "📚",
                              vemu::tr("study_pro_games"), vemu::tr("game_features"),
                              vemu::tr("start_games_study"), &StudyMainWindow::_load_games_mode),
                  0, 0);
  grid->addWidget(_build_card(cards, "joseki", vemu::tr("joseki_patterns"), "🎯",
                              vemu::tr("study_joseki"), vemu::tr("joseki_features"),
                              vemu::tr("start_joseki_study"), &StudyMainWindow::_load_joseki_mode),
                  0, 1);
  grid->addWidget(_build_card(cards, "lessons", vemu::tr("joseki_lessons"), "🎓",
                              vemu::tr("study_lessons"), vemu::tr("lessons_features"),
                              vemu::tr("start_lessons"), &StudyMainWindow::_load_lessons_mode),
                  0, 2);
  grid->addWidget(_build_card(cards, "fuseki", vemu::tr("fuseki_opening"), "🎴",
                              vemu::tr("study_fuseki"), vemu::tr("fuseki_features"),
                              vemu::tr("start_fuseki_study"), &StudyMainWindow::_load_fuseki_mode),
                  1, 0);
  grid->addWidget(_build_card(cards, "problems", vemu::tr("go_problems"), "🧩",
                              vemu::tr("solve_problems"), vemu::tr("problems_features"),
                              vemu::tr("start_problems"), &StudyMainWindow::_load_problems_mode),
                  1, 1);
  // The grid alone has a stretch factor here, so extra window height goes to the cards and not to
  // the panel or title.
  layout->addWidget(cards, 1);
}

// One card. A card without an action shows vemu::tr("coming_soon") where the start button would be.
QWidget* StudyMainWindow::_build_card(QWidget* parent, const std::string& name,
                                      const std::string& title, const std::string& icon,
                                      const std::string& heading, const std::string& features,
                                      const std::string& button_text,
                                      void (StudyMainWindow::*action)()) {
  // The name "games" gives "card_games" for the box and "card_games_icon", "card_games_heading"
  // and "card_games_button" for parts of it. Code that looks widgets up by object name depends on
  // this pattern.
  const QString prefix = qs("card_" + name);
  auto* card = new QGroupBox(qs(title), parent);
  card->setObjectName(prefix);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(4);

  auto* icon_label = new QLabel(qs(icon), card);
  icon_label->setObjectName(prefix + "_icon");
  icon_label->setFont(named_font("Segoe UI Emoji", 44));
  icon_label->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon_label);

  auto* heading_label = new QLabel(qs(heading), card);
  heading_label->setObjectName(prefix + "_heading");
  heading_label->setFont(named_font("Arial", 13, true));
  heading_label->setAlignment(Qt::AlignCenter);
  heading_label->setWordWrap(true);
  layout->addWidget(heading_label);

  auto* features_label = new QLabel(qs(features), card);
  features_label->setObjectName(prefix + "_features");
  features_label->setFont(named_font("Arial", 9));
  // Two alignments work together: the lines are flush left within the label, while the label as a
  // block is centred in the card. A list of features thus keeps a straight left edge.
  features_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(features_label, 0, Qt::AlignHCenter);

  // The action decides between button and notice; when it is null, `button_text` goes unused.
  if (action != nullptr) {
    auto* start = new QPushButton(qs(button_text), card);
    start->setObjectName(prefix + "_button");
    start->setCursor(Qt::PointingHandCursor);
    // The pointer to member is captured by value and called on this window, so one connection
    // serves whichever mode the card starts. Starting a mode clears the frame that holds this
    // button, which again relies on the deletion being put off.
    connect(start, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    auto* button_row = new QHBoxLayout();
    button_row->setContentsMargins(12, 6, 12, 6);
    button_row->addWidget(start);
    layout->addLayout(button_row);
  } else {
    auto* soon = new QLabel(qs(vemu::tr("coming_soon")), card);
    soon->setObjectName(prefix + "_coming_soon");
    soon->setFont(named_font("Arial", 10, false, true));
    soon->setStyleSheet("color: #95a5a6;");
    soon->setAlignment(Qt::AlignCenter);
    layout->addWidget(soon);
  }
  // The stretch at the end absorbs the height left over, keeping the contents together at the top
  // when the grid makes the card taller than they need.
  layout->addStretch(1);
  return card;
}

}  // namespace vemu
