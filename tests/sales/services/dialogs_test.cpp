/*
 * Drives the smaller dialogs of a sales document with queued keys: the planned receipt, the
 * authorised person, the sale price choice, the cash register stock check, the corrected goods
 * check and the customer choices. Results come back along several paths, namely the return value,
 * arguments changed in place, shared memory variables and records of the work table or the
 * customer card, and the tests look at whichever apply. Several dialogs work on the current record
 * of a table, so a test positions it before the call. Keys are queued before the call as well, in
 * the order in which the windows will ask for them.
 */
#include <fstream>
#include <iterator>

#include "platform/core/dates.h"
#include "platform/fs/raport.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/sales/services/services_fixture.h"

using namespace services_testing;

namespace {

class ServicesDialogs : public ServicesTest {
  public:
    void SetUp() override {
        ServicesTest::SetUp();
        open("KONTRAHE|NAGLOWEK|DOKUMENT|STAN_MAG");
        ASSERT_TRUE(sales::przep_tymczas());
        set("_faktura", Value(1));
        set("_dokument", Value("Fa "));
        set("wtorny_paragon", Value("   "));
        set("_NIP_parag", Value("123"));
        set("_kontrahent", Value("     1"));
        set("global_wart", Value(0));
        set("global_podat", Value(0));
        set("tab_fast", Value::array(4));
        set("sp_stawki", Value(true));
        // The card starts with a person, Jan, and with its exchange mark set to K, so that tests
        // can see the person copied or replaced and the mark cleared.
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("ALFA")},
                         {"osoba", Value("Jan")},
                         {"stat_kwar", Value("K")}});
    }
};

TEST_F(ServicesDialogs, ReceiptPlannedForAGrossInvoice) {
    set("_czy_vat", Value(false));
    keys().key('T').key(term::K_ENTER);   // yes, then the first receipt kind
    // False says that no line was changed: the invoice is already priced gross. The receipt is
    // planned all the same, as the next check shows.
    EXPECT_FALSE(sales::wtor_paragon());  // nothing to convert
    EXPECT_EQ(memvar::text("wtorny_paragon"), "Pa ");
    EXPECT_EQ(memvar::text("_NIP_parag"), "");  // the printer does not print the NIP
    // Declining clears the plan.
    keys().key('N');
    // The kind planned by the first call is still set here, so this proves that a refusal wipes
    // it.
    EXPECT_FALSE(sales::wtor_paragon());
    EXPECT_EQ(memvar::text("wtorny_paragon"), "   ");
}

TEST_F(ServicesDialogs, ReceiptOfANetInvoiceSwitchesToGross) {
    line({{"material", Value("A")}, {"cena_sp", Value(100)}, {"vat_symbol", Value("S")}});
    // Three answers are needed for a net invoice: yes to the receipt, its kind, and yes to
    // switching the prices. At 23 % the line goes from 100 to 123, and true reports the change.
    keys().key('T').key(term::K_ENTER).key('T');
    EXPECT_TRUE(sales::wtor_paragon());
    EXPECT_FALSE(memvar::log("_czy_vat"));
    EXPECT_EQ(num("tymczas", 1, "cena_sp"), 123);
    // The switch refused: planned in net prices.
    set("_czy_vat", Value(true));
    // Net prices are put back first, because the earlier call turned them off. Refusing only the
    // last question leaves the price mode alone.
    keys().key('T').key(term::K_ENTER).key('N');
    EXPECT_FALSE(sales::wtor_paragon(Value(true)));
    EXPECT_TRUE(memvar::log("_czy_vat"));
}

TEST_F(ServicesDialogs, AuthorisedPersonStoredOnTheCustomerWithF2) {
    set("_osoba", Value(std::string(20, ' ')));
    set("_osoba_pr", Value(""));
    // Key -1 is F2, pressed while the name is still being edited. It stores the name on the
    // customer card, and Enter then accepts it for the document.
    keys().type("Anna").key(-1).key(term::K_ENTER);
    sales::inputosoba(true);
    EXPECT_EQ(rtrim(memvar::text("_osoba")), "Anna");
    EXPECT_EQ(rtrim(memvar::text("_osoba_pr")), "Anna");
    EXPECT_EQ(rtrim(text("kontrahe", 1, "osoba")), "Anna");
    // The card is marked changed for the suite's other modules, as every write of it is: the
    // import status 1 (changed) and the exchange mark cleared.
    EXPECT_EQ(num("kontrahe", 1, "imp_status"), 1);
    EXPECT_EQ(rtrim(text("kontrahe", 1, "stat_kwar")), "");
    // Esc: the receipt's copy is not touched.
    set("_osoba_pr", Value("x"));
    keys().key(term::K_ESC);
    sales::inputosoba(true);
    EXPECT_EQ(memvar::text("_osoba_pr"), "x");
    // Esc after typing: the document keeps the person it had.
    keys().type("Ewa").key(term::K_ESC);
    sales::inputosoba(false);
    EXPECT_EQ(rtrim(memvar::text("_osoba")), "Anna");
}

TEST_F(ServicesDialogs, SalePriceFromTheGoodsCard) {
    set("sp_ceny", Value(false));
    // The card's prices include VAT, as czy_brut says. For a net document the chosen price is
    // divided by the rate, 246 / 1.23 = 200, and for a gross one it is taken as it stands, 123.
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("A")},
                     {"magazyn", Value(1)},
                     {"vat_symbol", Value("S")},
                     {"czy_brut", Value(true)},
                     {"cena1", Value(123)},
                     {"cena2", Value(246)}});
    const uint32_t r = line({{"material", Value("A")}, {"magazyn", Value(1)}});
    // The dialog prices the line that tymczas stands on, so the new line has to be made current
    // first.
    area("tymczas").go_to(r);
    keys().key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_TRUE(sales::ceny_sp());
    EXPECT_EQ(num("tymczas", r, "cena_sp"), 200);  // price 2 net of its VAT
    // Prices are looked up in another table, yet the caller must get its own work area back as the
    // current one.
    EXPECT_EQ(db::areas().current(), &area("tymczas"));
    set("_czy_vat", Value(false));
    keys().key(term::K_ENTER);
    EXPECT_TRUE(sales::ceny_sp());
    EXPECT_EQ(num("tymczas", r, "cena_sp"), 123);
    keys().key(term::K_ESC);
    // Leaving with Esc returns false and keeps the price set by the call before.
    EXPECT_FALSE(sales::ceny_sp());
    EXPECT_EQ(num("tymczas", r, "cena_sp"), 123);
}

// Lines that need no analytic records (services): the quantity check passes over all of them
// and a line it refuses only loses its quantity.
TEST_F(ServicesDialogs, CashRegisterLineRefusedByTheQuantityCheckIsZeroed) {
    set("sp_ceny", Value(false));
    set("sp_kontrol", Value(false));
    line({{"material", Value("A")},
          {"magazyn", Value(1)},
          {"grupa", Value("u")},
          {"ilosc", Value(2)}});
    line({{"material", Value("C")},
          {"magazyn", Value(1)},
          {"grupa", Value("u")},
          {"ilosc", Value(-1)}});
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    // One refused line does not fail the check as a whole. The message names goods C, the operator
    // confirms it, and the result is still true.
    EXPECT_TRUE(sales::kfis_stan());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(screen.find("\"C\""), std::string::npos) << screen;
    // The check walks the whole work table and then stands on its first record again.
    EXPECT_EQ(area("tymczas").recno(), 1u);
    EXPECT_EQ(num("tymczas", 1, "ilosc"), 2);
    EXPECT_EQ(num("tymczas", 2, "ilosc"), 0);
    // The refused line stays in the table with a quantity of 0, it is not deleted.
    EXPECT_EQ(area("tymczas").table().record_count(), 2u);
}

TEST_F(ServicesDialogs, CashRegisterLinesWithoutAnalyticRecords) {
    set("sp_ceny", Value(false));
    auto card = [&](const char* filt, const char* mat) {
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value(filt)},
                         {"material", Value(mat)},
                         {"magazyn", Value(1)}});
    };
    // Goods A have both a card under filter 11 and a record under filter 0, while B have only the
    // card. U has neither, but its group u needs none, so B is the one line that stops the check.
    card("11", "A");
    card("0 ", "A");
    card("11", "B");
    line({{"material", Value("A")}, {"magazyn", Value(1)}, {"ilosc", Value(1)}});
    line({{"material", Value("B")}, {"magazyn", Value(1)}, {"ilosc", Value(1)}});
    line({{"material", Value("U")}, {"magazyn", Value(1)}, {"grupa", Value("u")}});
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    // Here the result is false, unlike with a refused quantity: missing analytic records stop the
    // whole operation. The reason goes to the screen and to the event log.
    EXPECT_FALSE(sales::kfis_stan());
    EXPECT_NE(screen.find("\"B\""), std::string::npos);
    std::ifstream in(fs::event_log_path());
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find("8520 Brak analityki dla \"B\". Odbior przerwany."), std::string::npos);
    EXPECT_EQ(area("tymczas").recno(), 1u);
}

TEST_F(ServicesDialogs, GoodsOnTheCorrectedDocument) {
    open("POZYCJE");
    set("sp_ceny", Value(false));
    set("_odnosnik", Value("     5"));
    // Position numbers are right-aligned to five characters, and the document number matches
    // _odnosnik, which names the document being corrected.
    auto item = [&](const char* nr, int mag) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("     5")},
                        {"nr_poz", Value(nr)},
                        {"material", Value("A")},
                        {"magazyn", Value(mag)}});
    };
    item("    0", 1);  // an analytic share only in warehouse 1
    item("    1", 2);
    const uint32_t c1 = add("stan_mag", {{"przeds", Value("0001")},
                                         {"zaklad", Value("1")},
                                         {"filt", Value("11")},
                                         {"material", Value("A")},
                                         {"magazyn", Value(1)}});
    const uint32_t c2 = add("stan_mag", {{"przeds", Value("0001")},
                                         {"zaklad", Value("1")},
                                         {"filt", Value("11")},
                                         {"material", Value("A")},
                                         {"magazyn", Value(2)}});
    // The goods and the warehouse are taken from the current stock card. Warehouse 2 has a real
    // position, number 1, and passes. Warehouse 1 has only position 0, which does not count, so
    // that card is refused after a message.
    area("stan_mag").go_to(c2);
    EXPECT_TRUE(sales::czy_w_poz());
    area("stan_mag").go_to(c1);
    keys().key(term::K_ENTER);
    EXPECT_FALSE(sales::czy_w_poz());
}

TEST_F(ServicesDialogs, ReportCustomerChoice) {
    set("_skrot", Value("          "));
    set("_kontrahent", Value(""));
    Value tekst("poprzedni"), end30("");
    keys().key(term::K_ESC);
    // Esc returns false and leaves the choice as it was, but the 30-character text is still
    // filled, from the previous choice.
    EXPECT_FALSE(sales::wyb_kontrah(20, 70, tekst, Value(), Value(), Value(), &end30));
    EXPECT_EQ(tekst.as_str(), "poprzedni");
    EXPECT_EQ(end30.as_str(), padr("poprzedni", 30));
    keys().key(term::K_ENTER);
    // The first menu entry stands for all customers. With true, 1 and 1 passed, the chosen text is
    // also shown at row 1, column 1.
    EXPECT_TRUE(sales::wyb_kontrah(5, 5, tekst, Value(true), Value(1), Value(1), &end30));
    EXPECT_EQ(tekst.as_str(), "Wszyscy");
    EXPECT_EQ(term::text_at(1, 1, 7), "Wszyscy");
    // The NUMER value: Esc empties it and goes back to the menu.
    Value numer("");
    // Two Downs reach the third entry, which opens the number field. The first Esc only closes
    // that field and the second leaves the menu, so both are needed for the call to end.
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).key(term::K_ESC).key(term::K_ESC);
    EXPECT_FALSE(sales::wyb_kontrah(5, 30, tekst, Value(), Value(), Value(), &end30, &numer));
    EXPECT_EQ(numer.as_str(), "");
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("X1").key(term::K_ENTER);
    EXPECT_TRUE(sales::wyb_kontrah(5, 30, tekst, Value(), Value(), Value(), &end30, &numer));
    EXPECT_EQ(tekst.as_str(), "NUMER");
    EXPECT_EQ(end30.as_str(), padr("Num: X1", 30));
}

// The NUMER field follows its label one column after it, within the window: the label at
// column y - 17 is 16 letters on the screen, so the 25-column field starts at y.
TEST_F(ServicesDialogs, ReportCustomerNumerFieldBehindItsLabel) {
    Value tekst(""), end30(""), numer("");
    std::string typed, label, frame_right;
    // The screen is read after the typing but before Enter, while the field is still open.
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("QZ").action([&] {
        typed = term::text_at(11, 30, 2);
        label = term::text_at(11, 13, 7);
        frame_right = term::text_at(11, 56, 1);
    });
    keys().key(term::K_ENTER);
    EXPECT_TRUE(sales::wyb_kontrah(5, 30, tekst, Value(), Value(), Value(), &end30, &numer));
    EXPECT_EQ(label, "Wybrana");
    EXPECT_EQ(typed, "QZ");
    // The frame at column 56 must hold neither a typed letter nor a blank, which shows that the
    // field, columns 30 to 54, did not run over it.
    EXPECT_NE(frame_right, "Q");
    EXPECT_NE(frame_right, " ");
    EXPECT_EQ(rtrim(numer.as_str()), "QZ");
}

TEST_F(ServicesDialogs, CustomerAndRelatedDocument) {
    set("_wtorny_pr", Value("   "));
    set("czy_parag", Value(true));
    set("_osoba", Value(""));
    set("_osoba_pr", Value(""));
    Value kod(""), skrot(std::string("ALFA") + std::string(6, ' '));
    // Enter accepts the customer found by its short name, since the code is empty. The kind typed
    // as Fa is then stored padded to three characters, and the person on the card fills both the
    // document's and the receipt's field.
    keys().key(term::K_ENTER).type("Fa").key(term::K_ENTER);
    EXPECT_EQ(sales::par_kontrah(kod, skrot, Value(false)), "     1");
    EXPECT_EQ(memvar::text("_wtorny_pr"), "Fa ");
    EXPECT_EQ(rtrim(memvar::text("_osoba")), "Jan");
    EXPECT_EQ(rtrim(memvar::text("_osoba_pr")), "Jan");
    EXPECT_NE(term::text_at(3, 52, 20).find("Dok. Fa"), std::string::npos);
    // Esc in the document field gives everything back.
    Value kod2("     1"), skrot2("ALFA");
    // The kind is set to Pa before the call, so finding it afterwards shows that Esc in the second
    // field restored it.
    keys().key(term::K_ENTER).key(term::K_ESC);
    set("_wtorny_pr", Value("Pa "));
    sales::par_kontrah(kod2, skrot2);
    EXPECT_EQ(memvar::text("_wtorny_pr"), "Pa ");
    // An empty customer that may not be edited: "     0".
    Value none(""), none_s("");
    keys().key(term::K_ESC);
    EXPECT_EQ(sales::par_kontrah(none, none_s, Value(true), Value(false)), "     0");
}

// A correction's related document: with the customer fixed, only fiscal receipt kinds of the
// issue kind of stock; with the customer edited, only non-fiscal kinds with VAT "1". A kind
// outside the filter opens the kind picker instead of being taken.
TEST_F(ServicesDialogs, RelatedDocumentKindsOfACorrection) {
    // Both kinds are sales kinds with the same stock setting and differ only in the fiscal and VAT
    // marks. Xp therefore fits only the fixed customer's filter, and Xk only the edited
    // customer's.
    auto kind = [&](const char* dok, const char* fiskalny, const char* vat) {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(dok)},
                         {"fiskalny", Value(fiskalny)},
                         {"magazyn", Value("4")},
                         {"oper_kier", Value("s")},
                         {"vat", Value(vat)},
                         {"waluta", Value("")}});
    };
    kind("Xp ", "1", "0");
    kind("Xk ", "0", "1");
    set("_faktura", Value(11));
    set("czy_parag", Value(false));
    set("_osoba", Value(""));
    set("_osoba_pr", Value(""));
    struct Case {
        bool edytuj;
        const char* typed;
    };
    // The edited customer first: the fixed one's dialog looks at the key pressed before it.
    for (const Case& c : {Case{true, "Xk"}, Case{false, "Xp"}}) {
        SCOPED_TRACE(c.typed);
        set("_wtorny_pr", Value("   "));
        Value kod("     1"), skrot(std::string("ALFA") + std::string(6, ' '));
        // An editable customer has a field of its own that needs one more Enter. A fixed one goes
        // straight to the document kind.
        if (c.edytuj) keys().key(term::K_ENTER);
        keys().type(c.typed).key(term::K_ENTER);
        EXPECT_EQ(sales::par_kontrah(kod, skrot, Value(false), Value(c.edytuj)), "     1");
        // The typed kind comes back with its padding and no key is left over, so it was taken
        // directly and no picker came between.
        EXPECT_EQ(memvar::text("_wtorny_pr"), std::string(c.typed) + " ");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace
