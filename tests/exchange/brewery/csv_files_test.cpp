// The brewery's CSV lines: the split of a data line of an order file (quoted and unquoted
// fields, doubled quotes, a missing closing quote said with the line), the dates, and the
// branches file ODDZIALY.csv written by its run from the branch and warehouse tables: its lines
// as the brewery reads them, a quote in a name kept inside its value, and a run stopped by a gap
// in the data leaving no file under the name.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/brewery/csv_files.h"
#include "exchange/brewery/settings.h"
#include "platform/core/dates.h"
#include "platform/expr/registry.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;
namespace sfs = std::filesystem;

namespace {

TEST(Brewery3Csv, DataLinesAreSplitIntoTheirValues) {
    struct Case {
        const char* line;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"\"1\",\"Agro, Sp.\",\"5.50\"", {"1", "Agro, Sp.", "5.50"}},
        {"\"a \"\"b\"\" c\",x", {"a \"b\" c", "x"}},
        {"1,,3", {"1", "", "3"}},
        {"1,2,", {"1", "2", ""}},
        {"\"1\",\"2\",", {"1", "2"}},
        {"\"1\";\"2\"", {"1", "2"}},  // the character after a closing quote is the separator
        {"   ", {}},
        {"\"1\",  ", {"1"}},
        // An empty quoted field is an empty value, between values and at the line's end; a
        // doubled quote before other text stays one quote.
        {"\"\",\"x\",\"\"", {"", "x", ""}},
        {"\"a\",\"\",", {"a", ""}},
        {"\"\"b,c", {"\"b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(exchange::brewery::line2array(c.line, 3), c.values);
    }
}

TEST(Brewery3Csv, DatesAndNumbersTakeTheirWrittenForms) {
    EXPECT_EQ(exchange::brewery::data_kp(make_date(2024, 3, 7)), "2024-03-07");
    EXPECT_EQ(exchange::brewery::data_kp(Date{}), "");
    EXPECT_EQ(exchange::brewery::kp2data("2024-03-07"), make_date(2024, 3, 7));
    EXPECT_TRUE(exchange::brewery::kp2data("").empty());
    EXPECT_TRUE(exchange::brewery::kp2data("07.03.2024").empty());
    EXPECT_EQ(exchange::brewery::kp_amount(-12.5), "-12.50");
    EXPECT_EQ(exchange::brewery::kp_amount(0), "0.00");
    EXPECT_EQ(exchange::brewery::kp_amount(0.1 + 0.2), "0.30");
    EXPECT_EQ(exchange::brewery::kp_logical(true), "True");
    EXPECT_EQ(exchange::brewery::data_e_kp().size(), 19u);
}

class Brewery3Branches : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        set("sp_ceny", Value(false));
        set("p_query", Value(1));
        ASSERT_TRUE(db::_open_set("ID_MAGAZ|ZAKLAD", ""));
        db::WorkArea& z = area("zaklad");
        for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
            z.go_to(r);
            if (db::field_text(z, "zaklad") == "1") {
                db::AreaGuard g(z.number());
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(z, "nazwa", Value("Hurtownia \"Pod Beczka\""));
                db::put_field(z, "miasto", Value("Poznan"));
                db::put_field(z, "kod", Value("60-101"));
                db::put_field(z, "ulica", Value("Polna"));
                db::put_field(z, "nr_d", Value("7"));
                z.table().flush_record();
                db::_db_unlock(0);
            }
        }
        db::_close_set("ZAKLAD");
        db::WorkArea& m = area("id_magaz");
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            db::AreaGuard g(m.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "adres_mag", Value("Poznan, Polna 7"));
            m.table().flush_record();
            db::_db_unlock(0);
        }
        exchange_dir = sfs::path(dir) / "wymiana";
        sfs::create_directories(exchange_dir);
        ASSERT_TRUE(exchange::brewery::kp_ini());
        memvar::assign("kp_fcat", Value(exchange_dir.string()));
        memvar::assign("kp_oddzial", Value("1|"));
        memvar::assign("kz_magi", Value("  1|"));
        ASSERT_TRUE(exchange::brewery::zap_param(false));
        exchange::brewery::kp_release();
    }
    bool run() {
        expr::Args a;
        return expr::call("KP_ODDZIAL", a).as_log(false);
    }
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
    std::string file_text() {
        std::ifstream f(exchange_dir / "ODDZIALY.csv", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The assortment's tables: each goods item given a group of the branch of its own ("    1",
    // "    2", ...), the VAT rates loaded.
    void assortment_groups(std::initializer_list<const char*> goods) {
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        ASSERT_TRUE(db::_open_set("GRUPY|MATGRUPY", ""));
        int n = 0;
        for (const char* mat : goods) {
            const std::string g = "    " + std::to_string(++n);
            add("grupy", {{"przeds", Value("0001")},
                          {"zaklad", Value("1")},
                          {"grupa", Value(g)},
                          {"nazwa", Value("Piwo")}});
            add("matgrupy", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"grupa", Value(g)},
                             {"material", Value(mat)}});
        }
    }
    // A batch of the goods in warehouse 1.
    void batch(const char* mat, double cena, double ilosc) {
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("0 ")},
                         {"material", Value(mat)},
                         {"magazyn", Value(1.0, 3, 0)},
                         {"cena", Value(cena, 13, 2)},
                         {"ilosc", Value(ilosc, 13, 5)}});
    }
    // Every goods record at 23 %, the own and competitors' groups and the data settings of the
    // assortment's lines stored.
    void assortment_settings(const char* grkomp, const char* grkon) {
        db::WorkArea& m = area("stan_mag");
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            db::AreaGuard g(m.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "vat_symbol", Value("S"));
            m.table().flush_record();
            db::_db_unlock(0);
        }
        ASSERT_TRUE(exchange::brewery::kp_ini());
        memvar::assign("kz_grkomp", Value(grkomp));
        memvar::assign("kz_grkon", Value(grkon));
        for (const char* v : {"kz_przel_s", "kz_przel_l", "kz_obj_alk"})
            memvar::assign(v, Value("   1"));
        ASSERT_TRUE(exchange::brewery::zap_param(false));
        exchange::brewery::kp_release();
    }
    sfs::path exchange_dir;
};

TEST_F(Brewery3Branches, TheBranchesFileHoldsALinePerBranchAndWarehouse) {
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(run()) << shown;
    EXPECT_NE(shown.find("Tworzenie pliku ODDZIALY.csv zakończyło się powodzeniem!"),
              std::string::npos)
        << shown;
    EXPECT_EQ(
        file_text(),
        "\"ID_ODDZIAL\",\"NAZWA_ODDZIALU\",\"ADRES_ODDZIALU\",\"ID_MAGAZYN\",\"NAZWA_MAGAZYNU\","
        "\"ADRES_MAGAZYNU\",\"TYP_MAG\"\r\n"
        "\"1\",\"Hurtownia \"\"Pod Beczka\"\"\",\"Poznan 60-101 Polna 7\",\"1\",\"Magazyn 1\","
        "\"Poznan, Polna 7\",\"True\"\r\n");
    // Read back as the brewery reads a line, the quote stays inside the name.
    const std::string line2 = file_text().substr(file_text().find("\r\n") + 2);
    EXPECT_EQ(exchange::brewery::line2array(line2.substr(0, line2.size() - 2), 2).at(1),
              "Hurtownia \"Pod Beczka\"");
    EXPECT_EQ(memvar::text("p_zkld"), "1");
    EXPECT_EQ(memvar::type_of("kp_init"), 'U');
}

// The branch name is cut to 50 characters after its quotes are doubled; a cut that would fall
// between the two of a doubled quote keeps the name before that quote, so the line still reads
// back as its seven columns.
TEST_F(Brewery3Branches, ABranchNameCutAtADoubledQuoteStillReadsAsItsColumns) {
    const std::string a49(49, 'A');
    struct Case {
        std::string nazwa, written;
    } cases[] = {
        {a49 + "\"B", a49},  // the pair would be the 50th and 51st character
        {std::string(48, 'A') + "\"B", std::string(48, 'A') + "\""},  // the pair whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nazwa);
        ASSERT_TRUE(db::_open_set("ZAKLAD", ""));
        db::WorkArea& z = area("zaklad");
        for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
            z.go_to(r);
            if (db::field_text(z, "zaklad") != "1") continue;
            db::AreaGuard g(z.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(z, "nazwa", Value(c.nazwa));
            z.table().flush_record();
            db::_db_unlock(0);
        }
        db::_close_set("ZAKLAD");
        keys().key(term::K_ENTER);
        ASSERT_TRUE(run());
        const std::string text = file_text();
        const std::string line2 = text.substr(text.find("\r\n") + 2);
        const std::vector<std::string> values =
            exchange::brewery::line2array(line2.substr(0, line2.size() - 2), 2);
        ASSERT_EQ(values.size(), 7u) << line2;
        EXPECT_EQ(values[1], c.written);
        EXPECT_EQ(values[2], "Poznan 60-101 Polna 7");
        EXPECT_EQ(values[6], "True");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(Brewery3Branches, AGapInTheDataStopsTheRunAndLeavesNoFile) {
    ASSERT_TRUE(exchange::brewery::kp_ini());
    memvar::assign("kz_magi", Value("  1|  9|"));  // warehouse 9 does not exist
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_ENTER);
    EXPECT_FALSE(run());
    EXPECT_NE(shown.find("Brak magazynu: \"9\" w zakładzie: \"1\"!"), std::string::npos) << shown;
    EXPECT_FALSE(sfs::exists(exchange_dir / "ODDZIALY.csv"));
    for (const auto& e : sfs::directory_iterator(exchange_dir))
        ADD_FAILURE() << "left: " << e.path();
    EXPECT_EQ(keys().pending(), 0u);
}

// A warehouse without its address stops the run with the reason, its branch and where the
// address is entered, shown until a key: the closing message comes only after it.
TEST_F(Brewery3Branches, AWarehouseWithoutItsAddressIsSaidWithItsBranchUntilAKey) {
    db::WorkArea& m = area("id_magaz");
    for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
        m.go_to(r);
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "adres_mag", Value(""));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    std::string reason, closing;
    // The pause: a message with a time limit would close there by itself.
    keys().action([&] { reason = term::screen_text(); }).pause().key(term::K_ENTER);
    keys().action([&] { closing = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(run());
    EXPECT_NE(reason.find("Brak adresu magazynu nr 1"), std::string::npos) << reason;
    EXPECT_NE(reason.find("Oddział (zakład): 1"), std::string::npos) << reason;
    EXPECT_NE(reason.find("Słowniki - Magazyny"), std::string::npos) << reason;
    EXPECT_NE(closing.find("zakończyło się niepowodzeniem!"), std::string::npos) << closing;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Brewery3Branches, TheStockFileHoldsTheBrewerysGoodsOfTheChosenWarehouses) {
    ASSERT_TRUE(db::_open_set("GRUPY|MATGRUPY", ""));
    for (const char* g : {"    1", "    2"})
        add("grupy", {{"przeds", Value("0001")},
                      {"zaklad", Value("1")},
                      {"grupa", Value(g)},
                      {"nazwa", Value("Piwo")}});
    for (auto [g, mat] :
         {std::pair{"    1", "A"}, std::pair{"    2", "A"}, std::pair{"    2", "C"}})
        add("matgrupy", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"grupa", Value(g)},
                         {"material", Value(mat)}});
    card("A", 12.5, 4);  // 4 of it reserved for orders: the stock on hand is written whole
    card("B", 3);        // in no chosen group
    card("C", -2);
    // A's card in warehouse 2, which the branch does not choose: no line of it.
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("A")},
                     {"magazyn", Value(2.0, 3, 0)},
                     {"ilosc", Value(7.0, 13, 5)}});
    ASSERT_TRUE(exchange::brewery::kp_ini());
    memvar::assign("kz_grkomp", Value("|    1|    2"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    expr::Args a;
    ASSERT_TRUE(expr::call("KP_STANY", a).as_log(false)) << shown;
    std::ifstream f(exchange_dir / "STANY.csv", std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    std::vector<std::string> lines;
    for (std::string l; std::getline(text, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u) << text.str();
    EXPECT_EQ(lines[0],
              "\"ID_ODDZIAL\",\"ID_MAGAZYN\",\"ID_PRODUKT\",\"STAN\",\"MOBILE\",\"DATA_EXP\"\r");
    // A of both groups on one line (the brewery adds a product's lines: a second one would
    // double its stock); C's negative stock with its sign; one stamp for the run.
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 1; i < lines.size(); ++i)
        rows.push_back(exchange::brewery::line2array(lines[i].substr(0, lines[i].size() - 1),
                                                     static_cast<int>(i + 1)));
    ASSERT_EQ(rows[0].size(), 6u);
    EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 5),
              (std::vector<std::string>{"1", "1", "1_A", "12.50", "True"}));
    ASSERT_EQ(rows[1].size(), 6u);
    EXPECT_EQ(rows[1].at(2), "1_C");
    EXPECT_EQ(rows[1].at(3), "-2.00");
    EXPECT_EQ(rows[0].at(5), rows[1].at(5));
    EXPECT_EQ(rows[0].at(5).size(), 19u);
}

// With nothing marked in the dictionary ("wszystkie") the branch exchanges every warehouse of
// its own, in the dictionary's order (3 was entered before 2): the branches file has a line for
// each of 1, 2 and 3 and none for branch 2's warehouse 5; the stock file has A's cards of
// warehouses 1 and 3 (warehouse 2 holds no card of it).
TEST_F(Brewery3Branches, NothingMarkedExchangesEveryWarehouseOfTheBranch) {
    for (auto [zaklad, nr] : {std::pair{"1", 3.0}, std::pair{"1", 2.0}, std::pair{"2", 5.0}})
        add("id_magaz", {{"przeds", Value("0001")},
                         {"zaklad", Value(zaklad)},
                         {"magazyn", Value(nr, 3, 0)},
                         {"nazwa_mag", Value("Magazyn " + std::to_string(static_cast<int>(nr)))},
                         {"adres_mag", Value("Poznan, Polna 9")}});
    ASSERT_TRUE(db::_open_set("GRUPY|MATGRUPY", ""));
    add("grupy", {{"przeds", Value("0001")},
                  {"zaklad", Value("1")},
                  {"grupa", Value("    1")},
                  {"nazwa", Value("Piwo")}});
    add("matgrupy", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"grupa", Value("    1")},
                     {"material", Value("A")}});
    card("A", 12.5);
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("A")},
                     {"magazyn", Value(3.0, 3, 0)},
                     {"ilosc", Value(4.0, 13, 5)}});
    ASSERT_TRUE(exchange::brewery::kp_ini());
    memvar::assign("kz_magi", Value("wszystkie"));
    memvar::assign("kz_grkomp", Value("|    1"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    // The data lines of a file as the brewery reads them: {ID_MAGAZYN, the column after it}.
    auto rows = [&](const char* name, size_t warehouse_column) {
        std::ifstream f(exchange_dir / name, std::ios::binary);
        std::vector<std::pair<std::string, std::string>> out;
        int n = 0;
        for (std::string l; std::getline(f, l);) {
            if (n++ == 0) continue;
            const std::vector<std::string> v =
                exchange::brewery::line2array(l.substr(0, l.size() - 1), n);
            if (v.size() <= warehouse_column + 1) {
                ADD_FAILURE() << l;
                continue;
            }
            out.emplace_back(v[warehouse_column], v[warehouse_column + 1]);
        }
        return out;
    };
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(run()) << shown;
    EXPECT_EQ(rows("ODDZIALY.csv", 3),
              (std::vector<std::pair<std::string, std::string>>{
                  {"1", "Magazyn 1"}, {"2", "Magazyn 2"}, {"3", "Magazyn 3"}}));
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    expr::Args a;
    ASSERT_TRUE(expr::call("KP_STANY", a).as_log(false)) << shown;
    EXPECT_EQ(rows("STANY.csv", 1),
              (std::vector<std::pair<std::string, std::string>>{{"1", "1_A"}, {"3", "1_A"}}));
    std::ifstream f(exchange_dir / "STANY.csv", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"1\",\"1\",\"1_A\",\"12.50\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"1\",\"3\",\"1_A\",\"4.00\""), std::string::npos) << text;
    EXPECT_EQ(keys().pending(), 0u);
}

// A branch choosing no brewery goods groups writes nothing for itself: the run goes on to the
// next branch and ends with success, in the stock file and the assortment file alike. The
// assortment file needs the converters' and the alcohol volume's data settings of every branch
// it visits, so a branch without them stops that run at once, naming the branch.
TEST_F(Brewery3Branches, ABranchWithoutGroupsWritesNothingAndTheRunGoesOn) {
    platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
    ASSERT_TRUE(db::_open_set("ZAKLAD", ""));
    add("zaklad", {{"przeds", Value("0001")}, {"zaklad", Value("2")}, {"skrot", Value("FILIA")}});
    db::_close_set("ZAKLAD");
    ASSERT_TRUE(db::_open_set("GRUPY|MATGRUPY", ""));
    add("grupy", {{"przeds", Value("0001")},
                  {"zaklad", Value("1")},
                  {"grupa", Value("    1")},
                  {"nazwa", Value("Piwo")}});
    add("matgrupy", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"grupa", Value("    1")},
                     {"material", Value("A")}});
    card("A", 12.5);
    ASSERT_TRUE(exchange::brewery::kp_ini());
    memvar::assign("kp_oddzial", Value("2|1|"));  // branch 2 has no settings of its own
    memvar::assign("kz_grkomp", Value("|    1"));
    for (const char* v : {"kz_przel_s", "kz_przel_l", "kz_obj_alk"})
        memvar::assign(v, Value("   1"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    {
        std::string reason, closing;
        keys().action([&] { reason = term::screen_text(); }).pause().key(term::K_ENTER);
        keys().action([&] { closing = term::screen_text(); }).key(term::K_ENTER);
        expr::Args a;
        EXPECT_FALSE(expr::call("KP_KARTOTEK", a).as_log(true));
        EXPECT_NE(reason.find("Niezdefiniowana zmienna dodatkowa dla oddziału (zakładu) nr 2"),
                  std::string::npos)
            << reason;
        EXPECT_NE(reason.find("Nazwa zmiennej: Współczynnik do otrzymywanaia sztuk."),
                  std::string::npos)
            << reason;
        EXPECT_NE(closing.find("Tworzenie pliku KARTOTEKI.csv zakończyło się niepowodzeniem!"),
                  std::string::npos)
            << closing;
        EXPECT_FALSE(sfs::exists(exchange_dir / "KARTOTEKI.csv"));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(memvar::text("p_zkld"), "1");
    }
    // Branch 2 given the data settings, still without groups.
    memvar::assign("p_zkld", Value("2"));
    ASSERT_TRUE(exchange::brewery::kp_ini());
    for (const char* v : {"kz_przel_s", "kz_przel_l", "kz_obj_alk"})
        memvar::assign(v, Value("   1"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    memvar::assign("p_zkld", Value("1"));
    for (const char* run : {"KP_STANY", "KP_KARTOTEK"}) {
        SCOPED_TRACE(run);
        std::string shown;
        keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        expr::Args a;
        EXPECT_TRUE(expr::call(run, a).as_log(false)) << shown;
        EXPECT_NE(shown.find("zakończyło się powodzeniem"), std::string::npos) << shown;
        EXPECT_EQ(keys().pending(), 0u);
        std::ifstream f(
            exchange_dir / (std::string(run) == "KP_STANY" ? "STANY.csv" : "KARTOTEKI.csv"),
            std::ios::binary);
        std::vector<std::string> lines;
        for (std::string l; std::getline(f, l);) lines.push_back(l);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind("\"1\",\"1\",\"1_A\",", 0), 0u) << lines[1];
        EXPECT_EQ(memvar::text("p_zkld"), "1");
    }
}

TEST_F(Brewery3Branches, TheAssortmentFileHoldsTheOwnGoodsThenTheCompetitors) {
    assortment_groups({"A", "K\"1"});
    card("A", 40);
    card("K\"1", 1);
    // A's packaging: P of warehouse 1, a name with a quote; K"1 has none.
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("P")},
                     {"nazwa_mat", Value("Skrzynka \"Z\"")},
                     {"magazyn", Value(1.0, 3, 0)}});
    if (!db::areas().find("opakow")) {
        ASSERT_TRUE(db::_open_set("OPAKOW", ""));
    }
    add("opakow", {{"zaklad", Value("1")},
                   {"material", Value("A")},
                   {"mag_mat", Value(1.0, 3, 0)},
                   {"opakowanie", Value("P")},
                   {"mag_opak", Value(1.0, 3, 0)}});
    // Every batch counts, the one of a negative quantity too.
    for (auto [cena, ilosc] :
         {std::pair{2.0, 10.0}, std::pair{3.0, 30.0}, std::pair{2.5, -8.0}, std::pair{9.0, 0.0}})
        batch("A", cena, ilosc);
    assortment_settings("|    1", "|    2");
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    expr::Args a;
    ASSERT_TRUE(expr::call("KP_KARTOTEK", a).as_log(false)) << shown;
    EXPECT_NE(shown.find("Tworzenie pliku KARTOTEKI.csv zakończyło się powodzeniem!"),
              std::string::npos)
        << shown;
    std::ifstream f(exchange_dir / "KARTOTEKI.csv", std::ios::binary);
    std::vector<std::vector<std::string>> rows;
    int n = 0;
    for (std::string l; std::getline(f, l);)
        if (n++) rows.push_back(exchange::brewery::line2array(l.substr(0, l.size() - 1), n));
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 21u);
    // The own goods: the batches' average price (20 + 90 - 20 + 0) / (10 + 30 - 8 + 0) = 2.8125,
    // 2.81 net, 3.46 gross at 23%.
    EXPECT_EQ(rows[0][2], "1_A");
    EXPECT_EQ(rows[0][7], "2.81");
    EXPECT_EQ(rows[0][10], "3.46");
    EXPECT_EQ(rows[0][12], "23");
    EXPECT_EQ(rows[0][17], "True");
    EXPECT_EQ(rows[0][19], "Skrzynka \"Z\"");
    EXPECT_EQ(rows[1][19], "");
    // The competitor's goods after them, without batches: 0.00; its quote kept in its name.
    EXPECT_EQ(rows[1][2], "1_K\"1");
    EXPECT_EQ(rows[1][6], "K\"1");
    EXPECT_EQ(rows[1][7], "0.00");
    EXPECT_EQ(rows[1][17], "False");
}

// A price whose written form needs more than the file's 13 characters refuses the assortment
// file, naming the goods item, the column and the amount, and leaves no file: a batch at
// 9 999 999 999.99 fits as the net price, its gross at 23 % (12 299 999 999.99) does not.
TEST_F(Brewery3Branches, APricePastTheFilesWidthRefusesTheAssortmentFile) {
    assortment_groups({"A"});
    card("A", 1);
    batch("A", 9999999999.99, 1);
    assortment_settings("|    1", "");
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_ENTER);
    expr::Args a;
    EXPECT_FALSE(expr::call("KP_KARTOTEK", a).as_log(false));
    EXPECT_NE(shown.find("Towar A: kwota CENA_BRUTTO 12299999999.99 nie mieści się w 13 znakach"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(sfs::exists(exchange_dir / "KARTOTEKI.csv"));
    for (const auto& e : sfs::directory_iterator(exchange_dir))
        ADD_FAILURE() << "left: " << e.path();
}

}  // namespace
