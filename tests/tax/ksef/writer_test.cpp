// The FA(3) writer over a table of documents: each is written by KSEF_RAP_FA, checked against
// the official schema with libxml2 (independently of the program's own check), parsed back and
// compared with the document's tables; a document the schema refuses leaves its header unmarked.
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "exchange/exchange.h"
#include "platform/core/numfmt.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/xml/xml.h"
#include "tests/support/file_forcing.h"
#include "tests/tax/ksef/ksef_fixture.h"

using namespace ksef_test;
using platform::Value;
namespace xml = platform::xml;

namespace ksef_test {

// What one document must show in its file.
struct Expect {
    std::map<std::string, double> totals;  // P_13_x / P_14_x / P_15 to the grosz
    int lines = 0;
    std::string rodzaj = "VAT";
    // element path below Faktura -> text; "<none>": the file has no such element
    std::map<std::string, std::string> texts;
};

struct Case {
    std::string name;
    std::function<void(KsefTest&)> prepare;  // stores the document "000900"
    Expect expect;
};

double num(const std::string& s) {
    return platform::read_number(s.c_str());
}

// A text with Polish letters, quotes, & and < in the data code page.
const std::string kHard = platform::text::utf82std(
    "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \"g\xc4\x99\xc5\x9bl\xc4\x85\" ja\xc5\xba\xc5\x84 & <b> "
    "\xc5\x81\xc3\x93\xc5\xbb\xc5\x9a");

}  // namespace ksef_test

namespace ksef_test {
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}
}  // namespace ksef_test

class KsefDocuments : public KsefTest, public ::testing::WithParamInterface<Case> {};

TEST_P(KsefDocuments, WrittenValidatedAndReadBack) {
    const Case& c = GetParam();
    c.prepare(*this);
    auto doc = written("   900");
    const std::string name = plik_ksef("   900");
    ASSERT_FALSE(name.empty());
    ASSERT_NE(tax::ksef::last_written_file().find(name), std::string::npos);
    ASSERT_TRUE(doc);
    xml::Node fa = doc->root().child("Fa");
    EXPECT_EQ(fa.child_text("RodzajFaktury").value_or(""), c.expect.rodzaj);
    EXPECT_EQ(static_cast<int>(fa.children("FaWiersz").size()), c.expect.lines);
    for (const auto& [el, value] : c.expect.totals) {
        auto t = fa.child_text(el);
        ASSERT_TRUE(t) << el;
        EXPECT_NEAR(num(*t), value, 0.001) << el;
    }
    for (const auto& [el, value] : c.expect.texts)
        EXPECT_EQ(doc->root().child_text(el).value_or("<none>"), value) << el;
}

namespace ksef_test {

// The payment-form map of the enterprise: line i is the schema's form i.
void payment_map() {
    std::filesystem::create_directories(
        platform::fs::map_path(platform::suite::przeds_path() + "KSEF_XML"));
    std::ofstream m(
        platform::fs::map_path(platform::suite::przeds_path() + "KSEF_XML\\KSeF_PLAT.txt"));
    m << "Gotowka|gotowka\r\nKarta|karta\r\nBon|\r\nCzek|\r\nKredyt|\r\nPrzelew|przelew\r\n"
         "Mobilna|\r\n";
}

Item line(const char* sym, double net, double rate, double qty = 1) {
    Item i;
    i.symbol = sym;
    i.ilosc = qty;
    i.net = net;
    i.vat = std::round(net * rate) / 100;
    i.cena_sp = net / qty;
    return i;
}

const std::string kHardUtf8 = platform::text::std2utf8(kHard);

std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"home_rates_and_exempt",
                   [](KsefTest& t) {
                       t.open_extra("PRZ_ZWOL");
                       t.add("prz_zwol", {{"prz_zwol", Value("ZW1   ")}, {"przepis", Value(1)}});
                       t.document("   900", "Fa ", "12/03/2025",
                                  {line("S", 100, 23), line("S", 50.5, 23), line("T", 200, 8),
                                   line("O", 40, 5), line("E", 30, 0), line("B", 10, 0)},
                                  {{"prz_zwol", Value("ZW1   ")}, {"uwagi", Value(kHard)}});
                   },
                   {{{"P_13_1", 150.5},
                     {"P_14_1", 34.62},
                     {"P_13_2", 200},
                     {"P_14_2", 16},
                     {"P_13_3", 40},
                     {"P_14_3", 2},
                     {"P_13_6_1", 30},
                     {"P_13_7", 10},
                     {"P_15", 483.12}},
                    6,
                    "VAT",
                    {{"Fa/P_2", "12/03/2025"},
                     {"Podmiot1/PrefiksPodatnika", "<none>"},
                     {"Fa/Adnotacje/Zwolnienie/P_19", "1"},
                     {"Stopka/Informacje/StopkaFaktury", kHardUtf8}}}});
    // The seller's register numbers go under its name in the footer, each in its own element:
    // its REGON and its BDO number as kept, and no KRS, which it does not keep.
    out.push_back({"seller_registers_in_the_footer",
                   [](KsefTest& t) {
                       platform::db::WorkArea& p = t.area("przeds");
                       p.set_order(1);
                       ASSERT_TRUE(p.seek(Value("0001")));
                       t.set(p, {{"regon", Value("123456785")}});
                       platform::db::WorkArea& z = t.area("zaklad");
                       z.set_order(1);
                       ASSERT_TRUE(z.seek(Value("00011")));
                       t.set(z, {{"regon", Value("123456785")}, {"nr_bdo", Value("000012345")}});
                       t.document("   900", "Fa ", "14/04/2025", {line("S", 100, 23)});
                   },
                   {{{"P_15", 123}},
                    1,
                    "VAT",
                    {{"Stopka/Rejestry/PelnaNazwa", "Hurtownia Demo Sp. z o.o."},
                     {"Stopka/Rejestry/REGON", "123456785"},
                     {"Stopka/Rejestry/BDO", "000012345"},
                     {"Stopka/Rejestry/KRS", "<none>"}}}});
    // The legal basis of an exempt line comes from the reason's data: a statutory basis as its
    // text, else the directive's provision, else the other basis, and only one of them.
    struct Basis {
        const char* name;
        int przepis;
        const char* dyrektywa;
        const char* inna;
        const char* element;
        std::string text;
    };
    const Basis bases[] = {
        {"exempt_by_a_statutory_provision", 2, "", "", "P_19A",
         "Ze wzgl\xc4\x99"
         "du na szczeg\xc3\xb3\xc5\x82owe przepisy (art. 82 ust. 3)"},
        {"exempt_by_the_directive", 0, "art. 132 ust. 1 lit. i dyrektywy 2006/112/WE", "", "P_19B",
         "art. 132 ust. 1 lit. i dyrektywy 2006/112/WE"},
        {"exempt_by_another_basis", 0, "", "art. 17 ust. 1 ustawy o VAT", "P_19C",
         "art. 17 ust. 1 ustawy o VAT"},
    };
    for (const Basis& b : bases) {
        std::map<std::string, std::string> texts = {{"Fa/Adnotacje/Zwolnienie/P_19", "1"}};
        for (const char* e : {"P_19A", "P_19B", "P_19C"})
            texts[std::string("Fa/Adnotacje/Zwolnienie/") + e] =
                std::string(e) == b.element ? b.text : "<none>";
        texts["Fa/Adnotacje/Zwolnienie/P_19N"] = "<none>";
        out.push_back(
            {b.name,
             [b](KsefTest& t) {
                 t.open_extra("PRZ_ZWOL");
                 t.add("prz_zwol", {{"prz_zwol", Value("ZW2   ")},
                                    {"przepis", Value(b.przepis)},
                                    {"dyrektywa", Value(b.dyrektywa)},
                                    {"inna_pods", Value(b.inna)}});
                 t.document("   900", "Fa ", "12/04/2025", {line("S", 100, 23), line("B", 40, 0)},
                            {{"prz_zwol", Value("ZW2   ")}});
             },
             {{{"P_13_1", 100}, {"P_14_1", 23}, {"P_13_7", 40}, {"P_15", 163}}, 2, "VAT", texts}});
    }
    // The demo's own exemption reason gives a file the schema takes.
    out.push_back({"exempt_by_the_demos_reason",
                   [](KsefTest& t) {
                       t.document("   900", "Fa ", "13/04/2025", {line("B", 40, 0)},
                                  {{"prz_zwol", Value(platform::str(1, 6))}});
                   },
                   {{{"P_13_7", 40}, {"P_15", 40}},
                    1,
                    "VAT",
                    {{"Fa/Adnotacje/Zwolnienie/P_19", "1"},
                     {"Fa/Adnotacje/Zwolnienie/P_19A",
                      "Ze wzgl\xc4\x99"
                      "du na zakres wykonywanych czynno\xc5\x9b"
                      "ci (art. 43 ust. 1)"}}}});
    out.push_back(
        {"reverse_charge",
         [](KsefTest& t) {
             t.set_kind("Fa ", {{"rodz_ewid", Value("DN")}});
             // The rates of an enterprise that sells under reverse charge.
             auto rates = platform::suite::standard_vat_rates();
             rates.push_back({1, "", 20, "F", 0, "odwrotne obciazenie", true});
             platform::suite::load_vat_rates(rates, 1, "");
             t.document("   900", "Fa ", "13/03/2025", {line("F", 1000, 0)},
                        {{"odwr_obc", Value(true)}});
         },
         {{{"P_13_10", 1000}, {"P_15", 1000}},
          1,
          "VAT",
          {{"Fa/FaWiersz/P_12", "oo"},
           {"Fa/Adnotacje/P_18", "1"},
           {"Podmiot1/Adres/AdresL1", "60-101 Pozna\xc5\x84, ul. G\xc5\x82\xc3\xb3wna 1"}}}});
    out.push_back({"split_payment_transfer_with_account",
                   [](KsefTest& t) {
                       t.set(t.area("zaklad"), {});
                       platform::db::WorkArea& z = t.area("zaklad");
                       z.set_order(1);
                       ASSERT_TRUE(z.seek(Value("00011")));
                       t.set(z, {{"konto", Value("12 1020 3040 0000 1111 2222 3333")},
                                 {"bank", Value("Bank Polski")}});
                       payment_map();
                       t.document("   900", "Fa ", "14/03/2025", {line("S", 20000, 23)},
                                  {{"split_pay", Value(true)},
                                   {"bank", Value(1)},
                                   {"forma_plat", Value("przelew")},
                                   {"data_plat", Value(platform::make_date(2025, 3, 19))}});
                   },
                   {{{"P_13_1", 20000}, {"P_14_1", 4600}, {"P_15", 24600}},
                    1,
                    "VAT",
                    {{"Fa/Adnotacje/P_18A", "1"},
                     {"Fa/Platnosc/FormaPlatnosci", "6"},
                     {"Fa/Platnosc/TerminPlatnosci/Termin", "2025-03-19"},
                     {"Fa/Platnosc/RachunekBankowy/NrRB", "12102030400000111122223333"}}}});
    // An 8 % net so small that its VAT rounds to 0 still writes its group: without it the
    // file's totals would not add up to P_15.
    out.push_back(
        {"eight_percent_group_with_no_vat",
         [](KsefTest& t) {
             t.document("   900", "Fa ", "15/03/2025", {line("S", 10, 23), line("T", 0.06, 8)});
         },
         {{{"P_13_1", 10}, {"P_14_1", 2.3}, {"P_13_2", 0.06}, {"P_14_2", 0}, {"P_15", 12.36}},
          2,
          "VAT",
          {}}});
    // The symbols of one group add together (23 and 22 %, 8 and 7 %; the three not taxable
    // here into P_13_9 outside status 4); the taxi rate counts only on its own register.
    out.push_back({"rates_of_a_group_add_together",
                   [](KsefTest& t) {
                       auto rates = platform::suite::standard_vat_rates();
                       for (auto [sym, rate] : {std::pair<const char*, double>{"C", 22},
                                                {"D", 7},
                                                {"I", 4},
                                                {"J", 0},
                                                {"P", 0},
                                                {"Q", 0}})
                           rates.push_back({1, "", 20, sym, rate, sym, true});
                       platform::suite::load_vat_rates(rates, 1, "");
                       t.document("   900", "Fa ", "22/03/2025",
                                  {line("S", 100, 23), line("C", 50, 22), line("T", 10, 8),
                                   line("D", 20, 7), line("J", 30, 0), line("K", 5, 0),
                                   line("P", 6, 0), line("Q", 7, 0), line("I", 40, 4)});
                   },
                   {{{"P_13_1", 150},
                     {"P_14_1", 34},
                     {"P_13_2", 30},
                     {"P_14_2", 2.2},
                     {"P_13_6_3", 30},
                     {"P_13_9", 18}},
                    9,
                    "VAT",
                    {{"Fa/P_13_4", "<none>"},
                     {"Fa/P_14_4", "<none>"},
                     {"Fa/P_13_6_1", "<none>"},
                     {"Fa/P_13_6_2", "<none>"},
                     {"Fa/P_13_8", "<none>"}}}});
    // On the register of intra-community supplies a 0 % sale is P_13_6_2; a document of VAT
    // status 4 puts its not-taxable-here sales into P_13_8.
    out.push_back({"supply_within_the_union",
                   [](KsefTest& t) {
                       t.set_kind("Fa ", {{"rodz_ewid", Value("WD")}});
                       t.document("   900", "Fa ", "23/03/2025",
                                  {line("E", 30, 0), line("K", 5, 0)},
                                  {{"status_vat", Value(4)}});
                   },
                   {{{"P_13_6_2", 30}, {"P_13_8", 5}, {"P_15", 35}},
                    2,
                    "VAT",
                    {{"Fa/FaWiersz/P_12", "0 WDT"},
                     {"Podmiot1/PrefiksPodatnika", "PL"},
                     {"Fa/P_13_6_1", "<none>"},
                     {"Fa/P_13_9", "<none>"},
                     {"Fa/P_13_1", "<none>"}}}});
    out.push_back({"taxi_rate_on_its_register",
                   [](KsefTest& t) {
                       t.set_kind("Fa ", {{"rodz_ewid", Value("TR")}});
                       auto rates = platform::suite::standard_vat_rates();
                       rates.push_back({1, "", 20, "I", 4, "4%", true});
                       platform::suite::load_vat_rates(rates, 1, "");
                       t.document("   900", "Fa ", "24/03/2025", {line("I", 40, 4)});
                   },
                   {{{"P_13_4", 40}, {"P_14_4", 1.6}, {"P_15", 41.6}}, 1, "VAT", {}}});
    out.push_back({"cash",
                   [](KsefTest& t) {
                       payment_map();
                       t.document("   900", "Fa ", "15/03/2025", {line("S", 10, 23)},
                                  {{"forma_plat", Value("gotowka")}});
                   },
                   {{{"P_15", 12.3}}, 1, "VAT", {{"Fa/Platnosc/FormaPlatnosci", "1"}}}});
    out.push_back({"currency_with_rate",
                   [](KsefTest& t) {
                       t.open_extra("WALUTY");
                       t.add("waluty", {{"id_kurs", Value("EUR001")},
                                        {"waluta", Value("EUR")},
                                        {"kurs_sred", Value(4.2, 12, 6)}});
                       Item i = line("S", 420, 23);
                       i.wnet = 100;
                       i.wvat = 23;
                       i.wcena = 100;
                       Item j = line("T", 84, 8);
                       j.wnet = 20;
                       j.wvat = 1.6;
                       j.wcena = 20;
                       t.document("   900", "Fa ", "16/03/2025", {i, j},
                                  {{"waluta", Value("EUR")},
                                   {"id_kurs", Value("EUR001")},
                                   {"kurs_walut", Value(3)}});
                   },
                   {{{"P_13_1", 100},
                     {"P_14_1", 23},
                     {"P_14_1W", 96.6},
                     {"P_13_2", 20},
                     {"P_14_2", 1.6},
                     {"P_14_2W", 6.72},
                     {"P_15", 144.6}},
                    2,
                    "VAT",
                    {{"Fa/KodWaluty", "EUR"}, {"Fa/FaWiersz/KursWaluty", "4.200000"}}}});
    out.push_back({"third_party_payer_subordinate_unit",
                   [](KsefTest& t) {
                       t.set_customer("1", {{"jst", Value(true)}});
                       t.document(
                           "   900", "Fa ", "17/03/2025", {line("S", 10, 23)},
                           {{"platnik", Value(platform::padl("2", 6))}, {"rola_plat", Value(8)}});
                   },
                   {{{"P_15", 12.3}}, 1, "VAT", {{"Podmiot3/Rola", "8"}, {"Podmiot2/JST", "1"}}}});
    out.push_back(
        {"general_correction",
         [](KsefTest& t) {
             t.document("   899", "Fa ", "18/03/2025", {line("S", 100, 23)},
                        {{"nr_ksef", Value("5265877635-20250305-0100001AF629-AF")},
                         {"data_dost", Value(platform::make_date(2025, 3, 3))}});
             Item back = line("S", 40, 23);
             t.document("   900", "Fk ", "1/03/2025", {back},
                        {{"uwagi", Value("Zwrot towaru")},
                         {"nr_obcego", Value(platform::padl("   899", 15))}});
         },
         {{{"P_13_1", -40}, {"P_14_1", -9.2}},
          1,
          "KOR",
          {{"Fa/DaneFaKorygowanej/NrKSeFFaKorygowanej", "5265877635-20250305-0100001AF629-AF"},
           // the corrected invoice's number as its own e-invoice gives it (P_2)
           {"Fa/DaneFaKorygowanej/NrFaKorygowanej", "18/03/2025"},
           {"Fa/PrzyczynaKorekty", "Zwrot towaru"},
           // the corrected invoice's date of delivery
           {"Fa/P_6", "2025-03-03"},
           {"Fa/FaWiersz/P_8B", "-1.00000"}}}});
    out.push_back({"final_invoice_of_advance_chain",
                   [](KsefTest& t) {
                       t.document("   898", "Fz ", "5/03/2025", {line("S", 100, 23)},
                                  {{"odn_poprz", Value("    -1")}, {"odn_nast", Value("   900")}});
                       t.document("   900", "Fa ", "19/03/2025", {line("S", 300, 23)},
                                  {{"odn_poprz", Value("   898")}, {"odn_nast", Value("ZAMK")}});
                   },
                   {{{"P_13_1", 300}, {"P_14_1", 69}},
                    1,
                    "ROZ",
                    {{"Fa/FakturaZaliczkowa/NrKSeFZN", "1"},
                     {"Fa/FakturaZaliczkowa/NrFaZaliczkowej", "5/03/2025"}}}});
    return out;
}

}  // namespace ksef_test

INSTANTIATE_TEST_SUITE_P(Table, KsefDocuments, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

// A buyer whose tax number the schema cannot take is refused by the check: the error file is
// offered and removed, and the header stays unmarked.
TEST_F(KsefTest, SchemaRefusalLeavesTheHeaderUnmarked) {
    set_customer("1", {{"nip", Value("12-34")}});
    document("   900", "Fa ", "20/03/2025", {line("S", 10, 23)});
    platform::term::keyboard("N");  // no look at the error file
    EXPECT_FALSE(tax::ksef_rap_fa("   900"));
    EXPECT_EQ(plik_ksef("   900"), "");
    for (const auto& e : std::filesystem::directory_iterator(
             platform::fs::map_path(platform::suite::przeds_path() + "KSEF_XML\\Eksport")))
        EXPECT_NE(e.path().extension(), ".err");
}

// A document's e-invoice written again and refused by the check (the buyer's NIP is now "12-34")
// never takes the place of the file that passed: that file stays as it was under its name, the
// header keeps naming it, and nothing of the refused one is left in the folder.
TEST_F(KsefTest, ARefusedFileWrittenAgainLeavesTheGoodOneInPlace) {
    document("   900", "Fa ", "20/03/2025", {line("S", 10, 23)});
    ASSERT_TRUE(tax::ksef_rap_fa("   900")) << platform::term::screen_text();
    const std::string good = tax::ksef::last_written_file();
    const std::string name = plik_ksef("   900");
    ASSERT_FALSE(name.empty());
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream t;
        t << in.rdbuf();
        return t.str();
    };
    const std::string passed = read(good);
    ASSERT_FALSE(passed.empty());
    set_customer("1", {{"nip", Value("12-34")}});
    platform::term::keyboard("N");  // no look at the error file
    EXPECT_FALSE(tax::ksef_rap_fa("   900"));
    EXPECT_EQ(read(good), passed);
    EXPECT_EQ(plik_ksef("   900"), name);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(
             platform::fs::map_path(platform::suite::przeds_path() + "KSEF_XML\\Eksport")))
        left.push_back(e.path().filename().string());
    ASSERT_EQ(left.size(), 1u) << left.back();
    EXPECT_EQ(left[0], name);
}

// The e-invoice file the header names as made is forced before it takes the document's name and
// its folder after: a loss of power never leaves the header marked with no whole file behind it.
TEST_F(KsefTest, TheWrittenFileIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    document("   900", "Fa ", "20/03/2025", {line("S", 10, 23)});
    zel_test::ForcingLog forcing;
    ASSERT_TRUE(tax::ksef_rap_fa("   900")) << platform::term::screen_text();
    const std::string file = std::filesystem::canonical(tax::ksef::last_written_file()).string();
    zel_test::expect_forced_then_named(forcing.events, file);
}

// An exempt line whose document names no legal basis (no reason, the blank reason, a reason
// with neither a statutory basis nor a text) gets no file the schema would refuse: the run
// stops before writing, saying what to fill in, and the header stays unmarked.
TEST_F(KsefTest, AnExemptLineWithoutALegalBasisIsRefusedSayingWhatToFillIn) {
    open_extra("PRZ_ZWOL");
    add("prz_zwol", {{"prz_zwol", Value("      ")}});
    add("prz_zwol", {{"prz_zwol", Value("ZW0   ")}, {"przepis", Value(0)}});
    int n = 0;
    for (const char* reason : {"", "      ", "ZW0   "}) {
        SCOPED_TRACE(std::string("reason \"") + reason + "\"");
        const std::string ref = platform::str(910 + n, 6);
        const std::string nr = std::to_string(++n) + "/04/2025";
        document(ref, "Fa ", nr, {line("S", 100, 23), line("B", 40, 0)},
                 {{"prz_zwol", Value(reason)}});
        std::string said;
        auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        keys.action([&] { said += platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_FALSE(tax::ksef_rap_fa(ref)) << platform::term::screen_text();
        EXPECT_EQ(keys.pending(), 0u);
        EXPECT_EQ(plik_ksef(ref), "");
        EXPECT_NE(said.find("Fa nr " + nr), std::string::npos) << said;
        EXPECT_NE(said.find("nie podaje"), std::string::npos) << said;
        EXPECT_NE(said.find("Ctrl+Z"), std::string::npos) << said;
        const std::string out =
            platform::fs::map_path(platform::suite::przeds_path() + "KSEF_XML\\Eksport");
        if (std::filesystem::exists(out)) {
            for (const auto& e : std::filesystem::directory_iterator(out))
                EXPECT_EQ(e.path().string().find(platform::alltrim(ref)), std::string::npos)
                    << e.path();
        }
    }
}

// Without the schema in the data folder nothing passes for checked.
TEST_F(KsefTest, MissingSchemaIsSaidAndNotAPass) {
    std::filesystem::remove(platform::suite::ksef_schema_file());
    document("   900", "Fa ", "21/03/2025", {line("S", 10, 23)});
    // Said while the check's key-help line stands at the bottom of the screen.
    std::vector<std::string> shown;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { shown = platform::term::screen_lines(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(tax::ksef_rap_fa("   900"));
    EXPECT_EQ(keys.pending(), 0u);
    ASSERT_FALSE(shown.empty());
    std::string said;
    for (const std::string& l : shown) said += l + "\n";
    EXPECT_NE(said.find("Brak schematu XSD e-faktury"), std::string::npos) << said;
    EXPECT_EQ(platform::alltrim(shown.back()), "Uruchamianie programu komunikacyjnego ...") << said;
    EXPECT_EQ(plik_ksef("   900"), "");
}

TEST(KsefCodes, RateCodesBothWays) {
    using tax::ksef::daj_p12;
    EXPECT_EQ(daj_p12("S", Value(true), "", 0), "oo");
    EXPECT_EQ(daj_p12("E", Value(), "WD", 0), "0 WDT");
    EXPECT_EQ(daj_p12("E", Value(), "FV", 0), "0 KR");
    EXPECT_EQ(daj_p12("K", Value(), "", 4), "np I");
    EXPECT_EQ(daj_p12("Q", Value(), "", 7), "np II");
    EXPECT_EQ(daj_p12("b", Value(), "", 0), "");
    bool odwr = false;
    EXPECT_EQ(tax::ksef::kf_vat_symb(" 23 ", &odwr), "S");
    EXPECT_EQ(tax::ksef::kf_vat_symb("oo", &odwr), "");
    EXPECT_TRUE(odwr);
    EXPECT_EQ(tax::ksef::kf_vat_symb("0 KR", &odwr), "");
    EXPECT_FALSE(odwr);
    // Every symbol of a line, on a domestic register and with status 0.
    const std::pair<const char*, const char*> codes[] = {
        {"B", "zw"}, {"C", "22"}, {"D", "7"},  {"H", "2"},  {"I", "4"},  {"E", "0 KR"},
        {"J", "0 EX"}, {"K", "np II"}, {"P", "np II"}, {"Q", "np II"}, {"M", "3"},
        {"N", "12"}, {"O", "5"}, {"S", "23"}, {"T", "8"}, {"F", "oo"}, {"A", ""}, {"G", ""},
        {" ", ""}};
    for (const auto& [sym, code] : codes) EXPECT_EQ(daj_p12(sym, Value(), "", 0), code) << sym;
    EXPECT_EQ(daj_p12("P", Value(), "", 4), "np I");
    EXPECT_EQ(daj_p12("J", Value(), "WD", 4), "0 EX");
    EXPECT_EQ(daj_p12("B", Value(true), "", 0), "oo");
    EXPECT_EQ(daj_p12("S", Value(false), "", 0), "23");
    // The received codes: the short ones only.
    const std::pair<const char*, const char*> symbols[] = {
        {"zw", "B"}, {"22", "C"}, {"7", "D"}, {"0", "E"}, {"2", "H"}, {"4", "I"},
        {"np", "K"}, {"3", "M"}, {"12", "N"}, {"5", "O"}, {"6", "Q"}, {"23", "S"},
        {"8", "T"},  {"ZW", ""}, {"0 WDT", ""}, {"0 EX", ""}, {"np I", ""}, {"np II", ""}};
    for (const auto& [code, sym] : symbols) {
        odwr = true;
        EXPECT_EQ(tax::ksef::kf_vat_symb(code, &odwr), sym) << code;
        EXPECT_FALSE(odwr) << code;
    }
}

TEST(KsefCodes, FileNameAndDateForm) {
    EXPECT_EQ(tax::ksef::kf_plik("Hurtownia Zbyt", Value(platform::make_date(2025, 3, 5)),
                                 "Fa 15/03/2025", "1", "000123"),
              "Hurtownia-Zbyt_1_20250305_000123_Fa-15-03-2025.xml");
    EXPECT_EQ(tax::ksef::kf_plik("Zbyt.", Value(platform::make_date(2025, 3, 5)), "A/ 1", "1", "7"),
              "Zbyt-_1_20250305_7_A-1.xml");
    EXPECT_EQ(tax::ksef::d2ksfd(Value("05-03-2025")), "2025-03-05");
    EXPECT_EQ(tax::ksef::d2ksfd(Value(platform::Date{})), "    -  -  ");
    EXPECT_EQ(tax::ksef::konwstd2utf("a'b&c"), "a\"b&c");
}

// A subordinate unit chosen on a sales document: with podrzedny 2 its parent becomes the
// customer and the unit the payer with its role; without a parent nothing changes.
TEST_F(KsefTest, SubordinateUnitBecomesThePayer) {
    set_customer(
        "2",
        {{"knt_glow", Value(platform::padl("1", 6))}, {"podrzedny", Value(2)}, {"rola", Value(8)}});
    Value kontr, skrot(Value("UNIT")), platnik, skr_plat, rola;
    platform::term::keyboard(std::string(1, '\r'));  // the message
    ASSERT_TRUE(
        exchange::knt4podm3(Value(platform::padl("2", 6)), kontr, skrot, platnik, skr_plat, rola));
    EXPECT_EQ(kontr.as_str(), platform::padl("1", 6));
    EXPECT_EQ(platnik.as_str(), platform::padl("2", 6));
    EXPECT_EQ(skr_plat.as_str(), "UNIT");
    EXPECT_EQ(rola.as_num(), 8);
    // Given the place of the customer's name in the header form, the parent's name is shown
    // there, padded to the screen's width less 29, in the highlight colour.
    platform::term::devpos(20, 0);
    platform::term::devout("X", platform::term::k_bold(Value(0), Value(38)));
    const uint8_t bold = platform::term::cell_at(20, 0).attr;
    platform::term::devpos(3, 25 + 51);
    platform::term::devout("#");
    platform::term::keyboard(std::string(1, '\r'));  // the message
    Value kontr3, skrot3(Value("UNIT")), platnik3, skr_plat3, rola3;
    ASSERT_TRUE(exchange::knt4podm3(Value(platform::padl("2", 6)), kontr3, skrot3, platnik3,
                                    skr_plat3, rola3, Value(3), Value(25)));
    platform::db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001" + platform::padl("1", 6))));
    const std::string parent = platform::alltrim(platform::db::field_text(k, "nazwa"));
    const std::string row = platform::term::screen_lines()[3];
    EXPECT_NE(row.find(parent), std::string::npos) << row;
    EXPECT_EQ(platform::term::cell_at(3, 25).attr, bold);
    EXPECT_EQ(platform::term::cell_at(3, 25 + 50).attr, bold);  // the padding, 80 - 29 wide
    EXPECT_EQ(platform::term::cell_at(3, 25 + 51).ch, '#');
    Value k2, s2(Value("X")), p2, sp2, r2;
    ASSERT_TRUE(exchange::knt4podm3(Value(platform::padl("3", 6)), k2, s2, p2, sp2, r2));
    EXPECT_EQ(k2.as_str(), platform::padl("3", 6));
    EXPECT_TRUE(p2.is_nil());
}

// A unit whose parent is not in the register stays the document's customer: the header never
// holds the code of a customer that does not exist, and no payer or role is set.
TEST_F(KsefTest, AUnitWhoseParentIsMissingStaysTheCustomer) {
    set_customer("2", {{"knt_glow", Value(platform::padl("999", 6))},
                       {"podrzedny", Value(2)},
                       {"rola", Value(8)}});
    Value kontr, skrot(Value("UNIT")), platnik, skr_plat, rola(Value(0));
    std::string said;
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    ASSERT_TRUE(
        exchange::knt4podm3(Value(platform::padl("2", 6)), kontr, skrot, platnik, skr_plat, rola));
    EXPECT_NE(said.find("Nie znaleziono kontrahenta nadrzędnego o numerze wewnętrznym: 999!"),
              std::string::npos)
        << said;
    EXPECT_EQ(kontr.as_str(), platform::padl("2", 6));
    EXPECT_EQ(skrot.as_str(), "UNIT");
    EXPECT_TRUE(platnik.is_nil());
    EXPECT_EQ(rola.as_num(), 0);
}
