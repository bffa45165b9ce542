# Runs the real snake3 in a private Xvfb server: xdotool input, pixel read-back through Xlib, waits on what is shown.
"""One game process in its own X server and scratch working folder.

Input goes through xdotool (XTEST), so the game receives real X events.
Pixels are read back from the X server with XGetImage through ctypes, and
the close box is the WM_DELETE_WINDOW message a window manager would send.
Only the Python standard library is used.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

# Game colours as the X server shows them (0xRRGGBB).
BLACK = 0x000000
WHITE = 0xFFFFFF
DARK_GREY = 0x555555
LIGHT_GREY = 0xAAAAAA
LIGHT_RED = 0xFF5555
LIGHT_MAGENTA = 0xFF55FF
LIGHT_GREEN = 0x55FF55
YELLOW = 0xFFFF55

WINDOW_WIDTH = 814
WINDOW_HEIGHT = 630

# Column buttons: (left, top) in drawing coordinates, 150 x 35.
SLOT_1, SLOT_2, SLOT_3, SLOT_4, SLOT_BOTTOM = 274, 314, 354, 394, 554

# A generous limit for anything the game should show soon.
WAIT_S = float(os.environ.get("SNAKE3_WINDOW_WAIT", "30"))


class TestFailure(AssertionError):
    pass


def win(v):
    """Window pixel of a drawing coordinate."""
    return v + 10


# ---------------------------------------------------------------- Xlib ----

class _XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
        ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
    ]


class _WindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class _ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int), ("l", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x11 = None
_x_errors = []


def _on_x_error(display, event):
    # A window that went away between two calls is an ordinary event here.
    _x_errors.append(1)
    return 0


_error_handler = _ERROR_HANDLER(_on_x_error)


def _xlib():
    global _x11
    if _x11 is None:
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        x = ctypes.CDLL(name)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(_XEvent)]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                          ctypes.c_ulong]
        x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSetScreenSaver.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int]
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        x.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
        x.XSetErrorHandler(_error_handler)
        _x11 = x
    return _x11


class Image:
    """Pixels of a window rectangle, read once; coordinates are window pixels."""

    def __init__(self, left, top, width, height, data, stride):
        self.left, self.top, self.width, self.height = left, top, width, height
        self._data, self._stride = data, stride

    def pixel(self, x, y):
        i = (y - self.top) * self._stride + (x - self.left) * 4
        d = self._data
        return d[i] | (d[i + 1] << 8) | (d[i + 2] << 16)

    def region(self, left, top, right, bottom):
        """The pixels of [left, right) x [top, bottom), row by row, as one bytes value."""
        rows = []
        for y in range(top, bottom):
            i = (y - self.top) * self._stride + (left - self.left) * 4
            rows.append(bytes(self._data[i:i + (right - left) * 4]))
        return b"".join(rows)


class _SaverInfo(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong), ("event_mask", ctypes.c_ulong)]


_xss = None


def _screen_saver_library():
    """libXss through ctypes, or None when it is not installed."""
    global _xss
    if _xss is None:
        name = ctypes.util.find_library("Xss") or "libXss.so.1"
        try:
            lib = ctypes.CDLL(name)
        except OSError:
            return None
        lib.XScreenSaverAllocInfo.restype = ctypes.POINTER(_SaverInfo)
        lib.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_SaverInfo)]
        _xss = lib
    return _xss


# The 16 colours the game draws with (0xRRGGBB).
PALETTE = (0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF)


def nearest_colour(c):
    r, g, b = c >> 16, (c >> 8) & 0xFF, c & 0xFF
    return min(PALETTE, key=lambda p: ((p >> 16) - r) ** 2 + (((p >> 8) & 0xFF) - g) ** 2 + ((p & 0xFF) - b) ** 2)


class Scaled:
    """An image of a smoothed picture at (x, y, width, height) read at canvas pixels: the window pixel nearest
    each canvas pixel's centre, taken as the game colour it is nearest to (edges blend a little). A picture
    smaller than the canvas blends its thin lines into their surroundings: read with lit, a canvas pixel is
    WHITE when any window pixel it overlaps is lit, and BLACK otherwise."""

    def __init__(self, img, view, lit=False):
        self.img = img
        self.x, self.y, self.width, self.height = view
        self.lit = lit

    def _span(self, v, shown, size):
        first = v * shown // size
        last = max(first, ((v + 1) * shown - 1) // size)
        return range(first, last + 1)

    def at(self, x, y):
        """The window pixel nearest the centre of canvas pixel (x, y)."""
        return (self.x + int((x + 0.5) * self.width / WINDOW_WIDTH),
                self.y + int((y + 0.5) * self.height / WINDOW_HEIGHT))

    def pixel(self, x, y):
        if self.lit:
            for py in self._span(y, self.height, WINDOW_HEIGHT):
                for px in self._span(x, self.width, WINDOW_WIDTH):
                    c = self.img.pixel(self.x + px, self.y + py)
                    if max(c >> 16, (c >> 8) & 0xFF, c & 0xFF) > 0x30:
                        return WHITE
            return BLACK
        return nearest_colour(self.img.pixel(*self.at(x, y)))


# ------------------------------------------------------------ sessions ----

def _free_displays():
    displays = os.environ.get("SNAKE3_TEST_DISPLAYS", "90-139")
    first, _, last = displays.partition("-")
    return range(int(first), int(last or first) + 1)


def _display_in_use(n):
    """Whether a running X server holds display n. A lock left by a server that was killed names a process that
    is gone: Xvfb clears such a lock, and the socket beside it, when it starts."""
    try:
        with open("/tmp/.X%d-lock" % n) as f:
            pid = int(f.read().strip() or 0)
    except FileNotFoundError:
        return False
    except (OSError, ValueError):
        return True  # unreadable: leave it alone
    if pid <= 0:
        return True
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def end_process(proc):
    """Asks a process this harness started to end, and kills it when it takes more than 10 s."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class XServer:
    """A private Xvfb server on the first free display of SNAKE3_TEST_DISPLAYS."""

    def __init__(self, width=1280, height=1024):
        self.proc = None
        for n in _free_displays():
            if _display_in_use(n):
                continue
            proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "%dx%dx24" % (width, height),
                                     "-nolisten", "tcp", "-noreset"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + WAIT_S
            while proc.poll() is None and time.monotonic() < deadline:
                display = _xlib().XOpenDisplay(b":%d" % n) if self._owns_lock(n, proc) else None
                if display:
                    self.proc, self.number, self.display = proc, n, display
                    return
                time.sleep(0.02)
            # Taken meanwhile by someone else, or too slow: try the next one.
            proc.kill()
            proc.wait()
        raise TestFailure("no free X display in " + os.environ.get("SNAKE3_TEST_DISPLAYS", "90-139"))

    @staticmethod
    def _owns_lock(n, proc):
        """Whether display n's lock names this Xvfb: another one that won the display meanwhile answers on
        it too, until this one gives up."""
        try:
            with open("/tmp/.X%d-lock" % n) as f:
                return int(f.read().strip() or 0) == proc.pid
        except (OSError, ValueError):
            return False

    @property
    def name(self):
        return ":%d" % self.number

    def start_window_manager(self):
        """Starts openbox on this server and waits until it manages windows; False when it is not installed."""
        if shutil.which("openbox") is None:
            return False
        env = dict(os.environ, DISPLAY=self.name)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x = _xlib()
        check = x.XInternAtom(self.display, b"_NET_SUPPORTING_WM_CHECK", 0)

        def managing():
            if self.wm.poll() is not None:
                raise TestFailure("openbox ended at once (code %s)" % self.wm.returncode)
            kind, fmt = ctypes.c_ulong(), ctypes.c_int()
            count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            x.XGetWindowProperty(self.display, x.XDefaultRootWindow(self.display), check, 0, 1, 0, 0,
                                 ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                 ctypes.byref(data))
            if data:
                x.XFree(data)
            return count.value > 0
        wait_for(managing, "openbox to manage the screen")
        # And maps windows: a probe window of ours, mapped through it. A map
        # asked for while it is still starting up can go unanswered: ask again.
        probe = x.XCreateSimpleWindow(self.display, x.XDefaultRootWindow(self.display), 0, 0, 20, 20, 0, 0, 0)

        def mapped():
            x.XMapWindow(self.display, probe)
            x.XSync(self.display, 0)
            deadline = time.monotonic() + 0.5
            while time.monotonic() < deadline:
                if self._viewable(probe):
                    return True
                time.sleep(0.02)
            return False
        wait_for(mapped, "openbox to map a window")
        x.XDestroyWindow(self.display, probe)
        x.XSync(self.display, 0)
        return True

    def mark_window_manager(self, how):
        """Sets the root window's _NET_SUPPORTING_WM_CHECK as a window manager does, with none running: "gone"
        names a window that no longer exists and "unmarked" one that does not name itself back (what a window
        manager that ended leaves behind); "silent" names one that does, as a running window manager's window
        would, for a window manager that answers nothing."""
        x = _xlib()
        root = x.XDefaultRootWindow(self.display)
        check = x.XInternAtom(self.display, b"_NET_SUPPORTING_WM_CHECK", 0)
        window = x.XCreateSimpleWindow(self.display, root, 0, 0, 1, 1, 0, 0, 0)

        def name(holder):
            named = ctypes.c_ulong(window)
            x.XChangeProperty(self.display, holder, check, 33, 32, 0, ctypes.byref(named), 1)  # WINDOW, Replace
        if how == "silent":
            name(window)
        name(root)
        if how == "gone":
            x.XDestroyWindow(self.display, window)
        x.XSync(self.display, 0)

    def _viewable(self, window):
        attributes = _WindowAttributes()
        return _xlib().XGetWindowAttributes(self.display, window, ctypes.byref(attributes)) and \
            attributes.map_state == 2  # IsViewable

    def set_screen_saver(self, timeout_s):
        """As xset s TIMEOUT TIMEOUT: the screen saver starts after timeout_s seconds without input. It holds
        while this connection stays open."""
        x = _xlib()
        x.XSetScreenSaver(self.display, timeout_s, timeout_s, 1, 1)
        x.XSync(self.display, 0)

    def screen_saver_on(self):
        """Whether the X screen saver is running now, or None when libXss is missing."""
        xss = _screen_saver_library()
        if xss is None:
            return None
        info = xss.XScreenSaverAllocInfo()
        try:
            xss.XScreenSaverQueryInfo(self.display, _xlib().XDefaultRootWindow(self.display), info)
            return info.contents.state == 1  # ScreenSaverOn
        finally:
            _xlib().XFree(ctypes.cast(info, ctypes.c_void_p))

    def close(self):
        wm = getattr(self, "wm", None)
        if wm is not None:
            end_process(wm)
        if self.proc is not None:
            _xlib().XCloseDisplay(self.display)
            end_process(self.proc)
            self.proc = None


def grab_window(xserver, window, left, top, width, height):
    """The pixels of an X window's rectangle, or None once the window is gone."""
    x = _xlib()
    image = x.XGetImage(xserver.display, window, left, top, width, height, 0xFFFFFFFF, 2)
    if not image:
        return None
    try:
        img = image.contents
        if img.bits_per_pixel != 32:
            raise TestFailure("unexpected X visual: %d bits per pixel" % img.bits_per_pixel)
        data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        return Image(left, top, width, height, data, img.bytes_per_line)
    finally:
        x.XDestroyImage(image)


class Weston:
    """Weston running as a window of an X server (its X11 backend, drawn without OpenGL): a Wayland desktop
    for the game to open its window on, seen and driven through that X window."""

    def __init__(self, xserver, width=1100, height=800):
        if shutil.which("weston") is None:
            raise FileNotFoundError("weston")
        self.runtime = tempfile.mkdtemp(prefix="snake3-wayland-")
        self.socket = "snake3-wayland-%d" % xserver.number
        env = dict(os.environ, DISPLAY=xserver.name, XDG_RUNTIME_DIR=self.runtime)
        env.pop("WAYLAND_DISPLAY", None)
        self.log_path = os.path.join(self.runtime, "weston.log")
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(["weston", "--backend=x11-backend.so", "--use-pixman", "--idle-time=0",
                                      "--socket=" + self.socket, "--width=%d" % width, "--height=%d" % height],
                                     env=env, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)
        self.x = xserver

        def output():
            if self.proc.poll() is not None:
                raise TestFailure("weston ended at once (code %s)" % self.proc.returncode)
            with open(self.log_path, "rb") as f:
                # "x11 output 1100x800, window id 4194309"
                found = re.search(rb"x11 output \d+x\d+, window id (\d+)", f.read())
            ready = found and os.path.exists(os.path.join(self.runtime, self.socket))
            return int(found.group(1)) if ready else None
        # The desktop is ready once its shell has drawn the panel and the
        # background and faded them in. Weston 10 can lose track of the focus
        # of a window opened before that: seen here, a window that lost the
        # focus was never told it had it back after a click on its title bar.
        shown = []

        def desktop_ready():
            img = grab_window(self.x, self.window, 0, 0, width, height)
            if img is None:
                return False
            picture = img.region(0, 0, width, height)
            shown.append(picture)
            return (img.pixel(width // 2, 16) != 0 and img.pixel(width // 2, height // 2) != 0 and len(shown) > 1
                    and shown[-2] == picture)
        try:
            self.window = wait_for(output, "weston's window")
            wait_for(desktop_ready, "weston's desktop", interval=0.25)
        except TestFailure:
            self.close()
            raise

    def environment(self):
        """What a client needs to open its window on this Weston."""
        return {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self.socket, "SDL_VIDEODRIVER": "wayland"}

    def close(self):
        end_process(self.proc)
        self._log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


def make_workdir(source_dir):
    """A scratch working folder holding a copy of the shipped RESOURCES."""
    folder = tempfile.mkdtemp(prefix="snake3-window-")
    shutil.copytree(os.path.join(source_dir, "RESOURCES"), os.path.join(folder, "RESOURCES"))
    return folder


class Game:
    """The real snake3 running in a working folder on an X server."""

    def __init__(self, binary, workdir, xserver, args=(), env=None):
        self.x = xserver
        self.workdir = workdir
        self.window = None
        environment = dict(os.environ)
        # The game in English unless a journey asks for another language.
        for name in ("WAYLAND_DISPLAY", "SNAKE3_DATA_DIR", "SNAKE3_SCALE", "LANGUAGE", "LC_ALL", "LC_MESSAGES"):
            if name not in (env or {}):
                environment.pop(name, None)
        environment["DISPLAY"] = xserver.name
        environment["XDG_DATA_HOME"] = os.path.join(workdir, "xdg-data")
        environment["XDG_CONFIG_HOME"] = os.path.join(workdir, "xdg-config")
        environment.update(env or {})
        self.env = environment
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        self._stderr = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen([binary, *args], cwd=workdir, env=environment,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self._stderr)

    # -- process --------------------------------------------------------

    def wait_exit(self, timeout=WAIT_S):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("the game did not end within %.0f s" % timeout) from None

    def stderr(self):
        self._stderr.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()
        self._stderr.close()

    # -- window ---------------------------------------------------------

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    def find_window(self, focus=True):
        """Waits for the game's window and returns its id; gives it the keyboard focus, as a window manager
        would, unless focus is False."""
        def found():
            if self.proc.poll() is not None:
                raise TestFailure("the game ended (code %s) before showing its window: %s"
                                  % (self.proc.returncode, self.stderr()))
            ids = self.xdotool("search", "--all", "--onlyvisible", "--pid", self.proc.pid, "--name", ".")
            return ids.split()[0] if ids else None
        try:
            self.window = int(wait_for(found, "the game window"))
        except TestFailure:
            wm = getattr(self.x, "wm", None)
            raise TestFailure("no game window on %s (window manager: %s): windows of the game %s, mapped "
                              "windows %s; %s" % (
                self.x.name, "none" if wm is None else "ended %s" % wm.returncode if wm.poll() is not None
                else "running", self.xdotool("search", "--all", "--pid", self.proc.pid, "--name", "."),
                self.xdotool("search", "--all", "--onlyvisible", "--name", "."), self.stderr())) from None
        if focus:
            self.focus()
        return self.window

    def position(self):
        """Where the window's client area lies on the screen."""
        x = _xlib()
        left, top, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        x.XTranslateCoordinates(self.x.display, self.window, x.XDefaultRootWindow(self.x.display), 0, 0,
                                ctypes.byref(left), ctypes.byref(top), ctypes.byref(child))
        return left.value, top.value

    def display_conf(self):
        """What the game wrote to display.conf, or None when it wrote none."""
        try:
            with open(os.path.join(self.env["XDG_CONFIG_HOME"], "snake3", "display.conf")) as f:
                return f.read()
        except FileNotFoundError:
            return None

    def title(self):
        return self.xdotool("getwindowname", self.window)

    def size(self):
        attributes = ctypes.create_string_buffer(512)
        if not _xlib().XGetWindowAttributes(self.x.display, self.window, attributes):
            return None
        x, y, width, height = (ctypes.c_int * 4).from_buffer(attributes)
        return width, height

    def grab(self, left=0, top=0, width=WINDOW_WIDTH, height=WINDOW_HEIGHT, scale=1):
        """The window's pixels in a rectangle of window pixels, or None once the window is gone."""
        return grab_window(self.x, self.window, left * scale, top * scale, width * scale, height * scale)

    def close_box(self):
        """What a window manager sends when the player clicks the close box."""
        x = _xlib()
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = self.window
        event.xclient.message_type = x.XInternAtom(self.x.display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.l[0] = x.XInternAtom(self.x.display, b"WM_DELETE_WINDOW", 0)
        event.xclient.l[1] = 0  # CurrentTime
        x.XSendEvent(self.x.display, self.window, 0, 0, ctypes.byref(event))
        x.XFlush(self.x.display)

    def steal_focus(self):
        """Maps a window of another client and gives it the keyboard focus."""
        x = _xlib()
        other = x.XCreateSimpleWindow(self.x.display, x.XDefaultRootWindow(self.x.display), 0, 0, 40, 40, 0, 0, 0)
        x.XMapWindow(self.x.display, other)
        x.XSync(self.x.display, 0)
        x.XSetInputFocus(self.x.display, other, 2, 0)  # RevertToParent, CurrentTime
        x.XSync(self.x.display, 0)
        return other

    def has_focus(self):
        """Whether the game's window holds the keyboard focus."""
        focused, revert = ctypes.c_ulong(), ctypes.c_int()
        _xlib().XGetInputFocus(self.x.display, ctypes.byref(focused), ctypes.byref(revert))
        return focused.value == self.window

    def focus(self):
        _xlib().XSetInputFocus(self.x.display, self.window, 2, 0)
        _xlib().XSync(self.x.display, 0)

    # -- input ----------------------------------------------------------

    def point_at(self, x, y):
        """Moves the pointer to window pixel (x, y)."""
        self.xdotool("mousemove", "--window", self.window, x, y)

    def rest_pointer(self):
        """Parks the pointer over the window, away from every button and the title's path."""
        self.point_at(700, 620)

    def click(self, x, y):
        """A left click at window pixel (x, y); the pointer then rests out of the way."""
        self.point_at(x, y)
        self.xdotool("click", "1")
        self.rest_pointer()

    def click_button(self, left, top, width=150, height=35):
        self.click(win(left + width // 2), win(top + height // 2))

    def press(self, key):
        """Holds a key down long enough for a few polls of the game, then lets it go."""
        self.xdotool("keydown", key)
        time.sleep(0.05)
        self.xdotool("keyup", key)


def wait_for(condition, what, timeout=WAIT_S, interval=0.01):
    """Polls condition until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)
