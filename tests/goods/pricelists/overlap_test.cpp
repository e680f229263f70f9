// The checks that keep a goods card from standing twice in the price lists, and a goods item
// from standing in a list beside one of its groups.
#include "pricelists_fixture.h"

using namespace platform;
using namespace pricelist_testing;
namespace pl = goods::pricelists;

namespace {

class Overlap : public PriceListTest {
  protected:
    void SetUp() override {
        PriceListTest::SetUp();
        for (int n : {1, 2, 3}) list(n, "Lista " + std::to_string(n));
        group("1", "Alfa");
        group("2", "Beta");
        goods_entry(1, "A", 1, 10, 5);  // A stands in list 1
        member("B", "1");               // B's group Alfa stands in list 2
        group_entry(2, "1", "Alfa", 7);
        member("C", "1");  // C: groups Alfa (list 2) and Beta (list 3)
        member("C", "2");
        group_entry(3, "2", "Beta", 8);
    }
    struct Run {
        bool result, przerw;
        std::string screen;
    };
    Run check(const char* material, double cena, int list_no, int czy_przer,
              std::vector<int> answers, bool czy_kom = true) {
        // The screen as the last answer is due.
        ScreenShot s;
        for (size_t i = 0; i < answers.size(); ++i) {
            if (i + 1 == answers.size()) keys().action(s.take());
            keys().key(answers[i]);
        }
        bool przerw = true;
        bool r =
            pl::czy_wpisany(czy_kom, padr(material, 13), cena, 1, nr(list_no), czy_przer, przerw);
        EXPECT_EQ(keys().pending(), 0u);
        return {r, przerw, s.text};
    }
};

TEST_F(Overlap, GoodsEntryChecksBySetting) {
    struct Case {
        double unik;
        bool sp_ceny;
        const char* material;
        double cena;
        int list;
        int czy_przer;
        std::vector<int> answers;
        bool result, przerw;
        const char* shown;
    } cases[] = {
        // The same card in the same list: always refused, with the message.
        {3,
         true,
         "A",
         10,
         1,
         0,
         {term::K_ENTER},
         true,
         false,
         "znajduje się już w cenniku: \"Lista 1\""},
        {3,
         true,
         "A",
         10,
         1,
         0,
         {term::K_ENTER},
         true,
         false,
         "cenie zak.: \"10.00\",z mag.: \"1\""},
        // Without the lot price in the key the check looks for price 0 and shows no price.
        {3, false, "A", 0, 2, 0, {}, false, false, ""},
        // In another list: 3 lets it through, 1 refuses, 2 asks.
        {3, true, "A", 10, 2, 0, {}, false, false, ""},
        {1, true, "A", 10, 2, 0, {term::K_ENTER}, true, false, "Lista 1"},
        {2, true, "A", 10, 2, 0, {'N'}, true, false, "Chcesz mimo to dodać ten towar do cennika?"},
        {2, true, "A", 10, 2, 0, {'T'}, false, false, "Chcesz mimo to dodać"},
        {2, true, "A", 10, 2, 2, {'T', 'N'}, false, true, "Kontynuować kontrolę"},
        // A group of the goods item in the same list: refused whatever the setting.
        {3, true, "B", 0, 2, 0, {term::K_ENTER}, true, false, "jest przypisany do grupy \"Alfa\"!"},
        // A group in another list: by the setting.
        {3, true, "B", 0, 1, 0, {}, false, false, ""},
        {1, true, "B", 0, 1, 0, {term::K_ENTER}, true, false, "przypisana do cennika \"Lista 2\""},
        // Two groups in other lists: yes, go on, yes, stop: accepted and the check broken off.
        {2, true, "C", 0, 1, 1, {'T', 'T', 'T', 'N'}, false, true, "Kontrolować pozostałe"},
        {2, true, "C", 0, 1, 1, {'T', 'T', 'N'}, true, false, "Beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.material) + " list " + std::to_string(c.list) + " unik " +
                     std::to_string(c.unik));
        set("sp_ce_unik", Value(c.unik));
        set("sp_ceny", Value(c.sp_ceny));
        Run r = check(c.material, c.cena, c.list, c.czy_przer, c.answers);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.przerw, c.przerw);
        EXPECT_NE(r.screen.find(c.shown), std::string::npos) << r.screen;
    }
}

TEST_F(Overlap, RefusalWithoutMessagesButTheDuplicateOne) {
    set("sp_ce_unik", Value(1));
    set("sp_ceny", Value(true));
    EXPECT_TRUE(check("A", 10, 2, 0, {}, false).result);  // no message: no key needed
    EXPECT_TRUE(check("A", 10, 1, 0, {term::K_ENTER}, false).result);
}

TEST_F(Overlap, GroupEnteringAListChecksEveryCardOfItsGoods) {
    set("sp_ce_unik", Value(1));
    set("sp_ceny", Value(true));
    card("A", 1, 10);
    card("D", 1, 3);
    member("A", "2");
    member("D", "2");
    // Beta's goods: A stands in list 1 already.
    keys().key(term::K_ENTER);  // the message naming list 1
    EXPECT_TRUE(pl::tow_w_cen(padl("2", 5), nr(2)));
    set("sp_ce_unik", Value(3));
    EXPECT_FALSE(pl::tow_w_cen(padl("2", 5), nr(2)));  // A in list 1 is let through now
    EXPECT_FALSE(pl::tow_w_cen(padl("9", 5), nr(2)));  // no goods
}

TEST_F(Overlap, GoodsIntoAGroupAndGroupDeletion) {
    struct Case {
        double unik;
        const char* material;
        const char* grupa;
        std::vector<int> answers;
        bool result;
    } cases[] = {
        {3, "A", "1", {}, false},
        {1, "A", "1", {term::K_ENTER}, true},  // A in list 1, Alfa in list 2
        {2, "A", "1", {'T'}, false},
        {2, "A", "1", {'N'}, true},
        {1, "Z", "1", {}, false},  // only the group stands in a list
        {1, "A", "7", {}, false},  // only the goods item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.material) + " into " + c.grupa);
        set("sp_gr_unik", Value(c.unik));
        ScreenShot s;
        if (!c.answers.empty()) keys().action(s.take());
        for (int k : c.answers) keys().key(k);
        EXPECT_EQ(pl::tow_w_grcen(padr(c.material, 13), padl(c.grupa, 5)), c.result);
        EXPECT_EQ(keys().pending(), 0u);
        if (!c.answers.empty()) {
            EXPECT_NE(s.text.find("\"A\" występuje w cenniku: \"Lista 1\","), std::string::npos)
                << s.text;
            EXPECT_NE(s.text.find("\"1\" występuje w cenniku: \"Lista 2\","), std::string::npos);
        }
    }
    // A group standing in two lists is named with the first; a free group goes.
    ScreenShot s;
    group_entry(1, "1", "Alfa", 9);
    keys().action(s.take()).key(term::K_ENTER);
    EXPECT_TRUE(pl::gr_w_cenniku(padl("1", 5)));
    EXPECT_NE(s.text.find("Grupa: \"1\" występuje w cenniku: \"Lista 1\"!"), std::string::npos);
    EXPECT_FALSE(pl::gr_w_cenniku(padl("5", 5)));
    // Opened for the call when closed, and closed again.
    for (const char* t : {"CEN_TOW", "CENNIK"}) db::_close_only(t);
    EXPECT_FALSE(pl::gr_w_cenniku(padl("5", 5)));
    EXPECT_FALSE(db::_test_open("CENNIK"));
}

}  // namespace
