// The link of a document and its Pepsi order (ZAP_ODN_PSI, PSI_DAJ_JM) and the Pepsi packaging
// put on a document made from an order (KOP_OP_PSI).
#include <gtest/gtest.h>

#include <string>

#include "exchange/pepsi/pepsi.h"
#include "packaging/packaging.h"
#include "platform/term/keys.h"
#include "tests/exchange/pepsi/pepsi_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace pepsi_testing;
namespace pepsi = exchange::pepsi;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class Links : public PepsiTest {
  protected:
    // The print form of the printout: a form record with its Pepsi flag set.
    void print_form() {
        if (db::areas().find("poz_fakt")) db::_close_set("POZ_FAKT");
        Value structure = Value::array();
        for (auto [n, t, wd] :
             {std::tuple<const char*, const char*, int>{"RODZ_FA", "C", 1}, {"DRUK_PSI", "L", 1}})
            structure.arr().push_back(Value::array({Value(n), Value(t), Value(wd), Value(0)}));
        ASSERT_TRUE(db::create_dbf(dir + "/pozfakt", "poz_fakt", structure));
        append("poz_fakt", {{"druk_psi", Value(true)}});
    }
    void SetUp() override {
        PepsiTest::SetUp();
        ASSERT_TRUE(db::_open_set("NAGLOWEK | POZYCJE", ""));
        append(
            "psi_nagl",
            {{"zaklad", Value("1")}, {"odnosnik", Value("     7")}, {"typ_zamow", Value("ZADP")}});
        append("psi_poz", {{"zaklad", Value("1")},
                           {"odnosnik", Value("     7")},
                           {"nr_poz", Value("    1")},
                           {"symb_prod", Value("PEPSI050")},
                           {"magazyn", Value(12)},
                           {"jm", Value("zgrzewka 6 szt")}});
        append("naglowek", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value("   300")},
                            {"odn_psi", Value("     7")}});
        append("pozycje", {{"przeds", Value("0001")},
                           {"zaklad", Value("1")},
                           {"odnosnik", Value("   300")},
                           {"material", Value("PEPSI050XL")},
                           {"magazyn", Value(12)}});
    }
    void append(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& a = w(alias);
        db::AreaGuard g(a.number());
        ASSERT_TRUE(db::_appe_blan());
        for (const auto& [f, v] : fields) db::put_field(a, f, v);
        db::_db_unlock(0);
    }
    // The line another station holds stays held for the whole case.
    zel_test::ShortLockWait short_wait_;
};

TEST_F(Links, OrderGetsTheDocumentsReference) {
    EXPECT_TRUE(pepsi::zap_odn_psi("   300", "     7", false));
    EXPECT_EQ(rows("psi_nagl", {"odn_vor"}), (Rows{{"300"}}));
    EXPECT_EQ(rows("naglowek", {"odn_psi"}), (Rows{{"7"}}));
}

// Asked to open the order table itself while it is open already (the register's): the open
// table is used and stays open; the link is written, the document keeps it.
TEST_F(Links, TheOrderTableAlreadyOpenIsUsedAndKept) {
    ASSERT_NE(db::areas().find("psi_nagl"), nullptr);
    EXPECT_TRUE(pepsi::zap_odn_psi("   300", "     7", true));
    EXPECT_EQ(rows("psi_nagl", {"odn_vor"}), (Rows{{"300"}}));
    EXPECT_EQ(rows("naglowek", {"odn_psi"}), (Rows{{"7"}}));
    // Closed, it is opened for the call and closed again.
    db::_close_local("PSI_NAGL");
    EXPECT_TRUE(pepsi::zap_odn_psi("   301", "     7", true));
    EXPECT_EQ(db::areas().find("psi_nagl"), nullptr);
    EXPECT_EQ(rows("naglowek", {"odn_psi"}), (Rows{{"7"}}));
}

// An order that is not there: both messages, and the document forgets the link.
TEST_F(Links, MissingOrderTakesTheLinkOffTheDocument) {
    app_testing::ScreenShot first, second;
    keys().action(first.take()).key(platform::term::K_ENTER);
    keys().action(second.take()).key(platform::term::K_ENTER);
    // The caller holds the document header's lock.
    {
        db::AreaGuard g(w("naglowek").number());
        ASSERT_TRUE(db::_rec_lock());
    }
    EXPECT_FALSE(pepsi::zap_odn_psi("   300", "     8", false));
    EXPECT_NE(first.text.find("Nie znaleziono w bazach Pepsi"), std::string::npos) << first.text;
    EXPECT_NE(second.text.find("nie zosta"), std::string::npos) << second.text;
    EXPECT_EQ(rows("naglowek", {"odn_psi"}), (Rows{{""}}));
    EXPECT_EQ(rows("psi_nagl", {"odn_vor"}), (Rows{{""}}));
}

// After the save of a document made from an order its header is no longer locked: an order not
// found takes the link off the document under the header's own lock, which is given back.
TEST_F(Links, MissingOrderTakesTheLinkOffTheSavedDocumentUnderItsOwnLock) {
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::zap_odn_psi("   300", "     8", false));
    EXPECT_EQ(rows("naglowek", {"odn_psi"}), (Rows{{""}}));
    db::WorkArea& n = w("naglowek");
    EXPECT_TRUE(n.table().locked_records().empty());
}

// The unit and VAT rate of the order line of the item: the line of its own goods code only. The
// item "PEPSI050XL" is not the line "PEPSI050" (its code is longer than any product symbol):
// no unit, no rate; the item "PEPSI050" has the line's, and not in another warehouse.
TEST_F(Links, UnitOfTheOrderLine) {
    {
        db::WorkArea& l = w("psi_poz");
        db::AreaGuard g(l.number());
        l.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(l, "vat", Value(8));
        db::_db_unlock(0);
    }
    const auto item = [&](const char* material, int magazyn) {
        db::WorkArea& p = w("pozycje");
        db::AreaGuard g(p.number());
        p.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "material", Value(material));
        db::put_field(p, "magazyn", Value(magazyn));
        db::_db_unlock(0);
    };
    const struct {
        const char* material;
        int magazyn;
        const char* reference;
        const char* unit;
        const char* vat;
    } cases[] = {
        {"PEPSI050XL", 12, "   300", "", ""},
        {"PEPSI050", 12, "   300", "zgrzewka 6 szt", " 8"},
        {"PEPSI050", 12, "   301", "", ""},
        {"PEPSI050", 1, "   300", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.material) + " " + std::to_string(c.magazyn) + c.reference);
        item(c.material, c.magazyn);
        EXPECT_EQ(platform::alltrim(pepsi::psi_daj_jm(Value(c.reference))), c.unit);
        EXPECT_EQ(pepsi::psi_st_vat(Value(c.reference)), c.vat);
    }
    item("PEPSI050", 1);
    EXPECT_EQ(pepsi::psi_daj_jm(), "");
}

// A printout asks whether its document comes from a Pepsi order: only with a print form that
// prints Pepsi data; true for a document whose order is in the register, the standing-price flag
// set unless the order is of kind ZASN or ZRDN; the Pepsi tables stay open for the printout,
// unless the document has no order and a PSIDOKSYMB text is set.
TEST_F(Links, APrintoutTellsADocumentOfAPepsiOrder) {
    print_form();
    const struct {
        const char* typ_zamow;
        const char* odn_psi;
        bool druk_psi;
        int symb;  // PSIDOKSYMB: 0 none, 1 a text, 2 a number
        bool result, flag, open_after;
    } cases[] = {
        {"ZADP", "     7", true, 0, true, true, true},
        {"ZASN", "     7", true, 0, true, false, true},
        {"ZRDN", "     7", true, 0, true, false, true},
        {"ZADP", "     0", true, 0, false, false, true},
        {"ZADP", "      ", true, 1, false, false, false},
        {"ZADP", "     9", true, 1, false, false, false},
        {"ZADP", "     9", true, 2, false, false, true},
        {"ZADP", "     7", false, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typ_zamow) + "/" + c.odn_psi + (c.druk_psi ? "" : " no form"));
        {
            db::WorkArea& n = w("psi_nagl");
            db::AreaGuard g(n.number());
            n.go_to(1);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "typ_zamow", Value(c.typ_zamow));
            db::_db_unlock(0);
        }
        {
            db::WorkArea& d = w("naglowek");
            db::AreaGuard g(d.number());
            d.go_to(1);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(d, "odn_psi", Value(c.odn_psi));
            db::_db_unlock(0);
        }
        {
            db::WorkArea& f = w("poz_fakt");
            db::AreaGuard g(f.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(f, "druk_psi", Value(c.druk_psi));
            db::_db_unlock(0);
        }
        // A printout opens the Pepsi tables itself.
        for (const char* t : {"PSI_KONT", "PSI_POZ", "PSI_NAGL"}) db::_close_local(t);
        platform::memvar::PrivateScope scope;
        if (c.symb) scope.declare("PSIDOKSYMB", c.symb == 1 ? Value("PS") : Value(1));
        const int selected = w("naglowek").number();
        db::areas().select_area(selected);
        bool flag = !c.flag;
        EXPECT_EQ(pepsi::czy_f_psi(flag), c.result);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(db::areas().current_area(), selected);
        for (const char* t : {"psi_nagl", "psi_poz", "psi_kont"})
            EXPECT_EQ(db::areas().find(t) != nullptr, c.open_after) << t;
        if (!db::areas().find("psi_nagl")) open_register();
    }
}

// A printout that asks twice (its heading and its lines), or a document printed from the order
// register, which keeps the Pepsi tables open: the tables already open are used as they stand,
// so the answer and the standing-price flag are those of the first call; a table it did not open
// stays open after a call that closes what it opened (no order, a PSIDOKSYMB text).
TEST_F(Links, APrintoutAsksAgainWithThePepsiTablesOpen) {
    print_form();
    {
        db::WorkArea& n = w("psi_nagl");
        db::AreaGuard g(n.number());
        n.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "typ_zamow", Value("ZADP"));
        db::_db_unlock(0);
    }
    auto odn_psi = [&](const char* ref) {
        db::WorkArea& d = w("naglowek");
        db::AreaGuard g(d.number());
        d.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, "odn_psi", Value(ref));
        db::_db_unlock(0);
    };
    auto ask = [&](bool& flag) {
        db::areas().select_area(w("naglowek").number());
        flag = false;
        return pepsi::czy_f_psi(flag);
    };
    odn_psi("     7");
    for (const bool from_register : {false, true}) {
        SCOPED_TRACE(from_register ? "from the register" : "a printout of its own");
        for (const char* t : {"PSI_KONT", "PSI_POZ", "PSI_NAGL"}) db::_close_local(t);
        if (from_register) open_register();
        bool flag = false;
        EXPECT_TRUE(ask(flag));
        EXPECT_TRUE(flag);
        EXPECT_TRUE(ask(flag));  // the second call of the printout
        EXPECT_TRUE(flag);
        EXPECT_EQ(platform::alltrim(db::field_text(w("psi_nagl"), "odnosnik")), "7");
    }
    // The register's tables stay open after a call for a document without an order.
    odn_psi("     9");
    platform::memvar::PrivateScope scope;
    scope.declare("PSIDOKSYMB", Value("PS"));
    bool flag = true;
    EXPECT_FALSE(ask(flag));
    EXPECT_FALSE(flag);
    for (const char* t : {"psi_nagl", "psi_poz", "psi_kont"})
        EXPECT_NE(db::areas().find(t), nullptr) << t;
}

TEST_F(Links, OrderDataForTheEditors) {
    // The document's item of the order line's own goods.
    {
        db::WorkArea& p = w("pozycje");
        db::AreaGuard g(p.number());
        p.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "material", Value("PEPSI050"));
        db::_db_unlock(0);
    }
    EXPECT_EQ(pepsi::psi_st_vat(Value("   300")), " 0");
    {
        db::WorkArea& p = w("psi_poz");
        db::AreaGuard g(p.number());
        p.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "vat", Value(5));
        db::_db_unlock(0);
    }
    EXPECT_EQ(pepsi::psi_st_vat(Value("   300")), " 5");
    EXPECT_EQ(pepsi::psi_st_vat(Value("   399")), "");
    EXPECT_EQ(pepsi::psi_symb_zam("     7"), "ZADP");
    EXPECT_EQ(pepsi::psi_symb_zam("     8"), "PPSI");
    // A line another station holds: nothing of the order is deleted.
    w("naglowek").go_to(1);
    {
        const std::string key = "1" + db::field_text(w("naglowek"), "odn_psi");
        zel_test::StationHolding other([&] {
            db::areas().close_all();
            if (!db::_open_local(platform::fs::map_path(folder_), "psi_poz", "psi_poz", "S"))
                return false;
            db::WorkArea& p = w("psi_poz");
            db::AreaGuard g(p.number());
            p.set_order(1);
            return p.seek(Value(key)) && db::_rec_lock();
        });
        ASSERT_TRUE(other.held());
        const size_t lines = count("psi_poz");
        keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        EXPECT_FALSE(pepsi::psi_deldok());
        EXPECT_EQ(count("psi_nagl"), 1u);
        EXPECT_EQ(count("psi_poz"), lines);
        while (keys().pending()) platform::term::inkey(0);
    }
    // The document's order deleted with its lines; again: nothing left, still true.
    w("naglowek").go_to(1);
    EXPECT_TRUE(pepsi::psi_deldok());
    EXPECT_EQ(count("psi_nagl"), 0u);
    EXPECT_EQ(count("psi_poz"), 0u);
    EXPECT_TRUE(pepsi::psi_deldok());
}

// An order of two lines whose second line another station holds: PSI_DELDOK takes nothing, not
// even the first line, so the order is never left with part of its lines.
TEST_F(Links, ALineHeldElsewhereKeepsEveryLineOfTheOrder) {
    append("psi_poz", {{"zaklad", Value("1")},
                       {"odnosnik", Value("     7")},
                       {"nr_poz", Value("    2")},
                       {"symb_prod", Value("MIRINDA1")},
                       {"magazyn", Value(12)}});
    w("naglowek").go_to(1);
    zel_test::StationHolding other([&] {
        db::areas().close_all();
        if (!db::_open_local(platform::fs::map_path(folder_), "psi_poz", "psi_poz", "S"))
            return false;
        db::WorkArea& p = w("psi_poz");
        db::AreaGuard g(p.number());
        p.set_order(1);
        return p.seek(Value("1     7    2")) && db::_rec_lock();
    });
    ASSERT_TRUE(other.held());
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::psi_deldok());
    while (keys().pending()) platform::term::inkey(0);
    EXPECT_EQ(rows("psi_poz", {"nr_poz", "symb_prod"}),
              (Rows{{"1", "PEPSI050"}, {"2", "MIRINDA1"}}));
    EXPECT_EQ(count("psi_nagl"), 1u);
}

class Packaging : public PepsiTest {
  protected:
    void SetUp() override {
        PepsiTest::SetUp();
        platform::memvar::assign("sp_stawki", Value(true));
        Value name;
        ASSERT_TRUE(packaging::zrob_tymopak(name));
        card("SKRZYNKA", 12, 12.30, true);  // gross prices
        card("PALETA", 1, 0.40, false);     // net prices
    }
    void card(const char* code, int mag, double price, bool gross) {
        db::WorkArea& g = w("stan_mag");
        db::AreaGuard guard(g.number());
        ASSERT_TRUE(db::_appe_blan());
        for (auto [f, v] : {std::pair<const char*, Value>{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"filt", Value("11")},
                            {"material", Value(code)},
                            {"magazyn", Value(mag)},
                            {"cena1", Value(price)},
                            {"czy_brut", Value(gross)},
                            {"vat_symbol", Value("S")}})
            db::put_field(g, f, v);
        db::_db_unlock(0);
    }
    static std::string entry(const std::string& code, int mag) {
        return platform::padr(code, 13) + platform::padl(std::to_string(mag), 3, '0') + "x";
    }
};

TEST_F(Packaging, PricesOnTheDocumentsBasis) {
    platform::memvar::assign("sp_psi_op",
                             Value(entry("SKRZYNKA", 12) + entry("PALETA", 1) + "RESZTA"));
    EXPECT_TRUE(pepsi::kop_op_psi(Value(false), Value(true)));
    EXPECT_EQ(rows("tymopak", {"opakowanie", "mag_opak", "cena_sp", "ilosc"}),
              (Rows{{"SKRZYNKA", "12.00", "10.00", "0.00"}, {"PALETA", "1.00", "0.40", "0.00"}}));
    // Called again: the lines are there, none is added.
    EXPECT_TRUE(pepsi::kop_op_psi());
    EXPECT_EQ(count("tymopak"), 2u);
}

// A trailing part of the setting shorter than an entry is not read, even when it names a
// packaging and warehouse in full (sixteen characters, without the last one).
TEST_F(Packaging, ATrailingPartShorterThanAnEntryIsNotRead) {
    platform::memvar::assign("sp_psi_op",
                             Value(entry("PALETA", 1) + entry("SKRZYNKA", 12).substr(0, 16)));
    EXPECT_TRUE(pepsi::kop_op_psi(Value(false), Value(true)));
    EXPECT_EQ(rows("tymopak", {"opakowanie"}), (Rows{{"PALETA"}}));
}

TEST_F(Packaging, GrossDocument) {
    platform::memvar::assign("sp_psi_op", Value(entry("SKRZYNKA", 12) + entry("PALETA", 1)));
    EXPECT_TRUE(pepsi::kop_op_psi(Value(false), Value(false)));
    EXPECT_EQ(rows("tymopak", {"opakowanie", "cena_sp"}),
              (Rows{{"SKRZYNKA", "12.30"}, {"PALETA", "0.49"}}));
}

// Called without the document's price basis (as a caller that does not pass it), the prices
// are net: the gross card's 12.30 at 23 % is 10.00, the net card's 0.40 stays.
TEST_F(Packaging, NoPriceBasisGivenPricesAsNet) {
    platform::memvar::assign("sp_psi_op", Value(entry("SKRZYNKA", 12) + entry("PALETA", 1)));
    EXPECT_TRUE(pepsi::kop_op_psi());
    EXPECT_EQ(rows("tymopak", {"opakowanie", "cena_sp"}),
              (Rows{{"SKRZYNKA", "10.00"}, {"PALETA", "0.40"}}));
}

// The second packaging has no card in its warehouse: said, and the first one's line taken away
// again; a line that was there before stays.
TEST_F(Packaging, MissingCardTakesBackWhatTheCallAdded) {
    platform::memvar::assign("sp_psi_op", Value(entry("PALETA", 1)));
    ASSERT_TRUE(pepsi::kop_op_psi());
    platform::memvar::assign("sp_psi_op", Value(entry("SKRZYNKA", 12) + entry("PALETA", 12)));
    app_testing::ScreenShot missing;
    keys().action(missing.take()).key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::kop_op_psi());
    EXPECT_NE(missing.text.find("Brak w magazynie: \"12\" towaru: \"PALETA\"!"), std::string::npos)
        << missing.text;
    EXPECT_EQ(rows("tymopak", {"opakowanie"}), (Rows{{"PALETA"}}));
}

}  // namespace
