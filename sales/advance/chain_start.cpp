// Advance-invoice chains while a chain document is issued: the start of a new chain or the
// choice of one to continue when the header is accepted, the net and VAT per rate that the
// earlier documents of the chain invoiced (PTUZalPop), the share of them carried by one line of
// the document, and the check that the document still adds value to its chain.
//
// All documents of a chain compute VAT from gross values. Every routine gives the tables it
// visits back as it found them; F_POPRZPOZ writes the current TYMCZAS line only.
#include <set>
#include <string>

#include "documents/currency.h"
#include "documents/kinds_choice.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "tax/vat/vat.h"

using namespace platform;

namespace sales {
namespace {

// Builds the array form in which tk::kom3 and tk::decyzja take a message of several lines.
Value lines(std::initializer_list<std::string> l) {
    Value a = Value::array();
    for (const std::string& s : l) a.arr().push_back(Value(s));
    return a;
}

// The reference is trimmed first: four spaces and "12" with closing "!" give "12" in quotes
// followed by the exclamation mark.
std::string quoted(const std::string& ref, const char* closing) {
    return std::string("\"").append(alltrim(ref)) + "\"" + closing;
}

// Text that does not start with a number also counts as no reference, because val gives 0 for it.
bool no_reference(const std::string& ref) {
    return alltrim(ref).empty() || val(ref) == 0;
}

// The gross of the current header in the document's currency.
double header_gross(db::WorkArea& n) {
    // Reads whatever record NAGLOWEK stands on, so callers seek the document first. Both amounts
    // must come from the same currency's pair of fields.
    const bool waluta = documents::jestwaluta();
    return db::field_num(n, waluta ? "wal_wart" : "wartosc") +
           db::field_num(n, waluta ? "wal_vat" : "kw_podatku");
}

// The export mark of a VAT register kind.
const char* export_mark(const std::string& rodz_ewid) {
    if (rodz_ewid == "EX") return "T";
    if (rodz_ewid == "WD") return "W";
    return "N";
}

}  // namespace

// rek_num tells the outcome: 0 stands for a new chain, otherwise it is the record number of the
// chosen header. Choosing nothing is not an error; it gives true and leaves codnosnik and lEksport
// alone.
bool wyb_ciag_zal(Value& rek_num, Value& codnosnik, Value& lEksport) {
    rek_num = Value(0);
    bool result = true;
    // The picker's single choice gives the reference alone; a marked list gives "!" + reference.
    const std::string chosen = wyb_dok(Value(true), Value(1), Value(true));
    // Both forms are cut to six characters, so the marker must be skipped: "!" followed by a
    // six-character reference is read from index 1.
    const std::string ref = chosen.starts_with("!") ? chosen.substr(1, 6) : chosen.substr(0, 6);
    if (no_reference(ref)) return result;
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* d = db::areas().find("dokument");
    if (!n || !d) return false;
    Value saved_n, saved_d;
    // The seeks below move both tables. After this point there is no early return, so the two
    // restores at the end are reached on failure too.
    db::zap_obszar(saved_n, "NAGLOWEK", 3);
    db::zap_obszar(saved_d, "DOKUMENT", 1);
    if (n->seek(Value(suite::branch_key() + padl(alltrim(ref), 6)))) {
        rek_num = Value(static_cast<double>(n->recno()));
        codnosnik = db::field_value(*n, "odnosnik");
        const std::string kind = db::field_text(*n, "dokument");
        if (d->seek(Value(suite::branch_key() + kind))) {
            lEksport = Value(export_mark(alltrim(db::field_text(*d, "rodz_ewid"))));
        } else {
            tk::kom3(Value("Brak dokumentu: " + quoted(kind, " w bazie dokumento`w !")), 0, 0, 3);
            result = false;
        }
    } else {
        tk::kom3(Value("Brak dokumentu o odnos`niku: " + quoted(ref, "!")), 0, 0, 3);
        result = false;
    }
    db::odtw_obszar(saved_d);
    db::odtw_obszar(saved_n);
    return result;
}

// Gives one row for each document: its reference, a table of {net, VAT} pairs by rate, and the
// {net, VAT} totals of its items. f_poprzpoz uses the totals and fz_spr_str the table. A rek_num
// of 0 gives an empty array.
Value sumaptuzal(double rek_num, int extent) {
    // The loop uses the suite's shared rate totals as working space, while the document being
    // edited has its own figures there. They are kept here and put back at the end.
    const Value kept = suite::allnettovat_get();
    Value result = Value::array();
    if (rek_num != 0 && db::areas().find("naglowek")) {
        const Value rows = zal_doki(Value(rek_num), Value(extent), nullptr, false, true);
        db::WorkArea& n = *db::areas().find("naglowek");
        Value saved;
        db::zap_obszar(saved, "NAGLOWEK", 3);
        for (const Value& row : rows.arr()) {
            const std::string odn = row.at(1).as_str();
            // Cleared on every pass, so that one document's figures do not run into those of the
            // next.
            suite::getsetptu_set(Value("ALL"), 3, 0);
            if (!n.seek(Value(suite::branch_key() + odn))) {
                // A missing document discards the rows already gathered, since a partial sum would
                // pass for the whole chain. The break still leads through both restores.
                result = Value::array();
                tk::kom3(lines({"Brak dokumentu o odnos`niku: " + quoted(odn, ""),
                                "w cia`gu faktur zaliczkowych!"}),
                         0, 0, 4);
                break;
            }
            tax::vat::Structure s;
            tax::vat::strstawkowa("POZYCJE", "sp", Value(suite::zaklad()), odn, s, Value(), Value(),
                                  Value(header_gross(n)));
            Value table = Value::array();
            // The table has one pair for every rate, in the order of getsymbptu, and a rate
            // without a value gives zeros. Readers can therefore rely on its length and positions.
            for (int i = 1; i <= suite::lstawek(); ++i) {
                const Value key(suite::getsymbptu(i));
                table.arr().push_back(
                    Value::array({Value(suite::getsetptu_get(key, 1).value_or(0)),
                                  Value(suite::getsetptu_get(key, 2).value_or(0))}));
            }
            result.arr().push_back(
                Value::array({Value(odn), table,
                              Value::array({Value(s.suma_poz_netto), Value(s.suma_poz_vat)})}));
        }
        db::odtw_obszar(saved);
    }
    suite::allnettovat_set(kept);
    return result;
}

// Settles the chain state for the two modes it handles: in mode 1 the operator starts or picks a
// chain, in mode 3 the state is read from the saved header. Other modes keep the incoming rek_num.
// The earlier sums are computed afterwards from the settled rek_num, and the result is true on
// every path.
bool spr_f_zalicz(bool f_zalicz, Value& rek_num, Value& no_stany, bool wtor_kas, Value& czy_export,
                  Value& ptu_zal_pop, Value& odnosnik, Value& mozna_zmienic) {
    // The incoming values are kept to detect a change further down; only then are the editor's
    // variables updated and the title redrawn.
    const double in_rek = rek_num.as_num();
    const bool in_no_stany = no_stany.as_log();
    const Value in_export = czy_export;
    bool zalicz = f_zalicz;
    db::WorkArea* b = db::areas().find("baza_dok");
    const uint32_t baza_rec = b ? b->recno() : 0;
    Value saved_d;
    const bool have_d = db::areas().find("dokument") != nullptr;
    if (have_d) db::zap_obszar(saved_d, "DOKUMENT", 1);
    const int mode = static_cast<int>(memvar::num("_faktura"));
    // An argument that is not logical counts as permission to change.
    bool mozna = mozna_zmienic.is_log() ? mozna_zmienic.log() : true;
    if (mode == 1 && documents::moj_eof() == 0) {
        if (tk::decyzja(false, Value("Chcesz rozpocza`c` nowy cia`g faktur zaliczkowych?")))
            rek_num = Value(0);
        else
            wyb_ciag_zal(rek_num, odnosnik, czy_export);
        // Reached both by answering yes and by leaving the picker without a choice, so either way
        // the operator learns that a new chain begins.
        if (rek_num.as_num() == 0)
            tk::kom3(lines({"Zostanie zal`ox`ony nowy cia`g", "faktur zaliczkowych!"}), 0, 0, 3);
        if (!wtor_kas) {
            // Verdict 1 is the one that turns no_stany off, and ddostzal runs for it alone.
            const int verdict = spr_akt_st(rek_num.as_num(), mozna);
            no_stany = Value(verdict != 1);
            if (verdict == 1) ddostzal(memvar::value("_data_dok").date());
        }
        if (rek_num.as_num() != 0) {
            // The picker gave the chosen document's reference; the chain continues from the one
            // ost_odn_zal returns, unless that is -1.
            const std::string last = ost_odn_zal(Value(rek_num.as_num()), false);
            if (val(last) != -1) odnosnik = Value(last);
        } else {
            czy_export = in_export;
        }
    } else if (mode == 3 && memvar::log("czy_edycja")) {
        if (db::WorkArea* n = db::areas().find("naglowek"); n && !n->eof()) {
            const std::string poprz = db::field_text(*n, "odn_poprz");
            zalicz = !alltrim(poprz).empty();
            memvar::assign("f_zalicz", Value(zalicz));
            // A blank odn_poprz means the document is no advance. With -1 there and a blank
            // odn_nast it stands alone in its chain, so there is nothing earlier to sum and
            // rek_num is 0. With "12" in odn_poprz the header's own record number is used.
            if (!zalicz || (val(poprz) == -1 && alltrim(db::field_text(*n, "odn_nast")).empty())) {
                rek_num = Value(0);
            } else {
                rek_num = Value(static_cast<double>(n->recno()));
                if (db::field_value(*n, "czy_nic").as_log()) spr_akt_st(rek_num.as_num(), mozna);
            }
            no_stany = db::field_value(*n, "czy_nic");
        }
    }
    mozna_zmienic = Value(mozna);
    // Must follow the branches above, which may replace rek_num. With 0 the table comes back
    // empty.
    ptu_zal_pop = sumaptuzal(rek_num.as_num(), mode == 1 ? 0 : 2);
    if (zalicz != f_zalicz || rek_num.as_num() != in_rek || no_stany.as_log() != in_no_stany) {
        // The title line reads the editor's own variables: they carry the new chain state first.
        memvar::assign("rek_num", rek_num);
        memvar::assign("no_stany", no_stany);
        tlo_fakt(Value(true));
    }
    if (zalicz && memvar::log("_czy_vat")) {
        // Turning the flag off also keeps the message from appearing again on the next call.
        memvar::assign("_czy_vat", Value(false));
        tk::kom3(lines({"Ze wzgle`du na sposo`b wyliczania struktury stawkowej",
                        "dla dokumento`w w cia`gu faktur zaliczkowych, podatek",
                        "be`dzie liczony od wartos`ci BRUTTO!"}),
                 0, 0, 5);
    }
    if (have_d) db::odtw_obszar(saved_d);
    if (b && baza_rec) b->go_to(baza_rec);
    return true;
}

// For the current TYMCZAS line, finds the matching item in each earlier document, takes its share
// of that document's header gross and splits it into net and VAT. The sums are stored only if the
// earlier items' rates differ from the line's own; otherwise zeros are stored. At end of file
// nothing is written.
bool f_poprzpoz(const Value& ptu_zal_pop, const std::string& nr_poz) {
    db::WorkArea* t = db::areas().find("tymczas");
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* d = db::areas().find("dokument");
    if (!t || t->eof()) return true;
    double net = 0, vat = 0;
    if (p && n && d && ptu_zal_pop.is_array()) {
        Value sp, sn, sd;
        db::zap_obszar(sp, "POZYCJE", 1);
        db::zap_obszar(sn, "NAGLOWEK", 3);
        db::zap_obszar(sd, "DOKUMENT", 1);
        const std::string mat = db::field_text(*t, "material");
        const double mag = db::field_num(*t, "magazyn");
        const std::string vat_symbol = db::field_text(*t, "vat_symbol");
        const std::string poz = alltrim(nr_poz);
        const std::string tail = "Wartos`c` pozycji " + poz + " wynikaja`ca z poprzednich";
        const std::string tail2 = "dokumento`w zaliczkowych nie be`dzie wyliczona!";
        // Every use is followed by a break. Clearing both sums here keeps the share of the
        // documents already visited from being stored as if it were complete.
        auto fail = [&](std::initializer_list<std::string> l) {
            Value a = lines(l);
            a.arr().push_back(Value(tail));
            a.arr().push_back(Value(tail2));
            tk::kom3(a, 0, 0, 5);
            net = vat = 0;
        };
        const bool waluta = documents::jestwaluta();
        std::set<std::string> symbols;
        for (const Value& entry : ptu_zal_pop.arr()) {
            if (!entry.is_array() || entry.arr().size() < 3) continue;
            const std::string odn = entry.at(1).as_str();
            if (!n->seek(Value(suite::branch_key() + odn))) {
                fail({"Brak dokumentu o odnos`niku: " + alltrim(odn)});
                break;
            }
            const std::string kind = db::field_text(*n, "dokument");
            const std::string doc_line = kind + ", " + db::field_text(*n, "nr_dowodu") + ", " +
                                         dtoc(db::field_value(*n, "data_dok").date());
            if (!d->seek(Value(suite::branch_key() + kind))) {
                fail({"Brak dokumentu o symbolu: " + alltrim(kind)});
                break;
            }
            const double doc_gross = header_gross(*n);
            bool found = false;
            // For this kind the item is found by material and warehouse, and its position number
            // need not match. For the others the position number leads and the material and
            // warehouse are checked afterwards.
            if (db::field_text(*d, "magazyn") == "4") {
                const int order = p->order_number();
                p->set_order(2);
                const std::string key = suite::branch_key() + odn;
                // The seek only gives a starting point; the loop conditions decide whether a
                // record still belongs to this branch, document and material. Items with a blank
                // nr_poz are passed over.
                for (p->seek(Value(key + text::_pl(mat)), true);
                     !p->eof() && db::field_text(*p, "material") == mat &&
                     db::field_text(*p, "odnosnik") == odn &&
                     suite::branch_key() ==
                         db::field_text(*p, "przeds") + db::field_text(*p, "zaklad");
                     p->skip(1))
                    if (db::field_num(*p, "magazyn") == mag &&
                        !alltrim(db::field_text(*p, "nr_poz")).empty()) {
                        found = true;
                        break;
                    }
                if (!found) {
                    p->set_order(order);
                    fail({"Brak pozycji dla towaru: " + alltrim(mat) +
                              " z mag.: " + alltrim(str(mag, 3)) + " na dokumencie:",
                          doc_line});
                    break;
                }
            } else {
                // The item number is padded to five characters to match the key, so "3" becomes
                // four spaces and "3".
                if (!p->seek(Value(suite::branch_key() + odn + padl(poz, 5)))) {
                    fail({"Dokument: " + doc_line, "Brak pozycji " + poz +
                                                       " dla towaru: " + alltrim(mat) +
                                                       " z mag.: " + alltrim(str(mag, 3))});
                    break;
                }
                // The same position may hold different goods in an earlier document, and its value
                // must not be credited to this line.
                if (db::field_text(*p, "material") != mat || db::field_num(*p, "magazyn") != mag) {
                    fail({"Dokument: " + doc_line, "W tym dokumencie w poz.: " + poz,
                          "towar jest niezgodny z towarem z biex`a`cego dokumentu!"});
                    break;
                }
                found = true;
            }
            const std::string rate = db::field_text(*p, "vat_symbol");
            // Recorded before the zero-total check below, so an item whose document is skipped
            // there still counts when the rates are compared.
            symbols.insert(rate);
            const double item_gross = db::field_num(*p, waluta ? "wwartosc_p" : "wartosc_p") +
                                      db::field_num(*p, waluta ? "wkw_podatk" : "kw_podatku");
            const Value& pair = entry.at(3);
            const double items_gross = pair.is_array() && pair.arr().size() >= 2
                                           ? pair.at(1).as_num() + pair.at(2).as_num()
                                           : 0;
            // The material search may have left order 2 set. It has to be reset before the
            // continue, because the next document may be sought by item number.
            p->set_order(1);
            // An earlier document whose items total nothing carries nothing.
            if (items_gross == 0) continue;
            // The header can invoice less than its items total, so the item gets a proportional
            // part. With a header gross of 615, items of 1230 and an item of 246, the share is
            // 123.00; if gross_share gives 20, VAT is 24.60 and net 98.40.
            const double share_gross = e_round(doc_gross * (item_gross / items_gross), 2);
            const double share_vat = e_round(share_gross * gross_share(Value(rate)) / 100, 2);
            vat += share_vat;
            // Net is the remainder rather than a separate rounding, so net and VAT add up to the
            // rounded share.
            net += share_gross - share_vat;
        }
        // If the earlier items all have the line's own rate, the amounts are dropped; one item
        // with another rate is enough to keep the sums of all of them.
        if (symbols.empty() || (symbols.size() == 1 && *symbols.begin() == vat_symbol)) {
            net = vat = 0;
        } else if (net != 0 || vat != 0) {
            tk::kom3(lines({"Towar: " + alltrim(mat) + " w mag.: " + alltrim(str(mag, 3)) +
                                " poz.: " + poz,
                            "Wyliczono wartos`c` NETTO i podatek VAT wynikaja`cy z poprzednich "
                            "pozycji!"}),
                     0, 0, 5);
        }
        db::odtw_obszar(sd);
        db::odtw_obszar(sn);
        db::odtw_obszar(sp);
    }
    // Written outside the block on purpose of clearing: when nothing was computed, the zeros
    // replace whatever the line held before.
    db::put_field(*t, "poprz_net", Value(e_round(net, 2)));
    db::put_field(*t, "poprz_vat", Value(e_round(vat, 2)));
    t->table().flush_record();
    return true;
}

// Adds net and VAT of every rate from the table PTUZalPop carries for each earlier document. If
// that variable is not an array, the earlier sum is 0.
bool fz_spr_str() {
    double earlier = 0;
    const Value list = memvar::value("PTUZalPop");
    if (list.is_array())
        for (const Value& entry : list.arr()) {
            if (!entry.is_array() || entry.arr().size() < 2 || !entry.at(2).is_array()) continue;
            for (const Value& row : entry.at(2).arr())
                if (row.is_array() && row.arr().size() >= 2)
                    earlier += row.at(1).as_num() + row.at(2).as_num();
        }
    // Both sides are rounded to the grosz, so leftovers of floating-point addition cannot tip the
    // comparison. Equal sums count as no added value: with 100.00 earlier, 100.01 passes, while
    // 100.00 leaves the decision to the operator.
    if (e_round(earlier, 2) < e_round(suite::getsetptu_get(Value("ALL"), 3).value_or(0), 2))
        return true;
    return tk::decyzja(
        false, Value("Chcesz go mimo to wystawic`?"), 0, 0,
        lines({"Wartos`c` edytowanego dokumentu jest",
               "ro`wna lub mniejsza od sumy poprzednich zaliczek.",
               "W zwia`zku z czym jego wartos`c` wyniesie ZERO", "lub be`dzie ujemna!"}));
}

}  // namespace sales
