#!/usr/bin/env python3
# A stand-in for the collector maker's loader and transfer programs, installed in "KOLEKTOR"
# under a loader's name. It checks that it runs in "KOLEKTOR", notes its name and arguments in
# "calls.txt" there (separated by "|", one run a line), and leaves the collector's files as a
# collector would: every file of "device.out/" is copied into "KOLEKTOR". A file "exit.code"
# makes it end with that code.
import os
import shutil
import sys

here = os.getcwd()
if os.path.basename(here) != "KOLEKTOR":
    print("not run in KOLEKTOR: " + here, file=sys.stderr)
    sys.exit(3)
with open("calls.txt", "a") as f:
    f.write("|".join([os.path.basename(sys.argv[0])] + sys.argv[1:]) + "\n")
if os.path.isdir("device.out"):
    for name in os.listdir("device.out"):
        shutil.copyfile(os.path.join("device.out", name), name)
if os.path.exists("exit.code"):
    with open("exit.code") as f:
        sys.exit(int(f.read().strip() or "0"))
sys.exit(0)
