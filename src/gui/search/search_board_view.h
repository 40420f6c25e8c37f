#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/search/search_types.h"

namespace vemu {

class Canvas;

// A small 19x19 board drawn on a Canvas for the search window: the pattern editor (stones, "any"
// marks and the pattern's region) and the continuation board (the query with lettered next
// moves). Points are zero-based (x column, y row).
class SearchBoardView : public QObject {
  Q_OBJECT
 public:
  enum Cell : std::uint8_t { kEmpty = 0, kBlack = 1, kWhite = 2, kAny = 3 };
  struct Letter {
    search::SearchMove move;
    char letter = 'A';
  };
  struct Region {
    int x0 = 0;
    int y0 = 0;
    int x1 = 18;
    int y1 = 18;
  };

  // Creates the canvas (`size` pixels square, accessible name `name`) as a child of `parent`.
  SearchBoardView(QWidget* parent, int size, const QString& name);

  Canvas* canvas() const { return canvas_; }
  Cell at(int x, int y) const { return cells_[static_cast<std::size_t>(x * 19 + y)]; }
  void set(int x, int y, Cell cell);
  void clear();
  // The region drawn as a red frame, or none.
  void set_region(const std::optional<Region>& region);
  const std::optional<Region>& region() const { return region_; }
  void set_letters(std::vector<Letter> letters);
  const std::vector<Letter>& letters() const { return letters_; }
  // Redraws everything.
  void redraw();

  // The point under a canvas pixel, or false when the click is off the board.
  bool point_at(int px, int py, int& x, int& y) const;
  // The pixel of a point's centre.
  double pixel(int index) const { return margin_ + index * cell_; }

  // Called with the point of a left click on the board.
  std::function<void(int x, int y)> on_click;

 private:
  Canvas* canvas_ = nullptr;
  int size_ = 0;
  double margin_ = 0;
  double cell_ = 0;
  std::array<Cell, 361> cells_{};
  std::optional<Region> region_;
  std::vector<Letter> letters_;
};

}  // namespace vemu
