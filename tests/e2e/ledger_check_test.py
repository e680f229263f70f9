#!/usr/bin/env python3
"""The ledger check's own test: ledger_check_test.py DEMO CHECKER.

DEMO is a data folder as brelstan --demo makes it (the folder holding P0001, P0002, ...). Each
case copies it twice (BEFORE and AFTER), breaks one rule in AFTER as a faulty run would, and
runs the checker: it must exit 1 and name that rule (other rules the breaking itself touches,
such as the index of a table written here without its index, are left out of the case), and
exit 0 on a folder changed soundly. The checker started once to serve (--serve) answers each
case, one after another, with the lines and exit code of the case's run of its own.
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf  # noqa: E402

DEMO, CHECKER = sys.argv[1], sys.argv[2]


def table(root, name):
    t = dbf.Table(os.path.join(root, name), codepage='cp852')
    t.open(dbf.READ_WRITE)
    return t


def first(t, test):
    for r in t:
        if not dbf.is_deleted(r) and test(r):
            return r
    raise AssertionError('no such record in %s' % t.filename)


def append_copy(root, name, test, **changes):
    """A copy of the first live record of table NAME passing TEST appended, with CHANGES."""
    t = table(root, name)
    r = first(t, test)
    values = {f: r[f] for f in t.field_names if t.field_info(f)[0] != ord('M')}
    values.update(changes)
    t.append(values)
    t.close()


def lot_dropped(after):
    t = table(after, 'P0001/STAN_MAG.dbf')
    r = first(t, lambda r: r.filt == '0 ' and r.ilosc > 0)
    dbf.delete(r)
    t.close()


def stock_without_document(after):
    # A lot and its card both one more, as a maintenance run that writes no document would.
    t = table(after, 'P0001/STAN_MAG.dbf')
    lot = first(t, lambda r: r.filt == '0 ' and r.ilosc > 0)
    card = first(t, lambda r: r.filt == '11' and r.material == lot.material and
                 r.magazyn == lot.magazyn)
    for r in (lot, card):
        with r:
            r.ilosc = r.ilosc + 1
    t.close()


def number_twice(after):
    t = table(after, 'P0001/NAGLOWEK.dbf')
    kept = first(t, lambda r: r.odnosnik.strip() == '1')
    with first(t, lambda r: r.odnosnik.strip() == '3') as r:
        r.nr_dowodu = kept.nr_dowodu
        r.data_dok = kept.data_dok
    t.close()


def posted_without_entry(after):
    # Marked as entered in the book under entry 5, the book holding no entry of it.
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        r.lp = 5
    t.close()


def cash_without_turnover(after):
    # Marked as passed to cash, the cash turnover holding nothing of it.
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        r.do_kasy = 1
    t.close()


def purchase_in_both(root, supplier_kind='Fz '):
    """A purchase beside the demo's sales: invoice FV 1/12/2026 copied, lines and all, as the
    purchase PZ 7/01/2027 of the supplier's invoice "FZ 55/2026" of SUPPLIER_KIND (both copies
    of the folder)."""
    append_copy(root, 'P0001/NAGLOWEK.dbf', lambda r: r.odnosnik.strip() == '1',
                odnosnik='   900', dokument='Pz ', nr_dowodu='PZ 7/01/2027',
                dok_obcego=supplier_kind, nr_obcego='FZ 55/2026')
    t = table(root, 'P0001/POZYCJE.dbf')
    lines = [{f: r[f] for f in t.field_names if t.field_info(f)[0] != ord('M')}
             for r in t if not dbf.is_deleted(r) and r.odnosnik.strip() == '1']
    for values in lines:
        values.update(odnosnik='   900')
        t.append(values)
    t.close()


def purchase_paid_in_cash(after, row=True, under=('Fz ', 'FZ 55/2026')):
    # The purchase marked as passed to cash; ROW: its cash turnover written under UNDER, the
    # supplier's document as the purchase's save writes it (else none at all). The cash
    # statement writes it there too where the supplier's kind is a kind of the branch ("Fz " is
    # one in the demo), else under the purchase's own kind and number.
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '900') as r:
        r.do_kasy = 1
        supplier, when = r.kontrahent, r.data_dok
    t.close()
    if row:
        t = table(after, 'P0001/KASA_OBR.dbf')
        t.append({'przeds': '0001', 'zaklad': '1', 'kontrahent': supplier, 'data_dok': when,
                  'dokument': under[0], 'nr_dowodu': under[1], 'kwota': -61.50})
        t.close()


def purchase_renumbered(after):
    # The purchase saved again under the supplier's number "FZ 56/2026".
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '900') as r:
        r.nr_obcego = 'FZ 56/2026'
    t.close()


def total_a_grosz_off(after):
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        r.wartosc = r.wartosc + 0.01
    t.close()


def price_correction_moving_more(after):
    """A purchase price correction made of the first document and its first line: 1.00 off the
    price of the line's quantity, its header worth that, its line moving one more than it
    values."""
    n = table(after, 'P0001/NAGLOWEK.dbf')
    h = first(n, lambda r: r.odnosnik.strip() == '1')
    odn = h.odnosnik
    n.close()
    p = table(after, 'P0001/POZYCJE.dbf')
    line = first(p, lambda r: r.odnosnik == odn and r.nr_poz.strip() == '1')
    q, cena = line.ilosc, line.cena
    p.close()
    append_copy(after, 'P0001/NAGLOWEK.dbf', lambda r: r.odnosnik == odn, odnosnik='   998',
                dokument='Ko ', wartosc=round(-q, 2))
    append_copy(after, 'P0001/POZYCJE.dbf',
                lambda r: r.odnosnik == odn and r.nr_poz.strip() == '1', odnosnik='   998',
                old_cw=cena + 1, il_analit=q + 1)


def line_without_header(after):
    append_copy(after, 'P0001/POZYCJE.dbf', lambda r: r.odnosnik.strip() == '1',
                odnosnik='   999')


def branch2_card(root):
    """A card of branch 2 beside branch 1's (the demo's enterprise 0001 has one branch)."""
    append_copy(root, 'P0001/STAN_MAG.dbf', lambda r: r.filt == '11' and r.grupa != 'u',
                zaklad='2')


def branch2_changed(after):
    t = table(after, 'P0001/STAN_MAG.dbf')
    with first(t, lambda r: r.zaklad == '2') as r:
        r.cena1 = r.cena1 + 1
    t.close()


def stale_tag(after):
    # A unit's name changed without its index: the tag on the name keeps the old key.
    t = table(after, 'P0001/JM.dbf')
    with first(t, lambda r: r.nazwa.strip() == 'kg') as r:
        r.nazwa = 'kilogram'
    t.close()


def _lines_of(t, odn):
    return [r for r in t if not dbf.is_deleted(r) and r.odnosnik.strip() == odn and
            r.nr_poz != '    0']


def gross_receipt(after, off=0.0):
    # The receipt SN 2/01/2027 priced from gross: two lines of 1.00 gross at 23 %, each 0.81 net
    # and 0.19 VAT; the header by the per-rate rule: VAT of the rate's 2.00 gross 0.37, net 1.63
    # (a grosz above the lines' 1.62), plus OFF.
    t = table(after, 'P0001/POZYCJE.dbf')
    for r in _lines_of(t, '4'):
        with r:
            r.vat_symbol, r.wartosc_p, r.kw_podatku = 'S', 0.81, 0.19
    t.close()
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '4') as r:
        r.od_brutta = True
        r.wartosc, r.kw_podatku = 1.63 + off, 0.37
    t.close()


def euro_correction(after, off=0.0):
    # The value correction KV 1/01/2027 in euro, its VAT per rate: two lines at 8 % from 10.06
    # net (0.80 VAT) to 5.03 (0.40) each; the rate's VAT after, 0.80 of 10.06, less its VAT
    # before, 1.61 of 20.12: -0.81 (the lines' own differences give -0.80), plus OFF.
    t = table(after, 'P0001/POZYCJE.dbf')
    for r in _lines_of(t, '5'):
        with r:
            r.vat_symbol = 'T'
            r.wwartosc_p, r.wkw_podatk, r.wold_cw, r.wold_kw_po = 5.03, 0.40, 10.06, 0.80
    t.close()
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '5') as r:
        r.waluta = 'EUR'
        r.wal_wart, r.wal_vat = -10.06, -0.81 + off
    t.close()


def torn_work_tables(after):
    # The next save's journal tables made ahead and a station's scratch table, their indexes
    # torn by a kill (a stale tag): nothing reads them from another process.
    base = os.path.join(after, 'P0001')
    for name in ('TRANNOWP', 'TRANNOWM', '_WRK001A'):
        for ext in ('.dbf', '.cdx'):
            shutil.copy(os.path.join(base, 'JM' + ext), os.path.join(base, name + ext))
        t = table(after, 'P0001/%s.dbf' % name)
        with first(t, lambda r: r.nazwa.strip() == 'kg') as r:
            r.nazwa = 'kilogram'
        t.close()


def deposit_document(after, linked=True):
    # The deposit document KP 1/01/2027 (the demo's deposit kind "Kp ") of invoice FV 1/12/2026:
    # its one main line a copy of a line of the invoice marked for the deposit document, the
    # card unchanged (the invoice moved its goods). LINKED: the two headers name each other
    # (odn_kauc), as the program makes them; else a deposit document of its own, whose line
    # issues.
    append_copy(after, 'P0001/NAGLOWEK.dbf', lambda r: r.odnosnik.strip() == '1',
                odnosnik='   901', dokument='Kp ', nr_dowodu='KP 1/01/2027',
                odn_kauc='     1' if linked else '', rozrach=False, do_vat=0, do_fk=0,
                do_kasy=0, lp=0)
    if linked:
        t = table(after, 'P0001/NAGLOWEK.dbf')
        with first(t, lambda r: r.odnosnik.strip() == '1') as r:
            r.odn_kauc = '   901'
        t.close()
    append_copy(after, 'P0001/POZYCJE.dbf',
                lambda r: r.odnosnik.strip() == '1' and r.nr_poz != '    0' and r.grupa != 'u',
                odnosnik='   901', nr_poz='    1', nr_poz_gl='    1', dok_kauc=True)


def crates_back_at_their_deposit(after):
    # A line of invoice FV 1/12/2026 made a crate taken back (its packaging item below 0) into
    # a lot at the deposit paid back, 12.30, where the crate's lots are at purchase prices.
    s = table(after, 'P0001/STAN_MAG.dbf')
    lot = first(s, lambda r: r.filt == '0 ' and r.grupa == 'o' and r.cena > 0)
    crate, wh = lot.material, lot.magazyn
    s.close()
    t = table(after, 'P0001/POZYCJE.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        r.material, r.magazyn, r.grupa, r.nr_poz, r.nr_poz_gl = crate, wh, 'o', '    0', '    0'
        r.ilosc, r.il_analit, r.cena, r.cena_sp = 0, -1, 12.30, 12.30
    t.close()


def discounted_line(after, price_off=1.00, line=None, header=None):
    """Invoice FV 1/12/2026 (priced net) given a discount on its first line: its price after
    discount PRICE_OFF below its list price, the line's discount LINE (None: the quantity times
    PRICE_OFF) and the header's HEADER (None: the line's)."""
    t = table(after, 'P0001/POZYCJE.dbf')
    r = _lines_of(t, '1')[0]
    with r:
        r.cena_pobon = r.cena_sp - price_off
        r.bonifik_p = round(r.ilosc * price_off, 2) if line is None else line
        got = r.bonifik_p
    t.close()
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        r.od_brutta = False
        r.bonifik_n = got if header is None else header
    t.close()


def euro_discounted_line(after, header=None):
    """Invoice FV 1/12/2026 made out in euro (priced net), its first line's list price 10.00 EUR
    and its price 9.00 EUR (40.00 and 36.00 zl at 4.0000): its discount the quantity times 1.00
    EUR, in zloty four times that; the header's amount its lines' in euro (HEADER: given)."""
    t = table(after, 'P0001/POZYCJE.dbf')
    r = _lines_of(t, '1')[0]
    with r:
        q = r.ilosc
        r.wcena_sp, r.wcena_pobo = 10.00, 9.00
        r.wbonifik_p, r.wwartosc_p = round(q * 1.00, 2), round(q * 9.00, 2)
        r.cena_sp, r.cena_pobon = 40.00, 36.00
        r.bonifik_p = round(q * 4.00, 2)
    t.close()
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        r.waluta, r.od_brutta = 'EUR', False
        r.bonifik_n = round(q * 1.00, 2) if header is None else header(q)
    t.close()


def gross_line_without_vat(after, header):
    """Invoice FV 1/12/2026 priced from gross on a kind kept outside the VAT register, its first
    line carrying no VAT: 5 at 12.30 less 10 %, 11.07, 55.35; of the 1.23 off a unit its symbol
    S's 23 % VAT part (18.70 % of the gross) 0.23, so the line's discount 5 x 1.00 = 5.00 and
    the header's the line's with its VAT, 5.00 + 1.15 = 6.15; the header given HEADER."""
    t = table(after, 'P0001/POZYCJE.dbf')
    r = _lines_of(t, '1')[0]
    with r:
        r.vat_symbol, r.ilosc, r.cena_sp, r.cena_pobon = 'S', 5, 12.30, 11.07
        r.bonifik_p, r.wartosc_p, r.kw_podatku = 5.00, 55.35, 0
    t.close()
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        r.od_brutta = True
        r.bonifik_n = header
    t.close()


def card_named(after, table_name, price_off=0.0, **fields):
    """An entry of TABLE_NAME naming a card of branch 1 (the demo keeps price history: its cards
    stand at price 0) by its goods, warehouse and price (the card's plus PRICE_OFF) in FIELDS'
    fields."""
    t = table(after, 'P0001/STAN_MAG.dbf')
    card = first(t, lambda r: r.filt == '11' and r.zaklad == '1')
    t.close()
    values = {'zaklad': '1'}
    for f, what in fields.items():
        values[f] = {'material': card.material, 'magazyn': card.magazyn,
                     'cena': round(card.cena + price_off, 2)}.get(what, what)
    t = table(after, 'P0001/%s.dbf' % table_name)
    t.append(values)
    t.close()


def append_row(root, name, **values):
    t = table(root, name)
    t.append(values)
    t.close()


def crates_back_into_a_lot_at_their_deposit_price(after):
    # Crates bought at the price they are lent at: a line of invoice FV 1/12/2026 takes one back
    # (its item below 0) into the crate's first lot, whose purchase price equals the deposit paid
    # back, beside a lot at another price. A purchase price, not the deposit: nothing to report.
    s = table(after, 'P0001/STAN_MAG.dbf')
    lot = first(s, lambda r: r.filt == '0 ' and r.grupa == 'o' and r.cena > 0)
    crate, wh, price = lot.material, lot.magazyn, round(lot.cena, 2)
    s.close()
    append_copy(after, 'P0001/STAN_MAG.dbf',
                lambda r: r.filt == '0 ' and r.material == crate and r.magazyn == wh,
                cena=price + 1, ilosc=0)
    t = table(after, 'P0001/POZYCJE.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        r.material, r.magazyn, r.grupa, r.nr_poz, r.nr_poz_gl = crate, wh, 'o', '    0', '    0'
        r.ilosc, r.il_analit, r.cena, r.cena_sp = 0, -1, price, price
    t.close()


def settled(root, odn, kontrahent, amount, rozr_odn, due=None, vat_odn=None, share=True,
            nr='FV 1/12/2026'):
    """Invoice ODN (of number NR) marked as passed to settlements and an entry under NR of
    KONTRAHENT holding AMOUNT (owing DUE), naming VAT_ODN (ODN when not given), its share kept
    when SHARE."""
    t = table(root, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == odn) as r:
        r.rozrach = True
    t.close()
    append_row(root, 'P0001/ROZRACH.dbf', przeds='0001', zaklad='1', oper_kier='s',
               kontrahent=kontrahent, dokument='Fa ', nr_dowodu=nr, wartosc=amount,
               do_zaplaty=amount if due is None else due, rozr_odn=rozr_odn,
               vat_odn=(vat_odn or odn).rjust(6))
    if share:
        append_row(root, 'P0001/ROZR_DOK.dbf', przeds='0001', zaklad='1', odnosnik=odn.rjust(6),
                   oper_kier='s', rozr_odn=rozr_odn, wartosc=amount)


def owing_under_its_customer(after):
    settled(after, '1', '     1', 1320.41, '         1')


def owing_under_another_customer(after):
    # The state a lost party change leaves: its header names customer 1, its entry is of 7.
    settled(after, '1', '     7', 1320.41, '         1')


def payment_left_behind(after):
    # Paid under customer 7, then moved to customer 1 without its payment.
    settled(after, '1', '     1', 1320.41, '         1')
    append_row(after, 'P0001/ROZRACH.dbf', przeds='0001', zaklad='1', oper_kier='s',
               kontrahent='     7', dokument='Fa ', nr_dowodu='FV 1/12/2026', wartosc=0,
               do_zaplaty=-1320.41, rozr_odn='         2', vat_odn='     1')
    append_row(after, 'P0001/PLATNOSC.dbf', przeds='0001', zaklad='1', rozr_odn='         2',
               oper_kier='s', kontrahent='     7', dokument='Fa ', nr_dowodu='FV 1/12/2026',
               kwota=1320.41, vat_odn='     1')


def stale_name(after, share=True):
    # Invoice 1 owes under its own number; the entry of invoice 3's number still names invoice 1
    # and holds invoice 3's 581.97 (invoice 3 joined it after invoice 1 left it).
    settled(after, '1', '     1', 1320.41, '         1', share=share)
    settled(after, '3', '     1', 581.97, '         2', vat_odn='1', nr='FV 2/01/2027',
            share=share)


def left_out_with_a_kept_entry(root):
    """Invoice 1 (1320.41) saved again as FV 2/12/2026 with its entry under FV 1/12/2026 kept,
    then saved again and left out of settlements: its header not marked, its shares in both
    entries, the newest under FV 2/12/2026."""
    settled(root, '1', '     1', 1320.41, '         1')
    settled(root, '1', '     1', 1320.41, '         2', nr='FV 2/12/2026')
    t = table(root, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        r.rozrach = False
    t.close()


def left_out_paid(after, rozr_odn):
    # Paid 1320.41 naming invoice 1 on the entry ROZR_ODN.
    nr = 'FV 1/12/2026' if rozr_odn.strip() == '1' else 'FV 2/12/2026'
    t = table(after, 'P0001/ROZRACH.dbf')
    with first(t, lambda r: r.rozr_odn.strip() == rozr_odn.strip()) as r:
        r.do_zaplaty = 0
    t.close()
    append_row(after, 'P0001/PLATNOSC.dbf', przeds='0001', zaklad='1', rozr_odn=rozr_odn,
               oper_kier='s', kontrahent='     1', dokument='Fa ', nr_dowodu=nr, kwota=1320.41,
               vat_odn='     1')


def kept_by_a_deletion(root):
    """An entry of customer 1 under FV 2/01/2027 (invoice 3's number, invoice 3 not passed to
    settlements) of 100.00 that a deletion kept: its share names no document, nor does the
    entry."""
    append_row(root, 'P0001/ROZRACH.dbf', przeds='0001', zaklad='1', oper_kier='s',
               kontrahent='     1', dokument='Fa ', nr_dowodu='FV 2/01/2027', wartosc=100.0,
               do_zaplaty=100.0, rozr_odn='         9', vat_odn='      ')
    append_row(root, 'P0001/ROZR_DOK.dbf', przeds='0001', zaklad='1', odnosnik='      ',
               oper_kier='s', rozr_odn='         9', wartosc=100.0)


def kept_entry_paid(after, vat_odn, cashed=False):
    # Paid 100.00 on the kept entry, the payment naming VAT_ODN; invoice 3 marked as passed to
    # cash by it when CASHED.
    if cashed:
        t = table(after, 'P0001/NAGLOWEK.dbf')
        with first(t, lambda r: r.odnosnik.strip() == '3') as r:
            r.rozrach, r.do_kasy = False, 1
        t.close()
    t = table(after, 'P0001/ROZRACH.dbf')
    with first(t, lambda r: r.rozr_odn.strip() == '9') as r:
        r.do_zaplaty = 0
    t.close()
    append_row(after, 'P0001/PLATNOSC.dbf', przeds='0001', zaklad='1', rozr_odn='         9',
               oper_kier='s', kontrahent='     1', dokument='Fa ', nr_dowodu='FV 2/01/2027',
               kwota=100.0, vat_odn=vat_odn)


def share_above_gross(after):
    # Invoice 1 owes its 1320.41 under its customer, its share there a grosz more.
    settled(after, '1', '     1', 1320.41, '         1', share=False)
    append_row(after, 'P0001/ROZR_DOK.dbf', przeds='0001', zaklad='1', odnosnik='     1',
               oper_kier='s', rozr_odn='         1', wartosc=1320.42)


def purchase_without_vat(after, off=0.0, vat=False):
    """The purchase PZ 7/01/2027 saved by an enterprise without a VAT register: its header keeps
    its net and no VAT (o_p_vat "0"), nor do its lines (its editor marks them as carrying none);
    passed to settlements, its entry under the supplier's "FZ 55/2026" holds what its save posts,
    the net, its share the same; the entry OFF more; VAT: the entry and share holding 23 % of
    the net as VAT besides, which no save of such a purchase posts."""
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '900') as r:
        r.o_p_vat, r.kw_podatku, r.rozrach = '0', 0, True
        net, supplier = round(r.wartosc, 2), r.kontrahent
    t.close()
    t = table(after, 'P0001/POZYCJE.dbf')
    for r in _lines_of(t, '900'):
        with r:
            r.kw_podatku = 0
    t.close()
    tax = round(net * 0.23, 2) if vat else 0.0
    append_row(after, 'P0001/ROZRACH.dbf', przeds='0001', zaklad='1', oper_kier='z',
               kontrahent=supplier, dokument='Fz ', nr_dowodu='FZ 55/2026',
               wartosc=net + tax + off, do_zaplaty=net + tax + off, kw_podatku=tax,
               kw_pod_doz=tax, rozr_odn='         1', vat_odn='   900')
    append_row(after, 'P0001/ROZR_DOK.dbf', przeds='0001', zaklad='1', odnosnik='   900',
               oper_kier='z', rozr_odn='         1', wartosc=net + tax + off, kw_podatku=tax)


def branch2_cash_row(root):
    append_row(root, 'P0001/KASA_OBR.dbf', przeds='0001', zaklad='2', kontrahent='     1',
               data_dok=datetime.date(2027, 1, 4), dokument='Fa ', nr_dowodu='FV 9/01/2027',
               kwota=10.0)


def branch2_cash_changed(after):
    t = table(after, 'P0001/KASA_OBR.dbf')
    with first(t, lambda r: r.zaklad == '2') as r:
        r.kwota = 12.0
    t.close()


def _invoice_lines(t, odn):
    return [r for r in t if not dbf.is_deleted(r) and r.odnosnik.strip() == odn]


def sale_returned(root):
    """A return correction "Ks " of invoice FV 1/12/2026 (reference 1) giving back half of each
    of its lines (both copies of the folder)."""
    append_copy(root, 'P0001/NAGLOWEK.dbf', lambda r: r.odnosnik.strip() == '1',
                odnosnik='   901', dokument='Ks ', nr_dowodu='KS 1/01/2027', dok_obcego='   ',
                nr_obcego='1'.rjust(15))
    t = table(root, 'P0001/POZYCJE.dbf')
    lines = [{f: r[f] for f in t.field_names if t.field_info(f)[0] != ord('M')}
             for r in _invoice_lines(t, '1')]
    for values in lines:
        values.update(odnosnik='   901', ilosc=values['ilosc'] / 2,
                      il_analit=values['il_analit'] / 2)
        t.append(values)
    t.close()


def return_raised(after, more=0.0):
    # The return's lines give back all the invoice's lines took, MORE on the first of them.
    t = table(after, 'P0001/POZYCJE.dbf')
    sold = [r.il_analit for r in _invoice_lines(t, '1')]
    for i, r in enumerate(_invoice_lines(t, '901')):
        with r:
            r.il_analit = sold[i] + (more if i == 0 else 0.0)
    t.close()


def return_lines_dropped(after):
    # The return keeps its header and its value, its lines gone: the only "Ks " of the folder.
    t = table(after, 'P0001/POZYCJE.dbf')
    for r in _invoice_lines(t, '901'):
        dbf.delete(r)
    t.close()


def receipt_returned(root):
    """A receipt (reference 902) saved with invoice FV 1/12/2026 moves no stock: its lines carry
    no lot share; a return correction "Ks " of the receipt (reference 901) gives back half of
    each of the invoice's lot shares (both copies of the folder)."""
    append_copy(root, 'P0001/NAGLOWEK.dbf', lambda r: r.odnosnik.strip() == '1',
                odnosnik='   902', dokument='Par', nr_dowodu='PAR 1/01/2027', czy_nic=True)
    append_copy(root, 'P0001/NAGLOWEK.dbf', lambda r: r.odnosnik.strip() == '1',
                odnosnik='   901', dokument='Ks ', nr_dowodu='KS 1/01/2027', dok_obcego='   ',
                nr_obcego='902'.rjust(15))
    t = table(root, 'P0001/POZYCJE.dbf')
    lines = [{f: r[f] for f in t.field_names if t.field_info(f)[0] != ord('M')}
             for r in _invoice_lines(t, '1')]
    for values in lines:
        t.append(dict(values, odnosnik='   902', il_analit=0, cena=0))
        t.append(dict(values, odnosnik='   901', ilosc=values['ilosc'] / 2,
                      il_analit=values['il_analit'] / 2))
    t.close()


def receipt_return_raised(after):
    # The receipt's return gives back all the invoice's lines took.
    t = table(after, 'P0001/POZYCJE.dbf')
    sold = [r.il_analit for r in _invoice_lines(t, '1')]
    for i, r in enumerate(_invoice_lines(t, '901')):
        with r:
            r.il_analit = sold[i]
    t.close()


def sound_change(after):
    # A customer's remark (no key, no ledger) changed: nothing to report.
    t = table(after, 'P0001/KONTRAHE.dbf')
    with first(t, lambda r: True) as r:
        r.uwagi = 'sprawdzony'
    t.close()



def _invoice_one(after, **marks):
    """Invoice FV 1/12/2026 given MARKS; its kind and date."""
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        for f, v in marks.items():
            setattr(r, f, v)
        kind, day = r.dokument, r.data_dok
    t.close()
    return kind, day


def put_raw(root, name, field, value):
    """FIELD of every record of table NAME written as VALUE byte for byte (the table library
    drops a text's leading blanks, which a reference keeps)."""
    t = table(root, name)
    start = 1
    for f in t.field_names:
        if f == field:
            width = t.field_info(f)[1]
            break
        start += t.field_info(f)[1]
    count = len(t)
    t.close()
    path = os.path.join(root, name)
    with open(path, 'r+b') as f:
        head = f.read(12)
        header, size = int.from_bytes(head[8:10], 'little'), int.from_bytes(head[10:12], 'little')
        for i in range(count):
            f.seek(header + i * size + start)
            f.write(value.ljust(width).encode('cp852'))


def book_entry(after, positions=(5,), columns=(7, 8)):
    # Invoice 1 entered in the book at each of POSITIONS, one record per column of COLUMNS (a
    # purchase is split by its lines' expense columns under one position).
    kind, day = _invoice_one(after, lp=positions[0])
    for lp in positions:
        for kol in columns:
            append_row(after, 'P0001/KSIEGA.dbf', przeds='0001', zaklad='1',
                       rok=str(day.year), lp=lp, data=day, odnosnik='1', dokument=kind,
                       nr_dowodu='FV 1/12/2026', kolumna=kol, kwota=100)
    put_raw(after, 'P0001/KSIEGA.dbf', 'odnosnik', '     1')


def collective_cash(after, shift=0):
    # Invoice 1 marked paid to cash by a collective run: the day's receipt names no document,
    # dated SHIFT days from the invoice.
    _, day = _invoice_one(after, do_kasy=1)
    append_row(after, 'P0001/KASA_OBR.dbf', przeds='0001', zaklad='1', kontrahent='     0',
               data_dok=day + datetime.timedelta(days=shift), dokument='', nr_dowodu='',
               kwota=1320.41)


def collective_accounting(after, shift=0, rodzaj='S', kier='s', dokument=''):
    # Invoice 1 marked passed to accounting by a collective run: its rows under no reference,
    # dated SHIFT days from the invoice, a document's posting (RODZAJ "S") of the side KIER,
    # naming the kind DOKUMENT (a collective run names none).
    _, day = _invoice_one(after, do_fk=1)
    when = day + datetime.timedelta(days=shift)
    append_row(after, 'P0001/FK_DOK.dbf', przeds='0001', zaklad='1', rok=str(when.year),
               data=when, rodzaj=rodzaj, kier=kier, dokument=dokument,
               nr_dowodu='FV 9/12/2026' if dokument else '', odnosnik='', kwota=1320.41)


def collective_register(after, begun=-3, last=2):
    # Invoice 1 marked posted to the VAT register by a whole-period collective run: the unit's
    # header (not current, of the invoice's kind) dated by its last day, LAST days from the
    # invoice, its delivery date the first, BEGUN days from it, and its entry.
    kind, day = _invoice_one(after, do_vat=1)
    append_copy(after, 'P0001/NAGLOWEK.dbf', lambda r: r.odnosnik.strip() == '1',
                odnosnik='   950', nr_dowodu='ZB 1', aktualny=False, do_vat=1,
                data_dok=day + datetime.timedelta(days=last),
                data_dost=day + datetime.timedelta(days=begun), rozrach=False, do_fk=0,
                do_kasy=0, lp=0)
    append_row(after, 'P0001/VAT.dbf', przeds='0001', zaklad='1', odnosnik='   950',
               nr_dowodu='ZB 1', data_wyst=day + datetime.timedelta(days=last))


def settled_again_at_the_payer(after, emptied=True):
    # Invoice 1, of payer 77, settled at its customer, then again at its payer: its customer's
    # entry EMPTIED by the move (else still holding its amount).
    t = table(after, 'P0001/NAGLOWEK.dbf')
    with first(t, lambda r: r.odnosnik.strip() == '1') as r:
        r.platnik = '    77'
    t.close()
    amount = 0 if emptied else 1320.41
    settled(after, '1', '     1', amount, '         1', share=not emptied)
    settled(after, '1', '    77', 1320.41, '         2')


# name, what the base folder gets first (both copies), the break, the rule expected (None:
# none), the rules the break touches besides.
CASES = [
    ('a lot dropped', None, lot_dropped, 'lots', []),
    ('stock moved with no document', None, stock_without_document, 'movement', []),
    ('a header total a grosz off', None, total_a_grosz_off, 'totals', []),
    ('a posting mark without its entry', None, posted_without_entry, 'postings', ['index']),
    ('a cash mark without its turnover', None, cash_without_turnover, 'postings', ['index']),
    ('a purchase paid in cash, its turnover under the supplier\'s document', purchase_in_both,
     purchase_paid_in_cash, None, ['index']),
    ('a purchase of a supplier\'s kind the branch has not, its turnover under its own document',
     lambda root: purchase_in_both(root, 'Xx '),
     lambda after: purchase_paid_in_cash(after, under=('Pz ', 'PZ 7/01/2027')), None, ['index']),
    ('a purchase of a supplier\'s kind the branch has, its turnover under its own document',
     purchase_in_both, lambda after: purchase_paid_in_cash(after, under=('Pz ', 'PZ 7/01/2027')),
     'postings', ['index']),
    ('a purchase marked paid in cash without its turnover', purchase_in_both,
     lambda after: purchase_paid_in_cash(after, row=False), 'postings', ['index']),
    # A purchase paid in cash and saved again under another supplier's number: its turnover
    # stays under the number it was paid under, which the folder before names.
    ('a purchase paid in cash, saved again under another number', lambda root: (
        purchase_in_both(root), purchase_paid_in_cash(root)), purchase_renumbered, None,
     ['index', '--resaved 900']),
    ('a purchase paid in cash, renumbered by a run that did not save it', lambda root: (
        purchase_in_both(root), purchase_paid_in_cash(root)), purchase_renumbered, 'postings',
     ['index']),
    ('a purchase saved again, marked paid in cash without its turnover', purchase_in_both,
     lambda after: (purchase_paid_in_cash(after, row=False), purchase_renumbered(after)),
     'postings', ['index', '--resaved 900']),
    ('a document left out of settlements paid on its newest share', left_out_with_a_kept_entry,
     lambda after: left_out_paid(after, '         2'), None, ['index']),
    ('a document left out of settlements paid on an entry kept under its old data',
     left_out_with_a_kept_entry, lambda after: left_out_paid(after, '         1'), 'settlements',
     ['index']),
    ('an entry a deletion kept, paid naming no document', kept_by_a_deletion,
     lambda after: kept_entry_paid(after, '      '), None, ['index']),
    ('an entry a deletion kept, paid naming a document holding no share of it',
     kept_by_a_deletion, lambda after: kept_entry_paid(after, '     3'), 'settlements',
     ['index']),
    ('an entry a deletion kept marking an invoice left out of settlements as paid to cash',
     kept_by_a_deletion, lambda after: kept_entry_paid(after, '      ', cashed=True),
     'settlements', ['index', 'postings']),
    ('an invoice\'s share a grosz above its gross', None, share_above_gross, 'settlements',
     ['index']),
    ('a number given twice', None, number_twice, 'numbers', ['index', 'identity']),
    ('a line without header', None, line_without_header, 'lines', ['index']),
    ('a price correction moving more than it values', None, price_correction_moving_more,
     'lines', ['index', 'totals', 'postings']),
    ('a branch-2 record changed', branch2_card, branch2_changed, 'scope', ['index']),
    ('a stale tag', None, stale_tag, 'index', []),
    ('a stale tag of an index left out by its place', None, stale_tag, None,
     ['index:p0001/jm.cdx']),
    ('a stale tag, another index left out', None, stale_tag, 'index', ['index:P0001/KONTRAHE.CDX']),
    ('a receipt priced from gross, per rate', None, gross_receipt, None, []),
    ('a receipt priced from gross two grosze off', None,
     lambda after: gross_receipt(after, 0.02), 'totals', []),
    ('a euro value correction, VAT per rate', None, euro_correction, None, []),
    ('a euro value correction two grosze off', None,
     lambda after: euro_correction(after, 0.02), 'totals', []),
    ('journal tables made ahead and scratch tables torn', None, torn_work_tables, None, []),
    ('a deposit document\'s copies of its invoice\'s lines', None, deposit_document,
     None, ['index', 'totals']),
    ('a deposit document of its own whose line moved no stock', None,
     lambda after: deposit_document(after, linked=False), 'movement', ['index', 'totals']),
    ('crates taken back at their deposit', None, crates_back_at_their_deposit, 'packaging',
     ['index', 'totals', 'movement']),
    ('a line discounted, its header the sum', None, discounted_line, None, []),
    ('a line at its list price with a discount of a grosz', None,
     lambda after: discounted_line(after, 0.0, -0.01, -0.01), 'discounts', []),
    ('a line discounted, its header\'s amount dropped', None,
     lambda after: discounted_line(after, header=0.0), 'discounts', []),
    ('a gross line without VAT, its discount the net part by its symbol\'s rate', None,
     lambda after: gross_line_without_vat(after, 6.15), None, ['totals', 'movement']),
    ('a gross line without VAT, its header\'s amount without the VAT', None,
     lambda after: gross_line_without_vat(after, 5.00), 'discounts', ['totals', 'movement']),
    ('a euro line discounted, its header the lines\' sum in euro', None, euro_discounted_line,
     None, ['totals']),
    ('a euro line discounted, its header\'s amount the lines\' in zloty', None,
     lambda after: euro_discounted_line(after, lambda q: round(q * 4.00, 2)), 'discounts',
     ['totals']),
    ('a price-list entry at its card\'s price', None,
     lambda after: card_named(after, 'CEN_TOW', cennik='     1', czy_grupa=' ',
                              material='material', magazyn='magazyn', cena='cena',
                              cena_sp=9.99), None, ['index']),
    ('a price-list entry at a price its card has not', None,
     lambda after: card_named(after, 'CEN_TOW', 0.5, cennik='     1', czy_grupa=' ',
                              material='material', magazyn='magazyn', cena='cena',
                              cena_sp=9.99), 'prices', ['index']),
    ('a price-list group entry (no card)', None,
     lambda after: card_named(after, 'CEN_TOW', cennik='     1', czy_grupa='G',
                              grupa='    1', material='Grupa 1', magazyn=0, cena=0),
     None, ['index']),
    ('a substitute of a card at a price its card has not', None,
     lambda after: card_named(after, 'ZAMIEN', 0.5, material='material', magazyn='magazyn',
                              cena='cena', zamiennik='material', mag_zam='magazyn',
                              cen_zam='cena'), 'prices', ['index']),
    ('crates taken back into a lot whose purchase price is their deposit', None,
     crates_back_into_a_lot_at_their_deposit_price, None, ['index', 'totals', 'movement', 'lots']),
    ('an invoice owing under its header\'s customer', None, owing_under_its_customer, None,
     ['index']),
    ('an invoice owing only under another customer than its header\'s', None,
     owing_under_another_customer, 'settlements', ['index']),
    ('a payment left on another customer\'s entry', None, payment_left_behind, 'settlements',
     ['index']),
    ('a stale name on an entry holding another invoice\'s amount', None, stale_name,
     'settlements', ['index']),
    ('a stale name, no shares kept', None, lambda after: stale_name(after, share=False),
     'settlements', ['index']),
    ('a purchase without a VAT register owing its net', purchase_in_both, purchase_without_vat,
     None, ['index']),
    ('a purchase without a VAT register, its entry holding a VAT no save posts',
     purchase_in_both, lambda after: purchase_without_vat(after, vat=True), 'settlements',
     ['index']),
    ('a purchase without a VAT register, its entry a grosz above what it posted',
     purchase_in_both, lambda after: purchase_without_vat(after, 0.01), 'settlements',
     ['index']),
    ('a branch-2 record holding a date changed', branch2_cash_row, branch2_cash_changed, 'scope',
     ['index']),
    ('a sale\'s return giving back all the sale took', sale_returned, return_raised, None,
     ['index', 'movement', 'totals']),
    ('a sale\'s return giving a lot back more than the sale took from it', sale_returned,
     lambda after: return_raised(after, 1.0), 'returns', ['index', 'movement', 'totals']),
    ('a sale\'s return of a value without lines, the only one of its kind', sale_returned,
     return_lines_dropped, 'lines', ['index', 'movement', 'totals', 'returns']),
    ('a return of a receipt whose goods went with its invoice', receipt_returned,
     receipt_return_raised, None, ['index', 'movement', 'totals']),
    ('a book entry split by columns under one position', None, book_entry, None, ['index']),
    ('a document at two positions of the book', None,
     lambda after: book_entry(after, positions=(5, 6), columns=(7,)), 'postings', ['index']),
    ('a collective receipt of the day to cash', None, collective_cash, None, ['index']),
    ('a cash mark, the collective receipt a day before the document', None,
     lambda after: collective_cash(after, -1), 'postings', ['index']),
    ('a collective posting to accounting at the period\'s end', None,
     lambda after: collective_accounting(after, 3), None, ['index']),
    ('an accounting mark, the collective posting of the next month', None,
     lambda after: collective_accounting(after, 40), 'postings', ['index']),
    ('a book entry holding one column twice under one position', None,
     lambda after: book_entry(after, columns=(7, 7)), 'postings', ['index']),
    ('an accounting mark, the collective posting of the purchases', None,
     lambda after: collective_accounting(after, 3, kier='z'), 'postings', ['index']),
    ('an accounting mark, a payment posted under no reference that month', None,
     lambda after: collective_accounting(after, 3, rodzaj='', kier='r', dokument='Fa '),
     'postings', ['index']),
    ('a whole-period collective entry of the VAT register', None, collective_register, None,
     ['index']),
    ('a VAT mark outside the collective unit\'s days', None,
     lambda after: collective_register(after, begun=1), 'postings', ['index']),
    ('a sale settled again at its payer, its customer\'s entry emptied', None,
     settled_again_at_the_payer, None, ['index']),
    ('a sale settled again at its payer, its customer\'s entry still holding it', None,
     lambda after: settled_again_at_the_payer(after, emptied=False), 'settlements', ['index']),
    ('a sound change', None, sound_change, None, []),
    ('no change', None, lambda after: None, None, []),
]

# The words a case's line must hold, where the rule alone does not tell the fault.
WORDING = {
    'an entry a deletion kept, paid naming a document holding no share of it':
        'which holds no share of it (what a deletion kept)',
    'an invoice\'s share a grosz above its gross': 'above its gross',
    'an entry a deletion kept marking an invoice left out of settlements as paid to cash':
        'an entry holding only what a deletion kept',
    'a stale name on an entry holding another invoice\'s amount': 'a stale name:',
    'a stale name, no shares kept': 'a stale name:',
    'a sale\'s return of a value without lines, the only one of its kind': 'VAT without lines',
}


class Served:
    """The checker started once, asked for one pair of folders after another."""

    def __init__(self):
        self.p = subprocess.Popen([sys.executable, CHECKER, '--serve'], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)

    def check(self, args):
        self.p.stdin.write('\t'.join(args) + '\n')
        self.p.stdin.flush()
        lines = []
        for line in self.p.stdout:
            if line.startswith('\x1e'):
                return lines, int(line[1:])
            lines.append(line.rstrip('\n'))
        return lines, None  # the reader ended

    def close(self):
        self.p.stdin.close()
        return self.p.wait()


def main():
    failures = 0
    served = Served()

    def same_served(name, args, p):
        lines, code = served.check(args)
        if lines != p.stdout.splitlines() or code != p.returncode:
            print('FAIL: %s served: exit %s\n%s' % (name, code, '\n'.join(lines)))
            return False
        return True

    for name, base, brk, rule, besides in CASES:
        work = tempfile.mkdtemp()
        try:
            before, after = os.path.join(work, 'before'), os.path.join(work, 'after')
            shutil.copytree(DEMO, before, symlinks=True)
            if base:
                base(before)
            shutil.copytree(before, after, symlinks=True)
            brk(after)
            args = []
            for b in besides:
                args += b.split(' ', 1) if b.startswith('--') else ['--skip', b]
            p = subprocess.run([sys.executable, CHECKER] + args + [before, after],
                               capture_output=True, text=True)
            lines = p.stdout.splitlines()
            rules = {line.split(':', 1)[0] for line in lines}
            if rule is None:
                ok = p.returncode == 0 and not lines
            else:
                ok = p.returncode == 1 and rules == {rule} and \
                    all(WORDING.get(name, '') in line for line in lines)
            print('%s: %s%s' % ('ok' if ok else 'FAIL', name,
                                '' if ok else ' (exit %d)\n%s%s' % (p.returncode, p.stdout,
                                                                    p.stderr)))
            failures += not ok
            failures += not same_served(name, args + [before, after], p)
        finally:
            shutil.rmtree(work)
    # The served checker asked again on the same folders once a table of one has changed: it
    # answers on the table as it stands now (as a run of its own does), not as it first read it.
    work = tempfile.mkdtemp()
    try:
        before, after = os.path.join(work, 'before'), os.path.join(work, 'after')
        shutil.copytree(DEMO, before, symlinks=True)
        shutil.copytree(before, after, symlinks=True)
        for name, brk in (('a lot dropped', lot_dropped),
                          ('stock without a document', stock_without_document)):
            for f in ('P0001/STAN_MAG.dbf', 'P0001/STAN_MAG.cdx'):
                if os.path.exists(os.path.join(before, f)):
                    shutil.copy2(os.path.join(before, f), os.path.join(after, f))
            brk(after)
            p = subprocess.run([sys.executable, CHECKER, before, after], capture_output=True,
                               text=True)
            if p.returncode != 1:
                print('FAIL: same folders, %s: exit %d\n%s' % (name, p.returncode, p.stdout))
                failures += 1
            failures += not same_served('same folders, ' + name, [before, after], p)
    finally:
        shutil.rmtree(work)
    # Arguments that name no two folders are refused.
    p = subprocess.run([sys.executable, CHECKER, DEMO], capture_output=True, text=True)
    if p.returncode != 2:
        print('FAIL: one folder given, exit %d' % p.returncode)
        failures += 1
    failures += not same_served('one folder given', [DEMO], p)
    if served.close() != 0:
        print('FAIL: the served checker did not end cleanly')
        failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
