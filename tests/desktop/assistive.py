"""The window as a screen reader reads and drives it through the accessibility bus, under a window
manager: actions answered at once, menus that close, the tree's rows, the names and states read
before anything is opened, and the folders the file dialogs start in.

usage: assistive.py --app VIDMO --rawgen VIDMO-RAWGEN [--lang LANG] [--shots DIR] CASE"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_session import check, run_case  # noqa: E402
from gestures import arrow_to  # noqa: E402


def state(name):
    """An accessibility state by name; the client is loaded once the session's bus is up."""
    return getattr(desktop_session.pyatspi, "STATE_" + name)

# An action that opens a dialog is answered before the dialog runs.
ANSWER_BOUND_S = 1.0
PARTS = {
    "en": {"Menu Bar": "menu bar", "Toolbar": "tool bar", "Status Bar": "status bar", "Message": "label",
           "Panes": "split pane", "Cameras": "tree", "Camera view": "filler"},
    "zh": {"菜单栏": "menu bar", "工具栏": "tool bar", "状态栏": "status bar", "消息": "label",
           "窗格": "split pane", "摄像头": "tree", "摄像头视图": "filler"},
}
TEXTS = {
    "en": {"about": "About Vidmo...", "about_box": "About Vidmo", "ok": "OK", "open": "Open...",
           "save_as": "Save As...", "new": "New", "file": "File", "view": "View", "toolbar": "Toolbar",
           "toolbar_bar": "Toolbar", "status_bar": "Status Bar", "edit": ["Undo", "Cut", "Copy", "Paste"]},
    # The Chinese items keep their mnemonic in brackets, as they show it.
    "zh": {"about": "关于Vidmo(A)...", "about_box": "关于Vidmo", "ok": "确定", "open": "打开(O)...",
           "save_as": "另存为(A)...", "new": "新建(N)", "file": "文件(F)", "view": "视图(V)",
           "toolbar": "工具栏(T)", "toolbar_bar": "工具栏", "status_bar": "状态栏(S)",
           "edit": ["撤消(U)", "剪切(T)", "复制(C)", "粘贴(P)"]},
}


def menu_item(d, name):
    item = d.find(name, "menu item")
    check(item is not None, "the menu item %r is on the bus before its menu opens" % name)
    return item


def pressed_quickly(d, item):
    took = d.act(item, "Press")
    check(took < ANSWER_BOUND_S, "Press on %r was answered in %.2f s" % (item.name, took))
    return took


def case_press_answers_at_once(d, lang):
    """About, Save As and Open from their Press actions: each call returns while its dialog opens."""
    t = TEXTS[lang]
    d.start()
    took = pressed_quickly(d, menu_item(d, t["about"]))
    about = d._wait(lambda: d.find(t["about_box"], "dialog"), "the About box")
    d.shot("press-about-" + lang)
    ok = d.find(t["ok"], "push button", about)
    check(d.act(ok, "Press") < ANSWER_BOUND_S, "Press on OK is answered at once")
    d.wait_no_dialog()
    print("About: Press answered in %.3f s" % took)
    for name in (t["save_as"], t["open"]):
        took = pressed_quickly(d, menu_item(d, name))
        d.wait_dialog("the file dialog of " + name)
        d.pump(0.5)
        d.keys("Escape")
        d.wait_no_dialog()
        print("%s: Press answered in %.3f s" % (name, took))
    d.exit_by_keys()


def showing(accessible):
    return accessible.getState().contains(state("SHOWING"))


def case_pressed_menu_closes(d, lang):
    """ShowMenu on View, Press on Toolbar: the toolbar goes and the menu closes; the same again
    brings the toolbar back."""
    t = TEXTS[lang]
    d.start()
    view = menu_item(d, t["view"])
    toolbar_item = menu_item(d, t["toolbar"])
    popup = toolbar_item.parent
    bar = d.find(t["toolbar_bar"], "tool bar")
    for shown_after in (False, True):
        d.act(view, "ShowMenu")
        d._wait(lambda: showing(popup), "the View menu to open")
        d.shot("menu-open-%s-%s" % (lang, "off" if shown_after else "on"))
        pressed_quickly(d, toolbar_item)
        d._wait(lambda: not showing(popup), "the View menu to close after Press", timeout=4)
        d._wait(lambda: showing(bar) == shown_after, "the toolbar %s" % ("back" if shown_after else "gone"))
    d.shot("menu-closed-" + lang)
    d.exit_by_keys()


def row_is_highlighted(d, row):
    """Whether the row shows the selection colour on screen."""
    x, y, w, h = d.extents(row)
    r, g, b = d.pixels(x + w - 4, y + h // 2, 1, 1)
    return b > 150 and r < 110


def case_tree_rows(d, lang):
    """The tree offers its rows alone, and Toggle on a row selects that row's entry."""
    d.start()
    tree = d.find("Cameras" if lang == "en" else "摄像头", "tree")
    rows = [tree.getChildAtIndex(i) for i in range(tree.childCount)]
    check([row.getRoleName() for row in rows].count("table column header") == 0, "no header among the rows")
    check(rows[0].name == "Local Cameras" and rows[1].name == "Camera Simulator",
          "the rows start with the roots' first entries: %s" % [row.name for row in rows])
    for target in (1, 3, 0):
        d.act(rows[target], "Toggle")
        d._wait(lambda: d.has(rows[target], state("SELECTED")), "%s selected" % rows[target].name)
        others = [row.name for i, row in enumerate(rows) if i != target and d.has(row, state("SELECTED"))]
        check(not others, "Toggle on %s selects it alone, not %s" % (rows[target].name, others))
        d._wait(lambda: row_is_highlighted(d, rows[target]), "%s highlighted on screen" % rows[target].name, 5)
        check(not row_is_highlighted(d, rows[(target + 1) % 3]), "one row highlighted")
        d.shot("tree-toggle-%d-%s" % (target, lang))
    d.exit_by_keys()


def case_facts_before_opening(d, lang):
    """What a screen reader reads without opening anything: menu states and names, the parts'
    names in the resources' language, the indicators, one focused object while a dialog is up."""
    t = TEXTS[lang]
    d.start()
    for name in t["edit"]:
        check(not d.has(menu_item(d, name), state("ENABLED")), "%s reads disabled" % name)
    new = menu_item(d, t["new"])
    check(new.queryAction().getKeyBinding(0) == "Ctrl+N", "New's key binding is its shortcut: %r"
          % new.queryAction().getKeyBinding(0))
    for name in (t["toolbar"], t["status_bar"]):
        check(d.has(menu_item(d, name), state("CHECKED")), "%s reads checked" % name)
    for name, role in PARTS[lang].items():
        check(d.find(name, role) is not None, "the %s is named %r" % (role, name))
    status = d.find(list(PARTS[lang])[2], "status bar")
    indicators = [status.getChildAtIndex(i) for i in range(status.childCount)]
    named = [label.name for label in indicators if label is not None and label.getRoleName() == "label"]
    check(named.count("CAP") + named.count("NUM") + named.count("SCRL") == 0,
          "blank indicators are not announced: %s" % named)
    # Caps Lock pressed alone (xdotool's clearing of modifiers would undo it).
    subprocess.run(["xdotool", "key", "Caps_Lock"], check=True)
    d._wait(lambda: d.find("CAP", "label", status) is not None, "CAP announced once it shows")
    d.shot("caps-on-" + lang)
    subprocess.run(["xdotool", "key", "Caps_Lock"], check=True)
    d._wait(lambda: d.find("CAP", "label", status) is None, "CAP gone once blank")
    # A dialog opened from the keyboard holds the one focused object.
    cell = d.find("Local Cameras")
    check(d.has(cell, state("FOCUSED")), "the tree's current row reads focused at first")
    d.menu_command("alt+h", "a")
    about = d._wait(lambda: d.find(t["about_box"], "dialog"), "the About box")
    ok = d.find(t["ok"], "push button", about)
    d._wait(lambda: d.has(ok, state("FOCUSED")), "OK focused")
    check(not d.has(cell, state("FOCUSED")), "the tree's row is not focused beside the dialog's button")
    d.keys("Return")
    d.wait_no_dialog()
    d._wait(lambda: d.has(cell, state("FOCUSED")), "the row focused again once the box closed")
    d.exit_by_keys()


def file_dialog_lists(d, dialog, name):
    return d.find(name, None, dialog) is not None


def case_file_dialog_folders(d, lang):
    """Save As into a folder; then Open starts there (the document's folder), and after New
    still there (the last folder, from the profile). The recent file reads before File opens."""
    t = TEXTS[lang]
    folder = os.path.join(d.home, "documents")
    os.makedirs(folder)
    saved = os.path.join(folder, "first.cam")
    d.start()
    pressed_quickly(d, menu_item(d, t["save_as"]))
    d.wait_dialog("the Save As dialog")
    d.pump(0.5)
    d.keys("ctrl+a")
    d.type(saved)
    d.keys("Return")
    d._wait(lambda: d.caption() == "first.cam - Quarnel Camera Manager", "the caption of the saved document")
    check(os.path.exists(saved), "the document was written")
    recent = d._wait(lambda: d.find("1 " + saved, "menu item"), "the recent file on the bus, File closed")
    check(d.has(recent, state("ENABLED")), "the recent file reads enabled")
    for step in ("document's folder", "last folder"):
        pressed_quickly(d, menu_item(d, t["open"]))
        dialog = d.wait_dialog("the Open dialog")
        d._wait(lambda: file_dialog_lists(d, dialog, "first.cam"), "Open listing the %s" % step, timeout=10)
        d.shot("open-in-%s-%s" % (step.split("'")[0].split()[0], lang))
        d.keys("Escape")
        d.wait_no_dialog()
        if step == "document's folder":
            # New by its accelerator: the document has no folder any more.
            d.keys("ctrl+n")
            d._wait(lambda: d.caption() != "first.cam - Quarnel Camera Manager", "New to take the document")
    profile = d.exit_by_keys()
    check(profile.get("FileDialog", "LastFolder", fallback=None) == folder, "the last folder is in the profile")


def case_browse_folder(d, lang, rawgen):
    """Browse in the Raw Video File dialog starts at its current file's folder."""
    videos = os.path.join(d.home, "videos")
    os.makedirs(videos)
    video = os.path.join(videos, "bars.yv12")
    subprocess.run([rawgen, "--fourcc", "YV12", "--size", "176x144", "--frames", "4", video], check=True,
                   stdout=subprocess.DEVNULL)
    d.start()
    arrow_to(d, "Camera Simulator")
    d.keys("shift+F10", "Down")
    d.wait_focus("View Camera", "menu item")
    d.keys("Return")
    raw = d.wait_dialog("the Raw Video File dialog")
    name = d._wait(lambda: d.find("File Name", None, raw), "the file name field")
    name.queryEditableText().setTextContents(video)
    browse = d.find("Browse ...", "push button", raw)
    pressed_quickly(d, browse)
    chooser = d._wait(lambda: next((x for x in d.dialogs() if x.name != raw.name), None), "the file dialog")
    d._wait(lambda: file_dialog_lists(d, chooser, "bars.yv12"), "Browse listing the file's folder", timeout=10)
    d.shot("browse-folder-" + lang)
    d.keys("Escape")
    d._wait(lambda: len(d.dialogs()) == 1, "the file dialog to close")
    d.act(d.find("Cancel", "push button", raw), "Press")
    d.wait_no_dialog()
    d.exit_by_keys()


CASES = {
    "press_answers_at_once": case_press_answers_at_once,
    "pressed_menu_closes": case_pressed_menu_closes,
    "tree_rows": case_tree_rows,
    "facts_before_opening": case_facts_before_opening,
    "file_dialog_folders": case_file_dialog_folders,
    "browse_folder": case_browse_folder,
}


def main():
    return run_case(CASES, {"browse_folder"}, lambda lang: lang.split("_")[0])


if __name__ == "__main__":
    sys.exit(main())
