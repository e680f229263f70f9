// The demo data folder prints its documents with its own forms: every demo form's template is
// valid (no unknown code, no bracket fault) and the printout carries the document's number,
// its parties and its totals.
#include <string>
#include <utility>
#include <vector>

#include "platform/suite/demo_forms.h"
#include "app/startup.h"
#include "platform/term/backend.h"
#include "tests/print/engine/print_fixture.h"

using namespace platform;

namespace print_testing {
namespace {

inline void build_demo_folder(const std::string& d) {
    suite::_kat_ini(d);
    suite::DemoSize size;
    size.goods = 20;
    size.customers = 5;
    size.documents = 2;
    size.items_per_doc = 3;
    EXPECT_TRUE(suite::build_demo(size).empty());
    db::areas().close_all();
}

class PrintengineDemo : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-print-demo", build_demo_folder), "zel-print-demo");
        zel_test::fresh_run();
        tk::pikedycja(true);
        suite::_kat_ini(folder->path());
        memvar::declare_public("pikconfig") = Value("TK_RW");
        memvar::declare_public("pik_data") = Value(make_date(2024, 3, 15));
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
        suite::ini_sp("0001", "1");
        app::ini_zn();  // the frame and table characters, as the program sets them
        suite::set_no_operator_control();
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
        memvar::declare_public("pt_wart_s") = Value("999 999 999 999.99");
        memvar::declare_public("pt_podat_s") = Value("999 999 999 999.99");
        memvar::declare_public("pikoperator") = Value("Demo");
        tk::set_report_folder(folder->path());
        ASSERT_TRUE(db::_open_set(
            "NAGLOWEK|POZYCJE|STAN_MAG|DOKUMENT|POZ_FAKT|POZ_FA1|KONTRAHE|ZAKLAD|JM", ""));
    }
    void TearDown() override {
        tk::set_report_folder("");
        zel_test::end_run();
        folder.reset();
    }
    std::unique_ptr<zel_test::FolderCopy> folder;
};

TEST_F(PrintengineDemo, EveryDemoFormPrintsTheFirstInvoice) {
    db::WorkArea* nag = db::areas().find("naglowek");
    ASSERT_NE(nag, nullptr);
    auto& vb = static_cast<term::VirtualBackend&>(term::backend());
    for (const suite::DemoForm& f : suite::demo_forms()) {
        SCOPED_TRACE(f.code);
        {
            db::AreaGuard g(nag->number());
            nag->set_order(3);
            ASSERT_TRUE(nag->seek(Value("00011     1")));
            ASSERT_TRUE(db::_rec_lock());
            nag->put(nag->field_index("rodzaj_fa"), Value(f.code));
            nag->table().flush_record();
            db::_db_unlock(0);
        }
        tk::choose_device(tk::Device::File, "demo.txt");
        ASSERT_TRUE(tk::dev_open());
        bool ok = print::druk_fakt(Value("     1"), Value(1), Value("sprzedaz"), Value(1));
        ASSERT_TRUE(tk::dev_close());
        EXPECT_TRUE(ok);
        EXPECT_EQ(vb.pending(), 0u);
        std::string out;
        ASSERT_TRUE(fs::readfile(folder->path() + "/demo.txt", out));
        out = text::to_utf8(out, 852);
        EXPECT_NE(out.find("FV 1/01/2024"), std::string::npos) << out;
        // The seller is the enterprise, never its branch.
        EXPECT_NE(out.find("Hurtownia Demo Sp. z o.o."), std::string::npos) << out;
        EXPECT_EQ(out.find("Centrala"), std::string::npos) << out;
        EXPECT_NE(out.find("Wydruk z programu"), std::string::npos) << out;
        if (f.code == "F") {
            EXPECT_NE(out.find("FAKTURA VAT"), std::string::npos);
            EXPECT_NE(out.find("Do zapłaty:"), std::string::npos);
            EXPECT_NE(out.find("Słownie:"), std::string::npos);
            // What an invoice must show: both tax numbers, each line's unit and rate, the
            // totals per rate, the sale date, the form and term of payment.
            for (const char* s : {"NIP: 782-613-33-83", "NIP: 689-212-03-65", "Jm", "Stawka",
                                  "Cena netto", "szt.", "Data sprzedaży:   02.01.2024",
                                  "Forma płatności: Przelew", "Termin płatności: 16.01.2024"})
                EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
        }
    }
}

// Each demo form prints the first demo invoice within its frame of 80 columns (the item table
// included), line by line as the reviewed printout in golden/demo_<code>.txt.
TEST_F(PrintengineDemo, Print2EveryDemoFormStaysWithinItsFrame) {
    db::WorkArea* nag = db::areas().find("naglowek");
    ASSERT_NE(nag, nullptr);
    for (const suite::DemoForm& f : suite::demo_forms()) {
        SCOPED_TRACE(f.code);
        {
            db::AreaGuard g(nag->number());
            nag->set_order(3);
            ASSERT_TRUE(nag->seek(Value("00011     1")));
            ASSERT_TRUE(db::_rec_lock());
            nag->put(nag->field_index("rodzaj_fa"), Value(f.code));
            nag->table().flush_record();
            db::_db_unlock(0);
        }
        tk::choose_device(tk::Device::File, "demo.txt");
        ASSERT_TRUE(tk::dev_open());
        ASSERT_TRUE(print::druk_fakt(Value("     1"), Value(1), Value("sprzedaz"), Value(1)));
        ASSERT_TRUE(tk::dev_close());
        std::string out;
        ASSERT_TRUE(fs::readfile(folder->path() + "/demo.txt", out));
        std::vector<std::string> lines;
        std::string line;
        for (char c : out) {
            if (c == '\n') {
                lines.push_back(text::to_utf8(line, 852));
                line.clear();
            } else if (static_cast<unsigned char>(c) >= 32) {  // control codes take no column
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(text::to_utf8(line, 852));
        for (size_t i = 0; i < lines.size(); ++i) {
            size_t width = 0;
            for (unsigned char c : lines[i]) width += (c & 0xC0) != 0x80;
            EXPECT_LE(width, 80u) << "line " << i + 1 << ": " << lines[i];
        }
        expect_golden_file("demo_" + f.code, lines);
        // The totals of the invoice and of the correction end in one column.
        const std::vector<std::pair<std::string, std::vector<std::string>>> totals = {
            {"F", {"Wartość netto:", "Podatek VAT:", "Do zapłaty:"}},
            {"K", {"wartości netto:", "podatku VAT:", "razem:"}}};
        for (const auto& [code, labels] : totals) {
            if (code != f.code) continue;
            std::vector<size_t> ends;
            for (const std::string& label : labels)
                for (const std::string& l : lines)
                    if (l.find(label) != std::string::npos) {
                        size_t width = 0, end = 0;
                        for (unsigned char c : l)
                            if ((c & 0xC0) != 0x80) {
                                ++width;
                                if (c >= '0' && c <= '9') end = width;
                            }
                        ends.push_back(end);
                    }
            EXPECT_EQ(ends.size(), labels.size()) << labels[0];
            for (size_t end : ends) EXPECT_EQ(end, ends[0]) << labels[0];
        }
    }
}

// With page numbers on, every page of a printout begins with "str. " and its number: the first
// one, a page the item table continues on (which then tells the page it carries over from) and a
// page the closing section goes on to.
TEST_F(PrintengineDemo, EveryPageBeginsWithItsNumber) {
    memvar::declare_public("sp_str") = Value(true);
    memvar::declare_public("p_licz_wie") = Value(34);  // the three items and the closing: 3 pages
    db::WorkArea* nag = db::areas().find("naglowek");
    ASSERT_NE(nag, nullptr);
    {
        db::AreaGuard g(nag->number());
        nag->set_order(3);
        ASSERT_TRUE(nag->seek(Value("00011     1")));
        ASSERT_TRUE(db::_rec_lock());
        nag->put(nag->field_index("rodzaj_fa"), Value("F"));
        nag->table().flush_record();
        db::_db_unlock(0);
    }
    tk::choose_device(tk::Device::File, "demo.txt");
    ASSERT_TRUE(tk::dev_open());
    ASSERT_TRUE(print::druk_fakt(Value("     1"), Value(1), Value("sprzedaz"), Value(1)));
    ASSERT_TRUE(tk::dev_close());
    std::string out;
    ASSERT_TRUE(fs::readfile(folder->path() + "/demo.txt", out));
    // The first line of each page: the printout's first and each one after a page's last line.
    std::vector<std::string> firsts;
    bool page_begins = true;
    std::string line;
    bool carried = false;
    for (char c : text::to_utf8(out, 852)) {
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (page_begins) firsts.push_back(line);
        page_begins = line == "Wydruk z programu ZELMORAN";
        carried = carried || line.find("Przeniesione ze str. 1 ") != std::string::npos;
        line.clear();
    }
    EXPECT_EQ(firsts, (std::vector<std::string>{"str. 1", "str. 2", "str. 3"})) << out;
    EXPECT_TRUE(carried) << out;
}

}  // namespace
}  // namespace print_testing
