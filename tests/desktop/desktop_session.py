"""The real Vidmo window on a private X server, driven as a person does: real input through XTest
(xdotool) and a screen reader's view through the accessibility bus (AT-SPI)."""

import argparse
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "session"))
from session_steps import skip, start_xvfb  # noqa: E402


def need_tools():
    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon", "import"):
        if not shutil.which(tool):
            skip(tool + " is not installed (scripts/setup.sh installs it)")
    try:
        import gi  # noqa: F401  (pyatspi's own dependency)
    except ImportError:
        skip("python3-gi is not installed")


class Desktop:
    """A private X server and session bus, and one run of the application on them."""

    def __init__(self, app, lang="en_US.UTF-8", shots=None):
        need_tools()
        self.app = app
        self.lang = lang
        self.shots = shots
        self.home = tempfile.mkdtemp(prefix="vidmo-desktop-")
        self.procs = []
        self.focus = []  # accessibility focus events: (name, role, accessible)
        self.heard = 0  # the focus events wait_focus has gone past
        self.app_proc = None

    # --- start and stop -------------------------------------------------------------------

    def __enter__(self):
        xvfb, os.environ["DISPLAY"] = start_xvfb("1280x900")
        self.procs.append(xvfb)
        self._start_window_manager()
        # The session bus and the accessibility bus it starts keep their sockets in this run's
        # own folder.
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--address=unix:dir=" + runtime,
                              "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, check=True).stdout.split()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = out[0]
        self.bus_pid = int(out[1])
        # The accessibility client connects to the bus of this session when it is first imported.
        global pyatspi, GLib
        try:
            import pyatspi
            from gi.repository import GLib
        except ImportError:
            self.__exit__(None, None, None)
            skip("python3-pyatspi is not installed (scripts/setup.sh installs it)")
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")
        return self

    def _start_window_manager(self):
        """A desktop's window manager: it maps, stacks and focuses the windows, as users have it."""
        config = os.path.join(self.home, "openbox")
        os.makedirs(config)
        self.procs.append(subprocess.Popen(["openbox", "--sm-disable"],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           env=dict(os.environ, XDG_CONFIG_HOME=config)))
        # It announces itself on the root window once it manages the screen.
        end = time.time() + 30
        while time.time() < end:
            root = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
            if "window id" in root.stdout:
                return
            time.sleep(0.05)
        raise RuntimeError("the window manager did not start")

    def __exit__(self, *exc):
        if self.app_proc and self.app_proc.poll() is None:
            self.app_proc.kill()
            self.app_proc.wait()
        if getattr(self, "bus_pid", None):
            try:
                os.kill(self.bus_pid, 15)
            except ProcessLookupError:
                pass
        for proc in reversed(self.procs):
            proc.terminate()
            proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    def start(self):
        """Starts the application with an empty profile; the window manager gives its window the
        keyboard."""
        env = dict(os.environ)
        env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb",
                    "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                    "LANG": self.lang, "LC_ALL": self.lang, "LANGUAGE": ""})
        self.log = os.path.join(self.home, "vidmo.log")
        with open(self.log, "wb") as log:
            self.app_proc = subprocess.Popen([self.app], env=env, stdout=log, stderr=subprocess.STDOUT)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "vidmo"],
                               capture_output=True, text=True, timeout=60)
        self.window = found.stdout.split()[0]
        self.accessible_app = self._wait(lambda: self._find_app(), "the application on the accessibility bus")
        self.pump(0.5)
        self.heard = len(self.focus)

    def exit_by_keys(self):
        """File, Exit from the keyboard; waits for the program to end and returns its profile."""
        for attempt in range(3):
            if self.app_proc.poll() is not None:
                break
            self.menu_command("alt+f", "x")
            try:
                self.app_proc.wait(timeout=20)
                break
            except subprocess.TimeoutExpired:
                self.keys("Escape")
        else:
            raise AssertionError("the application did not end after File, Exit")
        profile = configparser.ConfigParser()
        profile.read(os.path.join(self.home, "config", "Quarnel", "Vidmo.conf"))
        return profile

    # --- input ----------------------------------------------------------------------------

    def keys(self, *keys):
        for key in keys:
            subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)
            self.pump(0.15)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
        self.pump(0.2)

    def mouse_move(self, x, y):
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
        self.pump(0.25)

    def click(self, x, y, button=1):
        self.mouse_move(x, y)
        subprocess.run(["xdotool", "click", str(button)], check=True)
        self.pump(0.4)

    # --- what the screen reader hears ---------------------------------------------------------

    def _on_focus(self, event):
        if event.detail1 != 1:
            return
        try:
            self.focus.append((event.source.name, event.source.getRoleName(), event.source))
        except Exception:  # an object gone before it was read
            pass

    def pump(self, seconds):
        end = time.time() + seconds
        context = GLib.MainContext.default()
        while time.time() < end:
            while context.iteration(False):
                pass
            time.sleep(0.01)

    # Generous bounds: a sanitizer build on a loaded two-core machine starts and draws slowly, and
    # a bound only tells a missing answer from a slow one.
    def _wait(self, probe, what, timeout=30.0):
        end = time.time() + timeout
        while time.time() < end:
            value = probe()
            if value:
                return value
            self.pump(0.05)
        raise AssertionError("timed out waiting for " + what)

    def forget(self):
        """Lets wait_focus look only at what is announced from now on."""
        self.pump(0.2)
        self.heard = len(self.focus)

    def wait_focus(self, name=None, role=None, timeout=30.0):
        """The first focused object (named name, of role role) announced since the last one this
        returned, as its focus event announced it."""
        start = self.heard

        def probe():
            for index in range(start, len(self.focus)):
                got, got_role, accessible = self.focus[index]
                roles = role if isinstance(role, tuple) else (role,)
                if (name is None or got == name) and (role is None or got_role in roles):
                    self.heard = index + 1
                    return accessible
            return None

        described = "focus on %s %s" % (role or "anything", repr(name) if name else "")
        return self._wait(probe, described + " (focus went to %s)" % [f[:2] for f in self.focus[start:]],
                          timeout)

    def fill_file_name(self, path):
        """In a file dialog that has just opened: Tab to the file name, type path and OK with
        Return."""
        self.wait_focus()
        for _ in range(12):
            if self.focus and self.focus[-1][0] == "File Name":
                break
            self.keys("Tab")
        check(self.focus[-1][0] == "File Name",
              "Tab reaches the file name (focus: %s)" % [f[:2] for f in self.focus[-4:]])
        self.keys("ctrl+a")
        self.type(path)
        self.keys("Return")

    def menu_command(self, opener, mnemonic):
        """Opens a menu of the menu bar with opener and chooses an item by its mnemonic.
        Seen on a loaded machine: now and then the pop-up closes on the mnemonic without running
        the item, so callers that wait for the item's effect press it again after a while."""
        self.forget()
        self.keys(opener)
        self.wait_menu_item()
        self.keys(mnemonic)

    def wait_menu_item(self):
        """After a key that opens a menu of the menu bar: the focus on the first item of its
        pop-up. The menu bar's own item is announced first, before the pop-up takes keys."""
        while True:
            item = self.wait_focus(role="menu item")
            parent = item.parent
            if parent is not None and parent.getRoleName() != "menu bar":
                return item

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.name and child.name.lower() == "vidmo":
                return child
        return None

    def find(self, name=None, role=None, root=None):
        """The first object of the application named name (any name if None) and of role role
        (any role if None), or None."""
        def matches(accessible):
            return (name is None or accessible.name == name) and (role is None or accessible.getRoleName() == role)
        # An object that goes while the search reads it (a closing menu or dialog) ends that
        # search; the next one reads what is there now.
        for attempt in range(3):
            try:
                return pyatspi.utils.findDescendant(root or self.accessible_app, matches)
            except GLib.Error:
                self.pump(0.1)
        return None

    def dump(self, accessible=None, depth=0):
        accessible = accessible or self.accessible_app
        print("  " * depth + "%s %r" % (accessible.getRoleName(), accessible.name))
        for i in range(accessible.childCount):
            child = accessible.getChildAtIndex(i)
            if child is not None and depth < 8:
                self.dump(child, depth + 1)

    def status_text(self):
        """What the status bar's message pane says: its first label, whatever the language."""
        bar = self.find(role="status bar")
        message = self.find(role="label", root=bar) if bar else None
        return message.description if message else None

    @staticmethod
    def extents(accessible):
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    @staticmethod
    def items(menu_item):
        """Every item of the menu menu_item belongs to: (name, enabled, checked)."""
        menu = menu_item.parent
        result = []
        for i in range(menu.childCount):
            item = menu.getChildAtIndex(i)
            states = item.getState()
            result.append((item.name, states.contains(pyatspi.STATE_ENABLED),
                           states.contains(pyatspi.STATE_CHECKED)))
        return result

    @staticmethod
    def sibling(menu_item, name):
        menu = menu_item.parent
        for i in range(menu.childCount):
            item = menu.getChildAtIndex(i)
            if item.name == name:
                return item
        raise AssertionError("no item %r beside %r" % (name, menu_item.name))

    @staticmethod
    def press(accessible):
        """The accessible's "Press" action, as a screen reader sends it."""
        action = accessible.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise AssertionError("%r offers no Press action, only %s" % (accessible.name, names))
        action.doAction(names.index("Press"))

    @staticmethod
    def act(accessible, name):
        """Runs the accessible's action name as a screen reader does; returns how long the call
        took to be answered, in seconds."""
        action = accessible.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if name not in names:
            raise AssertionError("%r offers no %s action, only %s" % (accessible.name, name, names))
        began = time.monotonic()
        try:
            action.doAction(names.index(name))
        except GLib.Error as error:  # the call's reply never came
            raise AssertionError("%s on %r got no answer after %.1f s: %s"
                                 % (name, accessible.name, time.monotonic() - began, error.message))
        return time.monotonic() - began

    @staticmethod
    def has(accessible, state):
        return accessible.getState().contains(state)

    def dialogs(self):
        """The application's dialogs now shown, by name."""
        shown = []
        for i in range(self.accessible_app.childCount):
            try:
                child = self.accessible_app.getChildAtIndex(i)
                if child is not None and child.getRoleName() in ("dialog", "file chooser"):
                    shown.append(child)
            except GLib.Error:  # a window that went while it was read
                pass
        return shown

    def wait_dialog(self, what="a dialog"):
        return self._wait(lambda: (self.dialogs() or [None])[0], what)

    def wait_no_dialog(self):
        self._wait(lambda: not self.dialogs(), "the dialog to close")

    def caption(self):
        frame = self.accessible_app.getChildAtIndex(0)
        return frame.name if frame is not None else None

    # --- what the screen shows -------------------------------------------------------------------

    def pixels(self, x, y, width, height):
        """The screen's RGB bytes of the rectangle, row by row."""
        raw = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                              "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        return raw

    def shot(self, name):
        if not self.shots:
            return
        os.makedirs(self.shots, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(self.shots, name + ".png")], check=True)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def arguments(rawgen_required=False):
    """The options every desktop script takes: the script adds its own and parses them."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--rawgen", required=rawgen_required)
    parser.add_argument("--lang", default="en_US.UTF-8")
    parser.add_argument("--shots")
    return parser


def report(d, failure_shot, steps):
    """Runs a case's steps; when a check fails, keeps a shot of the screen, prints the failure
    and the tail of the program's log, and returns False."""
    try:
        steps()
    except AssertionError as failure:
        d.shot(failure_shot)
        if os.environ.get("VIDMO_DESKTOP_DUMP"):
            d.dump()
        print("FAILED: %s" % failure)
        with open(d.log, errors="replace") as log:
            sys.stderr.write(log.read()[-2000:])
        return False
    return True


def run_case(cases, rawgen_cases, short_lang):
    """A case script's main: the named case on a fresh desktop, reported as report() does.
    rawgen_cases are the cases that take the generator; short_lang turns --lang into the
    language part the cases and their shots are named by."""
    parser = arguments()
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    lang = short_lang(args.lang)
    with Desktop(args.app, args.lang, args.shots) as d:
        extra = (args.rawgen,) if args.case in rawgen_cases else ()
        if not report(d, "failed-" + args.case + "-" + lang, lambda: cases[args.case](d, lang, *extra)):
            return 1
    print("passed: " + args.case)
    return 0
