// FI_WRITE_ALL: an imported sales document written through the transaction journal, the
// unattended form of the sales editor's save: no print, no fiscal device, no export, no
// posting. Under the file locks of NAGLOWEK, POZYCJE and STAN_MAG and the record lock of the
// document's kind (taken in that order, given back on every way out, an exception included)
// a journal an interrupted save left is settled, the new journal gets the header, one line per
// row with a quantity and the stock movement of every row with its lot analysis, is marked
// complete and replayed. Before the mark nothing reaches the masters and a failure deletes the
// journal; after it a replay that does not finish leaves the journal for the recovery.
#include <string>

#include "documents/documents.h"
#include "documents/version_compare.h"
#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_sales.h"
#include "exchange/vxml/import_warehouse_state.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/raport.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "stock/journal/engine.h"
#include "stock/journal/journal.h"

namespace exchange {

using platform::Value;
namespace db = platform::db;
using namespace import_detail;

namespace {

void header_fields(bool foreign) {
    db::WorkArea& jn = area("TRANNAGL");
    const std::string w = platform::alltrim(T("_waluta"));
    put(jn, "przeds", V("p_przds"));
    put(jn, "zaklad", V("p_zkld"));
    put(jn, "dokument", V("_dokument"));
    put(jn, "numer", Value(platform::str(N("_nr_dowodu"), 6)));
    put(jn, "nr_dowodu", V("text_dowodu"));
    put(jn, "data_dok", V("_data_dok"));
    put(jn, "odnosnik", V("_odnosnik"));
    put(jn, "kontrahent", V("_kontrahent"));
    put(jn, "skrot", V("_skrot"));
    put(jn, "rodzaj_fa", V("_rodzaj_fa"));
    put(jn, "aktualny", Value(true));
    put(jn, "kol_ks", Value(N("_kol")));
    put(jn, "o_p_vat", Value(L("p_vat") ? "1" : "0"));
    put(jn, "uwagi_ks", V("__uwagi"));
    put(jn, "czy_nic", Value(T("_typ") == "nic"));
    put(jn, "dok_obcego", Value("  "));
    put(jn, "nr_obcego", V("kor_odn"));
    put(jn, "data_wst", Value(D("_data_wst")));
    put(jn, "waluta", Value(w.empty() ? std::string("PLN") : T("_waluta")));
    put(jn, "id_kurs",
        w.empty() || std::string("PLN,PLZ").find(w) != std::string::npos ? Value("")
                                                                         : V("_id_kurs"));
    put(jn, "bon_proc", Value(N("_bon_proc")));
    put(jn, "bonifik_n", Value(N("_bonifik_n")));
    put(jn, "forma_plat", Value(T("_forma_plat")));
    put(jn, "data_plat", Value(D("_data_plat")));
    put(jn, "uwagi", Value(T("_uwagi")));
    put(jn, "nr_zamow", Value(T("_nr_zamow")));
    put(jn, "platnik", Value(T("_platnik")));
    put(jn, "czy_zaop", Value(L("_czy_narzut") ? "T" : "N"));
    put(jn, "od_brutta", Value(!L("_czy_vat")));
    put(jn, "data_wpl", Value(D("_data_wpl")));
    const platform::Date obow = D("_data_obow");
    put(jn, "data_obow", Value(obow.empty() ? D("_data_dok") : obow));
    put(jn, "kurs_walut", Value(N("cena_sprzedazy"), 1, 0));
    put(jn, "data_zapl", Value(D("_data_zpl")));
    put(jn, "data_potw", Value(D("_data_potw")));
    put(jn, "stat_dok", Value(T("_stat_dok")));
    put(jn, "status", Value(N("_status"), 1, 0));
    if (N("_wtorny") > 0) put(jn, "wtorny", Value(N("_wtorny"), 1, 0));
    put(jn, "data_kontr", Value(D("_data_kont")));
    put(jn, "data_zakld", Value(D("_data_zakl")));
    put(jn, "czas", Value(platform::time_hhmmss()));
    put(jn, "operator", V("pikoperator"));
    put(jn, "data_dost", Value(D("_data_dost")));
    put(jn, "data_dpl", Value(D("_data_dpl")));
    if (V("_osoba").is_char()) put(jn, "osoba", V("_osoba"));
    const double wart = N("global_wart"), pod = N("global_podat");
    if (foreign) {
        put(jn, "wal_vat", Value(pod));
        put(jn, "wal_wart", Value(wart));
        // In złoty as the sales editor's save has them: each rate turned on its own.
        const sales::PlnTotals pln =
            sales::pln_header_totals(sales::rodzaj_vat(), wart, pod, 1, !L("_czy_vat"));
        put(jn, "kw_podatku", Value(pln.vat));
        put(jn, "wartosc", Value(pln.net));
    } else {
        put(jn, "kw_podatku", Value(pod));
        put(jn, "wartosc", Value(wart));
    }
    put(jn, "oz_tow_gtu", Value(T("_oz_tow_GTU")));
    put(jn, "oz_sw_mpp", Value(T("_oz_SW_MPP")));
    put(jn, "oz_dow_dok", Value(T("_oz_dow_dok")));
}

// The journal line of the current row; false when the append failed.
bool line_fields(bool foreign) {
    db::WorkArea& tym = area("tymczas");
    if (!stock::rek2tran("POZYCJE", stock::kOpAppend)) return false;
    db::WorkArea& jp = area("TRANPOZ");
    set("_nr_p", Value(N("_nr_p") + 1));
    const std::string nr = platform::str(N("_nr_p"), 5);
    put(jp, "data_dok", V("_data_dok"));
    put(jp, "przeds", V("p_przds"));
    put(jp, "zaklad", V("p_zkld"));
    put(jp, "odnosnik", V("_odnosnik"));
    for (const char* f : {"magazyn", "material", "ilosc", "cena", "ryczalt", "vat_symbol"})
        put(jp, f, db::field_value(tym, f));
    put(jp, "il_analit", Value(0));
    put(jp, "old_cw", Value(0));
    put(jp, "nr_poz", Value(nr));
    put(jp, "nr_poz_gl", Value(nr));
    const char* amounts[][2] = {{"cena_sp", "wcena_sp"},     {"cena_pobon", "wcena_pobo"},
                                {"wart_obl", "wwart_obl"},   {"bonifik_p", "wbonifik_p"},
                                {"wartosc_p", "wwartosc_p"}, {"kw_podatku", "wkw_podatk"}};
    for (const auto& a : amounts) {
        const double v = db::field_num(tym, a[0]);
        put(jp, a[0], Value(foreign ? documents::wal2zl(v) : v));
        if (foreign) put(jp, a[1], Value(v));
    }
    // A line's one-stop-shop rate goes with it whatever the document's currency.
    if (foreign || db::field_num(tym, "id_st_oss") > 0) {
        put(jp, "id_st_oss", db::field_value(tym, "id_st_oss"));
        put(jp, "old_st_oss", Value(0));
    }
    if (foreign) put(jp, "data_dost", Value(D("_data_dost")));
    put(jp, "old_vat", db::field_value(tym, "vat_symbol"));
    for (const char* f : {"bon_proc", "grupa", "nr_pow", "zamodn"})
        put(jp, f, db::field_value(tym, f));
    put(jp, "odl_vat", Value(" "));
    return true;
}

}  // namespace

namespace {
bool foreign_currency(const std::string& imp_wersja) {
    const std::string w = platform::alltrim(T("_waluta"));
    return por_str(imp_wersja, "33.02", ">=") && !w.empty() &&
           std::string("PLN,PLZ").find(w) == std::string::npos && N("_wart_kursu") > 0;
}
}  // namespace

bool foreign_document() {
    return foreign_currency(T("imp_wersja"));
}

bool fi_write_all(const std::string& imp_wersja) {
    db::WorkArea& tym = area("tymczas");
    const double nRekTym = tym.table().record_count();
    platform::memvar::PrivateScope scope;
    for (const char* n : {"rob_to", "akt_rekord", "ekr_", "bez_zapisu"}) scope.declare(n, Value());
    scope.declare("bez_naglowkow", Value(false));
    scope.declare("_nr_p", Value(0));
    scope.declare("do_ksiegi", Value(0));
    scope.declare("numer_ost", Value(0));
    scope.declare("starsza_il", Value(0));
    for (const char* n : {"_kw_0", "_kw_1", "_kw_2", "_kw_3", "_kw_4", "_kw_5"})
        scope.declare(n, Value(0));
    scope.declare("kor_odn", Value(std::string(15, ' ')));
    db::WorkArea& dok = area("dokument");
    {
        db::AreaGuard g(dok.number());
        dok.set_order(1);
        dok.seek(Value(branch_key() + T("_dokument")));
    }
    const uint32_t rek_dok = dok.recno();
    const bool foreign = foreign_currency(imp_wersja);
    bool lTrans = false;
    // Giving up: the journal of this save deleted (an incomplete one only), the rows the save
    // appended removed; the locks go with the guard.
    auto abandon = [&]() {
        const bool complete =
            db::areas().find("TRANNAGL") && stock::pokaz_wyk() >= stock::kStageComplete;
        stock::zamk_all1(Value(lTrans && !complete), Value(true), Value(false), Value(),
                         Value(nRekTym));
        return false;
    };
    SaveLocks locks;
    if (!locks.take()) return abandon();
    if (!stock::old_trans(V("p_przds"), Value(false))) return abandon();
    if (!stock::ok_all_ilosci(!L("no_stany"))) return abandon();
    if (!stock::zaloz_trans(Value(false))) return abandon();
    lTrans = true;
    try {
        select(area("stan_mag"));
        bool juz_jest = false;
        if (!stock::nagl2tran(stock::kOpAppend, T("_odnosnik"), juz_jest)) return abandon();
        select(area("naglowek"));
        set("_odnosnik", Value(documents::daj_new_odn()));
        if (platform::alltrim(T("_odnosnik")).empty()) return abandon();
        put(area("TRANNAGL"), "odnosnik", V("_odnosnik"));
        // Unattended: a number another station took meanwhile moves on to the next free one;
        // a window here would hold every master's lock until an operator answered it.
        sales::spr_n(false, Value(false), Value(), Value(true));
        select(area("naglowek"));
        header_fields(foreign);
        select(tym);
        {
            db::KeepArea keep(&tym, db::KeepArea::kOrder);
            tym.set_order(0);
            for (tym.go_top(); !tym.eof(); tym.skip()) {
                select(tym);
                if (db::field_num(tym, "mag_new") != 0) break;
                if (platform::alltrim(db::field_text(tym, "material")).empty()) continue;
                const bool with_quantity = db::field_num(tym, "ilosc") != 0;
                if (with_quantity) {
                    select(area("pozycje"));
                    if (!line_fields(foreign)) return abandon();
                }
                if (!L("no_stany")) {
                    select(tym);
                    stock::AktStTowArgs a;
                    if (!stock::akt_st_tow(T("_typ"), a)) return abandon();
                    if (with_quantity) {
                        db::WorkArea& jp = area("TRANPOZ");
                        stock::LotContext c;
                        c._operacja = T("_typ");
                        c._mater = db::field_text(jp, "material");
                        c._ilosc = db::field_num(jp, "ilosc");
                        c._mag = static_cast<int>(db::field_num(jp, "magazyn"));
                        c._odn = db::field_text(jp, "odnosnik");
                        c._czy_edycja = false;
                        c._n_p = db::field_text(jp, "nr_poz");
                        c._cena_s = db::field_num(jp, "cena_sp");
                        c._cena_pb = db::field_num(jp, "cena_pobon");
                        c._wart = db::field_num(jp, "wartosc_p");
                        c.gr_kontr = V("_gr_kontr");
                        c.czy_br = !L("_czy_vat");
                        c.st_vat = db::field_text(jp, "vat_symbol");
                        if (!stock::analiza_stanow(c)) return abandon();
                    }
                }
            }
        }
        stock::reserve_new_records();
        // The document's report field goes to disk before the mark that makes the document.
        if (!write_pending_report()) return abandon();
        if (!stock::zazn_wyk(stock::kStageComplete)) return abandon();
        // From here the document is the recovery's when the replay does not finish.
        set("jn_complete", Value(true));
        dok.go_to(rek_dok);
        const bool replayed = stock::wpisz_trans(V("p_przds"), Value(false), Value(), Value(),
                                                 Value(), V("_odnosnik"));
        set("byl_zapis", Value(replayed));
        if (!replayed) {
            stock::replay_interrupted_note();
            std::string o = fimp_opis(false, "Transakcja przerwana w trakcie zapisu");
            set("opisbledu", Value(o));
            stock::zamk_all1(Value(false), Value(true), Value(false), Value(), Value());
            return true;
        }
    } catch (...) {
        abandon();
        throw;
    }
    db::flush_all();
    db::_db_unlock(2);
    platform::fs::raport(6003, T("_dokument") + " Nr " + platform::alltrim(T("text_dowodu")) +
                                   " | Data dok.:" + platform::dtoc(D("_data_dok")));
    return true;
}

}  // namespace exchange
