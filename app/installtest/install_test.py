#!/usr/bin/python3
"""The installation as a packager and a new user meet it.

    install_test.py --build <build dir> --source <source dir>

Installs the build with `cmake --install` into a temporary DESTDIR below the
prefix /opt/lyrafold, then checks what was installed: the layout (programs,
private libraries and modules, data, desktop entry, icons, AppStream
metadata, manual page), the two validators, every installed program and
library finding ours relative to itself, the modules
registered by their installed paths and the device catalogue written. Then
the installed program, as a user who is not root (nobody, when this runs as
root) with a home of its own: its options and exit codes, its start without
a display, and its start on an Xvfb of its own, where its main window must
open with the installed libraries and modules and nothing of the build
folder. Last the uninstall, which takes the records and files away again.

Each check that fails is named; the test fails at the end when one did.
"""

import argparse
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "acceptance"))

import scenarios  # noqa: E402  (the acceptance test's catalogue reader and library file)
import world  # noqa: E402  (its Xvfb start)

PREFIX = "/opt/lyrafold"
APP_ID = "org.ombrelle.Lyrafold"
MAIN_TITLE = re.compile(r"^Ombrelle Lyrafold( [0-9.]+)?$")
WINDOW_BOUND = 120

failures = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def clean_env(home):
    """The caller's environment without its desktop and our folder settings
    (the sanitizers' options of a sanitizer build stay)."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("LYRA_", "XDG_", "DBUS_"))
           and k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
    env.update(HOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8", PATH="/usr/bin:/bin")
    return env


def run(argv, env, timeout=300, user=None):
    if user is not None:
        argv = ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--clear-groups", "--"] + argv
    return subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)


def elf_files(root):
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    yield path


def runpath(path):
    out = subprocess.run(["readelf", "-d", path], stdout=subprocess.PIPE, text=True).stdout
    found = re.search(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\]", out)
    return found.group(1) if found else ""


def start_xvfb(env, log):
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            env=env, pass_fds=(write,), stdout=log, stderr=log, start_new_session=True)
    os.close(write)
    return xvfb, world.display_from_pipe(read)


def stop(process):
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()


def main_window(env):
    """(window id, title) of the main window, or None."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Lyrafold"], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    for wid in out:
        title = subprocess.run(["xdotool", "getwindowname", wid], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True).stdout.strip()
        if MAIN_TITLE.match(title):
            return wid, title
    return None


def window_icon(env, wid):
    """The sizes of the icon the window gives the desktop (_NET_WM_ICON)."""
    out = subprocess.run(["xprop", "-id", wid, "_NET_WM_ICON"], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True).stdout
    return re.findall(r"Icon \((\d+) x (\d+)\)", out)


def options_shown(env):
    return bool(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Lyrafold Options$"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    build = os.path.realpath(args.build)

    scratch = tempfile.mkdtemp(prefix="lyrafold-install-")
    os.chmod(scratch, 0o755)
    destdir = os.path.join(scratch, "root")
    root = destdir + PREFIX
    installer_home = os.path.join(scratch, "installer-home")
    os.makedirs(installer_home)
    try:
        # --- the install ---------------------------------------------------------
        env = clean_env(installer_home)
        env["DESTDIR"] = destdir
        installed = run(["cmake", "--install", build, "--prefix", PREFIX], env)
        sys.stdout.write(installed.stdout.decode("utf-8", "replace")[-2000:])
        sys.stdout.write(installed.stderr.decode("utf-8", "replace"))
        if not check(installed.returncode == 0, "cmake --install into a DESTDIR"):
            return 1

        share = os.path.join(root, "share")
        library = os.path.join(root, "lib", "lyrafold")
        for relative in ["bin/Lyrafold", "lib/lyrafold/libwin32.so", "lib/lyrafold/libcodecs.so",
                         "lib/lyrafold/libsetuphelper.so", "lib/lyrafold/lyra-regsvr", "lib/lyrafold/lyra-setup",
                         "lib/lyrafold/Ombrelle/mediafilters.so", "lib/lyrafold/Ombrelle/exportfilters.so",
                         "lib/lyrafold/Ombrelle/lame_enc.so", "share/lyrafold/help.html",
                         "share/applications/%s.desktop" % APP_ID, "share/metainfo/%s.metainfo.xml" % APP_ID,
                         "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
                         "share/icons/hicolor/48x48/apps/%s.png" % APP_ID,
                         "share/icons/hicolor/128x128/apps/%s.png" % APP_ID, "share/man/man1/Lyrafold.1",
                         "share/lyrafold/Ombrelle G5/Targets.xml", "var/lib/lyrafold/classes.reg"]:
            check(os.path.isfile(os.path.join(root, relative)), "installed %s" % relative)
        for size in (48, 128):
            identify = subprocess.run(["identify", "-format", "%wx%h", os.path.join(
                share, "icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID))], stdout=subprocess.PIPE, text=True)
            check(identify.stdout.strip() == "%dx%d" % (size, size), "the %d px icon is %d x %d" % (size, size, size))

        desktop = run(["desktop-file-validate", os.path.join(share, "applications", APP_ID + ".desktop")], env)
        check(desktop.returncode == 0 and not desktop.stdout.strip(),
              "desktop-file-validate: %s" % (desktop.stdout + desktop.stderr).decode().strip())
        metainfo = run(["appstreamcli", "validate", "--no-net", os.path.join(share, "metainfo",
                                                                              APP_ID + ".metainfo.xml")], env)
        check(metainfo.returncode == 0, "appstreamcli validate --no-net: %s" % (
            metainfo.stdout + metainfo.stderr).decode().strip())
        man = run(["man", "--warnings", "-l", "-Tutf8", os.path.join(share, "man", "man1", "Lyrafold.1")], env)
        check(man.returncode == 0 and b"version" in man.stdout and not man.stderr.strip(),
              "the manual page reads: %s" % man.stderr.decode().strip())

        # A module is loaded through its descriptor and carries no path; the
        # rest find ours relative to themselves.
        for path in elf_files(root):
            rp = runpath(path)
            name = os.path.relpath(path, root)
            if "/Ombrelle/" in path:
                check(rp == "", "the module %s carries no library path (%s)" % (name, rp))
            else:
                check(rp.startswith("$ORIGIN") and build not in rp, "%s finds its libraries relative to itself (%s)"
                      % (name, rp))

        with open(os.path.join(root, "var/lib/lyrafold/classes.reg"), "rb") as f:
            registry = f.read()
        for module in ("mediafilters.so", "exportfilters.so"):
            check(os.path.join(library, "Ombrelle", module).encode() in registry,
                  "%s is registered by its installed path" % module)
        check(build.encode() not in registry, "the registry store names no build folder")
        with open(os.path.join(installer_home, ".config", "lyrafold", "user.reg"), "rb") as f:
            check(b"AppData" in f.read(), "the installer's support library recorded the user's data folder")
        with open(os.path.join(root, "var/lib/lyrafold/machine.reg"), "rb") as f:
            check(b"Common AppData" in f.read(), "the installer's support library recorded the common data folder")

        # --- the installed program, as a user ----------------------------------
        # Its world as a user has it: a music library file where the music
        # program leaves it, and a player's volume (a folder named in a mount
        # table of its own) carrying the folders the installed catalogue gives
        # the first player the program offers.
        user = None
        home = os.path.join(scratch, "home")
        library_file = os.path.join(home, "Music", "iTunes", "iTunes Music Library.xml")
        os.makedirs(os.path.dirname(library_file))
        with open(library_file, "w", encoding="utf-8") as f:
            f.write(scenarios.library_xml(scenarios.Scenario(name="install", playlists=[]), {}))
        platforms = scenarios.read_catalogue(os.path.join(share, "lyrafold", "Ombrelle G5", "Targets.xml"))
        player = next((p for p in platforms.values() if p.active and p.program_active), None)
        media = os.path.join(scratch, "media")
        volume = os.path.join(media, "PLAYER")
        os.makedirs(volume)
        if check(player is not None, "the installed catalogue offers a player"):
            for kind in ("video", "audio", "picture", "ringtone"):
                if player.location(kind):
                    os.makedirs(os.path.join(volume, player.location(kind)), exist_ok=True)
        mounts = os.path.join(scratch, "mounts")
        with open(mounts, "w") as f:
            f.write("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 %s vfat rw,nosuid,nodev 0 0\n" % volume)
        if os.geteuid() == 0:
            user = pwd.getpwnam("nobody")
            for folder, _, _ in os.walk(home):
                os.chown(folder, user.pw_uid, user.pw_gid)
            os.chown(library_file, user.pw_uid, user.pw_gid)
        uenv = clean_env(home)
        uenv.update(LYRA_MOUNT_TABLE=mounts, LYRA_USER_MOUNT_FOLDERS=media)
        program = os.path.join(root, "bin", "Lyrafold")
        for option, code, stream, text in [("--version", 0, "stdout", "Lyrafold 1."),
                                           ("--help", 0, "stdout", "Usage: Lyrafold"),
                                           ("--no-such-option", 2, "stderr", "Usage: Lyrafold")]:
            result = run([program, option], uenv, 60, user)
            out = getattr(result, stream).decode("utf-8", "replace")
            check(result.returncode == code and text in out,
                  "Lyrafold %s exits %d with %r on %s (got %d: %r)" % (option, code, text, stream, result.returncode,
                                                                   out[:200]))
        nodisplay = run([program], uenv, 60, user)
        check(nodisplay.returncode != 0 and b"display" in nodisplay.stderr,
              "without a display it says so on standard error and exits non-zero (%d: %r)" % (
                  nodisplay.returncode, nodisplay.stderr[-300:]))

        before = {os.path.join(d, n): os.stat(os.path.join(d, n)).st_mtime_ns
                  for d, _, ns in os.walk(destdir) for n in ns}
        log = open(os.path.join(scratch, "desktop.log"), "wb")
        xvfb, display = start_xvfb(uenv, log)
        program_process = None
        try:
            if not check(display is not None, "an Xvfb of its own"):
                return 1
            uenv["DISPLAY"] = display
            argv = [program]
            if user is not None:
                argv = ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--clear-groups",
                        "--"] + argv
            program_log = open(os.path.join(scratch, "program.log"), "wb")
            program_process = subprocess.Popen(argv, env=uenv, stdout=program_log, stderr=program_log,
                                               start_new_session=True)
            deadline = time.monotonic() + WINDOW_BOUND
            shown = None
            while time.monotonic() < deadline and program_process.poll() is None:
                shown = main_window(uenv)
                if shown:
                    break
                time.sleep(0.2)
            check(shown is not None, "the installed program opens its main window (%s)" % (shown and shown[1]))
            if shown:
                check(("48", "48") in window_icon(uenv, shown[0]),
                      "the main window shows the installed 48 px icon (%s)" % window_icon(uenv, shown[0]))
            # The modules are loaded with the first graph (the start's codec
            # check builds its graphs after the window is up).
            loaded, ours = set(), []
            deadline = time.monotonic() + WINDOW_BOUND
            while time.monotonic() < deadline and program_process.poll() is None:
                with open("/proc/%d/maps" % program_process.pid) as f:
                    loaded = set(line.split()[-1] for line in f.read().splitlines() if " /" in line and ".so" in line)
                ours = [path for path in loaded if "/lyrafold/" in path]
                if any("/Ombrelle/" in p for p in ours):
                    break
                time.sleep(0.5)
            check(any(p.startswith(library + "/libcodecs.so") for p in ours), "it runs on the installed libraries")
            check(any(p.startswith(library + "/Ombrelle/") for p in ours), "it loaded the installed modules: %s" % [
                os.path.basename(p) for p in ours if "/Ombrelle/" in p])
            # Without the catalogue no player is found, and the options open
            # by themselves.
            check(not options_shown(uenv), "the player was found through the installed catalogue")
            check(not any(p.startswith(build) for p in loaded), "nothing of the build folder is loaded")
        finally:
            if program_process is not None:
                stop(program_process)
            stop(xvfb)
        after = {os.path.join(d, n): os.stat(os.path.join(d, n)).st_mtime_ns
                 for d, _, ns in os.walk(destdir) for n in ns}
        check(after == before, "the program wrote nothing in the installation: %s" % sorted(
            set(after.items()) ^ set(before.items()))[:5])
        check(os.path.isdir(os.path.join(home, ".local", "share", "Ombrelle G5", "Lyrafold")),
              "it keeps its data in the user's data folder")
        with open(os.path.join(scratch, "program.log"), "rb") as f:
            sys.stdout.write("program output:\n" + f.read().decode("utf-8", "replace")[-3000:])

        # Settings it cannot read: said on standard error and in a box (closed
        # here with Return), and the start ends with a non-zero status.
        settings = os.path.join(home, ".local", "share", "Ombrelle G5", "Lyrafold", "Data.xml")
        with open(settings, "w") as f:
            f.write("<Settings/>\n")
        if user is not None:
            os.chown(settings, user.pw_uid, user.pw_gid)
        os.chmod(settings, 0)
        xvfb, display = start_xvfb(uenv, log)
        try:
            uenv["DISPLAY"] = display
            refused = subprocess.Popen(argv, env=uenv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       start_new_session=True)
            deadline = time.monotonic() + WINDOW_BOUND
            while time.monotonic() < deadline and refused.poll() is None:
                shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=uenv,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
                if shown:
                    subprocess.run(["xdotool", "windowfocus", "--sync", shown[0]], env=uenv, timeout=10)
                    subprocess.run(["xdotool", "key", "Return"], env=uenv, timeout=10)
                time.sleep(0.5)
            try:
                _, err = refused.communicate(timeout=30)
            except subprocess.TimeoutExpired:
                stop(refused)
                _, err = refused.communicate()
            check(refused.returncode == 1 and b"cannot be read" in err,
                  "unreadable settings: said on standard error, exit 1 (%s: %r)" % (refused.returncode, err[-300:]))
        finally:
            stop(xvfb)

        # --- the uninstall -------------------------------------------------------
        uninstalled = run(["cmake", "-DMANIFEST=" + os.path.join(build, "install_manifest.txt"),
                           "-DSETUP=lib/lyrafold/lyra-setup", "-P",
                           os.path.join(args.source, "cmake", "Uninstall.cmake")], env)
        check(uninstalled.returncode == 0, "the uninstall runs: %s" % uninstalled.stderr.decode()[-500:])
        left = sorted(os.path.relpath(os.path.join(d, n), root) for d, _, ns in os.walk(destdir) for n in ns)
        check(all(p.startswith("var/lib/lyrafold/") for p in left), "the uninstall leaves only the registry store: %s"
              % left)
        with open(os.path.join(root, "var/lib/lyrafold/classes.reg"), "rb") as f:
            registry = f.read()
        check(b"mediafilters.so" not in registry and b"exportfilters.so" not in registry,
              "the uninstall removed the modules' registrations")
        with open(os.path.join(root, "var/lib/lyrafold/machine.reg"), "rb") as f:
            check(b"Common AppData" not in f.read(), "the uninstall removed the shell-folder record")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print("\n%d check(s) failed:\n  %s" % (len(failures), "\n  ".join(failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
