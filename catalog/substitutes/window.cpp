// The substitutes window: a browse of the ZAMIEN records of one goods key (goods code 13 +
// purchase price 13.2 + warehouse 3), kept as the goods list's lower window or opened full
// size to pick a substitute (INISHZAM, FRESHSHZAM, SHZAM, CLOSESHZAM), the row contents
// (MAT_NAZWA, ZAM_IL, DK_KOLORY) and the positioning of the goods list on a chosen substitute
// (USTAW_ZAM).
//
// ZAMIEN's working order is 1 (branch + goods key + substitute key): every routine here that
// changes it gives it back. Every look-up of a substitute's stock record saves and restores
// STAN_MAG, so the goods list under the window never moves. The browse keeps itself inside its
// goods key through its positioning blocks; scopes are set only for the time of a redraw or a
// key loop.
#include <memory>
#include <optional>

#include "catalog/catalog.h"
#include "goods/goods.h"
#include "goods/substitutes/substitutes.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;
using namespace platform::term;

namespace goods {
namespace {

// sp_ceny says whether prices tell goods apart; when the variable is not set, it counts as off and
// the keys carry a zero price.
bool sp_ceny() {
    return memvar::log("sp_ceny", false);
}

// The level of questions and messages, 1 when p_query is missing or not a number. In this unit a
// value above 1 asks before most actions, and a value above 2 also reports how a deletion ended.
int p_query() {
    const Value* q = memvar::find("p_query");
    return q && q->is_num() ? static_cast<int>(q->num()) : 1;
}

// The branch code that starts every ZAMIEN key built here, and that follows suite::przeds() in the
// STAN_MAG keys.
std::string zkld() {
    return suite::zaklad();
}

// Callers get a reference and need no null test: a closed ZAMIEN ends in an exception, while a
// closed STAN_MAG is tolerated by the look-ups below.
db::WorkArea& zamien() {
    db::WorkArea* w = db::areas().find("zamien");
    if (!w) throw RuntimeError("ZAMIEN", "the substitutes table is not open");
    return *w;
}

// A price as it enters the keys: rounded to 2 decimals without price history, else 0.
std::string key_price(double cena) {
    // Always 13 characters, since the keys are compared by position. With sp_ceny on, 12.5 gives 8
    // blanks and "12.50"; with it off, any price gives 9 blanks and "0.00".
    return str(sp_ceny() ? e_round(cena, 2) : 0.0, 13, 2);
}

// The goods list's filter is taken off STAN_MAG while a substitute is looked up (PastListFilter,
// put back on every exit): a substitute the filter hides still has its goods card.
using db::PastListFilter;

// Runs fn on the substitute's goods card record (STAN_MAG order 2) when there is one, past the
// goods list's filter; STAN_MAG gets its state back. False when the record is missing or
// STAN_MAG is not open.
template <class F>
bool on_stock_record(const std::string& code, double mag, double cena, F fn) {
    // Tested before zap_obszar, so a closed STAN_MAG leaves nothing to restore.
    if (!db::areas().find("stan_mag")) return false;
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 2);
    // fn gets the work area itself and runs while it stands on the card, so it must copy out what
    // it needs: the position is gone once this function returns.
    db::WorkArea& m = *db::areas().find("stan_mag");
    bool found = false;
    {
        // The inner block puts the filter back before odtw_obszar restores the area, undoing the
        // two changes in the reverse of the order they were made.
        PastListFilter past(&m);
        // The key runs code, price, warehouse, although the parameters come as code, warehouse,
        // price. Code and warehouse have fixed widths of 13 and 3, so a short code such as "A1" is
        // padded with 11 blanks.
        found = m.seek(Value(text::_pl(suite::przeds() + zkld() + "11" + padr(code, 13) +
                                       key_price(cena) + str(mag, 3, 0))));
        if (found) fn(m);
    }
    db::odtw_obszar(saved);
    return found;
}

// The goods half of a ZAMIEN record in the form of the klucz parameter: price in 13 characters and
// warehouse in 3 after the code. The price is taken as stored, whatever sp_ceny says.
std::string record_goods_key(db::WorkArea& z) {
    return db::field_text(z, "material") + str(db::field_num(z, "cena"), 13, 2) +
           str(db::field_num(z, "magazyn"), 3, 0);
}

// The same layout for the substitute half. shzam hands this text to its caller as the choice, and
// ustaw_zam cuts it up again by position, so the two must change together.
std::string record_substitute_key(db::WorkArea& z) {
    return db::field_text(z, "zamiennik") + str(db::field_num(z, "cen_zam"), 13, 2) +
           str(db::field_num(z, "mag_zam"), 3, 0);
}

// The substitute way of a deletion: 1 to 4, 0 for none.
int deletion_way(bool all) {
    const Value* v = memvar::find("sp_zamlust");
    const int fixed = v && v->is_num() ? static_cast<int>(v->num()) : 1;
    // Only the value 1, also the default, asks the operator. Values 2 to 5 fix the way beforehand:
    // 3 gives way 2, the substitute with its mirror.
    if (fixed != 1) return fixed - 1;
    auto line = [](const std::string& s) { return Value(padr(text::_p(s), 65)); };
    const Value lines = Value::array(
        {line("Program mox`e usuna`c`:"), line("\"  -> \" - zamiennik do towaru;"),
         line("\" <-> \" - zamiennik do towaru i jego zamiennik lustrzany;"),
         line("\" ->> \" - zamiennik do zamienniko`w towaru nie usuwaja`c,;"),
         line("          zamienniko`w lusrzanych;"),
         line("\"<<->>\" - zamiennik jednostronny i lustrzany do zamienniko`w"),
         line("          towaru;"), line("\"Rezygnacja\" - rezygnacja z usuwania zamiennika.")});
    const Value buttons = Value::array({Value("  -> "), Value(" <-> "), Value(" ->> "),
                                        Value(all ? "<<->> " : "<<->>"), Value(" Rezygnacja ")});
    // The buttons stand in the order of the ways, so the number of the chosen button is the way
    // itself. The fifth button resigns and, like any result outside 1 to 4, becomes 0.
    const int chosen = tk::_alert(Value("Wybierz sposo`b dzial`ania:"), buttons, 1, Value(), lines);
    return chosen >= 1 && chosen <= 4 ? chosen : 0;
}

}  // namespace

// The found flag decides, not the text: a card with a blank name still returns its own name field.
std::string mat_nazwa(const std::string& code, double mag, double cena) {
    std::string name;
    if (on_stock_record(code, mag, cena,
                        [&](db::WorkArea& m) { name = db::field_text(m, "nazwa_mat"); }))
        return name;
    db::WorkArea* m = db::areas().find("stan_mag");
    // Blanks of the full field width keep the browse column as wide as for a found card; 40 serves
    // when STAN_MAG is not open and the width cannot be read.
    return std::string(m ? static_cast<size_t>(db::field_width(*m, "nazwa_mat")) : 40, ' ');
}

std::string zam_il(const std::string& code, double mag, double cena) {
    double q = 0;
    // il_mat_dost takes no arguments, so it is called inside the callback, while STAN_MAG stands
    // on the substitute's card. When no card is found, q keeps its 0.
    on_stock_record(code, mag, cena, [&](db::WorkArea&) { q = stock::il_mat_dost(); });
    return str(q, 13, 2);
}

// The numbers are positions in the colour list that inishzam gives the browse, {1, 3, 7, 13, 15,
// 17}, not colours themselves: 4 means 13, 5 means 15, 6 means 17. The legend under Ctrl+K names
// the colours by the latter numbers, so all three places must agree.
std::array<int, 2> dk_kolory() {
    std::array<int, 2> pair{1, 2};
    const Value* k = memvar::find("sp_kolory");
    if (!k || !k->is_num() || k->num() != 1) return pair;
    db::WorkArea& z = zamien();
    on_stock_record(db::field_text(z, "zamiennik"), db::field_num(z, "mag_zam"),
                    db::field_num(z, "cen_zam"), [&](db::WorkArea& m) {
                        // The order of the tests matters, as a negative quantity is usually below
                        // the minimum too. With a minimum of 5, a quantity of -1 gives 4, 3 gives
                        // 5 and 8 gives 6. Zero with a zero minimum keeps the normal pair, unless
                        // the group is "u", which is shown like goods in stock.
                        const double q = stock::il_mat_dost();
                        if (q < 0)
                            pair = {4, 2};
                        else if (q < db::field_num(m, "minimum"))
                            pair = {5, 2};
                        else if (q > 0 || db::field_text(m, "grupa") == "u")
                            pair = {6, 2};
                    });
    return pair;
}

Value inishzam(const std::string& klucz, bool lMaleOk) {
    db::WorkArea& z = zamien();
    const int rows = maxrow() + 1, cols = maxcol() + 1;
    // On a screen of 25 rows the small window's browse takes rows 12 to 20 and the full one rows 3
    // to 20; the frame opened further down lies one row outside on each side.
    const int top = lMaleOk ? rows - 13 : 3, bottom = rows - 5;
    // Only the selected area is given back. ZAMIEN's record pointer is moved on purpose by the
    // seek at the end.
    db::KeepArea keep(&z, db::KeepArea::kSelection);
    db::areas().select_area(z.number());
    auto b = tk::tbrowsedb(top, 2, bottom, cols - 3);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->colour_spec = set_colours(35, {1, 3, 7, 13, 15, 17});
    // Holds the browse to keys starting with branch and klucz. An empty klucz leaves the branch
    // alone as the prefix, so the window then walks through all its records.
    tk::hold_to_prefix(*b, zkld() + klucz);
    // Evaluated for each cell drawn, through the ZAMIEN record current at that moment; every
    // column shares this one block.
    const Value colour = expr::make_block([](std::span<Value>) {
        const auto c = dk_kolory();
        return Value::array({Value(c[0]), Value(c[1])});
    });
    // The column blocks outlive this function, so they capture the area's pointer by value, not
    // the local reference; they rely on ZAMIEN staying open as long as the window is used.
    db::WorkArea* w = &z;
    auto column = [&](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        b->add_column(tk::tbcolumnnew(
            heading, expr::make_block([w, fn](std::span<Value>) { return fn(*w); }), colour));
    };
    // The goods columns are shown only for the whole branch; for a single goods key they would
    // repeat the same values in every row.
    const bool all = alltrim(klucz).empty();
    if (all) {
        column(text::_p("Material`"),
               [](db::WorkArea& r) { return Value(text::_p(db::field_text(r, "material"))); });
        if (sp_ceny()) column("Cena", [](db::WorkArea& r) { return db::field_value(r, "cena"); });
        column("Mag", [](db::WorkArea& r) { return db::field_value(r, "magazyn"); });
    }
    // A blank substitute code shows a blank type; otherwise typ_zam 1 is drawn as a two-way arrow
    // and any other value as one-way.
    column("Typ", [](db::WorkArea& r) {
        if (alltrim(db::field_text(r, "zamiennik")).empty()) return Value("   ");
        return Value(db::field_num(r, "typ_zam") == 1 ? "<->" : " ->");
    });
    column(text::_p("Zamiennik"),
           [](db::WorkArea& r) { return Value(text::_p(db::field_text(r, "zamiennik"))); });
    if (sp_ceny()) column("Cena", [](db::WorkArea& r) { return db::field_value(r, "cen_zam"); });
    column("Mag", [](db::WorkArea& r) { return db::field_value(r, "mag_zam"); });
    column("Nazwa", [](db::WorkArea& r) {
        return Value(mat_nazwa(db::field_text(r, "zamiennik"), db::field_num(r, "mag_zam"),
                               db::field_num(r, "cen_zam")));
    });
    column(text::_p("Dost. ilos`c`"), [](db::WorkArea& r) {
        return Value(zam_il(db::field_text(r, "zamiennik"), db::field_num(r, "mag_zam"),
                            db::field_num(r, "cen_zam")));
    });
    column("Uwagi", [](db::WorkArea& r) { return db::field_value(r, "uwagi"); });
    // The window's handle travels in the browse's cargo, where closeshzam finds it; the cargo must
    // not be used for anything else.
    b->cargo = tk::_rozwin(1, top - 1, 1, bottom + 1, cols - 2, "", Value(35));
    db::areas().select_area(z.number());
    // Puts ZAMIEN on the first substitute of the key, ready for the first drawing. No order is set
    // here, so the working order must already be on.
    z.seek(Value(text::_pl(zkld() + klucz)));
    return Value(std::static_pointer_cast<Object>(b));
}

void freshshzam(const Value& przeglad, const std::string& klucz) {
    tk::TBrowse& b = tk::browse_of(przeglad, "SHZAM", "substitutes window");
    db::WorkArea& z = zamien();
    // Declared before the scope, so it is destroyed after it: the scope comes off while order 1 is
    // still set, and only then do the entry order and selection return.
    db::KeepArea keep(&z, db::KeepArea::kSelection | db::KeepArea::kOrder);
    db::areas().select_area(z.number());
    z.set_order(1);
    tk::hold_to_prefix(b, zkld() + klucz);
    std::optional<db::ScopeOn> scope;
    // An empty key gets no scope; the browse's prefix alone then keeps it within the branch.
    if (!klucz.empty()) scope.emplace(z, Value(text::_pl(zkld() + klucz)));
    b.go_top();
    // The whole redraw is made between dispbegin and dispend, so the operator sees the finished
    // window rather than each step of the stabilisation.
    dispbegin();
    tk::hilite(b, 1, true);
    b.refresh_all();
    b.force_stable();
    tk::hilite(b, 3, true);
    dispend();
}

bool closeshzam(const Value& przeglad) {
    tk::zwin(tk::browse_of(przeglad, "SHZAM", "substitutes window").cargo);
    return true;
}

bool shzam(const Value& przeglad, const std::string& klucz_in, std::string* cKluczZam) {
    tk::TBrowse& b = tk::browse_of(przeglad, "SHZAM", "substitutes window");
    db::WorkArea& z = zamien();
    const Value colour_set = k_set_zestaw();
    // Remembered before order 1 is set. zap_obszar below runs after that change, so what it saves
    // cannot bring the entry order back, and it is set by hand at both exits.
    const int entry_order = z.order_number();
    z.set_order(1);
    const int cursor = setcursor(0);
    // The pointer alone selects picking mode: it changes the help line, what Enter and Esc do, and
    // whether F2 and Tab are served.
    const bool picking = cKluczZam != nullptr;
    const std::string klucz = klucz_in;
    if (klucz.empty()) {
        tk::kom3(Value("Bl`e`dnie przekazany klucz okres`laja`cy towar !"), 0, 0, 3);
        setcursor(cursor);
        z.set_order(entry_order);
        return false;
    }
    db::WorkArea* m = db::areas().find("stan_mag");
    memvar::PrivateScope privates;
    // The goods list's filter stays off for the whole key loop, not just for one look-up, and the
    // private mat_filtr keeps its text visible to the routines called meanwhile. Both end when
    // this function returns.
    const PastListFilter past(m);
    privates.declare("mat_filtr", Value(past.filter()));
    Value saved;
    db::zap_obszar(saved, "ZAMIEN", 1);
    db::areas().select_area(z.number());
    const std::string prefix = zkld() + klucz;
    tk::hold_to_prefix(b, prefix);
    tk::statline(std::string(picking
                                 ? "Ins-Dodanie zamiennika,Del-Usuwanie zamiennika,Enter-Wybo`r "
                                   "zamiennika,Esc-zaniechanie wyboru,Ctrl+Del-Usuwanie "
                                   "wszystkich zamienniko`w dla towaru"
                                 : "Tab/Ctrl+W/Esc-Go`rne okno,Ins-Dodanie zamiennika,Del-"
                                   "Usuwanie zamiennika,F2-Zbiorcze ustwaianie znaczniko`w "
                                   "typu zamiennika,Ctrl+Del-Usuwanie wszystkich zamienniko`w "
                                   "dla towaru") +
                 ",Ctrl+K-Opisy koloro`w");
    {
        // The scope lives exactly as long as this block, which holds the whole key loop; the area
        // is restored only after the scope has gone.
        db::ScopeOn scope(z, Value(text::_pl(prefix)));
        // The full goods key is 13 + 13 + 3 = 29 characters, so a shorter klucz is padded before
        // the comparison. A record already inside the key keeps its place when not picking;
        // otherwise the window starts at the top.
        const std::string own = zkld() + padr(klucz, 29);
        if (z.eof() || db::field_text(z, "zaklad") + record_goods_key(z) != own)
            tk::na_gore(prefix);
        else if (picking && !z.seek(Value(text::_pl(prefix + *cKluczZam))))
            tk::na_gore(prefix);  // the earlier choice is gone: the first substitute
        std::string pattern;
        tk::daj_wzorzec(Value(pattern), Value("Wg zamiennika"));
        b.set_col_pos(1);
        uint32_t drawn = 0;
        auto leave_to_list = [&b] {
            tk::hilite(b, 1, false);
            tk::hilite(b, 3, true);
        };
        for (;;) {
            const bool stable = tk::stabilize_redrawn(b, z, drawn);
            int k;
            // An empty window behaves as if Ins had been pressed, so the operator is at once
            // offered a first substitute. Each Ins path that adds nothing to an empty window must
            // therefore be able to leave the loop.
            if (z.eof() && stable) {
                k = K_INS;
            } else {
                k = e_inkey(0);
                if (tk::ifdelfresh(b)) continue;
            }
            if (tk::obs_obiekt(k, b)) continue;
            if (k == K_INS) {
                const bool empty = z.eof();
                // A card of type 2 is a recipe carried out during the sale and may have no
                // substitutes. With an empty window the loop must end here, or the simulated Ins
                // would repeat the message endlessly.
                if (m && db::field_num(*m, "typ_rec") == 2) {
                    tk::kom3(Value::array({Value("Receptura realizowana w trakcie sprzedax`y"),
                                           Value("nie mox`e miec` zdefiniowanych zamienniko`w!")}),
                             0, 0, 3);
                    if (empty) break;
                    continue;
                }
                bool yes = true;
                // Asked for an empty window whatever p_query says, because there the operator
                // pressed nothing.
                if (p_query() > 1 || empty)
                    yes = tk::decyzja(true, Value("Czy dodac` nowy zamiennik ?"), 0, 0,
                                      empty ? Value("Brak zamienniko`w dla towaru !") : Value());
                if (yes && !suite::blokada(3)) {
                    const bool saved_one = dodaj_zam(klucz, true);
                    db::areas().select_area(z.number());
                    if (saved_one && z.eof()) break;
                    tk::after(b);
                } else if (empty) {
                    // Reached when the operator declines or blokada(3) stops the addition: with
                    // nothing to show, the window is left instead of asking again.
                    break;
                }
            } else if (k == K_F4) {
                if ((p_query() <= 1 || tk::decyzja(true, Value("Edytowac` zamiennik ?"))) &&
                    !suite::blokada(3) && dodaj_zam(klucz, false)) {
                    db::areas().select_area(z.number());
                    b.refresh_current();
                }
            } else if (k == K_DEL) {
                if (suite::blokada(3)) continue;
                const int way = deletion_way(false);
                db::areas().select_area(z.number());
                if (way == 0) continue;
                // The semaphore is taken on the current record of the selected area, which is why
                // ZAMIEN is selected again after the question.
                const db::SemaphoreHold row(true);
                if (!row) continue;
                // Copied before anything is deleted, since the mirror routines work on other
                // records and need these values to find them.
                const std::string gk = record_goods_key(z), code = db::field_text(z, "zamiennik");
                const double mag = db::field_num(z, "mag_zam"), cena = db::field_num(z, "cen_zam");
                // Every record the way changes is taken first: a record held elsewhere leaves
                // the register as it was, never half of the deletion made.
                bool ok = true;
                {
                    const DeletionHold hold(way);
                    db::areas().select_area(z.number());
                    if (!hold) continue;
                    // Way 1 touches only the chosen record. Way 2 first removes its mirror; ways 3
                    // and 4 first go through the goods' other substitutes, and way 4 passes true
                    // to include mirrors. The chosen record goes last, and only when the step
                    // before succeeded.
                    if (way == 2)
                        ok = del_zam_lustrz(gk, code, mag, cena, false);
                    else if (way >= 3)
                        ok = del_l_all(gk, code, mag, cena, Value(false), way == 4);
                    db::areas().select_area(z.number());
                    if (ok) ok = del_zam(false);
                }
                db::areas().select_area(z.number());
                b.refresh_all();
                if (p_query() > 2)
                    tk::kom3(Value(ok ? "Wybrany zamiennik zostal` usunie`ty !"
                                      : "Wybrany zamiennik nie zostal` usunie`ty !"),
                             0, 0, 3);
            } else if (k == K_CTRL_DEL) {
                if (suite::blokada(3)) continue;
                if (p_query() > 1 &&
                    !tk::decyzja(false, Value("Czy usuna`c` wszystkie zamienniki dla towaru ?")))
                    continue;
                const int way = deletion_way(true);
                db::areas().select_area(z.number());
                if (way == 0) continue;
                // delete_all_substitutes expects this file lock from its caller; it is held until
                // the branch ends, so it covers the whole run.
                const db::FileLockHold lock;
                if (!lock) continue;
                delete_all_substitutes(klucz, way);
                db::areas().select_area(z.number());
                b.refresh_all();
            } else if (k == K_F2 && !picking) {
                if (p_query() <= 1 ||
                    tk::decyzja(true, Value("Ustawic` znaczniki typu zamiennika ?"))) {
                    napraw_zam();
                    db::areas().select_area(z.number());
                    b.refresh_all();
                }
            } else if (k == K_CTRL_K) {
                tk::legenda(
                    Value::array({Value::array({Value(13), Value("Ujemna ilos`c` towaru")}),
                                  Value::array({Value(15), Value("Ilos`c` ponix`ej minimum")}),
                                  Value::array({Value(17), Value("Dodatnia ilos`c` towaru")}),
                                  Value::array({Value(1), Value("Zerowa ilos`c` towaru")})}));
            } else if ((k == K_RIGHT && b.col_pos() < b.col_count()) ||
                       ((k == K_LEFT || k == K_HOME) && b.col_pos() > 1) ||
                       (k == K_END && b.col_pos() < b.col_count())) {
                if (k == K_RIGHT)
                    tk::wprawo(b);
                else if (k == K_LEFT)
                    tk::wlewo(b);
                else if (k == K_HOME)
                    tk::dopoczatku(b);
                else
                    tk::dokonca(b);
            } else if (!picking && (k == K_TAB || k == K_ESC || k == K_CTRL_W || tk::k_close(k))) {
                leave_to_list();
                break;
            } else if (picking && (k == K_ENTER || k == K_ESC || k == K_CTRL_W || tk::k_close(k))) {
                // Esc, an empty window and a refused confirmation all give an empty choice, so the
                // caller needs to test only that. Leaving with Ctrl+W is confirmed just like
                // Enter.
                if (k == K_ESC || z.eof() ||
                    !tk::decyzja(true, Value("Chcesz wybrac` zamiennik ?")))
                    *cKluczZam = "";
                else
                    *cKluczZam = record_substitute_key(z);
                break;
            } else if ((k >= 32 && k <= 255) || k == K_BS || k == K_F10) {
                b.go_top();
                if (k == K_F10)
                    pattern.clear();
                else if (k == K_BS) {
                    if (!pattern.empty()) pattern.pop_back();
                } else
                    pattern += static_cast<char>(k);
                db::areas().select_area(z.number());
                // The pattern follows the 29 characters of the goods key, where the substitute's
                // code begins. The soft seek stops at the nearest later key: with codes "AB1" and
                // "AD2", typing "AC" lands on "AD2".
                z.seek(Value(text::_pl(zkld() + padr(klucz, 29) + pattern)), true);
                // Past the last substitute: on the last one, the window is not empty.
                tk::ustaw_eof(b);
            }
        }
        // A routine called in the loop may have left another order on; the scope must be taken off
        // in the order it was set for.
        z.set_order(1);
    }
    tk::statline(-1);
    k_set_zestaw(colour_set);
    db::odtw_obszar(saved);
    // Must follow odtw_obszar, which brings back the state saved while order 1 was on.
    z.set_order(entry_order);
    setcursor(cursor);
    return true;
}

// Works by seeking the first remaining substitute again and again rather than skipping, because
// the mirror routines move the record pointer and may delete further records. It shows its own
// progress, result message and Esc break.
void delete_all_substitutes(const std::string& klucz, int way) {
    db::WorkArea& z = zamien();
    // each pass seeks the first substitute left: the deleted ones must stay hidden
    struct HideDeleted {
        // The initialiser switches the setting on and keeps the former value in one step; the
        // destructor puts that value back on every way out, the early return for an empty key
        // included.
        bool was = db::set_deleted(true);
        ~HideDeleted() { db::set_deleted(was); }
    } hide;
    db::areas().select_area(z.number());
    const std::string prefix = zkld() + klucz;
    db::ScopeOn scope(z, Value(text::_pl(prefix)));
    // Counted under the scope, so only this goods key's records make up the total of the progress
    // bar: with 4 substitutes the first deletion draws 1 of 4.
    const double count = static_cast<double>(db::cmx_key_count(z));
    if (count == 0) {
        if (p_query() > 2) tk::kom3(Value("Brak zamienniko`w dla towaru !"), 0, 0, 3);
        return;
    }
    tk::WindowGuard note(tk::kom4(Value("Usuwanie zamienniko`w dla towaru...")));
    tk::ProgressBar bar;
    tk::StatlineGuard help("Esc-Przerwanie");
    double counter = 0;
    bool interrupted = false;
    // Ends when no record of the prefix is left. A record that could not be deleted would be found
    // again at once, so every failure has to set interrupted.
    while (!interrupted && z.seek(Value(text::_pl(prefix)))) {
        interrupted = tk::przerwanie();
        if (interrupted) break;
        // Read before the mirror routines run, which may leave ZAMIEN on another record.
        const std::string code = db::field_text(z, "zamiennik");
        const double mag = db::field_num(z, "mag_zam"), cena = db::field_num(z, "cen_zam");
        {
            // Each substitute whole or not at all: the semaphores of every record its deletion
            // changes are taken first, so one another station holds stops the run before it.
            const DeletionHold hold(way, false);
            db::areas().select_area(z.number());
            if (!hold) {
                interrupted = true;
                break;
            }
            if (way == 2)
                interrupted = !del_zam_lustrz(klucz, code, mag, cena, false);
            else if (way >= 3)
                interrupted = !del_l_all(klucz, code, mag, cena, Value(false), way == 4);
            else
                tk::daj_wzorzec(Value(), Value("Zamiennik: " + code));
            // A substitute whose mirrors were not removed stays, as one deleted alone does.
            if (interrupted) break;
            db::areas().select_area(z.number());
            // del_zam deletes the current record; like the hold it belongs inside this block, so
            // the semaphores are released only after the substitute itself is gone.
            if (!del_zam(false)) interrupted = true;
        }
        db::areas().select_area(z.number());
        bar.step(++counter, count);
    }
    if (p_query() > 2)
        tk::kom3(Value(interrupted ? "Nie wszystkie zamienniki zostal`y usunie`te !"
                                   : "Zamienniki zostal`y usnie`te !"),
                 0, 0, 3);
}

// Expects the 29-character text made by record_substitute_key: code in positions 1 to 13, price in
// 14 to 26, warehouse in the last 3. On success STAN_MAG is left on the card with order 2 set, as
// the caller goes on from there.
bool ustaw_zam(const std::string& cZamiennik) {
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!m) return false;
    // Both are needed to go back: the failed seek loses the record, and order 2 replaces the
    // list's own order.
    const uint32_t rec = m->recno();
    const int order = m->order_number();
    m->set_order(2);
    // The price is turned into a number and written again, so its 13 characters always have the
    // form of the index key, whatever blanks or decimals came in.
    const std::string key = suite::przeds() + zkld() + "11" + cZamiennik.substr(0, 13) +
                            str(e_round(val(substr(cZamiennik, 14, 13)), 2), 13, 2) +
                            right(cZamiennik, 3);
    bool found = false;
    {
        PastListFilter past(m);
        found = m->seek(Value(text::_pl(key)));
    }
    if (found) return true;
    tk::kom3(Value("Nie zmaleziono zamiennika w magazynie !"), 0, 0, 3);
    // The order goes back first, then the record by its number, so the list stands where the
    // operator left it.
    m->set_order(order);
    m->go_to(rec);
    return false;
}

namespace {

// These static objects register the functions under their upper-case names while the program
// starts, making them callable from expressions. Arguments go by position: code, warehouse, price.
const expr::Registrar reg_mat_nazwa("MAT_NAZWA", [](expr::Args& a) {
    return Value(mat_nazwa(a[0].as_str(), a[1].as_num(), a[2].as_num()));
});
const expr::Registrar reg_zam_il("ZAM_IL", [](expr::Args& a) {
    return Value(zam_il(a[0].as_str(), a[1].as_num(), a[2].as_num()));
});
// Takes no arguments, because the colours depend on the current ZAMIEN record; the pair is
// returned as an array of two numbers, as in the browse's own colour block.
const expr::Registrar reg_dk_kolory("DK_KOLORY", [](expr::Args&) {
    const auto c = dk_kolory();
    return Value::array({Value(c[0]), Value(c[1])});
});
const expr::Registrar reg_ustaw_zam("USTAW_ZAM",
                                    [](expr::Args& a) { return Value(ustaw_zam(a[0].as_str())); });

}  // namespace

}  // namespace goods
