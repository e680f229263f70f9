// The item table's refusals, layout rules (positions, widths, shared positions, long texts,
// deleted goods), its choice of items and its totals lines.
#include "platform/core/memvar.h"
#include "platform/term/keyboard.h"
#include "tests/print/table/table_fixture.h"

using namespace print_table_testing;
using platform::Value;

namespace {

bool contains_line(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

int count_lines(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace

// Each refusal shows its message, prints its box into the document and prints nothing else.
TEST_F(PrinttablesTable, Refusals) {
    struct Case {
        const char* name;
        int page_lines;
        const char* form;
        const char* odnosnik;
        bool first_item_missing;
        const char* box;
    };
    const Case cases[] = {
        {"page too short", 18, "A", "000001", false, "przekracza d"},
        {"no form code", 60, "", "000001", false, "Brak rodzaju formularza"},
        {"unknown form", 60, "Z", "000001", false, "Brak rodzaju formularza"},
        {"item 1 deleted", 60, "A", "000009", true, "Niepoprawny indeks lub brak pozycji"},
        {"no items", 60, "A", "000077", false, "Niepoprawny indeks lub brak pozycji"},
    };
    add_form("A", {{1, "1.0103  ", "Lp"}, {2, "1.0220l ", "Nazwa"}});
    add_card("T1", "Towar");
    add_document("000001", {{"T1", 1, 5}});
    add_document("000009", {{"T1", 1, 5}, {"T1", 2, 5}}, "", 2);  // item 1 is gone
    // Also with the page full but for one line: the box goes whole to the next page, under no
    // page title or footer of the table (the one line left is padded, then the box follows).
    for (const bool page_full : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (page_full ? ", page full" : ""));
            ASSERT_TRUE(platform::tk::dev_open());
            set("p_licz_wie", Value(c.page_lines));
            const size_t before = page_full ? static_cast<size_t>(c.page_lines) - 1 : 0;
            for (size_t i = 0; i < before; ++i) platform::tk::dev_linia(Value("naglowek"));
            platform::term::push_key(13);
            Totals t;
            t.w_obl = Value(7);
            EXPECT_FALSE(print_table(c.form, c.odnosnik, t));
            const auto lines = printed_lines();
            const size_t box = page_full ? before + 1 : 0;
            ASSERT_EQ(lines.size(), box + 3) << ::testing::PrintToString(lines);
            EXPECT_EQ(lines[box], std::string(49, '*'));
            EXPECT_NE(lines[box + 1].find(c.box), std::string::npos) << lines[box + 1];
            EXPECT_EQ(lines[box + 1].size(), 49u) << lines[box + 1];
            EXPECT_EQ(lines[box + 2], std::string(49, '*'));
            EXPECT_EQ(t.w_obl.num(), 7);  // totals untouched
        }
    }
}

// 32 lines a page hold a page header of 16 lines (16 + 16 = 32), not one of 17.
TEST_F(PrinttablesTable, PageHeaderLimit) {
    add_form("A", {{1, "1.0103  ", "Lp"}});
    add_card("T1", "Towar");
    add_document("000001", {{"T1", 1, 5}});
    set("p_licz_wie", Value(32));
    for (int n : {16, 17}) {
        ASSERT_TRUE(platform::tk::dev_open());
        Value head = Value::array();
        for (int i = 0; i < n; ++i) head.arr().push_back(Value("naglowek"));
        platform::term::push_key(13);
        Totals t;
        EXPECT_EQ(print_table("A", "000001", t, "sprzedaz", Value("n"), head), n == 16) << n;
    }
}

TEST_F(PrinttablesTable, FixedLinesAndSharedPositions) {
    // Line 1 has positions 1..3, line 2 positions 1..2 (a wider column at 2); columns 4 and 5
    // both claim position 3 of line 1: the lower number is printed.
    add_form("A", {{1, "1.0103  ", "Lp"},
                   {2, "1.0208l ", "Nazwa"},
                   {4, "1.0306  ", "Ilosc"},
                   {5, "1.0306  ", "Cena"},
                   {12, "2.0212l ", "Kod"}});
    add_card("ABC", "Mlotek");
    add_document("000001", {{"ABC", 2, 5}});
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t, "sprzedaz", Value("n"), Value::array(), 0));
    const auto l = printed_lines();
    // Widths 3, 12 (the larger of 8 and 12) and 6: every fixed line is 3 + 3 + 15 + 9 = 30
    // long, the junctions under the verticals of the headings.
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[0], "/" + std::string(28, '-') + "\\");
    EXPECT_EQ(l[1], "|Lp  |    Nazwa     | Ilosc  |");
    EXPECT_EQ(l[2], "|    |     Kod      |        |");
    EXPECT_EQ(l[3], "|----+--------------+--------|");
    EXPECT_FALSE(contains_line(l, "Cena"));
    // Row lines put every cell in its own column's width; line 2 shows blanks under the
    // line-1 columns that have no partner and stops after the last position.
    EXPECT_EQ(l[4], "|  1 | Mlotek   |      2 |");
    EXPECT_EQ(l[5], "|    | ABC          |        |");
}

// A goods description in column 16 of line 1 continues on lines of its own; goods deleted from
// the register print "?" in the card's text columns, and the operator is told once.
TEST_F(PrinttablesTable, DescriptionAndDeletedGoods) {
    add_form("A", {{1, "1.0103  ", "Lp"},
                   {2, "1.0210l ", "Nazwa"},
                   {16, "1.0312l ", "Opis"},
                   {4, "1.0405  ", "Il."}});
    add_card("D1", "Szafa", "duza szafa dwudrzwiowa z lustrem");
    add_document("000001", {{"D1", 1, 5}, {"GONE", 2, 5}, {"GONE", 3, 5}});
    platform::term::push_key(13);
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t, "sprzedaz", Value("n"), Value::array(), 0));
    const auto l = printed_lines();
    ASSERT_GE(l.size(), 12u);
    EXPECT_EQ(l[4], "|  1 | Szafa      | duza szafa   |     1 |");
    EXPECT_EQ(l[5], "|    |            | dwudrzwiowa  |       |");
    EXPECT_EQ(l[6], "|    |            | z lustrem    |       |");
    EXPECT_EQ(l[7], "|  2 | ?????????? |              |     2 |");
    EXPECT_EQ(l[8], "|  3 | ?????????? |              |     3 |");
    EXPECT_TRUE(byl_kom.as_log());
    EXPECT_EQ(platform::term::nextkey(), 0);  // one message took the one key
}

// "u" prints the services only, numbered from 1; "p" everything but the services.
TEST_F(PrinttablesTable, ServicesAndGoodsTables) {
    add_form("A", {{1, "1.0103  ", "Lp"}, {2, "1.0210l ", "Nazwa"}, {9, "1.0312  ", "Netto"}});
    add_card("G1", "Towar A");
    add_card("U1", "Montaz");
    add_card("G2", "Towar B");
    Item g1{"G1", 1, 10}, u1{"U1", 1, 100}, g2{"G2", 2, 10};
    u1.grupa = "u";
    add_document("000001", {g1, u1, g2});
    struct Case {
        const char* rodz;
        std::vector<std::string> rows;
        double net;
    };
    const Case cases[] = {
        {"u", {"|  1 | Montaz     |"}, 100},
        {"p", {"|  1 | Towar A    |", "|  2 | Towar B    |"}, 30},
        {"w", {"|  1 | Towar A    |", "|  2 | Montaz     |", "|  3 | Towar B    |"}, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rodz);
        ASSERT_TRUE(platform::tk::dev_open());
        Totals t;
        ASSERT_TRUE(print_table("A", "000001", t, "sprzedaz", Value("n"), Value::array(), 0,
                                Value(c.rodz)));
        const auto l = printed_lines();
        ASSERT_GE(l.size(), 4 + c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(l[4 + i].substr(0, c.rows[i].size()), c.rows[i]);
        EXPECT_NEAR(t.w_bon.num(), c.net, 1e-6);
    }
}

// Totals stand under their columns in bold; one too wide for its column prints as stars; a
// value of exactly the width prints whole.
TEST_F(PrinttablesTable, TotalsLines) {
    set("dev_b_on", Value("<b>"));
    set("dev_b_off", Value("</b>"));
    set("ile_znakow", Value(40));
    add_form("A", {{1, "1.0103  ", "Lp"}, {9, "1.0209  ", "Netto"}, {11, "2.0207  ", "VAT"}});
    add_card("T1", "Towar");
    add_document("000001", {{"T1", 1, 99999.99}, {"T1", 1, 2345.67}});
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t, "sprzedaz", Value("n"), Value::array(), 0));
    const auto l = printed_lines();
    // Net 102345.66 (9 characters) fits its 9; VAT 23539.50 (8 characters) does not fit 7.
    const std::string sum1 = l[l.size() - 2], sum2 = l.back();
    // Both columns start after 7 characters of their item lines ("|", the ordinal, " | ").
    EXPECT_EQ(sum1, " <b>      102345.66" + std::string(23, ' ') + "</b> ");
    EXPECT_EQ(sum2, " <b>      *******" + std::string(25, ' ') + "</b> ");
}

// Discounted items: the value before discount sums the items' values before it, the net
// after discount their values after it, and the VAT and gross follow the net.
TEST_F(PrinttablesTable, DiscountedItemsSumBothValues) {
    set("ile_znakow", Value(40));
    add_form("A", {{1, "1.0103  ", "Lp"}, {6, "1.0210  ", "Wartosc"}, {9, "1.0310  ", "Netto"}});
    add_card("T1", "Towar");
    Item a{"T1", 2, 50.00}, b{"T1", 3, 10.00};
    a.cena_pobon = 45.00;  // 2 x 45.00 = 90.00 after discount, VAT 20.70
    b.cena_pobon = 9.99;   // 3 x 9.99 = 29.97 after discount, VAT 6.89
    add_document("000001", {a, b});
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t, "sprzedaz", Value("n"), Value::array(), 0));
    EXPECT_NEAR(t.w_obl.num(), 130.00, 1e-9);
    EXPECT_NEAR(t.w_bon.num(), 119.97, 1e-9);
    EXPECT_NEAR(t.w_pod.num(), 27.59, 1e-9);
    EXPECT_NEAR(t.brut.num(), 147.56, 1e-9);
    const auto l = printed_lines();
    ASSERT_GE(l.size(), 2u);
    // The sums stand right-aligned under their columns of 10: the item line's "|", Lp (3) and
    // " | " put the value before discount after 7 characters, the net after 7 + 10 + 3.
    EXPECT_EQ(l[l.size() - 2].substr(0, 31),
              std::string(11, ' ') + "130.00" + std::string(7, ' ') + "119.97 ");
}

// With separators between items, the separator is printed while the next item fits; with
// little room the page is closed instead, and no separator stands before the page end.
TEST_F(PrinttablesTable, SeparatorsAndPageBreak) {
    add_form("A", {{1, "1.0103  ", "Lp"}, {2, "1.0210l ", "Nazwa"}}, true, true);
    add_card("T1", "Towar");
    std::vector<Item> items(12, Item{"T1", 1, 1});
    add_document("000001", items);
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t, "sprzedaz", Value("n"), page_header(), 2));
    const auto l = printed_lines();
    const std::string sep = "|----+------------|";
    EXPECT_TRUE(contains_line(l, "Do przeniesienia :"));
    EXPECT_EQ(count_lines(l, "Przeniesione ze str. 1"), 1);
    // The footer starts with the bottom line: the line before it is an item, not a separator.
    for (size_t i = 1; i < l.size(); ++i) {
        if (l[i].find("Do przeniesienia") != std::string::npos) {
            ASSERT_GE(i, 2u);
            EXPECT_NE(l[i - 2], sep);
        }
    }
    EXPECT_GE(count_lines(l, sep), 10);
}

// With separators the next item must leave room for itself, its separator and the carried
// totals: an item line ends page 1 once the line after it would pass the page less the footer
// and three lines (24 - 9 = 15 on these pages).
TEST_F(PrinttablesTable, SeparatorsLeaveRoomForTheFooterAndThreeLines) {
    add_form("A", {{1, "1.0103  ", "Lp"}, {2, "1.0210l ", "Nazwa"}}, true, true);
    add_card("T1", "Towar");
    add_document("000001", std::vector<Item>(12, Item{"T1", 1, 1}));
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t, "sprzedaz", Value("n"), Value::array(), 0));
    const auto l = printed_lines();
    size_t foot = 0;
    while (foot < l.size() && l[foot].find("Do przeniesienia") == std::string::npos) ++foot;
    ASSERT_LT(foot, l.size());
    // Page 1: the top line, two headings and their separator (4 lines), then items and
    // separators from line 5: item k on line 3 + 2k. Item 6 on line 15 passes (15 + 1 > 15),
    // so the page ends after it with the bottom line and the footer.
    ASSERT_GE(foot, 2u);
    EXPECT_EQ(foot, 16u);
    EXPECT_EQ(l[foot - 2].substr(0, 5), "|  6 ") << l[foot - 2];
}

// With separators, the last item needs room for itself, its separator, the document footer
// that follows the table and the carried totals: after item 3 on line 9 of a 24-line page the
// test is 9 + 1 + footer <= 24 - 9, so a footer of 5 keeps item 4 on page 1 and one of 6 moves
// it to page 2.
TEST_F(PrinttablesTable, SeparatorsKeepRoomForTheDocumentFooterBeforeTheLastItem) {
    add_form("A", {{1, "1.0103  ", "Lp"}, {2, "1.0210l ", "Nazwa"}}, true, true);
    add_card("T1", "Towar");
    add_document("000001", std::vector<Item>(4, Item{"T1", 1, 1}));
    for (const auto& [footer, carried] : {std::pair{5, false}, std::pair{6, true}}) {
        SCOPED_TRACE("footer of " + std::to_string(footer) + " lines");
        ASSERT_TRUE(platform::tk::dev_open());
        nr_str = Value(2);
        Totals t;
        ASSERT_TRUE(print_table("A", "000001", t, "sprzedaz", Value("n"), Value::array(), footer));
        const auto l = printed_lines();
        EXPECT_EQ(count_lines(l, "Do przeniesienia :"), carried ? 1 : 0);
        size_t item4 = 0;
        while (item4 < l.size() && l[item4].substr(0, 5) != "|  4 ") ++item4;
        ASSERT_LT(item4, l.size());
        if (carried) {
            EXPECT_TRUE(contains_line({l.begin(), l.begin() + static_cast<long>(item4)},
                                      "Przeniesione ze str. 1"));
        } else
            EXPECT_EQ(item4, 10u);  // line 11: after item 3 on line 9 and its separator
    }
}

// A purchase printout of a correction that takes VAT off ("z"): the VAT column shows the
// item's VAT without its sign, the gross column quantity x price less the item's VAT, and the
// VAT total takes the item's VAT off.
TEST_F(PrinttablesTable, PurchaseCorrectionTakingVatOff) {
    add_form("A", {{1, "1.0103  ", "Lp"},
                   {9, "1.0212  ", "Netto"},
                   {11, "1.0312  ", "VAT"},
                   {13, "1.0412  ", "Brutto"}});
    add_card("T1", "Towar");
    add_document("000001", {{"T1", 2, 10, 8}});
    {
        platform::db::WorkArea& p = area("pozycje");
        platform::db::AreaGuard g(p.number());
        p.go_top();
        ASSERT_TRUE(platform::db::_rec_lock());
        platform::db::put_field(p, "kw_podatku", Value(-4.60));
        p.table().flush_record();
        platform::db::_db_unlock(0);
    }
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t, "zakup", Value("z"), Value::array(), 0));
    const auto l = printed_lines();
    ASSERT_GE(l.size(), 5u);
    // 2 x 8.00 = 16.00; |-4.60| = 4.60; 16.00 - (-4.60) = 20.60.
    EXPECT_EQ(l[4], "|  1 |        16.00 |         4.60 |        20.60 |") << l[4];
    EXPECT_DOUBLE_EQ(t.w_bon.num(), 16.00);
    EXPECT_DOUBLE_EQ(t.w_pod.num(), 4.60);
    EXPECT_DOUBLE_EQ(t.brut.num(), 20.60);
}

// A purchase printout of the first table of a purchase correction ("t2") values the items at
// their previous price: 2 units at the old 10.00 (the new price 8.00 unused) print the price
// 10.00, the values before and after discount 20.00, VAT 23% 4.60 and gross 24.60.
TEST_F(PrinttablesTable, PurchaseCorrectionBeforeTableUsesThePreviousPrice) {
    add_form("A", {{1, "1.0103  ", "Lp"},
                   {5, "1.0210  ", "Cena"},
                   {6, "1.0312  ", "Wartosc"},
                   {9, "1.0412  ", "Netto"},
                   {11, "1.0512  ", "VAT"},
                   {13, "1.0612  ", "Brutto"}});
    add_card("T1", "Towar");
    add_document("000001", {{"T1", 2, 12, 8, "S", 10}});
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t, "zakup", Value("t2"), Value::array(), 0));
    const auto l = printed_lines();
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[4],
              "|  1 |      10.00 |        20.00 |        20.00 |         4.60 |        24.60 |")
        << l[4];
    EXPECT_DOUBLE_EQ(t.w_obl.num(), 20.00);
    EXPECT_DOUBLE_EQ(t.w_bon.num(), 20.00);
    EXPECT_DOUBLE_EQ(t.w_pod.num(), 4.60);
    EXPECT_DOUBLE_EQ(t.brut.num(), 24.60);
}

// A goods table of a document whose last items are services, and a services table of one whose
// first item is the only service, printed at every page length from the shortest the table
// takes: the page is never closed after the last printed item (no continuation page holding
// only the bottom line), no separator stands before the bottom line, and every continuation
// page begins its table with an item.
TEST_F(PrinttablesTable, FilteredTablesEndWithAnItemAtEveryPageLength) {
    add_card("G1", "Towar");
    add_card("U1", "Usluga");
    Item g{"G1", 1, 10}, u{"U1", 1, 100};
    u.grupa = "u";
    std::vector<Item> goods_then_services(9, g);
    for (int i = 0; i < 3; ++i) goods_then_services.push_back(u);
    std::vector<Item> service_then_goods(1, u);
    for (int i = 0; i < 12; ++i) service_then_goods.push_back(g);
    add_document("000001", goods_then_services);
    add_document("000002", service_then_goods);
    struct Case {
        const char* odnosnik;
        const char* rodz;
        int printed;
    };
    const Case cases[] = {{"000001", "p", 9}, {"000002", "u", 1}};
    add_form("A", {{1, "1.0103  ", "Lp"}, {2, "1.0210l ", "Nazwa"}}, true, false);
    add_form("B", {{1, "1.0103  ", "Lp"}, {2, "1.0210l ", "Nazwa"}}, true, true);
    for (const bool rozdz : {false, true}) {
        for (const Case& c : cases) {
            for (int page = 19; page <= 34; ++page) {
                SCOPED_TRACE(std::string(c.rodz) + (rozdz ? " with separators" : "") +
                             ", page of " + std::to_string(page) + " lines");
                ASSERT_TRUE(platform::tk::dev_open());
                set("p_licz_wie", Value(page));
                nr_str = Value(2);
                Totals t;
                ASSERT_TRUE(print_table(rozdz ? "B" : "A", c.odnosnik, t, "sprzedaz", Value("n"),
                                        page_header(), 2, Value(c.rodz)));
                const auto l = printed_lines();
                const std::string bottom = "\\" + std::string(17, '-') + "/";
                const std::string sep = "|----+------------|";
                auto is_item = [](const std::string& s) {
                    return s.size() > 4 && s[0] == '|' && s[3] >= '0' && s[3] <= '9';
                };
                int items = 0, carried = 0;
                for (size_t i = 0; i < l.size(); ++i) {
                    if (is_item(l[i])) ++items;
                    if (l[i].find("Przeniesione ze str.") != std::string::npos) {
                        ++carried;
                        ASSERT_LT(i + 7, l.size());
                        EXPECT_TRUE(is_item(l[i + 7])) << l[i + 7];
                    }
                }
                EXPECT_EQ(items, c.printed);
                EXPECT_EQ(count_lines(l, "Do przeniesienia :"), carried);
                // The last bottom line closes the table; the totals lines follow it.
                ASSERT_GE(l.size(), 4u);
                const size_t last = l.size() - 3;
                EXPECT_EQ(l[last], bottom);
                EXPECT_TRUE(is_item(l[last - 1])) << l[last - 1];
                EXPECT_NE(l[last - 1], sep);
            }
        }
    }
}
// An item whose lines run over a page end counts on the page its first line is printed on:
// the totals under "Do przeniesienia :" are those the next page brings under "Przeniesione ze
// str. ", and both are the sums of the items whose first line stands above. Two-line items with
// a description of six lines under line 2 break their pages inside the description.
TEST_F(PrinttablesTable, CarriedTotalsAgreeWhenAnItemRunsOverThePageEnd) {
    add_card("G1", "Towar", "opis jeden dwa trzy cztery piec szesc siedem osiem");
    std::vector<Item> items;
    for (int k = 1; k <= 12; ++k) items.push_back(Item{"G1", 1, 10.0 * k});
    add_document("000001", items);
    add_form("A",
             {{1, "1.0103  ", "Lp"},
              {2, "1.0210l ", "Nazwa"},
              {9, "1.0312  ", "Netto"},
              {13, "2.0312  ", "Brutto"},
              {16, "2.0210l ", "Opis"}},
             true, false);
    auto amount = [](const std::string& s) { return platform::val(s.substr(19, 13)); };
    auto is_item = [](const std::string& s) {
        return s.size() > 4 && s[0] == '|' && s[3] >= '0' && s[3] <= '9';
    };
    for (int page = 20; page <= 40; ++page) {
        SCOPED_TRACE("page of " + std::to_string(page) + " lines");
        ASSERT_TRUE(platform::tk::dev_open());
        set("p_licz_wie", Value(page));
        nr_str = Value(2);
        Totals t;
        ASSERT_TRUE(print_table("A", "000001", t));
        const auto l = printed_lines();
        if (page == 20) {
            // Page 1 holds item 1 and the first lines of item 2: 10 + 20 net, 12.30 + 24.60
            // gross; page 2 only the rest of item 2's description; page 3 begins item 3.
            std::vector<std::string> carried;
            for (size_t i = 0; i + 2 < l.size(); ++i)
                if (l[i].find("Do przeniesienia :") != std::string::npos)
                    carried.push_back(platform::alltrim(l[i + 1]) + " " +
                                      platform::alltrim(l[i + 2]));
            ASSERT_GE(carried.size(), 3u);
            EXPECT_EQ(carried[0], "30.00 36.90");
            EXPECT_EQ(carried[1], "30.00 36.90");
            EXPECT_EQ(carried[2], "60.00 73.80");
        }
        double net = 0;
        std::string to_carry;
        int pages = 0;
        for (size_t i = 0; i + 1 < l.size(); ++i) {
            if (is_item(l[i])) net += amount(l[i]);
            if (l[i].find("Do przeniesienia :") != std::string::npos) {
                to_carry = l[i + 1];
                EXPECT_EQ(platform::val(to_carry.substr(19, 13)), net) << "page end at " << i;
            }
            if (l[i].find("Przeniesione ze str.") != std::string::npos) {
                ++pages;
                EXPECT_EQ(l[i + 1], to_carry) << "page begun at " << i;
            }
        }
        EXPECT_GT(pages, 0);
        EXPECT_EQ(t.w_bon.num(), 780);
    }
}
