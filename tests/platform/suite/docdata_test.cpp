#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/expr/registry.h"
#include "platform/suite/docdata/docdata.h"
#include "tests/documents/documents_fixture.h"
#include "tests/platform/db/db_testing.h"

using namespace platform;
using namespace platform::suite;

namespace {

class DocData : public docs_testing::DocsTest {
  protected:
    // A saved invoice's header in NAGLOWEK (open), of branch 1 of enterprise 0001.
    void add_invoice(const char* ref, const char* number, platform::Date date,
                     const char* customer) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(ref)},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value(number)},
                         {"data_dok", Value(date)},
                         {"kontrahent", Value(customer)}});
    }
};

TEST_F(DocData, ValuesKeepTheirTypeAndAreReplacedAndRemoved) {
    ASSERT_TRUE(expr::call("OPENDODDANE", {Value(true)}).log());
    struct Case {
        const char* ref;
        const char* kind;
        Value value;
    } cases[] = {
        {"   104", "V  0", Value("Usl`uga transportowa")}, {"   104", "X", Value(12.5)},
        {"   105", "V  0", Value(make_date(2024, 3, 5))},  {"   106", "V  0", Value(true)},
        {"   107", "V  0", Value(std::string(300, 'x'))},  // longer than any text field
    };
    for (const Case& c : cases) ASSERT_TRUE(setdoddane(c.ref, c.kind, c.value)) << c.ref;
    for (const Case& c : cases) {
        Value got;
        ASSERT_TRUE(getdoddane(c.ref, c.kind, got)) << c.ref << c.kind;
        EXPECT_EQ(got.valtype(), c.value.valtype());
        EXPECT_TRUE(got.exact_equal(c.value)) << c.ref << c.kind;
    }
    // A second value of a reference and kind replaces the first.
    ASSERT_TRUE(setdoddane("104", "V  0", Value("Towar")));
    Value got;
    ASSERT_TRUE(getdoddane("   104", "V  0", got));
    EXPECT_EQ(got.str(), "Towar");
    // Removal, also of a datum that is not there.
    EXPECT_TRUE(expr::call("DELDODDANE", {Value("   104"), Value("V  0")}).log());
    EXPECT_FALSE(getdoddane("   104", "V  0", got));
    EXPECT_TRUE(deldoddane("   999", "V  0"));
    ASSERT_TRUE(getdoddane("   104", "X", got));  // the other kind stays
    // Another branch does not see the data.
    memvar::declare_public("p_zkld") = Value("2");
    EXPECT_FALSE(getdoddane("   105", "V  0", got));
    memvar::declare_public("p_zkld") = Value("1");
    expr::call("CLOSEDODDANE");
    EXPECT_EQ(db::areas().find("doddane"), nullptr);
}

TEST_F(DocData, OpensNestAndAClosedStoreRefusesWrites) {
    EXPECT_FALSE(setdoddane("   104", "V  0", Value("x")));
    EXPECT_FALSE(deldoddane("   104", "V  0"));
    ASSERT_TRUE(opendoddane());
    ASSERT_TRUE(opendoddane());
    closedoddane();
    EXPECT_NE(db::areas().find("doddane"), nullptr);  // the outer open still holds it
    closedoddane();
    EXPECT_EQ(db::areas().find("doddane"), nullptr);
    closedoddane();  // one close too many changes nothing
    // A store the caller opened itself is left open.
    open("DODDANE");
    ASSERT_TRUE(opendoddane());
    closedoddane();
    EXPECT_NE(db::areas().find("doddane"), nullptr);
}

TEST_F(DocData, DescriptionDataOfASavedDocument) {
    open("NAGLOWEK");
    area("naglowek").set_order(3);
    add_invoice("   107", "FV 7/03/2024", make_date(2024, 3, 5), "000002");
    const uint32_t before = area("naglowek").recno();
    EXPECT_TRUE(expr::call("OSP_ZAPISZ", {Value("   107")}).log());
    EXPECT_EQ(area("naglowek").recno(), before);
    EXPECT_EQ(db::areas().find("doddane"), nullptr);  // opened for the call only
    ASSERT_TRUE(opendoddane());
    Value got;
    ASSERT_TRUE(getdoddane("   107", "OSP", got));
    EXPECT_NE(got.str().find("FV 7/03/2024"), std::string::npos);
    EXPECT_NE(got.str().find("20240305000002"), std::string::npos);
    closedoddane();
    EXPECT_FALSE(osp_zapisz("   999"));  // no such header
}

// A store a run holds open between its saves sees what another station wrote meanwhile: a new
// datum and a datum changed in place.
TEST_F(DocData, AStoreHeldForARunSeesAnotherStationsWrites) {
    db::testing::Station other([](db::testing::Station& st) {
        for (std::string line; (line = st.receive()) != "end";) {
            if (!opendoddane()) throw std::runtime_error("store not opened");
            const bool ok = setdoddane("   201", "OSP", Value(line));
            closedoddane();
            st.send(ok ? "written" : "refused");
        }
    });
    EXPECT_FALSE(setdoddane("   200", "OSP", Value("x")));  // closed: refused
    {
        const StoreForRun run;
        ASSERT_TRUE(setdoddane("   200", "OSP", Value("own")));
        Value got;
        EXPECT_FALSE(getdoddane("   201", "OSP", got));
        for (const char* text : {"first", "second"}) {  // appended, then replaced in place
            other.send(text);
            ASSERT_EQ(other.receive(), "written");
            ASSERT_TRUE(getdoddane("   201", "OSP", got)) << text;
            EXPECT_EQ(got.str(), text);
        }
        EXPECT_NE(db::areas().find("doddane"), nullptr);
    }
    EXPECT_EQ(db::areas().find("doddane"), nullptr);  // closed with the run
    other.send("end");
    EXPECT_EQ(other.wait(), 0);
}

// Every table closed at once under an open store (as leaving a screen can close them): the
// next save's description datum still reaches the store, which its last close closes.
TEST_F(DocData, AStoreClosedUnderItsOpensIsOpenedAgain) {
    open("NAGLOWEK");
    add_invoice("   108", "FV 8/03/2024", make_date(2024, 3, 6), "000003");
    ASSERT_TRUE(opendoddane());
    db::areas().close_all();
    open("NAGLOWEK");
    EXPECT_TRUE(osp_zapisz("   108"));
    Value got;
    ASSERT_TRUE(getdoddane("   108", "OSP", got));
    EXPECT_NE(got.str().find("FV 8/03/2024"), std::string::npos);
    closedoddane();
    EXPECT_EQ(db::areas().find("doddane"), nullptr);
}

}  // namespace
