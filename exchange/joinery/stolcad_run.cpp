// The STOLCAD import run (STC_IMP): one order file ("_fv") made into a new customer order in the
// sales document driver, or one internal-issue file ("_rw") into a new internal issue in the
// warehouse document editor. The run reads the whole file into the XML tree, checks it, finds
// the customer and hands the header to the driver; the driver's item editor reads the lines
// (stolcad_lines.cpp, stolcad_issue.cpp) while the tree and the settings stay loaded. Nothing
// is written by the run itself: what a driver saved goes through its journal save.
//
// A file from outside is believed only once checked whole: it must be well-formed, every text
// must exist in the data code page (libxml2 has decoded it whatever its declaration, windows-1250
// and UTF-16 included), every number field must hold a plain decimal number of the range the
// document takes, every VAT rate must be one the program knows, the file must hold one document
// and no element of another vocabulary. A fault is said with the file and the line, and no
// document is opened.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "customers/customers.h"
#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/long_directory.h"
#include "platform/fs/paths.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keyboard.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/xml_tree.h"
#include "platform/xml/xml.h"
#include "sales/driver.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace exchange {

namespace {

// The letter standard the definition files give the tree (LATIN2).
constexpr int kTreeCodepage = text::kLatin2;

std::string definition_of(const std::string& kind) {
    return "xml\\stocad" + (kind.size() >= 2 ? kind.substr(kind.size() - 2) : kind) + ".txt";
}

std::string folder_path(const std::string& name) {
    std::string f = memvar::text("stc_fcat");
    if (!f.empty() && f.back() != '\\' && f.back() != '/') f += "\\";
    return f + name;
}

// A character the code page lacks, as the operator reads it.
std::string char_code(const std::string& utf8_char) {
    std::u32string u;
    unsigned char c0 = static_cast<unsigned char>(utf8_char.empty() ? 0 : utf8_char[0]);
    char32_t cp = c0;
    if (c0 >= 0xF0 && utf8_char.size() >= 4)
        cp = ((c0 & 7u) << 18) | ((utf8_char[1] & 0x3Fu) << 12) | ((utf8_char[2] & 0x3Fu) << 6) |
             (utf8_char[3] & 0x3Fu);
    else if (c0 >= 0xE0 && utf8_char.size() >= 3)
        cp = ((c0 & 0xFu) << 12) | ((utf8_char[1] & 0x3Fu) << 6) | (utf8_char[2] & 0x3Fu);
    else if (c0 >= 0xC0 && utf8_char.size() >= 2)
        cp = ((c0 & 0x1Fu) << 6) | (utf8_char[1] & 0x3Fu);
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// The largest number a number field may hold (the widest price and quantity of the item
// editor's table), and the largest value of a line.
constexpr double kLargest = 9999999.0;
constexpr double kLargestValue = 999999999999.0;

// A number of the file: an optional minus, digits, and a point with digits; blanks around it.
// A hexadecimal, exponent, infinity or NaN form is none.
std::optional<double> decimal_of(const std::string& text) {
    const std::string t = alltrim(text);
    size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
    const size_t digits_at = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == digits_at) return std::nullopt;
    if (i < t.size() && t[i] == '.') {
        const size_t fraction_at = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == fraction_at) return std::nullopt;
    }
    if (i != t.size() || i - digits_at > 20) return std::nullopt;
    return val(t);
}

// A VAT rate the file may give a line: exempt ("zw"), a rate of the program's table, or one
// of the rates the goods cards of STOLCAD orders know; an empty one is the default rate.
bool known_rate(const std::string& text) {
    const std::string t = lower_ascii(alltrim(text));
    if (t.empty() || t == "zw") return true;
    const std::optional<double> x = decimal_of(t);
    if (!x) return false;
    for (const auto& r : suite::vat_rates())
        if (r.active && std::fabs(r.procent - *x) < 0.005) return true;
    for (double known : {0.0, 3.0, 5.0, 6.0, 7.0, 8.0, 22.0, 23.0})
        if (*x == known) return true;
    return false;
}

// The whole file checked before it is believed: the first fault, "linia N: ...", or "".
std::string check_element(const xml::Node& n, const tk::DefinitionFile& def) {
    const std::vector<xml::Node> kids = n.children();
    if (kids.empty()) {
        const std::string t = n.text();
        const std::string where = "linia " + std::to_string(n.line()) + ": ";
        for (int cp : {kTreeCodepage, text::data_codepage()}) {
            std::string bad;
            if (!text::from_utf8_exact(t, cp, &bad))
                return where + "znak " + char_code(bad) + " w polu " + n.name() +
                       " nie istnieje w stronie kodowej danych";
        }
        auto type = def.types.find(n.name());
        if (type != def.types.end() && type->second == 'N') {
            const std::optional<double> x = decimal_of(t);
            if (!x) return where + "pole " + n.name() + " nie jest liczba`";
            if (std::fabs(*x) > kLargest)
                return where + "wartos`c` pola " + n.name() + " spoza zakresu";
            // A line's quantity, price and surcharge are never below zero.
            if (*x < 0 && (n.name() == "Ilosc" || n.name() == "CenaNetto" || n.name() == "Doplata"))
                return where + "ujemna wartos`c` pola " + n.name();
        }
        if (n.name() == "Vat" && !known_rate(t))
            return where + "nieznana stawka VAT: \"" + alltrim(t) + "\"";
        return "";
    }
    for (const xml::Node& k : kids)
        if (std::string e = check_element(k, def); !e.empty()) return e;
    return "";
}

// A product line of an order has a quantity (one left out is read as 0: an item of nothing,
// whose price the item would be divided by); an accessory of no quantity adds nothing to its
// product and an issue's item of none takes nothing off stock, so both are read as they are.
// Every line's value as the item editor makes it (quantity times the price with its surcharge)
// fits the document's fields.
std::string check_line_value(const xml::Node& pozycja, bool product_of_order) {
    const auto num = [&](const char* name) {
        const std::optional<std::string> t = pozycja.child_text(name);
        return t ? decimal_of(*t).value_or(0) : 0.0;
    };
    if (product_of_order && num("Ilosc") == 0)
        return "linia " + std::to_string(pozycja.line()) + ": ilos`c` pozycji (Ilosc) ro`wna zero";
    const double value = num("Ilosc") * (num("CenaNetto") + num("Doplata"));
    if (std::fabs(value) > kLargestValue)
        return "linia " + std::to_string(pozycja.line()) + ": wartos`c` pozycji spoza zakresu";
    return "";
}

// The order number and date of a document's header: a number that the document's order number
// field holds, never empty (the goods codes of the lines are made of it), and a date that is a
// day of the calendar when it is given.
std::string check_header(const xml::Node& doc) {
    const std::vector<xml::Node> headers = doc.children("NAGLOWEK");
    if (headers.empty()) return "";
    const xml::Node& h = headers.front();
    const std::string where = "linia " + std::to_string(h.line()) + ": ";
    const std::optional<std::string> nr = h.child_text("NRZLEC");
    const std::string number = nr ? alltrim(text::from_utf8(*nr, text::data_codepage())) : "";
    if (number.empty()) return where + "brak numeru zlecenia (NRZLEC)";
    if (!joinery::fits_order_number(number))
        return where + "numer zlecenia (NRZLEC) dl`ux`szy nix` " +
               std::to_string(joinery::order_number_width()) + " znako`w";
    if (const std::optional<std::string> d = h.child_text("DATA")) {
        const std::string t = strtran(alltrim(*d), "/", "");
        if (!t.empty() && (t.size() != 8 || platform::stod(t).empty()))
            return where + "nieprawidl`owa data zlecenia (DATA): \"" + alltrim(*d) + "\"";
    }
    return "";
}

// The lines of an order: the first one a product (an accessory adds to the product before it).
std::string check_first_line(const xml::Node& doc) {
    for (const xml::Node& poz : doc.children("POZYCJE"))
        for (const xml::Node& p : poz.children("POZYCJA")) {
            if (p.child_text("Symbol")) return "";
            if (p.child_text("Identyf"))
                return "linia " + std::to_string(p.line()) +
                       ": dodatek (Identyf) przed pierwszym produktem";
            return "";
        }
    return "";
}

std::string check_file(const std::string& path, const std::string& definition) {
    std::string why;
    const std::optional<tk::DefinitionFile> def = tk::read_definition(definition, &why);
    if (!def) return why;
    const std::optional<xml::Document> doc = xml::Document::load_file(fs::map_path(path), &why);
    if (!doc) return why;
    const xml::Node root = doc->root();
    // A file of another vocabulary (its elements in a namespace) is no STOLCAD file, whatever
    // its elements are called.
    if (!root.namespace_uri().empty())
        return "linia " + std::to_string(root.line()) + ": element " + root.name() +
               " w przestrzeni nazw " + root.namespace_uri() + " - to nie jest plik STOLCAD";
    // A file whose root is another element is no STOLCAD file.
    if (root.name() != "STOLCAD")
        return "linia " + std::to_string(root.line()) + ": element " + root.name() +
               " - to nie jest plik STOLCAD";
    if (std::string e = check_element(root, *def); !e.empty()) return e;
    // One document a file: a second order or issue (in the same list or in a second one) would
    // be passed over unread.
    for (const char* list : {"FAKTURY", "ROZCHOD"}) {
        size_t count = 0;
        for (const xml::Node& l : root.children(list)) {
            const std::vector<xml::Node> docs = l.children(list[0] == 'F' ? "FAKTURA" : "RW");
            for (const xml::Node& d : docs) {
                if (++count > 1)
                    return "linia " + std::to_string(d.line()) +
                           ": drugi dokument w pliku (plik mox`e zawierac` jeden dokument)";
                if (std::string e = check_header(d); !e.empty()) return e;
                if (list[0] == 'F')
                    if (std::string e = check_first_line(d); !e.empty()) return e;
                for (const xml::Node& poz : d.children("POZYCJE"))
                    for (const xml::Node& p : poz.children("POZYCJA"))
                        if (std::string e = check_line_value(
                                p, list[0] == 'F' && p.child_text("Symbol").has_value());
                            !e.empty())
                            return e;
            }
        }
    }
    return "";
}

// The order date: the text without its "/" read as YYYYMMDD; anything else the empty date.
Date order_date(const Value& v) {
    const std::string t = strtran(alltrim(v.as_str()), "/", "");
    if (t.size() != 8) return Date{};
    for (char c : t)
        if (c < '0' || c > '9') return Date{};
    return platform::stod(t);
}

Value text_of(const Value& v) {
    return Value(v.is_char() ? v.str() : std::string());
}

// The tree walked down through required nodes; false with the tree routine's text.
bool enter(std::initializer_list<const char*> nodes, std::string& opis) {
    for (const char* n : nodes)
        if (!va_childnode(std::string(n), opis)) return false;
    return true;
}

}  // namespace

bool stc_value(const std::string& cPole, Value& wartosc, std::string& opisbledu, bool lWymagane,
               const Value& WartDom) {
    bool ok;
    // A field of the file is a value element of the level: read it as the required field it
    // then is; an absent one gives the default.
    if (!lWymagane && tk::ie_seek(cPole) && !tk::ie_node())
        ok = va_value(Value(cPole), wartosc, opisbledu, Value(true), WartDom);
    else
        ok = va_value(Value(cPole), wartosc, opisbledu, Value(lWymagane), WartDom);
    // The engine gave the text in the tree's standard; the program keeps the data code page.
    if (ok && wartosc.is_char() && text::data_codepage() != kTreeCodepage)
        wartosc = Value(
            text::from_utf8(text::to_utf8(wartosc.str(), kTreeCodepage), text::data_codepage()));
    return ok;
}

Value daj_plik(const std::string& cTyp) {
    const std::string folder = memvar::text("stc_fcat");
    const std::vector<fs::LongEntry> files = fs::long_directory(folder_path("*" + cTyp + ".xml"));
    if (files.empty()) {
        tk::kom3(Value::array(
                     {Value("Brak w katalogu: \"" + upper_ascii(alltrim(folder)) + "\""),
                      Value("pliko`w STOLCAD \"*" + cTyp + ".xml\" do importu " +
                            (cTyp.rfind("_fv", 0) == 0 ? "zamo`wien`" : "wydan` wewne`trznych") +
                            " !")}),
                 0, 0, 4);
        return Value(false);
    }
    const int chosen = joinery::choose_file(files);
    if (chosen < 0) return Value::array();
    const fs::LongEntry& e = files[static_cast<size_t>(chosen)];
    return Value::array({Value(e.name), Value(e.shown)});
}

bool stc_zam(std::string& opisbledu) {
    joinery::OrderTables tables;
    bool result = tables.opened();
    if (!result) opisbledu = "Bl`a`d otwarcia baz";
    Value nip, kontrahent(""), skrot("");
    if (result) result = enter({"FAKTURY", "FAKTURA", "NAGLOWEK"}, opisbledu);
    if (result) result = stc_value("NIP", nip, opisbledu, false, Value(""));
    if (result && !joinery::customer_by_nip(text_of(nip).str(), kontrahent, skrot)) {
        Value nazwa, miasto, kod, ulica, nrdomu;
        for (auto [name, v] : {std::pair{"NAZWA", &nazwa}, std::pair{"MIASTO", &miasto},
                               std::pair{"KODPOCZTOWY", &kod}, std::pair{"ULICA", &ulica},
                               std::pair{"NRDOMU", &nrdomu}})
            if (result) result = stc_value(name, *v, opisbledu, false, Value(""));
        if (!result) {
            opisbledu = "Brak kontrahenta w bazie!";
        } else {
            const std::string street =
                alltrim(text_of(ulica).str()) + " " + alltrim(text_of(nrdomu).str());
            const Value lines = joinery::customer_lines(
                text_of(nazwa).str(), text_of(nip).str(), street, text_of(kod).str(),
                text_of(miasto).str(), "Brak kontrahenta w bazie kontrahento`w");
            const Value data = Value::array({text_of(nip), text_of(nazwa), text_of(kod),
                                             text_of(miasto), text_of(ulica), text_of(nrdomu)});
            result = joinery::add_customer(lines, data, kontrahent, skrot, opisbledu);
        }
    }
    Value nr, data;
    if (result) result = stc_value("NRZLEC", nr, opisbledu, false, Value(""));
    if (result) result = stc_value("DATA", data, opisbledu, false, Value(""));
    if (result) result = va_parentnode(opisbledu);
    tables.close();
    if (result) {
        result = joinery::new_order(kontrahent, text_of(nr), Value(order_date(data)), opisbledu);
        if (result) result = va_parentnode(opisbledu) && va_parentnode(opisbledu);
    }
    return result;
}

bool stc_ww(std::string& opisbledu) {
    const int area = db::areas().current_area();
    Value nr, data;
    bool result = enter({"ROZCHOD", "RW", "NAGLOWEK"}, opisbledu);
    if (result) result = stc_value("NRZLEC", nr, opisbledu, false, Value(""));
    if (result) result = stc_value("DATA", data, opisbledu, false, Value(""));
    if (result) result = va_parentnode(opisbledu);
    if (result) {
        Value opis(opisbledu);
        warehouse::ObrotyArgs args;
        args.operacja = "1";
        args.cStcNrZlec = text_of(nr);
        args.dStcData = Value(order_date(data));
        args.opisbledu = &opis;
        result = warehouse::obroty_run(args);
        opisbledu = opis.as_str();
        if (result) result = va_parentnode(opisbledu) && va_parentnode(opisbledu);
    }
    db::areas().select_area(area);
    return result;
}

bool stc_imp(const std::string& cTyp) {
    joinery::stl_okdok() = false;
    if (!ini_stc(Value())) return false;
    struct Release {
        ~Release() {
            stc_release();
            term::clear_keyboard();
        }
    } release;
    const Value entry = daj_plik(cTyp);
    if (!entry.is_array() || entry.arr().empty()) return false;
    const std::string name = entry.arr()[0].str(), shown = entry.arr()[1].str();
    tk::ie_init(20);
    // The suite-XML letter standard is not this file's: the tree's texts come as they are.
    const std::string standard = fimp_pl(std::string("BRAK"));
    struct Tree {
        std::string standard;
        ~Tree() {
            tk::ie_destroy();
            fimp_pl(standard);
        }
    } tree{standard};
    const std::string path = folder_path(name);
    const std::string definition = definition_of(cTyp);
    std::string ie_err;
    bool read = tk::ie_import(definition, path, ie_err);
    if (read) {
        ie_err = check_file(path, definition);
        read = ie_err.empty();
    }
    if (!read) {
        tk::ie_destroy();
        // The operator reads the file by its shown name, not by the machine's path.
        const std::string prefix = "Plik " + path + ": ";
        if (ie_err.rfind(prefix, 0) == 0) ie_err.erase(0, prefix.size());
        Array lines = {Value("Bl`a`d w trakcie odczytu danych z pliku:"), Value(shown)};
        if (!ie_err.empty()) lines.emplace_back(ie_err);
        tk::kom3(Value::array(lines), 0, 0, 4);
        return false;
    }
    // The top of the file: the children of its root element.
    tk::ie_nodetop();
    tk::ie_childnode();
    std::string opis;
    Value ver, enc;
    bool result = va_seek_node("Xml", opis) && va_childnode(std::nullopt, opis) &&
                  stc_value("Xml_ver", ver, opis, true, Value()) &&
                  stc_value("Encoding", enc, opis, true, Value());
    if (result) {
        joinery::stl_stnd() = enc.as_str();
        result = va_parentnode(opis);
    }
    if (result) result = cTyp.rfind("_rw", 0) == 0 ? stc_ww(opis) : stc_zam(opis);
    tk::ie_destroy();
    if (!result && !joinery::stl_okdok())
        tk::kom3(Value::array({Value("Import danych z pliku: " + shown), Value(opis)}), 0, 0, 3);
    return result;
}

namespace {
const expr::Registrar reg_stc_imp("STC_IMP",
                                  [](expr::Args& a) { return Value(stc_imp(a[0].as_str())); });
}  // namespace

}  // namespace exchange
