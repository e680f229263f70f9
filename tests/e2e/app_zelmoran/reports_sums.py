"""The outside reader's sums for the report scripts: the tables of a data folder read with
python3-dbf, and per goods item of warehouse 1 the quantity the branch's documents of one month
moved (receipts positive), straight from the headers, items and document kinds."""
import sys

sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf  # noqa: E402


def table(data, name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]


def month_moves(data, customers=None):
    """(month, moved, received, other): the month of the branch's last document; per goods code
    the signed quantity and the receipts of the plain sales and purchases of warehouse 1 in it
    (a value correction moves nothing);
    the codes touched by any other kind of document there (left out of the comparisons). With
    `customers` (a set of customer codes) only the documents of those customers count."""
    kinds = {r.dokument: (r.oper_kier.strip(), r.magazyn.strip(), r.vat.strip())
             for r in table(data, 'DOKUMENT') if r.przeds == '0001' and r.zaklad == '1'}
    heads = {r.odnosnik: r for r in table(data, 'NAGLOWEK')
             if r.przeds == '0001' and r.zaklad == '1'}
    month = max(h.data_dok.strftime('%Y%m') for h in heads.values() if h.data_dok is not None)
    moved, received, other = {}, {}, set()
    for p in table(data, 'POZYCJE'):
        h = heads.get(p.odnosnik)
        if p.przeds != '0001' or p.zaklad != '1' or h is None or not h.aktualny:
            continue
        if customers is not None and h.kontrahent not in customers:
            continue
        if p.magazyn != 1 or p.data_dok is None or p.data_dok.strftime('%Y%m') != month:
            continue
        oper, mag, vat = kinds.get(h.dokument, ('', '', ''))
        mat = p.material.strip()
        if mag == '3' and vat == '1':
            continue  # a value correction: its lines move no goods
        if mag != '3' or oper not in ('s', 'z'):
            other.add(mat)
            continue
        if p.nr_poz == '    0' or not p.nr_poz.strip():
            continue
        q = p.ilosc if oper == 'z' else -p.ilosc
        moved[mat] = moved.get(mat, 0) + q
        if q > 0:
            received[mat] = received.get(mat, 0) + q
    return month, moved, received, other


def statement_boxes(text):
    """The sums of a short turnover statement's printout: {(kind, date): [net, gross, VAT]} of
    its day boxes and [net, gross, VAT] of its final box (None when it has none)."""
    import re
    def amounts(s):
        return [float(x.replace(' ', '')) for x in re.findall(r'-?[\d ]*\d\.\d\d', s)][-3:]
    boxes = {}
    for line in text.splitlines():
        b = re.search(r'RAZEM DOKUMENTY (...) W DNIU (\d\d\.\d\d\.\d{4})(.*)', line)
        if b:
            boxes[(b.group(1).strip(), b.group(2))] = amounts(b.group(3))
    final = re.search(r'RAZEM WSZYSTKIE ZESTAWIENIA:(.*)', text)
    return boxes, amounts(final.group(1)) if final else None
