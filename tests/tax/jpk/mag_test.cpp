// The JPK_MAG run through its driver: a month of warehouse documents sorted into goods
// receipts, issues and internal issues, each with its value record and lines equal to the
// document's, the file checked against JPK_MAG(1); the faults of documents in the run's error
// log with no file made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/fs/files.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "tests/support/wide_values.h"
#include "tests/tax/jpk/jpk_fixture.h"

namespace {

using jpk_testing::Item;
using platform::make_date;
using platform::Value;
namespace db = platform::db;

class JpkMag : public jpk_testing::JpkTest {
  protected:
    void SetUp() override {
        JpkTest::SetUp();
        set("sp_ceny", Value(false));
        kind_of("Pz ", "z", "3", "");
        kind_of("Wz ", "s", "3", "");
        kind_of("Rw ", "s", "1", "");
    }
    bool run() {
        return tax::jpk::zr_bazy_mag(make_date(2024, 3, 1), make_date(2024, 3, 31), 1, "PLN");
    }
    std::string file() const { return folder() + "/JPK_MAG_2024_03.xml"; }
    // Purchase prices of the lines, which the issues are valued at: A 15.00, B 12.50.
    void purchase_prices() {
        db::WorkArea& p = area("pozycje");
        db::AreaGuard g(p.number());
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(
                p, "cena",
                Value(platform::alltrim(db::field_text(p, "material")) == "A" ? 15.0 : 12.5));
            p.table().flush_record();
            db::_db_unlock(0);
        }
    }
    std::string log() const {
        std::ifstream in(folder() + "/JPK_MAG.err");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static double n(const std::map<std::string, Value>& r, const char* f) {
        return r.at(f).as_num();
    }
    static std::string t(const std::map<std::string, Value>& r, const char* f) {
        return platform::alltrim(r.at(f).as_str());
    }
};

TEST_F(JpkMag, TheMonthsWarehouseDocumentsAreReportedWithTheirValues) {
    doc("     1", "Pz ", "1/2024", 4, {{"A", "S", 2, 0, 30, 0}, {"B", "S", 1, 0, 12.5, 0}},
        {{"dok_obcego", Value("FV ")},
         {"nr_obcego", Value(" FV/2024/03/77 ")},
         {"data_wpl", Value(make_date(2024, 3, 4))},
         {"data_wst", Value(make_date(2024, 3, 3))}});
    doc("     2", "Wz ", "2/2024", 6, {{"A", "S", 1, 0, 15, 0}},
        {{"data_wpl", Value(make_date(2024, 3, 6))}});
    doc("     3", "Rw ", "3/2024", 7, {{"B", "S", 2, 0, 25, 0}});
    doc("     4", "Rw ", "4/2024", 8, {{"B"}}, {{"nr_obcego", Value("X")}});  // not an RW
    doc("     5", "Pa ", "5/2024", 9, {{"A"}});  // a counter sale: a goods issue too
    doc("     6", "Pz ", "6/2024", 10, {{"A"}}, {{"aktualny", Value(false)}});
    doc("     7", "Wz ", "7/2024", 12, {{"A", "S", 1, 0, 15, 0}});  // no day of issue
    purchase_prices();
    ASSERT_TRUE(run()) << log();
    const auto pz = records("MAPZWART");
    ASSERT_EQ(pz.size(), 1u) << log();
    EXPECT_EQ(pz[0].at("NUMERPZ").as_str(), platform::padr("1/2024", 50));
    EXPECT_DOUBLE_EQ(n(pz[0], "WARTOSCPZ"), 42.5);
    // The supplier's invoice number as it stands, without the foreign document's kind.
    EXPECT_EQ(pz[0].at("NUMERFAPZ").as_str(), platform::padr("FV/2024/03/77", 50));
    EXPECT_NE(t(pz[0], "DOSTAWCA").find("Odbiorca"), std::string::npos);
    const auto pzl = records("MAPZWIER");
    ASSERT_EQ(pzl.size(), 2u);
    EXPECT_EQ(n(pzl[1], "LP"), 2);
    EXPECT_DOUBLE_EQ(n(pzl[0], "ILOSCPRPZ"), 2);
    EXPECT_DOUBLE_EQ(n(pzl[0], "WARTPOZPZ"), 30);
    EXPECT_EQ(t(pzl[0], "NAZWATOWAR"), "Towar A");
    EXPECT_EQ(t(pzl[0], "JEDNMIARY"), "sztuka");
    const auto wz = records("MAWZWART");
    ASSERT_EQ(wz.size(), 3u);
    EXPECT_EQ(t(wz[0], "NUMERWZ"), "2/2024");
    EXPECT_EQ(t(wz[1], "NUMERWZ"), "5/2024");
    // Issued on its own date when the document has no day of issue.
    EXPECT_EQ(wz[2].at("DATAWYDWZ").date(), make_date(2024, 3, 12));
    const auto wzl = records("MAWZWIER");
    ASSERT_EQ(wzl.size(), 3u);
    EXPECT_DOUBLE_EQ(n(wzl[0], "WARTPOZWZ"), 15);  // quantity x purchase price
    const auto rw = records("MARWWART");
    ASSERT_EQ(rw.size(), 1u);
    EXPECT_DOUBLE_EQ(n(rw[0], "WARTOSCRW"), 25);
    EXPECT_EQ(records("MARWWIER").size(), 1u);
    EXPECT_DOUBLE_EQ(n(records("MARWWIER")[0], "WARTPOZRW"), 25);

    const std::string s = platform::suite::jpk::schema_source();
    const auto v = platform::xml::validate_file(file(), s + "/jpk/Schemat_JPK_MAG(1)_v1-0.xsd",
                                                s + "/catalog.xml");
    EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);
    auto x = platform::xml::Document::load_file(file());
    ASSERT_TRUE(x);
    const auto root = x->root();
    EXPECT_EQ(root.child_text("PZ/PZWartosc/NumerFaPZ"), "FV/2024/03/77");
    EXPECT_EQ(root.child_text("PZ/PZCtrl/LiczbaPZ"), "1");
    EXPECT_EQ(root.child_text("PZ/PZCtrl/SumaPZ"), "42.50");
    EXPECT_EQ(root.child("PZ").children("PZWiersz").size(), 2u);
    EXPECT_EQ(root.child_text("WZ/WZCtrl/SumaWZ"), "45.00");
    EXPECT_EQ(root.child("WZ").children("WZWartosc").size(), 3u);
    EXPECT_EQ(root.child_text("RW/RWCtrl/LiczbaRW"), "1");
}

// A receipt's line goes at the value its supplier's invoice gave it, as stored, not at its
// quantity times its unit price: 3 x 15.00 received for 44.99 is a line of 44.99 and a receipt
// of 44.99, its unit price still 15.00.
TEST_F(JpkMag, AReceiptLineKeepsItsStoredValue) {
    doc("     1", "Pz ", "1/2024", 4, {{"A", "S", 3, 0, 44.99, 0}},
        {{"dok_obcego", Value("FV ")}, {"nr_obcego", Value("FV/2024/03/78")}});
    purchase_prices();
    ASSERT_TRUE(run()) << log();
    const auto pz = records("MAPZWART");
    ASSERT_EQ(pz.size(), 1u) << log();
    EXPECT_DOUBLE_EQ(n(pz[0], "WARTOSCPZ"), 44.99);
    const auto lines = records("MAPZWIER");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(n(lines[0], "WARTPOZPZ"), 44.99);
    EXPECT_DOUBLE_EQ(n(lines[0], "CENAJEDNPZ"), 15);
}

// A document saved without any stock movement is not reported, nor looked up among the kinds:
// a receipt marked so, and one of a kind missing from the kinds, leave no record and no entry.
TEST_F(JpkMag, ADocumentSavedWithoutAMovementIsLeftOut) {
    doc("     1", "Pz ", "1/2024", 4, {{"A"}},
        {{"dok_obcego", Value("FV ")}, {"nr_obcego", Value("1")}, {"czy_nic", Value(true)}});
    doc("     2", "Xx ", "2/2024", 5, {{"A"}}, {{"czy_nic", Value(true)}});
    ASSERT_TRUE(run()) << log();
    EXPECT_TRUE(records("MAPZWART").empty());
    EXPECT_TRUE(records("MAPZWIER").empty());
    EXPECT_EQ(log().find("Dokument"), std::string::npos) << log();
    EXPECT_EQ(log().find("Brak dokumentu Xx"), std::string::npos) << log();
    EXPECT_TRUE(exists(file()));
}

// A receipt without its supplier's document and an issue without a customer: each fault is an
// entry of the log, later documents are still checked, and no file is made.
TEST_F(JpkMag, FaultsOfDocumentsGoToTheErrorLogAndNoFileIsMade) {
    doc("     1", "Pz ", "1/2024", 4, {{"A"}}, {{"dok_obcego", Value("FV ")}});
    doc("     2", "Wz ", "2/2024", 6, {{"A"}}, {{"kontrahent", Value("")}});
    doc("     3", "Rw ", "3/2024", 7, {{"C"}});
    run();
    const std::string l = log();
    EXPECT_NE(l.find("Brak numeru dokumentu obcego."), std::string::npos) << l;
    EXPECT_EQ(l.find("Brak symbolu dokumentu obcego."), std::string::npos) << l;
    EXPECT_NE(l.find("Dokument Wz nr 2/2024 z dnia 06.03.2024 - brak kontrahenta."),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("Brak towaru w magazynie."), std::string::npos) << l;
    EXPECT_TRUE(records("MAPZWART").empty());
    EXPECT_FALSE(exists(file()));
}

// An undocumented retail sale has no customer by nature, none at all or one the register does
// not hold: the file names its recipient as the retail sale and validates; an issue of another
// kind without its customer is still refused.
TEST_F(JpkMag, AnUndocumentedRetailSaleIsReportedWithoutACustomer) {
    kind_of("Sn ", "s", "3", "RN");
    doc("     1", "Sn ", "SN 1/2024", 4, {{"A", "S", 1, 0, 15, 0}}, {{"kontrahent", Value("")}});
    doc("     2", "Sn ", "SN 2/2024", 5, {{"A", "S", 1, 0, 15, 0}},
        {{"kontrahent", Value("   999")}});
    ASSERT_TRUE(run()) << log();
    const auto wz = records("MAWZWART");
    ASSERT_EQ(wz.size(), 2u) << log();
    for (const auto& r : wz)
        EXPECT_EQ(t(r, "ODBIORCAWZ"), platform::text::_p("Sprzedax` niefakturowana"));
    const std::string s = platform::suite::jpk::schema_source();
    const auto v = platform::xml::validate_file(file(), s + "/jpk/Schemat_JPK_MAG(1)_v1-0.xsd",
                                                s + "/catalog.xml");
    EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);

    doc("     3", "Wz ", "3/2024", 6, {{"A"}}, {{"kontrahent", Value("   999")}});
    run();
    EXPECT_NE(log().find("Dokument Wz nr 3/2024 z dnia 06.03.2024 - brak kontrahenta w bazie"),
              std::string::npos)
        << log();
}

// The counter's sales issue goods from the warehouse: a fiscal receipt without a customer and
// the register's day of sales are goods issues whose recipient is the retail sale, valued at
// their lines (2 x 15.00 and 3 x 12.50); a deposit document moves no goods and is left out.
TEST_F(JpkMag, TheCountersSalesAreGoodsIssues) {
    kind_of("Ok ", "s", "3", "SP", "0", "2");
    kind_of("Kp ", "s", "3", "", "2", "3");
    doc("     1", "Pa ", "PA 1/2024", 4, {{"A", "S", 2, 0, 30, 0}}, {{"kontrahent", Value("")}});
    doc("     2", "Ok ", "OK 2/2024", 5, {{"B", "S", 3, 0, 37.5, 0}});
    doc("     3", "Kp ", "KP 3/2024", 6, {{"B", "S", 1, 0, 1, 0}});
    purchase_prices();
    ASSERT_TRUE(run()) << log();
    const auto wz = records("MAWZWART");
    ASSERT_EQ(wz.size(), 2u) << log();
    EXPECT_EQ(t(wz[0], "NUMERWZ"), "PA 1/2024");
    EXPECT_EQ(t(wz[0], "ODBIORCAWZ"), platform::text::_p("Sprzedax` detaliczna"));
    EXPECT_DOUBLE_EQ(n(wz[0], "WARTOSCWZ"), 30);
    EXPECT_EQ(t(wz[1], "NUMERWZ"), "OK 2/2024");
    EXPECT_NE(t(wz[1], "ODBIORCAWZ").find("Odbiorca"), std::string::npos);
    EXPECT_DOUBLE_EQ(n(wz[1], "WARTOSCWZ"), 37.5);
    const auto lines = records("MAWZWIER");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(n(lines[1], "ILOSCWYD"), 3);
    const std::string s = platform::suite::jpk::schema_source();
    const auto v = platform::xml::validate_file(file(), s + "/jpk/Schemat_JPK_MAG(1)_v1-0.xsd",
                                                s + "/catalog.xml");
    EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);
}

// A move between warehouses is its issuing half, an internal issue naming its internal receipt:
// an MM valued at its lines (2 x 12.50); the receiving half is no document of the file.
TEST_F(JpkMag, AMoveIsReportedOnceAsAnMm) {
    kind_of("Pw ", "z", "1", "");
    doc("     1", "Rw ", "MM 1/2024", 4, {{"B", "S", 2, 0, 25, 0}},
        {{"dok_obcego", Value("Pw ")}, {"nr_obcego", Value("PW 1/2024")}});
    doc("     2", "Pw ", "PW 1/2024", 4, {{"B", "S", 2, 0, 25, 0}},
        {{"dok_obcego", Value("Rw ")}, {"nr_obcego", Value("MM 1/2024")}});
    purchase_prices();
    ASSERT_TRUE(run()) << log();
    const auto mm = records("MAMMWART");
    ASSERT_EQ(mm.size(), 1u) << log();
    EXPECT_EQ(t(mm[0], "NUMERMM"), "MM 1/2024");
    EXPECT_DOUBLE_EQ(n(mm[0], "WARTOSCMM"), 25);
    const auto lines = records("MAMMWIER");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(n(lines[0], "ILOSCWYD"), 2);
    EXPECT_DOUBLE_EQ(n(lines[0], "WARTPOZMM"), 25);
    EXPECT_TRUE(records("MARWWART").empty());
    EXPECT_TRUE(records("MAPZWART").empty());
    const std::string s = platform::suite::jpk::schema_source();
    const auto v = platform::xml::validate_file(file(), s + "/jpk/Schemat_JPK_MAG(1)_v1-0.xsd",
                                                s + "/catalog.xml");
    EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);
    auto x = platform::xml::Document::load_file(file());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->root().child_text("MM/MMCtrl/LiczbaMM"), "1");
    EXPECT_EQ(x->root().child_text("MM/MMCtrl/SumaMM"), "25.00");
    EXPECT_EQ(x->root().child_text("MM/MMWiersz/Numer2MM"), "MM 1/2024");
}

// A move's number is written whole, as the other documents' are (up to the 50 characters of the
// header's number), never cut to a narrower work field.
TEST_F(JpkMag, AMovesLongNumberIsWrittenWhole) {
    kind_of("Pw ", "z", "1", "");
    const std::string mm = "MM " + std::string(40, '7') + "/2024";  // 48 characters
    doc("     1", "Rw ", mm, 4, {{"B", "S", 2, 0, 25, 0}},
        {{"dok_obcego", Value("Pw ")}, {"nr_obcego", Value("PW 1/2024")}});
    doc("     2", "Pw ", "PW 1/2024", 4, {{"B", "S", 2, 0, 25, 0}});
    purchase_prices();
    ASSERT_TRUE(run()) << log();
    const auto rows = records("MAMMWART");
    ASSERT_EQ(rows.size(), 1u) << log();
    EXPECT_EQ(t(rows[0], "NUMERMM"), mm);
    ASSERT_EQ(records("MAMMWIER").size(), 1u);
    EXPECT_EQ(t(records("MAMMWIER")[0], "NUMERMM"), mm);
}

// A period without documents: an empty file with the warehouse, valid.
TEST_F(JpkMag, AnEmptyPeriodGivesAFileWithTheWarehouseOnly) {
    ASSERT_TRUE(run()) << log();
    EXPECT_EQ(records("MAMAGAZ").size(), 1u);
    const std::string s = platform::suite::jpk::schema_source();
    const auto v = platform::xml::validate_file(file(), s + "/jpk/Schemat_JPK_MAG(1)_v1-0.xsd",
                                                s + "/catalog.xml");
    EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);
}

// The warehouse is named by the branch's two name lines, each trimmed, joined by a blank: the
// whole second line stands in the record and in the file, with no padding of the first between.
TEST_F(JpkMag, TheWarehouseIsTheBranchsTwoNamesTrimmed) {
    const std::string second = "Oddzial Handlowy nr 2 w Krakowie, ul. Dluga 10";  // 46 characters
    {
        db::WorkArea& z = area("zaklad");
        db::AreaGuard g(z.number());
        z.go_top();
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(z, "nazwa", Value("  Centrala"));
        db::put_field(z, "nazwa2", Value(second));
        z.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_TRUE(run()) << log();
    const auto m = records("MAMAGAZ");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(t(m[0], "MAGAZYN"), "Centrala " + second);
    auto x = platform::xml::Document::load_file(file());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->root().child_text("Magazyn"), "Centrala " + second);
}

// Two names of 70 characters each: the warehouse is both whole with the blank between, 141
// characters, in the record and in the file, which the schema takes.
TEST_F(JpkMag, TwoFullNamesOfTheBranchStandWhole) {
    const std::string first = std::string(69, 'A') + "1", second = std::string(69, 'B') + "2";
    {
        db::WorkArea& z = area("zaklad");
        db::AreaGuard g(z.number());
        z.go_top();
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(z, "nazwa", Value(first));
        db::put_field(z, "nazwa2", Value(second));
        z.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_TRUE(run()) << log();
    const auto m = records("MAMAGAZ");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(t(m[0], "MAGAZYN"), first + " " + second);
    auto x = platform::xml::Document::load_file(file());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->root().child_text("Magazyn").value_or("").size(), 141u);
    EXPECT_EQ(x->root().child_text("Magazyn"), first + " " + second);
    const std::string s = platform::suite::jpk::schema_source();
    const auto v = platform::xml::validate_file(file(), s + "/jpk/Schemat_JPK_MAG(1)_v1-0.xsd",
                                                s + "/catalog.xml");
    EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);
}

// Goods leave the warehouse on the invoice only: its value correction (10 % off, the same
// quantity at the lower price) moves no stock and is no goods issue, and a return brings goods
// back, which the file has no document for; the issues' values and lines stay the invoice's.
TEST_F(JpkMag, AValueCorrectionAndAReturnAreNoGoodsIssues) {
    kind_of("Kv ", "s", "3", "SP", "1");
    doc("     1", "Fa ", "1/2024", 4, {{"A", "S", 2, 50, 100, 23}},
        {{"data_wpl", Value(make_date(2024, 3, 4))}});
    doc("     2", "Kv ", "2/2024", 5, {{"A", "S", 2, 45, 90, 20.7}},
        {{"uwagi", Value("rabat")},
         {"nr_obcego", Value("Fa 1/2024     1")},
         {"data_wpl", Value(make_date(2024, 3, 5))},
         {"wartosc", tax_testing::money(-10)},
         {"kw_podatku", tax_testing::money(-2.3)}});
    doc("     3", "Fk ", "3/2024", 6, {{"A", "S", 1, 50, 50, 11.5}},
        {{"uwagi", Value("zwrot")},
         {"nr_obcego", Value("Fa 1/2024     1")},
         {"data_wpl", Value(make_date(2024, 3, 6))}});
    {
        db::WorkArea& p = area("pozycje");
        db::AreaGuard g(p.number());
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(p, "cena", Value(30.0));
            p.table().flush_record();
            db::_db_unlock(0);
        }
    }
    ASSERT_TRUE(run()) << log();
    const auto wz = records("MAWZWART");
    ASSERT_EQ(wz.size(), 1u) << log();
    EXPECT_EQ(t(wz[0], "NUMERWZ"), "1/2024");
    // The issue's value is its line's, 2 x 30.00 at the purchase price, not the sale's net 100.00.
    EXPECT_DOUBLE_EQ(n(wz[0], "WARTOSCWZ"), 60);
    const auto lines = records("MAWZWIER");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(n(lines[0], "ILOSCWYD"), 2);
    EXPECT_DOUBLE_EQ(n(lines[0], "WARTPOZWZ"), 60);
}

// The amounts of the file are the documents' to the cent, and a control sum the sum of the
// values written: 1142.10 + 146.07 = 1288.17 (sums of binary fractions that fall just below a
// cent must not lose it).
TEST_F(JpkMag, AmountsAndControlSumsAreWrittenToTheCent) {
    doc("     1", "Wz ", "1/2024", 6, {{"A", "S", 1, 0, 1142.10, 0}});
    doc("     2", "Wz ", "2/2024", 7, {{"B", "S", 3, 0, 146.07, 0}});
    {
        db::WorkArea& p = area("pozycje");
        db::AreaGuard g(p.number());
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(p, "cena", Value(r == 1 ? 1142.10 : 48.69, 13, 2));
            p.table().flush_record();
            db::_db_unlock(0);
        }
    }
    ASSERT_TRUE(run()) << log();
    auto x = platform::xml::Document::load_file(file());
    ASSERT_TRUE(x);
    const auto wz = x->root().child("WZ");
    const auto values = wz.children("WZWartosc");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].child_text("WartoscWZ"), "1142.10");
    EXPECT_EQ(values[1].child_text("WartoscWZ"), "146.07");
    const auto lines = wz.children("WZWiersz");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].child_text("CenaJednWZ"), "48.69");
    EXPECT_EQ(lines[1].child_text("WartoscPozycjiWZ"), "146.07");  // 3 x 48.69
    EXPECT_EQ(wz.child_text("WZCtrl/SumaWZ"), "1288.17");
    // The line numbers run over the whole run: 1 for the first document's line, 2 for the next.
    const auto numbered = records("MAWZWIER");
    ASSERT_EQ(numbered.size(), 2u);
    EXPECT_EQ(n(numbered[0], "LP"), 1);
    EXPECT_EQ(n(numbered[1], "LP"), 2);
}

// Another station's run of the branch holds its issues' table open while this station starts
// a run: this run leaves that table (and its records) alone, names it in its error log and
// makes no file, where replacing it would leave the other run writing into a table no longer
// in the folder and its file made from this run's tables.
TEST_F(JpkMag, ARunLeavesTheTablesAnotherStationsRunHolds) {
    doc("     1", "Wz ", "1/2024", 6, {{"A", "S", 1, 0, 15, 0}});
    ASSERT_TRUE(run()) << log();
    const std::string held_path = platform::fs::find_in_folder(folder(), "MAWZWART.dbf");
    ASSERT_FALSE(held_path.empty());
    std::filesystem::remove(file());
    {
        auto held = db::Table::open(held_path, {.exclusive = true});
        ASSERT_EQ(held->record_count(), 1u);
        EXPECT_FALSE(run());
        EXPECT_EQ(held->record_count(), 1u);
    }
    EXPECT_NE(log().find("Błąd tworzenia bazy MAWZWART w katalogu"), std::string::npos) << log();
    EXPECT_FALSE(exists(file()));
    const auto wz = records("MAWZWART");
    ASSERT_EQ(wz.size(), 1u);
    EXPECT_EQ(t(wz[0], "NUMERWZ"), "1/2024");
    EXPECT_EQ(records("MAWZWIER").size(), 1u);
}

// Another station's run of the kind is under way and holds its error log: this run adds its
// entries to that log instead of replacing the other run's; with no run under way, a run's log
// replaces the one of the run before.
TEST_F(JpkMag, TheErrorLogOfARunUnderWayIsNotReplaced) {
    std::filesystem::create_directories(folder());
    const std::string path = folder() + "/JPK_MAG.err";
    std::ofstream(path, std::ios::binary) << "Wpis innej stacji\n";
    doc("     1", "Wz ", "1/2024", 6, {{"A", "S", 1, 0, 15, 0}}, {{"kontrahent", Value("")}});
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct Close {
            int fd;
            ~Close() { ::close(fd); }
        } close{fd};
        ASSERT_TRUE(db::ofd_try_lock(fd, db::kShareLockOffset, 1, db::LockKind::Write));
        run();
    }
    std::string l = log();
    EXPECT_EQ(l.rfind("Wpis innej stacji\n", 0), 0u) << l;
    EXPECT_NE(l.find("z dnia 06.03.2024 - brak kontrahenta."), std::string::npos) << l;
    run();
    l = log();
    EXPECT_EQ(l.find("Wpis innej stacji"), std::string::npos) << l;
    EXPECT_NE(l.find("z dnia 06.03.2024 - brak kontrahenta."), std::string::npos) << l;
}

// The header of a run (its file kind, period and purpose) is this run's until its file is
// made: another station's run of the branch started meanwhile, of any file kind, cannot replace
// it, and the file the first run makes carries its own period.
TEST_F(JpkMag, TheHeaderOfARunIsNotReplacedByAnotherRun) {
    namespace sj = platform::suite::jpk;
    std::filesystem::create_directories(folder());
    sj::jpkerrini(folder() + "/JPK_MAG.err", "JPK_MAG", make_date(2024, 3, 1),
                  make_date(2024, 3, 31));
    ASSERT_TRUE(sj::b_epnagl("MA", 1, make_date(2024, 3, 1), make_date(2024, 3, 31), "PLN"));
    std::string skrot;
    ASSERT_TRUE(sj::b_eppodm1("MA", skrot));
    // The other station's JPK_FA run of April.
    EXPECT_FALSE(sj::b_epnagl("FA", 1, make_date(2024, 4, 1), make_date(2024, 4, 30), "PLN", 4));
    EXPECT_FALSE(sj::b_eppodm1("FA", skrot));
    sj::close_head_tables();
    sj::jpkerrclr();
    const auto head = records("JPKNAGL");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(t(head[0], "KOD"), "MA");
    EXPECT_EQ(head[0].at("DATAOD").date(), make_date(2024, 3, 1));
    EXPECT_EQ(head[0].at("DATADO").date(), make_date(2024, 3, 31));
    EXPECT_EQ(records("JPKPODM").size(), 1u);
}

}  // namespace

namespace {

// The menu option as the operator meets it: the question, the period (the previous month
// proposed, its first and last day beside it), then the parameters; a currency code that is
// neither the home currency nor in the currency table is not taken.
class JpkMagMenu : public JpkMag {
  protected:
    platform::term::VirtualBackend& keys() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
    static std::string day(platform::Date d) { return platform::dtoc(d); }
};

TEST_F(JpkMagMenu, ThePeriodIsAskedFirstThenTheParameters) {
    std::vector<std::string> shots;
    auto shot = [&] { shots.push_back(platform::term::screen_text()); };
    keys().key('T').action(shot).key(platform::term::K_CTRL_W).action(shot);
    keys().key(platform::term::K_ESC);
    EXPECT_TRUE(tax::jpk::jpk_rap_ma());
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("Okres raportowania"), std::string::npos) << shots[0];
    EXPECT_EQ(shots[0].find("Parametry generowania pliku"), std::string::npos) << shots[0];
    const platform::Date month = platform::bom(platform::add_months(platform::today(), -1));
    EXPECT_NE(shots[0].find(platform::dtos(month).substr(0, 6)), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("Od dnia: " + day(month)), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("Do dnia: " + day(platform::eom(month))), std::string::npos)
        << shots[0];
    EXPECT_NE(shots[1].find("Parametry generowania pliku JPK_MAG"), std::string::npos) << shots[1];
    EXPECT_FALSE(std::filesystem::exists(folder() + "/JPK_MAG.err"));
}

// A month typed over the proposed one moves the range beside it to that month's first and last
// day, so that the window never shows one month and another month's dates.
TEST_F(JpkMagMenu, ATypedMonthMovesTheDatesBesideIt) {
    std::string shot;
    keys().key('T').key(platform::term::K_ENTER).type("201905").key(platform::term::K_ENTER);
    keys().action([&] { shot = platform::term::screen_text(); }).key(platform::term::K_ESC);
    EXPECT_TRUE(tax::jpk::jpk_rap_ma());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.find("201905"), std::string::npos) << shot;
    EXPECT_NE(shot.find("Od dnia: " + day(platform::make_date(2019, 5, 1))), std::string::npos)
        << shot;
    EXPECT_NE(shot.find("Do dnia: " + day(platform::make_date(2019, 5, 31))), std::string::npos)
        << shot;
    EXPECT_FALSE(std::filesystem::exists(folder() + "/JPK_MAG.err"));
}

TEST_F(JpkMagMenu, ACurrencyCodeOutsideTheCurrencyTableIsNotTaken) {
    ASSERT_TRUE(db::_open_set("SLO_WAL", ""));
    add("slo_wal", {{"waluta", Value("EUR")}, {"nazwa", Value("Euro")}});
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"202", false}, {"USD", false}, {"EUR", true}, {"PLN", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::filesystem::remove(folder() + "/JPK_MAG.err");
        std::string after;
        keys().key('T').key(platform::term::K_CTRL_W);
        keys().key(platform::term::K_ENTER).type(c.typed).key(platform::term::K_CTRL_W);
        keys().action([&] { after = platform::term::screen_text(); }).key(platform::term::K_ESC);
        // Refused: the currency table is offered instead (given up with Esc), and Esc leaves.
        if (!c.taken) keys().key(platform::term::K_ESC);
        EXPECT_TRUE(tax::jpk::jpk_rap_ma());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(std::filesystem::exists(folder() + "/JPK_MAG.err"), c.taken) << after;
        EXPECT_EQ(after.find("Waluty") != std::string::npos, !c.taken) << after;
    }
}

}  // namespace

// Customer and supplier filled to every width their card stores, a goods name of its card's
// 40 letters and document numbers of the document's 50 characters: each receipt's, issue's and
// internal issue's records and the file carry them whole.
TEST_F(JpkMag, TheWidestPartiesGoodsNameAndNumbersComeWhole) {
    db::WorkArea& k = area("kontrahe");
    k.go_top();
    ASSERT_EQ(platform::alltrim(db::field_text(k, "kontrahent")), "1");
    const std::map<std::string, std::string> v = zel_test::fill_widest_customer(k);
    const std::string goods = zel_test::polish_letters(40);
    ASSERT_NO_FATAL_FAILURE(goods_name("A", goods));
    const std::string tail = "/" + std::string(44, '7') + "/24";
    doc("     1", "Pz ", "PZ" + tail, 4, {{"A", "S", 2, 0, 30, 0}},
        {{"dok_obcego", Value("FV ")},
         {"nr_obcego", Value("FV/2024/03/7777")},
         {"data_wpl", Value(make_date(2024, 3, 4))},
         {"data_wst", Value(make_date(2024, 3, 3))}});
    doc("     2", "Wz ", "WZ" + tail, 6, {{"A", "S", 1, 0, 15, 0}},
        {{"data_wpl", Value(make_date(2024, 3, 6))}});
    doc("     3", "Rw ", "RW" + tail, 7, {{"A", "S", 1, 0, 15, 0}});
    ASSERT_TRUE(run()) << log();
    const struct {
        const char* head;
        const char* lines;
        const char* field;
        const char* number;
    } cases[] = {{"MAPZWART", "MAPZWIER", "NUMERPZ", "PZ"},
                 {"MAWZWART", "MAWZWIER", "NUMERWZ", "WZ"},
                 {"MARWWART", "MARWWIER", "NUMERRW", "RW"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const auto h = records(c.head);
        ASSERT_EQ(h.size(), 1u) << log();
        EXPECT_EQ(t(h[0], c.field), c.number + tail);
        const auto l = records(c.lines);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(t(l[0], c.field), c.number + tail);
        EXPECT_EQ(t(l[0], "NAZWATOWAR"), goods);
    }
    const auto pz = records("MAPZWART");
    EXPECT_EQ(t(pz[0], "NUMERFAPZ"), "FV/2024/03/7777");
    for (const auto& [table, field] :
         {std::pair{"MAPZWART", "DOSTAWCA"}, std::pair{"MAWZWART", "ODBIORCAWZ"}}) {
        const std::string who = t(records(table)[0], field);
        for (const char* f : {"nazwa", "ulica", "miasto"})
            EXPECT_NE(who.find(platform::alltrim(v.at(f))), std::string::npos)
                << table << " " << f << ": " << who;
    }
    std::ifstream in(file());
    std::stringstream text;
    text << in.rdbuf();
    for (const char* n : {"PZ", "WZ", "RW"}) {
        EXPECT_NE(text.str().find(">" + std::string(n) + tail + "</"), std::string::npos) << n;
    }
    const std::string s = platform::suite::jpk::schema_source();
    const auto x = platform::xml::validate_file(file(), s + "/jpk/Schemat_JPK_MAG(1)_v1-0.xsd",
                                                s + "/catalog.xml");
    EXPECT_TRUE(x.valid) << (x.errors.empty() ? "" : x.errors[0]);
}
