// The JPK_FA_RR invoice walk over a month of purchase documents: an RR invoice and an RR
// correction written with their flat-rate lines, sums and amount due; documents that are not RR
// passed over; a document without its first item logged and left out, writing nothing.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/suite/jpk/jpk.h"
#include "tax/jpk/jpk_internal.h"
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
              double old_cw = 0) {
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
                        {"old_vat", Value("O")}});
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
    header("000001", "Rr ", "1/2024", "RR ", 150, 0);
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
    // In the order of the walk: by date, kind and number. The number is the kind symbol, a
    // blank and the number, trimmed only at its ends.
    // The return: the price, value and refund negative.
    EXPECT_EQ(f[0].at("P_4C1").str(), platform::padr("Ri  3/2024", 29));
    EXPECT_DOUBLE_EQ(l[0].at("P_7").num(), -50);
    EXPECT_DOUBLE_EQ(l[0].at("P_8").num(), -50);
    EXPECT_DOUBLE_EQ(f[0].at("P_11_1").num(), -50);
    // The invoice: its two flat-rate lines, their sums, the amount due in words.
    EXPECT_EQ(f[1].at("P_4C1").str(), platform::padr("Rr  1/2024", 29));
    EXPECT_EQ(f[1].at("RODZFA").str(), platform::padr("VAT_RR", 10));
    EXPECT_DOUBLE_EQ(f[1].at("P_11_1").num(), 150);
    EXPECT_NEAR(f[1].at("P_11_2").num(),
                platform::e_round(100 * pct / 100, 2) + platform::e_round(50 * pct / 100, 2),
                0.001);
    EXPECT_DOUBLE_EQ(f[1].at("P_12_1").num(), 150);
    EXPECT_TRUE(f[1].at("P_116_3").log());
    EXPECT_FALSE(platform::alltrim(f[1].at("P_12_2").str()).empty());
    EXPECT_EQ(platform::alltrim(l[1].at("P_4C2").str()), "Rr  1/2024");
    EXPECT_EQ(platform::alltrim(l[1].at("P_5").str()), "Towar A");
    EXPECT_EQ(platform::alltrim(l[1].at("P_6A").str()), "sztuka");
    EXPECT_DOUBLE_EQ(l[1].at("P_8").num(), 100);
    EXPECT_DOUBLE_EQ(l[2].at("P_8").num(), 50);
    // The correction: quantity 0, the difference of the values and of the refunds.
    EXPECT_EQ(f[2].at("RODZFA").str(), platform::padr("KOREKTA_RR", 10));
    EXPECT_EQ(platform::alltrim(f[2].at("PRZYCZKOR").str()), "zla cena");
    EXPECT_EQ(platform::alltrim(f[2].at("NRKORYG").str()), "Rr  1/2024");
    EXPECT_DOUBLE_EQ(l[3].at("P_6B").num(), 0);
    EXPECT_DOUBLE_EQ(l[3].at("P_8").num(), 10);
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
    bool ok = true;
    ASSERT_TRUE(walk(ok));
    EXPECT_TRUE(records("RRFAKTUR").empty());
    EXPECT_TRUE(records("RRWIERSZ").empty());
    EXPECT_NE(log.find("Brak dokumentu XX w bazie DOKUMENT.dbf"), std::string::npos) << log;
    EXPECT_NE(log.find("2/2024 z dnia"), std::string::npos) << log;
    EXPECT_NE(log.find("brak pozycji dokumentu."), std::string::npos) << log;
    EXPECT_NE(log.find("Brak towaru w magazynie."), std::string::npos) << log;
    EXPECT_EQ(log.find("4/2024"), std::string::npos) << log;
}

}  // namespace
