#!/usr/bin/python3
# Starts the camera simulator in a running Vidmo as a user does: a right click on "Camera
# Simulator" in the tree, "View Camera" from its menu, OK in the Raw Video File dialog (whose
# fields the profile already holds). Finds the tree entry through the accessibility bus and
# clicks with real X input. Prints the camera pane's place on the screen: "x y width height".
import subprocess
import sys
import time

import pyatspi


def find(acc, role, name, depth=0):
    if acc is None or depth > 12:
        return None
    try:
        if acc.getRoleName() == role and acc.name == name:
            return acc
        for i in range(acc.childCount):
            hit = find(acc.getChildAtIndex(i), role, name, depth + 1)
            if hit:
                return hit
    except Exception:
        return None
    return None


def vidmo():
    for app in pyatspi.Registry.getDesktop(0):
        if app and app.name == "Vidmo":
            return app
    return None


def wait_for(what, seconds=15):
    until = time.time() + seconds
    while time.time() < until:
        hit = what()
        if hit:
            return hit
        time.sleep(0.2)
    sys.exit("drive_vidmo: timed out waiting for " + what.__doc__)


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def simulator_entry():
    """the Camera Simulator entry"""
    app = vidmo()
    return app and find(app, "table cell", "Camera Simulator")


def splitter():
    """the main window's panes"""
    app = vidmo()
    return app and find(app, "split pane", "Panes")


def dialog():
    """the Raw Video File dialog"""
    app = vidmo()
    if not app:
        return None
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child and child.getRoleName() == "dialog":
            return child
    return None


def main():
    entry = wait_for(simulator_entry)
    x, y, w, h = extents(entry)
    xdotool("mousemove", str(x + min(w, 60) // 2), str(y + h // 2))
    xdotool("click", "3")
    time.sleep(0.5)
    xdotool("key", "v")
    wait_for(dialog)
    time.sleep(0.3)
    xdotool("key", "Return")
    until = time.time() + 5
    while dialog():
        if time.time() > until:
            sys.exit("drive_vidmo: the dialog refused its settings")
        time.sleep(0.2)
    panes = splitter()
    # The camera pane is the splitter's child right of the tree.
    best = None
    for i in range(panes.childCount):
        child = panes.getChildAtIndex(i)
        px, py, pw, ph = extents(child)
        if child.getRoleName() == "filler" and pw > 0 and (best is None or pw * ph > best[2] * best[3]):
            best = (px, py, pw, ph)
    xdotool("mousemove", "0", "0")
    print(*best)


if __name__ == "__main__":
    main()
