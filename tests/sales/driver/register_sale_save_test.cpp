// A cash register's day of sales read through its link program and saved as one sales document
// through the journal, killed at each point of the save and of the journal, then before each
// change the reading makes to a file, through the save and the zeroing: after the next start the
// document stands whole with its stock, or not at all; the register is zeroed only once its
// document stands, and a read whose document stands is never offered again. The next reading
// then leaves exactly one document of the sales and the register empty: a document saved before
// the kill is not made again, one taken back is made now.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "devices/registers/exchange.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/term/keys.h"
#include "sales/driver.h"
#include "sales/driver/driver.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace fs = platform::fs;
namespace mv = platform::memvar;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class RegisterSaleSave : public driver_testing::DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        started_in_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);  // the fiscal folder lies in the current one
        std::filesystem::create_directories(dir + "/FISK");
        ASSERT_TRUE(db::_open_set("FISK_URZ|FISK_SLO", "S"));
        add("fisk_urz", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"kodurz", Value("  5")},
                         {"kodslo", Value("  2  1")},
                         {"opis", Value("Kasa")},
                         {"magazyn", Value(1)},
                         {"numer", Value(" 12")},
                         {"port", Value("2")},
                         {"szybkosct", Value(" 9600")},
                         {"nr_nad", Value("  1")}});
        add("fisk_slo", {{"kodslo", Value("  2  1")}, {"komunik", Value("ps2000.exe")}});
        const std::string to = dir + "/FISK/ps2000.exe";
        std::filesystem::copy_file(ZEL_REGISTER_LINK,
                                   to, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(to, std::filesystem::perms::owner_all);
        // Three of goods A (PLU 12) sold for 10.00 in all: read as one for 3.34 and two for 6.66.
        std::ofstream(dir + "/FISK/ps2000.sales", std::ios::binary)
            << "0000000000012 00000300 0000001000\r\n";
        std::ofstream(dir + "/FISK/ps2000.zeroes");  // the zeroing empties the register
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (platform::rtrim(db::field_text(s, "material")) == "A" &&
                db::field_text(s, "filt") == "11")
                change(r, {{"plu", Value(platform::padl("12", 20))},
                           {"vat_symbol", Value("S")}});
        }
        set("p_pol", Value(2));
        set("sp_ilosc", Value(3));
        set("sp_pluopak", Value(0));
        set("p_unik_plu", Value(false));
        set("sp_netto", Value(false));
        db::_close_set("FISK_URZ");
    }
    void TearDown() override {
        std::filesystem::current_path(started_in_);
        DriverSave::TearDown();
    }
    // The read of the register's sales and their document, as the menu's reading runs them:
    // the read through the link program into the work table, then the lines given their cards
    // and saved by the document driver, whose run here is the save of a new document on them.
    bool read_and_save() {
        area("tymczas").table().zap();
        if (!db::_open_set("FISK_URZ|FISK_SLO", "SS")) return false;
        db::WorkArea& urz = area("fisk_urz");
        urz.set_order(1);
        if (!urz.seek(Value("0001" + std::string("1") + "  5"))) return false;
        if (!devices::readps2()) return false;
        db::_close_set("FISK_URZ");
        platform::Seam<bool(platform::expr::Args&)>::StandIn driver(
            sales::faktura, [&](platform::expr::Args&) {
                begin();
                mv::assign("czy_kasa", Value(true));
                sales::daj_wart_vat(sales::totals_kind());
                return save();
            });
        return devices::fresh_stany("  5", 1, read_path());
    }
    std::string read_path() { return "fisk\\" + devices::file_ok("  2  1"); }
    bool zeroed() { return read_all(dir + "/FISK/calls.txt").find("/D3") != std::string::npos; }
    bool register_empty() { return !std::filesystem::exists(dir + "/FISK/ps2000.sales"); }
    // The notes of readings not zeroed left in the fiscal folder, by name.
    std::string zeroing_notes() {
        std::string names;
        for (const auto& e : std::filesystem::directory_iterator(dir + "/FISK"))
            if (const std::string name = e.path().filename().string();
                name.rfind("zer", 0) == 0 && name.ends_with(".dok"))
                names += name + " ";
        return names;
    }
    // The first reading saves its document but its zeroing fails; the register then gets the
    // sales `added`, and the next reading runs, its messages answered by `answers` keys.
    void read_after_a_failed_zeroing(const std::string& added, int answers) {
        db::areas().close_all();
        std::filesystem::current_path(dir);
        restart();
        std::ofstream(dir + "/FISK/ps2000.fail.4");
        // The link's run said, its error asked about and viewed, the zeroing's failure said.
        for (int i = 0; i < 4; ++i) keys().key(platform::term::K_ENTER);
        ASSERT_TRUE(read_and_save());
        EXPECT_EQ(keys().pending(), 0u);
        ASSERT_EQ(live("naglowek").size(), 1u);
        ASSERT_FALSE(register_empty());
        std::filesystem::remove(dir + "/FISK/ps2000.fail.4");
        std::filesystem::remove(dir + "/FISK/PS2000.ERR");
        std::ofstream(dir + "/FISK/ps2000.sales", std::ios::binary | std::ios::app) << added;
        state_.reset();
        db::areas().close_all();
        restart();
        for (int i = 0; i < answers; ++i) keys().key(platform::term::K_ENTER);
        EXPECT_FALSE(read_and_save());
        EXPECT_EQ(keys().pending(), 0u);
    }
    std::filesystem::path started_in_;
};

TEST_F(RegisterSaleSave, KilledAtEveryPointTheDocumentStandsWholeOrNotAndTheRegisterFollows) {
    const double a = on_hand("A");
    db::areas().close_all();
    const auto start = [this] {
        std::filesystem::current_path(dir);  // the folder is put back before each run
        restart();
    };
    // A child's start after the loop's prepared process made the start of the run (the same at
    // every point) once.
    const auto open = [this] {
        std::filesystem::current_path(dir);
        open_run_tables();
    };
    int saved_runs = 0;
    zel_test::KillRounds rounds(
        [](int n) {
            const zel_test::KillAt kill_at(n);
            stock::set_journal_point_hook(kill_at);
            sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
        },
        2);
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 200;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open();
        rounds.arm(n);
        return read_and_save();
    };
    loop.check = [&](const zel_test::KillRun& run) {
        start();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        zel_test::expect_open_tables_agree();
        const size_t headers = live("naglowek").size();
        ASSERT_LE(headers, 1u);
        const bool saved = headers == 1;
        saved_runs += saved;
        // Three for 10.00 is read as two lines: one for 3.34 and two for 6.66.
        EXPECT_EQ(live("pozycje").size(), saved ? 2u : 0u);
        EXPECT_EQ(on_hand("A"), a - (saved ? 3 : 0));
        // The register is zeroed only after its document stands; a whole reading zeroes it.
        if (zeroed()) {
            EXPECT_TRUE(saved);
        }
        if (!run.killed) {
            EXPECT_TRUE(saved && zeroed());
        }
        // A read whose document stands is not offered as an earlier read again.
        if (saved) {
            EXPECT_FALSE(fs::file(read_path()));
        }
        EXPECT_EQ(register_empty(), zeroed());
        // The next reading: one document of the three for 10.00 gross in all, the register empty.
        const bool made = read_and_save();
        EXPECT_FALSE(made && saved) << "a second document of the same sales";
        EXPECT_EQ(live("naglowek").size(), 1u);
        EXPECT_EQ(live("pozycje").size(), 2u);
        double value = 0;
        for (const uint32_t r : live("pozycje")) {
            db::WorkArea& p = area("pozycje");
            p.go_to(r);
            value += db::field_num(p, "wartosc_p") + db::field_num(p, "kw_podatku");
        }
        EXPECT_NEAR(value, 10.00, 0.001);
        EXPECT_EQ(on_hand("A"), a - 3);
        EXPECT_TRUE(register_empty());
        EXPECT_EQ(zeroing_notes(), "");
        state_.reset();
        db::areas().close_all();
    };
    const auto [points, changes] = rounds.run(loop, 600);
    EXPECT_GE(points, 10);
    EXPECT_GE(changes, 10);
    EXPECT_GT(saved_runs, 2);
}

// A reading whose document was saved and whose zeroing failed: the next reading, the register
// holding the same sales, finishes the zeroing and makes no second document of them.
TEST_F(RegisterSaleSave, AfterAFailedZeroingTheSameSalesAreZeroedNotSoldAgain) {
    const double a = on_hand("A");
    read_after_a_failed_zeroing("", 3);
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(live("pozycje").size(), 2u);
    EXPECT_EQ(on_hand("A"), a - 3);
    EXPECT_TRUE(register_empty());
    EXPECT_EQ(zeroing_notes(), "");
}

// The register holding more sales than the saved reading (one more of A for 5.00) after a failed
// zeroing: the next reading makes no document (its sales would hold the saved ones again) and
// zeroes nothing (the new sale would be lost); the note stays for the operator to settle.
TEST_F(RegisterSaleSave, AfterAFailedZeroingOtherSalesAreNeitherSoldAgainNorZeroed) {
    const double a = on_hand("A");
    read_after_a_failed_zeroing("0000000000012 00000100 0000000500\r\n", 2);
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(live("pozycje").size(), 2u);
    EXPECT_EQ(on_hand("A"), a - 3);
    EXPECT_FALSE(register_empty());
    EXPECT_NE(zeroing_notes(), "");
}

}  // namespace
