// The small windows of the customer register: the detail panel, the additional data, the bank
// accounts (shown and edited as the 18-item bank list), the edit of a customer's name, address
// and NIP with its previous version archived, and the refresh of the current customer.
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/customers/customers_internal.h"
#include "platform/suite/nip.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite::customers {

namespace {

// Number of bank/account pairs in one list. A list holds twice that: items 0 to 8 are bank names
// and items 9 to 17 their accounts, so the account of pair p is always at kBankPairs + p. Reading,
// showing and editing all count on this split.
constexpr int kBankPairs = 9;

// Pair 0 is the bare stem and the others carry their number: "konto", "konto1" ... "konto8".
std::string bank_field(const char* stem, int pair) {
    return pair == 0 ? std::string(stem) : std::string(stem) + std::to_string(pair);
}

// A hyphen goes in only when the trimmed code is exactly five digits: "00950" becomes "00-950".
// Anything else, such as a code that already has its hyphen, comes back merely trimmed.
std::string postal(const std::string& kod) {
    const std::string k = alltrim(kod);
    if (k.size() == 5 && all_numerics(k) == k) return k.substr(0, 2) + "-" + k.substr(2);
    return k;
}

void label_value(int row, int col, const std::string& label, const std::string& value) {
    term::devpos(row, col);
    term::devout(tk::screen_form(label) + " ", term::k_norm());
    term::devout(tk::screen_form(value), term::k_bold());
}

// A table without the field and an empty date both give "", so the caller prints the label with
// nothing after it.
std::string date_text(db::WorkArea& w, const char* name) {
    const int i = w.field_index(name);
    if (i < 0) return {};
    const Date d = w.get(i).date();
    return d.empty() ? std::string() : dtoc(d);
}

// The record's bank list: names of bank, bank1 ... bank8, then their accounts.
Value bank_list(db::WorkArea& w) {
    Value list = Value::array(2 * kBankPairs);
    for (int p = 0; p < kBankPairs; ++p) {
        list.arr()[static_cast<size_t>(p)] =
            Value(db::field_text(w, bank_field("bank", p).c_str()));
        list.arr()[static_cast<size_t>(kBankPairs + p)] =
            Value(db::field_text(w, bank_field("konto", p).c_str()));
    }
    return list;
}

void wait_any_key() {
    tk::StatlineGuard line("Nacis`nij dowolny klawisz...");
    term::wait_key();
}

}  // namespace

// Returns the screen content the panel covered. Without a current customer the panel is still
// blanked and that content still returned; nil comes back only when the row lies below the last
// usable one, and then nothing was drawn.
Value show_kontrah(int row) {
    detail::CustomerArea k;
    // The three bottom screen rows stay free. With maxrow() 24 the last usable row is 21, so a
    // panel started at row 19 shows just its first three lines; the row checks below drop the
    // rest.
    const int last = term::maxrow() - 3;
    const int right = term::maxcol() - 1;
    if (row > last) return Value();
    Value saved = tk::save_window(row, 1, last, right);
    term::fill(row, 1, last, right, ' ', term::standard_attr());
    if (!k.on_customer()) return saved;
    db::WorkArea& w = k.area();
    auto f = [&w](const char* n) { return rtrim(db::field_text(w, n)); };
    label_value(row, 2, "Nazwa:", left(f("nazwa"), 70));
    std::string adres = postal(f("kod")) + " " + f("miasto") + ", " + f("ulica") + " " + f("nr_d");
    // The flat number follows a slash only when there is one: house 5, flat 12 gives "5/12", no
    // flat gives "5".
    if (!f("nr_m").empty()) adres += "/" + f("nr_m");
    if (row + 1 <= last) label_value(row + 1, 2, "Adres:", left(adres, 70));
    if (row + 2 <= last) {
        label_value(row + 2, 2, "NIP:", padr(daj_nip(f("nip")), 15));
        label_value(row + 2, 24, "REGON:", padr(f("regon"), 15));
        label_value(row + 2, 47, "Tel.:", f("tel"));
    }
    if (row + 3 <= last) {
        label_value(row + 3, 2, "Status:", padr(shstkontr(f("dostawca")), 19));
        label_value(row + 3, 32, "Grupa:", f("grupa"));
        label_value(row + 3, 42, "Upust:", str(db::field_num(w, "upust"), 6, 2));
        label_value(row + 3, 57, "Termin:", str(db::field_num(w, "termin_pla"), 3, 0));
    }
    if (row + 4 <= last) label_value(row + 4, 2, "Uwagi:", left(f("uwagi"), 70));
    return saved;
}

void show_dod() {
    detail::CustomerArea k;
    if (!k.on_customer()) return;
    db::WorkArea& w = k.area();
    auto f = [&w](const char* n) { return rtrim(db::field_text(w, n)); };
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 6, 8, 19, 72, "Dodatkowe dane kontrahenta", Value(38)));
    label_value(8, 10, "Data:", date_text(w, "data"));
    label_value(9, 10, "Uwagi 1:", left(f("uwagi1"), 50));
    label_value(10, 10, "Uwagi 2:", left(f("uwagi2"), 50));
    label_value(11, 10, "PESEL:", f("pesel"));
    label_value(12, 10, "Dowo`d osobisty:", f("dow_os"));
    label_value(13, 10, "Data wydania:", date_text(w, "data_wyd"));
    label_value(14, 10, "Organ wydaja`cy:", left(f("organ_wyd"), 40));
    label_value(15, 10, "ILN:", f("iln"));
    label_value(16, 10, "Termin pl`atnos`ci:", str(db::field_num(w, "termin_pla"), 3, 0));
    label_value(17, 10, "Limit salda opakowan`:", str(db::field_num(w, "op_limit"), 13, 2));
    label_value(18, 10, "% salda opakowan`:", str(db::field_num(w, "op_limit_p"), 6, 2));
    wait_any_key();
}

// Shows the pairs that have a bank or an account. Empty pairs are left out and the rest move up,
// so a row's place in the window is not its pair number.
void pok_banki() {
    detail::CustomerArea k;
    if (!k.on_customer()) return;
    Value list = bank_list(k.area());
    std::vector<std::string> rows;
    for (int p = 0; p < kBankPairs; ++p) {
        const std::string bank = rtrim(list.arr()[static_cast<size_t>(p)].as_str());
        const std::string konto = rtrim(list.arr()[static_cast<size_t>(kBankPairs + p)].as_str());
        if (!bank.empty() || !konto.empty()) rows.push_back(padr(bank, 30) + " " + konto);
    }
    if (rows.empty()) {
        tk::kom3(Value("Kontrahent nie ma rachunko`w bankowych !"), 0, 0, 3);
        return;
    }
    tk::ColourSetGuard colours{Value(38)};
    // One border row above and one below the list: three accounts give bottom 12 and text on rows
    // 9 to 11.
    const int top = 8, bottom = top + static_cast<int>(rows.size()) + 1;
    tk::WindowGuard win(
        tk::_rozwin(-2, top, 2, bottom, 77, "Rachunki bankowe kontrahenta", Value(38)));
    for (size_t i = 0; i < rows.size(); ++i) {
        term::devpos(top + 1 + static_cast<int>(i), 4);
        term::devout(tk::screen_form(left(rows[i], 72)), term::k_norm());
    }
    wait_any_key();
}

// Works on a padded copy and replaces the caller's list only when an edit was confirmed with a
// change, which is also the only case that returns true. A value that is not an array becomes an
// empty one in any case, even when just shown.
bool dod_banki(Value& banki, bool edit) {
    if (!banki.is_array()) banki = Value::array();
    // Sized once, before the entry fields are bound to its elements by reference. Adding elements
    // later could move them and leave those fields pointing at freed memory.
    std::vector<Value> fields(2 * kBankPairs);
    for (size_t i = 0; i < fields.size(); ++i) {
        // A list shorter than 18 items, or one holding something other than text, is read as "" in
        // those places.
        const Value v = i < banki.arr().size() ? banki.arr()[i] : Value();
        fields[i] = Value(v.is_char() ? v.str() : std::string());
        // Padding gives the operator room to type: 40 characters for a bank, 50 for an account,
        // scrolled within the 25 and 46 shown. Longer text is kept whole, not cut.
        const int width = i < kBankPairs ? 40 : 50;
        if (static_cast<int>(fields[i].str().size()) < width)
            fields[i] = Value(padr(fields[i].str(), width));
    }
    tk::ColourSetGuard colours{Value(38)};
    const int top = 6;
    tk::WindowGuard win(tk::_rozwin(-2, top, 1, top + kBankPairs + 3, 78,
                                    "Banki i rachunki kontrahenta", Value(38)));
    term::devpos(top + 1, 3);
    term::devout(tk::screen_form(padr("Bank", 27) + "Numer rachunku"), term::k_norm());
    tk::GetList list;
    for (int p = 0; p < kBankPairs; ++p) {
        const int r = top + 2 + p;
        list.push_back(tk::Get::ref(r, 3, fields[static_cast<size_t>(p)], "bank", "@S25"));
        list.push_back(
            tk::Get::ref(r, 30, fields[static_cast<size_t>(kBankPairs + p)], "konto", "@S46"));
    }
    // Display only: the fields are drawn unfocused, and false tells the caller that the list has
    // not changed.
    if (!edit) {
        for (const tk::GetPtr& g : list) g->display(false);
        wait_any_key();
        return false;
    }
    tk::StatlineGuard line("Enter-Naste`pne pole,Ctrl+W-Zatwierdzenie,Esc-Rezygnacja");
    const bool changed = tk::readmodal(list);
    if (term::lastkey() == term::K_ESC || !changed) return false;
    // A new array, so a list that came in short goes back with all 18 items.
    banki = Value::array(2 * kBankPairs);
    for (size_t i = 0; i < fields.size(); ++i) banki.arr()[i] = fields[i];
    return true;
}

// Edits the current customer and returns true only when the changed record was stored. Esc, no
// change, a failed lock or a failed store all give false, after the semaphore has been released.
bool edyt_kontr() {
    detail::CustomerArea k;
    if (!k.on_customer()) return false;
    db::WorkArea& w = k.area();
    // A record whose code is blank or counts as zero is not open to editing.
    if (val(db::field_text(w, "kontrahent")) == 0) return false;
    // Held from here to semaf_f() at the end. There is no return in between; one added there would
    // have to release it first.
    if (!db::semaf_t(true)) return false;
    struct Item {
        const char* label;
        const char* field;
        const char* picture;
        int row, col;
    };
    const Item items[] = {
        {"Nazwa:", "nazwa", "@S55", 9, 5},    {"Ulica:", "ulica", "@S30", 10, 5},
        {"Nr domu:", "nr_d", "", 10, 45},     {"Nr lokalu:", "nr_m", "", 10, 62},
        {"Kod:", "kod", "@R 99-999", 11, 5},  {"Miejscowos`c`:", "miasto", "@S30", 11, 20},
        {"Poczta:", "poczta", "@S30", 12, 5}, {"NIP:", "nip", "", 12, 45},
    };
    // The record before the edit: it decides whether anything changed and goes to zmiany2bazy() as
    // the previous version, so it has to be read before the screen opens.
    Value before = db::read_rekord();
    // Runs parallel to items, values[i] belonging to items[i]. It is filled completely before the
    // fields take references to its elements.
    std::vector<Value> values;
    for (const Item& it : items) values.push_back(Value(db::field_text(w, it.field)));
    bool stored = false;
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 7, 2, 14, 77, "Dane kontrahenta", Value(38)));
        tk::StatlineGuard line("Enter-Naste`pne pole,Ctrl+W-Zatwierdzenie,Esc-Rezygnacja");
        tk::GetList list;
        for (size_t i = 0; i < std::size(items); ++i) {
            const Item& it = items[i];
            term::devpos(it.row, it.col);
            term::devout(tk::screen_form(it.label) + " ", term::k_norm());
            // term::col() is where the label ended, so each field starts right after its label
            // whatever the label's length.
            auto g = tk::Get::ref(it.row, term::col(), values[i], it.field, it.picture);
            if (std::string(it.field) == "nip") {
                // The checking mode is read once, when the field is made, and kept by value in the
                // check.
                const int mode = static_cast<int>(memvar::get("p_kontrnip").as_num());
                g->valid([mode](tk::Get& get) { return vnip(get.var_get(), mode); });
            }
            list.push_back(g);
        }
        const bool changed = tk::readmodal(list);
        if (term::lastkey() != term::K_ESC && changed) {
            // read_rekord() is given no area, so the customer table is selected again in case the
            // entry screen left another one selected.
            db::areas().select_area(w.number());
            // Each item of the record is a name and value pair. at() counts from 1 and arr() from
            // 0, so at(1) is the name while arr()[1] is the value. Fields not on the screen keep
            // what was just read.
            Value rec = db::read_rekord();
            for (size_t i = 0; i < std::size(items); ++i)
                for (Value& item : rec.arr())
                    if (upper_ascii(item.at(1).as_str()) == upper_ascii(items[i].field))
                        item.arr()[1] = values[i];
            // The lock is tried only when something differs, and the unlock below is reached only
            // when the lock was obtained, whether or not the store succeeded.
            if (sa_zmiany(before, rec) && db::_rec_lock()) {
                const std::string key =
                    db::field_text(w, "przeds") + db::field_text(w, "kontrahent");
                stored = zmiany2bazy(rec, "KONTRAHE", key, before);
                if (stored) {
                    const int im = w.field_index("imp_status");
                    // The import status is set only where it is still 0; a status already given
                    // stays.
                    if (im >= 0 && w.get(im).as_num() == 0) w.put(im, Value(db::get_import(false)));
                    const int sk = w.field_index("stat_kwar");
                    if (sk >= 0) w.put(sk, Value(""));
                    // Written out while the record is still locked.
                    w.table().flush_record();
                }
                db::_db_unlock(1);
            }
        }
    }
    db::areas().select_area(w.number());
    db::semaf_f();
    return stored;
}

// Edits the address inside the record array; nothing is written to a table here. True means the
// screen was left other than by Esc, even if no field was changed.
bool adr_koresp(int row, Value& rec) {
    struct Item {
        const char* label;
        const char* field;
        const char* picture;
    };
    const Item items[] = {
        {"Nazwa:", "KORALIAS", "@S40"},      {"Ulica:", "KORULICA", "@S40"},
        {"Nr lokalu:", "KORNR_M", ""},       {"Kod:", "KORKOD", "@R 99-999"},
        {"Miejscowos`c`:", "KORMIASTO", ""}, {"Poczta:", "KORPOCZTA", ""},
        {"Telefon:", "KORTEL", ""},
    };
    std::vector<Value> values;
    for (const Item& it : items) values.push_back(a_daj_dana(rec, it.field));
    // Keeps the nine-row window on the screen: with maxrow() 24 a wanted row 20 becomes 13 and the
    // window ends at row 21. Row 1 is the least.
    const int top = std::max(1, std::min(row, term::maxrow() - 11));
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(
        tk::_rozwin(-2, top, 10, top + 8, 70, "Adres do korespondencji", Value(38)));
    tk::StatlineGuard line("Enter-Naste`pne pole,Ctrl+W-Zatwierdzenie,Esc-Rezygnacja");
    tk::GetList list;
    for (size_t i = 0; i < std::size(items); ++i) {
        if (values[i].is_nil()) continue;  // a table without that field
        // Counted from the item's index, so a skipped field leaves its row blank and the others
        // keep their places.
        const int r = top + 1 + static_cast<int>(i);
        term::devpos(r, 12);
        term::devout(tk::screen_form(items[i].label) + " ", term::k_norm());
        list.push_back(tk::Get::ref(r, 28, values[i], items[i].field, items[i].picture));
    }
    tk::readmodal(list);
    if (term::lastkey() == term::K_ESC) return false;
    for (size_t i = 0; i < std::size(items); ++i)
        if (!values[i].is_nil()) m_ascan(rec, items[i].field, Value(), values[i]);
    return true;
}

// Goes to the record the table already stands on. A table that is closed or at its end is left
// alone, not opened, and the result is true all the same.
bool osp_odsw() {
    if (db::WorkArea* w = db::areas().find("kontrahe"); w && !w->eof()) w->go_to(w->recno());
    return true;
}

namespace {

const expr::Registrar reg_show_kontrah("SHOW_KONTRAH", [](expr::Args& a) -> Value {
    return show_kontrah(static_cast<int>(a[0].as_num()));
});
const expr::Registrar reg_show_dod("SHOW_DOD", [](expr::Args&) -> Value {
    show_dod();
    return Value();
});
const expr::Registrar reg_pok_banki("POK_BANKI", [](expr::Args&) -> Value {
    pok_banki();
    return Value();
});
const expr::Registrar reg_dod_banki("DOD_BANKI", [](expr::Args& a) -> Value {
    // With the second argument left out the list is opened for editing.
    return Value(dod_banki(a[0], a.missing(1) ? true : a[1].as_log()));
});
const expr::Registrar reg_edyt_kontr("EDYT_KONTR",
                                     [](expr::Args&) -> Value { return Value(edyt_kontr()); });
const expr::Registrar reg_adr_koresp("ADR_KORESP", [](expr::Args& a) -> Value {
    return Value(adr_koresp(static_cast<int>(a[0].as_num()), a[1]));
});
const expr::Registrar reg_osp_odsw("OSP_ODSW",
                                   [](expr::Args&) -> Value { return Value(osp_odsw()); });

}  // namespace

}  // namespace platform::suite::customers
