// The price at which stocktaking printouts (and the item table of printed documents) value a
// line: the purchase price, a sale price of the goods card or the line's own sale price, net or
// gross, with or without the goods' markup. _RODZ_CEN lets the operator choose the kind and mode
// once (sp_zn_ceny, sp_rodz_ce, kept in the parameter file); _DAJ_CENKE gives the price of the
// current line. Neither takes a lock; _DAJ_CENKE leaves every table as it found it.
#include <algorithm>

#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/params.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"
#include "desk/stocktaking/stocktaking.h"

using namespace platform;

namespace stock {

namespace {

// A table that isn't open reads as 0, so a price taken from it comes out as 0 and no error is
// raised.
double field_of(std::string_view alias, std::string_view field) {
    db::WorkArea* w = db::areas().find(alias);
    return w ? db::field_num(*w, field) : 0;
}

// Kind and mode are stored as a pair, in the memvars for the running session and in the branch's
// parameters for later ones.
void keep_choice(const std::string& kind, double mode) {
    memvar::assign("sp_zn_ceny", Value(kind));
    memvar::assign("sp_rodz_ce", Value(mode));
    suite::store_sp(suite::przeds(), suite::zaklad(), "sp_zn_ceny", Value(kind));
    suite::store_sp(suite::przeds(), suite::zaklad(), "sp_rodz_ce", Value(mode));
}

}  // namespace

double _daj_cenke(const Value& zn_ceny, const Value& rodz_cen, const Value& czy_z_poz,
                  const Value&) {
    // Source 0, also taken for a non-numeric argument, reads the document line in pozycje, 1 the
    // stock record, and other values the work table tymczas.
    const int source = czy_z_poz.is_num() ? static_cast<int>(czy_z_poz.num()) : 0;
    const std::string kind = zn_ceny.is_char() ? zn_ceny.str() : std::string();
    if (kind == "0") {
        if (source == 0) return e_round(field_of("pozycje", "cena"), 2);
        if (source == 1) return stanmag_cena();
        return e_round(field_of("tymczas", "cena"), 2);
    }
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return 0;
    const int selected = db::areas().current_area();
    const bool history = !memvar::log("sp_ceny");
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    if (history) {
        // The key is built from the current stan_mag record before the seek moves off it; the
        // warehouse is padded to three places, so 5 becomes two spaces and "5".
        const std::string key = suite::branch_key() + "11" + db::field_text(*s, "material") +
                                str(db::field_num(*s, "magazyn"), 3);
        s->set_order(4);
        s->seek(Value(text::_pl(key)));
    }
    const double mode = rodz_cen.is_num() ? rodz_cen.num() : 0;
    // Modes 1 and 2 are net, 3 and 4 gross; a missing mode becomes 0 and so counts as gross.
    const std::string target = mode == 1 || mode == 2 ? "n" : "b";
    const bool line_price = kind == "4";
    // Only kind "4" on a work table line uses that line's own cena_sp. An empty kind is priced as
    // "1".
    const double base = line_price && source == 2 ? field_of("tymczas", "cena_sp")
                        : kind.empty()            ? documents::csp_zbaz(Value("1"))
                                                  : documents::csp_zbaz(Value(kind));
    // For kind "4" the card's czy_brut is not consulted and false is passed, since that flag
    // belongs to the card's prices.
    double price = documents::csp_obl(
        base, Value(target), Value(true),
        Value(line_price ? false : db::field_value(*s, "czy_brut").as_log(false)));
    // The rate is looked up for the document's date, or for an empty date when no header table is
    // open.
    db::WorkArea* nagl = db::areas().find("naglowek");
    const Value day = nagl ? db::field_value(*nagl, "data_dok") : Value(Date{});
    if (db::areas().find("waluty") &&
        suite::currency::dobra_wal(day, true, alltrim(db::field_text(*s, "waluta"))))
        price *= field_of("waluty", "kurs_wal_s");
    // Markup is applied after the currency rate, and rounding comes last, so the fractions of a
    // grosz from both steps are rounded only once.
    if (mode == 2 || mode == 4) price = documents::csp_znarzut(price);
    price = e_round(price, 2);
    keep.restore();
    db::areas().select_area(selected);
    return price;
}

// Returns "0" to "4" for the chosen kind, or "-1" when either menu is abandoned, in which case the
// stored choice stays as it was.
std::string _rodz_cen(const Value& czy_z_menu) {
    const double previous_kind = val(memvar::text("sp_zn_ceny"));
    const double previous_mode = memvar::num("sp_rodz_ce");
    // Menu entries count from 1 and kinds from 0: kind 3 starts on entry 4, and a kind out of
    // range starts on the first.
    int start = static_cast<int>(previous_kind) + 1;
    if (previous_kind < 0 || previous_kind > 4) start = 1;
    int row = 10, col = 20;
    if (czy_z_menu.is_log() && czy_z_menu.log()) {
        row = term::row() + 1;
        col = std::min(term::col(), 57);
    }
    Value screen;
    tk::MenuOptions first;
    first.top = row;
    first.left = col;
    first.current = start;
    first.keep = &screen;
    first.title = " Rodzaj ceny ";
    const int chosen =
        tk::menu({"    Cena zakupu     ", "  Cena sprzedax`y 1  ", "  Cena sprzedax`y 2  ",
                  "  Cena sprzedax`y 3  ", "  Fakt. cena sprz.  "},
                 first);
    auto close_first = [&] {
        if (!screen.is_nil()) tk::zwin(screen);
    };
    if (chosen == 0) {
        close_first();
        return "-1";
    }
    if (chosen == 1) {
        close_first();
        keep_choice("0", 1);
        return "0";
    }
    // The old mode is offered again only if the same second menu opens. With kind 2 and mode 4
    // stored, entry 4 starts on mode 4, but entry 5 starts on 1.
    const bool same_group = (previous_kind == 4 && chosen == 5) ||
                            (previous_kind >= 1 && previous_kind <= 3 && chosen <= 4);
    int mode_start = same_group ? static_cast<int>(previous_mode) : 1;
    tk::MenuOptions second;
    second.top = row + chosen + 1;
    // Past column 53 the second menu can't stand beside the first, so it moves to a fixed column,
    // further left for the wider four-entry menu.
    second.left = col + 22 > 75 ? (chosen == 5 ? 41 : 32) : col + 22;
    second.title = " Rodzaj ceny ";
    int mode = 0;
    if (chosen == 5) {
        // This menu has two entries but shares the mode numbers of the longer one: gross is entry
        // 2 here and mode 3 when stored, so it is converted both ways.
        second.current = mode_start < 1 ? 1 : (mode_start >= 3 ? 2 : mode_start);
        mode = tk::menu({"    NETTO    ", "    BRUTTO   "}, second);
        if (mode == 2) mode = 3;
    } else {
        second.current = mode_start < 1 || mode_start > 4 ? 1 : mode_start;
        mode = tk::menu({"  NETTO bez narzutu   ", "  NETTO z narzutem    ",
                         "  BRUTTO bez narzutu  ", "  BRUTTO z narzutem   "},
                        second);
    }
    close_first();
    if (mode == 0) return "-1";
    const std::string kind = std::to_string(chosen - 1);
    keep_choice(kind, mode);
    return kind;
}

namespace {

// The number is returned with width 13 and 2 decimals, matching the rounding done in _daj_cenke.
const expr::Registrar reg_daj_cenke_inw("_DAJ_CENKE", [](expr::Args& a) {
    return Value(_daj_cenke(a[0], a[1], a[2], a[3]), 13, 2);
});
const expr::Registrar reg_rodz_cen("_RODZ_CEN",
                                   [](expr::Args& a) { return Value(_rodz_cen(a[0])); });

}  // namespace

}  // namespace stock
