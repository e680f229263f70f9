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
constexpr int kPageSize = 250;          // the largest page the system gives
constexpr int kMaxPages = 10;           // pages of metadata asked for in one pass
constexpr long kInvoiceNotYet = 21165;  // the invoice is not there yet

// Whether moment a is later than moment b (both ISO 8601 texts; the same second compared as
// text, so that milliseconds count).
bool later(const std::string& a, const std::string& b) {
    auto x = iso_seconds(a), y = iso_seconds(b);
    if (!x || !y) return false;
    return *x != *y ? *x > *y : a > b;
}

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
    if (!since.empty() && !iso_seconds(since)) {
        log.line("Punkt odbioru w " + checkpoint.path() + " uszkodzony (" + since.substr(0, 40) +
                 "); odbior od poczatku okresu");
        since.clear();
    }
    if (since.empty()) since = from.empty() || !iso_seconds(from) ? iso_now_minus_days(30) : from;
    std::string fetched_path = ksef + "/" + kFetchedList;
    std::set<std::string> fetched = read_fetched(fetched_path);
    ReceivedTable table(ksef);

    // The checkpoint moves on after every page, but never past an invoice held back (not
    // there yet, or its file not the one the metadata describe): a pass cut short by the page
    // limit, the query limit or a failure leaves the next pass to go on from there.
    std::string held;  // the storage date of the first invoice held back
    std::string stored = since;
    auto move_checkpoint = [&](const std::string& to) {
        std::string at = held.empty() || later(held, to) ? to : held;
        if (at.empty() || !later(at, since)) return;
        checkpoint.set("Odbior", "Od", at);
        if (!checkpoint.save()) throw ApiError(0, "nie mozna zapisac " + checkpoint.path());
        since = at;
    };
    std::string window = since;
    int offset = 0;
    for (int page = 0;; ++page) {
        if (page >= kMaxPages) {
            log.line("Odbior: " + std::to_string(kMaxPages) +
                     " stron metadanych w przebiegu; dalsze w nastepnym przebiegu");
            sum.more_left = true;
            break;
        }
        json filters = {{"subjectType", "Subject2"},
                        {"dateRange",
                         {{"dateType", "PermanentStorage"},
                          {"from", window},
                          {"restrictToPermanentStorageHwmDate", true}}}};
        json r = api.post_json(
            "/invoices/query/metadata?sortOrder=Asc&pageOffset=" + std::to_string(offset) +
                "&pageSize=" + std::to_string(kPageSize),
            filters, true);
        json invoices = r.is_object() ? r.value("invoices", json::array()) : json();
        if (!invoices.is_array()) throw ApiError(200, "metadane faktur: zla odpowiedz");
        for (const json& m : invoices) {
            std::string number = text_of(m, "ksefNumber");
            std::string date = text_of(m, "permanentStorageDate");
            if (!iso_seconds(date)) date.clear();
            if (!date.empty() && later(date, stored)) stored = date;
            if (fetched.count(number)) continue;
            if (!valid_ksef_number(number)) {
                log.line("Pominieto fakture o niepoprawnym numerze KSeF: " + number.substr(0, 40));
                continue;
            }
            auto hold_back = [&](const std::string& why) {
                log.line("Faktura " + number + " " + why + "; w nastepnym przebiegu");
                if (!date.empty() && (held.empty() || later(held, date))) held = date;
                if (date.empty() && held.empty()) held = since;
                ++sum.held_back;
            };
            std::string name = number + ".xml";
            std::string target = import + "/" + name;
            if (!fsys::exists(target)) {
                auto doc = api.get_document("/invoices/ksef/" + number, kInvoiceNotYet);
                if (!doc) {
                    hold_back("jeszcze niedostepna");
                    continue;
                }
                // The file must be the one the system describes: its hash as the metadata and
                // the answer's header give it. Another is fetched again in the next pass.
                std::string hash = sha256_base64(doc->body);
                auto header = doc->headers.find("x-ms-meta-hash");
                if (hash != text_of(m, "invoiceHash") ||
                    (header != doc->headers.end() && header->second != hash)) {
                    hold_back("pobrana ze skrotem innym niz w metadanych KSeF");
                    continue;
                }
                std::string why;
                if (!is_invoice(doc->body, &why)) {
                    fsys::create_directories(aside, ec);
                    pfs::write_file_atomic(aside + "/" + name, doc->body);
                    log.line("Odebrany plik " + name + " jest wadliwy (" + why + "); odlozony do " +
                             aside);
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
        bool more = bool_of(r, "hasMore", false);
        bool truncated = bool_of(r, "isTruncated", false);
        if (!more) {
            std::string hwm = text_of(r, "permanentStorageHwmDate");
            move_checkpoint(iso_seconds(hwm) && !later(stored, hwm) ? hwm : stored);
            break;
        }
        move_checkpoint(stored);
        if (truncated) {
            // The answer was cut short: the next window starts at the last invoice given.
            if (!later(stored, window)) throw ApiError(200, "metadane faktur: obciete bez postepu");
            window = stored;
            offset = 0;
        } else {
            ++offset;
        }
    }
    return sum;
}

}  // namespace ksef
