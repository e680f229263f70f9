#!/usr/bin/env python3
"""Checks that every area includes only the areas below it in the declared order.

The order is `layers.txt` at the top of the checkout: one area a line, lowest first, its folder
(`platform/<layer>` for a layer of the platform, else a top-level folder) followed by what it
holds. A source of an area (a .cpp or .h below its folder) may write `#include "<area>/..."`
only for its own area or one listed above it in the file (lower in the program). The tests, the
benchmarks and the build's own folders belong to no area and may include anything.

A line `allow <file> <area>` lets one file still include one area against the order while the
areas are being put in order; an allowance that nothing needs any more is an error too, so the
list can only shrink.

ARCHITECTURE.md shows the order as a table between the marks `<!-- layers -->` and
`<!-- /layers -->`; it is made from `layers.txt` (`--write` rewrites it there) and the check
fails when it says something else.

Usage: check_layers.py [--count] [--write] [--prune] [root]
  (no option)  prints each include against the order and exits 1 when there is any
  --count      prints the includes against the order with no allowance, by pair of areas
  --write      writes the table into ARCHITECTURE.md
  --prune      removes from layers.txt the allowances nothing needs any more
"""
import collections
import os
import re
import subprocess
import sys

ORDER_FILE = 'layers.txt'
DOC_FILE = 'ARCHITECTURE.md'
TABLE_START = '<!-- layers -->'
TABLE_END = '<!-- /layers -->'
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([a-z_0-9]+)/([a-z_0-9]+)?', re.M)
SOURCES = ('.cpp', '.h')


def read_order(root):
    """The areas lowest first as (name, holds), and the allowances as a set of (file, area)."""
    areas, allowed = [], set()
    with open(os.path.join(root, ORDER_FILE), encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            words = line.split(None, 1)
            if words[0] == 'allow':
                parts = line.split()
                if len(parts) != 3:
                    sys.exit(f'{ORDER_FILE}:{n}: an allowance is "allow <file> <area>"')
                allowed.add((parts[1], parts[2]))
            else:
                if any(a == words[0] for a, _ in areas):
                    sys.exit(f'{ORDER_FILE}:{n}: {words[0]} is listed twice')
                areas.append((words[0], words[1] if len(words) > 1 else ''))
    return areas, allowed


def area_of(path, names):
    parts = path.split('/')
    if parts[0] == 'platform' and len(parts) > 2:
        name = 'platform/' + parts[1]
    else:
        name = parts[0]
    return name if name in names else None


def included_area(first, second, names):
    if first == 'platform' and second:
        name = 'platform/' + second
        return name if name in names else None
    return first if first in names else None


def source_files(root):
    out = subprocess.check_output(
        ['git', 'ls-files', '--cached', '--others', '--exclude-standard'], cwd=root, text=True)
    return [f for f in out.splitlines()
            if f.endswith(SOURCES) and os.path.isfile(os.path.join(root, f))]


def unlisted_areas(root, files, names):
    """Top-level folders that build a library of the program but are not in the order."""
    found = set()
    for f in files:
        parts = f.split('/')
        if len(parts) > 1 and parts[0] not in ('tests', 'bench', 'platform') and \
                parts[0] not in names and os.path.isfile(os.path.join(root, parts[0],
                                                                      'CMakeLists.txt')):
            found.add(parts[0])
    return sorted(found)


def against_order(root, files, areas):
    """Every include against the order as (file, included area, line number)."""
    pos = {a: i for i, (a, _) in enumerate(areas)}
    bad = []
    for f in files:
        own = area_of(f, pos)
        if own is None:
            continue
        with open(os.path.join(root, f), encoding='latin-1') as src:
            text = src.read()
        for m in INCLUDE.finditer(text):
            other = included_area(m.group(1), m.group(2), pos)
            if other is not None and pos[other] > pos[own]:
                bad.append((f, other, text.count('\n', 0, m.start()) + 1))
    return bad


def table(areas):
    lines = ['| area | holds | may use |', '|------|-------|---------|']
    below = []
    for name, holds in areas:
        plat = [f'`{b}`' for b in below if b.startswith('platform/')]
        own = [f'`{b}`' for b in below if not b.startswith('platform/')]
        if name.startswith('platform/'):
            uses = ', '.join(plat) or 'nothing'
        else:
            uses = ', '.join(['the platform'] + own)
        lines.append(f'| `{name}` | {holds} | {uses} |')
        below.append(name)
    return '\n'.join(lines) + '\n'


def doc_with_table(root, areas):
    path = os.path.join(root, DOC_FILE)
    with open(path, encoding='utf-8') as f:
        doc = f.read()
    start, end = doc.find(TABLE_START), doc.find(TABLE_END)
    if start < 0 or end < start:
        sys.exit(f'{DOC_FILE} has no {TABLE_START} ... {TABLE_END} marks for the table')
    new = doc[:start + len(TABLE_START)] + '\n' + table(areas) + doc[end:]
    return path, doc, new


def main(argv):
    args = [a for a in argv if not a.startswith('--')]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), '..'))
    areas, allowed = read_order(root)
    names = [a for a, _ in areas]
    files = source_files(root)
    if '--write' in argv:
        path, _, new = doc_with_table(root, areas)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(new)
        return 0
    bad = against_order(root, files, areas)
    if '--count' in argv:
        pairs = collections.Counter((area_of(f, names), other) for f, other, _ in bad)
        for (a, b), n in pairs.most_common():
            print(f'{n:5} {a} -> {b}')
        print(f'{len(bad)} includes against the order, in {len(pairs)} pairs of areas')
        return 0
    failed = False
    for name in unlisted_areas(root, files, set(names)):
        print(f'{name}/ is an area missing from {ORDER_FILE}')
        failed = True
    needed = set()
    unallowed = 0
    for f, other, line in bad:
        if (f, other) in allowed:
            needed.add((f, other))
            continue
        unallowed += 1
        print(f'{f}:{line}: includes {other}, which is above {area_of(f, names)} in {ORDER_FILE}')
        failed = True
    stale = allowed - needed
    if '--prune' in argv and stale:
        path = os.path.join(root, ORDER_FILE)
        with open(path, encoding='utf-8') as f:
            lines = f.readlines()
        with open(path, 'w', encoding='utf-8') as f:
            f.writelines(l for l in lines if tuple(l.split()[1:]) not in stale or
                         not l.startswith('allow '))
        stale = set()
    for f, other in sorted(stale):
        print(f'{ORDER_FILE}: "allow {f} {other}" is no longer needed: remove it (--prune)')
        failed = True
    _, doc, new = doc_with_table(root, areas)
    if doc != new:
        print(f'{DOC_FILE}: the table of the areas differs from {ORDER_FILE} '
              '(scripts/check_layers.py --write)')
        failed = True
    print(f'{unallowed} includes against the order of the areas '
          f'({len(bad) - unallowed} still allowed by {len(needed)} allowances in {ORDER_FILE})')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
