// The records of one sales document in the EDI invoice XML of the versions before 7.1, laid out
// in the block table: the header records 1-14 (the invoice, its dates, currency, payment term
// and function, the buyer, the seller and the payee with their ILN and NIP, the payee's account),
// one "line" block per document line (for an invoice correction the corrected line first, then
// the correction's own), the count "totline", the totals 15-17 and the VAT summary.
//
// A record whose check fails is not written, and the reason is left in opis. Texts are written
// as the tables hold them (the XML writer turns them into the file's encoding); amounts with two
// decimals after a point, dates YYYY-MM-DD, ILNs of digits only.
#include "documents/documents.h"
#include "exchange/edi/edi_export.h"
#include "exchange/export_fields.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/classification.h"
#include "platform/suite/nip.h"
#include "platform/suite/vat_rates.h"

using namespace platform;

namespace exchange {

using export_fields::area;
using export_fields::fd;
using export_fields::fn;
using export_fields::ft;

namespace {

// The text's own byte length goes along as the third argument, so a caller never states a width.
// The result of zrobrekxml is passed straight back, and the record functions below hand it on as
// their own success or failure.
bool rec(const std::string& id, const std::string& value, const std::string& blok = {},
         const std::string& poz = {}) {
    return zrobrekxml(id, value, static_cast<int>(value.size()), blok, poz);
}

bool fail(std::string& opis, const char* why) {
    opis = why;
    return false;
}

// An ILN record: empty and non-digit values refused with their messages.
bool iln_record(const char* id, const std::string& iln, std::string& opis, const char* empty,
                const std::string& blok = {}, const std::string& poz = {}) {
    // The empty test comes first because the digit loop would let an empty string through. Callers
    // trim the value beforehand, since a blank is not a digit and would be refused with the digits
    // message.
    if (iln.empty()) return fail(opis, empty);
    for (char c : iln)
        if (c < '0' || c > '9') return fail(opis, "ILN mox`e zawierac` tylko cyfry!");
    return rec(id, iln, blok, poz);
}

// A tax number in print without hyphens: the domestic form, else the EU form.
std::string tax_number(const char* alias) {
    // The second form is asked for only when the first comes back blank. Hyphens are removed last,
    // so 123-456-78-90 becomes 1234567890. An empty result means that neither form gave a number,
    // and the callers turn that into their own message.
    const std::string nip = ft(alias, "nip");
    std::string d = alltrim(suite::daj_nip(nip));
    if (d.empty()) d = alltrim(suite::daj_nip(nip, true));
    return strtran(d, "-", "");
}

bool is_correction_kind() {
    // Either test is enough: magazyn 4 by itself, or a kind matched against kVatRegisterKinds
    // together with vat equal to 1. The test for an empty kind keeps a blank field from passing as
    // a match. The answer decides between C and O in header record 8.
    const std::string rodz = alltrim(ft("DOKUMENT", "rodz_ewid"));
    return ft("DOKUMENT", "magazyn") == "4" ||
           (!rodz.empty() && contains(rodz, kVatRegisterKinds) && ft("DOKUMENT", "vat") == "1");
}

std::string rate_text(double rate) {
    // Two decimals are kept even for whole rates and the padding to width 6 is trimmed, so 23
    // gives 23.00 and 8 gives 8.00.
    return alltrim(str(e_round(rate, 2), 6, 2));
}

}  // namespace

// ---- Header ----------------------------------------------------------------------------------

bool nagl_xml(int iii, bool& koniec, std::string& opis, bool lGenerator, int) {
    // One call handles one record number, reading the current rows of the header, buyer and seller
    // tables. The numbers form two runs: koniec is set at 14, before the lines, and again at 17,
    // after the totals, so a caller has to resume at 15. A false result must stop the caller too,
    // because most refusals leave koniec untouched. True does not prove that a record was written,
    // as 3 and 6 may be skipped.
    switch (iii) {
        case 1: {
            const std::string v =
                alltrim(ft("NAGLOWEK", "dokument")) + " " + alltrim(ft("NAGLOWEK", "nr_dowodu"));
            // The joined text always holds the separating blank, so it has to be trimmed before
            // the test for emptiness. The refusal therefore comes when both parts are blank.
            if (alltrim(v).empty()) return fail(opis, "Bl`e`dny numer faktury!");
            return rec("invnum", v);
        }
        case 2: {
            const Date d = fd("NAGLOWEK", "data_dok");
            if (d.empty()) return fail(opis, "Bl`e`dna data faktury !");
            return rec("invdate", iso_date(d));
        }
        case 3: {
            const Date d = fd("NAGLOWEK", "data_wpl");
            // A missing sale date is no error: the record is left out and the call still succeeds.
            return d.empty() || rec("saldate", iso_date(d));
        }
        case 4: {
            std::string w = upper_ascii(ft("NAGLOWEK", "waluta"));
            // A blank currency counts as PLN.
            if (alltrim(w).empty()) w = "PLN";
            for (char c : w)
                if (c < 'A' || c > 'Z')
                    return fail(opis, "Waluta faktury mox`e zawierac` tylko znaki: \"A - Z\"!");
            // The letters are checked on the document's own currency, so a bad code is refused
            // even where PLN would be written in its place. PLN replaces the code when the amounts
            // being exported are already the converted ones.
            return rec("invcurr", zloty_converted() ? std::string("PLN") : w);
        }
        case 5: {
            const Date d = fd("NAGLOWEK", "data_plat");
            if (d.empty()) return fail(opis, "Bl`e`dna data pl`atnos`ci !");
            return rec("invpaydate", iso_date(d));
        }
        case 6: {
            const Date dp = fd("NAGLOWEK", "data_plat"), dd = fd("NAGLOWEK", "data_dok");
            const double days = dp.empty() ? 0 : dp.jd - dd.jd;
            // The term is the difference in days: a document of 1 May due on 15 May gives 14. A
            // missing due date, payment on the same day or an earlier due date writes nothing and
            // still succeeds.
            return days <= 0 || rec("invpayterm", whole_text(days));
        }
        case 7: {
            const Date d = fd("NAGLOWEK", "data_dok");
            if (d.empty()) return fail(opis, "Bl`e`dna data wpl`ynie`cia do Ahold!");
            return rec("invpostdate", iso_date(d));
        }
        case 8:
            return rec("docfuncode", is_correction_kind() ? "C" : "O");
        case 9:
            return iln_record("buyiln", alltrim(ft("KONTRAHE", "iln")), opis,
                              "Brak ILN kupuja`cego !");
        case 10: {
            const std::string v = tax_number("KONTRAHE");
            if (v.empty()) return fail(opis, "Brak NIP kupuja`cego !");
            return rec("buytax", v);
        }
        case 11:
            return iln_record("seliln", alltrim(ft("ZAKLAD", "iln")), opis,
                              "Brak ILN sprzedaja`cego !");
        case 12: {
            const std::string v = tax_number("ZAKLAD");
            if (v.empty()) return fail(opis, "Brak NIP sprzedaja`cego !");
            return rec("seltax", v);
        }
        case 13:
            // The payee is the seller itself, so this ILN comes from the same field as record 11.
            return iln_record("payiln", alltrim(ft("ZAKLAD", "iln")), opis,
                              "Brak ILN odbiorcy pl`atnos`ci !");
        case 14: {
            // The format holds 30 characters: an account written with blanks between its groups
            // (32 for a Polish one) loses its blanks rather than its last digits; one still
            // longer is refused, never cut into another number.
            std::string konto = alltrim(ustal_konto("zaklad", "zakl`adu", lGenerator));
            // An account of up to 30 characters keeps its blanks. With 26 digits and six blanks
            // the length is 32, so the blanks go and 26 characters remain.
            if (konto.size() > 30) konto = strtran(konto, " ", "");
            // Set ahead of the checks, so the first run of header records is marked finished even
            // when the account is refused.
            koniec = true;
            if (konto.empty()) return fail(opis, "Brak konta bankowego beneficjenta !");
            if (konto.size() > 30)
                return fail(opis, "Numer konta bankowego beneficjenta dl`uz`szy niz` 30 znako`w !");
            return rec("accnum", konto);
        }
        case 15:
            return rec("totnetamo", amount_text(fn("NAGLOWEK", "wartosc")));
        case 16:
            return rec("tottaxamo", amount_text(fn("NAGLOWEK", "kw_podatku")));
        case 17:
            // The gross is added up from the same two header fields that records 15 and 16 write,
            // so the three totals agree. The end is marked only once the record has been written.
            if (!rec("totgrosamo",
                     amount_text(fn("NAGLOWEK", "wartosc") + fn("NAGLOWEK", "kw_podatku"))))
                return false;
            koniec = true;
            return true;
        default:
            return fail(opis, "Przekroczony zakres danych dla nagl`o`wka!");
    }
}

// ---- Lines -----------------------------------------------------------------------------------

std::string daj_zamow(const std::string& co_dac) {
    // Finds the order a line refers to: its header through index 3, then its document, which must
    // have magazyn 7. A blank reference, a missing row or another kind of document gives an empty
    // text, not an error. The date comes back as YYYYMMDD.
    const std::string zamodn = ft("POZYCJE", "zamodn");
    if (alltrim(zamodn).empty()) return "";
    db::WorkArea& n = area("NAGLOWEK");
    db::WorkArea& k = area("DOKUMENT");
    // Both tables are moved away from the document being exported. The guards put order and record
    // back on every return, which matters because later records of the same line still read
    // NAGLOWEK.
    db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
    db::KeepArea keep_k(&k, db::KeepArea::kOrderRecord);
    const std::string br = memvar::text("p_przds") + memvar::text("p_zkld");
    n.set_order(3);
    if (!n.seek(Value(br + zamodn))) return "";
    k.set_order(1);
    if (!k.seek(Value(br + db::field_text(n, "dokument"))) || db::field_text(k, "magazyn") != "7")
        return "";
    if (co_dac == "numer") return db::field_text(n, "nr_dowodu");
    if (co_dac == "data") {
        const Value d = db::field_value(n, "data_dok");
        return d.is_date() && !d.date().empty() ? dtos(d.date()) : "";
    }
    return "";
}

// Runs the record numbers of each block from 1 until poz_xml_1 sets koniec, and gives up at the
// first failure with opis already filled. The count is written last, since the number of blocks is
// known only after the walk; a negative result from the walk suppresses it.
bool poz_xml(const std::string& NrDokKor, const std::string& DataDokKor, std::string& opis,
             int nTypDok, const std::string& KontrKor, const Value& odn_kor) {
    bool lPierwszy = true;
    const int blocks = walk_lines(nTypDok, odn_kor, opis, [&](int npoz) {
        bool koniec = false;
        for (int iii = 1; !koniec; ++iii)
            if (!poz_xml_1(iii, koniec, NrDokKor, DataDokKor, lPierwszy, opis, nTypDok, KontrKor,
                           npoz))
                return false;
        return true;
    });
    return blocks >= 0 && rec("totline", whole_text(blocks));
}

// Writes record iii of the block for the current line. POZYCJE, STAN_MAG, NAGLOWEK and KONTRAHE
// must already stand on the matching rows. Record 18 is the one that sets koniec, so a record
// added after it would never be reached by the loop in poz_xml.
bool poz_xml_1(int iii, bool& koniec, const std::string& NrDokKor, const std::string& DataDokKor,
               bool& lPierwszy, std::string& opis, int nTypDok, const std::string& KontrKor,
               int npoz) {
    // Type 1 negates each block. Type 2 negates the odd ones, which relies on blocks being
    // numbered from 1 in pairs with the corrected line first: a quantity of 5 on both sides gives
    // -5 in block 1 and 5 in block 2.
    const bool negate = nTypDok == 1 || (nTypDok == 2 && npoz % 2 == 1);
    const double sign = negate ? -1 : 1;
    const std::string vat_symbol = ft("POZYCJE", "vat_symbol");
    const double zamow = memvar::num("xml_zamow", 3);
    // The first record of the block passes 0, the last passes 9 and those between take the default
    // 5, so these marks must move along if the order of records changes.
    auto r = [](const char* id, const std::string& v, const char* poz = "5") {
        return rec(id, v, "line", poz);
    };
    switch (iii) {
        case 1:
            lPierwszy = false;
            return r("linenum", whole_text(npoz), "0");
        case 2: {
            const std::string ean = alltrim(ft("STAN_MAG", "kodpaskowy"));
            if (ean.empty()) return fail(opis, "Brak EAN produktu");
            return r("ean", ean);
        }
        case 3: {
            const std::string nazwa = alltrim(ft("STAN_MAG", "nazwa_mat"));
            if (nazwa.empty()) return fail(opis, "Brak nazwy produktu!");
            return r("itemdescr", nazwa);
        }
        case 4:
            return r("invquant", amount_text(e_round(sign * fn("POZYCJE", "ilosc"), 2)));
        case 5: {
            // The price is not multiplied by the sign; quantity, net and VAT carry the negation.
            double cena = memvar::num("xml_cena", 1) == 1 ? fn("POZYCJE", "cena_sp")
                                                          : fn("POZYCJE", "cena_pobon");
            if (db::field_value(area("NAGLOWEK"), "od_brutta").as_log(false))
                cena = documents::csp_obl(cena, Value("n"), Value(vat_symbol), Value(true));
            return r("uninetprice", amount_text(e_round(cena, 2)));
        }
        case 6:
            return r("taxrate", rate_text(suite::getprocptu(Value(vat_symbol))));
        case 7:
            // Symbol B is tested before the rate, so it gives Z even if its rate is zero. Other
            // symbols with a zero rate give E, the rest S.
            return r("taxcatcode", alltrim(vat_symbol) == "B"                  ? "Z"
                                   : suite::getprocptu(Value(vat_symbol)) == 0 ? "E"
                                                                               : "S");
        case 8:
            return r("reftype", platform::suite::classified_by_pkwiu() ? "PKWiU" : "SWW");
        case 9:
            return r(
                "refnumber",
                alltrim(ft("STAN_MAG", platform::suite::classified_by_pkwiu() ? "pkwiu" : "sww")));
        case 10: {
            double v = fn("POZYCJE", "kw_podatku");
            // For type 2 the stored sign is dropped and the block's side decides: 23 or -23
            // becomes -23 in an odd block and 23 in an even one. Other types keep the stored sign,
            // reversed for type 1.
            if (nTypDok == 2)
                v = negate ? -std::abs(v) : std::abs(v);
            else
                v *= sign;
            return r("taxamount", amount_text(v));
        }
        case 11:
            // Order number and date belong to type 0 alone and need a setting above 1. With 2 they
            // come from the document's own header, with a higher value from the order found by
            // daj_zamow.
            if (nTypDok != 0 || zamow <= 1) return true;
            return r("buyordnum",
                     alltrim(zamow == 2 ? ft("NAGLOWEK", "nr_zamow") : daj_zamow("numer")));
        case 12: {
            if (nTypDok != 0 || zamow <= 1) return true;
            const std::string d = zamow == 2 ? dtos(fd("NAGLOWEK", "data_dok")) : daj_zamow("data");
            // Only an eight-character date is converted, as 20240315 to 2024-03-15. When no order
            // date was found the record is still written, with an empty value.
            return r("buyorddate", d.size() == 8 ? iso_date(platform::stod(d)) : "");
        }
        case 13:
            return r("netamount", amount_text(sign * fn("POZYCJE", "wartosc_p")));
        case 14:
            return r("invrefnum", NrDokKor);
        case 15:
            return r("invrefdat", DataDokKor);
        case 16: {
            std::string iln;
            // A partner number of zeros counts as none, and the ILN then comes from the current
            // KONTRAHE row.
            if (nTypDok == 0 && memvar::num("xml_odbior", 1) == 1 && !alltrim(KontrKor).empty() &&
                val(KontrKor) != 0) {
                db::WorkArea& k = area("KONTRAHE");
                db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
                k.set_order(1);
                if (!k.seek(Value(memvar::text("p_przds") + KontrKor)))
                    return fail(opis, "Nie znaleziono pl`atnika w bazie kontrahento`w!");
                // The ILN is read while the table still stands on the partner found; the guard
                // restores the earlier row when this branch ends.
                iln = alltrim(db::field_text(k, "iln"));
            } else {
                iln = alltrim(ft("KONTRAHE", "iln"));
            }
            return iln_record("dellocnum", iln, opis, "Brak ILN odbiorcy!", "line", "5");
        }
        case 17: {
            const Date d = fd("NAGLOWEK", "data_dok");
            if (d.empty()) return fail(opis, "Bl`e`dna data dostawy!");
            return r("delivedate", iso_date(d));
        }
        case 18: {
            koniec = true;
            const std::string v =
                alltrim(ft("NAGLOWEK", "dokument")) + " " + alltrim(ft("NAGLOWEK", "nr_dowodu"));
            if (alltrim(v).empty()) return fail(opis, "Bl`e`dny numer dostawy!");
            return r("despnumber", v, "9");
        }
        default:
            return fail(opis, "Przekroczony zakres danych pozycji!");
    }
}

}  // namespace exchange
