// The count sheet of a stocktaking printed to a file through its menu routine (the kind, the
// document, the price kind and the device chosen by keys): an emitted stocktaking of A 1.5 at
// 2.00, A 0.01 at 3.00 and B 0.005 at 4.00, so that its document also holds the emission's
// difference records. Each layout gives rows of one width, the lines of the counted items
// only, and the totals under their columns; the free texts of "spis.txt" frame the sheet.
#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "tests/desk/stocktaking/stocktaking_fixture.h"

using namespace stocktaking_testing;

namespace {

class StocktakingSheet : public StocktakingPrinting {
  protected:
    void SetUp() override {
        StocktakingPrinting::SetUp();
        if (HasFatalFailure()) return;
        change(card_of("A"), {{"cena1", Value(10.0)}, {"czy_brut", Value(false)}});
    }
    uint32_t card_of(const char* material) {
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r : live("stan_mag")) {
            s.go_to(r);
            if (platform::alltrim(db::field_text(s, "material")) == material &&
                db::field_text(s, "filt") == "11" && db::field_num(s, "magazyn") == 1)
                return r;
        }
        return 0;
    }
    // SPIS_N as the operator runs it: the kind and the document with Enter, the price kind
    // proposed (a sale kind's mode too), the file device; the file's lines.
    std::vector<std::string> print_sheet(bool sale_kind) {
        namespace k = platform::term;
        keys().key(k::K_ENTER);                 // the stocktaking kind
        keys().key(k::K_ENTER);                 // the document
        keys().key(k::K_ENTER);                 // the price kind
        if (sale_kind) keys().key(k::K_ENTER);  // its mode
        keys().key(k::K_DOWN);
        keys().key(k::K_DOWN);
        keys().key(k::K_ENTER);  // " Plik "
        keys().type("arkusz.txt");
        keys().key(k::K_ENTER);
        std::filesystem::remove(dir + "/arkusz.txt");
        stock::spis_n();
        EXPECT_EQ(keys().pending(), 0u);
        std::vector<std::string> lines;
        std::ifstream in(dir + "/arkusz.txt", std::ios::binary);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
};

size_t find_line(const std::vector<std::string>& lines, const std::string& part, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos) return i;
    return std::string::npos;
}

TEST_F(StocktakingSheet, EachLayoutListsTheCountedLinesWithTheirTotalsUnderTheirColumns) {
    ASSERT_TRUE(save_count({{"A", 1.5, 2.0}, {"A", 0.01, 3.0}, {"B", 0.005, 4.0}}));
    ASSERT_TRUE(emit(true, false));
    ASSERT_FALSE(differences().empty());
    {
        std::ofstream f(dir + "/spis.txt", std::ios::binary);
        f << "NAGLOWEK A\r\n~~\r\nSTOPKA B\r\n~@ nie drukowac\r\n";
    }
    struct Case {
        const char* name;
        bool waski;
        int ilosc;
        const char* kind;
        double mode;
        size_t width;
        const char* line_a;  // the first line: A 1.5 at 2.00 (or at its card's sale price 10.00)
        const char *totals_q, *totals_v;
    };
    const Case cases[] = {
        {"narrow, three decimals, purchase price", true, 3, "0", 1, 124,
         "|    1|      1|A            |Towar A                                 |          "
         "|         2.00|       1.500|           3.00|",
         "1.515", "3.05"},
        {"wide, three decimals, purchase price", false, 3, "0", 1, 147,
         "|    1 |       1 | A             | Towar A                                  |            "
         "|             2.00 |          1.500 |               3.00 |",
         "1.515", "3.05"},
        {"narrow, no decimals, sale price 1 of the card", true, 0, "1", 1, 124 - 3,
         "|    1|      1|A            |Towar A                                 |          "
         "|        10.00|        2|          15.00|",
         "2", "15.10"},  // A's card price for both lots of A, B's card has none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("sp_waski", Value(c.waski));
        set("sp_ilosc", Value(c.ilosc));
        set("sp_zn_ceny", Value(c.kind));
        set("sp_rodz_ce", Value(c.mode));
        const std::vector<std::string> lines = print_sheet(std::string(c.kind) != "0");
        ASSERT_FALSE(lines.empty());
        const size_t top = find_line(lines, "/---");
        ASSERT_NE(top, std::string::npos);
        EXPECT_LT(find_line(lines, "NAGLOWEK A"),
                  find_line(lines, "ARKUSZ SPISU Z NATURY NA DZIE"));
        EXPECT_LT(find_line(lines, "ARKUSZ SPISU Z NATURY NA DZIE"), top);
        EXPECT_NE(find_line(lines, "15.03.2024"), std::string::npos);
        EXPECT_NE(lines[top + 1].find("Lp."), std::string::npos);
        EXPECT_NE(lines[top + 1].find(c.kind == std::string("0") ? "Cena zakupu" : "Cena sp.1"),
                  std::string::npos);
        // Three counted lines, then the bottom border: no difference record is a line.
        EXPECT_EQ(lines[top + 3], c.line_a);
        EXPECT_NE(lines[top + 4].find("|    2"), std::string::npos);
        EXPECT_NE(lines[top + 5].find("|    3"), std::string::npos);
        EXPECT_EQ(lines[top + 6].substr(0, 4), "\\---");
        for (size_t i = top; i <= top + 6; ++i) EXPECT_EQ(lines[i].size(), c.width) << lines[i];
        // The totals box: the quantity total ends where column 7 ends, the value total where
        // column 8 ends.
        EXPECT_EQ(lines[top + 7], " ");
        EXPECT_EQ(lines[top + 8].size(), c.width);
        const std::string& totals = lines[top + 9];
        ASSERT_EQ(totals.size(), c.width);
        EXPECT_EQ(totals.substr(0, 8), "| RAZEM:");
        const std::string& a = lines[top + 3];
        const size_t q_end = a.rfind(c.waski ? "|" : " | ", a.size() - 3);
        EXPECT_EQ(totals.substr(0, q_end).substr(q_end - std::string(c.totals_q).size()),
                  c.totals_q);
        EXPECT_EQ(totals.substr(0, totals.size() - (c.waski ? 1 : 2))
                      .substr(totals.size() - (c.waski ? 1 : 2) - std::string(c.totals_v).size()),
                  c.totals_v);
        // The footer: an empty line, then its text; nothing after "~@".
        EXPECT_EQ(lines[top + 11], "");
        EXPECT_EQ(lines[top + 12], "STOPKA B");
        EXPECT_EQ(find_line(lines, "nie drukowac"), std::string::npos);
    }
    // Without "spis.txt": no header text and a footer of one blank line.
    std::filesystem::remove(dir + "/spis.txt");
    const std::vector<std::string> lines = print_sheet(true);
    const size_t totals = find_line(lines, "| RAZEM:");
    ASSERT_NE(totals, std::string::npos);
    ASSERT_GT(lines.size(), totals + 2);
    EXPECT_EQ(lines[totals + 2], " ");
    EXPECT_EQ(find_line(lines, "NAGLOWEK"), std::string::npos);
}

// At every page length around the sheet's end the totals box stays whole on one page: its top
// rule, the line of totals and its bottom rule one after another, with no page title between.
TEST_F(StocktakingSheet, TheTotalsBoxIsNeverSplitByAPageEnd) {
    ASSERT_TRUE(save_count({{"A", 1.5, 2.0}, {"A", 0.01, 3.0}, {"B", 0.005, 4.0}}));
    set("sp_waski", Value(false));
    set("sp_ilosc", Value(3));
    set("sp_zn_ceny", Value("0"));
    set("sp_rodz_ce", Value(1));
    for (int page = 12; page <= 17; ++page) {
        SCOPED_TRACE(std::to_string(page) + " lines a page");
        set("p_licz_wie", Value(page));
        const std::vector<std::string> lines = print_sheet(false);
        const size_t at = find_line(lines, "| RAZEM:");
        ASSERT_TRUE(at != std::string::npos && at > 0 && at + 1 < lines.size());
        EXPECT_EQ(lines[at - 1].substr(0, 1), "/") << lines[at - 1];
        EXPECT_EQ(lines[at + 1].substr(0, 1), "\\") << lines[at + 1];
        // 1.5 + 0.01 + 0.005 worth 3.00 + 0.03 + 0.02.
        EXPECT_NE(lines[at].find("1.515"), std::string::npos) << lines[at];
        EXPECT_NE(lines[at].find("3.05"), std::string::npos) << lines[at];
    }
}

// The sheet's heading ends in "str." on every page: each page's heading carries the page's
// number, 1, 2, 3 ... in turn.
TEST_F(StocktakingSheet, EveryPagesHeadingCarriesItsNumber) {
    ASSERT_TRUE(save_count({{"A", 1.5, 2.0}, {"A", 0.01, 3.0}, {"B", 0.005, 4.0}}));
    set("sp_waski", Value(false));
    set("sp_ilosc", Value(3));
    set("sp_zn_ceny", Value("0"));
    set("sp_rodz_ce", Value(1));
    set("p_licz_wie", Value(12));
    const std::vector<std::string> lines = print_sheet(false);
    // The heading line: the sheet's title, then "str." and the page's number.
    std::vector<std::string> numbers;
    for (const std::string& l : lines)
        if (l.find("ARKUSZ SPISU Z NATURY") != std::string::npos) {
            const size_t at = l.rfind("str.");
            ASSERT_NE(at, std::string::npos) << l;
            numbers.push_back(platform::alltrim(l.substr(at + 4)));
        }
    ASSERT_GE(numbers.size(), 2u);
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], std::to_string(i + 1));
}

TEST_F(StocktakingSheet, AKindWithoutStocktakingsSaysSoAndPrintsNothing) {
    ScreenShot shot;
    keys().key(platform::term::K_ENTER);                      // the kind
    keys().action(shot.take()).key(platform::term::K_ENTER);  // the message
    std::filesystem::remove(dir + "/arkusz.txt");
    stock::spis_n();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("Brak inwentaryzacji wg dokumentu: In  !"), std::string::npos)
        << shot.text;
    EXPECT_FALSE(std::filesystem::exists(dir + "/arkusz.txt"));
}

}  // namespace
