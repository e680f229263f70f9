#!/usr/bin/env python3
"""Flags the `$` test written the wrong way round.

`contains(needle, hay)` (platform/core/strings.h) is true when needle occurs in hay, as the
runtime's `needle $ hay`. The usual test asks whether a field is one of a list of codes:
`contains(field, "FV|WD|EX")`. Written `contains("FV|WD|EX", field)` it asks whether the whole
list occurs in the field, which is always false. The same holds for `"3467" $ magazyn` in an
expression text.

A literal first argument is taken for such a list when it holds anything but letters: a
separator ("|", ",", ".", "_", ";", "/", a blank) or digits ("12", "3467"). A literal of letters
alone ("KOR", "FP") is a needle looked for in a longer text and is left alone.

Usage: contains_order.py [root]; prints each place as file:line and exits 1 when there is any.
"""
import os
import re
import sys

# contains( not preceded by a member access (json.contains, map.contains) or a longer name.
CALL = re.compile(r'(?<![\w.>])contains\(\s*"((?:[^"\\]|\\.)*)"\s*,')
# An expression text inside a C++ literal or a menu line: a quoted list right before `$`.
EXPR = re.compile(r"""(\\?["'])([\w|,.;/ ]+)\1[ \t]*\$[ \t]*[A-Za-z_(]""")
LIST = re.compile(r"[^A-Za-z]")
SKIP_DIRS = {".git", "build", "build-test", "build-release"}
SOURCES = (".cpp", ".h", ".menu")


def flagged(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    out = []
    for m in CALL.finditer(text):
        if LIST.search(m.group(1)):
            out.append((text.count("\n", 0, m.start()) + 1, m.group(0)))
    for m in EXPR.finditer(text):
        if LIST.search(m.group(2)):
            out.append((text.count("\n", 0, m.start()) + 1, m.group(0)))
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    found = 0
    for d, dirs, files in os.walk(root):
        dirs[:] = sorted(x for x in dirs if x not in SKIP_DIRS and not x.startswith("build"))
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(d, name)
            for line, what in flagged(path):
                print(f"{os.path.relpath(path, root)}:{line}: a list first in {what.strip()}")
                found += 1
    if found:
        print(f"{found} test(s) with the list first: the field goes first, contains(field, list)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
