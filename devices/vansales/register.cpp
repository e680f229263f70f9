// The register of the branch's van-sales devices (the main menu's entry): a browse of SETSLO in
// name order, kept to the branch by the scopes of its three orders, with the panel of the
// current device under it, from which every device operation starts. Called for a choice, it
// serves as a device picker.
//
// Everything the screen sets up (the tables, the scopes, nearest-key seeking, the cursor, the
// colours, the screen and the key-help line) is given back on every way out; an operation that
// is not yet part of the program is said in a message and the screen goes on.
#include <optional>
#include <span>

#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/not_built.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/suite/vansales_folders.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace devices::vansales {
namespace {

// Opens a set of tables, limits SETSLO to one branch and runs a key loop: a pass settles the
// browse, rebuilds the device panel, then takes one key and dispatches it. Handlers work on the
// record the browse stands on; operation() turns a not-built error into a message, and
// under_semaphore() holds the record against other stations during a change. The browse's movement
// blocks name no area, so SETSLO has to be selected whenever the browse moves, which is why the
// loop and redraw select it again. Guard objects undo the setup in reverse order of declaration,
// so the windows close while the tables are still open. In choice mode the picked name travels
// back through cNazwa.
std::string table_list() {
    const bool fk = memvar::log("p_fk") && memvar::log("_wrk_fk");
    return std::string("ROZRACH | WALUTY | KONTRAHE | KNT_OPAK | ZAKLAD | SKLADNIK | GRUPY | ") +
           (fk ? "GRKONTA | MATGRUPY | MATKONTA" : "MATGRUPY") + "| CENNIK | CEN_TOW | SETSLO";
}

const char* const kHelp =
    "Ctrl+F1-Informacja,F4-Edycja,Ins-Dodanie,Del-kasowanie"
    ",Alt+Ins-Przypisanie magazynu do SETa,Alt+Del-Usunie`cie przypisania magazynu do SETa"
    ",Alt+F4-Przypisanie dokumento`w do SETa,Ctrl+F4-Dokumenty przypisane do SETa"
    ",F3-Indeksowanie baz pomocniczych SETa,F2-Kontrahenci SETa,F7-Magazyn SETa"
    ",F9-Zal`adunek SETa,F8-Czytanie dokumento`w z SETa,F6-Przesyl` dokumento`w do baz Vorny"
    ",Ctrl+F3-Szukanie liniowe";

// Runs an operation of the register; one whose part is not built yet is said, not fatal.
void operation(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const RuntimeError& e) {
        // Errors other than "not built" are rethrown, so a real failure inside an operation still
        // leaves the register.
        if (!is_not_built(e)) throw;
        tk::kom3(Value(tk::failure_text(e)), 0, 0, 3);
    }
}

// Runs fn under the semaphore of the current device record; false when another station has it.
bool under_semaphore(db::WorkArea& w, const std::function<void()>& fn) {
    db::AreaGuard g(w.number());
    // The semaphore is taken before Back exists, so a refusal returns without releasing a
    // semaphore this station does not hold.
    if (!db::semaf_t(true)) return false;
    // Releases the semaphore however fn ends, by return or by exception. It selects the device's
    // area again first, because fn may have left another one selected and semaf_f takes no area of
    // its own.
    struct Back {
        int area;
        ~Back() {
            db::AreaGuard g(area);
            db::semaf_f();
        }
    } back{w.number()};
    fn();
    return true;
}

// Alt+Del: the device's warehouse released with its folder.
void remove_warehouse(db::WorkArea& w, tk::TBrowse& b) {
    // The question comes before the semaphore and the record lock, so neither is held while the
    // operator thinks it over.
    if (!tk::decyzja(false, Value("Czy chcesz usuna`c` przypisanie magazynu do SETa ?"))) return;
    under_semaphore(w, [&] {
        // The record lock lies inside the semaphore and is released before it. If the lock is
        // refused, nothing has been changed yet.
        if (!db::_rec_lock()) return;
        struct Unlock {
            ~Unlock() { db::_db_unlock(0); }
        } unlock;
        const int mag = static_cast<int>(val(db::field_value(w, "magazyn").as_str()));
        // The folder goes with the assignment, so a device file in it not yet read keeps it.
        if (unread_files_stay(suite::set_katalog(mag))) return;
        // The order matters: the folder is removed first and the assignment blanked only after
        // that succeeds. A failed removal thus leaves the record still pointing at its folder. The
        // && also means that no deletion is tried when set_del_mozna refuses.
        if (suite::set_del_mozna(mag) && suite::set_del_kat(mag)) {
            // Three blanks stand for "no warehouse"; the key handlers test for this with
            // alltrim(magazyn).empty().
            db::put_field(w, "magazyn", Value("   "));
            w.table().flush_record();
            b.refresh_current();
            tk::kom3(Value("Przypisanie magazynu do SETa zostal`o usunie`te."), 0, 0, 3);
        } else {
            tk::kom3(Value("Podkatalog urza`dzenia SET nie zostal` usunie`ty !"), 0, 0, 3);
        }
    });
}

}  // namespace

bool set_slownik(const Value& lWybor, Value& cNazwa) {
    const int caller = db::areas().current_area();
    if (memvar::log("sp_ceny")) {
        tk::kom3(Value("Opcja doste`pna tylko z historia` cen !"), 0, 0, 3);
        return false;
    }
    const std::string list = table_list();
    {
        // The note window lives only in this block, so it is gone before the register draws its
        // own windows.
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        // The mode string needs one 'S' for each table in the list: 7 leading tables, 3 or 1 in
        // the middle, 3 at the end. With GRKONTA present that makes 13, otherwise 11. A table
        // added to table_list() must be counted here too.
        if (!db::_open_set(
                list,
                std::string(7 + (list.find("GRKONTA") != std::string::npos ? 3 : 1) + 3, 'S'))) {
            db::areas().select_area(caller);
            return false;
        }
    }
    // A value that is not logical counts as false, so the screen then opens as the plain register.
    const bool choice = lWybor.is_log() && lWybor.log();
    db::WorkArea& w = *db::areas().find("setslo");
    // Undoes the setup on return or exception. The scopes are cleared while SETSLO is still open,
    // then the saved area state comes back, the set is closed and the caller's area is selected.
    // The old soft-seek setting and cursor are read when back is built, before the lines below
    // change them.
    struct Back {
        int caller;
        db::WorkArea& w;
        bool softseek;
        int cursor;
        Value saved;
        ~Back() {
            for (int order : {3, 2, 1}) {
                w.set_order(order);
                db::cmx_set_scope(w, 0, Value());
                db::cmx_set_scope(w, 1, Value());
            }
            db::odtw_obszar(saved);
            db::_close_set("ROZRACH");
            db::areas().select_area(caller);
            db::set_softseek(softseek);
            setcursor(cursor);
        }
    } back{caller, w, db::set_softseek(), setcursor(), Value()};
    db::zap_obszar(back.saved, "SETSLO", 1);
    tk::ColourSetGuard colours{Value(35)};
    db::set_softseek(true);
    setcursor(0);
    db::areas().select_area(w.number());
    const std::string branch = suite::zaklad();
    // Both ends of the scope get the same key, which leaves just the records whose key starts with
    // the branch. Order 1 is keyed on text converted by _pl, so its branch is converted as well,
    // while orders 2 and 3 take it as it is. Counting down leaves order 1 current, and the name
    // searches below depend on that.
    for (int order : {3, 2, 1}) {
        w.set_order(order);
        const Value key(order == 1 ? text::_pl(branch) : branch);
        db::cmx_set_scope(w, 0, key);
        db::cmx_set_scope(w, 1, key);
    }
    if (choice) {
        // The key is built as in order 1: branch and name joined, then converted. With soft seek
        // on, a name that is not found lands on the next one after it.
        w.seek(Value(text::_pl(branch + cNazwa.as_str())));
        tk::stand_in_range("");  // a name past the last device: on the last one, not empty
    } else
        tk::na_gore("");
    // maxrow() counts from 0, hence the + 1. On a 25 by 80 screen the saved area covers rows 0 to
    // 23, the outer window rows 0 to 22, the inner one rows 2 to 12 and the browse rows 3 to 11,
    // with the panel starting at row 14. These offsets have to change together.
    const int rows = static_cast<int>(memvar::num("_DefRows", maxrow() + 1));
    const int cols = static_cast<int>(memvar::num("_DefCols", maxcol() + 1));
    const std::string screen = savescreen(0, 0, rows - 2, cols - 1);
    tk::StatlineGuard help(std::string(kHelp) + (choice ? ",Enter-Wybo`r" : "") +
                           ",Ctrl+W/Esc-Wyjs`cie");
    tk::WindowGuard outer(tk::_rozwin(-2, 0, 0, rows - 3, cols - 1,
                                      "Urza`dzenia ewidencjonowania transakcji (SET)", Value(32)));
    tk::WindowGuard inner(tk::_rozwin(1, 2, 1, rows - 13, cols - 2, "", Value(35)));
    auto b = tk::tbrowsedb(3, 2, rows - 14, cols - 3);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->go_top_block = expr::make_block([](std::span<Value>) {
        tk::na_gore("");
        return Value();
    });
    b->go_bottom_block = expr::make_block([](std::span<Value>) {
        tk::na_dol("");
        return Value();
    });
    // The browse relies on the returned number of records really moved to notice the top or bottom
    // of the scope. Called without an argument, the block moves one record forward.
    b->skip_block = expr::make_block([](std::span<Value> a) {
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), "")));
    });
    db::WorkArea* wp = &w;
    // A semicolon in a heading breaks it into two lines.
    for (auto [heading, field] : {std::pair{"Nazwa", "nazwa"},
                                  {"Wersja", "wersja"},
                                  {"Ident. ux`ytk.", "uzytkownik"},
                                  {"Nr magazynu", "magazyn"},
                                  {"Maks. liczba;towaro`w", "max_tow"},
                                  {"Maks. liczba;kontrahento`w", "max_kontr"}}) {
        // Each block keeps its own copy of the field name and reads through wp, so a column shows
        // SETSLO whichever area is selected.
        const std::string f = field;
        b->add_column(tk::tbcolumnnew(
            text::_p(heading),
            expr::make_block([wp, f](std::span<Value>) { return db::field_value(*wp, f); })));
    }
    // Keeps the name column in view while the others scroll sideways.
    b->set_freeze(1);
    std::string search;
    // The device panel under the browse, drawn anew for each record the browse rests on.
    struct Panel {
        std::optional<tk::WindowGuard> window;
        void close() { window.reset(); }
        void emplace(Value v) { window.emplace(std::move(v)); }
    } panel;
    uint32_t drawn = 0;
    bool result = true;
    // An operation may leave another area selected, so SETSLO is selected before the rows are
    // marked for redrawing. The drawing itself happens at the top of the next pass.
    const auto redraw = [&] {
        db::areas().select_area(w.number());
        b->refresh_all();
    };
    for (;;) {
        // The browse comes to rest before each key, so the panel always shows the device the
        // browse stands on and an empty register is seen at once.
        bool stable = tk::stabilize_redrawn(*b, w, drawn);
        // The limit of 1000 passes prevents an endless loop if the browse never settles. The key
        // is then read anyway, but the panel stays as it was and Enter picks nothing, since both
        // need stable.
        for (int pass = 0; !stable && pass < 1000; ++pass)
            stable = tk::stabilize_redrawn(*b, w, drawn);
        if (stable) {
            tk::daj_wzorzec(Value(search), Value("Nazwa"));
            // The old panel must close before set_sh_set runs. That call opens the new window
            // before emplace could drop the old one, so the old window would otherwise be closed
            // from beneath the new one.
            panel.close();
            if (!w.eof())
                panel.emplace(set_sh_set(
                    rows - 11, false, static_cast<int>(db::field_value(w, "sposob_kom").as_num())));
        }
        int key;
        const bool empty = w.eof() && stable;
        // An empty register acts as if Ins had been pressed, so the operator is asked to add a
        // device at once. Refusing leaves the screen; a yes that adds nothing brings the question
        // back on the next pass.
        if (empty) {
            key = K_INS;
        } else {
            key = e_inkey(0);
            if (tk::ifdelfresh(*b)) continue;
        }
        // True means the browse has used the key itself, and the loop goes back to settle it.
        if (tk::obs_obiekt(key, *b)) continue;
        db::areas().select_area(w.number());
        const std::string magazyn = db::field_value(w, "magazyn").as_str();
        const int mag = static_cast<int>(val(magazyn));
        if (key == K_LEFT) {
            tk::wlewo(*b);
        } else if (key == K_RIGHT) {
            tk::wprawo(*b);
        } else if (key == K_HOME) {
            tk::dopoczatku(*b);
        } else if (key == K_END) {
            tk::dokonca(*b);
        } else if (key == K_F4) {
            // A true result from blokada refuses the operation, so it is tested before the
            // semaphore is taken.
            if (suite::blokada(1)) continue;
            under_semaphore(w, [&] {
                // p_query above 1 turns the confirmations on. A "no" returns from the lambda only,
                // which releases the semaphore and goes on with the loop.
                if (memvar::num("p_query") > 1 &&
                    !tk::decyzja(true, Value("Czy zmienic` dane urza`dzenia ?")))
                    return;
                set_ed_set(false);
                redraw();
            });
        } else if (key == K_ALT_F4 || key == K_CTRL_F4) {
            operation([&] {
                // When blokada(3) refuses Alt+F4, the else branch runs and the key merely shows
                // the assigned documents, as Ctrl+F4 does.
                if (key == K_ALT_F4 && !suite::blokada(3))
                    under_semaphore(w, [&] {
                        tk::WindowGuard kinds(set_sh_doki(8));
                        set_ed_doki(8);
                        b->refresh_current();
                    });
                else
                    set_sh_doki(8, true);
            });
        } else if (key == K_ALT_INS) {
            // A device with no warehouse can be given one freely; one that has a warehouse may
            // change it only if set_del_mozna allows it for that number. A blank field ends the
            // test before mag is used.
            if ((alltrim(magazyn).empty() || suite::set_del_mozna(mag)) && !suite::blokada(3)) {
                set_mag_przyp();
                b->refresh_current();
            }
        } else if (key == K_ALT_DEL) {
            if (!alltrim(magazyn).empty() && suite::set_del_mozna(mag) && !suite::blokada(3))
                remove_warehouse(w, *b);
        } else if (key == K_F3) {
            operation([] { set_indeksy(); });
        } else if (choice && stable && (key == K_ENTER || key == K_CTRL_W || tk::k_close(key))) {
            cNazwa = db::field_value(w, "nazwa");
            break;
        } else if (choice && key == K_ESC) {
            // Leaving by Esc drops any keys still waiting, so they do not reach the caller's
            // screen, and hands back an empty name with a false result.
            clear_keyboard();
            cNazwa = Value("");
            result = false;
            break;
        } else if (key == K_INS) {
            // On an empty register the question is put even with confirmations off; otherwise the
            // forced Ins would open the entry form with no way to decline.
            const bool ask = memvar::num("p_query") > 1 || empty;
            if (!ask || tk::decyzja(true, Value("Czy dodac` nowe urza`dzenie ?"), 0, 0,
                                    empty ? Value("Baza urza`dzen` jest pusta") : Value())) {
                if (set_ed_set(true)) redraw();
            } else if (empty) {
                break;
            }
        } else if (key == K_DEL) {
            if (suite::blokada(2)) continue;
            // The documents read from the device are posted from its register entry alone: while
            // one of them waits in its folder the device stays, as its warehouse does.
            if (!alltrim(magazyn).empty() && !suite::set_del_mozna(mag)) {
                tk::kom3(Value::array({Value("W podkatalogu SETa czekaja` dokumenty odczytane z "
                                             "SETa."),
                                       Value("Przes`lij je do baz Vorny (F6), zanim usuniesz "
                                             "urza`dzenie.")}),
                         0, 0, 3);
                continue;
            }
            // set_del_set runs only after a yes, and the list is redrawn only if it reports
            // success.
            if (tk::decyzja(false, Value("Czy usuna`c` wybrane urza`dzenie ?")) && set_del_set())
                redraw();
        } else if (key == K_F2) {
            operation([] { showkontr(); });
        } else if (key == K_F7) {
            pokaz_magazyn();
        } else if (key == K_F9) {
            operation([] { set_export(); });
        } else if (key == K_F8) {
            set_import();
            redraw();
        } else if (key == K_F6) {
            operation([] { showposred(); });
        } else if (key == K_CTRL_F3) {
            // Blocks and headings are matched by position, so each pass of the loop adds one to
            // both arrays.
            Value blocks = Value::array(), headings = Value::array();
            for (auto [heading, field] : {std::pair{" Nazwa ", "nazwa"},
                                          {" Wersja ", "wersja"},
                                          {" Maksynalna ilos`c` towaro`w ", "max_tow"},
                                          {" Maksymalna ilos`c` kontrahento`w ", "max_kontr"}}) {
                const std::string f = field;
                blocks.arr().push_back(Value(expr::make_block(
                    [wp, f](std::span<Value>) { return db::field_value(*wp, f); })));
                headings.arr().push_back(Value(text::_p(heading)));
            }
            if (tk::szuk_lin(blocks, headings, "")) redraw();
        } else if (key == K_ESC || key == K_CTRL_W || tk::k_close(key)) {
            // The question is whether to continue, so "no" leaves and "yes" stays. With
            // confirmations off the screen closes at once.
            if (memvar::num("p_query") <= 1 ||
                !tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                break;
        } else if ((key >= 32 && key <= 255) || key == K_BS || key == K_F10) {
            if (key == K_BS) {
                if (!search.empty()) search.pop_back();
            } else if (key == K_F10) {
                search.clear();
            } else {
                search += static_cast<char>(key);
            }
            tk::na_gore("");
            w.seek(Value(text::_pl(branch + search)));
            tk::stand_in_range("");  // past the last device: on the last one, not empty
            redraw();
        }
    }
    // The same corners as in savescreen; the saved image fits no other rectangle.
    restscreen(0, 0, rows - 2, cols - 1, screen);
    // A picker reports true only with a non-empty name and no Esc; the plain register always
    // reports true.
    return choice ? !cNazwa.as_str().empty() && result : true;
}

namespace {
const expr::Registrar reg_set_slownik("SET_SLOWNIK", [](expr::Args& a) {
    Value name = a[1];
    const bool ok = set_slownik(a[0], name);
    // The name is worked on in a copy and written back only when the caller passed it by
    // reference. After Esc the value written back is the empty name.
    if (a.by_ref(1)) a[1] = name;
    return Value(ok);
});
}  // namespace

}  // namespace devices::vansales
