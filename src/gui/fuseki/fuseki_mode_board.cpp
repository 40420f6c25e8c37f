// The fuseki mode's board: the shown line, its navigation, the letters and the two lists.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <fmt/format.h>

#include "core/util/logging.h"
#include "gui/fuseki/fuseki_mode.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/prompts.h"

namespace vemu {

using shell::qs;

namespace {

// Hits asked for when a position is shown: the players and years of Pattern Info are counted
// over these, the games list shows the first kGameListLimit.
constexpr std::size_t kInfoHits = 2000;

// A whole of zero or less gives a dash, which avoids dividing by zero. Otherwise the share is
// rounded to a whole percent, so 7 of 20 reads as 35%.
std::string percent(int part, int whole) {
  if (whole <= 0) {
    return "–";
  }
  return fmt::format("{:.0f}%", 100.0 * part / whole);
}

}  // namespace

// Copies the first current_index_ moves of line_, so a line of five moves with an index of 3 gives
// the first three. The index must stay between 0 and line_.size(), or the end iterator would leave
// the vector.
fuseki::Line FusekiMode::shown_moves() const {
  return fuseki::Line(line_.begin(), line_.begin() + current_index_);
}

// Redraws the board, lists and buttons from line_, current_index_, mode_ and the ring, so callers
// set those first. Callers with their own feedback or description write it after this call,
// because a failed search writes the feedback and Study Mode rewrites the description.
void FusekiMode::_show_position() {
  if (!board_view_ || description_ == nullptr) {
    return;
  }
  // Emptied before the search, so that without a source, or when summarize throws, the letters and
  // games of the previous position are not shown under this one.
  position_ = {};
  const fuseki::Line moves = shown_moves();
  // True while the user still has to find a move. The search runs even then, because _quiz_click
  // judges the answer by position_.continuations; only the display is withheld.
  const bool judging = mode_ == Mode::Practice || (mode_ == Mode::Quiz && !quiz_answered_);
  if (source_) {
    try {
      position_ = source_->summarize(moves, kInfoHits);
    } catch (const std::exception& e) {
      log("fuseki_mode").error("Position search failed: {}", e.what());
      _set_feedback(std::string("Position search failed: ") + e.what(), "#c0392b");
    }
  }
  FusekiBoardPicture picture;
  picture.moves = moves;
  if (!judging) {
    picture.continuations = position_.continuations;
  }
  picture.ring = ring_;
  picture.ring_good = ring_good_;
  // An empty collection takes precedence over the preparing text, and the latter appears only
  // while no move is shown.
  if (collection_games_ == 0) {
    picture.notice = "No games in the collection yet.\nImport games in the games window.";
  } else if (!ready_ && !preparing_text_.empty() && moves.empty()) {
    picture.notice = qs(preparing_text_);
  }
  board_view_->refresh(picture);
  // The lists would give the answer away, so they are emptied and the caption says when they come
  // back.
  if (judging) {
    continuation_list_->clear();
    games_list_->clear();
    games_caption_->setText(mode_ == Mode::Practice ? "Hidden during practice."
                                                    : "Hidden until you answer.");
  } else {
    _fill_continuations();
    _fill_games();
  }
  _update_nav_buttons();
  // In practice and in the quiz the description holds the text those modes wrote, so it is left
  // alone.
  if (mode_ == Mode::Study) {
    _update_description();
  }
}

// The percentages are shares of the games that played this move, not of all games at the position:
// 22 Black wins in 40 games read as 55%, however many games chose another move.
void FusekiMode::_fill_continuations() {
  continuation_list_->clear();
  for (const fuseki::Continuation& c : position_.continuations) {
    auto* item = new QTreeWidgetItem(continuation_list_);
    item->setText(0, QString(QChar(c.letter)));
    item->setText(1, qs(fuseki::display_point(c.move.x, c.move.y)));
    item->setText(2, qs(fuseki::with_thousands(c.count)));
    item->setText(3, qs(percent(c.black_wins, c.count)));
    item->setText(4, qs(percent(c.white_wins, c.count)));
    item->setTextAlignment(2, Qt::AlignRight);
  }
}

void FusekiMode::_fill_games() {
  games_list_->clear();
  const std::size_t shown = std::min(kGameListLimit, position_.hits.size());
  for (std::size_t i = 0; i < shown; ++i) {
    const fuseki::GameHit& hit = position_.hits[i];
    auto* item = new QTreeWidgetItem(games_list_);
    item->setText(0, QString::number(hit.game_id));
    // The id and the move number are kept as item data, which _view_game_row reads back, so the
    // visible text can change without affecting which game opens.
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(hit.game_id));
    item->setData(5, Qt::UserRole, hit.move_number);
    // A hit without facts is still listed and can be opened; its player, result and year cells
    // stay blank.
    const auto it = fact_index_.find(hit.game_id);
    if (it != fact_index_.end()) {
      const FusekiGameFacts& game = facts_[it->second];
      item->setText(1, qs(game.black_player));
      item->setText(2, qs(game.white_player));
      item->setText(3, game.winner == 'B' ? "Black" : game.winner == 'W' ? "White" : "");
      item->setText(4, game.year != 0 ? QString::number(game.year) : QString());
    }
    // The column shows the number of the move played next, while the item data keeps the count of
    // moves already played. A hit with move_number 12 is displayed as 13 but opens at 12.
    item->setText(5, QString::number(hit.move_number + 1));
  }
  // Without a source nothing has been searched, so the caption stays empty rather than claiming
  // that no game reaches the position.
  if (!source_) {
    games_caption_->setText("");
  } else if (position_.games == 0) {
    games_caption_->setText("No game of the collection reaches this position.");
  } else {
    games_caption_->setText(qs(
        fmt::format("{} {} reach this position{}. Double-click one to replay it in View Game.",
                    fuseki::with_thousands(static_cast<long long>(position_.games)),
                    position_.games == 1 ? "game" : "games",
                    position_.games > shown ? fmt::format(" (the first {} listed)", shown) : "")));
  }
}

// Builds the text in stages and returns early when there is no source or no game, so the later
// parts can count on at least one game. Black is to play after an even number of moves.
std::string FusekiMode::_position_text() const {
  const fuseki::Line moves = shown_moves();
  std::string text =
      fmt::format("This position (after {} {}, {} to play):\n", moves.size(),
                  moves.size() == 1 ? "move" : "moves", moves.size() % 2 == 0 ? "Black" : "White");
  if (!source_) {
    return text + (preparing_text_.empty() ? std::string("Position search is not available.")
                                           : preparing_text_);
  }
  text += fmt::format("Games reaching it: {}\n",
                      fuseki::with_thousands(static_cast<long long>(position_.games)));
  if (position_.games == 0) {
    return text + "No professional of this collection reached it.";
  }
  // The warning applies to 1 to 19 games; a position with 20 gets none.
  if (position_.games < kFewGames) {
    text += fmt::format("(only {}: these figures rest on very few games)\n", position_.games);
  }
  // The players of the side that made the last move chose the position.
  std::vector<const FusekiGameFacts*> games;
  // Hits without facts drop out here, so the sample can be smaller than the hit list. The pointers
  // refer into facts_, which must not change while they are in use.
  for (const fuseki::GameHit& hit : position_.hits) {
    const auto it = fact_index_.find(hit.game_id);
    if (it != fact_index_.end()) {
      games.push_back(&facts_[it->second]);
    }
  }
  // After a White move the White players are counted as having chosen the position, after a Black
  // move the Black players. The empty board has no last move and counts as Black's.
  const char chooser = moves.empty() ? 'B' : moves.back().color;
  const FusekiCategorySummary s = summarize_games(games, chooser);
  // The percentages cover only the games collected above. With 5000 games at the position and 2000
  // collected, the line adds that it speaks of the first 2000.
  text +=
      fmt::format("Black wins: {} · White wins: {}{}\n", percent(s.black_wins, s.games),
                  percent(s.white_wins, s.games),
                  games.size() < position_.games
                      ? fmt::format(" (of the first {} games)",
                                    fuseki::with_thousands(static_cast<long long>(games.size())))
                      : "");
  if (!s.players.empty()) {
    text += "Chosen most by: ";
    for (std::size_t i = 0; i < s.players.size() && i < 5; ++i) {
      text += (i > 0 ? ", " : "") + s.players[i].first + " (" +
              fuseki::with_thousands(s.players[i].second) + ")";
    }
    text += "\n";
  }
  // The first and last entries are read as the range, which relies on the years being in ascending
  // order.
  if (!s.years.empty()) {
    text += fmt::format("Played: {}–{}\n", s.years.front().first, s.years.back().first);
  }
  if (!position_.continuations.empty()) {
    // Calling the front entry the most played relies on the continuations being ordered by count,
    // highest first.
    const fuseki::Continuation& top = position_.continuations.front();
    text += fmt::format("Most played next: {} {} ({} games)\n", top.letter,
                        fuseki::display_point(top.move.x, top.move.y),
                        fuseki::with_thousands(top.count));
  }
  return text;
}

void FusekiMode::_update_description() {
  if (description_ == nullptr) {
    return;
  }
  std::string text;
  if (category_) {
    // summaries_ is indexed by the numeric value of the category. Until it is filled the pointer
    // is null, and category_text then describes the category without figures.
    const FusekiCategorySummary* summary =
        summaries_ ? &(*summaries_)[static_cast<std::size_t>(*category_)] : nullptr;
    text = category_text(category_label_, summary) + "\n";
  } else if (current_index_ == 0 && !source_) {
    return;  // the welcome text (or the empty collection's notice) stays
  }
  text += _position_text();
  description_->setPlainText(qs(text));
}

// The first two buttons go back and the last two forward. At move 4 of a four-move line only the
// first two are enabled; outside Study Mode, or with an empty line, none are.
void FusekiMode::_update_nav_buttons() {
  const bool browsing = mode_ == Mode::Study && !line_.empty();
  nav_buttons_[0]->setEnabled(browsing && current_index_ > 0);
  nav_buttons_[1]->setEnabled(browsing && current_index_ > 0);
  nav_buttons_[2]->setEnabled(browsing && current_index_ < static_cast<int>(line_.size()));
  nav_buttons_[3]->setEnabled(browsing && current_index_ < static_cast<int>(line_.size()));
}

// Only the index moves; line_ keeps its moves, so the user can step forward through them again.
void FusekiMode::_nav_first() {
  if (mode_ != Mode::Study) return;
  current_index_ = 0;
  _show_position();
}

void FusekiMode::_nav_prev() {
  if (mode_ != Mode::Study || current_index_ == 0) return;
  --current_index_;
  _show_position();
}

void FusekiMode::_nav_next() {
  if (mode_ != Mode::Study || current_index_ >= static_cast<int>(line_.size())) return;
  ++current_index_;
  _show_position();
}

void FusekiMode::_nav_last() {
  if (mode_ != Mode::Study) return;
  current_index_ = static_cast<int>(line_.size());
  _show_position();
}

// A letter that matches no continuation of the shown position is ignored.
void FusekiMode::_play_letter(char letter) {
  if (mode_ != Mode::Study) {
    return;
  }
  for (const fuseki::Continuation& c : position_.continuations) {
    if (c.letter == letter) {
      _play_move(c.move);
      // The loop must end here: _play_move shows the new position, which replaces position_ and
      // with it the list being iterated.
      return;
    }
  }
}

// The move may be a reference into position_.continuations, so it has to be read before
// _show_position replaces that list. With six moves and three shown, repeating the fourth shows
// four and keeps all six, while a different move leaves a line of four.
void FusekiMode::_play_move(const fuseki::Move& move) {
  // The line goes on with the move; when it already went on with it, the rest is kept.
  if (current_index_ < static_cast<int>(line_.size()) &&
      line_[static_cast<std::size_t>(current_index_)] == move) {
    ++current_index_;
  } else {
    line_.resize(static_cast<std::size_t>(current_index_));
    line_.push_back(move);
    current_index_ = static_cast<int>(line_.size());
  }
  _show_position();
}

// The colour follows from the number of moves shown. Practice and quiz use only the coordinates
// and put the student's colour in its place.
void FusekiMode::_on_board_click(int x, int y) {
  if (board_view_->occupied(x, y)) {
    return;
  }
  const char color = current_index_ % 2 == 0 ? 'B' : 'W';
  const fuseki::Move move{color, x, y};
  switch (mode_) {
    case Mode::Study: {
      // A stone the rules refuse (suicide, ko) is not played.
      fuseki::Line with_move = shown_moves();
      with_move.push_back(move);
      GoBoard probe;
      // The shown moves and the new one are replayed on a scratch board. A count short of the full
      // line means a move was refused, and the click is then dropped without a message.
      if (fuseki::replay(with_move, probe) == with_move.size()) {
        _play_move(move);
      }
      break;
    }
    case Mode::Practice:
      _practice_click(move);
      break;
    case Mode::Quiz:
      _quiz_click(move);
      break;
  }
}

// A row of -1, as when nothing is selected, or one past the end brings up the prompt instead of
// reading a missing item.
void FusekiMode::_view_game_row(int row) {
  if (row < 0 || row >= games_list_->topLevelItemCount()) {
    prompts().show_info("View Game", "Select a game in the list first.");
    return;
  }
  const QTreeWidgetItem* item = games_list_->topLevelItem(row);
  const std::int64_t game_id = item->data(0, Qt::UserRole).toLongLong();
  const int move_number = item->data(5, Qt::UserRole).toInt();
  log("fuseki_mode").info("Viewing game {} at move {}", game_id, move_number);
  // The callback is optional; without it the request is only logged.
  if (options_.view_game) {
    options_.view_game(game_id, move_number);
  }
}

void FusekiMode::_set_feedback(const std::string& text, const char* color) {
  if (feedback_ == nullptr) {
    return;
  }
  feedback_->setText(qs(text));
  feedback_->setStyleSheet(QString("color: %1;").arg(color));
}

}  // namespace vemu
