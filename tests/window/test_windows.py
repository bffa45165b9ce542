# Player journeys through the Windows snake3.exe under Wine and Xvfb, from the zip and from the installer.
"""Run one journey:
  SNAKE3_WIN_ZIP=dist/snake3-3.2-win64.zip python3 tests/window/test_windows.py WindowsJourneys.test_keyboard_game

SNAKE3_WIN_ZIP names the portable zip the journeys unzip, SNAKE3_WIN_SETUP
the installer (test_installer), and SNAKE3_GAME the Linux game whose
pixels the Windows game must show (test_pixels_match_linux); a journey
whose file is missing is skipped, and when every one run was, the exit code
is 77. Wine and its cached prefix: see tests/window/wine.py.
SNAKE3_TEST_DISPLAYS and SNAKE3_FAILURE_DIR work as for
tests/window/test_window.py.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_window as tw  # noqa: E402
import wine  # noqa: E402
import xsession as xs  # noqa: E402
from test_window import (GAME_COLUMN, LETTER_KEYS, MENU_COLUMN, PAGE_COLUMN, SETTINGS, TEST_LEVEL,  # noqa: E402
                         WALL_HACKER, Player, column, frame_complete, has_ink, panel_outline)
from xsession import DARK_GREY, SLOT_1, SLOT_2, SLOT_3, SLOT_4, SLOT_BOTTOM, TestFailure, win  # noqa: E402

ZIP = os.environ.get("SNAKE3_WIN_ZIP")
SETUP = os.environ.get("SNAKE3_WIN_SETUP")
LINUX_GAME = os.environ.get("SNAKE3_GAME")
# Wine starts slower than the Linux game; a journey ends well within this, or fails instead of hanging.
JOURNEY_LIMIT_S = 400

GAME_FOLDER = "C:\\Games\\snake3"
SAVE_NOTICE = (630, 230, 768, 255)  # where SAVING FAILED ! shows, in the status panel
LEVEL_VALUE = (405, 100, 495, 200)  # the options screen's level
UNINSTALL_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\snake3"
SHORTCUT = "Microsoft\\Windows\\Start Menu\\Programs\\ORLO'S SNAKE 3.lnk"  # in %APPDATA%
CLASSES = "HKCU\\Software\\Classes"
REPLAY_PROGID = "OrlosSnake3.Replay"  # the type the installer opens .s3r files as


def zip_members(path):
    """The files of the zip as {path inside the game folder: bytes}; a zip holding one folder is that folder."""
    with zipfile.ZipFile(path) as z:
        files = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
    tops = {name.split("/")[0] for name in files}
    if len(tops) == 1 and all("/" in name for name in files):
        top = tops.pop() + "/"
        files = {name[len(top):]: data for name, data in files.items()}
    return files


def folder_files(folder):
    """Every file under a folder as {path with /: bytes}."""
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
    return found


def settings_in(path):
    with open(path) as f:
        return dict((k, int(v)) for k, v in re.findall(r"(\w+) = (-?\d+)", f.read()))


def title_rect(img):
    """Where the menu's wandering title is: the box (left, top, right, bottom, in window pixels, the right and
    bottom excluded) around its grey outline on the board; None when it is not there."""
    left = top = right = bottom = None
    for y in range(win(4), win(597)):
        row = memoryview(img.region(win(4), y, win(597), y + 1)).cast("I")
        grey = [x for x, v in enumerate(row) if v & 0xFFFFFF == DARK_GREY]
        if grey:
            top = y if top is None else top
            bottom = y + 1
            left = min(left, grey[0]) if left is not None else grey[0]
            right = max(right, grey[-1]) if right is not None else grey[-1]
    return None if top is None else (win(4) + left, top, win(4) + right + 1, bottom)


def differences(a, b, size=(xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT), a_at=(0, 0), b_at=(0, 0), skip=()):
    """How many pixels differ between a rectangle of size in one image, at a_at, and one in another, at b_at;
    and where: the boxes (left, top, right, bottom, inclusive, as in the first image) of the groups they form.
    Pixels in any of the rectangles of skip (in either image's place) are left out."""
    boxes, count = [], 0
    width, height = size
    for dy in range(height):
        ya, yb = a_at[1] + dy, b_at[1] + dy
        row_a = a.region(a_at[0], ya, a_at[0] + width, ya + 1)
        row_b = b.region(b_at[0], yb, b_at[0] + width, yb + 1)
        if row_a == row_b:
            continue
        for dx in range(width):
            if row_a[4 * dx:4 * dx + 3] == row_b[4 * dx:4 * dx + 3]:
                continue
            x, y = a_at[0] + dx, ya
            if any(l <= x < r and t <= y < bo for l, t, r, bo in skip):
                continue
            count += 1
            for box in boxes:
                if box[0] - 8 <= x <= box[2] + 8 and box[1] - 8 <= y <= box[3] + 8:
                    box[:] = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
                    break
            else:
                boxes.append([x, y, x, y])
    return count, [tuple(box) for box in boxes]


class WindowsJourneys(unittest.TestCase):

    # The Linux journeys' ways of waiting for and acting on screens.
    shown = tw.Journeys.shown
    screenshot = tw.Journeys.screenshot
    menu = tw.Journeys.menu
    farewell = tw.Journeys.farewell
    quit_from_menu = tw.Journeys.quit_from_menu
    scaled = tw.Journeys.scaled
    border_is_black = tw.Journeys.border_is_black
    switch = tw.Journeys.switch

    def setUp(self):
        if not ZIP:
            self.skipTest("SNAKE3_WIN_ZIP is not set")
        if not os.path.isfile(ZIP):
            self.skipTest("no zip at %s: tools/build_windows.sh makes it" % ZIP)
        signal.signal(signal.SIGALRM, self._too_long)
        signal.alarm(JOURNEY_LIMIT_S)
        self.games = []
        # Wide enough for two windows side by side; full screen is 1920 x 1080.
        # Wine's own programs, which start with the first Windows program, must
        # know the display from the start.
        self.x = xs.XServer(1920, 1080)
        self.addCleanup(self.x.close)
        # The pointer in a corner, where no window opens, so that no button or
        # title starts highlighted under it.
        subprocess.run(["xdotool", "mousemove", "1915", "1075"], env=dict(os.environ, DISPLAY=self.x.name), check=True)
        self.prefix = wine.Prefix(self.x.name)
        self.addCleanup(self.prefix.close)
        self.shipped = zip_members(ZIP)

    def tearDown(self):
        signal.alarm(0)
        for game in self.games:
            game.kill()

    @staticmethod
    def _too_long(signum, frame):
        raise TestFailure("the journey took longer than %d s" % JOURNEY_LIMIT_S)

    # -- helpers ---------------------------------------------------------

    def unzip(self, folder=GAME_FOLDER, changes=None):
        """The zip unzipped into a Windows folder, with changes {path inside it: text} made to its files."""
        target = self.prefix.unix(folder)
        for name, data in self.shipped.items():
            path = os.path.join(target, *name.split("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        for name, text in (changes or {}).items():
            with open(os.path.join(target, *name.split("/")), "w") as f:
                f.write(text)
        return folder

    def level_changes(self, settings):
        """The changes that give the unzipped game the Linux journeys' test level, and these shipped settings."""
        return {"RESOURCES/DATA/DIF_EASY.QZ3": TEST_LEVEL, "RESOURCES/DATA/CUSTOM.QZ3": settings}

    def start(self, folder=GAME_FOLDER, cwd=None, args=(), environment=None, exe=None):
        """The game of a Windows folder, started in cwd (by default its own folder, as a double-click does)."""
        game = wine.WineGame(self.prefix, exe or folder + "\\snake3.exe", cwd or folder, self.x, args, environment)
        self.games.append(game)
        game.find_window()
        return game

    def player_file(self, user=wine.USER):
        return self.prefix.unix(self.prefix.appdata(user) + "\\snake3\\CUSTOM.QZ3")

    def player_settings(self, user=wine.USER):
        """The bytes of the player's settings file, which must be there."""
        path = self.player_file(user)
        self.assertTrue(os.path.isfile(path), "no %s\\snake3\\CUSTOM.QZ3" % self.prefix.appdata(user))
        with open(path, "rb") as f:
            return f.read()

    def default_value(self, key):
        """The text of a registry key's default value; None when there is no such key or value."""
        values = self.prefix.registry_values(key)
        return None if values is None else values.get("(Default)", (None, None))[1]

    def replay_type(self):
        """What the registry says of .s3r files: the type they open as, the types they may open as, and the game's
        type's name, icon and command."""
        progid = CLASSES + "\\" + REPLAY_PROGID
        return {"type": self.default_value(CLASSES + "\\.s3r"),
                "open with": sorted(self.prefix.registry_values(CLASSES + "\\.s3r\\OpenWithProgids") or {}),
                "name": self.default_value(progid),
                "icon": self.default_value(progid + "\\DefaultIcon"),
                "command": self.default_value(progid + "\\shell\\open\\command")}

    def region(self, img, rect):
        return img.region(win(rect[0]), win(rect[1]), win(rect[2]), win(rect[3]))

    # -- journeys --------------------------------------------------------

    def test_pixels_match_linux(self):
        """Start-up, the menu and the pages at scale 1 show the very pixels of the Linux game beside it."""
        self.pixels_match_linux(())

    def test_pixels_match_linux_in_german(self):
        """The same with --language de: the catalogues beside the program, read by the game's own reader."""
        self.pixels_match_linux(("--language", "de"))

    def pixels_match_linux(self, language):
        if not LINUX_GAME:
            self.skipTest("SNAKE3_GAME (the Linux game to compare with) is not set")
        if not os.path.isfile(LINUX_GAME):
            self.skipTest("no Linux game at %s: ./run-tests.sh builds it" % LINUX_GAME)
        self.unzip()
        # The Linux game runs on the zip's own data, in a working folder of its own.
        workdir = tempfile.mkdtemp(prefix="snake3-window-")
        self.addCleanup(shutil.rmtree, workdir, True)
        shutil.copytree(os.path.join(self.prefix.unix(GAME_FOLDER), "RESOURCES"), os.path.join(workdir, "RESOURCES"))
        linux = xs.Game(os.path.abspath(LINUX_GAME), workdir, self.x, ("--scale", "1") + language)
        self.games.append(linux)
        linux.find_window()
        game = self.start(args=("--scale", "1") + language)
        self.assertEqual(game.title(), "snake3")
        self.assertEqual(game.size(), (xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT))
        # Side by side, both seen whole, the pointer away from both.
        linux.xdotool("windowmove", linux.window, 0, 0)
        game.xdotool("windowmove", game.window, 1000, 0)
        growing = self.shown(game, lambda img: xs.WHITE in tw.frame_samples(img) and not frame_complete(img),
                             "the frame being laid")
        self.assertEqual(column(growing), (False,) * 5)

        # Every screen is looked at, and then every difference told.
        differing = []

        def compare(what, wine_img, linux_img, **where):
            count, boxes = differences(wine_img, linux_img, **where)
            if count:
                self.screenshot(game)
                self.screenshot(linux)
                differing.append("%s: %d pixels, in %s" % (what, count, boxes))

        def still(g, test, what):
            """A grab of a screen that two grabs in a row show alike (the title not caught moving)."""
            def check():
                first = self.shown(g, test, what)
                return first if first.region(0, 0, xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT) == \
                    g.grab().region(0, 0, xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT) else None
            return xs.wait_for(check, what + ", still")

        # The menu: its title wanders, the same way in both but not in step.
        # Everything but the title is the same, and so is the title itself.
        on_menu = lambda img: column(img) == MENU_COLUMN and frame_complete(img) and panel_outline(img)
        wine_img, linux_img = still(game, on_menu, "the Windows menu"), still(linux, on_menu, "the Linux menu")
        wine_title, linux_title = title_rect(wine_img), title_rect(linux_img)
        self.assertIsNotNone(wine_title)
        self.assertIsNotNone(linux_title)
        compare("the menu but its title", wine_img, linux_img, skip=(wine_title, linux_title))
        size = (wine_title[2] - wine_title[0], wine_title[3] - wine_title[1])
        self.assertEqual(size, (linux_title[2] - linux_title[0], linux_title[3] - linux_title[1]))
        compare("the menu's title", wine_img, linux_img, size=size, a_at=wine_title[:2], b_at=linux_title[:2])

        pages = ((SLOT_2, "the options screen", lambda img: column(img) == PAGE_COLUMN and has_ink(img, LEVEL_VALUE)),
                 (SLOT_3, "the help page", lambda img: column(img) == PAGE_COLUMN and
                  img.pixel(win(85), win(460)) == xs.WHITE),
                 (SLOT_4, "the credits page", lambda img: column(img) == PAGE_COLUMN and
                  has_ink(img, (4, 450, 596, 475))))
        for slot, what, screen in pages:
            for g in (game, linux):
                g.click_button(624, slot)
            compare(what, still(game, screen, "the Windows game's " + what[4:]),
                    still(linux, screen, "the Linux game's " + what[4:]))
            for g in (game, linux):
                g.click_button(624, SLOT_BOTTOM)  # BACK
                self.menu(g)
        for g in (game, linux):
            self.quit_from_menu(g)
        self.assertFalse(differing, "pixels that differ from Linux's:\n" + "\n".join(differing))

    def test_keyboard_game(self):
        """Started in the unzipped folder, as a double-click does, and played from START to QUIT with the keyboard
        alone: exit code 0, and the record in %APPDATA%\\snake3\\CUSTOM.QZ3, the folder untouched."""
        shipped = SETTINGS.format(high=0, level=0, special=0)
        folder = self.unzip(changes=self.level_changes(shipped))
        before = folder_files(self.prefix.unix(folder))
        game = self.start()
        self.menu(game)
        self.assertEqual(self.player_settings().decode(), shipped, "the first start copies the shipped settings")

        def white(top, left=624, width=150):
            return lambda img: img.pixel(win(left + width // 2), win(top)) == xs.WHITE

        game.press("Down")  # shows the highlight on START
        self.shown(game, white(SLOT_1), "START highlighted")
        game.press("Return")
        player = Player(self, game, LETTER_KEYS)
        for attempt in range(3):
            player.new_game()
            if player.hunt_food():
                player.run_into_wall()
                break
            game.press("Tab")  # PLAY AGAIN
            self.shown(game, white(SLOT_1), "PLAY AGAIN highlighted")
            game.press("space")
        else:
            raise TestFailure("no food eaten in three games")
        score = 5 * player.eaten
        self.assertEqual(settings_in(self.player_file())["highScore"], score, "saved when the game ended")
        for _ in range(3):  # PLAY AGAIN, WATCH REPLAY, BACK TO MENU
            game.press("Tab")
        self.shown(game, white(SLOT_BOTTOM), "BACK TO MENU highlighted")
        game.press("KP_Enter")
        self.shown(game, lambda img: column(img) == MENU_COLUMN and white(SLOT_1)(img), "the menu, START highlighted")
        for _ in range(5):  # BEST GAME is there since the record
            game.press("Down")
        self.shown(game, white(SLOT_BOTTOM), "QUIT highlighted")
        game.press("Return")
        self.farewell(game)
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        values = settings_in(self.player_file())
        self.assertEqual((values["highScore"], values["difficulty"]), (score, 0), values)
        self.assertEqual(folder_files(self.prefix.unix(folder)), before, "the game's folder is left as unzipped")

    def test_mouse_full_screen_and_close_box(self):
        """START by a click; F11 to full screen and back in play, the picture centred at the screen's height;
        a click in full screen; the close box ends the game at once with code 0."""
        folder = self.unzip(changes=self.level_changes(WALL_HACKER))
        game = self.start()
        self.menu(game)
        game.click_button(624, SLOT_1)  # START
        self.shown(game, lambda img: column(img) == GAME_COLUMN, "the game")
        full = (262, 0, 1395, 1080)
        self.switch(game, "F11", (1920, 1080))
        self.scaled(game, full, lambda img: column(img) == GAME_COLUMN and frame_complete(img),
                    "the game in full screen")
        self.assertTrue(self.border_is_black(game, full))
        display_conf = self.prefix.unix(self.prefix.appdata() + "\\snake3\\display.conf")
        with open(display_conf) as f:
            self.assertEqual(f.read(), "fullscreen = yes\n")
        # BACK TO MENU, once it shows highlighted under the pointer (see WineGame.click_button).
        game.point_at(*xs.Scaled(None, full).at(win(699), win(SLOT_BOTTOM + 17)))
        self.scaled(game, full, lambda img: img.pixel(win(699), win(SLOT_BOTTOM)) == xs.WHITE,
                    "BACK TO MENU highlighted under the pointer")
        game.click_here()
        self.scaled(game, full, lambda img: column(img) == MENU_COLUMN and frame_complete(img) and
                    panel_outline(img), "the menu in full screen")
        time.sleep(0.3)  # (the menu's own loop takes the keys once it has drawn the column)
        self.switch(game, "F11", (xs.WINDOW_WIDTH, xs.WINDOW_HEIGHT))
        self.menu(game)
        with open(display_conf) as f:
            self.assertEqual(f.read(), "fullscreen = no\n")
        game.close_box()
        # No farewell: the frame and the panel outline stay until the window goes.
        while game.proc.poll() is None:
            img = game.grab()
            if img is not None:
                self.assertTrue(frame_complete(img) and panel_outline(img), "the farewell played after the close box")
            time.sleep(0.01)
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        self.assertTrue(os.path.exists(os.path.join(self.prefix.unix(folder), "snake3.exe")))

    def test_alt_f4_in_play(self):
        """Alt+F4 in play ends the game at once with code 0, as the close box does."""
        self.unzip(changes=self.level_changes(WALL_HACKER))
        game = self.start()
        self.menu(game)
        game.click_button(624, SLOT_1)  # START
        self.shown(game, lambda img: column(img) == GAME_COLUMN, "the game")
        game.xdotool("key", "alt+F4")
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_non_ascii_user_and_folder(self):
        """A player whose user folder, and a game whose folder, have non-ASCII names; the game started from cmd in
        another folder: the data is found, the settings are copied, written and read again."""
        cases = (("Дмитрий", "C:\\Игры\\snake3"),
                 ("Zoë", "C:\\users\\Zoë\\Downloads\\snake3"))
        for user, folder in cases:
            with self.subTest(user=user, folder=folder):
                profile = self.prefix.user_folder(user)
                environment = {"USERPROFILE": profile, "APPDATA": self.prefix.appdata(user),
                               "LOCALAPPDATA": self.prefix.local_appdata(user)}
                for name in ("APPDATA", "LOCALAPPDATA"):
                    os.makedirs(self.prefix.unix(environment[name]), exist_ok=True)
                self.unzip(folder)
                game = self.start(folder, cwd=profile, environment=environment)
                self.menu(game)  # (a missing data file would show the error screen instead)
                self.assertEqual(self.player_settings(user), self.shipped["RESOURCES/DATA/CUSTOM.QZ3"])
                level = settings_in(self.player_file(user))["difficulty"]
                game.click_button(624, SLOT_2)  # OPTIONS
                img = self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, LEVEL_VALUE),
                                 "the options screen")
                before = self.region(img, LEVEL_VALUE)
                game.click_button(500, 125, 50, 50)  # the level's ">"
                img = self.shown(game, lambda img: self.region(img, LEVEL_VALUE) != before, "the next level")
                chosen = self.region(img, LEVEL_VALUE)
                game.click_button(624, SLOT_BOTTOM)  # BACK
                self.menu(game)
                self.assertEqual(settings_in(self.player_file(user))["difficulty"], level + 1)
                self.quit_from_menu(game)

                game = self.start(folder, cwd=profile, environment=environment)
                self.menu(game)
                game.click_button(624, SLOT_2)
                img = self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, LEVEL_VALUE),
                                 "the options screen after a restart")
                self.assertEqual(self.region(img, LEVEL_VALUE), chosen, "the saved level is read back")
                game.click_button(624, SLOT_BOTTOM)
                self.menu(game)
                self.quit_from_menu(game)
                self.assertFalse(os.path.exists(self.player_file()), "nothing in the prefix owner's folder")

    def test_read_only_settings_file(self):
        """A read-only settings file: the saves fail, SAVING FAILED ! shows, and the file stays as it was."""
        self.unzip()
        text = SETTINGS.format(high=70, level=1, special=1)
        path = self.player_file()
        os.makedirs(os.path.dirname(path))
        with open(path, "w") as f:
            f.write(text)
        self.prefix.set_read_only(self.prefix.appdata() + "\\snake3\\CUSTOM.QZ3")
        game = self.start(cwd=self.prefix.user_folder())
        img = self.menu(game)
        self.assertFalse(has_ink(img, SAVE_NOTICE), "no notice before any save")
        game.click_button(624, SLOT_2)  # OPTIONS: the options are saved on entering
        self.shown(game, lambda img: column(img) == PAGE_COLUMN and has_ink(img, SAVE_NOTICE),
                   "SAVING FAILED ! on the options screen")
        before = self.region(game.grab(), LEVEL_VALUE)
        game.click_button(500, 125, 50, 50)  # the level's ">"
        self.shown(game, lambda img: self.region(img, LEVEL_VALUE) != before, "the next level")
        game.click_button(624, SLOT_BOTTOM)  # BACK: saved on leaving
        self.shown(game, lambda img: column(img) == MENU_COLUMN and has_ink(img, SAVE_NOTICE),
                   "SAVING FAILED ! on the menu")
        self.quit_from_menu(game)
        with open(path) as f:
            self.assertEqual(f.read(), text, "the read-only file is left as it was")
        # (Beside it: the lock the saves take turns on, and the game's messages.)
        self.assertLessEqual(set(os.listdir(os.path.dirname(path))), {"CUSTOM.QZ3", "snake3.lock", "snake3.log"},
                             "no temporary file is left beside it")
        said = game.stderr()
        log = os.path.join(os.path.dirname(path), "snake3.log")
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="replace") as f:
                said += f.read()
        self.assertIn("CUSTOM.QZ3", said, "the failure is told, naming the file")

    def test_installer(self):
        """A silent install per user: the files, the Start menu shortcut that starts the game, the entry in Apps &
        features, .s3r files opening with the game; a silent uninstall removes every installed file and key, and
        keeps the settings, what else it finds in the game's folder, and .s3r when another program took it."""
        if not SETUP:
            self.skipTest("SNAKE3_WIN_SETUP is not set")
        if not os.path.isfile(SETUP):
            self.skipTest("no installer at %s: tools/build_windows.sh makes it" % SETUP)
        with open(SETUP, "rb") as f:
            self.assertIn(b'level="asInvoker"', f.read(), "the installer asks for no administrator rights")
        version = re.search(r"snake3-(.+)-win64-setup\.exe$", SETUP).group(1)
        downloads = self.prefix.user_folder() + "\\Downloads"
        os.makedirs(self.prefix.unix(downloads), exist_ok=True)
        setup = downloads + "\\" + os.path.basename(SETUP)
        shutil.copy(SETUP, self.prefix.unix(setup))
        location = self.prefix.local_appdata() + "\\Programs\\snake3"
        installed = self.prefix.unix(location)
        shortcut = self.prefix.unix(self.prefix.appdata() + "\\" + SHORTCUT)

        for keep in (None, "my notes.txt"):
            with self.subTest(left_in_the_folder=keep):
                self.prefix.run(setup, "/S")
                files = folder_files(installed)
                self.assertEqual(files.pop("uninstall.exe")[:2], b"MZ")
                self.assertEqual(files, self.shipped, "the installed files are the zip's")
                values = self.prefix.registry_values(UNINSTALL_KEY)
                self.assertIsNotNone(values, "no uninstall entry")
                quoted = '"%s\\uninstall.exe"' % location
                expected = {"DisplayName": "ORLO'S SNAKE 3", "DisplayVersion": version, "InstallLocation": location,
                            "UninstallString": quoted, "QuietUninstallString": quoted + " /S",
                            "DisplayIcon": location + "\\snake3.exe,0", "NoModify": "0x1", "NoRepair": "0x1"}
                self.assertEqual({name: values.get(name, ("", None))[1] for name in expected}, expected)
                self.assertTrue(values.get("Publisher", ("", ""))[1], "no publisher")
                size_kb = int(values["EstimatedSize"][1], 16)
                on_disk = sum(os.path.getsize(os.path.join(r, n)) for r, _, ns in os.walk(installed) for n in ns)
                self.assertLess(abs(size_kb * 1024 - on_disk), on_disk // 10, "EstimatedSize (KB) is the files' size")

                link = wine.read_shortcut(shortcut)
                self.assertEqual((link.target, link.working_folder, link.arguments, link.icon, link.icon_index),
                                 (location + "\\snake3.exe", location, "", location + "\\snake3.exe", 0))
                game_exe = location + "\\snake3.exe"
                self.assertEqual(self.replay_type(),
                                 {"type": REPLAY_PROGID, "open with": [REPLAY_PROGID], "name": "ORLO'S SNAKE 3 replay",
                                  "icon": game_exe + ",0", "command": '"%s" "%%1"' % game_exe})
                if keep is not None:
                    # Another program takes .s3r after the game was installed.
                    self.prefix.run("reg.exe", "add", CLASSES + "\\.s3r", "/ve", "/d", "Other.Replay", "/f")
                player_folder = self.prefix.unix(self.prefix.appdata() + "\\snake3")
                if keep is None:
                    # The shortcut's target, started as the shortcut starts it.
                    game = self.start(location, cwd=link.working_folder, exe=link.target)
                    self.menu(game)
                    self.quit_from_menu(game)
                    self.assertEqual(self.player_settings(), self.shipped["RESOURCES/DATA/CUSTOM.QZ3"],
                                     "the first start copies the shipped settings")
                    after = folder_files(installed)
                    after.pop("uninstall.exe", None)
                    self.assertEqual(after, self.shipped, "the game writes nothing in its folder")
                else:
                    with open(os.path.join(installed, keep), "w") as f:
                        f.write("the player's own\n")
                settings = folder_files(player_folder)

                command = values["QuietUninstallString"][1]
                program, _, arguments = command[1:].partition('" ')
                self.prefix.run(program, *arguments.split())
                self.prefix.wait_idle()
                left = sorted(folder_files(installed)) if os.path.exists(installed) else None
                self.assertEqual(left, None if keep is None else [keep], "what the uninstaller left")
                self.assertFalse(os.path.exists(shortcut), "the shortcut is left")
                self.assertIsNone(self.prefix.registry_values(UNINSTALL_KEY), "the uninstall entry is left")
                self.assertEqual(self.replay_type(),
                                 {"type": None if keep is None else "Other.Replay", "open with": [],
                                  "name": None, "icon": None, "command": None},
                                 "the replay type is gone, and .s3r with it unless another program took it")
                if keep is None:
                    self.assertIsNone(self.prefix.registry_values(CLASSES + "\\.s3r"), ".s3r is left")
                self.assertEqual(folder_files(player_folder), settings, "the player's settings stay")


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    # Nothing to run it on (no zip, installer or Linux game yet): CTest counts 77 as skipped.
    sys.exit(77 if result.testsRun and len(result.skipped) == result.testsRun else 0)
