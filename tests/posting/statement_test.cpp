// The printed statement of documents on a folder made through the program's own saves: one
// statement per date, each foot holding the totals of its documents, the grand total the sum
// of everything listed; documents with nothing left to post and documents no longer current
// stay out.
#include <array>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/print_dev.h"
#include "posting/posting.h"
#include "tests/posting/printout.h"
#include "tests/stock/reports/report_fixture.h"

namespace {

using namespace report_testing;
namespace tk = platform::tk;

class Statement : public StockReports {
  protected:
    void SetUp() override {
        StockReports::SetUp();
        tk::set_report_folder(dir);
        set("p_graf", Value(false));
        set("sp_waski", Value(false));
        set("p_licz_wie", Value(60));
        set("sp_lmargin", Value(0));
        // Only the VAT register is present: a document is listed while do_vat is 0.
        for (const char* n : {"_wrk_fk", "p_fk", "_wrk_rozrach", "_wrk_ksiega", "p_ksiega",
                              "_wrk_ryczalt", "p_ryczalt"})
            set(n, Value(false));
        set("_wrk_vat", Value(true));
        set("p_vat", Value(true));
    }
    void TearDown() override {
        tk::set_report_folder("");
        StockReports::TearDown();
    }
    // The headers of the kind: reference -> record.
    std::map<std::string, uint32_t> headers(const char* kind) {
        std::map<std::string, uint32_t> out;
        db::WorkArea& h = area("naglowek");
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (!h.table().deleted() && db::field_text(h, "dokument") == kind)
                out[db::field_text(h, "odnosnik")] = r;
        }
        return out;
    }
    void put(uint32_t rec, const char* field, Value v) {
        by_hand();
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        ASSERT_TRUE(h.table().lock_record(rec));
        db::put_field(h, field, v);
        h.table().flush();
        h.table().unlock_record(rec);
    }
    // The March statement of the kind printed to a file: its lines.
    std::vector<std::string> print(const char* kind, const char* tekst_3 = "Wszystkie",
                                   const std::string& odnosnik = "") {
        mv::PrivateScope scope;
        for (auto [n, v] : {std::pair<const char*, Value>{"tekst_1", Value("M")},
                            {"okres", Value("202403")},
                            {"_data_dok", Value(make_date(2024, 3, 1))},
                            {"_data_od", Value(make_date(2024, 3, 1))},
                            {"_data_do", Value(make_date(2024, 3, 31))},
                            {"_dokument", Value(kind)},
                            {"tekst_3", Value(tekst_3)},
                            {"tekst_4", Value("Wszyscy")},
                            {"_kontrahent", Value("     0")},
                            {"_odnosnik", Value(odnosnik)},
                            {"brak_faktur", Value(false)},
                            {"_waluta", Value("")},
                            {"jest_waluta", Value(false)},
                            {"_szablon", Value("")}})
            scope.declare(n, v);
        for (const char* n :
             {"global_wn", "global_wb", "global_podat", "suma_wn", "suma_wb", "suma_podat"})
            scope.declare(n, Value(0));
        scope.declare("dev_tytul", Value::array(7));
        scope.declare("dev_stopka", Value::array(4));
        db::WorkArea& d = area("dokument");
        d.set_order(1);
        EXPECT_TRUE(d.seek(Value(std::string("00011") + kind)));
        db::areas().select_area(area("naglowek").number());
        area("naglowek").set_order(1);
        tk::choose_device(tk::Device::File, "zestaw.txt");
        EXPECT_TRUE(tk::dev_open(12));
        posting::drukowanie(false, true, false);
        brak = mv::log("brak_faktur");
        EXPECT_TRUE(tk::dev_close());
        EXPECT_TRUE(std::filesystem::exists(dir + "/zestaw.txt"));
        return posting_testing::printout_lines(dir + "/zestaw.txt");
    }
    static std::vector<double> amounts(const std::string& line) {
        std::vector<double> v;
        std::string digits;
        for (size_t i = 0; i <= line.size(); ++i) {
            const char c = i < line.size() ? line[i] : ' ';
            if ((c >= '0' && c <= '9') || c == '.' || c == '-' ||
                (c == ' ' && !digits.empty() && i + 1 < line.size() && line[i + 1] >= '0' &&
                 line[i + 1] <= '9' && digits.find('.') == std::string::npos)) {
                if (c != ' ') digits += c;
                continue;
            }
            if (digits.find('.') != std::string::npos) v.push_back(platform::read_number(digits));
            digits.clear();
        }
        return v;
    }
    // A document row: framed, 152 wide, its first cell the running number.
    static bool is_row(const std::string& l) {
        return l.size() == 152 && l[0] == '|' && l[5] >= '0' && l[5] <= '9';
    }
    static std::string joined(const std::vector<std::string>& lines) {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }
    bool brak = false;
};

// Two sales on two days: two statements, each foot with its own document's amounts, one
// running LP, the grand total the sum of both, every document row 152 characters wide.
TEST_F(Statement, EachDateIsAStatementAndTheGrandTotalIsTheirSum) {
    march();
    const auto fa = headers("Fa ");
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) put(rec, "do_vat", Value(0));
    db::WorkArea& h = area("naglowek");
    std::map<std::string, std::pair<double, double>> by_day;
    double net = 0, vat = 0;
    for (auto [odn, rec] : fa) {
        h.go_to(rec);
        const std::string day = platform::dtoc(db::field_value(&h, "data_dok").date());
        by_day[day] = {db::field_num(h, "wartosc"), db::field_num(h, "kw_podatku")};
        net += db::field_num(h, "wartosc");
        vat += db::field_num(h, "kw_podatku");
    }
    ASSERT_GT(net, 0);
    const auto lines = print("Fa ");
    EXPECT_FALSE(brak) << joined(lines);
    std::vector<std::string> titles;
    std::vector<std::vector<double>> feet;
    std::vector<double> grand;
    int rows = 0;
    for (const std::string& l : lines) {
        if (l.find(platform::text::_p("ZESTAWIENIE DOKUMENTO`W \"Fa \" NA DZIEN` - ")) !=
            std::string::npos)
            titles.push_back(l.substr(l.find(" - ") + 3, 10));
        else if (l.find(" RAZEM WSZYSTKIE ZESTAWIENIA:") != std::string::npos)
            grand = amounts(l.substr(30));
        else if (l.find(" RAZEM:") != std::string::npos)
            feet.push_back(amounts(l));
        else if (is_row(l)) {
            ++rows;
            EXPECT_EQ(platform::alltrim(l.substr(1, 5)), std::to_string(rows)) << l;
        }
    }
    ASSERT_EQ(titles.size(), 2u) << joined(lines);
    ASSERT_EQ(feet.size(), 2u) << joined(lines);
    EXPECT_EQ(rows, 2);
    for (size_t i = 0; i < 2; ++i) {
        const auto& [n, v] = by_day.at(titles[i]);
        ASSERT_EQ(feet[i].size(), 3u);
        EXPECT_NEAR(feet[i][0], n, 0.005);
        EXPECT_NEAR(feet[i][1], n + v, 0.005);
        EXPECT_NEAR(feet[i][2], v, 0.005);
    }
    ASSERT_EQ(grand.size(), 3u) << joined(lines);
    EXPECT_NEAR(grand[0], net, 0.005);
    EXPECT_NEAR(grand[1], net + vat, 0.005);
    EXPECT_NEAR(grand[2], vat, 0.005);
}

// A number is printed without any of its blanks, those inside it as well: "FV 12/2024" as
// "FV12/2024".
TEST_F(Statement, ANumberIsPrintedWithoutItsBlanks) {
    march();
    const auto fa = headers("Fa ");
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    put(rec, "do_vat", Value(0));
    put(rec, "nr_dowodu", Value("FV 12/2024"));
    const auto lines = print("Fa ", "Wybo`r numeru dokumentu", odn);
    std::string row;
    for (const std::string& l : lines)
        if (is_row(l)) row = l;
    ASSERT_FALSE(row.empty()) << joined(lines);
    EXPECT_NE(row.find("FV12/2024"), std::string::npos) << row;
    EXPECT_EQ(row.find("FV 12/2024"), std::string::npos) << row;
}

// A document already in the VAT register and a document no longer current stay out; when
// nothing is left the statement says so and tells its caller.
TEST_F(Statement, PostedAndNotCurrentDocumentsStayOut) {
    march();
    const auto fa = headers("Fa ");
    ASSERT_EQ(fa.size(), 2u);
    const uint32_t first = fa.begin()->second, second = std::next(fa.begin())->second;
    put(first, "do_vat", Value(1));
    put(second, "do_vat", Value(0));
    db::WorkArea& h = area("naglowek");
    h.go_to(second);
    const double net = db::field_num(h, "wartosc");
    auto lines = print("Fa ");
    EXPECT_FALSE(brak);
    int titles = 0;
    for (const std::string& l : lines) {
        if (l.find(platform::text::_p("ZESTAWIENIE DOKUMENTO`W")) != std::string::npos) ++titles;
        if (l.find(" RAZEM WSZYSTKIE ZESTAWIENIA:") != std::string::npos) {
            const auto a = amounts(l.substr(30));
            ASSERT_EQ(a.size(), 3u);
            EXPECT_NEAR(a[0], net, 0.005);
        }
    }
    EXPECT_EQ(titles, 1) << joined(lines);

    put(second, "aktualny", Value(false));
    lines = print("Fa ");
    EXPECT_TRUE(brak);
    EXPECT_NE(joined(lines).find(platform::text::_p(
                  "Brak dokumento`w do zaksie`gowania lub odpowiednich modul`o`w.")),
              std::string::npos)
        << joined(lines);
    // The selection is gone afterwards: the header table shows every record again.
    EXPECT_TRUE(area("naglowek").filter_text().empty());
}

// One chosen document: only it is printed, framed as one statement, followed by the grand
// total; another customer's restriction leaves nothing.
TEST_F(Statement, OneChosenDocumentIsPrintedAlone) {
    march();
    const auto fa = headers("Fa ");
    for (auto [odn, rec] : fa) put(rec, "do_vat", Value(0));
    const std::string odn = std::next(fa.begin())->first;
    const auto lines = print("Fa ", "Wybo`r numeru dokumentu", odn);
    EXPECT_FALSE(brak);
    int rows = 0, titles = 0;
    for (const std::string& l : lines) {
        if (l.find(platform::text::_p("ZESTAWIENIE DOKUMENTO`W")) != std::string::npos) ++titles;
        if (is_row(l)) ++rows;
    }
    EXPECT_EQ(rows, 1) << joined(lines);
    EXPECT_EQ(titles, 1) << joined(lines);
    const auto missing = print("Fa ", "Wybo`r numeru dokumentu", "999999");
    EXPECT_TRUE(brak);
    EXPECT_NE(
        joined(missing).find(platform::text::_p("Brak odpowiednich modul`o`w lub dokumento`w")),
        std::string::npos);
}

// An internal kind (stock effect "1") prints the narrow statement: number, document, date and
// net, 67 columns, without the customer, gross and VAT columns.
TEST_F(Statement, AnInternalKindPrintsTheNarrowStatement) {
    march();
    set("_wrk_fk", Value(true));
    set("p_fk", Value(true));
    mark_kind("Ww ", {{"fk", "1"}});
    const auto ww = headers("Ww ");
    ASSERT_FALSE(ww.empty());
    double net = 0;
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : ww) {
        put(rec, "do_fk", Value(0));
        h.go_to(rec);
        net += db::field_num(h, "wartosc");
    }
    const auto lines = print("Ww ");
    EXPECT_FALSE(brak) << joined(lines);
    int rows = 0;
    for (const std::string& l : lines) {
        EXPECT_FALSE(is_row(l)) << l;
        if (l.size() == 67 && l[0] == '|' && l[5] >= '0' && l[5] <= '9') {
            ++rows;
            EXPECT_EQ(l.find(platform::text::_p("Kontrahent")), std::string::npos);
        }
        if (l.find(" RAZEM WSZYSTKIE ZESTAWIENIA:") != std::string::npos) {
            const auto a = amounts(l.substr(30));
            ASSERT_EQ(a.size(), 1u) << l;
            EXPECT_NEAR(a[0], net, 0.005);
        }
    }
    EXPECT_EQ(rows, static_cast<int>(ww.size())) << joined(lines);
}

// A sale kind in a foreign currency prints the documents' values in that currency.
TEST_F(Statement, ACurrencyKindPrintsTheValuesInItsCurrency) {
    march();
    mark_kind("Fa ", {{"waluta", "EUR"}, {"oper_kier", "s"}, {"magazyn", "3"}, {"fiskalny", "0"}});
    const auto fa = headers("Fa ");
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) {
        put(rec, "do_vat", Value(0));
        put(rec, "waluta", Value("EUR"));
        put(rec, "wal_wart", Value(100.0));
        put(rec, "wal_vat", Value(23.0));
    }
    const auto lines = print("Fa ");
    std::vector<double> grand;
    for (const std::string& l : lines)
        if (l.find(" RAZEM WSZYSTKIE ZESTAWIENIA:") != std::string::npos)
            grand = amounts(l.substr(30));
    ASSERT_EQ(grand.size(), 3u) << joined(lines);
    EXPECT_NEAR(grand[0], 200, 0.005);
    EXPECT_NEAR(grand[1], 246, 0.005);
    EXPECT_NEAR(grand[2], 46, 0.005);
}

// A run of a sales kind in the dates-of-sale mode, then a run of receipts of goods in the same
// screen: the second lists its March documents by their own dates (not by the April dates of
// their suppliers' documents), the mode being the first run's only.
TEST_F(Statement, TheDatesOfSaleModeIsEachRunsOwn) {
    march();
    set("_wrk_fk", Value(true));
    set("p_fk", Value(true));
    set("sp_dat_s_f", Value(3));
    mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}, {"vat", "0"}, {"fk", "1"}});
    const auto pz = headers("Pz ");
    ASSERT_FALSE(pz.empty());
    for (auto [odn, rec] : pz) {
        put(rec, "do_fk", Value(0));
        put(rec, "data_wpl", Value(make_date(2024, 4, 2)));  // the supplier's, in April
    }
    const std::string lpt = dir + "/lpt.out";
    tk::PrinterConfig c;
    c.kind = tk::PrinterConfig::Kind::DeviceFile;
    c.name = lpt;
    tk::set_printer_config(c);
    namespace term = platform::term;
    auto& terminal = static_cast<term::VirtualBackend&>(term::backend());
    std::vector<std::string> seen, printed;
    auto look = [&] { seen.push_back(term::screen_text()); };
    auto keep = [&] {
        std::string all;
        for (const auto& l : posting_testing::printout_lines(lpt)) all += l + "\n";
        printed.push_back(all);
        std::filesystem::remove(lpt);
    };
    const std::string first = "01032024", last = "31032024";
    terminal.action(look)
        .key(term::K_ENTER)  // the period: a range
        .action(look)
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_ENTER)
        .action(look)
        .key(term::K_CTRL_Y)
        .type(first)
        .key(term::K_ENTER)
        .key(term::K_CTRL_Y)
        .type(last)
        .key(term::K_CTRL_W)
        .action(look)
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_ENTER)  // the printouts
        .action(look)
        .key(term::K_RIGHT)
        .key(term::K_ENTER)  // not deliveries
        .action(look)
        .key(term::K_ENTER)  // the printer
        .action(keep)
        .key(term::K_UP)
        .key(term::K_UP)
        .key(term::K_UP)
        .key(term::K_UP)
        .key(term::K_ENTER)  // the kind: Pz
        .action(look)
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_ENTER)
        .action(look)
        .key(term::K_ENTER)
        .key(term::K_ENTER)  // all its documents
        .action(look)
        .key(term::K_ENTER)
        .key(term::K_ENTER)  // all customers
        .action(look)
        .key(term::K_ENTER)
        .key(term::K_ENTER)  // from a new page
        .action(look)
        .key(term::K_ENTER)  // the printouts
        .action(look)
        .key(term::K_RIGHT)
        .key(term::K_ENTER)  // not deliveries
        .action(look)
        .key(term::K_ENTER)  // the printer
        .action(look)
        .key(term::K_ESC)
        .action(look)
        .key(term::K_ESC);
    std::string screens;
    try {
        posting::zest_fak();
    } catch (const std::exception& e) {
        screens = std::string(e.what()) + "\n" + term::screen_text() + "\n";
    }
    tk::set_printer_config({});
    for (const auto& sc : seen) screens += sc + "\n----\n";
    keep();
    ASSERT_EQ(printed.size(), 2u) << screens;
    int rows = 0;
    std::istringstream in(printed[1]);
    for (std::string l; std::getline(in, l);) rows += is_row(l);
    EXPECT_EQ(rows, static_cast<int>(pz.size())) << printed[1] << screens;
}

// The statement's screen for a receipt kind (fiscal "1"): the customer cannot be chosen.
TEST_F(Statement, AReceiptKindOffersNoCustomerChoice) {
    march();
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"2", true}, {"0", false}};
    for (auto [fiskalny, fiscal] : cases) {
        SCOPED_TRACE(fiskalny);
        mark_kind("Fa ", {{"fiskalny", fiskalny}});
        std::string seen;
        auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        terminal.action([&] { seen = platform::term::screen_text(); }).key(platform::term::K_ESC);
        posting::zest_fak();
        EXPECT_EQ(seen.find("Kontrahent: Brak mo") != std::string::npos, fiscal) << seen;
        EXPECT_EQ(seen.find("Wszyscy") == std::string::npos, fiscal) << seen;
    }
}

}  // namespace

// A document whose only posting still to be made is to settlements is listed when the
// documents are posted one by one, and left out when they are posted collectively ("Wszystkie"),
// since settlements are never posted collectively.
TEST_F(Statement, ADocumentLeftOnlyForSettlementsIsListedOnlyOneByOne) {
    march();
    set("_wrk_rozrach", Value(true));
    const auto fa = headers("Fa ");
    ASSERT_EQ(fa.size(), 2u);
    const uint32_t first = fa.begin()->second, second = std::next(fa.begin())->second;
    for (uint32_t r : {first, second}) {
        put(r, "do_vat", Value(1));
        put(r, "do_kasy", Value(1));
        put(r, "rozrach", Value(true));
    }
    put(first, "rozrach", Value(false));
    auto rows = [&](const std::vector<std::string>& lines) {
        int n = 0;
        for (const std::string& l : lines) n += is_row(l);
        return n;
    };
    auto lines = print("Fa ", "Wszystkie - pojedynczo");
    EXPECT_FALSE(brak);
    EXPECT_EQ(rows(lines), 1) << joined(lines);
    lines = print("Fa ", "Wszystkie");
    EXPECT_TRUE(brak);
    EXPECT_EQ(rows(lines), 0) << joined(lines);
}

// A document dated before 5 July 1993 shows its net value as its gross, its VAT still printed;
// one dated on that day adds the VAT.
TEST_F(Statement, BeforeTheVatTheGrossIsTheNet) {
    march();
    const auto fa = headers("Fa ");
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    put(rec, "do_vat", Value(0));
    db::WorkArea& h = area("naglowek");
    h.go_to(rec);
    const double net = db::field_num(h, "wartosc"), vat = db::field_num(h, "kw_podatku");
    ASSERT_GT(vat, 0);
    for (const auto& [day, with_vat] :
         {std::pair<int, bool>{4, false}, std::pair<int, bool>{5, true}}) {
        SCOPED_TRACE(day);
        put(rec, "data_dok", Value(make_date(1993, 7, day)));
        const auto lines = print("Fa ", "Wybo`r numeru dokumentu", odn);
        int found = 0;
        for (const std::string& l : lines) {
            if (!is_row(l)) continue;
            ++found;
            const auto a = amounts(l.substr(l.size() - 66));  // the three value columns
            ASSERT_EQ(a.size(), 3u) << l;
            EXPECT_NEAR(a[0], net, 0.005);
            EXPECT_NEAR(a[1], with_vat ? net + vat : net, 0.005);
            EXPECT_NEAR(a[2], vat, 0.005);
        }
        EXPECT_EQ(found, 1) << joined(lines);
    }
}

// A day's statement longer than a page: the foot of each page holds the totals of the rows on
// that page, the foot at the statement's end those of the rows after the last page foot, and
// the grand total all of them. Twenty-four invoices of 15 March, 10.00 to 240.00 net at 23 %.
TEST_F(Statement, EachPageFootHoldsTheTotalsOfItsOwnRows) {
    march();
    for (auto [odn, rec] : headers("Fa ")) put(rec, "do_vat", Value(1));
    set("p_licz_wie", Value(30));
    double net = 0, vat = 0;
    for (int i = 1; i <= 24; ++i) {
        const double n = 10.0 * i, v = platform::e_round(n * 0.23, 2);
        net += n;
        vat += v;
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(platform::str(5000 + i, 6))},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value("S/" + std::to_string(i))},
                         {"data_dok", Value(make_date(2024, 3, 15))},
                         {"data_wpl", Value(make_date(2024, 3, 15))},
                         {"wartosc", Value(n)},
                         {"kw_podatku", Value(v)},
                         {"do_vat", Value(0)},
                         {"aktualny", Value(true)}});
    }
    const auto lines = print("Fa ");
    std::vector<std::array<double, 3>> feet, rows_since;
    std::array<double, 3> since{0, 0, 0};
    int rows = 0;
    std::vector<double> grand;
    for (const std::string& l : lines) {
        if (l.find(" RAZEM WSZYSTKIE ZESTAWIENIA:") != std::string::npos) {
            grand = amounts(l.substr(30));
        } else if (l.find(" RAZEM:") != std::string::npos) {
            const auto a = amounts(l);
            ASSERT_EQ(a.size(), 3u) << l;
            feet.push_back({a[0], a[1], a[2]});
            rows_since.push_back(since);
            since = {0, 0, 0};
        } else if (is_row(l)) {
            ++rows;
            const auto a = amounts(l);
            ASSERT_GE(a.size(), 3u) << l;
            for (size_t k = 0; k < 3; ++k) since[k] += a[a.size() - 3 + k];
        }
    }
    EXPECT_EQ(rows, 24);
    ASSERT_GE(feet.size(), 2u) << joined(lines);  // the statement spans two pages at least
    for (size_t f = 0; f < feet.size(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_GT(rows_since[f][0], 0);
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(feet[f][k], rows_since[f][k], 0.005);
    }
    ASSERT_EQ(grand.size(), 3u) << joined(lines);
    EXPECT_NEAR(grand[0], net, 0.005);
    EXPECT_NEAR(grand[1], net + vat, 0.005);
    EXPECT_NEAR(grand[2], vat, 0.005);
}
