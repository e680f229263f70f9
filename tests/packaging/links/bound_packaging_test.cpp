// Returnable packaging bound to goods lines, driven through the sales quantity check and line
// deletion as the item editor calls them: the crates of a line follow its quantity under the
// link's whole-crate rule, the line keeps its link and share, the crate's stock holds what the
// document takes, the share goes back with the line, and the assignment is shown, cancelled and
// restored from a stored item.
#include <gtest/gtest.h>

#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "tests/sales/rules/rules_fixture.h"

using namespace platform;
using namespace rules_testing;

namespace {

class Pack12BoundPackaging : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        db::set_deleted(true);  // as the program runs
        ASSERT_TRUE(db::_open_set("OPAKOW", ""));
        for (const char* name : {"sp_kontrol", "sp_uj_stan", "sp_minim", "sp_ed_ocen", "czy_parag",
                                 "_czy_jest", "czy_oferta", "czy_zamowienie"})
            set(name, Value(false));
        set("sp_zamien", Value(1.0, 1, 0));
        set("ujemna_sprz", Value(1.0, 2, 0));
        set("_typ", Value("rozchod"));
        set("sp_ilosc", Value(3.0, 1, 0));
        set("new_stawki", Value::array());
        set("old_stawki", Value::array());
        set("kasowane", Value(""));
        set("ps_opak_zw", Value(2));
        set("global_opak", money(0));
        set("PlikOpak", Value(""));
        set("czy_opak", Value(packaging::zrob_tymopak()));
        ASSERT_TRUE(var_log("czy_opak"));
        beer = card("PIWO", "S", 500);
        crate = card("SKRZYNKA", "S", 40, "o");
        db::WorkArea& m = area("stan_mag");
        m.go_to(crate);
        put_stock("cena1", Value(8.0, 13, 2));
    }
    bool var_log(const char* name) { return memvar::log(name); }
    void put_stock(const char* field, Value v) {
        db::WorkArea& m = area("stan_mag");
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, field, v);
        m.table().flush_record();
        db::_db_unlock(0);
    }
    void link(double per_crate, int il_calk, const char* nr = "  1", const char* goods = "PIWO") {
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value(goods)},
                       {"mag_mat", Value(1)},
                       {"cen_mat", Value(5.0)},
                       {"typ", Value(" ")},
                       {"opakowanie", Value("SKRZYNKA")},
                       {"mag_opak", Value(1)},
                       {"cen_opak", Value(5.0)},
                       {"ilosc", Value(per_crate)},
                       {"il_calk", Value(il_calk)},
                       {"nr_c_sp", Value(1)},
                       {"nr_pow", Value(nr)}});
    }
    // The line's quantity confirmed as the item editor does; each update's window closed.
    bool confirm(uint32_t rec, double ilosc, int windows = 1) {
        db::WorkArea& t = area("tymczas");
        t.go_to(rec);
        const double old = db::field_num(t, "ilosc");
        put("ilosc", Value(ilosc, 13, 5));
        t.table().flush_record();
        db::areas().select_area(t.number());
        for (int i = 0; i < windows; ++i) keys().action(shot.take()).key(term::K_ENTER);
        const bool ok = sales::s_ok_ilosc(old, false, 0, true, true, false, nullptr, false, true);
        if (!ok) {
            t.go_to(rec);
            put("ilosc", Value(old, 13, 5));
            t.table().flush_record();
        }
        return ok;
    }
    // The crates on the document as shown (a sales document stores them negated).
    double crates() {
        db::WorkArea& p = area("tymopak");
        double q = 0;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!p.table().deleted() && db::field_text(p, "stary") == " ")
                q -= db::field_num(p, "ilosc");
        }
        return q;
    }
    double line_num(uint32_t rec, const char* f) {
        db::WorkArea& t = area("tymczas");
        t.go_to(rec);
        return db::field_num(t, f);
    }
    std::string line_text(uint32_t rec, const char* f) {
        db::WorkArea& t = area("tymczas");
        t.go_to(rec);
        return db::field_text(t, f);
    }
    uint32_t beer = 0, crate = 0;
    ScreenShot shot;
};

TEST_F(Pack12BoundPackaging, CratesFollowTheBottlesUnderTheWholeCrateRule) {
    struct Step {
        double bottles;
        bool ok;
        double crates;
    };
    struct Case {
        int rule;
        std::vector<Step> steps;
    } cases[] = {
        // Not controlled: the crates the bottles make, half a crate standing (36 bottles at 24
        // a crate are 1.5 crates), also after a raise and a lowering.
        {0, {{48, true, 2}, {24, true, 1}, {36, true, 1.5}, {240, true, 10}, {30, true, 1.25}}},
        // Completed: 30 bottles fill 2 crates (1.25), 48 still 2, 50 need a third.
        {2, {{30, true, 2}, {48, true, 2}, {50, true, 3}, {24, true, 1}}},
        {1, {{48, true, 2}, {60, false, 2}}},  // refused: the bottles stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Goods of their own per rule: the crate line and the crate's card start empty.
        const std::string goods = "PIWO" + std::to_string(c.rule);
        card(goods.c_str(), "S", 500);
        link(24, c.rule, "  1", goods.c_str());
        const uint32_t l = line(goods.c_str(), 0, 3);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.bottles);
            // A refusal shows the rule's message before the update's window.
            EXPECT_EQ(confirm(l, s.bottles, s.ok ? 1 : 2), s.ok) << shot.text;
            EXPECT_DOUBLE_EQ(crates(), s.crates);
            EXPECT_DOUBLE_EQ(line_num(l, "il_opak_zw"), s.crates);
            EXPECT_DOUBLE_EQ(stock(crate, "zdjety"), s.crates);
            EXPECT_EQ(line_text(l, "nr_pow"), "  1");
        }
        // The line deleted: its crates go back.
        keys().action(shot.take()).key(term::K_ENTER);
        area("tymczas").go_to(l);
        db::areas().select_area(area("tymczas").number());
        ASSERT_TRUE(sales::del_poz_sp());
        EXPECT_DOUBLE_EQ(crates(), 0);
        EXPECT_DOUBLE_EQ(stock(crate, "zdjety"), 0);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A raise the crates' stock cannot follow is refused, and the crates the line brought before go
// back with it: 48 bottles at 2 a crate hold 24 of the 40 crates; 100 bottles would need 50.
// The line keeps its 48 bottles, holds no crate any more and is no longer bound to the link.
TEST_F(Pack12BoundPackaging, ARaiseTheCratesCannotFollowGivesBackWhatTheLineBrought) {
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    link(2, 0);
    const uint32_t l = line("PIWO", 0, 3);
    ASSERT_TRUE(confirm(l, 48)) << shot.text;
    ASSERT_DOUBLE_EQ(crates(), 24);
    ASSERT_DOUBLE_EQ(stock(crate, "zdjety"), 24);
    // The question offering the largest quantity, then the update's window.
    EXPECT_FALSE(confirm(l, 100, 2)) << shot.text;
    EXPECT_NE(shot.text.find("Ilość zaktualizowana wcześniej została oddana."), std::string::npos)
        << shot.text;
    EXPECT_DOUBLE_EQ(line_num(l, "ilosc"), 48);
    // The refused raise takes no bottles either: the line's 48 stay taken off.
    EXPECT_DOUBLE_EQ(stock(beer, "zdjety"), 48);
    EXPECT_DOUBLE_EQ(crates(), 0);
    EXPECT_DOUBLE_EQ(stock(crate, "zdjety"), 0);
    EXPECT_DOUBLE_EQ(line_num(l, "il_opak_zw"), 0);
    EXPECT_EQ(platform::alltrim(line_text(l, "nr_pow")), "N");
    EXPECT_EQ(keys().pending(), 0u);
}

// The crates bound to a goods line may be edited only where the operator allows it: the
// refusal names the setting, and with it on the crate line takes more crates than the goods
// brought (a customer's extra empty crates), the crate's stock holding them.
TEST_F(Pack12BoundPackaging, ABoundCrateLineIsEditedWhereTheSettingAllows) {
    link(24, 0);
    const uint32_t l = line("PIWO", 0, 3);
    ASSERT_TRUE(confirm(l, 48));
    ASSERT_DOUBLE_EQ(crates(), 2);
    db::WorkArea& t = area("tymopak");
    uint32_t crate_line = 0;
    for (uint32_t r = 1; r <= t.table().record_count() && !crate_line; ++r) {
        t.go_to(r);
        if (!t.table().deleted() && db::field_text(t, "stary") == " ") crate_line = r;
    }
    ASSERT_NE(crate_line, 0u);
    t.go_to(crate_line);
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(packaging::ok_edoppow());
    EXPECT_NE(shot.text.find("Nie można go edytować !"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Włącz \"Edycja opakowań powiązanych\" (Parametry dokumentów 2)"),
              std::string::npos)
        << shot.text;
    set("sp_edoppow", Value(true));
    t.go_to(crate_line);
    EXPECT_TRUE(packaging::ok_edoppow());
    // 5 crates in place of the 2.
    t.go_to(crate_line);
    keys().type("5").key(term::K_CTRL_W);
    double total = 0;
    ASSERT_TRUE(packaging::edyttop(false, total, false, false));
    EXPECT_DOUBLE_EQ(crates(), 5);
    EXPECT_DOUBLE_EQ(stock(crate, "zdjety"), 5);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack12BoundPackaging, WindowSaysWhatTheLastChangeTookAndTheTotalFollows) {
    link(24, 0);
    const uint32_t l = line("PIWO", 0, 3);
    ASSERT_TRUE(confirm(l, 48));
    EXPECT_NE(shot.text.find("Opakowanie: \"SKRZYNKA\", mag: \"1\", cena: \"5.00\"."),
              std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("Zdjęta ilość w ostatniej operacji: 2.00000"), std::string::npos)
        << shot.text;
    // Two crates at the card's first sale price, net as the document is: 2 x 8.00 x 1.23.
    EXPECT_DOUBLE_EQ(memvar::num("global_opak"), 19.68);
    ASSERT_TRUE(confirm(l, 24));
    EXPECT_NE(shot.text.find("Dodana ilość: "), std::string::npos) << shot.text;
}

// The crates that follow the goods are priced as the document is, as the goods line beside them
// is: the card's first sale price 101.43 (net, or gross as the card keeps it) becomes the net or
// gross price of the crate line, and two crates cost the same gross under either pricing.
TEST_F(Pack12BoundPackaging, TheCratesFollowingTheGoodsArePricedAsTheDocumentIs) {
    struct Case {
        bool net_document, gross_card;
        double cena_sp, global_opak;
        double kurs = 0;  // a document in a foreign currency at this rate (0: in PLN)
    } cases[] = {
        {true, false, 101.43, 249.52},   // 101.43 + 23.33 gross a crate
        {false, false, 124.76, 249.52},  // the net price made gross
        {false, true, 101.43, 202.86},
        {true, true, 82.46, 202.86},  // 101.43 less its VAT share 18.97; 82.46 + 18.97 gross
        // As the goods line: 101.43 / 4.30 = 23.59 in the currency, made gross + 5.43.
        {false, false, 29.02, 58.04, 4.30},
    };
    link(24, 0);
    put_stock("cena1", Value(101.43, 13, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.net_document) + " " + std::to_string(c.gross_card));
        set("_czy_vat", Value(c.net_document));
        set("jest_waluta", Value(c.kurs > 0));
        set("_wart_kursu", Value(c.kurs));
        set("global_opak", money(0));
        area("stan_mag").go_to(crate);
        put_stock("czy_brut", Value(c.gross_card));
        const uint32_t l = line("PIWO", 0, 3);
        ASSERT_TRUE(confirm(l, 48));
        EXPECT_DOUBLE_EQ(crates(), 2);
        db::WorkArea& p = area("tymopak");
        double price = -1;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!p.table().deleted() && db::field_text(p, "stary") == " ")
                price = db::field_num(p, "cena_sp");
        }
        EXPECT_DOUBLE_EQ(price, c.cena_sp);
        EXPECT_DOUBLE_EQ(memvar::num("global_opak"), c.global_opak);
        // The line deleted: its crates go back; the next case is a document of its own, whose
        // work table starts without the crate line.
        keys().action(shot.take()).key(term::K_ENTER);
        area("tymczas").go_to(l);
        db::areas().select_area(area("tymczas").number());
        ASSERT_TRUE(sales::del_poz_sp());
        EXPECT_DOUBLE_EQ(crates(), 0);
        EXPECT_EQ(keys().pending(), 0u);
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!p.table().deleted()) p.delete_record();
        }
        p.table().flush_record();
    }
}

TEST_F(Pack12BoundPackaging, GoodsWithoutALinkAreMarkedAndLeftAlone) {
    const uint32_t l = line("PIWO", 0, 3);
    ASSERT_TRUE(confirm(l, 48, 0));
    EXPECT_EQ(rtrim(line_text(l, "nr_pow")), "N");
    EXPECT_DOUBLE_EQ(crates(), 0);
    // A link made afterwards is not looked at again by a quantity change, only on demand.
    link(24, 0);
    ASSERT_TRUE(confirm(l, 72, 0));
    EXPECT_DOUBLE_EQ(crates(), 0);
    area("tymczas").go_to(l);
    keys().action(shot.take()).key(term::K_ENTER);
    packaging::op_zm_przyp(false, true);
    EXPECT_DOUBLE_EQ(crates(), 3);
    EXPECT_EQ(line_text(l, "nr_pow"), "  1");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack12BoundPackaging, AssignmentShownCancelledAndRestoredFromAStoredItem) {
    link(12, 0);
    const uint32_t l = line("PIWO", 0, 3);
    ASSERT_TRUE(confirm(l, 60));
    EXPECT_DOUBLE_EQ(crates(), 5);
    area("tymczas").go_to(l);
    keys().action(shot.take()).key(term::K_ENTER);
    packaging::op_pok_przyp();
    EXPECT_NE(shot.text.find("Przypisanie opakowania do towaru"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("SKRZYNKA"), std::string::npos);
    EXPECT_NE(shot.text.find("12.00"), std::string::npos);
    // Cancelled: the share leaves the crate line, the line is marked.
    area("tymczas").go_to(l);
    keys().action(shot.take()).key(term::K_ENTER);
    packaging::op_zm_przyp(false, true);
    EXPECT_NE(shot.text.find("Ilości opakowania związane z towarem zostały anulowane."),
              std::string::npos)
        << shot.text;
    EXPECT_DOUBLE_EQ(crates(), 0);
    EXPECT_DOUBLE_EQ(stock(crate, "zdjety"), 0);
    EXPECT_EQ(rtrim(line_text(l, "nr_pow")), "N");
    EXPECT_DOUBLE_EQ(line_num(l, "il_opak_zw"), 0);
    // A stored item of 30 bottles with the link comes back with a share of 2.5.
    const uint32_t item = add("pozycje", {{"material", Value("PIWO")},
                                          {"magazyn", Value(1)},
                                          {"cena", Value(5.0)},
                                          {"ilosc", Value(30)},
                                          {"nr_pow", Value("  1")}});
    area("pozycje").go_to(item);
    const uint32_t copy = line("PIWO", 30, 3);
    packaging::op_zap_przyw();
    EXPECT_EQ(line_text(copy, "nr_pow"), "  1");
    EXPECT_DOUBLE_EQ(line_num(copy, "il_opak_zw"), 2.5);
    EXPECT_EQ(keys().pending(), 0u);
}

// Under the rule that completes crates, 30 bottles at 12 a crate brought 3 crates onto the
// document, not 2.5: the stored item comes back with the share of 3, so that deleting or
// lowering it later gives back every crate it brought.
TEST_F(Pack12BoundPackaging, AStoredItemWithCompletedCratesComesBackWithTheCratesItBrought) {
    card("PIWO2", "S", 500);
    link(12, 2, "  1", "PIWO2");
    const uint32_t item = add("pozycje", {{"material", Value("PIWO2")},
                                          {"magazyn", Value(1)},
                                          {"cena", Value(5.0)},
                                          {"ilosc", Value(30)},
                                          {"nr_pow", Value("  1")}});
    area("pozycje").go_to(item);
    const uint32_t copy = line("PIWO2", 30, 3);
    packaging::op_zap_przyw();
    EXPECT_EQ(line_text(copy, "nr_pow"), "  1");
    EXPECT_DOUBLE_EQ(line_num(copy, "il_opak_zw"), 3);
    EXPECT_EQ(keys().pending(), 0u);
}

// On a receipt a deposit crate follows the bottles by the setting of copying deposit packaging:
// 1 always, 3 never, 2 after the question (yes preselected); any other value copies it without a
// question. On an invoice the setting is not looked at.
TEST_F(Pack12BoundPackaging, DepositCratesOnAReceiptFollowTheCopySetting) {
    put_stock("kaucyjne", Value(" Butelka "));
    put_stock("dok_kauc", Value(true));
    struct Case {
        bool receipt;
        int setting;
        int key;  // answer to the question; 0: no question asked
        double crates;
    } cases[] = {
        {true, 1, 0, 2},   {true, 3, 0, 0}, {true, 2, term::K_ENTER, 2},
        {true, 2, 'N', 0}, {true, 0, 0, 2}, {false, 3, 0, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        set("czy_parag", Value(c.receipt));
        set("sp_kauc_par", Value(c.setting));
        const std::string goods = "PIWOK" + std::to_string(n++);
        card(goods.c_str(), "S", 500);
        link(24, 0, "  1", goods.c_str());
        const uint32_t l = line(goods.c_str(), 0, 3);
        const double before = crates();
        ScreenShot question;
        if (c.key != 0) keys().action(question.take()).key(c.key);
        db::WorkArea& t = area("tymczas");
        t.go_to(l);
        put("ilosc", Value(48.0, 13, 5));
        t.table().flush_record();
        db::areas().select_area(t.number());
        if (c.crates != 0) keys().action(shot.take()).key(term::K_ENTER);
        sales::s_ok_ilosc(0, false, 0, true, true, false, nullptr, false, true);
        EXPECT_DOUBLE_EQ(crates() - before, c.crates);
        if (c.key != 0) {
            EXPECT_NE(question.text.find("Kopiować opak. kaucyjne SKRZYNKA z magazynu: 1 na "
                                         "dokument?"),
                      std::string::npos)
                << question.text;
        } else
            EXPECT_EQ(shot.text.find("Kopiować opak. kaucyjne"), std::string::npos) << shot.text;
        EXPECT_EQ(keys().pending(), 0u);
        while (keys().pending() != 0) term::inkey(0);
    }
}

// A crate new on the document asks its sale price when the setting of editing packaging prices
// is on, proposing the card's first sale price (8.00): a price typed and confirmed is the crate
// line's price, Esc keeps the proposed one, and 0 is not taken (the field waits for a price above
// zero). The document's header screen was left before the lines are edited, as in the program.
TEST_F(Pack12BoundPackaging, TheSalePriceOfANewCrateIsTyped) {
    set("sp_ed_ocen", Value(true));
    struct Case {
        std::vector<std::string> typed;  // each typed after clearing the field
        bool esc;                        // the last one left with Esc, not Enter
        double price;
        double total;  // two crates at the gross price: 2 x price x 1.23
    } cases[] = {
        {{"9"}, false, 9.00, 22.14},
        {{"9"}, true, 8.00, 19.68},
        {{"0", "7"}, false, 7.00, 17.22},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Goods and a crate of their own per case: the crate is new on the document.
        const std::string goods = "PIWO" + std::to_string(n);
        const std::string crate_code = "SKRZ" + std::to_string(n++);
        card(goods.c_str(), "S", 500);
        area("stan_mag").go_to(card(crate_code.c_str(), "S", 40, "o"));
        put_stock("cena1", Value(8.0, 13, 2));
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value(goods)},
                       {"mag_mat", Value(1)},
                       {"cen_mat", Value(5.0)},
                       {"typ", Value(" ")},
                       {"opakowanie", Value(crate_code)},
                       {"mag_opak", Value(1)},
                       {"cen_opak", Value(5.0)},
                       {"ilosc", Value(24.0)},
                       {"il_calk", Value(0)},
                       {"nr_c_sp", Value(1)},
                       {"nr_pow", Value("  1")}});
        memvar::assign("global_opak", money(0));
        const uint32_t l = line(goods.c_str(), 0, 3);
        tk::pikedycja(true);  // the header's screen left: the next screen starts its display pass
        ScreenShot window;
        keys().action(window.take());
        for (size_t i = 0; i < c.typed.size(); ++i) {
            keys().key(term::K_CTRL_Y).type(c.typed[i]);
            keys().key(c.esc && i + 1 == c.typed.size() ? term::K_ESC : term::K_ENTER);
        }
        ASSERT_TRUE(confirm(l, 48));
        EXPECT_EQ(keys().pending(), 0u);
        std::string title = "Opakowanie: \"";
        title += crate_code;
        title += "\", mag: \"1\"";
        EXPECT_NE(window.text.find(title), std::string::npos) << window.text;
        EXPECT_NE(window.text.find("Cena sprzedaży:"), std::string::npos) << window.text;
        db::WorkArea& p = area("tymopak");
        uint32_t rec = 0;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!p.table().deleted() && rtrim(db::field_text(p, "opakowanie")) == crate_code)
                rec = r;
        }
        ASSERT_NE(rec, 0u);
        p.go_to(rec);
        EXPECT_DOUBLE_EQ(db::field_num(p, "cena_sp"), c.price);
        EXPECT_DOUBLE_EQ(memvar::num("global_opak"), c.total);
    }
}

}  // namespace
