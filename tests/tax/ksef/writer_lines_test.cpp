// The goods lines of the e-invoice file: a net-priced document's line carries its net unit
// price, its discount and its net value; a gross-priced one its gross unit price, the discount
// its percentage takes off the gross and its gross value; both their VAT. A document in euro
// writes its euro amounts; a correction writes its lines as its kind asks. Each file is checked
// against the official schema.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/numfmt.h"
#include "platform/db/errors.h"
#include "platform/xml/xml.h"
#include "tests/tax/ksef/ksef_fixture.h"

using namespace ksef_test;
using platform::Value;
namespace xml = platform::xml;

namespace {

// A document number as long as the header keeps (50) makes a file name longer than the header
// keeps of it: the name loses the end of its number, and the header holds the file's name whole,
// by which the printout and the deletion find the file.
TEST_F(KsefTest, TheHeaderKeepsTheWholeNameOfTheFileOfALongNumber) {
    Item i;
    i.ilosc = 2;
    i.cena_sp = 100;
    i.net = 200;
    i.vat = 46;
    document("   903", "Fa ", "FV " + std::string(47, '7'), {i});
    ASSERT_TRUE(written("   903"));
    const std::string name = plik_ksef("   903");
    const std::string file = tax::ksef::last_written_file();
    EXPECT_EQ(name.size(), 60u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".xml");
    EXPECT_EQ(std::filesystem::path(file).filename().string(), name) << file;
    EXPECT_TRUE(std::filesystem::exists(file));
}

// A header mark that the disk refuses fails the run, and the header's record lock goes with it:
// the document is not left locked against every station, and the header names no file.
TEST_F(KsefTest, AHeaderMarkTheDiskRefusesGivesTheRecordLockBack) {
    Item i;
    i.cena_sp = 100;
    i.net = 100;
    i.vat = 23;
    document("   904", "Fa ", "FV 904", {i});
    platform::db::WorkArea& n = area("naglowek");
    const std::string table = std::filesystem::path(n.table().path()).filename().string();
    platform::fileio::inject_fault({platform::fileio::Fault::Kind::FailWrite, 1, table});
    EXPECT_THROW(tax::ksef_rap_fa("   904"), platform::db::FileError);
    platform::fileio::clear_fault();
    EXPECT_TRUE(n.table().locked_records().empty());
    EXPECT_EQ(plik_ksef("   904"), "");
    // Nothing of the refused mark is left to be written later, and the next run marks it.
    ASSERT_TRUE(written("   904"));
    EXPECT_NE(plik_ksef("   904"), "");
    EXPECT_TRUE(n.table().locked_records().empty());
}

TEST_F(KsefTest, ALineCarriesTheAmountsOfItsPriceBasis) {
    struct Case {
        const char* name;
        const char* ref;
        bool od_brutta;
        double cena_sp, bonifik_p, bon_proc;
        // The line's elements and their amounts; an element absent from the list must be
        // absent from the line.
        std::vector<std::pair<const char*, double>> shown;
    };
    const Case cases[] = {
        {"net prices, 10.00 off each of 2 at 100.00", "   901", false, 100, 10, 0,
         {{"P_9A", 100}, {"P_10", 10}, {"P_11", 180}}},
        {"gross prices, 10 % off 2 at 123.00", "   902", true, 123, 12.3, 10,
         {{"P_9B", 123}, {"P_10", 24.6}, {"P_11A", 221.4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Item i;
        i.ilosc = 2;
        i.cena_sp = c.cena_sp;
        i.net = 180;
        i.vat = 41.4;
        document(c.ref, "Fa ", std::string("FV ") + c.name, {i},
                 {{"od_brutta", Value(c.od_brutta)}});
        platform::db::WorkArea& p = area("pozycje");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value(std::string("00011") + c.ref)));
        set(p, {{"bonifik_p", Value(c.bonifik_p, 15, 2)}, {"bon_proc", Value(c.bon_proc, 6, 2)}});
        auto doc = written(c.ref);
        ASSERT_TRUE(doc);
        auto lines = doc->root().child("Fa").children("FaWiersz");
        ASSERT_EQ(lines.size(), 1u);
        for (const char* el : {"P_9A", "P_9B", "P_10", "P_11", "P_11A"}) {
            double want = 0;
            bool present = false;
            for (const auto& [name, amount] : c.shown)
                if (std::string(name) == el) present = true, want = amount;
            auto t = lines[0].child_text(el);
            EXPECT_EQ(t.has_value(), present) << el;
            if (t && present) {
                EXPECT_NEAR(platform::read_number(t->c_str()), want, 0.001) << el;
            }
        }
        EXPECT_EQ(lines[0].child_text("P_12").value_or(""), "23");
    }
}

// The lines of a document in euro carry its amounts in euro, not their złoty counterparts.
TEST_F(KsefTest, ALineOfACurrencyDocumentCarriesItsCurrencyAmounts) {
    euro_rate("EUR001", 4.2);
    const Item i{
        .ilosc = 2, .cena_sp = 210, .net = 420, .vat = 96.6, .wnet = 100, .wvat = 23, .wcena = 50};
    euro_document("   900", "Fa ", "FV 1/EUR", {i}, "EUR001");
    auto doc = written("   900");
    ASSERT_TRUE(doc);
    auto lines = doc->root().child("Fa").children("FaWiersz");
    ASSERT_EQ(lines.size(), 1u);
    for (const auto& [el, want] :
         std::vector<std::pair<const char*, double>>{{"P_9A", 50}, {"P_11", 100}, {"P_11Vat", 23}})
        EXPECT_NEAR(platform::read_number(lines[0].child_text(el).value_or("0").c_str()), want, 0.001) << el;
}

// A correction of the register (not one that takes stock back) writes each line twice: as the
// corrected invoice had it (marked StanPrzed, priced as that invoice was) and as it is now, the
// pair under one line number. A correction that takes stock back writes each line once, its
// quantity, discount, value and VAT negative and its unit price as it is.
TEST_F(KsefTest, ACorrectionWritesItsLinesAsTheirKindAsks) {
    auto item = [](double net, double gross_price) {
        Item i;
        i.net = net;
        i.vat = net * 0.23;
        i.cena_sp = gross_price;
        return i;
    };
    // The corrected invoice, priced from gross: lines of 100.00 and 50.00 net.
    document("   899", "Fa ", "FV 10/2025", {item(100, 123), item(50, 61.5)},
             {{"od_brutta", Value(true)}});
    set_kind("Fk ", {{"magazyn", Value("3")}, {"vat", Value("1")}});
    document("   900", "Fk ", "FK 1/2025", {item(80, 80), item(50, 50)},
             {{"uwagi", Value("Obnizka ceny")}, {"nr_obcego", Value(platform::padl("   899", 15))}});
    {
        auto doc = written("   900");
        ASSERT_TRUE(doc);
        auto lines = doc->root().child("Fa").children("FaWiersz");
        ASSERT_EQ(lines.size(), 4u);
        const struct {
            const char* nr;
            bool before;
            const char* price_el;
            const char* value_el;
            double value;
        } want[] = {{"1", true, "P_9B", "P_11A", 123},
                    {"1", false, "P_9A", "P_11", 80},
                    {"2", true, "P_9B", "P_11A", 61.5},
                    {"2", false, "P_9A", "P_11", 50}};
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(lines[k].child_text("NrWierszaFa").value_or(""), want[k].nr);
            EXPECT_EQ(lines[k].child_text("StanPrzed").value_or(""), want[k].before ? "1" : "");
            EXPECT_TRUE(lines[k].child_text(want[k].price_el));
            EXPECT_NEAR(platform::read_number(lines[k].child_text(want[k].value_el).value_or("0").c_str()),
                        want[k].value, 0.001);
        }
    }
    // Taking stock back: one row per line, signs turned.
    set_kind("Fk ", {{"magazyn", Value("4")}, {"vat", Value("0")}});
    Item back = item(40, 20);
    back.ilosc = 2;
    document("   901", "Fk ", "FK 2/2025", {back},
             {{"uwagi", Value("Zwrot")}, {"nr_obcego", Value(platform::padl("   899", 15))}});
    platform::db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value(std::string("00011   901"))));
    set(p, {{"bonifik_p", Value(4.0, 15, 2)}});
    auto doc = written("   901");
    ASSERT_TRUE(doc);
    auto lines = doc->root().child("Fa").children("FaWiersz");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].child_text("StanPrzed"));
    for (const auto& [el, want] : std::vector<std::pair<const char*, double>>{
             {"P_8B", -2}, {"P_9A", 20}, {"P_10", -4}, {"P_11", -40}, {"P_11Vat", -9.2}})
        EXPECT_NEAR(platform::read_number(lines[0].child_text(el).value_or("0").c_str()), want, 0.001) << el;
}


// A value correction (10 % off: the line after the change, its old_ fields the corrected
// line's, the document's values the difference) and a return (one of two units back, its
// lines positive and its totals negative as the save leaves them, its old_ fields the corrected
// line's too) each state their money with its sign: the rate amounts and the gross negative
// and adding up, and the lines adding up to the rate amounts (after less before for the
// correction's pairs).
TEST_F(KsefTest, AReturnAndAValueCorrectionAddUpWithTheirSign) {
    auto item = [](double qty, double net, double vat) {
        Item i;
        i.ilosc = qty;
        i.net = net;
        i.vat = vat;
        i.cena_sp = net / qty;
        return i;
    };
    auto old_values = [&](const char* ref, double old_cw, double old_kw) {
        platform::db::WorkArea& p = area("pozycje");
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value(std::string("00011") + ref)));
        set(p, {{"old_cw", Value(old_cw, 15, 2)},
                {"old_kw_pod", Value(old_kw, 15, 2)},
                {"old_vat", Value("S")}});
    };
    document("   899", "Fa ", "FV 10/2025", {item(2, 100, 23)});
    document("   900", "Kv ", "KV 1/2025", {item(2, 90, 20.7)},
             {{"uwagi", Value("Rabat")},
              {"nr_obcego", Value(platform::padl("   899", 15))},
              {"wartosc", money(-10)},
              {"kw_podatku", money(-2.3)}});
    old_values("   900", 100, 23);
    document("   901", "Fk ", "FK 1/2025", {item(1, 50, 11.5)},
             {{"uwagi", Value("Zwrot")},
              {"nr_obcego", Value(platform::padl("   899", 15))},
              {"wartosc", money(-50)},
              {"kw_podatku", money(-11.5)}});
    old_values("   901", 100, 0);
    const struct {
        const char* ref;
        double net, vat;
        size_t lines;
    } want[] = {{"   900", -10, -2.3, 2}, {"   901", -50, -11.5, 1}};
    for (const auto& w : want) {
        SCOPED_TRACE(w.ref);
        auto doc = written(w.ref);
        ASSERT_TRUE(doc);
        xml::Node fa = doc->root().child("Fa");
        auto amount = [](xml::Node n, const char* el) {
            return platform::read_number(n.child_text(el).value_or("0").c_str());
        };
        EXPECT_NEAR(amount(fa, "P_13_1"), w.net, 0.001);
        EXPECT_NEAR(amount(fa, "P_14_1"), w.vat, 0.001);
        EXPECT_NEAR(amount(fa, "P_15"), w.net + w.vat, 0.001);
        auto lines = fa.children("FaWiersz");
        ASSERT_EQ(lines.size(), w.lines);
        double net = 0;
        for (auto& l : lines)
            net += (l.child_text("StanPrzed") ? -1 : 1) * amount(l, "P_11");
        EXPECT_NEAR(net, w.net, 0.001);
    }
}

}  // namespace

namespace {

// A return of goods (a kind of stock effect "4") against an advance invoice corrects the
// advance: its rates are the difference after less before, already of the correction's sign,
// and are not turned again; they add up to the amount due.
TEST_F(KsefTest, AReturnAgainstAnAdvanceInvoiceKeepsTheSignOfItsDifference) {
    auto item = [](double qty, double net, double vat) {
        Item i;
        i.ilosc = qty;
        i.net = net;
        i.vat = vat;
        i.cena_sp = net / qty;
        return i;
    };
    document("   880", "Fa ", "FZ 1/2025", {item(2, 100, 23)}, {{"odn_poprz", Value("    -1")}});
    set_kind("Fk ", {{"magazyn", Value("4")}});
    document("   901", "Fk ", "FK 1/2025", {item(1, 50, 11.5)},
             {{"uwagi", Value("Zwrot")},
              {"nr_obcego", Value(platform::padl("   880", 15))},
              {"wartosc", money(-50)},
              {"kw_podatku", money(-11.5)}});
    platform::db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value(std::string("00011   901"))));
    set(p, {{"old_cw", Value(100.0, 15, 2)},
            {"old_kw_pod", Value(23.0, 15, 2)},
            {"old_vat", Value("S")}});
    auto doc = written("   901");
    ASSERT_TRUE(doc);
    xml::Node fa = doc->root().child("Fa");
    EXPECT_EQ(fa.child_text("RodzajFaktury").value_or(""), "KOR_ZAL");
    EXPECT_EQ(fa.child_text("P_13_1").value_or(""), "-50.00");
    EXPECT_EQ(fa.child_text("P_14_1").value_or(""), "-11.50");
    EXPECT_EQ(fa.child_text("P_15").value_or(""), "-61.50");
}

}  // namespace
