// See receiving.h.
#include "ksef_sender/receiving.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "ksef_sender/crypto.h"
#include "ksef_sender/ksef_number.h"
#include "ksef_sender/tables.h"
#include "platform/core/file_io.h"
#include "platform/fs/files.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/xml/xml.h"

namespace ksef {

namespace fsys = std::filesystem;
namespace pfs = platform::fs;
using nlohmann::json;

namespace {

// A received file written whole under a temporary name in the KSeF folder and forced, then given
// its final name (an earlier file of that name replaced in one step) with the folder forced
// after, so a loss of power leaves either no file or the whole one. False when it could not be;
// the temporary file is not left behind.
bool place_forced(const std::string& tmp, const std::string& target, const std::string& body) {
    namespace fio = platform::fileio;
    const int fd = fio::create_file(tmp, O_WRONLY | O_TRUNC, 0644);
    if (fd < 0) return false;
    int e = body.empty() ? 0 : fio::write_at(fd, body.data(), body.size(), 0);
    if (e == 0) e = fio::sync(fd);
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0) e = fio::rename_file(tmp, target);
    if (e != 0) fio::remove_file(tmp);
    return e == 0;
}

constexpr const char* kImportLock = "BLOK_DOK.imp";
constexpr const char* kReadLock = "BLOK_DOK.kop";
constexpr const char* kFetchedList = "ksef_odebrane.txt";
constexpr const char* kCheckpointFile = "ksef_odbior.ini";
constexpr int kPageSize = 250;          // the largest page the system gives
constexpr int kMaxPages = 10;           // pages of metadata asked for in one pass
constexpr long kInvoiceNotYet = 21165;  // the invoice is not there yet

// Compares two moments (ISO 8601 texts, any zone, any digits of the second's fraction): -1, 0
// or 1 as a is earlier than, the same moment as, or later than b; nullopt when one is no moment.
std::optional<int> compare_moments(const std::string& a, const std::string& b) {
    auto x = iso_seconds(a), y = iso_seconds(b);
    if (!x || !y) return std::nullopt;
    if (*x != *y) return *x < *y ? -1 : 1;
    auto fraction = [](const std::string& t) {
        std::string f;
        if (t.size() > 19 && t[19] == '.')
            for (size_t i = 20; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) f += t[i];
        while (!f.empty() && f.back() == '0') f.pop_back();
        return f;
    };
    std::string fa = fraction(a), fb = fraction(b);
    size_t n = std::max(fa.size(), fb.size());
    fa.resize(n, '0');
    fb.resize(n, '0');
    return fa == fb ? 0 : fa < fb ? -1 : 1;
}

bool later(const std::string& a, const std::string& b) {
    auto c = compare_moments(a, b);
    return c && *c > 0;
}

// A place in the list of invoices the system gives sorted by storage moment: every invoice
// stored before `moment`, and the first `count` of those stored at `moment`, are behind.
// Several invoices may share one moment (the system's dates have a bounded precision), so the
// moment alone cannot tell how far a pass came: the count is what lets the next pass go on
// past a run of one moment longer than it can read, instead of reading its start again.
struct Place {
    std::string moment;
    long long count = 0;
};

bool before(const Place& a, const Place& b) {
    auto c = compare_moments(a.moment, b.moment);
    if (!c) return false;
    return *c != 0 ? *c < 0 : a.count < b.count;
}

// The place right after an invoice stored at `date` listed at place p ("" : its date unknown,
// counted at p's moment, as the first one listed from that moment after those behind).
Place after(const Place& p, const std::string& date) {
    if (!date.empty() && later(date, p.moment)) return {date, 1};
    return {p.moment, p.count + 1};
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

    // The checkpoint: the place the last pass came to, and the size of the pages it read.
    pfs::IniFile checkpoint(ksef + "/" + kCheckpointFile);
    Place saved{checkpoint.get_string("Odbior", "Od"), 0};
    if (!saved.moment.empty() && !iso_seconds(saved.moment)) {
        log.line("Punkt odbioru w " + checkpoint.path() + " uszkodzony (" +
                 saved.moment.substr(0, 40) + "); odbior od poczatku okresu");
        saved.moment.clear();
    }
    auto number_in = [&](const char* key, long long lo, long long hi, long long fallback) {
        std::string t = checkpoint.get_string("Odbior", key);
        if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos)
            return fallback;
        long long v = std::atoll(t.c_str());
        return v < lo || v > hi ? fallback : v;
    };
    if (saved.moment.empty())
        saved.moment = from.empty() || !iso_seconds(from) ? iso_now_minus_days(30) : from;
    else
        saved.count = number_in("Pozycja", 0, 999999999, 0);
    int page_size = static_cast<int>(number_in("Strona", 10, kPageSize, kPageSize));
    std::string fetched_path = ksef + "/" + kFetchedList;
    std::set<std::string> fetched = read_fetched(fetched_path);
    ReceivedTable table(ksef);

    // The checkpoint moves on after every page, but never past an invoice held back (not
    // there yet, or its file not the one the metadata describe): a pass cut short by the page
    // limit, the query limit or a failure leaves the next pass to go on from there.
    Place held;  // the place of the first invoice held back
    bool any_held = false;
    auto move_checkpoint = [&](Place to, int size) {
        if (any_held && before(held, to)) to = held;
        if (!before(saved, to)) return;
        checkpoint.set("Odbior", "Od", to.moment);
        checkpoint.set("Odbior", "Pozycja", std::to_string(to.count));
        checkpoint.set("Odbior", "Strona", std::to_string(size));
        if (!checkpoint.save()) throw ApiError(0, "nie mozna zapisac " + checkpoint.path());
        saved = to;
    };
    // The pass lists from the checkpoint's moment and does not ask again for the pages of it
    // already behind; it asks for pages no larger than those were, so that none is skipped
    // should the system now give larger ones. Pages of one listing come in one size; a page
    // with more after it tells that size.
    std::string window = saved.moment;
    long long offset = saved.count / page_size;
    int ask = offset > 0 ? page_size : kPageSize;
    long long size = 0;  // the page size of this listing, once a full page has come
    bool listed_again = false;
    bool first_of_listing = true;
    Place p;           // the place after the last invoice of the pages read
    Place at = saved;  // how far the pass came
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
        json r = api.post_json("/invoices/query/metadata?sortOrder=Asc&pageOffset=" +
                                   std::to_string(offset) + "&pageSize=" + std::to_string(ask),
                               filters, true);
        // The answer as the system documents it: its list always there (an empty answer is no
        // list of none), its two marks logical when given. Another answer ends the pass, said.
        if (!r.is_object() || !r.contains("invoices") || !r["invoices"].is_array())
            throw ApiError(200, "metadane faktur: zla odpowiedz (brak listy invoices)");
        const json& invoices = r["invoices"];
        auto mark = [&](const char* key) {
            if (!r.contains(key)) return false;
            if (!r[key].is_boolean())
                throw ApiError(200, std::string("metadane faktur: zla odpowiedz (") + key +
                                        " nie jest wartoscia logiczna)");
            return r[key].get<bool>();
        };
        bool more = mark("hasMore");
        bool truncated = mark("isTruncated");
        long long n = static_cast<long long>(invoices.size());
        if (offset > 0 && n == 0 && size == 0 && !listed_again) {
            // Nothing where the checkpoint puts the pages behind: the listing of its moment is
            // read again from its start.
            log.line("Odbior: brak faktur na stronie " + std::to_string(offset) +
                     " od punktu odbioru; lista od poczatku chwili " + window);
            listed_again = true;
            first_of_listing = true;
            offset = 0;
            ask = kPageSize;
            continue;
        }
        if (more && size > 0 && n != size) {
            log.line("Odbior: strony metadanych zmienily rozmiar; dalsze w nastepnym przebiegu");
            sum.more_left = true;
            break;
        }
        if (more && size == 0) size = n;
        // The first page of a listing begins at the (offset * size)-th invoice of the window's
        // moment (pages not asked for again hold only invoices of that moment); the size of a
        // last page is not known but is at least what it holds. Later pages go on from the
        // place the one before came to.
        if (first_of_listing) p = {window, offset * (size > 0 ? size : n)};
        first_of_listing = false;
        for (const json& m : invoices) {
            std::string number = text_of(m, "ksefNumber");
            std::string date = text_of(m, "permanentStorageDate");
            if (!iso_seconds(date)) date.clear();
            Place here = p;
            p = after(p, date);
            if (fetched.count(number)) continue;
            if (!valid_ksef_number(number)) {
                log.line("Pominieto fakture o niepoprawnym numerze KSeF: " + number.substr(0, 40));
                continue;
            }
            auto hold_back = [&](const std::string& why) {
                log.line("Faktura " + number + " " + why + "; w nastepnym przebiegu");
                if (!any_held || before(here, held)) held = here;
                any_held = true;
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
                    place_forced(ksef + "/" + number + ".tmp", aside + "/" + name, doc->body);
                    log.line("Odebrany plik " + name + " jest wadliwy (" + why + "); odlozony do " +
                             aside);
                    ++sum.set_aside;
                    add_fetched(fetched_path, number);
                    fetched.insert(number);
                    continue;
                }
                if (!place_forced(ksef + "/" + number + ".tmp", target, doc->body))
                    throw ApiError(0, "nie mozna zapisac " + target);
            }
            if (!table.has(number) && !table.append({{"plik_xml", platform::Value(name)},
                                                     {"nr_ksef", platform::Value(number)}}))
                throw ApiError(0, "nie mozna dopisac wiersza DOKI_IMP");
            add_fetched(fetched_path, number);
            fetched.insert(number);
            ++sum.received;
            log.line("Odebrano fakture " + number);
        }
        Place reached = at;
        if (before(at, p)) at = p;
        int kept_size =
            size > 0 ? static_cast<int>(std::clamp<long long>(size, 10, kPageSize)) : page_size;
        if (!more) {
            std::string hwm = text_of(r, "permanentStorageHwmDate");
            if (iso_seconds(hwm) && later(hwm, at.moment)) at = {hwm, 0};
            move_checkpoint(at, kept_size);
            break;
        }
        move_checkpoint(at, kept_size);
        if (size > 0) ask = kept_size;
        if (truncated) {
            // The answer was cut short: the next listing starts where the pass came to.
            if (!before(reached, at)) throw ApiError(200, "metadane faktur: obciete bez postepu");
            window = at.moment;
            offset = size > 0 ? at.count / size : 0;
            first_of_listing = true;
        } else {
            ++offset;
        }
    }
    return sum;
}

}  // namespace ksef
