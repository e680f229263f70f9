// Keys and FOR conditions worked out from the record's bytes are the ones the expression gives,
// byte for byte, for every record a table can hold (blanks, negative and too wide numbers,
// numbers and dates not written the usual way, national letters, trailing blanks, deleted
// records); tags built and kept up through the plans hold exactly the expression's keys.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/memvar.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/key_plan.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/text/codepage.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::TempFolder;

// Fields in the widths the program's tables use.
const std::vector<FieldDef> kFields = {
    {"PRZEDS", 'C', 4, 0},    {"ZAKLAD", 'C', 1, 0},  {"MATERIAL", 'C', 13, 0},
    {"NAZWA", 'C', 12, 0},    {"MAGAZYN", 'N', 3, 0}, {"CENA", 'N', 13, 2},
    {"ILOSC", 'N', 13, 5},    {"LP", 'N', 7, 0},      {"DATA_DOK", 'D', 8, 0},
    {"DATA_WYST", 'D', 8, 0}, {"CZY", 'L', 1, 0},     {"GRUPA", 'C', 1, 0},
    {"RODZ", 'C', 2, 0}};

// One record's raw field texts, in field order (padded or cut to the field's width).
struct Raw {
    char mark;
    std::vector<std::string> f;
};

std::string image_of(const Raw& r) {
    std::string img(1, r.mark);
    for (size_t i = 0; i < kFields.size(); ++i) {
        std::string v = i < r.f.size() ? r.f[i] : std::string();
        v.resize(static_cast<size_t>(kFields[i].length), ' ');
        img += v;
    }
    return img;
}

// National letters of code page 852 (ą ć ę ł ń ó ś ź ż and capitals) and other high bytes.
const std::string kPl = "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD";

const std::vector<Raw> kRecords = {
    {' ',
     {"0001", "1", "A000001", "Abc", "  1", "        12.50", "      1.00000", "      1", "20240229",
      "20240101", "T", "o", "ZV"}},
    // blanks everywhere
    {' ', {}},
    // negative numbers, a negative zero, numbers too wide for narrow STR widths
    {' ',
     {"0001", "1", "b000002", "zolw" + kPl.substr(0, 4), "-99", "       -12.50", "     -0.00001",
      "9999999", "20231231", "        ", "F", "m", "IM"}},
    {' ',
     {"0001", "2", "C000003  ", "  lead", "999", "        -0.00", "-999999.99999", "     -1",
      "00010101", "99991231", "?", "o", "KZ"}},
    {'*',
     {"0002", "1", "A000001", "Deleted", "  2", "9999999999.99", "9999999.99999", "1234567",
      "20000101", "20000102", "Y", "x", "WN"}},
    // numbers not written the way STR writes them: leading zeros, a plus, too few or too many
    // decimals, trailing blanks, letters, a point alone
    {' ',
     {"0001", "1", kPl.substr(4, 13), kPl.substr(9, 9), "007", "0000000012.50", "+1.5", "0000012",
      "20230229", "2024013 ", "t", " ", "ZV"}},
    {' ',
     {"0001", "1", "a", "", "1.5", "        12.5 ", "  12.3456789 ", "  12.5", "abcdefgh",
      "00000000", "n", "o", "  "}},
    {' ',
     {"0003", "", "d000004", "x", " -0", "       12abc ", "       .5", "   1e3 ", "19991301",
      "20241232", "y", "m", "DP"}},
    // rounding at fewer decimals, values below one, fifteen significant digits
    {' ',
     {"0003", "3", "E000005", "eee", "  0", "         2.67", "      0.00500", "      0", "20240315",
      "20240315", "F", "o", "IU"}},
    {' ',
     {"0004", "1", "F000006", "fff", "  5", "         0.05", "99999999.99999", "9999999",
      "20241130", "19700101", "T", "o", "ZV"}},
    {' ',
     {"0004", "1", "G000007", "ggg", "-5 ", "        -0.05", "      0.00001", "    100", "20251010",
      "20251010", "T", "o", "  "}},
};

struct Fixture {
    TempFolder dir;
    int area = 0;
    WorkArea* w = nullptr;
    Fixture() {
        const std::string path = dir.file("kp.dbf");
        Table::create(path, kFields, {.structural_index = true});
        area = areas().open(path, "kp", {.exclusive = true});
        w = areas().area(area);
        for (const Raw& r : kRecords) {
            EXPECT_TRUE(w->append_blank());
            w->table().put_image(image_of(r));
            w->table().flush_record();
        }
    }
    ~Fixture() { areas().close(area); }
    Table& t() { return w->table(); }
};

// The key the expression gives for the record shown, as the index stores it.
std::string expression_key(const std::string& text, CdxKeyType type, size_t len) {
    return cdx_key_of(expr::compile(text)->eval(), type, len);
}

// The key and condition forms of the program's tables, over the fields above.
const char* const kKeys[] = {
    "przeds + zaklad + material",
    "przeds + zaklad + _pl( material ) + str( cena, 13, 2 ) + str( magazyn, 3 )",
    "_pl( przeds + zaklad + material + dtos( data_dok ) )",
    "przeds + zaklad + dtos( data_dok ) + nazwa + dtos( data_wyst )",
    "_pl( nazwa ) + str( lp, 7 )",
    "upper( nazwa ) + lower( material )",
    "str( cena, 13, 2 )",
    "str( cena, 8, 2 )",
    "str( cena, 13, 1 )",
    "str( cena, 13, 4 )",
    "str( cena, 5 )",
    "str( cena )",
    "str( ilosc, 13, 5 ) + str( ilosc, 10, 2 ) + str( ilosc )",
    "str( magazyn, 3 ) + str( magazyn, 3, 0 ) + str( magazyn, 2 ) + str( magazyn, 1 )",
    "str( lp, 7 ) + str( lp, 3 ) + str( lp, 9, 2 )",
    "str( RECNO (), 7 )",
    "str( recno() ) + str( recno(), 2 )",
    "str( -3, 4 ) + str( 12.345, 8, 2 )",
    "iif( magazyn > 0, 'T', 'N' ) + iif( lp >= 5, 'N', iif( lp >= 1, 'Z', 'A' ))",
    "iif( grupa == 'o', 'o', 'm' ) + iif( lp # 0, str( lp, 6 ), 'aaaaaa' )",
    "iif( cena <> 0 .and. ilosc != 0, '1', ' ' ) + iif( .not. czy .or. magazyn = 5, 'x', 'y' )",
    "iif( magazyn < -1, 'a', 'b' ) + iif( cena <= 12.5, 'c', 'd' ) + iif( !czy, 'e', 'f' )",
    "iif( data_dok > data_wyst, 'p', 'q' ) + iif( data_dok == data_wyst, 'r', 's' )",
    "przeds + left( dtos( iif( rodz $ \"ZV|IM|WN|IU|DP|KZ\", data_dok, data_wyst ) ), 6 )",
    "left( nazwa, 3 ) + right( nazwa, 4 ) + left( material, 0 ) + right( nazwa, -1 )",
    "substr( nazwa, 2, 3 ) + substr( nazwa, 5 ) + substr( nazwa, -3, 2 ) + substr( nazwa, 0, 2 )",
    "substr( nazwa, 13 ) + substr( nazwa, 3, -1 ) + substr( nazwa, -20 )",
    "zaklad + ' ' + space( 3 ) + \"x\" + material",
    "kp->przeds + kp->zaklad + str( kp->magazyn, 3 ) + _pl( kp->nazwa )",
    "field->material + _pl( iif( kp->czy, kp->nazwa, kp->material ) )",
    "( przeds + zaklad ) + ( material )",
    // pieces cut from and cased over formatted texts and over other pieces
    "left( dtos( data_dok ), 6 ) + right( str( cena, 13, 2 ), 5 ) + nazwa",
    "substr( upper( nazwa ) + material, 3, 10 ) + przeds",
    "upper( left( nazwa, 5 ) + str( cena, 13, 2 ) + lower( material ) ) + rodz",
    "_pl( substr( przeds + nazwa, 2 ) ) + str( lp, 7 ) + substr( str( ilosc, 13, 5 ), 20 )",
    "material + przeds + '' + ' ' + 'ab' + grupa + 'c'",
    // deeper than the steps keep marks for
    "upper( lower( upper( lower( upper( lower( upper( lower( upper( nazwa ) ) ) ) ) ) ) ) ) + material",
    // pieces of a length known only for the record, before and inside fixed ones
    "iif( czy, nazwa, grupa ) + str( cena, 13, 2 ) + upper( iif( lp > 0, nazwa, 'x' ) + rodz )",
    "left( iif( czy, nazwa, grupa ) + material, 10 ) + dtos( data_wyst )",
    "iif( czy, 'ab', 'c' ) + material + _pl( iif( rodz $ 'ZV|IM', 'xY', 'Zq' ) + nazwa )",
    "dtos( data_dok )",
    "cena",
    "magazyn",
    "data_dok",
    "czy",
    "iif( czy, cena, ilosc )",
    "iif( czy, data_dok, data_wyst )",
    "lp > 5",
};

const char* const kConditions[] = {
    "! DELETED ()",
    "!deleted()",
    ".NOT. DELETED()",
    "deleted()",
    "! DELETED () .AND.  ( kp->cena <> 0 .AND.  kp->ilosc <> 0 )",
    "magazyn > 0 .or. czy",
    "rodz $ 'ZV|IM' .and. !deleted()",
    "grupa == 'o'",
    "czy",
    ".T.",
    ".F. .or. lp = 1",
    "iif( czy, magazyn > 0, cena < 0 )",
};

TEST(KeyPlan, KeysAreTheExpressionsKeysByteForByte) {
    Fixture fx;
    Table& t = fx.t();
    for (int cp : {text::kLatin2, text::kMazovia}) {
        ASSERT_TRUE(text::set_data_codepage(cp));
        for (const char* text : kKeys) {
            SCOPED_TRACE(std::string(text) + " code page " + std::to_string(cp));
            auto plan = KeyPlan::compile(t, text);
            ASSERT_NE(plan, nullptr);
            // Each key is made in the room the one before left (as an index's writes do), which
            // starts as bytes no key holds.
            std::string got(80, '\x01');
            for (uint32_t r = 1; r <= t.record_count(); ++r) {
                fx.w->go_to(r);
                Value v = expr::compile(text)->eval();
                CdxKeyType type = cdx_key_type_of(v);
                ASSERT_EQ(plan->type(), type);
                size_t natural = type == CdxKeyType::Character ? v.str().size() : 0;
                // As long as the key, shorter (cut) and longer (padded).
                for (size_t len : {natural, natural / 2 + 1, natural + 5}) {
                    ASSERT_TRUE(plan->key(t.image(), t.recno(), len, got)) << "record " << r;
                    EXPECT_EQ(got, expression_key(text, type, len)) << "record " << r;
                }
            }
        }
    }
    text::set_data_codepage(text::kLatin2);
    for (const char* text : kConditions) {
        SCOPED_TRACE(text);
        auto plan = KeyPlan::compile(t, text);
        ASSERT_NE(plan, nullptr);
        for (uint32_t r = 1; r <= t.record_count(); ++r) {
            fx.w->go_to(r);
            Value v = expr::compile(text)->eval();
            bool got = false;
            ASSERT_TRUE(plan->test(t.image(), t.recno(), got)) << "record " << r;
            EXPECT_EQ(got, v.log()) << "record " << r;
        }
    }
}

// The text keys of the forms above that need no node-by-node evaluation are made by the flat
// steps alone (so the comparison above is of those steps); IIF other than a choice of two
// literals of one length, and pieces nested deeper than the marks, go to the nodes.
TEST(KeyPlan, TextKeysWithoutChoicesAreMadeByTheFlatSteps) {
    Fixture fx;
    const struct {
        const char* text;
        bool flat;
    } cases[] = {
        {"przeds + zaklad + material", true},
        {"przeds + zaklad + _pl( material ) + str( cena, 13, 2 ) + str( magazyn, 3 )", true},
        {"_pl( przeds + zaklad + material + dtos( data_dok ) )", true},
        {"str( RECNO (), 7 )", true},
        {"left( nazwa, 3 ) + right( nazwa, 4 ) + substr( nazwa, -3, 2 )", true},
        {"substr( upper( nazwa ) + material, 3, 10 ) + przeds", true},
        {"kp->przeds + kp->zaklad + str( kp->magazyn, 3 ) + _pl( kp->nazwa )", true},
        {"iif( magazyn > 0, 'T', 'N' ) + material", true},
        {"przeds + iif( lp >= 5, 'N', iif( lp >= 1, 'Z', 'A' ))", false},
        {"iif( czy, 'ab', 'c' ) + material", false},
        {"zel_kp_pref + material", false},
        {"upper( lower( upper( lower( upper( lower( upper( lower( upper( nazwa ) ) ) ) ) ) ) ) )",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto plan = KeyPlan::compile(fx.t(), c.text);
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(plan->general_steps() == 0, c.flat);
    }
}

TEST(KeyPlan, TextsOutsideThePlansFormsAreLeftToTheExpression) {
    Fixture fx;
    TempFolder other_dir;
    const std::string other = other_dir.file("inna.dbf");
    Table::create(other, kFields);
    int b = areas().open(other, "inna", {}, 0, false);
    for (const char* text : {
             "inna->material",    // another area's field
             "kp->( material )",  // an aliased expression
             "str( kp->( recno() ), 7 )",
             "material - nazwa",        // the text minus
             "nazwa = 'abc'",           // depends on SET EXACT
             "dtoc( data_dok )",        // depends on SET DATE
             "str( cena, szer )",       // a width not given as a number
             "str( cena * 2, 13, 2 )",  // arithmetic
             "magazyn + 1",
             "&zmienna",                    // a macro
             "nieznana_f( material )",      // a routine the plan does not know
             "iif( czy, material, cena )",  // branches of two types
             "material + magazyn",          // a type error stays the expression's
             "a < b < c", "[abc] + material", "{|| material}",
             "opis",  // neither a field nor known
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(KeyPlan::compile(fx.t(), text), nullptr);
    }
    areas().close(b);
}

TEST(KeyPlan, AMemoryVariableIsReadAtEachKeyAndAMissingOneLeavesTheKeyToTheExpression) {
    Fixture fx;
    Table& t = fx.t();
    auto plan = KeyPlan::compile(t, "zel_kp_pref + material");
    ASSERT_NE(plan, nullptr);
    auto cond = KeyPlan::compile(t, "zel_kp_flag .and. !deleted()");
    ASSERT_NE(cond, nullptr);
    fx.w->go_to(1);
    std::string key;
    bool holds = false;
    EXPECT_FALSE(plan->key(t.image(), t.recno(), 14, key));
    EXPECT_FALSE(cond->test(t.image(), t.recno(), holds));
    memvar::declare_public("zel_kp_pref") = Value("P");
    memvar::declare_public("zel_kp_flag") = Value(true);
    ASSERT_TRUE(plan->key(t.image(), t.recno(), 14, key));
    EXPECT_EQ(key, "PA000001      ");
    ASSERT_TRUE(cond->test(t.image(), t.recno(), holds));
    EXPECT_TRUE(holds);
    memvar::declare_public("zel_kp_pref") = Value("QQ");
    memvar::declare_public("zel_kp_flag") = Value(1.0);  // not a logical: the expression says
    ASSERT_TRUE(plan->key(t.image(), t.recno(), 14, key));
    EXPECT_EQ(key, "QQA000001     ");
    EXPECT_FALSE(cond->test(t.image(), t.recno(), holds));
    // A variable between fixed pieces, of a length known only when the key is made.
    auto inner = KeyPlan::compile(t, "upper( przeds + zel_kp_pref ) + str( lp, 3 ) + grupa");
    ASSERT_NE(inner, nullptr);
    for (const char* pref : {"", "q", "abcdefghijklmnopqrstuvwxyz"}) {
        memvar::declare_public("zel_kp_pref") = Value(pref);
        ASSERT_TRUE(inner->key(t.image(), t.recno(), 40, key));
        EXPECT_EQ(key, expression_key("upper( przeds + zel_kp_pref ) + str( lp, 3 ) + grupa",
                                      CdxKeyType::Character, 40));
    }
    memvar::release_publics("ZEL_KP_*");
}

// The one-pass build of a tag writes each record's key straight into its batch's buffer of the
// tag's key length (key_into): _PL of plain pieces copied from the record's bytes collated once
// for several tags (only the spans collated_reads() names need be), or collated as they are
// copied. The key it makes is the expression's, padded with blanks to a longer length; it gives
// the key up to key() where the plan's bytes do not fit in the key (a cut of a piece it writes
// whole first), where a piece's length is known only for the record, and where the record is
// shorter than the fields read.
TEST(KeyPlan, KeysWrittenIntoTheBuildsBufferAreTheExpressionsKeys) {
    Fixture fx;
    Table& t = fx.t();
    const struct {
        const char* text;
        bool made;  // by key_into at the key's own length, for every record
    } kinds[] = {
        {"przeds + zaklad + _pl( material ) + str( cena, 13, 2 ) + str( magazyn, 3 )", true},
        {"_pl( iif( magazyn > 0, 'T', 'n' ) + 'ab' + nazwa + str( lp, 7 ) + dtos( data_dok ) )",
         true},
        {"left( nazwa, 3 ) + upper( right( nazwa, 4 ) ) + lower( material )", true},
        {"substr( upper( nazwa ) + material, 3, 10 ) + przeds", false},
        {"iif( czy, 'ab', 'c' ) + material", false},
    };
    std::vector<const char*> texts(std::begin(kKeys), std::end(kKeys));
    for (const auto& k : kinds) texts.push_back(k.text);
    size_t made = 0;
    for (int cp : {text::kLatin2, text::kMazovia}) {
        ASSERT_TRUE(text::set_data_codepage(cp));
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " code page " + std::to_string(cp));
            auto plan = KeyPlan::compile(t, text);
            ASSERT_NE(plan, nullptr);
            if (plan->type() != CdxKeyType::Character) continue;
            const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                           [&](const auto& k) { return k.text == text; });
            for (uint32_t r = 1; r <= t.record_count(); ++r) {
                fx.w->go_to(r);
                const std::string image(t.image());
                // Bytes no key holds wherever the build leaves the collated copy as it was.
                std::string collated(image.size(), '\x02');
                for (const auto& [at, len] : plan->collated_reads())
                    KeyPlan::collate(image.data() + at, len, collated.data() + at);
                const size_t natural = expr::compile(text)->eval().str().size();
                for (size_t len : {natural, natural + 5}) {
                    for (const char* given : {static_cast<const char*>(nullptr),
                                              static_cast<const char*>(collated.data())}) {
                        std::string key(len, '\x01');
                        const bool done = plan->key_into(image, r, len, key.data(), given);
                        if (kind != std::end(kinds) && len == natural) {
                            EXPECT_EQ(done, kind->made) << "record " << r;
                        }
                        if (!done) continue;
                        ++made;
                        EXPECT_EQ(key, expression_key(text, CdxKeyType::Character, len))
                            << "record " << r << (given ? " collated" : "");
                    }
                }
                if (kind != std::end(kinds) && kind->made) {
                    // The deletion mark alone: no field's bytes.
                    std::string key(natural, ' ');
                    EXPECT_FALSE(plan->key_into(std::string_view(image).substr(0, 1), r, natural,
                                                key.data()));
                }
            }
        }
    }
    text::set_data_codepage(text::kLatin2);
    EXPECT_GT(made, 0u);
}

// A variable deciding an IIF inside a formatting step or a choice of literals is read at each
// key: while it is missing or not a logical, neither key nor key_into makes the key (the
// expression says what it gives); once it is a logical, both make the expression's key.
TEST(KeyPlan, AVariableInsideAFixedStepLeavesAKeyWithoutItToTheExpression) {
    Fixture fx;
    Table& t = fx.t();
    const struct {
        const char* text;
        size_t len;
    } keys[] = {
        {"str( iif( zel_kp_flag, cena, ilosc ), 13, 2 ) + material", 26},
        {"dtos( iif( zel_kp_flag, data_dok, data_wyst ) ) + material", 21},
        {"iif( zel_kp_flag, 'a', 'b' ) + material", 14},
    };
    for (const auto& [text, len] : keys) {
        SCOPED_TRACE(text);
        auto plan = KeyPlan::compile(t, text);
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(plan->general_steps(), 0u);
        fx.w->go_to(1);
        std::string key, buf(len, ' ');
        memvar::release_publics("ZEL_KP_*");
        EXPECT_FALSE(plan->key(t.image(), 1, len, key));
        EXPECT_FALSE(plan->key_into(t.image(), 1, len, buf.data()));
        memvar::declare_public("zel_kp_flag") = Value(1.0);
        EXPECT_FALSE(plan->key(t.image(), 1, len, key));
        EXPECT_FALSE(plan->key_into(t.image(), 1, len, buf.data()));
        for (bool flag : {true, false}) {
            memvar::declare_public("zel_kp_flag") = Value(flag);
            const std::string want = expression_key(text, CdxKeyType::Character, len);
            ASSERT_TRUE(plan->key(t.image(), 1, len, key));
            EXPECT_EQ(key, want);
            ASSERT_TRUE(plan->key_into(t.image(), 1, len, buf.data()));
            EXPECT_EQ(buf, want);
        }
    }
    memvar::release_publics("ZEL_KP_*");
}

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// Every record's key by the expression, in the tag's order (FOR condition, unique first key).
Entries model(WorkArea& w, const IndexOnSpec& tag_def, CdxKeyType type, size_t len) {
    std::vector<std::pair<std::string, uint32_t>> all;
    uint32_t saved = w.recno();
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (!tag_def.for_expr.empty() && !expr::compile(tag_def.for_expr)->eval().log()) continue;
        all.emplace_back(expression_key(tag_def.key_expr, type, len), r);
    }
    w.go_to(saved);
    std::stable_sort(all.begin(), all.end());
    if (tag_def.unique) {
        Entries u;
        for (auto& e : all)
            if (u.empty() || u.back().first != e.first) u.push_back(e);
        return u;
    }
    return all;
}

Entries entries(CdxOrder& o) {
    Entries e;
    o.tag().for_each([&](std::string_view k, uint32_t r) { e.emplace_back(k, r); });
    return e;
}

TEST(KeyPlan, TagsBuiltAndWrittenThroughThePlansHoldTheExpressionsKeys) {
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        TempFolder dir;
        const std::string path = dir.file("kp.dbf");
        Table::create(path, kFields, {.structural_index = true});
        int a = areas().open(path, "kp", {.exclusive = !shared});
        WorkArea& w = *areas().area(a);
        for (const Raw& r : kRecords) {
            ASSERT_TRUE(w.append_blank());
            w.table().put_image(image_of(r));
            w.table().flush_record();
        }
        w.table().unlock_all();
        const std::vector<IndexOnSpec> tag_defs = {
            {"JEDEN", "przeds + zaklad + _pl( material ) + str( cena, 13, 2 ) + str( magazyn, 3 )",
             "! DELETED ()", false, false},
            {"DWA", "_pl( iif( lp > 0, ' ', 'N' ) + kp->material + str( kp->magazyn, 3 ))",
             "!deleted()", false, false},
            {"TRZY", "przeds + zaklad + dtos( data_dok ) + str( RECNO(), 7 )",
             "magazyn > 0 .and. !deleted()", false, false},
            {"CZTERY", "cena", "", false, false},
            {"PIEC", "data_wyst", "", true, false},
            {"SZESC", "left( nazwa, 4 ) + str( ilosc, 10, 3 )", "", true, false},
        };
        for (const IndexOnSpec& s : tag_defs) ord_create(w, "", s);
        CdxBag& bag = *dynamic_cast<CdxBag*>(w.table().bag(0));
        // A unique tag keeps the first record of a key when it is built; later writes keep
        // whichever record had it, so those are compared at the build only.
        auto check = [&](const std::string& when, bool with_unique) {
            SCOPED_TRACE(when);
            for (const IndexOnSpec& s : tag_defs) {
                if (s.unique && !with_unique) continue;
                SCOPED_TRACE(s.tag);
                CdxOrder& o = *bag.find_order(s.tag);
                EXPECT_EQ(entries(o), model(w, s, o.tag().key_type(), o.tag().key_len()));
            }
        };
        check("built", true);
        // Changes through the work area: fields of the keys and conditions, the deletion mark,
        // appends; the raw images awkward values come from.
        std::mt19937 rng(37);
        for (int step = 0; step < 200; ++step) {
            uint32_t n = w.table().record_count();
            uint32_t r = 1 + rng() % n;
            int what = static_cast<int>(rng() % 6);
            if (what == 5) {
                ASSERT_TRUE(w.append_blank());
                r = w.recno();
            } else {
                w.go_to(r);
                ASSERT_TRUE(w.table().lock_record(r));
            }
            const Raw& src = kRecords[rng() % kRecords.size()];
            switch (what) {
                case 0:
                    w.put(5, Value(static_cast<double>(static_cast<int>(rng() % 20001) - 10000) /
                                       100.0,
                                   13, 2));
                    break;
                case 1:
                    if (w.table().deleted())
                        w.recall();
                    else
                        w.delete_record();
                    break;
                case 2:
                    w.put(2, Value(std::string("M") + std::to_string(rng() % 7)));
                    break;
                case 3:
                    w.put(7, Value(static_cast<double>(rng() % 3), 7, 0));
                    break;
                default:
                    w.table().put_image(image_of(src));
                    break;
            }
            w.table().flush_record();
            w.table().unlock_all();
        }
        check("after the writes", false);
        areas().close(a);
    }
}

// A key naming its fields through the table's own alias: a write that leaves those fields
// alone leaves the index file alone, as with a key naming them bare.
TEST(KeyPlan, AWriteLeavingTheFieldsOfAnAliasedKeyAloneLeavesTheIndex) {
    TempFolder dir;
    const std::string path = dir.file("kp.dbf");
    Table::create(path, kFields, {.structural_index = true});
    int a = areas().open(path, "kp", {});
    WorkArea& w = *areas().area(a);
    for (const Raw& r : kRecords) {
        ASSERT_TRUE(w.append_blank());
        w.table().put_image(image_of(r));
        w.table().flush_record();
    }
    w.table().unlock_all();
    ord_create(w, "",
               {"AL", "_pl( kp->material + str( kp->magazyn, 3 ) )", "!deleted()", false, false});
    CdxBag& bag = *dynamic_cast<CdxBag*>(w.table().bag(0));
    CdxOrder& o = *bag.find_order("AL");
    const IndexOnSpec tag_def{"AL", o.key_expression(), o.for_expression(), false, false};
    w.go_to(2);
    ASSERT_TRUE(w.table().lock_record(2));
    uint64_t before = bag.file().version();
    w.put(3, Value("inna nazwa"));  // NAZWA: no key reads it
    w.table().flush_record();
    EXPECT_EQ(bag.file().version(), before);
    w.put(4, Value(17.0, 3, 0));  // MAGAZYN
    w.table().flush_record();
    EXPECT_NE(bag.file().version(), before);
    w.table().unlock_all();
    EXPECT_EQ(entries(o), model(w, tag_def, o.tag().key_type(), o.tag().key_len()));
    areas().close(a);
}

// One key text over tables of other layouts, one after another: each table's tag holds its own
// keys, whether its fields are the first table's (the plan worked out before serves) or lie
// elsewhere, are of other widths or decimals, or are missing (the name is a variable then).
TEST(KeyPlan, TablesOfOtherLayoutsGetTheKeysOfTheirOwnFields) {
    const IndexOnSpec tag_def{"LAYOUT", "przeds + zaklad + str( magazyn, 3 ) + str( cena, 13, 2 )",
                              "!deleted()", false, false};
    const struct {
        const char* what;
        std::vector<FieldDef> fields;
    } kLayouts[] = {
        {"first",
         {{"PRZEDS", 'C', 4, 0}, {"ZAKLAD", 'C', 1, 0}, {"MAGAZYN", 'N', 3, 0},
          {"CENA", 'N', 13, 2}, {"NAZWA", 'C', 12, 0}}},
        {"the same again",
         {{"PRZEDS", 'C', 4, 0}, {"ZAKLAD", 'C', 1, 0}, {"MAGAZYN", 'N', 3, 0},
          {"CENA", 'N', 13, 2}, {"NAZWA", 'C', 12, 0}}},
        {"a wider number",
         {{"PRZEDS", 'C', 4, 0}, {"ZAKLAD", 'C', 1, 0}, {"MAGAZYN", 'N', 5, 0},
          {"CENA", 'N', 13, 2}, {"NAZWA", 'C', 12, 0}}},
        {"other decimals",
         {{"PRZEDS", 'C', 4, 0}, {"ZAKLAD", 'C', 1, 0}, {"MAGAZYN", 'N', 3, 0},
          {"CENA", 'N', 13, 3}, {"NAZWA", 'C', 12, 0}}},
        {"the fields elsewhere",
         {{"NAZWA", 'C', 12, 0}, {"CENA", 'N', 13, 2}, {"MAGAZYN", 'N', 3, 0},
          {"ZAKLAD", 'C', 1, 0}, {"PRZEDS", 'C', 4, 0}}},
        {"a wider text",
         {{"PRZEDS", 'C', 4, 0}, {"ZAKLAD", 'C', 2, 0}, {"MAGAZYN", 'N', 3, 0},
          {"CENA", 'N', 13, 2}, {"NAZWA", 'C', 12, 0}}},
        {"a variable for a missing field",
         {{"PRZEDS", 'C', 4, 0}, {"MAGAZYN", 'N', 3, 0}, {"CENA", 'N', 13, 2},
          {"NAZWA", 'C', 12, 0}}},
    };
    memvar::declare_public("zaklad") = Value("V");
    const struct {
        const char* przeds;
        const char* zaklad;
        double magazyn, cena;
        bool deleted;
    } kRows[] = {{"0001", "1", 7, 12.5, false},
                 {"0002", "2", 123, 0.05, false},
                 {"0001", "1", -5, -1.25, false},
                 {"0003", "3", 1, 2.675, true}};
    TempFolder dir;
    int n = 0;
    for (const auto& layout : kLayouts) {
        SCOPED_TRACE(layout.what);
        const std::string path = dir.file("lay" + std::to_string(++n) + ".dbf");
        Table::create(path, layout.fields, {.structural_index = true});
        int a = areas().open(path, "lay", {.exclusive = true});
        WorkArea& w = *areas().area(a);
        const bool has_zaklad = w.table().field_index("ZAKLAD") >= 0;
        for (const auto& r : kRows) {
            ASSERT_TRUE(w.append_blank());
            w.put(w.table().field_index("PRZEDS"), Value(r.przeds));
            if (has_zaklad) w.put(w.table().field_index("ZAKLAD"), Value(r.zaklad));
            w.put(w.table().field_index("MAGAZYN"), Value(r.magazyn));
            w.put(w.table().field_index("CENA"), Value(r.cena));
            if (r.deleted) w.delete_record();
            w.table().flush_record();
        }
        ord_create(w, "", tag_def);
        CdxOrder& o = *dynamic_cast<CdxBag*>(w.table().bag(0))->find_order("LAYOUT");
        EXPECT_EQ(entries(o), model(w, tag_def, o.tag().key_type(), o.tag().key_len()));
        // A record written afterwards is indexed through the same plan.
        ASSERT_TRUE(w.append_blank());
        w.put(w.table().field_index("PRZEDS"), Value("0009"));
        w.put(w.table().field_index("MAGAZYN"), Value(42.0));
        w.put(w.table().field_index("CENA"), Value(99.99));
        w.table().flush_record();
        EXPECT_EQ(entries(o), model(w, tag_def, o.tag().key_type(), o.tag().key_len()));
        areas().close(a);
    }
    memvar::release_publics("ZAKLAD");
}

}  // namespace
}  // namespace platform::db
