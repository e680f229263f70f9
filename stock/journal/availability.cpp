// The available quantity of a goods item (on hand less what documents being edited took off),
// the last quantity check of a sales-type save, and the message that a stock record was not
// found. The available quantity reads STAN_MAG without a lock: a snapshot, which the editors
// guard with the card's semaphore while they check and book.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/kept_area.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "documents/correction_check.h"
#include "stock/journal/engine.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"

namespace stock {

using platform::Value;
namespace db = platform::db;

namespace {

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

Value lines(std::initializer_list<std::string> l) {
    Value v = Value::array();
    for (const std::string& s : l) v.arr().push_back(Value(s));
    return v;
}

// Works on whichever record stan_mag stands on, so the caller positions it first. With ilosc 10
// and zdjety 2.5 it gives 7.5; a zdjety above ilosc gives a negative result, which is not raised
// to 0.
double available_here() {
    detail::Rec r(stan_mag());
    return platform::e_round(r.num("ilosc") - r.num("zdjety"), 5);
}

}  // namespace

// A negative receipt counts here because it takes stock away, while kUjemnyRozchod, which gives
// stock back, does not.
bool issue_like(std::string_view kind) {
    return kind == kRozchod || kind == kRozchodWew || kind == kPrzesuniecie ||
           kind == kUjemnyPrzychod;
}

double il_mat_dost() {
    return available_here();
}

double il_mat_dost(std::string_view cMat, int nMag, double nCena) {
    db::SavedAreas saved;
    saved.save("STAN_MAG", kOrderGoodsPriceWh);
    detail::DeletedHidden hidden;
    db::WorkArea& s = stan_mag();
    // The seek moves stan_mag onto the card, which is what available_here then reads.
    if (s.seek(Value(card_key(cMat, po_den(nCena), nMag)))) return available_here();
    std::string first = "Towar: " + platform::text::_p(platform::alltrim(cMat));
    if (!price_history()) first += " cena: " + platform::alltrim(platform::str(nCena, 13, 2));
    first += " magazyn: " + platform::alltrim(platform::str(nMag, 3));
    platform::tk::kom3(
        lines({first, "Brak towaru !", "Wykonaj porza`dkowanie lub wprowadz` towar."}), 0, 0, 3);
    // The same 0 comes back for a card with nothing free; only the message tells the two cases
    // apart.
    return 0;
}

double il_lots_dost() {
    db::WorkArea& s = stan_mag();
    // Taken before the order is changed and the lots are walked, so that each return below gives
    // back the caller's order and record.
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    detail::DeletedHidden hidden;
    const auto key_here = [&] {
        detail::Rec r(s);
        return analytic_key(r.text("material"), po_den(r.num("cena")),
                            static_cast<int>(r.num("magazyn")));
    };
    if (s.eof()) return 0;
    // The key is copied before the seek moves the record, since the walk compares each lot with
    // the starting one.
    const std::string key = key_here();
    s.set_order(kOrderGoodsPriceWh);
    double free = 0;
    // The seek goes to the first lot under the key, so lots standing before the caller's own are
    // counted too.
    for (bool at = s.seek(Value(key)); at && !s.eof() && key_here() == key; s.skip(1)) {
        detail::Rec r(s);
        if (r.text("filt") != kAnalyticFilt || r.text("przeds") != platform::suite::przeds() ||
            r.text("zaklad") != platform::suite::zaklad())
            break;
        // Lots of 10 less 4 and 5 less 0 add up to 11; an overdrawn lot lowers the sum. Rounding
        // waits until the end.
        free += r.num("ilosc") - r.num("zdjety");
    }
    return platform::e_round(free, 5);
}

bool ok_all_ilosci(bool lSprStany) {
    if (!lSprStany) return true;
    db::SavedAreas saved;
    // Without a TYMCZAS to save there are no lines to check, which counts as passed, as an empty
    // table does.
    if (!saved.save("TYMCZAS", 1)) return true;
    db::WorkArea& t = *db::areas().find("TYMCZAS");
    bool ok = true;
    for (t.go_top(); !t.eof(); t.skip(1)) {
        // The check takes no arguments, so it depends on the line TYMCZAS stands on; the first
        // failure ends the walk.
        if (!sales::s_ok_zwrot()) {
            ok = false;
            break;
        }
    }
    return ok;
}

bool komnotznal(std::string_view cMat, int nMag, std::optional<double> nCena) {
    const std::string goods = quoted(platform::text::_p(platform::alltrim(cMat)));
    const std::string wh = quoted(platform::alltrim(platform::str(nMag, 3)));
    std::string first;
    // Without price history the price is named even when not given, then as 0.00; with it, only a
    // price above 0 is named.
    if (!price_history() || (nCena && *nCena > 0))
        first = "Nie znaleziono towaru " + goods + " o cenie " +
                quoted(platform::alltrim(platform::str(nCena.value_or(0), 13, 2))) + " w mag. " +
                wh + " !";
    else
        first = "Nie znaleziono towaru " + goods + " w magazynie " + wh + " !";
    platform::tk::kom3(lines({first, "Dokonaj zakupu lub wykonaj porza`dkowanie danych."}), 0, 0,
                       3);
    return true;
}

}  // namespace stock
