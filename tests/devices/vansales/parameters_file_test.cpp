// The parameters load file of a device: the next numbers of its document kinds and the branch's
// data line by line, and no file under its name when a line cannot be made.
#include <gtest/gtest.h>

#include "platform/core/file_io.h"
#include "tests/devices/vansales/vansales_fixture.h"
#include "tests/support/file_forcing.h"

using namespace vansales_testing;

namespace {

class ParametersFileTest : public VanSalesTest {
  protected:
    void SetUp() override {
        VanSalesTest::SetUp();
        set("p_pol", Value(2));
        ASSERT_TRUE(db::_open_set("ZAKLAD|DOKUMENT", ""));
        db::WorkArea& z = area("zaklad");
        z.set_order(1);
        ASSERT_TRUE(z.seek(Value("00011")));
        zaklad = z.recno();
        edit_branch({{"nazwa", Value("Hurtownia")},
                     {"kod", Value("00950")},
                     {"poczta", Value("")},
                     {"miasto", Value("Warszawa")},
                     {"ulica", Value("Prosta")},
                     {"nr_d", Value("5")},
                     {"nr_m", Value("2")},
                     {"nip", Value("5260250274")},
                     {"bank", Value("")},
                     {"tel", Value("22 111")},
                     {"fax", Value("")}});
        change_device({{"doki", Value("FAK")}, {"wersja", Value("W7")}, {"sposob_kom", Value(1)}});
    }
    void edit_branch(std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& z = area("zaklad");
        db::AreaGuard g(z.number());
        z.go_to(zaklad);
        ASSERT_TRUE(db::_rec_lock());
        for (const auto& [name, value] : fields) put(z, name, value);
        z.table().flush_record();
        db::_db_unlock(0);
    }
    // The branch's invoices numbered up to `last` so far.
    void invoices_so_far(double last) {
        db::WorkArea& d = area("dokument");
        d.set_order(1);
        if (!d.seek(Value("00011FAK")))
            add("dokument",
                {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"dokument", Value("FAK")}});
        ASSERT_TRUE(d.seek(Value("00011FAK")));
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        put(d, "nr_dow_os", Value(last));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    uint32_t zaklad = 0;
};

TEST_F(ParametersFileTest, TheFileHoldsTheNumbersAndTheBranch) {
    invoices_so_far(41);
    EXPECT_TRUE(vs::set_wyslanie());  // no transfer program: the file stays
    const std::string file = read_all(folder + "/JAN.wew");
    EXPECT_EQ(file.substr(0, file.find("NIP=")),
              "Faktura=0042\r\nRachunek=0001\r\nWZ=0001\r\nKP=0001\r\nNazwa1=Hurtownia\r\n"
              "Adres1=00-950 Warszawa\r\nAdres2=Prosta 5/2\r\n");
    EXPECT_NE(file.find("\r\n\r\n\r\nInfo3=Tel: 22 111\r\nSAB=W7\r\nZerowanie=Nie\r\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("Raport_paragon\xA2w=0001\r\n"), std::string::npos);
    int lines = 0;
    for (char c : file) lines += c == '\n';
    EXPECT_EQ(lines, 21);
}

// Each number line takes the kind of its own position of the device's list: positions 1 to 5
// and 8 hold kinds numbered 10 to 60 so far, 6, 7 and 9 are blank (0001).
TEST_F(ParametersFileTest, EveryNumberLineTakesItsOwnPosition) {
    const char* kinds[] = {"FA1", "RA2", "FK3", "RK4", "WZ5", "RP8"};
    const double last[] = {10, 20, 30, 40, 50, 60};
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    for (int i = 0; i < 6; ++i)
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(kinds[i])},
                         {"nr_dow_os", Value(last[i])}});
    change_device({{"doki", Value("FA1RA2FK3RK4WZ5      RP8   ZAM")}});
    EXPECT_TRUE(vs::set_wyslanie());
    const std::string file = read_all(folder + "/JAN.wew");
    for (const char* line : {"Faktura=0011\r\n", "Rachunek=0021\r\n", "WZ=0051\r\n", "KP=0001\r\n",
                             "KW=0001\r\n", "Fakt_Kor=0031\r\n", "Rach_Kor=0041\r\n",
                             "Raport_paragon\xA2w=0061\r\n", "Opakowania_zwrotne=0001\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << file;
    EXPECT_EQ(file.substr(0, file.find("Nazwa1=")),
              "Faktura=0011\r\nRachunek=0021\r\nWZ=0051\r\nKP=0001\r\n");
}

TEST_F(ParametersFileTest, ALineThatCannotBeMadeLeavesTheEarlierFile) {
    device_file("JAN.wew", "earlier");
    edit_branch({{"kod", Value("")}});
    EXPECT_TRUE(vs::set_wyslanie());
    EXPECT_EQ(read_all(folder + "/JAN.wew"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.we$"));
}

// The earlier file could not take its backup name and the operator agreed to replace it; the
// new file is whole but its rename fails: the earlier file stays under its own name.
TEST_F(ParametersFileTest, AFailedRenameKeepsTheEarlierFile) {
    struct FaultGone {
        ~FaultGone() { platform::fileio::clear_fault(); }
    } gone;
    invoices_so_far(41);
    device_file("JAN.wew", "earlier");
    std::filesystem::create_directory(folder + "/JAN.!ew");
    platform::fileio::inject_fault({platform::fileio::Fault::Kind::FailRename, 1, "JAN.we$"});
    keys().key('T');
    EXPECT_TRUE(vs::set_wyslanie());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(read_all(folder + "/JAN.wew"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.we$"));
}

// A kind numbered 9998 so far still gives the device 9999; at 9999 its numbers are used up and
// the device gets no parameters file.
TEST_F(ParametersFileTest, TheLastNumberOfAKindIsItsLimit) {
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    const uint32_t r = add("dokument", {{"przeds", Value("0001")},
                                        {"zaklad", Value("1")},
                                        {"dokument", Value("FA9")},
                                        {"nr_dow_os", Value(9998)}});
    change_device({{"doki", Value("FA9")}});
    EXPECT_TRUE(vs::set_wyslanie());
    EXPECT_EQ(read_all(folder + "/JAN.wew").substr(0, 14), "Faktura=9999\r\n");
    std::filesystem::remove(folder + "/JAN.wew");
    std::filesystem::remove(folder + "/JAN.!we");
    {
        db::AreaGuard g(d.number());
        d.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        put(d, "nr_dow_os", Value(9999));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_TRUE(vs::set_wyslanie());
    EXPECT_NE(said.find("Wykorzystano limit numeracji dla dokumentu: \"FA9\" !"), std::string::npos)
        << said;
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.wew"));
}

// Documents of the last read that still wait (status 1 read, 2 posting failed) will be posted
// under their own numbers, which the kinds' counters do not hold yet; a load meanwhile gives
// the device the numbers after them. Posted (3) and cancelled (4) ones and other kinds' leave
// the numbers alone. Invoices FAK, counter 41: waiting 0042, 0043 give 0044. Bills RAC,
// counter 5: the waiting 0003 lies below it, 0006.
TEST_F(ParametersFileTest, NumbersOfDocumentsStillWaitingAreNotGivenAgain) {
    for (const auto& [kind, last] : {std::pair{"FAK", 41}, {"RAC", 5}, {"FKO", 70}})
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(kind)},
                         {"nr_dow_os", Value(last)}});
    change_device({{"doki", Value("FAKRACFKO")}});
    const struct {
        const char* dokument;
        const char* numer;
        int status;
    } waiting[] = {{"FAK", "0042", 1}, {"FAK", "0043", 2}, {"FAK", "0050", 4},
                   {"RAC", "0003", 1}, {"FKO", "0090", 3}, {"ZZZ", "0099", 1}};
    for (const auto& w : waiting)
        add("set_nagl", {{"dokument", Value(w.dokument)},
                         {"numer", Value(w.numer)},
                         {"status", Value(w.status)}});
    EXPECT_TRUE(vs::set_wyslanie());
    const std::string file = read_all(folder + "/JAN.wew");
    EXPECT_EQ(file.substr(0, file.find("Nazwa1=")),
              "Faktura=0044\r\nRachunek=0006\r\nWZ=0001\r\nKP=0001\r\n");
    EXPECT_NE(file.find("Fakt_Kor=0071\r\n"), std::string::npos) << file;
}

// The device's header table closed (the load runs without it), the waiting numbers are read
// from its file in the device warehouse folder, and the table is closed again afterwards.
TEST_F(ParametersFileTest, WaitingNumbersAreReadFromTheDevicesFolder) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("FAK")},
                     {"nr_dow_os", Value(41)}});
    add("set_nagl", {{"dokument", Value("FAK")}, {"numer", Value("0042")}, {"status", Value(1)}});
    area("set_nagl").table().flush_record();
    ASSERT_TRUE(db::_close_local("set_nagl"));
    EXPECT_TRUE(vs::set_wyslanie());
    EXPECT_EQ(read_all(folder + "/JAN.wew").substr(0, 14), "Faktura=0043\r\n");
    EXPECT_EQ(db::areas().find("set_nagl"), nullptr);
}

}  // namespace

namespace {

// The parameters file is on the disk before it takes its name, and the name with its folder
// before the transfer is started on it.
TEST_F(ParametersFileTest, TheFileIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    invoices_so_far(41);
    zel_test::ForcingLog log;
    EXPECT_TRUE(vs::set_wyslanie());
    zel_test::expect_forced_then_named(log.events, folder + "/JAN.wew");
    EXPECT_EQ(read_all(folder + "/JAN.wew").substr(0, 14), "Faktura=0042\r\n");
}

}  // namespace
