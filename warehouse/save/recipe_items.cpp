// The component sub-items of a saved internal receipt or issue of recipe products: for the item
// TYMCZAS stands on, its rows of TYM_REC become sub-items (nr_poz "    0") and stock changes in
// the journal copies. An internal receipt issues each component from the lot shares analysed
// while editing (the stored shares then all given back), else from the stored shares, and
// whatever remains from the component's lots in lot order (the last lot taking all that is
// left); an internal issue receives each row.
// Nothing here reaches the shared tables before the journal is replayed.
#include <algorithm>
#include <vector>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/stock.h"
#include "warehouse/save/recipe_rows.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
using namespace save_detail;

namespace {

using platform::str;
using platform::text::_pl;

struct RowOf {
    std::string material;
    int magazyn = 0;
    double cena = 0, ilosc = 0, pocz_ilosc = 0;
};

RowOf row_of(db::WorkArea& t) {
    return {db::field_text(t, "material"), static_cast<int>(db::field_num(t, "magazyn")),
            db::field_num(t, "cena"), db::field_num(t, "ilosc"), db::field_num(t, "pocz_ilosc")};
}

bool no_rows_message(int num_poz) {
    platform::tk::kom3(Value("Brak zapisu o obrocie skl`adnikami receptury w poz. " +
                             platform::alltrim(str(num_poz, 5)) + " !"),
                       0, 0, 3);
    return false;
}

// The records of the item's rows of one kind (and component, when given), read before any write
// moves the table.
std::vector<uint32_t> rows_of(db::WorkArea& t, const std::string& kind, const std::string& key,
                              const std::string* mat = nullptr, int mag = 0) {
    std::vector<uint32_t> out;
    std::string seek = kind + key;
    if (mat) seek += _pl(*mat) + str(mag, 3);
    if (!t.seek(Value(seek))) return out;
    for (; !t.eof() && db::field_text(t, "czy_old") == kind &&
           db::field_text(t, "nr_poz_gl") == key &&
           (!mat || (db::field_text(t, "material") == *mat &&
                     static_cast<int>(db::field_num(t, "magazyn")) == mag));
         t.skip(1))
        out.push_back(t.recno());
    return out;
}

class SubItems {
  public:
    SubItems(int num_poz, const std::string& odn, const Value& dzien)
        : nr_(str(num_poz, 5)), odn_(odn), dzien_(dzien) {}
    // The sub-item of the component of the current TYM_REC row at a price, added to.
    bool write(const RowOf& r, double cena, double ilosc) const {
        return stock::modtrpoz(odn_, nr_, r.material, r.magazyn, cena, dzien_, ilosc);
    }

  private:
    std::string nr_, odn_;
    Value dzien_;
};

// Q of the component taken from its lots in lot order; the last lot takes all that is left.
bool from_lots(db::WorkArea& t, db::WorkArea& s, const SubItems& out, const RowOf& r, double q) {
    const int order = stock::lot_order();
    s.set_order(order);
    const std::string prefix = _pl(platform::suite::branch_key() + "0 " +
                                   platform::padr(r.material, 13) + str(r.magazyn, 3));
    if (!s.seek(Value(prefix), false, true)) {
        stock::komnotznal(r.material, r.magazyn);
        return false;
    }
    const uint32_t last = s.recno();
    const uint32_t line = t.recno();
    s.seek(Value(prefix));
    const std::string przeds = platform::suite::przeds(), zaklad = platform::suite::zaklad();
    while (q > 0 && !s.eof() && db::field_text(s, "filt") == "0 " &&
           db::field_text(s, "material") == r.material &&
           static_cast<int>(db::field_num(s, "magazyn")) == r.magazyn &&
           db::field_text(s, "zaklad") == zaklad && db::field_text(s, "przeds") == przeds) {
        const uint32_t at = s.recno();
        double take = q;
        if (at != last) {
            const double have = stock::ilosc_mat("STAN_MAG");
            if (have <= 0) {
                s.skip(1);
                continue;
            }
            take = std::min(q, have);
        }
        // Kept to the quantities' 5 decimals: a walk that covers Q leaves no hair for the last
        // lot to take.
        q = platform::e_round(q - take, 5);
        const double cena = db::field_num(s, "cena");
        // The lot at hand: another lot of the same price (another lot date) is another record.
        if (!stock::zdj_rec2mag(-take, r.material, r.magazyn, cena, false, at)) return false;
        t.go_to(line);
        if (!out.write(r, cena, take)) return false;
        s.set_order(order);
        s.go_to(at);
        s.skip(1);
    }
    return true;
}

// What both writers share: TYM_REC in order "trzy" (and every table they move) kept and given
// back with the selection, deleted rows hidden, the item's rows of kind blank read.
struct ItemRows {
    db::WorkArea& t = area("tym_rec");
    db::WorkArea& s = area("stan_mag");
    int selected = db::areas().current_area();
    db::KeepArea keep_t{&t, db::KeepArea::kOrderRecord};
    db::KeepArea keep_s{&s, db::KeepArea::kOrderRecord};
    bool hidden = db::set_deleted(true);
    std::string key;
    std::vector<uint32_t> lines;
    bool result = true;
    explicit ItemRows(int num_poz) {
        t.set_order("trzy");
        key = recipe_rows::item_key(area("tymczas").recno());
        lines = rows_of(t, " ", key);
        if (lines.empty()) result = no_rows_message(num_poz);
    }
    ~ItemRows() {
        db::set_deleted(hidden);
        keep_s.restore();
        keep_t.restore();
        db::areas().select_area(selected);
    }
    ItemRows(const ItemRows&) = delete;
    ItemRows& operator=(const ItemRows&) = delete;
};

}  // namespace

bool rec_pw2poz(int num_poz, const std::string& odn, const Value& dzien) {
    ItemRows rows(num_poz);
    db::WorkArea& t = rows.t;
    db::WorkArea& s = rows.s;
    const std::string& key = rows.key;
    bool& result = rows.result;
    const SubItems out(num_poz, odn, dzien);
    for (uint32_t line : rows.lines) {
        t.go_to(line);
        const RowOf comp = row_of(t);
        s.set_order(2);
        const bool card = s.seek(Value(_pl(platform::suite::branch_key() + "11" + comp.material +
                                           str(0.0, 13, 2) + str(comp.magazyn, 3))));
        if (!card) {
            // No stock record is made or changed for a component without its card.
            stock::komnotznal(comp.material, comp.magazyn);
            result = false;
            continue;
        }
        const uint32_t card_rec = s.recno();
        double q = comp.ilosc;
        const std::vector<uint32_t> analysed = rows_of(t, "R", key, &comp.material, comp.magazyn);
        if (!analysed.empty()) {
            // The shares analysed while editing are what the document now issues: each is
            // written and issued from its lot, the quantity it held off there released with it.
            double issued = 0;
            bool ok = true;
            for (uint32_t r : analysed) {
                t.go_to(r);
                const RowOf share = row_of(t);
                if (share.ilosc <= 0) continue;
                const double change = share.pocz_ilosc - share.ilosc;
                // Issued from the share's own lot, which the costing held it off.
                const auto lot = static_cast<uint32_t>(db::field_num(t, "lot_recno"));
                if (!out.write(share, share.cena, share.ilosc) ||
                    !stock::zdj_rec2mag(change, share.material, share.magazyn, share.cena, true,
                                        lot)) {
                    ok = false;
                    break;
                }
                if (change < 0) issued -= change;
            }
            // The stored shares (of a stored document opened for editing) are no longer
            // issued: each goes back to its lot whole.
            const std::vector<uint32_t> stored =
                ok ? rows_of(t, "T", key, &comp.material, comp.magazyn) : std::vector<uint32_t>{};
            for (uint32_t r : stored) {
                t.go_to(r);
                const RowOf share = row_of(t);
                if (share.ilosc != 0 && !stock::zdj_rec2mag(share.ilosc, share.material,
                                                            share.magazyn, share.cena, false)) {
                    ok = false;
                    break;
                }
            }
            // The card held off only the component line's own booking (the quantity beyond
            // the stored one), while the shares' issue took their whole quantity off it: the
            // difference goes back to the card, so that nothing stays held there.
            const double held = -stock::zdj_ile_dod(stock::kRozchodWew, Value(1), comp.pocz_ilosc,
                                                    comp.pocz_ilosc, comp.ilosc);
            if (ok && !stock::zdj_rec2syn(issued - held, comp.material, comp.magazyn)) ok = false;
            if (!ok) result = false;
            continue;
        }
        for (uint32_t r : rows_of(t, "T", key, &comp.material, comp.magazyn)) {
            t.go_to(r);
            const RowOf share = row_of(t);
            double u = 0;
            if (q > 0 && share.ilosc > 0) {
                u = std::min(q, share.ilosc);
                q = platform::e_round(q - u, 5);
                if (!out.write(share, share.cena, u)) {
                    result = false;
                    break;
                }
            }
            const double back = platform::e_round(share.ilosc - u, 5);
            if (back != 0 &&
                !stock::zdj_rec2mag(back, share.material, share.magazyn, share.cena, false)) {
                result = false;
                break;
            }
        }
        t.go_to(line);
        if (q > 0) {
            s.go_to(card_rec);
            if (platform::alltrim(db::field_text(s, "grupa")) == "u") {
                if (!out.write(comp, db::field_num(s, "cena"), q)) {
                    result = false;
                    break;
                }
            } else if (!from_lots(t, s, out, comp, q)) {
                result = false;
            }
        }
    }
    return result;
}

bool rec_ww2poz(int num_poz, const std::string& odn, const Value& dzien) {
    ItemRows rows(num_poz);
    db::WorkArea& t = rows.t;
    bool& result = rows.result;
    const SubItems out(num_poz, odn, dzien);
    Value day = dzien;
    for (uint32_t line : rows.lines) {
        t.go_to(line);
        const RowOf comp = row_of(t);
        stock::AktStTowArgs a;
        a.cBaza = "TYM_REC";
        a._data_fifo = &day;
        db::areas().select_area(t.number());
        if (!stock::akt_st_tow(stock::kPrzychod, a)) {
            result = false;
            break;
        }
        t.go_to(line);
        if (!out.write(comp, comp.cena, comp.ilosc)) {
            result = false;
            break;
        }
    }
    return result;
}

}  // namespace warehouse
