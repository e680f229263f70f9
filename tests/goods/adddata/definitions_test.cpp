// Additional-data definitions and values: the type letters, the two conversions between a
// stored text and a typed value, the dictionary base and the definition file.
#include <gtest/gtest.h>

#include "goods/adddata/definitions.h"
#include "platform/core/dates.h"
#include "tests/goods/adddata/goods_data_fixture.h"

using namespace platform;
using goods_testing::Def;
using goods_testing::GoodsDataTest;

namespace {

TEST(AddDataTypes, LettersAndConversions) {
    const char* letters[] = {"U", "N", "C", "D", "S", "B", "U"};
    // Codes 1 to 5 give N, C, D, S and B; 0 and 6 lie just outside that range and fall back to U.
    for (int n = 0; n <= 6; ++n) EXPECT_EQ(goods::md_typ(Value(n)), letters[n]) << n;
    // The digit as text is not converted to a number, so it also gives U.
    EXPECT_EQ(goods::md_typ(Value("1")), "U");

    struct Case {
        const char* text;
        const char* typ;
        int width, dec;
        const char* normalised;
        const char* stored;  // KONW2STR of the value read
    } cases[] = {
        {"1234.567", "N", 8, 2, " 1234.57", " 1234.57"},
        {"12.5", "N", 8, 2, "   12.50", "   12.50"},
        {"123456789", "N", 6, 2, "******", ""},   // too wide now: 0, stored as nothing
        {"", "N", 6, 0, "     0", ""},             // 0 has no row
        {"abc", "C", 5, 0, "abc  ", "abc  "},
        {"abcdefg", "S", 3, 0, "abc", "abc"},
        {"", "C", 3, 0, "   ", "   "},
        {"15.03.2024", "D", 10, 0, "15.03.2024", "15.03.2024"},
        {"", "D", 10, 0, "  .  .    ", ""},
        {"xyz", "U", 3, 0, "xyz", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " '" + c.text + "'");
        // konwert rewrites the text it is given to the normalised form, so each case works on its
        // own string.
        std::string text = c.text;
        Value v = goods::konwert(text, c.typ, c.width, c.dec);
        EXPECT_EQ(text, c.normalised);
        // konw2str sees only the typed value, not the text: a 0 gives nothing whether it came from
        // an empty text or from a number too wide, and type U loses its text.
        EXPECT_EQ(goods::konw2str(v, c.typ, c.width, c.dec), c.stored);
    }
    std::string t = "1234.567";
    // The value is read after rounding to the 2 decimals, so it agrees with the normalised text
    // and not with the 1234.567 typed.
    EXPECT_DOUBLE_EQ(goods::konwert(t, "N", 8, 2).num(), 1234.57);
    t = "123456789";
    EXPECT_DOUBLE_EQ(goods::konwert(t, "N", 6, 2).num(), 0);
}

TEST(AddDataTypes, TheUnitsBaseIsNamedExactly) {
    EXPECT_EQ(goods::bd_nrbazy(Value("jm")), 1);
    // The name is matched without trimming or folding case; 0 means no base, and
    // dictionary_base(0) below answers it with a null pointer.
    for (const char* other : {"JM", " jm", "jm ", "", "xx"}) EXPECT_EQ(goods::bd_nrbazy(Value(other)), 0);
    const goods::DictionaryBase* b = goods::dictionary_base(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->stored_width, 6);
    EXPECT_EQ(b->shown_width, 10);
    EXPECT_EQ(b->check, "bjm_ok()");
    EXPECT_EQ(b->dictionary_call, "slownik_jm()");
    EXPECT_EQ(goods::dictionary_base(0), nullptr);
}

class Definitions : public GoodsDataTest {};

TEST_F(Definitions, FileReadAndItsVariablesReleased) {
    EXPECT_FALSE(goods::read_definitions("md").has_value());  // no file
    // Each entry holds the name, the type code, the width, the decimals and the hash, with a base
    // name added for type 5.
    write_definitions("MD", {{"Waga", 1, 8, 2, 17}, {"Data", 3, 6, 0, 3}, {"Jednostka", 5, 6, 0, 9, "jm"}});
    auto defs = goods::read_definitions("md");
    ASSERT_TRUE(defs.has_value());
    ASSERT_EQ(defs->size(), 3u);
    EXPECT_EQ((*defs)[0].typ(), "N");
    EXPECT_EQ((*defs)[1].typ(), "D");
    EXPECT_EQ((*defs)[2].typ(), "B");
    EXPECT_EQ((*defs)[2].base_name, "jm");
    EXPECT_EQ((*defs)[0].hash, 17);
    EXPECT_EQ((*defs)[0].caption(), " Waga: ");
    EXPECT_EQ(memvar::find("md_ilosc"), nullptr);
    EXPECT_EQ(memvar::find("md_n1"), nullptr);
    // A count of 0 defines nothing.
    write_definitions("MD", {{"Waga", 1, 8, 2, 17}}, Value(0));
    EXPECT_FALSE(goods::read_definitions("md").has_value());
}

TEST_F(Definitions, ValueTextSplitOverTheTwoFields) {
    const std::string longer(150, 'x');
    // The first field takes 100 characters, so the y's mark exactly where the second one,
    // wart_dod, must begin. The three closing blanks make 153 characters, and the trimmed length
    // below is 150 again.
    add_goods_value("1", "1", 4, "C", 150, 0, longer.substr(0, 100) + "yyyyy" + std::string(45, 'z') + "   ");
    db::WorkArea& m = area("materdod");
    m.go_top();
    EXPECT_EQ(rtrim(db::field_text(m, "wart_dod")), "yyyyy" + std::string(45, 'z'));
    EXPECT_EQ(rtrim(goods::row_value_text(m)).size(), 150u);
    // _rec_lock names no area, so the guard for this one comes first.
    db::AreaGuard g(m.number());
    ASSERT_TRUE(db::_rec_lock());
    goods::put_row_value_text(m, "short");
    EXPECT_EQ(rtrim(goods::row_value_text(m)), "short");
    // A short text must also blank the second field, or the old y's and z's would still be read as
    // the end of the new value.
    EXPECT_EQ(rtrim(db::field_text(m, "wart_dod")), "");
    db::_db_unlock(0);
}

}  // namespace
