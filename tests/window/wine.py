# Runs the Windows game under Wine for the window journeys: a prefix of each journey's own, Windows paths, the registry, shortcuts.
"""Wine for the Windows journeys of tests/window/test_windows.py.

Creating a Wine prefix (wineboot) takes tens of seconds, so one is made
once and kept in ${XDG_CACHE_HOME:-~/.cache}/snake3/wine-journeys, where
nothing ever runs; each journey works in a copy of its own (hard links for
the system's modules, which Wine only reads; real copies of the rest), so
that what a journey installs, writes or registers never reaches another one.

Wine runs with WINEDEBUG=-all (no debug chatter) and without Mono and Gecko
(WINEDLLOVERRIDES), which a fresh prefix would otherwise offer to install.
With no window manager, Wine's windows have no frame: the X window is the
client area, read and driven as the Linux journeys do (tests/window/xsession.py).
"""

import fcntl
import os
import shutil
import signal
import struct
import subprocess
import tempfile

import xsession as xs

LOADER = os.environ.get("SNAKE3_WINE_LOADER", "/usr/lib/wine/wine64")
SERVER = os.environ.get("SNAKE3_WINE_SERVER", "/usr/lib/wine/wineserver64")
# Making the cached prefix, and the Windows calls of a journey, may take this long.
BOOT_LIMIT_S = 600
CALL_LIMIT_S = 120

# The Windows user of the cached prefix is the Unix one.
USER = os.environ.get("USER") or "root"


def cache_folder():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "snake3")


def wine_environment(prefix, display=None):
    """What every Wine call of the journeys runs with. The Unix locale is UTF-8, so that Wine reads non-ASCII
    arguments and file names right."""
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
               WINELOADER=LOADER, WINEARCH="win64", LC_ALL="C.UTF-8")
    for name in ("WAYLAND_DISPLAY", "SNAKE3_DATA_DIR", "SNAKE3_SCALE"):
        env.pop(name, None)
    if display:
        env["DISPLAY"] = display
    else:
        env.pop("DISPLAY", None)
    return env


def _prefix_complete(path):
    return all(os.path.exists(os.path.join(path, name)) for name in
               ("system.reg", "user.reg", "drive_c/windows/system32/kernel32.dll"))


def cached_prefix():
    """The cached prefix, made with wineboot -i the first time (under a lock, so that two journeys started at
    once make it once)."""
    folder = cache_folder()
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "wine-journeys")
    with open(path + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not _prefix_complete(path):
            shutil.rmtree(path, ignore_errors=True)
            env = wine_environment(path)
            subprocess.run([LOADER, "wineboot.exe", "-i"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=BOOT_LIMIT_S, check=True)
            subprocess.run([SERVER, "-w"], env=env, timeout=BOOT_LIMIT_S, check=True)
            if not _prefix_complete(path):
                raise xs.TestFailure("wineboot -i left no complete prefix in " + path)
    return path


# The system's modules and tables, which Wine only reads: shared by hard links.
_SHARED = (".dll", ".exe", ".drv", ".sys", ".nls", ".ocx", ".cpl", ".acm", ".tlb", ".ds", ".ax", ".com",
           ".msstyles")


def _clone(source, target):
    """A copy of a prefix: the system's modules hard-linked, everything else copied."""
    for root, folders, files in os.walk(source):
        into = os.path.join(target, os.path.relpath(root, source))
        os.makedirs(into, exist_ok=True)
        for name in list(folders) + files:
            here, there = os.path.join(root, name), os.path.join(into, name)
            if os.path.islink(here):
                os.symlink(os.readlink(here), there)
                if name in folders:
                    folders.remove(name)  # (dosdevices' drives)
            elif name in files:
                if name.lower().endswith(_SHARED):
                    try:
                        os.link(here, there)
                        continue
                    except OSError:
                        pass  # (another file system)
                shutil.copy2(here, there)


class Prefix:
    """A Wine prefix of one journey's own, copied from the cached one, and removed with close(). Its programs
    show their windows on display (the X server's name): Wine's own, which start with the first program and
    live on, could show none elsewhere."""

    def __init__(self, display):
        template = cached_prefix()
        self.path = tempfile.mkdtemp(prefix="snake3-wine-")
        self.display = display
        try:
            _clone(template, self.path)
            # One server for the journey's whole run, so that Wine's own
            # programs start once, not with every Windows program.
            subprocess.run([SERVER, "-p"], env=self.env(), timeout=CALL_LIMIT_S, check=True)
        except BaseException:
            shutil.rmtree(self.path, ignore_errors=True)
            raise

    def env(self):
        return wine_environment(self.path, self.display)

    def unix(self, windows_path):
        """The Unix path of a path on drive C: ("C:\\users\\x" -> <prefix>/drive_c/users/x)."""
        drive, _, rest = windows_path.partition(":")
        if drive.upper() != "C":
            raise ValueError("not on drive C: " + windows_path)
        parts = [p for p in rest.replace("/", "\\").split("\\") if p]
        return os.path.join(self.path, "drive_c", *parts)

    def user_folder(self, user=USER):
        return "C:\\users\\" + user

    def appdata(self, user=USER):
        return self.user_folder(user) + "\\AppData\\Roaming"

    def local_appdata(self, user=USER):
        return self.user_folder(user) + "\\AppData\\Local"

    def run(self, *args, cwd=None, timeout=CALL_LIMIT_S, check=True):
        """Runs a Windows program to its end (LOADER args...); its exit code and output as text. The output
        goes through a file: Wine's own programs, which live on, would hold a pipe open."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run([LOADER, *args], cwd=cwd or self.path, env=self.env(), stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err, timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            text = out.read().decode("utf-8", "replace")
            if check and code != 0:
                raise xs.TestFailure("%s ended with code %d: %s %s" % (" ".join(args), code, text,
                                                                         err.read().decode("utf-8", "replace")))
        return code, text

    def set_read_only(self, windows_path):
        self.run("cmd.exe", "/c", "attrib", "+r", windows_path)

    def registry_values(self, key):
        """The values of a registry key as {name: (type, text)}, or None when there is no such key."""
        code, out = self.run("reg.exe", "query", key, check=False)
        if code != 0:
            return None
        values = {}
        for line in out.splitlines():
            fields = line.strip().split(None, 2)
            if len(fields) >= 2 and fields[1].startswith("REG_"):
                values[fields[0]] = (fields[1], fields[2] if len(fields) > 2 else "")
        return values

    def _processes(self):
        """The processes of this prefix, Wine's server and own programs too, as {pid: command line}."""
        found = {}
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if ("WINEPREFIX=" + self.path).encode() not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    found[int(pid)] = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
            except OSError:
                continue  # gone meanwhile, or not ours to read
        return found

    def programs(self):
        """The command lines of the programs running in this prefix, but Wine's own (C:\\windows\\...)."""
        return [command for command in self._processes().values()
                if command and not command.lower().startswith("c:\\windows\\") and not command.startswith(SERVER)]

    def wait_idle(self, timeout=CALL_LIMIT_S):
        """Waits until no program of this prefix runs but Wine's own (an uninstaller goes on in a copy of itself
        after the one started has ended)."""
        xs.wait_for(lambda: not self.programs(), "the programs of the prefix to end", timeout=timeout, interval=0.1)

    def close(self):
        """Ends every process of the prefix, its server last, and removes the prefix."""
        quiet = dict(env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            subprocess.run([SERVER, "-k"], timeout=CALL_LIMIT_S, **quiet)
            subprocess.run([SERVER, "-w"], timeout=30, **quiet)
        except subprocess.TimeoutExpired:
            pass
        # A server that did not hear, and anything it left: this journey's own.
        for pid in self._processes():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        shutil.rmtree(self.path, ignore_errors=True)


# ------------------------------------------------------------ shortcuts ----

class Shortcut:
    """What a .lnk file holds that matters to a player: target, working folder, arguments, icon."""

    def __init__(self, target, working_folder, arguments, icon, icon_index):
        self.target, self.working_folder, self.arguments = target, working_folder, arguments
        self.icon, self.icon_index = icon, icon_index


def read_shortcut(path):
    """Reads a Shell Link (.lnk) file: the header, the target's ID list (skipped), the link info's local
    path, and the strings that follow ([MS-SHLLINK])."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise xs.TestFailure("%s is no shortcut" % path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    icon_index = struct.unpack_from("<i", data, 0x38)[0]
    at = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x2:  # HasLinkInfo
        size, header, info_flags, _, local_base = struct.unpack_from("<IIIII", data, at)
        if info_flags & 0x1:  # VolumeIDAndLocalBasePath
            if header >= 0x24:
                unicode_base = struct.unpack_from("<I", data, at + 0x1C)[0]
                end = data.index(b"\0\0", at + unicode_base)
                end += (end - at - unicode_base) % 2
                target = data[at + unicode_base:end].decode("utf-16-le")
            else:
                end = data.index(b"\0", at + local_base)
                target = data[at + local_base:end].decode("cp1252")
        at += size
    unicode = bool(flags & 0x80)
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "working"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if unicode else 1
            raw = data[at + 2:at + 2 + count * width]
            # (Wine counts the string's closing null too.)
            strings[name] = raw.decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
            at += 2 + count * width
    return Shortcut(target, strings.get("working"), strings.get("arguments", ""), strings.get("icon"), icon_index)


# ----------------------------------------------------------------- game ----

class WineGame(xs.Game):
    """The Windows game under Wine on an X server, as xsession.Game runs the Linux one.

    Started directly (program and arguments, in the working folder cwd), or
    through cmd with Windows environment variables set first, as a player's
    session or a script would (environment), since Wine sets APPDATA,
    USERPROFILE and the like itself from the prefix. exe and cwd are Windows
    paths."""

    def __init__(self, prefix, exe, cwd, xserver, args=(), environment=None):
        self.x = xserver
        self.prefix = prefix
        self.window = None
        self.through_cmd = bool(environment)
        if prefix.display != xserver.name:
            raise ValueError("the prefix's programs show their windows on " + str(prefix.display))
        self.env = prefix.env()
        self.workdir = tempfile.mkdtemp(prefix="snake3-wine-game-")
        self.stderr_path = os.path.join(self.workdir, "stderr.txt")
        self._stderr = open(self.stderr_path, "wb")
        if self.through_cmd:
            # One argument per word, none with a space: Wine passes them on unquoted.
            command = ["cmd.exe", "/c"]
            for name, value in environment.items():
                command += ["set", "%s=%s&&" % (name, value)]
            command += ["cd", "/d", cwd + "&&", "start", "/wait", "", exe, *args]
            for word in command[2:]:
                if " " in word or '"' in word:
                    raise ValueError("no spaces or quotes through cmd: " + word)
            unix_cwd = prefix.path
        else:
            command = [exe, *args]
            unix_cwd = prefix.unix(cwd)
        self.proc = subprocess.Popen([LOADER, *command], cwd=unix_cwd, env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self._stderr)

    def click_here(self):
        """A left click where the pointer is, which stays there: a journey waits for what the click shows
        before it moves the pointer again.

        A screen acts on the last mouse message of each pass. Under Wine the
        X events of a click and of a move right after it can reach the game
        together, and the move would hide the release: a player's hand is
        never that quick, but xdotool is."""
        self.xdotool("click", "1")

    def click_button(self, left, top, width=150, height=35):
        """A click on a button once the game shows it highlighted under the pointer, which tells that the
        screen reads the mouse: under Wine a click can come before, and go unseen. A pointer move that went
        unseen itself is made again. The pointer stays on the button (see click_here)."""
        x, y = xs.win(left + width // 2), xs.win(top + height // 2)

        def highlighted():
            img = self.grab()
            if img is None:
                raise xs.TestFailure("the window went away")
            if img.pixel(xs.win(left + width // 2), xs.win(top)) == xs.WHITE:
                return True
            self.point_at(x, y + 1)
            self.point_at(x, y)
            return False
        self.point_at(x, y)
        xs.wait_for(highlighted, "the button at (%d, %d) highlighted under the pointer" % (left, top),
                    interval=0.2)
        self.click_here()

    def stderr(self):
        """What the game said on stderr (Wine's ALSA complaints left out)."""
        return "\n".join(line for line in super().stderr().splitlines() if not line.startswith("ALSA lib "))

    def find_window(self):
        if not self.through_cmd:
            return super().find_window()
        # Started by cmd's start: the game is a process of its own. It is the
        # only program with a window on this server.
        def found():
            if self.proc.poll() is not None:
                raise xs.TestFailure("cmd ended (code %s) before the game showed its window: %s"
                                     % (self.proc.returncode, self.stderr()))
            ids = self.xdotool("search", "--all", "--onlyvisible", "--name", "^snake3$")
            return ids.split()[0] if ids else None
        self.window = int(xs.wait_for(found, "the game window"))
        self.focus()
        return self.window

    def kill(self):
        super().kill()
        shutil.rmtree(self.workdir, ignore_errors=True)
