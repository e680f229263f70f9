"""What the warehouse document scripts read from the data folder with python3-dbf."""
import glob
import os
import sys

sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf  # noqa: E402


def table(data, name):
    """The live records of a table of the enterprise's folder."""
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]


def assert_journal_empty(data):
    """The save's journal tables hold nothing once it ended."""
    for name in ('NAGL_TR', 'POZ_TR', 'STAN_TR'):
        for path in glob.glob(data + '/' + name + '*.dbf'):
            t = dbf.Table(path, codepage='cp852')
            t.open()
            assert not [r for r in t if not dbf.is_deleted(r)], path


def vat_entry_sums(data, odnosnik):
    """The one VAT register entry of the document: its (net, VAT) pairs per rate, sorted."""
    entries = []
    for path in sorted({os.path.realpath(p)
                        for p in glob.glob(data + '/../**/VAT.dbf', recursive=True)}):
        t = dbf.Table(path, codepage='cp852')
        t.open()
        entries += [r for r in t if not dbf.is_deleted(r) and r.przeds == '0001'
                    and r.odnosnik == odnosnik]
    assert len(entries) == 1, len(entries)
    e = entries[0]
    return sorted((round(e['netto%d' % i], 2), round(e['vat%d' % i], 2)) for i in range(1, 11)
                  if e['netto%d' % i] or e['vat%d' % i])
