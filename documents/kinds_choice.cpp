/*
 * Chooses document kinds and price modes from the fields of kind records, and tests whether the
 * work table is empty. The numbered predicates of dokflt judge the record a table stands on;
 * daj_dok_kor installs them as filter text, which reaches them through the DOKFLT routines
 * registered at the end. The memory variable cEwid carries the register of the corrected kind into
 * those predicates, so it has to be set before the filter runs. Lookups that move DOKUMENT or
 * baza_dok put the order and record back before returning.
 */
#include "documents/kinds_choice.h"

#include <vector>

#include "documents/item_services.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {
namespace {

// The fields of the current record of a kind table, read by name.
struct Kind {
    // Not owned and not checked for null. Fields are read at the moment of the call, so one Kind
    // stays usable while the table is skipped from record to record.
    db::WorkArea* w;
    std::string f(const char* name) const {
        int i = w->field_index(name);
        // A field the table lacks reads as empty text instead of failing.
        return i < 0 ? std::string() : w->get(i).as_str();
    }
    bool branch() const { return f("przeds") == suite::przeds() && f("zaklad") == suite::zaklad(); }
};

// Blank and "RN" count alike as having no register.
bool no_register(const std::string& ewid) {
    return alltrim(ewid).empty() || ewid == "RN";
}

// The tested value comes first in contains and the list second, so fiskalny "1" or "2" rules a
// kind out, as does the symbol "Sn ".
bool not_receipt_kind(const Kind& k) {
    return !(k.f("dokument") == "Sn " || contains(k.f("fiskalny"), "12"));
}

// A kind's currency, the home currency (blank, "PLN", "PLZ") as "".
std::string kind_currency(const Kind& k) {
    // Comparing the results makes "pln", "PLZ" and a blank field equal, while " eur" becomes "EUR"
    // and matches only another "EUR".
    const std::string w = upper_ascii(alltrim(k.f("waluta")));
    return w == "PLN" || w == "PLZ" ? std::string() : w;
}

}  // namespace

// Tests the current record without moving it, which a predicate used inside a filter must respect.
// Numbers 5, 6, 7 and 9 read baza_dok, the others DOKUMENT; a number outside 1 to 9 or a table
// that is not open gives false.
bool dokflt(int n) {
    const bool on_copy = n == 5 || n == 6 || n == 7 || n == 9;
    db::WorkArea* w = db::areas().find(on_copy ? "baza_dok" : "dokument");
    if (!w) return false;
    Kind k{w};
    // Only cases 2 and 4 compare with this variable; daj_dok_kor declares it before installing
    // their filters.
    const std::string cewid = memvar::text("cEwid");
    switch (n) {
        case 1:
            return k.f("oper_kier") == "s" && k.f("fiskalny") == "1" && k.f("magazyn") == "4" &&
                   k.f("dokument") != "Sn " && k.f("dokument") != "Fd ";
        case 2:
            return k.branch() && k.f("rodz_ewid") == cewid && k.f("vat") == "1" &&
                   k.f("magazyn") == "4";
        case 3:
            return k.branch() && no_register(k.f("rodz_ewid")) && k.f("magazyn") == "4";
        case 4:
            return k.branch() && k.f("rodz_ewid") == cewid && k.f("vat") == "1" &&
                   k.f("magazyn") == "3";
        case 5:
            return not_receipt_kind(k) &&
                   (contains(k.f("rodz_ewid"), "FV.WD.EX.NO.ND.SW.ID.WT.IS.DN") ||
                    (k.f("oper_kier") == "s" && contains(k.f("magazyn"), "6.3"))) &&
                   k.f("vat") == "0";
        case 6:
            return k.f("dokument") != "Sn " && k.f("fiskalny") == "1" && k.f("oper_kier") == "s" &&
                   k.f("magazyn") == "3";
        case 7:
            return not_receipt_kind(k) &&
                   contains(k.f("rodz_ewid"), "FV.WD.EX.NO.ND.SW.ID.WT.IS.DN.OS") &&
                   !contains(k.f("magazyn"), "6.7") && k.f("vat") == "0";
        case 8:
            return k.branch() && no_register(k.f("rodz_ewid")) &&
                   (k.f("vat") == "1" || k.f("rozrach") == "2") && k.f("magazyn") == "3";
        case 9:
            // The list ends in a comma and two blanks, so a register of two blanks is admitted
            // here, as are "RN" and "OS"; case 7 admits "OS" but neither of the other two.
            return not_receipt_kind(k) &&
                   contains(k.f("rodz_ewid"), "FV.WD.EX.NO.ND.SW.ID.WT.IS.DN,RN,OS,  ") &&
                   !contains(k.f("magazyn"), "6.7") && k.f("vat") == "0";
    }
    return false;
}

std::string daj_dok_kor(std::string_view cDokKoryg, bool lZwrot) {
    std::string result = "???";
    db::SavedAreas saved;
    if (!saved.save("DOKUMENT", 1)) return result;
    db::WorkArea* d = db::areas().find("dokument");
    if (!d->seek(Value(suite::branch_key() + std::string(cDokKoryg)))) return result;
    memvar::PrivateScope scope;
    // Register and currency are taken while the table still stands on the corrected kind; the
    // search below moves away from it.
    const std::string ewid = Kind{d}.f("rodz_ewid");
    // A correction is made in the corrected kind's currency.
    const std::string currency = kind_currency(Kind{d});
    scope.declare("cEwid", Value(ewid));
    d->set_filter("");
    const bool real_register = !alltrim(ewid).empty() && ewid != "RN";
    std::string filter;
    // For a return, a fiscal kind goes first, whatever its register. Otherwise the register
    // decides: a non-return with "FV" uses dokflt4, one with "RN" or a blank register dokflt8.
    if (lZwrot && sales::dok_fiskalny(cDokKoryg, "1"))
        filter = "dokflt1()";
    else if (lZwrot && real_register)
        filter = "dokflt2()";
    else if (lZwrot)
        filter = "dokflt3()";
    else if (real_register)
        filter = "dokflt4()";
    else
        filter = "dokflt8()";
    d->set_filter(filter);
    // The seek uses the branch key alone to start at the branch's first kind. The branch test ends
    // the walk and is also needed because dokflt1 does not test the branch itself.
    for (bool at = d->seek(Value(suite::branch_key())); at && !d->eof() && Kind{d}.branch();
         d->skip(1))
        if (kind_currency(Kind{d}) == currency) {
            result = Kind{d}.f("dokument");
            break;
        }
    // The filter must go before the function ends: scope is destroyed before saved, so cEwid would
    // already be gone when the area is put back.
    d->set_filter("");
    return result;
}

// Home currency answers "" before any table is touched, so "" means either that no special kind is
// needed or that none was found. For "eur" and magazyn "3" the result is the branch's first kind
// with oper_kier "z", magazyn "3", vat "1" and currency EUR.
std::string purchase_correction_kind(std::string_view magazyn, std::string_view currency) {
    const std::string w = upper_ascii(alltrim(std::string(currency)));
    if (w.empty() || w == "PLN" || w == "PLZ") return "";
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return "";
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    d->set_order(1);
    for (bool at = d->seek(Value(suite::branch_key())); at && !d->eof() && Kind{d}.branch();
         d->skip(1)) {
        const Kind k{d};
        if (k.f("oper_kier") == "z" && k.f("magazyn") == magazyn && k.f("vat") == "1" &&
            kind_currency(k) == w)
            return k.f("dokument");
    }
    return "";
}

// Offers the kinds of one direction in a menu and returns the chosen three-character symbol, or
// three blanks when there is nothing to offer or nothing is chosen. Arguments of the wrong type
// fall back to defaults, direction "s" among them.
std::string wyb_symb_par(const Value& symb_podsw, const Value& oper_kier, const Value& bBlok,
                         const Value& cTytul, const Value& lWybrJeden) {
    std::string result = "   ";
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return result;
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    // DOKUMENT is made the current area so that the fields named in a caller's bBlok are looked up
    // there.
    db::AreaGuard sel(d->number());
    const std::string podsw = symb_podsw.is_char() ? symb_podsw.str() : "   ";
    const std::string kier = oper_kier.is_char() ? oper_kier.str() : "s";
    const std::string title = cTytul.is_char() ? cTytul.str() : "Wybierz symbol paragonu";
    const bool one_too = lWybrJeden.is_log() ? lWybrJeden.log() : true;
    Kind k{d};
    // Padding names to the field's full length keeps the menu rows equally wide.
    const int width = [&] {
        int i = d->field_index("nazwa_dok");
        return i < 0 ? 0 : static_cast<int>(d->table().fields()[static_cast<size_t>(i)].length);
    }();
    std::vector<std::string> rows;
    d->set_order(2);
    d->seek(Value(suite::branch_key() + kier));
    for (; !d->eof(); d->skip(1)) {
        // Order 2 keeps a direction's kinds together within the branch, so the first foreign
        // record ends the walk.
        if (!k.branch() || k.f("oper_kier") != kier) break;
        bool pass = bBlok.is_block() ? expr::eval_block(bBlok).as_log()
                                     : k.f("fiskalny") == "1" && k.f("magazyn") == "3";
        // Symbols are later cut back out of these rows by trimming and taking three characters, so
        // the symbol must stay first in the row.
        if (pass)
            rows.push_back(" " + k.f("dokument") + " " + std::string(1, '\xB3') + " " +
                           padr(text::_p(k.f("nazwa_dok")), width) + " ");
    }
    // With lWybrJeden false a single candidate is returned without a menu; by default even one row
    // is shown.
    if (rows.size() == 1 && !one_too) return left(alltrim(rows[0]), 3);
    if (!rows.empty()) {
        // Menu positions count from 1; 0 means the suggested symbol is not among the rows.
        int pre = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (left(alltrim(rows[i]), 3) == podsw) {
                pre = static_cast<int>(i + 1);
                break;
            }
        tk::MenuOptions o;
        o.current = pre;
        o.title = title;
        int chosen = tk::menu(rows, o);
        if (chosen > 0) result = left(alltrim(rows[static_cast<size_t>(chosen - 1)]), 3);
    }
    return result;
}

// Takes a kind symbol out of the header's opis and tells whether that kind has fiskalny "1". An
// unknown symbol or a missing table gives false.
bool czy_par_fisk() {
    db::WorkArea* d = db::areas().find("dokument");
    db::WorkArea* n = db::areas().find("naglowek");
    if (!d || !n) return false;
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    int fo = n->field_index("opis");
    const std::string opis = fo < 0 ? std::string() : n->get(fo).as_str();
    std::string symbol = left(opis, 3);
    // In a long description with "/" at position 43, the symbol stands at 46 instead of at the
    // start. Length is measured on the trimmed text, positions on the untrimmed one.
    if (alltrim(opis).size() >= 85 && substr(opis, 43, 1) == "/") symbol = substr(opis, 46, 3);
    d->set_order(1);
    if (!d->seek(Value(suite::branch_key() + symbol))) return false;
    return Kind{d}.f("fiskalny") == "1";
}

// Decides between net (true) and gross (false) prices. The kind's bru_net rules first: 1 lets the
// operator choose, 2 means net, 3 gross. For any other value a sale follows the register, and a
// non-sale keeps the mode passed in.
bool ldoknetto(std::string_view cDok, const Value& czy_netto_v, const Value& mus_par_v,
               const Value& czy_sprzedaz_v, const Value& bezkom_v) {
    bool czy_netto = czy_netto_v.as_log(false);
    const bool mus_par = mus_par_v.as_log(false);
    const bool czy_sprzedaz = czy_sprzedaz_v.is_log() ? czy_sprzedaz_v.log() : true;
    const bool bezkom = bezkom_v.as_log(false);
    db::WorkArea* b = db::areas().find("baza_dok");
    if (!b) return false;
    db::KeepArea keep(b, db::KeepArea::kOrderRecord);
    b->set_order(1);
    const int pre = czy_netto ? 1 : 2;
    // With mus_par set the seek is skipped, so rodz_ewid below comes from the record baza_dok
    // already stands on, and bru_net is ignored.
    if (!mus_par && !b->seek(Value(suite::branch_key() + std::string(cDok)))) {
        if (!bezkom)
            tk::kom3(Value::array({Value("Nie znaleziono dokumentu o symbolu: \"" +
                                         std::string(cDok) + "\" !"),
                                   Value("Ceny sprzedax`y be`da` cenami BRUTTO.")}),
                     0, 0, 3);
        return false;
    }
    Kind k{b};
    int fb = b->field_index("bru_net");
    const double bru_net = fb < 0 ? 0 : b->get(fb).as_num();
    if (!mus_par && bru_net == 1) {
        if (!bezkom) {
            int chosen = tk::_alert(Value("Wybierz rodzaj cen sprzedax`y na dokumencie"),
                                    Value::array({Value(" NETTO "), Value(" BRUTTO ")}), pre);
            // Answer 1 is net and 2 gross; leaving the menu without a choice keeps the passed
            // mode, which was also the preselected row.
            if (chosen > 0) czy_netto = chosen != 2;
        }
    } else if (!mus_par && bru_net == 2) {
        czy_netto = true;
    } else if (!mus_par && bru_net == 3) {
        czy_netto = false;
    } else if (czy_sprzedaz) {
        const std::string ewid = k.f("rodz_ewid");
        // "Wz " with register "RN" misses this branch and the list below, so sp_netto decides for
        // it.
        if (ewid == "RN" && std::string(cDok) != "Wz ")
            czy_netto = true;
        else if (contains(ewid, "FV|WD|EX|NO|SW|ND|WT|IS|DN"))
            czy_netto = !memvar::log("sp_brutto");
        else
            czy_netto = memvar::log("sp_netto");
    }
    return czy_netto;
}

bool wysw_brunet(const Value& lNetto) {
    // The three labels are all eight characters wide, so a new one fully covers the old and a
    // non-logical argument erases it.
    std::string label =
        !lNetto.is_log() ? std::string(8, ' ') : (lNetto.log() ? " [NETTO]" : "[BRUTTO]");
    const int cols = static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
    // On 80 columns the label fills columns 71 to 78 and leaves the last one free.
    term::devpos(0, cols - 9);
    term::devout(label, term::k_set_kolor(0, Value(32), 11));
    return true;
}

// Counts in order 1, so the result does not depend on the order the caller has active, which is
// put back afterwards.
double moj_eof() {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return 0;
    db::KeepArea keep(t, db::KeepArea::kOrder);
    t->set_order(1);
    return static_cast<double>(db::cmx_key_count(*t));
}

bool empty_tymczas() {
    const double n = moj_eof();
    if (n == 0) return true;
    if (n != 1) return false;
    // No null test is needed: without the table the count is 0 and the function has already
    // returned.
    db::WorkArea* t = db::areas().find("tymczas");
    db::KeepArea keep(t, db::KeepArea::kRecord);
    t->go_top();
    int f = t->field_index("material");
    // A single line counts as empty while its material is blank, and also if the field does not
    // exist.
    bool blank = true;
    if (f >= 0) {
        const std::string m = t->get(f).as_str();
        blank = m == std::string(m.size(), ' ');
    }
    return blank;
}

namespace {

struct RegisterFilters {
    RegisterFilters() {
        for (int n = 1; n <= 9; ++n)
            expr::register_routine("DOKFLT" + std::to_string(n),
                                   [n](expr::Args&) { return Value(dokflt(n)); });
    }
} const register_filters;

const expr::Registrar reg_daj_dok_kor("DAJ_DOK_KOR", [](expr::Args& a) {
    return Value(daj_dok_kor(a[0].as_str(), a[1].as_log()));
});
// Arguments are passed on unconverted so that the function can tell an omitted one from a given
// one and apply its defaults.
const expr::Registrar reg_wyb_symb_par("WYB_SYMB_PAR", [](expr::Args& a) {
    return Value(wyb_symb_par(a[0], a[1], a[2], a[3], a[4]));
});
const expr::Registrar reg_czy_par_fisk("CZY_PAR_FISK",
                                       [](expr::Args&) { return Value(czy_par_fisk()); });
const expr::Registrar reg_ldoknetto("LDOKNETTO", [](expr::Args& a) {
    return Value(ldoknetto(a[0].as_str(), a[1], a[2], a[3], a[4]));
});
const expr::Registrar reg_wysw_brunet("WYSW_BRUNET",
                                      [](expr::Args& a) { return Value(wysw_brunet(a[0])); });
const expr::Registrar reg_moj_eof("MOJ_EOF", [](expr::Args&) { return Value(moj_eof(), 10, 0); });
const expr::Registrar reg_empty_tymczas("EMPTY_TYMCZAS",
                                        [](expr::Args&) { return Value(empty_tymczas()); });

}  // namespace
}  // namespace documents
