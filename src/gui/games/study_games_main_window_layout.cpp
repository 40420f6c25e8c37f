// The games window's menus and its two panels.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "gui/book/book_export_dialog.h"
#include "gui/games/empty_collection_panel.h"
#include "gui/games/game_list_model.h"
#include "gui/games/game_study_window.h"
#include "gui/games/study_games_main_window.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/canvas.h"

namespace vemu {
namespace {

using shell::make_button;
using shell::named_font;
using shell::qs;

// A push button with 2 pixels of horizontal padding on both sides, as the mode rows use.
QPushButton* padded(QHBoxLayout* row, QPushButton* button, int padding) {
  // The holder carries the padding as layout margins, so the button keeps its own size. In a row
  // with spacing 0, two neighbours with padding 2 stand 4 pixels apart, and with padding 1 they
  // stand 2 apart. The same button is returned, so a caller can create, place and store it in one
  // expression.
  auto* holder = new QWidget(button->parentWidget());
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(padding, 0, padding, 0);
  button->setParent(holder);
  layout->addWidget(button);
  row->addWidget(holder);
  return button;
}

}  // namespace

// Fills the menu bar with four menus whose entries call the window's operations. It appends to the
// bar that menuBar() returns, so it must run once per window; a second run would double the menus.
// Each entry's object name is its label, which is what game_menu_entry searches for.
void StudyGamesMainWindow::_build_menus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("games_menu_bar");
  // Entries show their text exactly: an "&" would otherwise mark a mnemonic.
  auto add = [](QMenu* menu, const char* text, auto handler) {
    // Only the displayed text gets the doubled ampersand. A label "A & B" is passed to the menu as
    // "A && B" and shown as "A & B", while the object name below keeps the single one, so lookups
    // use the label as written here.
    QAction* action = menu->addAction(QString::fromUtf8(text).replace('&', "&&"));
    action->setObjectName(QString::fromUtf8(text));
    // The menu is the context object, so the connection ends with it. The handlers take no
    // parameters, so Qt drops the checked flag that triggered carries.
    QObject::connect(action, &QAction::triggered, menu, handler);
    return action;
  };

  QMenu* file = bar->addMenu("File");
  file->setObjectName("menu_file");
  add(file, "Import SGF File...", [this] { _import_sgf(); });
  add(file, "Import Folder...", [this] { _import_folder(); });
  add(file, "Import ZIP Archive...", [this] { _import_zip(); });
  add(file, "Import the Classic Games...", [this] { _import_classics(); });
  file->addSeparator();
  // Leaving through close() sends a close event, so this entry takes the same path through
  // closeEvent as the title bar's button.
  add(file, "Exit", [this] { close(); });

  // This menu is kept in a member because game_menu_entry looks its entries up later; the other
  // three are needed only while they are built.
  game_menu_ = bar->addMenu("Game");
  game_menu_->setObjectName("menu_game");
  QMenu* game = game_menu_;
  add(game, "📚 Full Study (Diagrams + Replay)", [this] { _quick_start_mode("full_study"); });
  add(game, "🎯 Guess Next Move", [this] { _quick_start_mode("guess_next_move"); });
  // The two leading spaces indent the entry under its mode and are part of its object name, so a
  // lookup has to include them.
  add(game, "  ⚙ Configure Guess Next Move...", [this] { _configure_guess_next_move(); });
  game->addSeparator();
  add(game, "🧠 Sequential Memorization", [this] { _quick_start_mode("sequential_memorization"); });
  add(game, "  ⚙ Configure Sequential...", [this] { _configure_sequential(); });
  game->addSeparator();
  add(game, "🎓 Spaced Repetition Study", [this] { _start_spaced_repetition(); });
  // This entry and the next two start disabled and "Spaced Repetition Study" starts enabled, which
  // is the inactive state of _update_sr_menu_state. Restoring an active session must therefore
  // update the entries after the menus exist.
  add(game, "▶️ Continue Study", [this] { _continue_sr_study(); })->setEnabled(false);
  add(game, "⏹ Stop Study", [this] { _stop_sr_study(); })->setEnabled(false);
  add(game, "📊 Study Statistics", [this] { _show_sr_statistics(); })->setEnabled(false);
  game->addSeparator();
  add(game, "Random Game", [this] { _select_random_game(); });
  add(game, "👁 View Game", [this] { _view_game(); });
  add(game, "🔍 Search Position", [this] { _search_position(); });
  game->addSeparator();
  add(game, "⚙ Settings...", [this] { _open_settings(); });

  QMenu* stats = bar->addMenu("Statistics");
  stats->setObjectName("menu_statistics");
  add(stats, "View Statistics...", [this] { _view_statistics(); });
  add(stats, "Daily Stats...", [this] { _view_daily_stats(); });

  QMenu* help = bar->addMenu("Help");
  help->setObjectName("menu_help");
  add(help, "How to Use", [this] { _show_help(); });
  add(help, "About", [this] { _show_about(); });

  for (QMenu* menu : {file, game, stats, help}) {
    menu->setTearOffEnabled(false);
  }
}

// Compares object names instead of action texts, because the texts have their ampersands doubled.
// The match is exact, including case, emoji and leading spaces. Before _build_menus has run there
// is no menu and the result is null.
QAction* StudyGamesMainWindow::game_menu_entry(const std::string& label) const {
  if (game_menu_ == nullptr) {
    return nullptr;
  }
  for (QAction* action : game_menu_->actions()) {
    if (!action->isSeparator() && action->objectName() == QString::fromStdString(label)) {
      return action;
    }
  }
  return nullptr;
}

// Creates the list, filter and statistics widgets and stores those that other methods need in
// members, so it must run before the list is loaded or filtered. Signals are connected after the
// controls have been filled, so building the panel starts no filtering or loading. The panel is
// returned without being placed in the window's layout; that is left to the caller.
QWidget* StudyGamesMainWindow::_build_games_panel() {
  auto* panel = new QWidget(this);
  panel->setObjectName("games_panel");
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(20, 0, 20, 20);
  layout->setSpacing(0);

  auto* title = new QLabel("Vemu Study Games", panel);
  title->setObjectName("games_title");
  title->setFont(named_font("Arial", 24, true));
  title->setAlignment(Qt::AlignCenter);
  layout->addSpacing(20);
  layout->addWidget(title);
  layout->addSpacing(20);

  auto* select = new QGroupBox("Select Game", panel);
  select->setObjectName("select_game_box");
  auto* select_layout = new QVBoxLayout(select);
  select_layout->setContentsMargins(15, 15, 15, 15);
  // The stretch factor gives spare height to the game list; the mode buttons and the statistics
  // box keep their natural height.
  layout->addWidget(select, 1);

  // Filter row.
  auto* filter_row = new QHBoxLayout;
  filter_row->addWidget(new QLabel("Filter:", select));
  filter_entry_ = new QLineEdit(select);
  filter_entry_->setObjectName("filter_entry");
  filter_entry_->setAccessibleName("Filter");
  // 30 characters wide when there is room; it gives way first when the window is narrow.
  filter_entry_->setMinimumWidth(filter_entry_->fontMetrics().averageCharWidth() * 10);
  // With an average character width of 7 pixels, the field can be from 70 to 210 pixels wide.
  filter_entry_->setMaximumWidth(filter_entry_->fontMetrics().averageCharWidth() * 30);
  filter_entry_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  filter_row->addWidget(filter_entry_);
  QPushButton* clear = make_button(select, "Clear", "clear_filter_button", 8, true);
  filter_row->addWidget(clear);
  filter_row->addSpacing(20);
  filter_row->addWidget(new QLabel("Sort by:", select));
  sort_combo_ = new QComboBox(select);
  sort_combo_->setObjectName("sort_combo");
  sort_combo_->setAccessibleName("Sort by");
  // Adding the first key makes it the current one and emits currentIndexChanged. The connection to
  // _apply_filter is made further down, when the model and the list exist, so this early signal
  // reaches nothing.
  for (const std::string& key : GameListModel::sort_keys()) {
    sort_combo_->addItem(qs(key));
  }
  sort_combo_->setMinimumWidth(sort_combo_->fontMetrics().averageCharWidth() * 10 + 16);
  filter_row->addWidget(sort_combo_);
  desc_check_ = new QCheckBox("Desc", select);
  desc_check_->setObjectName("desc_check");
  filter_row->addWidget(desc_check_);
  all_games_check_ = new QCheckBox("All games", select);
  all_games_check_->setObjectName("all_games_check");
  filter_row->addWidget(all_games_check_);
  count_label_ = new QLabel(select);
  count_label_->setObjectName("games_count_label");
  count_label_->setFont(named_font("Arial", 8));
  count_label_->setStyleSheet("color: #555555;");
  filter_row->addWidget(count_label_);
  filter_row->addStretch(1);
  select_layout->addLayout(filter_row);

  // The list.
  list_model_ = new GameListModel(this);
  game_list_ = new QTableView(select);
  game_list_->setObjectName("game_list");
  game_list_->setAccessibleName("Games");
  game_list_->setModel(list_model_);
  game_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  game_list_->setSelectionMode(QAbstractItemView::SingleSelection);
  game_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  game_list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  game_list_->setWordWrap(false);
  // The font has to be set before the row height is computed below, because that height comes from
  // the list's font metrics.
  game_list_->setFont(named_font("Arial", 9));
  // Narrow cell margins, so a full date fits its 75-pixel column.
  game_list_->setStyleSheet("QTableView::item { padding: 0px 1px; }");
  game_list_->setShowGrid(false);
  game_list_->setAlternatingRowColors(true);
  // With this policy the view emits customContextMenuRequested instead of handling the request
  // itself. For a scroll area the position is in viewport coordinates, which is what
  // _show_game_context_menu expects.
  game_list_->setContextMenuPolicy(Qt::CustomContextMenu);
  game_list_->verticalHeader()->setVisible(false);
  game_list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are one text line high plus 6 pixels: a font height of 15 gives 21. Together with the
  // fixed resize mode this gives all rows one height that the user cannot drag.
  game_list_->verticalHeader()->setDefaultSectionSize(game_list_->fontMetrics().height() + 6);
  // Clicking a header does nothing; the order is chosen with the sort box and "Desc" instead.
  game_list_->horizontalHeader()->setSectionsClickable(false);
  game_list_->horizontalHeader()->setHighlightSections(false);
  // Qt would otherwise be free to stretch the last column too, and it would compete with the event
  // column for the spare width.
  game_list_->horizontalHeader()->setStretchLastSection(false);
  // Each column gets its width from the model's table. For the event column this value gives way
  // to the stretch mode set below.
  for (int column = 0; column < GameListModel::ColumnCount; ++column) {
    game_list_->setColumnWidth(column, GameListModel::columns()[column].width);
  }
  // The event column takes what the window gives beyond the fixed columns (and gives way when it
  // is narrow), so the list never needs a horizontal scroll bar.
  game_list_->horizontalHeader()->setMinimumSectionSize(30);
  game_list_->horizontalHeader()->setSectionResizeMode(GameListModel::Event, QHeaderView::Stretch);
  game_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The list area: the table, or the panel that stands in for it when there is no row to show.
  list_area_ = new QStackedWidget(select);
  list_area_->setObjectName("list_area");
  // The first widget added to a stacked widget becomes the current one, so the table shows until
  // _update_list_area chooses between it and the panel.
  list_area_->addWidget(game_list_);
  // The panel's offers call the same import operations as the File menu. Designated initializers
  // must follow the declaration order of the struct's members, so these lines cannot be reordered
  // freely.
  empty_panel_ =
      new EmptyCollectionPanel(list_area_, {.import_classics = [this] { _import_classics(); },
                                            .import_file = [this] { _import_sgf(); },
                                            .import_folder = [this] { _import_folder(); },
                                            .import_zip = [this] { _import_zip(); }});
  list_area_->addWidget(empty_panel_);
  select_layout->addWidget(list_area_, 1);

  // textEdited is emitted for the user's typing but not for setText, so code that changes the
  // field must apply the filter itself. The sort box and the check boxes below differ: their
  // signals also fire when code changes the value.
  connect(filter_entry_, &QLineEdit::textEdited, this, [this] { _apply_filter(); });
  connect(clear, &QPushButton::clicked, this, [this] { _clear_filter(); });
  connect(sort_combo_, &QComboBox::currentIndexChanged, this, [this] { _apply_filter(); });
  connect(desc_check_, &QCheckBox::toggled, this, [this] { _apply_filter(); });
  // This box goes through _load_game_list, so it loads the list again, whereas the sort controls
  // only reapply the filter to it.
  connect(all_games_check_, &QCheckBox::toggled, this, [this] { _load_game_list(); });
  connect(game_list_, &QTableView::doubleClicked, this, [this] { _on_list_double_click(); });
  connect(game_list_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { _show_game_context_menu(pos); });

  // Mode buttons, 10 pixels above and below.
  struct ModeButton {
    const char* text;
    const char* name;
    int width;
    std::function<void()> action;
  };
  // Each inner list becomes one centred row of buttons. The texts and names are string literals,
  // so the stored pointers stay valid.
  const std::vector<std::vector<ModeButton>> rows = {
      {{"📚 Full Study", "full_study_button", 20, [this] { _quick_start_mode("full_study"); }},
       {"🎯 Guess Next Move", "guess_next_move_button", 20,
        [this] { _quick_start_mode("guess_next_move"); }},
       {"🧠 Sequential", "sequential_button", 18,
        [this] { _quick_start_mode("sequential_memorization"); }}},
      {{"🎓 Spaced Repetition", "spaced_repetition_button", 20,
        [this] { _start_spaced_repetition(); }},
       {"👁 View Game", "view_game_button", 20, [this] { _view_game(); }},
       {"🎲 Random", "random_button", 18, [this] { _select_random_game(); }}}};
  layout->addSpacing(10);
  for (const auto& buttons : rows) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    for (const ModeButton& b : buttons) {
      QPushButton* button = padded(row, make_button(panel, b.text, b.name, b.width, true), 2);
      // The connection keeps its own copy of the action, so it still works after the local table
      // of rows is gone.
      connect(button, &QPushButton::clicked, this, b.action);
    }
    row->addStretch(1);
    layout->addLayout(row);
  }
  layout->addSpacing(10);

  auto* stats_box = new QGroupBox("Statistics Summary", panel);
  stats_box->setObjectName("statistics_summary_box");
  auto* stats_layout = new QVBoxLayout(stats_box);
  stats_layout->setContentsMargins(10, 10, 10, 10);
  // This text is a placeholder; the label is kept in a member so that _update_statistics_summary
  // can replace it.
  stats_label_ = new QLabel("No statistics yet", stats_box);
  stats_label_->setObjectName("statistics_summary");
  stats_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  stats_layout->addWidget(stats_label_);
  layout->addWidget(stats_box);
  return panel;
}

// Builds the panel a study session drives and records its widgets in study_panel_. Those pointers
// do not own anything: the widgets belong to the panel through Qt's parent chain and are valid
// only as long as it lives. The settings must be loaded first, since the board's size is read
// here.
QWidget* StudyGamesMainWindow::_build_study_panel() {
  auto* panel = new QWidget(this);
  panel->setObjectName("study_panel");
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->setSpacing(0);
  StudyPanelWidgets& w = study_panel_;
  w.panel = panel;

  w.game_info_label = new QLabel(panel);
  w.game_info_label->setObjectName("game_info_label");
  w.game_info_label->setFont(named_font("Arial", 10, true));
  w.game_info_label->setStyleSheet("color: blue;");
  w.game_info_label->setAlignment(Qt::AlignCenter);
  layout->addSpacing(3);
  layout->addWidget(w.game_info_label);
  layout->addSpacing(3);

  // The size is read once, at construction. A later change of the setting does not reach the
  // canvas from here; _apply_settings_to_session handles it for a running session.
  const int size = settings_.board2_size;
  w.board2_canvas = new Canvas(panel, size, size);
  w.board2_canvas->setObjectName("board2_canvas");
  w.board2_canvas->setAccessibleName("Board 2");
  // The board size setting is Board 2's preferred size; the board follows the window's size.
  w.board2_canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The board can shrink to 200 by 200 pixels whatever the size setting says, so a large setting
  // does not force a large window.
  w.board2_canvas->setMinimumSize(200, 200);
  w.board2_canvas->setBackgroundBrush(QColor("#DCB35C"));
  layout->addSpacing(5);
  layout->addWidget(w.board2_canvas, 1);
  layout->addSpacing(2);

  const char* const nav_texts[] = {"⏮", "◀◀", "◀", "▶", "▶▶", "⏭"};
  const char* const nav_names[] = {"nav_start",   "nav_back10",    "nav_back1",
                                   "nav_forward1", "nav_forward10", "nav_end"};
  const char* const nav_accessible[] = {"To start",   "Back 10 moves",    "Back 1 move",
                                        "Forward 1 move", "Forward 10 moves", "To end"};
  auto* nav_row = new QHBoxLayout;
  nav_row->setSpacing(0);
  nav_row->addStretch(1);
  // The three arrays run in parallel with navigation_buttons, so index 1 is "◀◀", nav_back10 and
  // "Back 10 moves". Board 2 receives the buttons in this order, so a reordering or an added
  // button has to be made in all of them together.
  for (std::size_t i = 0; i < w.navigation_buttons.size(); ++i) {
    QPushButton* button =
        padded(nav_row, make_button(panel, nav_texts[i], nav_names[i], 4, false), 1);
    // The symbols say nothing useful to a screen reader, so each button is given its action in
    // words.
    button->setAccessibleName(nav_accessible[i]);
    // Four characters wide, as narrow as the symbols allow (a push button is wider by default).
    button->setMinimumWidth(0);
    // With an average character width of 7 pixels this gives 4 * 7 + 18 = 46 pixels. A fixed width
    // sets both the minimum and the maximum, so the buttons keep it when the window is resized.
    button->setFixedWidth(button->fontMetrics().averageCharWidth() * 4 + 18);
    w.navigation_buttons[i] = button;
  }
  nav_row->addStretch(1);
  layout->addLayout(nav_row);

  auto* nav_row2 = new QHBoxLayout;
  nav_row2->setSpacing(0);
  nav_row2->addStretch(1);
  w.auto_button = padded(nav_row2, make_button(panel, "▶ Auto", "auto_button", 10, false), 2);
  w.back_button = padded(nav_row2, make_button(panel, "◀ Back", "back_button", 10, false), 2);
  nav_row2->addStretch(1);
  layout->addLayout(nav_row2);

  w.session_box = new QGroupBox("Session", panel);
  w.session_box->setObjectName("session_box");
  auto* box = new QVBoxLayout(w.session_box);
  box->setContentsMargins(5, 5, 5, 5);
  auto* counters = new QHBoxLayout;
  w.clock_label = new QLabel("Time: 00:00", w.session_box);
  w.clock_label->setObjectName("clock_label");
  w.clock_label->setFont(named_font("Arial", 11, true));
  w.clock_label->setStyleSheet("color: blue;");
  w.attempts_label = new QLabel("Attempts: 0 | Correct: 0 | Accuracy: 0%", w.session_box);
  w.attempts_label->setObjectName("attempts_label");
  w.attempts_label->setFont(named_font("Arial", 9));
  counters->addWidget(w.clock_label);
  counters->addSpacing(15);
  counters->addWidget(w.attempts_label);
  counters->addStretch(1);
  box->addLayout(counters);
  // The row's layout is kept so that a session can add buttons to it. Its last item is the
  // stretch, so a button appended later stands at the right edge, while one inserted before the
  // stretch joins Pause and Finish.
  w.session_buttons = new QHBoxLayout;
  w.pause_button = make_button(w.session_box, "⏸ Pause", "pause_button", 15, false);
  w.finish_button = make_button(w.session_box, "✓ Finish Session", "finish_button", 15, false);
  w.session_buttons->addWidget(w.pause_button);
  w.session_buttons->addWidget(w.finish_button);
  w.session_buttons->addStretch(1);
  box->addLayout(w.session_buttons);
  w.feedback_label = new QLabel("Select a game to start studying", w.session_box);
  w.feedback_label->setObjectName("feedback_label");
  w.feedback_label->setFont(named_font("Arial", 9));
  w.feedback_label->setStyleSheet("color: grey;");
  // Long feedback wraps onto more lines instead of raising the minimum width of the whole window.
  w.feedback_label->setWordWrap(true);
  box->addWidget(w.feedback_label);
  // Board 2 takes the height left over (no stretch below the session box).
  layout->addWidget(w.session_box);
  return panel;
}

// Builds a new menu that deletes itself when closed, so a pointer to it has to be a guarded one,
// as context_menu_ is. The entries carry no game id: they act on the row selected at the moment
// they are chosen, so the intended row must be selected by then.
QMenu* StudyGamesMainWindow::_build_game_context_menu() {
  auto* menu = new QMenu(this);
  menu->setObjectName("game_context_menu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction("📚 Start Study Session", this, [this] { _start_study(); });
  menu->addAction("👁 View Game", this, [this] { _view_game(); });
  // Without a selected row nothing happens. The study settings are derived from the window's
  // settings at the click, so changes made since the menu was built are included.
  menu->addAction("🪟 Study in Dual-Board Window", this, [this] {
    if (const auto id = selected_game_id()) {
      open_game_study_window(this, games_db(), *id, study_db(),
                             GameStudySettings::from_games_window(settings()));
    }
  });
  menu->addAction("📖 Export as Book (PDF)...", this, [this] {
    if (const auto id = selected_game_id()) open_book_export_dialog(this, games_db(), *id);
  });
  menu->addSeparator();
  // A menu closes by itself when the user picks an entry; the connection also closes it when the
  // action is triggered from code.
  menu->addAction("Cancel", menu, &QMenu::close);
  return menu;
}

}  // namespace vemu
