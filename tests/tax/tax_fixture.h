// A throw-away data folder with the enterprise 0001 and its branch "1", the tables of stored
// documents open (NAGLOWEK, POZYCJE, DOKUMENT, KONTRAHE, OSS_ST), the work table of the
// document under edit (TYMCZAS) and the home rates (S 23, T 8, O 5, E 0, B zw, K np) in force.
// Documents are written as the save leaves them: a header, its kind, item lines.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/toolkit/params.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"
#include "tests/support/oss_rates.h"

namespace tax_testing {

// Rows added to the suite's rate table of the configuration folder.
inline void add_rates(const std::string& config_folder,
                      const std::vector<platform::suite::VatRateRow>& rows) {
    platform::suite::append_to_table(config_folder, "VATRATES", [&](platform::db::WorkArea& w) {
        for (const platform::suite::VatRateRow& r : rows) {
            platform::suite::append(w);
            platform::suite::put(w, "rodzaj", platform::Value(r.rodzaj));
            platform::suite::put(w, "kraj", platform::Value(r.kraj));
            platform::suite::put(w, "pozycja", platform::Value(r.pozycja));
            platform::suite::put(w, "symbol", platform::Value(r.symbol));
            platform::suite::put(w, "procent", platform::Value(r.procent, 6, 2));
            platform::suite::put(w, "opis", platform::Value(r.opis));
            platform::suite::put(w, "aktywna", platform::Value(r.aktywna));
        }
    });
}

using zel_test::add_oss_rates;

// The rates of the OSS country DE in force (1 "A" 19 %, 2 "B" 7 %), loaded and added to the
// suite's rate table of the configuration folder, which offers them to the picker too; OSS_ST
// knows them by the identifiers 1 (19 %) and 2 (7 %).
inline void add_de_rates(const std::string& config_folder) {
    std::vector<platform::suite::VatRateRow> rows = {{1, "DE", 1, "A", 19, "19%", true},
                                                     {1, "DE", 2, "B", 7, "7%", true}};
    ASSERT_TRUE(platform::suite::load_vat_rates(rows, 1, "DE"));
    add_rates(config_folder, rows);
    add_oss_rates({{1, "DE", 19, "P"}, {2, "DE", 7, "O"}});
}

using platform::Value;

inline void build_folder(const std::string& d) {
    zel_test::build_one_branch_folder(d);
    platform::suite::add_warehouse("0001", "1", 1, "Magazyn 1");
    platform::db::areas().close_all();
}

inline Value money(double v) {
    return Value(v, 15, 2);
}

// One item line of a stored document or of the document under edit.
struct Line {
    std::string symbol = "S";
    double net = 0, vat = 0;
    std::string grupa = "t";
    double ilosc = 1, cena = 0;  // purchase unit price
    std::string old_symbol = "S";
    double old_net = 0, old_vat = 0;   // before correction (sales), old_cw is old_net
    double wart_obl = 0, cena_sp = 0;  // before discount
    double il_analit = 0;
    std::string odl_vat = " ";
    double id_oss = 0, old_id_oss = 0;
    double wnet = 0, wvat = 0;  // currency
};

class TaxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-tax-template", build_folder), "zel-tax");
        dir = folder->path();
        zel_test::fresh_run();
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        platform::memvar::declare_public("pik_data") = Value(platform::make_date(2024, 3, 15));
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        ASSERT_TRUE(platform::db::_open_set("NAGLOWEK|POZYCJE|DOKUMENT|KONTRAHE|OSS_ST", ""));
        const platform::suite::TableSchema* s = platform::suite::find_schema("TYMCZAS");
        ASSERT_NE(s, nullptr);
        platform::suite::create_table(dir, *s);
        platform::db::areas().open(platform::suite::table_file(dir, "TYMCZAS"), "tymczas",
                                   {.exclusive = true}, 0, false);
        area("tymczas").set_order(1);
        set("sp_ceny", Value(true));
    }
    void TearDown() override {
        zel_test::end_run();
        folder.reset();
    }
    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    uint32_t add(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        platform::db::WorkArea& w = area(alias);
        platform::db::AreaGuard g(w.number());
        if (!w.append_blank()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : fields) platform::db::put_field(w, name, value);
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }
    void set(const char* name, Value v) { platform::memvar::declare_public(name) = std::move(v); }

    // A document kind of the branch.
    void kind(const char* symbol, const char* kier, const char* magazyn, const char* ewid,
              const char* vat = "0") {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(symbol)},
                         {"oper_kier", Value(kier)},
                         {"magazyn", Value(magazyn)},
                         {"rodz_ewid", Value(ewid)},
                         {"vat", Value(vat)}});
    }
    // A header with its items (lines numbered from 1).
    void document(const char* ref, const char* symbol, double wartosc, bool od_brutta,
                  const char* o_p_vat, const std::vector<Line>& lines) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(ref)},
                         {"dokument", Value(symbol)},
                         {"wartosc", money(wartosc)},
                         {"od_brutta", Value(od_brutta)},
                         {"o_p_vat", Value(o_p_vat)}});
        int n = 0;
        for (const Line& l : lines) item(ref, ++n, l);
    }
    void item(const char* ref, int nr, const Line& l, int nr_gl = 0) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(ref)},
                        {"nr_poz", Value(platform::str(nr, 5))},
                        {"nr_poz_gl", Value(platform::str(nr_gl, 5))},
                        {"material", Value("TOWAR")},
                        {"grupa", Value(l.grupa)},
                        {"vat_symbol", Value(l.symbol)},
                        {"old_vat", Value(l.old_symbol)},
                        {"id_st_oss", Value(l.id_oss, 3, 0)},
                        {"old_st_oss", Value(l.old_id_oss, 3, 0)},
                        {"wartosc_p", money(l.net)},
                        {"kw_podatku", money(l.vat)},
                        {"wwartosc_p", money(l.wnet)},
                        {"wkw_podatk", money(l.wvat)},
                        {"wart_obl", money(l.wart_obl)},
                        {"ilosc", Value(l.ilosc, 13, 5)},
                        {"il_analit", Value(l.il_analit, 13, 5)},
                        {"cena", Value(l.cena, 13, 2)},
                        {"cena_sp", Value(l.cena_sp, 13, 2)},
                        {"old_cw", money(l.old_net)},
                        {"old_kw_pod", money(l.old_vat)},
                        {"odl_vat", Value(l.odl_vat)}});
    }
    // A line of the document under edit.
    void edit_line(const Line& l) {
        add("tymczas", {{"grupa", Value(l.grupa)},
                        {"vat_symbol", Value(l.symbol)},
                        {"old_vat", Value(l.old_symbol)},
                        {"id_st_oss", Value(l.id_oss, 3, 0)},
                        {"old_st_oss", Value(l.old_id_oss, 3, 0)},
                        {"wartosc_p", money(l.net)},
                        {"kw_podatku", money(l.vat)},
                        {"old_cw", money(l.old_net)},
                        {"old_kw_pod", money(l.old_vat)},
                        {"ilosc", Value(l.ilosc, 13, 5)}});
    }
    // Net and VAT of a rate of the rate-sum table.
    double col(const char* key, int c) {
        return platform::suite::getsetptu_get(Value(key), c).value_or(-999);
    }
    double col(int pos, int c) {
        return platform::suite::getsetptu_get(Value(pos), c).value_or(-999);
    }
    // The rates of the OSS country DE in force: 1 "A" 19 %, 2 "B" 7 %.
    void load_de_rates() {
        add_de_rates(dir);
        set("os_panstwo", Value("DE"));
    }

    std::unique_ptr<zel_test::FolderCopy> folder;
    std::string dir;
};

}  // namespace tax_testing
