#!/usr/bin/env python3
# A stand-in for the link programs of the cash registers, installed in the fiscal folder under
# the program name of each register family. It checks the command line the family's link is
# given, notes it in "calls.txt" (arguments separated by "|"), and works on the exchange files
# as a link would: a read of sales (or of the price list) copies "<family>.sales" (or
# "<family>.prices", of barcodes "<family>.codes") into the file it was asked to fill; a sending
# copies the file it was given to "<family>.sent" (for a modem password, "sys600.sent" also
# gets the file's permission bits after its contents). "<family>.fail" makes it leave the
# family's error file "<FAMILY>.ERR", "<family>.fail.<operation>" only for that operation;
# "exit.code" makes it end with that code, "exit.code.<operation>" only for that operation.
# The packaging returns (operation "9", or a Novitus read's second file) get "<family>.packaging"
# when it exists; without it the link writes no return file. With "<family>.zeroes" a zeroing
# (operation "4") empties the register: "<family>.sales" is removed.
import os
import re
import shutil
import sys

SECOND = []

FAMILIES = {
    "ps2000.exe": "ps2000",
    "entry.exe": "entry",
    "sys600.exe": "sys600",
    "sharp.exe": "sharp",
    "datecs.exe": "datecs",
    "posnet.exe": "posnet",
    "posnnew.exe": "posnet",
    "novitus.exe": "novitus",
    "novibezp.exe": "novitus",
}


def refuse(why):
    with open("calls.txt", "a") as f:
        f.write("REFUSED " + why + "\n")
    sys.exit(3)


def slash_switch(args, letter):
    for a in args:
        if a.startswith("/" + letter):
            return a[2:].split("/")[0]
    refuse("no /" + letter)


def parse(family, args):
    """The operation and the data file of the command line; refuses a line of the wrong form."""
    line = " ".join(args)
    if family in ("ps2000", "entry", "sharp"):
        if not re.match(r"^/E\d+ /P\d /F\S+", line):
            refuse("prefix " + line)
        name = slash_switch(args, "F")
        if family == "ps2000":
            m = re.search(r"/Q0 /M\S* /N\S* /R\d+ /L(MA|LA|AN) /S1 /C([Uc]) /D([013])$", line)
            if not m:
                refuse("ps2000 " + line)
            op = {"1": "1", "3": "4"}.get(m.group(3), "3" if m.group(2) == "U" else "2")
        elif family == "entry":
            m = re.search(r"/Q2 /(L|D|T|C0)( /S\d)?$", line)
            if not m:
                refuse("entry " + line)
            op = {"L": "1", "D": "2", "T": "3", "C0": "4"}[m.group(1)]
        else:
            m = re.search(r"/F\S+?(/L /CO /U0 /N /I\d+|/D /CO /A |/D /CO |/D /CX )( /B )?/S\d$", line)
            if not m:
                refuse("sharp " + line)
            op = {"/D /CO /A ": "2", "/D /CO ": "3", "/D /CX ": "4"}.get(m.group(1), "1")
        return op, name
    if family == "sys600":
        m = re.match(r"^(CZ|CU|MH|ZB|KB|DB|JM) (\S+)$", line)
        if m:
            op = {"CZ": "1", "CU": "5", "MH": "8", "ZB": "12", "KB": "13", "DB": "14"}
            return op.get(m.group(1), m.group(1)), m.group(2)
        m = re.match(r"^(AB|Z|MS|MK) (\S+f\.tmp)$", line)
        if m and os.path.exists(m.group(2)):
            return {"AB": "15", "Z": "4", "MS": "6", "MK": "7"}[m.group(1)], None
        m = re.match(r"^(S|CO|O|OB) (\S+f\.tmp) (\S+)$", line)
        if not m or not os.path.exists(m.group(2)):
            refuse("sys600 " + line)
        return {"S": "2", "CO": "3", "O": "9", "OB": "11"}[m.group(1)], m.group(3)
    if family == "datecs":
        m = re.match(r"^\d \d+ \d+ (\d )?([SDRPZ])( (\S+))?$", line)
        if not m:
            refuse("datecs " + line)
        return {"R": "2", "P": "3", "Z": "4", "D": "10"}.get(m.group(2), "1"), m.group(4)
    if family == "posnet":
        m = re.match(r"^\S+ (COM \d \d+|LAN \S+ \d+) (\d+) (\d+)( (\S+))?$", line)
        if m:
            if int(m.group(2)) < 5000:
                refuse("posnet wait " + line)
            return m.group(3), m.group(5)
        m = re.match(r'^\S+ \d \d+ (\d+) ([^" ]+)("\S*")?$', line)
        if not m:
            refuse("posnet " + line)
        name = m.group(2)
        # The manager's password follows the file name (its quotes gone with the grouping).
        p = re.match(r"^(\S+?\.[A-Za-z0-9]{3})(\S+)$", name)
        if p and not os.path.exists(name) and os.path.exists(p.group(1)):
            name = p.group(1)
        return m.group(1), name
    if family == "novitus":
        if len(args) == 1 and args[0].endswith("n.par"):
            keys = {}
            with open(args[0]) as f:
                for row in f.read().splitlines():
                    if "=" in row:
                        k, v = row.split("=", 1)
                        keys[k] = v
            if keys.get("Link") != "novitus":
                refuse("novitus parameters")
            if keys.get("Plik2"):
                SECOND.append(keys["Plik2"])
            return keys.get("Operacja"), keys.get("Plik1")
        m = re.match(r"^\S+ \d \d+ (\d+) (brak|falwi|elzab) \d+ (\S+)( \S+)?$", line)
        if not m:
            refuse("novitus " + line)
        if m.group(4):
            SECOND.append(m.group(4).strip())
        return m.group(1), m.group(3)
    refuse("family")


def main():
    program = os.path.basename(sys.argv[0]).lower()
    family = FAMILIES.get(program)
    if family is None:
        refuse("program " + program)
    args = sys.argv[1:]
    with open("calls.txt", "a") as f:
        f.write(program + "|" + "|".join(args) + "\n")
    op, name = parse(family, args)
    if os.path.exists(family + ".fail") or os.path.exists(family + ".fail." + str(op)):
        with open(family.upper() + ".ERR", "w") as f:
            f.write("Brak pol`a`czenia z kasa`\r\n")
    elif op == "9":
        if not name:
            refuse("no packaging-return file")
        if os.path.exists(family + ".packaging"):
            shutil.copyfile(family + ".packaging", name)
    elif op in ("2", "3", "11"):
        source = family + {"2": ".sales", "3": ".prices", "11": ".codes"}[op]
        if not name or not os.path.exists(name):
            refuse("no file to fill " + str(name))
        if os.path.exists(source):
            shutil.copyfile(source, name)
        if op == "2" and SECOND and os.path.exists(family + ".packaging"):
            shutil.copyfile(family + ".packaging", SECOND[0])
    elif family == "posnet" and op == "14":
        if not (name or "").isdigit():
            refuse("posnet 14 without a PLU")
    elif family == "sys600" and op == "8":
        shutil.copyfile(name, family + ".sent")
        with open(family + ".sent", "a") as f:
            f.write(oct(os.stat(name).st_mode & 0o777)[2:] + "\n")
    elif op == "4" and os.path.exists(family + ".zeroes"):
        if os.path.exists(family + ".sales"):
            os.remove(family + ".sales")
    elif op in ("1", "5", "10", "12", "13", "14"):
        shutil.copyfile(name, family + ".sent")
    for code_file in ("exit.code." + str(op), "exit.code"):
        if os.path.exists(code_file):
            with open(code_file) as f:
                sys.exit(int(f.read().strip() or "0"))


main()
