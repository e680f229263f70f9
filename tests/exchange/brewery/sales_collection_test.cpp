// The brewery's sales report over documents saved as the program saves them: an invoice and a
// return against it, both through the sales save, collected by the report run into its three
// files (every column of every row checked), the return's totals and item rows negated against
// the invoice's; a customer outside the stored selection, a goods item outside the brewery's
// groups and a kind not chosen giving no row; a return whose invoice is gone stopping the run
// with its message and no file; the brewery type of each kind.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "exchange/brewery/csv_files.h"
#include "exchange/brewery/error_log.h"
#include "exchange/brewery/sales_report.h"
#include "exchange/brewery/settings.h"
#include "exchange/brewery/settings_sets.h"
#include "exchange/exchange.h"
#include "platform/core/memfile.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/suite/schema.h"
#include "platform/suite/vxml_conversion.h"
#include "platform/text/polish.h"
#include "platform/term/keys.h"
#include "platform/toolkit/selection.h"
#include "sales/header/header.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/wide_values.h"

namespace {

using driver_testing::DriverSave;
using platform::Value;
using stock_testing::ScreenShot;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace sfs = std::filesystem;

class BrewerySalesRun : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        // The headers carry the additional document datum 1: the brewery's order number.
        const std::string folder = db::przeds_path();
        db::areas().close_all();
        for (const auto& e : sfs::directory_iterator(folder))
            if (platform::upper_ascii(e.path().stem().string()) == "NAGLOWEK")
                sfs::remove(e.path());
        platform::suite::TableSchema headers = *platform::suite::find_schema("NAGLOWEK");
        headers.fields.push_back({"F1", 'C', 20, 0});
        platform::suite::create_table(folder, headers);
        restart();
        ASSERT_TRUE(db::_open_set("KONTRAHE | MATERDOD | MATGRUPY", ""));
        set("p_vat", Value(true));
        for (const char* m : {"A", "B"})
            for (const auto& r : records("11", m, 1))
                change(r.recno,
                       {{"vat_symbol", Value("S")},
                        {"nazwa_mat", Value(std::string("Piwo \"") + m + "\"")},
                        {"id_mater", Value(std::string("      ") + (*m == 'A' ? "7" : "8"))}});
        // Goods A is the brewery's own (group 7), 24 pieces and 0.5 l to a unit; B is in no
        // group of the brewery.
        add("matgrupy", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"grupa", Value("    7")},
                         {"material", Value("A")}});
        goods_datum("      7", "  13", "24");
        goods_datum("      7", "  14", "0.5");
        customer("     1", "KLIENT");
        customer("     2", "INNY");
        // The document format: additional datum 1 defined.
        set("fx_ilosc", Value(1));
        set("fx_hash1", Value(1));
        ASSERT_TRUE(
            platform::save_memvars(platform::fs::map_path(platform::suite::przeds_path("0001") +
                                                          platform::fmemorxpf("faktury.mem")),
                                   "fx_*"));
        mv::release_publics("fx_*");
        exchange_dir = sfs::path(dir) / "wymiana";
        sfs::create_directories(exchange_dir);
        ASSERT_TRUE(exchange::brewery::kp_ini());
        mv::assign("kp_fcat", Value(exchange_dir.string()));
        mv::assign("kp_oddzial", Value("1|"));
        mv::assign("kp_wstecz", Value(static_cast<double>(platform::today().jd -
                                                          platform::make_date(2024, 3, 1).jd)));
        mv::assign("kz_magi", Value("  1|"));
        mv::assign("kz_grkomp", Value("|    7"));
        mv::assign("kz_doki", Value("^Fa^Zo"));
        mv::assign("kz_przel_s", Value("  13"));
        mv::assign("kz_przel_l", Value("  14"));
        mv::assign("kz_nr_zam", Value("   1"));
        ASSERT_TRUE(exchange::brewery::zap_param(false));
        exchange::brewery::kp_release();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zo ")},
                         {"nazwa_dok", Value("Korekta zwrotu")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("4")}});
        // The work tables lie in the current folder: the test's own, as a station's is.
        previous_folder = sfs::current_path();
        sfs::current_path(dir);
    }
    void TearDown() override {
        if (!previous_folder.empty()) sfs::current_path(previous_folder);
        DriverSave::TearDown();
    }
    void customer(const char* kod, const char* skrot) {
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value(kod)},
                         {"skrot", Value(skrot)},
                         {"nazwa", Value("Hurtownia")},
                         {"nazwapelna", Value("Hurtownia \"Pod Beczka\"\r\nSp. z o.o.")},
                         {"kod", Value("60-101")},
                         {"miasto", Value("Poznan")},
                         {"ulica", Value("ul. \"Nowa\"")},
                         {"nr_d", Value("12")},
                         {"nr_m", Value("3")},
                         {"nip", Value("123-456-32-18")},
                         {"upust", Value(2.5)},
                         {"forma_pl", Value("G")},
                         {"termin_pla", Value(14.0)}});
    }
    void goods_datum(const char* id, const char* nr, const char* value) {
        add("materdod", {{"zaklad", Value("1")},
                         {"id_mater", Value(id)},
                         {"nr_pola", Value(nr)},
                         {"typ", Value("N")},
                         {"dlugosc", Value(10.0)},
                         {"ulamek", Value(2.0)},
                         {"wartosc", Value(value)}});
    }
    // The brewery's meaning of the kinds, given once the documents are saved.
    void brewery_kinds() {
        mark_kind("Fa ", {{"oper_kier", "s"},
                          {"magazyn", "3"},
                          {"fiskalny", "0"},
                          {"rodz_ewid", "S"},
                          {"vat", "0"}});
        mark_kind("Zo ", {{"oper_kier", "s"}, {"magazyn", "4"}, {"fiskalny", "0"}});
    }
    // A saved invoice of the customer with the lines out of the warehouse; its header record.
    uint32_t invoice(const std::vector<driver_testing::Line>& ls, const char* kod = "     1",
                     int magazyn = 1) {
        begin();
        mv::assign("_kontrahent", Value(kod));
        lines(ls);
        {
            db::WorkArea& t = area("tymczas");
            db::AreaGuard g(t.number());
            for (t.go_top(); !t.eof(); t.skip()) {
                db::put_field(t, "magazyn", Value(magazyn));
                EXPECT_TRUE(sales::s_ok_ilosc(0));
            }
        }
        EXPECT_TRUE(save());
        state_.reset();
        area("tymczas").table().zap();
        return live("naglowek").back();
    }
    // A saved return of the lines against the invoice at rec.
    uint32_t return_of(uint32_t rec, const std::vector<driver_testing::Line>& ls) {
        open_as(11, rec);
        EXPECT_EQ(sales::new_header(), sales::NewHeader::kReady);
        mv::assign("_data_dok", Value(platform::make_date(2024, 3, 20)));
        propose_number("Zo ");
        lines(ls);
        EXPECT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
        state_.reset();
        area("tymczas").table().zap();
        return live("naglowek").back();
    }
    // A field of the header at rec written as another station's edit would leave it.
    void put_header(uint32_t rec, const char* field, const Value& v) {
        by_hand();
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(rec);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, field, v);
        n.table().flush_record();
        db::_db_unlock(0);
    }
    // Fields of item 1 of the document at rec written as another station's edit would leave
    // them; false when the document has no item 1.
    bool put_first_item(uint32_t rec,
                        std::initializer_list<std::pair<const char*, Value>> fields) {
        by_hand();
        area("naglowek").go_to(rec);
        const std::string odn = db::field_text(area("naglowek"), "odnosnik");
        db::WorkArea& p = area("pozycje");
        bool changed = false;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || db::field_text(p, "odnosnik") != odn ||
                db::field_text(p, "nr_poz") != "    1")
                continue;
            db::AreaGuard g(p.number());
            if (!db::_rec_lock()) return false;
            for (const auto& [f, v] : fields) db::put_field(p, f, v);
            p.table().flush_record();
            db::_db_unlock(0);
            changed = true;
        }
        return changed;
    }
    // The order number the brewery's order left in the header.
    void order_number(uint32_t rec, const char* nr) { put_header(rec, "F1", Value(nr)); }
    std::string header(uint32_t rec, const char* field) {
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        return platform::alltrim(db::field_text(n, field));
    }
    std::string header_date(uint32_t rec, const char* field) {
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const Value v = db::field_value(n, field);
        const platform::Date d = v.is_date() ? v.date() : platform::Date{};
        if (d.empty()) return "";
        int y, m, day;
        platform::split_date(d, y, m, day);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, day);
        return buf;
    }
    // The report from the menu: the proposed period confirmed, the closing message read.
    bool run(std::string* closing = nullptr) {
        ScreenShot shot;
        keys().keys({platform::term::K_ENTER, platform::term::K_ENTER});
        keys().action(shot.take()).key(platform::term::K_ENTER);
        const bool ok = exchange::brewery::kp_raport();
        if (closing) *closing = shot.text;
        return ok;
    }
    // The report from the menu stopped by a message: the period confirmed, the message read
    // and closed, then the closing message read; the run's answer.
    bool stopped_run(std::string& message, std::string& closing) {
        ScreenShot shot;
        keys().keys({platform::term::K_ENTER, platform::term::K_ENTER});
        keys().action(shot.take()).key(platform::term::K_ENTER);
        keys().action([&] { closing = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        const bool ok = exchange::brewery::kp_raport();
        message = shot.text;
        return ok;
    }
    std::string file_text(const char* name) {
        std::ifstream f(exchange_dir / name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The data lines of a file, the header line left out.
    std::vector<std::string> rows(const char* name) {
        std::vector<std::string> out;
        std::string t = file_text(name);
        size_t at = t.find("\r\n");
        while (at != std::string::npos && at + 2 < t.size()) {
            const size_t end = t.find("\r\n", at + 2);
            out.push_back(t.substr(at + 2, end - at - 2));
            at = end;
        }
        return out;
    }
    // The values of the one data line of a file, which has the columns given.
    std::vector<std::string> only_row(const char* name, size_t columns) {
        const std::vector<std::string> r = rows(name);
        EXPECT_EQ(r.size(), 1u) << name;
        if (r.size() != 1) return std::vector<std::string>(columns);
        std::vector<std::string> values = exchange::brewery::line2array(r[0], 2);
        EXPECT_EQ(values.size(), columns) << name;
        values.resize(columns);
        return values;
    }
    sfs::path exchange_dir;
    sfs::path previous_folder;
};

// The purchase price of an item as the batches it took give it: its shares (sub-items of its
// document pointing at it) weighted by their quantities.
double batch_price(db::WorkArea& p, const std::string& odn, const std::string& nr) {
    double sum = 0, qty = 0;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (p.table().deleted() || db::field_text(p, "odnosnik") != odn) continue;
        const bool own = db::field_text(p, "nr_poz") == nr;
        const bool share =
            db::field_text(p, "nr_poz") == "    0" && db::field_text(p, "nr_poz_gl") == nr;
        if (!own && !share) continue;
        sum += db::field_num(p, "cena") * db::field_num(p, "il_analit");
        qty += db::field_num(p, "il_analit");
    }
    return qty == 0 ? 0 : sum / qty;
}

TEST_F(BrewerySalesRun, AnInvoiceAndItsReturnGiveEveryColumnOfTheirRows) {
    const uint32_t fa = invoice({{"A", 5}, {"B", 2, 7.5}});
    order_number(fa, "ZAM-77");
    const uint32_t zo = return_of(fa, {{"A", 2}});
    brewery_kinds();
    std::string closing;
    ASSERT_TRUE(run(&closing)) << closing;
    EXPECT_NE(closing.find("Tworzenie raportu sprzedaży zakończyło się powodzeniem"),
              std::string::npos)
        << closing;
    const std::string fa_id = platform::alltrim(header(fa, "odnosnik"));
    const std::string zo_id = platform::alltrim(header(zo, "odnosnik"));
    const std::string fa_nr = header(fa, "nr_dowodu"), zo_nr = header(zo, "nr_dowodu");

    // One customer row: the full name on one line, the quotes doubled by the file, the postcode
    // 99-999, street and house/flat number, the tax number's digits, the customer paying itself.
    EXPECT_EQ(rows("KLIENCI.csv"),
              (std::vector<std::string>{
                  "\"1\",\"1\",\"0001_1\",\"Hurtownia \"\"Pod Beczka\"\" Sp. z o.o.\",\"KLIENT\","
                  "\"\",\"60-101\",\"Poznan\",\"ul. \"\"Nowa\"\"\",\"12/3\",\"1234563218\",\"1\","
                  "\"2.50\",\"G\",\"14\",\"\",\"\",\"\""}));
    // The invoice (FK: a non-fiscal sale with a VAT register) holds the own goods' values only
    // (B is in no brewery group); the return (KFA) names the invoice and takes its values off.
    auto head = [&](uint32_t rec, const std::string& id, const std::string& nr,
                    const std::string& type, const std::string& corrected,
                    const std::string& sums) {
        return "\"1\",\"1\",\"" + id + "\",\"" + type + "\",\"" + nr + "\",\"0001_1\",\"\",\"" +
               header_date(rec, "data_dok") + "\",\"" + header_date(rec, "data_zapl") + "\",\"" +
               header_date(rec, "data_wpl") + "\",\"" + header(rec, "forma_plat") + "\"," +
               corrected + "," + sums;
    };
    EXPECT_EQ(rows("NAGLOWKI.csv"),
              (std::vector<std::string>{
                  head(fa, fa_id, fa_nr, "FK", "\"\",\"\",\"\"", "\"50.00\",\"11.50\",\"61.50\""),
                  head(zo, zo_id, zo_nr, "KFA", "\"FK\",\"" + fa_nr + "\",\"2024-03-15\"",
                       "\"-20.00\",\"-4.60\",\"-24.60\"")}));
    // The invoice's item (FIFO: 4 at 2.00 and 1 at 3.00); then the return's two rows: the
    // invoice's item negated with the invoice's date and order number, and what is left after
    // the return (5 - 2) at the return's date; their sum is the 2 units given back.
    db::WorkArea& p = area("pozycje");
    p.set_order(0);
    area("naglowek").go_to(zo);
    const std::string zo_odn = db::field_text(area("naglowek"), "odnosnik");
    const std::string zo_price = exchange::brewery::kp_amount(batch_price(p, zo_odn, "    1"));
    auto item = [](const std::string& id, const std::string& qty, const std::string& szt,
                   const std::string& l, const std::string& cena_zak, const std::string& value,
                   const std::string& nr_zam, const std::string& date) {
        return "\"1\",\"1\",\"" + id + "\",\"0\",\"1_A\",\"Piwo \"\"A\"\"\",\"1\",\"" + qty +
               "\",\"" + szt + "\",\"" + l + "\",\"" + cena_zak +
               "\",\"10.00\",\"12.30\",\"0.00\",\"10.00\",\"12.30\",\"23\",\"False\",\"" + value +
               "\",\"False\",\"\",\"" + nr_zam + "\",\"" + date + "\",\"0001_1\",\"\"";
    };
    EXPECT_EQ(
        rows("POZYCJE.csv"),
        (std::vector<std::string>{
            item(fa_id, "5.00", "120.00", "2.50", "2.20", "50.00", "ZAM-77", "2024-03-15"),
            item(zo_id, "-5.00", "-120.00", "-2.50", "2.20", "-50.00", "ZAM-77", "2024-03-15"),
            item(zo_id, "3.00", "72.00", "1.50", zo_price, "30.00", "", "2024-03-20")}));
    // The work tables are gone.
    for (char l : {'k', 'n', 'p'})
        EXPECT_FALSE(sfs::exists(exchange::brewery::sales_table_base(l) + ".dbf")) << l;
}

// Each item's purchase price is the average of the batches it took itself, its own shares
// only: A's batches are 4 at 2.00 and 6 at 3.00, so a first line of 3 takes 3 at 2.00 (2.00)
// and a second of 5 takes 1 at 2.00 and 4 at 3.00 (14.00 / 5 = 2.80).
TEST_F(BrewerySalesRun, EachItemsPurchasePriceIsTheAverageOfItsOwnBatches) {
    const uint32_t fa = invoice({{"A", 3}, {"A", 5}});
    order_number(fa, "Z3");
    brewery_kinds();
    ASSERT_TRUE(run());
    std::vector<std::string> prices;
    for (const std::string& r : rows("POZYCJE.csv"))
        prices.push_back(exchange::brewery::line2array(r, 2).at(10));
    EXPECT_EQ(prices, (std::vector<std::string>{"2.00", "2.80"}));
}

// A correction of a sale without a return (a non-fiscal kind of sale with a VAT register and
// vat "1": KFA) changes its header's totals by its items' values less their values before the
// correction: 8.00 and 1.84 against 10.00 and 2.30 give -2.00, -0.46 and -2.46. Its corrected
// item is the invoice's item of the same number, negated, and its own row carries its own
// quantity.
TEST_F(BrewerySalesRun, AValueCorrectionAddsItsChangeToTheTotals) {
    const uint32_t fa = invoice({{"A", 1}});
    order_number(fa, "Z9");
    const uint32_t zo = return_of(fa, {{"A", 1}});
    brewery_kinds();
    mark_kind("Zo ", {{"oper_kier", "s"},
                      {"magazyn", "3"},
                      {"fiskalny", "0"},
                      {"rodz_ewid", "S"},
                      {"vat", "1"}});
    ASSERT_TRUE(put_first_item(zo, {{"wartosc_p", Value(8.0)},
                                    {"kw_podatku", Value(1.84)},
                                    {"old_cw", Value(10.0)},
                                    {"old_kw_pod", Value(2.30)}}));
    std::string closing;
    ASSERT_TRUE(run(&closing)) << closing;
    const std::vector<std::string> heads = rows("NAGLOWKI.csv");
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NE(heads[0].find("\"FK\""), std::string::npos) << heads[0];
    EXPECT_NE(heads[0].find("\"10.00\",\"2.30\",\"12.30\""), std::string::npos) << heads[0];
    EXPECT_NE(heads[1].find("\"KFA\""), std::string::npos) << heads[1];
    EXPECT_NE(heads[1].find("\"-2.00\",\"-0.46\",\"-2.46\""), std::string::npos) << heads[1];
    // The item rows: the invoice's, then the correction's two: the invoice's item negated and
    // the correction item's own quantity (not what a return would leave).
    std::vector<std::string> quantities;
    for (const std::string& r : rows("POZYCJE.csv"))
        quantities.push_back(exchange::brewery::line2array(r, 2).at(7));
    EXPECT_EQ(quantities, (std::vector<std::string>{"1.00", "-1.00", "1.00"}));
}

// The item's unit prices and value are the same whether its document was priced net or gross:
// a gross document's prices have the VAT share of the gross amount taken off for the net ones,
// a net document's prices the rate added for the gross ones; the value is the quantity at the
// net price after the discount.
TEST_F(BrewerySalesRun, AGrossPricedItemGivesTheNetPricesOfItsNetTwin) {
    const struct {
        bool gross;
        double cena_sp, cena_pobon;
    } cases[] = {{false, 10.0, 9.0}, {true, 12.3, 11.07}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gross ? "priced gross" : "priced net");
        const uint32_t fa = invoice({{"A", 5}});
        order_number(fa, "ZAM-77");
        db::WorkArea& n = area("naglowek");
        put_header(fa, "od_brutta", Value(c.gross));
        ASSERT_TRUE(put_first_item(fa, {{"cena_sp", Value(c.cena_sp)},
                                        {"cena_pobon", Value(c.cena_pobon)},
                                        {"bon_proc", Value(10.0)}}));
        brewery_kinds();
        ASSERT_TRUE(run());
        const std::vector<std::string> items = rows("POZYCJE.csv");
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NE(items[0].find(
                      "\",\"10.00\",\"12.30\",\"10.00\",\"9.00\",\"11.07\",\"23\",\"False\",\"45.00\","),
                  std::string::npos)
            << items[0];
        EXPECT_NE(items[0].find("\"5.00\",\"120.00\",\"2.50\","), std::string::npos) << items[0];
        // The next case's invoice alone in the report.
        {
            db::AreaGuard g(n.number());
            n.go_to(fa);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "aktualny", Value(false));
            n.table().flush_record();
            db::_db_unlock(0);
        }
    }
}

// The competitors' goods go out under their brewery category, without name, prices or value,
// and leave the header's totals alone; a competitor's goods item without a category gives no row.
TEST_F(BrewerySalesRun, CompetitorsGoodsGoOutUnderTheirCategoryOnly) {
    add("matgrupy", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"grupa", Value("    8")},
                     {"material", Value("B")}});
    for (const auto& [nr, value] : {std::pair{"  11", "K-17"}, std::pair{"  12", "Piwa jasne"}})
        add("materdod", {{"zaklad", Value("1")},
                         {"id_mater", Value("      8")},
                         {"nr_pola", Value(nr)},
                         {"typ", Value("C")},
                         {"dlugosc", Value(20.0)},
                         {"ulamek", Value(0.0)},
                         {"wartosc", Value(value)}});
    goods_datum("      8", "  13", "20");
    ASSERT_TRUE(exchange::brewery::kp_ini());
    mv::assign("kz_grkon", Value("|    8"));
    mv::assign("kz_id_kat", Value("  11"));
    mv::assign("kz_kateg", Value("  12"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    const uint32_t fa = invoice({{"A", 1}, {"B", 2, 7.5}});
    order_number(fa, "ZAM-78");
    brewery_kinds();
    ASSERT_TRUE(run());
    const std::vector<std::string> items = rows("POZYCJE.csv");
    ASSERT_EQ(items.size(), 2u);
    const std::string fa_id = platform::alltrim(header(fa, "odnosnik"));
    EXPECT_EQ(items[1], "\"1\",\"1\",\"" + fa_id +
                            "\",\"0\",\"K-17\",\"\",\"0\",\"2.00\",\"40.00\",\"0.00\",\"0.00\","
                            "\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"0\",\"False\",\"0.00\","
                            "\"False\",\"K-17\",\"ZAM-78\",\"2024-03-15\",\"0001_1\",\"\"");
    const std::vector<std::string> heads = rows("NAGLOWKI.csv");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NE(heads[0].find("\"10.00\",\"2.30\",\"12.30\""), std::string::npos) << heads[0];

    // Without its category the competitor's item is left out.
    db::WorkArea& m = area("materdod");
    for (m.go_top(); !m.eof(); m.skip())
        if (db::field_text(m, "nr_pola") == "  11") {
            db::AreaGuard g(m.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "wartosc", Value(""));
            m.table().flush_record();
            db::_db_unlock(0);
        }
    ASSERT_TRUE(run());
    EXPECT_EQ(rows("POZYCJE.csv").size(), 1u);
}

// The customers the stored selection leaves out give no row: the selection set on the
// exchange's screen (the suite's selection engine) and kept in the KP folder, offered again as
// it was stored; a document kind not chosen gives none either.
TEST_F(BrewerySalesRun, TheStoredCustomerSelectionAndTheChosenKindsDecide) {
    const uint32_t fa1 = invoice({{"A", 1}});
    const uint32_t fa2 = invoice({{"A", 2}}, "     2");
    order_number(fa1, "Z1");
    order_number(fa2, "Z2");
    brewery_kinds();
    // Short name (the first column): "=" KLIENT, then F10 stores it.
    keys().keys({platform::term::K_ENTER, platform::term::K_ENTER});
    keys().type("KLIENT");
    keys().keys({platform::term::K_ENTER, -9});
    ASSERT_TRUE(exchange::kontr_sel());
    std::string stored;
    ASSERT_TRUE(stock::brewery::sel_kontr(stored));
    const std::vector<platform::tk::Condition> c = platform::tk::selection_conditions(stored);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].column, 1);
    EXPECT_EQ(c[0].op, "=");
    EXPECT_EQ(platform::alltrim(c[0].value), "KLIENT");
    // Offered again with its condition: F10 at once keeps it; Esc changes nothing.
    keys().key(-9);
    ASSERT_TRUE(exchange::kontr_sel());
    keys().keys({platform::term::K_DEL, platform::term::K_ESC});
    ASSERT_TRUE(exchange::kontr_sel());
    std::string again;
    ASSERT_TRUE(stock::brewery::sel_kontr(again));
    EXPECT_EQ(again, stored);

    ASSERT_TRUE(run());
    const std::vector<std::string> heads = rows("NAGLOWKI.csv");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NE(heads[0].find("\"0001_1\""), std::string::npos) << heads[0];
    EXPECT_EQ(rows("KLIENCI.csv").size(), 1u);

    // The invoices' kind not chosen: nothing is reported, and no file is written.
    for (const char* f : {"KLIENCI.csv", "NAGLOWKI.csv", "POZYCJE.csv"})
        sfs::remove(exchange_dir / f);
    ASSERT_TRUE(exchange::brewery::kp_ini());
    mv::assign("kz_doki", Value("^Zo"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    ASSERT_TRUE(run());
    for (const char* f : {"KLIENCI.csv", "NAGLOWKI.csv", "POZYCJE.csv"})
        EXPECT_FALSE(sfs::exists(exchange_dir / f)) << f;
}

// The exchange warehouses decide which items are reported: an invoice of 5 of A out of
// warehouse 1 and one of 3 out of warehouse 2 (both warehouses of the branch's dictionary).
// Nothing marked ("wszystkie") reports both, each row under its warehouse; warehouse 2 marked
// alone reports only its invoice.
TEST_F(BrewerySalesRun, TheMarkedWarehousesOrEveryOneWhenNoneIsMarked) {
    card("A", 2, 0, 10);
    lot("A", 2, 2.0, 10, 1);
    for (const auto& r : records("11", "A", 2))
        change(r.recno, {{"vat_symbol", Value("S")},
                         {"nazwa_mat", Value("Piwo \"A\"")},
                         {"id_mater", Value("      7")}});
    order_number(invoice({{"A", 5}}), "Z1");
    order_number(invoice({{"A", 3}}, "     1", 2), "Z2");
    brewery_kinds();
    using Rows = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* magi;
        std::vector<std::string> heads;  // ID_MAGAZYN
        Rows items;                      // {ID_MAGAZYN, ILOSC}
    } cases[] = {
        {"wszystkie", {"1", "2"}, {{"1", "5.00"}, {"2", "3.00"}}},
        {"  2|", {"2"}, {{"2", "3.00"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.magi);
        for (const char* f : {"KLIENCI.csv", "NAGLOWKI.csv", "POZYCJE.csv"})
            sfs::remove(exchange_dir / f);
        ASSERT_TRUE(exchange::brewery::kp_ini());
        mv::assign("kz_magi", Value(c.magi));
        ASSERT_TRUE(exchange::brewery::zap_param(false));
        exchange::brewery::kp_release();
        std::string closing;
        ASSERT_TRUE(run(&closing)) << closing;
        std::vector<std::string> heads;
        Rows items;
        for (const std::string& r : rows("NAGLOWKI.csv")) {
            const std::vector<std::string> v = exchange::brewery::line2array(r, 2);
            ASSERT_GT(v.size(), 1u) << r;
            heads.push_back(v[1]);
        }
        for (const std::string& r : rows("POZYCJE.csv")) {
            const std::vector<std::string> v = exchange::brewery::line2array(r, 2);
            ASSERT_GT(v.size(), 7u) << r;
            items.emplace_back(v[1], v[7]);
        }
        std::sort(heads.begin(), heads.end());
        std::sort(items.begin(), items.end());
        EXPECT_EQ(heads, c.heads);
        EXPECT_EQ(items, c.items);
    }
}

// A return whose invoice is gone stops the collection with the message naming the return: no
// file is written and the run says it failed.
TEST_F(BrewerySalesRun, AReturnWithoutItsInvoiceStopsTheRunWithNoFile) {
    const uint32_t fa = invoice({{"A", 5}});
    order_number(fa, "ZAM-77");
    const uint32_t zo = return_of(fa, {{"A", 2}});
    brewery_kinds();
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(fa);
        ASSERT_TRUE(db::_rec_lock());
        n.table().set_deleted(true);
        n.table().flush_record();
        db::_db_unlock(0);
    }
    std::string message, closing;
    EXPECT_FALSE(stopped_run(message, closing));
    EXPECT_NE(message.find("Brak dokumentu korygowanego dla zwrotu od odbiorcy:"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Zo nr " + header(zo, "nr_dowodu") + " z dnia"), std::string::npos)
        << message;
    EXPECT_NE(closing.find("zakończyło się niepowodzeniem"), std::string::npos) << closing;
    for (const char* f : {"KLIENCI.csv", "NAGLOWKI.csv", "POZYCJE.csv"})
        EXPECT_FALSE(sfs::exists(exchange_dir / f)) << f;
}

// The brewery type of a document kind by its direction, stock effect, fiscal mark, VAT
// register kind and VAT mark; a kind of another direction or not handled gives none.
TEST_F(BrewerySalesRun, TheBreweryTypeOfAKind) {
    struct Case {
        const char *oper_kier, *magazyn, *fiskalny, *rodz_ewid, *vat, *type;
    } cases[] = {
        {"s", "4", "0", "", "", "KFA"},  {"s", "4", "1", "", "", "KPA"},
        {"s", "3", "1", "", "", "PA"},   {"s", "3", "0", "S", "1", "KFA"},
        {"s", "3", "0", "S", "0", "FK"}, {"s", "3", "0", "", "0", "WZ"},
        {"s", "3", "0", "", "1", ""},    {"z", "3", "0", "S", "0", ""},
        {"s", "7", "0", "S", "0", ""},   {"s", "4", "2", "", "", ""},
    };
    db::WorkArea& d = area("dokument");
    for (const Case& c : cases) {
        const uint32_t rec = add("dokument", {{"przeds", Value("0001")},
                                              {"zaklad", Value("1")},
                                              {"dokument", Value("Tt ")},
                                              {"oper_kier", Value(c.oper_kier)},
                                              {"magazyn", Value(c.magazyn)},
                                              {"fiskalny", Value(c.fiskalny)},
                                              {"rodz_ewid", Value(c.rodz_ewid)},
                                              {"vat", Value(c.vat)}});
        d.go_to(rec);
        if (!*c.type) keys().key(platform::term::K_ENTER);  // the message of a kind with none
        EXPECT_EQ(exchange::brewery::brewery_type(), c.type)
            << c.oper_kier << c.magazyn << c.fiskalny << c.rodz_ewid << c.vat;
    }
}

// An error of the exchange in the exchange error log: its number, its text and the detail given,
// or the error's own detail when none is given.
TEST_F(BrewerySalesRun, AnErrorOfTheExchangeGoesIntoTheErrorLog) {
    EXPECT_TRUE(exchange::brewery::kp_zaperr(1004));
    EXPECT_TRUE(exchange::brewery::kp_zaperr(1004, Value("KP\\ niedostepny")));
    EXPECT_TRUE(exchange::brewery::kp_st_zamk());
    std::ifstream f(platform::fs::map_path(platform::suite::eh_err_file()), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    const std::string log = s.str();
    EXPECT_NE(log.find(" 1004 Kompania Piwowarska: Brak katalogu roboczego - Katalog KP w katalogu "
                       "danych firmy\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" 1004 Kompania Piwowarska: Brak katalogu roboczego - KP\\ niedostepny\r\n"),
              std::string::npos)
        << log;
}

// The anonymous customer 0 has no record of its own: its sale is reported under the fixed id
// "1" and the name ANONIM, with a tax number of zeros and nothing else.
TEST_F(BrewerySalesRun, AnAnonymousSaleIsReportedUnderTheFixedId) {
    const uint32_t fa = invoice({{"A", 1}}, "     0");
    order_number(fa, "Z0");
    brewery_kinds();
    ASSERT_TRUE(run());
    EXPECT_EQ(rows("KLIENCI.csv"), (std::vector<std::string>{
                                       "\"1\",\"1\",\"1\",\"ANONIM\",\"\",\"\",\"\",\"\",\"\",\"\","
                                       "\"0000000000\",\"\",\"0.00\",\"\",\"0\",\"\",\"\",\"\""}));
    const std::vector<std::string> heads = rows("NAGLOWKI.csv");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NE(heads[0].find("\",\"1\",\"\",\"2024-03-15\""), std::string::npos) << heads[0];
}

// The house and flat number of a customer row: the house number without its blanks, then "/"
// and the flat number without its blanks; a flat number alone as it stands, trimmed.
TEST_F(BrewerySalesRun, TheHouseAndFlatNumbersOfACustomerRow) {
    struct Case {
        const char* kod;
        const char* nr_d;
        const char* nr_m;
        const char* nr_lokalu;
    } cases[] = {
        {"    11", "12", "3", "12/3"},
        {"    12", "", " 3 a ", "3 a"},
        {"    13", "12", "", "12"},
        {"    14", " 1 2", " 3 b", "12/3b"},
        {"    15", "", "", ""},
    };
    for (const Case& c : cases) {
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value(c.kod)},
                         {"skrot", Value("K")},
                         {"nr_d", Value(c.nr_d)},
                         {"nr_m", Value(c.nr_m)}});
    }
    ASSERT_TRUE(exchange::brewery::zrob_b_knt());
    mv::assign("p_zkld", Value("1"));
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kod);
        ASSERT_TRUE(k.seek(Value(std::string("0001") + c.kod)));
        ASSERT_TRUE(exchange::brewery::zap_kontr());
        EXPECT_EQ(platform::alltrim(db::field_text(area("klienci"), "NR_LOKALU")), c.nr_lokalu);
        EXPECT_EQ(platform::alltrim(db::field_text(area("klienci"), "ID_KLIENT")),
                  "0001_" + platform::alltrim(c.kod));
    }
    EXPECT_EQ(area("klienci").table().record_count(), 5u);
    exchange::brewery::drop_sales_table("klienci", 'k');
}

// A document with a payer of its own reports the payer's code as the customer's payer; a
// document without one, the customer's own code.
TEST_F(BrewerySalesRun, ACustomerRowsPayerIsTheDocumentsPayer) {
    for (const char* platnik : {"     7", ""}) {
        SCOPED_TRACE(platnik);
        const uint32_t fa = invoice({{"A", 1}});
        put_header(fa, "platnik", Value(platnik));
        brewery_kinds();
        std::string closing;
        ASSERT_TRUE(run(&closing)) << closing;
        EXPECT_EQ(only_row("KLIENCI.csv", 18)[11], *platnik ? "7" : "1");  // ID_PLATNIK
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(fa);
        ASSERT_TRUE(db::_rec_lock());
        n.delete_record();
        n.table().flush_record();
        db::_db_unlock(0);
    }
}

// The corrected document is found whether the correction's outside number holds its reference
// right-aligned (as the sales save writes it) or left-aligned.
TEST_F(BrewerySalesRun, TheCorrectedDocumentIsFoundWhicheverWayItsReferenceIsAligned) {
    const uint32_t fa = invoice({{"A", 5}});
    order_number(fa, "ZAM-77");
    const uint32_t zo = return_of(fa, {{"A", 2}});
    brewery_kinds();
    area("naglowek").go_to(fa);
    const std::string ref = platform::alltrim(db::field_text(area("naglowek"), "odnosnik"));
    for (const std::string& stored : {platform::padl(ref, 15), platform::padr(ref, 15)}) {
        {
            db::WorkArea& n = area("naglowek");
            db::AreaGuard g(n.number());
            n.go_to(zo);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "nr_obcego", Value(stored));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        ASSERT_TRUE(run()) << stored;
        const std::vector<std::string> heads = rows("NAGLOWKI.csv");
        ASSERT_EQ(heads.size(), 2u);
        EXPECT_NE(heads[1].find("\"KFA\""), std::string::npos) << heads[1];
        EXPECT_NE(heads[1].find("\"FK\",\"" + header(fa, "nr_dowodu") + "\",\"2024-03-15\""),
                  std::string::npos)
            << heads[1];
    }
}

// The order number's datum must be set and defined before any document is read: each gap stops
// the run with its message, and no file is written; Esc in the period window stops it at once.
TEST_F(BrewerySalesRun, AnOrderNumberNotDefinedOrEscStopTheRunBeforeAnyRow) {
    const uint32_t fa = invoice({{"A", 1}});
    order_number(fa, "Z1");
    brewery_kinds();
    const std::string faktury = platform::fs::map_path(platform::suite::przeds_path("0001") +
                                                       platform::fmemorxpf("faktury.mem"));
    struct Case {
        const char* kz_nr_zam;
        bool file;
        const char* first_line;
    } cases[] = {
        {"brak", true, "Brak definicji dodatkowej zmiennej dokumentu z numerem"},
        {"   1", false, "Brak definicji dodatkowej zmiennej dokumentu z numerem"},
        {"   2", true, "Błąd definicji dodatkowej zmiennej dokumentu z numerem"},
    };
    sfs::copy_file(faktury, faktury + ".kept");
    for (const Case& c : cases) {
        ASSERT_TRUE(exchange::brewery::kp_ini());
        mv::assign("kz_nr_zam", Value(c.kz_nr_zam));
        ASSERT_TRUE(exchange::brewery::zap_param(false));
        exchange::brewery::kp_release();
        if (c.file)
            sfs::copy_file(faktury + ".kept", faktury, sfs::copy_options::overwrite_existing);
        else
            sfs::remove(faktury);
        ScreenShot message;
        keys().keys({platform::term::K_ENTER, platform::term::K_ENTER});
        keys().action(message.take()).key(platform::term::K_ENTER);
        keys().key(platform::term::K_ENTER);  // the closing message
        EXPECT_FALSE(exchange::brewery::kp_raport()) << c.kz_nr_zam;
        EXPECT_NE(message.text.find(c.first_line), std::string::npos) << message.text;
        EXPECT_FALSE(sfs::exists(exchange_dir / "POZYCJE.csv")) << c.kz_nr_zam;
    }
    // Esc in the period window: nothing is read, the branch is the run's own again.
    ASSERT_TRUE(exchange::brewery::kp_ini());
    mv::assign("kz_nr_zam", Value("   1"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    sfs::copy_file(faktury + ".kept", faktury, sfs::copy_options::overwrite_existing);
    keys().key(platform::term::K_ESC);
    keys().key(platform::term::K_ENTER);  // the closing message
    EXPECT_FALSE(exchange::brewery::kp_raport());
    EXPECT_EQ(mv::text("p_zkld"), "1");
    EXPECT_FALSE(sfs::exists(exchange_dir / "KLIENCI.csv"));
    EXPECT_EQ(keys().pending(), 0u);
}

// A period without a document to report writes no file, and a file an earlier run left in the
// exchange folder is neither shown nor sent as this run's: with sending on, nothing is asked.
TEST_F(BrewerySalesRun, AnEmptyPeriodSendsNoEarlierFile) {
    ASSERT_TRUE(exchange::brewery::kp_ini());
    mv::assign("kp_na_ftp", Value(true));
    mv::assign("kp_viewer", Value(3));
    mv::assign("kp_vpliki", Value("KLINAGPOZ"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    std::ofstream(exchange_dir / "KLIENCI.csv", std::ios::binary) << "earlier\r\n";
    std::string closing;
    ASSERT_TRUE(run(&closing)) << closing;
    EXPECT_NE(closing.find("zakończyło się powodzeniem"), std::string::npos) << closing;
    EXPECT_EQ(file_text("KLIENCI.csv"), "earlier\r\n");
    EXPECT_FALSE(sfs::exists(exchange_dir / "POZYCJE.csv"));
    EXPECT_EQ(keys().pending(), 0u);
}

// With the kind in front of the numbers (kp_NrZTyp), a document's number carries its kind and
// one blank; the number of the document a correction corrects never does.
TEST_F(BrewerySalesRun, TheKindInFrontOfTheNumbersButNotOfTheCorrectedOne) {
    const uint32_t fa = invoice({{"A", 5}});
    order_number(fa, "ZAM-77");
    const uint32_t zo = return_of(fa, {{"A", 2}});
    brewery_kinds();
    ASSERT_TRUE(exchange::brewery::kp_ini());
    mv::assign("kp_NrZTyp", Value(true));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    ASSERT_TRUE(run());
    const std::vector<std::string> heads = rows("NAGLOWKI.csv");
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_NE(heads[0].find("\"FK\",\"Fa " + header(fa, "nr_dowodu") + "\",\"0001_1\""),
              std::string::npos)
        << heads[0];
    EXPECT_NE(heads[1].find("\"KFA\",\"Zo " + header(zo, "nr_dowodu") + "\",\"0001_1\""),
              std::string::npos)
        << heads[1];
    EXPECT_NE(heads[1].find("\"FK\",\"" + header(fa, "nr_dowodu") + "\",\"2024-03-15\""),
              std::string::npos)
        << heads[1];
}

}  // namespace

namespace {

using platform::term::K_ENTER;
using platform::term::K_ESC;

// The screens met while the report runs, one before each key the operator gives.
class Transcript {
  public:
    explicit Transcript(platform::term::VirtualBackend& k) : keys_(k) {}
    void then(int key) {
        keys_.action([this] { screens.push_back(platform::term::screen_text()); }).key(key);
    }
    std::vector<std::string> screens;

  private:
    platform::term::VirtualBackend& keys_;
};

bool holds(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
}

}  // namespace

// The written files are shown before sending as the settings say: never (1), after a question
// for each file named in kp_vpliki (2), or at once for each file named there (3); a file not
// named is neither asked about nor shown.
TEST_F(BrewerySalesRun, TheFilesAreShownAsTheSettingsAsk) {
    const uint32_t fa = invoice({{"A", 1}});
    order_number(fa, "Z1");
    brewery_kinds();
    const std::string ask_kli = "Chcesz obejrzeć plik KLIENCI.csv przed wysłaniem go do KP?";
    const std::string ask_poz = "Chcesz obejrzeć plik POZYCJE.csv przed wysłaniem go do KP?";
    const std::string kli_shown = "\"ID_KLIENT\",\"NAZWA_1\"";  // KLIENCI.csv's header line
    const std::string nag_shown = "\"ID\",\"TYP\",\"NUMER\"";
    const std::string done = "Tworzenie raportu sprzedaży zakończyło się powodzeniem";
    const auto settings = [](double viewer, const char* vpliki) {
        ASSERT_TRUE(exchange::brewery::kp_ini());
        mv::assign("kp_viewer", Value(viewer));
        mv::assign("kp_vpliki", Value(vpliki));
        ASSERT_TRUE(exchange::brewery::zap_param(false));
        exchange::brewery::kp_release();
    };
    {
        SCOPED_TRACE("never");
        settings(1, "KLINAGPOZ");
        Transcript t(keys());
        keys().keys({K_ENTER, K_ENTER});
        t.then(K_ENTER);
        ASSERT_TRUE(exchange::brewery::kp_raport());
        ASSERT_EQ(t.screens.size(), 1u);
        EXPECT_TRUE(holds(t.screens[0], done)) << t.screens[0];
        EXPECT_EQ(keys().pending(), 0u);
    }
    {
        SCOPED_TRACE("asked");
        settings(2, "KLIPOZ");
        Transcript t(keys());
        keys().keys({K_ENTER, K_ENTER});
        t.then(K_ENTER);  // yes: KLIENCI.csv shown
        t.then(K_ESC);    // out of the viewer
        t.then('N');      // no: POZYCJE.csv not shown
        t.then(K_ENTER);
        ASSERT_TRUE(exchange::brewery::kp_raport());
        ASSERT_EQ(t.screens.size(), 4u);
        EXPECT_TRUE(holds(t.screens[0], ask_kli)) << t.screens[0];
        EXPECT_TRUE(holds(t.screens[1], kli_shown)) << t.screens[1];
        EXPECT_TRUE(holds(t.screens[2], ask_poz)) << t.screens[2];
        EXPECT_TRUE(holds(t.screens[3], done)) << t.screens[3];
        EXPECT_EQ(keys().pending(), 0u);
    }
    {
        SCOPED_TRACE("at once");
        settings(3, "NAG");
        Transcript t(keys());
        keys().keys({K_ENTER, K_ENTER});
        t.then(K_ESC);  // NAGLOWKI.csv shown without a question
        t.then(K_ENTER);
        ASSERT_TRUE(exchange::brewery::kp_raport());
        ASSERT_EQ(t.screens.size(), 2u);
        EXPECT_TRUE(holds(t.screens[0], nag_shown)) << t.screens[0];
        EXPECT_FALSE(holds(t.screens[0], "Chcesz obejrzeć")) << t.screens[0];
        EXPECT_TRUE(holds(t.screens[1], done)) << t.screens[1];
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The service operator (its name trimmed and in capitals) is asked whether to keep the work
// tables, also when the period window was left with Esc; yes keeps copies under their fixed
// names, no and any other operator keep nothing; the process's own tables go in every case.
TEST_F(BrewerySalesRun, OnlyTheServiceOperatorMayKeepTheWorkTables) {
    const char* copies[] = {"POZY.dbf", "NAGLOWKI.dbf", "KLIENCI.dbf"};
    struct Case {
        const char* operator_name;
        bool asked;
        int answer;
        bool kept;
    } cases[] = {{" zuvoruzir ", true, K_ENTER, true},
                 {"ZUVORUZIR", true, 'N', false},
                 {"KOWALSKI", false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operator_name);
        for (const char* f : copies) sfs::remove(sfs::path(dir) / f);
        set("pikoperator", Value(c.operator_name));
        Transcript t(keys());
        keys().key(K_ESC);  // the period window left
        if (c.asked) t.then(c.answer);
        t.then(K_ENTER);  // the closing message
        EXPECT_FALSE(exchange::brewery::kp_raport());
        ASSERT_EQ(t.screens.size(), c.asked ? 2u : 1u);
        if (c.asked) {
            EXPECT_TRUE(holds(t.screens[0], "Zachować bazy tymczasowe?")) << t.screens[0];
            EXPECT_TRUE(holds(t.screens[0], "POZY.dbf, NAGLOWKI.dbf i KLIENCI.dbf"))
                << t.screens[0];
        }
        EXPECT_TRUE(holds(t.screens.back(),
                          "Tworzenie raportu sprzedaży zakończyło się niepowodzeniem"))
            << t.screens.back();
        for (const char* f : copies) EXPECT_EQ(sfs::exists(sfs::path(dir) / f), c.kept) << f;
        for (char l : {'k', 'n', 'p'})
            EXPECT_FALSE(sfs::exists(exchange::brewery::sales_table_base(l) + ".dbf")) << l;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The widest customer and document through the run: every customer text the row's columns hold
// comes out whole, the longer ones cut to their columns as the rows store them (the town to 23
// characters, the street and its second part to 28, the house and flat numbers to 10, the full
// name to 160, its letter of the byte 141 (Ź in Latin 2) kept, not taken for the editor's soft
// line break); a discount of 100 % and a surcharge (a negative discount) in their 6 characters;
// the document's number longer than the header's 29 characters cut to them, its form of payment
// to 3.
TEST_F(BrewerySalesRun, TheWidestCustomerAndNumberAsTheirColumnsHoldThem) {
    const uint32_t fa = invoice({{"A", 1}});
    order_number(fa, "Z1");
    brewery_kinds();
    const std::string number = zel_test::polish_letters(50, false);
    put_header(fa, "nr_dowodu", Value(number));
    const std::string forma = zel_test::polish_letters(30);
    put_header(fa, "forma_plat", Value(forma));
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001     1")));
    std::map<std::string, std::string> v = zel_test::fill_widest_customer(k);
    const std::string pelna = zel_test::polish_letters(170);
    const std::string ulica2 = zel_test::polish_letters(40);
    for (const double upust : {100.0, -12.5}) {
        SCOPED_TRACE(upust);
        {
            db::AreaGuard g(k.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(k, "nazwapelna", Value(pelna));
            db::put_field(k, "ulica2", Value(ulica2));
            db::put_field(k, "upust", Value(upust));
            db::put_field(k, "forma_pl", Value("GT"));
            db::put_field(k, "termin_pla", Value(999.0));
            k.table().flush_record();
            db::_db_unlock(0);
        }
        std::string closing;
        ASSERT_TRUE(run(&closing)) << closing;
        const std::vector<std::string> c = only_row("KLIENCI.csv", 18);
        auto cut = [](const std::string& s, size_t n) { return platform::rtrim(s.substr(0, n)); };
        EXPECT_EQ(c[3], cut(pelna, 160));                                     // NAZWA_1
        EXPECT_EQ(c[4], platform::text::_p(v["skrot"]));                      // NAZWA_2
        EXPECT_EQ(c[6], "00-950");                                            // KOD_POCZTOWY
        EXPECT_EQ(c[7], cut(v["miasto"], 23));                                // MIEJSCOWOSC
        EXPECT_EQ(c[8], cut(v["ulica"], 28));                                 // ULICA
        EXPECT_EQ(c[9], "123456789/");                                        // NR_LOKALU
        EXPECT_EQ(c[10], "PL 526  025  09 95");                               // NIP
        EXPECT_EQ(c[12], upust > 0 ? "100.00" : "-12.50");                    // RABAT
        EXPECT_EQ(c[13], "GT");                                               // TYP_PLAT
        EXPECT_EQ(c[14], "999");                                              // TERM_PLAT
        const std::vector<std::string> h = only_row("NAGLOWKI.csv", 17);
        EXPECT_EQ(h[4], number.substr(0, 29));                                // NUMER
        EXPECT_EQ(h[10], forma.substr(0, 3));                                 // FORMA_ZAPL
        EXPECT_EQ(h[14], "10.00");
    }
}

// An amount whose written form needs more than the files' 13 characters refuses the run before
// any file is written, naming the document and the column: a header's gross total of
// 12 299 999 998.77 (net 9 999 999 999.00 and VAT 2 299 999 999.77, each fitting) and an
// item's gross price before discount of 11 070 000 000.00 (9 000 000 000.00 net at 23 %).
TEST_F(BrewerySalesRun, AnAmountPastTheFilesWidthRefusesTheRunNamingTheDocument) {
    const struct {
        const char* column;
        double wartosc_p, kw_podatku, cena;
    } cases[] = {
        {"BRUTTO", 9999999999.0, 2299999999.77, 10},
        {"CENA_B_B", 10, 2.3, 9000000000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        for (const char* f : {"KLIENCI.csv", "NAGLOWKI.csv", "POZYCJE.csv"})
            sfs::remove(exchange_dir / f);
        const uint32_t fa = invoice({{"A", 1}});
        order_number(fa, "Z1");
        brewery_kinds();
        ASSERT_TRUE(put_first_item(fa, {{"wartosc_p", Value(c.wartosc_p)},
                                        {"kw_podatku", Value(c.kw_podatku)},
                                        {"cena_sp", Value(c.cena)},
                                        {"cena_pobon", Value(c.cena)}}));
        std::string message, closing;
        EXPECT_FALSE(stopped_run(message, closing));
        EXPECT_NE(message.find("Dokument Fa nr " + header(fa, "nr_dowodu") + " z dnia"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(std::string(c.column) + " "), std::string::npos) << message;
        EXPECT_NE(message.find("nie mieści się w 13 znakach"), std::string::npos) << message;
        EXPECT_NE(closing.find("zakończyło się niepowodzeniem"), std::string::npos) << closing;
        for (const char* f : {"KLIENCI.csv", "NAGLOWKI.csv", "POZYCJE.csv"})
            EXPECT_FALSE(sfs::exists(exchange_dir / f)) << f;
        put_header(fa, "aktualny", Value(false));
    }
}
