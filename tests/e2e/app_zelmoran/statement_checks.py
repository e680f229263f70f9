"""Readers the statement scripts share: the live records of a table of the enterprise's folder,
the document numbers a printed statement lists and the invoices' headers by number."""
import re
import sys

sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf  # noqa: E402


def table(data, name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]


def printed_numbers(report):
    text = open(report, 'rb').read().decode('cp852', 'replace')
    printed = set()
    for line in text.splitlines():
        cells = [c.strip() for c in re.split('[|\u2502]', line)]
        if len(cells) >= 8 and cells[1].isdigit():
            printed.add(cells[2])
    assert printed, 'nothing printed'
    return printed


def invoices(data):
    # By the number as the program shows it, as the statement prints it.
    return {h.nr_dowodu.strip(): h for h in table(data, 'NAGLOWEK')
            if h.przeds == '0001' and h.zaklad == '1' and h.dokument == 'Fa '}


def _live_records(f):
    """The live records of the table file f, opened for update: each as its place in the file,
    its bytes and the fields, mapping a name to its (offset, width) in the record."""
    head = f.read(32)
    count = int.from_bytes(head[4:8], 'little')
    hlen, rlen = int.from_bytes(head[8:10], 'little'), int.from_bytes(head[10:12], 'little')
    fields, off, pos = {}, 1, 32
    while True:
        f.seek(pos)
        desc = f.read(32)
        if desc[0] == 0x0D:
            break
        fields[desc[:11].split(b'\0')[0].decode().upper()] = (off, desc[16])
        off += desc[16]
        pos += 32
    for n in range(count):
        f.seek(hlen + n * rlen)
        rec = f.read(rlen)
        if rec[0:1] != b'*':
            yield hlen + n * rlen, rec, fields


def write_invoice_fields(data, change, kind=b'Fa ', name='NAGLOWEK'):
    """Rewrites fields of every live record of the kind (invoice headers by default; the kind
    records with name 'DOKUMENT') in place, byte for byte (for fields in no index):
    change(record bytes, fields) gives {field name: new bytes}, fields mapping a name to its
    (offset, width) in the record."""
    with open(data + '/' + name + '.dbf', 'r+b') as f:
        for at, rec, fields in _live_records(f):
            o, w = fields['DOKUMENT']
            if rec[o:o + w] != kind:
                continue
            for name, value in change(rec, fields).items():
                f.seek(at + fields[name][0])
                f.write(value)


def delete_records(data, name, match):
    """Marks deleted in place every live record of the table that match(get) takes, get giving
    the text of a field of the record by its name."""
    with open(data + '/' + name + '.dbf', 'r+b') as f:
        for at, rec, fields in _live_records(f):
            def get(field, rec=rec, fields=fields):
                o, w = fields[field]
                return rec[o:o + w].decode('cp852')
            if match(get):
                f.seek(at)
                f.write(b'*')


def statement_run():
    """The data folder, the numbers the printed statement lists and the invoices' headers, from
    the script's arguments (data folder, statement file)."""
    data, report = sys.argv[1], sys.argv[2]
    heads = invoices(data)
    # The statement prints a number without its blanks ("FV12/2024" for "FV 12/2024"): each
    # printed number is named by the header's own number.
    stored = {nr.replace(' ', ''): nr for nr in heads}
    return data, {stored.get(nr, nr) for nr in printed_numbers(report)}, heads


def set_payment_dates():
    """Every invoice's payment date set to its document date (the demo's cash sale has none);
    the data folder is the script's first argument."""
    def change(rec, fields):
        d = fields['DATA_DOK'][0]
        return {'DATA_PLAT': rec[d:d + 8]}
    write_invoice_fields(sys.argv[1], change)


def set_delivery_dates(kind=b'Fa '):
    """Every header of the kind gets its document date as its delivery date; the data folder is
    the script's first argument."""
    def change(rec, fields):
        d = fields['DATA_DOK'][0]
        return {'DATA_DOST': rec[d:d + 8]}
    write_invoice_fields(sys.argv[1], change, kind)


def register_like(kind, like=b'Fa '):
    """The kind enters the sales register of the kind like (its register kind and number); the
    data folder is the script's first argument."""
    taken = {}

    def read(rec, fields):
        for f in ('RODZ_EWID', 'NR_EWID'):
            o, w = fields[f]
            taken[f] = rec[o:o + w]
        return {}
    write_invoice_fields(sys.argv[1], read, like, 'DOKUMENT')
    write_invoice_fields(sys.argv[1], lambda rec, fields: dict(taken), kind, 'DOKUMENT')


def vat_entries(data):
    """The branch's VAT register entries by reference: [count, net, VAT] over the rates."""
    entries = {}
    for v in table(data, 'VAT'):
        if v.przeds == '0001' and v.zaklad == '1':
            e = entries.setdefault(v.odnosnik, [0, 0.0, 0.0])
            e[0] += 1
            e[1] += sum(getattr(v, 'netto%d' % n) for n in range(1, 11))
            e[2] += sum(getattr(v, 'vat%d' % n) for n in range(1, 11))
    return entries


def check_collective(data, kind, posted, units):
    """A collective VAT run day by day: the posted headers marked and not in the register under
    their own references; per date one collective header of the kind (not current, marked,
    numbered with its date) whose one entry holds the net and VAT of that date's documents."""
    entries = vat_entries(data)
    by_date = {}
    for h in posted:
        assert h.do_vat == 1, (h.nr_dowodu, h.do_vat)
        assert h.odnosnik not in entries, ('posted under its own reference', h.nr_dowodu)
        s = by_date.setdefault(h.data_dok, [0.0, 0.0])
        s[0] += h.wartosc
        s[1] += h.kw_podatku
    collective = [h for h in table(data, 'NAGLOWEK') if h.przeds == '0001' and h.zaklad == '1'
                  and h.dokument == kind and not h.aktualny]
    assert len(collective) == units == len(by_date), (len(collective), units, sorted(by_date))
    for c in collective:
        assert c.do_vat == 1 and c.do_fk == 1 and c.do_kasy == 1, c.odnosnik
        assert c.nr_dowodu.strip().endswith(c.data_dok.strftime('%d.%m.%Y')), c.nr_dowodu
        e = entries.get(c.odnosnik)
        assert e and e[0] == 1, (c.odnosnik, e)
        want = by_date[c.data_dok]
        assert abs(e[1] - want[0]) < 0.005 and abs(e[2] - want[1]) < 0.005, (c.data_dok, e, want)
    return len(collective)
