// The brewery's order files run through KP_ZAMOW as the menu runs it (the file picked from the
// exchange folder): the order's header, lines, amounts and reservations as written; damaged
// files refused with their file and line and nothing written; an order sent again replaced only
// on a yes; a station that finds the order written by another since its question, or the tables
// locked by another, writes nothing; and a run killed at every point it writes to disk leaving,
// after the next start's recovery, the order whole with its reservations and processed mark,
// or nothing at all.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "exchange/brewery/orders.h"
#include "exchange/brewery/settings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/schema.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "stock/journal/journal.h"
#include "tests/orders/reservations/reservations_fixture.h"
#include "tests/support/dead_station.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/next_start.h"
#include "tests/support/table_checks.h"

using namespace platform;
using namespace reservations_testing;
namespace sfs = std::filesystem;

namespace {

const char* kHeaderLine =
    "NR_ZAM,DATA_WYST,ID_KLIENT,NAZWA,KOD_POCZT,MIEJSCOWOSC,ULICA,NR_LOKALU,NIP,IMIE,NAZWISKO,"
    "ID_PH,TERM_REAL,UWAGI,ID_PRODUKT,ILOSC,CENA,RABAT,WSK_PROM,NR_POZ";

// A data line: the order's header values (number, customer, realisation date), then the
// item's.
std::string order_line_of(const std::string& nr, const std::string& klient, const std::string& term,
                          const std::string& item) {
    return "\"" + nr + "\",\"2024-03-07\",\"" + klient +
           "\",\"Sklep \"\"Pod Lipa\"\"\",\"60-001\","
           "\"Poznan\",\"Polna\",\"1\",\"7770001122\",\"Jan\",\"Nowak\",\"PH1\",\"" +
           term + "\",\"\"," + item;
}
std::string order_line(const std::string& item) {
    return order_line_of("77/2024", "0001_123", "2024-03-10", item);
}

const std::string kGoodFile = std::string(kHeaderLine) + "\r\n" +
                              order_line("\"1_A\",\"4\",\"12.50\",\"10\",\"N\",\"1\"") + "\r\n" +
                              order_line("\"1_B\",\"2.000\",\"3.00\",\"0\",\"N\",\"2\"") + "\r\n";

class BreweryOrders : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        set("sp_ceny", Value(false));
        set("p_query", Value(1));
        set("pikoperator", Value("Kowalski"));
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
        suite::add_document_kinds("0001", "1", suite::standard_document_kinds());
        ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
        header_with_fields();
        // A: 10 on hand, 2 taken off by a document under edit, 5 reserved: 3 free. B: plenty.
        goods("A", 10, 2, 5, "S");
        goods("B", 100, 0, 0, "T");
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("   123")},
                         {"skrot", Value("Sklep")},
                         {"nazwa", Value("Sklep Pod Lipa")}});
        exchange_dir = sfs::path(dir) / "wymiana";
        sfs::create_directories(exchange_dir);
        ASSERT_TRUE(exchange::brewery::kp_ini());
        memvar::assign("kp_fcat", Value(exchange_dir.string()));
        memvar::assign("kz_magi", Value("  1|"));
        memvar::assign("kz_dokzam", Value("Zm "));
        memvar::assign("kz_nr_zam", Value("  21"));
        memvar::assign("kz_ph_imie", Value("  22"));
        memvar::assign("kz_ph_naz", Value("  23"));
        memvar::assign("kz_ph_id", Value("  24"));
        ASSERT_TRUE(exchange::brewery::zap_param(false));
        exchange::brewery::kp_release();
    }
    // The settings of SetUp saved again.
    bool zap_param_back() {
        if (!exchange::brewery::kp_ini()) return false;
        memvar::assign("kz_dokzam", Value("Zm "));
        memvar::assign("kz_nr_zam", Value("  21"));
        memvar::assign("kz_ph_id", Value("  24"));
        const bool ok = exchange::brewery::zap_param(false);
        exchange::brewery::kp_release();
        return ok;
    }
    void TearDown() override {
        stock::set_journal_point_hook({});
        exchange::brewery::set_order_import_point_hook({});
        ReservationsTest::TearDown();
    }
    // NAGLOWEK made again with the four additional fields the settings name.
    void header_with_fields() {
        const std::string path = area("naglowek").table().path();
        const std::string folder = sfs::path(path).parent_path().string();
        db::_close_only("naglowek");
        for (const auto& e : sfs::directory_iterator(folder))
            if (upper_ascii(e.path().stem().string()) == "NAGLOWEK") sfs::remove(e.path());
        suite::TableSchema s = *suite::find_schema("NAGLOWEK");
        s.fields.push_back({"F21", 'C', 20, 0});
        s.fields.push_back({"F22", 'C', 20, 0});
        s.fields.push_back({"F23", 'C', 30, 0});
        s.fields.push_back({"F24", 'C', 10, 0});
        suite::create_table(folder, s);
        ASSERT_TRUE(db::_open_set("NAGLOWEK", ""));
    }
    void goods(const char* code, double ilosc, double zdjety, double rezerwacja, const char* vat) {
        const uint32_t r = card(code, ilosc, rezerwacja);
        db::WorkArea& m = area("stan_mag");
        db::AreaGuard g(m.number());
        m.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "zdjety", Value(zdjety, 13, 5));
        db::put_field(m, "vat_symbol", Value(vat));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    void file(const std::string& text, const std::string& name = "zam1.csv") {
        std::ofstream(exchange_dir / name, std::ios::binary) << text;
    }
    // One run from the menu: the file picked, then each window answered with the key given (the
    // screens read before each key gathered in `shown`).
    bool run(std::initializer_list<int> answers = {term::K_ENTER}) {
        term::clear_keyboard();
        keys().action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
        for (int k : answers) keys().action([&] { shown += term::screen_text(); }).key(k);
        expr::Args a;
        const bool r = expr::call("KP_ZAMOW", a).as_log(false);
        term::clear_keyboard();
        return r;
    }
    // The tables of the next start, as a station opens them after another one died.
    void next_start() {
        start_of_station();
        if (HasFatalFailure()) return;
        open_station_tables();
    }
    // The part of the next start that opens no table: the enterprise and branch chosen. A kill
    // loop makes it once, in its prepared process.
    void start_of_station() {
        db::areas().close_all();
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
    }
    // The rest of the next start: the tables the import works on.
    void open_station_tables() {
        open_tables(false);
        ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    }
    std::vector<uint32_t> live(const char* alias) {
        db::WorkArea& w = area(alias);
        db::KeepArea keep(&w);
        std::vector<uint32_t> out;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted()) out.push_back(r);
        }
        return out;
    }
    std::string text(const char* alias, uint32_t r, const char* field) {
        db::WorkArea& w = area(alias);
        w.go_to(r);
        return db::field_text(w, field);
    }
    double num(const char* alias, uint32_t r, const char* field) {
        db::WorkArea& w = area(alias);
        w.go_to(r);
        return db::field_num(w, field);
    }
    double reserved(const char* material) {
        db::WorkArea& m = area("stan_mag");
        db::KeepArea keep(&m);
        m.set_order(stock::kOrderGoodsWh);
        EXPECT_TRUE(m.seek(Value(stock::goods_wh_key(stock::kCardFilt, material, 1))));
        return db::field_num(m, "rezerwacja");
    }
    // The reservation records: goods code -> {ordered, reserved}, of live records.
    std::map<std::string, std::pair<double, double>> reservations() {
        std::map<std::string, std::pair<double, double>> out;
        for (uint32_t r : live("zamow"))
            out[alltrim(text("zamow", r, "material"))] = {num("zamow", r, "il_zamow"),
                                                          num("zamow", r, "il_blok")};
        return out;
    }
    std::vector<std::string> processed() { return exchange::brewery::processed_names(); }
    bool journal_left() {
        return std::filesystem::exists(sfs::path(db::przeds_path()) / "TRANNAGL.dbf") ||
               std::filesystem::exists(sfs::path(db::przeds_path()) / "TRANNAGL.DBF");
    }
    // Nothing of an order anywhere: no header, line or reservation record, the cards as they
    // were, the file not marked.
    void expect_nothing() {
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_TRUE(live("pozycje").empty());
        EXPECT_TRUE(live("zamow").empty());
        EXPECT_EQ(reserved("A"), 5);
        EXPECT_EQ(reserved("B"), 0);
        EXPECT_TRUE(processed().empty());
    }
    // The good file's order whole: its header, two lines, two reservation records, the cards
    // raised by what was reserved, the file marked.
    void expect_whole() {
        ASSERT_EQ(live("naglowek").size(), 1u);
        EXPECT_EQ(live("pozycje").size(), 2u);
        EXPECT_EQ(reservations(),
                  (std::map<std::string, std::pair<double, double>>{{"A", {4, 3}}, {"B", {2, 2}}}));
        EXPECT_EQ(reserved("A"), 8);
        EXPECT_EQ(reserved("B"), 2);
        EXPECT_EQ(processed(), std::vector<std::string>{"zam1.csv"});
    }
    // One run of a kill loop's child, after its prepared process chose the enterprise: the
    // tables opened, then the run answered with `answers`, killed at point `n` of the journal
    // and of the import.
    bool run_killed_at(int n, std::initializer_list<int> answers = {term::K_ENTER}) {
        open_station_tables();
        const zel_test::KillAt kill(n);
        stock::set_journal_point_hook(kill);
        exchange::brewery::set_order_import_point_hook(kill);
        return run(answers);
    }
    // After the recoveries: the left imports finished, no journal left, and the order whole
    // (counted in `whole`) or absent (counted in `absent`); the file sent again then leaves the
    // one order (a No to the question where it stands).
    void expect_whole_or_absent(const zel_test::KillRun& r, int& whole, int& absent) {
        EXPECT_TRUE(exchange::brewery::finish_left_order_imports());
        EXPECT_FALSE(journal_left());
        const bool there = !live("naglowek").empty();
        if (!r.killed) {
            EXPECT_TRUE(there);
        }
        if (there) {
            ++whole;
            expect_whole();
            EXPECT_FALSE(run({term::K_ENTER}));
        } else {
            ++absent;
            expect_nothing();
            ASSERT_TRUE(run());
        }
        expect_whole();
    }

    sfs::path exchange_dir;
    std::string shown;
};

TEST_F(BreweryOrders, TheOrderIsWrittenWithItsAmountsAndReservations) {
    file(kGoodFile);
    ASSERT_TRUE(run()) << shown;
    EXPECT_NE(shown.find("zakończył się powodzeniem!"), std::string::npos) << shown;
    expect_whole();
    const uint32_t h = live("naglowek")[0];
    const std::string odn = text("naglowek", h, "odnosnik");
    EXPECT_EQ(text("naglowek", h, "dokument"), "Zm ");
    EXPECT_EQ(text("naglowek", h, "kontrahent"), "   123");
    EXPECT_EQ(alltrim(text("naglowek", h, "skrot")), "Sklep");
    EXPECT_EQ(num("naglowek", h, "status"), 2);
    EXPECT_EQ(text("naglowek", h, "numer"), "     1");
    EXPECT_EQ(dtos(area("naglowek").get(area("naglowek").field_index("data_dok")).date()),
              "20240307");
    EXPECT_EQ(dtos(db::field_value(area("naglowek"), "data_plat").date()), "20240310");
    EXPECT_EQ(alltrim(text("naglowek", h, "F21")), "77/2024");
    EXPECT_EQ(alltrim(text("naglowek", h, "F22")), "Jan");
    EXPECT_EQ(alltrim(text("naglowek", h, "F23")), "Nowak");
    EXPECT_EQ(alltrim(text("naglowek", h, "F24")), "PH1");
    // 4 x 12.50 less 10 %: 11.25 a piece, 45.00 net, 10.35 VAT at 23 %; 2 x 3.00 at 8 %: 0.48.
    EXPECT_DOUBLE_EQ(num("naglowek", h, "wartosc"), 51.00);
    EXPECT_DOUBLE_EQ(num("naglowek", h, "kw_podatku"), 10.83);
    // The header's discount amount is its lines': 4 x 1.25 off A, nothing off B.
    EXPECT_DOUBLE_EQ(num("naglowek", h, "bonifik_n"), 5.00);
    std::map<std::string, uint32_t> lines;
    for (uint32_t r : live("pozycje")) {
        EXPECT_EQ(text("pozycje", r, "odnosnik"), odn);
        lines[alltrim(text("pozycje", r, "material"))] = r;
    }
    const uint32_t a = lines.at("A");
    EXPECT_EQ(text("pozycje", a, "nr_poz"), "    1");
    EXPECT_EQ(text("pozycje", a, "vat_symbol"), "S");
    EXPECT_EQ(num("pozycje", a, "ilosc"), 4);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "cena_sp"), 12.50);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "cena_pobon"), 11.25);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "wart_obl"), 50.00);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "wartosc_p"), 45.00);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "bonifik_p"), 5.00);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "kw_podatku"), 10.35);
    EXPECT_DOUBLE_EQ(num("pozycje", lines.at("B"), "kw_podatku"), 0.48);
    // The kind's counter follows the number given.
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    ASSERT_TRUE(d.seek(Value("00011Zm ")));
    EXPECT_EQ(db::field_num(d, "nr_dow_os"), 1);
    EXPECT_FALSE(journal_left());
}

// The goods code is what follows the branch the brewery's id names, whichever branch that is; a
// line of nothing ordered is written with zero values and reserves nothing; a discount of the
// whole price leaves the line's value at zero; a realisation date before the order's is the
// payment date as it stands; the four texts of the header are kept without the blanks around
// them, and their widths are those of the kept texts.
TEST_F(BreweryOrders, TheLinesAndHeaderOfAnOrderAreTakenAsTheFileHasThem) {
    const auto line = [](const std::string& item) {
        std::string l = order_line_of("77/2024", "0001_123", "2024-03-01", item);
        for (auto [from, to] : {std::pair<std::string, std::string>{"\"Jan\"", "\"  Jan  \""},
                                {"\"PH1\"", "\" PH12345678 \""}})
            l.replace(l.find(from), from.size(), to);
        return l;
    };
    file(std::string(kHeaderLine) + "\r\n" + line("\"1_A\",\"4\",\"12.50\",\"10\",\"N\",\"1\"") +
         "\r\n" + line("\"2_B\",\"0\",\"3.00\",\"0\",\"T\",\"2\"") + "\r\n" +
         line("\"B\",\"2\",\"5.00\",\"100\",\"N\",\"3\"") + "\r\n");
    ASSERT_TRUE(run()) << shown;
    ASSERT_EQ(live("naglowek").size(), 1u);
    const uint32_t h = live("naglowek")[0];
    EXPECT_EQ(text("naglowek", h, "F22"), padr("Jan", 20));
    EXPECT_EQ(text("naglowek", h, "F24"), "PH12345678");
    EXPECT_EQ(dtos(db::field_value(area("naglowek"), "data_plat").date()), "20240301");
    EXPECT_EQ(dtos(db::field_value(area("naglowek"), "data_dok").date()), "20240307");
    // Only A's line carries value: 45.00 net, 10.35 VAT at 23 %.
    EXPECT_DOUBLE_EQ(num("naglowek", h, "wartosc"), 45.00);
    EXPECT_DOUBLE_EQ(num("naglowek", h, "kw_podatku"), 10.35);
    std::map<std::string, uint32_t> lines;
    for (uint32_t r : live("pozycje")) lines[alltrim(text("pozycje", r, "nr_poz"))] = r;
    ASSERT_EQ(lines.size(), 3u);
    const uint32_t zero = lines.at("2"), whole = lines.at("3");
    EXPECT_EQ(alltrim(text("pozycje", zero, "material")), "B");
    EXPECT_EQ(num("pozycje", zero, "ilosc"), 0);
    EXPECT_DOUBLE_EQ(num("pozycje", zero, "cena_sp"), 3.00);
    for (const char* f : {"wart_obl", "wartosc_p", "bonifik_p", "kw_podatku"})
        EXPECT_EQ(num("pozycje", zero, f), 0) << f;
    // 2 x 5.00 less 100 %: nothing to pay, the whole 10.00 given as the discount.
    EXPECT_DOUBLE_EQ(num("pozycje", whole, "cena_pobon"), 0);
    EXPECT_DOUBLE_EQ(num("pozycje", whole, "wart_obl"), 10.00);
    EXPECT_DOUBLE_EQ(num("pozycje", whole, "wartosc_p"), 0);
    EXPECT_DOUBLE_EQ(num("pozycje", whole, "bonifik_p"), 10.00);
    EXPECT_DOUBLE_EQ(num("pozycje", whole, "kw_podatku"), 0);
    // No reservation record for the line of nothing: B's one record is line 3's.
    EXPECT_EQ(reservations(),
              (std::map<std::string, std::pair<double, double>>{{"A", {4, 3}}, {"B", {2, 2}}}));
    EXPECT_EQ(live("zamow").size(), 2u);
    EXPECT_EQ(reserved("B"), 2);
}

// The sales representative's names describe him: a name longer than the header field that
// keeps it is kept cut to the field, and the order is written.
TEST_F(BreweryOrders, ARepresentativesNameLongerThanItsFieldIsKeptCut) {
    const std::string imie = "Jan Maria Krzysztof Aleksander", nazwisko(40, 'N');
    std::string l = order_line("\"1_A\",\"4\",\"12.50\",\"10\",\"N\",\"1\"");
    l.replace(l.find("\"Jan\""), 5, "\"" + imie + "\"");
    l.replace(l.find("\"Nowak\""), 7, "\"" + nazwisko + "\"");
    file(std::string(kHeaderLine) + "\r\n" + l + "\r\n");
    ASSERT_TRUE(run()) << shown;
    ASSERT_EQ(live("naglowek").size(), 1u);
    const uint32_t h = live("naglowek")[0];
    EXPECT_EQ(text("naglowek", h, "F22"), imie.substr(0, 20));
    EXPECT_EQ(text("naglowek", h, "F23"), nazwisko.substr(0, 30));
    EXPECT_DOUBLE_EQ(num("naglowek", h, "wartosc"), 45.00);
}

// The header line names the columns: a file that writes them in other letter cases, in
// another order and after a byte-order mark is the same order, with the same amounts.
TEST_F(BreweryOrders, TheColumnsAreFoundByTheirNamesInAnyCaseAndOrder) {
    // kGoodFile's columns with ILOSC and CENA swapped, every name in lower case but one.
    const auto swapped = [](const std::string& line, bool header) {
        std::vector<std::string> v;
        for (size_t at = 0, next; at <= line.size(); at = next + 1) {
            next = line.find(',', at);
            if (next == std::string::npos) next = line.size();
            v.push_back(line.substr(at, next - at));
        }
        std::swap(v[15], v[16]);
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            std::string c = v[i];
            if (header && c != "ID_PRODUKT") c = lower_ascii(c);
            out += (i ? "," : "") + c;
        }
        return out;
    };
    std::string whole = "\xEF\xBB\xBF" + swapped(kHeaderLine, true) + "\r\n";
    for (const char* item : {"\"1_A\",\"4\",\"12.50\",\"10\",\"N\",\"1\"",
                             "\"1_B\",\"2.000\",\"3.00\",\"0\",\"N\",\"2\""})
        whole += swapped(order_line(item), false) + "\r\n";
    ASSERT_NE(whole.find("cena,ilosc"), std::string::npos) << whole;
    file(whole);
    ASSERT_TRUE(run()) << shown;
    ASSERT_EQ(live("naglowek").size(), 1u);
    const uint32_t h = live("naglowek")[0];
    EXPECT_EQ(alltrim(text("naglowek", h, "F21")), "77/2024");
    // As kGoodFile: 4 x 12.50 less 10 % at 23 % and 2 x 3.00 at 8 %.
    EXPECT_DOUBLE_EQ(num("naglowek", h, "wartosc"), 51.00);
    EXPECT_DOUBLE_EQ(num("naglowek", h, "kw_podatku"), 10.83);
    EXPECT_EQ(reservations(),
              (std::map<std::string, std::pair<double, double>>{{"A", {4, 3}}, {"B", {2, 2}}}));
}

// An order without a realisation date (TERM_REAL an empty quoted value) is written with an
// empty payment date.
TEST_F(BreweryOrders, AnEmptyRealisationDateGivesAnEmptyPaymentDate) {
    file(std::string(kHeaderLine) + "\r\n" +
         order_line_of("77/2024", "0001_123", "", "\"1_A\",\"1\",\"2.00\",\"0\",\"N\",\"1\"") +
         "\r\n");
    ASSERT_TRUE(run()) << shown;
    ASSERT_EQ(live("naglowek").size(), 1u);
    area("naglowek").go_to(live("naglowek")[0]);
    const Value plat = db::field_value(area("naglowek"), "data_plat");
    EXPECT_TRUE(!plat.is_date() || plat.date().empty()) << shown;
    EXPECT_EQ(dtos(db::field_value(area("naglowek"), "data_dok").date()), "20240307");
}

// The discount of a unit is brought to two decimals before it is taken off the price: 5 % of
// 2.50 is 0.125, taken off as 0.13, so the price after it is 2.37 (not 2.375 rounded to 2.38);
// the VAT at 23 % of 2.37 is 0.5451, kept as 0.55.
TEST_F(BreweryOrders, TheDiscountOfAUnitIsRoundedBeforeItIsTakenOff) {
    file(std::string(kHeaderLine) + "\r\n" +
         order_line("\"1_A\",\"1\",\"2.50\",\"5\",\"N\",\"1\"") + "\r\n");
    ASSERT_TRUE(run()) << shown;
    ASSERT_EQ(live("pozycje").size(), 1u);
    const uint32_t a = live("pozycje")[0];
    EXPECT_DOUBLE_EQ(num("pozycje", a, "cena_sp"), 2.50);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "cena_pobon"), 2.37);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "wart_obl"), 2.50);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "wartosc_p"), 2.37);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "bonifik_p"), 0.13);
    EXPECT_DOUBLE_EQ(num("pozycje", a, "kw_podatku"), 0.55);
    const uint32_t h = live("naglowek")[0];
    EXPECT_DOUBLE_EQ(num("naglowek", h, "wartosc"), 2.37);
    EXPECT_DOUBLE_EQ(num("naglowek", h, "kw_podatku"), 0.55);
}

// The header's net and VAT are the sums per rate of all the lines of a rate: two lines of A at
// 23 %, each 2.50 less 5 % (2.37), give 4.74 net and 1.09 VAT (23 % of 4.74 rounded once), not
// the lines' 0.55 + 0.55.
TEST_F(BreweryOrders, TheHeadersSumsPerRateTakeEveryLineOfTheRate) {
    file(std::string(kHeaderLine) + "\r\n" +
         order_line("\"1_A\",\"1\",\"2.50\",\"5\",\"N\",\"1\"") + "\r\n" +
         order_line("\"1_A\",\"1\",\"2.50\",\"5\",\"N\",\"2\"") + "\r\n");
    ASSERT_TRUE(run()) << shown;
    ASSERT_EQ(live("pozycje").size(), 2u);
    const uint32_t h = live("naglowek")[0];
    EXPECT_DOUBLE_EQ(num("naglowek", h, "wartosc"), 4.74);
    EXPECT_DOUBLE_EQ(num("naglowek", h, "kw_podatku"), 1.09);
}

// Each damaged file is said with its name and the line at fault; nothing of it is written.
TEST_F(BreweryOrders, ADamagedFileIsSaidWithItsLineAndNothingIsWritten) {
    const std::string first = order_line("\"1_A\",\"4\",\"12.50\",\"10\",\"N\",\"1\"");
    const auto with_item = [&](const std::string& item) {
        return std::string(kHeaderLine) + "\r\n" + first + "\r\n" + order_line(item) + "\r\n";
    };
    const auto with_header = [&](const std::string& nr, const std::string& klient,
                                 const std::string& term) {
        return std::string(kHeaderLine) + "\r\n" +
               order_line_of(nr, klient, term, "\"1_A\",\"4\",\"12.50\",\"10\",\"N\",\"1\"") +
               "\r\n" +
               order_line_of(nr, klient, term, "\"1_B\",\"2\",\"3.00\",\"0\",\"N\",\"2\"") + "\r\n";
    };
    const auto with_id_ph = [&](const std::string& id_ph) {
        std::string text = with_header("77/2024", "0001_123", "2024-03-10");
        for (size_t at; (at = text.find("\"PH1\"")) != std::string::npos;)
            text.replace(at, 5, "\"" + id_ph + "\"");
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* said;
        int line = 3;
    } cases[] = {
        {"a line of another order number",
         std::string(kHeaderLine) + "\r\n" + first + "\r\n" +
             order_line_of("78/2024", "0001_123", "2024-03-10",
                           "\"1_B\",\"2\",\"3.00\",\"0\",\"N\",\"2\"") +
             "\r\n",
         "Linia innego zamówienia"},
        {"a line of another customer",
         std::string(kHeaderLine) + "\r\n" + first + "\r\n" +
             order_line_of("77/2024", "0001_124", "2024-03-10",
                           "\"1_B\",\"2\",\"3.00\",\"0\",\"N\",\"2\"") +
             "\r\n",
         "Linia innego kontrahenta"},
        {"a later line of the customer's code in another enterprise",
         std::string(kHeaderLine) + "\r\n" + first + "\r\n" +
             order_line_of("77/2024", "0002_123", "2024-03-10",
                           "\"1_B\",\"2\",\"3.00\",\"0\",\"N\",\"2\"") +
             "\r\n",
         "Linia innego kontrahenta"},
        {"a customer of another enterprise", with_header("77/2024", "0002_123", "2024-03-10"),
         "Kontrahent innej firmy w polu ID_KLIENT", 2},
        {"a negative quantity", with_item("\"1_B\",\"-4\",\"3.00\",\"0\",\"N\",\"2\""),
         "Ujemna ilość w polu ILOSC: -4"},
        {"a promotion mark that is neither yes nor no",
         with_item("\"1_B\",\"2\",\"3.00\",\"0\",\"X\",\"2\""),
         "Niepoprawny znacznik promocji w polu WSK_PROM: \"X\""},
        {"a line number that is no number", with_item("\"1_B\",\"2\",\"3.00\",\"0\",\"N\",\"abc\""),
         "Niepoprawny numer pozycji w polu NR_POZ: \"abc\""},
        {"control bytes in the order number",
         with_header("77\x01\x1b/2024", "0001_123", "2024-03-10"),
         "Niedozwolony znak sterujący w polu NR_ZAM: \"77?\?/2024\"", 2},
        {"a sales representative's id longer than its field", with_id_ph("PH123456789"),
         "Wartość pola ID_PH dłuższa niż 10 znaków", 2},
        {"a negative price", with_item("\"1_B\",\"2\",\"-12.50\",\"0\",\"N\",\"2\""),
         "Ujemna cena w polu CENA: -12.5"},
        {"a discount of 150 %", with_item("\"1_B\",\"2\",\"3.00\",\"150\",\"N\",\"2\""),
         "spoza zakresu od 0 do 100: 150"},
        {"a discount of -10 %", with_item("\"1_B\",\"2\",\"3.00\",\"-10\",\"N\",\"2\""),
         "spoza zakresu od 0 do 100: -10"},
        {"a quantity too wide for its field",
         with_item("\"1_B\",\"99999999999999\",\"3.00\",\"0\",\"N\",\"2\""),
         "Zbyt duża wartość w polu ILOSC"},
        {"a line value too wide for its field",
         with_item("\"1_B\",\"100000\",\"99999999.00\",\"0\",\"N\",\"2\""),
         "Zbyt duża wartość pozycji (ILOSC x CENA)"},
        {"an order number longer than its field",
         with_header(std::string(300, '7'), "0001_123", "2024-03-10"),
         "Wartość pola NR_ZAM dłuższa niż 20 znaków", 2},
        {"a blank order number", with_header(" ", "0001_123", "2024-03-10"),
         "Brak numeru zamówienia w polu NR_ZAM", 2},
        {"cut short in a quoted value",
         std::string(kHeaderLine) + "\r\n" + first + "\r\n" + order_line("\"1_B\",\"2"),
         "Brak pola: ID_PRODUKT w linii nr 3"},
        {"an unknown goods code",
         std::string(kHeaderLine) + "\r\n" + first + "\r\n" +
             order_line("\"1_NIEMA\",\"2\",\"3.00\",\"0\",\"N\",\"2\"") + "\r\n",
         "Nie znaleziono w magazynie towaru NIEMA"},
        {"a quantity that is no number",
         std::string(kHeaderLine) + "\r\n" + first + "\r\n" +
             order_line("\"1_B\",\"dwa\",\"3.00\",\"0\",\"N\",\"2\"") + "\r\n",
         "Niepoprawna liczba w polu ILOSC"},
        {"a decimal comma",
         std::string(kHeaderLine) + "\r\n" + first + "\r\n" +
             order_line("\"1_B\",\"2\",\"3,50\",\"0\",\"N\",\"2\"") + "\r\n",
         "Niepoprawna liczba w polu CENA"},
        {"a line short of columns",
         std::string(kHeaderLine) + "\r\n" + first + "\r\n" + order_line("\"1_B\",\"2\"") + "\r\n",
         "Brak pola: CENA w linii nr 3"},
        {"a character the code page lacks",
         std::string(kHeaderLine) + "\r\n" + first + "\r\n" +
             order_line("\"1_B\",\"2\",\"3.00\",\"0\",\"\xE2\x82\xAC\",\"2\"") + "\r\n",
         "Znak spoza strony kodowej danych"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file(c.text);
        shown.clear();
        EXPECT_FALSE(run({term::K_ENTER, term::K_ENTER, term::K_ENTER}));
        EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
        EXPECT_NE(shown.find("zam1.csv"), std::string::npos) << shown;
        if (std::string(c.said).find("linii nr") == std::string::npos) {
            EXPECT_NE(shown.find("Linia nr: " + std::to_string(c.line)), std::string::npos)
                << shown;
        }
        expect_nothing();
        EXPECT_FALSE(journal_left());
    }
}

// Each line's value fits the line's field (15 digits), but the order's net total does not fit
// the header's (13): 6 000 000 000.00 twice is 12 000 000 000.00. The order is refused with a
// message naming its file, and nothing of it is written.
TEST_F(BreweryOrders, AnOrderWhoseTotalOutgrowsTheHeaderIsRefusedWhole) {
    file(std::string(kHeaderLine) + "\r\n" +
         order_line("\"1_A\",\"1\",\"6000000000.00\",\"0\",\"N\",\"1\"") + "\r\n" +
         order_line("\"1_B\",\"1\",\"6000000000.00\",\"0\",\"N\",\"2\"") + "\r\n");
    bool r = true;
    EXPECT_NO_THROW(r = run({term::K_ENTER, term::K_ENTER, term::K_ENTER}));
    EXPECT_FALSE(r);
    EXPECT_NE(shown.find("Zbyt duża wartość netto zamówienia: 12000000000"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("zam1.csv"), std::string::npos) << shown;
    expect_nothing();
    EXPECT_FALSE(journal_left());
}

// Settings the import cannot work with, and a file without an order, end the run with their
// message before anything is read into the tables.
TEST_F(BreweryOrders, SettingsItCannotWorkWithEndTheRunWithTheirMessage) {
    struct Case {
        const char* setting;
        const char* value;
        std::string text;
        const char* said;
    } cases[] = {
        {"kz_nr_zam", "BRAK", kGoodFile, "do przechowywania numeru zamówienia KP!"},
        {"kz_dokzam", "   ", kGoodFile, "dokumentu zamówienia!"},
        {"kz_ph_id", "  99", kGoodFile, "Brak w bazie NAGLOWEK pola F99"},
        {"kz_dokzam", "Fa ", kGoodFile, "nie jest zamówieniem!"},
        {"kz_dokzam", "Zm ", std::string(kHeaderLine) + "\r\n", "Brak danych w pliku zam1.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting + std::string("=") + c.value);
        ASSERT_TRUE(exchange::brewery::kp_ini());
        const Value old = memvar::value(c.setting);
        memvar::assign(c.setting, Value(c.value));
        ASSERT_TRUE(exchange::brewery::zap_param(false));
        memvar::assign(c.setting, old);
        file(c.text);
        shown.clear();
        term::clear_keyboard();
        keys().action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
        keys().action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
        expr::Args a;
        EXPECT_FALSE(expr::call("KP_ZAMOW", a).as_log(false));
        term::clear_keyboard();
        EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
        expect_nothing();
        ASSERT_TRUE(zap_param_back());
    }
}

// The same order sent again: No (the default) leaves the first; Yes replaces it whole, its
// reservations given back before the new ones are taken.
TEST_F(BreweryOrders, AnOrderSentAgainIsReplacedOnlyOnYes) {
    file(kGoodFile);
    ASSERT_TRUE(run()) << shown;
    const std::string first = text("naglowek", live("naglowek")[0], "odnosnik");
    shown.clear();
    EXPECT_FALSE(run({term::K_ENTER}));
    EXPECT_NE(shown.find("Chcesz nadpisać to zamówienie?"), std::string::npos) << shown;
    expect_whole();
    EXPECT_EQ(text("naglowek", live("naglowek")[0], "odnosnik"), first);

    shown.clear();
    ASSERT_TRUE(run({'T', term::K_ENTER})) << shown;
    expect_whole();
    const uint32_t h = live("naglowek")[0];
    EXPECT_NE(text("naglowek", h, "odnosnik"), first);
    EXPECT_EQ(text("naglowek", h, "numer"), "     2");
    for (uint32_t r : live("pozycje")) EXPECT_NE(text("pozycje", r, "odnosnik"), first);
    for (uint32_t r : live("zamow")) EXPECT_NE(text("zamow", r, "odnosnik"), first);
}

// The number is the kind's next own number moved on past the numbers taken: with the kind's
// counter at 0 and order 1 already written, the next order is number 2 (its printed number
// another than the first's) and the counter follows it to 2.
TEST_F(BreweryOrders, TheNumberMovesOnPastANumberTakenAndTheCounterFollows) {
    file(kGoodFile);
    ASSERT_TRUE(run()) << shown;
    const std::string first = text("naglowek", live("naglowek")[0], "nr_dowodu");
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    ASSERT_TRUE(d.seek(Value("00011Zm ")));
    {
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, "nr_dow_os", Value(0.0));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    file(std::string(kHeaderLine) + "\r\n" +
         order_line_of("78/2024", "0001_123", "2024-03-10",
                       "\"1_B\",\"1\",\"3.00\",\"0\",\"N\",\"1\"") +
         "\r\n");
    shown.clear();
    ASSERT_TRUE(run()) << shown;
    ASSERT_EQ(live("naglowek").size(), 2u);
    const uint32_t h = live("naglowek")[1];
    EXPECT_EQ(text("naglowek", h, "numer"), "     2");
    EXPECT_NE(text("naglowek", h, "nr_dowodu"), first);
    ASSERT_TRUE(d.seek(Value("00011Zm ")));
    EXPECT_EQ(db::field_num(d, "nr_dow_os"), 2);
}

// A station that asked about the earlier order while another replaced it meanwhile writes
// nothing: it would otherwise add a second order of the same brewery number.
TEST_F(BreweryOrders, AStationFindingTheOrderWrittenElsewhereSinceItsQuestionWritesNothing) {
    file(kGoodFile);
    ASSERT_TRUE(run()) << shown;
    // The other station, started now, replaces the order when told to.
    int go[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    db::areas().close_all();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        char c = 0;
        (void)!read(go[0], &c, 1);
        next_start();
        const bool ok = run({'T', term::K_ENTER});
        (void)!write(done[1], ok ? "1" : "0", 1);
        _exit(0);
    }
    next_start();
    shown.clear();
    char answer = 0;
    keys().action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
    keys()
        .action([&] {
            shown += term::screen_text();
            (void)!write(go[1], "x", 1);
            (void)!read(done[0], &answer, 1);
        })
        .key('T');
    keys().action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
    expr::Args a;
    EXPECT_FALSE(expr::call("KP_ZAMOW", a).as_log(false));
    term::clear_keyboard();
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(answer, '1');
    EXPECT_NE(shown.find("na innym stanowisku"), std::string::npos) << shown;
    next_start();
    expect_whole();
}

// Another station holding the tables: the import ends with nothing written, and goes through
// once they are free.
TEST_F(BreweryOrders, TablesLockedByAnotherStationLeaveNothingWritten) {
    file(kGoodFile);
    int down[2], up[2];
    ASSERT_EQ(pipe(down), 0);
    ASSERT_EQ(pipe(up), 0);
    db::areas().close_all();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        char c = 0;
        next_start();
        db::WorkArea& p = area("pozycje");
        db::AreaGuard g(p.number());
        const bool locked = db::_file_lock();
        (void)!write(up[1], locked ? "1" : "0", 1);
        (void)!read(down[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    next_start();
    EXPECT_FALSE(run({term::K_ENTER, term::K_ENTER}));
    expect_nothing();
    EXPECT_FALSE(journal_left());
    (void)!write(down[1], "x", 1);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(run()) << shown;
    expect_whole();
}

// A goods item in two exchange warehouses: the operator chooses one (Esc first, the choice not
// given up), the choice is confirmed naming it, and the line and its reservation take it.
TEST_F(BreweryOrders, TheWarehouseOfAGoodsItemInSeveralIsChosen) {
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("A")},
                     {"magazyn", Value(3.0, 3, 0)},
                     {"vat_symbol", Value("S")},
                     {"ilosc", Value(50.0, 13, 5)}});
    exchange::brewery::kp_ini();
    memvar::assign("kz_magi", Value("  1|  3|"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    file(std::string(kHeaderLine) + "\r\n" +
         order_line("\"1_A\",\"4\",\"12.50\",\"10\",\"N\",\"1\"") + "\r\n");
    // In the window of the goods item: Esc, not given up; the field moved on to the second
    // warehouse and left with Ctrl+W, the choice confirmed; the closing message.
    ASSERT_TRUE(run({term::K_ESC, 'N', term::K_RIGHT, term::K_CTRL_W, 'T', term::K_ENTER}))
        << shown;
    for (const char* text :
         {"Wybór magazynu dla towaru z zamówienia", "Towar na zamówieniu: A",
          "występuje w wielu magazynach powiązanych z wymianą", "danych z Kompanią Piwowarską.",
          "Wybierz odpowiedni magazyn dla towaru.", "Magazyn:    1"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
    EXPECT_NE(shown.find("Chcesz porzucić wybór magazynu?"), std::string::npos) << shown;
    EXPECT_NE(shown.find("z zamówienia  wybrano magazyn nr 3"), std::string::npos) << shown;
    ASSERT_EQ(live("pozycje").size(), 1u);
    EXPECT_EQ(num("pozycje", live("pozycje")[0], "magazyn"), 3);
    ASSERT_EQ(live("zamow").size(), 1u);
    EXPECT_EQ(num("zamow", live("zamow")[0], "magazyn"), 3);
    EXPECT_EQ(num("zamow", live("zamow")[0], "il_blok"), 4);
    EXPECT_EQ(reserved("A"), 5);  // warehouse 1's card is left as it was
}

// With nothing marked ("wszystkie") every warehouse of the branch's dictionary is an exchange
// warehouse: A, with cards in warehouses 1 and 3, is offered in both, and the second chosen
// books the line and its reservation in warehouse 3.
TEST_F(BreweryOrders, NothingMarkedOffersEveryWarehouseOfTheBranch) {
    suite::add_warehouse("0001", "1", 3, "Magazyn 3");
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("A")},
                     {"magazyn", Value(3.0, 3, 0)},
                     {"vat_symbol", Value("S")},
                     {"ilosc", Value(50.0, 13, 5)}});
    exchange::brewery::kp_ini();
    memvar::assign("kz_magi", Value("wszystkie"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    file(std::string(kHeaderLine) + "\r\n" +
         order_line("\"1_A\",\"4\",\"12.50\",\"10\",\"N\",\"1\"") + "\r\n");
    ASSERT_TRUE(run({term::K_RIGHT, term::K_CTRL_W, 'T', term::K_ENTER})) << shown;
    EXPECT_NE(shown.find("Wybór magazynu dla towaru z zamówienia"), std::string::npos) << shown;
    EXPECT_NE(shown.find("z zamówienia  wybrano magazyn nr 3"), std::string::npos) << shown;
    ASSERT_EQ(live("pozycje").size(), 1u);
    EXPECT_EQ(num("pozycje", live("pozycje")[0], "magazyn"), 3);
    ASSERT_EQ(live("zamow").size(), 1u);
    EXPECT_EQ(num("zamow", live("zamow")[0], "magazyn"), 3);
    EXPECT_EQ(num("zamow", live("zamow")[0], "il_blok"), 4);
    EXPECT_EQ(reserved("A"), 5);  // warehouse 1's card is left as it was
}

// The column names of a brewery file's header line in its three forms: the order file's commas
// (names as they stand, a byte-order mark dropped), the category file's semicolons and the quoted
// form (names in capitals); a quoted line without its opening or closing quote is said and
// refused, keeping the names read before the fault.
TEST(BreweryOrderFields, TheHeaderLineGivesTheColumnNames) {
    struct Case {
        const char* kind;
        const char* line;
        bool ok;
        std::vector<std::string> names;
        const char* first_line;
        const char* second_line;
    } cases[] = {
        {"ZAMOWIENIA",
         "\xEF\xBB\xBFNR_ZAM,Data_Wyst, ILOSC",
         true,
         {"NR_ZAM", "Data_Wyst", " ILOSC"},
         "",
         ""},
        {"ZAMOWIENIA", "", true, {}, "", ""},
        {"KATEGORIE",
         "\xEF\xBB\xBFid_produkt;;Kategoria;",
         true,
         {"ID_PRODUKT", "", "KATEGORIA"},
         "",
         ""},
        {"INNY", "\"nr_zam\",\"ilosc\"", true, {"NR_ZAM", "ILOSC"}, "", ""},
        {"INNY",
         "\"nr_zam\",\"ilosc",
         false,
         {"NR_ZAM"},
         "Błąd w linii nagłówków pliku INNY!",
         "Brak znaku \" kończącego linię!"},
        {"INNY",
         "nr_zam,ilosc",
         false,
         {},
         "Błąd w linii nagłówków pliku INNY",
         "Brak znaku \" rozpoczynającego linię!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string shown;
        term::VirtualBackend& keys = term::install_virtual();
        if (!c.ok) keys.action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        std::vector<std::string> names{"stara"};
        EXPECT_EQ(exchange::brewery::ust_nag_kp(c.kind, names, c.line), c.ok);
        EXPECT_EQ(names, c.names);
        if (!c.ok) {
            EXPECT_NE(shown.find(c.first_line), std::string::npos) << shown;
            EXPECT_NE(shown.find(c.second_line), std::string::npos) << shown;
        }
        EXPECT_EQ(keys.pending(), 0u);
    }
}

// DANA_KP: a value of a quoted line by the order file's column name (a name in lower case in
// the header is not found, the value is left as it was).
TEST(BreweryOrderFields, AQuotedLineIsReadByColumnName) {
    exchange::brewery::zam_nagl() = {"NR_ZAM", "Uwagi", "ILOSC"};
    std::string v = "stare";
    EXPECT_TRUE(exchange::brewery::dana_kp("ZAMOWIENIA", "\"77\",\"a,b\",\"3.5\"", "ilosc", v));
    EXPECT_EQ(v, "3.5");
    EXPECT_TRUE(exchange::brewery::dana_kp("ZAMOWIENIA", "\"77\",\"a,b\",\"3.5\"", "NR_ZAM", v));
    EXPECT_EQ(v, "77");
    v = "stare";
    term::install_virtual().key(term::K_ENTER);
    EXPECT_FALSE(exchange::brewery::dana_kp("ZAMOWIENIA", "\"77\",\"a,b\",\"3.5\"", "UWAGI", v));
    EXPECT_EQ(v, "stare");
    exchange::brewery::zam_nagl().clear();
}

// The server's listing with the processed files marked; a list grown past its 3000 names is
// trimmed on a yes to the names still on the server.
TEST_F(BreweryOrders, TheListingMarksProcessedFilesAndTrimsALongList) {
    const std::string listing = (sfs::path(dir) / "lista.zab").string();
    std::ofstream(listing, std::ios::binary) << "zam1.csv\r\nzam2.csv\r\n";
    std::string list;
    for (int i = 0; i < 3000; ++i) list += "stary" + std::to_string(i) + ".csv\r\n";
    list += "zam2.csv\r\n";
    ASSERT_TRUE(fs::write_file_atomic(exchange::brewery::processed_list_file(), list));
    term::clear_keyboard();
    keys().action([&] { shown += term::screen_text(); }).key('T');
    keys().action([&] { shown += term::screen_text(); }).key(term::K_DOWN).key(term::K_ENTER);
    std::string chosen;
    ASSERT_TRUE(exchange::brewery::kp_daj_zam(listing, chosen)) << shown;
    EXPECT_EQ(chosen, "zam2.csv");
    EXPECT_NE(shown.find("przekracza 3000."), std::string::npos) << shown;
    EXPECT_NE(shown.find("zam2.csv                                      | Zapisany"),
              std::string::npos)
        << shown;
    EXPECT_EQ(processed(), std::vector<std::string>{"zam2.csv"});
    EXPECT_EQ(keys().pending(), 0u);
}

// The trimming question comes only past the limit: a list of exactly 3000 names asks nothing
// and keeps its names; the service operator is asked even of an empty list, the number shown
// the names less one. Declining leaves the list as it was.
TEST_F(BreweryOrders, TheTrimmingQuestionComesPastTheLimitOrForTheServiceOperator) {
    const std::string listing = (sfs::path(dir) / "lista.zab").string();
    std::ofstream(listing, std::ios::binary) << "zam1.csv\r\n";
    struct Case {
        const char* what;
        int names;
        const char* operator_name;
        const char* asked;  // "" when nothing is asked
    } cases[] = {
        {"3000 names", 3000, "Kowalski", ""},
        {"3001 names", 3001, "Kowalski", "przekracza 3000."},
        {"the service operator, no list", 0, " ZUVORUZIR ", "przekracza -1."},
        {"the service operator, 5 names", 5, "ZUVORUZIR", "przekracza 4."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string list;
        for (int i = 0; i < c.names; ++i) list += "stary" + std::to_string(i) + ".csv\r\n";
        if (c.names > 0) {
            ASSERT_TRUE(fs::write_file_atomic(exchange::brewery::processed_list_file(), list));
        } else {
            fs::ferase(exchange::brewery::processed_list_file());
        }
        set("pikoperator", Value(c.operator_name));
        shown.clear();
        term::clear_keyboard();
        if (*c.asked) keys().action([&] { shown += term::screen_text(); }).key('N');
        keys().action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
        std::string chosen;
        ASSERT_TRUE(exchange::brewery::kp_daj_zam(listing, chosen)) << shown;
        EXPECT_EQ(chosen, "zam1.csv");
        if (*c.asked) {
            EXPECT_NE(shown.find(c.asked), std::string::npos) << shown;
        } else {
            EXPECT_EQ(shown.find("przekracza"), std::string::npos) << shown;
        }
        EXPECT_EQ(processed().size(), static_cast<size_t>(c.names));
        EXPECT_EQ(keys().pending(), 0u);
    }
    set("pikoperator", Value("Kowalski"));
}

// A listing's names are taken whole (a name longer than the list shows, blanks and all); a
// name the download would refuse is left out of the list and said.
TEST_F(BreweryOrders, TheListingsNamesAreTakenWholeAndForbiddenOnesLeftOut) {
    const std::string listing = (sfs::path(dir) / "lista.zab").string();
    const std::string long_name = std::string(50, 'z') + "_zamowienie.csv";
    struct Case {
        const char* what;
        std::string names;  // the listing's lines
        int downs;          // the row chosen
        std::string chosen, said;
    } cases[] = {
        {"a name longer than the list shows", "zam1.csv\r\n" + long_name + "\r\n", 1, long_name,
         ""},
        {"blanks around a name are part of it", " zam1.csv \r\n", 0, " zam1.csv ", ""},
        {"a name with a folder", "../../x\r\nzam1.csv\r\n", 0, "zam1.csv",
         "Pominięto 1 plik(ów) o niedozwolonej nazwie"},
        {"a NUL in a name", std::string("za\0m.csv\r\nzam1.csv\r\n", 19), 0, "zam1.csv",
         "\"za?m.csv\""},
        {"binary bytes", "\x01\x02\x1b\r\nzam1.csv\r\n", 0, "zam1.csv", "\"???\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(listing, std::ios::binary) << c.names;
        shown.clear();
        term::clear_keyboard();
        if (!c.said.empty())
            keys().action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
        for (int i = 0; i < c.downs; ++i) keys().key(term::K_DOWN);
        keys().action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
        std::string chosen;
        ASSERT_TRUE(exchange::brewery::kp_daj_zam(listing, chosen)) << shown;
        EXPECT_EQ(chosen, c.chosen);
        if (!c.said.empty()) {
            EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A name left out of the list does not move the marks: each row keeps the mark of its own name.
TEST_F(BreweryOrders, TheMarksFollowTheirNamesWhenANameIsLeftOut) {
    const std::string listing = (sfs::path(dir) / "lista.zab").string();
    std::ofstream(listing, std::ios::binary) << "../../x\r\nzam1.csv\r\nzam2.csv\r\n";
    ASSERT_TRUE(fs::write_file_atomic(exchange::brewery::processed_list_file(), "zam2.csv\r\n"));
    term::clear_keyboard();
    keys().key(term::K_ENTER);  // the names left out, said
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ESC);
    std::string chosen;
    EXPECT_FALSE(exchange::brewery::kp_daj_zam(listing, chosen));
    EXPECT_NE(shown.find("zam1.csv" + std::string(37, ' ') + " |          "), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("zam2.csv" + std::string(37, ' ') + " | Zapisany"), std::string::npos)
        << shown;
    EXPECT_EQ(keys().pending(), 0u);
}

// Killed at every point it writes: after the next start's recovery the order stands whole with
// its reservations and mark, or not at all; the file run again then leaves one order.
TEST_F(BreweryOrders, TheImportKilledAtEveryPointLeavesTheOrderWholeOrAbsent) {
    file(kGoodFile);
    int whole = 0, absent = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.prepare = [&] { start_of_station(); };
    loop.child = [&](int n) { return run_killed_at(n); };
    loop.check = [&](const zel_test::KillRun& r) {
        next_start();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        expect_whole_or_absent(r, whole, absent);
    };
    const int killed = zel_test::kill_at_every_point(loop);
    EXPECT_GT(killed, 5);
    EXPECT_GT(whole, 2);
    EXPECT_GT(absent, 2);
    std::fprintf(stderr, "order import killed at %d points, %d whole\n", killed, whole);
}

// The earlier order replaced (a yes to the question), killed at every point and before each
// change it makes to a file: after the next
// start's recovery exactly one order of the brewery number stands whole with its reservations,
// the earlier one or its replacement, never neither nor both.
TEST_F(BreweryOrders, TheReplacementKilledAtEveryPointLeavesOneOrderWhole) {
    file(kGoodFile);
    ASSERT_TRUE(run()) << shown;
    const std::string first = text("naglowek", live("naglowek")[0], "odnosnik");
    int kept = 0, replaced = 0;
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill(n);
        stock::set_journal_point_hook(kill);
        exchange::brewery::set_order_import_point_hook(kill);
    });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.prepare = [&] { start_of_station(); };
    loop.child = [&](int n) {
        open_station_tables();
        rounds.arm(n);
        return run({'T', term::K_ENTER});
    };
    loop.check = [&](const zel_test::KillRun& r) {
        next_start();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_TRUE(exchange::brewery::finish_left_order_imports());
        EXPECT_FALSE(journal_left());
        expect_whole();
        const std::string now = text("naglowek", live("naglowek")[0], "odnosnik");
        if (!r.killed) {
            EXPECT_NE(now, first);
        }
        (now == first ? kept : replaced) += 1;
        for (uint32_t l : live("pozycje")) EXPECT_EQ(text("pozycje", l, "odnosnik"), now);
        for (uint32_t z : live("zamow")) EXPECT_EQ(text("zamow", z, "odnosnik"), now);
        zel_test::expect_open_tables_agree();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GT(points, 5);
    EXPECT_GT(changes, 10);
    EXPECT_GT(kept, 2);
    EXPECT_GT(replaced, 2);
    std::fprintf(stderr, "replacement killed at %d points and %d changes, %d replaced\n", points,
                 changes, replaced);
}

// Killed before every write it makes to any file (the record file, the journal, the masters and
// their indexes, the reservation records, the processed-file list): after the next start's
// recoveries the order is whole or absent, and the file run again leaves one order. CI kills
// at every third write; ZEL_KILL_SWEEP=all at every one.
TEST_F(BreweryOrders, KilledBeforeEveryWriteTheOrderIsWholeOrAbsent) {
    file(kGoodFile);
    const std::string kept = dir + "-kept";
    db::areas().close_all();
    zel_test::remove_tree(kept);
    zel_test::copy_tree(dir, kept);
    int whole = 0, absent = 0;
    zel_test::FileKillLoop loop;
    loop.folder = dir;
    loop.start = kept;
    loop.step = 3;
    loop.stride = 2;
    loop.prepare = [&] { start_of_station(); };
    loop.open = [&] { open_station_tables(); };
    loop.work = [&] { return run(); };
    loop.check = [&](const zel_test::KillRun& r) {
        zel_test::recover_before_tables();
        next_start();
        zel_test::recover_with_tables();
        expect_whole_or_absent(r, whole, absent);
    };
    const int killed = zel_test::kill_at_every_file_point(loop);
    zel_test::remove_tree(kept);
    EXPECT_GT(whole, 2);
    EXPECT_GT(absent, 2);
    std::fprintf(stderr, "order import killed at %d points (writes every %d), %d whole\n", killed,
                 zel_test::file_kill_step(loop.step), whole);
}

// A station killed in its journal's first writes (the journal made; then the order's header,
// lines and cards written, with its record), before its commit: this station's import, which
// clears its journal, names the dead station's order and the station, and the dead station's
// next start says that its order was not saved, naming it.
TEST_F(BreweryOrders, AJournalKilledInItsFirstWritesIsNamedToBothStations) {
    const std::string dead = std::to_string(fs::station_nr() % 99 + 1);
    struct Point {
        bool journal;  // a point of the journal's work, else of the import
        const char* name;
        const char* nr_zam;  // the brewery's order, imported by this station afterwards
    } const points[] = {{true, "created", "77/2024"}, {false, "record", "78/2024"}};
    size_t orders = 0;
    for (const Point& point : points) {
        SCOPED_TRACE(point.name);
        sfs::remove(exchange_dir / "zam1.csv");
        file(std::string(kHeaderLine) + "\r\n" +
             order_line_of(point.nr_zam, "0001_123", "2024-03-10",
                           "\"1_B\",\"2\",\"3.00\",\"0\",\"N\",\"1\"") +
             "\r\n");
        db::areas().close_all();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("ZEL_STATION", dead.c_str(), 1);
            next_start();
            if (point.journal)
                stock::set_journal_point_hook([&point](std::string_view p) {
                    if (p == point.name) raise(SIGKILL);
                });
            else
                exchange::brewery::set_order_import_point_hook([&point](std::string_view p) {
                    if (p == point.name) raise(SIGKILL);
                });
            run();
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        // This station imports the file: its import clears the dead one's journal.
        next_start();
        ASSERT_TRUE(journal_left());
        shown.clear();
        ASSERT_TRUE(run({term::K_ENTER, term::K_ENTER})) << shown;
        EXPECT_FALSE(journal_left());
        ASSERT_EQ(live("naglowek").size(), ++orders);
        const std::string number = alltrim(text("naglowek", live("naglowek").back(), "nr_dowodu"));
        zel_test::expect_clearing_named(shown, "Zm " + number, dead);
        // The dead station starts again.
        zel_test::expect_start_names_unsaved(keys(), dead, number);
        term::clear_keyboard();
    }
}

}  // namespace
