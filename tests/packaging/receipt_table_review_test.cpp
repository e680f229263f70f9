// The goods receipt table ("#to") printed through the document print: the text before the
// marker on the form line, its printer codes put in and not counted in the table's indent.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/numfmt.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/toolkit/print_dev.h"
#include "tests/print/engine/print_fixture.h"

using namespace platform;

namespace {

class ReceiptTableReview : public print_testing::PrintTest {
  public:
    void SetUp() override {
        PrintTest::SetUp();
        set("sp_ceny", Value(false));
        customer("000001", "Odbiorca Testowy", "5260001246");
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value("PIWO")},
                         {"magazyn", Value(1)},
                         {"nazwa_mat", Value("Piwo jasne")},
                         {"waga_net", Value(0.5)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000001")},
                        {"nr_poz", Value("    1")},
                        {"material", Value("PIWO")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(48)}});
    }
    void document(const std::string& tpl) {
        form("T", "WZOR", tpl, 100);
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value("000001")},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value("FV 1/03/2024")},
                         {"data_dok", Value(make_date(2024, 3, 14))},
                         {"kontrahent", Value("000001")},
                         {"rodzaj_fa", Value("T")},
                         {"od_brutta", Value(true)},
                         {"forma_plat", Value("")}});
    }
    term::VirtualBackend& vb() { return static_cast<term::VirtualBackend&>(term::backend()); }
};

// The text before "#to" opens the top line with its codes replaced by the printer's strings;
// the other lines of the table are indented by the text's visible width, codes not counted:
// the table prints as after the same text without codes.
TEST_F(ReceiptTableReview, TheMarginTextKeepsItsCodesOutOfTheIndent) {
    auto printed = [&] {
        for (int i = 0; i < 4; ++i) vb().key(13);  // any window closed
        bool ok = false;
        const std::vector<std::string> lines = print("000001", 1, "sprzedaz", &ok);
        while (vb().pending() > 0) term::inkey(0);
        EXPECT_TRUE(ok);
        return lines;
    };
    document("Nr #11\n~~Razem\nAB#to\nPodpis\n~@\n");
    const std::vector<std::string> plain = printed();
    write_template("WZOR.txt", "Nr #11\n~~Razem\n{b_on}AB{b_off}#to\nPodpis\n~@\n");
    const std::vector<std::string> coded = printed();
    auto at = [](const std::vector<std::string>& lines, const char* what) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(what) != std::string::npos) return i;
        return lines.size();
    };
    const size_t p = at(plain, "Piwo jasne"), c = at(coded, "Piwo jasne");
    ASSERT_LT(p, plain.size()) << ::testing::PrintToString(plain);
    ASSERT_LT(c, coded.size()) << ::testing::PrintToString(coded);
    EXPECT_EQ(coded[c], plain[p]);
    const size_t pt = at(plain, "Waga"), ct = at(coded, "Waga");
    ASSERT_TRUE(pt > 0 && pt < plain.size() && ct > 0 && ct < coded.size());
    EXPECT_EQ(coded[ct], plain[pt]);
    const std::string& top = coded[ct - 1];
    EXPECT_EQ(top.find("b_on"), std::string::npos) << top;
    EXPECT_EQ(top.find('{'), std::string::npos) << top;
    const std::string& plain_top = plain[pt - 1];
    ASSERT_EQ(plain_top.substr(0, 2), "AB");
    ASSERT_GE(top.size(), plain_top.size());
    EXPECT_NE(top.find("AB"), std::string::npos) << top;
    EXPECT_EQ(top.substr(top.size() - (plain_top.size() - 2)), plain_top.substr(2)) << top;
}

// Codes that do not pair up: the print engine's check says so and the table prints nothing.
TEST_F(ReceiptTableReview, UnpairedCodesBeforeTheMarkerPrintNoTable) {
    document("Nr #11\n~~Razem\n{b_onAB#to\nPodpis\n~@\n");
    for (int i = 0; i < 4; ++i) vb().key(13);
    const std::vector<std::string> lines = print("000001", 1, "sprzedaz");
    while (vb().pending() > 0) term::inkey(0);
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("Piwo jasne"), std::string::npos) << l;
        EXPECT_EQ(l.find("Waga"), std::string::npos) << l;
    }
}

// The lines under the rows, built by hand from the frame characters of a plain page (the
// program's characters without graphics) over a line of 100: the closing line with its
// junctions, the totals under columns 5 to 10 and the bottom of the totals box.
TEST_F(ReceiptTableReview, TheClosingLinesUnderTheRows) {
    const std::pair<const char*, const char*> chars[] = {
        {"zn_lg", "-"},    {"zn_ld", "-"},    {"zn_l1", "+"},   {"zn_poz1", "-"},
        {"zn_rlg", "/"},   {"zn_rpg", "\\"},  {"zn_rld", "\\"}, {"zn_rpd", "/"},
        {"zn_pocz0", "|"}, {"zn_pocz1", "|"}, {"zn_kon1", "|"}};
    for (const auto& [name, c] : chars) set(name, Value(c));
    document("Nr #11\n~~Razem\n#to\nPodpis\n~@\n");
    for (int i = 0; i < 4; ++i) vb().key(13);
    bool ok = false;
    const std::vector<std::string> lines = print("000001", 1, "sprzedaz", &ok);
    while (vb().pending() > 0) term::inkey(0);
    EXPECT_TRUE(ok);
    size_t r = 0;
    while (r < lines.size() && lines[r].find("Piwo jasne") == std::string::npos) ++r;
    ASSERT_LT(r + 3, lines.size()) << ::testing::PrintToString(lines);
    const int widths[] = {3, 40, 5, 7, 6, 6, 6, 5, 5, 5};
    std::string closing = "\\", box = " ";
    for (int c = 0; c < 10; ++c) {
        if (c > 0) closing += c < 4 ? "-" : "+";
        closing += std::string(static_cast<size_t>(widths[c]), '-');
        if (c > 0 && c < 4) box += " ";
        if (c == 4) box += "\\";
        if (c > 4) box += "-";
        box += std::string(static_cast<size_t>(widths[c]), c < 4 ? ' ' : '-');
    }
    closing += "|";
    box += "/";
    EXPECT_EQ(lines[r - 0].substr(0, 4), "|  1") << lines[r];
    EXPECT_EQ(lines[r + 1], closing);
    EXPECT_EQ(lines[r + 2], std::string(59, ' ') + "|Razem:| 24.00| 24.00|    0|    0|    0| ");
    EXPECT_EQ(lines[r + 3], box);
}

// The gross weight of a row is the goods' net weight with the weight of the line's linked
// packaging added: 48 x 0.5 = 24.00, then 2 cartons at their gross 0.40 (not their net 0.30)
// and 1 foil without a gross weight at its net 0.05: 24.85.
TEST_F(ReceiptTableReview, TheGrossWeightAddsThePackagingAtItsGrossWeight) {
    for (const auto& [mat, net, gross] :
         {std::tuple{"KART", 0.30, 0.40}, std::tuple{"FOL", 0.05, 0.0}})
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"grupa", Value("o")},
                         {"material", Value(mat)},
                         {"magazyn", Value(1)},
                         {"waga_net", Value(net)},
                         {"waga_brut", Value(gross)}});
    for (const auto& [mat, il, kind] : {std::tuple{"KART", 2.0, "K"}, std::tuple{"FOL", 1.0, "F"}})
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000001")},
                        {"nr_poz", Value("    0")},
                        {"nr_poz_pow", Value("    1")},
                        {"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"rodz_opak", Value(kind)},
                        {"ilosc", Value(il)}});
    document("Nr #11\n~~Razem\n#to\nPodpis\n~@\n");
    for (int i = 0; i < 4; ++i) vb().key(13);
    bool ok = false;
    const std::vector<std::string> lines = print("000001", 1, "sprzedaz", &ok);
    while (vb().pending() > 0) term::inkey(0);
    EXPECT_TRUE(ok);
    const auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Piwo jasne") != std::string::npos;
    });
    ASSERT_NE(row, lines.end()) << ::testing::PrintToString(lines);
    const size_t net = row->find(" 24.00");
    ASSERT_NE(net, std::string::npos) << *row;
    EXPECT_NE(row->find(" 24.85", net), std::string::npos) << *row;
}

// On a page framed in style 3 the totals line stands between the page frame's characters, over
// the width of the print line.
TEST_F(ReceiptTableReview, TheTotalsLineOfAStyleThreeFrame) {
    document("Nr #11\n~~Razem\n#to\nPodpis\n~@\n");
    {
        db::WorkArea& f = area("poz_fakt");
        db::AreaGuard g(f.number());
        f.go_bottom();
        ASSERT_TRUE(db::_rec_lock());
        f.put(f.field_index("ramki"), Value(3));
        f.put(f.field_index("czy_otocz"), Value(true));
        f.table().flush_record();
        db::_db_unlock(0);
    }
    for (int i = 0; i < 4; ++i) vb().key(13);
    const std::vector<std::string> lines = print("000001", 1, "sprzedaz");
    while (vb().pending() > 0) term::inkey(0);
    size_t r = 0;
    while (r < lines.size() && lines[r].find("Razem:") == std::string::npos) ++r;
    ASSERT_LT(r, lines.size()) << ::testing::PrintToString(lines);
    const std::string& t = lines[r];
    ASSERT_EQ(t.size(), 100u) << t;
    EXPECT_EQ(t.front(), '|') << t;
    EXPECT_EQ(t.back(), '|') << t;
}

// The room for the table: when it fits the page exactly (the lines printed, its five header
// lines, one row a line, one closing estimate and two lines of totals, against the page less
// its footer and one line) it follows the lines printed; on a page one line shorter, where
// neither it nor its header and a row fit, it begins the next page.
TEST_F(ReceiptTableReview, ATableThatFitsExactlyStartsOnThePageItIsOn) {
    document("#to\n");
    const std::pair<const char*, const char*> chars[] = {
        {"zn_lg", "-"},    {"zn_ld", "-"},    {"zn_l1", "+"},   {"zn_poz1", "-"},
        {"zn_rlg", "/"},   {"zn_rpg", "\\"},  {"zn_rld", "\\"}, {"zn_rpd", "/"},
        {"zn_pocz0", "|"}, {"zn_pocz1", "|"}, {"zn_kon1", "|"}, {"zn_p0", ""}};
    for (const auto& [name, c] : chars) set(name, Value(c));
    set("linia", Value("#to"));
    set("ile_znakow", Value(100));
    set("sp_str", Value(false));
    auto table = [&](int page) {
        platform::tk::choose_device(platform::tk::Device::File, "room.txt");
        EXPECT_TRUE(platform::tk::dev_open());
        memvar::PrivateScope scope;
        scope.declare("dev_stopka", Value::array());
        scope.declare("dev_tytul", Value::array());
        set("p_licz_wie", Value(page));
        for (int i = 0; i < 10; ++i) platform::tk::dev_linia(Value("naglowek"));
        int nr = 1;
        EXPECT_TRUE(packaging::dr_op_pelu("T", "000001", {}, 0, nr));
        EXPECT_TRUE(platform::tk::dev_close());
        std::string out;
        platform::fs::readfile(dir + "/room.txt", out);
        return out;
    };
    // 10 lines printed + 5 + 1 row + 1 + 2 = 19 = 20 - 0 - 1: the table follows the lines.
    const std::string fits = table(20);
    EXPECT_NE(fits.find("naglowek\r\n/---"), std::string::npos) << fits;
    // A page of 19 holds it not, nor its header and a row (10 + 6 > 19 - 5): the page ends
    // with its footer and the table begins the next page.
    const std::string tight = table(19);
    EXPECT_EQ(tight.find("naglowek\r\n/---"), std::string::npos) << tight;
    EXPECT_NE(tight.find("\r\n/---"), std::string::npos) << tight;
}

// A table that spills over the page end: the rows before the end close the page with the
// table's own footer (its bottom line, a blank line between its ends, no frame line, the
// closing text); the next page opens with the document's header lines, an empty line, a blank
// line framed as the last header line and the five lines of the column header, then the rest.
TEST_F(ReceiptTableReview, ASpilledTableCarriesItsHeaderAndFooter) {
    document("#to\n");
    for (int nr = 2; nr <= 3; ++nr)
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000001")},
                        {"nr_poz", Value(platform::str(nr, 5))},
                        {"material", Value("PIWO")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(nr)}});
    const std::pair<const char*, const char*> chars[] = {
        {"zn_lg", "-"},    {"zn_ld", "-"},    {"zn_l1", "+"},   {"zn_poz1", "-"},
        {"zn_rlg", "/"},   {"zn_rpg", "\\"},  {"zn_rld", "\\"}, {"zn_rpd", "/"},
        {"zn_pocz0", "|"}, {"zn_pocz1", "|"}, {"zn_kon1", "|"}, {"zn_p0", ""}};
    for (const auto& [name, c] : chars) set(name, Value(c));
    set("linia", Value("#to"));
    set("ile_znakow", Value(100));
    set("sp_str", Value(false));
    platform::tk::choose_device(platform::tk::Device::File, "spill.txt");
    ASSERT_TRUE(platform::tk::dev_open());
    {
        memvar::PrivateScope scope;
        scope.declare("dev_stopka", Value::array());
        scope.declare("dev_tytul", Value::array());
        set("p_licz_wie", Value(16));
        for (int i = 0; i < 8; ++i) platform::tk::dev_linia(Value("naglowek"));
        int nr = 1;
        EXPECT_TRUE(packaging::dr_op_pelu("T", "000001", {"|NAGL1 |", "|NAGL2 |"}, 0, nr));
        EXPECT_EQ(memvar::value("dev_stopka").arr().size(), 0u);
    }
    ASSERT_TRUE(platform::tk::dev_close());
    std::string out;
    platform::fs::readfile(dir + "/spill.txt", out);
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = out.find("\r\n", at)) != std::string::npos; at = nl + 2)
        lines.push_back(out.substr(at, nl - at));
    auto row_of = [&](const char* first_cell) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(first_cell, 0) == 0) return i;
        return lines.size();
    };
    const size_t r2 = row_of("|  2|"), r3 = row_of("|  3|");
    ASSERT_LT(r3, lines.size()) << out;
    ASSERT_LT(r2 + 5, r3) << out;
    size_t top = 0;
    while (top < lines.size() && lines[top].rfind("/-", 0) != 0) ++top;
    ASSERT_LT(top + 5, lines.size()) << out;
    std::string bottom = "\\";
    const int widths[] = {3, 40, 5, 7, 6, 6, 6, 5, 5, 5};
    for (int c = 0; c < 10; ++c) {
        if (c > 0) bottom += "-";
        bottom += std::string(static_cast<size_t>(widths[c]), '-');
    }
    bottom += "/";
    EXPECT_EQ(lines[r2 + 1], bottom);
    EXPECT_EQ(lines[r2 + 2], "\\" + std::string(bottom.size() - 2, ' ') + "/");
    EXPECT_EQ(lines[r2 + 3], "");
    EXPECT_EQ(lines[r2 + 4], platform::tk::txt_reklama());
    // The page that follows: the continuation header, then row 3.
    const std::vector<std::string> head(lines.begin() + static_cast<long>(r3) - 9,
                                        lines.begin() + static_cast<long>(r3));
    const std::vector<std::string> want = {"|NAGL1 |",     "|NAGL2 |",     "",
                                           "|      |",     lines[top],     lines[top + 1],
                                           lines[top + 2], lines[top + 3], lines[top + 4]};
    EXPECT_EQ(head, want) << out;
}

}  // namespace
