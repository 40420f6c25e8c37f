"""Hand-drawn positions of the starter problem set (see make_starter_problems.py).

Rows are drawn from the top edge down, columns from the left edge: X black, O white, . empty.
"corner" moves the drawing into another corner of the board (tl, tr, bl, br); "swap" exchanges
the colours of the drawing. Endgame drawings are whole small boards, where "+" marks the open
points the endgame is played on. "lines" adds hand-written right lines (from the drawing's own
corner, solver first), which the script checks like the ones it finds.
"""

P = []


def add(title, level, type_, to_play, goal, target, question, rows, **extra):
    P.append(dict(title=title, level=level, type=type_, to_play=to_play, goal=goal,
                  target=target, question=question, rows=rows, **extra))


QUESTION = {("B", "live"): "Black to play and live.", ("W", "kill"): "White to play and kill.",
            ("B", "kill"): "Black to play and kill.", ("W", "live"): "White to play and live.",
            ("B", "capture"): "Black to play and capture the marked stones.",
            ("W", "capture"): "White to play and capture the marked stones.",
            ("B", "save"): "Black to play and save the cutting stones.",
            ("W", "save"): "White to play and save the cutting stones.",
            ("B", "ko-live"): "Black to play. Black cannot live outright: make ko.",
            ("W", "ko-live"): "White to play. White cannot live outright: make ko.",
            ("B", "ko-kill"): "Black to play. White cannot be killed outright: make ko.",
            ("W", "ko-kill"): "White to play. Black cannot be killed outright: make ko.",
            ("B", "endgame"): "Black to play: find the biggest endgame move.",
            ("W", "endgame"): "White to play: find the biggest endgame move."}


def shape(name, rows, target, variants, type_="Life & Death", max_right=3):
    """A group drawn as X inside O. Each variant is (to_play, goal, swap, corner, level)."""
    for to_play, goal, swap, corner, level in variants:
        inside = ("White" if swap else "Black")
        verb = "live" if goal == "live" else "kill"
        title = f"{name}: {to_play == 'B' and 'Black' or 'White'} to {verb}"
        add(title, level, type_, to_play, goal, target, QUESTION[(to_play, goal)], rows,
            swap=swap, corner=corner, max_right=max_right)


# --- Eye shapes: the vital point -----------------------------------------------------------
shape("Straight three",
      ["...XO",
       "XXXXO",
       "OOOOO"], "da",
      [("B", "live", False, "tl", "Beginner"), ("W", "kill", False, "tr", "Beginner"),
       ("B", "kill", True, "bl", "Beginner"), ("W", "live", True, "br", "Elementary")])
shape("Bent three",
      ["..XO",
       ".XXO",
       "XXOO",
       "OOO."], "ca",
      [("B", "live", False, "bl", "Beginner"), ("W", "kill", False, "br", "Beginner"),
       ("B", "kill", True, "tr", "Beginner"), ("W", "live", True, "tl", "Elementary")])
shape("Pyramid four",
      ["X...XO",
       "XX.XXO",
       "OXXXOO",
       "OOOOO."], "aa",
      [("B", "live", False, "tl", "Beginner"), ("W", "kill", False, "tr", "Elementary"),
       ("B", "kill", True, "br", "Elementary"), ("W", "live", True, "bl", "Intermediate")])
shape("Bulky five",
      ["...XO",
       "..XXO",
       "XXXOO",
       "OOOO."], "da",
      [("B", "live", False, "tl", "Elementary"), ("W", "kill", False, "bl", "Elementary"),
       ("B", "kill", True, "tr", "Elementary"), ("W", "live", True, "br", "Intermediate")])
shape("Crossed five",
      ["XX.XXO",
       "X...XO",
       "XX.XXO",
       "OXXXOO",
       "OOOOO."], "aa",
      [("B", "live", False, "tr", "Elementary"), ("W", "kill", False, "br", "Intermediate"),
       ("B", "kill", True, "tl", "Intermediate"), ("W", "live", True, "bl", "Advanced")])
shape("Rabbity six",
      ["XX.XXO",
       "X...XO",
       "X..XXO",
       "XXXXOO",
       "OOOOO."], "aa",
      [("B", "live", False, "bl", "Intermediate"), ("W", "kill", False, "tl", "Intermediate"),
       ("B", "kill", True, "br", "Intermediate")])

# --- More eye shapes, on the edge and in the corner ------------------------------------------
shape("Straight three on the edge",
      ["X...XO",
       "XXXXXO",
       "OOOOOO"], "aa",
      [("B", "live", False, "br", "Beginner"), ("W", "kill", False, "tl", "Beginner"),
       ("B", "kill", True, "tr", "Elementary"), ("W", "live", True, "bl", "Elementary")])
shape("Bent three on the edge",
      ["X..XO",
       "XX.XO",
       "OXXXO",
       "OOOOO"], "aa",
      [("B", "live", False, "tr", "Elementary"), ("W", "kill", False, "bl", "Elementary"),
       ("B", "kill", True, "tl", "Elementary"), ("W", "live", True, "br", "Elementary")])
shape("Pyramid four in the corner",
      ["...XO",
       "X.XXO",
       "XXXOO",
       "OOOO."], "da",
      [("B", "live", False, "bl", "Elementary"), ("W", "kill", False, "tr", "Intermediate"),
       ("B", "kill", True, "br", "Intermediate"), ("W", "live", True, "tl", "Intermediate")])
shape("Bulky five on the edge",
      ["X...XO",
       "X..XXO",
       "XXXXOO",
       "OOOOO."], "aa",
      [("B", "live", False, "tr", "Intermediate"), ("W", "kill", False, "tl", "Advanced"),
       ("B", "kill", True, "bl", "Advanced"), ("W", "live", True, "br", "Advanced")])

# --- Corner groups --------------------------------------------------------------------------
shape("Five on the second line in the corner",
      [".....O.",
       "XXXXXO.",
       "OOOOOO.",
       "......."], "ab",
      [("B", "live", False, "tl", "Advanced"), ("W", "kill", False, "tr", "Advanced"),
       ("B", "kill", True, "bl", "Advanced"), ("W", "live", True, "br", "Dan")])
shape("Seven on the second line",
      ["..........",
       "O.XXXXXXXO",
       "OOOOOOOOOO",
       ".........."], "cb",
      [("W", "kill", False, "tl", "Dan"), ("B", "kill", True, "bl", "Dan")])

shape("Four in the corner with a hane",
      ["....XO.",
       "XXXX.O.",
       "OOOOOO.",
       "......."], "ab",
      [("B", "live", False, "tr", "Advanced"), ("W", "kill", False, "bl", "Dan"),
       ("B", "kill", True, "tl", "Dan"), ("W", "live", True, "br", "Advanced")])
shape("L group plus one",
      [".....O.",
       "XXXXXO.",
       "X.OOOO.",
       "XOO....",
       "OO.....",
       "......."], "ab",
      [("B", "live", False, "bl", "Expert"), ("W", "kill", False, "tr", "Expert"),
       ("B", "kill", True, "br", "Expert"), ("W", "live", True, "tl", "Expert")])

# --- Capturing races ------------------------------------------------------------------------
add("Three liberties each", "Beginner", "Capturing Race", "B", "capture", "da",
    QUESTION[("B", "capture")],
    ["O.XO.X",
     "O.XO.X",
     "O.XO.X",
     "OOOXXX",
     "......"], max_right=3)
add("Three liberties each, White moves", "Elementary", "Capturing Race", "W", "capture", "ca",
    QUESTION[("W", "capture")],
    ["O.XO.X",
     "O.XO.X",
     "O.XO.X",
     "OOOXXX",
     "......"], corner="br", max_right=3)
# --- Tesuji: capturing techniques -----------------------------------------------------------
add("Ladder", "Beginner", "Tesuji", "B", "capture", "dd",
    QUESTION[("B", "capture")],
    ["......",
     "......",
     "...XX.",
     "..XO..",
     "......",
     "......"])
add("Ladder, the other way", "Beginner", "Tesuji", "W", "capture", "dd",
    QUESTION[("W", "capture")],
    ["......",
     "......",
     "...XX.",
     "..XO..",
     "......",
     "......"], swap=True, corner="br")
# --- More races -----------------------------------------------------------------------------
add("Three liberties each, in the other corner", "Elementary", "Capturing Race", "W", "capture",
    "da", QUESTION[("W", "capture")],
    ["O.XO.X",
     "O.XO.X",
     "O.XO.X",
     "OOOXXX",
     "......"], corner="tl", swap=True, max_right=3)
add("Three liberties each, Black in the corner", "Elementary", "Capturing Race", "B",
    "capture", "ca", QUESTION[("B", "capture")],
    ["O.XO.X",
     "O.XO.X",
     "O.XO.X",
     "OOOXXX",
     "......"], corner="bl", swap=True, max_right=3)
add("Two liberties each", "Beginner", "Capturing Race", "B", "capture", "db",
    QUESTION[("B", "capture")],
    ["O.XO.X",
     "O.XO.X",
     "OOXOXX",
     "..OX..",
     "..OX.."], corner="br", max_right=2)
add("Two liberties each, White", "Beginner", "Capturing Race", "W", "capture", "cb",
    QUESTION[("W", "capture")],
    ["O.XO.X",
     "O.XO.X",
     "OOXOXX",
     "..OX..",
     "..OX.."], corner="tr", max_right=2)

# --- Attack: the ladder ---------------------------------------------------------------------
for title, level, to_play, swap, corner in [
        ("Ladder toward the centre", "Beginner", "B", False, "bl"),
        ("Ladder, White to capture", "Elementary", "W", True, "tl"),
        ("Ladder from the lower right", "Elementary", "B", False, "br"),
        ("Ladder, White from the upper right", "Intermediate", "W", True, "tr")]:
    add(title, level, "Attack", to_play, "capture", "dd", QUESTION[(to_play, "capture")],
        ["......",
         "......",
         "...XX.",
         "..XO..",
         "......",
         "......"], swap=swap, corner=corner)

# --- Bigger corners: the vital point, then the follow-up ------------------------------------
shape("Three by three in the corner",
      ["...XO.",
       "...XO.",
       "...XO.",
       "XXXXO.",
       "OOOOO.",
       "......"], "ad",
      [("W", "kill", False, "tl", "Dan"), ("B", "kill", True, "br", "Dan")])
shape("Three by three with a gap",
      ["...X.O",
       "...XO.",
       "...XO.",
       "XXXXO.",
       "OOOO..",
       "......"], "ad",
      [("W", "kill", False, "tr", "Dan"), ("B", "kill", True, "bl", "Expert")])
shape("Three by three with a weak corner",
      ["...X.O.",
       "...XO..",
       "...XO..",
       "XXXO...",
       "OOO....",
       "......."], "ad",
      [("W", "kill", False, "bl", "Expert"), ("B", "kill", True, "tr", "Expert")])

# --- Ko: the best result is a ko --------------------------------------------------------------
def ko(name, rows, target, variants):
    """Each variant is (to_play, goal, swap, corner, level); goal ko-live or ko-kill."""
    for to_play, goal, swap, corner, level in variants:
        add(f"{name}: {'Black' if to_play == 'B' else 'White'} makes ko", level, "Ko", to_play,
            goal, target, QUESTION[(to_play, goal)], rows, swap=swap, corner=corner,
            max_right=2)


ko("Corner with a cut",
   ["..X.XO.",
    "XX.XXO.",
    "OO.OOO.",
    "..O...."], "ab",
   [("W", "ko-kill", False, "tl", "Intermediate"), ("B", "ko-kill", True, "br", "Advanced")])
ko("Corner with a cut and a lone stone",
   ["..X.XX.",
    "XX.XXO.",
    "OOXOOO.",
    "..O...."], "ab",
   [("W", "ko-kill", False, "tr", "Advanced"), ("B", "ko-kill", True, "bl", "Dan")])
ko("Corner with a stone at the three-two point",
   ["..X.XO.",
    "XX.XXO.",
    "OOXOXO.",
    "..O...."], "ab",
   [("W", "ko-kill", False, "bl", "Dan"), ("B", "ko-kill", True, "tr", "Expert")])
ko("Corner with an outside stone",
   ["..X.XO.",
    "XX.XXO.",
    "OOXOOO.",
    ".XO...."], "ab",
   [("W", "ko-kill", False, "br", "Expert"), ("B", "ko-kill", True, "tl", "Expert")])
ko("Open corner",
   ["..X.XO.",
    "X..XXO.",
    "OOXOOO.",
    "..O...."], "ab",
   [("B", "ko-live", False, "tr", "Intermediate"), ("W", "ko-live", True, "bl", "Advanced")])
ko("Corner with a cut, Black to save",
   ["..X.XO.",
    "XX.XOO.",
    "OOXOOO.",
    "..O...."], "ab",
   [("B", "ko-live", False, "br", "Dan"), ("W", "ko-live", True, "tl", "Dan")])


# --- Endgame on a small board: only the points marked + are still open ------------------------
def endgame(name, level, to_play, rows, **extra):
    add(name, level, "Endgame", to_play, "endgame", None, QUESTION[(to_play, "endgame")], rows,
        size=len(rows), **extra)


# Black's wall on the left, White's on the right; the boundary at the lower edge is still open.
LOW_OPENING = ["..XO...",
               "..XO...",
               "..XO...",
               "..XO...",
               "..XOOO.",
               ".X+++O.",
               ".X+++O."]
SIDE_OPENING = ["..XO...",
                "..XO...",
                "..XOOO.",
                "..X++O.",
                ".X+++O.",
                ".X+++O.",
                ".X+++O."]
SIDE_OPENING_STONE = ["..XO...",
                      "..XO...",
                      "..XOOO.",
                      "..X++O.",
                      ".X+++O.",
                      ".X+++O.",
                      ".X+X+O."]
endgame("Closing the boundary", "Beginner", "W", LOW_OPENING)
endgame("Closing the boundary, Black's turn", "Elementary", "B", LOW_OPENING, swap=True,
        corner="tr")
endgame("A wide opening", "Elementary", "B", SIDE_OPENING, corner="br")
endgame("A wide opening, White's turn", "Intermediate", "W", SIDE_OPENING, corner="bl",
        depth=3)
endgame("A stone on the first line", "Intermediate", "B", SIDE_OPENING_STONE, depth=3)
endgame("Against a stone on the first line", "Advanced", "W", SIDE_OPENING_STONE, corner="tr",
        depth=3)
endgame("The first-line block", "Advanced", "B",
        ["..XO...",
         "..XO...",
         "..XOOO.",
         "..X++O.",
         ".X+++O.",
         ".X+++O.",
         ".X++OO."], corner="bl")
endgame("A narrow opening", "Dan", "W",
        ["..XO...",
         "..XO...",
         "..XO...",
         "..XO...",
         "..XOOO.",
         "..X+OO.",
         ".X+++O."], corner="br", depth=3)
endgame("Two rows to close", "Dan", "W",
        ["..XO...",
         "..XO...",
         "..XOOO.",
         "..X++O.",
         "..X++O.",
         ".XX++O.",
         ".X+++O."], depth=3)
endgame("Reducing from outside", "Expert", "B",
        ["..XO...",
         "..XO...",
         "..XO...",
         "..XOOO.",
         ".X+++O.",
         ".X+++O.",
         ".X++OO."], corner="tr", depth=3)
POSITIONS = P
