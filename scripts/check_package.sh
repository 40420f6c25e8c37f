#!/usr/bin/env bash
# Installs a built Debian package on this machine as a user would (apt-get install ./FILE.deb),
# checks it, and removes it again with apt-get purge, together with any package the install
# brought in, whether the checks pass or not. Needs root (or sudo).
#
#   bash scripts/check_package.sh build-release/vemu-study_2.0_amd64.deb
#
# Checks: lintian reports no error; vemu --version; vemu import of a few files into a temporary
# HOME; the installed launcher runs offscreen for a few seconds and creates its data folder; man
# finds the vemu page; bash completion completes a subcommand; nothing is written into the
# installation's own folders.
set -euo pipefail
deb=$(realpath "$1")
[ -f "$deb" ] || { echo "no package at $1" >&2; exit 1; }
cd "$(dirname "$0")/.."

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

if dpkg-query -W -f='${Status}' vemu-study 2>/dev/null | grep -q "install ok installed"; then
  echo "vemu-study is installed already; remove it before checking a package" >&2
  exit 1
fi

echo "--- lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"

work=$(mktemp -d)
installed_before="$work/before.txt"
dpkg-query -W -f='${Package}\n' | sort >"$installed_before"

cleanup() {
  status=$?
  echo "--- apt-get purge"
  $SUDO apt-get purge -y -q vemu-study >/dev/null || status=1
  # Whatever the install brought in goes too, so the machine is left as it was.
  added=$(dpkg-query -W -f='${Package}\n' | sort | comm -13 "$installed_before" - || true)
  if [ -n "$added" ]; then
    # shellcheck disable=SC2086
    $SUDO apt-get purge -y -q $added >/dev/null || status=1
  fi
  if [ -e /usr/share/vemu-study ] || [ -e /usr/bin/vemu ]; then
    echo "files of the package are left after the purge" >&2
    status=1
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT

echo "--- apt-get install $deb"
$SUDO apt-get install -y -q "$deb" >/dev/null
stamp="$work/stamp"
touch "$stamp"
sleep 1

export HOME="$work/home"
mkdir -p "$HOME"

echo "--- vemu --version"
version=$(vemu --version)
echo "$version"
[[ $version == "vemu "* ]]

echo "--- vemu import"
mkdir -p "$work/games"
printf '(;GM[1]SZ[19]PB[Black]PW[White];B[pd];W[dd];B[pq])' >"$work/games/one.sgf"
printf '(;GM[1]SZ[19]PB[Black]PW[White];B[qd];W[dp];B[pq])' >"$work/games/two.sgf"
vemu import "$work/games/one.sgf" "$work/games/two.sgf" | tee "$work/import.json"
grep -q '"imported": 2' "$work/import.json"
[ -f "$HOME/.vemu/games.db" ]
vemu import --classics >"$work/classics.json"
grep -q '"errors": \[\]' "$work/classics.json"

echo "--- run_study_games (offscreen, 5 s)"
rm -rf "$HOME/.vemu"
set +e
QT_QPA_PLATFORM=offscreen timeout 5 run_study_games >"$work/run.log" 2>&1
status=$?
set -e
if [ $status -ne 124 ]; then
  echo "run_study_games ended early with status $status:" >&2
  cat "$work/run.log" >&2
  exit 1
fi
[ -d "$HOME/.vemu" ] || { echo "run_study_games created no data folder" >&2; exit 1; }

echo "--- man -w vemu"
man -w vemu

echo "--- bash completion"
completion=$(bash -c 'source /usr/share/bash-completion/completions/vemu
  COMP_WORDS=(vemu imp); COMP_CWORD=1; _vemu; echo "${COMPREPLY[*]}"
  COMP_WORDS=(vemu import --cl); COMP_CWORD=2; _vemu; echo "${COMPREPLY[*]}"')
echo "$completion"
[ "$completion" = $'import\n--classics' ]

echo "--- nothing written beside the program"
written=$(find /usr/share/vemu-study /usr/lib/vemu-study /usr/libexec/vemu-study -newer "$stamp" \
  2>/dev/null || true)
if [ -n "$written" ]; then
  echo "the programs wrote into their installation:" >&2
  echo "$written" >&2
  exit 1
fi
echo "package checks passed"
