// The settings sets of the joinery imports: the loaders (a set never saved refuses the import,
// a stored value of the wrong type takes its fallback) and the two screens saving their sets
// whole, with the order and issue kinds of the branch proposed.
#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "platform/core/memfile.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Joinery3Settings : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        ASSERT_TRUE(db::_open_set("DOKUMENT|ID_MAGAZ|JM", ""));
        add("jm", {{"slownik", Value(" ")}, {"jm", Value("     1")}, {"nazwa", Value("szt")}});
        set("p_query", Value(1));
        for (auto [kind, mag] :
             {std::pair{"Zm ", "7"}, std::pair{"Ww ", "1"}, std::pair{"Fa ", "3"}})
            add("dokument", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value(kind)},
                             {"nazwa_dok", Value(kind)},
                             {"oper_kier", Value("s")},
                             {"magazyn", Value(mag)},
                             {"vat", Value("0")}});
    }
    Value stored(const char* ext, const char* name) {
        for (const auto& [n, v] : read_memvars(fs::map_path(exchange::joinery::set_file(ext))))
            if (lower_ascii(n) == name) return v;
        return {};
    }
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
    std::string shown;
};

TEST_F(Joinery3Settings, ASetNeverSavedRefusesTheImportButNotTheScreen) {
    keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(exchange::ini_stc(Value()));
    EXPECT_NE(shown.find("Opcja nie zainicjowana!"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Wejdź do opcji \"Parametry\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("ustaw je a następnie zapisz."), std::string::npos) << shown;
    EXPECT_TRUE(exchange::ini_stc(Value(true)));
    EXPECT_EQ(memvar::text("stc_fcat"), ".\\");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Joinery3Settings, AStoredValueOfTheWrongTypeTakesItsFallback) {
    set("stc_init", Value(true));
    set("stc_fcat", Value(5));
    set("stc_cenasp", Value("3"));
    ASSERT_TRUE(exchange::joinery::save_set(".stc", "stc_*"));
    memvar::release_publics("stc_*");
    ASSERT_TRUE(exchange::ini_stc(Value()));
    EXPECT_EQ(memvar::text("stc_fcat", "?"), "");  // not ".\"
    EXPECT_EQ(memvar::num("stc_cenasp"), 1);
    EXPECT_TRUE(exchange::stc_release());
    EXPECT_EQ(memvar::type_of("stc_init"), 'U');
    EXPECT_NE(exchange::joinery::set_file(".stc").find("\\sp00011.stc"), std::string::npos);
}

TEST_F(Joinery3Settings, TheScreensSaveTheirSetsWholeWithTheBranchsKinds) {
    keys().key(term::K_CTRL_W);
    ASSERT_TRUE(exchange::stc_par());
    EXPECT_EQ(stored(".stc", "stc_init").as_log(false), true);
    EXPECT_EQ(stored(".stc", "stc_za").as_str(), "Zm ");
    EXPECT_EQ(stored(".stc", "stc_ww").as_str(), "Ww ");
    EXPECT_EQ(stored(".stc", "stc_nrzlec").as_str(), "brak");
    EXPECT_EQ(stored(".stc", "stc_grupa").as_str(), "m");
    // The set stays in memory after the screen.
    EXPECT_TRUE(exchange::ini_stc(Value()));

    keys().key(term::K_CTRL_W);
    ASSERT_TRUE(exchange::wh_param());
    EXPECT_EQ(stored(".who", "wh_init").as_log(false), true);
    EXPECT_EQ(stored(".who", "wh_za").as_str(), "Zm ");
    EXPECT_EQ(stored(".who", "wh_jm").as_str(), std::string(10, ' '));
    // The run's flag is no variable of the set, so the screen never stores it.
    EXPECT_TRUE(stored(".who", "wh_okdok").is_nil());
    EXPECT_EQ(memvar::type_of("wh_init"), 'U');  // released by the screen
    EXPECT_EQ(keys().pending(), 0u);
}

// The screen opens on what the set holds and, left with Ctrl+W, stores it back: the goods type
// by its letter (an unknown one on the first type), the order number datum by its definition
// (" Brak" when it is no longer defined), and the internal issue's warehouses as "all" when
// every warehouse of the branch is marked (opened again, "all" marks none, so the next save
// stores none either).
TEST_F(Joinery3Settings, TheScreenOpensOnTheStoredChoicesAndStoresThemBack) {
    // The branch holds the fixture's warehouse 1 and warehouse 2; warehouse 3 is another
    // branch's.
    for (auto [mag, name, zaklad] : {std::tuple{2.0, "Drugi", "1"}, std::tuple{3.0, "Obcy", "2"}})
        add("id_magaz", {{"przeds", Value("0001")},
                         {"zaklad", Value(zaklad)},
                         {"magazyn", Value(mag, 3, 0)},
                         {"nazwa_mag", Value(name)}});
    const std::string faktury = fs::map_path(suite::przeds_path() + fmemorxpf("faktury.mem"));
    struct Case {
        const char* grupa;
        const char* nrzlec;
        const char* magww;
        bool defined;
        const char* want_grupa;
        const char* want_nrzlec;
        const char* want_magww;
    };
    for (const Case& c : {Case{"u", "  12", "  1|  2|", true, "u", "  12", "all"},
                          Case{"x", "  12", "all", false, "m", "brak", ""},
                          Case{"t", "12", "  2|", true, "t", "  12", "  2|"},
                          Case{"o", "brak", "", true, "o", "brak", ""}}) {
        SCOPED_TRACE(c.grupa);
        std::remove(faktury.c_str());
        if (c.defined) {
            set("fx_ilosc", Value(2.0));
            set("fx_hash1", Value(5.0));
            set("fx_n1", Value("Uwagi"));
            set("fx_hash2", Value(12.0));
            set("fx_n2", Value("Zlecenie"));
            ASSERT_TRUE(save_memvars(faktury, "fx_*"));
            memvar::release_publics("fx_*");
        }
        set("stc_init", Value(true));
        set("stc_grupa", Value(c.grupa));
        set("stc_nrzlec", Value(c.nrzlec));
        set("stc_magww", Value(c.magww));
        ASSERT_TRUE(exchange::joinery::save_set(".stc", "stc_*"));
        memvar::release_publics("stc_*");
        keys().key(term::K_CTRL_W);
        ASSERT_TRUE(exchange::stc_par());
        EXPECT_EQ(stored(".stc", "stc_grupa").as_str(), c.want_grupa);
        EXPECT_EQ(stored(".stc", "stc_nrzlec").as_str(), c.want_nrzlec);
        EXPECT_EQ(stored(".stc", "stc_magww").as_str(), c.want_magww);
        EXPECT_EQ(keys().pending(), 0u);
    }
    std::remove(faktury.c_str());
}

// From the question level 3 the screen asks before it stores and says what it did.
TEST_F(Joinery3Settings, FromLevelThreeTheScreenAsksAndSaysTheOutcome) {
    set("p_query", Value(3));
    set("stc_magazyn", Value(1.0, 3, 0));
    ASSERT_TRUE(exchange::joinery::save_set(".stc", "stc_*"));
    memvar::release_publics("stc_*");
    std::string asked, said;
    keys().key(term::K_CTRL_W);
    keys().action([&] { asked = term::screen_text(); }).type("T");
    keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(exchange::stc_par());
    EXPECT_NE(asked.find("Chcesz zapamiętać parametry ?"), std::string::npos) << asked;
    EXPECT_NE(said.find("Parametry importu z plików STOLCAD zostały zapamiętane !"),
              std::string::npos)
        << said;
    EXPECT_EQ(stored(".stc", "stc_init").as_log(false), true);
    // Esc answered no goes on editing at the same field with the edit kept; a no to the save
    // question stores nothing and says so.
    using namespace term;
    keys().keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_SPACE, K_ESC}).type("N");  // the goods type
    keys().key(K_CTRL_W).type("T").key(K_ENTER);
    ASSERT_TRUE(exchange::stc_par());
    EXPECT_EQ(stored(".stc", "stc_grupa").as_str(), "t");
    keys().keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_SPACE, K_CTRL_W}).type("N");
    keys().action([&] { said = term::screen_text(); }).key(K_ENTER);
    ASSERT_TRUE(exchange::stc_par());
    EXPECT_NE(said.find("Parametry importu z plików STOLCAD nie zostały zapamiętane !"),
              std::string::npos)
        << said;
    EXPECT_EQ(stored(".stc", "stc_grupa").as_str(), "t");
    keys().keys({K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_SPACE, K_ESC}).type("T");
    ASSERT_TRUE(exchange::stc_par());
    EXPECT_EQ(stored(".stc", "stc_grupa").as_str(), "t");
    EXPECT_EQ(keys().pending(), 0u);
}

// The warehouses' multi-choice field stays inside the window: its row keeps the right frame.
TEST_F(Joinery3Settings, TheWarehousesFieldStaysInsideTheWindow) {
    std::vector<std::string> lines;
    keys().action([&] { lines = term::screen_lines(); }).key(term::K_CTRL_W);
    ASSERT_TRUE(exchange::stc_par());
    ASSERT_GT(lines.size(), 17u);
    const std::string& row = lines[17];
    EXPECT_NE(row.find("Magazyny domyślne dla wydania wewnętrznego:"), std::string::npos) << row;
    size_t frames = 0;
    const std::string frame = "║";
    for (size_t at = row.find(frame); at != std::string::npos; at = row.find(frame, at + 1))
        ++frames;
    EXPECT_EQ(frames, 2u) << row;
}

// The WH OKNA set as the run loads it: values of another type take their fallbacks (the unit
// six blanks, the price number 1); the screen shows the folder padded and stores it trimmed,
// and a kind no longer defined is replaced by the first order kind.
TEST_F(Joinery3Settings, TheWhOknaSetFallsBackAndTheScreenStoresItsFolderTrimmed) {
    set("wh_init", Value(true));
    set("wh_fcat", Value(dir));
    set("wh_za", Value("Xx "));
    set("wh_cenasp", Value("2"));
    set("wh_jm", Value(5));
    ASSERT_TRUE(exchange::joinery::save_set(".who", "wh_*"));
    memvar::release_publics("wh_*");
    ASSERT_TRUE(exchange::wh_ini(Value()));
    EXPECT_EQ(memvar::text("wh_jm", "?"), "      ");
    EXPECT_EQ(memvar::num("wh_cenasp"), 1);
    EXPECT_EQ(memvar::text("wh_za"), "Xx ");
    EXPECT_TRUE(exchange::wh_release());
    EXPECT_EQ(memvar::type_of("wh_init"), 'U');
    keys().key(term::K_CTRL_W);
    ASSERT_TRUE(exchange::wh_param());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(stored(".who", "wh_fcat").as_str(), dir);
    EXPECT_EQ(stored(".who", "wh_za").as_str(), "Zm ");
    EXPECT_EQ(stored(".who", "wh_cenasp").as_num(), 1);
    EXPECT_EQ(stored(".who", "wh_jm").as_str(), std::string(10, ' '));
}

}  // namespace
