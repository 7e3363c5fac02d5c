#!/usr/bin/python3
"""Window titles and the desktop id, as the desktop sees them.

A window whose caption is empty (the start-up window, the top-twenty list)
shows an empty title: no application name, no desktop id. Every window's
X11 WM_CLASS and Wayland app_id is the menu entry's id, and the entry names
that class. On X11 under a private Xvfb, read back with xprop; on Wayland
under a private headless weston, from the program's own protocol log
(WAYLAND_DEBUG=1).

Usage: window_titles.py PROGRAM DESKTOP_ENTRY
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from xserver import start_xvfb

APP_ID = "io.github.kwintop.Kwintop"
BOARD_TITLE = "Kwintop by Orlen"


def px(twips):
    return round(twips / 15)


# Where the total stands on the dice board: inside its frame, which sits
# lower by the dice board's drop (ui/windows/Board.cpp, ui/windows/frmDice.cpp).
TOTAL_CENTRE = (px(4600 + 280 + 900 // 2), px(4080 + 120 + 720 + 420 // 2))


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def wait_for(what, condition, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("no " + what + " within %g s" % timeout)
        time.sleep(0.05)


def environment(folder, **extra):
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_CACHE_HOME=os.path.join(folder, "cache"), XDG_RUNTIME_DIR=folder)
    for name in ("QT_SCALE_FACTOR", "WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    env.update(extra)
    return env


# ---- X11 ---------------------------------------------------------------------------


def properties(display, window):
    """WM_NAME, _NET_WM_NAME and WM_CLASS of a window, as xprop prints them;
    None when the window is gone, as one listed a moment ago may be."""
    result = subprocess.run(["xprop", "-display", display, "-id", window, "WM_NAME", "_NET_WM_NAME", "WM_CLASS"],
                            capture_output=True, text=True)
    if result.returncode != 0:
        if "BadWindow" in result.stderr:
            return None
        raise subprocess.CalledProcessError(result.returncode, result.args, result.stdout, result.stderr)
    out = result.stdout
    props = {}
    for line in out.splitlines():
        name, _, value = line.partition("=")
        props[name.split("(")[0].strip().rstrip(":")] = value.strip() if _ else None
    return props


def visible_windows(display):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "^" + re.escape(APP_ID) + "$"],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True).stdout
    return out.split()


def check_x11_window(display, window, title, instance):
    props = properties(display, window)
    check(props is not None, "window %s went away while it was checked" % window)
    shown = "%s %s" % (window, props)
    # An empty title: xprop prints the value empty, or "" for an empty UTF-8 one.
    for name in ("WM_NAME", "_NET_WM_NAME"):
        value = props.get(name)
        if title == "":
            check(value in (None, "", '""'), "the empty title shows as %s: %s" % (name, shown))
        else:
            check(value == '"%s"' % title, "%s is not %r: %s" % (name, title, shown))
    # The instance is the program's own name, as Qt gives it; the class is the id.
    check(props.get("WM_CLASS") == '"%s", "%s"' % (instance, APP_ID), "WM_CLASS is not the id: %s" % shown)


def x11(program, folder):
    instance = os.path.basename(program)
    server, display = start_xvfb()
    env = environment(folder, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    process = subprocess.Popen([program], cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xenv = dict(os.environ, DISPLAY=display)
    try:
        # The start-up window, whose caption is empty.
        splash = wait_for("start-up window", lambda: visible_windows(display))
        check(len(splash) == 1, "more than the start-up window: %s" % splash)
        check_x11_window(display, splash[0], "", instance)

        # Any key opens the dice board; a click on its total, the list.
        subprocess.run(["xdotool", "windowfocus", "--sync", splash[0], "key", "space"], env=xenv, check=True)

        def board():
            # The start-up window closes as the board opens: one listed may be
            # gone by the time it is asked for its title, and is passed over.
            for w in visible_windows(display):
                props = properties(display, w)
                if props and (props.get("_NET_WM_NAME") or "").startswith('"' + BOARD_TITLE):
                    return w
            return None

        board_window = wait_for("dice board", board)
        title = properties(display, board_window)["_NET_WM_NAME"].strip('"')
        check(title.startswith(BOARD_TITLE + ", version ") and APP_ID not in title, "board title %r" % title)
        check_x11_window(display, board_window, title, instance)

        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", board_window], env=xenv,
                                  check=True, capture_output=True, text=True).stdout
        place = dict(line.split("=") for line in geometry.split())
        x, y = int(place["X"]) + TOTAL_CENTRE[0], int(place["Y"]) + TOTAL_CENTRE[1]
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], env=xenv, check=True)

        def top_twenty():
            for w in visible_windows(display):
                if w != board_window and w not in splash:
                    return w
            return None

        check_x11_window(display, wait_for("top-twenty window", top_twenty), "", instance)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            process.kill()
        server.terminate()
        server.wait()
    print("X11: empty titles stay empty; WM_CLASS is the id")


# ---- Wayland -------------------------------------------------------------------------


def wayland(program, folder):
    runtime = tempfile.mkdtemp(dir=folder)
    os.chmod(runtime, 0o700)
    socket = "kwintop-titles"
    compositor = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0"],
        env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    log_name = os.path.join(folder, "wayland.log")
    try:
        wait_for("weston socket", lambda: os.path.exists(os.path.join(runtime, socket)))
        env = environment(folder, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland",
                          WAYLAND_DEBUG="1")
        with open(log_name, "w") as log:
            process = subprocess.Popen([program], cwd=folder, env=env, stdout=log, stderr=subprocess.STDOUT)
            try:
                def splash_titled():
                    with open(log_name, errors="replace") as f:
                        return "set_app_id(" in f.read()

                wait_for("start-up window", splash_titled)
                time.sleep(0.5)
            finally:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=15)
                except subprocess.TimeoutExpired:
                    process.kill()
    finally:
        compositor.terminate()
        compositor.wait()

    with open(log_name, errors="replace") as f:
        log = f.read()
    # libwayland 1.21 (Debian 12) logs an object as xdg_toplevel@15, 1.23
    # (Debian 13) as xdg_toplevel#15.
    titles = re.findall(r'xdg_toplevel[@#]\d+\.set_title\("(.*)"\)', log)
    app_ids = re.findall(r'xdg_toplevel[@#]\d+\.set_app_id\("(.*)"\)', log)
    check(titles and titles[0] == "", "the start-up window's title is %r, not empty" % (titles[:1],))
    check(all(APP_ID not in t for t in titles), "a title names the id: %s" % titles)
    check(app_ids and all(a == APP_ID for a in app_ids), "app_id is not the id: %s" % app_ids)
    print("Wayland: set_title(%s), set_app_id(%s)" % (titles, sorted(set(app_ids))))


def main():
    program, entry = sys.argv[1], sys.argv[2]
    with open(entry) as f:
        check("StartupWMClass=%s\n" % APP_ID in f.read(), "the desktop entry names another class")
    check(os.path.basename(entry).startswith(APP_ID + ".desktop"), "the desktop entry is not named by the id")
    with tempfile.TemporaryDirectory() as folder:
        for name, run in (("x11", x11), ("wayland", wayland)):
            os.mkdir(os.path.join(folder, name))
            run(program, os.path.join(folder, name))


if __name__ == "__main__":
    main()
