// The operation codes and the header checks of the warehouse editor as tables of cases: what
// each code sets, the code groups, the default print forms and the number check of a header.
#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "tests/warehouse/editor/editor_fixture.h"
#include "warehouse/editor/editor.h"

using namespace platform;

namespace {

using editor_testing::EditorTest;
using warehouse_testing::ScreenShot;

TEST(WarehouseCodes, EachCodeSetsItsKindTitleMovementAndRightsLevel) {
    struct Case {
        const char* code;
        bool zamow;
        const char* dokument;
        const char* typ;
        int level;
        const char* dok_2;
    } cases[] = {
        {"1", false, "Ww ", "rozchod_wew", 0, ""}, {"2", false, "Pw ", "przychod", 0, ""},
        {"3", false, "Pw ", "przychod", 0, ""},    {"4", false, "Pz ", "przychod", 0, ""},
        {"4", true, "Zz ", "nic_zk", 0, ""},       {"5", false, "Zd ", "ujemny_przychod", 1, ""},
        {"5a", false, "Ko ", "nic_zk", 1, ""},     {"5b", false, "Ko ", "nic_zk", 1, ""},
        {"5c", false, "Ko ", "nic_zk", 1, ""},     {"8", false, "Ww ", "przesuniecie", 0, "Pw "},
        {"10", false, "Kk ", "przychod", 1, ""},
    };
    for (const Case& c : cases) {
        const warehouse::CodeSettings s = warehouse::code_settings(c.code, c.zamow);
        EXPECT_TRUE(s.known) << c.code;
        EXPECT_EQ(s.dokument, c.dokument) << c.code;
        EXPECT_EQ(s.typ, c.typ) << c.code;
        EXPECT_EQ(s.rights_level, c.level) << c.code;
        EXPECT_EQ(s.dok_2, c.dok_2) << c.code;
    }
    // "9" passes the rights test at level 0 but sets nothing; "6" and "7" are sales codes.
    EXPECT_FALSE(warehouse::code_settings("9", false).known);
    EXPECT_EQ(warehouse::code_settings("9", false).rights_level, 0);
    EXPECT_EQ(warehouse::code_settings("7", false).rights_level, 1);
    // The default remarks of the corrections; the others take the current header's.
    EXPECT_EQ(warehouse::code_settings("5", false).uwagi, "Zwrotu do dostawcy");
    EXPECT_EQ(warehouse::code_settings("5a", false).uwagi, "Rabatu/reklamacji");
    EXPECT_TRUE(warehouse::code_settings("1", false).uwagi_from_header);
}

TEST(WarehouseCodes, GroupsAreContainmentTestsOfTheWholeCode) {
    struct Case {
        const char* code;
        const char* group;
        bool in;
    } cases[] = {
        {"1", "123489", true},     {"10", "123489", false},      {"5a", "45a5b5c", true},
        {"5", "4|5a|5b|5c", true}, {"5a", "1|2|3|4|5|8", false}, {"10", "1|2|3|4|5|8", false},
        {"8", "1|5|8", true},      {"", "45a5b5c", false},       {"4", "45", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(warehouse::code_in(c.code, c.group), c.in) << c.code << " in " << c.group;
}

TEST(WarehouseCodes, DefaultPrintFormsOfTheOperationCodes) {
    struct Case {
        const char* op;
        const char* form;
    } cases[] = {{"1", "x"}, {"8", "x"}, {"3", "w"}, {"4", "v"},
                 {"5", "y"}, {"2", ""},  {"5a", ""}, {"10", ""}};
    for (const Case& c : cases) EXPECT_EQ(warehouse::daj_format(c.op), c.form) << c.op;
}

class NumberCheck : public EditorTest {
  protected:
    // OK_NR for a new document of kind Ww; with message, the message it shows (closed by a key).
    bool check(double nr, const char* text, std::string* message = nullptr, const Value& dok = {},
               bool edit = false) {
        memvar::PrivateScope scope;
        scope.declare("_dokument", Value("Ww "));
        scope.declare("operacja", Value("1"));
        ScreenShot shot;
        if (message) keys().action(shot.take()).key(term::K_ENTER);
        const bool ok = warehouse::ok_nr(text, Value(nr, 10, 0), dok, Value(), Value(edit));
        if (message) *message = shot.text;
        return ok;
    }
};

TEST_F(NumberCheck, EmptyNegativeAndTooLargeNumbersAreRefused) {
    struct Case {
        double nr;
        bool ok;
        const char* message;
    } cases[] = {
        {0, false, "Numer dokumentu nie może być zerowy !"},
        {-1, false, "Numer dokumentu nie może być ujemny !"},
        {1000000, false, "Numer dokumentu nie może być większy niż 999999 !"},
        {999999, true, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        EXPECT_EQ(check(c.nr, "WW 0001/03/2024", c.ok ? nullptr : &shown), c.ok) << c.nr;
        if (*c.message) {
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        }
    }
}

TEST_F(NumberCheck, AUsedNumberIsRefusedUnlessItsHeaderIsOlderThanTheCutOff) {
    const uint32_t rec = header(1, "Ww ", "WW 0007/03/2024");
    change("naglowek", rec, {{"numer", Value("     7")}});
    std::string shown;
    EXPECT_FALSE(check(7, "WW 0007/03/2024", &shown));
    EXPECT_NE(shown.find("Dokument Ww  o numerze      7 już istnieje !"), std::string::npos)
        << shown;
    // The same number text with another sequence number is no duplicate.
    EXPECT_TRUE(check(8, "WW 0007/03/2024"));
    // Headers dated before 5 July 1993 are passed over; that day itself counts.
    change("naglowek", rec, {{"data_dok", Value(make_date(1993, 7, 4))}});
    EXPECT_TRUE(check(7, "WW 0007/03/2024"));
    change("naglowek", rec, {{"data_dok", Value(make_date(1993, 7, 5))}});
    EXPECT_FALSE(check(7, "WW 0007/03/2024", &shown));
    // The edited document itself (NAGLOWEK stands on it) is no duplicate.
    area("naglowek").go_to(rec);
    EXPECT_TRUE(check(7, "WW 0007/03/2024", nullptr, Value(), true));
}

TEST_F(NumberCheck, AKindMissingFromTheBranchIsRefused) {
    std::string shown;
    EXPECT_FALSE(check(1, "X1", &shown,
                       Value("?"
                             "?"
                             "?")));
    EXPECT_NE(shown.find("Brak zapisu w bazie o dokumencie: ?"
                         "?"
                         "?! "),
              std::string::npos)
        << shown;
}

}  // namespace
