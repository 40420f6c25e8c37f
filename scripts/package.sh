#!/usr/bin/env bash
# Builds the Debian package vemu-study_<version>_amd64.deb from a Release build of the installable
# programs (no tests, no benchmarks) and prints its path. The build folder is the first argument
# (default build-release); ccache keeps a rebuild of unchanged files cheap. The programs are built
# with the hardening Debian builds with (fortified functions, stack protector, full RELRO).
#
#   bash scripts/package.sh [BUILD]             Release build in BUILD, then the package
#   bash scripts/package.sh --from-build BUILD  the package of what BUILD already holds, built
#                                               anew only where it is out of date (CI packs its
#                                               test build this way instead of compiling twice)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--from-build" ]; then
  build=${2:?"--from-build needs a build folder"}
  [ -f "$build/CPackConfig.cmake" ] || { echo "package: $build is not a configured build" >&2; exit 2; }
else
  build=${1:-build-release}
  bash scripts/setup.sh >/dev/null
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMU_BUILD_TESTS=OFF \
    -DVEMU_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" >&2
rm -f "$build"/vemu-study_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/vemu-study_*.deb
