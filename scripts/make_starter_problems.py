#!/usr/bin/env python3
"""Builds data/problems/starter.sgf from the hand-drawn positions in starter_positions.py.

Run from the project folder (GNU Go must be installed; one engine process does all the reading):

    python3 scripts/make_starter_problems.py > data/problems/starter.sgf

A run from an empty cache takes about eight minutes on a busy two-core machine; the engine's
answers are cached in /tmp/starter_problems_cache.json (PROBLEM_CACHE overrides the path), so a
second run after editing a few positions only reads those again. ONLY=<words> limits the run to
the positions whose title holds those words (for trying out new positions; the output is then not
the whole set). A report of every position (kept or left out, and why, with the number of right
lines, the longest and the number of wrong tries) goes to standard error.

Each position names the side to play (the solver), a goal and, for the reading goals, the stone
the goal is about. The goal is written into the problem as the private property VG[goal:point]
(VG[endgame:points] for endgame problems), beside VL (level) and VT (type); the engine check in
tests/core/problems/starter_set_engine_test.cpp reads it and checks every line again.

Reading goals, judged by GNU Go's reading with the opponent to move after a right line:
  live, kill      owl reading (owl_attack / owl_defend) of the goal stone's group
  save, capture   tactical reading (attack / defend) of the goal stone's string
  ko-live         the solver's group, dead if left alone, gets a ko for its life: after the right
                  line the owl attack only succeeds through a ko (result code 2 or 3)
  ko-kill         the opponent's group, alive if left alone, can be killed through a ko: after the
                  right line the owl defence only succeeds through a ko
Every reading is done after clear_cache, so that its result does not depend on what was read
before. A first move is right when it reaches the goal (with the engine's reading of the position
after it). A first move that does not is a wrong try when the opponent has a refutation (the move of the engine's reading) after which the solver, moving
first, can no longer reach it (for ko goals: not even a ko).

Right lines are then extended with the opponent's best resistance: an opponent move after which
the goal would be lost if the solver did not answer, and to which one or two solver answers keep
the goal (for ko goals: exactly a ko, and a resistance that would let the solver do better is
not kept). The resistances with the fewest answers come first (the program plays the first); up
to "branches" of them stay in the tree, every answer of each is kept, and the line goes on until
the opponent has no forcing move left or "depth" moves have been played. Below the first
resistance only the main line goes on, so that the tree stays small enough to read. Positions may also give
hand-written lines ("lines"); they are checked the same way and kept only when they pass.

Endgame problems (goal "endgame", written VG[endgame:p1,p2,...] with the open points) are small
boards on which every group is settled and every territory sealed; the points drawn "+" are still
open. A line is scored by a play-out: GNU Go plays both sides on the open points only
(restricted_genmove at a fixed level with a fixed random seed, after clear_cache, until two passes
in a row); the strings it leaves in atari (dead stones the engine does not bother to take) are
taken, and the board is then counted by area (each stone for its colour, each empty region
for the colour that alone borders it). The count is a function of the final position alone (the
engine's own final_score was tried and depends on the move history); a play-out that leaves a
string in atari has not settled the position and its line is not used. The best first move or
moves are right; moves that end at least "margin_points" worse are wrong tries, answered by the
engine's reply. With "depth" above 1 a right line goes on with the engine's reply and the
solver's next move while that move is the only best one.
"""
import json
import os
import sys

from gtp import Gtp, vertex, point
from starter_positions import POSITIONS

ENDGAME_LEVEL = 5
ENDGAME_SEED = 1
# Bump when a search changes, so that cached answers of the old search are not reused.
READING_VERSION = 6
ENDGAME_VERSION = 7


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


def transform(pt, corner, size):
    x, y = ord(pt[0]) - 97, ord(pt[1]) - 97
    if corner in ("tr", "br"):
        x = size - 1 - x
    if corner in ("bl", "br"):
        y = size - 1 - y
    return chr(97 + x) + chr(97 + y)


def dist(a, b):
    return abs(ord(a[0]) - ord(b[0])) + abs(ord(a[1]) - ord(b[1]))


# Results of the reading commands on GTP: 0 fails, 1 succeeds, 2 and 3 succeed through a ko;
# 4 and 5 (a gain or loss of some stones) count as unclear and reach no goal.
OPP_FIRST = {"live": "owl_attack", "ko-live": "owl_attack", "save": "attack",
             "kill": "owl_defend", "ko-kill": "owl_defend", "capture": "defend"}
SOLVER_FIRST = {"live": "owl_defend", "ko-live": "owl_defend", "save": "defend",
                "kill": "owl_attack", "ko-kill": "owl_attack", "capture": "attack"}
# The level of a goal: 2 achieved outright, 1 through a ko.
NEED = {"live": 2, "kill": 2, "save": 2, "capture": 2, "ko-live": 1, "ko-kill": 1}


class Engine:
    def __init__(self, size):
        self.gtp = Gtp()
        self.size = size

    def setup(self, size, black, white):
        self.size = size
        self.gtp.send(f"boardsize {size}")
        self.gtp.send("clear_board")
        self.gtp.send("komi 0")
        for pt in black:
            self.gtp.send(f"play B {vertex(pt, size)}")
        for pt in white:
            self.gtp.send(f"play W {vertex(pt, size)}")
        for pt in black + white:
            if self.empty(pt):
                raise ValueError(f"the setup stone {pt} has no liberty")

    def play(self, color, pt):
        try:
            self.gtp.send(f"play {color} {vertex(pt, self.size) if pt else 'pass'}")
            return True
        except RuntimeError:
            return False

    def undo(self, n=1):
        for _ in range(n):
            self.gtp.send("undo")

    def empty(self, pt):
        return self.gtp.send(f"color {vertex(pt, self.size)}") == "empty"

    def read(self, command, target):
        """(result code, move) of a reading command, read with an empty cache so that the result
        does not depend on what was read before (the engine check reads the same way)."""
        self.gtp.send("clear_cache")
        words = self.gtp.send(f"{command} {vertex(target, self.size)}").split()
        move = point(words[1], self.size) if len(words) > 1 and words[1].upper() != "PASS" else None
        return int(words[0]), move

    # The solver's standing with the opponent to move: 2 the goal holds outright, 1 only a ko
    # stands between, 0 lost; None when unclear. Second value: the opponent's reading move.
    def standing_opp_first(self, goal, target):
        attacking = goal in ("kill", "ko-kill", "capture")
        if self.empty(target):
            return (2 if attacking else 0), None
        code, move = self.read(OPP_FIRST[goal], target)
        return {0: 2, 1: 0, 2: 1, 3: 1}.get(code), move

    # The best the solver can reach moving first: 2 outright, 1 a ko, 0 nothing; None unclear.
    def standing_solver_first(self, goal, target):
        attacking = goal in ("kill", "ko-kill", "capture")
        if self.empty(target):
            return 2 if attacking else 0
        code, _ = self.read(SOLVER_FIRST[goal], target)
        return {0: 0, 1: 2, 2: 1, 3: 1}.get(code)

    def reached(self, goal, target):
        return self.standing_opp_first(goal, target)[0] == NEED[goal]

    def lost(self, goal, target):
        s = self.standing_solver_first(goal, target)
        return s is not None and s < NEED[goal]

    # --- endgame ---------------------------------------------------------------------------
    def restricted_genmove(self, color, region):
        """The engine's move for `color` among the empty points of `region`, or None (a pass)."""
        free = [p for p in region if self.empty(p)]
        if not free:
            return None
        move = self.gtp.send(f"restricted_genmove {color} "
                             + " ".join(vertex(p, self.size) for p in free))
        return None if move.upper() == "PASS" else point(move, self.size)

    def playout_score(self, region, to_move):
        """Both sides played by the engine inside `region` until two passes in a row; then
        (Black's area score, whether no string is left in atari). The board is restored."""
        self.gtp.send("clear_cache")
        self.gtp.send(f"level {ENDGAME_LEVEL}")
        self.gtp.send(f"set_random_seed {ENDGAME_SEED}")
        played, passes, color = 0, 0, to_move
        while passes < 2:
            move = self.restricted_genmove(color, region)
            if move is None:
                passes += 1
            else:
                passes = 0
                self.play(color, move)
                played += 1
            color = other(color)
        played += self.take_stones_in_atari()
        score, clean = self.area_score()
        self.undo(played)
        return score, clean

    def take_stones_in_atari(self, rounds=4):
        """Captures the strings the play-out left in atari (the engine leaves dead stones on the
        board), each by a move of the other colour on its last liberty, in the order of
        list_stones; stops when none is left or after `rounds` passes over the board. Returns
        the number of moves played."""
        played = 0
        for _ in range(rounds):
            took = False
            for color in ("black", "white"):
                for v in self.gtp.send(f"list_stones {color}").split():
                    if self.gtp.send(f"color {v}") == "empty" or \
                            self.gtp.send(f"countlib {v}") != "1":
                        continue
                    liberty = self.gtp.send(f"findlib {v}").split()[0]
                    if self.play("W" if color == "black" else "B", point(liberty, self.size)):
                        played += 1
                        took = True
            if not took:
                break
        return played

    def area_score(self):
        """(Black's area minus White's, no string in atari): every stone counts for its colour,
        and every empty region for the colour that alone borders it."""
        stones = {}
        for color in ("black", "white"):
            for v in self.gtp.send(f"list_stones {color}").split():
                stones[point(v, self.size)] = color[0].upper()
        clean = all(self.gtp.send(f"countlib {vertex(p, self.size)}") != "1" for p in stones)
        score = sum(1 if c == "B" else -1 for c in stones.values())
        seen = set()
        for y in range(self.size):
            for x in range(self.size):
                start = chr(97 + x) + chr(97 + y)
                if start in stones or start in seen:
                    continue
                region, border, stack = 0, set(), [start]
                seen.add(start)
                while stack:
                    q = stack.pop()
                    region += 1
                    qx, qy = ord(q[0]) - 97, ord(q[1]) - 97
                    for nx, ny in ((qx + 1, qy), (qx - 1, qy), (qx, qy + 1), (qx, qy - 1)):
                        if 0 <= nx < self.size and 0 <= ny < self.size:
                            r = chr(97 + nx) + chr(97 + ny)
                            if r in stones:
                                border.add(stones[r])
                            elif r not in seen:
                                seen.add(r)
                                stack.append(r)
                if border == {"B"}:
                    score += region
                elif border == {"W"}:
                    score -= region
        return float(score), clean

    def reply(self, color, region):
        self.gtp.send("clear_cache")
        self.gtp.send(f"level {ENDGAME_LEVEL}")
        self.gtp.send(f"set_random_seed {ENDGAME_SEED}")
        return self.restricted_genmove(color, region)


def candidates(size, black, white, margin=1):
    occupied = set(black) | set(white)
    xs = [ord(p[0]) - 97 for p in occupied]
    ys = [ord(p[1]) - 97 for p in occupied]
    out = []
    for y in range(max(0, min(ys) - margin), min(size, max(ys) + margin + 1)):
        for x in range(max(0, min(xs) - margin), min(size, max(xs) + margin + 1)):
            pt = chr(97 + x) + chr(97 + y)
            if pt not in occupied:
                out.append(pt)
    return out


# A tree node: {"m": [colour, point], "right": bool, "c": comment or None, "k": [children]}.
def node(color, pt, right, comment=None, children=None):
    return {"m": [color, pt], "right": right, "c": comment, "k": children or []}


class Solver:
    def __init__(self, engine, pos):
        self.e = engine
        self.pos = pos
        self.size = pos.get("size", 19)
        black, white = stones_of(pos["rows"], pos.get("swap", False))
        corner = pos.get("corner", "tl")
        self.black = [transform(p, corner, self.size) for p in black]
        self.white = [transform(p, corner, self.size) for p in white]
        self.target = transform(pos["target"], corner, self.size) if pos.get("target") else None
        self.color = pos["to_play"]
        self.goal = pos["goal"]
        self.region = candidates(self.size, self.black, self.white, pos.get("margin", 1))
        self.open = [transform(chr(97 + x) + chr(97 + y), corner, self.size)
                     for y, row in enumerate(pos["rows"])
                     for x, ch in enumerate(row.replace(" ", "")) if ch == "+"]
        self.lines = [[transform(p, corner, self.size) for p in line]
                      for line in pos.get("lines", [])]

    def fresh(self):
        self.e.setup(self.size, self.black, self.white)

    def legal(self, color, pt):
        if not self.e.play(color, pt):
            return False
        self.e.undo()
        return True

    # --- reading goals ---------------------------------------------------------------------
    def extend(self, depth, last, first=True):
        """Right continuations after a solver move (opponent to move, goal reached)."""
        if depth <= 1:
            return []
        opp = other(self.color)
        threats = []
        for r in self.region:
            if not self.e.play(opp, r):
                continue
            s, _ = self.e.standing_opp_first(self.goal, self.target)
            if s is not None and s < NEED[self.goal]:
                answers, better = [], False
                for a in self.region:
                    if a == r or not self.e.play(self.color, a):
                        continue
                    s2, _ = self.e.standing_opp_first(self.goal, self.target)
                    if s2 == NEED[self.goal]:
                        answers.append(a)
                    elif s2 is not None and s2 > NEED[self.goal]:
                        better = True
                    self.e.undo()
                    if len(answers) > 2:
                        break
                if 1 <= len(answers) <= 2 and not better:
                    threats.append((len(answers), dist(r, last), r, answers))
            self.e.undo()
        threats.sort()
        out = []
        # The first resistance after the solver's first move may branch; further down only the
        # main line goes on, and a second answer ends its line (it is right all the same).
        branches = self.pos.get("branches", 2) if first else 1
        for _, _, r, answers in threats[:branches]:
            self.e.play(opp, r)
            kids = []
            for i, a in enumerate(answers):
                self.e.play(self.color, a)
                more = self.extend(depth - 2, a, False) if i == 0 else []
                kids.append(node(self.color, a, True, None, more))
                self.e.undo()
            self.e.undo()
            out.append(node(opp, r, True, None, kids))
        return out

    def solve_reading(self):
        self.fresh()
        if self.e.reached(self.goal, self.target):
            raise ValueError("the goal holds before the solver moves")
        right, wrong = [], []
        for c in self.region:
            if not self.e.play(self.color, c):
                continue
            s, _ = self.e.standing_opp_first(self.goal, self.target)
            if s == NEED[self.goal]:
                right.append(c)
            elif s is not None and s < NEED[self.goal]:
                # The refutation: the opponent's move of the reading, when it wins outright (or,
                # for an outright goal, reduces it to a ko).
                code, move = self.e.read(OPP_FIRST[self.goal], self.target) \
                    if not self.e.empty(self.target) else (None, None)
                if move and code in ((1,) if NEED[self.goal] == 1 else (1, 2, 3)):
                    if self.e.play(other(self.color), move):
                        if self.e.lost(self.goal, self.target):
                            wrong.append((c, move, self.e.standing_solver_first(self.goal,
                                                                                self.target)))
                        self.e.undo()
            self.e.undo()
        if not right:
            return None, "NO RIGHT MOVE"
        if len(right) > self.pos.get("max_right", 2):
            return None, f"TOO MANY RIGHT MOVES ({right})"
        if not wrong:
            return None, "NO WRONG TRY"
        depth = self.pos.get("depth", 5)
        tree = []
        for c in right:
            self.e.play(self.color, c)
            tree.append(node(self.color, c, True, None, self.extend(depth, c)))
            self.e.undo()
        for line in self.lines:
            tree = self.add_hand_line(tree, line)
        wrong.sort(key=lambda w: min(dist(w[0], r) for r in right))
        for c, refute, s in wrong[:self.pos.get("max_wrong", 5)]:
            tree.append(node(self.color, c, False, None,
                             [node(other(self.color), refute, False, self.wrong_text(s))]))
        return tree, "ok"

    def add_hand_line(self, tree, line):
        """Merges a hand-written right line into the tree when every step of it checks out."""
        self.fresh()
        for i, pt in enumerate(line):
            color = self.color if i % 2 == 0 else other(self.color)
            if not self.e.play(color, pt):
                raise ValueError(f"hand line {line}: illegal move {pt}")
            if color == self.color and not self.e.reached(self.goal, self.target):
                raise ValueError(f"hand line {line}: the goal fails after {pt}")
        if len(line) % 2 == 0:
            raise ValueError(f"hand line {line} must end with the solver's move")
        level = tree
        for i, pt in enumerate(line):
            color = self.color if i % 2 == 0 else other(self.color)
            found = next((n for n in level if n["m"] == [color, pt]), None)
            if found is None:
                found = node(color, pt, True)
                level.append(found)
            level = found["k"]
        return tree

    # --- endgame ---------------------------------------------------------------------------
    def score(self, to_move):
        """The solver's area score after the play-out, or None when a string is left in atari
        (the play-out did not settle the position, so the count would not be sound)."""
        s, clean = self.e.playout_score(self.open, to_move)
        if not clean:
            return None
        return s if self.color == "B" else -s

    def scores(self, color, moves):
        """[(score for the solver, point)] of each legal move of `color` among `moves` whose
        play-out settles the position."""
        scored = []
        for c in moves:
            if not self.e.play(color, c):
                continue
            s = self.score(other(color))
            if s is not None:
                scored.append((s, c))
            self.e.undo()
        return scored

    def solve_endgame(self):
        self.fresh()
        corner = self.pos.get("corner", "tl")
        moves = [transform(p, corner, self.size) for p in self.pos["moves"]] \
            if self.pos.get("moves") else self.open
        scored = self.scores(self.color, moves)
        if not scored:
            return None, "NO SETTLED PLAY-OUT"
        best = max(s for s, _ in scored)
        right = [c for s, c in scored if s == best]
        wrong = [(s, c) for s, c in scored if s <= best - self.pos.get("margin_points", 2)]
        if len(right) > self.pos.get("max_right", 1):
            return None, f"TOO MANY RIGHT MOVES ({right}, {best})"
        if not wrong:
            return None, f"NO WRONG TRY ({sorted(scored, reverse=True)})"
        tree = []
        for c in right:
            self.e.play(self.color, c)
            tree.append(node(self.color, c, True, None,
                             self.endgame_line(c, self.pos.get("depth", 1) - 1)))
            self.e.undo()
        wrong.sort(key=lambda w: (min(dist(w[1], r) for r in right), w[0]))
        for s, c in wrong[:self.pos.get("max_wrong", 4)]:
            self.e.play(self.color, c)
            reply = self.e.reply(other(self.color), self.open)
            self.e.undo()
            answer = [node(other(self.color), reply, False, None)] if reply else []
            tree.append(node(self.color, c, False, None if answer else WRONG_ENDGAME, answer))
            if answer:
                answer[0]["c"] = WRONG_ENDGAME
        return tree, "ok"

    def endgame_line(self, last, depth):
        """The engine's reply and the solver's next move, while that move is the only best."""
        if depth < 2:
            return []
        reply = self.e.reply(other(self.color), self.open)
        if reply is None or not self.e.play(other(self.color), reply):
            return []
        out = []
        scored = self.scores(self.color, [p for p in self.open if self.e.empty(p)])
        if scored:
            best = max(s for s, _ in scored)
            tops = [c for s, c in scored if s == best]
            if len(tops) == 1 and all(s <= best - 1 for s, c in scored if c != tops[0]):
                self.e.play(self.color, tops[0])
                out = [node(other(self.color), reply, True, None,
                            [node(self.color, tops[0], True, None,
                                  self.endgame_line(tops[0], depth - 2))])]
                self.e.undo()
        self.e.undo()
        return out

    def wrong_text(self, standing):
        me = "Black" if self.color == "B" else "White"
        them = "White" if self.color == "B" else "Black"
        ko = standing == 1
        return {
            "live": f"Wrong: {me} is left with a ko at best." if ko
            else f"Wrong: after this answer {me} cannot live.",
            "kill": f"Wrong: {them} can now get a ko at least." if ko
            else f"Wrong: after this answer {them} lives.",
            "capture": "Wrong: after this answer the marked stones escape.",
            "save": "Wrong: after this answer the stones are lost.",
            "ko-live": f"Wrong: {me} dies without even a ko.",
            "ko-kill": f"Wrong: {them} lives without a ko.",
        }[self.goal]

    def right_text(self):
        me = "Black" if self.color == "B" else "White"
        them = "White" if self.color == "B" else "Black"
        return {
            "live": f"Correct: {me} lives.",
            "kill": f"Correct: {them} is dead.",
            "capture": "Correct: the marked stones cannot escape.",
            "save": "Correct: the stones are safe.",
            "ko-live": f"Correct: it is a ko; {me} lives if {me} wins it.",
            "ko-kill": f"Correct: it is a ko; {them} dies if {me} wins it.",
            "endgame": "Correct: this is the biggest move here.",
        }[self.goal]


WRONG_ENDGAME = "Wrong: this gains less than the right move."


def esc(text):
    return text.replace("\\", "\\\\").replace("]", "\\]")


def mark_leaves(tree, right_text):
    for n in tree:
        if n["k"]:
            mark_leaves(n["k"], right_text)
        elif n["right"]:
            n["c"] = right_text


def tree_sgf(tree):
    def one(n):
        s = f";{n['m'][0]}[{n['m'][1]}]"
        if n["c"]:
            s += f"C[{esc(n['c'])}]"
        if len(n["k"]) == 1:
            return s + one(n["k"][0])
        return s + "".join("(" + one(k) + ")" for k in n["k"])
    return "".join("(" + one(n) + ")" for n in tree)


def leaves(tree, depth=1):
    for n in tree:
        if n["k"]:
            yield from leaves(n["k"], depth + 1)
        else:
            yield n["right"], depth


def sgf_of(solver, tree):
    pos = solver.pos
    goal = (f"endgame:{','.join(solver.open)}" if pos["goal"] == "endgame"
            else f"{pos['goal']}:{solver.target}")
    head = (f"(;GM[1]FF[4]CA[UTF-8]SZ[{solver.size}]GN[{esc(pos['title'])}]"
            f"VL[{pos['level']}]VT[{pos['type']}]PL[{solver.color}]VG[{goal}]"
            f"C[{esc(pos['question'])}]"
            f"AB{''.join('[' + p + ']' for p in solver.black)}"
            f"AW{''.join('[' + p + ']' for p in solver.white)}"
            + (f"TR[{solver.target}]" if pos["goal"] in ("capture", "save") else ""))
    return head + tree_sgf(tree) + ")"


def main():
    engine = Engine(19)
    cache_path = os.environ.get("PROBLEM_CACHE", "/tmp/starter_problems_cache.json")
    cache = json.load(open(cache_path)) if os.path.exists(cache_path) else {}
    out = []
    only = os.environ.get("ONLY")
    for number, pos in enumerate(POSITIONS, 1):
        if only and only not in pos["title"]:
            continue
        solver = Solver(engine, pos)
        version = ENDGAME_VERSION if pos["goal"] == "endgame" else READING_VERSION
        key = json.dumps([version] + [[k, pos[k]] for k in sorted(pos)
                                             if k not in ("title", "level", "question")])
        if key not in cache:
            try:
                cache[key] = (solver.solve_endgame() if pos["goal"] == "endgame"
                              else solver.solve_reading())
            except ValueError as e:
                cache[key] = (None, str(e))
            json.dump(cache, open(cache_path, "w"))
        tree, status = cache[key]
        rights = [d for r, d in leaves(tree)] if tree else []
        print(f"{number:3} {pos['level']:<12} {pos['type']:<14} {pos['title']:<44} {status:<10}"
              + (f" right lines {len([1 for r, d in leaves(tree) if r])}"
                 f" (longest {max(d for r, d in leaves(tree) if r)})"
                 f" wrong {len([1 for r, d in leaves(tree) if not r])}" if tree else ""),
              file=sys.stderr)
        if tree is None:
            continue
        mark_leaves(tree, solver.right_text())
        out.append(sgf_of(solver, tree))
    print(f"kept {len(out)} of {len(POSITIONS)}", file=sys.stderr)
    print("\n".join(out))


if __name__ == "__main__":
    main()
