// The picker's information keys: Ctrl+N the duplicate window of the highlighted document,
// Alt+F11 its advance-invoice chain. The walks over a chain stored in NAGLOWEK behind the chain
// window (first and last document, the rows with payments and corrections, the count before a
// document, broken links) leave the header where it was.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/term/keys.h"
#include "print/picker/picker.h"
#include "sales/sales.h"
#include "tests/documents/documents_fixture.h"

using namespace platform;

namespace {

class Print2PickerKeys : public docs_testing::DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open("NAGLOWEK|POZYCJE|DOKUMENT|PLATNOSC");
        set("sp_wz2fakt", Value(1));
        set("sp_kolory", Value(2));
        for (const char* m : {"_wrk_ksiega", "p_ksiega", "_wrk_ryczalt", "p_ryczalt", "_wrk_vat",
                              "p_vat", "_wrk_fk", "p_fk", "_wrk_rozrach"})
            set(m, Value(false));
    }
    uint32_t header(const char* odn, const char* nr, int day, const char* poprz, const char* nast,
                    double net, bool czy_nic = true) {
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"odnosnik", Value(odn)},
                                {"dokument", Value("Fa ")},
                                {"data_dok", Value(make_date(2024, 3, day))},
                                {"nr_dowodu", Value(nr)},
                                {"wartosc", Value(net)},
                                {"kw_podatku", Value(e_round(net * 0.23, 2))},
                                {"odn_poprz", Value(poprz)},
                                {"odn_nast", Value(nast)},
                                {"czy_nic", Value(czy_nic)},
                                {"aktualny", Value(true)}});
    }
    void payment(const char* odn, double kwota) {
        add("platnosc", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"vat_odn", Value(odn)},
                         {"kwota", Value(kwota)}});
    }
    // A chain of three advance invoices (the second changes stock), a correction of the first,
    // and an invoice outside any chain.
    void three_documents() {
        header("000001", "FV 1/2024", 1, "    -1", "000002", 100);
        header("000002", "FV 2/2024", 2, "000001", "000003", 200, false);
        header("000003", "FV 3/2024", 3, "000002", "ZAMK  ", 300);
        const uint32_t kor = header("000004", "FK 1/2024", 4, "", "", -10);
        change("naglowek", kor,
               {{"dokument", Value("Fk ")}, {"nr_obcego", Value("         000001")}});
        header("000005", "FV 5/2024", 5, "", "", 50);
        payment("000001", 50);
        payment("000001", 23);
        payment("000003", 369);
    }
    // SPR_NR in single choice over the caller's period, with the advance-chain filter given.
    static bool single_choice(int czyZalCiag) {
        expr::Args a;
        Value co;
        for (size_t i = 0; i < 14; ++i) {
            if (i == 11)
                a.push_ref(co);
            else
                a.push(i == 0   ? Value(false)
                       : i == 1 ? Value(true)
                       : i == 7 ? Value(czyZalCiag)
                                : Value());
        }
        return expr::call("SPR_NR", a).as_log();
    }
    static std::vector<std::string> refs(const Value& rows) {
        std::vector<std::string> r;
        for (const Value& row : rows.arr()) r.push_back(row.arr()[0].as_str());
        return r;
    }
};

TEST_F(Print2PickerKeys, WalksFindTheEndsRowsAndCountsOfAChain) {
    three_documents();
    db::WorkArea& n = area("naglowek");
    n.set_order(1);
    n.go_to(5);
    for (const char* odn : {"000001", "000002", "000003"})
        EXPECT_EQ(sales::zal_pierwszy(Value(odn)), "000001") << odn;
    EXPECT_EQ(sales::zal_pierwszy(Value(3)), "000001");   // by record number
    EXPECT_EQ(sales::zal_pierwszy(Value("000005")), "");  // outside any chain
    EXPECT_EQ(sales::zal_pierwszy(Value("     0")), "");
    EXPECT_EQ(sales::ost_odn_zal(Value("000001")), "000003");
    EXPECT_EQ(sales::ile_f_zal("000001"), 0);
    EXPECT_EQ(sales::ile_f_zal("000003"), 2);

    std::string akt;
    bool closed = false;
    const Value all = sales::zal_doki(Value("000002"), Value(0), &akt, false, true, &closed);
    EXPECT_EQ(refs(all), (std::vector<std::string>{"000001", "000004", "000002", "000003"}));
    EXPECT_EQ(akt, "000002");
    EXPECT_TRUE(closed);
    const Value& first = all.arr()[0];
    EXPECT_EQ(first.arr()[1].as_str(), "Fa  " + padr("FV 1/2024", 50) + " 01.03.2024");
    EXPECT_DOUBLE_EQ(first.arr()[2].as_num(), 73);   // its two payments
    EXPECT_DOUBLE_EQ(first.arr()[3].as_num(), 123);  // gross
    const Value up_to = sales::zal_doki(Value("000002"), Value(1), &akt, true, true, &closed);
    EXPECT_EQ(refs(up_to), (std::vector<std::string>{"000001", "000004", "000002"}));
    EXPECT_EQ(akt, "");  // the document itself does not count with extent 1
    EXPECT_FALSE(closed);
    ASSERT_EQ(up_to.arr()[2].arr().size(), 5u);  // extended rows: net and VAT
    EXPECT_DOUBLE_EQ(up_to.arr()[2].arr()[4].as_num(), 46);
    EXPECT_EQ(refs(sales::zal_doki(Value("000003"), Value(2))),
              (std::vector<std::string>{"000001", "000002"}));
    EXPECT_DOUBLE_EQ(sales::f_zal_zapl(Value("000003")), 442);
    EXPECT_DOUBLE_EQ(sales::f_zal_zapl(Value("000003"), Value(false), Value("000002")), 492);
    // Every walk gives the header back where the caller had it, but the last-document search
    // asked to leave it on the last document in order 3.
    EXPECT_EQ(n.recno(), 5u);
    EXPECT_EQ(n.order_number(), 1);
    EXPECT_EQ(sales::ost_odn_zal(Value("000002"), false), "000003");
    EXPECT_EQ(db::field_text(n, "odnosnik"), "000003");
    EXPECT_EQ(n.order_number(), 3);
    EXPECT_EQ(sales::ost_odn_zal(Value(0), false), "    -1");
}

TEST_F(Print2PickerKeys, ABrokenLinkIsToldAndShortensTheChain) {
    header("000001", "FV 1/2024", 1, "    -1", "000009", 100);
    docs_testing::ScreenShot told;
    keys().action(told.take()).key(term::K_ESC);
    EXPECT_EQ(refs(sales::zal_doki(Value("000001"))), std::vector<std::string>{"000001"});
    EXPECT_NE(told.text.find("Brak faktury zaliczkowej o odnośniku: \"000009\"!"),
              std::string::npos)
        << told.text;
    keys().key(term::K_ESC);
    EXPECT_EQ(sales::ost_odn_zal(Value("000001")), "    -1");

    // Two documents pointing at each other: every walk stops with a message instead of going
    // round for ever.
    header("000002", "FV 2/2024", 2, "000003", "000003", 100);
    header("000003", "FV 3/2024", 3, "000002", "000002", 100);
    docs_testing::ScreenShot loop;
    keys().action(loop.take()).key(term::K_ESC);
    EXPECT_EQ(sales::zal_pierwszy(Value("000002")), "000002");
    EXPECT_NE(loop.text.find("zapętlony"), std::string::npos) << loop.text;
    keys().key(term::K_ESC).key(term::K_ESC);
    EXPECT_EQ(sales::ost_odn_zal(Value("000002")), "    -1");
    EXPECT_EQ(sales::ile_f_zal("000003"), 0);
}

// Alt+F11 on the last document of a chain shows the window of the whole chain with its sums;
// the list goes on afterwards (Enter still chooses the highlighted document).
TEST_F(Print2PickerKeys, AltF11InThePickerShowsTheChainWindow) {
    three_documents();
    change("naglowek", 3, {{"odn_nast", Value("      ")}});
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("Fa "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    scope.declare("_nr_dow", Value(""));
    Value& s_odn = scope.declare("s_odn", Value(""));
    docs_testing::ScreenShot list, window;
    keys().action(list.take()).key(term::K_ALT_F11).action(window.take()).key(term::K_ESC);
    keys().key(term::K_ENTER);
    ASSERT_TRUE(single_choice(2));
    EXPECT_NE(list.text.find("FV 3/2024"), std::string::npos) << list.text;
    EXPECT_EQ(list.text.find("FV 2/2024"), std::string::npos) << list.text;  // not a chain's last
    EXPECT_NE(window.text.find("Ciąg dokumentów zaliczkowych"), std::string::npos) << window.text;
    EXPECT_NE(
        window.text.find(" 1. Fa  FV 1/2024               01.03.2024        123.00         73.00"),
        std::string::npos)
        << window.text;
    EXPECT_NE(window.text.find(" 2. Fk  FK 1/2024"), std::string::npos) << window.text;
    EXPECT_NE(window.text.find(" 4. Fa  FV 3/2024"), std::string::npos) << window.text;
    EXPECT_NE(window.text.find("Wart.:          0.00"), std::string::npos) << window.text;
    EXPECT_NE(window.text.find("Suma zal.:        725.70"), std::string::npos) << window.text;
    EXPECT_NE(window.text.find("Zapłacono:        442.00"), std::string::npos) << window.text;
    EXPECT_EQ(s_odn.str(), "000003");
}

// Ctrl+N shows when the highlighted document's duplicate was printed, with the header put
// back; the list goes on.
TEST_F(Print2PickerKeys, CtrlNShowsTheDuplicateOfTheHighlightedDocument) {
    header("000001", "FV 1/2024", 1, "", "", 100);
    const uint32_t second = header("000002", "FV 2/2024", 2, "", "", 100);
    change("naglowek", second, {{"data_dpl", Value(make_date(2024, 3, 9))}});
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("Fa "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    scope.declare("_nr_dow", Value(""));
    Value& s_odn = scope.declare("s_odn", Value(""));
    docs_testing::ScreenShot first, dup;
    keys().key(term::K_CTRL_N).action(first.take()).key(term::K_ESC);
    keys().key(term::K_DOWN).key(term::K_CTRL_N).action(dup.take()).key(term::K_ESC);
    keys().key(term::K_ENTER);
    ASSERT_TRUE(single_choice(0));
    EXPECT_NE(first.text.find("Informacja o duplikacie"), std::string::npos) << first.text;
    EXPECT_NE(first.text.find("Duplikatu nie drukowano!"), std::string::npos) << first.text;
    EXPECT_NE(dup.text.find("Data drukowania duplikatu: 09.03.2024"), std::string::npos)
        << dup.text;
    EXPECT_EQ(s_odn.str(), "000002");
}

// Ctrl+F5 shows the highlighted document's description only to look through: the window's
// key help offers no saving, typing changes nothing, and the stored description stays as it was.
TEST_F(Print2PickerKeys, CtrlF5ShowsTheDescriptionWithoutEditingIt) {
    const uint32_t rec = header("000001", "FV 1/2024", 1, "", "", 100);
    change("naglowek", rec, {{"wtorny", Value(2)}, {"opis", Value::memo("Wz  WZ 1/2024")}});
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("Fa "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    scope.declare("_nr_dow", Value(""));
    scope.declare("s_odn", Value(""));
    docs_testing::ScreenShot window;
    keys().key(term::K_CTRL_F5).type("zz").action(window.take()).key(term::K_CTRL_W);
    keys().key(term::K_ESC);
    EXPECT_FALSE(single_choice(0));
    EXPECT_NE(window.text.find("Wykaz dokumentów wtórnych dla dokumentu: Fa  FV 1/2024"),
              std::string::npos)
        << window.text;
    EXPECT_NE(window.text.find("Wz  WZ 1/2024"), std::string::npos) << window.text;
    EXPECT_EQ(window.text.find("zz"), std::string::npos) << window.text;
    EXPECT_EQ(window.text.find("Ctrl_W-Zapis"), std::string::npos) << window.text;
    EXPECT_NE(window.text.find("Esc-Powrót"), std::string::npos) << window.text;
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    EXPECT_EQ(rtrim(db::field_text(n, "opis")), "Wz  WZ 1/2024");
}

}  // namespace
