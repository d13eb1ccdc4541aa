"""The world an acceptance run puts the program in, and the ways it sees it.

A desktop of its own: an Xvfb (the display number it picks itself, so runs side
by side never share one), a private D-Bus session bus, the accessibility bus
and registry on it (what a screen reader reads), and openbox as the window
manager, so that stacking, focus and modality are real. Every process is
started here and stopped here by its own handle.

Accessibility under Xvfb: GTK 3 reaches the accessibility bus through the
session bus (org.a11y.Bus, then the AT_SPI_BUS property of the root window);
the bus launcher is started at once (--launch-immediately) rather than waiting
for the desktop's accessibility setting, NO_AT_BRIDGE must stay unset, and
pyatspi reads the bus from the same environment, so it is imported only once
the bus is up (see Desktop.accessibility).

Seeing: window titles (xdotool), screenshots (ImageMagick's import) and the
accessibility tree (pyatspi).
"""

import os
import shutil
import signal
import subprocess
import time

DBUS_SESSION_CONFIG = "/usr/share/dbus-1/session.conf"
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class StepFailed(Exception):
    """A step whose condition did not come within its bound."""


def wait_for(condition, bound, what, interval=0.1):
    """Polls `condition` until it returns a true value, at most `bound`
    seconds; returns that value or raises StepFailed naming `what`."""
    deadline = time.monotonic() + bound
    while True:
        try:
            value = condition()
        except StepFailed:
            raise
        except Exception:  # a window or node that went away while read
            value = None
        if value:
            return value
        if time.monotonic() >= deadline:
            raise StepFailed("timed out after %gs waiting for %s" % (bound, what))
        time.sleep(interval)


def display_from_pipe(read, bound=20):
    """The display (":N") that an Xvfb started with -displayfd writes on the
    pipe, or None when none came within the bound; closes the pipe."""
    number = b""
    deadline = time.monotonic() + bound
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    return ":" + number.decode().strip() if number.strip() else None


class Desktop:
    """Xvfb, the session bus, the accessibility bus and openbox."""

    def __init__(self, scratch, log):
        self.scratch = scratch
        self.log = log
        self.processes = []  # (name, Popen), started in this order
        self.env = {}
        self.display = None
        self._atspi = None

    # --- start and stop -----------------------------------------------------

    def _spawn(self, name, argv, env, **kwargs):
        out = open(os.path.join(self.scratch, name + ".log"), "wb")
        process = subprocess.Popen(argv, env=env, stdout=kwargs.pop("stdout", out), stderr=out,
                                   start_new_session=True, **kwargs)
        self.processes.append((name, process))
        return process

    def start(self, base_env):
        env = dict(base_env)
        runtime = os.path.join(self.scratch, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime

        # The display: Xvfb names the number it took on the pipe.
        read, write = os.pipe()
        self._spawn("xvfb", ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset"], env, pass_fds=(write,))
        os.close(write)
        self.display = display_from_pipe(read)
        if not self.display:
            raise StepFailed("Xvfb did not start (see %s/xvfb.log)" % self.scratch)
        env["DISPLAY"] = self.display
        self.log("display %s" % self.display)

        # The session bus, private to this run.
        bus = os.path.join(self.scratch, "session-bus")
        address = "unix:path=" + bus
        self._spawn("dbus", ["dbus-daemon", "--config-file=" + DBUS_SESSION_CONFIG, "--nofork",
                             "--address=" + address], env)
        wait_for(lambda: os.path.exists(bus), 10, "the session bus socket")
        env["DBUS_SESSION_BUS_ADDRESS"] = address

        # The accessibility bus (its registry is started on it by activation).
        self._spawn("at-spi-bus", [AT_SPI_BUS_LAUNCHER, "--launch-immediately"], env)
        wait_for(lambda: self._bus_has_name(env, "org.a11y.Bus"), 10, "the accessibility bus launcher")

        # The window manager; it is up once it names itself on the root.
        self._spawn("openbox", ["openbox", "--sm-disable"], env)
        wait_for(lambda: "window id #" in self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env), 10,
                 "openbox to manage the screen")
        self.env = env
        return env

    def stop(self):
        for name, process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        self.processes = []

    @staticmethod
    def _run(argv, env, timeout=10):
        result = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
        return result.stdout.decode("utf-8", "replace")

    def _bus_has_name(self, env, name):
        out = self._run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name], env)
        return "boolean true" in out

    def run(self, argv, timeout=10):
        return self._run(argv, self.env, timeout)

    # --- what is on the screen ----------------------------------------------

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=20)

    def windows(self):
        """The visible top-level windows with a title: [(id, title)]."""
        ids = self.run(["xdotool", "search", "--onlyvisible", "--name", "."]).split()
        shown = []
        for wid in ids:
            title = self.run(["xdotool", "getwindowname", wid]).strip()
            if title:
                shown.append((wid, title))
        return shown

    def window_titled(self, title):
        for wid, shown in self.windows():
            if shown == title:
                return wid
        return None

    def stacked_above(self, title, other):
        """Whether the window titled `title` is above the one titled `other`
        in the window manager's stacking order."""
        order = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).split("#")[-1].replace(",", " ").split()
        titles = [self.run(["xdotool", "getwindowname", str(int(w, 16))]).strip() for w in order]
        if title not in titles or other not in titles:
            return False
        return len(titles) - 1 - titles[::-1].index(title) > len(titles) - 1 - titles[::-1].index(other)

    def active_window_title(self):
        wid = self.run(["xdotool", "getactivewindow"]).strip()
        return self.run(["xdotool", "getwindowname", wid]).strip() if wid else ""

    # --- input ----------------------------------------------------------------

    def key(self, *keys, window=None):
        argv = ["xdotool", "key", "--clearmodifiers"]
        if window:
            argv += ["--window", window]
        self.run(argv + list(keys))

    def activate(self, wid):
        """Raises and focuses a window; False when the window manager does
        not make it active (an unmapped window, a box behind its owner)."""
        try:
            self.run(["xdotool", "windowactivate", "--sync", wid], timeout=5)
            return True
        except subprocess.TimeoutExpired:
            return False

    def minimize(self, wid):
        """Iconifies a window, as its title bar's button does."""
        self.run(["xdotool", "windowminimize", "--sync", wid], timeout=5)

    def pointer(self):
        """Where the pointer is: (x, y)."""
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        place = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(place.get("X", -1)), int(place.get("Y", -1))

    def move(self, x, y):
        """Moves the pointer and waits until the server has it there
        (xdotool's own --sync waits for a motion, which never comes when the
        pointer already is there)."""
        x, y = int(x), int(y)
        self.run(["xdotool", "mousemove", str(x), str(y)])
        wait_for(lambda: self.pointer() == (x, y), 5, "the pointer to reach %d,%d" % (x, y), interval=0.02)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.run(["xdotool", "click", str(button)])

    def click_centre(self, node, button=1):
        x, y, w, h = extents(node)
        self.click(x + w // 2, y + h // 2, button)

    # --- the accessibility tree -----------------------------------------------

    def accessibility(self):
        """pyatspi, connected to this desktop's accessibility bus."""
        if self._atspi is None:
            for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
                os.environ[name] = self.env[name]
            import pyatspi  # reads the bus from the environment above

            self._atspi = pyatspi
        return self._atspi

    def application(self, name):
        desktop = self.accessibility().Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        return None


# --- reading accessible nodes ------------------------------------------------


def children(node):
    try:
        count = node.childCount
    except Exception:
        return []
    out = []
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            out.append(child)
    return out


def walk(node, depth=0):
    yield node, depth
    for child in children(node):
        yield from walk(child, depth + 1)


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def states(node):
    pyatspi = __import__("pyatspi")
    try:
        state_set = node.getState()
    except Exception:
        return set()
    names = set()
    for state in (pyatspi.STATE_SHOWING, pyatspi.STATE_VISIBLE, pyatspi.STATE_CHECKED, pyatspi.STATE_ENABLED,
                  pyatspi.STATE_FOCUSED, pyatspi.STATE_SELECTED, pyatspi.STATE_ACTIVE, pyatspi.STATE_SENSITIVE):
        if state_set.contains(state):
            names.add(str(state).replace("STATE_", "").lower())
    return names


def extents(node):
    pyatspi = __import__("pyatspi")
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def text_of(node):
    """The name of a node, else the text it shows."""
    name = node.name or ""
    if name:
        return name
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return ""


def find(root, predicate):
    for node, _ in walk(root):
        if predicate(node):
            return node
    return None


def find_all(root, predicate):
    return [node for node, _ in walk(root) if predicate(node)]


def dump(root):
    """The tree as lines: role, name or text, states, extents."""
    lines = []
    for node, depth in walk(root):
        try:
            box = "%d,%d %dx%d" % extents(node)
        except Exception:
            box = "?"
        lines.append("%s%s %r [%s] %s" % ("  " * depth, role(node), text_of(node), ",".join(sorted(states(node))),
                                         box))
    return "\n".join(lines)


def which(program):
    return shutil.which(program) is not None
