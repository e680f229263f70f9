#!/usr/bin/env python3
# A stand-in for the transfer programs of the van-sales devices, installed in the SET folder
# under the program name of a device's method. It checks that it runs in the SET folder, notes
# its arguments in "calls.txt" there (separated by "|", one run a line), keeps a copy of the
# load files it finds ("loaded/<name>"), and leaves the device's files as a device would: every
# file of "device.out/" is copied into the SET folder. "exit.code" makes it end with that code.
import os
import shutil
import sys

here = os.getcwd()
if os.path.basename(here) != "SET":
    print("not run in the SET folder: " + here, file=sys.stderr)
    sys.exit(3)
with open("calls.txt", "a") as f:
    f.write("|".join([os.path.basename(sys.argv[0])] + sys.argv[1:]) + "\n")
os.makedirs("loaded", exist_ok=True)
for name in os.listdir("."):
    if os.path.splitext(name)[1].lower() in (".tow", ".kon", ".wew"):
        shutil.copyfile(name, os.path.join("loaded", name))
if os.path.isdir("device.out"):
    for name in os.listdir("device.out"):
        shutil.copyfile(os.path.join("device.out", name), name)
if os.path.exists("exit.code"):
    with open("exit.code") as f:
        sys.exit(int(f.read().strip() or "0"))
sys.exit(0)
