// The two documents of an inter-warehouse move: finding the other one, checking that their items
// agree position by position, and standing on the issue side.
#include "tests/warehouse/warehouse_fixture.h"

using namespace warehouse_testing;

namespace {

// Fixture for calls that depend on the current record of NAGLOWEK: jestpwdoww and ustawww take the
// document in hand from where that area stands, so each test moves it there before calling.
class Stockrep3MovePairs : public WarehouseTest {
  protected:
    db::WorkArea& nag() { return area("naglowek"); }
    // JESTPWDOWW on a header: {result, odnPz}; NAGLOWEK must come back where it was.
    std::pair<uint32_t, std::string> pair_of(uint32_t rec) {
        db::WorkArea& n = nag();
        n.set_order(2);
        n.go_to(rec);
        // The seed is a value no header writes, so a result of "keep  " shows that the call left
        // its output argument alone.
        std::string odnPz = "keep  ";
        const uint32_t r = warehouse::jestpwdoww(odnPz);
        EXPECT_EQ(n.recno(), rec);
        EXPECT_EQ(n.order_number(), 2);
        return {r, odnPz};
    }
};

TEST_F(Stockrep3MovePairs, TheOtherDocumentOfAMove) {
    const uint32_t ww = header(1, "Ww ", "WW 1", "Pw ", "PW 1");
    const uint32_t pw = header(2, "Pw ", "PW 1", "Ww ", "WW 1");
    const uint32_t ww_unlinked = header(3, "Ww ", "WW 3");
    const uint32_t pw_alone = header(4, "Pw ", "PW 4");
    // Documents 5 and 6 name each other in full, so the link itself is sound and only their equal
    // direction can turn the pair down.
    const uint32_t ww_to_ww = header(5, "Ww ", "WW 5", "Ww ", "WW 6");
    header(6, "Ww ", "WW 6", "Ww ", "WW 5");
    // WW 7 names PW 8, but PW 8 carries no number back, so a link that runs one way does not make
    // a pair.
    const uint32_t ww_to_bare = header(7, "Ww ", "WW 7", "Pw ", "PW 8");
    header(8, "Pw ", "PW 8", "Ww ", "");
    const uint32_t fa = header(9, "Fa ", "FV 9", "Pw ", "PW 1");  // not a move kind
    const uint32_t unknown = header(10, "Qq ", "QQ 10", "Pw ", "PW 1");
    struct Case {
        const char* name;
        uint32_t rec;
        uint32_t result;
        std::string odnPz;
    };
    // The two sides treat odnPz differently. A receipt reports its own number even with no
    // partner, as odn(4) for PW 4, while an issue changes odnPz only when the pair is found, and
    // then to the receipt's number: WW 1 gives odn(2).
    const Case cases[] = {
        {"issue of a pair", ww, pw, odn(2)},
        {"receipt of a pair", pw, ww, odn(2)},
        {"issue without a link", ww_unlinked, 0, "keep  "},
        {"receipt alone", pw_alone, 0, odn(4)},
        {"same direction", ww_to_ww, 0, "keep  "},
        {"other side's link empty", ww_to_bare, 0, "keep  "},
        {"not a move kind", fa, 0, "keep  "},
        {"kind missing", unknown, 0, "keep  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [r, o] = pair_of(c.rec);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(o, c.odnPz);
    }
}

// Two documents agree only if their item counts match and the compared positions match in
// material, quantity and booked quantity. Unequal counts give their own message; two empty
// documents have equal counts, 0 and 0, yet are refused with the items message.
TEST_F(Stockrep3MovePairs, ItemsMustAgreePositionByPosition) {
    struct Item {
        int nr;
        const char* mat;
        double ilosc, il_analit;
    };
    struct Case {
        const char* name;
        std::vector<Item> selected, other;
        bool agree;
        const char* message;
    };
    const std::vector<Item> three = {{1, "A", 1, 1}, {2, "B", 2, 2}, {3, "C", 3, 3}};
    const char* count_msg = "Niezgodność ilości pozycji";
    const char* items_msg = "Pozycje dokumentów przesuniecia wewnętrznego są niezgodne !";
    std::vector<Item> seven;
    // All seven share one material and differ only in quantity, so comparing position 3 with
    // position 4 would show up as 3 against 4.
    for (int i = 1; i <= 7; ++i) seven.push_back({i, "G", double(i), double(i)});
    // The booked quantity is tried as 1 against 9 and as 9 against 1, so a check that looks one
    // way only would fail. The two gap cases both have three items a side: a missing position 3 is
    // refused, a missing position 2 is passed over.
    const std::vector<Case> cases = {
        {"equal", three, three, true, nullptr},
        {"counts differ", three, {{1, "A", 1, 1}}, false, count_msg},
        {"quantity of 2 differs",
         three,
         {{1, "A", 1, 1}, {2, "B", 5, 2}, {3, "X", 3, 3}},
         false,
         items_msg},
        {"only the quantity of 2 differs",
         three,
         {{1, "A", 1, 1}, {2, "B", 5, 2}, {3, "C", 3, 3}},
         false,
         items_msg},
        {"booked quantity differs",
         three,
         {{1, "A", 1, 9}, {2, "B", 2, 2}, {3, "C", 3, 3}},
         false,
         items_msg},
        {"booked quantity larger in the selected",
         {{1, "A", 1, 9}, {2, "B", 2, 2}, {3, "C", 3, 3}},
         three,
         false,
         items_msg},
        {"no items", {}, {}, false, items_msg},
        {"gap in the other, last missing",
         three,
         {{1, "A", 1, 1}, {2, "B", 2, 2}, {4, "C", 3, 3}},
         false,
         items_msg},
        {"gap passed over", three, {{1, "A", 1, 1}, {3, "C", 3, 3}, {4, "D", 4, 4}}, true, nullptr},
        {"more than five", seven, seven, true, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records of earlier cases stay in the tables, so every case takes two fresh document
        // numbers: 1 and 2, then 3 and 4, up to 19 and 20 for the tenth.
        const int a = ++n, b = ++n;
        const uint32_t rek1 = header(a, "Pw ", ("PW " + std::to_string(a)).c_str());
        const uint32_t rek2 = header(b, "Ww ", ("WW " + std::to_string(b)).c_str());
        for (const Item& i : c.selected) item(a, i.nr, i.mat, i.ilosc, i.il_analit);
        for (const Item& i : c.other) item(b, i.nr, i.mat, i.ilosc, i.il_analit);
        db::WorkArea& p = area("pozycje");
        // Order 3 and its top record are the mark to return to; the checks after the call prove
        // that the search through the items put both back.
        p.set_order(3);
        p.go_top();
        const uint32_t p_at = p.recno();
        nag().go_to(rek1);
        ScreenShot shown;
        // The keys are queued before the call because the message waits for one inside it. The
        // action comes first, so the screen is captured while the message is still up, and Enter
        // then closes it.
        if (c.message) keys().action(shown.take()).key(term::K_ENTER);
        EXPECT_EQ(warehouse::sprpozwew(rek1, rek2), c.agree);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.message) {
            EXPECT_NE(shown.text.find(c.message), std::string::npos) << shown.text;
        }
        EXPECT_EQ(p.order_number(), 3);
        EXPECT_EQ(p.recno(), p_at);
        EXPECT_EQ(nag().recno(), rek1);
    }
}

// ustawww pairs the current header with the record passed in and ends on whichever is the issue:
// it stays put when started on WW 1 and moves there when started on PW 1.
TEST_F(Stockrep3MovePairs, StandsOnTheIssueSide) {
    const uint32_t ww = header(1, "Ww ", "WW 1", "Pw ", "PW 1");
    const uint32_t pw = header(2, "Pw ", "PW 1", "Ww ", "WW 1");
    const uint32_t kk = header(3, "Kk ", "KK 3", "Pw ", "PW 1");
    db::WorkArea& n = nag();
    n.go_to(ww);
    EXPECT_TRUE(warehouse::ustawww(pw));
    EXPECT_EQ(n.recno(), ww);
    n.go_to(pw);
    EXPECT_TRUE(warehouse::ustawww(ww));
    EXPECT_EQ(n.recno(), ww);
    // Neither side an issue: the message, and back on the receipt.
    n.go_to(pw);
    ScreenShot shown;
    keys().action(shown.take()).key(term::K_ENTER);
    EXPECT_FALSE(warehouse::ustawww(kk));
    EXPECT_EQ(n.recno(), pw);
    EXPECT_NE(shown.text.find("Brak dokumentu \"Ww \" dla przesunięcia wewnętrznego !"),
              std::string::npos)
        << shown.text;
}

}  // namespace
