// Packaging lines ended before the save: one line deleted in the packaging window gives back
// what it held off stock (or holds what its deletion will take out of a stored receipt), and
// abandoning the document gives back what every line holds, all records locked before the
// first one changes; a failed move is undone, and the same quantities can be held again when
// the document stays open after all.
#include <optional>
#include <string>

#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/stock.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;

namespace {

db::WorkArea& tymopak_area(const char* routine) {
    db::WorkArea* w = db::areas().find("tymopak");
    if (!w) throw platform::RuntimeError(routine, "the packaging work table is not open");
    return *w;
}

struct Held {
    std::string code;
    int mag = 0;
    double cen = 0, il_pocz = 0, ilosc = 0;
    bool kauc = false;
};

Held read_held(db::WorkArea& t) {
    return {db::field_text(t, "opakowanie"), static_cast<int>(db::field_num(t, "mag_opak")),
            db::field_num(t, "cen_opak"),    db::field_num(t, "il_pocz"),
            db::field_num(t, "ilosc"),       db::field_value(t, "dok_kauc").as_log()};
}

bool seek_card(const Held& h) {
    return stock::stan_mag().seek(Value(stock::card_key(platform::padr(h.code, 13), h.cen, h.mag)));
}

void book_card(double d) {
    db::WorkArea& s = stock::stan_mag();
    stock::put_taken_off(s, db::field_num(s, "zdjety") - d);
    s.table().flush_record();
}

std::string packaging_line(const Held& h) {
    std::string s = "Opakowanie: " + platform::text::_p(platform::alltrim(h.code)) +
                    " mag: " + platform::alltrim(platform::str(h.mag, 3));
    if (platform::memvar::log("sp_ceny"))
        s += " cena: " + platform::alltrim(platform::str(h.cen, 13, 2));
    return s;
}

// The record locks of STAN_MAG (when taken) and its semaphores given back on every exit.
class Release {
  public:
    explicit Release(bool locks) : locks_(locks) {}
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    ~Release() {
        db::AreaGuard g(stock::stan_mag().number());
        if (locks_) db::_db_unlock(0);
        db::semaf_f(true);
    }

  private:
    bool locks_;
};

// The held quantity of a line in the sign of dir (0 for copies and deposit lines, which hold
// nothing off stock while the document is edited); lot: the stored version's lot concerned.
double held_of(db::WorkArea& t, const Held& h, int dir, bool& lot) {
    lot = false;
    if (db::field_text(t, "stary") == "T" || h.kauc) return 0;
    double d = 0;
    lot = czyrezanop(dir, h.il_pocz, h.il_pocz, h.ilosc, d);
    return d;
}

}  // namespace

bool del_tymopak(double& wart_opak, bool oper_zak, bool netto) {
    db::WorkArea& t = tymopak_area("DEL_TYMOPAK");
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    DeletedRowsHidden hidden;
    const Held h = read_held(t);
    const uint32_t rec = t.recno();
    zdj_scopy();
    if (h.kauc) {
        Value* ile = platform::memvar::find("psk_ile_ok");
        if (ile && ile->is_num()) *ile = Value(ile->num() - 1);
    }
    double dodac = 0;
    const bool rez_an = !h.kauc && czyrezanop(3, h.il_pocz, h.ilosc, h.ilosc, dodac);
    if (h.kauc) dodac = 0;
    bool ok = true;
    bool card = true;
    std::optional<Release> release;
    uint32_t lot_rec = 0;
    if (dodac != 0 && !seek_card(h)) {
        tk::kom3(Value("Nie znaleziono opakowania w magazynie !"), 0, 0, 3);
        card = false;
    } else {
        const uint32_t card_rec = stock::stan_mag().recno();
        if (dodac != 0) {
            db::AreaGuard g(stock::stan_mag().number());
            release.emplace(true);
            ok = db::semaf_t(true) && db::_rec_lock();
        }
        if (ok && rez_an) ok = (lot_rec = op_blokan(h.code, h.mag)) != 0;
        double shown = oper_zak ? h.ilosc : -h.ilosc;
        if (ok)
            ok = ok_il_opak(h.code, h.mag, h.cen, 3, h.il_pocz, h.ilosc, shown, oper_zak, false,
                            false);
        if (ok && rez_an) ok = op_rezoldan(h.code, h.mag, 3, h.il_pocz, h.ilosc, h.ilosc, lot_rec);
        stock::stan_mag().go_to(card_rec);
    }
    if (ok) {
        t.go_to(rec);
        wart_opak -= platform::e_round((oper_zak ? h.ilosc : -h.ilosc) * opcenspbr(netto), 2);
        if (dodac != 0 && card)
            book_card(stock::zdj_ile_dod(stock::kPrzychod, Value(3), h.il_pocz, h.ilosc, h.ilosc));
        db::put_field(t, "ilosc", Value(0));
        db::put_field(t, "il_stara", Value(0));
        db::put_field(t, "stary", Value("D"));
        t.delete_record();
        t.table().flush_record();
        s_wart_opak(wart_opak);
    }
    zal_scopy();
    t.go_to(rec);
    release.reset();
    // The note waits for the operator with the card given back.
    if (ok && platform::memvar::num("p_query") > 2)
        tk::kom3(Value::array({Value("Pozycja z opakowaniem \"" +
                                     platform::text::_p(platform::alltrim(h.code)) + "\""),
                               Value("zostal`a usunie`ta !")}),
                 0, 0, 3);
    db::odtw_obszar(saved);
    return ok;
}

bool del_opak_s(bool odwrotnie, bool blok_stan) {
    db::WorkArea& t = tymopak_area("DEL_OPAK_S");
    const int dir = odwrotnie ? 1 : 2;
    const int rdir = odwrotnie ? 2 : 1;
    Value saved;
    db::zap_obszar(saved, "tymopak", 0);
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    DeletedRowsHidden hidden;
    db::WorkArea& s = stock::stan_mag();
    bool zwrot = true, ok_zdj = true;
    // The deleted lines take part: what their deletion held is given back too.
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (t.table().deleted()) {
            t.recall();
            t.table().flush_record();
        }
    }
    const int active = t.order_number();
    t.set_order(0);
    {
        // Its messages wait until the cards' semaphores and locks are given back: every other
        // station's save waits for a card's semaphore.
        tk::MessagesAfterLocks after_release;
        std::optional<Release> release;
        // The cards' semaphores and locks as a set: a card's lock another station holds is
        // asked about with those taken before it given back, and the set taken again whole.
        zwrot = db::take_lock_set(
            [&] {
                for (t.go_top(); !t.eof(); t.skip(1)) {
                    const Held h = read_held(t);
                    bool lot = false;
                    if (held_of(t, h, dir, lot) == 0) continue;
                    if (!seek_card(h)) {
                        tk::kom3(Value::array({Value("Bl`a`d przy zakl`adaniu blokad sieciowych !"),
                                               Value(packaging_line(h)),
                                               Value("Nie wyste`puje w magazynie !")}),
                                 0, 0, 3);
                        return false;
                    }
                    db::AreaGuard g(s.number());
                    if (!release) release.emplace(blok_stan);
                    if (!db::semaf_t(true) || (blok_stan && !db::_rec_lock(s.recno())) ||
                        (lot && blok_stan && op_blokan(h.code, h.mag) == 0))
                        return false;
                }
                return true;
            },
            [&] { release.reset(); });
        if (zwrot) {
            uint32_t last = 0;
            for (t.go_top(); !t.eof(); t.skip(1)) {
                const Held h = read_held(t);
                bool lot = false;
                const double d = held_of(t, h, dir, lot);
                if (d == 0) {
                    last = t.recno();
                    continue;
                }
                if (!seek_card(h)) {
                    tk::kom3(Value::array(
                                 {Value(packaging_line(h)), Value("Nie wyste`puje w magazynie !")}),
                             0, 0, 3);
                    zwrot = false;
                    break;
                }
                const uint32_t card_rec = s.recno();
                if (lot && !op_rezoldan(h.code, h.mag, dir, h.il_pocz, h.il_pocz, h.ilosc)) {
                    zwrot = false;
                    break;
                }
                s.go_to(card_rec);
                book_card(d);
                last = t.recno();
            }
            // What was given back before the failure is held again.
            if (!zwrot && !odwrotnie && last != 0) {
                for (t.go_to(last); !t.bof() && t.recno() >= 1; t.skip(-1)) {
                    const Held h = read_held(t);
                    bool lot = false;
                    const double d = held_of(t, h, rdir, lot);
                    if (d != 0) {
                        if (!seek_card(h)) {
                            tk::kom3(
                                Value::array(
                                    {Value(packaging_line(h)),
                                     Value("Nie wyste`puje w magazynie !"),
                                     Value("Bl`a`d przy s`cia`ganiu ilos`ci syntetycznych !")}),
                                0, 0, 3);
                            ok_zdj = false;
                        } else {
                            const uint32_t card_rec = s.recno();
                            if (lot &&
                                !op_rezoldan(h.code, h.mag, rdir, h.il_pocz, h.il_pocz, h.ilosc)) {
                                ok_zdj = false;
                            } else {
                                s.go_to(card_rec);
                                book_card(d);
                            }
                        }
                    }
                    if (t.recno() == 1) break;
                }
            }
        }
    }
    // The deleted lines are deleted again.
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (db::field_text(t, "stary") == "D" && !t.table().deleted()) {
            t.delete_record();
            t.table().flush_record();
        }
    }
    t.set_order(active);
    if (!ok_zdj)
        tk::kom3(Value::array({Value("Nasta`pil` bl`a`d rezerwacji ilos`ci zdje`tych z magazynu !"),
                               Value("Poprawna kontrola stano`w magazynowych be`dzie mox`liwa"),
                               Value("po wykonaniu w module BRELSTAN:"),
                               Value("\"Zerowania rezerwacji ilos`ci zdje`tych z magazynu\"")}),
                 0, 0, 0);
    db::odtw_obszar(saved);
    return zwrot;
}

}  // namespace packaging
