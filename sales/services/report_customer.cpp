// The customer choice of report and batch-print parameter screens: all customers, one chosen
// customer, or (where the screen offers it) a value of the customers' field NUMER.
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/suite/customers/customers.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/services/services.h"

using namespace platform;

namespace sales {

namespace {

constexpr int kEsc = 27, kCtrlW = 23;
// Function keys have negative codes here: F2, F3 and F4, in the order of the groups bound to them
// below.
constexpr int kKeys[3] = {-1, -2, -3};

// Gives a reference that can be bound at once: a variable that is not found is created as an empty
// text first.
Value& caller_var(const char* name) {
    Value* v = memvar::find(name);
    return v ? *v : memvar::assign(name, Value(""));
}

}  // namespace

// The menu comes back until a choice is completed: Esc in one of the small windows returns to it,
// Esc in the menu itself ends with false. tekst_kontr then keeps what the caller passed in, yet
// the display and end_30 are still filled from it.
bool wyb_kontrah(int x, int y, Value& tekst_kontr, const Value& czy_say_v, const Value& xs,
                 const Value& ys, Value* end_30, Value* numer) {
    const Value colours = term::k_set_zestaw(Value(38));
    std::vector<std::string> items = {" Wszyscy           ", " Wybrany           "};
    // Settled once, on entry: the third row exists only when numer points to a text. The padding
    // to 50 gives the field room for typing and stays in the caller's variable even when another
    // row is chosen.
    const bool with_numer = numer && numer->is_char();
    if (with_numer) {
        items.push_back(" Pole \"NUMER\"      ");
        *numer = Value(padr(numer->str(), 50));
    }
    const bool czy_say = czy_say_v.as_log(false) && xs.is_num() && ys.is_num();
    x = std::min(x, 14);
    y = std::min(y, 60);
    bool final = false, numer_taken = false;
    Value menu_window;
    for (;;) {
        tk::MenuOptions o;
        o.top = x + 1;
        o.left = y;
        o.title = " Wybierz ";
        o.keep = &menu_window;
        const int choice = tk::menu(items, o);
        if (choice == 0) break;
        if (choice == 1) {
            tekst_kontr = Value("Wszyscy");
            final = true;
        } else if (choice == 2) {
            // F2 calls daj_kontrah with an empty group, F3 with "1" and F4 with "2". Each handler
            // holds its own copy of the group, because it runs during the read, when this loop is
            // over.
            const char* groups[3] = {"", "1", "2"};
            for (int i = 0; i < 3; ++i) {
                const std::string g = groups[i];
                term::setkey(kKeys[i], term::make_block([g](std::span<Value>) {
                                 daj_kontrah(g);
                                 return Value();
                             }));
            }
            tk::WindowGuard w(
                tk::_rozwin(-2, x + 4, y + 5, x + 7, y + 26, "Kontrahent", Value(38)));
            term::devpos(x + 6, y + 7);
            term::devout("Wybrany");
            tk::GetList gets;
            auto get = tk::Get::memvar(x + 6, y + 15, "_skrot", "XXXXXXXXXX");
            get->valid([](tk::Get&) {
                return suite::customers::f_kontrah(caller_var("_skrot"), caller_var("_kontrahent"));
            });
            gets.push_back(get);
            // Both variables must exist before the read starts, since the field edits _skrot by
            // name.
            caller_var("_skrot");
            caller_var("_kontrahent");
            tk::myread(gets, Value(), {-1, -2, -3});
            // Done before the test for Esc, so that both ways out drop the handlers; otherwise F2
            // to F4 would go on opening the picker after this window is gone.
            for (int k : {-3, -2, -1, kCtrlW}) term::setkey(k, Value());
            w.close();
            if (term::lastkey() != kEsc) {
                tekst_kontr = memvar::value("_skrot");
                final = true;
            }
        } else if (choice == 3 && with_numer) {
            *numer = Value(padr(numer->as_str(), 50));
            tk::WindowGuard w(
                tk::_rozwin(-2, x + 4, y - 20, x + 7, y + 26, "Pole \"NUMER\"", Value(38)));
            term::devpos(x + 6, y - 17);
            term::devout(tk::screen_form("Wybrana wartos`c`:"));
            tk::GetList gets;
            // The field one column after its label ("Wybrana wartość:", 16 letters on the
            // screen), so that its 25 columns end inside the window.
            auto get = tk::Get::ref(x + 6, y - 17 + 16 + 1, *numer, "_numer", "@S25");
            // Only a blank text is refused; the value is not looked up among the customers.
            get->valid([numer](tk::Get&) { return !alltrim(numer->as_str()).empty(); });
            gets.push_back(get);
            tk::readmodal(gets);
            w.close();
            if (term::lastkey() != kEsc) {
                // The word NUMER is a marker for the caller, the value itself is in numer. After
                // Esc numer is emptied, but with_numer stays true, so the row can be chosen again.
                tekst_kontr = Value("NUMER");
                *numer = Value(padr(numer->as_str(), 50));
                final = numer_taken = true;
            } else {
                *numer = Value("");
            }
        }
        tk::zwin(menu_window);
        // Nil again so that the window is not closed a second time after the loop. The closing
        // there is for Esc in the menu, which leaves before this point.
        menu_window = Value();
        if (final) break;
    }
    if (czy_say) {
        term::devpos(static_cast<int>(xs.num()), static_cast<int>(ys.num()));
        term::devout(padr(tekst_kontr.as_str(), 20), term::k_bold(Value(0), Value(38)));
    }
    // The prefix takes 5 of the 30 characters, so 25 of the value remain: "A12" gives "Num: A12"
    // and 22 spaces.
    if (end_30 && end_30->is_char())
        *end_30 = Value(numer_taken ? padr("Num: " + numer->as_str(), 30)
                                    : padr(tekst_kontr.as_str(), 30));
    if (!final && !menu_window.is_nil()) tk::zwin(menu_window);
    term::k_set_zestaw(colours);
    return final;
}

}  // namespace sales
