// The short-document header form: a receipt with its number and the gross-price rule of fiscal
// documents, and the daily statement of non-invoiced sales refused for a posted day or taken
// over from the day's stored statement.
#include <gtest/gtest.h>

#include "sales/sales.h"
#include "tests/sales/header/header_fixture.h"

using namespace platform;
using header_test::HeaderTest;

namespace {

class HeaderShort : public HeaderTest {
  protected:
    void SetUp() override {
        HeaderTest::SetUp();
        editor_state(2);
        set("czy_parag", Value(true));
        set("_dokument", Value("Pa "));
        set("_czy_vat", Value(false));
        set_kind("Pa ", {{"nr_dow_os", Value(11)}});
        stand_on_kind("Pa ");
    }
    uint32_t statement(int numer, std::initializer_list<std::pair<const char*, Value>> more) {
        const uint32_t rec =
            add("naglowek", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value("Sn ")},
                             {"odnosnik", Value(" 90001")},
                             {"numer", Value(padl(std::to_string(numer), 6))},
                             {"nr_dowodu", Value("SN " + std::to_string(numer) + "/03/2024")},
                             {"data_dok", Value(make_date(2024, 3, 15))},
                             {"kontrahent", Value("     7")}});
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(rec);
        EXPECT_TRUE(db::_rec_lock());
        for (const auto& [name, value] : more) db::put_field(n, name, value);
        n.table().flush_record();
        db::_db_unlock(0);
        return rec;
    }
    void daily(double faktura) {
        set("_faktura", Value(faktura, 3, 0));
        set("czy_edycja", Value(faktura == 4));
        set("czy_parag", Value(false));
        set("_dokument", Value("Sn "));
        stand_on_kind("Sn ");
    }
};

TEST_F(HeaderShort, ReceiptGetsTheNextNumberOfItsKind) {
    std::string help;
    // Kind, date, number (the key help of the printer's number shown), margin, discount.
    keys().keys({term::K_ENTER, term::K_ENTER}).action([&] { help = screen(); });
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::n_edit_nagl(true));
    EXPECT_NE(help.find("F2-Nr paragonu wg drukarki"), std::string::npos) << help;
    EXPECT_EQ(get("_nr_dowodu").num(), 12);
    EXPECT_EQ(text("text_dowodu"), "PA 12/03/2024");
    // The number shown over the template's entry, nothing of the entry left after it.
    const std::string row = term::text_at(4, 2, 38);
    EXPECT_EQ(row, platform::padr("Nr: PA 12/03/2024", 38)) << screen();
    EXPECT_EQ(get("_data_obow").date(), make_date(2024, 3, 15));
    EXPECT_EQ(get("_data_wst").date(), make_date(2024, 3, 15));
    EXPECT_EQ(get("_data_zakl").date(), make_date(2024, 3, 15));
    EXPECT_FALSE(get("pierw_raz").log());
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(HeaderShort, NetPricedFiscalKindOffersGrossPrices) {
    set_kind("Pa ", {{"bru_net", Value(2)}});
    stand_on_kind("Pa ");
    std::string shown;
    keys().keys({term::K_ENTER, term::K_ENTER}).action([&] { shown = screen(); });
    keys().key(term::K_ENTER);  // yes preselected
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::n_edit_nagl(true));
    EXPECT_NE(shown.find("Dokument fiskalny powinien być wystawiany w cenach BRUTTO !"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(get("_czy_vat").log());
    // Answering no keeps net prices.
    set("_nr_dowodu", Value(0.0, 10, 0));
    keys().keys({term::K_ENTER, term::K_ENTER}).type("N");
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::n_edit_nagl(false));
    EXPECT_TRUE(get("_czy_vat").log());
}

TEST_F(HeaderShort, CashRegisterDocumentAsksNoQuestions) {
    set("czy_parag", Value(false));
    set("czy_kasa", Value(true));
    // A cash-register sale that is no receipt takes the kinds of the cash register.
    set_kind("Pa ", {{"fiskalny", Value("2")}});
    stand_on_kind("Pa ");
    set("_data_dost", Value(Date()));
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::n_edit_nagl(true));
    EXPECT_EQ(get("_data_dost").date(), make_date(2024, 3, 15));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(HeaderShort, DailyStatementOfAPostedDayIsRefused) {
    daily(2);
    // The day's statement in gross prices, as the parameter proposes: no note on the price kind.
    statement(3, {{"do_vat", Value(1)}, {"od_brutta", Value(true)}});
    std::string shown;
    // Date, margin; the note; the date again, left with Esc and the cancellation confirmed.
    keys().keys({term::K_ENTER, term::K_ENTER}).action([&] { shown = screen(); });
    keys().keys({term::K_ENTER, term::K_ESC, term::K_ENTER});
    EXPECT_FALSE(sales::n_edit_nagl(true));
    EXPECT_NE(shown.find("zostało przesłane do modułu VAT."), std::string::npos) << shown;
}

TEST_F(HeaderShort, EditingADayWithoutStatementAsksTheDateAgain) {
    daily(4);
    std::string shown;
    keys().keys({term::K_ENTER, term::K_ENTER}).action([&] { shown = screen(); });
    keys().keys({term::K_ENTER, term::K_ESC, term::K_ENTER});
    EXPECT_FALSE(sales::n_edit_nagl(true));
    EXPECT_NE(shown.find("Nie wprowadzono jeszcze pozycji na ten dzień !"), std::string::npos)
        << shown;
}

TEST_F(HeaderShort, EditingADayTakesItsStatementOver) {
    daily(4);
    statement(6, {{"bon_proc", Value(3.0)},
                  {"wartosc", Value(100.0)},
                  {"kw_podatku", Value(23.0)},
                  {"od_brutta", Value(true)},
                  {"czy_zaop", Value("T")},
                  {"waluta", Value(std::string("PL") + '\0')}});
    set("global_wart", Value(1.0));
    keys().keys({term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::n_edit_nagl(true));
    EXPECT_EQ(get("_nr_dowodu").num(), 6);
    EXPECT_EQ(text("text_dowodu"), "SN 6/03/2024");
    EXPECT_EQ(text("_kontrahent"), "     7");
    EXPECT_EQ(text("_odnosnik"), " 90001");
    EXPECT_EQ(get("_waluta").str(), "PL ");
    EXPECT_EQ(get("_bon_proc").num(), 3);
    EXPECT_TRUE(get("_czy_narzut").log());
    EXPECT_FALSE(get("_czy_vat").log());
    EXPECT_DOUBLE_EQ(get("global_wart").num(), 101);
    EXPECT_DOUBLE_EQ(get("global_podat").num(), 23);
    EXPECT_EQ(text("_uwagi"), "");
}

}  // namespace

namespace {

TEST_F(HeaderShort, ReentryWithoutDeliveryDateKeepsItEmpty) {
    set("_data_dost", Value(Date()));
    set("_nr_dowodu", Value(3.0, 10, 0));
    set("_dostawa", Value(0));
    // Kind, date, number, margin, discount.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::n_edit_nagl(false));
    EXPECT_TRUE(get("_data_dost").date().empty());
    EXPECT_EQ(get("_data_obow").date(), make_date(2024, 3, 15));
    EXPECT_EQ(get("_nr_dowodu").num(), 3);
}

TEST_F(HeaderShort, SimpleModeOnlyShowsTheHints) {
    set("sp_prosto", Value(true));
    set("_czy_narzut", Value(true));
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::n_edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(get("_czy_narzut").log());
    EXPECT_NE(screen().find("Czy podpowiedź ceny z narzutem ? Tak"), std::string::npos) << screen();
}

}  // namespace

namespace {

// A cash register's day of sales: the session's kind "Ok " is one of the branch's kinds and the
// header is accepted; on a branch without it the operator leaves the header with Esc and
// nothing of the read lines is lost or stored.
class HeaderRegisterSale : public HeaderShort {
  protected:
    void SetUp() override {
        HeaderShort::SetUp();
        set("czy_parag", Value(false));
        set("czy_kasa", Value(true));
        set("_dokument", Value("Ok "));
        set("_data_dost", Value(Date()));
        // A line read from the register, as the read leaves it in the work table.
        add("tymczas", {{"plu_z_kas", Value("       5")},
                        {"ilosc", Value(2.0)},
                        {"wart_brut", Value(20.0)},
                        {"material", Value("A000005")},
                        {"magazyn", Value(1)}});
    }
};

TEST_F(HeaderRegisterSale, TheRegistersKindIsOneOfTheBranchsKinds) {
    stand_on_kind("Ok ");
    std::string shown;
    keys().keys({term::K_ENTER, term::K_ENTER}).action([&] { shown = screen(); });
    keys().key(term::K_ENTER);
    EXPECT_TRUE(sales::n_edit_nagl(true));
    EXPECT_EQ(get("_dokument").str(), "Ok ");
    EXPECT_EQ(text("text_dowodu"), "OK 1/03/2024");
    EXPECT_NE(shown.find("Sprzedaż z kasy"), std::string::npos) << shown;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(HeaderRegisterSale, AKindNotInTheBranchLetsTheOperatorOut) {
    // The branch has no kind of a register's sale: neither "Ok " nor the van's report of
    // receipts "Os " is a fiscal kind there.
    set_kind("Ok ", {{"fiskalny", Value("0")}});
    set_kind("Os ", {{"fiskalny", Value("0")}});
    stand_on_kind("Ok ");
    struct Case {
        const char* what;
        std::vector<int> keys;
    } cases[] = {
        {"Esc at the kind", {term::K_ESC, term::K_ENTER}},
        {"Enter, the empty list's note, then Esc",
         {term::K_ENTER, term::K_ENTER, term::K_ESC, term::K_ENTER}},
    };
    const uint32_t docs = area("naglowek").table().record_count();
    for (const Case& c : cases) {
        for (int k : c.keys) keys().key(k);
        EXPECT_FALSE(sales::n_edit_nagl(true)) << c.what;
        EXPECT_EQ(keys().pending(), 0u) << c.what;
        EXPECT_EQ(area("naglowek").table().record_count(), docs) << c.what;
    }
}

// A kind's name as long as the kinds register holds it stops before the date: its first 20
// letters (a Polish letter counted as one) from column 15, column 35 blank, "Data" at 36.
TEST_F(HeaderRegisterSale, ALongKindNameStopsBeforeTheDate) {
    set_kind("Ok ", {{"nazwa_dok", Value("Sprzedax` z kasy fiskalnej nr 2 sklepu 1")}});
    stand_on_kind("Ok ");
    std::string row;
    keys().keys({term::K_ENTER}).action([&] { row = term::text_at(3, 15, 25); });
    keys().keys({term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::n_edit_nagl(true));
    EXPECT_EQ(row, "Sprzedaż z kasy fisk Data");
}

}  // namespace

namespace {

// A statement of a day posted anywhere closes the day: booked (a ledger position or a mark of
// finance-accounting), passed to the VAT register or to the cash module.
TEST_F(HeaderShort, EveryPostingOfTheDaysStatementClosesTheDay) {
    const struct {
        const char* field;
        const char* text;
    } cases[] = {{"lp", "zostało zaksiegowane."},
                 {"do_fk", "zostało zaksiegowane."},
                 {"do_vat", "zostało przesłane do modułu VAT."},
                 {"do_kasy", "zostało przesłane do kasy."}};
    daily(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const uint32_t rec = statement(3, {{c.field, Value(1)}, {"od_brutta", Value(true)}});
        std::string shown;
        keys().keys({term::K_ENTER, term::K_ENTER}).action([&] { shown = screen(); });
        keys().keys({term::K_ENTER, term::K_ESC, term::K_ENTER});
        EXPECT_FALSE(sales::n_edit_nagl(true));
        EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
        EXPECT_NE(shown.find("Nie można już wprowadzać pozycji na ten dzień !"), std::string::npos)
            << shown;
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(rec);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "dokument", Value("Xx "));  // no longer the day's statement
        n.table().flush_record();
        db::_db_unlock(0);
    }
}

// The delivery date a receipt's kind gives reaches the lines already entered.
TEST_F(HeaderShort, ReceiptsDeliveryDateReachesTheLines) {
    set_kind("Pa ", {{"dostawa", Value(0)}});
    stand_on_kind("Pa ");
    set("_data_dost", Value(Date()));
    const uint32_t line = item("T1", 1, 10, "S");
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::n_edit_nagl(true));
    EXPECT_EQ(get("_data_dost").date(), make_date(2024, 3, 15));
    area("tymczas").go_to(line);
    EXPECT_EQ(db::field_value(area("tymczas"), "data_dost").date(), make_date(2024, 3, 15));
}

}  // namespace

namespace {

// The first entry of a receipt's header takes the kind's price kind as its reference: lines
// already there are not converted and nothing is asked about them.
TEST_F(HeaderShort, FirstEntryTakesTheKindsPriceKindWithoutAQuestion) {
    set_kind("Pa ", {{"bru_net", Value(3)}});
    stand_on_kind("Pa ");
    set("_czy_vat", Value(true));
    set("pierw_raz", Value(true));
    const uint32_t line = item("T1", 1, 10, "S");
    std::string shown;
    // Kind, date, number, margin, discount.
    keys().keys({term::K_ENTER, term::K_ENTER}).action([&] { shown = screen(); });
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::n_edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(shown.find("Chcesz zmienić sposób obliczania cen ?"), std::string::npos) << shown;
    EXPECT_FALSE(get("_czy_vat").log());
    EXPECT_FALSE(get("pierw_raz").log());
    EXPECT_DOUBLE_EQ(item_num(line, "cena_sp"), 10);
}

}  // namespace
