// The goods turnover report agrees with the documents: on a folder made through the program's
// own saves each lot's turnover over a period is the sum of its documents' lot shares, signed
// by the kinds' direction, and its stock is the lot's; the run gives back its tables and files,
// a run broken off with Esc included.
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/expr/expr.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/print_dev.h"
#include "sales/services/services.h"
#include "stock/hooks.h"
#include "tests/stock/reports/report_fixture.h"

namespace {

using namespace report_testing;
namespace tk = platform::tk;
namespace term = platform::term;

class GoodsTurnover : public PrintedReports {
  protected:
    // The columns chosen: goods code, warehouse, purchase price, stock, turnover, its value at
    // the purchase price.
    // In the two-unit report also the quantity in the additional unit, last.
    void columns() {
        const int count = (two_units ? 39 : 57) + data_columns;
        std::string s;
        for (int i = 0; i < count; ++i) s += "  0";
        int pos = 0;
        std::vector<int> chosen = {1, 3, 5, 9, 14, 15};
        if (two_units) chosen.push_back(39);
        chosen.insert(chosen.end(), extra_columns.begin(), extra_columns.end());
        for (int i = 1; i <= data_columns; ++i) chosen.push_back(count - data_columns + i);
        for (int column : chosen)
            s.replace((column - 1) * 3, 3, platform::padl(std::to_string(++pos), 3));
        tk::GenSettings g;
        g.columns = s;
        ASSERT_TRUE(tk::save_settings("GENERUJ", two_units ? ".O2J" : ".SM1", g));
    }
    bool two_units = false;
    std::vector<int> extra_columns;  // printed after the report's own six
    int data_columns = 0;            // the goods' additional-data columns after the report's own
    std::string divisor = "brak";    // the two-unit report's divisor datum
    void lots_agree();
    // The report over a range of days, as the statement screen hands it over, printed to a
    // file from the generator's screen: its lines.
    std::vector<std::string> run(Date from, Date to, const std::string& dok_string = "",
                                 bool break_off = false) {
        mv::PrivateScope scope;
        for (auto [n, v] :
             {std::pair<const char*, Value>{"tytul_zest", Value("Wykazy")},
              {"rodz_dat", Value("O")},
              {"data_od", Value(from)},
              {"data_do", Value(to)},
              {"_data_dok", Value(from)},
              {"okres", Value("")},
              {"rodz_obrot", Value(dok_string.empty() ? platform::text::_p("ogo`l`em")
                                                      : std::string("wg symbolu dokumentu"))},
              {"dok_string", Value(dok_string)},
              {"tekst_2", Value("Wszyscy")},
              {"tekst_3", Value("Wszyscy")},
              {"_kontrahent", Value("")},
              {"_platnik", Value("")},
              {"_numer", Value("")}})
            scope.declare(n, v);
        columns();
        keys().key(term::K_F10);
        keys()
            .key(term::K_DOWN)
            .key(term::K_DOWN)
            .key(term::K_ENTER)
            .type("obr.txt")
            .key(term::K_ENTER);
        // A file left by the run before: "Tak" to replacing it.
        if (std::filesystem::exists(dir + "/obr.txt")) keys().key('T');
        if (break_off) keys().key(term::K_ESC).type("T");  // stop: yes
        if (two_units) {
            scope.declare("dodjm", Value("   1"));
            scope.declare("dodjmwsp", Value(divisor));
            scope.declare("aDodDane", Value::array());
        }
        EXPECT_TRUE(two_units ? stock::gen_raport_o2j() : stock::gen_raport_obr());
        std::vector<std::string> out;
        printed_lines(dir + "/obr.txt", out);
        return out;
    }
    struct LotRow {
        double cena, stan, obrot, wart, obrot2;
    };
    // The report's rows of a goods item and warehouse.
    static std::vector<LotRow> rows_of(const std::vector<std::string>& lines, const char* mat,
                                       int mag) {
        std::vector<LotRow> out;
        for (const std::string& l : lines) {
            std::istringstream in(l);
            std::string m;
            int g = 0;
            LotRow r{};
            if (!(in >> m >> g >> r.cena >> r.stan >> r.obrot >> r.wart)) continue;
            in >> r.obrot2;
            if (m == mat && g == mag) out.push_back(r);
        }
        return out;
    }
};

// Each lot's row: its stock is the lot's stock and its turnover over the period is the sum of
// the lot shares of the period's documents, signed by their kinds, valued at the lot's price.
TEST_F(GoodsTurnover, EachLotsTurnoverIsTheSumOfItsDocuments) {
    set("sp_ceny", Value(false));
    lots_agree();
}

// The two-unit report walks the same rows: its lots' turnover is the same sum of documents.
// The fixture's goods carry no unit and no unit datum: the two unit codes are equal (both
// empty), the converter is 1 and, without a divisor datum, the second quantity is the first.
TEST_F(GoodsTurnover, TwoUnitReportOverTheSameRows) {
    set("sp_ceny", Value(false));
    two_units = true;
    lots_agree();
    for (const LotRow& r : rows_of(run(make_date(2024, 3, 1), make_date(2024, 3, 31)), "A", 1))
        EXPECT_DOUBLE_EQ(r.obrot2, r.obrot);
}

// Without price history each goods card row counts the items at the card's price, a corrected
// item by the quantity its correction moved (its quantity less the quantity before it), signed
// by its kind; an item at another price is not counted. The quantity in the additional unit is
// the same with no divisor (equal units), and the turnover divided by the divisor datum with one.
TEST_F(GoodsTurnover, TwoUnitReportWithoutPriceHistoryCountsWhatACorrectionMoved) {
    set("sp_ceny", Value(true));
    two_units = true;
    // A purchase kind and a sale kind, moving stock in and out.
    const std::string in = "Tz ", out = "Ts ";
    for (const std::string& k : {in, out})
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(k)},
                         {"oper_kier", Value(k == in ? "z" : "s")},
                         {"magazyn", Value("3")}});
    // A's card in warehouse 1 at 2.00; a purchase of 10 and of 4 at another price, and a sale
    // corrected from 2 to 7.
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (platform::alltrim(db::field_text(sm, "material")) != "A" ||
            db::field_num(sm, "magazyn") != 1 || db::field_text(sm, "filt") != "11")
            continue;
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "cena", Value(2.0));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    struct Item {
        const char* odnosnik;
        std::string kind;
        int day;
        double cena, ilosc, old_iloscp;
    };
    for (const Item& it : {Item{"T2J001", in, 5, 2.0, 10, 0}, Item{"T2J002", in, 6, 3.0, 4, 0},
                           Item{"T2J003", out, 10, 2.0, 7, 2}}) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(it.kind)},
                         {"odnosnik", Value(it.odnosnik)},
                         {"kontrahent", Value(platform::str(0, 6))},
                         {"data_dok", Value(make_date(2024, 3, it.day))},
                         {"aktualny", Value(true)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(it.odnosnik)},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(make_date(2024, 3, it.day))},
                        {"nr_poz", Value("    1")},
                        {"cena", Value(it.cena)},
                        {"ilosc", Value(it.ilosc)},
                        {"old_iloscp", Value(it.old_iloscp)},
                        {"grupa", Value("t")}});
    }
    const auto rows = rows_of(run(make_date(2024, 3, 1), make_date(2024, 3, 31)), "A", 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].cena, 2.0);
    EXPECT_NEAR(rows[0].obrot, 10 - (7 - 2), 1e-9);
    EXPECT_NEAR(rows[0].wart, 10.00, 0.005);
    EXPECT_NEAR(rows[0].obrot2, 5, 1e-9);
    // A divisor datum (number 2) of 4 on A's card: the quantity in the additional unit is the
    // turnover divided by 4.
    const bool opened = db::areas().find("materdod") == nullptr;
    if (opened) {
        ASSERT_TRUE(db::_open_set("MATERDOD", "S"));
    }
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (platform::alltrim(db::field_text(sm, "material")) != "A") continue;
        add("materdod", {{"zaklad", Value("1")},
                         {"id_mater", Value(db::field_text(sm, "id_mater"))},
                         {"nr_pola", Value("   2")},
                         {"typ", Value("N")},
                         {"dlugosc", Value(10)},
                         {"ulamek", Value(0)},
                         {"wartosc", Value("4")}});
    }
    divisor = "   2";
    const auto divided = rows_of(run(make_date(2024, 3, 1), make_date(2024, 3, 31)), "A", 1);
    ASSERT_EQ(divided.size(), 1u);
    EXPECT_NEAR(divided[0].obrot, 5, 1e-9);
    EXPECT_NEAR(divided[0].obrot2, 5.0 / 4, 1e-9);
    if (opened) db::_close_set("MATERDOD");
}

// With price history a service's item carries its quantity on its main item, counted on the
// lot of its price: a sale of 1 of A as a service at 2.00 turns lot 2.00 over by 1 out. Its
// value correction (a discount, the item still 1 as before) moves no quantity: the lot's
// turnover stays -1 and only the value changes.
TEST_F(GoodsTurnover, AValueCorrectionOfAServiceMovesNoQuantityOnItsLot) {
    set("sp_ceny", Value(false));
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Ts ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")}});
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("FV")},
                     {"vat", Value("1")}});
    auto item = [&](const char* odnosnik, const char* kind, int day) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(kind)},
                         {"odnosnik", Value(odnosnik)},
                         {"kontrahent", Value(platform::str(0, 6))},
                         {"data_dok", Value(make_date(2024, 3, day))},
                         {"aktualny", Value(true)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odnosnik)},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(make_date(2024, 3, day))},
                        {"nr_poz", Value("    1")},
                        {"cena", Value(2.0)},
                        {"ilosc", Value(1.0)},
                        {"old_iloscp", Value(1.0)},
                        {"il_analit", Value(0.0)},
                        {"grupa", Value("u")}});
    };
    auto lot_turnover = [&](const std::string& kinds = "") {
        for (const LotRow& r :
             rows_of(run(make_date(2024, 3, 1), make_date(2024, 3, 31), kinds), "A", 1))
            if (r.cena == 2.0) return r.obrot;
        ADD_FAILURE() << "no lot at 2.00";
        return 0.0;
    };
    item("TSU001", "Ts ", 10);
    EXPECT_NEAR(lot_turnover(), -1, 1e-9);
    item("KVU001", "Kv ", 11);
    EXPECT_NEAR(lot_turnover(), -1, 1e-9);
    EXPECT_NEAR(lot_turnover(" Ts  Kv "), -1, 1e-9) << "the kinds chosen on the screen";
}

// Broken off with Esc the two-unit run gives back its work table too.
TEST_F(GoodsTurnover, TwoUnitRunBrokenOffLeavesNoWorkTable) {
    set("sp_ceny", Value(false));
    two_units = true;
    march();
    run(make_date(2024, 3, 1), make_date(2024, 3, 31), "", true);
    EXPECT_FALSE(db::_test_open("analityki"));
    EXPECT_FALSE(platform::fs::file(
        platform::fs::join(db::przeds_path(), platform::fs::nazwa_procesu() + "a.dbf")));
    EXPECT_TRUE(area("pozycje").relations().empty());
    EXPECT_EQ(keys().pending(), 0u);
}

void GoodsTurnover::lots_agree() {
    march();
    struct Period {
        Date from, to;
    };
    for (Period per : {Period{make_date(2024, 3, 1), make_date(2024, 3, 31)},
                       Period{make_date(2024, 3, 6), make_date(2024, 3, 20)},
                       Period{make_date(2024, 3, 11), make_date(2024, 3, 11)},
                       // from a day with a sale: on the first day every document counts
                       Period{make_date(2024, 3, 10), make_date(2024, 3, 12)}}) {
        const auto lines = run(per.from, per.to);
        size_t seen = 0;
        for (const char* mat : {"A", "B"})
            for (int mag : {1, 2})
                for (const LotRow& r : rows_of(lines, mat, mag)) {
                    const Moved m = moved(mat, mag, per.from, per.to, r.cena);
                    EXPECT_DOUBLE_EQ(r.stan, now(mat, mag, "0 ", r.cena)) << mat << mag << r.cena;
                    EXPECT_NEAR(r.obrot, m.quantity, 1e-9) << mat << mag << " " << r.cena;
                    EXPECT_NEAR(r.wart, platform::e_round(m.quantity * r.cena, 2), 0.005);
                    ++seen;
                }
        EXPECT_GE(seen, 3u);
    }
    // Written out: lot 2.50 of A took the purchase of 10 on 5 March and gave 7 to the sale of
    // 10 March over both of A's lots (the older lot 2.00 first).
    const auto march_rows = rows_of(run(make_date(2024, 3, 1), make_date(2024, 3, 31)), "A", 1);
    double total = 0;
    for (const LotRow& r : march_rows) total += r.obrot;
    EXPECT_NEAR(total, moved("A", 1, make_date(2024, 3, 1), make_date(2024, 3, 31)).quantity, 1e-9);
}

// A purchase of 3 000 000 of B at 7.00 on 6 March and two internal issues of 1 000 000 of B on
// 8 and 9 March: from 7 March B's lots in warehouse 1 turn over 2 000 000 less than without
// them, the sum over its lots of the two issues' quantities, held though it is past a lot's
// width; the new lot 7.00 gave what the older lot did not, at its price, and holds the rest.
TEST_F(GoodsTurnover, ALotsTurnoverPastOneItemsQuantityIsHeldWhole) {
    set("sp_ceny", Value(false));
    march();
    const Date from = make_date(2024, 3, 7), to = make_date(2024, 3, 31);
    auto sums = [&](const std::vector<std::string>& lines) {
        LotRow all{};
        for (const LotRow& r : rows_of(lines, "B", 1)) {
            all.obrot += r.obrot;
            all.stan += r.stan;
        }
        return all;
    };
    const LotRow before = sums(run(from, to));
    purchase(make_date(2024, 3, 6), {{"B", 3000000, 7}});
    internal_issue(make_date(2024, 3, 8), {{"B", 1000000, 7}});
    internal_issue(make_date(2024, 3, 9), {{"B", 1000000, 7}});
    const auto lines = run(from, to);
    const LotRow after = sums(lines);
    EXPECT_NEAR(after.obrot, before.obrot - 2000000, 1e-9);
    EXPECT_NEAR(after.stan, before.stan + 1000000, 1e-9);
    LotRow lot{};
    for (const LotRow& r : rows_of(lines, "B", 1))
        if (r.cena == 7) lot = r;
    ASSERT_EQ(lot.cena, 7);
    EXPECT_LE(lot.obrot, -1999990);
    EXPECT_NEAR(lot.wart, lot.obrot * 7, 0.005);
    EXPECT_FALSE(rows_of(lines, "A", 1).empty());
}

// The quantity difference column of a lot row is the lot's stock less its turnover over the
// period, both taken from the tables: from 6 March lot 2.50 of A in warehouse 1 holds what the
// purchase left after the sale and the issue, and its turnover is the sale's and the issue's
// shares of it.
TEST_F(GoodsTurnover, QuantityDifferenceIsTheStockLessTheTurnover) {
    set("sp_ceny", Value(false));
    march();
    extra_columns = {55};
    const Date from = make_date(2024, 3, 6), to = make_date(2024, 3, 31);
    const auto lines = run(from, to);
    size_t seen = 0, moving = 0;
    for (const char* mat : {"A", "B"})
        for (int mag : {1, 2})
            for (const LotRow& r : rows_of(lines, mat, mag)) {
                const double obrot = moved(mat, mag, from, to, r.cena).quantity;
                EXPECT_NEAR(r.obrot2, now(mat, mag, "0 ", r.cena) - obrot, 1e-9)
                    << mat << mag << " " << r.cena;
                ++seen;
                moving += obrot != 0;
            }
    EXPECT_GE(seen, 3u);
    EXPECT_GE(moving, 2u);
}

// The extra print parameters by keys: Space on the first row prints the stocktaking
// differences, on the second only stocktaking documents count on the first day; Esc keeps both.
TEST_F(GoodsTurnover, ExtraParametersByKeysStayAfterEsc) {
    Value roznice(false), all_start(true);
    keys().key(term::K_SPACE).key(term::K_DOWN).key(term::K_SPACE).key(term::K_ESC);
    EXPECT_TRUE(stock::getpardod_obroty(roznice, all_start));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(roznice.as_log());
    EXPECT_FALSE(all_start.as_log());
}

// With price history the goods' additional data of the settings file are columns after the
// report's 57, as many as the whole part of the file's count (2.7: two), which print their
// names; what the file brought does not outlive the run.
TEST_F(GoodsTurnover, GoodsDataColumnsFromTheSettingsFile) {
    set("sp_ceny", Value(false));
    march();
    write_goods_definitions();
    data_columns = 2;
    std::string all;
    for (const std::string& l : run(make_date(2024, 3, 1), make_date(2024, 3, 31))) all += l + "\n";
    EXPECT_NE(all.find("Kolor"), std::string::npos) << all;
    EXPECT_NE(all.find("Rozmiar"), std::string::npos) << all;
    EXPECT_EQ(all.find("Waga"), std::string::npos) << all;
    EXPECT_EQ(mv::find("md_ilosc"), nullptr);
}

// A stocktaking emitted on the 31st counts, with the differences chosen on the extra
// parameters, by its difference line: goods A holds 10 after March (4 + 6 opening, +10 bought,
// -7 sold, -3 issued), 8 are counted, so the month's turnover of A is 0 - 2 = -2. A
// stocktaking whose header is marked as not moving stock counts 0 there, so the month's
// turnover of A is the documents' 0 alone.
TEST_F(GoodsTurnover, StocktakingDifferencesCountUnlessTheDocumentMovesNoStock) {
    set("sp_ceny", Value(false));
    opening_snapshot();
    march();
    stocktaking(make_date(2024, 3, 31), {{"A", 8, 2.5}});
    auto turnover = [&] {
        // "Par. dod.": Space on the first row prints the stocktaking differences.
        keys().key(term::K_F7).key(term::K_SPACE).key(term::K_ESC);
        double total = 0;
        for (const LotRow& r : rows_of(run(make_date(2024, 3, 1), make_date(2024, 3, 31)), "A", 1))
            total += r.obrot;
        return total;
    };
    EXPECT_NEAR(turnover(), -2, 1e-9);
    db::WorkArea& h = area("naglowek");
    {
        db::AreaGuard g(h.number());
        h.go_to(header_of("In "));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(h, "czy_nic", Value(true));
        h.table().flush_record();
        db::_db_unlock(0);
    }
    EXPECT_NEAR(turnover(), 0, 1e-9);
    EXPECT_EQ(keys().pending(), 0u);
}

// Only the chosen kinds count: the purchases alone leave the sales out.
TEST_F(GoodsTurnover, ChosenKindsAlone) {
    set("sp_ceny", Value(false));
    march();
    const auto lines = run(make_date(2024, 3, 1), make_date(2024, 3, 31), " Pz ");
    double total = 0;
    for (const LotRow& r : rows_of(lines, "A", 1)) total += r.obrot;
    EXPECT_NEAR(total, 10, 1e-9);
}

// With all kinds chosen and no document kind left for the branch the report still lists the
// goods: every lot of a card with its stock, and no turnover since no document kind counts.
TEST_F(GoodsTurnover, AllKindsWithoutKindsOfTheBranchStillListsTheGoods) {
    set("sp_ceny", Value(false));
    march();
    // The kinds of the branch are gone.
    by_hand();
    db::WorkArea& d = area("dokument");
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        if (d.table().deleted()) continue;
        ASSERT_TRUE(d.table().lock_record(r));
        d.delete_record();
        d.table().flush_record();
        d.table().unlock_all();
    }
    const auto lines = run(make_date(2024, 3, 1), make_date(2024, 3, 31));
    for (const char* mat : {"A", "B"}) {
        const auto rows = rows_of(lines, mat, 1);
        ASSERT_FALSE(rows.empty()) << mat;
        for (const LotRow& r : rows) {
            EXPECT_DOUBLE_EQ(r.stan, now(mat, 1, "0 ", r.cena)) << mat << " " << r.cena;
            EXPECT_EQ(r.obrot, 0) << mat << " " << r.cena;
            EXPECT_EQ(r.wart, 0) << mat << " " << r.cena;
        }
    }
    EXPECT_EQ(keys().pending(), 0u);
}

// After a run, and after a run broken off with Esc, the shared tables have their orders back,
// no relation stays, and the work table and its index are gone.
TEST_F(GoodsTurnover, TablesAndFilesComeBack) {
    set("sp_ceny", Value(false));
    march();
    db::WorkArea& s = area("stan_mag");
    db::WorkArea& p = area("pozycje");
    db::WorkArea& h = area("naglowek");
    size_t full = 0;
    for (bool break_off : {false, true}) {
        s.set_order(2);
        p.set_order(1);
        h.set_order(2);
        const auto lines = run(make_date(2024, 3, 1), make_date(2024, 3, 31), "", break_off);
        size_t rows = 0;
        for (const char* mat : {"A", "B"})
            for (int mag : {1, 2}) rows += rows_of(lines, mat, mag).size();
        if (!break_off) full = rows;
        // Broken off after the first card: only that card's rows, and the printout closed.
        if (break_off) {
            EXPECT_GT(rows, 0u);
            EXPECT_LT(rows, full);
            ASSERT_FALSE(lines.empty());
        }
        EXPECT_EQ(s.order_number(), 2);
        EXPECT_EQ(p.order_number(), 1);
        EXPECT_EQ(h.order_number(), 2);
        EXPECT_TRUE(s.relations().empty());
        EXPECT_TRUE(p.relations().empty());
        EXPECT_FALSE(db::_test_open("analityki"));
        for (const auto& e :
             std::filesystem::directory_iterator(platform::fs::map_path(db::przeds_path()))) {
            const std::string n = e.path().filename().string();
            EXPECT_EQ(n.find(platform::fs::nazwa_procesu() + "2"), std::string::npos) << n;
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace

namespace {

using namespace report_testing;
namespace tk = platform::tk;
namespace term = platform::term;

// The printed price list: every goods card of the branch with its sale prices as stored, with
// its markup, and its number of lots counted straight from the goods table.
class PriceList : public GoodsTurnover {
  protected:
    // Goods code, warehouse, sale price 1 net, with markup, the number of lots.
    std::vector<std::string> run() {
        std::string s;
        for (int i = 0; i < 45; ++i) s += "  0";  // without accounts and substitutes
        int pos = 0;
        for (int column : {1, 3, 12, 18, 45})
            s.replace((column - 1) * 3, 3, platform::padl(std::to_string(++pos), 3));
        return run(s, 10);  // by remarks: the temporary orders are made
    }
    // The columns of the given captions, in their order, the list in the given order.
    std::vector<std::string> run(const std::vector<std::string>& captions, int order) {
        Value wartosci, typy, naglowki;
        // The catalogue as the run builds it: the account columns with the financial link.
        stock::przyg_cen(wartosci, typy, naglowki, mv::log("p_fk") && mv::log("_wrk_fk"), false,
                         nullptr);
        std::string s;
        for (size_t i = 0; i < naglowki.arr().size(); ++i) s += "  0";
        int pos = 0;
        for (const std::string& c : captions) {
            size_t i = 0;
            while (i < naglowki.arr().size() && naglowki.arr()[i].as_str() != c) ++i;
            EXPECT_LT(i, naglowki.arr().size()) << c;
            if (i < naglowki.arr().size())
                s.replace(i * 3, 3, platform::padl(std::to_string(++pos), 3));
        }
        return run(s, order);
    }
    std::vector<std::string> run(const std::string& columns, int order) {
        tk::GenSettings g;
        g.columns = columns;
        g.order = order;
        EXPECT_TRUE(tk::save_settings("GENERUJ", ".SMC", g));
        keys().key(term::K_F10);
        keys()
            .key(term::K_DOWN)
            .key(term::K_DOWN)
            .key(term::K_ENTER)
            .type("cen.txt")
            .key(term::K_ENTER);
        // A file left by the run before: "Tak" to replacing it.
        if (std::filesystem::exists(dir + "/cen.txt")) keys().key('T');
        stock::new_cen();
        EXPECT_EQ(keys().pending(), 0u);
        std::string text;
        platform::fs::readfile(dir + "/cen.txt", text);
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(PriceList, PricesAndLotsOfEveryCard) {
    set("sp_ceny", Value(false));
    march();
    db::WorkArea& sm = area("stan_mag");
    // Stored net prices and a markup on the cards of warehouse 1.
    std::map<std::string, int> lots;
    size_t cards = 0;
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        const std::string mat = platform::alltrim(db::field_text(sm, "material"));
        if (db::field_text(sm, "filt") == "0 ") {
            ++lots[mat + " " + std::to_string(static_cast<int>(db::field_num(sm, "magazyn")))];
            continue;
        }
        ++cards;
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "cena1", Value(mat == "A" ? 10.0 : 4.0));
        db::put_field(sm, "czy_brut", Value(false));
        db::put_field(sm, "narzut", Value(25.0));
        db::put_field(sm, "waluta", Value("   "));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    const int orders_before = sm.order_count();
    const auto lines = run();
    size_t rows = 0;
    for (const std::string& l : lines) {
        std::istringstream in(l);
        std::string m;
        int mag = 0;
        double net = 0, marked = 0, n = 0;
        if (!(in >> m >> mag >> net >> marked >> n) || (m != "A" && m != "B")) continue;
        const double stored = m == "A" ? 10.0 : 4.0;
        EXPECT_DOUBLE_EQ(net, stored) << l;
        EXPECT_DOUBLE_EQ(marked, platform::e_round(stored * 1.25, 2)) << l;
        EXPECT_DOUBLE_EQ(n, lots[m + " " + std::to_string(mag)]) << l;
        ++rows;
    }
    EXPECT_EQ(rows, cards);
    EXPECT_GE(rows, 3u);
    // Listed by remarks over the temporary orders, whose files are gone afterwards.
    for (const auto& e :
         std::filesystem::directory_iterator(platform::fs::map_path(db::przeds_path()))) {
        const std::string n = e.path().filename().string();
        EXPECT_EQ(n.find(platform::fs::nazwa_procesu() + "Z"), std::string::npos) << n;
        EXPECT_EQ(n.find(platform::fs::nazwa_procesu() + "Y"), std::string::npos) << n;
    }
    EXPECT_EQ(sm.order_count(), orders_before);
}

// The row routine of the price list with goods groups chosen: a card of a chosen group gets
// its row data, a card in none of them is left out ("T") and the row data stay those of the
// row before; with no group chosen every card passes.
TEST_F(PriceList, ChosenGroupsLeaveOutTheOtherGoods) {
    set("sp_ceny", Value(false));
    march();
    ASSERT_TRUE(db::_open_set("MATGRUPY", "S"));
    const uint32_t m = add("matgrupy", {{"przeds", Value("0001")},
                                        {"zaklad", Value("1")},
                                        {"grupa", Value("G1")},
                                        {"material", Value("A")}});
    // The group choice as the group browser writes it: each chosen group number after a "|".
    area("matgrupy").go_to(m);
    const std::string chosen = "|" + db::field_text(area("matgrupy"), "grupa");
    db::WorkArea& sm = area("stan_mag");
    uint32_t a = 0, b = 0;
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (db::field_text(sm, "filt") != "11") continue;
        const std::string mat = platform::alltrim(db::field_text(sm, "material"));
        if (mat != "A" && mat != "B") continue;
        (mat == "A" ? a : b) = r;
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "cena1", Value(mat == "A" ? 10.0 : 4.0));
        db::put_field(sm, "czy_brut", Value(false));
        db::put_field(sm, "waluta", Value("   "));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_TRUE(a && b);
    {
        mv::PrivateScope scope;
        scope.declare("r_gr_towar", Value(chosen));
        for (const char* n : {"_cena_1", "_cena_2", "_cena_3", "_cena_1b", "_cena_2b", "_cena_3b",
                              "_ncena_1", "_ncena_2", "_ncena_3", "_ncena_1b", "_ncena_2b",
                              "_ncena_3b", "_waga_net", "_waga_brut", "nIlAnalit"})
            scope.declare(n, Value(0));
        scope.declare("_vat", Value("  "));
        sm.go_to(a);
        EXPECT_FALSE(stock::daj_dan_c().is_char());
        EXPECT_DOUBLE_EQ(mv::num("_cena_1"), 10.0);
        sm.go_to(b);
        EXPECT_EQ(stock::daj_dan_c().as_str(), "T");
        EXPECT_DOUBLE_EQ(mv::num("_cena_1"), 10.0);
        mv::assign("r_gr_towar", Value(""));
        EXPECT_FALSE(stock::daj_dan_c().is_char());
        EXPECT_DOUBLE_EQ(mv::num("_cena_1"), 4.0);
    }
    db::_close_set("MATGRUPY");
}

// With substitutes in use each goods card is printed as a row of its own and its substitutes
// of the same branch and purchase price under it, each with the substitute's columns alone.
TEST_F(PriceList, SubstitutesArePrintedUnderTheirCardsOwnRow) {
    set("sp_ceny", Value(false));
    set("sp_zamien", Value(2));
    march();
    db::WorkArea& sm = area("stan_mag");
    double price_a = -1;  // card A of warehouse 1
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (db::field_text(sm, "filt") == "11" &&
            platform::alltrim(db::field_text(sm, "material")) == "A" &&
            db::field_num(sm, "magazyn") == 1)
            price_a = db::field_num(sm, "cena");
    }
    ASSERT_GE(price_a, 0);
    ASSERT_TRUE(db::_open_set("ZAMIEN", "S"));
    struct Sub {
        const char *zaklad, *zamiennik;
        double cena;
        const char* uwagi;
    };
    for (const Sub& z : {Sub{"1", "C", price_a, "drugi"}, Sub{"1", "B", price_a, "pierwszy"},
                         Sub{"2", "D", price_a, "obcy"}, Sub{"1", "E", price_a + 1, "inna"}})
        add("zamien", {{"zaklad", Value(z.zaklad)},
                       {"material", Value("A")},
                       {"cena", Value(z.cena)},
                       {"magazyn", Value(1)},
                       {"zamiennik", Value(z.zamiennik)},
                       {"mag_zam", Value(1)},
                       {"uwagi", Value(z.uwagi)}});
    db::_close_set("ZAMIEN");
    const auto lines =
        run({"Skro`t towaru", "Numer magazynu", "Skro`t zamiennika", "Uwagi zamiennika"}, 3);
    std::vector<std::string> rows;
    bool in_body = false;
    for (const std::string& l : lines) {
        if (l.rfind("-------------", 0) == 0) {
            in_body = true;
            continue;
        }
        if (!in_body || platform::alltrim(l).empty()) continue;
        if (l.find("ZELMORAN") != std::string::npos) break;
        std::istringstream in(l);
        std::string row, w;
        while (in >> w) row += (row.empty() ? "" : " ") + w;
        // A substitute row leaves the card's columns blank.
        rows.push_back((l[0] == ' ' ? "  " : "") + row);
    }
    const auto a1 = std::find(rows.begin(), rows.end(), "A 1");
    ASSERT_NE(a1, rows.end()) << ::testing::PrintToString(rows);
    ASSERT_GE(rows.end() - a1, 3) << ::testing::PrintToString(rows);
    EXPECT_EQ(*(a1 + 1), "  B pierwszy");
    EXPECT_EQ(*(a1 + 2), "  C drugi");
    // Every other row is a card's own row with no substitute.
    size_t cards = 0;
    for (const std::string& r : rows) {
        if (r[0] == ' ') continue;
        ++cards;
        std::istringstream in(r);
        std::string m, rest;
        int mag = 0;
        EXPECT_TRUE(in >> m >> mag) << r;
        EXPECT_FALSE(in >> rest) << r;
    }
    EXPECT_EQ(rows.size(), cards + 2) << ::testing::PrintToString(rows);
    EXPECT_GE(cards, 3u);
}

// The printed headings name every column whole: a caption wider than its column goes on over
// the heading lines under it, so that the six sale prices can be told apart.
TEST_F(PriceList, HeadingsNameEachPriceColumnWhole) {
    set("sp_ceny", Value(false));
    march();
    const std::vector<std::string> captions = {"Skro`t towaru",
                                               "Stawka podatku VAT",
                                               "Cena sprzedax`y 1 NETTO",
                                               "Cena sprzedax`y 2 NETTO",
                                               "Cena sprzedax`y 3 NETTO",
                                               "Cena sprzedax`y 1 BRUTTO",
                                               "Cena sprzedax`y 2 BRUTTO",
                                               "Cena sprzedax`y 3 BRUTTO",
                                               "Cena sp. 1 NETTO z narzutem"};
    const auto lines = run(captions, 3);
    // The title, the heading lines, then the rule of the first page.
    size_t rule = 0;
    while (rule < lines.size() && lines[rule].rfind("-------------", 0) != 0) ++rule;
    ASSERT_LT(rule, lines.size());
    ASSERT_GE(rule, 2u);
    std::string ruled = lines[rule];
    if (!ruled.empty() && ruled.back() == '\r') ruled.pop_back();
    // Each column's span is one run of dashes; its heading is the words above it, line by line.
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t at = 0; at < ruled.size();) {
        const size_t from = ruled.find('-', at);
        if (from == std::string::npos) break;
        size_t to = ruled.find(' ', from);
        if (to == std::string::npos) to = ruled.size();
        spans.push_back({from, to - from});
        at = to;
    }
    ASSERT_EQ(spans.size(), captions.size()) << ruled;
    // The Polish letters aside (the file's code page), as the captions read.
    auto plain = [](std::string t) {
        std::string out;
        for (size_t i = 0; i < t.size(); ++i) {
            if (i + 1 < t.size() && t[i + 1] == '`') {
                ++i;  // a letter and its mark: one Polish letter
                continue;
            }
            if (static_cast<unsigned char>(t[i]) < 0x80 && t[i] != '\r') out += t[i];
        }
        std::istringstream in(out);
        std::string w, joined;
        while (in >> w) joined += (joined.empty() ? "" : " ") + w;
        return joined;
    };
    for (size_t k = 0; k < spans.size(); ++k) {
        std::string heading;
        for (size_t l = 1; l < rule; ++l)
            if (lines[l].size() > spans[k].first)
                heading += " " + lines[l].substr(spans[k].first, spans[k].second);
        EXPECT_EQ(plain(heading), plain(captions[k])) << k;
    }
}

// With the financial link each goods card's account assignments of the working year are
// printed under it, their percentage with its two stored decimals (33.33, not 33).
TEST_F(PriceList, AccountAssignmentsUnderTheCardWithTheirPercent) {
    set("sp_ceny", Value(false));
    set("p_fk", Value(true));
    set("_wrk_fk", Value(true));
    march();
    ASSERT_TRUE(db::_open_set("MATKONTA", "S"));
    int y = 0, m = 0, d = 0;
    platform::split_date(mv::value("pik_data").date(), y, m, d);
    struct Acc {
        int rok;
        const char* konto;
        double procent;
    };
    for (const Acc& a : {Acc{y, "731-1", 33.33}, Acc{y, "731-2", 66.67}, Acc{y - 1, "731-9", 100}})
        add("matkonta", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"rok", Value(std::to_string(a.rok))},
                         {"klucz", Value(platform::padr("A", 13) + "  1")},
                         {"konto", Value(a.konto)},
                         {"operacja", Value("s")},
                         {"strona", Value("m")},
                         {"kod_kwoty", Value(1)},
                         {"procent", Value(a.procent)}});
    db::_close_set("MATKONTA");
    const auto lines = run({"Skro`t towaru", "Numer magazynu", "Numer konta", "Procent"}, 3);
    std::vector<std::string> rows;
    bool in_body = false;
    for (const std::string& l : lines) {
        if (l.rfind("-------------", 0) == 0) {
            in_body = true;
            continue;
        }
        if (!in_body || platform::alltrim(l).empty()) continue;
        if (l.find("ZELMORAN") != std::string::npos) break;
        std::istringstream in(l);
        std::string row, w;
        while (in >> w) row += (row.empty() ? "" : " ") + w;
        rows.push_back((l[0] == ' ' ? "  " : "") + row);
    }
    const auto a1 = std::find(rows.begin(), rows.end(), "A 1");
    ASSERT_NE(a1, rows.end()) << ::testing::PrintToString(rows);
    ASSERT_GE(rows.end() - a1, 3) << ::testing::PrintToString(rows);
    EXPECT_EQ(*(a1 + 1), "  731-1 33.33");
    EXPECT_EQ(*(a1 + 2), "  731-2 66.67");
    if (rows.end() - a1 > 3) {
        EXPECT_EQ((a1 + 3)->rfind("  ", 0), std::string::npos) << *(a1 + 3);  // last year's not
    }
}

// The goods type column prints the type's name as the screens show it, its Polish letters
// converted, never the stored marks ("Material`").
TEST_F(PriceList, GoodsTypeNamesArePrintedWithTheirPolishLetters) {
    set("sp_ceny", Value(false));
    march();
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (db::field_text(sm, "filt") != "11") continue;
        const std::string mat = platform::alltrim(db::field_text(sm, "material"));
        if (mat != "A" && mat != "B") continue;
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "grupa", Value(mat == "A" ? "m" : "w"));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    const auto lines = run(std::vector<std::string>{"Skro`t towaru", "Grupa"}, 3);
    size_t rows = 0;
    for (const std::string& l : lines) {
        std::istringstream in(l);
        std::string m;
        if (!(in >> m) || (m != "A" && m != "B")) continue;
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest.back() == '\r') rest.pop_back();
        const std::string want = platform::text::_p(m == "A" ? "Material`" : "Wyro`b g.");
        EXPECT_EQ(platform::alltrim(rest), want) << l;
        ++rows;
    }
    EXPECT_GE(rows, 2u);
}

// The twelve sale prices of a row, each in its own column: prices 1 to 3 net, gross, net with
// the card's markup, gross with it. Net 10, 20, 30 at 23 percent with a markup of 10 percent.
TEST_F(PriceList, TwelveSalePricesEachInItsColumn) {
    set("sp_ceny", Value(false));
    set("p_vat", Value(true));
    march();
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (db::field_text(sm, "filt") != "11") continue;
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "cena1", Value(10.0));
        db::put_field(sm, "cena2", Value(20.0));
        db::put_field(sm, "cena3", Value(30.0));
        db::put_field(sm, "vat_symbol", Value("S"));
        db::put_field(sm, "czy_brut", Value(false));
        db::put_field(sm, "narzut", Value(10.0));
        db::put_field(sm, "waluta", Value("   "));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    std::vector<std::string> captions = {"Skro`t towaru"};
    for (const char* kind : {"NETTO", "BRUTTO"})
        for (int n = 1; n <= 3; ++n)
            captions.push_back("Cena sprzedax`y " + std::to_string(n) + " " + kind);
    for (const char* kind : {"NETTO", "BRUTTO"})
        for (int n = 1; n <= 3; ++n)
            captions.push_back("Cena sp. " + std::to_string(n) + " " + kind + " z narzutem");
    const std::vector<double> want = {10.00, 20.00, 30.00, 12.30, 24.60, 36.90,
                                      11.00, 22.00, 33.00, 13.53, 27.06, 40.59};
    size_t rows = 0;
    for (const std::string& l : run(captions, 3)) {
        std::istringstream in(l);
        std::string m;
        if (!(in >> m) || (m != "A" && m != "B")) continue;
        std::vector<double> got;
        for (double v; in >> v;) got.push_back(v);
        EXPECT_EQ(got, want) << l;
        ++rows;
    }
    EXPECT_GE(rows, 2u);
}

// The report sale price converts only a card priced in its foreign currency (aktualny): a card
// carrying a currency symbol but priced in zloty keeps its price whatever rate is passed.
TEST_F(PriceList, TheRateAppliesOnlyToACardPricedInItsCurrency) {
    set("sp_ceny", Value(false));
    march();
    db::WorkArea& sm = area("stan_mag");
    sm.go_top();
    while (!sm.eof() && db::field_text(sm, "filt") != "11") sm.skip(1);
    ASSERT_FALSE(sm.eof());
    struct Case {
        const char* waluta;
        bool aktualny;
        double kurs, want;
    };
    for (const Case& c : {Case{"EUR", true, 4.5, 45}, Case{"EUR", true, 0, 0},
                          Case{"EUR", false, 4.5, 10}, Case{"   ", false, 4.5, 10},
                          Case{"PLN", true, 4.5, 10}, Case{"EUR", true, 4.3217, 43.22}}) {
        SCOPED_TRACE(std::string(c.waluta) + (c.aktualny ? " priced in it" : " in zloty"));
        {
            db::AreaGuard g(sm.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(sm, "cena1", Value(10.0));
            db::put_field(sm, "czy_brut", Value(false));
            db::put_field(sm, "waluta", Value(c.waluta));
            db::put_field(sm, "aktualny", Value(c.aktualny));
            sm.table().flush_record();
            db::_db_unlock(0);
        }
        EXPECT_DOUBLE_EQ(stock::daj_cenke("n", false, "1", c.kurs), c.want);
    }
}

// The six prices of a card read at once are the six the report price gives one by one, net
// 1-3 then gross 1-3, whether the card is priced gross or net, for a VAT payer or not, in zloty
// or in its currency.
TEST_F(PriceList, TheSixPricesAtOnceAreTheReportPrices) {
    set("sp_ceny", Value(false));
    march();
    db::WorkArea& sm = area("stan_mag");
    sm.go_top();
    while (!sm.eof() && db::field_text(sm, "filt") != "11") sm.skip(1);
    ASSERT_FALSE(sm.eof());
    constexpr double kAny = -1;  // the price one by one is the only check
    struct Case {
        bool czy_brut, p_vat;
        const char* waluta;
        double kurs, net1, gross1;
    };
    for (const Case& c :
         {Case{false, true, "   ", 0, 10.07, 12.39}, Case{true, true, "   ", 0, kAny, 10.07},
          Case{false, false, "   ", 0, 10.07, 10.07}, Case{true, false, "   ", 0, 10.07, 10.07},
          Case{true, true, "EUR", 4.3217, kAny, 43.52}, Case{false, true, "EUR", 0, 0, 0}}) {
        SCOPED_TRACE(std::string(c.czy_brut ? "gross" : "net") + (c.p_vat ? " payer " : " ") +
                     c.waluta);
        set("p_vat", Value(c.p_vat));
        {
            db::AreaGuard g(sm.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(sm, "cena1", Value(10.07));
            db::put_field(sm, "cena2", Value(20.13));
            db::put_field(sm, "cena3", Value(33.33));
            db::put_field(sm, "vat_symbol", Value("S"));
            db::put_field(sm, "czy_brut", Value(c.czy_brut));
            db::put_field(sm, "waluta", Value(c.waluta));
            db::put_field(sm, "aktualny", Value(true));
            sm.table().flush_record();
            db::_db_unlock(0);
        }
        double six[6];
        stock::daj_cenki(c.kurs, six);
        const char* rodzaj[] = {"n", "n", "n", "b", "b", "b"};
        const char* sp[] = {"1", "2", "3", "1", "2", "3"};
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(six[i], stock::daj_cenke(rodzaj[i], false, sp[i], c.kurs)) << i;
        if (c.net1 != kAny) {
            EXPECT_DOUBLE_EQ(six[0], c.net1);
        }
        EXPECT_DOUBLE_EQ(six[3], c.gross1);
    }
}

}  // namespace

namespace {

using namespace report_testing;

// The turnover catalogues: 56 columns without price history ("Grupa towarowa" 52nd, the stock
// and turnover columns on the card rows), 57 with it (on the lot rows), 39 in two units; the
// GTU mark's bars turned into commas, the goods code as character codes.
TEST_F(StockReports, TurnoverCataloguesByRegisterMode) {
    struct Case {
        bool sp_ceny, two_units;
        size_t count;
        int group_column;
        char lot_digit;
    };
    for (const Case c : {Case{true, false, 56, 52, '1'}, Case{false, false, 57, 53, '0'},
                         Case{true, true, 39, 37, '1'}, Case{false, true, 39, 37, '0'}}) {
        set("sp_ceny", Value(c.sp_ceny));
        mv::PrivateScope scope;
        scope.declare("aDodDane", Value::array());
        Value w, t, n;
        if (c.two_units)
            stock::przyg_o2j(w, t, n);
        else
            stock::przyg_obroty(w, t, n);
        ASSERT_EQ(n.arr().size(), c.count) << c.sp_ceny << c.two_units;
        EXPECT_EQ(n.arr()[static_cast<size_t>(c.group_column - 1)].str(), "Grupa towarowa");
        for (int col : {5, 9, 14, 15})
            EXPECT_EQ(t.arr()[static_cast<size_t>(col - 1)].str()[0], c.lot_digit) << col;
        if (c.two_units) {
            EXPECT_EQ(n.arr()[38].str(), "Ilos`c` wg dodatkowej jedn. miary");
            continue;
        }
        // The goods code and the GTU mark of a card, through their columns.
        db::WorkArea& sm = area("stan_mag");
        sm.go_top();
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "material", Value("AB"));
        db::put_field(sm, "oz_tow_gtu", Value("1|"));
        const size_t last = c.count - 1;
        EXPECT_EQ(platform::expr::eval_block(w.arr()[last]).str(), "1,");
        EXPECT_EQ(platform::expr::eval_block(w.arr()[last - 1]).str(),
                  "065066" + std::string(33, ' '));
        db::_db_unlock(0);
    }
}

}  // namespace

namespace {

using namespace report_testing;

// The goods by their turnover: each card's March receipts, issues and turnover, gathered into
// the work table, agree with the documents' own quantities; the issue percentage is the issues
// against the card's stock.
TEST_F(StockReports, StagnantGatheringAgreesWithTheDocuments) {
    set("sp_ceny", Value(false));
    march();
    mv::PrivateScope scope;
    stock::declare_stagnant_rows(scope);
    for (auto [n, v] : {std::pair<const char*, Value>{"r_rodz_dat", Value("M")},
                        {"r_okres", Value("202403")},
                        {"r_dok_string", Value("")},
                        {"r_skrot", Value(std::string(10, ' '))},
                        {"r_skrot_pl", Value(std::string(10, ' '))},
                        {"r_tow_mag", Value(true)}})
        scope.declare(n, v);
    ASSERT_TRUE(stock::zrob_b_obr());
    const stock::KindTable kinds = stock::stagnant_kinds("");
    db::WorkArea& sm = area("stan_mag");
    db::WorkArea& p = area("pozycje");
    db::WorkArea& h = area("naglowek");
    // As the report sets them: the headers by reference, each item related to its header.
    h.set_order(3);
    p.clear_relations();
    p.set_relation(h.number(), "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        if (db::field_text(sm, "filt") != "11") continue;
        stock::daj_dane_0(kinds);
        EXPECT_TRUE(stock::daj_dane_stagn().is_nil());
        const std::string mat = platform::alltrim(db::field_text(sm, "material"));
        const int mag = static_cast<int>(db::field_num(sm, "magazyn"));
        const Moved m = moved(mat.c_str(), mag, make_date(2024, 3, 1), make_date(2024, 3, 31));
        EXPECT_NEAR(mv::num("_obrot_il"), m.quantity, 1e-9) << mat << mag;
        const double stock = db::field_num(sm, "ilosc");
        EXPECT_DOUBLE_EQ(mv::num("_stagnacja"),
                         stock > 0 ? platform::e_round(100 * mv::num("_rozch_il") / stock, 2) : 100)
            << mat << mag;
    }
    p.clear_relations();
    // The work table holds one row per card, with the same turnover.
    db::WorkArea& o = area("obroty");
    size_t rows = 0;
    for (o.go_top(); !o.eof(); o.skip(1)) {
        const std::string mat = platform::alltrim(db::field_text(o, "material"));
        const int mag = static_cast<int>(db::field_num(o, "magazyn"));
        EXPECT_NEAR(db::field_num(o, "obrot_il"),
                    moved(mat.c_str(), mag, make_date(2024, 3, 1), make_date(2024, 3, 31)).quantity,
                    1e-9)
            << mat << mag;
        ++rows;
    }
    EXPECT_GE(rows, 3u);
    db::_close_only("obroty");
}

}  // namespace

namespace {

using namespace report_testing;
namespace term = platform::term;

// The menu entry reaches the selection generator; leaving it gives back the work table.
TEST_F(StockReports, StagnantEntryReachesTheGeneratorAndCleansUp) {
    set("sp_ceny", Value(false));
    march();
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    keys.key(term::K_ESC);
    EXPECT_TRUE(stock::stagnacyjne());
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_FALSE(db::_test_open("obroty"));
    EXPECT_TRUE(area("pozycje").relations().empty());
}

// After a run the generator's screen comes back: a second F10 finds the earlier results and
// asks whether to compute again, the answer no preselected; no keeps the results and runs
// nothing.
TEST_F(StockReports, StagnantSecondRunAsksBeforeTheResultsAreLost) {
    set("sp_ceny", Value(false));
    march();
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    auto rows = [] {
        db::WorkArea* o = db::areas().find("obroty");
        return o ? o->table().record_count() : 0u;
    };
    uint32_t gathered = 0, kept = 0;
    std::string back, asked;
    keys.key(term::K_F10).key(term::K_DOWN).key(term::K_ENTER).key(term::K_ENTER);
    // The printout's screen: left without printing.
    keys.action([&] { gathered = rows(); }).key(term::K_ESC);
    keys.action([&] { back = term::screen_text(); }).key(term::K_F10);
    // The preselected answer: no.
    keys.action([&] { asked = term::screen_text(); }).key(term::K_ENTER);
    keys.action([&] { kept = rows(); }).key(term::K_ESC);
    EXPECT_TRUE(stock::stagnacyjne());
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_GT(gathered, 0u);
    EXPECT_EQ(kept, gathered);
    EXPECT_NE(back.find("Generowanie zestawienia towarów wg obrotu"), std::string::npos) << back;
    for (const char* line :
         {"Chcesz ponownie wykonać obliczenia?", "W bazie tymczasowej są już wyniki obliczeń.",
          "Ponowne uruchomienie opcji WYKONAJ spowoduje", "utratę tych danych!"})
        EXPECT_NE(asked.find(line), std::string::npos) << line << "\n" << asked;
    EXPECT_FALSE(db::_test_open("obroty"));
}

// The extra-parameters screen: the payer's choice works on the payer's own text, so the next
// customer choice starts again from the customer's text; the customer and payer codes stay
// apart, and option 13 writes back both.
std::vector<std::string> g_choice_texts;
bool choose_inny(int, int, Value& tekst, const Value&, const Value&, const Value&, Value* end_30,
                 Value*) {
    g_choice_texts.push_back(platform::alltrim(tekst.as_str()));
    if (g_choice_texts.size() > 1) return false;  // the second choice given up
    mv::assign("_kontrahent", Value("    77"));
    mv::assign("_skrot", Value(platform::padr("INNY", 10)));
    tekst = Value("INNY");
    if (end_30) *end_30 = Value(platform::padr("INNY", 30));
    return true;
}

TEST_F(StockReports, StagnantPayerChoiceKeepsTheCustomersText) {
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    struct Restore {
        ~Restore() { stock::above::wyb_kontrah.install(&sales::wyb_kontrah); }
    } restore;
    stock::above::wyb_kontrah.install(&choose_inny);
    g_choice_texts.clear();
    Value tytul("Tytul"), kinds(""), kontrah("    12"), skrot(platform::padr("KLIENT", 10)),
        platnik("    34"), skrot_pl(platform::padr("PLATNIK", 10)), tow_mag(true);
    // Payer (option 5) chosen: the cursor goes to the kind (7); up twice to the customer (3),
    // given up; down to the exit option (13) through 5, 7, 9.
    keys.key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys.key(term::K_UP).key(term::K_UP).key(term::K_ENTER);
    keys.key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN);
    keys.key(term::K_ENTER);
    EXPECT_TRUE(stock::par_dod(tytul, kinds, kontrah, skrot, platnik, skrot_pl, tow_mag));
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_EQ(g_choice_texts, (std::vector<std::string>{"PLATNIK", "KLIENT"}));
    EXPECT_EQ(kontrah.as_str(), "    12");
    EXPECT_EQ(platform::alltrim(skrot.as_str()), "KLIENT");
    EXPECT_EQ(platnik.as_str(), "    77");
    EXPECT_EQ(platform::alltrim(skrot_pl.as_str()), "INNY");
}

// The kind-of-turnover menu (row 13, column 44: its items on rows 14 and 15) opens on
// "Ogółem" when no kinds are chosen and on "Według symbolu dokumentu" when some are.
TEST_F(StockReports, StagnantKindMenuPreselectsByTheChosenKinds) {
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    auto attrs_with = [&](const char* chosen) {
        Value tytul("Tytul"), kinds(chosen), kontrah("     0"), skrot(std::string(10, ' ')),
            platnik("     0"), skrot_pl(std::string(10, ' ')), tow_mag(true);
        std::pair<uint8_t, uint8_t> seen{};
        keys.key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
        keys.action([&] {
                seen = {term::cell_at(14, 50).attr, term::cell_at(15, 50).attr};
            })
            .key(term::K_ESC);
        keys.key(term::K_ESC);
        EXPECT_TRUE(stock::par_dod(tytul, kinds, kontrah, skrot, platnik, skrot_pl, tow_mag));
        EXPECT_EQ(keys.pending(), 0u);
        EXPECT_EQ(kinds.as_str(), chosen);  // Esc changes nothing
        return seen;
    };
    const auto none = attrs_with("");
    ASSERT_NE(none.first, none.second);
    const auto some = attrs_with("FV ;");
    EXPECT_EQ(some.first, none.second);  // "Ogółem" plain
    EXPECT_EQ(some.second, none.first);  // the chosen-kinds item highlighted
}

// The report's parameters set at one call come back at the next: the generator keeps them.
TEST_F(StockReports, StagnantParametersAreKeptFromOneCallToTheNext) {
    set("sp_ceny", Value(false));
    march();
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    keys.action([] { mv::assign("r_tyt_zest", Value("Towary lezace")); }).key(term::K_ESC);
    EXPECT_TRUE(stock::stagnacyjne());
    std::string seen;
    keys.action([&] { seen = mv::text("r_tyt_zest"); }).key(term::K_ESC);
    EXPECT_TRUE(stock::stagnacyjne());
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_EQ(platform::alltrim(seen), "Towary lezace");
}

}  // namespace

namespace {

using namespace report_testing;
namespace term = platform::term;

// A printed goods item is deleted through the goods register's own deletion when the operator
// asked for it: its card goes, and the row says so; without the request nothing is deleted.
TEST_F(StockReports, StagnantRowDeletesThroughTheGoodsDeletion) {
    set("sp_ceny", Value(false));
    march();
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    db::WorkArea& sm = area("stan_mag");
    auto find_card = [&](const char* mat, int mag) {
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            if (!sm.table().deleted() && platform::alltrim(db::field_text(sm, "material")) == mat &&
                db::field_num(sm, "magazyn") == mag && db::field_text(sm, "filt") == "11")
                return r;
        }
        return 0u;
    };
    // The tables the report opens for its run.
    ASSERT_TRUE(
        db::_open_set("ZAMIEN | WALUTY | KONTRAHE | SKLADNIK | GRUPY | MATGRUPY", "SSSSSS"));
    mv::PrivateScope scope;
    scope.declare("skasowany", Value(platform::padr("Istnieje", 15)));
    scope.declare("opis_dzial", Value(platform::padr("Istnieje w magazynie", 40)));
    scope.declare("usuwac_tow", Value(false));
    const uint32_t b2 = find_card("B", 2);
    ASSERT_NE(b2, 0u);
    stock::usuwanie();
    EXPECT_NE(find_card("B", 2), 0u);
    EXPECT_EQ(platform::alltrim(mv::text("skasowany")), "Istnieje");
    // Asked for, a goods item still holding stock stays with its card and lots: B in
    // warehouse 2 holds the 2 moved there on 12 March. The row says what it holds.
    mv::assign("usuwac_tow", Value(true));
    auto lot_qty = [&](const char* mat, int mag) {
        double q = 0;
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            if (!sm.table().deleted() && platform::alltrim(db::field_text(sm, "material")) == mat &&
                db::field_num(sm, "magazyn") == mag && db::field_text(sm, "filt") == "0 ")
                q += db::field_num(sm, "ilosc");
        }
        return q;
    };
    sm.go_to(b2);
    stock::usuwanie();
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_EQ(find_card("B", 2), b2);
    EXPECT_DOUBLE_EQ(lot_qty("B", 2), 2);
    EXPECT_EQ(platform::alltrim(mv::text("skasowany")), "Nie skasowany");
    EXPECT_EQ(platform::alltrim(mv::text("opis_dzial")),
              platform::text::_p("Na stanie 2.000, nie usunie`ty"));
    // Moved back, it holds nothing: the goods deletion runs unattended, without its question
    // for goods used on documents, and the row tells what happened.
    move(make_date(2024, 3, 26), {{"B", 2, 5, 2, 1}});
    ASSERT_DOUBLE_EQ(lot_qty("B", 2), 0);
    sm.go_to(find_card("B", 2));
    stock::usuwanie();
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_EQ(find_card("B", 2), 0u);
    EXPECT_EQ(platform::alltrim(mv::text("skasowany")), "Skasowany");
    EXPECT_EQ(platform::alltrim(mv::text("opis_dzial")),
              platform::text::_p("Usunie`ty wykorzystany w dokumentach"));
    EXPECT_NE(find_card("B", 1), 0u);  // the same goods item in another warehouse stays
    // A component of a recipe stays, without a message window; the row says why.
    add("skladnik", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"skladniki", Value("         7")},
                     {"material", Value("A")},
                     {"magazyn", Value(1)}});
    const uint32_t a1 = find_card("A", 1);
    ASSERT_NE(a1, 0u);
    sm.go_to(a1);
    stock::usuwanie();
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_EQ(find_card("A", 1), a1);
    EXPECT_EQ(platform::alltrim(mv::text("skasowany")), "Nie skasowany");
    EXPECT_EQ(platform::alltrim(mv::text("opis_dzial")), platform::text::_p("Skl`adnik receptury"));
    // A recipe product is asked about by its code and warehouse (the printout runs to a device,
    // the card is not on the screen); declined, it stays.
    const uint32_t b1 = find_card("B", 1);
    ASSERT_NE(b1, 0u);
    {
        db::AreaGuard g(sm.number());
        sm.go_to(b1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(sm, "typ_rec", Value(1));
        db::put_field(sm, "skladniki", Value("         8"));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    add("skladnik", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"skladniki", Value("         8")},
                     {"material", Value("ZZ")},
                     {"magazyn", Value(1)}});
    std::string asked;
    keys.action([&] { asked = term::screen_text(); }).key('N');
    sm.go_to(b1);
    stock::usuwanie();
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_EQ(find_card("B", 1), b1);
    EXPECT_NE(asked.find("Towar B w mag. 1 jest recepturą."), std::string::npos) << asked;
    EXPECT_EQ(platform::alltrim(mv::text("opis_dzial")), "Receptura");
}

}  // namespace

// The deposit document made from an invoice: its main item copies the invoice's 2 deposit
// crates of A (marked for the deposit document) and the two headers name each other. The
// invoice's own packaging item issued the crates; the copy moves nothing: A's turnover over
// March is the 2 issued, not 4.
TEST_F(GoodsTurnover, ADepositDocumentsCopiesOfAnInvoicesCratesAreNoTurnover) {
    set("sp_ceny", Value(false));
    opening_snapshot();
    deposit_kind();
    invoice_with_deposit_document("Kp ");
    double total = 0;
    for (const LotRow& r : rows_of(run(make_date(2024, 3, 1), make_date(2024, 3, 31)), "A", 1))
        total += r.obrot;
    EXPECT_NEAR(total, -2, 1e-9);
}
