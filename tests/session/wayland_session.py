"""The real Vidmo binary as a native Wayland client of a headless compositor (sway), driven from
the keyboard (wtype) and looked at through screenshots (grim): each renderer plays in the pane at
the output's scale, and no window of the application's but the main window and its dialog ever
appears. The compositor refuses to run as root: as root, both run as an unprivileged user."""

import argparse
import glob
import json
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session_steps import Failure, check, check_clean, skip, wait_until  # noqa: E402

RENDERERS = {"evr": "0", "vmr9": "1", "vmr7": "2"}
OUTPUT = (1280, 800)


class Compositor:
    """A headless sway with its own runtime folder, and the application run on it."""

    def __init__(self, app, rawgen, scale, shots):
        self.app = app
        self.rawgen = rawgen
        self.scale = scale
        self.shots = shots
        self.home = tempfile.mkdtemp(prefix="vidmo-wayland-")
        os.chmod(self.home, 0o755)
        self.runtime = os.path.join(self.home, "runtime")
        self.config = os.path.join(self.home, "config")
        self.user = None
        if os.getuid() == 0:
            self.user = pwd.getpwnam("nobody")
        self.sway = None
        self.proc = None

    def own(self, *paths):
        if self.user:
            for path in paths:
                os.chown(path, self.user.pw_uid, self.user.pw_gid)

    def command(self, argv):
        """argv run as the session's user, with the session's environment only."""
        if not self.user:
            return argv
        return ["setpriv", "--reuid=%d" % self.user.pw_uid, "--regid=%d" % self.user.pw_gid, "--clear-groups",
                "--"] + argv

    def env(self):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
               "XDG_CONFIG_HOME": self.config, "LANG": "C.UTF-8",
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1",
               "QT_QPA_PLATFORM": "wayland"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        sockets = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
        if sockets:
            env["SWAYSOCK"] = sockets[0]
        # The compositor names its socket itself, in the runtime folder.
        displays = [name for name in os.listdir(self.runtime) if name.startswith("wayland-")
                    and not name.endswith(".lock")] if os.path.isdir(self.runtime) else []
        if displays:
            env["WAYLAND_DISPLAY"] = displays[0]
        return env

    def __enter__(self):
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(os.path.join(self.config, "Quarnel"))
        sway_config = os.path.join(self.home, "sway.conf")
        with open(sway_config, "w") as out:
            # The mode in device pixels, so the desktop keeps the same logical size at every scale.
            mode = (round(OUTPUT[0] * float(self.scale)), round(OUTPUT[1] * float(self.scale)))
            out.write("output HEADLESS-1 resolution %dx%d scale %s\n" % (mode[0], mode[1], self.scale))
            out.write("default_border none\nfocus_on_window_activation focus\n")
        self.own(self.runtime, self.config, os.path.join(self.config, "Quarnel"), sway_config)
        # A build the session's user cannot reach (a checkout under root's home) runs from a copy.
        if self.user and subprocess.run(self.command(["test", "-x", self.app])).returncode != 0:
            copy = os.path.join(self.home, "vidmo")
            shutil.copy2(self.app, copy)
            os.chmod(copy, 0o755)
            self.app = copy
        self.sway_log = open(os.path.join(self.home, "sway.log"), "wb")
        env = self.env()
        self.sway = subprocess.Popen(self.command(["sway", "-c", sway_config]), env=env,
                                     stdout=self.sway_log, stderr=subprocess.STDOUT)
        wait_until(lambda: "WAYLAND_DISPLAY" in self.env() and "SWAYSOCK" in self.env(), "the compositor", 20)
        # A headless seat has a keyboard only while a virtual one exists: this one lasts for the
        # whole run, so the application has its keyboard from the start.
        self.keyboard = subprocess.Popen(self.command(["wtype", "-s", "600000"]), env=self.env())
        wait_until(lambda: b"keyboard" in self.run(["swaymsg", "-t", "get_seats"]).stdout, "the seat's keyboard", 10)
        return self

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if getattr(self, "keyboard", None) and self.keyboard.poll() is None:
            self.keyboard.kill()
            self.keyboard.wait()
        if self.sway and self.sway.poll() is None:
            self.sway.terminate()
            self.sway.wait()
        self.sway_log.close()
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    def run(self, argv, **kwargs):
        return subprocess.run(self.command(argv), env=self.env(), capture_output=True, timeout=20, **kwargs)

    def windows(self):
        """The compositor's top-level windows: (title, app_id, rectangle)."""
        tree = json.loads(self.run(["swaymsg", "-t", "get_tree"], check=True).stdout)
        found = []

        def walk(node):
            if node.get("pid") is not None:
                found.append((node.get("name"), node.get("app_id"), node.get("rect")))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(tree)
        return found

    def keys(self, *args):
        self.run(["wtype"] + list(args), check=True)
        time.sleep(0.3)

    def grab(self, x, y, w, h):
        """The output's pixels of a rectangle in logical coordinates, as PPM bytes."""
        return self.run(["grim", "-t", "ppm", "-g", "%d,%d %dx%d" % (x, y, w, h), "-"], check=True).stdout

    def shot(self, name):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            png = self.run(["grim", "-"], check=True).stdout
            with open(os.path.join(self.shots, name + ".png"), "wb") as out:
                out.write(png)

    def start(self, renderer):
        video = os.path.join(self.home, "bars.yv12")
        subprocess.run([self.rawgen, "--fourcc", "YV12", "--size", "320x240", "--frames", "60", video],
                       check=True, stdout=subprocess.DEVNULL)
        profile = os.path.join(self.config, "Quarnel", "Vidmo.conf")
        with open(profile, "w") as out:
            out.write("[CameraView]\nRendererType=%s\n\n[RawVideoDlg]\nName=%s\nWidth=320\nHeight=240\n"
                      "FourCC=0\nFps=15\nHead=0\n" % (RENDERERS[renderer], video))
        self.own(profile)
        self.log = os.path.join(self.home, "vidmo.log")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen(self.command([self.app]), env=self.env(), stdout=log,
                                         stderr=subprocess.STDOUT)
        wait_until(lambda: any(title and "Quarnel Camera Manager" in title for title, _, _ in self.windows()),
                  "the main window")
        time.sleep(1.0)

    def output(self):
        with open(self.log, errors="replace") as log:
            return log.read()


def moving(c, box):
    looks = set()
    for _ in range(4):
        looks.add(c.grab(*box))
        time.sleep(0.25)
    return len(looks) > 1


def check_pane(c, window, shot):
    """The picture plays in the pane of the window at (x, y, width, height), black bars beside it."""
    x, y, width, height = window
    # The picture's box, in logical coordinates: right of the tree and its splitter, between the
    # bars, inside the 3-pixel band the pane keeps for its focus frame.
    pane = (x + 207, y + 56, width - 207 - 3, height - 56 - 26)
    picture_w = pane[3] * 4 // 3
    check(pane[2] - picture_w > 16, "the pane is wider than the picture: %s" % (pane,))
    left = pane[0] + (pane[2] - picture_w) // 2
    lower_right = (left + picture_w // 2, pane[1] + pane[3] * 7 // 8, picture_w // 2 - 8, 2)
    wait_until(lambda: moving(c, lower_right), "moving video in the lower right of the pane")
    c.shot(shot)
    for edge in (pane[0] + 2, pane[0] + pane[2] - 4):
        column = c.grab(edge, pane[1] + 4, 2, pane[3] - 8)
        pixels = column[column.index(b"255\n") + 4:]
        check(pixels.strip(b"\x00") == b"", "the bar at x=%d is black" % edge)


def case_play(c, renderer):
    c.start(renderer)
    titles = c.windows()
    check(all(app_id == "vidmo" for _, app_id, _ in titles), "the windows' app_id is vidmo: %s" % titles)
    # The tree has the keyboard: down to the simulator, its menu, View Camera, and OK.
    c.keys("-k", "Down")
    c.keys("-M", "shift", "-k", "F10", "-m", "shift")
    c.keys("v")
    wait_until(lambda: any(title == "Raw Video File" for title, _, _ in c.windows()), "the Raw Video File dialog")
    c.keys("-k", "Return")
    wait_until(lambda: all(title != "Raw Video File" for title, _, _ in c.windows()), "the dialog to close")
    check_pane(c, (0, 0) + OUTPUT, "wayland-%s-scale-%s" % (renderer, c.scale))
    # Floating at another size, the picture follows the pane.
    c.run(["swaymsg", "[app_id=vidmo] floating enable, resize set 1000 560, move position 40 60"], check=True)
    wait_until(lambda: any(rect["width"] == 1000 for _, _, rect in c.windows()), "the window at its new size")
    time.sleep(0.5)
    rect = c.windows()[0][2]
    check_pane(c, (rect["x"], rect["y"], rect["width"], rect["height"]), "wayland-%s-scale-%s-resized"
               % (renderer, c.scale))
    titles = c.windows()
    check([title for title, _, _ in titles] == ["Untitled - Quarnel Camera Manager"],
          "the main window is the application's only window: %s" % titles)
    c.proc.send_signal(signal.SIGTERM)
    try:
        status = c.proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("the application did not end")
    check(status == 0, "the program ends with status 0: %d" % status)
    check_clean(c.output())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--rawgen", required=True)
    parser.add_argument("--shots")
    parser.add_argument("--scale", default="1")
    parser.add_argument("renderer", choices=sorted(RENDERERS))
    args = parser.parse_args()
    for tool in ("sway", "swaymsg", "grim", "wtype"):
        if not shutil.which(tool):
            skip(tool + " is not installed (scripts/setup.sh installs it)")
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland*"):
        skip("the toolkit's Wayland platform is not installed (qt6-wayland)")
    if os.getuid() == 0 and not shutil.which("setpriv"):
        skip("setpriv is needed to run the compositor as an unprivileged user")
    with Compositor(args.app, args.rawgen, args.scale, args.shots) as c:
        try:
            case_play(c, args.renderer)
        except Failure as failure:
            c.shot("failed-wayland-%s-scale-%s" % (args.renderer, args.scale))
            print("FAILED: %s" % failure)
            if c.proc:
                sys.stderr.write(c.output()[-2000:])
            return 1
    print("passed: %s at scale %s" % (args.renderer, args.scale))
    return 0


if __name__ == "__main__":
    sys.exit(main())
