// Drawing speed of the board renderer: a full redraw of a 1000-pixel board holding 300 numbered
// stones (the book form of a long game), offscreen.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "core/board/go_board.h"
#include "gui/board/board_renderer.h"
#include "gui/toolkit/canvas.h"
#include "quietly.h"

namespace {

constexpr int kPixels = 1000;
constexpr int kMargin = 40;
constexpr int kCell = (kPixels - 2 * kMargin) / 18;

// 300 numbered stones spread over the board in a fixed order.
void fill_numbered(vemu::GoBoard& board) {
  int number = 1;
  for (int i = 0; number <= 300; ++i) {
    const int x = (i * 7) % 19 + 1;
    const int y = (i * 7 / 19 + i * 3) % 19 + 1;
    if (board.get_stone(x, y).has_value()) continue;
    board.board.stone(x, y) = vemu::Stone::numbered(number++);
  }
}

struct Scene {
  vemu::Canvas canvas{nullptr, kPixels, kPixels};
  vemu::GoBoard board;
  vemu::GoBoardRenderer renderer{&canvas, &board, {}, kCell, kMargin};
  Scene() {
    fill_numbered(board);
    canvas.set_background("#F5F5F5");
  }
};

// Building every canvas item of the picture.
void BM_DrawBoardItems(benchmark::State& state) {
  Scene scene;
  quietly([&] {
    for (auto _ : state) {
      scene.renderer.draw_board();
      // The event loop's turn after a redraw: the scene polishes its new items.
      QCoreApplication::processEvents();
      benchmark::DoNotOptimize(scene.canvas.item_count());
    }
  });
  state.counters["items"] = scene.canvas.item_count();
}
BENCHMARK(BM_DrawBoardItems)->Unit(benchmark::kMillisecond);

// The full redraw: building the items and painting the whole 1000 × 1000 viewport.
void BM_FullRedraw(benchmark::State& state) {
  Scene scene;
  QImage image(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
  quietly([&] {
    for (auto _ : state) {
      scene.renderer.draw_board();
      QCoreApplication::processEvents();
      QPainter painter(&image);
      painter.setRenderHints(scene.canvas.renderHints());
      scene.canvas.render(&painter, QRectF(0, 0, kPixels, kPixels), QRect(0, 0, kPixels, kPixels));
      painter.end();
      benchmark::DoNotOptimize(image.constBits());
    }
  });
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// Painting an unchanged picture again (an expose without a redraw).
void BM_PaintOnly(benchmark::State& state) {
  Scene scene;
  QImage image(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
  quietly([&] { scene.renderer.draw_board(); });
  QCoreApplication::processEvents();
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setRenderHints(scene.canvas.renderHints());
    scene.canvas.render(&painter, QRectF(0, 0, kPixels, kPixels), QRect(0, 0, kPixels, kPixels));
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond);

}  // namespace
