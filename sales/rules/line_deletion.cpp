// The deletion of a line of the sales document under edit (DEL_POZ_SP) with everything the
// line holds elsewhere: the stock it took off, its packaging, its linked goods, its share of
// the header discount and of the VAT totals, its additional data and its GTU mark. The stock
// is given back first, so that a failed give-back leaves everything else as it was. The only
// line of the work table, or a line the caller asks to keep, is emptied in place instead.
#include "documents/kinds_choice.h"
#include "goods/goods.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/linked_goods.h"
#include "sales/rules/others.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "stock/stock.h"
#include "tax/tax.h"

using namespace platform;

namespace sales {

namespace {

bool oss_document() {
    const Value* kraj = memvar::find("os_panstwo");
    return kraj && kraj->is_char() && !alltrim(kraj->str()).empty();
}

void refresh_vat() {
    Value* new_stawki = memvar::find("new_stawki");
    Value own;
    tax::vat::daj_fast_vat(totals_kind(), Value(true), memvar::value("tab_fast"),
                           memvar::value("old_stawki"), new_stawki ? *new_stawki : own);
}

// The line's stock taken off while editing, given back (direction 3: the line leaves the
// document). The stock table's semaphores are released whatever the result.
bool give_back_stock(db::WorkArea& t, bool lock) {
    if (memvar::log("czy_oferta") || memvar::log("czy_zamowienie") ||
        db::field_text(t, "grupa") == "u" || memvar::log("no_stany") ||
        memvar::text("_typ") == "nic" || db::field_value(t, "czy_recep").as_log())
        return true;
    stock::ZdjZapiszArgs z;
    z.cOperacja = memvar::text("_typ");
    z.nOperKier = 3;
    z.cMater = db::field_text(t, "material");
    z.nMag = static_cast<int>(db::field_num(t, "magazyn"));
    z.nCena = stock::stanmag_cena(db::field_num(t, "cena"));
    z.nilPocz = z.nilStara = db::field_num(t, "old_ilosc");
    z.nilNowa = db::field_num(t, "ilosc");
    z.lLock = lock;
    z.lSemafor = true;
    db::WorkArea& m = stock::stan_mag();
    db::AreaGuard g(m.number());
    const bool ok = stock::zdj_zapisz(z);
    db::semaf_f(true);
    return ok;
}

// The key the save uses to find a deleted line: goods, price (13.2) and warehouse (3).
void remember_deleted(db::WorkArea& t) {
    if (!memvar::log("czy_edycja")) return;
    const std::string key = padr(db::field_text(t, "material"), 13) +
                            str(db::field_num(t, "cena"), 13, 2) +
                            str(db::field_num(t, "magazyn"), 3);
    memvar::assign("kasowane", Value(memvar::text("kasowane") + key));
}

void remove_gtu() {
    Value* gtu = memvar::find("_oz_tow_gtu");
    if (gtu) goods::above::usun_gtu(*gtu);
}

void remove_linked(db::WorkArea& t, bool keep_tab_fast) {
    Value* tab = memvar::find("tab_fast");
    const Value copy = tab && tab->is_array() ? Value::array(tab->arr()) : Value();
    int mode = 1;
    packaging::del_powiaz(mode, t.recno(), false);
    if (keep_tab_fast && tab) *tab = copy;
    db::areas().select_area(t.number());
}

// A document total less the line's value of it, rounded to the cent.
double totals_without_line(db::WorkArea& t, const char* total, const char* field) {
    return memvar::num(total) - e_round(db::field_num(t, field), 2);
}

std::string ordinal() {
    return str(l_p(), 5);
}

}  // namespace

bool del_poz_sp(bool bez_kasowania, bool powiazane) {
    db::WorkArea* found = db::areas().find("tymczas");
    if (!found) throw RuntimeError("DEL_POZ_SP", "the work table TYMCZAS is not open");
    db::WorkArea& t = *found;
    const bool oss = oss_document();
    Value tab = Value::array(
        {Value(db::field_num(t, "wartosc_p"), 15, 2), Value(db::field_num(t, "kw_podatku"), 15, 2),
         oss ? db::field_value(t, "id_st_oss") : db::field_value(t, "vat_symbol"),
         Value(db::field_text(t, "grupa") == "u" ? "U" : "D")});
    memvar::assign("tab_fast", tab);
    db::areas().select_area(t.number());
    const bool main_line = db::field_text(t, "powtyp") == "G";

    if (documents::moj_eof() == 1 || bez_kasowania) {
        if (!give_back_stock(t, !bez_kasowania)) return false;
        const Value f = memvar::value("_faktura");
        packaging::op_zdj_zw(db::field_num(t, "ilosc"), 0, f.is_num() && f.num() == 11,
                             memvar::log("_czy_vat"), Value(), false);
        if (memvar::num("_bonifik_n") != 0) del_bon_poz();
        remember_deleted(t);
        remove_gtu();
        // The document's totals without the line: nothing when it is the only line; else the
        // other lines' values stay (a non-invoiced sale keeps its totals running, the VAT
        // structure below does not give them back).
        const bool only = documents::moj_eof() == 1;
        const double wart = only ? 0 : totals_without_line(t, "global_wart", "wartosc_p");
        const double podat = only ? 0 : totals_without_line(t, "global_podat", "kw_podatku");
        for (const char* name : {"jm", "grupa", "material", "nr_pow"})
            db::put_field(t, name, Value(std::string()));
        for (const char* name :
             {"wart_obl", "bon_proc", "bonifik_p", "wartosc_p", "wart_brut", "r_netto",
              "old_kw_pod", "kw_podatku", "magazyn", "mag_new", "ilosc", "old_ilosc", "cena",
              "cena_sp", "cena_pobon", "old_cw", "il_opak_zw"})
            if (db::has_field(t, name)) db::put_field(t, name, Value(0.0));
        memvar::assign("global_wart", Value(wart, 15, 2));
        memvar::assign("global_podat", Value(podat, 15, 2));
        refresh_vat();
        db::put_field(t, "vat_symbol", Value(" "));
        if (powiazane && main_line) remove_linked(t, true);
        goods::pdoddelpoz("", ordinal(), false);
        return true;
    }

    if (db::field_text(t, "powtyp") == "W") {
        if (!tk::decyzja(true, Value("Czy mimo to chcesz go usuna`c?"), 0, 0,
                         Value::array({Value("Kasowany towar mox`e byc` towarem wspo`lnym dla"),
                                       Value("kilku towaro`w z nim powia`zanych.")})))
            return false;
        packaging::del_wspolne();
    }
    if (!give_back_stock(t, true)) return false;
    if (main_line) remove_linked(t, powiazane);
    if (memvar::log("czy_pelu") &&
        memvar::text("sp_dokpelu").find(memvar::text("_dokument")) != std::string::npos)
        packaging::pelu_op_del();
    else
        packaging::op_zdj_zw(db::field_num(t, "ilosc"), 0, false, memvar::log("_czy_vat"), Value(),
                             false);
    memvar::assign("global_wart", Value(totals_without_line(t, "global_wart", "wartosc_p"), 15, 2));
    memvar::assign("global_podat",
                   Value(totals_without_line(t, "global_podat", "kw_podatku"), 15, 2));
    if (memvar::num("_bonifik_n") != 0) del_bon_poz();
    remember_deleted(t);
    Value& fast = memvar::get("tab_fast");
    fast.at(1) = Value(fast.at(1).num() * 2, 15, 2);
    fast.at(2) = Value(fast.at(2).num() * 2, 15, 2);
    refresh_vat();
    goods::pdoddelpoz("", ordinal(), true);
    remove_gtu();
    db::areas().select_area(t.number());
    t.delete_record();
    return true;
}

namespace {
const expr::Registrar reg_del_poz_sp("DEL_POZ_SP", [](expr::Args& a) {
    return Value(del_poz_sp(a[0].as_log(false), a[1].as_log(true)));
});
}  // namespace

}  // namespace sales
