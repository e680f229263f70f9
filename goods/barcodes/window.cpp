// The window of additional barcodes: the lower window of the goods list for one goods item and
// warehouse (goods mode, key = goods code 13 + warehouse 3), or the full-screen browse of every
// code of the enterprise and branch (branch mode, empty key) opened from the menu. INISHKODY
// makes it, FRESHSHKODY points it at another goods item, SHKODY works it until the operator
// leaves, CLOSESHKODY closes it.
//
// The browse keeps inside its key through its positioning blocks; scopes on KODYKRES are set
// only while a redraw or a key loop runs, and its order is given back when they end. The marks
// of codes (tab_oznacz) live for the whole run, whatever goods item the window shows.
#include <memory>
#include <optional>

#include "goods/barcodes/codes.h"
#include "goods/barcodes/extra_barcodes.h"
#include "goods/barcodes/scanner.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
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

namespace goods {
namespace {

// Order 1 sorts a branch by code alone; order 2 sorts it by goods (13 characters), warehouse (3)
// and then code. The search texts and prefixes built below rely on these layouts.
constexpr int kByCode = 1, kByGoods = 2;
// Columns of the branch mode from which the order is by code (code, sent mark, PLU).
constexpr int kFirstCodeColumn = 4;

// Looked up afresh on each call. It throws instead of returning null, so the callers below use the
// reference without a test; is_kodykr is the check to make beforehand.
db::WorkArea& kody() {
    db::WorkArea* w = db::areas().find("kodykres");
    if (!w) throw RuntimeError("KODYKRES", "the table of additional barcodes is not open");
    return *w;
}

// How much the window asks and reports: at 1 or less deletions run without a question, above 1
// they are confirmed (ask), above 2 their success is also announced (tell). A missing or
// non-numeric variable counts as 1.
int p_query() {
    const Value* q = memvar::find("p_query");
    return q && q->is_num() ? static_cast<int>(q->num()) : 1;
}

// The value 2 switches off scanner reading in this window, and with it Ctrl+Z and its help entry;
// when unset it is 1.
int cz_kres() {
    return static_cast<int>(memvar::num("sp_cz_kres", 1));
}

void say(const Value& lines) {
    tk::kom3(lines, 0, 0, 3);
}

// The record number of the goods card of the current code's goods and warehouse; 0 when there
// is none. STAN_MAG is left as it was.
uint32_t row_card() {
    // The key is branch, "11", goods code padded to 13 and warehouse in 3 characters, so warehouse
    // 5 goes in as "  5". A closed STAN_MAG gives 0, just as a missing card does.
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return 0;
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    s->set_order(4);
    const std::string key = text::_pl(suite::przeds() + suite::zaklad() + "11" +
                                      padr(db::field_text(kody(), "material"), 13) +
                                      str(db::field_num(kody(), "magazyn"), 3, 0));
    // The record number is read before `keep` goes out of scope and puts the order and record
    // back.
    return s->seek(Value(key)) ? s->recno() : 0;
}

// The marks are record numbers of KODYKRES. The binary search holds only while tab_oznacz is in
// ascending order, so whatever adds a mark must insert it in its place.
bool marked(uint32_t rec) {
    const CodeMarks& m = tab_oznacz();
    return std::binary_search(m.begin(), m.end(), rec);
}

// The colour pair of the current code: a code sent to the register shows in its own colour.
Value row_colours() {
    // The numbers are positions in the colour_spec that inishkody sets from {1, 3, 7, 17}: a sent
    // code takes position 4, which is colour 17, the others position 1, which is colour 1. The
    // legend under Ctrl+K names the same 1 and 17. Position 2 is the pair's second colour in both
    // cases.
    const bool sent =
        memvar::num("sp_kolory", 0) == 1 && db::field_value(kody(), "przeslany").as_log();
    return Value::array({Value(sent ? 4 : 1), Value(2)});
}

// The PLU of the goods card of the current code's goods and warehouse; blanks of the field's
// width when there is no such card (the column is as wide on a window opened on no codes).
std::string card_plu(db::WorkArea& k) {
    // Runs for every row painted, so STAN_MAG must come back exactly as it was: zap_obszar saves
    // it and switches to order 4, and odtw_obszar has to follow on every path after that. With no
    // STAN_MAG or no plu field nothing has been saved yet, and the text is empty.
    db::WorkArea* m = db::areas().find("stan_mag");
    if (!m || !db::has_field(*m, "plu")) return "";
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 4);
    std::string plu;
    if (m->seek(Value(text::_pl(suite::branch_key() + "11" + db::field_text(k, "material") +
                                str(db::field_num(k, "magazyn"), 3, 0)))))
        plu = db::field_text(*m, "plu");
    else
        plu = std::string(db::field_text(*m, "plu").size(), ' ');
    db::odtw_obszar(saved);
    return plu;
}

// Tells whether the current code lies inside the window's key. The key is padded to 16 characters,
// so in branch mode (empty key) it is compared as 16 blanks. The warehouse part of a record always
// holds at least a digit, so there the answer is false for every code, and callers must allow for
// that.
bool belongs(db::WorkArea& k, const std::string& klucz) {
    if (k.eof()) return false;
    return db::field_text(k, "przeds") + db::field_text(k, "zaklad") +
               db::field_text(k, "material") + str(db::field_num(k, "magazyn"), 3, 0) ==
           suite::branch_key() + padr(klucz, 16);
}

const char* order_label(int order) {
    return order == kByCode ? "Wg kodu kreskowego" : "Wg material`u";
}

// Builds the status line for the two ways of running shkody: lWybor when the caller passes a place
// for the chosen key, reg when a cash register is available. The conditions repeat those tested in
// the key loop, so a change to one needs the other. F6 is the exception: it is left out of the
// help when sp_kodp_un is 3, yet the key still answers with an explanation.
std::string key_help(bool lWybor, bool reg) {
    const bool f6 = memvar::num("sp_kodp_un", 1) != 3, z = cz_kres() != 2;
    std::string s;
    if (lWybor) {
        s = "Tab/Ctrl+W/Esc-Go`rne okno,Ins-Dodanie kodu,Plus-Zaznaczanie/odznaczanie kodo`w,"
            "Alt+Prawy Plus-Zaznaczanie kodo`w dla towaru w magazynie,Alt+Prawy "
            "Minus-Odznaczanie kodo`w dla towaru w magazynie,Del-Usuwanie kodu kreskowego,"
            "Alt+Del-Usuwanie kodo`w dla towaru w magazynie,F2-Usuwanie zaznaczonych kodo`w";
        if (f6) s += ",F6-Kopiowanie kodo`w do innego magazynu";
        if (reg)
            s += ",F7-Przesyl` dodatkowych kodo`w do kasy,F8-Usuwanie dodatkowych kodo`w w "
                 "kasie,Alt+F8-Usuwanie dodatkowych kodo`w w kasie dla towaru";
        if (z) s += ",Ctrl+Z-Magazyn przeszukiwania";
        return s + ",Ctrl+K-Opisy koloro`w";
    }
    s = ",Ins-Dodanie kodu,Plus-Zaznaczanie/odznaczanie kodo`w,Ctrl+Prawy Plus-Zaznaczanie "
        "kodo`w dla towaru,Alt+Prawy Plus-Zaznaczanie kodo`w dla towaru w magazynie,Ctrl+Prawy "
        "Minus-Odznaczanie kodo`w dla towaru,Alt+Prawy Minus-Odznaczanie kodo`w dla towaru w "
        "magazynie,Del-Usuwanie kodu kreskowego,Ctrl+Del-Kasowanie kodo`w dla towaru,Alt+Del-"
        "Kasowanie kodo`w dla towaru w magazynie,F2-Usuwanie zaznaczonych kodo`w";
    if (f6) s += ",F6-Kopiowanie kodo`w do innego magazynu";
    if (reg)
        s += ",F3-Odczyt dodatkowych kodo`w z kasy,F7-Przesyl` dodatkowych kodo`w do kasy,F8-"
             "Usuwanie dodatkowych kodo`w w kasie,Ctrl+F8-Usuwanie wszystkich dodatkowych kodo`w "
             "w kasie";
    if (z) s += ",Ctrl+Z-Magazyn przeszukiwania";
    return s + ",Ctrl+K-Opis koloro`w,Ctrl+W/Esc-Wyjs`cie";
}

// Asks a question at p_query above 1; true when the answer (or no question) lets it go on.
bool ask(const char* question) {
    // The short circuit means that at level 1 no question appears and the action simply goes
    // ahead.
    return p_query() <= 1 || tk::decyzja(false, Value(question));
}

void tell(const Value& lines) {
    if (p_query() > 2) say(lines);
}

}  // namespace

// To be asked before the functions below, which throw when the table is not open.
bool is_kodykr() {
    return db::areas().find("kodykres") != nullptr;
}

// Builds the browse and its frame, but draws no rows: freshshkody or shkody does that. The
// returned value carries the browse, and the browse carries its window in `cargo` for closeshkody.
// Only the selected area is restored on return; KODYKRES itself is left where the final seek put
// it.
Value inishkody(const std::string& klucz, bool lMaleOk) {
    db::WorkArea& k = kody();
    const int rows = maxrow() + 1, cols = maxcol() + 1;
    // On a screen of 25 rows and 80 columns the small form takes rows 12 to 20 and the full one
    // rows 3 to 20, both in columns 2 to 77. The frame opened further down lies one cell outside
    // on each side.
    const int top = lMaleOk ? rows - 13 : 3, bottom = rows - 5;
    db::KeepArea keep(&k, db::KeepArea::kSelection);
    db::areas().select_area(k.number());
    auto b = tk::tbrowsedb(top, 2, bottom, cols - 3);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    // The mark column stays frozen as column 1, so the cursor's working columns start at 2.
    b->set_freeze(1);
    b->colour_spec = set_colours(35, {1, 3, 7, 17});
    tk::hold_to_prefix(*b, suite::branch_key() + klucz);
    const Value colour = expr::make_block([](std::span<Value>) { return row_colours(); });
    db::WorkArea* w = &k;
    // The blocks outlive this function, so they hold the area pointer and the cell function by
    // value. KODYKRES therefore has to stay open for as long as the browse is in use.
    auto column = [&](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        b->add_column(tk::tbcolumnnew(
            heading, expr::make_block([w, fn](std::span<Value>) { return fn(*w); }), colour));
    };
    column(" ", [](db::WorkArea& r) {
        return Value(marked(r.recno()) ? tk::kody_ramek("*") : std::string(" "));
    });
    // Only the branch mode shows goods and warehouse, which moves the code from column 2 to column
    // 4. kFirstCodeColumn depends on this; a column added before the code means changing it too.
    if (alltrim(klucz).empty()) {
        column(text::_p("Material`"),
               [](db::WorkArea& r) { return Value(text::_p(db::field_text(r, "material"))); });
        column("Mag", [](db::WorkArea& r) { return db::field_value(r, "magazyn"); });
    }
    // The code at the field's full width when code-128 codes are taken, else at 13 characters.
    const int field = k.field_index("kodpaskowy");
    // Settled once, when the browse is built: a later change of sp_kod128 does not alter the
    // column of an existing window.
    const size_t width =
        memvar::log("sp_kod128") && field >= 0
            ? static_cast<size_t>(k.table().fields()[static_cast<size_t>(field)].length)
            : 13;
    column("Kod kreskowy", [width](db::WorkArea& r) {
        return Value(padr(db::field_text(r, "kodpaskowy"), width));
    });
    column(text::_p("Przesl`any"), [](db::WorkArea& r) {
        return Value(db::field_value(r, "przeslany").as_log() ? "Tak" : "Nie");
    });
    column("PLU", [](db::WorkArea& r) { return Value(card_plu(r)); });
    b->cargo = tk::_rozwin(1, top - 1, 1, bottom + 1, cols - 2, "", Value(35));
    k.seek(Value(text::_pl(suite::branch_key() + klucz)));
    return Value(std::static_pointer_cast<Object>(b));
}

// Redraws the window for another key without reading any keys, as when the cursor moves in the
// list above. KODYKRES gets back its order and the selected area is restored, but its record stays
// on the code shown.
bool freshshkody(const Value& przeglad, const std::string& klucz) {
    tk::TBrowse& b = tk::browse_of(przeglad, "SHKODY", "barcode window");
    db::WorkArea& k = kody();
    db::KeepArea keep(&k, db::KeepArea::kSelection | db::KeepArea::kOrder);
    db::areas().select_area(k.number());
    k.set_order(kByGoods);
    tk::hold_to_prefix(b, suite::branch_key() + klucz);
    std::optional<db::ScopeOn> scope;  // none for the branch mode
    // Declared after `keep`, so it is destroyed first: the scope goes while the order it was set
    // on is still in force, and only then does the old order return.
    if (!klucz.empty()) scope.emplace(k, Value(text::_pl(suite::branch_key() + klucz)));
    // A record already inside the key is kept, so the cursor does not jump; otherwise the browse
    // starts from the first code of the key.
    if (!belongs(k, klucz)) tk::na_gore(suite::branch_key() + klucz);
    dispbegin();
    tk::hilite(b, 1, true);
    b.refresh_all();
    b.force_stable();
    tk::hilite(b, 3, true);
    dispend();
    return true;
}

// Releases the window that inishkody stored in `cargo`; the browse must not be worked afterwards.
bool closeshkody(const Value& przeglad) {
    tk::zwin(tk::browse_of(przeglad, "SHKODY", "barcode window").cargo);
    return true;
}

// Runs the key loop until the operator leaves. A non-null cKluczTowar turns on choosing: on entry
// it may hold the key to start from, on return it holds the chosen goods and warehouse, or "" when
// nothing was chosen. A character cNowyKod is a code to propose at the first Insert. Colours,
// order and STAN_MAG are put back at the end, and the answer is true however the loop ended.
bool shkody(const Value& przeglad, const std::string& klucz, std::string* cKluczTowar,
            const Value& cNowyKod) {
    tk::TBrowse& b = tk::browse_of(przeglad, "SHKODY", "barcode window");
    db::WorkArea& k = kody();
    const Value colour_set = k_set_zestaw();
    const int entry_order = k.order_number();
    k.set_order(kByGoods);
    // Both register tests are made once on entry, and the results serve the whole loop: they
    // decide which register keys work and are passed on to the deletions.
    const bool sa_delty = jest_delta(), posn = posn_kodyd();
    const bool reg = sa_delty || posn;
    const bool lWybor = cKluczTowar != nullptr;
    const bool goods_mode = !klucz.empty();
    // While `proposal` holds, the next Insert starts with a ready code: `nowy` from the caller or,
    // when that is empty, the code last scanned. Typing, marking, deleting and the other actions
    // cancel it; moving between columns does not.
    bool proposal = cNowyKod.is_char();
    std::string nowy = proposal ? cNowyKod.as_str() : std::string();
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 1);
    db::areas().select_area(k.number());
    const std::string prefix = suite::branch_key() + klucz;
    tk::hold_to_prefix(b, prefix);
    tk::statline(key_help(lWybor, reg));
    CodeMarks& marks = tab_oznacz();
    std::string leaving;
    {
        std::optional<db::ScopeOn> scope;  // none for the branch mode
        if (!klucz.empty()) scope.emplace(k, Value(text::_pl(suite::branch_key() + klucz)));
        // belongs is false for every code in branch mode, so there only the end of the table sends
        // the browse to the top. Without the extra condition each entry would lose the record the
        // table stands on, and the caller's starting key would never be sought.
        if (!belongs(k, klucz) && (goods_mode || k.eof()))
            tk::na_gore(prefix);
        else if (lWybor && !cKluczTowar->empty())
            k.seek(Value(text::_pl(prefix + *cKluczTowar)));
        std::string wwar, text_cz_kres;
        tk::daj_wzorzec(Value(wwar), Value(order_label(k.order_number())));
        b.set_freeze(1);
        b.set_col_pos(2);
        uint32_t drawn = 0;
        // The dialogs and register calls may leave another area selected, so KODYKRES is selected
        // again before the rows are marked for repainting.
        auto refresh = [&] {
            db::areas().select_area(k.number());
            b.refresh_all();
        };
        auto leave_to_list = [&b] {
            tk::hilite(b, 1, false);
            tk::hilite(b, 3, true);
        };
        for (;;) {
            const bool stable = tk::stabilize_redrawn(b, k, drawn);
            tk::daj_wzorzec(Value(wwar), Value(order_label(k.order_number())));
            int key;
            const bool empty = k.eof();
            // With no codes to show, Insert is supplied in place of a key, so the operator is
            // offered a new code straight away. For that reason each refusal or failure on the
            // Insert path leaves the loop when `empty` is set; going round again would only repeat
            // the question.
            if (empty && stable) {
                key = K_INS;
            } else {
                key = e_inkey(0);
                if (tk::ifdelfresh(b)) continue;
            }
            if (tk::obs_obiekt(key, b)) continue;
            // blokada is asked only for the four deleting keys, as the key test comes first.
            // Insert asks it separately, after its question.
            const bool barred =
                (key == K_F2 || key == K_DEL || key == K_CTRL_DEL || key == K_ALT_DEL) &&
                suite::blokada(3);
            if (barred) {
                proposal = false;
                continue;
            }
            if (key == K_INS) {
                bool yes = true;
                if (p_query() > 1 || empty)
                    yes = tk::decyzja(true, Value("Czy dodac` nowy kod kreskowy ?"), 0, 0,
                                      empty ? Value("Brak kodo`w kreskowych !") : Value());
                if (!yes || suite::blokada(3)) {
                    if (empty) break;
                    continue;
                }
                std::string mat(13, ' '), kod;
                int mag = 0;
                // The caller's code is used up by the first proposal, so later ones take the
                // scanned code. Without a proposal the editor gets blanks: 30 when code-128 codes
                // are taken, else 13.
                if (proposal) {
                    kod = !nowy.empty() ? nowy : text_cz_kres;
                    nowy.clear();
                } else {
                    kod = std::string(memvar::log("sp_kod128") ? 30 : 13, ' ');
                }
                proposal = false;
                if (!edytkod(klucz, mat, mag, kod)) {
                    if (empty) break;
                    continue;
                }
                const bool ok = dodaj_kod(kod, mat, mag);
                db::areas().select_area(k.number());
                if (!ok && empty) break;
                tk::after(b);
                continue;
            }
            if (key == K_LEFT || key == K_RIGHT || key == K_HOME || key == K_END) {
                const int col = b.col_pos(), last = b.col_count();
                // Column 1 is the frozen mark, so column 2 is the left edge. At either edge the
                // key is swallowed here and nothing is redrawn.
                if (((key == K_RIGHT || key == K_END) && col >= last) ||
                    ((key == K_LEFT || key == K_HOME) && col <= 2))
                    continue;
                if (key == K_RIGHT)
                    tk::wprawo(b);
                else if (key == K_LEFT)
                    tk::wlewo(b);
                else if (key == K_HOME)
                    tk::dopoczatku(b);
                else
                    tk::dokonca(b);
                if (b.col_pos() < 2) b.set_col_pos(2);
                if (!goods_mode) {
                    const bool by_code = b.col_pos() >= kFirstCodeColumn;
                    // The order changes only when the cursor crosses column 4. Going from 3 to 4
                    // switches to order by code, 4 to 5 changes nothing, and Home from 6 back to 2
                    // returns to order by goods. The search text is dropped because it was typed
                    // against the other key.
                    if (by_code != (col >= kFirstCodeColumn)) {
                        k.set_order(by_code ? kByCode : kByGoods);
                        wwar.clear();
                        tk::after(b);
                    }
                }
                continue;
            }
            // Plus is kept out of the search text because it marks codes. Backspace and F10 belong
            // here since they shorten or empty that text.
            if ((key >= 32 && key <= 255 && key != '+') || key == K_BS || key == K_F10) {
                tk::na_gore(prefix);
                proposal = false;
                // The scanner test stands last because it waits for further keys. When the burst
                // is no code, the keys after the first go back to the buffer and this one is
                // handled as ordinary typing.
                if (!memvar::log("sp_ceny") && cz_kres() != 2 && key != K_BS && key != K_F10 &&
                    kod_z_czyt(text_cz_kres)) {
                    // An unknown scanned code becomes the proposal for the next Insert.
                    if (!ustaw_kod(text_cz_kres)) proposal = true;
                    refresh();
                    continue;
                }
                if (key == K_F10)
                    wwar.clear();
                else if (key == K_BS) {
                    if (!wwar.empty()) wwar.pop_back();
                } else
                    wwar += static_cast<char>(key);
                db::areas().select_area(k.number());
                // With "59" typed, goods mode looks for branch, the 16 characters of the key and
                // "59", so the text is the start of a code. In branch mode it is branch and "59":
                // the start of a goods code in columns 2 and 3, of a barcode from column 4 on.
                const std::string searched =
                    suite::branch_key() + (goods_mode ? padr(klucz, 16) : std::string()) + wwar;
                const bool found = k.seek(Value(text::_pl(searched)), true);
                if (!found && memvar::num("sp_szuk_ko", 1) == 2)
                    say(Value("Nie znaleziono szukanego kodu!"));
                // Past the range's last code (the end of the table, or the next branch's or
                // goods item's codes): on that last code.
                tk::stand_in_range(prefix);
                refresh();
                continue;
            }
            proposal = false;
            if (key == '+') {
                // The row is repainted before the cursor moves down, while it is still the current
                // one. Moving on lets repeated presses mark consecutive codes.
                if (!k.eof()) zaz_odz_p(marks, k.recno());
                b.refresh_current();
                b.down();
            } else if (key == K_CTRL_PLUS || key == K_ALT_PLUS) {
                // At the end of the table there is no goods code to mark by, so nothing is done.
                // Ctrl takes the goods item in all warehouses, Alt only in the warehouse of the
                // current code.
                if (!k.eof()) {
                    const std::string mat = db::field_text(k, "material");
                    if (key == K_CTRL_PLUS)
                        zaz_p_tow(marks, mat);
                    else
                        zaz_p_tow(marks, mat, static_cast<int>(db::field_num(k, "magazyn")));
                }
                refresh();
            } else if (key == K_CTRL_MINUS || key == K_ALT_MINUS) {
                if (!k.eof()) {
                    const std::string mat = db::field_text(k, "material");
                    if (key == K_CTRL_MINUS)
                        del_zaz_tow(marks, mat);
                    else
                        del_zaz_tow(marks, mat, static_cast<int>(db::field_num(k, "magazyn")));
                }
                refresh();
            } else if (key == K_F2) {
                if (marks.empty()) {
                    say(Value("Nie zaznaczono x`adnych kodo`w kreskowych!"));
                } else if (ask("Czy usuna`c` zaznaczone kody kreskowe ?") &&
                           del_kody(marks, sa_delty, posn)) {
                    tk::after(b);
                    tell(Value("Zaznaczone kody zostal`y usunie`te!"));
                }
            } else if (key == K_DEL) {
                if (k.eof() || !ask("Czy usuna`c` wybrany kod kreskowy ?")) continue;
                // A list of its own keeps the deletion to this one code and leaves the operator's
                // other marks alone.
                CodeMarks one{k.recno()};
                if (del_kody(one, sa_delty, posn)) {
                    // zaz_odz_p toggles, so the test is needed: called for an unmarked record, it
                    // would add a mark instead of removing one.
                    if (marked(k.recno())) zaz_odz_p(marks, k.recno());
                    tk::after(b);
                    tell(Value("Wybrany kod zostal` usunie`ty!"));
                }
            } else if (key == K_CTRL_DEL || key == K_ALT_DEL) {
                if (k.eof()) continue;
                // Goods and warehouse are read before the deletion, because the message after it
                // still needs them when the record is gone.
                const std::string mat = db::field_text(k, "material");
                const int mag = static_cast<int>(db::field_num(k, "magazyn"));
                const bool all = key == K_CTRL_DEL;
                if (!ask(all ? "Czy usuna`c` kody kreskowe dla wybranego towaru ?"
                             : "Czy usuna`c` kody kreskowe dla towaru w wybranym magazynie ?"))
                    continue;
                // An empty optional means every warehouse. The marks are handed over as well,
                // unlike in the goods deletion, which passes none.
                if (del_tow_kody(mat, all ? std::nullopt : std::optional<int>(mag), &marks,
                                 sa_delty, posn)) {
                    tk::after(b);
                    if (all)
                        tell(Value("Kody dla towaru: " + alltrim(mat) + " zostal`y usnie`te!"));
                    else
                        tell(Value::array({Value("Kody dla towaru: " + alltrim(mat) +
                                                 " w magazynie: " + alltrim(str(mag, 3, 0))),
                                           Value(" zostal`y usnie`te!")}));
                }
            } else if (key == K_F6) {
                if (memvar::num("sp_kodp_un", 1) == 3)
                    say(Value::array(
                        {Value("Ustawienie parametru dotycza`cego unikalnos`ci kodo`w"),
                         Value("nie zezwala na powielanie kodo`w kreskowych."),
                         Value("Kopiowanie niemox`liwe do wykonania!")}));
                else if (marks.empty())
                    say(Value("Nie zaznaczono x`adnych kodo`w kreskowych!"));
                else if (tk::decyzja(false,
                                     Value("Przenies`c` zaznaczone kody do innego magazynu?")) &&
                         kop_kody(marks))
                    tk::after(b);
            } else if (key == K_F3 && reg && !lWybor) {
                if (tk::decyzja(true, Value("Chcesz odczytac` dodatkowe kody z kasy?"))) {
                    above::odcz_kodow();
                    // The list starts again from its first code, whatever area the read left
                    // selected.
                    db::areas().select_area(k.number());
                    tk::na_gore(prefix);
                    refresh();
                }
            } else if ((key == K_F7 || key == K_F8) && reg) {
                // The marks are cleared only after a successful exchange; a refusal or a failure
                // keeps them, so the operator can try again without marking anew.
                if (tk::decyzja(true,
                                Value(key == K_F7 ? "Chcesz zapisac` zaznaczone kody do kasy?"
                                                  : "Chcesz usuna`c` zaznaczone kody z kasy?")) &&
                    above::zap_kody(marks, key == K_F7 ? "12" : "13", true))
                    marks.clear();
                refresh();
            } else if (key == K_CTRL_F8 && reg && !lWybor) {
                // Every code of the register goes: asked twice.
                const std::string extra = posn ? "" : " dodatkowe";
                if (tk::decyzja(false, Value("Usuna`c` wszystkie" + extra + " kody z kasy?"), 0, 0,
                                Value::array({Value("Funkcja powoduje usunie`cie wszystkich"),
                                              Value((posn ? std::string() : " dodatkowych") +
                                                    " kodo`w z kasy fiskalnej")})) &&
                    tk::decyzja(false, Value("Na pewno chcesz usuna`c wszystkie kody z kasy?")))
                    above::zap_kody({}, "15", true);
                refresh();
            } else if (key == K_ALT_F8 && reg) {
                // Register operations on one goods card: the register exchange answers for
                // itself.
                if (tk::decyzja(true, Value("Usuna`c` z kasy kody kreskowe dla towaru?"))) {
                    // This operation takes the record number of the goods card in STAN_MAG, not of
                    // a code in KODYKRES as F7 and F8 do. A code whose card is missing therefore
                    // gets a message and nothing is sent.
                    if (const uint32_t card = row_card(); card != 0) {
                        above::zap_kody({card}, "14", true);
                    } else {
                        say(Value("Brak towaru: " + alltrim(db::field_text(kody(), "material")) +
                                  " w magazynie: " + str(db::field_num(kody(), "magazyn"), 3, 0)));
                    }
                }
                refresh();
            } else if (key == K_CTRL_Z && cz_kres() != 2) {
                set_mag_szuk();
            } else if (key == K_CTRL_K) {
                tk::legenda(
                    Value::array({Value::array({Value(1), Value("Kody nie przesl`ane do kasy")}),
                                  Value::array({Value(17), Value("Kody przesl`ane do kasy")})}));
            } else if (goods_mode &&
                       (key == K_TAB || key == K_ESC || key == K_CTRL_W || tk::k_close(key))) {
                // In goods mode these keys only hand control back to the upper list; `leaving`
                // stays empty, so no choice is reported.
                leave_to_list();
                break;
            } else if (key == K_ENTER ||
                       (!goods_mode && (key == K_ESC || key == K_CTRL_W || tk::k_close(key)))) {
                // Enter chooses in both modes, Ctrl+W and the closing keys in branch mode; Esc
                // always leaves the choice empty. Goods "ABC" in warehouse 5 gives "ABC" padded to
                // the field's width and then "  5", the layout a later call can take back as its
                // starting key.
                if (key != K_ESC && !k.eof())
                    leaving =
                        db::field_text(k, "material") + str(db::field_num(k, "magazyn"), 3, 0);
                break;
            }
        }
    }
    if (lWybor) *cKluczTowar = leaving;
    // The scope ended with the block above, so the entry order returns to a table without limits.
    k.set_order(entry_order);
    tk::statline(-1);
    k_set_zestaw(colour_set);
    db::odtw_obszar(saved);
    return true;
}

// The form for callers that want no choice back: the null pointer also selects the longer help and
// allows the keys that read or empty the whole register.
void shkody(const Value& przeglad, const std::string& klucz, const Value& cNowyKod) {
    shkody(przeglad, klucz, nullptr, cNowyKod);
}

bool kody_paskowe() {
    if (memvar::log("sp_ceny")) {
        say(Value("Opcja doste`pna tylko dla rejestru \"z historia` cen\"!"));
        return false;
    }
    const std::string screen = savescreen(0, 0, maxrow(), maxcol());
    const int rows = maxrow() + 1, cols = maxcol() + 1;
    {
        // On 25 rows and 80 columns this outer frame covers rows 1 to 22 across the full width,
        // around the browse window at rows 2 to 21. The browse window is closed first, then the
        // frame by its guard, and only then is the saved screen put back.
        tk::WindowGuard frame(
            tk::_rozwin(1, 1, 0, rows - 3, cols - 1, "Dodatkowe kody kreskowe", Value(35)));
        const Value w = inishkody("", false);
        shkody(w, "", nullptr, Value());
        closeshkody(w);
    }
    restscreen(0, 0, maxrow(), maxcol(), screen);
    // Keys typed ahead in the window must not act on the menu that comes back.
    clear_keyboard();
    return true;
}

namespace {

const expr::Registrar reg_kody_paskowe("KODY_PASKOWE",
                                       [](expr::Args&) { return Value(kody_paskowe()); });

}  // namespace

}  // namespace goods
