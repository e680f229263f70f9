// The brewery exchange's parameter menu driven on the virtual console: the exchange location
// typed on its screen and the settings saved from the menu's save item, then read back as a
// run loads them (the password recovered from its scrambled form); Esc on the location screen
// keeps every setting; a port outside 1 to 65535 and a time-out of 0 are not taken; the
// screens say their outcome from level 3 and the menu asks before it is left with Esc.
#include <fstream>
#include <iterator>
#include <string>

#include "exchange/brewery/settings.h"
#include "exchange/brewery/settings_sets.h"
#include "exchange/exchange.h"
#include "platform/core/memfile.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Brewery3ParamMenu : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        set("sp_ceny", Value(false));
        set("p_query", Value(2));
    }
    bool kp_param() {
        expr::Args a;
        return expr::call("KP_PARAM", a).as_log(false);
    }
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
};

TEST_F(Brewery3ParamMenu, TheLocationTypedIsSavedFromTheMenu) {
    using namespace term;
    keys().key(K_ENTER);                                 // item 1: the location screen
    keys().key(K_DOWN).type("ftp.kp.test").key(K_DOWN);  // the address
    keys().type("dystrybutor").key(K_DOWN);              // the login
    keys().type("Tajne-1").key(K_DOWN);                  // the password
    keys().type("2121").key(K_DOWN);                     // the port
    keys().key(K_CTRL_W);                                // left: taken over
    keys().key(K_END).key(K_ENTER).type("T");            // the save item, confirmed
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(memvar::type_of("kp_init"), 'U');  // released with the menu
    ASSERT_TRUE(exchange::brewery::kp_ini(nullptr, nullptr, true));
    EXPECT_EQ(memvar::text("kp_ftp_adr"), "ftp.kp.test");
    EXPECT_EQ(memvar::text("kp_ftp_log"), "dystrybutor");
    EXPECT_EQ(memvar::text("kp_ftp_pas"), "Tajne-1");
    EXPECT_EQ(memvar::num("kp_ftp_port"), 2121);
    EXPECT_EQ(memvar::text("kp_fcat"), ".\\");
    exchange::brewery::kp_release();
}

TEST_F(Brewery3ParamMenu, APortOutOfRangeAndATimeOutOfZeroAreRefusedOnTheLocationScreen) {
    using namespace term;
    std::string shown;
    keys().key(K_ENTER).key(K_DOWN).type("ftp.kp.test").key(K_DOWN);  // the address
    keys().key(K_DOWN).type("Tajne-1").key(K_DOWN);                   // login, password
    keys().type("70000").key(K_DOWN);                                 // the port: refused
    keys().action([&] { shown = term::screen_text(); }).key(K_ENTER);
    keys().type("2121").key(K_DOWN);
    keys().type("0").key(K_DOWN);  // the time-out: refused
    keys().action([&] { shown += term::screen_text(); }).key(K_ENTER);
    keys().type("5000").key(K_DOWN).key(K_CTRL_W);
    keys().key(K_END).key(K_ENTER).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Port musi być z zakresu 1 - 65535 !"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Timeout musi być większy od zera !"), std::string::npos) << shown;
    ASSERT_TRUE(exchange::brewery::kp_ini(nullptr, nullptr, true));
    EXPECT_EQ(memvar::num("kp_ftp_port"), 2121);
    EXPECT_EQ(memvar::num("kp_ftp_tim"), 5000);
    exchange::brewery::kp_release();
}

TEST_F(Brewery3ParamMenu, EscOnTheLocationScreenKeepsEverySetting) {
    using namespace term;
    keys().key(K_ENTER).key(K_DOWN).type("ftp.kp.test").key(K_ESC);
    keys().key(K_ESC);  // nothing changed: the menu is left without a question
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(exchange::brewery::kp_ini());
    EXPECT_FALSE(memvar::log("kp_init"));
    EXPECT_EQ(memvar::text("kp_ftp_adr"), "");
    exchange::brewery::kp_release();
}

// From the question level 3 the location screen says whether it took its values, changed or
// not; Esc from the menu asks after a change, and a No keeps the menu.
TEST_F(Brewery3ParamMenu, TheScreensSayTheOutcomeAndTheMenuAsksBeforeLeaving) {
    using namespace term;
    set("p_query", Value(3));
    std::string dropped, taken, asked;
    keys().key(K_ENTER).key(K_ESC);  // the location screen, left at once with Esc
    keys().action([&] { dropped = term::screen_text(); }).key(K_ENTER);
    // Item 1 again (the menu stands on the next item), an address typed, left with Ctrl+W.
    keys().key(K_UP).key(K_ENTER).key(K_DOWN).type("ftp.kp.test").key(K_CTRL_W);
    keys().action([&] { taken = term::screen_text(); }).key(K_ENTER);
    keys().key(K_ESC);
    keys().action([&] { asked = term::screen_text(); }).type("N");  // the menu stays
    keys().key(K_ESC).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(dropped.find("Parametry nie są zapamiętane !"), std::string::npos) << dropped;
    EXPECT_NE(taken.find("Parametry są zapamiętane !"), std::string::npos) << taken;
    EXPECT_NE(asked.find("Chcesz wyjść bez zapisania parametrów ?"), std::string::npos) << asked;
}

// A login and a password longer than the screen shows (45 of the 60 the settings keep), stored
// before, come out of the location screen whole whether it is left from its first field or after
// passing through every field, and the saved file still holds the password enciphered.
TEST_F(Brewery3ParamMenu, ALongStoredLoginAndPasswordSurviveTheLocationScreen) {
    using namespace term;
    namespace mv = platform::memvar;
    const std::string login = "dystrybutor.hurtowni.piwa.w.poznaniu.nr.00045";
    const std::string password = "Tajne-1234567890-abcdefghij-ABCDEFGHIJ-XYZ!45";
    ASSERT_EQ(login.size(), 45u);
    ASSERT_EQ(password.size(), 45u);
    struct Case {
        const char* how;
        int downs;  // fields passed with Down before Ctrl+W
    };
    for (const Case& c : {Case{"left from the first field", 0}, Case{"every field passed", 8}}) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(exchange::brewery::kp_ini());
        mv::assign("kp_ftp_adr", Value("ftp.kp.test"));
        mv::assign("kp_ftp_log", Value(login));
        mv::assign("kp_ftp_pas", Value(password));
        ASSERT_TRUE(exchange::brewery::zap_param(false));
        exchange::brewery::kp_release();
        keys().key(K_ENTER);  // item 1: the location screen
        for (int i = 0; i < c.downs; ++i) keys().key(K_DOWN);
        keys().key(K_CTRL_W);
        keys().key(K_END).key(K_ENTER).type("T");  // saved
        ASSERT_TRUE(kp_param());
        EXPECT_EQ(keys().pending(), 0u);
        std::ifstream in(fs::map_path(exchange::brewery::kp_enterprise_file()), std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.find(password.substr(0, 20)), std::string::npos) << "in the clear";
        ASSERT_TRUE(exchange::brewery::kp_ini(nullptr, nullptr, true));
        EXPECT_EQ(mv::text("kp_ftp_log"), login);
        EXPECT_EQ(mv::text("kp_ftp_pas"), password);
        exchange::brewery::kp_release();
    }
}

// Esc asks before leaving only when a screen of the menu changed a setting that is not saved
// yet: not at once, not after a screen left as it was, not when the menu is opened again after
// a save; after a change it asks, a No keeps the menu and a Yes leaves nothing saved.
TEST_F(Brewery3ParamMenu, EscAsksOnlyWhenSomethingIsUnsaved) {
    using namespace term;
    std::string asked;
    auto leave_unasked = [&] {
        // A question would take the "T"; unasked, the menu is gone and the "T" is left over.
        keys().key(K_ESC).type("T");
        ASSERT_TRUE(kp_param());
        EXPECT_EQ(keys().pending(), 1u);
        term::inkey(0);
    };
    {
        SCOPED_TRACE("Esc at once");
        leave_unasked();
    }
    {
        SCOPED_TRACE("a screen left as it was");
        keys().key(K_ENTER).key(K_CTRL_W);
        leave_unasked();
    }
    {
        SCOPED_TRACE("a change");
        keys().key(K_ENTER).key(K_DOWN).type("ftp.kp.test").key(K_CTRL_W);
        keys().key(K_ESC).action([&] { asked = term::screen_text(); }).type("N");  // stays
        keys().key(K_ESC).type("T");
        ASSERT_TRUE(kp_param());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(asked.find("Chcesz wyjść bez zapisania parametrów ?"), std::string::npos)
            << asked;
        ASSERT_TRUE(exchange::brewery::kp_ini());
        EXPECT_EQ(memvar::text("kp_ftp_adr"), "");  // nothing saved
        exchange::brewery::kp_release();
    }
    {
        SCOPED_TRACE("saved, then opened again");
        keys().key(K_ENTER).key(K_DOWN).type("ftp.kp.test").key(K_CTRL_W);
        keys().key(K_END).key(K_ENTER).type("T");
        ASSERT_TRUE(kp_param());
        EXPECT_EQ(keys().pending(), 0u);
        leave_unasked();
        ASSERT_TRUE(exchange::brewery::kp_ini(nullptr, nullptr, true));
        EXPECT_EQ(memvar::text("kp_ftp_adr"), "ftp.kp.test");
        exchange::brewery::kp_release();
    }
}

// The branch list marks the branch under the highlight with Ins; its key help names the keys,
// the horizontal line standing for the minus key.
TEST_F(Brewery3ParamMenu, InsMarksABranch) {
    using namespace term;
    std::string shown;
    keys().key(K_DOWN).key(K_ENTER);                               // item 2: the branches
    keys().action([&] { shown = term::screen_text(); }).key(' ');  // no key of the list
    keys().key(K_INS);
    keys().key(K_UP).key(K_ENTER);  // back on the first, taken
    keys().key(K_END).key(K_ENTER).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("+/─/Ins-Oznacz/Anuluj wszystkie"), std::string::npos) << shown;
    ASSERT_TRUE(exchange::brewery::kp_ini(nullptr, nullptr, true));
    EXPECT_EQ(memvar::text("kp_oddzial"), "1|");
    exchange::brewery::kp_release();
}

// The additional-data mappings (item 9) open on the definitions the stored numbers name and
// store them back as the number in four places, every mapping that names nothing or a number
// no longer defined as "brak", never an empty text; a viewer setting outside 1 to 3 as 1. The
// menu then stands on its save item.
TEST_F(Brewery3ParamMenu, TheMappingsAreStoredAsDefinitionNumbersOrBrak) {
    using namespace term;
    namespace mv = platform::memvar;
    const std::string data = suite::przeds_path();
    mv::declare_public("md_ilosc") = Value(2.0);
    mv::declare_public("md_hash1") = Value(12.0);
    mv::declare_public("md_n1") = Value("Kod SKU");
    mv::declare_public("md_hash2") = Value(3.0);
    mv::declare_public("md_n2") = Value("Litry");
    ASSERT_TRUE(
        save_memvars(fs::map_path(data + suite::_kat_mem() + "\\MD00011" + memorxpf()), "md_*"));
    mv::declare_public("fx_ilosc") = Value(1.0);
    mv::declare_public("fx_hash1") = Value(5.0);
    mv::declare_public("fx_n1") = Value("Zamowienie KP");
    ASSERT_TRUE(save_memvars(fs::map_path(data + fmemorxpf("faktury.mem")), "fx_*"));
    mv::release_publics("md_*");
    mv::release_publics("fx_*");
    ASSERT_TRUE(stock::brewery::kp_ini());
    mv::assign("kz_kod_sku", Value("12"));  // found without its blanks
    mv::assign("kz_przel_l", Value("   3"));
    mv::assign("kz_kateg", Value("Brak"));   // no datum
    mv::assign("kz_id_kat", Value("  99"));  // no longer defined
    mv::assign("kz_nr_zam", Value("   5"));
    mv::assign("kz_ph_imie", Value("  12"));  // a goods datum's number, not a document's
    mv::assign("kp_viewer", Value(7));
    mv::assign("kp_wstecz", Value(3));
    mv::assign("kp_NrZTyp", Value(true));
    ASSERT_TRUE(save_memvars(fs::map_path(exchange::brewery::kp_enterprise_file()), "kp_*"));
    ASSERT_TRUE(save_memvars(fs::map_path(exchange::brewery::kp_branch_file()), "kz_*"));
    stock::brewery::kp_release();
    std::string menu;
    for (int i = 0; i < 8; ++i) keys().key(K_DOWN);
    keys().key(K_ENTER).key(K_CTRL_W);  // item 9, left at once
    keys().action([&] { menu = term::screen_text(); }).key(K_ENTER).type("T");  // saved
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(exchange::brewery::kp_ini());
    EXPECT_EQ(mv::text("kz_kod_sku"), "  12");
    EXPECT_EQ(mv::text("kz_przel_s"), "brak");
    EXPECT_EQ(mv::text("kz_przel_l"), "   3");
    EXPECT_EQ(mv::text("kz_kateg"), "brak");
    EXPECT_EQ(mv::text("kz_id_kat"), "brak");
    EXPECT_EQ(mv::text("kz_obj_alk"), "brak");
    EXPECT_EQ(mv::text("kz_nr_zam"), "   5");
    EXPECT_EQ(mv::text("kz_ph_imie"), "brak");
    EXPECT_EQ(mv::text("kz_ph_naz"), "brak");
    EXPECT_EQ(mv::text("kz_ph_id"), "brak");
    EXPECT_EQ(mv::num("kp_viewer"), 1);
    EXPECT_EQ(mv::num("kp_wstecz"), 3);
    EXPECT_TRUE(mv::log("kp_NrZTyp"));
    exchange::brewery::kp_release();
}

// Esc on the mappings keeps all fourteen settings whatever was changed.
TEST_F(Brewery3ParamMenu, EscOnTheMappingsKeepsEverySetting) {
    using namespace term;
    namespace mv = platform::memvar;
    for (int i = 0; i < 8; ++i) keys().key(K_DOWN);
    keys().key(K_ENTER);
    for (int i = 0; i < 6; ++i) keys().key(K_DOWN);
    keys().key(K_SPACE).key(K_DOWN).key(K_DOWN).key(K_SPACE).key(K_ESC);  // viewer, type flag
    keys().key(K_ENTER).type("T");  // the save item stands highlighted: saved
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(exchange::brewery::kp_ini());
    EXPECT_EQ(mv::num("kp_viewer"), 1);
    EXPECT_FALSE(mv::log("kp_NrZTyp"));
    EXPECT_EQ(mv::text("kz_kod_sku"), "");  // never visited: as it was
    exchange::brewery::kp_release();
}

// The branch list: Ins toggles the branch under the highlight and keeps the mark of a branch no
// longer in the table, "+" marks every branch of the list in its order, "-" drops every mark.
// With more branches than fit below the menu the list still opens two rows below it, and a
// name too long for its line ends in "...".
TEST_F(Brewery3ParamMenu, TheBranchListMarksAsItsKeysSay) {
    using namespace term;
    namespace mv = platform::memvar;
    ASSERT_TRUE(db::_open_set("ZAKLAD", ""));
    const std::string codes = "23456789ABCDEFG";
    for (char c : codes)
        add("zaklad", {{"przeds", Value("0001")},
                       {"zaklad", Value(std::string(1, c))},
                       {"skrot", Value(std::string("Z") + c)},
                       {"nazwa", Value(c == '2' ? "Hurtownia " + std::string(50, 'n') + "KONIEC"
                                                : std::string("Oddział ") + c)}});
    db::_close_set("ZAKLAD");
    ASSERT_TRUE(stock::brewery::kp_ini());
    mv::assign("kp_oddzial", Value("Z|1|"));
    ASSERT_TRUE(save_memvars(fs::map_path(exchange::brewery::kp_enterprise_file()), "kp_*"));
    stock::brewery::kp_release();
    auto stored = [] {
        EXPECT_TRUE(exchange::brewery::kp_ini());
        const std::string v = platform::memvar::text("kp_oddzial");
        exchange::brewery::kp_release();
        return v;
    };
    std::string list;
    keys().key(K_DOWN).key(K_ENTER);
    keys().action([&] { list = term::screen_text(); }).key(K_INS).key(K_INS).key(K_ENTER);
    keys().key(K_END).key(K_ENTER).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(stored(), "Z|2|");
    size_t row = 0, at = list.find("Wybierz elementy");
    for (size_t i = 0; i < at && at != std::string::npos; ++i) row += list[i] == '\n';
    EXPECT_EQ(row, 6u) << list;
    EXPECT_NE(list.find("Z2, Hurtownia " + std::string(38, 'n') + "..."), std::string::npos)
        << list;
    EXPECT_EQ(list.find("KONIEC"), std::string::npos) << list;

    keys().key(K_DOWN).key(K_ENTER).key('+').key(K_ENTER);
    keys().key(K_END).key(K_ENTER).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    std::string all = "1|";
    for (char c : codes) all += std::string(1, c) + "|";
    EXPECT_EQ(stored(), all);

    keys().key(K_DOWN).key(K_ENTER).key('-').key(K_INS).key(K_ENTER);  // then the first marked
    keys().key(K_END).key(K_ENTER).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(stored(), "1|");
}

// The warehouses (item 3): the dictionary opens on the warehouses chosen before, so a mark added
// keeps them, and Esc in it leaves the choice as it was (not every warehouse of the branch).
TEST_F(Brewery3ParamMenu, TheWarehouseChoiceStartsFromTheStoredMarksAndEscKeepsThem) {
    using namespace term;
    ASSERT_TRUE(db::_open_set("ID_MAGAZ", ""));
    for (double nr : {2.0, 3.0})
        add("id_magaz", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"magazyn", Value(nr, 3, 0)},
                         {"nazwa_mag", Value("Magazyn " + std::to_string(static_cast<int>(nr)))}});
    db::_close_set("ID_MAGAZ");
    ASSERT_TRUE(stock::brewery::kp_ini());
    memvar::assign("kz_magi", Value("  2|"));
    ASSERT_TRUE(save_memvars(fs::map_path(exchange::brewery::kp_branch_file()), "kz_*"));
    stock::brewery::kp_release();
    auto stored = [] {
        EXPECT_TRUE(exchange::brewery::kp_ini());
        const std::string v = platform::memvar::text("kz_magi");
        exchange::brewery::kp_release();
        return v;
    };
    struct Case {
        const char* name;
        std::vector<int> keys;  // in the dictionary, which opens on its first row (warehouse 1)
        const char* kept;
    };
    const Case cases[] = {
        {"Esc in the dictionary", {K_ESC}, "  2|"},
        {"warehouse 3 marked as well", {K_DOWN, K_DOWN, K_SPACE, K_CTRL_W}, "  2|  3|"},
        {"warehouse 2 unmarked", {K_DOWN, K_SPACE, K_CTRL_W}, "  3|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys().key(K_DOWN).key(K_DOWN).key(K_ENTER);
        for (int k : c.keys) keys().key(k);
        keys().key(K_END).key(K_ENTER).type("T");
        ASSERT_TRUE(kp_param());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(stored(), c.kept);
    }
}

// The menu opens over a clean status row: a search text a browse left there is cleared.
TEST_F(Brewery3ParamMenu, TheMenuClearsTheStatusRow) {
    tk::daj_wzorzec(Value(), Value("STARY WZORZEC"));
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ESC);
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Definicja oddziałów"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("STARY WZORZEC"), std::string::npos) << shown;
}

// The kind of the brewery's orders (item 8) is chosen among the order kinds of the branch alone
// (sales direction, stock effect "7"); the kinds' table keeps no filter afterwards.
TEST_F(Brewery3ParamMenu, TheOrderKindIsChosenAmongTheBranchsOrderKinds) {
    using namespace term;
    namespace mv = platform::memvar;
    if (!db::areas().find("dokument")) {
        ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    }
    for (auto [zaklad, kind, kier, mag] :
         {std::tuple{"1", "Fa ", "s", "3"}, std::tuple{"1", "Zk ", "z", "7"},
          std::tuple{"2", "Zo ", "s", "7"}, std::tuple{"1", "Zm ", "s", "7"}})
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value(zaklad)},
                         {"dokument", Value(kind)},
                         {"nazwa_dok", Value(std::string("Rodzaj ") + kind)},
                         {"oper_kier", Value(kier)},
                         {"magazyn", Value(mag)}});
    std::string list;
    for (int i = 0; i < 7; ++i) keys().key(K_DOWN);
    keys().key(K_ENTER);
    keys().action([&] { list = term::screen_text(); }).key(K_ENTER);  // the only kind offered
    keys().key(K_END).key(K_ENTER).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(list.find("Zm "), std::string::npos) << list;
    for (const char* other : {"Rodzaj Fa", "Rodzaj Zk", "Rodzaj Zo"})
        EXPECT_EQ(list.find(other), std::string::npos) << other << list;
    EXPECT_EQ(area("dokument").filter_text(), "");
    ASSERT_TRUE(exchange::brewery::kp_ini());
    EXPECT_EQ(mv::text("kz_dokzam"), "Zm ");
    exchange::brewery::kp_release();
}

// Esc in the document-kind dictionaries (items 7 and 8) keeps the kinds chosen before: the
// exported kinds are not emptied (a report would then send no sales) nor the order kind
// replaced by "???".
TEST_F(Brewery3ParamMenu, EscInTheDocumentKindDictionariesKeepsTheKinds) {
    using namespace term;
    namespace mv = platform::memvar;
    if (!db::areas().find("dokument")) {
        ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    }
    for (auto [kind, mag] : {std::pair{"Fa ", "3"}, std::pair{"Sn ", "4"}, std::pair{"Zm ", "7"}})
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(kind)},
                         {"nazwa_dok", Value(std::string("Rodzaj ") + kind)},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value(mag)}});
    ASSERT_TRUE(stock::brewery::kp_ini());
    mv::assign("kz_doki", Value("^Fa "));
    mv::assign("kz_dokzam", Value("Zm "));
    ASSERT_TRUE(save_memvars(fs::map_path(exchange::brewery::kp_branch_file()), "kz_*"));
    stock::brewery::kp_release();
    for (int i = 0; i < 6; ++i) keys().key(K_DOWN);
    keys().key(K_ENTER).key(K_DOWN).key(K_SPACE).key(K_ESC);  // item 7: Sn marked, then Esc
    keys().key(K_ENTER).key(K_ESC);                           // item 8, left with Esc
    keys().key(K_END).key(K_ENTER).type("T");
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(exchange::brewery::kp_ini());
    EXPECT_EQ(mv::text("kz_doki"), "^Fa ");
    EXPECT_EQ(mv::text("kz_dokzam"), "Zm ");
    exchange::brewery::kp_release();
    EXPECT_EQ(area("dokument").filter_text(), "");
}

// The mapping fields of the export and import parameters (item 9) stay inside the window's
// frame (column 78), the longest label's too.
TEST_F(Brewery3ParamMenu, TheMappingFieldsStayInsideTheWindow) {
    using namespace term;
    std::string shown;
    for (int i = 0; i < 8; ++i) keys().key(K_DOWN);
    keys().key(K_ENTER).action([&] { shown = term::screen_text(); }).key(K_ESC);
    keys().key(K_ESC);
    ASSERT_TRUE(kp_param());
    EXPECT_EQ(keys().pending(), 0u);
    int checked = 0;
    size_t from = 0;
    while (from < shown.size()) {
        size_t end = shown.find('\n', from);
        if (end == std::string::npos) end = shown.size();
        const std::string line = shown.substr(from, end - from);
        from = end + 1;
        if (line.find("Pole ") == std::string::npos) continue;
        ++checked;
        // The two frames at the line's end: the window's (column 78) and the menu's (79).
        EXPECT_EQ(line.size() >= 6 ? line.substr(line.size() - 6) : line, "\u2551\u2551") << line;
    }
    EXPECT_EQ(checked, 10) << shown;
}

}  // namespace
