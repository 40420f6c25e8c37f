#!/usr/bin/env bash
# Sets up the machine, builds the application and starts it at the mode selector.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target run_study_games
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/run_study_games
fi
exec build/bin/run_study_games
