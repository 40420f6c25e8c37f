// Speed of the joseki screen over a joseki tree of 50,000 moves: a click on a continuation until
// the next position is drawn with its letters, and entering the screen.
#include <benchmark/benchmark.h>

#include <QMainWindow>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "core/util/paths.h"
#include "gui/joseki/joseki_board_view.h"
#include "gui/joseki/joseki_mode.h"
#include "gui/joseki/joseki_navigator.h"
#include "gui/toolkit/canvas.h"
#include "quietly.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace {

constexpr std::int64_t kTreeMoves = 50000;

std::filesystem::path bench_dir() {
  return std::filesystem::temp_directory_path() / "vemu_joseki_screen_bench";
}

// A tree of kTreeMoves moves, built once and kept for later runs: breadth first, every position
// gets up to six continuations on distinct free points of the upper-left quarter.
std::filesystem::path tree_file() {
  const auto file = bench_dir() / "tree_50000.db";
  if (std::filesystem::exists(file)) {
    vemu::VemuJosekiTree tree(file);
    if (tree.get_total_moves() == kTreeMoves) return file;
  }
  std::filesystem::create_directories(bench_dir());
  std::filesystem::remove(file);
  vemu::VemuJosekiTree tree(file);
  vemu::VemuJosekiTree::Batch batch(tree);
  std::mt19937 random(42);
  struct Node {
    std::optional<vemu::VemuJosekiTree::MoveId> id;
    std::set<std::pair<int, int>> taken;
  };
  std::vector<Node> queue{{std::nullopt, {}}};
  std::int64_t count = 0;
  for (std::size_t head = 0; head < queue.size() && count < kTreeMoves; ++head) {
    const Node node = queue[head];
    std::set<std::pair<int, int>> children;
    const int wanted = node.id ? 6 : 4;
    while (static_cast<int>(children.size()) < wanted && count < kTreeMoves) {
      const std::pair<int, int> point{1 + static_cast<int>(random() % 10),
                                      1 + static_cast<int>(random() % 10)};
      if (node.taken.count(point) > 0 || children.count(point) > 0) continue;
      children.insert(point);
      const auto id = tree.add_child(node.id, point.first, point.second);
      ++count;
      Node child{id, node.taken};
      child.taken.insert(point);
      queue.push_back(std::move(child));
    }
  }
  batch.commit();
  return file;
}

// The selector-like window the screen is built in.
struct Screen {
  QMainWindow window;
  QWidget* container = nullptr;
  vemu::JosekiMode* mode = nullptr;

  explicit Screen(const std::filesystem::path& db) {
    auto* frame = new QWidget(&window);
    window.setCentralWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    container = new QWidget(frame);
    layout->addWidget(container);
    window.resize(950, 720);
    window.show();
    vemu::JosekiModeOptions options;
    options.db_path = db;
    options.settings_path = bench_dir() / "joseki_settings.json";
    options.lessons_db_path = bench_dir() / "joseki_lessons.db";
    mode = new vemu::JosekiMode(container, nlohmann::json::object(), false, nullptr, options);
  }
};

void BM_ClickToNextPositionDrawn(benchmark::State& state) {
  // The renderer prints a trace line per drawing; it goes to /dev/null, not into the timings.
  quietly([&] {
    Screen screen(tree_file());
    vemu::JosekiMode& mode = *screen.mode;
    // Stand three moves deep, where every position has six continuations.
    for (int i = 0; i < 3; ++i) mode._next_move();
    vemu::Canvas* canvas = mode.view().canvas();
    for (auto _ : state) {
      const vemu::JosekiMove next = mode.navigator().available_next_moves().front();
      const auto pixel = mode.view().canvas_point({next.x, next.y});
      mode._on_board_click(static_cast<int>(pixel->x()), static_cast<int>(pixel->y()));
      canvas->viewport()->repaint();
      state.PauseTiming();
      if (mode.navigator().current_moves().size() != 4) state.SkipWithError("click missed");
      mode._prev_move();
      state.ResumeTiming();
    }
  });
}
BENCHMARK(BM_ClickToNextPositionDrawn)->Unit(benchmark::kMillisecond);

void BM_EnterScreen(benchmark::State& state) {
  const auto file = tree_file();
  quietly([&] {
    for (auto _ : state) {
      Screen screen(file);
      screen.mode->view().canvas()->viewport()->repaint();
      benchmark::DoNotOptimize(screen.mode);
    }
  });
}
BENCHMARK(BM_EnterScreen)->Unit(benchmark::kMillisecond);

}  // namespace
