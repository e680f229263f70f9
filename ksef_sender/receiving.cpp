// See receiving.h.
#include "ksef_sender/receiving.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "ksef_sender/crypto.h"
#include "ksef_sender/ksef_number.h"
#include "ksef_sender/tables.h"
#include "platform/fs/files.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/xml/xml.h"

namespace ksef {

namespace fsys = std::filesystem;
namespace pfs = platform::fs;
using nlohmann::json;

namespace {

constexpr const char* kImportLock = "BLOK_DOK.imp";
constexpr const char* kReadLock = "BLOK_DOK.kop";
constexpr const char* kFetchedList = "ksef_odebrane.txt";
constexpr const char* kCheckpointFile = "ksef_odbior.ini";
constexpr int kPageSize = 100;
constexpr int kMaxPages = 1000;

std::string iso_now_minus_days(int days) {
    std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return out;
}

// BLOK_DOK.imp for the time of a pass: created, locked, written, removed on every exit.
class ImportLock {
  public:
    explicit ImportLock(const std::string& folder) : path_(folder + "/" + kImportLock) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
            busy_ = true;
            return;
        }
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        std::string text = "ksef_sender pid " + std::to_string(::getpid()) + " " + host + " " +
                           iso_now_minus_days(0) + "\r\n";
        if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, text.data(), text.size(), 0) < 0) {
        }
    }
    ~ImportLock() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        ::close(fd_);
    }
    ImportLock(const ImportLock&) = delete;
    ImportLock& operator=(const ImportLock&) = delete;
    bool held() const { return fd_ >= 0; }
    bool busy() const { return busy_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool busy_ = false;
};

std::set<std::string> read_fetched(const std::string& path) {
    std::set<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) out.insert(line);
    }
    return out;
}

void add_fetched(const std::string& path, const std::string& number) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw ApiError(0, "nie mozna zapisac " + path);
    std::string line = number + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
              ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) throw ApiError(0, "nie mozna zapisac " + path);
}

bool is_invoice(const std::string& xml, std::string* why) {
    auto doc = platform::xml::Document::load_text(xml, why);
    if (!doc) return false;
    platform::xml::Node root = doc->root();
    if (root.name() != "Faktura" || !root.child("Fa") || !root.child("Podmiot1")) {
        *why = "to nie jest faktura FA";
        return false;
    }
    return true;
}

}  // namespace

ReceiveSummary receive_invoices(const std::string& data_folder, const std::string& from,
                                int wait_seconds, Api& api, const Log& log) {
    ReceiveSummary sum;
    std::string ksef = pfs::find_in_folder(data_folder, "KSEF_XML");
    if (ksef.empty()) ksef = data_folder + "/KSEF_XML";
    std::string import = pfs::find_in_folder(ksef, "Import");
    if (import.empty()) import = ksef + "/Import";
    std::string aside = ksef + "/Odrzucone";
    std::error_code ec;
    fsys::create_directories(import, ec);
    if (ec) throw ApiError(0, "nie mozna utworzyc folderu " + import);

    // The program's reading of the folder goes first.
    for (int i = 0; fsys::exists(ksef + "/" + kReadLock); ++i) {
        if (i >= wait_seconds) {
            log.line("Program czyta folder importu (BLOK_DOK.kop); odbior w nastepnym przebiegu");
            sum.waited = true;
            return sum;
        }
        api.pause(1);
    }
    ImportLock lock(ksef);
    if (!lock.held()) {
        log.line(lock.busy() ? "Inny odbiorca pracuje w folderze importu; odbior pominiety"
                             : "Nie mozna zalozyc BLOK_DOK.imp; odbior pominiety");
        sum.waited = true;
        return sum;
    }
    if (fsys::exists(ksef + "/" + kReadLock)) {
        log.line("Program czyta folder importu (BLOK_DOK.kop); odbior w nastepnym przebiegu");
        sum.waited = true;
        return sum;
    }

    pfs::IniFile checkpoint(ksef + "/" + kCheckpointFile);
    std::string since = checkpoint.get_string("Odbior", "Od");
    if (since.empty()) since = from.empty() ? iso_now_minus_days(30) : from;
    std::string fetched_path = ksef + "/" + kFetchedList;
    std::set<std::string> fetched = read_fetched(fetched_path);
    ReceivedTable table(ksef);

    std::string window = since;
    for (int round = 0; round < 100; ++round) {
        std::string next;  // where the next window starts
        bool truncated = false;
        std::string last_stored;
        for (int page = 0; page < kMaxPages; ++page) {
            json filters = {{"subjectType", "Subject2"},
                            {"dateRange",
                             {{"dateType", "PermanentStorage"},
                              {"from", window},
                              {"restrictToPermanentStorageHwmDate", true}}}};
            json r = api.post_json(
                "/invoices/query/metadata?sortOrder=Asc&pageOffset=" + std::to_string(page) +
                    "&pageSize=" + std::to_string(kPageSize),
                filters, true);
            for (const json& m : r.value("invoices", json::array())) {
                std::string number = text_of(m, "ksefNumber");
                if (!text_of(m, "permanentStorageDate").empty())
                    last_stored = text_of(m, "permanentStorageDate");
                if (fetched.count(number)) continue;
                if (!valid_ksef_number(number)) {
                    log.line("Pominieto fakture o niepoprawnym numerze KSeF: " + number);
                    continue;
                }
                std::string name = number + ".xml";
                std::string target = import + "/" + name;
                if (!fsys::exists(target)) {
                    auto doc = api.get_document("/invoices/ksef/" + number);
                    if (!doc) {
                        log.line("Faktura " + number + " niedostepna; w nastepnym przebiegu");
                        throw ApiError(404, "faktura " + number + " niedostepna");
                    }
                    auto hash = doc->headers.find("x-ms-meta-hash");
                    std::string why;
                    bool good = true;
                    if (hash != doc->headers.end() && hash->second != sha256_base64(doc->body)) {
                        why = "skrot pliku nie zgadza sie z podanym przez KSeF";
                        good = false;
                    } else if (!is_invoice(doc->body, &why)) {
                        good = false;
                    }
                    if (!good) {
                        fsys::create_directories(aside, ec);
                        pfs::write_file_atomic(aside + "/" + name, doc->body);
                        log.line("Odebrany plik " + name + " jest wadliwy (" + why +
                                 "); odlozony do " + aside);
                        ++sum.set_aside;
                        add_fetched(fetched_path, number);
                        fetched.insert(number);
                        continue;
                    }
                    std::string tmp = ksef + "/" + number + ".tmp";
                    if (!pfs::write_file_atomic(tmp, doc->body))
                        throw ApiError(0, "nie mozna zapisac " + tmp);
                    fsys::rename(tmp, target, ec);
                    if (ec) throw ApiError(0, "nie mozna zapisac " + target);
                }
                if (!table.has(number) && !table.append({{"plik_xml", platform::Value(name)},
                                                         {"nr_ksef", platform::Value(number)}}))
                    throw ApiError(0, "nie mozna dopisac wiersza DOKI_IMP");
                add_fetched(fetched_path, number);
                fetched.insert(number);
                ++sum.received;
                log.line("Odebrano fakture " + number);
            }
            truncated = r.value("isTruncated", false);
            if (r.contains("permanentStorageHwmDate") && r["permanentStorageHwmDate"].is_string())
                next = r["permanentStorageHwmDate"].get<std::string>();
            if (!r.value("hasMore", false) || truncated) break;
        }
        if (truncated && !last_stored.empty()) {
            // The answer was cut short: the next window starts at the last invoice given.
            window = last_stored;
            continue;
        }
        if (next.empty()) next = last_stored;
        if (!next.empty() && next != since) {
            checkpoint.set("Odbior", "Od", next);
            if (!checkpoint.save()) throw ApiError(0, "nie mozna zapisac " + checkpoint.path());
        }
        break;
    }
    return sum;
}

}  // namespace ksef
