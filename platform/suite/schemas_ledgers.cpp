// Postings and ledgers: account assignments of groups and goods, finance-accounting tables,
// settlements, payments, cash, currencies, the VAT register and its sums, the income book,
// descriptions, tax offices, lump-sum rates, OSS rates and VAT-exemption reasons.
//
// These tables belong to the suite's other modules; the program reads them and writes only
// through the suite library's posting routines. Beyond the fields the program names, each
// holds the few fields its keys need. Orders the program uses by number are kept at their
// numbers; an order in between that nothing in the program uses gets a plain key so that the
// numbering holds (marked "keeps the numbering").
#include "platform/suite/schema_build.h"

namespace platform::suite::detail {

void add_ledger_tables(Tables& t) {
    // Ledger accounts of groups (klucz = group number) and goods (klucz = code + warehouse +
    // price), per year.
    const char* konta =
        "przeds C4, zaklad C1, rok C4, klucz C29, konto C14, operacja C1, strona C1, "
        "procent N6.2, kod_kwoty N3";
    const std::string konta_key =
        "_pl( przeds + zaklad + rok + klucz + konto + operacja + str( kod_kwoty, 3 ))";
    t.push_back(table("GRKONTA", TableKind::shared, "goods groups (account assignments)", konta,
                      numbered({
                          konta_key,
                          // keeps the numbering
                          "_pl( przeds + zaklad + klucz + rok )",
                          // walked over the whole branch by the group renumbering
                          "_pl( przeds + zaklad + konto + rok + klucz )",
                      })));
    t.push_back(table("MATKONTA", TableKind::shared, "goods groups (account assignments)", konta,
                      numbered({konta_key})));

    // Finance-accounting chart of accounts; order 11 holds the customers' settlement
    // accounts (analytic kind "T" + customer code).
    {
        std::vector<std::string> keys(11, "_pl( przeds + zaklad + rok + konto )");
        keys[1] = "_pl( przeds + zaklad + rok + nazwa )";  // keeps the numbering (2-10)
        for (int i = 2; i < 10; ++i) keys[static_cast<size_t>(i)] = keys[1];
        keys[10] = "_pl( przeds + zaklad + rok + analityka + kontrahent )";
        t.push_back(table("FK_KONTA", TableKind::shared, "finance-accounting module",
                          "przeds C4, zaklad C1, rok C4, konto C14, nazwa C60, analityka C1, "
                          "kontrahent C6",
                          numbered(std::move(keys))));
    }
    t.push_back(table("FK_OBR", TableKind::shared, "finance-accounting module",
                      "przeds C4, zaklad C1, rok C4, konto C14, miesiac N2, obroty_wn N15.2, "
                      "obroty_ma N15.2",
                      numbered({"przeds + zaklad + rok + konto + str( miesiac, 2 )"})));
    t.push_back(table("FK_STAT", TableKind::shared, "finance-accounting module",
                      "przeds C4, zaklad C1, rok C4, miesiac N2, status N1",
                      numbered({"przeds + zaklad + rok + str( miesiac, 2 )"})));
    // Postings waiting in finance-accounting: one record per account row (or amount kind) of
    // a posted document or payment, lp the posting's position of the branch and year.
    t.push_back(table("FK_DOK", TableKind::shared, "finance-accounting module",
                      "przeds C4, zaklad C1, rok C4, lp N7, data D, rodzaj C1, kier C1, "
                      "kontrahent C6, dokument C3, nr_dowodu C50, data_dok D, odnosnik C6, "
                      "konto C14, strona C1, kwota N15.2, opis C20, uwagi C60, id_kurs C6, "
                      "kurs N12.6, nr_ksef C35",
                      numbered({
                          "przeds + zaklad + rok + str( lp, 7 )",
                          "przeds + zaklad + odnosnik",
                      })));

    // Settlements. rozr_odn: the settlement's own reference, key of its payments; kw_pod_doz
    // the VAT amount still to pay and kw_podatku the VAT of the entry; data_wpl the date of
    // receipt and data_sprz the date of sale; dok_noty, nr_noty the interest note and dok_zewn,
    // nr_zewn the external document of the settlement. The fields after kw_pod_doz came later:
    // the postings leave out those a table of an older version lacks.
    {
        const std::string keep = "przeds + zaklad + rozr_odn";  // keeps the numbering
        t.push_back(
            table("ROZRACH", TableKind::shared, "settlements module",
                  "przeds C4, zaklad C1, oper_kier C1, kontrahent C6, dokument C3, nr_dowodu C50, "
                  "data_dok D, data_plat D, forma_plat C30, wartosc N15.2, do_zaplaty N15.2, "
                  "rozr_odn C10, uwagi C40, vat_odn C6, kw_pod_doz N15.2, data_wpl D, waluta C3, "
                  "dok_noty C3, nr_noty C50, dok_zewn C3, nr_zewn C50, data_sprz D, "
                  "kw_podatku N15.2",
                  numbered({
                      "przeds + zaklad + oper_kier + dokument + nr_dowodu + kontrahent",
                      "przeds + zaklad + kontrahent + oper_kier + dokument + nr_dowodu",
                      "przeds + zaklad + oper_kier + dtos( data_dok ) + dokument + nr_dowodu",
                      keep,
                      "przeds + zaklad + kontrahent + oper_kier + dtos( data_dok )",
                      keep,
                      keep,
                      keep,
                      keep,
                      "przeds + zaklad + vat_odn",
                  })));
    }

    // The program's own record of what each document posted to settlements, which the suite's
    // modules do not read: one record per document and side (odnosnik, oper_kier), naming the
    // entry its amount stands in (rozr_odn) and the amount and VAT it put there. An entry two
    // documents joined holds two such shares; a save again takes off its own and keeps the
    // other's.
    t.push_back(table("ROZR_DOK", TableKind::shared, "program (settlement shares of documents)",
                      "przeds C4, zaklad C1, odnosnik C6, oper_kier C1, rozr_odn C10, "
                      "wartosc N15.2, kw_podatku N15.2",
                      numbered({
                          "przeds + zaklad + odnosnik + oper_kier",
                          "przeds + zaklad + rozr_odn",
                      })));

    // Payments. The payments of a settlement are sought in order 1 and in order 7, both led by
    // the settlement reference. The sum of a document's payments is sought by the document's
    // key (direction, counterparty, kind, number): that order, order 2, has its own tag name and is
    // selected by that name, so both kinds of caller find their key.
    {
        const std::string keep = "przeds + zaklad + vat_odn + dtos( data_zapl )";
        std::vector<TagDef> tags = numbered({
            "przeds + zaklad + rozr_odn",
            "przeds + zaklad + oper_kier + kontrahent + dokument + nr_dowodu",
            keep,
            keep,
            keep,
            keep,
            "przeds + zaklad + rozr_odn + dtos( data_zapl )",
            "przeds + zaklad + vat_odn",
        });
        tags[1].name = kPlatnoscDocumentTag;
        t.push_back(
            table("PLATNOSC", TableKind::shared, "settlements module",
                  "przeds C4, zaklad C1, rozr_odn C10, oper_kier C1, kontrahent C6, dokument C3, "
                  "nr_dowodu C50, forma_zapl C30, data_zapl D, kwota N15.2, waluta C3, id_kurs C6, "
                  "kurs_walut N1, vat_odn C6",
                  std::move(tags)));
    }

    // Cash turnover; the program seeks only order 8.
    {
        std::vector<std::string> keys(8, "przeds + zaklad + dtos( data_dok ) + nr_dowodu");
        keys[7] = "przeds + zaklad + kontrahent + dtos( data_dok ) + dokument + nr_dowodu";
        t.push_back(table("KASA_OBR", TableKind::shared, "cash module",
                          "przeds C4, zaklad C1, kontrahent C6, data_dok D, dokument C3, "
                          "nr_dowodu C50, kwota N15.2",
                          numbered(std::move(keys))));
    }

    // Exchange rates; the program seeks order 3 by the rate-record identifier.
    t.push_back(table("WALUTY", TableKind::shared, "currencies module",
                      "id_kurs C6, waluta C3, data D, kurs_wal_z N12.6, kurs_wal_s N12.6, "
                      "kurs_sred N12.6",
                      numbered({
                          "waluta + dtos( data )",
                          "dtos( data ) + waluta",
                          "id_kurs",
                      })));
    // The currency dictionary: one record per currency symbol.
    t.push_back(table("SLO_WAL", TableKind::shared, "currencies module", "waluta C3, nazwa C30",
                      numbered({"waluta"})));

    // VAT register entries. The per-rate amounts are written by the VAT-rate table's
    // ARRAY2VAT: net and VAT of rate positions 1-10. Order 2 numbers the entries of a register
    // by the month of the document's own date (ADD_POZYC): the issue date of a sales entry, the
    // receipt date of an entry of a purchase register.
    {
        std::string f =
            "przeds C4, zaklad C1, nr_ewid C3, rodz_ewid C2, odnosnik C6, pozycja N6, "
            "nr_dowodu C50, data_wyst D, data_wp_sp D, data_obow D, uwagi C40, id_kurs C6, "
            "kurs_walut N1, status_ue N2, status_dok N2, oper_ed C20, odnwewn C6, str3 N1, "
            "netto_bezp N15.2, vat_bezp N15.2, netto_rozl N15.2, vat_rozl N15.2, "
            "netto_nptr N15.2, vat_nptr N15.2, netto_nppa N15.2, vat_nppa N15.2, "
            "netto_npps N15.2, vat_npps N15.2, netto_zwol N15.2";
        for (int n = 1; n <= 10; ++n)
            f += ", netto" + std::to_string(n) + " N15.2, vat" + std::to_string(n) + " N15.2";
        t.push_back(table("VAT", TableKind::shared, "VAT register module", f,
                          numbered({
                              "przeds + zaklad + odnosnik",
                              "przeds + zaklad + rodz_ewid + nr_ewid + left( dtos( iif( "
                              "rodz_ewid $ \"ZV|IM|WN|IU|DP|KZ\", data_wp_sp, data_wyst ) ), 6 ) "
                              "+ str( pozycja, 6 )",
                          })));
    }
    t.push_back(table("SUMY_VAT", TableKind::shared, "VAT register module",
                      "przeds C4, rok N4, miesiac N2, status N1, podz_plat L",
                      numbered({"przeds + str( rok, 4 ) + str( miesiac, 2 )"})));
    // Currency amounts and OSS amounts of register entries (ARRAY2WAL / ARRAY2VAT with OSS),
    // one row per rate of the entry (id_stawki: the rate's position in the rate table); an OSS
    // row keeps the name and quantity of the service of its rate.
    t.push_back(table("VAT_WAL", TableKind::shared, "VAT register module",
                      "przeds C4, zaklad C1, odnosnik C6, waluta C3, id_stawki N3, kurs N12.6, "
                      "netto N15.2, vat N15.2",
                      numbered({"przeds + zaklad + odnosnik + waluta + str( id_stawki, 3 )"})));
    t.push_back(table("OSS_VAT", TableKind::shared, "VAT register module",
                      "przeds C4, zaklad C1, odnosnik C6, id_stawki N3, kraj C2, netto N15.2, "
                      "vat N15.2, opis C40, ilosc N15.3",
                      numbered({"przeds + zaklad + odnosnik + str( id_stawki, 3 )"})));

    // Book of revenue and expenses; lp is copied into NAGLOWEK.lp.
    // One record per column of an entry, all under the entry's position lp; the additional
    // value goes with the first.
    t.push_back(table("KSIEGA", TableKind::shared, "income book module",
                      "przeds C4, zaklad C1, rok C4, lp N7, data D, odnosnik C6, dokument C3, "
                      "nr_dowodu C50, kontrahent C6, opis C80, opis_szcz M, kolumna N2, "
                      "kwota N15.2, wart_dod N15.2, uwagi C40, id_kurs C6, kurs_walut N1, "
                      "nr_ksef C35",
                      numbered({
                          "przeds + zaklad + rok + str( lp, 7 )",
                          "przeds + zaklad + odnosnik",
                      })));
    // Lump-sum register: one record per entry, the amounts per rate position 0-9; RYCZAL_S
    // holds the month states (2 closed).
    {
        std::string f =
            "przeds C4, zaklad C1, rok C4, lp N7, data D, data_wpl D, odnosnik C6, opis C60, "
            "uwagi C40, id_kurs C6, kurs_walut N1, nr_ksef C35, kontrahent C6";
        for (int n = 0; n <= 9; ++n) f += ", kw_" + std::to_string(n) + " N15.2";
        t.push_back(table("RYCZALT", TableKind::shared, "lump-sum register module", f,
                          numbered({
                              "przeds + zaklad + rok + str( lp, 7 )",
                              "przeds + zaklad + odnosnik",
                          })));
    }
    t.push_back(table("RYCZAL_S", TableKind::shared, "lump-sum register module",
                      "przeds C4, zaklad C1, rok C4, miesiac N2, status N1",
                      numbered({"przeds + zaklad + rok + str( miesiac, 2 )"})));
    t.push_back(table("ZAKLAD_S", TableKind::shared, "income book module",
                      "przeds C4, zaklad C1, rok C4, ewidencja N1",
                      numbered({"przeds + zaklad + rok"})));
    // Event descriptions (JAKI_OPIS).
    t.push_back(table("OPIS", TableKind::shared, "suite", "kod C6, opis C80", numbered({"kod"})));
    t.push_back(table("SKARBOWY", TableKind::shared, "suite (tax offices)",
                      "kod C4, nazwa C70, ulica C40, kod_poczt C6, miasto C30",
                      numbered({"kod", "_pl( nazwa )"})));
    // Opened by the JPK_FA run beside the fiscal tables: daily fiscal totals per device.
    t.push_back(table("FIKS", TableKind::shared, "suite (fiscal day totals)",
                      "przeds C4, zaklad C1, kodurz C3, data D, zmiana C6, brutto N15.2, "
                      "vat N15.2",
                      numbered({"przeds + zaklad + dtos( data ) + kodurz"})));
    // Lump-sum rates per year and rate code (RY_STAW(code, year)).
    t.push_back(table("RYCZ_STA", TableKind::shared, "suite (lump-sum rates)",
                      "rok C4, kod N4.1, procent N6.2, kolumna N2, opis C40",
                      numbered({"rok + str( kod, 4, 1 )"})));

    t.push_back(table("OSS_ST", TableKind::shared, "suite (OSS rates; the suite-XML import adds)",
                      "id_stawki N3, kraj C2, procent N6.2, rodzaj C1, symbol C2, opis C40, "
                      "uwagi C40",
                      numbered({
                          "str( id_stawki, 3 )",
                          "kraj + str( id_stawki, 3 )",  // keeps the numbering
                          "kraj + str( procent, 6, 2 ) + rodzaj",
                      })));
    t.push_back(table("PRZ_ZWOL", TableKind::shared, "VAT-exemption reasons register",
                      "prz_zwol C6, przepis N1, dyrektywa C60, inna_pods C60, uzyta N3",
                      numbered({"prz_zwol"})));
}

}  // namespace platform::suite::detail
