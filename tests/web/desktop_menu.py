# Reads the desktop game's main menu at scale 1 from a window under a private Xvfb: raw RGB, 814 x 630, for the web journeys to compare with.
"""Usage: desktop_menu.py GAME OUT [ARGUMENT...]

GAME is the Linux build of snake3, given the ARGUMENTs too (--language de);
OUT gets the menu's pixels, three bytes a pixel, row by row. Uses the window
journeys' X session (tests/window)."""

import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))

import xsession as xs  # noqa: E402
from test_window import MENU_COLUMN, column, frame_complete, panel_outline  # noqa: E402


def main():
    game_binary, out, extra = sys.argv[1], sys.argv[2], tuple(sys.argv[3:])
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    workdir = xs.make_workdir(source)
    x = xs.XServer()
    game = None
    try:
        game = xs.Game(os.path.abspath(game_binary), workdir, x, args=("--scale", "1", "--window") + extra)
        game.find_window()
        game.rest_pointer()  # away from the buttons and the title, which it would light

        def menu():
            img = game.grab()
            return img if img is not None and column(img) == MENU_COLUMN and frame_complete(img) and \
                panel_outline(img) else None
        img = xs.wait_for(menu, "the desktop game's menu")
        pixels = bytearray()
        for y in range(xs.WINDOW_HEIGHT):
            for x_ in range(xs.WINDOW_WIDTH):
                c = img.pixel(x_, y)
                pixels += bytes(((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF))
        with open(out, "wb") as f:
            f.write(pixels)
    finally:
        if game is not None:
            game.kill()
        x.close()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
