#!/usr/bin/env python3
"""Starts the installed Zentriscal as the desktop menu does (the Exec and Path
of its installed menu entry) in an X server of its own, chooses Help, and
checks that the help viewer opens showing the installed help file. Keeps a
screenshot. Run after installing the package:

    xvfb-run -a -s "-screen 0 1280x800x24" packaging/check-installed.py [SCREENSHOT.png]
"""

import os
import shlex
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import e2e_real_window as e2e  # noqa: E402

ENTRY = "/usr/share/applications/zentriscal.desktop"


def entry_value(key):
    with open(ENTRY) as entry:
        for line in entry:
            if line.startswith(key + "="):
                return line.rstrip("\n").split("=", 1)[1]
    raise SystemExit(f"{ENTRY} has no {key}=")


def main():
    screenshot = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "installed-help.png")
    # Started from the menu with no file: the entry's field codes (%f) drop out.
    command = [word for word in shlex.split(entry_value("Exec")) if not word.startswith("%")]
    folder = entry_value("Path")
    if not os.path.isfile(os.path.join(folder, "zentr.HLP")):
        raise SystemExit(f"the menu entry's folder {folder} holds no zentr.HLP")
    print(f"starting {command} in {folder}, as the menu entry says")
    program = subprocess.Popen(command, cwd=folder, env=dict(os.environ, QT_QPA_PLATFORM="xcb"))
    try:
        main_id = e2e.visible_window("Zentriscal")
        e2e.xdotool("windowmove", "--sync", main_id, 0, 0)
        e2e.xdotool("windowsize", "--sync", main_id, *e2e.SCREEN)
        time.sleep(1.0)
        window = e2e.MainWindow(main_id, e2e.Screen(screenshot))
        window.choose("Help")
        viewer = e2e.visible_window("Zentriscal Help")
        time.sleep(1.0)
        e2e.Screen(screenshot)
        print(f"the help viewer opened (window {viewer}); screenshot {screenshot}")
    finally:
        program.kill()
        program.wait()


if __name__ == "__main__":
    main()
