// Speed of a game study, offscreen, at the default board sizes (Board 1 1000 px, Board 2
// 600 px) on a 300-move game held in one diagram (300 numbered stones on Board 1):
// - a correct click until both boards are redrawn and painted for the next move;
// - starting a study: controller, Board 2, the diagram window shown and its first diagram drawn.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gui/games/study_session.h"
#include "gui/toolkit/manual_scheduler.h"
#include "gui/toolkit/scripted_prompts.h"
#include "quietly.h"
#include "storage/games/games_database.h"
#include "storage/games/study_database.h"

namespace {

using namespace vemu;

// 300 moves on distinct points in a fixed scattered order, alternating colours.
std::string long_game() {
  std::string sgf = "(;GM[1]SZ[19]PB[Black]PW[White]";
  bool used[19][19] = {};
  int placed = 0;
  for (int i = 0; placed < 300; ++i) {
    const int x = (i * 7) % 19;
    const int y = (i * 7 / 19 + i * 3) % 19;
    if (used[x][y]) continue;
    used[x][y] = true;
    sgf += placed % 2 == 0 ? ";B[" : ";W[";
    sgf += static_cast<char>('a' + x);
    sgf += static_cast<char>('a' + y);
    sgf += ']';
    ++placed;
  }
  return sgf + ")";
}

// Paints a canvas's whole viewport into an image, as an expose would.
void paint(Canvas* canvas, QImage& image) {
  QPainter painter(&image);
  painter.setRenderHints(canvas->renderHints());
  const QRect area(0, 0, canvas->width(), canvas->height());
  canvas->render(&painter, QRectF(area), area);
}

struct Bench {
  QTemporaryDir dir;
  StudyDatabase db{std::filesystem::path(dir.path().toStdString()) / "go_games.db"};
  ScriptedPrompts prompts;
  ScopedPrompts prompts_installed{prompts};
  ManualScheduler scheduler;
  ScopedScheduler scheduler_installed{scheduler};
  QWidget host;
  Canvas* canvas = new Canvas(&host, 600, 600);
  std::unique_ptr<GameStudySession> session;
  StudyGamesSettings settings;
  std::int64_t game_id = 0;
  QImage image1{1000, 1000, QImage::Format_ARGB32_Premultiplied};
  QImage image2{600, 600, QImage::Format_ARGB32_Premultiplied};

  Bench() {
    settings = StudyGamesSettings::load(db);  // the seeded sizes: 1000 and 600
    StudyPanel panel;
    panel.board2_canvas = canvas;
    for (auto& button : panel.nav_buttons) button = new QPushButton(&host);
    session =
        std::make_unique<GameStudySession>(panel, db.games_db(), db, StudySessionHooks{}, &host);
    game_id = db.games_db().add_game(long_game(), true);
    host.show();
  }

  void start() {
    session->start_study(game_id, settings, std::string("full_study"));
    QCoreApplication::processEvents();
    paint(session->diagram_window()->canvas(), image1);
    paint(canvas, image2);
  }

  void click_next() {
    const auto* c = session->controller();
    const auto move = c->diagram_renderer->get_move_at(c->current_move_index + 1);
    session->on_board_click(move->x, move->y);
    QCoreApplication::processEvents();
    paint(session->diagram_window()->canvas(), image1);
    paint(canvas, image2);
  }
};

void BM_ClickToBothBoardsRedrawn(benchmark::State& state) {
  Bench bench;
  quietly([&] {
    bench.start();
    for (auto _ : state) {
      if (bench.session->controller()->is_game_completed()) {
        state.PauseTiming();
        bench.start();
        state.ResumeTiming();
      }
      bench.click_next();
    }
    bench.session->finish_session();
  });
  state.counters["moves"] = 300;
}
BENCHMARK(BM_ClickToBothBoardsRedrawn)->Unit(benchmark::kMillisecond);

void BM_StartStudy(benchmark::State& state) {
  Bench bench;
  quietly([&] {
    for (auto _ : state) {
      bench.start();
    }
    bench.session->finish_session();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
}
BENCHMARK(BM_StartStudy)->Unit(benchmark::kMillisecond);

}  // namespace
