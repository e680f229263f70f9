// The readers of imported values: the VAT rate of an element, value blocks, and the matching of
// an imported party with the enterprise's contractors.
#include <gtest/gtest.h>

#include "exchange/vxml/import_contractors.h"
#include "exchange/vxml/import_values.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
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
    // An entry of mode 0 is not read even where the node holds it: its value stays.
    ValueBlock fixed{{"D", 0, Value("stala")}, {"E", 1, Value(7)}};
    EXPECT_TRUE(exchange::fi_czytblok("Stopka", ok, fixed, e));
    EXPECT_EQ(fixed[0].value.str(), "stala");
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
    // A short name differing from the first two only in letter case: the same index key.
    const uint32_t lower = kontr("    58", "Hurt", "7251801126");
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
        {2, "", "Hurt", "7251801126", lower},   // past the others of its index key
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

// A party the enterprise does not know becomes a contractor with the enterprise's next code
// (its highest plus one, right-aligned in six; 0 in an enterprise without contractors), filled
// from its node with the defaults of what the node leaves out, and one event-log line 1204; a
// known one is matched and left as it is, with the short name the file gives.
TEST_F(ImportValues, ANewPartyTakesTheNextCodeAndTheDefaultsOfWhatItLeavesOut) {
    set("vxml_kojar", Value(2));
    // The enterprise's highest code is 123.
    db::WorkArea& k = area("kontrahe");
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("   123")},
                     {"skrot", Value("ZNANY")},
                     {"nazwa", Value("Znany odbiorca")},
                     {"miasto", Value("Krakow")}});
    const uint32_t known = k.recno();
    const auto log_lines = [] {
        std::vector<std::string> l;
        for (const std::string& line : platform::fs::file2array(platform::fs::event_log_path()))
            if (line.find(" 1204 ") != std::string::npos) l.push_back(line);
        return l;
    };
    const size_t logged = log_lines().size();
    tree(x_node("Dok", x_node("Kupujacy",
                              x_field("SkrotNazwy", "NOWY") + x_field("Nazwa", "Nowy odbiorca"))) +
         x_node("Dok", x_node("Kupujacy",
                              x_field("SkrotNazwy", "PELNY") + x_field("Nazwa", "Pelny odbiorca") +
                                  x_block("KodPocztowy", "91-123") +
                                  x_block("RodzajKontrahenta", "2") + x_block("Grupa", "3") +
                                  x_block("DataWydania", "05.06.2020") + x_block("Upust", "2.5"))) +
         x_node("Dok",
                x_node("Kupujacy", x_field("SkrotNazwy", "ZNANY") + x_field("Nazwa", "Inna nazwa") +
                                       x_block("Miejscowosc", "Gdansk"))) +
         x_node("Dok", x_field("Uwagi", "bez stron")));
    ASSERT_TRUE(tk::ie_nodetop());
    struct Out {
        bool ok;
        std::string code, skrot;
        Value group;
    };
    auto party = [&](const char* node, bool required) {
        Out o{true, "x", "x", Value()};
        std::string e;
        EXPECT_TRUE(exchange::va_childnode(std::nullopt, e)) << e;
        const bool read = exchange::fimp_kontr(node, o.ok, e, o.code, o.skrot, o.group, required);
        EXPECT_TRUE(read) << e;
        EXPECT_TRUE(tk::ie_parentnode());
        tk::ie_nextnode();
        return o;
    };
    const Out fresh = party("Kupujacy", true);
    EXPECT_TRUE(fresh.ok);
    EXPECT_EQ(fresh.code, "   124");
    EXPECT_EQ(fresh.skrot, "NOWY");
    EXPECT_EQ(fresh.group.str(), "1");
    ASSERT_EQ(k.recno(), k.table().record_count());
    EXPECT_EQ(db::field_text(k, "przeds"), "0001");
    EXPECT_EQ(db::field_text(k, "kontrahent"), "   124");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "nazwa")), "Nowy odbiorca");
    // Status 1, in the form the customer register stores it.
    EXPECT_EQ(db::field_text(k, "dostawca"), " 1");
    EXPECT_EQ(db::field_text(k, "grupa"), "1");
    EXPECT_TRUE(db::field_value(k, "wybrany").as_log());
    EXPECT_TRUE(db::field_value(k, "czy_vat").as_log());
    for (const char* f : {"upust", "limit_z", "termin_pla", "op_limit", "op_limit_p"})
        EXPECT_EQ(db::field_num(k, f), 0) << f;
    EXPECT_TRUE(db::field_value(k, "data_wyd").date().empty());
    for (const char* f : {"kod", "miasto", "nip", "ulica", "konto", "iln"})
        EXPECT_EQ(platform::alltrim(db::field_text(k, f)), "") << f;

    const Out full = party("Kupujacy", true);
    EXPECT_TRUE(full.ok);
    EXPECT_EQ(full.code, "   125");
    EXPECT_EQ(full.group.str(), "3");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "kod")), "91123");
    EXPECT_FALSE(db::field_value(k, "wybrany").as_log());
    EXPECT_EQ(db::field_value(k, "data_wyd").date(), platform::make_date(2020, 6, 5));
    EXPECT_EQ(db::field_num(k, "upust"), 2.5);

    const uint32_t count = k.table().record_count();
    const Out matched = party("Kupujacy", true);
    EXPECT_TRUE(matched.ok);
    EXPECT_EQ(matched.code, "   123");
    EXPECT_EQ(matched.skrot, "ZNANY");
    EXPECT_EQ(matched.group.num(), 1);
    EXPECT_EQ(k.table().record_count(), count);
    k.go_to(known);
    EXPECT_EQ(platform::alltrim(db::field_text(k, "nazwa")), "Znany odbiorca");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "miasto")), "Krakow");

    // No payer: nothing read, nothing added; a buyer is required.
    std::string e;
    ASSERT_TRUE(exchange::va_childnode(std::nullopt, e)) << e;
    Out none{true, "x", "x", Value()};
    EXPECT_TRUE(
        exchange::fimp_kontr("Platnik", none.ok, e, none.code, none.skrot, none.group, false));
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.code, "");
    EXPECT_EQ(none.skrot, "");
    EXPECT_EQ(none.group.num(), 1);
    EXPECT_FALSE(exchange::fimp_kontr("Kupujacy", none.ok, e, none.code, none.skrot, none.group));
    EXPECT_EQ(e, "brak wezla: Kupujacy");
    EXPECT_EQ(k.table().record_count(), count);
    // One line for each contractor made.
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), logged + 2);
    EXPECT_NE(lines[logged].find("NOWY       nr    124 Przeds. 0001"), std::string::npos)
        << lines[logged];
}

// The first contractor the import makes in an enterprise without contractors gets code 0; one
// whose value does not fit its field leaves no contractor behind and the table unlocked.
TEST_F(ImportValues, TheFirstCodeIsZeroAndAFailedPartyLeavesNoContractor) {
    set("vxml_kojar", Value(2));
    const std::string przeds = mv::text("p_przds");
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    tree(x_node("Dok", x_node("Kupujacy",
                              x_field("SkrotNazwy", "PIERWSZY") + x_field("Nazwa", "Pierwszy"))) +
         x_node("Dok",
                x_node("Kupujacy", x_field("SkrotNazwy", "ZADLUGI") + x_field("Nazwa", "Za dlugi") +
                                       x_block("Regon", std::string(200, '7')))));
    ASSERT_TRUE(tk::ie_nodetop());
    mv::assign("p_przds", Value("0009"));
    std::string e, code, skrot;
    Value group;
    bool ok = true;
    ASSERT_TRUE(exchange::va_childnode(std::nullopt, e));
    EXPECT_TRUE(exchange::fimp_kontr("Kupujacy", ok, e, code, skrot, group));
    EXPECT_TRUE(ok) << e;
    EXPECT_EQ(code, "     0");
    EXPECT_EQ(db::field_text(k, "przeds"), "0009");
    ASSERT_TRUE(tk::ie_parentnode());
    tk::ie_nextnode();
    const uint32_t count = k.table().record_count();
    ASSERT_TRUE(exchange::va_childnode(std::nullopt, e));
    EXPECT_TRUE(exchange::fimp_kontr("Kupujacy", ok, e, code, skrot, group));
    mv::assign("p_przds", Value(przeds));
    EXPECT_FALSE(ok);
    EXPECT_NE(e.find("REGON"), std::string::npos) << e;
    // The appended record is deleted and the table can be locked again.
    ASSERT_EQ(k.table().record_count(), count + 1);
    k.go_to(count + 1);
    EXPECT_TRUE(k.table().deleted());
    db::AreaGuard g(k.number());
    EXPECT_TRUE(db::_file_lock());
    db::_db_unlock(0);
}

}  // namespace
}  // namespace import_testing
