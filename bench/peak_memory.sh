#!/usr/bin/env bash
# Measures the peak memory of the reading commands on generated hostile records of every shape
# that costs the readers most per byte, against the bound they keep: twenty times the size of
# the file plus 50 MB. Prints one line per file and command; exits 1 when any run exceeds the
# bound or fails.
#   usage: bench/peak_memory.sh [VEMU] [MEGABYTES]
# VEMU defaults to build/bin/vemu, MEGABYTES (the size of each record) to 30; the size limit of
# a single file is 32 MiB. Needs GNU time (/usr/bin/time, Debian package "time").
set -uo pipefail
vemu=${1:-build/bin/vemu}
megabytes=${2:-30}
if [ ! -x /usr/bin/time ]; then
  echo "needs /usr/bin/time (apt-get install time)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bytes=$((megabytes * 1024 * 1024))

# record NAME UNIT [HEAD]: "(;SZ[19]" HEAD, then UNIT repeated up to the size, then ")".
record() {
  local name=$1 unit=$2 head=${3:-}
  {
    printf '(;SZ[19]%s' "$head"
    yes "$unit" | tr -d '\n' | head -c "$((bytes - 16 - ${#head}))"
    printf ')'
  } >"$work/$name.sgf"
}
record moves ';B[pd];W[dp]'
record passes ';B[];W[]'
record pass_comments ';B[]C[]'
record escaped_comments ';C[\]]'
record empty_nesting '(;'
record empty_side_lines '(;)(;'
record nested_moves '(;B[aa]'
record sibling_moves '(;B[aa])'
record sibling_passes '(;B[])'
record labels 'LB[aa:]'
record triangles 'TR[aa]'
record setup_stones '[aa]' 'AB'
record capitals 'A'

status=0
printf '%-18s %-14s %9s %7s %9s\n' record command "peak MB" ratio seconds
for file in "$work"/*.sgf; do
  size=$(stat -c %s "$file")
  bound_kb=$(((20 * size + 50 * 1024 * 1024) / 1024))
  for command in sgf-summary main-line import joseki-import; do
    rm -f "$work"/db*
    options=()
    case $command in import | joseki-import) options=(--db "$work/db") ;; esac
    if ! /usr/bin/time -f '%M %e' -o "$work/time" "$vemu" "$command" "${options[@]}" "$file" \
      >/dev/null 2>"$work/err"; then
      echo "FAILED: $command $(basename "$file"): $(tail -1 "$work/err")"
      status=1
    fi
    read -r kb seconds < <(tail -1 "$work/time")
    verdict=""
    if [ "$kb" -gt "$bound_kb" ]; then
      verdict="OVER the bound of $((bound_kb / 1024)) MB"
      status=1
    fi
    ratio=$(awk -v kb="$kb" -v size="$size" 'BEGIN { printf "%.1f", kb * 1024 / size }')
    printf '%-18s %-14s %9d %6sx %9s %s\n' "$(basename "$file" .sgf)" "$command" \
      $((kb / 1024)) "$ratio" "$seconds" "$verdict"
  done
done
exit $status
