// The documents a new demo folder gets through the sales save print as the program prints them:
// one invoice through DRUK_FAKT to a report file, and the batch run over a period holding both
// demo invoices, each printed once, in date order, with its parties, lines and totals.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/suite/demo_forms.h"
#include "platform/term/backend.h"
#include "platform/term/keyboard.h"
#include "print/picker/picker.h"
#include "sales/sales.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/support/wide_values.h"

using namespace platform;

namespace print_testing {
namespace {

inline void build_demo_with_documents(const std::string& d) {
    suite::_kat_ini(d);
    EXPECT_TRUE(suite::build_demo(suite::demo_size()).empty());
    db::areas().close_all();
    suite::set_demo_documents_writer(&sales::write_demo_documents);
    EXPECT_EQ(suite::demo_documents(), std::vector<std::string>{});
    db::areas().close_all();
    memvar::reset_all();
}

// An amount as the printout's picture shows it: thousands apart by a space, two decimals.
std::string amount(double v) {
    std::string s = alltrim(str(v, 18, 2));
    for (int i = static_cast<int>(s.find('.')) - 3; i > 0 && s[i - 1] != '-'; i -= 3)
        s.insert(static_cast<size_t>(i), 1, ' ');
    return s;
}

struct Invoice {
    std::string odnosnik, number, kontrahent;
    Date date;
    double wartosc = 0, kw_podatku = 0;
};

class PrintengineDemoDocuments : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-print-demodocs", build_demo_with_documents),
            "zel-print-demodocs");
        zel_test::fresh_run();
        tk::pikedycja(true);
        suite::_kat_ini(folder->path());
        memvar::declare_public("pikconfig") = Value("TK_RW");
        memvar::declare_public("pik_data") = Value(today());
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
        suite::ini_sp("0001", "1");
        suite::set_no_operator_control();
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
        memvar::declare_public("pt_wart_s") = Value("999 999 999 999.99");
        memvar::declare_public("pt_podat_s") = Value("999 999 999 999.99");
        memvar::declare_public("pikoperator") = Value("Demo");
        memvar::declare_public("sp_dwa") = Value(false);
        memvar::declare_public("p_licz_wie") = Value(60);
        tk::set_report_folder(folder->path());
        ASSERT_TRUE(db::_open_set(
            "NAGLOWEK|POZYCJE|STAN_MAG|DOKUMENT|POZ_FAKT|POZ_FA1|KONTRAHE|ZAKLAD", ""));
        // The demo's invoices, in date order.
        db::WorkArea& n = *db::areas().find("naglowek");
        for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
            n.go_to(r);
            if (n.table().deleted() || db::field_text(n, "dokument") != "Fa ") continue;
            invoices.push_back(
                {db::field_text(n, "odnosnik"), alltrim(db::field_text(n, "nr_dowodu")),
                 alltrim(db::field_text(n, "kontrahent")), db::field_value(n, "data_dok").date(),
                 db::field_num(n, "wartosc"), db::field_num(n, "kw_podatku")});
        }
        std::sort(invoices.begin(), invoices.end(),
                  [](const Invoice& a, const Invoice& b) { return a.date.jd < b.date.jd; });
        ASSERT_EQ(invoices.size(), 2u);
    }
    void TearDown() override {
        tk::set_report_folder("");
        zel_test::end_run();
        folder.reset();
    }
    std::string printout(const std::string& name) {
        std::string out;
        EXPECT_TRUE(fs::readfile(folder->path() + "/" + name, out));
        return text::to_utf8(out, 852);
    }
    // The invoice printed through the document print into the report file faktura.txt; its
    // text, the print's answer in ok.
    std::string print_to_file(const Invoice& inv, bool& ok) {
        tk::choose_device(tk::Device::File, "faktura.txt");
        EXPECT_TRUE(tk::dev_open());
        Value kom(false);
        ok = print::druk_fakt(Value(inv.odnosnik), Value(1), Value("sprzedaz"), Value(1), &kom,
                              Value(""), Value(false), Value());
        EXPECT_TRUE(tk::dev_close());
        return printout("faktura.txt");
    }
    // The customer's name as the printout shows it.
    std::string customer_name(const std::string& kontrahent) {
        db::WorkArea& k = *db::areas().find("kontrahe");
        db::AreaGuard g(k.number());
        for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
            k.go_to(r);
            if (alltrim(db::field_text(k, "kontrahent")) == kontrahent)
                return text::to_utf8(alltrim(db::field_text(k, "nazwa")), 852);
        }
        return {};
    }
    std::unique_ptr<zel_test::FolderCopy> folder;
    std::vector<Invoice> invoices;
};

TEST_F(PrintengineDemoDocuments, TodaysInvoicePrintsThroughTheDocumentPrintToAFile) {
    const Invoice& inv = invoices[1];
    // The goods of the invoice's first line get a long name, which the printout shows whole.
    const std::string long_name = "Kawa ziarnista Z`o`l`ta Rzeka 1 kg";
    std::string material;
    {
        db::WorkArea& p = *db::areas().find("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count() && material.empty(); ++r) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == inv.odnosnik &&
                alltrim(db::field_text(p, "nr_poz")) == "1")
                material = db::field_text(p, "material");
        }
        ASSERT_FALSE(material.empty());
        db::WorkArea& m = *db::areas().find("stan_mag");
        db::AreaGuard g(m.number());
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (db::field_text(m, "material") != material) continue;
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "nazwa_mat", Value(text::_p(long_name)));
            m.table().flush_record();
            db::_db_unlock(0);
        }
    }
    bool ok = false;
    const std::string out = print_to_file(inv, ok);
    EXPECT_TRUE(ok);
    auto& vb = static_cast<term::VirtualBackend&>(term::backend());
    EXPECT_EQ(vb.pending(), 0u);
    EXPECT_NE(out.find(inv.number), std::string::npos) << out;
    EXPECT_NE(out.find("FAKTURA VAT"), std::string::npos) << out;
    EXPECT_NE(out.find(customer_name(inv.kontrahent)), std::string::npos) << out;
    EXPECT_NE(out.find(amount(inv.wartosc + inv.kw_podatku)), std::string::npos) << out;
    // The number as the document holds it, the discount column beside the price and the value
    // after it, the goods name whole, every line within the page's 80 columns.
    EXPECT_NE(out.find("FAKTURA VAT nr " + inv.number), std::string::npos) << out;
    EXPECT_NE(out.find("Rabat %"), std::string::npos) << out;
    EXPECT_NE(out.find(text::to_utf8(text::_p(long_name), 852)), std::string::npos) << out;
    size_t from = 0;
    while (from < out.size()) {
        size_t end = out.find('\n', from);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(from, end - from);
        // Characters, not bytes: a UTF-8 continuation byte adds none.
        const auto chars = std::count_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r';
        });
        EXPECT_LE(chars, 80) << line;
        from = end + 1;
    }
}

TEST_F(PrintengineDemoDocuments, BatchRunOverThePeriodPrintsEachInvoiceOnceInDateOrder) {
    memvar::PrivateScope scope;
    scope.declare("tekst_1", Value("O"));
    scope.declare("_data_od", Value(invoices[0].date));
    scope.declare("_data_do", Value(invoices[1].date));
    scope.declare("_dokument", Value("Fa "));
    scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Wszyscy"));
    scope.declare("tekst_6", Value("Wszyscy"));
    db::areas().select_area(db::areas().find("naglowek")->number());
    tk::choose_device(tk::Device::File, "emisja.txt");
    ASSERT_TRUE(tk::dev_open());
    Value cfg("");
    print::druk(Value(1), Value(0), Value(true), Value(), &cfg);
    ASSERT_TRUE(tk::dev_close());
    const std::string out = printout("emisja.txt");
    size_t prev = 0;
    for (const Invoice& inv : invoices) {
        SCOPED_TRACE(inv.number);
        const size_t at = out.find(inv.number);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.find(inv.number, at + 1), std::string::npos) << out;
        EXPECT_GE(at, prev) << out;
        prev = at;
        EXPECT_NE(out.find(amount(inv.wartosc + inv.kw_podatku), at), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("Brak dokument"), std::string::npos) << out;
}

}  // namespace
}  // namespace print_testing
namespace print_testing {
namespace {

// The demo's correction printed at short and long page lengths, with the
// header's multi-line values kept as page-header lines: every page carries its own number once,
// a page showing the item table's heading shows an item under it, every item prints once with
// its second row line under its first, a carry-over names the page before, and when the page
// header leaves no room for the table its refusal box prints whole on one page.
TEST_F(PrintengineDemoDocuments, ItemTablesKeepHeadingAndRowsTogetherAtPageEnds) {
    db::WorkArea& n = *db::areas().find("naglowek");
    std::string kv;
    for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
        n.go_to(r);
        const std::string nr = alltrim(db::field_text(n, "nr_dowodu"));
        if (nr == "KV 1/01/2027") kv = db::field_text(n, "odnosnik");
    }
    ASSERT_FALSE(kv.empty());
    db::WorkArea& f = *db::areas().find("poz_fakt");
    for (uint32_t r = 1; r <= f.table().record_count(); ++r) {
        db::AreaGuard g(f.number());
        f.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(f, "powtorz_n", Value("T"));
        f.table().flush_record();
        db::_db_unlock(0);
    }
    memvar::declare_public("sp_str") = Value(true);
    auto is_row = [](const std::string& l) {
        return l.size() > 3 && l[0] == ' ' && l[1] == ' ' &&
               std::isdigit(static_cast<unsigned char>(l[2]));
    };
    for (const std::string& odn : {kv}) {
        for (int pl : {14, 16, 18, 19, 20, 21, 30, 32, 34, 36, 60}) {
            SCOPED_TRACE(std::string("page of ") + std::to_string(pl) + " lines");
            memvar::declare_public("p_licz_wie") = Value(pl);
            tk::choose_device(tk::Device::File, "k.txt");
            ASSERT_TRUE(tk::dev_open());
            Value kom(false);
            term::push_key(13);  // the refusal's window
            print::druk_fakt(Value(odn), Value(1), Value("sprzedaz"), Value(1), &kom, Value(""),
                             Value(false), Value());
            ASSERT_TRUE(tk::dev_close());
            std::vector<std::string> l;
            {
                std::istringstream in(printout("k.txt"));
                for (std::string s; std::getline(in, s);) {
                    if (!s.empty() && s.back() == '\r') s.pop_back();
                    l.push_back(s);
                }
            }
            const std::string all = ::testing::PrintToString(l);
            // Every page ends with the closing line of printouts.
            std::vector<std::pair<size_t, size_t>> pages;
            for (size_t i = 0, from = 0; i < l.size(); ++i)
                if (l[i] == "Wydruk z programu ZELMORAN")
                    pages.emplace_back(from, i + 1), from = i + 1;
            std::map<std::string, int> rows;
            int stars = 0;
            for (size_t p = 0; p < pages.size(); ++p) {
                const auto [from, to] = pages[p];
                EXPECT_LE(to - from, static_cast<size_t>(pl)) << "page " << p + 1 << all;
                const std::string nr = std::to_string(p + 1);
                bool heading = false, row_after = false;
                for (size_t i = from; i < to; ++i) {
                    if (l[i].rfind("str. ", 0) == 0) {
                        EXPECT_EQ(i, from) << "a page number inside page " << nr << all;
                        EXPECT_EQ(l[i], "str. " + nr) << all;
                    }
                    if (l[i].find("Nazwa towaru") != std::string::npos) {
                        EXPECT_FALSE(heading) << "heading twice on page " << nr << all;
                        heading = true;
                    }
                    if (is_row(l[i]) && l[i].find("  ", 3) != 3) {
                        row_after = row_after || heading;
                        ++rows[l[i]];
                        ASSERT_LT(i + 1, to) << "an item's second row line on the next page" << all;
                        EXPECT_NE(l[i + 1].find('%'), std::string::npos) << l[i + 1] << all;
                    }
                    const size_t carried = l[i].find("Przeniesione ze str. ");
                    if (carried != std::string::npos) {
                        EXPECT_EQ(rtrim(l[i].substr(carried + 21)), std::to_string(p)) << all;
                    }
                    if (l[i].find("********") != std::string::npos) {
                        ++stars;
                        if (stars == 1) {
                            ASSERT_LT(i + 2, to) << "the refusal box spread over pages" << all;
                            EXPECT_NE(l[i + 1].find("przekracza"), std::string::npos) << all;
                        }
                    }
                }
                EXPECT_TRUE(!heading || row_after) << "page " << nr << " without a row" << all;
            }
            for (const auto& [row, times] : rows) EXPECT_EQ(times, 1) << row;
            if (odn == kv && pl >= 19) {
                EXPECT_EQ(rows.size(), 2u) << all;
            }
        }
    }
}

}  // namespace
}  // namespace print_testing

namespace print_testing {
namespace {

// The invoice of the widest customer prints the buyer whole: the name of the card's full width
// over the lines of its field, broken at a blank and nothing of it lost, the street with the
// house number, the postal code and the town in the full widths of the card; no amount of the
// printout turns into stars.
TEST_F(PrintengineDemoDocuments, TheWidestCustomerPrintsWhole) {
    const Invoice& inv = invoices[1];
    db::WorkArea& k = *db::areas().find("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001" + padl(inv.kontrahent, 6))));
    std::map<std::string, std::string> v = zel_test::fill_widest_customer(k);
    bool ok = false;
    const std::string out = print_to_file(inv, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.find('*'), std::string::npos) << out;
    // The buyer's lines: from "Nabywca:" to the tax number, each without the frame and the
    // label's indent.
    std::vector<std::string> buyer;
    std::istringstream lines(out.substr(out.find("Nabywca:")));
    for (std::string l; std::getline(lines, l) && l.find("NIP:") == std::string::npos;) {
        const size_t from = l.find("Nabywca:") == std::string::npos ? l.find_first_not_of(" \xe2\x94\x82")
                                                                   : l.find("Nabywca:") + 8;
        buyer.push_back(alltrim(l.substr(from == std::string::npos ? l.size() : from)));
        if (!buyer.back().empty() && buyer.back().find("\xe2\x94\x82") != std::string::npos)
            buyer.back() = alltrim(buyer.back().substr(0, buyer.back().rfind("\xe2\x94\x82")));
    }
    auto utf8 = [](const std::string& s) { return text::to_utf8(alltrim(s), 852); };
    ASSERT_EQ(buyer.size(), 4u) << out;
    EXPECT_EQ(buyer[0] + " " + buyer[1], utf8(v["nazwa"])) << out;
    EXPECT_EQ(buyer[2], utf8(v["ulica"]) + " " + v["nr_d"]) << out;
    EXPECT_EQ(buyer[3], v["kod"] + " " + utf8(v["miasto"])) << out;
}

// The invoice's totals print whole however wide the sum of its lines: its first line made
// 99 999 999 711.50 net at 8 % (VAT 7 999 999 976.92) beside the second's 288.46 (VAT 23.08)
// makes 99 999 999 999.96 net, 8 000 000 000.00 VAT and 107 999 999 999.96 to pay, 18
// characters with the picture's thousands blanks in a column of 17: the blanks give way, no
// digit is cut, in the totals and in the summary per rate.
TEST_F(PrintengineDemoDocuments, TheTotalsOfTheWidestLinesPrintWhole) {
    const Invoice& inv = invoices[1];
    db::WorkArea& p = *db::areas().find("pozycje");
    bool changed = false;
    {
        db::AreaGuard g(p.number());
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != inv.odnosnik ||
                alltrim(db::field_text(p, "nr_poz")) != "1")
                continue;
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(p, "wartosc_p", Value(99999999711.50));
            db::put_field(p, "kw_podatku", Value(7999999976.92));
            p.table().flush_record();
            db::_db_unlock(0);
            changed = true;
        }
    }
    ASSERT_TRUE(changed);
    bool ok = false;
    const std::string out = print_to_file(inv, ok);
    EXPECT_TRUE(ok);
    auto line_of = [&out](const std::string& label) {
        const size_t at = out.find(label);
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_NE(line_of("Wartość netto:").find(" 99 999 999 999.96"), std::string::npos) << out;
    EXPECT_NE(line_of("Podatek VAT:").find(" 8 000 000 000.00"), std::string::npos) << out;
    EXPECT_NE(line_of("Do zapłaty:").find(" 107999999999.96"), std::string::npos) << out;
    // The summary per rate likewise, each amount in its own 17 positions.
    EXPECT_NE(line_of("Razem").find(" 99 999 999 999.96 8 000 000 000.00  107999999999.96"),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace print_testing
