// The deposit document of a sale: a document of its own holding the sale's returnable deposit
// packaging as its lines, valued at the packaging's price, and linked both ways to the sale
// through odn_kauc. Made again for the same sale it keeps its header and reference and gets
// its lines anew.
#include <string>

#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "print/secondary/secondary.h"
#include "tax/vat/vat.h"

namespace print {

using namespace platform;

namespace {

// Line number as POZYCJE stores it: five characters, padded on the left. The build reads the
// primary's lines carrying this number and numbers the deposit lines from "    1" up.
const char* const kZeroLine = "    0";

db::WorkArea& open_area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("KAUC2GLOW", std::string(alias) + " is not open");
    return *w;
}

// Judges the record POZYCJE stands on, so the area must be on the line in question when this is
// called.
bool is_deposit_packaging(db::WorkArea& p) {
    return packaging::deposit_item(p);
}

}  // namespace

// The loop compares the whole key at each record, so a seek that lands on another document's line
// ends it at once and nothing is deleted. The key needs the reference at its full field width,
// because field texts are compared with their padding.
void delete_lines(db::WorkArea& poz, const std::string& key) {
    for (poz.seek(Value(key), true);
         !poz.eof() && db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") +
                               db::field_text(poz, "odnosnik") ==
                           key;
         poz.skip()) {
        // A record already marked deleted can still be met on the walk; it is passed over, and the
        // loop's own skip moves on.
        if (poz.table().deleted()) continue;
        poz.delete_record();
        poz.table().flush_record();
    }
}

// Finds the primary by branch and reference. The guard puts NAGLOWEK back afterwards, so a caller
// standing on the deposit header is still on it. When the primary is missing the operator is told
// and nothing is written.
bool save_kauc(const std::string& codnosnik, const std::string& new_odn) {
    db::WorkArea& n = open_area("naglowek");
    db::KeepArea keep(&n, db::KeepArea::kAll);
    db::areas().select_area(n.number());
    n.set_order(3);
    if (!n.seek(Value(suite::branch_key() + codnosnik))) {
        tk::kom3(Value::array({Value("Nie znaleziono dokumentu gl`o`wnego dla tworzonego"),
                               Value("dokumentu kaucyjnego."),
                               Value("Onos`nik dokumentu gl`o`ownego: " + alltrim(codnosnik))}),
                 0, 0, 4);
        return false;
    }
    db::put_field(n, "odn_kauc", Value(new_odn));
    n.table().flush_record();
    return true;
}

// NAGLOWEK must stand on the deposit header on entry, and on the order by branch and reference,
// since the failure path seeks the primary without setting an order. No guard covers NAGLOWEK:
// success leaves it on the deposit header, failure moves it off.
bool kauc2glow(const std::string& codnosnik, const std::string& new_odn, std::string& codndr) {
    db::WorkArea& nag = open_area("naglowek");
    db::WorkArea& poz = open_area("pozycje");
    db::WorkArea& stan = open_area("stan_mag");
    // Cleared first and filled only on success, so every failure leaves the caller with "".
    codndr.clear();
    int k = 0;
    db::KeepArea keep_p(&poz, db::KeepArea::kAll);
    db::KeepArea keep_s(&stan, db::KeepArea::kOrderRecord);
    poz.set_order(1);
    stan.set_order(4);
    // The record helpers below (read_rekord, _appe_blan, write_rekord) name no area and work on
    // the selected one, so POZYCJE has to be selected before the loop.
    db::areas().select_area(poz.number());
    const std::string branch = suite::branch_key();
    // The deposit document's present lines go first.
    delete_lines(poz, branch + new_odn);
    // Without any packaging line the deposit header is not left empty: it goes as below.
    const bool no_lines = !poz.seek(Value(branch + codnosnik + kZeroLine));
    if (no_lines)
        tk::kom3(Value::array({Value("Tworzenie dokumentu kaucyjnego."),
                               Value("Brak pozycji dokumentu gl`o`wnego."),
                               Value("Odnos`nik: " + alltrim(codnosnik))}),
                 0, 0, 4);
    const bool gross = db::field_value(nag, "od_brutta").as_log(false);
    const bool exact = memvar::log("sp_stawki");
    const Value data_dost = db::field_value(nag, "data_dost");
    bool result = !no_lines;
    // The lines appended inside the loop carry new_odn and a number from 1 up, so they never
    // satisfy this condition and are not read as source lines.
    while (result && !poz.eof() && db::field_text(poz, "nr_poz") == kZeroLine &&
           db::field_text(poz, "odnosnik") == codnosnik &&
           db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") == branch) {
        // Appending moves POZYCJE to the new record; the source record is remembered so that the
        // walk can go on from it.
        const uint32_t src = poz.recno();
        if (!is_deposit_packaging(poz)) {
            poz.skip();
            continue;
        }
        const std::string material = db::field_text(poz, "material");
        const double magazyn = db::field_num(poz, "magazyn");
        // The packaging must have a stock record in the line's own warehouse, whose number is
        // padded to three characters: 7 is sought as "  7". One missing record fails the whole
        // document, not just this line.
        if (!stan.seek(Value(text::_pl(branch + "11" + material + str(magazyn, 3))))) {
            tk::kom3(Value("W magazynie: " + alltrim(str(magazyn, 3)) +
                           " Nie znapeziono opakowania " + text::_p(alltrim(material))),
                     0, 0, 4);
            result = false;
            break;
        }
        // The source line is copied before the append, while it is still the current record.
        // Fields not replaced below, such as the branch, material and price, pass to the deposit
        // line unchanged.
        Value rec = db::read_rekord();
        // The deposit line's ILOSC is taken from the source's il_analit, not from its ilosc.
        const double ilosc = db::field_num(poz, "il_analit");
        if (!db::_appe_blan(false)) {
            result = false;
            break;
        }
        ++k;
        const std::string nr = padl(std::to_string(k), 5);
        std::string err;
        // Each value replaces one field of the copied record; a field that is not found stops the
        // build before the record is written.
        for (const auto& [f, v] : {std::pair<const char*, Value>{"ODNOSNIK", Value(new_odn)},
                                   {"NR_POZ", Value(nr)},
                                   {"NR_POZ_GL", Value(nr)},
                                   {"ILOSC", Value(ilosc, 13, 5)},
                                   {"DATA_DOST", data_dost}})
            if (!m_ascan(rec, f, Value(), v)) {
                err = std::string("Brak pola ") + f;
                break;
            }
        if (!err.empty()) {
            tk::kom3(Value(err), 0, 0, 3);
            db::_db_unlock(1);
            result = false;
            break;
        }
        db::write_rekord(rec);
        // Read from the new line, which by now holds the price and VAT symbol copied from the
        // source.
        const double cena = db::field_num(poz, "cena_sp");
        const Value symbol = db::field_value(poz, "vat_symbol");
        const packaging::DepositLine line =
            packaging::deposit_line(ilosc, cena, symbol, gross, exact);
        db::put_field(poz, "wart_obl", Value(line.net, 15, 2));
        db::put_field(poz, "kw_podatku", Value(line.vat, 15, 2));
        db::put_field(poz, "wartosc_p", Value(line.net, 15, 2));
        poz.table().flush_record();
        db::_db_unlock(1);
        poz.go_to(src);
        poz.skip();
    }
    // A sale with three lines, none of them deposit packaging, gets here with k at 0 and is
    // treated as a failure.
    result = result && k > 0;
    if (result) {
        tax::vat::Structure s;
        tax::vat::strstawkowa("POZYCJE", "sp", Value(suite::zaklad()), new_odn + "N", s,
                              memvar::value("sp_stawki"), Value(!gross));
        // The header totals come from the "ALL" sums, item 1 for the value and item 2 for the tax;
        // a missing sum is stored as 0.
        db::put_field(nag, "wartosc",
                      Value(suite::getsetptu_get(Value("ALL"), 1).value_or(0), 13, 2));
        db::put_field(nag, "kw_podatku",
                      Value(suite::getsetptu_get(Value("ALL"), 2).value_or(0), 13, 2));
        nag.table().flush_record();
        tk::kom3(Value::array({Value("Utworzono dokument kaucyjny o symbolu: " +
                                     alltrim(db::field_text(nag, "dokument"))),
                               Value("Nr " + alltrim(db::field_text(nag, "nr_dowodu"))),
                               Value("z dnia: " + dtoc(db::field_value(nag, "data_dok").date()))}),
                 0, 0, 4);
        codndr = new_odn;
    } else {
        // When the primary had no lines the operator has already been told so above. The message
        // reads the deposit header, so it has to come before the header is deleted.
        if (!no_lines)
            tk::kom3(
                Value::array({Value("W dokumencie gl`o`wnym nie znaleziono opakowan`,"),
                              Value("na podstawie, kto`rych ma byc` tworzony dokument kaucyjny."),
                              Value("Dokument kaucyjny o symbolu: " +
                                    alltrim(db::field_text(nag, "dokument"))),
                              Value("Nr " + alltrim(db::field_text(nag, "nr_dowodu"))),
                              Value("z dnia: " + dtoc(db::field_value(nag, "data_dok").date())),
                              Value("zostanie usunie`ty.")}),
                0, 0, 4);
        // The lines this build appended go with the header.
        delete_lines(poz, branch + new_odn);
        nag.delete_record();
        nag.table().flush_record();
        // Unlinks the primary. With odn_kauc blank, deposit_made finds no deposit document and
        // nr_dkauc asks for a new number next time.
        if (nag.seek(Value(branch + codnosnik))) {
            db::put_field(nag, "odn_kauc", Value(""));
            nag.table().flush_record();
        }
    }
    return result;
}

}  // namespace print
