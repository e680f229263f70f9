// The day's sales of a cash register read through its link program into the lines of one sales
// document: the read file turned into lines of the document work table, each line given its goods
// card by the PLU, the sales document driver opened on them, and the register zeroed once the
// document is saved. From the document's commit until the zeroing the reading is noted (below),
// so that a station dying in between neither sells the register's sales twice nor loses them.
//
// A read is never stored twice: the read file leaves the fiscal folder (kept aside as
// "<name>.bak") as soon as its lines are in the work table, before the document is opened, so
// a station that dies while or after the document is saved leaves no read to be offered again.
// The document itself is all or nothing: the driver's save goes through the journal.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "devices/registers/exchange.h"
#include "fiscal/devices.h"
#include "fiscal/config/config.h"
#include "fiscal/fiscal.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"

using namespace platform;

namespace devices {
namespace {

constexpr int kSalesLog = 8520;
constexpr int kZeroMenuLog = 8521;

db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}

// The family's link program text, as the read of sales starts it.
std::string sales_link(db::WorkArea& urz, db::WorkArea& slo) {
    const std::string kod = db::field_text(urz, "kodslo");
    const Family f = family_of(kod);
    if (f == Family::novitus && db::field_num(urz, "ret") == 1)
        return "runapp.exe \"QLM LUMA WERKLAN - Novitus\" NOVIBEZP.EXE";
    if (f == Family::datecs && db::field_num(urz, "sysop") > 1) return "datecs.exe";
    if (f == Family::posnet && czy_posdll(db::field_text(urz, "eprom"))) return "posnnew.exe";
    return alltrim(db::field_text(slo, "komunik"));
}

const char* test_file(Family f) {
    switch (f) {
        case Family::ps2000:
            return "read.ps2";
        case Family::entry:
            return "read.ibm";
        case Family::sharp:
            return "read.shp";
        case Family::datecs:
            return "read.dts";
        case Family::posnet:
            return "read.psn";
        case Family::novitus:
            return "read.nvs";
        case Family::sys600:
            return "read.s60";
        case Family::none:
            break;
    }
    return "";
}

// Whether an earlier read left in FISK is used; asked until an answer decides.
bool use_earlier_read() {
    for (;;) {
        if (tk::decyzja(
                true, Value("Czy utworzyc` dokument na podstawie ostatniego odbioru z kasy?"), 0, 0,
                Value::array({Value("Odnaleziono zbio`r odczytany z kasy."),
                              Value("Najprawdopodobniej ostatni odbio`r sprzedax`y "
                                    "zostal` wykonany niepoprawnie!")})))
            return true;
        if (tk::decyzja(false, Value("Czy odebrac` sprzedax` z kasy?"), 0, 0,
                        Value::array({Value("Kolejny odbio`r z kasy zniszczy informacje` "
                                            "zawarta` w znalezionym zbiorze!")})))
            return false;
    }
}

// One record of the read as lines of TYMCZAS (a quantity whose unit price does not give the
// value back is split: one unit carrying the rest, then the others, valued at what is left of
// the value read, so that the two give it back also for a quantity with decimals); false when a
// line could not be added.
bool add_lines(db::WorkArea& t, Family f, double wartosc, double ilosc, const std::string& plu) {
    db::AreaGuard g(t.number());
    if (!db::_appe_blan()) return false;
    const std::string text = f == Family::novitus  ? padl(alltrim(plu), 20)
                             : f == Family::datecs ? space(6) + plu
                                                   : space(7) + plu;
    double qty = ilosc, value = wartosc;
    const double p = e_round(wartosc / ilosc, 2);
    if (ilosc > 1 && e_round(p * ilosc, 2) != wartosc) {
        const double first_value = e_round(p + (wartosc - p * ilosc), 2);
        db::put_field(t, "plu_z_kas", Value(text));
        db::put_field(t, "ilosc", Value(1.0));
        db::put_field(t, "wart_brut", Value(first_value));
        t.table().flush_record();
        const uint32_t first = t.recno();
        if (!db::_appe_blan()) {
            t.go_to(first);
            t.table().set_deleted(true);
            t.table().flush_record();
            return false;
        }
        qty = ilosc - 1;
        value = e_round(wartosc - first_value, 2);
    }
    db::put_field(t, "il_z_kas", Value(ilosc));
    db::put_field(t, "wart_z_kas", Value(wartosc));
    db::put_field(t, "plu_z_kas", Value(text));
    db::put_field(t, "ilosc", Value(qty));
    db::put_field(t, "wart_brut", Value(value));
    t.table().flush_record();
    db::_db_unlock(0);
    return true;
}

// ---- A reading saved but not zeroed ----------------------------------------------------------
//
// From just before its document's commit until the register is zeroed, a reading is noted in
// the fiscal folder under this station's number and the register's code: the document it
// becomes (its reference and entry time) and the fingerprint of the sales records read; the
// zeroing adds its mark before it runs the link. A station that dies in between leaves the
// note, and its next reading of that register judges it before a document is made: the
// document standing and the register holding the same sales, the zeroing is finished and no
// second document made; the zeroing begun and the register holding other sales, the note is
// stale; the document not standing (the start-up took the save back), the sales are read into
// a document again. Notes of other stations are never acted on.

// The fingerprint of the sales records of the last read converted (their length and a 64-bit
// FNV-1a, in hexadecimal).
std::string g_read_fingerprint;
// The register whose reading's document is being saved ("" when none).
std::string g_saving_for;

std::string fingerprint(const std::vector<std::string>& records) {
    uint64_t h = 14695981039346656037ull;
    size_t length = 0;
    for (const std::string& r : records) {
        for (unsigned char c : r + "\n") h = (h ^ c) * 1099511628211ull;
        length += r.size() + 1;
    }
    static const char* const digits = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) hex[static_cast<size_t>(i)] = digits[h & 15];
    return std::to_string(length) + ":" + hex;
}

std::string station_text() {
    return strzero(fs::station_nr(), 2);
}

// "fisk\zer" + station + "_" + register code (blanks as "_") + ".dok".
std::string zeroing_note(const std::string& kodurz) {
    std::string code = padl(alltrim(kodurz), 3);
    std::replace(code.begin(), code.end(), ' ', '_');
    return "fisk\\zer" + station_text() + "_" + code + ".dok";
}

struct ZeroingNote {
    std::string odnosnik, czas, fingerprint;
    bool zeroing = false;  // the zeroing had begun
};

// This station's note of the register; false when there is none (or it is not this station's).
bool read_zeroing_note(const std::string& kodurz, ZeroingNote& note) {
    const std::string path = zeroing_note(kodurz);
    std::string body;
    if (!fs::file(path) || !fs::readfile(path, body)) return false;
    std::vector<std::string> f;
    for (size_t start = 0; start < body.size();) {
        const size_t end = body.find("\r\n", start);
        f.push_back(body.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? body.size() : end + 2;
    }
    if (f.size() < 4 || f[0] != station_text()) return false;
    note.odnosnik = f[1];
    note.czas = f[2];
    note.fingerprint = f[3];
    note.zeroing = f.size() >= 5 && f[4] == "zerowanie";
    return true;
}

bool write_zeroing_note(const std::string& kodurz, const ZeroingNote& note) {
    const std::string body = station_text() + "\r\n" + note.odnosnik + "\r\n" + note.czas + "\r\n" +
                             note.fingerprint + "\r\n" + (note.zeroing ? "zerowanie\r\n" : "");
    return fs::write_file_atomic(zeroing_note(kodurz), body);
}

// The document the note names, as "kind number", when it stands; "" otherwise.
std::string noted_document(const ZeroingNote& note) {
    if (!db::_open_set("NAGLOWEK", "S")) return {};
    struct Close {
        ~Close() { db::_close_set("NAGLOWEK"); }
    } close;
    db::WorkArea* n = area("naglowek");
    if (!n) return {};
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (!n->seek(Value(suite::przeds() + suite::zaklad() + padl(note.odnosnik, 6))) ||
        db::field_text(*n, "czas") != note.czas)
        return {};
    return alltrim(db::field_text(*n, "dokument")) + " " + alltrim(db::field_text(*n, "nr_dowodu"));
}

// The register's zeroing, as the reading's end runs it: Datecs registers are zeroed by their
// own report, the others through zerops2.
void zero_after_reading(const std::string& kodurz, const std::string& kodslo) {
    if (fiscal::k_datecs(Value(kodslo)))
        fs::e_filedelete(zeroing_note(kodurz));
    else
        zerops2(false, kodurz);
}

enum class Earlier { none, finished, refused };

// This station's note of the register judged before the lines read become a document.
Earlier judge_earlier_reading(const std::string& kodurz) {
    ZeroingNote note;
    if (!read_zeroing_note(kodurz, note)) return Earlier::none;
    const std::string dok = noted_document(note);
    if (dok.empty()) {
        // A complete journal still left may yet give the document: nothing is read until the
        // next start has completed it.
        const std::vector<int> j = stock::spr_pl_tra(Value(suite::przeds()));
        if (j.at(0) == 1 || j.at(2) == 1 || j.at(4) == 1) {
            tk::kom3(Value::array({Value("Poprzedni odbio`r sprzedax`y z kasy nie zostal` "
                                         "zapisany w cal`os`ci."),
                                   Value("Uruchom program ponownie przed kolejnym odbiorem."),
                                   Value("Nie utworzono dokumentu sprzedax`y.")}),
                     0, 0, 3);
            return Earlier::refused;
        }
        fs::e_filedelete(zeroing_note(kodurz));
        return Earlier::none;
    }
    if (note.fingerprint != g_read_fingerprint) {
        if (note.zeroing) {  // zeroed since: the register holds new sales
            fs::e_filedelete(zeroing_note(kodurz));
            return Earlier::none;
        }
        tk::kom3(Value::array({Value("Sprzedax` odebrana z kasy zostal`a jux` zapisana na "
                                     "dokument " +
                                     dok + ","),
                               Value("lecz kasa nie zostal`a wyzerowana, a odczytana teraz "
                                     "sprzedax` jest inna."),
                               Value("Nie utworzono dokumentu sprzedax`y.")}),
                 0, 0, 3);
        fs::raport(kSalesLog, "Sprzedaz zapisana, kasa nie wyzerowana.");
        return Earlier::refused;
    }
    tk::kom3(Value::array({Value("Sprzedax` odebrana z kasy zostal`a jux` zapisana na dokument " +
                                 dok + "."),
                           Value("Nie utworzono drugiego dokumentu; kasa zostanie wyzerowana.")}),
             0, 0, 3);
    fs::raport(kSalesLog, "Sprzedaz zapisana wczesniej - zerowanie.");
    return Earlier::finished;
}

// ---- The whole sales file checked before a line is made --------------------------------------
//
// A sales file is refused whole, naming its line, when any part of it is not what its family
// writes: lines not ended by CR LF (a lone CR or LF), a record of the wrong form, a number that
// is not plain digits (an exponent, letters among the digits) or too long for a value, bytes
// that are no text. The last record may lack its CR LF; nothing may follow it.

struct FileFault {
    size_t line = 0;
    std::string why;
};

bool digits_only(std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// A whole number as registers write values and quantities: blanks around, a minus, digits.
bool plain_integer(std::string_view t, size_t max_digits = 15) {
    const std::string a = alltrim(std::string(t));
    std::string_view d = a;
    if (!d.empty() && d[0] == '-') d.remove_prefix(1);
    return digits_only(d) && d.size() <= max_digits;
}

// A decimal quantity: a whole number with at most one point and digits after it.
bool plain_decimal(std::string_view t) {
    const std::string a = alltrim(std::string(t));
    const size_t point = a.find('.');
    if (point == std::string::npos) return plain_integer(a, 12);
    return plain_integer(a.substr(0, point), 12) && digits_only(a.substr(point + 1)) &&
           a.size() - point - 1 <= 6;
}

bool is_text(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 || c == '\t';
    });
}

// Why a record of the family is not sound ("" when it is). n: the width of a PS2000 quantity.
std::string record_fault(Family f, const std::string& r, int n) {
    switch (f) {
        case Family::ps2000: {
            if (r.size() != static_cast<size_t>(25 + n)) return "rekord innej dl`ugos`ci";
            if (!digits_only(r.substr(0, 13))) return "PLU nie jest liczba`";
            const bool six = n == 6;
            if (!plain_integer(r.substr(14, six ? 6 : 8)) ||
                !plain_integer(r.substr(six ? 21 : 23, 10)))
                return "ilos`c` lub wartos`c` nie jest liczba`";
            return {};
        }
        case Family::entry: {
            size_t p = 0;
            const std::string c = tagged_text(r, 'C', p), v = tagged_text(r, 'V', p),
                              q = tagged_text(r, 'Q', p);
            if (!digits_only(c) || c.size() > 13) return "PLU nie jest liczba`";
            if (!plain_integer(v) || !plain_decimal(q))
                return "ilos`c` lub wartos`c` nie jest liczba`";
            return {};
        }
        case Family::sys600: {
            // The ";" that may close the record is no part of its value.
            std::string body = r.substr(1);
            if (!body.empty() && body.back() == ';') body.pop_back();
            const std::vector<std::string> fields = split_at(body, '\t');
            if (fields.size() != 3) return "rekord innej budowy";
            if (!digits_only(fields[0]) || fields[0].size() > 13) return "PLU nie jest liczba`";
            if (!plain_decimal(fields[1]) || !plain_integer(fields[2]))
                return "ilos`c` lub wartos`c` nie jest liczba`";
            return {};
        }
        case Family::sharp: {
            const std::vector<std::string> fields = split_at(r, ',');
            if (fields.size() < 5 || r.rfind("PLU", 0) != 0) return "rekord innej budowy";
            const std::string plu = fields[0].substr(3);
            if (!digits_only(plu) || plu.size() > 13) return "PLU nie jest liczba`";
            const size_t k = fields.size();
            if (!plain_decimal(fields[k - 4]) || !plain_decimal(fields[k - 3]))
                return "ilos`c` lub wartos`c` nie jest liczba`";
            return {};
        }
        case Family::datecs: {
            if (r.size() < 77) return "rekord innej dl`ugos`ci";
            if (!digits_only(r.substr(1, 14))) return "PLU nie jest liczba`";
            if (!plain_integer(r.substr(52, 12)) || !plain_integer(r.substr(65, 12)))
                return "ilos`c` lub wartos`c` nie jest liczba`";
            return {};
        }
        case Family::posnet:
        case Family::novitus: {
            bool unclosed = false;
            const std::vector<std::string> fields = quoted(r, &unclosed);
            if (unclosed || fields.size() < 6 || r[0] != '"') return "rekord innej budowy";
            if (!digits_only(fields[0]) || fields[0].size() > 13) return "PLU nie jest liczba`";
            if (!plain_integer(fields[4]) || !plain_integer(fields[5]))
                return "ilos`c` lub wartos`c` nie jest liczba`";
            return {};
        }
        case Family::none:
            break;
    }
    return "nieznany rodzaj kasy";
}

// The records of a sales file, or the fault of the first line that is not sound.
std::optional<FileFault> sales_records(const std::string& data, Family f, int n,
                                       std::vector<std::string>& records) {
    records.clear();
    size_t start = 0, number = 0;
    while (start < data.size()) {
        ++number;
        const size_t crlf = data.find("\r\n", start);
        const size_t end = crlf == std::string::npos ? data.size() : crlf;
        const std::string line = data.substr(start, end - start);
        start = crlf == std::string::npos ? data.size() : crlf + 2;
        if (line.find_first_of("\r\n") != std::string::npos)
            return FileFault{number, "wiersz niezakon`czony znakami CR LF"};
        if (!is_text(line)) return FileFault{number, "znaki spoza tekstu"};
        // The record of a family with markers starts at its marker; other lines are no records.
        std::string record = line;
        if (f == Family::entry) {
            const size_t at = line.find("@B");
            if (at == std::string::npos) continue;
            record = line.substr(at >= 5 ? at - 5 : 0);
        } else if (f == Family::sys600 || f == Family::datecs) {
            const size_t at = line.find('$');
            if (at == std::string::npos) continue;
            record = line.substr(at);
        } else if (line.empty()) {
            return FileFault{number, "pusty wiersz"};
        }
        if (std::string why = record_fault(f, record, n); !why.empty())
            return FileFault{number, why};
        records.push_back(record);
    }
    return std::nullopt;
}

// Whether the packaging returns are taken from the register in this read (sp_odb_op 3 always,
// 2 when the operator agrees).
bool take_packaging() {
    const double mode = memvar::num("sp_odb_op");
    return mode == 3 ||
           (mode == 2 && tk::decyzja(true, Value("Odebrac` opakowania z kasy ?"), 0, 0));
}

// The read file converted into lines of TYMCZAS; false (after its message) when it holds no
// sale, cannot be opened, a line cannot be added or the operator stopped it.
bool convert(const std::string& path, const std::string& kod, const std::string& eprom) {
    db::WorkArea* t = area("tymczas");
    const Family f = family_of(kod);
    const int h = fs::fopen(path, fs::FO_READ);
    if (!t || h < 0) {
        if (h >= 0) fs::fclose(h);
        tk::kom3(Value("Bl`a`d otwarcia zbioru pomocniczego !"), 0, 0, 3);
        return false;
    }
    tk::WindowGuard note(tk::kom4(Value("konwersja danych odebranych z kasy fiskalnej ...")));
    tk::StatlineGuard help("Esc-Przerwanie");
    const int n = alltrim(eprom) == "1.7" ? 6 : 8;
    tk::WindowGuard bar(tk::initprogres());
    bool ok = true;
    if (spfis_zero(h, kod)) {
        if (f == Family::sys600 || f == Family::novitus || f == Family::posnet)
            packaging::del_opaki();
        tk::kom3(Value("Kasa nie zarejestrowal`a x`adnej sprzedax`y !"), 0, 0, 3);
        ok = false;
    }
    fs::fclose(h);
    // The whole file is checked before the first line is made.
    g_read_fingerprint.clear();
    std::vector<std::string> records;
    std::string data;
    if (ok) {
        std::optional<FileFault> fault;
        if (!fs::readfile(path, data))
            fault = FileFault{0, "nie mox`na odczytac` pliku"};
        else
            fault = sales_records(data, f, n, records);
        if (!fault) g_read_fingerprint = fingerprint(records);
        if (fault) {
            const std::string name = upper_ascii(path.substr(path.find_last_of("\\/") + 1));
            tk::kom3(Value::array({Value("Zbio`r odczytany z kasy jest uszkodzony !"),
                                   Value("Plik " + name + ", wiersz " +
                                         std::to_string(fault->line) + ": " + fault->why + "."),
                                   Value("Nie utworzono dokumentu sprzedax`y.")}),
                     0, 0, 3);
            fs::raport(kSalesLog, "Uszkodzony zbior odczytany z kasy.");
            ok = false;
        }
    }
    // A file of no record at all (line ends only, or no line with its marker) is no sale: said,
    // never an empty document.
    if (ok && records.empty()) {
        tk::kom3(Value("Kasa nie zarejestrowal`a x`adnej sprzedax`y !"), 0, 0, 3);
        ok = false;
    }
    double done = 0;
    for (const std::string& line : records) {
        if (!ok) break;
        double value = 0, qty = 0;
        std::string plu;
        dajwar_odb(line, kod, n, value, qty, plu);
        if (qty != 0 && !add_lines(*t, f, value, qty, plu)) ok = false;
        tk::goprogres(++done, static_cast<double>(records.size()));
        if (tk::przerwanie()) ok = false;
    }
    tk::goprogres(1, 1);
    if (!ok) {
        db::AreaGuard g(t->number());
        for (t->go_top(); !t->eof(); t->skip(1)) {
            t->table().set_deleted(true);
            t->table().flush_record();
        }
    }
    return ok;
}

}  // namespace

int f_l_linii(int handle, const std::string& kod) {
    const Family f = family_of(kod);
    const long ile = f == Family::posnet || f == Family::novitus ? 70 : 33;
    fs::fseek(handle, 0, 0);
    int count = 0;
    bool read_one = false;
    for (;;) {
        if (read_one) {
            std::string crlf;
            if (fs::fread(handle, crlf, 2) != 2 || crlf != "\r\n") break;
        }
        std::string line;
        if (!freadline(handle, kod, ile, line)) break;
        read_one = true;
        ++count;
    }
    fs::fseek(handle, 0, 0);
    return count;
}

bool readps2() {
    db::WorkArea* urz = area("fisk_urz");
    db::WorkArea* slo = area("fisk_slo");
    if (!urz || !slo) {
        tk::kom3(Value("Zamknie`te bazy fiskalne !"), 0, 0, 3);
        return false;
    }
    const std::string kod = db::field_text(*urz, "kodslo");
    bool kind_found = false;
    for (slo->go_top(); !slo->eof(); slo->skip(1))
        if (db::field_text(*slo, "kodslo") == kod) {
            kind_found = true;
            break;
        }
    if (!kind_found) {
        tk::kom3(Value("Bl`e`dne dane w bazie fiskalnej !"), 0, 0, 3);
        return false;
    }
    const Family f = family_of(kod);
    std::string read_file = file_ok(kod);
    const std::string link = sales_link(*urz, *slo);
    if (link == "posnnew.exe" && !spr_posnew_prog()) return false;
    const std::string program = link.substr(0, link.find(' '));
    const bool debug = fs::file("DEBUG");
    if (!debug && (program.empty() || !fs::file("fisk\\" + program))) {
        fiscal::no_link_program(program);
        fs::raport(kSalesLog, "Nie znaleziono link'a kasy fiskalnej.");
        return false;
    }
    bool ok = true;
    const bool earlier = (f == Family::sys600 || f == Family::datecs || f == Family::novitus) &&
                         fs::file("fisk\\" + read_file) && use_earlier_read();
    if (!earlier) {
        const int h = fs::fcreate("fisk\\" + read_file);
        if (h < 0) {
            tk::kom3(Value("Bl`a`d przy tworzeniu zbioru pomocniczego !"), 0, 0, 3);
            return false;
        }
        if (!fs::fclose(h)) {
            tk::kom3(Value("bl`a`d zamknie`cia zbioru pomocniczego !"), 0, 0, 3);
            return false;
        }
        // The manager's password some registers want, for this run and the returns' run only;
        // without it nothing is read.
        std::string haslo;
        // A register on a dial-up modem is called before the run and let go after its error
        // file was looked for and its packaging returns were fetched.
        std::optional<ModemCall> modem;
        if (!debug || fs::file("DEBUGNVS")) {
            if (!haslo_kier(haslo) ||
                (f == Family::novitus && db::field_num(*urz, "ret") == 0 &&
                 (!nvs_link_ok() || !nvs_haslo(haslo)))) {
                fs::raport(kSalesLog, "Uruchomienie link'a - FAIL.");
                fs::e_filedelete("fisk\\" + read_file);
                return false;
            }
            tk::WindowGuard note(tk::kom4(Value("odbio`r danych z kasy fiskalnej ...")));
            // A Novitus register on its resident link hands its packaging returns over in the
            // same run.
            Value returns_file;
            if (f == Family::novitus && db::field_num(*urz, "ret") == 0 && take_packaging())
                returns_file = Value(file_ok(kod, true));
            modem.emplace(f, db::field_text(*urz, "kodurz"));
            ok = modem->ok() &&
                 run_link(link + getprogline(kod, read_file, "2", 0, Value(haslo), returns_file,
                                             db::field_num(*urz, "ret")));
        }
        if (!debug) {
            if (ok) {
                ok = !err_link();
                if (ok && memvar::num("p_query") > 2)
                    tk::kom3(Value("Uruchomienie programu komunikacyjnego przebiegl`o poprawnie !"),
                             0, 0, 3);
                fs::raport(kSalesLog, "Uruchomienie link'a - OK.");
                if (!ok) fs::raport(kSalesLog, "Blad podczas dzialania.");
            } else {
                fs::raport(kSalesLog, "Uruchomienie link'a - FAIL.");
            }
        }
        // The other families hand their packaging returns over in a run of their own; sales
        // whose returns could not be fetched are not kept for a document.
        if (ok &&
            (f == Family::sys600 || f == Family::posnet ||
             (f == Family::novitus && db::field_num(*urz, "ret") == 1)) &&
            take_packaging()) {
            ok = odb_opakow(Value(haslo));
            if (!ok) fs::e_filedelete("fisk\\" + read_file);
        }
        modem.reset();
    }
    if (debug) {
        read_file = test_file(f);
        ok = true;
    }
    // The packaging returns go into the packaging work table before the sales are converted.
    // When they cannot be taken the read file goes too: an earlier read offered again would
    // otherwise become a document without its returns.
    if (ok && !packaging::opak2tym()) {
        ok = false;
        if (!debug) fs::e_filedelete("fisk\\" + read_file);
    }
    if (ok) ok = convert("fisk\\" + read_file, kod, db::field_text(*urz, "eprom"));
    if (ok) {
        fs::raport(kSalesLog, "Odczyt raportu dziennej sprzedazy - OK.");
        if (!fs::file("DAJPLIK.ODB")) remove_link_work_files();
    }
    return ok;
}

bool zerops2(bool z_menu, const std::string& kodurz) {
    const int log = z_menu ? kZeroMenuLog : kSalesLog;
    const Value see_zeroing("Zerowanie nie powiodl`o sie` wykonaj \"Zerowanie sprzedax`y\" !");
    if (!db::_test_open("FISK_URZ") || !db::_test_open("FISK_SLO")) {
        tk::kom3(Value("Zamknie`te bazy fiskalne !"), 0, 0, 3);
        return false;
    }
    db::WorkArea* urz = area("fisk_urz");
    db::WorkArea* slo = area("fisk_slo");
    const std::string name = substr(fs::nazwa_procesu(), 3) + "f.zer";
    // FISK_URZ keeps the order it was in; the link programs' own work files go on every way out
    // once the zeroing was attempted.
    db::KeepArea keep(urz, db::KeepArea::kOrder);
    urz->set_order(1);
    if (!urz->seek(Value(suite::przeds() + suite::zaklad() + kodurz))) {
        tk::kom3(z_menu ? Value("Trzeba wykonac` indeksowanie !") : see_zeroing, 0, 0, 3);
        return false;
    }
    const std::string kod = db::field_text(*urz, "kodslo");
    const Family f = family_of(kod);
    const char* on_device = nullptr;
    if (f == Family::datecs && db::field_num(*urz, "sysop") < 2)
        on_device = "DATECS";
    else if (f == Family::posnet)
        on_device = "POSNET";
    else if (f == Family::novitus)
        on_device = "NOVITUS";
    if (on_device) {
        tk::kom3(Value::array({Value(std::string("Dla kas ") + on_device +
                                     " zerowanie sprzedax`y nalex`y"),
                               Value("przeprowadzic` na urza`dzeniu fiskalnym!")}),
                 0, 0, 4);
        fs::e_filedelete(zeroing_note(kodurz));
        return true;
    }
    for (slo->go_top(); !slo->eof(); slo->skip(1))
        if (db::field_text(*slo, "kodslo") == kod) break;
    {
        const int h = fs::fcreate("fisk\\" + name);
        if (h < 0) {
            tk::kom3(Value("Bl`a`d tworzenia zbioru pomocniczego !"), 0, 0, 3);
            return false;
        }
        if (!fs::fclose(h)) {
            tk::kom3(Value("Bl`a`d zamknie`cia zbioru pomocniczego !"), 0, 0, 3);
            return false;
        }
    }
    const std::string link = sales_link(*urz, *slo);
    const std::string program = link.substr(0, link.find(' '));
    if (program.empty() || !fs::file("fisk\\" + program)) {
        fiscal::no_link_program(program);
        fs::raport(log, "Nie znaleziono link'a kasy fiskalnej.");
        return false;
    }
    struct WorkFiles {
        ~WorkFiles() { remove_link_work_files(); }
    } work_files;
    bool ok = true, by_modem = false;
    {
        tk::WindowGuard note(tk::kom4(Value("zerowanie sprzedax`y w kasie fiskalnej ...")));
        if (f == Family::sys600 &&
            fiscal::modem_przypisany(kodurz, Value(false), Value(true))) {
            by_modem = true;
            ok = fiscal::modem_uruchom(true);
        }
        // A reading's note not zeroed yet says the zeroing has begun.
        if (ZeroingNote reading; ok && read_zeroing_note(kodurz, reading) && !reading.zeroing) {
            reading.zeroing = true;
            if (!write_zeroing_note(kodurz, reading)) {
                tk::kom3(Value::array({Value("Nie mox`na zapisac` znacznika odbioru z kasy:"),
                                       Value(zeroing_note(kodurz))}),
                         0, 0, 3);
                ok = false;
            }
        }
        if (ok) {
            ok = run_link(link + getprogline(kod, name, "4", 0, Value(), Value(),
                                             db::field_num(*urz, "ret")));
            note.close();
            // A zeroing the link says failed leaves the register's sales: the note of a reading
            // is no longer marked as zeroing (a kill meanwhile leaves the mark).
            const auto failed = [&] {
                if (ZeroingNote reading; read_zeroing_note(kodurz, reading) && reading.zeroing) {
                    reading.zeroing = false;
                    write_zeroing_note(kodurz, reading);
                }
            };
            if (ok && err_link()) {
                failed();
                ok = false;
                if (!z_menu) tk::kom3(see_zeroing, 0, 0, 3);
                fs::raport(log, "Zerowanie sprzedazy - FAIL.");
            } else if (ok) {
                fs::e_filedelete(zeroing_note(kodurz));
                fs::raport(log, "Sprzedaz wyzerowana - OK.");
                tk::kom3(Value("Sprzedax` zarejestrowana w kasie zostal`a wyzerowana !"), 0, 0, 3);
            } else {
                failed();
                if (!z_menu) tk::kom3(see_zeroing, 0, 0, 3);
                fs::raport(log, "Uruchomienie link'a - FAIL.");
            }
        }
    }
    if (by_modem) fiscal::modem_uruchom(false);
    return ok;
}

namespace {

// The register found again and zeroed after its reading (unless a Datecs, zeroed by its own
// report); false after its message when the fiscal tables do not find it.
bool zero_register(const std::string& kodurz) {
    if (!db::_open_set("FISK_URZ|FISK_SLO", "SS")) return false;
    struct Close {
        ~Close() { db::_close_set("FISK_URZ"); }
    } close;
    db::WorkArea* urz = area("fisk_urz");
    db::WorkArea* slo = area("fisk_slo");
    bool found = false;
    if (urz && slo) {
        urz->set_order(1);
        if (urz->seek(Value(suite::przeds() + suite::zaklad() + kodurz)))
            for (slo->go_top(); !slo->eof(); slo->skip(1))
                if (db::field_text(*slo, "kodslo") == db::field_text(*urz, "kodslo")) {
                    found = true;
                    break;
                }
    }
    if (!found) {
        tk::kom3(Value::array(
                     {Value("Bl`a`d w bazie fisklanej"), Value("Trzeba wykonac` indeksowanie !")}),
                 0, 0, 3);
        return false;
    }
    zero_after_reading(kodurz, db::field_text(*urz, "kodslo"));
    return true;
}

}  // namespace

bool register_read_commit(const std::string& odnosnik, const std::string& czas) {
    if (g_saving_for.empty()) return true;
    if (write_zeroing_note(g_saving_for, {alltrim(odnosnik), czas, g_read_fingerprint, false}))
        return true;
    tk::kom3(Value::array({Value("Nie mox`na zapisac` znacznika odbioru z kasy:"),
                           Value(zeroing_note(g_saving_for)), Value("Dokument nie zostal` zapisany.")}),
             0, 0, 3);
    return false;
}

bool fresh_stany(const std::string& kodurz, double mag_fisk, const std::string& read_path,
                 const std::string& returns_path) {
    db::WorkArea* t = area("tymczas");
    db::WorkArea* stan = area("stan_mag");
    if (!t || !stan) return false;
    // A reading of this register whose document was saved but the register not zeroed: the
    // zeroing finished, no second document.
    switch (judge_earlier_reading(kodurz)) {
        case Earlier::none:
            break;
        case Earlier::finished:
            zero_register(kodurz);
            return false;
        case Earlier::refused:
            return false;
    }
    bool ok = true;
    {
        db::KeepArea keep(stan, db::KeepArea::kOrderRecord);
        stan->set_order(7);
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        tk::StatlineGuard help("Esc-Przerwanie");
        const double total = static_cast<double>(t->table().record_count());
        double done = 0;
        tk::WindowGuard bar(tk::initprogres());
        const std::string mag =
            memvar::log("p_unik_plu") ? str(mag_fisk, 3, 0) : std::string(3, ' ');
        const bool netto = memvar::log("sp_netto");
        db::AreaGuard g(t->number());
        for (t->go_top(); ok && !t->eof();) {
            const std::string plu = db::field_text(*t, "plu_z_kas");
            if (!stan->seek(
                    Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + mag + plu)))) {
                fs::raport(kSalesLog, "Nie znaleziono numeru PLU w STAN_MAG.");
                tk::kom3(Value::array({Value("Odbio`r sprzedax`y zostanie przerwany,"),
                                       Value("poniewax` nie znaleziono"),
                                       Value("w bazie STAN_MAG numeru PLU odczytanego z kasy ! "),
                                       Value("PLU : \"" + alltrim(plu) + "\""),
                                       Value("Trzeba wykonac` indeksowanie !")}),
                         0, 0, 3);
                ok = false;
                break;
            }
            for (const char* name :
                 {"magazyn", "material", "nazwa_mat", "jm", "vat_symbol", "grupa"})
                db::put_field(*t, name, db::field_value(*stan, name));
            const double gross = db::field_num(*t, "wart_brut");
            const double vat =
                gross *
                suite::stbr(Value(db::field_text(*stan, "vat_symbol")), memvar::log("sp_stawki")) /
                100;
            const double price = (netto ? gross - vat : gross) / db::field_num(*t, "ilosc");
            db::put_field(*t, "kw_podatku", Value(vat));
            db::put_field(*t, "wartosc_p", Value(gross - vat));
            db::put_field(*t, "wart_obl", Value(gross - vat));
            db::put_field(*t, "cena_sp", Value(price));
            db::put_field(*t, "cena_pobon", Value(price));
            db::put_field(*t, "czy_brut", db::field_value(*stan, "czy_brut"));
            t->table().flush_record();
            t->skip(1);
            tk::goprogres(++done, total);
            if (tk::przerwanie()) {
                fs::raport(kSalesLog, "Przerwanie przy wypelnianiu bazy TYMCZAS");
                ok = false;
            }
        }
        tk::goprogres(1, 1);
    }
    if (!ok) return false;
    // The lines are in the work table: the read leaves the fiscal folder before the document is
    // opened, so that it can never make a second document.
    fs::e_filedelete(read_path + ".bak");
    fs::frename(read_path, read_path + ".bak");
    // So do the packaging returns, already in the packaging work table; they come back only
    // when no document was saved.
    const bool returns_aside = !returns_path.empty() && fs::file(returns_path);
    if (returns_aside) {
        fs::e_filedelete(returns_path + ".bak");
        fs::frename(returns_path, returns_path + ".bak");
    }
    expr::Args a;
    a.push(Value(2.0));
    a.push(Value());
    a.push(Value(true));
    for (int i = 4; i <= 13; ++i) a.push(Value());
    a.push(Value(""));
    g_saving_for = kodurz;
    struct Saving {
        ~Saving() { g_saving_for.clear(); }
    } saving;
    const bool saved = sales::faktura(a);
    g_saving_for.clear();
    if (!saved) {
        if (returns_aside && !fs::file(returns_path))
            fs::frename(returns_path + ".bak", returns_path);
        fs::raport(kSalesLog, "Raport nie zostal zapisany.");
        return false;
    }
    fs::raport(kSalesLog, "Zapis raportu dziennej sprzedazy.");
    return zero_register(kodurz);
}

void _kfsprzed() {
    db::AreaGuard selected(db::areas().current_area());
    if (!fiscal::ok_fiskal(Value(1.0), Value("  2"))) return;
    if (!db::_open_set("FISK_URZ|FISK_SLO", "SS")) return;
    struct Close {
        bool open = true;
        void now() {
            if (open && db::_test_open("FISK_URZ")) db::_close_set("FISK_URZ");
            open = false;
        }
        ~Close() { now(); }
    } close;
    db::WorkArea* urz = area("fisk_urz");
    urz->set_order(2);
    if (!urz->seek(Value(suite::przeds() + suite::zaklad() + "  2"))) {
        tk::kom3(Value("Trzeba wykonac` indeksowanie !"), 0, 0, 3);
        return;
    }
    const std::string kodurz = fiscal::prac_fisk(Value(), Value(), Value(), Value("  2"));
    if (alltrim(kodurz).empty()) return;
    urz->set_order(1);
    urz->seek(Value(suite::przeds() + suite::zaklad() + kodurz));
    const std::string kind = db::field_text(*urz, "kodslo");
    if (left(kind, 3) != "  2") {
        tk::kom3(Value("Wybrane urza`dzenie nie jest kasa` !"), 0, 0, 3);
        return;
    }
    const Value k(kind);
    const bool own_report = fiscal::k_datecs(k) || fiscal::k_posnet(k) || fiscal::k_novitus(k);
    Value lines = Value::array({Value("Raport dziennej sprzedax`y powinien byc` wykonany"),
                                Value("tylko na koniec dnia.")});
    if (!own_report)
        lines.arr().push_back(
            Value("Wykonanie tego raportu powoduje wyzerowanie sprzedax`y w kasie!"));
    if (!tk::decyzja(true, Value("Czy chcesz kontynuowac` operacje` ?"), 0, 0, lines)) return;
    fs::makedir("FISK");
    if (!sales::przep_tymczas(Value(), Value(), Value(true))) return;
    struct Tymczas {
        ~Tymczas() {
            packaging::cltymopak(Value(fs::nazwa_procesu() + "d"));
            sales::zamknij_tymczas();
        }
    } tymczas;
    if (!readps2()) return;
    const double mag = db::field_num(*urz, "magazyn");
    const std::string read_path = "fisk\\" + file_ok(kind);
    // Only the families with packaging returns have a return file of their own.
    const std::string returns_path =
        file_ok(kind, true) != file_ok(kind) ? "fisk\\" + file_ok(kind, true) : std::string();
    close.now();
    if (fresh_stany(kodurz, mag, read_path, returns_path)) {
        if (fs::file("kasa_spr.tst"))
            fs::copyfile(read_path + ".bak", "fisk\\k_" + substr(dtos(today()), 3, 6) + ".tst");
        if (!returns_path.empty()) fs::e_filedelete(returns_path + ".bak");
    }
    fs::e_filedelete(read_path);
}

void _kfzerow() {
    if (!fiscal::ok_fiskal(Value(2.0), Value("  2"))) return;
    if (!tk::decyzja(false, Value("Czy kontynuowac` ?"), 0, 0,
                     Value::array({Value("Zerowanie mox`na wykonac` tylko po odpowiednim "
                                         "komunikacie,"),
                                   Value("poniewax` powoduje ona utrate` danych w kasie.")})))
        return;
    fs::makedir("FISK");
    if (!db::_open_set("FISK_URZ|FISK_SLO", "SS")) return;
    struct Close {
        ~Close() { db::_close_set("FISK_URZ"); }
    } close;
    db::WorkArea* slo = area("fisk_slo");
    bool kind = false;
    {
        db::KeepArea keep(slo, db::KeepArea::kRecord);
        for (slo->go_top(); !slo->eof() && !kind; slo->skip(1))
            kind = left(db::field_text(*slo, "kodslo"), 3) == "  2";
    }
    if (!kind) {
        tk::kom3(Value::array(
                     {Value("Bl`a`d w bazie fisklanej"), Value("Trzeba wykonac` indeksowanie !")}),
                 0, 0, 3);
        return;
    }
    const std::string kodurz = fiscal::prac_fisk(Value(), Value(), Value(), Value("  2"));
    if (alltrim(kodurz).empty()) return;
    db::WorkArea* urz = area("fisk_urz");
    urz->set_order(1);
    if (!urz->seek(Value(suite::przeds() + suite::zaklad() + kodurz))) return;
    // The kind record of the register, for its link program.
    const std::string kodslo = db::field_text(*urz, "kodslo");
    for (slo->go_top(); !slo->eof(); slo->skip(1))
        if (db::field_text(*slo, "kodslo") == kodslo) break;
    zerops2(true, kodurz);
}

namespace {

const expr::Registrar reg_kfzerow("_KFZEROW", [](expr::Args&) {
    _kfzerow();
    return Value();
});
const expr::Registrar reg_kfsprzed("_KFSPRZED", [](expr::Args&) {
    _kfsprzed();
    return Value();
});

}  // namespace
}  // namespace devices
