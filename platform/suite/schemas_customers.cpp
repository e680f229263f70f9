// Customers and price lists: the customer register, the suite's blocked tax numbers, price
// lists, their entries and the customers assigned to them.
#include "platform/suite/schema_build.h"

namespace platform::suite::detail {

void add_customer_and_price_tables(Tables& t) {
    // Customers of an enterprise (no branch). Widths the program does not fix are chosen to
    // fit every use, among them the exports' work tables (address 40/30, phone 20, e-mail 60,
    // bank name 40 and account 50) and the editors' windows (number 25, person 50).
    // The bank pairs: bank/konto, then bank1/konto1 ... bank8/konto8.
    std::string banks;
    for (int n = 1; n <= 8; ++n)
        banks += ", bank" + std::to_string(n) + " C40, konto" + std::to_string(n) + " C50";
    const std::string mark = "iif( wybrany, '1', '2' )";
    t.push_back(table(
        "KONTRAHE", TableKind::shared, "suite (customer editor, copy between enterprises)",
        "przeds C4, kontrahent C6, skrot C10, nazwa C70, nazwapelna M, numer C25, wybrany L, "
        "grupa C1, dostawca C2, czy_vat L, nip C20, regon C15, pesel C11, ulica C40, nr_d C9, "
        "nr_m C6, miasto C30, kod C6, poczta C30, skrytka C10, tel C20, fax C20, telex C20, "
        "email C60, osoba C50, uwagi C80, upust N6.2, limit_z N15.2, termin_pla N3, forma_pl C2, "
        "op_limit N13.2, op_limit_p N6.2, cennik C6, data D, uwagi1 C80, uwagi2 C80, dow_os C10, "
        "data_wyd D, organ_wyd C45, iln C13, bank C40, konto C50" +
            banks +
            ", koralias C40, korulica C40, kornr_m C10, korkod C6, kormiasto C30, "
            "korpoczta C30, kortel C20, blokada N1, blok_opis M, konc_blok N1, konc_datak D, "
            "konc_opis C60, knt_glow C6, podrzedny N1, rola N2, jst L, kod_kraju C2, "
            "kod_zagr C10, ulica2 C40, nr_klienta C20, id_wew C20, symb_sklep C10, eu_id C30, "
            "rodo L, opis M, kontr_cent C6, imp_status N2, stat_kwar C1",
        numbered({
            "przeds + kontrahent",
            "_pl( przeds + skrot )",
            "_pl( przeds + nazwa )",
            "_pl( przeds + miasto + ulica + nr_d )",
            "_pl( przeds + " + mark + " + skrot )",
            "_pl( przeds + " + mark + " + nazwa )",
            "_pl( przeds + " + mark + " + miasto + ulica + nr_d )",
            "_pl( przeds + ok_nip( nip ))",
            "_pl( przeds + " + mark + " + ok_nip( nip ))",
            "_pl( przeds + numer )",
            "_pl( przeds + " + mark + " + numer )",
            "_pl( przeds + ok_nip( daj_nip( nip, .F., .T. )))",
            "_pl( przeds + " + mark + " + ok_nip( daj_nip( nip, .F., .T. )))",
            // Not used by the program; keeps the numbering of order 15.
            "_pl( przeds + kod + miasto )",
            "przeds + " + mark + " + kontrahent",
        })));

    // Earlier versions of changed customers, branches and enterprises: the record of the table
    // under its key as it stood until the day data_do (the day of the change), in dane.
    t.push_back(table("ARCHDANE", TableKind::shared, "suite (archive of changed data)",
                      "tabela C10, klucz C20, data_do D, czas C8, dane M",
                      numbered({"tabela + klucz + dtos( data_do ) + czas"})));

    // The suite's blocked (reserved) tax numbers, stored normalised.
    t.push_back(table("NIP", TableKind::shared, "suite (read only here)", "nip C20, uwagi C60",
                      numbered({"_pl( nip )"})));

    // Price lists are keyed by branch only.
    t.push_back(table("CENNIK", TableKind::shared, "price lists",
                      "zaklad C1, cennik C6, nazwa C30, uwagi C40, upust N5.2",
                      numbered({
                          "zaklad + cennik",
                          "_pl( zaklad + nazwa )",
                      })));
    t.push_back(
        table("CEN_TOW", TableKind::shared, "price lists",
              "zaklad C1, cennik C6, czy_grupa C1, grupa C5, material C13, magazyn N3, cena N13.2, "
              "cena_sp N13.2, czy_brut L",
              numbered({
                  "_pl( zaklad + cennik + czy_grupa + str( magazyn, 3 ) + material + "
                  "str( cena, 13, 2 ))",
                  "_pl( zaklad + czy_grupa + material + str( magazyn, 3 ) + str( cena, 13, 2 ) + "
                  "cennik )",
                  "_pl( zaklad + czy_grupa + grupa + cennik )",
              })));
    t.push_back(table("CENKONTR", TableKind::shared, "price lists",
                      "zaklad C1, cennik C6, kontrahent C6, skrot C10, upust N5.2",
                      numbered({
                          "zaklad + kontrahent + cennik",
                          "zaklad + cennik + kontrahent",
                          "_pl( zaklad + cennik + skrot )",
                      })));
}

}  // namespace platform::suite::detail
