/*
 * Asks the operator for a period and works out the default date of a document. daj_okres loops
 * over a menu whose three choices open a day form, a month picker or a range form; an accepted
 * choice fills the caller's values and marks its kind in tekst_okr with D, M or O, and Esc in a
 * form leads back to the menu. period_window asks for a range alone, without the menu. dziendata
 * takes its date from the document headers and passes it on through the memory variable _data_dok,
 * which dziendata1 shields with a private scope. The registrars make four of the functions
 * callable from expressions.
 */
#include "documents/dates_period.h"

#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {
namespace {

const char* const kMonths[12] = {"Styczen`",  "Luty",         "Marzec",   "Kwiecien`",
                                 "Maj",       "Czerwiec",     "Lipiec",   "Sierpien`",
                                 "Wrzesien`", "Paz`dziernik", "Listopad", "Grudzien`"};

// The working date, or today when pik_data is missing or is not a date; dziendata takes its month
// from it.
Date pik_data() {
    const Value* v = memvar::find("pik_data");
    return v && v->is_date() ? v->date() : today();
}

// The month picker: the twelve months of the working year; the chosen period as YYYYMM.
// A form of date fields in a framed window; true unless it ended with Esc.
struct DateField {
    int row, col;
    // Points at the caller's value, which the form edits directly, so that value must outlive the
    // form.
    Value* var;
    std::function<bool()> check;
};
// Each label is a row paired with its column and text. The fields are edited in the order given,
// and each check runs as the validation of its own field.
bool date_form(int top, int left, int bottom, int right, const char* title,
               const std::vector<std::pair<int, std::pair<int, const char*>>>& labels,
               const std::vector<DateField>& fields) {
    Value kolor = term::k_set_zestaw(Value(38));
    term::k_norm();
    {
        // The inner block closes the window while colour set 38 is still in force; only then is
        // the previous set put back.
        tk::WindowGuard w(tk::_rozwin(-2, top, left, bottom, right, title, Value(38)));
        for (const auto& [r, lc] : labels) {
            term::devpos(r, lc.first);
            term::devout(lc.second);
        }
        tk::GetList list;
        for (const DateField& f : fields) {
            auto g = tk::Get::ref(f.row, f.col, *f.var);
            // Copied so that the validation owns its check and does not refer to the loop
            // variable.
            auto check = f.check;
            g->valid([check](tk::Get&) { return check(); });
            list.push_back(g);
        }
        tk::statline("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
        tk::readmodal(list);
        tk::statline(-1);
    }
    term::k_set_zestaw(kolor);
    term::k_norm();
    // 27 is the key code of Esc; any other closing key counts as acceptance.
    return term::lastkey() != 27;
}

}  // namespace

// A month outside 1 to 12 gives an empty text. The names in tab_mies are used only when it is an
// array of at least 12 elements and the wanted one is a text.
std::string month_name(int month) {
    if (month < 1 || month > 12) return std::string();
    const Value* t = memvar::find("tab_mies");
    if (t && t->is_array() && t->arr().size() >= 12 && t->at(static_cast<size_t>(month)).is_char())
        return t->at(static_cast<size_t>(month)).str();
    return kMonths[month - 1];
}

// Equal dates pass, so a period of one day is valid. A missing or empty end date gets the same
// message as one before the start.
bool ok_od_do(const Value& data_od, const Value& data_do) {
    const bool to_given = data_do.is_date() && !data_do.date().empty();
    if (to_given && data_od.is_date() && data_od.date() <= data_do.date()) return true;
    tk::kom3(Value("Data 'od' jest po`z`niejsza od daty 'do' !"), 0, 0, 3);
    // Drops keys typed ahead, so that they do not run on into the field being corrected.
    term::clear_keyboard();
    return false;
}

bool daj_okres(int x, int y, Value& data_dok, Value& okres, Value& data_od, Value& data_do,
               Value& tekst_okr, Value* end_30) {
    // The tallest form reaches row x + 5 and the forms are drawn to column y + 19, so these limits
    // keep them within row 22 and column 72.
    if (x > 17) x = 17;
    if (y > 53) y = 53;
    // Lives outside the loop, so after Esc in a form the menu opens again on the same choice.
    int rodz = 1;
    bool end_petli = false;
    const std::vector<std::string> items = {" Data dokumento`w ", " Miesia`c ",
                                            " Okres od... do... "};
    auto not_empty = [](const Value& v) { return v.is_date() && !v.date().empty(); };
    while (!end_petli) {
        Value okno;
        tk::MenuOptions o;
        o.top = x + 1;
        o.left = y;
        o.current = rodz;
        // The menu's window stays on the screen under the form, so each way out of a pass has to
        // close it with zwin.
        o.keep = &okno;
        o.title = "Podaj okres";
        rodz = tk::menu(items, o);
        if (rodz == 0) {
            tk::zwin(okno);
            break;
        }
        term::clear_keyboard();
        if (rodz == 1) {
            if (date_form(x + 1, y + 1, x + 4, y + 19, "Data dok.", {},
                          {{x + 3, y + 5, &data_dok, [&] { return not_empty(data_dok); }}})) {
                tekst_okr = Value("D");
                if (end_30 && end_30->is_char()) *end_30 = Value(padr(dtoc(data_dok.date()), 30));
                end_petli = true;
            }
        } else if (rodz == 2) {
            Value mies(0);
            const Value* start = memvar::find("p_dpoczrok");
            int sy = 0, sm = 1, sd = 0;
            // sm stays 1 when p_dpoczrok is missing or not a date, so the picker's last argument
            // is true only for a known start outside January.
            if (start && start->is_date()) split_date(start->date(), sy, sm, sd);
            const bool chosen = suite::wyb_okresu(10, y + 1, mies, sm != 1);
            if (chosen) {
                // mies holds the year and month as one number: 202403 gives m = 3 and yr = 2024,
                // okres becomes "202403" and the description ends in '24.
                const int m = static_cast<int>(mies.as_num()) % 100;
                const int yr = static_cast<int>(mies.as_num()) / 100;
                okres = Value(str(yr, 4, 0) + strzero(m, 2));
                tekst_okr = Value("M");
                if (end_30 && end_30->is_char())
                    *end_30 = Value(padr(month_name(m) + " '" + right(str(yr, 4, 0), 2), 30));
                end_petli = true;
            }
        } else if (rodz == 3) {
            // The start is checked only for being filled in; the order of the two dates is checked
            // when the end date is validated.
            if (date_form(x + 1, y + 1, x + 5, y + 19, "Okres od... do...",
                          {{x + 3, {y + 3, "od:"}}, {x + 4, {y + 3, "do:"}}},
                          {{x + 3, y + 7, &data_od, [&] { return not_empty(data_od); }},
                           {x + 4, y + 7, &data_do, [&] { return ok_od_do(data_od, data_do); }}})) {
                tekst_okr = Value("O");
                if (end_30 && end_30->is_char())
                    *end_30 = Value(
                        padr("od: " + dtoc(data_od.date()) + "  do: " + dtoc(data_do.date()), 30));
                end_petli = true;
            }
        }
        tk::zwin(okno);
    }
    return end_petli;
}

// Seeks the branch and month in NAGLOWEK and takes the date of the header found. The areas are
// restored before the result is assigned.
void dziendata(const Value& czy_faktura) {
    db::SavedAreas saved;
    Value result;
    const Date pik = pik_data();
    const std::string month = left(dtos(pik), 6);
    if (saved.save("NAGLOWEK", 2)) {
        db::WorkArea* n = db::areas().find("naglowek");
        const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
        n->seek(Value(przeds + zaklad + month), false, true);
        // A field that the table lacks gives an empty Value instead of a read at a negative index.
        auto f = [&](const char* name) {
            int i = n->field_index(name);
            return i < 0 ? Value() : n->get(i);
        };
        // The record is used only if it really belongs to this branch and month, as the seek may
        // have found nothing.
        if (!n->eof() && f("przeds").as_str() == przeds && f("zaklad").as_str() == zaklad &&
            f("data_dok").is_date() && left(dtos(f("data_dok").date()), 6) == month) {
            Date d = f("data_dok").date();
            // The block is evaluated while the area still stands on the header found. Adding to
            // the day number carries over month ends, so 31 March becomes 1 April.
            if (czy_faktura.is_block() && expr::eval_block(czy_faktura).as_log()) d.jd += 1;
            result = Value(d);
        }
    }
    // Reached when the area could not be set up as well as when the month has no document yet.
    if (result.is_nil()) {
        int y = 0, m = 0, d = 0;
        split_date(pik, y, m, d);
        result = Value(make_date(y, m, 1));
    }
    saved.restore();
    memvar::assign("_data_dok", result);
}

// The private _data_dok takes the assignment made by dziendata, so the caller's own variable of
// that name keeps its value. The date is copied out before the scope ends.
bool dziendata1(Value& ddata) {
    memvar::PrivateScope scope;
    scope.declare("_data_dok", Value(Date{}));
    dziendata(Value(term::make_block([](std::span<Value>) { return Value(false); }, "{|| .f. }")));
    ddata = memvar::get("_data_dok");
    return true;
}

namespace {

const expr::Registrar reg_daj_okres("DAJ_OKRES", [](expr::Args& a) {
    // The description is passed on only when the ninth argument came by reference. The third
    // argument, a[2], is not used.
    Value* end_30 = a.by_ref(8) ? &a[8] : nullptr;
    return Value(daj_okres(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num()), a[3],
                           a[4], a[5], a[6], a[7], end_30));
});
const expr::Registrar reg_ok_od_do("OK_OD_DO",
                                   [](expr::Args& a) { return Value(ok_od_do(a[0], a[1])); });
const expr::Registrar reg_dziendata("DZIENDATA", [](expr::Args& a) {
    dziendata(a[0]);
    return Value();
});
const expr::Registrar reg_dziendata1("DZIENDATA1", [](expr::Args& a) {
    Value d;
    dziendata1(d);
    a[0] = d;
    return Value(true);
});

}  // namespace
// The start must be a date that is filled in, while the rule for the end is left to end_ok. The
// validations capture by reference, which holds because readmodal finishes before this function
// returns.
bool period_window(int row, int col, Value& data_od, Value& data_do,
                   const std::function<bool()>& end_ok) {
    const Value kolor = term::k_set_zestaw(Value(38));
    term::k_norm();
    bool confirmed = false;
    {
        tk::WindowGuard w(
            tk::_rozwin(-2, row, col, row + 4, col + 18, "Okres od... do...", Value(38)));
        term::devpos(row + 2, col + 2);
        term::devout("od:");
        term::devpos(row + 3, col + 2);
        term::devout("do:");
        tk::GetList list;
        auto g_od = tk::Get::ref(row + 2, col + 6, data_od);
        g_od->valid([&](tk::Get&) { return data_od.is_date() && !data_od.date().empty(); });
        auto g_do = tk::Get::ref(row + 3, col + 6, data_do);
        g_do->valid([&](tk::Get&) { return end_ok(); });
        list.push_back(g_od);
        list.push_back(g_do);
        tk::StatlineGuard help("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
        tk::readmodal(list);
        // The key is read before the guards close the status line and the window.
        confirmed = term::lastkey() != 27;
    }
    term::k_set_zestaw(kolor);
    term::k_norm();
    return confirmed;
}

}  // namespace documents
