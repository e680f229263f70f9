// The packaging tables of a printed document ("#op" its packaging, "#ro" the packaging it
// settled with the customer, "#to" the goods receipt table beside them) and the printout of a
// customer's packaging balance, each printed to a report file through the program's own print
// paths.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/suite/params.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "tests/print/engine/print_fixture.h"

using namespace platform;

namespace {

using print_testing::PrintTest;

class Pack5Printouts : public PrintTest {
  public:
    void SetUp() override {
        PrintTest::SetUp();
        ASSERT_TRUE(db::_open_set("KNT_OPAK", "S"));
        set("sp_ceny", Value(false));
        set("sp_op_pust", Value(0));
        set("sp_szer_op", Value(packaging_default(1)));
        set("sp_nazw_op", Value(packaging_default(2)));
        set("sp_szer_ok", Value(packaging_default(3)));
        set("sp_nazw_ko", Value(packaging_default(4)));
        customer("000001", "Odbiorca Testowy", "5260001246");
    }
    static std::string packaging_default(int n) {
        switch (n) {
            case 1:
                return " 5_ 0_40_ 3_ 8_ 8_ 0_10_ 0_";
            case 2:
                return "L.p.||Opakowanie|Mag|Cena|Ilos`c`||Wartos`c`|";
            case 3:
                return " 3_13_40_ 0_ 0_10_10_10_18_";
            default:
                return "L.p.|Skro`t|Opakowanie|||Saldo il.|J.m.|Saldo wart.|Uwagi";
        }
    }
    term::VirtualBackend& vb() { return static_cast<term::VirtualBackend&>(term::backend()); }
    // The document 000001 of the form "T", priced gross or net.
    void document(const std::string& tpl, bool gross = true, bool suma = true) {
        form("T", "WZOR", tpl, 100);
        db::WorkArea& f = area("poz_fakt");
        {
            db::AreaGuard g(f.number());
            f.go_bottom();
            ASSERT_TRUE(db::_rec_lock());
            f.put(f.field_index("czy_suma"), Value(suma));
            f.table().flush_record();
            db::_db_unlock(0);
        }
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value("000001")},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value("FV 1/03/2024")},
                         {"data_dok", Value(make_date(2024, 3, 14))},
                         {"kontrahent", Value("000001")},
                         {"rodzaj_fa", Value("T")},
                         {"od_brutta", Value(gross)},
                         {"forma_plat", Value("")}});
    }
    void card(const char* mat, const char* nazwa, const char* jm = "szt") {
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"grupa", Value("o")},
                         {"material", Value(mat)},
                         {"magazyn", Value(1)},
                         {"nazwa_mat", Value(nazwa)},
                         {"jm", Value(jm)},
                         {"vat_symbol", Value("S")}});
    }
    // The crate's card of warehouse 1 at its purchase price.
    void crate_at(double cena) {
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"grupa", Value("o")},
                         {"material", Value("SKRZ")},
                         {"magazyn", Value(1)},
                         {"cena", Value(cena)},
                         {"nazwa_mat", Value("Skrzynka")},
                         {"jm", Value("szt")},
                         {"vat_symbol", Value("S")}});
    }
    // A packaging item of the document (nr_poz "    0").
    void item(const char* mat, double il, double cena_sp, const char* nr_poz_gl = "    0",
              bool kauc = false, const char* grupa = "o") {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000001")},
                        {"nr_poz", Value("    0")},
                        {"nr_poz_gl", Value(nr_poz_gl)},
                        {"grupa", Value(grupa)},
                        {"dok_kauc", Value(kauc)},
                        {"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"cena_sp", Value(cena_sp)},
                        {"ilosc", Value(il)},
                        {"il_analit", Value(il)}});
    }
    void knt(const char* odn, const char* opak, double cena, double cena_sp, double ilosc) {
        add("knt_opak", {{"zaklad", Value("1")},
                         {"kontrahent", Value("000001")},
                         {"odnosnik", Value(odn)},
                         {"opakowanie", Value(opak)},
                         {"magazyn", Value(1)},
                         {"cena", Value(cena)},
                         {"cena_sp", Value(cena_sp)},
                         {"ilosc", Value(ilosc)}});
    }
    static std::vector<std::string> with(const std::vector<std::string>& lines,
                                         const std::string& what) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.find(what) != std::string::npos) out.push_back(l);
        return out;
    }
    // Customer 000001's balance printout into the file saldo.txt, as the operator picks it:
    // its text (empty when no file was written).
    std::string balance_printout() {
        db::WorkArea& k = area("kontrahe");
        k.set_order(1);
        EXPECT_TRUE(k.seek(Value(std::string("0001000001"))));
        vb().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER}).type("saldo.txt").key(term::K_ENTER);
        packaging::dr_sal_opa("000001");
        std::string raw;
        if (!fs::readfile(dir + "/saldo.txt", raw)) return "";
        return text::to_utf8(raw, 852);
    }
    // The printout's first line holding `what` ("" when none does).
    static std::string line_with(const std::string& out, const std::string& what) {
        for (size_t a = 0, b; a < out.size(); a = b + 1) {
            b = out.find('\n', a);
            if (b == std::string::npos) b = out.size();
            const std::string l = out.substr(a, b - a);
            if (l.find(what) != std::string::npos) return l;
        }
        return "";
    }
    // The screens of the windows shown while fn runs (each closed with Enter).
    std::vector<std::string> windows(const std::function<void()>& fn) {
        std::vector<std::string> seen;
        for (int i = 0; i < 4; ++i)
            vb().action([&seen] { seen.push_back(term::screen_text()); }).key(13);
        fn();
        const size_t shown = std::min(seen.size(), 4 - vb().pending() / 2);
        const std::vector<std::string> out(seen.begin(), seen.begin() + static_cast<long>(shown));
        while (vb().pending() > 0) term::inkey(0);  // the windows not shown
        return out;
    }
};

// The document's packaging table: consecutive lines of one packaging make one row, lines
// bound to a goods line, of another goods type or of the deposit document open none (the rows
// after them are still printed), a net-priced document shows gross prices, the empty rows
// asked for follow, and the totals line sums the rows.
TEST_F(Pack5Printouts, DocumentPackagingTableRowsPricesAndTotal) {
    struct Case {
        const char* name;
        bool gross;
        int pust;
        std::function<void(Pack5Printouts&)> items;
        std::vector<std::vector<std::string>> rows;  // per row the texts it holds, in order
        const char* total;
    } cases[] = {
        {"gross, two lines of one crate summed",
         true,
         0,
         [](Pack5Printouts& t) {
             t.item("SKRZ", 2, 10);
             t.item("SKRZ", 3, 10);
             t.item("PALETA", 1, 50);
         },
         {{"1", "Skrzynka", "10.00", "5", "50.00"}, {"2", "Paleta", "50.00", "1", "50.00"}},
         "100.00"},
        {"net at 23%: the price grossed up before the multiplication",
         false,
         0,
         [](Pack5Printouts& t) { t.item("SKRZ", 10, 1); },
         {{"1", "Skrzynka", "1.23", "10", "12.30"}},
         "12.30"},
        {"a bound line, a goods line and a deposit line before a free line",
         true,
         0,
         [](Pack5Printouts& t) {
             t.item("PALETA", 4, 50, "    1");
             t.item("PIWO", 24, 2, "    0", false, "t");
             t.item("PALETA", 1, 50, "    0", true);
             t.item("SKRZ", 2, 10);
         },
         {{"1", "Skrzynka", "10.00", "2", "20.00"}},
         "20.00"},
        {"net at 23%: the VAT of 27.85 rounded to 6.41 before the multiplication",
         false,
         0,
         [](Pack5Printouts& t) { t.item("SKRZ", 5, 27.85); },
         {{"1", "Skrzynka", "34.26", "5", "171.30"}},
         "171.30"},
        {"two empty rows after the packaging",
         true,
         2,
         [](Pack5Printouts& t) { t.item("SKRZ", 2, 10); },
         {{"1", "Skrzynka", "10.00", "2", "20.00"}},
         "20.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        card("SKRZ", "Skrzynka");
        card("PALETA", "Paleta");
        set("sp_op_pust", Value(c.pust));
        document("Nr #11\n~~Razem\n#op\nPodpis\n~@\n", c.gross);
        c.items(*this);
        bool ok = false;
        std::vector<std::string> lines;
        const std::vector<std::string> w =
            windows([&] { lines = print("000001", 1, "sprzedaz", &ok); });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(w.empty()) << ::testing::PrintToString(w);
        const std::string all = ::testing::PrintToString(lines);
        const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Opakowanie") != std::string::npos && l.find("Cena") != std::string::npos;
        });
        ASSERT_NE(head, lines.end()) << all;
        // The rows follow the caption row and its separator.
        auto row = head + 2;
        for (const auto& texts : c.rows) {
            ASSERT_LT(row, lines.end()) << all;
            size_t at = 0;
            for (const std::string& t : texts) {
                const size_t found = row->find(t, at);
                EXPECT_NE(found, std::string::npos) << t << " in " << *row;
                if (found != std::string::npos) at = found + t.size();
            }
            ++row;
        }
        for (int e = 0; e < c.pust; ++e, ++row) {
            ASSERT_LT(row, lines.end()) << all;
            EXPECT_TRUE(
                std::none_of(row->begin(), row->end(),
                             [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); }))
                << "empty row " << *row;
        }
        // The bottom edge, then the totals line with the total under the value column.
        ASSERT_LT(row + 1, lines.end()) << all;
        const std::string& totals = *(row + 1);
        EXPECT_NE(totals.find(c.total), std::string::npos) << all;
        EXPECT_EQ(with(lines, "Skrzynka").size(), 1u) << all;
        EXPECT_NE(with(lines, "Podpis").size(), 0u) << all;
    }
}

// Where every purchase price has its own card, two lines of one crate at purchase prices 0.30
// and 0.40 are two rows, each with its own quantity; without that register they make one row.
TEST_F(Pack5Printouts, EveryPurchasePriceOfACrateIsARowOfItsOwnWhereItHasItsOwnCard) {
    for (double cena : {0.30, 0.40}) crate_at(cena);
    card("SKRZ", "Skrzynka");
    document("Nr #11\n~~Razem\n#op\nPodpis\n~@\n");
    for (const auto& [cena, il] : {std::pair{0.30, 2.0}, std::pair{0.40, 3.0}}) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000001")},
                        {"nr_poz", Value("    0")},
                        {"nr_poz_gl", Value("    0")},
                        {"grupa", Value("o")},
                        {"material", Value("SKRZ")},
                        {"magazyn", Value(1)},
                        {"cena", Value(cena)},
                        {"cena_sp", Value(10.0)},
                        {"ilosc", Value(il)},
                        {"il_analit", Value(il)}});
    }
    const struct {
        bool sp_ceny;
        std::vector<std::string> values;  // per row its value
    } cases[] = {{true, {"20.00", "30.00"}}, {false, {"50.00"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sp_ceny);
        set("sp_ceny", Value(c.sp_ceny));
        bool ok = false;
        const std::vector<std::string> lines = print("000001", 1, "sprzedaz", &ok);
        EXPECT_TRUE(ok);
        const auto rows = with(lines, "Skrzynka");
        ASSERT_EQ(rows.size(), c.values.size()) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_NE(rows[i].find(c.values[i]), std::string::npos) << rows[i];
    }
}

// Without price history a document's packaging line keeps the purchase price it was issued at
// (0.30) while the crate's card has since had its price edited to 0.40: the row still shows the
// crate's name, and a net-priced document grosses its deposit price up at the card's 23 %
// (1.00 -> 1.23, ten crates 12.30), from the code's card of the warehouse.
TEST_F(Pack5Printouts, ALineAtAPurchasePriceEditedSinceFindsTheCardOfItsCode) {
    set("sp_ceny", Value(true));
    crate_at(0.40);
    document("Nr #11\n~~Razem\n#op\nPodpis\n~@\n", false);
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000001")},
                    {"nr_poz", Value("    0")},
                    {"nr_poz_gl", Value("    0")},
                    {"grupa", Value("o")},
                    {"material", Value("SKRZ")},
                    {"magazyn", Value(1)},
                    {"cena", Value(0.30)},
                    {"cena_sp", Value(1.0)},
                    {"ilosc", Value(10)},
                    {"il_analit", Value(10)}});
    bool ok = false;
    const std::vector<std::string> lines = print("000001", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    const auto rows = with(lines, "Skrzynka");
    ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(lines);
    for (const char* v : {"1.23", "12.30"}) EXPECT_NE(rows[0].find(v), std::string::npos) << rows[0];
    EXPECT_EQ(vb().pending(), 0u);
}

// A net-priced invoice sold ten crates at 1.00 net under the 23 % rate its line keeps; the
// crate's card has since been moved to 8 %. Printed again, the table shows what the invoice
// charged and the customer's balance holds: 1.23 a crate, 12.30 for ten, not the card's rate of
// today (1.08, 10.80).
TEST_F(Pack5Printouts, ANetDocumentsPackagingIsGrossedUpAtTheRateOfItsLine) {
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"grupa", Value("o")},
                     {"material", Value("SKRZ")},
                     {"magazyn", Value(1)},
                     {"nazwa_mat", Value("Skrzynka")},
                     {"jm", Value("szt")},
                     {"vat_symbol", Value("T")}});
    document("Nr #11\n~~Razem\n#op\nPodpis\n~@\n", false);
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000001")},
                    {"nr_poz", Value("    0")},
                    {"nr_poz_gl", Value("    0")},
                    {"grupa", Value("o")},
                    {"material", Value("SKRZ")},
                    {"magazyn", Value(1)},
                    {"vat_symbol", Value("S")},
                    {"cena_sp", Value(1.0)},
                    {"ilosc", Value(10)},
                    {"il_analit", Value(10)}});
    bool ok = false;
    const std::vector<std::string> lines = print("000001", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    const auto rows = with(lines, "Skrzynka");
    ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(lines);
    for (const char* v : {"1.23", "12.30"}) EXPECT_NE(rows[0].find(v), std::string::npos) << rows[0];
}

// A document whose every packaging line goes to the deposit document (or is bound to a goods
// line) has no packaging row of its own: no table, not an empty frame with a 0.00 total, and
// the print goes on past the marker.
TEST_F(Pack5Printouts, OnlyDepositLinesPrintNoPackagingTable) {
    card("SKRZ", "Skrzynka");
    card("PALETA", "Paleta");
    document("Nr #11\n~~Razem\n#op\nPodpis\n~@\n");
    item("SKRZ", 2, 10, "    0", true);
    item("SKRZ", 1, 10, "    0", true);
    item("PALETA", 1, 50, "    1");
    EXPECT_EQ(packaging::ile_popak("000001"), 0);
    bool ok = false;
    std::vector<std::string> lines;
    const std::vector<std::string> w =
        windows([&] { lines = print("000001", 1, "sprzedaz", &ok); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(w.empty()) << ::testing::PrintToString(w);
    const std::string all = ::testing::PrintToString(lines);
    EXPECT_TRUE(with(lines, "Opakowanie").empty()) << all;
    EXPECT_TRUE(with(lines, "0.00").empty()) << all;
    EXPECT_FALSE(with(lines, "Podpis").empty()) << all;
    // A free line after the deposit lines still makes the table, with that line only.
    item("PALETA", 3, 50);
    EXPECT_EQ(packaging::ile_popak("000001"), 1);
    lines = print("000001", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(with(lines, "Paleta").size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(with(lines, "150.00").size(), 2u) << ::testing::PrintToString(lines);
}

// A document without packaging items is told and its print abandoned; all widths 0 print
// nothing for the line and the print goes on.
TEST_F(Pack5Printouts, DocumentTableRefusalsAndAnEmptyLayout) {
    card("SKRZ", "Skrzynka");
    document("Nr #11\n~~Razem\n#op\nPodpis\n~@\n");
    Value kom(false);
    int nr_str = 2;
    tk::choose_device(tk::Device::File, "x.txt");
    ASSERT_TRUE(tk::dev_open());
    std::vector<std::string> w = windows(
        [&] { EXPECT_FALSE(packaging::dr_opak("T", "000001", 0, {}, 0, kom, "#op", nr_str)); });
    const std::string out = tk::dev_output();
    tk::dev_close();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("Niepoprawny indeks lub brak opakowań na dokumencie !"), std::string::npos);
    EXPECT_NE(out.find("* UWAGA ! Niepoprawny indeks lub brak opakowa"), std::string::npos) << out;

    item("SKRZ", 2, 10);
    set("sp_szer_op", Value(" 0_ 0_ 0_ 0_ 0_ 0_ 0_ 0_ 0_"));
    bool ok = false;
    std::vector<std::string> lines = print("000001", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(with(lines, "Skrzynka").empty());
    EXPECT_FALSE(with(lines, "Podpis").empty());
}

// The packaging the document settled: its balance rows gathered per packaging, warehouse and
// deposit price (two purchase prices of one crate make one row), the balance with its sign
// reversed at the stored price; nothing at all without price history.
TEST_F(Pack5Printouts, SettledPackagingGroupsTheDocumentsBalanceRows) {
    card("SKRZ", "Skrzynka");
    card("PALETA", "Paleta");
    document("Nr #11\n~~Razem\nSaldo: #ro\nPodpis\n~@\n");
    knt("000001", "SKRZ", 0.30, 0.50, -10);
    knt("000001", "SKRZ", 0.40, 0.50, 4);
    knt("000001", "PALETA", 20, 50, -1);
    knt("      ", "SKRZ", 0.30, 0.50, -99);  // the customer's balance row: not the document's
    EXPECT_EQ(packaging::ile_opak_r("000001"), 2);
    bool ok = false;
    std::vector<std::string> lines = print("000001", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    const std::string all = ::testing::PrintToString(lines);
    const auto crate = with(lines, "Skrzynka");
    ASSERT_EQ(crate.size(), 1u) << all;
    EXPECT_NE(crate[0].find("         6"), std::string::npos) << crate[0];
    EXPECT_NE(crate[0].find("      3.00"), std::string::npos) << crate[0];
    const auto pallet = with(lines, "Paleta");
    ASSERT_EQ(pallet.size(), 1u) << all;
    EXPECT_NE(pallet[0].find("     50.00"), std::string::npos) << pallet[0];
    EXPECT_NE(with(lines, "53.00").size(), 0u) << all;
    // The text in front of the marker stands before the table's top edge.
    EXPECT_EQ(with(lines, "Saldo: ").size(), 1u) << all;

    set("sp_ceny", Value(true));
    lines = print("000001", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(with(lines, "Skrzynka").empty());
    EXPECT_TRUE(with(lines, "Saldo: ").empty());
    EXPECT_FALSE(with(lines, "Podpis").empty());
}

// A framed document (a frame of style 1) whose "#op" stands at the start of its line and
// whose table (93 characters in the default layout) is wider than the format's 60: the top
// edge, the separator under the captions and the bottom edge begin with the frame's left
// joint and end with its right joint; the caption row and the rows begin and end with the
// frame's side. The frame characters are told apart by letters.
TEST_F(Pack5Printouts, AFramedTableWiderThanTheFormatEndsOnTheFramesJoints) {
    const std::pair<const char*, const char*> chars[] = {
        {"zn_lg", "t"},    {"zn_ld", "b"},    {"zn_l1", "+"},   {"zn_poz1", "-"},
        {"zn_rlg", "1"},   {"zn_rpg", "2"},   {"zn_rld", "3"},  {"zn_rpd", "4"},
        {"zn_pocz0", "!"}, {"zn_pocz1", "L"}, {"zn_kon1", "R"}, {"zn_pion", " i "}};
    for (const auto& [name, c] : chars) set(name, Value(c));
    card("SKRZ", "Skrzynka");
    form("T", "WZOR", "Nr #11\n~~Razem\n#op\nPodpis\n~@\n", 60, true);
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
    item("SKRZ", 2, 10);
    bool ok = false;
    std::vector<std::string> lines;
    windows([&] { lines = print("000001", 1, "sprzedaz", &ok); });
    EXPECT_TRUE(ok);
    const std::string all = ::testing::PrintToString(lines);
    const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Opakowanie") != std::string::npos && l.find("Cena") != std::string::npos;
    });
    ASSERT_NE(head, lines.end()) << all;
    ASSERT_GT(head - lines.begin(), 0) << all;
    ASSERT_LT(head + 3, lines.end()) << all;
    const struct {
        std::string line;
        char first, last;
    } want[] = {{*(head - 1), 'L', 'R'},   // the top edge
                {*head, '!', '!'},         // the captions
                {*(head + 1), 'L', 'R'},   // the separator under them
                {*(head + 2), '!', '!'},   // the row
                {*(head + 3), 'L', 'R'}};  // the bottom edge
    for (const auto& w : want) {
        const std::string l = platform::rtrim(w.line);
        ASSERT_FALSE(l.empty()) << all;
        EXPECT_EQ(l.front(), w.first) << l;
        EXPECT_EQ(l.back(), w.last) << l;
    }
    EXPECT_NE((head + 2)->find("Skrzynka"), std::string::npos) << all;
}

// A framed document prints every format line whole between the frame's sides: the text in front
// of "#op" and "#ro" ("Opak: ", "Saldo: ") is printed whole after the frame's left side on the
// table's first line, and every later line of the table carries blanks of that width in its
// place, so that the table's left edge stands right after the text on every line.
TEST_F(Pack5Printouts, AFramedDocumentKeepsTheTextBeforeATableWhole) {
    const std::pair<const char*, const char*> chars[] = {
        {"zn_lg", "t"},    {"zn_ld", "b"},    {"zn_l1", "+"},   {"zn_poz1", "-"},
        {"zn_rlg", "1"},   {"zn_rpg", "2"},   {"zn_rld", "3"},  {"zn_rpd", "4"},
        {"zn_pocz0", "!"}, {"zn_pocz1", "L"}, {"zn_kon1", "R"}, {"zn_pion", " i "}};
    for (const auto& [name, c] : chars) set(name, Value(c));
    card("SKRZ", "Skrzynka");
    form("T", "WZOR", "Nr #11\n~~Razem\nOpak: #op\nSaldo: #ro\nPodpis\n~@\n", 120, true);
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
    item("SKRZ", 2, 10);
    knt("000001", "SKRZ", 0.30, 0.50, -10);
    bool ok = false;
    std::vector<std::string> lines;
    windows([&] { lines = print("000001", 1, "sprzedaz", &ok); });
    EXPECT_TRUE(ok);
    const std::string all = ::testing::PrintToString(lines);
    for (const std::string text : {"Opak: ", "Saldo: "}) {
        SCOPED_TRACE(text);
        // The frame's side, the whole text, then the table's top-left corner.
        const auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind("!" + text.substr(1), 0) == 0 || l.rfind("!" + text, 0) == 0;
        });
        ASSERT_NE(first, lines.end()) << all;
        EXPECT_EQ(first->substr(0, 1 + text.size() + 1), "!" + text + "1") << *first;
        // The caption row, its separator, the row and the bottom edge: the frame's side, blanks
        // as wide as the text, then the table's own edge.
        const std::string pad = "!" + std::string(text.size(), ' ');
        const char edges[] = {'!', 'L', '!', '3'};
        for (int i = 0; i < 4; ++i) {
            ASSERT_LT(first + 1 + i, lines.end()) << all;
            const std::string& l = *(first + 1 + i);
            EXPECT_EQ(l.substr(0, pad.size() + 1), pad + edges[i]) << l << "\n" << all;
        }
    }
}

// The same crate in the same warehouse at two deposit prices: two rows, each its balance at its
// own price (10 at 0.50 are 5.00, 5 at 0.60 are 3.00), 8.00 in all.
TEST_F(Pack5Printouts, SettledPackagingAtTwoDepositPricesMakesTwoRows) {
    card("SKRZ", "Skrzynka");
    document("Nr #11\n~~Razem\n#ro\nPodpis\n~@\n");
    knt("000001", "SKRZ", 0.30, 0.50, -10);
    knt("000001", "SKRZ", 0.30, 0.60, -5);
    EXPECT_EQ(packaging::ile_opak_r("000001"), 2);
    bool ok = false;
    const std::vector<std::string> lines = print("000001", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    const std::string all = ::testing::PrintToString(lines);
    const auto crate = with(lines, "Skrzynka");
    ASSERT_EQ(crate.size(), 2u) << all;
    EXPECT_EQ(with(crate, "        10 ").size(), 1u) << all;
    EXPECT_EQ(with(crate, "      5.00 ").size(), 1u) << all;
    EXPECT_EQ(with(crate, "         5 ").size(), 1u) << all;
    EXPECT_EQ(with(crate, "      3.00 ").size(), 1u) << all;
    EXPECT_NE(with(lines, "8.00").size(), 0u) << all;
}

// A document with both packaging tables and the goods receipt table prints all three.
TEST_F(Pack5Printouts, ADocumentWithEveryPackagingTable) {
    card("SKRZ", "Skrzynka");
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("PIWO")},
                     {"magazyn", Value(1)},
                     {"nazwa_mat", Value("Piwo jasne")},
                     {"waga_net", Value(0.5)}});
    document("Nr #11\n~~Razem\n#op\n#ro\n#to\nPodpis\n~@\n");
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000001")},
                    {"nr_poz", Value("    1")},
                    {"material", Value("PIWO")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(48)}});
    item("SKRZ", 2, 10);
    knt("000001", "SKRZ", 0, 10, -3);
    bool ok = false;
    std::vector<std::string> lines;
    const std::vector<std::string> w =
        windows([&] { lines = print("000001", 1, "sprzedaz", &ok); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(w.empty()) << ::testing::PrintToString(w);
    const std::string all = ::testing::PrintToString(lines);
    EXPECT_EQ(with(lines, "Skrzynka").size(), 2u) << all;  // issued, and settled
    EXPECT_EQ(with(lines, "Piwo jasne").size(), 1u) << all;
    EXPECT_EQ(with(lines, "Razem:").size(), 1u) << all;
    EXPECT_FALSE(with(lines, "Podpis").empty()) << all;
}

// A table that runs over a page end: the page closes with the bottom edge and the total so
// far, the next begins with the document's header, the page it came from and the captions.
TEST_F(Pack5Printouts, ALongTableCarriesItsTotalOverThePageEnd) {
    set("p_licz_wie", Value(30));
    document("Nr #11\n~~Razem\n#op\nPodpis\n~@\n");
    const char* codes[] = {"A01", "A02", "A03", "A04", "A05", "A06", "A07", "A08", "A09", "A10",
                           "A11", "A12", "A13", "A14", "A15", "A16", "A17", "A18", "A19", "A20",
                           "A21", "A22", "A23", "A24", "A25", "A26", "A27", "A28", "A29", "A30"};
    for (const char* c : codes) {
        card(c, (std::string("Opak ") + c).c_str());
        item(c, 1, 1);
    }
    bool ok = false;
    std::vector<std::string> lines = print("000001", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    const std::string all = ::testing::PrintToString(lines);
    const auto carried = with(lines, "Przeniesione ze str. 1");
    ASSERT_FALSE(carried.empty()) << all;
    EXPECT_EQ(with(lines, "Opak A").size(), 30u) << all;
    EXPECT_GE(with(lines, "Opakowanie").size(), 2u) << all;  // the captions repeated
    EXPECT_FALSE(with(lines, "30.00").empty()) << all;
}

// The same long table in a framed document (a frame of style 1, the table wider than the
// format): the next page repeats the table's top edge, captions and separator, the edges again
// on the frame's joints and the captions on its side.
TEST_F(Pack5Printouts, AFramedTableCarriedOverRepeatsItsEdgesOnTheFramesJoints) {
    const std::pair<const char*, const char*> chars[] = {
        {"zn_lg", "t"},    {"zn_ld", "b"},    {"zn_l1", "+"},   {"zn_poz1", "-"},
        {"zn_rlg", "1"},   {"zn_rpg", "2"},   {"zn_rld", "3"},  {"zn_rpd", "4"},
        {"zn_pocz0", "!"}, {"zn_pocz1", "L"}, {"zn_kon1", "R"}, {"zn_pion", " i "}};
    for (const auto& [name, c] : chars) set(name, Value(c));
    set("p_licz_wie", Value(30));
    form("T", "WZOR", "Nr #11\n~~Razem\n#op\nPodpis\n~@\n", 60, true);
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
    for (int i = 1; i <= 30; ++i) {
        const std::string c = std::string(i < 10 ? "A0" : "A") + std::to_string(i);
        card(c.c_str(), ("Opak " + c).c_str());
        item(c.c_str(), 1, 1);
    }
    bool ok = false;
    std::vector<std::string> lines;
    windows([&] { lines = print("000001", 1, "sprzedaz", &ok); });
    EXPECT_TRUE(ok);
    const std::string all = ::testing::PrintToString(lines);
    std::vector<size_t> captions;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("Opakowanie") != std::string::npos &&
            lines[i].find("Cena") != std::string::npos)
            captions.push_back(i);
    ASSERT_GE(captions.size(), 2u) << all;
    const size_t at = captions[1];
    ASSERT_GT(at, 0u);
    ASSERT_LT(at + 1, lines.size());
    const struct {
        std::string line;
        char first, last;
    } want[] = {{lines[at - 1], 'L', 'R'}, {lines[at], '!', '!'}, {lines[at + 1], 'L', 'R'}};
    for (const auto& w : want) {
        const std::string l = platform::rtrim(w.line);
        ASSERT_FALSE(l.empty()) << all;
        EXPECT_EQ(l.front(), w.first) << l;
        EXPECT_EQ(l.back(), w.last) << l;
    }
}

// The customer's balance printout to a file: one line per packaging, warehouse and sale price
// (rows of one price summed, the balance with its sign reversed), the total and the closing
// lines; a customer without balance rows is told and nothing is opened.
TEST_F(Pack5Printouts, CustomerBalancePrintout) {
    set("p_nazwa_p", Value("Hurtownia Testowa"));
    set("p_nazwa_z", Value("Centrala"));
    card("SKRZ", "Skrzynka");
    card("PALETA", "Paleta");
    knt("      ", "SKRZ", 0.30, 0.50, 5);
    knt("      ", "SKRZ", 0.40, 0.50, -2);
    knt("      ", "SKRZ", 0.30, 0.70, -10);
    knt("      ", "PALETA", 20, 50, -1);
    knt("000009", "SKRZ", 0.30, 0.50, -7);  // a document's balance row: not printed
    EXPECT_EQ(packaging::l_op_salda("000001"), 3);
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value(std::string("0001000001"))));
    vb().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER}).type("saldo.txt").key(term::K_ENTER);
    packaging::dr_sal_opa("000001");
    std::string raw;
    ASSERT_TRUE(fs::readfile(dir + "/saldo.txt", raw));
    const std::string out = text::to_utf8(raw, 852);
    std::vector<std::string> lines;
    for (size_t a = 0, b; a < out.size(); a = b + 1) {
        b = out.find('\n', a);
        if (b == std::string::npos) b = out.size();
        std::string l = out.substr(a, b - a);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    const std::string all = ::testing::PrintToString(lines);
    const auto crates = with(lines, "Skrzynka");
    ASSERT_EQ(crates.size(), 2u) << all;
    // 5 - 2 at 0.50 held by the warehouse: -3 and -1.50; then 10 held at 0.70.
    EXPECT_NE(crates[0].find("-3"), std::string::npos) << crates[0];
    EXPECT_NE(crates[0].find("-1.50"), std::string::npos) << crates[0];
    EXPECT_NE(crates[1].find("10"), std::string::npos) << crates[1];
    EXPECT_NE(crates[1].find("7.00"), std::string::npos) << crates[1];
    EXPECT_EQ(with(lines, "Paleta").size(), 1u) << all;
    EXPECT_FALSE(with(lines, "Kontrahent: K000001, Odbiorca Testowy").empty()) << all;
    EXPECT_FALSE(with(lines, "ul. Polna 7").empty()) << all;
    const auto town = with(lines, "Kraków");
    ASSERT_EQ(town.size(), 1u) << all;
    EXPECT_NE(town[0].find("31-000"), std::string::npos) << town[0];
    EXPECT_FALSE(with(lines, "Saldo rozliczenia opakowań: 55.50").empty()) << all;
    EXPECT_FALSE(with(lines, "Podpis wystawcy").empty()) << all;
    EXPECT_EQ(with(lines, "Przeniesione").size(), 0u) << all;

    std::vector<std::string> w = windows([&] { packaging::dr_sal_opa("000002"); });
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("Brak opakowań w rozliczeniu z kontrahentem !"), std::string::npos);
    EXPECT_FALSE(tk::dev_is_open());
}

// A branch whose printout parameters were never edited prints the balance table with the
// table's own default layout: the quantity under "Saldo il.", the unit under "J.m.", the value
// under "Saldo wart." and room for notes under "Uwagi".
TEST_F(Pack5Printouts, TheBalancePrintoutOfUneditedParametersHasItsDefaultColumns) {
    platform::suite::ini_sp("0001", "1");  // the set as the start-up restores it
    card("SKRZ", "Skrzynka");
    knt("      ", "SKRZ", 0.30, 0.50, 5);
    const std::string out = balance_printout();
    ASSERT_FALSE(out.empty());
    const std::string captions = line_with(out, "Saldo il."), crate = line_with(out, "Skrzynka");
    // Each caption in its column, in the order of the layout, cut to its width ("Saldo wart."
    // in 10); the fourth and fifth columns (warehouse and sale price) are hidden by their
    // width 0.
    size_t at = 0;
    for (const char* c :
         {"L.p.", "Skrót", "Opakowanie", "Saldo il.", "J.m.", "Saldo wart ", "Uwagi"}) {
        const size_t p = captions.find(c, at);
        EXPECT_NE(p, std::string::npos) << c << "\n" << out;
        if (p != std::string::npos) at = p;
    }
    // The crate's row: the balance row's 5 reversed (held by the customer), then its value at
    // the sale price 0.50, the sale price itself not printed.
    const size_t q = crate.find(" -5 ");
    const size_t v = crate.find(" -2.50 ");
    EXPECT_NE(q, std::string::npos) << out;
    EXPECT_NE(v, std::string::npos) << out;
    EXPECT_LT(q, v) << out;
    EXPECT_EQ(crate.find("0.50"), std::string::npos) << out;
}

// A packaging's card is found by its code and warehouse, whatever price its key holds (a card
// kept at its purchase price from the time every price had its own card): the crate's card of
// 0.30 gives the row its name for the customer's 4 held at 0.50, without the window of a card
// taken out of the warehouse.
TEST_F(Pack5Printouts, TheBalancePrintoutFindsACardOfItsOwnPurchasePrice) {
    crate_at(0.30);
    knt("      ", "SKRZ", 0.30, 0.50, 4);
    const std::string out = balance_printout();
    const std::string crate = line_with(out, " -4 ");
    ASSERT_FALSE(crate.empty()) << out;
    EXPECT_NE(crate.find("Skrzynka"), std::string::npos) << out;
    EXPECT_NE(crate.find(" -2.00 "), std::string::npos) << out;
}

// The town line of the balance printout shows the postal code as "99-999 " whether the customer
// keeps it as its five digits or, written by an older program, with its hyphen.
TEST_F(Pack5Printouts, TheBalancePrintoutShowsThePostalCodeOnce) {
    card("SKRZ", "Skrzynka");
    knt("      ", "SKRZ", 0.30, 0.50, 5);
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    for (const std::string kod : {"31000", "31-000"}) {
        SCOPED_TRACE(kod);
        const std::string file = "saldo" + std::to_string(kod.size()) + ".txt";
        ASSERT_TRUE(k.seek(Value(std::string("0001000001"))));
        {
            db::AreaGuard g(k.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(k, "kod", Value(kod));
            k.table().flush_record();
            db::_db_unlock(0);
        }
        vb().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER}).type(file).key(term::K_ENTER);
        packaging::dr_sal_opa("000001");
        std::string raw;
        ASSERT_TRUE(fs::readfile(dir + "/" + file, raw));
        const std::string out = text::to_utf8(raw, 852);
        EXPECT_NE(out.find("31-000  Kraków"), std::string::npos) << out;  // picture, blank
    }
}

}  // namespace
