// The packaging list: only the branch's packaging cards, opened on the first code at or after
// the one given; Enter chooses and leaves STAN_MAG on the card, Esc does not choose, typed
// letters search by code; an empty list offers a new packaging and a no closes it; the keys of
// the card's stock, its value, its groups, its PKWiU/SWW and its additional data each open their
// window over the list and give the list back, Ctrl+F4 not in fiscal mode.
#include <filesystem>
#include <sstream>

#include "platform/core/memfile.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/fs/paths.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/statline.h"
#include "tests/support/operator_of.h"
#include "tests/packaging/returnable/packaging_fixture.h"

using namespace packaging_testing;
using namespace platform::term;

namespace {

class Pack5PackagingList : public PackagingTest {
  protected:
    void TearDown() override {
        platform::suite::set_no_operator_control();
        PackagingTest::TearDown();
    }
    static void operator_of(const char* magazyny) { zel_test::operator_of(magazyny); }
    // The goods list's saved filter of the operator: none, or its warehouses and stock state.
    static void saved_filter(const char* mag, int st) {
        const std::string file = platform::fs::map_path(platform::suite::filt_mem());
        std::filesystem::remove(file);
        if (!mag) return;
        ASSERT_TRUE(platform::update_memfile(file, [&](platform::MemVars& v) {
            v = {{"FILT_O_MAG", Value(mag)}, {"FILT_O_ST", Value(st)}};
        }));
    }
    static std::string screen_row(const std::string& text, int row) {
        std::istringstream in(text);
        std::string line;
        for (int i = 0; i <= row && std::getline(in, line);) ++i;
        return line;
    }
};

// The cards the list offers: the operator's warehouses and the goods list's saved filter (its
// warehouses within the operator's, its stock state) limit them; Down twice and Enter stand on
// the last card offered. STAN_MAG is left without a filter.
TEST_F(Pack5PackagingList, TheOperatorsWarehousesAndTheSavedFilterLimitTheCards) {
    card("SKRZ_A", 1, 0, 5, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka A")}});
    card("SKRZ_B", 2, 0, 5, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka B")}});
    card("SKRZ_C", 1, 0, 0, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka C")}});
    db::WorkArea& s = area("stan_mag");
    const struct {
        const char* name;
        const char* oper;       // the operator's warehouses (nullptr: no operator control)
        const char* saved_mag;  // the saved filter's warehouses (nullptr: no settings file)
        int saved_st;
        std::vector<std::string> shown;  // the cards offered
    } cases[] = {
        {"no operator control, no filter", nullptr, nullptr, 1, {"A", "B", "C"}},
        {"an operator of warehouse 1", "1", nullptr, 1, {"A", "C"}},
        {"an operator of warehouse 1, the filter all", "1", "wszystkie", 1, {"A", "C"}},
        {"the saved filter of warehouse 2", "", "  2|", 1, {"B"}},
        {"the saved stock above zero", "", "wszystkie", 2, {"A", "B"}},
        {"the stock zero in warehouse 1", "", "  1|", 3, {"C"}},
        // Warehouse 2 is not the operator's: all warehouses, within the operator's.
        {"the filter outside the operator's warehouses", "1", "  2|", 1, {"A", "C"}},
        {"the operator's warehouse kept of the filter's", "1,2", "  1|  3|", 1, {"A", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.oper)
            operator_of(c.oper);
        else
            platform::suite::set_no_operator_control();
        saved_filter(c.saved_mag, c.saved_st);
        s.set_order(4);
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(K_DOWN).key(K_DOWN).key(K_ENTER);
        bool got = false;
        try {
            got = packaging::view_opak_list("");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << platform::term::screen_text();
        }
        EXPECT_TRUE(got);
        EXPECT_EQ(keys().pending(), 0u);
        const std::string list = shot.text.substr(0, shot.text.find("Nazwa:"));
        for (const char* n : {"A", "B", "C"}) {
            const bool offered = std::find(c.shown.begin(), c.shown.end(), n) != c.shown.end();
            EXPECT_EQ(list.find(std::string("Skrzynka ") + n) != std::string::npos, offered)
                << n << "\n"
                << shot.text;
        }
        EXPECT_EQ(platform::alltrim(db::field_text(s, "material")), "SKRZ_" + c.shown.back());
        EXPECT_EQ(s.filter_text(), "");
        EXPECT_EQ(s.order_number(), 4);
    }
}

// The information window under the list shows the card under the cursor (its labels and its
// name), and a card made by a recipe is marked over the frame with its recipe's kind.
TEST_F(Pack5PackagingList, TheInformationWindowAndTheRecipeMarkFollowTheCursor) {
    card("SKRZ_A", 1, 0, 5,
         {{"grupa", Value("o")},
          {"nazwa_mat", Value("Skrzynka A")},
          {"skladniki", Value("     1")},
          {"typ_rec", Value(2)}});
    card("SKRZ_C", 1, 0, 5, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka C")}});
    stock_testing::ScreenShot first, second;
    keys().action(first.take()).key(K_DOWN).action(second.take()).key(K_ESC);
    EXPECT_FALSE(packaging::view_opak_list(""));
    const int row = platform::term::maxrow() + 1 - 13;  // the window's first row of values
    const std::string a = screen_row(first.text, row), c = screen_row(second.text, row);
    EXPECT_NE(a.find("Nazwa:"), std::string::npos) << first.text;
    EXPECT_NE(a.find("Skrzynka A"), std::string::npos) << first.text;
    EXPECT_NE(c.find("Skrzynka C"), std::string::npos) << second.text;
    EXPECT_NE(screen_row(first.text, 0).find("Receptura (sprzedaż)"), std::string::npos)
        << first.text;
    EXPECT_EQ(screen_row(second.text, 0).find("Receptura ("), std::string::npos) << second.text;
}

TEST_F(Pack5PackagingList, OnlyPackagingCardsChosenByCodeOrSearch) {
    card("SKRZ_A", 1, 0, 5, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka A")}});
    card("SKRZ_C", 1, 0, 5, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka C")}});
    card("PIWO", 1, 0, 5, {{"grupa", Value("t")}, {"nazwa_mat", Value("Piwo jasne")}});
    card("PALETA", 1, 0, 5, {{"grupa", Value("o")}, {"nazwa_mat", Value("Paleta")}});
    db::WorkArea& s = area("stan_mag");
    struct Case {
        const char* name;
        const char* start;
        std::vector<int> keys;
        const char* typed;  // typed before the last key
        bool chosen;
        const char* card;  // STAN_MAG afterwards
    } cases[] = {
        {"a code between two: the next one", "SKRZ_B", {K_ENTER}, "", true, "SKRZ_C"},
        {"no code: the first packaging", "", {K_ENTER}, "", true, "PALETA"},
        {"a typed code searched", "", {K_ENTER}, "SKRZ", true, "SKRZ_A"},
        {"Esc leaves the card under the cursor", "SKRZ_A", {K_DOWN, K_ESC}, "", false, "SKRZ_C"},
        {"Ctrl+W chooses too", "PALETA", {K_CTRL_W}, "", true, "PALETA"},
        // Past the last packaging: on the last one, the list is not taken for empty.
        {"a code past the last: the last one", "ZZZ", {K_ENTER}, "", true, "SKRZ_C"},
        {"a typed code past the last: the last one", "", {K_ENTER}, "Z", true, "SKRZ_C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.set_order(4);
        stock_testing::ScreenShot shot;
        keys().action(shot.take());
        if (*c.typed) keys().type(c.typed);
        stock_testing::ScreenShot last;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            if (i + 1 == c.keys.size()) keys().action(last.take());
            keys().key(c.keys[i]);
        }
        bool got = false;
        try {
            got = packaging::view_opak_list(c.start);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << platform::term::screen_text();
        }
        EXPECT_EQ(got, c.chosen);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(platform::alltrim(db::field_text(s, "material")), c.card) << last.text;
        EXPECT_EQ(s.order_number(), 4);  // the caller's order comes back
        EXPECT_NE(shot.text.find("Lista opakowań"), std::string::npos) << shot.text;
        EXPECT_EQ(shot.text.find("Piwo jasne"), std::string::npos) << shot.text;
    }
}

TEST_F(Pack5PackagingList, AnEmptyListOffersANewPackaging) {
    card("PIWO", 1, 0, 5, {{"grupa", Value("t")}});
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key('N');
    EXPECT_FALSE(packaging::view_opak_list(""));
    EXPECT_NE(shot.text.find("Czy dodać nowe opakowanie ?"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Nie wprowadzono jeszcze żadnego opakowania !"), std::string::npos)
        << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// Each key's window over the list, closed with Esc, the list then left with Esc on the card it
// stood on; the key-help line names the keys (Ctrl+F4 only outside fiscal mode).
TEST_F(Pack5PackagingList, TheCardsWindowsOpenedFromTheList) {
    ASSERT_TRUE(db::_open_set("GRUPY|MATGRUPY", "SS"));
    card("SKRZ_A", 1, 0, 5, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka A")}});
    card("SKRZ_A", 2, 0, 3, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka A")}});
    auto utf8 = [](const char* backtick) {
        return platform::text::to_utf8(platform::text::_p(backtick),
                                       platform::text::data_codepage());
    };
    db::WorkArea& s = area("stan_mag");
    const struct {
        const char* name;
        int key;
        bool fiskal;
        std::vector<int> closing;  // the keys that close the window
        const char* shown;         // on the screen while the window is up
        const char* help;          // the key-help line meanwhile ("" not checked)
    } cases[] = {
        {"F7: the stock in every warehouse",
         K_F7,
         false,
         {K_ESC},
         "Stan analityczny towaru",
         "F4-Pokax` uwagi,Esc/Enter-Koniec"},
        {"Alt+F7: the stock's value",
         K_ALT_F7,
         false,
         {K_ESC},
         "Wartos`ciowy stan towaru na magazynie wg",
         ""},
        {"Ctrl+F7: the card's goods groups",
         K_CTRL_F7,
         false,
         {K_ESC},
         "Przedmiot obrotu nie przypisany do x`adnej grupy towarowej.",
         ""},
        // The parameter's stored 1 classifies by PKWiU: the window edits the SWW code.
        {"Ctrl+F8: the PKWiU/SWW window",
         K_CTRL_F8,
         false,
         {K_ESC},
         "SWW",
         "Enter/Ctrl+W-Wyjs`cie z zapisem,Esc-Wyjs`cie bez zapisu"},
        {"Ctrl+F4: the additional data", K_CTRL_F4, false, {K_ESC}, "Dane dodatkowe", ""},
        {"Ctrl+F4 in fiscal mode: nothing", K_CTRL_F4, true, {}, "Lista opakowan`", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.set_order(4);
        stock_testing::ScreenShot list, window;
        std::string list_help, window_help;
        keys()
            .action([&] {
                list.text = platform::term::screen_text();
                list_help = platform::tk::current_statline();
            })
            .key(c.key)
            .action([&] {
                window.text = platform::term::screen_text();
                window_help = platform::tk::current_statline();
            });
        for (int k : c.closing) keys().key(k);
        keys().key(K_ESC);
        bool got = true;
        try {
            got = packaging::view_opak_list("SKRZ_A", c.fiskal);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << platform::term::screen_text();
        }
        EXPECT_FALSE(got);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(window.text.find(utf8(c.shown)), std::string::npos) << window.text;
        if (*c.help) {
            EXPECT_EQ(window_help, c.help);
        }
        EXPECT_NE(list_help.find(",F7-Stany analityczne,Alt+F7-Stan mag. wart.,"),
                  std::string::npos)
            << list_help;
        EXPECT_NE(list_help.find(",Ctrl+F7-Grupa towarowa towaru,Ctrl+F8-Wys`wietlanie "
                                 "informacji o PKWiU/SWW"),
                  std::string::npos)
            << list_help;
        EXPECT_EQ(list_help.find(",Ctrl+F4-Dodatkowe dane") != std::string::npos, !c.fiskal)
            << list_help;
        if (c.fiskal) {
            EXPECT_EQ(window.text.find(utf8("Dane dodatkowe")), std::string::npos) << window.text;
        }
        EXPECT_EQ(platform::alltrim(db::field_text(s, "material")), "SKRZ_A");
        EXPECT_EQ(db::field_num(s, "magazyn"), 1);
        EXPECT_EQ(s.order_number(), 4);
    }
}

}  // namespace

// Ctrl+F3's eighth column is the classification the parameter names, as the parameter screen
// stores it: 1 " PKWiU " over the PKWiU code, 2 " SWW " over the SWW code.
TEST_F(Pack5PackagingList, TheLinearSearchTakesTheClassificationTheParameterChooses) {
    card("PALETA", 1, 0, 5, {{"grupa", Value("o")}});
    card("SKRZ_A", 1, 0, 5,
         {{"grupa", Value("o")}, {"pkwiu", Value("55.55")}, {"sww", Value("11.22")}});
    card("SKRZ_C", 1, 0, 5,
         {{"grupa", Value("o")}, {"pkwiu", Value("11.22")}, {"sww", Value("55.55")}});
    db::WorkArea& s = area("stan_mag");
    const struct {
        double sp_pkwiu;
        const char* heading;  // the eighth column's heading
        const char* other;    // the heading not shown
        const char* card;     // found by "11.22" after PALETA
    } cases[] = {
        {1, " PKWiU ", " SWW ", "SKRZ_C"},
        {2, " SWW ", " PKWiU ", "SKRZ_A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sp_pkwiu);
        set("sp_pkwiu", Value(c.sp_pkwiu));
        s.set_order(4);
        stock_testing::ScreenShot columns;
        keys().key(K_CTRL_F3).action(columns.take());
        for (int i = 0; i < 7; ++i) keys().key(K_DOWN);
        keys().key(K_ENTER).type("11.22").key(K_ENTER).key(K_ENTER);
        bool got = false;
        try {
            got = packaging::view_opak_list("PALETA");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << platform::term::screen_text();
        }
        EXPECT_TRUE(got);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(platform::alltrim(db::field_text(s, "material")), c.card);
        EXPECT_NE(columns.text.find(c.heading), std::string::npos) << columns.text;
        EXPECT_EQ(columns.text.find(c.other), std::string::npos) << columns.text;
    }
}
