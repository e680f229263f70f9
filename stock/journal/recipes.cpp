// Recipes on warehouse documents. While a document is edited, the components of a recipe item
// are held off stock like the document's own items, each booking remembered in a component
// line of the work table TYM_REC (kind " "), so that a later change, a failure, the deletion of
// the item or the abandonment of the edit takes back exactly what was booked; the real cost of
// a product comes from lot shares (kind "R") of its component lines, which hold their
// quantities off the component's lots. When the document is saved the component lines and
// shares become journal sub-items and stock changes of the journal copies.
//
// Every zdjety written here is written under the caller's lock of the whole STAN_MAG table.
#include <algorithm>
#include <vector>

#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/hooks.h"
#include "stock/journal/engine.h"
#include "stock/journal/journal.h"
#include "stock/journal/journal_internal.h"
#include "stock/price_split.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"
#include "stock/stock.h"

namespace stock {

using platform::Value;
namespace db = platform::db;
using platform::e_round;
using platform::str;

namespace {

// Goods of this group keep no stock: the code below still records their component lines but moves
// neither ilosc nor zdjety for them.
constexpr std::string_view kService = "u";
constexpr std::string_view kLine = " ";
constexpr std::string_view kShare = "R";
// Keys sought in this order run kind, parent item number, goods code, warehouse in three
// characters. Seeking only kind and item number lands on the item's first line, which zdj_zeruj
// relies on.
constexpr int kTymRecByLine = 2;
// Keys sought in this order run branch, recipe, goods code, warehouse, so the components of one
// recipe lie next to each other.
constexpr int kSkladnikByRecipe = 1;

db::WorkArea& open_area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w)
        throw platform::RuntimeError("ZDJ_AN_REC",
                                     "the table " + std::string(alias) + " is not open");
    return *w;
}

// With price history a goods card is filed at price 0.00, so the price part of the key is zero in
// 13 characters with 2 decimals; warehouse 7 then follows as "  7". It fits STAN_MAG only in the
// order kOrderGoodsPriceWh.
std::string card0_key(std::string_view mat, int mag) {
    return platform::text::_pl(platform::suite::branch_key() + std::string(kCardFilt) + code(mat) +
                               str(0.0, 13, 2) + str(mag, 3));
}

// The component's sale data from its card (stan_mag stands on it).
struct SaleData {
    // Held by value, because the callers move STAN_MAG from the card to its lots before they write
    // the component line.
    std::string vat, grupa;
    double price = 0;
    bool gross = false;
};
// Setting 1 picks cena1 and 2 picks cena2; any other value, an unset 0 included, falls to cena3.
SaleData sale_data() {
    detail::Rec r(stan_mag());
    const int level = static_cast<int>(platform::memvar::num("sp_cena_sp"));
    return {r.text("vat_symbol"), r.text("grupa"),
            r.num(level == 1   ? "cena1"
                  : level == 2 ? "cena2"
                               : "cena3"),
            r.log("czy_brut")};
}

// Takes the result of zdj_ile_dod as it comes: a positive d gives stock back and a negative one
// holds more. With zdjety 12, d = 5 leaves 7 and d = -5 leaves 17. STAN_MAG stays on recno
// afterwards, so a caller that needs another record must go back to it.
void subtract_taken_off(db::WorkArea& s, uint32_t recno, double d) {
    s.go_to(recno);
    put_taken_off(s, db::field_num(s, "zdjety") - d);
    s.table().flush_record();
}

void recipe_message(std::initializer_list<std::string> l, int mode = 3) {
    Value v = Value::array();
    for (const std::string& s : l) v.arr().push_back(Value(s));
    platform::tk::kom3(v, 0, 0, mode);
}

const char* const kRecipeError = "Bl`a`d w trakcie zdejmownia skl`adniko`w receptury !";

// The records of a line's shares in TYM_REC (read first: a share given back leaves the order).
std::vector<uint32_t> shares_of(db::WorkArea& t, const std::string& item, const std::string& mat,
                                int mag) {
    std::vector<uint32_t> out;
    detail::Rec r(t);
    // The caller must already have TYM_REC in the order kTymRecByLine, or the seek and the walk
    // over neighbouring records find nothing useful. An item without shares gives an empty list.
    if (!t.seek(Value(std::string(kShare) + item + platform::text::_pl(mat) + str(mag, 3))))
        return out;
    for (; !t.eof() && r.text("czy_old") == kShare && r.text("nr_poz_gl") == item &&
           r.text("material") == mat && r.num("magazyn") == mag;
         t.skip(1))
        out.push_back(t.recno());
    return out;
}

// STAN_MAG on the lot of record `lot` when it is still a live lot of the goods item, warehouse
// and price (rounded to cents); else on the first lot of that price, as the price alone finds
// it (lot 0: a share that names no lot). False when neither is found.
bool seek_share_lot(db::WorkArea& s, uint32_t lot, std::string_view mat, int mag, double price) {
    // A remembered record number proves little by itself: the record may be deleted or hold other
    // goods by now. It is therefore checked against the table's length before the jump, and for
    // goods, warehouse and price after it.
    if (lot != 0 && lot <= s.table().record_count()) {
        s.go_to(lot);
        detail::Rec r(s);
        if (!s.eof() && !s.table().deleted() &&
            detail::is_record_of(r, kAnalyticFilt, code(mat), mag) &&
            po_den(r.num("cena")) == price)
            return true;
    }
    // This key holds the price before the warehouse, so STAN_MAG must be in the order
    // kOrderGoodsPriceWh here.
    return s.seek(Value(analytic_key(mat, price, mag)));
}

}  // namespace

// Replaces the lot shares of the component line TYM_REC stands on. The old shares are first given
// back to their lots and deleted; then, for operation 1 only, nIleSkl is spread over the lots
// again and wartosc receives its cost. False means a share's lot was not found; wartosc is then 0.
bool an_rec_rzecz(int nOperKier, std::string_view, int, double nIleSkl, double& wartosc) {
    db::WorkArea& t = open_area("tym_rec");
    db::WorkArea& s = stan_mag();
    detail::Rec line(t);
    // Goods, warehouse and item number are copied now, because the loops below move TYM_REC off
    // the component line.
    const std::string g = line.text("material");
    const int w = static_cast<int>(line.num("magazyn"));
    const std::string item = line.text("nr_poz_gl");
    // With a zero quantity the existing shares stay as they are and wartosc keeps the caller's
    // value.
    if (nIleSkl == 0) return true;
    wartosc = 0;
    bool result = true;
    db::SavedAreas saved;
    saved.save("STAN_MAG", kOrderGoodsPriceWh);
    saved.save("TYM_REC", kTymRecByLine);
    detail::DeletedHidden hidden;
    // Operation 1 puts new shares in place of the old ones, so the old ones are released as under
    // operation 2; other operations pass unchanged.
    const int d = nOperKier == 1 ? 2 : nOperKier;
    // A lot that is not found does not stop the loop: the remaining shares are still given back,
    // and the failure only prevents the new allotment below.
    for (uint32_t share : shares_of(t, item, g, w)) {
        t.go_to(share);
        detail::Rec r(t);
        // The share's own lot: another lot of the same price holds its own shares.
        if (seek_share_lot(s, static_cast<uint32_t>(r.num("lot_recno")), g, w,
                           po_den(r.num("cena"))))
            subtract_taken_off(s, s.recno(),
                               zdj_ile_dod(kRozchodWew, Value(d), r.num("pocz_ilosc"),
                                           r.num("old_ilosc"), r.num("ilosc")));
        else
            result = false;
        t.delete_record();
        t.table().flush_record();
    }
    if (nOperKier == 1 && result && nIleSkl > 0) {
        // From here the lots are walked in the order they are to be used up, no longer by price.
        // The release above needed the price order for its seeks.
        s.set_order(lot_order());
        if (s.seek(Value(goods_wh_key(kCardFilt, g, w)))) {
            const SaleData sd = sale_data();
            // The last argument asks for the last record with this key, so that the walk can tell
            // when it has reached the final lot.
            if (s.seek(Value(goods_wh_key(kAnalyticFilt, g, w)), false, true)) {
                const uint32_t last = s.recno();
                s.seek(Value(goods_wh_key(kAnalyticFilt, g, w)));
                detail::Rec lot(s);
                while (!s.eof() && nIleSkl > 0 && detail::is_record_of(lot, kAnalyticFilt, g, w)) {
                    double take = 0;
                    // The last lot takes all that remains, even beyond what it has available, so a
                    // shortage ends up there. For 10 units with 4 available in the first lot and 3
                    // in the last, the shares are 4 and 6. Earlier lots with nothing available are
                    // passed over.
                    if (s.recno() == last) {
                        take = nIleSkl;
                    } else if (const double a = il_mat_dost(); a > 0) {
                        take = std::min(nIleSkl, a);
                    }
                    // The share is recorded before the lot is touched: only a recorded share may
                    // hold stock, since giving back works from the shares. The lot's record number
                    // goes with it, as two lots may have the same price.
                    if (take != 0 &&
                        zap_do_tymrec(take, Value(sd.grupa == kService), sd.price, sd.vat, sd.grupa,
                                      sd.gross, Value(), Value(std::string(kShare)), s.recno())) {
                        nIleSkl -= take;
                        // Each share is rounded to cents before it is added: 4 at 10.00 and 6 at
                        // 12.00 give 40.00 + 72.00 = 112.00.
                        wartosc += e_round(take * po_den(lot.num("cena")), 2);
                        put_taken_off(s, lot.num("zdjety") + take);
                        s.table().flush_record();
                    }
                    s.skip(1);
                }
            }
        }
    }
    saved.restore();
    if (!result) wartosc = 0;
    return result;
}

// Renews the lot shares of the current component line for its present ilosc, but only if it
// already has some; a line without shares counts as success. TYM_REC comes back to the same record
// and order, which the loop of zdj_zeruj needs to skip on correctly.
bool an_rec_rz1(int nOperKier, std::string_view cMatRec, int nMagRec) {
    db::WorkArea& t = open_area("tym_rec");
    detail::Rec line(t);
    const uint32_t at = t.recno();
    db::KeepArea keep(&t, db::KeepArea::kOrder);
    t.set_order(kTymRecByLine);
    detail::DeletedHidden hidden;
    bool result = true;
    const bool any =
        t.seek(Value(std::string(kShare) + line.text("nr_poz_gl") +
                     platform::text::_pl(line.text("material")) + str(line.num("magazyn"), 3)));
    // The seek has moved TYM_REC to a share or past the end, while an_rec_rzecz and the ilosc
    // passed to it are read from the component line.
    t.go_to(at);
    if (any) {
        double value = 0;
        result = an_rec_rzecz(nOperKier, cMatRec, nMagRec, line.num("ilosc"), value);
    }
    keep.restore();
    t.go_to(at);
    return result;
}

// Settles the component lines of one document item: works out by how much each booking changes,
// moves it on the lot side and the card, then makes the resulting ilosc the new old_ilosc. It
// stops at the first line whose card or lot is not found; lines settled before that stay settled.
bool zdj_zeruj(const ZdjZerujArgs& a) {
    db::WorkArea& t = open_area("tym_rec");
    db::WorkArea& s = stan_mag();
    db::WorkArea& skl = open_area("skladnik");
    db::SavedAreas saved;
    saved.save("TYM_REC", kTymRecByLine);
    saved.save("STAN_MAG", kOrderGoodsPriceWh);
    saved.save("SKLADNIK", kSkladnikByRecipe);
    detail::DeletedHidden hidden;
    bool result = s.seek(Value(card0_key(a.cRecMat, a.nRecMag)));
    if (!result) komnotznal(a.cRecMat, a.nRecMag);
    const std::string recipe = detail::Rec(s).text("skladniki");
    if (result && t.seek(Value(std::string(kLine) + a.cNrPozGl))) {
        detail::Rec line(t);
        while (result && !t.eof() && line.text("czy_old") == kLine &&
               line.text("nr_poz_gl") == a.cNrPozGl) {
            const std::string mat = line.text("material");
            const int mag = static_cast<int>(line.num("magazyn"));
            const double p = line.num("pocz_ilosc");
            // With lAnOstEd the starting point is the quantity before the last edit, otherwise the
            // quantity the line began with. For pocz_ilosc 3, old_ilosc 5 and ilosc 8 that is 5 or
            // 3.
            const double st = a.lAnOstEd ? line.num("old_ilosc") : p;
            const double n = a.nOperKier == 4 ? p : line.num("ilosc");
            // With lZerStare only lines whose component is no longer in the recipe are released. A
            // component still in it keeps its booking, and the line merely has its old_ilosc
            // brought up to ilosc.
            const bool act =
                !a.lZerStare || !skl.seek(Value(platform::text::_pl(platform::suite::branch_key() +
                                                                    recipe + mat + str(mag, 3))));
            const double d = act ? zdj_ile_dod(a.cOperacja, Value(a.nOperKier), p, st, n) : 0;
            if (d != 0) {
                if (!s.seek(Value(card0_key(mat, mag)))) {
                    komnotznal(mat, mag);
                    result = false;
                } else if (detail::Rec(s).text("grupa") != kService) {
                    // Remembered because the lot seek for a receipt moves STAN_MAG off the card.
                    const uint32_t card = s.recno();
                    // A receipt was booked on the lot of the line's own price, so that lot gives
                    // it back. An issue holds its lots through shares, which an_rec_rz1 handles.
                    if (a.cOperacja == kPrzychod) {
                        const double price = po_den(line.num("cena"));
                        result = s.seek(Value(analytic_key(mat, price, mag)));
                        if (result)
                            subtract_taken_off(s, s.recno(), d);
                        else
                            komnotznal(mat, mag, price);
                    } else if (!a.lZerStare) {
                        result = an_rec_rz1(a.nOperKier, a.cRecMat, a.nRecMag);
                    }
                    // The card comes after the lot side, so a missing lot leaves the card's
                    // taken-off quantity untouched.
                    if (result) subtract_taken_off(s, card, d);
                }
            }
            // Operation 2 returns the line to its starting quantity, the others empty it. This
            // must come before old_ilosc is set from ilosc: with 3, 5 and 8 as above, undoing the
            // last edit leaves both at 5.
            if (result && act) line.put("ilosc", Value(a.nOperKier == 2 ? st : 0.0));
            if (result) line.put("old_ilosc", line.get("ilosc"));
            t.table().flush_record();
            t.skip(1);
        }
    }
    saved.restore();
    return result;
}

// Books the components of the recipe of _mater for il_new units. An issue is held on the
// component's card only; a receipt is booked on both card and lots, at prices split from nCenaRec.
// Afterwards zdj_zeruj either confirms the bookings or takes them back. The return value tells
// whether the booking worked, whatever zdj_zeruj reports.
bool zdj_an_rec(std::string_view _operacja, int nOperKier, std::string_view _mater, int _mag,
                double, double, double il_new, bool czy_lock, double nCenaRec) {
    if (platform::alltrim(_mater).empty() || (_operacja != kRozchodWew && _operacja != kPrzychod)) {
        recipe_message({kRecipeError, "Bl`e`dnie przekazany parametr do funkcji ZDJ_AN_REC() !"});
        return false;
    }
    db::WorkArea& s = stan_mag();
    // The lock acts on the selected area, so STAN_MAG is selected for the call. A refused lock
    // returns before anything is booked. Without czy_lock the caller must hold it already.
    if (czy_lock) {
        db::AreaGuard g(s.number());
        if (!db::_file_lock()) return false;
    }
    db::SavedAreas saved;
    saved.save("STAN_MAG", kOrderGoodsWh);
    detail::DeletedHidden hidden;
    if (!s.seek(Value(goods_wh_key(kCardFilt, _mater, _mag)))) {
        recipe_message(
            {kRecipeError, "Niepoprawny indeks lub brak towaru",
             "o skro`cie: " + platform::alltrim(_mater) + " w mag. nr " + str(_mag, 3) + " !"});
        saved.restore();
        return false;
    }
    db::WorkArea& skl = open_area("skladnik");
    db::KeepArea skl_keep(&skl, db::KeepArea::kOrderRecord);
    skl.set_order(kSkladnikByRecipe);
    const std::string recipe = detail::Rec(s).text("skladniki");
    seek_skl(recipe);
    saved.save("TYM_REC", kTymRecByLine);
    db::WorkArea& t = open_area("tym_rec");
    detail::Rec line(t);
    detail::Rec comp(skl);
    bool result = true;
    std::string last_mat;
    int last_mag = 0;
    while (result && !skl.eof() && comp.text("przeds") == platform::suite::przeds() &&
           comp.text("zaklad") == platform::suite::zaklad() && comp.text("skladniki") == recipe) {
        const std::string mat = comp.text("material");
        const int mag = static_cast<int>(comp.num("magazyn"));
        const double per_unit = comp.num("ilosc");
        // Set again on each pass, because the receipt branch works in the price order while the
        // card is sought by goods and warehouse.
        s.set_order(kOrderGoodsWh);
        if (!s.seek(Value(goods_wh_key(kCardFilt, mat, mag)))) {
            result = false;
            recipe_message({kRecipeError, "Niepoprawny indeks lub brak rek. syntetycznego",
                            "dla skl`adnika receptury : " + platform::alltrim(mat) + " w mag. nr " +
                                str(mag, 3) + " !"});
            skl.skip(1);
            continue;
        }
        const SaleData sd = sale_data();
        const uint32_t card = s.recno();
        if (_operacja == kRozchodWew) {
            // Quantity is units times the amount per unit: 4 units at 2.5 each need 10. The
            // figures for the card are then read from the component line on which zap_do_tymrec
            // leaves TYM_REC.
            result = zap_do_tymrec(il_new * per_unit, Value(sd.grupa == kService), sd.price, sd.vat,
                                   sd.grupa, sd.gross);
            if (result && sd.grupa != kService)
                subtract_taken_off(
                    s, card,
                    zdj_ile_dod(kRozchodWew, Value(nOperKier), line.num("pocz_ilosc"),
                                line.num("old_ilosc"), line.num("ilosc")));
        } else {
            // One price per component unit may not reproduce nCenaRec exactly, so a component can
            // be split over several price levels. If 3 per unit split into 1 and 2, then for
            // il_new 4 the lots receive 4 and 8.
            std::vector<std::pair<double, double>> levels;
            if (!warehouse::podzial_ceny(nCenaRec, per_unit, levels)) {
                result = false;
            } else {
                s.set_order(kOrderGoodsPriceWh);
                for (const auto& [price, units] : levels) {
                    bool ok = s.seek(Value(analytic_key(mat, po_den(price), mag)));
                    if (!ok) {
                        // The failed seek has left the card, and the new lot is made with STAN_MAG
                        // standing on it.
                        s.go_to(card);
                        ok = zrob_appe(mat, po_den(price), mag, false, false);
                    }
                    if (ok) {
                        const uint32_t lot = s.recno();
                        if (zap_do_tymrec(units * il_new, Value(sd.grupa == kService), sd.price,
                                          sd.vat, sd.grupa, sd.gross)) {
                            const double d =
                                zdj_ile_dod(kPrzychod, Value(nOperKier), line.num("pocz_ilosc"),
                                            line.num("old_ilosc"), line.num("ilosc"));
                            // Lot and card move by the same d, so the card keeps the sum of what
                            // its lots were given.
                            subtract_taken_off(s, lot, d);
                            subtract_taken_off(s, card, d);
                        } else {
                            ok = false;
                        }
                    }
                    result = ok;
                }
                s.set_order(kOrderGoodsWh);
                s.go_to(card);
            }
        }
        last_mat = mat;
        last_mag = mag;
        skl.skip(1);
    }
    if (!skl.eof()) {
        last_mat = comp.text("material");
        last_mag = static_cast<int>(comp.num("magazyn"));
    }
    // After success, operation 3 with lZerStare releases components the recipe no longer has.
    // After a failure, operation 2 with lAnOstEd puts the lines back to their quantities before
    // this edit.
    ZdjZerujArgs z;
    z.cOperacja = std::string(_operacja);
    z.nOperKier = result ? 3 : 2;
    // The component lines are tied to the document item by its record number in tymczas, padded to
    // five characters: record 12 gives "   12".
    z.cNrPozGl = str(open_area("tymczas").recno(), 5);
    z.cRecMat = std::string(_mater);
    z.nRecMag = _mag;
    z.lAnOstEd = !result;
    z.lZerStare = result;
    if (!zdj_zeruj(z))
        recipe_message({kRecipeError, "Niepoprawny indeks lub brak rek. syntetycznego",
                        "dla skl`adnika receptury : " + platform::alltrim(last_mat) +
                            " w mag. nr " + str(last_mag, 3) + " !",
                        "", "Poprawna kontrola ilos`ci zdejmowanych z magazynu",
                        "be`dzie mox`liwa po ich wyzerowaniu w module BRELSTAN."},
                       5);
    saved.restore();
    return result;
}

// Fills the current TRANPOZ record, which modtrpoz has just appended, from the current TYM_REC
// record; both must be in place before the call.
bool zdj_rec2poz(int num_poz, std::string_view _odn, const Value& dzien, double nCena,
                 double nIlZap) {
    db::WorkArea& j = journal_area_or_throw("TRANPOZ");
    db::WorkArea& h = journal_area_or_throw("TRANNAGL");
    detail::Rec tr(open_area("tym_rec"));
    db::put_field(j, "przeds", Value(platform::suite::przeds()));
    db::put_field(j, "zaklad", Value(platform::suite::zaklad()));
    db::put_field(j, "odnosnik", Value(std::string(_odn)));
    // A sub-item has the number "    0" and names its parent in nr_poz_gl. modtrpoz seeks by this
    // value, and the movement code tells a sub-item from an ordinary line by it, so all of them
    // must change together.
    db::put_field(j, "nr_poz", Value(str(0, 5)));
    db::put_field(j, "material", tr.get("material"));
    db::put_field(j, "magazyn", tr.get("magazyn"));
    db::put_field(j, "cena", Value(po_den(nCena)));
    db::put_field(j, "il_analit", Value(db::field_num(j, "il_analit") + nIlZap));
    db::put_field(j, "nr_poz_gl", Value(str(num_poz, 5)));
    db::put_field(j, "vat_symbol", tr.get("vat_symbol"));
    const bool gross =
        db::has_field(h, "od_brutta") && db::field_value(h, "od_brutta").as_log(false);
    db::put_field(j, "cena_sp",
                  Value(documents::csp_obl(tr.num("cena_sp"), Value(gross ? "b" : "n"),
                                           tr.get("vat_symbol"), tr.get("sp_brutto"))));
    db::put_field(j, "old_vat", tr.get("vat_symbol"));
    db::put_field(j, "grupa", tr.get("grupa"));
    db::put_field(j, "data_dok", dzien);
    return true;
}

// Only the value itself is rounded; the tax is not. For 10 at 12.00 and a rate of 20, a net price
// gives netto 120 and podatek 24. A gross price takes the rate as a part of the gross value,
// giving podatek 24 and netto 96.
PackagingItemValues packaging_item_values(double cSp, double nIle, const std::string& vat,
                                          bool lNetto) {
    const double wartosc = platform::e_round(cSp * nIle, 2);
    const double rate =
        lNetto ? platform::suite::getprocptu(Value(vat)) : documents::stbr_by_setting(vat);
    PackagingItemValues v;
    v.podatek = wartosc * rate / 100;
    v.netto = lNetto ? wartosc : wartosc - v.podatek;
    return v;
}

// Adds nIlZap to the journal sub-item with the same document, parent, goods, warehouse and price,
// or appends one if there is none. Shares of 4 and 6 from two lots of equal price thus become one
// sub-item of 10.
bool modtrpoz(std::string_view cOdnFilt, std::string_view cNrPozGl, std::string_view cMat, int nMag,
              double nCena, const Value& dzien, double nIlZap, std::string_view cDaneSkad,
              double nCSp, bool lNetto, bool lDokKauc) {
    db::WorkArea& j = journal_area_or_throw("TRANPOZ");
    const uint32_t start = j.recno();
    const int order = j.order_number();
    j.set_order(2);
    uint32_t at = start;
    bool result = false;
    const double price = po_den(nCena);
    const bool recipe = platform::lower_ascii(cDaneSkad) == "tym_rec";
    if (j.seek(Value(std::string(cOdnFilt) + std::string(cNrPozGl) + str(0, 5) +
                     platform::text::_pl(code(cMat)) + str(nMag, 3) + str(price, 13, 2)))) {
        at = j.recno();
        const double il_analit = db::field_num(j, "il_analit") + nIlZap;
        db::put_field(j, "il_analit", Value(il_analit));
        if (!recipe) {
            // A packaging item's values follow the quantity it now holds: a line issued from
            // the lot its stored quantity came from holds the value of all it holds.
            const PackagingItemValues v = packaging_item_values(
                db::field_num(j, "cena_sp"), il_analit, db::field_text(j, "vat_symbol"), lNetto);
            db::put_field(j, "kw_podatku", Value(v.podatek));
            db::put_field(j, "wartosc_p", Value(v.netto));
            db::put_field(j, "wart_obl", Value(v.netto));
        }
        result = true;
    } else if (rek2tran("POZYCJE", kOpAppend)) {
        at = j.recno();
        if (recipe) {
            zdj_rec2poz(static_cast<int>(platform::val(std::string(cNrPozGl))), cOdnFilt, dzien,
                        nCena, nIlZap);
            result = true;
        } else {
            result = stock::above::write_trpoz(std::string(cOdnFilt), std::string(cMat), nMag,
                                               nCena, dzien, nIlZap, nCSp, lNetto, lDokKauc);
        }
        db::put_field(j, "TRANOPER", Value(kOpAppend));
    } else {
        recipe_message({"Bl`a`d zapisu pozycji receptury do bazy transakcyjnej !"});
    }
    // The caller's order comes back but its record does not: TRANPOZ is left on the sub-item just
    // written, or on the starting record if the append failed.
    j.set_order(order);
    j.go_to(at);
    return result;
}

// Moves the journal copies of a component's lot and card by nIle, negative for an issue; STAN_MAG
// itself is only read. Services and a zero quantity succeed without a change.
bool zdj_rec2mag(double nIle, std::string_view cMat, std::optional<int> nMag, double nCena,
                 bool lZdjAn, uint32_t lot) {
    if (nIle == 0) return true;
    db::WorkArea& s = stan_mag();
    db::SavedAreas saved;
    saved.save("STAN_MAG", kOrderGoodsPriceWh);
    detail::DeletedHidden hidden;
    std::string mat(cMat);
    int mag = nMag.value_or(0);
    // Unless both goods and warehouse are given, both are taken from the record STAN_MAG stands
    // on; a goods code passed without a warehouse is ignored.
    if (mat.empty() || !nMag) {
        mat = detail::Rec(s).text("material");
        mag = static_cast<int>(detail::Rec(s).num("magazyn"));
    } else if (!s.seek(Value(card0_key(mat, mag)))) {
        saved.restore();
        komnotznal(mat, mag);
        return false;
    }
    if (detail::Rec(s).text("grupa") == kService) {
        saved.restore();
        return true;
    }
    const uint32_t card = s.recno();
    const double price = po_den(nCena);
    bool result = false;
    // A receipt may create a missing lot, from the card and in the journal only. An issue cannot
    // take from a lot that does not exist, so it reports the goods and fails.
    if (seek_share_lot(s, lot, mat, mag, price)) {
        result = rek2tran("STAN_MAG", kOpChange, kAnalyticFilt, {}, {}, code(mat), mag, price);
    } else if (nIle > 0) {
        s.go_to(card);
        result = towappetran(mat, price, mag, false, false);
    } else {
        komnotznal(mat, mag, price);
    }
    if (result) {
        db::WorkArea& j = journal_area_or_throw("TRANMAG");
        db::put_field(j, "ilosc", Value(db::field_num(j, "ilosc") + nIle));
        // An issue turns a held quantity into a real one: for nIle -5, ilosc 20 becomes 15 and
        // zdjety 5 becomes 0. The lot's hold is released only with lZdjAn, the card's below on
        // each issue.
        if (nIle < 0 && lZdjAn)
            db::put_field(j, "zdjety", Value(db::field_num(j, "zdjety") + nIle));
        s.go_to(card);
        detail::Rec c(s);
        // This moves TRANMAG from the lot's copy to the card's, so the lot must be finished before
        // it.
        result = rek2tran("STAN_MAG", kOpChange, c.text("filt"), {}, {}, code(mat), mag,
                          po_den(c.num("cena")));
        if (result) {
            db::put_field(j, "ilosc", Value(db::field_num(j, "ilosc") + nIle));
            if (nIle < 0) db::put_field(j, "zdjety", Value(db::field_num(j, "zdjety") + nIle));
        }
    }
    saved.restore();
    return result;
}

// Changes only the taken-off quantity of the card's journal copy, leaving ilosc alone. The sign is
// opposite to subtract_taken_off: a positive nZdj holds more and a negative one gives back.
bool zdj_rec2syn(double nZdj, std::string_view cMat, int nMag) {
    if (nZdj == 0) return true;
    db::WorkArea& s = stan_mag();
    db::SavedAreas saved;
    saved.save("STAN_MAG", kOrderGoodsPriceWh);
    detail::DeletedHidden hidden;
    if (!s.seek(Value(card0_key(cMat, nMag)))) {
        saved.restore();
        komnotznal(cMat, nMag);
        return false;
    }
    detail::Rec c(s);
    bool result = true;
    if (c.text("grupa") != kService) {
        result = rek2tran("STAN_MAG", kOpChange, c.text("filt"), {}, {}, code(cMat), nMag,
                          po_den(c.num("cena")));
        if (result) {
            db::WorkArea& j = journal_area_or_throw("TRANMAG");
            db::put_field(j, "zdjety", Value(db::field_num(j, "zdjety") + nZdj));
        }
    }
    saved.restore();
    return result;
}

}  // namespace stock
