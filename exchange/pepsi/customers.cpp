// The customers named by Pepsi order files (lines H1 ordering party, H2 recipient, H3 buyer):
// found in KONTRAHE by the Pepsi customer number (through the link table PSI_KONT or the
// customer's numer), their data taken over, or added with a short name the operator gives.
// The caller holds the lock of the whole KONTRAHE table, so the last customer code is read and
// the new one appended under one lock; every write goes into the order's undo list.
#include <algorithm>
#include <string>
#include <vector>

#include "customers/customers.h"
#include "exchange/pepsi/order_write.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/windows.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace term = platform::term;
namespace suite = platform::suite;

std::string psi_skrkon(std::string_view cNazwa) {
    return platform::padr(platform::alltrim(cNazwa), 10);
}

namespace {

db::WorkArea& area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw platform::RuntimeError(std::string(alias), "table not open");
    return *w;
}

}  // namespace

std::string psi_skr2kon() {
    db::WorkArea& k = area("kontrahe");
    db::KeepArea keep(&k);
    k.set_order(2);
    const Value note = tk::kom4(Value("wyszukiwanie nowego numeru kontrahenta..."));
    const std::string firm = suite::przeds();
    const int width = db::field_width(k, "skrot");
    const std::string nines(static_cast<size_t>(width), '9');
    long long best = 0;
    bool full = false;
    // Only the range up to the end mark: the numeric short names and those sorting before "9".
    const std::string end = platform::text::_pl(firm + nines);
    k.seek(Value(platform::text::_pl(firm)), true);
    while (!k.eof()) {
        const std::string skrot = db::field_text(k, "skrot");
        if (db::field_text(k, "przeds") != firm ||
            platform::text::_pl(firm + platform::padr(skrot, width)) > end)
            break;
        if (skrot == nines) full = true;
        // The number the short name starts with, after its leading blanks (0 for none).
        const std::string s = platform::ltrim(skrot);
        size_t digits = 0;
        // Every digit counts: a numeric short name may fill the whole field.
        while (digits < s.size() && digits < 18 && s[digits] >= '0' && s[digits] <= '9') ++digits;
        if (digits > 0) best = std::max(best, std::stoll(s.substr(0, digits)));
        k.skip(1);
    }
    tk::zwin(note);
    // With every numeric short name taken there is no proposal.
    if (full) return std::string(static_cast<size_t>(width), ' ');
    return platform::padl(std::to_string(best + 1), width);
}

bool ok_skrot(const std::string& cSkrot) {
    db::WorkArea& k = area("kontrahe");
    db::KeepArea keep(&k);
    k.set_order(2);
    const bool taken = k.seek(Value(platform::text::_pl(
        suite::przeds() + platform::padr(cSkrot, db::field_width(k, "skrot")))));
    if (!taken) return true;
    tk::kom3(Value("Istnieje jux` kontrahent o wprowadzanym skro`cie!"), 0, 0, 3);
    return false;
}

namespace {

bool real_new_customer_form(const std::string& shown, const std::string& number,
                            std::string& skrot) {
    const Value before = term::k_set_zestaw(Value(38));
    const Value win = tk::_rozwin(-2, 10, 10, 17, 70, "Wprowadz` nowy skro`t", Value(38));
    term::devpos(12, 13);
    term::devout(platform::text::_p("Brak w bazach systemu VORNA kontrahenta:"));
    term::devpos(13, 13);
    term::devout(shown, term::k_bold());
    term::devpos(14, 13);
    term::devout(platform::text::_p("Nr klienta PEPSI: "));
    term::devout(number, term::k_bold());
    term::devpos(16, 13);
    term::devout(platform::text::_p("F2 - podpowiedz` nowego nr-u kontrahenta"), term::k_bold());
    term::devpos(15, 13);
    term::devout(platform::text::_p("Skro`t kontrahenta:"));
    Value v(platform::padr(skrot, 10));
    auto field = tk::Get::ref(15, 33, v, "skrot", "@K");
    field->valid([&v](tk::Get&) { return ok_skrot(v.as_str()); });
    const Value f2 = platform::expr::make_block([](std::span<Value>) {
        if (auto g = tk::getactive()) {
            g->var_put(Value(psi_skr2kon()));
            g->update_buffer();
        }
        return Value();
    });
    const Value old_f2 = term::setkey(platform::term::K_F2, f2);
    bool saved = false;
    for (;;) {
        tk::GetList list{field};
        tk::readmodal(list);
        const bool entered = term::lastkey() != platform::term::K_ESC;
        if (!entered || term::lastkey() == platform::term::K_ESC) {
            if (tk::decyzja(false, Value("Chcesz wyjs`c` z edycji bez zapisu?"))) break;
            continue;
        }
        if (tk::decyzja(true, Value("Chcesz zapisac` dane?"))) {
            saved = true;
            break;
        }
    }
    term::setkey(platform::term::K_F2, old_f2);
    tk::zwin(win);
    term::k_set_zestaw(before);
    if (saved) skrot = v.as_str();
    return saved;
}

// The name as stored (cut to the field's width less three, with "...") and as shown (50).
std::string stored_name(const std::string& name, int width) {
    if (static_cast<int>(name.size()) > width)
        return name.substr(0, static_cast<size_t>(width - 3)) + "...";
    return name;
}
std::string shown_name(const std::string& name) {
    if (name.size() > 53) return name.substr(0, 50) + "...";
    return name;
}

std::string without_hyphens(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != '-') r += c;
    return r;
}

// A copy of a record's field list, with the pairs named replaced.
Value changed_copy(const Value& rec, const std::vector<std::pair<std::string, Value>>& changes) {
    platform::Array out;
    for (const Value& pair : rec.arr()) {
        Value p = Value::array({pair.at(1), pair.at(2)});
        for (const auto& [name, v] : changes)
            if (pair.at(1).as_str() == name) p.at(2) = v;
        out.push_back(p);
    }
    return Value::array(std::move(out));
}

// A text of the file as the field of w can hold it: cut to the field's width.
Value held(db::WorkArea& w, const char* field, const std::string& text) {
    return Value(text.substr(
        0, std::min(text.size(), static_cast<size_t>(std::max(db::field_width(w, field), 0)))));
}

// The link record's contents taken from the customer and the line.
void fill_link(db::WorkArea& link, db::WorkArea& k, const std::vector<std::string>& f) {
    db::put_field(link, "kontrahent", db::field_value(k, "kontrahent"));
    db::put_field(link, "skrot", db::field_value(k, "skrot"));
    db::put_field(link, "numer", held(link, "numer", f[0]));
    db::put_field(link, "nazwa", held(link, "nazwa", f[1]));
    db::put_field(link, "kod", db::field_value(k, "kod"));
    db::put_field(link, "miasto", held(link, "miasto", f[3]));
    db::put_field(link, "ulica", held(link, "ulica", f[4]));
    db::put_field(link, "tel", held(link, "tel", f[5]));
}

bool append_in(db::WorkArea& w, OrderUndo& undo) {
    return undo.append(w);
}

// The customer's data from the line brought into KONTRAHE where they differ; true when they
// are equal or were stored.
bool take_over(db::WorkArea& k, const std::vector<std::string>& f, const std::string& name,
               OrderUndo& undo, bool& changed) {
    db::AreaGuard g(k.number());
    const Value rec = db::read_rekord();
    const Value copy = changed_copy(rec, {{"NUMER", Value(f[0])},
                                          {"NAZWA", Value(name)},
                                          {"KOD", Value(without_hyphens(f[2]))},
                                          {"MIASTO", Value(platform::alltrim(f[3]))},
                                          {"ULICA", Value(platform::alltrim(f[4]))},
                                          {"TEL", Value(platform::alltrim(f[5]))},
                                          {"CZY_VAT", Value(true)}});
    changed = false;
    // Compared as the table holds them: the new texts padded, or cut, to the stored ones'
    // length, the width of their fields (a town longer than its field is stored cut, and the same
    // town in the next order is no change).
    platform::Array padded;
    for (size_t i = 1; i <= copy.arr().size(); ++i) {
        Value v = copy.at(i).at(2);
        const Value& old = rec.at(i).at(2);
        if (v.is_char() && old.is_char() && v.str().size() != old.str().size())
            v = Value(platform::padr(v.str(), static_cast<int>(old.str().size())));
        padded.push_back(Value::array({copy.at(i).at(1), v}));
    }
    const Value stored_copy = Value::array(std::move(padded));
    if (!suite::customers::sa_zmiany(rec, stored_copy)) return true;
    if (!db::_rec_lock()) return false;
    undo.changed(k, rec);
    bool ok = suite::customers::zmiany2bazy(
        stored_copy, "KONTRAHE", db::field_text(k, "przeds") + db::field_text(k, "kontrahent"),
        rec);
    if (ok) {
        // Marked as the register marks a change: a record still new to the other modules stays
        // new.
        customers::mark_customer_changed(k);
        changed = true;
    }
    db::_db_unlock(1);
    return ok;
}

}  // namespace

platform::Seam<bool(const std::string&, const std::string&, std::string&)> new_customer_form(
    &real_new_customer_form);

bool zapisz_kontr(const std::string& cTypLinii, const std::vector<std::string>& f,
                  OrderUndo& undo) {
    db::WorkArea& link = area("psi_kont");
    db::WorkArea& k = area("kontrahe");
    db::WorkArea& nagl = area("psi_nagl");
    db::KeepArea keep_link(&link);
    db::KeepArea keep_k(&k);
    link.set_order(2);
    k.set_order(1);
    const std::string firm = suite::przeds();
    const std::string name = stored_name(platform::alltrim(f[1]), db::field_width(k, "nazwa"));
    const std::string kind = platform::alltrim(db::field_text(nagl, "typ_zamow"));
    const bool own_kind = kind == "ZASN" || kind == "ZRDN";
    bool result = false;
    // The whole number is sought: "P100" is not the link of "P1000".
    if (link.seek(Value(platform::padr(f[0], db::field_width(link, "numer"))))) {
        // Known through the link table.
        if (!k.seek(Value(firm + db::field_text(link, "kontrahent")))) {
            tk::kom3(Value("Brak w bazie KONTRAHE.dbf kontrahenta: " +
                           platform::alltrim(db::field_text(link, "skrot")) + "!"),
                     0, 0, 3);
            return false;
        }
        result = true;
        if (!own_kind) {
            bool changed = false;
            result = take_over(k, f, name, undo, changed);
            if (result && changed) {
                db::AreaGuard g(link.number());
                undo.changed(link, db::read_rekord());
                fill_link(link, k, f);
            }
        }
    } else {
        k.set_order(10);
        const bool by_number = k.seek(
            Value(platform::text::_pl(firm + platform::padr(f[0], db::field_width(k, "numer")))));
        k.set_order(1);
        if (by_number) {
            result = true;
            if (!own_kind) {
                bool changed = false;
                result = take_over(k, f, name, undo, changed) && append_in(link, undo);
                if (result) fill_link(link, k, f);
            }
        } else {
            std::string skrot = psi_skrkon(f[1]);
            if (!new_customer_form(shown_name(platform::alltrim(f[1])), f[0], skrot)) return false;
            long last = 0;
            if (k.seek(Value(firm), false, true))
                last = std::atol(platform::alltrim(db::field_text(k, "kontrahent")).c_str());
            if (!append_in(link, undo) || !append_in(k, undo)) return false;
            db::put_field(k, "przeds", Value(firm));
            db::put_field(
                k, "kontrahent",
                Value(platform::padl(std::to_string(last + 1), db::field_width(k, "kontrahent"))));
            db::put_field(k, "numer", held(k, "numer", f[0]));
            db::put_field(k, "nazwa", Value(name));
            db::put_field(k, "skrot", Value(skrot));
            db::put_field(k, "kod", held(k, "kod", without_hyphens(f[2])));
            db::put_field(k, "miasto", held(k, "miasto", platform::alltrim(f[3])));
            db::put_field(k, "ulica", held(k, "ulica", platform::alltrim(f[4])));
            db::put_field(k, "tel", held(k, "tel", platform::alltrim(f[5])));
            db::put_field(k, "czy_vat", Value(true));
            // New to the suite's other modules, as every customer the register adds.
            db::put_field(k, "imp_status", Value(db::get_import(true)));
            db::put_field(k, "stat_kwar", Value(""));
            fill_link(link, k, f);
            result = true;
        }
    }
    if (!result) return false;
    if (cTypLinii == "H1") {
        db::put_field(nagl, "kontr_zam", db::field_value(k, "kontrahent"));
    } else if (cTypLinii == "H2") {
        db::put_field(nagl, "kontr_odb", db::field_value(k, "kontrahent"));
    } else if (cTypLinii == "H3") {
        db::put_field(nagl, "kontrahent", db::field_value(k, "kontrahent"));
        db::put_field(nagl, "skrot", db::field_value(k, "skrot"));
    }
    return true;
}

}  // namespace exchange::pepsi
