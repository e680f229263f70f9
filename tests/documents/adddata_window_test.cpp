#include <unistd.h>

#include <fstream>

#include "documents/adddata_window.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "posting_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

// The window runs in a working folder of its own, where the print format's text file lies.
class AddInfo : public PostingTest {
  protected:
    void SetUp() override {
        PostingTest::SetUp();
        char buf[4096];
        old_cwd = ::getcwd(buf, sizeof buf) ? buf : "";
        work = dir + "/work";
        stdfs::create_directories(work);
        ASSERT_EQ(::chdir(work.c_str()), 0);
        open("POZ_FAKT");
        area("poz_fakt").set_order(1);
        add("poz_fakt", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"rodz_fa", Value("A")},
                         {"nazwa_fa", Value("Faktura VAT")},
                         {"plik", Value("FA1")}});
        format("#50 ... #51 ... #53");
        // The editor's variables of an existing sales document.
        set("_rodzaj_fa", Value("A"));
        set("sp_format", Value(false));
        set("sp_form_2", Value(false));
        set("_DefRows", Value(25));
        set("fx_ilosc", Value(0));
        set("czy_edycja", Value(true));
        set("_dokument", Value("Fa "));
        set("_kontrahent", Value("000001"));
        set("_data_dok", Value(make_date(2024, 3, 15)));
        set("_data_dost", Value(Date{}));
        set("_data_plat", Value(make_date(2024, 3, 29)));
        set("_forma_plat", Value(padr("GOTOWKA", 30)));
        set("_uwagi", Value(padr("stare", 40)));
    }
    void TearDown() override {
        if (!old_cwd.empty()) (void)::chdir(old_cwd.c_str());
        PostingTest::TearDown();
    }
    void format(const std::string& text) { std::ofstream(work + "/FA1.txt") << text; }
    std::string var(const char* n) { return memvar::get(n).as_str(); }
    std::string old_cwd, work;
};

TEST_F(AddInfo, AcceptedWithCtrlWKeepsTheEditedFields) {
    ScreenShot shot;
    keys().action(shot.take()).type("PRZELEW").key(term::K_ENTER).key(term::K_DOWN);
    keys().type("nowe uwagi").key(term::K_ENTER).action(shot.take());
    keys().key(term::K_CTRL_W);  // the data window
    keys().key(term::K_CTRL_W);  // the continued page
    documents::add_info();
    EXPECT_NE(shot.text.find("Informacje dodatkowe"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Dane dodatkowe"), std::string::npos);
    EXPECT_NE(shot.text.find("Forma płatności:"), std::string::npos);
    EXPECT_NE(shot.text.find("Faktura VAT"), std::string::npos);
    EXPECT_EQ(rtrim(var("_forma_plat")), "PRZELEW");
    EXPECT_EQ(rtrim(var("_uwagi")), "nowe uwagi");
    EXPECT_EQ(memvar::get("_data_plat").date(), make_date(2024, 3, 29));
    EXPECT_EQ(memvar::get("_rola_plat").num(), 0);
    EXPECT_EQ(memvar::get("_bank").num(), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(AddInfo, EscRestoresTheSnapshotAndTheContinuedPageStillOpens) {
    set("_bank", Value(3));
    ScreenShot page;
    keys().type("PRZELEW").key(term::K_ENTER).type("nowe uwagi").key(term::K_ESC);
    keys().action(page.take()).key(term::K_CTRL_W);
    documents::add_info();
    EXPECT_EQ(rtrim(var("_forma_plat")), "GOTOWKA");
    EXPECT_EQ(rtrim(var("_uwagi")), "stare");
    EXPECT_EQ(memvar::get("_bank").num(), 3);
    EXPECT_EQ(memvar::get("_data_plat").date(), make_date(2024, 3, 29));
    EXPECT_NE(page.text.find("Dane dodatkowe (cd.)"), std::string::npos) << page.text;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(AddInfo, NoFormatFileNoDataWindowAndNewDocumentGetsItsPaymentDateProposed) {
    stdfs::remove(work + "/FA1.txt");
    set("czy_edycja", Value(false));
    set("sp_term_pl", Value(1));
    set("sp_data", Value(14));
    documents::add_info();  // the format window only: no key is asked for
    EXPECT_EQ(memvar::get("_data_plat").date(), make_date(2024, 3, 29));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(AddInfo, SplitPaymentMarkFollowsTheFlagBefore2022) {
    format("#4c");
    set("_data_dok", Value(make_date(2021, 12, 31)));
    set("_oz_sw_mpp", Value("GTU|"));
    set("global_wart", Value(14000.0));
    set("global_podat", Value(1000.01));
    keys().key(term::K_CTRL_W).key(term::K_CTRL_W);
    documents::add_info();
    EXPECT_TRUE(memvar::get("_podz_plat").log());  // proposed above 15000
    EXPECT_EQ(var("_oz_sw_mpp"), "GTU|MPP|");
    set("bylo_f10", Value(true));
    keys().key(term::K_CTRL_W).key(term::K_CTRL_W);
    documents::add_info();
    EXPECT_EQ(var("_oz_sw_mpp"), "GTU|MPP|");  // once
    set("_podz_plat", Value(false));
    keys().key(term::K_CTRL_W).key(term::K_CTRL_W);
    documents::add_info();
    EXPECT_EQ(var("_oz_sw_mpp"), "GTU|");
}

TEST_F(AddInfo, ContinuedPageStatusString) {
    struct Case {
        bool sprz, data_sp, zalicz;
        double faktura;
        const char* op;
        const char* want;
    } cases[] = {
        {true, true, false, 3, "", "    "},
        {true, false, false, 11, "", " 1  "},
        {true, true, true, 3, "", "1   "},
        {false, false, false, 0, "5b", " 1  "},
    };
    for (const Case& c : cases) {
        set("f_zalicz", Value(c.zalicz));
        set("_faktura", Value(c.faktura));
        set("operacja", Value(c.op));
        Value s = Value(make_date(2024, 1, 2)), z, p, st(std::string("1111"));
        st = Value(std::string(c.zalicz ? "" : "  11"));
        keys().key(term::K_ESC);
        ASSERT_TRUE(documents::dane_dod2(s, z, p, st, c.sprz, c.data_sp));
        EXPECT_EQ(st.str().substr(0, 2), std::string(c.want).substr(0, 2)) << c.faktura << c.op;
        EXPECT_EQ(s.date(), make_date(2024, 1, 2));
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace
