#!/usr/bin/env bash
# Measures the peak memory of the reading commands on generated hostile records of every shape
# that costs the readers most per byte, against the bound they keep: twenty times the size of
# the file plus 50 MB. Then the same for many large records at once, a ZIP archive of 100
# members just under the member limit (16 MiB) and a folder of 150 files at the file limit
# (32 MiB), read by `import` and `joseki-mine`, against twenty times the largest record plus
# 50 MB plus the 64 MB the readers may hold in flight, whatever the number of records. Prints
# one line per file and command; exits 1 when any run exceeds the bound or fails.
#   usage: bench/peak_memory.sh [VEMU] [MEGABYTES]
# VEMU defaults to build/bin/vemu, MEGABYTES (the size of each record) to 30; the size limit of
# a single file is 32 MiB. Needs GNU time (/usr/bin/time, Debian package "time") and zip. The
# many records are hard links to one file, so they take the disk space of one.
set -uo pipefail
vemu=${1:-build/bin/vemu}
megabytes=${2:-30}
if [ ! -x /usr/bin/time ]; then
  echo "needs /usr/bin/time (apt-get install time)" >&2
  exit 2
fi
if ! command -v zip >/dev/null; then
  echo "needs zip (apt-get install zip)" >&2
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

# many NAME COUNT BYTES: COUNT hard links named NAME/gameNNN.sgf to one record of BYTES bytes,
# a comment of one repeated letter.
many() {
  local folder=$work/$1 count=$2 size=$3
  mkdir -p "$folder"
  {
    printf '(;GM[1]SZ[19]C['
    yes a | tr -d '\n' | head -c "$((size - 30))"
    printf '];B[pd];W[dp])'
  } >"$folder/game000.sgf"
  truncate -s "$size" "$folder/game000.sgf"
  for ((i = 1; i < count; i++)); do
    ln "$folder/game000.sgf" "$folder/$(printf 'game%03d.sgf' "$i")"
  done
}
rm -f "$work"/*.sgf
many zip_members 100 $((16 * 1024 * 1024 - 1024))
(cd "$work/zip_members" && zip -q -1 "$work/large_members.zip" ./*.sgf)
rm -rf "$work/zip_members"
many large_files 150 $((32 * 1024 * 1024))

budget=$((64 * 1024 * 1024))
printf '\n%-18s %-14s %9s %9s %9s\n' records command "peak MB" "bound MB" seconds
for source in "$work/large_members.zip" "$work/large_files"; do
  if [ -d "$source" ]; then
    largest=$(stat -c %s "$source/game000.sgf")
  else
    largest=$((16 * 1024 * 1024 - 1024))
  fi
  bound_kb=$(((20 * largest + 50 * 1024 * 1024 + budget) / 1024))
  for command in import joseki-mine; do
    rm -f "$work"/db* "$work/mined.sgf"
    case $command in
      import) options=(--db "$work/db") ;;
      joseki-mine) options=(--out "$work/mined.sgf") ;;
    esac
    if ! /usr/bin/time -f '%M %e' -o "$work/time" "$vemu" "$command" "${options[@]}" "$source" \
      >/dev/null 2>"$work/err"; then
      echo "FAILED: $command $(basename "$source"): $(tail -1 "$work/err")"
      status=1
    fi
    read -r kb seconds < <(tail -1 "$work/time")
    verdict=""
    if [ "$kb" -gt "$bound_kb" ]; then
      verdict="OVER the bound"
      status=1
    fi
    printf '%-18s %-14s %9d %9d %9s %s\n' "$(basename "$source")" "$command" $((kb / 1024)) \
      $((bound_kb / 1024)) "$seconds" "$verdict"
  done
done
exit $status
