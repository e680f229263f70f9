#!/usr/bin/env python3
# A stand-in for the collector maker's loader and transfer programs, installed in "KOLEKTOR"
# under a loader's name. It checks that it runs in "KOLEKTOR", notes its name and arguments in
# "calls.txt" there (separated by "|", one run a line), and does what the collector's side would:
# - a general loader line ("/KOLEKTOR", the communication kind, the port, the speed, the command
#   word, the file) is checked word by word, and a wrong one ends the program with code 4;
# - "/WYSLIJ" (a file sent to the collector): the file must be in "KOLEKTOR" and not empty; it is
#   kept in "device.in/" as the collector got it;
# - any other run leaves the collector's files: every file of "device.out/" is copied into
#   "KOLEKTOR".
# A file "exit.code" makes it end with that code.
import os
import re
import shutil
import sys

here = os.getcwd()
if os.path.basename(here) != "KOLEKTOR":
    print("not run in KOLEKTOR: " + here, file=sys.stderr)
    sys.exit(3)
with open("calls.txt", "a") as f:
    f.write("|".join([os.path.basename(sys.argv[0])] + sys.argv[1:]) + "\n")

args = sys.argv[1:]


def refuse(why):
    print(why + ": " + " ".join(args), file=sys.stderr)
    sys.exit(4)


command = None
if args and args[0] == "/KOLEKTOR" and any(a in ("/PROGRAM", "/WYSLIJ", "/ODBIERZ") for a in args):
    if len(args) != 6:
        refuse("a loader line has six words")
    _, link, port, speed, command, name = args
    if link not in ("/RS", "/IR", "/USB"):
        refuse("no communication kind")
    if not re.fullmatch(r"COM([1-9][0-9]{0,2})", port) or int(port[3:]) > 255:
        refuse("no port")
    if speed not in ("115200", "57600", "38400", "19200", "9600"):
        refuse("no speed")
    if command not in ("/PROGRAM", "/WYSLIJ", "/ODBIERZ"):
        refuse("no command word")
    if not name or "/" in name or "\\" in name or name in (".", ".."):
        refuse("the file is no bare name")

if command == "/WYSLIJ":
    if not os.path.isfile(name) or os.path.getsize(name) == 0:
        refuse("no file to send")
    os.makedirs("device.in", exist_ok=True)
    shutil.copyfile(name, os.path.join("device.in", name))
elif os.path.isdir("device.out"):
    for entry in os.listdir("device.out"):
        shutil.copyfile(os.path.join("device.out", entry), entry)
if os.path.exists("exit.code"):
    with open("exit.code") as f:
        sys.exit(int(f.read().strip() or "0"))
sys.exit(0)
