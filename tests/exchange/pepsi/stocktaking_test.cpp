// The Pepsi stocktaking file from a pattern picked in the orders folder: each pattern line turned
// into its record with the quantity on hand of the goods card in the Pepsi warehouse, the file
// given its final name only when whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "exchange/pepsi/reports.h"
#include "platform/term/keys.h"
#include "tests/exchange/pepsi/pepsi_fixture.h"
#include "tests/support/flat_text.h"

using namespace pepsi_testing;
namespace pepsi = exchange::pepsi;
namespace memvar = platform::memvar;
namespace term = platform::term;
namespace fsys = std::filesystem;

namespace {

class Stocktaking : public PepsiTest {
  protected:
    void SetUp() override {
        PepsiTest::SetUp();
        ASSERT_TRUE(db::_open_set("ID_MAGAZ", ""));
        in = fsys::path(dir) / "wzorce";
        out = fsys::path(dir) / "inwent";
        fsys::create_directories(in);
        fsys::create_directories(out);
        memvar::assign("sp_psi_ka1", Value(in.string()));
        memvar::assign("sp_psi_ka4", Value(out.string() + "/"));
        memvar::assign("sp_psi_in3", Value("WZ"));
        memvar::assign("sp_psi_in4", Value("INW"));
        card("T1", 12, 5);
        card("T3", 12, 12.6);
        card("T4", 12, -2);
        card("T5", 3, 8);  // another warehouse
    }
    void card(const char* mat, int mag, double ilosc) {
        db::WorkArea& s = w("stan_mag");
        db::AreaGuard g(s.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(s, "przeds", Value("0001"));
        db::put_field(s, "zaklad", Value("1"));
        db::put_field(s, "filt", Value("11"));
        db::put_field(s, "material", Value(mat));
        db::put_field(s, "magazyn", Value(mag));
        db::put_field(s, "ilosc", Value(ilosc));
        db::_db_unlock(0);
    }
    void pattern(const std::string& bytes) {
        std::ofstream(in / "WZ01.txt", std::ios::binary) << bytes;
    }
    // The file made, named as proposed.
    std::string result() {
        const std::string name = "INW  _" + exchange::pepsi::psi_naz_mag(12) + "_SAVED.DAT";
        EXPECT_TRUE(fsys::exists(out / name)) << name;
        std::ifstream f(out / name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    size_t files() {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fsys::directory_iterator(out)) ++n;
        return n;
    }
    // The run as the operator makes it: the pattern picked, the form accepted, the note closed.
    bool run() {
        keys().key(term::K_ENTER).key(term::K_CTRL_W).key(term::K_ENTER);
        return pepsi::inw2psi();
    }
    fsys::path in, out;
};

TEST_F(Stocktaking, RecordsOfThePattern) {
    // The last line has no line end.
    pattern(
        "#!A\r\n#!B C\r\n#!D\r\n1;X;T1;U\r\n2;Y;T2;V;W\r\n3;Z;T3;Q\r\n\r\n4;Z;T4;Q\r\n"
        "5;;T5;R\r\n6;X");
    ASSERT_TRUE(run());
    EXPECT_EQ(result(),
              "#!C\r\n#!\r\n#!\r\n"
              "1;;U;0;5;X;\r\n"
              "2;;V;W;0;0;Y;\r\n"  // no card: 0
              "3;;Q;0;13;Z;\r\n"   // rounded
              ";;;0;0;;\r\n"       // an empty line inside the pattern is a data line
              "4;;Q;0;-2;Z;\r\n"
              "5;;R;0;0;;\r\n"  // a card of another warehouse does not count
              "6;;;0;0;X;\r\n");
    EXPECT_EQ(files(), 1u);
}

// The file's name carries the Pepsi warehouse's name: on disk it is as the screen shows it, and
// a second run finds the file by that name and asks before replacing it.
TEST_F(Stocktaking, TheFileIsNamedOnDiskAsTheScreenShowsTheWarehouse) {
    db::WorkArea& m = w("id_magaz");
    for (m.go_top(); !m.eof(); m.skip())
        if (db::field_num(m, "magazyn") == 12) {
            db::AreaGuard g(m.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "nazwa_mag", Value("Magazyn g\x88\xA2wny"));  // in the data's 852
            db::_db_unlock(0);
        }
    pattern("#!A\r\n#!B C\r\n1;X;T1;U\r\n");
    const std::string shown = "INW  _Magazyn główny_SAVED.DAT";
    app_testing::ScreenShot made, asked;
    keys().key(term::K_ENTER).key(term::K_CTRL_W).action(made.take()).key(term::K_ENTER);
    ASSERT_TRUE(pepsi::inw2psi());
    EXPECT_TRUE(fsys::exists(out / shown));
    EXPECT_EQ(files(), 1u);
    EXPECT_NE(made.text.find("Raport: " + shown + " został utworzony!"), std::string::npos)
        << made.text;
    keys().key(term::K_ENTER).key(term::K_CTRL_W).action(asked.take()).key('T').key(term::K_ENTER);
    ASSERT_TRUE(pepsi::inw2psi());
    EXPECT_NE(asked.text.find("Istnieje już plik:"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("usunięcie starego zapisu."), std::string::npos) << asked.text;
    // The window wraps the path where the temporary folder's length puts the break.
    const std::string name = zel_test::flat_text("INW  _MAGAZYN GŁÓWNY_SAVED.DAT");
    EXPECT_NE(zel_test::flat_text(asked.text).find(name), std::string::npos) << asked.text;
    EXPECT_EQ(files(), 1u);
}

// Without price history a goods item holds one card per purchase price in a warehouse: the
// file reports the item's whole stock there, not the first card's.
TEST_F(Stocktaking, CardsOfOneItemInTheWarehouseAddUp) {
    card("T1", 12, 3.2);  // a second card of T1 in the Pepsi warehouse: 5 + 3.2 = 8.2
    card("T1", 13, 40);   // a card of the next warehouse does not count
    card("T10", 12, 7);   // a longer code is another item
    pattern("#!A\r\n1;X;T1;U\r\n2;Y;T10;V\r\n");
    ASSERT_TRUE(run());
    EXPECT_EQ(result(), "1;;U;0;8;X;\r\n2;;V;0;7;Y;\r\n");
}

// The file holds a quantity in 7 characters, rounded to whole units: 9999999.4 and -999999 fit
// and are written; 9999999.5 (rounded to 10000000) needs 8 and is refused with a message naming
// the goods item and the quantity, and no file is made.
TEST_F(Stocktaking, AQuantityWiderThanItsSevenCharactersIsRefused) {
    const struct {
        double ilosc;
        const char* written;  // nullptr: refused
        const char* shown;
    } cases[] = {{9999999.4, "9999999", nullptr},
                 {-999999, "-999999", nullptr},
                 {9999999.5, nullptr, "Stan towaru \"T9\": 10000000"}};
    card("T9", 12, 0);
    db::WorkArea& s = w("stan_mag");
    const uint32_t t9 = s.recno();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ilosc);
        {
            db::AreaGuard g(s.number());
            s.go_to(t9);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(s, "ilosc", Value(c.ilosc));
            db::_db_unlock(0);
        }
        pattern("#!A\r\n1;X;T1;U\r\n2;Y;T9;V\r\n");
        if (c.written) {
            ASSERT_TRUE(run());
            EXPECT_EQ(result(), std::string("1;;U;0;5;X;\r\n2;;V;0;") + c.written + ";Y;\r\n");
        } else {
            app_testing::ScreenShot refused;
            keys().key(term::K_ENTER).key(term::K_CTRL_W).action(refused.take());
            keys().key(term::K_ENTER);
            EXPECT_FALSE(pepsi::inw2psi());
            EXPECT_NE(refused.text.find(c.shown), std::string::npos) << refused.text;
            EXPECT_EQ(files(), 0u);
        }
        EXPECT_EQ(keys().pending(), 0u);
        for (const auto& e : fsys::directory_iterator(out)) fsys::remove(e.path());
    }
}

TEST_F(Stocktaking, SecondHeaderWithoutBlank) {
    pattern("#!A\r\n#!B\r\n");
    ASSERT_TRUE(run());
    EXPECT_EQ(result(), "#!\r\n#!\r\n");
}

// The second header line gives the text after its last blank; a pattern of one header line
// gives an empty file.
TEST_F(Stocktaking, SecondHeaderTakesTheTextAfterItsLastBlank) {
    const std::pair<const char*, const char*> cases[] = {
        {"#!A\r\n#!Wzorzec z dnia 20240315\r\n", "#!20240315\r\n#!\r\n"},
        {"#!A\r\n#!B C \r\n", "#!\r\n#!\r\n"},  // a trailing blank leaves nothing after it
        {"#!A\r\n", ""}};
    for (auto [in_, expected] : cases) {
        pattern(in_);
        ASSERT_TRUE(run()) << in_;
        EXPECT_EQ(result(), expected) << in_;
        for (const auto& e : fsys::directory_iterator(out)) fsys::remove(e.path());
    }
}

TEST_F(Stocktaking, NothingMadeWithoutAPatternOrItsForm) {
    db::WorkArea& s = w("stan_mag");
    s.set_order(2);
    // No pattern in the folder.
    keys().key(term::K_ENTER);
    EXPECT_FALSE(pepsi::inw2psi());
    // An empty pattern: the temporary file is discarded.
    pattern("");
    keys().key(term::K_ENTER).key(term::K_CTRL_W).key(term::K_ENTER);
    EXPECT_FALSE(pepsi::inw2psi());
    EXPECT_EQ(files(), 0u);
    // The form left with Esc.
    pattern("#!A\r\n1;X;T1;U\r\n");
    keys().key(term::K_ENTER).key(term::K_ESC);
    EXPECT_FALSE(pepsi::inw2psi());
    EXPECT_EQ(files(), 0u);
    EXPECT_EQ(s.order_number(), 2);
}

}  // namespace
