// The EDI++ export run of the demo's documents through the selection generator, as the menu runs
// it: the file read back line by line and field by field, each document's header line and VAT
// rates to the grosz against its records, the corrected invoice of the correction, the
// contractor, the JPK_V7 marks and the KSeF numbers; documents outside the period are left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "documents/settings_loaders.h"
#include "exchange/edipp/edipp_writer.h"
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

std::string amount4(double v) {
    return platform::alltrim(platform::str(v, 13, 4));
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
    auto section = [&l](const std::string& name) {
        for (size_t i = 0; i + 4 < l.size(); ++i)
            if (l[i] == "[NAGLOWEK]" && l[i + 1] == "\"" + name + "\"") {
                std::vector<std::vector<std::string>> rows;
                for (size_t j = i + 4; j < l.size() && !l[j].empty(); ++j)
                    rows.push_back(split(l[j]));
                return rows;
            }
        return std::vector<std::vector<std::string>>{};
    };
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
    double rn = 0, rv = 0;
    for (const auto& r : rates[nr]) {
        rn += platform::read_number(r[2]);
        rv += platform::read_number(r[3]);
    }
    EXPECT_NEAR(rn, net, 0.00005);
    EXPECT_NEAR(rv, vat, 0.00005);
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
