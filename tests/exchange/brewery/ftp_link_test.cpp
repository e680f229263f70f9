// The brewery exchange's FTP link: the password scramble and its inverse, and the four
// operations through the project's transfer program against an FTP server started on
// 127.0.0.1 by the test (tests/exchange/brewery/ftp_server.py); the settings file the program
// is given (the password only scrambled, readable by this user alone), a failed login said and
// judged a failure. And the settings sets saved with the password scrambled and loaded back.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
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
#include "tests/support/folder_tree.h"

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
        if (platform::alltrim(p).size() >= 4) {
            EXPECT_EQ(s1.find(platform::alltrim(p)), std::string::npos);
        }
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
    // The reason stands in the question: the transfer program's first line.
    EXPECT_NE(shown.find("pobieranie ZAM_1.csv: "), std::string::npos) << shown;
    EXPECT_TRUE(sfs::exists(station / "FTP" / "LOGS" / "QXFTP.ERR"));
    EXPECT_FALSE(sfs::exists(station / "ZAM_1.csv"));
    // A name that would lead out of the folder is refused by the transfer program.
    keys().type("N");
    EXPECT_FALSE(link.get("ORDERS", "../x.csv", ".\\", "", false));
    EXPECT_EQ(keys().pending(), 0u);
}

// A server without the folder a file goes to: the question shows the transfer program's reason
// whole, wrapped to the window, the folder named.
TEST_F(Brewery3FtpLink, TheReasonIsShownWholeWithTheServersFolder) {
    zel_test::remove_tree(server_root / "REPORTS");
    FtpServer server(server_root, "tajne");
    ASSERT_GT(server.port, 0);
    std::ofstream(station / "KLIENCI.csv", std::ios::binary) << "x\r\n";
    TFTP link("127.0.0.1", "kp", "tajne", server.port, 2000, false, true);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).type("N");
    EXPECT_FALSE(link.put(".\\", "KLIENCI.csv", "REPORTS", "", false));
    EXPECT_NE(shown.find("wysylanie KLIENCI.csv: brak folderu REPORTS na serwerze"),
              std::string::npos)
        << shown;
    // The end of the reason, past the window's width, stands on a line of its own.
    EXPECT_NE(shown.find("given directory)"), std::string::npos) << shown;
    EXPECT_EQ(keys().pending(), 0u);
}

// A transfer program that ends badly without its error file: the failure and its exit code are
// said. Another transfer holding the FTP folder is waited for no longer than the time-out.
TEST_F(Brewery3FtpLink, AFailureWithoutAReasonAndABusyFolderAreSaid) {
    sfs::remove(station / "FTP" / "QXFTP.exe");
    std::ofstream(station / "FTP" / "QXFTP.exe", std::ios::binary) << "#!/bin/sh\nexit 3\n";
    sfs::permissions(station / "FTP" / "QXFTP.exe", sfs::perms::owner_all);
    std::ofstream(station / "KLIENCI.csv", std::ios::binary) << "x\r\n";
    TFTP link("127.0.0.1", "kp", "tajne", 21, 500, false, true);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(link.put(".\\", "KLIENCI.csv", "REPORTS", "", false));
    EXPECT_NE(shown.find("Program komunikacyjny zakończył się błędem (kod 3)."), std::string::npos)
        << shown;
    // The folder held by another transfer.
    const int fd = ::open((station / "FTP" / "qxFTP.lck").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.put(".\\", "KLIENCI.csv", "REPORTS", "", false));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(shown.find("Trwa inna operacja na serwerze FTP."), std::string::npos) << shown;
    ::close(fd);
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

// The transfer program run by itself, as the link starts it: in the station's FTP folder with a
// settings file; its exit code, its error file and what stands on either side afterwards.
class Brewery3TransferProgram : public Brewery3FtpLink {
  protected:
    static constexpr const char* kTracer = "/usr/bin/strace";
    struct Outcome {
        int exit_code = -1;
        std::string error;  // LOGS\QXFTP.ERR, "" when the program wrote none
        double seconds = 0;
    };
    void mode(const std::string& m) {
        std::ofstream(sfs::path(dir) / "ftp_mode", std::ios::binary) << m << "\n";
    }
    // The settings of one operation over the connection section of the server.
    std::string settings(int port, long timeout, const std::string& sections) {
        return "[qxFTP]\r\nHost=127.0.0.1\r\nLogin=kp\r\nHaslo=" +
               exchange::brewery::kp_zaszyfr("tajne") + "\r\nPort=" + std::to_string(port) +
               "\r\nTimeout=" + std::to_string(timeout) + "\r\nSSL_TLS=NIE\r\nPassive=TAK\r\n" +
               sections;
    }
    // `traced`: the program run under the system tracer, which writes its forcings and renames
    // (with the files' names) into that file.
    Outcome run(const std::string& ini, const std::string& op, const std::string& traced = "") {
        const sfs::path ftp = station / "FTP";
        zel_test::remove_tree(ftp / "LOGS");
        std::ofstream(ftp / "qxFTP.ini", std::ios::binary) << ini;
        std::vector<std::string> args = {(ftp / "QXFTP.exe").string(), "qxFTP.ini", op};
        if (!traced.empty())
            // (The leak checker of a sanitizer build cannot run under the tracer.)
            args.insert(args.begin(),
                        {kTracer, "-f", "-qq", "-y", "-o", traced, "-E",
                         "ASAN_OPTIONS=detect_leaks=0", "-e",
                         "trace=fsync,fdatasync,rename,renameat,renameat2"});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addchdir_np(&fa, ftp.c_str());
        Outcome o;
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&fa);
        o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (sfs::exists(ftp / "LOGS" / "QXFTP.ERR")) o.error = slurp(ftp / "LOGS" / "QXFTP.ERR");
        return o;
    }
    static std::string pattern(size_t n) {
        std::string s(n, ' ');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7 + i / 4096) % 26);
        return s;
    }
};

TEST_F(Brewery3TransferProgram, ADownloadIsWholeAndWithinTheLimitOrNothingIsLeft) {
    FtpServer server(server_root, "tajne");
    ASSERT_GT(server.port, 0);
    struct Case {
        const char* name;
        const char* mode;
        long timeout;
        size_t size;
        const char* server_name;  // PlikFTP
        const char* local_name;   // Plik
        const char* error;        // in the error file; nullptr: the download succeeds
    };
    const Case cases[] = {
        {"whole", "", 2000, 5000, "ZAM.csv", "ZAM.csv", nullptr},
        // A steady transfer longer than the time-out is no silent link.
        {"slow but steady", "retr_slow 150", 1000, 4096 * 12, "ZAM.csv", "ZAM.csv", nullptr},
        {"cut short of the announced size", "size_plus 100", 2000, 5000, "ZAM.csv", "ZAM.csv",
         "pobieranie ZAM.csv: "},
        {"longer than the announced size", "size_plus -100", 2000, 5000, "ZAM.csv", "ZAM.csv",
         "pobrano 5000 z 4900 bajtow"},
        {"a silent link", "retr_stall 1000", 1000, 5000, "ZAM.csv", "ZAM.csv",
         "brak odpowiedzi serwera przez 1000 ms"},
        {"too big, size announced", "", 2000, 16 * 1024 * 1024 + 1, "ZAM.csv", "ZAM.csv",
         "plik wiekszy niz 16777216 bajtow"},
        {"too big, no size announced", "no_size", 2000, 16 * 1024 * 1024 + 1, "ZAM.csv", "ZAM.csv",
         "plik wiekszy niz 16777216 bajtow"},
        {"server name leading out", "", 2000, 10, "../ZAM.csv", "ZAM.csv",
         "niepoprawna nazwa pliku do pobrania"},
        {"server name with a folder", "", 2000, 10, "x/ZAM.csv", "ZAM.csv",
         "niepoprawna nazwa pliku do pobrania"},
        {"local name leading out", "", 2000, 10, "ZAM.csv", "..\\ZAM.csv",
         "niepoprawna nazwa pliku do pobrania"},
        {"no local name", "", 2000, 10, "ZAM.csv", "", "niepoprawna nazwa pliku do pobrania"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode(c.mode);
        const std::string body = pattern(c.size);
        std::ofstream(server_root / "ORDERS" / "ZAM.csv", std::ios::binary) << body;
        sfs::remove(station / "ZAM.csv");
        sfs::remove(sfs::path(dir) / "ftp_commands.log");
        const Outcome o =
            run(settings(server.port, c.timeout,
                         std::string("[qxImport]\r\nKatalogFTP=ORDERS\r\nPlikFTP=") +
                             c.server_name + "\r\nPlik=" + c.local_name +
                             "\r\nKatalogDocelowy=" + station.string() + "\r\nUsunZrodlo=NIE\r\n"),
                "get");
        if (!c.error) {
            EXPECT_EQ(o.exit_code, 0);
            EXPECT_EQ(o.error, "");
            EXPECT_TRUE(slurp(station / "ZAM.csv") == body);
        } else {
            EXPECT_EQ(o.exit_code, 1);
            EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
            EXPECT_FALSE(sfs::exists(station / "ZAM.csv"));
            EXPECT_TRUE(sfs::exists(server_root / "ORDERS" / "ZAM.csv"));
        }
        EXPECT_LT(o.seconds, 8.0);
        for (const auto& e : sfs::directory_iterator(station))
            EXPECT_EQ(e.path().string().find(".qxftp.tmp"), std::string::npos) << e.path();
        // A name refused is refused before any connection.
        if (c.error && std::string(c.error).find("nazwa") != std::string::npos) {
            EXPECT_FALSE(sfs::exists(sfs::path(dir) / "ftp_commands.log"));
        }
    }
}

// A downloaded file is on the disk before it takes its name, and the name with its folder before
// the program ends (and before the server's copy is deleted): after a loss of power the station
// finds the whole file, never an empty one whose only copy the server no longer holds.
TEST_F(Brewery3TransferProgram, ADownloadIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    if (!sfs::exists(kTracer)) GTEST_SKIP() << "no system tracer";
    FtpServer server(server_root, "tajne");
    ASSERT_GT(server.port, 0);
    mode("");
    std::ofstream(server_root / "ORDERS" / "ZAM.csv", std::ios::binary) << "order\r\n";
    const std::string trace = dir + "/qxftp.trace";
    const Outcome o = run(settings(server.port, 2000,
                                   "[qxImport]\r\nKatalogFTP=ORDERS\r\nPlikFTP=ZAM.csv\r\nPlik="
                                   "ZAM.csv\r\nKatalogDocelowy=" +
                                       station.string() + "\r\nUsunZrodlo=TAK\r\n"),
                          "get", trace);
    ASSERT_EQ(o.exit_code, 0) << o.error;
    EXPECT_EQ(slurp(station / "ZAM.csv"), "order\r\n");
    const std::string log = slurp(trace);
    const std::string target = (station / "ZAM.csv").string();
    // The rename that gives the file its name, the forcing of the file under its work name
    // before it, the folder's after it.
    const size_t renamed = log.find("\"" + target + "\"");
    ASSERT_NE(renamed, std::string::npos) << log;
    const size_t line = log.rfind('\n', renamed) + 1;
    const size_t from = log.find('"', line) + 1;
    const std::string temp = log.substr(from, log.find('"', from) - from);
    EXPECT_NE(log.substr(0, line).find("<" + temp + ">"), std::string::npos)
        << temp << " not forced before its rename\n" << log;
    EXPECT_NE(log.find("<" + sfs::canonical(station).string() + ">", renamed), std::string::npos)
        << "the folder not forced after the rename\n" << log;
}

TEST_F(Brewery3TransferProgram, TheServerFileIsDeletedOnlyOnceTheLocalCopyStands) {
    FtpServer server(server_root, "tajne");
    ASSERT_GT(server.port, 0);
    mode("");
    std::ofstream(server_root / "ORDERS" / "ZAM.csv", std::ios::binary) << "order\r\n";
    auto get = [&](const sfs::path& into) {
        return run(settings(server.port, 2000,
                            "[qxImport]\r\nKatalogFTP=ORDERS\r\nPlikFTP=ZAM.csv\r\nPlik=ZAM.csv"
                            "\r\nKatalogDocelowy=" +
                                into.string() + "\r\nUsunZrodlo=TAK\r\n"),
                   "get");
    };
    // The copy cannot stand under its name (a folder holds the name), or its folder is
    // missing: the server keeps its file.
    sfs::create_directories(station / "blocked" / "ZAM.csv" / "inside");
    for (const char* into : {"blocked", "missing"}) {
        SCOPED_TRACE(into);
        const Outcome refused = get(station / into);
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_NE(refused.error.find("pobieranie ZAM.csv: "), std::string::npos) << refused.error;
        EXPECT_TRUE(sfs::exists(server_root / "ORDERS" / "ZAM.csv"));
    }
    const Outcome ok = get(station);
    EXPECT_EQ(ok.exit_code, 0) << ok.error;
    EXPECT_EQ(slurp(station / "ZAM.csv"), "order\r\n");
    EXPECT_FALSE(sfs::exists(server_root / "ORDERS" / "ZAM.csv"));
}

TEST_F(Brewery3TransferProgram, AnUploadStandsUnderItsNameOnlyWhenWhole) {
    FtpServer server(server_root, "tajne");
    ASSERT_GT(server.port, 0);
    const std::string body = pattern(300000);
    std::ofstream(station / "POZYCJE.csv", std::ios::binary) << body;
    auto put = [&](const char* local, const char* remote) {
        return run(settings(server.port, 2000,
                            std::string("[qxEksport]\r\nKatalogFTP=REPORTS\r\nPlik=") + local +
                                "\r\nPlikFTP=" + remote + "\r\nKatalogZrodlowy=" +
                                station.string() + "\r\nUsunZrodlo=NIE\r\n"),
                   "put");
    };
    auto server_files = [&] {
        std::vector<std::string> names;
        for (const auto& e : sfs::directory_iterator(server_root / "REPORTS"))
            names.push_back(e.path().filename().string());
        return names;
    };
    // The link breaks part way: nothing of it stays on the server.
    mode("stor_break 100000");
    const Outcome broken = put("POZYCJE.csv", "POZYCJE.csv");
    EXPECT_EQ(broken.exit_code, 1);
    EXPECT_NE(broken.error.find("wysylanie POZYCJE.csv: "), std::string::npos) << broken.error;
    EXPECT_EQ(server_files(), std::vector<std::string>{});
    // A whole upload: the file under its name, sent under another and renamed.
    mode("");
    const Outcome ok = put("POZYCJE.csv", "POZYCJE.csv");
    EXPECT_EQ(ok.exit_code, 0) << ok.error;
    EXPECT_EQ(ok.error, "");
    EXPECT_EQ(server_files(), std::vector<std::string>{"POZYCJE.csv"});
    EXPECT_TRUE(slurp(server_root / "REPORTS" / "POZYCJE.csv") == body);
    const std::string log = slurp(sfs::path(dir) / "ftp_commands.log");
    EXPECT_NE(log.find("STOR POZYCJE.csv.qxftp.tmp"), std::string::npos) << log;
    EXPECT_NE(log.find("RNTO POZYCJE.csv"), std::string::npos) << log;
    // Names that lead out of a folder are refused, the server untouched.
    for (const auto& [local, remote] :
         std::vector<std::pair<const char*, const char*>>{{"../POZYCJE.csv", "POZYCJE.csv"},
                                                          {"POZYCJE.csv", "..\\x.csv"},
                                                          {"POZYCJE.csv", ""}}) {
        SCOPED_TRACE(std::string(local) + " -> " + remote);
        const Outcome o = put(local, remote);
        EXPECT_EQ(o.exit_code, 1);
        EXPECT_NE(o.error.find("niepoprawna nazwa pliku do wyslania"), std::string::npos);
    }
    EXPECT_EQ(server_files(), std::vector<std::string>{"POZYCJE.csv"});
}

// A long upload whose final reply comes well after the time-out once its last byte was handed
// over (the bytes still on their way first): the reply is waited for and the upload stands.
TEST_F(Brewery3TransferProgram, TheFinalReplyOfALongUploadIsWaitedFor) {
    FtpServer server(server_root, "tajne");
    ASSERT_GT(server.port, 0);
    const std::string body = pattern(1500000);
    std::ofstream(station / "POZYCJE.csv", std::ios::binary) << body;
    mode("stor_late 2500");
    const Outcome o = run(settings(server.port, 1000,
                                   "[qxEksport]\r\nKatalogFTP=REPORTS\r\nPlik=POZYCJE.csv\r\n"
                                   "PlikFTP=POZYCJE.csv\r\nKatalogZrodlowy=" +
                                       station.string() + "\r\nUsunZrodlo=NIE\r\n"),
                          "put");
    EXPECT_EQ(o.exit_code, 0) << o.error;
    EXPECT_EQ(o.error, "");
    EXPECT_TRUE(slurp(server_root / "REPORTS" / "POZYCJE.csv") == body);
}

// Settings the program cannot work with are refused before any connection: a port that is no
// whole number from 1 to 65535, an empty local folder. A server folder it cannot enter is named.
TEST_F(Brewery3TransferProgram, BadSettingsAreRefusedAndAMissingServerFolderIsNamed) {
    FtpServer server(server_root, "tajne");
    ASSERT_GT(server.port, 0);
    mode("");
    std::ofstream(server_root / "ORDERS" / "ZAM.csv", std::ios::binary) << "order\r\n";
    std::ofstream(station / "KLIENCI.csv", std::ios::binary) << "x\r\n";
    const std::string get =
        "[qxImport]\r\nKatalogFTP=ORDERS\r\nPlikFTP=ZAM.csv\r\nPlik=ZAM.csv"
        "\r\nKatalogDocelowy=" +
        station.string() + "\r\nUsunZrodlo=NIE\r\n";
    const auto with_port = [&](const std::string& port) {
        std::string ini = settings(server.port, 1000, get);
        const std::string was = "Port=" + std::to_string(server.port);
        ini.replace(ini.find(was), was.size(), "Port=" + port);
        return ini;
    };
    struct Case {
        const char* what;
        std::string ini, op;
        const char* error;
    } cases[] = {
        {"a port far too big", with_port("1e300"), "get",
         "niepoprawny port serwera FTP: \"1e300\""},
        {"a port that is no number", with_port("nan"), "get",
         "niepoprawny port serwera FTP: \"nan\""},
        {"port 0", with_port("0"), "get", "niepoprawny port serwera FTP: \"0\""},
        {"a port above 65535", with_port("65536"), "get", "niepoprawny port serwera FTP"},
        {"no target folder",
         settings(server.port, 1000,
                  "[qxImport]\r\nKatalogFTP=ORDERS\r\nPlikFTP=ZAM.csv\r\nPlik=ZAM.csv\r\n"
                  "KatalogDocelowy=\r\nUsunZrodlo=NIE\r\n"),
         "get", "nie podano katalogu docelowego"},
        {"no source folder",
         settings(server.port, 1000,
                  "[qxEksport]\r\nKatalogFTP=REPORTS\r\nPlik=KLIENCI.csv\r\nPlikFTP=KLIENCI.csv"
                  "\r\nKatalogZrodlowy=\r\nUsunZrodlo=NIE\r\n"),
         "put", "nie podano katalogu zrodlowego"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sfs::remove(sfs::path(dir) / "ftp_commands.log");
        const Outcome o = run(c.ini, c.op);
        EXPECT_EQ(o.exit_code, 1);
        EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
        EXPECT_FALSE(sfs::exists(sfs::path(dir) / "ftp_commands.log"));
        EXPECT_FALSE(sfs::exists(station / "FTP" / "ZAM.csv"));
        EXPECT_TRUE(sfs::exists(server_root / "ORDERS" / "ZAM.csv"));
    }
    // The server without the folder REPORTS: the error names it.
    zel_test::remove_tree(server_root / "REPORTS");
    const Outcome o = run(settings(server.port, 1000,
                                   "[qxEksport]\r\nKatalogFTP=REPORTS\r\nPlik=KLIENCI.csv\r\n"
                                   "PlikFTP=KLIENCI.csv\r\nKatalogZrodlowy=" +
                                       station.string() + "\r\nUsunZrodlo=NIE\r\n"),
                          "put");
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.error.find("brak folderu REPORTS na serwerze"), std::string::npos) << o.error;
}

}  // namespace
