// The document-kind field check of a warehouse header: the kinds admitted for the operation and
// currency, a typed admitted kind kept, anything else picked from the admitted kinds, the symbol
// written into the field with the kind's name beside it.
#include "documents/settle_data.h"
#include "platform/toolkit/get.h"
#include "tests/warehouse/warehouse_fixture.h"

using namespace warehouse_testing;

namespace {

class Stockrep3KindCheck : public WarehouseTest {
  protected:
    void SetUp() override {
        WarehouseTest::SetUp();
        // Kinds in foreign and home currency beside the standard ones (all in blank currency).
        kind("Ze ", "z", "3", "0", "EUR");
        kind("Zp ", "z", "3", "0", "PLN");
        kind("Oe ", "z", "5", "2", "EUR");
        kind("Ko5", "z", "5", "1", "USD");
        kind("Ke ", "z", "4", "1", "EUR");
    }
    void kind(const char* symbol, const char* kier, const char* mag, const char* vat,
              const char* waluta) {
        add("baza_dok", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(symbol)},
                         {"nazwa_dok", Value(std::string("Rodzaj ") + symbol)},
                         {"oper_kier", Value(kier)},
                         {"magazyn", Value(mag)},
                         {"vat", Value(vat)},
                         {"waluta", Value(waluta)}});
    }
};

// Which kinds the picker offers: the symbol "???" always opens it; the list is read from the
// screen and left with Esc.
TEST_F(Stockrep3KindCheck, AdmittedKindsByOperationFlagsAndCurrency) {
    struct Case {
        const char* opr;
        Value obcy, zamow, waluta, edycja;
        std::vector<const char*> offered, not_offered;
    };
    const Value T(true), F(false), none;
    const std::vector<Case> cases = {
        {"1", none, none, none, T, {"Ww "}, {"Pw ", "Pz ", "In "}},
        {"3", none, none, none, F, {"Pw ", "Kk "}, {"Ww ", "Pz "}},
        {"4", none, T, none, F, {"Zz "}, {"Pz ", "Ze "}},
        {"4", none, F, none, F, {"Pz ", "Ze ", "Zp "}, {"Zz ", "Fo ", "Zd ", "Ko "}},
        {"4", none, F, Value("PLN"), T, {"Pz ", "Zp "}, {"Ze "}},
        {"4", none, F, Value("EUR"), T, {"Ze "}, {"Pz ", "Zp "}},
        {"4", T, none, none, F, {"Fo "}, {"Oe ", "Ko5", "Pz "}},
        {"4", T, none, Value("EUR"), F, {"Oe "}, {"Fo "}},
        {"5", F, none, Value("EUR"), F, {"Ke ", "Zd "}, {"Pz ", "Fo ", "Ko "}},
        {"5", T, none, Value("EUR"), T, {"Ko5", "Ko "}, {"Fo ", "Oe ", "Zd "}},
        {"5b", none, none, Value("USD"), T, {"Ko5"}, {}},
        {"5b", none, none, Value("   "), F, {"Ko5", "Ko "}, {"Fo ", "Zd "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opr) + " " + c.obcy.as_str() + c.zamow.as_str() +
                     c.waluta.as_str() + c.edycja.as_str());
        ScreenShot list;
        keys().action(list.take()).key(term::K_ESC);
        EXPECT_TRUE(
            warehouse::_ok_dok(Value("???"), Value(c.opr), c.obcy, c.zamow, c.waluta, c.edycja));
        EXPECT_EQ(keys().pending(), 0u);
        for (const char* k : c.offered)
            EXPECT_NE(list.text.find(std::string(" ") + k + "  "), std::string::npos) << k << "\n"
                                                                                      << list.text;
        for (const char* k : c.not_offered)
            EXPECT_EQ(list.text.find(std::string(" ") + k + "  "), std::string::npos) << k;
        EXPECT_TRUE(area("baza_dok").filter_text().empty());
    }
}

TEST_F(Stockrep3KindCheck, EditingWithoutCurrencyAdmitsNothing) {
    ScreenShot shown;
    keys().action(shown.take()).key(term::K_ENTER);
    EXPECT_TRUE(
        warehouse::_ok_dok(Value("Pz "), Value("4"), Value(), Value(false), Value(), Value(true)));
    EXPECT_NE(shown.text.find("Brak dokumentów do wyboru"), std::string::npos) << shown.text;
}

TEST_F(Stockrep3KindCheck, TypedKindStaysOtherwiseThePickedOneGoesIntoTheField) {
    Value dok("Pw ");
    auto check = [&](tk::Get& g) {
        return warehouse::_ok_dok(g.var_get(), Value("1"), Value(), Value(), Value(), Value(false));
    };
    // A receipt kind for an issue: the picker offers only the issue kind, Enter takes it.
    {
        tk::GetList list{tk::Get::ref(5, 10, dok, "_DOKUMENT", "XXX")};
        list[0]->valid(check);
        keys().key(term::K_ENTER).key(term::K_ENTER);
        tk::readmodal(list);
    }
    EXPECT_EQ(dok.as_str(), "Ww ");
    EXPECT_NE(screen().find("Wydanie wewnętrzne"), std::string::npos) << screen();
    db::WorkArea& b = area("baza_dok");
    EXPECT_EQ(db::areas().current_area(), b.number());
    EXPECT_EQ(db::field_text(b, "dokument"), "Ww ");
    EXPECT_TRUE(b.filter_text().empty());
    // The admitted kind typed: no picker.
    {
        tk::GetList list{tk::Get::ref(5, 10, dok, "_DOKUMENT", "XXX")};
        list[0]->valid(check);
        keys().key(term::K_ENTER);
        tk::readmodal(list);
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(dok.as_str(), "Ww ");
    // Nothing chosen: "???".
    dok = Value("Pz ");
    {
        tk::GetList list{tk::Get::ref(5, 10, dok, "_DOKUMENT", "XXX")};
        list[0]->valid(check);
        keys().key(term::K_ENTER).key(term::K_ESC);
        tk::readmodal(list);
    }
    EXPECT_EQ(dok.as_str(), "???");
}

// The purchase invoice of the settlement data window: the kind of a supplier's document in home
// currency, picked when another kind was typed.
TEST_F(Stockrep3KindCheck, SettlementWindowTakesTheSuppliersDocumentKind) {
    Value d_plat(make_date(2024, 4, 1)), forma(padr("PRZELEW", 30)), dk("Pz "), nr(padr("F/1", 15));
    documents::SettleData s;
    s.no_empty = Value(true);
    s.czy_sprzed = Value(false);
    s.d_dok = Value(make_date(2024, 3, 20));
    s.d_plat = &d_plat;
    s.forma_zapl = &forma;
    s.dk_roz = &dk;
    s.nr_roz = &nr;
    s.dok_info = Value("Pz ");
    s.nr_dok_info = Value("PZ 1/03/2024");
    ScreenShot list;
    keys()
        .key(term::K_ENTER)
        .key(term::K_ENTER)
        .key(term::K_ENTER)
        .action(list.take())
        .key(term::K_ENTER)
        .key(term::K_ENTER);
    documents::add_rozrach(s);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(list.text.find(" Fo   "), std::string::npos) << list.text;
    EXPECT_EQ(list.text.find(" Oe   "), std::string::npos);  // not in home currency
    EXPECT_EQ(dk.as_str(), "Fo ");
}

}  // namespace
