#!/usr/bin/env bash
# The customer register on a demo data folder whose index directory sends the order by short
# name (ORD02) to the header of the order by number (ORD01), as a damaged directory entry
# leaves it. The program builds the indexes again, says so on the screen, and the register's
# list by short name is in the order of the short names (AGRO15 at the top, not customer 1),
# its search by short name finding a customer. Afterwards an outside reader of the index's
# bytes finds every order at a header of its own, order 2 with its own key expression, and the
# program's second start finds nothing to build again.
# Usage: customer_tags_mended_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

index="$(find "$cfg" -ipath '*/P0001/KONTRAHE.cdx' | head -n 1)"
[ -n "$index" ] || e2e_fail "no customer index"
# The index's tag directory read from its bytes (name and header of each tag, the key
# expression each header holds); with two names, the first's entry sent to the second's header.
directory() {
  /usr/bin/python3 - "$index" "$@" <<'PY'
import struct, sys
path = sys.argv[1]
b = bytearray(open(path, 'rb').read())
root = struct.unpack_from('<I', b, 0)[0]
page = b[root:root + 512]
attr, count = struct.unpack_from('<HH', page, 0)
assert attr & 2, 'the directory is no leaf'
recmask = struct.unpack_from('<I', page, 14)[0]
dupmask, trailmask = page[18], page[19]
recbits, dupbits, width = page[20], page[21], page[23]
entries, prev, pos = [], b'', 512
for i in range(count):
    v = int.from_bytes(page[24 + i * width:24 + (i + 1) * width], 'little')
    dup, trail = (v >> recbits) & dupmask, (v >> (recbits + dupbits)) & trailmask
    n = 10 - dup - trail
    pos -= n
    prev = prev[:dup] + bytes(page[pos:pos + n]) + b' ' * trail
    entries.append((prev.rstrip(b' \0').decode(), v & recmask, i))
if len(sys.argv) == 2:
    for name, header, _ in entries:
        key_at, key_len = struct.unpack_from("<HH", b, header + 508)
        key = bytes(b[header + 512 + key_at:header + 512 + key_at + key_len]).split(b'\0')[0]
        print(name, header, key.decode())
    sys.exit(0)
i = [e for e in entries if e[0] == sys.argv[2]][0][2]
header = [e for e in entries if e[0] == sys.argv[3]][0][1]
at = root + 24 + i * width
v = int.from_bytes(b[at:at + width], 'little')
b[at:at + width] = ((v & ~recmask) | header).to_bytes(width, 'little')
open(path, 'wb').write(bytes(b))
PY
}
directory ORD02 ORD01 || e2e_fail "the index directory cannot be changed"
[ "$(directory | awk '$1 == "ORD02" {print $2}')" = "$(directory | awk '$1 == "ORD01" {print $2}')" ] ||
  e2e_fail "the directory entry was not sent: $(directory)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_customer_register
# The register's first look at the customers meets the directory.
wait_for "Indeksy bazy KONTRAHE były uszkodzone:"
on_screen "zostały odbudowane z bazy." || e2e_fail "the rebuild is not told"
wait_gone "Indeksy bazy KONTRAHE były uszkodzone:"
wait_for "Kontrahenci wszyscy"
keys C-PgUp
wait_for "Nazwa: Agro Dostawy nr 15"
type_text "KRAM9"
wait_for "Nazwa: Kram Sp. z o.o. nr 9"
customer_register_left
quit_main_menu
e2e_expect_end 0

now="$(directory)" || e2e_fail "the index directory cannot be read"
[ "$(awk '{print $2}' <<<"$now" | sort | uniq -d)" = "" ] || e2e_fail "tags share a header: $now"
grep -qx "ORD02 [0-9]* _pl( przeds + skrot )" <<<"$now" || e2e_fail "order 2's key: $now"
size="$(stat -c %s "$index")"

# The second start builds nothing again: the file keeps its size and no message is shown.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_customer_register
wait_for "Kontrahenci wszyscy"
on_screen "Indeksy bazy KONTRAHE" && e2e_fail "the indexes built again at the second start"
keys C-PgUp
wait_for "Nazwa: Agro Dostawy nr 15"
customer_register_left
quit_main_menu
e2e_expect_end 0
[ "$(stat -c %s "$index")" = "$size" ] || e2e_fail "the index grew at the second start"
