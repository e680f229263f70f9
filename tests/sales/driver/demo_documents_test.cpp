// The demo data folder gets its documents through the sales save: two invoices (this and the
// previous month), two short documents and a correction of the first invoice, numbered by their
// kinds, with the stock of their goods taken off.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <map>
#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "tax/vat/vat.h"
#include "tests/support/data_folder.h"
#include "tests/support/table_checks.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Value;
namespace db = platform::db;

class DriverDemo : public ::testing::Test {
  protected:
    void SetUp() override { zel_test::fresh_run(); }
    void TearDown() override { zel_test::end_run(); }
    zel_test::TempDir dir{"zel-driver-demo"};
};

TEST_F(DriverDemo, TheDemoFolderHoldsInvoicesAShortDocumentAndACorrectionSavedThroughTheSave) {
    platform::suite::_kat_ini(dir.path());
    ASSERT_TRUE(platform::suite::build_demo(platform::suite::demo_size()).empty());
    // Stock of warehouse 1 before the documents, by goods.
    db::areas().close_all();
    ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
    ASSERT_TRUE(db::_open_set("STAN_MAG", "S"));
    auto cards = [] {
        std::map<std::string, double> out;
        db::WorkArea& s = *db::areas().find("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (!s.table().deleted() && db::field_text(s, "filt") == "11" &&
                db::field_num(s, "magazyn") == 1)
                out[db::field_text(s, "material")] = db::field_num(s, "ilosc");
        }
        return out;
    };
    const auto before = cards();
    db::areas().close_all();

    EXPECT_EQ(platform::suite::demo_documents(), std::vector<std::string>{});

    db::areas().close_all();
    ASSERT_TRUE(db::_open_set("NAGLOWEK|POZYCJE|STAN_MAG|DOKUMENT", "SSSS"));
    std::map<std::string, int> kinds;
    std::map<std::string, std::string> number_of;
    std::string fk_obcy, fk_uwagi, fk_odnosnik;
    double fk_net = 0, fk_vat = 0;
    int months_of_fa = 0;
    const platform::Date today = platform::today();
    platform::Date earlier;
    db::WorkArea& n = *db::areas().find("naglowek");
    for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
        n.go_to(r);
        if (n.table().deleted()) continue;
        const std::string kind = db::field_text(n, "dokument");
        ++kinds[kind];
        number_of[db::field_text(n, "odnosnik")] = db::field_text(n, "nr_dowodu");
        if (kind == "Kv ") {
            fk_obcy = db::field_text(n, "nr_obcego");
            fk_uwagi = platform::alltrim(db::field_text(n, "uwagi"));
            fk_odnosnik = db::field_text(n, "odnosnik");
            fk_net = db::field_num(n, "wartosc");
            fk_vat = db::field_num(n, "kw_podatku");
        }
        const platform::Date d = db::field_value(n, "data_dok").date();
        if (kind == "Fa " && d.jd != today.jd) {
            ++months_of_fa;
            earlier = d;
        }
    }
    EXPECT_EQ(kinds["Fa "], 2);
    EXPECT_EQ(kinds["Sn "], 2);
    EXPECT_EQ(kinds["Kv "], 1);
    EXPECT_EQ(kinds["Fk "], 0);
    // The correction has its reason, which the tax files ask of every correction.
    EXPECT_EQ(fk_uwagi, "Rabat potransakcyjny");
    EXPECT_EQ(months_of_fa, 1);
    // The earlier invoice is of the previous month whatever day it is today.
    int ty = 0, tm = 0, td = 0, ey = 0, em = 0, ed = 0;
    platform::split_date(today, ty, tm, td);
    platform::split_date(earlier, ey, em, ed);
    EXPECT_EQ(ey * 12 + em + 1, ty * 12 + tm) << ey << "-" << em << "-" << ed;
    int ly = 0, lm = 0, last = 0;  // the last day of that month
    platform::split_date(platform::eom(earlier), ly, lm, last);
    EXPECT_EQ(ed, std::min(td, last));
    // The correction names the first invoice.
    ASSERT_EQ(fk_obcy.size(), 15u);
    EXPECT_EQ(number_of.count(fk_obcy.substr(9)), 1u) << fk_obcy;
    // The items of all five documents; the goods of the invoices and short documents left stock
    // (the correction of a price moves none).
    db::WorkArea& p = *db::areas().find("pozycje");
    size_t items = 0;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (p.table().deleted() || db::field_text(p, "nr_poz") != db::field_text(p, "nr_poz_gl"))
            continue;
        ++items;
    }
    EXPECT_GE(items, 9u);
    // The correction's lines hold the lowered prices and, as the correction editor keeps them,
    // the corrected line's values: its amounts are the difference, negative as the header's,
    // in every rate group the tax files read.
    EXPECT_LT(fk_net, 0);
    EXPECT_LT(fk_vat, 0);
    size_t fk_lines = 0;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (p.table().deleted() || db::field_text(p, "odnosnik") != fk_odnosnik) continue;
        ++fk_lines;
        EXPECT_GT(db::field_num(p, "cena_sp"), 0) << r;
        EXPECT_GT(db::field_num(p, "wartosc_p"), 0) << r;
        EXPECT_LT(db::field_num(p, "wartosc_p"), db::field_num(p, "old_cw")) << r;
        EXPECT_LT(db::field_num(p, "kw_podatku"), db::field_num(p, "old_kw_pod")) << r;
    }
    EXPECT_EQ(fk_lines, 2u);
    {
        tax::vat::Structure st;
        ASSERT_TRUE(tax::vat::strstawkowa("POZYCJE", "sp_kor", Value(), fk_odnosnik, st,
                                          Value(true), Value(true)));
        EXPECT_NEAR(platform::suite::getsetptu_get(Value("ALL"), 1).value_or(0), fk_net, 0.005);
        EXPECT_NEAR(platform::suite::getsetptu_get(Value("ALL"), 2).value_or(0), fk_vat, 0.005);
    }
    const auto after = cards();
    double taken = 0;
    for (const auto& [mat, q] : before) taken += q - after.at(mat);
    // 2+1+3 and 1+2 on the invoices, 1 and 2+1 on the short documents.
    EXPECT_DOUBLE_EQ(taken, 13);
    for (const char* t : {"naglowek", "pozycje", "stan_mag"})
        zel_test::expect_tags_agree(*db::areas().find(t));
    // An outside reader sees the five headers.
    const std::string cmd =
        "/usr/bin/python3 -c \"import dbf,sys; t=dbf.Table(sys.argv[1], "
        "codepage='cp852'); t.open(dbf.READ_ONLY); "
        "print(''.join(sorted(r.dokument for r in t if not "
        "dbf.is_deleted(r))))\" " +
        n.table().path();
    FILE* out = popen(cmd.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char buf[256] = {};
    const size_t got = fread(buf, 1, sizeof buf - 1, out);
    pclose(out);
    EXPECT_EQ(std::string(buf, got), "Fa Fa Kv Sn Sn \n");
}

}  // namespace
