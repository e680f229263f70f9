// The JPK_FA_RR invoice walk over a month of purchase documents: an RR invoice and an RR
// correction written with their flat-rate lines, sums and amount due; documents that are not RR
// passed over; a document without its first item logged and left out, writing nothing.
// The run: its parameter screen keeping the chosen kinds per branch, the driver handing the
// tables to the converter, the file checked against JPK_FA_RR(1) and against a kept copy.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/core/memfile.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/expr/error.h"
#include "platform/fs/files.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/term/backend.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "tax/jpk/jpk_internal.h"
#include "tests/support/wide_values.h"
#include "tests/tax/jpk/jpk_fixture.h"

namespace {

using namespace jpk_testing;
using platform::Value;
namespace sj = platform::suite::jpk;

class RrWalk : public JpkTest {
  protected:
    void SetUp() override {
        JpkTest::SetUp();
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        set("sp_ceny", Value(false));         // price history: the cards carry price 0
        kind_of("Rr ", "z", "3", "");         // the purchase of agricultural products
        kind_of("Ri ", "z", "4", "");         // its return: every sign changes
        kind_of("RR ", "z", "5", "ZR");       // the farmer's invoice of the register
        kind_of("KR ", "z", "5", "ZR", "1");  // its correction
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            db::AreaGuard g(d.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(d, "nr_ewid", Value(" 1"));
            d.table().flush_record();
            db::_db_unlock(0);
        }
    }
    void item(const std::string& ref, int nr, const char* symbol, double ilosc, double cena,
              double old_cw = 0, const char* old_vat = "O") {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(ref)},
                        {"nr_poz", Value(platform::str(nr, 5))},
                        {"material", Value("A")},
                        {"magazyn", Value(1, 3, 0)},
                        {"vat_symbol", Value(symbol)},
                        {"ilosc", Value(ilosc, 13, 5)},
                        {"cena", Value(cena, 13, 2)},
                        {"old_cw", Value(old_cw, 13, 2)},
                        {"old_vat", Value(old_vat)}});
    }
    void header(const std::string& ref, const char* kind, const char* number, const char* obcy,
                double net, double vat) {
        doc(ref, kind, number, 10, {},
            {{"dok_obcego", Value(obcy)},
             {"wartosc", Value(net, 13, 2)},
             {"kw_podatku", Value(vat, 13, 2)},
             {"uwagi", Value("  zla cena  ")},
             {"kzp_dokum", Value("Rr ")},
             {"kzp_numer", Value("1/2024")}});
    }
    bool walk(bool& ok) {
        const std::string folder = sj::work_folder();
        std::filesystem::create_directories(folder);
        sj::jpkerrini(folder + "/JPK_RR.err", "JPK_RR", platform::make_date(2024, 3, 1),
                      platform::make_date(2024, 3, 31));
        for (auto [a, o] : {std::pair<const char*, int>{"naglowek", 2},
                            {"pozycje", 1},
                            {"dokument", 1},
                            {"stan_mag", 2},
                            {"kontrahe", 1}})
            area(a).set_order(o);
        EXPECT_TRUE(tax::jpk::zr_fakt_rr());
        EXPECT_TRUE(tax::jpk::zr_rrwiersz());
        const bool r = tax::jpk::b_fa_rr(platform::make_date(2024, 3, 1),
                                         platform::make_date(2024, 3, 31), ok, "Rr `Ri `");
        sj::close_work_table("RRWIERSZ");
        sj::close_work_table("RRFAKTUR");
        sj::jpkerrclr();
        std::ifstream in(folder + "/JPK_RR.err");
        std::stringstream s;
        s << in.rdbuf();
        log = s.str();
        return r;
    }
    std::string log;
};

TEST_F(RrWalk, InvoicesAndCorrectionsWithTheirLines) {
    const double pct = platform::suite::getprocptu(Value("O"));
    // The invoice's tax amount is its flat-rate refund; the amount due is value + tax amount.
    const double refund =
        platform::e_round(100 * pct / 100, 2) + platform::e_round(50 * pct / 100, 2);
    header("000001", "Rr ", "1/2024", "RR ", 150, refund);
    item("000001", 1, "O", 2, 50);
    item("000001", 2, "S", 1, 999);  // not a flat-rate line
    item("000001", 3, "O", 1, 50);
    header("000002", "Rr ", "2/2024", "KR ", 10, 0);
    item("000002", 1, "O", 2, 55, 50);
    header("000003", "Ri ", "3/2024", "RR ", -50, 0);
    item("000003", 1, "O", 1, 50);
    header("000004", "Fz ", "4/2024", "RR ", 1, 0);  // a kind not chosen
    item("000004", 1, "O", 1, 1);
    bool ok = true;
    ASSERT_TRUE(walk(ok));
    EXPECT_TRUE(ok);
    const auto f = records("RRFAKTUR");
    const auto l = records("RRWIERSZ");
    ASSERT_EQ(f.size(), 3u) << log;
    ASSERT_EQ(l.size(), 4u);
    // In the order of the walk: by date, kind and number. The number is the document's own,
    // as its screens show it, without the kind symbol.
    // The return: the price, value and refund negative.
    EXPECT_EQ(f[0].at("P_4C1").str(), platform::padr("3/2024", 50));
    EXPECT_DOUBLE_EQ(l[0].at("P_7").num(), -50);
    EXPECT_DOUBLE_EQ(l[0].at("P_8").num(), -50);
    EXPECT_DOUBLE_EQ(f[0].at("P_11_1").num(), -50);
    EXPECT_NEAR(f[0].at("P_11_2").num(), -platform::e_round(50 * pct / 100, 2), 0.001);
    // The invoice: its two flat-rate lines, their sums, the amount due in words.
    EXPECT_EQ(f[1].at("P_4C1").str(), platform::padr("1/2024", 50));
    EXPECT_EQ(f[1].at("RODZFA").str(), platform::padr("VAT_RR", 10));
    EXPECT_DOUBLE_EQ(f[1].at("P_11_1").num(), 150);
    EXPECT_NEAR(f[1].at("P_11_2").num(),
                platform::e_round(100 * pct / 100, 2) + platform::e_round(50 * pct / 100, 2),
                0.001);
    EXPECT_NEAR(f[1].at("P_12_1").num(), 150 + refund, 0.001);
    EXPECT_TRUE(f[1].at("P_116_3").log());
    EXPECT_FALSE(platform::alltrim(f[1].at("P_12_2").str()).empty());
    EXPECT_EQ(platform::alltrim(l[1].at("P_4C2").str()), "1/2024");
    EXPECT_EQ(platform::alltrim(l[1].at("P_5").str()), "Towar A");
    EXPECT_EQ(platform::alltrim(l[1].at("P_6A").str()), "sztuka");
    EXPECT_DOUBLE_EQ(l[1].at("P_8").num(), 100);
    EXPECT_DOUBLE_EQ(l[2].at("P_8").num(), 50);
    // The correction: quantity 0, the difference of the values and of the refunds.
    EXPECT_EQ(f[2].at("RODZFA").str(), platform::padr("KOREKTA_RR", 10));
    EXPECT_EQ(platform::alltrim(f[2].at("PRZYCZKOR").str()), "zla cena");
    EXPECT_EQ(platform::alltrim(f[2].at("NRKORYG").str()), "1/2024");
    EXPECT_DOUBLE_EQ(l[3].at("P_6B").num(), 0);
    EXPECT_DOUBLE_EQ(l[3].at("P_8").num(), 10);
}

// A line's value is quantity x price to the cent before the invoice sums it, and its refund is
// taken from that value: two lines of 1.5 x 0.33 = 0.495, each 0.50, sum 1.00 (not 0.99).
TEST_F(RrWalk, LineValuesAreRoundedBeforeTheInvoiceSumsThem) {
    const double pct = platform::suite::getprocptu(Value("O"));
    header("000001", "Rr ", "1/2024", "RR ", 1, 0);
    item("000001", 1, "O", 1.5, 0.33);
    item("000001", 2, "O", 1.5, 0.33);
    bool ok = true;
    ASSERT_TRUE(walk(ok));
    const auto f = records("RRFAKTUR");
    const auto l = records("RRWIERSZ");
    ASSERT_EQ(f.size(), 1u) << log;
    ASSERT_EQ(l.size(), 2u);
    EXPECT_DOUBLE_EQ(l[0].at("P_8").num(), 0.5);
    EXPECT_DOUBLE_EQ(f[0].at("P_11_1").num(), 1.0);
    EXPECT_NEAR(f[0].at("P_11_2").num(), 2 * platform::e_round(0.5 * pct / 100, 2), 0.001);
}

TEST_F(RrWalk, FaultsAreLoggedAndTheDocumentLeftOut) {
    header("000001", "Rr ", "1/2024", "XX ", 100, 0);  // no such supplier kind
    item("000001", 1, "O", 1, 100);
    header("000002", "Rr ", "2/2024", "RR ", 100, 0);  // items numbered from 2
    item("000002", 2, "O", 1, 100);
    header("000003", "Rr ", "3/2024", "RR ", 100, 0);  // a line without its goods card
    {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000003")},
                        {"nr_poz", Value(platform::str(1, 5))},
                        {"material", Value("ZZ")},
                        {"magazyn", Value(1, 3, 0)},
                        {"vat_symbol", Value("O")},
                        {"ilosc", Value(1, 13, 5)},
                        {"cena", Value(100, 13, 2)}});
    }
    header("000004", "Rr ", "4/2024", "RR ", 100, 0);  // only a VAT line: passed over
    item("000004", 1, "S", 1, 100);
    header("000005", "Rr ", "5/2024", "Fz ", 100, 0);  // not an RR register kind: passed over
    item("000005", 1, "O", 1, 100);
    bool ok = true;
    ASSERT_TRUE(walk(ok));
    EXPECT_TRUE(records("RRFAKTUR").empty());
    EXPECT_TRUE(records("RRWIERSZ").empty());
    EXPECT_NE(log.find("Brak dokumentu XX w bazie DOKUMENT.dbf"), std::string::npos) << log;
    EXPECT_NE(log.find("2/2024 z dnia"), std::string::npos) << log;
    EXPECT_NE(log.find("brak pozycji dokumentu."), std::string::npos) << log;
    EXPECT_NE(log.find("Brak towaru w magazynie."), std::string::npos) << log;
    EXPECT_EQ(log.find("4/2024"), std::string::npos) << log;
    EXPECT_EQ(log.find("5/2024"), std::string::npos) << log;
}

// A correction whose line also changed its VAT symbol: the old refund at the old symbol's
// rate (2 x 50.00 at 8 % = 8.00), the new one at the flat rate (2 x 55.00 at 5 % = 5.50).
TEST_F(RrWalk, ACorrectionTakesTheOldRefundAtTheOldSymbol) {
    header("000001", "Rr ", "1/2024", "KR ", 10, 0);
    item("000001", 1, "O", 2, 55, 50, "T");
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "kontrahent", Value("     1"));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    bool ok = true;
    ASSERT_TRUE(walk(ok));
    EXPECT_TRUE(ok) << log;
    const auto f = records("RRFAKTUR");
    const auto l = records("RRWIERSZ");
    ASSERT_EQ(f.size(), 1u) << log;
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(l[0].at("P_8").num(), 10);
    EXPECT_DOUBLE_EQ(l[0].at("P_9").num(), 5);
    EXPECT_DOUBLE_EQ(l[0].at("P_10").num(), -2.5);
    EXPECT_DOUBLE_EQ(f[0].at("P_11_2").num(), -2.5);
}

// A fault of a document stays a fault of the run: a faultless document after it is written,
// but the flag the driver hands the converter on stays false.
TEST_F(RrWalk, AFaultBeforeAFaultlessDocumentWithholdsTheFile) {
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     2")},
                     {"nazwa", Value("Jan Rolnik")},
                     {"miasto", Value("Wies")},
                     {"pesel", Value("80010112345")}});
    header("000001", "Rr ", "1/2024", "RR ", 100, 0);  // items numbered from 2
    item("000001", 2, "O", 1, 100);
    header("000002", "Rr ", "2/2024", "XX ", 100, 0);  // no such supplier kind
    item("000002", 1, "O", 1, 100);
    header("000003", "Rr ", "3/2024", "RR ", 100, 0);
    item("000003", 1, "O", 1, 100);
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(3);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "kontrahent", Value("     2"));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    for (bool second_only : {false, true}) {
        SCOPED_TRACE(second_only);
        if (second_only) {
            // Only the unknown supplier kind before the faultless document.
            db::WorkArea& n = area("naglowek");
            db::AreaGuard g(n.number());
            n.go_to(1);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "aktualny", Value(false));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        bool ok = true;
        ASSERT_TRUE(walk(ok));
        EXPECT_FALSE(ok) << log;
        const auto f = records("RRFAKTUR");
        ASSERT_EQ(f.size(), 1u) << log;
        EXPECT_EQ(platform::alltrim(f[0].at("P_4C1").str()), "3/2024");
    }
}

class RrRun : public RrWalk {
  protected:
    void SetUp() override {
        RrWalk::SetUp();
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     2")},
                         {"nazwa", Value("Jan Rolnik")},
                         {"ulica", Value("Polna")},
                         {"nr_d", Value("3")},
                         {"miasto", Value("Wies")},
                         {"kod", Value("05-001")},
                         {"pesel", Value("80010112345")}});
        {
            db::WorkArea& m = area("stan_mag");
            db::AreaGuard g(m.number());
            m.go_top();
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "jakosc_rr", Value("klasa I"));
            m.table().flush_record();
            db::_db_unlock(0);
        }
        header("000001", "Rr ", "1/2024", "RR ", 150, 0);
        item("000001", 1, "O", 2, 50);
        item("000001", 2, "O", 1, 50);
        header("000002", "Rr ", "2/2024", "KR ", 10, 0);
        item("000002", 1, "O", 2, 55, 50);
        for (uint32_t r : {1u, 2u}) {
            db::WorkArea& n = area("naglowek");
            db::AreaGuard g(n.number());
            n.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "kontrahent", Value("     2"));
            n.table().flush_record();
            db::_db_unlock(0);
        }
    }
    bool run() {
        tax::jpk::RrParams p;
        p.doki_rr = "Rr |";
        return tax::jpk::zr_bazy_rr(platform::make_date(2024, 3, 1),
                                    platform::make_date(2024, 3, 31), p);
    }
    std::string rr_log() const {
        std::ifstream in(folder() + "/JPK_RR.err");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string rr_file() const { return folder() + "/JPK_RR_2024_03.xml"; }
    // The signatures of both parties written into every invoice record of the closed table.
    void sign_invoices() {
        const std::string path = platform::fs::find_in_folder(folder(), "RRFAKTUR.dbf");
        const int a = db::areas().open(path, "t_rrfaktur", {.exclusive = true}, 0, false);
        db::WorkArea& w = *db::areas().area(a);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            db::put_field(w, "P_3A", Value("1234567\r\nCentrum Certyfikacji\r\nJan Rolnik"));
            db::put_field(w, "P_3B", Value("7654321\r\nCentrum Certyfikacji\r\nJan Kowalski"));
            w.table().flush_record();
        }
        db::areas().close(a);
    }
    bool convert() {
        return sj::jpk_runlink("JPK_RR", {folder(), "         0", "", "", "0", "2024_03"});
    }
};

TEST_F(RrRun, InvoicesWithoutSignaturesAreARunErrorAndNoFile) {
    EXPECT_FALSE(run());
    // The walk wrote the tables; the converter refused for the missing signature data.
    EXPECT_EQ(records("RRFAKTUR").size(), 2u);
    EXPECT_EQ(records("RRWIERSZ").size(), 3u);
    EXPECT_FALSE(exists(rr_file()));
    const std::string l = rr_log();
    EXPECT_NE(l.find("Faktura RR 1/2024"), std::string::npos) << l;
    EXPECT_NE(l.find("(P_3A, P_3B)"), std::string::npos) << l;
}

TEST_F(RrRun, SignedInvoicesGiveAFileOfTheSchemaWithTheirSums) {
    run();
    sign_invoices();
    ASSERT_TRUE(convert()) << rr_log();
    const std::string s = sj::schema_source();
    const auto v = platform::xml::validate_file(rr_file(), s + "/jpk/Schemat_JPK_FA_RR(1)_v1-0.xsd",
                                                s + "/catalog.xml");
    EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);
    std::ifstream in(rr_file());
    std::stringstream got;
    got << in.rdbuf();
    // The moment of making varies; the rest is the kept copy.
    const std::string text =
        std::regex_replace(got.str(), std::regex("<DataWytworzeniaJPK>[^<]*</DataWytworzeniaJPK>"),
                           "<DataWytworzeniaJPK>-</DataWytworzeniaJPK>");
    std::ifstream gin(std::string(ZEL_SOURCE_DIR) + "/tests/tax/jpk/golden/JPK_RR_2024_03.xml");
    std::stringstream golden;
    golden << gin.rdbuf();
    if (std::getenv("ZEL_WRITE_GOLDEN")) std::ofstream("/tmp/JPK_RR_2024_03.xml") << text;
    EXPECT_EQ(text, golden.str());
}

TEST_F(RrRun, AFarmerWithoutATaxNumberIsNamedByThePersonalNumber) {
    run();
    const auto f = records("RRFAKTUR");
    ASSERT_EQ(f.size(), 2u) << rr_log();
    EXPECT_EQ(platform::alltrim(f[0].at("P_2A").str()), "80010112345");
}

TEST_F(RrRun, TheParameterScreenKeepsTheChosenKindsOfTheBranch) {
    using namespace platform::term;
    const std::string file = tax::jpk::rr_settings_file();
    // The first kind of the list, the one the keys below mark.
    db::WorkArea* dk = &area("dokument");
    int position = 0;
    const auto lines = platform::suite::daj_t_dokum(
        platform::expr::make_block([dk](std::span<Value>) {
            return Value(tax::jpk::rr_kind(db::field_text(*dk, "oper_kier"),
                                           db::field_text(*dk, "magazyn"),
                                           db::field_text(*dk, "vat")));
        }),
        &position, "");
    ASSERT_EQ(lines.size(), 3u);  // Rr, Ri and the correction KR; not the register kind RR
    const std::string first = lines[0].substr(1, 3) + "|";
    struct Case {
        const char* what;
        std::vector<int> keys;
        bool accepted;
        std::string kinds;
        bool file_after;
    };
    const std::vector<Case> cases = {
        {"Esc", {K_ESC, K_ENTER}, false, "", false},
        {"Rr marked", {K_DOWN, K_DOWN, K_SPACE, K_SPACE, K_ENTER, K_CTRL_W}, true, first, true},
        {"kept", {K_CTRL_W}, true, first, true},
        {"Esc keeps the file", {K_ESC, K_ENTER}, false, "", true},
        {"unmarked",
         {K_DOWN, K_DOWN, K_SPACE, K_SPACE, K_ENTER, K_CTRL_W, K_ENTER},
         false,
         "",
         true},
    };
    for (const Case& c : cases) {
        for (int k : c.keys) push_key(k);
        tax::jpk::RrParams p;
        EXPECT_EQ(tax::jpk::jpk_par_rr(p), c.accepted) << c.what;
        EXPECT_EQ(p.doki_rr, c.kinds) << c.what;
        EXPECT_EQ(p.celzloz, 1) << c.what;
        EXPECT_EQ(platform::alltrim(p.kodwal), "PLN") << c.what;
        EXPECT_EQ(platform::fs::file(file), c.file_after) << c.what;
        clear_keyboard();
    }
    std::string kept;
    for (const auto& [name, value] : platform::read_memvars(file))
        if (name == "RRJPK_DOKI") kept = value.as_str();
    EXPECT_EQ(kept, "");  // the last screen unmarked the kind
}

TEST_F(JpkTest, WithoutRrKindsTheRunParametersAreNotShown) {
    platform::term::push_key(platform::term::K_ENTER);  // the message
    tax::jpk::RrParams p;
    EXPECT_FALSE(tax::jpk::jpk_par_rr(p));
    EXPECT_FALSE(platform::fs::file(tax::jpk::rr_settings_file()));
    platform::term::clear_keyboard();
}

// The error report is named to the operator as the program names its files (the drive letter
// and backslashes), not by this machine's path.
TEST_F(RrWalk, TheErrorReportIsNamedAsTheProgramNamesIt) {
    std::filesystem::create_directories(sj::work_folder());
    const std::string named = platform::suite::przeds_path() + "JPKTMP_1\\JPK_RR.err";
    sj::jpkerrini(named, "JPK_RR", platform::make_date(2024, 3, 1),
                  platform::make_date(2024, 3, 31));
    sj::jpkerrzap(Value("Brak NIP kontrahenta"));
    std::string shown;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { shown = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    sj::jpkerrclr();
    EXPECT_NE(shown.find("JPKTMP_1\\JPK_RR.err"), std::string::npos) << shown;
    EXPECT_TRUE(platform::fs::file(named));
}

}  // namespace

namespace {

// A farmer filled to every width the card stores and a purchase whose number, and the number
// of the invoice it corrects, take the document's 50 characters: the invoice record and its
// line carry the numbers, the farmer's name and address whole.
TEST_F(RrWalk, TheWidestFarmerAndNumbersComeWhole) {
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001     1")));
    const std::map<std::string, std::string> v = zel_test::fill_widest_customer(k);
    const std::string nr = "RR/" + std::string(44, '7') + "/24";
    const std::string kor = "RR/" + std::string(44, '6') + "/24";
    ASSERT_EQ(nr.size(), 50u);
    header("000001", "Rr ", nr.c_str(), "KR ", 10, 0);
    item("000001", 1, "O", 2, 55, 50);
    {
        db::WorkArea& n = area("naglowek");
        n.go_top();
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "kzp_numer", Value(kor));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    bool ok = true;
    ASSERT_TRUE(walk(ok)) << log;
    EXPECT_TRUE(ok) << log;
    const auto f = records("RRFAKTUR");
    const auto l = records("RRWIERSZ");
    ASSERT_EQ(f.size(), 1u) << log;
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(platform::alltrim(f[0].at("P_4C1").str()), nr);
    EXPECT_EQ(platform::alltrim(l[0].at("P_4C2").str()), nr);
    EXPECT_EQ(platform::alltrim(f[0].at("NRKORYG").str()), kor);
    EXPECT_EQ(platform::alltrim(f[0].at("P_1A").str()), v.at("nazwa"));
    const std::string adr = platform::alltrim(f[0].at("P_1B").str());
    for (const char* fld : {"ulica", "miasto"})
        EXPECT_NE(adr.find(platform::alltrim(v.at(fld))), std::string::npos) << fld << ": " << adr;
    EXPECT_NE(adr.find("123456789/123456"), std::string::npos) << adr;
}

}  // namespace
