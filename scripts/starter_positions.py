"""Hand-drawn positions of the starter problem set (see make_starter_problems.py).

Rows are drawn from the top edge down, columns from the left edge: X black, O white, . empty.
"corner" moves the drawing into another corner of the board (tl, tr, bl, br); "swap" exchanges
the colours of the drawing.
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
            ("W", "save"): "White to play and save the cutting stones."}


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
POSITIONS = P
