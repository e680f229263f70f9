// The records of one sales document in the PC-Market layout, laid out in the block table: the
// header records 1-27 (the document, its issuer the branch and its recipient the customer), the
// count "totline", one "line" block per document line (for an invoice correction the corrected
// line first, then the correction's own), the "taxline" blocks of the VAT summary and the gross
// total, record 28.
//
// Texts from the tables are trimmed and their Polish letters translated from the data's
// standard (p_pol) into the file's (pcm_stpol); amounts are written with two decimals, a point
// and a leading minus; a record's length value is that of its whole text.
#include <cmath>

#include "exchange/edi/edi_export.h"
#include "exchange/export_fields.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/nip.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"

using namespace platform;

namespace exchange {

using export_fields::area;
using export_fields::fn;
using export_fields::ft;

namespace {

// A table text trimmed and in the file's letters.
std::string conv(const std::string& v) {
    const std::string t = alltrim(v);
    // A text of blanks ends here as "", which lets callers test for a missing number or name with
    // empty() alone.
    if (t.empty()) return t;
    return text::_rt(t, text::daj_pol(static_cast<int>(memvar::num("p_pol", 2))),
                     text::daj_pol(static_cast<int>(memvar::num("pcm_stpol", 1))));
}

std::string amount(double v) {
    return amount_text(v);
}
std::string whole(double v) {
    return whole_text(v);
}

// The length is counted in bytes of the value as passed, so the text must be translated by conv
// before it gets here. The blok and poz marks stay empty for header records.
bool rec(const std::string& id, const std::string& value, const std::string& blok = {},
         const std::string& poz = {}) {
    return zrobrekxml(id, value, static_cast<int>(value.size()), blok, poz);
}

std::string postal(const char* alias) {
    // A lone "-" counts as no postal code, so it reaches neither the postal record nor the
    // address.
    const std::string kod = alltrim(ft(alias, "kod"));
    if (kod.empty() || kod == "-") return "";
    return postal_code(kod);
}

// House "12" and flat "4" give "12/ 4"; a house alone gives "12", a flat alone "4".
std::string number_text(const char* alias) {
    std::string n = alltrim(ft(alias, "nr_d"));
    const std::string m = alltrim(ft(alias, "nr_m"));
    if (!m.empty()) n += (n.empty() ? "" : "/ ") + m;
    return n;
}

// Each part brings its separator only when something stands before it, so a missing part leaves no
// stray blank or comma. Town "Gdynia", street "Polna" and house "12" without a postal code give
// "Gdynia, Polna 12"; without the town too, "Polna 12".
std::string address(const char* alias) {
    std::string a = postal(alias);
    const std::string miasto = alltrim(ft(alias, "miasto")), ulica = alltrim(ft(alias, "ulica"));
    const std::string nr = number_text(alias);
    if (!miasto.empty()) a += (a.empty() ? "" : " ") + miasto;
    if (!ulica.empty()) a += (a.empty() ? "" : ", ") + ulica;
    if (!nr.empty()) a += (a.empty() ? "" : " ") + nr;
    return a;
}

std::string street(const char* alias) {
    std::string s = alltrim(ft(alias, "ulica"));
    const std::string nr = number_text(alias);
    if (!nr.empty()) s += (s.empty() ? "" : " ") + nr;
    return s;
}

std::string tax_number(const char* alias) {
    const std::string nip = ft(alias, "nip");
    // The second form of the call is tried only when the first finds no number.
    std::string d = suite::daj_nip(nip);
    if (d.empty()) d = suite::daj_nip(nip, true);
    return d;
}

std::string iln(const char* alias) {
    // The number passes through a double, which holds whole numbers of up to 15 digits exactly; a
    // longer one could change its last digits.
    return whole(std::floor(val(ft(alias, "iln"))));
}

// The first match wins, so the order matters: a return or a correction is settled before the
// DOKUMENT record is looked at, and a "Wz " document gives WZ whatever its rodz_ewid says.
std::string kind_code(int nTypDok) {
    if (nTypDok == 1) return "ZD";
    if (nTypDok == 2) return "KF";
    const std::string mag = ft("DOKUMENT", "magazyn");
    if (mag == "6") return "OF";
    if (mag == "7") return "ZA";
    // Compared untrimmed, with the blank that fills the symbol to three characters.
    if (ft("NAGLOWEK", "dokument") == "Wz ") return "WZ";
    const std::string rodz = alltrim(ft("DOKUMENT", "rodz_ewid"));
    // A blank rodz_ewid is kept away from the containment test and ends as ID.
    if (!rodz.empty() && contains(rodz, kVatRegisterKinds)) return "FW";
    return "ID";
}

std::string bank_part(const Value& bank_konto, size_t i) {
    // A party without an account, or an array too short, gives an empty text, so the bank and
    // account records are still written.
    if (!bank_konto.is_array() || bank_konto.arr().size() <= i) return "";
    return bank_konto.arr()[i].is_char() ? bank_konto.arr()[i].str() : "";
}

// Record k (0 to 9) of a party, the seller (ZAKLAD, "wyst") or the buyer (KONTRAHE, "odb"):
// name, address, postal code, town, street, tax number, bank, account, phone, ILN. The bank
// record chooses the party's account, which the account record then writes.
bool party_record(int k, const char* alias, const std::string& prefix, const char* tax_id,
                  bool lGenerator, Value& bank_konto) {
    switch (k) {
        case 0:
            return rec(prefix + "nazwa", conv(ft(alias, "nazwa")));
        case 1:
            return rec(prefix + "adres", conv(address(alias)));
        case 2:
            return rec(prefix + "kod", conv(postal(alias)));
        case 3:
            return rec(prefix + "miasto", conv(ft(alias, "miasto")));
        case 4:
            return rec(prefix + "ulica", conv(street(alias)));
        case 5:
            return rec(tax_id, conv(tax_number(alias)));
        case 6:
            // The account is kept in the caller's bank_konto from this call to the next. Record 6
            // must therefore come right before record 7 of the same party; asked for alone, record
            // 7 would write whatever account was chosen last, perhaps the other party's.
            bank_konto = ustal_bank(lower_ascii(alias), lGenerator);
            return rec(prefix + "bank", conv(bank_part(bank_konto, 0)));
        case 7:
            return rec(prefix + "konto", conv(bank_part(bank_konto, 1)));
        case 8:
            return rec(prefix + "tel", conv(ft(alias, "tel")));
        default:
            return rec(prefix + "nr", iln(alias));
    }
}

}  // namespace

// ---- Header ----------------------------------------------------------------------------------

bool nagl_pcm(int iii, bool& koniec, std::string& opis, bool lGenerator, int nTypDok,
              Value& bank_konto) {
    std::string v;
    // The caller asks for one record at a time, counting iii up until koniec is set. Records 3 and
    // 4 and a number out of range refuse with a text in opis; a record that fails to be written
    // returns false and leaves opis as it was.
    switch (iii) {
        case 1:
            return rec("standpl", memvar::num("pcm_stpol") == 1 ? "MA" : "LA");
        case 2:
            return rec("typdok", kind_code(nTypDok));
        case 3:
            v = conv(ft("NAGLOWEK", "nr_dowodu"));
            // A document without a number is refused here, before any of its later records are
            // laid out.
            if (v.empty()) {
                opis = "Bl`e`dny numer faktury!";
                return false;
            }
            return rec("invnum", v);
        case 4: {
            const Value d = db::field_value(area("NAGLOWEK"), "data_dok");
            if (!d.is_date() || d.date().empty()) {
                opis = "Bl`e`dna data faktury !";
                return false;
            }
            return rec("invdate", vxmldata(d.date()));
        }
        case 5:
            return rec("platnosc", conv(ft("NAGLOWEK", "forma_plat")));
        case 6: {
            const Value dp = db::field_value(area("NAGLOWEK"), "data_plat");
            const Value dd = db::field_value(area("NAGLOWEK"), "data_dok");
            // The term in days: a document of 10 March payable on 24 March gives 14. An empty
            // payment date, or one before the document's, gives 0. The document date is read
            // without a test because record 4 has already refused a document that has none.
            double days = 0;
            if (dp.is_date() && !dp.date().empty()) days = dp.date().jd - dd.date().jd;
            return rec("invpayterm", whole(days > 0 ? days : 0));
        }
        case 7:
            return rec("indcentr", "");
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
            // Records 8 to 17 become the seller's 0 to 9, so record 14 chooses the bank and 15
            // writes the account.
            return party_record(iii - 8, "ZAKLAD", "wyst", "seltax", lGenerator, bank_konto);
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
            // Records 18 to 26 become the buyer's 0 to 8, with the bank at 24 and the account at
            // 25. The buyer's last one, 27, stands apart because it also ends the header.
            return party_record(iii - 18, "KONTRAHE", "odb", "buytax", lGenerator, bank_konto);
        case 27:
            if (!party_record(9, "KONTRAHE", "odb", "buytax", lGenerator, bank_konto)) return false;
            koniec = true;
            return true;
        case 28:
            // Net plus tax: 100.00 and 23.00 give 123.00. No sign is applied here, unlike in the
            // lines and VAT rows; the header's own amounts are taken as they stand.
            if (!rec("totgrosamo",
                     amount(fn("NAGLOWEK", "wartosc") + fn("NAGLOWEK", "kw_podatku"))))
                return false;
            koniec = true;
            return true;
        default:
            opis = "Przekroczony zakres danych dla nagl`o`wka!";
            return false;
    }
}

// ---- Lines -----------------------------------------------------------------------------------

namespace {

// The name of the goods item's group; "" when it is in none or the group is missing.
std::string group_name() {
    // Two steps: MATGRUPY gives the item's group, GRUPY that group's name, both under the branch's
    // key. The two KeepArea guards put the order and record back on each return, as both searches
    // move them.
    db::WorkArea& mg = area("MATGRUPY");
    db::WorkArea& gr = area("GRUPY");
    db::KeepArea keep_mg(&mg, db::KeepArea::kOrderRecord);
    db::KeepArea keep_gr(&gr, db::KeepArea::kOrderRecord);
    const std::string br = memvar::text("p_przds") + memvar::text("p_zkld");
    mg.set_order(2);
    if (!mg.seek(Value(br + text::_pl(ft("STAN_MAG", "material"))))) return "";
    gr.set_order(2);
    if (!gr.seek(Value(br + db::field_text(mg, "grupa")))) return "";
    return db::field_text(gr, "nazwa");
}

}  // namespace

double ile_poz(const Value& cOdn) {
    // Anything but a text in cOdn means the document in the current NAGLOWEK record.
    const std::string odn = cOdn.is_char() ? cOdn.str() : ft("NAGLOWEK", "odnosnik");
    db::WorkArea& p = area("POZYCJE");
    db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
    // The search uses the order in force, which must begin with the company, the branch and the
    // document reference. The result is the nr_poz of the record found, not a tally, so it equals
    // the count only while lines are numbered from 1 without gaps; a document without lines gives
    // 0.
    if (!p.seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") + odn), false, true))
        return 0;
    return val(db::field_text(p, "nr_poz"));
}

bool poz_pcm(const std::string&, const std::string&, std::string& opis, int nTypDok,
             const std::string&, const Value& odn_kor) {
    // Written before the lines, as the count stands ahead of the first block.
    if (!rec("totline", whole(ile_poz(Value(ft("NAGLOWEK", "odnosnik")))))) return false;
    bool lPierwszy = true;
    // walk_lines positions the tables and calls back once for each line; a negative result means
    // failure, while 0 is still a success.
    return walk_lines(nTypDok, odn_kor, opis, [&](int npoz) {
               bool koniec = false;
               // Has no upper limit of its own: record 11 sets koniec, and a failed record leaves
               // through the false return.
               for (int iii = 1; !koniec; ++iii)
                   if (!poz_pcm_1(iii, koniec, lPierwszy, opis, nTypDok, npoz)) return false;
               return true;
           }) >= 0;
}

bool poz_pcm_1(int iii, bool& koniec, bool& lPierwszy, std::string& opis, int nTypDok, int npoz) {
    // A return negates each line; a correction negates the odd ones, which are the corrected
    // lines. A quantity of 10 corrected to 8 is written as -10.00 for npoz 1 and 8.00 for npoz 2,
    // together the change of -2.
    const bool negate = nTypDok == 1 || (nTypDok == 2 && npoz % 2 == 1);
    const double sign = negate ? -1 : 1;
    // Tells on each price and value whether it is gross (b) or net (n). It is decided once for the
    // document, and a field that is not logical counts as net.
    const std::string letter =
        db::field_value(area("NAGLOWEK"), "od_brutta").as_log(false) ? "b" : "n";
    // The last argument marks the place in the block: "0" on its first record, "5" on those
    // between and "9" on the last. Moving a record to either end means changing its mark.
    auto r = [](const char* id, const std::string& v, const char* poz) {
        return rec(id, v, "line", poz);
    };
    switch (iii) {
        case 1: {
            // The name opens the block with mark "0", so a line without one is refused rather than
            // left out.
            const std::string nazwa = conv(ft("STAN_MAG", "nazwa_mat"));
            if (nazwa.empty()) {
                opis = "Brak nazwy produktu!";
                return false;
            }
            lPierwszy = false;
            return r("itemdescr", nazwa, "0");
        }
        case 2:
            return r("grupa", conv(group_name()), "5");
        case 3:
            return r("ean", alltrim(ft("STAN_MAG", "kodpaskowy")), "5");
        case 4: {
            // Symbol B has no percentage to write and gives "ZW."; other symbols give their rate
            // as a whole number, such as 23.
            const std::string s = ft("POZYCJE", "vat_symbol");
            return r("taxrate",
                     alltrim(s) == "B" ? "ZW." : whole(e_round(suite::getprocptu(Value(s)), 0)),
                     "5");
        }
        case 5:
            return r("jm", conv(suite::jm_nazwa(db::field_value(area("STAN_MAG"), "jm"))), "5");
        case 6: {
            // An empty sww writes nothing yet counts as done, so the walk goes on to the next
            // record. The same holds for pkwiu below, whereas an empty group or ean is still
            // written.
            const std::string v = conv(ft("STAN_MAG", "sww"));
            return v.empty() || r("sww", v, "5");
        }
        case 7: {
            const std::string v = conv(ft("STAN_MAG", "pkwiu"));
            return v.empty() || r("pkwiu", v, "5");
        }
        case 8:
            // The sign goes on the quantity and the value but not on the prices: -2 pieces at 5.00
            // make -10.00. Negating the price too would turn the product positive again.
            return r("invquant", amount(e_round(sign * fn("POZYCJE", "ilosc"), 2)), "5");
        case 9:
            return r("cena", letter + amount(e_round(fn("POZYCJE", "cena_pobon"), 2)), "5");
        case 10: {
            // A line of 100.00 net with 23.00 tax gives n100.00 or b123.00. The sign follows the
            // letter, so a returned line reads n-100.00.
            double w = fn("POZYCJE", "wartosc_p");
            if (letter == "b") w += fn("POZYCJE", "kw_podatku");
            return r("wartosc", letter + amount(e_round(sign * w, 2)), "5");
        }
        case 11:
            if (!r("cenasp", letter + amount(e_round(fn("POZYCJE", "cena_sp"), 2)), "9"))
                return false;
            // Set only once the closing record has been written; it ends the loop in poz_pcm.
            koniec = true;
            return true;
        default:
            opis = "Przekroczony zakres danych pozycji!";
            return false;
    }
}

// ---- VAT summary rows ------------------------------------------------------------------------

bool tax_pcm_1(const std::string& cSymbVAT, int iii, bool& koniec, bool& lPierwszy,
               std::string& opis, int nTypDok) {
    const Value s(cSymbVAT);
    // The structure of a return holds its returned lines positive: the file's lines and the
    // document's totals state them negative.
    const double sign = nTypDok == 1 ? -1 : 1;
    // One block of three records for each VAT symbol, marked "0", "5" and "9" like the lines. The
    // caller counts iii up until koniec.
    switch (iii) {
        case 1:
            lPierwszy = false;
            return rec("sumtaxrate",
                       alltrim(cSymbVAT) == "B" ? "ZW." : whole(e_round(suite::getprocptu(s), 0)),
                       "taxline", "0");
        case 2:
            // Part 1 of the symbol's sums is the net amount, part 2 the tax; a sum that is not
            // there counts as 0. On a return 100.00 and 23.00 are written as -100.00 and -23.00.
            return rec("sumnetamo", amount(sign * suite::getsetptu_get(s, 1).value_or(0)), "taxline",
                       "5");
        case 3:
            if (!rec("sumtaxamo", amount(sign * suite::getsetptu_get(s, 2).value_or(0)), "taxline",
                     "9"))
                return false;
            koniec = true;
            return true;
        default:
            opis = "Przekroczony zakres danych dla nagl`o`wka!";
            return false;
    }
}

}  // namespace exchange
