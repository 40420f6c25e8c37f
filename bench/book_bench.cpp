// Printing speed of a game as a book: a generated 300-move game with a comment on every third
// move, a move on a used point in every diagram and five commented side lines, written as a
// whole PDF (plan, layout, painting, file) with the default choices. The target is 1 s.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <string>

#include "gui/book/book_writer.h"

namespace {

std::string commented_game(int moves) {
  std::string sgf =
      "(;GM[1]FF[4]SZ[19]PB[Black Player]BR[9p]PW[White Player]WR[9p]"
      "EV[Benchmark Cup]DT[2024-01-01]RE[W+0.5]KM[6.5]";
  std::vector<std::string> points;
  std::string tail;
  for (int i = 0; i < moves; ++i) {
    const int k = (i * 7 + i / 19) % 361;
    std::string p{static_cast<char>('a' + k % 19), static_cast<char>('a' + k / 19)};
    if (i % 50 == 30) p = points[i - 6];  // a move on a used point: a footnote
    points.push_back(p);
    sgf += std::string(i % 2 == 0 ? ";B[" : ";W[") + p + "]";
    if (i % 3 == 0) {
      sgf += "C[Move " + std::to_string(i + 1) +
             ": a comment of a few sentences, as a teacher writes them. Black could also "
             "consider the other side; the exchange here helps White a little.]";
    }
  }
  // Five commented side lines branching from the last moves.
  for (int v = 0; v < 5; ++v)
    tail += "(;B[" + std::string(1, 'a' + v) + "s]C[Another idea.];W[sa])";
  return sgf + "(;B[ss])" + tail + ")";
}

void BM_BookPdf300Moves(benchmark::State& state) {
  const std::string sgf = commented_game(299);
  QTemporaryDir dir;
  const std::filesystem::path out = std::filesystem::path(dir.path().toStdString()) / "book.pdf";
  vemu::BookWriteResult result;
  for (auto _ : state) {
    result = vemu::write_book_pdf(sgf, vemu::BookOptions{}, out);
  }
  state.counters["pages"] = result.pages;
  state.counters["diagrams"] = result.diagrams + result.variations;
}
BENCHMARK(BM_BookPdf300Moves)->Unit(benchmark::kMillisecond);

}  // namespace
