// The copy of customers from another enterprise: new codes after the current enterprise's
// highest, the kinds, the empty customer never copied, the refusals and their messages.
#include <gtest/gtest.h>

#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "tests/customers/customer_fixture.h"

using namespace platform;

namespace {

// Enterprises 0001 (branch 1) and 0002, every shared table empty.
void build_two_enterprises(const std::string& d) {
    zel_test::new_config_folder(d);
    zel_test::add_enterprise("0001", "Firma 0001", "F0001", 7);
    zel_test::add_enterprise("0002", "Hurtownia Druga", "F0002", 8);
    zel_test::add_branch("0001", "1", "Zaklad 1", "Z1");
    db::areas().close_all();
}

class Copy : public customers_test::CustomerTest {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-cust-two", build_two_enterprises), "zel-cust");
        dir = folder->path();
        zel_test::fresh_run();
        tk::pikedycja(true);
        suite::_kat_ini(dir);
        memvar::declare_public("pikconfig") = Value("TK_RW");
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
        suite::ini_sp("0001", "1");
        suite::set_no_operator_control();
        work_in_test_folder();
        open("KONTRAHE");
        // No final message: a run polls the keyboard, so a scripted key would stop it.
        memvar::assign("p_query", Value(2));
        customers::set_ktora_grupa("");
        // The source enterprise's customers.
        ASSERT_TRUE(
            db::_open_local(fs::map_path(suite::przeds_path("0002")), "KONTRAHE", "SRC", "S"))
            << fs::map_path(suite::przeds_path("0002")) << ": " << db::last_table_error();
        source(0, "??????????", true);
        source(1, "ALFA", true);
        source(2, "BETA", false);
        source(3, "GAMMA", true);
        db::_close_local("SRC");
        open("PRZEDS");
        db::WorkArea& p = area("przeds");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("0002")));
    }
    void source(int code, const char* skrot, bool regular) {
        db::WorkArea& w = area("SRC");
        db::AreaGuard g(w.number());
        ASSERT_TRUE(w.append_blank());
        db::put_field(w, "przeds", Value("0002"));
        db::put_field(w, "kontrahent", Value(padl(std::to_string(code), 6)));
        db::put_field(w, "skrot", Value(skrot));
        db::put_field(w, "nazwa", Value(std::string(skrot) + " sp."));
        db::put_field(w, "wybrany", Value(regular));
        db::put_field(w, "kontr_cent", Value("  0099"));
        db::put_field(w, "stat_kwar", Value("K"));
        w.table().flush_record();
        db::_db_unlock(0);
    }
};

TEST_F(Copy, AllCustomersGetNewCodesAfterTheHighest) {
    customer(57, "STARY", "Stary", false);
    keys().type("T");  // the question
    EXPECT_EQ(customers::_przeds(), 0);
    EXPECT_EQ(db::areas().current_area(), area("przeds").number());
    struct Want {
        int code;
        const char* skrot;
        bool regular;
    } want[] = {
        {58, "ALFA", true}, {59, "GAMMA", true}, {60, "BETA", false}};  // order 5: kind first
    for (const Want& w : want) {
        SCOPED_TRACE(w.skrot);
        ASSERT_TRUE(find(w.code));
        EXPECT_EQ(text("skrot"), w.skrot);
        EXPECT_EQ(text("przeds"), "0001");
        EXPECT_EQ(field("kontrahe", "wybrany").log(), w.regular);
        EXPECT_EQ(text("kontr_cent"), "");
        EXPECT_EQ(text("stat_kwar"), "");
        EXPECT_EQ(field("kontrahe", "imp_status").num(), db::get_import(true));
    }
    EXPECT_EQ(count(), 4u);
    // A second run adds them again.
    keys().type("T");
    EXPECT_EQ(customers::_przeds(), 0);
    EXPECT_EQ(count(), 7u);
}

TEST_F(Copy, OneKindOnlyFromCodeOne) {
    customers::set_ktora_grupa("2");
    keys().type("T");
    EXPECT_EQ(customers::_przeds(), 0);
    ASSERT_TRUE(find(1));
    EXPECT_EQ(text("skrot"), "BETA");
    EXPECT_EQ(count(), 1u);
}

TEST_F(Copy, RefusalsCopyNothing) {
    // No: nothing.
    keys().type("N");
    EXPECT_EQ(customers::_przeds(), 1);
    EXPECT_EQ(count(), 0u);
    // The same enterprise.
    db::WorkArea& p = area("przeds");
    ASSERT_TRUE(p.seek(Value("0001")));
    suite_test::ScreenShot same;
    keys().action(same.take()).key(term::K_ESC);
    EXPECT_EQ(customers::_przeds(), 1);
    EXPECT_NE(same.text.find("Wybrano to samo przedsiębiorstwo !"), std::string::npos) << same.text;
}

TEST_F(Copy, ASingleRegularCustomerCountsAsNone) {
    // ALFA and GAMMA made one-time: the empty customer is the only regular one left, and it
    // counts for the threshold though it is never copied.
    ASSERT_TRUE(db::_open_local(fs::map_path(suite::przeds_path("0002")), "KONTRAHE", "SRC", "E"));
    db::WorkArea& w = area("SRC");
    for (uint32_t r : {2u, 4u}) {
        w.go_to(r);
        db::put_field(w, "wybrany", Value(false));
        w.table().flush_record();
    }
    db::_close_local("SRC");
    customers::set_ktora_grupa("1");
    suite_test::ScreenShot none;
    keys().type("T").action(none.take()).key(term::K_ESC);
    EXPECT_EQ(customers::_przeds(), 1);
    EXPECT_NE(none.text.find("brak kontrahentów stałych !"), std::string::npos) << none.text;
    EXPECT_EQ(count(), 0u);
}

}  // namespace
