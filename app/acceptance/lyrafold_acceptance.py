#!/usr/bin/python3
"""Runs the shipped bin/Lyrafold as a user does, for one scenario.

    lyrafold_acceptance.py --build <build dir> --source <source dir> --scenario <name> [--out <folder>]

The machine: scratch machine-wide folders (LYRA_MACHINE_REGISTRY_DIR,
LYRA_COMMON_DATA_DIR) filled by scripts/setup-machine.sh, the same script an
installation runs; a temporary HOME with the music-library file where the
music program leaves it; a folder as the player's volume, below a user mount
folder (LYRA_USER_MOUNT_FOLDERS) and named in a private mount table
(LYRA_MOUNT_TABLE), carrying the folders the catalogue gives the player; a
desktop of its own (see world.py).

The program is driven with X input only (xdotool) and read only from the
screen: window titles, screenshots and the accessibility tree. Every step
waits for a condition with a bound and leaves <out>/NN-step.png (the steps
before and after the program's windows a NN-step.txt); a step that times out
leaves NN-step-FAILED.png, the windows then shown and the program's
accessibility tree, and the run fails. What the desktop is asked to open
(help, web site) is noted by the desktop's opener, an xdg-open of the scratch
machine. The player's files are checked with ffprobe once the program has
closed.

The sync is followed window by window: Yes to the emptying question, the
failed-files dialog's rows read (each clicked for its description) and the
dialog closed, the progress window's Cancel pressed where the scenario asks
for it, the end summary read and closed. A scenario that closes the program
in the middle of the sync (Escape on its main window) wants it to end by
itself with status 0 and the player to hold only whole files. Then every source of the scenario
is judged against what it must end as (scenarios.py) and the rows are
written to <out>/results.txt, a failing row naming the source, what was
expected and what was found. A scenario with a full player mounts a small
tmpfs as the volume (as root) and is skipped (status 77) where that is
refused.

The playlists are the rows of the main dialog's list, read with their ticks
from the accessibility tree and ticked with the keyboard (Down, Space). Where
the tree lacks what a screen reader needs (a control's name, the rows), the
run fails; with --keep-going it records the fault, takes what it needs from
the screenshot (the drawn buttons by their place, the ticks from the check
box column) and goes on, failing at the end.
"""

import argparse
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import scenarios  # noqa: E402

# The windows of the start-up's codec check, and how long it may take: it
# tries every compressor, and on a machine busy with other work that has taken
# over a minute.
STARTUP_CHECK = re.compile(r"Checking (audio|video) codecs\.\.\.$")
STARTUP_BOUND = 150
import world  # noqa: E402
from world import StepFailed, wait_for  # noqa: E402

PROGRAM_NAME = "Lyrafold"
MAIN_TITLE = re.compile(r"^Ombrelle Lyrafold( [0-9.]+)?$")
FOUND_TEXT = re.compile(r"^(.+) found as drive (.+)\.$")
CONVERTING = re.compile(r"Converting (\d+) out of (\d+) files?\.\.\.")
CONFIRM_TEXT = "This will remove all the media files on your %s. Would you like to continue?"
# What the buttons and the menu offer: (step, button or menu path, what it
# opens: the title of a window, or an address given to the desktop's opener).
HELP_PAGE = re.compile(r"^(file://)?/.*/help\.html$")
WEB_SITE = re.compile(r"^https?://[^/]+")
DIALOGS = [
    ("settings", ("button", "Settings..."), "Lyrafold Options"),
    ("open-settings", ("menu", ["File", "Open Settings..."]), "Open File"),
    ("save-settings", ("menu", ["File", "Save Settings..."]), "Save File"),
    ("options", ("menu", ["File", "Options..."]), "Options"),
    ("file-parsers", ("menu", ["Advanced", "File Parsers..."]), "File Parsers"),
    ("video-decoders", ("menu", ["Advanced", "Video Decoders..."]), "Video Decoders"),
    ("audio-decoders", ("menu", ["Advanced", "Audio Decoders..."]), "Audio Decoders"),
    ("help-contents", ("menu", ["Help", "Contents"]), HELP_PAGE),
    ("website", ("menu", ["Help", "Go to Ombrelle Website"]), WEB_SITE),
    ("about", ("menu", ["Help", "About Ombrelle Lyrafold..."]), "About Ombrelle Lyrafold"),
]
# The main dialog's drawn buttons, left to right as the screen shows them:
# their tool tips, and the names they read as (their window texts).
MAIN_BUTTONS = [("Settings...", "Settings..."), ("Refresh Playlists", "Refresh"), ("Find Device", "Find Device"),
                ("Sync...", "Sync")]
START_BOUND, DIALOG_BOUND, SYNC_BOUND, EXIT_BOUND, QUIET_BOUND, CANCEL_BOUND = 60, 15, 150, 30, 10, 5
SKIPPED = 77  # the exit status CTest reads as a skipped test
USER_TEXT = "Notes the user keeps on the player.\n"


class Run:
    def __init__(self, args):
        self.args = args
        self.scenario = scenarios.by_name(args.scenario)
        self.out = os.path.abspath(args.out)
        self.build = os.path.abspath(args.build)
        self.source_dir = os.path.abspath(args.source)
        for left in own_mounts(self.out):  # a volume an earlier run left mounted
            unmount(left, print)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.scratch = os.path.join(self.out, "scratch")
        os.makedirs(self.scratch)
        self.step_number = 0
        self.step_name = ""
        self.desktop = world.Desktop(self.scratch, self.log)
        self.program = None
        self.main_window = None
        self.log_file = open(os.path.join(self.out, "run.log"), "w", encoding="utf-8")
        self.faults = []
        self.mounted = None
        self.begun = time.monotonic()

    def log(self, text):
        line = "[%s %5.1fs] %s" % (self.scenario.name, time.monotonic() - self.begun, text)
        print(line, flush=True)
        self.log_file.write(line + "\n")
        self.log_file.flush()

    # --- steps ----------------------------------------------------------------

    def step(self, name):
        """Starts a step: later screenshots and failures carry its number."""
        self.step_number += 1
        self.step_name = "%02d-%s" % (self.step_number, name)
        self.log("step %s" % self.step_name)

    def shot(self, suffix=""):
        path = os.path.join(self.out, self.step_name + suffix + ".png")
        self.desktop.screenshot(path)
        return path

    def fail_report(self, error):
        self.log("FAILED at %s: %s" % (self.step_name, error))
        if self.desktop.display is None:
            return
        self.log("screenshot: %s" % self.shot("-FAILED"))
        try:
            self.log("windows shown: %s" % [t for _, t in self.desktop.windows()])
            app = self.desktop.application(PROGRAM_NAME)
            if app is not None:
                tree = os.path.join(self.out, self.step_name + "-tree.txt")
                with open(tree, "w", encoding="utf-8") as f:
                    f.write(world.dump(app) + "\n")
                self.log("accessibility tree: %s" % tree)
        except Exception as e:  # the screen may be gone with the program
            self.log("could not read the screen: %s" % e)
        if self.program is not None and self.program.poll() is not None:
            self.log("the program ended with status %s" % self.program.returncode)
        self.log("program output: %s" % os.path.join(self.scratch, "program.log"))

    # --- the machine ------------------------------------------------------------

    def prepare_machine(self):
        self.step("machine")
        s = self.scratch
        home = os.path.join(s, "home")
        self.music = os.path.join(home, "Music")
        self.media = os.path.join(s, "media")
        # The sanitizers' options of the runner go to a program built with
        # them (the suppressions of the toolkit's own caches, the leak check).
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "LYRA_", "DBUS_", "AT_SPI", "GTK_", "LD_PRELOAD"))
               and k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "NO_AT_BRIDGE", "SESSION_MANAGER")}
        env.update(HOME=home, LYRA_MACHINE_REGISTRY_DIR=os.path.join(s, "machine", "registry"),
                   LYRA_COMMON_DATA_DIR=os.path.join(s, "machine", "data"), LANG="C.UTF-8", LC_ALL="C.UTF-8")
        for folder in (home, self.music, env["LYRA_MACHINE_REGISTRY_DIR"], env["LYRA_COMMON_DATA_DIR"]):
            os.makedirs(folder, exist_ok=True)
        # The install: modules registered and the catalogue written, as
        # start.sh has it done.
        setup = subprocess.run(["bash", os.path.join(self.source_dir, "scripts", "setup-machine.sh"), self.build],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        self.log(setup.stdout.decode("utf-8", "replace").strip())
        if setup.returncode != 0:
            raise StepFailed("setup-machine.sh failed with status %d" % setup.returncode)
        catalogues = glob.glob(os.path.join(env["LYRA_COMMON_DATA_DIR"], "*", "Targets.xml"))
        if len(catalogues) != 1:
            raise StepFailed("the install wrote %d device catalogues: %s" % (len(catalogues), catalogues))
        self.platform, why = scenarios.choose_player(self.scenario, scenarios.read_catalogue(catalogues[0]))
        if self.platform is None:
            raise StepFailed(why)
        self.log("player %s: folders %s, active %s, active for the program %s, rules %s" % (
            self.platform.name, self.platform.folders, self.platform.active, self.platform.program_active,
            self.platform.rules))

        # The player's volume with the folders the catalogue names.
        self.volume = os.path.join(self.media, "PLAYER")
        os.makedirs(self.volume)
        if self.scenario.full_volume_mb:
            self.mount_full_volume()
        named = [self.platform.location(k) for k in ("video", "audio", "picture", "ringtone")]
        for location in filter(None, named):
            os.makedirs(os.path.join(self.volume, location), exist_ok=True)
        table = os.path.join(s, "mounts")
        with open(table, "w") as f:
            f.write("/dev/sda1 / ext4 rw,relatime 0 0\n")
            f.write("/dev/sdb1 %s vfat rw,nosuid,nodev,relatime 0 0\n" % mount_escape(self.volume))
        env.update(LYRA_MOUNT_TABLE=table, LYRA_USER_MOUNT_FOLDERS=self.media)

        # The desktop's opener of addresses and documents (xdg-open on the
        # path, as a desktop has it), which notes what it is asked to open.
        self.opened = os.path.join(s, "opened.txt")
        opener_bin = os.path.join(s, "desktop", "bin")
        os.makedirs(opener_bin)
        opener = os.path.join(opener_bin, "xdg-open")
        with open(opener, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % self.opened)
        os.chmod(opener, 0o755)
        env["PATH"] = opener_bin + os.pathsep + env.get("PATH", "/usr/bin:/bin")

        # The sources and the library file where the music program leaves it.
        self.paths, self.reads, self.durations = {}, {}, {}
        for key in scenarios.all_keys(self.scenario):
            self.paths[key] = scenarios.SOURCES[key].make(self.music)
            read = scenarios.probe(self.paths[key])
            self.reads[key] = read
            self.durations[key] = read["duration"] if read else 0.0
        library = os.path.join(self.music, "iTunes", "iTunes Music Library.xml")
        os.makedirs(os.path.dirname(library), exist_ok=True)
        with open(library, "w", encoding="utf-8") as f:
            f.write(scenarios.library_xml(self.scenario, self.paths))
        self.sums_before = checksums(self.music)
        with open(os.path.join(self.out, self.step_name + ".txt"), "w", encoding="utf-8") as f:
            f.write("player: %s, volume %s, folders %s\n" % (self.platform.name, self.volume, named))
            f.write("rules: %s\n" % self.platform.rules)
            for p in self.scenario.playlists:
                f.write("playlist %r (%s): %s\n" % (p.name, "ticked" if p.ticked else "not ticked",
                                                    [scenarios.SOURCES[k].path for k in p.sources]))
        self.env = env
        if not any(named):
            raise StepFailed("the catalogue names no folders for %s, so no volume can carry it" % self.platform.name)
        if self.scenario.full_volume_mb:
            self.fill_volume()

    def mount_full_volume(self):
        """A small file system of its own as the player's volume (a tmpfs,
        mounted as root); the scenario is skipped where mounting is refused."""
        if os.geteuid() != 0:
            raise Skipped("a small full volume needs a mount, and this run is not root")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dm,mode=0755" % self.scenario.full_volume_mb,
                                  "lyrafold-full-player", self.volume], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=30)
        if mounted.returncode != 0:
            raise Skipped("mounting a %d MB tmpfs as the player's volume was refused: %s" % (
                self.scenario.full_volume_mb, mounted.stdout.decode("utf-8", "replace").strip()))
        self.mounted = self.volume
        self.log("the player's volume is a %d MB tmpfs" % self.scenario.full_volume_mb)

    def fill_volume(self):
        """Fills the volume to the scenario's share with a file that is no
        media file, at its root (outside the player's media folders)."""
        vfs = os.statvfs(self.volume)
        total, free = vfs.f_blocks * vfs.f_frsize, vfs.f_bavail * vfs.f_frsize
        keep = int(total * (1 - scenarios.FULL_SHARE))
        with open(os.path.join(self.volume, "filler.dat"), "wb") as f:
            chunk = b"\0" * (1 << 20)
            left = free - keep
            while left > 0:
                f.write(chunk[:min(left, len(chunk))])
                left -= len(chunk)
        vfs = os.statvfs(self.volume)
        self.log("volume of %d bytes, %d free" % (total, vfs.f_bavail * vfs.f_frsize))

    # --- the program ------------------------------------------------------------

    def a11y(self):
        app = self.desktop.application(PROGRAM_NAME)
        if app is None:
            raise StepFailed("the program is not in the accessibility tree")
        return app

    def frames(self):
        """The program's showing top-level windows: {title: node}."""
        shown = {}
        app = self.desktop.application(PROGRAM_NAME)
        for node in world.children(app) if app is not None else []:
            try:
                title = node.name
            except Exception:  # a window that went away while read
                continue
            if world.role(node) in ("frame", "dialog", "alert", "file chooser") and title and \
                    "showing" in world.states(node):
                shown[title] = node
        return shown

    def node_in(self, frame, role, name=None, pattern=None):
        def match(node):
            if world.role(node) != role or "showing" not in world.states(node):
                return False
            text = world.text_of(node)
            return (name is None or text == name) and (pattern is None or re.search(pattern, text))
        return world.find(frame, match)

    def press_button(self, frame, name):
        self.desktop.click_centre(self.button(frame, name))

    def button(self, frame, name):
        """The button `name` of a window, by its accessible name (a drawn
        button is named by its tool tip). A drawn button the tree does not
        name is a fault a screen reader's user meets: recorded, and with
        --keep-going the button is taken by its place in the main dialog's
        row of drawn buttons."""
        tips = [tip for tip, _ in MAIN_BUTTONS]
        names = {name, dict(MAIN_BUTTONS).get(name, name)}
        button = next(filter(None, (self.node_in(frame, "push button", n) for n in sorted(names))), None)
        if button is not None or frame is not self.main_frame or name not in tips:
            if button is None:
                raise StepFailed("no button %r in %r" % (name, frame.name))
            return button
        self.soft_fail("the button %r of %r has no accessible name" % (name, frame.name))
        row = [n for n in world.find_all(frame, lambda n: world.role(n) == "panel" and not n.name and
                                         "showing" in world.states(n) and not world.children(n))
               if 30 <= world.extents(n)[2] <= 90 and 30 <= world.extents(n)[3] <= 90]
        row.sort(key=lambda n: world.extents(n)[0])
        if len(row) != len(MAIN_BUTTONS):
            raise StepFailed("the main dialog shows %d drawn buttons, not %d" % (len(row), len(MAIN_BUTTONS)))
        return row[tips.index(name)]

    def on_top(self, frame):
        """Whether the window's centre shows the window itself (no other
        window of the program covers it)."""
        try:
            x, y, w, h = world.extents(frame)
            cx, cy = x + w // 2, y + h // 2
            for title, other in self.frames().items():
                if other is frame or title == frame.name:
                    continue
                ox, oy, ow, oh = world.extents(other)
                if ox <= cx < ox + ow and oy <= cy < oy + oh and self.desktop.stacked_above(title, frame.name):
                    return False
        except Exception:  # a window that went away while read
            pass
        return True

    def note_fault(self, text):
        """A fault the run goes on past; the run fails at its end."""
        self.log("FAULT at %s: %s" % (self.step_name, text))
        self.faults.append("%s: %s" % (self.step_name, text))
        self.shot("-FAULT%d" % len(self.faults))

    def soft_fail(self, text):
        """A fault the run can go on past: fails the run at once, or with
        --keep-going at its end."""
        if not self.args.keep_going:
            raise StepFailed(text)
        self.log("FAULT at %s: %s" % (self.step_name, text))
        self.faults.append("%s: %s" % (self.step_name, text))
        self.shot("-FAULT%d" % len(self.faults))

    def alive(self):
        if self.program.poll() is not None:
            raise StepFailed("the program ended with status %d" % self.program.returncode)
        return True

    def start_program(self):
        self.step("start")
        program = os.path.join(self.build, "bin", PROGRAM_NAME)
        self.program = subprocess.Popen([program], env=self.desktop.env, cwd=self.env["HOME"],
                                        stdout=open(os.path.join(self.scratch, "program.log"), "wb"),
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.started = time.monotonic()
        wait_for(lambda: self.alive() and self.frames(), START_BOUND, "a window of the program")
        self.shot()

    def wait_main_window(self):
        """The main dialog (titled with the program's name and version). A
        question about codecs at start is a fault (the codecs the machine
        ships are tested without asking), answered as a user would."""
        self.step("main-window")
        answered = set()

        def main():
            self.alive()
            for title, frame in self.frames().items():
                if MAIN_TITLE.match(title):
                    return title, frame
                if title.startswith("Load new") and title not in answered:
                    # The codecs the machine ships are tested without asking.
                    answered.add(title)
                    self.soft_fail("the start asks %r about the machine's own codecs" % title)
                    self.press_button(frame, "Load Checked Codecs")
                if title == "Lyrafold Options":
                    raise StepFailed("the options opened by themselves at start, though a %s volume is mounted" %
                                     self.platform.name)
            return None

        self.main_title, self.main_frame = wait_for(main, START_BOUND, "the main window")
        self.log("main window %r after %.1fs" % (self.main_title, time.monotonic() - self.started))
        self.main_window = self.desktop.window_titled(self.main_title)
        self.shot()

    def wait_player_found(self):
        self.step("player-found")

        def found():
            label = self.node_in(self.main_frame, "label", pattern=FOUND_TEXT.pattern)
            return world.text_of(label) if label is not None else None

        try:
            text = wait_for(found, START_BOUND, "the status line to name the player")
        except StepFailed:
            labels = [world.text_of(n) for n in world.find_all(self.main_frame, lambda n: world.role(n) == "label")]
            self.soft_fail("the status line never named the player in the accessibility tree; labels shown: %s" %
                           labels)
            self.shot()
            return
        name, drive = FOUND_TEXT.match(text).groups()
        self.log("status line: %s" % text)
        if name != self.platform.name or drive.rstrip("/") != self.volume:
            raise StepFailed("the status line reads %r, not %s on %s" % (text, self.platform.name, self.volume))
        self.shot()

    def focus_main(self):
        if self.main_window:
            self.desktop.activate(self.main_window)

    def open_menu_item(self, path):
        """F10 on the main dialog opens its menu (a popup window of the
        program); each entry of the path is clicked where the accessibility
        tree shows it: a submenu, then the item."""
        for n, entry in enumerate(path):
            wanted = "menu item" if n + 1 == len(path) else "menu"
            if n == 0:
                item = self.open_menu(wanted, entry)
            else:
                item = wait_for(lambda: self.showing_menu_entry(wanted, entry), DIALOG_BOUND,
                                "the %s %r" % (wanted, entry))
            if "enabled" not in world.states(item):
                raise StepFailed("the %s %r is greyed" % (wanted, entry))
            if wanted == "menu item":
                self.desktop.click_centre(item)
                break
            # A submenu opens under the pointer; a click on its entry would
            # close it again once open, so it is clicked only when resting
            # there does not open it.
            x, y, w, h = world.extents(item)
            self.desktop.move(x + w // 2, y + h // 2)
            following = path[n + 1]
            last = n + 2 == len(path)
            try:
                wait_for(lambda: self.showing_menu_entry("menu item" if last else "menu", following), 2,
                         "the submenu %r" % entry)
            except StepFailed:
                self.desktop.click_centre(item)

    def open_menu(self, kind, entry):
        """F10 until the menu shows its first entry: a key pressed while the
        window manager is still handing the focus back from a dialog that
        just closed can reach no window. A press that finds the menu open
        closes it, so each waits a while before the next."""
        tries = 3
        for attempt in range(tries):
            self.focus_main()
            self.desktop.key("F10")
            try:
                return wait_for(lambda: self.showing_menu_entry(kind, entry), DIALOG_BOUND // tries,
                                "the %s %r" % (kind, entry))
            except StepFailed:
                if attempt + 1 == tries:
                    raise
                self.log("F10 showed no menu; pressed again")

    def showing_menu_entry(self, kind, text):
        def match(n):
            return (world.role(n) == kind and n.name.replace("_", "") == text and "showing" in world.states(n)
                    and world.extents(n)[2] > 1)
        for top in world.children(self.a11y()):
            if world.role(top) == "window":  # a popup
                found = world.find(top, match)
                if found is not None:
                    return found
        return None

    def opened_addresses(self):
        if not os.path.exists(self.opened):
            return []
        with open(self.opened, encoding="utf-8") as f:
            return f.read().splitlines()

    def open_and_close(self, name, how, expect):
        self.step(name)
        before = set(self.frames())

        def new_windows():
            # The start-up's codec check shows and ends its progress on its
            # own, whatever the user opens meanwhile.
            return {t for t in set(self.frames()) - before if not STARTUP_CHECK.match(t)}

        asked_before = len(self.opened_addresses())
        kind, what = how
        if kind == "button":
            self.focus_main()
            self.press_button(self.main_frame, what)
        else:
            self.open_menu_item(what)
        label = what if kind == "button" else " > ".join(what)
        if not isinstance(expect, str):
            address = wait_for(lambda: self.alive() and self.opened_addresses()[asked_before:], DIALOG_BOUND,
                               "the desktop to be asked to open what %r names" % label)[0]
            self.log("%s asked the desktop to open %r" % (label, address))
            self.shot()
            if not expect.match(address):
                raise StepFailed("%s asked to open %r, not what it names" % (label, address))
            if expect is HELP_PAGE and not os.path.isfile(re.sub(r"^file://", "", address)):
                raise StepFailed("%s asked to open %r, which is no file" % (label, address))
            if new_windows():
                raise StepFailed("%s opened %s besides" % (label, sorted(new_windows())))
            return
        opened = wait_for(lambda: self.alive() and new_windows(), DIALOG_BOUND, "a window opened by %r" % label)
        title = sorted(opened)[0]
        self.log("%s opened %r" % (label, title))
        self.shot()
        self.close_window(title)
        if title != expect or len(opened) > 1:
            raise StepFailed("%s opened %s, not %r" % (label, sorted(opened), expect))

    def dismiss_others(self):
        """After a failed dialog step: closes whatever the program shows
        besides its main window, so the run can go on (Escape on the main
        window would close the program)."""
        if not self.frames().get(self.main_title):
            self.alive()
        for title in list(self.frames()):
            if title != self.main_title:
                self.close_window(title)

    def close_window(self, title):
        """Escape, else the window's Close, Cancel or OK button, else its
        close box (the window manager's close key)."""
        wid = self.desktop.window_titled(title)
        if wid:
            self.desktop.activate(wid)
        self.desktop.key("Escape")
        try:
            wait_for(lambda: self.alive() and title not in self.frames(), 5, "%r to close on Escape" % title)
            return
        except StepFailed:
            pass
        frame = self.frames().get(title)
        for button in ("Close", "Cancel", "OK", "No"):
            if frame is not None and self.node_in(frame, "push button", button) is not None:
                self.press_button(frame, button)
                break
        else:
            self.log("%r stayed open on Escape; its close box" % title)
            wid = self.desktop.window_titled(title)
            if wid:
                self.desktop.activate(wid)
                self.desktop.key("alt+F4")
        wait_for(lambda: self.alive() and title not in self.frames(), DIALOG_BOUND, "%r to close" % title)

    # --- the playlists ------------------------------------------------------------

    def playlist_list(self):
        lists = world.find_all(self.main_frame, lambda n: world.role(n) == "scroll pane" and
                               "showing" in world.states(n))
        if not lists:
            raise StepFailed("no list shown in the main window")
        return lists[0]

    def playlist_rows(self):
        """The rows of the playlist list: [(centre y, ticked, name)], as the
        accessibility tree shows them, else (name None) from the check box
        column of a screenshot of the list's rows (the lower of the two
        panels the list shows: header, rows). Also the rows' area."""
        shown = self.playlist_list()
        items = world.find_all(shown, lambda n: world.role(n) in ("list item", "table cell", "check box") and
                               "showing" in world.states(n) and world.text_of(n))
        panels = [world.extents(n) for n in world.find_all(shown, lambda n: world.role(n) in ("panel", "list") and
                                                            "showing" in world.states(n))]
        rows_area = max(panels, key=lambda e: e[1]) if panels else world.extents(shown)
        if items:
            rows = []
            for item in items:
                x, y, w, h = world.extents(item)
                rows.append((y + h // 2, "checked" in world.states(item), world.text_of(item)))
            return sorted(rows), rows_area
        grab = os.path.join(self.scratch, "list.png")
        self.desktop.screenshot(grab)
        return [(y, ticked, None) for y, ticked in check_box_rows(grab, *rows_area)], rows_area

    def tick_playlists(self):
        self.step("tick-playlists")
        lists = self.scenario.playlists
        rows, box = wait_for(lambda: (lambda r: r if len(r[0]) == len(lists) else None)(self.playlist_rows()),
                             START_BOUND, "%d playlist rows" % len(lists))
        names = [name for _, _, name in rows]
        if names[0] is None:
            self.soft_fail("the playlist rows are not in the accessibility tree (read from the screenshot)")
            wanted = [p.ticked for p in lists]
        else:
            if sorted(names) != sorted(p.name for p in lists):
                raise StepFailed("the list shows the playlists %s, not %s" % (names, [p.name for p in lists]))
            ticked = {p.name: p.ticked for p in lists}
            wanted = [ticked[name] for name in names]
        if any(t for _, t, _ in rows):
            raise StepFailed("playlists are ticked before the user ticked any: %s" % rows)
        # A click below the rows puts the keyboard in the list and selects
        # nothing; Up goes to the first row, Down to the next, Space ticks.
        # A last click there takes the selection away, so that the ticks read
        # from the screen are not hidden under the selected row's colour.
        empty = (box[0] + box[2] // 2, box[1] + box[3] - 6)
        if empty[1] <= rows[-1][0] + 12:
            raise StepFailed("the playlist list has no room below its rows")
        self.focus_main()
        self.desktop.click(*empty)
        for _ in rows:
            self.desktop.key("Up")
        for i, tick in enumerate(wanted):
            if tick:
                self.desktop.key("space")
            if i + 1 < len(wanted):
                self.desktop.key("Down")
        self.desktop.click(*empty)
        ticks = wait_for(lambda: (lambda r: r if [t for _, t, _ in r[0]] == wanted else None)(self.playlist_rows()),
                         DIALOG_BOUND, "the ticks %s" % wanted)
        self.log("rows and ticks: %s" % ticks[0])
        self.shot()

    # --- the sync ------------------------------------------------------------------

    def sync(self, label="sync"):
        """Presses Sync and follows the run to its end with X input: answers
        Yes to the emptying question, reads and closes the failed-files
        dialog, presses the progress window's Cancel when the scenario asks
        for it, reads and closes the end summary. Returns what it saw."""
        seen = self.seen = scenarios.Seen()
        self.step(label + "-question")
        # As a user does: the start-up's own windows (the splash, the codec
        # check's progress) are waited out before the work starts.
        wait_for(lambda: not any(t == "Splash" or STARTUP_CHECK.match(t) for t in self.frames()), STARTUP_BOUND,
                 "the start-up's splash and codec check to end")
        self.focus_main()
        self.press_button(self.main_frame, "Sync...")
        question = CONFIRM_TEXT % self.platform.name
        shown = set()
        state = {"asked": False, "progress": False, "quiet": None}

        def asked(frame):
            return world.find(frame, lambda n: " ".join(world.text_of(n).split()) == question) is not None

        def ended():
            if state.get("closed") and self.program.poll() is not None:
                return True
            self.alive()
            others = {t: f for t, f in self.frames().items() if t != self.main_title}
            for title, frame in others.items():
                if title not in shown:
                    shown.add(title)
                    self.log("window during the sync: %r" % title)
                    self.shot("-" + slug(title))
                if not state["asked"] and asked(frame):
                    self.shot("-question")
                    # The question defaults to No (Return would answer No): Yes is clicked.
                    self.answer(frame, self.button(frame, "Yes"),
                                lambda: not any(asked(f) for f in self.frames().values()), "the question")
                    state["asked"] = True
                    self.step(label + "-running")
                    return None
                if title == scenarios.FAILED_FILES_TITLE:
                    self.read_failed_files(frame, seen)
                    return None
                box = self.summary_box(frame)
                if box is not None:
                    texts = box[0]
                    seen.boxes.append((title, texts))
                    self.log("box %r: %s" % (title, texts))
                    self.shot("-box%d" % len(seen.boxes))
                    if any(scenarios.SUMMARY_HEAD in t for t in texts):
                        if seen.cancel_pressed_at:
                            seen.ended_after_cancel = time.monotonic() - seen.cancel_pressed_at
                        files, others_lines = scenarios.parse_summary(texts, self.paths.values())
                        seen.summary.update(files)
                        seen.summary_others += others_lines
                    self.answer(frame, box[1], lambda: title not in self.frames(), "the box %r" % title)
                    state["quiet"] = None
                    return None
                state["progress"] = True
                if self.scenario.close_at and not state.get("closed"):
                    text = self.converting_text(frame)
                    if text and int(CONVERTING.search(text).group(1)) >= self.scenario.close_at:
                        self.log("progress reads %r: Escape on the main window" % text)
                        self.focus_main()
                        self.desktop.key("Escape")
                        state["closed"] = time.monotonic()
                        self.shot("-closed")
                        return None
                if self.scenario.cancel_at and not seen.cancel_pressed_at:
                    text = self.converting_text(frame)
                    if text and int(CONVERTING.search(text).group(1)) >= self.scenario.cancel_at:
                        cancel = self.node_in(frame, "push button", "Cancel")
                        if cancel is not None:
                            self.log("progress reads %r: Cancel pressed" % text)
                            self.desktop.click_centre(cancel)
                            seen.cancel_pressed_at = time.monotonic()
                            seen.cancel_text = text
                            self.shot("-cancel")
            if others:
                state["quiet"] = None
                return None
            # Only the main window is left: the sync has ended once its summary
            # was shown, or once the files it must make are all there (or, when
            # some never come, once nothing has shown for a while; the check of
            # the player then says what is missing).
            now = time.monotonic()
            state["quiet"] = state["quiet"] or now
            if not state["asked"]:
                return None
            if any(scenarios.SUMMARY_HEAD in t for _, texts in seen.boxes for t in texts):
                return True
            if state["progress"] and scenarios.expected_present(self.scenario, self.platform, self.volume,
                                                                self.paths, self.durations):
                return True
            return now - state["quiet"] >= QUIET_BOUND

        wait_for(ended, SYNC_BOUND, "the sync to end (its progress windows to close and its files to be there)",
                 interval=0.2)
        self.shot()
        return seen

    def answer(self, frame, button, closed, what):
        """Clicks a button of a box and waits for `closed`. When the click
        does not close it (the main window came over its own box), the user's
        way out is taken: the main window minimized, the button clicked
        again, the main window back; the run notes the fault."""
        self.desktop.click_centre(button)
        try:
            wait_for(lambda: self.alive() and closed(), 3, "%s to close" % what)
            return
        except StepFailed:
            pass
        covered = not self.on_top(frame)
        self.note_fault("a click on %r did not close %s%s; the main window was minimized to reach it" % (
            world.text_of(button), what, " (the main window covered it)" if covered else ""))
        self.desktop.minimize(self.main_window)
        self.shot("-again")
        self.desktop.click_centre(button)
        wait_for(lambda: self.alive() and closed(), DIALOG_BOUND, "%s to close" % what)
        self.focus_main()

    def converting_text(self, frame):
        """The progress window's "Converting N out of M files..." (its title
        or one of its texts), else None."""
        if CONVERTING.search(frame.name or ""):
            return frame.name
        node = world.find(frame, lambda n: world.role(n) == "label" and CONVERTING.search(world.text_of(n)))
        return world.text_of(node) if node is not None else None

    def read_failed_files(self, frame, seen):
        """The failed-files dialog: each row's cells as the screen reader
        reads them, each row's description once the row is clicked, then
        Close."""
        self.shot("-failed-files")
        cells = world.find_all(frame, lambda n: world.role(n) in ("table cell", "list item") and
                               "showing" in world.states(n) and world.text_of(n))
        rows = {}
        for cell in cells:
            x, y, w, h = world.extents(cell)
            rows.setdefault(y + h // 2, []).append((x, cell))
        ordered = [sorted(rows[y], key=lambda c: c[0]) for y in sorted(rows)]
        seen.dialog_rows = [[world.text_of(c) for _, c in row] for row in ordered]
        self.log("failed-files rows: %s" % seen.dialog_rows)
        if not ordered:
            self.soft_fail("the failed-files dialog shows no rows a screen reader reads")
        for i, row in enumerate(ordered):
            name = os.path.basename(seen.dialog_rows[i][0])
            self.desktop.click_centre(row[0][1])

            def described():
                for n in world.find_all(frame, lambda n: world.role(n) == "label"):
                    text = world.text_of(n)
                    if text and name in text:
                        return text
                return None
            try:
                seen.descriptions[i] = wait_for(described, 3, "a description naming %r" % name)
            except StepFailed:
                seen.descriptions[i] = " / ".join(
                    sorted(world.text_of(n) for n in world.find_all(frame, lambda n: world.role(n) == "label")))
            self.log("row %d %s: %s" % (i, seen.dialog_rows[i], seen.descriptions[i]))
        self.shot("-failed-files-read")
        self.press_button(frame, "Close")
        wait_for(lambda: self.alive() and scenarios.FAILED_FILES_TITLE not in self.frames(), DIALOG_BOUND,
                 "the failed-files dialog to close")

    def summary_box(self, frame):
        """A message box (an alert, or a small window with only an OK
        button): (its texts, its OK button), else None."""
        ok = self.node_in(frame, "push button", "OK")
        nodes = [n for n, _ in world.walk(frame)]
        if ok is None or (world.role(frame) != "alert" and len(nodes) >= 40):
            return None
        if any(world.role(n) in ("progress bar", "list", "table") for n in nodes):
            return None
        texts = [world.text_of(n) for n in nodes if world.role(n) == "label"]
        return [t for t in texts if t], ok

    def close_program(self, step=True):
        if step:
            self.step("close")
        if self.main_window:
            self.desktop.activate(self.main_window)
        # Openbox's close key, the same request as the close box.
        self.desktop.key("alt+F4")
        wait_for(lambda: self.program.poll() is not None, EXIT_BOUND, "the program to end")
        self.log("the program ended with status %d" % self.program.returncode)
        if step:
            self.shot()
        if self.program.returncode != 0:
            raise StepFailed("the program ended with status %d" % self.program.returncode)

    def listing(self):
        return sorted(os.path.relpath(os.path.join(top, n), self.volume)
                      for top, _, names in os.walk(self.volume) for n in names)

    def check_player(self, seen, first=None):
        """Every row against what it must end as; a failing row says which
        source, what was expected and what was found."""
        self.step("player-files")
        listing = self.listing()
        self.log("the player holds: %s" % listing)
        self.shot()
        with open(os.path.join(self.out, self.step_name + ".txt"), "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in listing))
        results, general = scenarios.judge(self.scenario, self.platform, self.volume, self.paths, seen,
                                           self.durations, self.reads)
        if self.scenario.cancel_at:
            general += self.cancel_faults(seen)
        if first is not None:
            general += self.second_sync_faults(first, listing)
        if checksums(self.music) != self.sums_before:
            general.append("the music folder changed during the sync")
        lines = []
        for key, expected, found, faults in results:
            source = scenarios.SOURCES[key]
            lines.append("%s %-14s %s (%s): expected %s; found %s%s" % (
                "FAIL" if faults else "ok  ", key, source.path, source.note or source.kind, expected, found,
                "".join("\n       - " + f for f in faults)))
        lines += ["FAIL run: " + g for g in general]
        with open(os.path.join(self.out, "results.txt"), "w", encoding="utf-8") as f:
            f.write("".join(line + "\n" for line in lines))
        for line in lines:
            self.log(line)
        failed = [l for l in lines if l.startswith("FAIL")]
        if failed:
            raise StepFailed("%d of %d rows failed, and %d faults of the run (see results.txt)" % (
                sum(1 for r in results if r[3]), len(results), len(general)))

    def sync_and_judge(self):
        first, broken = None, None
        try:
            seen = self.sync()
            if self.scenario.second_sync:
                first = self.second_sync(seen)
                seen = self.sync("second-sync")
            self.close_program()
        except StepFailed as error:
            # What the player holds is still judged row by row.
            self.fail_report(error)
            broken, seen = error, self.seen
            if self.program.poll() is None:
                self.dismiss_others()
                self.close_program(step=False)
        self.check_player(seen, first)
        if broken is not None:
            raise StepFailed("the sync failed: %s" % broken)

    def close_mid_sync(self):
        """The sync closed with the program: the program ends by itself,
        with status 0, and every file the player holds is whole (a source's
        full length); the one being written when it closed is not there."""
        self.sync("closed-sync")
        wait_for(lambda: self.program.poll() is not None, EXIT_BOUND, "the program to end after Escape")
        self.log("the program ended with status %d" % self.program.returncode)
        if self.program.returncode != 0:
            raise StepFailed("the program ended with status %d" % self.program.returncode)
        self.step("player-files")
        listing = self.listing()
        self.log("the player holds: %s" % listing)
        lengths = sorted(self.durations.values())
        cut = []
        for name in listing:
            read = scenarios.probe(os.path.join(self.volume, name))
            length = read["duration"] if read else -1
            if not any(abs(length - whole) <= scenarios.DURATION_TOLERANCE for whole in lengths):
                cut.append("%s (%.2f s)" % (name, length))
        if len(listing) >= len(lengths):
            cut.append("every source reached the player, though the program was closed during the sync")
        if cut:
            raise StepFailed("the player holds cut-short files after the close: %s" % ", ".join(cut))
        if checksums(self.music) != self.sums_before:
            raise StepFailed("the music folder changed during the sync")

    def cancel_faults(self, seen):
        faults = []
        if not seen.cancel_pressed_at:
            return ["the progress never read \"Converting %d out of M files...\", so Cancel was never pressed" %
                    self.scenario.cancel_at]
        if seen.ended_after_cancel < 0:
            faults.append("no summary after Cancel (pressed at %r)" % seen.cancel_text)
        elif seen.ended_after_cancel > CANCEL_BOUND:
            faults.append("the summary came %.1f s after Cancel, not within %d s" % (seen.ended_after_cancel,
                                                                                   CANCEL_BOUND))
        cancelled = [p for p, c in seen.summary.items() if c == scenarios.CAUSE_CANCELLED]
        if not cancelled:
            faults.append("Cancel pressed at %r, yet the summary lists no file as %r" % (
                seen.cancel_text, scenarios.CAUSE_CANCELLED))
        else:
            # The batch may be shuffled (random fill), so its order is not the
            # playlists': the files before the current one are done, the
            # current one and every later one cancelled.
            counted = re.search(r"(\d+) out of (\d+)", seen.cancel_text or "")
            if counted:
                current, count = int(counted.group(1)), int(counted.group(2))
                if len(cancelled) > count - current + 1:
                    faults.append("%d files cancelled, yet Cancel was pressed at %r: the %d before it were done" % (
                        len(cancelled), seen.cancel_text, current - 1))
                if len(cancelled) < count - current:
                    faults.append("Cancel pressed at %r, yet only %d files are cancelled" % (seen.cancel_text,
                                                                                         len(cancelled)))
        return faults

    def second_sync_faults(self, first, listing):
        faults = []
        user = os.path.join(self.platform.location("audio"), scenarios.USER_FILE)
        names = [n for n in listing if n != user]
        if user not in listing:
            faults.append("the user's %s is gone after the second sync" % user)
        elif open(os.path.join(self.volume, user), encoding="utf-8").read() != USER_TEXT:
            faults.append("the user's %s changed" % user)
        if names != sorted(first):
            faults.append("the second sync made %s, the first %s" % (sorted(set(names) - set(first)) or "no other",
                                                                    sorted(set(first) - set(names)) or "no other")
                          + " (the other names are the same)")
        for name, (ctime, length) in first.items():
            path = os.path.join(self.volume, name)
            if not os.path.exists(path):
                continue
            if os.stat(path).st_ctime_ns == ctime:
                faults.append("%s was not rebuilt by the second sync" % name)
            read = scenarios.probe(path)
            if read is not None and abs(read["duration"] - length) > scenarios.DURATION_TOLERANCE:
                faults.append("%s lasted %.2f s after the first sync, %.2f s after the second: another source "
                              "took its name" % (name, length, read["duration"]))
        return faults

    def second_sync(self, seen):
        """Notes the player's files, puts a file of the user's own into the
        music folder, and syncs again."""
        self.step("first-sync-files")
        first = {}
        for name in self.listing():
            read = scenarios.probe(os.path.join(self.volume, name))
            first[name] = (os.stat(os.path.join(self.volume, name)).st_ctime_ns, read["duration"] if read else -1)
        self.log("after the first sync: %s" % sorted(first))
        if seen.boxes:
            self.log("the first sync's boxes: %s" % seen.boxes)
        with open(os.path.join(self.out, self.step_name + ".txt"), "w", encoding="utf-8") as f:
            f.write("".join(n + "\n" for n in sorted(first)))
        with open(os.path.join(self.volume, self.platform.location("audio"), scenarios.USER_FILE), "w",
                  encoding="utf-8") as f:
            f.write(USER_TEXT)
        time.sleep(0.01)  # the files the second sync makes get another change time
        return first

    def main(self):
        ok, skipped = False, False
        try:
            self.prepare_machine()
            self.step("desktop")
            self.desktop.start(self.env)
            self.shot()
            self.start_program()
            self.wait_main_window()
            self.wait_player_found()
            for name, how, expect in DIALOGS if self.scenario.tour else []:
                try:
                    self.open_and_close(name, how, expect)
                except StepFailed as error:
                    self.soft_fail(str(error))
                    self.dismiss_others()
            self.tick_playlists()
            if self.scenario.close_at:
                self.close_mid_sync()
            else:
                self.sync_and_judge()
            ok = not self.faults
        except Skipped as why:
            self.log("SKIPPED: %s" % why)
            skipped = True
        except StepFailed as error:
            self.fail_report(error)
        except Exception as error:  # a fault of the driver: still shown as a failed step
            self.fail_report("%s: %s" % (type(error).__name__, error))
            raise
        finally:
            # The program is closed while its display is still there (the
            # toolkit ends a program whose display goes with SIGTERM).
            if self.program is not None and self.program.poll() is None:
                try:
                    self.dismiss_others()
                    self.close_program(step=False)
                except Exception as error:
                    self.log("the program did not close on Alt+F4: %s" % error)
            if self.program is not None and self.program.poll() is None:
                os.killpg(self.program.pid, 15)
                try:
                    self.program.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(self.program.pid, 9)
                    self.program.wait()
            self.desktop.stop()
            if self.mounted:
                unmount(self.mounted, self.log)
        for fault in self.faults:
            self.log("fault: %s" % fault)
        if skipped:
            return SKIPPED
        self.log("PASSED" if ok else "screenshots in %s" % self.out)
        return 0 if ok else 1


class Skipped(Exception):
    """The machine cannot give the scenario what it needs."""



# --- helpers -----------------------------------------------------------------------


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")[:40]


def mount_escape(path):
    return "".join("\\%03o" % ord(c) if c in " \t\n\\" else c for c in path)


def own_mounts(folder):
    """The mount points below `folder`, deepest first."""
    found = []
    with open("/proc/self/mounts", encoding="utf-8") as f:
        for line in f:
            point = line.split()[1].encode("latin-1").decode("unicode_escape")
            if point.startswith(folder.rstrip("/") + "/"):
                found.append(point)
    return sorted(found, reverse=True)


def unmount(point, log):
    done = subprocess.run(["umount", point], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
    if done.returncode != 0:
        log("could not unmount %s: %s" % (point, done.stdout.decode("utf-8", "replace").strip()))


def checksums(folder):
    out = subprocess.run(["bash", "-c", 'cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r md5sum', "-",
                          folder], stdout=subprocess.PIPE, timeout=60)
    return out.stdout


def check_box_rows(picture, x, y, w, h):
    """The check boxes drawn at the left of a list's rows: [(centre y on the
    screen, ticked)]. A box is a run of lines with an outline in the first
    pixels of the rows; a ticked one is filled with the theme's colour
    (blue), an unticked one is white inside a grey outline."""
    width = min(22, w)
    crop = subprocess.run(["convert", picture, "-crop", "%dx%d+%d+%d" % (width, h, x, y), "+repage",
                           "-depth", "8", "rgb:-"], stdout=subprocess.PIPE, timeout=30).stdout
    runs = []  # [first line, last line, blue lines]
    for line in range(h):
        pixels = crop[line * width * 3:(line + 1) * width * 3]
        blue = marked = 0
        for i in range(0, len(pixels), 3):
            r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
            if b > 150 and b - r > 60:
                blue += 1
            elif min(r, g, b) < 225:
                marked += 1
        if blue + marked >= 2:
            if runs and runs[-1][1] == line - 1:
                runs[-1][1] = line
                runs[-1][2] += blue >= 6
            else:
                runs.append([line, line, int(blue >= 6)])
    rows = []
    for first, last, blue_lines in runs:
        if 8 <= last - first + 1 <= 24:  # a box, not a border of the list
            rows.append((y + (first + last) // 2, blue_lines >= (last - first + 1) // 2))
    return rows


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true", help="print the scenarios' names and stop")
    parser.add_argument("--build", help="the build tree holding bin/Lyrafold")
    parser.add_argument("--source", help="the source tree (scripts/setup-machine.sh)")
    parser.add_argument("--scenario", choices=[s.name for s in scenarios.SCENARIOS])
    parser.add_argument("--keep-going", action="store_true",
                        help="record faults the run can go past and go on; the run still fails")
    parser.add_argument("--out", help="the output folder (default <build>/acceptance/<scenario>)")
    args = parser.parse_args()
    if args.list:
        print("\n".join(s.name for s in scenarios.SCENARIOS))
        sys.exit(0)
    if not (args.build and args.source and args.scenario):
        parser.error("--build, --source and --scenario are needed")
    if not args.out:
        args.out = os.path.join(args.build, "acceptance", args.scenario)
    return args


if __name__ == "__main__":
    # A time-out of the test runner ends the run through its clean-up: the
    # program, the desktop and a mounted volume go with it.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    sys.exit(Run(arguments()).main())
