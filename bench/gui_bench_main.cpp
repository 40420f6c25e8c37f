// The entry of every benchmark that draws: one QApplication (offscreen unless a platform is
// chosen), then the registered benchmarks.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "gui/toolkit/application.h"

int main(int argc, char** argv) {
  vemu::prefer_offscreen_platform();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
