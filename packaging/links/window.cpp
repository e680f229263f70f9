// The links window of a goods record: a browse of its OPAKOW links of one kind under the goods
// list (or opened to choose a packaging link), in which the operator adds, changes and deletes
// links (INISHOPAK, FRESHSHOPAK, SHOPAK, CLOSESHOPAK).
//
// New links are appended under OPAKOW's file lock, the limits tested again under it, so two
// stations never take one link number nor pass two carton-and-foil links; changes and
// deletions hold the table's semaphore for the whole form and lock the record to write. The
// goods side, the linked side, the kind and the number of a link never change once written.
#include <algorithm>
#include <memory>

#include "packaging/links/links.h"
#include "packaging/packaging.h"
#include "packaging/shared.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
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
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace packaging {
namespace {

// Link numbers are three characters: the highest number a new link may take.
constexpr int kHighestNumber = 999;
// The refusal tests for at least this many, so with one link stored a second is let in and with
// two a third is refused.
constexpr int kMostCartonFoil = 2;

// Which kind of link the window works on. It decides the key prefix, the columns, the texts and
// the form used.
enum class View { packaging, goods, carton_foil };

// lOpakPow wins over lOpak, which callers may leave at its default of true: (true, true) gives
// carton_foil, (true, false) packaging and (false, false) goods.
View view_of(bool lOpak, bool lOpakPow) {
    if (lOpakPow) return View::carton_foil;
    return lOpak ? View::packaging : View::goods;
}

const char* kind_of(View v) {
    return v == View::carton_foil ? kLinkCartonFoil
           : v == View::goods     ? kLinkGoods
                                  : kLinkPackaging;
}

// The operator's view of purchase prices: the window has its price column only when this is true.
bool sp_ceny() {
    return memvar::log("sp_ceny");
}

// How much the operator is asked and told. A missing or non-numeric memvar counts as 1, which asks
// nothing; above 1 an add and a deletion are confirmed first, and above 2 a deletion is also
// reported afterwards.
int p_query() {
    const Value* q = memvar::find("p_query");
    return q && q->is_num() ? static_cast<int>(q->num()) : 1;
}

// The work area is looked up again on each call and must already be open; otherwise the routine
// throws rather than handing back null.
db::WorkArea& opakow() {
    db::WorkArea* w = db::areas().find("opakow");
    if (!w) throw RuntimeError("OPAKOW", "the goods-packaging links are not open");
    return *w;
}

// The start of an order 1 key, shared by the links of one goods record and kind. klucz is joined
// as given, without padding, so it has to come with its full 29 characters for the kind to land in
// its place.
std::string prefix_of(const std::string& klucz, View v) {
    return suite::zaklad() + klucz + kind_of(v);
}

// Rebuilds the key prefix from the current record's fields and compares it with the one wanted.
// The numbers are formatted to the widths used in the key, 3 for the warehouse and 13 with 2
// decimals for the price, so the texts match character for character. At eof the answer is false.
bool belongs(db::WorkArea& o, const std::string& klucz, View v) {
    if (o.eof()) return false;
    return db::field_text(o, "zaklad") + db::field_text(o, "material") +
               str(db::field_num(o, "mag_mat"), 3, 0) + str(db::field_num(o, "cen_mat"), 13, 2) +
               db::field_text(o, "typ") ==
           suite::zaklad() + padr(klucz, 29) + kind_of(v);
}

// The linked side as key text: code, warehouse in 3 characters, price in 13 with 2 decimals. This
// is what a choosing window hands back, and what it accepts as its starting position, since it
// follows the kind in the order 1 key.
std::string packaging_key(db::WorkArea& o) {
    return db::field_text(o, "opakowanie") + str(db::field_num(o, "mag_opak"), 3, 0) +
           str(db::field_num(o, "cen_opak"), 13, 2);
}

// The wording that differs between kinds. The members point at string literals, so the structure
// can be copied and kept freely.
struct Texts {
    const char* question;
    const char* empty_note;
    const char* refusal1;
    const char* not_entered;
    const char* delete_question;
    const char* deleted_prefix;
    const char* deleted_suffix;
    const char* help_choose;
    const char* help_keep;
    const char* search_title;
};

// Goods links have their own wording; returnable packaging and cartons with foils share the second
// set.
Texts texts_of(View v) {
    if (v == View::goods)
        return {"Czy dodac` nowy towar powia`zany ?",
                "Rejestr towaro`w powia`zanych dla towaru jest pusty !",
                "Nie mox`na wprowadzic` przypisania towaru powia`zanego",
                "Towar powia`zany nie be`dzie wprowadzony !",
                "Usuna`c` wybrany towaro powia`zany ?",
                "Towar powia`zany ",
                " zostal` usunie`ty !",
                "Enter/Ctrl+W-Wybo`r towaru powia`zanego,Ins-Dodanie towaru powia`zanego,F4-Edycja "
                "towaru powia`zanego,Del-Usuwanie towaru powia`zanego, Esc-zaniechanie wyboru",
                "Tab/Ctrl+W/Esc-Go`rne okno,Ins-Dodanie towaru powia`zanego,Enter/F4-Edycja towaru "
                "powia`zanego,Del-Usuwanie towaru powia`zanego",
                "Wg towaru powia`zanego"};
    return {"Czy dodac` nowe opakowanie ?",
            "Rejestr opakowan` dla towaru jest pusty !",
            "Nie mox`na wprowadzic` przypisania opakowania",
            "Opakowanie nie be`dzie wprowadzone !",
            "Czy usuna`c` wybrane opakowanie ?",
            "Opakowanie ",
            " zostal`o usunie`te !",
            "Enter/Ctrl+W-Wybo`r opakowania,Ins-Dodanie opakowania,F4-Edycja opakowania,Del-"
            "Usuwanie opakowania, Esc-zaniechanie wyboru",
            "Tab/Ctrl+W/Esc-Go`rne okno,Ins-Dodanie opakowania,Enter/F4-Edycja opakowania,Del-"
            "Usuwanie opakowania",
            "Wg opakowania"};
}

// The goods record of a goods key.
struct GoodsSide {
    std::string material;
    double mag, cena;
};
// Cuts the 29-character key into code (13), warehouse (3) and price (13): a key ending in "  2"
// and "        12.50" gives mag 2 and cena 12.5. The padding comes first because substr throws
// when it starts beyond the end of a short key.
GoodsSide side_of(const std::string& klucz) {
    const std::string k = padr(klucz, 29);
    return {k.substr(0, 13), val(k.substr(13, 3)), val(k.substr(16, 13))};
}

// The number a new link of the goods record takes. Every kind takes its number from one
// sequence (one above the highest of any kind), so the numbers of one goods record never
// coincide across kinds: the usage checks compare numbers only.
int next_number(const GoodsSide& g) {
    // Starting from 0 makes the first number 1. If the highest numbers of the three kinds are 4, 7
    // and 2, the new link takes 8, whichever kind it is.
    int top = 0;
    for (const char* kind : {kLinkPackaging, kLinkGoods, kLinkCartonFoil})
        top = std::max(top, max_nr_pow(g.material, g.mag, g.cena, Value(kind)));
    return top + 1;
}

// Whether a new link may be added: a number is left (said first), and at most two
// carton-and-foil links.
bool room_for_link(const GoodsSide& g, View v, const Texts& t) {
    // With 998 as the highest number the next is 999 and is accepted; with 999 it would be 1000,
    // which does not fit the three characters. Gaps left by deleted lower numbers are not filled.
    if (next_number(g) > kHighestNumber) {
        tk::kom3(Value::array({Value(t.refusal1), Value("do towaru o numerze wie`kszym nix` 999")}),
                 0, 0, 3);
        return false;
    }
    if (v == View::carton_foil && ile_op_pow(g.material, g.mag, g.cena) >= kMostCartonFoil) {
        tk::kom3(Value::array({Value("Nie mox`na wprowadzic` we`cej nix` dwo`ch"),
                               Value("opakowan` powia`zanych!")}),
                 0, 0, 3);
        return false;
    }
    return true;
}

// Opens the form that belongs to the kind; w carries the values in and out, and false means
// nothing is to be written. The carton-and-foil form has no choosing mode, so wybor is not passed
// to it.
bool edit(View v, const std::string& klucz, LinkValues& w, bool nowy, bool wybor) {
    switch (v) {
        case View::packaging:
            return edytopakow(klucz, w, nowy, wybor);
        case View::goods:
            return edytpowiaz(klucz, w, nowy, wybor);
        case View::carton_foil:
            return edytoppow(klucz, w, nowy);
    }
    return false;
}

// Writes a link's fields except its quantity and number, which are left to the callers: an add
// sets both, while a change sets the quantity only after its check and leaves the number alone.
// The caller must hold the lock. On a change the goods side and kind come from the same key the
// link was found by, so they are written back unchanged.
void write_link(db::WorkArea& o, const GoodsSide& g, const LinkValues& w, View v) {
    db::put_field(o, "zaklad", Value(suite::zaklad()));
    db::put_field(o, "material", Value(g.material));
    db::put_field(o, "mag_mat", Value(g.mag, 3, 0));
    db::put_field(o, "cen_mat", Value(g.cena, 13, 2));
    db::put_field(o, "typ", Value(kind_of(v)));
    db::put_field(o, "opakowanie", Value(padr(w.opakowanie, 13)));
    db::put_field(o, "mag_opak", Value(w.mag_opak, 3, 0));
    db::put_field(o, "cen_opak", Value(w.cen_opak, 13, 2));
    // Fields that do not apply to the kind are stored as 0 whatever the form returned: the price
    // number and whole-quantity rule for cartons and foils, and aktual for anything but a goods
    // link.
    db::put_field(o, "nr_c_sp", Value(static_cast<double>(v == View::carton_foil ? 0 : w.nr_c_sp)));
    db::put_field(o, "il_calk", Value(static_cast<double>(v == View::carton_foil ? 0 : w.il_calk)));
    db::put_field(o, "aktual", Value(static_cast<double>(v == View::goods ? w.aktual : 0)));
}

// Copies the current record into form values, so the form works on a copy and a cancelled change
// leaves the record as it was.
LinkValues values_of(db::WorkArea& o) {
    LinkValues w;
    w.opakowanie = db::field_text(o, "opakowanie");
    w.mag_opak = db::field_num(o, "mag_opak");
    w.cen_opak = db::field_num(o, "cen_opak");
    w.ilosc = db::field_num(o, "ilosc");
    w.nr_c_sp = static_cast<int>(db::field_num(o, "nr_c_sp"));
    w.il_calk = static_cast<int>(db::field_num(o, "il_calk"));
    w.aktual = static_cast<int>(db::field_num(o, "aktual"));
    return w;
}

// Ins: true when the window is to be left (an add started on an empty window came to nothing).
bool add_link(tk::TBrowse& b, const std::string& klucz, View v, bool empty) {
    const Texts t = texts_of(v);
    db::WorkArea& o = opakow();
    // An empty window asks even when questions are turned off, because there the add was started
    // by the window and not by a key. Returning empty after a refusal makes the caller leave;
    // otherwise it would find the list empty again and start another add at once.
    if ((p_query() > 1 || empty) &&
        !tk::decyzja(true, Value(t.question), 0, 0, empty ? Value(t.empty_note) : Value()))
        return empty;
    const GoodsSide g = side_of(klucz);
    // This first test spares the operator filling in a form that could not be saved. It is made
    // without a lock, so its answer can be out of date by the time the form is confirmed.
    if (!room_for_link(g, v, t)) return false;
    if (suite::blokada(3)) return empty;
    LinkValues w;
    // A blank code of the field's full width for the form to start with.
    w.opakowanie = std::string(13, ' ');
    if (!edit(v, klucz, w, true, false)) return empty;
    // The lock, append and unlock calls name no work area, so OPAKOW is selected again once the
    // form has run.
    db::areas().select_area(o.number());
    if (!db::_file_lock()) {
        tk::kom3(Value(t.not_entered), 0, 0, 3);
        return empty;
    }
    // Another station may have added links while the form was open. On refusal the file lock is
    // given back and the browse brought up to date through after.
    if (!room_for_link(g, v, t)) {
        db::areas().select_area(o.number());
        db::_db_unlock(0);
        tk::after(b);
        return false;
    }
    db::areas().select_area(o.number());
    // The number is worked out under the file lock and before the blank record is appended, so it
    // stays free until the link is written.
    const int number = next_number(g);
    if (!db::_appe_blan(false)) {
        db::_db_unlock(0);
        tk::kom3(Value(t.not_entered), 0, 0, 3);
        return empty;
    }
    write_link(o, g, w, v);
    db::put_field(o, "ilosc", Value(w.ilosc, 13, 5));
    db::put_field(o, "nr_pow", Value(str(number, 3, 0)));
    // The record is flushed before the lock goes, so that the next station to get the lock counts
    // this link and its number.
    o.table().flush_record();
    db::_db_unlock(0);
    tk::after(b);
    return false;
}

// Changes the current link. The semaphore is held from before the values are read until the end,
// while the record lock is taken only for the write, so an open form does not keep the record
// locked.
void edit_link(tk::TBrowse& b, const std::string& klucz, View v, bool wybor) {
    db::WorkArea& o = opakow();
    if (o.eof() || suite::blokada(3)) return;
    db::areas().select_area(o.number());
    if (!db::semaf_t(true)) return;
    LinkValues w = values_of(o);
    // Kept to tell whether the form changed the quantity, since only then is it checked.
    const double old_quantity = w.ilosc;
    if (edit(v, klucz, w, false, wybor)) {
        // The messages of the quantity's check wait until the link's record is given back.
        tk::MessagesAfterLocks after_lock;
        db::areas().select_area(o.number());
        if (db::_rec_lock()) {
            // The check runs only for a changed quantity, with true for packaging and cartons or
            // foils and false for goods links. Its refusal holds back the quantity alone: changing
            // 2 to 3 together with the price number then stores the new price number and leaves
            // the quantity at 2.
            const bool quantity = w.ilosc != old_quantity && op_il_pow(v != View::goods);
            db::areas().select_area(o.number());
            write_link(o, side_of(klucz), w, v);
            if (quantity) db::put_field(o, "ilosc", Value(w.ilosc, 13, 5));
            o.table().flush_record();
            db::_db_unlock(0);
        }
    }
    // Reached after a cancelled form as well, so the semaphore is released on that path too.
    db::areas().select_area(o.number());
    db::semaf_f();
    b.refresh_current();
}

// Deletes the current link in the order question, semaphore, record lock, deletion, flush,
// message, unlock. The question comes before the semaphore, so a waiting operator does not hold
// it.
void delete_link(tk::TBrowse& b, View v) {
    db::WorkArea& o = opakow();
    if (o.eof() || suite::blokada(3)) return;
    const Texts t = texts_of(v);
    if (p_query() > 1 && !tk::decyzja(false, Value(t.delete_question))) return;
    db::areas().select_area(o.number());
    if (!db::semaf_t(true)) return;
    // The documents' use of the link is asked about with its semaphore alone (the links
    // window of another station stays off it): a card's price or code change of another
    // station rewrites the links of its goods under their table's lock, which a record lock
    // held over the question would keep waiting. The record is locked for the deletion before
    // the items' numbers of it go, and its note is shown once the lock is given back.
    bool locked = false;
    // Cartons and foils go straight to the record lock, without the check of document items made
    // for the other kinds.
    if (v == View::carton_foil) {
        db::areas().select_area(o.number());
        locked = db::_rec_lock();
    } else {
        // A true result has to mean that the record is locked: the deletion below takes no lock of
        // its own and ends by unlocking.
        locked = ok_poz_pow(v != View::goods, true);
    }
    if (locked) {
        tk::MessagesAfterLocks after_lock;
        db::areas().select_area(o.number());
        // Read while the record is still there and locked, for the message below.
        const std::string code = db::field_text(o, "opakowanie");
        o.delete_record();
        o.table().flush_record();
        if (p_query() > 2)
            tk::kom3(Value(std::string(t.deleted_prefix) + "\"" + text::_p(alltrim(code)) + "\"" +
                           t.deleted_suffix),
                     0, 0, 3);
        db::_db_unlock(0);
        // Shows the held-back message only now, after the unlock, so that the record is not kept
        // locked while the operator reads it.
        after_lock.tell();
        b.refresh_all();
    }
    db::areas().select_area(o.number());
    db::semaf_f();
}

}  // namespace

// Builds the window and its browse, places OPAKOW on the first link and returns the browse, which
// the other routines take as przeglad. No scope is set here; freshshopak and shopak each put on
// their own for as long as they run.
Value inishopak(const std::string& klucz, bool lWybor, bool lOpak, bool lOpakPow) {
    db::WorkArea& o = opakow();
    const View v = view_of(lOpak, lOpakPow);
    const int rows = maxrow() + 1, cols = maxcol() + 1;
    // On a screen of 25 rows a choosing window spans rows 3 to 20, and one kept under the goods
    // list spans rows 12 to 20.
    const int top = lWybor ? 3 : rows - 13, bottom = rows - 5;
    db::KeepArea keep(&o, db::KeepArea::kSelection);
    db::areas().select_area(o.number());
    auto b = packaging_browse(top, 2, bottom, cols - 3);
    tk::hold_to_prefix(*b, prefix_of(klucz, v));
    // The column blocks live on in the browse after this function returns, so they capture this
    // pointer and the field function by value. OPAKOW has to stay open as long as the browse is
    // used.
    db::WorkArea* w = &o;
    auto column = [&](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        b->add_column(tk::tbcolumnnew(
            text::_p(heading), expr::make_block([w, fn](std::span<Value>) { return fn(*w); })));
    };
    column(v == View::carton_foil ? "Opak. powia`z."
           : v == View::goods     ? "Tow. powia`z."
                                  : "Opakowanie",
           [](db::WorkArea& r) { return Value(text::_p(db::field_text(r, "opakowanie"))); });
    column("Mag", [](db::WorkArea& r) { return db::field_value(r, "mag_opak"); });
    if (sp_ceny()) column("Cena", [](db::WorkArea& r) { return db::field_value(r, "cen_opak"); });
    column(v == View::carton_foil ? "Ilos`c` pow." : "Ilos`c`",
           [](db::WorkArea& r) { return db::field_value(r, "ilosc"); });
    if (v == View::carton_foil)
        column("Rodz. opak.", [](db::WorkArea& r) {
            return Value(t_rodz_op(db::field_text(r, "opakowanie"), db::field_num(r, "mag_opak"),
                                   Value(true)));
        });
    else
        column("Nr ceny sp.", [](db::WorkArea& r) { return db::field_value(r, "nr_c_sp"); });
    // The frame lies one cell outside the browse on each side. What _rozwin returns is kept in
    // cargo, from where closeshopak passes it to zwin.
    b->cargo = tk::_rozwin(1, top - 1, 1, bottom + 1, cols - 2, "", Value(35));
    o.seek(Value(text::_pl(prefix_of(klucz, v))));
    return Value(std::static_pointer_cast<Object>(b));
}

// Points an open window at another goods record, or another kind, and redraws it without reading
// keys. It also suits a moving cursor in the goods list, since the selection and order of OPAKOW
// are kept for the caller.
void freshshopak(const Value& przeglad, const std::string& klucz, bool lOpak, bool lOpakPow) {
    tk::TBrowse& b = tk::browse_of(przeglad, "SHOPAK", "links window");
    db::WorkArea& o = opakow();
    const View v = view_of(lOpak, lOpakPow);
    db::KeepArea keep(&o, db::KeepArea::kSelection | db::KeepArea::kOrder);
    db::areas().select_area(o.number());
    o.set_order(1);
    tk::hold_to_prefix(b, prefix_of(klucz, v));
    db::ScopeOn scope(o, Value(text::_pl(prefix_of(klucz, v))));
    // A cursor already on a link of this goods record and kind stays where it is; from anywhere
    // else it goes to the first link within the scope.
    if (!belongs(o, klucz, v)) o.go_top();
    // The redraw is buffered until dispend, and force_stable finishes the rows before that, so the
    // window appears in one step.
    dispbegin();
    tk::hilite(b, 1, true);
    b.refresh_all();
    b.force_stable();
    tk::hilite(b, 3, true);
    dispend();
}

// Closes the frame opened with the browse; the result is always true.
bool closeshopak(const Value& przeglad) {
    tk::zwin(tk::browse_of(przeglad, "SHOPAK", "links window").cargo);
    return true;
}

// The key loop of the window. A non-null cKluczOpak turns on choosing and receives the result. The
// function returns true either way, so the caller recognises a cancelled choice by the empty
// string, not by the return value.
bool shopak(const Value& przeglad, const std::string& klucz, std::string* cKluczOpak, bool lOpak,
            bool lOpakPow) {
    tk::TBrowse& b = tk::browse_of(przeglad, "SHOPAK", "links window");
    db::WorkArea& o = opakow();
    const View v = view_of(lOpak, lOpakPow);
    const Texts t = texts_of(v);
    const Value colour_set = k_set_zestaw();
    // Order 1 carries the key that the prefix, scope and search rely on; the caller's order is put
    // back at the end.
    const int entry_order = o.order_number();
    o.set_order(1);
    const bool wybor = cKluczOpak != nullptr;
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 1);
    db::areas().select_area(o.number());
    const std::string prefix = prefix_of(klucz, v);
    tk::hold_to_prefix(b, prefix);
    tk::statline(wybor ? t.help_choose : t.help_keep);
    {
        db::ScopeOn scope(o, Value(text::_pl(prefix)));
        // A cursor not on a link of this goods record goes to the first one. When choosing from a
        // link that does belong, the window starts on the packaging key the caller passed in.
        if (!belongs(o, klucz, v))
            o.go_top();
        else if (wybor)
            o.seek(Value(text::_pl(prefix + *cKluczOpak)));
        // The code typed so far. It is appended to the key prefix, so the search matches the
        // beginning of the linked code.
        std::string pattern;
        tk::daj_wzorzec(Value(pattern), Value(text::_p(t.search_title)));
        uint32_t drawn = 0;
        for (;;) {
            const bool stable = tk::stabilize_redrawn(b, o, drawn);
            int key;
            // An empty list acts as if Ins had been pressed, without waiting for a key. Passing
            // empty on lets add_link explain this in its question and say whether to leave.
            const bool empty = o.eof();
            if (empty && stable) {
                key = K_INS;
            } else {
                key = e_inkey(0);
                // When this reports true, the key just read is dropped and the loop draws again
                // before reading another.
                if (tk::ifdelfresh(b)) continue;
            }
            if (tk::obs_obiekt(key, b)) continue;
            if (key == K_INS) {
                if (add_link(b, klucz, v, empty)) break;
            } else if ((key == K_ENTER && !wybor) || key == K_F4) {
                // F4 edits in both modes, Enter only when not choosing, because in a choosing
                // window Enter takes the link.
                edit_link(b, klucz, v, wybor);
            } else if (key == K_DEL) {
                delete_link(b, v);
            } else if (pan_key(b, key)) {
            } else if (!wybor &&
                       (key == K_TAB || key == K_ESC || key == K_CTRL_W || tk::k_close(key))) {
                tk::hilite(b, 1, false);
                tk::hilite(b, 3, true);
                break;
            } else if (wybor &&
                       (key == K_ESC || key == K_CTRL_W || key == K_ENTER || tk::k_close(key))) {
                *cKluczOpak = key == K_ESC || o.eof() ? std::string() : packaging_key(o);
                // Esc or an empty list has left an empty string; the other leaving keys have left
                // the current link's packaging key.
                break;
            } else if ((key >= 32 && key <= 255) || key == K_BS || key == K_F10) {
                // Typing A then B searches for the prefix followed by "AB", Backspace goes back to
                // "A", and F10 clears the pattern and so returns to the first link.
                b.go_top();
                if (key == K_F10)
                    pattern.clear();
                else if (key == K_BS) {
                    // pop_back on an empty string is undefined, so Backspace with nothing typed
                    // only repeats the search.
                    if (!pattern.empty()) pattern.pop_back();
                } else
                    pattern += static_cast<char>(key);
                db::areas().select_area(o.number());
                o.seek(Value(text::_pl(suite::zaklad() + padr(klucz, 29) + kind_of(v) + pattern)),
                       true);
                // Eof would be taken for an empty list on the next pass and start an add, so the
                // cursor is brought back among the links of the prefix.
                if (o.eof()) tk::na_dol(prefix);
                b.refresh_all();
            }
        }
        // Order 1 is made active again before the closing brace ends the scope, which was set on
        // that order.
        o.set_order(1);
    }
    // Only after the scope has ended does the caller's order come back, followed by the status
    // line, colours and STAN_MAG.
    o.set_order(entry_order);
    tk::statline(-1);
    k_set_zestaw(colour_set);
    db::odtw_obszar(saved);
    return true;
}

// The form for callers holding a Value: text opens the window for choosing, starting on that key,
// and anything else opens it for upkeep of the links.
void shopak(const Value& przeglad, const std::string& klucz, const Value& cKluczOpak, bool lOpak,
            bool lOpakPow) {
    if (cKluczOpak.is_char()) {
        std::string choice = cKluczOpak.as_str();
        shopak(przeglad, klucz, &choice, lOpak, lOpakPow);
    } else {
        // The cast makes the argument exactly a std::string*, so the overload with the key loop is
        // chosen and not this one again.
        shopak(przeglad, klucz, static_cast<std::string*>(nullptr), lOpak, lOpakPow);
    }
}

}  // namespace packaging
