#!/usr/bin/env python3
"""Builds data/problems/starter.sgf from the hand-drawn positions in starter_positions.py.

Each position names the side to play, the goal (live, kill, capture, save) and the stone the
goal is about. The script asks GNU Go, over GTP, which first moves near the stones reach the goal
(they become the right lines) and how the opponent answers the other nearby moves (they become
the wrong tries with their refutations). Positions with no right move, or with more right moves
than the drawing allows, are reported and left out. Run from the project folder:

    python3 scripts/make_starter_problems.py > data/problems/starter.sgf
"""
import json
import os
import sys

from gtp import Gtp, vertex, point
from starter_positions import POSITIONS

SIZE = 19
ORDER = ["Beginner", "Elementary", "Intermediate", "Advanced", "Dan", "Expert"]


def other(c):
    return "W" if c == "B" else "B"


def stones_of(rows, swap=False):
    black, white = [], []
    for y, row in enumerate(rows):
        for x, ch in enumerate(row.replace(" ", "")):
            pt = chr(97 + x) + chr(97 + y)
            if ch == "X":
                black.append(pt)
            elif ch == "O":
                white.append(pt)
    return (white, black) if swap else (black, white)


def transform(pt, corner):
    x, y = ord(pt[0]) - 97, ord(pt[1]) - 97
    if corner in ("tr", "br"):
        x = SIZE - 1 - x
    if corner in ("bl", "br"):
        y = SIZE - 1 - y
    return chr(97 + x) + chr(97 + y)


class Checker:
    def __init__(self):
        self.gtp = Gtp()

    def setup(self, black, white):
        self.gtp.send(f"boardsize {SIZE}")
        self.gtp.send("clear_board")
        for pt in black:
            self.gtp.send(f"play B {vertex(pt)}")
        for pt in white:
            if not self.play("W", pt):
                raise ValueError(f"illegal setup stone {pt}")

    def play(self, color, pt):
        try:
            self.gtp.send(f"play {color} {vertex(pt)}")
            return True
        except RuntimeError:
            return False

    def empty(self, pt):
        return self.gtp.send(f"color {vertex(pt)}") == "empty"

    def reply(self, command, target):
        """(code, move) of owl_attack/owl_defend/attack/defend on the target."""
        if self.empty(target):
            return None
        words = self.gtp.send(f"{command} {vertex(target)}").split()
        code = int(words[0])
        return code, (point(words[1]) if len(words) > 1 and words[1].upper() != "PASS" else None)

    # The goal is reached after a right line, the solver having played last.
    def goal_reached(self, goal, target):
        if goal == "live":
            r = self.reply("owl_attack", target)
            return r is not None and r[0] == 0
        if goal == "save":
            r = self.reply("attack", target)
            return r is not None and r[0] == 0
        if goal == "kill":
            r = self.reply("owl_defend", target)
            return r is None or r[0] == 0
        if goal == "capture":
            r = self.reply("defend", target)
            return r is None or r[0] == 0
        raise ValueError(goal)

    # After a wrong try and its refutation, the solver to play cannot reach the goal any more.
    def goal_lost(self, goal, target):
        if goal == "live":
            r = self.reply("owl_defend", target)
            return r is None or r[0] == 0
        if goal == "save":
            r = self.reply("defend", target)
            return r is None or r[0] == 0
        if goal == "kill":
            r = self.reply("owl_attack", target)
            return r is not None and r[0] == 0
        if goal == "capture":
            r = self.reply("attack", target)
            return r is not None and r[0] == 0
        raise ValueError(goal)

    def refutation(self, goal, target):
        command = {"live": "owl_attack", "save": "attack", "kill": "owl_defend",
                   "capture": "defend"}[goal]
        r = self.reply(command, target)
        if r is None or r[0] != 1 or r[1] is None:
            return None
        return r[1]


def candidates(black, white, margin=1):
    occupied = set(black) | set(white)
    xs = [ord(p[0]) - 97 for p in occupied]
    ys = [ord(p[1]) - 97 for p in occupied]
    out = []
    for y in range(max(0, min(ys) - margin), min(SIZE, max(ys) + margin + 1)):
        for x in range(max(0, min(xs) - margin), min(SIZE, max(xs) + margin + 1)):
            pt = chr(97 + x) + chr(97 + y)
            if pt not in occupied:
                out.append(pt)
    return out


def solve(checker, pos):
    black, white = stones_of(pos["rows"], pos.get("swap", False))
    corner = pos.get("corner", "tl")
    black = [transform(p, corner) for p in black]
    white = [transform(p, corner) for p in white]
    target = transform(pos["target"], corner)
    color, goal = pos["to_play"], pos["goal"]
    right, wrong = [], []
    for c in candidates(black, white, pos.get("margin", 1)):
        checker.setup(black, white)
        if not checker.play(color, c):
            continue
        if checker.goal_reached(goal, target):
            right.append([c])
            continue
        refute = checker.refutation(goal, target)
        if refute is None or not checker.play(other(color), refute):
            continue
        if checker.goal_lost(goal, target):
            wrong.append([c, refute])
    return black, white, target, right, wrong


def esc(text):
    return text.replace("\\", "\\\\").replace("]", "\\]")


def node_text(color, pt, comment=None):
    s = f";{color}[{pt}]"
    if comment:
        s += f"C[{esc(comment)}]"
    return s


def sgf_of(pos, black, white, right, wrong, number):
    color = pos["to_play"]
    goal_words = {"live": "live", "kill": "kill", "capture": "capture", "save": "save"}
    head = (f"(;GM[1]FF[4]CA[UTF-8]SZ[{SIZE}]GN[{esc(pos['title'])}]"
            f"VL[{pos['level']}]VT[{pos['type']}]PL[{color}]"
            f"VG[{goal_words[pos['goal']]}:{pos['target_t']}]"
            f"C[{esc(pos['question'])}]"
            f"AB{''.join('[' + p + ']' for p in black)}"
            f"AW{''.join('[' + p + ']' for p in white)}"
            + (f"TR[{pos['target_t']}]" if pos["goal"] in ("capture", "save") else ""))
    me = "Black" if color == "B" else "White"
    them = "White" if color == "B" else "Black"
    right_text, wrong_text = {
        "live": (f"Correct: {me} lives.", f"Wrong: after this answer {me} cannot live."),
        "kill": (f"Correct: {them} is dead.", f"Wrong: after this answer {them} lives."),
        "capture": ("Correct: the marked stones cannot escape.",
                    "Wrong: after this answer the marked stones escape."),
        "save": ("Correct: the stones are safe.", "Wrong: after this answer the stones are lost."),
    }[pos["goal"]]
    lines = []
    for line in right:
        body = "".join(node_text(color if i % 2 == 0 else other(color), pt,
                                 right_text if i == len(line) - 1 else None)
                       for i, pt in enumerate(line))
        lines.append("(" + body + ")")
    for line in wrong:
        body = "".join(node_text(color if i % 2 == 0 else other(color), pt,
                                 wrong_text if i == len(line) - 1 else None)
                       for i, pt in enumerate(line))
        lines.append("(" + body + ")")
    return head + "".join(lines) + ")"


def main():
    checker = Checker()
    cache_path = os.environ.get("PROBLEM_CACHE", "/tmp/starter_problems_cache.json")
    cache = json.load(open(cache_path)) if os.path.exists(cache_path) else {}
    out = []
    kept = 0
    for number, pos in enumerate(POSITIONS, 1):
        key = json.dumps({k: pos[k] for k in sorted(pos) if k not in ("title", "level")})
        if key not in cache:
            try:
                cache[key] = solve(checker, pos)
            except ValueError as e:
                print(f"{number:3} {pos['title']:<40} {e}", file=sys.stderr)
                continue
            json.dump(cache, open(cache_path, "w"))
        black, white, target, right, wrong = cache[key]
        pos["target_t"] = target
        limit = pos.get("max_right", 2)
        status = "ok"
        if not right:
            status = "NO RIGHT MOVE"
        elif len(right) > limit:
            status = f"TOO MANY RIGHT MOVES ({len(right)})"
        elif not wrong:
            status = "NO WRONG TRY"
        print(f"{number:3} {pos['title']:<40} {status:<28} right={[r[0] for r in right]} "
              f"wrong={[w[0] for w in wrong][:10]}", file=sys.stderr)
        if status != "ok":
            continue
        # Keep the wrong tries nearest the right moves: the ones a student is likely to try.
        def dist(w):
            return min(abs(ord(w[0][0]) - ord(r[0][0])) + abs(ord(w[0][1]) - ord(r[0][1]))
                       for r in right)
        wrong = sorted(wrong, key=dist)[:pos.get("max_wrong", 6)]
        out.append(sgf_of(pos, black, white, right, wrong, number))
        kept += 1
    print(f"kept {kept} of {len(POSITIONS)}", file=sys.stderr)
    print("\n".join(out))


if __name__ == "__main__":
    main()
