#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/toolkit/get.h"
#include "tests/documents/documents_fixture.h"

using namespace platform;
using namespace platform::suite;

namespace {

const Date kFeb = make_date(2024, 2, 1);

TEST(NumberingTemplate, ComposesAndReadsBackTheSameNumber) {
    struct Case {
        const char* szablon;
        double numer;
        const char* tekst;
        const char* text;
    } cases[] = {
        {"FV ****/@@/!!!!", 7, "", "FV 7/02/2024"},
        {"FV ****/@@/!!!!", 123456, "", "FV 123456/02/2024"},
        {"****/A7/!!!!", 12, "", "12/A7/2024"},
        {"****/!!!!/A7", 3, "", "3/2024/A7"},
        {"PA ****/!!", 5, "", "PA 5/24"},
        {"FV ****/&&&/!!!!", 9, "KR", "FV 9/KR/2024"},
        {"FV ****/&&&/!!!!", 9, "", "FV 9//2024"},
        {"", 42, "", "42"},
        {"   ", 42, "", "42"},
        {"ZAM-*-@@", 1, "", "ZAM-1-02"},  // a run of one is the number too
        {"A!B@C", 2, "", "A!B@C2"},       // single markers stand for themselves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szablon);
        const std::string text = szabl_zloz(c.szablon, c.numer, c.tekst, kFeb);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(szabl_num(c.szablon, text), c.numer);
        EXPECT_EQ(szabl_txt(c.szablon, text), c.tekst);
        // A text padded as the header stores it reads the same.
        EXPECT_EQ(szabl_num(c.szablon, padr(text, 50)), c.numer);
    }
}

TEST(NumberingTemplate, TextThatDoesNotFollowTheTemplate) {
    struct Case {
        const char* text;
        double numer;
    } cases[] = {
        {"FK 7/02/2024", 0},  // another kind's prefix
        {"FV 7/2/2024", 0},   // the month is two digits
        {"FV /02/2024", 0},   // no number
        {"17", 17},           // digits alone are the number typed
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(szabl_num("FV ****/@@/!!!!", c.text), c.numer) << c.text;
    // The text part is limited to the width of its run.
    EXPECT_EQ(szabl_num("FV ****/&&", "FV 1/ABC"), 0);
    EXPECT_EQ(szabl_zloz("FV ****/&&", 1, "ABC", kFeb), "FV 1/AB");
}

TEST(NumberingTemplate, LoadedNumberAndTextThroughTheRoutineNames) {
    expr::call("RESET_SZABL");
    EXPECT_EQ(expr::call("SZABL_READ", {Value("FV ****/@@/!!!!"), Value(kFeb)}).str(),
              "FV 0/02/2024");
    expr::call("_SZABL_NUM", {Value(8)});
    expr::call("_SZABL_TEKST", {Value("WA")});
    EXPECT_EQ(expr::call("SZABL_READ", {Value("FV ****/&&/!!!!"), Value(kFeb)}).str(),
              "FV 8/WA/2024");
    // The automatic numbering step of the uniqueness check: number and text set from a text.
    const std::string old = "FV 5/WA/2024";
    expr::call("_SZABL_NUM", {Value(6)});
    expr::call("_SZABL_TEKST", {expr::call("SZABL_TXT", {Value("FV ****/&&/!!!!"), Value(old)})});
    const Value next = expr::call("SZABL_READ", {Value("FV ****/&&/!!!!"), Value(kFeb)});
    EXPECT_EQ(next.str(), "FV 6/WA/2024");
    EXPECT_EQ(expr::call("SZABL_NUM", {Value("FV ****/&&/!!!!"), next}).num(), 6);
    expr::call("RESET_SZABL");
    EXPECT_EQ(szabl_read("FV ****/&&/!!!!", kFeb), "FV 0//2024");
    EXPECT_EQ(
        expr::call("SZABL_ZLOZ", {Value("****/A7/!!!!"), Value(12), Value(""), Value(kFeb)}).str(),
        "12/A7/2024");
}

class NumberingForm : public docs_testing::DocsTest {};

TEST_F(NumberingForm, DemoKindsNumberTheirDocumentsAsTheyAreStored) {
    for (const DocKind& k : standard_document_kinds()) {
        SCOPED_TRACE(k.symbol);
        const std::string text = szabl_zloz(k.szablon, 31, "", make_date(2024, 3, 5));
        EXPECT_EQ(szabl_num(k.szablon, text), 31);
        if (k.symbol == "Fo ") {  // a supplier's invoice keeps the supplier's number
            EXPECT_EQ(text, "31");
            continue;
        }
        EXPECT_NE(text.find("31/"), std::string::npos) << text;
        EXPECT_NE(text.find("2024"), std::string::npos) << text;
    }
    EXPECT_EQ(szabl_zloz(standard_document_kinds().front().szablon, 7, "", kFeb), "FV 7/02/2024");
}

TEST_F(NumberingForm, InputFieldsOfTheNumberAndTheTextPart) {
    memvar::PrivateScope scope;
    scope.declare("getList", Value::array());
    reset_szabl();
    // A number text loads the template; the fields are added to the form's list.
    expr::call("SZABL_GET", {Value("FV ****/&&/!!!!"), Value(5), Value(10), Value("FV 12/KR/2024"),
                             Value(make_date(2024, 3, 1))});
    Value& list = memvar::get("getList");
    ASSERT_EQ(list.arr().size(), 2u);
    tk::GetList gets;
    for (const Value& g : list.arr())
        gets.push_back(std::dynamic_pointer_cast<tk::Get>(g.object()));
    EXPECT_EQ(szabl_read("FV ****/&&/!!!!", make_date(2024, 3, 1)), "FV 12/KR/2024");
    docs_testing::ScreenShot shown;
    keys().action(shown.take()).type("45").key(term::K_ENTER).type("WA").key(term::K_ENTER);
    tk::readmodal(gets);
    EXPECT_NE(shown.text.find("FV "), std::string::npos);
    EXPECT_NE(shown.text.find("/2024"), std::string::npos);  // the date parts are shown
    EXPECT_EQ(szabl_read("FV ****/&&/!!!!", make_date(2024, 3, 1)), "FV 45/WA/2024");
    // A sequence number loads the number only.
    list = Value::array();
    szabl_get("FV ****/@@/!!!!", 5, 10, Value(3), make_date(2024, 3, 1));
    EXPECT_EQ(list.arr().size(), 1u);
    EXPECT_EQ(szabl_read("FV ****/@@/!!!!", make_date(2024, 3, 1)), "FV 3/03/2024");
}

}  // namespace
