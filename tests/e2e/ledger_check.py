#!/usr/bin/env python3
"""The ledger's invariants of a data folder before and after a run, as an outside reader sees
them.

    ledger_check.py [--scope PRZEDS ZAKLAD] [--skip RULE[:PLACE]]... [--resaved REF]...
                    BEFORE AFTER

BEFORE and AFTER are two roots of a data folder (the folder that holds the enterprises' folders
P0001, P0002, ...): a copy taken before the run and the folder after it. Only the tables whose
files changed are read. One line is printed per violation; the exit code is 1 when there is
one, 0 when there is none, 2 on bad arguments. --skip RULE leaves a rule out; RULE:PLACE leaves
it out at that place alone (a file by its path from the root, as the rule's lines name it).
--resaved REF says that the run saved the stored document of reference REF (its odnosnik, of
the run's enterprise and branch) again and may have given it another kind, number or party.

    ledger_check.py --serve

checks one pair of folders per line read (the arguments above, separated by tabs) until the
input ends: a check's lines, then a line of the record separator (\\x1e) and its exit code. A
caller that checks many folders starts the reader once.

Rules (a state rule reports only what is wrong in AFTER and was not in BEFORE, so that the
folder's own history raises no alarm; a movement rule compares the changes):
  lots       a goods card's quantity equals the sum of its lots (where the branch keeps lots)
  movement   each card's change equals the stock movement of the documents added, changed or
             removed (each kind's sign from DOKUMENT; a stocktaking by its difference records;
             the lines of a deposit document, copies of its document's packaging, move none;
             a card a document of a kind with a stock code or side the suite has not touched
             is left out)
  returns    a sale's returns give no lot back more than the sale took from it: per goods,
             warehouse and price, the quantities the lines of its return corrections (documents
             of a kind of stock effect "4" naming it in their header's nr_obcego) give back are
             at most what its own lines took (the returns of a document that moved no stock
             are left out)
  totals     a header's net and VAT equal the sums of its main lines (or its VAT the net per
             rate, a correction's each rate's VAT after less before; a document priced from
             gross each rate's gross split once; a document of a kind with a stock code or side
             the suite has not may be a correction)
  lines      every line has its header; every header of a kind with lines has lines
  numbers    document numbers are unique per kind, branch and year
  postings   a posting mark has its entry in the register it names (a collective run's entry
             standing for the documents of its unit); no document has two entries in one
             register (a book entry is its position, split by columns or not)
  settlements
             a document marked as passed to settlements owes its gross once: the entry of the
             side, kind, number and party its header names holds the sum of the shares of the
             documents it names (two purchases of one supplier's invoice share one), no other
             entry of the document holds an amount (one the operator kept under its old data
             stands as kept, its share reckoned there, as does what a deleted document left in
             an entry its deletion kept), and every entry owes its amount less its
             payments; no entry or payment names a document that is not there; a document
             marked as passed owes under its header's party and number (not only under
             another's), no payment of it is left on another entry, and an entry naming it
             that holds another document's amount is a stale name; no amount stands, in an
             entry of the program's documents, under a key no header names
  discounts  a sale's line's discount is its list price less its price over its quantity (none
             where the two are one; priced from gross, the net part of that), and its header's
             discount amount the sum of its lines' (priced from gross, each with its VAT); an
             amount on a header none of whose lines is discounted stands as typed
  prices     every entry of the tables that name a goods card by its price (the price lists
             CEN_TOW, the reservations ZAMOW, the packaging balances KNT_OPAK, the packaging
             links OPAKOW, the substitutes ZAMIEN) names a card of its branch at that price (a
             packaging balance a card or a lot: it keeps its crates' purchase price)
  identity   a document that stood before the run keeps its kind, number and party, unless the
             run says it saved it again (--resaved)
  scope      no record of another enterprise or branch than the run's changed, appeared or
             disappeared
  packaging  packaging taken back on a sale-side document goes into stock at a purchase price:
             its item's lot price is not its deposit (sale price) where its card has lots at
             other prices, unless that price is a purchase price (a lot of it stood before the
             run, or a purchase-side item of the card is priced so)
  index      every tag of a changed table's index agrees with its table (the journal tables
             made ahead, TRANNOWP and TRANNOWM, and the scratch tables _WRK* left out)
"""
import math
import os
import stat
import struct
import sys
from collections import defaultdict

sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf  # noqa: E402

RULES = ('lots', 'movement', 'returns', 'totals', 'lines', 'numbers', 'postings', 'settlements',
         'discounts', 'prices', 'identity', 'scope', 'packaging', 'index')
SUB_LINE = '    0'
# The journal tables made ahead, a station's scratch tables and the document editor's work
# table of the lines (TYMCZAS, opened exclusively by its station).
WORK_TABLES = ('TRANNOWP', 'TRANNOWM', '_WRK', 'TYMCZAS')
EPS = 1e-6

# ---------------------------------------------------------------------------------------------
# Files and tables


def files_of(root):
    """Relative path (upper case) -> real path of every file under ROOT."""
    out = {}
    if not root or not os.path.isdir(root):
        return out
    for d, _, names in os.walk(root):
        # The folder's path from the root reckoned once for all its files.
        rel = os.path.relpath(d, root)
        rel = '' if rel == '.' else rel + '/'
        for n in names:
            out[(rel + n).upper()] = os.path.join(d, n)
    return out


# The bytes of the files one check read: the comparison of the two folders reads most of them,
# and the tables and indexes read after it take the same bytes. Given up when the check ends.
_file_bytes = {}


def _read_open(fd, size):
    """All the bytes of the open file FD, whose status gave SIZE: a read of a regular file ends
    short only at the file's end."""
    parts = []
    want = size + 1
    while True:
        data = os.read(fd, want)
        if not data:
            break
        parts.append(data)
        if len(data) < want:
            break
        want = 1 << 20
    return parts[0] if len(parts) == 1 else b''.join(parts)


def file_bytes(path):
    data = _file_bytes.get(path)
    if data is None:
        with open(path, 'rb') as f:
            data = f.read()
        _file_bytes[path] = data
    return data


def _opened(path):
    """The descriptor and status of PATH opened for reading (a pipe not waited for)."""
    fd = os.open(path, os.O_RDONLY | os.O_CLOEXEC | os.O_NONBLOCK)
    try:
        return fd, os.fstat(fd)
    except BaseException:
        os.close(fd)
        raise


def same_file(a, b):
    """Whether A and B are regular files of the same bytes."""
    # Each file opened once: its status and its bytes from the one descriptor. A name that
    # cannot be opened so (a socket) is looked at as before, by its status.
    try:
        fa, sa = _opened(a)
    except OSError:
        return _same_by_status(a, b)
    try:
        try:
            fb, sb = _opened(b)
        except OSError:
            return _same_by_status(a, b)
        try:
            if not (stat.S_ISREG(sa.st_mode) and stat.S_ISREG(sb.st_mode)) or \
                    sa.st_size != sb.st_size:
                return False
            da = _file_bytes.get(a)
            if da is None:
                da = _file_bytes[a] = _read_open(fa, sa.st_size)
            db = _file_bytes.get(b)
            if db is None:
                db = _file_bytes[b] = _read_open(fb, sb.st_size)
            return da == db
        finally:
            os.close(fb)
    finally:
        os.close(fa)


def _same_by_status(a, b):
    sa, sb = os.stat(a), os.stat(b)
    if not (stat.S_ISREG(sa.st_mode) and stat.S_ISREG(sb.st_mode)):
        return False
    return sa.st_size == sb.st_size and file_bytes(a) == file_bytes(b)


def changed_files(before, after):
    """The relative paths (upper case) of files that differ, appeared or disappeared."""
    out = set()
    for k in set(before) | set(after):
        a, b = before.get(k), after.get(k)
        if a is None or b is None:
            out.add(k)
        elif not same_file(a, b):
            out.add(k)
    return out


# The tables read, by their files' bytes: a reader asked for many pairs of folders (serve) meets
# the same files again and again (the folder before a sweep's work, the tables its work leaves
# alone), and the bytes are read much faster than their records are taken apart. A table read
# again gets copies of the rows, which a check may not change in another's.
_read_tables = {}
_read_tables_bytes = 0
_READ_TABLES_LIMIT = 256 * 1024 * 1024
# The values the reader took from a record, by all they come from: the table's kind (its version
# byte), its field definitions and the record's bytes. A table that changed in a few records (the
# work's tables at each point of a sweep) still has each of its versions opened by the reader,
# and each record it has not met before taken apart by it; the others' values come from here.
_record_values = {}
_RECORD_VALUES_LIMIT = 50000
# A table's fields, their types and lengths as the reader gave them, by its kind and field
# definitions.
_layouts = {}


class Table:
    """The records of one DBF file: each a dict of field values (memo fields left out), its
    record number (1-based) and its deleted mark; character values also kept as bytes."""

    def __init__(self, path):
        global _read_tables_bytes
        self.path = path
        self.rows = []
        self.fields, self.types, self.lengths = [], {}, {}
        self.readable = True
        self.key = None
        if path is None:
            return
        try:
            data = file_bytes(path)
            # The reader opens the table's memo file too (and fails without a sound one): its
            # bytes are part of what was read.
            stem = os.path.splitext(path)[0]
            for ext in ('.fpt', '.FPT', '.dbt', '.DBT'):
                if os.path.exists(stem + ext):
                    data = (data, ext.lower(), file_bytes(stem + ext))
                    break
        except OSError:
            data = None
        # What the table was read from: a check of its index meets the same bytes again.
        self.key = data
        known = _read_tables.get(data) if data is not None else None
        if known is not None:
            self.readable, self.fields, self.types, self.lengths, rows = known
            self.fields = list(self.fields)
            self.types, self.lengths = dict(self.types), dict(self.lengths)
            self.rows = [dict(r) for r in rows]
            return
        self._read(path)
        if data is not None:
            size = len(data) if isinstance(data, bytes) else len(data[0]) + len(data[2])
            if _read_tables_bytes + size > _READ_TABLES_LIMIT:
                _read_tables.clear()
                _read_tables_bytes = 0
            _read_tables[data] = (self.readable, list(self.fields), dict(self.types),
                                  dict(self.lengths), [dict(r) for r in self.rows])
            _read_tables_bytes += size

    def _read(self, path):
        try:
            t = dbf.Table(path, codepage='cp852')
            t.open(dbf.READ_ONLY)
        except Exception:  # the reader's own errors too (it fails on a version it does not know)
            # A structure the reader does not take (a character field over 255 long), or a file
            # that holds no table (cut short).
            self.readable = False
            return
        try:
            try:
                layout = (t._meta.header.version, t._meta.header.fields)
            except AttributeError:  # a reader that keeps them otherwise: each record taken apart
                layout = None
            known = _layouts.get(layout) if layout is not None else None
            if known is None:
                fields = [f for f in t.field_names]
                known = (fields, {f: chr(t.field_info(f)[0]) for f in fields},
                         {f: t.field_info(f)[1] for f in fields})
                if layout is not None:
                    _layouts[layout] = known
            self.fields = list(known[0])
            self.types, self.lengths = dict(known[1]), dict(known[2])
            names = [f for f in self.fields if self.types[f] not in 'MGP']
            for r in t:
                key = (layout, r._data.tobytes()) if layout is not None else None
                known = _record_values.get(key) if key is not None else None
                if known is not None:
                    row = dict(known)
                else:
                    row = {}
                    for f in names:
                        try:
                            row[f] = r[f]
                        except Exception:  # a value the reader cannot take (a damaged date)
                            row[f] = None
                    if key is not None:
                        if len(_record_values) >= _RECORD_VALUES_LIMIT:
                            _record_values.clear()
                        _record_values[key] = dict(row)
                row['_recno'] = dbf.recno(r) + 1
                row['_deleted'] = dbf.is_deleted(r)
                self.rows.append(row)
        finally:
            t.close()

    def live(self):
        return [r for r in self.rows if not r['_deleted']]


def text(v):
    return v if isinstance(v, str) else ('' if v is None else str(v))


def num(v):
    try:
        return float(v or 0)
    except (TypeError, ValueError):
        return 0.0


class Folder:
    """The tables of one root, read when first asked for."""

    def __init__(self, root):
        self.root = root
        self.files = files_of(root)
        self.cache = {}

    def table(self, rel):
        if rel not in self.cache:
            self.cache[rel] = Table(self.files.get(rel))
        return self.cache[rel]


def ent_table(ent, name):
    return ent + '/' + name + '.DBF'


# ---------------------------------------------------------------------------------------------
# Index tags: a small reader of the compound index (CDX) and an evaluator of its key expressions


def _u16(b, o):
    return b[o] | (b[o + 1] << 8)


def _u32(b, o):
    return struct.unpack_from('<I', b, o)[0]


def _be32(b, o):
    return struct.unpack_from('>I', b, o)[0]


def cdx_tag(data, at, pad=b' '):
    """A tag's header at AT: its key and FOR expressions, key length, options, and entries
    (whole key bytes, the trailing part filled with PAD, and record number) in the tree's
    order."""
    h = data[at:at + 1024]
    root, keylen, opts = _u32(h, 0), _u16(h, 12), h[14]
    fs, fl, ks, kl = _u16(h, 504), _u16(h, 506), _u16(h, 508), _u16(h, 510)
    pool = h[512:1024]
    key = pool[ks:ks + kl].split(b'\0')[0].decode('latin-1')
    cond = pool[fs:fs + fl].split(b'\0')[0].decode('latin-1') if fl else ''
    page, depth = root, 0
    while not _u16(data, page) & 2:
        page = _be32(data, page + 12 + keylen + 4)
        depth += 1
        if depth > 64:
            raise ValueError('page loop')
    entries, seen = [], set()
    while page != 0xFFFFFFFF:
        if page in seen:
            raise ValueError('page loop')
        seen.add(page)
        pg = data[page:page + 512]
        n = _u16(pg, 2)
        recmask, dupmask, trmask = _u32(pg, 14), pg[18], pg[19]
        rb, db, eb = pg[20], pg[21], pg[23]
        end, prev = 512, b''
        for i in range(n):
            v = int.from_bytes(pg[24 + i * eb:24 + (i + 1) * eb], 'little')
            rec, dup, tr = v & recmask, (v >> rb) & dupmask, (v >> (rb + db)) & trmask
            ln = keylen - dup - tr
            end -= ln
            k = prev[:dup] + pg[end:end + ln] + pad * tr
            entries.append((k, rec))
            prev = k
        page = _u32(pg, 8)
    return {'key': key, 'for': cond, 'keylen': keylen, 'opts': opts, 'entries': entries}


def cdx_tags(path, data=None):
    """Tag name -> (the tag with blanks as its pad, the same with zero bytes): which pad the
    tag's keys take is its expression's type, known once it is evaluated. DATA is the file's
    bytes where they were read already."""
    if data is None:
        data = open(path, 'rb').read()
    d = cdx_tag(data, 0)
    return {k.rstrip(b'\0 ').decode('latin-1'): (cdx_tag(data, rec), cdx_tag(data, rec, b'\0'))
            for k, rec in d['entries']}


def _collation():
    """The collation form of index keys: one byte per byte; letters fold case and sort A Ą B C
    Ć ... Z Ź Ż, bytes up to '@' keep their place, other high bytes follow the letters."""
    alphabet = 'A.BC.DE.FGHIJKL.MN.O.PQRS.TUVWXYZ..'
    polish = 'ĄĆĘŁŃÓŚŹŻąćęłńóśźż'.encode('cp852')
    slots = [1, 4, 7, 15, 18, 20, 25, 33, 34]
    t, other = bytearray(256), 0x6F
    for b in range(256):
        if b <= 0x40:
            t[b] = b
        elif 65 <= b <= 90:
            t[b] = 0x4C + alphabet.index(chr(b))
        elif 97 <= b <= 122:
            t[b] = 0x4C + alphabet.index(chr(b - 32))
        elif 0x5B <= b <= 0x60:
            t[b] = 0x41 + b - 0x5B
        elif 0x7B <= b <= 0x7F:
            t[b] = 0x47 + b - 0x7B
        elif b in polish:
            t[b] = 0x4C + slots[polish.index(b) % 9]
        else:
            t[b] = other
            other += 1
    return bytes(t)


COLLATE = _collation()
UPPER = bytes(range(256)).translate(bytes.maketrans(
    bytes(range(97, 123)) + 'ąćęłńóśźż'.encode('cp852'),
    bytes(range(65, 91)) + 'ĄĆĘŁŃÓŚŹŻ'.encode('cp852')))


class Unknown(Exception):
    """An expression this reader cannot evaluate (a memory variable, a function it lacks)."""


def _tokens(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c.isspace():
            i += 1
        elif c in '"\'':
            j = s.index(c, i + 1)
            out.append(('s', s[i + 1:j]))
            i = j + 1
        elif c.isdigit():
            j = i
            while j < len(s) and (s[j].isdigit() or s[j] == '.'):
                j += 1
            out.append(('n', float(s[i:j])))
            i = j
        elif c.isalpha() or c == '_':
            j = i
            while j < len(s) and (s[j].isalnum() or s[j] in '_'):
                j += 1
            if j < len(s) and s[j] == '-' and s[j + 1:j + 2] == '>':  # alias->field
                j += 2
                k = j
                while j < len(s) and (s[j].isalnum() or s[j] == '_'):
                    j += 1
                out.append(('id', s[k:j].lower()))
            else:
                out.append(('id', s[i:j].lower()))
            i = j
        elif s.startswith(('.t.', '.f.', '.T.', '.F.'), i):
            out.append(('b', s[i + 1] in 'tT'))
            i += 3
        elif s.startswith(('.not.', '.NOT.'), i):
            out.append(('op', '!'))
            i += 5
        elif s.startswith(('.and.', '.AND.'), i):
            out.append(('op', 'and'))
            i += 5
        elif s.startswith(('.or.', '.OR.'), i):
            out.append(('op', 'or'))
            i += 4
        elif s[i:i + 2] in ('>=', '<=', '!=', '<>', '=='):
            out.append(('op', s[i:i + 2]))
            i += 2
        else:
            out.append(('op', c))
            i += 1
    return out


def _date_key(d):
    return d.strftime('%Y%m%d') if d else ' ' * 8


def _str(v, n=10, d=0):
    n, d = int(n), int(d)
    s = '%.*f' % (d, round(num(v) + 0.0, d)) if d else '%d' % round(num(v))
    return ('*' * n if len(s) > n else s.rjust(n)).encode('cp852')


FUNCS = {
    '_pl': lambda a: a.translate(COLLATE),
    'upper': lambda a: a.translate(UPPER),
    '_upper': lambda a: a.translate(UPPER),
    'str': _str,
    'dtos': lambda d: _date_key(d).encode(),
    'space': lambda n: b' ' * int(n),
    'left': lambda a, n: a[:int(n)],
    'padr': lambda a, n, *c: a[:int(n)].ljust(int(n)),
    'padl': lambda a, n, *c: a[-int(n):].rjust(int(n)),
    'substr': lambda a, s, n=None: a[int(s) - 1:] if n is None else a[int(s) - 1:int(s) - 1 + int(n)],
    'alltrim': lambda a: a.strip(),
    'trim': lambda a: a.rstrip(),
    'rtrim': lambda a: a.rstrip(),
    'ltrim': lambda a: a.lstrip(),
    'val': lambda a: num(a.decode('cp852').strip().split(' ')[0] or 0),
}


class Expr:
    def __init__(self, source):
        self.t = _tokens(source)
        self.i = 0
        self.tree = self._or()
        if self.i != len(self.t):
            raise Unknown(source)

    def _peek(self):
        return self.t[self.i] if self.i < len(self.t) else (None, None)

    def _take(self, v=None):
        tok = self._peek()
        if v is not None and tok[1] != v:
            raise Unknown(v)
        self.i += 1
        return tok

    def _or(self):
        n = self._and()
        while self._peek() == ('op', 'or'):
            self._take()
            n = ('or', n, self._and())
        return n

    def _and(self):
        n = self._cmp()
        while self._peek() == ('op', 'and'):
            self._take()
            n = ('and', n, self._cmp())
        return n

    def _cmp(self):
        n = self._add()
        while self._peek()[0] == 'op' and self._peek()[1] in ('=', '==', '!=', '<>', '#', '<',
                                                              '>', '<=', '>=', '$'):
            op = self._take()[1]
            n = ('cmp', op, n, self._add())
        return n

    def _add(self):
        n = self._unary()
        while self._peek()[0] == 'op' and self._peek()[1] in '+-':
            op = self._take()[1]
            n = (op, n, self._unary())
        return n

    def _unary(self):
        if self._peek() == ('op', '!'):
            self._take()
            return ('not', self._unary())
        if self._peek() == ('op', '-'):
            self._take()
            return ('neg', self._unary())
        return self._atom()

    def _atom(self):
        kind, v = self._take()
        if kind in ('s', 'n', 'b'):
            return ('lit', v.encode('cp852') if kind == 's' else v)
        if kind == 'op' and v == '(':
            n = self._or()
            self._take(')')
            return n
        if kind == 'id':
            if self._peek() == ('op', '('):
                self._take()
                args = []
                if self._peek() != ('op', ')'):
                    args.append(self._or())
                    while self._peek() == ('op', ','):
                        self._take()
                        args.append(self._or())
                self._take(')')
                return ('call', v, args)
            return ('field', v)
        raise Unknown(str(v))

    def eval(self, row, n=None):
        n = self.tree if n is None else n
        op = n[0]
        if op == 'lit':
            return n[1]
        if op == 'field':
            if n[1] not in row:
                raise Unknown(n[1])
            return row[n[1]]
        if op == 'call':
            name, args = n[1], n[2]
            if name == 'iif':
                return self.eval(row, args[1] if self.eval(row, args[0]) else args[2])
            if name == 'deleted':
                return row['_deleted']
            if name not in FUNCS:
                raise Unknown(name)
            return FUNCS[name](*[self.eval(row, a) for a in args])
        if op == 'not':
            return not self.eval(row, n[1])
        if op == 'neg':
            return -self.eval(row, n[1])
        if op in ('and', 'or'):
            a = self.eval(row, n[1])
            return (a and self.eval(row, n[2])) if op == 'and' else (a or self.eval(row, n[2]))
        if op == 'cmp':
            a, b = self.eval(row, n[2]), self.eval(row, n[3])
            o = n[1]
            if isinstance(a, bytes) and isinstance(b, bytes) and o == '=':
                return a[:len(b)] == b
            if o == '$':
                return a in b
            return {'==': a == b, '=': a == b, '!=': a != b, '<>': a != b, '#': a != b,
                    '<': a < b, '>': a > b, '<=': a <= b, '>=': a >= b}[o]
        a, b = self.eval(row, n[1]), self.eval(row, n[2])
        if op == '+':
            return a + b
        if isinstance(a, bytes):
            return a.rstrip() + b + b' ' * (len(a) - len(a.rstrip()))
        return a - b


# The key expressions parsed, by their text: a check meets the same few tags in every folder.
_exprs = {}


def expr(source):
    e = _exprs.get(source)
    if e is None:
        e = _exprs[source] = Expr(source)
    return e


def _numeric_key(v):
    b = bytearray(struct.pack('>d', float(v)))
    if b[0] & 0x80:
        b = bytearray(x ^ 0xFF for x in b)
    else:
        b[0] |= 0x80
    return bytes(b)


def _raw_row(table, row):
    """The row as a key expression sees it: character fields as their bytes, dates as dates."""
    out = dict(row)
    for f, t in table.types.items():
        if f not in row:
            continue
        v = row[f]
        if t in 'CV':
            out[f] = text(v).encode('cp852', 'replace').ljust(table.lengths[f])
        elif t in 'NFIBY':
            out[f] = num(v)
        elif t == 'L':
            out[f] = bool(v)
    return out


# What the index check found, by the bytes of the table and of its index: the check of a
# pair of files depends on nothing else, and a sweep's folders hold the same pairs again and
# again (the tables its work leaves alone).
_checked_indexes = {}
_checked_indexes_bytes = 0


def check_index(table, cdx_path, where, report):
    global _checked_indexes_bytes
    if not table.readable:
        return
    try:
        data = file_bytes(cdx_path)
    except OSError as e:
        report('index', where, 'its index cannot be read: %s' % e)
        return
    key = (table.key, data) if table.key is not None else None
    found = _checked_indexes.get(key) if key is not None else None
    if found is None:
        found = []
        index_problems(table, cdx_path, data, lambda rule, message: found.append((rule, message)))
        if key is not None:
            # The key holds the table's bytes as well as the index's.
            t = table.key
            size = len(data) + (len(t) if isinstance(t, bytes) else len(t[0]) + len(t[2]))
            if _checked_indexes_bytes + size > _READ_TABLES_LIMIT:
                _checked_indexes.clear()
                _checked_indexes_bytes = 0
            _checked_indexes[key] = found
            _checked_indexes_bytes += size
    for rule, message in found:
        report(rule, where, message)


def index_problems(table, cdx_path, data, report):
    """The problems of one table's index (DATA, the bytes of CDX_PATH): (rule, message)."""
    try:
        tags = cdx_tags(cdx_path, data)
    except (ValueError, IndexError, struct.error, OSError) as e:
        report('index', 'its index cannot be read: %s' % e)
        return
    rows = [_raw_row(table, r) for r in table.rows]
    for name, (tag, zero_pad) in sorted(tags.items()):
        try:
            key = expr(tag['key'])
            cond = expr(tag['for']) if tag['for'] else None
            want, is_char = [], True
            for r in rows:
                if cond is not None and not cond.eval(r):
                    continue
                k = key.eval(r)
                if isinstance(k, bytes):
                    k = k[:tag['keylen']].ljust(tag['keylen'])
                elif isinstance(k, float):
                    k, is_char = _numeric_key(k), False
                elif hasattr(k, 'toordinal'):
                    k, is_char = _numeric_key(k.toordinal() + 1721425), False
                else:
                    raise Unknown(tag['key'])
                want.append((k, r['_recno']))
        except (Unknown, TypeError, ValueError, AttributeError, KeyError, IndexError):
            # A key of a memory variable or of a function this reader lacks: the tag still
            # names each record that it should, once.
            got = sorted(rec for _, rec in tag['entries'])
            if cond is None and not tag['opts'] & 1 and got != [r['_recno'] for r in rows]:
                report('index', 'tag %s does not name every record once' % name)
            continue
        got = tag['entries'] if is_char else zero_pad['entries']
        if tag['opts'] & 1:  # unique: one record per key
            seen = {}
            for k, rec in sorted(want):
                seen.setdefault(k, rec)
            want = [(k, rec) for k, rec in seen.items()]
        gs, ws = set(got), set(want)
        if len(gs) != len(got):
            report('index', 'tag %s names a record twice' % name)
        for k, rec in sorted(ws - gs, key=lambda x: x[1])[:3]:
            report('index', 'tag %s lacks record %d under its key %r' % (name, rec, k))
        for k, rec in sorted(gs - ws, key=lambda x: x[1])[:3]:
            report('index', 'tag %s holds record %d under the stale key %r' %
                   (name, rec, k))


# ---------------------------------------------------------------------------------------------
# The rules


def home_currency(h):
    return text(h.get('waluta')).strip(' \0') in ('', 'PLN', 'PLZ')


def _grosz(v):
    """V rounded to the grosz, halves away from zero."""
    return round(v + (1e-9 if v >= 0 else -1e-9), 2)


def _rounded(v, unit):
    """V rounded to a multiple of UNIT, halves away from zero, as the document rounding
    setting rounds a sale's amounts."""
    units = abs(round(v / unit, 6))
    return _grosz(math.copysign(math.floor(units + 0.5) * unit, v))


def settled_gross(gross, vat, share, share_vat):
    """What a sale of GROSS (VAT its part) owes in settlements where its share there holds
    SHARE (SHARE_VAT of VAT): the document rounding setting passes a sale's gross and VAT each
    rounded to its unit (whole zloty, ten groszy...), so a share holding both rounded to one
    unit is what the sale owes; else its gross."""
    gross, vat, share, share_vat = (_grosz(x) for x in (gross, vat, share, share_vat))
    if abs(share - gross) < 0.005 or share * gross <= 0:
        return gross
    for grosze in range(2, 10001):
        unit = grosze / 100.0
        if abs(share - gross) > unit / 2 + 0.005:
            continue
        if abs(_rounded(gross, unit) - share) < 0.005 and \
                abs(_rounded(vat, unit) - share_vat) < 0.005:
            return share
    return gross


def _by_rate(main, fields):
    """Per VAT symbol of the lines, the sums of each of FIELDS."""
    by = defaultdict(lambda: [0.0] * len(fields))
    for r in main:
        s = by[text(r.get('vat_symbol'))]
        for i, f in enumerate(fields):
            s[i] += num(r.get(f))
    return by


def _rate(net, tax):
    """The rate of a VAT symbol read from its lines: their VAT over their net, to a whole
    percent (0 without a net)."""
    return round(tax / net * 100) if abs(net) > 0.001 else 0


def per_rate_vat(main, f_net, f_tax, old=None):
    """The VAT of lines reckoned per rate (a header whose VAT comes from its net per rate):
    each rate's VAT its net sum times the rate, rounded to the grosz. With OLD (the fields of a
    correction's values before it) the VAT of the change: each rate's VAT after less its VAT
    before."""
    fields = (f_net, f_tax) + (tuple(old) if old else ())
    total = 0.0
    for s in _by_rate(main, fields).values():
        rate = _rate(s[0], s[1]) if abs(s[0]) > 0.001 or not old else _rate(s[2], s[3])
        total += _grosz(s[0] * rate / 100)
        if old:
            total -= _grosz(s[2] * rate / 100)
    return round(total, 2)


def gross_per_rate(main, f_net, f_tax):
    """The net and VAT of lines priced from gross, reckoned per rate: each rate's gross sum
    (its lines' net and VAT) split once, its VAT the gross times rate / (100 + rate) rounded to
    the grosz and its net the rest."""
    net = vat = 0.0
    for s in _by_rate(main, (f_net, f_tax)).values():
        rate = _rate(s[0], s[1])
        gross = s[0] + s[1]
        v = _grosz(gross * rate / (100 + rate))
        net += gross - v
        vat += v
    return round(net, 2), round(vat, 2)


def line_totals(kind, main, fields=('wartosc_p', 'kw_podatku', 'old_cw', 'old_kw_pod')):
    """The net and VAT a header of KIND should hold from its main lines: their sums; on a
    return (stock effect "4"), whose lines hold what is given back, the sums taken back; on
    another correction whose lines keep their values before it, the change from those."""
    mag = text(kind['magazyn']) if kind else ''
    vat = text(kind['vat']) if kind else ''
    f_net, f_tax, f_old_net, f_old_tax = fields
    net = sum(num(r.get(f_net)) for r in main)
    tax = sum(num(r.get(f_tax)) for r in main)
    if mag == '4':
        # A return to a supplier keeps its lines' VAT below 0 beside their net above it (a
        # customer's return keeps both above 0): the header's VAT is taken back from either.
        if tax * net < 0:
            tax = -tax
        net, tax = -net, -tax
    elif vat == '1' and any(num(r.get(f_old_net)) for r in main):
        net -= sum(num(r.get(f_old_net)) for r in main)
        tax -= sum(num(r.get(f_old_tax)) for r in main)
    return round(net, 2), round(tax, 2)


def price_correction_problems(heads, lines, kinds):
    """A purchase price correction (a purchase kind of stock code "5") values the whole
    quantity it corrects, sold or not, and moves in stock only what was on hand: its header's
    net is the sum of its lines' quantity at the new price less at the price before, and no
    line moves more than it values (il_analit within ilosc). A set of (rule, where, message)."""
    out = set()
    for k, h in heads.items():
        kind = kinds.get((k[0], k[1], text(h['dokument'])))
        if not kind or text(kind['oper_kier']) != 'z' or text(kind['magazyn']) != '5':
            continue
        main = [r for r in lines.get(k, []) if text(r['nr_poz']) != SUB_LINE]
        if not main or not all(num(r.get('old_cw')) for r in main):
            continue
        name = '%s %s %s (%s)' % (k[0], k[1], text(h['nr_dowodu']).strip(), k[2].strip())
        net = round(sum(round(num(r['ilosc']) * num(r['cena']), 2) -
                        round(num(r['ilosc']) * num(r['old_cw']), 2) for r in main), 2)
        if abs(net - round(num(h['wartosc']), 2)) > 0.001:
            out.add(('lines', name, 'a price correction of net %.2f, its quantities at the '
                     'change of price %.2f' % (num(h['wartosc']), net)))
        for r in main:
            if abs(num(r.get('il_analit'))) > abs(num(r['ilosc'])) + 1e-9:
                out.add(('lines', name, 'line %s moves %s in stock of the %s it corrects' %
                         (text(r['nr_poz']).strip(), _q(num(r.get('il_analit'))),
                          _q(num(r['ilosc'])))))
    return out


def _line_discounts(r, home, gross):
    """The discounts a sale's line may hold by its list price (cena_sp) and its price after
    discount (cena_pobon) over its quantity: net, the difference valued, or the two values'
    difference (they part by a grosz at most, as the quantity has decimals); priced from gross,
    the difference per unit less its VAT part, valued. None where a grosz either way may be
    right (a gross line's VAT part rounded once per unit or once per line)."""
    cs = num(r.get('cena_sp' if home else 'wcena_sp'))
    cp = num(r.get('cena_pobon' if home else 'wcena_pobo'))
    q = num(r.get('ilosc'))
    if abs(cs - cp) < 0.001:
        return (0.0,)
    if not gross:
        return (_grosz((cs - cp) * q), round(_grosz(cs * q) - _grosz(cp * q), 2))
    return None


def symbol_rates(folder):
    """The rate of each VAT symbol of the rate table (VATRATES), where its rows agree on one."""
    by = defaultdict(set)
    for r in folder.table('VATRATES.DBF').live():
        by[text(r.get('symbol')).strip()].add(round(num(r.get('procent')), 2))
    return {s: next(iter(p)) for s, p in by.items() if len(p) == 1}


def _line_rate(r, home, rates):
    """A line's VAT rate: read from its net and VAT where it carries VAT, else its symbol's (a
    kind kept outside the VAT register carries none on its lines, but its discount still parts
    the VAT of its symbol off a gross price); None when neither tells."""
    net = num(r.get('wartosc_p' if home else 'wwartosc_p'))
    tax = num(r.get('kw_podatku' if home else 'wkw_podatk'))
    if abs(tax) > 0.001 or rates is None:
        return _rate(net, tax)
    return rates.get(text(r.get('vat_symbol')).strip())


def discount_problems(heads, lines, kinds, rates=None):
    """A sale's discounts (a sales kind that is no correction, no return and no internal
    issue, its header current and of no advance chain; its lines that carry a price of sale):
    each main line's discount is its list price less its price, and the header's amount the sum
    of its lines' shares, in the document's currency (a currency document's header keeps its
    lines' discounts in that currency). A set of (rule, where, message)."""
    out = set()
    for k, h in heads.items():
        kind = kinds.get((k[0], k[1], text(h['dokument'])))
        if not kind or text(kind['oper_kier']) != 's' or text(kind['vat']) == '1' or \
                text(kind['magazyn']) in ('1', '4') or h.get('aktualny') is False:
            continue  # (an internal issue, stock code "1", sells nothing: it has no discount)
        if text(h.get('odn_poprz')).strip() or text(h.get('odn_nast')).strip():
            continue
        main = [r for r in lines.get(k, []) if text(r['nr_poz']) != SUB_LINE]
        if not main:
            continue
        home = home_currency(h) or not any(num(r.get('wwartosc_p')) for r in main)
        gross = h.get('od_brutta') is True
        name = '%s %s %s (%s)' % (k[0], k[1], text(h['nr_dowodu']).strip(), k[2].strip())
        f_disc = 'bonifik_p' if home else 'wbonifik_p'
        share, unknown = 0.0, False
        for r in main:
            got = round(num(r.get(f_disc)), 2)
            if abs(got) < 0.001 and \
                    abs(num(r.get('cena_pobon' if home else 'wcena_pobo'))) < 0.001:
                continue  # a line that carries no price of sale
            want = _line_discounts(r, home, gross)
            if want is not None and all(abs(got - w) > 0.001 for w in want):
                out.add(('discounts', name, 'line %s has a discount of %.2f, its list price '
                         '%.2f less its price %.2f over %s come to %.2f' % (
                             text(r['nr_poz']).strip(), got,
                             num(r.get('cena_sp' if home else 'wcena_sp')),
                             num(r.get('cena_pobon' if home else 'wcena_pobo')),
                             _q(num(r.get('ilosc'))), want[0])))
            elif want is None:
                # Priced from gross: the net part of the gross difference, a grosz either way.
                cs = num(r.get('cena_sp' if home else 'wcena_sp'))
                cp = num(r.get('cena_pobon' if home else 'wcena_pobo'))
                rate = _line_rate(r, home, rates)
                if rate is None:
                    unknown = True
                    continue
                unit = cs - cp - _grosz((cs - cp) * rate / (100 + rate))
                w = _grosz(unit * num(r.get('ilosc')))
                if abs(got - w) > 0.011 + 0.005 * abs(num(r.get('ilosc'))) or got * w < 0:
                    out.add(('discounts', name, 'line %s has a discount of %.2f, the net part '
                             'of its list price %.2f less its price %.2f over %s comes to %.2f'
                             % (text(r['nr_poz']).strip(), got, cs, cp,
                                _q(num(r.get('ilosc'))), w)))
            # Priced from gross, the header holds each line's discount with its VAT.
            if gross:
                rate = _line_rate(r, True, rates)
                if rate is None:
                    unknown = True
                    continue
                share += got + _grosz(rate * got / 100)
            else:
                share += got
        # The header's amount is in the document's currency, its lines' shares too (their
        # discounts in that currency); a currency header whose lines keep no currency values
        # has none to reckon against, nor has a header with a line's rate unknown.
        if home != home_currency(h) or unknown:
            continue
        have = round(num(h.get('bonifik_n')), 2)
        lined = any(abs(num(r.get(f_disc))) > 0.001 for r in main)
        if (lined or abs(have) < 0.001) and abs(have - round(share, 2)) > 0.001:
            out.add(('discounts', name, 'a discount amount of %.2f, its lines\' %.2f' %
                     (have, share)))
    return out


# --- what a document owes ------------------------------------------------------------------

def settlement_keys(k, h, kinds):
    """The keys (branch, side, kind, number, party) the settlement of the document k of header h
    stands under: a purchase's under its supplier's document, a sale's under its own kind and
    number, of its customer or, where the run puts it there, of its payer."""
    kind = kinds.get((k[0], k[1], text(h['dokument'])))
    if kind is not None and text(kind['oper_kier']) == 'z' and text(kind['magazyn']) > '2':
        return [(k[0], k[1], 'z', text(h.get('dok_obcego')), text(h.get('nr_obcego')).strip(),
                 text(h.get('kontrahent')).strip())]
    return [(k[0], k[1], 's', text(h['dokument']), text(h['nr_dowodu']).strip(),
             text(h.get(party)).strip()) for party in ('kontrahent', 'platnik')
            if text(h.get(party)).strip()]


def document_shares(folder, ent):
    """The program's record of what each document put into an entry (ROZR_DOK): document
    (branch, reference) -> [((branch, settlement reference), amount)]; None where the folder
    keeps none."""
    t = folder.table(ent_table(ent, 'ROZR_DOK'))
    if not t.fields:
        return None
    out = defaultdict(list)
    for r in t.live():
        b = (text(r.get('przeds')), text(r.get('zaklad')))
        out[b + (text(r.get('odnosnik')).strip(),)].append(
            (b + (text(r.get('rozr_odn')),), num(r.get('wartosc'))))
    return out


def share_vats(folder, ent):
    """The VAT of each document's share (ROZR_DOK): (branch, reference, settlement reference)
    -> VAT, summed."""
    out = defaultdict(float)
    t = folder.table(ent_table(ent, 'ROZR_DOK'))
    if not t.fields:
        return out
    for r in t.live():
        out[(text(r.get('przeds')), text(r.get('zaklad')), text(r.get('odnosnik')).strip(),
             text(r.get('rozr_odn')))] += num(r.get('kw_podatku'))
    return out


def owed_problems(folder, ent, heads, kinds):
    """Each document marked as passed to settlements owes its gross less its payments, once,
    under its header's party and number: an entry under those stands (where the document has
    an entry or a payment anywhere), and no payment of the document is left on another entry;
    no amount stands under a key no header names, in an entry of the program's documents (one
    naming a document or holding a share)."""
    out = set()
    entries = folder.table(ent_table(ent, 'ROZRACH')).live()
    payments = folder.table(ent_table(ent, 'PLATNOSC')).live()
    if not entries:
        return out
    branch = lambda r: (text(r.get('przeds')), text(r.get('zaklad')))
    key = lambda r: branch(r) + (text(r.get('oper_kier')), text(r.get('dokument')),
                                 text(r.get('nr_dowodu')).strip(),
                                 text(r.get('kontrahent')).strip())
    ref = lambda r: branch(r) + (text(r.get('rozr_odn')),)
    entry_name = lambda r: '%s %s settlement %s %s %s of %s' % (
        branch(r) + (text(r.get('oper_kier')), text(r.get('dokument')).strip(),
                     text(r.get('nr_dowodu')).strip(), text(r.get('kontrahent')).strip()))
    amount = lambda r: abs(num(r.get('wartosc'))) > 0.005 or abs(num(r.get('do_zaplaty'))) > 0.005
    all_shares = document_shares(folder, ent) or {}
    vats = share_vats(folder, ent)
    # What a deleted document left in an entry kept by its deletion is no document's share.
    shares = {d: held for d, held in all_shares.items() if d[2]}
    shared = {e for held in shares.values() for e, _ in held}
    by_ref = {ref(r): r for r in entries}
    by_key = defaultdict(list)
    for r in entries:
        by_key[key(r)].append(r)
    named_by_headers = set()
    current = {k: h for k, h in heads.items() if h.get('aktualny') is not False}
    stripped = {k[:2] + (k[2].strip(),): h for k, h in current.items()}
    for k, h in current.items():
        named_by_headers.update(settlement_keys(k, h, kinds))
    held_in = defaultdict(set)  # entry -> the documents ('' a deletion's) with a share there
    for d, held in all_shares.items():
        for e, _ in held:
            held_in[e].add(d[2])
    for k, h in current.items():
        name = '%s %s %s (%s)' % (k[0], k[1], text(h['nr_dowodu']).strip(), k[2].strip())
        me = k[2].strip()
        # A payment of the document stands on an entry it holds a share of or that names it:
        # one holding only other documents' shares, or what a deletion kept, is not its own.
        for p in payments:
            if branch(p) != k[:2] or text(p.get('vat_odn')).strip() != me:
                continue
            e = by_ref.get(ref(p))
            if e is None or text(e.get('vat_odn')).strip() == me or me in held_in[ref(p)] or \
                    not held_in[ref(p)]:
                continue
            out.add(('settlements', name,
                     'its payment of %.2f stands on %s, which holds no share of it (%s)' %
                     (num(p.get('kwota')), entry_name(e),
                      'what a deletion kept' if held_in[ref(p)] == {''}
                      else 'another document\'s share')))
        # Left out of settlements and marked as paid to cash, it was not paid on an entry under
        # its data holding only what a deletion kept: that entry is no document's own.
        if h.get('rozrach') is not True and num(h.get('do_kasy')) != 0 and \
                not shares.get(k[:2] + (me,)):
            for n in settlement_keys(k, h, kinds):
                for r in by_key.get(n, []):
                    if held_in[ref(r)] != {''}:
                        continue
                    for p in payments:
                        if ref(p) == ref(r) and not text(p.get('vat_odn')).strip():
                            out.add(('settlements', name,
                                     'left out of settlements, marked as paid to cash by the '
                                     'payment of %.2f on %s, an entry holding only what a '
                                     'deletion kept' % (num(p.get('kwota')), entry_name(r))))
        # Its share of the entry its header names is never above its gross (of the same sign);
        # one the operator kept under its old data holds what it owed there then.
        if h.get('rozrach') is True and home_currency(h):
            header_gross = round(num(h.get('wartosc')) + num(h.get('kw_podatku')), 2)
            named = set(settlement_keys(k, h, kinds))
            for e, v in all_shares.get(k[:2] + (me,), []):
                if e in by_ref and key(by_ref[e]) not in named:
                    continue
                gross = header_gross
                if any(n[2] == 's' for n in named):
                    gross = settled_gross(header_gross, num(h.get('kw_podatku')), v,
                                          vats[k[:2] + (me, e[2])])
                if v * gross > 0 and abs(v) > abs(gross) + 0.005:
                    out.add(('settlements', name,
                             'its share of %.2f in %s stands above its gross %.2f' %
                             (v, entry_name(by_ref[e]) if e in by_ref else e[2].strip(),
                              gross)))
        if h.get('rozrach') is not True:
            # A document left out of settlements is paid on its newest share, the one its last
            # passing save wrote: the others are entries the operator kept under its old data.
            held = shares.get(k[:2] + (k[2].strip(),), [])
            if len(held) > 1:
                newest = held[-1][0]
                kept = {e for e, _ in held[:-1]} - {newest}
                for p in payments:
                    if branch(p) == k[:2] and text(p.get('vat_odn')).strip() == k[2].strip() \
                            and ref(p) in kept:
                        out.add(('settlements', name,
                                 'left out of settlements, its payment of %.2f stands on %s, '
                                 'an entry kept under its old data, not on its newest share' %
                                 (num(p.get('kwota')), entry_name(by_ref[ref(p)])
                                  if ref(p) in by_ref else text(p.get('rozr_odn')).strip())))
            continue
        keys = settlement_keys(k, h, kinds)
        own = [r for n in keys for r in by_key.get(n, [])]
        # Where the document stands: the entries naming it or holding its share.
        standing = [r for r in entries if branch(r) == k[:2] and
                    text(r.get('vat_odn')).strip() == k[2].strip()]
        standing += [by_ref[e] for e, _ in shares.get(k[:2] + (k[2].strip(),), [])
                     if e in by_ref]
        if not own:
            held = [r for r in standing if amount(r)]
            if held:
                out.add(('settlements', name,
                         'owes nothing under its header\'s %s %s of %s: its %.2f stands under %s'
                         % (keys[0][3].strip(), keys[0][4], keys[0][5],
                            num(held[0].get('do_zaplaty')), entry_name(held[0]))
                         if keys else 'its header names no settlement'))
            continue
        # A payment of the document left on another entry than the one it owes under.
        mine = {ref(r) for r in own}
        for p in payments:
            if branch(p) != k[:2] or text(p.get('vat_odn')).strip() != k[2].strip() or \
                    ref(p) in mine:
                continue
            other = by_ref.get(ref(p))
            out.add(('settlements', name,
                     'owes %.2f under %s, its payment of %.2f left on %s' %
                     (num(own[0].get('do_zaplaty')), entry_name(own[0]), num(p.get('kwota')),
                      entry_name(other) if other else text(p.get('rozr_odn')).strip())))
    for r in entries:
        if key(r) in named_by_headers or not amount(r):
            continue
        if not text(r.get('vat_odn')).strip() and ref(r) not in shared:
            continue  # an entry the suite's own modules keep
        named = text(r.get('vat_odn')).strip()
        marked = stripped.get(branch(r) + (named,)) if named else None
        if marked is not None and marked.get('rozrach') is True and \
                any(n in by_key for n in settlement_keys(branch(r) + (named,), marked, kinds)):
            continue  # the document's second entry: said as its owing twice
        # What a document saved again and left out of settlements ("Nie" to passing it on)
        # posted before: it stands under its old data, its header not marked, until the
        # statement's settlement run or the next save passes it.
        holders = ({branch(r) + (named,)} if named else set()) | \
            {d for d, held in shares.items() if any(e == ref(r) for e, _ in held)}
        if holders and all(d in stripped and stripped[d].get('rozrach') is not True
                           for d in holders):
            continue
        out.add(('settlements', entry_name(r),
                 'holds %.2f (owes %.2f) under a key no document\'s header names' %
                 (num(r.get('wartosc')), num(r.get('do_zaplaty')))))
    return out


class Check:
    def __init__(self, before, after, scope, skip, resaved=()):
        self.b, self.a = Folder(before), Folder(after)
        self.scope = scope
        self.resaved = {r.strip() for r in resaved}
        self.skip = {s for s in skip if ':' not in s}
        self.skip_at = {(s.split(':', 1)[0], s.split(':', 1)[1].upper()) for s in skip if ':' in s}
        self.out = []
        self.changed = changed_files(self.b.files, self.a.files)

    def report(self, rule, where, message):
        if rule not in self.skip and (rule, where.upper()) not in self.skip_at:
            self.out.append('%s: %s: %s' % (rule, where, message))

    def changed_tables(self):
        return sorted(k for k in self.changed if k.endswith('.DBF'))

    def enterprises(self):
        """The enterprise folders (P0001 ...) holding a changed table."""
        out = set()
        for k in self.changed_tables():
            parts = k.split('/')
            if len(parts) == 2 and parts[0].startswith('P') and parts[0][1:].isdigit():
                out.add(parts[0])
        return sorted(out)

    def run(self):
        ents = self.enterprises()
        for ent in ents:
            self.documents(ent)
            self.identity(ent)
            self.stock(ent)
            self.returns(ent)
            self.packaging(ent)
            self.card_prices(ent)
        self.scope_rule()
        self.indexes()
        return self.out

    # --- scope ----------------------------------------------------------------------------

    def scope_rule(self):
        przeds, zaklad = self.scope
        for rel in self.changed_tables():
            parts = rel.split('/')
            folder_ent = parts[0][1:] if len(parts) == 2 and parts[0].startswith('P') and \
                parts[0][1:].isdigit() else None
            if len(parts) > 2 or (len(parts) == 2 and folder_ent is None):
                continue  # a station's or a work folder's own files
            tb, ta = self.b.table(rel), self.a.table(rel)
            fields = ta.fields or tb.fields
            if folder_ent is None and 'przeds' not in fields:
                continue
            memo = {f for f in fields if (ta.types or tb.types).get(f) in 'MGP'}

            def outside(r):
                p = text(r.get('przeds', folder_ent or ''))
                z = text(r.get('zaklad', zaklad))
                if folder_ent is not None and folder_ent != przeds:
                    return True
                return (p.strip() and p != przeds) or (z.strip() and z != zaklad)

            # Each record by the text of its fields, its values kept for the report line.
            values = {}

            def rows(t):
                out = defaultdict(int)
                for r in t.rows:
                    if r['_deleted'] or not outside(r):
                        continue
                    k = tuple((f, repr(r.get(f))) for f in fields if f not in memo)
                    values.setdefault(k, {f: r.get(f) for f in fields if f not in memo})
                    out[k] += 1
                return out

            rb, ra = rows(tb), rows(ta)
            diff = [k for k in set(rb) | set(ra) if rb.get(k, 0) != ra.get(k, 0)]
            for k in sorted(diff)[:5]:
                d = values[k]
                what = 'appeared' if rb.get(k, 0) < ra.get(k, 0) else 'changed or disappeared'
                ident = ' '.join(d[f].strip() if isinstance(d[f], str) else str(d[f])
                                 for f in fields[:5] if f in d)
                self.report('scope', rel, 'a record of another enterprise or branch %s: %s' %
                            (what, ident))

    # --- index tags -----------------------------------------------------------------------

    def indexes(self):
        seen = set()
        for rel in sorted(self.changed):
            base, ext = os.path.splitext(rel)
            if ext not in ('.DBF', '.CDX') or base in seen:
                continue
            # The next save's journal tables made ahead and a station's scratch tables: no other
            # process reads them, and their owner makes them afresh after a kill tore them.
            if os.path.basename(base).startswith(WORK_TABLES):
                continue
            seen.add(base)
            cdx, tbl = self.a.files.get(base + '.CDX'), self.a.files.get(base + '.DBF')
            if cdx is None or tbl is None:
                continue
            self.check_index_of(base, tbl, cdx)

    def check_index_of(self, base, tbl, cdx):
        check_index(self.a.table(base + '.DBF'), cdx, base + '.CDX', self.report)

    # --- documents ------------------------------------------------------------------------

    def kinds(self, folder, ent):
        out = {}
        for r in folder.table(ent_table(ent, 'DOKUMENT')).live():
            out[(text(r['przeds']), text(r['zaklad']), text(r['dokument']))] = r
        return out

    def docs(self, folder, ent):
        heads = {}
        for r in folder.table(ent_table(ent, 'NAGLOWEK')).live():
            heads[(text(r['przeds']), text(r['zaklad']), text(r['odnosnik']))] = r
        lines = defaultdict(list)
        for r in folder.table(ent_table(ent, 'POZYCJE')).live():
            lines[(text(r['przeds']), text(r['zaklad']), text(r['odnosnik']))].append(r)
        return heads, lines

    def doc_changed(self, ent):
        return any(ent_table(ent, n) in self.changed for n in ('NAGLOWEK', 'POZYCJE'))

    def doc_problems(self, folder, ent):
        """The documents' state problems of one root: a set of (rule, where, message)."""
        heads, lines = self.docs(folder, ent)
        kinds = self.kinds(folder, ent)
        out = set()
        with_lines = {(k[0], k[1], text(h['dokument'])) for k, h in heads.items() if lines.get(k)}
        numbers = defaultdict(list)
        for k, h in heads.items():
            kind = text(h['dokument'])
            name = '%s %s %s (%s)' % (k[0], k[1], text(h['nr_dowodu']).strip(), k[2].strip())
            ls = lines.get(k, [])
            main = [r for r in ls if text(r['nr_poz']) != SUB_LINE]
            # A header that is not current (a collective register entry's) has no lines; a
            # document of an advance chain holds what is left after the advances.
            if h.get('aktualny') is False:
                pass
            elif text(h.get('odn_poprz')).strip() or text(h.get('odn_nast')).strip():
                pass
            elif main:
                # A document in another currency whose lines keep their amounts in it: its
                # totals in that currency (the home amounts are converted from them).
                home = home_currency(h) or not any(num(r.get('wwartosc_p')) for r in main)
                net, vat = line_totals(kinds.get((k[0], k[1], kind)), main) if home else \
                    line_totals(kinds.get((k[0], k[1], kind)), main,
                                ('wwartosc_p', 'wkw_podatk', 'wold_cw', 'wold_kw_po'))
                h_net = round(num(h['wartosc'] if home else h.get('wal_wart')), 2)
                h_vat = round(num(h['kw_podatku'] if home else h.get('wal_vat')), 2)
                cur = '' if home else ' (%s)' % text(h.get('waluta')).strip()
                f_net, f_tax = ('wartosc_p', 'kw_podatku') if home else ('wwartosc_p', 'wkw_podatk')
                kind_of = kinds.get((k[0], k[1], kind))
                mag = text(kind_of['magazyn']) if kind_of else ''
                old = ('old_cw', 'old_kw_pod') if home else ('wold_cw', 'wold_kw_po')
                # A value correction keeps its lines' values before it beside those after.
                correction = bool(kind_of) and text(kind_of['vat']) == '1' and mag != '4' and \
                    any(num(r.get(old[0])) for r in main)
                # A document priced from gross may split each rate's gross once: its net and VAT
                # by that rule are right too (a grosz off its lines' own splits).
                g_net, g_vat = gross_per_rate(main, f_net, f_tax)
                by_gross = h.get('od_brutta') is True and mag != '4' and not correction and \
                    abs(g_net - h_net) < 0.001 and abs(g_vat - h_vat) < 0.001
                # A kind with a stock code or side no kind of the suite has may be a
                # correction whose lines keep their values before it: its totals may be the
                # change from those.
                unknown = kind_of is None or text(kind_of['oper_kier']) not in ('s', 'z', 'i') \
                    or text(kind_of['magazyn']) not in tuple('1234567')
                if unknown and not correction and any(num(r.get(old[0])) for r in main):
                    c_net = round(net - sum(num(r.get(old[0])) for r in main), 2)
                    c_vat = round(vat - sum(num(r.get(old[1])) for r in main), 2)
                    if abs(c_net - h_net) < 0.001 and (abs(c_vat - h_vat) < 0.001 or abs(
                            per_rate_vat(main, f_net, f_tax, old) - h_vat) < 0.001):
                        net, vat = h_net, h_vat
                if abs(net - h_net) > 0.001 and not by_gross:
                    out.add(('totals', name, 'net%s %.2f, its lines %.2f' % (cur, h_net, net)))
                # Its VAT may come from the net per rate; a correction's from each rate's VAT
                # after less its VAT before.
                per_rate = (text(h.get('o_p_vat')) == '1' or correction) and abs(per_rate_vat(
                    main, f_net, f_tax, old if correction else None) - h_vat) < 0.001
                if abs(vat - h_vat) > 0.001 and not (per_rate or by_gross):
                    out.add(('totals', name, 'VAT%s %.2f, its lines %.2f' % (cur, h_vat, vat)))
            elif not ls and (k[0], k[1], kind) in with_lines and h.get('aktualny') is not False:
                # (A document of packaging alone has its packaging items and no main line.)
                out.add(('lines', name, 'a header without lines'))
            elif not ls and h.get('aktualny') is not False and (
                    abs(num(h.get('wartosc'))) > 0.001 or abs(num(h.get('kw_podatku'))) > 0.001):
                # A header of a value with no line at all, the only one of its kind: what it owes
                # stands on nothing.
                out.add(('lines', name, 'a header of %.2f net, %.2f VAT without lines' % (
                    num(h.get('wartosc')), num(h.get('kw_podatku')))))
            # A delivery document (a secondary one whose lines come from the lines of its base,
            # which name it back) issues the goods its base promised: it moves its stock, on its
            # own delivery date.
            if num(h.get('wtorny')) == 1 and main:
                backs = [heads.get((k[0], k[1], text(r.get('odn_dost')))) for r in main
                         if text(r.get('odn_dost')).strip()]
                linked = [b for b in backs if b is not None and num(b.get('wtorny')) == 2 and any(
                    text(r.get('odn_dost')) == k[2] for r in lines.get(
                        (k[0], k[1], text(b['odnosnik'])), []))]
                if linked and (h.get('czy_nic') is True or not h.get('data_dost')):
                    out.add(('lines', name, 'a delivery document that moves no stock or has no '
                             'delivery date'))
            nr = text(h['nr_dowodu']).strip()
            year = h['data_dok'].year if h.get('data_dok') else None
            if nr:
                numbers[(k[0], k[1], kind, year, nr)].append(k[2].strip())
        for k in lines:
            if k not in heads:
                out.add(('lines', '%s %s (%s)' % (k[0], k[1], k[2].strip()),
                         '%d line(s) without a header' % len(lines[k])))
        for (p, z, kind, year, nr), refs in numbers.items():
            if len(refs) > 1:
                out.add(('numbers', '%s %s %s' % (p, z, nr),
                         'the number is given %d times in %s (references %s)' %
                         (len(refs), year, ', '.join(sorted(refs)))))
        out |= self.posting_problems(folder, ent, heads, kinds)
        out |= self.settlement_problems(folder, ent, heads, kinds)
        out |= owed_problems(folder, ent, heads, kinds)
        out |= price_correction_problems(heads, lines, kinds)
        out |= discount_problems(heads, lines, kinds, symbol_rates(folder))
        return out

    def settlement_problems(self, folder, ent, heads, kinds):
        """What the settlements (ROZRACH) and their payments (PLATNOSC) hold against the
        documents that name them."""
        out = set()
        entries = [r for r in folder.table(ent_table(ent, 'ROZRACH')).live()]
        payments = [r for r in folder.table(ent_table(ent, 'PLATNOSC')).live()]
        if not entries and not payments:
            return out
        branch = lambda r: (text(r.get('przeds')), text(r.get('zaklad')))
        key = lambda r: branch(r) + (text(r.get('oper_kier')), text(r.get('dokument')),
                                     text(r.get('nr_dowodu')).strip(),
                                     text(r.get('kontrahent')).strip())
        entry_name = lambda r: '%s %s settlement %s %s %s of %s' % (
            branch(r) + (text(r.get('oper_kier')), text(r.get('dokument')).strip(),
                         text(r.get('nr_dowodu')).strip(), text(r.get('kontrahent')).strip()))
        by_key = defaultdict(list)
        for r in entries:
            by_key[key(r)].append(r)
        paid = defaultdict(float)
        for r in payments:
            paid[branch(r) + (text(r.get('rozr_odn')),)] += num(r.get('kwota'))
        refs = {(k[0], k[1], k[2].strip()) for k in heads}
        # Every entry owes its amount less its payments.
        for r in entries:
            due = round(num(r.get('wartosc')) - paid.get(branch(r) + (text(r.get('rozr_odn')),),
                                                         0), 2)
            if abs(due - num(r.get('do_zaplaty'))) > 0.005:
                out.add(('settlements', entry_name(r),
                         'owes %.2f, its amount %.2f less its payments %.2f' %
                         (num(r.get('do_zaplaty')), num(r.get('wartosc')),
                          num(r.get('wartosc')) - due)))
        # No entry or payment names a document that is not there.
        for what, rows in (('entry', entries), ('payment', payments)):
            for r in rows:
                odn = text(r.get('vat_odn')).strip()
                if odn and branch(r) + (odn,) not in refs:
                    out.add(('settlements', entry_name(r),
                             'a%s %s names the document (%s) that is not there' %
                             ('n' if what == 'entry' else '', what, odn)))
        known = {branch(r) + (text(r.get('rozr_odn')),) for r in entries}
        for r in payments:
            if branch(r) + (text(r.get('rozr_odn')),) not in known:
                out.add(('settlements', entry_name(r),
                         'a payment of %.2f of no settlement (%s)' %
                         (num(r.get('kwota')), text(r.get('rozr_odn')).strip())))
        doc_shares = document_shares(folder, ent)
        vats = share_vats(folder, ent)
        header_keys = {}
        for hk, hh in heads.items():
            if hh.get('aktualny') is not False:
                for n in settlement_keys(hk, hh, kinds):
                    header_keys.setdefault(n, []).append(hk)

        def stale_name(k, r, n):
            """The other documents whose amount the entry r (of key n), which names the
            document k, holds and k has no share of there: its name outlived its share."""
            at = branch(r) + (text(r.get('rozr_odn')),)
            if doc_shares is not None and \
                    any(e == at for e, _ in doc_shares.get(k[:2] + (k[2].strip(),), [])):
                return []
            return sorted(o[2].strip() for o in header_keys.get(n, []) if o != k)

        # The shares the operator kept under a document's old data ("Nie" to removing its old
        # entry): a document marked as passed holding a share in the entry its header names
        # and another elsewhere. Such an entry stands as kept: entry reference -> amount kept
        # (and left out of settlements, below).
        kept = defaultdict(float)
        kept_by = set()
        for hk, hh in heads.items():
            if doc_shares is None or hh.get('aktualny') is False or hh.get('rozrach') is not True:
                continue
            held = doc_shares.get(hk[:2] + (hk[2].strip(),), [])
            homes = {branch(x) + (text(x.get('rozr_odn')),)
                     for n in settlement_keys(hk, hh, kinds) for x in by_key.get(n, [])}
            if not any(e in homes for e, _ in held):
                continue
            for e, amount in held:
                if e not in homes:
                    kept[e] += amount
                    kept_by.add((hk, e))
        # What a deleted document owed in an entry its deletion kept ("Nie usuwac` z`adnych"),
        # its share left naming no document: kept there by the operator's word, beside the
        # shares of the documents holding the entry or joining it later.
        for d, held in (doc_shares or {}).items():
            if not d[2]:
                for e, amount in held:
                    kept[e] += amount
        # What a document saved again and left out of settlements ("Nie" to passing it on)
        # posted before stands where it stood, its header not marked, until the statement's
        # settlement run or the next save passes it: reckoned in the entry it stands in, the
        # one its header names too (saved back under the data it was posted under) where a
        # document marked as passed joins it.
        for hk, hh in heads.items():
            if doc_shares is None or hh.get('aktualny') is False or hh.get('rozrach') is True:
                continue
            for e, amount in doc_shares.get(hk[:2] + (hk[2].strip(),), []):
                kept[e] += amount
        # The documents marked as passed: each entry they name holds the sum of their shares
        # (and what the operator kept there), and no other entry of one of them holds an
        # amount, unless kept.
        shares = defaultdict(list)
        for k, h in heads.items():
            if h.get('aktualny') is False or h.get('rozrach') is not True:
                continue
            kind = kinds.get((k[0], k[1], text(h['dokument'])))
            purchase = kind is not None and text(kind['oper_kier']) == 'z' and \
                text(kind['magazyn']) > '2'
            if purchase:
                named = [(k[0], k[1], 'z', text(h.get('dok_obcego')),
                          text(h.get('nr_obcego')).strip(), text(h.get('kontrahent')).strip())]
            else:
                # A sale is settled under its customer or, where the kind asks it, its payer.
                named = [(k[0], k[1], 's', text(h['dokument']), text(h['nr_dowodu']).strip(),
                          text(h.get(party)).strip()) for party in ('kontrahent', 'platnik')
                         if text(h.get(party)).strip()]
            named = [n for n in named if n in by_key]
            if not named:
                continue  # told by the postings rule
            # A sale settled again on its payer's account leaves its customer's entry emptied
            # (nothing held, nothing to pay): it owes where its amount stands.
            holding = [n for n in named if any(abs(num(r.get('wartosc'))) > 0.005 or
                                               abs(num(r.get('do_zaplaty'))) > 0.005
                                               for r in by_key[n])]
            named = holding + [n for n in named if n not in holding]
            home = home_currency(h)
            gross = num(h.get('wartosc')) + num(h.get('kw_podatku')) if home else \
                num(h.get('wal_wart')) + num(h.get('wal_vat'))
            if home and not purchase and doc_shares is not None:
                # A sale owes in settlements its gross as the document rounding passes it.
                at = branch(by_key[named[0]][0]) + (text(by_key[named[0]][0].get('rozr_odn')),)
                for e, v in doc_shares.get(k[:2] + (k[2].strip(),), []):
                    if e == at:
                        gross = settled_gross(gross, num(h.get('kw_podatku')), v,
                                              vats[k[:2] + (k[2].strip(), e[2])])
            shares[named[0]].append((k, h, round(gross, 2), home))
            name = '%s %s %s (%s)' % (k[0], k[1], text(h['nr_dowodu']).strip(), k[2].strip())
            for r in entries:
                if text(r.get('vat_odn')).strip() == k[2].strip() and branch(r) == k[:2] and \
                        key(r) != named[0] and abs(num(r.get('wartosc'))) > 0.005:
                    if (k, branch(r) + (text(r.get('rozr_odn')),)) in kept_by:
                        continue  # kept by the operator's word
                    holders = stale_name(k, r, key(r))
                    if holders:
                        out.add(('settlements', name,
                                 'a stale name: %s names it and holds %.2f of %s' %
                                 (entry_name(r), num(r.get('wartosc')), ', '.join(holders))))
                        continue
                    out.add(('settlements', name,
                             'owes twice: %.2f also under %s' %
                             (num(r.get('wartosc')), entry_name(r))))
        for n, docs in shares.items():
            rows = by_key[n]
            if len(rows) > 1:
                out.add(('settlements', entry_name(rows[0]),
                         '%d entries of one document' % len(rows)))
                continue
            # A document of an advance chain, or documents of different currencies, share in a
            # way this check does not reckon.
            if any(text(h.get('odn_poprz')).strip() or text(h.get('odn_nast')).strip()
                   for _, h, _, _ in docs) or len({home for _, _, _, home in docs}) > 1:
                continue
            want = round(sum(g for _, _, g, _ in docs) +
                         kept.get(branch(rows[0]) + (text(rows[0].get('rozr_odn')),), 0), 2)
            got = num(rows[0].get('wartosc'))
            if abs(want - got) > 0.005:
                out.add(('settlements', entry_name(rows[0]),
                         'holds %.2f where its documents (%s) owe %.2f' %
                         (got, ', '.join(sorted(k[2].strip() for k, _, _, _ in docs)), want)))
        return out

    def posting_problems(self, folder, ent, heads, kinds):
        out = set()

        def refs(name, key):
            got = defaultdict(int)
            for r in folder.table(ent_table(ent, name)).live():
                got[key(r)] += 1
            return got

        odn = lambda r: (text(r.get('przeds')), text(r.get('zaklad')), text(r.get('odnosnik')))
        # A book entry is its position: a purchase split by its lines' expense columns stands
        # as one record per column under one position.
        # Two records of one column under one position are two entries of it.
        book = defaultdict(int)
        book_at_column = defaultdict(int)
        for r in folder.table(ent_table(ent, 'KSIEGA')).live():
            at = (odn(r), text(r.get('rok')), num(r.get('lp')))
            book_at_column[at + (num(r.get('kolumna')),)] += 1
        for k, at in {(odn(r), (text(r.get('rok')), num(r.get('lp'))))
                      for r in folder.table(ent_table(ent, 'KSIEGA')).live()}:
            book[k] += 1
        for at, n in book_at_column.items():
            book[at[0]] += n - 1
        lump = refs('RYCZALT', odn)
        # A collective entry (a statement's documents of a day or a period) stands for its
        # documents under its position, which each of them holds: it names no one reference.
        position = lambda r: (text(r.get('przeds')), text(r.get('zaklad')), num(r.get('lp')))
        book_at = refs('KSIEGA', position)
        lump_at = refs('RYCZALT', position)
        vat = refs('VAT', odn)
        fk = refs('FK_DOK', odn)
        # A collective run's entries (its documents of a day or a period, the period's last
        # date its date) name no document: accounting's rows a document's posting ("S") under
        # no reference, kind or number, of the side of the documents' kind (an internal kind
        # "w", a purchase "z", else "s"); cash's turnover under no kind and number. They stand
        # for the documents of their branch and side dated in their month up to their date.
        def collective_days(name, blank, day, side=lambda r: '', only=lambda r: True):
            out = defaultdict(list)
            for r in folder.table(ent_table(ent, name)).live():
                if all(not text(r.get(f)).strip() for f in blank) and r.get(day) and only(r):
                    out[(text(r.get('przeds')), text(r.get('zaklad')), side(r))].append(
                        r.get(day))
            return out
        fk_collective = collective_days('FK_DOK', ('odnosnik', 'dokument', 'nr_dowodu'), 'data',
                                        side=lambda r: text(r.get('kier')).strip(),
                                        only=lambda r: text(r.get('rodzaj')).strip() == 'S')
        cash_collective = collective_days('KASA_OBR', ('dokument', 'nr_dowodu'), 'data_dok')

        def fk_side(k, h):
            kind = kinds.get((k[0], k[1], text(h['dokument'])))
            if kind is None:
                return None
            magazyn = text(kind['magazyn'])
            if magazyn in ('1', '2'):
                return 'w'
            return 'z' if magazyn == '5' or text(kind['oper_kier']) == 'z' else 's'

        def in_collective(days, k, h, side=''):
            d = h.get('data_dok')
            return bool(d) and side is not None and any(
                c.year == d.year and c.month == d.month and c >= d
                for c in days.get(k[:2] + (side,), ()))
        settle = refs('ROZRACH', lambda r: (text(r.get('przeds')), text(r.get('zaklad')),
                                            text(r.get('dokument')),
                                            text(r.get('nr_dowodu')).strip()))
        # The cash module's turnover, under the kind and number of the document it names.
        cash = refs('KASA_OBR', lambda r: (text(r.get('przeds')), text(r.get('zaklad')),
                                           text(r.get('dokument')),
                                           text(r.get('nr_dowodu')).strip()))
        # A purchase's payment goes to cash under its supplier's document, as its save pays
        # it; the cash statement posts it there where the supplier's kind is a kind of the
        # branch and the document's own kind is not an internal one (stock code "1"), else
        # under the document's own kind and number, as any other document's.
        def cash_docs_of(k, h):
            own_doc = (text(h['dokument']), text(h['nr_dowodu']).strip())
            supplier = text(h.get('dok_obcego'))
            if not supplier.strip():
                return [own_doc]
            kind = kinds.get((k[0], k[1], text(h['dokument'])))
            by_statement_own = (k[0], k[1], supplier) not in kinds or \
                (kind is not None and text(kind['magazyn']) == '1')
            return [(supplier, text(h.get('nr_obcego')).strip())] + \
                ([own_doc] if by_statement_own else [])

        # The headers as they stood before the run, when this is the folder after it.
        before_heads = {}
        if folder is self.a and ent_table(ent, 'NAGLOWEK') in self.b.files:
            before_heads, _ = self.docs(self.b, ent)
        # A collective entry of the VAT register: a header that is not current, of the kind of
        # the documents it stands for, dated by the last day of its unit, its delivery date the
        # first (a day's unit: the one day).
        collective = defaultdict(list)
        for k, h in heads.items():
            last = h.get('data_dok')
            if h.get('aktualny') is False and vat.get(k) and last:
                begun = h.get('data_dost')
                collective[(k[0], k[1], text(h['dokument']))].append(
                    (begun if begun and begun <= last else last, last))
        for k, h in heads.items():
            name = '%s %s %s (%s)' % (k[0], k[1], text(h['nr_dowodu']).strip(), k[2].strip())
            if h.get('aktualny') is False:
                continue
            d = h.get('data_dok')
            if d and any(a <= d <= b for a, b in
                         collective.get((k[0], k[1], text(h['dokument'])), ())):
                vat[k] = vat.get(k, 0) or 1
            # A purchase is settled under its supplier's document.
            settled = settle.get((k[0], k[1], text(h['dokument']),
                                  text(h['nr_dowodu']).strip())) or settle.get(
                (k[0], k[1], text(h.get('dok_obcego')), text(h.get('nr_obcego')).strip()))
            at = (k[0], k[1], num(h.get('lp')))
            if num(h.get('lp')) > 0 and not book.get(k) and not lump.get(k) and \
                    not book_at.get(at) and not lump_at.get(at):
                out.add(('postings', name, 'marked posted to the book with no entry there'))
            if num(h.get('do_vat')) == 1 and not vat.get(k):
                out.add(('postings', name, 'marked posted to the VAT register with no entry'))
            if num(h.get('do_fk')) == 1 and not fk.get(k) and \
                    not in_collective(fk_collective, k, h, fk_side(k, h)):
                out.add(('postings', name, 'marked passed to accounting with no entry there'))
            cash_docs = cash_docs_of(k, h)
            # The cash book keeps a turnover under the data its document had when it was paid:
            # a document the run saved again (it may now have another number or party) has its
            # turnover under the data its header named before, if it was marked then; where the
            # folder before the run does not hold it, under data the check cannot know.
            resaved = k[:2] == tuple(self.scope) and k[2].strip() in self.resaved
            was = before_heads.get(k)
            if resaved and was is not None and num(was.get('do_kasy')) == 1:
                cash_docs += cash_docs_of(k, was)
            if num(h.get('do_kasy')) == 1 and not (resaved and was is None) and \
                    not any(cash.get((k[0], k[1]) + d) for d in cash_docs) and \
                    not in_collective(cash_collective, k, h):
                out.add(('postings', name, 'marked passed to cash with no turnover there'))
            if h.get('rozrach') is True and not settled:
                out.add(('postings', name, 'marked passed to settlements with no entry'))
            for reg, got in (('the book', book), ('the lump-sum register', lump)):
                if got.get(k, 0) > 1:
                    out.add(('postings', name, '%d entries in %s' % (got[k], reg)))
        return out

    def documents(self, ent):
        tables = ('NAGLOWEK', 'POZYCJE', 'KSIEGA', 'RYCZALT', 'VAT', 'FK_DOK', 'ROZRACH',
                  'PLATNOSC', 'KASA_OBR', 'ROZR_DOK')
        if not any(ent_table(ent, n) in self.changed for n in tables):
            return
        old = self.doc_problems(self.b, ent) if ent_table(ent, 'NAGLOWEK') in self.b.files \
            else set()
        for rule, where, msg in sorted(self.doc_problems(self.a, ent) - old):
            self.report(rule, where, msg)

    def identity(self, ent):
        """A document that stood before the run keeps its kind, number and party, unless the
        run saved it again and says so."""
        if ent_table(ent, 'NAGLOWEK') not in self.changed or \
                ent_table(ent, 'NAGLOWEK') not in self.b.files:
            return
        przeds, zaklad = self.scope
        hb, _ = self.docs(self.b, ent)
        ha, _ = self.docs(self.a, ent)
        for k in sorted(set(hb) & set(ha)):
            b, a = hb[k], ha[k]
            if b.get('aktualny') is False:
                continue
            if k[:2] == (przeds, zaklad) and k[2].strip() in self.resaved:
                continue
            name = '%s %s %s (%s)' % (k[0], k[1], text(b['nr_dowodu']).strip(), k[2].strip())
            for field, what in (('dokument', 'kind'), ('nr_dowodu', 'number'),
                                ('kontrahent', 'party')):
                was, now = text(b.get(field)).strip(), text(a.get(field)).strip()
                if was and was != now:
                    self.report('identity', name, 'its %s %s became %s' % (what, was, now))

    # --- entries naming a card by its price ----------------------------------------------

    # Table -> (the rows that name cards, per side the fields of goods, warehouse, price, and
    # whether a lot of the price names it too: a packaging balance keeps the purchase price of
    # the crates it counts, with price history their lot's).
    PRICE_KEYED = (
        ('CEN_TOW', lambda r: text(r.get('czy_grupa')).strip() == '',
         (('material', 'magazyn', 'cena'),), False),
        ('ZAMOW', lambda r: not text(r.get('odnosnik')).startswith('WRK'),
         (('material', 'magazyn', 'cena'),), False),
        ('KNT_OPAK', lambda r: text(r.get('transakcja')).strip() == '',
         (('opakowanie', 'magazyn', 'cena'),), True),
        ('OPAKOW', lambda r: True,
         (('material', 'mag_mat', 'cen_mat'), ('opakowanie', 'mag_opak', 'cen_opak')), False),
        ('ZAMIEN', lambda r: True,
         (('material', 'magazyn', 'cena'), ('zamiennik', 'mag_zam', 'cen_zam')), False),
    )

    def price_problems(self, folder, ent):
        """The entries of the tables keyed by a card's price that name no card of their branch,
        goods and warehouse at that price: a set of (rule, where, message)."""
        cards, lots = set(), set()
        for r in folder.table(ent_table(ent, 'STAN_MAG')).live():
            k = (text(r['zaklad']), text(r['material']).rstrip(), int(num(r['magazyn'])),
                 round(num(r['cena']), 2))
            if text(r['filt']) == '11':
                cards.add(k)
            elif text(r['filt']).strip() == '0':
                lots.add(k)
        out = set()
        for name, names_cards, sides, by_lot in self.PRICE_KEYED:
            t = folder.table(ent_table(ent, name))
            for r in t.live():
                if not names_cards(r):
                    continue
                for f_mat, f_mag, f_price in sides:
                    if f_mat not in r or f_price not in r:
                        continue
                    card = (text(r.get('zaklad')), text(r.get(f_mat)).rstrip(),
                            int(num(r.get(f_mag))), round(num(r.get(f_price)), 2))
                    if card[1] and card not in cards and not (by_lot and card in lots):
                        out.add(('prices', '%s/%s.DBF' % (ent, name),
                                 'an entry names the card of %s in warehouse %d at %.2f in '
                                 'branch %s, which is not there' %
                                 (card[1], card[2], card[3], card[0])))
        return out

    def card_prices(self, ent):
        tables = ('STAN_MAG',) + tuple(n for n, _, _, _ in self.PRICE_KEYED)
        if not any(ent_table(ent, n) in self.changed for n in tables):
            return
        old = self.price_problems(self.b, ent)
        for rule, where, msg in sorted(self.price_problems(self.a, ent) - old):
            self.report(rule, where, msg)

    # --- returns --------------------------------------------------------------------------

    def return_problems(self, folder, ent):
        """The sales whose return corrections give a lot back more than the sale took from it:
        a set of (rule, where, message)."""
        kinds = self.kinds(folder, ent)
        heads, lines = self.docs(folder, ent)
        by_ref = {(k[0], k[1], k[2].strip()): k for k in heads}

        def lot(sale, r):
            return (sale, text(r['material']).rstrip(), int(num(r['magazyn'])),
                    round(num(r['cena']), 2))

        def goods_lines(ls):
            # A lot share (a line numbered 0) is of its main line's goods type: the shares of
            # packaging, which the returns leave out, carry none of their own.
            types = {text(r['nr_poz']): text(r['grupa']) for r in ls
                     if text(r['nr_poz']) != SUB_LINE}
            return [r for r in ls
                    if (types.get(text(r['nr_poz_gl']), text(r['grupa']))
                        if text(r['nr_poz']) == SUB_LINE else text(r['grupa']))
                    not in ('u', 'o')]

        back = defaultdict(float)
        for k, h in heads.items():
            kind = kinds.get((k[0], k[1], text(h['dokument'])))
            if kind is None or h.get('czy_nic') is True or text(kind['magazyn']) != '4' or \
                    text(kind['oper_kier']) == 'z' or text(h.get('dok_obcego')).strip():
                continue
            sale = by_ref.get((k[0], k[1], text(h['nr_obcego']).strip()))
            # A document that moved no stock (a receipt whose goods went with its invoice) has
            # no lot shares of its own; the document its return gives back to is named only in
            # its description, a memo this reader leaves out.
            if sale is None or heads[sale].get('czy_nic') is True:
                continue
            for r in goods_lines(lines.get(k, [])):
                back[lot(sale, r)] += abs(num(r['il_analit']))
        taken = defaultdict(float)
        for sale in {key[0] for key in back}:
            for r in goods_lines(lines.get(sale, [])):
                taken[lot(sale, r)] += num(r['il_analit'])
        out = set()
        for key, q in back.items():
            if q > taken[key] + 1e-6:
                sale, goods, wh, price = key
                h = heads[sale]
                out.add(('returns', '%s %s %s (%s)' % (sale[0], sale[1],
                                                       text(h['nr_dowodu']).strip(),
                                                       sale[2].strip()),
                         'its returns give back %s of %s in warehouse %d at %.2f, where it took '
                         '%s' % (_q(q), goods, wh, price, _q(taken[key]))))
        return out

    def returns(self, ent):
        if not self.doc_changed(ent):
            return
        old = self.return_problems(self.b, ent)
        for rule, where, msg in sorted(self.return_problems(self.a, ent) - old):
            self.report(rule, where, msg)

    # --- stock ----------------------------------------------------------------------------

    def cards(self, folder, ent):
        """(przeds, zaklad, goods, warehouse) -> card quantity, lot sum; and the branches that
        keep lots."""
        card, lots = defaultdict(float), defaultdict(float)
        keeps = set()
        services = set()
        for r in folder.table(ent_table(ent, 'STAN_MAG')).live():
            k = (text(r['przeds']), text(r['zaklad']), text(r['material']).rstrip(),
                 int(num(r['magazyn'])))
            if text(r['grupa']) == 'u':
                services.add(k)
            if text(r['filt']) == '11':
                card[k] += num(r['ilosc'])
            elif text(r['filt']).strip() == '0':
                lots[k] += num(r['ilosc'])
                keeps.add(k[:2])
        return card, lots, keeps, services

    def movements(self, folder, ent, unknown=None, counted=None):
        """(przeds, zaklad, goods, warehouse) -> the stock movement of the documents. The
        cards that documents of a kind with a stock code no kind of the suite has (a side other
        than "s", "z", "i") touch go to UNKNOWN: what such a document moved is not known; those
        a stocktaking's difference records name go to COUNTED."""
        kinds = self.kinds(folder, ent)
        heads, lines = self.docs(folder, ent)
        out = defaultdict(float)
        for k, h in heads.items():
            kind = kinds.get((k[0], k[1], text(h['dokument'])))
            if kind is None or h.get('czy_nic') is True:
                continue
            oper, mag, vat = text(kind['oper_kier']), text(kind['magazyn']), text(kind['vat'])
            if unknown is not None and (mag not in tuple('1234567') or
                                        oper not in ('s', 'z', 'i')):
                for r in lines.get(k, []):
                    unknown.add((k[0], k[1], text(r['material']).rstrip(),
                                 int(num(r['magazyn']))))
            if mag not in ('1', '3', '4'):
                continue  # offers, orders, value-only kinds: no quantity moves
            ls = lines.get(k, [])
            mains = {text(r['nr_poz']): text(r['material']) for r in ls
                     if text(r['nr_poz']) != SUB_LINE}
            # A recipe's components: sub-lines of another goods than their main line's. They
            # are issued; a product realised during a sale is not moved itself.
            made = {text(r['nr_poz_gl']) for r in ls if text(r['nr_poz']) == SUB_LINE and
                    text(r['grupa']) != 'o' and text(r['nr_poz_gl']) in mains and
                    text(r['material']) != mains[text(r['nr_poz_gl'])]}
            # A deposit document made from a document holds copies of its document's deposit
            # packaging as its main lines: that document moved them.
            deposit = text(h.get('odn_kauc')).strip() != ''
            for r in ls:
                if text(r['grupa']) == 'u':
                    continue
                if deposit and text(r['nr_poz']) != SUB_LINE and r.get('dok_kauc') is True:
                    continue
                goods = text(r['material']).rstrip()
                wh = int(num(r['magazyn']))
                sub = text(r['nr_poz']) == SUB_LINE
                if oper == 'i':
                    if sub:  # a difference record of the emission
                        out[(k[0], k[1], goods, wh)] += num(r['il_analit'])
                        if counted is not None:
                            counted.add((k[0], k[1], goods, wh))
                    continue
                if sub and text(r['grupa']) != 'o':
                    if text(r['nr_poz_gl']) in made and \
                            text(r['material']) != mains[text(r['nr_poz_gl'])]:
                        out[(k[0], k[1], goods, wh)] -= num(r['il_analit'])
                    continue  # a lot sub-line: the main line moves the card
                if oper == 's' and text(r['nr_poz']) in made:
                    continue
                # A packaging item holds its quantity signed in il_analit (a return below 0).
                q = num(r['il_analit'] if sub else r['ilosc'])
                # A sale issues, a purchase receives. A correction's line that keeps its
                # quantity before the correction moves the change; a return's (stock effect
                # "4") that holds what is given back moves it the other way.
                sign = -1 if oper == 's' else 1
                # A packaging item of a return (not bound to a goods line) keeps the sign of the
                # document it returns to: a crate taken back on a sale's return is -1.
                packaging_of_return = sub and text(r['grupa']) == 'o' and \
                    num(r.get('nr_poz_gl') or 0) == 0
                if vat == '1' and r.get('old_iloscp') is not None:
                    q -= num(r['old_iloscp'])
                elif mag == '4' and not packaging_of_return:
                    sign = -sign
                new = int(num(r.get('mag_new')))
                if new and new != wh:
                    out[(k[0], k[1], goods, wh)] -= q
                    out[(k[0], k[1], goods, new)] += q
                else:
                    out[(k[0], k[1], goods, wh)] += sign * q
        return out

    def stock(self, ent):
        if ent_table(ent, 'STAN_MAG') not in self.changed and not self.doc_changed(ent):
            return
        cb, lb, kb, _ = self.cards(self.b, ent)
        ca, la, ka, services = self.cards(self.a, ent)
        # Cards whose quantity differs from their lots.
        for k in sorted(set(ca) | set(la)):
            if k[:2] not in ka or k in services:
                continue
            gap = round(ca.get(k, 0) - la.get(k, 0), 5)
            if abs(gap) > EPS and not (k[:2] in kb and abs(
                    round(cb.get(k, 0) - lb.get(k, 0), 5) - gap) < EPS):
                self.report('lots', '%s %s %s warehouse %d' % k,
                            'the card holds %s, its lots %s' % (_q(ca.get(k, 0)),
                                                               _q(la.get(k, 0))))
        # Each card's change against the documents' movement.
        unknown, counted = set(), set()
        if self.doc_changed(ent):
            mb = self.movements(self.b, ent, unknown, counted)
            ma = self.movements(self.a, ent, unknown, counted)
        else:
            mb = ma = {}
        for k in sorted(set(ca) | set(cb) | set(ma) | set(mb)):
            if k in services or k in unknown:
                continue
            # A count of goods that have no card in the warehouse moves no stock.
            if k in counted and k not in ca and k not in cb:
                continue
            delta = ca.get(k, 0) - cb.get(k, 0)
            moved = ma.get(k, 0) - mb.get(k, 0)
            if abs(delta - moved) > 1e-4:
                self.report('movement', '%s %s %s warehouse %d' % k,
                            'the card changed by %s, the documents moved %s' %
                            (_q(delta), _q(moved)))

    # --- packaging taken back -------------------------------------------------------------

    def packaging_lots(self, folder, ent):
        lots = defaultdict(set)
        for r in folder.table(ent_table(ent, 'STAN_MAG')).live():
            if text(r['filt']).strip() == '0' and text(r['grupa']) == 'o':
                lots[(text(r['przeds']), text(r['zaklad']), text(r['material']).rstrip(),
                      int(num(r['magazyn'])))].add(round(num(r['cena']), 2))
        return lots

    def packaging_problems(self, folder, ent, lots_before):
        """Packaging taken back on a sale-side document (its item below 0) into a lot at its
        sale price, the deposit paid back, where the card has lots at other prices and that
        price is no purchase price (no lot of it in lots_before, no purchase-side item of the
        card at it): a set of (rule, where, message)."""
        lots = self.packaging_lots(folder, ent)
        kinds = self.kinds(folder, ent)
        heads, lines = self.docs(folder, ent)
        bought = defaultdict(set)
        for k, h in heads.items():
            kind = kinds.get((k[0], k[1], text(h['dokument'])))
            if kind is None or text(kind['oper_kier']) != 'z':
                continue
            for r in lines.get(k, []):
                if text(r['grupa']) == 'o':
                    bought[(k[0], k[1], text(r['material']).rstrip(),
                            int(num(r['magazyn'])))].add(round(num(r['cena']), 2))
        out = set()
        for k, h in heads.items():
            kind = kinds.get((k[0], k[1], text(h['dokument'])))
            if kind is None or text(kind['oper_kier']) != 's':
                continue
            for r in lines.get(k, []):
                if text(r['grupa']) != 'o' or text(r['nr_poz']).strip() != '0' or \
                        num(r['il_analit']) >= 0:
                    continue
                price, sale = round(num(r['cena']), 2), round(num(r['cena_sp']), 2)
                card = (k[0], k[1], text(r['material']).rstrip(), int(num(r['magazyn'])))
                others = sorted(lots[card] - {price})
                purchase = price in lots_before[card] or price in bought[card]
                if price != 0 and price == sale and others and not purchase:
                    out.add(('packaging', '%s %s %s' % (k[0], k[1], text(h['nr_dowodu']).strip()),
                             '%s taken back into a lot at its deposit %.2f, its lots at %s' %
                             (card[2], price, ' '.join('%.2f' % p for p in others))))
        return out

    def packaging(self, ent):
        if not self.doc_changed(ent):
            return
        before = self.packaging_lots(self.b, ent)
        old = self.packaging_problems(self.b, ent, before)
        for rule, where, msg in sorted(self.packaging_problems(self.a, ent, before) - old):
            self.report(rule, where, msg)


def _q(v):
    s = ('%.5f' % v).rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


def main(argv):
    scope, skip, args, resaved = ('0001', '1'), [], [], []
    i = 0
    while i < len(argv):
        if argv[i] == '--resaved' and i + 1 < len(argv):
            resaved.append(argv[i + 1])
            i += 2
        elif argv[i] == '--scope' and i + 2 < len(argv):
            scope = (argv[i + 1], argv[i + 2])
            i += 3
        elif argv[i] == '--skip' and i + 1 < len(argv):
            if argv[i + 1].split(':', 1)[0] not in RULES:
                print('unknown rule: %s (rules: %s)' % (argv[i + 1], ' '.join(RULES)))
                return 2
            skip.append(argv[i + 1])
            i += 2
        else:
            args.append(argv[i])
            i += 1
    if len(args) != 2 or not os.path.isdir(args[0]) or not os.path.isdir(args[1]):
        print(__doc__.strip().split('\n\n')[1])
        return 2
    _file_bytes.clear()
    try:
        out = Check(args[0], args[1], scope, skip, resaved).run()
    finally:
        _file_bytes.clear()
    for line in out:
        print(line)
    return 1 if out else 0


def serve():
    import contextlib
    import io
    import traceback
    for request in sys.stdin:
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            try:
                code = main(request.rstrip('\n').split('\t'))
            except Exception:  # told as the check's own failure, as a run of its own tells it
                print(traceback.format_exc().rstrip('\n'))
                code = 1
        sys.stdout.write(out.getvalue() + '\x1e%d\n' % code)
        sys.stdout.flush()
    return 0


if __name__ == '__main__':
    sys.exit(serve() if sys.argv[1:] == ['--serve'] else main(sys.argv[1:]))
