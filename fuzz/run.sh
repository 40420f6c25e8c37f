#!/usr/bin/env bash
# Runs every fuzz target of a VEMU_FUZZ build for a fixed time each, starting from the seed
# corpus and the kept regression inputs. Any finding (crash, sanitizer report, leaked exception,
# an input slower than 30 s or a memory blow-up) stops the run with a failing status and leaves
# the input in BUILD/fuzz-findings; add it to fuzz/regressions/TARGET once mended.
#   usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]}
seconds=${2:-60}
here="$(cd "$(dirname "$0")" && pwd)"
targets=(sgf_reader sgf_text_utilities dgr_converter joseki_sgf_parser zip_import)

mkdir -p "$build/fuzz-findings"
status=0
for target in "${targets[@]}"; do
  work="$build/fuzz-corpus/$target"
  mkdir -p "$work"
  seeds=("$here/corpus/$target")
  [ -d "$here/regressions/$target" ] && seeds+=("$here/regressions/$target")
  log="$build/fuzz-findings/$target.log"
  echo "--- $target: ${seconds} s"
  if "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
      -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$target-" \
      "$work" "${seeds[@]}" >"$log" 2>&1; then
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" | sed "s/^/    /"
  else
    status=1
    echo "    FINDING in $target:"
    grep -E "ERROR|SUMMARY|Test unit written|uncaught|terminate" "$log" | head -20 | sed "s/^/    /"
  fi
done
exit "$status"
