#!/usr/bin/env python3
"""Every Lua example of the scripting page is a piece of the sample's scripts, which the sample's CI run plays.

An example's first line names its file ("-- sample/game/scripts/field.lua"); the lines after it must stand in that
file, in order and one after the other, as they are written there.
usage: examples_test.py ROOT
"""
import os
import re
import sys


def examples(page):
    return re.findall(r"^```lua\n(.*?)^```$", page, flags=re.M | re.S)


def main(root):
    with open(os.path.join(root, "docs", "scripting.md"), encoding="utf-8") as file:
        found = examples(file.read())
    failures = []
    for number, example in enumerate(found, 1):
        first, *lines = example.rstrip("\n").split("\n")
        source = re.fullmatch(r"-- (\S+\.lua)", first)
        if not source or not lines:
            failures.append("example %d names no script on its first line: %r" % (number, first))
            continue
        try:
            with open(os.path.join(root, source.group(1)), encoding="utf-8") as file:
                script = file.read().split("\n")
        except OSError as error:
            failures.append("example %d: %s" % (number, error))
            continue
        if not any(script[at:at + len(lines)] == lines for at in range(len(script))):
            failures.append("example %d is not a piece of %s as it stands" % (number, source.group(1)))
    if not found:
        failures.append("the page has no examples")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
