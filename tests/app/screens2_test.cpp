// Parameter screens 3 to 11, the e-invoice communication parameters, the column windows of the
// packaging and stocktaking printouts and the unit dictionary, driven through the virtual
// console.
#include <functional>
#include <map>
#include <sstream>

#include "app/params/get_params.h"
#include "app/params/screen_page.h"
#include "app/params/screens2.h"
#include "app_fixture.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/memfile.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/schema.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "stock/column_screens.h"
#include "stock/stocktaking_columns.h"

using namespace platform;
using namespace platform::term;
using namespace app_testing;

namespace {

class Screens2 : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        enter_branch();
        open_tables();
        file = fs::map_path(app::params::param_file()) + ".xpf";
        // Two units of measure; the unit field of screen 6 is checked whenever it is left.
        add_unit("     1", "szt");
        add_unit("     2", "kg");
    }
    void add_unit(const char* code, const char* name) {
        db::WorkArea* jm = db::areas().find("jm");
        ASSERT_NE(jm, nullptr);
        db::AreaGuard g(jm->number());
        ASSERT_TRUE(db::_appe_blan());
        jm->put(jm->field_index("slownik"), Value(" "));
        jm->put(jm->field_index("jm"), Value(code));
        jm->put(jm->field_index("nazwa"), Value(padr(name, 10)));
        db::_db_unlock(0);
    }
    void open_tables() {
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
    }
    // A fiscal device of the enterprise (the tables are opened again to see it).
    void add_device(const char* zaklad, const char* kodslo, const char* eprom) {
        db::areas().close_all();
        suite::append_to_table(data_folder(), "FISK_URZ", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "przeds", Value("0001"));
            suite::put(w, "zaklad", Value(zaklad));
            suite::put(w, "kodslo", Value(kodslo));
            suite::put(w, "eprom", Value(eprom));
        });
        open_tables();
    }
    // The fiscal-name modes screen 8 offers.
    static std::vector<int> fiscal_modes() {
        Value m;
        app::params::a_naz_fis(m);
        std::vector<int> out;
        for (const Value& v : m.arr()) out.push_back(static_cast<int>(v.num()));
        return out;
    }
    // Document kinds added to the branch (the tables are opened again to see them).
    void add_kinds(const std::vector<suite::DocKind>& kinds) {
        db::areas().close_all();
        suite::add_document_kinds("0001", "1", kinds);
        open_tables();
    }
    static suite::DocKind kind(const char* symbol, const char* kier, const char* mag,
                               const char* vat, const char* ewid, const char* fisk) {
        suite::DocKind k;
        k.symbol = symbol;
        k.nazwa = "Rodzaj testowy";
        k.oper_kier = kier;
        k.magazyn = mag;
        k.vat = vat;
        k.rodz_ewid = ewid;
        k.fiskalny = fisk;
        k.szablon = "****";
        return k;
    }
    std::string file_bytes() const {
        std::string s;
        fs::readfile(file, s);
        return s;
    }
    // A variable as a memory file holds it (nil when absent).
    static Value in_file(const std::string& path, const char* name) {
        auto vars = app::params::read_memory_file(path);
        auto it = vars.find(memvar::canonical(name));
        return it == vars.end() ? Value() : it->second;
    }
    Value saved(const char* name) const { return in_file(file, name); }
    void down(int n) {
        for (int i = 0; i < n; ++i) keys().key(K_DOWN);
    }
    std::string file;
};

// A screen routine run as the menu runs it.
using Routine = std::function<void()>;
Routine numbered(int n) {
    return [n] { app::params::get_params(Value(n)); };
}

struct OneField {
    const char* what;
    Routine open;
    int field;  // 1-based row of the screen
    std::function<void(VirtualBackend&)> change;
    const char* param;
    Value before;  // set before the screen opens
    Value after;   // what Ctrl+W stores
};

void space(VirtualBackend& k) {
    k.key(K_SPACE);
}
void space2(VirtualBackend& k) {
    k.key(K_SPACE).key(K_SPACE);
}
std::function<void(VirtualBackend&)> typed(const char* text) {
    return [text](VirtualBackend& k) { k.type(text).key(K_ENTER).key(K_UP); };
}

std::vector<OneField> one_field_cases() {
    return {
        {"3: secondary receipts", numbered(3), 1, space, "sp_wtor_fa", Value(1), Value(2)},
        {"3: out-of-range secondary documents", numbered(3), 2, space, "sp_wtor_pr", Value(7),
         Value(2)},
        {"3: foreign document check from 0", numbered(3), 12, space2, "sp_spr_obc", Value(0),
         Value(2)},
        {"3: copying in internal registers", numbered(3), 15, space, "sp_lustrz", Value(0),
         Value(1)},
        {"3: change computed", numbered(3), 17, space, "sp_reszta", Value(true), Value(false)},
        // Three ways for the components' issue: none, on a question, always (the save asks
        // only at 2).
        {"3: components' issue asked", numbered(3), 18, space, "sp_ww_skl", Value(1), Value(2)},
        {"3: components' issue always", numbered(3), 18, space2, "sp_ww_skl", Value(1), Value(3)},
        {"4: copies", numbered(4), 2, typed("3"), "sp_kopii", Value(1), Value(3)},
        {"4: condensed reports", numbered(4), 7, space, "sp_waski", Value(false), Value(true)},
        {"4: empty packaging rows", numbered(4), 11, typed("12"), "sp_op_pust", Value(0),
         Value(12)},
        {"5: gross to net", numbered(5), 1, space, "sp_stawki", Value(true), Value(false)},
        {"5: purchase VAT", numbered(5), 4, space2, "sp_vat_zk", Value(1), Value(3)},
        {"5: margin 3 beside margin 1", numbered(5), 10, typed("15"), "sp_c3", Value(10),
         Value(15)},
        {"5: mark-up", numbered(5), 11, space, "sp_narzut", Value(2), Value(1)},
        {"6: stocktaking order", numbered(6), 8, space, "sp_end_zer", Value(false), Value(true)},
        {"6: payment term", numbered(6), 3, typed("30"), "sp_data", Value(14), Value(30)},
        {"6: reserved NIP", numbered(6), 12, space, "sp_spr_nip", Value(2), Value(3)},
        {"8: packaging update from 0", numbered(8), 5, space, "sp_oppr_zw", Value(0), Value(1)},
        {"8: PLU proposal from 1", numbered(8), 6, space, "sp_podpplu", Value(1), Value(0)},
        {"8: collector message", numbered(8), 18, space, "sp_kol_kom", Value(true), Value(false)},
        {"9: packaging with customers", numbered(9), 1, space, "sp_kntopak", Value(false),
         Value(true)},
        {"9: below minimum price", numbered(9), 6, space, "sp_speqmin", Value(5), Value(1)},
        {"9: number column", numbered(9), 7, typed("30"), "sp_nr_szer", Value(20), Value(30)},
        {"10: closing invoices from 0", numbered(10), 13, space, "sp_zamfakt", Value(0), Value(1)},
        {"10: orders onto receipts from 2", numbered(10), 17, space, "sp_zam2par", Value(2),
         Value(0)},
        {"10: stocktaking by FIFO", numbered(10), 18, space, "sp_inkrefi", Value(false),
         Value(true)},
        {"11: currency rate", app::params::ed_par11, 6, space, "sp_wyb_kwal", Value(0), Value(1)},
        {"11: sale date", app::params::ed_par11, 2, space, "sp_cspgray", Value(true), Value(false)},
        {"11 deposit: invoice for deposits", app::params::ed_par11_k, 5, space, "sp_psk_wys",
         Value(0), Value(1)},
        {"11 deposit: limit", app::params::ed_par11_k, 8, typed("100"), "sp_limupr", Value(450),
         Value(100)},
        {"KSeF: goods name", app::params::par_ksef, 1, space2, "sp_ks_naz", Value(0), Value(2)},
        {"KSeF: packaging out of range", app::params::par_ksef, 4, space, "sp_ks_opak", Value(7),
         Value(1)},
    };
}

// Every screen: a field changed by keys is stored with Ctrl+W, in memory and in the file; the
// same keys ended with Esc leave the parameter and the file as they were.
TEST_F(Screens2, ChangeSavedWithCtrlWAndDroppedWithEsc) {
    for (const OneField& c : one_field_cases()) {
        SCOPED_TRACE(c.what);
        for (bool esc : {true, false}) {
            memvar::assign(c.param, c.before);
            ASSERT_TRUE(app::params::save_params());
            std::string bytes = file_bytes();
            down(c.field - 1);
            c.change(keys());
            keys().key(esc ? K_ESC : K_CTRL_W);
            c.open();
            EXPECT_EQ(keys().pending(), 0u);
            if (esc) {
                EXPECT_TRUE(memvar::get(c.param).exact_equal(c.before));
                EXPECT_EQ(file_bytes(), bytes);
            } else {
                EXPECT_TRUE(memvar::get(c.param).exact_equal(c.after))
                    << to_display(memvar::get(c.param));
                EXPECT_TRUE(saved(c.param).exact_equal(c.after)) << to_display(saved(c.param));
            }
        }
    }
}

// A memory file read for its values leaves the variables as they were: a public of the same
// name keeps its value and a variable only the file has does not stay.
TEST_F(Screens2, MemoryFileIsReadWithoutChangingVariables) {
    std::string path = file.substr(0, file.size() - 4) + "_read.xpf";
    memvar::declare_public("zz_text") = Value("in file");
    memvar::declare_public("zz_num") = Value(2.5, 5, 1);
    ASSERT_TRUE(save_memvars(path, "zz_*"));
    memvar::get("zz_text") = Value("here");
    memvar::release_publics("zz_num");

    auto vars = app::params::read_memory_file(path);
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars["ZZ_TEXT"].str(), "in file");
    EXPECT_TRUE(vars["ZZ_NUM"].exact_equal(Value(2.5, 5, 1)));
    EXPECT_EQ(memvar::get("zz_text").str(), "here");
    EXPECT_FALSE(memvar::is_public("zz_num"));
    EXPECT_TRUE(app::params::read_memory_file(path + "_missing.xpf").empty());
}

// The checks of edit fields: the refused value keeps the cursor in the field (the next typing
// lands in the same field), the accepted one moves on.
TEST_F(Screens2, EditFieldChecks) {
    struct Case {
        const char* what;
        Routine open;
        int field;
        const char* refused;
        const char* accepted;
        const char* param;
        double want;
        const char* message;  // shown for the refused value, "" none
    } cases[] = {
        {"rounding of 0", numbered(5), 5, "0", "2", "sp_zaokr", 2, ""},
        {"more than 5 decimals", numbered(6), 1, "6", "5", "sp_ilosc", 5, ""},
        {"multiplier below 1", numbered(9), 3, "0", "1", "sp_zakmnoz", 1, "Mnożnik"},
        {"number column of 14", numbered(9), 7, "14", "50", "sp_nr_szer", 50, ""},
        {"number column of 51", numbered(9), 7, "51", "15", "sp_nr_szer", 15, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenShot shot;
        down(c.field - 1);
        keys().type(c.refused).key(K_ENTER);
        if (*c.message) keys().action(shot.take()).key(K_ENTER);
        keys().key(K_HOME).key(K_CTRL_Y).type(c.accepted).key(K_ENTER).key(K_CTRL_W);
        c.open();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(memvar::get(c.param).num(), c.want);
        if (*c.message) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos);
        }
    }
    // Accepted at the edge: a sale-price rounding of 0 and margins of 0.
    down(5);
    keys().type("0").key(K_ENTER).type("0").key(K_ENTER).key(K_CTRL_W);
    app::params::ed_par5();
    EXPECT_EQ(memvar::get("sp_z_cen").num(), 0);
    EXPECT_EQ(memvar::get("sp_bonifki").log(), true);  // untouched in between
}

// Default documents: own sales invoices and sales issues that are not fiscal, never "Sn " or
// "Fd "; a stored kind that is no longer offered shows the "Fa " entry.
TEST_F(Screens2, DefaultDocumentKinds) {
    add_kinds({kind("Fd ", "s", "3", "0", "  ", "0"), kind("Fp ", "s", "3", "0", "FV", "1")});
    // Offered in table order: Fa, Fz, Ru, Wz (Fd, Fp, Pa, Sn and the others are not).
    const char* cycle[] = {"Fz ", "Ru ", "Wz ", "Fa "};
    for (int presses = 1; presses <= 4; ++presses) {
        memvar::assign("sp_podp_fa", Value("Fa "));
        memvar::assign("sp_podp_ru", Value("Xx "));
        down(2);
        for (int i = 0; i < presses; ++i) keys().key(K_SPACE);
        keys().key(K_CTRL_W);
        app::params::ed_par3();
        EXPECT_EQ(memvar::get("sp_podp_fa").str(), cycle[presses - 1]);
        EXPECT_EQ(memvar::get("sp_podp_ru").str(), "Fa ");
    }
}

TEST_F(Screens2, NoDocumentKindGivesTheFallbackEntries) {
    db::areas().close_all();
    {
        // Every kind of the branch taken away.
        ASSERT_TRUE(db::_open_set("DOKUMENT", "E"));
        db::WorkArea* w = db::areas().find("dokument");
        for (w->go_top(); !w->eof(); w->skip(1)) w->delete_record();
        db::_close_set("DOKUMENT");
    }
    db::set_deleted(true);
    open_tables();
    memvar::assign("sp_podp_fa", Value("Ru "));
    memvar::assign("sp_podp_fo", Value("Pz "));
    ScreenShot shot;
    keys().action(shot.take()).key(K_CTRL_W);
    app::params::ed_par3();
    EXPECT_EQ(memvar::get("sp_podp_fa").str(), "Fa ");
    EXPECT_EQ(memvar::get("sp_podp_ru").str(), "Fa ");
    EXPECT_NE(shot.text.find("Fa   │  Faktura własna"), std::string::npos);
    keys().key(K_CTRL_W);
    app::params::ed_par10();
    EXPECT_EQ(memvar::get("sp_podp_fo").str(), "Fo ");
    db::set_deleted(false);
}

// Screen 10: the foreign-document kind, the marks of field 4 and the quantity picture.
TEST_F(Screens2, ForeignDocumentsAndMarks) {
    add_kinds({kind("Fi ", "z", "5", "0", "ZV", "0")});  // a second foreign document
    memvar::assign("sp_podp_fo", Value("Qq "));          // not offered: the first entry
    memvar::assign("sp_ilosc", Value(3));
    ScreenShot shot;
    keys().action(shot.take());
    down(3);
    keys().key(K_SPACE).key(K_DOWN).key(K_SPACE).key(K_ENTER);  // marks the second kind
    keys().key(K_CTRL_W);
    app::params::ed_par10();
    EXPECT_EQ(memvar::get("sp_podp_fo").str(), "Fi ");  // Fi comes before Fo
    EXPECT_EQ(memvar::get("sp_opaobcy").str(), "Fo |");
    EXPECT_NE(shot.text.find("0.000"), std::string::npos);
}

// Screen 4: a switch opens its column window only with Enter; what the window hands back lives
// in the working copy until the screen is confirmed.
TEST_F(Screens2, PrintSwitchesOpenTheColumnWindows) {
    const std::string before = memvar::get("sp_roz_inw").str();
    // Space and an arrow: no window.
    down(7);
    keys().key(K_SPACE).key(K_DOWN).key(K_CTRL_W);
    app::params::ed_par4();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(memvar::get("sp_roz_inw").str(), before);

    for (bool confirm : {false, true}) {
        ScreenShot window;
        down(7);
        keys().key(K_SPACE).key(K_ENTER);
        keys().action(window.take()).type("5").key(K_ENTER).key(K_CTRL_W);
        keys().key(confirm ? K_CTRL_W : K_ESC);
        app::params::ed_par4();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(window.text.find("Kolumny zestawienia"), std::string::npos);
        std::string want = confirm ? " 5" + before.substr(2) : before;
        EXPECT_EQ(memvar::get("sp_roz_inw").str(), want);
    }
    // The packaging windows by their switches.
    memvar::assign("sp_szer_ok", Value(""));
    down(11);
    keys().key(K_SPACE).key(K_ENTER).key(K_CTRL_W).key(K_CTRL_W);
    app::params::ed_par4();
    EXPECT_EQ(memvar::get("sp_szer_ok").str(), " 3_13_40_ 0_ 0_10_10_10_18_");
}

TEST_F(Screens2, ColumnWindows) {
    struct Case {
        const char* what;
        bool (*open)(Value&);
        Value given;
        std::function<void(VirtualBackend&)> keys;
        bool result;
        std::string want;
    } cases[] = {
        {"widths from the defaults",
         packaging::kol_ko_szer,
         Value(""),
         {},
         true,
         " 3_13_40_ 0_ 0_10_10_10_18_"},
        {"a short list",
         packaging::kol_op_szer,
         Value(" 5_ 0_40_"),
         {},
         true,
         " 5_ 0_40_ 0_ 0_ 0_ 0_ 0_ 0_"},
        {"a width typed", packaging::kol_op_szer, Value(""),
         [](VirtualBackend& k) { k.key(K_DOWN).type("7").key(K_ENTER).type("12").key(K_ENTER); },
         true, " 5_ 7_12_ 3_ 8_ 8_ 0_10_ 0_"},
        {"Esc", packaging::kol_op_szer, Value("x"),
         [](VirtualBackend& k) { k.type("9").key(K_ENTER); }, false, "x"},
        {"captions from the defaults",
         packaging::kol_op_nazwy,
         Value(" "),
         {},
         true,
         text::_p("L.p.||Opakowanie|Mag|Cena|Ilos`c`||Wartos`c`|")},
        {"a caption typed", packaging::kol_ko_nazwy, Value("a|b|c"),
         [](VirtualBackend& k) { k.key(K_DOWN).type("Kod").key(K_ENTER); }, true, "a|Kod|c||||||"},
        {"F3 without a question", packaging::kol_op_szer, Value(" 1_ 1_ 1_ 1_ 1_ 1_ 1_ 1_ 1_"),
         [](VirtualBackend& k) { k.key(K_F3).key(K_ENTER); }, true, packaging::daj_dom_1()},
        {"stocktaking widths", stock::roz_def_kol, Value(""),
         [](VirtualBackend& k) { k.type("5").key(K_ENTER).key(K_DOWN).type("20").key(K_ENTER); },
         true, " 5_13_20_ 0_ 0_13_13_13_13_13_13_13_"},
    };
    const int colours = current_set();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memvar::declare_public("p_query") = Value(1);
        Value list = c.given;
        if (c.keys) c.keys(keys());
        keys().key(c.result ? K_CTRL_W : K_ESC);
        EXPECT_EQ(c.open(list), c.result);
        EXPECT_EQ(list.str(), c.want);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(current_set(), colours);  // the colour set in force before
    }
    // F3 answered No when the operator is asked: nothing changes and nothing is said.
    memvar::declare_public("p_query") = Value(2);
    Value list(" 1_ 1_ 1_ 1_ 1_ 1_ 1_ 1_ 1_");
    keys().key(K_F3).key('N').key(K_CTRL_W);
    EXPECT_TRUE(packaging::kol_op_szer(list));
    EXPECT_EQ(list.str(), " 1_ 1_ 1_ 1_ 1_ 1_ 1_ 1_ 1_");
}

TEST_F(Screens2, StocktakingWidthTable) {
    struct Case {
        Value setting;
        bool any;
        std::vector<int> widths;
    } cases[] = {
        {Value(""), true, {7, 13, 0, 0, 0, 13, 13, 13, 13, 13, 13, 13}},
        {Value(std::string(stock::kRozInwDefault).substr(1)),
         true,
         {7, 13, 0, 0, 0, 13, 13, 13, 13, 13, 13, 13}},
        {Value(replicate(" 0_", 12)), false, std::vector<int>(12, 0)},
    };
    for (const Case& c : cases) {
        memvar::assign("sp_roz_inw", c.setting);
        std::vector<int> t;
        EXPECT_EQ(stock::a_len_kol(t), c.any);
        EXPECT_EQ(t, c.widths);
    }
}

// Screen 6: the debt sub-settings take part only while documents for debtors are not simply
// allowed; going back to "allow" resets them.
TEST_F(Screens2, DebtSubSettingsFollowTheDebtorsField) {
    memvar::assign("sp_dlug", Value(1));
    memvar::assign("sp_dlug_za", Value(false));
    memvar::assign("sp_limit", Value(false));
    memvar::assign("sp_plat", Value(true));
    memvar::assign("sp_jm", Value("1"));
    ScreenShot shot;
    keys().action(shot.take());
    down(13);
    // 2; leaving the field brings the sub-settings in and the cursor back; the first of them.
    keys().key(K_SPACE).key(K_ENTER).key(K_DOWN).key(K_SPACE).key(K_CTRL_W);
    app::params::ed_par6();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("zamówień:  Nie"), std::string::npos);
    EXPECT_NE(shot.text.find("kontrahenta:   Niezerowe"), std::string::npos);
    EXPECT_NE(shot.text.find("płatności:  Tak"), std::string::npos);
    EXPECT_EQ(memvar::get("sp_dlug").num(), 2);
    EXPECT_TRUE(memvar::get("sp_dlug_za").log());
    EXPECT_EQ(memvar::get("sp_jm").str(), "     1");  // rewritten in the code width

    // Back to "allow": the sub-settings are reset and leave the editing.
    memvar::assign("sp_limit", Value(false));
    memvar::assign("sp_plat", Value(true));
    down(13);
    keys().key(K_SPACE).key(K_SPACE).key(K_DOWN).key(K_CTRL_W);  // 3, then 1; Down wraps to 1
    app::params::ed_par6();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(memvar::get("sp_dlug").num(), 1);
    EXPECT_FALSE(memvar::get("sp_dlug_za").log());
    EXPECT_TRUE(memvar::get("sp_limit").log());
    EXPECT_FALSE(memvar::get("sp_plat").log());
}

// Leaving the debtors field after changing it from 1 to 2, by a key that moves, brings the cursor
// back to it once the sub-settings are drawn; Ctrl+W keeps the screen at once, the sub-settings
// as they were shown.
TEST_F(Screens2, CursorComesBackToTheDebtorsFieldWhenItsSubSettingsAppear) {
    struct Case {
        int leave;
        std::vector<int> then;  // keys on the debtors field afterwards
        double dlug;
    } cases[] = {
        {K_ENTER, {K_SPACE, K_CTRL_W}, 3},
        {K_DOWN, {K_SPACE, K_CTRL_W}, 3},
        {K_UP, {K_SPACE, K_CTRL_W}, 3},
        {K_CTRL_W, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leave);
        memvar::assign("sp_dlug", Value(1));
        memvar::assign("sp_dlug_za", Value(false));
        memvar::assign("sp_jm", Value("1"));
        down(13);
        keys().key(K_SPACE).key(c.leave);
        for (int k : c.then) keys().key(k);
        app::params::ed_par6();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(memvar::get("sp_dlug").num(), c.dlug);
        EXPECT_FALSE(memvar::get("sp_dlug_za").log());
    }
}

// Screen 6's unit: a typed name is checked against the held unit; otherwise the units window
// chooses, and Esc there keeps the cursor in the field.
TEST_F(Screens2, UnitOfMeasureField) {
    memvar::assign("sp_jm", Value("     1"));
    ScreenShot browser;
    down(1);
    keys().key(K_CTRL_Y).type("kg").key(K_ENTER);  // not the held unit: the window opens
    keys().action(browser.take()).key(K_ESC);      // no choice: the field stays
    keys().key(K_HOME).key(K_CTRL_Y).type("szt").key(K_ENTER);  // the held unit's own name
    keys().key(K_CTRL_W);
    app::params::ed_par6();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(browser.text.find("Jednostki miary - wybór"), std::string::npos);
    EXPECT_EQ(memvar::get("sp_jm").str(), "     1");

    // A choice in the window: "kg" is the first unit in name order.
    down(1);
    keys().key(K_CTRL_Y).type("kg").key(K_ENTER).key(K_ENTER).key(K_CTRL_W);
    app::params::ed_par6();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(memvar::get("sp_jm").str(), "     2");

    // F2: the dictionary, on the held unit; Down and Enter take the next one.
    down(1);
    keys().key(K_F2).key(K_DOWN).key(K_ENTER).key(K_ENTER).key(K_CTRL_W);
    app::params::ed_par6();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(memvar::get("sp_jm").str(), "     1");
}

// A name that sorts after the last unit opens the window on the last unit rather than telling
// of an empty register, and the unit chosen there is what the field then shows.
TEST_F(Screens2, UnitNamedAfterTheLastUnitOpensTheWindowOnIt) {
    for (const char* typed : {"xyz", "t", "zł"}) {
        SCOPED_TRACE(typed);
        memvar::assign("sp_jm", Value("     2"));
        ScreenShot browser, field;
        down(1);
        keys().key(K_CTRL_Y).type(typed).key(K_ENTER);
        keys().action(browser.take()).key(K_ENTER);  // the window stands on "szt", the last
        keys().action(field.take()).key(K_CTRL_W);
        app::params::ed_par6();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(browser.text.find("Jednostki miary - wybór"), std::string::npos);
        EXPECT_EQ(browser.text.find("pusty"), std::string::npos) << browser.text;
        EXPECT_EQ(memvar::get("sp_jm").str(), "     1");
        std::istringstream lines(field.text);
        std::string line, unit_line;
        while (std::getline(lines, line))
            if (line.find("Podpowiedź jednostki miary:") != std::string::npos) unit_line = line;
        const std::string label = "miary: ";
        const size_t at = unit_line.find(label);
        ASSERT_NE(at, std::string::npos) << field.text;
        EXPECT_EQ(rtrim(unit_line.substr(at + label.size(), 10)), "szt") << unit_line;
    }
}

// Screen 7: five pages under a menu; a change is kept whichever key closes its page, and the
// set is saved after every page.
TEST_F(Screens2, PostingPages) {
    const std::string bytes = file_bytes();
    keys().key(K_ESC);
    app::params::ed_par7();
    EXPECT_EQ(file_bytes(), bytes);  // Esc in the menu: nothing written

    memvar::assign("sp_fk", Value(3));
    memvar::assign("sp_kontr", Value(1));
    ScreenShot second;
    keys().key(K_ENTER).key(K_SPACE).key(K_ESC);                          // FK: automatically
    keys().key(K_DOWN).key(K_ENTER).key(K_DOWN).key(K_SPACE).key(K_ESC);  // payer's code
    keys().action(second.take()).key(K_ENTER).key(K_ESC);  // the page last edited again
    keys().key(K_ESC);
    app::params::ed_par7();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(memvar::get("sp_fk").num(), 1);
    EXPECT_EQ(saved("sp_fk").num(), 1);
    EXPECT_EQ(memvar::get("sp_kontr").num(), 2);
    EXPECT_EQ(saved("sp_kontr").num(), 2);
    // After the second page the menu stands on it.
    EXPECT_NE(second.text.find("ROZRACHUNKI"), std::string::npos);
}

TEST_F(Screens2, PostingTwoLineLabels) {
    ScreenShot page;
    keys().key(K_ENTER).action(page.take()).key(K_ESC).key(K_ESC);
    app::params::ed_par7();
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < page.text.size()) {
        size_t end = page.text.find('\n', at);
        if (end == std::string::npos) end = page.text.size();
        lines.push_back(page.text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_GT(lines.size(), 20u);
    EXPECT_NE(lines[7].find("Sposób przesyłania wg schematów"), std::string::npos);
    EXPECT_NE(lines[17].find("Sposób wprowadzania opisu i szczegółow podczas zbiorczego"),
              std::string::npos);
    EXPECT_NE(lines[18].find("     przesyłu do FK:  Zbiorczo"), std::string::npos);
    EXPECT_NE(lines[20].find("Przesył \"Wszytkie"), std::string::npos);
}

// The fiscal-name modes follow the devices of the branch.
TEST_F(Screens2, FiscalNameModes) {
    EXPECT_EQ(fiscal_modes(), std::vector<int>({1}));
    add_device("2", "  1  1", "");  // another branch
    EXPECT_EQ(fiscal_modes(), std::vector<int>({1}));
    add_device("1", "  2  4", "");
    add_device("1", "  2  4", "");
    EXPECT_EQ(fiscal_modes(), std::vector<int>({1, 6, 15}));

    // Screen 8: a stored mode whose family is gone shows the first available of the order
    // 2, 3, 4, 5, 7 .. 15, never 6.
    memvar::assign("sp_naz_fis", Value(3));
    keys().key(K_CTRL_W);
    app::params::ed_par8();
    EXPECT_EQ(memvar::get("sp_naz_fis").num(), 15);

    add_device("1", "  1  1", "");
    EXPECT_EQ(fiscal_modes(), std::vector<int>({1, 2, 6, 15}));
    // The Elzab printer modes follow the family of the installed fiscal-printer driver.
    struct Driver {
        std::unique_ptr<platform::devices::FiscalDriver> old =
            platform::devices::install_fiscal_driver(
                std::make_unique<platform::devices::VirtualFiscalPrinter>("FP600"));
        ~Driver() { platform::devices::install_fiscal_driver(std::move(old)); }
    } fp600;
    // The older Posnet models keep their own link; a newer one is driven through the library.
    add_device("1", "  2  7", "bingo");
    add_device("1", "  2  7", "ecr");
    EXPECT_EQ(fiscal_modes(), std::vector<int>({1, 2, 12, 13, 3, 6, 15}));
    add_device("1", "  2  7", "therm");
    EXPECT_EQ(fiscal_modes(), std::vector<int>({1, 2, 12, 13, 3, 14, 6, 15}));
    Value m;
    Value texts = app::params::a_naz_fis(m);
    EXPECT_EQ(texts.at(1).str(), padr(text::_p(" Ogo`lny"), 30));
    EXPECT_EQ(texts.at(6).str(), padr(" Kasy Posnet (biblioteka dll)", 30));
}

// Screen 8 offers the library mode of a Posnet register the program drives through the driver
// library, and a stored mode 14 outlives the screen's Ctrl+W.
TEST_F(Screens2, PosnetLibraryModeIsOfferedAndKept) {
    auto posnet = [&](const char* eprom) { add_device("1", "  2  7", eprom); };
    posnet("bingo");
    EXPECT_EQ(fiscal_modes(), std::vector<int>({1, 3}));
    posnet("therm");
    EXPECT_EQ(fiscal_modes(), std::vector<int>({1, 3, 14}));
    posnet("ergo");
    EXPECT_EQ(fiscal_modes(), std::vector<int>({1, 3, 14}));

    memvar::assign("sp_naz_fis", Value(14));
    ScreenShot shot;
    keys().action(shot.take()).key(K_CTRL_W);
    app::params::ed_par8();
    EXPECT_NE(shot.text.find("Kasy Posnet (biblioteka dll)"), std::string::npos);
    EXPECT_EQ(memvar::get("sp_naz_fis").num(), 14);
}

// Screen 8: the units for the unit prices are chosen among the goods additional-data
// definitions; a number that names no definition shows " Brak".
TEST_F(Screens2, UnitsFromAdditionalDataDefinitions) {
    {
        memvar::declare_public("md_ilosc") = Value(2.6);  // whole definitions only
        memvar::declare_public("md_hash1") = Value(7);
        memvar::declare_public("md_n1") = Value("Waga");
        memvar::declare_public("md_hash2") = Value(12);
        memvar::declare_public("md_n2") = Value("Objetosc");
        std::string md = fs::map_path(app::svc::settings_file("\\MD") + memorxpf());
        ASSERT_TRUE(save_memvars(md, "md_*"));
        memvar::release_publics("md_*");
    }
    memvar::assign("sp_jm2mag", Value("  12"));
    memvar::assign("sp_jmjedn1", Value("  99"));
    memvar::assign("sp_jmjedn2", Value("brak"));
    memvar::assign("sp_jmjedn3", Value("   7"));
    ScreenShot shot;
    keys().action(shot.take());
    down(8);
    keys().key(K_SPACE).key(K_DOWN).key(K_SPACE).key(K_CTRL_W);
    app::params::ed_par8();
    EXPECT_NE(shot.text.find("  12: Objetosc"), std::string::npos);
    EXPECT_EQ(memvar::get("sp_jm2mag").str(), "brak");   // 12 -> wraps to Brak
    EXPECT_EQ(memvar::get("sp_jmjedn1").str(), "   7");  // Brak -> the first definition
    EXPECT_EQ(memvar::get("sp_jmjedn2").str(), "brak");
    EXPECT_EQ(memvar::get("sp_jmjedn3").str(), "   7");
    EXPECT_EQ(memvar::type_of("md_ilosc"), 'U');  // nothing of the file stays behind
}

TEST_F(Screens2, PluStartValues) {
    struct Case {
        bool goods;
        double plu0, pluopak;
        bool ok;
        const char* message;
    } cases[] = {
        {false, 0, 100, true, ""},
        {true, 200, 100, true, "pokrywa"},
        {true, 50, 100, true, ""},
        {true, -1, 100, false, "PLU towarów"},
        {false, 0, -1, false, "PLU opakowań"},
    };
    for (const Case& c : cases) {
        ScreenShot shot;
        keys().action(shot.take());
        if (*c.message) keys().key(K_ENTER);
        EXPECT_EQ(app::params::ok_plu0(c.goods, Value(c.plu0), Value(c.pluopak)), c.ok);
        if (*c.message) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos) << c.plu0 << " " << c.pluopak;
        } else
            EXPECT_EQ(keys().pending(), 1u);  // no message waited for the key
        reset_keyboard();
        install_virtual();
    }
}

// Screen 11: the deposit-invoice kind and, with the carton-and-foil feature, the marked kinds.
TEST_F(Screens2, DocumentsThreeKindLists) {
    add_kinds({kind("Fp ", "s", "3", "2", "FV", "0")});  // a deposit invoice
    memvar::assign("sp_psk_dok", Value("Fp "));
    down(5);
    keys().key(K_SPACE).key(K_CTRL_W);  // Fp -> wraps to Brak
    app::params::ed_par11_k();
    EXPECT_EQ(memvar::get("sp_psk_dok").str(), "   ");

    memvar::assign("sp_psk_dok", Value("Zz "));  // no such deposit invoice: Brak
    memvar::assign("sp_psk_wys", Value(2));
    keys().key(K_CTRL_W);
    app::params::ed_par11();  // the plain screen leaves the deposit parameters alone
    EXPECT_EQ(memvar::get("sp_psk_dok").str(), "Zz ");
    keys().key(K_CTRL_W);
    app::params::ed_par11_k();
    EXPECT_EQ(memvar::get("sp_psk_dok").str(), "   ");
    EXPECT_EQ(memvar::get("sp_psk_wys").num(), 2);

    // Cartons and foil: two kinds marked in the first list.
    memvar::declare_public("czy_pelu") = Value(true);
    memvar::assign("sp_dokpelu", Value(""));
    ScreenShot shot;
    keys().action(shot.take());
    down(7);
    keys().key(K_SPACE).key(K_SPACE).key(K_DOWN).key(K_SPACE).key(K_ENTER).key(K_CTRL_W);
    app::params::ed_par11();
    EXPECT_EQ(memvar::get("sp_dokpelu").str(), "Fa |Fz |");
    EXPECT_NE(shot.text.find("Dokum. bez kontroli kontrah. przy kop. Wz:"), std::string::npos);
}

// Screen 11 with the carton-and-foil lists: every row of the window keeps its right border, the
// last one too, whatever the marked kinds' field would show.
TEST_F(Screens2, DocumentsThreeKeepsItsRightBorder) {
    memvar::declare_public("czy_pelu") = Value(true);
    ScreenShot shot;
    keys().action(shot.take()).key(K_ESC);
    app::params::ed_par11();
    // The character of screen column `col` of a row (the rows are UTF-8).
    auto cell = [](const std::string& row, int col) {
        std::vector<std::string> cells;
        for (size_t i = 0; i < row.size();) {
            size_t n = 1;
            while (i + n < row.size() && (static_cast<unsigned char>(row[i + n]) & 0xC0) == 0x80)
                ++n;
            cells.push_back(row.substr(i, n));
            i += n;
        }
        return col < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(col)]
                                                    : std::string();
    };
    std::vector<std::string> rows;
    for (size_t at = 0, nl; (nl = shot.text.find('\n', at)) != std::string::npos; at = nl + 1)
        rows.push_back(shot.text.substr(at, nl - at));
    // The window: rows 2 to 3 + 9 fields + 1, columns 2 to 78.
    ASSERT_GT(rows.size(), 13u) << shot.text;
    EXPECT_EQ(cell(rows[2], 78), "\u2557") << shot.text;
    for (int r = 3; r <= 12; ++r) {
        EXPECT_EQ(cell(rows[static_cast<size_t>(r)], 78), "\u2551") << "row " << r << "\n"
                                                                    << shot.text;
    }
    EXPECT_EQ(cell(rows[13], 78), "\u255d") << shot.text;
}

// The e-invoice communication parameters with the additional header fields of the
// enterprise's document formats and the ksf_* file of the branch.
TEST_F(Screens2, EInvoiceTransactionConditions) {
    {
        memvar::declare_public("fx_ilosc") = Value(2.5);
        memvar::declare_public("fx_hash1") = Value(12);
        memvar::declare_public("fx_n1") = Value("Data umowy");
        memvar::declare_public("fx_hash2") = Value(15);
        memvar::declare_public("fx_n2") = Value("Nr umowy");
        ASSERT_TRUE(
            save_memvars(fs::map_path(app::svc::przeds_path() + "faktury" + memorxpf()), "fx_*"));
        memvar::release_publics("fx_*");
        memvar::declare_public("ksf_dumowy") = Value("  12");
        memvar::declare_public("ksf_nrumowy") = Value("  99");  // a field since removed
        memvar::declare_public("ksf_dzam") = Value(5);          // not a text
        ASSERT_TRUE(save_memvars(fs::map_path(app::params::ksf_file()), "ksf_*"));
        memvar::release_publics("ksf_*");
    }
    app::params::ksfpar_ini();
    EXPECT_EQ(memvar::get("ksf_dumowy").str(), "  12");
    EXPECT_EQ(memvar::get("ksf_dzam").str(), "");
    EXPECT_EQ(memvar::get("ksf_warum").str(), "");
    app::params::ksfpar_release();
    EXPECT_EQ(memvar::type_of("ksf_dumowy"), 'U');

    const std::string ksf = fs::map_path(app::params::ksf_file());
    std::string before;
    fs::readfile(ksf, before);
    down(5);
    keys().key(K_SPACE).key(K_SPACE).key(K_ESC);
    app::params::par_ksef();
    std::string after;
    fs::readfile(ksf, after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(memvar::type_of("ksf_dumowy"), 'U');

    ScreenShot shot;
    const int colours = current_set();
    keys().action(shot.take());
    down(5);
    keys().key(K_SPACE).key(K_SPACE).key(K_CTRL_W);  // contract number: field 15
    app::params::par_ksef();
    EXPECT_NE(shot.text.find("Warunki transakcji:"), std::string::npos);
    EXPECT_NE(shot.text.find("  12: Data umowy"), std::string::npos);
    EXPECT_EQ(in_file(ksf, "ksf_dumowy").str(), "  12");
    EXPECT_EQ(in_file(ksf, "ksf_nrumowy").str(), "  15");
    EXPECT_EQ(in_file(ksf, "ksf_dzam").str(), "brak");
    EXPECT_EQ(in_file(ksf, "ksf_warum").str(), "brak");
    EXPECT_EQ(memvar::type_of("ksf_dumowy"), 'U');
    EXPECT_EQ(current_set(), colours);
}

}  // namespace

namespace {

// The units window: a new unit takes the next code under the table lock and can be chosen at
// once; a name that exists already is stored only after the operator agrees.
TEST_F(Screens2, NewUnitInTheUnitsWindow) {
    add_unit("     7", "m");
    memvar::declare_public("p_query") = Value(1);
    Value code(""), name("");
    keys().key(K_INS).type("l").key(K_ENTER).key('T');  // added as 8
    keys().key(K_ENTER);                                // chosen
    EXPECT_TRUE(goods::jmbrowse(Value("wybor"), code, name));
    EXPECT_EQ(code.str(), "     8");
    EXPECT_EQ(name.str(), padr("l", 10));

    ScreenShot question;
    keys().key(K_INS).type("kg").key(K_ENTER).key('T');
    keys().action(question.take()).key('N');  // not a second "kg"
    keys().key(K_ESC).key('T');               // the form given up
    keys().key(K_ESC);                        // the window left without a choice
    EXPECT_FALSE(goods::jmbrowse(Value("wybor"), code, name));
    EXPECT_EQ(code.str(), "     8");
    EXPECT_NE(question.text.find("Istnieje już jednostka miary: kg"), std::string::npos);
    db::WorkArea* jm = db::areas().find("jm");
    int kg = 0;
    for (jm->go_top(); !jm->eof(); jm->skip(1))
        if (rtrim(jm->get(jm->field_index("nazwa")).str()) == "kg") ++kg;
    EXPECT_EQ(kg, 1);
}

}  // namespace
