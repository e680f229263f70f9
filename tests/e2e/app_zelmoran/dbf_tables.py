# The tables of a data folder as an outside reader (python3-dbf) sees them, for the readers the
# end-to-end scripts run after the program (outside_reader in e2e_lib.sh).
import os
import sys

sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf  # noqa: E402


def live_rows(folder, name):
    """The live records of table NAME (its file's name matched without case) in FOLDER; none
    when the folder holds no such table."""
    for f in os.listdir(folder):
        if f.upper() == name + '.DBF':
            t = dbf.Table(os.path.join(folder, f), codepage='cp852')
            t.open()
            return [r for r in t if not dbf.is_deleted(r)]
    return []
