// The packaging work table of the edited document: made under the process's name and handed
// back, replaced empty by the next document, its live lines the whole range of orders 1 and 2
// while scoped, lines valued at gross sale prices, and removed with its files; the packaging
// quantity that a goods change brings under each rule for quantities that are not whole.
#include <filesystem>

#include "platform/core/memvar.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/toolkit.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/sales.h"
#include "tests/packaging/returnable/packaging_fixture.h"

using namespace packaging_testing;
using namespace platform::term;

namespace {

class Pack1WorkTable : public PackagingTest {
  protected:
    uint32_t line(const char* stary, const char* code, double cena_sp, double ilosc = -1) {
        return add("tymopak", {{"stary", Value(stary)},
                               {"opakowanie", Value(code)},
                               {"mag_opak", Value(1)},
                               {"cena_sp", Value(cena_sp)},
                               {"ilosc", Value(ilosc)}});
    }
    bool exists(const std::string& base, const char* ext) {
        return std::filesystem::exists(db::przeds_path() + "/" + base + ext);
    }
};

TEST_F(Pack1WorkTable, MadeUnderTheProcessNameReplacedEmptyAndErased) {
    for (Value name : {Value(), Value(""), Value(5)}) {
        ASSERT_TRUE(packaging::zrob_tymopak(name));
        EXPECT_EQ(name.str(), this->name() + "d");
    }
    db::WorkArea& t = area("tymopak");
    EXPECT_EQ(t.order_number(), 1);
    EXPECT_EQ(t.order_count(), 3);
    line(" ", "OP", 1);
    // The next document of the process starts on an empty table.
    Value name("");
    ASSERT_TRUE(packaging::zrob_tymopak(name));
    EXPECT_EQ(area("tymopak").table().record_count(), 0u);
    EXPECT_TRUE(exists(name.str(), ".dbf"));
    EXPECT_TRUE(exists(name.str(), ".cdx"));
    EXPECT_TRUE(packaging::cltymopak(name));
    EXPECT_EQ(db::areas().find("tymopak"), nullptr);
    EXPECT_FALSE(exists(name.str(), ".dbf"));
    EXPECT_FALSE(exists(name.str(), ".cdx"));
    // Erasing what is not there is no fault.
    EXPECT_TRUE(packaging::cltymopak(name));
}

TEST_F(Pack1WorkTable, ScopesReachOnlyTheLiveLinesAndKeepTheActiveOrder) {
    Value name;
    ASSERT_TRUE(packaging::zrob_tymopak(name));
    db::WorkArea& t = area("tymopak");
    line("T", "AA", 1);
    const uint32_t live = line(" ", "ZZ", 1);
    line("T", "BB", 1);
    const uint32_t deleted = line(" ", "AB", 1);
    t.go_to(deleted);
    t.delete_record();
    t.table().flush_record();
    for (int order : {1, 2}) {
        SCOPED_TRACE(order);
        t.set_order(order);
        packaging::zal_scopy();
        EXPECT_EQ(t.order_number(), order);
        EXPECT_EQ(db::cmx_key_count(t), 1u);
        t.go_top();
        EXPECT_EQ(t.recno(), live);
        packaging::zdj_scopy();
        EXPECT_EQ(t.order_number(), order);
        EXPECT_EQ(db::cmx_key_count(t), 3u);
    }
    t.set_order(3);
    EXPECT_EQ(db::cmx_key_count(t), 3u);
}

TEST_F(Pack1WorkTable, LinesValuedAtGrossSalePrices) {
    Value name;
    ASSERT_TRUE(packaging::zrob_tymopak(name));
    card("OP", 1, 0, 10, {{"grupa", Value("o")}, {"vat_symbol", Value("S")}});
    area("tymopak").go_to(line(" ", "OP", 10));
    EXPECT_DOUBLE_EQ(packaging::opcenspbr(false), 10);
    EXPECT_DOUBLE_EQ(packaging::opcenspbr(true), 12.3);
    // A packaging without its card is valued at 0, with the message.
    area("tymopak").go_to(line(" ", "NONE", 10));
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_DOUBLE_EQ(packaging::opcenspbr(true), 0);
    EXPECT_NE(shot.text.find("Brak w magazynie. Jego cena sprzedaży"), std::string::npos)
        << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// The edited document switched between net and gross prices: its packaging lines follow with
// the goods lines; a line whose card is missing keeps its price.
TEST_F(Pack1WorkTable, PackagingPricesFollowTheDocumentsNetGrossSwitch) {
    Value name;
    ASSERT_TRUE(packaging::zrob_tymopak(name));
    card("OP", 1, 0, 10, {{"grupa", Value("o")}, {"vat_symbol", Value("S")}});
    const uint32_t op = line(" ", "OP", 10);
    const uint32_t none = line(" ", "NONE", 7);
    ASSERT_TRUE(sales::przep_tymczas());
    set("_czy_vat", Value(true));
    auto price = [&](uint32_t r) {
        db::WorkArea& t = area("tymopak");
        t.go_to(r);
        return db::field_num(t, "cena_sp");
    };
    EXPECT_TRUE(sales::przel_netto_br(false, Value(false)));
    EXPECT_DOUBLE_EQ(price(op), 12.3);
    EXPECT_DOUBLE_EQ(price(none), 7);
    EXPECT_FALSE(platform::memvar::log("_czy_vat"));
    EXPECT_TRUE(sales::przel_netto_br(true, Value(false)));
    EXPECT_DOUBLE_EQ(price(op), 10);
    EXPECT_TRUE(packaging::op_zm_ceny(true, true));  // equal flags: nothing
    EXPECT_DOUBLE_EQ(price(op), 10);
    sales::zamknij_tymczas();
}

// Lines of one packaging at several sale prices are each converted once, though the new price
// moves a line past the next one in the work table's order.
TEST_F(Pack1WorkTable, EveryLineOfOnePackagingIsConvertedOnce) {
    Value name;
    ASSERT_TRUE(packaging::zrob_tymopak(name));
    card("OP", 1, 0, 10, {{"grupa", Value("o")}, {"vat_symbol", Value("S")}});
    const uint32_t a = line(" ", "OP", 1.00);
    const uint32_t b = line(" ", "OP", 1.10);
    const uint32_t c = line(" ", "OP", 1.20);
    ASSERT_TRUE(sales::przep_tymczas());
    set("_czy_vat", Value(true));
    auto price = [&](uint32_t r) {
        db::WorkArea& t = area("tymopak");
        t.go_to(r);
        return db::field_num(t, "cena_sp");
    };
    // Net to gross at 23%: 1.00 + 0.23, 1.10 + 0.25 (0.253), 1.20 + 0.28 (0.276).
    EXPECT_TRUE(sales::przel_netto_br(false, Value(false)));
    EXPECT_DOUBLE_EQ(price(a), 1.23);
    EXPECT_DOUBLE_EQ(price(b), 1.35);
    EXPECT_DOUBLE_EQ(price(c), 1.48);
    // And back to net: 1.23 - 0.23, 1.35 - 0.25 (0.2524), 1.48 - 0.28 (0.2767).
    EXPECT_TRUE(sales::przel_netto_br(true, Value(false)));
    EXPECT_DOUBLE_EQ(price(a), 1.00);
    EXPECT_DOUBLE_EQ(price(b), 1.10);
    EXPECT_DOUBLE_EQ(price(c), 1.20);
    sales::zamknij_tymczas();
}

TEST_F(Pack1WorkTable, TotalPaintedAtItsPlace) {
    packaging::s_wart_opak(0);
    EXPECT_EQ(platform::term::screen_text().substr(20 * 81 + 23, 13), std::string(9, ' ') + "0.00")
        << platform::term::screen_text();
}

struct QuantityCase {
    double goods, per_pack, rule;
    int key;  // answer to the question of rule 3 (0: none asked)
    bool ok;
    double packs;
};

TEST_F(Pack1WorkTable, PackagingOfAGoodsChange) {
    const QuantityCase cases[] = {
        {48, 24, 0, 0, true, 2},       {48, 24, 1, 0, true, 2},   {30, 12, 0, 0, true, 2.5},
        {30, 12, 2, 0, true, 3},       {-6, 12, 2, 0, true, -1},  {-12, 12, 1, 0, true, -1},
        {30, 12, 3, K_ESC, true, 2.5}, {30, 12, 3, 'U', true, 3}, {30, 12, 3, 'R', true, 2.5},
        {30, 12, 3, 'I', false, 2.5},
    };
    for (const QuantityCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.goods << "/" << c.per_pack << " rule " << c.rule << " key " << c.key);
        if (c.key) keys().key(c.key);
        double packs = 99;
        EXPECT_EQ(packaging::daj_il_pow(c.goods, c.per_pack, c.rule, packs), c.ok);
        EXPECT_DOUBLE_EQ(packs, c.packs);
        EXPECT_EQ(keys().pending(), 0u);
    }
    // Refused: the message, and no packaging.
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    double packs = 99;
    EXPECT_FALSE(packaging::daj_il_pow(30, 12, 1, packs));
    EXPECT_DOUBLE_EQ(packs, 0);
    EXPECT_NE(shot.text.find("z opakowaniem i z ilości towaru jest niecałkowita !"),
              std::string::npos)
        << shot.text;
}

}  // namespace
