// A data folder for the JPK runs: enterprise 0001 with a valid NIP, its branch "1" with an
// address, the enterprise's tax office and administrative units set, the tables of the JPK_FA
// run open as the menu option opens them, the document kinds of sale (Fa), reversing
// correction (Fk), correction with rows before and after (Kf), receipt (Pa) and purchase (Fz),
// a customer who is a VAT payer, the goods A and B with their units, and the reason of an
// exemption "     1". Documents are written as the save leaves them.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/fs/paths.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/xml/xml.h"
#include "tax/jpk/jpk_internal.h"
#include "tests/tax/tax_fixture.h"

namespace jpk_testing {

using platform::Value;
namespace db = platform::db;

struct Item {
    Item(std::string m = "A", std::string s = "S", double il = 1, double cena = 100, double n = 100,
         double v = 23)
        : material(std::move(m)), symbol(std::move(s)), ilosc(il), cena_sp(cena), net(n), vat(v) {}
    std::string material;
    std::string symbol;
    double ilosc, cena_sp, net, vat;
    double wnet = 0, wvat = 0, wcena = 0;
    std::string nr;  // "" numbered in order
};

// Records of a closed work table of a run's folder, as maps of field to value (none when the
// table is not there).
inline std::vector<std::map<std::string, Value>> work_table_records(const std::string& folder,
                                                                    const char* name) {
    std::vector<std::map<std::string, Value>> out;
    const std::string path = platform::fs::find_in_folder(folder, std::string(name) + ".dbf");
    if (path.empty()) return out;
    const int a = db::areas().open(path, std::string("t_") + name, {.read_only = true}, 0, false);
    db::WorkArea& w = *db::areas().area(a);
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        std::map<std::string, Value> rec;
        for (int i = 0; i < static_cast<int>(w.table().field_count()); ++i)
            rec[w.table().fields()[static_cast<size_t>(i)].name] = w.get(i);
        out.push_back(rec);
    }
    db::areas().close(a);
    return out;
}

class JpkTest : public tax_testing::TaxTest {
  protected:
    void SetUp() override {
        TaxTest::SetUp();
        ASSERT_TRUE(db::_open_set(
            "STAN_MAG | ROZRACH | PLATNOSC | VAT | PRZ_ZWOL | PRZEDS | ZAKLAD | JM", ""));
        for (const char* v : {"p_vat", "_wrk_vat", "_wrk_rozrach"}) set(v, Value(true));
        set("p_query", Value(1));
        set("p_jpk_us", Value("1471"));
        set("p_jpk_woj", Value("mazowieckie"));
        set("p_jpk_pow", Value("Warszawa"));
        set("p_jpk_gmi", Value("Warszawa"));
        set("p_jpkkat", Value(""));
        {
            db::WorkArea& z = area("zaklad");
            db::AreaGuard g(z.number());
            z.go_top();
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(z, "ulica", Value("Prosta"));
            db::put_field(z, "nr_d", Value("12"));
            db::put_field(z, "miasto", Value("Warszawa"));
            db::put_field(z, "kod", Value("00-001"));
            z.table().flush_record();
            db::_db_unlock(0);
        }
        kind_of("Fa ", "s", "3", "SP");
        kind_of("Fk ", "s", "4", "SP");
        kind_of("Kf ", "s", "3", "SP", "1");
        kind_of("Pa ", "s", "3", "SP", "0", "1");
        kind_of("Fz ", "z", "1", "ZK");
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"nazwa", Value("Odbiorca Sp. z o.o.")},
                         {"ulica", Value("Kwiatowa")},
                         {"nr_d", Value("5")},
                         {"miasto", Value("Krakow")},
                         {"kod", Value("30-001")},
                         {"nip", Value("PL 526-025-02-74")},
                         {"czy_vat", Value(true)}});
        goods_cards();
        add("jm", {{"slownik", Value(" ")}, {"jm", Value("     1")}, {"nazwa", Value("sztuka")}});
        add("prz_zwol", {{"prz_zwol", Value("     1")}, {"przepis", Value(1)}});
    }

    // The branch the documents, kinds and goods cards added are written for.
    std::string branch = "1";

    // The goods cards of A and B in warehouse 1 of the branch.
    void goods_cards() {
        for (const char* m : {"A", "B"}) {
            add("stan_mag", {{"przeds", Value("0001")},
                             {"zaklad", Value(branch)},
                             {"filt", Value("11")},
                             {"material", Value(m)},
                             {"magazyn", Value(1, 3, 0)},
                             {"cena", Value(0, 13, 2)},
                             {"nazwa_mat", Value(std::string("Towar ") + m)},
                             {"jm", Value("     1")}});
        }
    }

    void kind_of(const char* symbol, const char* kier, const char* magazyn, const char* ewid,
                 const char* vat = "0", const char* fiskalny = "0") {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value(branch)},
                         {"dokument", Value(symbol)},
                         {"oper_kier", Value(kier)},
                         {"magazyn", Value(magazyn)},
                         {"rodz_ewid", Value(ewid)},
                         {"vat", Value(vat)},
                         {"fiskalny", Value(fiskalny)},
                         {"uwzg_jpkfa", Value(true)}});
    }

    // The home rates with further rates after them, in force and in the rate table.
    void home_rates_with(std::initializer_list<platform::suite::VatRateRow> extra) {
        std::vector<platform::suite::VatRateRow> rows = platform::suite::standard_vat_rates();
        rows.insert(rows.end(), extra);
        ASSERT_TRUE(platform::suite::load_vat_rates(rows, 1, ""));
        tax_testing::add_rates(dir, rows);
    }
    // The goods card of material m (the first card, A or B) given the name.
    void goods_name(const std::string& m, const std::string& nazwa) {
        db::WorkArea& s = area("stan_mag");
        db::AreaGuard g(s.number());
        for (s.go_top(); !s.eof() && platform::alltrim(db::field_text(s, "material")) != m;)
            s.skip(1);
        ASSERT_FALSE(s.eof()) << m;
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(s, "nazwa_mat", Value(nazwa));
        s.table().flush_record();
        db::_db_unlock(0);
    }
    // A document of March 2024 with its items; extra header fields after the usual ones.
    void doc(const std::string& ref, const char* kind, const std::string& number, int day,
             const std::vector<Item>& items,
             std::initializer_list<std::pair<const char*, Value>> extra = {}) {
        double net = 0, vat = 0;
        for (const Item& i : items) {
            net += i.net;
            vat += i.vat;
        }
        const uint32_t rec =
            add("naglowek", {{"przeds", Value("0001")},
                             {"zaklad", Value(branch)},
                             {"odnosnik", Value(ref)},
                             {"dokument", Value(kind)},
                             {"nr_dowodu", Value(number)},
                             {"data_dok", Value(platform::make_date(2024, 3, day))},
                             {"data_dost", Value(platform::make_date(2024, 3, day))},
                             {"kontrahent", Value("     1")},
                             {"aktualny", Value(true)},
                             {"wartosc", tax_testing::money(net)},
                             {"kw_podatku", tax_testing::money(vat)}});
        {
            db::WorkArea& n = area("naglowek");
            db::AreaGuard g(n.number());
            n.go_to(rec);
            EXPECT_TRUE(db::_rec_lock());
            for (const auto& [f, v] : extra) db::put_field(n, f, v);
            n.table().flush_record();
            db::_db_unlock(0);
        }
        int k = 0;
        for (const Item& i : items) {
            ++k;
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value(branch)},
                            {"odnosnik", Value(ref)},
                            {"nr_poz", Value(i.nr.empty() ? platform::str(k, 5) : i.nr)},
                            {"material", Value(i.material)},
                            {"magazyn", Value(1, 3, 0)},
                            {"vat_symbol", Value(i.symbol)},
                            {"ilosc", Value(i.ilosc, 13, 5)},
                            {"cena_sp", Value(i.cena_sp, 13, 2)},
                            {"wcena_sp", Value(i.wcena, 13, 2)},
                            {"wartosc_p", tax_testing::money(i.net)},
                            {"kw_podatku", tax_testing::money(i.vat)},
                            {"wwartosc_p", tax_testing::money(i.wnet)},
                            {"wkw_podatk", tax_testing::money(i.wvat)}});
        }
    }

    // The JPK_FA run for March 2024 through its driver, as the menu option calls it.
    bool run_march(int variant = 4) {
        tax::jpk::FaParams p;
        p.warform = variant;
        return tax::jpk::zr_bazy_fa(platform::make_date(2024, 3, 1),
                                    platform::make_date(2024, 3, 31), p);
    }
    std::string folder() const { return platform::suite::jpk::work_folder(); }
    std::string xml_file() const { return folder() + "/JPK_FA_2024_03.xml"; }
    std::string error_log() const {
        std::ifstream in(folder() + "/JPK_FA.err");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& path) const { return std::ifstream(path).good(); }
    // Records of a closed work table, as maps of field to value.
    std::vector<std::map<std::string, Value>> records(const char* name) {
        return work_table_records(folder(), name);
    }
    platform::xml::Validation validate(const std::string& path) {
        const std::string s = platform::suite::jpk::schema_source();
        return platform::xml::validate_file(path, s + "/jpk/Schemat_JPK_FA(4)_v1-0.xsd",
                                            s + "/catalog.xml");
    }
};

}  // namespace jpk_testing
