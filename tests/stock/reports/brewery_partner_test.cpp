// The brewery partner's variant of the monthly turnover (G_OBR_MIES, "Raport KP"): only the
// items of documents whose customer meets the selection stored in the enterprise's "KP\" folder
// are summed; without a stored selection every customer counts; a stored selection longer than
// 254 characters stops the run; the exchange's settings are gone after the run.
#include <fstream>
#include <map>

#include "exchange/brewery/settings_sets.h"
#include "platform/core/memfile.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/suite/folders.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/selection.h"
#include "stock/reports/brewery_partner.h"
#include "tests/stock/reports/report_fixture.h"

namespace report_testing {
namespace {

namespace term = platform::term;
namespace tk = platform::tk;

class BreweryPartner : public PrintedReports {
  protected:
    void SetUp() override {
        PrintedReports::SetUp();
        set("pik_data", Value(make_date(2024, 3, 31)));
        mark_kind("Pz ", {{"oper_kier", "z"}, {"magazyn", "3"}, {"vat", "0"}});
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}, {"vat", "0"}});
        mark_kind("Ww ", {{"oper_kier", "s"}, {"magazyn", "1"}, {"vat", "0"}});
        mark_kind("Pw ", {{"oper_kier", "z"}, {"magazyn", "1"}, {"vat", "0"}});
        ASSERT_TRUE(db::_open_set("KONTRAHE", "S"));
        area("kontrahe").set_order(1);
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("KLIENT")}});
        add("kontrahe",
            {{"przeds", Value("0001")}, {"kontrahent", Value("     2")}, {"skrot", Value("HURT")}});
        db::_close_set("KONTRAHE");
        march();
        // A second sale of B, to the other customer.
        clear_work();
        begin();
        mv::assign("_data_dok", Value(make_date(2024, 3, 26)));
        mv::assign("_kontrahent", Value("     2"));
        mv::assign("_skrot", Value("HURT"));
        lines({{"B", 2}});
        ASSERT_TRUE(save());
        state_.reset();
        // Goods code, month number, quantity.
        std::string s;
        for (int i = 0; i < 16; ++i) s += "  0";
        s.replace(0, 3, "  1");
        s.replace(9, 3, "  2");
        s.replace(15, 3, "  3");
        tk::GenSettings g;
        g.columns = s;
        ASSERT_TRUE(tk::save_settings("GENERUJ", ".soo", g));
    }
    // The selection the exchange's parameter screen stores: r_selekcji with its brackets as the
    // characters 16 and 17.
    void store_selection(const std::string& text) {
        const std::string folder = stock::brewery::kp_folder();
        ASSERT_TRUE(platform::fs::makedir(folder.substr(0, folder.size() - 1)));
        mv::declare_public("r_selekcji") = Value(tk::stored_brackets(text));
        ASSERT_TRUE(
            platform::save_memvars(platform::fs::map_path(folder + "SEL_KNTR.XKP"), "r_selekcji"));
        mv::release_publics("r_selekcji");
    }
    static std::string short_name_is(const std::string& name) {
        return tk::selection_text({tk::Condition{1, "=", name}});
    }
    // The report of March in the variant chosen (1 ordinary, 2 the partner's): goods -> quantity.
    std::map<std::string, double> march_report(int variant, bool printed = true) {
        keys().key(term::K_ENTER).key(term::K_ENTER);  // March to March
        if (variant == 2) keys().key(term::K_RIGHT);
        keys().key(term::K_ENTER);
        if (printed) {
            keys().key(term::K_F10);
            keys()
                .key(term::K_DOWN)
                .key(term::K_DOWN)
                .key(term::K_ENTER)
                .type("kp.txt")
                .key(term::K_ENTER);
        } else {
            keys().key(term::K_ESC);  // the message
        }
        std::filesystem::remove(dir + "/kp.txt");
        platform::expr::call("G_OBR_MIES");
        EXPECT_EQ(keys().pending(), 0u);
        while (keys().pending() > 0) keys().read_key(0);
        std::map<std::string, double> out;
        std::vector<std::string> lines;
        if (!std::filesystem::exists(dir + "/kp.txt")) return out;
        EXPECT_TRUE(printed_lines(dir + "/kp.txt", lines));
        for (const std::string& l : lines) {
            std::istringstream in(l);
            std::vector<std::string> c;
            for (std::string x; in >> x;) c.push_back(x);
            if (c.size() == 3 && (c[0] == "A" || c[0] == "B")) out[c[0]] = platform::val(c[2]);
        }
        return out;
    }
    // Straight from the tables: receipts less issues of a goods item in March, of the documents
    // whose customer is the one given (any customer when empty).
    double net_of(const char* mat, const std::string& customer) {
        std::map<std::string, std::string> dir_of, customer_of;
        db::WorkArea& h = area("naglowek");
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            customer_of[db::field_text(h, "odnosnik")] = db::field_text(h, "kontrahent");
            for (uint32_t k = 1; k <= d.table().record_count(); ++k) {
                d.go_to(k);
                if (db::field_text(d, "dokument") == db::field_text(h, "dokument") &&
                    db::field_text(d, "przeds") == "0001")
                    dir_of[db::field_text(h, "odnosnik")] = db::field_text(d, "oper_kier");
            }
        }
        double net = 0;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (platform::alltrim(db::field_text(p, "material")) != mat) continue;
            const std::string ref = db::field_text(p, "odnosnik");
            if (!customer.empty() && customer_of[ref] != customer) continue;
            const double il = db::field_num(p, "il_analit");
            if (dir_of[ref] == "z") net += il;
            if (dir_of[ref] == "s") net -= il;
        }
        return net;
    }
};

// The stored selection "short name = HURT": only the sale of B to HURT is summed; the ordinary
// report counts every customer.
TEST_F(BreweryPartner, OnlyTheSelectedCustomersDocumentsAreSummed) {
    store_selection(short_name_is("HURT"));
    const auto partner = march_report(2);
    ASSERT_EQ(partner.count("B"), 1u);
    EXPECT_DOUBLE_EQ(partner.at("B"), net_of("B", "     2"));
    EXPECT_DOUBLE_EQ(partner.at("B"), -2);
    EXPECT_DOUBLE_EQ(partner.at("A"), 0);
    const auto ordinary = march_report(1);
    EXPECT_DOUBLE_EQ(ordinary.at("A"), net_of("A", ""));
    EXPECT_DOUBLE_EQ(ordinary.at("B"), net_of("B", ""));
    EXPECT_NE(ordinary.at("B"), partner.at("B"));
    // Nothing of the exchange's settings or of the selection is left behind.
    for (const char* n :
         {"kz_grkomp", "kz_grkon", "kp_init", "kp_fcat", "_r_selekcji", "r_selekcji", "wydr_kp"})
        EXPECT_EQ(mv::find(n), nullptr) << n;
}

// Without a stored selection, or with an empty one, the partner's report counts all customers.
TEST_F(BreweryPartner, WithoutAStoredSelectionEveryCustomerCounts) {
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        if (stored) store_selection("");
        const auto partner = march_report(2);
        EXPECT_DOUBLE_EQ(partner.at("A"), net_of("A", ""));
        EXPECT_DOUBLE_EQ(partner.at("B"), net_of("B", ""));
    }
}

// A stored selection of 254 characters is used; one of 255 stops the run before any printout.
TEST_F(BreweryPartner, ASelectionLongerThan254CharactersStopsTheRun) {
    for (size_t length : {254u, 255u}) {
        SCOPED_TRACE(length);
        // Short name = HURT .OR. a name padded to reach the length.
        const std::string head = short_name_is("HURT") + " .OR. " + short_name_is("");
        std::string text =
            short_name_is("HURT") + " .OR. " +
            tk::selection_text({tk::Condition{1, "=", std::string(length - head.size(), 'Z')}});
        ASSERT_EQ(text.size(), length);
        store_selection(text);
        const auto partner = march_report(2, length == 254);
        if (length == 254) {
            EXPECT_DOUBLE_EQ(partner.at("B"), -2);
        } else {
            EXPECT_TRUE(partner.empty());
        }
        EXPECT_EQ(mv::find("kz_grkomp"), nullptr);
    }
}

// A stored selection that calls a routine with an effect, runs a macro or assigns is refused
// before any record is judged: the run stops on the damaged selection and nothing it names runs.
TEST_F(BreweryPartner, AStoredSelectionRunsNothingButItsConditions) {
    const std::string canary = dir + "/canary.txt";
    for (const std::string& extra : {std::string("FERASE(\"") + canary + "\")==0",
                                     std::string("&(\"FERASE('") + canary + "')\")==0",
                                     std::string("(r_selekcji:=\"\")==\"\"")}) {
        SCOPED_TRACE(extra);
        std::ofstream(canary) << "x";
        store_selection(short_name_is("HURT") + " .OR. " + extra);
        std::string said;
        keys().key(term::K_ENTER).key(term::K_ENTER).key(term::K_RIGHT).key(term::K_ENTER);
        // The message taken away by the first key of the printout the run would go on to.
        keys().action([&] { said = platform::term::screen_text(); }).key(term::K_F10);
        keys()
            .key(term::K_DOWN)
            .key(term::K_DOWN)
            .key(term::K_ENTER)
            .type("kp.txt")
            .key(term::K_ENTER);
        platform::expr::call("G_OBR_MIES");
        while (keys().pending() > 0) keys().read_key(0);
        EXPECT_TRUE(std::filesystem::exists(canary));
        EXPECT_NE(said.find("selekcja kontrahent"), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(dir + "/kp.txt"));
        std::filesystem::remove(dir + "/kp.txt");
    }
}

}  // namespace
}  // namespace report_testing
