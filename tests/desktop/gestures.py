"""Every command of the window reached by a person's own means: the mouse, the keyboard alone, and a
screen reader's actions, on the real window of a fresh start with an empty profile.

usage: gestures.py --app VIDMO --rawgen VIDMO-RAWGEN [--lang LANG] [--shots DIR] CASE"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import check, run_case  # noqa: E402

RENDERERS = ["EVR", "VMR-9", "VMR-7"]
# After a separator, the session's own items, which wait for a session to play.
SESSION_ITEMS = [("", False, False), ("Statistics", False, False), ("Save Picture...", False, False),
                 ("Record...", False, False), ("Send Video...", False, False)]


def renderer_type(profile):
    return profile.get("CameraView", "RendererType", fallback=None)


def camera_pane(d):
    """The camera pane's accessible object, found by role: the window's parts are named in the
    resources' language."""
    panes = d.find(role="split pane")
    check(panes is not None, "the window shows its panes")
    views = [panes.getChildAtIndex(i) for i in range(panes.childCount)]
    camera = [view for view in views if view.getRoleName() == "filler"]
    check(len(camera) == 1, "the camera pane beside the tree: %s" % [v.getRoleName() for v in views])
    return camera[0]


def pane(d):
    return d.extents(camera_pane(d))


def open_pane_menu_by_mouse(d):
    """A right click in the middle of the pane; the first item gets the mouse so that it is heard."""
    x, y, w, h = pane(d)
    d.forget()
    d.click(x + w // 2, y + h // 2, button=3)
    d.mouse_move(x + w // 2 + 30, y + h // 2 + 10)
    return d.wait_focus(role="menu item")


def case_pane_menu_mouse(d, lang):
    d.start()
    first = open_pane_menu_by_mouse(d)
    shown = d.items(first)
    d.shot("pane-menu-mouse-" + lang)
    check([name for name, _, _ in shown[:3]] == RENDERERS, "the pane's menu holds the renderers first: %s" % shown)
    check(shown[3:] == SESSION_ITEMS, "the session's items follow, disabled: %s" % shown)
    check(all(enabled for _, enabled, _ in shown[:3]), "all three renderers are enabled: %s" % shown)
    check([checked for _, _, checked in shown[:3]] == [True, False, False], "EVR alone is checked: %s" % shown)
    check(d.status_text() == "Use enhanced video renderer", "the prompt of the item under the mouse shows: %r"
          % d.status_text())
    x, y, w, h = d.extents(d.sibling(first, "VMR-9"))
    d.click(x + w // 2, y + h // 2)
    d.pump(0.5)
    check(d.status_text() in ("Ready", "就绪"), "the bar says Ready once the menu closed: %r" % d.status_text())
    # The pane is the active view now; the tree's menu still shows the entry's own states.
    entry = d.find("Camera Simulator")
    x, y, w, h = d.extents(entry)
    d.forget()
    d.click(x + 20, y + h // 2, button=3)
    d.mouse_move(x + 50, y + h // 2 + 12)
    item = d.wait_focus(role="menu item")
    d.shot("tree-menu-mouse-" + lang)
    shown = d.items(item)
    check(shown == [("View Camera", True, False), ("Property ...", True, False)],
          "the simulator's menu offers both commands: %s" % shown)
    d.keys("Escape")
    check(renderer_type(d.exit_by_keys()) == "1", "VMR-9 chosen with the mouse is stored")


def case_pane_menu_mnemonic(d, lang):
    d.start()
    open_pane_menu_by_mouse(d)
    d.keys("9")
    check(renderer_type(d.exit_by_keys()) == "1", "VMR-9 chosen by its mnemonic is stored")


def case_pane_menu_screen_reader(d, lang):
    d.start()
    # F6 to the pane, the Menu key, Down: the screen reader hears the first item.
    d.keys("F6")
    d.wait_focus(role="filler")
    d.keys("Menu")
    d.keys("Down")
    first = d.wait_focus("EVR", "menu item")
    d.shot("pane-menu-keyboard-" + lang)
    check(d.items(first) == [("EVR", True, True), ("VMR-9", True, False), ("VMR-7", True, False)] + SESSION_ITEMS,
          "the pane's menu from the keyboard: %s" % d.items(first))
    d.press(d.sibling(first, "VMR-9"))
    # The menu closes and the pane has the keyboard again.
    d.wait_focus(role="filler")
    check(renderer_type(d.exit_by_keys()) == "1", "VMR-9 chosen through its Press action is stored")


def arrow_to(d, entry):
    """Down through the tree until the screen reader announces entry."""
    for _ in range(8):
        d.keys("Down")
        if d.focus and d.focus[-1][0] == entry:
            d.forget()
            return
    raise AssertionError("Down never reached %r: %s" % (entry, [f[:2] for f in d.focus[-8:]]))


def moving(d, box, frames=4):
    """Whether the pane's picture changes between a few looks at it."""
    x, y, w, h = box
    looks = []
    for _ in range(frames):
        looks.append(d.pixels(x + 4, y + h // 2, w - 8, 2))
        d.pump(0.3)
    return len(set(looks)) > 1 and any(look.strip(b"\x00") for look in looks)


def stop_by_menu(d, box, opener):
    """View Camera chosen from the selected entry's menu, opened by the key opener, stops the
    video shown in box."""
    d.keys(opener, "Down")
    d.wait_focus("View Camera", "menu item")
    d.keys("Return")
    d.pump(1.0)
    check(not moving(d, box), "the video stopped")


def case_keyboard_only(d, lang, rawgen):
    video = os.path.join(d.home, "bars.yv12")
    import subprocess
    subprocess.run([rawgen, "--fourcc", "YV12", "--size", "320x240", "--frames", "60", video], check=True,
                   stdout=subprocess.DEVNULL)
    d.start()
    # The tree has the keyboard: down to the simulator and its menu.
    arrow_to(d, "Camera Simulator")
    d.keys("shift+F10")
    d.keys("Down")
    view = d.wait_focus("View Camera", "menu item")
    d.shot("tree-menu-keyboard-" + lang)
    check(d.status_text() == "View current selected camera", "the highlighted item's prompt: %r" % d.status_text())
    d.keys("Return")
    # The Raw Video File dialog: Tab to the file name, type it, and OK with Return.
    d.fill_file_name(video)
    d.pump(1.0)
    box = pane(d)
    d._wait(lambda: moving(d, box), "moving video in the pane")
    d.shot("keyboard-video-" + lang)
    # Stop it the same way.
    d.forget()
    stop_by_menu(d, box, "Menu")
    # F6 to the pane and another renderer, all from the keyboard.
    d.forget()
    d.keys("F6")
    d.wait_focus(role="filler")
    d.keys("shift+F10")
    d.keys("Down")
    d.wait_focus("EVR", "menu item")
    d.keys("9")
    check(renderer_type(d.exit_by_keys()) == "1", "VMR-9 chosen from the keyboard is stored")


def case_about_icon(d, lang):
    d.start()
    title = "About Vidmo" if lang.startswith("en") else "关于Vidmo"
    for attempt in range(3):
        d.menu_command("alt+h", "a")
        try:
            dialog = d._wait(lambda: d.find(title, "dialog"), "the About box", timeout=15)
            break
        except AssertionError:
            d.keys("Escape")
    else:
        raise AssertionError("timed out waiting for the About box")
    d.pump(0.5)
    x, y, w, h = d.extents(dialog)
    d.shot("about-" + lang)
    # The icon sits at the top left; its lens is a clear blue the dialog shows nowhere else.
    corner = d.pixels(x, y, min(w, 80), min(h, 80))
    blue = sum(1 for i in range(0, len(corner) - 2, 3)
               if corner[i] < 80 and 60 < corner[i + 1] < 130 and corner[i + 2] > 160)
    check(blue >= 20, "the About box shows the application's icon (%d blue pixels)" % blue)
    d.press(d.find("OK" if lang.startswith("en") else "确定", "push button", dialog))
    d._wait(lambda: d.find(title, "dialog") is None, "the About box to close")
    d.exit_by_keys()


def case_chinese_toolkit_texts(d, lang):
    d.start()
    arrow_to(d, "Camera Simulator")
    d.keys("Menu", "Down")
    item = d.wait_focus("View Camera", "menu item")
    check([name for name, _, _ in d.items(item)] == ["View Camera", "Property ..."],
          "the tree's menu reads the same in both languages")
    d.keys("Return")
    d.wait_focus()
    browse = d.find("Browse ...", "push button")
    check(browse is not None, "the Raw Video File dialog offers Browse ...")
    d.press(browse)
    d.wait_focus()
    d.pump(0.5)
    d.shot("file-dialog-" + lang)
    # The Raw Video File dialog keeps its own English buttons; the file dialog's are the toolkit's.
    cancel = d.find("取消", "push button")
    check(cancel is not None, "the file dialog's Cancel button speaks Chinese")
    d.keys("Escape")
    d._wait(lambda: d.find("取消", "push button") is None, "the file dialog to close")
    d.press(d.find("Cancel", "push button"))
    d._wait(lambda: d.find("Cancel", "push button") is None, "the Raw Video File dialog to close")
    d.exit_by_keys()


CASES = {
    "pane_menu_mouse": case_pane_menu_mouse,
    "pane_menu_mnemonic": case_pane_menu_mnemonic,
    "pane_menu_screen_reader": case_pane_menu_screen_reader,
    "keyboard_only": case_keyboard_only,
    "about_icon": case_about_icon,
    "chinese_toolkit_texts": case_chinese_toolkit_texts,
}


def main():
    return run_case(CASES, {"keyboard_only"}, lambda lang: lang.split(".")[0])


if __name__ == "__main__":
    sys.exit(main())
