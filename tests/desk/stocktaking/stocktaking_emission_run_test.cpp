// The closing of a stocktaking through its menu routine, as the operator runs it: the kind and
// the document, the statement by document, the purchase price, the file device, then the stock
// update with its two zeroing questions. The fixture's goods: A with lots 2.00 x 4 and
// 3.00 x 6, B with a lot 5.00 x 5, in warehouse 1, with price history; counted A 5 at 2.00,
// A 6 at 3.00 and B 3 at 5.00.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>

#include "app/startup.h"
#include "platform/term/console.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/lock_dialog.h"
#include "tests/desk/stocktaking/stocktaking_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace stocktaking_testing;

namespace {

class StocktakingEmissionRun : public StocktakingPrinting {
  protected:
    void SetUp() override {
        StocktakingPrinting::SetUp();
        if (HasFatalFailure()) return;
        set("sp_zn_ceny", Value("0"));
        set("sp_rodz_ce", Value(1));
        set("sp_ceny", Value(false));
        set("_wrk_fk", Value(false));
        set("p_fk", Value(false));
        set("sp_roz_inw", Value(""));  // the statement's default columns
        set("sp_waski", Value(false));
    }
    // The statement printed to `name`: its lines, and the cells of its table rows (heading, goods
    // lines, the totals' line), each cell trimmed.
    std::vector<std::string> statement(const std::string& name,
                                       std::vector<std::vector<std::string>>& rows) {
        std::vector<std::string> lines;
        std::ifstream in(dir + "/" + name, std::ios::binary);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(platform::text::to_utf8(l, 852));
        }
        for (const std::string& l : lines) {
            if (l.size() < 2 || l[0] != '|' || l[1] == '-') continue;
            std::vector<std::string> cells;
            size_t from = 1;
            for (size_t bar; (bar = l.find('|', from)) != std::string::npos; from = bar + 1)
                cells.push_back(platform::alltrim(l.substr(from, bar - from)));
            rows.push_back(cells);
        }
        return lines;
    }
    // DRUK_INW with a selection (it only prints): the kind, the document, the basis (the second
    // button for the stock records), the purchase price, the file; the warehouses all.
    void print_only(bool by_stock_records, const char* selection = "wszystkie") {
        namespace k = platform::term;
        keys().key(k::K_ENTER).key(k::K_ENTER);
        if (by_stock_records) keys().key(k::K_RIGHT);
        keys().key(k::K_ENTER).key(k::K_ENTER);
        keys().keys({k::K_DOWN, k::K_DOWN, k::K_ENTER});
        keys().type("roznice.txt").key(k::K_ENTER);
        if (by_stock_records) keys().key(k::K_ESC);  // every warehouse
        std::filesystem::remove(dir + "/roznice.txt");
        stock::druk_inw(Value(selection));
        EXPECT_EQ(keys().pending(), 0u);
    }
};

std::string q(double v) {
    return platform::alltrim(platform::str(v, 13, 3));
}

// By document, stock updated, neither zeroing: the questions carry the routine's own lines, and
// the lots take the counted quantities, each change a difference record.
TEST_F(StocktakingEmissionRun, TheRunByDocumentAsksBothZeroingsAndSetsTheLotsToTheCount) {
    namespace k = platform::term;
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 6, 3.0}, {"B", 3, 5.0}}));
    std::string first, second;
    keys().key(k::K_ENTER);                           // the stocktaking kind
    keys().key(k::K_ENTER);                           // the document
    keys().key(k::K_ENTER);                           // the statement by document
    keys().key(k::K_ENTER);                           // the purchase price
    keys().keys({k::K_DOWN, k::K_DOWN, k::K_ENTER});  // " Plik "
    keys().type("roznice.txt").key(k::K_ENTER);
    keys().key('T');  // update the stock
    keys().action([&] { first = platform::term::screen_text(); }).key(k::K_ENTER);   // "Nie"
    keys().action([&] { second = platform::term::screen_text(); }).key(k::K_ENTER);  // "Nie"
    keys().key(k::K_ENTER);  // the closing report of the update
    std::filesystem::remove(dir + "/roznice.txt");
    stock::druk_inw(Value());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(first.find("Procedura ma możliwość zerowania ilości syntetycznych i analitycznych"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("dla towarów nie ujętych w dokumencie inwentaryzacji !"),
              std::string::npos);
    EXPECT_NE(second.find("Procedura przed aktualizacją stanów magazynowych"), std::string::npos)
        << second;
    EXPECT_NE(second.find("ma możliwosc zerowania ilości syntetycznych i analitycznych"),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("dla towarów ujętych w dokumencie inwentaryzacji !"), std::string::npos);
    // The statement by document, under its title: one line per goods, warehouse and price.
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = statement("roznice.txt", rows);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(
        platform::alltrim(lines[0]).rfind("ZESTAWIENIE RÓŻNIC INWENTARYZACYJNYCH NA DZIEŃ - ", 0),
        0u)
        << lines[0];
    EXPECT_EQ(lines[2], "P: FIRMA");
    EXPECT_EQ(lines[3], "Z: ZAKLAD");
    // Heading, three goods lines, the totals.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Magazyn", "Skrót towaru", "Cena zakupu", "Ilość",
                                                 "Wartość", "Ilość/stan", "Wartość/stan",
                                                 "Różnica il.", "Różnica wart."}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "A", "2.00", q(5), "10.00", q(4), "8.00",
                                                 q(1), "2.00"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"1", "A", "3.00", q(6), "18.00", q(6), "18.00",
                                                 q(0), "0.00"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"1", "B", "5.00", q(3), "15.00", q(5), "25.00",
                                                 q(-2), "-10.00"}));
    ASSERT_EQ(rows[4].size(), 1u);
    EXPECT_NE(rows[4][0].find("RAZEM:"), std::string::npos);
    EXPECT_NE(rows[4][0].find("43.00"), std::string::npos) << rows[4][0];
    EXPECT_NE(rows[4][0].find("51.00"), std::string::npos);
    EXPECT_NE(rows[4][0].find("-8.00"), std::string::npos);
    EXPECT_TRUE(emitted());
    EXPECT_EQ(opis(), "  ");
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{5, 6}));
    EXPECT_EQ(lot_quantities("B"), (std::vector<double>{3}));
    EXPECT_EQ(differences(), (std::multiset<std::string>{"A 1 2.00 1 k0", "B 1 5.00 -2 k0"}));
    EXPECT_FALSE(journal_left());
    expect_consistent();
}

// In the register without price history the zeroing questions speak of stock levels.
TEST_F(StocktakingEmissionRun, WithoutPriceHistoryTheZeroingQuestionsSpeakOfStockLevels) {
    namespace k = platform::term;
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    set("sp_ceny", Value(true));
    std::string first, second;
    keys().key(k::K_ENTER).key(k::K_ENTER).key(k::K_ENTER).key(k::K_ENTER);
    keys().keys({k::K_DOWN, k::K_DOWN, k::K_ENTER});
    keys().type("roznice.txt").key(k::K_ENTER);
    keys().key('T');
    keys().action([&] { first = platform::term::screen_text(); }).key(k::K_ENTER);  // "Nie"
    // "Rezygnacja" in the second: no update.
    keys().action([&] { second = platform::term::screen_text(); }).key(k::K_ESC);
    std::filesystem::remove(dir + "/roznice.txt");
    stock::druk_inw(Value());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(first.find("Procedura ma możliwosc zerowania stanów magazynowych"), std::string::npos)
        << first;
    EXPECT_NE(second.find("ma możliwosc zerowania stanów magazynowych"), std::string::npos)
        << second;
    EXPECT_FALSE(emitted());
    EXPECT_TRUE(differences().empty());
}

// Esc in the choice of the warehouses to zero gives the update up: nothing is zeroed, in no
// warehouse, and the stocktaking stays not emitted (B, not counted, keeps its 5).
TEST_F(StocktakingEmissionRun, LeavingTheWarehouseChoiceOfTheZeroingGivesTheUpdateUp) {
    namespace k = platform::term;
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    keys().key(k::K_ENTER).key(k::K_ENTER).key(k::K_ENTER).key(k::K_ENTER);
    keys().keys({k::K_DOWN, k::K_DOWN, k::K_ENTER});
    keys().type("roznice.txt").key(k::K_ENTER);
    keys().key('T');                        // update the stock
    keys().key(k::K_LEFT).key(k::K_ENTER);  // zero the goods not included: "Tak"
    keys().key(k::K_ESC);                   // the warehouses: left
    std::filesystem::remove(dir + "/roznice.txt");
    stock::druk_inw(Value());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(emitted());
    EXPECT_TRUE(differences().empty());
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
    EXPECT_EQ(lot_quantities("B"), (std::vector<double>{5}));
    EXPECT_FALSE(journal_left());
}

// After the emission the statement by stock records shows each lot's quantity before it: the
// lot's quantity less the document's recorded change. A service's lot is no stock position.
TEST_F(StocktakingEmissionRun, AfterTheEmissionTheStatementByStockRecordsShowsTheBookBefore) {
    card("U", 1, 0, 3, {{"grupa", Value("u")}});
    lot("U", 1, 4.0, 3, 1);
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 6, 3.0}, {"B", 3, 5.0}}));
    ASSERT_TRUE(emit(false, false));
    print_only(true);
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = statement("roznice.txt", rows);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("ZESTAWIENIE RÓŻNIC INWENTARYZACYJNYCH (wg stanów magazynowych)"),
              std::string::npos)
        << lines[0];
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "A", "2.00", q(5), "10.00", q(4), "8.00",
                                                 q(1), "2.00"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"1", "A", "3.00", q(6), "18.00", q(6), "18.00",
                                                 q(0), "0.00"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"1", "B", "5.00", q(3), "15.00", q(5), "25.00",
                                                 q(-2), "-10.00"}));
}

// Goods counted in a warehouse where they have no goods card (a lot of theirs there or not) have
// no book position in the statement by document: "-" stands for it, the whole count is the
// difference.
TEST_F(StocktakingEmissionRun, GoodsWithoutACardInTheWarehouseHaveNoBookPosition) {
    lot("A", 3, 2.0, 7, 1);
    ASSERT_TRUE(save_count({{"A", 1, 2.0, 3}, {"B", 2, 9.0}}));
    print_only(false);
    std::vector<std::vector<std::string>> rows;
    statement("roznice.txt", rows);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1],
              (std::vector<std::string>{"3", "A", "2.00", q(1), "2.00", "-", "-", q(1), "2.00"}));
    // B has its card in warehouse 1 but no lot at 9.00: no book position either.
    EXPECT_EQ(rows[2],
              (std::vector<std::string>{"1", "B", "9.00", q(2), "18.00", "-", "-", q(2), "18.00"}));
    EXPECT_FALSE(emitted());
}

// Two lots of A at 2.00, received on different days (4 and 3): the book quantity at that price
// is both together, 7 worth 14.00, so that 5 counted is 2 short, -4.00.
TEST_F(StocktakingEmissionRun, TheBookQuantityAtAPriceIsEveryLotOfIt) {
    lot("A", 1, 2.0, 3, 9);
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    print_only(false);
    std::vector<std::vector<std::string>> rows;
    statement("roznice.txt", rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "A", "2.00", q(5), "10.00", q(7), "14.00",
                                                 q(-2), "-4.00"}));
}

// Another branch's document that has this stocktaking's reference (references are counted
// per branch) and holds B at 5.00 in warehouse 1, the last goods of this one: the statement by
// stock records counts B at 3, this branch's count only.
TEST_F(StocktakingEmissionRun, TheStatementByStockRecordsCountsThisBranchsItemsOnly) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 6, 3.0}, {"B", 3, 5.0}}));
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("2")},
                    {"odnosnik", Value(stocktaking_ref())},
                    {"nr_poz", Value("    1")},
                    {"nr_poz_gl", Value("    1")},
                    {"material", Value("B")},
                    {"magazyn", Value(1)},
                    {"cena", Value(5.0)},
                    {"ilosc", Value(100.0)}});
    print_only(true);
    std::vector<std::vector<std::string>> rows;
    statement("roznice.txt", rows);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3], (std::vector<std::string>{"1", "B", "5.00", q(3), "15.00", q(5), "25.00",
                                                 q(-2), "-10.00"}));
}

// At every page length around the table's end the totals box stays whole on one page, under the
// table: its top rule, the line of totals and its bottom rule one after another, with no page
// title between them. Both statements, three counted lines.
TEST_F(StocktakingEmissionRun, TheTotalsBoxIsNeverSplitByAPageEnd) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 6, 3.0}, {"B", 3, 5.0}}));
    for (const bool by_stock_records : {false, true})
        for (int page = 12; page <= 17; ++page) {
            SCOPED_TRACE((by_stock_records ? "by stock records, " : "by document, ") +
                         std::to_string(page) + " lines a page");
            set("p_licz_wie", Value(page));
            print_only(by_stock_records);
            std::vector<std::vector<std::string>> rows;
            const std::vector<std::string> lines = statement("roznice.txt", rows);
            size_t at = 0;
            while (at < lines.size() && lines[at].find("RAZEM:") == std::string::npos) ++at;
            ASSERT_TRUE(at > 0 && at + 1 < lines.size());
            EXPECT_EQ(lines[at - 1].substr(0, 1), "/") << lines[at - 1];
            EXPECT_EQ(lines[at + 1].substr(0, 1), "\\") << lines[at + 1];
            // Counted 5 + 6 + 3 worth 10 + 18 + 15, book 4 + 6 + 5 worth 8 + 18 + 25.
            EXPECT_NE(lines[at].find("43.00"), std::string::npos) << lines[at];
            EXPECT_NE(lines[at].find("51.00"), std::string::npos) << lines[at];
            EXPECT_NE(lines[at].find("-8.00"), std::string::npos) << lines[at];
        }
}

// A table longer than its page goes on on the next page: with 12 lines a page the table closes
// under the line that leaves fewer than four lines on its page, the page ends (a form feed) and
// the next page opens under its title with the headings again before the next line; each line
// stands once. Both statements.
TEST_F(StocktakingEmissionRun, ATableLongerThanItsPageGoesOnUnderItsHeadingsOnTheNextPage) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 6, 3.0}, {"B", 3, 5.0}}));
    set("p_licz_wie", Value(12));
    for (const bool by_stock_records : {false, true}) {
        SCOPED_TRACE(by_stock_records ? "by stock records" : "by document");
        print_only(by_stock_records);
        std::vector<std::vector<std::string>> rows;
        const std::vector<std::string> lines = statement("roznice.txt", rows);
        // Three pages, each under its title and no longer than 12 lines: the table's first two
        // lines, its third, the totals.
        std::vector<size_t> titles;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find("ZESTAWIENIE") != std::string::npos) titles.push_back(i);
        ASSERT_EQ(titles.size(), 3u) << ::testing::PrintToString(lines);
        EXPECT_EQ(titles[0], 0u);
        titles.push_back(lines.size());
        for (size_t p = 0; p + 1 < titles.size(); ++p) {
            EXPECT_NE(lines[titles[p]].find("str. " + std::to_string(p + 1)), std::string::npos)
                << lines[titles[p]];
            EXPECT_LE(titles[p + 1] - titles[p], 12u) << "page " << p + 1;
        }
        // The first page's table closed by its bottom rule; the second opens with the headings.
        EXPECT_EQ(lines[titles[1] - 1].substr(0, 1), "\\") << lines[titles[1] - 1];
        ASSERT_GT(lines.size(), titles[1] + 5);
        EXPECT_EQ(lines[titles[1] + 4].substr(0, 1), "/") << lines[titles[1] + 4];
        EXPECT_NE(lines[titles[1] + 5].find("Magazyn"), std::string::npos) << lines[titles[1] + 5];
        std::vector<std::string> goods;
        for (const auto& r : rows)
            if (r.size() > 2 && r[0] == "1") goods.push_back(r[1] + " " + r[2]);
        EXPECT_EQ(goods, (std::vector<std::string>{"A 2.00", "A 3.00", "B 5.00"}));
    }
}

// The surpluses alone: of the three counted lines only A at 2.00 (5 counted, 4 on the book) is
// one. At every page length, the page filled by that line or not, the statement is one table
// under one heading holding that line, and its totals: a page is never opened for lines that
// all fall out of the selection. Both statements.
TEST_F(StocktakingEmissionRun, LinesLeftOutBySelectionOpenNoPage) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 6, 3.0}, {"B", 3, 5.0}}));
    for (const bool by_stock_records : {false, true})
        for (int page = 9; page <= 13; ++page) {
            SCOPED_TRACE((by_stock_records ? "by stock records, " : "by document, ") +
                         std::to_string(page) + " lines a page");
            set("p_licz_wie", Value(page));
            print_only(by_stock_records, "nadwyzki");
            std::vector<std::vector<std::string>> rows;
            const std::vector<std::string> lines = statement("roznice.txt", rows);
            ASSERT_EQ(rows.size(), 3u);
            EXPECT_EQ(rows[0][0], "Magazyn");
            EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "A", "2.00", q(5), "10.00", q(4),
                                                         "8.00", q(1), "2.00"}));
            ASSERT_EQ(rows[2].size(), 1u);
            EXPECT_NE(rows[2][0].find("RAZEM:"), std::string::npos) << rows[2][0];
            EXPECT_NE(rows[2][0].find(" 10.00 "), std::string::npos) << rows[2][0];
            EXPECT_NE(rows[2][0].find(" 8.00 "), std::string::npos) << rows[2][0];
            EXPECT_NE(rows[2][0].find(" 1.000 "), std::string::npos) << rows[2][0];
            EXPECT_EQ(rows[2][0].substr(rows[2][0].size() - 5), " 2.00") << rows[2][0];
            // One title: no page after the first holds a table (the totals may stand alone).
            size_t titles = 0, tables = 0;
            for (const std::string& l : lines) {
                if (l.find("ZESTAWIENIE RÓŻNIC") != std::string::npos) ++titles;
                if (l.find("Magazyn") != std::string::npos) ++tables;
            }
            EXPECT_EQ(tables, 1u);
            EXPECT_LE(titles, 2u);
            // The table is closed once: the rule under its one line is printed once, whether
            // that line filled the page or not.
            const auto a_row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                return l.rfind("|", 0) == 0 && l.find(" A ") != std::string::npos;
            });
            ASSERT_NE(a_row, lines.end());
            ASSERT_GE(lines.end() - a_row, 3);
            EXPECT_NE(*(a_row + 2), *(a_row + 1));
        }
}

// A value as wide as its column of 13 holds its digits comes out whole, in the line and the
// totals alike: 9 999 999 of A at 12.35 is 123 499 987.65, which with the picture's thousands
// blanks would need 14 positions; the blanks give way, no digit is cut.
TEST_F(StocktakingEmissionRun, AValueAsWideAsItsColumnComesOutWhole) {
    ASSERT_TRUE(save_count({{"A", 9999999, 12.35}}));
    print_only(false);
    std::vector<std::vector<std::string>> rows;
    statement("roznice.txt", rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][3], "9 999 999.000");
    EXPECT_EQ(rows[1][4], "123499987.65");
    ASSERT_EQ(rows[2].size(), 1u);
    EXPECT_NE(rows[2][0].find(" 123499987.65 "), std::string::npos) << rows[2][0];
}

}  // namespace

// By stock records the stocktaking is locked only after the zeroing questions, and the lock
// question about the stock register (another station holds it) is asked with the header's
// semaphore given back: meanwhile a third station emits the document (B to its count, 3) and
// then receives 2 more of B. The update answered "Tak" does not set the stock to the count
// again: B keeps its 5, the difference records are the first emission's alone, and it is said.
TEST_F(StocktakingEmissionRun, ADocumentEmittedElsewhereAtTheLockQuestionIsNotEmittedAgain) {
    namespace k = platform::term;
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 6, 3.0}, {"B", 3, 5.0}}));
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    platform::tk::install_lock_dialog();    // the program's question
    std::optional<zel_test::StationHoldingTable> holder(std::in_place,
                                                        area("stan_mag").table().path());
    ASSERT_TRUE(holder->locked());
    const std::string other = std::to_string(platform::fs::station_nr() % 99 + 1);
    int emitted_elsewhere = -1;
    std::string asked, told;
    keys().key(k::K_ENTER).key(k::K_ENTER);           // the kind, the document
    keys().key(k::K_RIGHT).key(k::K_ENTER);           // the statement by stock records
    keys().key(k::K_ENTER);                           // the purchase price
    keys().keys({k::K_DOWN, k::K_DOWN, k::K_ENTER});  // " Plik "
    keys().type("roznice.txt").key(k::K_ENTER);
    keys().key(k::K_ESC);                    // every warehouse
    keys().key('T');                         // update the stock
    keys().key(k::K_ENTER).key(k::K_ENTER);  // neither zeroing
    keys()
        .action([&] {
            asked = platform::term::screen_text();
            holder.reset();
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                setenv("ZEL_STATION", other.c_str(), 1);
                try {
                    restart();
                    const bool ok = emit(false, false);
                    restart();  // the emission closed the work table
                    begin_wh("4");
                    rows({{"B", 2, 5.0}});
                    _exit(ok && save_wh() ? 0 : 1);
                } catch (...) {
                    _exit(2);
                }
            }
            int status = 0;
            waitpid(pid, &status, 0);
            emitted_elsewhere = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
        })
        .key(k::K_ENTER);  // the lock question: "Tak"
    keys().action([&] { told = platform::term::screen_text(); }).key(k::K_ENTER);
    std::filesystem::remove(dir + "/roznice.txt");
    stock::druk_inw(Value());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(emitted_elsewhere, 0);
    EXPECT_NE(asked.find("Baza \"STAN_MAG\" jest zablokowana"), std::string::npos) << asked;
    EXPECT_NE(told.find("została przeprowadzona na innym stanowisku."), std::string::npos) << told;
    restart();
    std::vector<double> b = lot_quantities("B");
    EXPECT_DOUBLE_EQ(std::accumulate(b.begin(), b.end(), 0.0), 5.0) << ::testing::PrintToString(b);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{5, 6}));
    EXPECT_EQ(differences(), (std::multiset<std::string>{"A 1 2.00 1 k0", "B 1 5.00 -2 k0"}));
    EXPECT_FALSE(journal_left());
    expect_consistent();
}
