// The bank account an exported document carries: the first filled-in one of the party's, or
// one picked from a list when the setting says so, and in a selection run an answer kept for
// the rest of the run (the branch's account in the XML formats, the branch's bank and each
// customer's bank in the PC-Market file).
#include <gtest/gtest.h>

#include "exchange/edi/edi_export.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using export_test::ExportTest;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;

class BankChoice : public ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        if (HasFatalFailure()) return;
        db::WorkArea& z = area("zaklad");
        z.set_order(1);
        ASSERT_TRUE(z.seek(Value("00011")));
        // The branch: accounts in konto2 and konto5 only.
        for (const char* f : {"bank", "konto", "konto1", "konto3", "konto4"})
            put("zaklad", f, Value(""));
        put("zaklad", "konto2", Value("22 2222 2222"));
        put("zaklad", "konto5", Value("55 5555 5555"));
        // The customer of document 1: three banks, the second without its account.
        stand_on("1");
        db::WorkArea& k = area("kontrahe");
        k.set_order(1);
        ASSERT_TRUE(k.seek(Value("0001" + db::field_text(area("naglowek"), "kontrahent"))));
        for (int i = 0; i <= 8; ++i) {
            const std::string n = i == 0 ? "" : std::to_string(i);
            put("kontrahe", ("bank" + n).c_str(), Value(""));
            put("kontrahe", ("konto" + n).c_str(), Value(""));
        }
        put("kontrahe", "bank1", Value("Bank Pierwszy"));
        put("kontrahe", "konto1", Value("11 1111 1111"));
        put("kontrahe", "bank2", Value("Bank Bez Konta"));
        put("kontrahe", "bank4", Value("Bank Czwarty"));
        put("kontrahe", "konto4", Value("44 4444 4444"));
        customer = db::field_text(k, "kontrahent");
        skrot = platform::alltrim(db::field_text(k, "skrot"));
    }
    // The run memory as the selection driver declares it.
    void run_memory(platform::memvar::PrivateScope& scope) {
        scope.declare("_xml_konto", Value(""));
        scope.declare("_xml_kontk", Value::array());
        scope.declare("_pcm_konto", Value::array({Value(""), Value("")}));
        scope.declare("_pcm_kontk",
                      Value::array({Value::array({Value(""), Value(""), Value("")})}));
    }
    static std::vector<std::string> pair_of(const Value& v) {
        return {v.arr().at(0).str(), v.arr().at(1).str()};
    }
    // The screen, kept when the script reaches this point.
    void look(std::string& into) {
        keys().action([&into] { into = term::screen_text(); });
    }
    std::string customer, skrot;
};

TEST_F(BankChoice, TheBranchsAccountIsTheFirstFilledOrThePickedOne) {
    struct Case {
        double setting;
        std::vector<int> keys;
        const char* account;
    };
    const Case cases[] = {
        {1, {}, "22 2222 2222"},
        {2, {term::K_DOWN, term::K_ENTER}, "55 5555 5555"},
        {2, {term::K_ENTER}, "22 2222 2222"},
        {2, {term::K_DOWN, term::K_ESC}, "22 2222 2222"},  // Esc: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + "/" + std::to_string(c.keys.size()));
        mv::assign("xml_konto", Value(c.setting));
        std::string shown;
        if (!c.keys.empty()) look(shown);
        for (int k : c.keys) keys().key(k);
        EXPECT_EQ(exchange::ustal_konto("zaklad", "zakl`adu", false), c.account);
        // After the save no question follows the list.
        EXPECT_EQ(keys().pending(), 0u);
        if (!c.keys.empty()) {
            EXPECT_NE(shown.find("Wybierz konto zakładu"), std::string::npos) << shown;
            EXPECT_LT(shown.find("22 2222 2222"), shown.find("55 5555 5555"));
        }
    }
    // One account alone: no list even with the setting 2; none: empty.
    put("zaklad", "konto5", Value(""));
    EXPECT_EQ(exchange::ustal_konto("zaklad", "zakl`adu", false), "22 2222 2222");
    put("zaklad", "konto2", Value(""));
    EXPECT_EQ(exchange::ustal_konto("zaklad", "zakl`adu", false), "");
    EXPECT_EQ(keys().pending(), 0u);
}

// In a selection run "Tak" keeps the account for every later document, without a list; "Nie"
// keeps nothing and the next document is asked again.
TEST_F(BankChoice, AnAccountConfirmedInARunServesTheRestOfIt) {
    mv::assign("xml_konto", Value(2));
    {
        platform::memvar::PrivateScope scope;
        run_memory(scope);
        std::string question;
        keys().keys({term::K_DOWN, term::K_ENTER});
        look(question);
        keys().key(term::K_ENTER);  // "Tak"
        EXPECT_EQ(exchange::ustal_konto("zaklad", "zakl`adu", true), "55 5555 5555");
        EXPECT_NE(question.find("Czy użyć go dla wszystkich przetwarzanych dokumentów ?"),
                  std::string::npos)
            << question;
        EXPECT_NE(question.find("Wybrałeś dla zakładu numer konta:"), std::string::npos);
        EXPECT_EQ(mv::text("_xml_konto"), "55 5555 5555");
        EXPECT_EQ(exchange::ustal_konto("zaklad", "zakl`adu", true), "55 5555 5555");
        EXPECT_EQ(keys().pending(), 0u);
    }
    {
        platform::memvar::PrivateScope scope;
        run_memory(scope);
        keys().keys({term::K_DOWN, term::K_ENTER, term::K_RIGHT, term::K_ENTER});  // "Nie"
        EXPECT_EQ(exchange::ustal_konto("zaklad", "zakl`adu", true), "55 5555 5555");
        EXPECT_EQ(mv::text("_xml_konto"), "");
        keys().keys({term::K_ENTER, term::K_RIGHT, term::K_ENTER});
        EXPECT_EQ(exchange::ustal_konto("zaklad", "zakl`adu", true), "22 2222 2222");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The 2011 format asks each document for the customer's account and then for the branch's. In a
// run an account kept for one party serves that party only: the branch's bank never receives the
// customer's account, a later customer never receives an earlier one's.
TEST_F(BankChoice, AnAccountKeptInARunServesOnlyItsOwnParty) {
    mv::assign("xml_konto", Value(2));
    platform::memvar::PrivateScope scope;
    run_memory(scope);
    // The customer's second account, kept ("Tak").
    keys().keys({term::K_DOWN, term::K_ENTER, term::K_ENTER});
    EXPECT_EQ(exchange::ustal_konto("kontrahe", "kontrahenta", true), "44 4444 4444");
    EXPECT_EQ(keys().pending(), 0u);
    // The branch is asked for its own: its second account, kept.
    std::string shown;
    look(shown);
    keys().keys({term::K_DOWN, term::K_ENTER, term::K_ENTER});
    EXPECT_EQ(exchange::ustal_konto("zaklad", "zakl`adu", true), "55 5555 5555");
    EXPECT_NE(shown.find("Wybierz konto zakładu"), std::string::npos) << shown;
    EXPECT_EQ(keys().pending(), 0u);
    // The customer's next document: both kept, nothing asked.
    EXPECT_EQ(exchange::ustal_konto("kontrahe", "kontrahenta", true), "44 4444 4444");
    EXPECT_EQ(exchange::ustal_konto("zaklad", "zakl`adu", true), "55 5555 5555");
    // A document of another customer: that customer is asked (its first account, not kept).
    put("naglowek", "kontrahent", Value("999999"));
    keys().keys({term::K_ENTER, term::K_RIGHT, term::K_ENTER});
    EXPECT_EQ(exchange::ustal_konto("kontrahe", "kontrahenta", true), "11 1111 1111");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(exchange::ustal_konto("zaklad", "zakl`adu", true), "55 5555 5555");
    put("naglowek", "kontrahent", Value(customer));
    EXPECT_EQ(exchange::ustal_konto("kontrahe", "kontrahenta", true), "44 4444 4444");
}

// The customer's banks in the PC-Market file: pairs with a bank name or an account, in their
// order; with the setting 1 the first; picked from the list of bank names with the setting 2,
// a name without its account coming back with an empty account.
TEST_F(BankChoice, TheCustomersBankIsTheFirstPairOrThePickedOne) {
    mv::assign("pcm_kontok", Value(1));
    EXPECT_EQ(pair_of(exchange::ustal_bank("kontrahe", false)),
              (std::vector<std::string>{"Bank Pierwszy", "11 1111 1111"}));
    mv::assign("pcm_kontok", Value(2));
    std::string shown;
    keys().key(term::K_DOWN);
    look(shown);
    keys().key(term::K_ENTER);
    EXPECT_EQ(pair_of(exchange::ustal_bank("kontrahe", false)),
              (std::vector<std::string>{"Bank Bez Konta", ""}));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Kontrahent: " + skrot + ", wybierz bank"), std::string::npos) << shown;
    EXPECT_NE(shown.find("F2-Konto banku"), std::string::npos) << shown;
    const size_t a = shown.find("Bank Pierwszy"), b = shown.find("Bank Bez Konta"),
                 c = shown.find("Bank Czwarty");
    ASSERT_NE(c, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // No bank at all: two empty texts, nothing asked.
    for (const char* f : {"bank1", "konto1", "bank2", "bank4", "konto4"})
        put("kontrahe", f, Value(""));
    EXPECT_EQ(pair_of(exchange::ustal_bank("kontrahe", false)), (std::vector<std::string>{"", ""}));
}

// F2 on the third bank shows its account in a window of rows 13 to 16 under the bank's name;
// any key brings the list back on that bank.
TEST_F(BankChoice, F2ShowsTheAccountOfTheHighlightedBank) {
    mv::assign("pcm_kontok", Value(2));
    std::vector<std::string> shown;
    std::string label, account, list_again;
    keys().keys({term::K_DOWN, term::K_DOWN, term::K_F2});
    keys().action([&] {
        shown = term::screen_lines();
        label = term::text_at(15, 9, 7);
        account = term::text_at(15, 16, 12);
    });
    keys().key(' ');
    keys().action([&list_again] { list_again = term::screen_text(); });
    keys().key(term::K_ENTER);
    EXPECT_EQ(pair_of(exchange::ustal_bank("kontrahe", false)),
              (std::vector<std::string>{"Bank Czwarty", "44 4444 4444"}));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_GE(shown.size(), 17u);
    EXPECT_NE(shown[13].find("Bank: Bank Czwarty"), std::string::npos) << shown[13];
    EXPECT_EQ(label, "Konto: ");
    EXPECT_EQ(account, "44 4444 4444");
    std::string all;
    for (const std::string& l : shown) all += l + "\n";
    EXPECT_NE(all.find("Naciśnij dowolny klawisz ..."), std::string::npos) << all;
    // The window gone, the list back (Enter then takes the bank still highlighted).
    EXPECT_EQ(list_again.find("Konto: 44"), std::string::npos) << list_again;
    EXPECT_NE(list_again.find("Bank Czwarty"), std::string::npos);
}

// A customer's bank confirmed in a run serves that customer's later documents without a list;
// the question keeps its letters ("użyć").
TEST_F(BankChoice, ACustomersBankConfirmedInARunServesItsLaterDocuments) {
    mv::assign("pcm_kontok", Value(2));
    platform::memvar::PrivateScope scope;
    run_memory(scope);
    EXPECT_EQ(exchange::bank_domyslny(), 0);
    std::string question;
    keys().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    look(question);
    keys().key(term::K_ENTER);  // "Tak"
    EXPECT_EQ(pair_of(exchange::ustal_bank("kontrahe", true)),
              (std::vector<std::string>{"Bank Czwarty", "44 4444 4444"}));
    EXPECT_NE(question.find("Chcesz go użyć dla pozostałych przetwarzanych dokumentów ?"),
              std::string::npos)
        << question;
    EXPECT_NE(question.find("Wybrałeś dla kontrahenta: " + skrot + " konto:"), std::string::npos);
    // The run's first entry took the customer.
    const Value& k = *mv::find("_pcm_kontk");
    ASSERT_EQ(k.arr().size(), 1u);
    EXPECT_EQ(k.arr()[0].arr().at(0).str(), customer);
    EXPECT_EQ(k.arr()[0].arr().at(1).str(), "Bank Czwarty");
    EXPECT_EQ(exchange::bank_domyslny(), 1);
    EXPECT_EQ(pair_of(exchange::ustal_bank("kontrahe", true)),
              (std::vector<std::string>{"Bank Czwarty", "44 4444 4444"}));
    EXPECT_EQ(keys().pending(), 0u);
    // Another customer of the run is asked; its "Tak" appends an entry of its own.
    put("naglowek", "kontrahent", Value("999999"));
    EXPECT_EQ(exchange::bank_domyslny(), 0);
    keys().keys({term::K_ENTER, term::K_ENTER});
    EXPECT_EQ(pair_of(exchange::ustal_bank("kontrahe", true)),
              (std::vector<std::string>{"Bank Pierwszy", "11 1111 1111"}));
    ASSERT_EQ(mv::find("_pcm_kontk")->arr().size(), 2u);
    EXPECT_EQ(mv::find("_pcm_kontk")->arr()[1].arr().at(0).str(), "999999");
    EXPECT_EQ(exchange::bank_domyslny(), 2);
}

// The branch's bank confirmed in a run serves every later document.
TEST_F(BankChoice, TheBranchsBankConfirmedInARunServesEveryDocument) {
    put("zaklad", "bank", Value("Bank Oddzialu"));
    put("zaklad", "konto", Value("00 0000 0000"));
    mv::assign("pcm_konto", Value(2));
    platform::memvar::PrivateScope scope;
    run_memory(scope);
    std::string shown;
    look(shown);
    keys().keys({term::K_DOWN, term::K_ENTER, term::K_ENTER});
    EXPECT_EQ(pair_of(exchange::ustal_bank("zaklad", true)),
              (std::vector<std::string>{"", "22 2222 2222"}));
    EXPECT_NE(shown.find("Wybierz bank zakładu"), std::string::npos) << shown;
    EXPECT_EQ(pair_of(*mv::find("_pcm_konto")), (std::vector<std::string>{"", "22 2222 2222"}));
    EXPECT_EQ(pair_of(exchange::ustal_bank("zaklad", true)),
              (std::vector<std::string>{"", "22 2222 2222"}));
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
