// Taken-off quantities while a document is edited: the records a booking lands on (the goods'
// card and, with price history, the lot of the item's price; made when a receipt brings the
// goods into a warehouse or at a new price), their protection against other stations, the
// change a quantity edit makes, and its booking.
//
// Over one editing of a document the bookings of an item add up to what the item holds off
// stock at its current quantity; cancelling the editing books every change back, which brings
// zdjety back to where it was. Every write lands on a record locked here (lLock) or under the
// caller's lock of the whole table.
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/journal/engine.h"
#include "stock/journal/journal.h"
#include "stock/journal/journal_internal.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"
#include "stock/stock.h"

namespace stock {

using platform::Value;
namespace db = platform::db;

namespace {

constexpr std::string_view kService = "u";

// Saves stan_mag with order 2 when it is in another order; puts it back and stands on the
// given record (the entry record when 0).
class Order2 {
  public:
    Order2()
        : s_(stan_mag()), entry_(s_.recno()), saving_(s_.order_number() != kOrderGoodsPriceWh) {
        if (saving_) saved_.save("STAN_MAG", kOrderGoodsPriceWh);
    }
    void finish(uint32_t at) {
        if (!saving_) return;
        saved_.restore();
        s_.go_to(at ? at : entry_);
    }

  private:
    db::WorkArea& s_;
    uint32_t entry_;
    bool saving_;
    db::SavedAreas saved_;
};

// The semaphore and record lock of a record found or made (steps shared by both routines).
int protect(int result, bool is_new, bool lLock, bool lSemafor) {
    if (result <= 0) return result;
    db::AreaGuard g(stan_mag().number());
    if (lSemafor && !db::semaf_t(true, true)) return -1;
    if (lLock && !is_new && !db::_rec_lock(stan_mag().recno())) {
        if (lSemafor) db::semaf_f();
        return -1;
    }
    return result;
}

std::optional<double> price_if_cards(double price) {
    return price_history() ? std::nullopt : std::optional<double>(price);
}

// The change of the prices and notes on a booking record: -1 means not given.
struct PriceChange {
    Value c1{-1.0}, c2{-1.0}, c3{-1.0}, uw, m1{0.0}, m2{0.0}, m3{0.0}, cmin, wspcmin;
};

void write_booking(db::WorkArea& s, uint32_t recno, double d, bool notes, const Value& uwagi,
                   const PriceChange& pc) {
    s.go_to(recno);
    put_taken_off(s, db::field_num(s, "zdjety") - d);
    if (notes) db::put_field(s, "uwagi", uwagi);
    // The sale prices are written here, not through the journal (they stay when the document
    // is abandoned): a record whose prices change is marked changed for the suite's other
    // modules, as every write of a goods card marks it.
    bool changed = false;
    const auto put = [&](const char* f, const Value& v) {
        if (db::field_num(s, f) != v.as_num()) changed = true;
        db::put_field(s, f, v);
    };
    if (pc.c1.as_num() >= 0 || pc.c2.as_num() >= 0 || pc.c3.as_num() >= 0) {
        put("cena1", pc.c1);
        put("cena2", pc.c2);
        put("cena3", pc.c3);
        put("marza1", pc.m1);
        put("marza2", pc.m2);
        put("marza3", pc.m3);
    }
    if (pc.cmin.is_num()) put("csp_min", pc.cmin);
    if (pc.wspcmin.is_num()) put("mar_cmin", pc.wspcmin);
    if (changed) {
        db::put_field(s, "imp_status", Value(db::get_import(false)));
        db::put_field(s, "stat_kwar", Value(""));
    }
    s.table().flush_record();
}

// The lots this station appended while a document was edited (a receipt's line at a price the
// goods had no lot of), since the last save committed: a line deleted or a document abandoned
// before its save leaves no lot behind, while a lot that took part in a save stays.
struct MadeLot {
    uint32_t recno;
    std::string material;
    int magazyn;
    double cena;
    std::string table;  // the stock table's file: another folder's lot is never this one's
};

std::vector<MadeLot>& made_lots() {
    static std::vector<MadeLot> lots;
    return lots;
}

// Deletes the made lot when it is still empty (no quantity, nothing taken off by any station),
// under its record lock or the caller's lock of the whole table; a lot another station holds
// stays, as a lot it is about to receive on.
void drop_if_empty(db::WorkArea& s, const MadeLot& m) {
    if (s.table().path() != m.table) return;
    detail::Rec r(s);
    s.go_to(m.recno);
    if (s.eof() || s.table().deleted() ||
        !detail::is_record_of(r, kAnalyticFilt, m.material, m.magazyn) ||
        po_den(r.num("cena")) != m.cena || !detail::empty_lot(r))
        return;
    const bool table_locked = s.table().file_locked();
    const bool held = table_locked || s.table().record_locked(m.recno);
    db::AreaGuard g(s.number());
    if (!held && !db::_rec_lock(m.recno)) return;
    // The lock read the record again: another station may have booked on it meanwhile.
    if (detail::empty_lot(r)) {
        s.delete_record();
        s.table().flush_record();
    }
    if (!held) db::_db_unlock(1);
}

}  // namespace

void forget_lots_made_while_editing() {
    made_lots().clear();
}

void drop_lot_made_while_editing(std::string_view cMat, int nMag, double nCena) {
    auto& lots = made_lots();
    const std::string material = platform::padr(std::string(cMat), 13);
    const double price = po_den(nCena);
    db::WorkArea& s = stan_mag();
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    for (auto it = lots.begin(); it != lots.end(); ++it) {
        if (it->material != material || it->magazyn != nMag || it->cena != price) continue;
        drop_if_empty(s, *it);
        lots.erase(it);
        return;
    }
}

void remember_lot_appended_since(uint32_t records_before, std::string_view cMat, int nMag,
                                 double nCena) {
    db::WorkArea& s = stan_mag();
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    detail::DeletedHidden hidden;
    s.set_order(kOrderGoodsPriceWh);
    const double price = po_den(nCena);
    if (!s.seek(Value(analytic_key(cMat, price, nMag))) || s.recno() <= records_before) return;
    made_lots().push_back(
        {s.recno(), platform::padr(std::string(cMat), 13), nMag, price, s.table().path()});
}

void drop_lots_made_while_editing() {
    db::WorkArea& s = stan_mag();
    {
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        for (const MadeLot& m : made_lots()) drop_if_empty(s, m);
    }
    made_lots().clear();
}

int mag_rek_synt(std::string_view cMat, int nMag, int nMagNew, double nCena, bool lLock,
                 bool lRodzRec, bool lSemafor) {
    db::WorkArea& s = stan_mag();
    Order2 order;
    detail::DeletedHidden hidden;
    const double price = price_history() ? 0.0 : po_den(nCena);
    int result = 0;
    bool is_new = false;
    if (s.seek(Value(card_key(cMat, price, nMagNew)))) {
        result = static_cast<int>(s.recno());
    } else if (nMag == nMagNew || !s.seek(Value(card_key(cMat, price, nMag)))) {
        komnotznal(cMat, nMag, price_if_cards(price));
    } else if (zrob_appe(cMat, price, nMagNew, true, false, lRodzRec,
                         // The card made in the receiving warehouse keeps the goods' barcode,
                         // unless the register allows no barcode on two warehouses' cards of
                         // one goods code.
                         platform::memvar::num("sp_kodp_un", 1) != 3)) {
        result = static_cast<int>(s.recno());
        is_new = true;
    }
    const uint32_t at = result > 0 ? static_cast<uint32_t>(result) : 0;
    result = protect(result, is_new, lLock, lSemafor);
    order.finish(at);
    return result;
}

int mag_rek_analit(std::string_view cMat, int nMag, double nCena, bool lLock, bool lSemafor) {
    db::WorkArea& s = stan_mag();
    Order2 order;
    detail::DeletedHidden hidden;
    const double price = po_den(nCena);
    int result = 0;
    bool is_new = false;
    if (!s.seek(Value(card_key(cMat, price, nMag)))) {
        komnotznal(cMat, nMag, price_if_cards(price));
    } else if (s.seek(Value(analytic_key(cMat, price, nMag)))) {
        result = static_cast<int>(s.recno());
    } else if (!s.seek(Value(card_key(cMat, price, nMag)))) {
        komnotznal(cMat, nMag, nCena);
    } else if (zrob_appe(cMat, price, nMag, false, false)) {
        result = static_cast<int>(s.recno());
        is_new = true;
        made_lots().push_back(
            {s.recno(), platform::padr(std::string(cMat), 13), nMag, price, s.table().path()});
    }
    const uint32_t at = result > 0 ? static_cast<uint32_t>(result) : 0;
    result = protect(result, is_new, lLock, lSemafor);
    order.finish(at);
    return result;
}

bool bezp_sem_t(bool czy_napis, bool spr_obce, bool odbl_wszystkie) {
    if (!db::semaf_t(czy_napis, spr_obce)) {
        db::semaf_f(odbl_wszystkie);
        return false;
    }
    db::WorkArea& w = db::areas().current_or_throw("BEZP_SEM_T");
    // The lock only tells that no other station holds the record; one this station held
    // before (its caller's) stays held.
    const bool held = w.table().record_locked(w.recno());
    if (!db::_rec_lock(w.recno())) {
        db::semaf_f(odbl_wszystkie);
        return false;
    }
    if (!held) db::_db_unlock(1);
    return true;
}

bool us_an_zer(std::string_view cMat, int nMag) {
    db::WorkArea& s = stan_mag();
    db::SavedAreas saved;
    saved.save("STAN_MAG", kOrderGoodsPriceWh);
    detail::DeletedHidden hidden;
    bool result = false;
    if (!s.seek(Value(card_key(cMat, 0, nMag))) || detail::Rec(s).text("grupa") != kService) {
        platform::tk::kom3(Value("W magazynie nr " + platform::alltrim(platform::str(nMag, 3)) +
                                 " brak usl`ugi \"" + platform::alltrim(cMat) + "\" !"),
                           0, 0, 4);
    } else {
        const uint32_t card = s.recno();
        if (s.seek(Value(analytic_key(cMat, 0, nMag)))) {
            result = true;
        } else {
            // A lot made earlier in the same save is in the journal only: reuse it.
            db::WorkArea& j = *db::areas().find("TRANMAG");
            db::KeepArea keep(&j, db::KeepArea::kOrderRecord);
            j.set_order(2);
            const bool in_journal = j.seek(
                Value(platform::text::_pl(std::string(kAnalyticFilt) + code(cMat) +
                                          platform::str(nMag, 3) + platform::str(0.0, 13, 2))));
            keep.restore();
            if (in_journal) {
                result = true;
            } else {
                s.go_to(card);
                result = towappetran(cMat, 0, nMag, false, false);
            }
        }
    }
    saved.restore();
    return result;
}

double zdj_ile_dod(std::string_view cOperacja, const Value& nOperKier, double P, double S, double N,
                   std::string_view cBaza) {
    const int dir = nOperKier.is_num() ? static_cast<int>(nOperKier.num()) : 1;
    const bool receipt = cOperacja == kPrzychod || cOperacja == kUjemnyRozchod;
    const bool issue = issue_like(cOperacja);
    const bool first = dir == 1 || dir == 2 || (cBaza == "TYMOPAK" && receipt);
    double p = 0, s = 0, n = 0;
    if (receipt) {
        p = P;
        s = first ? S : N;
        n = first ? N : 0;
    } else if (issue) {
        p = -P;
        s = first ? -S : -N;
        n = first ? -N : 0;
    } else if (cOperacja != "nic" && cOperacja != "nic_zk") {
        platform::tk::kom3(Value("Niepoprawny parametr przekazany do f. zdj_ile_dod !"), 0, 0, 0);
    }
    const double d0 = std::min(n - p, 0.0) - std::min(s - p, 0.0);
    return dir == 1 || dir == 3 ? d0 : -d0;
}

bool zdj_zapisz(const ZdjZapiszArgs& a) {
    const double d = zdj_ile_dod(a.cOperacja, Value(a.nOperKier), a.nilPocz, a.nilStara, a.nilNowa);
    const bool list = a.aReki.is_array();
    if (d == 0 && !a.lRecZewn && !(a.cOperacja == kPrzychod && list) && !a.lZmCSp) return true;
    if (platform::alltrim(a.cMater).empty()) return true;
    if (a.cOperacja.rfind("nic", 0) == 0 && !a.lCzyZmCeny) return true;
    db::WorkArea& s = stan_mag();
    db::SavedAreas saved;
    if (!list) saved.save("STAN_MAG", kOrderGoodsPriceWh);
    const int mag_new = a.nMagNew.value_or(a.nMag);
    const bool receiving =
        a.cOperacja == kPrzychod || a.cOperacja == kUjemnyPrzychod || a.cOperacja == kRozchodWew;
    int card = 0, lot = 0;
    bool ok = true;
    if (receiving) {
        card = mag_rek_synt(a.cMater, a.nMag, mag_new, a.nCena, a.lLock, a.lRodzRec, a.lSemafor);
        if (card > 0 && price_history())
            ok = (lot = mag_rek_analit(a.cMater, mag_new, a.nCena, a.lLock, a.lSemafor)) > 0;
    } else {
        card = mag_rek_synt(a.cMater, a.nMag, a.nMag, a.nCena, a.lLock, true, a.lSemafor);
    }
    ok = ok && card > 0;
    if (ok) {
        s.go_to(static_cast<uint32_t>(card));
        detail::Rec r(s);
        Value uwagi = a.cUwagi.is_char()
                          ? a.cUwagi
                          : Value(std::string(static_cast<size_t>(r.width("uwagi")), ' '));
        PriceChange pc;
        if (a.lZmCSp &&
            platform::tk::decyzja(false, Value(a.PokazCeny ? "Czy zmienic` (wprowadzic`) ceny "
                                                             "sprzedax`y ?"
                                                           : "Czy wprowadzic` uwagi ?"))) {
            pc.c1 = r.get("cena1");
            pc.c2 = r.get("cena2");
            pc.c3 = r.get("cena3");
            pc.m1 = r.get("marza1");
            pc.m2 = r.get("marza2");
            pc.m3 = r.get("marza3");
            if (platform::alltrim(uwagi.as_str()).empty()) uwagi = r.get("uwagi");
            pc.cmin = r.get("csp_min");
            pc.wspcmin = r.get("mar_cmin");
            db::AreaGuard g(s.number());
            zmien_sp(pc.c1, pc.c2, pc.c3, uwagi, pc.m1, pc.m2, pc.m3, a.nCena, Value(a.PokazCeny),
                     pc.cmin, pc.wspcmin);
            s.go_to(static_cast<uint32_t>(card));
        }
        if (r.text("grupa") != kService) {
            write_booking(s, static_cast<uint32_t>(card), d, !price_history() && a.lUsuwacUwagi,
                          uwagi, pc);
            if (lot > 0) write_booking(s, static_cast<uint32_t>(lot), d, a.lUsuwacUwagi, uwagi, pc);
        }
    }
    if (!list && a.lLock) {
        db::AreaGuard g(s.number());
        db::_db_unlock(0);
    }
    if (a.lSemafor) {
        db::AreaGuard g(s.number());
        if (card > 0) {
            s.go_to(static_cast<uint32_t>(card));
            db::semaf_f();
        }
        if (lot > 0) {
            s.go_to(static_cast<uint32_t>(lot));
            db::semaf_f();
        }
    }
    if (ok && list) {
        a.aReki.arr().push_back(Value(card));
        a.aReki.arr().push_back(Value(lot));
    } else if (!list) {
        saved.restore();
    }
    return ok;
}

bool zdj_zap1(const ZdjZap1Args& a) {
    if (platform::alltrim(a.cMater).empty() || a.cOperacja.rfind("nic", 0) == 0) return true;
    db::SavedAreas saved;
    saved.save("STAN_MAG", kOrderGoodsPriceWh);
    ZdjZapiszArgs z;
    z.cOperacja = a.cOperacja;
    z.nOperKier = a.nOperKier;
    z.cMater = a.cMater;
    z.nMag = a.nMag;
    z.nCena = a.nCena;
    z.nilPocz = a.nilPocz;
    z.nilStara = a.nilStara;
    z.nilNowa = a.nilNowa;
    z.lLock = a.lLock;
    z.nMagNew = a.nMagNew;
    z.lRodzRec = a.lDodRec.as_log(true);
    z.aReki = Value::array();
    z.lRecZewn = a.lDodRek.as_log(false);
    z.lZmCSp = a.cOperacja == kPrzychod && a.lZmCeny;
    z.cUwagi = a.cUwagi;
    z.lUsuwacUwagi = a.lUsuwacUwagi;
    z.lSemafor = a.lSemafor;
    z.PokazCeny = a.PokazCeny;
    const bool ok = zdj_zapisz(z);
    if (a.lLock) db::_db_unlock(0);
    saved.restore();
    return ok;
}

void komerblad() {
    Value lines = Value::array();
    for (const char* l : {"Nasta`pil` bl`a`d rezerwacji ilos`ci zdje`tych z magazynu !",
                          "Poprawna kontrola stano`w magazynowych be`dzie mox`liwa",
                          "po wykonaniu w module BRELSTAN:",
                          "\"Zerowania rezerwacji ilos`ci zdje`tych z magazynu\""})
        lines.arr().push_back(Value(l));
    platform::tk::kom3(lines, 0, 0, 0);
}

int not_operkier(int nOperKier) {
    if (nOperKier == 1) return 2;
    if (nOperKier == 3) return 4;
    return nOperKier - 1;
}

}  // namespace stock
