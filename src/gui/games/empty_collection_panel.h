#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace vemu {

struct ClassicGames;

// What the games window's list area shows instead of the table when it has no row to show.
//
// On an empty collection it is the first-start offer: a short welcome, the button
// "Import the classic games (N games)" for the bundled collection and the usual import actions
// (file, folder, ZIP archive). When the bundled archive is missing or damaged the offer says so
// in plain words, its button is disabled, and the other imports stay available. When a filter
// matches no game of a collection that has games, it is one line: "No game matches 'xyz'".
//
// The panel only calls the actions it was given; the window decides when to show it.
class EmptyCollectionPanel : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> import_classics;
    std::function<void()> import_file;
    std::function<void()> import_folder;
    std::function<void()> import_zip;
  };

  EmptyCollectionPanel(QWidget* parent, Actions actions);

  // Shows the first-start offer for the bundled collection `classics`.
  void show_offer(const ClassicGames& classics);
  // Shows "No game matches '<filter>'" and nothing else.
  void show_no_match(const QString& filter);

  // True while the first-start offer shows (false while the no-match line shows).
  bool offer_shown() const;

  QPushButton* classics_button() const { return classics_button_; }
  // The sentence about a missing or damaged archive; hidden when the archive is fine.
  QLabel* problem_label() const { return problem_label_; }
  QLabel* no_match_label() const { return no_match_label_; }

 private:
  Actions actions_;
  QWidget* offer_ = nullptr;
  QPushButton* classics_button_ = nullptr;
  QLabel* problem_label_ = nullptr;
  QLabel* no_match_label_ = nullptr;
};

}  // namespace vemu
