// The suite's own tables: enterprises, branches, VAT rates, operators and their rights.
#include "platform/suite/schema_build.h"

namespace platform::suite::detail {

void add_suite_tables(Tables& t) {
    // Enterprises. katalog: the enterprise's data folder below the data root (PRZEDS_PATH).
    t.push_back(table("PRZEDS", TableKind::shared, "suite administration (BRELSTAN)",
                      "przeds C4, nazwa C70, skrot C10, nip C20, regon C15, kasowa N1, "
                      "ksef_srod C1, katalog C60",
                      numbered({"przeds"})));

    // Branches; account numbers konto, konto1 ... konto5 (USTAL_KONTO).
    t.push_back(table(
        "ZAKLAD", TableKind::shared, "suite administration (BRELSTAN)",
        "przeds C4, zaklad C1, nazwa C70, nazwa2 C70, skrot C10, kod C6, kod_zagr C10, "
        "miasto C30, poczta C30, ulica C40, nr_d C9, nr_m C6, bank C40, konto C50, konto1 C50, "
        "konto2 C50, konto3 C50, konto4 C50, konto5 C50, swift C11, tel C20, fax C20, email C60, "
        "nr_bdo C12, nip C20, regon C15, iln C13",
        numbered({"przeds + zaklad"})));

    // VAT rates behind INI_STAWKI: per kind (1 sale, 2 purchase) and country (blank = home),
    // one row per rate position with its symbol, percentage and description.
    t.push_back(table("VATRATES", TableKind::shared, "suite (VAT-rate table)",
                      "rodzaj N1, kraj C2, pozycja N2, symbol C1, procent N6.2, opis C30, "
                      "aktywna L, data_od D",
                      {tag("POZYCJA", "str( rodzaj, 1 ) + kraj + str( pozycja, 2 )"),
                       tag("SYMBOL", "str( rodzaj, 1 ) + kraj + symbol")}));
    // Fiscal rate letter of a VAT symbol per fiscal device (FISKI).
    t.push_back(table("VATFISC", TableKind::shared, "suite (VAT-rate table)",
                      "przeds C4, zaklad C1, kodurz C3, symbol C1, litera C1",
                      {tag("URZADZ", "przeds + zaklad + kodurz + symbol")}));

    // Operators: number and name (PIKOPERATOR), rights level (PIKUPRAWN), barred levels
    // (BLOKADA: "T" at position n + 1 bars level n), warehouses (DAJ_MAG_OP: STR(n, 3) each).
    // The password is kept only as a salted hash (hex), never in clear.
    t.push_back(table("OPERATOR", TableKind::shared, "suite (operators)",
                      "numer N3, nazwisko C20, uprawn N1, blokady C10, magazyny C60, "
                      "haslo C64, sol C32, aktywny L",
                      {tag("NUMER", "str( numer, 3 )"), tag("NAZWISKO", "_pl( nazwisko )")}));
    // Rights held (SPR_UPRAW(code, module[, context])).
    t.push_back(table("OPRIGHTS", TableKind::shared, "suite (operators)",
                      "numer N3, modul C1, kod C6, kontekst C20",
                      {tag("UPRAWN", "str( numer, 3 ) + modul + kod + kontekst")}));
}

}  // namespace platform::suite::detail
