// QXFTP: the transfer program of the brewery exchange. Started in its folder as
//   QXFTP.exe <settings file> get|put|del|list
// it reads the connection from the section qxFTP of the settings file (the password scrambled,
// turned back here) and the operation's arguments from its own section, talks to the FTP server
// through libcurl (TLS when SSL_TLS is TAK, passive mode unless Passive is NIE) and ends. When
// the operation fails it writes a readable description into LOGS\QXFTP.ERR of its folder and
// ends with 1; it writes no such file when it succeeds. A downloaded file and a listing are
// written under a temporary name and renamed when whole; a download is checked against the size
// the server announced and may not pass kMaxDownload; a file the server is to delete after a
// download is deleted only once the local copy stands under its name. An upload goes to the
// server under a temporary name and is renamed there when complete; a broken upload's part is
// removed. The time-out (Timeout, milliseconds) is that of a silent link: the connection must
// be made within it and a transfer ends when no byte moved for that long, however long a
// steady transfer takes. Once an upload's last byte is handed over, the server's final reply
// (which comes only when the bytes still on their way have arrived) is waited for by a limit
// of its own. A port that is no whole number from 1 to 65535, and an empty local folder, are
// refused before any connection; a server folder that cannot be entered is named.
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "exchange/brewery/ftp_link.h"
#include "platform/core/file_io.h"
#include "platform/fs/ini.h"

namespace {

struct Link {
    std::string host, login, password;
    long port = 21, timeout_ms = kDefaultTimeoutMs;
    bool tls = false, passive = true;
    static constexpr long kDefaultTimeoutMs = 10000;
};

// The largest file a download takes: far above any order or category file, far below what
// would fill the station's disk.
constexpr curl_off_t kMaxDownload = 16LL * 1024 * 1024;
// How long the server's final reply after an upload is waited for at least (the bytes in the
// link's buffers may still be on their way when the last one was handed over).
constexpr long kFinalReplyMs = 120000;

// The name a file travels under until it is whole.
std::string temporary_name(const std::string& name) {
    return name + ".qxftp.tmp";
}

// A server folder or file name as part of the address: each byte outside the safe set escaped.
std::string url_part(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", c);
            out += b;
        }
    }
    return out;
}

std::string folder_url(const Link& l, const std::string& folder) {
    std::string f = folder;
    while (!f.empty() && (f.back() == '/' || f.back() == '\\')) f.pop_back();
    for (char& c : f)
        if (c == '\\') c = '/';
    return "ftp://" + l.host + ":" + std::to_string(l.port) + "/" +
           (f.empty() ? "" : url_part(f) + "/");
}

size_t from_file(char* p, size_t size, size_t n, void* f) {
    return std::fread(p, size, n, static_cast<FILE*>(f));
}
size_t to_string(char* p, size_t size, size_t n, void* s) {
    static_cast<std::string*>(s)->append(p, size * n);
    return size * n;
}

// One libcurl handle set up with the connection; its error text in `why`.
class Transfer {
  public:
    // `folder`: the server folder of the operation, named when the server refuses it.
    explicit Transfer(const Link& l, std::string folder = {})
        : c_(curl_easy_init()), silence_(l.timeout_ms), folder_(std::move(folder)) {
        if (!c_) return;
        curl_easy_setopt(c_, CURLOPT_USERNAME, l.login.c_str());
        curl_easy_setopt(c_, CURLOPT_PASSWORD, l.password.c_str());
        curl_easy_setopt(c_, CURLOPT_ERRORBUFFER, error_);
        curl_easy_setopt(c_, CURLOPT_NOSIGNAL, 1L);
        // A silent link, not a long transfer, is what the time-out ends: the connection, each
        // answer of the server and each stretch without a byte moved.
        curl_easy_setopt(c_, CURLOPT_CONNECTTIMEOUT_MS, l.timeout_ms);
        curl_easy_setopt(c_, CURLOPT_ACCEPTTIMEOUT_MS, l.timeout_ms);
        curl_easy_setopt(c_, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         std::max(1L, (l.timeout_ms + 999) / 1000));
        curl_easy_setopt(c_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c_, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
        curl_easy_setopt(c_, CURLOPT_XFERINFODATA, this);
        if (l.tls) curl_easy_setopt(c_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        if (!l.passive) curl_easy_setopt(c_, CURLOPT_FTPPORT, "-");
    }
    ~Transfer() {
        if (c_) curl_easy_cleanup(c_);
        if (quote_) curl_slist_free_all(quote_);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    CURL* get() { return c_; }
    void quote(const std::string& command) {
        quote_ = curl_slist_append(quote_, command.c_str());
        curl_easy_setopt(c_, CURLOPT_POSTQUOTE, quote_);
    }
    bool perform(std::string& why) {
        if (!c_) {
            why = "nie mozna uruchomic biblioteki libcurl";
            return false;
        }
        error_[0] = 0;
        silent_ = false;
        moved_ = -1;
        last_move_ = std::chrono::steady_clock::now();
        waited_ = silence_;
        const CURLcode rc = curl_easy_perform(c_);
        if (rc == CURLE_OK) return true;
        if (silent_)
            why = "brak odpowiedzi serwera przez " + std::to_string(waited_) + " ms";
        else
            why = error_[0] ? error_ : curl_easy_strerror(rc);
        if (rc == CURLE_REMOTE_ACCESS_DENIED && !folder_.empty())
            why =
                "brak folderu " + folder_ + " na serwerze lub brak do niego dostepu (" + why + ")";
        return false;
    }
    // The size the server announced for a download, -1 when it announced none.
    curl_off_t announced_size() {
        curl_off_t n = -1;
        if (c_ && curl_easy_getinfo(c_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &n) != CURLE_OK) n = -1;
        return n;
    }

  private:
    // Ends the transfer when no byte moved either way for the time-out; after an upload's last
    // byte, when the final reply has not come within its own limit.
    static int on_progress(void* self, curl_off_t, curl_off_t dlnow, curl_off_t ultotal,
                           curl_off_t ulnow) {
        auto* t = static_cast<Transfer*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (dlnow + ulnow != t->moved_) {
            t->moved_ = dlnow + ulnow;
            t->last_move_ = now;
            return 0;
        }
        const bool sent = ultotal > 0 && ulnow >= ultotal;
        const long limit = sent ? std::max(t->silence_, kFinalReplyMs) : t->silence_;
        if (now - t->last_move_ < std::chrono::milliseconds(limit)) return 0;
        t->silent_ = true;
        t->waited_ = limit;
        return 1;
    }

    CURL* c_;
    curl_slist* quote_ = nullptr;
    char error_[CURL_ERROR_SIZE] = {};
    long silence_;
    long waited_ = 0;
    std::string folder_;
    bool silent_ = false;
    curl_off_t moved_ = -1;
    std::chrono::steady_clock::time_point last_move_;
};

// A download's file: the bytes counted, refused beyond the limit.
struct Sink {
    FILE* f;
    curl_off_t written = 0;
    bool too_big = false;
};
size_t to_sink(char* p, size_t size, size_t n, void* v) {
    auto* s = static_cast<Sink*>(v);
    const size_t bytes = size * n;
    if (s->written + static_cast<curl_off_t>(bytes) > kMaxDownload) {
        s->too_big = true;
        return 0;
    }
    const size_t put = std::fwrite(p, 1, bytes, s->f);
    s->written += static_cast<curl_off_t>(put);
    return put;
}

// Deletes one file of a server folder; its error text in `why`.
bool delete_on_server(const Link& l, const std::string& folder, const std::string& name,
                      std::string& why) {
    Transfer t(l, folder);
    curl_easy_setopt(t.get(), CURLOPT_URL, folder_url(l, folder).c_str());
    curl_easy_setopt(t.get(), CURLOPT_NOBODY, 1L);
    std::string said;
    curl_easy_setopt(t.get(), CURLOPT_WRITEFUNCTION, to_string);
    curl_easy_setopt(t.get(), CURLOPT_WRITEDATA, &said);
    t.quote("DELE " + name);
    return t.perform(why);
}

// A file written whole: under a temporary name, renamed when complete.
bool write_whole(const std::filesystem::path& target, const std::string& why_prefix,
                 const std::function<bool(FILE*, std::string&)>& fill, std::string& why) {
    const std::filesystem::path tmp = temporary_name(target.string());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        why = why_prefix + "nie mozna utworzyc pliku " + tmp.string();
        return false;
    }
    const bool ok = fill(f, why);
    // On the disk before it takes its name: the server's copy may be deleted once it has it.
    const bool forced = ok && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!ok || !forced || !closed) {
        std::filesystem::remove(tmp, ec);
        if (ok) why = why_prefix + "blad zapisu pliku " + target.string();
        return false;
    }
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        why = why_prefix + "nie mozna zapisac pliku " + target.string();
        return false;
    }
    // The name with its folder on the disk before the file is told fetched.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    if (platform::fileio::sync_folder(folder.string()) != 0) {
        why = why_prefix + "nie mozna zapisac pliku " + target.string();
        return false;
    }
    return true;
}

// A text of digits only (blanks around it allowed) within [lo, hi]; -1 otherwise.
long whole_number(const std::string& text, long lo, long hi) {
    size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
    if (a == std::string::npos) return -1;
    const std::string t = text.substr(a, b - a + 1);
    if (t.size() > 9) return -1;
    long n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n >= lo && n <= hi ? n : -1;
}

bool yes(const platform::fs::IniFile& ini, const char* section, const char* key) {
    return ini.get_string(section, key) == "TAK";
}

// A plain file name: no folder part, so a name never leads outside the folder it is for.
bool plain_name(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
           n.find('\\') == std::string::npos;
}

bool run(const platform::fs::IniFile& ini, const std::string& op, std::string& why) {
    Link l;
    l.host = ini.get_string("qxFTP", "Host");
    l.login = ini.get_string("qxFTP", "Login");
    l.password = exchange::brewery::kp_rozszyfr(ini.get_string("qxFTP", "Haslo"));
    // The port as written: a whole number from 1 to 65535 (no other text is converted).
    const std::string port = ini.get_string("qxFTP", "Port", "21");
    l.port = whole_number(port, 1, 65535);
    if (l.port < 0) {
        why = "niepoprawny port serwera FTP: \"" + port.substr(0, 20) + "\" (dozwolony 1 - 65535)";
        return false;
    }
    // No time-out, or none that could be met, would let a silent server hold the program.
    const double timeout = ini.get_number("qxFTP", "Timeout", Link::kDefaultTimeoutMs);
    l.timeout_ms =
        timeout >= 1 && timeout <= 86400000 ? static_cast<long>(timeout) : Link::kDefaultTimeoutMs;
    l.tls = yes(ini, "qxFTP", "SSL_TLS");
    l.passive = ini.get_string("qxFTP", "Passive", "TAK") != "NIE";
    if (l.host.empty()) {
        why = "nie podano adresu serwera FTP";
        return false;
    }
    if (op == "get") {
        const std::string folder = ini.get_string("qxImport", "KatalogFTP"),
                          name = ini.get_string("qxImport", "PlikFTP"),
                          local = ini.get_string("qxImport", "Plik");
        if (!plain_name(name) || !plain_name(local)) {
            why = "niepoprawna nazwa pliku do pobrania";
            return false;
        }
        // An empty folder would put the file beside this program, not where it is awaited.
        const std::string into = ini.get_string("qxImport", "KatalogDocelowy");
        if (into.find_first_not_of(' ') == std::string::npos) {
            why = "pobieranie " + name + ": nie podano katalogu docelowego (KatalogDocelowy)";
            return false;
        }
        const std::filesystem::path target = std::filesystem::path(into) / local;
        const bool remove_source = yes(ini, "qxImport", "UsunZrodlo");
        const std::string prefix = "pobieranie " + name + ": ";
        const std::string url = folder_url(l, folder) + url_part(name);
        // The size the server announces is asked first and the file then read to its end
        // whatever that answer said, so that a file cut short of it, or longer, is seen.
        curl_off_t announced = -1;
        {
            Transfer probe(l, folder);
            curl_easy_setopt(probe.get(), CURLOPT_URL, url.c_str());
            curl_easy_setopt(probe.get(), CURLOPT_NOBODY, 1L);
            std::string said;  // the size as libcurl tells it in its header lines
            curl_easy_setopt(probe.get(), CURLOPT_WRITEFUNCTION, to_string);
            curl_easy_setopt(probe.get(), CURLOPT_WRITEDATA, &said);
            if (!probe.perform(why)) {
                why = prefix + why;
                return false;
            }
            announced = probe.announced_size();
        }
        const std::string too_big =
            prefix + "plik wiekszy niz " + std::to_string(kMaxDownload) + " bajtow";
        if (announced > kMaxDownload) {
            why = too_big;
            return false;
        }
        Transfer t(l, folder);
        curl_easy_setopt(t.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(t.get(), CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        const bool got = write_whole(
            target, prefix,
            [&](FILE* f, std::string& w) {
                Sink sink{f};
                curl_easy_setopt(t.get(), CURLOPT_WRITEFUNCTION, to_sink);
                curl_easy_setopt(t.get(), CURLOPT_WRITEDATA, &sink);
                const bool done = t.perform(w);
                if (sink.too_big) {
                    w = too_big;
                    return false;
                }
                if (!done) {
                    w = prefix + w;
                    return false;
                }
                // A file cut short (or padded) is not the file the server holds.
                if (announced >= 0 && announced != sink.written) {
                    w = prefix + "pobrano " + std::to_string(sink.written) + " z " +
                        std::to_string(announced) + " bajtow";
                    return false;
                }
                return true;
            },
            why);
        if (!got) return false;
        if (remove_source && !delete_on_server(l, folder, name, why)) {
            why = "usuwanie " + name + " po pobraniu: " + why;
            return false;
        }
        return true;
    }
    if (op == "put") {
        const std::string name = ini.get_string("qxEksport", "Plik"),
                          remote = ini.get_string("qxEksport", "PlikFTP");
        if (!plain_name(name) || !plain_name(remote)) {
            why = "niepoprawna nazwa pliku do wyslania";
            return false;
        }
        const std::string from = ini.get_string("qxEksport", "KatalogZrodlowy");
        if (from.find_first_not_of(' ') == std::string::npos) {
            why = "wysylanie " + name + ": nie podano katalogu zrodlowego (KatalogZrodlowy)";
            return false;
        }
        const std::filesystem::path source = std::filesystem::path(from) / name;
        FILE* f = std::fopen(source.c_str(), "rb");
        if (!f) {
            why = "wysylanie: brak pliku " + source.string();
            return false;
        }
        // The file stands on the server under its name only when it is whole: it is sent under
        // a temporary name and renamed there; a broken transfer's part is removed.
        const std::string folder = ini.get_string("qxEksport", "KatalogFTP"),
                          part = temporary_name(remote);
        Transfer t(l, folder);
        curl_easy_setopt(t.get(), CURLOPT_URL, (folder_url(l, folder) + url_part(part)).c_str());
        curl_easy_setopt(t.get(), CURLOPT_UPLOAD, 1L);
        // The final reply is waited for by its own limit (the silence before it is watched by
        // the progress callback).
        curl_easy_setopt(t.get(), CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         std::max(l.timeout_ms, kFinalReplyMs) / 1000);
        // The size told, so that the last byte handed over is known.
        std::error_code size_ec;
        const auto size = std::filesystem::file_size(source, size_ec);
        if (!size_ec)
            curl_easy_setopt(t.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        curl_easy_setopt(t.get(), CURLOPT_READFUNCTION, from_file);
        curl_easy_setopt(t.get(), CURLOPT_READDATA, f);
        t.quote("RNFR " + part);
        t.quote("RNTO " + remote);
        const bool ok = t.perform(why);
        std::fclose(f);
        if (!ok) {
            why = "wysylanie " + name + ": " + why;
            std::string ignored;
            delete_on_server(l, folder, part, ignored);
            return false;
        }
        if (yes(ini, "qxEksport", "UsunZrodlo")) {
            std::error_code ec;
            std::filesystem::remove(source, ec);
        }
        return true;
    }
    if (op == "del") {
        const std::string name = ini.get_string("qxUsuwanie", "Plik");
        if (!plain_name(name)) {
            why = "niepoprawna nazwa pliku do usuniecia";
            return false;
        }
        if (delete_on_server(l, ini.get_string("qxUsuwanie", "KatalogFTP"), name, why)) return true;
        why = "usuwanie " + name + ": " + why;
        return false;
    }
    if (op == "list") {
        const std::filesystem::path target = ini.get_string("qxListaPlikow", "Plik");
        Transfer t(l, ini.get_string("qxListaPlikow", "KatalogFTP"));
        std::string names;
        curl_easy_setopt(t.get(), CURLOPT_URL,
                         folder_url(l, ini.get_string("qxListaPlikow", "KatalogFTP")).c_str());
        curl_easy_setopt(t.get(), CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(t.get(), CURLOPT_WRITEFUNCTION, to_string);
        curl_easy_setopt(t.get(), CURLOPT_WRITEDATA, &names);
        if (!t.perform(why)) {
            why = "lista plikow: " + why;
            return false;
        }
        // One name per line, CR LF, as the program reads them.
        std::string lines;
        size_t at = 0;
        while (at < names.size()) {
            size_t end = names.find('\n', at);
            if (end == std::string::npos) end = names.size();
            std::string n = names.substr(at, end - at);
            if (!n.empty() && n.back() == '\r') n.pop_back();
            if (!n.empty()) lines += n + "\r\n";
            at = end + 1;
        }
        return write_whole(
            target, "lista plikow: ",
            [&](FILE* f, std::string&) {
                return std::fwrite(lines.data(), 1, lines.size(), f) == lines.size();
            },
            why);
    }
    why = "nieznane dzialanie: " + op;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string why;
    bool ok = false;
    if (argc != 3) {
        why = "uzycie: QXFTP.exe <plik ustawien> get|put|del|list";
    } else {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        platform::fs::IniFile ini(argv[1]);
        if (!std::filesystem::exists(argv[1]))
            why = std::string("brak pliku ustawien ") + argv[1];
        else
            ok = run(ini, argv[2], why);
        curl_global_cleanup();
    }
    if (ok) return 0;
    std::error_code ec;
    std::filesystem::create_directories("LOGS", ec);
    std::ofstream("LOGS/QXFTP.ERR", std::ios::binary) << why << "\r\n";
    return 1;
}
