"""A tiny GTP driver for GNU Go, used by make_starter_problems.py."""
import subprocess

COLS = "ABCDEFGHJKLMNOPQRST"


def vertex(pt, size=19):
    x = ord(pt[0]) - ord('a')
    y = ord(pt[1]) - ord('a')
    return f"{COLS[x]}{size - y}"


def point(vtx, size=19):
    x = COLS.index(vtx[0].upper())
    y = size - int(vtx[1:])
    return chr(ord('a') + x) + chr(ord('a') + y)


class Gtp:
    def __init__(self, program="/usr/games/gnugo"):
        self.p = subprocess.Popen([program, "--mode", "gtp"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)

    def send(self, cmd):
        self.p.stdin.write(cmd + "\n")
        self.p.stdin.flush()
        lines = []
        while True:
            line = self.p.stdout.readline()
            if line == "\n" and lines:
                break
            if line.strip() == "" and not lines:
                continue
            lines.append(line.rstrip("\n"))
        text = "\n".join(lines)
        if text.startswith("?"):
            raise RuntimeError(f"{cmd}: {text}")
        return text[1:].strip()
