// A collector's sales data read into the sales document being edited: each scanned code with
// its quantity becomes a new line of TYMCZAS, priced from the collector's goods list KOLE_TOW,
// checked against stock and valued in the document's price basis; the document totals are
// shown again at the end.
//
// The whole file is checked first (the form of every code line, each quantity against the
// width of its field, each code on the collector's list and in the warehouse): a file refused
// gives no line, it is kept and named, and each record refused is named in the copy report. A file
// read is removed only once the document holding its lines is saved (kept under the test marker
// "DEBUGWIN").
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "documents/checks_documents.h"
#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/collector.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/services.h"

using namespace platform;

namespace devices {
namespace {

const char* const kFolder = "KOLEKTOR";

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(start, end - start);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
        start = end + 1;
    }
    return lines;
}

double round2(double v) {
    return e_round(v, 2);
}

// The values of an accepted line from the collector price.
void fill_line(db::WorkArea& t, db::WorkArea& card, double collector_price, bool collector_gross) {
    const bool net_doc = memvar::log("_czy_vat");
    const std::string export_mark = memvar::text("_czy_export");
    const bool exported = export_mark == "T" || export_mark == "W";
    const double bon = memvar::num("_bon_proc");
    const bool undocumented = memvar::num("_faktura") == 2;
    const Value card_vat = db::field_value(card, "vat_symbol");
    auto as = [&](const char* kind) {
        return documents::csp_obl(collector_price, Value(kind), card_vat, Value(collector_gross));
    };
    const double old_price = net_doc ? as("n") : as("b");
    const double sale_price = net_doc || exported ? as("n") : as("b");
    db::put_field(t, "cena", Value(0.0));
    db::put_field(t, "cena_sp", Value(sale_price));
    db::put_field(t, "bon_proc", Value(bon));
    std::string vat = card_vat.as_str();
    if (export_mark == "T") vat = "J";
    if (export_mark == "W") vat = "E";
    db::put_field(t, "vat_symbol", Value(vat));
    for (const char* f : {"grupa", "czy_brut", "nazwa_mat", "jm"})
        db::put_field(t, f, db::field_value(card, f));
    const std::string gtu = alltrim(db::field_text(card, "oz_tow_gtu"));
    if (!gtu.empty()) {
        const std::string marks = memvar::text("_oz_tow_gtu");
        if (marks.find(gtu) == std::string::npos)
            memvar::assign("_oz_tow_gtu", Value(marks + gtu + "|"));
    }
    db::put_field(t, "old_vat", card_vat);
    const double after = documents::price_after_discount(sale_price, bon);
    db::put_field(t, "cena_pobon", Value(after));
    db::put_field(t, "old_cena", Value(old_price));
    const double ilosc = db::field_num(t, "ilosc");
    const double share = documents::stbr_by_setting(vat);
    double net = 0, tax = 0, net_unit = 0;
    if (net_doc) {
        net = round2(ilosc * after);
        tax = round2(net * suite::getprocptu(Value(vat)) / 100);
        net_unit = old_price;
    } else {
        const double gross = round2(ilosc * after);
        tax = round2(share * gross / 100);
        net = gross - tax;
        net_unit = old_price - round2(share * old_price / 100);
    }
    db::put_field(t, "wart_obl", Value(round2(ilosc * net_unit)));
    db::put_field(t, "bonifik_p", Value(sale_price - after));
    const double wartosc_p = undocumented ? 0 : net;
    db::put_field(t, "wartosc_p", Value(wartosc_p));
    db::put_field(t, "old_cw", Value(net));
    const double kw = undocumented || exported ? 0 : tax;
    db::put_field(t, "kw_podatku", Value(kw));
    db::put_field(t, "wart_brut", Value(wartosc_p + kw));
    db::put_field(t, "papierosy", Value(documents::czypapieros(db::field_text(t, "material"))));
}

void show_totals(db::WorkArea& t, const std::string& rodzaj) {
    db::areas().select_area(t.number());
    t.go_top();
    if (!t.eof()) sales::daj_wart_vat(rodzaj, Value(true));
}

}  // namespace

int klerror() {
    return platform::devices::collector_error();
}

void klparmessa(int code, std::string& group, std::string& detail) {
    platform::devices::collector_error_texts(code, group, detail);
}

namespace {

// The file a reading took lines from: removed once its document is saved.
std::string g_taken_file;

// A line's quantity, field 3, read by the collectors' one reader of a collected quantity: a
// number as the collector writes it ("1e300", letters among the digits, a decimal comma are
// refused, never read as the digits before them), held by the work table's field as it stands
// (no more decimals than the field has). "" when it reads, else why not. A negative quantity
// goes on to the stock check like any other.
std::string line_quantity(const std::vector<std::string>& f, db::WorkArea& t, double& ilosc) {
    const std::string raw = alltrim(f[2]);
    const std::string bad = "niepoprawna ilos`c` \"" + raw + "\"";
    std::string why = collectors::collected_quantity(f, 2, ilosc);
    if (!why.empty()) return why == "ilos`c` nie jest liczba`" ? bad : why + " \"" + raw + "\"";
    // A point stands between digits, followed by no more decimals than the field has.
    if (const size_t point = raw.find('.'); point != std::string::npos) {
        const size_t after = raw.size() - point - 1;
        if (point == 0 || !std::isdigit(static_cast<unsigned char>(raw[point - 1])) || after == 0 ||
            after > static_cast<size_t>(
                        t.table().fields()[static_cast<size_t>(db::field_at(t, "ilosc"))].decimals))
            return bad;
    }
    if (!db::number_fits(t, "ilosc", ilosc)) return bad;
    return {};
}

// One code line checked: its goods on the collector's list and in the warehouse.
struct Scanned {
    std::string code;
    double ilosc = 0;
    std::string material;
    double magazyn = 0;
    double price = 0;
};

}  // namespace

namespace {

// The note of the document a file's scans became: beside the file, under its name + ".dok".
std::string sold_note(const std::string& file) {
    return file + ".dok";
}

// The file's fingerprint: its length and a 64-bit FNV-1a of its bytes, in hexadecimal.
std::string fingerprint(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    static const char* const digits = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) hex[static_cast<size_t>(i)] = digits[h & 15];
    return std::to_string(text.size()) + ":" + hex;
}

// The file's text when its document was being saved, kept for the note.
std::string g_taken_text;

// A note left by a station that died between a save and the file's removal: the document it
// names, when that document stands and the file is still the one it was made from; its kind
// and number said; empty otherwise (the note, stale, is removed).
std::string sold_already(const std::string& file, const std::string& text) {
    const std::string note = sold_note(file);
    if (!fs::file(note)) return {};
    std::string body;
    const bool read = fs::readfile(note, body);
    std::vector<std::string> f = split_lines(body);
    std::string found;
    if (read && f.size() >= 3 && f[2] == fingerprint(text)) {
        if (db::WorkArea* n = db::areas().find("naglowek")) {
            db::KeepArea keep(n, db::KeepArea::kOrderRecord);
            n->set_order(3);
            if (n->seek(Value(suite::przeds() + suite::zaklad() + padl(f[0], 6))) &&
                db::field_text(*n, "czas") == f[1])
                found = alltrim(db::field_text(*n, "dokument")) + " " +
                        alltrim(db::field_text(*n, "nr_dowodu"));
        }
    }
    fs::ferase(note);
    return found;
}

}  // namespace

bool collector_file_commit(const std::string& odnosnik, const std::string& czas) {
    if (g_taken_file.empty()) return true;
    const std::string note =
        alltrim(odnosnik) + "\r\n" + czas + "\r\n" + fingerprint(g_taken_text) + "\r\n";
    if (fs::write_file_atomic(sold_note(g_taken_file), note)) return true;
    tk::kom3(
        Value::array({Value("Nie mox`na zapisac` znacznika pliku z kolektora:"),
                      Value(sold_note(g_taken_file)), Value("Dokument nie zostal` zapisany.")}),
        0, 0, 3);
    return false;
}

void collector_file_done(bool document_saved) {
    if (g_taken_file.empty()) return;
    const bool debug = fs::file("DEBUGWIN");  // the test marker keeps the file to read again
    if (document_saved && !debug) fs::ferase(g_taken_file);
    // The note goes after the file (a note without its file is harmless, a file without its
    // note is read again). A save that did not end may still stand after the recovery (its
    // journal complete, the replay left): its note stays for the next reading to judge.
    if (!fs::file(g_taken_file) || (document_saved && debug)) fs::ferase(sold_note(g_taken_file));
    g_taken_file.clear();
    g_taken_text.clear();
}

bool kl_pl2sp() {
    db::WorkArea* t = db::areas().find("tymczas");
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!t || !s) return false;
    g_taken_file.clear();
    db::AreaGuard selected(db::areas().current_area());
    tk::WindowGuard note(tk::kom4(Value("kopiowanie danych do bazy tymczasowej...")));
    const std::string row23 = term::savescreen(23, 0, 23, 60);
    struct Screen {
        const std::string& row;
        ~Screen() { term::restscreen(23, 0, 23, 60, row); }
    } screen{row23};
    const std::string name = kl_plik(3, 1);
    const std::string path = std::string(kFolder) + "/" + name;
    const std::string shown = upper_ascii(name);
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    s->set_order(4);
    std::string text;
    const int h = name.empty() ? -1 : fs::fopen(path, fs::FO_READ);
    if (h < 0) {
        tk::kom3(Value("Bl`a`d otwarcia pliku: " + shown +
                       " (bl`a`d DOSa nr: " + std::to_string(fs::ferror()) + ")"),
                 0, 0, 3);
        return false;
    }
    fs::fclose(h);
    if (!fs::readfile(path, text)) {
        tk::kom3(Value("Bl`a`d odczytu pliku: " + shown), 0, 0, 3);
        return false;
    }
    if (text.empty()) {
        tk::kom3(Value("Brak danych w pliku: " + shown + "!"), 0, 0, 3);
        return false;
    }
    // Sold already by a document saved just before its station stopped: removed, no line.
    if (const std::string dok = sold_already(path, text); !dok.empty()) {
        fs::ferase(path);
        tk::kom3(Value::array({Value("Plik " + shown + " z kolektora zostal` jux` wczytany"),
                               Value("na dokument " + dok + "; plik usunie`to.")}),
                 0, 0, 3);
        return false;
    }
    // The device's own goods list, from its working folder as the register and the goods
    // lists keep it. Without it no code can be priced: every code line is refused.
    bool rebuilt = false;
    const bool listed = kl_open_tow("S", rebuilt);
    struct CloseGoods {
        bool open;
        ~CloseGoods() {
            if (open) db::_close_local("KOLE_TOW");
        }
    } close_goods{listed};
    db::WorkArea* k = listed ? db::areas().find("kole_tow") : nullptr;
    db::WorkArea* urz = db::areas().find("kole_urz");
    const bool gross = urz && db::field_value(*urz, "czy_brutto").as_log(false);
    if (k) k->set_order(3);
    const bool undocumented = memvar::num("_faktura") == 2;
    if (t->table().field_index("ilosc") < 0)
        throw RuntimeError("KL_PL2SP", "TYMCZAS has no field ilosc");

    // The whole file is checked before a line is added: its form, each quantity, each code.
    // Every record refused is named in the copy report.
    std::vector<Scanned> scanned;
    std::vector<collectors::DamagedLine> refused;
    int counted = 0;
    int number = 0;
    for (const std::string& line : split_lines(text)) {
        ++number;
        if (line.empty()) continue;
        const std::vector<std::string> f = collectors::collector_fields(line);
        const std::string tag = alltrim(f[0]);
        if (std::string("KOD:").find(tag) == std::string::npos) break;
        ++counted;
        auto refuse_line = [&](const std::string& why) { refused.push_back({number, line, why}); };
        // Fields after the quantity (a price some collectors add) are not used.
        if (f.size() < 3) {
            refuse_line("oczekiwano trzech pol` (KOD:,kod,ilos`c`)");
            continue;
        }
        Scanned sc;
        sc.code = f[1];
        if (alltrim(f[2]).empty()) {
            sc.ilosc = 0;
        } else if (const std::string why = line_quantity(f, *t, sc.ilosc); !why.empty()) {
            refuse_line(why);
            continue;
        }
        tk::daj_wzorzec(Value(f[0] + " " + sc.code), Value());
        if (!k) {
            refuse_line("brak listy towaro`w kolektora");
            continue;
        }
        // The code is sought whole: the beginning of a longer listed code is no code of it.
        const size_t kod_width = static_cast<size_t>(db::field_width(*k, "kod"));
        if (sc.code.size() > kod_width ||
            !k->seek(Value(text::_pl(suite::zaklad() + padr(sc.code, kod_width))))) {
            refuse_line("nie znaleziono pozycji o kodzie " + alltrim(sc.code) +
                        " w bazie pozycji przesyl`anych do kolektora");
            continue;
        }
        sc.material = db::field_text(*k, "material");
        sc.magazyn = db::field_num(*k, "magazyn");
        sc.price = db::field_num(*k, "cena");
        if (!s->seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + sc.material +
                                     str(sc.magazyn, 3, 0))))) {
            refuse_line("nie znaleziono towaru " + alltrim(sc.material) + ", w magazynie " +
                        alltrim(str(sc.magazyn, 3, 0)));
            continue;
        }
        scanned.push_back(sc);
    }
    if (!refused.empty()) {
        collectors::refuse_damaged_file(shown, refused);
        return false;
    }
    if (counted == 0) {
        tk::kom3(Value("Brak danych z kolektora !"), 0, 0, 3);
        return false;
    }
    for (const Scanned& sc : scanned) {
        if (sc.ilosc == 0) {
            tk::kom3(Value::array({Value("Towar o kodzie kreskowym " + sc.code + "."),
                                   Value("Nie wprowadzono ilos`ci dla pozycji")}),
                     0, 0, 3);
            continue;
        }
        s->seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + sc.material +
                                str(sc.magazyn, 3, 0))));
        db::areas().select_area(t->number());
        if (!db::_appe_blan()) return false;
        db::put_field(*t, "magazyn", Value(sc.magazyn, 3, 0));
        db::put_field(*t, "material", Value(sc.material));
        db::put_field(*t, "ilosc", Value(sc.ilosc));
        db::put_field(*t, "grupa", db::field_value(*s, "grupa"));
        if (!sales::s_ok_ilosc(0, false)) {
            sales::zer_rek_tym();
        } else {
            fill_line(*t, *s, sc.price, gross);
            if (undocumented) sales::_oblicz(Value(6.0));
        }
        if (undocumented) sales::_oblicz(Value(6.0));
    }
    show_totals(*t, undocumented && !memvar::log("czy_kasa") ? "sp_sn" : "sp");
    show_totals(*t, "sp");
    // Removed once the document holding its lines is saved (collector_file_done).
    g_taken_file = path;
    g_taken_text = text;
    return true;
}

namespace {

const expr::Registrar reg_kl_pl2sp("KL_PL2SP", [](expr::Args&) { return Value(kl_pl2sp()); });

}  // namespace
}  // namespace devices
