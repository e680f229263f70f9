#include <fcntl.h>
#include <unistd.h>

#include "groups_fixture.h"
#include "platform/core/numfmt.h"
#include "platform/fs/files.h"
#include "platform/text/polish.h"
#include "platform/toolkit/print_dev.h"

namespace {

using namespace groups_testing;
using app_testing::ScreenShot;
namespace term = platform::term;

class RegisterAndGenerator : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        add_group(0, "Napoje", 7.5);
        add_group(1, "Chemia");
        add_card("A", 1);
        add_card("A", 12);
        add_card("B", 1);
        add_card("C", 1);
        add_member(1, "C");
        ASSERT_TRUE(db::_open_set("JM", "S"));
    }
};

TEST_F(RegisterAndGenerator, ThePickerGivesTheGroupUnderTheCursor) {
    db::WorkArea& g = area("grupy");
    g.set_order(2);
    g.go_to(2);
    std::string nr_grupy;
    keys().key(term::K_ENTER);  // by name: Chemia first
    EXPECT_EQ(goods::viewgroups("wybor", false, &nr_grupy), platform::padr("Chemia", 20));
    EXPECT_EQ(nr_grupy, nr(1));
    EXPECT_EQ(g.order_number(), 2);  // the caller's tables as they were
    EXPECT_EQ(g.recno(), 2u);
    keys().key(term::K_ESC);
    EXPECT_EQ(goods::viewgroups("wybor", false, &nr_grupy), std::string(20, ' '));
    EXPECT_EQ(nr_grupy, "");
}

// The goods list filtered to warehouse 12: the picker's lower window shows the members of the
// group under the cursor by their cards' names and VAT rates, cards the filter hides included
// (C has a card in warehouse 1 only), and the list's filter stays on after it.
TEST_F(RegisterAndGenerator, ThePickerShowsTheMembersPastTheGoodsListsFilter) {
    db::WorkArea& s = area("stan_mag");
    s.set_filter("magazyn = 12");
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);  // by name: Chemia first, with C
    std::string nr_grupy;
    goods::viewgroups("wybor", false, &nr_grupy);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("Towar C"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find(platform::suite::getopsptu(Value("A"))), std::string::npos)
        << shot.text;
    EXPECT_EQ(s.filter_text(), "magazyn = 12");
    s.set_filter("");
}

// A search text past the branch's last group stands on that group, whether the seek ran off
// the table or onto a group of the next branch: the register is not taken for empty, and Enter
// picks the last group by name.
TEST_F(RegisterAndGenerator, ASearchPastTheLastGroupStandsOnTheLastGroup) {
    for (bool next_branch : {false, true}) {
        SCOPED_TRACE(next_branch);
        if (next_branch) add_group(0, "Obca", 0, "0001", "2");
        std::string nr_grupy;
        keys().type("Z").key(term::K_ENTER);
        EXPECT_EQ(goods::viewgroups("wybor", false, &nr_grupy), platform::padr("Napoje", 20));
        EXPECT_EQ(nr_grupy, nr(0));
        EXPECT_EQ(keys().pending(), 0u);
    }
    EXPECT_EQ(column("grupy", "nazwa").size(), 3u);  // no group added
}

// The same in the goods window: a code past the group's last goods code stands on that goods
// (the seek ran onto the next group's goods for "Napoje", off the table for "Chemia"), so Del
// removes it instead of the window asking to add goods.
TEST_F(RegisterAndGenerator, ASearchPastTheGroupsLastGoodsStandsOnIt) {
    set("_wrk_fk", Value(false));
    add_member(0, "B");
    struct Case {
        int downs;  // groups by name: Chemia, Napoje
        const char* removed;
    } cases[] = {{1, "B"}, {0, "C"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        for (int i = 0; i < c.downs; ++i) keys().key(term::K_DOWN);
        keys().key(term::K_TAB).type("Z").key(term::K_DEL).key('T');
        keys().key(term::K_ESC).key(term::K_ESC);
        goods::viewgroups("edycja", false);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_TRUE(column("matgrupy", "grupa", "material", padr_code(c.removed)).empty());
    }
}

// Del on a group whose accounts another station holds: refused before anything is deleted, the
// group keeps its goods; once free, the group goes with its goods and accounts.
TEST_F(RegisterAndGenerator, ARefusedGroupDeletionKeepsItsGoods) {
    add_member(1, "A");
    const uint32_t account = add_account("grkonta", nr(1), "201");
    const std::vector<std::string> members = {padr_code("C"), padr_code("A")};
    {
        // Another station holds the group's account row.
        const int fd = ::open(area("grkonta").table().path().c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(db::ofd_try_lock(fd, db::kLockBase - account, 1, db::LockKind::Write));
        // Chemia, the first by name; no to removing its accounts from its goods.
        keys().key(term::K_DEL).key('N').key(term::K_ESC);
        goods::viewgroups("edycja", false, nullptr, true);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(column("grupy", "nazwa", "grupa", nr(1)),
                  std::vector<std::string>{platform::padr("Chemia", 20)});
        EXPECT_EQ(column("matgrupy", "material", "grupa", nr(1)), members);
        EXPECT_EQ(column("grkonta", "konto", "klucz", platform::padr(nr(1), 29)).size(), 1u);
        ::close(fd);
    }
    keys().key(term::K_DEL).key('N').key(term::K_ESC);
    goods::viewgroups("edycja", false, nullptr, true);
    EXPECT_TRUE(column("grupy", "nazwa", "grupa", nr(1)).empty());
    EXPECT_TRUE(column("matgrupy", "material", "grupa", nr(1)).empty());
    EXPECT_TRUE(column("grkonta", "konto", "klucz", platform::padr(nr(1), 29)).empty());
}

// Esc leaves the picker at once whatever the question setting; the register asks first.
TEST_F(RegisterAndGenerator, EscLeavesThePickerAtOnceAndTheRegisterAfterTheQuestion) {
    set("p_query", Value(2.0));
    std::string nr_grupy = "x";
    keys().key(term::K_ESC);
    EXPECT_EQ(goods::viewgroups("wybor", false, &nr_grupy), std::string(20, ' '));
    EXPECT_EQ(nr_grupy, "");
    EXPECT_EQ(keys().pending(), 0u);
    ScreenShot asked;
    keys().key(term::K_ESC).action(asked.take()).key('N');
    goods::viewgroups("edycja", false);
    EXPECT_NE(asked.text.find("Czy kontynuować przegląd ?"), std::string::npos) << asked.text;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(RegisterAndGenerator, MarkingModeHandsBackTheMarkedGroups) {
    std::string marks = std::string("|").append(nr(7));  // a group deleted meanwhile
    keys().key('+').key('+').key(term::K_CTRL_W);
    goods::viewgroups("wybor", false, nullptr, false, &marks);
    EXPECT_EQ(marks, std::string("|").append(nr(1)).append("|").append(nr(0)));
    std::string kept = std::string("|").append(nr(1));
    keys().key(term::K_F8).key(term::K_ESC);
    goods::viewgroups("wybor", false, nullptr, false, &kept);
    EXPECT_EQ(kept, std::string("|").append(nr(1)));
}

TEST_F(RegisterAndGenerator, StandardGoodsColumns) {
    for (bool ceny : {false, true}) {
        set("sp_ceny", Value(ceny));
        platform::Array w{Value("x")}, t{Value("x")}, n{Value("own")};
        EXPECT_TRUE(goods::kol_tow_gen(w, t, n));
        ASSERT_EQ(n.size(), ceny ? 39u : 38u);
        EXPECT_EQ(n[0].str(), "own");  // columns placed before keep their places
        EXPECT_EQ(n[12].str(), ceny ? "Cena zakupu" : "Cena sprzedax`y 1 NETTO");
        EXPECT_EQ(n.back().str(), "Kod kreskowy");
        EXPECT_EQ(t[4].str(), "1c10 ;slownik_jm()");
    }
}

// With the fourth argument true the goods additional data follow the standard columns, and their
// descriptions go into the caller's own private aDodDane, which their values are read through.
TEST_F(RegisterAndGenerator, AdditionalDataColumnsIntoTheCallersList) {
    memvar::PrivateScope scope;
    scope.declare("md_ilosc", Value(1.0));
    scope.declare("md_n1", Value("Kolor"));
    scope.declare("md_t1", Value(2.0));
    scope.declare("md_s1", Value(20.0));
    scope.declare("md_u1", Value(0.0));
    scope.declare("md_hash1", Value(22.0));
    scope.declare("aDodDane", Value::array());
    platform::Array w, t, n;
    EXPECT_TRUE(goods::kol_tow_gen(w, t, n));
    ASSERT_EQ(n.size(), 37u);  // no fourth argument: no additional data
    EXPECT_TRUE(memvar::value("aDodDane").arr().empty());
    w.clear();
    t.clear();
    n.clear();
    EXPECT_TRUE(goods::kol_tow_gen(w, t, n, true));
    ASSERT_EQ(n.size(), 38u);
    EXPECT_EQ(n[36].str(), "Kod kreskowy");
    EXPECT_EQ(n[37].str(), "Kolor");
    EXPECT_EQ(t[37].str(), "1c20 ;");
    const Value dod = memvar::value("aDodDane");
    ASSERT_EQ(dod.arr().size(), 1u);
    EXPECT_EQ(dod.arr()[0].arr()[0].num(), 38);  // the column's place
    EXPECT_EQ(dod.arr()[0].arr()[1].num(), 22);  // the data's number

    // The same through the routine's name, as a generator's expression calls it.
    scope.declare("aW", Value::array());
    scope.declare("aT", Value::array());
    scope.declare("aN", Value::array());
    memvar::assign("aDodDane", Value::array());
    EXPECT_TRUE(platform::expr::eval_text("KOL_TOW_GEN( @aW, @aT, @aN, .t. )").as_log());
    EXPECT_EQ(memvar::value("aN").arr().size(), 38u);
    EXPECT_EQ(memvar::value("aDodDane").arr().size(), 1u);
}

TEST_F(RegisterAndGenerator, ComputedColumnValues) {
    platform::memvar::PrivateScope scope;
    for (const char* v : {"_vat", "_ry_staw", "_cena_zak", "_cena_1", "_cena_2", "_cena_3",
                          "_cena_1b", "_cena_2b", "_cena_3b", "_ncena_1", "_ncena_2", "_ncena_3",
                          "_ncena_1b", "_ncena_2b", "_ncena_3b", "_gr_towarowa"})
        scope.declare(v);
    db::WorkArea& s = area("stan_mag");
    s.set_order(4);
    ASSERT_TRUE(s.seek(Value(platform::text::_pl("0001111" + padr_code("C")))));
    EXPECT_TRUE(goods::zr_dan_gen());
    EXPECT_EQ(memvar::value("_gr_towarowa").str(), platform::padr("Chemia", 20));
    EXPECT_EQ(memvar::value("_vat").str(), platform::suite::getopsptu(Value("A")));
}

// The computed prices of a card whose prices are stored gross, for a VAT payer, at 23 % VAT and a
// markup of 10 %: net is the price less its VAT share, gross the stored price, and the prices
// with markup are both raised by 10 %. The currency column: PLN for a card in a foreign currency
// that is not current, its own currency otherwise.
TEST_F(RegisterAndGenerator, ComputedPricesAndTheCurrencyColumn) {
    platform::memvar::PrivateScope scope;
    for (const char* v : {"_vat", "_ry_staw", "_cena_zak", "_cena_1", "_cena_2", "_cena_3",
                          "_cena_1b", "_cena_2b", "_cena_3b", "_ncena_1", "_ncena_2", "_ncena_3",
                          "_ncena_1b", "_ncena_2b", "_ncena_3b", "_gr_towarowa"})
        scope.declare(v);
    set("p_vat", Value(true));
    set("sp_narzut", Value(0.0));
    const uint32_t rec = add_card("D", 1, 0, "Plyn", "S");
    db::WorkArea& s = area("stan_mag");
    s.go_to(rec);
    {
        db::AreaGuard sel(s.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(s, "cena1", Value(24.6));
        db::put_field(s, "cena2", Value(123.0));
        db::put_field(s, "cena3", Value(0.0));
        db::put_field(s, "czy_brut", Value(true));
        db::put_field(s, "narzut", Value(10.0));
        db::_db_unlock(0);
    }
    s.go_to(rec);
    EXPECT_TRUE(goods::zr_dan_gen());
    struct Case {
        const char* name;
        double value;
    } cases[] = {{"_cena_1", 20},   {"_cena_2", 100},     {"_cena_3", 0},       {"_cena_1b", 24.6},
                 {"_cena_2b", 123}, {"_cena_3b", 0},      {"_ncena_1", 22},     {"_ncena_2", 110},
                 {"_ncena_3", 0},   {"_ncena_1b", 27.06}, {"_ncena_2b", 135.3}, {"_ncena_3b", 0}};
    for (const Case& c : cases) EXPECT_NEAR(memvar::value(c.name).num(), c.value, 1e-9) << c.name;

    platform::Array w, t, n;
    goods::kol_tow_gen(w, t, n);
    ASSERT_EQ(n[7].str(), "Waluta");
    struct Currency {
        const char* waluta;
        bool aktualny;
        const char* shown;
    } currencies[] = {
        {"EUR", false, "PLN"}, {"EUR", true, "EUR"}, {"PLZ", false, "PLZ"}, {"PLZ", true, "PLZ"}};
    for (const Currency& c : currencies) {
        {
            db::AreaGuard sel(s.number());
            s.go_to(rec);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(s, "waluta", Value(c.waluta));
            db::put_field(s, "aktualny", Value(c.aktualny));
            db::_db_unlock(0);
        }
        s.go_to(rec);
        EXPECT_EQ(platform::expr::eval_block(w[7]).str(), c.shown) << c.waluta << c.aktualny;
    }
}

TEST_F(RegisterAndGenerator, TheGeneratorAssignsTheChosenGoodsOnce) {
    set("sp_gr_unik", Value(3.0));
    go_group(1);
    // F10 runs; the consent is given; no report device.
    keys().key(term::K_F10).key('T').key(term::K_ESC);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(goods::gr_gen_tow());
    std::vector<std::string> members = column("matgrupy", "material", "grupa", nr(1));
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::string>{padr_code("A"), padr_code("B"), padr_code("C")}));
    expect_tags_agree("matgrupy");
}

// F2 on the value of a condition over the column "Stawka podatku VAT" lists the VAT rates; the
// rate picked becomes the condition's value.
TEST_F(RegisterAndGenerator, TheVatRateColumnListsTheRates) {
    // The generator keeps its conditions in the report folder: this test's own.
    platform::tk::set_report_folder(dir);
    ScreenShot picked;
    for (int i = 0; i < 8; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER).key(term::K_ENTER);  // the column, then "="
    keys().key(term::K_F2).key(term::K_ENTER);     // the list, its first rate
    keys().key(term::K_ENTER).action(picked.take()).key(term::K_ESC);
    goods::gr_gen_tow();
    EXPECT_EQ(keys().pending(), 0u);
    const std::string first = platform::text::to_utf8(
        platform::suite::getopsptu(Value(platform::suite::getsymbptu(1))), 852);
    EXPECT_NE(picked.text.find("= " + first), std::string::npos) << first << "\n" << picked.text;
    platform::tk::set_report_folder("");
}

TEST_F(RegisterAndGenerator, RunReportFrame) {
    const Value lines = goods::daj_nag_stop(10, 3, 1, 1);
    const platform::Array& head = lines.arr()[0].arr();
    const platform::Array& foot = lines.arr()[1].arr();
    ASSERT_EQ(head.size(), 7u);
    ASSERT_EQ(foot.size(), 7u);
    EXPECT_EQ(head[4].str().size(), 79u);
    EXPECT_EQ(head[5].str().size(), 79u);
    EXPECT_EQ(foot[2].str(), "Liczba towaro`w, kto`re przypisano do  grupy:             6");
    EXPECT_EQ(foot[4].str(), "bo byl`y przypisane wczes`niej:                          3");
    set("sp_ceny", Value(true));
    EXPECT_EQ(goods::daj_nag_stop(0, 0, 0, 1).arr()[0].arr()[4].str().size(), 95u);
}

}  // namespace

namespace {

using namespace groups_testing;
namespace term = platform::term;

class GroupPrintout : public GroupsTest {};

TEST_F(GroupPrintout, GroupsWithTheirGoodsToAFile) {
    add_group(0, "Napoje");
    add_group(1, "Chemia");
    add_group(0, "Obca", 0, "0001", "2");
    add_card("A", 1, 0, "Woda");
    add_member(0, "A");
    add_member(1, "A");
    platform::tk::set_report_folder(dir);
    db::WorkArea& g = area("grupy");
    g.set_order(2);
    g.go_to(2);
    keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("grupy.txt").key(term::K_ENTER);
    EXPECT_TRUE(goods::wydruk_grup(false));
    platform::tk::set_report_folder("");
    std::string text;
    ASSERT_TRUE(platform::fs::readfile(dir + "/grupy.txt", text));
    EXPECT_NE(text.find("Napoje"), std::string::npos);
    EXPECT_NE(text.find("Chemia"), std::string::npos);
    EXPECT_EQ(text.find("Obca"), std::string::npos);  // another branch
    EXPECT_EQ(g.order_number(), 2);
    EXPECT_EQ(g.recno(), 2u);
}

}  // namespace
