// Z_OK_ILOSC: the check an item's quantity passes before a warehouse document accepts it, and
// the booking that follows: negative and zero quantities refused, a stocktaking item valued,
// reserved quantities and minimum stock guarded, the new quantity checked against the free
// stock of the goods card or the item's lot (the largest or smallest allowed quantity offered),
// and the change of free stock taken off (zdjety) for the time of editing, a move booked on both
// warehouses.
//
// Every exit restores STAN_MAG where the check left it and ends every section of the stock
// semaphore the check opened (a guard object, so an exception gives it back as well).
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "documents/checks_documents.h"
#include "goods/goods.h"
#include "orders/orders.h"
#include "packaging/packaging.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "stock/stock.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
using namespace save_detail;

namespace {

constexpr double kValueLimit = 999999999999.99;

std::string key_of(const char* filt, const std::string& material, std::optional<double> cena,
                   int magazyn) {
    return platform::text::_pl(T("p_przds") + T("p_zkld") + filt + platform::padr(material, 13) +
                               (cena ? platform::str(stock::po_den(*cena), 13, 2) : "") +
                               platform::str(magazyn, 3));
}

// The stock semaphore's sections opened by the check, all ended when it leaves.
class Semaphore {
  public:
    ~Semaphore() {
        if (taken_)
            if (db::WorkArea* s = db::areas().find("stan_mag")) {
                db::AreaGuard g(s->number());
                db::semaf_f(true);
            }
    }
    // BEZP_SEM_T on the current STAN_MAG record; false: every section is already ended.
    bool take() {
        db::AreaGuard g(area("stan_mag").number());
        const bool ok = stock::bezp_sem_t(true, true, true);
        taken_ = ok;
        return ok;
    }
    // Every section ended, before a question or message after which the check refuses the
    // quantity: nobody's answer keeps another station's save waiting on the card.
    void release() {
        if (!taken_) return;
        if (db::WorkArea* s = db::areas().find("stan_mag")) {
            db::AreaGuard g(s->number());
            db::semaf_f(true);
        }
        taken_ = false;
    }

  private:
    bool taken_ = false;
};

// STAN_MAG's order and record as the check keeps them (rek_mag, ord_mag).
struct Place {
    uint32_t rek = 0;
    int ord = 0;
    void keep(db::WorkArea& s) {
        rek = s.recno();
        ord = s.order_number();
    }
    void restore(db::WorkArea& s) const {
        s.set_order(ord);
        if (rek > 0) s.go_to(rek);
    }
};

// ZDJ_ILE_DOD with direction 1 over the row's start, the old and the new quantity.
// The part of a price correction's quantity that its lots move: a correction values the whole
// quantity corrected (all delivered, sold or not), while only what is still on hand goes from
// the lot of the price before the correction to the lot of the new price. now is the part the
// row holds (its il_analit), next the part the new quantity takes.
struct StockPart {
    double now = 0, next = 0;
};

double change(std::string_view kind, double start, double old_il, double nowa) {
    return stock::zdj_ile_dod(kind, Value(1), start, old_il, nowa);
}

void refuse_text(Value* cTextError, const char* text) {
    if (cTextError && text) *cTextError = Value(text);
}

// The five-line advice to set the taken-off quantities to zero.
void advice() {
    Value lines = Value::array();
    for (const char* l : {"Jes`li chcesz x`eby kontrola stano`w byl`a poprawna",
                          "Przejdz` do opcji:", "NARZE`DZIA/STANY MAGAZYNOWE/ZEROWANIE ZDJE`TYCH",
                          "i wykonaj:", "zerowanie ilos`ci zdje`tych z magazynu !"})
        lines.arr().push_back(Value(platform::padr(l, 47)));
    platform::tk::kom3(lines, 0, 0, 4);
}

// The issuing card's recipe, which the receiving card of a moved recipe product takes over.
struct MovedRecipe {
    bool is = false;  // a recipe product of the register with price history
    std::string sklad1;
    double typ_rec = 0;
};

// The receiving card of a move (under the table's lock): a recipe product's recipe lines copied
// under a new recipe number which the card takes with the recipe kind; with czyfiski 1 a new
// PLU number and fiscal name of its own and the issuing card's department; with czyfiski 2 the
// issuing card's PLU number, fiscal name and department, when both are free in the receiving
// warehouse; a new item's barcode.
void receiving_card(const ZOkIloscArgs& a, bool kod, double nplu, const Value& cnazwa_fis,
                    const Value& cdzial, MovedRecipe recipe) {
    db::WorkArea& s = area("stan_mag");
    const int mag_new = static_cast<int>(N("_mag_new"));
    db::KeepArea keep(&s, db::KeepArea::kOrder | db::KeepArea::kRecord);
    s.set_order(4);
    if (!s.seek(Value(key_of("11", T("_material"), std::nullopt, mag_new)))) {
        platform::tk::kom3(
            Value::array({Value("Brak towaru: " + platform::alltrim(T("_material")) +
                                " w magazynie: " + platform::alltrim(platform::str(mag_new, 3))),
                          Value("Przedmiot obrotu nie zostanie przepisany jako receptura !")}),
            0, 0, 3);
        return;
    }
    if (recipe.is && !kod) {
        const std::string there = platform::alltrim(db::field_text(s, "skladniki"));
        if (recipe.sklad1 == db::field_text(s, "skladniki") || there.empty()) {
            if (!stock::skl_rec_przep(recipe.sklad1))
                platform::tk::kom3(
                    Value("Przedmiot obrotu nie zostanie przepisany jako receptura !"), 0, 0, 3);
        }
        if (recipe.typ_rec > 0) {
            db::put_field(s, "typ_rec", Value(recipe.typ_rec));
            db::put_field(s, "skladniki", Value(recipe.sklad1));
            db::put_field(s, "imp_status", Value(db::get_import(false)));
            db::put_field(s, "stat_kwar", Value(""));
        }
    }
    const int plu_width = db::field_width(s, "plu");
    bool wrote = false;  // the card's fiscal data or barcode changed
    if (a.czyfiski == 1) {
        double nowy = nplu;
        goods::above::last_plu(nowy, mag_new, Value());
        db::put_field(s, "plu", Value(platform::str(nowy, plu_width, 0)));
        db::put_field(s, "nazwa_fis",
                      Value(goods::above::fisk_name(db::field_text(s, "nazwa_mat"), nowy, false,
                                                    Value(), Value(), mag_new, Value(), Value())));
        db::put_field(s, "dzial", cdzial);
        wrote = true;
    } else if (a.czyfiski == 2) {
        const bool was_open = db::areas().find("fisk_urz") != nullptr;
        if (was_open || db::_open_set("FISK_URZ", "S")) {
            const uint32_t rec = s.recno();
            if (goods::above::ok_fisk(true, rec, false, true, mag_new, Value(nplu)) &&
                goods::above::ok_fisk(false, rec, false, true, mag_new, cnazwa_fis)) {
                db::put_field(s, "plu", Value(platform::str(nplu, plu_width, 0)));
                db::put_field(s, "nazwa_fis", cnazwa_fis);
                db::put_field(s, "dzial", cdzial);
                wrote = true;
            }
            if (!was_open) db::_close_set("FISK_URZ");
        }
    }
    if (kod) {
        db::put_field(s, "kodpaskowy", a.kodNewTow);
        wrote = true;
    }
    // A changed card carries the change marks the exchanges of changed cards read.
    if (wrote) {
        db::put_field(s, "imp_status", Value(db::get_import(false)));
        db::put_field(s, "stat_kwar", Value(""));
    }
    s.table().flush_record();
}

// The components of the recipe item TYMCZAS stands on booked back from the quantity from_il
// to to_il (the table already locked): their rows in TYM_REC keep the quantity they held last,
// so a booking is taken back by booking the way back.
bool components_back(std::string_view kind, const std::string& material, int magazyn,
                     double start, double from_il, double to_il, double cena) {
    return stock::zdj_an_rec(kind, 1, material, magazyn, start, from_il, to_il, false, cena);
}

// A whole table locked for a booking (STAN_MAG, or the recipe lines a move copies), given back
// when released or on any way out, so that no station is left waiting on it.
class TableLock {
  public:
    explicit TableLock(db::WorkArea* w) : w_(w) {
        if (!w_) return;
        db::AreaGuard g(w_->number());
        held_ = db::_file_lock();
    }
    ~TableLock() { release(); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
    bool held() const { return held_; }
    void release() {
        if (!held_) return;
        held_ = false;
        db::AreaGuard g(w_->number());
        db::_db_unlock(0);
    }

  private:
    db::WorkArea* w_;
    bool held_ = false;
};

// The receipt of a recipe product: its components issued and the product booked under one lock
// of the table; a failed booking of the product takes the components back. With the real value
// of its components the product may be revalued: the item's earlier booking at the old price is
// taken back to its stored quantity and the product booked at the new price from there.
// take_back receives what gives the booking back, should a later step refuse the quantity.
bool book_recipe_receipt(const ZOkIloscArgs& a, double start, std::function<bool()>& take_back) {
    db::WorkArea& s = area("stan_mag");
    const std::string material = db::field_text(s, "material");
    const int magazyn = static_cast<int>(db::field_num(s, "magazyn"));
    const double il = N("_ilosc");
    const std::string kind = T("_typ");
    // ZDJ_ZAP1 of the product under the table's lock: the receipt asks whether to change the
    // sale prices when zm_ceny; a purchase or an internal receipt writes the item's remarks.
    auto zap1 = [=, &a](int dir, double cena, double stara, double nowa, bool zm_ceny) {
        stock::ZdjZap1Args z;
        z.cOperacja = kind;
        z.nOperKier = dir;
        z.cMater = material;
        z.nMag = magazyn;
        z.nCena = cena;
        z.nilPocz = start;
        z.nilStara = stara;
        z.nilNowa = nowa;
        z.lLock = false;
        z.lZmCeny = zm_ceny;
        z.cUwagi = Value(a.uw);
        z.lUsuwacUwagi = code_in(T("operacja"), "3|4");
        z.PokazCeny = L("spr_upr_08");
        return stock::zdj_zap1(z);
    };
    TableLock lock(&s);
    if (!lock.held()) {
        refuse_text(a.cTextError, "nie wykonana blokada bazy");
        return false;
    }
    if (!stock::zdj_an_rec("rozchod_wew", 1, material, magazyn, start, a.old_il, il, false, 0)) {
        lock.release();
        advice();
        refuse_text(a.cTextError, "blad rezerwacji ilosci zdjetch");
        return false;
    }
    // The real production cost: the product revalued from the lots its components take.
    const double old_cena = N("_cena");
    double new_cena = old_cena;
    bool price_changed = false;
    if (a.rec_rzecz == 1) {
        double value = 0;
        wart_rec(value, material, magazyn);
        const double unit = il != 0 ? platform::e_round(value / il, 2) : 0;
        if (unit != 0) {
            new_cena = unit;
            price_changed = unit != db::field_num(area("tymczas"), "cena");
            // What the item held at the old price (from its stored quantity to the quantity it
            // had) is given back before it is held at the new one.
            if (price_changed && !a.czy_new && !zap1(2, old_cena, start, a.old_il, false)) {
                if (!components_back("rozchod_wew", material, magazyn, start, il, a.old_il, 0))
                    advice();
                lock.release();
                refuse_text(a.cTextError, "blad rezerwacji ilosci zdjetych");
                return false;
            }
        } else {
            platform::tk::kom3(
                Value::array({Value("Wyliczona, rzeczywista wartos`c` receptury wynosi zero."),
                              Value("Jest to wartos`c` niedozwolona!"),
                              Value("Jako wartos`c` zostanie przyje`ta cena wprowadzona"),
                              Value("przez ux`ytkownika lub poprzednio wyliczona.")}),
                0, 0, 0);
        }
    }
    // At a new price the item is booked afresh from its stored quantity.
    if (!zap1(1, new_cena, price_changed ? start : a.old_il, il, true)) {
        // The old price's holding put back as it was before the revaluation took it back.
        if (price_changed && !a.czy_new && !zap1(1, old_cena, start, a.old_il, false)) {
            lock.release();
            advice();
            refuse_text(a.cTextError, "blad rezerwacji ilosci zdjetych");
            return false;
        }
        if (!components_back("rozchod_wew", material, magazyn, start, il, a.old_il, 0)) advice();
        lock.release();
        refuse_text(a.cTextError, "blad rezerwacji ilosci zdjetych");
        return false;
    }
    set("_cena", Value(new_cena));
    if (mv::find("_cena_tabu")) set("_cena_tabu", Value(stock::po_den(N("_cena"))));
    lock.release();
    // Given back in the reverse order, under the table's lock: the product at its new price, its
    // holding at the old price put back, the lot shares the costing held off, the components,
    // and the price the item had.
    const double q = price_changed ? start : a.old_il;
    const bool costed = a.rec_rzecz == 1;
    take_back = [=, &a, &s] {
        TableLock again(&s);
        if (!again.held()) return false;
        bool ok = zap1(2, new_cena, q, il, false);
        if (ok && price_changed && !a.czy_new) ok = zap1(1, old_cena, start, a.old_il, false);
        if (ok && costed) ok = wart_rec_back(material, magazyn);
        ok = ok && components_back("rozchod_wew", material, magazyn, start, il, a.old_il, 0);
        again.release();
        if (ok) {
            set("_cena", Value(old_cena));
            if (mv::find("_cena_tabu")) set("_cena_tabu", Value(stock::po_den(old_cena)));
        }
        return ok;
    };
    return true;
}

// The booking step: the change taken off stock for the item (the card STAN_MAG stands on).
// take_back receives what gives the booking back, should a later step refuse the quantity.
bool book(const ZOkIloscArgs& a, double start, std::function<bool()>& take_back,
          const StockPart& part) {
    db::WorkArea& s = area("stan_mag");
    const std::string op = T("operacja");
    const std::string material = db::field_text(s, "material");
    const int magazyn = static_cast<int>(db::field_num(s, "magazyn"));
    const double il = N("_ilosc");
    const bool zamow = L("lZamow");
    // The item's own booking (own) offers the change of the sale prices on a receipt and writes
    // the remarks of a purchase or an internal receipt; a move's two bookings do neither.
    // A move's receipt (rec) finds or makes the receiving records; the card it makes takes the
    // issuing card's recipe only for a recipe item whose recipe goes over with it.
    auto zap1 = [=, &a](const std::string& kind, int dir, std::optional<int> mag_new, bool lock,
                        bool own = false, std::optional<bool> rec = std::nullopt) {
        stock::ZdjZap1Args z;
        z.cOperacja = kind;
        z.nOperKier = dir;
        z.cMater = material;
        z.nMag = magazyn;
        z.nMagNew = mag_new;
        z.nCena = N("_cena");
        z.nilPocz = start;
        z.nilStara = a.old_il;
        z.nilNowa = il;
        z.lLock = lock;
        z.cUwagi = Value(a.uw);
        z.lZmCeny = own;
        z.lUsuwacUwagi = own && code_in(op, "3|4");
        z.PokazCeny = L("spr_upr_08");
        if (rec) {
            z.lDodRec = Value(*rec);
            z.lDodRek = Value(true);
        }
        return stock::zdj_zap1(z);
    };
    if (op != "8") {
        if (ok_recepta("Pw", op) && L("jest_tym_rec") && a.tym_czyrec)
            return book_recipe_receipt(a, start, take_back);
        const bool rise = op == "5a" || op == "5b";
        if ((rise || (L("sp_ceny") && code_in(op, "4|5") && op.size() == 1)) && !zamow) {
            stock::ZdjZapiszArgs z;
            z.cOperacja = rise ? "rozchod_wew" : T("_typ");
            z.nOperKier = 1;
            z.cMater = material;
            z.nMag = magazyn;
            z.nCena = rise ? N("_cena_bez") : N("_cena");
            z.nilPocz = start;
            z.nilStara = rise ? part.now : a.old_il;
            z.nilNowa = rise ? part.next : il;
            z.lLock = true;
            z.lCzyZmCeny = rise;
            z.lZmCSp = T("_typ") == "przychod";
            z.cUwagi = Value(a.uw);
            z.lUsuwacUwagi = code_in(op, "3|4");
            if (!stock::zdj_zapisz(z)) {
                refuse_text(a.cTextError, "blad rezerwacji ilosci zdjetych");
                return false;
            }
            // The row keeps the part of a correction its lots now hold for it.
            db::WorkArea& tym = area("tymczas");
            if (rise) db::put_field(tym, "il_analit", Value(part.next));
            // Given back without asking again or touching the remarks.
            take_back = [z, rise, part, &tym]() mutable {
                z.nOperKier = 2;
                z.lZmCSp = false;
                z.lUsuwacUwagi = false;
                if (!stock::zdj_zapisz(z)) return false;
                if (rise) db::put_field(tym, "il_analit", Value(part.now));
                return true;
            };
            return true;
        }
        if (zamow) {
            take_back = [] { return true; };
            return true;
        }
        // The components of an issued recipe product come back into stock with it, booked with
        // the product under one lock of the table.
        const bool components = ok_recepta("Ww", op) && L("jest_tym_rec") && a.tym_czyrec;
        TableLock lock(components ? &s : nullptr);
        if (components) {
            if (!lock.held()) {
                refuse_text(a.cTextError, "nie wykonana blokada bazy");
                return false;
            }
            if (!stock::zdj_an_rec("przychod", 1, material, magazyn, start, a.old_il, il, false,
                                   N("_cena"))) {
                lock.release();
                advice();
                refuse_text(a.cTextError, "blad rezerwacji ilosci zdjetych");
                return false;
            }
        }
        if (!zap1(T("_typ"), 1, std::nullopt, !components, true)) {
            if (components &&
                !components_back("przychod", material, magazyn, start, il, a.old_il, N("_cena")))
                advice();
            lock.release();
            advice();
            refuse_text(a.cTextError, "blad rezerwacji ilosci zdjetych");
            return false;
        }
        lock.release();
        const std::string typ = T("_typ");
        const double cena = N("_cena");
        take_back = [=, &s] {
            if (!components) return zap1(typ, 2, std::nullopt, true);
            TableLock again(&s);
            if (!again.held()) return false;
            return zap1(typ, 2, std::nullopt, false) &&
                   components_back("przychod", material, magazyn, start, il, a.old_il, cena);
        };
        return true;
    }
    // A move: the issue from the item's warehouse and the receipt into _mag_new, under the
    // table's lock (and, for a recipe product, the lock of the recipe lines, which are copied).
    MovedRecipe recipe;
    recipe.is = a.tym_czyrec && !L("sp_ceny");
    db::WorkArea* skl = recipe.is ? db::areas().find("skladnik") : nullptr;
    TableLock stock_lock(&s);
    if (!stock_lock.held()) {
        refuse_text(a.cTextError, "nie wykonana blokada bazy");
        return false;
    }
    TableLock lines_lock(skl);
    if (skl && !lines_lock.held()) {
        refuse_text(a.cTextError, "nie wykonana blokada bazy");
        return false;
    }
    if (recipe.is) {
        recipe.sklad1 = db::field_text(s, "skladniki");
        recipe.typ_rec = db::field_num(s, "typ_rec");
    }
    // The issuing card's fiscal data, which the receiving card may take over.
    const double nplu = platform::val(platform::alltrim(db::field_text(s, "plu")));
    const Value cnazwa_fis = db::field_value(s, "nazwa_fis");
    const Value cdzial = db::field_value(s, "dzial");
    bool zwrot = true;
    if (!zap1("rozchod_wew", 1, std::nullopt, false)) {
        refuse_text(a.cTextError, "blad rezerwacji ilosci zdjetych");
        zwrot = false;
    } else if (!zap1("przychod", 1, static_cast<int>(N("_mag_new")), false, false,
                     recipe.typ_rec > 0)) {
        // The receipt failed: the issue is taken back, and the quantity refused either way.
        if (!zap1("rozchod_wew", 2, std::nullopt, false)) advice();
        refuse_text(a.cTextError, "blad rezerwacji ilosci zdjetych");
        zwrot = false;
    } else {
        const bool kod =
            a.czy_new && a.kodNewTow.is_char() && !platform::alltrim(a.kodNewTow.str()).empty();
        if (recipe.is || a.czyfiski > 0 || kod)
            receiving_card(a, kod, nplu, cnazwa_fis, cdzial, recipe);
    }
    stock_lock.release();
    lines_lock.release();
    // Both sides given back under the table's lock; the receiving card keeps what it was given.
    if (zwrot)
        take_back = [=, &s] {
            TableLock again(&s);
            if (!again.held()) return false;
            return zap1("przychod", 2, static_cast<int>(N("_mag_new")), false) &&
                   zap1("rozchod_wew", 2, std::nullopt, false);
        };
    return zwrot;
}

}  // namespace

bool z_ok_ilosc(ZOkIloscArgs& a) {
    db::WorkArea& s = area("stan_mag");
    db::WorkArea& tym = area("tymczas");
    const std::string op = T("operacja");
    const bool unattended = a.cTextError != nullptr;
    // Step 1.
    platform::tk::GetPtr obj;
    Value Iilosc;
    if (a.lValid) {
        obj = platform::tk::getactive();
        if (obj) Iilosc = obj->var_get();
    }
    mv::PrivateScope scope;
    scope.declare("ta_wart", Value(0));
    if (const Value* inw = mv::find("czy_inw"); !inw || !inw->is_log())
        set("czy_inw", Value(false));
    // Step 2.
    const int key = platform::term::lastkey();
    if (key != 13 && key != 23 && !platform::tk::k_close(key) && !unattended) return false;
    const double il = N("_ilosc");
    // Step 3.
    if (il < 0 && op != "10") {
        platform::tk::kom3(Value("Pole \"ILOS`C`\" nie mox`e byc` ujemne !"), 0, 0, 3);
        refuse_text(a.cTextError, "ujemna ilosc !");
        return false;
    }
    // Step 4.
    if (L("czy_inw")) {
        const double w = platform::e_round(il * stock::stanmag_cena(), 2);
        if (w > kValueLimit) {
            platform::tk::kom3(Value("Przekroczony zakres pola. Zapis niemox`liwy !"));
            refuse_text(a.cTextError, "przekroczony zaklres pola !");
            return false;
        }
        db::put_field(tym, "wartosc_p", Value(w));
        return true;
    }
    // Step 5.
    if (il == 0) {
        platform::tk::kom3(Value("Pole ILOS`C` nie mox`e byc` ro`wne zero !"), 0, 0, 3);
        refuse_text(a.cTextError, "Ilosc rowna ZERO !");
        return false;
    }
    // Step 6.
    if (a.tym_czyrec && op == "1" && std::fmod(il, 1.0) > 0)
        platform::tk::kom3(
            Value::array({Value("Wprowadzono niecal`kowita` ilos`c` dla receptury."), Value(""),
                          Value("Mox`e to spowodowac` niezgodnos`c` wartos`ci receptury"),
                          Value("z wyliczana` wartos`cia` skl`adniko`w !")}),
            0, 0, 0);
    const double start = db::field_num(tym, "old_ilosc");
    const bool service = T("_grupa") == "u";
    const bool receipt_op = code_in(op, "234") && op.size() == 1;
    // Step 7.
    double ile_zdj = 0, ile_zdj_n = 0;
    if (!service && !L("lZamow")) {
        ile_zdj = change(receipt_op ? "przychod" : "rozchod_wew", start, a.old_il, il);
        if (op == "8" && ile_zdj >= 0) ile_zdj_n = change("przychod", start, a.old_il, il);
    }
    const bool existing = tym.recno() <= static_cast<uint32_t>(N("ostat_stary"));
    Semaphore semaphore;
    // Step 8.
    Place place;
    place.keep(s);
    s.set_order(4);
    auto leave = [&](const char* text) {
        place.restore(s);
        select(tym);
        refuse_text(a.cTextError, text);
        return false;
    };
    // Step 9.
    if (!L("sp_ceny")) {
        if (!s.seek(Value(
                key_of("11", T("_material"), std::nullopt, static_cast<int>(N("_magazyn")))))) {
            platform::tk::kom3(
                Value::array({Value("Brak rekordu syntetycznego dla towaru " +
                                    platform::alltrim(T("_material"))),
                              Value("w magazynie " + platform::str(N("_magazyn"), 3))}),
                0, 0, 0);
            return leave("brak towaru w magazynie");
        }
    } else {
        s.go_to(place.rek);
    }
    const bool kontrol = L("sp_kontrol");
    const bool issue_op = code_in(op, "158") && op.size() == 1;
    // Step 10.
    if (kontrol && op != "5c" && (issue_op || (op == "4" && existing))) {
        if (!semaphore.take()) return leave("blad blokady semaforowej");
        select(s);
        // The question waits with the card given back; the card is read again under it after.
        const uint32_t card = s.recno();
        const double zdj = ile_zdj < 0 ? ile_zdj : ile_zdj_n;
        const orders::HeldCard card_around{[&] { semaphore.release(); },
                                           [&]() -> std::optional<double> {
                                               s.go_to(card);
                                               if (!semaphore.take()) return std::nullopt;
                                               select(s);
                                               return zdj;
                                           }};
        if (!orders::ok_rezerwacja(il, op == "4" ? 0 : a.old_il, zdj, false, 0, false,
                                   &card_around))
            return leave("blad rezerwacji towaru");
    }
    // Step 11: the minimum stock (warnings only).
    if (kontrol && (issue_op || (receipt_op && existing)) && L("sp_minim") && !L("lZamow")) {
        if (!semaphore.take()) return leave("blad blokady semaforowej");
        select(s);
        const double wolne = stock::il_mat_dost();
        const double minimum = db::field_num(s, "minimum");
        // A warning waits for the operator with the cards given back, taken again after it on
        // the card the check stands on (the free stock is read again under them below).
        bool warned = false;
        if (issue_op && wolne + ile_zdj < minimum) {
            semaphore.release();
            documents::kom3min(
                db::field_value(s, "material"), db::field_value(s, "magazyn"), Value(),
                db::field_value(s, "jm"), Value(minimum - (wolne + ile_zdj)), Value(minimum),
                Value(il), existing ? Value() : Value(start),
                Value(existing ? wolne + a.old_il : wolne + db::field_num(tym, "ilosc") - start));
            if (!semaphore.take()) return leave("blad blokady semaforowej");
        }
        const bool cards = L("sp_ceny");
        if (cards) place.restore(s);
        // An existing receipt lowered, or an existing move changed, may take the receiving card
        // below its minimum: the card of the price without price history, the goods card of
        // the receiving warehouse for a move.
        if (existing && code_in(op, "2348") && op.size() == 1) {
            bool ok_rek_mag = true;
            const bool move = op == "8";
            if (move) ile_zdj = change("przychod", start, a.old_il, il);
            const bool seek = cards || move;
            if (seek) {
                place.keep(s);
                s.set_order(cards ? 2 : 4);
                const int mag = static_cast<int>(N(move ? "_mag_new" : "_magazyn"));
                if (!s.seek(Value(key_of("11", T("_material"),
                                         cards ? std::optional<double>(a.spr_cenka) : std::nullopt,
                                         mag)))) {
                    // The message waits with the cards given back, taken again after it.
                    semaphore.release();
                    warned = true;
                    platform::tk::kom3(Value("Brak towaru " + platform::alltrim(T("_material")) +
                                             " w magazynie " + platform::str(mag, 3)),
                                       0, 0, 0);
                    ok_rek_mag = false;
                } else if (!semaphore.take()) {
                    return leave("blad blokady semaforowej");
                }
            }
            if (ok_rek_mag) {
                select(s);
                const double wolne_rec = stock::il_mat_dost();
                const double min_rec = db::field_num(s, "minimum");
                if (wolne_rec + ile_zdj < min_rec) {
                    semaphore.release();
                    warned = true;
                    documents::kom3min(
                        db::field_value(s, "material"), db::field_value(s, "magazyn"),
                        cards ? Value(a.spr_cenka) : Value(), db::field_value(s, "jm"),
                        Value(min_rec - (wolne_rec + ile_zdj)), Value(min_rec), Value(il),
                        Value(start), Value(wolne_rec + start - db::field_num(tym, "ilosc")));
                    if (seek && !semaphore.take()) {
                        place.restore(s);
                        return leave("blad blokady semaforowej");
                    }
                }
            }
            if (seek) place.restore(s);
            if (warned && !semaphore.take()) return leave("blad blokady semaforowej");
        }
    }
    // Step 12: the free stock.
    const bool correction = op == "5a" || op == "5b";
    StockPart part;
    if ((code_in(op, "15a5b5c8") && !receipt_op) || (receipt_op && existing && !L("lZamow"))) {
        double mag_ilosc = 0;
        if (!L("sp_ceny") && (!receipt_op || existing)) {
            const uint32_t old_rec = s.recno();
            const int ord_s = s.order_number();
            s.set_order(2);
            if (!s.seek(Value(
                    key_of("0 ", T("_material"), a.spr_cenka, static_cast<int>(N("_magazyn")))))) {
                semaphore.release();
                platform::tk::kom3(
                    Value::array(
                        {Value("W bazie STAN_MAG brak rekordu analitycznego dla towaru : " +
                               T("_material")),
                         Value(
                             " o cenie : " + platform::alltrim(platform::str(a.spr_cenka, 13, 2)) +
                             " w magazynie  " + platform::str(N("_magazyn"), 3))}),
                    0, 0, 3);
                s.set_order(ord_s);
                s.go_to(old_rec);
                select(tym);
                refuse_text(a.cTextError, "brak analityki !");
                return false;
            }
            if (!semaphore.take()) {
                s.set_order(ord_s);
                s.go_to(old_rec);
                select(tym);
                refuse_text(a.cTextError, "blad blokady semaforowej");
                return false;
            }
            select(s);
            // Every lot of the price: two received on two days hold its stock between them.
            mag_ilosc = stock::il_lots_dost();
            s.set_order(ord_s);
            s.go_to(old_rec);
            select(tym);
        } else {
            select(s);
            mag_ilosc = stock::il_mat_dost();
            select(tym);
        }
        ile_zdj =
            service ? 0 : change(receipt_op ? "przychod" : "rozchod_wew", start, a.old_il, il);
        if (correction) {
            // The lot gives the correction at most what it holds: its free stock, what the row
            // holds off it beyond its stored part, and the stored part the saved document moved.
            part.now = db::field_num(tym, "il_analit");
            const double lot = start + std::max(part.now - start, 0.0) + mag_ilosc;
            part.next = service ? il : std::min(il, std::max(lot, 0.0));
            ile_zdj = service ? 0 : change("rozchod_wew", start, part.now, part.next);
        }
        if (kontrol && !L("sp_uj_stan") && op != "5c") {
            auto offer = [&](double proposed, double field_value, const char* question,
                             const Value& lines) {
                semaphore.release();
                if (platform::tk::decyzja(true, Value(question), 0, 0, lines)) {
                    set("_ilosc", Value(proposed));
                    if (a.lValid && obj) {
                        obj->var_put(Value(field_value));
                        obj->update_buffer();
                    }
                }
            };
            if (receipt_op && existing) {
                if (-ile_zdj > mag_ilosc) {
                    if (!unattended)
                        offer(il - (mag_ilosc + ile_zdj), Iilosc.as_num() - (mag_ilosc + ile_zdj),
                              "Czy wpisac` minimalna` dozwolona` wartos`c` ?",
                              Value("Podana ilos`c` spowoduje obnix`enie stanu magazynowego "
                                    "ponix`ej zera !"));
                    return leave(unattended ? "brak na magazynie" : nullptr);
                }
            } else if (code_in(op, "15a5b8") && !receipt_op && !correction) {
                if (-ile_zdj > mag_ilosc) {
                    if (!unattended) {
                        semaphore.release();
                        if (mag_ilosc == 0 && a.old_il == 0)
                            platform::tk::kom3(
                                Value::array(
                                    {Value("Podana ilos`c` przewyx`sza stan magazynowy !"),
                                     Value("Aktualny stan na magazynie wynosi \"zero\" !")}),
                                0, 0, 3);
                        else
                            offer(il + ile_zdj + mag_ilosc, Iilosc.as_num() + ile_zdj + mag_ilosc,
                                  "Czy wpisac` maksymalna` wartos`c` ?",
                                  Value("Podana ilos`c` przewyx`sza stan magazynowy !"));
                    }
                    return leave(unattended ? "brak na magazynie" : nullptr);
                }
            }
            // The receiving side of a move of an existing item.
            if (op == "8" && existing) {
                place.keep(s);
                s.set_order(2);
                const bool history = !L("sp_ceny");
                const std::string mat = db::field_text(tym, "material");
                const int mag_new = static_cast<int>(N("_mag_new"));
                bool ok_rek_mag = true;
                if (!s.seek(Value(key_of(history ? "0 " : "11", mat, a.spr_cenka, mag_new)))) {
                    platform::tk::kom3(Value("Brak towaru " + platform::alltrim(mat) +
                                             " w magazynie " + platform::str(mag_new, 3)),
                                       0, 0, 0);
                    ok_rek_mag = false;
                } else {
                    if (!semaphore.take()) return leave("blad blokady semaforowej");
                    select(s);
                    double wolne = stock::il_mat_dost();
                    if (history)
                        wolne = std::min(wolne, stock::il_mat_dost(mat, mag_new, a.spr_cenka));
                    const double d = change("przychod", start, a.old_il, il);
                    if (-d > wolne) {
                        std::string first = "Towar: \"" + platform::alltrim(mat) +
                                            "\", magazyn: \"" +
                                            platform::alltrim(platform::str(mag_new, 3)) + "\"";
                        if (!history)
                            first += ", cena: \"" +
                                     platform::alltrim(platform::str(a.spr_cenka, 13, 2)) + "\"";
                        semaphore.release();
                        if (platform::tk::decyzja(
                                true, Value("Czy wpisac` minimalna` dozwolona` wartos`c` ?"), 0, 0,
                                Value::array({Value(first),
                                              Value("Podana ilos`c` spowoduje obnix`enie stanu "
                                                    "magazynowego ponix`ej zera !")})))
                            set("_ilosc", Value(il - (d + wolne)));
                        ok_rek_mag = false;
                    }
                }
                if (!ok_rek_mag) return leave("brak towaru w magazynie");
                place.restore(s);
            }
        }
    }
    // Step 13: the recipe's lines, and the free stock of its components.
    if (a.tym_czyrec && ok_recepta("RecWew", op)) {
        db::WorkArea& skl = area("skladnik");
        const std::string recipe = db::field_text(s, "skladniki");
        const std::string branch = T("p_przds") + T("p_zkld");
        if (!skl.seek(Value(platform::text::_pl(branch + recipe)))) {
            platform::tk::kom3(Value("Nie znaleziono skl`adniko`w receptury !"), 0, 0, 3);
            return leave("brak skladnika receptury");
        }
        if (kontrol && !L("sp_uj_stan")) {
            Place product;
            product.keep(s);
            s.set_order(4);
            auto back = [&](const char* text) {
                product.restore(s);
                return leave(text);
            };
            const bool new_issue = op == "1" && !existing;
            const bool booked = db::areas().find("tym_rec") != nullptr;
            for (; !skl.eof() && db::field_text(skl, "przeds") == T("p_przds") &&
                   db::field_text(skl, "zaklad") == T("p_zkld") &&
                   db::field_text(skl, "skladniki") == recipe;
                 skl.skip(1)) {
                const std::string comp = db::field_text(skl, "material");
                const int comp_mag = static_cast<int>(db::field_num(skl, "magazyn"));
                if (!s.seek(Value(key_of("11", comp, std::nullopt, comp_mag)))) {
                    platform::tk::kom3(
                        Value("Brak skl`adnika : " + comp +
                              " receptury na magazynie : " + platform::str(comp_mag, 3) + " !"),
                        0, 0, 3);
                    return back("brak skladnika receptury");
                }
                if (!semaphore.take()) return back("blad blokady semaforowej");
                const double per_unit = db::field_num(skl, "ilosc");
                const double zabrane = booked ? ilosc_zabrana() : 0;
                if (platform::alltrim(db::field_text(s, "grupa")) != "u" && !new_issue) {
                    const double do_zabr = per_unit * il;
                    select(s);
                    const double wolne = stock::il_mat_dost();
                    const bool shortage =
                        op == "1" ? wolne < zabrane - do_zabr : wolne < do_zabr - zabrane;
                    if (shortage) {
                        if (!unattended) {
                            const double d = per_unit == 0 ? 1 : per_unit;
                            const double limit =
                                op == "1" ? (zabrane - wolne) / d : (wolne + zabrane) / d;
                            semaphore.release();
                            platform::tk::kom3(
                                Value::array(
                                    {Value("Podana ilos`c` przewyx`sza stan magazynowy "
                                           "skl`adnika: " +
                                           platform::alltrim(comp) + " !"),
                                     Value(std::string(op == "1" ? "Minimalna" : "Maksymalna") +
                                           " ilos`c` dla pozycji : " +
                                           platform::alltrim(platform::str(limit, 13, 5)))}),
                                0, 0, 3);
                        }
                        return back(unattended ? "brak na magazynie" : nullptr);
                    }
                }
                // An issue item added during this editing has brought nothing into stock yet:
                // its components come in with the save, on lots of the split prices that may hold
                // nothing yet, so a change of its quantity needs nothing of them free.
            }
            product.restore(s);
            select(tym);
        }
    }
    // Step 14.
    const double ta_wart = platform::e_round(N("_ilosc") * N("_cena"), 2);
    set("ta_wart", Value(ta_wart));
    if (ta_wart > kValueLimit) {
        platform::tk::kom3(Value("Przekroczony zakres pola. Zapis niemox`liwy !"));
        return leave("przrekroczony zakres pola !");
    }
    // Step 15: the booking, on the item's card; the returnable packaging linked to the goods
    // follows the changed quantity.
    std::function<bool()> take_back;
    bool zwrot = book(a, start, take_back, part);
    if (zwrot && L("czy_opak") && L("ok_pow_op")) {
        zwrot = packaging::op_zdj_zw(a.old_il, N("_ilosc"), true, true, Value(), true,
                                     db::field_value(s, "material"), db::field_value(s, "magazyn"),
                                     L("sp_ceny") ? db::field_value(s, "cena") : Value());
        // A quantity refused holds nothing off: its booking is given back, so that the quantity
        // the operator confirms next is booked once from the same starting point.
        if (!zwrot && take_back && !take_back()) advice();
    }
    place.restore(s);
    select(tym);
    return zwrot;
}

bool z_ok_ilosc(double old_il, double spr_cenka, bool tym_czyrec, const std::string& uw,
                const Value& czy_new, const Value& rec_rzecz, const Value& czyfiski) {
    ZOkIloscArgs a;
    a.old_il = old_il;
    a.spr_cenka = spr_cenka;
    a.tym_czyrec = tym_czyrec;
    a.uw = uw;
    a.czy_new = czy_new.is_log() ? czy_new.log() : true;
    a.rec_rzecz = rec_rzecz.is_num() ? static_cast<int>(rec_rzecz.num()) : 0;
    a.czyfiski = czyfiski.is_num() ? static_cast<int>(czyfiski.num()) : 0;
    return z_ok_ilosc(a);
}

}  // namespace warehouse
