// The values a line takes from a goods card, the document-kind services and the kind filters
// of the header, over the branch's kinds and cards.
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/memvar.h"
#include "platform/fs/raport.h"
#include "rules_fixture.h"
#include "sales/sales.h"

using namespace platform;
using namespace rules_testing;

namespace {

using RulesStockValues = RulesTest;

// With a blank export kind and p_vat on, the card's own symbols come back, the first standing in
// for a missing second. Otherwise fixed symbols replace them, while the tabu_ words still give the
// card's: card A (S, T) under "T" gives J and J, but tabu S and T.
TEST_F(RulesStockValues, VatSymbolsFollowExportKindAndVatStatus) {
    const uint32_t with_second = card("A", "S", 1, "t", "T");
    const uint32_t without_second = card("B", "S");
    struct C {
        uint32_t rec;
        const char* eksport;
        bool p_vat;
        const char *vat, *vat_2, *tabu, *tabu_2;
    } cases[] = {
        {with_second, " ", true, "S", "T", "S", "T"},
        {without_second, " ", true, "S", "S", "S", "S"},
        {with_second, "T", true, "J", "J", "S", "T"},
        {with_second, "W", true, "E", "E", "S", "T"},
        {with_second, " ", false, "B", "E", "S", "T"},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(std::string(c.eksport) + (c.p_vat ? " vat" : " no vat"));
        set("_czy_export", Value(c.eksport));
        set("p_vat", Value(c.p_vat));
        // odczyt_z_mag is given no record, so the card it reads is the one stan_mag stands on.
        area("stan_mag").go_to(c.rec);
        EXPECT_EQ(sales::odczyt_z_mag("vat").str(), c.vat);
        EXPECT_EQ(sales::odczyt_z_mag("vat_2").str(), c.vat_2);
        EXPECT_EQ(sales::odczyt_z_mag("tabu_vat").str(), c.tabu);
        EXPECT_EQ(sales::odczyt_z_mag("tabu_vat_2").str(), c.tabu_2);
    }
}

TEST_F(RulesStockValues, OtherWordsGiveEmptyTextAndLeaveTheAreas) {
    const uint32_t r = card("A", "S");
    area("stan_mag").go_to(r);
    // Another area is selected on purpose: the checks at the end then show that reading the card
    // neither selects stan_mag nor moves it.
    db::areas().select_area(area("tymczas").number());
    // Text comes back at the full width of the field, blanks included, so callers that compare it
    // have to trim it or pad the other side.
    EXPECT_EQ(sales::odczyt_z_mag("jm").str(), "szt   ");
    EXPECT_EQ(sales::odczyt_z_mag("magazyn").num(), 1);
    EXPECT_EQ(sales::odczyt_z_mag("nic").str(), "");
    EXPECT_EQ(db::areas().current_area(), area("tymczas").number());
    EXPECT_EQ(area("stan_mag").recno(), r);
}

using RulesKindServices = RulesTest;

TEST_F(RulesKindServices, OrderKindIsTheFirstSalesKindWithTheStockCode) {
    // No match gives three blanks, the width of a symbol, not an empty text.
    EXPECT_EQ(sales::podp_dok_zam("7"), "   ");
    kind("Fa ", "3", "FV");
    // Zo is stored before Za although Za sorts first, so an answer taken in symbol order would be
    // "Za " and fail the check below.
    kind("Zo ", "7", "  ");
    kind("Za ", "7", "  ");
    area("dokument").set_order(1);
    // Order 1 and record 2 are set so that the last two checks can tell whether the search put
    // both back.
    area("dokument").go_to(2);
    EXPECT_EQ(sales::podp_dok_zam("7"), "Zo ");  // the first of the direction, in record order
    EXPECT_EQ(sales::podp_dok_zam("9"), "   ");
    EXPECT_EQ(area("dokument").recno(), 2u);
    EXPECT_EQ(area("dokument").order_number(), 1);
}

// True only when the kind exists and its fiskalny field equals the status asked. Another status,
// an unknown symbol and a null status all give false.
TEST_F(RulesKindServices, FiscalStatusOfAKind) {
    kind("Pa ", "3", "FV", "1");
    EXPECT_TRUE(sales::dok_fiskalny("Pa ", "1"));
    EXPECT_FALSE(sales::dok_fiskalny("Pa ", "2"));
    EXPECT_FALSE(sales::dok_fiskalny("Px ", "1"));
    EXPECT_FALSE(sales::dok_fiskalny("Pa ", nullptr));
}

TEST_F(RulesKindServices, ReceiptLimitWithoutAFiscalPrinter) {
    EXPECT_EQ(sales::max_na_parag(), 100);
}

TEST_F(RulesKindServices, AbandonedDocumentIsLoggedOnlyWithAKind) {
    // Sends the log into this test's own folder, so it holds no entries of other tests.
    fs::set_event_log_folder(dir);
    set("_dokument", Value("   "));
    sales::rap_anul();
    set("_dokument", Value("Fa "));
    set("text_dowodu", Value("  12/2024  "));
    set("_data_dok", Value(make_date(2024, 3, 15)));
    sales::rap_anul();
    std::ifstream in(fs::event_log_path(), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("6008"), std::string::npos);
    // The symbol keeps its trailing blank, hence two blanks before Nr, while the number "  12/2024
    // " is written trimmed.
    EXPECT_NE(log.find("Fa  Nr 12/2024 | Data dok.:"), std::string::npos);
    // The first and the last place found are the same, so there is one entry: the call with the
    // blank kind wrote nothing.
    EXPECT_EQ(log.find("6008"), log.rfind("6008"));
}

using RulesKindFilters = RulesTest;

TEST_F(RulesKindFilters, EachFilterAdmitsItsKinds) {
    using F = bool (*)();
    // The members follow the order of kind()'s parameters. Symbols must differ between the rows,
    // because kinds_ready finds a kind by its symbol alone within the branch.
    struct K {
        const char *symbol, *magazyn, *ewid, *fiskalny, *vat;
    };
    // Several rows differ in one thing only. Fa and Sn have equal fields, so the symbol decides;
    // Pb and Ka differ in fiskalny; Kr and Kf are alike, yet dokfilter8 admits one and dokfilter5
    // refuses the other.
    struct C {
        const char* what;
        F filter;
        K kind;
        bool admitted;
    } cases[] = {
        {"invoice kind", sales::dokfilter0, {"Fa ", "3", "FV", " ", "0"}, true},
        {"Sn refused", sales::dokfilter0, {"Sn ", "3", "FV", " ", "0"}, false},
        {"receipt kind refused", sales::dokfilter0, {"Pa ", "3", "FV", "1", "0"}, false},
        {"offer while editing", sales::dokfilter01, {"Og ", "6", "  ", "1", "1"}, true},
        {"offer", sales::dokfilter1, {"Of ", "6", "  ", " ", "0"}, true},
        {"order", sales::dokfilter2, {"Zo ", "7", "  ", " ", "0"}, true},
        {"fiscal return", sales::dokfilter3, {"Kp ", "4", "FV", "1", "1"}, true},
        {"Fd refused as fiscal return", sales::dokfilter3, {"Fd ", "4", "FV", "1", "1"}, false},
        {"receipt kind on a receipt", sales::dokfilter4, {"Pb ", "3", "FV", "1", "0"}, true},
        {"cash kind on a receipt", sales::dokfilter4, {"Ka ", "3", "FV", "2", "0"}, false},
        {"return of RN", sales::dokfilter8, {"Kr ", "4", "RN", " ", "0"}, true},
        {"return of blank register", sales::dokfilter8, {"Kb ", "4", "  ", " ", "0"}, true},
        {"return of FV needs vat 1", sales::dokfilter5, {"Kf ", "4", "RN", " ", "0"}, false},
        {"value correction of RN", sales::dokfilter9, {"Kw ", "3", "RN", " ", "1"}, true},
        {"value correction, vat 0", sales::dokfilter6, {"Kv ", "3", "RN", " ", "0"}, false},
        {"advance invoice", sales::dokfilter7, {"Fz ", "3", "FV", " ", "0"}, true},
        {"advance invoice, RN", sales::dokfilter7, {"Fr ", "3", "RN", " ", "0"}, false},
        {"deposit", sales::dokfilt10, {"Dp ", "3", "  ", "3", "0"}, true},
    };
    set("czy_parag", Value(true));
    set("symb", Value("  |RN"));
    // All kinds are stored in a loop of their own, before the work copy is built by the first
    // kinds_ready below.
    for (const C& c : cases)
        kind(c.kind.symbol, c.kind.magazyn, c.kind.ewid, c.kind.fiskalny, c.kind.vat);
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        // The filters take no argument: they judge the kind baza_dok stands on, together with
        // variables such as symb and czy_parag.
        kinds_ready(c.kind.symbol);
        EXPECT_EQ(c.filter(), c.admitted);
    }
}

// A value correction of a blank or RN register takes a kind without VAT when it settles
// ("2"), and no other kind without VAT.
TEST_F(RulesKindFilters, ValueCorrectionOfRnTakesASettlingKindWithoutVat) {
    set("symb", Value("  |RN"));
    // Ks and Kt are equal but for rozrach, so only that field can explain the different answers.
    // They are added directly because kind() has no parameter for it.
    for (const char* r : {"2", "1"})
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(r[0] == '2' ? "Ks " : "Kt ")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("3")},
                         {"rodz_ewid", Value("RN")},
                         {"fiskalny", Value(" ")},
                         {"vat", Value("0")},
                         {"rozrach", Value(r)}});
    kinds_ready("Ks ");
    EXPECT_TRUE(sales::dokfilter9());
    kinds_ready("Kt ");
    EXPECT_FALSE(sales::dokfilter9());
}

}  // namespace

namespace {

class RulesKindCheck : public RulesTest {
  protected:
    void SetUp() override {
        // Must come first, as it opens the dokument table that kind() appends to. If it fails, the
        // lines below still run, but gtest skips the test body.
        RulesTest::SetUp();
        kind("Fa ", "3", "FV");
        kind("Of ", "6", "  ");
        kind("Pa ", "3", "  ", "1");
        kind("Kp ", "4", "  ", "1", "1");
        // Differs from Fa in its currency, which kind() cannot set.
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Fe ")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("3")},
                         {"rodz_ewid", Value("FV")},
                         {"vat", Value("0")},
                         {"waluta", Value("EUR")}});
        // The copy is built after the last kind is stored, so ok_dok finds all five in it.
        ASSERT_TRUE(documents::przep_dok());
        set("czy_naglowek", Value(true));
        set("czy_edycja", Value(false));
        set("czy_oferta", Value(false));
        set("zmiana_dok", Value(false));
        set("nie_pytaj", Value(false));
    }
};

TEST_F(RulesKindCheck, TypedKindIsAdmittedByTheDocumentsFilterAndCurrency) {
    set("_dokument", Value("Fa "));
    // The kind judged is the one in _dokument; the argument is the kind the document had before.
    // Below, "Fa " is passed while Fe is refused.
    EXPECT_TRUE(sales::ok_dok(Value("Fa ")));
    EXPECT_EQ(db::field_text(area("baza_dok"), "dokument"), "Fa ");
    // After an accepted kind baza_dok is the selected area and stands on that kind.
    EXPECT_EQ(db::areas().current_area(), area("baza_dok").number());
    // A currency kind is not admitted for a document in zloty: the picker opens, Esc leaves.
    set("_dokument", Value("Fe "));
    // Queued before the call, because the picker reads its keys while ok_dok is still running.
    keys().key(27);
    EXPECT_FALSE(sales::ok_dok(Value("Fa ")));
    // A refusal overwrites _dokument, so a test has to set it again before the next check.
    EXPECT_EQ(memvar::text("_dokument"), "???");
    // Without the currency rule it is.
    set("_dokument", Value("Fe "));
    EXPECT_TRUE(sales::ok_dok(Value("Fa "), Value(), Value(false)));
}

// A receipt takes only the kinds of receipts; any other document none of them.
TEST_F(RulesKindCheck, ReceiptTakesOnlyReceiptKinds) {
    struct C {
        bool parag;
        const char* typed;
        bool ok;
    } cases[] = {
        {true, "Pa ", true}, {true, "Fa ", false}, {false, "Pa ", false}, {false, "Fa ", true}};
    for (const C& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parag << " " << c.typed);
        set("czy_parag", Value(c.parag));
        set("_dokument", Value(c.typed));
        // Esc is queued only where the picker is expected. Were it queued for an accepted kind, it
        // would be left over and the pending check would fail.
        if (!c.ok) keys().key(27);  // the picker opens; Esc leaves it
        EXPECT_EQ(sales::ok_dok(Value(c.typed)), c.ok);
        EXPECT_EQ(memvar::text("_dokument"), c.ok ? c.typed : "???");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A return of a receipt takes the fiscal return kinds, which the register filters of returns
// refuse.
TEST_F(RulesKindCheck, ReturnOfAReceiptTakesAFiscalReturnKind) {
    set("_faktura", Value(11.0, 2, 0));
    set("_odnosnik", Value("000009"));
    set("_dok_obcy", Value("Pa "));
    set("_dokument", Value("Kp "));
    // _dok_obcy names Pa, stored in SetUp with fiskalny 1. Kp has magazyn 4, fiskalny 1 and vat 1
    // but a blank register, so here the kind is admitted without FV.
    EXPECT_TRUE(sales::ok_dok(Value("Kp ")));
    EXPECT_EQ(memvar::text("_dokument"), "Kp ");
}

// An edited ordinary document may not turn into an offer, even unasked.
TEST_F(RulesKindCheck, EditedDocumentDoesNotBecomeAnOffer) {
    set("czy_edycja", Value(true));
    set("czy_naglowek", Value(false));
    set("nie_pytaj", Value(true));
    set("_odnosnik", Value("000009"));
    set("_dokument", Value("Of "));
    EXPECT_FALSE(sales::ok_dok(Value("Fa ")));
    // The refusal must not mark the document as having changed its kind.
    EXPECT_FALSE(memvar::log("zmiana_dok"));
    set("_dokument", Value("Fa "));
    // In the same state the unchanged kind is accepted, so it is the move to an offer that was
    // refused, not editing as such.
    EXPECT_TRUE(sales::ok_dok(Value("Fa ")));
}

TEST_F(RulesKindCheck, OfferStaysAnOfferWhenItsHeaderIsReopened) {
    set("czy_naglowek", Value(false));
    set("czy_oferta", Value(true));
    set("nie_pytaj", Value(true));
    set("_dokument", Value("Fa "));
    // With czy_oferta on, the ordinary kind Fa is not admitted and the picker opens, although Fa
    // is accepted for an ordinary document.
    keys().key(27);
    EXPECT_FALSE(sales::ok_dok(Value("Of ")));
    // An ordinary document changing its kind asks first.
    set("czy_oferta", Value(false));
    set("nie_pytaj", Value(false));
    set("_dokument", Value("Fa "));
    // T answers the question yes, and only then is zmiana_dok expected to be set. The former kind
    // Fx is not among the stored ones; it only has to differ from Fa.
    keys().key('T');
    EXPECT_TRUE(sales::ok_dok(Value("Fx ")));
    EXPECT_TRUE(memvar::log("zmiana_dok"));
}

}  // namespace

namespace {

using RulesReceiptNip = RulesTest;

TEST_F(RulesReceiptNip, BuyersNumberIsCheckedAgainstTheCustomers) {
    // Stored with dashes and looked up without them, so the match must not depend on how the
    // number is written.
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("000001")},
                     {"skrot", Value("FIRMA")},
                     {"nip", Value("526-000-12-46")}});
    // Known in its domestic form: no question.
    EXPECT_TRUE(sales::ok_nipkup("5260001246"));
    EXPECT_EQ(keys().pending(), 0u);
    // Unknown: the question; No keeps the field open.
    keys().key('N');
    // The number has a correct NIP check digit (weighted sum 118, 118 mod 11 = 8, its last digit).
    // Keep that when changing it, so that the question stays one about an unknown customer.
    EXPECT_FALSE(sales::ok_nipkup("1234563218"));
    keys().key('T');
    EXPECT_TRUE(sales::ok_nipkup("1234563218"));
    // Empty: told and accepted.
    keys().key(13);
    // Blanks alone count as empty; Enter closes the message.
    EXPECT_TRUE(sales::ok_nipkup("   "));
}

TEST_F(RulesReceiptNip, FormChangesTheNumberOnlyWhenAccepted) {
    Value nip(std::string("5260001246"));
    keys().type("1").key(27);
    // True comes back after Esc as well, so the result does not tell whether the number was
    // accepted; only the value does.
    EXPECT_TRUE(sales::nip_kup(nip));
    EXPECT_EQ(nip.str(), "5260001246");
    // The customer is added before the second run so that the number is known and Enter alone
    // completes the form.
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("000001")},
                     {"skrot", Value("FIRMA")},
                     {"nip", Value("526-000-12-46")}});
    keys().key(13);
    EXPECT_TRUE(sales::nip_kup(nip));
    // An accepted number comes back at the width of the field: 10 digits and 8 blanks. After Esc
    // it kept its 10 characters.
    EXPECT_EQ(nip.str(), "5260001246        ");
}

}  // namespace
