# Player journeys through the real snake3 window under Xvfb: start-up, games, options, pages, errors, leaving.
"""Run one journey:  SNAKE3_GAME=build/snake3 python3 tests/window/test_window.py Journeys.test_game

SNAKE3_GAME names the game binary (built as the README builds it), and
SNAKE3_SOURCE_DIR the checkout whose RESOURCES each journey copies into its
own scratch working folder. SNAKE3_TEST_DISPLAYS is the range of X display
numbers the tests may use (default 90-139).
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession as xs  # noqa: E402
from xsession import (BLACK, DARK_GREY, LIGHT_GREY, LIGHT_MAGENTA, LIGHT_GREEN, LIGHT_RED,  # noqa: E402
                      SLOT_1, SLOT_2, SLOT_3, SLOT_4, SLOT_BOTTOM, WHITE, YELLOW, TestFailure, wait_for, win)

GAME = os.path.abspath(os.environ.get("SNAKE3_GAME", "build/snake3"))
SOURCE_DIR = os.environ.get("SNAKE3_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
# Each journey ends well within this, or fails instead of hanging.
JOURNEY_LIMIT_S = 240

SLOTS = (SLOT_1, SLOT_2, SLOT_3, SLOT_4, SLOT_BOTTOM)
MENU_COLUMN = (True, True, True, True, True)
GAME_COLUMN = (True, False, False, False, True)  # PAUSE and BACK TO MENU
OVER_COLUMN = (True, True, False, False, True)  # PLAY AGAIN, WATCH REPLAY and BACK TO MENU
PAGE_COLUMN = (False, False, False, False, True)  # BACK or QUIT alone

SCORE_SLOT = (720, 10, 760, 40)
HIGH_SCORE_SLOT = (720, 45, 760, 75)
GAME_OVER_LINE = (650, 90, 750, 120)
FAREWELL_LINE = (4, 280, 596, 320)
BOARD = (4, 4, 597, 597)
PANEL_INSIDE = (640, 15, 760, 250)

# A level for the game journey: a slow two-cell snake that never grows,
# five points a food, one normal food on the board, no special food.
TEST_LEVEL = """Rules of the window test level.
snake delay = 100
snake length = 2
normal food count = 0
normal food score = 5
normal food duration = 0
normal food chance = 1
invincible food = 1 2 8000 0.0
poisoned food = 1 0 100 0.0
speeding food = 1 3 3000 2 0.0
slow food = 1 1 3000 5 0.0
invisible food = 1 3 2000 0.0
"""

# Through the walls, and never longer: the snake lives as long as a journey needs.
WALL_HACKER = "highScore = 0\ndifficulty = 0\nisMaster = 0\nisWallHacker = 1\nshowSpecial = 0\n"
SETTINGS = "highScore = {high}\ndifficulty = {level}\nisMaster = 0\nisWallHacker = 0\nshowSpecial = {special}\n"

# Directions on the board, and the keys that steer them.
RIGHT, DOWN, LEFT, UP = (1, 0), (0, 1), (-1, 0), (0, -1)
LETTER_KEYS = {RIGHT: "d", DOWN: "s", LEFT: "a", UP: "w"}
ARROW_KEYS = {RIGHT: "Right", DOWN: "Down", LEFT: "Left", UP: "Up"}

# The foods' marks with the CONTRAST colours, as the X server shows them: colour (0xRRGGBB) and 5 x 5 shape.
CONTRAST_MARKS = {
    "normal": (0xFFFFFF, ("#####", "#####", "#####", "#####", "#####")),
    "invincible": (0xFFBB00, ("..#..", "..#..", "#####", "..#..", "..#..")),
    "poisoned": (0xBB3300, ("#...#", ".#.#.", "..#..", ".#.#.", "#...#")),
    "speeding": (0x00BBFF, (".....", "..#..", ".###.", "#####", ".....")),
    "slow": (0x4466AA, ("#####", "#...#", "#...#", "#...#", "#####")),
    "invisible": (0x888888, ("#.#.#", ".....", "#.#.#", ".....", "#.#.#")),
}

# The pause legend's swatches in the status panel, by their centres.
LEGEND = (((655, 140), LIGHT_RED), ((655, 165), LIGHT_MAGENTA), ((655, 190), LIGHT_GREEN), ((655, 215), YELLOW),
          ((655, 240), DARK_GREY))


def has_ink(img, rect):
    """True when a drawing rectangle (right and bottom excluded) holds any lit pixel."""
    left, top, right, bottom = rect
    return any(img.pixel(win(x), win(y)) != BLACK for y in range(top, bottom) for x in range(left, right))


def ink_box(img, rect):
    """The lit pixels' box within a drawing rectangle, (left, top, right, bottom) excluded, or None when none is."""
    left, top, right, bottom = rect
    lit = [(x, y) for y in range(top, bottom) for x in range(left, right) if img.pixel(win(x), win(y)) != BLACK]
    if not lit:
        return None
    return (min(x for x, _ in lit), min(y for _, y in lit), max(x for x, _ in lit) + 1, max(y for _, y in lit) + 1)


def column(img):
    """Which of the five button places of the right-hand column show a button outline."""
    return tuple(img.pixel(win(624 + 75), win(top)) in (DARK_GREY, WHITE) and
                 img.pixel(win(624), win(top + 17)) in (DARK_GREY, WHITE) and
                 img.pixel(win(624 + 8), win(top + 17)) == BLACK for top in SLOTS)


def frame_samples(img):
    """Pixels along the board's frame ring, on all four edges."""
    points = []
    for v in range(-3, 604, 20):
        points += [(v, 0), (600, v), (v, 600), (0, v)]
    return [img.pixel(win(x), win(y)) for x, y in points]


def frame_complete(img):
    return all(p == WHITE for p in frame_samples(img))


def panel_outline(img):
    """The five white outlines of the status panel, and black just inside them."""
    x = win(699)
    return all(img.pixel(x, win(j)) == WHITE and img.pixel(x, win(264 - j)) == WHITE for j in range(5)) and \
        img.pixel(x, win(5)) == BLACK


def board_cells(img):
    """The colour of every lit cell of the field, by (x, y) in 1 ... 99."""
    cells = {}
    for y in range(1, 100):
        for x in range(1, 100):
            c = img.pixel(win(6 * x), win(6 * y))
            if c != BLACK:
                cells[(x, y)] = c
    return cells


def cell_marks(img):
    """Every cell of the field with a lit pixel, as its 5 x 5 shape and its set of colours, by (x, y)."""
    marks = {}
    for y in range(1, 100):
        for x in range(1, 100):
            pixels = [[img.pixel(win(6 * x - 2 + i), win(6 * y - 2 + j)) for i in range(5)] for j in range(5)]
            lit = {p for row in pixels for p in row} - {BLACK}
            if lit:
                marks[(x, y)] = (tuple("".join("." if p == BLACK else "#" for p in row) for row in pixels), lit)
    return marks


def settings_values(folder):
    with open(os.path.join(folder, "RESOURCES", "DATA", "CUSTOM.QZ3")) as f:
        return dict((k, int(v)) for k, v in re.findall(r"(\w+) = (-?\d+)", f.read()))


class Journeys(unittest.TestCase):

    def setUp(self):
        signal.signal(signal.SIGALRM, self._too_long)
        signal.alarm(JOURNEY_LIMIT_S)
        self.workdir = xs.make_workdir(SOURCE_DIR)
        self.games = []
        self.x = None

    def tearDown(self):
        signal.alarm(0)
        for game in self.games:
            game.kill()
        if self.x is not None:
            self.x.close()
        shutil.rmtree(self.workdir, ignore_errors=True)

    @staticmethod
    def _too_long(signum, frame):
        raise TestFailure("the journey took longer than %d s" % JOURNEY_LIMIT_S)

    # -- helpers ---------------------------------------------------------

    def start(self, args=(), env=None, screen="1280x1024", workdir=None, binary=None, wm=False, focus=True):
        if self.x is None:
            width, height = map(int, screen.split("x"))
            self.x = xs.XServer(width, height)
            if wm and not self.x.start_window_manager():
                self.skipTest("openbox is not installed: this journey needs a window manager")
        game = xs.Game(binary or GAME, workdir or self.workdir, self.x, args, env)
        self.games.append(game)
        game.find_window(focus)
        return game

    def shown(self, game, test, what, timeout=xs.WAIT_S, grab=None):
        """Waits until test(image) holds for what the window shows, and returns that image."""
        def check():
            img = game.grab(**(grab or {}))
            if img is None or game.proc.poll() is not None:
                raise TestFailure("the window went away while waiting for " + what)
            return img if test(img) else None
        try:
            return wait_for(check, what, timeout)
        except TestFailure:
            self.screenshot(game)
            raise

    def screenshot(self, game):
        """Keeps what the window shows in SNAKE3_FAILURE_DIR (if set) to look at later."""
        folder = os.environ.get("SNAKE3_FAILURE_DIR")
        if folder and game.proc.poll() is None:
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, "%s-%d.png" % (self.id().split(".")[-1], int(time.time())))
            subprocess.run(["import", "-window", str(game.window), path], env=game.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            print("screenshot: " + path, file=sys.stderr)

    def menu(self, game):
        return self.shown(game, lambda img: column(img) == MENU_COLUMN and frame_complete(img)
                          and panel_outline(img), "the main menu")

    def farewell(self, game):
        """Waits for the farewell's first line alone on the board, the column cleared."""
        return self.shown(game, lambda img: column(img) == (False,) * 5 and has_ink(img, FAREWELL_LINE) and
                          not has_ink(img, (4, 4, 596, 270)) and not has_ink(img, (4, 330, 596, 596)),
                          "the farewell")

    def quit_from_menu(self, game):
        """QUIT, the farewell, and the end of the program with code 0."""
        game.click_button(624, SLOT_BOTTOM)
        self.farewell(game)
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def write_data(self, name, text):
        with open(os.path.join(self.workdir, "RESOURCES", "DATA", name), "w") as f:
            f.write(text)

    # -- journeys --------------------------------------------------------

    def test_start_and_quit(self):
        game = self.start()
        self.assertEqual(game.title(), "snake3")
        self.assertEqual(game.size(), (xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT))
        # The frame is laid from the corners while the opening runs; the
        # menu comes only after it.
        growing = self.shown(game, lambda img: WHITE in frame_samples(img) and not frame_complete(img),
                             "the frame being laid")
        self.assertEqual(column(growing), (False,) * 5)
        img = self.menu(game)
        self.assertTrue(has_ink(img, BOARD), "the title is on the board")
        for left, top in ((0, 0), (300, 0), (600, 600), (0, 600)):
            self.assertEqual(img.pixel(win(left), win(top)), WHITE)
        self.assertEqual(img.pixel(win(300), win(4)), BLACK, "the frame stays outside the board")
        # The farewell: its first line, then the frame is taken away, and
        # the window closes with exit code 0.
        game.click_button(624, SLOT_BOTTOM)
        self.assertTrue(frame_complete(self.farewell(game)))
        self.shown(game, lambda img: not any(p == WHITE for p in frame_samples(img)) and
                   not panel_outline(img) and has_ink(img, FAREWELL_LINE), "the frame taken away, with the last line")
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_close_box_ends_at_once(self):
        game = self.start()
        self.menu(game)
        game.close_box()
        # No farewell: the frame and the panel outline stay until the window goes.
        while game.proc.poll() is None:
            img = game.grab()
            if img is not None:
                self.assertTrue(frame_complete(img) and panel_outline(img), "the farewell played after the close box")
            time.sleep(0.01)
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_terminate_ends_at_once(self):
        # SIGTERM (a logout, a kill) ends the game as the close box does,
        # and at once, also when it comes while the game is busy drawing
        # rather than asleep. Half a second is far more than the game
        # takes, and far less than the second it could take to notice.
        for _ in range(3):
            game = self.start()
            self.menu(game)
            sent = time.monotonic()
            game.proc.send_signal(signal.SIGTERM)
            self.assertEqual(game.wait_exit(), 0, game.stderr())
            self.assertLess(time.monotonic() - sent, 0.5, "SIGTERM was noticed late")

    def test_no_display(self):
        for display in (None, ":%d" % 4321):
            env = dict(os.environ)
            env.pop("WAYLAND_DISPLAY", None)
            env.pop("DISPLAY", None)
            if display:
                env["DISPLAY"] = display
            result = subprocess.run([GAME], cwd=self.workdir, env=env, capture_output=True, text=True,
                                    timeout=xs.WAIT_S)
            self.assertEqual(result.returncode, 1, result.stderr)
            lines = result.stderr.splitlines()
            self.assertEqual(len(lines), 1, result.stderr)
            said = "cannot open the display %s" % display if display else "DISPLAY is not set"
            self.assertTrue(lines[0].startswith("snake3: cannot open the game window: ") and said in lines[0], lines[0])

    def test_missing_data_file(self):
        os.remove(os.path.join(self.workdir, "RESOURCES", "DATA", "DIF_INSANE.QZ3"))
        game = self.start()
        img = self.shown(game, lambda img: column(img) == PAGE_COLUMN and frame_complete(img) and
                         has_ink(img, (4, 200, 596, 300)), "the error screen")
        self.assertTrue(panel_outline(img))
        self.assertFalse(has_ink(img, PANEL_INSIDE), "the panel stays empty")
        self.quit_from_menu(game)
        lines = [line for line in game.stderr().splitlines() if "no sound" not in line]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("DIF_INSANE.QZ3", lines[0])

    def test_help_credits_and_version_pages(self):
        game = self.start()
        self.menu(game)
        food_rows = ((455, WHITE), (475, LIGHT_RED), (495, LIGHT_MAGENTA), (515, LIGHT_GREEN), (535, YELLOW),
                     (555, DARK_GREY))

        game.click_button(624, SLOT_3)  # HELP
        self.shown(game, lambda img: column(img) == PAGE_COLUMN and
                   all(img.pixel(win(85), win(y + 5)) == colour for y, colour in food_rows), "the help page")
        game.click_button(624, SLOT_BOTTOM)
        self.menu(game)

        game.click_button(624, SLOT_4)  # CREDITS
        img = self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, (4, 450, 596, 475)),
                         "the credits page")
        self.assertFalse(has_ink(img, (400, 500, 596, 550)))
        self.assertEqual(img.pixel(win(85), win(460)), BLACK)
        game.click_button(624, SLOT_BOTTOM)
        img = self.menu(game)

        # The version page opens from the wandering title: click where it is now.
        lit = [(x, y) for y in range(4, 597, 2) for x in range(4, 597, 2) if img.pixel(win(x), win(y)) != BLACK]
        xs_, ys_ = [p[0] for p in lit], [p[1] for p in lit]
        game.click((win(min(xs_)) + win(max(xs_))) // 2, (win(min(ys_)) + win(max(ys_))) // 2)
        self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, (400, 500, 596, 550)) and
                   not has_ink(img, (4, 500, 390, 550)), "the version page")
        game.click_button(624, SLOT_BOTTOM)
        self.menu(game)
        self.quit_from_menu(game)

    def test_options_persist(self):
        level_value, master_value = (405, 100, 495, 200), (405, 200, 495, 300)

        def region(img, rect):
            return img.region(win(rect[0]), win(rect[1]), win(rect[2]), win(rect[3]))

        game = self.start()
        self.menu(game)
        game.click_button(624, SLOT_2)  # OPTIONS
        img = self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, level_value),
                         "the options screen")
        before = region(img, level_value), region(img, master_value)
        game.click_button(500, 125, 50, 50)  # the level's ">"
        img = self.shown(game, lambda img: region(img, level_value) != before[0], "the next level")
        game.click_button(500, 225, 50, 50)  # MASTER SNAKE's ">"
        img = self.shown(game, lambda img: region(img, master_value) != before[1], "MASTER SNAKE switched")
        chosen = region(img, level_value), region(img, master_value)
        game.click_button(624, SLOT_BOTTOM)
        self.menu(game)
        values = settings_values(self.workdir)
        self.assertEqual((values["difficulty"], values["isMaster"]), (2, 1), values)
        self.quit_from_menu(game)

        game = self.start()
        self.menu(game)
        game.click_button(624, SLOT_2)
        img = self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, level_value),
                         "the options screen after a restart")
        self.assertEqual((region(img, level_value), region(img, master_value)), chosen)
        game.click_button(624, SLOT_BOTTOM)
        self.menu(game)
        self.quit_from_menu(game)

    def test_contrast_colours(self):
        """COLOURS turned to CONTRAST on the options screen is kept in display.conf; after a restart, eating the
        first food brings the five special foods, each drawn as its own shape in its own colour."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"), special_chance="1.0")
        self.write_data("CUSTOM.QZ3", WALL_HACKER.replace("showSpecial = 0", "showSpecial = 1"))
        colours_value = (405, 525, 495, 575)

        def value(img):
            return img.region(win(colours_value[0]), win(colours_value[1]), win(colours_value[2]),
                              win(colours_value[3]))

        game = self.start()
        self.menu(game)
        game.click_button(624, SLOT_2)  # OPTIONS
        img = self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, colours_value),
                         "the options screen with its COLOURS row")
        classic = value(img)
        game.click_button(500, 525, 50, 50)  # COLOURS ">"
        self.shown(game, lambda img: has_ink(img, colours_value) and value(img) != classic, "CONTRAST shown")
        wait_for(lambda: game.display_conf() == "colours = contrast\n", "colours = contrast in display.conf")
        game.click_button(624, SLOT_BOTTOM)  # BACK
        self.menu(game)
        self.quit_from_menu(game)
        self.assertEqual(settings_values(self.workdir)["showSpecial"], 1, "CUSTOM.QZ3 keeps its own lines")

        game = self.start()
        self.menu(game)
        game.click_button(624, SLOT_1)  # START
        player = Player(self, game, LETTER_KEYS)
        player.specials_expected = True
        player.new_game()
        self.assertEqual(player.hunt_food(), 1, "the first food eaten")
        marks = cell_marks(player.after_eating)
        # The snake's two cells and the new normal food are full white squares.
        white_squares = [cell for cell, mark in marks.items() if mark == (CONTRAST_MARKS["normal"][1], {WHITE})]
        self.assertEqual(len(white_squares), 3, marks)
        seen = {}
        for cell, (shape, colours) in marks.items():
            if cell in white_squares:
                continue
            kinds = [kind for kind, (colour, want) in CONTRAST_MARKS.items() if want == shape]
            self.assertEqual(len(kinds), 1, "an unknown mark at %s: %s" % (cell, shape))
            self.assertEqual(colours, {CONTRAST_MARKS[kinds[0]][0]}, "%s food at %s" % (kinds[0], cell))
            seen[kinds[0]] = cell
        self.assertEqual(sorted(seen), sorted(kind for kind in CONTRAST_MARKS if kind != "normal"), marks)
        game.click_button(624, SLOT_BOTTOM)  # BACK TO MENU
        self.menu(game)
        self.quit_from_menu(game)

    def use_test_level(self, data_folder, special_chance="0.0"):
        with open(os.path.join(data_folder, "DIF_EASY.QZ3"), "w") as f:
            f.write(TEST_LEVEL.replace(" 0.0\n", " %s\n" % special_chance))

    def play_until_scored(self, game, player):
        """From the menu: START, then games until one ends with a food eaten; every letter key steers.

        Returns the score and the score slot's pixels as the game-over screen showed them."""
        game.click_button(624, SLOT_1)  # START
        for attempt in range(3):
            player.new_game()
            eaten = player.hunt_food()
            if eaten:
                player.use_every_key()
                player.run_into_wall()
                # Foods met on the way count too.
                return 5 * player.eaten, player.over.region(win(720), win(10), win(760), win(40))
            game.click_button(624, SLOT_1)  # PLAY AGAIN
        raise TestFailure("no food eaten in three games")

    def test_german(self):
        """LANGUAGE=de: German captions centred in the menu's buttons, OPTIONS, HELP and a game to game over."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        self.write_data("CUSTOM.QZ3", SETTINGS.format(high=0, level=0, special=0))
        captions = [(624 + 10, top + 8, 774 - 10, top + 28) for top in SLOTS]  # inside the outlines' corners
        difficulty_label, level_value = (0, 100, 300, 200), (405, 100, 495, 200)
        key_information = (0, 200, 600, 225)
        options_page = (False, False, False, False, True)

        def regions(img, rects):
            return [img.region(win(r[0]), win(r[1]), win(r[2]), win(r[3])) for r in rects]

        # The same places in English first, for the German ones to differ from.
        english = self.start(args=("--language", "en"))
        img = self.menu(english)
        english_menu = regions(img, captions)
        english_widths = [ink_box(img, r)[2] - ink_box(img, r)[0] for r in captions]
        english.click_button(624, SLOT_2)  # OPTIONS
        img = self.shown(english, lambda img: column(img) == options_page and has_ink(img, level_value), "OPTIONS")
        english_options = regions(img, (difficulty_label, level_value))
        english.click_button(624, SLOT_BOTTOM)
        self.menu(english)
        english.click_button(624, SLOT_3)  # HELP
        img = self.shown(english, lambda img: column(img) == PAGE_COLUMN and has_ink(img, key_information), "HELP")
        english_help = regions(img, (key_information,))
        english.click_button(624, SLOT_BOTTOM)
        self.quit_from_menu(english)

        game = self.start(env={"LANGUAGE": "de", "LANG": "C.UTF-8"})
        img = self.menu(game)
        german_menu = regions(img, captions)
        # START is START in German too; OPTIONEN, HILFE, MITWIRKENDE and
        # BEENDEN are wider than their English, and every caption stays
        # centred in its button.
        self.assertEqual(german_menu[0], english_menu[0], "START")
        for i, name in ((1, "OPTIONEN"), (2, "HILFE"), (3, "MITWIRKENDE"), (4, "BEENDEN")):
            self.assertNotEqual(german_menu[i], english_menu[i], name)
            box = ink_box(img, captions[i])
            self.assertIsNotNone(box, name)
            self.assertGreater(box[2] - box[0], english_widths[i], name)
        for i, rect in enumerate(captions):
            box = ink_box(img, rect)
            self.assertLessEqual(abs((box[0] - rect[0]) - (rect[2] - box[2])), 2, "caption %d is centred: %s in %s" % (i, box, rect))

        game.click_button(624, SLOT_2)  # OPTIONEN
        img = self.shown(game, lambda img: column(img) == options_page and has_ink(img, level_value), "OPTIONEN")
        label, value = regions(img, (difficulty_label, level_value))
        self.assertNotEqual(label, english_options[0], "SCHWIERIGKEIT")
        self.assertNotEqual(value, english_options[1], "LEICHT")
        game.click_button(500, 125, 50, 50)  # > of the difficulty
        self.shown(game, lambda img: regions(img, (level_value,))[0] not in (value, english_options[1]) and
                   has_ink(img, level_value), "the next level, NORMAL")
        game.click_button(350, 125, 50, 50)  # < back to LEICHT, which the test level is
        self.shown(game, lambda img: regions(img, (level_value,))[0] == value, "LEICHT again")
        game.click_button(624, SLOT_BOTTOM)  # ZURÜCK
        self.menu(game)

        game.click_button(624, SLOT_3)  # HILFE
        img = self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, key_information), "HILFE")
        self.assertNotEqual(regions(img, (key_information,))[0], english_help[0], "- TASTEN -")
        game.click_button(624, SLOT_BOTTOM)
        self.menu(game)

        # A game to its end: "AUS !" is far narrower than "GAME OVER !".
        player = Player(self, game, LETTER_KEYS)
        game.click_button(624, SLOT_1)  # START
        player.new_game()
        player.run_into_wall()
        box = ink_box(player.over, GAME_OVER_LINE)
        self.assertLess(box[2] - box[0], 50, "the game-over line says AUS !")
        game.click_button(624, SLOT_BOTTOM)  # ZUM MENÜ
        self.menu(game)
        self.quit_from_menu(game)

    def test_game(self):
        """START, steering, eating, dying at the wall, PLAY AGAIN, BACK TO MENU and the saved high score."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        self.write_data("CUSTOM.QZ3", SETTINGS.format(high=0, level=0, special=0))
        game = self.start()
        self.menu(game)
        player = Player(self, game, LETTER_KEYS)
        score, final_score = self.play_until_scored(game, player)
        game.click_button(624, SLOT_1)  # PLAY AGAIN
        # The new game's panel shows the beaten high score as the last game's
        # score was shown, and the settings file holds it.
        img = self.shown(game, lambda img: column(img) == GAME_COLUMN and not has_ink(img, GAME_OVER_LINE) and
                         img.region(win(720), win(45), win(760), win(75)) == final_score,
                         "the new high score in the next game's panel")
        self.assertNotEqual(img.region(win(720), win(10), win(760), win(40)), final_score)
        self.assertEqual(settings_values(self.workdir)["highScore"], score)

        # The arrows steer as the letters do.
        player.keys = ARROW_KEYS
        player.new_game()
        player.use_every_key()
        player.run_into_wall()
        game.click_button(624, SLOT_BOTTOM)  # BACK TO MENU
        img = self.menu(game)
        self.assertFalse(has_ink(img, PANEL_INSIDE), "the panel is cleared on the menu")
        self.quit_from_menu(game)
        self.assertEqual(settings_values(self.workdir)["highScore"], score)

    def test_quick_u_turn(self):
        """On a slow level, W and then A and S 20 ms apart: the snake moves one cell left, then goes down."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        self.write_data("CUSTOM.QZ3", WALL_HACKER)  # the walls let it through, wherever it starts
        game = self.start()
        self.menu(game)
        game.click_button(624, SLOT_1)  # START
        img = self.shown(game, lambda img: column(img) == GAME_COLUMN and len(board_cells(img)) == 2 and
                         set(board_cells(img).values()) == {WHITE}, "a new game")
        cells = list(board_cells(img))
        game.press("w")

        def first_step_up():
            now = board_cells(game.grab())
            return next((c for c in cells if (c[0], (c[1] - 2) % 99 + 1) in now), None)
        start = wait_for(first_step_up, "the snake's first step up")
        food = cells[1] if start == cells[0] else cells[0]
        # Both presses within one step of 100 ms, as a quick player makes them.
        game.xdotool("key", "--delay", "20", "a", "s")
        column_x = (start[0] - 2) % 99 + 1  # one cell left of the way up

        def down_the_next_column(below=None):
            def check():
                snake = [c for c in board_cells(game.grab()) if c != food]
                if len(snake) != 2 or snake[0][0] != snake[1][0]:
                    return None
                if snake[0][0] == start[0]:
                    return None  # still on its way up
                if snake[0][0] != column_x:
                    raise TestFailure("the snake went on in column %d, not %d: %s" % (snake[0][0], column_x, snake))
                ys = sorted(c[1] for c in snake)
                lowest = ys[0] if ys[1] - ys[0] > 1 else ys[1]  # wrapped through the bottom wall: 99 and 1
                return lowest if below is None or lowest == below % 99 + 1 else None
            return check
        lowest = wait_for(down_the_next_column(), "the snake one cell left, going straight")
        wait_for(down_the_next_column(lowest), "the snake going down that column")
        game.click_button(624, SLOT_BOTTOM)  # BACK TO MENU
        self.menu(game)
        self.quit_from_menu(game)

    def test_watch_replay(self):
        """A game played by keys to its death, WATCH REPLAY to its end on the same board, --verify of last.s3r with
        the panel's score, and the file opened on the command line."""
        data = os.path.join(self.workdir, "RESOURCES", "DATA")
        self.use_test_level(data)
        self.write_data("CUSTOM.QZ3", SETTINGS.format(high=0, level=0, special=0))
        game = self.start()
        self.menu(game)
        player = Player(self, game, LETTER_KEYS)
        score, final_score = self.play_until_scored(game, player)
        death_board = player.over.region(win(BOARD[0]), win(BOARD[1]), win(BOARD[2]), win(BOARD[3]))

        def replay_end(img):
            return column(img) == PAGE_COLUMN and has_ink(img, GAME_OVER_LINE) and \
                img.region(win(BOARD[0]), win(BOARD[1]), win(BOARD[2]), win(BOARD[3])) == death_board
        game.click_button(624, SLOT_2)  # WATCH REPLAY
        self.shown(game, lambda img: img.region(win(BOARD[0]), win(BOARD[1]), win(BOARD[2]), win(BOARD[3])) !=
                   death_board, "the replay under way")
        img = self.shown(game, lambda img: column(img) == OVER_COLUMN and has_ink(img, GAME_OVER_LINE) and
                         img.region(win(BOARD[0]), win(BOARD[1]), win(BOARD[2]), win(BOARD[3])) == death_board,
                         "the game-over screen again, on the board of death", timeout=60)
        self.assertEqual(img.region(win(720), win(10), win(760), win(40)), final_score, "the panel's score")
        game.click_button(624, SLOT_BOTTOM)  # BACK TO MENU
        self.menu(game)
        self.quit_from_menu(game)

        last = os.path.join(data, "last.s3r")
        verify = subprocess.run([GAME, "--verify", last], capture_output=True, text=True, timeout=60)
        self.assertEqual(verify.returncode, 0, verify.stderr)
        self.assertTrue(verify.stdout.startswith("score %d length " % score), verify.stdout)

        # Opened on the command line, it plays, stays on its last board, and a key ends the program.
        game = self.start(args=[last])
        self.shown(game, replay_end, "the file's replay at its end", timeout=60)
        game.press("space")
        self.farewell(game)
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_two_windows(self):
        """Two windows on one settings file: A's record stays when B then leaves OPTIONS, B's options stay, and
        B's next game shows A's record."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        self.write_data("CUSTOM.QZ3", SETTINGS.format(high=0, level=0, special=0))
        a = self.start(screen="1900x1024")
        b = self.start()
        # Side by side, so that each is seen and clicked whole.
        a.xdotool("windowmove", a.window, 0, 0)
        b.xdotool("windowmove", b.window, 1000, 0)
        self.menu(a)
        self.menu(b)
        a.focus()
        score, final_score = self.play_until_scored(a, Player(self, a, LETTER_KEYS))
        self.assertEqual(settings_values(self.workdir)["highScore"], score, "saved on the game-over screen")
        a.click_button(624, SLOT_BOTTOM)  # BACK TO MENU
        self.menu(a)

        b.focus()
        b.click_button(624, SLOT_2)  # OPTIONS, which B left at EASY
        self.shown(b, lambda img: column(img) == PAGE_COLUMN, "B's options screen")
        b.click_button(500, 125, 50, 50)  # the level's ">"
        time.sleep(0.2)
        b.click_button(624, SLOT_BOTTOM)
        self.menu(b)
        values = settings_values(self.workdir)
        self.assertEqual((values["highScore"], values["difficulty"]), (score, 1), values)

        b.click_button(624, SLOT_1)  # START: the panel shows A's record
        self.shown(b, lambda img: column(img) == GAME_COLUMN and
                   img.region(win(720), win(45), win(760), win(75)) == final_score, "A's record in B's panel")
        b.click_button(624, SLOT_BOTTOM)
        self.menu(b)
        self.quit_from_menu(b)
        a.focus()
        self.quit_from_menu(a)
        values = settings_values(self.workdir)
        self.assertEqual((values["highScore"], values["difficulty"]), (score, 1), values)

    def kill_x_server(self):
        """Kills this journey's X server under the game, as a crash of the server or a logout would."""
        self.x.proc.kill()
        self.x.proc.wait()
        # Its connection is dead: Xlib must not be asked to close it.
        self.x.proc = None
        self.x = None

    def test_display_lost(self):
        """The X server dies under the game: one line, exit code 1, and a record made on the game-over screen
        already on disk."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        for moment in ("the game-over screen", "the menu"):
            self.write_data("CUSTOM.QZ3", SETTINGS.format(high=0, level=0, special=0))
            game = self.start()
            self.menu(game)
            score = None
            if moment == "the game-over screen":
                score, _ = self.play_until_scored(game, Player(self, game, LETTER_KEYS))
            display = self.x.name
            self.kill_x_server()
            self.assertEqual(game.wait_exit(), 1, moment + ": " + game.stderr())
            lines = [line for line in game.stderr().splitlines() if "no sound" not in line]
            self.assertEqual(lines, ["snake3: lost the connection to the display %s; the game ends" % display],
                             moment)
            if score is not None:
                self.assertEqual(settings_values(self.workdir)["highScore"], score, "the record was saved at once")

    def test_keyboard_only(self):
        """Launch to quit with the keyboard alone, not one mouse event: START, a game, PLAY AGAIN, BACK TO MENU,
        OPTIONS left with Esc, HELP and back, QUIT."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        self.write_data("CUSTOM.QZ3", SETTINGS.format(high=0, level=0, special=0))
        game = self.start()
        self.menu(game)
        game.focus()

        def white(top, left=624, width=150):
            return lambda img: img.pixel(win(left + width // 2), win(top)) == WHITE

        game.press("Down")  # shows the highlight on START
        self.shown(game, white(SLOT_1), "START highlighted")
        game.press("Return")
        player = Player(self, game, LETTER_KEYS)
        player.new_game()
        if player.hunt_food():
            player.run_into_wall()
        game.press("Tab")  # shows the highlight on PLAY AGAIN
        self.shown(game, white(SLOT_1), "PLAY AGAIN highlighted")
        game.press("space")
        player.new_game()
        player.run_into_wall()
        game.press("Tab")
        game.press("Tab")
        self.shown(game, white(SLOT_2), "WATCH REPLAY highlighted")
        game.press("Tab")
        self.shown(game, white(SLOT_BOTTOM), "BACK TO MENU highlighted")
        game.press("KP_Enter")
        self.shown(game, lambda img: column(img) == MENU_COLUMN and white(SLOT_1)(img),
                   "the menu, START still highlighted")

        game.press("Down")
        game.press("Return")  # OPTIONS
        level_value, master_value = (405, 100, 495, 200), (405, 200, 495, 300)
        img = self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, level_value),
                         "the options screen")
        before = img.region(win(405), win(100), win(495), win(200)), img.region(win(405), win(200), win(495), win(300))
        game.press("Down")   # the level's "<"
        game.press("Right")  # its ">"
        self.shown(game, white(125, 500, 50), "the level's > highlighted")
        game.press("Return")
        game.press("Down")   # MASTER SNAKE's "<"
        game.press("Return")
        self.shown(game, lambda img: img.region(win(405), win(100), win(495), win(200)) != before[0] and
                   img.region(win(405), win(200), win(495), win(300)) != before[1], "the level and the switch changed")
        game.press("Escape")  # BACK; the menu stays although Esc is held a while
        self.shown(game, lambda img: column(img) == MENU_COLUMN and white(SLOT_2)(img), "the menu, OPTIONS highlighted")
        time.sleep(0.3)
        self.assertIsNone(game.proc.poll(), "the Esc that left the options also left the game")
        values = settings_values(self.workdir)
        self.assertEqual((values["difficulty"], values["isMaster"]), (1, 1), values)

        game.press("Down")
        game.press("Return")  # HELP
        self.shown(game, lambda img: column(img) == PAGE_COLUMN and img.pixel(win(85), win(460)) == WHITE,
                   "the help page")
        game.press("Escape")
        self.shown(game, lambda img: column(img) == MENU_COLUMN and white(SLOT_3)(img), "the menu, HELP highlighted")
        game.press("Down")
        game.press("Down")  # BEST GAME, there since the record
        self.shown(game, white(434), "BEST GAME highlighted")
        game.press("Down")
        self.shown(game, white(SLOT_BOTTOM), "QUIT highlighted")
        game.press("Return")
        self.farewell(game)
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        self.assertEqual(settings_values(self.workdir)["difficulty"], 1)

    def test_focus_loss_pauses_play_only(self):
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        self.write_data("CUSTOM.QZ3", SETTINGS.format(high=0, level=0, special=0))
        game = self.start()
        self.menu(game)
        # On the menu, losing the focus changes nothing: OPTIONS still opens.
        game.steal_focus()
        game.click_button(624, SLOT_2)
        self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, (405, 100, 495, 200)),
                   "the options screen")
        game.click_button(624, SLOT_BOTTOM)
        self.menu(game)
        game.focus()

        game.click_button(624, SLOT_1)  # START
        player = Player(self, game, LETTER_KEYS)
        player.new_game()
        player.observe()
        game.steal_focus()
        img = self.shown(game, lambda img: column(img) == PAGE_COLUMN and
                         all(img.pixel(win(x), win(y)) == c for (x, y), c in LEGEND), "the pause screen")
        # Paused: the snake stays where it is.
        paused = img.region(win(4), win(4), win(597), win(597))
        time.sleep(0.5)
        self.assertEqual(game.grab().region(win(4), win(4), win(597), win(597)), paused)
        game.focus()
        game.click_button(624, SLOT_BOTTOM)  # BACK
        self.shown(game, lambda img: column(img) == GAME_COLUMN and
                   img.region(win(4), win(4), win(597), win(597)) != paused, "the game going on")
        game.click_button(624, SLOT_BOTTOM)  # BACK TO MENU
        self.menu(game)
        self.quit_from_menu(game)

    def test_scale_2(self):
        """At scale 2 every canvas pixel is a 2 x 2 square, and clicks land on the canvas pixel under them."""
        game = self.start()
        self.menu(game)
        game.click_button(624, SLOT_3)  # HELP
        help_page = self.shown(game, lambda img: column(img) == PAGE_COLUMN and
                               img.pixel(win(85), win(460)) == WHITE, "the help page")
        game.click_button(624, SLOT_BOTTOM)
        self.quit_from_menu(game)
        self.x.close()
        self.x = None

        game = self.start(args=("--scale", "2"), screen="1700x1300")
        self.assertEqual(game.size(), (2 * xs.WINDOW_WIDTH, 2 * xs.WINDOW_HEIGHT))

        def at_half(img):
            return Halved(img)
        self.shown(game, lambda img: column(at_half(img)) == MENU_COLUMN and frame_complete(at_half(img)),
                   "the main menu at scale 2", grab=dict(scale=2))
        game.click(2 * win(624 + 75), 2 * win(SLOT_3 + 17))  # HELP
        img = self.shown(game, lambda img: column(at_half(img)) == PAGE_COLUMN and
                         at_half(img).pixel(win(85), win(460)) == WHITE, "the help page at scale 2",
                         grab=dict(scale=2))
        for y in range(xs.WINDOW_HEIGHT):
            row = help_page.region(0, y, xs.WINDOW_WIDTH, y + 1)
            doubled = b"".join(row[i:i + 4] * 2 for i in range(0, len(row), 4))
            for dy in (0, 1):
                self.assertEqual(img.region(0, 2 * y + dy, 2 * xs.WINDOW_WIDTH, 2 * y + dy + 1), doubled,
                                 "window row %d" % (2 * y + dy))
        # A release on the window pixels of the canvas pixel on BACK's left
        # edge is not a click; one canvas pixel further in, it is. (Were the
        # first a click, the second would hit QUIT on the menu.)
        game.click(2 * win(624) + 1, 2 * win(SLOT_BOTTOM + 17))
        game.click(2 * win(625), 2 * win(SLOT_BOTTOM + 17))
        self.shown(game, lambda img: column(at_half(img)) == MENU_COLUMN, "the menu after BACK at scale 2",
                   grab=dict(scale=2))
        game.click(2 * win(624 + 75), 2 * win(SLOT_BOTTOM + 17))  # QUIT
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    # -- every screen ------------------------------------------------------

    def scaled(self, game, view, test, what):
        """Waits until test holds for the picture at view = (x, y, width, height), read at canvas pixels (lit
        or not, when smaller than the canvas)."""
        width, height = game.size()
        smaller = view[2] < xs.WINDOW_WIDTH
        return self.shown(game, lambda img: test(xs.Scaled(img, view, lit=smaller)), what,
                          grab=dict(width=width, height=height))

    def click_scaled(self, game, view, x, y):
        """A click on the window pixel nearest the centre of canvas pixel (x, y) of the picture at view."""
        game.click(*xs.Scaled(None, view).at(x, y))

    def border_is_black(self, game, view):
        """The window outside the picture at view is black, on every row and column looked at."""
        width, height = game.size()
        img = game.grab(width=width, height=height)
        x, y, w, h = view
        outside = [(px, py) for py in range(0, height, 7) for px in range(0, x)] + \
                  [(px, py) for py in range(0, height, 7) for px in range(x + w, width)] + \
                  [(px, py) for px in range(0, width, 7) for py in list(range(0, y)) + list(range(y + h, height))]
        return all(img.pixel(px, py) == BLACK for px, py in outside)

    def switch(self, game, keys, size):
        game.xdotool("key", keys)
        wait_for(lambda: game.size() == size, "the window at %d x %d after %s" % (size + (keys,)))

    def test_full_screen(self):
        """F11 and Alt+Enter switch in the menu and in play; the picture fills the height, centred, sharp."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        game = self.start(screen="1920x1080", wm=True)
        self.menu(game)
        self.assertIsNone(game.display_conf())
        full = (262, 0, 1395, 1080)  # 1080 high, 1080 * 814 / 630 wide, centred
        self.switch(game, "F11", (1920, 1080))
        self.assertEqual(game.position(), (0, 0))
        self.scaled(game, full, lambda img: column(img) == MENU_COLUMN and frame_complete(img) and
                    panel_outline(img), "the menu in full screen")
        self.assertTrue(self.border_is_black(game, full))
        self.assertEqual(game.display_conf(), "fullscreen = yes\n")
        # A click on the border beside START does nothing; one on START starts a game.
        _, y = xs.Scaled(None, full).at(win(699), win(SLOT_1 + 17))
        game.click(1919, y)
        game.click(100, y)
        time.sleep(0.3)
        self.scaled(game, full, lambda img: column(img) == MENU_COLUMN, "the menu still")
        self.click_scaled(game, full, win(699), win(SLOT_1 + 17))
        self.scaled(game, full, lambda img: column(img) == GAME_COLUMN, "the game in full screen")
        # Back to a window in play: the game goes on, not paused.
        self.switch(game, "F11", (xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT))
        self.shown(game, lambda img: column(img) == GAME_COLUMN and frame_complete(img) and
                   img.pixel(win(655), win(140)) == BLACK, "the game in a window, going on")
        self.assertEqual(game.display_conf(), "fullscreen = no\n")
        self.switch(game, "alt+Return", (1920, 1080))
        self.scaled(game, full, lambda img: column(img) == GAME_COLUMN and frame_complete(img),
                    "the game in full screen again")
        self.click_scaled(game, full, win(699), win(SLOT_BOTTOM + 17))  # BACK TO MENU
        self.scaled(game, full, lambda img: column(img) == MENU_COLUMN and frame_complete(img) and
                    panel_outline(img), "the menu")
        self.click_scaled(game, full, win(699), win(SLOT_BOTTOM + 17))  # QUIT
        self.assertEqual(game.wait_exit(), 0, game.stderr())

        # The next start remembers full screen; --window overrides it for one run and writes nothing.
        game = self.start()
        wait_for(lambda: game.size() == (1920, 1080), "the game opening in full screen")
        self.scaled(game, full, lambda img: column(img) == MENU_COLUMN, "the menu in full screen")
        game.close_box()
        self.assertEqual(game.wait_exit(), 0)
        game = self.start(args=("--window",))
        self.menu(game)
        self.assertEqual(game.size(), (xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT))
        game.close_box()
        self.assertEqual(game.wait_exit(), 0)
        self.assertEqual(game.display_conf(), "fullscreen = yes\n")
        # --integer-scale: whole factors only, here 1.
        game = self.start(args=("--integer-scale",))
        wait_for(lambda: game.size() == (1920, 1080), "the game opening in full screen")
        whole = (553, 225, 814, 630)
        self.scaled(game, whole, lambda img: column(img) == MENU_COLUMN and frame_complete(img),
                    "the menu at its own size in full screen")
        self.assertTrue(self.border_is_black(game, whole))
        game.close_box()
        self.assertEqual(game.wait_exit(), 0)

    def test_full_screen_frames_match_a_redraw(self):
        """In full screen each frame smooths again only the pixels that changed: after play, the paused picture
        is the very one a whole redraw makes of it."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        self.write_data("CUSTOM.QZ3", WALL_HACKER)
        game = self.start(screen="1920x1080", wm=True, args=("--fullscreen",))
        wait_for(lambda: game.size() == (1920, 1080), "the game opening in full screen")
        full = (262, 0, 1395, 1080)
        self.scaled(game, full, lambda img: column(img) == MENU_COLUMN and frame_complete(img), "the menu")
        self.click_scaled(game, full, win(699), win(SLOT_1 + 17))  # START
        self.scaled(game, full, lambda img: column(img) == GAME_COLUMN, "the game")
        # The snake turns and moves on while the panel's clock runs: changes far apart in one frame.
        game.press("s")
        time.sleep(2.5)
        game.press("p")
        paused = lambda img: all(img.pixel(win(x), win(y)) == c for (x, y), c in LEGEND)
        self.scaled(game, full, paused, "the pause")
        time.sleep(0.3)
        played = game.grab(width=1920, height=1080).region(0, 0, 1920, 1080)
        self.switch(game, "F11", (xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT))
        self.shown(game, paused, "the pause in a window")
        self.switch(game, "F11", (1920, 1080))
        self.scaled(game, full, paused, "the pause in full screen again")
        time.sleep(0.3)
        redrawn = game.grab(width=1920, height=1080).region(0, 0, 1920, 1080)
        differ = sum(1 for i in range(0, len(played), 4) if played[i:i + 3] != redrawn[i:i + 3])
        self.assertEqual(differ, 0, "pixels that differ from a whole redraw")
        game.close_box()
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_small_screen(self):
        """On a 1024 x 600 screen the window opens smaller, fits, and takes clicks; full screen fills the height."""
        game = self.start(screen="1024x600", wm=True)
        window = (0, 0, 710, 550)  # the largest that leaves room for the title bar
        self.assertEqual(game.size(), window[2:])
        left, top = game.position()
        self.assertTrue(0 <= left and left + 710 <= 1024 and 0 <= top and top + 550 <= 600, (left, top))
        self.scaled(game, window, lambda img: column(img) == MENU_COLUMN and frame_complete(img) and
                    panel_outline(img), "the menu in the smaller window")
        self.click_scaled(game, window, win(699), win(SLOT_1 + 17))  # START
        self.scaled(game, window, lambda img: column(img) == GAME_COLUMN, "the game in the smaller window")
        full = (124, 0, 775, 600)
        self.switch(game, "F11", (1024, 600))
        self.scaled(game, full, lambda img: column(img) == GAME_COLUMN and frame_complete(img),
                    "the game in full screen")
        self.assertTrue(self.border_is_black(game, full))
        self.click_scaled(game, full, win(699), win(SLOT_BOTTOM + 17))  # BACK TO MENU
        self.scaled(game, full, lambda img: column(img) == MENU_COLUMN and frame_complete(img),
                    "the menu in full screen")
        time.sleep(0.3)  # (the menu's own loop takes the mouse once it has drawn the column)
        self.switch(game, "F11", (710, 550))
        self.scaled(game, window, lambda img: column(img) == MENU_COLUMN and frame_complete(img),
                    "the menu in the window again")
        self.click_scaled(game, window, win(699), win(SLOT_BOTTOM + 17))  # QUIT
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        self.assertNotIn("fit", game.stderr())

        # A scale asked for is honoured, and told once that it does not fit.
        game = self.start(args=("--scale", "1", "--window"))
        self.assertEqual(game.size(), (xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT))
        # (Its bottom is off the screen, where the X server keeps no pixels to read back.)
        time.sleep(0.5)
        game.close_box()
        self.assertEqual(game.wait_exit(), 0)
        told = [line for line in game.stderr().splitlines() if "does not fit" in line]
        self.assertEqual(len(told), 1, game.stderr())

    def test_full_screen_without_window_manager(self):
        """On a bare X server (a kiosk, an arcade cabinet): --fullscreen covers the screen and takes the keyboard,
        a click on START in the scaled picture plays, F11 gives back the window in the middle of the screen and
        F11 full screen again, and display.conf says what the screen shows; the next start opens in full screen."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        self.write_data("CUSTOM.QZ3", WALL_HACKER)
        game = self.start(screen="1920x1080", args=("--fullscreen",), focus=False)
        full = (262, 0, 1395, 1080)
        middle = ((1920 - xs.WINDOW_WIDTH) // 2, (1080 - xs.WINDOW_HEIGHT) // 2)

        def covers_screen():
            wait_for(lambda: game.size() == (1920, 1080) and game.position() == (0, 0), "the window covering the screen")

        def holds_keyboard(where):
            wait_for(game.has_focus, "the game taking the keyboard focus " + where, timeout=5)

        covers_screen()
        holds_keyboard("on opening")
        self.scaled(game, full, lambda img: column(img) == MENU_COLUMN and frame_complete(img) and
                    panel_outline(img), "the menu in full screen")
        self.assertTrue(self.border_is_black(game, full))
        self.assertIsNone(game.display_conf(), "--fullscreen is for one run")
        self.click_scaled(game, full, win(699), win(SLOT_1 + 17))  # START
        self.scaled(game, full, lambda img: column(img) == GAME_COLUMN, "the game in full screen")

        # The keys reach the game wherever the pointer is, also off its window.
        game.xdotool("mousemove", 5, 5)
        self.switch(game, "F11", (xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT))
        self.assertEqual(game.position(), middle)
        self.shown(game, lambda img: column(img) == GAME_COLUMN and frame_complete(img) and
                   img.pixel(win(655), win(140)) == BLACK, "the game in the window, going on")
        self.assertEqual(game.display_conf(), "fullscreen = no\n")
        holds_keyboard("in the window")
        self.switch(game, "F11", (1920, 1080))
        covers_screen()
        self.scaled(game, full, lambda img: column(img) == GAME_COLUMN and frame_complete(img),
                    "the game in full screen again")
        self.assertEqual(game.display_conf(), "fullscreen = yes\n")
        game.close_box()
        self.assertEqual(game.wait_exit(), 0, game.stderr())

        # display.conf's full screen, and Alt+Enter back to the window.
        game = self.start(focus=False)
        covers_screen()
        holds_keyboard("on opening from display.conf")
        self.scaled(game, full, lambda img: column(img) == MENU_COLUMN and panel_outline(img), "the menu")
        self.switch(game, "alt+Return", (xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT))
        self.assertEqual(game.position(), middle)
        self.menu(game)
        self.assertEqual(game.display_conf(), "fullscreen = no\n")
        self.quit_from_menu(game)
        self.assertNotIn("cannot switch", game.stderr())

    def test_full_screen_window_manager_gone_or_silent(self):
        """A window manager that ended leaves its mark on the root window: full screen is the game's own then. One
        that runs but never answers: F11 leaves the window as it is and says so once, display.conf keeps its line,
        and the picture and clicks stay the window's."""
        self.x = xs.XServer(1920, 1080)
        full = (262, 0, 1395, 1080)
        for leftover in ("gone", "unmarked"):
            self.x.mark_window_manager(leftover)
            game = self.start(args=("--fullscreen",))
            wait_for(lambda: game.size() == (1920, 1080) and game.position() == (0, 0),
                     "the window covering the screen (window manager's window %s)" % leftover)
            self.scaled(game, full, lambda img: column(img) == MENU_COLUMN and panel_outline(img),
                        "the menu in full screen (window manager's window %s)" % leftover)
            game.close_box()
            self.assertEqual(game.wait_exit(), 0, game.stderr())
            self.assertNotIn("cannot switch", game.stderr())

        self.x.mark_window_manager("silent")
        conf = os.path.join(self.workdir, "xdg-config", "snake3", "display.conf")
        os.makedirs(os.path.dirname(conf))
        with open(conf, "w") as f:
            f.write("# the cabinet's\nfullscreen = no\n")
        game = self.start()
        self.menu(game)
        said = "snake3: cannot switch to full screen: the window manager did not answer within 500 ms"
        for times in (1, 2):
            game.xdotool("key", "F11")
            wait_for(lambda: game.stderr().count("cannot switch") == times, "the line saying the switch did not happen",
                     timeout=5)
            self.assertEqual(game.size(), (xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT))
            self.menu(game)
            self.assertEqual(game.display_conf(), "# the cabinet's\nfullscreen = no\n")
            lines = [line for line in game.stderr().splitlines() if "no sound" not in line]
            self.assertEqual(lines, [said] * times, "one line a switch")
        game.click_button(624, SLOT_1)  # START, where the window shows it
        self.shown(game, lambda img: column(img) == GAME_COLUMN, "the game in the window")
        game.close_box()
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_screen_saver_during_play_only(self):
        """The X screen saver starts on the menu, in the pause and minimised, never during play."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        self.write_data("CUSTOM.QZ3", WALL_HACKER)
        game = self.start(wm=True)
        if self.x.screen_saver_on() is None:
            self.skipTest("libXss is not installed")
        self.menu(game)
        self.x.set_screen_saver(2)
        game.rest_pointer()

        def comes(where):
            wait_for(self.x.screen_saver_on, "the screen saver " + where, timeout=15)

        def stays_away(where):
            # Twice the timeout without input.
            time.sleep(4.5)
            self.assertFalse(self.x.screen_saver_on(), "the screen saver started " + where)

        comes("on the menu")
        game.click_button(624, SLOT_1)  # START
        self.shown(game, lambda img: column(img) == GAME_COLUMN, "the game")
        stays_away("during play")
        game.press("p")
        self.shown(game, lambda img: all(img.pixel(win(x), win(y)) == c for (x, y), c in LEGEND), "the pause")
        comes("in the pause")
        game.press("p")
        self.shown(game, lambda img: img.pixel(win(655), win(140)) == BLACK, "the game going on")
        stays_away("during play again")
        game.xdotool("windowminimize", game.window)
        comes("while minimised")
        game.xdotool("windowmap", game.window)
        game.xdotool("windowactivate", game.window)
        wait_for(lambda: game.grab() is not None, "the window shown again")
        game.focus()
        self.shown(game, lambda img: all(img.pixel(win(x), win(y)) == c for (x, y), c in LEGEND),
                   "the pause after the window came back")
        game.click_button(624, SLOT_BOTTOM)  # the pause's BACK
        self.shown(game, lambda img: img.pixel(win(655), win(140)) == BLACK, "the game going on")
        stays_away("during play after the pause")
        game.click_button(624, SLOT_BOTTOM)  # BACK TO MENU
        self.menu(game)
        comes("on the menu after the game")
        self.quit_from_menu(game)

    def test_wayland(self):
        """On Weston, through SDL's Wayland driver: start, a click, steering, focus loss, the close box, and no
        xkbcommon complaint."""
        self.use_test_level(os.path.join(self.workdir, "RESOURCES", "DATA"))
        self.write_data("CUSTOM.QZ3", WALL_HACKER)
        self.x = xs.XServer(1280, 1024)
        try:
            weston = xs.Weston(self.x)
        except FileNotFoundError:
            self.skipTest("weston is not installed")
        self.addCleanup(weston.close)
        game = xs.Game(GAME, self.workdir, self.x, (), weston.environment())
        self.games.append(game)
        game.window = weston.window  # what the game shows is read through Weston's X window

        # Where the game's window lies on Weston's desktop: the board's frame
        # is white from drawing coordinate -3, 7 pixels into the window.
        def frame_corner():
            if game.proc.poll() is not None:
                raise TestFailure("the game ended (code %s): %s" % (game.proc.returncode, game.stderr()))
            img = game.grab(width=1100, height=800)
            for y in range(100, 700, 50):
                for x in range(0, 600):
                    if all(img.pixel(x + i, y) == WHITE for i in range(6)) and img.pixel(x - 1, y) != WHITE:
                        for top in range(40, y):
                            if all(img.pixel(x + 100 + i, top) == WHITE for i in range(4)):
                                return x - 7, top - 7
            return None
        left, top = wait_for(frame_corner, "the game's window on weston")

        class Placed:
            def __init__(self, img):
                self.img = img

            def pixel(self, x, y):
                return self.img.pixel(left + x, top + y)

        def placed(test, what):
            return self.shown(game, lambda img: test(Placed(img)), what, grab=dict(width=1100, height=800))

        # Weston draws the pointer into its picture: it rests on the desktop, away from the game.
        def park():
            game.point_at(1090, 790)

        def click(x, y):
            game.point_at(x, y)
            time.sleep(0.2)  # the pointer enters first
            game.xdotool("click", "1")
            park()

        park()
        placed(lambda img: column(img) == MENU_COLUMN and frame_complete(img) and panel_outline(img), "the menu")
        click(left + win(699), top + win(SLOT_1 + 17))  # START
        placed(lambda img: column(img) == GAME_COLUMN, "the game")
        # Steering: the two-cell snake of the test level turns down and moves on.
        heads = []

        def snake_moved_down():
            img = game.grab(width=1100, height=800)
            cells = [c for c, colour in board_cells(Placed(img)).items() if colour == WHITE]
            heads.append(cells)
            return len(heads) > 2 and heads[-1] != heads[0]
        game.press("s")
        wait_for(snake_moved_down, "the snake moving", timeout=10, interval=0.2)
        # The title bar's colour while the game has the focus.
        bar = game.grab(width=1100, height=800).pixel(left + 5, top - 20)
        # Another client's window takes the focus away while it is open: the game pauses.
        other = subprocess.Popen(["weston-flower"], env=dict(game.env, **weston.environment()),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1.5)
        finally:
            other.terminate()
            other.wait()
        placed(lambda img: all(img.pixel(win(x), win(y)) == c for (x, y), c in LEGEND), "the pause")
        # Back to the game: its title bar is there at once, though a paused game draws nothing.
        click(left + 300, top - 20)
        self.shown(game, lambda img: img.pixel(left + 5, top - 20) == bar, "the title bar back with the focus",
                   timeout=5, grab=dict(width=1100, height=800))
        # The close box, at the title bar's right end.
        click(left + xs.WINDOW_WIDTH - 17, top - 12)
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        self.assertNotIn("xkbcommon", game.stderr())

    def test_installed_layout(self):
        """cmake --install into a scratch prefix; the game runs from another folder and saves in XDG_DATA_HOME."""
        build = os.environ.get("SNAKE3_BUILD_DIR")
        if not build:
            self.skipTest("SNAKE3_BUILD_DIR is not set")
        prefix = os.path.join(self.workdir, "prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        # The layout the build was configured with (CTest says which).
        bindir = os.environ.get("SNAKE3_INSTALL_BINDIR", "bin")
        datadir = os.environ.get("SNAKE3_INSTALL_DATADIR", "share")
        installed_data = os.path.join(prefix, datadir, "snake3", "RESOURCES", "DATA")
        elsewhere = os.path.join(self.workdir, "elsewhere")
        os.makedirs(elsewhere)
        xdg = os.path.join(self.workdir, "xdg")
        env = {"XDG_DATA_HOME": xdg}
        binary = os.path.join(prefix, bindir, "snake3")
        player_file = os.path.join(xdg, "snake3", "CUSTOM.QZ3")

        game = self.start(binary=binary, workdir=elsewhere, env=env)
        self.menu(game)
        self.quit_from_menu(game)
        with open(player_file) as f, open(os.path.join(installed_data, "CUSTOM.QZ3")) as shipped:
            self.assertEqual(f.read(), shipped.read(), "the first start copies the shipped settings")

        # The scratch prefix may be changed at will: the test level there,
        # and the player's own settings for it.
        self.use_test_level(installed_data)
        with open(player_file, "w") as f:
            f.write(SETTINGS.format(high=0, level=0, special=0))
        game = self.start(binary=binary, workdir=elsewhere, env=env)
        self.menu(game)
        score, _ = self.play_until_scored(game, Player(self, game, LETTER_KEYS))
        game.click_button(624, SLOT_BOTTOM)  # BACK TO MENU
        self.menu(game)
        self.quit_from_menu(game)
        with open(player_file) as f:
            self.assertIn("highScore = %d\n" % score, f.read())
        # (stderr.txt and xdg-config, where the sound server keeps its files, are this harness's.)
        self.assertEqual(sorted(set(os.listdir(elsewhere)) - {"xdg-config"}), ["stderr.txt"],
                         "nothing is written in the working folder")

        # Started in the installed data folder itself (as a double-click in
        # an unzipped game does), it still saves in the player's folder and
        # leaves the shipped settings alone.
        with open(os.path.join(installed_data, "CUSTOM.QZ3")) as f:
            shipped_before = f.read()
        with open(player_file, "w") as f:
            f.write(SETTINGS.format(high=0, level=0, special=0))
        game = self.start(binary=binary, workdir=os.path.join(prefix, datadir, "snake3"), env=env)
        self.menu(game)
        score, _ = self.play_until_scored(game, Player(self, game, LETTER_KEYS))
        game.click_button(624, SLOT_BOTTOM)  # BACK TO MENU
        self.menu(game)
        self.quit_from_menu(game)
        with open(player_file) as f:
            self.assertIn("highScore = %d\n" % score, f.read())
        with open(os.path.join(installed_data, "CUSTOM.QZ3")) as f:
            self.assertEqual(f.read(), shipped_before, "the shipped settings are not the player's")

    def test_packaged_game(self):
        """The game a package installed, started by its menu entry's command from an empty folder: a game to the end.

        SNAKE3_INSTALLED_ENTRY names the installed menu entry and
        SNAKE3_INSTALLED_DATA the installed data folder (tools/check_package.sh sets them)."""
        entry = os.environ.get("SNAKE3_INSTALLED_ENTRY")
        shipped = os.environ.get("SNAKE3_INSTALLED_DATA")
        if not entry or not shipped:
            self.skipTest("SNAKE3_INSTALLED_ENTRY and SNAKE3_INSTALLED_DATA are not set")
        with open(entry) as f:
            command = re.search(r"^Exec=(\S+)", f.read(), re.MULTILINE).group(1)
        # The search path a desktop session gives its players (/etc/profile).
        path = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"
        binary = shutil.which(command, path=path)
        self.assertIsNotNone(binary, "the menu entry's command %s is not on %s" % (command, path))
        elsewhere = os.path.join(self.workdir, "elsewhere")
        os.makedirs(elsewhere)
        xdg = os.path.join(self.workdir, "xdg")
        game = self.start(binary=binary, workdir=elsewhere, env={"XDG_DATA_HOME": xdg, "PATH": path})
        self.menu(game)
        game.click_button(624, SLOT_1)  # START
        img = self.shown(game, lambda img: column(img) == GAME_COLUMN and len(board_cells(img)) >= 2,
                         "a new game with the snake and a food")
        # Straight on to the nearest wall, and the game ends there.
        head = next(iter(board_cells(img)))
        direction = min((RIGHT, DOWN, LEFT, UP), key=lambda d: {RIGHT: 99 - head[0], LEFT: head[0] - 1,
                                                                 DOWN: 99 - head[1], UP: head[1] - 1}[d])
        game.press(LETTER_KEYS[direction])
        self.shown(game, lambda img: has_ink(img, GAME_OVER_LINE) and column(img) == OVER_COLUMN,
                   "the game-over screen", timeout=60)
        game.click_button(624, SLOT_BOTTOM)  # BACK TO MENU
        self.menu(game)
        self.quit_from_menu(game)
        with open(os.path.join(xdg, "snake3", "CUSTOM.QZ3")) as f, \
                open(os.path.join(shipped, "RESOURCES", "DATA", "CUSTOM.QZ3")) as original:
            self.assertEqual(f.read().splitlines()[1:], original.read().splitlines()[1:],
                             "the player's settings start as the shipped ones")
        # (stderr.txt and xdg-config, where the sound server keeps its files, are this harness's.)
        self.assertEqual(sorted(set(os.listdir(elsewhere)) - {"xdg-config"}), ["stderr.txt"],
                         "nothing is written in the working folder")


class Halved:
    """A scale-2 image read at canvas pixels (the top-left window pixel of each square)."""

    def __init__(self, img):
        self.img = img

    def pixel(self, x, y):
        return self.img.pixel(2 * x, 2 * y)


class Player:
    """Plays the test level from what the window shows: a two-cell white snake and one white food."""

    def __init__(self, test, game, keys):
        self.test, self.game, self.keys = test, game, keys
        self.over = None
        # Special foods come with the next normal one: the first eating then
        # ends the hunt, its picture kept in after_eating.
        self.specials_expected = False
        self.after_eating = None

    def look(self):
        img = self.game.grab()
        if img is None:
            raise TestFailure("the window went away during play")
        return img, board_cells(img)

    def new_game(self):
        """Waits for a fresh game: the snake coiled on one cell and the food, then makes the first move."""
        img = self.test.shown(self.game, lambda img: column(img) == GAME_COLUMN and
                              not has_ink(img, GAME_OVER_LINE) and len(board_cells(img)) == 2 and
                              set(board_cells(img).values()) == {WHITE}, "a new game")
        cells = list(board_cells(img))
        # Move the way that leaves both cells the most room; the cell that
        # moves is the snake, the other one the food.
        def room(cell, d):
            return {RIGHT: 99 - cell[0], LEFT: cell[0] - 1, DOWN: 99 - cell[1], UP: cell[1] - 1}[d]
        direction = max((RIGHT, DOWN, LEFT, UP), key=lambda d: min(room(c, d) for c in cells))
        self.score_pixels = img.region(win(720), win(10), win(760), win(40))
        self.game.press(self.keys[direction])
        moved = None

        def first_step():
            nonlocal moved
            now = board_cells(self.look()[0])
            for c in cells:
                ahead = (c[0] + direction[0], c[1] + direction[1])
                if ahead in now:
                    moved = c
                    return True
            return False
        wait_for(first_step, "the snake's first step")
        self.food = cells[1] if moved == cells[0] else cells[0]
        self.head = (moved[0] + direction[0], moved[1] + direction[1])
        self.direction = self.requested = direction
        self.moves, self.eaten, self.used = 0, 0, {direction}
        self.history = []

    def observe(self):
        """Reads the board once; returns False when the snake has died."""
        img, cells = self.look()
        if LIGHT_GREY in cells.values():
            self.over = self.test.shown(self.game, lambda img: has_ink(img, GAME_OVER_LINE) and
                                        column(img) == OVER_COLUMN, "the game-over screen")
            return False
        score_pixels = img.region(win(720), win(10), win(760), win(40))
        if score_pixels != self.score_pixels:
            # Eaten: the head is on the food's cell, and the new food is the
            # lit cell away from the snake.
            self.score_pixels = score_pixels
            self.eaten += 1
            others = [c for c in cells if max(abs(c[0] - self.food[0]), abs(c[1] - self.food[1])) > 2]
            if len(others) == 1:
                self.food = others[0]
            elif self.specials_expected and others:
                self.after_eating = img
                return True
            else:
                raise TestFailure("cannot tell the new food among %s" % sorted(cells))
        snake = [c for c in cells if c != self.food]
        if snake == [self.head] and self.moves == 0:
            return True  # after the first step the second segment still stands, unlit, on the start cell
        if self.food not in cells or len(snake) != 2 or \
                abs(snake[0][0] - snake[1][0]) + abs(snake[0][1] - snake[1][1]) != 1:
            raise TestFailure("expected a two-cell snake and the food at %s, saw %s"
                              % (self.food, sorted(cells)))
        self.history = (self.history + [(round(time.monotonic(), 3), self.head, self.direction, self.requested,
                                         sorted(cells))])[-8:]
        for head, neck in (snake, snake[::-1]):
            d = (head[0] - neck[0], head[1] - neck[1])
            if d in (self.direction, self.requested) and head != self.head:
                self.moves += 1
                self.head, self.direction = head, d
        return True

    def steer(self, direction):
        if direction != self.requested:
            self.game.press(self.keys[direction])
            self.requested = direction
            self.used.add(direction)

    def toward(self, target):
        dx, dy = target[0] - self.head[0], target[1] - self.head[1]
        wanted = []
        if dx:
            wanted.append(RIGHT if dx > 0 else LEFT)
        if dy:
            wanted.append(DOWN if dy > 0 else UP)
        wanted += [DOWN if self.head[1] < 50 else UP, RIGHT if self.head[0] < 50 else LEFT]
        for d in wanted:
            if d != (-self.direction[0], -self.direction[1]):
                return d
        return self.direction

    def hunt_food(self):
        """Heads for the food until one is eaten; returns how many were eaten (0 if the snake died first)."""
        deadline = time.monotonic() + 60
        while self.eaten == 0:
            if not self.observe():
                print("the snake died while hunting: %s" % self.history, file=sys.stderr)
                return 0
            self.steer(self.toward(self.food))
            if time.monotonic() > deadline:
                raise TestFailure("the snake did not reach the food in 60 s")
            time.sleep(0.005)
        self.test.assertGreater(self.moves, 0)
        return self.eaten

    def use_every_key(self):
        """Takes the snake to the middle of the board, then steers a square with every key, clockwise."""
        while abs(self.head[0] - 50) > 10 or abs(self.head[1] - 50) > 10:
            if not self.observe():
                raise TestFailure("the snake died on its way to the middle: %s" % self.history)
            self.steer(self.toward((50, 50)))
            time.sleep(0.005)
        order = [RIGHT, DOWN, LEFT, UP]
        i = (order.index(self.direction) + 1) % 4
        for d in order[i:] + order[:i]:
            self.steer(d)
            start = self.moves
            while self.direction != d or self.moves - start < 3:
                if not self.observe():
                    raise TestFailure("the snake died while steering a square")
                time.sleep(0.005)

    def run_into_wall(self):
        """Steers straight for the nearest wall and waits for the game-over screen."""
        target = min(((0, self.head[1]), (100, self.head[1]), (self.head[0], 0), (self.head[0], 100)),
                     key=lambda t: abs(t[0] - self.head[0]) + abs(t[1] - self.head[1]))
        while self.observe():
            self.steer(self.toward(target))
            time.sleep(0.005)
        cells = board_cells(self.over)
        dead = [c for c, colour in cells.items() if colour == LIGHT_GREY]
        self.test.assertEqual(len(dead), 2, "the dead snake is drawn in light grey")
        self.test.assertTrue(any(c[0] in (1, 99) or c[1] in (1, 99) for c in dead), "it died at the wall")


if __name__ == "__main__":
    unittest.main()
