// The collector's folders, exchange file names and loader command lines as the loaders get them,
// and the run of a loader through the program runner (a stand-in program in "KOLEKTOR" that
// notes its arguments).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/devices/collector.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keys.h"
#include "platform/toolkit/folder_tools.h"
#include "tests/sales/rules/rules_fixture.h"
#include "tests/support/file_forcing.h"
#include "tests/support/folder_tree.h"

using namespace rules_testing;
namespace db = platform::db;
namespace fs = platform::fs;
namespace fsys = std::filesystem;

namespace {

class CollectorFiles : public RulesTest {
  protected:
    void SetUp() override {
        char here[4096];
        if (::getcwd(here, sizeof here)) started_in_ = here;
        RulesTest::SetUp();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        ASSERT_TRUE(db::_open_set("KOLE_URZ | KOLE_SLO", "SS"));
        add("kole_urz", {{"zaklad", Value("1")},
                         {"kodurz", Value(" 5")},
                         {"kodslo", Value(" 10  1")},
                         {"nazwa", Value("Kolektor")},
                         {"aplikacja", Value(6.0)},
                         {"komunik", Value(3.0)},
                         {"transmisja", Value(1.0)},
                         {"urz_komun", Value(2.0)}});
    }
    void TearDown() override {
        // The test's folder goes: the tests after it start where it started.
        if (!started_in_.empty()) {
            EXPECT_EQ(::chdir(started_in_.c_str()), 0);
        }
        RulesTest::TearDown();
    }
    std::string started_in_;
    void device(const char* kodslo, double aplikacja) {
        db::WorkArea& k = area("kole_urz");
        db::areas().select_area(k.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "kodslo", Value(kodslo));
        db::put_field(k, "aplikacja", Value(aplikacja));
        db::_db_unlock(0);
    }
    void loader(const std::string& name) {
        fsys::create_directories(dir + "/KOLEKTOR");
        const std::string to = dir + "/KOLEKTOR/" + name;
        fsys::copy_file(ZEL_SOURCE_DIR "/tests/devices/collectors/loader.py", to,
                        fsys::copy_options::overwrite_existing);
        fsys::permissions(to, fsys::perms::owner_all);
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(CollectorFiles, ExchangeFilesCarryTheDeviceEndingButTheProgramFile) {
    EXPECT_EQ(devices::kl_plik(1, 1), "APLIK6.AGX");
    EXPECT_EQ(devices::kl_plik(2, 1), "SLOW11_5.txt");
    EXPECT_EQ(devices::kl_plik(3, 1), "DANE11_5.txt");
    EXPECT_EQ(devices::kl_end_file(), "1_5.txt");
    device(" 10  1", 0);
    EXPECT_EQ(devices::kl_plik(3, 1), "");
    // A device code that would name another folder gives no exchange file.
    device(" 10  1", 6);
    db::WorkArea& k = area("kole_urz");
    db::areas().select_area(k.number());
    ASSERT_TRUE(db::_rec_lock());
    db::put_field(k, "kodurz", Value("/x"));
    db::_db_unlock(0);
    EXPECT_EQ(devices::kl_plik(3, 1), "");
    EXPECT_EQ(devices::kl_katalog(), "");
}

// The working folder lies inside the enterprise's folder; a code that could name another folder
// gives none.
// Each kind test takes its own six-character code only.
TEST(CollectorKinds, EachTestTakesItsExactCode) {
    struct Case {
        const char* code;
        bool c8000, scanpal, cpt711;
    } cases[] = {
        {" 10  1", true, false, false}, {" 10  2", false, true, false},
        {" 10  3", false, false, true}, {" 10 1", false, false, false},
        {"10  1", false, false, false},  {" 10  1 ", false, false, false},
        {" 11  1", false, false, false}, {"", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(devices::kl_c8000(c.code), c.c8000) << '[' << c.code << ']';
        EXPECT_EQ(devices::kl_mscpl2(c.code), c.scanpal) << '[' << c.code << ']';
        EXPECT_EQ(devices::kl_cpt711(c.code), c.cpt711) << '[' << c.code << ']';
    }
}

TEST_F(CollectorFiles, TheWorkingFolderStaysInsideTheEnterprisesFolder) {
    const std::string base = platform::suite::przeds_path();
    EXPECT_EQ(devices::kl_katalog(), base + "KOLE1_5");
    EXPECT_EQ(devices::kl_katalog(Value("1"), Value("12")), base + "KOLE112");
    for (const char* code : {"..", "/x", "\\x", "a:", "*", "  "})
        EXPECT_EQ(devices::kl_katalog(Value("1"), Value(code)), "") << code;
}

TEST_F(CollectorFiles, TheMarker8400GoesBeforeTheFirstProgramExtension) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"C:\\W\\KOLEKTOR\\Dostawa.agx", "C:\\W\\KOLEKTOR\\Dostawa8400.agx"},
                 {"inwentar.agx", "inwentar8400.agx"},
                 {"KODY.AGX.AGX", "KODY8400.AGX.AGX"},
                 {"CENY.AGX", "CENY.AGX"},
                 {"DOSTAWA.TXT", "DOSTAWA.TXT"}};
    for (const auto& c : cases) EXPECT_EQ(devices::kl_8400(c.in), c.out) << c.in;
}

// Port 3, speed code 1 (the fastest), communication kind 2, per kind and application.
TEST_F(CollectorFiles, LoaderCommandLinesFollowTheKindAndApplication) {
    const struct {
        const char* kodslo;
        double aplikacja;
        int program;
        const char* line;
    } cases[] = {
        {" 10  1", 8, 1, "LOAD8400.EXE F,3,115200,2,0,0"},
        {" 10  1", 8, 2, "LOAD8400.EXE F,3,115200,2,0,0"},
        {" 10  1", 2, 1, "PRGLOAD.EXE F,3,5"},
        {" 10  3", 1, 1, "CPTLOAD.EXE F,3,5"},
        {" 10  3", 1, 2, "CPTSEND.EXE /KOLEKTOR /IR COM3 115200 /WYSLIJ F"},
        {" 10  1", 6, 3, "FREAD.EXE /KOLEKTOR /IR COM3 115200 /ODBIERZ F"},
    };
    for (const auto& c : cases) {
        device(c.kodslo, c.aplikacja);
        EXPECT_EQ(devices::kl_getprog(c.program, c.program, "F"), c.line)
            << c.kodslo << " " << c.aplikacja << " " << c.program;
    }
    // Application 8's reader takes its settings from an INI file written on every call.
    device(" 10  1", 8);
    EXPECT_EQ(devices::kl_getprog(3, 3, "DANE81_5.txt"), "READ8400.EXE");
    const std::vector<std::string> ini = fs::file2array("KOLEKT_1/Data_Read.ini");
    ASSERT_EQ(ini.size(), 27u);
    EXPECT_EQ(ini[0], (fsys::current_path() / "KOLEKTOR" / "DANE81_5.txt").string());
    EXPECT_EQ(ini[2], "3");
    EXPECT_EQ(ini[3], "115200");
    EXPECT_EQ(ini[26], "1");
}

// A loader runs in "KOLEKTOR" with its arguments as given; one that is missing or ends with
// another code than 0 is a failed run, with the collector error naming it.
TEST_F(CollectorFiles, ALoaderRunsInTheExchangeFolderAndItsFailureIsNamed) {
    namespace pd = platform::devices;
    EXPECT_FALSE(pd::collector_run("FREAD.EXE /KOLEKTOR COM3 DANE11_5.txt"));
    std::string group, detail;
    pd::collector_error_texts(pd::collector_error(), group, detail);
    EXPECT_NE(group.find("FREAD.EXE"), std::string::npos) << group;
    loader("FREAD.EXE");
    EXPECT_TRUE(pd::collector_run("FREAD.EXE /KOLEKTOR \"a b;c\" DANE11_5.txt"));
    EXPECT_EQ(read(dir + "/KOLEKTOR/calls.txt"), "FREAD.EXE|/KOLEKTOR|a b;c|DANE11_5.txt\n");
    std::ofstream(dir + "/KOLEKTOR/exit.code") << "4";
    EXPECT_FALSE(pd::collector_run("FREAD.EXE x"));
    pd::collector_error_texts(pd::collector_error(), group, detail);
    EXPECT_NE(group.find("4"), std::string::npos) << group;
    // A program name with a folder in it is never run.
    EXPECT_FALSE(pd::collector_run("..\\FREAD.EXE x"));
    EXPECT_FALSE(pd::collector_run(""));
}

}  // namespace

namespace {

namespace term = platform::term;

// The register's editor and deletion on the fixture's device (branch 1, code " 5").
class CollectorRegister : public CollectorFiles {
  protected:
    void SetUp() override {
        CollectorFiles::SetUp();
        set("p_query", Value(1.0));
        // The kinds a new installation holds.
        for (const auto& [kod, nazwa] : {std::pair{" 10  1", "CTP CipherLab C8000"},
                                         std::pair{" 10  2", "Metrologic SCANPAL 2"},
                                         std::pair{" 10  3", "CipherLab CPT 711"}})
            add("kole_slo",
                {{"kodslo", Value(kod)}, {"nazwa", Value(nazwa)}, {"programy", Value("1|2|3|4")}});
    }
    // A new C8000 through the kind picker and the form: the name typed, the rest as proposed,
    // Ctrl+W saves.
    bool add_c8000(const std::string& name) {
        keys().key(term::K_DOWN).key(term::K_ENTER);  // the kinds by name: C8000 second
        keys().type(name).key(term::K_ENTER).key(term::K_CTRL_W);
        db::areas().select_area(area("kole_urz").number());
        return devices::kl_ed_urz(true);
    }
    // The records of a table not marked deleted.
    std::vector<uint32_t> live(const char* alias) {
        std::vector<uint32_t> out;
        db::WorkArea& w = area(alias);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted()) out.push_back(r);
        }
        return out;
    }
    std::vector<std::string> devices_of(const char* branch) {
        std::vector<std::string> out;
        db::WorkArea& k = area("kole_urz");
        for (uint32_t r : live("kole_urz")) {
            k.go_to(r);
            if (db::field_text(k, "zaklad") == branch)
                out.push_back(std::string("[").append(db::field_text(k, "kodurz")) + "] " +
                              platform::alltrim(db::field_text(k, "nazwa")));
        }
        return out;
    }
};

// A new device takes the branch's highest code + 1, counting the branch's devices only; with
// code 99 taken, adding is refused after the form and nothing is written. A name already in
// the branch is refused for a new device.
TEST_F(CollectorRegister, ANewDeviceTakesTheNextCodeOfItsBranch) {
    add("kole_urz", {{"zaklad", Value("2")}, {"kodurz", Value("40")}, {"nazwa", Value("Obcy")}});
    ASSERT_TRUE(add_c8000("Drugi")) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(devices_of("1"), (std::vector<std::string>{"[ 5] Kolektor", "[ 6] Drugi"}));
    db::WorkArea& k = area("kole_urz");
    EXPECT_EQ(db::field_text(k, "kodslo"), " 10  1");
    EXPECT_EQ(db::field_num(k, "komunik"), 1);
    EXPECT_EQ(db::field_num(k, "aplikacja"), 1);
    // Its working folder with an empty goods table.
    EXPECT_TRUE(fs::file(devices::kl_katalog() + "\\KOLE_TOW.DBF"));

    // The name is taken: the form stays until Esc, nothing is written.
    ScreenShot refused;
    keys().key(term::K_DOWN).key(term::K_ENTER).type("Drugi").key(term::K_ENTER);
    keys().action(refused.take()).key(term::K_ENTER).key(term::K_ESC);
    db::areas().select_area(k.number());
    EXPECT_FALSE(devices::kl_ed_urz(true));
    EXPECT_NE(refused.text.find("Istnieje już"), std::string::npos) << refused.text;

    add("kole_urz", {{"zaklad", Value("1")}, {"kodurz", Value("99")}, {"nazwa", Value("Ostatni")}});
    ScreenShot full;
    keys().key(term::K_DOWN).key(term::K_ENTER).type("Trzeci").key(term::K_ENTER);
    keys().key(term::K_CTRL_W).action(full.take()).key(term::K_ENTER);
    db::areas().select_area(k.number());
    EXPECT_FALSE(devices::kl_ed_urz(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(full.text.find("przekroczenie"), std::string::npos) << full.text;
    EXPECT_EQ(devices_of("1").size(), 3u);
    EXPECT_EQ(devices_of("2"), (std::vector<std::string>{"[40] Obcy"}));
}

// An existing device given another kind: its code stays, the name, port, speed, application,
// communication and price basis start again, and the two outside-program settings keep what
// they held (a form without those fields hands them back untouched). An existing device may take
// the name of another device of the branch.
TEST_F(CollectorRegister, AnotherKindKeepsTheCodeAndTheOutsideProgramSettings) {
    add("kole_urz", {{"zaklad", Value("1")}, {"kodurz", Value(" 7")}, {"kodslo", Value(" 10  1")},
                     {"nazwa", Value("Drugi")}});
    db::WorkArea& k = area("kole_urz");
    k.go_to(1);
    {
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "czy_brutto", Value(true));
        db::put_field(k, "zewn_odcz", Value(true));
        db::put_field(k, "zewn_zapis", Value(true));
        db::_db_unlock(0);
    }
    // The picker on the device's own kind (C8000, second by name): one down is SCANPAL 2.
    keys().key(term::K_DOWN).key(term::K_ENTER);
    keys().type("Drugi").key(term::K_ENTER).key(term::K_CTRL_W);
    db::areas().select_area(k.number());
    ASSERT_TRUE(devices::kl_ed_urz(false)) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(db::field_text(k, "kodurz"), " 5");
    EXPECT_EQ(platform::alltrim(db::field_text(k, "nazwa")), "Drugi");
    EXPECT_EQ(db::field_text(k, "kodslo"), " 10  2");
    EXPECT_EQ(db::field_num(k, "komunik"), 1);
    EXPECT_EQ(db::field_num(k, "transmisja"), 1);
    EXPECT_EQ(db::field_num(k, "aplikacja"), 1);
    EXPECT_EQ(db::field_num(k, "urz_komun"), 1);
    EXPECT_FALSE(db::field_value(k, "czy_brutto").as_log(true));
    EXPECT_TRUE(db::field_value(k, "zewn_odcz").as_log(false));
    EXPECT_TRUE(db::field_value(k, "zewn_zapis").as_log(false));
    EXPECT_EQ(devices_of("1"), (std::vector<std::string>{"[ 5] Drugi", "[ 7] Drugi"}));
}

// A device added in the register is shown there, its row and its panel, while the preparation
// of its goods table tells how it went: the register is drawn whole behind the message.
TEST_F(CollectorRegister, ANewDeviceIsShownBehindTheMessagesOfItsGoodsTable) {
    // The next code was a deleted device's (its record deleted, its working folder left): the
    // new device's goods table is made afresh, and the message says so.
    ASSERT_TRUE(add_c8000("Drugi"));
    db::WorkArea& k = area("kole_urz");
    {
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_rec_lock());
        k.delete_record();
        k.table().flush_record();
        db::_db_unlock(0);
    }
    struct DeletedHidden {
        DeletedHidden() { db::set_deleted(true); }  // as the program runs
        ~DeletedHidden() { db::set_deleted(false); }
    } hidden;
    set("sp_ceny", Value(false));  // the register is not offered with it set
    std::vector<std::string> shown;
    keys().key(term::K_INS).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("Trzeci").key(term::K_ENTER).key(term::K_CTRL_W);
    keys().action([&] { shown = term::screen_lines(); }).key(term::K_ENTER);
    keys().key(term::K_ESC);
    EXPECT_TRUE(devices::kl_urzadz());
    EXPECT_EQ(keys().pending(), 0u);
    auto line_with = [&](std::initializer_list<const char*> parts) {
        for (const std::string& l : shown) {
            bool all = true;
            for (const char* p : parts) all = all && l.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    };
    std::string screen;
    for (const std::string& l : shown) screen += l + "\n";
    EXPECT_TRUE(line_with({"Indeksy utworzone poprawnie!"})) << screen;
    EXPECT_TRUE(line_with({"Trzeci", "CTP CipherLab C8000"})) << screen;
    EXPECT_TRUE(line_with({"Lookup 1:", "SLOW11_6"})) << screen;  // the panel of the new one
    // The panel's labels in the register's own words.
    EXPECT_TRUE(line_with({"Komunikacja:", "Port:", "Transmisja:"})) << screen;
    EXPECT_TRUE(line_with({"Plik 4:", "Plik 5:", "Ceny w kolektorze:"})) << screen;
    // Each value stands apart from its label: the communication kind after a blank.
    for (const std::string& l : shown) {
        const size_t at = l.find("Komunikacja:");
        if (at == std::string::npos) continue;
        const size_t value = l.find_first_not_of(' ', at + 12);
        EXPECT_GT(value, at + 12) << l;
        EXPECT_LT(value, l.find("Port:")) << l;
    }
}

// A device added below the one under the cursor takes the row after it: the register shows
// both, not the new one alone at the top as if the first were gone.
TEST_F(CollectorRegister, ADeviceAddedIsShownBelowTheDevicesBeforeIt) {
    set("sp_ceny", Value(false));  // the register is not offered with it set
    std::vector<std::string> shown;
    keys().key(term::K_INS).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("Zeta").key(term::K_ENTER).key(term::K_CTRL_W);
    keys().key(term::K_ENTER);  // "Indeksy utworzone poprawnie!"
    keys().action([&] { shown = term::screen_lines(); }).key(term::K_ESC);
    EXPECT_TRUE(devices::kl_urzadz());
    EXPECT_EQ(keys().pending(), 0u);
    int kolektor = -1, zeta = -1;
    std::string screen;
    for (size_t i = 0; i < shown.size(); ++i) {
        screen += shown[i] + "\n";
        if (shown[i].find("│Kolektor ") != std::string::npos && kolektor < 0)
            kolektor = static_cast<int>(i);
        if (shown[i].find("│Zeta ") != std::string::npos && zeta < 0) zeta = static_cast<int>(i);
    }
    EXPECT_GE(kolektor, 0) << screen;
    EXPECT_EQ(zeta, kolektor + 1) << screen;
}

// A device goes with its working folder; a folder that is not below the enterprise's folder is
// never removed, and the device stays.
TEST_F(CollectorRegister, ADeviceIsDeletedWithItsFolderOnlyInsideTheEnterprisesFolder) {
    ASSERT_TRUE(devices::kl_kat_rob(true, true));
    const std::string folder = fs::map_path(devices::kl_katalog());
    std::ofstream(folder + "/notes.txt") << "x";
    ASSERT_TRUE(devices::kl_del_urz());
    EXPECT_FALSE(fsys::exists(folder));
    EXPECT_TRUE(live("kole_urz").empty());

    // A link in the folder's place pointing elsewhere: nothing behind it is touched.
    add("kole_urz", {{"zaklad", Value("1")}, {"kodurz", Value(" 7")}, {"nazwa", Value("Inny")}});
    const std::string outside = dir + "/elsewhere";
    fsys::create_directories(outside);
    std::ofstream(outside + "/keep.txt") << "x";
    fsys::create_directory_symlink(outside, fs::map_path(devices::kl_katalog()));
    keys().key(term::K_ENTER);  // the message
    EXPECT_FALSE(devices::kl_del_urz());
    EXPECT_TRUE(fsys::exists(outside + "/keep.txt"));
    EXPECT_EQ(live("kole_urz").size(), 1u);
    EXPECT_FALSE(platform::tk::delstruct(outside, platform::suite::przeds_path()));
}

// The code of the branch's last device goes to the next new one once that device is deleted.
// The new device meets nothing of the old one: no old goods list in its working folder, no
// lookup file, collected data file or copy report of the old one in "KOLEKTOR"; first for a
// device deleted in the register, then for one whose record went earlier with its files left.
// The files of the other devices (a lower code of the branch, the same code in another branch)
// and the program file all devices share stay as they were.
TEST_F(CollectorRegister, ANewDeviceOnADeletedDevicesCodeMeetsNothingOfIt) {
    add("kole_urz", {{"zaklad", Value("1")},
                     {"kodurz", Value(" 4")},
                     {"nazwa", Value("Czwarty")},
                     {"kodslo", Value(" 10  1")},
                     {"aplikacja", Value(6.0)}});
    add("kole_urz", {{"zaklad", Value("2")}, {"kodurz", Value(" 5")}, {"nazwa", Value("Obcy")}});
    const std::string kolektor = dir + "/KOLEKTOR/";
    fsys::create_directories(kolektor);
    const std::vector<std::string> others = {"DANE11_4.txt", "DANE12_5.txt", "APLIK6.AGX"};
    for (const std::string& f : others) std::ofstream(kolektor + f) << "other";
    const std::string other_folder = fs::map_path(devices::kl_katalog(Value("2"), Value(" 5")));
    fsys::create_directories(other_folder);
    std::ofstream(other_folder + "/notes.txt") << "other";
    const std::vector<std::string> olds = {"SLOW11_5.txt", "DANE11_5.txt", "KOLRAP1_5.TXT"};
    db::WorkArea& k = area("kole_urz");
    auto stand_on_5 = [&] {
        for (uint32_t r : live("kole_urz")) {
            k.go_to(r);
            if (db::field_text(k, "zaklad") == "1" && db::field_text(k, "kodurz") == " 5") return;
        }
        FAIL() << "no device 5";
    };
    for (const bool in_register : {true, false}) {
        SCOPED_TRACE(in_register ? "deleted in the register" : "deleted with its files left");
        stand_on_5();
        db::areas().select_area(k.number());
        ASSERT_TRUE(devices::kl_kat_rob(true, true));
        const std::string folder = fs::map_path(devices::kl_katalog());
        std::ofstream(folder + "/old.txt") << "old";
        for (const std::string& f : olds) std::ofstream(kolektor + f) << "old";
        if (in_register) {
            ASSERT_TRUE(devices::kl_del_urz());
        } else {
            db::AreaGuard g(k.number());
            ASSERT_TRUE(db::_rec_lock());
            k.delete_record();
            k.table().flush_record();
            db::_db_unlock(0);
        }
        keys().key(term::K_ENTER);  // "Indeksy utworzone poprawnie!"
        ASSERT_TRUE(add_c8000(in_register ? "Nowy" : "Jeszcze nowszy"))
            << platform::term::screen_text();
        ASSERT_EQ(db::field_text(k, "kodurz"), " 5");
        EXPECT_TRUE(fs::file(devices::kl_katalog() + "\\KOLE_TOW.DBF"));
        EXPECT_FALSE(fsys::exists(folder + "/old.txt"));
        for (const std::string& f : olds) EXPECT_FALSE(fsys::exists(kolektor + f)) << f;
        for (const std::string& f : others) EXPECT_EQ(read(kolektor + f), "other") << f;
        EXPECT_EQ(read(other_folder + "/notes.txt"), "other");
    }
    EXPECT_EQ(devices_of("1"), (std::vector<std::string>{"[ 4] Czwarty", "[ 5] Jeszcze nowszy"}));
}

}  // namespace

namespace {

// Lookup files built from the collector's goods table in its working folder.
class CollectorLookup : public CollectorFiles {
  protected:
    void SetUp() override {
        CollectorFiles::SetUp();
        set("p_query", Value(1.0));
        ASSERT_TRUE(devices::kl_kat_rob(true, true));
        ASSERT_TRUE(
            db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW", "kole_tow", "E"));
    }
    void TearDown() override {
        db::_close_local("kole_tow");
        CollectorFiles::TearDown();
    }
    void goods(const char* zaklad, const char* material, const char* kod, const char* nazwa,
               double magazyn, double cena) {
        add("kole_tow", {{"zaklad", Value(zaklad)},
                         {"material", Value(material)},
                         {"kod", Value(kod)},
                         {"nazwa", Value(nazwa)},
                         {"magazyn", Value(magazyn)},
                         {"cena", Value(cena)}});
    }
    std::string built(int lookup) { return read(dir + "/KOLEKTOR/" + devices::kl_plik(2, lookup)); }
};

TEST_F(CollectorLookup, LinesFollowTheLookupAndTheApplication) {
    goods("1", "B", "5900000000022", "Towar B", 2, 1.5);
    goods("1", "A", "5900000000011", "Towar A", 1, 12.3);
    goods("1", "C", "", "Bez kodu", 1, 7);
    goods("2", "X", "5900000000099", "Inny oddzial", 1, 1);
    const std::string A = "A            ", B = "B            ", C = "C            ";
    const std::string kA = "5900000000011", kB = "5900000000022", none(13, ' ');
    const std::string nA = platform::padr("Towar A", 40), nB = platform::padr("Towar B", 40),
                      nC = platform::padr("Bez kodu", 40);
    const std::string pA = platform::str(12.3, 13, 2), pB = platform::str(1.5, 13, 2),
                      pC = platform::str(7, 13, 2);
    const struct {
        double aplikacja;
        int lookup;
        std::string file;
    } cases[] = {
        {3, 1, "Kod:," + kA + "," + A + "," + nA + "\r\nKod:," + kB + "," + B + "," + nB + "\r\n"},
        {3, 2,
         "Towar:," + A + "," + kA + "," + nA + "\r\nTowar:," + B + "," + kB + "," + nB +
             "\r\nTowar:," + C + "," + none + "," + nC + "\r\n"},
        {6, 1,
         "Kod:," + kA + "," + A + ",  1," + pA + "\r\nKod:," + kB + "," + B + ",  2," + pB +
             "\r\n"},
        {6, 2,
         "Towar:," + A + ",  1," + nA + "," + pA + "\r\nTowar:," + B + ",  2," + nB + "," + pB +
             "\r\nTowar:," + C + ",  1," + nC + "," + pC + "\r\n"},
        {8, 1,
         kA + "," + A + "," + nA + ",  1," + pA + "\r\n" + kB + "," + B + "," + nB + ",  2," + pB +
             "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.aplikacja) + "/" + std::to_string(c.lookup));
        device(" 10  1", c.aplikacja);
        EXPECT_EQ(devices::collectors::kl_zroblkp(c.lookup), 0);
        EXPECT_EQ(built(c.lookup), c.file);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The lookup file is on the disk before it takes its name, and the name with its folder before
// the build ends: the collector's program never finds an empty file after a loss of power.
TEST_F(CollectorLookup, TheFileIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    goods("1", "A", "5900000000011", "Towar A", 1, 12.3);
    device(" 10  1", 3);
    zel_test::ForcingLog log;
    EXPECT_EQ(devices::collectors::kl_zroblkp(1), 0);
    zel_test::expect_forced_then_named(
        log.events, platform::fs::map_path(dir + "/KOLEKTOR/" + devices::kl_plik(2, 1)));
    EXPECT_FALSE(built(1).empty());
}

// One goods item in two warehouses of the long group: lookup 2 takes its records in the order
// of goods code and warehouse, and asks at the second whether to stop; No writes both, Yes
// stops the build, which leaves no file.
TEST_F(CollectorLookup, AGoodsItemInTwoWarehousesIsAskedAboutAtItsSecondRecord) {
    goods("1", "A", "5900000000011", "Zeta", 1, 2);
    goods("1", "A", "5900000000022", "Alfa", 2, 3);
    device(" 10  1", 6);
    const std::string A = "A            ";
    const std::string path = dir + "/KOLEKTOR/" + devices::kl_plik(2, 2);
    std::string asked;
    keys().action([&] { asked = term::screen_text(); }).key('N');
    EXPECT_EQ(devices::collectors::kl_zroblkp(2), 0);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Przerwać tworzenie pliku lookup2 ?"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Towar: \"A\" powtarza się na co najmniej 2 pozycjach."),
              std::string::npos)
        << asked;
    EXPECT_EQ(read(path), "Towar:," + A + ",  1," + platform::padr("Zeta", 40) + "," +
                              platform::str(2, 13, 2) + "\r\nTowar:," + A + ",  2," +
                              platform::padr("Alfa", 40) + "," + platform::str(3, 13, 2) +
                              "\r\n");
    fsys::remove(path);
    keys().key('T');
    EXPECT_EQ(devices::collectors::kl_zroblkp(2), -1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(fs::file(path));
}

// A comma in a field the layout checks stops the build and leaves no file under the name (an
// older one is replaced only by a whole file); a list without lines is an empty file, said.
TEST_F(CollectorLookup, AFieldWithACommaLeavesNoFileAndAnEmptyListIsSaid) {
    device(" 10  1", 3);
    const std::string path = dir + "/KOLEKTOR/" + devices::kl_plik(2, 1);
    keys().key(term::K_ENTER);  // the empty-file message
    EXPECT_EQ(devices::collectors::kl_zroblkp(1), 1);
    EXPECT_EQ(read(path), "");
    EXPECT_EQ(keys().pending(), 0u);
    goods("1", "A", "5900000000011", "Towar A", 1, 2);
    goods("1", "B", "5900000000022", "Towar, B", 1, 2);
    keys().key(term::K_ENTER);  // the message of the comma
    EXPECT_EQ(devices::collectors::kl_zroblkp(1), -1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(read(path), "");  // the older file stays whole, nothing of the stopped build
    EXPECT_EQ(
        std::distance(fsys::directory_iterator(dir + "/KOLEKTOR"), fsys::directory_iterator()), 1);
    EXPECT_EQ(platform::devices::collector_error(), 1006);
    // The long group writes no name into lookup 1: the same list goes.
    device(" 10  1", 6);
    EXPECT_EQ(devices::collectors::kl_zroblkp(1), 0);
}

}  // namespace

namespace {

// Lookup files sent through the collector's loader or the maker's writer, both stand-ins that
// note their arguments.
TEST_F(CollectorLookup, ALookupFileGoesThroughTheLoaderOrTheMakersWriter) {
    add("kole_slo", {{"kodslo", Value(" 10  1")},
                     {"nazwa", Value("CTP CipherLab C8000")},
                     {"programy", Value("1|2|3|4|5|6|7|8")}});
    goods("1", "A", "5900000000011", "Towar A", 1, 12.3);
    const std::string calls = dir + "/KOLEKTOR/calls.txt";
    // The loader picked in the instructions (FLOAD.EXE of application 6), the file kept.
    loader("FLOAD.EXE");
    std::string instructions, question, writer;
    keys().action([&] { instructions = term::screen_text(); });
    keys().key(term::K_CTRL_W);  // the loader as proposed
    keys().action([&] { question = term::screen_text(); }).key('T');
    keys().key(term::K_ENTER);  // "... zakon`czone !"
    EXPECT_TRUE(devices::kl_send_lp(1)) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    // The instructions and the question in their own words.
    for (const char* line : {" 3. Naciśnij przycisk [3] (Narzędzia).",
                             " 5. Wybierz [1] - pierwszy Lookup (Towary1/2)",
                             " 8. Sprawdź poprawność załadowania pliku w kolektorze."})
        EXPECT_NE(instructions.find(line), std::string::npos) << line << "\n" << instructions;
    EXPECT_NE(question.find("Chcesz załadować pliku do kolektora?"), std::string::npos)
        << question;
    EXPECT_EQ(read(calls), "FLOAD.EXE|/KOLEKTOR|/IR|COM3|115200|/WYSLIJ|SLOW11_5.txt\n");
    EXPECT_TRUE(fs::file("KOLEKTOR/SLOW11_5.txt"));
    // The maker's writer: its own argument line, the file removed after the run.
    fsys::remove(calls);
    {
        db::WorkArea& k = area("kole_urz");
        db::areas().select_area(k.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "zewn_zapis", Value(true));
        db::_db_unlock(0);
    }
    loader("DLookup.exe");
    keys().action([&] { writer = term::screen_text(); });
    keys().key(term::K_ENTER);  // the instructions
    keys().key(term::K_ENTER);  // "... zakon`czone !"
    EXPECT_TRUE(devices::kl_send_lp(2)) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(read(calls), "DLookup.exe|SLOW21_5.txt,3,5,1,0\n");
    for (const char* line : {" 3. Naciśnij przycisk [3] (Narzędzia).",
                             " 5. Wybierz [2] - drugi Lookup (Towary2/2)",
                             " 7. Naciśnij dowolny klawisz na klawiaturze komputera.",
                             " 8. Sprawdź poprawność załadowania pliku w kolektorze."})
        EXPECT_NE(writer.find(line), std::string::npos) << line << "\n" << writer;
    EXPECT_FALSE(fs::file("KOLEKTOR/SLOW21_5.txt"));
}

// The maker's two transfer programs: the settings checked in each one's order (a bad one shows
// its message and runs nothing), the speed passed as 6 less its code, the communication device
// 3 as 2 and 1 or 2 as 1; the lookup file goes whether it was sent or not.
TEST_F(CollectorLookup, TheMakersTransferProgramsTakeTheDevicesSettings) {
    loader("DLookup.exe");
    loader("DataRead.exe");
    struct Case {
        double port, speed, komun;
        const char* lookup;  // the calls of DLookup, or the first line of its message
        const char* read;    // the same of DataRead
    } cases[] = {
        {3, 1, 1, "DLookup.exe|SLOW11_5.txt,3,5,1,0",
         "DataRead.exe|DANE11_5.txt,1,3,5,1,1,1,1,0,0,0,1,0"},
        {255, 5, 3, "DLookup.exe|SLOW11_5.txt,255,1,2,0",
         "DataRead.exe|DANE11_5.txt,2,255,1,1,1,1,1,0,0,0,1,0"},
        {7, 2, 2, "DLookup.exe|SLOW11_5.txt,7,4,1,0",
         "DataRead.exe|DANE11_5.txt,1,7,4,1,1,1,1,0,0,0,1,0"},
        {0, 1, 0, "Błędnie zdefiniowany numer portu COM!",
         "Błędnie określone urządzenie komunikacyjne!"},
        {256, 6, 1, "Błędnie zdefiniowany numer portu COM!",
         "Błędnie zdefiniowany numer portu COM!"},
        {1, 6, 4, "Błędnie zdefiniowana prędkość transmisji!",
         "Błędnie określone urządzenie komunikacyjne!"},
        {1, 0, 1, "Błędnie zdefiniowana prędkość transmisji!",
         "Błędnie zdefiniowana prędkość transmisji!"},
    };
    const std::string calls = dir + "/KOLEKTOR/calls.txt";
    for (const Case& c : cases) {
        {
            db::WorkArea& k = area("kole_urz");
            db::areas().select_area(k.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(k, "komunik", Value(c.port));
            db::put_field(k, "transmisja", Value(c.speed));
            db::put_field(k, "urz_komun", Value(c.komun));
            db::_db_unlock(0);
        }
        for (const bool lookup : {true, false}) {
            const std::string want = lookup ? c.lookup : c.read;
            const bool runs = want.find('|') != std::string::npos;
            fsys::remove(calls);
            std::ofstream(dir + "/KOLEKTOR/SLOW11_5.txt") << "A;1\r\n";
            std::string shown;
            if (!runs) keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
            const bool ran = lookup ? devices::dlookup(1) : devices::data_read();
            EXPECT_EQ(keys().pending(), 0u) << want;
            if (runs) {
                EXPECT_TRUE(ran) << want;
                EXPECT_EQ(read(calls), want + "\n");
            } else {
                EXPECT_FALSE(ran) << want;
                EXPECT_FALSE(fs::file("KOLEKTOR/calls.txt")) << want;
                EXPECT_NE(shown.find(want), std::string::npos) << want << "\n" << shown;
            }
            if (lookup) {
                EXPECT_FALSE(fs::file("KOLEKTOR/SLOW11_5.txt")) << want;
            }
        }
    }
}

// Without the loader in KOLEKTOR the send says why it failed, never that it ended (one key
// answers every window: a further "... zakon`czone !" would find the script ended).
TEST_F(CollectorLookup, ALookupFileWhoseLoaderIsMissingIsSaidToHaveFailed) {
    add("kole_slo", {{"kodslo", Value(" 10  1")},
                     {"nazwa", Value("CTP CipherLab C8000")},
                     {"programy", Value("1|2|3|4|5|6|7|8")}});
    goods("1", "A", "5900000000011", "Towar A", 1, 12.3);
    fsys::create_directories(dir + "/KOLEKTOR");  // the folder, without its loader
    std::string shown;
    keys().key(term::K_ENTER).key('T');  // Enter takes the loader as proposed, and yes
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(devices::kl_send_lp(1));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Brak programu transmisji"), std::string::npos) << shown;
    EXPECT_EQ(term::screen_text().find("zakończone !"), std::string::npos);
}

}  // namespace

namespace {

// A goods table of the old structure (no warehouse and price) in the device's working folder.
class CollectorOldTable : public CollectorFiles {
  protected:
    void SetUp() override {
        CollectorFiles::SetUp();
        set("p_query", Value(1.0));
        folder = fs::map_path(devices::kl_katalog());
        make_old_table();
    }
    void make_old_table() {
        fsys::create_directories(folder);
        auto row = [](const char* n, const char* t, double w) {
            return Value::array({Value(n), Value(t), Value(w), Value(0.0)});
        };
        ASSERT_TRUE(db::create_dbf(folder + "/KOLE_TOW", "old_tow",
                                   Value::array({row("ZAKLAD", "C", 1), row("MATERIAL", "C", 13),
                                                 row("KOD", "C", 13), row("NAZWA", "C", 40)})));
        for (const char* m : {"A", "B", "C"})
            add("old_tow", {{"zaklad", Value("1")},
                            {"material", Value(m)},
                            {"kod", Value(std::string("590000000000") + m)},
                            {"nazwa", Value(std::string("Towar ") + m)}});
        db::WorkArea& o = area("old_tow");
        o.go_to(2);
        o.delete_record();
        o.table().flush_record();
        db::_close_local("old_tow");
    }
    std::string folder;
};

// The table of the current structure is on the disk before it takes the goods table's name, and
// the name with its folder after: a loss of power leaves the old table or the new one, whole.
TEST_F(CollectorOldTable, TheNewTableIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    zel_test::ForcingLog log;
    EXPECT_TRUE(devices::kl_kat_rob(true, true));
    EXPECT_EQ(keys().pending(), 0u);
    zel_test::expect_forced_then_named(log.events, folder + "/KOLE_TOW.DBF");
}

// The old lines go into a table of the current structure, indexed by its four tags; a leftover
// temporary table is removed only when the operator agrees, else the old table stays as it is.
TEST_F(CollectorOldTable, AnOldGoodsTableIsRewrittenWholeInTheCurrentStructure) {
    std::ofstream(folder + "/KTOW_TYM.DBF") << "left by a run that stopped";
    keys().key('N');
    // Declined: the re-indexing says the table was not re-indexed, and the table stays old.
    ScreenShot said;
    keys().action(said.take()).key(term::K_ENTER);
    EXPECT_TRUE(devices::kl_kat_rob(true, true));
    EXPECT_NE(said.text.find("nie została przeindeksowana"), std::string::npos) << said.text;
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(db::_open_local(folder, "KOLE_TOW", "kole_tow", "E"));
    EXPECT_FALSE(db::has_field(area("kole_tow"), "cena"));
    db::_close_local("kole_tow");

    keys().key('T');
    EXPECT_TRUE(devices::kl_kat_rob(true, true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(fs::file(devices::kl_katalog() + "\\KTOW_TYM.DBF"));
    ASSERT_TRUE(db::_open_local(folder, "KOLE_TOW", "kole_tow", "E"));
    db::WorkArea& t = area("kole_tow");
    std::vector<std::string> lines;
    t.set_order(4);  // goods, warehouse, barcode, name
    for (t.go_top(); !t.eof(); t.skip(1))
        lines.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                        platform::alltrim(db::field_text(t, "kod")) + " " +
                        platform::str(db::field_num(t, "magazyn"), 3) + " " +
                        platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2)));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"A 590000000000A   0 0.00", "C 590000000000C   0 0.00"}));
    db::_close_local("kole_tow");
}

// An old table with an index its header names: the old index goes before the rewrite, and the
// old table is read all the same; the lines it held are in the new one. So also when the index
// was lost before.
TEST_F(CollectorOldTable, AnOldTableWithItsIndexOrWithoutIsRewrittenWhole) {
    for (const bool lost : {false, true}) {
        if (lost) {
            // A fresh old table for the second round.
            db::_close_local("KOLE_TOW");
            zel_test::remove_tree(folder);
            make_old_table();
        }
        ASSERT_TRUE(db::_open_local(folder, "KOLE_TOW", "old_tow", "E"));
        db::IndexOnSpec tag;
        tag.tag = "old1";
        tag.key_expr = "material";
        db::ord_create(area("old_tow"), "", tag);
        db::_close_local("old_tow");
        const std::string index =
            db::find_file_nocase(folder, "KOLE_TOW" + std::string(db::kIndexExtension));
        ASSERT_FALSE(index.empty());
        if (lost) fsys::remove(index);

        bool rebuilt = false;
        ASSERT_TRUE(devices::kl_open_tow("E", rebuilt)) << lost << platform::term::screen_text();
        db::WorkArea& t = *db::areas().find("KOLE_TOW");
        EXPECT_TRUE(db::has_field(t, "cena")) << lost;
        EXPECT_EQ(db::index_count(t), 4) << lost;
        std::vector<std::string> lines;
        for (t.go_top(); !t.eof(); t.skip(1))
            lines.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                            platform::alltrim(db::field_text(t, "kod")));
        EXPECT_EQ(lines, (std::vector<std::string>{"A 590000000000A", "C 590000000000C"})) << lost;
    }
    db::_close_local("KOLE_TOW");
}

// A table that another station made meanwhile in the old structure, without its index: the
// making of the goods table rewrites it before the four tags are built, also when indexing
// was not asked for (the index is missing); the lines stay, the one marked deleted excepted.
TEST_F(CollectorOldTable, AnOldTableMadeMeanwhileIsRewrittenBeforeItIsIndexed) {
    for (const bool indeksowanie : {false, true}) {
        if (indeksowanie) {
            zel_test::remove_tree(folder);
            make_old_table();
        }
        EXPECT_TRUE(devices::kl_cr_tow(devices::kl_katalog(), indeksowanie))
            << indeksowanie << platform::term::screen_text();
        EXPECT_FALSE(fs::file(devices::kl_katalog() + "\\KTOW_TYM.DBF")) << indeksowanie;
        EXPECT_EQ(db::areas().find("KOLE_TOW"), nullptr) << indeksowanie;
        ASSERT_TRUE(db::_open_local(folder, "KOLE_TOW", "kole_tow", "E")) << indeksowanie;
        db::WorkArea& t = area("kole_tow");
        EXPECT_EQ(db::index_count(t), 4) << indeksowanie;
        ASSERT_TRUE(db::has_field(t, "magazyn"));
        ASSERT_TRUE(db::has_field(t, "cena"));
        std::vector<std::string> lines;
        t.set_order(1);  // branch, barcode, goods, name
        for (t.go_top(); !t.eof(); t.skip(1))
            lines.push_back(platform::alltrim(db::field_text(t, "kod")) + " " +
                            platform::alltrim(db::field_text(t, "nazwa")) + " " +
                            platform::str(db::field_num(t, "magazyn"), 3));
        EXPECT_EQ(lines, (std::vector<std::string>{"590000000000A Towar A   0",
                                                   "590000000000C Towar C   0"}))
            << indeksowanie;
        db::_close_local("kole_tow");
    }
}

// A table found in use by another opening: not made again, not deleted, and the call says so.
TEST_F(CollectorOldTable, ATableFoundInUseIsLeftAsItWas) {
    ASSERT_TRUE(db::_open_local(folder, "KOLE_TOW", "other", "S"));
    ScreenShot said;
    keys().action(said.take()).key(term::K_ENTER);
    EXPECT_FALSE(devices::kl_cr_tow(devices::kl_katalog(), true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.text.find("Nie otwarto bazy towarów kolektora KOLE_TOW.DBF"), std::string::npos)
        << said.text;
    db::_close_local("other");
    ASSERT_TRUE(fs::file(devices::kl_katalog() + "\\KOLE_TOW.DBF"));
    ASSERT_TRUE(db::_open_local(folder, "KOLE_TOW", "old_tow", "E"));
    EXPECT_FALSE(db::has_field(area("old_tow"), "cena"));
    EXPECT_EQ(area("old_tow").table().record_count(), 3u);
    db::_close_local("old_tow");
}

}  // namespace

namespace {

// The application loaded into a C8000: the loader proposed for its application runs in
// "KOLEKTOR" with the application's program file; given up at the question, nothing runs; a
// loader that ends with an error code is a failed load.
TEST_F(CollectorLookup, TheApplicationIsLoadedThroughItsLoader) {
    add("kole_slo", {{"kodslo", Value(" 10  1")},
                     {"nazwa", Value("CTP CipherLab C8000")},
                     {"programy", Value("1|2|3|4|5|6|7|8")}});
    const std::string calls = dir + "/KOLEKTOR/calls.txt";
    loader("PRGLOAD.EXE");
    db::areas().select_area(area("kole_urz").number());
    keys().key(term::K_ESC).key('T');  // give up, and yes
    EXPECT_FALSE(devices::kl_lo_prc8());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(fs::file("KOLEKTOR/calls.txt"));

    keys().key(term::K_CTRL_W).key('T');  // the loader as proposed, and yes
    keys().key(term::K_ENTER);            // "... zakon`czone!"
    EXPECT_TRUE(devices::kl_lo_prc8()) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(read(calls), "PRGLOAD.EXE|/KOLEKTOR|/IR|COM3|115200|/PROGRAM|APLIK6.AGX\n");

    std::ofstream(dir + "/KOLEKTOR/exit.code") << "2";
    ScreenShot failed;
    keys().key(term::K_CTRL_W).key('T');
    keys().action(failed.take()).key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_FALSE(devices::kl_lo_prc8());
    EXPECT_NE(failed.text.find("PRGLOAD.EXE"), std::string::npos) << failed.text;
}

// A SCANPAL 2's loading shows its nine instruction lines whole: the last step keeps its full
// stop, the Polish letters of a line taking one column each as they show.
TEST_F(CollectorLookup, TheInstructionsOfALoadingAreShownWhole) {
    add("kole_slo", {{"kodslo", Value(" 10  2")},
                     {"nazwa", Value("Metrologic SCANPAL 2")},
                     {"programy", Value("1|2|3|4")}});
    device(" 10  2", 1);
    std::ofstream("DEBUGWIN") << "";
    db::areas().select_area(area("kole_urz").number());
    ScreenShot steps;
    keys().action(steps.take()).key(term::K_ENTER);  // the instructions read
    keys().key(term::K_ENTER).key(term::K_ENTER);    // the test message, "... zakon`czone!"
    EXPECT_TRUE(devices::kl_lo_prc8()) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(steps.text.find(" 7. Sprawdź poprawność załadowania programu w kolektorze."),
              std::string::npos)
        << steps.text;
    EXPECT_NE(steps.text.find(" 2. Jeżeli nie jesteś w menu głównym przejdź do niego."),
              std::string::npos)
        << steps.text;
}

// The list with prices works under the warehouse's VAT-rate table and gives back the one that
// was in force when it is left.
TEST_F(CollectorLookup, TheListWithPricesGivesBackTheRatesInForce) {
    add("kole_slo", {{"kodslo", Value(" 10  1")},
                     {"nazwa", Value("CTP CipherLab C8000")},
                     {"programy", Value("1|2|3|4|5|6|7|8")}});
    goods("1", "A", "5900000000011", "Towar A", 1, 12.3);
    db::_close_local("kole_tow");
    ASSERT_TRUE(platform::suite::ini_stawki(1));
    int seen = 0;
    keys().action([&] { seen = platform::suite::current_vat_kind(); }).key(term::K_ESC);
    db::areas().select_area(area("kole_urz").number());
    EXPECT_TRUE(devices::klshtowar1()) << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(platform::suite::current_vat_kind(), 1);
    ASSERT_TRUE(db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW", "kole_tow", "E"));
}

// The barcodes of the table open as KOLE_TOW in the order of tag n.
std::vector<std::string> barcodes_by(int tag) {
    db::WorkArea& t = *db::areas().find("KOLE_TOW");
    t.set_order(tag);
    std::vector<std::string> out;
    for (t.go_top(); !t.eof(); t.skip(1)) out.push_back(platform::alltrim(db::field_text(t, "kod")));
    return out;
}

// An index of three tags is built again whole by the opener, which says so; four tags open as
// they are. A reader opening the table shared leaves it free to the other stations' readers.
TEST_F(CollectorLookup, TheOpenerBuildsAnIndexOfAnotherTagCountAgain) {
    goods("1", "B", "5900000000022", "Towar B", 1, 5);
    goods("1", "A", "5900000000033", "Towar A", 2, 12.3);
    db::WorkArea& t = area("kole_tow");
    auto* bag = dynamic_cast<db::CdxBag*>(t.table().bag(0));
    ASSERT_NE(bag, nullptr);
    bag->drop_order("ktow4");
    ASSERT_EQ(db::index_count(t), 3);
    db::_close_local("kole_tow");

    bool rebuilt = false;
    ASSERT_TRUE(devices::kl_open_tow("S", rebuilt));
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(db::index_count(*db::areas().find("KOLE_TOW")), 4);
    EXPECT_EQ(barcodes_by(3), (std::vector<std::string>{"5900000000022", "5900000000033"}));
    EXPECT_EQ(barcodes_by(4), (std::vector<std::string>{"5900000000033", "5900000000022"}));
    bool again = true;
    EXPECT_TRUE(db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW.DBF", "SECOND",
                                "S"));
    db::_close_local("SECOND");
    db::_close_local("KOLE_TOW");
    ASSERT_TRUE(devices::kl_open_tow("S", again));
    EXPECT_FALSE(again);
    db::_close_local("KOLE_TOW");
    ASSERT_TRUE(db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW", "kole_tow", "E"));
}

// A table whose header names its index after the index file was lost is rewritten whole by the
// opener: every line kept with its warehouse and price, the four tags built anew.
TEST_F(CollectorLookup, ATableWhoseIndexIsGoneIsRewrittenWhole) {
    goods("1", "B", "5900000000022", "Towar B", 1, 5);
    goods("1", "A", "5900000000033", "Towar A", 2, 12.3);
    db::_close_local("kole_tow");
    const std::string folder = fs::map_path(devices::kl_katalog());
    const std::string index = db::find_file_nocase(folder, "KOLE_TOW" + std::string(db::kIndexExtension));
    ASSERT_FALSE(index.empty());
    fsys::remove(index);

    bool rebuilt = false;
    ASSERT_TRUE(devices::kl_open_tow("E", rebuilt)) << platform::term::screen_text();
    EXPECT_TRUE(rebuilt);
    db::WorkArea& t = *db::areas().find("KOLE_TOW");
    EXPECT_EQ(db::index_count(t), 4);
    EXPECT_EQ(barcodes_by(4), (std::vector<std::string>{"5900000000033", "5900000000022"}));
    std::vector<std::string> lines;
    for (t.go_top(); !t.eof(); t.skip(1))
        lines.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                        platform::str(db::field_num(t, "magazyn"), 3) + " " +
                        platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2)));
    EXPECT_EQ(lines, (std::vector<std::string>{"A   2 12.30", "B   1 5.00"}));
    db::_close_local("KOLE_TOW");
    EXPECT_FALSE(fs::file(devices::kl_katalog() + "\\KTOW_TYM.DBF"));
    ASSERT_TRUE(db::_open_local(folder, "KOLE_TOW", "kole_tow", "E"));
}

// The re-indexing not forced asks first when the station asks questions; done, the lines
// marked deleted are gone from the file and the four tags hold the rest.
TEST_F(CollectorLookup, ReindexingPacksTheTableAfterTheQuestion) {
    goods("1", "B", "5900000000022", "Towar B", 1, 5);
    goods("1", "A", "5900000000033", "Towar A", 2, 12.3);
    goods("1", "C", "5900000000044", "Towar C", 3, 1);
    db::WorkArea& t = area("kole_tow");
    t.go_to(2);
    t.delete_record();
    t.table().flush_record();
    db::_close_local("kole_tow");
    set("p_query", Value(2.0));
    db::areas().select_area(area("kole_urz").number());

    keys().key('N');
    EXPECT_FALSE(devices::kl_indeksy(false, true));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW", "kole_tow", "E"));
    EXPECT_EQ(area("kole_tow").table().record_count(), 3u);
    db::_close_local("kole_tow");

    keys().key('T');
    EXPECT_TRUE(devices::kl_indeksy(false, true));
    EXPECT_EQ(keys().pending(), 0u);
    bool rebuilt = true;
    ASSERT_TRUE(devices::kl_open_tow("E", rebuilt));
    EXPECT_FALSE(rebuilt);
    EXPECT_EQ(db::areas().find("KOLE_TOW")->table().record_count(), 2u);
    EXPECT_EQ(barcodes_by(1), (std::vector<std::string>{"5900000000022", "5900000000044"}));
    db::_close_local("KOLE_TOW");
    ASSERT_TRUE(db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW", "kole_tow", "E"));
}

// Forced re-indexing of a table whose index lacks a tag: the opening builds the four tags (its
// message once), the pack follows, and the tags are not built a second time.
TEST_F(CollectorLookup, ReindexingBuildsTheTagsOnceWhenTheOpeningDidSo) {
    goods("1", "B", "5900000000022", "Towar B", 1, 5);
    goods("1", "A", "5900000000033", "Towar A", 2, 12.3);
    db::WorkArea& t = area("kole_tow");
    auto* bag = dynamic_cast<db::CdxBag*>(t.table().bag(0));
    ASSERT_NE(bag, nullptr);
    bag->drop_order("ktow4");
    t.go_to(1);
    t.delete_record();
    t.table().flush_record();
    db::_close_local("kole_tow");
    db::areas().select_area(area("kole_urz").number());
    ScreenShot told;
    keys().action(told.take()).key(term::K_ENTER);  // the one message of the build
    keys().key(term::K_ENTER);                      // left for whatever comes next
    EXPECT_TRUE(devices::kl_indeksy(true, false));
    EXPECT_NE(told.text.find("Indeksy utworzone poprawnie!"), std::string::npos) << told.text;
    EXPECT_EQ(keys().pending(), 1u);
    platform::term::clear_keyboard();
    bool rebuilt = true;
    ASSERT_TRUE(devices::kl_open_tow("E", rebuilt));
    EXPECT_FALSE(rebuilt);
    EXPECT_EQ(db::areas().find("KOLE_TOW")->table().record_count(), 1u);
    EXPECT_EQ(barcodes_by(4), (std::vector<std::string>{"5900000000033"}));
    db::_close_local("KOLE_TOW");
    ASSERT_TRUE(db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW", "kole_tow", "E"));
}

// The goods list with additional codes: Del takes the line under the cursor off the list (the
// goods-code order: A first), F8 sends lookup file 1 built from what is left.
TEST_F(CollectorLookup, TheGoodsListDeletesALineAndSendsWhatIsLeft) {
    add("kole_slo", {{"kodslo", Value(" 10  1")},
                     {"nazwa", Value("CTP CipherLab C8000")},
                     {"programy", Value("1|2|3|4|5|6|7|8")}});
    goods("1", "B", "5900000000022", "Towar B", 1, 5);
    goods("1", "A", "5900000000011", "Towar A", 1, 12.3);
    db::_close_local("kole_tow");  // the list holds it itself
    loader("FLOAD.EXE");
    ScreenShot list;
    keys().action(list.take()).key(term::K_DEL);
    keys().key(term::K_F8).key(term::K_CTRL_W).key('T').key(term::K_ENTER);
    keys().key(term::K_ESC);
    db::areas().select_area(area("kole_urz").number());
    EXPECT_TRUE(devices::klshtowar1()) << db::last_table_error() << platform::term::screen_text();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(list.text.find("Cena NETTO"), std::string::npos) << list.text;
    EXPECT_EQ(read(dir + "/KOLEKTOR/calls.txt"),
              "FLOAD.EXE|/KOLEKTOR|/IR|COM3|115200|/WYSLIJ|SLOW11_5.txt\n");
    EXPECT_EQ(built(1), "Kod:,5900000000022,B            ,  1," + platform::str(5, 13, 2) + "\r\n");
    ASSERT_TRUE(db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW", "kole_tow", "E"));
}

}  // namespace

namespace {

// A goods item entered into the collector's goods lists with Ins, and a line's price changed
// with Enter or F4, through the lists' keys.
class CollectorGoodsLine : public CollectorLookup {
  protected:
    void SetUp() override {
        CollectorLookup::SetUp();
        ASSERT_TRUE(db::_open_set("KODYKRES", ""));
        add("kole_slo", {{"kodslo", Value(" 10  1")},
                         {"nazwa", Value("CTP CipherLab C8000")},
                         {"programy", Value("1|2|3|4|5|6|7|8")}});
    }
    void goods_card(const char* material, double magazyn, const char* kod) {
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value(material)},
                         {"nazwa_mat", Value(std::string("Towar ") + material)},
                         {"kodpaskowy", Value(kod)},
                         {"magazyn", Value(magazyn, 3, 0)},
                         {"jm", Value("szt")},
                         {"grupa", Value("t")},
                         {"vat_symbol", Value("S")}});
    }
    // A goods card whose sale price 1 is 10.40 (a kind of the price list with a value).
    void priced_goods_card(const char* material, double magazyn, const char* kod) {
        goods_card(material, magazyn, kod);
        db::WorkArea& m = area("stan_mag");
        db::AreaGuard g(m.number());
        m.go_to(m.table().record_count());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "cena1", Value(10.4));
        db::_db_unlock(0);
    }
    void extra_code(const char* material, double magazyn, const char* kod) {
        add("kodykres", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"material", Value(material)},
                         {"magazyn", Value(magazyn, 3, 0)},
                         {"kodpaskowy", Value(kod)}});
    }
    struct Line {
        std::string material, kod, nazwa;
        double magazyn, cena;
        bool operator==(const Line&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& o, const Line& l) {
        return o << l.material << "|" << l.kod << "|" << l.nazwa << "|" << l.magazyn << "|"
                 << l.cena;
    }
    // Every line of the goods table on disk, in record order (opened anew).
    std::vector<Line> lines() {
        if (!db::areas().find("kole_tow")) {
            EXPECT_TRUE(
                db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW", "kole_tow", "E"));
        }
        db::WorkArea& t = area("kole_tow");
        t.set_order(0);
        std::vector<Line> out;
        for (t.go_top(); !t.eof(); t.skip(1))
            if (!t.table().deleted())
                out.push_back({platform::rtrim(db::field_text(t, "material")),
                               platform::rtrim(db::field_text(t, "kod")),
                               platform::rtrim(db::field_text(t, "nazwa")),
                               db::field_num(t, "magazyn"), db::field_num(t, "cena")});
        return out;
    }
    bool run_list(bool with_codes) {
        db::_close_local("kole_tow");  // the list holds it itself
        db::areas().select_area(area("kole_urz").number());
        const bool ok = with_codes ? devices::klshtowar1() : devices::klshtowary();
        EXPECT_EQ(keys().pending(), 0u) << platform::term::screen_text();
        return ok;
    }
};

// The list with additional codes: the goods' main line with the warehouse and price, and a line
// of each additional barcode of that warehouse (not one of another warehouse, nor one another
// goods of the branch already carries); entered again, only the main line is rewritten.
TEST_F(CollectorGoodsLine, InsWritesTheMainLineAndTheAdditionalBarcodesOnce) {
    goods_card("A", 1, "5900000000011");
    goods_card("A", 2, "5900000000012");
    extra_code("A", 1, "2000000000011");
    extra_code("A", 1, "2000000000028");
    extra_code("A", 1, "2000000000035");  // carried by goods B already
    extra_code("A", 2, "2000000000042");  // another warehouse
    goods("1", "B", "2000000000035", "Towar B", 1, 4);
    keys().key(term::K_INS).type("A").key(term::K_ENTER).type("12.5").key(term::K_CTRL_W);
    ScreenShot again;
    keys().key(term::K_INS).type("A").key(term::K_ENTER).type("7").key(term::K_CTRL_W);
    keys().action(again.take()).key(term::K_ENTER);
    keys().key(term::K_ESC);
    EXPECT_TRUE(run_list(true));
    EXPECT_NE(again.text.find("w bazie towar: \"A            \"."),
              std::string::npos)
        << again.text;
    EXPECT_EQ(lines(), (std::vector<Line>{{"B", "2000000000035", "Towar B", 1, 4},
                                          {"A", "5900000000011", "Towar A", 1, 7},
                                          {"A", "2000000000011", "Towar A", 1, 0},
                                          {"A", "2000000000028", "Towar A", 1, 0}}));
}

// The plain list: a goods item that has its line already gets its barcode and name from the
// card again, its warehouse and price kept; no additional barcode is written. Esc on the goods
// field writes nothing.
TEST_F(CollectorGoodsLine, ThePlainListRewritesTheLineButKeepsWarehouseAndPrice) {
    device(" 10  1", 3);
    goods_card("A", 1, "5900000000011");
    extra_code("A", 1, "2000000000011");
    goods("1", "A", "1111111111111", "Stara nazwa", 5, 3.25);
    ScreenShot told;
    keys().key(term::K_INS).type("A").key(term::K_CTRL_W).action(told.take()).key(term::K_ENTER);
    keys().key(term::K_INS).type("A").key(term::K_ESC);
    keys().key(term::K_ESC);
    EXPECT_TRUE(run_list(false));
    EXPECT_NE(told.text.find("Jego dane zostan"), std::string::npos) << told.text;
    EXPECT_EQ(lines(), (std::vector<Line>{{"A", "5900000000011", "Towar A", 5, 3.25}}));
}

// A new line of the plain list carries the warehouse of its goods card (a sale read from the
// collector finds the card by it), its price 0.
TEST_F(CollectorGoodsLine, ANewLineOfThePlainListCarriesItsWarehouse) {
    device(" 10  1", 4);
    goods_card("A", 2, "5900000000011");
    keys().key(term::K_ENTER);  // the empty list says so first
    keys().key(term::K_INS).type("A").key(term::K_CTRL_W);
    keys().key(term::K_ESC);
    EXPECT_TRUE(run_list(false));
    EXPECT_EQ(lines(), (std::vector<Line>{{"A", "5900000000011", "Towar A", 2, 0}}));
}

// Goods that have no card in the branch are not written: the goods field stays in edit (the
// goods picker the check offers is left with Esc, then the form).
TEST_F(CollectorGoodsLine, GoodsWithoutACardAreNotWritten) {
    goods_card("A", 1, "5900000000011");
    keys().key(term::K_ENTER);  // the empty list says so first
    keys().key(term::K_INS).type("ZZZ").key(term::K_ENTER).key(term::K_ESC).key(term::K_ESC);
    keys().key(term::K_ESC);
    EXPECT_TRUE(run_list(true));
    EXPECT_EQ(lines(), (std::vector<Line>{}));
}

// F2 on the price field offers the goods' price kinds: sales price 1 of the card picked (the
// seventh kind) is the price written.
TEST_F(CollectorGoodsLine, F2OnThePriceFieldPutsThePickedKindsValue) {
    priced_goods_card("A", 1, "5900000000011");
    goods("1", "B", "5900000000022", "Towar B", 1, 4);
    // The price kinds are computed under a progress note that reads what was typed ahead.
    keys().key(term::K_INS).type("A").key(term::K_ENTER).key(term::K_F2).pause();
    for (int i = 0; i < 6; ++i) keys().key(term::K_DOWN);
    ScreenShot kinds;
    keys().key(term::K_ENTER).action(kinds.take()).key(term::K_CTRL_W).key(term::K_ESC);
    EXPECT_TRUE(run_list(true));
    EXPECT_EQ(lines(), (std::vector<Line>{{"B", "5900000000022", "Towar B", 1, 4},
                                          {"A", "5900000000011", "Towar A", 1, 10.4}}))
        << kinds.text;
}

// Enter or F4 on a line changes its price: 0 is stored, a negative price is refused with its
// message and, left with Esc, nothing is stored.
// With questions asked (p_query 2): Ins and Enter act only after their questions, and the
// clearing asks its second question (yes preselected) naming the branch whose lines go; the
// lines of another branch stay.
TEST_F(CollectorGoodsLine, TheListsKeysAskTheirQuestionsFirst) {
    set("p_query", Value(2.0));
    platform::suite::set_no_operator_control();  // the administrator: the clearing is allowed
    struct Nobody {
        ~Nobody() { platform::suite::clear_operator(); }
    } nobody;
    goods("1", "A", "5900000000011", "Towar A", 1, 12.3);
    goods("2", "B", "5900000000022", "Towar B", 1, 5);
    ScreenShot adding, pricing, clearing;
    keys().key(term::K_INS).action(adding.take()).key('N');
    keys().key(term::K_ENTER).action(pricing.take()).key('N');
    keys().key(term::K_CTRL_DEL).key('T').action(clearing.take()).key(term::K_ENTER);
    keys().key(term::K_ENTER);         // "Brak towarów dla kolektora !"
    keys().key(term::K_ESC).key('N');  // "Czy kontynuować przegląd ?"
    EXPECT_TRUE(run_list(true));
    EXPECT_NE(adding.text.find("Chcesz dodać nowy towar do bazy kolektora ?"), std::string::npos)
        << adding.text;
    EXPECT_NE(pricing.text.find("Chcesz zmienić cenę dla pozycji?"), std::string::npos)
        << pricing.text;
    EXPECT_NE(clearing.text.find("Na pewno chcesz usunąć wszystkie towary?"), std::string::npos)
        << clearing.text;
    EXPECT_NE(clearing.text.find("z zakładu nr: 1 przypisanych do kolektora"), std::string::npos)
        << clearing.text;
    EXPECT_EQ(lines(), (std::vector<Line>{{"B", "5900000000022", "Towar B", 1, 5}}));
}

// After the bulk adding (Ctrl+Ins, the generator run over every goods card) the list starts
// again from its first line, drawn on the window's first row with the lines after it below,
// though the cursor stood on a line far down a list longer than the window.
TEST_F(CollectorGoodsLine, TheBulkAddingShowsTheListFromItsFirstLine) {
    for (int i = 1; i <= 30; ++i) {
        const std::string n = (i < 10 ? "B0" : "B") + std::to_string(i);
        goods("1", n.c_str(), ("59000000001" + n.substr(1)).c_str(), ("Towar " + n).c_str(), 1, 0);
    }
    goods_card("A", 1, "5900000000011");
    set("p_fk", Value(false));
    std::string before, after;
    for (int i = 0; i < 28; ++i) keys().key(term::K_DOWN);
    keys().action([&] { before = platform::term::screen_text(); });
    // the run over every goods item, its zero price, no report
    keys().key(term::K_CTRL_INS).key(term::K_F10).key('T').key(term::K_ENTER).key(term::K_ESC);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    keys().action([&] { after = platform::term::screen_text(); });
    keys().key(term::K_ESC);
    EXPECT_TRUE(run_list(false));
    ASSERT_EQ(before.find("Towar B01"), std::string::npos) << "the list scrolled: " << before;
    const size_t a = after.find("Towar A");
    ASSERT_NE(a, std::string::npos) << after;
    EXPECT_GT(after.find("Towar B01"), a) << after;
    // The first line stands on the first row of the list: right under its heading.
    const size_t heading_end = after.rfind("\n", a);
    const size_t previous = after.rfind("\n", heading_end - 1);
    EXPECT_NE(after.substr(previous, heading_end - previous).find("─"), std::string::npos) << after;
}

// A line entered with Ins that comes after the others (by goods code and by barcode) is shown
// with the earlier lines above it, the browse standing on it: not alone on the top row with
// the earlier lines scrolled away.
TEST_F(CollectorGoodsLine, ALineEnteredLastIsShownBelowTheEarlierOnes) {
    goods("1", "B", "5900000000022", "Towar B", 1, 0);
    goods("1", "C", "5900000000033", "Towar C", 1, 0);
    goods("1", "D", "5900000000044", "Towar D", 1, 0);
    goods_card("E", 1, "5900000000055");
    std::string entered, after_up;
    keys().key(term::K_INS).type("E").key(term::K_CTRL_W);
    keys().action([&] { entered = platform::term::screen_text(); });
    keys().key(term::K_UP);
    keys().action([&] { after_up = platform::term::screen_text(); });
    keys().key(term::K_ESC);
    EXPECT_TRUE(run_list(false));
    for (const char* n : {"Towar B", "Towar C", "Towar D", "Towar E"})
        EXPECT_NE(entered.find(n), std::string::npos) << n << "\n" << entered;
    EXPECT_LT(entered.find("Towar D"), entered.find("Towar E")) << entered;
    EXPECT_NE(after_up.find("Towar B"), std::string::npos) << after_up;
    EXPECT_EQ(lines().size(), 4u);
}

// Cleared with Ctrl+Del while deleted records are hidden (as the program runs): the lines
// leave the screen at once, also after the list said it was empty when it opened and a line
// was entered since; another branch's line stays.
TEST_F(CollectorGoodsLine, ClearedLinesLeaveTheScreenAtOnce) {
    platform::suite::set_no_operator_control();
    struct Restore {
        Restore() { db::set_deleted(true); }
        ~Restore() {
            db::set_deleted(false);
            platform::suite::clear_operator();
        }
    } restore;
    goods_card("A", 1, "5900000000011");
    goods("2", "B", "5900000000022", "Towar B", 1, 0);
    std::string entered, after;
    keys().key(term::K_ENTER);  // "Brak towarów dla kolektora !"
    keys().key(term::K_INS).type("A").key(term::K_CTRL_W);
    keys().action([&] { entered = platform::term::screen_text(); });
    keys().key(term::K_CTRL_DEL).key('T').key(term::K_ENTER);
    keys().action([&] { after = platform::term::screen_text(); });
    keys().key(term::K_ESC);
    EXPECT_TRUE(run_list(false));
    EXPECT_NE(entered.find("Towar A"), std::string::npos) << entered;
    EXPECT_EQ(after.find("Towar A"), std::string::npos) << after;
    db::set_deleted(false);
    EXPECT_EQ(lines(), (std::vector<Line>{{"B", "5900000000022", "Towar B", 1, 0}}));
}

TEST_F(CollectorGoodsLine, EnterOrF4ChangesThePriceOfTheCurrentLine) {
    priced_goods_card("A", 1, "5900000000011");
    goods("1", "A", "5900000000011", "Towar A", 1, 12.3);
    goods("1", "B", "5900000000022", "Towar B", 1, 5);
    ScreenShot refused;
    // A first in the goods-code order: its price to 0; then B (Down) refused -0.01.
    keys().key(term::K_ENTER).type("0").key(term::K_CTRL_W);
    keys().key(term::K_DOWN).key(term::K_F4).type("-0.01").key(term::K_ENTER);
    keys().action(refused.take()).key(term::K_ENTER).key(term::K_ESC);
    keys().key(term::K_DOWN).key(term::K_F4).type("8.4").key(term::K_CTRL_W);
    // Back on A, the price of a kind put into the field by F2 (the card's sale price 1, 10.40),
    // and the edit left with Esc: nothing is stored.
    keys().key(term::K_UP).key(term::K_F4).key(term::K_F2).pause();
    for (int i = 0; i < 6; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER).key(term::K_ESC);
    keys().key(term::K_ESC);
    EXPECT_TRUE(run_list(true));
    EXPECT_NE(refused.text.find("mniejsza od ZERA !"), std::string::npos) << refused.text;
    EXPECT_EQ(lines(), (std::vector<Line>{{"A", "5900000000011", "Towar A", 1, 0},
                                          {"B", "5900000000022", "Towar B", 1, 8.4}}));
}

}  // namespace
