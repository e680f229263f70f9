// The fiscal-name settings of the Posnet registers of a branch: the character settings shared
// by all of them, the limits copied between related models, the colon substitute checked
// against the ECR/Bingo set, and a goods name converted to what the registers allow.
#include <algorithm>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/fiscal_names.h"
#include "platform/core/strings.h"
#include "platform/db/holds.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "tests/fiscal/printer/printer_fixture.h"

using namespace fiscal_testing;
namespace term = platform::term;
using app_testing::ScreenShot;

namespace {

class Fisc3PosnetChars : public PrinterTest {
  protected:
    void posnet(const char* kodurz, const char* eprom, const char* zaklad = "1") {
        suite::append_to_table(db::table_folder("FISK_URZ"), "FISK_URZ", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "przeds", Value("0001"));
            suite::put(w, "zaklad", Value(zaklad));
            suite::put(w, "kodurz", Value(kodurz));
            suite::put(w, "kodslo", Value("  2  7"));
            suite::put(w, "eprom", Value(eprom));
        });
    }
    struct Row {
        std::string kodurz;
        double ret, maxplu, maxnazwa, maxnazopak;
        std::string rodz_wybie;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows() {
        std::vector<Row> out;
        db::WorkArea& w = *db::areas().find("fisk_urz");
        db::KeepArea keep(&w, db::KeepArea::kAll);
        w.set_order(1);
        for (w.go_top(); !w.eof(); w.skip(1))
            out.push_back({db::field_text(w, "zaklad") + db::field_text(w, "kodurz"),
                           db::field_num(w, "ret"), db::field_num(w, "maxplu"),
                           db::field_num(w, "maxnazwa"), db::field_num(w, "maxnazopak"),
                           db::field_text(w, "rodz_wybie")});
        return out;
    }
    void save(double znaki, const char* dwukropek, double plu, const char* eprom, double naz,
              double opak) {
        db::AreaGuard g(db::areas().find("fisk_urz")->number());
        db::FileLockHold lock;
        ASSERT_TRUE(lock);
        fiscal::put_pl_pos(znaki, dwukropek, plu, eprom, naz, opak);
    }
};

// The limits go to the saved model's group and to the eight newer models; the character
// settings to every Posnet register of the branch and to nothing else.
TEST_F(Fisc3PosnetChars, SettingsGoToTheRelatedRegisters) {
    posnet("  1", "prfkt");
    posnet("  2", "neo");
    posnet("  3", "ecr");
    posnet("  4", "combo");
    posnet("  5", "ecr_1");
    posnet("  1", "neo", "2");  // another branch
    add_device({});             // a fiscal printer of the branch
    ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
    db::WorkArea& w = *db::areas().find("fisk_urz");
    w.set_order(1);
    w.go_top();
    const uint32_t rec = w.recno();

    save(1, "'", 1000, "prfkt", 15, 15);
    save(2, "#", 2000, "neo", 40, 20);
    save(2, "#", 3000, "ecr_1", 30, 30);
    EXPECT_EQ(w.recno(), rec);
    EXPECT_EQ(w.order_number(), 1);
    const std::vector<Row> want = {
        {"1  1", 0, 0, 0, 0, " "},       // the printer (kodurz "  1" of its own kind)
        {"1  1", 2, 1000, 15, 15, "#"},  // prfkt: only its own save
        {"1  2", 2, 3000, 30, 30, "#"},  // neo: every save
        {"1  3", 2, 3000, 30, 30, "#"},  // ecr: with neo and with ecr_1
        {"1  4", 2, 0, 0, 0, "#"},       // combo: never the limits
        {"1  5", 2, 3000, 30, 30, "#"},  // ecr_1
        {"2  1", 0, 0, 0, 0, " "}};      // another branch untouched
    std::vector<Row> got = rows();
    std::sort(got.begin(), got.end(), [](const Row& a, const Row& b) {
        return a.kodurz + std::to_string(a.maxplu) < b.kodurz + std::to_string(b.maxplu);
    });
    std::vector<Row> sorted = want;
    std::sort(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) {
        return a.kodurz + std::to_string(a.maxplu) < b.kodurz + std::to_string(b.maxplu);
    });
    EXPECT_EQ(got, sorted);

    double znaki = 0, plu = 0;
    std::string dwukropek;
    EXPECT_TRUE(fiscal::get_pl_pos(znaki, dwukropek, plu, "neo"));
    EXPECT_EQ(znaki, 2);
    EXPECT_EQ(dwukropek, "#");
    EXPECT_EQ(plu, 3000);
    EXPECT_TRUE(fiscal::get_pl_pos(znaki, dwukropek, plu, "binxl"));
    EXPECT_EQ(znaki, 2);
    EXPECT_EQ(dwukropek, ":");
    EXPECT_EQ(plu, 0);
    db::_close_set("FISK_URZ");
}

TEST_F(Fisc3PosnetChars, TheColonSubstitute) {
    for (const char* ok : {" ", "A", "7", "'", "\x88"}) EXPECT_TRUE(fiscal::ok_dwukropek(ok, 1));
    for (const char* no : {"@", "_", ";", "!"}) EXPECT_FALSE(fiscal::ok_dwukropek(no, 1));
    EXPECT_TRUE(fiscal::ok_dwukropek(":", 2));
    ScreenShot box;
    keys().action(box.take()).key(term::K_ENTER);
    EXPECT_FALSE(fiscal::ok_dwukropek(":", 1, true));
    EXPECT_NE(box.text.find("Znak: ':' jest niedozwolony!"), std::string::npos) << box.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// Fiscal names for Posnet registers limited to the ECR/Bingo set lose every other character;
// with all characters allowed the kind's own characters apply.
TEST_F(Fisc3PosnetChars, ANameConvertedToTheRegistersCharacters) {
    platform::memvar::declare_public("sp_naz_fis") = Value(3);
    posnet("  1", "neo");
    add_kind("  2  7", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.:!", 40, 40);
    struct Case {
        double ret;
        const char* name;
        const char* want;
    } cases[] = {
        {1, "Mleko: 2% z`o`l`te!", "MLEKO.2%.ZOLTE"},
        {1, "a_b;c@d", "ABCD"},
        {1, ":;!@", ""},
        {2, "Mleko: 2% z`o`l`te!", "MLEKO:.2.ZOLTE!"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
        {
            db::AreaGuard g(db::areas().find("fisk_urz")->number());
            db::FileLockHold lock;
            fiscal::put_pl_pos(c.ret, ":", 0, "neo", 36, 36);
        }
        db::_close_set("FISK_URZ");
        std::string sep;
        EXPECT_EQ(fiscal::cutchrcsf(platform::text::_p(c.name), &sep), c.want)
            << c.name << " ret " << c.ret;
    }
}

}  // namespace
