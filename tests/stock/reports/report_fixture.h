// The stock reports' fixture: a folder with an opening snapshot and a month of documents made
// through the program's own saves (a purchase, sales over two lots, a move between warehouses,
// an internal issue), and the sums taken straight from the tables that the reports must agree
// with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "goods/adddata/definitions.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "stock/reports/reports.h"
#include "desk/stocktaking/stocktaking.h"
#include "stock/stock.h"
#include "tests/warehouse/save/save_fixture.h"

namespace report_testing {

using platform::Date;
using platform::make_date;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;
using warehouse_save_testing::WhRow;

class StockReports : public warehouse_save_testing::WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        set("sp_pkwiu", Value(false));
        // The generators keep their settings files in the report folder: the test's own folder
        // (the process's own is given back when the test ends).
        platform::tk::set_report_folder(dir);
    }
    // The deposit kind "Kp ": a sale of stock effect "3" and fiscal code "3".
    void deposit_kind() {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Kp ")},
                         {"nazwa_dok", Value("Dokument kaucyjny")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("3")},
                         {"fiskalny", Value("3")}});
    }
    // An invoice of 7 March 2024 of kind "Fs " (a sale of stock effect "3") whose packaging item
    // issued 2 deposit crates of A (warehouse 1, at 2.00), marked for the deposit document, and
    // the deposit document of kind DEPOSIT made from it, its main item a copy of them: the two
    // headers name each other, and the customer, where given.
    void invoice_with_deposit_document(const char* deposit, const char* kontrahent = "") {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Fs ")},
                         {"nazwa_dok", Value("Faktura")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("3")}});
        const Date day = make_date(2024, 3, 7);
        const struct {
            const char *odn, *kind, *linked, *nr_poz;
        } docs[] = {{"900021", "Fs ", "900022", "    0"}, {"900022", deposit, "900021", "    1"}};
        for (const auto& d : docs) {
            add("naglowek", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"odnosnik", Value(d.odn)},
                             {"dokument", Value(d.kind)},
                             {"odn_kauc", Value(d.linked)},
                             {"kontrahent", Value(kontrahent)},
                             {"data_dok", Value(day)},
                             {"aktualny", Value(true)}});
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value(d.odn)},
                            {"material", Value("A")},
                            {"magazyn", Value(1)},
                            {"data_dok", Value(day)},
                            {"nr_poz", Value(d.nr_poz)},
                            {"nr_poz_gl", Value(d.nr_poz)},
                            {"cena", Value(2.0)},
                            {"ilosc", Value(2.0)},
                            {"il_analit", Value(2.0)},
                            {"grupa", Value("o")},
                            {"dok_kauc", Value(true)}});
        }
    }
    // The goods' additional-data settings file of the branch: a count of 2.7 and three
    // definitions, the texts "Kolor" (10) and "Rozmiar" (6) and the number "Waga" (8.2).
    void write_goods_definitions() {
        const std::string file = platform::fs::map_path(
            goods::definition_file("MD", platform::suite::przeds(), platform::suite::zaklad()));
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        set("md_ilosc", Value(2.7));
        const struct {
            const char* name;
            int type, width, dec;
        } defs[] = {{"Kolor", 2, 10, 0}, {"Rozmiar", 2, 6, 0}, {"Waga", 1, 8, 2}};
        int k = 0;
        for (const auto& d : defs) {
            const std::string n = std::to_string(++k);
            set(("md_n" + n).c_str(), Value(d.name));
            set(("md_t" + n).c_str(), Value(d.type));
            set(("md_s" + n).c_str(), Value(d.width));
            set(("md_u" + n).c_str(), Value(d.dec));
            set(("md_hash" + n).c_str(), Value(k));
        }
        ASSERT_TRUE(platform::save_memvars(file, "md_*"));
        mv::release_publics("md_*");
    }
    void clear_work() {
        db::WorkArea& t = area("tymczas");
        db::AreaGuard g(t.number());
        t.table().zap();
    }
    void purchase(Date d, const std::vector<WhRow>& rs) {
        clear_work();
        begin_wh("4");
        mv::assign("_data_dok", Value(d));
        rows(rs);
        ASSERT_TRUE(save_wh());
        wh_state_.reset();
    }
    void move(Date d, const std::vector<WhRow>& rs) {
        clear_work();
        begin_wh("8");
        mv::assign("_data_dok", Value(d));
        rows(rs);
        ASSERT_TRUE(save_wh());
        wh_state_.reset();
    }
    void sale(Date d, const std::vector<driver_testing::Line>& ls) {
        clear_work();
        begin();
        mv::assign("_data_dok", Value(d));
        lines(ls);
        ASSERT_TRUE(save());
        state_.reset();
    }
    // The last stored document opened in the sales editor and saved as a correction of the kind
    // given, dated `day` of March 2024, its line of the goods given `value` in `field`.
    void correct_last(const char* kind, int day, const char* material, const char* field,
                      double value) {
        clear_work();
        open_as(15, live("naglowek").back());
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
        mv::assign("_dokument", Value(kind));
        propose_number(kind);
        mv::assign("_data_dok", Value(make_date(2024, 3, day)));
        db::put_field(work_line(material), field, Value(value));
        sales::_oblicz(Value(6));
        sales::daj_wart_vat(sales::totals_kind());
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));
        db::semaf_f(true);
        state_.reset();
    }
    // A month's snapshot table as the suite's daily step leaves it: records of the branch at
    // their snapshot dates, card records ("11", price 0 with price history) and lots ("0 ").
    struct Snap {
        const char* filt;
        const char* material;
        int magazyn;
        double cena;
        Date data_st;
        double ilosc;
        const char* zaklad = "1";
    };
    void snapshot(const std::string& name, const std::vector<Snap>& rows) {
        const std::string folder = platform::fs::join(db::przeds_path(), "STAN2DZ");
        std::filesystem::create_directories(platform::fs::map_path(folder));
        suite::TableSchema s = *suite::find_schema("STANDZIEN");
        s.name = name;
        suite::create_table(platform::fs::map_path(folder), s, [&](db::WorkArea& w) {
            for (const Snap& r : rows) {
                suite::append(w);
                suite::put(w, "zaklad", Value(r.zaklad));
                suite::put(w, "filt", Value(r.filt));
                suite::put(w, "material", Value(r.material));
                suite::put(w, "magazyn", Value(r.magazyn));
                suite::put(w, "cena", Value(r.cena));
                suite::put(w, "data_st", Value(r.data_st));
                suite::put(w, "ilosc", Value(r.ilosc));
            }
        });
    }
    // The opening stock of the fixture's goods as a snapshot of 20 February 2024.
    void opening_snapshot() {
        const Date s = make_date(2024, 2, 20);
        snapshot("ST202402", {{"11", "A", 1, 0, s, 10},
                              {"11", "B", 1, 0, s, 5},
                              {"0 ", "A", 1, 2.0, s, 4},
                              {"0 ", "A", 1, 3.0, s, 6},
                              {"0 ", "B", 1, 5.0, s, 5}});
    }
    // Two lots of A in warehouse 1 at one purchase price, 2.00 (4 and 3 in the opening snapshot
    // of 20 February, the second received later), beside the fixture's other lots; then March.
    void two_lots_of_one_price() {
        const Date s = make_date(2024, 2, 20);
        snapshot("ST202402", {{"11", "A", 1, 0, s, 13},
                              {"11", "B", 1, 0, s, 5},
                              {"0 ", "A", 1, 2.0, s, 4},
                              {"0 ", "A", 1, 2.0, s, 3},
                              {"0 ", "A", 1, 3.0, s, 6},
                              {"0 ", "B", 1, 5.0, s, 5}});
        db::WorkArea& sm = area("stan_mag");
        uint32_t card_a = 0;
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            if (platform::alltrim(db::field_text(sm, "material")) == "A" &&
                db::field_text(sm, "filt") == "11" && db::field_num(sm, "magazyn") == 1)
                card_a = r;
        }
        ASSERT_NE(card_a, 0u);
        change(card_a, {{"ilosc", Value(db::field_num(sm, "ilosc") + 3)}});
        lot("A", 1, 2.0, 3, 2);
        march();
    }
    // March: a purchase, a sale over two lots, a move between warehouses, an internal issue
    // and a second sale, each through the program's own save.
    void march() {
        mark_kind("Ww ", {{"oper_kier", "s"}, {"magazyn", "1"}});
        mark_kind("Pw ", {{"oper_kier", "z"}, {"magazyn", "1"}});
        purchase(make_date(2024, 3, 5), {{"A", 10, 2.5}, {"B", 4, 5}});
        sale(make_date(2024, 3, 10), {{"A", 7}});
        move(make_date(2024, 3, 12), {{"B", 2, 5, 1, 2}});
        internal_issue(make_date(2024, 3, 20), {{"A", 3, 3}});
        sale(make_date(2024, 3, 25), {{"B", 3}});
    }
    void internal_issue(Date d, const std::vector<WhRow>& rs) {
        clear_work();
        begin_wh("1");
        mv::assign("_data_dok", Value(d));
        rows(rs);
        ASSERT_TRUE(save_wh());
        wh_state_.reset();
    }

    // Straight from the tables: the documents' quantity of the goods item in the warehouse
    // dated from `from` to `to` (each document's own quantity, signed by its kind's direction)
    // and the value of its lot shares at their lot prices.
    struct Moved {
        double quantity = 0, value = 0;
    };
    Moved moved(const char* mat, int mag, Date from, Date to, double lot = -1) {
        std::map<std::string, std::pair<bool, double>> docs;  // reference -> live, sign
        db::WorkArea& h = area("naglowek");
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (h.table().deleted()) continue;
            double sign = 0;
            for (uint32_t k = 1; k <= d.table().record_count(); ++k) {
                d.go_to(k);
                if (db::field_text(d, "dokument") == db::field_text(h, "dokument"))
                    sign = db::field_text(d, "oper_kier") == "z" ? 1 : -1;
            }
            docs[db::field_text(h, "odnosnik")] = {db::field_value(&h, "aktualny").as_log(), sign};
        }
        Moved m;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || platform::alltrim(db::field_text(p, "material")) != mat ||
                db::field_num(p, "magazyn") != mag)
                continue;
            const Date dd = db::field_value(&p, "data_dok").date();
            if (dd < from || dd > to) continue;
            auto [live, sign] = docs[db::field_text(p, "odnosnik")];
            if (!live) continue;
            const bool main = db::field_text(p, "nr_poz") != "    0";
            const double cena = db::field_num(p, "cena");
            if (lot < 0 && main) m.quantity += sign * db::field_num(p, "ilosc");
            if (lot >= 0 && cena == lot) m.quantity += sign * db::field_num(p, "il_analit");
            m.value += sign * platform::e_round(db::field_num(p, "il_analit") * cena, 2);
        }
        return m;
    }

    // The report's row routine on one stock record, as the generator calls it once F_PRZED has
    // opened the snapshot that serves the date.
    struct Row {
        double ilosc = 0, wart_zak = 0, wart_z_akt = 0, cena_1 = 0, w_mag_c1 = 0;
    };
    Row report(const char* mat, int mag, Date day, bool lots = false, double cena = 0) {
        db::WorkArea& sm = area("stan_mag");
        bool found = false;
        for (uint32_t r = 1; r <= sm.table().record_count() && !found; ++r) {
            sm.go_to(r);
            found = platform::alltrim(db::field_text(sm, "material")) == mat &&
                    db::field_num(sm, "magazyn") == mag &&
                    db::field_text(sm, "filt") == (lots ? "0 " : "11") &&
                    (!lots || db::field_num(sm, "cena") == cena);
        }
        EXPECT_TRUE(found) << mat << " " << mag;
        return report_here(day, lots);
    }
    // The row routine on the stock record STAN_MAG stands on.
    Row report_here(Date day, bool lots) {
        db::WorkArea& sm = area("stan_mag");
        const uint32_t row = sm.recno();
        mv::PrivateScope scope;
        for (const char* n :
             {"_cena_zak", "_ilosc",    "_wart_zak", "_wart_z_akt", "_cena_1",  "_cena_2",
              "_cena_3",   "_cena_1b",  "_cena_2b",  "_cena_3b",    "w_mag_c1", "w_mag_c2",
              "w_mag_c3",  "w_mag_cb1", "w_mag_cb2", "w_mag_cb3",   "w_akt_c1", "w_akt_c2",
              "w_akt_c3",  "w_akt_cb1", "w_akt_cb2", "w_akt_cb3"})
            scope.declare(n, Value(0.0));
        scope.declare("_vat", Value(""));
        scope.declare("_pkwiu", Value(""));
        scope.declare("st_data_do", Value(day));
        const int state = stock::open_stdz(day);
        scope.declare("nOtwBaza", Value(state));
        scope.declare("st_data_od", Value(stock::daj_d_od(state, day)));
        stock::KindTable kinds;
        EXPECT_TRUE(stock::build_kind_table(kinds));
        sm.go_to(row);
        stock::daj_dane(kinds, lots, state);
        if (state == 1) db::_close_local("STANDZIEN");
        return {mv::num("_ilosc"), mv::num("_wart_zak"), mv::num("_wart_z_akt"), mv::num("_cena_1"),
                mv::num("w_mag_c1")};
    }
    // A stocktaking of day d counting the goods at their lot prices, saved and emitted.
    void stocktaking(Date d, const std::vector<WhRow>& counts) {
        if (!header_kind_present("In "))
            add("dokument", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value("In ")},
                             {"nazwa_dok", Value("Inwentaryzacja")},
                             {"oper_kier", Value("i")},
                             {"magazyn", Value("1")}});
        clear_work();
        begin_wh("1");
        mv::assign("operacja", Value("9"));
        mv::assign("_typ", Value("nic"));
        mv::assign("_dokument", Value("In "));
        mv::assign("_kontrahent", Value(platform::str(0, 6)));
        mv::assign("_data_dok", Value(d));
        propose("In ", "_nr_dowodu", "text_dowodu");
        for (const WhRow& c : counts)
            add("tymczas", {{"material", Value(c.material)},
                            {"magazyn", Value(c.magazyn)},
                            {"ilosc", Value(c.ilosc)},
                            {"cena", Value(c.cena)},
                            {"wartosc_p", Value(platform::e_round(c.ilosc * c.cena, 2))},
                            {"vat_symbol", Value("A")},
                            {"grupa", Value("t")}});
        ASSERT_TRUE(warehouse::zapis_dan(false, true, ""));
        wh_state_.reset();
        area("naglowek").go_to(header_of("In "));
        const std::string odn = db::field_text(area("naglowek"), "odnosnik");
        stock::StocktakingLocks locks;
        ASSERT_TRUE(stock::blokuj_inwent(locks));
        ASSERT_TRUE(stock::baza_roznic(odn));
        area("naglowek").go_to(header_of("In "));
        keys().key(platform::term::K_ENTER);  // the closing report
        ASSERT_TRUE(stock::akt_stany("", false, false));
        sales::zamknij_tymczas();
    }
    // The emission's changes of the goods in the warehouse up to a day, from its difference
    // records, in quantity and at the lots' prices.
    Moved emitted(const char* mat, int mag, Date to) {
        Moved m;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || platform::alltrim(db::field_text(p, "material")) != mat ||
                db::field_num(p, "magazyn") != mag || db::field_text(p, "nr_poz") != "    0" ||
                db::field_value(&p, "data_dok").date() > to)
                continue;
            area("naglowek").go_to(header_of("In "));
            if (db::field_text(p, "odnosnik") != db::field_text(area("naglowek"), "odnosnik") ||
                db::field_num(p, "podat_obr") == 1)
                continue;
            m.quantity += db::field_num(p, "il_analit");
            m.value += platform::e_round(db::field_num(p, "il_analit") * db::field_num(p, "cena"), 2);
        }
        return m;
    }
    bool header_kind_present(const char* kind) {
        db::WorkArea& d = area("dokument");
        for (uint32_t k = 1; k <= d.table().record_count(); ++k) {
            d.go_to(k);
            if (!d.table().deleted() && db::field_text(d, "dokument") == kind) return true;
        }
        return false;
    }
    double now(const char* mat, int mag, const char* filt = "11", double cena = -1) {
        db::WorkArea& sm = area("stan_mag");
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            if (platform::alltrim(db::field_text(sm, "material")) == mat &&
                db::field_num(sm, "magazyn") == mag && db::field_text(sm, "filt") == filt &&
                (cena < 0 || db::field_num(sm, "cena") == cena))
                return db::field_num(sm, "ilosc");
        }
        return 0;
    }
};

// A report printed to a file over the fixture: the report folder the fixture's own, plain
// characters, no left margin, 60 lines a page.
class PrintedReports : public StockReports {
  protected:
    void SetUp() override {
        StockReports::SetUp();
        platform::tk::set_report_folder(dir);
        set("p_graf", Value(false));
        set("sp_lmargin", Value(0));
        set("p_licz_wie", Value(60));
    }
    void TearDown() override {
        platform::tk::set_report_folder("");
        StockReports::TearDown();
    }
    // The test terminal, to queue the operator's keys.
    platform::term::VirtualBackend& keys() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
};

// The lines of a printed file (line ends CR LF or LF) into out; false when it cannot be read.
inline bool printed_lines(const std::string& path, std::vector<std::string>& out) {
    std::string s;
    const bool read = platform::fs::readfile(path, s);
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return read;
}

}  // namespace report_testing
