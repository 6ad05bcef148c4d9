"""The keyboard alone, with one renderer, under a window manager: the renderer chosen from the
pane's menu, the simulator viewed and stopped from the tree's menu, and the pane's menu again
after the stop. No mouse event and no focus move come from the test; the screen reader hears
the pane by its name, and the screen shows a frame round the picture while the pane has the keys.

usage: keyboard_road.py --app VIDMO --rawgen VIDMO-RAWGEN [--lang LANG] [--shots DIR] RENDERER"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import Desktop, arguments, check, report  # noqa: E402
from gestures import arrow_to, moving, renderer_type, stop_by_menu  # noqa: E402

MNEMONICS = {"EVR": "e", "VMR-9": "9", "VMR-7": "7"}
STORED = {"EVR": "0", "VMR-9": "1", "VMR-7": "2"}
NAMES = {
    "en": ("Camera view", "Camera view: Camera Simulator, playing"),
    "zh": ("摄像头视图", "摄像头视图：Camera Simulator，正在播放"),
}


def pane_menu_by_keys(d, opener):
    """The pane's menu from the keyboard: its first item is heard after Down."""
    d.forget()
    d.keys(opener)
    d.keys("Down")
    return d.wait_focus("EVR", "menu item")


def framed(d, box):
    """Whether the pane's outer band shows the highlight colour on all four sides."""
    x, y, w, h = box
    sides = [d.pixels(x, y + h // 2, 1, 1), d.pixels(x + w - 1, y + h // 2, 1, 1),
             d.pixels(x + w // 2, y, 1, 1), d.pixels(x + w // 2, y + h - 1, 1, 1)]
    return all(b > 150 and r < 110 and b > r + 60 for r, g, b in sides)


def run(d, lang, rawgen, renderer):
    idle_name, playing_name = NAMES[lang]
    video = os.path.join(d.home, "bars.yv12")
    subprocess.run([rawgen, "--fourcc", "YV12", "--size", "320x240", "--frames", "60", video], check=True,
                   stdout=subprocess.DEVNULL)
    d.start()
    # The renderer, from the pane's menu.
    d.keys("F6")
    pane = d.wait_focus(idle_name, "filler")
    box = d.extents(pane)
    pane_menu_by_keys(d, "shift+F10")
    d.keys(MNEMONICS[renderer])
    d.forget()
    d.keys("F6")
    d.wait_focus(role=("tree", "table cell"))
    # View the simulator from the tree's menu, filling the Raw Video File dialog by keys.
    arrow_to(d, "Camera Simulator")
    d.keys("shift+F10", "Down")
    d.wait_focus("View Camera", "menu item")
    d.keys("Return")
    d.fill_file_name(video)
    d._wait(lambda: moving(d, box), "moving video in the pane")
    d.pump(0.5)
    check(not framed(d, box), "no focus frame while the tree has the keys")
    d.shot("pane-unfocused-%s-%s" % (renderer, lang))
    d.forget()
    d.keys("F6")
    d.wait_focus(playing_name, "filler")
    d._wait(lambda: framed(d, box), "the focus frame round the playing picture", timeout=5)
    d.shot("pane-focused-%s-%s" % (renderer, lang))
    # Back to the tree, and stop from its menu.
    d.forget()
    d.keys("F6")
    d.wait_focus("Camera Simulator")
    stop_by_menu(d, box, "shift+F10")
    # After the stop the pane's menu answers both keys, and the pane is named idle again.
    d.forget()
    d.keys("F6")
    d.wait_focus(idle_name, "filler")
    d._wait(lambda: framed(d, box), "the focus frame round the idle pane", timeout=5)
    d.shot("pane-focused-stopped-%s-%s" % (renderer, lang))
    first = pane_menu_by_keys(d, "shift+F10")
    shown = d.items(first)
    # The renderer items come first; the session's own items follow, disabled while nothing plays.
    check([checked for _, _, checked in shown[:len(MNEMONICS)]] == [r == renderer for r in MNEMONICS],
          "the pane's menu checks %s: %s" % (renderer, shown))
    check(not any(enabled for _, enabled, _ in shown[len(MNEMONICS):]),
          "the session's items are disabled when idle: %s" % (shown,))
    d.keys("Escape")
    d.wait_focus(idle_name, "filler")
    pane_menu_by_keys(d, "Menu")
    d.keys("Escape")
    d.wait_focus(idle_name, "filler")
    check(renderer_type(d.exit_by_keys()) == STORED[renderer], "%s is stored" % renderer)


def main():
    parser = arguments(rawgen_required=True)
    parser.add_argument("renderer", choices=sorted(MNEMONICS))
    args = parser.parse_args()
    lang = args.lang.split("_")[0]
    with Desktop(args.app, args.lang, args.shots) as d:
        if not report(d, "failed-road-%s-%s" % (args.renderer, lang),
                      lambda: run(d, lang, args.rawgen, args.renderer)):
            return 1
    print("passed: keyboard road with " + args.renderer)
    return 0


if __name__ == "__main__":
    sys.exit(main())
