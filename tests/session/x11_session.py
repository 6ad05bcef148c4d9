"""The real Vidmo binary on its own X server, ended as a desktop session ends it: the server goes
away, or a termination signal comes. Each case then reads the profile and the exit status. Also
a screen too small for the window, and a file name that is not UTF-8."""

import argparse
import configparser
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session_steps import SKIP, Failure, check, check_clean, start_xvfb, wait_until  # noqa: E402

RENDERER_KEYS = {"evr": ("e", "0"), "vmr9": ("9", "1"), "vmr7": ("7", "2")}


class Session:
    """A private X server and one run of the application on it, with its own profile."""

    def __init__(self, app, rawgen, shots, screen="1024x768", scale=1.0):
        self.app = app
        self.scale = scale
        self.rawgen = rawgen
        self.shots = shots
        self.screen = screen
        self.home = tempfile.mkdtemp(prefix="vidmo-session-")
        self.config = os.path.join(self.home, "config")
        self.xvfb = None
        self.proc = None

    def __enter__(self):
        self.xvfb, self.display = start_xvfb(self.screen)
        return self

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    def env(self):
        env = dict(os.environ)
        env.update({"DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb", "XDG_CONFIG_HOME": self.config,
                    "XDG_RUNTIME_DIR": self.home, "LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"})
        env.pop("WAYLAND_DISPLAY", None)
        if self.scale != 1.0:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        return env

    def seed_profile(self, sections):
        profile = configparser.ConfigParser()
        profile.optionxform = str
        for section, values in sections.items():
            profile[section] = values
        os.makedirs(os.path.join(self.config, "Quarnel"), exist_ok=True)
        with open(self.profile_path(), "w") as out:
            profile.write(out)

    def profile_path(self):
        return os.path.join(self.config, "Quarnel", "Vidmo.conf")

    def profile(self):
        profile = configparser.ConfigParser(interpolation=None)
        profile.optionxform = str
        profile.read(self.profile_path())
        return profile

    def start(self, args=()):
        self.log = os.path.join(self.home, "vidmo.log")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen([self.app, *args], env=self.env(), stdout=log, stderr=subprocess.STDOUT)
        self.window = self.find_window("--class", "vidmo", timeout=60)
        # Until the window has drawn itself, clicks may land before its widgets exist.
        time.sleep(1.5)

    def find_window(self, *criteria, timeout=20.0):
        """The first visible window that matches, once one shows. A search that meets a window
        going away as it looks fails, so each pass is a plain search, not xdotool's --sync."""
        found = []

        def probe():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", *criteria], env=self.env(),
                                    capture_output=True, text=True)
            found[:] = result.stdout.split()
            return bool(found)

        wait_until(probe, "a window " + " ".join(criteria), timeout)
        return found[0]

    def x(self, command, timeout=20):
        return subprocess.run(command, env=self.env(), capture_output=True, text=True, check=True,
                              timeout=timeout).stdout

    def geometry(self):
        """The main window's x, y, width and height on the screen."""
        out = self.x(["xdotool", "getwindowgeometry", "--shell", self.window])
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def pixels(self, x, y, width, height):
        return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                               "-depth", "8", "rgb:-"], env=self.env(), capture_output=True, check=True).stdout

    def shot(self, name):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            subprocess.run(["import", "-window", "root", os.path.join(self.shots, name + ".png")], env=self.env())

    def visible_windows(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid)], env=self.env(),
                               capture_output=True, text=True).stdout
        return set(found.split())

    def context_menu(self, x, y, key):
        """A right click at x, y; once its menu shows, the key of one of its items."""
        before = self.visible_windows()
        self.x(["xdotool", "mousemove", str(x), str(y), "click", "3"])
        wait_until(lambda: self.visible_windows() - before, "the context menu")
        time.sleep(0.2)
        self.x(["xdotool", "key", key])

    def choose_renderer(self, renderer):
        """Right click in the camera pane and the renderer's mnemonic."""
        x, y, w, h = self.geometry()
        self.context_menu(x + 200 + (w - 200) // 2, y + h // 2, RENDERER_KEYS[renderer][0])
        time.sleep(0.5)

    def play_simulator(self, dialog_shot=None):
        """View Camera on the simulator; its dialog, filled from the profile, is accepted."""
        self.open_simulator_menu_item("v")
        dialog = self.find_window("--name", "^Raw Video File$")
        # The window manager's part: the new dialog gets the keyboard.
        self.x(["xdotool", "windowfocus", "--sync", dialog])
        time.sleep(0.3)
        if dialog_shot:
            self.shot(dialog_shot)
        self.x(["xdotool", "key", "Return"])
        wait_until(lambda: self.moving(), "moving video in the pane")

    def open_simulator_menu_item(self, key):
        x, y, _, _ = self.geometry()
        # The simulator is the second row of the tree, under "Local Cameras".
        self.context_menu(x + int(70 * self.scale), y + int(74 * self.scale), key)

    def moving(self):
        x, y, w, h = self.geometry()
        looks = set()
        for _ in range(4):
            looks.add(self.pixels(x + 210, y + h // 2, w - 220, 2))
            time.sleep(0.25)
        return len(looks) > 1

    def wait_exit(self, timeout=60):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the application did not end")

    def output(self):
        with open(self.log, errors="replace") as log:
            return log.read()

    def check_clean(self):
        check_clean(self.output())

    def make_video(self):
        video = os.path.join(self.home, "bars.yv12")
        subprocess.run([self.rawgen, "--fourcc", "YV12", "--size", "320x240", "--frames", "60", video],
                       check=True, stdout=subprocess.DEVNULL)
        return video

    def seed_simulator(self, video, renderer="0"):
        self.seed_profile({"CameraView": {"RendererType": renderer},
                           "RawVideoDlg": {"Name": video, "Width": "320", "Height": "240", "FourCC": "0",
                                           "Fps": "15", "Head": "0"}})


def run_to_end(s, renderer, playing, end):
    """Chooses a renderer (another than the stored one), plays if asked, ends the run by end()."""
    video = s.make_video()
    stored_before = "2" if renderer != "vmr7" else "0"
    s.seed_simulator(video, stored_before)
    s.start()
    s.choose_renderer(renderer)
    if playing:
        s.play_simulator()
    s.shot("before-end-%s-%s" % (renderer, "playing" if playing else "idle"))
    end(s)
    status = s.wait_exit()
    s.check_clean()
    return status, s.profile().get("CameraView", "RendererType", fallback=None)


def case_display_loss(s, renderer, playing):
    status, stored = run_to_end(s, renderer, playing, kill_server)
    check(status > 0, "the program ends with an error status of its own, not a crash: %d\n%s"
          % (status, s.output()[-3000:]))
    check(stored == RENDERER_KEYS[renderer][1], "the renderer chosen in the session is stored: %r" % stored)


def case_signal(s, name, renderer="vmr9", playing=True):
    signo = getattr(signal, "SIG" + name.upper())
    status, stored = run_to_end(s, renderer, playing, lambda session: session.proc.send_signal(signo))
    check(status == 0, "%s closes the window and ends with status 0: %d\n%s" % (name, status, s.output()[-3000:]))
    check(stored == RENDERER_KEYS[renderer][1], "the renderer chosen in the session is stored: %r" % stored)


def case_under_dialog(s, end):
    """The session ends while the Raw Video File dialog runs modally over the window."""
    def open_dialog_then_end(session):
        session.open_simulator_menu_item("v")
        session.find_window("--name", "^Raw Video File$")
        end(session)

    status, stored = run_to_end(s, "vmr9", False, open_dialog_then_end)
    check(status == (1 if end is kill_server else 0), "the exit status: %d\n%s" % (status, s.output()[-3000:]))
    check(stored == "1", "the renderer chosen in the session is stored: %r" % stored)


def kill_server(session):
    session.xvfb.kill()
    session.xvfb.wait()


def case_second_signal(s):
    """A second signal while the first one's close is under way ends the program at once."""
    video = s.make_video()
    s.seed_simulator(video)
    s.start()
    s.play_simulator()
    # Both arrive together once the program runs again: the first asks for the close, the second
    # finds it under way.
    s.proc.send_signal(signal.SIGSTOP)
    s.proc.send_signal(signal.SIGINT)
    s.proc.send_signal(signal.SIGTERM)
    s.proc.send_signal(signal.SIGCONT)
    status = s.wait_exit(timeout=20)
    check(status in (-signal.SIGINT, -signal.SIGTERM),
          "the second signal ends the program as the signal itself does: %d" % status)


def pane_box(s):
    """The picture's rectangle in the camera pane, in device pixels: right of the tree (200 wide
    and the splitter bar), between the bars at the top and the status bar, inside the 3-pixel
    band the pane keeps for its focus frame."""
    x, y, w, h = s.geometry()
    left = x + int(207 * s.scale)
    top = y + int(56 * s.scale)
    right = x + w - int(3 * s.scale)
    bottom = y + h - int(26 * s.scale)
    return left, top, right - left, bottom - top


def case_scaled(s, renderer):
    """At a device pixel ratio the picture fills the pane, bars black on both sides."""
    video = s.make_video()
    s.seed_simulator(video, RENDERER_KEYS[renderer][1])
    s.start()
    # A pane wider than the picture's 4:3, so bars show beside it.
    s.x(["xdotool", "windowsize", "--sync", s.window, str(int(1000 * s.scale)), str(int(500 * s.scale))])
    time.sleep(0.5)
    s.play_simulator()
    time.sleep(0.5)
    s.shot("x11-%s-scale-%s" % (renderer, s.scale))
    left, top, w, h = pane_box(s)
    # The 4:3 picture in a wider pane: bars left and right, the picture between them.
    picture_w = h * 4 // 3
    bar = (w - picture_w) // 2
    check(bar > 8, "the pane is wider than the picture: %dx%d" % (w, h))
    for edge in (left + 2, left + w - 4):
        column = s.pixels(edge, top + 4, 2, h - 8)
        check(column.strip(b"\x00") == b"", "the bar at x=%d is black" % edge)
    # The picture reaches the pane's lower right part: its colour bars are there, and change.
    low = top + h * 7 // 8
    strip = [s.pixels(left + bar + picture_w // 2, low, picture_w // 2 - 8, 2) for _ in range(4)
             if time.sleep(0.25) is None]
    check(len(set(strip)) > 1 and any(look.strip(b"\x00") for look in strip),
          "the picture moves in the pane's lower right part")
    s.proc.send_signal(signal.SIGTERM)
    check(s.wait_exit() == 0, "the program ends with status 0")
    s.check_clean()


def case_byte_names(s):
    """A document and a raw video file whose names are not UTF-8: opened from the command line,
    played, shown with replacement characters and stored as the very bytes."""
    folder = os.path.join(s.home, "files").encode()
    os.makedirs(folder)
    document = folder + b"/bad\xff\xfe.cam"
    open(document, "wb").close()
    video = folder + b"/clip\xe9.yv12"
    subprocess.run([s.rawgen.encode(), b"--fourcc", b"YV12", b"--size", b"320x240", b"--frames", b"60", video],
                   check=True, stdout=subprocess.DEVNULL)
    s.seed_profile({"CameraView": {"RendererType": "1"},
                    "RawVideoDlg": {"Name": "@ByteArray(%s)" % escaped(video), "Width": "320", "Height": "240",
                                    "FourCC": "0", "Fps": "15", "Head": "0"}})
    s.start([document])
    title = s.x(["xdotool", "getwindowname", s.window]).strip()
    check(title == "bad\ufffd\ufffd.cam - Quarnel Camera Manager", "the caption shows the name: %r" % title)
    check(s.proc.poll() is None, "the document opened and the program runs:\n" + s.output())
    s.shot("byte-names-document")
    s.proc.send_signal(signal.SIGTERM)
    check(s.wait_exit() == 0, "the program ends with status 0")
    s.check_clean()
    # A document opened leaves the tree empty: the next run plays the raw file.
    s.start()
    s.play_simulator("byte-names-dialog")
    s.shot("byte-names-video")
    s.proc.send_signal(signal.SIGTERM)
    check(s.wait_exit() == 0, "the program ends with status 0")
    s.check_clean()
    with open(s.profile_path(), "rb") as stored:
        text = stored.read().decode("ascii")
    check("File1=@ByteArray(%s)" % escaped(document) in text, "the recent file keeps its bytes:\n" + text)
    check("Name=@ByteArray(%s)" % escaped(video) in text, "the raw video file keeps its bytes:\n" + text)


def escaped(name):
    """How the profile writes a name's bytes: printable ASCII as it is, the others as \\xNN."""
    return "".join(chr(b) if 0x20 <= b < 0x7F and b != 0x5C else "\\x%02x" % b for b in name)


def case_small_screen(s):
    s.start()
    x, y, w, h = s.geometry()
    s.shot("small-screen")
    screen_w, screen_h = (int(v) for v in s.screen.split("x"))
    check(x >= 0 and y >= 0 and x + w <= screen_w and y + h <= screen_h,
          "the window fits the %s screen: %dx%d at %d,%d" % (s.screen, w, h, x, y))
    s.proc.send_signal(signal.SIGTERM)
    check(s.wait_exit() == 0, "the program ends with status 0")


CASES = {
    "display_loss_idle_evr": lambda s: case_display_loss(s, "evr", False),
    "display_loss_idle_vmr9": lambda s: case_display_loss(s, "vmr9", False),
    "display_loss_idle_vmr7": lambda s: case_display_loss(s, "vmr7", False),
    "display_loss_playing_evr": lambda s: case_display_loss(s, "evr", True),
    "display_loss_playing_vmr9": lambda s: case_display_loss(s, "vmr9", True),
    "display_loss_playing_vmr7": lambda s: case_display_loss(s, "vmr7", True),
    "sigterm": lambda s: case_signal(s, "term"),
    "sigint": lambda s: case_signal(s, "int", "vmr7"),
    "sighup": lambda s: case_signal(s, "hup", "vmr9"),
    "sigterm_evr": lambda s: case_signal(s, "term", "evr"),
    "sigterm_idle": lambda s: case_signal(s, "term", "vmr7", playing=False),
    "second_signal": case_second_signal,
    "display_loss_under_dialog": lambda s: case_under_dialog(s, kill_server),
    "sigterm_under_dialog": lambda s: case_under_dialog(s, lambda session: session.proc.send_signal(signal.SIGTERM)),
    "small_screen": case_small_screen,
    "byte_names": case_byte_names,
}
for renderer in RENDERER_KEYS:
    for scale in ("1", "1.25", "1.5", "2"):
        CASES["scaled_%s_%s" % (renderer, scale)] = lambda s, r=renderer: case_scaled(s, r)
SCREENS = {"small_screen": "320x240"}


def scale_of(case):
    return float(case.rsplit("_", 1)[1]) if case.startswith("scaled_") else 1.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--rawgen", required=True)
    parser.add_argument("--shots")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed (scripts/setup.sh installs it)" % tool)
            return SKIP
    scale = scale_of(args.case)
    screen = SCREENS.get(args.case, "1024x768" if scale == 1.0 else "2200x1500")
    with Session(args.app, args.rawgen, args.shots, screen, scale) as s:
        try:
            CASES[args.case](s)
        except Failure as failure:
            print("FAILED: %s" % failure)
            if s.proc:
                sys.stderr.write(s.output()[-2000:])
            return 1
    print("passed: " + args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
