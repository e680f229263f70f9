// The table of an advance chain printed at a document format's "#fz" marker through the
// program's print path: every earlier document of the chain one numbered row, and a table
// longer than the page carried over the page end with the running total.
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "tests/print/engine/print_fixture.h"

using namespace platform;

namespace {

using print_testing::PrintTest;

class AdvanceChainPrint : public PrintTest {
  public:
    // A chain of n advances of gross 123 (net 100, VAT 23) and its final invoice, the document
    // of the form "Z" whose reference is returned.
    std::string chain(int n) {
        form("Z", "WZORZ", "Nr #11\n#fz\nPodpis\n~@\n", 110);
        db::WorkArea& f = area("poz_fakt");
        {
            db::AreaGuard g(f.number());
            f.go_bottom();
            EXPECT_TRUE(db::_rec_lock());
            f.put(f.field_index("czy_suma"), Value(true));
            f.table().flush_record();
            db::_db_unlock(0);
        }
        for (int i = 1; i <= n + 1; ++i)
            add("naglowek", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"odnosnik", Value(str(i, 6))},
                             {"dokument", Value("Fa ")},
                             {"nr_dowodu", Value("ZAL/" + std::to_string(i))},
                             {"data_dok", Value(make_date(2024, 3, 14))},
                             {"kontrahent", Value("000001")},
                             {"rodzaj_fa", Value("Z")},
                             {"odn_poprz", Value(i == 1 ? str(-1, 6) : str(i - 1, 6))},
                             {"odn_nast", Value(i == n + 1 ? std::string("ZAMK") : str(i + 1, 6))},
                             {"wartosc", Value(100.0)},
                             {"kw_podatku", Value(23.0)},
                             {"forma_plat", Value("")}});
        return str(n + 1, 6);
    }
    // Sets a flag of the last print form written.
    void form_flag(const char* field, bool on) {
        db::WorkArea& f = area("poz_fakt");
        db::AreaGuard g(f.number());
        f.go_bottom();
        ASSERT_TRUE(db::_rec_lock());
        f.put(f.field_index(field), Value(on));
        f.table().flush_record();
        db::_db_unlock(0);
    }
    static size_t count(const std::vector<std::string>& lines, const std::string& what,
                        size_t from = 0, size_t to = std::string::npos) {
        size_t n = 0;
        for (size_t i = from; i < lines.size() && i < to; ++i)
            if (lines[i].find(what) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(AdvanceChainPrint, TheChainTableListsTheEarlierDocuments) {
    customer("000001", "Odbiorca Testowy", "5260001246");
    const std::string odn = chain(3);
    bool ok = false;
    const std::vector<std::string> lines = print(odn, 1, "sprzedaz", &ok);
    const std::string all = ::testing::PrintToString(lines);
    EXPECT_TRUE(ok) << all;
    EXPECT_EQ(count(lines, "Fa  ZAL/"), 3u) << all;  // the final invoice itself is not listed
    EXPECT_EQ(count(lines, "Przeniesione ze str."), 0u) << all;
    EXPECT_EQ(count(lines, "369.00"), 1u) << all;  // the totals line
}

// A correction of an earlier advance is listed right after it, its value counted in the total:
// 3 x 123.00 less 12.30.
TEST_F(AdvanceChainPrint, ACorrectionOfAnAdvanceIsListedAfterIt) {
    customer("000001", "Odbiorca Testowy", "5260001246");
    const std::string odn = chain(3);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(str(90, 6))},
                     {"dokument", Value("Fk ")},
                     {"nr_dowodu", Value("KOR/1")},
                     {"data_dok", Value(make_date(2024, 3, 15))},
                     {"kontrahent", Value("000001")},
                     {"dok_obcego", Value("   ")},
                     {"nr_obcego", Value(padl(alltrim(str(1, 6)), 15))},
                     {"odn_poprz", Value(str(-2, 6))},
                     {"wartosc", Value(-10.0)},
                     {"kw_podatku", Value(-2.3)},
                     {"forma_plat", Value("")}});
    bool ok = false;
    const std::vector<std::string> lines = print(odn, 1, "sprzedaz", &ok);
    const std::string all = ::testing::PrintToString(lines);
    EXPECT_TRUE(ok) << all;
    size_t first = lines.size(), correction = lines.size(), second = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("Fa  ZAL/1 ") != std::string::npos) first = i;
        if (lines[i].find("Fk  KOR/1") != std::string::npos) correction = i;
        if (lines[i].find("Fa  ZAL/2 ") != std::string::npos) second = i;
    }
    EXPECT_LT(first, correction) << all;
    EXPECT_LT(correction, second) << all;
    EXPECT_LT(second, lines.size()) << all;
    EXPECT_EQ(count(lines, "356.70"), 1u) << all;
}

// Thirty advances on pages of 30 lines: the rows run on over the page end; the continuation
// page opens with "Przeniesione ze str. 1" and the total of the rows printed before it, the
// captions come again, and the table ends with the total of all rows.
TEST_F(AdvanceChainPrint, ALongChainTableCarriesItsTotalOverThePageEnd) {
    customer("000001", "Odbiorca Testowy", "5260001246");
    set("p_licz_wie", Value(30));
    const std::string odn = chain(30);
    bool ok = false;
    const std::vector<std::string> lines = print(odn, 1, "sprzedaz", &ok);
    const std::string all = ::testing::PrintToString(lines);
    EXPECT_TRUE(ok) << all;
    EXPECT_EQ(count(lines, "Fa  ZAL/"), 30u) << all;
    size_t carried = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("Przeniesione ze str. 1") != std::string::npos) {
            carried = i;
            break;
        }
    ASSERT_LT(carried, lines.size()) << all;
    // The number of the page before, and nothing glued to it (an unframed format has no edge).
    EXPECT_EQ(alltrim(lines[carried]), "Przeniesione ze str. 1") << all;
    const size_t before = count(lines, "Fa  ZAL/", 0, carried);
    ASSERT_GT(before, 0u) << all;
    ASSERT_LT(before, 30u) << all;
    const std::string running = alltrim(transform(Value(123.0 * before), "999999999999.99"));
    // The page before ends with the running total, and the continuation header repeats it.
    EXPECT_EQ(count(lines, running, 0, carried), 1u) << all;
    EXPECT_EQ(count(lines, running, carried, carried + 4), 1u) << all;
    EXPECT_EQ(count(lines, "Dokument"), 2u) << all;  // the captions on both pages
    EXPECT_EQ(count(lines, "3690.00", carried), 1u) << all;
}

// The pages of a printout split at their footer's last line, the toolkit's footer text.
std::vector<std::vector<std::string>> pages_of(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> pages(1);
    for (const std::string& l : lines) {
        pages.back().push_back(l);
        if (l.find("Wydruk z programu") != std::string::npos) pages.emplace_back();
    }
    if (pages.back().empty()) pages.pop_back();
    return pages;
}

// Twelve advances of 123.00 on pages of 20 lines with numbered pages: every page's first line
// carries its own number and every continuation page names the page before it, whether the
// table starts on the document's first page, starts on the second because the first has no
// room left for its head, or ends its pages at the separator between rows.
TEST_F(AdvanceChainPrint, EveryPageOfALongChainTableCarriesItsOwnNumber) {
    const struct {
        int lines_before;  // format lines printed before the table
        bool separators;   // a separator line between rows
        size_t head_page;  // the page the table's head is printed on (1-based)
    } cases[] = {{0, false, 1}, {0, true, 1}, {10, false, 2}, {10, true, 2}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines_before) + (c.separators ? " separators" : ""));
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        customer("000001", "Odbiorca Testowy", "5260001246");
        plain_frame_characters();
        set("p_licz_wie", Value(20));
        set("sp_str", Value(true));
        const std::string odn = chain(12);
        std::string t = "Nr #11\n";
        for (int i = 0; i < c.lines_before; ++i) t += "linia\n";
        write_template("WZORZ.txt", t + "#fz\nPodpis\n~@\n");
        if (c.separators) form_flag("czy_rozdz", true);
        bool ok = false;
        const std::vector<std::string> lines = print(odn, 1, "sprzedaz", &ok);
        const std::string all = ::testing::PrintToString(lines);
        ASSERT_TRUE(ok) << all;
        const auto pages = pages_of(lines);
        ASSERT_GE(pages.size(), c.head_page + 1) << all;  // the table runs over a page end
        for (size_t k = 0; k < pages.size(); ++k) {
            EXPECT_EQ(alltrim(pages[k].front()), "str. " + std::to_string(k + 1)) << all;
            for (const std::string& l : pages[k])
                if (l.find("Przeniesione ze str.") != std::string::npos) {
                    EXPECT_EQ(alltrim(l), "Przeniesione ze str. " + std::to_string(k)) << all;
                }
        }
        EXPECT_EQ(count(pages[c.head_page - 1], "Dokument"), 1u) << all;
        EXPECT_EQ(count(lines, "Fa  ZAL/"), 12u) << all;
        EXPECT_EQ(count(lines, "1476.00"), 1u) << all;
    }
}

// The primary documents of a secondary document, forty of them on pages of 20 lines with
// numbered pages: each page's first line carries its own number.
TEST_F(AdvanceChainPrint, EveryPageOfALongPrimaryDocumentListCarriesItsOwnNumber) {
    customer("000001", "Odbiorca Testowy", "5260001246");
    set("p_licz_wie", Value(20));
    set("sp_str", Value(true));
    form("W", "WZORW", "Nr #11\n#fp\nPodpis\n~@\n", 80);
    std::string opis;
    for (int i = 1; i <= 40; ++i)
        opis += padr("Fa  FV " + std::to_string(i) + "/03/2024", 54) + " 07.03.2024\r\n";
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(str(77, 6))},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value("WT/1")},
                     {"data_dok", Value(make_date(2024, 3, 14))},
                     {"kontrahent", Value("000001")},
                     {"rodzaj_fa", Value("W")},
                     {"wtorny", Value(1)},
                     {"opis", Value(opis)},
                     {"wartosc", Value(100.0)},
                     {"kw_podatku", Value(23.0)},
                     {"forma_plat", Value("")}});
    bool ok = false;
    const std::vector<std::string> lines = print(str(77, 6), 1, "sprzedaz", &ok);
    const std::string all = ::testing::PrintToString(lines);
    ASSERT_TRUE(ok) << all;
    const auto pages = pages_of(lines);
    ASSERT_GE(pages.size(), 3u) << all;
    for (size_t k = 0; k < pages.size(); ++k)
        EXPECT_EQ(alltrim(pages[k].front()), "str. " + std::to_string(k + 1)) << all;
    EXPECT_EQ(count(lines, "Fa  FV "), 40u) << all;
}

// Six advances on pages too short for the continuation header, a row and the carry-over footer
// together (10 to 14 lines, numbered pages, with and without separators, "#fz" and "#FZ"):
// every page carries its own number, no row separator begins or ends a page, a page showing the
// table's captions shows a row of the chain under them, every row prints once, no page runs over
// its length, and the total of 6 x 123.00 = 738.00 closes the table.
TEST_F(AdvanceChainPrint, OnShortPagesEveryPageWithTheTablesHeadCarriesARow) {
    for (const bool extended : {false, true}) {
        for (const bool separators : {false, true}) {
            for (int pl = 10; pl <= 14; ++pl) {
                SCOPED_TRACE(std::string(extended ? "#FZ" : "#fz") +
                             (separators ? " separators" : "") + ", page of " + std::to_string(pl) +
                             " lines");
                TearDown();
                SetUp();
                customer("000001", "Odbiorca Testowy", "5260001246");
                plain_frame_characters();
                set("p_licz_wie", Value(pl));
                set("sp_str", Value(true));
                const std::string odn = chain(6);
                write_template("WZORZ.txt", extended ? "Nr #11\n#FZ\nPodpis\n~@\n"
                                                     : "Nr #11\n#fz\nPodpis\n~@\n");
                form_flag("czy_rozdz", separators);
                bool ok = false;
                const std::vector<std::string> lines = print(odn, 1, "sprzedaz", &ok);
                std::string all = "\n";
                for (const std::string& l : lines) all += rtrim(l) + "\n";
                ASSERT_TRUE(ok) << all;
                const auto pages = pages_of(lines);
                for (size_t k = 0; k < pages.size(); ++k) {
                    const auto& page = pages[k];
                    EXPECT_EQ(alltrim(page.front()), "str. " + std::to_string(k + 1)) << all;
                    EXPECT_LE(page.size(), static_cast<size_t>(pl)) << all;
                    // No separator between rows stands first or last on a page.
                    ASSERT_GE(page.size(), 3u) << all;
                    EXPECT_NE(page[1].rfind("|------+", 0), 0u) << all;
                    EXPECT_NE(page[page.size() - 2].rfind("|------+", 0), 0u) << all;
                    size_t head = page.size();
                    for (size_t i = 0; i < page.size(); ++i)
                        if (page[i].find("Dokument") != std::string::npos) head = i;
                    if (head < page.size()) {
                        EXPECT_GT(count(page, "Fa  ZAL/", head), 0u)
                            << "a head without a row" << all;
                    }
                }
                for (int k = 1; k <= 6; ++k)
                    EXPECT_EQ(count(lines, "ZAL/" + std::to_string(k) + " "), 1u) << k << all;
                EXPECT_EQ(count(lines, "738.00"), 1u) << all;
            }
        }
    }
}

// An advance as wide as its header's fields hold (9 999 999 999.99 net, no VAT) is listed with
// every digit on a form that writes amounts with thousands blanks: they would make it 16
// characters in the row's 15, and they give way rather than the last digit; the total too,
// rather than turning into stars.
TEST_F(AdvanceChainPrint, TheWidestAdvanceIsListedWhole) {
    customer("000001", "Odbiorca Testowy", "5260001246");
    const std::string odn = chain(1);
    form_flag("czy_spacja", true);  // amounts with thousands blanks
    db::WorkArea& n = area("naglowek");
    {
        db::AreaGuard g(n.number());
        for (n.go_top(); !n.eof(); n.skip())
            if (db::field_text(n, "odnosnik") == str(1, 6)) {
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(n, "wartosc", Value(9999999999.99));
                db::put_field(n, "kw_podatku", Value(0.0));
                n.table().flush_record();
                db::_db_unlock(0);
            }
    }
    bool ok = false;
    const std::vector<std::string> lines = print(odn, 1, "sprzedaz", &ok);
    const std::string all = ::testing::PrintToString(lines);
    EXPECT_TRUE(ok) << all;
    size_t row = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("Fa  ZAL/1 ") != std::string::npos) row = i;
    ASSERT_LT(row, lines.size()) << all;
    EXPECT_NE(lines[row].find(" 9999999999.99"), std::string::npos) << all;
    // The total under it likewise, not a row of stars.
    EXPECT_EQ(count(lines, "9999999999.99"), 2u) << all;
    EXPECT_EQ(count(lines, "*"), 0u) << all;
}

}  // namespace

