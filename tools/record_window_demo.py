#!/usr/bin/env python3
# Records a demo game by playing the real game window under a private Xvfb: a bot reads the board from the window's pixels and steers with xdotool key presses; the last.s3r the game saves is copied out.
"""Usage: tools/record_window_demo.py [--game build/snake3] [--level 0..3] [--seconds S] OUT.s3r

The game runs in a scratch folder with a copy of RESOURCES, whose CUSTOM.QZ3
names the level (special foods on, four directions, walls solid). The bot
clicks START, finds the snake as the cell that moves, and heads for the
white (normal) food by the shortest free path, treating every other lit cell
as a wall and keeping room to move. It plays until the snake dies or S
seconds have passed (then BACK TO MENU), waits for last.s3r and copies it to
OUT.s3r; a game shorter than --min-seconds is played again. It prints the
game's --verify line. The bot sees the window as a player does, a frame at
a time, so its games differ from run to run.
"""

import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "window"))
import xsession as xs  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RIGHT, DOWN, LEFT, UP = (1, 0), (0, 1), (-1, 0), (0, -1)
KEYS = {RIGHT: "d", DOWN: "s", LEFT: "a", UP: "w"}
OPPOSITE = {RIGHT: LEFT, LEFT: RIGHT, UP: DOWN, DOWN: UP}


def lit_cells(img):
    """Colour of every lit cell of the field, by (x, y) in 1 ... 99: the centre pixels of a grab of the board."""
    cells = {}
    data, stride = img._data, img._stride
    for y in range(1, 100):
        row = (xs.win(6 * y) - img.top) * stride
        for x in range(1, 100):
            i = row + (xs.win(6 * x) - img.left) * 4
            if data[i] or data[i + 1] or data[i + 2]:
                cells[(x, y)] = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16)
    return cells


def step(cell, d):
    return (cell[0] + d[0], cell[1] + d[1])


def inside(cell):
    return 1 <= cell[0] <= 99 and 1 <= cell[1] <= 99


def room(start, blocked, enough):
    """Free cells reachable from start, up to enough."""
    seen, queue = {start}, collections.deque([start])
    while queue and len(seen) < enough:
        c = queue.popleft()
        for d in KEYS:
            n = step(c, d)
            if inside(n) and n not in blocked and n not in seen:
                seen.add(n)
                queue.append(n)
    return len(seen)


def distance(cell, targets):
    return min((abs(cell[0] - t[0]) + abs(cell[1] - t[1]) for t in targets), default=400)


class Bot:
    def __init__(self, game):
        self.game = game

    def look(self):
        img = self.game.grab(10, 10, 600, 600)  # the board
        if img is None:
            raise xs.TestFailure("the window went away")
        return img

    def start(self):
        """A fresh game: two white cells, the coiled snake and the food; the one that moves is the snake."""
        cells = {}

        def fresh():
            nonlocal cells
            cells = lit_cells(self.look())
            return len(cells) == 2 and set(cells.values()) == {xs.WHITE}
        xs.wait_for(fresh, "a new game")
        a, b = list(cells)

        def space(c, d):
            return {RIGHT: 99 - c[0], LEFT: c[0] - 1, DOWN: 99 - c[1], UP: c[1] - 1}[d]
        self.direction = max(KEYS, key=lambda d: min(space(a, d), space(b, d)))
        self.game.xdotool("key", KEYS[self.direction])
        moved = {}

        def first_step():
            now = lit_cells(self.look())
            for c in (a, b):
                if step(c, self.direction) in now:
                    moved["snake"] = c
                    return True
            return False
        xs.wait_for(first_step, "the snake's first step")
        self.body = collections.deque([moved["snake"]])  # head first
        self.pending = None
        self.seen = {a, b}

    def follow(self, lit):
        """Finds the head among the cells lit since the last look: the far end of a run of them that
        grows out of a cell lit before (the neck), nearest the head known; False when none moved."""
        lit_now = set(lit) - self.seen
        self.seen = set(lit)
        best = None
        left = set(lit_now)
        while left:
            start = left.pop()
            part, queue = {start}, [start]
            while queue:
                c = queue.pop()
                for d in KEYS:
                    n = step(c, d)
                    if n in left:
                        left.discard(n)
                        part.add(n)
                        queue.append(n)
            # From the necks through the run: its farthest cell is the head.
            came = {}
            queue = collections.deque()
            for c in part:
                for d in KEYS:
                    if step(c, OPPOSITE[d]) in lit and step(c, OPPOSITE[d]) not in lit_now:
                        came[c] = d
                        queue.append(c)
                        break
            if not queue:
                continue  # a food put down, or a lit cell alone
            order = []
            while queue:
                c = queue.popleft()
                order.append(c)
                for d in KEYS:
                    n = step(c, d)
                    if n in part and n not in came:
                        came[n] = d
                        queue.append(n)
            head = order[-1]
            gap = abs(head[0] - self.body[0][0]) + abs(head[1] - self.body[0][1])
            if best is None or gap < best[0]:
                best = (gap, head, came[head], order)
        moved = best is not None
        if moved:
            _, head, direction, order = best
            self.body.extendleft(order)
            self.direction = direction
            if self.pending == direction:
                self.pending = None
        # The tail's cells go dark as it moves on.
        while len(self.body) > 1 and self.body[-1] not in lit:
            self.body.pop()
        return moved

    def play(self, seconds):
        """Steers until the snake dies (True) or the time is up (False)."""
        end = time.monotonic() + seconds
        self.foods = set()
        while time.monotonic() < end:
            img = self.look()
            lit = lit_cells(img)
            if any(c == xs.LIGHT_GREY for c in lit.values()):
                return True  # the dead snake is grey
            self.follow(lit)
            body = set(self.body)
            head = self.body[0]
            # A normal food is a white cell alone (the head aside).
            self.foods = {c for c, colour in lit.items() if colour == xs.WHITE and c not in body and
                          not any(step(c, d) in lit and step(c, d) != head for d in KEYS)}
            blocked = set(lit) - self.foods
            current = self.pending or self.direction
            # Each move that hits nothing, ranked: the key may come a step
            # late, so a move that is still free from one cell further on
            # (and, straight on, one that can go on two cells more) comes
            # first; then room to move; then the food.
            enough = 3 * len(body) + 40
            ranked = []
            for d in KEYS:
                if d == OPPOSITE[self.direction]:
                    continue
                n = step(head, d)
                if not inside(n) or n in blocked:
                    continue
                if d != self.direction:
                    further = [step(step(head, self.direction), d)]
                else:
                    further = [step(n, d), step(step(n, d), d)]
                steady = all(inside(f) and f not in blocked for f in further)
                space = min(room(n, blocked | {head}, enough), enough)
                ranked.append((-steady, -space, distance(n, self.foods), d != current, d))
            if not ranked:
                time.sleep(0.005)
                continue
            choice = min(ranked)[-1]
            if choice != current:
                self.game.xdotool("key", KEYS[choice])
                self.pending = choice
            time.sleep(0.002)
        return False


def record(args):
    """One game in a new window; its --verify line and outcome's duration in ms."""
    workdir = xs.make_workdir(REPO)
    data = os.path.join(workdir, "RESOURCES", "DATA")
    with open(os.path.join(data, "CUSTOM.QZ3"), "w") as f:
        f.write("highScore = 0\ndifficulty = %d\nisMaster = 0\nisWallHacker = 0\nshowSpecial = 1\n" % args.level)
    x = xs.XServer(1280, 1024)
    game = xs.Game(args.game, workdir, x, ["--scale", "1"])
    try:
        game.find_window()
        time.sleep(4)  # the opening
        game.click_button(624, xs.SLOT_1)  # START
        bot = Bot(game)
        bot.start()
        died = bot.play(args.seconds)
        if not died:
            game.click_button(624, xs.SLOT_BOTTOM)  # BACK TO MENU
        replay = os.path.join(data, "last.s3r")
        xs.wait_for(lambda: os.path.exists(replay), "last.s3r")
        time.sleep(0.5)
        shutil.copyfile(replay, args.out)
    finally:
        game.kill()
        x.close()
        shutil.rmtree(workdir, ignore_errors=True)
    line = subprocess.run([args.game, "--verify", args.out], capture_output=True, text=True).stdout.strip()
    print("record_window_demo: %s: %s" % ("death" if died else "BACK TO MENU", line), file=sys.stderr)
    duration = re.search(r"duration (\d+) ms", line)
    return line, int(duration.group(1)) if duration else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", default=os.path.join(REPO, "build", "snake3"))
    parser.add_argument("--level", type=int, default=0)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--min-seconds", type=float, default=30, help="play again until a game lasts this long")
    parser.add_argument("out")
    args = parser.parse_args()
    for _ in range(10):
        line, duration = record(args)
        if duration >= 1000 * args.min_seconds:
            print(line)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
