#!/usr/bin/env python3
"""The first-game page builds and plays as it stands: its scripts and builder, its command lines and the log it shows.

usage: first_game_test.py ROOT JAR LIBRARY_PATH WORK_DIRECTORY
"""
import os
import re
import shutil
import sys

from PIL import Image

from worked_page import commands, read_page, run, script_lines, write_files


def main(root, jar, libraries, work):
    page = read_page(root, "first_game.md")
    shutil.rmtree(work, ignore_errors=True)
    first = os.path.join(work, "first")
    write_files(page, first)
    for command in commands(page):
        run(command, root, work, jar, libraries)
    expected = re.findall(r"^    (lua \(Info\): .*)$", page, flags=re.M)
    log, found = script_lines(os.path.join(first, "data", "client.log"))
    if found != expected:
        print("the log's script lines are %r, not the page's %r" % (found, expected), file=sys.stderr)
        return 1
    # What the update copies out and the package lacks is named, as the page says.
    for missing in ("pack/databrief/", "pack/datadetail/ui.data", "res/audio/", "version/"):
        if "the package has no %s" % missing not in log:
            print("the log does not name the missing %s" % missing, file=sys.stderr)
            return 1
    # The still star stands at (-300, 0) in the scene: left of the window's centre, on the middle row.
    with Image.open(os.path.join(first, "shot.png")) as picture:
        red, green, blue = picture.convert("RGB").getpixel((180, 320))
    if not (red > 200 and 150 < green < 240 and blue < 100):
        print("the screenshot shows (%d, %d, %d) where the star stands" % (red, green, blue), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
