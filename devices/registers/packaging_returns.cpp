// The packaging returns of a cash register: the family's link run a second time with the
// packaging operation, which writes the returns the register took into a file of the fiscal
// folder, and that file read back record by record (the PLU, quantity and value of each) for the
// packaging work table of the document made from the register's sales.
//
// A returns file is read whole or not at all: a record of another form, or a remainder after the
// last record that is no record (a file cut while it was written), makes the reader report the
// file damaged, and the caller then keeps none of it.
#include <cctype>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "devices/registers/exchange.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/fs/raport.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

constexpr int kReturnsLog = 8526;

db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}

std::string kind_code() {
    db::WorkArea* slo = area("fisk_slo");
    return slo ? db::field_text(*slo, "kodslo") : "";
}

// The most digits a register writes a number of (a double holds them exactly).
constexpr int kMostDigits = 15;

// A number as the registers write it: blanks around, an optional minus, digits with at most
// one point. `too_long` tells one of more digits than a register writes.
bool numeric(const std::string& t, bool* too_long = nullptr) {
    const std::string s = alltrim(t);
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    bool digit = false, point = false;
    int digits = 0;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            digit = true;
            if (++digits > kMostDigits) {
                if (too_long) *too_long = true;
                return false;
            }
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// The record is one of the layout's: its fields there and its numbers numbers (`too_long`: a
// number of more digits than a register writes).
bool well_formed(ReturnsLayout layout, const std::string& r, bool& too_long) {
    const auto numeric = [&too_long](const std::string& t) {
        return ::devices::numeric(t, &too_long);
    };
    if (layout == ReturnsLayout::sys600) {
        const size_t dollar = r.find('$');
        if (dollar == std::string::npos) return false;
        std::string rest = r.substr(dollar + 1);
        if (!rest.empty() && rest.back() == ';') rest.pop_back();
        const size_t t1 = rest.find('\t');
        const size_t t2 = t1 == std::string::npos ? t1 : rest.find('\t', t1 + 1);
        if (t2 == std::string::npos) return false;
        return numeric(rest.substr(0, t1)) && numeric(rest.substr(t1 + 1, t2 - t1 - 1)) &&
               numeric(rest.substr(t2 + 1));
    }
    if (r.empty() || r[0] != '"') return false;
    bool unclosed = false;
    const std::vector<std::string> f = quoted(r, &unclosed);
    if (unclosed) return false;  // no record of the layout
    auto num = [&](size_t n) { return n <= f.size() && numeric(f[n - 1]); };
    switch (layout) {
        case ReturnsLayout::novitus:
            return f.size() >= 6 && num(1) && num(5) && num(6);
        case ReturnsLayout::posnet_dll:
            return f.size() >= 9 && num(1) && num(5) && num(6) && num(8) && num(9);
        case ReturnsLayout::posnet_link:
            return f.size() >= 4 && num(2) && num(3) && num(4);
        default:
            return false;
    }
}

}  // namespace

ReturnsLayout returns_layout() {
    db::WorkArea* urz = area("fisk_urz");
    db::WorkArea* slo = area("fisk_slo");
    if (!urz || !slo) return ReturnsLayout::none;
    switch (family_of(db::field_text(*slo, "kodslo"))) {
        case Family::sys600:
            return ReturnsLayout::sys600;
        case Family::novitus:
            return ReturnsLayout::novitus;
        case Family::posnet:
            return czy_posdll(db::field_text(*urz, "eprom")) ? ReturnsLayout::posnet_dll
                                                             : ReturnsLayout::posnet_link;
        default:
            return ReturnsLayout::none;
    }
}

std::string returns_file_name(bool test_names) {
    const ReturnsLayout layout = returns_layout();
    if (layout == ReturnsLayout::none) return "";
    if (test_names && fs::file("DEBUG")) {
        if (layout == ReturnsLayout::sys600) return "opak.s60";
        if (layout == ReturnsLayout::novitus) return "opak.nvs";
        return "opak.psn";
    }
    return file_ok(kind_code(), true);
}

ReturnsFile::ReturnsFile(const std::string& path) : kod_(kind_code()), layout_(returns_layout()) {
    if (layout_ == ReturnsLayout::none) return;
    handle_ = fs::fopen(path, fs::FO_READ);
    if (handle_ < 0) return;
    size_ = fs::fseek(handle_, 0, 2);
    fs::fseek(handle_, 0, 0);
}

ReturnsFile::~ReturnsFile() {
    if (handle_ >= 0) fs::fclose(handle_);
}

int ReturnsFile::total() const {
    if (handle_ < 0) return 0;
    if (layout_ == ReturnsLayout::sys600) return static_cast<int>(size_ / 33);
    const long at = fs::fseek(handle_, 0, 1);
    const int n = f_l_linii(handle_, kod_);
    fs::fseek(handle_, at, 0);
    return n;
}

bool ReturnsFile::next(ReturnRecord& r) {
    if (handle_ < 0 || ended_) return false;
    const long ile = layout_ == ReturnsLayout::sys600 ? 33 : 70;
    const long before = fs::fseek(handle_, 0, 1);
    std::string line;
    bool got = true;
    if (read_one_) {
        std::string crlf;
        got = fs::fread(handle_, crlf, 2) == 2 && crlf == "\r\n";
    }
    const long start = fs::fseek(handle_, 0, 1);
    if (got && !freadline(handle_, kod_, ile, line)) {
        fs::fseek(handle_, start, 0);
        got = false;
    }
    bool too_long = false;
    if (got && !well_formed(layout_, line, too_long)) {
        // A blank line is no record: the records ended before it, and what follows it is
        // looked at below as whatever follows the last record is.
        if (!alltrim(line).empty()) {
            damaged_ = true;
            damage_ = too_long ? "liczba dl`ux`sza nix` " + std::to_string(kMostDigits) + " cyfr"
                               : "zapis innej postaci nix` rekord kasy";
        }
        got = false;
    }
    if (!got) {
        ended_ = true;
        if (!damaged_) {
            // What follows the last record must be no record at all: blank lines, or for
            // SYSTEM 600/ALFA the register's header lines, which carry no "$".
            fs::fseek(handle_, read_one_ ? before : 0, 0);
            std::string rest, chunk;
            while (fs::fread(handle_, chunk, 4096) > 0) rest += chunk;
            // The end-of-file byte some programs close a text file with is no part of it.
            while (!rest.empty() && rest.back() == '\x1A') rest.pop_back();
            const std::string bare = alltrim(strtran(strtran(rest, "\r", ""), "\n", ""));
            damaged_ = layout_ == ReturnsLayout::sys600 ? bare.find('$') != std::string::npos
                                                        : !bare.empty();
            if (damaged_) damage_ = "zapis urwany lub innej postaci nix` rekord kasy";
        }
        return false;
    }
    read_one_ = true;
    ++records_;
    r = ReturnRecord{};
    dajwar_odb(line, kod_, static_cast<int>(ile), r.wartosc, r.ilosc, r.plu,
               Value(family_of(kod_) == Family::posnet));
    return true;
}

bool odb_opakow(const Value& haslo_v) {
    db::WorkArea* urz = area("fisk_urz");
    db::WorkArea* slo = area("fisk_slo");
    if (!urz || !slo) {
        tk::kom3(Value("Zamknie`te bazy fiskalne !"), 0, 0, 3);
        return false;
    }
    std::string program = alltrim(db::field_text(*slo, "komunik"));
    tk::WindowGuard note(tk::kom4(Value("odbio`r zwroto`w opakowan` ...")));
    const std::string kod = db::field_text(*slo, "kodslo");
    const std::string file = file_ok(kod, true);
    const std::string haslo = haslo_v.is_char() ? haslo_v.str() : "";
    if (file.empty()) {
        tk::kom3(Value("Brak pliku pomocniczego dla odbioru zwroto`w opakowan`."), 0, 0, 3);
        return false;
    }
    if (family_of(kod) == Family::posnet && czy_posdll(db::field_text(*urz, "eprom"))) {
        if (!spr_posnew_prog()) return false;
        program = "posnnew.exe";
    }
    if (program.empty() || !fs::file("fisk\\" + program)) {
        note.close();
        tk::kom3(Value::array({Value("Nie znaleziono programu komunikacyjnego"),
                               Value("do odbioru zwroto`w opakowan` z kasy !")}),
                 0, 0, 3);
        fs::raport(kReturnsLog, "Nie znaleziono link'a kasy fiskalnej.");
        return false;
    }
    bool ok = true;
    if (!fs::file("DEBUG")) {
        ok = run_link(program + getprogline(kod, file, "9", 0, Value(haslo), Value(), 1));
        if (ok) {
            ok = !err_link();
            if (ok && memvar::num("p_query") > 2)
                tk::kom3(Value("Uruchomienie odbioru zwroto`w opakowan` przebiegl`o poprawnie !"),
                         0, 0, 3);
            fs::raport(kReturnsLog, "Uruchomienie link'a - OK.");
            if (!ok) fs::raport(kReturnsLog, "Blad podczas dzialania.");
        } else {
            fs::raport(kReturnsLog, "Uruchomienie link'a - FAIL.");
        }
    }
    if (!ok) fs::e_filedelete("FISK\\" + file);
    return ok;
}

}  // namespace devices
