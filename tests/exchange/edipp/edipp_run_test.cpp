// The EDI++ export run of the demo's documents through the selection generator, as the menu runs
// it: the file read back line by line and field by field, each document's header line and VAT
// rates to the grosz against its records, the corrected invoice of the correction, the
// contractor, the JPK_V7 marks and the KSeF numbers; documents outside the period are left out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <tuple>

#include "documents/settings_loaders.h"
#include "exchange/edipp/edipp_writer.h"
#include "platform/core/file_io.h"
#include "platform/core/memfile.h"
#include "platform/core/numfmt.h"
#include "platform/fs/paths.h"
#include "platform/suite/settings.h"
#include "platform/term/keys.h"
#include "tests/exchange/edi/export_fixture.h"
#include "tests/support/partner_file.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace stdfs = std::filesystem;

// The fields of a line: commas outside double quotes separate them; quotes are kept.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> f(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted)
            f.emplace_back();
        else
            f.back() += c;
    }
    return f;
}

std::vector<std::string> lines_of_file(const std::string& text) {
    return zel_test::crlf_lines(text);
}

// The documents of the file by their quoted numbers: each header line, and its VAT rate lines.
struct Documents {
    std::map<std::string, std::vector<std::string>> headers;
    std::map<std::string, std::vector<std::vector<std::string>>> rates;
};
Documents documents_of(const std::vector<std::string>& l) {
    Documents d;
    std::string last;
    for (size_t i = 2; i + 2 < l.size(); ++i) {
        if (l[i] == "[NAGLOWEK]") {
            const std::vector<std::string> f = split(l[i + 1]);
            if (f.size() == 62) {
                last = f[6];
                d.headers[last] = f;
            } else {
                last.clear();
            }
        } else if (!last.empty() && !l[i].empty() && l[i][0] == '"' && split(l[i]).size() == 18) {
            d.rates[last].push_back(split(l[i]));
        }
    }
    return d;
}

// The content lines of a closing section, split into fields.
std::vector<std::vector<std::string>> section_of(const std::vector<std::string>& l,
                                                 const std::string& name) {
    for (size_t i = 0; i + 4 < l.size(); ++i)
        if (l[i] == "[NAGLOWEK]" && l[i + 1] == "\"" + name + "\"") {
            std::vector<std::vector<std::string>> rows;
            for (size_t j = i + 4; j < l.size() && !l[j].empty(); ++j) rows.push_back(split(l[j]));
            return rows;
        }
    return {};
}

std::string amount4(double v) {
    return platform::alltrim(platform::str(v, 24, 4));
}

class EdiRun : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        exchange::edi_ini();
        mv::declare_public("edi_fcat") = Value(out + "/");
        exchange::edi_release();
        // The settings file the run loads: the folder of this test.
        exchange::edi_ini();
        mv::declare_public("edi_fcat") = Value(out + "/");
        const std::string file = exchange::settings_file("\\EDI");
        (void)platform::suite::ensure_folder_of(file);
        ASSERT_TRUE(platform::save_memvars(platform::fs::map_path(file), "edi_*"));
        mv::declare_public("pikoperator") = Value("Administrator");
    }
    // Only the given documents dated in the run's period (today), the others a year before it.
    void only_in_period(std::initializer_list<const char*> odns) {
        db::WorkArea& n = area("naglowek");
        std::vector<std::string> all;
        n.set_order(0);
        for (n.go_top(); !n.eof(); n.skip(1))
            all.push_back(platform::alltrim(db::field_text(n, "odnosnik")));
        for (const std::string& odn : all) {
            stand_on(odn);
            put("naglowek", "data_dok", Value(platform::Date{platform::today().jd - 400}));
        }
        for (const char* odn : odns) {
            stand_on(odn);
            put("naglowek", "data_dok", Value(platform::today()));
        }
    }
    // The run over every document of the branch: the question answered, the proposed name and
    // period taken, the log not viewed.
    std::string run(std::string* end_screen = nullptr) {
        platform::tk::pikedycja(false);
        db::areas().select_area(area("naglowek").number());
        keys().key(platform::term::K_F10).key('T').keys({13, 13, 13});
        if (end_screen)
            keys().action([end_screen] { *end_screen = platform::term::screen_text(); });
        keys().key('N');
        keys().pause().key(platform::term::K_ESC);  // the generator's screen, back after the run
        exchange::doki2edi();
        for (const auto& e : stdfs::directory_iterator(out))
            if (e.path().extension() == ".epp") return read(e.path().string());
        return "";
    }
};

}  // namespace

TEST_F(EdiRun, TheDocumentsOfThePeriodAreWrittenFieldByField) {
    stand_on("3");
    put("naglowek", "nr_ksef", Value("5260250995-20261228-0A1B2C-3D"));
    put("naglowek", "oz_tow_gtu", Value("01|06|"));
    const std::string text = run();
    ASSERT_FALSE(text.empty()) << platform::term::screen_text();
    const std::vector<std::string> l = lines_of_file(text);
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[0], "[INFO]");
    const std::vector<std::string> info = split(l[1]);
    ASSERT_EQ(info.size(), 24u) << l[1];
    EXPECT_EQ(info[0], "\"1.12\"");
    EXPECT_EQ(info[2], "852");
    EXPECT_EQ(info[4], "\"VORNA\"");
    EXPECT_EQ(info[16], platform::dtos(platform::bom(platform::today())) + "000000");
    EXPECT_EQ(info[18], "\"Administrator\"");
    // The documents of the period, by their numbers.
    const platform::Date od = platform::bom(platform::today()), to = platform::today();
    auto [headers, rates] = documents_of(l);
    db::WorkArea& n = area("naglowek");
    int in_period = 0;
    for (const char* odn : {"1", "3", "5"}) {
        stand_on(odn);
        const platform::Date d = db::field_value(n, "data_dok").date();
        const std::string nr =
            std::string("\"").append(platform::alltrim(db::field_text(n, "nr_dowodu"))) + "\"";
        if (d < od || to < d) {
            EXPECT_FALSE(headers.count(nr)) << nr << " outside the period";
            continue;
        }
        ++in_period;
        ASSERT_TRUE(headers.count(nr)) << nr;
        const std::vector<std::string>& h = headers[nr];
        const double net = db::field_num(n, "wartosc"), vat = db::field_num(n, "kw_podatku");
        EXPECT_EQ(h[27], amount4(net));
        EXPECT_EQ(h[28], amount4(vat));
        EXPECT_EQ(h[29], amount4(net + vat));
        EXPECT_EQ(h[46], "\"PLN\"");
        EXPECT_EQ(h[47], "1.0000");
        // A domestic customer: its postal code in print, the country code PL and the mark 0.
        EXPECT_EQ(h[15].find("--"), std::string::npos) << h[15];
        EXPECT_EQ(h[60], "\"PL\"");
        EXPECT_EQ(h[61], "0");
        EXPECT_EQ(h[21], platform::dtos(d) + "000000");
        double rn = 0, rv = 0;
        for (const auto& r : rates[nr]) {
            rn += platform::read_number(r[2]);
            rv += platform::read_number(r[3]);
        }
        if (std::string(odn) == "5") {
            // The value correction: the corrected invoice named, the rate sums the header's,
            // negative as they are.
            EXPECT_EQ(h[0], "\"KFS\"");
            EXPECT_LT(net, 0);
            EXPECT_NEAR(rn, net, 0.00005);
            EXPECT_NEAR(rv, vat, 0.00005);
            stand_on("1");
            EXPECT_EQ(
                h[7],
                std::string("\"").append(platform::alltrim(db::field_text(n, "nr_dowodu"))) + "\"");
            EXPECT_EQ(h[8], platform::dtos(db::field_value(n, "data_dok").date()) + "000000");
        } else {
            EXPECT_EQ(h[0], "\"FS\"");
            EXPECT_EQ(h[7], "");
            EXPECT_NEAR(rn, net, 0.00005);
            EXPECT_NEAR(rv, vat, 0.00005);
            EXPECT_EQ(h[24], std::to_string(rates[nr].size()));
        }
    }
    ASSERT_GT(in_period, 0);
    // The closing sections: one contractor, the marks and the KSeF number of invoice 3.
    auto section = [&l](const std::string& name) { return section_of(l, name); };
    const auto knt = section("KONTRAHENCI");
    ASSERT_EQ(knt.size(), 1u);
    EXPECT_EQ(knt[0].size(), 30u);
    stand_on("3");
    const std::string fs = "\"FS " + platform::alltrim(db::field_text(n, "nr_dowodu")) + "\"";
    bool marks = false;
    for (const auto& r : section("DOKUMENTYZNACZNIKIJPKVAT")) {
        EXPECT_EQ(r.size(), 29u);
        if (r[0] != fs) continue;
        marks = true;
        EXPECT_EQ(r[15], "1");  // GTU_01
        EXPECT_EQ(r[20], "1");  // GTU_06
        EXPECT_EQ(r[16], "0");
    }
    EXPECT_TRUE(marks);
    bool ksef = false;
    for (const auto& r : section("DOKUMENTYKSEF")) {
        ASSERT_EQ(r.size(), 5u);
        if (r[0] != fs) continue;
        ksef = true;
        EXPECT_EQ(r[1], "\"5260250995-20261228-0A1B2C-3D\"");
        EXPECT_EQ(r[2], "0");
        EXPECT_EQ(r[3], "20261228000000");
        EXPECT_EQ(r[4], "");
    }
    EXPECT_TRUE(ksef);
    // The run's work tables are gone; the log stays beside the file.
    EXPECT_FALSE(db::areas().find("knt_tmp"));
    EXPECT_TRUE(stdfs::exists(out + "/ERR_EDI.TXT"));
}

// A sale without a customer (a receipt, a customerless invoice) cannot be written: the run's end
// message counts it and says why, beside the log entry; the other documents go out.
TEST_F(EdiRun, TheEndMessageCountsTheDocumentsLeftOutForWantOfACustomer) {
    only_in_period({"1", "3"});
    stand_on("3");
    put("naglowek", "kontrahent", Value(""));
    const std::string nr3 = platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    std::string screen;
    const std::string text = run(&screen);
    ASSERT_FALSE(text.empty()) << screen;
    auto [headers, rates] = documents_of(lines_of_file(text));
    const auto quoted = [](const std::string& t) {
        std::string q = "\"";
        q += t;
        q += '"';
        return q;
    };
    EXPECT_FALSE(headers.count(quoted(nr3)));
    stand_on("1");
    const std::string nr1 = platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    EXPECT_TRUE(headers.count(quoted(nr1)));
    EXPECT_NE(screen.find("zakończony."), std::string::npos) << screen;
    EXPECT_NE(screen.find("Pominięto dokumenty bez kontrahenta w bazie KONTRAHE.dbf: 1"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Opis w pliku ERR_EDI.TXT."), std::string::npos) << screen;
    const std::string log = read(out + "/ERR_EDI.TXT");
    EXPECT_NE(log.find(nr3), std::string::npos);
    EXPECT_NE(log.find("Nie znaleziono kontrahenta w bazie KONTRAHE.dbf"), std::string::npos);
}

// A run that wrote every chosen document ends with the plain message.
// Two runs in one call over the same documents: the second run's end message counts the
// document it left out once, as the first one does, not the first run's again.
TEST_F(EdiRun, EachRunsEndMessageCountsItsOwnLeftOutDocuments) {
    only_in_period({"1", "3"});
    stand_on("3");
    put("naglowek", "kontrahent", Value(""));
    platform::tk::pikedycja(false);
    db::areas().select_area(area("naglowek").number());
    std::string first, second;
    keys().key(platform::term::K_F10).key('T').keys({13, 13, 13});
    keys().action([&] { first = platform::term::screen_text(); }).key('N');
    keys().pause().key(platform::term::K_F10).key('T').keys({13, 13, 13});
    keys().action([&] { second = platform::term::screen_text(); }).key('N');
    keys().pause().key(platform::term::K_ESC);
    exchange::doki2edi();
    EXPECT_EQ(keys().pending(), 0u);
    const std::string said = "Pominięto dokumenty bez kontrahenta w bazie KONTRAHE.dbf: 1";
    EXPECT_NE(first.find(said), std::string::npos) << first;
    EXPECT_NE(second.find(said), std::string::npos) << second;
}

TEST_F(EdiRun, AWholeRunsEndMessageNamesNoLeftOutDocuments) {
    only_in_period({"1"});
    std::string screen;
    ASSERT_FALSE(run(&screen).empty()) << screen;
    EXPECT_NE(screen.find("zakończony."), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Pominięto"), std::string::npos) << screen;
}

// A customer's return: its lines hold the returned amounts, its header their sum negated; the
// rate lines give the header's totals with their sign.
TEST_F(EdiRun, AReturnsRateLinesCarryTheSignOfItsTotals) {
    as_return();
    const std::string text = run();
    ASSERT_FALSE(text.empty()) << platform::term::screen_text();
    auto [headers, rates] = documents_of(lines_of_file(text));
    stand_on("5");
    db::WorkArea& n = area("naglowek");
    const std::string nr =
        std::string("\"").append(platform::alltrim(db::field_text(n, "nr_dowodu"))) + "\"";
    ASSERT_TRUE(headers.count(nr)) << nr;
    EXPECT_EQ(headers[nr][0], "\"KFS\"");
    const double net = db::field_num(n, "wartosc"), vat = db::field_num(n, "kw_podatku");
    ASSERT_LT(net, 0);
    EXPECT_EQ(headers[nr][27], amount4(net));
    double rn = 0, rv = 0, rg = 0;
    for (const auto& r : rates[nr]) {
        rn += platform::read_number(r[2]);
        rv += platform::read_number(r[3]);
        rg += platform::read_number(r[4]);
        // The repeated columns are the first three.
        EXPECT_EQ(r[5], r[2]);
        EXPECT_EQ(r[6], r[3]);
        EXPECT_EQ(r[7], r[4]);
    }
    EXPECT_NEAR(rn, net, 0.00005);
    EXPECT_NEAR(rv, vat, 0.00005);
    EXPECT_NEAR(rg, net + vat, 0.00005);
}

// An advance chain the sales save made: the advance and the invoice paying the rest (closing
// the chain) each written at what it was paid, per rate 23 % 100.00 / 23.00 / 123.00 and 8 %
// 50.00 / 4.00 / 54.00, the header line their sums as the header keeps them, never the order's
// 354.00.
TEST_F(EdiRun, AnAdvanceAndTheInvoicePayingTheRestAreWrittenAtWhatEachWasPaid) {
    const auto [zal, fin] = save_advance_chain();
    const std::string text = run();
    ASSERT_FALSE(text.empty()) << platform::term::screen_text();
    auto [headers, rates] = documents_of(lines_of_file(text));
    db::WorkArea& n = area("naglowek");
    for (const std::string& odn : {zal, fin}) {
        stand_on(odn);
        const std::string nr =
            std::string("\"").append(platform::alltrim(db::field_text(n, "nr_dowodu"))) + "\"";
        SCOPED_TRACE(nr);
        ASSERT_TRUE(headers.count(nr)) << nr;
        const std::vector<std::string>& h = headers[nr];
        EXPECT_EQ(h[0], "\"FS\"");
        EXPECT_NEAR(db::field_num(n, "wartosc"), 150.00, 1e-9);
        EXPECT_NEAR(db::field_num(n, "kw_podatku"), 27.00, 1e-9);
        EXPECT_EQ(h[27], amount4(150.00));
        EXPECT_EQ(h[28], amount4(27.00));
        EXPECT_EQ(h[29], amount4(177.00));
        std::map<std::string, std::array<double, 3>> by_gross;
        for (const auto& r : rates[nr])
            by_gross[r[4]] = {platform::read_number(r[2]), platform::read_number(r[3]),
                              platform::read_number(r[4])};
        ASSERT_EQ(by_gross.size(), 2u);
        const std::array<double, 3> s23 = {100.00, 23.00, 123.00}, s8 = {50.00, 4.00, 54.00};
        EXPECT_EQ(by_gross[amount4(123.00)], s23);
        EXPECT_EQ(by_gross[amount4(54.00)], s8);
    }
}

// The transaction kind of the header: by the export flag and the kind's register.
TEST_F(EdiRun, TheTransactionKindByTheRegisterAndTheExportFlag) {
    db::WorkArea& k = area("dokument");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("00011Fa ")));
    stand_on("1");
    const struct {
        const char* rodz_ewid;
        bool eksport;
        const char* want;
    } cases[] = {{"FV", false, "0"}, {"ZV", false, "0"}, {"FV", true, "1"},  {"EX", false, "1"},
                 {"IM", false, "1"}, {"WD", false, "2"}, {"WN", false, "2"}, {"WT", false, "2"},
                 {"IS", false, "4"}, {"IU", false, "4"}, {"  ", false, "0"}, {"RN", false, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rodz_ewid) + (c.eksport ? " export" : ""));
        put("dokument", "rodz_ewid", Value(c.rodz_ewid));
        put("naglowek", "eksport", Value(c.eksport));
        EXPECT_EQ(exchange::rodz_trans(), c.want);
    }
    // The run writes it into each document's header line, after the export flag: an exported
    // invoice 1, a domestic one 0.
    put("dokument", "rodz_ewid", Value("FV"));
    for (const auto& [odn, eksport] : {std::pair{"1", true}, std::pair{"3", false}}) {
        stand_on(odn);
        put("naglowek", "eksport", Value(eksport));
        put("naglowek", "data_dok", Value(platform::today()));
    }
    const std::string text = run();
    ASSERT_FALSE(text.empty()) << platform::term::screen_text();
    auto [headers, rates] = documents_of(lines_of_file(text));
    for (const auto& [odn, flag, want] : {std::tuple{"1", "1", "1"}, std::tuple{"3", "0", "0"}}) {
        stand_on(odn);
        const std::string nr = std::string("\"").append(platform::alltrim(
                                   db::field_text(area("naglowek"), "nr_dowodu"))) +
                               "\"";
        ASSERT_TRUE(headers.count(nr)) << nr;
        EXPECT_EQ(headers[nr][53], flag) << nr;
        EXPECT_EQ(headers[nr][54], want) << nr;
    }
}

TEST(EdiCodes, ValueForms) {
    EXPECT_EQ(exchange::edi_kwota(1234.5), "1234.5000");
    EXPECT_EQ(exchange::edi_kwota(-2), "-2.0000");
    EXPECT_EQ(exchange::edi_kwota(0), "0.0000");
    EXPECT_EQ(exchange::edi_data(platform::Date{}), "");
    EXPECT_EQ(exchange::edi_data(platform::make_date(2024, 1, 31)), "20240131000000");
}

// A purchase invoice (its kind a purchase one, its outside document of a VAT-register kind):
// code FZ with the outside document named by its symbol and number, the purchase mark 4, and
// of the JPK_V7 marks only the document type (the goods groups are a sale's).
TEST_F(EdiRun, APurchaseInvoiceIsWrittenAsFz) {
    db::WorkArea& k = area("dokument");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("00011Fa ")));
    put("dokument", "oper_kier", Value("z"));
    stand_on("3");
    put("naglowek", "dok_obcego", Value("Fo "));
    put("naglowek", "nr_obcego", Value("F/123"));
    put("naglowek", "oz_dow_dok", Value("RO|"));
    put("naglowek", "oz_tow_gtu", Value("01|"));
    const std::string nr =
        std::string("\"").append(platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"))) +
        "\"";
    const std::vector<std::string> l = lines_of_file(run());
    bool header = false;
    for (size_t i = 0; i + 1 < l.size(); ++i) {
        const std::vector<std::string> f = split(l[i + 1]);
        if (l[i] != "[NAGLOWEK]" || f.size() != 62 || f[6] != nr) continue;
        header = true;
        EXPECT_EQ(f[0], "\"FZ\"");
        EXPECT_EQ(f[4], "\"Fo F/123\"");
        EXPECT_EQ(f[40], "4");
    }
    EXPECT_TRUE(header);
    bool marks = false;
    for (size_t i = 0; i + 4 < l.size(); ++i)
        if (l[i + 1] == "\"DOKUMENTYZNACZNIKIJPKVAT\"")
            for (size_t j = i + 4; j < l.size() && !l[j].empty(); ++j) {
                const std::vector<std::string> r = split(l[j]);
                if (r[0] != "\"FZ " + nr.substr(1)) continue;
                marks = true;
                EXPECT_EQ(r[15], "0");  // no goods group on a purchase
                EXPECT_EQ(r[28], "1");  // RO
            }
    EXPECT_TRUE(marks);
}

// An invoice in euro: its złoty amounts as stored, with its currency and the rate it was made
// at (the average rate 4.229 of its rate record), and its VAT per rate the sum of its stored
// lines, adding up to the header's VAT.
TEST_F(EdiRun, AEuroInvoiceIsWrittenInItsStoredZlotyAmountsWithItsCurrencyAndRate) {
    const std::string odn = save_euro_invoice();
    const std::string text = run();
    ASSERT_FALSE(text.empty()) << platform::term::screen_text();
    auto [headers, rates] = documents_of(lines_of_file(text));
    stand_on(odn);
    db::WorkArea& n = area("naglowek");
    ASSERT_EQ(platform::alltrim(db::field_text(n, "waluta")), "EUR");
    const std::string nr =
        std::string("\"").append(platform::alltrim(db::field_text(n, "nr_dowodu"))) + "\"";
    ASSERT_TRUE(headers.count(nr)) << nr;
    const std::vector<std::string>& h = headers[nr];
    const double net = db::field_num(n, "wartosc"), vat = db::field_num(n, "kw_podatku");
    EXPECT_EQ(h[27], amount4(net));
    EXPECT_EQ(h[28], amount4(vat));
    EXPECT_EQ(h[46], "\"EUR\"");
    EXPECT_EQ(h[47], "4.2290");
    std::map<std::string, std::array<double, 2>> lines = line_sums(odn);
    ASSERT_EQ(rates[nr].size(), 2u);
    double rv = 0;
    for (const auto& r : rates[nr]) {
        const std::string symbol = platform::read_number(r[1]) == 23 ? "S" : "T";
        EXPECT_EQ(r[2], amount4(lines[symbol][0])) << symbol;
        EXPECT_EQ(r[3], amount4(lines[symbol][1])) << symbol;
        rv += platform::read_number(r[3]);
    }
    EXPECT_NEAR(rv, vat, 0.00005);
}

// The EDI++ code of a document by its kind: the rows tried in order, the first that holds
// giving the code; a warehouse receipt is a purchase invoice only through its linked outside
// document of a VAT-register kind, and the kind's table is left on the exported kind.
TEST_F(EdiRun, TheDocumentCodeByTheKind) {
    db::WorkArea& k = area("dokument");
    k.set_order(1);
    // The linked kind: a value correction made a supplier's invoice kind of stock effect 5.
    ASSERT_TRUE(k.seek(Value("00011Kv ")));
    put("dokument", "magazyn", Value("5"));
    put("dokument", "rodz_ewid", Value("ZV"));
    ASSERT_TRUE(k.seek(Value("00011Fa ")));
    const uint32_t fa = k.recno();
    stand_on("3");
    const struct {
        const char *kier, *mag, *vat, *fisk, *rodz, *obcy, *want;
    } cases[] = {
        {"z", "3", "0", "0", "  ", "   ", ""},     // receipt, no outside document
        {"z", "3", "0", "0", "  ", "Kv ", "FZ"},   // its outside document a VAT-register kind
        {"z", "3", "0", "0", "  ", "Qq ", ""},     // a kind that does not exist
        {"z", "3", "0", "0", "  ", "Fa ", ""},     // a kind of stock effect 3
        {"z", "5", "1", "0", "ZV", "   ", "KFZ"},  // purchase correction
        {"z", "4", "0", "0", "  ", "   ", "KFZ"},  // return to the supplier
        {"z", "5", "0", "0", "ZV", "   ", ""},     //
        {"s", "3", "0", "0", "FV", "   ", "FS"},   //
        {"s", "3", "0", "1", "FV", "   ", "PA"},   // fiscal with a register kind: a receipt
        {"s", "3", "0", "0", "  ", "   ", "WZ"},   //
        {"s", "4", "1", "1", "FV", "   ", "KFS"},  // row 6 before row 7
        {"s", "3", "1", "0", "FV", "   ", "KFS"},  //
        {"s", "4", "0", "1", "  ", "   ", "ZW"},   //
        {"s", "4", "0", "0", "  ", "   ", ""},     //
        {"z", "1", "0", "0", "  ", "   ", "PW"},   //
        {"s", "1", "0", "0", "  ", "   ", "RW"},   //
        {"s", "5", "1", "0", "FV", "   ", ""},     //
        {"i", "1", "0", "0", "  ", "   ", ""},     //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kier) + c.mag + c.vat + c.fisk + " [" + c.rodz + "] [" + c.obcy +
                     "]");
        k.go_to(fa);
        put("dokument", "oper_kier", Value(c.kier));
        put("dokument", "magazyn", Value(c.mag));
        put("dokument", "vat", Value(c.vat));
        put("dokument", "fiskalny", Value(c.fisk));
        put("dokument", "rodz_ewid", Value(c.rodz));
        put("naglowek", "dok_obcego", Value(c.obcy));
        EXPECT_EQ(exchange::edi_typdok(), c.want);
        EXPECT_EQ(k.recno(), fa);
        EXPECT_EQ(k.order_number(), 1);
    }
}

// The corrected document of a purchase correction: the supplier's document by its number,
// with its kind symbol in front when the setting asks for it, and its date.
TEST_F(EdiRun, APurchaseCorrectionNamesTheCorrectedSupplierDocument) {
    db::WorkArea& k = area("dokument");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("00011Fa ")));
    put("dokument", "oper_kier", Value("z"));
    stand_on("3");
    put("naglowek", "kzp_data", Value(platform::make_date(2026, 3, 4)));
    const struct {
        const char* dokum;
        const char* numer;
        bool with_symbol;
        const char* want;
    } cases[] = {{"FZ ", " 12/2026 ", true, "FZ 12/2026"},
                 {"FZ ", " 12/2026 ", false, "12/2026"},
                 {"   ", " 12/2026 ", true, "12/2026"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        put("naglowek", "kzp_dokum", Value(c.dokum));
        put("naglowek", "kzp_numer", Value(c.numer));
        mv::declare_public("edi_nrfozdok") = Value(c.with_symbol);
        std::string nr = "x";
        platform::Date d;
        EXPECT_TRUE(exchange::daj_koryg(nr, d));
        EXPECT_EQ(nr, c.want);
        EXPECT_EQ(d, platform::make_date(2026, 3, 4));
    }
    mv::declare_public("edi_nrfozdok") = Value(true);
}

// The EDI++ symbol and percentage of the program's rates: the four special rates by code, the
// others by the integer part of their percentage.
TEST(EdiCodes, RateSymbolsAndPercentages) {
    platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
    const struct {
        const char* s;
        const char* sym;
        double proc;
    } cases[] = {{"B", "zw", -1}, {"J", "ex", -2}, {"P", "ue", -3}, {"K", "npo", -4},
                 {"S", "23", 23}, {"T", "8", 8},   {"O", "5", 5},   {"E", "0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(exchange::edi_stawka(c.s), c.sym);
        EXPECT_EQ(exchange::edi_proc(c.s), c.proc);
    }
    EXPECT_EQ(exchange::edi_kwota(exchange::edi_proc("B")), "-1.0000");
    EXPECT_EQ(exchange::edi_kwota(0.00005), "0.0001");
    EXPECT_EQ(exchange::edi_kwota(-1234567.5), "-1234567.5000");
}

// The marks and KSeF lines of two invoices: the procedure marks, goods groups and the first
// document type found by their positions; no KSeF number gives the mode of the marking (BFK in
// any letter case 3, another 2) with empty number and date; lines in ascending identifier order.
TEST_F(EdiRun, TheMarksAndKsefLinesByTheHeadersMarks) {
    only_in_period({"1", "3"});
    stand_on("3");
    put("naglowek", "oz_sw_mpp", Value("SW|MPP|IMP|"));
    put("naglowek", "oz_tow_gtu", Value("13|"));
    put("naglowek", "oz_dow_dok", Value("WEW|FP|"));
    put("naglowek", "nr_ksef", Value(""));
    put("naglowek", "znacz_ksef", Value("bfk"));
    const std::string id3 =
        "\"FS " + platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")) + "\"";
    stand_on("1");
    put("naglowek", "oz_sw_mpp", Value(""));
    put("naglowek", "oz_tow_gtu", Value(""));
    put("naglowek", "oz_dow_dok", Value(""));
    put("naglowek", "nr_ksef", Value(""));
    put("naglowek", "znacz_ksef", Value("OFF"));
    const std::string id1 =
        "\"FS " + platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")) + "\"";
    const std::vector<std::string> l = lines_of_file(run());
    auto section = [&l](const std::string& name) {
        std::vector<std::string> rows;
        for (size_t i = 0; i + 4 < l.size(); ++i)
            if (l[i] == "[NAGLOWEK]" && l[i + 1] == "\"" + name + "\"") {
                EXPECT_EQ(l[i + 2], "");
                EXPECT_EQ(l[i + 3], "[ZAWARTOSC]");
                for (size_t j = i + 4; j < l.size() && !l[j].empty(); ++j) rows.push_back(l[j]);
            }
        return rows;
    };
    std::string m3 = id3, m1 = id1;
    for (int pos = 1; pos <= 28; ++pos) {
        m3 += pos == 1 || pos == 13 || pos == 14 || pos == 27 ? ",1" : pos == 28 ? ",2" : ",0";
        m1 += ",0";
    }
    std::vector<std::string> marks = {m1, m3}, ksef = {id1 + ",,2,,", id3 + ",,3,,"};
    if (id3 < id1) {
        std::swap(marks[0], marks[1]);
        std::swap(ksef[0], ksef[1]);
    }
    EXPECT_EQ(section("DOKUMENTYZNACZNIKIJPKVAT"), marks);
    EXPECT_EQ(section("DOKUMENTYKSEF"), ksef);
}

// The header line's price basis, dates and packaging by the header: a gross-priced invoice 0,
// a net-priced one 1; the sale's date of payment into position 23 (its date of issue into 22);
// no packaging leaves both packaging amounts empty. A correction's marks are written as an
// invoice's.
TEST_F(EdiRun, TheHeaderLineFollowsThePriceBasisDatesAndPackaging) {
    only_in_period({"1", "3", "5"});
    stand_on("3");
    put("naglowek", "od_brutta", Value(true));
    put("naglowek", "data_wpl", Value(platform::make_date(2026, 12, 1)));
    put("naglowek", "data_plat", Value(platform::make_date(2027, 1, 15)));
    const std::string nr3 =
        std::string(1, '"')
            .append(platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")))
            .append(1, '"');
    stand_on("1");
    put("naglowek", "od_brutta", Value(false));
    const std::string nr1 =
        std::string(1, '"')
            .append(platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")))
            .append(1, '"');
    stand_on("5");
    put("naglowek", "oz_sw_mpp", Value("TP|"));
    put("naglowek", "oz_dow_dok", Value("MK|"));
    const std::string id5 =
        "\"KFS " + platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")) + "\"";
    const std::vector<std::string> l = lines_of_file(run());
    auto [headers, rates] = documents_of(l);
    ASSERT_TRUE(headers.count(nr3)) << nr3;
    ASSERT_TRUE(headers.count(nr1)) << nr1;
    const std::vector<std::string>& h3 = headers[nr3];
    EXPECT_EQ(h3[25], "0");
    EXPECT_EQ(h3[21], platform::dtos(platform::today()) + "000000");
    EXPECT_EQ(h3[22], "20261201000000");
    EXPECT_EQ(h3[23], "");
    EXPECT_EQ(h3[34], "20270115000000");
    const std::vector<std::string>& h1 = headers[nr1];
    EXPECT_EQ(h1[25], "1");
    for (const std::vector<std::string>* h : {&h3, &h1}) {
        EXPECT_EQ((*h)[44], "");
        EXPECT_EQ((*h)[45], "");
    }
    bool marks = false;
    for (const std::string& line : l) {
        const std::vector<std::string> f = split(line);
        if (line.rfind(id5 + ",", 0) != 0 || f.size() != 29) continue;  // not its marks line
        marks = true;
        for (size_t pos = 1; pos <= 28; ++pos) {
            EXPECT_EQ(f[pos], pos == 3 ? "1" : pos == 28 ? "4" : "0") << pos;
        }
    }
    EXPECT_TRUE(marks) << id5;
}

// An invoice with an exempt line: its rate line is the quoted "zw" with -1.0000, the line's net
// and no VAT, written though its VAT sum is 0.
TEST_F(EdiRun, AnExemptRateIsWrittenAsZw) {
    only_in_period({"3"});
    db::WorkArea& p = area("pozycje");
    p.set_order(0);
    double net = -1;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "3" &&
            db::field_text(p, "zaklad") == "1") {
            put("pozycje", "vat_symbol", Value("B"));
            put("pozycje", "kw_podatku", Value(0.0));
            net = db::field_num(p, "wartosc_p");
            break;
        }
    ASSERT_GT(net, 0);
    stand_on("3");
    const std::string nr =
        std::string(1, '"')
            .append(platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")))
            .append(1, '"');
    auto [headers, rates] = documents_of(lines_of_file(run()));
    ASSERT_TRUE(headers.count(nr)) << nr;
    bool zw = false;
    for (const auto& r : rates[nr]) {
        if (r[0] != "\"zw\"") continue;
        zw = true;
        EXPECT_EQ(r[1], "-1.0000");
        EXPECT_EQ(r[2], amount4(net));
        EXPECT_EQ(r[3], "0.0000");
        EXPECT_EQ(r[4], amount4(net));
    }
    EXPECT_TRUE(zw);
    EXPECT_EQ(headers[nr][24], std::to_string(rates[nr].size()));
}

// The branch's EU VAT number in the info line: none for a domestic branch (its country code PL),
// the number and the mark 1 for a foreign one.
TEST_F(EdiRun, TheInfoLineNamesTheEuNumberOfAForeignBranchOnly) {
    only_in_period({"1"});
    for (const auto& [nip, kod, ue, mark] :
         {std::tuple{"782-613-33-83", "\"PL\"", "", "0"},
          std::tuple{"DE123456789", "\"DE\"", "\"DE123456789\"", "1"}}) {
        SCOPED_TRACE(nip);
        db::WorkArea& z = area("zaklad");
        ASSERT_TRUE(z.seek(Value(mv::text("p_przds") + mv::text("p_zkld"))));
        put("zaklad", "nip", Value(nip));
        clear_out();
        const std::vector<std::string> l = lines_of_file(run());
        ASSERT_GE(l.size(), 2u);
        const std::vector<std::string> info = split(l[1]);
        ASSERT_EQ(info.size(), 24u) << l[1];
        EXPECT_EQ(info[21], kod);
        EXPECT_EQ(info[22], ue);
        EXPECT_EQ(info[23], mark);
    }
}

// The contractor line's tax number, its country, country code and EU flag: a domestic number
// (with or without "PL") marks no EU contractor, a number of another member state does, one of
// a country outside the EU does not; no number, no flag.
TEST_F(EdiRun, TheContractorsEuFlagOnlyForAnotherMemberStatesNumber) {
    only_in_period({"1"});
    stand_on("1");
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(
        k.seek(Value(mv::text("p_przds") + db::field_text(area("naglowek"), "kontrahent"))));
    for (const auto& [nip, written, kraj, kod, mark] :
         {std::tuple{"782-613-33-83", "\"7826133383\"", "\"\"", "\"PL\"", "0"},
          std::tuple{"PL7826133383", "\"7826133383\"", "\"\"", "\"PL\"", "0"},
          std::tuple{"DE123456789", "\"DE123456789\"", "\"Niemcy\"", "\"DE\"", "1"},
          std::tuple{"NO123456789", "\"NO123456789\"", "\"Norwegia\"", "\"NO\"", "0"},
          std::tuple{"", "\"\"", "\"\"", "\"\"", "0"}}) {
        SCOPED_TRACE(nip);
        put("kontrahe", "nip", Value(nip));
        clear_out();
        const std::vector<std::string> l = lines_of_file(run());
        std::vector<std::string> f;
        for (size_t i = 0; i + 4 < l.size(); ++i)
            if (l[i] == "[NAGLOWEK]" && l[i + 1] == "\"KONTRAHENCI\"") f = split(l[i + 4]);
        ASSERT_EQ(f.size(), 30u);
        EXPECT_EQ(f[7], written);
        EXPECT_EQ(f[27], kraj);
        EXPECT_EQ(f[28], kod);
        EXPECT_EQ(f[29], mark);
    }
}

// The contractor kind opening the contractor line comes from the customer's status as the
// register stores it (the number right-aligned in two characters): status 1 gives 1, status 2
// gives 2, any other status and an empty field give 0.
TEST_F(EdiRun, TheContractorKindByTheRegistersStoredStatus) {
    only_in_period({"1"});
    stand_on("1");
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(
        k.seek(Value(mv::text("p_przds") + db::field_text(area("naglowek"), "kontrahent"))));
    for (const auto& [stored, kind] :
         {std::pair{" 1", "1"}, std::pair{" 2", "2"}, std::pair{" 3", "0"}, std::pair{"10", "0"},
          std::pair{"", "0"}}) {
        SCOPED_TRACE(std::string("[") + stored + "]");
        put("kontrahe", "dostawca", Value(stored));
        clear_out();
        const std::vector<std::string> l = lines_of_file(run());
        const auto knt = section_of(l, "KONTRAHENCI");
        ASSERT_EQ(knt.size(), 1u);
        ASSERT_EQ(knt[0].size(), 30u);
        EXPECT_EQ(knt[0][0], kind);
    }
}

// The customer filled to every width its card stores: the contractor line and the header line
// carry its town, street with house and flat, telephones, e-mail, person, bank and account
// whole; the tax number of the contractor line is the header's, from the card. The name,
// shortened by the format to 40 characters, breaks at its last blank within them (place 33).
TEST_F(EdiRun, TheWidestCustomersValuesAreWrittenWhole) {
    only_in_period({"1"});
    const std::map<std::string, std::string> v = widest_customer("1");
    ASSERT_FALSE(v.empty());
    stand_on("1");
    const std::string nr =
        "\"" + platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")) + "\"";
    const std::vector<std::string> l = lines_of_file(run());
    auto q = [](const std::string& t) { return "\"" + platform::alltrim(t) + "\""; };
    const std::string street = v.at("ulica") + " " + v.at("nr_d") + "/" + v.at("nr_m");
    auto [headers, rates] = documents_of(l);
    ASSERT_TRUE(headers.count(nr)) << nr;
    const std::vector<std::string>& h = headers[nr];
    EXPECT_EQ(h[11], q(v.at("skrot")));
    EXPECT_EQ(h[14], q(v.at("miasto")));
    EXPECT_EQ(h[15], "\"00-950\"");
    EXPECT_EQ(h[16], q(street));
    EXPECT_EQ(h[20], q(v.at("miasto")));
    const auto knt = section_of(l, "KONTRAHENCI");
    ASSERT_EQ(knt.size(), 1u);
    const std::vector<std::string>& k = knt[0];
    ASSERT_EQ(k.size(), 30u);
    EXPECT_EQ(k[1], q(v.at("skrot")));
    EXPECT_EQ(k[2], q(v.at("nazwa").substr(0, 32)));
    EXPECT_EQ(k[4], q(v.at("miasto")));
    EXPECT_EQ(k[5], "\"00-950\"");
    EXPECT_EQ(k[6], q(street));
    EXPECT_EQ(k[7], h[17]);
    EXPECT_NE(k[7].find("5260250995"), std::string::npos) << k[7];
    EXPECT_EQ(k[8], q(v.at("regon")));
    EXPECT_EQ(k[9], q(v.at("tel")));
    EXPECT_EQ(k[10], q(v.at("fax")));
    EXPECT_EQ(k[11], q(v.at("telex")));
    EXPECT_EQ(k[12], q(v.at("email")));
    EXPECT_EQ(k[14], q(v.at("osoba")));
    EXPECT_EQ(k[25], q(v.at("bank")));
    EXPECT_EQ(k[26], q(v.at("konto")));
    EXPECT_EQ(k[28], "\"PL\"");
}

// The file has no escape for a double quote: every quoted field of the customer (town, street,
// e-mail, bank, account, names, person) has its quotes written as blanks, so the header line
// keeps its 62 fields and the contractor line its 30. The street `Os. "Pod Lipami, Zacisze"`
// with house 5 is written `Os.  Pod Lipami, Zacisze  5`.
TEST_F(EdiRun, DoubleQuotesOfTheCustomersTextsAreWrittenAsBlanks) {
    only_in_period({"1"});
    stand_on("1");
    const std::string nr =
        "\"" + platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")) + "\"";
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(
        k.seek(Value(mv::text("p_przds") + db::field_text(area("naglowek"), "kontrahent"))));
    for (const auto& [field, value] :
         {std::pair{"ulica", "Os. \"Pod Lipami, Zacisze\""}, std::pair{"nr_d", "5"},
          std::pair{"nr_m", ""}, std::pair{"miasto", "Nowa \"Wola\""},
          std::pair{"email", "\"biuro\"@firma.pl"}, std::pair{"bank", "Bank \"Polski\""},
          std::pair{"konto", "\"12\" 3456"}, std::pair{"osoba", "Jan \"Kowal\""},
          std::pair{"regon", "\"123\""}, std::pair{"tel", "\"22\" 123"}})
        put("kontrahe", field, Value(value));
    const std::vector<std::string> l = lines_of_file(run());
    auto [headers, rates] = documents_of(l);
    ASSERT_TRUE(headers.count(nr)) << nr;
    const std::vector<std::string>& h = headers[nr];
    EXPECT_EQ(h[14], "\"Nowa  Wola \"");
    EXPECT_EQ(h[16], "\"Os.  Pod Lipami, Zacisze  5\"");
    EXPECT_EQ(h[20], "\"Nowa  Wola \"");
    const auto knt = section_of(l, "KONTRAHENCI");
    ASSERT_EQ(knt.size(), 1u);
    const std::vector<std::string>& c = knt[0];
    ASSERT_EQ(c.size(), 30u);
    EXPECT_EQ(c[4], "\"Nowa  Wola \"");
    EXPECT_EQ(c[6], "\"Os.  Pod Lipami, Zacisze  5\"");
    EXPECT_EQ(c[8], "\" 123 \"");
    EXPECT_EQ(c[9], "\" 22  123\"");
    EXPECT_EQ(c[12], "\" biuro @firma.pl\"");
    EXPECT_EQ(c[14], "\"Jan  Kowal \"");
    EXPECT_EQ(c[25], "\"Bank  Polski \"");
    EXPECT_EQ(c[26], "\" 12  3456\"");
    for (const std::vector<std::string>& row : {h, c})
        for (const std::string& f : row)
            if (!f.empty() && f.front() == '"') {
                EXPECT_EQ(f.find('"', 1), f.size() - 1) << f;
            }
}

// A return to the supplier, its header -10.00 net and -2.30 VAT as the warehouse save stores
// it: its one rate line carries the header's sign in every column (net, VAT, gross -12.30, and
// the three repeated), and its header the stored totals.
TEST_F(EdiRun, AReturnToTheSupplierRateLineCarriesTheHeadersSign) {
    only_in_period({"1"});
    as_supplier_return("1");
    stand_on("1");
    const std::string nr =
        "\"" + platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")) + "\"";
    auto [headers, rates] = documents_of(lines_of_file(run()));
    ASSERT_TRUE(headers.count(nr)) << nr;
    const std::vector<std::string>& h = headers[nr];
    EXPECT_EQ(h[0], "\"KFZ\"");
    EXPECT_EQ(h[27], "-10.0000");
    EXPECT_EQ(h[28], "-2.3000");
    EXPECT_EQ(h[29], "-12.3000");
    EXPECT_EQ(h[24], "1");
    ASSERT_EQ(rates[nr].size(), 1u);
    const std::vector<std::string>& r = rates[nr][0];
    EXPECT_EQ(r[0], "\"23\"");
    EXPECT_EQ(r[1], "23.0000");
    const char* want[6] = {"-10.0000", "-2.3000", "-12.3000", "-10.0000", "-2.3000", "-12.3000"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r[2 + i], want[i]) << "column " << 3 + i;
    }
}

// Returnable packaging in the header's fields 45 and 46: 2 crates at 1.00 net and 23 % (2.46
// gross) issued on a sale go to field 45; taken back on a customer's return (stock effect "4",
// the value negated) go to field 46 as 2.46, the sign reversed; the other field stays empty.
TEST_F(EdiRun, PackagingIssuedAndTakenBackByItsSign) {
    only_in_period({"1", "5"});
    as_return("5");
    for (const char* odn : {"1", "5"}) {
        stand_on(odn);
        put("naglowek", "od_brutta", Value(false));
        add_packaging(odn, 2);
    }
    std::map<std::string, std::string> nr;
    for (const char* odn : {"1", "5"}) {
        stand_on(odn);
        nr[odn] = "\"" + platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")) + "\"";
    }
    auto [headers, rates] = documents_of(lines_of_file(run()));
    const struct {
        const char* odn;
        const char* code;
        const char* f45;
        const char* f46;
    } cases[] = {{"1", "\"FS\"", "2.4600", ""}, {"5", "\"KFS\"", "", "2.4600"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.odn);
        ASSERT_TRUE(headers.count(nr[c.odn])) << nr[c.odn];
        const std::vector<std::string>& h = headers[nr[c.odn]];
        EXPECT_EQ(h[0], c.code);
        EXPECT_EQ(h[44], c.f45);
        EXPECT_EQ(h[45], c.f46);
    }
}

// The documents of the warehouse save and the euro correction: an internal issue (3 of each of
// two goods) and an internal receipt (4 of each) are written as RW and PW with the value the
// warehouse save stored, positive as the format keeps an internal document, and no rate lines;
// the euro value correction is a KFS naming the euro invoice, its totals the header's, negative
// as a lowering correction is, each rate line its rate's difference in euro turned at 4.229 as
// the save turned the header's totals (23 %: -1.00 / -0.23 EUR, -4.23 / -0.97 zł; 8 %: -1.00 /
// -0.08 EUR, -4.23 / -0.34 zł), adding up to the header (-8.46 / -1.31), not the stored złoty
// lines' differences (-4.22 / -0.98, -4.23 / -0.34), which miss it by a grosz.
TEST_F(EdiRun, InternalDocumentsAndAEuroCorrectionKeepTheirValuesAndSigns) {
    only_in_period({});
    const std::string ww = save_internal("1", 3), pw = save_internal("3", 4);
    const std::string fw = save_euro_invoice(), kw = save_euro_correction(fw);
    db::WorkArea& n = area("naglowek");
    auto number = [&](const std::string& odn) {
        stand_on(odn);
        return "\"" + platform::alltrim(db::field_text(n, "nr_dowodu")) + "\"";
    };
    const std::string nr_ww = number(ww), nr_pw = number(pw), nr_fw = number(fw),
                      nr_kw = number(kw);
    auto [headers, rates] = documents_of(lines_of_file(run()));
    for (const auto& [odn, nr, code, qty] :
         {std::tuple{ww, nr_ww, "\"RW\"", 3.0}, std::tuple{pw, nr_pw, "\"PW\"", 4.0}}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(headers.count(nr)) << nr;
        stand_on(odn);
        const double net = db::field_num(n, "wartosc");
        double lines = 0;
        for (const auto& l : lines_of(odn)) {
            EXPECT_EQ(l[0], qty);
            lines += l[1];
        }
        EXPECT_GT(net, 0);
        EXPECT_NEAR(net, lines, 0.005);
        const std::vector<std::string>& h = headers[nr];
        EXPECT_EQ(h[0], code);
        EXPECT_EQ(h[27], amount4(net));
        EXPECT_EQ(h[24], "0");
        EXPECT_TRUE(rates[nr].empty());
    }
    ASSERT_TRUE(headers.count(nr_kw)) << nr_kw;
    stand_on(kw);
    const double net = db::field_num(n, "wartosc"), vat = db::field_num(n, "kw_podatku");
    EXPECT_LT(net, 0);
    EXPECT_LT(vat, 0);
    const std::vector<std::string>& h = headers[nr_kw];
    EXPECT_EQ(h[0], "\"KFS\"");
    EXPECT_EQ(h[7], nr_fw);
    EXPECT_EQ(h[27], amount4(net));
    EXPECT_EQ(h[28], amount4(vat));
    EXPECT_EQ(h[29], amount4(net + vat));
    EXPECT_EQ(h[46], "\"EUR\"");
    EXPECT_EQ(h[27], "-8.4600");
    EXPECT_EQ(h[28], "-1.3100");
    ASSERT_EQ(rates[nr_kw].size(), 2u);
    const std::map<std::string, std::array<const char*, 3>> want = {
        {"\"23\"", {"-4.2300", "-0.9700", "-5.2000"}},
        {"\"8\"", {"-4.2300", "-0.3400", "-4.5700"}}};
    double rn = 0, rv = 0;
    for (const auto& r : rates[nr_kw]) {
        ASSERT_TRUE(want.count(r[0])) << r[0];
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r[2 + i], want.at(r[0])[i]) << r[0] << " column " << 3 + i;
        }
        rn += platform::read_number(r[2]);
        rv += platform::read_number(r[3]);
    }
    EXPECT_NEAR(rn, net, 0.00005);
    EXPECT_NEAR(rv, vat, 0.00005);
}

// A move between warehouses and a stocktaking the program's own saves made: the move's issuing
// half out of warehouse 1 is an RW, its receiving half into warehouse 2 a PW, each of the value
// the save stored (3 of each goods at its lot's price, the same on both halves), positive, no
// rate lines, no contractor; the stocktaking, with its difference items of +2 and -1, is a kind
// EDI++ has no code for and is not in the file.
TEST_F(EdiRun, AMoveIsAnRwAndAPwOfItsValueAndAStocktakingIsLeftOut) {
    only_in_period({});
    const auto [ww, pw] = save_move(3);
    std::vector<std::pair<std::string, double>> counted;
    const std::string in = save_stocktaking(2, 1, &counted);
    db::WorkArea& n = area("naglowek");
    auto number = [&](const std::string& odn) {
        stand_on(odn);
        return "\"" + platform::alltrim(db::field_text(n, "nr_dowodu")) + "\"";
    };
    const std::string nr_ww = number(ww), nr_pw = number(pw), nr_in = number(in);
    ASSERT_EQ(db::field_text(n, "dokument"), "In ");
    // The move's value by hand: 3 of each goods at its lot's price.
    double value = 0;
    for (const auto& l : lines_of(ww)) {
        EXPECT_EQ(l[0], 3);
        value += l[1];
    }
    ASSERT_GT(value, 0);
    const std::string text = run();
    auto [headers, rates] = documents_of(lines_of_file(text));
    for (const auto& [odn, nr, code] :
         {std::tuple{ww, nr_ww, "\"RW\""}, std::tuple{pw, nr_pw, "\"PW\""}}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(headers.count(nr)) << nr;
        stand_on(odn);
        EXPECT_NEAR(db::field_num(n, "wartosc"), value, 0.005);
        const std::vector<std::string>& h = headers[nr];
        EXPECT_EQ(h[0], code);
        EXPECT_EQ(h[27], amount4(value));
        EXPECT_EQ(h[29], amount4(value + db::field_num(n, "kw_podatku")));
        for (size_t i = 11; i <= 17; ++i) EXPECT_EQ(h[i], "") << "position " << i + 1;
        EXPECT_EQ(h[24], "0");
        EXPECT_TRUE(rates[nr].empty());
    }
    EXPECT_EQ(headers.count(nr_in), 0u);
    EXPECT_EQ(text.find(nr_in), std::string::npos);
    EXPECT_EQ(headers.size(), 2u);
}

// The internal documents and the euro correction at the widest values: an internal receipt as
// wide as its header's value field (2 lines of 4 999 999 at 999.99, 9 999 898 000.02, VAT
// 1 149 976 540.00 each line's 23 %) is written whole with its 4 decimals; the euro correction
// whose customer's card is filled to every width carries the customer whole in its header.
TEST_F(EdiRun, TheWidestInternalReceiptAndEuroCorrectionAreWrittenWhole) {
    only_in_period({});
    const std::string pw = save_internal("3", 4999999, 999.99);
    ASSERT_EQ(keys().pending(), 0u);
    const std::string fw = save_euro_invoice(), kw = save_euro_correction(fw);
    const std::map<std::string, std::string> v = widest_customer(kw);
    ASSERT_FALSE(v.empty());
    db::WorkArea& n = area("naglowek");
    auto number = [&](const std::string& odn) {
        stand_on(odn);
        return "\"" + platform::alltrim(db::field_text(n, "nr_dowodu")) + "\"";
    };
    const std::string nr_pw = number(pw), nr_kw = number(kw);
    stand_on(pw);
    ASSERT_NEAR(db::field_num(n, "wartosc"), 9999898000.02, 1e-5);
    const double vat = db::field_num(n, "kw_podatku");
    EXPECT_EQ(vat, 0);  // an internal document's header holds no VAT
    std::string end;
    const std::string text = run(&end);
    const std::vector<std::string> l = lines_of_file(text);
    auto [headers, rates] = documents_of(l);
    ASSERT_TRUE(headers.count(nr_pw)) << nr_pw << "\n" << end << "\n" << text;
    EXPECT_EQ(headers[nr_pw][0], "\"PW\"");
    EXPECT_EQ(headers[nr_pw][27], "9999898000.0200");
    EXPECT_EQ(headers[nr_pw][28], "0.0000");
    EXPECT_EQ(headers[nr_pw][29], "9999898000.0200");
    ASSERT_TRUE(headers.count(nr_kw)) << nr_kw;
    const std::vector<std::string>& h = headers[nr_kw];
    auto q = [](const std::string& t) { return "\"" + platform::alltrim(t) + "\""; };
    EXPECT_EQ(h[0], "\"KFS\"");
    EXPECT_EQ(h[11], q(v.at("skrot")));
    EXPECT_EQ(h[14], q(v.at("miasto")));
    EXPECT_EQ(h[16], q(v.at("ulica") + " " + v.at("nr_d") + "/" + v.at("nr_m")));
    EXPECT_EQ(h[27], "-8.4600");
    EXPECT_EQ(h[28], "-1.3100");
    const auto knt = section_of(l, "KONTRAHENCI");
    ASSERT_EQ(knt.size(), 1u);
    EXPECT_EQ(knt[0][9], q(v.at("tel")));
    EXPECT_EQ(knt[0][12], q(v.at("email")));
    EXPECT_EQ(knt[0][26], q(v.at("konto")));
}

// The demo's invoice at 8 % made as wide as its header's fields hold: its first line
// 9 999 999 711.53 net and 799 999 976.92 VAT beside the second's 288.46 / 23.08 make
// 9 999 999 999.99 net, 800 000 000.00 VAT and 10 799 999 999.99 gross, written whole with their
// four decimals in the header and in the rate line.
TEST_F(EdiRun, AnInvoiceAsWideAsItsHeaderIsWrittenWholeInItsRateLine) {
    only_in_period({"3"});
    db::WorkArea& p = area("pozycje");
    p.set_order(0);
    int changed = 0;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (platform::alltrim(db::field_text(p, "odnosnik")) == "3" &&
            platform::alltrim(db::field_text(p, "nr_poz")) == "1") {
            put("pozycje", "wartosc_p", Value(9999999711.53));
            put("pozycje", "kw_podatku", Value(799999976.92));
            ++changed;
        }
    ASSERT_EQ(changed, 1);
    const auto sums = line_sums("3");
    ASSERT_EQ(sums.size(), 1u);
    ASSERT_NEAR(sums.begin()->second[0], 9999999999.99, 1e-5);
    ASSERT_NEAR(sums.begin()->second[1], 800000000.00, 1e-5);
    stand_on("3");
    put("naglowek", "wartosc", Value(9999999999.99));
    put("naglowek", "kw_podatku", Value(800000000.00));
    const std::string nr =
        "\"" + platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu")) + "\"";
    auto [headers, rates] = documents_of(lines_of_file(run()));
    ASSERT_TRUE(headers.count(nr)) << nr;
    const std::vector<std::string>& h = headers[nr];
    EXPECT_EQ(h[27], "9999999999.9900");
    EXPECT_EQ(h[28], "800000000.0000");
    EXPECT_EQ(h[29], "10799999999.9900");
    ASSERT_EQ(rates[nr].size(), 1u);
    const std::vector<std::string>& r = rates[nr][0];
    EXPECT_EQ(r[0], "\"8\"");
    const char* want[6] = {"9999999999.9900", "800000000.0000", "10799999999.9900",
                           "9999999999.9900", "800000000.0000", "10799999999.9900"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r[2 + i], want[i]) << "column " << 3 + i;
    }
}

// The euro invoice and its correction at 10^8 times their amounts: the correction's złoty net,
// -845 800 000.00, fills its header's 13 places; its KFS header and rate lines are whole, each
// rate its difference in euro turned at 4.229 (23 %: -100 000 000.00 / -23 000 000.00 EUR,
// -422 900 000.00 / -97 267 000.00 zł; 8 %: -100 000 000.00 / -8 000 000.00 EUR,
// -422 900 000.00 / -33 832 000.00 zł), adding up to the header (-845 800 000.00 /
// -131 099 000.00), negative as a lowering correction is.
TEST_F(EdiRun, AEuroCorrectionAsWideAsItsHeaderIsWrittenWhole) {
    only_in_period({});
    const std::string fw = save_euro("", 1e8), kw = save_euro(fw, 1e8);
    stand_on(kw);
    db::WorkArea& n = area("naglowek");
    ASSERT_NEAR(db::field_num(n, "wartosc"), -845800000.00, 1e-5);
    ASSERT_NEAR(db::field_num(n, "kw_podatku"), -131099000.00, 1e-5);
    const std::string nr = "\"" + platform::alltrim(db::field_text(n, "nr_dowodu")) + "\"";
    auto [headers, rates] = documents_of(lines_of_file(run()));
    ASSERT_TRUE(headers.count(nr)) << nr;
    const std::vector<std::string>& h = headers[nr];
    EXPECT_EQ(h[0], "\"KFS\"");
    EXPECT_EQ(h[27], "-845800000.0000");
    EXPECT_EQ(h[28], "-131099000.0000");
    EXPECT_EQ(h[29], "-976899000.0000");
    ASSERT_EQ(rates[nr].size(), 2u);
    const std::map<std::string, std::array<const char*, 3>> want = {
        {"\"23\"", {"-422900000.0000", "-97267000.0000", "-520167000.0000"}},
        {"\"8\"", {"-422900000.0000", "-33832000.0000", "-456732000.0000"}}};
    for (const auto& r : rates[nr]) {
        ASSERT_TRUE(want.count(r[0])) << r[0];
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r[2 + i], want.at(r[0])[i]) << r[0] << " column " << 3 + i;
        }
    }
}

namespace {

// The file events of a run: the files forced, renamed and the folders forced, in order.
std::vector<std::string>* g_run_events = nullptr;

void note_run_event(const platform::fileio::FileEvent& e) {
    using K = platform::fileio::FileEvent::Kind;
    if (!g_run_events) return;
    if (e.kind == K::Sync) {
        // The file a descriptor stands for, as the system names it now.
        char buf[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(e.fd);
        const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
        if (n > 0) g_run_events->push_back("sync " + std::string(buf, static_cast<size_t>(n)));
    }
    if (e.kind == K::Rename && e.path && e.to)
        g_run_events->push_back("rename " + *e.path + " " + *e.to);
    if (e.kind == K::SyncFolder && e.path) g_run_events->push_back("folder " + *e.path);
}

}  // namespace

// The run's file is on the disk before it takes its name, and the name with its folder before
// the run ends: a loss of power after the run's end message finds the file whole.
TEST_F(EdiRun, TheRunsFileIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    std::vector<std::string> events;
    g_run_events = &events;
    platform::fileio::watch_files(&note_run_event);
    const std::string text = run();
    platform::fileio::watch_files(nullptr);
    g_run_events = nullptr;
    ASSERT_FALSE(text.empty());
    size_t renamed = events.size();
    std::string temp, final_name;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].rfind("rename ", 0) == 0 && events[i].size() > 4 &&
            events[i].substr(events[i].size() - 4) == ".epp") {
            renamed = i;
            const std::string names = events[i].substr(7);
            temp = names.substr(0, names.find(' '));
            final_name = names.substr(names.find(' ') + 1);
        }
    ASSERT_LT(renamed, events.size()) << "no rename to the run's file";
    const auto before = std::find(events.begin(), events.begin() + renamed, "sync " + temp);
    std::string all;
    for (const std::string& e : events) all += e + "\n";
    EXPECT_NE(before, events.begin() + renamed) << "the file was not forced before its rename\n"
                                                << all;
    const std::string folder = final_name.substr(0, final_name.find_last_of('/'));
    const auto after = std::find(events.begin() + renamed, events.end(), "folder " + folder);
    EXPECT_NE(after, events.end()) << "the folder was not forced after the rename";
}
