#!/usr/bin/python3
"""Kwintop played from the outside, as a player would.

    play_game.py PROGRAM [--wayland] [--keep]

Starts its own X server (Xvfb) and runs PROGRAM three times, each in a fresh
folder of its own with a settings store of its own:

1. A left press on the title of the start-up window opens the dice board. The
   player picks blue dice, turns the sounds off and plays a whole game by
   pressing box buttons, answers each zero-score question with Enter, types
   a name at the prompt, closes the top-twenty list and presses "Exit".
2. A right press on the title opens the numbers board; the player turns the
   zero-score warning off and plays another whole game the same way.
3. Nothing is pressed: the countdown runs out and picks a board, which the
   player leaves with "Exit".

Everything reaches the program as real X input through xdotool; nothing in
the program is there for this test. What the game showed (its total, its
clock, the prompt) is read the way a screen reader reads it, over the
desktop's accessibility bus (AT-SPI), which Qt serves. The top-twenty file
starts from a known list, so the backup must be that list byte for byte and
the new list that list with one record, built from what the game showed,
put in its place. After "Exit" the settings store must hold the check boxes
of the board played on, and the program must have ended with status 0.

With --wayland the program runs natively on Wayland instead, under a private
weston that shows its output as a window on the private X server, so that
xdotool's input reaches the program through the compositor. The window
positions, which a Wayland client does not know, are read off the screen.
One run: any key on the start-up window opens the dice board, the maximise
button of the board's title bar is pressed (the program's debug log of the
window requests it withdraws must show the press arrived, the board must stay
as it is and the game go on), and a whole game is played as in run 1, down to
the name prompt, the top-twenty list and "Exit".

Run it inside a private session bus: dbus-run-session -- play_game.py PROGRAM
"""

import configparser
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

from xserver import start_xvfb  # noqa: E402

# ---- the design, in twips, as the windows' code has it ------------------------


def px(twips):
    """Twips to pixels at 96 dpi, rounded as the program rounds them."""
    return int(twips / 15 + 0.5)


# Box buttons (1000 x 320) and their score labels, numbers board places; the
# dice board has them 120 twips lower.
BOXES = [
    ("Ones", 240, 2640, 1290, 2620),
    ("Twos", 240, 3120, 1290, 3100),
    ("Threes", 240, 3600, 1290, 3580),
    ("Fours", 240, 4080, 1290, 4060),
    ("Fives", 240, 4560, 1290, 4540),
    ("Sixes", 240, 5040, 1290, 5020),
    ("3 of Kind", 2520, 2640, 3570, 2625),
    ("4 of Kind", 2520, 3120, 3570, 3105),
    ("Full House", 2520, 3600, 3570, 3585),
    ("Sml Straight", 2520, 4080, 3570, 4065),
    ("Lge Straight", 2520, 4560, 3570, 4545),
    ("Kwintop", 4560, 2640, 5610, 2620),
    ("Chance", 4560, 3120, 5610, 3100),
    ("Xtra Kwin", 4560, 3600, 5610, 3580),
]
BOX_SIZE = (1000, 320)


class Design:
    """Where a board's controls stand (left, top, width, height in twips)."""

    def __init__(self, dice):
        drop = 120 if dice else 0
        self.dice = dice
        self.drop = drop
        self.box_buttons = [(left, top + drop) + BOX_SIZE for _, left, top, _, _ in BOXES]
        self.score_labels = [(left, top + drop, 495, 360) for _, _, _, left, top in BOXES]
        self.exit = (5000, 5880 + drop, 1000, 495)
        # Inside the frame around the total, which stands at 4600, 4080.
        self.total = (4600 + 280, 4080 + drop + 720, 900, 420)
        self.clock = (360, 6405) if dice else (360, 6360)
        self.warning = (3150, 1800, 1095, 195) if dice else (500, 1560, 1095, 195)
        self.sound = (3150, 2040, 1095, 195) if dice else (500, 1800, 1095, 195)
        self.blue = (1320, 2000, 500, 285)


SPLASH_TITLE = (120, 240, 5340, 825)
SPLASH_COUNT = (5100, 1560)
VERSION_CAPTION = "Kwintop by Orlen, version 9.3.3"

# The top-twenty list the first game starts from: ordered, as the game
# writes it, with two equal scores, a five-roll game, a name with a comma and
# blanks, and empty slots at the foot so that any finished game gets in.
SEEDED_LIST = [
    '312,"Expert Player",3,"01/02/24","25:10"',
    '287,"Ann, the second",5,"12/31/23","09:59"',
    '251,"Bo",3,"03/04/24","14:02"',
    '230,"Cy",3,"03/05/24","13:40"',
    '199,"  Dee  ",3,"03/06/24","11:11"',
    '160,"Good Player",3,"06/15/01","12:34"',
    '142,"Ed",3,"07/01/24","10:00"',
    '120,"Flo",5,"07/02/24","08:08"',
    '101,"Gus",3,"07/03/24","07:07"',
    '88,"Hal",3,"07/04/24","06:06"',
    '70,"Ivy",3,"07/05/24","05:05"',
    '61,"Jo",3,"07/06/24","04:44"',
    '55,"Kay",3,"07/07/24","04:04"',
    '48,"Lu",3,"07/08/24","03:33"',
    '48,"Mo",3,"07/09/24","03:03"',
    '40,"Ned",3,"07/10/24","02:22"',
    '33,"Oz",3,"07/11/24","02:02"',
    '12,"Pia",3,"07/12/24","01:01"',
    '0,"",3,"",""',
    '0,"",3,"",""',
]

# ---- the X server and real input -----------------------------------------------


def start_weston(display, runtime):
    """A private weston showing its output as a window on the X server,
    whose Wayland socket the program connects to."""
    socket = "kwintop-e2e"
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime)
    # No on-screen keyboard: it would come up over the board with the name
    # prompt's text field.
    config = os.path.join(runtime, "weston.ini")
    with open(config, "w") as f:
        f.write("[input-method]\npath=\n")
    compositor = subprocess.Popen(
        ["weston", "--backend=x11-backend.so", "--socket=" + socket, "--idle-time=0", "--config=" + config,
         "--width=%d" % WESTON_SIZE[0], "--height=%d" % WESTON_SIZE[1]],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("weston's socket", lambda: os.path.exists(os.path.join(runtime, socket)), timeout=20)
    # The desktop (panel and background) comes up a little after the socket.
    time.sleep(1.5)
    if compositor.poll() is not None:
        raise RuntimeError("weston did not start")
    # Weston follows the X pointer by its moves from the point where it
    # entered weston's window. Its window, at the top left, is mapped under
    # the pointer, so that entry may never come, and weston's pointer would
    # then stay in its corner over the terminal launcher whatever xdotool
    # does. The X screen is larger than weston's window (see main), so the
    # pointer can leave the window and come back in.
    xdotool("mousemove", "--sync", WESTON_SIZE[0] + 40, WESTON_SIZE[1] + 40)
    xdotool("mousemove", "--sync", WESTON_SIZE[0] // 2, WESTON_SIZE[1] // 2 + 88)
    return compositor, socket


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def press(x, y, button=1):
    """A real press and release of a mouse button at a screen point."""
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", button)


def keys_to_window(title, *actions):
    """Gives the keyboard focus to the window of that title, as a window
    manager would, then types real keys: each action is ("key", NAME) or
    ("type", TEXT). Under weston the compositor has given the newest window
    the keyboard already, and the keys go to weston's own window."""
    if WAYLAND:
        time.sleep(0.5)  # the window is mapped a moment after it shows
    else:
        window = subprocess.run(
            ["xdotool", "search", "--name", "^" + title + "$"], check=True, capture_output=True, text=True
        ).stdout.split()[-1]
        xdotool("windowfocus", "--sync", window)
    for kind, what in actions:
        if kind == "key":
            xdotool("key", "--clearmodifiers", what)
        else:
            xdotool("type", "--delay", 20, what)


def wait_for(what, condition, timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.03)


# ---- reading the screen over the accessibility bus -------------------------------


class Screen:
    """The program's windows as the accessibility bus shows them."""

    def __init__(self, pid):
        self.pid = pid

    def app(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.pid:
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    def windows(self):
        """The program's visible windows, each as (accessible, title)."""
        app = self.app()
        if app is None:
            return []
        found = []
        for i in range(app.get_child_count()):
            w = app.get_child_at_index(i)
            if w is not None and w.get_state_set().contains(Atspi.StateType.SHOWING):
                found.append((w, w.get_name()))
        return found

    def window(self, title):
        for w, name in self.windows():
            if name == title:
                return w
        return None


def descendants(accessible):
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def origin(window):
    e = window.get_extents(Atspi.CoordType.SCREEN)
    return e.x, e.y


def find_at(window, role, place):
    """The control of that role (an Atspi.Role) whose top-left corner stands
    at the design's place (twips, from the window's top-left), within a pixel.
    Roles are compared as a screen reader compares them, by value: their names
    differ between releases of the AT-SPI library (2.46 calls a push button
    "push button", 2.56 "button")."""
    ox, oy = origin(window)
    x, y = ox + px(place[0]), oy + px(place[1])
    for a in descendants(window):
        if a.get_role() != role:
            continue
        e = a.get_extents(Atspi.CoordType.SCREEN)
        if abs(e.x - x) <= 1 and abs(e.y - y) <= 1:
            return a
    raise AssertionError("no %s at %s" % (Atspi.role_get_name(role), place))


# ---- where a Wayland window is on the screen ---------------------------------------

WAYLAND = False  # set by --wayland
# Weston's output, a window at the top left of the X screen.
WESTON_SIZE = (1280, 1024)

# A board's frame line along the top of its client area, and its client size.
BOARD_BROWN = bytes((0x80, 0x40, 0x00))
BOARD_SIZE = (px(6510), px(7230))
# Qt's own title bar on Wayland: 30 pixels above the client area, 3 at each
# side; the maximise button, 18 pixels square, is the second from the right,
# 8 pixels from the edge and 5 from the close button.
TITLE_HEIGHT, SIDE = 30, 3


def screenshot():
    """The X screen, as (width, height, RGB bytes)."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    magic, size, depth, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    return width, height, pixels


def board_on_screen():
    """The top-left corner of the board's client area and its size, from its
    top frame line to its foot, in pixels, as the screen shows them; None
    while no board shows."""
    width, height, pixels = screenshot()
    stride = width * 3
    run = BOARD_BROWN * 200
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride]
        i = row.find(run)
        while i != -1 and i % 3:
            i = row.find(run, i + 1)
        if i == -1:
            continue
        x = i // 3
        across = 0
        while x + across < width and row[(x + across) * 3:(x + across) * 3 + 3] == BOARD_BROWN:
            across += 1
        # The frame line along the foot: the last row as brown as the top.
        line = BOARD_BROWN * across
        down = 0
        for below in range(y, min(height, y + 2 * BOARD_SIZE[1])):
            if pixels[below * stride + x * 3:below * stride + (x + across) * 3] == line:
                down = below - y + 1
        return (x, y), (across, down)
    return None


def whole_board_on_screen():
    """What board_on_screen finds, while the board shows whole: a window
    over its top would leave its foot line to be taken for its top."""
    found = board_on_screen()
    if found and found[1][0] == BOARD_SIZE[0] and BOARD_SIZE[1] - 2 <= found[1][1] <= BOARD_SIZE[1]:
        return found
    return None


def origin_on_screen(window):
    """Where the window's client area starts on the X screen."""
    if not WAYLAND:
        return origin(window)
    found = wait_for("the whole board on the screen", whole_board_on_screen)
    return found[0]


def centre(window, place):
    ox, oy = origin_on_screen(window)
    return ox + px(place[0] + place[2] / 2), oy + px(place[1] + place[3] / 2)


def enabled(a):
    return a.get_state_set().contains(Atspi.StateType.ENABLED)


def checked(a):
    return a.get_state_set().contains(Atspi.StateType.CHECKED)


# ---- one run of the program -------------------------------------------------------


class Run:
    def __init__(self, program, display, folder, config):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        env = dict(os.environ)
        env.update(
            DISPLAY=display,
            HOME=folder,
            XDG_CONFIG_HOME=config,
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            QT_QPA_PLATFORM="xcb",
        )
        env.pop("QT_SCALE_FACTOR", None)
        if WAYLAND:
            # Nothing to fall back on: without its Wayland plugin Qt stops.
            env.pop("DISPLAY")
            env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=display,
                       QT_LOGGING_RULES="kwintop.window.debug=true")
        self.log = open(os.path.join(folder, "kwintop.log"), "w")
        self.process = subprocess.Popen([program], cwd=folder, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.screen = Screen(self.process.pid)
        self.started = time.monotonic()

    def splash_shown(self):
        """The start-up window, known by its title label, if it is up."""
        for w, _ in self.screen.windows():
            if any(a.get_name() == "Kwintop by Orlen" for a in descendants(w)):
                return w
        return None

    def splash(self):
        return wait_for("the start-up window", self.splash_shown, timeout=20)

    def board(self):
        """The board that is up, and whether it is the dice board."""
        w = wait_for("a board", lambda: self.screen.window(VERSION_CAPTION), timeout=20)
        dice = any(a.get_role() == Atspi.Role.RADIO_BUTTON for a in descendants(w))
        return w, dice

    def exit(self, board, design):
        press(*centre(board, design.exit))
        try:
            status = self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise AssertionError("the program did not end after Exit")
        self.log.close()
        if status != 0:
            raise AssertionError("the program ended with status %d" % status)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def play_whole_game(run, board, design, warning_on):
    """Commits the first open box every turn until the game is over; returns
    the name prompt's title and text. Each zero-score question is answered
    with Enter (OK)."""
    buttons = [find_at(board, Atspi.Role.PUSH_BUTTON, place) for place in design.box_buttons]
    labels = [find_at(board, Atspi.Role.LABEL, place) for place in design.score_labels]
    questions = 0
    for _ in range(40):
        open_boxes = [b for b in range(14) if enabled(buttons[b])]
        if not open_boxes:
            raise AssertionError("every box is closed, yet no name prompt came")
        box = open_boxes[0]
        before = labels[box].get_name()
        press(*centre(board, design.box_buttons[box]))

        def settled():
            if run.screen.window("Zero Score"):
                return "question"
            for title in ("New High Score", "New Top Twenty Score"):
                if run.screen.window(title):
                    return title
            if not enabled(buttons[box]) or labels[box].get_name() != before:
                return "committed"
            return None

        outcome = wait_for("box %s to be committed" % BOXES[box][0], settled)
        if outcome == "question":
            if not warning_on:
                raise AssertionError("a zero-score question with the warning off")
            questions += 1
            keys_to_window("Zero Score", ("key", "Return"))
            wait_for("the zero to be committed", lambda: settled() not in (None, "question"))
            outcome = settled()
        if outcome in ("New High Score", "New Top Twenty Score"):
            prompt = run.screen.window(outcome)
            text = "\n".join(a.get_name() for a in descendants(prompt) if a.get_role() == Atspi.Role.LABEL)
            return outcome, text, questions
    raise AssertionError("the game did not end")


def answer_prompt_and_close_list(run, title, name):
    keys_to_window(title, ("key", "ctrl+a"), ("type", name), ("key", "Return"))

    # The top-twenty list comes up modally; any click closes it.
    def listed():
        for w, _ in run.screen.windows():
            if any(a.get_name() == "Return to Program" for a in descendants(w)):
                return w
        return None

    window = wait_for("the top-twenty list", listed)
    if WAYLAND:
        # Its place is the compositor's; Enter presses its default button.
        time.sleep(0.5)
        keys_to_window("", ("key", "Return"))
    else:
        e = window.get_extents(Atspi.CoordType.SCREEN)
        press(e.x + e.width // 2, e.y + 20)
    wait_for("the top-twenty list to close", lambda: not listed())


def read_list(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def as_file(lines):
    return b"".join(line.encode("cp1252") + b"\r\n" for line in lines)


def expected_after(lines, record, score):
    """The list with a new record put directly above the first record whose
    score is less than or equal to its own; the last one drops out."""
    for i, line in enumerate(lines):
        if int(line.split(",", 1)[0]) <= score:
            return (lines[:i] + [record] + lines[i:])[:20]
    raise AssertionError("a score of %d does not enter the list" % score)


def stored_settings(config):
    parser = configparser.ConfigParser()
    parser.read(os.path.join(config, "Kwintop", "Kwintop.conf"))
    section = parser["Config"] if parser.has_section("Config") else {}
    return {key: section.get(key) for key in ("DieColor", "Warning", "Sound")}


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def maximise_board(run, board):
    """Presses the maximise button of the title bar Qt draws for the board
    under weston. The board must stay up at its size, its game untouched."""
    (x, y), size = wait_for("the whole board on the screen", whole_board_on_screen)
    clock_before = board_clock(board)
    right = x - SIDE + BOARD_SIZE[0] + 2 * SIDE
    press(right - 8 - 18 - 5 - 9, y - TITLE_HEIGHT + TITLE_HEIGHT // 2)
    time.sleep(1.5)
    check(run.process.poll() is None, "the program ended after a maximise request")
    run.log.flush()
    with open(run.log.name) as f:
        check("withdrew a request to maximise \"frmDice\"" in f.read(), "the press on the maximise button made no request")
    # Mapped anew, the board may take a frame or two to show whole.
    seen = []

    def whole_again():
        found = board_on_screen()
        seen.append(found)
        return found if found and found[1] == size else None

    try:
        found = wait_for("the board on the screen again", whole_again, timeout=5)
    except AssertionError:
        raise AssertionError("after a maximise request the board shows as %s, not at %s" % (seen[-1], size))
    e = board.get_extents(Atspi.CoordType.WINDOW)
    check((e.width, e.height) == BOARD_SIZE, "after a maximise request the board is %dx%d" % (e.width, e.height))
    wait_for("the clock to go on", lambda: board_clock(board) != clock_before)
    print("wayland: after a maximise request the board is %dx%d and shows its frame lines %dx%d apart, "
          "moved from %s to %s" % (e.width, e.height, found[1][0], found[1][1], (x, y), found[0]))


def board_clock(board):
    return find_at(board, Atspi.Role.LABEL, Design(True).clock).get_name()


def game_run(program, display, root, number, config, start_list, right_press, name):
    """One run with a whole game; returns the list the game left. On Wayland
    a key opens the dice board, whose title bar's maximise button is then
    pressed."""
    folder = os.path.join(root, "run%d" % number)
    os.makedirs(folder)
    with open(os.path.join(folder, "kwintop.dat"), "wb") as f:
        f.write(as_file(start_list))
    run = Run(program, display, folder, config)
    try:
        splash = run.splash()
        if WAYLAND:
            keys_to_window("", ("key", "space"))
        else:
            press(*centre(splash, SPLASH_TITLE), 3 if right_press else 1)
        board, dice = run.board()
        check(dice == (not right_press), "a %s press opened the wrong board" % ("right" if right_press else "left"))
        check(not run.splash_shown(), "the start-up window is still up")
        design = Design(dice)
        if WAYLAND:
            maximise_board(run, board)

        # The settings the player changes before the game.
        warning = find_at(board, Atspi.Role.CHECK_BOX, design.warning[:2])
        sound = find_at(board, Atspi.Role.CHECK_BOX, design.sound[:2])
        if dice:
            press(*centre(board, design.blue))
            press(*centre(board, design.sound))
            wait_for("Sounds to be unticked", lambda: not checked(sound))
        else:
            press(*centre(board, design.warning))
            wait_for("Warning to be unticked", lambda: not checked(warning))
        warning_on = checked(warning)

        title, prompt, questions = play_whole_game(run, board, design, warning_on)
        game_over = datetime.date.today()
        answer_prompt_and_close_list(run, title, name)
        today = datetime.date.today()

        total_text = find_at(board, Atspi.Role.LABEL, design.total).get_name().strip()
        clock = find_at(board, Atspi.Role.LABEL, design.clock).get_name()
        check(total_text.isdigit(), "the total reads %r" % total_text)
        total = int(total_text)
        print("run %d: %s board, total %d in %s, %d zero-score question(s)"
              % (number, "dice" if dice else "numbers", total, clock, questions))
        if title == "New High Score":
            check(total > int(start_list[0].split(",")[0]), "a new highest score that is not")
            check("Your score of %d is the new HIGHEST score." % total in prompt, "prompt: %r" % prompt)
        else:
            check("Your score of  %d  places you in the TOP TWENTY." % total in prompt, "prompt: %r" % prompt)

        check(read_list(folder, "kwintop.bak") == as_file(start_list), "kwintop.bak is not the list as it stood")
        written = read_list(folder, "kwintop.dat")
        candidates = []
        for day in {game_over, today}:
            record = '%d,"%s",3,"%s","%s"' % (total, name, day.strftime("%m/%d/%y"), clock)
            candidates.append(expected_after(start_list, record, total))
        check(any(written == as_file(c) for c in candidates),
              "kwintop.dat is not the old list with the new record in its place:\n%s"
              % written.decode("cp1252"))

        run.exit(board, design)
        want = {"DieColor": "B", "Warning": "1", "Sound": "0"} if dice else {
            "DieColor": "B", "Warning": "0", "Sound": "0"}
        check(stored_settings(config) == want, "settings store: %s" % stored_settings(config))
        return written.decode("cp1252").split("\r\n")[:20]
    finally:
        run.stop()


def countdown_run(program, display, root, config):
    folder = os.path.join(root, "run3")
    run = Run(program, display, folder, config)
    try:
        splash = run.splash()
        shown = time.monotonic()
        count = find_at(splash, Atspi.Role.LABEL, SPLASH_COUNT)
        seen = []

        def board_up():
            if run.screen.window(VERSION_CAPTION):
                return True
            try:
                text = count.get_name()
            except Exception:  # the window is going away
                return False
            if text and (not seen or seen[-1] != text):
                seen.append(text)
            return False

        wait_for("the countdown to choose", board_up, timeout=25)
        waited = time.monotonic() - shown
        board, dice = run.board()
        print("run 3: the countdown chose the %s board after %.1f s, counting %s"
              % ("dice" if dice else "numbers", waited, " ".join(seen)))
        numbers = [int(t) for t in seen]
        check(numbers and numbers[0] == 10 and numbers == sorted(numbers, reverse=True),
              "the countdown read %s" % seen)
        check(9.5 <= waited <= 20, "the board came after %.1f s" % waited)
        before = stored_settings(config)
        run.exit(board, Design(dice))
        check(stored_settings(config) == before, "settings store changed: %s" % stored_settings(config))
        check(not os.path.exists(os.path.join(folder, "kwintop.dat")), "a list was written without a game")
    finally:
        run.stop()


def main():
    program = os.path.abspath(sys.argv[1])
    keep = "--keep" in sys.argv[2:]  # leave the folders behind to look at
    global WAYLAND
    WAYLAND = "--wayland" in sys.argv[2:]
    root = tempfile.mkdtemp(prefix="kwintop-e2e-")
    # Under Wayland, room on the X screen beside weston's window.
    server, display = start_xvfb("1400x1100" if WAYLAND else "1280x1024")
    os.environ["DISPLAY"] = display
    compositor = None
    try:
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        # The accessibility bus is started by the session bus, with the
        # session bus's environment; its socket goes in XDG_RUNTIME_DIR, or
        # in one folder for every run on the machine when that is not set.
        Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "UpdateActivationEnvironment",
            GLib.Variant("(a{ss})", ({"XDG_RUNTIME_DIR": runtime, "DISPLAY": display},)),
            None, Gio.DBusCallFlags.NONE, -1, None)
        # Wake the accessibility bus before the program looks for it.
        Atspi.get_desktop(0).get_child_count()
        config = os.path.join(root, "config")
        try:
            if WAYLAND:
                compositor, socket = start_weston(display, runtime)
                game_run(program, socket, root, 1, config, SEEDED_LIST, False, "Wayland Player")
            else:
                after_first = game_run(program, display, root, 1, config, SEEDED_LIST, False, "Dice Player, e2e")
                game_run(program, display, root, 2, config, after_first, True, "Numbers Player")
                countdown_run(program, display, root, config)
        except Exception:
            # What the program said, run by run.
            for run in sorted(os.listdir(root)):
                log = os.path.join(root, run, "kwintop.log")
                if os.path.exists(log):
                    with open(log) as f:
                        print("--- %s:\n%s" % (run, f.read()), file=sys.stderr)
            raise
    finally:
        if compositor is not None:
            compositor.terminate()
            compositor.wait()
        server.terminate()
        server.wait()
        if keep:
            print("kept", root)
        else:
            shutil.rmtree(root, ignore_errors=True)
    print("end-to-end runs passed")


if __name__ == "__main__":
    main()
