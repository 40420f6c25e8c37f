#!/usr/bin/env python3
"""Rebuilds data/games/classic_games.zip, the classic collection the program offers on its
first start, from a copy of the CWI professional game collection.

    python3 scripts/build_classics_zip.py ../shared/data/cwi-brouwer [data/games/classic_games.zip]

The archive takes every 19x19 record with at least one main-line move from the collection's
games/ folder, except the unusual/ folder (rule curiosities: illegal ko retakes, suicides), and
drops duplicates the way the games collection does on import: two records whose first 100
main-line moves agree are one game, and the first in path order is kept. Board size, main line
and digest follow the collection's own rules (storage/games/games_database_scan.cpp); the
storage tests check the archive against those rules. Members keep their folder inside games/
(for example "Go_Seigen/1928-12-26.sgf"), sorted by path, with a fixed time stamp, so a rebuild
from the same files gives the same archive. The counts printed at the end go into
data/games/README.md.
"""
import hashlib
import pathlib
import sys
import zipfile

DIGEST_MOVES = 100
TIME_STAMP = (2000, 1, 1, 0, 0, 0)
SKIPPED_FOLDERS = {"unusual"}


def board_size(sgf: str) -> int:
    """The first SZ value made of digits only, else 19 (as extract_sgf_metadata)."""
    bracket = sgf.find("[")
    while bracket != -1:
        if bracket >= 2 and sgf[bracket - 2:bracket] == "SZ":
            close = sgf.find("]", bracket + 1)
            if close == -1:
                break
            value = sgf[bracket + 1:close]
            if value and all("0" <= c <= "9" for c in value):
                return int(value)
        elif bracket >= 2 and "A" <= sgf[bracket - 2] <= "Z" and "A" <= sgf[bracket - 1] <= "Z":
            if sgf.find("]", bracket + 1) == -1:
                break
        bracket = sgf.find("[", bracket + 1)
    return 19


def main_line_start(sgf: str) -> int:
    """The ";" of the first "(" followed by optional white space and ";", or -1."""
    open_at = sgf.find("(")
    while open_at != -1:
        i = open_at + 1
        while i < len(sgf) and sgf[i] in " \t\n\v\f\r":
            i += 1
        if i < len(sgf) and sgf[i] == ";":
            return i
        open_at = sgf.find("(", open_at + 1)
    return -1


def main_line(sgf: str) -> str:
    """The moves up to the first branching, as ";B[pd];W[dd]" (as extract_main_line)."""
    pieces = []
    i = main_line_start(sgf)
    if i == -1:
        return ""
    n = len(sgf)
    while i < n:
        c = sgf[i]
        if c == "(":
            depth = 1
            i += 1
            while i < n and depth > 0:
                if sgf[i] == "(":
                    depth += 1
                elif sgf[i] == ")":
                    depth -= 1
                i += 1
            continue
        if c == ")":
            break
        if c == ";" and i + 2 < n and sgf[i + 1] in "BW" and sgf[i + 2] == "[":
            close = sgf.find("]", i + 3)
            if close == -1:
                break
            pieces.append(sgf[i:close + 1])
            i = close + 1
            continue
        i += 1
    return "".join(pieces)


def move_digest(line: str) -> str:
    """The 16-character duplicate key of a main line (as generate_move_hash)."""
    if not line:
        return ""
    text = ";".join(line.split(";")[1:DIGEST_MOVES + 1])
    return hashlib.sha256(text.encode("utf-8")).hexdigest()[:16]


def main() -> int:
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source = pathlib.Path(sys.argv[1])
    games = source / "games" if (source / "games").is_dir() else source
    out = pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else (
        pathlib.Path(__file__).resolve().parent.parent / "data" / "games" / "classic_games.zip")
    if not games.is_dir():
        print(f"no games folder in {source}", file=sys.stderr)
        return 1

    files = sorted((p for p in games.rglob("*") if p.is_file() and p.suffix.lower() == ".sgf"),
                   key=lambda p: p.relative_to(games).as_posix().encode("utf-8"))
    counts = {"read": 0, "skipped_folder": 0, "other_size": 0, "no_moves": 0,
              "not_utf8": 0, "duplicates": 0}
    seen = {}
    kept = []
    for path in files:
        relative = path.relative_to(games).as_posix()
        counts["read"] += 1
        if relative.split("/")[0] in SKIPPED_FOLDERS:
            counts["skipped_folder"] += 1
            continue
        data = path.read_bytes()
        try:
            sgf = data.decode("utf-8")
        except UnicodeDecodeError:
            counts["not_utf8"] += 1
            continue
        if board_size(sgf) != 19:
            counts["other_size"] += 1
            continue
        digest = move_digest(main_line(sgf))
        if not digest:
            counts["no_moves"] += 1
            continue
        if digest in seen:
            counts["duplicates"] += 1
            print(f"duplicate: {relative} (of {seen[digest]})")
            continue
        seen[digest] = relative
        kept.append((relative, data))

    out.parent.mkdir(parents=True, exist_ok=True)
    temporary = out.with_suffix(".zip.tmp")
    with zipfile.ZipFile(temporary, "w") as archive:
        for relative, data in kept:
            info = zipfile.ZipInfo(relative, date_time=TIME_STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data, compresslevel=9)
    temporary.replace(out)

    print(f"files read: {counts['read']}")
    print(f"left out: {counts['skipped_folder']} in unusual/, {counts['other_size']} of another "
          f"board size, {counts['no_moves']} without moves, {counts['not_utf8']} not UTF-8, "
          f"{counts['duplicates']} duplicates")
    print(f"games in {out}: {len(kept)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
