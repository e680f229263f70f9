// See sending.h.
#include "ksef_sender/sending.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "ksef_sender/crypto.h"
#include "ksef_sender/ksef_number.h"
#include "ksef_sender/settings.h"
#include "ksef_sender/tables.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"

namespace ksef {

namespace fsys = std::filesystem;
namespace pfs = platform::fs;
using nlohmann::json;
using platform::Value;

namespace {

// Keys of one listed file's section in the progress file.
constexpr const char* kSession = "Sesja";       // the session it was (or is being) sent in
constexpr const char* kHash = "Skrot";          // SHA-256 of the invoice, Base64
constexpr const char* kInvoiceRef = "Faktura";  // its reference number in the session
constexpr const char* kNumber = "NrKSeF";
constexpr const char* kUpo = "UPO";  // the UPO file's name, beside the invoice
constexpr const char* kError = "Blad";
constexpr const char* kHeader = "Naglowek";  // "1": the document header has its number
constexpr const char* kDone = "Koniec";      // "1": nothing more to do for it
const char* const kKeys[] = {kSession, kInvoiceRef, kHash, kNumber, kUpo, kError, kHeader, kDone};

constexpr int kMaxFiles = 10000;           // files one hand-off may list
constexpr size_t kMaxUpo = 1024 * 1024;    // the largest UPO kept
constexpr const char* kSetAside = ".odl";  // a damaged hand-off file, set aside

// Exception codes of the send call that are about the invoice itself (its size, hash or
// content, a technical correction it cannot be): the invoice is rejected. Every other refusal
// (the session's state or limit, permissions, a key) leaves the invoice queued.
constexpr long kInvoiceFaults[] = {21402, 21403, 21405, 21166, 21167};
// The system's answers meaning "no such session".
constexpr long kNoSession = 21173;
// The UPO is not there yet.
constexpr long kUpoNotYet = 21178;

bool ends_with_ci(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() &&
           platform::upper_ascii(s.substr(s.size() - tail.size())) == platform::upper_ascii(tail);
}

std::string stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y%m%d%H%M%S", &tm);
    return out;
}

bool all_digits(const std::string& s, size_t n) {
    return s.size() == n &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The month folders KSEF_XML/_<branch>/<yyyy>/<mm>/ with their branch codes.
std::vector<std::pair<std::string, char>> month_folders(const std::string& data_folder) {
    std::vector<std::pair<std::string, char>> out;
    std::string root = pfs::find_in_folder(data_folder, "KSEF_XML");
    std::error_code ec;
    if (root.empty() || !fsys::is_directory(root, ec)) return out;
    for (const auto& b : fsys::directory_iterator(root, ec)) {
        std::string bn = b.path().filename().string();
        if (!b.is_directory() || bn.size() != 2 || bn[0] != '_') continue;
        for (const auto& y : fsys::directory_iterator(b.path(), ec)) {
            if (!y.is_directory() || !all_digits(y.path().filename().string(), 4)) continue;
            for (const auto& m : fsys::directory_iterator(y.path(), ec))
                if (m.is_directory() && all_digits(m.path().filename().string(), 2))
                    out.emplace_back(m.path().string(), bn[1]);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> files_ending(const std::string& folder, const std::string& tail) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& f : fsys::directory_iterator(folder, ec))
        if (f.is_regular_file() && ends_with_ci(f.path().filename().string(), tail))
            out.push_back(f.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A hand-off file is marked done (renamed .wyk) before its progress file is removed, so a
// sender stopped between the two leaves the progress file of a finished hand-off behind:
// removed here. A progress file whose hand-off is still to be worked (.wys) is kept.
void drop_finished_progress(const std::string& folder) {
    for (const std::string& stn : files_ending(folder, ".stn")) {
        std::string stem = stn.substr(0, stn.size() - 4);
        std::error_code ec;
        if (!fsys::exists(stem + ".wys", ec) && fsys::exists(stem + ".wyk", ec))
            fsys::remove(stn, ec);
    }
}

// Takes the new hand-off files of a month folder over.
void claim(const std::string& folder, const Log& log) {
    for (const std::string& ini : files_ending(folder, "e.ini")) {
        std::string name = fsys::path(ini).filename().string();
        std::string stem = name.substr(0, name.size() - 4);
        std::string target =
            folder + "/" + stem + "_" + stamp() + "_" + std::to_string(::getpid()) + ".wys";
        std::error_code ec;
        fsys::rename(ini, target, ec);
        if (ec)
            log.line("Nie mozna przejac pliku przekazania " + ini + ": " + ec.message());
        else
            log.line("Przejeto plik przekazania " + ini + " jako " +
                     fsys::path(target).filename().string());
    }
}

struct Item {
    int n = 0;
    std::string file;
    std::string section;
    uint32_t row = 0;
};

class HandOff {
  public:
    HandOff(std::string path, char branch, const std::string& data_folder,
            const std::string& enterprise, const std::string& enterprise_nip, Api& api,
            const std::string& token, const Log& log, SendSummary& sum)
        : path_(std::move(path)),
          branch_(branch),
          data_folder_(data_folder),
          enterprise_(enterprise),
          enterprise_nip_(enterprise_nip),
          api_(api),
          token_(token),
          log_(log),
          sum_(sum),
          ini_(path_),
          progress_(path_.substr(0, path_.size() - 4) + ".stn") {}

    // Works the file; true when it is finished.
    bool run();

  private:
    std::string get(const Item& it, const char* key) const {
        return progress_.get_string(it.section, key);
    }
    void put(const Item& it, const char* key, const std::string& v) {
        progress_.set(it.section, key, v);
    }
    void save() {
        if (!progress_.save())
            throw ApiError(0, "nie mozna zapisac pliku postepu " + progress_.path());
    }
    bool done(const Item& it) const { return get(it, kDone) == "1"; }
    // The listed files, or why the hand-off or its progress file cannot be worked.
    std::optional<std::vector<Item>> read_items(std::string& why) const;
    std::string progress_damage(const std::vector<Item>& items) const;
    void set_aside(const std::string& why);
    void open_session();
    // Takes the KSeF number the system gave the item's invoice (checked in full, and never one
    // another row of the queue has already); the session its UPO is asked in.
    void numbered(Item& it, const std::string& number, const std::string& session);
    void fail(Item& it, const std::string& reason);
    bool sync_row(Item& it);
    bool sync_header(Item& it, const std::string& number);
    void recover(std::vector<Item>& items);
    void send(std::vector<Item>& items);
    void poll(std::vector<Item>& items);
    void fetch_upo(std::vector<Item>& items);
    void close_session();

    std::string path_;
    char branch_;
    const std::string& data_folder_;
    const std::string& enterprise_;
    const std::string& enterprise_nip_;
    Api& api_;
    const std::string& token_;
    const Log& log_;
    SendSummary& sum_;
    pfs::IniFile ini_;
    pfs::IniFile progress_;
    std::string folder_;  // the read folder of the invoice files
    std::optional<QueueTable> queue_;
    std::optional<HeaderTable> headers_;
    std::string session_;  // the session opened by this pass
    std::string key_;      // its symmetric key
    std::string iv_;
    bool rows_busy_ = false;           // a row's lock was refused in this pass
    std::optional<ApiError> refused_;  // the system refused to take an invoice: the pass ends
};

void HandOff::fail(Item& it, const std::string& reason) {
    log_.line("Blad wysylki pliku " + it.file + ": " + reason);
    put(it, kError, reason);
    save();
    ++sum_.rejected;
}

// Brings the queue row up to what the progress file knows; marks the item finished when
// nothing is left. False when the row's lock was not given (tried again in the next pass).
bool HandOff::sync_row(Item& it) {
    if (done(it)) return true;
    if (it.row == 0) {
        put(it, kDone, "1");
        save();
        return true;
    }
    std::vector<std::pair<std::string, Value>> fields;
    fields.reserve(3);
    std::string number = get(it, kNumber), upo = get(it, kUpo), error = get(it, kError);
    if (!number.empty() && queue_->text(it.row, "nr_ksef") != number)
        fields.emplace_back("nr_ksef", Value(number));
    if (!upo.empty() && queue_->text(it.row, "upo") != upo) fields.emplace_back("upo", Value(upo));
    if (number.empty() && !error.empty() && queue_->text(it.row, "status") != "-1")
        fields.emplace_back("status", Value(-1));
    if (!fields.empty() && (rows_busy_ || !queue_->write(it.row, fields))) {
        // The queue is open at a station (it holds the whole table): this pass writes no
        // more rows; the progress file keeps what is to be written.
        if (!rows_busy_)
            log_.line("Kolejka KSEF_EXP zablokowana (wiersz pliku " + it.file +
                      "); zapis w nastepnym przebiegu");
        rows_busy_ = true;
        return false;
    }
    if (!number.empty() && !sync_header(it, number)) return false;
    if ((!number.empty() && !upo.empty()) || (number.empty() && !error.empty())) {
        put(it, kDone, "1");
        save();
    }
    return true;
}

// The KSeF number and its date (the date part of the number: the day the system gave it) into
// the document's header. False when an operator holds the header (tried in the next pass).
bool HandOff::sync_header(Item& it, const std::string& number) {
    if (get(it, kHeader) == "1") return true;
    if (!headers_) headers_.emplace(data_folder_);
    uint32_t rec = headers_->find(enterprise_, branch_, queue_->text(it.row, "odnosnik"));
    if (rec == 0) {
        log_.line("Brak naglowka dokumentu pliku " + it.file + " (odnosnik " +
                  queue_->text(it.row, "odnosnik") + "); numer KSeF tylko w kolejce");
    } else if (headers_->text(rec, "nr_ksef") != number) {
        platform::Date given = platform::stod(number.substr(11, 8));  // NIP-YYYYMMDD-...
        if (!headers_->write_guarded(rec,
                                     {{"nr_ksef", Value(number)}, {"data_ksef", Value(given)}})) {
            log_.line("Naglowek dokumentu pliku " + it.file +
                      " zajety przez inna stacje; numer KSeF w nastepnym przebiegu");
            return false;
        }
        log_.line("Numer KSeF " + number + " zapisany w naglowku dokumentu pliku " + it.file);
    }
    put(it, kHeader, "1");
    save();
    return true;
}

// Invoices whose sending was started but whose acceptance is not known: looked up by their
// hash among the invoices of their session.
void HandOff::recover(std::vector<Item>& items) {
    for (Item& it : items) {
        if (done(it) || !get(it, kInvoiceRef).empty() || !get(it, kNumber).empty()) continue;
        std::string session = get(it, kSession), hash = get(it, kHash);
        if (session.empty() || hash.empty()) continue;
        std::string found;
        std::string continuation;
        for (int page = 0; page < 100 && found.empty(); ++page) {
            std::vector<std::string> headers;
            if (!continuation.empty()) headers.push_back("x-continuation-token: " + continuation);
            json list;
            try {
                list = api_.get_json("/sessions/" + session + "/invoices?pageSize=1000", headers);
            } catch (const ApiError& e) {
                if (e.status != 404 && !(e.status == 400 && e.has_code(kNoSession))) throw;
                break;  // the system does not know the session: nothing of it arrived
            }
            json invoices = list.is_object() ? list.value("invoices", json::array()) : json();
            if (invoices.is_array())
                for (const json& inv : invoices)
                    if (text_of(inv, "invoiceHash") == hash) {
                        std::string ref = text_of(inv, "referenceNumber");
                        if (reference_like(ref)) found = ref;
                    }
            continuation = text_of(list, "continuationToken");
            if (continuation.empty() || continuation.size() > 4096) break;
        }
        if (found.empty()) {
            // It never reached the system: it is sent again.
            put(it, kSession, "");
            put(it, kHash, "");
        } else {
            log_.line("Plik " + it.file + " byl juz przyjety w sesji " + session);
            put(it, kInvoiceRef, found);
        }
        save();
    }
}

void HandOff::open_session() {
    for (int attempt = 1;; ++attempt) {
        key_ = random_bytes(32);
        iv_ = random_bytes(16);
        json req = {
            {"formCode", {{"systemCode", "FA (3)"}, {"schemaVersion", "1-0E"}, {"value", "FA"}}},
            {"encryption",
             {{"encryptedSymmetricKey",
               base64_encode(api_.symmetric_key_encryption_key().encrypt(key_))},
              {"initializationVector", base64_encode(iv_)},
              {"publicKeyId", api_.symmetric_key_id()}}}};
        json r;
        try {
            r = api_.post_json("/sessions/online", req);
        } catch (const ApiError& e) {
            if (attempt == 1 && e.status == 400 && e.has_code(kKeyWithdrawn)) {
                // The key was withdrawn: the keys valid now are fetched and the session opened
                // with them.
                log_.line("KSeF: klucz publiczny wycofany (21470); pobranie kluczy");
                api_.forget_keys();
                continue;
            }
            throw;
        }
        session_ = text_of(r, "referenceNumber");
        if (!reference_like(session_)) {
            session_.clear();
            throw ApiError(0, "otwarcie sesji: brak numeru referencyjnego");
        }
        log_.line("Otwarto sesje interaktywna " + session_);
        return;
    }
}

// What the sender does on each answer of the send call:
//   202 with a reference number: the number is kept in the progress file and the status asked;
//   400 with a code about the invoice itself (size, hash, content: kInvoiceFaults): the
//       invoice is rejected (the reason in the log, status -1 in its row);
//   any other 400 (the session's state or its invoice limit, an unknown session), 403 (the
//       rights), another 4xx: the system did not take the invoice, which stays queued; nothing
//       more is sent, the invoices sent before it are seen to their number and UPO, and the
//       pass ends (exit 2); the next pass sends it in a new session;
//   401: the access token is refreshed and the call made once more; 429: the Retry-After is
//       waited out and the call made again (both before anything was taken);
//   5xx, no answer, a dropped connection, an answer without a reference number: whether the
//       system took the invoice is not known; the call is never made again by itself; the pass
//       ends and the next one looks the invoice up by its hash among the session's invoices:
//       found, it is not sent again; not found, it is sent.
void HandOff::send(std::vector<Item>& items) {
    for (Item& it : items) {
        if (done(it) || !get(it, kError).empty() || !get(it, kNumber).empty() ||
            !get(it, kInvoiceRef).empty() || !get(it, kSession).empty())
            continue;
        // The document's header is held while its invoice is sent, so that no operator opens
        // it for editing meanwhile; one being edited now is sent in a later pass.
        std::unique_ptr<platform::db::SemaphoreHold> editing_barred;
        if (!headers_) headers_.emplace(data_folder_);
        bool gone = false;
        const uint32_t rec =
            headers_->find(enterprise_, branch_, queue_->text(it.row, "odnosnik"), &gone);
        if (rec) {
            editing_barred = headers_->hold(rec);
            if (!editing_barred) {
                log_.line("Dokument pliku " + it.file +
                          " jest edytowany na innej stacji; wysylka w nastepnym przebiegu");
                continue;
            }
            // Deleted before the hold was taken (a deletion holds the header until it is done).
            gone = headers_->deleted(rec);
        }
        if (gone) {
            // The document was deleted (its deletion takes the row and the copy out as well):
            // nothing of it goes to the system.
            log_.line("Dokument pliku " + it.file + " zostal usuniety; plik nie jest wysylany");
            put(it, kError, "dokument usuniety");
            put(it, kDone, "1");
            save();
            continue;
        }
        std::string why;
        auto path = pfs::safe_join(folder_, it.file, &why);
        std::string xml;
        if (!path || !pfs::readfile(*path, xml)) {
            fail(it, "brak pliku " + it.file + " w folderze " + folder_);
            sync_row(it);
            continue;
        }
        if (session_.empty()) open_session();
        std::string encrypted = aes256_cbc_encrypt(xml, key_, iv_);
        std::string hash = sha256_base64(xml);
        put(it, kSession, session_);
        put(it, kHash, hash);
        save();
        json req = {{"invoiceHash", hash},
                    {"invoiceSize", xml.size()},
                    {"encryptedInvoiceHash", sha256_base64(encrypted)},
                    {"encryptedInvoiceSize", encrypted.size()},
                    {"encryptedInvoiceContent", base64_encode(encrypted)}};
        json r;
        try {
            r = api_.post_json("/sessions/online/" + session_ + "/invoices", req);
        } catch (const ApiError& e) {
            if (e.status >= 400 && e.status < 500) {
                // Refused: the system did not take it.
                put(it, kSession, "");
                put(it, kHash, "");
                save();
                if (e.status == 400 &&
                    std::any_of(std::begin(kInvoiceFaults), std::end(kInvoiceFaults),
                                [&](long c) { return e.has_code(c); })) {
                    fail(it, std::string("faktura odrzucona: ") + e.what());
                    sync_row(it);
                    continue;
                }
                // Nothing more is sent in this pass; what was sent is seen to its end first.
                refused_.emplace(e.status,
                                 std::string("faktura ") + it.file +
                                     " nieprzyjeta (zostaje w kolejce): " + e.what(),
                                 e.codes);
                return;
            }
            throw;
        }
        std::string ref = text_of(r, "referenceNumber");
        if (!reference_like(ref)) throw ApiError(0, "wysylka faktury: brak numeru referencyjnego");
        put(it, kInvoiceRef, ref);
        save();
        log_.line("Wyslano plik " + it.file + " (numer referencyjny " + ref + ")");
    }
}

void HandOff::numbered(Item& it, const std::string& number, const std::string& session) {
    if (!valid_ksef_number(number))
        throw ApiError(0, "niepoprawny numer KSeF pliku " + it.file + ": " + number.substr(0, 40));
    uint32_t other = queue_->find_number(number);
    if (other != 0 && other != it.row)
        throw ApiError(0, "numer KSeF " + number + " pliku " + it.file +
                              " ma juz inny wiersz kolejki (" + queue_->text(other, "plik") +
                              "); plik zostaje w kolejce");
    put(it, kNumber, number);
    put(it, kSession, session);
    save();
    ++sum_.numbered;
    log_.line("Plik " + it.file + " otrzymal numer KSeF " + number);
    sync_row(it);
}

void HandOff::poll(std::vector<Item>& items) {
    double wait = api_.limits().poll_seconds;
    for (int round = 0; round < api_.limits().poll_attempts; ++round) {
        bool pending = false;
        for (Item& it : items) {
            if (done(it) || !get(it, kNumber).empty() || !get(it, kError).empty()) continue;
            std::string ref = get(it, kInvoiceRef);
            if (ref.empty()) continue;
            json st = api_.get_json("/sessions/" + get(it, kSession) + "/invoices/" + ref);
            json status = st.is_object() ? st.value("status", json()) : json();
            long long code = int_of(status, "code", 0, 999).value_or(0);
            json extensions = status.is_object() ? status.value("extensions", json()) : json();
            std::string original = text_of(extensions, "originalKsefNumber");
            if (code == 200) {
                numbered(it, text_of(st, "ksefNumber"), get(it, kSession));
            } else if (code == 440 && !original.empty()) {
                // A duplicate of an invoice the system holds already (sent before, its answer
                // lost): the number it was given is this invoice's; its UPO is in the session it
                // was taken in.
                std::string session = text_of(extensions, "originalSessionReferenceNumber");
                log_.line("Plik " + it.file + " byl juz przyjety przez KSeF (duplikat)");
                numbered(it, original, reference_like(session) ? session : std::string());
            } else if (code >= 400) {
                std::string reason =
                    "kod " + std::to_string(code) + " " + text_of(status, "description");
                json details = status.is_object() ? status.value("details", json()) : json();
                if (details.is_array())
                    for (const json& d : details)
                        if (d.is_string()) reason += "; " + d.get<std::string>();
                fail(it, "faktura odrzucona przez KSeF: " + reason.substr(0, 2000));
                sync_row(it);
            } else {
                pending = true;
            }
        }
        if (!pending) return;
        api_.pause(wait);
        wait = std::min(wait * 2, 4.0);
    }
    log_.line("Czesc faktur wciaz w przetwarzaniu KSeF; stan w nastepnym przebiegu");
}

void HandOff::close_session() {
    if (session_.empty()) return;
    try {
        api_.post_json("/sessions/online/" + session_ + "/close", json());
        log_.line("Zamknieto sesje " + session_);
    } catch (const ApiError& e) {
        log_.line(std::string("Zamkniecie sesji nieudane: ") + e.what());
    }
    session_.clear();
}

void HandOff::fetch_upo(std::vector<Item>& items) {
    for (Item& it : items) {
        if (done(it)) continue;
        std::string number = get(it, kNumber), session = get(it, kSession);
        if (number.empty() || !get(it, kUpo).empty()) {
            sync_row(it);
            continue;
        }
        if (session.empty()) {
            // Numbered in an earlier hand-off (or in a session not named): its UPO is not
            // this hand-off's to fetch.
            if (!sync_row(it)) continue;
            put(it, kDone, "1");
            save();
            continue;
        }
        auto r = api_.get_document("/sessions/" + session + "/invoices/ksef/" + number + "/upo",
                                   kUpoNotYet);
        if (!r) {
            log_.line("UPO pliku " + it.file + " jeszcze niedostepne");
            continue;
        }
        if (r->body.size() > kMaxUpo)
            throw ApiError(
                0, "UPO pliku " + it.file + " dluzsze niz " + std::to_string(kMaxUpo) + " bajtow");
        auto hash = r->headers.find("x-ms-meta-hash");
        if (hash != r->headers.end() && hash->second != sha256_base64(r->body))
            throw ApiError(0, "UPO pliku " + it.file + ": skrot sie nie zgadza");
        std::string name = "UPO_" + number + ".xml";
        if (!pfs::write_file_forced(folder_ + "/" + name, r->body))
            throw ApiError(0, "nie mozna zapisac UPO " + name + " w " + folder_);
        put(it, kUpo, name);
        save();
        log_.line("Zapisano UPO pliku " + it.file + ": " + name);
        sync_row(it);
    }
}

// The hand-off's listed files. A hand-off the program could not have written (a count that is
// no whole number from 1 to kMaxFiles, a key of the list beyond the count, a name that is no
// plain file name, a file listed twice, another enterprise's NIP, no read folder) is damaged:
// nothing of it is sent.
std::optional<std::vector<Item>> HandOff::read_items(std::string& why) const {
    std::string nip = nip_digits(ini_.get_string("Przedsiebiorstwo", "NIP"));
    if (nip.size() != 10 || nip != enterprise_nip_) {
        why = "NIP " + ini_.get_string("Przedsiebiorstwo", "NIP").substr(0, 20) +
              " nie jest NIP-em przedsiebiorstwa";
        return std::nullopt;
    }
    if (ini_.get_string("Przedsiebiorstwo", "Sciezka2XML").empty()) {
        why = "brak folderu plikow (Sciezka2XML)";
        return std::nullopt;
    }
    std::string count_text = ini_.get_string("Pliki", "LiczbaPlikow");
    int count = 0;
    bool whole = !count_text.empty() && count_text.size() <= 5 &&
                 std::all_of(count_text.begin(), count_text.end(),
                             [](char c) { return c >= '0' && c <= '9'; });
    if (whole) count = std::stoi(count_text);
    if (!whole || count < 1 || count > kMaxFiles) {
        why = "niepoprawna liczba plikow (LiczbaPlikow=" + count_text.substr(0, 20) + ")";
        return std::nullopt;
    }
    // Every key of the list is the count or a file numbered within it.
    for (const std::string& key : ini_.keys("Pliki")) {
        std::string upper = platform::upper_ascii(key);
        std::string digits = upper.rfind("PLIK_", 0) == 0 ? upper.substr(5) : std::string();
        bool numbered_key = !digits.empty() && digits.size() <= 5 &&
                            std::all_of(digits.begin(), digits.end(),
                                        [](char c) { return c >= '0' && c <= '9'; }) &&
                            std::stoi(digits) >= 1 && std::stoi(digits) <= count;
        if (upper != "LICZBAPLIKOW" && !numbered_key) {
            why = "klucz " + key.substr(0, 20) + " poza lista plikow";
            return std::nullopt;
        }
    }
    std::vector<Item> items;
    std::set<std::string> names;
    for (int n = 1; n <= count; ++n) {
        std::string key = "Plik_" + std::to_string(n);
        // A number without its file is one the station could not hand off (its document
        // locked, its copy failed): nothing to send for it.
        auto file = ini_.get("Pliki", key);
        if (!file) continue;
        if (file->empty() || file->size() > 255 ||
            file->find_first_of("/\\:") != std::string::npos || *file == "." || *file == "..") {
            why = "niepoprawna nazwa pliku " + key;
            return std::nullopt;
        }
        if (!names.insert(platform::upper_ascii(*file)).second) {
            why = "plik " + *file + " wymieniony dwa razy";
            return std::nullopt;
        }
        Item it;
        it.n = n;
        it.file = *file;
        it.section = key;
        items.push_back(it);
    }
    return items;
}

// What is wrong with the progress file ("" : nothing): each section is a listed file's, each
// value of the form its step writes.
std::string HandOff::progress_damage(const std::vector<Item>& items) const {
    std::set<std::string> sections;
    for (const Item& it : items) sections.insert(platform::upper_ascii(it.section));
    auto is_hash = [](const std::string& h) { return h.size() == 44 && base64_decode(h); };
    for (const std::string& section : progress_.sections()) {
        if (!sections.count(platform::upper_ascii(section))) return "obca sekcja [" + section + "]";
        for (const std::string& key : progress_.keys(section))
            if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) {
                    return platform::upper_ascii(key) == platform::upper_ascii(k);
                }))
                return "obcy klucz " + key + " w [" + section + "]";
    }
    for (const Item& it : items) {
        std::string session = get(it, kSession), hash = get(it, kHash), ref = get(it, kInvoiceRef),
                    number = get(it, kNumber), upo = get(it, kUpo), error = get(it, kError),
                    header = get(it, kHeader), end = get(it, kDone);
        bool good = (session.empty() || reference_like(session)) &&
                    (hash.empty() || is_hash(hash)) &&
                    (ref.empty() || (reference_like(ref) && !session.empty())) &&
                    (number.empty() || valid_ksef_number(number)) &&
                    (upo.empty() || upo == "UPO_" + number + ".xml") &&
                    (header.empty() || (header == "1" && !number.empty())) &&
                    (end.empty() || (end == "1" && (!number.empty() || !error.empty())));
        if (!good) return "niepoprawne wartosci w [" + it.section + "]";
    }
    return {};
}

// A damaged hand-off is renamed .odl and kept with its progress file; its queue rows stay as
// they are, so the station may hand them off again.
void HandOff::set_aside(const std::string& why) {
    std::string aside = path_.substr(0, path_.size() - 4) + kSetAside;
    std::error_code ec;
    fsys::rename(path_, aside, ec);
    log_.line("Plik przekazania " + fsys::path(path_).filename().string() + " jest uszkodzony (" +
              why + "); odlozony jako " + fsys::path(aside).filename().string() +
              ", jego faktury zostaja w kolejce" +
              (ec ? " (zmiana nazwy nieudana: " + ec.message() + ")" : ""));
}

bool HandOff::run() {
    std::string why;
    std::optional<std::vector<Item>> listed = read_items(why);
    if (listed && !progress_.load()) why = "nie mozna odczytac pliku postepu";
    if (listed && why.empty()) why = progress_damage(*listed);
    if (!listed || !why.empty()) {
        set_aside(why);
        ++sum_.set_aside;
        return false;
    }
    // The read folder named is one of the folder the hand-off lies in (reached perhaps by
    // another way: a link, another mount point), and is read and written through it. A hand-off
    // copied with its folder (a restore, a copy of the data) names the folder it was written
    // in: its invoices would be read and their UPOs written there, for the queue of another
    // folder. Nothing of it is done; it stays, and is told each pass.
    const std::string named = pfs::map_path(ini_.get_string("Przedsiebiorstwo", "Sciezka2XML"));
    const std::string here = fsys::path(path_).parent_path().string();
    const std::optional<std::string> read_folder =
        pfs::path_of_name_in(here.empty() ? std::string(".") : here, named);
    if (!read_folder) {
        log_.line("Plik przekazania " + fsys::path(path_).filename().string() +
                  " pominiety: folder plikow " + named + " (Sciezka2XML) nie lezy w folderze " +
                  here +
                  ", w ktorym jest plik przekazania; nic z niego nie jest czytane ani zapisywane");
        return false;
    }
    std::vector<Item> items = std::move(*listed);
    std::string nip = enterprise_nip_;
    folder_ = *read_folder;
    queue_.emplace(data_folder_);
    for (Item& it : items) {
        it.row = queue_->find(branch_, it.file);
        if (it.row == 0 && !done(it)) {
            log_.line("Brak wiersza kolejki KSEF_EXP dla pliku " + it.file + " (oddzial " +
                      std::string(1, branch_) + ")");
            put(it, kError, "brak wiersza kolejki");
            put(it, kDone, "1");
            save();
        }
        // A row numbered already (listed again) is never sent a second time.
        if (it.row && !done(it) && get(it, kNumber).empty()) {
            std::string number = queue_->text(it.row, "nr_ksef");
            if (!number.empty() && get(it, kSession).empty()) {
                put(it, kNumber, number);
                put(it, kDone, "1");
                save();
            }
        }
    }
    if (std::any_of(items.begin(), items.end(), [&](const Item& it) { return !done(it); })) {
        api_.set_credentials(nip, token_);
        recover(items);
        try {
            send(items);
            poll(items);
        } catch (...) {
            close_session();
            throw;
        }
        close_session();
        fetch_upo(items);
    }
    for (Item& it : items) sync_row(it);
    if (refused_) throw *refused_;
    if (!std::all_of(items.begin(), items.end(), [&](const Item& it) { return done(it); }))
        return false;
    std::string finished = path_.substr(0, path_.size() - 4) + ".wyk";
    std::error_code ec;
    fsys::rename(path_, finished, ec);
    if (ec) {
        log_.line("Nie mozna oznaczyc pliku " + path_ + " jako wykonanego: " + ec.message());
        return false;
    }
    fsys::remove(progress_.path(), ec);
    log_.line("Plik przekazania " + fsys::path(path_).filename().string() + " wykonany");
    return true;
}

}  // namespace

SendSummary send_handoffs(const std::string& data_folder, const std::string& enterprise,
                          const std::string& enterprise_nip, Api& api, const std::string& token,
                          const Log& log) {
    SendSummary sum;
    for (const auto& [folder, branch] : month_folders(data_folder)) {
        claim(folder, log);
        drop_finished_progress(folder);
        for (const std::string& wys : files_ending(folder, ".wys")) {
            try {
                HandOff h(wys, branch, data_folder, enterprise, enterprise_nip, api, token, log,
                          sum);
                if (h.run())
                    ++sum.files;
                else
                    sum.left = true;
            } catch (const ApiError& e) {
                log.line(std::string("Wysylka przerwana: ") + e.what() +
                         "; niedokonczone pliki zostaja na nastepny przebieg");
                sum.interrupted = true;
                return sum;
            }
        }
    }
    return sum;
}

}  // namespace ksef
