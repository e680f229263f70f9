// Packaging held off stock while a document is edited. A packaging line of the work table takes
// its quantity off the packaging's card (and, with price history, off the lot of the stored
// version it came from) through zdjety, so other stations see it as unavailable before the
// save. The checks test the change against the card's available quantity and minimum, and
// against the stored version's lot; every booking runs under the STAN_MAG semaphore and the
// record locks of the records it changes, given back on every exit.
//
// Quantities passed between these routines carry the work table's sign: the shown quantity on
// a purchase document, its negation otherwise.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "documents/checks_documents.h"
#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/kept_area.h"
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

constexpr int kTymopakByPrices = 1;  // stary, packaging, warehouse, purchase price, sale price
constexpr int kTymopakBySale = 2;    // stary, packaging, warehouse, sale price

db::WorkArea& tymopak_area() {
    db::WorkArea* w = db::areas().find("tymopak");
    if (!w) throw platform::RuntimeError("OP_AKT_ED", "the packaging work table is not open");
    return *w;
}

double signed_qty(double q, bool oper_zak) {
    return oper_zak ? q : -q;
}

// The "T" copy of the stored version's first record of the packaging and warehouse made current
// in tymopak (order 1).
bool seek_copy(db::WorkArea& t, const std::string& code, int mag) {
    return t.seek(
        Value(platform::text::_pl("T" + platform::padr(code, 13) + platform::str(mag, 3))));
}

std::string quoted(const std::string& s) {
    return "\"" + platform::text::_p(platform::alltrim(s)) + "\"";
}

// The card of the packaging in STAN_MAG (order 2) made current; a goods card of the code is
// not the packaging's.
bool seek_card(const std::string& code, int mag, double cen) {
    return stock::stan_mag().seek(Value(stock::card_key(platform::padr(code, 13), cen, mag))) &&
           db::field_text(stock::stan_mag(), "grupa") == "o";
}

// The lot of the packaging at a purchase price made current in STAN_MAG (order 2).
bool seek_lot(const std::string& code, int mag, double cen) {
    return stock::stan_mag().seek(
        Value(stock::analytic_key(platform::padr(code, 13), stock::po_den(cen), mag)));
}

// The copy lines of the stored version's items of the packaging and warehouse, in the order the
// save keeps them in (tymopak order 2), each with its purchase price and the quantity its item
// brought into stock (the work table's sign, whatever the sign the items were stored with).
struct StoredCopy {
    double cen = 0;
    double brought = 0;
};
std::vector<StoredCopy> stored_copies(db::WorkArea& t, const std::string& code, int mag,
                                      double pocz) {
    std::vector<StoredCopy> out;
    db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
    t.set_order(kTymopakBySale);
    double sum = 0;
    for (bool at = seek_copy(t, code, mag);
         at && !t.eof() && db::field_text(t, "stary") == "T" &&
         db::field_text(t, "opakowanie") == platform::padr(code, 13) &&
         db::field_num(t, "mag_opak") == mag;
         t.skip(1)) {
        out.push_back({db::field_num(t, "cen_opak"), db::field_num(t, "il_pocz")});
        sum += out.back().brought;
    }
    if (sum * pocz < 0)
        for (StoredCopy& c : out) c.brought = -c.brought;
    return out;
}

// What each copy's lot holds while the line stands at v: the stored items stay in their lots,
// in their order, as far as v reaches, and each lot holds the rest of its own item, as the save
// then takes it out of that lot.
std::vector<double> held_per_copy(const std::vector<StoredCopy>& copies, double pocz, double v) {
    std::vector<double> out;
    double keep = std::min(std::max(v, 0.0), std::max(pocz, 0.0)), left = pocz;
    for (const StoredCopy& c : copies) {
        const double x = std::min(c.brought, left);
        if (x <= 0) {
            out.push_back(0);
            continue;
        }
        left -= x;
        const double m = std::min(x, keep);
        keep -= m;
        out.push_back(x - m);
    }
    return out;
}

// By how much a booking in direction kier (1 a change, 3 a deletion, 2 and 4 giving those back)
// raises the hold of each copy's lot; together the change zdj_ile_dod makes of the line's.
std::vector<double> hold_change(const std::vector<StoredCopy>& copies, int kier, double pocz,
                                double stara, double nowa) {
    const bool change = kier == 1 || kier == 2;
    const std::vector<double> from = held_per_copy(copies, pocz, change ? stara : nowa);
    const std::vector<double> to = held_per_copy(copies, pocz, change ? nowa : 0);
    const double sign = kier == 1 || kier == 3 ? 1 : -1;
    std::vector<double> out;
    for (size_t i = 0; i < copies.size(); ++i) out.push_back(sign * (to[i] - from[i]));
    return out;
}

// The semaphore and record locks of STAN_MAG taken by a booking, given back when it ends.
class StockHold {
  public:
    StockHold() = default;
    StockHold(const StockHold&) = delete;
    StockHold& operator=(const StockHold&) = delete;
    ~StockHold() { release(); }
    // The semaphore and the lock of the current STAN_MAG record.
    bool take() {
        db::AreaGuard g(stock::stan_mag().number());
        if (!db::semaf_t(true)) return false;
        held_ = true;
        return db::_rec_lock();
    }
    void release() {
        if (!held_) return;
        held_ = false;
        db::AreaGuard g(stock::stan_mag().number());
        db::_db_unlock(0);
        db::semaf_f(true);
    }

  private:
    bool held_ = false;
};

}  // namespace

bool psk_czy_wyst(bool czy_nowe, bool oper_zak, bool& dok_kauc) {
    dok_kauc = false;
    const Value faktura = platform::memvar::value("_faktura");
    // The sale (1) and the edit of a stored sale (3) both have their deposit document made after
    // the save: a deposit crate added as a new line in an edit goes on it like one sold at first.
    if (!faktura.is_num() || (faktura.num() != 1 && faktura.num() != 3) || oper_zak) return false;
    db::WorkArea& s = stock::stan_mag();
    if (s.eof() || !db::field_value(s, "dok_kauc").as_log()) return false;
    Value* ile = platform::memvar::find("psk_ile_ok");
    if (!ile || !ile->is_num()) return false;
    if (czy_nowe) *ile = Value(ile->num() + 1);
    return true;
}

bool czyrezanop(int kier, double pocz, double stara, double nowa, double& zdj) {
    zdj = stock::zdj_ile_dod(stock::kPrzychod, Value(kier), pocz, stara, nowa);
    if (zdj == 0 || platform::memvar::log("sp_ceny")) return false;
    const double zdj1 = kier == 2 || kier == 4 ? -zdj : zdj;
    if (pocz <= 0) return false;
    // Taking more out below the stored receipt comes out of its lot whenever the line still
    // stood above nothing, also when it stood above the stored quantity before.
    if (zdj1 < 0) return stara > 0;
    return stara < pocz && stara + zdj1 > 0;
}

uint32_t op_blokan(const std::string& code, int mag) {
    Value saved;
    db::zap_obszar(saved, "tymopak", kTymopakByPrices);
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    DeletedRowsHidden hidden;
    db::WorkArea& t = tymopak_area();
    db::WorkArea& s = stock::stan_mag();
    uint32_t result = 0;
    if (!seek_copy(t, code, mag)) {
        tk::kom3(Value::array({Value("Opakowanie: " + quoted(code) + " magazyn " +
                                     quoted(platform::str(mag, 3))),
                               Value("Brak starego zapisu w bazie tymopak !")}),
                 0, 0, 3);
    } else {
        // The lot of every stored item: the edit holds on each what leaves it.
        uint32_t first = 0;
        bool ok = true;
        for (const StoredCopy& c : stored_copies(t, code, mag, 1)) {
            if (!seek_lot(code, mag, c.cen)) {
                stock::komnotznal(code, mag, c.cen);
                ok = false;
                break;
            }
            db::areas().select_area(s.number());
            if (!db::semaf_t(true)) {
                ok = false;
                break;
            }
            if (!db::_rec_lock(s.recno())) {
                db::semaf_f();
                ok = false;
                break;
            }
            if (first == 0) first = s.recno();
        }
        if (ok) result = first;
    }
    db::odtw_obszar(saved);
    return result;
}

bool op_rezoldan(const std::string& code, int mag, int kier, double pocz, double stara, double nowa,
                 std::optional<uint32_t> rek) {
    const double zdj = stock::zdj_ile_dod(stock::kPrzychod, Value(kier), pocz, std::max(stara, 0.0),
                                          std::max(nowa, 0.0));
    if (zdj == 0) return true;
    Value saved;
    db::zap_obszar(saved, "tymopak", kTymopakByPrices);
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    DeletedRowsHidden hidden;
    db::WorkArea& t = tymopak_area();
    db::WorkArea& s = stock::stan_mag();
    bool ok = true;
    if (!seek_copy(t, code, mag)) {
        tk::kom3(Value("Brak starego zapisu w bazie tymczasowej opakowan` !"), 0, 0, 3);
        ok = false;
    } else {
        // Every stored item's lot changes its hold by its own share; all are found first, so a
        // missing one changes none.
        const std::vector<StoredCopy> copies = stored_copies(t, code, mag, pocz);
        const std::vector<double> by = hold_change(copies, kier, pocz, stara, nowa);
        std::vector<uint32_t> lots;
        for (size_t i = 0; ok && i < copies.size(); ++i) {
            if (by[i] == 0) {
                lots.push_back(0);
            } else if (rek && lots.empty() && copies.size() == 1) {
                lots.push_back(*rek);
            } else if (seek_lot(code, mag, copies[i].cen)) {
                lots.push_back(s.recno());
            } else {
                tk::kom3(Value::array({Value("Brak rekordu analitycznego dla opakowania:"),
                                       Value("skro`t: " + quoted(code) +
                                             " mag.: " + quoted(platform::str(mag, 3)) +
                                             " cena: " + quoted(platform::str(copies[i].cen, 13, 2)))}),
                         0, 0, 3);
                ok = false;
            }
        }
        for (size_t i = 0; ok && i < lots.size(); ++i) {
            if (lots[i] == 0) continue;
            s.go_to(lots[i]);
            stock::put_taken_off(s, db::field_num(s, "zdjety") + by[i]);
            s.table().flush_record();
        }
    }
    if (ok) {
        const double copy = kier == 1 ? nowa : kier == 2 ? stara : kier == 3 ? 0 : pocz;
        db::put_field(t, "ilosc", Value(copy));
        t.table().flush_record();
    }
    db::odtw_obszar(saved);
    return ok;
}

bool op_ok_synt(const std::string& code, int mag, double cen, double pocz, double il,
                double& ilosc) {
    const double rozn_new = std::min(ilosc - pocz, 0.0);
    const double rozn_old = std::min(il - pocz, 0.0);
    double dodac = rozn_new - rozn_old;
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    DeletedRowsHidden hidden;
    db::WorkArea& s = stock::stan_mag();
    bool ok = false;
    if (!seek_card(code, mag, cen)) {
        tk::kom3(Value("Opakowanie nie wyste`puje w magazynie !"), 0, 0, 3);
    } else if (dodac == 0) {
        ok = true;
    } else {
        const bool kontrol = platform::memvar::log("sp_kontrol");
        const bool minim = platform::memvar::log("sp_minim");
        const double avail = stock::il_mat_dost();
        const double minimum = db::field_num(s, "minimum");
        if (dodac >= 0 ||
            ((!kontrol || avail >= -dodac) && (!kontrol || !minim || avail + dodac >= minimum))) {
            ok = true;
        } else {
            const Value mat = db::field_value(s, "material");
            const Value wh = db::field_value(s, "magazyn");
            const Value jm = db::field_value(s, "jm");
            if (minim && avail + dodac < minimum)
                documents::kom3min(mat, wh, Value(), jm, Value(minimum - (avail + dodac)),
                                   Value(minimum), Value(ilosc), Value(), Value(avail));
            if (-dodac > avail) {
                if (platform::memvar::log("sp_uj_stan")) {
                    documents::kom3min(mat, wh, Value(), jm, Value(-dodac - avail), Value(),
                                       Value(ilosc), Value(), Value(avail));
                    ok = true;
                } else if (tk::decyzja(
                               true, Value("Wpisac` maksymalna` dozwolona` ilos`c` ?"), 0, 0,
                               Value::array(
                                   {Value("Przekroczono stan magazynowy dla opakowania")}))) {
                    ilosc -= avail + dodac;
                    dodac = -avail;
                }
            } else {
                ok = true;
            }
        }
    }
    db::odtw_obszar(saved);
    return ok;
}

bool op_ok_an(const std::string& code, int mag, int kier, double pocz, double stara, double& nowa) {
    double zdj = 0;
    if (!platform::memvar::log("sp_kontrol") || !czyrezanop(kier, pocz, stara, nowa, zdj) ||
        zdj >= 0)
        return true;
    Value saved;
    db::zap_obszar(saved, "tymopak", kTymopakByPrices);
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    DeletedRowsHidden hidden;
    db::WorkArea& t = tymopak_area();
    bool ok = true;
    if (seek_copy(t, code, mag)) {
        // Each stored item's lot must hold what the change takes out of it.
        const std::vector<StoredCopy> copies = stored_copies(t, code, mag, pocz);
        const std::vector<double> by =
            hold_change(copies, kier, pocz, std::max(stara, 0.0), std::max(nowa, 0.0));
        bool brak = false;
        double przekr = 0, ilmag = 0, cen = 0;
        for (size_t i = 0; ok && i < copies.size(); ++i) {
            if (by[i] <= 0) continue;
            if (!seek_lot(code, mag, copies[i].cen)) {
                stock::komnotznal(code, mag, copies[i].cen);
                ok = false;
                break;
            }
            const double lot = stock::il_mat_dost();
            if (lot - by[i] < 0) {
                if (!brak) {
                    cen = copies[i].cen;
                    ilmag = lot - by[i];
                }
                brak = true;
                przekr += by[i] - lot;
            }
        }
        if (ok && brak) {
            if (platform::memvar::log("sp_uj_stan")) {
                documents::kom3min(Value(code), Value(mag), Value(cen), Value(""), Value(przekr),
                                   Value(), Value(), Value(), Value(ilmag));
            } else {
                if (tk::decyzja(
                        true, Value("Wpisac` maksymalna` dozwolona` ilos`c` ?"), 0, 0,
                        Value::array(
                            {Value("Opakowanie: \"" + platform::text::_p(code) + "\", mag.: \"" +
                                   platform::alltrim(platform::str(mag, 3)) + "\", cena: \"" +
                                   platform::alltrim(platform::str(cen, 13, 2)) + "\""),
                             Value("Przekroczony stan na magazynie !")})))
                    nowa += przekr;
                ok = false;
            }
        }
    }
    db::odtw_obszar(saved);
    return ok;
}

bool ok_il_opak(const std::string& code, int mag, double cen, int kier, double pocz, double old,
                double& ilosc, bool oper_zak, bool op_pow, bool czy_zero) {
    ilosc = signed_qty(ilosc, oper_zak);
    bool ok;
    if (!op_pow && ilosc == 0) {
        if (!czy_zero) tk::kom3(Value("Wprowadzana ilos`c` nie mox`e byc` ro`wna ZERO !"), 0, 0, 3);
        ok = czy_zero;
    } else if (op_ok_synt(code, mag, cen, pocz, old, ilosc)) {
        ok = platform::memvar::log("sp_ceny") || pocz <= 0 ||
             op_ok_an(code, mag, kier, pocz, old, ilosc);
    } else {
        ok = false;
    }
    ilosc = signed_qty(ilosc, oper_zak);
    return ok;
}

bool op_akt_ed(const OpAktEd& a, double* wart_opak, uint32_t& nr_rek) {
    db::WorkArea& t = tymopak_area();
    db::WorkArea& s = stock::stan_mag();
    const double il_przed = a.ilosc;
    double ilosc = a.ilosc;
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    DeletedRowsHidden hidden;
    double dodac = 0;
    const bool rez_an = czyrezanop(1, a.il_pocz, a.old_il, signed_qty(ilosc, a.oper_zak), dodac);
    auto shown = [&] { return signed_qty(db::field_num(t, "ilosc"), a.oper_zak); };
    auto line_value = [&] { return platform::e_round(shown() * opcenspbr(a.netto), 2); };
    const double wart_poz = a.czy_nowe ? 0 : line_value();
    const bool card = seek_card(a.opakowanie, a.mag_opak, a.cen_opak);
    const uint32_t card_rec = card ? s.recno() : 0;
    StockHold hold;
    // A deposit line of the stored invoice stays one when an edit changes it: it goes on the
    // deposit document made again after the save and, like a new one, holds nothing meanwhile.
    const bool stays_kauc =
        !a.czy_nowe && !a.oper_zak && !t.eof() && db::field_value(t, "dok_kauc").as_log();
    bool kauc = false;
    bool ok = true;
    uint32_t lot_rec = 0;
    if (dodac != 0 && !card) {
        tk::kom3(Value("Nie znaleziono towaru w magazynie !"), 0, 0, 3);
        ok = false;
    } else if (psk_czy_wyst(a.czy_nowe, a.oper_zak, kauc) || stays_kauc) {
        kauc = true;
        if (a.czy_nowe) {
            db::AreaGuard g(t.number());
            ok = db::_appe_blan(false);
        }
    } else {
        kauc = false;
        if (dodac != 0 && !hold.take()) ok = false;
        if (ok && rez_an && (lot_rec = op_blokan(a.opakowanie, a.mag_opak)) == 0) ok = false;
        if (ok && !ok_il_opak(a.opakowanie, a.mag_opak, a.cen_opak, 1, a.il_pocz, a.old_il, ilosc,
                              a.oper_zak, true, false))
            ok = false;
        // A line bound to a goods line is booked with the quantity the goods line gave it.
        if (ok && a.zwiazane && ilosc != il_przed) ok = false;
        const double q = signed_qty(ilosc, a.oper_zak);
        if (ok && rez_an &&
            !op_rezoldan(a.opakowanie, a.mag_opak, 1, a.il_pocz, a.old_il, q, lot_rec))
            ok = false;
        if (ok && a.czy_nowe) {
            db::AreaGuard g(t.number());
            if (!db::_appe_blan(false)) {
                if (rez_an &&
                    !op_rezoldan(a.opakowanie, a.mag_opak, 2, a.il_pocz, a.old_il, q, lot_rec))
                    stock::komerblad();
                ok = false;
            }
        }
    }
    if (ok) {
        const double q = signed_qty(ilosc, a.oper_zak);
        dodac = stock::zdj_ile_dod(stock::kPrzychod, Value(1), a.il_pocz, a.old_il, q);
        db::put_field(t, "opakowanie", Value(a.opakowanie));
        db::put_field(t, "mag_opak", Value(a.mag_opak));
        db::put_field(t, "cen_opak", Value(a.cen_opak));
        db::put_field(t, "ilosc", Value(q));
        db::put_field(t, "il_stara", Value(q));
        db::put_field(t, "cena_sp", Value(a.cen_sp));
        db::put_field(t, "dok_kauc", Value(kauc));
        t.table().flush_record();
        if (wart_opak) *wart_opak += line_value() - wart_poz;
        nr_rek = t.recno();
        if (!kauc && dodac != 0) {
            s.go_to(card_rec);
            stock::put_taken_off(s, db::field_num(s, "zdjety") - dodac);
            s.table().flush_record();
        }
        hold.release();
        if (wart_opak) s_wart_opak(*wart_opak);
    }
    hold.release();
    db::odtw_obszar(saved);
    return ok;
}

}  // namespace packaging
