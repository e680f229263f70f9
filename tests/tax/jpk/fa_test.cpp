// The JPK_FA run through its driver: the records and rows of a month of invoices, the file
// checked against JPK_FA(4), the faults of documents in the run's error log, an empty period,
// the form variant of a period and the rate codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/core/strings.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "tests/tax/jpk/jpk_fixture.h"
#include "tests/support/wide_values.h"
#include "platform/text/codepage.h"

namespace {

using jpk_testing::Item;
using platform::make_date;
using platform::Value;
namespace db = platform::db;

using JpkFa = jpk_testing::JpkTest;

double n(const std::map<std::string, Value>& r, const char* f) {
    return r.at(f).as_num();
}
std::string t(const std::map<std::string, Value>& r, const char* f) {
    return platform::alltrim(r.at(f).as_str());
}

// A month of invoices: one per invoice record, its lines as rows, a reversing correction with
// negative amounts and its gross as stored, a correction with its row before and after, an
// exempt line with its reason's basis, a euro invoice in euro with its VAT also in PLN (no rate
// record: the VAT of its lines in PLN); a receipt, a purchase
// and a document no longer current are left out. The file validates and its control totals
// are the sums of what it lists.
TEST_F(JpkFa, AMonthOfInvoicesMakesARecordPerInvoiceAndAValidFile) {
    doc("     1", "Fa ", "1/2024", 4,
        {{"A", "S", 2, 50, 100, 23}, {"B", "T", 1, 50, 50, 4}, {"A", "B", 1, 10, 10, 0}},
        {{"prz_zwol", Value("     1")}});
    doc("     2", "Fk ", "2/2024", 6, {{"A", "S", 2, 10, 20, 4.6}},
        {{"uwagi", Value("zwrot towaru")},
         {"nr_obcego", Value("Fa 1/2024     1")},
         {"wartosc", tax_testing::money(-20)},
         {"kw_podatku", tax_testing::money(-4.6)}});
    doc("     3", "Kf ", "3/2024", 7, {{"A", "S", 1, 50, 50, 11.5}},
        {{"uwagi", Value("zmiana ilosci")}, {"nr_obcego", Value("Fa 1/2024     1")}});
    Item eur{"B", "S", 1, 100, 400, 92};
    eur.wnet = 100;
    eur.wvat = 23;
    eur.wcena = 100;
    doc("     4", "Fa ", "4/2024", 8, {eur},
        {{"waluta", Value("EUR")}, {"wal_wart", Value(100.0)}, {"wal_vat", Value(23.0)}});
    doc("     5", "Pa ", "5/2024", 9, {{"A"}});
    doc("     6", "Fz ", "6/2024", 9, {{"A"}});
    doc("     7", "Fa ", "7/2024", 10, {{"A"}}, {{"aktualny", Value(false)}});
    doc("     8", "Fa ", "8/2024", 1, {{"A"}}, {{"data_dok", Value(make_date(2024, 4, 1))}});

    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 4u) << error_log();
    EXPECT_EQ(t(inv[0], "P_2A"), "1/2024");
    EXPECT_EQ(t(inv[0], "RODZAJFAKT"), "VAT");
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_1"), 100);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_14_1"), 23);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_2"), 50);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_7"), 10);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_15"), 187);
    EXPECT_TRUE(inv[0].at("P_19").as_log());
    EXPECT_NE(t(inv[0], "P_19A").find("art. 43 ust. 1"), std::string::npos);
    EXPECT_EQ(t(inv[0], "P_5B"), "5260250274");
    EXPECT_EQ(t(inv[0], "P_3A"), "Odbiorca Sp. z o.o.");
    EXPECT_EQ(t(inv[0], "KODWALUTY"), "PLN");

    EXPECT_EQ(t(inv[1], "RODZAJFAKT"), "KOREKTA");
    EXPECT_DOUBLE_EQ(n(inv[1], "P_13_1"), -20);
    EXPECT_DOUBLE_EQ(n(inv[1], "P_14_1"), -4.6);
    EXPECT_DOUBLE_EQ(n(inv[1], "P_15"), -24.6);
    EXPECT_EQ(t(inv[1], "PRZYCZKOR"), "zwrot towaru");
    EXPECT_EQ(t(inv[1], "NRFAKTKOR"), "1/2024");
    EXPECT_EQ(t(inv[1], "OKRESFAKOR"), "2024-03-04");

    EXPECT_EQ(t(inv[3], "KODWALUTY"), "EUR");
    EXPECT_DOUBLE_EQ(n(inv[3], "P_13_1"), 100);
    EXPECT_DOUBLE_EQ(n(inv[3], "P_14_1"), 23);
    EXPECT_DOUBLE_EQ(n(inv[3], "P_14_1W"), 92);

    const auto rows = records("FAWIERSZ");
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(n(rows[i], "LP"), i + 1);
    EXPECT_EQ(t(rows[0], "P_7"), "Towar A");
    EXPECT_EQ(t(rows[0], "P_8A"), "sztuka");
    EXPECT_EQ(t(rows[0], "P_12"), "23");
    EXPECT_DOUBLE_EQ(n(rows[0], "P_9B"), 61.5);
    EXPECT_EQ(t(rows[2], "P_12"), "zw");
    // The reversing correction: negative quantity and values, positive prices.
    EXPECT_DOUBLE_EQ(n(rows[3], "P_8B"), -2);
    EXPECT_DOUBLE_EQ(n(rows[3], "P_11"), -20);
    EXPECT_DOUBLE_EQ(n(rows[3], "P_11A"), -24.6);
    EXPECT_DOUBLE_EQ(n(rows[3], "P_9A"), 10);
    // The correction with rows before and after: line 1 of the corrected invoice negated, then
    // the correction's line.
    EXPECT_DOUBLE_EQ(n(rows[4], "P_8B"), -2);
    EXPECT_DOUBLE_EQ(n(rows[4], "P_11"), -100);
    EXPECT_EQ(t(rows[4], "P_12"), "");
    EXPECT_EQ(t(rows[4], "P_8A"), "");
    EXPECT_DOUBLE_EQ(n(rows[5], "P_8B"), 1);
    EXPECT_DOUBLE_EQ(n(rows[5], "P_11"), 50);
    EXPECT_EQ(t(rows[5], "P_2B"), "3/2024");

    ASSERT_TRUE(exists(xml_file()));
    const auto v = validate(xml_file());
    EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);
    auto doc = platform::xml::Document::load_file(xml_file());
    ASSERT_TRUE(doc);
    const auto root = doc->root();
    EXPECT_EQ(root.children("Faktura").size(), 4u);
    EXPECT_EQ(root.children("FakturaWiersz").size(), 7u);
    EXPECT_EQ(root.child_text("FakturaCtrl/LiczbaFaktur"), "4");
    // The euro invoice adds its gross and its line in euro (123.00, 100.00).
    EXPECT_EQ(root.child_text("FakturaCtrl/WartoscFaktur"), "346.90");
    EXPECT_EQ(root.child_text("FakturaWierszCtrl/WartoscWierszyFaktur"), "190.00");
    EXPECT_EQ(root.child_text("Naglowek/KodUrzedu"), "1471");
}

// The currency is each invoice's own: a home-currency invoice after a euro one has its amounts
// in złoty and no home-currency VAT fields; the euro one before it has its amounts, its gross
// and its lines in euro, and its VAT in złoty each rate's euro VAT turned at the invoice's rate
// (13.02 EUR x 4.229 = 55.06, not 23 % of the lines' złoty net 239.45 = 55.07).
TEST_F(JpkFa, EachInvoiceHasItsOwnCurrency) {
    ASSERT_TRUE(db::_open_set("WALUTY", ""));
    add("waluty", {{"id_kurs", Value("     7")},
                   {"waluta", Value("EUR")},
                   {"data", Value(make_date(2024, 3, 1))},
                   {"kurs_sred", Value(4.229, 12, 6)}});
    Item eur{"B", "S", 1, 239.45, 239.45, 55.07};
    eur.wnet = 56.62;
    eur.wvat = 13.02;
    eur.wcena = 56.62;
    doc("     1", "Fa ", "1/2024", 4, {eur},
        {{"waluta", Value("EUR")},
         {"id_kurs", Value("     7")},
         {"kurs_walut", Value(3)},
         {"wal_wart", Value(56.62)},
         {"wal_vat", Value(13.02)},
         {"wartosc", Value(239.45)},
         {"kw_podatku", Value(55.06)}});
    doc("     2", "Fa ", "2/2024", 5, {{"A", "S", 2, 50, 100, 23}, {"B", "T", 1, 50, 50, 4}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 2u) << error_log();
    EXPECT_EQ(t(inv[0], "KODWALUTY"), "EUR");
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_1"), 56.62);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_14_1"), 13.02);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_14_1W"), 55.06);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_15"), 69.64);
    const auto rows = records("FAWIERSZ");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(n(rows[0], "P_9A"), 56.62);
    EXPECT_DOUBLE_EQ(n(rows[0], "P_11"), 56.62);
    EXPECT_DOUBLE_EQ(n(rows[0], "P_11A"), 69.64);
    EXPECT_DOUBLE_EQ(n(rows[1], "P_11"), 100);
    EXPECT_EQ(t(inv[1], "KODWALUTY"), "PLN");
    EXPECT_DOUBLE_EQ(n(inv[1], "P_13_1"), 100);
    EXPECT_DOUBLE_EQ(n(inv[1], "P_14_1"), 23);
    EXPECT_DOUBLE_EQ(n(inv[1], "P_13_2"), 50);
    EXPECT_DOUBLE_EQ(n(inv[1], "P_14_2"), 4);
    for (const char* f : {"P_14_1W", "P_14_2W", "P_14_3W", "P_14_4W"})
        EXPECT_DOUBLE_EQ(n(inv[1], f), 0) << f;
}

// Every fault of a document is an entry of the run's error log naming the document; no file is
// made, and the run goes on to list later faults.
TEST_F(JpkFa, FaultsOfDocumentsGoToTheErrorLogAndNoFileIsMade) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* logged;
    } cases[] = {
        {"no customer",
         [this] {
             doc("     1", "Fa ", "1/2024", 4, {{"A"}}, {{"kontrahent", Value("")}});
         },
         "Dokument Fa nr 1/2024 z dnia"},
        {"a VAT payer without NIP",
         [this] {
             add("kontrahe", {{"przeds", Value("0001")},
                              {"kontrahent", Value("     2")},
                              {"nazwa", Value("Bez NIP")},
                              {"czy_vat", Value(true)}});
             doc("     1", "Fa ", "1/2024", 4, {{"A"}}, {{"kontrahent", Value("     2")}});
         },
         "Podatnik VAT bez numeru NIP."},
        {"an exempt line without a reason",
         [this] {
             doc("     1", "Fa ", "1/2024", 4, {{"A", "B", 1, 10, 10, 0}});
         },
         "a nie wskazano przepisu"},
        {"an exemption reason naming no legal basis",
         [this] {
             add("prz_zwol", {{"prz_zwol", Value("     2")}, {"przepis", Value(0)}});
             doc("     1", "Fa ", "1/2024", 4, {{"A", "B", 1, 10, 10, 0}},
                 {{"prz_zwol", Value("     2")}});
         },
         "przyczyna zwolnienia 2 nie podaje"},
        {"goods without a card", [this] { doc("     1", "Fa ", "1/2024", 4, {{"C"}}); },
         "Brak towaru w magazynie."},
        {"a correction without its invoice",
         [this] {
             doc("     1", "Fk ", "1/2024", 4, {{"A"}},
                 {{"uwagi", Value("zwrot")}, {"nr_obcego", Value("Fa 9/2024    99")}});
         },
         "Brak dokumentu korygowanego."},
        {"a kind missing from the kinds", [this] { doc("     1", "Xx ", "1/2024", 4, {{"A"}}); },
         "Brak dokumentu Xx w bazie DOKUMENT.dbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.make();
        // A later document with its own fault is still listed.
        doc("     9", "Fa ", "9/2024", 20, {{"A"}}, {{"kontrahent", Value("    77")}});
        run_march();
        const std::string log = error_log();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("Fa nr 9/2024"), std::string::npos) << log;
        EXPECT_FALSE(exists(xml_file()));
    }
}

// A file the schema refuses is a run error naming the element; no file stays.
TEST_F(JpkFa, AFileTheSchemaRefusesIsARunErrorNamingTheElement) {
    doc("     1", "Fa ", "1/2024", 4, {{"A"}}, {{"waluta", Value("XYZ")}});
    EXPECT_FALSE(run_march());
    const std::string log = error_log();
    EXPECT_NE(log.find("niezgodny ze schematem"), std::string::npos) << log;
    EXPECT_NE(log.find("KodWaluty"), std::string::npos) << log;
    EXPECT_FALSE(exists(xml_file()));
}

// A run of a period whose file the converter refuses (the schema refuses a currency code, or
// the form variant) makes no file and loses none: the file an earlier run made of the period
// stays whole, and no half-made file is left in the folder.
TEST_F(JpkFa, ARefusedRunLeavesTheEarlierFileOfThePeriodWhole) {
    doc("     1", "Fa ", "1/2024", 4, {{"A"}});
    ASSERT_TRUE(run_march()) << error_log();
    auto whole = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string made = whole(xml_file());
    ASSERT_NE(made.find("<P_2A>1/2024</P_2A>"), std::string::npos) << made;
    auto others = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder())) {
            const std::string n = e.path().filename().string();
            if (n.find("JPK_FA_2024_03") != std::string::npos && n != "JPK_FA_2024_03.xml")
                names.push_back(n);
        }
        return names;
    };
    doc("     2", "Fa ", "2/2024", 5, {{"A"}}, {{"waluta", Value("XYZ")}});
    EXPECT_FALSE(run_march());
    EXPECT_NE(error_log().find("niezgodny ze schematem"), std::string::npos) << error_log();
    EXPECT_EQ(whole(xml_file()), made);
    EXPECT_TRUE(others().empty()) << others().front();
    EXPECT_FALSE(run_march(3));
    EXPECT_NE(error_log().find("Wariant formularza 3"), std::string::npos) << error_log();
    EXPECT_EQ(whole(xml_file()), made);
    EXPECT_TRUE(others().empty()) << others().front();
}

// With one folder named for the files of every branch and enterprise, each branch's file of
// the period keeps its own name there: the run of branch 2 leaves branch 1's file as it was,
// and each file holds its own branch's invoice.
TEST_F(JpkFa, TheFilesOfTwoBranchesInOneFolderKeepEachTheirOwn) {
    auto whole = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string shared = dir + "/JPKOUT";
    std::filesystem::create_directory(shared);
    doc("     1", "Fa ", "1/2024", 4, {{"A"}});
    set("p_jpkkat", Value(shared));
    ASSERT_TRUE(run_march()) << error_log();
    const std::string first = shared + "/JPK_FA_0001_1_2024_03.xml";
    const std::string made = whole(first);
    ASSERT_NE(made.find("<P_2A>1/2024</P_2A>"), std::string::npos) << made;

    platform::suite::NewBranch b;
    b.enterprise = "0001";
    b.code = "2";
    b.name = "Zaklad 2";
    b.skrot = "Z2";
    b.miasto = "Radom";
    b.kod = "26-600";
    b.ulica = "Krzywa";
    b.nr_d = "3";
    platform::suite::add_branch(b);
    ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "2"));
    set("p_jpk_us", Value("1471"));
    set("p_jpk_woj", Value("mazowieckie"));
    set("p_jpk_pow", Value("Radom"));
    set("p_jpk_gmi", Value("Radom"));
    set("p_jpkkat", Value(shared));
    branch = "2";
    kind_of("Fa ", "s", "3", "SP");
    goods_cards();
    doc("     2", "Fa ", "9/2024", 5, {{"A"}});
    ASSERT_TRUE(run_march()) << error_log();
    const std::string second = whole(shared + "/JPK_FA_0001_2_2024_03.xml");
    EXPECT_NE(second.find("<P_2A>9/2024</P_2A>"), std::string::npos) << second;
    EXPECT_EQ(second.find("<P_2A>1/2024</P_2A>"), std::string::npos) << second;
    EXPECT_EQ(whole(first), made);
    EXPECT_TRUE(validate(first).valid);
    EXPECT_TRUE(validate(shared + "/JPK_FA_0001_2_2024_03.xml").valid);
}

// A period without invoices is said and makes no file; earlier variants are refused by the
// converter with the reason.
TEST_F(JpkFa, AnEmptyPeriodIsSaidAndEarlierVariantsAreRefused) {
    EXPECT_FALSE(run_march());
    EXPECT_NE(error_log().find("Brak dokument"), std::string::npos) << error_log();
    EXPECT_FALSE(exists(xml_file()));
    doc("     1", "Fa ", "1/2024", 4, {{"A"}});
    EXPECT_FALSE(run_march(3));
    EXPECT_NE(error_log().find("Wariant formularza 3"), std::string::npos) << error_log();
    EXPECT_EQ(records("FAFAKTUR").size(), 1u);
}

// The tax office and the subject's address are needed for the file's header.
TEST_F(JpkFa, TheHeaderNeedsTheTaxOffice) {
    doc("     1", "Fa ", "1/2024", 4, {{"A"}});
    set("p_jpk_us", Value(""));
    run_march();
    EXPECT_NE(error_log().find("kodu urz"), std::string::npos) << error_log();
    // The work tables were still made and the walk still checked the documents.
    EXPECT_TRUE(exists(folder() + "/FAFAKTUR.dbf"));
    EXPECT_FALSE(exists(xml_file()));
}

TEST(JpkFaRules, FormVariantByTheLastDayOfThePeriod) {
    struct Case {
        int y, m, d, variant;
    } cases[] = {{2022, 4, 1, 4},   {2022, 3, 31, 3}, {2019, 11, 1, 3},
                 {2019, 10, 31, 2}, {2019, 7, 1, 2},  {2019, 6, 30, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(tax::jpk::form_variant(make_date(c.y, c.m, c.d)), c.variant)
            << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(tax::jpk::period_label(make_date(2021, 12, 15)), "2021_12");
}

TEST(JpkFaRules, RateCodeOfASymbol) {
    const std::pair<const char*, const char*> cases[] = {
        {"B", "zw"}, {"C", "22"}, {"D", "7"},  {"E", "0"},  {"J", "0"},  {"L", "0"},
        {"H", "2"},  {"I", "4"},  {"K", "np"}, {"P", "np"}, {"Q", "np"}, {"M", "3"},
        {"N", "12"}, {"O", "5"},  {"S", "23"}, {"T", "8"},  {"A", ""},   {" ", ""}};
    for (const auto& [s, code] : cases) EXPECT_EQ(tax::jpk::daj_p12(s), code) << s;
    EXPECT_EQ(tax::jpk::daj_p12("S", true), "oo");
}

}  // namespace

namespace {

// An advance invoice reports the orders its description names: one order record per order
// with the advance's number and the order's gross, its lines from the order's items with the
// goods card's name and unit and the gross price brought to net; the chain's first invoice
// names no earlier advance, and the file with its order elements validates. An order that is not there is an entry of
// the error log naming it, while the run's file is still made.
TEST_F(JpkFa, AnAdvanceInvoiceReportsTheOrdersOfItsDescription) {
    kind_of("Zo ", "s", "6", "");
    doc("    11", "Zo ", "Z/1", 2, {{"A", "S", 2, 123, 200, 46}, {"B", "S", 1, 61.5, 50, 11.5}},
        {{"od_brutta", Value(true)}});
    doc("    12", "Zo ", "Z/2", 3, {{"B", "S", 4, 10, 40, 9.2}});
    const std::string z1 =
        "Zo  " + platform::padr("Z/1", 50) + " " + platform::dtoc(make_date(2024, 3, 2));
    const std::string z2 =
        "Zo  " + platform::padr("Z/2", 50) + " " + platform::dtoc(make_date(2024, 3, 3));
    doc("    13", "Fa ", "9/2024", 5, {{"A", "S", 1, 100, 100, 23}},
        {{"odn_poprz", Value("     0")}, {"opis", Value(z1 + "\r\n\r\n" + z2)}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 1u);
    EXPECT_EQ(t(inv[0], "RODZAJFAKT"), "ZAL");
    // The chain's first invoice has no earlier advance to name.
    EXPECT_EQ(t(inv[0], "NRFAZAL"), "");
    const auto orders = records("ZAMOW");
    ASSERT_EQ(orders.size(), 2u) << error_log();
    EXPECT_EQ(orders[0].at("P_2AZ").as_str(), platform::padr("9/2024", 50));
    EXPECT_DOUBLE_EQ(n(orders[0], "WART_ZAM"), 307.5);
    EXPECT_DOUBLE_EQ(n(orders[1], "WART_ZAM"), 49.2);
    const auto lines = records("ZAMWIER");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(n(lines[0], "NR_REK_ZAM"), 1);
    EXPECT_EQ(n(lines[1], "NR_REK_ZAM"), 1);
    EXPECT_EQ(n(lines[2], "NR_REK_ZAM"), 2);
    EXPECT_EQ(n(lines[2], "LP"), 2);
    EXPECT_EQ(t(lines[0], "P_7Z"), "Towar A");
    EXPECT_EQ(t(lines[0], "P_8AZ"), "sztuka");
    // Each line's quantity is its order line's: 2 of A and 1 of B, then 4 of B.
    EXPECT_DOUBLE_EQ(n(lines[0], "P_8BZ"), 2);
    EXPECT_DOUBLE_EQ(n(lines[1], "P_8BZ"), 1);
    EXPECT_DOUBLE_EQ(n(lines[2], "P_8BZ"), 4);
    EXPECT_DOUBLE_EQ(n(lines[0], "P_9AZ"), 100);  // 123 gross at 23 %
    EXPECT_DOUBLE_EQ(n(lines[0], "P_11NETTOZ"), 200);
    EXPECT_EQ(t(lines[0], "P_12Z"), "23");
    EXPECT_DOUBLE_EQ(n(lines[2], "P_9AZ"), 10);  // the order priced net
    const auto v = validate(xml_file());
    EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);
    auto x = platform::xml::Document::load_file(xml_file());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->root().children("Zamowienie").size(), 2u);
    EXPECT_EQ(x->root().child_text("ZamowienieCtrl/LiczbaZamowien"), "2");
    EXPECT_EQ(x->root().child_text("ZamowienieCtrl/WartoscZamowien"), "356.70");

    // The second order is not there: the log names it and no file is made, which would list
    // the advance without the order it was paid for.
    {
        db::WorkArea& h = area("naglowek");
        db::AreaGuard g(h.number());
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (platform::alltrim(db::field_text(h, "nr_dowodu")) == "Z/2") {
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(h, "nr_dowodu", Value("Z/9"));
                h.table().flush();
                db::_db_unlock(0);
            }
        }
    }
    std::filesystem::remove(xml_file());
    run_march();
    EXPECT_FALSE(exists(xml_file()));
    EXPECT_NE(error_log().find("wienia Zo nr Z/2 z dnia " + platform::dtoc(make_date(2024, 3, 3))),
              std::string::npos)
        << error_log();
}

// Beside a whole order, an order without its item 1, or one whose second goods item has no
// card: the log names it and no file is made, which would list the order without (some of) its
// lines.
TEST_F(JpkFa, AnOrderTheLogNamesWithholdsTheFile) {
    Item second{"A", "S", 1, 10, 10, 2.3};
    second.nr = "    2";
    struct Case {
        const char* what;
        std::vector<Item> items;
        const char* logged;
    } cases[] = {
        {"no item 1", {second}, "wienia Zo nr Z/2 z dnia"},
        {"goods without a card",
         {{"A", "S", 1, 10, 10, 2.3}, {"C", "S", 1, 10, 10, 2.3}},
         "Brak towaru C w mag. 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        kind_of("Zo ", "s", "6", "");
        doc("    11", "Zo ", "Z/1", 2, {{"B", "S", 1, 10, 10, 2.3}});
        doc("    12", "Zo ", "Z/2", 3, c.items);
        const std::string z1 =
            "Zo  " + platform::padr("Z/1", 50) + " " + platform::dtoc(make_date(2024, 3, 2));
        const std::string z2 =
            "Zo  " + platform::padr("Z/2", 50) + " " + platform::dtoc(make_date(2024, 3, 3));
        doc("    13", "Fa ", "9/2024", 5, {{"A", "S", 1, 100, 100, 23}},
            {{"odn_poprz", Value("     0")}, {"opis", Value(z1 + "\r\n" + z2)}});
        run_march();
        EXPECT_NE(error_log().find(c.logged), std::string::npos) << error_log();
        EXPECT_FALSE(exists(xml_file()));
    }
}

// The lines of a saved document given the old_ fields the correction editor leaves on them: the
// corrected line's net (a return keeps it too), VAT and rate.
void old_values(const std::string& ref, double old_cw, double old_kw) {
    db::WorkArea& p = *db::areas().find("pozycje");
    db::AreaGuard g(p.number());
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != ref) continue;
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "old_cw", Value(old_cw, 15, 2));
        db::put_field(p, "old_kw_pod", Value(old_kw, 15, 2));
        db::put_field(p, "old_vat", Value("S"));
        p.table().flush_record();
        db::_db_unlock(0);
    }
}

// A return (one of the two units back, its lines positive and its totals negative as the save
// leaves them) and a value correction (a 10 % discount: the line after the change, the
// document's values the difference) each state their money with its sign: the rate amounts,
// the gross and the lines all negative and adding up to one another; the file's control totals
// follow.
TEST_F(JpkFa, AReturnAndAValueCorrectionAddUpWithTheirSign) {
    kind_of("Kv ", "s", "3", "SP", "1");
    doc("     1", "Fa ", "1/2024", 4, {{"A", "S", 2, 50, 100, 23}});
    doc("     2", "Fk ", "2/2024", 5, {{"A", "S", 1, 50, 50, 11.5}},
        {{"uwagi", Value("zwrot towaru")},
         {"nr_obcego", Value("Fa 1/2024     1")},
         {"wartosc", tax_testing::money(-50)},
         {"kw_podatku", tax_testing::money(-11.5)}});
    old_values("     2", 100, 0);
    doc("     3", "Kv ", "3/2024", 6, {{"A", "S", 2, 45, 90, 20.7}},
        {{"uwagi", Value("rabat")},
         {"nr_obcego", Value("Fa 1/2024     1")},
         {"wartosc", tax_testing::money(-10)},
         {"kw_podatku", tax_testing::money(-2.3)}});
    old_values("     3", 100, 23);

    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 3u) << error_log();
    struct Want {
        double net, vat;
    };
    const Want want[] = {{100, 23}, {-50, -11.5}, {-10, -2.3}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(n(inv[i], "P_13_1"), want[i].net);
        EXPECT_DOUBLE_EQ(n(inv[i], "P_14_1"), want[i].vat);
        EXPECT_DOUBLE_EQ(n(inv[i], "P_15"), want[i].net + want[i].vat);
    }
    // Rows per invoice: the return's line negated; the correction's corrected line negated,
    // then its line after the change.
    const auto rows = records("FAWIERSZ");
    ASSERT_EQ(rows.size(), 4u);
    std::map<std::string, std::pair<double, double>> sums;
    for (const auto& r : rows) {
        sums[t(r, "P_2B")].first += n(r, "P_11");
        sums[t(r, "P_2B")].second += n(r, "P_11A");
    }
    EXPECT_DOUBLE_EQ(sums["2/2024"].first, -50);
    EXPECT_DOUBLE_EQ(sums["2/2024"].second, -61.5);
    EXPECT_NEAR(sums["3/2024"].first, -10, 1e-9);
    EXPECT_NEAR(sums["3/2024"].second, -12.3, 1e-9);
    EXPECT_DOUBLE_EQ(n(rows[1], "P_8B"), -1);

    const auto v = validate(xml_file());
    EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);
    auto x = platform::xml::Document::load_file(xml_file());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->root().child_text("FakturaCtrl/WartoscFaktur"), "49.20");
    EXPECT_EQ(x->root().child_text("FakturaWierszCtrl/WartoscWierszyFaktur"), "40.00");
}

// A one-stop-shop sale in euro to a German buyer and its return (the goods stored positive, the
// totals negative as the save leaves them): the OSS totals P_13_5 and P_14_5 and the gross are
// the header's euro amounts (not its złoty ones, here at 4.30), each with the document's sign.
TEST_F(JpkFa, AOneStopShopReturnKeepsItsSign) {
    tax_testing::add_de_rates(dir);
    kind_of("Fo ", "s", "3", "OS");
    kind_of("Zo ", "s", "4", "OS");
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     2")},
                     {"nazwa", Value("Kunde GmbH")},
                     {"miasto", Value("Berlin")},
                     {"nip", Value("DE123456789")}});
    Item a{"A", "S", 2, 215, 430, 81.7};
    a.wnet = 100;
    a.wvat = 19;
    a.wcena = 50;
    Item b{"A", "S", 1, 215, 215, 40.85};
    b.wnet = 50;
    b.wvat = 9.5;
    b.wcena = 50;
    doc("     1", "Fo ", "1/2024", 4, {a},
        {{"kontrahent", Value("     2")},
         {"waluta", Value("EUR")},
         {"wal_wart", Value(100.0)},
         {"wal_vat", Value(19.0)}});
    doc("     2", "Zo ", "2/2024", 5, {b},
        {{"kontrahent", Value("     2")},
         {"nr_obcego", Value("Fo 1/2024     1")},
         {"uwagi", Value("zwrot towaru")},
         {"waluta", Value("EUR")},
         {"wartosc", tax_testing::money(-215)},
         {"kw_podatku", tax_testing::money(-40.85)},
         {"wal_wart", Value(-50.0)},
         {"wal_vat", Value(-9.5)}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 2u) << error_log();
    const double want[][2] = {{100, 19}, {-50, -9.5}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(n(inv[i], "P_13_5"), want[i][0]);
        EXPECT_DOUBLE_EQ(n(inv[i], "P_14_5"), want[i][1]);
        EXPECT_DOUBLE_EQ(n(inv[i], "P_15"), want[i][0] + want[i][1]);
    }
}

// A euro advance invoice (the złoty amounts at 4.20, its rate record at 4.30) is reported in
// euro: its per-rate totals (its structure scaled to its euro gross, not its złoty one), its
// gross and the advance paid, its VAT also in złoty at its rate (23.00 x 4.30 = 98.90), and the
// order it was paid for with its value and lines in euro.
TEST_F(JpkFa, AEuroAdvanceInvoiceAndItsOrderAreReportedInEuro) {
    ASSERT_TRUE(db::_open_set("WALUTY", ""));
    add("waluty", {{"id_kurs", Value("     7")},
                   {"waluta", Value("EUR")},
                   {"data", Value(make_date(2024, 3, 1))},
                   {"kurs_sred", Value(4.3, 12, 6)}});
    kind_of("Zo ", "s", "6", "");
    Item line{"A", "S", 2, 210, 420, 96.6};
    line.wnet = 100;
    line.wvat = 23;
    line.wcena = 50;
    doc("    11", "Zo ", "Z/1", 2, {line},
        {{"waluta", Value("EUR")}, {"wal_wart", Value(100.0)}, {"wal_vat", Value(23.0)}});
    const std::string z1 =
        "Zo  " + platform::padr("Z/1", 50) + " " + platform::dtoc(make_date(2024, 3, 2));
    doc("    13", "Fa ", "9/2024", 5, {line},
        {{"odn_poprz", Value("     0")},
         {"opis", Value(z1)},
         {"waluta", Value("EUR")},
         {"id_kurs", Value("     7")},
         {"kurs_walut", Value(3)},
         {"wal_wart", Value(100.0)},
         {"wal_vat", Value(23.0)}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 1u) << error_log();
    EXPECT_EQ(t(inv[0], "RODZAJFAKT"), "ZAL");
    EXPECT_EQ(t(inv[0], "KODWALUTY"), "EUR");
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_1"), 100);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_14_1"), 23);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_14_1W"), 98.9);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_15"), 123);
    EXPECT_DOUBLE_EQ(n(inv[0], "ZALZAPLATA"), 123);
    EXPECT_DOUBLE_EQ(n(inv[0], "ZALPODATEK"), 23);
    const auto orders = records("ZAMOW");
    ASSERT_EQ(orders.size(), 1u) << error_log();
    EXPECT_DOUBLE_EQ(n(orders[0], "WART_ZAM"), 123);
    const auto lines = records("ZAMWIER");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(n(lines[0], "P_9AZ"), 50);
    EXPECT_DOUBLE_EQ(n(lines[0], "P_11NETTOZ"), 100);
    EXPECT_DOUBLE_EQ(n(lines[0], "P_11VATZ"), 23);
}

// The second advance invoice of a chain names the first in NRFAZAL (not itself), by the number
// its invoice record gives in P_2A, so that every invoice named is one of the file; the first
// names none.
TEST_F(JpkFa, AnAdvanceChainNamesItsInvoicesAsTheirRecordsNumberThem) {
    doc("    21", "Fa ", "FV 1/2024", 5, {{"A", "S", 1, 100, 100, 23}},
        {{"odn_poprz", Value("    -1")}, {"odn_nast", Value("    22")}});
    doc("    22", "Fa ", "FV 2/2024", 6, {{"A", "S", 1, 50, 50, 11.5}},
        {{"odn_poprz", Value("    21")}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 2u) << error_log();
    EXPECT_EQ(t(inv[0], "P_2A"), "FV 1/2024");
    EXPECT_EQ(t(inv[1], "P_2A"), "FV 2/2024");
    EXPECT_EQ(t(inv[0], "NRFAZAL"), "");
    EXPECT_EQ(t(inv[1], "NRFAZAL"), "FV 1/2024");
}

// A one-stop-shop advance invoice (linked into a chain) is an advance invoice ("ZAL"), but the
// currency group is not taken for it: its chain is not listed in NRFAZAL.
TEST_F(JpkFa, AOneStopShopAdvanceListsNoChain) {
    tax_testing::add_de_rates(dir);
    kind_of("Fo ", "s", "3", "OS");
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     2")},
                     {"nazwa", Value("Kunde GmbH")},
                     {"miasto", Value("Berlin")},
                     {"nip", Value("DE123456789")}});
    Item a{"A", "S", 1, 100, 100, 19};
    a.wnet = 100;
    a.wvat = 19;
    a.wcena = 100;
    doc("     1", "Fo ", "1/2024", 4, {a},
        {{"kontrahent", Value("     2")},
         {"waluta", Value("EUR")},
         {"odn_poprz", Value("     0")},
         {"wal_wart", Value(100.0)},
         {"wal_vat", Value(19.0)}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 1u) << error_log();
    EXPECT_EQ(t(inv[0], "RODZAJFAKT"), "ZAL");
    EXPECT_EQ(t(inv[0], "KODWALUTY"), "EUR");
    EXPECT_EQ(t(inv[0], "NRFAZAL"), "");
}

// The order of a one-stop-shop advance invoice is given in euro as the invoice is: its value
// and its line's net and VAT (the złoty ones at 4.30 are not).
TEST_F(JpkFa, TheOrderOfAOneStopShopAdvanceIsInEuro) {
    tax_testing::add_de_rates(dir);
    kind_of("Fo ", "s", "3", "OS");
    kind_of("Zo ", "s", "6", "");
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     2")},
                     {"nazwa", Value("Kunde GmbH")},
                     {"miasto", Value("Berlin")},
                     {"nip", Value("DE123456789")}});
    Item a{"A", "S", 1, 430, 430, 81.7};
    a.wnet = 100;
    a.wvat = 19;
    a.wcena = 100;
    doc("    11", "Zo ", "Z/1", 2, {a},
        {{"kontrahent", Value("     2")},
         {"waluta", Value("EUR")},
         {"wal_wart", Value(100.0)},
         {"wal_vat", Value(19.0)}});
    const std::string z1 =
        "Zo  " + platform::padr("Z/1", 50) + " " + platform::dtoc(make_date(2024, 3, 2));
    doc("     1", "Fo ", "1/2024", 4, {a},
        {{"kontrahent", Value("     2")},
         {"waluta", Value("EUR")},
         {"odn_poprz", Value("     0")},
         {"opis", Value(z1)},
         {"wal_wart", Value(100.0)},
         {"wal_vat", Value(19.0)}});
    run_march();
    const auto orders = records("ZAMOW");
    ASSERT_EQ(orders.size(), 1u) << error_log();
    EXPECT_DOUBLE_EQ(n(orders[0], "WART_ZAM"), 119);
    const auto lines = records("ZAMWIER");
    ASSERT_EQ(lines.size(), 1u) << error_log();
    EXPECT_DOUBLE_EQ(n(lines[0], "P_9AZ"), 100);
    EXPECT_DOUBLE_EQ(n(lines[0], "P_11NETTOZ"), 100);
    EXPECT_DOUBLE_EQ(n(lines[0], "P_11VATZ"), 19);
}

// A line whose VAT symbol has no rate code is reported with an empty code; the document is
// no fault of the run.
TEST_F(JpkFa, ALineOfASymbolWithoutARateCodeHasAnEmptyCode) {
    doc("     1", "Fa ", "1/2024", 4, {{"A", "S", 1, 100, 100, 23}, {"B", "A", 1, 10, 10, 0}});
    ASSERT_TRUE(run_march()) << error_log();
    ASSERT_EQ(records("FAFAKTUR").size(), 1u) << error_log();
    const auto rows = records("FAWIERSZ");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(t(rows[0], "P_12"), "23");
    EXPECT_EQ(t(rows[1], "P_12"), "");
    EXPECT_DOUBLE_EQ(n(rows[1], "P_11"), 10);
    EXPECT_EQ(error_log().find("Pozycja 2"), std::string::npos) << error_log();
}

// A header without a customer number is told so, and the customer it names (none) is sought
// all the same: the register's entry follows.
TEST_F(JpkFa, AHeaderWithoutACustomerIsToldTwice) {
    doc("     1", "Fa ", "1/2024", 4, {{"A"}}, {{"kontrahent", Value("      ")}});
    EXPECT_TRUE(run_march());
    EXPECT_TRUE(records("FAFAKTUR").empty());
    const std::string desc =
        "Dokument Fa nr 1/2024 z dnia " + platform::dtoc(make_date(2024, 3, 4));
    const std::string log = error_log();
    const size_t first = log.find(desc + " - brak kontrahenta.");
    const size_t second = log.find(desc + " - brak kontrahenta w bazie kontrahent");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(second, std::string::npos) << log;
    EXPECT_LT(first, second) << log;
}

// The buyer's postal code kept as five digits is written in the address with its hyphen; one
// kept with it stays as it is.
TEST_F(JpkFa, TheBuyersPostalCodeIsWrittenWithItsHyphen) {
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     2")},
                     {"nazwa", Value("Hurt Sp. z o.o.")},
                     {"ulica", Value("Dluga")},
                     {"nr_d", Value("7")},
                     {"miasto", Value("Krakow")},
                     {"kod", Value("31000")},
                     {"nip", Value("5260250274")}});
    {
        db::WorkArea& z = area("zaklad");
        db::AreaGuard g(z.number());
        z.go_top();
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(z, "kod", Value("00950"));
        z.table().flush_record();
        db::_db_unlock(0);
    }
    doc("     1", "Fa ", "1/2024", 4, {{"A"}}, {{"kontrahent", Value("     2")}});
    doc("     2", "Fa ", "2/2024", 5, {{"A"}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 2u) << error_log();
    EXPECT_EQ(t(inv[0], "P_3B"), "Dluga 7, 31-000 Krakow");
    EXPECT_EQ(t(inv[1], "P_3B"), "Kwiatowa 5, 30-001 Krakow");
    // The seller's address and the subject's postal code alike.
    EXPECT_EQ(t(inv[0], "P_3D"), "Prosta 12, 00-950 Warszawa");
    std::ifstream in(xml_file());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("KodPocztowy>00-950</"), std::string::npos);
}

// The date of delivery or of the earliest payment: a payment before the delivery wins, a later
// one does not; a document whose settlement has no payment, or that has none at all, keeps its
// delivery date; a payment of another settlement plays no part.
TEST_F(JpkFa, TheDateOfDeliveryOrOfTheEarliestPayment) {
    auto settlement = [&](const char* number, int day, const char* ref) {
        add("rozrach", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"oper_kier", Value("s")},
                        {"dokument", Value("Fa ")},
                        {"nr_dowodu", Value(number)},
                        {"data_dok", Value(make_date(2024, 3, day))},
                        {"rozr_odn", Value(ref)}});
    };
    auto payment = [&](const char* ref, int day) {
        add("platnosc",
            {{"przeds", Value("0001")},
             {"zaklad", Value("1")},
             {"rozr_odn", Value(ref)},
             {"data_zapl", day ? Value(make_date(2024, 3, day)) : Value(platform::Date{})}});
    };
    // Delivered on the 10th: paid on the 12th and the 8th (and a payment without its date).
    doc("     1", "Fa ", "1/2024", 4, {{"A"}}, {{"data_dost", Value(make_date(2024, 3, 10))}});
    settlement("1/2024", 4, "R1");
    payment("R1", 12);
    payment("R1", 0);
    payment("R1", 8);
    // Delivered on the 5th, paid on the 20th.
    doc("     2", "Fa ", "2/2024", 5, {{"A"}}, {{"data_dost", Value(make_date(2024, 3, 5))}});
    settlement("2/2024", 5, "R2");
    payment("R2", 20);
    // A settlement without payments; the payment of the 1st belongs to another settlement.
    doc("     3", "Fa ", "3/2024", 6, {{"A"}}, {{"data_dost", Value(make_date(2024, 3, 7))}});
    settlement("3/2024", 6, "R3");
    payment("R9", 1);
    // No delivery date, paid on the 9th.
    doc("     4", "Fa ", "4/2024", 7, {{"A"}}, {{"data_dost", Value(platform::Date{})}});
    settlement("4/2024", 7, "R4");
    payment("R4", 9);
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 4u) << error_log();
    const int want[] = {8, 5, 7, 9};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(platform::dtos(inv[i].at("P_6").date()),
                  platform::dtos(make_date(2024, 3, want[i])));
    }
}

// The triangular-transaction mark: the VAT register's entry of the document decides (2 a
// triangular transaction); without an entry the header's mark.
TEST_F(JpkFa, TheTriangularMarkComesFromTheRegisterEntry) {
    doc("     1", "Fa ", "1/2024", 4, {{"A"}}, {{"trojstr2", Value(false)}});
    doc("     2", "Fa ", "2/2024", 5, {{"A"}}, {{"trojstr2", Value(true)}});
    doc("     3", "Fa ", "3/2024", 6, {{"A"}}, {{"trojstr2", Value(true)}});
    add("vat", {{"przeds", Value("0001")},
                {"zaklad", Value("1")},
                {"odnosnik", Value("     1")},
                {"str3", Value(2, 1, 0)}});
    add("vat", {{"przeds", Value("0001")},
                {"zaklad", Value("1")},
                {"odnosnik", Value("     2")},
                {"str3", Value(1, 1, 0)}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 3u) << error_log();
    EXPECT_TRUE(inv[0].at("P_23").as_log());
    EXPECT_FALSE(inv[1].at("P_23").as_log());
    EXPECT_TRUE(inv[2].at("P_23").as_log());
}

// The zero rate's net adds the symbols of 0 % and of sales not subject to VAT; the exempt net
// stands apart.
TEST_F(JpkFa, TheZeroRateNetAddsItsSymbols) {
    doc("     1", "Fa ", "1/2024", 4,
        {{"A", "E", 1, 10, 10, 0}, {"B", "K", 1, 20, 20, 0}, {"A", "B", 1, 5, 5, 0}},
        {{"prz_zwol", Value("     1")}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 1u) << error_log();
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_6"), 30);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_7"), 5);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_1"), 0);
    const auto rows = records("FAWIERSZ");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(t(rows[0], "P_12"), "0");
    EXPECT_EQ(t(rows[1], "P_12"), "np");
}

// Every symbol of the 0 % group and of the sales not subject to VAT counts in the zero-rate net:
// with the further 0 % rate "J" and the further not-subject rate "P" in the rate table, lines of
// 10.00 at "E", 15.00 at "J", 20.00 at "K" and 25.00 at "P" give 70.00; the exempt 5.00 stands
// apart.
TEST_F(JpkFa, EachSymbolOfTheZeroRateGroupAddsToItsNet) {
    home_rates_with({{1, "", 7, "J", 0, "0% WDT", true}, {1, "", 8, "P", 0, "np art. 100", true}});
    doc("     1", "Fa ", "1/2024", 4,
        {{"A", "E", 1, 10, 10, 0},
         {"B", "J", 1, 15, 15, 0},
         {"A", "K", 1, 20, 20, 0},
         {"B", "P", 1, 25, 25, 0},
         {"A", "B", 1, 5, 5, 0}},
        {{"prz_zwol", Value("     1")}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 1u) << error_log();
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_6"), 70);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_7"), 5);
    const auto r = records("FAWIERSZ");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(t(r[1], "P_12"), "0");
    EXPECT_EQ(t(r[3], "P_12"), "np");
}

// With the former 22 % and 7 % rates in the rate table, an invoice's net and VAT at "C" count
// with those at 23 % ("S") and at "D" with those at 8 % ("T"); its lines take their own codes.
TEST_F(JpkFa, TheFormerRatesAddToTheGroupsOfTheirSuccessors) {
    home_rates_with({{1, "", 7, "C", 22, "22%", true}, {1, "", 8, "D", 7, "7%", true}});
    doc("     1", "Fa ", "1/2024", 4,
        {{"A", "S", 1, 100, 100, 23},
         {"B", "C", 1, 10, 10, 2.2},
         {"A", "T", 1, 50, 50, 4},
         {"B", "D", 1, 20, 20, 1.4},
         {"A", "O", 1, 40, 40, 2}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 1u) << error_log();
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_1"), 110);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_14_1"), 25.2);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_2"), 70);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_14_2"), 5.4);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_13_3"), 40);
    EXPECT_DOUBLE_EQ(n(inv[0], "P_14_3"), 2);
    const auto r = records("FAWIERSZ");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(t(r[1], "P_12"), "22");
    EXPECT_EQ(t(r[3], "P_12"), "7");
}

// Fiscal documents: left out unless the run takes them; then reported with "BRAK" for the
// buyer (and of the kind "POZ" in form variant 1 only); a kind of fiscal code 3 never.
TEST_F(JpkFa, FiscalDocumentsWhenTheRunTakesThem) {
    kind_of("Pf ", "s", "3", "SP", "0", "3");
    doc("     1", "Pa ", "1/2024", 4, {{"A"}});
    doc("     2", "Pf ", "2/2024", 5, {{"A"}});
    struct Case {
        bool fiski;
        int variant;
        size_t records;
        const char* kind;
    } cases[] = {{false, 4, 0, ""}, {true, 4, 1, "VAT"}, {true, 1, 1, "POZ"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fiski) + " " + std::to_string(c.variant));
        tax::jpk::FaParams p;
        p.fiski = c.fiski;
        p.warform = c.variant;
        tax::jpk::zr_bazy_fa(make_date(2024, 3, 1), make_date(2024, 3, 31), p);
        const auto inv = records("FAFAKTUR");
        ASSERT_EQ(inv.size(), c.records) << error_log();
        if (c.records == 0) continue;
        EXPECT_EQ(t(inv[0], "P_2A"), "1/2024");
        EXPECT_EQ(t(inv[0], "RODZAJFAKT"), c.kind);
        EXPECT_EQ(t(inv[0], "P_3A"), "BRAK");
        EXPECT_EQ(t(inv[0], "P_3B"), "BRAK");
        EXPECT_EQ(t(inv[0], "P_5B"), "BRAK");
        EXPECT_EQ(t(inv[0], "P_5A"), "");
    }
}

// The marks of an invoice from its header and its exemption reason: the margin procedure and
// its text, the basis of a directive or another basis (also named on an invoice without exempt
// lines), self-billing, reverse charge, split payment, a new means of transport, and the amounts
// of an advance.
TEST_F(JpkFa, TheMarksOfAnInvoiceComeFromItsHeaderAndReason) {
    add("prz_zwol", {{"prz_zwol", Value("     2")},
                     {"przepis", Value(0)},
                     {"dyrektywa", Value("art. 132 ust. 1 lit. i")}});
    add("prz_zwol", {{"prz_zwol", Value("     3")},
                     {"przepis", Value(0)},
                     {"inna_pods", Value("inna podstawa")}});
    doc("     1", "Fa ", "1/2024", 4, {{"A", "B", 1, 10, 10, 0}},
        {{"prz_zwol", Value("     2")},
         {"marza", Value(3, 1, 0)},
         {"samofaktur", Value(true)},
         {"nowysrtran", Value(true)}});
    doc("     2", "Fa ", "2/2024", 5, {{"A"}},
        {{"prz_zwol", Value("     3")},
         {"marza", Value(5, 1, 0)},
         {"odwr_obc", Value(true)},
         {"split_pay", Value(true)}});
    doc("     3", "Fa ", "3/2024", 6, {{"A", "S", 1, 100, 100, 23}},
        {{"odn_poprz", Value("     0")}, {"marza", Value(4, 1, 0)}});
    run_march();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 3u) << error_log();
    EXPECT_TRUE(inv[0].at("P_106E_3").as_log());
    EXPECT_EQ(t(inv[0], "P_106E_3A"),
              platform::text::_p("Procedura marx`y - przedmioty kolekcjonerskie i antyki"));
    EXPECT_TRUE(inv[0].at("P_19").as_log());
    EXPECT_EQ(t(inv[0], "P_19A"), "");
    EXPECT_EQ(t(inv[0], "P_19B"), "art. 132 ust. 1 lit. i");
    EXPECT_TRUE(inv[0].at("P_17").as_log());
    EXPECT_FALSE(inv[0].at("P_18").as_log());
    EXPECT_FALSE(inv[0].at("P_18A").as_log());
    EXPECT_TRUE(inv[0].at("P_22").as_log());

    EXPECT_TRUE(inv[1].at("P_106E_3").as_log());
    EXPECT_EQ(t(inv[1], "P_106E_3A"), "");
    EXPECT_FALSE(inv[1].at("P_19").as_log());
    EXPECT_EQ(t(inv[1], "P_19C"), "inna podstawa");
    EXPECT_FALSE(inv[1].at("P_17").as_log());
    EXPECT_TRUE(inv[1].at("P_18").as_log());
    EXPECT_TRUE(inv[1].at("P_18A").as_log());
    EXPECT_FALSE(inv[1].at("P_22").as_log());

    EXPECT_EQ(t(inv[2], "RODZAJFAKT"), "ZAL");
    EXPECT_EQ(t(inv[2], "P_106E_3A"),
              platform::text::_p("Procedura marx`y dla biur podro`x`y (art. 119 ust.1)"));
    EXPECT_DOUBLE_EQ(n(inv[2], "ZALZAPLATA"), 123);
    EXPECT_DOUBLE_EQ(n(inv[2], "ZALPODATEK"), 23);
    EXPECT_DOUBLE_EQ(n(inv[0], "ZALZAPLATA"), 0);
}

// The menu option asks the period first, then its parameters, where a currency code that is not
// in the currency table is not taken: the table is offered instead, and Esc leaves.
TEST_F(JpkFa, TheMenuRefusesACurrencyCodeOutsideTheCurrencyTable) {
    auto& k = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    ASSERT_TRUE(db::_open_set("SLO_WAL", ""));
    add("slo_wal", {{"waluta", Value("EUR")}, {"nazwa", Value("Euro")}});
    std::string period, refused;
    k.key('T')
        .action([&] { period = platform::term::screen_text(); })
        .key(platform::term::K_CTRL_W);
    k.key(platform::term::K_ENTER).type("202").key(platform::term::K_CTRL_W);
    k.action([&] { refused = platform::term::screen_text(); }).key(platform::term::K_ESC);
    k.key(platform::term::K_ESC);
    EXPECT_TRUE(tax::jpk::jpk_rap_fa());
    EXPECT_EQ(k.pending(), 0u);
    EXPECT_NE(period.find("Okres raportowania"), std::string::npos) << period;
    EXPECT_NE(refused.find("Parametry generowania pliku JPK_FA"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Waluty"), std::string::npos) << refused;
    EXPECT_FALSE(std::filesystem::exists(folder() + "/JPK_FA.err"));
}

// The period window's month takes six places: a digit typed past them is refused, never put
// over the sixth, so that the run takes the month typed.
TEST_F(JpkFa, TheMonthOfThePeriodTakesNoDigitPastItsSixPlaces) {
    auto& k = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    for (const auto& [typed, month] :
         {std::pair{"2026112", "202611"}, std::pair{"20260399", "202603"}}) {
        SCOPED_TRACE(typed);
        platform::memvar::PrivateScope scope;
        const platform::Date dzis = platform::today();
        scope.declare("tekst_1", Value("O"));
        scope.declare("_data_dok", Value(dzis));
        scope.declare("_data_od", Value(dzis));
        scope.declare("_data_do", Value(dzis));
        scope.declare("okres", Value(""));
        // The kind "Miesiąc" as proposed, the month typed, the window accepted.
        k.key(platform::term::K_ENTER).type(typed).key(platform::term::K_CTRL_W);
        ASSERT_TRUE(platform::suite::jpk::jpk_czasy("Okres raportowania"));
        EXPECT_EQ(k.pending(), 0u);
        EXPECT_EQ(platform::memvar::text("tekst_1"), "M");
        EXPECT_EQ(platform::memvar::text("okres"), month);
    }
}

}  // namespace

// A buyer filled to every width its card stores, a goods name of its card's 40 letters and an
// invoice number of the document's 50 characters: the invoice record and its line carry them
// whole (no value cut into a record's field), and so does the file.
TEST_F(JpkFa, TheWidestBuyerGoodsNameAndNumberComeWhole) {
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("     3")}, {"czy_vat", Value(true)}});
    const std::map<std::string, std::string> v = zel_test::fill_widest_customer(area("kontrahe"));
    const std::string goods = zel_test::polish_letters(40);
    ASSERT_NO_FATAL_FAILURE(goods_name("A", goods));
    const std::string nr = "FV/" + std::string(44, '7') + "/24";
    ASSERT_EQ(nr.size(), 50u);
    doc("     1", "Fa ", nr, 4, {{"A"}}, {{"kontrahent", Value("     3")}});
    ASSERT_TRUE(run_march()) << error_log();
    const auto inv = records("FAFAKTUR");
    ASSERT_EQ(inv.size(), 1u);
    EXPECT_EQ(t(inv[0], "P_2A"), nr);
    EXPECT_EQ(t(inv[0], "P_3A"), v.at("nazwa"));
    const std::string p_3b = t(inv[0], "P_3B");
    for (const char* f : {"ulica", "miasto"})
        EXPECT_NE(p_3b.find(platform::alltrim(v.at(f))), std::string::npos) << f << ": " << p_3b;
    EXPECT_NE(p_3b.find("123456789/123456"), std::string::npos) << p_3b;
    EXPECT_EQ(t(inv[0], "P_5B"), "5260250995");
    const auto rows = records("FAWIERSZ");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(t(rows[0], "P_2B"), nr);
    EXPECT_EQ(t(rows[0], "P_7"), goods);
    std::ifstream in(xml_file());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("P_2A>" + nr + "</"), std::string::npos);
    EXPECT_NE(text.str().find("P_2B>" + nr + "</"), std::string::npos);
    EXPECT_NE(text.str().find(platform::text::std2utf8(goods)), std::string::npos);
}
