#!/usr/bin/env python3
"""The binding generator's rewrites of its output: each one that finds its subject and matches nothing fails the
generation, naming the rewrite, and leaves no output behind.

    binding_rewrites_test.py GENERATOR SCRIPTS_DIR WORK_DIR

A rewrite is broken here by changing its pattern in a copy of the rules, as a change of the generator's output
would break it.
"""
import pathlib
import shutil
import subprocess
import sys

PACKAGE = """$#include "spot.h"

class Spot {
    Spot();
    ~Spot();
    void setName(const std::string& name);
    void setLabel(const char* label);
    const Spot& getSpot();
    int count(int value);
};
"""

# What the rules make of the package: each line is the work of one rewrite.
REWRITTEN = [
    "quellix::toBoundString(tolua_S,2,0)",
    "const quellix::BoundText label(tolua_S,2,0);",
    'quellix::pushBoundResult<Spot>(tolua_S,tolua_ret,"const Spot");',
    "quellix::deleteBound(tolua_S,self);",
    "Spot* self = quellix::collectedAt<Spot>(tolua_S);",
    "quellix::boundInteger<int>(tolua_S,2,0)",
]

# The rewrite, and the text of its pattern in the rules with what breaks it.
BROKEN = [
    ("string argument", '"tolua_tocppstring%("', '"tolua_tocppstring%(%("'),
    ("C text argument", '"\\n  const char%* ([%w_]+) = ', '"\\n  const  char%* ([%w_]+) = '),
    ("copied reference result", '"quellix::pushBound<([^>]+)>%(tolua_S,%(void%*%)&tolua_ret,"',
     '"quellix::pushBound<([^>]+)>%(tolua_S, %(void%*%)&tolua_ret,"'),
    ("bound delete", '"\\n  Mtolua_delete%(self%);"', '"\\n  Mtolua_delete%(self%) ;"'),
    ("collected object", '"(\\n%s*)([%w_:]+)%* self = %(%2%*%) tolua_tousertype', '"(\\n%s*)([%w_:]+)%* self = %(%2%*%)  tolua_tousertype'),
]


def generate(generator, rules, work):
    """Runs the generator over the package with the rules given; its exit code, its error text and its output."""
    work.mkdir(parents=True, exist_ok=True)
    (work / "bindings.lua").write_text(rules)
    shutil.copy(SCRIPTS / "binding_index.lua", work / "binding_index.lua")
    (work / "spot.pkg").write_text(PACKAGE)
    output = work / "spot_bindings.cpp"
    if output.exists():
        output.unlink()
    done = subprocess.run([generator, "-L", str(work / "bindings.lua"), "-n", "spot", "-o", str(output), "spot.pkg"],
                          cwd=work, capture_output=True, text=True, timeout=60)
    return done.returncode, done.stderr, output.read_text() if output.exists() else None


def main():
    global SCRIPTS
    generator, SCRIPTS, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    rules = (SCRIPTS / "bindings.lua").read_text()
    failures = []

    code, errors, output = generate(generator, rules, work / "whole")
    if code != 0 or output is None:
        failures.append("the rules as they stand fail: %s" % errors)
    else:
        failures += ["not rewritten: " + line for line in REWRITTEN if line not in output]

    for name, pattern, broken in BROKEN:
        if rules.count(pattern) != 1:
            failures.append("the pattern of '%s' is not once in the rules" % name)
            continue
        code, errors, output = generate(generator, rules.replace(pattern, broken), work / name.replace(" ", "_"))
        expected = "the rewrite '%s' matched nothing" % name
        if code == 0 or expected not in errors or output is not None:
            failures.append("a broken '%s' gives exit %d, %r and %s output" %
                            (name, code, errors.strip(), "no" if output is None else "an"))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
