// The EPACTA order file of an own purchase order, written through ZAMOW2PLIK as the order register
// and the warehouse save call it: the file against its golden copy (partner's codes from the
// goods cards' remarks, quantities rounded to whole numbers, CR LF, the letters in the file's
// standard, an item without a goods card left out), and the settings that stop the copy.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "documents/order_settings.h"
#include "orders/orders.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"
#include "tests/orders/reservations/reservations_fixture.h"
#include "tests/support/file_forcing.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class EpactaFile : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        set("p_query", Value(1.0));
        set("p_pol", Value(2.0));
        out = dir + "/ZAMOWF";
        std::filesystem::create_directories(out);
        for (const auto& [code, remarks] :
             {std::pair{"A", "EP-\x9D"}, {"C", "   "}, {"D", "  D-7  "}, {"E", "E"}}) {
            const uint32_t r = card(code);
            db::WorkArea& m = area("stan_mag");
            db::AreaGuard g(m.number());
            m.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "uwagi", Value(remarks));
            m.table().flush_record();
            db::_db_unlock(0);
        }
        order("000007", {{"A", 2.6}, {"B", 1}, {"C", 12}, {"D", 2.4}, {"E", 0}});
    }
    void settings(double mode, const std::string& folder, double letters = 3) {
        orders::ini_tab_par();
        Array t = orders::tab_par_zam().arr();
        t[6] = Value(mode);
        t[7] = Value(folder);
        t[8] = Value("ZAMOW.EPA");
        t[9] = Value(letters);
        orders::set_tab_par_zam(Value::array(std::move(t)));
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string out;
};

// The name offered is taken with Enter; the item without a goods card is skipped (No to the
// question whether to stop). The folder with and without its closing backslash gives the same
// file, and a file left from before is replaced.
TEST_F(EpactaFile, TheFileMatchesItsGoldenCopy) {
    const std::string golden =
        read(std::string(ZEL_SOURCE_DIR) + "/tests/orders/golden/zamow_epacta.epa");
    ASSERT_FALSE(golden.empty());
    for (const std::string& folder : {out, out + "\\"}) {
        SCOPED_TRACE(folder);
        {
            std::ofstream old(out + "/ZAMOW.EPA", std::ios::binary);
            old << "old contents that must go\r\n";
        }
        settings(3, folder);
        keys().key(term::K_ENTER).type("N");
        EXPECT_TRUE(orders::zamow2plik("000007"));
        EXPECT_EQ(read(out + "/ZAMOW.EPA"), golden);
    }
}

// The letters' standard of the file: Latin2 (the station's own) leaves the byte as it is.
TEST_F(EpactaFile, LettersInTheStationsOwnStandardStayAsTheyAre) {
    settings(3, out, 1);
    keys().key(term::K_ENTER).type("N");
    EXPECT_TRUE(orders::zamow2plik("000007"));
    EXPECT_EQ(read(out + "/ZAMOW.EPA").substr(0, 8), "EP-\x9D;3\r\n");
}

// Copying off, a question answered No, Esc at the name, a missing folder, an unknown order, and
// a stop asked at the missing goods card: false, and the order file of that name from before is
// there as it was, with no part of this order in it and no work file left beside it.
TEST_F(EpactaFile, NothingIsWrittenWhenTheCopyIsStopped) {
    struct Case {
        const char* name;
        double mode;
        bool folder_exists;
        std::string odnosnik;
        std::vector<int> keys;
    } cases[] = {
        {"copying off", 1, true, "000007", {}},
        {"question answered No", 2, true, "000007", {'N'}},
        {"Esc at the name", 3, true, "000007", {term::K_ESC}},
        {"folder missing", 3, false, "000007", {}},
        {"unknown order", 3, true, "000099", {term::K_ENTER}},
        {"stop at the missing card", 3, true, "000007", {term::K_ENTER, 'T'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream old(out + "/ZAMOW.EPA", std::ios::binary);
            old << "X-1;5\r\n";
        }
        settings(c.mode, c.folder_exists ? out : dir + "/BRAK");
        for (int k : c.keys) keys().key(k);
        EXPECT_FALSE(orders::zamow2plik(c.odnosnik));
        EXPECT_EQ(read(out + "/ZAMOW.EPA"), "X-1;5\r\n");
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(out)) {
            (void)e;
            ++files;
        }
        EXPECT_EQ(files, 1u);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The name window left with Enter starts the next window's display pass: a parameter screen
// opened after the copy draws all its fields before it waits for a key (it showed only the
// field it stood on).
TEST_F(EpactaFile, TheNameTakenWithEnterLetsTheNextWindowDrawEveryField) {
    settings(3, out);
    tk::pikedycja(false);
    keys().key(term::K_ENTER).type("N");
    EXPECT_TRUE(orders::zamow2plik("000007"));
    EXPECT_TRUE(tk::pikedycja());
}

// A name that would lead the file out of the folder is refused in the field: only Esc leaves it.
TEST_F(EpactaFile, ANameWithAFolderIsRefused) {
    settings(3, out);
    keys().type("../ZLE.EPA").key(term::K_ENTER).key(term::K_ESC);
    EXPECT_FALSE(orders::zamow2plik("000007"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/ZLE.EPA"));
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

}  // namespace

namespace {

// The order file is on the disk before it takes its name, and the name with its folder before
// the copy is told done: after a loss of power the partner finds the earlier file or this one.
TEST_F(EpactaFile, TheFileIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    settings(3, out);
    keys().key(term::K_ENTER).type("N");
    zel_test::ForcingLog log;
    ASSERT_TRUE(orders::zamow2plik("000007"));
    zel_test::expect_forced_then_named(log.events, platform::fs::map_path(out + "/ZAMOW.EPA"));
    EXPECT_FALSE(read(out + "/ZAMOW.EPA").empty());
}

}  // namespace
