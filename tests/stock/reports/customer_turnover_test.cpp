// The customer goods turnover (OBR_KON_TOW): the goods rows of a customer over a month of
// documents made through the program's own saves, their group and total rows, and the
// tab-separated text file written from them, against the documents and a written-out file.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <set>

#include "documents/doc_kinds.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/nip.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "tests/stock/reports/report_fixture.h"
#include "tests/support/file_forcing.h"
#include "tests/support/table_checks.h"

namespace report_testing {
namespace {

namespace term = platform::term;

class CustomerTurnover : public PrintedReports {
  protected:
    void SetUp() override {
        PrintedReports::SetUp();
        set("pik_data", Value(make_date(2024, 3, 31)));
        set("sp_ceny", Value(false));
        set("p_query", Value(1));
        mark_kind("Pz ", {{"oper_kier", "z"}, {"magazyn", "3"}, {"vat", "0"}});
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}, {"vat", "0"}});
        mark_kind("Ww ", {{"oper_kier", "s"}, {"magazyn", "1"}, {"vat", "0"}});
        mark_kind("Pw ", {{"oper_kier", "z"}, {"magazyn", "1"}, {"vat", "0"}});
        march();
        ASSERT_TRUE(db::_open_set("KONTRAHE | ZAKLAD | GRUPY | MATGRUPY", "SSSS"));
        area("kontrahe").set_order(1);
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("KLIENT1")},
                         {"nazwa", Value("Klient pierwszy")},
                         {"ulica", Value("Polna")},
                         {"nr_d", Value("5")},
                         {"nr_m", Value("12")},
                         {"miasto", Value("Radom")},
                         {"kod", Value("00950")},
                         {"nip", Value("5260250274")}});
    }
    void TearDown() override {
        db::_close_set("KONTRAHE");
        PrintedReports::TearDown();
    }
    // A service U (grupa "u", 23 % VAT) sold to the customer through the sales editor: 3 at
    // 9.00 on day d.
    void service_sold(Date d) { item_sold(d, "U", true); }
    // The same of goods G (23 % VAT, 10 bought at 5.00 in February), or of the service.
    void item_sold(Date d, const char* code, bool service) {
        if (service) {
            card(code, 1, 0, 0, {{"grupa", Value("u")}, {"vat_symbol", Value("S")}});
        } else {
            card(code, 1, 0, 0, {{"vat_symbol", Value("S")}});
            purchase(make_date(2024, 2, 20), {{code, 10, 5}});  // before the period
        }
        clear_work();
        begin();
        mv::assign("_data_dok", Value(d));
        lines({{code, 3, 9.0}});
        if (service) db::put_field(work_line(code), "grupa", Value("u"));
        ASSERT_TRUE(save());
        service_invoice_ = live("naglowek").back();
        state_.reset();
    }
    // Its discount correction ("Kv ", a sale's value correction) made by the correction editor
    // on day d: the price lowered to 8.00 (or the line's field named set to the value given).
    void service_corrected(Date d, const char* code = "U", const char* field = "cena_sp",
                           double value = 8.0) {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Kv ")},
                         {"nazwa_dok", Value("Korekta wartos`ciowa")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("3")},
                         {"rodz_ewid", Value("FV")},
                         {"vat", Value("1")}});
        ASSERT_EQ(stock::znak_ilosc("Kv "), 0);
        clear_work();
        open_as(12, service_invoice_);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
        mv::assign("_dokument", Value("Kv "));
        propose_number("Kv ");
        mv::assign("_data_dok", Value(d));
        db::put_field(work_line(code), field, Value(value));
        sales::_oblicz(Value(6));
        sales::daj_wart_vat(sales::totals_kind());
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));  // no printout
        db::semaf_f(true);
        state_.reset();
    }
    uint32_t service_invoice_ = 0;
    // The run's parameters as OBR_KON_TOW declares them, for March 2024.
    void parameters(mv::PrivateScope& scope, const char* grupy, int podsumy,
                    const char* gr_tow = "-1") {
        scope.declare("data_pocz", Value(make_date(2024, 3, 1)));
        scope.declare("data_konc", Value(make_date(2024, 3, 31)));
        scope.declare("r_doki", Value(""));
        scope.declare("r_grupy", Value(grupy));
        scope.declare("r_podsumy", Value(podsumy));
        scope.declare("r_jm", Value(""));
        scope.declare("r_gr_tow", Value(gr_tow));
        scope.declare("r_bat2plik", Value(3));
        scope.declare("r_bat_katalog", Value(dir));
        scope.declare("r_bat_plik", Value("OBR.TXT"));
        scope.declare("r_standard", Value(1));
    }
    // The walk of the generator over the customers (the one of the fixture unless told): the
    // table made, each customer's headers positioned in the fifth order of NAGLOWEK, its goods
    // rows written.
    void generate(const std::vector<std::string>& customers = {"     1"}) {
        make_table();
        stock::KindTable kinds;
        ASSERT_TRUE(stock::customer_kind_table(kinds));
        for (const std::string& customer : customers) write_customer(kinds, customer);
    }
    // The work table made, the tables in the orders the generator's walk has them in.
    void make_table() {
        Value name;
        ASSERT_TRUE(stock::zrob_bazke(name));
        table_ = name.str();
        area("naglowek").set_order(5);
        area("pozycje").set_order(1);
        area("stan_mag").set_order(4);
        area("grupy").set_order(2);
        area("matgrupy").set_order(2);
    }
    void write_customer(const stock::KindTable& kinds, const std::string& customer) {
        ASSERT_TRUE(area("kontrahe").seek(Value("0001" + customer)));
        area("naglowek").seek(Value("00011" + customer + "A20240301"), true);
        ASSERT_TRUE(stock::zapis_obrotow(kinds));
    }
    struct Row {
        std::string kind, material, group;
        int magazyn = 0;
        double ilosc = 0, netto = 0, brutto = 0;
    };
    std::vector<Row> table_rows() {
        std::vector<Row> out;
        db::WorkArea& o = area("kontr_tow");
        db::KeepArea keep(&o);
        o.set_order(2);
        for (o.go_top(); !o.eof(); o.skip(1))
            out.push_back({db::field_text(o, "rodzaj_rek"),
                           platform::alltrim(db::field_text(o, "material")),
                           platform::alltrim(db::field_text(o, "nazwa_gr")),
                           static_cast<int>(db::field_num(o, "magazyn")), db::field_num(o, "ilosc"),
                           db::field_num(o, "wartosc_n"), db::field_num(o, "wartosc_b")});
        return out;
    }
    // The March run's row of the goods code in warehouse 1 (every kind, goods rows).
    Row row_of(const char* material) {
        mv::PrivateScope scope;
        parameters(scope, "", 1);
        generate();
        Row found;
        for (const Row& r : table_rows())
            if (r.material == material && r.magazyn == 1) found = r;
        db::_close_only("kontr_tow");
        return found;
    }
    // Straight from the tables: what the customer's documents of March moved of a goods item
    // in a warehouse: issues to it counted up, receipts from it down, each lot share at the
    // item's price after discount (at its sale price on internal documents).
    Row sold(const char* mat, int mag) {
        Row r;
        db::WorkArea& h = area("naglowek");
        db::WorkArea& p = area("pozycje");
        for (uint32_t i = 1; i <= h.table().record_count(); ++i) {
            h.go_to(i);
            if (db::field_text(h, "kontrahent") != "     1") continue;
            const std::string kind = db::field_text(h, "dokument");
            const double sign = kind == "Pz " || kind == "Pw " ? -1 : 1;
            const bool internal = kind == "Ww " || kind == "Pw ";
            for (uint32_t j = 1; j <= p.table().record_count(); ++j) {
                p.go_to(j);
                if (db::field_text(p, "odnosnik") != db::field_text(h, "odnosnik") ||
                    platform::alltrim(db::field_text(p, "material")) != mat ||
                    db::field_num(p, "magazyn") != mag)
                    continue;
                const double q = db::field_num(p, "il_analit");
                r.ilosc += sign * q;
                r.netto += sign * platform::e_round(
                                      q * db::field_num(p, internal ? "cena_sp" : "cena_pobon"), 2);
            }
        }
        return r;
    }
    std::string table_;
};

// The goods rows of the customer: the sales raise them, a purchase from the same customer
// lowers them; with every group and totals the total row holds their sums.
TEST_F(CustomerTurnover, GoodsRowsAndTotalAgreeWithTheDocuments) {
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate();
    keys().key(term::K_ESC);  // the browse shown after the summaries
    EXPECT_TRUE(stock::po_wykonaniu());
    EXPECT_EQ(keys().pending(), 0u);
    const std::vector<Row> rows = table_rows();
    Row total, sum;
    int goods = 0;
    for (const Row& r : rows) {
        if (r.kind == "T") {
            total = r;
            continue;
        }
        ASSERT_EQ(r.kind, " ");
        ++goods;
        const Row want = sold(r.material.c_str(), r.magazyn);
        EXPECT_DOUBLE_EQ(r.ilosc, want.ilosc) << r.material << r.magazyn;
        EXPECT_NEAR(r.netto, want.netto, 0.005) << r.material << r.magazyn;
        EXPECT_GE(std::abs(r.brutto), std::abs(r.netto));
        sum.netto += r.netto;
        sum.ilosc += r.ilosc;
    }
    // A in warehouse 1, B in warehouses 1 and 2 (moved between them).
    EXPECT_EQ(goods, 3);
    EXPECT_EQ(total.kind, "T");
    EXPECT_NEAR(total.ilosc, sum.ilosc, 1e-9);
    EXPECT_NEAR(total.netto, sum.netto, 0.005);
}

// A purchase of 1 500 000 of A from the customer: A's row in warehouse 1 is 7 + 3 - 10 -
// 1 500 000 = -1 500 000, held whole, and the total row after it is written too: the run ends
// with its browse.
TEST_F(CustomerTurnover, AGoodsRowPastAMillionAndItsTotalAreHeldWhole) {
    purchase(make_date(2024, 3, 28), {{"A", 1500000, 1}});
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate();
    keys().key(term::K_ESC);  // the browse shown after the summaries
    EXPECT_TRUE(stock::po_wykonaniu());
    EXPECT_EQ(keys().pending(), 0u);
    Row a, total, sum;
    for (const Row& r : table_rows()) {
        if (r.kind == "T") {
            total = r;
            continue;
        }
        if (r.material == "A" && r.magazyn == 1) a = r;
        sum.ilosc += r.ilosc;
        sum.netto += r.netto;
    }
    EXPECT_DOUBLE_EQ(a.ilosc, -1500000);
    const Row want = sold("A", 1);
    EXPECT_NEAR(a.netto, want.netto, 0.005);
    EXPECT_EQ(total.kind, "T");
    EXPECT_NEAR(total.ilosc, sum.ilosc, 1e-9);
    EXPECT_NEAR(total.netto, sum.netto, 0.005);
}

// The text file: a header line, then a line per row of the table, fields separated by tabs,
// lines ended with CR LF, the address and postcode formed, the quantity with sp_ilosc places.
TEST_F(CustomerTurnover, TextFileExportGolden) {
    set("sp_ilosc", Value(3));
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate();
    keys().key(term::K_ESC);
    stock::po_wykonaniu();
    ASSERT_TRUE(stock::zest_bat("OBR.TXT"));
    std::string text;
    ASSERT_TRUE(platform::fs::readfile(dir + "/OBR.TXT", text));
    const std::string who = "Z1\tKlient pierwszy\tPolna 5/12\tRadom\t00-950\t526-025-02-74\t";
    EXPECT_EQ(text,
              "ODDZIAL\tNAZWA\tULICA_NR\tMIASTO\tZIP\tNIP\tTOW_KOD\tTOW_OPIS\tILOSC\tMIARA\r\n" +
                  who + "A\tTowar A\t0.000\t\r\n" + who + "B\tTowar B\t1.000\t\r\n" + who +
                  "B\tTowar B\t-2.000\t\r\n" + who + "TOTAL\tTOTAL\t-1.000\t\r\n");
}

// The text file is on the disk before it takes its name, and the name with its folder before
// the statement is told written.
TEST_F(CustomerTurnover, TextFileIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate();
    keys().key(term::K_ESC);
    stock::po_wykonaniu();
    zel_test::ForcingLog log;
    ASSERT_TRUE(stock::zest_bat("OBR.TXT"));
    zel_test::expect_forced_then_named(log.events, platform::fs::map_path(dir + "/OBR.TXT"));
}

// The text file's street and number: both numbers "5/12"; one of them alone without a "/".
TEST_F(CustomerTurnover, TextFileAddressWithOneNumberAlone) {
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate();
    keys().key(term::K_ESC);
    stock::po_wykonaniu();
    const struct {
        const char *nr_d, *nr_m, *street;
    } cases[] = {{"5", "12", "Polna 5/12"}, {"5", "", "Polna 5"}, {"", "12", "Polna 12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.street);
        db::WorkArea& k = area("kontrahe");
        ASSERT_TRUE(k.seek(Value("0001     1")));
        {
            db::AreaGuard g(k.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(k, "nr_d", Value(c.nr_d));
            db::put_field(k, "nr_m", Value(c.nr_m));
            k.table().flush_record();
            db::_db_unlock(0);
        }
        ASSERT_TRUE(stock::zest_bat("OBR.TXT"));
        std::string text;
        ASSERT_TRUE(platform::fs::readfile(dir + "/OBR.TXT", text));
        EXPECT_NE(text.find("\r\nZ1\tKlient pierwszy\t" + std::string(c.street) + "\tRadom\t"),
                  std::string::npos)
            << text;
    }
}

// The text file takes its name only when whole: an Esc answered Yes after the header leaves
// no file of the name (or the older one as it was) and no work file beside it; a whole run
// over an older file puts the statement's lines in its place.
TEST_F(CustomerTurnover, TextFileStoppedLeavesNoHalfFileUnderItsName) {
    set("sp_ilosc", Value(3));
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate();
    keys().key(term::K_ESC);
    stock::po_wykonaniu();
    const std::string path = dir + "/OBR.TXT";
    const auto folder_names = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    };
    const std::string older = "STARY PLIK\r\n";
    for (const bool had_older : {false, true}) {
        SCOPED_TRACE(had_older ? "over an older file" : "no file before");
        std::filesystem::remove(path);
        if (had_older) {
            ASSERT_TRUE(platform::fs::writefile(path, older));
        }
        const std::set<std::string> before = folder_names();
        keys().key(term::K_ESC).type("T");  // "Czy przerwac` wykonywanie ?": yes
        keys().key(term::K_ENTER);           // the copy cancelled, told
        EXPECT_FALSE(stock::zest_bat("OBR.TXT"));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(folder_names(), before);
        std::string text;
        if (had_older) {
            ASSERT_TRUE(platform::fs::readfile(path, text));
            EXPECT_EQ(text, older);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
    const std::set<std::string> before = folder_names();
    ASSERT_TRUE(stock::zest_bat("OBR.TXT"));
    EXPECT_EQ(folder_names(), before);
    std::string text;
    ASSERT_TRUE(platform::fs::readfile(path, text));
    const std::string who = "Z1\tKlient pierwszy\tPolna 5/12\tRadom\t00-950\t526-025-02-74\t";
    EXPECT_EQ(text,
              "ODDZIAL\tNAZWA\tULICA_NR\tMIASTO\tZIP\tNIP\tTOW_KOD\tTOW_OPIS\tILOSC\tMIARA\r\n" +
                  who + "A\tTowar A\t0.000\t\r\n" + who + "B\tTowar B\t1.000\t\r\n" + who +
                  "B\tTowar B\t-2.000\t\r\n" + who + "TOTAL\tTOTAL\t-1.000\t\r\n");
}

// F6 of the browse when the copy does not end: an Esc answered Yes while the lines are
// written, or a disk that takes the header but not the first line (the file size limit of
// the process). The operator is told, the file's name holds nothing of the statement (an
// older file of the name stays as it was), no work file is left beside it, no view of a file
// is offered, and the browse goes on until its Esc.
TEST_F(CustomerTurnover, TextFileNotFinishedFromTheBrowseIsToldAndLeavesNothing) {
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate();
    const std::string path = dir + "/OBR.TXT";
    const auto folder_names = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    };
    struct Case {
        bool stop;  // else the write fails
        bool had_older;
        const char* message;
    };
    const Case cases[] = {
        {true, false, "Zapis pliku zestawienia zosta"},
        {true, true, "Zapis pliku zestawienia zosta"},
        {false, false, "problemy podczas zapisu pliku na dysk"},
        {false, true, "problemy podczas zapisu pliku na dysk"},
    };
    const std::string older = "STARY PLIK\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stop " << c.stop << " older " << c.had_older);
        std::filesystem::remove(path);
        if (c.had_older) {
            ASSERT_TRUE(platform::fs::writefile(path, older));
        }
        const std::set<std::string> before = folder_names();
        rlimit kept{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
        void (*kept_signal)(int) = SIG_DFL;
        const auto limit = [&] {
            kept_signal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = kept;
            small.rlim_cur = 80;  // the header line is 73 bytes
            setrlimit(RLIMIT_FSIZE, &small);
        };
        const auto unlimit = [&] {
            setrlimit(RLIMIT_FSIZE, &kept);
            std::signal(SIGXFSZ, kept_signal);
        };
        std::string said;
        bool view_offered = false;
        const auto look = [&] {
            const std::string screen = platform::term::screen_text();
            view_offered = view_offered || screen.find("Chcesz obejrze") != std::string::npos;
            return screen;
        };
        keys().action([&] {
            look();
            if (!c.stop) limit();
        });
        keys().key(term::K_F6).key(term::K_ENTER);  // the name proposed: OBR.TXT
        if (c.stop) keys().key(term::K_ESC).type("T");  // "Czy przerwac` wykonywanie ?": yes
        keys().action([&] {
            unlimit();
            said = look();
        });
        keys().key(term::K_ENTER);
        keys().action([&] { look(); }).key(term::K_ESC);  // the browse, open still
        const bool shown = stock::po_wykonaniu();
        unlimit();
        EXPECT_TRUE(shown);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_FALSE(view_offered);
        EXPECT_EQ(folder_names(), before);
        if (c.had_older) {
            std::string text;
            ASSERT_TRUE(platform::fs::readfile(path, text));
            EXPECT_EQ(text, older);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

// The text file's ZIP is the postal code as 99-999 also for a customer whose code was stored
// with its hyphen by an older program.
TEST_F(CustomerTurnover, TextFileZipOfACodeStoredWithItsHyphen) {
    db::WorkArea& k = area("kontrahe");
    ASSERT_TRUE(k.seek(Value("0001     1")));
    {
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "kod", Value("00-950"));
        k.table().flush_record();
        db::_db_unlock(0);
    }
    set("sp_ilosc", Value(3));
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate();
    keys().key(term::K_ESC);
    stock::po_wykonaniu();
    ASSERT_TRUE(stock::zest_bat("OBR.TXT"));
    std::string text;
    ASSERT_TRUE(platform::fs::readfile(dir + "/OBR.TXT", text));
    EXPECT_NE(text.find("\tRadom\t00-950\t526-025-02-74\t"), std::string::npos) << text;
}

// The printout through the report generator in its default layout: every row of the table,
// goods rows and the total row alike, carries the customer's address and tax number (the
// column's shown expression) that the row callback looks up; the goods rows their goods code.
TEST_F(CustomerTurnover, PrintoutCarriesTheCustomerOnEveryRow) {
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate();
    keys().key(term::K_ESC);
    stock::po_wykonaniu();
    const size_t table_rows_count = table_rows().size();
    ASSERT_GT(table_rows_count, 1u);
    keys().key(term::K_F10);
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("kt2.txt").key(term::K_ENTER);
    EXPECT_TRUE(platform::expr::call("WYDRGEN2").as_log());
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> lines;
    ASSERT_TRUE(printed_lines(dir + "/kt2.txt", lines));
    std::vector<std::string> rows;
    for (const auto& l : lines)
        if (l.find("KLIENT1") != std::string::npos) rows.push_back(l);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    ASSERT_EQ(rows.size(), table_rows_count) << all;
    int goods = 0;
    for (const auto& r : rows) {
        EXPECT_NE(r.find("Klient pierwszy"), std::string::npos) << r;
        EXPECT_NE(r.find("Polna"), std::string::npos) << r;
        EXPECT_NE(r.find(platform::suite::daj_nip("5260250274")), std::string::npos) << r;
        goods += r.find("Towar A") != std::string::npos || r.find("Towar B") != std::string::npos;
    }
    EXPECT_EQ(goods, 3);
    EXPECT_TRUE(db::_test_open("kontr_tow"));
    EXPECT_EQ(area("kontrahe").order_number(), 1);
}

// A walk over several customers fills the work table with its orders' upkeep put off; what the
// orders hold once built is what upkeep record by record gives: every tag agrees with the
// table, and rows of equal keys (two customers of one name with the same goods: the order by
// name) stand in the order they were written. A customer met again in the walk has its rows
// summed into those it has, quantity, net and gross, none written twice.
TEST_F(CustomerTurnover, WalkOverCustomersKeepsTheOrdersAndSumsACustomerMetAgain) {
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     2")},
                     {"skrot", Value("KLIENT2")},
                     {"nazwa", Value("Klient pierwszy")}});
    // The sale of the tenth to the second customer: both then have rows of goods A in
    // warehouse 1.
    db::WorkArea& h = area("naglowek");
    int moved = 0;
    for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        if (db::field_value(&h, "data_dok").date() != make_date(2024, 3, 10)) continue;
        ASSERT_TRUE(h.table().lock_record(r));
        db::put_field(h, "kontrahent", Value("     2"));
        h.table().flush_record();
        h.table().unlock_all();
        ++moved;
    }
    ASSERT_EQ(moved, 1);
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate({"     1", "     2"});
    db::WorkArea& o = area("kontr_tow");
    EXPECT_TRUE(o.table().orders_deferred());
    struct Written {
        std::string customer, material;
        int magazyn;
        double ilosc, netto, brutto;
    };
    auto rows_in_record_order = [&] {
        std::vector<Written> out;
        db::KeepArea keep(&o);
        for (uint32_t r = 1; r <= o.table().record_count(); ++r) {
            o.go_to(r);
            out.push_back({db::field_text(o, "kontrahent"),
                           platform::alltrim(db::field_text(o, "material")),
                           static_cast<int>(db::field_num(o, "magazyn")), db::field_num(o, "ilosc"),
                           db::field_num(o, "wartosc_n"), db::field_num(o, "wartosc_b")});
        }
        return out;
    };
    const std::vector<Written> first = rows_in_record_order();
    ASSERT_EQ(first.size(), 4u);  // A, B and B of the first customer, A of the second
    EXPECT_EQ(first[3].customer, "     2");
    EXPECT_EQ(first[3].material, "A");
    EXPECT_EQ(first[3].ilosc, 7);
    // The first customer once more in the walk: its rows take its sums again, nothing is
    // appended.
    stock::KindTable kinds;
    ASSERT_TRUE(stock::customer_kind_table(kinds));
    write_customer(kinds, "     1");
    const std::vector<Written> again = rows_in_record_order();
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(i);
        const double times = again[i].customer == "     1" ? 2 : 1;
        EXPECT_DOUBLE_EQ(again[i].ilosc, times * first[i].ilosc);
        EXPECT_NEAR(again[i].netto, times * first[i].netto, 0.005);
        EXPECT_NEAR(again[i].brutto, times * first[i].brutto, 0.005);
    }
    zel_test::expect_tags_agree(o);
    // The order by name: the two rows of A in warehouse 1 under one key, the first customer's
    // (written first) before the second's.
    db::KeepArea keep(&o);
    o.set_order(3);
    std::vector<uint32_t> walked;
    for (o.go_top(); !o.eof(); o.skip(1)) walked.push_back(o.recno());
    EXPECT_EQ(walked, (std::vector<uint32_t>{1, 4, 2, 3}));
}

// Totals within units: each goods row goes to the total of the first summary unit that is its
// own or has a converter with it, its quantity converted, its values not. B in warehouse 1
// (bought 4, moved out 2, sold 3: 1 in pieces, a kilogram being 1000 pieces) and in warehouse
// 2 (moved in 2: -2 in packs, a pack being 4 kilograms) both go to the kilogram's total; A in
// warehouse 1 (0 pieces) too.
TEST_F(CustomerTurnover, TotalsWithinUnitsConvertTheQuantityToTheFirstUnitThatFits) {
    const std::string kg = platform::padl("kg", 6), szt = platform::padl("szt", 6),
                      op = platform::padl("op", 6);
    if (!db::_test_open("jm")) {
        ASSERT_TRUE(db::_open_set("JM", ""));
    }
    for (const std::string& u : {kg, szt, op})
        add("jm", {{"slownik", Value(" ")}, {"jm", Value(u)}, {"nazwa", Value(platform::alltrim(u))}});
    add("jm", {{"slownik", Value("P")}, {"jm", Value(kg)}, {"jm1", Value(szt)},
               {"mnoznik", Value(1000.0)}});
    add("jm", {{"slownik", Value("P")}, {"jm", Value(op)}, {"jm1", Value(kg)},
               {"mnoznik", Value(4.0)}});
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        const std::string mat = platform::alltrim(db::field_text(sm, "material"));
        const double mag = db::field_num(sm, "magazyn");
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "jm", Value(mat == "B" && mag == 2 ? op : szt));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    mv::PrivateScope scope;
    parameters(scope, "", 3);
    mv::assign("r_jm", Value(" " + kg + " " + szt));
    generate();
    keys().key(term::K_ESC);  // the browse
    EXPECT_TRUE(stock::po_wykonaniu());
    EXPECT_EQ(keys().pending(), 0u);
    std::map<std::string, Row> totals;
    double netto = 0, brutto = 0;
    std::map<std::string, double> goods;
    for (const Row& r : table_rows()) {
        if (r.kind == "T") totals[r.material] = r;
        if (r.kind == " ") {
            netto += r.netto;
            brutto += r.brutto;
            goods[r.material + std::to_string(r.magazyn)] = r.ilosc;
        }
    }
    EXPECT_EQ(goods, (std::map<std::string, double>{{"A1", 0}, {"B1", 1}, {"B2", -2}}));
    ASSERT_EQ(totals.size(), 1u);
    ASSERT_EQ(totals.count("kg"), 1u);
    EXPECT_NEAR(totals["kg"].ilosc, 0.0 / 1000 + 1.0 / 1000 - 2 * 4.0, 1e-9);
    EXPECT_NEAR(totals["kg"].netto, netto, 0.005);
    EXPECT_NEAR(totals["kg"].brutto, brutto, 0.005);
}


// The Polish letters of the text file: from the program's letter set to the standard chosen
// (1 Latin 2, 2 Mazovia, 3 ISO-8859-2), unchanged where the two are the same set and where the
// program's data hold no Polish letters.
TEST_F(CustomerTurnover, TextFileLettersInTheStandardChosen) {
    const std::string iso =
        "\xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF";
    const std::string mazovia = platform::text::daj_pol(1), latin2 = platform::text::daj_pol(2);
    ASSERT_EQ(mazovia.size(), 18u);
    ASSERT_NE(mazovia, latin2);
    struct Case {
        int pol, standard;
        std::string stored, written;
    };
    const Case cases[] = {{2, 1, latin2, latin2}, {2, 2, latin2, mazovia}, {2, 3, latin2, iso},
                          {1, 2, mazovia, mazovia}, {1, 1, mazovia, latin2}, {1, 3, mazovia, iso},
                          {4, 3, latin2, latin2}};
    db::WorkArea& k = area("kontrahe");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pol << " " << c.standard);
        ASSERT_TRUE(k.seek(Value("0001     1")));
        {
            db::AreaGuard g(k.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(k, "miasto", Value(c.stored));
            k.table().flush_record();
            db::_db_unlock(0);
        }
        set("p_pol", Value(c.pol));
        mv::PrivateScope scope;
        parameters(scope, "", 1);
        mv::assign("r_standard", Value(c.standard));
        generate();
        ASSERT_TRUE(stock::zest_bat("OBR.TXT"));
        std::string text;
        ASSERT_TRUE(platform::fs::readfile(dir + "/OBR.TXT", text));
        EXPECT_EQ(text.substr(0, text.find("\r\n")),
                  "ODDZIAL\tNAZWA\tULICA_NR\tMIASTO\tZIP\tNIP\tTOW_KOD\tTOW_OPIS\tILOSC\tMIARA");
        EXPECT_NE(text.find("\tPolna 5/12\t" + c.written + "\t00-950\t"), std::string::npos);
        db::_close_only("kontr_tow");
    }
}

}  // namespace
}  // namespace report_testing

namespace report_testing {
namespace {

// The register without price history has no lots to count from: the entry only says so and
// makes no work table.
// The cards the run reads at once are the ones its seeks find: a deleted card is not taken
// for its goods, so the item naming it asks the operator, as a seek that finds no card does,
// and the run stops when told so; with the card there again the same walk writes its rows.
TEST_F(CustomerTurnover, ACardReadWithTheOthersIsTheOneTheSeekFinds) {
    mv::PrivateScope scope;
    parameters(scope, "-1", 1);
    db::WorkArea& sm = area("stan_mag");
    uint32_t card_b = 0;
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (db::field_text(sm, "filt") == "11" &&
            platform::alltrim(db::field_text(sm, "material")) == "B" &&
            db::field_num(sm, "magazyn") == 1)
            card_b = r;
    }
    ASSERT_NE(card_b, 0u);
    const auto mark = [&](bool deleted) {
        sm.go_to(card_b);
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        sm.table().set_deleted(deleted);
        sm.table().flush_record();
        db::_db_unlock(0);
    };
    mark(true);
    const bool hidden = db::set_deleted(true);
    make_table();
    {
        stock::KindTable kinds;
        ASSERT_TRUE(stock::customer_kind_table(kinds));
        ASSERT_TRUE(area("kontrahe").seek(Value("0001     1")));
        area("naglowek").seek(Value("00011     1A20240301"), true);
        keys().key(term::K_ESC);  // "Kontynuowac` dzial`anie generatora?": no
        EXPECT_FALSE(stock::zapis_obrotow(kinds));
        EXPECT_TRUE(kinds.cards_read_ahead);
    }
    mark(false);
    {
        stock::KindTable kinds;
        ASSERT_TRUE(stock::customer_kind_table(kinds));
        write_customer(kinds, "     1");
    }
    db::set_deleted(hidden);
    bool b_row = false;
    for (const Row& r : table_rows()) b_row = b_row || (r.material == "B" && r.magazyn == 1);
    EXPECT_TRUE(b_row);
}

// A run that treats many customers reads the period's headers and items at once, in the order
// of the files; what it writes is what each customer's own walk writes: the same rows in the
// same order with the same sums. The fixture's documents have: a sale dated back among the
// others (its items the last in the files: its goods come first in the customer's walk), one
// before and one after the period, an item and a header deleted, a header passed over, and an
// item naming goods that have no card (its customer's walk asks about it, as a customer's own
// walk does, and goes on when told so).
class CustomerTurnoverManyCustomers : public CustomerTurnover {
  protected:
    // huge: the second customer's sale of 15 March made past what the exact sums of a shared
    // walk hold (1 000 000 of A at 9 000 000 000.00): that customer walks itself.
    void runs_write_what_each_customers_own_walk(bool huge = false);
};

TEST_F(CustomerTurnoverManyCustomers, ARunOverManyCustomersWritesWhatEachCustomersOwnWalk) {
    runs_write_what_each_customers_own_walk();
}

// An invoice of the first customer with its deposit document: the shared walk, too, counts the
// invoice's crates and not the deposit document's copy of them, as the customer's own walk does.
TEST_F(CustomerTurnoverManyCustomers, ADepositDocumentsCopiesAreNoTurnoverInTheSharedWalk) {
    deposit_kind();
    invoice_with_deposit_document("Kp ", "     1");
    mark_kind("Fs ", {{"vat", "0"}});
    runs_write_what_each_customers_own_walk();
}

// The same with the walks over the headers and the items shared out among threads down to a
// record each: with the stretches' rows added together, the deleted records passed over and the
// item whose card the run does not keep (the goods with no card) left to the walk after them,
// the rows are the same.
TEST_F(CustomerTurnoverManyCustomers, ARunWhoseItemWalkIsSharedOutWritesTheSame) {
    struct Usual {
        ~Usual() { stock::set_records_per_walk_thread(0); }
    } usual;
    stock::set_records_per_walk_thread(1);
    runs_write_what_each_customers_own_walk();
}

// The walk shared out among threads with an item whose amount its exact sums cannot hold: the
// thread that meets it hands its customer to the customer's own walk, which writes that
// customer's rows (the 1 000 000 of A among them) as a run of one customer does.
TEST_F(CustomerTurnoverManyCustomers, AThreadsCustomerWalkingItselfIsHandedToItsOwnWalk) {
    struct Usual {
        ~Usual() { stock::set_records_per_walk_thread(0); }
    } usual;
    stock::set_records_per_walk_thread(1);
    runs_write_what_each_customers_own_walk(true);
}

void CustomerTurnoverManyCustomers::runs_write_what_each_customers_own_walk(bool huge) {
    for (const char* code : {"     2", "     3", "     4"})
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value(code)},
                         {"skrot", Value("KLIENT" + platform::alltrim(code))},
                         {"nazwa", Value("Klient")}});
    purchase(make_date(2024, 2, 27), {{"A", 20, 2.5}, {"B", 20, 5}});
    sale(make_date(2024, 3, 2), {{"B", 1, 12}, {"A", 2, 11}});
    // A service sold and its value correction, walked as the program writes them.
    service_sold(make_date(2024, 3, 3));
    service_corrected(make_date(2024, 3, 4));
    item_sold(make_date(2024, 3, 3), "G", false);  // and goods, corrected the same way
    service_corrected(make_date(2024, 3, 4), "G");
    item_sold(make_date(2024, 3, 3), "H", false);  // and goods of a quantity corrected
    service_corrected(make_date(2024, 3, 4), "H", "ilosc", 2);
    sale(make_date(2024, 2, 28), {{"A", 1}});
    sale(make_date(2024, 4, 2), {{"A", 1}});
    sale(make_date(2024, 3, 15), {{"A", 1, 9.99}, {"B", 2, 3.33}});
    sale(make_date(2024, 3, 16), {{"A", 1}});
    sale(make_date(2024, 3, 18), {{"B", 1}});
    sale(make_date(2024, 3, 19), {{"A", 1}, {"B", 1}});
    db::WorkArea& h = area("naglowek");
    db::WorkArea& p = area("pozycje");
    const auto change = [this](db::WorkArea& w, uint32_t r, const char* field, const Value& v) {
        by_hand();
        w.go_to(r);
        ASSERT_TRUE(w.table().lock_record(r));
        if (field)
            db::put_field(w, field, v);
        else
            w.table().set_deleted(true);
        w.table().flush_record();
        w.table().unlock_all();
    };
    const auto items_of = [&](uint32_t header) {
        h.go_to(header);
        const std::string ref = db::field_text(h, "odnosnik");
        std::vector<uint32_t> out;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == ref) out.push_back(r);
        }
        return out;
    };
    for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        const Date d = db::field_value(&h, "data_dok").date();
        const int day = d.jd - make_date(2024, 3, 1).jd + 1;
        if (db::field_text(h, "dokument") != "Fa " || d < make_date(2024, 3, 1)) continue;
        if (day == 15 || day == 16) change(h, r, "kontrahent", Value("     2"));
        if (day == 15 && huge)
            for (uint32_t i : items_of(r)) {
                p.go_to(i);
                if (platform::alltrim(db::field_text(p, "material")) != "A") continue;
                change(p, i, "il_analit", Value(1000000.0));
                change(p, i, "cena_pobon", Value(9000000000.0));
            }
        if (day == 18) change(h, r, "kontrahent", Value("     2"));
        if (day == 19) change(h, r, "kontrahent", Value("     3"));
        if (day == 16) change(h, r, nullptr, Value());
        if (day == 18) change(h, r, "czy_nic", Value(true));
        if (day == 10)
            for (uint32_t i : items_of(r)) {
                p.go_to(i);
                if (db::field_text(p, "nr_poz") == "    0") {
                    change(p, i, nullptr, Value());
                    break;
                }
            }
        if (day == 19)
            for (uint32_t i : items_of(r)) {
                p.go_to(i);
                if (platform::alltrim(db::field_text(p, "material")) == "B")
                    change(p, i, "material", Value("ZZZ"));
            }
    }
    const bool hidden = db::set_deleted(true);
    mv::PrivateScope scope;
    parameters(scope, "-1", 1);
    // One run over the four customers, the report knowing how many it treats (0: not known).
    // (from_second: the first customer's walk starts on its second header).
    const auto run = [&](size_t chosen, uint32_t& read_at_once, bool from_second = false) {
        make_table();
        stock::KindTable kinds;
        EXPECT_TRUE(stock::customer_kind_table(kinds));
        kinds.customers_chosen = chosen;
        for (const char* code : {"     1", "     2", "     3", "     4"}) {
            EXPECT_TRUE(area("kontrahe").seek(Value(std::string("0001") + code)));
            area("naglowek").seek(Value(std::string("00011") + code + "A20240301"), true);
            if (from_second && std::string(code) == "     1") area("naglowek").skip(1);
            // "Kontynuowac` dzial`anie generatora?" about the goods with no card: yes.
            if (std::string(code) == "     3") keys().type("T");
            EXPECT_TRUE(stock::zapis_obrotow(kinds)) << code;
            EXPECT_EQ(keys().pending(), 0u) << code;
        }
        read_at_once = kinds.customers_read_at_once;
        std::vector<std::string> rows;
        db::WorkArea& o = area("kontr_tow");
        for (uint32_t r = 1; r <= o.table().record_count(); ++r) {
            o.go_to(r);
            std::string row;
            for (const char* f : {"kontrahent", "skrot", "material", "nazwa_mat"})
                row += db::field_text(o, f) + "|";
            for (const char* f : {"magazyn", "ilosc", "wartosc_n", "wartosc_b"})
                row += platform::str(db::field_num(o, f), 13, 5) + "|";
            rows.push_back(row);
        }
        db::_close_only("kontr_tow");
        return rows;
    };
    uint32_t walked_at_once = 0, read_at_once = 0;
    const std::vector<std::string> walked = run(0, walked_at_once);
    const std::vector<std::string> read = run(4, read_at_once);
    // A walk that starts elsewhere than the run's read expects is the customer's own.
    uint32_t unused = 0;
    const std::vector<std::string> walked_on = run(0, unused, true);
    EXPECT_NE(walked_on, walked);
    EXPECT_EQ(run(4, unused, true), walked_on);
    db::set_deleted(hidden);
    EXPECT_EQ(read, walked);
    // The first customer's service and goods: 3 at 8.00 after their corrections, 24.00 net and
    // 29.52 gross; the goods of a quantity corrected 2 at 9.00, 18.00 and 22.14.
    {
        const auto h = std::find_if(walked.begin(), walked.end(), [](const std::string& r) {
            return r.substr(0, 6) == "     1" && r.find("|H    ") != std::string::npos;
        });
        ASSERT_NE(h, walked.end());
        EXPECT_NE(h->find("|" + platform::str(2.0, 13, 5) + "|" + platform::str(18.0, 13, 5) + "|" +
                          platform::str(22.14, 13, 5) + "|"),
                  std::string::npos)
            << *h;
    }
    for (const char* code : {"|U    ", "|G    "}) {
        const auto u = std::find_if(walked.begin(), walked.end(), [code](const std::string& r) {
            return r.substr(0, 6) == "     1" && r.find(code) != std::string::npos;
        });
        ASSERT_NE(u, walked.end()) << code;
        EXPECT_NE(
            u->find("|" + platform::str(24.0, 13, 5) + "|" + platform::str(29.52, 13, 5) + "|"),
            std::string::npos)
            << *u;
    }
    EXPECT_EQ(walked_at_once, 0u);
    // The third customer walks, the fourth has no documents; with the huge sale the second
    // walks itself too.
    EXPECT_EQ(read_at_once, huge ? 1u : 2u);
    ASSERT_FALSE(walked.empty());
    // The dated-back sale's goods first.
    EXPECT_EQ(walked[0].substr(0, 20), "     1|KLIENT1   |B ");
    std::set<std::string> customers;
    for (const std::string& r : walked) customers.insert(r.substr(0, 6));
    EXPECT_EQ(customers, (std::set<std::string>{"     1", "     2", "     3"}));
}

// Several runs in one use of the menu entry, each starting from the before-run question: the
// first generates the rows; keeping them (no) ends the second run with the table unchanged;
// generating anew (yes) empties it first, and leaving the period question then leaves it
// empty. The table lives for the whole use and goes with it.
TEST_F(CustomerTurnover, RunsOfOneUseKeepOrEmptyTheTableAtTheQuestion) {
    std::vector<Row> first, kept, emptied;
    std::string asked;
    keys().key(term::K_F10).key(term::K_DOWN).key(term::K_ENTER).key(term::K_ENTER);  // March
    keys().action([&] { first = table_rows(); }).key(term::K_ESC);  // the browse
    keys().action([] {}).key(term::K_F10);
    keys().action([&] { asked = term::screen_text(); }).key('N');
    keys().action([&] { kept = table_rows(); }).key(term::K_F10);
    keys().key('T').key(term::K_ESC);  // generating anew, the period question left
    keys().action([&] { emptied = table_rows(); }).key(term::K_ESC);
    EXPECT_TRUE(stock::obr_kon_tow());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].kind, " ");
    EXPECT_NE(asked.find("Chcesz wygenerować nowe dane?"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Baza tymczasowa zawiera już wygenerowane dane"), std::string::npos);
    ASSERT_EQ(kept.size(), first.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].material, first[i].material) << i;
        EXPECT_DOUBLE_EQ(kept[i].ilosc, first[i].ilosc) << i;
    }
    EXPECT_TRUE(emptied.empty());
    EXPECT_FALSE(db::_test_open("kontr_tow"));
    ASSERT_TRUE(db::_open_set("KONTRAHE | ZAKLAD | GRUPY | MATGRUPY", "SSSS"));
}

TEST_F(CustomerTurnover, RegisterWithoutPriceHistoryIsRefused) {
    set("sp_ceny", Value(true));
    keys().key(term::K_ENTER);
    EXPECT_TRUE(stock::obr_kon_tow());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(db::_test_open("kontr_tow"));
}

// Group rows of every group: goods of no group make the blank group's row, summing them all;
// with no goods group chosen for the table nothing is written and the summaries say so.
TEST_F(CustomerTurnover, GroupRowsAndTheGoodsFilter) {
    struct Case {
        const char* gr_tow;
        size_t groups;
    };
    for (const Case& c : {Case{"-1", 1}, Case{"", 0}}) {
        SCOPED_TRACE(c.gr_tow);
        mv::PrivateScope scope;
        parameters(scope, "-1", 1, c.gr_tow);
        generate();
        if (c.groups) keys().key(term::K_ESC);  // the browse (an empty table only says so)
        EXPECT_TRUE(stock::po_wykonaniu());
        EXPECT_EQ(keys().pending(), 0u);
        double goods = 0, group = 0;
        size_t groups = 0;
        for (const Row& r : table_rows()) {
            if (r.kind == " ") goods += r.ilosc;
            if (r.kind == "G") {
                ++groups;
                group += r.ilosc;
                EXPECT_EQ(r.group, "");
            }
        }
        EXPECT_EQ(groups, c.groups);
        EXPECT_DOUBLE_EQ(group, goods);
        db::_close_only("kontr_tow");
    }
}

// The default file name of the text files is a plain name of the chosen folder: one with a
// folder part, a drive or a wildcard is refused in its field, so Enter cannot leave the window
// and the parameters stay as they were.
TEST_F(CustomerTurnover, TheFileParametersTakeOnlyAPlainFileName) {
    for (const char* name :
         {"OBR_03.TXT", "..\\OBR.TXT", "../OBR.TXT", "a/OBR.TXT", "c:OBR.TXT", "*.TXT", ".."}) {
        SCOPED_TRACE(name);
        Value mode(3), folder(dir), plik(name), standard(1);
        // Through the copy choice and the folder, Ctrl+W in the name; Esc leaves a window still
        // open.
        keys().key(term::K_ENTER).key(term::K_ENTER).key(term::K_CTRL_W).key(term::K_ESC);
        EXPECT_TRUE(stock::par_bat(mode, folder, plik, standard));
        const bool plain = std::string(name) == "OBR_03.TXT";
        EXPECT_EQ(keys().pending(), plain ? 1u : 0u);
        while (keys().pending() > 0) keys().read_key(0);
        EXPECT_EQ(plik.as_str(), name);
        EXPECT_EQ(folder.as_str().size() > dir.size(), plain);  // the separator added on saving
    }
}


// The sale of 10 March (goods A, warehouse 1: its main item holding the lot share of 4, a
// sub-item the share of 3) counted as a document of another class. As an internal issue its
// sub-item goes the other way (a component of the main item): 4 out, 3 back. As stocktaking
// only the sub-item counts, with the sign of a receipt. Beside it the customer's purchase of
// 10 pieces of A and internal issue of 3.
TEST_F(CustomerTurnover, AnItemCountsByTheClassOfItsDocument) {
    struct Case {
        const char* oper_kier;
        const char* magazyn;
        double ilosc;  // A in warehouse 1: -10 purchased, +3 issued, and the document's
        const char* vat = "0";  // "1" with "FV": a sales correction kind, whose sign 0 counts as 1
    };
    for (const Case& c : {Case{"s", "3", -10 + 3 + 7.0}, Case{"s", "1", -10 + 3 + 4 - 3.0},
                          Case{"i", "1", -10 + 3 - 3.0}, Case{"s", "3", -10 + 3 - 7.0, "1"}}) {
        SCOPED_TRACE(std::string(c.oper_kier) + c.magazyn + c.vat);
        mark_kind("Fa ", {{"oper_kier", c.oper_kier},
                          {"magazyn", c.magazyn},
                          {"rodz_ewid", "FV"},
                          {"vat", c.vat}});
        mv::PrivateScope scope;
        parameters(scope, "", 1);
        generate();
        double a = 0;
        int rows = 0;
        for (const Row& r : table_rows())
            if (r.material == "A" && r.magazyn == 1) {
                ++rows;
                a += r.ilosc;
            }
        EXPECT_EQ(rows, 1);
        EXPECT_DOUBLE_EQ(a, c.ilosc);
        db::_close_only("kontr_tow");
    }
}

// A service sold counts its own quantity with the sale's sign: the sale of 25 March (3 pieces
// of B, one main item) with its item made a service without lot shares (grupa "u", il_analit
// 0) raises the customer's row of B by the same 3 pieces as the goods item did.
TEST_F(CustomerTurnover, AServiceSoldCountsItsQuantityAsASale) {
    const auto row_b = [&] {
        mv::PrivateScope scope;
        parameters(scope, "", 1);
        generate();
        Row b;
        for (const Row& r : table_rows())
            if (r.material == "B" && r.magazyn == 1) b = r;
        db::_close_only("kontr_tow");
        return b;
    };
    const Row before = row_b();
    db::WorkArea& h = area("naglowek");
    db::WorkArea& p = area("pozycje");
    std::string odnosnik;
    for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        if (db::field_text(h, "dokument") == "Fa " &&
            db::field_value(&h, "data_dok").date() == make_date(2024, 3, 25))
            odnosnik = db::field_text(h, "odnosnik");
    }
    ASSERT_FALSE(odnosnik.empty());
    int items = 0;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != odnosnik) continue;
        ASSERT_NE(db::field_text(p, "nr_poz"), "    0");
        ASSERT_DOUBLE_EQ(db::field_num(p, "ilosc"), 3);
        ++items;
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "grupa", Value("u"));
        db::put_field(p, "il_analit", Value(0.0));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_EQ(items, 1);
    EXPECT_DOUBLE_EQ(row_b().ilosc, before.ilosc);
}

// A value correction of a service line changes the customer's turnover by what it corrects and
// moves no quantity. A service U (3 at 9.00, 23 % VAT) sold to the customer, 27.00 net and
// 6.21 VAT, raises the customer's row of U by 3, 27.00 and 33.21. Its discount correction
// ("Kv ", its sign 0 counted as 1) made by the correction editor, the price lowered to 8.00,
// keeps the corrected 3 at 8.00 (24.00 net, 5.52 VAT) on its line, the invoice's 27.00 and 6.21
// as the values before it: the row is then 3, 24.00 and 29.52.
TEST_F(CustomerTurnover, AValueCorrectionOfAServiceLineMovesNoQuantity) {
    service_sold(make_date(2024, 3, 15));
    const Row sold = row_of("U");
    EXPECT_DOUBLE_EQ(sold.ilosc, 3);
    EXPECT_NEAR(sold.netto, 27.00, 0.005);
    EXPECT_NEAR(sold.brutto, 33.21, 0.005);
    service_corrected(make_date(2024, 3, 26));
    const Row after = row_of("U");
    EXPECT_DOUBLE_EQ(after.ilosc, 3);
    EXPECT_NEAR(after.netto, 24.00, 0.005);
    EXPECT_NEAR(after.brutto, 29.52, 0.005);
}

// The same correction of a goods line counts as that of a service: goods G (23 % VAT) sold to
// the customer, 3 at 9.00 (27.00 net, 33.21 gross), their price lowered to 8.00 by the
// correction editor: the row is 3, 24.00 and 29.52.
TEST_F(CustomerTurnover, AValueCorrectionOfAGoodsLineCountsByWhatItCorrects) {
    item_sold(make_date(2024, 3, 15), "G", false);
    const Row sold = row_of("G");
    EXPECT_DOUBLE_EQ(sold.ilosc, 3);
    EXPECT_NEAR(sold.netto, 27.00, 0.005);
    EXPECT_NEAR(sold.brutto, 33.21, 0.005);
    service_corrected(make_date(2024, 3, 26), "G");
    // The correction's line keeps the quantity corrected and the one before it: 3 and 3.
    db::WorkArea& p = area("pozycje");
    int lines_seen = 0;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (p.table().deleted() || platform::alltrim(db::field_text(p, "material")) != "G" ||
            db::field_num(p, "old_iloscp") == 0)
            continue;
        ++lines_seen;
        EXPECT_DOUBLE_EQ(db::field_num(p, "ilosc"), 3);
        EXPECT_DOUBLE_EQ(db::field_num(p, "old_iloscp"), 3);
    }
    EXPECT_EQ(lines_seen, 1);
    const Row after = row_of("G");
    EXPECT_DOUBLE_EQ(after.ilosc, 3);
    EXPECT_NEAR(after.netto, 24.00, 0.005);
    EXPECT_NEAR(after.brutto, 29.52, 0.005);
}

// A quantity correction of a sale counts what it changed of the quantity, as of the values: goods
// G sold 3 at 9.00 (27.00 net, 33.21 gross), the correction editor lowers the quantity to 2 (its
// line keeps 2, and 3 before it): the row is 2, 18.00 and 22.14; the same of service U.
TEST_F(CustomerTurnover, AQuantityCorrectionOfASaleCountsWhatItChanged) {
    for (const bool service : {false, true}) {
        const char* code = service ? "U" : "G";
        SCOPED_TRACE(code);
        item_sold(make_date(2024, 3, 15), code, service);
        service_corrected(make_date(2024, 3, 26), code, "ilosc", 2);
        const Row after = row_of(code);
        EXPECT_DOUBLE_EQ(after.ilosc, 2);
        EXPECT_NEAR(after.netto, 18.00, 0.005);
        EXPECT_NEAR(after.brutto, 22.14, 0.005);
    }
}

// An invoice's 2 deposit crates of A sold to the customer and the deposit document made from
// it, whose main item copies them: A's row grows by the invoice's 2 crates, the copy is no
// turnover.
TEST_F(CustomerTurnover, ADepositDocumentsCopiesOfAnInvoicesCratesAreNoTurnover) {
    const double before = row_of("A").ilosc;
    deposit_kind();
    invoice_with_deposit_document("Kp ", "     1");
    mark_kind("Fs ", {{"vat", "0"}});
    EXPECT_DOUBLE_EQ(row_of("A").ilosc - before, 2);
}

// A document of the customer that moves no stock (saved without stock effect, as an invoice
// made from delivery notes or an order is) is no turnover, its services neither, which are
// counted by their quantity: U's row stays at the 3 sold at 9.00, G's at the 3 of its sale.
TEST_F(CustomerTurnover, ADocumentWithoutStockEffectIsNoTurnover) {
    service_sold(make_date(2024, 3, 14));
    item_sold(make_date(2024, 3, 15), "G", false);
    clear_work();
    begin();
    mv::assign("_data_dok", Value(make_date(2024, 3, 20)));
    mv::assign("no_stany", Value(true));
    lines({{"U", 5, 9.0}, {"G", 5, 9.0}});
    db::put_field(work_line("U"), "grupa", Value("u"));
    ASSERT_TRUE(save());
    state_.reset();
    ASSERT_TRUE(db::field_value(area("naglowek"), "czy_nic").as_log());
    for (const char* code : {"U", "G"}) {
        SCOPED_TRACE(code);
        const Row r = row_of(code);
        EXPECT_DOUBLE_EQ(r.ilosc, 3);
        EXPECT_NEAR(r.netto, 27.00, 0.005);
        EXPECT_NEAR(r.brutto, 33.21, 0.005);
    }
}

// The sale of 10 March (A in warehouse 1: the main item's lot share of 4, a sub-item's of 3)
// counted as an internal issue and as an internal receipt: as an issue both items count out,
// at their sale price; as a receipt the main item counts in and the sub-item, a component of
// the main item, out. The row's net value of the issue less that of the receipt is therefore
// twice the main item's value.
TEST_F(CustomerTurnover, AnInternalReceiptsSubItemCountsAgainstItsMainItem) {
    db::WorkArea& h = area("naglowek");
    db::WorkArea& p = area("pozycje");
    std::string odnosnik;
    for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        if (db::field_text(h, "dokument") == "Fa " &&
            db::field_value(&h, "data_dok").date() == make_date(2024, 3, 10))
            odnosnik = db::field_text(h, "odnosnik");
    }
    ASSERT_FALSE(odnosnik.empty());
    double main_value = 0, sub_value = 0;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != odnosnik ||
            platform::alltrim(db::field_text(p, "material")) != "A" ||
            db::field_num(p, "magazyn") != 1)
            continue;
        const double v = platform::e_round(
            db::field_num(p, "il_analit") * platform::e_round(db::field_num(p, "cena_sp"), 2), 2);
        (db::field_text(p, "nr_poz") == "    0" ? sub_value : main_value) += v;
    }
    ASSERT_GT(main_value, 0);
    ASSERT_GT(sub_value, 0);
    const auto netto_as = [&](const char* oper_kier) {
        mark_kind("Fa ", {{"oper_kier", oper_kier}, {"magazyn", "1"}, {"vat", "0"}});
        mv::PrivateScope scope;
        parameters(scope, "", 1);
        generate();
        double netto = 0;
        for (const Row& r : table_rows())
            if (r.material == "A" && r.magazyn == 1) netto = r.netto;
        db::_close_only("kontr_tow");
        return netto;
    };
    const double issue = netto_as("s"), receipt = netto_as("z");
    EXPECT_NEAR(issue - receipt, 2 * main_value, 0.005);
}

// The customer's internal issue of 3 pieces of A counts at its items' sale price, not at
// their price after discount, although its header leaves the VAT in the document (odl_vat
// blank): raising the price after discount of its items changes nothing, raising the sale
// price by 1.00 raises the row by 1.00 for each piece issued out of the warehouse.
TEST_F(CustomerTurnover, AnInternalIssueCountsAtItsSalePrice) {
    db::WorkArea& h = area("naglowek");
    db::WorkArea& p = area("pozycje");
    std::string odnosnik;
    for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        if (db::field_text(h, "dokument") == "Ww " && db::field_text(h, "kontrahent") == "     1") {
            odnosnik = db::field_text(h, "odnosnik");
            ASSERT_EQ(platform::alltrim(db::field_text(h, "odl_vat")), "");
        }
    }
    ASSERT_FALSE(odnosnik.empty());
    const auto raise = [&](const char* field, double by) {
        int items = 0;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odnosnik) continue;
            ++items;
            db::AreaGuard g(p.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(p, field, Value(db::field_num(p, field) + by));
            p.table().flush_record();
            db::_db_unlock(0);
        }
        ASSERT_GT(items, 0);
    };
    const auto row_a = [&] {
        mv::PrivateScope scope;
        parameters(scope, "", 1);
        generate();
        Row a;
        for (const Row& r : table_rows())
            if (r.material == "A" && r.magazyn == 1) a = r;
        db::_close_only("kontr_tow");
        return a;
    };
    const Row before = row_a();
    raise("cena_pobon", 40);
    const Row after_discount = row_a();
    EXPECT_NEAR(after_discount.netto, before.netto, 0.005);
    EXPECT_DOUBLE_EQ(after_discount.ilosc, before.ilosc);
    raise("cena_sp", 1);
    EXPECT_NEAR(row_a().netto, before.netto + 3, 0.005);
}

// The browse of the statement, left with Esc: with the question level at 1 or less it ends at
// once; above 1 it asks "Czy kontynuowac` przegla`d ?", Yes keeps it, No ends it. F2 counts
// the records of the table, a deleted goods row among them: the customer's three goods rows
// and the total row.
// The sale flag of an item's value is the item's own VAT-deduction mark: the customer's
// purchase items of A in warehouse 1 marked "P" (deductible) count at their price cena_sp, not
// at their price after discount, although their header's mark is blank. Raising cena_pobon of
// those items changes nothing; raising cena_sp by 1.00 lowers the row (a receipt from the
// customer) by 1.00 for each piece received.
TEST_F(CustomerTurnover, APurchaseItemMarkedForDeductionCountsAtItsPurchasePrice) {
    db::WorkArea& h = area("naglowek");
    db::WorkArea& p = area("pozycje");
    std::set<std::string> refs;
    for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        if (db::field_text(h, "dokument") == "Pz " && db::field_text(h, "kontrahent") == "     1") {
            refs.insert(db::field_text(h, "odnosnik"));
            ASSERT_EQ(platform::alltrim(db::field_text(h, "odl_vat")), "");
        }
    }
    ASSERT_FALSE(refs.empty());
    double received = 0;  // pieces of A in warehouse 1 received from the customer
    const auto change = [&](const char* field, const Value& to, double by) {
        received = 0;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!refs.count(db::field_text(p, "odnosnik"))) continue;
            if (platform::alltrim(db::field_text(p, "material")) != "A" ||
                db::field_num(p, "magazyn") != 1)
                continue;
            received += db::field_num(p, "il_analit");
            db::AreaGuard g(p.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(p, field, to.is_nil() ? Value(db::field_num(p, field) + by) : to);
            p.table().flush_record();
            db::_db_unlock(0);
        }
    };
    const auto row_a = [&] {
        mv::PrivateScope scope;
        parameters(scope, "", 1);
        generate();
        Row a;
        for (const Row& r : table_rows())
            if (r.material == "A" && r.magazyn == 1) a = r;
        db::_close_only("kontr_tow");
        return a;
    };
    change("odl_vat", Value("P"), 0);
    ASSERT_GT(received, 0);
    const Row before = row_a();
    change("cena_pobon", Value(), 40);
    EXPECT_NEAR(row_a().netto, before.netto, 0.005);
    change("cena_sp", Value(), 1);
    EXPECT_NEAR(row_a().netto, before.netto - received, 0.005);
}

TEST_F(CustomerTurnover, BrowseCountsItsRecordsAndAsksBeforeClosingAboveLevelOne) {
    for (const int level : {1, 2}) {
        SCOPED_TRACE(level);
        set("p_query", Value(level));
        mv::PrivateScope scope;
        parameters(scope, "", 2);
        generate();
        int asked = 0;
        std::string count;
        const auto look = [&] {
            asked += platform::term::screen_text().find("Czy kontynuowa") != std::string::npos;
        };
        keys().action([&] {
            db::WorkArea& o = area("kontr_tow");
            db::KeepArea keep(&o);
            o.set_order(0);
            o.go_top();
            ASSERT_EQ(db::field_text(o, "rodzaj_rek"), " ");
            o.delete_record();
            o.table().flush_record();
        });
        keys().key(term::K_F2);
        keys().action([&] { count = platform::term::screen_text(); }).key(term::K_ENTER);
        keys().key(term::K_ESC);
        if (level > 1) {
            keys().action(look).type("T");
            keys().key(term::K_ESC).action(look).type("N");
        }
        EXPECT_TRUE(stock::po_wykonaniu());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(asked, level > 1 ? 2 : 0);
        EXPECT_NE(count.find("KONTR_TOW.dbf wynosi: 4 "), std::string::npos) << count;
        db::_close_only("kontr_tow");
    }
}

// The file settings' window called without settings: the folder PLIKIBAT, the month's name,
// the first item of both choices (" Nie kopiowac` ", " Latin2     "); Esc gives nothing back.
TEST_F(CustomerTurnover, FileSettingsWithoutArgumentsShowTheirDefaults) {
    Value mode, folder, plik, standard;
    std::string screen;
    keys().action([&] { screen = platform::term::screen_text(); }).key(term::K_ESC);
    EXPECT_TRUE(stock::par_bat(mode, folder, plik, standard));
    EXPECT_EQ(keys().pending(), 0u);
    const auto row_of = [&](const std::string& label) {
        const size_t at = screen.find(label);
        if (at == std::string::npos) return std::string();
        return screen.substr(at + label.size(), screen.find('\n', at) - at - label.size());
    };
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::today(), y, m, d);
    const std::string month = platform::strzero(m, 2);
    EXPECT_EQ(row_of("Katalog dla plik\xC3\xB3w zestawie\xC5\x84:").substr(0, 10), " PLIKIBAT ");
    EXPECT_EQ(row_of("Domy\xC5\x9Blna nazwa dla plik\xC3\xB3w zestawie\xC5\x84:").substr(0, 12),
              " " + month + "_BAT.TXT ");
    EXPECT_NE(row_of("obrot\xC3\xB3w do plik\xC3\xB3w:").find(" Nie kopiowa\xC4\x87 "),
              std::string::npos)
        << screen;
    const std::string standard_row = row_of("znak\xC3\xB3w dla plik\xC3\xB3w zestawie\xC5\x84:");
    const size_t latin = standard_row.find(" Latin2");
    ASSERT_NE(latin, std::string::npos) << screen;
    EXPECT_EQ(standard_row.substr(latin, 12), " Latin2     ") << screen;
    EXPECT_TRUE(mode.is_nil() && folder.is_nil() && plik.is_nil() && standard.is_nil());
}

// The parameter screen over settings outside its lists: summaries 0 shown as the first item and
// stored as 1, an empty default file name shown and stored as the month's name; the others go
// back as they were.
TEST_F(CustomerTurnover, ParameterScreenStoresSettingsOutsideItsListsAsItShowsThem) {
    ASSERT_TRUE(documents::przep_dok());
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::today(), y, m, d);
    const std::string name = platform::strzero(m, 2) + "_BAT.TXT";
    for (const char* stored_name : {"", "   "}) {
        SCOPED_TRACE(std::string("name '") + stored_name + "'");
        mv::PrivateScope scope;
        parameters(scope, "", 0);
        mv::assign("r_bat_plik", Value(stored_name));
        std::string screen;
        keys().action([&] { screen = platform::term::screen_text(); });
        for (int i = 0; i < 5; ++i) keys().key(term::K_DOWN);  // lines 3, 5, 7, 9, 13
        keys().key(term::K_ENTER);
        EXPECT_TRUE(stock::daj_param());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(screen.find("Podsumowanie:  Nie podsumowywa\xC4\x87"), std::string::npos)
            << screen;
        EXPECT_NE(screen.find("Parametry pliku: " + name), std::string::npos) << screen;
        EXPECT_EQ(mv::value("r_podsumy").as_num(), 1);
        EXPECT_EQ(mv::text("r_bat_plik"), name);
        EXPECT_EQ(mv::text("r_doki"), "");
        EXPECT_EQ(mv::text("r_gr_tow"), "-1");
        EXPECT_EQ(mv::value("r_bat2plik").as_num(), 3);
    }
}

// Summaries and goods groups chosen on the screen are stored by the exit line: " Wszystkie " of
// the summaries stores 2, " Wszystkie " of the goods copied to the file "-1", " X`adne " of the
// groups' summaries the empty string; Esc after the same choices stores nothing.
TEST_F(CustomerTurnover, ParameterScreenStoresTheChoicesOnItsExitLine) {
    ASSERT_TRUE(documents::przep_dok());
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "exit line" : "Esc");
        mv::PrivateScope scope;
        parameters(scope, "-1", 1, "");
        keys().key(term::K_DOWN).key(term::K_ENTER);                    // line 3, the groups
        keys().key(term::K_UP).key(term::K_ENTER);                      // " X`adne "
        keys().key(term::K_ENTER).key(term::K_DOWN).key(term::K_ENTER);  // line 5: " Wszystkie "
        keys().key(term::K_DOWN).key(term::K_ENTER);                    // line 9, the goods
        keys().key(term::K_DOWN).key(term::K_ENTER);                    // " Wszystkie "
        keys().key(saved ? term::K_ENTER : term::K_ESC);                // line 13, or Esc
        EXPECT_TRUE(stock::daj_param());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(mv::value("r_podsumy").as_num(), saved ? 2 : 1);
        EXPECT_EQ(mv::text("r_grupy"), saved ? "" : "-1");
        EXPECT_EQ(mv::text("r_gr_tow"), saved ? "-1" : "");
        EXPECT_EQ(mv::text("r_bat_plik"), "OBR.TXT");
    }
}

// The second turnover kind with no kind marked in the picker: the line keeps the first item and
// the cursor stays on it (Enter opens the turnover kinds again); Esc stores nothing.
TEST_F(CustomerTurnover, ParameterScreenKindPickerLeftEmptyStaysOnTheKindLine) {
    ASSERT_TRUE(documents::przep_dok());
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    mv::assign("r_doki", Value("|Fa "));
    std::string back, opened;
    keys().key(term::K_ENTER).key(term::K_DOWN).key(term::K_ENTER);  // " Wg symbolu dokumentu "
    keys().key(term::K_ESC);                                         // the picker: nothing
    keys().action([&] { back = platform::term::screen_text(); }).key(term::K_ENTER);
    keys().action([&] { opened = platform::term::screen_text(); }).key(term::K_ESC);
    keys().key(term::K_ESC);
    EXPECT_TRUE(stock::daj_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(back.find("Rodzaj obrotu:  Og\xC3\xB3\xC5\x82" "em"), std::string::npos) << back;
    EXPECT_NE(opened.find("Rodzaj obrotu :"), std::string::npos) << opened;
    EXPECT_EQ(mv::text("r_doki"), "|Fa ");
}

// The printout's unit column: the name of the goods card's unit on the goods rows; the total
// row, whose goods field holds no goods code, finds no card and prints no unit.
TEST_F(CustomerTurnover, PrintoutNamesTheUnitOfTheGoodsCard) {
    // The units of this folder (a table of the name left open stands for no other folder).
    if (db::_test_open("jm")) db::_close_only("jm");
    ASSERT_TRUE(db::_open_set("JM", ""));
    ASSERT_EQ(area("jm").table().path().rfind(dir, 0), 0u) << area("jm").table().path();
    add("jm", {{"slownik", Value(" ")},
               {"jm", Value(platform::padl("szt", 6))},
               {"nazwa", Value("sztukowa")}});
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "jm", Value(platform::padl("szt", 6)));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    mv::PrivateScope scope;
    parameters(scope, "", 2);
    generate();
    keys().key(term::K_ESC);
    stock::po_wykonaniu();
    keys().key(term::K_F10);
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("kt3.txt").key(term::K_ENTER);
    EXPECT_TRUE(platform::expr::call("WYDRGEN2").as_log());
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> lines;
    ASSERT_TRUE(printed_lines(dir + "/kt3.txt", lines));
    int goods = 0, total = 0;
    for (const auto& l : lines) {
        if (l.find("KLIENT1") == std::string::npos) continue;
        const bool named = l.find("sztukowa") != std::string::npos;
        if (l.find("Towar A") != std::string::npos || l.find("Towar B") != std::string::npos) {
            ++goods;
            EXPECT_TRUE(named) << l;
        } else {
            ++total;
            EXPECT_FALSE(named) << l;
        }
    }
    EXPECT_EQ(goods, 3);
    EXPECT_EQ(total, 1);
    db::_close_set("JM");
}

}  // namespace
}  // namespace report_testing
