"""Reading the data folder of the fiscal receipt script: the live records of a table and the
virtual printer's journal, one record text a line (without its date and time)."""
import glob
import os
import sys

sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf  # noqa: E402


def table(data, name):
    paths = [p for p in glob.glob(data + '/*')
             if os.path.basename(p).upper() == name.upper() + '.DBF']
    assert paths, name
    t = dbf.Table(paths[0], codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]


def journal_records(data):
    paths = [p for p in glob.glob(data + '/*') if os.path.basename(p).upper() == 'FISKDRUK.TXT']
    assert paths, os.listdir(data)
    return [line.split(None, 2)[2].strip() for line in open(paths[0], encoding='latin-1')
            if line.strip()]
