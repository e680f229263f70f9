#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/fs/run.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "tests/documents/documents_fixture.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace platform;
using namespace platform::suite;

namespace {

const Date kDay = make_date(2024, 3, 5);

class Ledgers : public docs_testing::DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open(
            "NAGLOWEK | POZYCJE | KSIEGA | RYCZALT | RYCZAL_S | RYCZ_STA | ROZRACH | PLATNOSC | "
            "KASA_OBR | GRKONTA | MATKONTA");
        set("_odnosnik", Value("    42"));
    }
    void TearDown() override {
        set_posting_fault({});
        DocsTest::TearDown();
    }
    Value get(const char* alias, const char* name) {
        db::WorkArea& w = area(alias);
        return w.get(w.field_index(name));
    }
    // Records of the table not marked deleted.
    int live(const char* alias) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        const uint32_t keep = w.recno();
        int n = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.table().go_to(r);
            if (!w.table().deleted()) ++n;
        }
        w.go_to(keep);
        return n;
    }
    static Value arr(std::initializer_list<double> v) {
        Array a;
        for (double d : v) a.push_back(Value(d));
        return Value::array(std::move(a));
    }
    BookEntry book(Value kol, Value kwota, Date d = kDay) {
        BookEntry e;
        e.data = Value(d);
        e.dokument = Value("Pz ");
        e.nr_dowodu = Value("PZ 1/03/2024");
        e.kontrahent = Value("000001");
        e.opis = Value("Zakup towaro`w");
        e.opis_szcz = Value(std::string(120, 'o'));
        e.kolumna = std::move(kol);
        e.kwota = std::move(kwota);
        e.wart_dod = Value(3.5);
        e.uwagi = Value("uwagi");
        e.id_kurs = Value("000007");
        e.kurs_walut = Value(3);
        e.nr_ksef = Value("5260001246-20240305-0A1B2C3D4E5F-01");
        return e;
    }
    // The settlement entry of the sales invoice FV 1/03/2024 (reference 42) of 123 with 23 VAT.
    static Settlement invoice_entry(const std::string& forma) {
        Settlement s;
        s.oper_kier = "s";
        s.dokument = "Fa ";
        s.nr_dowodu = "FV 1/03/2024";
        s.kontrahent = "000001";
        s.wartosc = 123;
        s.data_dok = kDay;
        s.forma_plat = forma;
        s.odnosnik = "42";
        s.kw_vat = 23;
        return s;
    }
    // A payment in cash of that invoice, passed to the cash module.
    static Payment invoice_payment(double kwota, double kw_vat) {
        Payment p;
        p.sp_kasa = 1;
        p.kontrahent = "000001";
        p.data_zapl = kDay;
        p.forma_zapl = "goto`wka";
        p.kwota = kwota;
        p.dokument = "Fa ";
        p.nr_dowodu = "FV 1/03/2024";
        p.oper_kier = "s";
        p.kw_vat = kw_vat;
        return p;
    }
    // Keeps the OK of messages away.
    void answer_messages(int n) {
        for (int i = 0; i < n; ++i) keys().key(term::K_ENTER);
    }
};

TEST_F(Ledgers, BookEntryKeepsEveryDetailAndTakesTheNextPosition) {
    const double lp = ksieguj(book(arr({10, 14}), arr({120.50, 30.00})));
    ASSERT_EQ(lp, 1);
    EXPECT_EQ(live("ksiega"), 2);
    // The book stands on the entry's first record.
    EXPECT_EQ(get("ksiega", "kolumna").num(), 10);
    EXPECT_DOUBLE_EQ(get("ksiega", "kwota").num(), 120.50);
    EXPECT_DOUBLE_EQ(get("ksiega", "wart_dod").num(), 3.5);
    EXPECT_EQ(rtrim(get("ksiega", "opis").str()), "Zakup towaro`w");
    EXPECT_EQ(get("ksiega", "opis_szcz").str(), std::string(120, 'o'));
    EXPECT_EQ(rtrim(get("ksiega", "uwagi").str()), "uwagi");
    EXPECT_EQ(get("ksiega", "id_kurs").str(), "000007");
    EXPECT_EQ(get("ksiega", "kurs_walut").num(), 3);
    EXPECT_EQ(get("ksiega", "nr_ksef").str(), "5260001246-20240305-0A1B2C3D4E5F-01");
    EXPECT_EQ(get("ksiega", "odnosnik").str(), "    42");
    EXPECT_EQ(get("ksiega", "dokument").str(), "Pz ");
    // Positions count per branch and year, each entry another document's.
    set("_odnosnik", Value("    43"));
    EXPECT_EQ(ksieguj(book(Value(9), Value(-45.0))), 2);
    set("_odnosnik", Value("    44"));
    EXPECT_EQ(ksieguj(book(Value(9), Value(10.0), make_date(2025, 1, 2))), 1);
    memvar::declare_public("p_zkld") = Value("2");
    EXPECT_EQ(ksieguj(book(Value(9), Value(10.0))), 1);
    memvar::declare_public("p_zkld") = Value("1");
    // Through the routine name, with its 19 arguments.
    set("_odnosnik", Value("    45"));
    expr::Args a;
    for (const Value& v :
         {Value(kDay), Value("Fa "), Value("FV 1/03/2024"), Value("000002"), Value("Sprzedaz`"),
          Value(""), Value(7), Value(99.0), Value(0), Value(0), Value("r"), Value(), Value(false),
          Value("000008"), Value(1), Value(), Value(), Value(), Value("KSEF-1")})
        a.push(v);
    EXPECT_EQ(expr::call("KSIEGUJ", a).num(), 3);
    EXPECT_EQ(rtrim(get("ksiega", "nr_ksef").str()), "KSEF-1");
}

// Another xBase reader sees the entry, its memo of details included.
TEST_F(Ledgers, BookEntryReadByAnOutsideReader) {
    ASSERT_EQ(ksieguj(book(arr({10, 14}), arr({120.50, 30.00}))), 1);
    const std::string path = area("ksiega").table().path();
    db::areas().close_all();
    const char* script =
        "import sys, dbf\n"
        "t = dbf.Table(sys.argv[1], codepage='cp852')\n"
        "t.open(dbf.READ_ONLY)\n"
        "for r in t:\n"
        "    print(int(r.lp), int(r.kolumna), '%.2f' % r.kwota, len(r.opis_szcz.strip()), "
        "r.nr_ksef.strip())\n"
        "t.close()\n";
    fs::RunOptions o;
    o.stdout_file = dir + "/witness.out";
    o.stderr_file = dir + "/witness.err";
    ASSERT_EQ(fs::run_program({"/usr/bin/python3", "-c", script, path}, o), 0);
    std::ifstream in(o.stdout_file);
    std::stringstream out;
    out << in.rdbuf();
    EXPECT_EQ(out.str(),
              "1 10 120.50 120 5260001246-20240305-0A1B2C3D4E5F-01\n"
              "1 14 30.00 120 5260001246-20240305-0A1B2C3D4E5F-01\n");
}

TEST_F(Ledgers, BookRefusesWhatItCannotPost) {
    answer_messages(4);
    BookEntry zero = book(arr({10, 11}), arr({0, 0}));
    zero.wart_dod = Value(0);
    EXPECT_EQ(ksieguj(zero), 0);  // amounts of 0 only
    // The additional value alone is an entry.
    BookEntry extra = book(arr({10, 11}), arr({0, 0}));
    EXPECT_EQ(ksieguj(extra), 1);
    EXPECT_DOUBLE_EQ(get("ksiega", "wart_dod").num(), 3.5);
    BookEntry no_date = book(Value(10), Value(5.0));
    no_date.data = Value();
    EXPECT_EQ(ksieguj(no_date), 0);
    db::_close_only("ksiega");
    EXPECT_EQ(ksieguj(book(Value(10), Value(5.0))), 0);
    open("KSIEGA");
    EXPECT_EQ(live("ksiega"), 1);
}

TEST_F(Ledgers, PostingFailingPartWayLeavesNothingInAnyTable) {
    struct Case {
        const char* point;
        const char* table;
        std::function<bool()> post;
    } cases[] = {
        {"book:record", "ksiega",
         [this] {
             return ksieguj(book(arr({10, 11, 14}), arr({1, 2, 3}))) > 0;
         }},
        {"register:record", "ryczalt",
         [] {
             LumpSumEntry e;
             e.data = Value(kDay);
             e.kw[1] = 100;
             return ryczaltuj(e) > 0;
         }},
        {"settlement:record", "rozrach",
         [] {
             Settlement s;
             s.oper_kier = "s";
             s.dokument = "Fa ";
             s.nr_dowodu = "FV 1/03/2024";
             s.kontrahent = "000001";
             s.wartosc = 10;
             s.data_dok = kDay;
             return zapis_rozr(s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        int passes = 0;
        set_posting_fault([&](std::string_view p) {
            if (p == c.point && ++passes == 1) throw std::runtime_error("disk full");
        });
        keys().key(term::K_ENTER);
        EXPECT_FALSE(c.post());
        EXPECT_EQ(live(c.table), 0);
        EXPECT_FALSE(area(c.table).table().file_locked());
        set_posting_fault({});
        EXPECT_TRUE(c.post());
        EXPECT_GT(live(c.table), 0);
    }
    // No undo file is left behind.
    for (const auto& e : std::filesystem::directory_iterator(db::przeds_path()))
        EXPECT_EQ(e.path().filename().string().rfind("ZELUNDO", 0), std::string::npos);
}

TEST_F(Ledgers, LumpSumRegisterEntryRatesAndDocumentSums) {
    LumpSumEntry e;
    e.data = Value(kDay);
    e.opis = Value("Fa FV 1/03/2024");
    e.kw[1] = 100;
    e.kw[0] = 7;
    e.kontrahent = Value("000001");
    e.nr_ksef = Value("K1");
    EXPECT_EQ(ryczaltuj(e), 1);
    EXPECT_DOUBLE_EQ(get("ryczalt", "kw_1").num(), 100);
    EXPECT_DOUBLE_EQ(get("ryczalt", "kw_0").num(), 7);
    EXPECT_EQ(rtrim(get("ryczalt", "nr_ksef").str()), "K1");
    // Through the name: kw_1, kw_3, kw_2 are arguments 3 to 5 (another document).
    set("_odnosnik", Value("    43"));
    expr::Args a;
    for (const Value& v :
         {Value(kDay), Value("Fa FV 2/03/2024"), Value(1.0), Value(3.0), Value(2.0), Value(kDay),
          Value(""), Value(false), Value(4.0), Value(5.0), Value(0.0), Value(""), Value(0),
          Value(6.0), Value(7.0), Value(8.0), Value(9.0), Value(""), Value("000002")})
        a.push(v);
    EXPECT_EQ(expr::call("RYCZALTUJ", a).num(), 2);
    for (int i = 1; i <= 9; ++i)
        EXPECT_DOUBLE_EQ(get("ryczalt", ("kw_" + std::to_string(i)).c_str()).num(), i);
    // A closed month takes nothing.
    add("ryczal_s", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"rok", Value("2024")},
                     {"miesiac", Value(3)},
                     {"status", Value(2)}});
    keys().key(term::K_ENTER);
    EXPECT_EQ(ryczaltuj(e), 0);
    EXPECT_EQ(live("ryczalt"), 2);

    // Rates of the year: the table's rows over the standard ones.
    add("rycz_sta", {{"rok", Value("2024")},
                     {"kod", Value(12.5)},
                     {"procent", Value(12.5)},
                     {"kolumna", Value(7)}});
    double s[10];
    czytaj_rycz("2024", s);
    EXPECT_DOUBLE_EQ(s[7], 12.5);
    EXPECT_DOUBLE_EQ(s[1], 3);
    czytaj_rycz("2023", s);
    EXPECT_DOUBLE_EQ(s[7], 12);
    // A document's items summed per register position.
    for (auto [nr, rate, value] : {std::tuple{"    1", 3.0, 100.0}, std::tuple{"    2", 12.5, 40.0},
                                   std::tuple{"    3", 3.0, 0.5}})
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("    42")},
                        {"nr_poz", Value(nr)},
                        {"data_dok", Value(kDay)},
                        {"ryczalt", Value(rate)},
                        {"wartosc_p", Value(value)}});
    double kw[10];
    sumy_rycz("1", "    42", false, kw);
    EXPECT_DOUBLE_EQ(kw[1], 100.5);
    EXPECT_DOUBLE_EQ(kw[7], 40);
    EXPECT_DOUBLE_EQ(kw[2], 0);
    Value k1, k3, k2, k5, k4, k0, k6, k7, k8, k9;
    expr::Args b;
    b.push(Value("1"));
    b.push(Value("    42"));
    for (Value* v : {&k1, &k3, &k2, &k5, &k4, &k0}) b.push_ref(*v);
    b.push(Value(false));
    for (Value* v : {&k6, &k7, &k8, &k9}) b.push_ref(*v);
    expr::call("SUMY_RYCZ", b);
    EXPECT_DOUBLE_EQ(k1.num(), 100.5);
    EXPECT_DOUBLE_EQ(k7.num(), 40);
}

// A document's lump-sum sums are what its lines sold for: the net value after the discount (not
// the value before it), less what a correction line corrects; a document in a currency sums its
// currency values.
TEST_F(Ledgers, LumpSumSumsAreTheLinesNetValuesAfterDiscountLessTheCorrectedValue) {
    struct Line {
        const char* nr;
        double rate, wart_obl, wartosc_p, old_cw, wwartosc_p, wold_cw;
    } lines[] = {
        {"    1", 3.0, 50.0, 45.0, 0, 11.0, 0},        // 10 % off
        {"    2", 3.0, 450.72, 450.72, 500.80, 0, 0},  // a price lowered by 50.08
        {"    3", 8.5, 20.0, 20.0, 0, 5.0, 1.0},
    };
    for (const Line& l : lines)
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("    44")},
                        {"nr_poz", Value(l.nr)},
                        {"data_dok", Value(kDay)},
                        {"ryczalt", Value(l.rate)},
                        {"wart_obl", Value(l.wart_obl)},
                        {"wartosc_p", Value(l.wartosc_p)},
                        {"old_cw", Value(l.old_cw)},
                        {"wwart_obl", Value(l.wart_obl)},
                        {"wwartosc_p", Value(l.wwartosc_p)},
                        {"wold_cw", Value(l.wold_cw)}});
    double kw[10];
    sumy_rycz("1", "    44", false, kw);
    EXPECT_NEAR(kw[1], 45 - 50.08, 0.001);  // 3 %
    EXPECT_NEAR(kw[3], 20, 0.001);          // 8.5 %
    sumy_rycz("1", "    44", true, kw);
    EXPECT_NEAR(kw[1], 11, 0.001);
    EXPECT_NEAR(kw[3], 4, 0.001);
}

TEST_F(Ledgers, SettlementJoinsItsDocumentAndPaymentsLowerWhatIsDue) {
    Settlement s = invoice_entry("przelew");
    int sposob = -1;
    ASSERT_TRUE(zapis_rozr(s, &sposob));
    EXPECT_EQ(sposob, 0);
    const std::string ref = get("rozrach", "rozr_odn").str();
    EXPECT_EQ(get("rozrach", "data_plat").date(), kDay);  // no payment date: the document's
    EXPECT_EQ(get("rozrach", "vat_odn").str(), "    42");
    EXPECT_EQ(ref, "         1");
    // Another document's entry: the next reference.
    s.nr_dowodu = "FV 2/03/2024";
    s.odnosnik = "43";
    ASSERT_TRUE(zapis_rozr(s, &sposob));
    EXPECT_EQ(get("rozrach", "rozr_odn").str(), "         2");
    // A cancelling entry of another document under the first one's kind, number and customer
    // joins it and takes its value and its VAT (passed unsigned) off.
    s.nr_dowodu = "FV 1/03/2024";
    s.odnosnik = "41";
    s.wartosc = -23;
    s.kw_vat = 3;
    s.nowy = false;
    ASSERT_TRUE(zapis_rozr(s, &sposob));
    EXPECT_EQ(sposob, 1);
    EXPECT_EQ(live("rozrach"), 2);
    EXPECT_DOUBLE_EQ(get("rozrach", "do_zaplaty").num(), 100);
    EXPECT_DOUBLE_EQ(get("rozrach", "kw_pod_doz").num(), 20);

    Payment p = invoice_payment(60, 6);
    bool kasa = false;
    ASSERT_TRUE(zaplac(p, &kasa));
    EXPECT_TRUE(kasa);
    EXPECT_EQ(get("platnosc", "rozr_odn").str(), ref);
    EXPECT_EQ(get("platnosc", "waluta").str(), "PLN");
    EXPECT_EQ(live("kasa_obr"), 1);
    area("rozrach").seek(Value("00011sFa " + padr("FV 1/03/2024", 50) + "000001"));
    EXPECT_DOUBLE_EQ(get("rozrach", "do_zaplaty").num(), 40);
    EXPECT_DOUBLE_EQ(get("rozrach", "kw_pod_doz").num(), 14);
    // A transfer does not go to cash; a payment that fails half-way leaves nothing.
    p.forma_zapl = "przelew";
    p.kwota = 10;
    set_posting_fault([](std::string_view pt) {
        if (pt == "payment:record") throw std::runtime_error("disk full");
    });
    keys().key(term::K_ENTER);
    EXPECT_FALSE(zaplac(p, &kasa));
    set_posting_fault({});
    EXPECT_EQ(live("platnosc"), 1);
    area("rozrach").seek(Value("00011sFa " + padr("FV 1/03/2024", 50) + "000001"));
    EXPECT_DOUBLE_EQ(get("rozrach", "do_zaplaty").num(), 40);
    ASSERT_TRUE(zaplac(p, &kasa));
    EXPECT_FALSE(kasa);
    EXPECT_EQ(live("kasa_obr"), 1);
    // No settlement: refused.
    p.nr_dowodu = "FV 9/03/2024";
    keys().key(term::K_ENTER);
    EXPECT_FALSE(zaplac(p, &kasa));
    // A cash receipt on its own, through the name as the cash posting calls it.
    expr::Args a;
    for (const Value& v : {Value(), Value(1), Value("PLN"), Value("s"), Value(kDay),
                           Value("000001"), Value(15.0), Value("Pa "), Value("PA 1/03/2024"),
                           Value(kDay), Value("utarg"), Value(""), Value(false), Value(false)})
        a.push(v);
    EXPECT_TRUE(expr::call("INKASUJ", a).log());
    EXPECT_EQ(live("kasa_obr"), 2);
    EXPECT_DOUBLE_EQ(get("kasa_obr", "kwota").num(), 15);
    EXPECT_EQ(rtrim(get("kasa_obr", "nr_dowodu").str()), "PA 1/03/2024");
    // A payment posted to cash sends no form: it goes to cash too.
    p.nr_dowodu = "FV 2/03/2024";
    p.forma_zapl = "";
    p.kwota = 5;
    ASSERT_TRUE(zaplac(p, &kasa));
    EXPECT_TRUE(kasa);
    EXPECT_EQ(live("kasa_obr"), 3);
}

// A document's settlement posted once more: the document's own entry is replaced by the new
// amounts and keeps what was paid; an entry of another document under the same kind, number
// and customer takes the amounts in; a cancelling entry takes its amounts off, and writes
// nothing where there is no entry.
TEST_F(Ledgers, SettlementOfADocumentPostedAgainStandsOnce) {
    auto settlement = [](const char* nr, const char* odnosnik, double wartosc, double vat) {
        Settlement s;
        s.oper_kier = "s";
        s.dokument = "Fa ";
        s.nr_dowodu = nr;
        s.kontrahent = "000001";
        s.wartosc = wartosc;
        s.data_dok = kDay;
        s.odnosnik = odnosnik;
        s.kw_vat = vat;
        return s;
    };
    struct Case {
        const char* name;
        Settlement again;
        bool written;
        double wartosc, do_zaplaty, kw_pod_doz;
    };
    Settlement cancel = settlement("FV 1/03/2024", "42", -123, 23);
    cancel.nowy = false;
    Settlement cancel_other = cancel;
    cancel_other.nr_dowodu = "FV 7/03/2024";
    const Case cases[] = {
        {"same document, same amounts", settlement("FV 1/03/2024", "42", 123, 23), true, 123, 63,
         17},
        {"same document, higher", settlement("FV 1/03/2024", "42", 246, 46), true, 246, 186, 40},
        {"same document, lower", settlement("FV 1/03/2024", "42", 100, 18.70), true, 100, 40,
         12.70},
        {"another document", settlement("FV 1/03/2024", "43", 10, 2), true, 133, 73, 19},
        {"cancelled", cancel, true, 0, -60, -6},
        {"cancel without an entry", cancel_other, false, 123, 63, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(zapis_rozr(settlement("FV 1/03/2024", "42", 123, 23)));
        Payment p;
        p.kontrahent = "000001";
        p.data_zapl = kDay;
        p.forma_zapl = "przelew";
        p.kwota = 60;
        p.dokument = "Fa ";
        p.nr_dowodu = "FV 1/03/2024";
        p.oper_kier = "s";
        p.kw_vat = 6;
        ASSERT_TRUE(zaplac(p));
        int sposob = -1;
        EXPECT_EQ(zapis_rozr(c.again, &sposob), c.written);
        if (c.written) {
            EXPECT_EQ(sposob, 1);
        }
        EXPECT_EQ(live("rozrach"), 1);
        ASSERT_TRUE(area("rozrach").seek(Value("00011sFa " + padr("FV 1/03/2024", 50) + "000001")));
        EXPECT_DOUBLE_EQ(get("rozrach", "wartosc").num(), c.wartosc);
        EXPECT_DOUBLE_EQ(get("rozrach", "do_zaplaty").num(), c.do_zaplaty);
        EXPECT_DOUBLE_EQ(get("rozrach", "kw_pod_doz").num(), c.kw_pod_doz);
        EXPECT_EQ(get("rozrach", "rozr_odn").str(), "         1");
    }
}

// The settlement keeps the external document, the dates of receipt and of sale and the
// currency it is given through the routine's name; a table of the layout older versions made,
// without those fields, still takes settlements.
TEST_F(Ledgers, SettlementKeepsTheExternalDocumentAndDatesAndOldTablesStillTakeIt) {
    const Date sale = make_date(2024, 3, 2);
    auto call = [&](const char* nr) {
        std::vector<Value> v(22);
        v[0] = Value("s");
        v[1] = Value("Fa ");
        v[2] = Value(nr);
        v[3] = Value("000001");
        v[4] = Value("EUR");
        v[5] = Value(50.0);
        v[6] = Value(50.0);
        v[7] = Value("przelew");
        v[8] = Value(kDay);
        v[9] = Value(kDay);
        v[10] = Value(true);
        v[11] = Value("Zw ");
        v[12] = Value("ZW 5/2024");
        v[16] = Value(kDay);
        v[17] = Value("42");
        v[18] = Value(sale);
        v[20] = Value(0.0);
        return expr::call("ZAPIS_ROZR", v).log();
    };
    ASSERT_TRUE(call("FV 1/03/2024"));
    EXPECT_EQ(get("rozrach", "dok_zewn").str(), "Zw ");
    EXPECT_EQ(rtrim(get("rozrach", "nr_zewn").str()), "ZW 5/2024");
    EXPECT_EQ(get("rozrach", "data_wpl").date(), kDay);
    EXPECT_EQ(get("rozrach", "data_sprz").date(), sale);
    EXPECT_EQ(get("rozrach", "waluta").str(), "EUR");
    EXPECT_DOUBLE_EQ(get("rozrach", "wartosc").num(), 50);

    const std::string path = area("rozrach").table().path();
    db::_close_only("rozrach");
    // A folder whose settlements are of the older layout has no record of documents' shares:
    // the one of the entry taken away goes with it.
    if (db::areas().find("rozr_dok")) db::_close_only("rozr_dok");
    for (const char* ext : {".dbf", ".cdx"}) {
        const std::string share =
            db::find_file_nocase(db::table_folder("ROZR_DOK"), std::string("ROZR_DOK") + ext);
        if (!share.empty()) std::filesystem::remove(share);
    }
    db::CreateOptions o;
    o.structural_index = true;
    db::Table::create(path,
                      {{"PRZEDS", 'C', 4, 0},
                       {"ZAKLAD", 'C', 1, 0},
                       {"OPER_KIER", 'C', 1, 0},
                       {"KONTRAHENT", 'C', 6, 0},
                       {"DOKUMENT", 'C', 3, 0},
                       {"NR_DOWODU", 'C', 50, 0},
                       {"DATA_DOK", 'D', 8, 0},
                       {"DATA_PLAT", 'D', 8, 0},
                       {"FORMA_PLAT", 'C', 30, 0},
                       {"WARTOSC", 'N', 15, 2},
                       {"DO_ZAPLATY", 'N', 15, 2},
                       {"ROZR_ODN", 'C', 10, 0},
                       {"UWAGI", 'C', 40, 0},
                       {"VAT_ODN", 'C', 6, 0},
                       {"KW_POD_DOZ", 'N', 15, 2}},
                      o);
    open("ROZRACH");
    db::ord_create(
        area("rozrach"), "",
        {"ROZRACH1", "przeds+zaklad+oper_kier+dokument+nr_dowodu+kontrahent", "", false, false});
    ASSERT_TRUE(call("FV 1/03/2024"));
    ASSERT_TRUE(call("FV 2/03/2024"));
    EXPECT_EQ(live("rozrach"), 2);
    EXPECT_EQ(get("rozrach", "rozr_odn").str(), "         2");
    // Posted again, the document's entry is replaced; its VAT counts as unpaid.
    Settlement s;
    s.oper_kier = "s";
    s.dokument = "Fa ";
    s.nr_dowodu = "FV 2/03/2024";
    s.kontrahent = "000001";
    s.wartosc = 80;
    s.odnosnik = "42";
    s.kw_vat = 15;
    ASSERT_TRUE(zapis_rozr(s));
    EXPECT_EQ(live("rozrach"), 2);
    EXPECT_DOUBLE_EQ(get("rozrach", "wartosc").num(), 80);
    EXPECT_DOUBLE_EQ(get("rozrach", "do_zaplaty").num(), 80);
    EXPECT_DOUBLE_EQ(get("rozrach", "kw_pod_doz").num(), 15);
}

// The book and the lump-sum register: a document posted again replaces its entry, which keeps
// its position; the entries of other documents stay.
TEST_F(Ledgers, BookAndLumpSumEntryOfADocumentPostedAgainStandsOnce) {
    ASSERT_EQ(ksieguj(book(arr({10, 14}), arr({120.50, 30.00}))), 1);
    set("_odnosnik", Value("    43"));
    ASSERT_EQ(ksieguj(book(Value(10), Value(7.0))), 2);
    set("_odnosnik", Value("    42"));
    EXPECT_EQ(ksieguj(book(Value(10), Value(99.0))), 1);
    EXPECT_EQ(live("ksiega"), 2);
    EXPECT_DOUBLE_EQ(get("ksiega", "kwota").num(), 99);
    EXPECT_EQ(get("ksiega", "odnosnik").str(), "    42");
    // Moved into another year, the entry takes that year's next position.
    EXPECT_EQ(ksieguj(book(Value(10), Value(5.0), make_date(2025, 1, 2))), 1);
    EXPECT_EQ(live("ksiega"), 2);
    set("_odnosnik", Value("    44"));
    EXPECT_EQ(ksieguj(book(Value(10), Value(1.0))), 3);

    LumpSumEntry e;
    e.data = Value(kDay);
    e.kw[1] = 100;
    set("_odnosnik", Value("    42"));
    ASSERT_EQ(ryczaltuj(e), 1);
    set("_odnosnik", Value("    43"));
    ASSERT_EQ(ryczaltuj(e), 2);
    set("_odnosnik", Value("    42"));
    e.kw[1] = 80;
    EXPECT_EQ(ryczaltuj(e), 1);
    EXPECT_EQ(live("ryczalt"), 2);
    EXPECT_DOUBLE_EQ(get("ryczalt", "kw_1").num(), 80);
}

TEST_F(Ledgers, PaymentWindowGivesTheTypedPayment) {
    PaymentForm f;
    f.kwota = 100;
    f.data = kDay;
    f.forma = "przelew";
    keys().key(term::K_ENTER);  // amount kept
    keys().key(term::K_ENTER).key(term::K_ENTER).type("zaliczka").key(term::K_ENTER);
    keys().type("T").key(term::K_ENTER).type("23").key(term::K_ENTER);
    ASSERT_TRUE(daj_plat(f, 100, true));
    EXPECT_DOUBLE_EQ(f.kwota, 100);
    EXPECT_EQ(f.uwagi, "zaliczka");
    EXPECT_TRUE(f.split);
    EXPECT_DOUBLE_EQ(f.kw_vat, 23);
    keys().key(term::K_ESC);
    EXPECT_FALSE(daj_plat(f, 100, false));
    // Through the name, with the amount, remarks and form given back by reference.
    Value kwota(50.0), uwagi(""), forma("przelew"), split(false), vat(0.0);
    expr::Args a;
    a.push_ref(kwota);
    a.push(Value(kDay));
    a.push_ref(uwagi);
    a.push(Value("PLN"));
    a.push(Value(kDay));
    a.push_ref(forma);
    a.push(Value(false));  // no amount due given
    a.push(Value(false));
    a.push_ref(split);
    a.push_ref(vat);
    a.push(Value(true));
    keys().type("20").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER).type("reszta");
    keys().key(term::K_ENTER);
    ASSERT_TRUE(expr::call("DAJ_PLAT", a).log());
    EXPECT_DOUBLE_EQ(kwota.num(), 20);
    EXPECT_EQ(uwagi.str(), "reszta");
    EXPECT_EQ(forma.str(), "przelew");
}

class Finance : public Ledgers {
  protected:
    void SetUp() override {
        Ledgers::SetUp();
        ASSERT_TRUE(ini_fk("0001", "1"));
        set("_wrk_fk", Value(true));
        set("p_fk", Value(true));
    }
    void TearDown() override {
        fk_release();
        Ledgers::TearDown();
    }
    void assign(const char* klucz, const char* konto, const char* strona, const char* op,
                double procent, int kod) {
        add("grkonta", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"rok", Value("2024")},
                        {"klucz", Value(klucz)},
                        {"konto", Value(konto)},
                        {"operacja", Value(op)},
                        {"strona", Value(strona)},
                        {"procent", Value(procent)},
                        {"kod_kwoty", Value(kod)}});
    }
};

TEST_F(Finance, ModuleTablesOpenForTheLinkAndCloseWithIt) {
    for (const char* a : {"fk_stat", "fk_konta", "fk_obr", "fk_dok"})
        EXPECT_NE(db::areas().find(a), nullptr) << a;
    ASSERT_TRUE(expr::call("INI_FK", {Value("0001"), Value("1")}).log());
    expr::call("FK_RELEASE");
    EXPECT_NE(db::areas().find("fk_dok"), nullptr);  // the outer link still holds them
    fk_release();
    EXPECT_EQ(db::areas().find("fk_dok"), nullptr);
    ASSERT_TRUE(ini_fk("0001", "1"));
    struct Case {
        const char* stored;
        const char* shown;
    } cases[] = {{"201 01 0001   ", "201-01-0001"}, {"700", "700"}, {"  130  ", "130"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(expr::call("ZWROC_KONTO", {Value(c.stored)}).str(), c.shown) << c.stored;
}

TEST_F(Finance, AmountsPerAccountFromTheAssignmentsOfAKey) {
    // Amount codes: 1 the value at the purchase price, 2 at the valuation price, 3 the VAT,
    // 4 the net sale value.
    assign("         1", "700", "m", "s", 100, 4);
    assign("         1", "731", "w", "s", 40, 1);
    assign("         1", "731", "w", "s", 60, 1);
    assign("         1", "222", "m", "s", 100, 3);
    assign("         1", "330", "w", "z", 100, 1);
    assign("         2", "701", "m", "s", 100, 4);
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("42")},
                    {"cena", Value(2.0)},
                    {"ilosc", Value(3.0)},
                    {"wart_obl", Value(10.0)},
                    {"kw_podatku", Value(2.30)}});
    Value list;
    EXPECT_TRUE(zest_kwot("         1", "GRKONTA", list, "s", 1));
    EXPECT_EQ(list.arr().size(), 4u);
    EXPECT_TRUE(zest_kwot("         1", "GRKONTA", list, "s", 1));  // a second line
    keys().key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_FALSE(zest_kwot("         3", "GRKONTA", list, "s", 1));  // no assignments
    EXPECT_FALSE(zest_kwot("         2", "GRKONTA", list, "z", 1));  // none for the operation
    expr::Args a;
    a.push_ref(list);
    expr::call("ZAMKZESTKWOT", a);
    ASSERT_EQ(list.arr().size(), 3u);
    struct Want {
        const char* konto;
        double kwota;
    } want[] = {{"222", 4.6}, {"700", 20}, {"731", 12}};  // in the order of the accounts
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rtrim(list.arr()[i].arr()[0].str()), want[i].konto);
        EXPECT_DOUBLE_EQ(list.arr()[i].arr()[2].num(), want[i].kwota);
    }
    // Through the name, as the document's lines are passed.
    Value by_name = Value::array();
    expr::Args b;
    b.push(Value("         1"));
    b.push(Value("GRKONTA"));
    b.push_ref(by_name);
    b.push(Value("s"));
    b.push(Value(1));
    EXPECT_TRUE(expr::call("ZEST_KWOT", b).log());
    EXPECT_EQ(by_name.arr().size(), 4u);
}

TEST_F(Finance, PostingOfADocumentAndItsTurnoverOrNothingInAClosedMonth) {
    Value list = Value::array({Value::array({Value("700"), Value("m"), Value(100.0)}),
                               Value::array({Value("201 01"), Value("w"), Value(123.0)})});
    FkPosting p;
    p.rodzaj = "S";
    p.kier = "s";
    p.kontrahent = "000001";
    p.data = kDay;
    p.dokument = "Fa ";
    p.nr_dowodu = "FV 1/03/2024";
    p.ackwoty = list;
    p.nr_ksef = "K";
    ASSERT_TRUE(do_efki(p));
    EXPECT_EQ(live("fk_dok"), 2);
    EXPECT_EQ(live("fk_obr"), 2);
    set("_odnosnik", Value("    43"));  // another document
    ASSERT_TRUE(do_efki(p));
    area("fk_obr").set_order(1);
    ASSERT_TRUE(area("fk_obr").seek(Value("000112024" + padr("700", 14) + " 3")));
    EXPECT_DOUBLE_EQ(get("fk_obr", "obroty_ma").num(), 200);
    EXPECT_EQ(get("fk_dok", "lp").num(), 2);
    // A payment: the amounts left in private variables.
    {
        memvar::PrivateScope scope;
        scope.declare("_wartosc", Value(50.0));
        scope.declare("_vat_wart", Value(0.0));
        ASSERT_TRUE(expr::call("DO_EFKI",
                               [&] {
                                   std::vector<Value> v(30);
                                   v[1] = Value("r");
                                   v[5] = Value(kDay);
                                   return v;
                               }())
                        .log());
        EXPECT_EQ(live("fk_dok"), 5);
        EXPECT_DOUBLE_EQ(get("fk_dok", "kwota").num(), 50);
    }
    // Nothing to post, and a closed month.
    FkPosting empty;
    empty.data = kDay;
    empty.kwoty_dok = false;
    keys().key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_FALSE(do_efki(empty));
    add("fk_stat", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"rok", Value("2024")},
                    {"miesiac", Value(3)},
                    {"status", Value(2)}});
    EXPECT_FALSE(do_efki(p));
    EXPECT_EQ(live("fk_dok"), 5);
}

// A document posted to finance-accounting again replaces its posting and takes the earlier
// turnover back; the document's payment stays.
TEST_F(Finance, ADocumentPostedAgainReplacesItsPostingAndTurnover) {
    FkPosting p;
    p.rodzaj = "S";
    p.kier = "s";
    p.kontrahent = "000001";
    p.data = kDay;
    p.dokument = "Fa ";
    p.nr_dowodu = "FV 1/03/2024";
    p.ackwoty = Value::array({Value::array({Value("700"), Value("m"), Value(100.0)}),
                              Value::array({Value("201 01"), Value("w"), Value(123.0)})});
    ASSERT_TRUE(do_efki(p));
    {
        memvar::PrivateScope scope;
        scope.declare("_wartosc", Value(50.0));
        FkPosting pay;
        pay.kier = "r";
        pay.data = kDay;
        pay.kwoty_dok = true;
        ASSERT_TRUE(do_efki(pay));
    }
    set("_odnosnik", Value("    43"));
    ASSERT_TRUE(do_efki(p));
    set("_odnosnik", Value("    42"));
    p.ackwoty = Value::array({Value::array({Value("700"), Value("m"), Value(80.0)})});
    ASSERT_TRUE(do_efki(p));
    EXPECT_EQ(live("fk_dok"), 4);  // 42 once (one row), its payment, 43 (two rows)
    EXPECT_EQ(get("fk_dok", "lp").num(), 1);
    area("fk_obr").set_order(1);
    ASSERT_TRUE(area("fk_obr").seek(Value("000112024" + padr("700", 14) + " 3")));
    EXPECT_DOUBLE_EQ(get("fk_obr", "obroty_ma").num(), 180);
    ASSERT_TRUE(area("fk_obr").seek(Value("000112024" + padr("201 01", 14) + " 3")));
    EXPECT_DOUBLE_EQ(get("fk_obr", "obroty_wn").num(), 123);
}

TEST_F(Finance, StocktakingTotalsForTheTransfer) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("    50")},
                     {"dokument", Value("In ")}});
    struct Item {
        const char* nr_poz;
        double cena, ilosc, il_analit, podat_obr;
    } items[] = {
        {"    1", 2.5, 4, 0, 0},   // counted: 10.00
        {"    2", 1.25, 4, 0, 0},  // counted: 5.00
        {"    0", 5, 0, 2, 0},     // surplus 10.00
        {"    0", 4, 0, -1.5, 0},  // shortage 6.00
        {"    0", 9, 0, 1, 1},     // another kind of difference: not counted
    };
    for (const Item& i : items)
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("    50")},
                        {"nr_poz", Value(i.nr_poz)},
                        {"cena", Value(i.cena)},
                        {"cena_sp", Value(i.cena * 2)},
                        {"ilosc", Value(i.ilosc)},
                        {"il_analit", Value(i.il_analit)},
                        {"podat_obr", Value(i.podat_obr)},
                        {"wart_obl", Value(i.cena * 2 * i.ilosc)}});
    memvar::PrivateScope scope;
    for (const char* v : {"_global_wart", "_global_sp", "_rozn_nadw", "_rozn_nied"})
        scope.declare(v, Value(0));
    set("sp_cfk", Value(2));
    area("naglowek").set_order(3);
    ASSERT_TRUE(area("naglowek").seek(Value("00011    50")));
    EXPECT_TRUE(expr::call("INWENTFK").log());
    EXPECT_NEAR(memvar::get("_global_wart").num(), 15, 1e-9);
    EXPECT_NEAR(memvar::get("_global_sp").num(), 30, 1e-9);  // sale price 2 x purchase
    EXPECT_NEAR(memvar::get("_rozn_nadw").num(), 10, 1e-9);
    // A shortage is subtracted: its total is a positive amount, as the surplus's is.
    EXPECT_NEAR(memvar::get("_rozn_nied").num(), 6, 1e-9);
    // A document without items.
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("    51")},
                     {"dokument", Value("In ")}});
    ASSERT_TRUE(area("naglowek").seek(Value("00011    51")));
    docs_testing::ScreenShot refused;
    keys().action(refused.take()).key(term::K_ENTER);
    EXPECT_FALSE(inwentfk());
    EXPECT_NE(refused.text.find("Brak zapisu pozycji dokumentu!"), std::string::npos);
}

TEST_F(Finance, InternalPriceOfTheCurrentItem) {
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("42")},
                    {"cena", Value(8.0)},
                    {"cena_sp", Value(12.0)},
                    {"ilosc", Value(4.0)},
                    {"wart_obl", Value(44.0)}});
    EXPECT_DOUBLE_EQ(expr::call("DAJ_WEW_SP", {Value(1)}).num(), 8);
    EXPECT_DOUBLE_EQ(expr::call("DAJ_WEW_SP", {Value(2)}).num(), 11);
    EXPECT_DOUBLE_EQ(daj_wew_sp(3), 8);
}

TEST_F(Finance, AssignmentFormAndPanelWriteTheRowsOfAKey) {
    add("fk_konta", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"rok", Value("2024")},
                     {"konto", Value("700")},
                     {"nazwa", Value("Sprzedaz`")}});
    Value konto(""), strona(""), operacja(""), kwota(1), procent(100);
    keys().type("700").key(term::K_ENTER).type("m").key(term::K_ENTER).type("s");
    keys().key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    ASSERT_TRUE(edytkonttow("GRKONTA", "2024", konto, strona, operacja, kwota, procent));
    EXPECT_EQ(konto.str(), "700");
    EXPECT_EQ(strona.str(), "m");
    EXPECT_EQ(operacja.str(), "s");
    keys().key(term::K_ESC);
    EXPECT_FALSE(edytkonttow("GRKONTA", "2024", konto, strona, operacja, kwota, procent));

    // The panel: Ins adds through the form, Esc leaves.
    Value panel = expr::call("INISHKONTA", {Value("GRKONTA"), Value("         5")});
    keys().key(term::K_INS).type("700").key(term::K_ENTER).type("m").key(term::K_ENTER);
    keys().type("s").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_ESC);
    bool changed = false;
    shkonta(panel, "GRKONTA", "         5", changed);
    EXPECT_TRUE(changed);
    closeshkonta(panel);
    Value list;
    EXPECT_TRUE(zest_kwot("         5", "GRKONTA", list, "s", 1));
    EXPECT_EQ(list.arr().size(), 1u);
}

TEST_F(Finance, ChartOfAccountsDefinesACustomersSettlementAccount) {
    keys().key(term::K_INS).type("201 01 0001").key(term::K_ENTER).type("Odbiorca 1");
    keys().key(term::K_ENTER).key(term::K_ESC);
    pl_kont("2024", "", true, "*", "000001");
    db::WorkArea& k = area("fk_konta");
    k.set_order(11);
    ASSERT_TRUE(k.seek(Value(text::_pl("000112024T000001"))));
    EXPECT_EQ(rtrim(get("fk_konta", "konto").str()), "201 01 0001");
    EXPECT_EQ(rtrim(get("fk_konta", "nazwa").str()), "Odbiorca 1");
}

// An account of the chart and an account assignment added through their screens, killed before
// each change to a file: the table then holds the new record whole or not at all, never a blank
// or half-filled one, and opens with its tags agreeing.
TEST_F(Finance, WholeAppendAnAccountAndAnAssignmentKilledAtEveryChangeAreWholeOrAbsent) {
    add("fk_konta", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"rok", Value("2024")},
                     {"konto", Value("700")},
                     {"nazwa", Value("Sprzedaz`")}});
    struct Case {
        const char* name;
        const char* table;
        std::function<void()> work;
        std::vector<std::pair<const char*, const char*>> fields;  // trimmed
    };
    const std::vector<Case> cases = {
        {"an account of the chart",
         "FK_KONTA",
         [&] {
             keys().key(term::K_INS).type("201 01 0001").key(term::K_ENTER).type("Odbiorca 1");
             keys().key(term::K_ENTER).key(term::K_ESC);
             pl_kont("2024", "", true, "*", "000001");
         },
         {{"przeds", "0001"},
          {"zaklad", "1"},
          {"rok", "2024"},
          {"konto", "201 01 0001"},
          {"nazwa", "Odbiorca 1"},
          {"analityka", "T"},
          {"kontrahent", "000001"}}},
        {"an assignment of a group",
         "GRKONTA",
         [&] {
             Value panel = expr::call("INISHKONTA", {Value("GRKONTA"), Value("         5")});
             keys().key(term::K_INS).type("700").key(term::K_ENTER).type("m").key(term::K_ENTER);
             keys().type("s").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
             keys().key(term::K_ESC);
             bool changed = false;
             shkonta(panel, "GRKONTA", "         5", changed);
             closeshkonta(panel);
         },
         {{"przeds", "0001"},
          {"zaklad", "1"},
          {"klucz", "5"},
          {"konto", "700"},
          {"strona", "m"},
          {"operacja", "s"},
          {"procent", "100.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.table);
        const uint32_t before = area(c.table).table().record_count();
        fk_release();
        db::areas().close_all();
        int whole = 0;
        zel_test::KillLoop loop;
        loop.folder = dir;
        loop.child = [&](int n) {
            open(c.table);
            if (!ini_fk("0001", "1")) return false;
            zel_test::die_at_file_change(n);
            c.work();
            return true;
        };
        loop.check = [&](const zel_test::KillRun& run) {
            open(c.table);
            db::WorkArea& w = area(c.table);
            const uint32_t count = w.table().record_count();
            ASSERT_LE(count, before + 1);
            if (count == before + 1) {
                w.go_to(count);
                EXPECT_FALSE(w.table().deleted());
                for (const auto& [f, v] : c.fields) {
                    const Value got = db::field_value(w, f);
                    EXPECT_EQ(alltrim(got.is_num() ? str(got.num(), 6, 2) : got.as_str()), v) << f;
                }
                ++whole;
            } else {
                EXPECT_TRUE(run.killed);
            }
            zel_test::expect_open_tables_agree();
            db::areas().close_all();
        };
        EXPECT_GT(zel_test::kill_at_every_point(loop), 1);
        EXPECT_GT(whole, 0);
        ASSERT_TRUE(ini_fk("0001", "1"));
    }
}

// A book entry of two records killed before each change to a file: after the next start's
// recovery the book holds the entry whole or not at all, never a blank or half-filled record.
TEST_F(Ledgers, WholeAppendABookEntryKilledAtEveryChangeIsWholeOrUndone) {
    const std::string folder = db::przeds_path();
    db::areas().close_all();
    int whole = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        open("KSIEGA");
        zel_test::die_at_file_change(n);
        return ksieguj(book(arr({10, 14}), arr({120.50, 30.00}))) == 1;
    };
    loop.check = [&](const zel_test::KillRun& run) {
        recover_postings(folder);
        db::areas().close_all();
        open("KSIEGA");
        db::WorkArea& k = area("ksiega");
        std::vector<std::pair<double, double>> entry;
        for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
            k.go_to(r);
            if (k.table().deleted()) continue;
            EXPECT_EQ(get("ksiega", "odnosnik").str(), "    42");
            EXPECT_EQ(get("ksiega", "lp").num(), 1);
            EXPECT_EQ(get("ksiega", "dokument").str(), "Pz ");
            EXPECT_EQ(get("ksiega", "nr_ksef").str(), "5260001246-20240305-0A1B2C3D4E5F-01");
            entry.emplace_back(get("ksiega", "kolumna").num(), get("ksiega", "kwota").num());
        }
        if (!entry.empty()) {
            EXPECT_EQ(entry, (std::vector<std::pair<double, double>>{{10, 120.50}, {14, 30.00}}));
            ++whole;
        }
        if (!run.killed) {
            EXPECT_EQ(entry.size(), 2u);
        }
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GT(zel_test::kill_at_every_point(loop), 1);
    EXPECT_GT(whole, 0);
}

// A posting whose process dies half-way is undone at the next start.
TEST_F(Ledgers, KilledPostingIsUndoneAtTheNextStart) {
    const std::string folder = db::przeds_path();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int records = 0;
        set_posting_fault([&](std::string_view p) {
            if (p == "book:record" && ++records == 2) ::kill(::getpid(), SIGKILL);
        });
        ksieguj(book(arr({10, 11, 14}), arr({1, 2, 3})));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    db::areas().close_all();
    int undo_files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("ZELUNDO", 0) == 0) ++undo_files;
    EXPECT_EQ(undo_files, 1);
    open("KSIEGA");
    EXPECT_EQ(live("ksiega"), 2);  // what the killed process wrote
    db::areas().close_all();
    EXPECT_EQ(recover_postings(folder), 1);
    open("KSIEGA");
    EXPECT_EQ(live("ksiega"), 0);
    area("ksiega").set_order(1);
    EXPECT_FALSE(area("ksiega").seek(Value("000112024")));  // the index follows
    db::areas().close_all();
    EXPECT_EQ(recover_postings(folder), 0);  // the file is gone
    // The book takes the next entry from position 1 again.
    open("KSIEGA");
    EXPECT_EQ(ksieguj(book(Value(10), Value(1.0))), 1);
}

// The enterprise folder's KSIEGA opened from another folder under its own alias: its live
// entries.
int live_in(const std::string& folder, const char* alias) {
    EXPECT_TRUE(db::_open_local(folder, "KSIEGA", alias));
    db::WorkArea* w = db::areas().find(alias);
    int n = 0;
    if (w)
        for (uint32_t r = 1; r <= w->table().record_count(); ++r) {
            w->go_to(r);
            if (!w->table().deleted()) ++n;
        }
    db::_close_local(alias);
    return n;
}

int undo_files_in(const std::string& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("ZELUNDO", 0) == 0) ++n;
    return n;
}

// A posting killed half-way, and the folder then copied beside it (a restore from a backup, a
// copy made to look into): the start on the copy undoes the copy's own entry and takes away the
// copy's undo file; the folder the posting ran in keeps its half-written entry and its undo
// file for its own next start.
TEST_F(Ledgers, AStartOnACopyOfTheFolderUndoesTheCopysOwnTables) {
    const std::string folder = db::przeds_path();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int records = 0;
        set_posting_fault([&](std::string_view p) {
            if (p == "book:record" && ++records == 2) ::kill(::getpid(), SIGKILL);
        });
        ksieguj(book(arr({10, 11, 14}), arr({1, 2, 3})));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    db::areas().close_all();
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::string copy = trimmed + "-kopia";
    zel_test::remove_tree(copy);
    zel_test::copy_tree(trimmed, copy);
    ASSERT_EQ(undo_files_in(copy), 1);
    ASSERT_EQ(live_in(copy, "ksiega_k"), 2);

    EXPECT_EQ(recover_postings(copy), 1);
    EXPECT_EQ(live_in(copy, "ksiega_k"), 0);
    EXPECT_EQ(undo_files_in(copy), 0);
    // The folder the posting ran in is as the kill left it, for its own start.
    EXPECT_EQ(live_in(folder, "ksiega_o"), 2);
    EXPECT_EQ(undo_files_in(folder), 1);
    EXPECT_EQ(recover_postings(folder), 1);
    EXPECT_EQ(live_in(folder, "ksiega_o"), 0);
    zel_test::remove_tree(copy);
}

// An undo file written before its tables were named relative to its folder: each note names a
// table by its full path. Where that is a table of the folder the start runs on, reached by
// another way (another mount point: here a link to the folder), the posting is undone; where it
// is a table of another folder (a copy, a folder gone since), nothing of either folder is
// touched, and the start says so on the screen and in the event log and keeps the file.
TEST_F(Ledgers, AnUndoFileNamingTablesByFullPathIsAppliedOnlyToTheFolderItLiesIn) {
    const std::string folder = db::przeds_path();
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::string other = trimmed + "-inny", link = trimmed + "-dowiazanie";
    ASSERT_EQ(ksieguj(book(Value(10), Value(1.0))), 1);
    const std::string name =
        std::filesystem::path(area("ksiega").table().path()).filename().string();
    db::areas().close_all();
    zel_test::remove_tree(other);
    std::filesystem::remove(link);
    zel_test::copy_tree(trimmed, other);
    std::filesystem::create_directory_symlink(trimmed, link);
    // The entry's append noted as an undo file of the old form writes it.
    const auto left_file = [&](const std::string& table) {
        std::string bytes = "ZELUNDO1\n";
        const auto u32 = [&bytes](uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        bytes += 'R';
        u32(static_cast<uint32_t>(table.size()));
        bytes += table;
        u32(1);
        u32(0);
        u32(0);
        const std::string path = folder + "/ZELUNDO-gone-7-1.und";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    struct Case {
        const char* what;
        std::string table;
        bool undone;
    };
    for (const Case& c : {Case{"another folder", other + "/" + name, false},
                          Case{"this folder by a link", link + "/" + name, true}}) {
        SCOPED_TRACE(c.what);
        const std::string file = left_file(c.table);
        std::string shown;
        if (!c.undone) keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_EQ(recover_postings(folder), c.undone ? 1 : 0);
        EXPECT_EQ(live_in(folder, "ksiega_o"), c.undone ? 0 : 1);
        EXPECT_EQ(live_in(other, "ksiega_i"), 1);
        EXPECT_EQ(std::filesystem::exists(file), !c.undone);
        EXPECT_EQ(keys().pending(), 0u);
        if (!c.undone) {
            EXPECT_NE(shown.find("wskazuje bazę spoza katalogu danych:"), std::string::npos)
                << shown;
            EXPECT_NE(shown.find(c.table.substr(0, 40)), std::string::npos) << shown;
            std::ifstream in(fs::event_log_path());
            const std::string log((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
            EXPECT_NE(log.find("6231 Nie wycofane ksiegowanie z pliku ZELUNDO-gone-7-1.und"),
                      std::string::npos)
                << log;
        }
        std::filesystem::remove(file);
    }
    std::filesystem::remove(link);
    zel_test::remove_tree(other);
}

// Killed after the posting was written whole: it is undone too, but a record another station
// has changed since is left as that station wrote it.
TEST_F(Ledgers, UndoAtTheNextStartLeavesLaterChangesOfOthers) {
    const std::string folder = db::przeds_path();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        set_posting_fault([](std::string_view p) {
            if (p == "undo:after-images") ::kill(::getpid(), SIGKILL);
        });
        ksieguj(book(arr({10, 11}), arr({1, 2})));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Another station corrects the first record meanwhile.
    db::WorkArea& w = area("ksiega");
    {
        db::AreaGuard g(w.number());
        w.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        w.put(w.field_index("uwagi"), Value("poprawione"));
        w.table().flush_record();
        db::_db_unlock(0);
    }
    db::areas().close_all();
    EXPECT_EQ(recover_postings(folder), 1);
    open("KSIEGA");
    EXPECT_EQ(live("ksiega"), 1);
    area("ksiega").go_to(1);
    EXPECT_EQ(rtrim(get("ksiega", "uwagi").str()), "poprawione");
}

// A payment whose header's marks (its payment date and its cash mark, which lie in different
// pieces of the disk) reached the disk in part with a loss of power while the header was forced,
// the payment's own records forced before it: the next start takes the payment back with the
// header's marks, the record's pieces holding what the posting found or what it left. A piece
// that holds neither (another station's change) leaves the record as it stands.
TEST_F(Ledgers, APaymentWhoseHeaderReachedTheDiskInPartIsUndoneWithItsMarks) {
    const std::string folder = db::przeds_path();
    ASSERT_TRUE(zapis_rozr(invoice_entry("goto`wka")));
    db::WorkArea& n = area("naglowek");
    {
        db::AreaGuard g(n.number());
        ASSERT_TRUE(n.append_blank(false));
        n.put(n.field_index("nr_dowodu"), Value("FV 1/03/2024"));
        n.table().flush(true);
        db::_db_unlock(0);
    }
    const std::string found(n.table().image());
    const uint64_t rec = n.table().header().header_length;  // the header's record, the first
    const auto field_at = [&](const char* name) {
        return rec + n.table().fields().at(static_cast<size_t>(n.field_index(name))).offset;
    };
    const uint64_t date_at = field_at("data_zapl");
    // The first piece of the disk past the payment date that does not reach past the cash mark.
    const uint64_t cut = (date_at + 8 + 511) / 512 * 512;
    ASSERT_LE(cut, field_at("do_kasy")) << "both marks in one piece of the disk";
    db::areas().close_all();
    struct Case {
        const char* what;
        bool posting_first;  // the pieces before the cut the posting's, the rest as found
        bool other;          // another station wrote the field before the date since
        bool undone;
    };
    for (const Case& c : {Case{"the first pieces on the disk", true, false, true},
                          Case{"the last pieces on the disk", false, false, true},
                          Case{"another station's change beside them", true, true, false}}) {
        SCOPED_TRACE(c.what);
        open("NAGLOWEK | ROZRACH | PLATNOSC | KASA_OBR");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            set_posting_fault([](std::string_view p) {
                if (p == "undo:after-images") ::kill(::getpid(), SIGKILL);
            });
            keys().type("T");
            Payment p = invoice_payment(123, 23);
            p.zapytaj = true;
            p.marks = [](PostingUndo& undo, bool cash) {
                db::WorkArea& w = *db::areas().find("naglowek");
                db::AreaGuard g(w.number());
                w.go_to(1);
                if (!db::_rec_lock()) throw std::runtime_error("header locked");
                undo.before_change(w);
                w.put(w.field_index("data_zapl"), Value(kDay));
                if (cash) w.put(w.field_index("do_kasy"), Value(1));
                w.table().flush_record();
                db::_db_unlock(0);
            };
            zaplac(p);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        db::areas().close_all();
        // The header's record as the loss leaves it: the pieces on one side of the cut as the
        // posting found them.
        const std::string file = db::find_file_nocase(folder, "NAGLOWEK.dbf");
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_GE(bytes.size(), rec + found.size());
        ASSERT_NE(bytes.substr(rec, found.size()), found);  // the posting wrote the marks
        const uint64_t from = c.posting_first ? cut : rec,
                       to = c.posting_first ? rec + found.size() : cut;
        bytes.replace(from, to - from, found.substr(from - rec, to - from));
        if (c.other) {
            const uint64_t at = date_at - 1;  // the field before the date
            ASSERT_NE(bytes[at], 'X');
            bytes[at] = 'X';
        }
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes; }
        EXPECT_EQ(recover_postings(folder), 1);
        open("NAGLOWEK | PLATNOSC | KASA_OBR | ROZRACH");
        area("naglowek").go_to(1);
        EXPECT_EQ(get("naglowek", "data_zapl").date().empty(), c.undone);
        if (c.undone) {
            EXPECT_EQ(get("naglowek", "do_kasy").num(), 0);
        }
        EXPECT_EQ(live("platnosc"), 0);
        EXPECT_EQ(live("kasa_obr"), 0);
        EXPECT_DOUBLE_EQ(get("rozrach", "do_zaplaty").num(), 123);
        // The next case starts from the record as found.
        db::WorkArea& w = area("naglowek");
        {
            db::AreaGuard g(w.number());
            w.go_to(1);
            ASSERT_TRUE(db::_rec_lock());
            w.table().put_image(found);
            w.table().flush(true);
            db::_db_unlock(0);
        }
        db::areas().close_all();
    }
}

// A process killed after making its undo file and before the first note leaves an empty file:
// the next start removes it and changes nothing.
TEST_F(Ledgers, AnEmptyUndoFileIsRemovedAtTheNextStartAndChangesNothing) {
    const std::string folder = db::przeds_path();
    ASSERT_EQ(ksieguj(book(arr({10, 11}), arr({1, 2}))), 1);
    db::areas().close_all();
    const std::string left = folder + "/ZELUNDO-gone-1-1.und";
    { std::ofstream(left, std::ios::binary); }
    ASSERT_TRUE(std::filesystem::exists(left));
    EXPECT_EQ(recover_postings(folder), 1);
    EXPECT_FALSE(std::filesystem::exists(left));
    open("KSIEGA");
    EXPECT_EQ(live("ksiega"), 2);
}

TEST_F(Ledgers, PostingOfARunningProcessIsNotTouched) {
    PostingUndo undo;
    db::WorkArea& w = area("ksiega");
    db::AreaGuard g(w.number());
    undo.before_append(w);
    ASSERT_TRUE(w.append_blank(false));
    undo.appended(w);
    w.table().flush_record();
    EXPECT_EQ(recover_postings(db::przeds_path()), 0);  // its owner holds the file
    EXPECT_EQ(live("ksiega"), 1);
    undo.rollback();
    EXPECT_EQ(live("ksiega"), 0);
}

}  // namespace
