// The customer record as the register's editors keep it: the customer kind of the register,
// the allowed groups, the code of a new customer, the checks of the form (blocked and duplicate
// NIP, duplicate number, status), its two toggles, the status colours of the list, and the
// record write ZAMIANA with the exchange marks.
//
// The duplicate checks run in KONTRAHE and leave its order and record as they found them; the
// write runs inside the caller's lock of the record (a change) or of the table (an addition).
#include "customers/customers.h"
#include "customers/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

namespace customers {

using namespace platform;
namespace sc = platform::suite::customers;

namespace {

// The customer kind in force: empty for all, "1" for regular, another value for one-time
// customers. f_spkontr sets it on entry; the list and the NIP check read it through ktora_grupa.
std::string g_ktora_grupa;
// A request, good for one call, to show the list even when the customer could be found at once.
// spf1_kontr raises it and f_spkontr takes it.
bool g_force_list = false;

// The duplicate search of SPR_NIP and SPR_LICENCJE: seeks the key in the order and answers
// whether another record (or any record, for a new customer) carries it. Order and record are
// given back.
bool duplicate(int order, const std::string& key, bool czy_nowy, std::string* found_value,
               const char* field) {
    db::WorkArea& w = detail::kontrahe();
    db::KeepArea keep(&w, db::KeepArea::kOrderRecord);
    // Taken before the seek, which moves the table; it tells the edited customer from another one
    // with the same key.
    const uint32_t own = w.recno();
    w.set_order(order);
    if (!w.seek(Value(text::_pl(key))) || w.eof()) return false;
    if (!czy_nowy && w.recno() == own) return false;
    // Read while the found record is still current: on return the guard puts the table back on the
    // customer of the caller.
    if (found_value) *found_value = db::field_text(w, field);
    return true;
}

}  // namespace

namespace detail {

// Callers use the reference without a test, so a table that is not open ends in an exception here
// and not in a null pointer further on.
db::WorkArea& kontrahe() {
    db::WorkArea* w = db::areas().find("kontrahe");
    if (!w) throw RuntimeError("KONTRAHE", "the customer table is not open");
    return *w;
}

// Reads and clears in one step, so a request cannot act on a second call.
bool take_force_list() {
    const bool f = g_force_list;
    g_force_list = false;
    return f;
}

// f_spkontr calls this before and after the list, so that a request raised while the list was open
// does not reach the next look-up.
void clear_force_list() {
    g_force_list = false;
}

// Picks the word for messages and titles. Only the empty kind and "1" are tested; any other value,
// such as "2", gives the one-time word.
std::string kind_word(const std::string& kind, const char* all, const char* regular,
                      const char* one_time) {
    return kind.empty() ? all : kind == "1" ? regular : one_time;
}

// The empty kind takes every customer. Otherwise the logical field wybrany decides: kind "1" needs
// it true, another kind false, the same split as the '1' and '2' in the key of the custom order.
bool of_kind(db::WorkArea& w, const std::string& kind) {
    if (kind.empty()) return true;
    const bool regular = db::field_value(w, "wybrany").as_log();
    return kind == "1" ? regular : !regular;
}

// The empty customer is known by a code with the value 0, so blanks count as well as zeros.
bool is_empty_customer(db::WorkArea& w) {
    return val(db::field_text(w, "kontrahent")) == 0;
}

// An addition sets its mark in any case. A change sets one only where imp_status is 0, so a mark
// already waiting, for example that of an addition, is not replaced by the mark of a change.
// stat_kwar is emptied both ways. The caller must hold the lock.
void mark_changed(db::WorkArea& w, bool is_new) {
    if (is_new)
        db::put_field(w, "imp_status", Value(db::get_import(true)));
    else if (db::field_num(w, "imp_status") == 0)
        db::put_field(w, "imp_status", Value(db::get_import(false)));
    db::put_field(w, "stat_kwar", Value(""));
}

}  // namespace detail

void mark_customer_changed(db::WorkArea& w) {
    detail::mark_changed(w, false);
}

const std::string& ktora_grupa() {
    return g_ktora_grupa;
}

void set_ktora_grupa(std::string_view kind) {
    g_ktora_grupa = std::string(kind);
}

// The presence of the file kontrah9 widens the groups from three to nine.
std::string allowed_groups() {
    return fs::file("kontrah9") ? "123456789" : "123";
}

// Takes the last code of the enterprise in order 1 and adds one: after "    41" comes "    42",
// and an enterprise without customers starts with "     1". The padding on the left keeps the text
// order equal to the number order; unpadded, "10" would stand before "9" and the last key would
// not be the highest code.
std::string next_code() {
    db::WorkArea& w = detail::kontrahe();
    db::KeepArea keep(&w, db::KeepArea::kOrderRecord);
    w.set_order(1);
    const std::string przeds = suite::przeds();
    double last = 0;
    // The seek may land on a record of another enterprise, so the field is compared before its
    // code is used; otherwise the count starts from 0.
    if (w.seek(Value(przeds), true, true) && !w.eof() && db::field_text(w, "przeds") == przeds)
        last = val(db::field_text(w, "kontrahent"));
    return padl(std::to_string(static_cast<long long>(last) + 1), 6);
}

// Answers whether the form may keep this NIP. A blank one passes. A false answer of bad_nip
// refuses the number, whatever the name suggests. A NIP found with another customer is left to the
// operator, whose answer becomes the result.
bool spr_nip(const std::string& nip, bool czy_nowy) {
    if (alltrim(nip).empty()) return true;
    if (!sc::bad_nip(nip)) return false;
    if (!duplicate(8, suite::przeds() + suite::ok_nip(nip), czy_nowy, nullptr, "nip")) return true;
    const int width = db::field_width(detail::kontrahe(), "nip");
    const std::string line =
        "Istnieje jux` kontrahent o nr NIP \"" + padr(suite::daj_nip(nip), width) + "\" !";
    return tk::decyzja(false, Value("Czy akceptujesz dane ?"), 0, 0, Value::array({Value(line)}));
}

// Works as spr_nip does, but in order 10 and without a check of the number's form; the message
// shows the number as it is stored in the record found.
bool spr_licencje(const std::string& numer, bool czy_nowy) {
    if (alltrim(numer).empty()) return true;
    std::string found;
    if (!duplicate(10, suite::przeds() + numer, czy_nowy, &found, "numer")) return true;
    const std::string line = "Istnieje jux` kontrahent o numerze \"" + found + "\" !";
    return tk::decyzja(false, Value("Czy akceptujesz dane ?"), 0, 0, Value::array({Value(line)}));
}

// Here x is the screen row and y the column. As a field check (czy_valid) a known status name
// passes silently; an unknown one, or a call without czy_valid, opens the menu. Leaving the menu
// without a choice answers false and changes nothing.
bool spr_dostawca(Value& gety, int x, int y, bool czy_valid) {
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i)
        names.push_back(padr(memvar::text("p_kntst" + std::to_string(i)), 19));
    const std::string current = alltrim(a_daj_dana(gety, "DOSTAWCA").as_str());
    // Counted from 1, with 0 for a name that is not in the list; the menu then starts on its first
    // row.
    int pos = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (alltrim(names[i]) == current) {
            pos = static_cast<int>(i) + 1;
            break;
        }
    if (czy_valid && pos > 0) return true;
    tk::MenuOptions o;
    o.top = x + 2;
    o.left = y;
    o.current = pos > 0 ? pos : 1;
    o.title = " Wybierz status ";
    const int chosen = tk::menu(names, o);
    if (chosen <= 0) return false;
    // The whole name, padded to the field's width: a name cut to the length of a shorter first
    // name would no longer be found when the record is written and would become status 1.
    const std::string stored = names[static_cast<size_t>(chosen) - 1];
    m_ascan(gety, "DOSTAWCA", Value(), Value(stored));
    term::devpos(x, y);
    term::devout(tk::screen_form(stored), term::k_inv(Value(0)));
    return true;
}

// Turns over one logical item of the form and repaints it in row y. Only gety changes here; the
// table gets the value later through zamiana.
void zmien_param(bool co, int y, Value& gety) {
    const char* item = co ? "CZY_VAT" : "WYBRANY";
    const bool now = !a_daj_dana(gety, item).as_log();
    m_ascan(gety, item, Value(), Value(now));
    term::devpos(y, co ? 64 : 75);
    term::devout(now ? "Tak" : "Nie", term::k_bold(Value(0), Value(38)));
}

bool spf1_kontr() {
    g_force_list = true;
    return true;
}

// Each of the three modules has its own setting; in another module there is none and the colours
// stay off. A missing setting counts as 0.
bool detail::status_colours_on() {
    const std::string module = memvar::text("pikconfig");
    const char* setting = module == "ROZRACH"    ? "rr_kolory"
                          : module == "TK_RW"    ? "sp_kolory"
                          : module == "BRELSTAN" ? "nn_kolory"
                                                 : nullptr;
    return setting && memvar::num(setting, 0) == 1;
}

// The first number is a position in the colour list that Register::run gives to the browse, so the
// two must be changed together. No table, the end of the table, or a status outside 1 to 3 gives
// the ordinary colour.
std::array<int, 2> ustaw_kolor() {
    if (!detail::status_colours_on()) return {1, 2};
    db::WorkArea* w = db::areas().find("kontrahe");
    const int blokada = w && !w->eof() ? static_cast<int>(db::field_num(*w, "blokada")) : 0;
    switch (blokada) {
        case 1:
            return {6, 2};
        case 2:
            return {5, 2};
        case 3:
            return {4, 2};
        default:
            return {1, 2};
    }
}

// A number given by the caller is used as the status; otherwise that of the current customer is
// read. With neither, n stays -1 and, like a number above 3, gives an empty name.
std::string daj_n_stat(const Value& stat) {
    int n = -1;
    if (stat.is_num()) {
        n = static_cast<int>(stat.num());
    } else if (db::WorkArea* w = db::areas().find("kontrahe"); w && !w->eof()) {
        n = static_cast<int>(db::field_num(*w, "blokada"));
    }
    const char* names[] = {"p_st_podst", "p_st_info", "p_st_zapyt", "p_st_blok"};
    return n >= 0 && n <= 3 ? alltrim(memvar::text(names[n])) : std::string();
}

namespace {

// The order is a contract with the caller of zamiana: name i takes element i + 1 of dod_gety, so
// "DATA" takes the first and "OP_LIMIT_P" the eleventh.
const char* const kAddNames[] = {"DATA",       "UWAGI1",   "UWAGI2",    "PESEL",
                                 "DOW_OS",     "DATA_WYD", "ORGAN_WYD", "ILN",
                                 "TERMIN_PLA", "OP_LIMIT", "OP_LIMIT_P"};

// The first item has no number and the others are one behind: 1 gives BANK, 2 gives BANK1, 9 gives
// BANK8.
std::string numbered(const char* base, int i) {
    return i > 1 ? std::string(base) + std::to_string(i - 1) : std::string(base);
}

}  // namespace

namespace detail {

const char* const* additional_names() {
    return kAddNames;
}

std::string bank_item(const char* base, int i) {
    return upper_ascii(numbered(base, i));
}

}  // namespace detail

// Brings the form's parts together in gety, stops with true if nothing differs from old_gety, and
// otherwise writes the record and its marks. With nowy_nr it stores an addition under that code;
// without it the current record of KONTRAHE is the one changed, so the table must stand on it.
bool zamiana(const Value& tab_bank, Value& gety, const std::optional<std::string>& nowy_nr,
             const Value& dod_gety, const Value& old_gety) {
    for (size_t i = 0; i < 11; ++i) m_ascan(gety, kAddNames[i], Value(), dod_gety.at(i + 1));
    for (int i = 1; i <= 9; ++i) {
        const std::string bank = detail::bank_item("BANK", i),
                          konto = detail::bank_item("KONTO", i);
        // tab_bank holds nine banks and then nine accounts, so pair 2 is in elements 2 and 11. A
        // pair missing from gety is left out without shifting the others.
        if (a_daj_dana(gety, bank).is_nil() || a_daj_dana(gety, konto).is_nil()) continue;
        m_ascan(gety, bank, Value(), tab_bank.at(static_cast<size_t>(i)));
        m_ascan(gety, konto, Value(), tab_bank.at(static_cast<size_t>(9 + i)));
    }
    // The comparison needs the copies made above, or a change in the bank accounts alone would be
    // lost. It comes before DOSTAWCA is turned from the status name into the result of nrstkontr.
    if (!sc::sa_zmiany(old_gety, gety)) return true;
    m_ascan(gety, "DOSTAWCA", Value(), Value(sc::nrstkontr(a_daj_dana(gety, "DOSTAWCA").as_str())));
    // Recognises a record that was only a placeholder: code 0 and question marks in both names.
    // For it, as for an addition, no old values are handed to zmiany2bazy.
    const bool untouched_empty = val(a_daj_dana(old_gety, "KONTRAHENT").as_str()) == 0 &&
                                 a_daj_dana(old_gety, "SKROT").as_str() == replicate("?", 10) &&
                                 a_daj_dana(old_gety, "NAZWA").as_str() == replicate("?", 70);
    db::WorkArea& w = detail::kontrahe();
    const bool archive = !nowy_nr && !untouched_empty;
    const std::string code = nowy_nr ? *nowy_nr : db::field_text(w, "kontrahent");
    db::AreaGuard g(w.number());
    // A failed write returns before the marks, so the record is not announced as changed.
    if (!sc::zmiany2bazy(gety, "KONTRAHE", suite::przeds() + code, archive ? old_gety : Value()))
        return false;
    detail::mark_changed(w, nowy_nr.has_value());
    // An addition also gets the two fields of its key, enterprise and code, before everything is
    // flushed.
    if (nowy_nr) {
        db::put_field(w, "przeds", Value(suite::przeds()));
        db::put_field(w, "kontrahent", Value(*nowy_nr));
    }
    db::flush_all();
    return true;
}

namespace {

const expr::Registrar reg_spr_nip("SPR_NIP", [](expr::Args& a) -> Value {
    return Value(spr_nip(a[0].as_str(), a[1].as_log()));
});
const expr::Registrar reg_spr_licencje("SPR_LICENCJE", [](expr::Args& a) -> Value {
    return Value(spr_licencje(a[0].as_str(), a[1].as_log()));
});
const expr::Registrar reg_spf1_kontr("SPF1_KONTR",
                                     [](expr::Args&) -> Value { return Value(spf1_kontr()); });
const expr::Registrar reg_daj_n_stat("DAJ_N_STAT", [](expr::Args& a) -> Value {
    return Value(daj_n_stat(a[0]));
});
const expr::Registrar reg_ustaw_kolor("USTAW_KOLOR", [](expr::Args&) -> Value {
    const auto c = ustaw_kolor();
    return Value::array({Value(static_cast<double>(c[0])), Value(static_cast<double>(c[1]))});
});

}  // namespace

}  // namespace customers
