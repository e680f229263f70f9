#include <algorithm>
#include <cstdio>
#include <array>
#include <string>
#include <vector>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "groups_fixture.h"
#include "platform/core/numfmt.h"
#include "platform/fs/files.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/term/console.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/print_dev.h"

namespace {

using namespace groups_testing;
namespace term = platform::term;

// The goods register of the branch with a data collector whose goods list is open as the
// collector register opens it (exclusively).
class Dev3CollectorMode : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        ASSERT_TRUE(db::_open_set("JM|KODYKRES|KOLE_URZ", "SSS"));
        // The collector's goods list is made by the collector register when it is missing.
        if (!db::_open_set("KOLE_TOW", "E")) {
            const platform::suite::TableSchema* s = platform::suite::find_schema("KOLE_TOW");
            ASSERT_NE(s, nullptr);
            platform::suite::create_table(db::table_folder("KOLE_TOW"), *s);
            ASSERT_TRUE(db::_open_set("KOLE_TOW", "E"));
        }
        platform::tk::set_report_folder(dir);
    }
    void TearDown() override {
        platform::tk::set_report_folder("");
        GroupsTest::TearDown();
    }
    void collector(double aplikacja, bool brutto = false) {
        append("kole_urz", {{"zaklad", Value("1")},
                            {"kodurz", Value(" 5")},
                            {"nazwa", Value("Kolektor sklepu")},
                            {"aplikacja", Value(aplikacja)},
                            {"czy_brutto", Value(brutto)}});
        area("kole_tow").set_order(aplikacja < 6 ? 2 : 4);
    }
    uint32_t priced_card(const std::string& code, double mag, double cena1,
                         const std::string& barcode) {
        const uint32_t r = add_card(code, mag);
        db::WorkArea& s = area("stan_mag");
        db::AreaGuard sel(s.number());
        s.go_to(r);
        EXPECT_TRUE(db::_rec_lock());
        db::put_field(s, "cena1", Value(cena1));
        db::put_field(s, "kodpaskowy", Value(barcode));
        db::_db_unlock(0);
        return r;
    }
    void analytic(const std::string& code, double mag, double cena, double ilosc,
                  const std::string& vat = "A") {
        append("stan_mag", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"filt", Value("0 ")},
                            {"material", Value(code)},
                            {"magazyn", Value(mag)},
                            {"cena", Value(cena)},
                            {"ilosc", Value(ilosc)},
                            {"vat_symbol", Value(vat)}});
    }
    void extra_barcode(const std::string& code, double mag, const std::string& barcode) {
        append("kodykres", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"material", Value(code)},
                            {"magazyn", Value(mag)},
                            {"kodpaskowy", Value(barcode)}});
    }
    void listed(const std::string& code, const std::string& kod, double mag) {
        append("kole_tow", {{"zaklad", Value("1")},
                            {"material", Value(code)},
                            {"kod", Value(kod)},
                            {"nazwa", Value("Stary")},
                            {"magazyn", Value(mag)}});
    }
    struct Row {
        std::string material, kod;
        double magazyn, cena;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> goods_list() {
        std::vector<Row> out;
        db::WorkArea& k = area("kole_tow");
        db::KeepArea keep(&k);
        k.set_order(0);
        for (k.go_top(); !k.eof(); k.skip())
            out.push_back({platform::rtrim(db::field_text(k, "material")),
                           platform::rtrim(db::field_text(k, "kod")), db::field_num(k, "magazyn"),
                           db::field_num(k, "cena")});
        return out;
    }
    std::string report(const char* name) {
        std::string text;
        EXPECT_TRUE(platform::fs::readfile(dir + "/" + name, text));
        return platform::text::to_utf8(text, 852);
    }
};

// An additional barcode longer than the collector's 13 characters (a Code 128 code whose first
// 13 are another goods item's barcode) is not assigned: the other item's line keeps its goods,
// no line carries the cut code, and the report says why and counts it among those not assigned.
TEST_F(Dev3CollectorMode, ABarcodeWiderThanTheCollectorsIsNotAssigned) {
    collector(7);
    priced_card("A", 1, 10, "5900000000011");
    extra_barcode("A", 1, "59000000000350");
    listed("Z", "5900000000035", 1);
    keys().key(term::K_F10).key('T');
    for (int i = 0; i < 6; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("kol.txt").key(term::K_ENTER);
    keys().pause().key(term::K_ESC);
    EXPECT_TRUE(goods::gr_gen_tow(Value(3.0)));
    EXPECT_EQ(keys().pending(), 0u);
    const std::vector<Row> want = {{"Z", "5900000000035", 1, 0}, {"A", "5900000000011", 1, 10}};
    EXPECT_EQ(goods_list(), want);
    const std::string text = report("kol.txt");
    EXPECT_NE(text.find("kod nieprzypisany - dłuższy niż 13 zn."), std::string::npos) << text;
    EXPECT_NE(text.find("Liczba towarów, które przypisano do kolektora:         1"),
              std::string::npos)
        << text;
}

// The generator's screen shows its title bar once, inside the window that names it.
TEST_F(Dev3CollectorMode, TheGeneratorScreenShowsItsTitleOnce) {
    collector(7);
    priced_card("A", 1, 10, "5900000000011");
    std::vector<std::string> shown;
    keys().action([&] { shown = platform::term::screen_lines(); }).key(term::K_ESC);
    EXPECT_TRUE(goods::gr_gen_tow(Value(3.0)));
    size_t titles = 0;
    for (const std::string& line : shown)
        if (line.find("Przypisanie przedmiotów obrotu do kolektora") != std::string::npos) ++titles;
    EXPECT_EQ(titles, 1u);
    EXPECT_TRUE(goods_list().empty());
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev3CollectorMode, PricedCollectorGetsGoodsAndTheirBarcodes) {
    collector(7);
    priced_card("A", 1, 10, "5900000000011");
    extra_barcode("A", 1, "2000000000001");
    extra_barcode("A", 1, "2000000000002");
    extra_barcode("A", 12, "2000000000099");  // another warehouse
    listed("Z", "2000000000002", 1);          // the barcode is Z's so far
    // Run, consent, the sale price 1 as the price kind, the report to a file.
    keys().key(term::K_F10).key('T');
    for (int i = 0; i < 6; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("kol.txt").key(term::K_ENTER);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(goods::gr_gen_tow(Value(3.0)));
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<Row> rows = goods_list();
    const std::vector<Row> want = {{"A", "2000000000002", 1, 10},
                                   {"A", "5900000000011", 1, 10},
                                   {"A", "2000000000001", 1, 10}};
    EXPECT_EQ(rows, want);
    expect_tags_agree("kole_tow");
    const std::string text = report("kol.txt");
    EXPECT_NE(text.find("Kolektor:  Kolektor sklepu"), std::string::npos);
    EXPECT_NE(text.find("towar przypisany - nowy rekord"), std::string::npos);
    EXPECT_NE(text.find("kod nieprzypisany - przypisanie istnieje"), std::string::npos);
    EXPECT_NE(text.find("kod przypisany - nowy wpis"), std::string::npos);
    // Three lines, one found and overwritten: two assigned, one updated.
    EXPECT_NE(text.find("Liczba towarów, które przypisano do kolektora:         2"),
              std::string::npos);
    EXPECT_NE(text.find("którym zaktualizowano dane:                            1"),
              std::string::npos);
    for (const std::string& line : platform::fs::file2array(dir + "/kol.txt"))
        if (line.find("2000000000001") != std::string::npos) {
            EXPECT_EQ(line.size(), 111u);
        }
}

TEST_F(Dev3CollectorMode, PlainCollectorKeepsOneRecordPerGoodsWithoutPrice) {
    collector(3);
    priced_card("A", 1, 10, "5900000000011");
    priced_card("A", 12, 11, "5900000000011");
    extra_barcode("A", 1, "2000000000001");
    // From the collector register's goods loading, which sets the goods list's order itself.
    set("p_fk", Value(false));
    area("kole_tow").set_order(1);
    keys().key(term::K_F10).key('T').key(term::K_ESC);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(devices::kl_tow_gen());
    EXPECT_EQ(area("kole_tow").order_number(), 1);
    const std::vector<Row> rows = goods_list();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].material, "A");
    EXPECT_EQ(rows[0].cena, 0);
    EXPECT_EQ(rows[0].magazyn, 12);  // the warehouse handled last
    EXPECT_EQ(rows[0].kod, "5900000000011");
    expect_tags_agree("kole_tow");
    // A second run finds the record and overwrites it.
    keys().key(term::K_F10).key('T').key(term::K_ESC);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(devices::kl_tow_gen());
    EXPECT_EQ(goods_list().size(), 1u);
}

// The generator's tables not opening: nothing is written, no screen of the generator shows, the
// goods list keeps its order, and the bulk adding still reports true to its list.
TEST_F(Dev3CollectorMode, TablesThatDoNotOpenLeaveTheListAsItWas) {
    collector(7);
    priced_card("A", 1, 10, "5900000000011");
    const std::string ryczalt =
        db::find_file_nocase(db::table_folder("RYCZ_STA"), "RYCZ_STA.DBF");
    ASSERT_FALSE(ryczalt.empty());
    ASSERT_EQ(std::remove(ryczalt.c_str()), 0);
    set("p_fk", Value(false));
    area("kole_tow").set_order(3);
    EXPECT_TRUE(devices::kl_tow_gen());
    EXPECT_EQ(area("kole_tow").order_number(), 3);
    EXPECT_TRUE(goods_list().empty());
    EXPECT_EQ(keys().pending(), 0u);
}

// Every figure of the price kinds distinct: the three sale prices of the card, the purchase
// prices of the lots with stock and a price (a lot with none of either passed over), the
// weighted mean from each lot's rounded value; for a gross collector of a VAT payer every
// figure gross by its record's rate (a net card's prices too, a gross card's as they stand).
TEST_F(Dev3CollectorMode, PriceKindFiguresEachFromItsOwnSource) {
    set("p_vat", Value(true));
    const uint32_t a = priced_card("A", 1, 12.5, "");
    {
        db::WorkArea& s = area("stan_mag");
        db::AreaGuard sel(s.number());
        s.go_to(a);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(s, "cena2", Value(7.25));
        db::put_field(s, "cena3", Value(3.1));
        db::put_field(s, "vat_symbol", Value("S"));
        db::_db_unlock(0);
    }
    for (auto [cena, ilosc] : {std::pair{10.0, 1.0}, {0.0, 5.0}, {99.0, 0.0}, {30.0, -2.0},
                               {20.0, 3.0}, {12.345, 2.0}})
        analytic("A", 1, cena, ilosc, "S");
    collector(7);
    // Net: last 12.35 (12.345 rounded first), mean (10 + 20 + 12.35) / 3, weighted
    // (10 + 60 + 24.70) / 6.
    EXPECT_EQ(devices::akolceny("A", 1),
              (std::array<double, 9>{0, 12.35, 14.12, 15.78, 20, 10, 12.5, 7.25, 3.1}));
    // Gross at 23 %: each lot's price and each sale price made gross before the figures.
    EXPECT_EQ(devices::akolceny("A", 1, Value(true)),
              (std::array<double, 9>{0, 15.19, 17.36, 19.41, 24.6, 12.3, 15.38, 8.92, 3.81}));
}

TEST_F(Dev3CollectorMode, PriceKinds) {
    collector(7);
    priced_card("A", 1, 12.5, "");
    analytic("A", 1, 10, 1);
    analytic("A", 1, 99, 0);  // no stock: passed over
    analytic("A", 1, 20, 3);
    std::array<double, 9> p = devices::akolceny("A", 1);
    const std::array<double, 9> want = {0, 20, 15, 17.5, 20, 10, 12.5, 0, 0};
    EXPECT_EQ(p, want);
    // No card: all zero; a card without stock records: no purchase prices.
    EXPECT_EQ(devices::akolceny("Q", 1), (std::array<double, 9>{}));
    priced_card("B", 1, 3, "");
    analytic("B", 1, 5, 0);
    p = devices::akolceny("B", 1);
    EXPECT_EQ(p[5], 0);
    EXPECT_EQ(p[6], 3);
}

// An additional barcode longer than the collector's barcode field (13): the goods list does not
// get it cut, where the cut code would stand for another goods item's barcode or for none (two
// barcodes of A that differ only in their 14th character would become one line of the cut code).
TEST_F(Dev3CollectorMode, ALongAdditionalBarcodeIsNotStoredCut) {
    collector(7);
    priced_card("A", 1, 10, "5900000000011");
    extra_barcode("A", 1, "20000000000011");
    extra_barcode("A", 1, "20000000000012");
    keys().key(term::K_F10).key('T');
    for (int i = 0; i < 6; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("dlugi.txt").key(term::K_ENTER);
    keys().pause().key(term::K_ESC);
    EXPECT_TRUE(goods::gr_gen_tow(Value(3.0)));
    EXPECT_EQ(keys().pending(), 0u);
    for (const Row& r : goods_list()) EXPECT_NE(r.kod, "2000000000001");
}

// The goods form of the list with additional codes (Ins) writes the goods' line and each
// additional barcode that fits the list's 13 characters; one longer is not written cut (a line
// of its first 13 characters would stand for a code no goods item has), said with the goods
// item and the barcode.
TEST_F(Dev3CollectorMode, TheGoodsFormLeavesOutABarcodeLongerThanTheList) {
    collector(7);
    {
        db::WorkArea& u = area("kole_urz");
        db::AreaGuard sel(u.number());
        u.go_top();
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(u, "kodslo", Value(" 10  1"));
        u.table().flush_record();
        db::_db_unlock(0);
    }
    priced_card("A", 1, 10, "5900000000011");
    extra_barcode("A", 1, "20000000000011");
    extra_barcode("A", 1, "5900000000042");
    std::string said;
    keys().type("A").key(term::K_ENTER).key(term::K_CTRL_W);
    keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(devices::collectors::kl_nowy_tow());
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<Row> list = goods_list();
    std::sort(list.begin(), list.end(),
              [](const Row& a, const Row& b) { return a.kod < b.kod; });
    const std::vector<Row> want = {{"A", "5900000000011", 1, 0}, {"A", "5900000000042", 1, 0}};
    EXPECT_EQ(list, want);
    EXPECT_NE(said.find("Nie dodano kodu kreskowego: \"20000000000011\" !"), std::string::npos)
        << said;
    EXPECT_NE(said.find("dłuższy niż 13 znaków"), std::string::npos) << said;
}

}  // namespace
