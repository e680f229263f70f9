// The collector work table TYM_KOL and its readers: the data file the collector's loader left in
// "KOLEKTOR" copied record by record (collected records "KOD:"/"TOWAR:" with their price and
// quantity, lookup records with their codes, name, and in the second layout their warehouse
// and price) into a per-process table opened exclusively, which the converters then read. A
// load that fails leaves no table behind and the data file where it was.
//
// A damaged record is never read as data: a line of no known kind, one with too few fields, a
// number field that is no plain number (an empty price is none: 0), below zero or too wide for
// its field, a quantity written with a decimal comma, a control character in a text, a line longer
// than the 98 characters the format allows.
// The rest of the file is still read, so that the copy report names every damaged record with
// its line number and reason; then the whole file is refused: no work table, no line on the
// document, the file kept for the operator to mend.
#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/suite/schema.h"
#include "platform/text/polish.h"
#include "platform/suite/work_table.h"
#include "platform/term/console.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::collectors {
namespace {

constexpr long kLineChunk = 100;
constexpr size_t kLongestLine = 98;

std::vector<DamagedLine> g_damaged;

const char* const kNotPossible = "Biex`a`ca operacja nie jest mox`liwa !";

void refuse(const char* first) {
    tk::kom3(Value::array({Value(first), Value(kNotPossible)}), 0, 0, 10);
}

std::string without_crlf(std::string s) {
    return strtran(s, "\r\n", "");
}

}  // namespace

void erase_work_table(const std::string& nazwa_bazy) {
    fs::ferase(nazwa_bazy + ".dbf");
    fs::ferase(nazwa_bazy + std::string(db::kIndexExtension));
}

bool kl_tym0(std::string& nazwa_bazy) {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    Value& file_error = scope.declare("_file_error", Value(0));
    nazwa_bazy = fs::nazwa_procesu() + "h";
    if (db::WorkArea* old = db::areas().find("tym_kol")) db::areas().close(old->number());
    const suite::WorkTable made =
        suite::make_work_table(*suite::find_schema("TYM_KOL"), nazwa_bazy, "tym_kol");
    switch (made.step) {
        case suite::WorkTableStep::made:
            db::areas().select_area(made.area);
            return true;
        case suite::WorkTableStep::no_orders:
            refuse("Bl`a`d tworzenia indekso`w bazy tymczasowej dla kolektora.");
            break;
        default:
            file_error = Value(1);
            refuse("Bl`a`d otwarcia bazy tymczasowej dla kolektora.");
            break;
    }
    erase_work_table(nazwa_bazy);
    db::areas().select_area(selected);
    return false;
}

// Where the line end at q (a CR or LF) is followed by the next line: after CR LF, a lone CR or
// a lone LF.
long after_line_end(int handle, long q, char at_q) {
    if (at_q != '\r') return q + 1;
    fs::fseek(handle, q + 1, 0);
    std::string next;
    return fs::fread(handle, next, 1) == 1 && next[0] == '\n' ? q + 2 : q + 1;
}

bool fireadline(int handle, std::string& line, bool& ok, const Value& plik, bool* too_long) {
    const long p = fs::fseek(handle, 0, 1);
    const long size = fs::fseek(handle, 0, 2);
    fs::fseek(handle, p, 0);
    std::string buffer;
    const long n = std::max(fs::fread(handle, buffer, kLineChunk), 0L);
    if (n < kLineChunk && fs::ferror() != 0) {
        if (plik.is_char())
            tk::kom3(Value("Bl`a`d odczytu pliku: " + upper_ascii(plik.str()) +
                           " bl`a`d DOSa: " + std::to_string(fs::ferror()) + ")"),
                     0, 0, 3);
        ok = false;
        if (too_long) *too_long = false;
        return true;
    }
    buffer.resize(static_cast<size_t>(n));
    size_t end = buffer.find_first_of("\r\n");
    line = end == std::string::npos ? buffer : buffer.substr(0, end);
    long next = p + n;  // a last line without a line end
    if (end != std::string::npos) {
        next = after_line_end(handle, p + static_cast<long>(end), buffer[end]);
    } else if (n == kLineChunk) {
        // Longer than a chunk: its end further on (or the end of the file).
        for (long at = p + n;;) {
            std::string more;
            const long m = std::max(fs::fread(handle, more, kLineChunk), 0L);
            more.resize(static_cast<size_t>(m));
            end = more.find_first_of("\r\n");
            if (end != std::string::npos) {
                next = after_line_end(handle, at + static_cast<long>(end), more[end]);
                break;
            }
            at += m;
            if (m < kLineChunk) {
                next = at;
                break;
            }
        }
    }
    // The line's own length, its end left out.
    long length = next - p;
    fs::fseek(handle, next - 1, 0);
    std::string tail;
    if (length > 0 && fs::fread(handle, tail, 1) == 1 && (tail[0] == '\n' || tail[0] == '\r')) {
        --length;
        if (tail[0] == '\n' && length > 0) {
            fs::fseek(handle, next - 2, 0);
            if (fs::fread(handle, tail, 1) == 1 && tail[0] == '\r') --length;
        }
    }
    if (too_long) *too_long = length > static_cast<long>(kLongestLine);
    fs::fseek(handle, next, 0);
    ok = true;
    // A line that ends exactly at the end of the file is the last one, whatever its length.
    return next >= size;
}

void refuse_damaged_file(const std::string& shown, const std::vector<DamagedLine>& refused) {
    const std::string report = kl_rap_plik();
    const int width = 78;  // the copy report's width, whatever the screen's
    std::string body = padc(text::_p("Raport z przebiegu kopiowania towaro`w z kolektora"), width) + "\r\n" +
                       std::string(static_cast<size_t>(width), ' ') + "\r\n";
    for (const DamagedLine& d : refused)
        body += "Wiersz " + std::to_string(d.line) + " pliku pominie`ty (" + d.reason +
                "): " + d.text + "\r\n";
    const bool written = fs::write_file_atomic(report, body);
    std::string shown_report = report;
    std::replace(shown_report.begin(), shown_report.end(), '/', '\\');
    const DamagedLine& first = refused.front();
    tk::kom3(
        Value::array(
            {Value("Plik " + shown + " z kolektora jest bl`e`dny:"),
             Value("wiersz " + std::to_string(first.line) + " - " + first.reason + "."),
             Value(written ? "Odrzucone wiersze (" + std::to_string(refused.size()) +
                                 ") wymieniono w raporcie " + upper_ascii(shown_report) + "."
                           : "Nie udal`o sie` zapisac` raportu " + upper_ascii(shown_report) + "."),
             Value("Plik pozostawiono w katalogu " + std::string(kFolder) +
                   "; nie dodano z niego x`adnej pozycji.")}),
        0, 0, 3);
}

namespace {

// One record of the work table as a line gives it.
struct Record {
    std::string kind, id1, id2, cmag, nazwa;
    double cena = 0, ilosc = 0;
    bool collected = false;
};

// A number as the collectors write it: blanks around, an optional sign, digits with at most one
// decimal point, at least one digit. Anything else is no number.
bool plain_number(const std::string& raw, double& out) {
    std::string t = alltrim(raw);
    // The plus is the collectors' own; the decimal's reader takes only a minus.
    if (!t.empty() && t[0] == '+') {
        t.erase(0, 1);
        if (!t.empty() && t[0] == '-') return false;
    }
    return parse_plain_decimal(t, out);
}

std::vector<std::string> fields_of(const std::string& line) {
    return collector_fields(line);
}

}  // namespace

std::vector<std::string> collector_fields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        out.push_back(
            line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

std::string collected_quantity(const std::vector<std::string>& f, size_t at, double& ilosc) {
    if (at >= f.size() || !plain_number(without_crlf(f[at]), ilosc))
        return "ilos`c` nie jest liczba`";
    if (at + 1 < f.size()) {
        const std::string rest = alltrim(without_crlf(f[at + 1]));
        if (!rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            }))
            return "ilos`c` z przecinkiem dziesie`tnym";
    }
    return {};
}

namespace {

// The kind of a lookup record: its first field, or for a blank one "Towar:" when the line's
// first comma is its 7th character and "Kod:" otherwise. "" for no kind the collectors write.
std::string lookup_kind(const std::string& line, const std::string& first) {
    if (alltrim(first).empty()) return line.find(',') == 6 ? "Towar:" : "Kod:";
    const std::string t = alltrim(first);
    return t == "Kod:" || t == "Towar:" ? first : std::string();
}

// The warehouse field of a second-layout lookup record: its number right-aligned in three
// characters, blank when empty; false when it holds something else.
bool warehouse_field(const std::string& raw, std::string& cmag) {
    if (alltrim(raw).empty()) {
        cmag.clear();
        return true;
    }
    double mag = 0;
    if (!plain_number(raw, mag) || mag < 0 || mag > 999 || mag != static_cast<int>(mag))
        return false;
    cmag = str(mag, 3, 0);
    return true;
}

// A line parsed into r; "" when it is sound, else why it is damaged. second: the layout of the
// applications above 5 (lookup records with warehouse and price).
std::string parse_line(const std::string& line, bool second, Record& r) {
    const std::vector<std::string> f = fields_of(line);
    const std::string first = alltrim(f[0]);
    if (first == "KOD:" || first == "TOWAR:") {
        if (f.size() < 4) return "za mal`o pol`";
        r.collected = true;
        r.kind = f[0];
        r.id1 = f[1];
        // An empty price is no price: 0, and the item goes to the price choice.
        if (!alltrim(f[2]).empty() && !plain_number(f[2], r.cena))
            return "cena lub ilos`c` nie jest liczba`";
        if (std::string why = collected_quantity(f, 3, r.ilosc); !why.empty())
            return why == "ilos`c` nie jest liczba`" ? "cena lub ilos`c` nie jest liczba`" : why;
        return {};
    }
    r.kind = lookup_kind(line, f[0]);
    if (r.kind.empty()) return "nieznany rodzaj rekordu";
    r.id1 = f.size() > 1 ? f[1] : std::string();
    if (!second) {
        if (f.size() < 4) return "za mal`o pol`";
        r.id2 = f[2];
        r.nazwa = without_crlf(f[3]);
        return {};
    }
    const bool kod = alltrim(r.kind) == "Kod:";
    if (f.size() < 4) return "za mal`o pol`";
    const std::string price = f.size() > 4 ? without_crlf(f[4]) : std::string();
    if (!alltrim(price).empty() && !plain_number(price, r.cena)) return "cena nie jest liczba`";
    if (kod) {
        r.id2 = f[2];
        if (!warehouse_field(f[3], r.cmag)) return "magazyn nie jest liczba`";
    } else {
        if (!warehouse_field(f[2], r.cmag)) return "magazyn nie jest liczba`";
        r.nazwa = without_crlf(f[3]);
    }
    return {};
}

// A line a sound record gives is stored whole: no control character in its texts, no number
// wider than its field. "" when it is, else why not.
std::string storable(db::WorkArea& t, const Record& r) {
    for (const std::string* text : {&r.kind, &r.id1, &r.id2, &r.cmag, &r.nazwa})
        for (char c : *text)
            if (static_cast<unsigned char>(c) < 32 || c == 127) return "znak steruja`cy w polu";
    // A code cut to the width of its field would name other goods, whose code or barcode is
    // its first characters.
    for (const auto& [field, code] : {std::pair{"identyf1", &r.id1}, {"identyf2", &r.id2}})
        if (const int width = db::field_width(t, field);
            rtrim(*code).size() > static_cast<size_t>(width))
            return "kod dl`ux`szy nix` " + std::to_string(width) + " znako`w";
    // A count or a price below zero is no collector's reading.
    if (r.cena < 0) return "cena ujemna";
    if (r.ilosc < 0) return "ilos`c` ujemna";
    if (!db::number_fits(t, "cena", r.cena)) return "cena spoza zakresu";
    if (!db::number_fits(t, "ilosc", r.ilosc)) return "ilos`c` spoza zakresu";
    return {};
}

bool load(std::string& nazwa_bazy, bool second) {
    g_damaged.clear();
    tk::WindowGuard note(tk::kom4(Value("kopiowanie danych do bazy tymczasowej...")));
    const int row = term::maxrow() - 1;
    const std::string saved_row = term::savescreen(row, 0, row, std::max(0, term::maxcol() - 19));
    struct RowBack {
        int row;
        const std::string& saved;
        ~RowBack() { term::restscreen(row, 0, row, std::max(0, term::maxcol() - 19), saved); }
    } row_back{row, saved_row};
    const std::string name = kl_plik(3, 1);
    const std::string path = std::string(kFolder) + "/" + name;
    const int h = name.empty() ? -1 : fs::fopen(path, fs::FO_READ);
    if (h < 0) {
        tk::kom3(Value("Bl`a`d otwarcia pliku: " + upper_ascii(name) +
                       " (bl`a`d DOSa nr: " + std::to_string(fs::ferror()) + ")"),
                 0, 0, 3);
        return false;
    }
    fs::HandleCloser close{h};
    const long size = fs::fseek(h, 0, 2);
    fs::fseek(h, 0, 0);
    if (size <= 0) {
        tk::kom3(Value("Brak danych w pliku: " + upper_ascii(name) + "!"), 0, 0, 3);
        return false;
    }
    if (!kl_tym0(nazwa_bazy)) return false;
    db::WorkArea& t = *db::areas().find("tym_kol");
    bool ok = true, failed = false;
    int collected = 0, number = 0;
    for (bool last = false; !last;) {
        std::string line;
        bool too_long = false;
        last = fireadline(h, line, ok, Value(name), &too_long);
        if (!ok) break;
        ++number;
        if (line.empty()) continue;
        Record r;
        std::string why = too_long ? std::string("wiersz dl`ux`szy nix` 98 znako`w")
                                   : parse_line(line, second, r);
        if (why.empty()) why = storable(t, r);
        if (!why.empty()) {
            g_damaged.push_back({number, line, why});
            continue;
        }
        if (r.collected) ++collected;
        tk::daj_wzorzec(Value(r.kind + " " + r.id1), Value());
        db::areas().select_area(t.number());
        if (!db::_appe_blan()) {
            failed = true;
            break;
        }
        db::put_field(t, "wyroznik", Value(r.kind));
        db::put_field(t, "identyf1", Value(r.id1));
        db::put_field(t, "identyf2", Value(r.id2));
        db::put_field(t, "cmag", Value(r.cmag));
        db::put_field(t, "nazwa", Value(r.nazwa));
        db::put_field(t, "cena", Value(r.cena));
        db::put_field(t, "ilosc", Value(r.ilosc));
        t.table().flush_record();
    }
    if (ok && !failed && collected == 0) {
        tk::kom3(Value("Brak danych z kolektora !"), 0, 0, 3);
        failed = true;
    }
    // A damaged record refuses the whole file: a document never gets only the sound part of
    // a count whose file goes once the document is saved.
    if (ok && !failed && !g_damaged.empty()) {
        refuse_damaged_file(upper_ascii(name), g_damaged);
        failed = true;
    }
    if (!ok || failed) {
        db::areas().close(t.number());
        erase_work_table(nazwa_bazy);
        return false;
    }
    t.go_top();
    return true;
}

}  // namespace

bool kl_pl2tym0(std::string& nazwa_bazy) {
    return load(nazwa_bazy, false);
}

bool kl_pl2tym1(std::string& nazwa_bazy) {
    return load(nazwa_bazy, true);
}

}  // namespace devices::collectors
