// An order file read into the register with the station killed at every point of the order
// journal's work: after the next reading's recovery the order is wholly in the register (its
// header, lines, goods card, customers and tax number) or wholly absent, and no journal is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/pepsi/order_write.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/suite/operators.h"
#include "platform/term/keys.h"
#include "tests/exchange/pepsi/pepsi_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace pepsi_testing;
namespace pepsi = exchange::pepsi;

namespace {

class OrderKilled : public PepsiTest {
  protected:
    void SetUp() override {
        PepsiTest::SetUp();
        add_customer("457", "ALA", "P100", "Sklep Ala", "Polna 1");
        file = order_file("PSI_ZAM.TXT",
                          {"#!PEPSI", "H0;20261229;ZADP;1001;KL-7;555;0001;FP1;14;F",
                           // Known by its number: brought up to date and linked.
                           "H1;P100;Sklep Ala;00-950;Warszawa;Nowa 2;221234567",
                           // Unknown: a new customer, the recipient.
                           "H2;P300;Nowy Sklep;02-222;Lodz;Kwiatowa 5;421000000",
                           "H7;5250001009",
                           // A product the goods register lacks: a new goods card.
                           "D0;PEP05;5900000000011;Pepsi 0,5l;szt;24;189;23;11.07.19.0",
                           "D0;PEP15;5900000000028;Pepsi 1,5l;szt;12;1234;23;11.07.19.0", "S0", "S1"});
    }
    zel_test::TablesState state() {
        return zel_test::tables_state({"psi_nagl", "psi_poz", "psi_kont", "kontrahe", "stan_mag"});
    }
    std::string file;
};

TEST_F(OrderKilled, AtEveryPointTheOrderIsWhollyThereOrAbsent) {
    const zel_test::TablesState before = state();
    std::vector<zel_test::TablesState> left;
    zel_test::TablesState after;
    bool finished = false;
    zel_test::KillRounds rounds(
        [](int n) { pepsi::set_order_journal_hook(zel_test::KillAt(n)); }, 4);
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 120;
    loop.child = [&](int n) {
        open_register();
        platform::Seam<bool(const std::string&, const std::string&, std::string&)>::StandIn form{
            pepsi::new_customer_form,
            [](const std::string&, const std::string&, std::string& skrot) {
                skrot = "NOWY";
                return true;
            }};
        rounds.arm(n);
        return pepsi::read_order_file(file, "PSI_ZAM.TXT");
    };
    loop.check = [&](const zel_test::KillRun& run) {
        db::areas().close_all();
        open_register();
        // The next reading (or the register) begins with the recovery.
        ASSERT_TRUE(pepsi::recover_order_journal());
        EXPECT_FALSE(std::filesystem::exists(pepsi::order_journal_file()));
        zel_test::expect_open_tables_agree();
        if (run.killed) {
            left.push_back(state());
        } else {
            after = state();
            finished = true;
            EXPECT_EQ(count("psi_nagl"), 1u);
            EXPECT_EQ(count("psi_poz"), 2u);
        }
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 10);
    EXPECT_GE(changes, 10);
    ASSERT_TRUE(finished);
    ASSERT_NE(before, after);
    int whole = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_TRUE(left[i] == before || left[i] == after)
            << "killed run " << i + 1 << ": " << zel_test::state_difference(left[i], before)
            << " / " << zel_test::state_difference(left[i], after);
        whole += left[i] == after;
    }
    // Killed after the order was on disk whole: it stays.
    EXPECT_GE(whole, 1);
}

}  // namespace

namespace {

// The archive's move of the orders of a period, killed at every point of the order journal:
// each order is in the register or in the archive, whole, never in neither.
class ArchiveKilled : public PepsiTest {
  protected:
    void SetUp() override {
        PepsiTest::SetUp();
        platform::suite::set_no_operator_control();
        add_customer("457", "ALA", "P100");
        const std::string file = order_file(
            "PSI_ZAM.TXT",
            {"#!PEPSI", "H0;20261229;ZADP;1001;;555;0001;;14;I", "H3;P100;Sklep;00-950;Warszawa;Polna 1;2",
             "D0;PEP05;590;Pepsi;szt;24;189;23;x", "D0;PEP15;590;Pepsi;szt;12;1234;23;x", "S0",
             "H0;20261230;ZADP;1002;;555;0001;;14;I", "H3;P100;Sklep;00-950;Warszawa;Polna 1;2",
             "D0;PEP05;590;Pepsi;szt;1;189;23;x", "S0", "S1"});
        ASSERT_TRUE(pepsi::read_order_file(file, "PSI_ZAM.TXT"));
        ASSERT_TRUE(pepsi::psi_arch_zrob(folder_));
    }
    void open_archive() {
        for (const char* t : {"AR_PSI_N", "AR_PSI_P"})
            ASSERT_TRUE(db::_open_local(platform::fs::map_path(folder_), std::string(t) + ".DBF",
                                        t, "S"));
    }
    // Where each order's records are: the register's and the archive's headers and lines.
    std::vector<size_t> where() {
        return {count("psi_nagl"), count("psi_poz"), count("ar_psi_n"), count("ar_psi_p")};
    }
};

TEST_F(ArchiveKilled, AtEveryPointEachOrderIsWhollyInOneOfTheTables) {
    zel_test::KillRounds rounds(
        [](int n) { pepsi::set_order_journal_hook(zel_test::KillAt(n)); }, 4);
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 80;
    loop.child = [&](int n) {
        open_register();
        // The question, the period proposed, the closing message.
        keys().key(platform::term::K_ENTER).key(platform::term::K_CTRL_W).key(
            platform::term::K_ENTER);
        rounds.arm(n);
        return pepsi::doki2arch();
    };
    std::vector<std::vector<size_t>> left;
    loop.check = [&](const zel_test::KillRun& run) {
        db::areas().close_all();
        open_register();
        open_archive();
        ASSERT_TRUE(pepsi::recover_order_journal());
        EXPECT_FALSE(std::filesystem::exists(pepsi::order_journal_file()));
        zel_test::expect_open_tables_agree();
        if (run.killed)
            left.push_back(where());
        else
            EXPECT_EQ(where(), (std::vector<size_t>{1, 1, 1, 2}));
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 5);
    EXPECT_GE(changes, 10);
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_TRUE(left[i] == (std::vector<size_t>{2, 3, 0, 0}) ||
                    left[i] == (std::vector<size_t>{1, 1, 1, 2}))
            << "killed run " << i + 1 << ": " << ::testing::PrintToString(left[i]);
}

}  // namespace
