// Customer statuses (the ten names p_kntst1 ... p_kntst10 and their stored form in `dostawca`),
// the sale block of a customer and the short-name check of the customer form.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/customers/customers_internal.h"
#include "platform/suite/settings.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite::customers {

namespace {

constexpr int kStatuses = 10;
// The edit fields, the padded names and shstkontr's edit form all share this width, so a name
// keeps the same room in each place.
constexpr int kEditWidth = 19;

std::string status_name(int n) {
    return alltrim(memvar::text("p_kntst" + std::to_string(n)));
}

// Turns a stored status into a number that is always usable as a name index. Anything outside 1 to
// 10, such as text that val reads as 0, falls back to 1: "7" gives 7, "12" gives 1.
int status_number(std::string_view stored) {
    const double n = val(alltrim(stored));
    return n >= 1 && n <= kStatuses ? static_cast<int>(n) : 1;
}

}  // namespace

// Goes from the stored form to the name, and nrstkontr goes back. With edit set the name is padded
// to the field width, otherwise it comes trimmed.
std::string shstkontr(std::string_view stored, bool edit) {
    const std::string name = status_name(status_number(stored));
    return edit ? padr(name, kEditWidth) : name;
}

// Builds the two-character form kept in the table, " 3" or "10". A number outside the range gives
// an empty string, not status 1.
std::string stored_status(int n) {
    return n >= 1 && n <= kStatuses ? str(n, 2) : std::string();
}

// Compares trimmed names without regard to ASCII case and takes the first match, so of two equal
// names the lower number wins. A blank or unknown name gives status 1.
std::string nrstkontr(std::string_view name) {
    const std::string wanted = upper_ascii(alltrim(name));
    for (int n = 1; n <= kStatuses; ++n)
        if (!wanted.empty() && upper_ascii(status_name(n)) == wanted) return stored_status(n);
    return stored_status(1);
}

// Edits copies of the ten names and returns true only when they were changed, confirmed and saved.
bool slstkontr() {
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(
        tk::_rozwin(-2, 5, 24, 7 + kStatuses, 56, "Statusy kontrahento`w", Value(38)));
    tk::StatlineGuard line("Enter-Naste`pne pole,Ctrl+W-Zapis,Esc-Rezygnacja");
    // Sized once, before the loop, because each Get refers to an element of this vector; growing
    // it later would leave those references dangling.
    std::vector<Value> names(kStatuses);
    tk::GetList list;
    for (int n = 1; n <= kStatuses; ++n) {
        Value& v = names[static_cast<size_t>(n - 1)];
        v = Value(padr(status_name(n), kEditWidth));
        term::devpos(6 + n, 27);
        term::devout(tk::screen_form("Status " + str(n, 2) + ":"));
        list.push_back(tk::Get::ref(6 + n, 38, v, "p_kntst" + std::to_string(n)));
    }
    const bool changed = tk::readmodal(list);
    // The publics are still untouched here, so Esc or an unchanged form needs no undoing.
    if (term::lastkey() == term::K_ESC || !changed) return false;
    for (int n = 1; n <= kStatuses; ++n)
        memvar::declare_public("p_kntst" + std::to_string(n)) =
            Value(alltrim(names[static_cast<size_t>(n - 1)].as_str()));
    if (!save_enterprise_settings(suite::przeds())) {
        tk::kom3(Value("Nie zapisano sl`ownika statuso`w kontrahento`w !"), 0, 0, 3);
        return false;
    }
    return true;
}

// Menu rows 1 to 4 stand for the stored values 0 to 3 of `blokada`, so the order of the rows must
// not change.
bool kontr_blok() {
    detail::CustomerArea k;
    if (!k.on_customer()) return false;
    db::WorkArea& w = k.area();
    const int current = static_cast<int>(db::field_num(w, "blokada"));
    const std::vector<std::string> rows = {
        " Podstawowy ", " Informacja ", " Zapytanie przed wystawieniem ", " Blokada wystawiania "};
    tk::StatlineGuard line("Enter-Wybo`r,Esc-Rezygnacja");
    tk::MenuOptions o;
    o.title = "Status kontrahenta";
    o.colour_set = 38;
    // A stored 2 opens the menu on row 3; a value outside 0 to 3 opens it on row 1.
    o.current = current >= 0 && current <= 3 ? current + 1 : 1;
    const int chosen = tk::menu(rows, o);
    if (chosen <= 0) return false;
    const int bi = w.field_index("blok_opis");
    std::string opis = bi >= 0 ? w.get(bi).as_str() : std::string();
    if (chosen > 1 && bi >= 0) opis = tk::edyt_opis(opis, "Tekst komunikatu blokady");
    // The lock is taken only after the menu and the text entry, so the record is not held while
    // the user decides.
    if (!db::_rec_lock()) return false;
    w.put(w.field_index("blokada"), Value(chosen - 1));
    if (bi >= 0) w.put(bi, Value::memo(opis));
    // A changed customer is marked for the exchange with the suite's other modules.
    const int im = w.field_index("imp_status");
    // Only a mark of 0 is replaced; one already set stays as it is.
    if (im >= 0 && w.get(im).as_num() == 0) w.put(im, Value(db::get_import(false)));
    const int sk = w.field_index("stat_kwar");
    if (sk >= 0) w.put(sk, Value(""));
    w.table().flush_record();
    db::_db_unlock(1);
    return true;
}

// Returns true when the short name may be used. The name comes from the argument if it is
// character, otherwise from the field being edited.
bool spr_kskrot(bool nowy, const Value& skrot) {
    std::string s;
    if (skrot.is_char()) {
        s = skrot.str();
    } else if (tk::GetPtr g = tk::getactive()) {
        s = g->var_get().as_str();
    }
    if (alltrim(s).empty()) {
        tk::kom3(Value("Skro`t kontrahenta nie mox`e byc` pusty !"), 0, 0, 3);
        return false;
    }
    detail::CustomerArea k;
    if (!k.open()) return true;
    db::WorkArea& w = k.area();
    // Taken before the seek moves the area. At end of file it is 0, which no record has as its
    // number.
    const uint32_t own = w.eof() ? 0 : w.recno();
    const int width = db::field_width(w, "skrot");
    // Padding to the full field width makes the comparison exact, so "ABC" does not match a stored
    // "ABCD".
    const std::string key = padr(s, width);
    w.set_order(2);
    bool other = false;
    // Records with the same key lie together in this order, so the walk goes on past the edited
    // record itself and stops at the first different key.
    for (bool f = w.seek(Value(text::_pl(suite::przeds() + key))); f && !w.eof(); w.skip(1)) {
        if (db::field_text(w, "przeds") != suite::przeds() || db::field_text(w, "skrot") != key)
            break;
        if (nowy || w.recno() != own) {
            other = true;
            break;
        }
    }
    if (!other) return true;
    // A duplicate is not refused outright: the user's answer becomes the result.
    return tk::decyzja(
        false, Value("Czy akceptujesz dane ?"), 0, 0,
        Value::array({Value("Istnieje jux` kontrahent o skro`cie \"" + rtrim(key) + "\" !")}));
}

namespace {

const expr::Registrar reg_shstkontr("SHSTKONTR", [](expr::Args& a) -> Value {
    return Value(shstkontr(a[0].as_str(), a[1].as_log()));
});
const expr::Registrar reg_nrstkontr("NRSTKONTR", [](expr::Args& a) -> Value {
    return Value(nrstkontr(a[0].as_str()));
});
const expr::Registrar reg_slstkontr("SLSTKONTR",
                                    [](expr::Args&) -> Value { return Value(slstkontr()); });
const expr::Registrar reg_kontr_blok("KONTR_BLOK",
                                     [](expr::Args&) -> Value { return Value(kontr_blok()); });
// The second argument is passed on as a whole Value, because spr_kskrot looks at its type to
// choose between it and the active field.
const expr::Registrar reg_spr_kskrot("SPR_KSKROT", [](expr::Args& a) -> Value {
    return Value(spr_kskrot(a[0].as_log(), a[1]));
});

}  // namespace

}  // namespace platform::suite::customers
