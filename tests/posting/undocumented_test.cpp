// The daily statement of undocumented sales: each current "Sn " document of the period on a
// page of its own, its items numbered on through the printout, its totals under the net, gross
// and tax columns and the grand total of all; documents with nothing to post stay out of a
// statement for posting; the day check of the "Sn " documents.
#include <filesystem>
#include <sstream>

#include "platform/core/numfmt.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/fs/files.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/print_dev.h"
#include "posting/posting.h"
#include "tests/posting/printout.h"
#include "tests/stock/stock_engine_fixture.h"

namespace {

using namespace stock_testing;
using platform::Date;
using platform::make_date;
using platform::Value;
namespace tk = platform::tk;
namespace mv = platform::memvar;

// Runs the printing routine over documents added straight to the tables and reads the printed file
// back as text. A test adds headers with their items through document(), then print() narrows the
// header table to a span of dates, lets the routine write sn.txt and returns its lines, and sums()
// turns a total line back into numbers. Whether the routine found nothing to post comes back apart
// from the lines, in brak. SetUp leaves VAT as the one module switched on, so the do_vat mark of a
// header decides what is still to be posted. The day check needs no printout and is called
// directly.
class Undocumented : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        set("p_graf", Value(false));
        set("sp_waski", Value(false));
        set("p_licz_wie", Value(60));
        set("sp_lmargin", Value(0));
        set("sp_ilosc", Value(2));
        for (const char* n : {"_wrk_fk", "p_fk", "_wrk_rozrach", "_wrk_ksiega", "p_ksiega",
                              "_wrk_ryczalt", "p_ryczalt"})
            set(n, Value(false));
        set("_wrk_vat", Value(true));
        set("p_vat", Value(true));
        // print() names its file without a path; this setting puts sn.txt in the test's own
        // folder, where it is looked for afterwards.
        tk::set_report_folder(dir);
    }
    void TearDown() override {
        tk::set_report_folder("");
        EngineTest::TearDown();
    }
    // The header is given no totals, so the sums a test expects can come only from the items. With
    // a quantity of 1, the price and the net value of an item are the same figure.
    void document(const char* odn, Date d, bool aktualny,
                  std::initializer_list<std::pair<double, double>> items) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value("Sn ")},
                         {"data_dok", Value(d)},
                         {"aktualny", Value(aktualny)}});
        // Item numbers start again at 1 in each document, unlike the numbers the statement prints.
        int nr = 0;
        for (auto [net, vat] : items)
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value(odn)},
                            {"nr_poz", Value(platform::padl(std::to_string(++nr), 5))},
                            {"material", Value("A")},
                            {"magazyn", Value(1)},
                            {"ilosc", Value(1)},
                            {"cena_pobon", Value(net)},
                            {"wartosc_p", Value(net)},
                            {"kw_podatku", Value(vat)}});
    }
    // The statement of the period from..to printed to a file: its lines.
    std::vector<std::string> print(Date from, Date to, bool czy_ksiegowac) {
        // The routine finds its parameters and running totals by name in this scope, so a second
        // print() in the same test starts from zero totals and a false brak_faktur.
        mv::PrivateScope scope;
        scope.declare("czy_ksiegowac", Value(czy_ksiegowac));
        scope.declare("_dokument", Value("Sn "));
        scope.declare("brak_faktur", Value(false));
        for (const char* n :
             {"global_wn", "global_wb", "global_podat", "suma_wn", "suma_wb", "suma_podat"})
            scope.declare(n, Value(0));
        scope.declare("dev_tytul", Value::array(4));
        db::WorkArea& h = area("naglowek");
        h.set_order(1);
        db::areas().select_area(h.number());
        // Both bounds follow the key of order 1: company, plant, kind, date. For 1 February 2024
        // the lower one is "00011Sn 20240201".
        db::cmx_set_scope(h, 0, Value("00011Sn " + platform::dtos(from)));
        db::cmx_set_scope(h, 1, Value("00011Sn " + platform::dtos(to)));
        h.go_top();
        // The answer has to be waiting before the routine starts, since nobody is there to type
        // it.
        platform::term::keyboard("N");  // no goods names
        tk::choose_device(tk::Device::File, "sn.txt");
        EXPECT_TRUE(tk::dev_open(12));
        posting::drukowanie_sn();
        // Copied while the scope still holds the variable; it is gone once print() returns.
        brak = mv::log("brak_faktur");
        EXPECT_TRUE(tk::dev_close());
        // The bounds belong to the table's area, not to this call; left in place, they would hide
        // headers from whatever uses the area next.
        db::cmx_set_scope(h, 0, Value());
        db::cmx_set_scope(h, 1, Value());
        EXPECT_TRUE(std::filesystem::exists(dir + "/sn.txt"));
        return posting_testing::printout_lines(dir + "/sn.txt");
    }
    // Takes what follows the first colon, with the column bars as blanks. "1 230.00 | 6.90" splits
    // into "1", "230.00" and "6.90" and gives 1230 and 6.9. A value printed without a point would
    // be glued to the next one.
    static std::vector<double> sums(const std::string& l) {
        std::vector<double> v;
        std::istringstream in(platform::strtran(l.substr(l.find(':') + 1), "|", " "));
        std::string w, acc;
        // Values are printed with thousand groups: join the groups back before each point.
        for (std::string t; in >> t;) {
            acc += t;
            if (t.find('.') != std::string::npos) {
                v.push_back(platform::read_number(acc));
                acc.clear();
            }
        }
        return v;
    }
    bool brak = false;
};

TEST_F(Undocumented, DocumentsOnTheirPagesWithTotalsAndTheGrandTotal) {
    document("000001", make_date(2024, 2, 1), true, {{10, 2.3}, {20, 4.6}});
    document("000002", make_date(2024, 2, 29), true, {{100, 23}});
    document("000003", make_date(2024, 2, 10), false, {{1000, 230}});  // not current
    document("000004", make_date(2024, 3, 1), true, {{5, 1}});         // next month
    const auto lines = print(make_date(2024, 2, 1), make_date(2024, 2, 29), false);
    EXPECT_FALSE(brak);
    std::vector<std::vector<double>> feet;
    std::vector<double> grand;
    std::vector<std::string> numbers;
    int pages = 0;
    for (const auto& l : lines) {
        if (l.find("NIEDOKUMENTOWANEJ NA DZIE") != std::string::npos) ++pages;
        if (l.find("RAZEM WSZYSTKIE ZESTAWIENIA:") != std::string::npos)
            grand = sums(l);
        else if (l.find(" RAZEM:") != std::string::npos)
            feet.push_back(sums(l));
        // An item row opens with a bar and has a number in its first five-character cell; headings
        // and rulings fail this. The length test comes first so that the cell can be cut out.
        if (l.size() > 8 && l[0] == '|' && platform::alltrim(l.substr(1, 5)) != "" &&
            isdigit(static_cast<unsigned char>(platform::alltrim(l.substr(1, 5))[0]))) {
            numbers.push_back(platform::alltrim(l.substr(1, 5)));
            EXPECT_EQ(l.size(), 156u) << l;
        }
    }
    // The third document is not current and the fourth lies past the upper bound. Were either let
    // in, the grand net would be 1130 or 135 instead of 130.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3"}));  // on through the printout
    ASSERT_EQ(feet.size(), 2u);
    // The order is net, gross, tax: 10 + 20 = 30, 2.3 + 4.6 = 6.9, and 36.9 together.
    EXPECT_EQ(feet[0], (std::vector<double>{30, 36.9, 6.9}));
    EXPECT_EQ(feet[1], (std::vector<double>{100, 123, 23}));
    EXPECT_EQ(grand, (std::vector<double>{130, 159.9, 29.9}));
}

// Two documents alike, 10 net and 2 of VAT, stand on either side of the start of VAT on 5 July
// 1993: the gross is 10 on the 4th and 10 + 2 = 12 on the 5th.
TEST_F(Undocumented, BeforeVatTheGrossIsTheNet) {
    document("000001", make_date(1993, 7, 4), true, {{10, 2}});
    document("000002", make_date(1993, 7, 5), true, {{10, 2}});
    const auto lines = print(make_date(1993, 7, 4), make_date(1993, 7, 5), false);
    std::vector<std::vector<double>> feet;
    for (const auto& l : lines)
        if (l.find(" RAZEM:") != std::string::npos) feet.push_back(sums(l));
    ASSERT_EQ(feet.size(), 2u);
    EXPECT_EQ(feet[0][1], 10);
    EXPECT_EQ(feet[1][1], 12);
}

TEST_F(Undocumented, ForPostingOnlyWhatIsStillToBePosted) {
    document("000001", make_date(2024, 2, 1), true, {{10, 2.3}});
    db::WorkArea& h = area("naglowek");
    h.go_top();
    // The mark is written under the record's lock and flushed before the lock is released.
    ASSERT_TRUE(h.table().lock_record(h.recno()));
    db::put_field(h, "do_vat", Value(1));  // already in the VAT register, the only module
    h.table().flush();
    h.table().unlock_record(h.recno());
    auto lines = print(make_date(2024, 2, 1), make_date(2024, 2, 29), true);
    EXPECT_TRUE(brak);
    bool message = false;
    for (const auto& l : lines)
        message |= l.find("do zaksiegowania w wybranym okresie") != std::string::npos;
    EXPECT_TRUE(message);
    lines = print(make_date(2024, 2, 1), make_date(2024, 2, 29), false);  // a plain statement
    EXPECT_FALSE(brak);
}

// A refused day must leave the reference blank, and an accepted one fills it with that of the
// day's document. Only the refusals show messages, so keys are put ahead for those calls alone.
TEST_F(Undocumented, DayCheck) {
    document("000007", make_date(2024, 2, 1), true, {{10, 2.3}});
    mv::PrivateScope scope;
    scope.declare("_odnosnik", Value("      "));
    platform::term::keyboard("\r\r");  // both messages of an empty date
    EXPECT_FALSE(posting::ok_dzien_sn(Value(Date{})));
    platform::term::keyboard("\r");
    EXPECT_FALSE(posting::ok_dzien_sn(Value(make_date(2024, 2, 2))));
    EXPECT_EQ(mv::text("_odnosnik"), "      ");
    EXPECT_TRUE(posting::ok_dzien_sn(Value(make_date(2024, 2, 1))));
    EXPECT_EQ(mv::text("_odnosnik"), "000007");
    platform::term::clear_keyboard();
}

}  // namespace
