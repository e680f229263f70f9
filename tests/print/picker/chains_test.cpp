// Chains of primary and secondary documents in the picker: row colours, the panel lines and
// the chain window's message for an ordinary document.
#include <map>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/schema.h"
#include "platform/term/keys.h"
#include "print/picker/picker.h"
#include "tests/documents/documents_fixture.h"

using namespace platform;

namespace {

// Keeps one set of sample headers per test. Each helper writes to or moves in the shared NAGLOWEK
// area, so the picker functions see whatever record and order the last call left there.
class PrinttablesChains : public docs_testing::DocsTest {
  protected:
    // The base set-up runs first, since the tables are opened on what it prepares. sp_kolory 1 is
    // the setting under which chain colours appear; RowColours later switches it to 2.
    void SetUp() override {
        DocsTest::SetUp();
        open("NAGLOWEK|DOKUMENT");
        set("sp_kolory", Value(1));
    }
    // Branch fields are fixed at "0001" and "1" because stand_on builds its key from them. The
    // number derives from the reference: "000001" gives "FV 000001". With the defaults a row is
    // unclosed, belongs to no advance chain and leaves stock unchanged.
    void header(const char* odnosnik, double wtorny, const std::string& opis, double zam_fakt = 0,
                const char* odn_poprz = "", bool czy_nic = true) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odnosnik)},
                         {"dokument", Value("FV ")},
                         {"nr_dowodu", Value(std::string("FV ") + odnosnik)},
                         {"wtorny", Value(wtorny)},
                         {"opis", Value::memo(opis)},
                         {"zam_fakt", Value(zam_fakt)},
                         {"odn_poprz", Value(odn_poprz)},
                         {"czy_nic", Value(czy_nic)},
                         {"aktualny", Value(true)}});
    }
    void stand_on(const char* odnosnik) {
        auto& n = area("naglowek");
        // The order must be chosen before the seek, which looks the key up in the active order.
        n.set_order(3);
        // The key is enterprise, branch and reference run together: "0001" + "1" + "000001" gives
        // "00011000001".
        ASSERT_TRUE(n.seek(Value(std::string("00011") + odnosnik)));
    }
};

}  // namespace

TEST_F(PrinttablesChains, RowColours) {
    header("000001", 2, "WZ 1", 1);               // closed primary
    header("000002", 1, "FV 9\r\n/\r\nPA 3");     // both primary and secondary
    header("000003", 1, "FV 9");                  // secondary
    header("000004", 2, "PA 1");                  // primary
    header("000005", 0, "");                      // ordinary
    header("000006", 0, "", 0, "    -1", false);  // chain start changing stock
    header("000007", 0, "", 0, "    -1", true);   // chain start
    header("000008", 0, "", 0, "000007", false);  // changes stock
    // The two switches are Value rather than bool so that nil can be tried as well as true and
    // false.
    struct Case {
        const char* odn;
        Value wz, zal;
        int expected;
    };
    // The same header changes colour with the switches: 000004 gives 5 when wz is true, but 1 when
    // it is false or nil. 000001 differs from it by zam_fakt 1 and gives 7; 000002 differs from
    // 000003 by the "/" part in its description and gives 6 instead of 4.
    const Case cases[] = {
        {"000001", Value(true), Value(false), 7}, {"000002", Value(true), Value(false), 6},
        {"000003", Value(true), Value(false), 4}, {"000004", Value(true), Value(false), 5},
        {"000005", Value(true), Value(false), 1}, {"000006", Value(true), Value(true), 6},
        {"000007", Value(false), Value(true), 4}, {"000008", Value(false), Value(true), 5},
        {"000004", Value(), Value(false), 1},     {"000004", Value(false), Value(false), 1},
    };
    for (const Case& c : cases) {
        // row_color1 gets only the alias, so the header has to be current before the call.
        stand_on(c.odn);
        const auto got = print::row_color1("naglowek", c.wz, c.zal);
        EXPECT_EQ(got[0], c.expected) << c.odn;
        EXPECT_EQ(got[1], 2);
    }
    set("sp_kolory", Value(2));
    // The row that gave 7 above now gives 1, even with both switches on.
    stand_on("000001");
    EXPECT_EQ(print::row_color1("naglowek", Value(true), Value(true))[0], 1);
}

TEST_F(PrinttablesChains, PanelLines) {
    // Four entries of 20 characters and one of 18 make 98 once joined. The last 40 therefore start
    // inside the third entry: "24", then the whole fourth and fifth.
    const std::string many =
        "PA 1/2024 01.03.2024\r\nPA 2/2024 02.03.2024\r\n"
        "PA 3/2024 03.03.2024\r\nPA 4/2024 04.03.2024\r\nPA 5/2024 05.03.24";
    header("000001", 2, many);
    header("000002", 1, "FV 9/2024\r\n/\r\nKOR 1/2024\r\nKOR 2");
    header("000003", 0, "  \r\n ");
    std::string base;
    ASSERT_TRUE(print::zr_tymdoki(base));
    auto& n = area("naglowek");
    n.set_order(3);
    // The copy condition tests only for the end of file, so all three headers are copied only if
    // it starts from the top.
    n.go_top();
    ASSERT_EQ(print::copy_headers([&] { return !n.eof(); }, {}), 3);
    auto& t = area("tymdoki");
    std::map<std::string, std::array<std::string, 2>> got;
    // dajwtorpier_lines takes no argument and works on the current TYMDOKI row. Keying the results
    // by reference frees the checks below from the row order.
    for (t.go_top(); !t.eof(); t.skip(1))
        got[db::field_text(t, "odnosnik")] = print::dajwtorpier_lines();
    // A primary document without the separator: its secondary documents, the last 40
    // characters with the line breaks taken out.
    std::string joined = many;
    for (size_t p; (p = joined.find("\r\n")) != std::string::npos;) joined.erase(p, 2);
    EXPECT_EQ(got["000001"][0], std::string(40, ' '));
    EXPECT_EQ(got["000001"][1], joined.substr(joined.size() - 40));
    // With the separator: the secondary line keeps its line breaks.
    EXPECT_EQ(got["000002"][0], padr("FV 9/2024", 40));
    // The line break counts towards the width: 10 + 2 + 5 characters, then 23 blanks.
    EXPECT_EQ(got["000002"][1], padr("KOR 1/2024\r\nKOR 2", 40));
    // A description of nothing but blanks and line breaks yields two blank lines, still at full
    // width.
    EXPECT_EQ(got["000003"][0], std::string(40, ' '));
    EXPECT_EQ(got["000003"][1], std::string(40, ' '));
    print::drop_tymdoki(base);
}

TEST_F(PrinttablesChains, OrdinaryDocumentHasNoChain) {
    header("000001", 0, "");
    docs_testing::ScreenShot shot;
    // Keys are queued before the call because the message waits for one: the screen is taken
    // first, then Enter closes it.
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_TRUE(print::pok_pierw_wtor(Value("000001")));
    EXPECT_NE(shot.text.find("Brak dokumentów pierwotnych i wtórnych"), std::string::npos);
    keys().action(shot.take()).key(term::K_ENTER);
    // An unknown reference also returns true; only the message tells it from a document without a
    // chain.
    EXPECT_TRUE(print::pokaz_pierwotne(Value("000099")));
    EXPECT_NE(shot.text.find("Brak dokumentu o odnośniku: 000099 !"), std::string::npos);
}

// The chain window of a secondary invoice of one receipt: the primary document above, the
// numbered secondary documents in the list, with the list's key-help line.
TEST_F(PrinttablesChains, ChainWindowListsTheSecondaryDocumentsWithItsKeyHelp) {
    ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
    const std::string date = dtoc(make_date(2024, 3, 10));
    // Unlike the fixture's header(), this takes the kind and number separately and fills in the
    // date, which the references in the descriptions repeat.
    auto chain_header = [&](const char* kind, const char* odn, const char* nr, double wtorny,
                            const std::string& opis) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value(nr)},
                         {"data_dok", Value(make_date(2024, 3, 10))},
                         {"wtorny", Value(wtorny)},
                         {"opis", Value::memo(opis)},
                         {"aktualny", Value(true)}});
    };
    // A reference is the kind, the number padded to 50 and the date. The receipt names the invoice
    // and the invoice names the receipt, so the chain can be followed from either end.
    chain_header("Pa ", "     2", "PA 1/03/2024", 2, "Fa  " + padr("FV 2/03/2024", 50) + " " + date);
    chain_header("Fa ", "     3", "FV 2/03/2024", 1, "Pa  " + padr("PA 1/03/2024", 50) + " " + date);
    docs_testing::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    // The window is asked for by the secondary invoice, yet it has to start from the receipt.
    EXPECT_TRUE(print::pok_pierw_wtor(Value("     3")));
    EXPECT_NE(shot.text.find("Pierwszy dokument pierwotny:"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Pa  PA 1/03/2024"), std::string::npos) << shot.text;
    // The invoice asked about is itself listed as number 1, since the list holds the receipt's
    // secondary documents.
    EXPECT_NE(shot.text.find(" 1. Fa  FV 2/03/2024"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Ctrl+F5-Dokumenty pierwotne"), std::string::npos) << shot.text;
}
