// The services the STOLCAD and WH OKNA imports share (see joinery.h).
#include <string>
#include <vector>

#include "customers/customers.h"
#include "documents/prices_conversions.h"
#include "exchange/joinery/joinery.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/suite/schema.h"
#include "platform/suite/settings.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/driver.h"
#include "sales/sales.h"

using namespace platform;

namespace exchange::joinery {

// Carries an import from its settings to the order: a set of public variables is loaded from its
// file, edited, saved and released; then a file is chosen, the customer found or added, the order
// made and its lines valued. The settings live in public memory variables, so they must be loaded
// before the code that reads them and released afterwards. Tables are looked up by alias and
// mostly not opened here: without them the lookups answer empty or false. OrderTables opens the
// customer and order tables and must outlive the calls that use them.
std::string set_file(std::string_view ext) {
    // Only blanks of the enterprise code are replaced: code "A 1", branch "B" and ext ".stc" end
    // the path with "\spA_1B.stc".
    return suite::przeds_path() + suite::_kat_mem() + "\\sp" + strtran(suite::przeds(), " ", "_") +
           suite::zaklad() + std::string(ext);
}

// The order matters: the initial values come first so that a variable absent from the file still
// exists, then the file overwrites them, and the type check comes last. A variable declared 'N'
// that the file restores as 'C' takes its fallback, so later numeric reads find a number.
void load_set(const std::vector<SettingVar>& set, std::string_view ext) {
    for (const SettingVar& v : set) memvar::declare_public(v.name) = v.initial;
    const std::string file = set_file(ext);
    if (fs::file(file)) restore_memvars(fs::map_path(file), false);
    for (const SettingVar& v : set)
        if (memvar::type_of(v.name) != v.type) memvar::declare_public(v.name) = v.fallback;
}

// The variables stay declared whichever answer is given, so release_set is needed after a false
// one too. init_var has to be a logical variable of the set, as it is read right after loading.
bool start_set(const std::vector<SettingVar>& set, std::string_view ext, const Value& param,
               const char* init_var, const char* third_line) {
    load_set(set, ext);
    if ((param.is_log() && param.log()) || memvar::log(init_var)) return true;
    not_initialised(third_line);
    return false;
}

// area_ is declared before open_ in the class and so initialised first: it records the work area
// current before the set is opened.
OrderTables::OrderTables()
    : area_(db::areas().current_area()),
      open_(db::_open_set("ROZRACH | WALUTY | KONTRAHE | KNT_OPAK | ZAMOW", "SSSSS")) {}

// The tables are closed at most once, and not at all when opening failed. The old work area is
// selected on each call, including the destructor's call after an explicit close().
void OrderTables::close() {
    if (open_) db::_close_set("ROZRACH");
    open_ = false;
    db::areas().select_area(area_);
}

// The driver takes its arguments by position: 1 the kind 203, 4 the customer, 8 the number, 9 the
// date, 10 the error by reference, 13 the file. The nil values hold the places between, so adding
// or dropping one shifts all that follow. `error` is overwritten on success as well.
bool new_order(const Value& customer, const Value& number, const Value& date, std::string& error,
               const Value& file) {
    Value e(error);
    expr::Args a;
    a.push(Value(203));
    a.push(Value());
    a.push(Value());
    a.push(customer);
    for (int i = 0; i < 3; ++i) a.push(Value());
    a.push(number);
    a.push(date);
    a.push_ref(e);
    if (!file.is_nil()) {
        a.push(Value());
        a.push(Value());
        a.push(file);
    }
    const bool result = sales::faktura(a);
    error = e.as_str();
    return result;
}

bool fits_order_number(const std::string& number) {
    if (db::WorkArea* n = db::areas().find("naglowek"))
        return db::text_fits(*n, "nr_zamow", number);
    return static_cast<int>(alltrim(number).size()) <= order_number_width();
}

// The open table's own width comes first, the schema's only when NAGLOWEK is not open. A layout
// without the field throws, as no width could be answered.
int order_number_width() {
    if (db::WorkArea* n = db::areas().find("naglowek")) return db::field_width(*n, "nr_zamow");
    const suite::TableSchema* s = suite::find_schema("NAGLOWEK");
    const suite::FieldDef* f = s ? s->field("nr_zamow") : nullptr;
    if (!f) throw RuntimeError("joinery", "the layout of NAGLOWEK has no field nr_zamow");
    return f->len;
}

void release_set(const std::vector<SettingVar>& set) {
    for (const SettingVar& v : set) memvar::release_publics(v.name);
}

// The folder is made before the write, since the first save for an enterprise may come before its
// folder exists.
bool save_set(std::string_view ext, std::string_view mask) {
    const std::string file = set_file(ext);
    suite::ensure_folder_of(file);
    if (save_memvars(fs::map_path(file), mask)) return true;
    tk::kom3(Value::array({Value("Nie zapisano parametro`w w pliku:"), Value(file)}), 0, 0, 3);
    return false;
}

void not_initialised(const char* third_line) {
    tk::kom3(Value::array({Value("Opcja nie zainicjowana!"), Value("Wejdz` do opcji \"Parametry\""),
                           Value(third_line)}),
             0, 0, 3);
}

// Any type other than "ZA" is handled as internal issues. `pos` counts from 1, being the size of
// `symbols` just after the push, so 0 is free to mean not found. `symbols` and the names answered
// run in parallel.
std::vector<std::string> a_doki_typ(std::string_view typ, std::string_view current, int& pos,
                                    std::vector<std::string>& symbols) {
    std::vector<std::string> names;
    symbols.clear();
    pos = 0;
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return names;
    // Customer orders are the sales kinds of the order stock effect, internal issues the sales
    // kinds of the internal turnover that are no corrections.
    const bool orders = typ == "ZA";
    db::KeepArea keep(d);
    d->set_order(1);
    const std::string key = suite::przeds() + suite::zaklad();
    // The seek lands on the first kind of the enterprise and branch; the records of one key lie
    // together in this order, so the first different key ends the walk. Deleted records are passed
    // over by hand.
    for (d->seek(Value(key), true); !d->eof(); d->skip()) {
        if (db::field_text(*d, "przeds") + db::field_text(*d, "zaklad") != key) break;
        if (d->table().deleted()) continue;
        if (db::field_text(*d, "oper_kier") != "s") continue;
        const std::string m = db::field_text(*d, "magazyn");
        if (orders ? m != "7" : (m != "1" || db::field_text(*d, "vat") == "1")) continue;
        // Both sides of the comparison below are brought to three characters, so "ZA" and "ZA "
        // count as the same symbol.
        const std::string sym = padr(db::field_text(*d, "dokument"), 3);
        symbols.push_back(sym);
        names.push_back(sym + " - " + rtrim(db::field_text(*d, "nazwa_dok")));
        if (sym == padr(std::string(current), 3)) pos = static_cast<int>(symbols.size());
    }
    return names;
}

// With p_query below 2 nothing is asked: Esc leaves and any other key saves. From 2 on the
// operator confirms, and a refused save is told through screen_outcome, which itself stays silent
// until p_query is above 2.
ScreenEnd screen_end(bool esc, const char* what) {
    const double query = memvar::num("p_query");
    if (esc) {
        if (query < 2 || tk::decyzja(true, Value("Chcesz opus`cic` edycje` parametro`w ?"), 0, 0))
            return ScreenEnd::leave;
        return ScreenEnd::edit;
    }
    if (query < 2 || tk::decyzja(true, Value("Chcesz zapamie`tac` parametry ?")))
        return ScreenEnd::save;
    screen_outcome(false, what);
    return ScreenEnd::leave;
}

void screen_outcome(bool saved, const char* what) {
    if (memvar::num("p_query") <= 2) return;
    tk::kom3(Value(std::string("Parametry importu z pliko`w ") + what +
                   (saved ? " zostal`y zapamie`tane !" : " nie zostal`y zapamie`tane !")),
             0, 0, 3);
}

// The menu answers from 1, with 0 for Esc, while the result counts from 0: row 3 gives index 2.
// The question before the import is asked at every p_query level, unlike the one on Esc.
int choose_file(const std::vector<fs::LongEntry>& files) {
    std::vector<std::string> rows;
    for (const fs::LongEntry& e : files) rows.push_back(padr(e.shown, 30));
    int current = 1;
    for (;;) {
        tk::MenuOptions o;
        o.top = 0;
        o.left = 0;
        o.current = current;
        o.title = "Wybierz plik importu";
        const int chosen = tk::menu(rows, o);
        if (chosen == 0) {
            if (memvar::num("p_query") < 2 ||
                tk::decyzja(true, Value("Chcesz zaniechac` wyboru ?")))
                return -1;
            continue;
        }
        // Remembered so that, after a refusal, the list opens again on the same file.
        current = chosen;
        const fs::LongEntry& e = files[static_cast<size_t>(chosen - 1)];
        if (tk::decyzja(true, Value("Wykonac` import zamo`wienia z tego pliku ?"), 0, 0,
                        Value::array({Value("Wybrano plik: " + alltrim(e.shown))})))
            return chosen - 1;
    }
}

namespace {

// The domestic form of a tax number: ten digits (blanks, dashes and a "PL" prefix aside).
std::string domestic_form(const std::string& nip) {
    // "PL 123-456-78-90" is reduced to its ten digits and passed to daj_nip. A letter left after
    // the prefix is removed, as in "DE123456789", or another count of digits gives an empty
    // string.
    std::string t = upper_ascii(alltrim(nip));
    if (t.rfind("PL", 0) == 0) t.erase(0, 2);
    std::string digits;
    for (char c : t) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != ' ' && c != '-')
            return "";
    }
    return digits.size() == 10 ? suite::daj_nip(digits) : "";
}

// The EU VAT form: a country prefix of two letters followed by the number.
std::string eu_form(const std::string& nip) {
    // A domestic number yields its EU form here too, so a non-empty result alone does not mean a
    // foreign customer; customer_by_nip checks the domestic form first.
    if (!domestic_form(nip).empty()) return suite::daj_nip(nip, true);
    const std::string t = alltrim(nip);
    return suite::customers::nip_kod_kraju(t).empty() ? "" : t;
}

}  // namespace

bool customer_by_nip(const std::string& nip, Value& kontrahent, Value& skrot) {
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k) return false;
    // Set before the empty check, so that even a blank number leaves the table on order 8.
    k->set_order(8);
    if (alltrim(nip).empty()) return false;
    const std::string dom = domestic_form(nip), eu = eu_form(nip);
    bool found = false;
    if (dom.empty() && !eu.empty()) {
        k->set_order(12);
        found = k->seek(Value(text::_pl(suite::przeds() + suite::ok_nip(eu))));
    } else if (!dom.empty()) {
        found = k->seek(Value(text::_pl(suite::przeds() + suite::ok_nip(dom))));
    }
    // On failure the two outputs keep what the caller had in them.
    if (!found) return false;
    kontrahent = Value(db::field_text(*k, "kontrahent"));
    skrot = Value(db::field_text(*k, "skrot"));
    return true;
}

Value customer_lines(const std::string& name, const std::string& nip, const std::string& street,
                     const std::string& code, const std::string& town, const std::string& closing) {
    std::string shown = alltrim(name);
    // 67 characters and three dots make 70, which with the two leading blanks fill the 72 of the
    // line exactly.
    if (shown.size() > 70) shown = shown.substr(0, 67) + "...";
    return Value::array({Value(padr("Kontrahent:", 72)), Value(padr("  " + shown, 72)),
                         Value(padr("NIP: " + alltrim(nip), 72)),
                         Value(padr("Ulica: " + street, 72)),
                         Value(padr("Kod: " + alltrim(code) + ", miasto: " + alltrim(town), 72)),
                         Value(""), Value(closing)});
}

bool add_customer(const Value& lines, const Value& data, Value& kontrahent, Value& skrot,
                  std::string& opisbledu) {
    if (!tk::decyzja(true, Value("Chcesz dodac` kontrahenta do bazy?"), 0, 0, lines)) {
        opisbledu = "Brak kontrahenta w bazie!";
        return false;
    }
    // The register opens on the new customer's form filled from the data: the customer is the
    // one the operator adds there, or picks in the list, and none when the list is left.
    customers::RegisterOptions o;
    o.aNewKontr = data;
    // Local copies receive the register's answer, so the caller's values change only once a
    // customer with a non-blank number was chosen.
    Value s(""), k("");
    if (!customers::f_spkontr("", s, k, o) || alltrim(k.as_str()).empty()) {
        opisbledu = "Nie wybrano kontrahenta !";
        return false;
    }
    kontrahent = k;
    skrot = s;
    return true;
}

bool pozpodsum(double nDodWart) {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return true;
    auto r2 = [](double v) { return e_round(v, 2); };
    const double ilosc = db::field_num(*t, "ilosc");
    const std::string vat = db::field_text(*t, "vat_symbol");
    // The price is rounded before the value is taken from it, so the line may differ from the
    // amount given: 100.00 over quantity 3 gives price 33.33 and value 99.99. With quantity 0 the
    // value is 0.
    double cena_sp = ilosc != 0 ? r2(nDodWart / ilosc) : db::field_num(*t, "cena_sp");
    double wart_obl = r2(ilosc * cena_sp);
    double wartosc_p = wart_obl;
    double kw = r2(wartosc_p * suite::getprocptu(Value(vat)) / 100);
    db::put_field(*t, "cena_pobon", Value(cena_sp));
    // On a gross document the price is derived again from net plus tax: at 23% the 99.99 carries
    // 23.00, 122.99 over 3 gives 41.00, and the gross value becomes 123.00. Tax is then taken out
    // of the gross and the net is what remains. cena_pobon was stored before this and keeps the
    // net price.
    if (!memvar::log("_czy_vat")) {
        if (ilosc != 0) cena_sp = r2((wartosc_p + kw) / ilosc);
        const double wart_brut = r2(cena_sp * ilosc);
        kw = r2(wart_brut * documents::stbr_by_setting(vat) / 100);
        wart_obl = wart_brut - kw;
        wartosc_p = wart_obl;
        db::put_field(*t, "wart_brut", Value(wart_brut));
    }
    db::put_field(*t, "cena_sp", Value(cena_sp));
    db::put_field(*t, "wart_obl", Value(wart_obl));
    db::put_field(*t, "wartosc_p", Value(wartosc_p));
    db::put_field(*t, "kw_podatku", Value(kw));
    // The record is written out before _oblicz recomputes the line; the guard makes TYMCZAS
    // current for that call.
    t->table().flush_record();
    db::AreaGuard g(t->number());
    sales::_oblicz(Value(6.0), Value(), Value(true));
    return true;
}

// One value serves the whole program and keeps its last setting between runs; callers write
// through the reference.
bool& stl_okdok() {
    static bool v = false;
    return v;
}
std::string& stl_stnd() {
    static std::string v;
    return v;
}
bool& wh_okdok() {
    static bool v = false;
    return v;
}

}  // namespace exchange::joinery
