// The JPK_FA and JPK_MAG runs over documents the program's own saves made in the demo folder:
// a value correction in euro of a euro invoice (the sales save) in JPK_FA, an internal issue and
// an internal receipt (the warehouse save) in JPK_MAG; each read back from the run's work tables
// and checked against the documents' stored values and the rates the save turned them at.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/fs/paths.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/suite/posting/posting.h"
#include "platform/term/keys.h"
#include "platform/xml/xml.h"
#include "tax/jpk/jpk_internal.h"
#include "tests/exchange/edi/export_fixture.h"
#include "tests/support/quiet_deletion.h"
#include "tests/tax/jpk/jpk_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class JpkSavedKinds : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(db::_open_set(
            "STAN_MAG | ROZRACH | PLATNOSC | VAT | PRZ_ZWOL | PRZEDS | ZAKLAD | JM", ""));
        for (const auto& [n, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"p_vat", Value(true)},
                 {"_wrk_vat", Value(true)},
                 {"_wrk_rozrach", Value(true)},
                 {"p_query", Value(1)},
                 {"p_jpk_us", Value("1471")},
                 {"p_jpk_woj", Value("mazowieckie")},
                 {"p_jpk_pow", Value("Warszawa")},
                 {"p_jpk_gmi", Value("Warszawa")},
                 {"p_jpkkat", Value("")},
                 {"sp_ceny", Value(false)}})
            mv::declare_public(n) = v;
    }
    std::vector<std::map<std::string, Value>> records(const char* name) {
        return jpk_testing::work_table_records(platform::suite::jpk::work_folder(), name);
    }
    static std::string t(const std::map<std::string, Value>& r, const char* f) {
        return platform::alltrim(r.at(f).as_str());
    }
    static double n(const std::map<std::string, Value>& r, const char* f) {
        return r.at(f).as_num();
    }
    std::string number_of(const std::string& odn) {
        stand_on(odn);
        return platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    }
};

}  // namespace

// The euro correction in JPK_FA: a correction naming the euro invoice, its amounts in euro as
// the document is kept (per rate its difference: 23 % -1.00 / -0.23, 8 % -1.00 / -0.08; gross
// -2.31), its VAT per rate in złoty as the save turned it at 4.229 and the VAT register holds
// it (-0.97 and -0.34, adding up to the header's -1.31).
TEST_F(JpkSavedKinds, AEuroCorrectionIsReportedInEuroWithItsZlotyVatPerRate) {
    const std::string fw = save_euro_invoice();
    const std::string kw = save_euro_correction(fw);
    const std::string nr_kw = number_of(kw), nr_fw = number_of(fw);
    tax::jpk::FaParams p;
    p.warform = 4;
    const platform::Date today = platform::today();
    ASSERT_TRUE(tax::jpk::zr_bazy_fa(platform::bom(today), platform::eom(today), p));
    const auto fa = records("FAFAKTUR");
    const std::map<std::string, Value>* k = nullptr;
    for (const auto& r : fa)
        if (t(r, "P_2A") == nr_kw) k = &r;
    ASSERT_NE(k, nullptr) << nr_kw << " of " << fa.size();
    EXPECT_EQ(t(*k, "RODZAJFAKT"), "KOREKTA");
    EXPECT_EQ(t(*k, "NRFAKTKOR"), nr_fw);
    EXPECT_EQ(t(*k, "KODWALUTY"), "EUR");
    EXPECT_NEAR(n(*k, "P_13_1"), -1.00, 1e-9);
    EXPECT_NEAR(n(*k, "P_14_1"), -0.23, 1e-9);
    EXPECT_NEAR(n(*k, "P_13_2"), -1.00, 1e-9);
    EXPECT_NEAR(n(*k, "P_14_2"), -0.08, 1e-9);
    EXPECT_NEAR(n(*k, "P_14_1W"), -0.97, 1e-9);
    EXPECT_NEAR(n(*k, "P_14_2W"), -0.34, 1e-9);
    EXPECT_NEAR(n(*k, "P_15"), -2.31, 1e-9);
    stand_on(kw);
    EXPECT_NEAR(n(*k, "P_14_1W") + n(*k, "P_14_2W"),
                db::field_num(area("naglowek"), "kw_podatku"), 1e-9);
}

// The internal issue in JPK_MAG: one RW record of the value the warehouse save stored and its
// two lines of 3 each at their lots' prices; the internal receipt, which JPK_MAG has no section
// for, is in none of its tables.
TEST_F(JpkSavedKinds, AnInternalIssueIsAnRwOfItsStoredValueAndAReceiptIsLeftOut) {
    const std::string ww = save_internal("1", 3), pw = save_internal("3", 4);
    const std::string nr_ww = number_of(ww), nr_pw = number_of(pw);
    stand_on(ww);
    const double value = db::field_num(area("naglowek"), "wartosc");
    ASSERT_GT(value, 0);
    const std::vector<std::array<double, 3>> lines = lines_of(ww);
    const platform::Date today = platform::today();
    ASSERT_TRUE(tax::jpk::zr_bazy_mag(platform::bom(today), platform::eom(today), 1, "PLN"));
    const auto rw = records("MARWWART");
    const std::map<std::string, Value>* r = nullptr;
    for (const auto& x : rw)
        if (t(x, "NUMERRW") == nr_ww) r = &x;
    ASSERT_NE(r, nullptr) << nr_ww << " of " << rw.size();
    EXPECT_NEAR(n(*r, "WARTOSCRW"), value, 1e-9);
    std::vector<double> values, quantities;
    for (const auto& x : records("MARWWIER"))
        if (t(x, "NUMERRW") == nr_ww) {
            values.push_back(n(x, "WARTPOZRW"));
            quantities.push_back(n(x, "ILOSCWYD"));
        }
    ASSERT_EQ(values.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(values[i], lines[i][1], 1e-9);
        EXPECT_EQ(quantities[i], 3);
    }
    for (const char* table : {"MAPZWART", "MAWZWART", "MARWWART", "MAMMWART"})
        for (const auto& x : records(table))
            for (const auto& [f, v] : x)
                if (v.is_char()) {
                    EXPECT_NE(platform::alltrim(v.as_str()), nr_pw) << table << "." << f;
                }
}

// A goods receipt as wide as its header's value field holds: 2 lines of 4 999 999 at 999.99
// (4 999 949 000.01 each, 9 999 898 000.02 the document, 13 characters of N13.2), reported in
// JPK_MAG whole: its value, each line's value, quantity and price as stored, the supplier's
// invoice it came with.
TEST_F(JpkSavedKinds, AReceiptAsWideAsItsHeaderIsReportedWhole) {
    // The save's windows: the message that no income book is open, the settlements window and
    // the question of a payment, each left with Esc.
    std::string seen;
    for (int i = 0; i < 3; ++i)
        keys().action([&seen] { seen += platform::term::screen_text() + "\n----\n"; })
            .key(platform::term::K_ESC);
    std::string pz;
    try {
        pz = save_internal("4", 4999999, 999.99);
    } catch (const std::exception& e) {
        FAIL() << e.what() << "\n" << seen;
    }
    const std::string nr = number_of(pz);
    stand_on(pz);
    ASSERT_NEAR(db::field_num(area("naglowek"), "wartosc"), 9999898000.02, 1e-5);
    const platform::Date today = platform::today();
    ASSERT_TRUE(tax::jpk::zr_bazy_mag(platform::bom(today), platform::eom(today), 1, "PLN"));
    const std::map<std::string, Value>* r = nullptr;
    const auto docs = records("MAPZWART");
    for (const auto& x : docs)
        if (t(x, "NUMERPZ") == nr) r = &x;
    ASSERT_NE(r, nullptr) << nr;
    EXPECT_NEAR(n(*r, "WARTOSCPZ"), 9999898000.02, 1e-5);
    EXPECT_EQ(t(*r, "NUMERFAPZ"), "FV/2027/01/77");
    int lines = 0;
    for (const auto& x : records("MAPZWIER"))
        if (t(x, "NUMERPZ") == nr) {
            ++lines;
            EXPECT_NEAR(n(x, "WARTPOZPZ"), 4999949000.01, 1e-5);
            EXPECT_EQ(n(x, "ILOSCPRPZ"), 4999999);
            EXPECT_NEAR(n(x, "CENAJEDNPZ"), 999.99, 1e-9);
        }
    EXPECT_EQ(lines, 2);
    // The file itself, read back: the document's value and the control sum whole.
    int y = 0, m = 0, d = 0;
    platform::split_date(today, y, m, d);
    const std::string file = platform::suite::jpk::work_folder() + "/JPK_MAG_" +
                             std::to_string(y) + "_" + platform::strzero(m, 2) + ".xml";
    auto x = platform::xml::Document::load_file(file);
    ASSERT_TRUE(x) << file;
    EXPECT_EQ(x->root().child_text("PZ/PZCtrl/SumaPZ").value_or(""), "9999898000.02");
    EXPECT_EQ(x->root().child_text("PZ/PZWartosc/WartoscPZ").value_or(""), "9999898000.02");
}

// An advance chain the sales save made, in JPK_FA: the advance and the invoice paying the rest
// before the goods leave (which closes the chain) are both advance invoices, each of what it
// was paid per rate (23 %: 100.00 / 23.00; 8 %: 50.00 / 4.00; 177.00 gross, 27.00 VAT), never
// of the order's 354.00; their VAT adds up to each header's; each names the advance invoices
// of the chain before it.
TEST_F(JpkSavedKinds, AnAdvanceAndTheInvoicePayingTheRestAreReportedAtWhatEachWasPaid) {
    const auto [zal, fin] = save_advance_chain();
    const std::string nr_zal = number_of(zal), nr_fin = number_of(fin);
    tax::jpk::FaParams p;
    p.warform = 4;
    const platform::Date today = platform::today();
    ASSERT_TRUE(tax::jpk::zr_bazy_fa(platform::bom(today), platform::eom(today), p));
    const auto fa = records("FAFAKTUR");
    for (const auto& [ref, nr] : {std::pair{zal, nr_zal}, std::pair{fin, nr_fin}}) {
        SCOPED_TRACE(nr);
        const std::map<std::string, Value>* k = nullptr;
        for (const auto& r : fa)
            if (t(r, "P_2A") == nr) k = &r;
        ASSERT_NE(k, nullptr) << nr << " of " << fa.size();
        EXPECT_EQ(t(*k, "RODZAJFAKT"), "ZAL");
        EXPECT_NEAR(n(*k, "P_13_1"), 100.00, 1e-9);
        EXPECT_NEAR(n(*k, "P_14_1"), 23.00, 1e-9);
        EXPECT_NEAR(n(*k, "P_13_2"), 50.00, 1e-9);
        EXPECT_NEAR(n(*k, "P_14_2"), 4.00, 1e-9);
        EXPECT_NEAR(n(*k, "P_15"), 177.00, 1e-9);
        EXPECT_NEAR(n(*k, "ZALZAPLATA"), 177.00, 1e-9);
        EXPECT_NEAR(n(*k, "ZALPODATEK"), 27.00, 1e-9);
        // The earlier advance invoices of the chain: none before the advance, the advance
        // before the invoice paying the rest.
        EXPECT_EQ(t(*k, "NRFAZAL"), ref == zal ? "" : nr_zal);
        stand_on(ref);
        db::WorkArea& h = area("naglowek");
        EXPECT_NEAR(n(*k, "P_13_1") + n(*k, "P_13_2"), db::field_num(h, "wartosc"), 1e-9);
        EXPECT_NEAR(n(*k, "P_14_1") + n(*k, "P_14_2"), db::field_num(h, "kw_podatku"), 1e-9);
    }
}

// A move between warehouses and a stocktaking the program's own saves made, in JPK_MAG: the
// move's issuing half is one MM of the value the save stored, its lines 3 of each goods at its
// lot's price; its receiving half (an internal receipt naming it) and the stocktaking emitted
// with its difference items (+2 and -1) are in none of the file's tables.
TEST_F(JpkSavedKinds, AMoveIsOneMmOfItsValueAndItsReceiptAndAStocktakingAreLeftOut) {
    const auto [ww, pw] = save_move(3);
    const std::string in = save_stocktaking(2, 1);
    const std::string nr_ww = number_of(ww), nr_pw = number_of(pw), nr_in = number_of(in);
    const std::vector<std::array<double, 3>> lines = lines_of(ww);
    ASSERT_EQ(lines.size(), 2u);
    const double value = platform::e_round(lines[0][1] + lines[1][1], 2);
    ASSERT_GT(value, 0);
    stand_on(ww);
    EXPECT_NEAR(db::field_num(area("naglowek"), "wartosc"), value, 1e-9);
    const platform::Date today = platform::today();
    ASSERT_TRUE(tax::jpk::zr_bazy_mag(platform::bom(today), platform::eom(today), 1, "PLN"));
    std::vector<const std::map<std::string, Value>*> mm;
    const auto docs = records("MAMMWART");
    for (const auto& x : docs)
        if (t(x, "NUMERMM") == nr_ww) mm.push_back(&x);
    ASSERT_EQ(mm.size(), 1u) << nr_ww << " of " << docs.size();
    EXPECT_NEAR(n(*mm[0], "WARTOSCMM"), value, 1e-9);
    std::vector<double> values;
    for (const auto& x : records("MAMMWIER"))
        if (t(x, "NUMERMM") == nr_ww) {
            values.push_back(n(x, "WARTPOZMM"));
            EXPECT_EQ(n(x, "ILOSCWYD"), 3);
        }
    EXPECT_EQ(values, (std::vector<double>{lines[0][1], lines[1][1]}));
    for (const char* table :
         {"MAPZWART", "MAPZWIER", "MAWZWART", "MAWZWIER", "MARWWART", "MARWWIER", "MAMMWART",
          "MAMMWIER"})
        for (const auto& x : records(table))
            for (const auto& [f, v] : x)
                if (v.is_char()) {
                    EXPECT_NE(platform::alltrim(v.as_str()), nr_pw) << table << "." << f;
                    EXPECT_NE(platform::alltrim(v.as_str()), nr_in) << table << "." << f;
                }
}

// A move as wide as its header's value field: 4 999 999 of each of two goods received at 999.99
// (an internal receipt) and moved on to warehouse 2, 4 999 949 000.01 each line, 9 999 898 000.02
// the move, the goods named to the full width of their cards; reported whole in its MM record,
// its lines (the goods' names too) and the file's control sum.
TEST_F(JpkSavedKinds, AMoveAsWideAsItsHeaderIsReportedWhole) {
    save_internal("3", 4999999, 999.99);
    const auto [ww, pw] = save_move(4999999);
    std::map<std::string, std::string> names;
    for (const std::string& m : goods_of(ww))
        names[platform::alltrim(m)] = zel_test::fill_widest_goods_name(area("stan_mag"), m);
    ASSERT_EQ(names.size(), 2u);
    const std::string nr = number_of(ww);
    stand_on(ww);
    ASSERT_NEAR(db::field_num(area("naglowek"), "wartosc"), 9999898000.02, 1e-5);
    const platform::Date today = platform::today();
    ASSERT_TRUE(tax::jpk::zr_bazy_mag(platform::bom(today), platform::eom(today), 1, "PLN"));
    const std::map<std::string, Value>* r = nullptr;
    const auto docs = records("MAMMWART");
    for (const auto& x : docs)
        if (t(x, "NUMERMM") == nr) r = &x;
    ASSERT_NE(r, nullptr) << nr;
    EXPECT_NEAR(n(*r, "WARTOSCMM"), 9999898000.02, 1e-5);
    int count = 0;
    for (const auto& x : records("MAMMWIER"))
        if (t(x, "NUMERMM") == nr) {
            ++count;
            EXPECT_NEAR(n(x, "WARTPOZMM"), 4999949000.01, 1e-5);
            EXPECT_EQ(n(x, "ILOSCWYD"), 4999999);
            EXPECT_NEAR(n(x, "CENAJEDNMM"), 999.99, 1e-9);
            ASSERT_TRUE(names.count(t(x, "KODTOWARU"))) << t(x, "KODTOWARU");
            EXPECT_EQ(x.at("NAZWATOWAR").as_str(), names.at(t(x, "KODTOWARU")));
        }
    EXPECT_EQ(count, 2);
    int y = 0, m = 0, d = 0;
    platform::split_date(today, y, m, d);
    const std::string file = platform::suite::jpk::work_folder() + "/JPK_MAG_" +
                             std::to_string(y) + "_" + platform::strzero(m, 2) + ".xml";
    auto x = platform::xml::Document::load_file(file);
    ASSERT_TRUE(x) << file;
    EXPECT_EQ(x->root().child_text("MM/MMCtrl/SumaMM").value_or(""), "9999898000.02");
    EXPECT_EQ(x->root().child_text("MM/MMWartosc/WartoscMM").value_or(""), "9999898000.02");
}

// The euro correction at 10^8 times its amounts (its złoty net -845 800 000.00 filling its
// header's 13 places) in JPK_FA, its lines whole in their work table: in euro per rate -100 000 000.00 / -23 000 000.00 and
// -100 000 000.00 / -8 000 000.00, gross -231 000 000.00; its VAT per rate in złoty as the save
// turned it (-97 267 000.00 and -33 832 000.00, adding up to the header's -131 099 000.00).
TEST_F(JpkSavedKinds, AEuroCorrectionAsWideAsItsHeaderIsReportedWhole) {
    const std::string fw = save_euro("", 1e8), kw = save_euro(fw, 1e8);
    const std::string nr_kw = number_of(kw);
    tax::jpk::FaParams p;
    p.warform = 4;
    const platform::Date today = platform::today();
    ASSERT_TRUE(tax::jpk::zr_bazy_fa(platform::bom(today), platform::eom(today), p));
    const std::map<std::string, Value>* k = nullptr;
    const auto fa = records("FAFAKTUR");
    for (const auto& r : fa)
        if (t(r, "P_2A") == nr_kw) k = &r;
    ASSERT_NE(k, nullptr) << nr_kw << " of " << fa.size();
    EXPECT_NEAR(n(*k, "P_13_1"), -100000000.00, 1e-5);
    EXPECT_NEAR(n(*k, "P_14_1"), -23000000.00, 1e-5);
    EXPECT_NEAR(n(*k, "P_13_2"), -100000000.00, 1e-5);
    EXPECT_NEAR(n(*k, "P_14_2"), -8000000.00, 1e-5);
    EXPECT_NEAR(n(*k, "P_14_1W"), -97267000.00, 1e-5);
    EXPECT_NEAR(n(*k, "P_14_2W"), -33832000.00, 1e-5);
    EXPECT_NEAR(n(*k, "P_15"), -231000000.00, 1e-5);
    stand_on(kw);
    EXPECT_NEAR(db::field_num(area("naglowek"), "kw_podatku"), -131099000.00, 1e-5);
    // Its lines in euro: each invoice line before the correction negated (-1 002 000 000.00 and
    // -1 004 000 000.00, 14 places with the sign), then as it stands after it.
    std::vector<double> nets;
    for (const auto& r : records("FAWIERSZ"))
        if (t(r, "P_2B") == nr_kw) nets.push_back(n(r, "P_11"));
    std::sort(nets.begin(), nets.end());
    EXPECT_EQ(nets, (std::vector<double>{-1004000000.00, -1002000000.00, 902000000.00,
                                         904000000.00}));
}

// An invoice of 12.30 passed to settlements and paid three days before today, deleted with its
// entry and payment kept ("Nie usuwac` x`adnych"); a new invoice of today saved under the number so
// freed and passed on joins the entry kept, unpaid. Its P_6 is no date of the deleted invoice's
// payment: the new invoice has no payment of its own.
TEST_F(JpkSavedKinds, AnInvoiceJoiningAnEntryADeletionKeptTakesNoDateOfItsPayment) {
    for (const char* f : {"sp_rozr", "sp_kontr", "sp_rr_dane"}) mv::declare_public(f) = Value(1);
    mv::declare_public("sp_zaplac") = Value(0);
    const platform::Date today = platform::today();
    const platform::Date before{today.jd - 3};
    // "Chcesz utworzyc` plik XML dla dokumentu ?" "Nie".
    keys().type("N");
    std::string first;
    try {
        first = save_zloty_invoice();
    } catch (const std::exception& e) {
        FAIL() << e.what() << "\n" << platform::term::screen_text();
    }
    EXPECT_EQ(keys().pending(), 0u);
    stand_on(first);
    db::WorkArea& n = area("naglowek");
    platform::suite::Payment p;
    p.kontrahent = db::field_text(n, "kontrahent");
    p.data_zapl = before;
    p.forma_zapl = "przelew";
    p.kwota = 12.30;
    p.waluta = "PLN";
    p.dokument = "Fa ";
    p.nr_dowodu = db::field_text(n, "nr_dowodu");
    p.oper_kier = "s";
    p.data_dok = today;
    p.odnosnik = db::field_text(n, "odnosnik");
    ASSERT_TRUE(platform::suite::zaplac(p));
    const double numer = db::field_num(n, "numer");
    const std::string nr = db::field_text(n, "nr_dowodu");
    std::string why;
    ASSERT_TRUE(zel_test::delete_quietly(db::field_text(n, "odnosnik"), why, true, 4, 4)) << why;
    // The new invoice: no file ("Nie"), passed on ("Tak").
    mv::declare_public("sp_rozr") = Value(2);
    keys().type("N").type("T");
    std::string second;
    try {
        second = save_zloty_invoice(numer, nr);
    } catch (const std::exception& e) {
        FAIL() << e.what() << "\n" << platform::term::screen_text();
    }
    EXPECT_EQ(keys().pending(), 0u);
    stand_on(second);
    ASSERT_TRUE(db::field_value(n, "rozrach").as_log(false));
    const platform::Date dost = db::field_value(n, "data_dost").date();
    tax::jpk::FaParams fp;
    fp.warform = 4;
    ASSERT_TRUE(tax::jpk::zr_bazy_fa(platform::bom(today), platform::eom(today), fp));
    const std::map<std::string, Value>* k = nullptr;
    const auto fa = records("FAFAKTUR");
    for (const auto& r : fa)
        if (t(r, "P_2A") == platform::alltrim(nr)) k = &r;
    ASSERT_NE(k, nullptr) << nr << " of " << fa.size();
    EXPECT_EQ(platform::dtos(k->at("P_6").date()), platform::dtos(dost));
}
