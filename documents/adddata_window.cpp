/*
 * Runs the window that collects the additional data of a document: first the choice of one or two
 * print formats, then a list of rows whose make-up depends on the codes found in the format files.
 * add_info drives it in a loop: format_window settles _rodzaj_fa, evaluate_codes turns file
 * contents into flags and a line count, build_rows makes the rows, and take_back writes the
 * answers. The values live in the caller's memory variables, while Window carries the state that
 * passes share. Order matters: defaults come before the private variables, those before the
 * snapshot, and the snapshot before any editing, since giving up restores from it. Leaving the
 * loop leads to final_steps, which puts work area, customer record and colours back.
 */
#include "documents/adddata_window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "documents/roll_dane.h"
#include "documents/settle_data.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/folders.h"
#include "platform/suite/not_built.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {
namespace {

// Both windows hang on this corner: the format window takes rows yy to yy+4 (2 to 6), the data
// window starts at yy+6 (8), and both span columns xx to 79-xx (4 to 75). Moving the corner also
// changes the width limit 76 - 2 * xx used for the fx rows.
constexpr int yy = 2, xx = 4;
constexpr int K_F2 = -1, K_F3 = -2, K_F4 = -3, K_F8 = -7, K_PGUP = 18, K_ESC = 27;
constexpr int K_CTRL_UP = 397, K_CTRL_DOWN = 401;

// ---- the caller's memory variables -------------------------------------------------------

void setv(std::string_view name, const Value& v) {
    memvar::assign(name, v);
}
// Gives the live variable, not a copy, so a routine that receives it by reference writes straight
// into the caller's data. The fallback is used only when the variable is missing; an existing one
// of another type is returned as it is, so callers that need a type must call default_var or
// var_is first.
Value& ref(std::string_view name, const Value& fallback) {
    Value* v = memvar::find(name);
    if (v) return *v;
    return memvar::assign(name, fallback);
}
// A missing variable fails the test for every type. Character is also accepted when is_char()
// holds although type() reports something else.
bool var_is(std::string_view name, Type t) {
    const Value* v = memvar::find(name);
    return v && (v->type() == t || (t == Type::Character && v->is_char()));
}
// Turns a missing or non-date variable into an empty date, so the result can go into first_set and
// plus_days without a type check.
Value date_of(std::string_view name) {
    Value v = memvar::value(name);
    return v.is_date() ? v : Value(Date{});
}
// A value that is not a date counts as empty too, which lets callers test a variable before they
// know its type.
bool empty_date(const Value& v) {
    return !v.is_date() || v.date().empty();
}
// The order of the list is the order of preference. With an empty delivery date and a document
// date of 10 March the result is 10 March; when nothing is set the result is an empty date, not an
// empty Value.
Value first_set(std::initializer_list<Value> dates) {
    for (const Value& d : dates)
        if (!empty_date(d)) return d;
    return Value(Date{});
}
// An empty date stays empty, otherwise adding a term would turn "no date" into a real-looking day.
// The day count loses its fraction: 14.9 adds 14 days.
Value plus_days(const Value& d, double n) {
    if (empty_date(d)) return d;
    Date r = d.date();
    r.jd += static_cast<int32_t>(n);
    return Value(r);
}
// Dates compared as the runtime compares them: an empty date lies before every other date.
bool date_before(const Value& a, const Value& b) {
    return a.is_date() && b.is_date() && a.date() < b.date();
}
// A default for a variable that is missing or of another type; existing values stay.
void default_var(std::string_view name, Type t, const Value& def) {
    if (!var_is(name, t)) setv(name, def);
}

// The arguments the caller of the block passes are dropped. The checks below therefore fetch the
// text or date being edited from the variable zmienna.
Value block(std::function<Value()> fn) {
    return term::make_block([fn = std::move(fn)](std::span<Value>) { return fn(); });
}

// Reads from whatever record the area stands on, so the caller must seek or let the operator
// choose first. An area that is not open gives an empty string, which the callers treat like an
// empty field.
std::string field_text(const char* alias, const char* name) {
    db::WorkArea* w = db::areas().find(alias);
    return w ? db::record_field(*w, name).as_str() : std::string();
}

// A format file name as stored: a plain name (looked for where the print looks), never a path.
bool plain_name(const std::string& n) {
    return !n.empty() && n.find_first_of("/\\:") == std::string::npos &&
           n.find("..") == std::string::npos;
}

// A format file named with a folder or a drive is not read: the operator is told why, and the
// window goes on as if the format had no file.
void refuse_format_file(const std::string& n) {
    tk::kom3(Value::array({Value("Nie odczytano pliku formatu wydruku \"" + n + "\"."),
                           Value("Nazwa pliku nie mox`e zawierac` znako`w \\ / : ani \"..\"."),
                           Value("Popraw nazwe` pliku w definicji formatu.")}),
             0, 0, 3);
}

// ---- the window's state ------------------------------------------------------------------

struct Flags {
    bool form = true, zpl = true, nr = true, uw = true, pl = true, uw2 = true, wpl = true,
         wst = true, osoba = true, bank = true, odwr = true;
    bool uw_fk = false;  // kept from pass to pass
    bool p_pl = false;
};

// State of one add_info call, carried through the passes of its loop. banks and bank_slots run in
// parallel: the entry at a position in one has its slot number at the same position in the other.
// fxy[n - 1] belongs to the variables numbered n, such as fx_hash1 for index 0. A message of a
// single newline is a marker that set_keys replaces with the fixed note on corrections.
struct Window {
    std::string rodzaj;
    double status = 0;
    std::string s_doki;
    bool platnik_file = false;
    bool two_formats = false;
    bool first_found = false, second_found = false;
    Flags f;
    std::vector<bool> fxy;
    Array banks;       // entry texts
    Array bank_slots;  // slot numbers
    int lines = 0;
    std::string message;  // for the operator, shown before the list
};

// Entries are picked by a position counted from 1 while roles count from 0, so role 0 is entry 1
// and role 11 is entry 12. build_rows adds the one and take_back subtracts it; inserting an entry
// in the middle would shift the meaning of stored roles.
Value role_list() {
    static const char* const roles[12] = {
        "  0: Brak                  ",    "  1: Faktor                ",
        "  2: Odbiorca              ",    "  3: Podmiot pierwotny     ",
        "  4: Dodatkowy nabywca     ",    "  5: Wystawca faktury      ",
        "  6: Dokonuja`cy pl`atnos`ci  ", "  7: JST - wystawca        ",
        "  8: JST - odbiorca        ",    "  9: Czl`onek GV - wystawca ",
        " 10: Czl`onek GV - odbiorca ",   " 11: Pracownik             "};
    Array a;
    for (int i = 0; i < 12; ++i)
        a.push_back(Value(i == 5 || i == 8 || i == 9 ? text::_p(roles[i]) : std::string(roles[i])));
    return Value::array(std::move(a));
}

// ---- the print formats (first stage) -----------------------------------------------------

// The format window; false when the operator gave up the first format's choice.
bool format_window(Window& win, tk::WindowGuard& first) {
    // The guard belongs to add_info, so the window stays on screen behind the data window and is
    // closed there once the pass ends. The result of the dialogue is left in _rodzaj_fa, which
    // evaluate_codes reads next.
    first.reset(tk::_rozwin(-2, yy, xx, yy + 4, 79 - xx, "Informacje dodatkowe", Value(38)));
    const std::string bold = term::k_bold(Value(0), Value(38));
    term::devpos(yy + 2, xx + 2);
    term::devout("Pierwszy format dokumentu:");
    db::WorkArea* pf = db::areas().find("poz_fakt");
    if (!pf) return false;
    db::areas().select_area(pf->number());
    // The seeks here and in evaluate_codes use a key of branch key plus one format character, so
    // the order must be set before them.
    pf->set_order(1);
    std::string fa = memvar::value("_rodzaj_fa").as_str();
    // _rodzaj_fa holds one character for each format: with "AB", A is the first format and B the
    // second.
    const std::string c1 = substr(fa, 1, 1), c2 = substr(fa, 2, 1);
    std::string name1, name2;
    if (!memvar::log("sp_format") && !alltrim(c1).empty() &&
        pf->seek(Value(suite::branch_key() + c1))) {
        // The name is copied at once because the seek for the second format moves the same work
        // area to another record.
        name1 = field_text("poz_fakt", "nazwa_fa");
        win.first_found = true;
    }
    if (!memvar::log("sp_form_2") && !alltrim(c2).empty() &&
        pf->seek(Value(suite::branch_key() + c2))) {
        name2 = field_text("poz_fakt", "nazwa_fa");
        win.second_found = true;
    }
    // The operator is asked when sp_format demands it, or when the stored character leads to no
    // record. Giving up this choice ends the whole loop in add_info, as nothing can be evaluated
    // without a first format.
    if (memvar::log("sp_format") || !win.first_found) {
        if (!suite::form_dom(1, c1)) {
            first.close();
            return false;
        }
        // Only the first character is replaced, and the second is kept for now: "AB" with C chosen
        // becomes "CB". The second choice below then starts from B.
        fa = field_text("poz_fakt", "rodz_fa") + c2;
        setv("_rodzaj_fa", Value(fa));
        term::devpos(yy + 2, xx + 29);
        term::devout(left(tk::screen_form(field_text("poz_fakt", "nazwa_fa")), 15), bold);
    } else {
        term::devpos(yy + 2, xx + 29);
        term::devout(name1, bold);
    }
    term::devpos(yy + 3, xx + 2);
    term::devout("Drugi format dokumentu:");
    bool keeps_second = false;
    if (memvar::log("sp_form_2") &&
        tk::decyzja(true, Value("Chcesz wybrac` drugi format dokumentu?"))) {
        if (suite::form_dom(2, substr(fa, 2, 1))) {
            keeps_second = true;
            fa = substr(fa, 1, 1) + field_text("poz_fakt", "rodz_fa");
            setv("_rodzaj_fa", Value(fa));
            term::devpos(yy + 3, xx + 26);
            term::devout(field_text("poz_fakt", "nazwa_fa"), bold);
        }
    } else if (win.second_found) {
        keeps_second = true;
        term::devpos(yy + 3, xx + 26);
        term::devout(name2, bold);
    }
    // Without a confirmed second format the leftover character must go, or evaluate_codes would
    // still read its files: "CB" becomes "C". This also happens when the operator declines the
    // question or leaves the second list without choosing.
    if (!keeps_second)
        setv("_rodzaj_fa", Value(substr(memvar::value("_rodzaj_fa").as_str(), 1, 1)));
    return true;
}

bool read_text(const std::string& name, std::string& text) {
    return fs::readfile(name, text);
}

// Reads the format files and counts the lines of the data window (0: no data window).
void evaluate_codes(Window& win) {
    // Zero is set first, so every early return below means "no data window" to add_info. The real
    // count is stored only at the very end, after all files have been read.
    win.lines = 0;
    db::WorkArea* pf = db::areas().find("poz_fakt");
    // Slots 0 and 1 are the main files of the first and second format, slots 2 and 3 their
    // additional files. The fixed codes are looked for in the main files only, the fx codes in all
    // four.
    std::string file[4], text[4];
    const std::string fa = memvar::value("_rodzaj_fa").as_str();
    if (pf && !alltrim(fa).empty()) {
        db::areas().select_area(pf->number());
        if (pf->seek(Value(suite::branch_key() + substr(fa, 1, 1)))) {
            file[0] = alltrim(field_text("poz_fakt", "plik"));
            file[2] = alltrim(field_text("poz_fakt", "plik_dod"));
        }
        if (alltrim(fa).size() == 2 && pf->seek(Value(suite::branch_key() + substr(fa, 2, 1)))) {
            file[1] = alltrim(field_text("poz_fakt", "plik"));
            file[3] = alltrim(field_text("poz_fakt", "plik_dod"));
        }
    }
    std::string name[4];
    for (int i = 0; i < 4; ++i) {
        if (plain_name(file[i]))
            name[i] = file[i] + ".txt";
        else if (!file[i].empty())
            refuse_format_file(file[i]);
    }
    // Each file is looked for where the print finds it: the enterprise folder first.
    std::string found[4];
    for (int i = 0; i < 4; ++i)
        if (!name[i].empty()) found[i] = suite::find_form_file(name[i]);
    const bool e0 = !found[0].empty(), e1 = !found[1].empty();
    // At least one main file has to be found; additional files alone do not open the data window.
    if ((file[0].empty() && file[1].empty()) || (!e0 && !e1)) return;
    if (e0 && fs::file(found[0]) && !read_text(found[0], text[0])) return;
    if (e1 && !read_text(found[1], text[1])) return;
    for (int i = 2; i < 4; ++i)
        if (!found[i].empty() && !read_text(found[i], text[i])) return;

    auto in_format = [&](const char* code) {
        return text[0].find(code) != std::string::npos || text[1].find(code) != std::string::npos;
    };
    const std::string& r = win.rodzaj;
    const double st = win.status;
    int l = 0;
    Flags& f = win.f;
    // Counts the row for _data_obow, which build_rows adds for an ordinary document of any kind
    // but "2" without asking for a format code.
    if (st == 0 && r != "2") ++l;
    f.form = in_format("#50");
    // A flag adds 1 when set and 0 when not, so the count follows the rows that the format asks
    // for.
    l += f.form;
    f.zpl = in_format("#51") || st == 2;
    l += f.zpl;
    f.nr = in_format("#52");
    l += f.nr;
    f.uw = in_format("#53") || r == "3" || r == "5";
    l += f.uw;
    f.pl = in_format("#60") || in_format("#54");
    l += f.pl ? 2 : (win.platnik_file ? 1 : 0);
    f.uw2 = in_format("#62");
    l += f.uw2;
    f.wpl = in_format("#67") && st != 2;
    l += f.wpl;
    // The row appears without its code too, when both VAT switches are on and the kind is "5", or
    // "4" with a status other than 2.
    f.wst = in_format("#68") || (memvar::log("_wrk_vat") && memvar::log("p_vat") &&
                                 ((r == "4" && st != 2) || r == "5"));
    l += f.wst;
    f.osoba = in_format("#A0") && var_is("_osoba", Type::Character);
    l += f.osoba;
    if (st == 0 && memvar::log("_wrk_fk") && memvar::log("p_fk") && memvar::log("sp_uwagifk")) {
        f.uw_fk = true;
        ++l;
    }
    f.bank = in_format("#07") || in_format("#08") || in_format("#be");
    if (f.bank) {
        ++l;
        // Each list starts again from its first entry, \"Brak\" with slot 0, and both go by
        // reference so that DAJ_BANKI can fill them. Keeping only the front entry stops accounts
        // from an earlier pass from being listed twice.
        Value banks = Value::array(Array{win.banks.front()});
        Value slots = Value::array(Array{win.bank_slots.front()});
        expr::Args a;
        a.push_ref(banks);
        a.push_ref(slots);
        expr::call("DAJ_BANKI", a);
        win.banks = banks.arr();
        win.bank_slots = slots.arr();
        auto pos_of = [&](double slot) {
            for (size_t i = 0; i < win.bank_slots.size(); ++i)
                if (win.bank_slots[i].as_num() == slot) return static_cast<int>(i) + 1;
            return 0;
        };
        // _bank stores a slot number, whereas the row needs a position. With slots {0, 3, 7} and
        // _bank 7 the position is 3. For a new document the stored slot is overruled: position 2,
        // the first entry after \"Brak\", or 1 when the list has nothing more. A slot that is not
        // in the list gives 0 and falls back to position 1.
        int b1 = pos_of(memvar::num("_bank"));
        if (var_is("czy_edycja", Type::Logical) && !memvar::log("czy_edycja"))
            b1 = win.banks.size() > 1 ? 2 : 1;
        if (b1 == 0) b1 = 1;
        setv("_bank1", Value(b1));
    }
    // Split payment follows the formats of this pass: a format chosen again after PgUp may
    // have no place for it.
    f.p_pl = (r == "1" || r == "3" || r == "5") && in_format("#4c");
    l += f.p_pl;
    if (in_format("#bf")) {
        f.odwr = true;
        ++l;
    }
    if (field_text("dokument", "rodz_ewid") == "WD") ++l;
    // The fx variables are numbered from 1. DAJ_NR_H turns each fx_hash value into the code looked
    // for, and the outcome is kept in fxy so that build_rows need not read the files again.
    const int fx = static_cast<int>(memvar::num("fx_ilosc"));
    for (int n = 1; n <= fx; ++n) {
        expr::Args a;
        a.push(memvar::value("fx_hash" + std::to_string(n)));
        Value code = expr::call("DAJ_NR_H", a);
        const std::string c = "#" + code.as_str();
        bool on = false;
        for (const std::string& t : text) on = on || t.find(c) != std::string::npos;
        if (static_cast<size_t>(n) <= win.fxy.size()) win.fxy[static_cast<size_t>(n - 1)] = on;
        l += on;
    }
    win.lines = l;
}

// ---- the field rows (second stage) -------------------------------------------------------

Value row(const std::string& name, const std::string& caption, int column, const Value& value,
          const Value& width = {}, const Value& dec = {}, bool enterable = true,
          const Value& picture = {}, const Value& check = {}, const Value& keys = {}) {
    // The order of these ten slots is a contract with the list routine and with take_back, which
    // reads name, value and enterable as positions 1, 4 and 7. Column is usually the caption's
    // length plus one, so that the value starts one place after it. Picture also carries the list
    // of entries for rows that offer a choice.
    return Value::array({Value(name), Value(caption), Value(column), value, width, dec,
                         Value(enterable), picture, check, keys});
}

// A row expects a list of pairs of key code and block, so even one key is wrapped twice.
Value keys1(int code, const Value& blk) {
    return Value::array({Value::array({Value(code), blk})});
}

// Calls a routine with zmienna by reference and keeps what it wrote.
Value with_zmienna(const std::string& routine, std::vector<Value> before,
                   std::vector<Value> after) {
    // zmienna lands between the two groups, so the length of before fixes its position. The
    // reason-of-correction row passes an empty value and the column first, which makes zmienna the
    // third argument of SPR_PRZ_KOR and DAJ_PRZ_KOR.
    Value& z = ref("zmienna", Value());
    expr::Args a;
    for (Value& v : before) a.push(v);
    a.push_ref(z);
    for (Value& v : after) a.push(v);
    return expr::call(routine, a);
}

// The list of rows as its rows' blocks see it: held weakly, since the list holds the blocks.
struct WeakRows {
    std::weak_ptr<Array> rows;
    explicit WeakRows(const Value& opcje) : rows(opcje.array_ptr()) {}
    // The list can be gone by the time a block runs; the caller then gets an empty Value instead
    // of a dangling array.
    Value get() const {
        ArrayPtr p = rows.lock();
        return p ? Value(p) : Value();
    }
};

// The rows go straight into opcje: the check and key blocks hold opcje itself (one array, not
// a copy), so that a proposal they make reaches the row that shows it.
Value build_rows(Window& win, Value& opcje) {
    // Starts from an empty list on each call and reads current variables, so a repeated pass shows
    // what take_back stored. Rows must be pushed through this one array: the blocks remember it,
    // and a later assignment to opcje would cut them off from the rows on screen. Besides building
    // rows, this method also fills in missing dates and computes _data_obow.
    opcje = Value::array();
    Array& rows = opcje.arr();
    const std::string& r = win.rodzaj;
    const double st = win.status;
    const Flags& f = win.f;
    if (f.form)
        rows.push_back(row("_forma_plat", text::_p("Forma pl`atnos`ci:"), 17,
                           memvar::value("_forma_plat"), Value(30), {}, true, {}, {},
                           keys1(K_F8, block([] { return Value(suite::_forma_pl()); }))));
    if (f.zpl) {
        const std::string cap =
            text::_p(st == 2 ? "Termin realizacji zamo`wienia:" : "Data pl`atnos`ci:");
        rows.push_back(row("_data_zapl", cap, static_cast<int>(cap.size()) + 1,
                           memvar::value("_data_zapl"), {}, {}, true, {}, block([] {
                               expr::Args a;
                               a.push(memvar::value("zmienna"));
                               return expr::call("OK_D_ZAPL", a);
                           })));
    }
    // The width is the length of the present value, so editing keeps the caller's field length;
    // the default made in add_info gives 15.
    if (f.nr)
        rows.push_back(row("_nr_zamow", "Nr zlecenia:", 13, memvar::value("_nr_zamow"),
                           Value(static_cast<int>(memvar::value("_nr_zamow").as_str().size()))));
    if (f.uw) {
        // Padded or cut to 40 so that the text matches the width of its row.
        setv("_uwagi", Value(padr(memvar::value("_uwagi").as_str(), 40)));
        if (r == "3" || r == "5") {
            const std::string cPom = "Uwagi (przycz. korekty):";
            // The caption has 24 characters, so col is 25, the same number as the column in the
            // row. The blocks pass it on to their routines, so a changed caption needs the literal
            // changed as well.
            const int col = static_cast<int>(cPom.size()) + 1;
            rows.push_back(row(
                "_uwagi", cPom, 25, memvar::value("_uwagi"), Value(40), {}, true, {}, block([col] {
                    return with_zmienna("SPR_PRZ_KOR", {Value(), Value(col)}, {});
                }),
                keys1(K_F2, block([col] {
                          return with_zmienna("DAJ_PRZ_KOR", {Value(), Value(col)}, {});
                      }))));
        } else {
            rows.push_back(row("_uwagi", "Uwagi:", 7, memvar::value("_uwagi"), Value(40)));
        }
    }
    // The file PLATNIK.TAK brings these rows in even when no format code asks for them.
    if (f.pl || win.platnik_file) {
        auto picker = [](const char* kind) {
            return block([kind] { return suite::daj_kontrah(Value(kind)); });
        };
        rows.push_back(row("_skr_plat", text::_p("Podmiot 3:"), 11, memvar::value("_skr_plat"),
                           Value(9), {}, true, {}, block([] {
                               Value& z = ref("zmienna", Value());
                               // _platnik has no row of its own, so take_back never writes it. The
                               // check hands over the variable itself, and the snapshot includes
                               // it so that giving up undoes the change.
                               Value& platnik = ref("_platnik", Value(space(6)));
                               platform::suite::customers::PickerOptions o;
                               o.allow_empty = true;
                               return Value(platform::suite::customers::f_kontrah(z, platnik, o));
                           }),
                           Value::array({Value::array({Value(K_F2), picker("")}),
                                         Value::array({Value(K_F3), picker("1")}),
                                         Value::array({Value(K_F4), picker("2")})})));
        rows.push_back(row("_rola_plat", "Rola podmiotu 3:", 17,
                           Value(memvar::num("_rola_plat") + 1), Value(10), {}, true, role_list()));
    }
    if (f.uw2 && r != "2")
        rows.push_back(row("__uwagi", "Uwagi (17):", 12, memvar::value("__uwagi"),
                           Value(static_cast<int>(memvar::value("__uwagi").as_str().size()))));
    // Makes the check shared by the sale date and the advance date of kind "1". OKDATOBOW receives
    // the whole list, so it can reach the row of the tax date as well as the one being edited.
    auto okdatobow = [&opcje] {
        WeakRows o{opcje};
        return block([o] {
            expr::Args a;
            a.push(o.get());
            return expr::call("OKDATOBOW", a);
        });
    };
    if (f.wpl) {
        // The delivery date is preferred to the document date. The proposal goes into the variable
        // as well as the row, because the tax date further down is worked out from it.
        if (empty_date(memvar::value("_data_wpl")))
            setv("_data_wpl", first_set({date_of("_data_dost"), date_of("_data_dok")}));
        if (r == "1") {
            const std::string cap = text::_p("Data sprzedax`y:");
            // For kind "1" there are three cases: sp_cspgray makes the date display only, an
            // aLustrzane array leaves it editable without a check, and otherwise leaving the field
            // runs OKDATOBOW.
            if (memvar::log("sp_cspgray"))
                rows.push_back(
                    row("_data_wpl", cap, 16, memvar::value("_data_wpl"), {}, {}, false));
            else if (var_is("aLustrzane", Type::Array))
                rows.push_back(row("_data_wpl", cap, 16, memvar::value("_data_wpl")));
            else
                rows.push_back(row("_data_wpl", cap, 16, memvar::value("_data_wpl"), {}, {}, true,
                                   {}, okdatobow()));
        } else if (r == "3") {
            rows.push_back(row("_data_wpl", text::_p("Data sprzedax`y:"), 16,
                               memvar::value("_data_wpl"), {}, {}, !memvar::log("sp_cspgray")));
        } else if (r == "4") {
            WeakRows o{opcje};
            rows.push_back(row("_data_wpl", text::_p("Data wpl`ywu dokumentu obcego:"), 30,
                               memvar::value("_data_wpl"), {}, {}, true, {}, block([o] {
                                   // A new inflow date changes the VAT settlement date, so
                                   // _data_obow goes by reference along with the date just typed
                                   // and the list that shows both. The answer of DAJ_D_OBOW is
                                   // ignored and true returned, so this check does not hold the
                                   // operator in the field.
                                   Value& obow = ref("_data_obow", Value(Date{}));
                                   Value& z = ref("zmienna", Value());
                                   expr::Args a;
                                   a.push_ref(obow);
                                   a.push(memvar::value("_data_dost"));
                                   a.push_ref(z);
                                   a.push(Value(term::k_bold(Value(0), Value(38))));
                                   a.push(o.get());
                                   expr::call("DAJ_D_OBOW", a);
                                   return Value(true);
                               })));
        }
    }
    if (f.wst) {
        if (empty_date(memvar::value("_data_wst"))) setv("_data_wst", date_of("_data_dok"));
        if (r == "1") {
            rows.push_back(row("_data_wst", "Data zaliczki:", 15, memvar::value("_data_wst"), {},
                               {}, true, {}, okdatobow()));
        } else if (r == "3") {
            rows.push_back(
                row("_data_wst", "Data wystawienia dokumentu:", 28, memvar::value("_data_wst")));
        } else if (r == "4" && st != 2) {
            // All these conditions must hold for the date to become display only. With _waluta
            // equal to \"PLN\" it stays editable whatever the others say.
            const bool foreign = var_is("operacja", Type::Character) &&
                                 contains(memvar::value("operacja").str(), "4,5") &&
                                 memvar::log("p_vat") && var_is("_waluta", Type::Character) &&
                                 memvar::value("_waluta").str() != "PLN";
            rows.push_back(row("_data_wst", "Data wystawienia dokumentu obcego:", 35,
                               memvar::value("_data_wst"), {}, {}, !foreign,
                               foreign ? Value("@D") : Value()));
        }
    }
    if (f.osoba && var_is("_osoba", Type::Character))
        rows.push_back(row("_osoba", "Osoba uprawniona:", 18, memvar::value("_osoba"),
                           Value(static_cast<int>(memvar::value("_osoba").str().size()))));
    if (f.uw_fk) {
        setv("_uwagi_fk", Value(padr(memvar::value("_uwagi_fk").as_str(), 40)));
        rows.push_back(row("_uwagi_fk", "Uwagi FK:", 10, memvar::value("_uwagi_fk"), Value(40), {},
                           true, Value(std::string(40, 'X'))));
    }
    // The value of this row is a position in win.banks, not a slot number; take_back translates it
    // into _bank.
    if (f.bank)
        rows.push_back(row("_bank1", "Bank:", 7, memvar::value("_bank1"), {}, {}, true,
                           Value::array(win.banks)));
    if (f.odwr)
        rows.push_back(
            row("_odwr_obc", text::_p("Odwrotne obcia`x`enie:"), 20, memvar::value("_odwr_obc")));
    if (st == 0) {
        // Dates whose rows are absent still need values, since the tax and settlement dates below
        // are computed from them. These defaults must therefore stay ahead of those calls.
        if (!f.wst && r == "1" && empty_date(memvar::value("_data_wst")))
            setv("_data_wst", date_of("_data_dok"));
        if (!f.wpl) {
            if (r == "1" && empty_date(memvar::value("_data_wpl")))
                setv("_data_wpl", first_set({date_of("_data_dost"), date_of("_data_dok")}));
            if (r == "4")
                setv("_data_wpl",
                     first_set({date_of("_data_wpl"), date_of("_data_wst"), date_of("_data_dok")}));
        }
        if (r == "4") {
            // The list is not passed here because the row does not exist yet; the result reaches
            // it through the variable. The row is display only, so take_back skips it, and later
            // changes come from the check of the inflow date or from the Ctrl keys.
            Value& obow = ref("_data_obow", Value(Date{}));
            expr::Args a;
            a.push_ref(obow);
            a.push(memvar::value("_data_dost"));
            a.push(memvar::value("_data_wpl"));
            a.push(Value(term::k_bold(Value(0), Value(38))));
            expr::call("DAJ_D_OBOW", a);
            rows.push_back(row("_data_obow", "Data rozliczenia VAT:", 22,
                               memvar::value("_data_obow"), {}, {}, false, Value("@D")));
        }
        // An edited document keeps its tax date if it has one; a new document, or one with an
        // empty date, gets a fresh proposal.
        if (r == "1" && (!memvar::log("czy_edycja") || empty_date(memvar::value("_data_obow")))) {
            const Value dost = date_of("_data_dost"), dok = date_of("_data_dok");
            const Value sprz = first_set({date_of("_data_wpl"), dok});
            const Value issue = first_set({date_of("_data_wst"), dok});
            // With no delivery date, a document and sale date of 10 March and p_dniObow 5, the
            // three dates are 10, 15 and 10 March. With a delivery on 8 March they are 8, 8 and 10
            // March, and the day count plays no part.
            Array dates = empty_date(dost)
                              ? Array{dok, plus_days(sprz, memvar::num("p_dniObow")), issue}
                              : Array{dost, dost, issue};
            // When aLustrzane is an array, the tax date is left as the caller set it and no
            // message is prepared.
            if (!var_is("aLustrzane", Type::Array)) {
                std::string kom;
                setv("_data_obow",
                     Value(suite::dajdatobow("s", static_cast<int>(memvar::num("p_obowiaz")),
                                             Value::array(dates), &kom)));
                if (!alltrim(kom).empty()) win.message = kom;
            }
        }
        // Corrections get their date computed on every build, also for an edited document. The
        // document date stands in for a missing delivery date and is the last of the three in
        // either case.
        if (r == "3" || r == "5") {
            const Value dost = date_of("_data_dost"), dok = date_of("_data_dok");
            Array dates = empty_date(dost) ? Array{dok, dok, dok} : Array{dost, dost, dok};
            setv("_data_obow",
                 Value(suite::dajdatobow("s", static_cast<int>(memvar::num("p_obowiaz")),
                                         Value::array(dates), nullptr)));
            win.message = "\n";  // the correction note
        }
        if (r != "4" && r != "2") {
            rows.push_back(row(
                "_data_obow", text::_p("Data powstania obowia`zku podatkowego:"), 38,
                memvar::value("_data_obow"), {}, {}, true, {}, block([] {
                    expr::Args a;
                    a.push(memvar::value("zmienna"));
                    return expr::call("OK_D_OBOW", a);
                }),
                keys1(K_F2, block([] {
                          // The dates are read when F2 is pressed, not when the row is built, so a
                          // date changed in the meantime by a routine that writes the variables is
                          // taken into account.
                          const Value dost = date_of("_data_dost");
                          Array dates =
                              empty_date(dost)
                                  ? Array{date_of("_data_dok"),
                                          plus_days(date_of("_data_wpl"), memvar::num("p_dniobow")),
                                          date_of("_data_wst")}
                                  : Array{dost, dost, date_of("_data_wst")};
                          return Value(suite::inputdatao("s", Value(tk::getactive()),
                                                         Value::array(std::move(dates))));
                      }))));
        }
    }
    if (f.p_pl) {
        // The mark is proposed only above 15000, counted as value plus tax: 12000 + 2760 gives
        // 14760 and changes nothing, 13000 + 2990 gives 15990 and sets it. Exactly 15000 is not
        // enough, and bylo_f10 switches the proposal off.
        if (memvar::log("p_vat") &&
            !(var_is("bylo_f10", Type::Logical) && memvar::log("bylo_f10")) &&
            memvar::num("global_wart") + memvar::num("global_podat") > 15000)
            setv("_podz_plat", Value(true));
        rows.push_back(row("_podz_plat", text::_p("Mechanizm podzielonej pl`atnos`ci:"), 33,
                           memvar::value("_podz_plat")));
    }
    if (field_text("dokument", "rodz_ewid") == "WD")
        rows.push_back(row("_NowySrTran", text::_p("Dostawa nowego s`rodka transportu:"), 33,
                           memvar::value("_NowySrTran")));
    const int fx = static_cast<int>(memvar::num("fx_ilosc"));
    for (int n = 1; n <= fx; ++n) {
        const std::string zn = std::to_string(n);
        if (static_cast<size_t>(n) > win.fxy.size() || !win.fxy[static_cast<size_t>(n - 1)])
            continue;
        // Variables of other types, and missing ones, get no row even when the format contains
        // their code.
        const Value w = memvar::value("w_fx" + zn);
        if (!w.is_char() && !w.is_num() && !w.is_date()) continue;
        double s = memvar::num("fx_s" + zn);
        // The row offers 76 - 2 * 4 = 68 places. A larger length is cut and written back to fx_s,
        // so that later readers of the variable see the same length as the row.
        if (s > 76 - 2 * xx) {
            s = 76 - 2 * xx;
            setv("fx_s" + zn, Value(s));
        }
        const double u = memvar::num("fx_u" + zn), t = memvar::num("fx_t" + zn);
        const std::string label = alltrim(memvar::value("fx_n" + zn).as_str());
        std::string pict;
        // For numbers the decimal point takes one place of the length: s = 8 and u = 2 give 8 - 3
        // = 5 nines, then a point and two more, "99999.99". For text the visible part is what the
        // label leaves free: a label of 10 gives 68 - 12 = 56, so the picture starts with \"@S56\"
        // and goes on with s times X.
        if (t == 1) {
            pict = replicate("9", static_cast<int>(u > 0 ? s - (1 + u) : s));
            if (u > 0) pict += "." + replicate("9", static_cast<int>(u));
        } else if (t == 2) {
            pict = "@S" + str(76 - 2 * xx - (2 + static_cast<double>(label.size())), 2, 0) +
                   replicate("X", static_cast<int>(s));
        }
        const std::string cap = label + ":";
        rows.push_back(row("w_fx" + zn, cap, static_cast<int>(cap.size()) + 1, w, Value(s),
                           Value(u), true, pict.empty() ? Value() : Value(pict)));
    }
    return opcje;
}

// The keys and the key-help line of an ordinary document.
void set_keys(Window& win, const Value& opcje) {
    if (win.status != 0) return;
    if (win.rodzaj == "4") {
        // This block may hold the list strongly, because it is kept by the key table and not by
        // the list itself. add_info clears both Ctrl keys after editing, which releases it.
        Value blk = block([opcje] {
            Value& obow = ref("_data_obow", Value(Date{}));
            expr::Args a;
            a.push_ref(obow);
            a.push(memvar::value("_data_dost"));
            a.push(memvar::value("_data_wpl"));
            a.push(Value(term::k_bold(Value(0), Value(38))));
            a.push(opcje);
            return expr::call("DAJ_D_OBOW", a);
        });
        term::setkey(K_CTRL_UP, blk);
        term::setkey(K_CTRL_DOWN, blk);
        tk::statline("Ctrl+F1-Informacja,F8-Formy pl`atnos`ci,Ctrl+" + tk::unichr(24) + "/" +
                     tk::unichr(25) +
                     "-Data rozliczenia,Enter/Ctrl+W-Potwierdzenie,Esc-Rezygnacja");
    } else {
        std::string line = "F2-Data obow,F8-Formy pl`atnos`ci,";
        if (win.f.pl || win.platnik_file) line += "F2/F3/F4-Lista pl`atniko`w,";
        tk::statline(line + "Enter/Ctrl+W-Potwierdzenie,Esc-Rezygnacja");
    }
    // Messages wait until here so that they come after the rows are built and the help line is
    // set. Clearing the text keeps it from appearing again unless build_rows prepares a new one.
    if (!win.message.empty()) {
        if (win.message == "\n")
            tk::kom3(Value::array(
                         {Value("Dla dokumento`w korekty data powstania obowia`zku podatkowego"),
                          Value("jest podpowiadana zgodnie z data` wystawienia korekty!")}),
                     0, 0, 3);
        else
            tk::kom3(Value(win.message), 0, 0, 3);
        win.message.clear();
    }
}

int roll_dane(const Value& opcje) {
    const int n = static_cast<int>(opcje.arr().size());
    // The list starts at row yy+8 and ends at the smaller of two limits. On a 25-row screen, 5
    // rows end at 2 + 7 + 5 = 14, while 15 rows would need 24 and are held at 19.
    const int bottom = std::min(yy + 7 + n, static_cast<int>(memvar::num("_DefRows", 25)) - 6);
    return app::roll_dane(yy + 8, xx + 2, bottom, 79 - xx - 1, opcje, Value(true), Value(),
                          Value(1), Value(false), Value(0), Value(38), Value(), Value(79 - xx));
}

// ---- closing steps (third stage) ---------------------------------------------------------

const char* const kSnapshot[16] = {"_forma_plat", "_data_plat", "_data_wst",  "_data_wpl",
                                   "_skr_plat",   "_platnik",   "_uwagi",     "__uwagi",
                                   "_nr_zamow",   "_data_zapl", "_data_obow", "_podz_plat",
                                   "_NowySrTran", "_rola_plat", "_bank",      "_odwr_obc"};

// Runs only after the list was accepted. Rows that are display only are passed over, since their
// variables are set by the routines that compute them and the row may hold an older value.
void take_back(Window& win, const Value& opcje) {
    for (const Value& r : opcje.arr()) {
        if (!r.at(7).as_log()) continue;
        const std::string name = r.at(1).as_str();
        if (upper_ascii(name) == "_ROLA_PLAT")
            setv(name, Value(r.at(4).as_num() - 1));
        else
            setv(name, r.at(4));
    }
    // The account is the one chosen in the bank row; a format without that row leaves the
    // document's account as it was (its e-invoice still names it).
    if (!win.f.bank) return;
    // Translates the position back into a slot: with slots {0, 3, 7}, position 3 stores 7. A
    // position outside the list stores 0, the slot of \"Brak\".
    const int b1 = static_cast<int>(memvar::num("_bank1", 1));
    const Value slot = b1 >= 1 && static_cast<size_t>(b1) <= win.bank_slots.size()
                           ? win.bank_slots[static_cast<size_t>(b1 - 1)]
                           : Value(0);
    setv("_bank", Value(slot.as_num()));
}

// Keeps the mark \"MPP|\" in _oz_sw_mpp in step with _podz_plat, for documents dated before 1
// January 2022 only; later or undated ones are left alone. \"X|\" becomes \"X|MPP|\" when the
// switch is on and \"X|\" again when it is off, and a mark already present is not added twice.
// add_info calls it after the variables are taken back or restored, so it follows the final value
// of the switch.
void mark_split_payment(const Window& win) {
    const std::string& r = win.rodzaj;
    if (!memvar::log("p_vat") || !memvar::log("sp_ozn_dst") || !(r == "1" || r == "3" || r == "5"))
        return;
    const Value dok = date_of("_data_dok");
    if (empty_date(dok) || dok.date() >= stod("20220101")) return;
    std::string mpp = memvar::value("_oz_sw_mpp").as_str();
    if (memvar::log("_podz_plat")) {
        if (mpp.find("MPP|") == std::string::npos) mpp += "MPP|";
    } else {
        mpp = strtran(mpp, "MPP|", "");
    }
    setv("_oz_sw_mpp", Value(mpp));
}

// Reached by every way out of the loop in add_info, also when the format choice was given up. The
// customer record is restored because the payer pickers work on customers, and the caller expects
// to stand where it was.
void final_steps(const Window& win, int saved_area, bool kontr_open, uint32_t kontr_rec,
                 const Value& colours) {
    term::clear_keyboard();
    if (kontr_open)
        if (db::WorkArea* k = db::areas().find("kontrahe")) k->go_to(kontr_rec);
    db::areas().select_area(saved_area);
    term::k_set_zestaw(colours);
    const std::string& r = win.rodzaj;
    if (memvar::log("p_vat") && memvar::log("sp_ozn_dst")) {
        // Tells whether the document kind has a non-empty rodz_ewid in baza_dok; an area that is
        // not open or a kind that is not found counts as no. The field is read while keep is still
        // alive, that is, before the area's earlier position is put back.
        auto kind_in_register = [](const std::string& kind) {
            db::WorkArea* b = db::areas().find("baza_dok");
            if (!b) return false;
            db::KeepArea keep(b, db::KeepArea::kOrderRecord);
            if (b->order_count() > 0) b->set_order(1);
            if (!b->seek(Value(suite::branch_key() + kind))) return false;
            return !alltrim(field_text("baza_dok", "rodz_ewid")).empty();
        };
        if (r == "4" && kind_in_register(memvar::value("_dok_obcy").as_str())) {
            suite::jpk_oz_vzak(ref("_oz_dow_dok", Value("")), ref("_oz_sw_mpp", Value("")),
                               ref("_znacz_ksef", Value("")));
        } else if ((r == "1" || r == "3" || r == "5") &&
                   kind_in_register(memvar::value("_dokument").as_str())) {
            suite::jpk_oz_vsp(ref("_oz_tow_gtu", Value("")), ref("_oz_sw_mpp", Value("")),
                              ref("_oz_dow_dok", Value("")), ref("_znacz_ksef", Value("")));
        }
        // The calls above may leave another area selected, so the caller's area is chosen a second
        // time.
        db::areas().select_area(saved_area);
    }
    if (var_is("_faktura", Type::Numeric) && memvar::num("_faktura") == 15) {
        above::ed_kor_par(ref("_kor_param", Value("")));
    }
}

}  // namespace

// The outer loop is one pass for each choice of formats, and PgUp in the data window starts it
// again. The inner loop repeats the rows alone when the operator takes back an early payment date.
// Arguments of the wrong type fall back to kind "1", status 0 and an empty s_doki.
void add_info(const Value& no_empty, const Value& rodzaj, const Value& status_dok,
              const Value& s_doki) {
    Window win;
    const int saved_area = db::areas().current_area();
    db::WorkArea* kontr = db::areas().find("kontrahe");
    const bool kontr_open = kontr != nullptr;
    const uint32_t kontr_rec = kontr ? kontr->recno() : 0;
    // Setting the colour set returns the one in force before, which final_steps puts back.
    const Value colours = term::k_set_zestaw(Value(38));
    win.platnik_file = fs::file("PLATNIK.TAK");
    // The first entry stands for \"no account\" and must always exist: evaluate_codes takes the
    // front of both arrays, and the loop cuts them back to this one entry at each pass.
    win.banks = {Value(" " + padr("Brak", 41))};
    win.bank_slots = {Value(0)};
    win.rodzaj = rodzaj.is_char() ? rodzaj.str() : "1";
    win.status = status_dok.is_num() ? status_dok.num() : 0;
    win.s_doki = s_doki.is_char() ? s_doki.str() : "";
    win.two_formats = alltrim(memvar::value("_rodzaj_fa").as_str()).size() == 2;

    // The caller's variables that are missing get their defaults first (they stay the caller's).
    default_var("_forma_plat", Type::Character, Value(space(30)));
    // For a new document of a kind other than "4", the form of payment may come from the customer.
    // This happens before the snapshot, so giving up the rows returns to this proposal and not to
    // blanks.
    if (var_is("czy_edycja", Type::Logical) && !memvar::log("czy_edycja") && win.rodzaj != "4") {
        expr::Args a;
        a.push(memvar::value("_kontrahent"));
        a.push_ref(ref("_forma_plat", Value(space(30))));
        expr::call("F_PL_Z_KNT", a);
    }
    default_var("_data_plat", Type::Date, Value(Date{}));
    default_var("_data_wst", Type::Date, Value(Date{}));
    default_var("_data_wpl", Type::Date, Value(Date{}));
    default_var("_skr_plat", Type::Character, Value(space(10)));
    default_var("_platnik", Type::Character, Value(space(6)));
    if (!var_is("_rola_plat", Type::Numeric) || memvar::num("_rola_plat") < 0)
        setv("_rola_plat", Value(0));
    default_var("_uwagi", Type::Character, Value(space(40)));
    default_var("__uwagi", Type::Character, Value(space(25)));
    default_var("_nr_zamow", Type::Character, Value(space(15)));
    default_var("_data_obow", Type::Date, Value(Date{}));
    default_var("_podz_plat", Type::Logical, Value(false));
    default_var("_NowySrTran", Type::Logical, Value(false));
    default_var("_bank", Type::Numeric, Value(0));
    default_var("_odwr_obc", Type::Logical, Value(false));
    default_var("_oz_sw_mpp", Type::Character, Value(""));
    default_var("_data_sprz", Type::Date, Value(Date{}));
    default_var("_data_zpl", Type::Date, Value(Date{}));
    default_var("_data_potw", Type::Date, Value(Date{}));
    default_var("_stat_dok", Type::Character, Value(space(4)));
    for (const char* n : {"_oz_dow_dok", "_oz_tow_gtu", "_znacz_ksef", "_kor_param"})
        default_var(n, Type::Character, Value(""));

    // Variables declared from here on belong to this call and vanish with the scope, unlike the
    // defaults above. A result held in one of them has to be copied out, as is done with
    // _data_zapl near the end.
    memvar::PrivateScope scope;
    scope.declare("szukaj", Value(""));
    const bool new_doc = !var_is("czy_edycja", Type::Logical) || !memvar::log("czy_edycja");
    // A new document, or one without a payment date, gets the document date plus the payment term:
    // 10 March and 14 days give 24 March. An edited document keeps its date, and an empty document
    // date gives an empty proposal.
    Value zapl = empty_date(memvar::value("_data_plat")) || new_doc
                     ? plus_days(date_of("_data_dok"), term_plat())
                     : memvar::value("_data_plat");
    scope.declare("_data_zapl", zapl);
    scope.declare("iii", Value(0));
    scope.declare("zm_ed", Value(""));
    scope.declare("_no_empty", Value(no_empty.as_log(false)));
    scope.declare("_bank1", Value(1));
    Array snapshot;
    for (const char* n : kSnapshot) snapshot.push_back(memvar::value(n));
    scope.declare("tab_zm", Value::array(snapshot));

    tk::WindowGuard first;
    for (;;) {
        // The flags start afresh for the newly chosen formats, but uw_fk is carried across the
        // reset.
        const bool keep_fk = win.f.uw_fk;
        win.f = Flags{};
        win.f.uw_fk = keep_fk;
        win.lines = 0;
        win.banks.resize(1);
        win.bank_slots.resize(1);
        const int fx = static_cast<int>(memvar::num("fx_ilosc"));
        if (fx > 0) {
            // Order data is copied only when s_doki begins with a question mark. With sp_dod_zam
            // equal to 3 it is copied without asking; any other positive value asks first. It has
            // to precede build_rows, which reads the fx variables.
            const double dod = memvar::num("sp_dod_zam");
            if (dod > 0 && !win.s_doki.empty() && win.s_doki[0] == '?' &&
                (dod == 3 ||
                 tk::decyzja(true, Value("Chcesz przepisac` dodatkowe dane z zamo`wienia?")))) {
                above::dodat2dok(Value(win.s_doki));
            }
            if (var_is("cStcNrZlec", Type::Character) || var_is("dStcData", Type::Date)) {
                above::stczapzlec(memvar::value("cStcNrZlec"), memvar::value("dStcData"));
            }
            // Sized before evaluate_codes runs, because that method writes only to positions that
            // already exist.
            win.fxy.assign(static_cast<size_t>(fx), true);
        }
        if (!format_window(win, first)) break;
        evaluate_codes(win);
        if (win.lines == 0) {
            first.close();
            break;
        }
        if (win.rodzaj == "1" || win.rodzaj == "2" || win.rodzaj == "3" || win.rodzaj == "4" ||
            win.rodzaj == "5")
            ++win.lines;
        // The frame grows with the line count but stops five rows short of the screen height: 6
        // lines end at row 16, while 14 would need row 24 and are held at 20 on a 25-row screen.
        const int bottom =
            std::min(yy + 8 + win.lines, static_cast<int>(memvar::num("_DefRows", 25)) - 5);
        tk::WindowGuard data(
            tk::_rozwin(-2, yy + 6, xx, bottom, 79 - xx, "Dane dodatkowe", Value(38)));
        int result = 0;
        for (;;) {
            Value opcje;
            build_rows(win, opcje);
            // Must be saved before set_keys, which replaces the help line.
            const Value help = tk::savestatline();
            set_keys(win, opcje);
            result = add_info_rows(opcje);
            if (result > 0) {
                take_back(win, opcje);
            } else {
                // Giving up puts back all sixteen variables, which also undoes the dates that
                // build_rows and the checks wrote during editing.
                for (size_t i = 0; i < 16; ++i) setv(kSnapshot[i], snapshot[i]);
            }
            mark_split_payment(win);
            tk::reststatline(help);
            term::setkey(K_F8, Value());
            if (win.status == 0 && win.rodzaj == "4") {
                term::setkey(K_CTRL_UP, Value());
                term::setkey(K_CTRL_DOWN, Value());
            }
            // Asks for confirmation when the payment date lies before the document date, for
            // instance 10 March against 12 March. A refusal goes back to the rows, rebuilt from
            // the values just stored, so the operator corrects the date without retyping the rest.
            if (term::lastkey() != K_ESC && win.f.wpl && win.rodzaj == "1" && win.f.zpl &&
                date_before(memvar::value("_data_zapl"), memvar::value("_data_dok"))) {
                const Value lines =
                    Value::array({Value("Pro`bujesz wprowadzic` date` pl`atnos`ci wczes`niejsza`"),
                                  Value(" od daty wystawienia \"" +
                                        dtoc(memvar::value("_data_dok").date()) + "\"!")});
                if (!tk::decyzja(false, Value("Chcesz wprowadzic` te daty w taki sposo`b?"), 0, 0,
                                 lines))
                    continue;
            }
            break;
        }
        // Both windows are closed, the upper one first, and the next pass opens them anew for the
        // new choice of formats.
        if (term::lastkey() == K_PGUP) {
            data.close();
            first.close();
            continue;
        }
        term::setkey(K_F4, Value());
        term::setkey(K_F3, Value());
        term::setkey(K_F2, Value());
        // _data_zapl is private to this call, so the date is handed to the caller's _data_plat
        // here. After giving up, the snapshot has already restored the proposal, and that is what
        // gets copied.
        setv("_data_plat", memvar::value("_data_zapl"));
        data.close();
        if (win.rodzaj != "2" && win.status == 0) {
            const bool four = win.rodzaj == "4";
            // Kind "4" edits _data_sprz in the next dialogue, the other kinds _data_wpl. The last
            // argument tells dane_dod2 that the data window had no row for _data_wpl. The defaults
            // made at the start ensure that ref finds existing variables here.
            Value& d1 = four ? ref("_data_sprz", Value(Date{})) : ref("_data_wpl", Value(Date{}));
            dane_dod2(d1, ref("_data_zpl", Value(Date{})), ref("_data_potw", Value(Date{})),
                      ref("_stat_dok", Value(space(4))), !four, !win.f.wpl);
        }
        first.close();
        break;
    }
    final_steps(win, saved_area, kontr_open, kontr_rec, colours);
}

namespace {

// Makes the window callable by name from expressions. The result is always empty, as the answers
// travel through the memory variables.
const expr::Registrar reg_add_info("ADD_INFO", [](expr::Args& a) -> Value {
    add_info(a[0], a[1], a[2], a[3]);
    return Value();
});

}  // namespace

// add_info edits its rows through this seam and not by calling roll_dane directly, so the editing
// step can be replaced. A substitute must return a number above zero for \"accepted\"; zero or
// less makes add_info restore the snapshot.
Seam<int(const Value&)> add_info_rows{&roll_dane};

}  // namespace documents
