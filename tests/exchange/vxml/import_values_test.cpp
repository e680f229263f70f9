// The readers of imported values: the VAT rate of an element, value blocks, and the matching of
// an imported party with the enterprise's contractors.
#include <gtest/gtest.h>

#include "exchange/vxml/import_contractors.h"
#include "exchange/vxml/import_values.h"
#include "tests/exchange/vxml/import_fixture.h"

namespace import_testing {
namespace {

using exchange::BlockEntry;
using exchange::ValueBlock;

class ImportValues : public ImportTest {
  protected:
    // A file whose root holds the nodes; the reader on the root's children.
    void tree(const std::string& nodes) {
        const std::string path = dir + "/values.xml";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            << x_node("VORNA_Eksport", nodes);
        exchange::fimp_pl(std::string("LATIN2"));
        std::string err, e;
        ASSERT_TRUE(tk::ie_import("xml\\vxml.txt", path, err)) << err;
        ASSERT_TRUE(exchange::va_childnode(std::string("VORNA_Eksport"), e));
    }
};

TEST_F(ImportValues, VatRatesBecomeSymbolsOrAreRefusedWithTheirText) {
    struct Case {
        std::string stawka;  // the children of "StawkaVAT"
        bool read, ok;
        const char* symbol;  // "?" the caller's symbol left as it was
        const char* text;
    };
    const Case cases[] = {
        {x_field("ProcentVAT", "23"), true, true, "S", ""},
        {x_field("ProcentVAT", "8") + x_block("RodzajVAT", "1"), true, true, "T", ""},
        {x_field("ProcentVAT", "0"), true, true, "E", ""},
        {x_field("ProcentVAT", "0") + x_block("RodzajVAT", "2"), true, true, "B", ""},
        {x_field("ProcentVAT", "0") + x_block("RodzajVAT", "7"), true, true, "Q", ""},
        {x_field("ProcentVAT", "22"), true, true, "C", ""},
        {x_field("ProcentVAT", "8") + x_block("RodzajVAT", "4"), true, false, "?",
         "Niepoprawna stawka VAT: (8.00-EKSPORT)"},
        {x_field("ProcentVAT", "9"), true, false, "?", "Niepoprawna stawka VAT: (9.00-STANDARD)"},
        {x_field("ProcentVAT", "22.5"), true, false, "?",
         "Niepoprawna stawka VAT: (22.50-STANDARD)"},
        {x_field("ProcentVAT", "0") + x_block("RodzajVAT", "8"), true, false, "?",
         "Niepoprawny rodzaj stawki VAT"},
        {x_field("ProcentVAT", "23") + x_block("RodzajVAT", "0"), true, false, "?",
         "Niepoprawny rodzaj stawki VAT"},
        {x_block("RodzajVAT", "1"), false, false, "?", "brak pola: ProcentVAT"},
    };
    std::string nodes;
    for (const Case& c : cases) nodes += x_node("Pozycja", x_node("StawkaVAT", c.stawka));
    nodes += x_node("Pozycja", x_field("Ilosc", "1"));
    tree(nodes);
    ASSERT_TRUE(tk::ie_nodetop());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stawka);
        std::string e;
        ASSERT_TRUE(exchange::va_childnode(std::nullopt, e));
        std::string symbol = "?", text;
        bool ok = true;
        EXPECT_EQ(exchange::fi_st_vat(symbol, ok, text), c.read);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(symbol, c.symbol);
        EXPECT_EQ(text, c.text);
        // Read or refused, the reader is back on the line; a failed read stays inside.
        if (!c.read) {
            ASSERT_TRUE(tk::ie_parentnode());
        }
        ASSERT_TRUE(tk::ie_parentnode());
        tk::ie_nextnode();
    }
    std::string e, symbol, text;
    bool ok = true;
    ASSERT_TRUE(exchange::va_childnode(std::nullopt, e));
    EXPECT_FALSE(exchange::fi_st_vat(symbol, ok, text));
    EXPECT_EQ(text, "brak wezla: StawkaVAT");
}

TEST_F(ImportValues, BlocksKeepDefaultsPastTheFirstMissingRequiredElement) {
    tree(x_node("Stopka", x_field("A", "1") + x_field("B", "dwa") + x_block("D", "")) +
         x_node("Naglowek", ""));
    ValueBlock b{{"A", 2, Value()},
                 {"B", 2, Value()},
                 {"C", 2, Value("c")},
                 {"D", 1, Value("d")},
                 {"E", 1, Value(7)}};
    bool ok = false;
    std::string e;
    EXPECT_FALSE(exchange::fi_czytblok("Stopka", ok, b, e));
    EXPECT_EQ(e, "brak pola: C");
    EXPECT_EQ(exchange::num_of(b[0].value), 1);
    EXPECT_EQ(b[1].value.str(), "dwa");
    EXPECT_EQ(b[2].value.str(), "c");
    EXPECT_EQ(b[3].value.str(), "d");
    ASSERT_TRUE(tk::ie_parentnode());  // the failed read stayed inside "Stopka"

    // Optional elements: one present (an empty text replaces the default), one absent.
    ValueBlock o{{"D", 1, Value("d")}, {"E", 1, Value(7)}, {"A", 0, Value("stale")}};
    EXPECT_TRUE(exchange::fi_czytblok("Stopka", ok, o, e));
    EXPECT_TRUE(ok);
    EXPECT_EQ(o[0].value.str(), "");
    EXPECT_EQ(o[1].value.num(), 7);
    EXPECT_EQ(o[2].value.str(), "stale");
    Value v;
    EXPECT_TRUE(exchange::fi_wartosc("e", o, v, e));
    EXPECT_EQ(v.num(), 7);
    EXPECT_FALSE(exchange::fi_wartosc("F", o, v, e));
    EXPECT_TRUE(v.is_nil());
    EXPECT_EQ(e, "Blednie okreslone pole w tablicy");
    // Back on the root's children: the next block is found from there.
    ValueBlock none;
    EXPECT_TRUE(exchange::fi_czytblok("Naglowek", ok, none, e));
    EXPECT_FALSE(exchange::fi_czytblok("Brak", ok, none, e));
    EXPECT_EQ(e, "brak wezla: Brak");
}

TEST_F(ImportValues, PartiesAreMatchedByTheModeOfTheSetting) {
    auto kontr = [&](const char* code, const char* skrot, const char* nip) {
        return add("kontrahe", {{"przeds", Value("0001")},
                                {"kontrahent", Value(code)},
                                {"skrot", Value(skrot)},
                                {"nazwa", Value(skrot)},
                                {"nip", Value(nip)}});
    };
    const uint32_t first = kontr("    55", "HURT", "111-111-11-11");
    const uint32_t second = kontr("    56", "HURT", "5260250274");
    const uint32_t bare = kontr("    57", "BEZNIP", "");
    struct Case {
        int mode;
        const char* code;
        const char* skrot;
        const char* nip;
        uint32_t found;  // 0: none
    };
    const Case cases[] = {
        {1, "    56", "", "526-025-02-74", second},  // the tax number compared in one form
        {1, "    55", "", "5260250274", 0},          // the code's tax number differs
        {1, "     0", "", "", 0},
        {2, "", "HURT", "5260250274", second},  // passes the first of the short name
        {2, "", "Hurt", "5260250274", 0},       // letter case counts
        {2, "", "BEZNIP", "", bare},            // both without a tax number
        {2, "", "BEZNIP", "5260250274", 0},
        {2, "", "", "", 0},
        {3, "", "", "PL5260250274", second},
        {3, "", "", "", 0},
        {4, "    56", "HURT", "5260250274", 0},
    };
    db::WorkArea& k = area("kontrahe");
    k.set_order(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.code + c.skrot + c.nip);
        const bool found = exchange::kojarz_kontr(Value(c.mode), c.code, c.skrot, "", c.nip);
        EXPECT_EQ(found, c.found != 0);
        if (c.found) {
            EXPECT_EQ(k.recno(), c.found);
        }
        EXPECT_EQ(k.order_number(), 3);
    }
    (void)first;
}

}  // namespace
}  // namespace import_testing
