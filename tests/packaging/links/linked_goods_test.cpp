// Linked goods on the document under edit, driven through the quantity check and the line
// deletion as the item editor calls them: own linked lines follow the main line's quantity,
// linked lines refuse direct changes, a shared line is filled up and used by several main
// lines, and the linked lines go with their main line.
#include <gtest/gtest.h>

#include <map>

#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "sales/rules/linked_goods.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "tests/sales/rules/rules_fixture.h"

using namespace platform;
using namespace rules_testing;

namespace {

class Link3LinkedGoods : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        db::set_deleted(true);  // as the program runs
        ASSERT_TRUE(db::_open_set("OPAKOW", ""));
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_minim", Value(false));
        set("sp_zamien", Value(1.0, 1, 0));
        set("ujemna_sprz", Value(1.0, 2, 0));
        set("_typ", Value("rozchod"));
        set("sp_ilosc", Value(3.0, 1, 0));
        set("new_stawki", Value::array());
        set("old_stawki", Value::array());
        set("_czy_jest", Value(false));
        set("czy_parag", Value(false));
        set("czy_opak", Value(false));
        set("kasowane", Value(""));
    }
    void link(const char* mat, const char* linked, double ilosc, int il_calk, int aktual = 2) {
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value(mat)},
                       {"mag_mat", Value(1)},
                       {"cen_mat", Value(5.0)},
                       {"typ", Value("P")},
                       {"opakowanie", Value(linked)},
                       {"mag_opak", Value(1)},
                       {"cen_opak", Value(5.0)},
                       {"ilosc", Value(ilosc)},
                       {"il_calk", Value(il_calk)},
                       {"aktual", Value(aktual)},
                       {"nr_pow", Value("  1")}});
    }
    // The quantity of a line confirmed as the item editor does (links treated).
    bool confirm(uint32_t rec, double ilosc) {
        db::WorkArea& t = area("tymczas");
        t.go_to(rec);
        const double old = db::field_num(t, "ilosc");
        put("ilosc", Value(ilosc, 13, 5));
        t.table().flush_record();
        db::areas().select_area(t.number());
        const bool ok = sales::s_ok_ilosc(old, false, 0, true, true, false, nullptr, false, true);
        if (!ok) {  // the editor keeps the quantity the line had
            t.go_to(rec);
            put("ilosc", Value(old, 13, 5));
            t.table().flush_record();
        }
        return ok;
    }
    // Live lines: code -> {quantity, mark}.
    struct Line {
        uint32_t rec;
        double ilosc;
        std::string powtyp, powglow, powwsp;
    };
    std::map<std::string, Line> lines() {
        std::map<std::string, Line> out;
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted()) continue;
            out[rtrim(db::field_text(t, "material"))] = {
                r, db::field_num(t, "ilosc"), db::field_text(t, "powtyp"),
                db::field_text(t, "powglow"), db::field_text(t, "powwsp")};
        }
        return out;
    }
    ScreenShot shot;
};

TEST_F(Link3LinkedGoods, OwnLinkedLinesFollowTheirMainLine) {
    const uint32_t ca = card("A", "S", 10);
    const uint32_t cb = card("B", "S", 10);
    link("A", "B", 0.5, 0);
    const uint32_t a = line("A", 0, 10);
    ASSERT_TRUE(confirm(a, 3));
    auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l["A"].powtyp, "G");
    EXPECT_EQ(l["A"].powglow, "    1");
    EXPECT_EQ(l["B"].powtyp, "P");
    EXPECT_EQ(l["B"].powglow, "    1");
    EXPECT_DOUBLE_EQ(l["B"].ilosc, 1.5);
    EXPECT_DOUBLE_EQ(stock(cb, "zdjety"), 1.5);
    EXPECT_DOUBLE_EQ(stock(ca, "zdjety"), 3);
    // The main quantity raised: the linked line follows.
    ASSERT_TRUE(confirm(a, 5));
    EXPECT_DOUBLE_EQ(lines()["B"].ilosc, 2.5);
    EXPECT_DOUBLE_EQ(stock(cb, "zdjety"), 2.5);
    // The linked line refuses a change of its own.
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(confirm(l["B"].rec, 7));
    EXPECT_NE(shot.text.find("Towar powiązany. Zmiana ilości może nastąpić jedynie przez"),
              std::string::npos)
        << shot.text;
    // The main line deleted: its linked line goes with it and gives its stock back.
    area("tymczas").go_to(a);
    db::areas().select_area(area("tymczas").number());
    ASSERT_TRUE(sales::del_poz_sp());
    l = lines();
    EXPECT_EQ(l.count("B"), 0u);
    EXPECT_DOUBLE_EQ(stock(cb, "zdjety"), 0);
}

TEST_F(Link3LinkedGoods, OneSharedLineServesSeveralMainLines) {
    card("A", "S", 10);
    card("C", "S", 10);
    card("B", "S", 20);
    link("A", "B", 4, 1);
    link("C", "B", 6, 1);
    const uint32_t a = line("A", 0, 10);
    ASSERT_TRUE(confirm(a, 1));
    const uint32_t c = line("C", 0, 10);
    ASSERT_TRUE(confirm(c, 1));
    auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l["B"].powtyp, "W");
    EXPECT_DOUBLE_EQ(l["B"].ilosc, 6);  // filled up by the second main line
    EXPECT_EQ(l["A"].powwsp, l["B"].powglow);
    EXPECT_EQ(l["C"].powwsp, l["B"].powglow);
    // The shared line's own quantity cannot be changed.
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(confirm(l["B"].rec, 2));
    EXPECT_NE(shot.text.find("Towar wspólny. Zmiana ilości nie możliwa!"), std::string::npos);
    // Deleting the first main line keeps the shared line the second still uses.
    area("tymczas").go_to(a);
    db::areas().select_area(area("tymczas").number());
    ASSERT_TRUE(sales::del_poz_sp());
    l = lines();
    EXPECT_EQ(l.count("B"), 1u);
    // The shared line deleted by the operator: the main line loses its reference.
    area("tymczas").go_to(l["B"].rec);
    db::areas().select_area(area("tymczas").number());
    keys().key(term::K_ENTER);  // "delete it anyway?": yes
    ASSERT_TRUE(sales::del_poz_sp());
    l = lines();
    EXPECT_EQ(l.count("B"), 0u);
    EXPECT_EQ(l["C"].powwsp, "     ");
}

TEST_F(Link3LinkedGoods, ABadLinkUndoesWhatWasAdded) {
    card("A", "S", 10);
    card("B", "S", 10);
    card("D", "S", 10);
    link("A", "B", 1, 0);
    link("A", "D", 1, 2);  // an add mode that does not exist
    const uint32_t a = line("A", 0, 10);
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(confirm(a, 2));
    EXPECT_NE(shot.text.find("ma błędnie określony typ."), std::string::npos) << shot.text;
    auto l = lines();
    EXPECT_EQ(l.count("B"), 0u);
    EXPECT_EQ(l["A"].powtyp, " ");
}

// A raised main quantity that one linked line cannot follow is refused whole: the linked lines
// re-quantified before it return to the quantities of the main line's kept quantity, in their
// quantity fields and in their taken-off stock alike.
TEST_F(Link3LinkedGoods, ARefusedQuantityChangePutsTheLinkedLinesBack) {
    const uint32_t ca = card("A", "S", 100);
    const uint32_t cb = card("B", "S", 100);
    const uint32_t ce = card("E", "S", 2);
    link("A", "B", 0.5, 0);
    link("A", "E", 0.5, 0);
    const uint32_t a = line("A", 0, 10);
    ASSERT_TRUE(confirm(a, 3));
    auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    ASSERT_DOUBLE_EQ(l["B"].ilosc, 1.5);
    ASSERT_DOUBLE_EQ(l["E"].ilosc, 1.5);
    // 10 x 0.5 = 5 of E, with 2 in stock: the shortage's question is answered with Esc.
    keys().key(term::K_ESC);
    EXPECT_FALSE(confirm(a, 10));
    EXPECT_EQ(keys().pending(), 0u);
    l = lines();
    EXPECT_DOUBLE_EQ(l["A"].ilosc, 3);
    EXPECT_DOUBLE_EQ(l["B"].ilosc, 1.5);
    EXPECT_DOUBLE_EQ(l["E"].ilosc, 1.5);
    EXPECT_DOUBLE_EQ(stock(ca, "zdjety"), 3);
    EXPECT_DOUBLE_EQ(stock(cb, "zdjety"), 1.5);
    EXPECT_DOUBLE_EQ(stock(ce, "zdjety"), 1.5);
}

// When the quantity check cannot book the main line's own stock after the linked lines were
// re-quantified, it hands them to the undo with the main line's kept quantity: their stock and
// their quantity fields both return to it, so the next booking starts from what is booked.
TEST_F(Link3LinkedGoods, TheUndoOfARequantificationRestoresTheLinkedQuantities) {
    card("A", "S", 100);
    const uint32_t cb = card("B", "S", 100);
    link("A", "B", 0.5, 0);
    const uint32_t a = line("A", 0, 10);
    ASSERT_TRUE(confirm(a, 1));
    ASSERT_DOUBLE_EQ(lines()["B"].ilosc, 0.5);
    // The dispatch the quantity check makes for the main line raised to 10 ...
    db::WorkArea& t = area("tymczas");
    t.go_to(a);
    put("ilosc", Value(10.0, 13, 5));
    t.table().flush_record();
    db::areas().select_area(t.number());
    int code = 0;
    ASSERT_TRUE(packaging::spr_powiaz(code));
    EXPECT_EQ(code, 2);
    EXPECT_DOUBLE_EQ(lines()["B"].ilosc, 5);
    EXPECT_DOUBLE_EQ(stock(cb, "zdjety"), 5);
    // ... and its undo when its own booking then fails.
    t.go_to(a);
    packaging::del_powiaz(code, a, false, Value(1.0, 13, 5));
    EXPECT_EQ(code, 0);
    EXPECT_DOUBLE_EQ(stock(cb, "zdjety"), 0.5);
    EXPECT_DOUBLE_EQ(lines()["B"].ilosc, 0.5);
}

// A new own linked line takes the main quantity times the link's to 5 decimals (a service 1);
// a changed main quantity re-quantifies it by the same rule, so the line holds what it would
// have held had the new quantity been typed at first: 3 x 0.125 = 0.375 (not 0.38), and the
// service stays 1 (not 3 x 0.5).
TEST_F(Link3LinkedGoods, ARequantifiedLinkedLineTakesTheQuantityANewLineWouldHave) {
    card("A", "S", 100);
    const uint32_t cb = card("B", "S", 100);
    card("U", "S", 0, "u");
    link("A", "B", 0.125, 0);
    link("A", "U", 0.5, 0);
    const uint32_t a = line("A", 0, 10);
    ASSERT_TRUE(confirm(a, 1));
    auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_DOUBLE_EQ(l["B"].ilosc, 0.125);
    EXPECT_DOUBLE_EQ(l["U"].ilosc, 1);
    ASSERT_TRUE(confirm(a, 3));
    l = lines();
    EXPECT_DOUBLE_EQ(l["B"].ilosc, 0.375);
    EXPECT_DOUBLE_EQ(stock(cb, "zdjety"), 0.375);
    EXPECT_DOUBLE_EQ(l["U"].ilosc, 1);
}

// On a document of the linked carton mode a lowered main line is refused whole, as the
// cartons cannot follow it: its own taken-off stock, its linked line and the carton entry all
// keep the 10 the line holds, so that raising it to 12 afterwards books 12 (not 10).
TEST_F(Link3LinkedGoods, ALoweringTheCartonsRefuseBooksNothing) {
    set("ps_opak_zw", Value(2));
    set("global_opak", money(0));
    set("PlikOpak", Value(""));
    set("czy_opak", Value(packaging::zrob_tymopak()));
    ASSERT_TRUE(memvar::log("czy_opak"));
    set("czy_pelu", Value(true));
    set("sp_dokpelu", Value("Fa |Pa "));
    const uint32_t ca = card("A", "S", 100);
    const uint32_t cb = card("B", "S", 100);
    const uint32_t ck = card("KARTON", "S", 100, "o");
    {
        db::WorkArea& m = area("stan_mag");
        m.go_to(ck);
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "rodz_opak", Value("K"));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    link("A", "B", 0.5, 0);
    add("opakow", {{"zaklad", Value("1")},
                   {"material", Value("A")},
                   {"mag_mat", Value(1)},
                   {"cen_mat", Value(5.0)},
                   {"typ", Value("T")},
                   {"opakowanie", Value("KARTON")},
                   {"mag_opak", Value(1)},
                   {"ilosc", Value(0.25)},
                   {"nr_pow", Value("  2")}});
    const auto cartons = [] {
        double k = 0, f = 0, o = 0;
        packaging::sum_tymop(k, f, o);
        return k;
    };
    const uint32_t a = line("A", 0, 10);
    ASSERT_TRUE(confirm(a, 10));
    ASSERT_DOUBLE_EQ(stock(ca, "zdjety"), 10);
    ASSERT_DOUBLE_EQ(lines()["B"].ilosc, 5);
    ASSERT_DOUBLE_EQ(stock(cb, "zdjety"), 5);
    ASSERT_DOUBLE_EQ(cartons(), 2.5);
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(confirm(a, 8));
    EXPECT_NE(shot.text.find("Próba zapisu ujemnej ilości opakowań!"), std::string::npos)
        << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_DOUBLE_EQ(lines()["A"].ilosc, 10);
    EXPECT_DOUBLE_EQ(stock(ca, "zdjety"), 10);
    EXPECT_DOUBLE_EQ(lines()["B"].ilosc, 5);
    EXPECT_DOUBLE_EQ(stock(cb, "zdjety"), 5);
    EXPECT_DOUBLE_EQ(cartons(), 2.5);
    // Raised to 12: 2 more of A, 1 more of B (2 x 0.5), half a carton more (2 x 0.25).
    ASSERT_TRUE(confirm(a, 12));
    EXPECT_DOUBLE_EQ(stock(ca, "zdjety"), 12);
    EXPECT_DOUBLE_EQ(lines()["B"].ilosc, 6);
    EXPECT_DOUBLE_EQ(stock(cb, "zdjety"), 6);
    EXPECT_DOUBLE_EQ(cartons(), 3);
}

}  // namespace
