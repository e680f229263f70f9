// The document's packaging written through the save's journal (OPAK2POZ). Inside the save's
// transaction every live line of the packaging work table becomes a packaging item of the
// document, the packaging's stock records change in the journal by the difference between the
// new and the stored movement, and, with balances kept, the counterparty's packaging balance
// is posted. The stored version's items were put up for deletion before (OP_DEL_STARE), so
// every live line is written anew; lines the operator deleted are settled first.
//
// Signs: live lines hold the stock sign (positive: packaging into stock); copy lines ("T",
// one per stored item record, price history only) and journal items hold the document sign,
// equal to the stock sign on a purchase document and its negation on a sales document.
//
// Without price history (sp_ceny) a packaging has one card per warehouse and purchase price
// and no balance is posted; with price history the card and the purchase-price lots change,
// stored quantities going back to the lots they came from and issues taken first in first out.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "documents/prices_conversions.h"
#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;

namespace {

const std::string kNoLine = platform::str(0, 5);
constexpr int kTymopakByPrices = 1;  // stary, packaging, warehouse, purchase price, sale price
constexpr int kTymopakBySale = 2;    // stary, packaging, warehouse, sale price
constexpr int kPozycjeByReference = 1;

// One line of the packaging work table.
struct Line {
    std::string stary, code;
    int mag = 0;
    double cen_opak = 0, cena_sp = 0, ilosc = 0, il_pocz = 0;
    bool kauc = false;
};

db::WorkArea& tymopak() {
    db::WorkArea* w = db::areas().find("tymopak");
    if (!w) throw platform::RuntimeError("OPAK2POZ", "the packaging work table is not open");
    return *w;
}

Line read_line(db::WorkArea& t) {
    Line l;
    l.stary = db::field_text(t, "stary");
    l.code = db::field_text(t, "opakowanie");
    l.mag = static_cast<int>(db::field_num(t, "mag_opak"));
    l.cen_opak = db::field_num(t, "cen_opak");
    l.cena_sp = db::field_num(t, "cena_sp");
    l.ilosc = db::field_num(t, "ilosc");
    l.il_pocz = db::field_num(t, "il_pocz");
    l.kauc = db::field_value(t, "dok_kauc").as_log();
    return l;
}

bool is_copy_of(db::WorkArea& t, const Line& l) {
    return !t.eof() && !t.bof() && db::field_text(t, "stary") == "T" &&
           db::field_text(t, "opakowanie") == l.code && db::field_num(t, "mag_opak") == l.mag;
}

// The first (or last) copy line of the line's packaging and warehouse made current.
bool seek_copy(db::WorkArea& t, const Line& l, bool last = false) {
    return t.seek(Value(platform::text::_pl("T" + l.code + platform::str(l.mag, 3))), false, last);
}

// "Opakowanie: "code"<between>"warehouse"<end>" over the second line given.
void packaging_message(const Line& l, const char* between, const char* end, const char* second) {
    Value lines = Value::array();
    lines.arr().push_back(Value("Opakowanie: \"" + platform::text::_p(platform::alltrim(l.code)) +
                                "\"" + between + "\"" + platform::alltrim(platform::str(l.mag, 3)) +
                                "\"" + end));
    lines.arr().push_back(Value(second));
    platform::tk::kom3(lines, 0, 0, 3);
}

// The gross sale price of a packaging line priced net; on_card: STAN_MAG stands on the
// packaging's card, whose own gross price a price it keeps gross comes back to.
double gross(double price, const std::string& vat, bool on_card) {
    return documents::gross_of_net(price, Value(vat), on_card);
}

// The stock of the current work-table line moved through the stock engine.
bool book_line(double start, double mid, double now, int direction) {
    stock::AktStTowArgs a;
    a.cBaza = "TYMOPAK";
    a.nOperKier = direction;
    a.aIlosci = std::array<double, 3>{start, mid, now};
    return stock::akt_st_tow(stock::kPrzychod, a);
}

// The journal stock copy TRANMAG stands on changed.
db::WorkArea& tranmag() {
    db::WorkArea* w = db::areas().find("TRANMAG");
    if (!w) throw platform::RuntimeError("OPAK2POZ", "the journal is not open");
    return *w;
}
void change_copy(double d_ilosc, double d_zdjety = 0) {
    db::WorkArea& j = tranmag();
    db::put_field(j, "ilosc", Value(db::field_num(j, "ilosc") + d_ilosc));
    if (d_zdjety != 0) db::put_field(j, "zdjety", Value(db::field_num(j, "zdjety") + d_zdjety));
}

// What one save of a document's packaging needs to write an item or post a balance.
struct Writer {
    std::string odn;
    Value data;
    bool netto = false;
    bool item_flag = false;
    Value kntopak;

    bool item(const Line& l, double y, double price, bool kauc) const {
        return stock::modtrpoz(odn, kNoLine, l.code, l.mag, price, data, item_flag ? y : -y,
                               "opakow", l.cena_sp, netto, kauc);
    }
    bool post(const Line& l, double price, double y, double sale, bool kauc) const {
        if (kauc) return true;
        return opak2kontr(platform::memvar::text("_kontrahent"), l.code, l.mag, price, y, sale,
                          kntopak);
    }
};

// The stored effect of one deleted line given back. Without price history its own stored
// quantity leaves the card; with price history every copy line of its packaging and warehouse
// (one per stored item: an issue taken from two lots has two) goes back to its own lot and
// reverses its own balance row, so the card and the balance get the whole stored quantity.
bool settle_deleted(db::WorkArea& t, const Line& d, bool oper_zak, bool netto,
                    const Value& kntopak) {
    if (!stock::price_history()) return book_line(d.il_pocz, 0, 0, 4);
    db::WorkArea& s = stock::stan_mag();
    if (!s.seek(Value(stock::card_key(d.code, 0, d.mag)))) {
        packaging_message(d, " magazyn: ", "", "Brak opakowania w magazynie !");
        return false;
    }
    const std::string vat = db::field_text(s, "vat_symbol");
    if (!seek_copy(t, d)) {
        packaging_message(d, " magazyn: ", "",
                          "Brak starego zapisu w bazie tymczasowej opakowan` !");
        return false;
    }
    const double sale = netto ? gross(d.cena_sp, vat, true) : d.cena_sp;
    const Writer w{{}, {}, netto, oper_zak, kntopak};
    for (; is_copy_of(t, d); t.skip(1)) {
        const uint32_t at = t.recno();
        const Line copy = read_line(t);
        const double stored = oper_zak ? copy.il_pocz : -copy.il_pocz;
        if (stored == 0) continue;
        // Its lot gives back what the deletion held on it: the stored receipt's own item.
        if (!book_line(stored, 0, 0, 4)) return false;
        // Reversed on the balance row the stored movement was posted to: the lot price of the
        // stored item.
        if (!w.post(d, copy.cen_opak, -stored, sale, copy.kauc)) return false;
        t.go_to(at);
    }
    return true;
}

// OD_US_SYNT: the stored effect of the lines the operator deleted given back.
bool od_us_synt(bool oper_zak, bool netto, const Value& kntopak) {
    db::WorkArea& t = tymopak();
    const int remembered = db::areas().current_area();
    db::SavedAreas saved;
    saved.save("STAN_MAG", stock::kOrderGoodsPriceWh);
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (t.table().deleted()) {
            t.recall();
            t.table().flush_record();
        }
    }
    bool result = true;
    if (t.seek(Value(platform::text::_pl("D")))) {
        while (!t.eof() && db::field_text(t, "stary") == "D") {
            const Line d = read_line(t);
            const uint32_t rec = t.recno();
            if (d.il_pocz != 0 && !settle_deleted(t, d, oper_zak, netto, kntopak)) {
                result = false;
                break;
            }
            t.go_to(rec);
            t.skip(1);
        }
    }
    saved.restore();
    db::areas().select_area(remembered);
    return result;
}

// OP2POZBHIST: the live lines in the register without price history.
bool op2pozbhist(const std::string& cOdn, const Value& data, bool netto, bool oper_zak) {
    db::SavedAreas saved;
    saved.save("POZYCJE", kPozycjeByReference);
    saved.save("STAN_MAG", stock::kOrderGoodsPriceWh);
    saved.save("TYMOPAK", kTymopakByPrices);
    db::WorkArea& t = tymopak();
    const Writer w{cOdn, data, netto, oper_zak, {}};
    bool result = true;
    if (t.seek(Value(platform::text::_pl(" ")))) {
        while (!t.eof() && db::field_text(t, "stary") == " ") {
            Line l = read_line(t);
            const uint32_t rec = t.recno();
            const double price = platform::e_round(l.cen_opak, 2);
            const double q = l.ilosc;
            if (q != 0 && !w.item(l, q, price, l.kauc)) {
                result = false;
                break;
            }
            t.go_to(rec);
            if (!book_line(l.il_pocz, q, q, 2)) {
                result = false;
                break;
            }
            // A deposit line held nothing while it was edited: the booking's release of a hold
            // is taken back on the card's copy it left TRANMAG on.
            if (l.kauc) {
                const double released = stock::zdj_ile_dod(stock::kPrzychod, Value(2), l.il_pocz,
                                                           l.il_pocz, q, "TYMOPAK");
                if (released != 0) change_copy(0, released);
            }
            t.go_to(rec);
            t.skip(1);
        }
    }
    saved.restore();
    return result;
}

// One live line in the register with price history (OP2POZZHIST, step 4 on).
class HistoryLine {
  public:
    HistoryLine(const Writer& w, bool oper_zak, bool poz_zero, const Line& l)
        : w_(w), oper_zak_(oper_zak), poz_zero_(poz_zero), l_(l), t_(tymopak()) {}

    bool write() {
        db::WorkArea& s = stock::stan_mag();
        if (!s.seek(Value(stock::card_key(l_.code, 0, l_.mag)))) {
            stock::komnotznal(l_.code, l_.mag);
            return false;
        }
        if (!stock::rek2tran("STAN_MAG", stock::kOpChange, stock::kCardFilt, {}, {},
                             platform::padr(l_.code, 13), l_.mag, 0))
            return false;
        sale_ = w_.netto ? gross(l_.cena_sp, db::field_text(s, "vat_symbol"), true) : l_.cena_sp;
        double q = l_.ilosc;
        const double s0 = l_.il_pocz;
        // What the line held while it was edited is given back; a deposit line held nothing.
        change_copy(q - s0,
                    l_.kauc ? 0 : -stock::zdj_ile_dod(stock::kPrzychod, Value(2), s0, s0, q));
        if (q > 0) return receipt(q, s0);
        if (q < 0) return issue(q, s0);
        return emptied(s0);
    }

  private:
    double conv(double x) const { return oper_zak_ ? x : -x; }
    bool lot(double price, bool create) const {
        return stock::dajtrstmg0(l_.code, l_.mag, price, create);
    }
    // The journal copy of the lot STAN_MAG stands on: its own, where another lot of the same
    // price (another lot date) has its own.
    bool lot_here() const {
        return stock::rek2tran("STAN_MAG", stock::kOpChange, stock::kAnalyticFilt, {}, {},
                               platform::padr(l_.code, 13), l_.mag, stock::stanmag_cena());
    }

    // A stored version that brought the packaging in (s0 > 0), its items one copy line each: in
    // the order of the copy lines they stay in their lots as far as the new quantity reaches,
    // and the rest of each leaves its own lot and balance row. Each lot held that rest while the
    // document was edited (the booking holds it there) and gives it back now. q loses what the
    // stored items keep.
    bool keep_stored(double& q, double s0) {
        const double wanted = std::min(std::max(q, 0.0), s0);
        double keep = wanted, left = s0;
        for (bool at = seek_copy(t_, l_); at && left > 0 && is_copy_of(t_, l_); t_.skip(1)) {
            const Line c = read_line(t_);
            const double x = std::min(conv(c.il_pocz), left);
            if (x <= 0) continue;
            left -= x;
            const double m = std::min(x, keep);
            keep -= m;
            if (m > 0 && !w_.item(l_, m, c.cen_opak, c.kauc)) return false;
            if (m < x) {
                if (!lot(c.cen_opak, false)) return false;
                change_copy(m - x, l_.kauc ? 0 : m - x);
                if (!w_.post(l_, c.cen_opak, m - x, sale_, c.kauc)) return false;
            }
        }
        q -= wanted - keep;
        return true;
    }

    bool receipt(double q, double s0) {
        if (s0 < 0) {
            // Everything the stored version took out goes back to its lots, last copy first.
            for (bool at = seek_copy(t_, l_, true); at && is_copy_of(t_, l_); t_.skip(-1)) {
                const Line c = read_line(t_);
                if (!lot(c.cen_opak, true)) return false;
                change_copy(-conv(c.ilosc));
                if (!w_.post(l_, c.cen_opak, -conv(c.ilosc), sale_, c.kauc)) return false;
            }
        } else if (s0 > 0 && !keep_stored(q, s0)) {
            return false;
        }
        if (q > 0 && !l_.kauc && !take_back(q)) return false;
        if (q > 0 && !w_.item_flag && !back_to_corrected(q)) return false;
        if (q > 0) {
            // A new receipt goes into the lot of its purchase price (see receipt_price).
            const double price = receipt_price();
            if (!w_.item(l_, q, price, l_.kauc) || !lot(price, true)) return false;
            change_copy(q);
            if (!w_.post(l_, price, q, sale_, l_.kauc)) return false;
        }
        return true;
    }

    // Packaging the counterparty gives back settles first what they hold: each balance row of
    // the packaging, warehouse and sale price with packaging out at them, in key order, at its
    // purchase price, the crates going back into the lot they left. So a balance that comes back to
    // zero in quantity comes back to zero in value.
    bool take_back(double& q) const {
        const std::string kontr = platform::memvar::text("_kontrahent");
        for (const HeldBalance& b : knt_held(kontr, l_.code, l_.mag, w_.kntopak)) {
            if (q <= 0) break;
            // Only rows of the line's own sale price: an edit of the document later gives the
            // quantity back through the stored item, at its lot price and this sale price.
            if (b.ilosc >= 0 || platform::e_round(b.cena_sp - sale_, 2) != 0) continue;
            const double m = std::min(-b.ilosc, q);
            if (!w_.item(l_, m, b.cena, false) || !lot(b.cena, true)) return false;
            change_copy(m);
            if (!opak2kontr(kontr, l_.code, l_.mag, b.cena, m, b.cena_sp, w_.kntopak)) return false;
            q -= m;
        }
        return true;
    }

    // A correction of a sale gives packaging back into the lots the corrected document took it
    // from, each as far as that document's item of it reaches, in the order of its items (what
    // the customer's balance rows settled is back already; the rest goes on at receipt_price).
    bool back_to_corrected(double& q) const {
        const Value* kor = platform::memvar::find("kor_odn");
        if (!kor || !kor->is_char() || platform::alltrim(kor->str()).empty()) return true;
        const std::string branch = platform::suite::branch_key();
        const std::string odn = platform::padl(platform::alltrim(kor->str()), 6);
        std::vector<std::pair<double, double>> taken;  // lot price, quantity taken out
        {
            db::SavedAreas saved;
            saved.save("POZYCJE", kPozycjeByReference);
            db::WorkArea& p = *db::areas().find("pozycje");
            for (bool at = p.seek(Value(branch + odn + kNoLine));
                 at && !p.eof() &&
                 db::field_text(p, "przeds") + db::field_text(p, "zaklad") == branch &&
                 db::field_text(p, "odnosnik") == odn && db::field_text(p, "nr_poz") == kNoLine;
                 p.skip(1)) {
                if (db::field_text(p, "grupa") != "o" || db::field_text(p, "material") != l_.code ||
                    db::field_num(p, "magazyn") != l_.mag || db::field_num(p, "il_analit") <= 0)
                    continue;
                taken.emplace_back(platform::e_round(db::field_num(p, "cena"), 2),
                                   db::field_num(p, "il_analit"));
            }
        }
        for (const auto& [price, out] : taken) {
            if (q <= 0) break;
            const double m = std::min(out, q);
            if (!w_.item(l_, m, price, l_.kauc) || !lot(price, true)) return false;
            change_copy(m);
            if (!w_.post(l_, price, m, sale_, l_.kauc)) return false;
            q -= m;
        }
        return true;
    }

    // The purchase price a receipt goes into stock at. On a purchase the line's price is what
    // the packaging cost. Elsewhere (a sale's or a register's packaging taken back, a
    // correction) it is the deposit paid back, gross on a document priced gross, and the
    // packaging goes back at a purchase price: its line's, or that of the packaging's first lot;
    // a packaging without a lot takes the line's price net.
    double receipt_price() const {
        const bool purchase = w_.item_flag;
        if (purchase && l_.cena_sp != 0) return l_.cena_sp;
        if (l_.cen_opak != 0) return l_.cen_opak;
        db::WorkArea& s = stock::stan_mag();
        s.set_order(stock::kOrderGoodsWh);
        double price = 0;
        const std::string key = stock::goods_wh_key(stock::kAnalyticFilt, l_.code, l_.mag);
        // The first lot; packaging taken back passes over lots priced 0 (no purchase price).
        for (bool at = s.seek(Value(key));
             at && !s.eof() && db::field_text(s, "filt") == stock::kAnalyticFilt &&
             db::field_text(s, "material") == l_.code && db::field_num(s, "magazyn") == l_.mag &&
             db::field_text(s, "przeds") + db::field_text(s, "zaklad") ==
                 platform::suite::branch_key();
             s.skip(1)) {
            price = stock::stanmag_cena();
            if (purchase || price != 0) break;
        }
        s.set_order(stock::kOrderGoodsPriceWh);
        if (price == 0 && !purchase && l_.cena_sp != 0) {
            price = l_.cena_sp;
            if (!w_.netto) {
                s.seek(Value(stock::card_key(l_.code, 0, l_.mag)));
                const double rate = platform::suite::getprocptu(db::field_value(s, "vat_symbol"));
                price = platform::e_round(l_.cena_sp * 100 / (100 + rate), 2);
            }
        }
        return price;
    }

    bool issue(double q, double s0) {
        if (s0 > 0) {
            if (!seek_copy(t_, l_)) {
                packaging_message(l_, ", mag: ", ".",
                                  "Brak starego zapisu w bazie tymczasowwej opakowan` !");
                return false;
            }
            if (!keep_stored(q, s0)) return false;
        } else if (s0 < 0) {
            // The stored issue stays taken from its lots as far as the new one reaches; every
            // other crate it took goes back to its own lot, those of copies the new quantity
            // does not reach included.
            double left = -s0;
            for (bool at = seek_copy(t_, l_); at && left > 0 && is_copy_of(t_, l_); t_.skip(1)) {
                const Line c = read_line(t_);
                const double x = std::min(-conv(c.ilosc), left);
                if (x <= 0) continue;
                left -= x;
                const double m = std::min(x, std::fabs(q));
                if (m > 0 && !w_.item(l_, -m, c.cen_opak, c.kauc)) return false;
                if (m < x) {
                    if (!lot(c.cen_opak, true)) return false;
                    change_copy(x - m);
                    if (!w_.post(l_, c.cen_opak, x - m, sale_, c.kauc)) return false;
                }
                q += m;
            }
        }
        // The rest first in, first out over the lots.
        db::WorkArea& s = stock::stan_mag();
        s.set_order(stock::kOrderGoodsWh);
        bool visited = false;
        double last_price = 0;
        uint32_t last_lot = 0;
        const std::string lots_key = stock::goods_wh_key(stock::kAnalyticFilt, l_.code, l_.mag);
        bool at = q < 0 && s.seek(Value(lots_key));
        while (at && q < 0 && !s.eof() && db::field_text(s, "filt") == stock::kAnalyticFilt &&
               db::field_text(s, "material") == l_.code && db::field_num(s, "magazyn") == l_.mag &&
               db::field_text(s, "zaklad") == platform::memvar::text("p_zkld") &&
               db::field_text(s, "przeds") == platform::memvar::text("p_przds")) {
            const uint32_t rec = s.recno();
            visited = true;
            last_price = stock::stanmag_cena();
            last_lot = rec;
            if (!lot_here()) return false;
            const double held = db::field_num(tranmag(), "ilosc");
            if (held > 0) {
                const double m = std::min(held, std::fabs(q));
                if (!w_.item(l_, -m, last_price, l_.kauc)) return false;
                change_copy(-m);
                if (!w_.post(l_, last_price, -m, sale_, l_.kauc)) return false;
                q += m;
            }
            s.set_order(stock::kOrderGoodsWh);
            s.go_to(rec);
            s.skip(1);
        }
        if (q < 0 && visited) {
            // The lots hold too little: the last one goes below zero.
            if (!w_.item(l_, q, last_price, l_.kauc)) return false;
            s.go_to(last_lot);
            if (!lot_here()) return false;
            change_copy(q);
            if (!w_.post(l_, last_price, q, sale_, l_.kauc)) return false;
        }
        s.set_order(stock::kOrderGoodsPriceWh);
        return true;
    }

    bool emptied(double s0) {
        double none = 0;
        if (s0 > 0 && !keep_stored(none, s0)) return false;
        if (s0 < 0 && seek_copy(t_, l_)) {
            for (; s0 != 0 && is_copy_of(t_, l_); t_.skip(1)) {
                const Line c = read_line(t_);
                if (!((oper_zak_ && c.il_pocz != 0) || c.ilosc != 0)) continue;
                double d = oper_zak_ ? c.il_pocz : -c.ilosc;
                if (s0 > 0)
                    d = d > 0 ? std::min(s0, d) : 0;
                else
                    d = d < 0 ? std::max(s0, d) : 0;
                s0 -= d;
                if (d == 0) continue;
                // Given back to the lot the stored item was booked in, and posted there.
                if (!lot(c.cen_opak, c.il_pocz > 0)) return false;
                change_copy(-d, oper_zak_ && d > 0 ? -d : 0);
                if (!w_.post(l_, c.cen_opak, -d, sale_, c.kauc)) return false;
            }
        }
        if (poz_zero_ && !w_.item(l_, 0, l_.cena_sp, l_.kauc)) return false;
        return true;
    }

    const Writer& w_;
    bool oper_zak_;
    bool poz_zero_;
    Line l_;
    db::WorkArea& t_;
    double sale_ = 0;
};

// OP2POZZHIST: the live lines in the register with price history.
bool op2pozzhist(const std::string& cOdn, const Value& data, bool netto, bool oper_zak,
                 bool poz_zero, const Value& kntopak, bool czy_zwr) {
    bool item_flag = oper_zak;
    if (czy_zwr) {
        oper_zak = true;
        item_flag = false;
    }
    db::SavedAreas saved;
    saved.save("POZYCJE", kPozycjeByReference);
    saved.save("STAN_MAG", stock::kOrderGoodsPriceWh);
    saved.save("TYMOPAK", kTymopakBySale);
    db::WorkArea& t = tymopak();
    const Writer w{cOdn, data, netto, item_flag, kntopak};
    bool result = true;
    bool at = t.seek(Value(platform::text::_pl(" ")));
    while (result && at && !t.eof() && db::field_text(t, "stary") == " ") {
        const Line l = read_line(t);
        const uint32_t rec = t.recno();
        result = HistoryLine(w, oper_zak, poz_zero, l).write();
        t.set_order(kTymopakBySale);
        t.go_to(rec);
        t.skip(1);
    }
    saved.restore();
    return result;
}

// An edit that gave the document another counterparty: the balance its stored packaging items
// were posted to moves whole from the counterparty it was stored with to the new one, so that
// the changes posted after it settle on the new one's balance. The stored header still stands in
// NAGLOWEK (the save's journal replaces it later); a new document has none.
bool move_stored_balance(const std::string& cOdn, bool netto, bool item_flag,
                         const Value& kntopak) {
    const std::string kontr = platform::memvar::text("_kontrahent");
    const std::string branch = platform::suite::branch_key();
    const std::string odn = platform::padr(cOdn, 6);
    db::SavedAreas saved;
    saved.save("NAGLOWEK", 3);
    db::WorkArea& n = *db::areas().find("naglowek");
    if (!n.seek(Value(branch + odn))) return true;
    const std::string stored = db::field_text(n, "kontrahent");
    if (stored == platform::padr(kontr, static_cast<int>(stored.size()))) return true;
    saved.save("POZYCJE", kPozycjeByReference);
    saved.save("STAN_MAG", stock::kOrderGoodsPriceWh);
    db::WorkArea& p = *db::areas().find("pozycje");
    db::WorkArea& s = stock::stan_mag();
    for (bool at = p.seek(Value(branch + odn + kNoLine));
         at && !p.eof() && db::field_text(p, "przeds") + db::field_text(p, "zaklad") == branch &&
         db::field_text(p, "odnosnik") == odn && db::field_text(p, "nr_poz") == kNoLine;
         p.skip(1)) {
        if (db::field_text(p, "grupa") != "o" ||
            platform::val(db::field_text(p, "nr_poz_gl")) != 0 ||
            db::field_value(p, "dok_kauc").as_log())
            continue;
        Line l;
        l.code = db::field_text(p, "material");
        l.mag = static_cast<int>(db::field_num(p, "magazyn"));
        const double cena_sp = db::field_num(p, "cena_sp");
        const double item = db::field_num(p, "il_analit");
        const double posted = item_flag ? item : -item;
        const bool on_card = s.seek(Value(stock::card_key(l.code, 0, l.mag)));
        const std::string vat =
            on_card ? db::field_text(s, "vat_symbol") : db::field_text(p, "vat_symbol");
        const double sale = netto ? gross(cena_sp, vat, on_card) : cena_sp;
        const double price = platform::e_round(db::field_num(p, "cena"), 2);
        if (!opak2kontr(stored, l.code, l.mag, price, -posted, sale, kntopak) ||
            !opak2kontr(kontr, l.code, l.mag, price, posted, sale, kntopak))
            return false;
    }
    return true;
}

}  // namespace

bool opak2poz(const std::string& cOdn, const Value& dData, bool lNetto, bool lOperZak,
              bool lPozZero, bool lKntOpak, bool lCzyZwr) {
    DeletedRowsHidden hidden;
    const Value kntopak(lKntOpak);
    if (lKntOpak && !platform::memvar::log("sp_ceny") &&
        !move_stored_balance(cOdn, lNetto, lCzyZwr ? false : lOperZak, kntopak))
        return false;
    if (!od_us_synt(lOperZak, lNetto, kntopak)) return false;
    if (platform::memvar::log("sp_ceny")) return op2pozbhist(cOdn, dData, lNetto, lOperZak);
    return op2pozzhist(cOdn, dData, lNetto, lOperZak, lPozZero, kntopak, lCzyZwr);
}

}  // namespace packaging
