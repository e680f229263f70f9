// The brewery's order file read and checked whole: its lines converted from UTF-8 into the data
// code page (a character the code page lacks is said with its line), the column names of its
// first line, the order's header values from the second line (its kept texts without control
// bytes) and the item values of every line (each number written as a plain decimal number, the
// promotion mark a yes or a no, the line number a whole number), the customer and every goods
// item found in the branch and each item's warehouse chosen among the exchange warehouses.
// Every fault is said with the file and the line; nothing is locked or written here.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "exchange/brewery/csv_files.h"
#include "exchange/brewery/orders.h"
#include "exchange/brewery/settings.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "platform/toolkit/params.h"
#include "platform/term/keys.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/colour.h"
#include "stock/stock.h"

using namespace platform;

namespace exchange::brewery {

namespace {

std::string& file_name() {
    static std::string name;
    return name;
}

bool say(std::initializer_list<std::string> lines, int seconds = 0) {
    Array a;
    for (const std::string& l : lines) a.emplace_back(l);
    tk::kom3(Value::array(a), 0, 0, seconds);
    return false;
}

std::string file_line() {
    return "Plik: " + file_name();
}

bool said_at(int line, const std::string& what) {
    return say({file_line(), "Linia nr: " + std::to_string(line), what}, 5);
}

// A number of the file: an optional minus, digits and an optional point with digits; blanks
// around it are allowed. Anything else (a decimal comma, letters, an empty value) is no number.
std::optional<double> plain_number(const std::string& text) {
    const std::string s = alltrim(text);
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    const size_t digits_at = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == digits_at) return std::nullopt;
    if (i < s.size() && s[i] == '.') {
        const size_t fraction_at = ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        if (i == fraction_at) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    return val(s);
}

bool number_of(const std::vector<std::string>& values, const char* column, int line, double& out) {
    std::string text;
    if (!dana_zam(column, values, line, text)) return false;
    const std::optional<double> n = plain_number(text);
    if (!n)
        return said_at(line,
                       std::string("Niepoprawna liczba w polu ") + column + ": \"" + text + "\"");
    out = *n;
    return true;
}

bool date_of(const std::vector<std::string>& values, const char* column, int line, bool required,
             Date& out) {
    std::string text;
    if (!dana_zam(column, values, line, text)) return false;
    out = kp2data(alltrim(text));
    if (out.empty() && (required || !alltrim(text).empty()))
        return said_at(line,
                       std::string("Niepoprawna data w polu ") + column + ": \"" + text + "\"");
    return true;
}

bool texts_of(const std::vector<std::string>& values, int line,
              std::initializer_list<std::pair<const char*, std::string*>> columns) {
    std::string ignored;
    for (const auto& [column, out] : columns)
        if (!dana_zam(column, values, line, out ? *out : ignored)) return false;
    return true;
}

// The text after the first "_" (the whole text when there is none).
std::string after_underscore(const std::string& s) {
    const size_t at = s.find('_');
    return at == std::string::npos ? s : s.substr(at + 1);
}

// Whether a customer id's part before its first "_" leaves it to this enterprise: a part of
// digits names the enterprise by its number ("0001_123" and "1_123" are of enterprise 0001); a
// part of anything else names none. (A goods id's part names the branch and is not compared.)
bool of_this_enterprise(const std::string& id) {
    const size_t at = id.find('_');
    if (at == std::string::npos) return true;
    const std::string part = alltrim(id.substr(0, at));
    if (part.empty()) return true;
    for (char c : part)
        if (!std::isdigit(static_cast<unsigned char>(c))) return true;
    const std::string przeds = suite::przeds();
    size_t a = part.find_first_not_of('0'), b = przeds.find_first_not_of('0');
    const std::string mine = b == std::string::npos ? std::string() : przeds.substr(b);
    return (a == std::string::npos ? std::string() : part.substr(a)) == alltrim(mine);
}

bool has_control_byte(const std::string& s) {
    for (unsigned char c : s)
        if (c < 32 || c == 127) return true;
    return false;
}

// A value as a message may show it: control bytes as "?", cut to 40.
std::string shown(const std::string& s) {
    std::string out = s.substr(0, 40);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return out;
}

// The promotion mark: empty, or a yes or a no as the brewery writes them.
bool promotion_mark(const std::string& s) {
    const std::string m = upper_ascii(alltrim(s));
    for (const char* ok : {"", "T", "N", "Y", "0", "1", "TAK", "NIE", "TRUE", "FALSE"})
        if (m == ok) return true;
    return false;
}

// The brewery's line number: a whole number of at most five digits (blanks around it allowed).
bool line_number(const std::string& s) {
    const std::string t = alltrim(s);
    if (t.empty() || t.size() > 5) return false;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A value that must fit its field of the order line, said with the line when it does not.
bool fits_line(const char* field, const std::string& what, double x, int line) {
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p || db::number_fits(*p, field, x)) return true;
    return said_at(line, "Zbyt dux`a " + what + ": " + db::said_number(x));
}

// The warehouses holding a card of the goods item in the branch, ascending; empty when none.
std::vector<int> warehouses_of(const std::string& material) {
    db::WorkArea& m = stock::stan_mag();
    db::KeepArea keep(&m);
    m.set_order(stock::kOrderGoodsWh);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    std::vector<int> out;
    if (!m.seek(Value(text::_pl(przeds + zaklad + std::string(stock::kCardFilt) + material)), true))
        return out;
    for (; !m.eof(); m.skip()) {
        if (db::field_text(m, "material") != material ||
            db::field_text(m, "filt") != stock::kCardFilt ||
            db::field_text(m, "zaklad") != zaklad || db::field_text(m, "przeds") != przeds)
            break;
        out.push_back(static_cast<int>(db::field_num(m, "magazyn")));
    }
    return out;
}

bool header_of(const std::vector<std::string>& values, BreweryOrder& order) {
    std::string id_klient;
    if (!dana_zam("NR_ZAM", values, 2, order.nr_zam) ||
        !date_of(values, "DATA_WYST", 2, true, order.data_wyst) ||
        !dana_zam("ID_KLIENT", values, 2, id_klient) ||
        !texts_of(values, 2,
                  {{"NAZWA", nullptr},
                   {"KOD_POCZT", nullptr},
                   {"MIEJSCOWOSC", nullptr},
                   {"ULICA", nullptr},
                   {"NR_LOKALU", nullptr},
                   {"NIP", nullptr},
                   {"IMIE", &order.imie},
                   {"NAZWISKO", &order.nazwisko},
                   {"ID_PH", &order.id_ph}}) ||
        !date_of(values, "TERM_REAL", 2, false, order.term_real) ||
        !texts_of(values, 2, {{"UWAGI", nullptr}}))
        return false;
    if (id_klient.find('_') == std::string::npos)
        return say({"Niepoprawny format w polu ID_KLIENT. Brak znaku \"_\"", file_line()});
    if (!of_this_enterprise(id_klient))
        return said_at(2, "Kontrahent innej firmy w polu ID_KLIENT: \"" + id_klient + "\"");
    if (alltrim(order.nr_zam).empty()) return said_at(2, "Brak numeru zamo`wienia w polu NR_ZAM");
    // The texts kept in the order's header: no control byte may reach a stored field.
    for (const auto& [column, value] :
         {std::pair<const char*, const std::string*>{"NR_ZAM", &order.nr_zam},
          {"IMIE", &order.imie},
          {"NAZWISKO", &order.nazwisko},
          {"ID_PH", &order.id_ph}})
        if (has_control_byte(*value))
            return said_at(2, std::string("Niedozwolony znak steruja`cy w polu ") + column +
                                  ": \"" + shown(*value) + "\"");
    // The code as read: blanks around it are part of it, so such a code is not found.
    const std::string code = after_underscore(id_klient);
    db::WorkArea* k = db::areas().find("kontrahe");
    bool found = false;
    if (k && code.size() <= 6) {
        db::KeepArea keep(k);
        k->set_order(1);
        found = k->seek(Value(suite::przeds() + padl(code, 6)));
        if (found) order.skrot = db::field_text(*k, "skrot");
    }
    if (!found) return say({"Brak w bazie kontrahenta o id = " + alltrim(code), file_line()});
    order.kontrahent = padl(alltrim(code), 6);
    return true;
}

bool item_of(const std::vector<std::string>& values, int n, BreweryOrderLine& l) {
    std::string id, promo, nr_poz;
    l.line = n;
    if (!dana_zam("ID_PRODUKT", values, n, id) || !number_of(values, "ILOSC", n, l.ilosc) ||
        !number_of(values, "CENA", n, l.cena) || !number_of(values, "RABAT", n, l.rabat) ||
        !dana_zam("WSK_PROM", values, n, promo) || !dana_zam("NR_POZ", values, n, nr_poz))
        return false;
    // A line of nothing ordered is written with zero values and reserves nothing.
    if (l.ilosc < 0) return said_at(n, "Ujemna ilos`c` w polu ILOSC: " + db::said_number(l.ilosc));
    if (l.cena < 0) return said_at(n, "Ujemna cena w polu CENA: " + db::said_number(l.cena));
    if (l.rabat < 0 || l.rabat > 100)
        return said_at(n, "Rabat w polu RABAT spoza zakresu od 0 do 100: " + db::said_number(l.rabat));
    if (!fits_line("ilosc", "wartos`c` w polu ILOSC", l.ilosc, n) ||
        !fits_line("cena_sp", "wartos`c` w polu CENA", l.cena, n) ||
        !fits_line("wartosc_p", "wartos`c` pozycji (ILOSC x CENA)", l.ilosc * l.cena, n))
        return false;
    if (!promotion_mark(promo))
        return said_at(n,
                       "Niepoprawny znacznik promocji w polu WSK_PROM: \"" + shown(promo) + "\"");
    if (!line_number(nr_poz))
        return said_at(n, "Niepoprawny numer pozycji w polu NR_POZ: \"" + shown(nr_poz) + "\"");
    // The part before "_" is the branch the brewery's files name; the goods code must exist in
    // this branch's warehouses.
    const std::string code = after_underscore(id);
    const std::vector<int> cards =
        code.size() <= 13 ? warehouses_of(padr(code, 13)) : std::vector<int>{};
    if (cards.empty()) return said_at(n, "Nie znaleziono w magazynie towaru " + alltrim(code));
    l.material = padr(code, 13);
    l.nr_poz = padl(alltrim(nr_poz), 5);
    return znajdz_mag(l.material, cards, l.magazyn);
}

// Every line carries the order's header columns: a line of another order number or customer
// belongs to another order and refuses the file.
bool of_the_order(const std::vector<std::string>& values, int n, const BreweryOrder& order) {
    if (n == 2) return true;
    std::string nr_zam, id_klient;
    if (!dana_zam("NR_ZAM", values, n, nr_zam) || !dana_zam("ID_KLIENT", values, n, id_klient))
        return false;
    if (nr_zam != order.nr_zam)
        return said_at(n, "Linia innego zamo`wienia (NR_ZAM \"" + nr_zam + "\", w linii 2 \"" +
                              order.nr_zam + "\")");
    if (padl(alltrim(after_underscore(id_klient)), 6) != order.kontrahent ||
        !of_this_enterprise(id_klient))
        return said_at(n, "Linia innego kontrahenta (ID_KLIENT \"" + id_klient + "\")");
    return true;
}

}  // namespace

std::vector<std::string>& zam_nagl() {
    static std::vector<std::string> names;
    return names;
}

void set_order_file_name(const std::string& name) {
    file_name() = name;
}

bool dana_zam(const std::string& cPole, const std::vector<std::string>& aLinia, int NrLinii,
              std::string& cWartosc) {
    cWartosc.clear();
    const std::vector<std::string>& names = zam_nagl();
    const std::string wanted = upper_ascii(cPole);
    for (size_t i = 0; i < names.size(); ++i) {
        if (upper_ascii(names[i]) != wanted) continue;
        if (i < aLinia.size()) {
            cWartosc = aLinia[i];
            return true;
        }
        break;
    }
    const std::string text = "Brak pola: " + cPole + " w linii nr " + std::to_string(NrLinii);
    if (file_name().empty()) {
        tk::kom3(Value(text));
        return false;
    }
    return say({text, file_line()});
}

bool dana_kp(const std::string& cPlik, const std::string& cLinia, const std::string& cKtora,
             std::string& cDana) {
    std::vector<std::string> names;
    if (upper_ascii(cPlik) == "ZAMOWIENIA") {
        names = zam_nagl();
    } else {
        const Value list = memvar::value("zamp_nagl");
        if (list.is_array())
            for (const Value& v : list.arr()) names.push_back(v.as_str());
    }
    const std::string wanted = upper_ascii(cKtora);
    size_t at = names.size();
    for (size_t i = 0; i < names.size() && at == names.size(); ++i)
        if (names[i] == wanted) at = i;
    if (at == names.size()) {
        tk::kom3(Value("Brak danej " + wanted + " w pliku " + cPlik), 0, 0, 4);
        return false;
    }
    // The outer quotes dropped; the values stand between the separators quote, comma, quote.
    std::string rest = cLinia.size() >= 2 ? cLinia.substr(1, cLinia.size() - 2) : std::string();
    const std::string sep = "\",\"";
    for (size_t i = 0; i < at; ++i) {
        const size_t s = rest.find(sep);
        rest = s == std::string::npos ? std::string() : rest.substr(s + sep.size());
    }
    cDana = rest.substr(0, rest.find(sep));
    return true;
}

bool ok_wyb_m(const std::string& cTowar, int nWybrMag) {
    db::WorkArea& m = stock::stan_mag();
    m.set_order(stock::kOrderGoodsWh);
    if (m.seek(Value(stock::goods_wh_key(stock::kCardFilt, padr(alltrim(cTowar), 13), nWybrMag))))
        return true;
    tk::kom3(Value("Brak towaru " + cTowar + " w magazynie " + alltrim(str(nWybrMag, 3)) + "!"), 0,
             0, 3);
    return false;
}

bool znajdz_mag(const std::string& cTowar, const std::vector<int>& aMagi, int& nWybrMag) {
    nWybrMag = -1;
    const std::string magi = exchange_warehouses();
    std::vector<int> exchange;
    for (int m : aMagi)
        if (magi.find(str(m, 3)) != std::string::npos) exchange.push_back(m);
    const std::string code = alltrim(cTowar);
    if (exchange.empty())
        return say({"Towar z zamo`wienia " + code + " nie znajduje sie` w magaynie",
                    "raportowania sprzedax`y do Kompanii Piwowarskiej!", file_line()},
                   5);
    if (exchange.size() == 1) {
        nWybrMag = exchange[0];
        db::WorkArea& m = stock::stan_mag();
        m.set_order(stock::kOrderGoodsWh);
        if (m.seek(Value(stock::goods_wh_key(stock::kCardFilt, padr(code, 13), nWybrMag))))
            return true;
        tk::kom3(
            Value("Nie znaleziono towaru " + code + " w magazynie " + alltrim(str(nWybrMag, 3))));
        nWybrMag = -1;
        return false;
    }
    // Several: the operator chooses in the window of the goods item, its one field offering
    // the exchange warehouses.
    Array rows;
    for (int m : exchange) rows.emplace_back(" " + str(m, 3) + " ");
    const Value texts = Value::array(rows);
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard window(
        tk::_rozwin(-2, 8, 10, 15, 70, "Wybo`r magazynu dla towaru z zamo`wienia", Value(38)));
    term::devpos(10, 14);
    term::devout(text::_p("Towar na zamo`wieniu: "));
    term::devpos(10, 35);
    term::devout(text::_p(code), term::k_bold());
    term::devpos(11, 14);
    term::devout(text::_p("wyste`puje w wielu magazynach powia`zanych z wymiana`"));
    term::devpos(12, 14);
    term::devout(text::_p("danych z Kompania` Piwowarska`."));
    term::devpos(13, 14);
    term::devout(text::_p("Wybierz odpowiedni magazyn dla towaru."));
    term::devpos(14, 14);
    term::devout(text::_p("Magazyn: "));
    Value choice(1.0);
    for (;;) {
        int field = 1;
        do {
            tk::wybor_op(14, 23, choice, texts);
        } while (!tk::inc_opcje(field, 1, 3));
        if (term::lastkey() == term::K_ESC) {
            if (tk::decyzja(true, Value("Chcesz porzucic` wybo`r magazynu?"), 0, 0,
                            Value::array({Value("Nie wybrano nagazynu dla towaru " + code)}))) {
                nWybrMag = -1;
                return false;
            }
            continue;
        }
        const size_t at = static_cast<size_t>(std::max(1.0, choice.as_num(1)));
        const int candidate = exchange[std::min(at, exchange.size()) - 1];
        if (!ok_wyb_m(code, candidate)) continue;
        if (tk::decyzja(
                true, Value("Potwierdzasz wybo`r?"), 0, 0,
                Value::array({Value("Dla towaru " + code + " z zamo`wienia  wybrano magazyn nr " +
                                    alltrim(str(candidate, 3)))}))) {
            nWybrMag = candidate;
            return true;
        }
    }
}

double reservable(double ilosc, double available, double reserved) {
    const double free = available - reserved > 0 ? available - reserved : 0;
    return free >= ilosc ? ilosc : free;
}

bool read_brewery_order(const std::vector<std::string>& raw, BreweryOrder& order) {
    order.file = file_name();
    std::vector<std::string> lines;
    for (size_t i = 0; i < raw.size(); ++i) {
        std::string line = raw[i];
        if (i == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        std::string bad;
        const std::optional<std::string> t =
            text::from_utf8_exact(line, text::data_codepage(), &bad);
        if (!t) return said_at(static_cast<int>(i + 1), "Znak spoza strony kodowej danych: " + bad);
        lines.push_back(*t);
    }
    if (!ust_nag_kp("ZAMOWIENIA", zam_nagl(), lines[0])) return false;
    if (!header_of(line2array(lines[1], 2), order)) return false;
    order.lines.clear();
    for (size_t i = 1; i < lines.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        // A last line of nothing (the file's end after its last line end) holds no item.
        if (i + 1 == lines.size() && i > 1 && alltrim(lines[i]).empty()) break;
        BreweryOrderLine l;
        const std::vector<std::string> values = line2array(lines[i], n);
        if (!item_of(values, n, l) || !of_the_order(values, n, order)) return false;
        order.lines.push_back(l);
    }
    return true;
}

}  // namespace exchange::brewery
