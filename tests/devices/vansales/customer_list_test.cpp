// The customer list of a device: customers added one by one and in bulk without a row twice,
// the list verified against the register, and the list's screen keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "tests/devices/vansales/vansales_fixture.h"

using namespace vansales_testing;
namespace term = platform::term;

namespace {

class CustomerListTest : public VanSalesTest {
  protected:
    void SetUp() override {
        VanSalesTest::SetUp();
        platform::suite::create_table(folder, *platform::suite::find_schema("SET_KONT"));
        set("p_query", Value(1));
        customer("     1", "KOWAL", "Zofia Kowalska-Wisniewska i Synowie", true);
        customer("     2", "NOWAK", "Anna Nowak", false);
        customer("     3", "ZIELINSKI", "Piotr Zielinski", true);
        change_device({{"max_kontr", Value(2)}});
        // The generator keeps its settings beside the reports.
        platform::tk::set_report_folder(dir);
    }
    void TearDown() override {
        platform::tk::set_report_folder("");
        VanSalesTest::TearDown();
    }
    uint32_t customer(const char* kod, const char* skrot, const char* nazwa, bool wybrany,
                      const char* przeds = "0001") {
        return add("kontrahe", {{"przeds", Value(przeds)},
                                {"kontrahent", Value(kod)},
                                {"skrot", Value(skrot)},
                                {"nazwa", Value(nazwa)},
                                {"ulica", Value("Polna")},
                                {"nr_d", Value("5")},
                                {"kod", Value("60101")},
                                {"miasto", Value("Poznan")},
                                {"wybrany", Value(wybrany)}});
    }
    void open_list() { ASSERT_TRUE(db::_open_local(folder, "SET_KONT", "set_kont", "E")); }
};

// The bulk addition through the selection generator: the operator chooses the sort by names
// (F5) and marks two customers in its list (F6); they are added in that order. The next run
// takes every customer of the enterprise and adds only the one missing; a run that finds every
// chosen customer on the list already adds no row but refreshes theirs from the register (a
// changed name shown at once) and says true.
TEST_F(CustomerListTest, BulkAdditionAddsTheMarkedCustomersInTheChosenSortNeverARowTwice) {
    customer("     4", "ADAM", "Adam Obcy", true, "0002");
    open_list();
    stock_testing::ScreenShot listed;
    keys()
        .key(-4)  // F5: the sort
        .key(term::K_DOWN)
        .key(term::K_ENTER)  // by names
        .key(-5)             // F6: the list
        .action(listed.take())
        .key('+')  // Anna Nowak (each mark moves down)
        .key(term::K_DOWN)
        .key('+')  // Zofia ..., Piotr left out
        .key(term::K_ENTER)
        .key(-9);                     // F10
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    ASSERT_TRUE(vs::set_kontrah());
    EXPECT_EQ(rows("set_kont", {"kod", "skrot"}),
              (std::vector<std::string>{"       2|NOWAK", "       1|KOWAL"}));
    EXPECT_NE(listed.text.find("Zofia Kowalska-Wisniewska i Sy.."), std::string::npos)
        << listed.text;
    EXPECT_EQ(listed.text.find("ADAM"), std::string::npos) << listed.text;

    keys().key(-9);                   // every customer, the sort kept from the last run
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    ASSERT_TRUE(vs::set_kontrah());
    EXPECT_EQ(rows("set_kont", {"kod"}),
              (std::vector<std::string>{"       2", "       1", "       3"}));

    db::WorkArea& k = area("kontrahe");
    {
        db::AreaGuard g(k.number());
        k.go_to(2);
        ASSERT_TRUE(db::_rec_lock());
        put(k, "nazwa", Value("Anna Nowak-Lis"));
        k.table().flush_record();
        db::_db_unlock(0);
    }
    keys().key(-9);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(vs::set_kontrah());
    EXPECT_EQ(
        rows("set_kont", {"kod", "nazwa1"}),
        (std::vector<std::string>{"       2|Anna Nowak-Lis",
                                  "       1|" + std::string("Zofia Kowalska-Wisniewska i Synowie"),
                                  "       3|Piotr Zielinski"}));
}

// The run of the generator is the operator's to leave: Esc on its screen adds nothing.
TEST_F(CustomerListTest, BulkAdditionLeftOnTheGeneratorScreenAddsNothing) {
    open_list();
    keys().key(term::K_ESC);
    EXPECT_FALSE(vs::set_kontrah());
    EXPECT_TRUE(rows("set_kont", {"kod"}).empty());
}

TEST_F(CustomerListTest, VerificationDropsTheCustomersGoneAndSaysTheLimit) {
    open_list();
    keys().key(-9);                   // F10: every customer
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    ASSERT_TRUE(vs::set_kontrah());
    db::WorkArea& k = area("kontrahe");
    {
        db::AreaGuard g(k.number());
        k.go_to(2);
        ASSERT_TRUE(db::_rec_lock());
        k.delete_record();
        k.table().flush_record();
        k.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        put(k, "nazwa", Value("Jan Kowal i Syn"));
        k.table().flush_record();
        db::_db_unlock(0);
    }
    // Deleted records are hidden, as the program's start-up sets it.
    const bool hidden = db::set_deleted(true);
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    ASSERT_TRUE(vs::wer_kontr());
    db::set_deleted(hidden);
    EXPECT_EQ(rows("set_kont", {"kod", "nazwa1"}),
              (std::vector<std::string>{"       1|Jan Kowal i Syn", "       3|Piotr Zielinski"}));
    EXPECT_EQ(area("set_kont").table().record_count(), 2u);  // packed
    EXPECT_NE(shot.text.find("Wprowadzona ilość w bazie: 2"), std::string::npos) << shot.text;
    EXPECT_EQ(shot.text.find("Przekroczona"), std::string::npos);
}

// The verification rewrites the names the list is ordered by (order 2): a renamed customer's
// row moves, and the walk still visits every row once. A customer renamed to the end of the
// order while a later one has left the register: the one gone is dropped; a customer renamed to
// the front: counted once, and a list within the limit is not said to exceed it.
TEST_F(CustomerListTest, VerificationVisitsEveryRowOnceWhenNamesMoveRows) {
    struct Case {
        const char* name;
        uint32_t renamed;  // register record renamed
        const char* nazwa;
        uint32_t removed;  // register record deleted, 0 none
        std::vector<std::string> kept;
        const char* count;
    } cases[] = {
        {"moved to the end",
         2,
         "Zenon Nowak",
         3,
         {"       1|Zofia Kowalska-Wisniewska i Synowie", "       2|Zenon Nowak"},
         "Wprowadzona ilość w bazie: 2"},
        {"moved to the front",
         1,
         "Adam Kowal",
         0,
         {"       1|Adam Kowal", "       2|Anna Nowak", "       3|Piotr Zielinski"},
         "Wprowadzona ilość w bazie: 3"},
    };
    change_device({{"max_kontr", Value(3)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_list();
        keys().key(-9);                   // F10: every customer
        keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
        ASSERT_TRUE(vs::set_kontrah());
        // The register changed under the list: the name, and a customer gone or back.
        db::WorkArea& k = area("kontrahe");
        const auto change = [&](const char* nazwa, bool gone) {
            db::AreaGuard g(k.number());
            k.go_to(c.renamed);
            ASSERT_TRUE(db::_rec_lock());
            put(k, "nazwa", Value(nazwa));
            k.table().flush_record();
            if (c.removed) {
                k.go_to(c.removed);
                ASSERT_TRUE(db::_rec_lock());
                if (gone)
                    k.delete_record();
                else
                    k.recall();
                k.table().flush_record();
            }
            db::_db_unlock(0);
        };
        change(c.nazwa, true);
        const bool hidden = db::set_deleted(true);
        db::WorkArea& s = area("set_kont");
        s.set_order(2);  // as the list stands
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(term::K_ENTER);
        ASSERT_TRUE(vs::wer_kontr());
        db::set_deleted(hidden);
        std::vector<std::string> kept = rows("set_kont", {"kod", "nazwa1"});
        std::sort(kept.begin(), kept.end());  // by code
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(s.table().record_count(), c.kept.size());
        EXPECT_NE(shot.text.find(c.count), std::string::npos) << shot.text;
        EXPECT_EQ(shot.text.find("Przekroczona"), std::string::npos) << shot.text;
        // The register as it was for the next case; the list emptied.
        change(c.renamed == 1 ? "Zofia Kowalska-Wisniewska i Synowie" : "Anna Nowak", false);
        s.table().zap();
        db::_close_local("set_kont");
    }
}

// A name typed past the list's last customer (by name: "Zofia Kowalska...") stands on that
// customer, so Del removes it; the list is not taken for empty.
TEST_F(CustomerListTest, ANamePastTheLastCustomerStandsOnIt) {
    keys()
        .key(term::K_ENTER)  // "Brak kontrahentów dla SETa !"
        .key(term::K_INS)
        .type("NOWAK")
        .key(term::K_ENTER)
        .key(term::K_INS)
        .type("KOWAL")
        .key(term::K_ENTER)
        .type("zz")
        .key(term::K_DEL)
        .key(term::K_ESC);
    ASSERT_TRUE(vs::showkontr());
    EXPECT_EQ(keys().pending(), 0u);
    open_list();
    EXPECT_EQ(rows("set_kont", {"kod", "skrot"}), std::vector<std::string>{"       2|NOWAK"});
}

TEST_F(CustomerListTest, TheListAddsByShortNameDeletesAndIsLeft) {
    keys()
        .key(term::K_ENTER)  // "Brak kontrahentów dla SETa !"
        .key(term::K_INS)
        .type("NOWAK")
        .key(term::K_ENTER)
        .key(term::K_INS)
        .type("KOWAL")
        .key(term::K_ENTER)
        .key(term::K_INS)
        .type("NOWAK")
        .key(term::K_ENTER)
        .key(term::K_ENTER)  // already on the list: refreshed
        .key(term::K_HOME)   // by short name, on NOWAK still
        .key(term::K_UP)     // KOWAL
        .key(term::K_DEL)
        .key(term::K_ESC);
    ASSERT_TRUE(vs::showkontr());
    open_list();
    EXPECT_EQ(rows("set_kont", {"kod", "skrot"}), std::vector<std::string>{"       2|NOWAK"});
}

}  // namespace
