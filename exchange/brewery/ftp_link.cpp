// The FTP link of the brewery exchange (see ftp_link.h): the password scramble, the settings
// file of the transfer program and its run through the program runner (an argument vector, no
// shell), its error file judged afterwards.
#include "exchange/brewery/ftp_link.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/core/wrk_rand.h"
#include "platform/fs/files.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/fs/run.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::brewery {

namespace {

// The scramble's values: printable range, length marker and its offset, reflection, the
// first group's size and the cursors (1-based positions; each moves by kStep before placing).
constexpr int kLow = 32, kHigh = 126;
constexpr int kReflect = kLow + kHigh;
constexpr int kMarker = 64;
constexpr int kLengthOffset = 40;
constexpr int kFirstGroup = 8;
constexpr int kStep = 2;

struct Cursors {
    int right1 = kMarker, left1 = kMarker;          // the first group: even positions
    int right2 = kMarker - 1, left2 = kMarker + 1;  // the rest: odd positions
    // The position of character i (1-based) of the password; 0 when its cursor has ended.
    int next(int i) {
        int& c = i <= kFirstGroup ? (i % 2 ? right1 : left1) : (i % 2 ? right2 : left2);
        const bool right = i % 2 == 1;
        if (c < 1 || c > kScrambledLength) return 0;
        c += right ? kStep : -kStep;
        return c >= 1 && c <= kScrambledLength ? c : 0;
    }
};

char reflect(char c) {
    const int u = static_cast<unsigned char>(c);
    return u >= kLow && u <= kHigh ? static_cast<char>(kReflect - u) : c;
}

}  // namespace

std::string kp_zaszyfr(std::string_view tekst) {
    const std::string p = alltrim(tekst);
    std::string out(kScrambledLength, ' ');
    for (char& c : out) c = static_cast<char>(kLow + 1 + wrk_rand(kHigh - kLow - 1));
    const int len = std::min<int>(static_cast<int>(p.size()), kHigh - kLengthOffset);
    out[kMarker - 1] = static_cast<char>(len + kLengthOffset);
    Cursors cur;
    for (int i = 1; i <= len; ++i)
        if (const int at = cur.next(i))
            out[static_cast<size_t>(at - 1)] = reflect(p[static_cast<size_t>(i - 1)]);
    return out;
}

std::string kp_rozszyfr(std::string_view tekst) {
    if (tekst.size() != static_cast<size_t>(kScrambledLength)) return "";
    const int len = static_cast<unsigned char>(tekst[kMarker - 1]) - kLengthOffset;
    std::string out;
    Cursors cur;
    for (int i = 1; i <= len; ++i)
        if (const int at = cur.next(i)) out += reflect(tekst[static_cast<size_t>(at - 1)]);
    return out;
}

bool ok_haslo(const std::string& haslo) {
    // The password field takes the codes 32 to 125; the scramble carries them all.
    constexpr int kHighest = 125;
    bool ok = !alltrim(haslo).empty();
    for (char c : haslo) {
        const int u = static_cast<unsigned char>(c);
        if (u >= kLow && u <= kHighest) continue;
        ok = false;
        tk::kom3(Value::array(
                     {Value("Kod znaku \"" + std::string(1, c) + "\" wynoosi " + std::to_string(u)),
                      Value("Dozwolony zakkresd kodo`w 32 - 125!")}),
                 0, 0, 4);
    }
    return ok;
}

// The arguments of one operation, in the places of the five sections.
struct TFTP::Sections {
    std::string im_kat_ftp, im_plik_ftp, im_kat_doc, im_plik_doc;
    bool im_usunac = false;
    std::string ek_kat_zr, ek_plik_zr, ek_kat_ftp, ek_plik_ftp;
    bool ek_usunac = false;
    std::string us_kat_ftp, us_plik, lst_kat, lst_plik;
};

namespace {

// A local folder or file as the transfer program, started in the FTP folder, must read it:
// the machine's absolute path.
std::string local(const std::string& p) {
    std::error_code ec;
    const std::filesystem::path a =
        std::filesystem::absolute(fs::map_path(p.empty() ? "." : p), ec);
    return ec ? fs::map_path(p) : a.lexically_normal().string();
}

const char* yes_no(bool b) {
    return b ? "TAK" : "NIE";
}

// The program's FTP folder held by this process for one operation, so that the settings file
// and the error file of another transfer from the same folder are never taken for this one's.
// Another transfer holding it is waited for at most `wait_ms`, then the operation is refused.
class FolderTurn {
  public:
    explicit FolderTurn(double wait_ms) {
        fs::makedir(fs::map_path("FTP"));
        fd_ = ::open(fs::map_path("FTP\\qxFTP.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<long>(wait_ms));
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
                ::close(fd_);
                fd_ = -1;
                tk::kom3(Value::array({Value("Trwa inna operacja na serwerze FTP."),
                                       Value("Spro`buj ponownie za chwile`.")}),
                         0, 0, 3);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~FolderTurn() {
        if (fd_ >= 0) ::close(fd_);  // closing gives the lock back
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace

TFTP::TFTP(std::string ftp_adr, std::string ftp_log, std::string ftp_pas, double ftp_port,
           double ftp_tim, bool ftp_ssl, bool ft_pass) {
    if (!fs::file(kFtpProgram)) {
        tk::kom3(Value("Brak programu QXFTP.exe do komunikacji z serwerem FTP!"), 0, 0, 3);
        destroy();
        return;
    }
    ftp_adr_ = std::move(ftp_adr);
    ftp_log_ = std::move(ftp_log);
    ftp_pas_ = std::move(ftp_pas);
    ftp_port_ = ftp_port;
    ftp_tim_ = ftp_tim;
    ftp_ssl_ = ftp_ssl;
    ft_pass_ = ft_pass;
    zainicjowany_ = true;
}

void TFTP::destroy() {
    ftp_adr_.clear();
    ftp_log_.clear();
    ftp_pas_.assign(ftp_pas_.size(), '\0');
    ftp_pas_.clear();
    ftp_port_ = ftp_tim_ = 0;
    ftp_ssl_ = ft_pass_ = false;
    zainicjowany_ = false;
}

bool TFTP::tworz_ini(const Sections& s) const {
    fs::IniFile ini;
    bool ok = true;
    auto put = [&](const char* sec, const char* key, const std::string& v) {
        ok = ini.set(sec, key, v) && ok;
    };
    put("qxFTP", "Host", ftp_adr_);
    put("qxFTP", "Login", ftp_log_);
    put("qxFTP", "Haslo", kp_zaszyfr(ftp_pas_));
    put("qxFTP", "Port", alltrim(str(ftp_port_, 10, 0)));
    put("qxFTP", "Timeout", alltrim(str(ftp_tim_, 10, 0)));
    put("qxFTP", "SSL_TLS", yes_no(ftp_ssl_));
    put("qxFTP", "Passive", yes_no(ft_pass_));
    put("qxImport", "KatalogFTP", s.im_kat_ftp);
    put("qxImport", "PlikFTP", s.im_plik_ftp);
    put("qxImport", "KatalogDocelowy", s.im_kat_doc);
    put("qxImport", "Plik", s.im_plik_doc);
    put("qxImport", "UsunZrodlo", yes_no(s.im_usunac));
    put("qxEksport", "KatalogZrodlowy", s.ek_kat_zr);
    put("qxEksport", "Plik", s.ek_plik_zr);
    put("qxEksport", "KatalogFTP", s.ek_kat_ftp);
    put("qxEksport", "PlikFTP", s.ek_plik_ftp);
    put("qxEksport", "UsunZrodlo", yes_no(s.ek_usunac));
    put("qxUsuwanie", "KatalogFTP", s.us_kat_ftp);
    put("qxUsuwanie", "Plik", s.us_plik);
    put("qxListaPlikow", "KatalogFTP", s.lst_kat);
    put("qxListaPlikow", "Plik", s.lst_plik);
    // Written whole and readable by this user alone: it carries the password.
    return ok && fs::write_private_file(kFtpIni, ini.text());
}

namespace {

// A text cut into lines of at most `width` characters, at blanks where it has them.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
    std::vector<std::string> out;
    std::string rest = text;
    while (rest.size() > width) {
        size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) cut = width;
        out.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    }
    if (!rest.empty()) out.push_back(rest);
    return out;
}

}  // namespace

bool TFTP::err_link() const {
    if (!fs::file(kFtpError)) return false;
    // The reason the transfer program gives, whole, wrapped to the window (at most ten lines;
    // the error file itself is offered for the rest).
    std::vector<std::string> reason;
    {
        std::ifstream f(fs::map_path(kFtpError), std::ios::binary);
        for (std::string line; std::getline(f, line) && reason.size() < 10;) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            for (std::string& part : wrapped(line, 70))
                if (reason.size() < 10) reason.push_back(std::move(part));
        }
    }
    term::clear_keyboard();
    Value lines =
        Value::array({Value("Wysta`pil` bl`a`d podczas dzial`ania programu komunikacyjnego !")});
    for (const std::string& r : reason) lines.arr().push_back(Value(r));
    if (tk::decyzja(true, Value("Czy chcesz przegla`dac` zbio`r z opisem bl`e`du ?"), 0, 0, lines))
        tk::mk_viewer(fs::map_path(kFtpError));
    return true;
}

bool TFTP::run_link(const std::string& ini, const std::string& dzialanie) const {
    const auto stop = [](const char* first) {
        tk::kom3(
            Value::array({Value(first), Value("Program komunikacyjny nie zostanie uruchomiony!")}),
            0, 0, 4);
        return false;
    };
    if (!fs::file("FTP\\" + ini)) return stop("Brak pliku INI z parametrami komunikacji z FTP.");
    const std::string word = lower_ascii(dzialanie);
    if (word != "get" && word != "put" && word != "del" && word != "list")
        return stop("Niepoprawny parametr okres`laja`cy dzial`anie na FTP.");
    tk::statline("Uruchamianie programu komunikacyjnego ...");
    fs::e_filedelete(kFtpError);
    int rc;
    std::string why;
    {
        tk::WindowGuard note(tk::kom4(Value("uruchomienie programu komunikacyjnego z FTP ...")));
        fs::RunOptions o;
        o.workdir = "FTP";
        rc = fs::run_program({fs::map_path(kFtpProgram), ini, word}, o, &why);
    }
    tk::statline(-1);
    if (rc == -1) {
        tk::kom3(Value("Bl`a`d przy l`adowaniu programu komunikacyjnego !"), 0, 0, 3);
        return false;
    }
    if (err_link()) return false;
    // A program that ended without its error file but not well (killed, crashed) failed too,
    // and says so.
    if (rc != 0) {
        tk::kom3(Value::array({Value("Program komunikacyjny zakon`czyl` sie` bl`e`dem (kod " +
                                     std::to_string(rc) + ")."),
                               Value(why.empty() ? std::string("Brak opisu bl`e`du.") : why)}),
                 0, 0, 4);
        return false;
    }
    return true;
}

bool TFTP::operation(const Sections& s, const char* word) {
    FolderTurn turn(std::max(ftp_tim_, 1000.0));
    if (!turn.held()) return false;
    if (!tworz_ini(s)) return false;
    return run_link("qxFTP.ini", word);
}

namespace {
bool refused(bool zainicjowany, const std::string& required, const char* message) {
    if (!zainicjowany) {
        tk::kom3(Value("Modul` komunikacji z FTP nie zostal` zainicjowany!"), 0, 0, 4);
        return true;
    }
    if (required.empty()) {
        tk::kom3(Value(message), 0, 0, 3);
        return true;
    }
    return false;
}
}  // namespace

bool TFTP::get(const std::string& kat_ftp, const std::string& plik_ftp, const std::string& kat_doc,
               std::string plik_doc, bool usunac) {
    if (plik_doc.empty()) plik_doc = plik_ftp;
    if (refused(zainicjowany_, plik_ftp, "Nie okres`lono pliku do pobrania z FTP!")) return false;
    Sections s;
    s.im_kat_ftp = kat_ftp;
    s.im_plik_ftp = plik_ftp;
    s.im_kat_doc = local(kat_doc);
    s.im_plik_doc = plik_doc;
    s.im_usunac = usunac;
    return operation(s, "get");
}

bool TFTP::put(const std::string& kat_zr, const std::string& plik_zr, const std::string& kat_ftp,
               std::string plik_ftp, bool usunac) {
    if (plik_ftp.empty()) plik_ftp = plik_zr;
    if (refused(zainicjowany_, plik_zr, "Nie okres`lono pliku do skopiowania na FTP!"))
        return false;
    Sections s;
    s.ek_kat_zr = local(kat_zr);
    s.ek_plik_zr = plik_zr;
    s.ek_kat_ftp = kat_ftp;
    s.ek_plik_ftp = plik_ftp;
    s.ek_usunac = usunac;
    return operation(s, "put");
}

bool TFTP::del(const std::string& kat_ftp, const std::string& plik) {
    if (refused(zainicjowany_, plik, "Nie okres`lono pliku do usunie`cia z FTP!")) return false;
    Sections s;
    s.us_kat_ftp = kat_ftp;
    s.us_plik = plik;
    return operation(s, "del");
}

bool TFTP::list(const std::string& plik) {
    if (refused(zainicjowany_, plik, "Nie okres`lono pliku do zapisania listy pliko`w z FTP!"))
        return false;
    Sections s;
    s.lst_kat = "ORDERS";
    s.lst_plik = local(plik);
    return operation(s, "list");
}

}  // namespace exchange::brewery
