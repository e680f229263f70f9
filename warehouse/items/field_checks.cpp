// The checks of the warehouse item form's fields and of the move header's warehouses: the
// purchase price (the price after discount and the currency/PLN pair recomputed, a price at
// which the goods was never bought in the warehouse refused on the checked operations, a
// recipe price that cannot be split refused), the new price of a price correction, a warehouse
// number, the VAT deduction kind of a purchase item and the markup percent of an import item.
//
// Each check shows its own message and leaves the derived values in the editor's private
// variables; STAN_MAG, SKLADNIK and the selected work area are left as they were found.
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/records/records.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

// Rounds to 2 decimals. The currency steps in ok_cn round the discount amount first and the
// difference again.
double r2(double x) {
    return platform::e_round(x, 2);
}
// The leading part of every key sought in this file, so that a lookup stays within the current
// p_przds and p_zkld.
std::string branch() {
    return mv::text("p_przds") + mv::text("p_zkld");
}
void show_price(int row, int col, double v) {
    term::devpos(row, col);
    term::devoutpict(Value(v, 16, 2), "9 999 999 999.99", term::k_bold(Value(0), Value(38)));
}

// The price refused when the goods was never bought at it in the warehouse, or when it is a
// recipe price that cannot be split over the recipe's first line; true when it may stand.
bool bought_at(double cena_bez) {
    // Without STAN_MAG open there is nothing to compare with and the price passes; a missing
    // SKLADNIK, further down, refuses it instead.
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return true;
    db::KeepArea keep_sel(s, db::KeepArea::kSelection);
    const std::string material = platform::padr(mv::text("_material"), 13);
    const std::string mag = platform::str(mv::num("_magazyn"), 3);
    {
        // This guard ends with the inner block, before the recipe part: "skladniki" is then read
        // from the record STAN_MAG stood on at entry, not from the lot the seek found.
        db::KeepArea keep(s, db::KeepArea::kOrderRecord);
        s->set_order(2);
        // "0 " marks lot records and "11" the goods card, so with sp_ceny on the price is looked
        // for on the card. The key parts have fixed widths (2, 13, 13 with 2 decimals, 3) and must
        // stay in the sequence of order 2.
        const std::string filt = mv::log("sp_ceny") ? "11" : "0 ";
        const std::string cena = platform::str(stock::po_den(cena_bez), 13, 2);
        if (!s->seek(Value(platform::text::_pl(branch() + filt + material + cena + mag)))) {
            // The price is already refused here. The second seek, by a key without the price, only
            // picks the message: goods bought at another price, or not bought in this warehouse at
            // all.
            s->set_order(4);
            const bool lots = s->seek(Value(platform::text::_pl(branch() + "0 " + material + mag)));
            tk::kom3(Value("Na magazynie nr " + platform::alltrim(mag) + " nie zakupiono towaru " +
                           platform::alltrim(material) + (lots ? " po takiej cenie !" : " !")),
                     0, 0, 3);
            return false;
        }
    }
    // A price that ok_recepta does not count as a recipe's needs no split and stands.
    if (!ok_recepta("Ww", mv::text("operacja"))) return true;
    db::WorkArea* skl = db::areas().find("skladnik");
    if (!skl) return false;
    db::KeepArea keep_skl(skl, db::KeepArea::kOrderRecord);
    skl->set_order(1);
    if (!skl->seek(Value(branch() + db::field_text(*s, "skladniki")))) return false;
    // Filled by podzial_ceny but not used here; only its yes or no decides.
    std::vector<std::pair<double, double>> levels;
    if (podzial_ceny(cena_bez, db::field_num(*skl, "ilosc"), levels)) return true;
    tk::kom3(Value::array({Value("Cena receptury jest za niska"),
                           Value("w stosunku do ilos`ci skl`adnika."),
                           Value("Towar nie mox`e byc` aktualizowany jako receptura !")}),
             0, 0, 3);
    return false;
}

// The F2 key switched off for the time of a check, given back on every exit.
class F2Off {
  public:
    F2Off() : before_(term::setkey(term::K_F2, Value())) {}
    ~F2Off() { term::setkey(term::K_F2, before_); }
    // Not copyable, as each copy would put the F2 handler back at its own end, perhaps too early.
    F2Off(const F2Off&) = delete;
    F2Off& operator=(const F2Off&) = delete;

  private:
    Value before_;
};

}  // namespace

// Returns whether the price may stand. Left out arguments mean: no display, the purchase check
// done, row 0. The currency values are assigned before any refusal, so a false result does not
// mean that the variables are untouched.
bool ok_cn(const Value& wyswietl, const Value& czy_spr, const Value& nr_w) {
    const std::string op = mv::text("operacja");
    const bool pln = mv::text("_waluta") == "PLN";
    const double proc = mv::num("_bon_proc");
    const double kurs = mv::num("_wart_kursu");
    // Operation "5" starts from the PLN price and divides by the rate; the others start from the
    // currency price and multiply. With wal_cena_bez 10.00, a rate of 4.25 and a discount of 10,
    // wal_cena is 9.00, _cena_bez 42.50 and _cena 38.25.
    if (!pln) {
        if (op == "5") {
            const double bez = mv::num("_cena_bez");
            mv::assign("_cena", Value(r2(bez - r2(bez * proc / 100))));
            // A rate of zero gives a currency price of 0 instead of a division by zero.
            const double wal_bez = kurs != 0 ? r2(bez / kurs) : 0;
            mv::assign("wal_cena_bez", Value(wal_bez));
            mv::assign("wal_cena", Value(r2(wal_bez - r2(wal_bez * proc / 100))));
        } else {
            const double wal_bez = mv::num("wal_cena_bez");
            mv::assign("wal_cena", Value(r2(wal_bez - r2(wal_bez * proc / 100))));
            const double bez = r2(wal_bez * kurs);
            mv::assign("_cena_bez", Value(bez));
            mv::assign("_cena", Value(r2(bez - r2(bez * proc / 100))));
        }
    }
    // Read only now, because the currency branch may just have rewritten _cena_bez.
    const double bez = mv::num("_cena_bez");
    if (bez <= 0) return false;
    // With _czy_bilans set the price is taken without discount, and neither the purchase check nor
    // the display takes place.
    if (mv::log("_czy_bilans")) {
        mv::assign("_cena", Value(bez));
        return true;
    }
    if (czy_spr.as_log(true) && !bought_at(bez)) return false;
    // On "5b" the percent raises the price: 100.00 at 10 becomes 110.00, against 90.00 on the
    // other operations.
    const double s = op == "5b" ? -1 : 1;
    // Done for PLN and currency alike, replacing the _cena set in the currency branch.
    mv::assign("_cena", Value(r2(bez - proc * bez / 100 * s)));
    if (wyswietl.as_log(false)) {
        const int row = static_cast<int>(nr_w.as_num(0));
        const bool purchase = op == "4" || op == "5";
        if (pln) {
            show_price(row, purchase ? 24 : 56, mv::num("_cena"));
        } else if (purchase) {
            show_price(row, 26, mv::num("wal_cena"));
            show_price(row, 55, bez);
            show_price(row + 1, 26, mv::num("_cena"));
        } else {
            show_price(row, 56, mv::num("_cena"));
        }
    }
    return true;
}

// The corrected price must differ from _cena_bez in the right direction: strictly lower on "5a",
// strictly higher on "5b", an equal one refused on both. A negative price is refused without a
// message; zero can pass on "5a".
bool ok_cn_kor() {
    const double cena = mv::num("_cena"), bez = mv::num("_cena_bez");
    if (cena < 0) return false;
    const std::string op = mv::text("operacja");
    if (op == "5a" && cena >= bez) {
        tk::kom3(Value("Cena zakupu przy rabacie powinna byc` mniejsza od poprzedniej !"), 0, 0, 3);
        return false;
    }
    if (op == "5b" && cena <= bez) {
        tk::kom3(Value("Cena zakupu przy podwyx`szce powinna byc` wie`ksza od poprzedniej !"), 0, 0,
                 3);
        return false;
    }
    return true;
}

// mag_n is both input and result: a number missing from ID_MAGAZ is replaced by the one picked
// from the list. A caller's mag is not changed, only a local copy is.
bool ok_mag_(int wier, int kol, Value& mag_n, const Value& mag_arg, const Value& spr_drugi_arg) {
    const bool spr_drugi = spr_drugi_arg.as_log(true);
    Value mag = mag_arg;
    if (spr_drugi && !mag.is_num()) {
        const Value m = mv::value("_magazyn");
        if (m.is_num()) {
            mag = m;
        } else {
            tk::kom3(Value("Nie przekazano magazynu wydania do f. sprawdzaja`cej !"), 0, 0, 3);
            mag = Value(0);
        }
    }
    if (!mag_n.is_num()) {
        const Value m = mv::value("_mag_new");
        if (m.is_num()) {
            mag_n = m;
        } else {
            tk::kom3(Value("Nie przekazano magazynu przyje`cia do f. sprawdzaja`cej !"), 0, 0, 3);
            mag_n = Value(0);
        }
    }
    // Stays false also when ID_MAGAZ is not open, and the operator is then asked to pick.
    bool known = false;
    if (db::WorkArea* id = db::areas().find("id_magaz")) {
        db::KeepArea keep(id, db::KeepArea::kOrderRecord);
        id->set_order(1);
        known = id->seek(Value(branch() + platform::str(mag_n.as_num(), 3)));
    }
    if (!known) {
        const int chosen = platform::suite::wyb_mag("wybor");
        // Nothing was picked: mag_n keeps the unknown number and the check fails.
        if (chosen == -1) return false;
        mag_n = Value(static_cast<double>(chosen), 3, 0);
        term::devpos(wier, kol);
        term::devoutpict(mag_n, "999", term::k_set_kolor(0, Value(38), 3));
    }
    // Compared after the picking, so that a warehouse chosen from the list is held to the same
    // rule as a typed one.
    if (spr_drugi && mag.as_num() == mag_n.as_num()) {
        tk::kom3(Value("Przesunie`cie dotyczy dwo`ch rox`nych magazyno`w !"), 0, 0, 3);
        return false;
    }
    return true;
}

void odlicz_vat(int x, int y, int yy, const std::string& symbol_v) {
    static const char* const kTexts[] = {
        " Potra`cane w cal`os`ci    ", " Do rozliczenia (korekty) ", " Niepotra`cane (paliwa)    ",
        " Niepotra`cane (sam.osob.) ", " Brak prawa do potra`cenia "};
    // Runs parallel to kTexts: the letter at an index is the code stored for the text at that
    // index, so both change together.
    static const char kCodes[] = "PRWSN";
    F2Off f2;
    const std::string sym = platform::alltrim(symbol_v);
    auto show = [&](int entry, const std::string& colour) {
        term::devpos(x, y);
        term::devout(platform::text::_p(kTexts[entry]), colour);
    };
    // These symbols leave no choice: "P" sets code P (index 0), while B, E and K set N (index 4),
    // and no menu opens.
    if (sym == "B" || sym == "E" || sym == "K" || sym == "P") {
        const int entry = sym == "P" ? 0 : 4;
        mv::assign("_odl_vat", Value(std::string(1, kCodes[entry])));
        show(entry, term::k_bold(Value(0), Value(38)));
        return;
    }
    const std::string now = platform::alltrim(mv::text("_odl_vat"));
    // Menu positions count from 1. A blank code starts on the first line; N, or a code not tested
    // below, starts on the fifth.
    int current = 5;
    if (now.empty() || now == "P")
        current = 1;
    else if (now == "R")
        current = 2;
    else if (now == "W")
        current = 3;
    else if (now == "S")
        current = 4;
    std::vector<std::string> rows;
    for (const char* t : kTexts) rows.push_back(platform::text::_p(t));
    tk::MenuOptions o;
    o.top = x + 1;
    o.left = yy;
    o.current = current;
    o.title = " Odliczenie VAT ";
    int chosen = 0;
    // A result of 0 opens the menu again, so it cannot be left without a choice; the code below
    // relies on that when it subtracts 1.
    while ((chosen = tk::menu(rows, o)) == 0) {
    }
    // From menu position to array index: the third line gives kCodes[2], W.
    mv::assign("_odl_vat", Value(std::string(1, kCodes[chosen - 1])));
    show(chosen - 1, term::k_set_kolor(0, Value(38), 5));
}

// Works on whatever _cena holds and writes the result back to it: 200.00 with a markup of 5
// becomes 210.00, and another call would start from 210.00. Zero is accepted and leaves the price
// at its rounded value.
bool ok_pr() {
    const double proc = mv::num("_pr_narz");
    if (proc < 0) {
        tk::kom3(Value("Procent narzutu (np.cl`a) nie mox`e byc` mniejszy od zera !"), 0, 0, 3);
        return false;
    }
    const double cena = mv::num("_cena");
    mv::assign("_cena", Value(r2(cena + r2(cena * proc / 100))));
    return true;
}

}  // namespace warehouse
