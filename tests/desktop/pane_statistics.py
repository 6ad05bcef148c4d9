"""The camera pane's statistics as a person and a screen reader meet them: the simulator played
from the keyboard, "Statistics" chosen from the pane's menu by its mnemonic, the band drawn over
the picture and the same text read as the pane's description through AT-SPI."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import Desktop, arguments, check, report  # noqa: E402
from gestures import arrow_to, camera_pane, moving, pane  # noqa: E402

# What the band's lines begin with in each language.
RATES = {"en_US": "received ", "zh_CN": "接收 "}
PROMPTS = {"en_US": ("Statistics", "Show or hide the statistics over the picture"),
           "zh_CN": ("统计信息(S)", "显示或隐藏画面上的统计信息")}


def play_simulator(d, video):
    arrow_to(d, "Camera Simulator")
    d.keys("shift+F10")
    d.keys("Down")
    d.wait_focus(role="menu item")
    d.keys("Return")
    d.fill_file_name(video)
    d.pump(1.0)


def run(d, lang, rawgen):
    video = os.path.join(d.home, "bars.yv12")
    subprocess.run([rawgen, "--fourcc", "YV12", "--size", "320x240", "--frames", "60", video], check=True,
                   stdout=subprocess.DEVNULL)
    d.start()
    play_simulator(d, video)
    box = pane(d)
    d._wait(lambda: moving(d, box), "moving video in the pane")
    d.forget()
    d.keys("F6")
    d.wait_focus(role="filler")
    d.keys("shift+F10")
    d.keys("Down")
    # The renderers are locked while a camera plays: the first item to take the keyboard is the
    # band's own, its prompt in the status bar.
    first = d.wait_focus(role="menu item")
    check(first.name == PROMPTS[lang][0], "the first enabled item: %r" % first.name)
    check(d.status_text() == PROMPTS[lang][1], "its prompt shows: %r" % d.status_text())
    d.keys("s")
    description = d._wait(lambda: RATES[lang] in (camera_pane(d).description or "") and camera_pane(d).description,
                          "the statistics as the pane's description")
    lines = description.split("\n")
    check(lines[0].startswith("Camera Simulator  320x240 YUY2"), "the first line names the stream: %r" % lines)
    check(lines[1].startswith(RATES[lang]), "the second gives the rates: %r" % lines)
    # The 4:3 picture is fitted inside the 3-pixel band of the pane's focus frame; the band of
    # text sits at its top left, 4 pixels in, and darkens whatever the picture has there.
    x, y, w, h = box
    inner_w, inner_h = w - 6, h - 6
    picture_w, picture_h = min(inner_w, inner_h * 4 // 3), min(inner_h, inner_w * 3 // 4)
    left, top = x + 3 + (inner_w - picture_w) // 2, y + 3 + (inner_h - picture_h) // 2
    d.pump(1.5)
    d.shot("statistics-" + lang)
    r, g, b = d.pixels(left + 6, top + 6, 1, 1)
    check(max(r, g, b) < 150, "the band darkens the picture's top left: %s" % ((r, g, b),))
    check(renderer_profile(d.exit_by_keys()) == "1", "the statistics switch is remembered")


def renderer_profile(profile):
    return profile.get("CameraView", "Statistics", fallback=None)


def main():
    parser = arguments(rawgen_required=True)
    args = parser.parse_args()
    lang = args.lang.split(".")[0]
    with Desktop(args.app, args.lang, args.shots) as d:
        if not report(d, "failed-statistics-" + lang, lambda: run(d, lang, args.rawgen)):
            return 1
    print("passed: statistics " + lang)
    return 0


if __name__ == "__main__":
    sys.exit(main())
