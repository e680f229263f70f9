// KL_FIFO_WW: the quantity of the collected record issued from the goods' lots oldest first
// (STAN_MAG order 13), one internal-issue item of TYMCZAS per lot used, each share taken off its
// lot at once (zdjety, through the stock engine) under the lot's semaphore and record lock. The
// stock parameters may first lower the quantity; what the lots cannot give goes onto the last
// lot used. Every lock and semaphore taken is given back on every exit.
#include <string>
#include <vector>

#include "devices/collectors/collectors.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "stock/stock.h"

using namespace platform;

namespace devices::collectors {
namespace {

constexpr int kOrderCard = 4, kOrderFifo = 13;

// Every record lock and semaphore of STAN_MAG taken here, given back when the run ends.
struct StanMagHolds {
    db::WorkArea& s;
    int semaphores = 0;
    ~StanMagHolds() {
        db::AreaGuard sel(s.number());
        db::_db_unlock(0);
        if (semaphores > 0) db::semaf_f(true);
    }
    // The semaphore and the record lock of the current record; "" when taken, else which failed.
    std::string take(const char* semaphore_failed, const char* lock_failed) {
        db::areas().select_area(s.number());
        if (!db::semaf_t(true)) return semaphore_failed;
        ++semaphores;
        if (!db::_rec_lock()) return lock_failed;
        return {};
    }
};

}  // namespace

bool kl_fifo_ww(std::string& cLine) {
    cLine.clear();
    db::WorkArea& k = *db::areas().find("tym_kol");
    db::WorkArea& s = *db::areas().find("stan_mag");
    db::WorkArea& t = *db::areas().find("tymczas");
    double ilosc = db::field_num(k, "ilosc");
    const std::string material = db::field_text(s, "material");
    const double mag = db::field_num(s, "magazyn");
    const Value nazwa = db::field_value(s, "nazwa_mat"), grupa = db::field_value(s, "grupa"),
                jm = db::field_value(s, "jm"), vat = db::field_value(s, "vat_symbol");
    if (ilosc <= 0) {
        cLine = "Ujemna lub zerwa ilosc towaru";
        return false;
    }
    const int selected = db::areas().current_area();
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
    struct Back {
        int area;
        ~Back() { db::areas().select_area(area); }
    } back{selected};
    const std::string wh = str(mag, 3, 0);
    s.set_order(kOrderCard);
    if (!s.seek(Value(text::_pl(suite::branch_key() + "11" + material + wh)))) {
        cLine = "Brak towaru";
        return false;
    }
    if (memvar::log("sp_kontrol")) {
        const double available = stock::il_mat_dost();
        const double minimum = db::field_num(s, "minimum");
        if (memvar::log("sp_minim") && minimum > 0 && available - ilosc < minimum)
            ilosc = available - minimum;
        else if (!memvar::log("sp_uj_stan") && available < ilosc)
            ilosc = available;
    }
    StanMagHolds holds{s};
    if (!holds.take("Nie wykonana blokada semaforowa", "Nie wykonana blokada semaforowa").empty()) {
        cLine = "Nie wykonana blokada semaforowa";
        return false;
    }
    // The lots of the goods in the warehouse, oldest first.
    struct Lot {
        uint32_t rec;
        double cena, ilosc;
    };
    std::vector<Lot> lots;
    s.set_order(kOrderFifo);
    const std::string prefix = text::_pl(suite::branch_key() + "0 " + material + wh);
    for (bool f = s.seek(Value(prefix)); f && !s.eof(); s.skip(1)) {
        if (db::field_text(s, "filt") != "0 " || db::field_text(s, "material") != material ||
            db::field_num(s, "magazyn") != mag ||
            db::field_text(s, "przeds") + db::field_text(s, "zaklad") != suite::branch_key())
            break;
        lots.push_back({s.recno(), db::field_num(s, "cena"), db::field_num(s, "ilosc")});
    }
    if (lots.empty()) {
        cLine = "Brak analityk towaru";
        return false;
    }
    int added = 0;
    uint32_t last_item = 0;
    const Lot* last_lot = nullptr;
    const Lot* remainder_lot = nullptr;
    // One lot's share: taken off, and an item appended (or the last one grown).
    auto book = [&](const Lot& lot, double share, double before, bool grow) -> std::string {
        stock::ZdjZapiszArgs z;
        z.cOperacja = "rozchod_wew";
        z.nOperKier = 1;
        z.cMater = material;
        z.nMag = static_cast<int>(mag);
        z.nCena = e_round(lot.cena, 2);
        z.nilNowa = share;
        z.lLock = false;
        z.lSemafor = true;
        if (!stock::zdj_zapisz(z)) return "Blad zapisu ilosci zdjetej";
        db::AreaGuard sel(t.number());
        if (!grow) {
            if (!db::_appe_blan()) return "Nie dodany rekord w bazie TYMCZAS";
            ++added;
            last_item = t.recno();
        } else {
            t.go_to(last_item);
        }
        const double q = before + share;
        db::put_field(t, "magazyn", Value(mag));
        db::put_field(t, "material", Value(material));
        db::put_field(t, "nazwa_mat", nazwa);
        db::put_field(t, "ilosc", Value(q));
        db::put_field(t, "grupa", grupa);
        db::put_field(t, "jm", jm);
        db::put_field(t, "cena", Value(lot.cena));
        db::put_field(t, "wartosc_p", Value(e_round(q * lot.cena, 2)));
        db::put_field(t, "vat_symbol", vat);
        t.table().flush_record();
        return {};
    };
    std::string failed;
    for (const Lot& lot : lots) {
        if (ilosc <= 0) break;
        if (lot.ilosc <= 0) continue;
        remainder_lot = &lot;
        s.go_to(lot.rec);
        const double room = stock::il_mat_dost();
        if (room <= 0) continue;
        const double share = std::min(ilosc, room);
        ilosc -= share;
        s.go_to(lot.rec);
        failed = holds.take("Blad blokady semaforowej rekordu analitycznego",
                            "Blad blokady rekordu analitycznego");
        if (failed.empty()) failed = book(lot, share, 0, false);
        if (!failed.empty()) break;
        last_lot = &lot;
    }
    if (failed.empty() && ilosc > 0) {
        const bool grow = last_lot != nullptr;
        const Lot& lot = grow ? *last_lot : remainder_lot ? *remainder_lot : lots.back();
        double before = 0;
        if (grow) {
            db::AreaGuard sel(t.number());
            t.go_to(last_item);
            before = db::field_num(t, "ilosc");
        } else {
            s.go_to(lot.rec);
            failed = holds.take("Nie zalozona blokada semaforowa", "Nie zalozona blokada rekordu");
        }
        if (failed.empty()) {
            s.go_to(lot.rec);
            failed = book(lot, ilosc, before, grow);
        }
    }
    if (!failed.empty()) {
        cLine = failed;
        return false;
    }
    cLine = "Liczba dodanych pozycji " + std::to_string(added);
    return true;
}

}  // namespace devices::collectors
