// The sender and receiver driven as the user runs it: the real program against the stand-in
// server, on a data folder with the queue table and hand-off files as the program leaves them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "ksef_sender/api.h"
#include "ksef_sender/crypto.h"
#include "ksef_sender/ksef_number.h"
#include "ksef_sender/log.h"
#include "ksef_sender/receiving.h"
#include "ksef_sender/sending.h"
#include "ksef_sender/settings.h"
#include "ksef_sender/tables.h"
#include "platform/db/cdx_file.h"
#include "platform/db/holds.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/fs/ini.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/xml/xml.h"
#include "stand_in.h"
#include "tests/support/damaged_tag.h"
#include "tests/support/file_forcing.h"
#include "tests/support/folder_tree.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fsys = std::filesystem;
using ksef_test::Faults;
using ksef_test::StandIn;

const std::string kEnterprise =
    "5265877635";  // the seller of the invoices sent, the buyer of those received
const std::string kCustomer = "7010002137";  // the buyer of the invoices sent
const std::string kToken = "test-token-0001";
const std::string kUpoSchema =
    std::string(ZEL_SHARED_DIR) + "/ksef-api/faktury/upo/schemy/upo-v4-3.xsd";

std::string invoice_xml(const std::string& seller, const std::string& buyer,
                        const std::string& number, bool valid = true) {
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Faktura xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\">\n"
               "<Naglowek><KodFormularza kodSystemowy=\"FA (3)\" "
               "wersjaSchemy=\"1-0E\">FA</KodFormularza>"
               "<WariantFormularza>3</WariantFormularza><DataWytworzeniaFa>2026-12-01T10:00:00Z</"
               "DataWytworzeniaFa>"
               "<SystemInfo>test</SystemInfo></Naglowek>\n"
               "<Podmiot1><DaneIdentyfikacyjne><NIP>") +
           seller +
           "</NIP><Nazwa>Sprzedawca</Nazwa></DaneIdentyfikacyjne><Adres><KodKraju>PL</KodKraju>"
           "<AdresL1>ul. Prosta 1, 00-001 Warszawa</AdresL1></Adres></Podmiot1>\n"
           "<Podmiot2><DaneIdentyfikacyjne><NIP>" +
           buyer +
           "</NIP><Nazwa>Nabywca</Nazwa></DaneIdentyfikacyjne><Adres><KodKraju>PL</KodKraju>"
           "<AdresL1>ul. Krzywa 2, 00-002 "
           "Warszawa</AdresL1></Adres><JST>2</JST><GV>2</GV></Podmiot2>\n"
           "<Fa><KodWaluty>PLN</KodWaluty><P_1>2026-12-01</P_1><P_2>" +
           number + "</P_2><P_13_1>100.00</P_13_1><P_14_1>23.00</P_14_1>" +
           (valid ? "<P_15>123.00</P_15>" : "") +
           "<Adnotacje><P_16>2</P_16><P_17>2</P_17><P_18>2</P_18><P_18A>2</"
           "P_18A><Zwolnienie><P_19N>1</P_19N></Zwolnienie>"
           "<NoweSrodkiTransportu><P_22N>1</P_22N></NoweSrodkiTransportu><P_23>2</"
           "P_23><PMarzy><P_PMarzyN>1</P_PMarzyN></PMarzy>"
           "</Adnotacje><RodzajFaktury>VAT</RodzajFaktury><FaWiersz><NrWierszaFa>1</"
           "NrWierszaFa><P_7>Towar</P_7>"
           "<P_8A>szt</P_8A><P_8B>1</P_8B><P_9A>100.00</P_9A><P_11>100.00</P_11><P_12>23</P_12></"
           "FaWiersz></Fa>\n"
           "</Faktura>\n";
}

// The sender program under test (ZEL_KSEF_SENDER names another build of it, to see a test
// fail against a sender without a mend).
std::string sender_bin() {
    const char* other = std::getenv("ZEL_KSEF_SENDER");
    return other && *other ? other : KSEF_SENDER_BIN;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A configuration folder with the enterprise (its KSeF environment code given) and its data
// folder with the queue table, the document headers, a month folder and the token file.
class Enterprise {
  public:
    explicit Enterprise(const std::string& environment = "T") : dir_("ksef") {
        data = dir_ / "dane";
        fsys::create_directories(data);
        platform::suite::create_table(
            dir_.path(), *platform::suite::find_schema("PRZEDS"), [&](platform::db::WorkArea& a) {
                platform::suite::append(a);
                platform::suite::put(a, "przeds", platform::Value("0001"));
                platform::suite::put(a, "nip", platform::Value("PL 526-587-76-35"));
                platform::suite::put(a, "ksef_srod", platform::Value(environment));
                platform::suite::put(a, "katalog", platform::Value("dane"));
            });
        platform::suite::create_table(data, *platform::suite::find_schema("KSEF_EXP"));
        platform::suite::create_table(data, *platform::suite::find_schema("NAGLOWEK"));
        month = data + "/KSEF_XML/_1/2026/12";
        read_folder = month + "/EOdczyt";
        fsys::create_directories(read_folder);
        token_file = dir_ / "token";
        write_text(token_file, kToken + "\n");
        ::chmod(token_file.c_str(), 0600);
        work = dir_ / "serwer";
        fsys::create_directories(work);
    }

    // Queue rows and their files, handed off in one INI file as the program writes it.
    std::vector<std::string> hand_off(const std::vector<std::string>& numbers, int bad = -1,
                                      const std::string& process = "STACJA1") {
        std::vector<std::string> hashes;
        platform::fs::IniFile ini(month + "/" + process + "e.ini");
        ini.set("Przedsiebiorstwo", "NIP", "526-587-76-35");
        ini.set("Przedsiebiorstwo", "Sciezka2XML", read_folder);
        ini.set("Pliki", "LiczbaPlikow", std::to_string(numbers.size()));
        ksef::SharedTable q(platform::suite::table_file(data, "KSEF_EXP"), "KSEF_EXP");
        ksef::SharedTable h(platform::suite::table_file(data, "NAGLOWEK"), "NAGLOWEK");
        for (size_t i = 0; i < numbers.size(); ++i) {
            std::string file = "FV_" + std::to_string(++files_) + ".xml";
            std::string xml =
                invoice_xml(kEnterprise, kCustomer, numbers[i], static_cast<int>(i) != bad);
            write_text(read_folder + "/" + file, xml);
            hashes.push_back(ksef::sha256_base64(xml));
            std::string ref = std::to_string(files_);
            ref = std::string(6 - ref.size(), ' ') + ref;  // right-aligned, as the program keeps it
            EXPECT_TRUE(h.append({{"przeds", platform::Value("0001")},
                                  {"zaklad", platform::Value("1")},
                                  {"odnosnik", platform::Value(ref)},
                                  {"dokument", platform::Value("FVS")}}));
            EXPECT_TRUE(q.append({{"zaklad", platform::Value("1")},
                                  {"odnosnik", platform::Value(ref)},
                                  {"oper_kier", platform::Value("s")},
                                  {"plik", platform::Value(file)},
                                  {"status", platform::Value(1)}}));
            ini.set("Pliki", "Plik_" + std::to_string(i + 1), file);
        }
        EXPECT_TRUE(ini.save());
        return hashes;
    }

    struct Row {
        std::string plik, nr_ksef, upo, status;
        std::string header_nr_ksef, header_data_ksef;  // of the row's document header
    };
    std::vector<Row> rows() {
        ksef::QueueTable q(data);
        ksef::HeaderTable h(data);
        std::vector<Row> out;
        for (uint32_t r = 1; r <= q.count(); ++r) {
            Row row{q.text(r, "plik"),
                    q.text(r, "nr_ksef"),
                    q.text(r, "upo"),
                    q.text(r, "status"),
                    {},
                    {}};
            uint32_t d = h.find("0001", '1', q.text(r, "odnosnik"));
            EXPECT_NE(d, 0u) << row.plik;
            if (d) {
                row.header_nr_ksef = h.text(d, "nr_ksef");
                row.header_data_ksef = h.text(d, "data_ksef");
            }
            out.push_back(row);
        }
        return out;
    }

    std::vector<std::string> args(const StandIn& server, bool with_ca = true) const {
        std::vector<std::string> a = {sender_bin(),    "--dane",  data,
                                      "--raz",         "--adres", server.base_url(),
                                      "--plik-tokena", token_file};
        if (with_ca) {
            a.push_back("--plik-ca");
            a.push_back(server.ca_file());
        }
        return a;
    }

    pid_t start(const std::vector<std::string>& a) const {
        std::vector<char*> argv;
        for (const std::string& s : a) argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        std::string err = work + "/stderr.txt";
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0 || pid <= 0) throw std::runtime_error("cannot start " + a[0]);
        return pid;
    }

    static int wait_for(pid_t pid) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }

    int run(const std::vector<std::string>& a) const { return wait_for(start(a)); }

    std::string log() const { return read_text(data + "/KSEF_XML/ksef_sender.log"); }
    // Everything the runs wrote to stderr: the log's lines and also what never reaches the
    // log (a sanitizer's report, an uncaught exception's message), to explain a failed run.
    std::string output() const { return read_text(work + "/stderr.txt"); }

    std::string data, month, read_folder, token_file, work;

  private:
    zel_test::TempDir dir_;
    int files_ = 0;
};

std::set<std::string> names_in(const std::string& folder, const std::string& tail) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& f : fsys::directory_iterator(folder, ec)) {
        std::string n = f.path().filename().string();
        if (n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0)
            out.insert(n);
    }
    return out;
}

// Every row numbered once, with the number the server gave its invoice and its UPO beside it.
void expect_all_numbered(Enterprise& e, const StandIn& server,
                         const std::vector<std::string>& hashes) {
    for (const std::string& h : hashes) EXPECT_EQ(server.numbered_times(h), 1) << h;
    std::set<std::string> given;
    for (const auto& a : server.accepted()) given.insert(a.ksef_number);
    for (const auto& row : e.rows()) {
        EXPECT_TRUE(ksef::valid_ksef_number(row.nr_ksef)) << row.plik << " " << row.nr_ksef;
        EXPECT_TRUE(given.count(row.nr_ksef)) << row.nr_ksef;
        EXPECT_EQ(row.upo, "UPO_" + row.nr_ksef + ".xml");
        std::string upo = e.read_folder + "/" + row.upo;
        ASSERT_TRUE(fsys::exists(upo)) << upo;
        auto v = platform::xml::validate_file(upo, kUpoSchema);
        EXPECT_TRUE(v.schema_loaded);
        EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors[0]);
        EXPECT_NE(read_text(upo).find(row.nr_ksef), std::string::npos);
        // The document header carries the number and the day it was given (from the number).
        EXPECT_EQ(row.header_nr_ksef, row.nr_ksef);
        EXPECT_EQ(row.header_data_ksef, row.nr_ksef.substr(11, 8));
    }
    // The queue's index order of KSeF numbers (branch + nr_ksef) finds every row.
    {
        auto& areas = platform::db::areas();
        int n =
            areas.open(platform::suite::table_file(e.data, "KSEF_EXP"), "KSEF_CHECK", {}, 0, false);
        platform::db::WorkArea* area = areas.area(n);
        EXPECT_TRUE(area->set_order(3));
        for (const auto& row : e.rows())
            EXPECT_TRUE(area->seek(platform::Value("1" + row.nr_ksef))) << row.nr_ksef;
        areas.close(n);
    }
    EXPECT_TRUE(names_in(e.month, ".wys").empty());
    EXPECT_TRUE(names_in(e.month, ".stn").empty());
    EXPECT_TRUE(names_in(e.month, "e.ini").empty());
}

TEST(KsefNumber, ChecksumOfTheDocumentedForm) {
    struct Case {
        const char* number;
        bool valid;
    } cases[] = {
        {"5265877635-20250826-0100001AF629-AF", true},   // the documented example
        {"5265877635-20250916-010040741B3E-46", true},   // from the published UPO samples
        {"5265877635-20250826-0100001AF629-AE", false},  // checksum off by one
        {"5265877636-20250826-0100001AF629-AF", false},  // one digit of the NIP changed
        {"5265877635-20250826-0100001af629-AF", false},  // lower-case hexadecimal
        {"5265877635-20250826-0100001AF629AF", false},   // too short
    };
    for (const Case& c : cases) EXPECT_EQ(ksef::valid_ksef_number(c.number), c.valid) << c.number;
}

TEST(KsefToken, FileOthersMayReadIsRefused) {
    zel_test::TempDir dir("ksef");
    ksef::Settings s;
    s.token_file = dir / "token";
    write_text(s.token_file, "  secret-token \n");
    ::chmod(s.token_file.c_str(), 0644);
    EXPECT_THROW(ksef::read_token(s), ksef::SettingsError);
    ::chmod(s.token_file.c_str(), 0640);
    EXPECT_THROW(ksef::read_token(s), ksef::SettingsError);
    ::chmod(s.token_file.c_str(), 0600);
    EXPECT_EQ(ksef::read_token(s), "secret-token");
    s.token_file.clear();
    ::setenv("KSEF_TOKEN", "from-environment", 1);
    EXPECT_EQ(ksef::read_token(s), "from-environment");
    ::unsetenv("KSEF_TOKEN");
    EXPECT_THROW(ksef::read_token(s), ksef::SettingsError);
}

// The environment is the enterprise's KSeF code in PRZEDS; an address given on the command line
// (a stand-in server) stands in its place; the NIP comes from the enterprise too.
TEST(KsefSettings, EnvironmentAndNipComeFromTheEnterprise) {
    struct Case {
        const char* code;
        const char* url;
    } cases[] = {
        {"P", "https://api.ksef.mf.gov.pl/v2"},
        {"D", "https://api-demo.ksef.mf.gov.pl/v2"},
        {"T", "https://api-test.ksef.mf.gov.pl/v2"},
        {"", "https://api-test.ksef.mf.gov.pl/v2"},
    };
    for (const Case& c : cases) {
        Enterprise e(c.code);
        ksef::Settings s = ksef::read_settings({"--dane", e.data});
        EXPECT_EQ(s.base_url, c.url) << c.code;
        EXPECT_EQ(s.enterprise, "0001");
        EXPECT_EQ(s.nip, kEnterprise);
    }
    Enterprise e("P");
    ksef::Settings s = ksef::read_settings({"--dane", e.data, "--adres", "https://127.0.0.1:1/v2"});
    EXPECT_EQ(s.base_url, "https://127.0.0.1:1/v2");
    EXPECT_THROW(ksef::read_settings({"--dane", e.data, "--adres", "http://127.0.0.1:1/v2"}),
                 ksef::SettingsError);
    // A data folder no enterprise names is refused before anything is sent.
    std::string other = e.data + "/../inny";
    fsys::create_directories(other);
    EXPECT_THROW(ksef::read_settings({"--dane", other}), ksef::SettingsError);
}

// The pause and the first moment of the settings file: a number of seconds and a moment of the
// system's form, or the run is refused naming the setting (never "1e20" read as 1, nor a text
// passed over for 30 days back).
TEST(KsefSettings, APauseOrFirstMomentThatIsNoneIsRefused) {
    Enterprise e("T");
    const std::string ini = e.data + "/KSEF_XML/ksef_sender.ini";
    fsys::create_directories(e.data + "/KSEF_XML");
    auto with = [&](const std::string& lines) {
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << "[KSeF]\r\n" << lines;
        return ksef::read_settings({"--dane", e.data});
    };
    const struct {
        const char* lines;
        const char* said;
    } bad[] = {
        {"Co=1e20\r\n", "Niepoprawny odstep przebiegow (Co): 1e20"},
        {"Co=-5\r\n", "(Co): -5"},
        {"Co=0\r\n", "(Co): 0"},
        {"Co=100000\r\n", "(Co): 100000"},
        {"Od=wczoraj\r\n", "Niepoprawna chwila poczatku odbioru (Od): wczoraj"},
        {"Od=2026-13-99T00:00:00Z\r\n", "(Od): 2026-13-99"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.lines);
        try {
            with(b.lines);
            ADD_FAILURE() << "taken";
        } catch (const ksef::SettingsError& x) {
            EXPECT_NE(std::string(x.what()).find(b.said), std::string::npos) << x.what();
        }
    }
    const ksef::Settings s = with("Co=60\r\nOd=2026-11-01T00:00:00Z\r\n");
    EXPECT_EQ(s.interval, 60);
    EXPECT_EQ(s.receive_from, "2026-11-01T00:00:00Z");
}

// Three invoices through a refused access token, a rate limit and "in progress" answers.
TEST(KsefSender, SendsThreeInvoicesAndKeepsTheirUpo) {
    Enterprise e;
    StandIn server(e.work, kToken);
    Faults f;
    f.unauthorized = 1;
    f.rate_limited = 1;
    f.processing_polls = 2;
    server.set_faults(f);
    auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026", "FVS 3/2026"});
    EXPECT_EQ(e.run(e.args(server)), 0) << e.output();
    expect_all_numbered(e, server, hashes);
    EXPECT_EQ(names_in(e.month, ".wyk").size(), 1u);
    EXPECT_EQ(server.accepted().size(), 3u);
    std::string log = e.log();
    EXPECT_EQ(log.find(kToken), std::string::npos);
    EXPECT_NE(log.find("429"), std::string::npos);
    // A second run finds nothing to send.
    EXPECT_EQ(e.run(e.args(server)), 0);
    EXPECT_EQ(server.accepted().size(), 3u);
}

TEST(KsefSender, RejectedInvoiceGetsStatusMinusOneAndItsReasonInTheLog) {
    Enterprise e;
    StandIn server(e.work, kToken);
    e.hand_off({"FVS 1/2026", "FVS 2/2026", "FVS 3/2026"}, 1);
    EXPECT_EQ(e.run(e.args(server)), 0) << e.output();
    auto rows = e.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].status, "-1");
    EXPECT_EQ(rows[1].nr_ksef, "");
    EXPECT_EQ(rows[1].upo, "");
    for (int i : {0, 2}) {
        EXPECT_TRUE(ksef::valid_ksef_number(rows[i].nr_ksef));
        EXPECT_EQ(rows[i].status, "1");
    }
    std::string log = e.log();
    EXPECT_NE(log.find("FV_2.xml"), std::string::npos);
    EXPECT_NE(log.find("450"), std::string::npos);
    EXPECT_NE(log.find("not expected"), std::string::npos) << log;  // the schema check's own words
    EXPECT_EQ(names_in(e.month, ".wyk").size(), 1u);
}

// A 500 in the middle of the session and a connection dropped after the system took an
// invoice: the rows not finished stay as they were; the next run numbers each invoice once.
TEST(KsefSender, FailureMidSessionLeavesRowsForTheNextRun) {
    struct Case {
        const char* name;
        Faults faults;
    };
    Faults error500;
    error500.error_on_invoice = 2;
    Faults dropped;
    dropped.drop_on_invoice = 2;
    for (const Case& c : {Case{"500", error500}, Case{"dropped", dropped}}) {
        SCOPED_TRACE(c.name);
        Enterprise e;
        StandIn server(e.work, kToken);
        server.set_faults(c.faults);
        auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026", "FVS 3/2026"});
        EXPECT_EQ(e.run(e.args(server)), 2);
        for (const auto& row : e.rows()) {
            EXPECT_EQ(row.nr_ksef, "");
            EXPECT_EQ(row.status, "1");
        }
        EXPECT_EQ(names_in(e.month, ".wys").size(), 1u);
        server.set_faults({});
        EXPECT_EQ(e.run(e.args(server)), 0) << e.output();
        expect_all_numbered(e, server, hashes);
    }
}

// Killed at random moments, 20 runs one after the other on the same folder (each picks up what
// the one before left, a new hand-off of three invoices added before each), then run again:
// each invoice numbered exactly once, every row with its number and UPO.
TEST(KsefSender, KilledAtRandomMomentsNumbersEachInvoiceOnce) {
    std::mt19937 random(20261218);
    auto ms = [](auto d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    auto time_run = [&](Enterprise& e, const std::vector<std::string>& a) {
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(e.run(a), 0) << e.output();
        return ms(std::chrono::steady_clock::now() - t0);
    };
    Enterprise e;
    StandIn server(e.work, kToken);
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-wysylka");
    // Kills fall from half of the program's start-up time to nine tenths of a whole run.
    long from_ms = time_run(e, {sender_bin(), "--help"}) / 2;
    auto hashes = e.hand_off({"FVK 0/1", "FVK 0/2", "FVK 0/3"}, -1, "_WRK000");
    long span_ms = std::max(1L, time_run(e, a) * 9 / 10 - from_ms);
    int killed = 0;
    for (int run = 1; run <= 20; ++run) {
        std::string n = std::to_string(run);
        auto more = e.hand_off({"FVK " + n + "/1", "FVK " + n + "/2", "FVK " + n + "/3"}, -1,
                               "_WRK" + std::string(3 - n.size(), '0') + n);
        hashes.insert(hashes.end(), more.begin(), more.end());
        pid_t pid = e.start(a);
        std::this_thread::sleep_for(std::chrono::milliseconds(from_ms + random() % span_ms));
        ::kill(pid, SIGKILL);
        if (Enterprise::wait_for(pid) == 128 + SIGKILL) ++killed;
    }
    EXPECT_EQ(e.run(a), 0) << e.output();
    ASSERT_EQ(e.rows().size(), 63u);
    expect_all_numbered(e, server, hashes);
    EXPECT_EQ(server.accepted().size(), 63u);
    EXPECT_GE(killed, 5);  // most runs die on the way (how many depends on the load)
}

// A sender stopped after marking a hand-off done and before removing its progress file leaves
// that file behind: the next pass removes it and sends nothing again; a progress file without
// its hand-off file either way is left alone.
TEST(KsefSender, AFinishedHandOffsLeftProgressFileIsRemoved) {
    Enterprise e;
    StandIn server(e.work, kToken);
    auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-wysylka");
    EXPECT_EQ(e.run(a), 0) << e.output();
    auto done = names_in(e.month, ".wyk");
    ASSERT_EQ(done.size(), 1u);
    const std::string stem = e.month + "/" + done.begin()->substr(0, done.begin()->size() - 4);
    write_text(stem + ".stn", "[1]\nGotowe=1\n");
    write_text(e.month + "/obcy.stn", "[1]\n");
    EXPECT_EQ(e.run(a), 0) << e.output();
    EXPECT_EQ(names_in(e.month, ".stn"), std::set<std::string>{"obcy.stn"});
    EXPECT_EQ(server.accepted().size(), 2u);
    for (const std::string& h : hashes) EXPECT_EQ(server.numbered_times(h), 1) << h;
}

std::string queue_index(const Enterprise& e) {
    std::string cdx = platform::suite::table_file(e.data, "KSEF_EXP");
    return cdx.substr(0, cdx.size() - 4) + ".cdx";
}

// The queue's index as a writer leaves it when it dies in the middle of a change of several
// pages: a page of a tree not written yet (here the root of the KSeF numbers' order, blanked),
// and, as every writer marks the index before it changes it, the mark in the header's version
// (left out: a damaged index nobody marked).
void break_queue_index(const Enterprise& e, bool marked) {
    const std::string cdx = queue_index(e);
    uint32_t header = 0;
    {
        auto index = platform::db::CdxFile::open(cdx, true);
        platform::db::CdxTag* tag = index->find_tag("ORD03");
        ASSERT_NE(tag, nullptr);
        header = tag->header_offset();
    }
    std::string bytes = read_text(cdx);
    ASSERT_GE(bytes.size(), header + 4u);
    uint32_t root = 0;
    for (int i = 3; i >= 0; --i) root = root << 8 | static_cast<unsigned char>(bytes[header + i]);
    ASSERT_GE(bytes.size(), root + 512u);
    std::fill_n(bytes.begin() + root, 512, '\0');
    if (marked) bytes[8] = static_cast<char>(bytes[8] | 0x80);
    write_text(cdx, bytes);
}

// A writer of the queue killed while it changed the index leaves the index marked: the sender
// builds it again before it writes a row (it finds its rows without the index, so nothing else
// would) and numbers every invoice once. A damaged index nobody marked is found broken where
// the pass meets it and built again from the table: nothing is sent twice.
TEST(KsefSender, HalfWrittenQueueIndexIsBuiltAgainAndADamagedOneLosesNothing) {
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "not marked");
        Enterprise e;
        StandIn server(e.work, kToken);
        std::vector<std::string> a = e.args(server);
        a.push_back("--tylko-wysylka");
        auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026", "FVS 3/2026"});
        ASSERT_EQ(e.run(a), 0) << e.output();
        auto more = e.hand_off({"FVS 4/2026", "FVS 5/2026"}, -1, "STACJA2");
        hashes.insert(hashes.end(), more.begin(), more.end());
        break_queue_index(e, marked);
        if (!marked) {
            // Nobody marked it: the pass finds the tree broken where it reads or writes it and
            // the index is built again from the table; the pass goes on, nothing sent twice.
            EXPECT_EQ(e.run(a), 0) << e.output();
            expect_all_numbered(e, server, hashes);
            EXPECT_EQ(server.accepted().size(), 5u);
            continue;
        }
        EXPECT_EQ(e.run(a), 0) << e.output();
        expect_all_numbered(e, server, hashes);
        EXPECT_EQ(server.accepted().size(), 5u);
    }
}

// A tag whose key expression cannot be read makes every row write of a pass fail: each pass
// ends with a message naming the index and the tag (the queue is closed all the same, so the
// next pass opens it afresh), the program ends normally (nothing is written after the layers a
// write needs are gone), the queue keeps its rows as they were, and once the tag is mended the
// next run writes the numbers it kept, sending nothing again.
TEST(KsefSender, DamagedQueueTagEndsThePassAndTheProgramCleanly) {
    Enterprise e;
    StandIn server(e.work, kToken);
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-wysylka");
    auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
    const zel_test::DamagedTagKey damaged(queue_index(e), "ORD03");
    ASSERT_TRUE(damaged.damaged());
    // Two passes: the second finds the queue as the first left it.
    std::vector<std::string> two = a;
    two.erase(std::find(two.begin(), two.end(), "--raz"));
    for (const char* more : {"--przebiegi", "2", "--co", "1"}) two.push_back(more);
    EXPECT_EQ(e.run(two), 2) << e.output();
    EXPECT_EQ(e.output().find("Sanitizer"), std::string::npos) << e.output();
    const std::string log = e.log();
    size_t told = 0;
    for (size_t at = log.find("Wysylka nieudana: "); at != std::string::npos;
         at = log.find("Wysylka nieudana: ", at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        // In the program's words: the index by its name, the tag, no file layer's English.
        EXPECT_NE(line.find("Indeks KSEF_EXP.CDX"), std::string::npos) << line;
        EXPECT_NE(line.find("klucza ORD03"), std::string::npos) << line;
        EXPECT_EQ(line.find("tag ORD03"), std::string::npos) << line;
        ++told;
    }
    EXPECT_EQ(told, 2u) << log;
    EXPECT_EQ(server.accepted().size(), 2u);
    // The queue's index is left to be built again: the rows were kept without it.
    EXPECT_NE(read_text(queue_index(e))[8] & 0x80, 0);
    damaged.restore();
    {
        auto rows = e.rows();
        ASSERT_EQ(rows.size(), 2u);
        for (const auto& row : rows) {
            EXPECT_EQ(row.nr_ksef, "") << row.plik;
            EXPECT_EQ(row.status, "1") << row.plik;
        }
    }
    EXPECT_EQ(e.run(a), 0) << e.output();
    expect_all_numbered(e, server, hashes);
    EXPECT_EQ(server.accepted().size(), 2u);
}

// An operator in the queue holds the whole table: the sender writes no row meanwhile and keeps
// the results for the next pass, which writes them without sending anything again.
TEST(KsefSender, LockedQueueIsWrittenInTheNextPass) {
    Enterprise e;
    StandIn server(e.work, kToken);
    auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-wysylka");
    {
        auto station = platform::db::Table::open(platform::suite::table_file(e.data, "KSEF_EXP"));
        ASSERT_TRUE(station->lock_file());
        EXPECT_EQ(e.run(a), 2);
        station->unlock_all();
    }
    for (const auto& row : e.rows()) EXPECT_EQ(row.nr_ksef, "");
    EXPECT_EQ(server.accepted().size(), 2u);
    EXPECT_EQ(names_in(e.month, ".stn").size(), 1u);
    EXPECT_EQ(e.run(a), 0) << e.output();
    expect_all_numbered(e, server, hashes);
    EXPECT_EQ(server.accepted().size(), 2u);
}

// An operator edits a document (holding its header's semaphore): its invoice is not sent
// meanwhile (the editor may still change it); the others are sent and their headers get their
// numbers; the next pass sends it, each invoice numbered once.
TEST(KsefSender, DocumentBeingEditedIsSentInTheNextPass) {
    Enterprise e;
    StandIn server(e.work, kToken);
    auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-wysylka");
    {
        auto& areas = platform::db::areas();
        int n = areas.open(platform::suite::table_file(e.data, "NAGLOWEK"), "NAGLOWEK_OPER", {}, 0,
                           false);
        platform::db::AreaGuard g(n);
        areas.area(n)->go_to(1);
        platform::db::SemaphoreHold editing(false);
        ASSERT_TRUE(editing);
        EXPECT_EQ(e.run(a), 2);
        auto rows = e.rows();
        EXPECT_EQ(rows[0].nr_ksef, "");
        EXPECT_EQ(rows[0].header_nr_ksef, "");
        EXPECT_TRUE(ksef::valid_ksef_number(rows[1].nr_ksef));
        EXPECT_EQ(rows[1].header_nr_ksef, rows[1].nr_ksef);
        EXPECT_EQ(server.accepted().size(), 1u);
        EXPECT_NE(e.log().find("edytowany"), std::string::npos) << e.output();
    }
    platform::db::areas().close(platform::db::areas().find("NAGLOWEK_OPER")->number());
    EXPECT_EQ(e.run(a), 0) << e.output();
    expect_all_numbered(e, server, hashes);
    EXPECT_EQ(server.accepted().size(), 2u);
}

// A document deleted after its hand-off (its header stands deleted, as the deletion leaves it)
// is not sent: the other invoice of the hand-off is, and the hand-off is finished.
TEST(KsefSender, ADeletedDocumentIsNotSent) {
    Enterprise e;
    StandIn server(e.work, kToken);
    auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
    {
        auto& areas = platform::db::areas();
        int n = areas.open(platform::suite::table_file(e.data, "NAGLOWEK"), "NAGLOWEK_DEL", {}, 0,
                           false);
        platform::db::WorkArea& w = *areas.area(n);
        w.go_to(1);
        ASSERT_TRUE(w.table().lock_record(1));
        w.delete_record();
        w.table().flush_record();
        w.table().unlock_record(1);
        areas.close(n);
    }
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-wysylka");
    EXPECT_EQ(e.run(a), 0) << e.output();
    ASSERT_EQ(server.accepted().size(), 1u);
    EXPECT_EQ(server.numbered_times(hashes[0]), 0);
    EXPECT_EQ(server.numbered_times(hashes[1]), 1);
    EXPECT_NE(e.log().find("usuniety"), std::string::npos) << e.output();
    EXPECT_TRUE(names_in(e.month, ".wys").empty());
    EXPECT_EQ(names_in(e.month, ".wyk").size(), 1u);
}

std::vector<std::string> sending_args(const Enterprise& e, const StandIn& server,
                                      std::vector<std::string> more = {}) {
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-wysylka");
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// The system had taken an invoice before (its answer never reached the sender): sent again, it
// is answered as a duplicate carrying the number the system gave, and the row gets that number
// and the UPO of the session it was taken in; nothing is numbered twice.
TEST(KsefSender, DuplicateGetsTheNumberTheSystemGaveBefore) {
    Enterprise e;
    StandIn server(e.work, kToken);
    std::string earlier = server.add_sent(invoice_xml(kEnterprise, kCustomer, "FVS 1/2026"));
    auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
    EXPECT_EQ(e.run(sending_args(e, server)), 0) << e.output();
    auto rows = e.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nr_ksef, earlier);
    EXPECT_EQ(rows[0].status, "1");
    expect_all_numbered(e, server, hashes);
    EXPECT_EQ(server.accepted().size(), 2u);
}

// The keys change while the sender works, and what it encrypted with the old ones is refused
// (21470): when a session closes (the second hand-off of the pass is sent with the keys valid
// now), and right after the listing the pass fetched (the token is sent again, encrypted with
// the key valid now).
TEST(KsefSender, KeysChangedWhileSendingAreFetchedAgain) {
    struct Case {
        const char* name;
        bool on_close;
    } cases[] = {{"when a session closes", true}, {"right after the listing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enterprise e;
        StandIn server(e.work, kToken);
        Faults f;
        f.rotate_keys_on_close = c.on_close;
        f.rotate_after_listing = c.on_close ? 0 : 1;
        server.set_faults(f);
        auto hashes = e.hand_off({"FVS 1/2026"});
        auto more = e.hand_off({"FVS 2/2026"}, -1, "STACJA2");
        hashes.insert(hashes.end(), more.begin(), more.end());
        // One pass: what the refusal asks for is done within it.
        EXPECT_EQ(e.run(sending_args(e, server)), 0) << e.output();
        expect_all_numbered(e, server, hashes);
        EXPECT_EQ(names_in(e.month, ".wyk").size(), 2u);
        EXPECT_NE(e.log().find("21470"), std::string::npos) << e.log();
    }
}

// Refusals of the send call that are not about the invoice (the session's state, its limit, no
// such session, the rights) leave it queued, and the next pass sends it; one about the invoice
// itself (its hash) rejects it.
TEST(KsefSender, OnlyARefusalAboutTheInvoiceRejectsIt) {
    struct Case {
        int status, code;
        bool rejects;
    } cases[] = {
        {400, 21180, false}, {400, 21155, false}, {400, 21173, false},
        {403, 0, false},     {400, 21403, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + std::to_string(c.code));
        Enterprise e;
        StandIn server(e.work, kToken);
        Faults f;
        f.refuse_on_invoice = 2;
        f.refuse_status = c.status;
        f.refuse_code = c.code;
        server.set_faults(f);
        auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
        EXPECT_EQ(e.run(sending_args(e, server)), c.rejects ? 0 : 2) << e.output();
        auto rows = e.rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_TRUE(ksef::valid_ksef_number(rows[0].nr_ksef));
        EXPECT_EQ(rows[1].nr_ksef, "");
        EXPECT_EQ(rows[1].status, c.rejects ? "-1" : "1");
        EXPECT_EQ(names_in(e.month, ".wys").size(), c.rejects ? 0u : 1u);
        if (c.rejects) continue;
        EXPECT_EQ(e.run(sending_args(e, server)), 0) << e.output();
        expect_all_numbered(e, server, hashes);
    }
}

// A UPO not there yet (400, 21178) is asked for again in the next pass; the other invoices of
// the pass get theirs meanwhile.
TEST(KsefSender, UpoNotThereYetIsFetchedInTheNextPass) {
    Enterprise e;
    StandIn server(e.work, kToken);
    Faults f;
    f.upo_not_ready = 1;
    server.set_faults(f);
    auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
    EXPECT_EQ(e.run(sending_args(e, server)), 2) << e.output();
    auto rows = e.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(ksef::valid_ksef_number(rows[0].nr_ksef));
    EXPECT_EQ(rows[0].upo, "");
    EXPECT_EQ(rows[1].upo, "UPO_" + rows[1].nr_ksef + ".xml");
    EXPECT_NE(e.log().find("jeszcze niedostepne"), std::string::npos) << e.log();
    EXPECT_EQ(e.run(sending_args(e, server)), 0) << e.output();
    expect_all_numbered(e, server, hashes);
}

void damage_ini(const std::string& path, const std::string& section, const std::string& key,
                const std::string& value) {
    platform::fs::IniFile ini(path);
    ASSERT_TRUE(ini.set(section, key, value));
    ASSERT_TRUE(ini.save());
}

// A hand-off or progress file the program could not have written is set aside (.odl) with a
// line in the log; nothing of it is sent and its rows stay queued as they were.
TEST(KsefSender, DamagedHandOffIsSetAsideAndItsInvoicesStayQueued) {
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        bool progress;  // the damage is in the progress file
    } cases[] = {
        {"zero files", "Pliki", "LiczbaPlikow", "0", false},
        {"negative count", "Pliki", "LiczbaPlikow", "-5", false},
        {"no number", "Pliki", "LiczbaPlikow", "abc", false},
        {"huge count", "Pliki", "LiczbaPlikow", "1e20", false},
        {"nan", "Pliki", "LiczbaPlikow", "nan", false},
        {"inf", "Pliki", "LiczbaPlikow", "inf", false},
        {"a file beyond the count", "Pliki", "LiczbaPlikow", "1", false},
        {"a key of no file", "Pliki", "Plik_x", "FV_9.xml", false},
        {"a file twice", "Pliki", "Plik_2", "FV_1.XML", false},
        {"a path", "Pliki", "Plik_2", "../FV_2.xml", false},
        {"another NIP", "Przedsiebiorstwo", "NIP", "951-234-56-78", false},
        {"finished without a number", "Plik_1", "Koniec", "1", true},
        {"a number of no form", "Plik_2", "NrKSeF", "12345", true},
        {"a session of no form", "Plik_1", "Sesja", "../../x", true},
        {"a section of no file", "Plik_9", "Koniec", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enterprise e;
        StandIn server(e.work, kToken);
        e.hand_off({"FVS 1/2026", "FVS 2/2026"});
        std::string ini = e.month + "/STACJA1e.ini";
        if (c.progress) {
            // The hand-off as the sender takes it over, with its progress file.
            std::string wys = e.month + "/STACJA1e_20261201100000_1.wys";
            fsys::rename(ini, wys);
            damage_ini(wys.substr(0, wys.size() - 4) + ".stn", c.section, c.key, c.value);
        } else {
            damage_ini(ini, c.section, c.key, c.value);
        }
        size_t sent_before = server.accepted().size();
        int rc = e.run(sending_args(e, server));
        EXPECT_EQ(rc, 2) << e.output();
        EXPECT_EQ(e.output().find("Sanitizer"), std::string::npos) << e.output();
        EXPECT_EQ(names_in(e.month, ".odl").size(), 1u) << e.log();
        EXPECT_TRUE(names_in(e.month, ".wys").empty());
        EXPECT_TRUE(names_in(e.month, ".wyk").empty());
        EXPECT_NE(e.log().find("uszkodzony"), std::string::npos) << e.log();
        EXPECT_EQ(server.accepted().size(), sent_before);
        for (const auto& row : e.rows()) {
            EXPECT_EQ(row.nr_ksef, "") << row.plik;
            EXPECT_EQ(row.status, "1") << row.plik;
        }
    }
}

// A data folder copied whole (a restore, a copy taken elsewhere) with a hand-off not yet sent:
// the hand-off names the read folder of the original. The sender on the copy reads no invoice
// and writes no UPO there, nor anywhere: the hand-off stays, its rows queued, and the log says
// which read folder it refused and why. The original's own run then sends them.
TEST(KsefSender, AHandOffNamingTheReadFolderOfAnotherFolderIsLeftAlone) {
    Enterprise e;
    StandIn server(e.work, kToken);
    auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
    const fsys::path root = fsys::path(e.data).parent_path();
    const std::string copy = root.string() + "_kopia";
    zel_test::copy_tree(root, copy);
    struct Gone {
        std::string path;
        ~Gone() {
            std::error_code ec;
            zel_test::remove_tree(path, ec);
        }
    } gone{copy};
    const std::string copy_data = copy + "/dane";
    const std::string copy_month = copy_data + "/KSEF_XML/_1/2026/12";
    const std::set<std::string> original_month = names_in(e.month, ""),
                                original_read = names_in(e.read_folder, "");
    std::vector<std::string> a = sending_args(e, server);
    a[2] = copy_data;
    EXPECT_EQ(e.run(a), 2) << e.output();
    EXPECT_TRUE(server.accepted().empty());
    EXPECT_EQ(names_in(e.month, ""), original_month);
    EXPECT_EQ(names_in(e.read_folder, ""), original_read);
    EXPECT_TRUE(names_in(copy_month + "/EOdczyt", "UPO_").empty());
    EXPECT_TRUE(names_in(copy_month, ".wyk").empty());
    EXPECT_TRUE(names_in(copy_month, ".odl").empty());
    EXPECT_EQ(names_in(copy_month, ".wys").size(), 1u);
    const std::string log = read_text(copy_data + "/KSEF_XML/ksef_sender.log");
    EXPECT_NE(log.find("folder plikow " + e.read_folder + " (Sciezka2XML) nie lezy w folderze " +
                       copy_month),
              std::string::npos)
        << log;
    {
        ksef::QueueTable q(copy_data);
        for (uint32_t r = 1; r <= q.count(); ++r) {
            EXPECT_EQ(q.text(r, "nr_ksef"), "") << r;
            EXPECT_EQ(q.text(r, "status"), "1") << r;
        }
    }
    EXPECT_EQ(e.run(sending_args(e, server)), 0) << e.output();
    expect_all_numbered(e, server, hashes);
}

// The read folder named through a link to the month folder (another way to the same folder):
// the hand-off is sent, the UPOs written beside the invoices.
TEST(KsefSender, AReadFolderNamedThroughALinkToItsOwnFolderIsSent) {
    Enterprise e;
    StandIn server(e.work, kToken);
    auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
    const std::string link = fsys::path(e.data).parent_path().string() + "/lacze";
    fsys::create_directory_symlink(e.month, link);
    damage_ini(e.month + "/STACJA1e.ini", "Przedsiebiorstwo", "Sciezka2XML", link + "/EOdczyt");
    EXPECT_EQ(e.run(sending_args(e, server)), 0) << e.output() << e.log();
    expect_all_numbered(e, server, hashes);
}

TEST(KsefSender, RefusesAServerItCannotVerify) {
    Enterprise e;
    StandIn server(e.work, kToken);
    e.hand_off({"FVS 1/2026"});
    std::vector<std::string> a = e.args(server, false);
    a.push_back("--tylko-wysylka");
    EXPECT_EQ(e.run(a), 2);
    EXPECT_TRUE(server.accepted().empty());
    EXPECT_EQ(e.rows()[0].nr_ksef, "");
    EXPECT_NE(e.log().find("certificate"), std::string::npos) << e.output();
}

// What the sender cannot do is said in its own words: an error answer of another form than
// documented, a token too long for the system's key.
TEST(KsefSender, FailuresAreSaidInItsOwnWords) {
    const std::string long_token(300, 't');
    struct Case {
        const char* what;
        bool string_errors;
        std::string token;
        const char* said;
    } cases[] = {
        {"an error list of texts", true, kToken, "HTTP 400: zla: prosba"},
        {"a token too long for the key", false, long_token,
         "dane do zaszyfrowania kluczem publicznym KSeF za dlugie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enterprise e;
        StandIn server(e.work, c.token);
        Faults f;
        f.string_errors = c.string_errors;
        server.set_faults(f);
        write_text(e.token_file, c.token + "\n");
        ::chmod(e.token_file.c_str(), 0600);
        e.hand_off({"FVS 1/2026"});
        EXPECT_EQ(e.run(e.args(server)), 2) << e.output();
        EXPECT_TRUE(server.accepted().empty());
        EXPECT_NE(e.log().find(c.said), std::string::npos) << e.log();
        for (const char* foreign : {"json.exception", "RSA-OAEP encryption failed"})
            EXPECT_EQ(e.log().find(foreign), std::string::npos) << e.log();
    }
}

// A queue table cut short is said as the program says a damaged table: its name and folder,
// not the file layer's English and path.
TEST(KsefSender, ADamagedQueueTableIsSaidInTheProgramsWords) {
    Enterprise e;
    StandIn server(e.work, kToken);
    e.hand_off({"FVS 1/2026", "FVS 2/2026"});
    const std::string table = platform::suite::table_file(e.data, "KSEF_EXP");
    fsys::resize_file(table, fsys::file_size(table) - 20);
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-wysylka");
    EXPECT_EQ(e.run(a), 2) << e.output();
    EXPECT_TRUE(server.accepted().empty());
    EXPECT_NE(e.log().find("Plik KSEF_EXP.DBF"), std::string::npos) << e.log();
    EXPECT_NE(e.log().find("jest uszkodzony"), std::string::npos) << e.log();
    EXPECT_EQ(e.log().find("table damaged"), std::string::npos) << e.log();
}

TEST(KsefSender, TokenReadableByOthersIsRefusedBeforeAnyCall) {
    Enterprise e;
    StandIn server(e.work, kToken);
    e.hand_off({"FVS 1/2026"});
    ::chmod(e.token_file.c_str(), 0644);
    EXPECT_EQ(e.run(e.args(server)), 1);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_NE(read_text(e.work + "/stderr.txt").find("inni"), std::string::npos);
}

// Five invoices received in two runs, one malformed file kept aside; none fetched twice.
TEST(KsefReceiver, FetchesIncrementallyNoneTwice) {
    Enterprise e;
    StandIn server(e.work, kToken);
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-odbior");
    std::set<std::string> numbers;
    for (int i = 1; i <= 3; ++i)
        numbers.insert(server.add_received(
            invoice_xml("9512345678", kEnterprise, "Z/" + std::to_string(i)), "9512345678"));
    server.add_received(invoice_xml("9512345678", "1111111111", "OBCA/1"),
                        "9512345678");  // not ours
    EXPECT_EQ(e.run(a), 0) << e.output();
    std::string import = e.data + "/KSEF_XML/Import";
    EXPECT_EQ(names_in(import, ".xml").size(), 3u);
    for (int i = 4; i <= 5; ++i)
        numbers.insert(server.add_received(
            invoice_xml("9512345678", kEnterprise, "Z/" + std::to_string(i)), "9512345678"));
    EXPECT_EQ(e.run(a), 0) << e.output();
    EXPECT_EQ(e.run(a), 0) << e.output();
    std::set<std::string> expected;
    for (const std::string& n : numbers) expected.insert(n + ".xml");
    EXPECT_EQ(names_in(import, ".xml"), expected);
    ksef::ReceivedTable t(e.data + "/KSEF_XML");
    std::multiset<std::string> rows;
    for (uint32_t r = 1; r <= t.count(); ++r) rows.insert(t.text(r, "nr_ksef"));
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), numbers);
    for (uint32_t r = 1; r <= t.count(); ++r)
        EXPECT_EQ(t.text(r, "plik_xml"), t.text(r, "nr_ksef") + ".xml");
    EXPECT_FALSE(fsys::exists(e.data + "/KSEF_XML/BLOK_DOK.imp"));
    for (const std::string& n : numbers) {
        std::string text = read_text(import + "/" + n + ".xml");
        EXPECT_NE(text.find("<Faktura"), std::string::npos);
    }
}

TEST(KsefReceiver, MalformedFileIsKeptAsideAndTheRestGoOn) {
    Enterprise e;
    StandIn server(e.work, kToken);
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-odbior");
    std::string good1 =
        server.add_received(invoice_xml("9512345678", kEnterprise, "Z/1"), "9512345678");
    std::string bad = server.add_received("<Faktura><Fa>niedomknieta", "9512345678", kEnterprise);
    std::string other =
        server.add_received("<Inne/>", "9512345678", kEnterprise);  // not an invoice
    std::string good2 =
        server.add_received(invoice_xml("9512345678", kEnterprise, "Z/2"), "9512345678");
    EXPECT_EQ(e.run(a), 0) << e.output();
    std::string ksef = e.data + "/KSEF_XML";
    EXPECT_EQ(names_in(ksef + "/Import", ".xml"),
              (std::set<std::string>{good1 + ".xml", good2 + ".xml"}));
    EXPECT_TRUE(fsys::exists(ksef + "/Odrzucone/" + bad + ".xml"));
    EXPECT_TRUE(fsys::exists(ksef + "/Odrzucone/" + other + ".xml"));
    EXPECT_NE(e.log().find(bad), std::string::npos);
    EXPECT_EQ(e.run(a), 0);
    EXPECT_EQ(names_in(ksef + "/Import", ".xml").size(), 2u);
}

// A received invoice with a text of 11 000 000 bytes (within the download's 16 MB, past the
// 10 000 000 bytes kept for a text read from outside) is set aside with the limit in the log,
// never put into the import folder, where the program's import would refuse it; the sound one
// beside it is received.
TEST(KsefReceiver, AFilePastALimitIsKeptAsideWithTheLimitLogged) {
    Enterprise e;
    StandIn server(e.work, kToken);
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-odbior");
    std::string big =
        server.add_received(invoice_xml("9512345678", kEnterprise, std::string(11000000, 'Z')),
                            "9512345678", kEnterprise);
    std::string good =
        server.add_received(invoice_xml("9512345678", kEnterprise, "Z/2"), "9512345678");
    EXPECT_EQ(e.run(a), 0) << e.output();
    std::string ksef = e.data + "/KSEF_XML";
    EXPECT_EQ(names_in(ksef + "/Import", ".xml"), (std::set<std::string>{good + ".xml"}));
    EXPECT_TRUE(fsys::exists(ksef + "/Odrzucone/" + big + ".xml"));
    const std::string log = e.log();
    const size_t at = log.find("Odebrany plik " + big + ".xml jest wadliwy");
    ASSERT_NE(at, std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find("tekst elementu dluzszy niz 10 000 000 bajtow", at), std::string::npos)
        << log.substr(at, 400);
}

// Answers out of every bound: each ends the pass with the invoices still queued, nothing stored
// from the answer, no sanitizer report, and the next pass (the server sane again) numbers each
// invoice once. The time bound of a pass holds against a slow server and "in progress" for ever.
TEST(KsefSender, AnswersOutOfBoundsEndThePassAndStoreNothing) {
    struct Case {
        const char* name = "";
        Faults faults;
        std::vector<std::string> more;
        const char* said = "";  // in the log
    };
    std::vector<Case> cases(7);
    // Each case named and its log text set; its faults are set on what this gives back.
    auto set = [&cases](size_t i, const char* name, std::vector<std::string> more,
                        const char* said) -> Faults& {
        cases[i].name = name;
        cases[i].more = std::move(more);
        cases[i].said = said;
        return cases[i].faults;
    };
    set(0, "timestampMs 1e30", {}, "zla odpowiedz na challenge").huge_timestamp = true;
    set(1, "a number dated 2026-13-99", {}, "niepoprawny numer KSeF").bad_number_date = true;
    set(2, "one number for two invoices", {}, "ma juz inny wiersz kolejki").same_number = true;
    set(3, "a status answer of 17 MB", {}, "dluzsza niz").status_padding = 17 * 1024 * 1024;
    set(4, "a UPO of 2 MB", {}, "UPO pliku").upo_padding = 2 * 1024 * 1024;
    set(5, "a slow server", {"--czas-przebiegu", "2"}, "przekroczony czas przebiegu").delay_ms =
        1500;
    set(6, "in progress for ever", {"--czas-przebiegu", "3"}, "przekroczony czas przebiegu")
        .processing_polls = 1000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enterprise e;
        StandIn server(e.work, kToken);
        server.set_faults(c.faults);
        auto hashes = e.hand_off({"FVS 1/2026", "FVS 2/2026"});
        EXPECT_EQ(e.run(sending_args(e, server, c.more)), 2) << e.output();
        EXPECT_EQ(e.output().find("Sanitizer"), std::string::npos) << e.output();
        EXPECT_NE(e.log().find(c.said), std::string::npos) << e.log();
        std::set<std::string> numbers;
        for (const auto& row : e.rows()) {
            if (row.nr_ksef.empty()) continue;
            EXPECT_TRUE(ksef::valid_ksef_number(row.nr_ksef)) << row.nr_ksef;
            EXPECT_TRUE(numbers.insert(row.nr_ksef).second) << row.nr_ksef;
            EXPECT_TRUE(row.upo.empty() ||
                        fsys::file_size(e.read_folder + "/" + row.upo) < 1024 * 1024);
        }
        EXPECT_EQ(names_in(e.month, ".wys").size(), 1u);
        if (c.faults.bad_number_date || c.faults.same_number) continue;  // given for good
        server.set_faults({});
        EXPECT_EQ(e.run(sending_args(e, server)), 0) << e.output();
        expect_all_numbered(e, server, hashes);
    }
}

// A received invoice not there yet (400, 21165), or whose file is not the one its metadata
// describe, is fetched again in the next pass; the others are imported meanwhile.
TEST(KsefReceiver, InvoiceNotThereYetOrAlteredIsFetchedInTheNextPass) {
    for (bool altered : {false, true}) {
        SCOPED_TRACE(altered ? "altered" : "not there yet");
        Enterprise e;
        StandIn server(e.work, kToken);
        std::vector<std::string> a = e.args(server);
        a.push_back("--tylko-odbior");
        std::string first =
            server.add_received(invoice_xml("9512345678", kEnterprise, "Z/1"), "9512345678");
        std::string second =
            server.add_received(invoice_xml("9512345678", kEnterprise, "Z/2"), "9512345678");
        Faults f;
        (altered ? f.altered_downloads : f.invoice_not_ready) = 1;
        server.set_faults(f);
        std::string import = e.data + "/KSEF_XML/Import";
        EXPECT_EQ(e.run(a), 2) << e.output();
        EXPECT_EQ(names_in(import, ".xml"), std::set<std::string>{second + ".xml"}) << e.log();
        EXPECT_FALSE(fsys::exists(e.data + "/KSEF_XML/Odrzucone/" + first + ".xml"));
        EXPECT_EQ(e.run(a), 0) << e.output();
        EXPECT_EQ(names_in(import, ".xml"),
                  (std::set<std::string>{first + ".xml", second + ".xml"}));
        EXPECT_EQ(read_text(import + "/" + first + ".xml"),
                  invoice_xml("9512345678", kEnterprise, "Z/1"));
        ksef::ReceivedTable t(e.data + "/KSEF_XML");
        EXPECT_EQ(t.count(), 2u);
    }
}

// With 20 metadata queries an hour (here 2 a run) a backlog of more pages is worked through
// over several passes from the stored checkpoint; each invoice imported once.
TEST(KsefReceiver, BacklogIsWorkedThroughOverSeveralPasses) {
    Enterprise e;
    StandIn server(e.work, kToken);
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-odbior");
    std::set<std::string> expected;
    for (int i = 1; i <= 35; ++i)
        expected.insert(
            server.add_received(invoice_xml("9512345678", kEnterprise, "Z/" + std::to_string(i)),
                                "9512345678") +
            ".xml");
    Faults f;
    f.page_cap = 10;
    f.metadata_allowed = 2;
    server.set_faults(f);
    std::string import = e.data + "/KSEF_XML/Import";
    for (int run = 0; run < 3 && names_in(import, ".xml").size() < expected.size(); ++run) {
        server.reset_metadata_queries();
        e.run(a);
    }
    EXPECT_EQ(names_in(import, ".xml"), expected) << e.log();
    ksef::ReceivedTable t(e.data + "/KSEF_XML");
    EXPECT_EQ(t.count(), 35u);
}

// Invoices sharing one storage moment over several pages: each pass goes on where the last
// came to within that moment (not from the moment's first invoice again), and invoices stored
// later at the same moment are received too; each invoice imported once.
TEST(KsefReceiver, InvoicesOfOneStorageMomentAreWorkedThroughOverSeveralPasses) {
    Enterprise e;
    StandIn server(e.work, kToken);
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-odbior");
    std::set<std::string> expected;
    auto add = [&](int i) {
        expected.insert(
            server.add_received(invoice_xml("9512345678", kEnterprise, "Z/" + std::to_string(i)),
                                "9512345678") +
            ".xml");
    };
    for (int i = 1; i <= 35; ++i) add(i);
    Faults f;
    f.page_cap = 10;
    f.metadata_allowed = 2;
    f.one_storage_moment = true;
    server.set_faults(f);
    std::string import = e.data + "/KSEF_XML/Import";
    std::vector<size_t> after_run;
    for (int run = 0; run < 3; ++run) {
        server.reset_metadata_queries();
        e.run(a);
        after_run.push_back(names_in(import, ".xml").size());
    }
    EXPECT_EQ(after_run, (std::vector<size_t>{20, 35, 35})) << e.log();
    EXPECT_EQ(names_in(import, ".xml"), expected) << e.log();
    // Three more at that moment, listed after the 35: the checkpoint lies right before them.
    for (int i = 36; i <= 38; ++i) add(i);
    server.reset_metadata_queries();
    EXPECT_EQ(e.run(a), 0) << e.output();
    EXPECT_EQ(names_in(import, ".xml"), expected) << e.log();
    EXPECT_EQ(server.metadata_queries(), 1);
    ksef::ReceivedTable t(e.data + "/KSEF_XML");
    EXPECT_EQ(t.count(), 38u);
}

// Metadata without end, and dates of 100 000 characters: a pass asks for a bounded number of
// pages, and the checkpoint stays a date.
TEST(KsefReceiver, EndlessOrJunkMetadataIsBounded) {
    for (bool junk : {false, true}) {
        SCOPED_TRACE(junk ? "junk dates" : "more for ever");
        Enterprise e;
        StandIn server(e.work, kToken);
        std::vector<std::string> a = e.args(server);
        a.push_back("--tylko-odbior");
        server.add_received(invoice_xml("9512345678", kEnterprise, "Z/1"), "9512345678");
        Faults f;
        (junk ? f.junk_dates : f.more_forever) = true;
        server.set_faults(f);
        int rc = e.run(a);
        EXPECT_EQ(rc, junk ? 0 : 2) << e.output();
        EXPECT_LE(server.metadata_queries(), 10);
        EXPECT_EQ(names_in(e.data + "/KSEF_XML/Import", ".xml").size(), 1u);
        platform::fs::IniFile checkpoint(e.data + "/KSEF_XML/ksef_odbior.ini");
        std::string since = checkpoint.get_string("Odbior", "Od");
        EXPECT_LE(since.size(), 40u);
        EXPECT_TRUE(since.empty() || ksef::iso_seconds(since)) << since.substr(0, 60);
    }
}

// A metadata answer of another form (empty, without its list, its marks of another type) ends
// the receiving with a line in the log naming it: nothing is fetched, the checkpoint stays.
TEST(KsefReceiver, AMetadataAnswerOfAnotherFormIsSaidAndTakesNothing) {
    const struct {
        const char* body;
        const char* said;
    } cases[] = {
        {"-", "brak listy invoices"},
        {"{}", "brak listy invoices"},
        {"{\"hasMore\":false,\"isTruncated\":false,\"invoices\":{}}", "brak listy invoices"},
        {"{\"hasMore\":false,\"isTruncated\":\"false\",\"invoices\":[]}",
         "isTruncated nie jest wartoscia logiczna"},
        {"{\"hasMore\":1,\"isTruncated\":false,\"invoices\":[]}",
         "hasMore nie jest wartoscia logiczna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Enterprise e;
        StandIn server(e.work, kToken);
        std::vector<std::string> a = e.args(server);
        a.push_back("--tylko-odbior");
        server.add_received(invoice_xml("9512345678", kEnterprise, "Z/1"), "9512345678");
        Faults f;
        f.metadata_body = c.body;
        server.set_faults(f);
        EXPECT_EQ(e.run(a), 2) << e.output();
        EXPECT_NE(e.log().find(c.said), std::string::npos) << e.log();
        EXPECT_TRUE(names_in(e.data + "/KSEF_XML/Import", ".xml").empty());
        platform::fs::IniFile checkpoint(e.data + "/KSEF_XML/ksef_odbior.ini");
        EXPECT_EQ(checkpoint.get_string("Odbior", "Od"), "");
        // The sound answer afterwards fetches the invoice.
        server.set_faults({});
        EXPECT_EQ(e.run(a), 0) << e.output();
        EXPECT_EQ(names_in(e.data + "/KSEF_XML/Import", ".xml").size(), 1u);
    }
}

TEST(KsefReceiver, WaitsWhileTheProgramReadsTheImportFolder) {
    Enterprise e;
    StandIn server(e.work, kToken);
    std::vector<std::string> a = e.args(server);
    a.push_back("--tylko-odbior");
    std::string n =
        server.add_received(invoice_xml("9512345678", kEnterprise, "Z/1"), "9512345678");
    std::string ksef = e.data + "/KSEF_XML";
    fsys::create_directories(ksef);
    write_text(ksef + "/BLOK_DOK.kop", "");
    pid_t pid = e.start(a);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(fsys::exists(ksef + "/Import/" + n + ".xml"));
    EXPECT_FALSE(fsys::exists(ksef + "/BLOK_DOK.imp"));
    fsys::remove(ksef + "/BLOK_DOK.kop");
    EXPECT_EQ(Enterprise::wait_for(pid), 0) << e.output();
    EXPECT_TRUE(fsys::exists(ksef + "/Import/" + n + ".xml"));
}

// The UPO file the queue row names is forced before it takes its name and its folder after, so
// a loss of power never leaves the row naming a file that is not there.
TEST(KsefSender, TheUpoFileIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    Enterprise e;
    StandIn server(e.work, kToken);
    e.hand_off({"FVS 1/2026"});
    ksef::Log log(e.work + "/wysylka.log");
    ksef::Http http(server.ca_file());
    ksef::Api api(http, server.base_url(), log);
    api.begin_pass();
    zel_test::ForcingLog forcing;
    const ksef::SendSummary r = ksef::send_handoffs(e.data, "0001", kEnterprise, api, kToken, log);
    EXPECT_EQ(r.numbered, 1) << read_text(e.work + "/wysylka.log");
    const std::vector<Enterprise::Row> rows = e.rows();
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_FALSE(platform::alltrim(rows[0].upo).empty());
    zel_test::expect_forced_then_named(forcing.events, fsys::canonical(e.read_folder).string() +
                                                           "/" + platform::alltrim(rows[0].upo));
}

// A received file the register will read, the invoice in the import folder or a malformed one
// set aside, is forced before it takes its name and its folder after, so a loss of power never
// leaves a number listed as fetched without its file.
TEST(KsefReceiver, AReceivedFileIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    struct Case {
        const char* what;
        bool valid;
        const char* folder;
    };
    for (const Case& c :
         {Case{"an invoice", true, "Import"}, Case{"a malformed file", false, "Odrzucone"}}) {
        SCOPED_TRACE(c.what);
        Enterprise e;
        StandIn server(e.work, kToken);
        const std::string n = server.add_received(
            c.valid ? invoice_xml("9512345678", kEnterprise, "Z/1") : "<Faktura><Fa>niedomknieta",
            "9512345678", kEnterprise);
        ksef::Log log(e.work + "/odbior.log");
        ksef::Http http(server.ca_file());
        ksef::Api api(http, server.base_url(), log);
        api.begin_pass();
        api.set_credentials(kEnterprise, kToken);
        const std::string ksef = fsys::canonical(e.data).string() + "/KSEF_XML";
        ksef::ReceiveSummary r;
        {
            zel_test::ForcingLog forcing;
            r = ksef::receive_invoices(e.data, "", 0, api, log);
            zel_test::expect_forced_then_named(forcing.events,
                                               ksef + "/" + c.folder + "/" + n + ".xml");
        }
        EXPECT_EQ(r.received + r.set_aside, 1) << read_text(e.work + "/odbior.log");
    }
}

}  // namespace
