#!/usr/bin/env python3
"""Refuses the C library's locale-dependent number readers and writers in the program's code.

A Polish station runs with LANG=pl_PL.UTF-8, whose LC_NUMERIC writes and reads the decimal
comma: strtod reads "2.50" as 2 and printf("%.2f") writes "2,50". The program sets only the
characters' part of the locale (LC_CTYPE) for the terminal, and reads and writes every number
through the locale-free routines of platform/core/numfmt.h (read_number, parse_number,
printf_number, val, str), so that a later call of setlocale cannot change a file or a screen.

Refused in the program's sources (every folder of layers.txt, the e-invoice sender and the
transfer program included; the tests and benchmarks are not the program):
  - strtod, strtof, strtold, atof, std::stod, std::stof, std::stold, localeconv;
  - the scanf family (sscanf, fscanf, ...);
  - a printf-family call whose format has a floating conversion (%f, %.2f, %g, %e, %a ...);
  - setlocale of anything but LC_CTYPE, std::locale::global and imbue.
With a build folder given, the program's compiled libraries are also searched for what the
source cannot show: std::to_string of a floating number (it writes with "%f").

A line `ALLOWED` below names a file and the refused text it may hold, with the reason.

Usage: check_locale.py [root] [build-folder]; exits 1 and lists each call when there is any.
"""
import os
import re
import subprocess
import sys

# (path relative to the root, text of the call): none today.
ALLOWED = set()

SOURCES = ('.cpp', '.h', '.hpp', '.cc')
CALLS = re.compile(
    r'(?<![\w.>:])(?:std::)?(strtod|strtof|strtold|atof|localeconv|sscanf|vsscanf|fscanf|vfscanf|'
    r'scanf|vscanf)\s*\(|\bstd::(stod|stof|stold)\s*\(|(?<![\w.>:])(stof|stold)\s*\(')
LOCALE = re.compile(r'\bsetlocale\s*\(\s*(?!LC_CTYPE\b)|\bstd::locale::global\b|\.imbue\s*\(')
PRINTF = re.compile(r'\b(snprintf|sprintf|fprintf|printf|vsnprintf|vsprintf|vfprintf|vprintf|'
                    r'asprintf|dprintf)\s*\(')
FLOAT_CONV = re.compile(r"%[-+ #0']*(\d+|\*)?(\.(\d*|\*))?(hh|h|ll|l|L|q|j|z|t)?[fFeEgGaA]")
FLOAT_TO_STRING = re.compile(r'\bstd::(__cxx11::)?to_string\((double|float|long double)\)')
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')


def product_folders(root):
    folders = set()
    with open(os.path.join(root, 'layers.txt'), encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith('#') or line.startswith('allow '):
                continue
            folders.add(line.split()[0])
    return sorted(folders)


def without_comments(text):
    """The text with comments blanked (lines kept), string literals left as they are."""
    out, i = [], 0
    pattern = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/', re.S)
    for m in pattern.finditer(text):
        out.append(text[i:m.start()])
        s = m.group(0)
        out.append(s if s[0] in '"\'' else re.sub(r'[^\n]', ' ', s))
        i = m.end()
    out.append(text[i:])
    return ''.join(out)


def call_text(text, start):
    """The arguments of the call whose '(' ends at `start`, up to its ')'."""
    depth, i = 1, start
    while i < len(text) and depth:
        depth += {'(': 1, ')': -1}.get(text[i], 0)
        i += 1
    return text[start:i]


def source_findings(root):
    found = []
    for folder in product_folders(root):
        base = os.path.join(root, folder)
        for dirpath, _, names in os.walk(base):
            for name in sorted(names):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = without_comments(f.read())
                hits = []
                for m in CALLS.finditer(text):
                    hits.append((m.start(), m.group(0).rstrip('( ')))
                for m in LOCALE.finditer(text):
                    hits.append((m.start(), m.group(0).rstrip('( ')))
                for m in PRINTF.finditer(text):
                    args = call_text(text, m.end())
                    for s in STRING.findall(args):
                        if FLOAT_CONV.search(s.replace('%%', '')):
                            hits.append((m.start(), m.group(1) + ' ' + s))
                            break
                for pos, what in hits:
                    if (rel, what) in ALLOWED:
                        continue
                    found.append('%s:%d: %s' % (rel, text.count('\n', 0, pos) + 1, what))
    return found


def library_findings(build):
    """std::to_string of a floating number compiled into the program's libraries."""
    found = []
    for dirpath, dirs, names in os.walk(build):
        rel = os.path.relpath(dirpath, build)
        top = rel.split(os.sep)[0]
        if top in ('tests', 'bench', '_deps', 'Testing'):
            dirs[:] = []
            continue
        for name in sorted(names):
            # The inline code of a precompiled header holds every inline routine of the standard
            # headers, used or not; a unit that calls one names it as an undefined symbol
            # (std::to_string(double) itself, not the routine it writes through).
            if not name.endswith('.a') or name.endswith('_pch_code.a'):
                continue
            path = os.path.join(dirpath, name)
            out = subprocess.run(['nm', '-C', path], capture_output=True,
                                 text=True).stdout
            current = None
            for line in out.splitlines():
                if line.endswith(':') and not line.startswith(' '):
                    current = line[:-1]
                elif '__to_xstring' in line or FLOAT_TO_STRING.search(line):
                    found.append('%s(%s): std::to_string of a floating number' %
                                 (os.path.relpath(path, build), current))
                    break
    return found


def main(argv):
    root = os.path.abspath(argv[1]) if len(argv) > 1 else os.getcwd()
    found = source_findings(root)
    if len(argv) > 2:
        found += library_findings(os.path.abspath(argv[2]))
    for f in found:
        print(f)
    if found:
        print('Numbers are read and written through platform/core/numfmt.h (read_number, '
              'parse_number, printf_number, val, str): the calls above depend on the locale.')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
