// The read run and the load transfer of a van-sales device, with a stand-in transfer program in
// the SET folder: the command lines it is given, the files moved between the device warehouse
// folder and the SET folder, and what reaches the intermediate tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/suite/vansales_folders.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "tests/devices/vansales/vansales_fixture.h"

using namespace vansales_testing;

namespace {

namespace fsys = std::filesystem;

std::string header(const std::string& number) {
    return quoted({"12", "240312", "2402", number, "240326", "G", "", "10", "", "", "", "", "0", "",
                   "", "0"});
}

class ReadRunTest : public VanSalesTest {
  protected:
    void SetUp() override {
        VanSalesTest::SetUp();
        start_cwd_ = fsys::current_path();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        fsys::create_directories(dir + "/SET/device.out");
        set("p_query", Value(1));
        // The read opens the intermediate tables itself.
        db::_close_local("set_nagl");
        db::_close_local("set_poz");
    }
    void TearDown() override {
        VanSalesTest::TearDown();
        fsys::current_path(start_cwd_);
    }
    void program(const std::string& name) {
        const std::string to = dir + "/SET/" + name;
        fsys::copy_file(ZEL_SOURCE_DIR "/tests/devices/vansales/transfer/set_transfer.py", to,
                        fsys::copy_options::overwrite_existing);
        fsys::permissions(to, fsys::perms::owner_all);
    }
    void from_device(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/SET/device.out/" + name, std::ios::binary) << bytes;
    }
    std::string calls() { return read_all(dir + "/SET/calls.txt"); }
    bool in_folder(const std::string& name) { return fsys::exists(folder + "/" + name); }
    // The documents read, opened again after the run.
    std::vector<std::string> documents() {
        EXPECT_TRUE(db::_open_local(folder, "SET_NAGL", "set_nagl", "E"));
        std::vector<std::string> out = rows("set_nagl", {"dokument", "numer", "status"});
        db::_close_local("set_nagl");
        return out;
    }
    fsys::path start_cwd_;
};

// A load file that cannot be moved into the SET folder (the customer file's name there taken
// by a folder that cannot be removed): the goods file moved before it goes back, the parameters
// file after it stays where it is, the transfer program is not run, and all three load files
// are in the warehouse folder afterwards, as they were.
TEST_F(ReadRunTest, ALoadFileThatCannotBeMovedPutsTheEarlierOnesBack) {
    program("winset.exe");
    device_file("JAN.tow", "goods");
    device_file("JAN.kon", "customers");
    device_file("JAN.wew", "parameters");
    fsys::create_directories(dir + "/SET/JAN.kon/inside");
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(vs::set_zaladunek());
    EXPECT_NE(said.find("do katalogu SET !"), std::string::npos) << said;
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(read_all(folder + "/JAN.tow"), "goods");
    EXPECT_EQ(read_all(folder + "/JAN.kon"), "customers");
    EXPECT_EQ(read_all(folder + "/JAN.wew"), "parameters");
    EXPECT_FALSE(fsys::exists(dir + "/SET/JAN.tow"));
    EXPECT_FALSE(fsys::exists(dir + "/SET/JAN.wew"));
}

TEST_F(ReadRunTest, TheDevicesFilesAreFetchedReadAndKeptUnderBackupNames) {
    program("winset.exe");
    device_file("JAN.wew", "parameters");
    from_device("JAN.fan", header("1") + header("2"));
    from_device("JAN.fae", quoted({"A1", "1", "2", "1", ""}));
    keys().key('N');  // no look at the report
    EXPECT_TRUE(vs::set_imp1()) << platform::term::screen_text() << db::last_table_error();
    EXPECT_EQ(calls(), "winset.exe|/W|JAN.wew\n");
    EXPECT_EQ(read_all(dir + "/SET/loaded/JAN.wew"), "parameters");
    EXPECT_FALSE(fsys::exists(dir + "/SET/JAN.wew"));
    EXPECT_EQ(documents(), (std::vector<std::string>{"FAK|1|1.00", "FAK|2|1.00"}));
    // Read files carry their backup names.
    EXPECT_EQ(read_all(folder + "/JAN.!an"), header("1") + header("2"));
    EXPECT_TRUE(in_folder("JAN.~ae"));
    EXPECT_FALSE(in_folder("JAN.fan"));
    const std::string report = read_all(folder + "/rapimp.txt");
    EXPECT_NE(report.find("Import danych do baz posrednich"), std::string::npos);
    EXPECT_NE(report.find("Nie udana zmiana rozszerzenia !"), std::string::npos);  // JAN.ran
}

// A read stopped before its reading (the operator's "no" to going on) leaves its files unread
// in the warehouse folder. The next read takes them first and fetches nothing: a file arriving
// under the same name would push the unread one to its backup name, which the marking after
// the read deletes. The device's new documents come with the read after that.
TEST_F(ReadRunTest, AFileLeftUnreadIsReadBeforeAnythingIsFetched) {
    program("winset.exe");
    device_file("JAN.wew", "parameters");
    device_file("JAN.fan", header("7"));
    device_file("JAN.fae", "");
    from_device("JAN.fan", header("1"));
    from_device("JAN.fae", "");
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys().key('N');  // no look at the report
    EXPECT_TRUE(vs::set_imp1());
    EXPECT_NE(said.find("nieodczytany plik: \"JAN.fan\""), std::string::npos) << said;
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(documents(), std::vector<std::string>{"FAK|7|1.00"});
    EXPECT_EQ(read_all(folder + "/JAN.!an"), header("7"));
    EXPECT_FALSE(in_folder("JAN.fan"));
    EXPECT_EQ(read_all(dir + "/SET/device.out/JAN.fan"), header("1"));

    // Document 7 posted, the next read fetches the device's files.
    ASSERT_TRUE(db::_open_local(folder, "SET_NAGL", "set_nagl", "E"));
    area("set_nagl").go_top();
    db::put_field(area("set_nagl"), "status", Value(3));
    area("set_nagl").table().flush_record();
    db::_close_local("set_nagl");
    keys().key('N');
    EXPECT_TRUE(vs::set_imp1());
    EXPECT_EQ(calls(), "winset.exe|/W|JAN.wew\n");
    EXPECT_EQ(documents(), std::vector<std::string>{"FAK|1|1.00"});
    EXPECT_EQ(read_all(folder + "/JAN.!an"), header("1"));
    EXPECT_EQ(keys().pending(), 0u);
}

// A received file whose name the warehouse folder still holds unread stays in SET; neither
// file is renamed or deleted.
TEST_F(ReadRunTest, AReceivedFileNeverPushesAnUnreadOneAside) {
    device_file("JAN.fan", header("7"));
    std::ofstream(dir + "/SET/JAN.fan", std::ios::binary) << header("1");
    std::ofstream(dir + "/SET/JAN.ran", std::ios::binary) << header("2");
    keys().key(platform::term::K_ENTER);  // the message
    EXPECT_FALSE(vs::plikizseta(".fan|.ran", Value(), Value("!|&")));
    EXPECT_EQ(read_all(folder + "/JAN.fan"), header("7"));
    EXPECT_EQ(read_all(dir + "/SET/JAN.fan"), header("1"));
    EXPECT_FALSE(in_folder("JAN.!an"));
    EXPECT_EQ(read_all(folder + "/JAN.ran"), header("2"));  // a free name still moves
    EXPECT_EQ(keys().pending(), 0u);
}

// Every document neither posted nor cancelled waits: marked, failed, or unmarked with Plus to be
// posted later. The read does not start and the document stays.
TEST_F(ReadRunTest, WaitingDocumentsRefuseTheRead) {
    program("winset.exe");
    device_file("JAN.wew", "parameters");
    for (int status : {2, 0, 1}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(db::_open_local(folder, "SET_NAGL", "set_nagl", "E"));
        db::WorkArea& w = area("set_nagl");
        if (w.table().record_count() == 0) {
            add("set_nagl",
                {{"dokument", Value("FAK")}, {"numer", Value("9")}, {"status", Value(status)}});
        } else {
            w.go_top();
            db::put_field(w, "status", Value(status));
            w.table().flush_record();
        }
        db::_close_local("set_nagl");
        from_device("JAN.fan", header("1"));
        EXPECT_FALSE(vs::set_imp1());
        EXPECT_EQ(calls(), "");
        EXPECT_EQ(documents(), std::vector<std::string>{"FAK|9|" + std::to_string(status) + ".00"});
    }
}

TEST_F(ReadRunTest, ATransferProgramThatFailsReadsNothing) {
    program("winset.exe");
    device_file("JAN.wew", "parameters");
    std::ofstream(dir + "/SET/exit.code") << "4";
    from_device("JAN.fan", header("1"));
    from_device("JAN.fae", "");
    EXPECT_TRUE(vs::set_imp1());
    EXPECT_EQ(calls(), "winset.exe|/W|JAN.wew\n");
    EXPECT_TRUE(documents().empty());
    EXPECT_FALSE(in_folder("rapimp.txt"));
}

// The read's window names the device with its Polish letters for the screen, as the load's does.
TEST_F(ReadRunTest, TheWindowsOfTheRunsNameTheDeviceWithItsLetters) {
    change_device({{"nazwa", Value("Wo`z Jana")}});
    struct Case {
        bool (*run)();
        const char* title;
    };
    const Case cases[] = {{vs::set_import, "Import danych z SETa (SET: Wóz Jana)"},
                          {vs::set_export, "Eksport danych do SETa (SET: Wóz Jana)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string said;
        // The read: no transfer program; the load: no goods in the device's warehouse.
        keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_TRUE(c.run());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(said.find(c.title), std::string::npos) << said;
    }
}

TEST_F(ReadRunTest, CommandLinesFollowTheMethod) {
    struct Case {
        int method;
        const char* program;
        int com;
        std::vector<std::string> load, read;
    } cases[] = {
        {1,
         "set126  .exe",
         2,
         {"SET\\set126.exe", "JAN", "/Z", "/C2"},
         {"SET\\set126.exe", "JAN", "/R", "/C2"}},
        {1, "set126  .exe", 0, {"SET\\set126.exe", "JAN", "/Z"}, {"SET\\set126.exe", "JAN", "/R"}},
        {2,
         "winset  .exe",
         0,
         {"SET\\winset.exe", "/W", "JAN.wew"},
         {"SET\\winset.exe", "/W", "JAN.wew"}},
        {3,
         "winset  .exe",
         0,
         {"SET\\winbat.bat", "/PPC", "/Z", "JAN.wew"},
         {"SET\\winbat.bat", "/PPC", "/R", "JAN.wew"}},
        // A program name from the record that would leave the SET folder runs nothing.
        {1, "..\\x.exe", 0, {}, {}},
        {1, "c:x.exe", 0, {}, {}},
        {1, "a/x.exe", 0, {}, {}},
    };
    for (const Case& c : cases) {
        change_device({{"sposob_kom", Value(c.method)},
                       {"program", Value(c.program)},
                       {"com", Value(c.com)}});
        EXPECT_EQ(vs::transfer_command(false), c.load) << c.program;
        EXPECT_EQ(vs::transfer_command(true), c.read) << c.program;
    }
}

TEST_F(ReadRunTest, TheBatchOfMethodThreeRunsInTheSetFolder) {
    change_device({{"sposob_kom", Value(3)}});
    program("winbat.bat");
    device_file("JAN.wew", "parameters");
    from_device("JAN.fan", header("5"));
    from_device("JAN.fae", "");
    keys().key('N');
    EXPECT_TRUE(vs::set_imp1());
    EXPECT_EQ(calls(), "winbat.bat|/PPC|/R|JAN.wew\n");
    EXPECT_EQ(documents(), std::vector<std::string>{"FAK|5|1.00"});
}

TEST_F(ReadRunTest, ALoadMovesTheFilesThroughTheSetFolderAndBack) {
    program("winset.exe");
    device_file("JAN.tow", "goods");
    device_file("JAN.wew", "parameters");  // no customer file: skipped
    std::ofstream(dir + "/SET/JAN.tow") << "stale";
    from_device("JAN.~tw", "left by the device");
    EXPECT_TRUE(vs::set_zaladunek());
    EXPECT_EQ(calls(), "winset.exe|/W|JAN.wew\n");
    EXPECT_EQ(read_all(dir + "/SET/loaded/JAN.tow"), "goods");
    EXPECT_FALSE(fsys::exists(dir + "/SET/loaded/JAN.kon"));
    for (const char* f : {"JAN.tow", "JAN.wew", "JAN.~tw"}) {
        EXPECT_TRUE(in_folder(f)) << f;
        EXPECT_FALSE(fsys::exists(dir + "/SET/" + std::string(f))) << f;
    }
}

TEST_F(ReadRunTest, AMissingProgramMovesNothing) {
    device_file("JAN.tow", "goods");
    EXPECT_FALSE(vs::set_zaladunek());
    EXPECT_TRUE(in_folder("JAN.tow"));
    EXPECT_FALSE(fsys::exists(dir + "/SET/JAN.tow"));
}

// A record whose program names the runs' own batch (in any letter case, with blanks) is
// refused by the name check before anything moves or runs.
TEST_F(ReadRunTest, TheRunsOwnBatchIsNoTransferProgram) {
    for (const char* name : {"SET.BAT", "set.bat", " Se t.Bat"}) {
        SCOPED_TRACE(name);
        program("set.bat");
        program("SET.BAT");
        change_device({{"program", Value(name)}, {"sposob_kom", Value(1)}});
        device_file("JAN.tow", "goods");
        std::string said;
        keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_FALSE(vs::set_zaladunek());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(said.find("Program wsadowy nie może nazywać się \"SET.BAT\" !"),
                  std::string::npos)
            << said;
        EXPECT_EQ(calls(), "");
        EXPECT_TRUE(in_folder("JAN.tow"));
    }
}

}  // namespace

namespace {

// A load run from its start: the goods, the customers (one with Polish letters, one that has
// left the register) and the parameters written, moved through the SET folder and back.
TEST_F(ReadRunTest, ALoadWritesTheThreeFilesAndRunsTheTransfer) {
    program("winset.exe");
    set("p_pol", Value(2));
    set("sp_pkwiu", Value(false));
    change_device({{"max_tow", Value(10)}, {"max_kontr", Value(5)}, {"doki", Value("")}});
    ASSERT_TRUE(db::_open_set("ZAKLAD|DOKUMENT", ""));
    {
        db::WorkArea& z = area("zaklad");
        db::AreaGuard g(z.number());
        z.set_order(1);
        ASSERT_TRUE(z.seek(Value("00011")));
        ASSERT_TRUE(db::_rec_lock());
        for (auto [f, v] : {std::pair{"nazwa", "Hurtownia"},
                            {"kod", "00950"},
                            {"miasto", "Warszawa"},
                            {"nip", "5260250274"}})
            put(z, f, Value(v));
        z.table().flush_record();
        db::_db_unlock(0);
    }
    card("A1", 2, 0, 3, {{"cena1", Value(2.0)}, {"vat_symbol", Value("C")}});
    const std::string latin2 = platform::text::daj_pol(platform::text::kLatin2);
    const std::string mazovia = platform::text::daj_pol(platform::text::kMazovia);
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("    12")},
                     {"skrot", Value("NOWAK")},
                     {"nazwa", Value("Kowal" + latin2.substr(9, 1))},
                     {"ulica", Value("Polna")},
                     {"nr_d", Value("3")},
                     {"kod", Value("00950")},
                     {"miasto", Value("Warszawa")}});
    platform::suite::create_table(folder, *platform::suite::find_schema("SET_KONT"));
    ASSERT_TRUE(db::_open_local(folder, "SET_KONT", "set_kont", "E"));
    add("set_kont", {{"kod", Value("      12")}});
    add("set_kont", {{"kod", Value("      99")}});  // no longer in the register
    db::_close_local("set_kont");
    // The messages; at the goods file's and at the customers' count the screen is kept.
    std::string goods_told, customers_told;
    keys().action([&] { goods_told = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys()
        .action([&] { customers_told = platform::term::screen_text(); })
        .key(platform::term::K_ENTER);
    for (int i = 0; i < 4; ++i) keys().key(platform::term::K_ENTER);
    EXPECT_TRUE(vs::set_export());
    EXPECT_EQ(calls(), "winset.exe|/W|JAN.wew\n");
    EXPECT_EQ(read_all(dir + "/SET/loaded/JAN.kon"),
              "\"12\",\"Kowal" + mazovia.substr(9, 1) +
                  "\",\"\",\"Polna, 3\",\"00-950\",\"Warszawa\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    EXPECT_NE(read_all(dir + "/SET/loaded/JAN.tow").find("\"A1           \""), std::string::npos);
    EXPECT_EQ(read_all(dir + "/SET/loaded/JAN.wew").substr(0, 14), "Faktura=0001\r\n");
    for (const char* f : {"JAN.tow", "JAN.kon", "JAN.wew"}) EXPECT_TRUE(in_folder(f)) << f;
    // The device's warehouse stands on the window's first line while the goods go by on the
    // status row, and the customers' count is told with the work note closed.
    auto row = [](const std::string& screen, int n) {
        size_t p = 0;
        for (int i = 0; i < n && p != std::string::npos; ++i) p = screen.find('\n', p) + 1;
        return screen.substr(p, screen.find('\n', p) - p);
    };
    for (const std::string* s : {&goods_told, &customers_told})
        EXPECT_NE(row(*s, 1).find("Magazyn nr:   2"), std::string::npos) << *s;
    EXPECT_NE(row(goods_told, 23).find("Towar: A1"), std::string::npos) << goods_told;
    EXPECT_NE(customers_told.find("Wprowadzona ilość w pliku: 1"), std::string::npos)
        << customers_told;
    // No frame of the note left behind the message: one window's corner a row at most inside
    // the run's window.
    for (int r = 1; r < 22; ++r) {
        const std::string line = row(customers_told, r);
        size_t corners = 0;
        for (size_t p = 0; (p = line.find("╔", p)) != std::string::npos; p += 1) ++corners;
        EXPECT_LE(corners, 1u) << customers_told;
    }
}

}  // namespace
