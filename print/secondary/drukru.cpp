// DRUKRU: a secondary document recorded from a saved primary, then printed or its recording
// noted in the event log. The header data of the new document are set up from the primary's
// header as editor variables, reviewed by the operator in the additional-information window,
// and handed with the primary to the builder; the new reference comes back in the first
// argument ("" when nothing was made).
//
// NAGLOWEK, POZYCJE and DOKUMENT are left on the orders and records they had on entry, and the
// work area selected on entry is selected again; tables opened here are closed again.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "documents/adddata_window.h"
#include "documents/userfields.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "print/print.h"
#include "print/secondary/secondary.h"
#include "sales/sales.h"

namespace print {

using namespace platform;

namespace {

constexpr int kEvent = 8510;

db::WorkArea& open_area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("DRUKRU", std::string(alias) + " is not open");
    return *w;
}

// The settings file of the document formats: its variables (fx_ilosc, fx_hash1 ...) become
// privates of the scope; publics of the same names are left as they were.
void restore_format_settings(memvar::PrivateScope& scope) {
    const std::string mem = db::przeds_path() + "/" + fmemorxpf("faktury.mem");
    if (!std::filesystem::exists(mem)) return;
    std::vector<std::pair<std::string, Value>> publics;
    memvar::for_each_public(
        "*", [&publics](const std::string& n, Value& v) { publics.emplace_back(n, v); });
    const MemRestoreResult r = restore_memvars(mem, false);
    for (const std::string& name : r.restored) {
        Value v = memvar::value(name);
        memvar::release_publics(name);
        scope.declare(name, v);
        for (const auto& [n, before] : publics)
            if (n == name) memvar::declare_public(n) = before;
    }
}

void drukru_real(Value& org_odn, const Value& sym_dok_in, const Value& osoba_upr,
                 const Value& czy_druk_in, const Value& czy_par_wt_in, const Value& ckontr,
                 const Value& npar_zal, const Value& lwtor_zwr, const Value& ldok_kauc) {
    const int selected = db::areas().current_area();
    std::string to_close;
    for (const char* t : {"POZ_FAKT", "PLATNOSC", "KONTRAHE", "ZAKLAD"})
        if (!db::_test_open(t)) {
            to_close = t;
            break;
        }
    db::WorkArea& nag = open_area("naglowek");
    db::WorkArea& poz = open_area("pozycje");
    db::WorkArea& dok = open_area("dokument");
    std::string result;
    {
        db::KeepArea keep_n(&nag, db::KeepArea::kOrderRecord);
        db::KeepArea keep_p(&poz, db::KeepArea::kOrderRecord);
        db::KeepArea keep_d(&dok, db::KeepArea::kOrderRecord);
        nag.set_order(3);
        poz.set_order(1);
        dok.set_order(1);
        const bool kontrahe_open = db::_test_open("KONTRAHE");
        memvar::PrivateScope scope;
        scope.declare("_odnosnik", Value(""));
        scope.declare("zn");
        const bool czy_druk = czy_druk_in.as_log(true);
        const bool czy_par_wt = czy_par_wt_in.as_log(false);
        const std::string org = org_odn.as_str();
        const std::string sym_dok = sym_dok_in.as_str();
        const std::string branch = suite::branch_key();
        nag.seek(Value(branch + org));
        dok.seek(Value(branch + sym_dok));
        auto h = [&nag](const char* f) { return db::record_field(nag, f); };
        const Value data_dok = h("data_dok");
        scope.declare("_forma_plat", h("forma_plat"));
        for (const char* v : {"_data_dok", "_data_plat", "_data_wpl", "_data_wst"})
            scope.declare(v, data_dok);
        scope.declare("_rodzaj_fa", db::record_field(dok, "rodz_fa"));
        scope.declare("_nr_zamow", h("nr_zamow"));
        scope.declare("_skr_plat", Value(""));
        scope.declare("_uwagi", h("uwagi"));
        const Value* outer_uwagi = memvar::find("__uwagi");
        scope.declare("__uwagi",
                      outer_uwagi && outer_uwagi->is_char() ? *outer_uwagi : h("uwagi_ks"));
        scope.declare("_osoba", osoba_upr);
        scope.declare("_dokument", Value(sym_dok));
        scope.declare("_data_zpl", data_dok);
        scope.declare("_data_potw");
        scope.declare("_stat_dok", Value("    "));
        scope.declare("_faktura", Value(1.0));
        scope.declare("f_zalicz", Value(false));
        scope.declare("_data_dost", Value(Date{}));
        scope.declare("_oz_tow_GTU", h("oz_tow_gtu"));
        scope.declare("_oz_SW_MPP", Value(""));
        scope.declare("_oz_dow_dok", Value(""));
        scope.declare("_znacz_ksef", Value("   "));
        if (!dok.eof() && db::field_text(dok, "fiskalny") == "0") {
            memvar::assign("_oz_SW_MPP", db::field_value(dok, "oz_sw_mpp"));
            memvar::assign("_oz_dow_dok", db::field_value(dok, "oz_dow_dok"));
            memvar::assign("_znacz_ksef", h("znacz_ksef"));
        }
        scope.declare("fx_ilosc", Value(0.0));
        restore_format_settings(scope);
        const int fx =
            memvar::value("fx_ilosc").is_num() ? static_cast<int>(memvar::num("fx_ilosc")) : 0;
        if (fx > 0) {
            for (int n = 1; n <= fx; ++n) scope.declare("w_fx" + std::to_string(n));
            documents::zap_dod_dane(false);
        }
        if (kontrahe_open || db::_open_set("KONTRAHE", "S")) {
            db::WorkArea& k = open_area("kontrahe");
            {
                db::KeepArea keep_k(&k, db::KeepArea::kOrderRecord);
                k.set_order(1);
                if (k.seek(Value(suite::przeds() + h("platnik").as_str())))
                    memvar::assign("_skr_plat", db::field_value(k, "skrot"));
                documents::add_info(Value(true), Value("1"));
                k.set_order(2);
                // The payer is the customer of that whole short name: a blank one names none
                // (a part of a key would find the first customer of the register).
                const std::string skr_plat = memvar::text("_skr_plat");
                const int width = static_cast<int>(db::field_text(k, "skrot").size());
                const bool payer =
                    !platform::alltrim(skr_plat).empty() &&
                    k.seek(Value(text::_pl(suite::przeds() + platform::padr(skr_plat, width))));
                Value tab = Value::array();
                for (const char* v : {"_forma_plat", "_data_dok", "_data_plat", "_data_wpl",
                                      "_data_wst", "_osoba", "_rodzaj_fa", "_nr_zamow"})
                    tab.arr().push_back(memvar::value(v));
                tab.arr().push_back(payer ? db::field_value(k, "kontrahent")
                                          : Value(std::string(6, ' ')));
                tab.arr().push_back(memvar::value("_uwagi"));
                tab.arr().push_back(memvar::value("__uwagi"));
                for (int n = 1; n <= fx; ++n)
                    tab.arr().push_back(memvar::value("w_fx" + std::to_string(n)));
                memvar::assign("_odnosnik", Value(zrobru(org, sym_dok, tab, czy_par_wt, ckontr,
                                                         npar_zal, lwtor_zwr, ldok_kauc)));
            }
            if (!kontrahe_open) db::_close_only("KONTRAHE");
        }
        result = memvar::text("_odnosnik");
        if (!result.empty() &&
            db::_open_set("POZ_FAKT | PLATNOSC | KONTRAHE | KNT_OPAK | ZAKLAD", "SSSSS")) {
            const bool found = nag.seek(Value(branch + result)) &&
                               poz.seek(Value(branch + result)) &&
                               dok.seek(Value(branch + db::field_text(nag, "dokument")));
            if (!found) {
                fs::raport(kEvent, "Zapis wtornego - FAIL; nie znaleziono doka");
                tk::kom3(Value("Nie znaleziono dokumentu !"), 0, 0, 2);
            } else if (czy_druk) {
                db::areas().select_area(nag.number());
                memvar::assign("_odnosnik", Value(result));
                // The printout is the new document's: its number names it (the file the
                // print proposes), not the number of the document it was made from.
                scope.declare("text_dowodu", db::field_value(nag, "nr_dowodu"));
                sales::generuj_wyd();
            } else {
                fs::raport(kEvent, "Zapis wtornego, paragonu\"" + result + "\"dla dokumentuodn.\"" +
                                       org + "\"");
            }
            db::_close_set("POZ_FAKT | PLATNOSC | KONTRAHE | KNT_OPAK | ZAKLAD");
        } else if (result.empty()) {
            fs::raport(kEvent, "Zapis wtornego - FAIL");
        } else {
            fs::raport(kEvent, "Zapis wtornego - FAIL; nie znaleziono doka");
            tk::kom3(Value("Nie znaleziono dokumentu !"), 0, 0, 2);
        }
    }
    if (!to_close.empty() && db::_test_open(to_close)) db::_close_only(to_close);
    db::areas().select_area(selected);
    org_odn = Value(result);
}

}  // namespace

Seam<void(Value&, const Value&, const Value&, const Value&, const Value&, const Value&,
          const Value&, const Value&, const Value&)>
    drukru{&drukru_real};

namespace {

const expr::Registrar reg_drukru("DRUKRU", [](expr::Args& a) {
    Value odn = a[0];
    drukru(odn, a[1], a[2], a[3], a[4], a[5], a[9], a[10], a[11]);
    if (a.by_ref(0)) a[0] = odn;
    return Value();
});

}  // namespace

}  // namespace print
