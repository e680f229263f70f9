// The menu entries of the orders register (by customer, by order kind) and the
// order-processing settings screen.
#include <vector>

#include "documents/order_settings.h"
#include "orders/orders.h"
#include "orders/register/register.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/aryfile.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace orders {

namespace {

// Reads one order setting as a switch. A value that is not logical counts as off, so callers need
// no type check of their own.
bool setting_on(int n) {
    const Value v = daj_par_zam(n);
    return v.is_log() && v.log();
}

// A value that is not a character string falls back to "s", the direction the messages below word
// as sales. Any other string passes through unchanged.
std::string direction(const Value& kier) {
    return kier.is_char() ? kier.str() : "s";
}

}  // namespace

// Picks a customer, gathers what the debt control needs and hands both to zamowienia. Every path
// returns true, a cancelled picker and a failed lookup included, so the result does not tell
// whether an order was started.
bool zamow_z_kontr(const Value& kier_v) {
    const int selected = db::areas().current_area();
    const std::string kier = direction(kier_v);
    ini_tab_par();
    const bool from_settlements = setting_on(2);
    // The mode string below holds one letter per alias: four with the settlements, two without.
    // The first alias is also the name by which the set is closed, so a change here must be
    // carried into CloseSet.
    const std::string set =
        from_settlements ? "ROZRACH | WALUTY | KONTRAHE | KNT_OPAK" : "KONTRAHE | KNT_OPAK";
    if (!db::_open_set(set, from_settlements ? "SSSS" : "SS")) {
        db::areas().select_area(selected);
        return true;
    }
    // Built only once the set is open, so each return below closes it and then reselects the
    // caller's area. The failed open above reselects by hand because this guard does not exist
    // yet.
    struct CloseSet {
        std::string first;
        int selected;
        ~CloseSet() {
            db::_close_set(first);
            db::areas().select_area(selected);
        }
    } close{from_settlements ? "ROZRACH" : "KONTRAHE", selected};
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k) return true;
    db::areas().select_area(k->number());
    k->set_order(1);
    Value skrot{std::string()}, kod{std::string()};
    suite::customers::f1_kontrah();
    suite::customers::PickerOptions o;
    o.allow_empty = memvar::num("sp_zam2par") > 0;
    if (!suite::customers::f_kontrah(skrot, kod, o)) return true;
    const std::string code = kod.is_char() ? kod.str() : std::string();
    // The limit counts only for sales under setting 1. Order 1 is set again because the picker has
    // run since it was first chosen. A customer that is not found ends the call before a limit is
    // stored.
    if (setting_on(1) && kier == "s") {
        k->set_order(1);
        if (!k->seek(Value(suite::przeds() + code))) {
            tk::kom3(Value("Nie mox`na okres`lic` limitu zadl`ux`enia dla kontrahenta !"), 0, 0, 3);
            return true;
        }
        set_akt_limit(db::field_num(*k, "limit_z"));
    }
    // Stays nil unless the settlements were consulted for a sale, which keeps "not calculated"
    // apart from a calculated debt of 0.
    Value debt;
    if (from_settlements && kier == "s") {
        double d = 0;
        if (!suite::customers::obl_zadluzenie(code, d)) return true;
        debt = Value(d);
    }
    const std::string short_name = skrot.is_char() ? skrot.str() : std::string();
    // The set is closed before zamowienia runs, after the code and short name were taken out as
    // strings. Clearing the alias keeps the guard from closing by it a second time; the guard
    // still reselects the area on return.
    db::_close_set(close.first);
    close.first.clear();
    zamowienia(5, Value(code), Value(short_name), debt, Value(kier));
    return true;
}

// Offers the order kinds of one direction in a menu. With gen on, the chosen symbol goes to
// dr_tow_zam for the goods statement, otherwise to zamowienia.
bool zamow_z_dok(const Value& kier_v, const Value& gen_v) {
    Value note = tk::kom4(Value("przygotowanie danych..."));
    const int selected = db::areas().current_area();
    const std::string kier = direction(kier_v);
    const bool gen = gen_v.is_log() && gen_v.log();
    const std::string set = gen ? "WALUTY | KONTRAHE | GRUPY | MATGRUPY | RYCZ_STA" : "KONTRAHE";
    if (!db::_open_set(set, gen ? "SSSSS" : "S")) {
        tk::zwin(note);
        return true;
    }
    ini_tab_par();
    std::vector<std::string> rows;
    // This function does not open the kinds table itself. When the area is absent, rows stays
    // empty, the "none found" message appears and kinds_saved stays nil, so nothing is restored at
    // the end.
    db::WorkArea* d = db::areas().find("dokument");
    Value kinds_saved;
    if (d) {
        db::zap_obszar(kinds_saved, "DOKUMENT", 2);
        const std::string key = suite::branch_key() + kier;
        // The loop tests przeds, zaklad and oper_kier itself, so a seek that lands on a record of
        // another branch or direction adds no row.
        for (d->seek(Value(key), true);
             !d->eof() && db::field_text(*d, "przeds") == suite::przeds() &&
             db::field_text(*d, "zaklad") == suite::zaklad() &&
             db::field_text(*d, "oper_kier") == kier;
             d->skip()) {
            if (db::field_text(*d, "magazyn") != "7") continue;
            // The symbol must stay directly behind a single leading space, because the menu choice
            // is turned back into a symbol by cutting three characters from position 1 of this
            // text.
            rows.push_back(" " + db::field_text(*d, "dokument") + " " + tk::kody_ramek("|") + " " +
                           padr(text::_p(db::field_text(*d, "nazwa_dok")),
                                static_cast<size_t>(db::field_width(*d, "nazwa_dok"))) +
                           " ");
        }
    }
    tk::zwin(note);
    if (rows.empty()) {
        tk::kom3(Value(std::string("Brak dokumento`w ") + (kier == "s" ? "sprzedax`y" : "zakupu") +
                       " o statusie \"zamo`wienie\" !"),
                 0, 0, 3);
    } else {
        tk::MenuOptions o;
        o.title = "Wybierz dok. zamo`wienia";
        const int chosen = tk::menu(rows, o);
        // The menu counts from 1: choice 2 is rows[1], and a row starting " ABC " gives "ABC". A
        // result of 0 or less starts nothing and falls through to the clean-up.
        if (chosen > 0) {
            const std::string symbol = rows[static_cast<size_t>(chosen - 1)].substr(1, 3);
            if (d) d->set_order(1);
            if (gen)
                dr_tow_zam(symbol);
            else
                zamowienia(1, Value(), Value(), Value(), Value(kier), Value(symbol));
        }
    }
    // Closes by the first alias of whichever set was opened. The caller's area is selected last,
    // so it is current whatever the two steps before it selected.
    db::_close_set(gen ? "WALUTY" : "KONTRAHE");
    if (!kinds_saved.is_nil()) db::odtw_obszar(kinds_saved);
    db::areas().select_area(selected);
    return true;
}

// Edits the order settings on screen, writes them to the settings file and only then replaces the
// table in memory. It returns true on every path, a failed write included.
bool par_zam() {
    tk::ColourSetGuard colours{Value(38)};
    // The presence of this file opens all ten settings; without it only the first six are shown
    // and edited, and the window ends at row 17 instead of 21.
    const bool all = fs::file("PIRO.WUD");
    ini_tab_par();
    Array v = tab_par_zam().arr();
    // Padded to the widths of the "@S20" and "@S12" pictures used for editing them below.
    v[7] = Value(padr(v[7].str(), 20));
    v[8] = Value(padr(v[8].str(), 12));
    const int shown = all ? 10 : 6;
    tk::WindowGuard win(
        tk::_rozwin(-2, 5, 7, all ? 21 : 17, 72, "Parametry zamo`wienia", Value(38)));
    struct Field {
        int row;
        const char* label;
    };
    // Position i here belongs to v[i] and choices[i], so the three must be kept in step. Rows 9,
    // 13 and 14 are missing because they carry plain headings.
    const Field fields[10] = {
        {7, "Kontrola nalex`nos`ci kontrahenta: "},
        {10, "   wynikaja`cych z rozrachunko`w: "},
        {11, "   wynikaja`cych z niezrealizowanych zamo`wien`: "},
        {12, "Rezerwacja zamo`wionych towaro`w: "},
        {15, "   przy tworzeniu nowego towaru: "},
        {16, "Kopiowanie towaro`w na zamo`wienia wl`asne:"},
        {17, "Kopiowanie zamo`wien` wl`asnych do pliko`w:"},
        {18, "Katalog dla pliko`w zamo`wien`:"},
        {19, "Domys`lna nazwa dla pliko`w zamo`wien`:"},
        {20, "Standard polskich znako`w dla pliko`w zamo`wien`:"},
    };
    auto pad17 = [](const char* t) { return Value(padr(tk::screen_form(t), 17)); };
    const Value choices4 =
        Value::array({pad17(" Nie kontrolowac`"), pad17(" Kontrolowac`"), pad17(" Ostrzegac`")});
    const Value choices6 = Value::array({Value(tk::screen_form(" Po zapytaniu    ")),
                                         Value(tk::screen_form(" Ponix`ej minimum ")),
                                         Value(tk::screen_form(" Ponix`ej maximum "))});
    const Value choices7 = Value::array({Value(tk::screen_form(" Nie kopiowac` ")),
                                         Value(" Po zapytaniu "), Value(" plik EPACTA  ")});
    const Value choices10 =
        Value::array({Value(" Latin2     "), Value(" Mazovia    "), Value(" ISO-8859-2 ")});
    // A null entry marks a yes/no setting or, at 7 and 8, free text. Where a list exists, the
    // setting holds a position in it counted from 1.
    const Value* choices[10] = {nullptr,   nullptr,   nullptr, &choices4, nullptr,
                                &choices6, &choices7, nullptr, nullptr,   &choices10};
    Value lens = Value::array();
    for (int i = 0; i < shown; ++i) {
        devpos(fields[i].row, 10);
        devout(tk::_len(fields[i].label, i + 1, lens));
    }
    devpos(9, 10);
    devout(tk::screen_form("Obliczanie wste`pne nalex`nos`ci: "));
    devpos(13, 10);
    devout("Ustawienie parametru:");
    devpos(14, 10);
    devout(tk::screen_form("   \"Kontrola zarezerwowanej ilos`ci dla towaru:\""));
    // Works only after the label loop has filled lens, and only for the settings shown, as the
    // others have no entry there.
    auto col_of = [&](int i) {
        return 10 + static_cast<int>(lens.arr()[static_cast<size_t>(i)].num());
    };
    // A list setting of 2 shows c[1]; 0 or a number past the end of the list shows an empty text
    // instead of reading outside it.
    auto text_of = [&](int i) -> std::string {
        const Value& x = v[static_cast<size_t>(i)];
        if (x.is_log()) return x.log() ? "Tak" : "Nie";
        if (choices[i]) {
            const Array& c = choices[i]->arr();
            const size_t n = static_cast<size_t>(x.num());
            return n >= 1 && n <= c.size() ? c[n - 1].str() : std::string();
        }
        return x.is_char() ? x.str() : std::string();
    };
    const std::string bold = k_bold(Value(0), Value(38));
    auto show = [&](int i) {
        devpos(fields[i].row, col_of(i));
        devout(text_of(i), bold);
    };
    // Under this lock the settings are only displayed: any key leaves, and nothing is edited or
    // written.
    if (suite::blokada(3)) {
        for (int i = 0; i < shown; ++i) show(i);
        tk::StatlineGuard help("Nacis`nij dowolny klawisz...");
        wait_key();
        return true;
    }
    for (int i = 0; i < shown; ++i) show(i);
    // the fields in order; settings 2 and 3 only while setting 1 is on
    int opcja = 1;
    for (;;) {
        // Rebuilt on every pass because editing setting 1 changes which settings can be reached.
        // With six shown and setting 1 off it holds 0, 3, 4, 5, so opcja 2 means v[3].
        std::vector<int> order;
        for (int i = 0; i < shown; ++i)
            if (v[0].log() || (i != 1 && i != 2)) order.push_back(i);
        // The list may have shrunk since opcja was moved: with four entries left, an opcja of 6
        // becomes 4, which keeps the lookup below in range.
        if (opcja > static_cast<int>(order.size())) opcja = static_cast<int>(order.size());
        const int field = order[static_cast<size_t>(opcja - 1)];
        const size_t i = static_cast<size_t>(field);
        const bool control_before = v[0].log();
        if (i == 7 || i == 8)
            tk::read_par(fields[i].row, col_of(field), v[i], Value(i == 7 ? "@S20" : "@S12"));
        else
            tk::wybor_op(fields[i].row, col_of(field), v[i], choices[i] ? *choices[i] : Value());
        // The debt control switched off takes both preliminary debts with it.
        if (field == 0 && control_before && !v[0].log()) {
            v[1] = Value(false);
            v[2] = Value(false);
            show(1);
            show(2);
        }
        // settings 2 and 3 are passed over while setting 1 is off, and keep what they hold
        if (tk::inc_opcje(opcja, static_cast<int>(order.size()), 3)) break;
    }
    Array out = v;
    // A failed write leaves the settings in memory as they were. The file receives the two texts
    // with their padding; the trimmed forms go only into memory.
    if (!fs::arywrite(order_settings_file(), Value::array(out))) return true;
    std::string folder = alltrim(out[7].str());
    // The folder kept in memory ends in a backslash, so a file name can be appended directly:
    // "C:\ZAM" becomes "C:\ZAM\". The empty test comes first because back() needs at least one
    // character.
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    out[7] = Value(folder);
    out[8] = Value(alltrim(out[8].str()));
    set_tab_par_zam(Value::array(std::move(out)));
    return true;
}

// The registrars are static objects, so each function becomes callable by its name in expressions
// as soon as they are constructed.
static const expr::Registrar reg_zamow_z_kontr("ZAMOW_Z_KONTR", [](expr::Args& a) {
    return Value(zamow_z_kontr(a[0]));
});
static const expr::Registrar reg_zamow_z_dok("ZAMOW_Z_DOK", [](expr::Args& a) {
    return Value(zamow_z_dok(a[0], a[1]));
});
static const expr::Registrar reg_par_zam("PAR_ZAM", [](expr::Args&) { return Value(par_zam()); });

}  // namespace orders
