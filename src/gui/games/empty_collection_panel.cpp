/*
 * Fills the place of the game list when there is nothing to list, either with an offer to import
 * games or with a note that the filter matches none. Both parts are built once in the constructor,
 * and show_offer and show_no_match then switch between them, hiding one as they show the other.
 * The panel imports nothing itself: its four buttons run the callbacks in the Actions it was
 * given.
 */
#include "gui/games/empty_collection_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/shell/shell_widgets.h"
#include "storage/games/classic_games.h"

namespace vemu {

using shell::make_button;
using shell::named_font;
using shell::qs;

EmptyCollectionPanel::EmptyCollectionPanel(QWidget* parent, Actions actions)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName("empty_collection_panel");
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);

  offer_ = new QWidget(this);
  offer_->setObjectName("first_start_offer");
  auto* offer = new QVBoxLayout(offer_);
  offer->setSpacing(10);
  offer->setContentsMargins(0, 0, 0, 0);

  auto* heading = new QLabel("Your game collection is empty", offer_);
  heading->setObjectName("first_start_heading");
  heading->setFont(named_font("Arial", 14, true));
  heading->setAlignment(Qt::AlignCenter);
  offer->addWidget(heading);

  auto* welcome = new QLabel(
      "Start with the classic professional games that come with Vemu Study: public-domain "
      "records from Honinbo Dosaku and Shusaku to Go Seigen and AlphaGo. Or bring your own "
      "SGF files.",
      offer_);
  welcome->setObjectName("first_start_text");
  welcome->setWordWrap(true);
  welcome->setAlignment(Qt::AlignCenter);
  welcome->setFont(named_font("Arial", 10));
  offer->addWidget(welcome);

  classics_button_ =
      make_button(offer_, "Import the classic games", "import_classics_button", 0, true);
  classics_button_->setFont(named_font("Arial", 11, true));
  // Read after the larger font is set, so the height hint already includes it; the 10 pixels come
  // on top of that.
  classics_button_->setMinimumHeight(classics_button_->sizeHint().height() + 10);
  auto* classics_row = new QHBoxLayout;
  classics_row->addStretch(1);
  classics_row->addWidget(classics_button_);
  classics_row->addStretch(1);
  offer->addLayout(classics_row);

  problem_label_ = new QLabel(offer_);
  problem_label_->setObjectName("classics_problem");
  // Plain text keeps Qt from treating characters such as < in the message as markup.
  problem_label_->setTextFormat(Qt::PlainText);
  problem_label_->setWordWrap(true);
  problem_label_->setAlignment(Qt::AlignCenter);
  problem_label_->setStyleSheet("color: #b03030;");
  problem_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  problem_label_->hide();
  offer->addWidget(problem_label_);

  auto* own = new QLabel("Or import your own games:", offer_);
  own->setAlignment(Qt::AlignCenter);
  offer->addSpacing(6);
  offer->addWidget(own);
  auto* imports = new QHBoxLayout;
  imports->addStretch(1);
  QPushButton* file = make_button(offer_, "Import SGF File...", "offer_import_file", 0, true);
  QPushButton* folder = make_button(offer_, "Import Folder...", "offer_import_folder", 0, true);
  QPushButton* zip = make_button(offer_, "Import ZIP Archive...", "offer_import_zip", 0, true);
  for (QPushButton* button : {file, folder, zip}) imports->addWidget(button);
  imports->addStretch(1);
  offer->addLayout(imports);

  auto* later = new QLabel(
      "The File menu keeps these imports, with \"Import the Classic Games...\" for later.", offer_);
  later->setAlignment(Qt::AlignCenter);
  later->setWordWrap(true);
  later->setFont(named_font("Arial", 8));
  later->setStyleSheet("color: #666666;");
  offer->addWidget(later);

  no_match_label_ = new QLabel(this);
  no_match_label_->setObjectName("no_match_label");
  // The label repeats the user's filter, so a filter like <b> has to appear as typed and not as
  // formatting.
  no_match_label_->setTextFormat(Qt::PlainText);
  no_match_label_->setAlignment(Qt::AlignCenter);
  no_match_label_->setWordWrap(true);
  no_match_label_->setFont(named_font("Arial", 11));
  no_match_label_->setStyleSheet("color: #555555;");
  no_match_label_->hide();

  // The spare height is split 1 to 2 above and below: of 300 free pixels, 100 go above the
  // content, which therefore sits higher than the middle.
  layout->addStretch(1);
  layout->addWidget(offer_);
  layout->addWidget(no_match_label_);
  layout->addStretch(2);

  // The returned lambda refers to the std::function it was given, so the connections must pass the
  // actions_ members, which live as long as the panel, and not the constructor's argument, which
  // has been moved from. The test lets an action be left empty, as calling an empty std::function
  // throws.
  auto call = [](const std::function<void()>& action) {
    return [&action] {
      if (action) action();
    };
  };
  connect(classics_button_, &QPushButton::clicked, this, call(actions_.import_classics));
  connect(file, &QPushButton::clicked, this, call(actions_.import_file));
  connect(folder, &QPushButton::clicked, this, call(actions_.import_folder));
  connect(zip, &QPushButton::clicked, this, call(actions_.import_zip));
}

void EmptyCollectionPanel::show_offer(const ClassicGames& classics) {
  no_match_label_->hide();
  offer_->show();
  // The button text, its enabled state and the problem label are set in both branches, so the
  // offer can be shown again after the classic games have become available or unavailable.
  if (classics.available()) {
    classics_button_->setText(
        QString("Import the classic games (%1 games)").arg(classics.game_count));
    classics_button_->setEnabled(true);
    problem_label_->hide();
  } else {
    classics_button_->setText("Import the classic games");
    classics_button_->setEnabled(false);
    // Relies on problem holding a text whenever available() is false, as it is dereferenced here
    // without another test.
    problem_label_->setText(qs(*classics.problem));
    problem_label_->show();
  }
}

void EmptyCollectionPanel::show_no_match(const QString& filter) {
  offer_->hide();
  // There is a single arg() call, so a filter that itself contains %1 is inserted as it is and not
  // replaced again.
  no_match_label_->setText(QString("No game matches '%1'").arg(filter));
  no_match_label_->show();
}

// isHidden() reflects only the offer's own hide and show calls. isVisible() would also be false
// while the panel or its window is not on the screen.
bool EmptyCollectionPanel::offer_shown() const { return !offer_->isHidden(); }

}  // namespace vemu
