// The brewery exchange's FTP link: the password scramble and its inverse, and the four
// operations through the project's transfer program against an FTP server started on
// 127.0.0.1 by the test (tests/exchange/brewery/ftp_server.py); the settings file the program
// is given (the password only scrambled, readable by this user alone), a failed login said and
// judged a failure. And the settings sets saved with the password scrambled and loaded back.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "exchange/brewery/ftp_link.h"
#include "exchange/brewery/settings.h"
#include "platform/core/memfile.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

extern char** environ;

using namespace platform;
using namespace reservations_testing;
namespace sfs = std::filesystem;
using exchange::brewery::TFTP;

namespace {

std::string slurp(const sfs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The FTP server of the test: serves `root` for the user "kp" with the password given.
class FtpServer {
  public:
    FtpServer(const sfs::path& root, const std::string& password) {
        const std::string portfile = (root.parent_path() / "ftp.port").string();
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
        posix_spawn_file_actions_addclose(&fa, fds[1]);
        const std::string script = ZEL_SOURCE_DIR "/tests/exchange/brewery/ftp_server.py";
        std::vector<std::string> args = {"/usr/bin/python3", script,  root.string(), "kp",
                                         password,           portfile};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[0]);
        stdin_ = fds[1];
        for (int i = 0; i < 200 && !sfs::exists(portfile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        port = std::atoi(slurp(portfile).c_str());
    }
    ~FtpServer() {
        if (stdin_ >= 0) ::close(stdin_);  // the server ends when its input closes
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGTERM);
                ::waitpid(pid_, &status, 0);
            }
        }
    }
    int port = 0;

  private:
    pid_t pid_ = 0;
    int stdin_ = -1;
};

class Brewery3FtpLink : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        station = sfs::path(dir) / "station";
        server_root = sfs::path(dir) / "server";
        for (const char* d : {"REPORTS", "ORDERS", "CATEGORIES"})
            sfs::create_directories(server_root / d);
        sfs::create_directories(station / "FTP");
        sfs::create_directories(station / "KP");
        sfs::create_symlink(ZEL_BINARY_DIR "/exchange/qxftp", station / "FTP" / "QXFTP.exe");
        previous = sfs::current_path();
        sfs::current_path(station);
    }
    void TearDown() override {
        sfs::current_path(previous);
        ReservationsTest::TearDown();
    }
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
    sfs::path station, server_root, previous;
};

TEST(Brewery3Scramble, APasswordComesBackAndNeverStandsInTheClear) {
    for (const std::string& p :
         std::vector<std::string>{"", "a", "tajne", " Haslo-123 ", std::string(60, 'x'),
                                  "!\"#$%&'()*+,-./0123456789:;<=>?@AZ[\\]^_`az{|}~ "}) {
        SCOPED_TRACE(p);
        const std::string s1 = exchange::brewery::kp_zaszyfr(p),
                          s2 = exchange::brewery::kp_zaszyfr(p);
        ASSERT_EQ(s1.size(), static_cast<size_t>(exchange::brewery::kScrambledLength));
        EXPECT_EQ(exchange::brewery::kp_rozszyfr(s1), platform::alltrim(p));
        EXPECT_EQ(exchange::brewery::kp_rozszyfr(s2), platform::alltrim(p));
        for (char c : s1) EXPECT_TRUE(c >= 32 && c <= 126);
        if (platform::alltrim(p).size() >= 4)
            EXPECT_EQ(s1.find(platform::alltrim(p)), std::string::npos);
    }
}

TEST_F(Brewery3FtpLink, TheFourOperationsThroughTheTransferProgram) {
    FtpServer server(server_root, "tajne haslo");
    ASSERT_GT(server.port, 0);
    std::ofstream(station / "KLIENCI.csv", std::ios::binary) << "\"1\";\"Agro\"\r\n";
    std::ofstream(server_root / "ORDERS" / "ZAM_1.csv", std::ios::binary) << "order 1\r\n";
    std::ofstream(server_root / "ORDERS" / "ZAM_2.csv", std::ios::binary) << "order 2\r\n";
    TFTP link("127.0.0.1", "kp", "tajne haslo", server.port, 10000, false, true);
    ASSERT_TRUE(link.zainicjowany());

    ASSERT_TRUE(link.put(".\\", "KLIENCI.csv", "REPORTS", "", false));
    EXPECT_EQ(slurp(server_root / "REPORTS" / "KLIENCI.csv"), "\"1\";\"Agro\"\r\n");
    EXPECT_TRUE(sfs::exists(station / "KLIENCI.csv"));  // kept: no deletion asked
    // The settings file: the password only scrambled, the file this user's alone, the sections
    // of the other operations empty.
    fs::IniFile ini((station / "FTP" / "qxFTP.ini").string());
    EXPECT_EQ(slurp(station / "FTP" / "qxFTP.ini").find("tajne"), std::string::npos);
    EXPECT_EQ(exchange::brewery::kp_rozszyfr(ini.get_string("qxFTP", "Haslo")), "tajne haslo");
    EXPECT_EQ(ini.get_string("qxEksport", "PlikFTP"), "KLIENCI.csv");
    EXPECT_EQ(ini.get_string("qxImport", "UsunZrodlo"), "NIE");
    EXPECT_EQ(ini.get_string("qxImport", "PlikFTP"), "");
    struct stat st {};
    ASSERT_EQ(::stat((station / "FTP" / "qxFTP.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    ASSERT_TRUE(link.list("KP\\lista.txt"));
    EXPECT_EQ(slurp(station / "KP" / "lista.txt"), "ZAM_1.csv\r\nZAM_2.csv\r\n");
    EXPECT_EQ(fs::IniFile((station / "FTP" / "qxFTP.ini").string())
                  .get_string("qxListaPlikow", "KatalogFTP"),
              "ORDERS");

    ASSERT_TRUE(link.get("ORDERS", "ZAM_1.csv", ".\\", "", false));
    EXPECT_EQ(slurp(station / "ZAM_1.csv"), "order 1\r\n");
    ASSERT_TRUE(link.del("ORDERS", "ZAM_1.csv"));
    EXPECT_FALSE(sfs::exists(server_root / "ORDERS" / "ZAM_1.csv"));
    EXPECT_TRUE(sfs::exists(server_root / "ORDERS" / "ZAM_2.csv"));
    EXPECT_FALSE(sfs::exists(station / "FTP" / "LOGS" / "QXFTP.ERR"));
    // The server never saw the password written anywhere but in its login.
    EXPECT_EQ(slurp(sfs::path(dir) / "ftp_commands.log").find("tajne"), std::string::npos);
}

TEST_F(Brewery3FtpLink, AFailedTransferIsSaidAndJudgedAFailure) {
    FtpServer server(server_root, "inne");
    ASSERT_GT(server.port, 0);
    TFTP link("127.0.0.1", "kp", "tajne", server.port, 10000, false, true);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).type("N");
    EXPECT_FALSE(link.get("ORDERS", "ZAM_1.csv", ".\\", "", false));
    EXPECT_NE(shown.find("Czy chcesz przeglądać zbiór z opisem błędu ?"), std::string::npos)
        << shown;
    EXPECT_TRUE(sfs::exists(station / "FTP" / "LOGS" / "QXFTP.ERR"));
    EXPECT_FALSE(sfs::exists(station / "ZAM_1.csv"));
    // A name that would lead out of the folder is refused by the transfer program.
    keys().type("N");
    EXPECT_FALSE(link.get("ORDERS", "../x.csv", ".\\", "", false));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Brewery3FtpLink, WithoutTheTransferProgramNothingIsStarted) {
    sfs::remove(station / "FTP" / "QXFTP.exe");
    keys().key(term::K_ENTER).key(term::K_ENTER);
    TFTP link("127.0.0.1", "kp", "x", 21, 10, false, true);
    EXPECT_FALSE(link.zainicjowany());
    EXPECT_FALSE(link.put(".\\", "KLIENCI.csv", "REPORTS", "", false));
    EXPECT_FALSE(sfs::exists(station / "FTP" / "qxFTP.ini"));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Brewery3FtpLink, TheSettingsAreSavedWithThePasswordScrambled) {
    ASSERT_TRUE(exchange::brewery::kp_ini());
    memvar::assign("kp_ftp_pas", Value("tajne haslo"));
    memvar::assign("kp_fcat", Value("  wymiana "));
    memvar::assign("kz_dokzam", Value("Zm "));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    EXPECT_EQ(memvar::text("kp_fcat"), "wymiana\\");
    EXPECT_EQ(memvar::text("kp_ftp_pas"), "tajne haslo");
    const std::string file = fs::map_path(exchange::brewery::kp_enterprise_file());
    EXPECT_EQ(slurp(file).find("tajne"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07, 0u);
    exchange::brewery::kp_release();
    ASSERT_TRUE(exchange::brewery::kp_ini(nullptr, nullptr, true));
    EXPECT_TRUE(memvar::log("kp_init"));
    EXPECT_EQ(memvar::text("kp_ftp_pas"), "tajne haslo");
    EXPECT_EQ(memvar::text("kz_dokzam"), "Zm ");
    // The settings folder cannot be the exchange point.
    keys().key(term::K_ENTER);
    memvar::assign("kp_fcat", Value(platform::suite::przeds_path() + "KP"));
    EXPECT_FALSE(exchange::brewery::zap_param(false));
    EXPECT_EQ(keys().pending(), 0u);
    exchange::brewery::kp_release();
}

TEST_F(Brewery3FtpLink, ARunBeforeTheFirstSaveIsRefused) {
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    Value n(7), d("x");
    EXPECT_FALSE(exchange::brewery::kp_ini(&n, &d, true));
    EXPECT_NE(shown.find("nie został zainicjowany!"), std::string::npos) << shown;
    EXPECT_EQ(n.as_num(), 0);
    EXPECT_TRUE(exchange::brewery::kp_ini(&n, &d, false));
    EXPECT_EQ(memvar::text("kp_fcat"), ".\\");
    exchange::brewery::kp_release();
}

}  // namespace
