"""The tables of a data folder or a device folder as the van-sales scripts read them back."""
import os
import sys

sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf  # noqa: E402


def table(where, name, write=False):
    """The open table `name` of folder `where`, its file found whatever its letter case."""
    f = [n for n in os.listdir(where) if n.lower() == name.lower() + '.dbf'][0]
    t = dbf.Table(os.path.join(where, f), codepage='cp852')
    t.open(dbf.READ_WRITE if write else dbf.READ_ONLY)
    return t


def rows(where, name):
    """The records of the table not marked deleted (read only: a record is read, never written,
    once its table is gone)."""
    return [r for r in table(where, name) if not dbf.is_deleted(r)]


def named(where, name):
    """The path of file `name` in `where`, whatever its letter case."""
    return os.path.join(where, [n for n in os.listdir(where) if n.lower() == name.lower()][0])
