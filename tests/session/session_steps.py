"""Steps the session scripts share: how a case fails or is skipped, waiting for what the
application shows, a private X server, and the sanitizers' verdict on a run's log."""

import os
import subprocess
import sys
import time

SKIP = 77  # CTest's skip code
# Printed by the sanitizers when they find something.
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


def wait_until(probe, what, timeout=30.0):
    end = time.time() + timeout
    while time.time() < end:
        if probe():
            return
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what)


def start_xvfb(screen):
    """An X server of its own on the first free display, screen given as "WIDTHxHEIGHT": the
    server's process and the display's name."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", screen + "x24", "+extension",
                             "GLX", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def check_clean(text):
    """No sanitizer report in a run's output."""
    for mark in SANITIZER_MARKS:
        check(mark not in text, "the sanitizers found something:\n" + text[-4000:])
