// The WH OKNA import run: the menu entry IMPWHOKNA (settings and import), one run WH_IMPORT, the
// file choice WH_DAJPLIK and the order step WH_ZAM, which finds or adds the customer and opens
// the new customer order in the sales document driver; the driver's item editor reads the lines
// (wh_okna_lines.cpp) and the order is saved through the driver's journal save.
//
// The order file comes from outside: it is checked whole before the driver opens
// (wh_check_lines), so a file whose header is cut short, or whose item lines are cut short or
// hold a quantity or value that is no number, is out of range, or a gross value that its net
// value cannot have, is said with its line and makes no document.
#include <algorithm>
#include <string>
#include <vector>

#include "customers/customers.h"
#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "exchange/settings_form.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/long_directory.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/driver.h"

using namespace platform;

namespace exchange {

namespace {

std::string wh_folder() {
    std::string f = memvar::text("wh_fcat");
    if (f.empty() || f.back() != '\\') f += "\\";
    return f;
}

// The largest quantity and value of an item the sales document's lines hold.
constexpr double kLargestQuantity = 9999999.0;
constexpr double kLargestValue = 9999999999.0;

// A number field of an item line: digits with one decimal separator among those allowed.
bool plain_number(const std::string& field, bool comma) {
    const std::string t = alltrim(field);
    bool digit = false, sep = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if ((c == '.' || (comma && c == ',')) && !sep) {
            sep = true;
        } else if (!(c == '-' && i == 0)) {
            return false;
        }
    }
    return digit;
}

}  // namespace

bool wh_check_lines(const std::string& path, const std::string& shown, std::vector<bool>& blank,
                    std::string& opisbledu) {
    const std::vector<std::string> lines = fs::file2array(path);
    blank.clear();
    // No control byte in any line (a NUL in an item's profile would end up in its goods name).
    for (size_t n = 1; n <= lines.size(); ++n)
        for (char c : lines[n - 1])
            if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) {
                opisbledu = "Plik " + alltrim(shown) + ", linia " + std::to_string(n) +
                            ": znak steruja`cy w wierszu";
                return false;
            }
    // The header is whole: its nineteen lines stand before the items.
    if (lines.size() < 19) {
        opisbledu = "Plik " + alltrim(shown) + ": niepel`ny nagl`o`wek zamo`wienia (" +
                    std::to_string(lines.size()) + " z 19 linii)";
        return false;
    }
    // The order number (line 2, up to its last ";") fits the document's order number field.
    {
        std::string nr = lines.size() >= 2 ? alltrim(lines[1]) : std::string();
        if (const size_t p = nr.rfind(';'); p != std::string::npos) nr = alltrim(nr.substr(0, p));
        if (!joinery::fits_order_number(nr)) {
            opisbledu = "Plik " + alltrim(shown) + ", linia 2: numer zlecenia dl`ux`szy nix` " +
                        std::to_string(joinery::order_number_width()) + " znako`w";
            return false;
        }
    }
    // The realization date (line 10, "Data realizacji: dd.mm.yyyy"), when given, is a day of
    // the calendar.
    if (lines.size() >= 10) {
        std::string l10 = alltrim(lines[9]);
        if (!l10.empty() && l10[0] == ';') l10.erase(0, 1);
        const std::string first = l10.substr(0, l10.find(';'));
        if (const size_t q = first.find("Data realizacji:"); q != std::string::npos) {
            const std::string x = alltrim(first.substr(q + 16));
            const std::string padded = x + std::string(10, ' ');
            if (!x.empty() &&
                platform::stod(padded.substr(6, 4) + padded.substr(3, 2) + padded.substr(0, 2))
                    .empty()) {
                opisbledu = "Plik " + alltrim(shown) +
                            ", linia 10: nieprawidl`owa data realizacji \"" + x + "\"";
                return false;
            }
        }
    }
    // The largest gross value a net value may have: at the highest rate the program knows, and
    // at least the basic rate the goods cards of these orders are given.
    double top_rate = 23;
    for (const auto& r : suite::vat_rates())
        if (r.active) top_rate = std::max(top_rate, r.procent);
    for (size_t n = 20; n <= lines.size(); ++n) {
        const std::string l = alltrim(lines[n - 1]);
        blank.push_back(l.empty());
        if (l.empty()) continue;
        const std::string where = "Plik " + alltrim(shown) + ", linia " + std::to_string(n) + ": ";
        std::vector<std::string> f;
        for (int i = 1; i <= 10; ++i) f.push_back(token(l, ";", i, true));
        if (numtoken(l, ";", true) < 10) {
            opisbledu = where + "niepel`na pozycja zamo`wienia";
            return false;
        }
        for (int i : {1, 3, 4, 8})
            if (!plain_number(f[static_cast<size_t>(i - 1)], false)) {
                opisbledu = where + "pole " + std::to_string(i) + " nie jest liczba`";
                return false;
            }
        for (int i : {9, 10})
            if (!plain_number(f[static_cast<size_t>(i - 1)], true)) {
                opisbledu = where + "pole " + std::to_string(i) + " nie jest liczba`";
                return false;
            }
        const double qty = val(alltrim(f[7]));
        if (qty <= 0) {
            opisbledu = where + "ilos`c` musi byc` wie`ksza od zera";
            return false;
        }
        if (qty > kLargestQuantity) {
            opisbledu = where + "ilos`c` spoza zakresu: " + alltrim(f[7]);
            return false;
        }
        const double net = val(strtran(alltrim(f[8]), ",", "."));
        const double gross = val(strtran(alltrim(f[9]), ",", "."));
        if (net < 0 || gross < 0) {
            opisbledu = where + "ujemna wartos`c` pozycji";
            return false;
        }
        if (net > kLargestValue || gross > kLargestValue) {
            opisbledu = where + "wartos`c` pozycji spoza zakresu";
            return false;
        }
        // The gross value is the net value with its VAT: not below it, nor above it at the
        // highest rate (a grosz of rounding aside).
        if (gross + 0.01 < net || gross > e_round(net * (1 + top_rate / 100), 2) + 0.01) {
            opisbledu = where + "wartos`c` brutto " + alltrim(f[9]) +
                        " nie odpowiada wartos`ci netto " + alltrim(f[8]);
            return false;
        }
    }
    // An order without items opens empty: its lines are the operator's to add.
    return true;
}

Value wh_dajplik() {
    const std::vector<fs::LongEntry> files = fs::long_directory(wh_folder() + "*.*");
    if (files.empty()) {
        tk::kom3(
            Value::array({Value("Brak pliko`w w katalogu:"),
                          Value("\"" + upper_ascii(alltrim(memvar::text("wh_fcat"))) + "\"!")}),
            0, 0, 4);
        return Value();
    }
    const int chosen = joinery::choose_file(files);
    if (chosen < 0) return Value();
    const fs::LongEntry& e = files[static_cast<size_t>(chosen)];
    return Value::array({Value(e.name), Value(e.shown)});
}

bool wh_zam(const std::string& cPlik, std::string& opisbledu) {
    const int area = db::areas().current_area();
    joinery::wh_okdok() = false;
    const std::string path = fs::map_path(wh_folder() + cPlik);
    Value dane, opis(opisbledu);
    if (!danezpliku(path, dane, opis)) {
        opisbledu = opis.as_str();
        return false;
    }
    std::vector<bool> blank;
    if (!wh_check_lines(path, cPlik, blank, opisbledu)) return false;
    const Array& h = dane.arr();
    joinery::OrderTables tables;
    bool result = tables.opened();
    if (!result) opisbledu = "Bl`a`d otwarcia baz";
    const std::string nip = h[2].str(), name = h[1].str(), street = h[3].str(), code = h[4].str(),
                      town = h[5].str();
    Value kontrahent(""), skrot("");
    bool identified = false;
    if (result && !alltrim(nip).empty()) {
        identified = joinery::customer_by_nip(nip, kontrahent, skrot);
    } else if (result) {
        db::WorkArea& k = *db::areas().find("kontrahe");
        k.set_order(3);
        const std::string wanted = padr(name, 70);
        int matches = 0;
        uint32_t first = 0;
        if (k.seek(Value(text::_pl(suite::przeds() + wanted)))) {
            for (; !k.eof() && matches < 2; k.skip()) {
                if (db::field_text(k, "nazwa") != wanted ||
                    db::field_text(k, "przeds") != suite::przeds())
                    break;
                // The file's address as the register's fields hold it: a town or street longer
                // than its field was stored cut when the customer was added.
                const auto same = [&](const char* field, const std::string& v) {
                    return alltrim(db::field_text(k, field)) ==
                           alltrim(padr(alltrim(v), db::field_width(k, field)));
                };
                if (same("miasto", town) && same("kod", strtran(alltrim(code), "-", "")) &&
                    same("ulica", street)) {
                    if (++matches == 1) first = k.recno();
                }
            }
            if (matches == 1) {
                const Value lines = joinery::customer_lines(name, nip, alltrim(street), code, town,
                                                            "istnieje jux` w bazie.");
                if (tk::decyzja(true, Value("Chcesz go skojarzyc` z jux` istnieja`cym?"), 0, 0,
                                lines)) {
                    k.go_to(first);
                    kontrahent = Value(db::field_text(k, "kontrahent"));
                    skrot = Value(db::field_text(k, "skrot"));
                    identified = true;
                }
            } else if (
                tk::decyzja(
                    true, Value("Chcesz wybrac` kontrahenta z listy?"), 0, 0,
                    Value::array(
                        {Value("W bazie istnieje co najmniej 2 kontrahento`w odpowiadaja`cych"),
                         Value("zaimportowanemu kontrahentowi."),
                         Value(
                             "Mox`esz dokonac` wyboru kontrahenta z listy lub dodac` nowego.")}))) {
                // Only the customer the operator chooses in the list is taken.
                Value s(""), c("");
                if (customers::f_spkontr("", s, c) && !alltrim(c.as_str()).empty()) {
                    kontrahent = c;
                    skrot = s;
                    identified = true;
                }
            }
        }
    }
    if (result && !identified) {
        const Value lines = joinery::customer_lines(name, nip, alltrim(street), code, town,
                                                    "Brak kontrahenta w bazie kontrahento`w");
        const Value data = Value::array(
            {Value(nip), Value(name), Value(code), Value(town), Value(street), Value("")});
        result = joinery::add_customer(lines, data, kontrahent, skrot, opisbledu);
    }
    const Value nr = h[0];
    const Value data = h[10];
    tables.close();
    if (result) {
        result = joinery::new_order(kontrahent, nr, data, opisbledu, Value(cPlik));
    }
    db::areas().select_area(area);
    return result;
}

bool wh_import() {
    if (!wh_ini(Value())) {
        wh_release();
        return false;
    }
    struct Release {
        ~Release() { wh_release(); }
    } release;
    const Value entry = wh_dajplik();
    if (!entry.is_array()) return false;
    std::string opis;
    const bool result = wh_zam(entry.arr()[0].str(), opis);
    if (!result && !joinery::wh_okdok())
        tk::kom3(
            Value::array({Value("Import danych z pliku: " + entry.arr()[1].str()), Value(opis)}), 0,
            0, 3);
    return result;
}

bool impwhokna() {
    const Value colour = term::k_set_zestaw(Value(36));
    const std::string screen = term::savescreen(0, 0, term::maxrow(), term::maxcol());
    {
        tk::WindowGuard win(tk::_rozwin(
            2, 0, 0, 22, 79, padr(tk::screen_form("Import zamo`wien` w formacie WH OKNA"), 80),
            Value(32)));
        tk::daj_wzorzec(Value(), Value(""));
        const std::vector<std::string> rows = {
            padc("Parametry", 51), std::string(51, ' '), std::string(51, static_cast<char>(0xC4)),
            std::string(51, ' '), padc(tk::screen_form("Import zamo`wien`"), 51)};
        int current = 1;
        for (;;) {
            const int chosen = options_menu(rows, current, "Opcje importu zamo`wien`",
                                            {true, false, false, false, true});
            if (chosen == 0) break;
            if (chosen == 1) {
                wh_param();
                current = 5;
            } else {
                wh_import();
                current = 5;
            }
        }
    }
    term::k_set_zestaw(colour);
    term::restscreen(0, 0, term::maxrow(), term::maxcol(), screen);
    term::clear_keyboard();
    return true;
}

namespace {
const expr::Registrar reg_impwhokna("IMPWHOKNA", [](expr::Args&) { return Value(impwhokna()); });
}  // namespace

}  // namespace exchange
