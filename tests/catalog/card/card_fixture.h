// The goods card tests' data folder: the stock tests' folder (enterprise 0001, branch "1",
// warehouses 1 and 2) with the goods list's tables open as the goods register opens them, the
// card's parameters at their usual values, and the neighbour routines of other subsystems
// replaced by small versions that do their work on the tables (groups, price lists, additional
// data, the panel and the goods identifier).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "goods/goods.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/text/polish.h"
#include "tests/stock/stock_fixture.h"

namespace card_testing {

using platform::Value;

class CardTest : public stock_testing::StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(platform::db::_open_set(
            "OPAKOW|ZAMIEN|KODYKRES|MATGRUPY|MATKONTA|CEN_TOW|KNT_OPAK|ZAMOW", ""));
        set("p_unik_plu", Value(false));
        set("sp_plu0", Value(0));
        set("sp_pluopak", Value(0));
        set("sp_podpplu", Value(0));
        set("sp_kodp_un", Value(2));
        set("sp_kod128", Value(false));
        set("sp_pkwiu", Value(true));
        set("sp_pkwiu_k", Value(1));
        set("sp_aut_nf", Value(false));
        set("sp_naz_fis", Value(1));
        set("p_vat", Value(true));
        set("p_pol", Value(0));
        set("sp_stawki", Value(1));
        set("filt_o_mag", Value("wszystkie"));
        set("flt_m_oper", Value(""));
        install_neighbours();
    }
    void TearDown() override {
        while (!stand_ins_.empty()) stand_ins_.pop_back();
        StockTest::TearDown();
    }

    // The settings the card form reads, at their usual values (the form's tests).
    void editor_settings() {
        set("sp_jm", Value("szt"));
        set("sp_czy_br", Value(true));
        set("sp_stv2", Value(false));
        set("p_ryczalt", Value(false));
        set("sp_kontrol", Value(false));
        set("_DefRows", Value(25));
        set("symb_grupy", Value("t"));
        set("_tryb", Value(""));
    }

    // The neighbours: group rows of MATGRUPY and price-list rows of CEN_TOW removed directly;
    // step, when given, sees every step between two changes of tables.
    void install_neighbours(std::function<void(std::string_view)> step = {}) {
        stand_in(goods::deltowgr_entry, [this](std::string_view mat) {
            delete_where("matgrupy", [&](platform::db::WorkArea& w) {
                return text_of(w, "material") == platform::padr(mat, 13);
            });
            return true;
        });
        stand_in(goods::deltowzast_entry, [](std::string_view) { return true; });
        stand_in(goods::deltowcen_entry, [this](std::string_view mat, int mag, double) {
            delete_where("cen_tow", [&](platform::db::WorkArea& w) {
                return text_of(w, "material") == platform::padr(mat, 13) &&
                       num_of(w, "magazyn") == mag;
            });
            return true;
        });
        stand_in(goods::del_mat_dod_entry, [](std::string_view) { return true; });
        stand_in(goods::mozna_matgrupy_entry, [](const Value&) { return true; });
        stand_in(goods::dodtowdogrupy_entry, [](bool) {});
        stand_in(goods::wypisz_okno_entry, [](int) {});
        stand_in(goods::daj_id_new_entry, [] { return std::string("0000001"); });
        if (step) stand_in(goods::goods_change_step, std::move(step));
    }
    template <class Seam, class Fn>
    void stand_in(Seam& seam, Fn fn) {
        stand_ins_.push_back(
            std::make_shared<typename Seam::StandIn>(seam, typename Seam::Function(std::move(fn))));
    }
    std::vector<std::shared_ptr<void>> stand_ins_;

    static std::string text_of(platform::db::WorkArea& w, const char* f) {
        return w.get(w.field_index(f)).as_str();
    }
    static double num_of(platform::db::WorkArea& w, const char* f) {
        return w.get(w.field_index(f)).as_num();
    }
    template <class Pred>
    void delete_where(const char* alias, Pred pred) {
        platform::db::WorkArea& w = area(alias);
        platform::db::AreaGuard g(w.number());
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted() || !pred(w)) continue;
            if (!platform::db::_rec_lock()) throw std::runtime_error("locked");
            w.delete_record();
            w.table().flush_record();
            platform::db::_db_unlock(0);
        }
    }
    // Live rows of a table whose field holds a value (text compared padded to the width).
    size_t count(const char* alias, const char* field, const std::string& value) {
        platform::db::WorkArea& w = area(alias);
        size_t n = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted()) continue;
            const Value v = w.get(w.field_index(field));
            if (v.is_char() ? platform::alltrim(v.str()) == value : platform::str(v) == value) ++n;
        }
        return n;
    }
    // The card form's private variables as the checks read them.
    void form(const char* mater, double cena = 0, int mag = 1) {
        set("get_mater", Value(platform::padr(mater, 13)));
        set("get_cena", Value(cena));
        set("old_cena", Value(cena));
        set("get_mag", Value(mag));
        set("symb_grupy", Value("t"));
    }
    platform::db::WorkArea& stan() { return area("stan_mag"); }
    // Whether a record of a goods change in progress is in the enterprise's folder.
    static bool any_record_file() {
        for (const auto& e : std::filesystem::directory_iterator(platform::db::przeds_path()))
            if (e.path().filename().string().rfind("ZMTOW", 0) == 0) return true;
        return false;
    }
};

}  // namespace card_testing
