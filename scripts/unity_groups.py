#!/usr/bin/env python3
"""unity_groups.py [--same-directives] [--cache <file>] <batch-size> <source.cpp>...
unity_groups.py --jobs <file>

Puts the sources of one library or test binary into unity batches (translation units that
include several sources in turn) so that no two sources of a batch define the same file-local
name: names in an anonymous namespace, `static` functions and variables at namespace scope,
the enumerators of such enums, the macros and aliases a source defines. Sharing a unit, two
such names would clash (a redefinition, or a call that becomes ambiguous). With
--same-directives, sources share a unit only when they hold the same using-directives.

Prints one line per source: "<batch number> <path>", or "alone <path>" for a source that must
be compiled on its own: one that includes curses (whose short global names and macros would
meet the program's own, silently: a `refresh()` meant for curses would call the console's).

With --cache, what was read of each source is kept in the file and read again only when the
source's size or time changes (each configure runs this for every target).

With --jobs, the file holds one target a line, its fields separated by tabs: the target's name,
"1" for --same-directives (else "0"), the cache file, the batch size and the sources separated
by ";". The lines printed are then "<target> <batch number> <path>" or "<target> alone <path>":
one run for every target of a configure, where a run per target paid the interpreter's start
each time.

The names are read with a light scanner (comments, strings and preprocessor lines aside), not
a compiler: a clash it misses still fails the build with a redefinition or ambiguity error
naming both files, and the source is then listed after ALONE in its zel_library() or
zel_test() call."""
import json
import os
import re
import sys

KEYWORDS = {
    'alignas', 'alignof', 'asm', 'auto', 'bool', 'break', 'case', 'catch', 'char', 'class',
    'const', 'consteval', 'constexpr', 'constinit', 'const_cast', 'continue', 'decltype',
    'default', 'delete', 'do', 'double', 'dynamic_cast', 'else', 'enum', 'explicit', 'export',
    'extern', 'false', 'float', 'for', 'friend', 'goto', 'if', 'inline', 'int', 'long',
    'mutable', 'namespace', 'new', 'noexcept', 'nullptr', 'operator', 'private', 'protected',
    'public', 'register', 'reinterpret_cast', 'requires', 'return', 'short', 'signed', 'sizeof',
    'static', 'static_assert', 'static_cast', 'struct', 'switch', 'template', 'this',
    'thread_local', 'throw', 'true', 'try', 'typedef', 'typeid', 'typename', 'union',
    'unsigned', 'using', 'virtual', 'void', 'volatile', 'wchar_t', 'while', 'override', 'final',
    'char8_t', 'char16_t', 'char32_t', 'concept', 'co_await', 'co_return', 'co_yield',
}

TOKEN = re.compile(r'[A-Za-z_]\w*|::|[{}()\[\];=,<>:]|\S')
RAW_STRING = re.compile(r'R"([^(\s]*)\(')
MACRO_CALL = re.compile(r'^[A-Z][A-Z0-9_]{2,}$')
# Headers of C libraries whose short global names and macros (curses: refresh, move, clear,
# timeout...) would reach, or be shadowed by, the names of the other sources of a unit.
CONFINED = re.compile(r'^\s*#\s*include\s*[<"](?:n?curses\w*|ncursesw?/\w+|term)\.h[>"]', re.M)


# The characters at which the scanner of strip() has something to decide; the text between two
# of them is copied as it is.
SPECIAL = re.compile(r'[\n/R"\']')


def strip(text):
    """The text without comments, string and character literals and preprocessor lines, and
    the macros it defines."""
    out = []
    macros = set()
    i, n = 0, len(text)
    line_start = True
    while i < n:
        if line_start:
            j = i
            while j < n and text[j] in ' \t':
                j += 1
            if j < n and text[j] == '#':
                # A preprocessor line, continued by backslashes.
                k = j
                while True:
                    e = text.find('\n', k)
                    if e < 0:
                        e = n
                    if e > 0 and text[e - 1] == '\\' and e < n:
                        k = e + 1
                        continue
                    break
                m = re.match(r'#\s*define\s+(\w+)', text[j:e])
                if m:
                    macros.add(m.group(1))
                out.append('\n')
                i = e + 1
                continue
            line_start = False
        m = SPECIAL.search(text, i)
        if not m:
            out.append(text[i:])
            break
        if m.start() > i:
            out.append(text[i:m.start()])
            i = m.start()
        c = text[i]
        if c == '\n':
            line_start = True
            out.append(c)
            i += 1
        elif text.startswith('//', i):
            e = text.find('\n', i)
            i = n if e < 0 else e
        elif text.startswith('/*', i):
            e = text.find('*/', i + 2)
            i = n if e < 0 else e + 2
            out.append(' ')
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = RAW_STRING.match(text, i)
            if m:
                end = text.find(')' + m.group(1) + '"', m.end())
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
            else:
                out.append(c)
                i += 1
        elif c in '"\'':
            # A character literal or a digit separator (1'000): both skipped alike.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            i = j + 1
            out.append('""')
        else:
            out.append(c)
            i += 1
    return ''.join(out), macros


def local_names(text):
    """The file-local names a source defines."""
    code, macros = strip(text)
    names = set(macros)
    tokens = TOKEN.findall(code)
    scopes = []  # 'ns', 'anon', 'enum-local', or 'other' per open brace
    anon = 0  # how many of the open scopes are anonymous namespaces
    inner = 0  # how many are neither a namespace nor an anonymous one
    parens = 0
    stmt = []  # tokens of the declaration being read at namespace scope
    taken = False  # the declaration's name was taken already
    invoked = set()  # capitalised names read as functions: macro invocations
    directives = set()  # using-directives
    aliases = {}  # namespace and type aliases and using-declarations: name -> target
    for i, t in enumerate(tokens):
        at_ns = not inner
        internal = anon > 0
        if t in '([':
            if at_ns and parens == 0 and not taken and stmt:
                name = stmt[-1]
                if name.isidentifier() and name not in KEYWORDS and (internal or 'static' in stmt) \
                        and not (len(stmt) > 1 and stmt[-2] in ('operator', '.', '->')) \
                        and stmt[0] not in ('struct', 'class', 'union', 'enum'):
                    names.add(name)
                    if MACRO_CALL.match(name):
                        invoked.add(name)
                taken = True
            parens += 1
            stmt.append(t)
            continue
        if t in ')]':
            parens = max(0, parens - 1)
            stmt.append(t)
            continue
        if parens:
            stmt.append(t)
            continue
        if t == '{':
            kind = 'other'
            if at_ns:
                if stmt and stmt[-1] == 'namespace':
                    kind = 'anon'
                elif 'namespace' in stmt and '=' not in stmt:
                    kind = 'ns'
                elif stmt[:1] == ['extern'] and len(stmt) <= 2:
                    kind = 'ns'
                elif 'enum' in stmt[:3] and internal:
                    kind = 'enum-local'
                if kind == 'other' and not taken:
                    declared(stmt, internal, names, aliases, directives)
            scopes.append(kind)
            if kind == 'anon':
                anon += 1
            elif kind != 'ns':
                inner += 1
            stmt, taken = [], False
            continue
        if t == '}':
            if scopes:
                kind = scopes.pop()
                if kind == 'anon':
                    anon -= 1
                elif kind != 'ns':
                    inner -= 1
            stmt, taken = [], False
            continue
        if scopes and scopes[-1] == 'enum-local':
            if t.isidentifier() and (not stmt or stmt[-1] == ','):
                names.add(t)
            stmt.append(t)
            continue
        if not at_ns:
            continue
        if t == ';':
            if not taken:
                declared(stmt, internal, names, aliases, directives)
            stmt, taken = [], False
            continue
        if t == ',' and '=' in stmt:
            # The next declarator of `int a = 1, b = 2;`.
            taken = False
            stmt.append(t)
            continue
        if t == '=' and not taken and stmt:
            if stmt[0] in ('using', 'namespace') and len(stmt) >= 2:
                # An alias reaches every later source of its unit: read with its target at ';'.
                taken = False
                stmt.append(t)
                continue
            elif (internal or 'static' in stmt) and stmt[-1].isidentifier() \
                    and stmt[-1] not in KEYWORDS and 'operator' not in stmt[-2:]:
                names.add(stmt[-1])
            taken = True
        stmt.append(t)
    calls = set()
    for i in range(1, len(tokens)):
        if tokens[i] in ('(', '::') and tokens[i - 1].isidentifier() and tokens[i - 1] not in KEYWORDS \
                and (i < 2 or tokens[i - 2] not in ('.', '->', '::', '>')):
            calls.add(tokens[i - 1])
    # A macro invoked at namespace scope (TEST_F(...), a registration) names nothing.
    names -= invoked - macros
    source = Source(names, calls - names - set(aliases), aliases, frozenset(directives))
    source.confined = bool(CONFINED.search(text))
    return source


class Source:
    def __init__(self, names, calls, aliases, directives):
        self.names, self.calls, self.aliases = names, calls, aliases
        self.directives = directives

    def add(self, other):
        self.names |= other.names
        self.calls |= other.calls
        self.aliases.update(other.aliases)

    def clashes(self, other):
        """Whether a file-local name or an alias of one changes what the other reads."""
        # A using-directive reaches the later sources of the unit, where a name it brings in
        # may make another ambiguous: with --same-directives sources share a unit only with
        # the same directives (tests, whose helper namespaces name their helpers alike).
        if SAME_DIRECTIVES and self.directives != other.directives:
            return True
        if self.names & (other.names | other.calls | set(other.aliases)):
            return True
        if other.names & (self.calls | set(self.aliases)):
            return True
        for a, b in ((self, other), (other, self)):
            for name, target in a.aliases.items():
                if name in b.aliases:
                    if b.aliases[name] != target:
                        return True
                elif name in b.calls and not target.endswith('::' + name) and target != name:
                    # An alias such as fs = std::filesystem read where fs meant another one.
                    return True
        return False


def declared(stmt, internal, names, aliases, directives):
    """A declaration ended by ';' or '{' at namespace scope: a class, enum, alias or variable."""
    if not stmt:
        return
    head = [t for t in stmt if t not in ('template',)]
    if head[:2] == ['using', 'namespace']:
        directives.add(''.join(head[2:]))
        return
    if head[:1] in (['using'], ['namespace']) and '=' in head:
        aliases[head[1]] = ''.join(head[head.index('=') + 1:])
        return
    if head[:1] == ['using'] and len(head) >= 2 and head[1] != 'namespace':
        aliases[head[-1]] = ''.join(head[1:])
        return
    for i, t in enumerate(head):
        if t in ('struct', 'class', 'union', 'enum'):
            rest = [x for x in head[i + 1:] if x not in ('class', 'struct', 'final')]
            ids = [x for x in rest if x.isidentifier() and x not in KEYWORDS]
            if ids and internal:
                names.add(ids[0])
            return
    if internal or 'static' in head:
        last = head[-1]
        if last.isidentifier() and last not in KEYWORDS:
            names.add(last)


SAME_DIRECTIVES = False


def read_sources(paths, cache_path):
    """What each source defines and calls, from the cache where the source is unchanged."""
    # A change of this scanner makes every source be read again.
    st = os.stat(__file__)
    scanner = [st.st_mtime_ns, st.st_size]
    cache = {}
    if cache_path:
        try:
            with open(cache_path, encoding='utf-8') as f:
                cache = json.load(f)
        except (OSError, ValueError):
            cache = {}
    if cache.get('', {}).get('stamp') != scanner:
        cache = {}
    kept = {'': {'stamp': scanner}}
    sources = []
    for path in paths:
        st = os.stat(path)
        stamp = [st.st_mtime_ns, st.st_size]
        entry = cache.get(path)
        if entry and entry['stamp'] == stamp:
            source = Source(set(entry['names']), set(entry['calls']), dict(entry['aliases']),
                            frozenset(entry['directives']))
            source.confined = entry['confined']
        else:
            with open(path, encoding='latin-1') as f:
                source = local_names(f.read())
            entry = {'stamp': stamp, 'names': sorted(source.names), 'calls': sorted(source.calls),
                     'aliases': dict(source.aliases), 'directives': sorted(source.directives),
                     'confined': source.confined}
        kept[path] = entry
        sources.append((path, source))
    if cache_path and kept != cache:
        tmp = cache_path + '.tmp'
        with open(tmp, 'w', encoding='utf-8') as f:
            json.dump(kept, f)
        os.replace(tmp, cache_path)
    return sources


def group(paths, cache_path, size, prefix=''):
    """Prints the batch of each source (see the module's description)."""
    batches = []  # [what the batch's sources define and call, number of sources]
    for path, source in read_sources(sorted(paths), cache_path):
        if source.confined:
            print(prefix + 'alone', path)
            continue
        # A file-local name of one source must be neither defined nor called unqualified by
        # another source of its batch (a using-directive of the other may bring it in).
        for number, batch in enumerate(batches):
            if batch[1] < size and not batch[0].clashes(source):
                batch[0].add(source)
                batch[1] += 1
                break
        else:
            batches.append([source, 1])
            number = len(batches) - 1
        print(prefix + str(number), path)


def main():
    global SAME_DIRECTIVES
    args = sys.argv[1:]
    if args and args[0] == '--jobs':
        with open(args[1], encoding='utf-8') as f:
            for line in f:
                line = line.rstrip('\n')
                if not line:
                    continue
                target, same, cache_path, size, paths = line.split('\t')
                SAME_DIRECTIVES = same == '1'
                group([p for p in paths.split(';') if p], cache_path or None, int(size),
                      target + ' ')
        return
    if args and args[0] == '--same-directives':
        SAME_DIRECTIVES = True
        args = args[1:]
    cache_path = None
    if args and args[0] == '--cache':
        cache_path = args[1]
        args = args[2:]
    group(args[1:], cache_path, int(args[0]))

if __name__ == '__main__':
    main()
