// Speed of the problems mode, offscreen:
// - importing a set of 5,000 problems into a new problems database (each a starter problem
//   under a new name, so none is a duplicate);
// - a click on the board until the program's answer is drawn and painted (the answer's delay is
//   the mode's own pause, run at once by the manual scheduler and not counted).
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/problems/problem.h"
#include "gui/problems/problem_board_view.h"
#include "gui/problems/problems_mode.h"
#include "gui/toolkit/canvas.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"
#include "quietly.h"
#include "storage/problems/problems_database.h"

namespace {

using namespace vemu;

std::string starter_text() {
  std::ifstream in(VEMU_PROBLEMS_DATA_DIR "/starter.sgf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 5,000 problems: the starter problems again and again, each under its own name.
std::string five_thousand() {
  const std::string starter = starter_text();
  const auto trees = ProblemSetReader::split_game_trees(starter);
  std::string out;
  for (int i = 0; i < 5000; ++i) {
    std::string tree(trees[static_cast<std::size_t>(i) % trees.size()]);
    const std::size_t gn = tree.find("GN[");
    tree.insert(gn + 3, "#" + std::to_string(i) + " ");
    out += tree + "\n";
  }
  return out;
}

void BM_ImportFiveThousandProblems(benchmark::State& state) {
  const std::string text = five_thousand();
  QTemporaryDir dir;
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto path =
        std::filesystem::path(dir.path().toStdString()) / ("p" + std::to_string(run++) + ".db");
    state.ResumeTiming();
    ProblemsDatabase db(path);
    const ProblemImportReport report = db.import_text(text, "bench.sgf", "Beginner", "Tesuji");
    if (report.added != 5000) {
      state.SkipWithError("not every problem was added");
      break;
    }
  }
  state.counters["problems"] = 5000;
}
BENCHMARK(BM_ImportFiveThousandProblems)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ClickToAnswerDrawn(benchmark::State& state) {
  QTemporaryDir dir;
  const auto db_path = std::filesystem::path(dir.path().toStdString()) / "problems.db";
  {
    ProblemsDatabase db(db_path);
    db.import_text(starter_text(), "starter.sgf", "Beginner", "Life & Death");
  }
  ScriptedPrompts prompts;
  ScopedPrompts prompts_installed{prompts};
  ManualScheduler scheduler;
  ScopedScheduler scheduler_installed{scheduler};
  QWidget host;
  host.resize(900, 760);
  QImage image{600, 600, QImage::Format_ARGB32_Premultiplied};
  quietly([&] {
    auto* mode = new ProblemsMode(&host, {{"problems_db", db_path.string()}});
    host.show();
    QCoreApplication::processEvents();
    Canvas* canvas = mode->board_view()->canvas();
    // The first problem: a wrong try at aa, which the program refutes at ba.
    const auto [px, py] = mode->board_view()->pixel_of(0, 0);
    for (auto _ : state) {
      state.PauseTiming();
      mode->_reset();
      QCoreApplication::processEvents();
      state.ResumeTiming();
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(px, py), QPointF(px, py), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(canvas->viewport(), &press);
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(px, py), QPointF(px, py),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(canvas->viewport(), &release);
      scheduler.advance(ProblemsMode::kReplyDelayMs);
      QCoreApplication::processEvents();
      QPainter painter(&image);
      const QRect area(0, 0, canvas->width(), canvas->height());
      canvas->render(&painter, QRectF(area), area);
    }
    if (mode->solver()->moves().size() != 2) state.SkipWithError("the answer was not played");
  });
}
BENCHMARK(BM_ClickToAnswerDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
