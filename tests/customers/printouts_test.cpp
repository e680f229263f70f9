// The blocked-NIP list (its lines written to a file as the viewer shows them), the customer
// list through the report generator, and the account screens' refusals.
#include <gtest/gtest.h>

#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/nip.h"
#include "platform/text/polish.h"
#include "platform/toolkit/print_dev.h"
#include "tests/customers/customer_fixture.h"

using namespace platform;

namespace {

using customers_test::CustomerTest;

// Drives the customer printouts and account screens from start to finish and checks the text they
// leave in a file or on the virtual console. Tests first store customers, blocked numbers or
// accounts, then queue the keys, and only then make the call, because that call works through the
// queued keys before it returns. The blocked-NIP tests read their list back through lines(), while
// the account tests photograph the screen in the middle of the key script. Work areas, the chosen
// customer kind and the memory variables are shared state, so several tests also check that a call
// put them back.
class Printouts : public CustomerTest {
  protected:
    // Splits at each CR LF and keeps what follows the last one, so n breaks give n + 1 elements
    // and an empty file gives one empty string. The fixed indexes in the tests rely on blank lines
    // being kept.
    std::vector<std::string> lines(const std::string& prefix = "") {
        const std::string path = dir + "/lista.txt";
        EXPECT_TRUE(customers::test_nip_file(prefix, path));
        std::string all;
        EXPECT_TRUE(fs::readfile(path, all));
        std::vector<std::string> out;
        size_t from = 0;
        // Moving on by 2 steps over both characters of the break; two breaks in a row therefore
        // yield an empty element.
        for (size_t at; (at = all.find("\r\n", from)) != std::string::npos; from = at + 2)
            out.push_back(all.substr(from, at - from));
        out.push_back(all.substr(from));
        return out;
    }
    // Stores the number in the form ok_nip gives, whichever form the customer's own record holds.
    // Adding the row leaves the NIP table open, so a test that needs it closed has to close it
    // afterwards.
    void block(const std::string& nip) { add("NIP", {{"nip", Value(suite::ok_nip(nip))}}); }
};

TEST_F(Printouts, BlockedNipListNumbersOnlyTheListedCustomers) {
    const std::string a = suite::demo_nip(31), b = suite::demo_nip(32), c = suite::demo_nip(33);
    customer({1, "ALFA", "Alfa", true, a, "", 0, 0});
    customer({2, "BETA", "Beta", true, b, "", 0, 0});
    // This NIP is stored in the daj_nip form while its block goes through ok_nip, so GAMMA is
    // listed only if the comparison ignores the difference in notation.
    customer({3, "GAMMA", "Gamma", false, suite::daj_nip(c), "", 0, 0});
    customer({4, "PUSTY", "Bez NIP", true, "", "", 0, 0});
    block(a);
    block(c);
    db::_close_set("NIP");
    area("kontrahe").set_order(2);
    const std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 10u);
    EXPECT_EQ(l[0], "");  // every line begins with a line break
    EXPECT_EQ(l[1], text::_p("Wykaz kontrahento`w z zastrzex`onymi NIP-ami:"));
    EXPECT_EQ(l[3].substr(0, 6), "  Lp  ");
    // The 17 characters are the number in 6, a space and the short name in 10.
    EXPECT_EQ(l[5].substr(0, 17), "     1 ALFA      ");
    EXPECT_NE(l[5].find(suite::daj_nip(a)), std::string::npos);
    // GAMMA is the third customer but gets number 2: BETA, whose NIP is not blocked, uses up no
    // number.
    EXPECT_EQ(l[6].substr(0, 17), "     2 GAMMA     ");
    // Rows start at index 5 and the count stands at 6 plus the number of rows: 8 here for two, 7
    // for one and 6 for none in the tests below.
    EXPECT_EQ(l[8], text::_p("Liczba kontrahento`w z zastrzex`onymi NIP-ami: 2"));
    EXPECT_EQ(l[10], text::_p(tk::txt_reklama()));
    EXPECT_FALSE(db::_test_open("NIP"));  // opened for the list only
}

TEST_F(Printouts, BlockedNipListOfOneKindInItsOrder) {
    const std::string a = suite::demo_nip(41), c = suite::demo_nip(43);
    customer({1, "ALFA", "Alfa", true, a, "", 0, 0});
    // GAMMA is blocked too, so only its kind (one-time) can keep it out of the list of regular
    // customers.
    customer({3, "GAMMA", "Gamma", false, c, "", 0, 0});
    block(a);
    block(c);
    customers::set_ktora_grupa("1");
    area("kontrahe").set_order(15);  // a code order: the key is not converted
    std::vector<std::string> l = lines();
    EXPECT_EQ(l[1], text::_p("Wykaz kontrahento`w stal`ych z zastrzex`onymi NIP-ami:"));
    EXPECT_EQ(l[5].substr(0, 11), "     1 ALFA");
    EXPECT_EQ(l[7], text::_p("Liczba kontrahento`w z zastrzex`onymi NIP-ami: 1"));
    EXPECT_TRUE(db::_test_open("NIP"));  // it was open before the call
}

TEST_F(Printouts, BlockedNipListWithoutBlockedNumbers) {
    customer({1, "ALFA", "Alfa", true, suite::demo_nip(51), "", 0, 0});
    db::_close_set("NIP");
    std::vector<std::string> l = lines();
    // The size is asserted before indexing, since a shorter list would make l[6] read past the
    // end.
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[6], text::_p("Liczba kontrahento`w z zastrzex`onymi NIP-ami: 0"));
}

TEST_F(Printouts, TheCustomerListGoesThroughTheGenerator) {
    customer({1, "ALFA", "Alfa", true, suite::demo_nip(61), "N-1", 0, 0});
    customer({2, "BETA", "Beta", false, "", "", 0, 0});
    customers::set_ktora_grupa("2");
    memvar::assign("p_nazwa_p", Value("Firma 0001"));
    // F10 runs the report; the device menu: the third entry (file) and its name.
    keys().keys({term::K_F10, term::K_DOWN, term::K_DOWN, term::K_ENTER});
    keys().type("kontr.txt").key(term::K_ENTER);
    // The report and its device menu run inside this call, so the whole key script has to be
    // queued beforehand.
    customers::gg_kontrah("2");
    std::string got;
    ASSERT_TRUE(fs::readfile(
        tk::report_folder().empty() ? "kontr.txt" : tk::report_folder() + "/kontr.txt", got))
        << "no report";
    // Finding Beta shows that the report has content; without it, the absence of Alfa would also
    // hold for an empty file.
    EXPECT_NE(got.find("Beta"), std::string::npos) << got;
    EXPECT_EQ(got.find("Alfa"), std::string::npos) << got;
}

TEST_F(Printouts, SettlementsKeyAndAccountsWithoutTheModule) {
    go(customer(1, "ALFA", "Alfa"));
    customers::k_rozrach("     1");  // does nothing
    suite_test::ScreenShot shot;
    // The picture is queued ahead of Esc so that it catches the message before the key closes it.
    keys().action(shot.take()).key(term::K_ESC);
    customers::pokaz_konta();
    EXPECT_NE(shot.text.find("Kontrahent nie ma skojarzonego konta w planie kont"),
              std::string::npos)
        << shot.text;
    EXPECT_EQ(db::areas().current_area(), area("kontrahe").number());
    EXPECT_FALSE(db::_test_open("FK_KONTA"));
}

}  // namespace

namespace {

// The settlement accounts of the current customer in the working year, of the branch p_wsp
// stands in for while the list runs (p_zkld has its own value again afterwards); an account of
// another year, of the own branch or of another customer is not listed. FK_KONTA open before
// stays open on its order and record.
TEST_F(Printouts, TheSettlementAccountsOfTheWorkingYearInTheStandInBranch) {
    const uint32_t alfa = customer(1, "ALFA", "Alfa");
    customer(2, "BETA", "Beta");
    open("FK_KONTA");
    memvar::assign("pik_data", Value(make_date(2026, 5, 4)));
    const Value own_branch = memvar::value("p_zkld");
    memvar::assign("p_wsp", Value("7"));
    // Each of the last three accounts differs from the first two in one deciding field: the year,
    // the branch or the customer. A listed one therefore points to the condition that failed.
    struct Account {
        const char* zaklad;
        const char* rok;
        const char* konto;
        const char* nazwa;
        const char* kontrahent;
    } accounts[] = {{"7", "2026", "202-1", "Alfa rozrachunki", "     1"},
                    {"7", "2026", "202-2", "Alfa zaliczki", "     1"},
                    {"7", "2025", "202-3", "Alfa zeszly rok", "     1"},
                    {own_branch.str().c_str(), "2026", "202-4", "Alfa oddzial", "     1"},
                    {"7", "2026", "202-5", "Beta rozrachunki", "     2"}};
    for (const Account& a : accounts)
        add("FK_KONTA", {{"przeds", Value("0001")},
                         {"zaklad", Value(a.zaklad)},
                         {"rok", Value(a.rok)},
                         {"konto", Value(a.konto)},
                         {"nazwa", Value(a.nazwa)},
                         {"analityka", Value("T")},
                         {"kontrahent", Value(a.kontrahent)}});
    db::WorkArea& fk = area("fk_konta");
    fk.set_order(2);
    // Order and record are set after the rows are added, and record 3 is the 2025 account, which
    // the list must skip, so staying there by chance is unlikely.
    fk.go_to(3);
    go(alfa);
    suite_test::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    customers::pokaz_konta();
    memvar::assign("p_wsp", Value(""));
    EXPECT_NE(shot.text.find("Rok: 2026. Kontrahent: ALFA Alfa"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Alfa rozrachunki"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Alfa zaliczki"), std::string::npos) << shot.text;
    for (const char* other : {"Alfa zeszly rok", "Alfa oddzial", "Beta rozrachunki"})
        EXPECT_EQ(shot.text.find(other), std::string::npos) << other;
    EXPECT_EQ(memvar::value("p_zkld").str(), own_branch.str());
    EXPECT_TRUE(db::_test_open("FK_KONTA"));
    EXPECT_EQ(fk.order_number(), 2);
    EXPECT_EQ(fk.recno(), 3u);
    EXPECT_EQ(db::areas().current_area(), area("kontrahe").number());
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// The chart of accounts opened for the current customer stands on the customer's settlement
// account of the stand-in branch (Enter there renames that account, not the first one).
TEST_F(Printouts, TheChartOpensOnTheCustomersSettlementAccount) {
    go(customer(1, "ALFA", "Alfa"));
    memvar::assign("pik_data", Value(make_date(2026, 5, 4)));
    const Value own_branch = memvar::value("p_zkld");
    memvar::assign("p_wsp", Value("7"));
    open("FK_KONTA");
    // This account belongs to no customer and its number sorts before 202-1, so a chart that
    // merely opened at its top would stand here.
    add("FK_KONTA", {{"przeds", Value("0001")}, {"zaklad", Value("7")}, {"rok", Value("2026")},
                     {"konto", Value("100")}, {"nazwa", Value("Kasa glowna")}});
    add("FK_KONTA", {{"przeds", Value("0001")}, {"zaklad", Value("7")}, {"rok", Value("2026")},
                     {"konto", Value("202-1")}, {"nazwa", Value("Alfa rozrachunki")},
                     {"analityka", Value("T")}, {"kontrahent", Value("     1")}});
    // Back to ALFA, the first customer record, after the rows added to FK_KONTA.
    go(1);
    suite_test::ScreenShot shot;
    // Enter opens the renaming, the picture is taken there, and the two Esc leave first the
    // renaming and then the chart.
    keys().key(term::K_ENTER).action(shot.take()).key(term::K_ESC).key(term::K_ESC);
    customers::k_pl_kont(std::string(6, ' '), std::string(18, ' '));
    memvar::assign("p_wsp", Value(""));
    std::string renamed;
    // Only the line with the name field counts: the chart may still show the account's name
    // elsewhere on the screen, whichever account is being renamed. With no such line the string
    // stays empty and the check fails.
    for (size_t from = 0, at; (at = shot.text.find('\n', from)) != std::string::npos; from = at + 1)
        if (shot.text.substr(from, at - from).find("Nazwa:") != std::string::npos)
            renamed = shot.text.substr(from, at - from);
    EXPECT_NE(renamed.find("Alfa rozrachunki"), std::string::npos) << shot.text;
    EXPECT_EQ(memvar::value("p_zkld").str(), own_branch.str());
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
