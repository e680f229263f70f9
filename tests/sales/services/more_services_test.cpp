#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/fs/raport.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/windows.h"
#include "tests/sales/services/services_fixture.h"

using namespace services_testing;

namespace {

class ServicesKinds : public ServicesTest {
  public:
    void SetUp() override {
        ServicesTest::SetUp();
        open("DOKUMENT|NAGLOWEK");
        set("sp_wtor_fa", Value(2));
        set("sp_wtor_pr", Value(4));
    }
};

TEST_F(ServicesKinds, Classes) {
    struct Case {
        const char* kind;
        bool fa, prfisk, wz;
    } cases[] = {{"Fa ", true, false, false},  {"Pa ", false, true, false},
                 {"Wz ", false, false, true},  {"Of ", false, false, false},
                 {"Pz ", false, false, false}, {"Xx ", false, false, false}};
    db::WorkArea& d = area("dokument");
    d.set_order(2);
    d.go_to(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(sales::czy_dok("Fa", Value(c.kind)), c.fa);
        EXPECT_EQ(sales::czy_dok("Ru", Value(c.kind)), c.fa);
        EXPECT_EQ(sales::czy_dok("PrFisk", Value(c.kind)), c.prfisk);
        EXPECT_EQ(sales::czy_dok("Wz", Value(c.kind)), c.wz);
        EXPECT_FALSE(sales::czy_dok("Inna", Value(c.kind)));
        EXPECT_EQ(d.order_number(), 2);
        EXPECT_EQ(d.recno(), 3u);
    }
    // Invoices at level 2 (on a key) only; receipts at every level; issue notes never.
    EXPECT_TRUE(sales::wtor_fisk(Value("Fa ")));
    EXPECT_FALSE(sales::wtor_fisk(Value("Fa "), Value(3)));
    EXPECT_TRUE(sales::wtor_fisk(Value("Pa "), Value(4)));
    EXPECT_FALSE(sales::wtor_fisk(Value("Wz ")));
}

TEST_F(ServicesKinds, DailyStatementClosesItsDate) {
    const Date d = make_date(2024, 3, 15);
    auto header = [&](const char* kind, Date date, double lp, double do_vat, double do_fk) {
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"dokument", Value(kind)},
                                {"data_dok", Value(date)},
                                {"lp", Value(lp)},
                                {"do_vat", Value(do_vat)},
                                {"do_fk", Value(do_fk)}});
    };
    // Each posting mark of the day's statement closes the day; a statement not posted leaves
    // it open.
    struct Case {
        double lp, do_vat, do_fk;
        bool closed;
    };
    for (const Case& c :
         {Case{0, 0, 1, true}, Case{17, 0, 0, true}, Case{0, 1, 0, true}, Case{0, 0, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.lp) + "/" + std::to_string(c.do_vat) + "/" +
                     std::to_string(c.do_fk));
        TearDown();
        SetUp();
        const uint32_t invoice = header("Fa ", d, 0, 0, 0);
        const uint32_t other_day = header("Fa ", make_date(2024, 3, 16), 0, 0, 0);
        header("Sn ", d, c.lp, c.do_vat, c.do_fk);
        db::WorkArea& n = area("naglowek");
        n.go_to(invoice);
        EXPECT_EQ(sales::data_sn(), c.closed);
        EXPECT_EQ(n.recno(), invoice);
        n.go_to(other_day);
        EXPECT_FALSE(sales::data_sn());
    }
}

TEST_F(ServicesKinds, RegisterKindInTheHeader) {
    ASSERT_TRUE(documents::przep_dok());
    db::WorkArea& b = area("baza_dok");
    db::put_field(b, "opis_ewid", Value(std::string(40, 'a')));
    db::put_field(b, "rodz_ewid", Value("FV"));
    b.table().flush_record();
    set("_DefCols", Value(132));
    term::install_virtual(25, 132);
    sales::sh_ewid();
    EXPECT_EQ(term::text_at(5, 56, 37), "Ewid.: " + std::string(25, 'a') + "../FV");
    term::install_virtual(25, 80);
    set("_DefCols", Value(80));
    sales::sh_ewid();
    EXPECT_EQ(term::text_at(5, 56, 22), std::string(19, 'a') + "...");
    set("p_vat", Value(false));
    term::install_virtual(25, 80);
    sales::sh_ewid();
    EXPECT_EQ(term::text_at(5, 56, 10), std::string(10, ' '));
}

class ServicesLines : public ServicesTest {
  public:
    void SetUp() override {
        ServicesTest::SetUp();
        ASSERT_TRUE(sales::przep_tymczas());
        set("_faktura", Value(1));
        set("_dokument", Value("Fa "));
        set("global_wart", Value(0));
        set("global_podat", Value(0));
        set("tab_fast", Value::array(4));
        set("sp_stawki", Value(true));
    }
    uint32_t priced(const char* mat, double cena_sp, const char* vat, double ilosc = 1) {
        return line({{"material", Value(mat)},
                     {"magazyn", Value(1)},
                     {"ilosc", Value(ilosc)},
                     {"cena_sp", Value(cena_sp)},
                     {"cena_pobon", Value(cena_sp)},
                     {"vat_symbol", Value(vat)},
                     {"wartosc_p", Value(e_round(cena_sp * ilosc, 2))}});
    }
};

// A net price made gross adds its VAT rounded to the grosz: 10.05 at 23 % is 10.05 + 2.31
// (2.3115) = 12.36, and back 12.36 less 23/123 of it (2.3112, 2.31) = 10.05.
TEST_F(ServicesLines, NetGrossConversionConvertsEachPrice) {
    const uint32_t a = priced("A", 100, "S");
    const uint32_t b = priced("B", 50, "E");
    const uint32_t c = priced("C", 10.05, "S");
    area("tymczas").go_to(b);
    ASSERT_TRUE(sales::przel_netto_br(false, Value(false)));
    EXPECT_FALSE(memvar::log("_czy_vat"));
    EXPECT_EQ(num("tymczas", a, "cena_sp"), 123);
    EXPECT_EQ(num("tymczas", b, "cena_sp"), 50);  // a 0 % rate keeps its price
    EXPECT_DOUBLE_EQ(num("tymczas", c, "cena_sp"), 12.36);
    area("tymczas").go_to(b);
    ASSERT_TRUE(sales::przel_netto_br(true, Value(false)));
    EXPECT_EQ(area("tymczas").recno(), b);
    EXPECT_EQ(num("tymczas", a, "cena_sp"), 100);  // 123 less its VAT share 23.00
    EXPECT_DOUBLE_EQ(num("tymczas", c, "cena_sp"), 10.05);
    EXPECT_TRUE(memvar::log("_czy_vat"));
}

// Gross prices made net take off the VAT share the setting chooses, read as the program keeps
// it: 23/123 of 1000 is 186.99, the rounded 18.70 % is 187.00.
TEST_F(ServicesLines, GrossPricesAreMadeNetByTheShareTheSettingChooses) {
    const uint32_t a = priced("A", 1000, "S");
    for (const auto& [exact, net] : {std::pair{true, 813.01}, std::pair{false, 813.00}}) {
        SCOPED_TRACE(exact);
        set("sp_stawki", Value(exact));
        db::WorkArea& t = area("tymczas");
        t.go_to(a);
        db::put_field(t, "cena_sp", Value(1000.0, 13, 2));
        ASSERT_TRUE(sales::przel_netto_br(true, Value(false)));
        EXPECT_DOUBLE_EQ(num("tymczas", a, "cena_sp"), net);
    }
}

TEST_F(ServicesLines, SummingRepeatedLines) {
    priced("A", 10, "S", 1);
    priced("B", 10, "S", 2);
    priced("A", 10, "S", 3);
    priced("A", 11, "S", 4);  // another price: stays apart
    priced("A", 10, "S", 5);
    ASSERT_TRUE(sales::sum_poz_sp());
    db::WorkArea& t = area("tymczas");
    std::vector<std::tuple<std::string, double, std::string, std::string>> rows;
    t.set_order(2);
    for (t.go_top(); !t.eof(); t.skip())
        rows.emplace_back(rtrim(db::field_text(t, "material")), db::field_num(t, "ilosc"),
                          db::field_text(t, "pozsum"), rtrim(db::field_text(t, "ktore_sum")));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<1>(rows[0]) + std::get<1>(rows[1]), 13);
    // The summed line lists the lines merged into it, its own number last.
    bool found = false;
    for (auto& r : rows)
        if (std::get<1>(r) == 9) {
            found = true;
            EXPECT_EQ(std::get<3>(r), "    5    3    1");
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(std::get<2>(rows[2]), "    3");  // renumbered in goods order from 1
}

// Summing the lines of a stored document under edit: the summed line's old quantity is what
// the stored items merged into it held, 2 + 3 + 4 = 9 of A (B's 10 not among them).
TEST_F(ServicesLines, TheOldQuantityOfASummedLineIsThatOfAllItsStoredItems) {
    open("POZYCJE");
    stored_item("    20", 1, "A", {{"ilosc", Value(2.0)}});
    stored_item("    20", 2, "B", {{"ilosc", Value(10.0)}});
    stored_item("    20", 3, "A", {{"ilosc", Value(3.0)}});
    stored_item("    20", 4, "A", {{"ilosc", Value(4.0)}});
    priced("A", 10, "S", 2);
    priced("B", 10, "S", 10);
    priced("A", 10, "S", 3);
    priced("A", 10, "S", 4);
    ASSERT_TRUE(sales::sum_poz_sp(Value("    20")));
    db::WorkArea& t = area("tymczas");
    std::vector<std::pair<double, double>> a;
    for (t.go_top(); !t.eof(); t.skip())
        if (rtrim(db::field_text(t, "material")) == "A")
            a.emplace_back(db::field_num(t, "ilosc"), db::field_num(t, "old_ilosc"));
    EXPECT_EQ(a, (std::vector<std::pair<double, double>>{{9, 9}}));
}

// The same after the edit raised the last line from the 4 stored to 6: the summed line holds
// 2 + 3 + 6 = 11 and its old quantity stays what the stored items held, 2 + 3 + 4 = 9 (not the
// new 11, nor the 4 or 2 of a single line).
TEST_F(ServicesLines, ASummedLinesOldQuantityIsThatStoredNotTheQuantityTyped) {
    open("POZYCJE");
    stored_item("    20", 1, "A", {{"ilosc", Value(2.0)}});
    stored_item("    20", 2, "A", {{"ilosc", Value(3.0)}});
    stored_item("    20", 3, "A", {{"ilosc", Value(4.0)}});
    const double stored[] = {2, 3, 4};
    const double typed[] = {2, 3, 6};
    for (int i = 0; i < 3; ++i) {
        const uint32_t r = priced("A", 10, "S", typed[i]);
        db::WorkArea& t = area("tymczas");
        t.go_to(r);
        db::put_field(t, "old_ilosc", Value(stored[i], 13, 5));
    }
    ASSERT_TRUE(sales::sum_poz_sp(Value("    20")));
    db::WorkArea& t = area("tymczas");
    std::vector<std::pair<double, double>> a;
    for (t.go_top(); !t.eof(); t.skip())
        a.emplace_back(db::field_num(t, "ilosc"), db::field_num(t, "old_ilosc"));
    EXPECT_EQ(a, (std::vector<std::pair<double, double>>{{11, 9}}));
}

// Summing takes each merged line's contribution out of the rates once and the surviving line
// carries the summed quantity: 1, 2 and 3 at 10.00 net, 23 %, stay 60.00 net and 13.80 VAT.
TEST_F(ServicesLines, SummingKeepsTheRatesAndTotals) {
    for (double q : {1.0, 2.0, 3.0}) {
        const uint32_t r = priced("A", 10, "S", q);
        db::WorkArea& t = area("tymczas");
        t.go_to(r);
        db::put_field(t, "kw_podatku", Value(e_round(q * 2.30, 2), 15, 2));
        db::put_field(t, "wart_brut", Value(e_round(q * 12.30, 2), 15, 2));
        t.table().flush_record();
    }
    ASSERT_TRUE(sales::daj_wart_vat("sp"));
    ASSERT_DOUBLE_EQ(memvar::num("global_wart"), 60);
    ASSERT_DOUBLE_EQ(memvar::num("global_podat"), 13.80);
    ASSERT_TRUE(sales::sum_poz_sp());
    db::WorkArea& t = area("tymczas");
    t.set_order(2);
    t.go_top();
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(db::field_num(t, "ilosc"), 6);
    t.skip();
    EXPECT_TRUE(t.eof());
    EXPECT_DOUBLE_EQ(memvar::num("global_wart"), 60);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 13.80);
    EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("S"), 1).value_or(-1), 60);
    EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("S"), 2).value_or(-1), 13.80);
}

// The waiver rates "1" and "2" in the rate table, active or not.
void waiver_rates(bool active) {
    std::vector<suite::VatRateRow> rows = suite::standard_vat_rates();
    rows.push_back({1, "", 7, "1", 0, "zaniech.0", active});
    rows.push_back({1, "", 8, "2", 0, "zaniech.", active});
    ASSERT_TRUE(suite::load_vat_rates(rows, 1, ""));
}

// The waiver of tax: the symbol follows the VAT amount the line holds ("1" for none, "2"
// otherwise); a net-priced line keeps its net and its gross follows, a gross-priced one keeps
// its gross and its net follows.
TEST_F(ServicesLines, TaxWaiverSymbolFollowsTheVatAmount) {
    waiver_rates(true);
    struct Case {
        bool net;
        double kw;
        const char* symbol;
        double wartosc_p, wart_brut, wart_obl;
    };
    // Net: 100.00 net with 7.00 typed: gross 107.00. Gross: 123.00 gross with 7.00 typed: net
    // 116.00. No VAT: symbol "1".
    for (const Case& c : {Case{true, 7, "2", 100, 107, 100}, Case{true, 0, "1", 100, 100, 100},
                          Case{false, 7, "2", 116, 123, 116}}) {
        SCOPED_TRACE(c.symbol);
        set("_czy_vat", Value(c.net));
        const uint32_t r = priced("A", c.net ? 100 : 123, "S");
        db::WorkArea& t = area("tymczas");
        t.go_to(r);
        db::put_field(t, "old_vat", Value("S"));
        db::put_field(t, "kw_podatku", Value(c.kw, 15, 2));
        db::put_field(t, "wartosc_p", Value(100.0, 15, 2));
        db::put_field(t, "wart_obl", Value(100.0, 15, 2));
        db::put_field(t, "wart_brut", Value(c.net ? 100.0 : 123.0, 15, 2));
        t.table().flush_record();
        keys().key(term::K_RIGHT).key(term::K_ENTER);  // "Zaniechanie    "
        EXPECT_EQ(sales::daj_zaniechany(Value(), Value(0)), 2);
        EXPECT_EQ(text("tymczas", r, "vat_symbol"), c.symbol);
        EXPECT_DOUBLE_EQ(num("tymczas", r, "wartosc_p"), c.wartosc_p);
        EXPECT_DOUBLE_EQ(num("tymczas", r, "wart_brut"), c.wart_brut);
        EXPECT_DOUBLE_EQ(num("tymczas", r, "wart_obl"), c.wart_obl);
    }
}

// The choice is offered when an active rate of the table is a waiver rate, or when the line
// already has a waiver symbol (then "Zaniechanie    " is preselected).
TEST_F(ServicesLines, TaxWaiverOfferedOnlyWithAnActiveWaiverRate) {
    waiver_rates(false);
    const uint32_t r = priced("A", 100, "S");
    db::WorkArea& t = area("tymczas");
    t.go_to(r);
    db::put_field(t, "old_vat", Value("T"));
    t.table().flush_record();
    keys().key(term::K_ESC);
    EXPECT_EQ(sales::daj_zaniechany(Value(), Value(0)), 1);
    EXPECT_EQ(keys().pending(), 1u);  // not asked
    // A waiver line is asked all the same; Esc leaves it as it is.
    t.go_to(r);
    db::put_field(t, "vat_symbol", Value("2"));
    t.table().flush_record();
    EXPECT_EQ(sales::daj_zaniechany(Value(), Value(0)), 1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(text("tymczas", r, "vat_symbol"), "2");
    // With an active waiver rate an ordinary line is asked; "Bez zaniechania" (preselected)
    // gives it back its own rate.
    waiver_rates(true);
    t.go_to(r);
    db::put_field(t, "vat_symbol", Value("S"));
    t.table().flush_record();
    keys().key(term::K_ENTER);
    EXPECT_EQ(sales::daj_zaniechany(Value(), Value(0)), 1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(text("tymczas", r, "vat_symbol"), "T");
}

TEST_F(ServicesLines, SummingRefusedAfterAnOrderWasCopied) {
    priced("A", 10, "S", 1);
    priced("A", 10, "S", 2);
    keys().key(term::K_ENTER);
    EXPECT_FALSE(sales::sum_poz_sp(Value(), Value("?     1")));
    EXPECT_EQ(area("tymczas").table().record_count(), 2u);
    EXPECT_EQ(num("tymczas", 1, "ilosc"), 1);
}

TEST_F(ServicesLines, QuantitiesPerUnit) {
    line({{"jm", Value("szt")}, {"ilosc", Value(2)}});
    line({{"jm", Value("kg")}, {"ilosc", Value(1.5)}});
    line({{"jm", Value("szt")}, {"ilosc", Value(3)}});
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key(term::K_ESC);
    EXPECT_TRUE(sales::ilo_jm_fa());
    EXPECT_NE(screen.find("5.00"), std::string::npos);
    EXPECT_NE(screen.find("1.50"), std::string::npos);
    EXPECT_LT(screen.find("5.00"), screen.find("1.50"));
}

TEST_F(ServicesLines, KeyHelpOfANewInvoice) {
    set("czy_fakt", Value(true));
    set("sp_zamien", Value(1));
    set("sp_ceny", Value(false));
    set("sp_cz_kres", Value(2));
    const std::string s = sales::stat_fakt();
    EXPECT_EQ(s.find("Enter-Edycja," + tk::unichr(25) +
                     "/Ins-Dodaj,Del-Usun`,Ctrl+W/Esc-Wyjs`cie"
                     ",Ctrl+F8-Struktura stawkowa,F9-Kopiowanie dokumento`w aktualizujacych stany"),
              0u);
    for (const char* in :
         {",Ctrl+P-Porza`dek alfabetyczny", ",Ctrl+N-Ostatnia cena dla kontrahenta",
          ",Ctrl+T-Dane JPK", ",Alt+F8-Paragon"})
        EXPECT_NE(s.find(in), std::string::npos) << in;
    for (const char* out :
         {",Ctrl+F7-Przeliczanie ceny", ",Ctrl+Q-Odczyt z wagi", ",Ctrl+Z-Magazyn przeszukiwania"})
        EXPECT_EQ(s.find(out), std::string::npos) << out;
    EXPECT_EQ(memvar::text("tekst_st"), s);
    // A cash-register sale: no deleting, no last price, the register's data on F3.
    set("czy_kasa", Value(true));
    const std::string k = sales::stat_fakt();
    EXPECT_EQ(k.find("Del-Usun`"), std::string::npos);
    EXPECT_EQ(k.find(",Ctrl+N-Ostatnia cena"), std::string::npos);
    EXPECT_NE(k.find(",F3-Dane z kasy"), std::string::npos);
}

// The sales run declares the mirror document's variable for every document, nil unless a
// mirror is being made: only an array makes the key help the mirror's, without the scale.
TEST_F(ServicesLines, KeyHelpOfASaleWithAScale) {
    set("czy_fakt", Value(true));
    set("sp_axiscom", Value(2));
    memvar::PrivateScope scope;
    Value& mirror = scope.declare("aLustrzane", Value());
    EXPECT_NE(sales::stat_fakt().find(",Ctrl+Q-Odczyt z wagi"), std::string::npos);
    mirror = Value::array({Value("x")});
    const std::string m = sales::stat_fakt();
    EXPECT_EQ(m.find(",Ctrl+Q-Odczyt z wagi"), std::string::npos);
    EXPECT_EQ(m.find("Enter-Edycja,Ctrl+W/Esc-Wyjs`cie,Ctrl+F8"), 0u) << m;
}

TEST_F(ServicesLines, TitleOfACorrection) {
    set("czy_fakt", Value(true));
    set("_faktura", Value(12));
    sales::tlo_fakt();
    EXPECT_EQ(term::text_at(0, 1, 23), "Korekta - obniżenie cen");
}

TEST_F(ServicesLines, ChangeAfterACashSale) {
    Value paid;
    keys().type("100").key(term::K_ENTER).key(term::K_ENTER);
    Value window = sales::reszta(80, paid);
    EXPECT_EQ(paid.as_num(), 80);
    EXPECT_FALSE(window.is_char());
    EXPECT_NE(term::screen_text().find("20.00"), std::string::npos);
    tk::zwin(window);
    keys().type("50").key(term::K_ENTER).key(term::K_ENTER);
    window = sales::reszta(80, paid);
    EXPECT_EQ(paid.as_num(), 50);
    EXPECT_NE(term::screen_text().find("-30.00"), std::string::npos);
    tk::zwin(window);
    keys().key(term::K_ESC);
    window = sales::reszta(80, paid);
    EXPECT_EQ(window.as_str("x"), "");
    EXPECT_EQ(paid.as_num(), 0);
}

TEST_F(ServicesLines, AdvancePaymentOutsideAnAdvanceInvoice) {
    set("f_zalicz", Value(false));
    Value amount(100), date, remarks;
    EXPECT_TRUE(sales::plat_zalicz(amount, date, remarks));
    EXPECT_EQ(amount.as_num(), 100);
    // An advance invoice whose amount comes to 0: no window, totals 0.
    set("f_zalicz", Value(true));
    set("rek_num", Value(0));
    set("_data_dok", Value(make_date(2024, 3, 15)));
    set("global_wart", Value(5));
    // The document's sums, above what earlier advances of a chain invoiced (none).
    platform::suite::getsetptu_set(Value("ALL"), 3, 0);
    platform::suite::getsetptu_set(Value("S"), 1, 1000);
    platform::suite::getsetptu_set(Value("S"), 2, 230);
    platform::suite::getsetptu_set(Value("S"), 3, 1230);
    Value zero(0);
    EXPECT_TRUE(sales::plat_zalicz(zero, date, remarks, Value(1230)));
    EXPECT_EQ(memvar::num("global_wart"), 0);
    EXPECT_EQ(memvar::num("global_podat"), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

class ServicesReturns : public ServicesTest {
  public:
    void SetUp() override {
        ServicesTest::SetUp();
        open("NAGLOWEK|POZYCJE|DOKUMENT");
    }
    uint32_t header(const char* odn, const char* kind, const char* ref_to = "") {
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"odnosnik", Value(odn)},
                                {"dokument", Value(kind)},
                                {"nr_obcego", Value(padl(ref_to, 15))}});
    }
    uint32_t item(const char* odn, int nr, const char* mat, double ilosc, double old = 0) {
        return stored_item(odn, nr, mat, {{"ilosc", Value(ilosc)}, {"old_iloscp", Value(old)}});
    }
};

TEST_F(ServicesReturns, ReturnsAndCorrectionsAreTakenOffTheIssueNote) {
    const uint32_t wz = header("    10", "Wz ");
    const uint32_t l1 = item("    10", 1, "A", 5);
    const uint32_t l2 = item("    10", 2, "A", 5);
    const uint32_t l3 = item("    10", 3, "B", 5);
    header("    11", "Fk ", "    10");  // a return kind (magazyn "4"): 8 of A
    item("    11", 1, "A", 8);
    header("    12", "Pz ", "    10");  // another kind: a correction of B from 5 to 6
    item("    12", 1, "B", 6, 5);
    db::WorkArea& n = area("naglowek");
    n.go_to(wz);
    Value list;
    ASSERT_TRUE(sales::wzsprzwrot(list));
    ASSERT_EQ(list.arr().size(), 2u);
    EXPECT_EQ(n.recno(), wz);
    db::WorkArea& p = area("pozycje");
    Value q;
    p.go_to(l1);
    sales::wzoddajzwr(list, q);
    EXPECT_EQ(q.as_num(), 0);
    p.go_to(l2);
    sales::wzoddajzwr(list, q);
    EXPECT_EQ(q.as_num(), 2);
    p.go_to(l3);
    sales::wzoddajzwr(list, q);
    EXPECT_EQ(q.as_num(), 6);  // raised by the correction
    EXPECT_TRUE(list.arr().empty());
}

TEST_F(ServicesReturns, NoteWithoutReferringDocuments) {
    db::WorkArea& n = area("naglowek");
    n.go_to(header("    20", "Wz "));
    Value list(1);
    ASSERT_TRUE(sales::wzsprzwrot(list));
    EXPECT_TRUE(list.is_array() && list.arr().empty());
}

class ServicesAfterSave : public ServicesTest {
  public:
    void SetUp() override {
        ServicesTest::SetUp();
        open("NAGLOWEK|DOKUMENT|ROZRACH|KONTRAHE");
        set("_odnosnik", Value("     7"));
        set("_dokument", Value("Fa "));
        set("text_dowodu", Value("FV 7/03/2024"));
        set("_data_dok", Value(make_date(2024, 3, 15)));
        set("_data_plat", Value(make_date(2024, 3, 29)));
        set("_forma_plat", Value("przelew"));
        set("_kontrahent", Value("     1"));
        set("_platnik", Value(""));
        set("_waluta", Value("PLN"));
        set("czy_fakt", Value(true));
        set("czy_edycja", Value(false));
        set("f_zalicz", Value(false));
        set("_faktura", Value(1));
        set("sp_rozr", Value(1));
        set("sp_kontr", Value(1));
        set("sp_rr_dane", Value(1));
        set("sp_zaplac", Value(2));
        set("sp_zaokr", Value(0.01));
        set("_wrk_rozrach", Value(true));
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value("     7")},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value("FV 7/03/2024")},
                         {"wartosc", Value(100)},
                         {"kw_podatku", Value(23)}});
        db::WorkArea& d = area("dokument");
        d.set_order(1);
        ASSERT_TRUE(d.seek(Value("00011Fa ")));
    }
    Value marks = Value::array(5);
    Value rozr_wart, zaplacono = Value(false), vat;
    bool run() {
        return sales::rozr_zapl(marks, rozr_wart, zaplacono, Value(), Value(), Value(false),
                                Value(), vat);
    }
    std::string event_log() {
        std::ifstream in(fs::event_log_path());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ServicesAfterSave, WhatDoesNotGoToSettlements) {
    struct Case {
        const char* what;
        const char* name;
        Value v;
    } cases[] = {{"a receipt", "czy_fakt", Value(false)},
                 {"never", "sp_rozr", Value(3)},
                 {"no settlements module", "_wrk_rozrach", Value(false)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        set(c.name, c.v);
        EXPECT_TRUE(run());
        EXPECT_EQ(area("rozrach").table().record_count(), 0u);
        EXPECT_TRUE(marks.arr()[1].is_nil());
    }
}

TEST_F(ServicesAfterSave, ReceivableUnderTheCustomer) {
    EXPECT_TRUE(run());
    db::WorkArea& r = area("rozrach");
    ASSERT_EQ(r.table().record_count(), 1u);
    r.go_to(1);
    EXPECT_EQ(db::field_text(r, "kontrahent"), "     1");
    EXPECT_EQ(db::field_num(r, "wartosc"), 123);
    EXPECT_TRUE(marks.arr()[1].as_log());
    EXPECT_EQ(memvar::text("_platnik"), "     1");
    const std::string log = event_log();
    EXPECT_NE(log.find("ROZRACH Fa  FV 7/03/2024 Start"), std::string::npos);
    EXPECT_NE(log.find("ROZR:Fa  FV 7/03/2024 End"), std::string::npos);
}

// An edited document that changed its customer, passed to settlements before (its header's
// mark): the entry under the old customer (one the document did not make itself, e.g. typed in
// the settlements) is taken down by the old value (110.70 - 110.70 = 0) once the operator
// agrees, and the new one is made under the new customer.
TEST_F(ServicesAfterSave, ChangedCustomerCancelsTheOldEntryByItsValue) {
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "rozrach", Value(true));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    add("rozrach", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"oper_kier", Value("s")},
                    {"kontrahent", Value("     2")},
                    {"dokument", Value("Fa ")},
                    {"nr_dowodu", Value("FV 7/03/2024")},
                    {"wartosc", Value(110.70)},
                    {"do_zaplaty", Value(110.70)}});
    set("czy_edycja", Value(true));
    set("_old_kont", Value("     2"));
    set("_old_dok", Value("Fa "));
    set("_old_numer", Value("FV 7/03/2024"));
    set("_old_wart", Value(110.70));
    set("_old_kw_pod", Value(0));
    std::string asked;
    keys().action([&] { asked = term::screen_text(); }).key('T');
    EXPECT_TRUE(run());
    EXPECT_NE(asked.find("Czy usun"), std::string::npos) << asked;
    db::WorkArea& r = area("rozrach");
    ASSERT_EQ(r.table().record_count(), 2u);
    r.go_to(1);
    EXPECT_EQ(db::field_text(r, "kontrahent"), "     2");
    EXPECT_NEAR(db::field_num(r, "wartosc"), 0, 0.001);
    EXPECT_NEAR(db::field_num(r, "do_zaplaty"), 0, 0.001);
    r.go_to(2);
    EXPECT_EQ(db::field_text(r, "kontrahent"), "     1");
    EXPECT_EQ(db::field_num(r, "wartosc"), 123);
}

// The entry carries the external document (only while the header is not yet in settlements),
// the document date as its date of receipt and the date of sale.
TEST_F(ServicesAfterSave, EntryCarriesTheExternalDocumentAndTheSaleDate) {
    for (bool already : {false, true}) {
        SCOPED_TRACE(already ? "header in settlements" : "header not in settlements");
        TearDown();
        SetUp();
        set("_dok_obcy", Value("Zw "));
        set("_nr_obcy", Value("ZW 5/2024"));
        set("_data_wpl", Value(make_date(2024, 3, 14)));
        db::WorkArea& n = area("naglowek");
        {
            db::AreaGuard g(n.number());
            n.go_to(1);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "rozrach", Value(already));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        EXPECT_TRUE(run());
        db::WorkArea& r = area("rozrach");
        ASSERT_EQ(r.table().record_count(), 1u);
        r.go_to(1);
        EXPECT_EQ(db::field_text(r, "dok_zewn"), already ? "   " : "Zw ");
        EXPECT_EQ(rtrim(db::field_text(r, "nr_zewn")), already ? "" : "ZW 5/2024");
        EXPECT_EQ(db::field_value(r, "data_wpl").date().jd, make_date(2024, 3, 15).jd);
        EXPECT_EQ(db::field_value(r, "data_sprz").date().jd, make_date(2024, 3, 14).jd);
        EXPECT_EQ(db::field_text(r, "waluta"), "PLN");
    }
}

// A złoty document ("PLN", the old "PLZ", or no currency, which becomes "PLN") is settled in
// złoty whatever currency amounts its header carries: 100.00 + 23.00 of VAT, not 40.00 + 9.20.
// Its payment is offered and goes to finance-accounting as it is, 123.00 with 23.00 of VAT,
// without a conversion.
TEST_F(ServicesAfterSave, AZlotyDocumentIsSettledAndPaidInZloty) {
    struct Case {
        const char* waluta;
        const char* stored;
    } cases[] = {{"PLN", "PLN"}, {"PLZ", "PLZ"}, {"   ", "PLN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("currency '") + c.waluta + "'");
        TearDown();
        SetUp();
        open("PLATNOSC|FK_DOK");
        set("_waluta", Value(c.waluta));
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(2));
        set("_wrk_fk", Value(true));
        set("p_fk", Value(true));
        set("sp_fk", Value(1));
        {
            db::WorkArea& n = area("naglowek");
            db::AreaGuard g(n.number());
            n.go_to(1);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "wal_wart", Value(40));
            db::put_field(n, "wal_vat", Value(9.2));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        keys().key('T').key(term::K_CTRL_W);
        EXPECT_TRUE(run());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(memvar::text("_waluta"), c.stored);
        db::WorkArea& r = area("rozrach");
        ASSERT_EQ(r.table().record_count(), 1u);
        r.go_to(1);
        EXPECT_EQ(db::field_text(r, "waluta"), c.stored);
        EXPECT_NEAR(db::field_num(r, "wartosc"), 123, 0.001);
        EXPECT_NEAR(db::field_num(r, "kw_podatku"), 23, 0.001);
        EXPECT_NEAR(db::field_num(r, "do_zaplaty"), 0, 0.001);
        EXPECT_NEAR(db::field_num(r, "kw_pod_doz"), 0, 0.001);
        EXPECT_TRUE(zaplacono.as_log());
        db::WorkArea& p = area("platnosc");
        ASSERT_EQ(p.table().record_count(), 1u);
        p.go_to(1);
        EXPECT_NEAR(db::field_num(p, "kwota"), 123, 0.001);
        EXPECT_EQ(db::field_text(p, "waluta"), c.stored);
        std::map<std::string, double> fk;
        db::WorkArea& f = area("fk_dok");
        for (uint32_t i = 1; i <= f.table().record_count(); ++i) {
            f.go_to(i);
            fk[alltrim(db::field_text(f, "opis"))] = db::field_num(f, "kwota");
        }
        EXPECT_EQ(fk,
                  (std::map<std::string, double>{
                      {"_wartosc", 123}, {"_wart_wpl", 123}, {"_vat_wart", 23}, {"_vat_wpl", 23}}));
        EXPECT_EQ(marks.arr()[3].as_num(), 1);
    }
}

// A form of payment missing on the save is asked for in the settlement-data window; what is
// given there reaches the saved header as well, which the printout reads.
TEST_F(ServicesAfterSave, TheTermAndFormGivenForTheSettlementReachTheHeader) {
    set("_forma_plat", Value(std::string(30, ' ')));
    // The date as proposed, the form typed, the remarks as they are.
    keys().key(term::K_ENTER).type("gotowka").key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_TRUE(run());
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& n = area("naglowek");
    n.go_to(1);
    EXPECT_EQ(alltrim(db::field_text(n, "forma_plat")), "gotowka");
    ASSERT_TRUE(db::field_value(n, "data_plat").is_date());
    EXPECT_EQ(db::field_value(n, "data_plat").date().jd, make_date(2024, 3, 29).jd);
    db::WorkArea& r = area("rozrach");
    ASSERT_EQ(r.table().record_count(), 1u);
    r.go_to(1);
    EXPECT_EQ(alltrim(db::field_text(r, "forma_plat")), "gotowka");
}

// 40.00 of 123.00 paid in the first pass: the remainder is asked about and proposed in the
// second window; once the whole amount is paid, no further question.
TEST_F(ServicesAfterSave, PaymentInTwoPassesUpToTheAmountDue) {
    open("PLATNOSC");
    set("sp_zaplac", Value(1));
    set("sp_kasa", Value(2));
    set("_wrk_fk", Value(false));
    std::string remainder, second;
    keys()
        .key('T')
        .key(term::K_CTRL_Y)
        .type("40")
        .key(term::K_CTRL_W)
        .action([&] { remainder = term::screen_text(); })
        .key('T')
        .action([&] { second = term::screen_text(); })
        .key(term::K_CTRL_W);
    EXPECT_TRUE(run());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(remainder.find("pozosta"), std::string::npos) << remainder;
    EXPECT_NE(remainder.find(": 83.00"), std::string::npos) << remainder;
    EXPECT_NE(second.find("83.00"), std::string::npos) << second;
    EXPECT_TRUE(zaplacono.as_log());
    EXPECT_EQ(rozr_wart.as_num(), 83);
    db::WorkArea& p = area("platnosc");
    ASSERT_EQ(p.table().record_count(), 2u);
    p.go_to(1);
    EXPECT_EQ(db::field_num(p, "kwota"), 40);
    p.go_to(2);
    EXPECT_EQ(db::field_num(p, "kwota"), 83);
    db::WorkArea& r = area("rozrach");
    ASSERT_EQ(r.table().record_count(), 1u);
    r.go_to(1);
    EXPECT_EQ(db::field_num(r, "do_zaplaty"), 0);
    EXPECT_TRUE(marks.arr()[1].as_log());
}

// An invoice of 641.62 with 119.98 of VAT paid 400.00, then 241.62: each payment carries its
// share of the VAT, 119.98 * 400 / 641.62 = 74.80 and the rest, 45.18, which the windows
// propose (split payment offered, the VAT shown): the settlement owes no VAT after both.
TEST_F(ServicesAfterSave, EachPaymentCarriesItsShareOfTheVat) {
    open("PLATNOSC");
    set("sp_zaplac", Value(1));
    set("sp_kasa", Value(2));
    set("_wrk_fk", Value(false));
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "wartosc", Value(521.64));
        db::put_field(n, "kw_podatku", Value(119.98));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    std::string first, second;
    double vat_after_first = 0;
    keys()
        .key('T')
        .key(term::K_CTRL_Y)
        .type("400")
        .key(term::K_ENTER)  // to the date, the VAT following the amount
        .action([&] { first = term::screen_text(); })
        .key(term::K_CTRL_W)
        .action([&] {
            db::WorkArea& r = area("rozrach");
            r.go_to(1);
            vat_after_first = db::field_num(r, "kw_pod_doz");
        })
        .key('T')
        .action([&] { second = term::screen_text(); })
        .key(term::K_CTRL_W);
    EXPECT_TRUE(sales::rozr_zapl(marks, rozr_wart, zaplacono, Value(), Value(), Value(false),
                                 Value(), vat, Value(true)));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(first.find("74.80"), std::string::npos) << first;
    EXPECT_NE(second.find("45.18"), std::string::npos) << second;
    EXPECT_NEAR(vat_after_first, 45.18, 0.001);
    EXPECT_NEAR(vat.as_num(), 45.18, 0.001);  // the last payment's
    EXPECT_NEAR(rozr_wart.as_num(), 241.62, 0.001);
    db::WorkArea& r = area("rozrach");
    r.go_to(1);
    EXPECT_NEAR(db::field_num(r, "do_zaplaty"), 0, 0.001);
    EXPECT_NEAR(db::field_num(r, "kw_pod_doz"), 0, 0.001);
    // Without the VAT in the window the shares are the same.
    TearDown();
    SetUp();
    open("PLATNOSC");
    set("sp_zaplac", Value(1));
    set("sp_kasa", Value(2));
    set("_wrk_fk", Value(false));
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "wartosc", Value(521.64));
        db::put_field(n, "kw_podatku", Value(119.98));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    keys()
        .key('T')
        .key(term::K_CTRL_Y)
        .type("400")
        .key(term::K_CTRL_W)
        .action([&] {
            db::WorkArea& rr = area("rozrach");
            rr.go_to(1);
            vat_after_first = db::field_num(rr, "kw_pod_doz");
        })
        .key('T')
        .key(term::K_CTRL_W);
    EXPECT_TRUE(run());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NEAR(vat_after_first, 45.18, 0.001);
    db::WorkArea& r2 = area("rozrach");
    r2.go_to(1);
    EXPECT_NEAR(db::field_num(r2, "kw_pod_doz"), 0, 0.001);
}

// An invoice of 712.91 with 133.31 of VAT, paid in full (or 356.46 of it, carrying
// 133.31 * 356.46 / 712.91 = 66.66 of VAT), then edited up to 950.54 with 177.74 of VAT and
// saved again: the settlement then owes 237.63 with 44.43 of VAT (594.08 with
// 177.74 - (133.31 - 66.66) = 111.08), and paying that rest carries the VAT still owed, so that
// the settlement owes no VAT once paid.
TEST_F(ServicesAfterSave, TheRestPaidAfterAnEditCarriesTheVatStillOwed) {
    struct Case {
        const char* name;
        const char* paid_before;
        double rest, rest_vat;
    } cases[] = {{"paid in full before", nullptr, 237.63, 44.43},
                 {"half paid before", "356.46", 594.08, 111.08}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        open("PLATNOSC");
        set("sp_zaplac", Value(1));
        set("sp_kasa", Value(2));
        set("_wrk_fk", Value(false));
        auto header = [&](double wartosc, double kw_podatku) {
            db::WorkArea& n = area("naglowek");
            db::AreaGuard g(n.number());
            n.go_to(1);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "wartosc", Value(wartosc));
            db::put_field(n, "kw_podatku", Value(kw_podatku));
            n.table().flush_record();
            db::_db_unlock(0);
        };
        auto save = [&] {
            marks = Value::array(5);
            zaplacono = Value(false);
            return sales::rozr_zapl(marks, rozr_wart, zaplacono, Value(), Value(), Value(false),
                                    Value(), vat, Value(true));
        };
        header(579.60, 133.31);
        keys().key('T');
        if (c.paid_before)
            keys().key(term::K_CTRL_Y).type(c.paid_before).key(term::K_CTRL_W).key('N');
        else
            keys().key(term::K_CTRL_W);
        ASSERT_TRUE(save());
        ASSERT_EQ(keys().pending(), 0u);
        // The document edited upwards and saved again.
        header(772.80, 177.74);
        set("czy_edycja", Value(true));
        set("_old_kont", Value("     1"));
        set("_old_numer", Value("FV 7/03/2024"));
        set("_old_dok", Value("Fa "));
        set("_old_wart", Value(712.91));
        set("_old_kw_pod", Value(133.31));
        std::string window;
        keys().key('T').action([&] { window = term::screen_text(); }).key(term::K_CTRL_W);
        ASSERT_TRUE(save());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(window.find(platform::alltrim(platform::str(c.rest, 15, 2))), std::string::npos)
            << window;
        EXPECT_NE(window.find(platform::alltrim(platform::str(c.rest_vat, 15, 2))),
                  std::string::npos)
            << window;
        EXPECT_NEAR(rozr_wart.as_num(), c.rest, 0.001);
        EXPECT_NEAR(vat.as_num(), c.rest_vat, 0.001);
        db::WorkArea& r = area("rozrach");
        ASSERT_EQ(r.table().record_count(), 1u);
        r.go_to(1);
        EXPECT_NEAR(db::field_num(r, "wartosc"), 950.54, 0.001);
        EXPECT_NEAR(db::field_num(r, "do_zaplaty"), 0, 0.001);
        EXPECT_NEAR(db::field_num(r, "kw_pod_doz"), 0, 0.001);
    }
}

TEST_F(ServicesAfterSave, PayerAskedForWhenMissing) {
    set("sp_kontr", Value(2));
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key('N');
    EXPECT_TRUE(run());
    EXPECT_NE(screen.find("Zast"), std::string::npos);
    EXPECT_EQ(area("rozrach").table().record_count(), 0u);
}

TEST_F(ServicesAfterSave, PrintWithoutAFormat) {
    set("_rodzaj_fa", Value("  "));
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_EQ(sales::generuj_wyd(), "");
    EXPECT_NE(screen.find("Nie okre"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
    // Esc in the copies window: nothing printed, no device chosen.
    set("_rodzaj_fa", Value("A"));
    set("sp_kopii", Value(1));
    keys().key(term::K_ESC);
    EXPECT_EQ(sales::generuj_wyd(), "");
    EXPECT_FALSE(tk::dev_is_open());
}

TEST_F(ServicesAfterSave, PrintRunEndsAndClosesTheDeviceWhenACopyBreaksOff) {
    set("_rodzaj_fa", Value("A"));
    set("sp_kopii", Value(2));
    tk::set_report_folder(dir);
    std::string screen;
    keys()
        .key(term::K_ENTER)  // two copies, as proposed
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_ENTER)  // to a file
        .type("druk.txt")
        .key(term::K_ENTER)
        .action([&] { screen = term::screen_text(); })
        .key(term::K_ENTER);  // the reason the copy broke off
    sales::generuj_wyd();
    // The kind has no print form: the print engine breaks the first copy off with that reason.
    EXPECT_NE(screen.find("Dokument nie ma skojarzonego formatu dokumentu !"), std::string::npos)
        << screen;
    EXPECT_FALSE(tk::dev_is_open());
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
