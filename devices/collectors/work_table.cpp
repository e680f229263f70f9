// The collector work table TYM_KOL and its reader: the data file the collector's loader left in
// "KOLEKTOR" copied record by record (collected records "KOD:"/"TOWAR:" with their price and
// quantity, lookup records with their second code and name) into a per-process table opened
// exclusively, which the converters then read. A load that fails leaves no table behind and the
// data file where it was.
#include <exception>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/suite/schema.h"
#include "platform/suite/work_table.h"
#include "platform/term/console.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::collectors {
namespace {

constexpr long kLineChunk = 100;

const char* const kNotPossible = "Biex`a`ca operacja nie jest mox`liwa !";

void refuse(const char* first) {
    tk::kom3(Value::array({Value(first), Value(kNotPossible)}), 0, 0, 10);
}

// The n-th comma-separated field of a line (from 1), "" past the last one.
std::string field(const std::string& line, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const size_t comma = line.find(',', start);
        if (comma == std::string::npos) return {};
        start = comma + 1;
    }
    const size_t comma = line.find(',', start);
    return line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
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

bool fireadline(int handle, std::string& line, bool& ok, const Value& plik) {
    const long p = fs::fseek(handle, 0, 1);
    std::string buffer;
    const long n = std::max(fs::fread(handle, buffer, kLineChunk), 0L);
    const bool short_chunk = n < kLineChunk;
    if (short_chunk && fs::ferror() != 0) {
        if (plik.is_char())
            tk::kom3(Value("Bl`a`d odczytu pliku: " + upper_ascii(plik.str()) +
                           " bl`a`d DOSa: " + std::to_string(fs::ferror()) + ")"),
                     0, 0, 3);
        ok = false;
        return true;
    }
    buffer.resize(static_cast<size_t>(n));
    const size_t end = buffer.find_first_of("\r\n");
    line = end == std::string::npos ? buffer : buffer.substr(0, end);
    // Past the line and its end: CR LF, a lone CR or LF, or nothing for a last line without one.
    long next = p + static_cast<long>(line.size());
    if (end != std::string::npos)
        next += buffer[end] == '\r' && end + 1 < buffer.size() && buffer[end + 1] == '\n' ? 2 : 1;
    const long size = short_chunk ? p + n : fs::fseek(handle, 0, 2);
    fs::fseek(handle, next, 0);
    ok = true;
    // A line that ends exactly at the end of the file is the last one, whatever its length.
    return next >= size;
}

bool kl_pl2tym0(std::string& nazwa_bazy) {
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
        tk::kom3(Value("Bl`a`d otwarcia pliku: " + upper_ascii(name) + " (bl`a`d DOSa nr: " +
                       std::to_string(fs::ferror()) + ")"),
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
    int collected = 0;
    for (bool last = false; !last;) {
        std::string line;
        last = fireadline(h, line, ok, Value(name));
        if (!ok) break;
        if (line.empty()) continue;
        std::string kind = field(line, 1);
        const std::string trimmed = alltrim(kind);
        std::string id1 = field(line, 2), id2, nazwa;
        double cena = 0, ilosc = 0;
        if (!trimmed.empty() && std::string("KOD:|TOWAR:").find(trimmed) != std::string::npos) {
            ++collected;
            cena = val(field(line, 3));
            ilosc = val(without_crlf(field(line, 4)));
        } else {
            if (trimmed.empty()) kind = line.find(',') == 6 ? "Towar:" : "Kod:";
            id2 = field(line, 3);
            nazwa = without_crlf(field(line, 4));
        }
        tk::daj_wzorzec(Value(kind + " " + id1), Value());
        db::areas().select_area(t.number());
        if (!db::_appe_blan()) {
            failed = true;
            break;
        }
        db::put_field(t, "wyroznik", Value(kind));
        db::put_field(t, "identyf1", Value(id1));
        db::put_field(t, "identyf2", Value(id2));
        db::put_field(t, "nazwa", Value(nazwa));
        db::put_field(t, "cena", Value(cena));
        db::put_field(t, "ilosc", Value(ilosc));
        t.table().flush_record();
    }
    if (ok && !failed && collected == 0) {
        tk::kom3(Value("Brak danych z kolektora !"), 0, 0, 3);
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

}  // namespace devices::collectors
