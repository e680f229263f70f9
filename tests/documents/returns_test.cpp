/*
 * Checks how return documents are issued for the elements of a document chain, and how lump-sum
 * rates are looked up and asked for. The fixture replaces the print::drukru seam with a recorder,
 * so each return that documents::wtorne_zwroty issues becomes one text line in a shared list
 * instead of a printout. Keys and screen captures are queued before the call under test, because
 * that call consumes them while it runs. The rate tests use a public rate table and the current
 * STAN_MAG record instead of a chain.
 */
#include <memory>

#include "documents/choose_returns.h"
#include "documents_fixture.h"
#include "platform/core/strings.h"
#include "print/print.h"

using namespace platform;
using namespace docs_testing;

namespace {

class Returns : public DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        printer = std::make_unique<Printer::StandIn>(
            print::drukru,
            [this](Value& odn, const Value& pr, const Value&, const Value&, const Value&,
                   const Value& kontr, const Value&, const Value& zwrot, const Value&) {
                // Only the reference, kind, customer and return flag are kept, joined by bars; a
                // logical true is written as T, so a return for customer 000002 reads "    77|Pk
                // |000002|T".
                calls.push_back(odn.as_str() + "|" + pr.as_str() + "|" + kontr.as_str() + "|" +
                                (zwrot.as_log(false) ? "T" : "F"));
            });
    }
    // Builds one chain element by position: reference, document text, customer, role, return kind,
    // class and a fixed 100.0. The order matters, since the code under test gets a bare array.
    static Value element(const char* odn, const char* kontr, double role, const char* kind,
                         double klasa) {
        return Value::array({Value(odn), Value(std::string("Fa 1 ") + odn), Value(kontr),
                             Value(role), Value(kind), Value(klasa), Value(100.0)});
    }
    std::vector<std::string> calls;
    using Printer = Seam<void(Value&, const Value&, const Value&, const Value&, const Value&,
                              const Value&, const Value&, const Value&, const Value&)>;
    // Declared after the list its lambda appends to, so it is destroyed first.
    std::unique_ptr<Printer::StandIn> printer;
};

TEST_F(Returns, EligibleElementsGetTheirReturns) {
    memvar::PrivateScope scope;
    // These start with recognisable values so that the checks after the call can tell whether the
    // caller's variables came through unchanged.
    scope.declare("_wtorny_pr", Value("Xx "));
    scope.declare("_osoba_pr", Value("Jan"));
    scope.declare("KontrWtor", Value("000009"));
    set("p_query", Value(2));
    Value chain = Value::array({element("     1", "000001", 3, "Pk ", 1),  // itself
                                element("     2", "000002", 1, "Pk ", 1),
                                element("     3", "000003", 1, "   ", 0),  // no return kind
                                element("     4", "000004", 2, "Fk ", 5),  // class outside
                                element("     5", "000005", 4, "Fk ", 0)});
    // Taken before the call and compared afterwards: the message must leave this screen row as it
    // found it.
    const std::string line23 = term::text_at(23, 0, 80);
    ScreenShot info;
    keys().action(info.take()).key(term::K_ENTER);
    EXPECT_TRUE(documents::wtorne_zwroty(chain, Value("    77")));
    // Roles 1 and 4 with classes 1 and 0 pass, in chain order.
    EXPECT_EQ(calls, (std::vector<std::string>{"    77|Pk |000002|T", "    77|Fk |000005|T"}));
    EXPECT_NE(info.text.find("Zostaną utworzone dokumenty korekty"), std::string::npos);
    EXPECT_EQ(memvar::get("_wtorny_pr").str(), "Xx ");
    EXPECT_EQ(memvar::get("KontrWtor").str(), "000009");
    EXPECT_EQ(term::text_at(23, 0, 80), line23);
}

TEST_F(Returns, NothingToDoShowsNothing) {
    set("p_query", Value(2));
    Value chain = Value::array({element("     1", "000001", 3, "Pk ", 1)});
    EXPECT_TRUE(documents::wtorne_zwroty(chain, Value("    77")));
    EXPECT_TRUE(calls.empty());
    set("p_query", Value(1));
    chain = Value::array({element("     2", "000002", 1, "Pk ", 1)});
    EXPECT_TRUE(documents::wtorne_zwroty(chain, Value("    77")));  // no message at level 1
    // The first chain added nothing, so the single entry belongs to the second: without the
    // message the return is still issued.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(keys().pending(), 0u);
}

// The codes 0 and 0.1 of a goods item's lump-sum field trade places; the other codes
// are the rate itself, known only when the table of rates in force holds it.
TEST_F(Returns, LumpSumRateCodes) {
    memvar::declare_public("p_st_rycz") = Value::array({Value(0.1, 5, 1), Value(3.0, 5, 1)});
    EXPECT_DOUBLE_EQ(documents::ry_staw1(0, 2024).num(), 0.1);
    EXPECT_DOUBLE_EQ(documents::ry_staw1(0.1, 2024).num(), 0);
    EXPECT_DOUBLE_EQ(documents::ry_staw1(3, 2024).num(), 3);
    // A rate missing from the table also gives 0, the same result as code 0.1.
    EXPECT_DOUBLE_EQ(documents::ry_staw1(7, 2024).num(), 0);
}

TEST_F(Returns, RateAskedOnlyForGoodsWithout) {
    open("STAN_MAG");
    uint32_t with = add("stan_mag", {{"przeds", Value("0001")},
                                     {"zaklad", Value("1")},
                                     {"filt", Value("11")},
                                     {"material", Value("A")},
                                     {"ryczalt", Value(0.1, 4, 1)}});
    uint32_t without = add("stan_mag", {{"przeds", Value("0001")},
                                        {"zaklad", Value("1")},
                                        {"filt", Value("11")},
                                        {"material", Value("B")},
                                        {"ryczalt", Value(0.0, 4, 1)},
                                        {"stat_kwar", Value("X")}});
    db::WorkArea& s = area("stan_mag");
    s.go_to(with);
    documents::podaj_rycz();  // no window, nothing written
    EXPECT_EQ(keys().pending(), 0u);
    s.go_to(without);
    ScreenShot form;
    keys().action(form.take()).key(term::K_ESC);
    documents::podaj_rycz();
    EXPECT_NE(form.text.find("Dla towaru \"B\" brak stawki ryczałtowej !"), std::string::npos);
    // Positions the table again, so the check reads this record wherever the call left it.
    s.go_to(without);
    EXPECT_EQ(s.get(s.field_index("stat_kwar")).str(), "X");
    EXPECT_FALSE(term::has_hot_key(-1));
}

}  // namespace
