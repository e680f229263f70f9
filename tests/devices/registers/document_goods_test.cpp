// Goods cards into the device price list: the fiscal gross price and the fields of a new entry;
// an existing entry brought in line with its card and the one text reporting it; the goods of a
// purchase receipt copied in, one entry per goods item, and the entries appended taken back
// when an item's goods card is missing.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/numfmt.h"
#include "devices/devices.h"
#include "platform/core/strings.h"
#include "platform/text/polish.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;
using platform::padl;
using platform::rtrim;

namespace {

class Dev4DocumentGoods : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        ASSERT_TRUE(db::_open_set("NAGLOWEK", ""));
        device("  2  8");
        ser = card("SER", 1, 0, 5,
                   {{"plu", Value(padl("12", 20))},
                    {"nazwa_fis", Value("SER GOUDA")},
                    {"vat_symbol", Value("S")},
                    {"cena1", Value(10.0)},
                    {"czy_brut", Value(false)},
                    {"kodpaskowy", Value("5900000000012")},
                    {"jm", Value("kg")}});
        card("MLEKO", 1, 0, 5,
             {{"plu", Value(padl("7", 20))},
              {"nazwa_fis", Value("MLEKO 2%")},
              {"vat_symbol", Value("O")},
              {"cena3", Value(3.456)},
              {"cenaspfisk", Value("3")},
              {"czy_brut", Value(true)},
              {"dzial", Value(" 4")}});
        card("WODA", 1, 0, 5, {{"plu", Value(padl("0", 20))}, {"nazwa_fis", Value("WODA")}});
    }
    // A purchase receipt of the goods given (warehouse 1); its header current.
    void receipt(const char* odn, std::initializer_list<const char*> goods) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value("Pz ")},
                         {"nr_dowodu", Value("PZ 1")}});
        int n = 0;
        for (const char* g : goods)
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value(odn)},
                            {"nr_poz", Value(padl(std::to_string(++n), 5))},
                            {"material", Value(g)},
                            {"magazyn", Value(1)}});
    }
    std::string entries() {
        std::string out;
        db::WorkArea& f = area("fiskal");
        for (uint32_t r = 1; r <= f.table().record_count(); ++r) {
            f.go_to(r);
            if (f.table().deleted()) continue;
            out += platform::alltrim(db::field_text(f, "plu")) + ":" +
                   rtrim(db::field_text(f, "nazwa")) + ":" +
                   platform::printf_number(db::field_num(f, "cena"), 'f', 6).substr(0, 5) + " ";
        }
        return out;
    }
    uint32_t ser = 0;
};

TEST_F(Dev4DocumentGoods, NewEntryFromTheCard) {
    db::WorkArea& stan = area("stan_mag");
    stan.go_to(ser);
    db::WorkArea& f = area("fiskal");
    {
        db::AreaGuard g(f.number());
        ASSERT_TRUE(db::_appe_blan());
    }
    ASSERT_TRUE(devices::tow2fiskal());
    EXPECT_EQ(rtrim(db::field_text(f, "nazwa")), "SER GOUDA");
    EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 12.3);  // 10.00 net plus 23 %
    EXPECT_EQ(db::field_text(f, "dzial"), " 1");
    EXPECT_EQ(db::field_text(f, "dopis"), "D");
    EXPECT_EQ(db::field_text(f, "rodz_ceny"), "O");
    EXPECT_EQ(rtrim(db::field_text(f, "jm")), "kg");
    EXPECT_EQ(rtrim(db::field_text(f, "barcode")), "5900000000012");
}

// A new entry of a Novitus register carries the returnable packaging linked to its goods.
TEST_F(Dev4DocumentGoods, ANovitusEntryCarriesItsPackaging) {
    ASSERT_TRUE(db::_open_set("OPAKOW", ""));
    add("opakow", {{"zaklad", Value("1")},
                   {"material", Value("SER")},
                   {"mag_mat", Value(1)},
                   {"cen_mat", Value(0.0)},
                   {"typ", Value(" ")},
                   {"opakowanie", Value("BUTELKA")},
                   {"mag_opak", Value(2)}});
    db::WorkArea& stan = area("stan_mag");
    stan.go_to(ser);
    db::WorkArea& f = area("fiskal");
    {
        db::AreaGuard g(f.number());
        ASSERT_TRUE(db::_appe_blan());
    }
    ASSERT_TRUE(devices::tow2fiskal());
    EXPECT_EQ(rtrim(db::field_text(f, "opakowanie")), "BUTELKA");
    EXPECT_DOUBLE_EQ(db::field_num(f, "mag_opak"), 2);
    EXPECT_EQ(rtrim(db::field_text(f, "nazwa")), "SER GOUDA");
}

TEST_F(Dev4DocumentGoods, ExistingEntryBroughtInLine) {
    const struct {
        const char* what;
        std::initializer_list<std::pair<const char*, Value>> entry;
        const char* text;
        double changed;
    } cases[] = {
        {"name and price",
         {{"nazwa", Value("SER")}, {"cena", Value(1.0)}},
         "Jest w cenniku - wie`cej zmian",
         1},
        {"only the goods type",
         {{"grupa", Value("o")}},
         "Jest w cenniku - danych nie zmieniono",
         0},
        {"marked for deletion",
         {{"dopis", Value("K")}},
         "Jest w cenniku - zmiana sposobu zapisu",
         1},
        {"the price", {{"cena", Value(12.29)}}, "Jest w cenniku - zmiana ceny", 1},
    };
    db::WorkArea& stan = area("stan_mag");
    db::WorkArea& f = area("fiskal");
    for (const auto& c : cases) {
        stan.go_to(ser);
        {
            db::AreaGuard g(f.number());
            ASSERT_TRUE(db::_appe_blan());
        }
        devices::tow2fiskal();
        const uint32_t r = f.recno();
        edit("fiskal", r, c.entry);
        f.go_to(r);
        double jest = 0, zmien = 0;
        std::string line = "SER ";
        ASSERT_TRUE(devices::zmien_zapis(jest, zmien, line));
        EXPECT_EQ(line, "SER " + platform::padr(platform::text::_p(c.text), 41)) << c.what;
        EXPECT_EQ(jest, 1) << c.what;
        EXPECT_EQ(zmien, c.changed) << c.what;
        EXPECT_EQ(rtrim(db::field_text(f, "nazwa")), "SER GOUDA") << c.what;
        EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 12.3) << c.what;
        EXPECT_EQ(db::field_text(f, "dopis"), "D") << c.what;
    }
}

TEST_F(Dev4DocumentGoods, ReceiptGoodsIntoTheList) {
    // SER twice, MLEKO, WODA without a PLU (passed over).
    receipt("000101", {"SER", "MLEKO", "SER", "WODA"});
    ASSERT_TRUE(devices::fc_poz2cennik());
    EXPECT_EQ(entries(), "12:SER GOUDA:12.30 7:MLEKO 2%:3.460 ");
    // A goods item without its card: the entries this copy appended are taken back, those it
    // only updated keep their new values.
    edit("fiskal", 1, {{"cena", Value(1.0)}});
    card("SOK", 1, 0, 5,
         {{"plu", Value(padl("30", 20))},
          {"nazwa_fis", Value("SOK")},
          {"vat_symbol", Value("S")},
          {"cena1", Value(1.0)}});
    receipt("000103", {"SER", "SOK", "CHLEB"});
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(devices::fc_poz2cennik());
    EXPECT_EQ(entries(), "12:SER GOUDA:12.30 7:MLEKO 2%:3.460 ");
    EXPECT_NE(shot.text.find("Brak w magazynie: 1 towaru: CHLEB."), std::string::npos) << shot.text;
}

// The copy's bar runs over all the document's items, counted before the first: stopped at the
// last of four (a goods item without its card), it stands full. The message covers the bar's
// middle; its right end shows beside the message, on the message's second line.
TEST_F(Dev4DocumentGoods, TheBarRunsOverAllTheDocumentsItems) {
    receipt("000105", {"SER", "MLEKO", "SER", "CHLEB"});
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(devices::fc_poz2cennik());
    std::string row;
    for (size_t a = 0, b; a < shot.text.size(); a = b + 1) {
        b = shot.text.find('\n', a);
        if (b == std::string::npos) b = shot.text.size();
        const std::string l = shot.text.substr(a, b - a);
        if (l.find("Towary nie zostaną skopiowane !") != std::string::npos) row = l;
    }
    EXPECT_NE(row.find("║██████ │"), std::string::npos) << shot.text;
}

}  // namespace
