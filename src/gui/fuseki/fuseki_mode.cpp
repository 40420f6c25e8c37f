/*
 * Builds the fuseki study screen and feeds it from the game collection. The constructor creates
 * the widgets, then opens the databases, shows stored category counts if they are current, and
 * starts a loader for the rest. When the loader reports back, its catalog becomes the facts, the
 * summaries and the position source, and ready_ then enables the study buttons. A category is
 * known by its place in category_labels(); the rules, the summaries, the buttons and
 * fuseki::Category are all indexed by that same order. Teardown stops the loader and the quiz
 * timer before the widgets go.
 */
#include "gui/fuseki/fuseki_mode.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "core/util/logging.h"
#include "gui/games/study_games_main_window.h"
#include "gui/shell/shell_widgets.h"
#include "storage/fuseki/index_position_source.h"
#include "storage/games/games_database.h"
#include "storage/games/study_database.h"

namespace vemu {

using shell::make_button;
using shell::qs;

namespace {

spdlog::logger& mode_log() { return log("fuseki_mode"); }

// Formats a share with one decimal, so 1 of 3 becomes "33.3%". A whole of zero or less gives a
// dash, which avoids the division; 100.0 comes first to keep the arithmetic in floating point.
std::string percent(int part, int whole) {
  if (whole <= 0) {
    return "–";
  }
  return fmt::format("{:.1f}%", 100.0 * part / whole);
}

}  // namespace

// The widgets must exist before _open_stores() runs, because it writes to the feedback label, the
// category buttons and the quiz button, even when opening fails.
FusekiMode::FusekiMode(QWidget* parent_frame, nlohmann::json settings, FusekiModeOptions options)
    : QObject(parent_frame),
      parent_frame_(parent_frame),
      settings_(std::move(settings)),
      options_(std::move(options)) {
  setObjectName("fuseki_mode");
  _build();
  _open_stores();
  mode_log().info("FusekiMode initialized");
}

// The quiz timer is cancelled so that it cannot fire into a destroyed object. The loader is
// deleted here, which waits for its worker, because its callbacks capture this; left to QObject's
// child cleanup, it would outlive the members those callbacks use.
FusekiMode::~FusekiMode() {
  scheduler().cancel(quiz_timer_);
  delete loader_.data();
}

// The order is a contract: a label's position is cast to fuseki::Category and also indexes kRules,
// the summaries and the buttons. A label added or moved here has to be added or moved in those
// places too.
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
         "How it works:\n"
         "- The openings of your game collection, sorted into the categories above\n"
         "- Interactive board: the letters A, B, C… are the moves the professionals played "
         "next, most played first; click one to play it\n"
         "- Pro game examples: the games reaching the position, opened in View Game\n"
         "- 🎯 Practice: play one side against the professionals' replies\n"
         "- 🎓 Quiz: the positions you answered worst come back on an SM-2 schedule";
}

// Finds the label's position and returns the rule at the same position, followed by the sentence
// on the first eight moves. The Sanrensei label, for example, is at index 4 and gets the rule
// about three star points. A label that is not in the list gives an empty string without that
// closing sentence.
std::string FusekiMode::category_rule(const std::string& label) {
  const auto& labels = category_labels();
  const auto it = std::find(labels.begin(), labels.end(), label);
  // One rule for each entry of category_labels(), in the same order; a shorter table would be read
  // past its end.
  static const char* const kRules[] = {
      "Rule: the first four moves take the four corners, and Black's two stones lie in corners "
      "that share a side.",
      "Rule: the first four moves take the four corners, and Black's two stones lie in opposite "
      "corners.",
      "Rule: one player's first stones hold a 4-4 point, a 3-4 point in the neighbouring corner "
      "and a stone on the side between them, on the third or fourth line, nine to eleven lines "
      "from the 3-4 point's edge (the Low and the High Chinese).",
      "Rule: one player holds a 3-4 point on the third line of a side; the opponent holds the "
      "next corner along that side, and the player approaches it from that side (third or fourth "
      "line, five to seven lines from the far edge) without a stone of their own in that corner.",
      "Rule: one player's first stones hold the three star points of one side.",
      "Rule: a Chinese Opening whose side stone is on the third line.",
      "Rule: a Chinese Opening whose side stone is on the fourth line.",
      "Rule: one player's first stones hold a 4-4 or 3-4 point in one corner, a 3-4 point in "
      "the neighbouring corner and a third-line stone between them, seven or eight lines from "
      "the 3-4 point's edge.",
      "Rule: the games that fit none of the categories above; their most frequent openings "
      "after eight moves are listed.",
  };
  if (it == labels.end()) {
    return {};
  }
  return std::string(kRules[it - labels.begin()]) +
         " Only the first eight moves count, in any of the eight orientations of the board.";
}

// Builds the description from its arguments alone, without touching the widgets. A null summary
// means that the counts are not known yet, which differs from a summary with zero games: the first
// says that counting goes on, the second that the category is empty.
std::string FusekiMode::category_text(const std::string& label,
                                      const FusekiCategorySummary* summary) {
  std::string text = "Category: " + label + "\n\n" + category_rule(label) + "\n\n";
  if (summary == nullptr) {
    return text + "Counting the games of this category…";
  }
  const FusekiCategorySummary& s = *summary;
  if (s.games == 0) {
    return text + "No game of the collection belongs to this category.";
  }
  text += fmt::format("Games: {}\n", fuseki::with_thousands(s.games));
  // Below kFewGames a warning goes in front of the percentages, since a single game would already
  // read as 100.0% for one side.
  if (static_cast<std::size_t>(s.games) < kFewGames) {
    text += fmt::format("(only {} {}: these figures rest on very few games)\n", s.games,
                        s.games == 1 ? "game" : "games");
  }
  // Both shares are taken of all games in the category, so they add up to 100% only if each game
  // counts as a win for one side.
  text += fmt::format("Black wins: {} · White wins: {}\n", percent(s.black_wins, s.games),
                      percent(s.white_wins, s.games));
  if (!s.players.empty()) {
    text += "Chosen most by: ";
    // Lists at most the first five players in the order the summary holds them; nothing is sorted
    // here.
    for (std::size_t i = 0; i < s.players.size() && i < 5; ++i) {
      text += (i > 0 ? ", " : "") + s.players[i].first + " (" +
              fuseki::with_thousands(s.players[i].second) + ")";
    }
    text += "\n";
  }
  if (!s.years.empty()) {
    // On a tie max_element keeps the first year it meets. The span uses the first and last
    // entries, so it relies on the years being in ascending order: 1990 with 3 games, 1995 with 7
    // and 2001 with 7 read as "1990–2001, most in 1995 (7 games)".
    const auto most = std::max_element(s.years.begin(), s.years.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
    text += fmt::format("Played: {}–{}, most in {} ({} {})\n", s.years.front().first,
                        s.years.back().first, most->first, fuseki::with_thousands(most->second),
                        most->second == 1 ? "game" : "games");
  }
  if (!s.openings.empty()) {
    text += "\nMost frequent openings (first eight moves):\n";
    for (std::size_t i = 0; i < s.openings.size(); ++i) {
      const FusekiOpeningCount& o = s.openings[i];
      std::string moves;
      for (const fuseki::Move& m : o.line) {
        // A space goes before each point except the first, and the colours are left out.
        moves += (moves.empty() ? "" : " ") + fuseki::display_point(m.x, m.y);
      }
      text += fmt::format("{}. {} — {} {}, Black wins {}\n", i + 1, moves,
                          fuseki::with_thousands(o.games), o.games == 1 ? "game" : "games",
                          percent(o.black_wins, o.games));
    }
  }
  return text;
}

// Creates the widgets and wires them to their handlers; no collection data is read here. Object
// names such as fuseki_nav_0 are numbered from the loop index, so reordering a row of buttons also
// changes which button bears which name.
void FusekiMode::_build() {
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
    button->setAccessibleName(qs(label));
    // The label is captured by value, so the handler does not depend on the loop variable.
    connect(button, &QPushButton::clicked, this, [this, label] { _show_category(label); });
    category_layout->addWidget(button);
    // Appended in label order, because _update_category_buttons() pairs button i with label i and
    // summary i.
    category_buttons_.push_back(button);
  }
  left->addWidget(categories);

  auto* info = new QGroupBox("Pattern Info", parent_frame_);
  info->setObjectName("fuseki_pattern_info");
  auto* info_layout = new QVBoxLayout(info);
  info_layout->setContentsMargins(10, 10, 10, 10);
  description_ = shell::make_description_area(info, "fuseki_description", 15, 40);
  description_->setAccessibleName("Pattern Info");
  description_->setPlainText(qs(welcome_text()));
  info_layout->addWidget(description_);
  left->addWidget(info, 1);
  outer->addLayout(left, 1);

  // Right column: the board, its navigation, the study modes and the lists.
  auto* display = new QGroupBox("Board Display", parent_frame_);
  display->setObjectName("fuseki_board_display");
  auto* display_layout = new QVBoxLayout(display);
  display_layout->setContentsMargins(10, 10, 10, 10);
  display_layout->setSpacing(4);
  board_frame_ = new QWidget(display);
  board_frame_->setObjectName("fuseki_board_frame");
  auto* board_layout = new QVBoxLayout(board_frame_);
  board_layout->setContentsMargins(0, 0, 0, 0);
  board_view_ = std::make_unique<FusekiBoardView>(board_frame_);
  board_layout->addWidget(board_view_->canvas(), 0, Qt::AlignHCenter);
  // The canvas reports pixels. A click off the board yields no point and is dropped; otherwise the
  // handler gets zero-based coordinates, and the colour in the returned move is ignored.
  connect(board_view_->canvas(), &Canvas::clicked, this, [this](int px, int py) {
    if (const auto point = board_view_->point_at(px, py)) {
      _on_board_click(point->x, point->y);
    }
  });
  display_layout->addWidget(board_frame_);

  auto* navigation = new QHBoxLayout();
  const char* nav_texts[] = {"⏮ First", "◀ Prev", "Next ▶", "Last ⏭"};
  // Entry i belongs to nav_texts[i]. connect() stores its own copy of each function, so these
  // local arrays may go when the method returns.
  const std::function<void()> nav_actions[] = {[this] { _nav_first(); }, [this] { _nav_prev(); },
                                               [this] { _nav_next(); }, [this] { _nav_last(); }};
  for (int i = 0; i < 4; ++i) {
    nav_buttons_[static_cast<std::size_t>(i)] =
        make_button(display, nav_texts[i], QString("fuseki_nav_%1").arg(i), 10, false);
    connect(nav_buttons_[static_cast<std::size_t>(i)], &QPushButton::clicked, this, nav_actions[i]);
    navigation->addWidget(nav_buttons_[static_cast<std::size_t>(i)]);
  }
  display_layout->addLayout(navigation);
  auto* study_row = new QHBoxLayout();
  const char* mode_texts[] = {"📖 Study Mode", "🎯 Practice", "🎓 Quiz"};
  // The position in this row matters beyond the layout: _set_mode_buttons() compares it with the
  // numeric value of mode_, and _update_quiz_button() addresses the quiz button as entry 2.
  const std::function<void()> mode_actions[] = {
      [this] { _start_study_mode(); }, [this] { _start_practice(); }, [this] { _start_quiz(); }};
  for (int i = 0; i < 3; ++i) {
    mode_buttons_[static_cast<std::size_t>(i)] =
        make_button(display, mode_texts[i], QString("fuseki_study_%1").arg(i), 15, false);
    connect(mode_buttons_[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            mode_actions[i]);
    study_row->addWidget(mode_buttons_[static_cast<std::size_t>(i)]);
  }
  display_layout->addLayout(study_row);

  feedback_ = new QLabel(display);
  feedback_->setObjectName("fuseki_feedback");
  feedback_->setAccessibleName("Fuseki feedback");
  feedback_->setWordWrap(true);
  feedback_->setFont(shell::named_font("Arial", 10, true));
  // The label starts without text, and the minimum height keeps room for a message from the
  // beginning.
  feedback_->setMinimumHeight(36);
  display_layout->addWidget(feedback_);

  tabs_ = new QTabWidget(display);
  tabs_->setObjectName("fuseki_tabs");
  continuation_list_ = new QTreeWidget(tabs_);
  continuation_list_->setObjectName("fuseki_continuations");
  continuation_list_->setAccessibleName("Next moves");
  continuation_list_->setHeaderLabels({"", "Move", "Games", "Black wins", "White wins"});
  continuation_list_->setRootIsDecorated(false);
  continuation_list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Column 0 holds the letter of the move. A row without one does nothing when clicked; otherwise
  // its first character is passed on, just as if the move had been chosen by its letter.
  connect(continuation_list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    const QString letter = item->text(0);
    if (!letter.isEmpty()) {
      _play_letter(letter.at(0).toLatin1());
    }
  });
  tabs_->addTab(continuation_list_, "Next moves");

  auto* games_page = new QWidget(tabs_);
  auto* games_layout = new QVBoxLayout(games_page);
  games_layout->setContentsMargins(2, 2, 2, 2);
  games_caption_ = new QLabel(games_page);
  games_caption_->setObjectName("fuseki_games_caption");
  games_layout->addWidget(games_caption_);
  games_list_ = new QTreeWidget(games_page);
  games_list_->setObjectName("fuseki_games");
  games_list_->setAccessibleName("Games reaching the position");
  games_list_->setHeaderLabels({"Game", "Black", "White", "Winner", "Year", "Move"});
  games_list_->setRootIsDecorated(false);
  games_list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The row is passed as an index, so the rows of this list must stay in step with the games that
  // _view_game_row() looks up.
  connect(games_list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    _view_game_row(games_list_->indexOfTopLevelItem(item));
  });
  games_layout->addWidget(games_list_, 1);
  QPushButton* view = make_button(games_page, "👁 View Game", "fuseki_view_game", 0, true);
  // Works on the current row instead of a clicked one. With no current row indexOfTopLevelItem()
  // gives -1, and that is what _view_game_row() receives.
  connect(view, &QPushButton::clicked, this,
          [this] { _view_game_row(games_list_->indexOfTopLevelItem(games_list_->currentItem())); });
  games_layout->addWidget(view, 0, Qt::AlignRight);
  tabs_->addTab(games_page, "Games");
  display_layout->addWidget(tabs_, 1);
  outer->addWidget(display, 1);
}

// Opens the databases and picks one of three outcomes: an error message if opening throws, the
// import hint if the collection is empty, or a first display followed by background loading. The
// loader is started just in the last case, so in the other two ready_ is not set from here.
void FusekiMode::_open_stores() {
  collection_path_ = options_.collection.value_or(StudyGamesMainWindow::resolve_games_db_path());
  // One try covers the three stores, since the screen needs them together. The quiz store is built
  // on the study database's connection, so study_db_ has to be opened before it and must outlive
  // it.
  try {
    games_db_ = std::make_unique<GamesDatabase>(collection_path_);
    collection_games_ = games_db_->get_game_count();
    study_db_ = options_.study_database ? std::make_unique<StudyDatabase>(*options_.study_database)
                                        : std::make_unique<StudyDatabase>();
    quiz_store_ = std::make_unique<FusekiQuizStore>(
        study_db_->connection(), options_.clock != nullptr ? *options_.clock : default_clock());
  } catch (const std::exception& e) {
    mode_log().error("Failed to open the fuseki data: {}", e.what());
    _set_feedback(std::string("Failed to open the game collection: ") + e.what(), "#c0392b");
    return;
  }
  _update_quiz_button();
  if (collection_games_ == 0) {
    // An empty but present set of summaries makes the category buttons show a count of zero;
    // leaving summaries_ unset would show no count, as if counting were still under way.
    summaries_ = FusekiSummaries{};
    _update_category_buttons();
    _show_no_collection();
    return;
  }
  // Stored summaries that are up to date show at once; the rest is prepared in the background.
  try {
    FusekiOpeningStore store(games_db_->connection());
    if (store.is_current()) {
      summaries_ = store.load_summaries();
    }
  } catch (const std::exception& e) {
    // A warning is enough here, because the loader started below reads the summaries again.
    mode_log().warn("Stored fuseki summaries could not be read: {}", e.what());
  }
  _update_category_buttons();
  _show_position();
  // Comes last, so that the stored counts and the board are on screen before the progress messages
  // begin.
  _start_loading();
}

// Chooses the source factory, creates the loader and starts it. A factory from the options
// replaces the position index, which lets a caller supply another kind of position search.
void FusekiMode::_start_loading() {
  preparing_text_ = "Preparing the collection…";
  FusekiSourceFactory factory = options_.source_factory;
  if (!factory) {
    // The collection's position index, built first when the collection has none yet.
    factory = [](const std::filesystem::path& collection, const auto& progress,
                 const std::atomic<bool>* cancel) -> std::unique_ptr<fuseki::PositionSource> {
      return IndexPositionSource::open(collection, progress, cancel);
    };
  }
  // The loader calls both callbacks from its poll on the interface thread, so they may change
  // widgets directly. They capture this, which is why destroy() and the destructor delete the
  // loader first.
  auto* loader = new FusekiLoader(
      this, collection_path_, std::move(factory),
      [this](const std::string& text) {
        // Kept as well as shown, so that the latest progress text is still at hand after the
        // feedback label has been overwritten.
        preparing_text_ = text;
        _set_feedback(text, "#7f8c8d");
      },
      [this](FusekiCatalog catalog) { _on_loaded(std::move(catalog)); });
  // Stored before start(), because _on_loaded() and destroy() reach the loader through this
  // member.
  loader_ = loader;
  _set_feedback(preparing_text_, "#7f8c8d");
  loader->start();
}

// Takes over the loader's result on the interface thread. A failed or cancelled run returns early
// and leaves summaries_, facts_ and source_ as they were, so counts shown from the store remain
// visible.
void FusekiMode::_on_loaded(FusekiCatalog catalog) {
  if (loader_) {
    // This runs inside the loader's own poll(), which still has to return, so the object may be
    // deleted only once control is back in the event loop.
    loader_->deleteLater();
  }
  if (catalog.failure) {
    _set_feedback("Could not prepare the collection: " + *catalog.failure, "#c0392b");
    return;
  }
  if (catalog.cancelled) {
    _set_feedback("Preparing the collection was stopped; it resumes when the mode opens again.",
                  "#7f8c8d");
    return;
  }
  // Without new summaries the ones read from the store at opening are kept.
  if (catalog.summaries) {
    summaries_ = std::move(catalog.summaries);
  }
  facts_ = std::move(catalog.facts);
  // Maps a game id to its position in facts_. The positions are valid for this vector alone, so
  // the map must be rebuilt whenever facts_ is replaced or reordered; if an id occurred twice, the
  // later entry would win.
  fact_index_.clear();
  fact_index_.reserve(facts_.size());
  for (std::size_t i = 0; i < facts_.size(); ++i) {
    fact_index_[facts_[i].game_id] = i;
  }
  source_ = std::move(catalog.source);
  // Readiness depends on the source alone. Without one the category counts and descriptions still
  // work, but the study buttons stay disabled.
  ready_ = source_ != nullptr;
  preparing_text_.clear();
  _update_category_buttons();
  if (summaries_) {
    fuseki_patterns_.clear();
    for (const FusekiCategorySummary& s : *summaries_) {
      // A category without openings gets an empty string instead of being skipped, so that index i
      // still means category i.
      fuseki_patterns_.push_back(s.openings.empty() ? std::string() : s.openings.front().position);
    }
  }
  _set_feedback(ready_ ? "" : "Position search is not available for this collection.", "#7f8c8d");
  _set_mode_buttons();
  _show_position();
  // A category picked while loading was under way showed older figures or none, so its text is
  // written again.
  if (category_) {
    _update_description();
  }
}

// Rebuilds each text from the plain label instead of adding to the current one, so repeated calls
// do not pile up counts. With 57 games a button reads "⭐ Sanrensei (57)"; without summaries it
// shows the bare label.
void FusekiMode::_update_category_buttons() {
  const auto& labels = category_labels();
  for (std::size_t i = 0; i < category_buttons_.size(); ++i) {
    std::string text = labels[i];
    if (summaries_) {
      text += " (" + fuseki::with_thousands((*summaries_)[i].games) + ")";
    }
    category_buttons_[i]->setText(qs(text));
  }
}

// Puts the number of due positions on the quiz button: 3 due gives "🎓 Quiz (3)" and the accessible
// name "Quiz, 3 due", while 0 drops the brackets but is still spoken. Without a quiz store the
// button keeps its text.
void FusekiMode::_update_quiz_button() {
  if (!quiz_store_) {
    return;
  }
  int due = 0;
  try {
    due = quiz_store_->due_count();
  } catch (const std::exception& e) {
    // due is still 0 after a failed count, so the button falls back to its plain text and stays
    // usable.
    mode_log().warn("Could not count the due quiz positions: {}", e.what());
  }
  mode_buttons_[2]->setText(due > 0 ? qs(fmt::format("🎓 Quiz ({})", due)) : "🎓 Quiz");
  mode_buttons_[2]->setAccessibleName(qs(fmt::format("Quiz, {} due", due)));
}

// Applies ready_ and mode_ to the study buttons and then refreshes the navigation. It has to be
// called after either of them changes, since the buttons do not follow them by themselves.
void FusekiMode::_set_mode_buttons() {
  for (std::size_t i = 0; i < mode_buttons_.size(); ++i) {
    mode_buttons_[i]->setEnabled(ready_);
    // The active mode is shown in bold (the buttons stay plain push buttons, which a screen
    // reader presses).
    QFont font = mode_buttons_[i]->font();
    // Relies on the Mode values following the button order, beginning at 0.
    font.setBold(static_cast<int>(i) == static_cast<int>(mode_));
    mode_buttons_[i]->setFont(font);
  }
  _update_nav_buttons();
}

// Explains how to import games, in place of the usual start. Each call adds another import button
// to the board frame, so it is meant to run once, as _open_stores() does.
void FusekiMode::_show_no_collection() {
  description_->setPlainText(
      qs(welcome_text() +
         "\n\nYour game collection holds no games yet.\n"
         "Import professional games in the games window (📚 Professional Games: File → Import "
         "SGF, Import Folder or Import ZIP), then open this mode again."));
  _show_position();
  _set_feedback("No games in the collection yet.", "#c0392b");
  // The button appears just when the owner supplied a way to open that window; the text above
  // names the menu path in either case.
  if (options_.open_games_window) {
    QPushButton* import = make_button(board_frame_, "📥 Open the games window to import games",
                                      "fuseki_open_games", 0, true);
    connect(import, &QPushButton::clicked, this, [this] { options_.open_games_window(); });
    board_frame_->layout()->addWidget(import);
  }
}

// Selects a category and puts its most frequent opening on the board. It can run before the loader
// has finished; summary is then null unless stored counts were current, and no opening is loaded.
void FusekiMode::_show_category(const std::string& label) {
  // destroy() clears description_, so a late call after teardown ends here.
  if (description_ == nullptr) {
    return;
  }
  const auto& labels = category_labels();
  const auto it = std::find(labels.begin(), labels.end(), label);
  mode_log().info("Category selected: {}", label);
  if (it == labels.end()) {
    return;
  }
  category_ = static_cast<fuseki::Category>(it - labels.begin());
  category_label_ = label;
  // Points into summaries_, which _on_loaded() may replace, so the pointer must not be kept beyond
  // this call.
  const FusekiCategorySummary* summary =
      summaries_ ? &(*summaries_)[static_cast<std::size_t>(*category_)] : nullptr;
  if (summary != nullptr && !summary->openings.empty()) {
    current_pattern_ = summary->openings.front().position;
    line_ = summary->openings.front().line;
    // Set to the length of the line, which puts the display at its end: an opening of eight moves
    // gives 8, one past the last element.
    current_index_ = static_cast<int>(line_.size());
  } else {
    current_pattern_.reset();
  }
  // Choosing a category ends a running practice or quiz, after the new line has been stored.
  if (mode_ != Mode::Study) {
    _start_study_mode();
  }
  _show_position();
}

// Takes the screen down while the object itself lives on. The order matters: the loader goes
// first, so that no progress or result reaches a widget that is about to vanish, then the quiz
// timer, then the board view, whose renderer points at the canvas inside the frame, and last the
// frame's contents.
void FusekiMode::destroy() {
  if (loader_) {
    loader_->cancel();
    // Deleting the loader waits for its worker, so this call can block until the worker notices
    // the cancel flag.
    delete loader_.data();
  }
  scheduler().cancel(quiz_timer_);
  quiz_timer_ = 0;
  board_view_.reset();
  // The frame belongs to the caller and may already be gone, in which case its widgets went with
  // it.
  if (parent_frame_) {
    shell::clear_frame(parent_frame_);
  }
  // Cleared because the widgets no longer exist; _show_category() tests this pointer before doing
  // anything.
  description_ = nullptr;
  board_frame_ = nullptr;
  mode_log().info("FusekiMode destroyed");
}

}  // namespace vemu
