// The marks, the currency rate and the payment state of the e-invoice file: the annotations
// taken from the header (self-invoicing, reverse charge, split payment, the margin procedures),
// the rate of the currency record the header names (on the lines, or on the invoice for an
// advance invoice and its correction), and what the settlement's payments say (paid, paid in
// parts, the earliest payment as the date of delivery). Each file is checked against the
// official schema.
#include <string>
#include <vector>

#include "platform/core/numfmt.h"
#include "platform/xml/xml.h"
#include "tests/tax/ksef/ksef_fixture.h"

using namespace ksef_test;
using platform::Value;
namespace xml = platform::xml;

namespace {

Item sale(double net) {
    Item i;
    i.net = net;
    i.vat = net * 0.23;
    i.cena_sp = net;
    return i;
}

std::string text(const xml::Node& n, const char* path) {
    return n.child_text(path).value_or("<none>");
}

TEST_F(KsefTest, TheAnnotationsFollowTheHeader) {
    struct Case {
        const char* ref;
        bool samofaktur, odwr_obc, split_pay;
        int marza;
        // P_17, P_18, P_18A, then the PMarzy child that is marked and P_13_11
        const char *p17, *p18, *p18a, *pmarzy;
        double p13_11;
    };
    const Case cases[] = {
        {"   901", true, true, true, 4, "1", "1", "1", "P_PMarzy_2", 40},
        {"   902", false, false, false, 1, "2", "2", "2", "P_PMarzy_3_1", 40},
        {"   903", false, true, false, 2, "2", "1", "2", "P_PMarzy_3_2", 40},
        {"   904", true, false, false, 3, "1", "2", "2", "P_PMarzy_3_3", 40},
        {"   905", false, false, true, 0, "2", "2", "1", "P_PMarzyN", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        document(c.ref, "Fa ", std::string("FV ") + c.ref, {sale(100)},
                 {{"samofaktur", Value(c.samofaktur)},
                  {"odwr_obc", Value(c.odwr_obc)},
                  {"split_pay", Value(c.split_pay)},
                  {"marza", Value(c.marza)},
                  {"vat_marza", money(40)}});
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        xml::Node fa = doc->root().child("Fa");
        xml::Node adn = fa.child("Adnotacje");
        EXPECT_EQ(text(adn, "P_17"), c.p17);
        EXPECT_EQ(text(adn, "P_18"), c.p18);
        EXPECT_EQ(text(adn, "P_18A"), c.p18a);
        xml::Node pm = adn.child("PMarzy");
        EXPECT_EQ(pm.child_text(c.pmarzy).value_or(""), "1");
        EXPECT_EQ(pm.child_text("P_PMarzy").value_or(""), c.marza > 0 ? "1" : "");
        for (const char* other :
             {"P_PMarzy_2", "P_PMarzy_3_1", "P_PMarzy_3_2", "P_PMarzy_3_3", "P_PMarzyN"})
            if (std::string(other) != c.pmarzy) {
                EXPECT_FALSE(pm.child_text(other)) << other;
            }
        if (c.p13_11 != 0) {
            EXPECT_NEAR(platform::read_number(fa.child_text("P_13_11").value_or("0").c_str()),
                        c.p13_11, 0.001);
        } else {
            EXPECT_FALSE(fa.child_text("P_13_11"));
        }
    }
}

// A return under the margin procedure gives its margin sales value with the return's sign, as it
// gives its other totals: typed as 40.00 or as -40.00 it is -40.00 in the file, beside the
// returned -100.00 net and the -123.00 due; the invoice it corrects keeps its 40.00.
TEST_F(KsefTest, AMarginReturnGivesItsMarginValueWithTheReturnsSign) {
    set_kind("Fk ", {{"magazyn", Value("4")}});
    document("   899", "Fa ", "FV 899", {sale(100)},
             {{"marza", Value(1)}, {"vat_marza", money(40)}});
    auto sold = written("   899");
    ASSERT_TRUE(sold);
    EXPECT_EQ(text(sold->root().child("Fa"), "P_13_11"), "40.00");
    const struct {
        const char* ref;
        double typed;
    } cases[] = {{"   900", 40}, {"   901", -40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        document(c.ref, "Fk ", std::string("FK ") + c.ref, {sale(100)},
                 {{"uwagi", Value("Zwrot towaru")},
                  {"nr_obcego", Value(platform::padl("   899", 15))},
                  {"marza", Value(1)},
                  {"vat_marza", money(c.typed)},
                  {"wartosc", money(-100)},
                  {"kw_podatku", money(-23)}});
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        xml::Node fa = doc->root().child("Fa");
        EXPECT_EQ(text(fa, "P_13_1"), "-100.00");
        EXPECT_EQ(text(fa, "P_13_11"), "-40.00");
        EXPECT_EQ(text(fa, "P_15"), "-123.00");
        EXPECT_EQ(text(fa, "Adnotacje/PMarzy/P_PMarzy_3_1"), "1");
    }
}

// The rate record names three rates; the header's rate kind picks one. An ordinary invoice
// carries it on every line and not on the invoice; an advance invoice and the correction of an
// advance invoice carry it as the invoice's rate and not on the lines.
TEST_F(KsefTest, TheHeadersRateKindPicksTheRateAndTheKindWhereItGoes) {
    open_extra("WALUTY");
    add("waluty", {{"id_kurs", Value("EUR007")},
                   {"waluta", Value("EUR")},
                   {"kurs_wal_z", Value(4.1, 12, 6)},
                   {"kurs_wal_s", Value(4.3, 12, 6)},
                   {"kurs_sred", Value(4.2, 12, 6)}});
    auto euro = [](double net) {
        Item i = sale(net * 4.2);
        i.wnet = net;
        i.wvat = net * 0.23;
        i.wcena = net;
        return i;
    };
    // An advance chain: the first advance invoice, then an advance invoice continuing it, and a
    // correction (a value correction of the register) of the first.
    document("   880", "Fa ", "FZ 1/2025", {euro(100)},
             {{"odn_poprz", Value("    -1")}, {"odn_nast", Value("   881")}});
    document("   881", "Fa ", "FZ 2/2025", {euro(100)},
             {{"odn_poprz", Value("   880")},
              {"waluta", Value("EUR")},
              {"id_kurs", Value("EUR007")},
              {"kurs_walut", Value(1)}});
    set_kind("Kv ", {{"vat", Value("1")}});
    document("   882", "Kv ", "KFZ 1/2025", {euro(100)},
             {{"uwagi", Value("Zmiana ceny")},
              {"nr_obcego", Value(platform::padl("   880", 15))},
              {"waluta", Value("EUR")},
              {"id_kurs", Value("EUR007")},
              {"kurs_walut", Value(2)}});
    const struct {
        const char* ref;
        const char* kind;
        int kurs_walut;
        const char* rodzaj;
        const char* invoice_rate;  // KursWalutyZ, "" none
        const char* line_rate;     // KursWaluty of each line, "" none
    } cases[] = {
        {"   901", "Fa ", 1, "VAT", "", "4.100000"},
        {"   902", "Fa ", 2, "VAT", "", "4.300000"},
        {"   903", "Fa ", 3, "VAT", "", "4.200000"},
        {"   881", "", 1, "ZAL", "4.100000", ""},
        {"   882", "", 2, "KOR_ZAL", "4.300000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        if (*c.kind)
            document(c.ref, c.kind, std::string("FV ") + c.ref, {euro(100)},
                     {{"waluta", Value("EUR")},
                      {"id_kurs", Value("EUR007")},
                      {"kurs_walut", Value(c.kurs_walut)}});
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        xml::Node fa = doc->root().child("Fa");
        EXPECT_EQ(fa.child_text("RodzajFaktury").value_or(""), c.rodzaj);
        EXPECT_EQ(fa.child_text("KursWalutyZ").value_or(""), c.invoice_rate);
        auto lines = fa.children("FaWiersz");
        ASSERT_FALSE(lines.empty());
        for (auto& l : lines) EXPECT_EQ(l.child_text("KursWaluty").value_or(""), c.line_rate);
    }
}

// The settlement of the document and its payments, dated against the invoice's date of issue
// (5 March 2025): one payment covering it by that date marks the invoice paid; payments in parts
// by that date are listed with the mark whether they reach the amount; the earliest payment
// stands as the date of delivery when it comes before the delivery.
TEST_F(KsefTest, TheSettlementsPaymentsGiveThePaymentStateAndTheDateOfDelivery) {
    open_extra("ROZRACH");
    open_extra("PLATNOSC");
    auto day = [](int d) { return Value(platform::make_date(2025, 3, d)); };
    int next = 0;
    auto settled = [&](const std::string& nr, double amount, double to_pay,
                       std::vector<std::pair<int, double>> payments) {
        const std::string odn = platform::padl(std::to_string(++next), 10);
        add("rozrach", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"oper_kier", Value("s")},
                        {"dokument", Value("Fa ")},
                        {"nr_dowodu", Value(nr)},
                        {"data_dok", day(5)},
                        {"wartosc", money(amount)},
                        {"do_zaplaty", money(to_pay)},
                        {"rozr_odn", Value(odn)}});
        for (const auto& [d, kwota] : payments)
            add("platnosc", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"rozr_odn", Value(odn)},
                             {"data_zapl", d ? day(d) : Value(platform::Date())},
                             {"kwota", money(kwota)}});
    };
    const struct {
        const char* ref;
        double amount, to_pay;
        std::vector<std::pair<int, double>> payments;  // day of March (0 none), amount
        int dost;                                      // day of delivery, 0 none
        const char* zaplacono;                         // Zaplacono / DataZaplaty
        const char* data_zaplaty;
        const char* znacznik;         // ZnacznikZaplatyCzesciowej
        std::vector<double> czesci;   // KwotaZaplatyCzesciowej, in order
        const char* p6;
    } cases[] = {
        {"   901", 123, 0, {{5, 123}}, 0, "1", "2025-03-05", "<none>", {}, "2025-03-05"},
        {"   902", 123, 0, {{6, 123}}, 0, "<none>", "<none>", "<none>", {}, "2025-03-06"},
        {"   903", 123, 23, {{4, 100}}, 0, "<none>", "<none>", "<none>", {}, "2025-03-04"},
        {"   904", 100, 0, {{3, 40}, {4, 60}}, 10, "<none>", "<none>", "2", {40, 60}, "2025-03-03"},
        {"   905", 100, 0, {{2, 40}, {6, 60}}, 10, "<none>", "<none>", "1", {40}, "2025-03-02"},
        {"   906", 100, 0, {{7, 40}, {0, 60}, {6, 60}}, 10, "<none>", "<none>", "<none>", {},
         "2025-03-06"},
        // the payments of a settlement are walked by their date
        {"   907", 100, 0, {{2, 40}, {1, 60}}, 10, "<none>", "<none>", "2", {60, 40},
         "2025-03-01"},
        {"   908", 100, 0, {}, 10, "<none>", "<none>", "<none>", {}, "2025-03-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        const std::string nr = std::string("FV ") + c.ref;
        settled(nr, c.amount, c.to_pay, c.payments);
        document(c.ref, "Fa ", nr, {sale(100)},
                 {{"data_plat", day(19)},
                  {"data_dost", c.dost ? day(c.dost) : Value(platform::Date())}});
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        xml::Node fa = doc->root().child("Fa");
        xml::Node pl = fa.child("Platnosc");
        EXPECT_EQ(text(pl, "Zaplacono"), c.zaplacono);
        EXPECT_EQ(text(pl, "DataZaplaty"), c.data_zaplaty);
        EXPECT_EQ(text(pl, "ZnacznikZaplatyCzesciowej"), c.znacznik);
        std::vector<double> czesci;
        for (auto& z : pl.children("ZaplataCzesciowa")) {
            const std::string kwota = z.child_text("KwotaZaplatyCzesciowej").value_or("0");
            czesci.push_back(platform::read_number(kwota.c_str()));
        }
        EXPECT_EQ(czesci, c.czesci);
        EXPECT_EQ(text(fa, "P_6"), c.p6);
    }
}

// The seller's bank account the header chooses among the branch's: 1 its first (konto), 2 to
// 6 the further ones (konto1 to konto5); 0 or an empty slot none.
TEST_F(KsefTest, TheHeadersBankChoosesTheSellersAccount) {
    platform::db::WorkArea& z = area("zaklad");
    z.set_order(1);
    ASSERT_TRUE(z.seek(Value("00011")));
    set(z, {{"konto", Value("11 1111 1111")},
            {"konto1", Value("22 2222 2222")},
            {"konto2", Value("33 3333 3333")},
            {"konto3", Value("")},
            {"bank", Value("Bank Polski")}});
    const struct {
        const char* ref;
        int bank;
        const char* nr_rb;  // "<none>": no account
    } cases[] = {
        {"   901", 0, "<none>"},     {"   902", 1, "1111111111"}, {"   903", 2, "2222222222"},
        {"   904", 3, "3333333333"}, {"   905", 4, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        document(c.ref, "Fa ", std::string("FV ") + c.ref, {sale(100)},
                 {{"bank", Value(c.bank)}, {"data_plat", Value(platform::make_date(2025, 3, 19))}});
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        xml::Node pl = doc->root().child("Fa").child("Platnosc");
        EXPECT_EQ(pl.child_text("RachunekBankowy/NrRB").value_or("<none>"), c.nr_rb);
        if (std::string(c.nr_rb) != "<none>") {
            EXPECT_EQ(pl.child_text("RachunekBankowy/NazwaBanku").value_or(""), "Bank Polski");
        }
        EXPECT_LE(pl.children("RachunekBankowy").size(), 1u);
    }
}

}  // namespace
