#include "platform/core/numfmt.h"
#include "stock/journal/journal.h"
#include "tests/sales/services/services_fixture.h"

using namespace services_testing;

namespace {

class ServicesOldItems : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        open("NAGLOWEK|POZYCJE|STAN_MAG");
        ASSERT_TRUE(sales::przep_tymczas());
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(kOdn)},
                         {"dokument", Value("FV ")}});
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        area("pozycje").set_order(1);
    }
    void TearDown() override {
        stock::del_trans();
        ServicesTest::TearDown();
    }
    static constexpr const char* kOdn = "    42";
    uint32_t item(int nr_poz, int nr_poz_gl, const char* mat, double cena, double ilosc,
                  double il_analit = 0) {
        return stored_item(kOdn, nr_poz, mat,
                           {{"nr_poz_gl", Value(str(nr_poz_gl, 5))},
                            {"cena", Value(cena)},
                            {"cena_sp", Value(10.0)},
                            {"vat_symbol", Value("S")},
                            {"grupa", Value("t")},
                            {"ilosc", Value(ilosc)},
                            {"il_analit", Value(il_analit)}});
    }
    // A loaded line: its stored quantity in OLD_ILOSC, the quantity now in ILOSC.
    uint32_t kept(const char* mat, double cena, double ilosc, int nr_poz_gl, double old = -1) {
        return line({{"material", Value(mat)},
                     {"magazyn", Value(1)},
                     {"cena", Value(cena)},
                     {"ilosc", Value(ilosc)},
                     {"old_ilosc", Value(old < 0 ? ilosc : old)},
                     {"nr_poz_gl", Value(str(nr_poz_gl, 5))}});
    }
    // Journal records of deleted items: their master record numbers.
    std::vector<uint32_t> deletions() {
        std::vector<uint32_t> out;
        db::WorkArea& t = area("tranpoz");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (db::field_num(t, "tranoper") == 5)
                out.push_back(static_cast<uint32_t>(db::field_num(t, "tranrecno")));
        }
        return out;
    }
    struct Line {
        std::string mat;
        double mag_new, cena, ilosc, old_ilosc;
        std::string nr_poz_gl;
    };
    std::vector<Line> lines() {
        std::vector<Line> out;
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            out.push_back({rtrim(db::field_text(t, "material")), db::field_num(t, "mag_new"),
                           db::field_num(t, "cena"), db::field_num(t, "ilosc"),
                           db::field_num(t, "old_ilosc"), db::field_text(t, "nr_poz_gl")});
        }
        return out;
    }
};

TEST_F(ServicesOldItems, KeptAndDeletedItemsWithoutPriceHistory) {
    const uint32_t a = item(1, 1, "A", 2, 5);
    const uint32_t b = item(2, 2, "B", 3, 3);
    kept("A", 2, 7, 1, 5);  // quantity changed in the editor; B deleted there
    ASSERT_TRUE(sales::prz_ed_sp(kOdn));
    EXPECT_EQ(deletions(), (std::vector<uint32_t>{a, b}));
    auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].ilosc, 7);
    EXPECT_EQ(l[0].old_ilosc, 5);
    EXPECT_EQ(l[1].mat, "B");
    EXPECT_EQ(l[1].ilosc, 0);
    EXPECT_EQ(l[1].old_ilosc, 3);
    EXPECT_EQ(l[1].cena, 3);
    EXPECT_EQ(l[1].nr_poz_gl, "    2");
    // The work table keeps its order for the rest of the save.
    EXPECT_EQ(area("tymczas").order_number(), 1);
}

TEST_F(ServicesOldItems, SummedItemsMatchTheirSummedLine) {
    item(1, 1, "A", 2, 5);
    item(2, 2, "A", 2, 4);
    const uint32_t s = kept("A", 2, 9, 1);
    db::WorkArea& t = area("tymczas");
    t.go_to(s);
    db::put_field(t, "pozsum", Value("    1"));
    db::put_field(t, "ktore_sum", Value::memo("    1    2"));
    t.table().flush_record();
    ASSERT_TRUE(sales::prz_ed_sp(kOdn));
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(deletions().size(), 2u);
}

TEST_F(ServicesOldItems, AnalyticSharesWithPriceHistory) {
    set("sp_ceny", Value(false));
    const uint32_t main = item(1, 1, "A", 2, 10, 6);
    const uint32_t share = item(0, 1, "A", 3, 4, 4);
    kept("A", 2, 10, 1);
    ASSERT_TRUE(sales::prz_ed_sp(kOdn));
    auto d = deletions();
    std::sort(d.begin(), d.end());
    EXPECT_EQ(d, (std::vector<uint32_t>{main, share}));
    auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    // The analytic-share line at the item's own price and the one at the share's price.
    EXPECT_EQ(l[1].mag_new, -1);
    EXPECT_EQ(l[1].cena, 2);
    EXPECT_EQ(l[1].ilosc, 6);
    EXPECT_EQ(l[1].old_ilosc, 10);
    EXPECT_EQ(l[1].nr_poz_gl, "    1");
    EXPECT_EQ(l[2].mag_new, -1);
    EXPECT_EQ(l[2].cena, 3);
    EXPECT_EQ(l[2].ilosc, 4);
    EXPECT_EQ(l[2].old_ilosc, 0);
}

// The analytic shares as the save writes them: the quantity taken from their own analytic
// record in il_analit, none in ilosc. Two stored items summed into one line keep their shares
// on that line, each share a line of its own in the stored order, two of one price too (they
// may be of two lots of that price, which the lot analysis gives back to one by one).
TEST_F(ServicesOldItems, SharesOfSummedItemsEachKeepALineOnTheSummedLine) {
    set("sp_ceny", Value(false));
    item(1, 1, "A", 2, 10, 6);
    item(2, 2, "A", 2, 5, 3);
    item(0, 1, "A", 3, 0, 4);
    item(0, 2, "A", 3, 0, 2);
    const uint32_t s = kept("A", 2, 15, 1);
    db::WorkArea& t = area("tymczas");
    t.go_to(s);
    db::put_field(t, "pozsum", Value("    1"));
    db::put_field(t, "ktore_sum", Value::memo("    1    2"));
    t.table().flush_record();
    ASSERT_TRUE(sales::prz_ed_sp(kOdn));
    EXPECT_EQ(deletions().size(), 4u);
    auto l = lines();
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0].ilosc, 15);
    // Item 1: its own share at its price (6 taken, 10 stored), its sub-item's at 3.00; then
    // item 2's alike (3 of 5, and 2).
    struct Share {
        double cena, ilosc, old_ilosc;
    };
    const Share want[] = {{2, 6, 10}, {3, 4, 0}, {2, 3, 5}, {3, 2, 0}};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l[i + 1].mag_new, -1);
        EXPECT_EQ(l[i + 1].cena, want[i].cena);
        EXPECT_EQ(l[i + 1].ilosc, want[i].ilosc);
        EXPECT_EQ(l[i + 1].old_ilosc, want[i].old_ilosc);
        EXPECT_EQ(l[i + 1].nr_poz_gl, "    1");
    }
}

TEST_F(ServicesOldItems, DocumentWithoutItemsChangesNothing) {
    ASSERT_TRUE(sales::prz_ed_sp("    43"));
    EXPECT_TRUE(deletions().empty());
    EXPECT_TRUE(lines().empty());
}

TEST_F(ServicesOldItems, ItemHelpers) {
    item(1, 1, "A", 2, 5);
    item(2, 2, "A", 2, 4);
    item(4, 4, "A", 2, 1.5);
    struct Case {
        Value odn;
        std::string list;
        double sum;
    } cases[] = {{Value(kOdn), "", 0},
                 {Value(kOdn), "    1    2    4", 10.5},
                 {Value(kOdn), "    1    3", 5},
                 {Value(1), "    1", 0}};
    for (const Case& c : cases) EXPECT_EQ(sales::old_ilosci(c.odn, c.list), c.sum) << c.list;

    const uint32_t r = line({{"ilosc", Value(3)},
                             {"wartosc_p", Value(30)},
                             {"kw_podatku", Value(6.9)},
                             {"wart_brut", Value(36.9)},
                             {"wart_obl", Value(33)},
                             {"bonifik_p", Value(3)},
                             {"bon_proc", Value(10)},
                             {"cena_sp", Value(11)},
                             {"old_cw", Value(30)}});
    area("tymczas").go_to(r);
    EXPECT_TRUE(sales::zer_rek_tym());
    for (const char* f :
         {"ilosc", "wartosc_p", "kw_podatku", "wart_brut", "wart_obl", "bonifik_p", "old_cw"})
        EXPECT_EQ(num("tymczas", r, f), 0) << f;
    EXPECT_EQ(num("tymczas", r, "bon_proc"), 10);
    EXPECT_EQ(num("tymczas", r, "cena_sp"), 11);
}

TEST_F(ServicesOldItems, UstawRekFindsOrAdds) {
    item(1, 1, "A", 2, 5);
    area("pozycje").go_to(1);
    area("tymczas").set_order(2);
    // No block: always a new line, its stored quantity as OLD_ILOSC.
    ASSERT_TRUE(sales::ustaw_rek(nullptr, {}, {}, Value(1)));
    ASSERT_TRUE(sales::ustaw_rek(nullptr));
    auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].ilosc, 1);
    EXPECT_EQ(l[0].old_ilosc, 5);
    // Net document: the stored gross price is converted to net.
    EXPECT_EQ(num("tymczas", 1, "cena_sp"), 10);
    // Found: only the given quantity is added.
    area("tymczas").set_order(2);
    ASSERT_TRUE(sales::ustaw_rek([] { return true; }, {}, {}, Value(2)));
    l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].ilosc, 3);
    EXPECT_EQ(l[0].old_ilosc, 5);
}

TEST_F(ServicesOldItems, NastPozSkipsSharesAlreadyJournaled) {
    const uint32_t main = item(1, 1, "A", 2, 10, 6);
    const uint32_t s1 = item(0, 1, "A", 3, 2, 2);
    const uint32_t s2 = item(0, 1, "A", 4, 2, 2);
    const uint32_t s3 = item(0, 1, "A", 5, 0, 0);
    db::WorkArea& p = area("pozycje");
    ASSERT_TRUE(p.seek(Value(std::string("00011") + kOdn + str(0, 5))));
    ASSERT_EQ(p.recno(), s1);
    p.go_to(s2);
    {
        db::AreaGuard g(p.number());
        ASSERT_TRUE(stock::rek2tran("POZYCJE", 5));
    }
    p.go_to(s1);
    EXPECT_TRUE(sales::nast_poz());
    EXPECT_EQ(p.recno(), s3);
    EXPECT_TRUE(sales::nast_poz());
    EXPECT_EQ(p.recno(), main);  // past the shares: the main items follow them
}

}  // namespace
