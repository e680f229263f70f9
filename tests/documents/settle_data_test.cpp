#include "documents/settle_data.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "posting_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

class SettleData : public PostingTest {
  protected:
    void customer(const char* code, double term) {
        add("kontrahe",
            {{"przeds", Value("0001")}, {"kontrahent", Value(code)}, {"termin_pla", Value(term)}});
    }
};

TEST_F(SettleData, PaymentTermBySetting) {
    customer("000001", 0);
    customer("000002", 30);
    set("sp_data", Value(14));
    struct Case {
        int setting;
        const char* kontr;
        double want;
    } cases[] = {{1, "000002", 14}, {2, "000002", 30}, {2, "000001", 0}, {3, "000001", 14},
                 {3, "000002", 30}, {3, "999999", 14}, {2, "999999", 0}};
    db::WorkArea& k = area("kontrahe");
    ASSERT_TRUE(seek("kontrahe", "0001000002"));
    const uint32_t here = k.recno();
    for (const Case& c : cases) {
        set("sp_term_pl", Value(c.setting));
        EXPECT_EQ(documents::term_plat(Value(c.kontr)), c.want) << c.setting << c.kontr;
        EXPECT_EQ(k.recno(), here);  // the customer table's position is kept
    }
    set("sp_term_pl", Value(2));
    EXPECT_EQ(documents::term_plat(), 30);  // the current customer
    db::areas().close(k.number());
    set("sp_term_pl", Value(3));
    EXPECT_EQ(documents::term_plat(Value("000002")), 14);  // table closed
}

TEST_F(SettleData, WindowProposesAndEscKeepsTheProposal) {
    set("pik_data", Value(make_date(2024, 4, 10)));
    set("sp_term_pl", Value(1));
    set("sp_data", Value(14));
    set("p_query", Value(1));
    Value d_plat = Value(Date{}), forma = Value(padr("GOTOWKA", 30));
    documents::SettleData s;
    s.no_empty = Value(true);
    s.czy_sprzed = Value(true);
    s.d_dok = Value(make_date(2024, 3, 20));
    s.d_plat = &d_plat;
    s.forma_zapl = &forma;
    s.dok_info = Value("Fa ");
    s.nr_dok_info = Value("FA 1/03/2024");
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    documents::add_rozrach(s);
    // Dated 20 March, typed in April: the term of 14 days counts from the document's date.
    EXPECT_EQ(d_plat.date(), make_date(2024, 4, 3));
    EXPECT_NE(shot.text.find("Informacje dla rozrachunków"), std::string::npos);
    EXPECT_NE(shot.text.find("03.04.2024"), std::string::npos);
    // A sale whose given date is before the document date gets the document date.
    d_plat = Value(make_date(2024, 3, 1));
    keys().key(term::K_CTRL_W);
    documents::add_rozrach(s);
    EXPECT_EQ(d_plat.date(), make_date(2024, 3, 20));
    EXPECT_EQ(keys().pending(), 0u);
}

// F8 on the payment-date field: the chosen form goes into the form field, the date stays a date
// and the window is confirmed with it.
TEST_F(SettleData, PaymentFormListFillsTheFormFieldFromTheDateField) {
    set("pik_data", Value(make_date(2024, 4, 10)));
    set("sp_term_pl", Value(1));
    set("sp_data", Value(14));
    set("p_query", Value(1));
    Value d_plat = Value(make_date(2024, 5, 4)), forma = Value(padr("GOTOWKA", 30));
    documents::SettleData s;
    s.no_empty = Value(true);
    s.czy_sprzed = Value(true);
    s.d_dok = Value(make_date(2024, 3, 20));
    s.d_plat = &d_plat;
    s.forma_zapl = &forma;
    s.dok_info = Value("Fa ");
    s.nr_dok_info = Value("FA 1/03/2024");
    ScreenShot shot;
    keys()
        .key(term::K_F8)
        .key(term::K_DOWN)
        .key(term::K_ENTER)
        .action(shot.take())
        .key(term::K_CTRL_W);
    documents::add_rozrach(s);
    ASSERT_TRUE(d_plat.is_date());
    EXPECT_EQ(d_plat.date(), make_date(2024, 5, 4));
    EXPECT_EQ(forma.as_str(), padr("Przelew", 30));
    EXPECT_NE(shot.text.find("04.05.2024"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// Cash chosen from the list is put into the form field in Polish letters, as the list shows it
// and as the header stores it, never in the program's backtick notation of its texts.
TEST_F(SettleData, TheChosenFormIsKeptInPolishLetters) {
    set("pik_data", Value(make_date(2024, 4, 10)));
    set("p_query", Value(1));
    Value d_plat = Value(make_date(2024, 5, 4)), forma = Value(padr("", 30));
    documents::SettleData s;
    s.no_empty = Value(true);
    s.czy_sprzed = Value(true);
    s.d_dok = Value(make_date(2024, 3, 20));
    s.d_plat = &d_plat;
    s.forma_zapl = &forma;
    s.dok_info = Value("Fa ");
    s.nr_dok_info = Value("FA 1/03/2024");
    ScreenShot shot;
    keys().key(term::K_F8).key(term::K_ENTER).action(shot.take()).key(term::K_CTRL_W);
    documents::add_rozrach(s);
    // "Gotówka" in code page 852: the letter ó is the byte 0xA2.
    EXPECT_EQ(forma.as_str(), padr("Got\xA2wka", 30));
    EXPECT_NE(shot.text.find("Gotówka"), std::string::npos) << shot.text;
    EXPECT_EQ(shot.text.find("Goto`wka"), std::string::npos) << shot.text;
}

// Esc with questions on says what leaving the window keeps (the payment date it holds, or none)
// and asks whether to go back to it: "Tak" goes back to its fields, "Nie" leaves it with the
// date as it was before the field being typed in.
TEST_F(SettleData, EscSaysWhatLeavingKeepsAndAsksWhetherToGoBack) {
    set("p_query", Value(3));
    const struct {
        const char* name;
        Date given;        // the payment date given (none: nothing to propose it from)
        const char* said;  // the line above the question
        bool back;         // "Tak": back to the window, a new date typed and confirmed
        Date kept;
    } cases[] = {
        {"left", make_date(2024, 5, 4), "Wyjście z okna zostawi datę płatności 04.05.2024.", false,
         make_date(2024, 5, 4)},
        {"back", make_date(2024, 5, 4), "Wyjście z okna zostawi datę płatności 04.05.2024.", true,
         make_date(2024, 6, 7)},
        {"no date", Date{}, "Wyjście z okna zostawi dokument bez daty płatności.", false, Date{}},
    };
    for (const auto& c : cases) {
        // Without a document date and a working date no date is proposed.
        set("pik_data", Value(c.given.empty() ? Date{} : make_date(2024, 4, 10)));
        Value d_plat = Value(c.given), forma = Value(padr("Przelew", 30));
        documents::SettleData s;
        s.czy_sprzed = Value(true);
        s.d_dok = Value(c.given.empty() ? Date{} : make_date(2024, 3, 20));
        s.d_plat = &d_plat;
        s.forma_zapl = &forma;
        ScreenShot shot;
        // A new date typed over the field and dropped by Esc.
        keys().type("01062024").key(term::K_ESC).action(shot.take());
        if (c.back)
            keys().key('T').type("07062024").key(term::K_CTRL_W);
        else
            keys().key('N');
        documents::add_rozrach(s);
        EXPECT_NE(shot.text.find(c.said), std::string::npos) << c.name << "\n" << shot.text;
        EXPECT_NE(shot.text.find("Czy wrócić do informacji dla rozrachunków ?"), std::string::npos)
            << c.name << "\n"
            << shot.text;
        EXPECT_EQ(d_plat.is_date() ? d_plat.date().jd : 0, c.kept.jd) << c.name;
        EXPECT_EQ(keys().pending(), 0u) << c.name;
    }
}

}  // namespace
