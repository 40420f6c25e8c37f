#pragma once

#include <unistd.h>

#include <cstdio>

// Runs `body` with standard output sent to /dev/null: the renderer prints one trace line per
// draw, which would otherwise be timed and flood the report.
template <class Body>
void quietly(Body body) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return;
  body();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
}
