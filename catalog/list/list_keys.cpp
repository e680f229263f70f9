// The keys of the goods list: one fixed chain of tests (dispatch) whose first entry that
// matches the key and its condition handles it; a key no entry takes is dropped. Choosing,
// marking, leaving and the goods maintenance (add, copy, edit, delete, a card for another
// warehouse, the short code) come first; then the stock windows, the filter, the lower-window
// switches, the searches, the reports and the bulk functions.
//
// The list ends only through choosing, accepting, cancelling, leaving the register, choosing
// all, a refused addition in an empty list, a scan that chose goods, and a chosen substitute.
#include "catalog/catalog.h"
#include "catalog/list/list_internal.h"
#include "documents/documents.h"
#include "goods/collector_goods_type.h"
#include "goods/goods.h"
#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/index_expr.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/classification.h"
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
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"
#include "tax/tax.h"

using namespace platform;
using namespace platform::term;

namespace goods::detail {

namespace {

// How much the operator is asked: 1 when the variable is not set, above 1 adds confirmations
// before many actions, above 2 also reports a completed deletion.
int p_query() {
    return static_cast<int>(memvar::num("p_query", 1));
}

Value lines(std::initializer_list<const char*> texts) {
    Value a = Value::array();
    for (const char* t : texts) a.arr().push_back(Value(t));
    return a;
}

}  // namespace

// Evaluates the current order's index expression on the current record; without an order the
// result is empty. Handlers take it before a change and pass it to tk::after, which cannot get the
// old key from the record any more.
Value GoodsList::current_key_value() {
    const std::string k = db::index_key(w_, 0);
    if (k.empty()) return Value();
    // The expression names fields without a table, so they resolve in the selected area.
    db::AreaGuard g(w_.number());
    return db::eval_index_text(k);
}

void GoodsList::refresh_current() {
    b_->refresh_current();
}

void GoodsList::redraw_all() {
    b_->refresh_all();
}

// The arguments common to all calls of the card. Each caller then adds what sets it apart:
// edycja_mat for an edit, lOld2New for a copy, bylo_f6 for another warehouse.
ChangeMaterArgs GoodsList::card_args() const {
    ChangeMaterArgs c;
    c.zn1 = w_.order_number();
    c.czy_usl = a_.czy_usl;
    c.set_nr_mag = a_.nr_mag_set;
    c.WyswIlCeny = a_.WyswIlCeny;
    return c;
}

// The goods card over the list, with the pane drawn behind it in a window when `backdrop`
// (kind 2 too when `values`); `outcome` gets whether a record was written, before the window
// closes.
void GoodsList::card(const ChangeMaterArgs& c, bool backdrop, bool values,
                     const std::function<void(bool)>& outcome) {
    // Stays empty without a backdrop. On a screen of 25 by 80 the backdrop covers rows 11 to 21
    // and columns 1 to 78.
    tk::WindowGuard window;
    if (backdrop) {
        window.reset(tk::_rozwin(1, rows_ - 14, 1, rows_ - 4, cols_ - 2, "", Value(38)));
        wypisz_okno(1);
        if (values) wypisz_okno(2);
    }
    const bool written = change_mater(c);
    // The card may leave another area selected, and outcome moves and redraws the list.
    db::areas().select_area(w_.number());
    outcome(written);
}

// After an addition or a copy: the group offer, the list refreshed, and no new-goods request
// for the next ones.
void GoodsList::added(bool written) {
    if (!written) {
        refresh_current();
        return;
    }
    if (a_.dodgrupy) dodtowdogrupy(a_.czy_fk);
    tk::after(*b_);
    // From now on add and copy see this flag and pass the card an empty aNewTowar.
    ooojest_ = true;
}

// The first matching test wins, so the order of the entries is part of their meaning, and an entry
// moved up can take a key from a later one. Conditions use the copy k, while some handlers read
// key_ and change it to tell the loop how the list ended.
Next GoodsList::dispatch() {
    const int k = key_;
    const bool ed = edycja();
    const bool wybor = !ed;
    const bool marking = a_.czy_oznacz && a_.czy_oznacz->is_array();
    const bool ceny = memvar::log("sp_ceny");
    const int cz_kres = static_cast<int>(memvar::num("sp_cz_kres", 0));
    const bool stable = b_->stable();
    // Handlers called for an earlier key may have left another area selected, and many routines
    // below name no table.
    db::areas().select_area(w_.number());

    if (k == K_CTRL_K && memvar::num("sp_kolory") == 1) {
        Value pairs = Value::array();
        // The texts mirror the outcomes of tow_kolory: negative, below minimum, positive, record
        // type 2 and the rest. A change to its tests has to be matched here.
        const std::pair<int, const char*> legend[] = {{13, "Ujemna ilos`c` towaru"},
                                                      {15, "Ilos`c` ponix`ej minimum"},
                                                      {17, "Dodatnia ilos`c` towaru"},
                                                      {19, "Receptury sprzedax`owe"},
                                                      {1, "Zerowa ilos`c` towaru"}};
        for (const auto& [n, text] : legend) {
            Value row = Value::array();
            row.arr().push_back(Value(term::k_set_kolor(0, Value(35), n)));
            row.arr().push_back(Value(text));
            pairs.arr().push_back(row);
        }
        tk::legenda(pairs);
        return Next::Loop;
    }
    // The marking test also guards the access to the array, since czy_oznacz may be absent or hold
    // something else. All rows are redrawn because any of them may have been marked.
    if (k == K_ALT_MINUS && wybor && marking) {
        a_.czy_oznacz->arr().clear();
        redraw_all();
        return Next::Loop;
    }
    // The right is part of the condition; without it the key runs on through the chain and is
    // dropped.
    if (k == K_CTRL_U && suite::spr_upraw("042", "f", "")) {
        stock::g_dokument(false);
        return Next::Loop;
    }
    // "+" also lies in the character range of the search entry near the end, so this test must
    // come first. In the maintenance list, or without marking, "+" becomes part of the search
    // text.
    if (k == '+' && wybor && marking) {
        mark();
        return Next::Loop;
    }
    if (k == K_INS) return add();
    if (k == K_CTRL_INS) {
        copy();
        return Next::Loop;
    }
    if (k == K_DEL && ed) {
        remove();
        return Next::Loop;
    }
    if (k == K_F2 && ed) {
        stock::sum_stan(db::field_text(w_, "material"), str(db::field_num(w_, "magazyn"), 3));
        refresh_current();
        return Next::Loop;
    }
    if (k == K_F3 || k == K_CTRL_F5) {
        const std::string opis = db::field_text(w_, "opis");
        const std::string title =
            "Pel`na nazwa przedmiotu: " + alltrim(db::field_text(w_, "material"));
        const std::string changed = tk::edyt_opis(opis, title);
        // An unchanged text takes no semaphore or lock. A changed one is written only with both
        // held, and flushed before the lock is released.
        if (changed != opis) {
            db::AreaGuard g(w_.number());
            if (db::semaf_t(true)) {
                if (db::_rec_lock()) {
                    db::put_field(w_, "opis", Value::memo(changed));
                    // A changed card, marked for the suite's other modules.
                    db::put_field(w_, "imp_status", Value(db::get_import(false)));
                    db::put_field(w_, "stat_kwar", Value(""));
                    w_.table().flush_record();
                    db::_db_unlock(0);
                }
                db::semaf_f();
            }
        }
        return Next::Loop;
    }
    // Has to precede the edit entry, which also takes Enter and F4: with a lower window wanted
    // these keys enter that window, otherwise they open the goods card.
    if (((k == K_ENTER && ed) || k == K_F4 || k == K_TAB) && lower_wanted()) return window_entry();
    if ((k == K_ENTER && ed) || k == K_F4) {
        edit();
        return Next::Loop;
    }
    if (k == K_CTRL_F4 && !a_.fiskal) {
        if (czy_pelu_)
            orders::ed_d_tow_pelu();
        else
            orders::ed_dod_tow();
        return Next::Loop;
    }
    if (k == K_CTRL_F2 && !a_.fiskal) {
        db::AreaGuard g(w_.number());
        // The semaphore is held for the whole of materdod and given back on an exception too;
        // otherwise it would stay taken after the list had gone on.
        if (db::semaf_t(true)) {
            try {
                materdod(Value(db::field_text(w_, "id_mater")));
            } catch (...) {
                db::semaf_f();
                throw;
            }
            db::semaf_f();
        }
        return Next::Loop;
    }
    if (k == K_ALT_F4 && ed && !lower_wanted()) {
        short_code();
        return Next::Loop;
    }
    // For other record types nothing is returned here, and the key goes on to the tests below.
    if (k == K_ALT_Q && !ceny) {
        const int typ = static_cast<int>(db::field_num(w_, "typ_rec"));
        if (typ == 1 || typ == 2) {
            stock::symilerec(db::field_text(w_, "material"),
                             static_cast<int>(db::field_num(w_, "magazyn")));
            return Next::Loop;
        }
    }
    // Choosing waits for a stable browse, because until then the table may not yet stand on the
    // row the operator sees. Enter pressed earlier matches no later entry and is dropped.
    if (k == K_ENTER && wybor && stable) return choose();
    if (k == K_CTRL_ENTER && wybor && stable && a_.czy_wszyst) return choose_all();
    // In the maintenance list Esc and Ctrl+W both leave. In the picker they part below: Esc
    // cancels, even while the browse is unstable, and Ctrl+W chooses.
    if ((k == K_ESC || k == K_CTRL_W || tk::k_close(k)) && ed) return leave_maintenance();
    if (k == K_ESC && wybor) {
        clear_keyboard();
        key_ = K_ESC;
        return Next::End;
    }
    if ((k == K_CTRL_W || tk::k_close(k)) && wybor && stable) return choose();
    if (k == K_F6 && !czy_set_) {
        other_warehouse();
        return Next::Loop;
    }
    // WyswIlCeny need not be a logical value; only an explicit false blocks this key.
    if (k == K_ALT_F7 && (!a_.WyswIlCeny.is_log() || a_.WyswIlCeny.log())) {
        stock::mag_wart();
        refresh_current();
        return Next::Loop;
    }
    if (k == K_F7) {
        analytic_window();
        return Next::Loop;
    }
    if ((k == K_ALT_F8 || k == K_F8) && !czy_set_) {
        naloz_filtr(k == K_ALT_F8, przeglad_);
        return Next::Loop;
    }
    if (k == K_CTRL_P) {
        // The switch is flipped before zrob_filtr runs, so the filter is rebuilt with its new
        // state.
        s_flt_plus(Value(!flt_plus()));
        zrob_filtr(czy_set_, przeglad_);
        return Next::Loop;
    }
    if (k == K_F9 && !ceny && ed) {
        zero_analytics();
        return Next::Loop;
    }
    if (k == K_CTRL_N) {
        duze_okno() = !duze_okno();
        // Entering the large window remembers whether a lower window was wanted; lower_switch
        // needs this to tell "bring it back" from "switch it off".
        if (duze_okno()) innydol_ = lower_wanted();
        return Next::Loop;
    }
    if (k == K_ALT_F9 && a_.czy_fk) {
        lower_switch(kAccounts);
        return Next::Loop;
    }
    if (k == K_CTRL_F6 && a_.czy_opak) {
        lower_switch(kPackaging);
        return Next::Loop;
    }
    if (k == K_CTRL_T) {
        lower_switch(kLinkedGoods);
        return Next::Loop;
    }
    if (k == K_ALT_Y && czy_pelu_) {
        lower_switch(kLinkedPackaging);
        return Next::Loop;
    }
    if (k == K_ALT_I) {
        // rez is a reference to the public variable, created at first use, so the assignment below
        // changes the variable itself.
        Value& rez = memvar::find("ps_rez_min") ? memvar::get("ps_rez_min")
                                                : memvar::declare_public("ps_rez_min");
        rez = Value(!rez.as_log());
        // The panel values are redrawn only when no lower window is wanted in their place.
        if (!lower_wanted()) wypisz_okno(2);
        return Next::Loop;
    }
    if (k == K_CTRL_B && !ceny && is_kodykr()) {
        lower_switch(kBarcodes);
        return Next::Loop;
    }
    if (k == K_CTRL_Y && a_.czy_zamien) {
        lower_switch(kSubstitutes);
        return Next::Loop;
    }
    if (k == K_CTRL_Z && !ceny && (cz_kres == 1 || cz_kres == 3) && !a_.lCzyMagWyd) {
        set_mag_szuk();
        return Next::Loop;
    }
    if (k == K_CTRL_F7) {
        pokazgrtow(db::field_text(w_, "material"));
        return Next::Loop;
    }
    if (k == K_CTRL_F8) {
        pokazsww();
        return Next::Loop;
    }
    // Only order 1 has the goods type in its key, so a jump to the first card of a type makes
    // sense in that order alone. Alt+P looks for packaging, whose letter is "o".
    if ((k == K_ALT_M || k == K_ALT_W || k == K_ALT_U || k == K_ALT_T || k == K_ALT_P) &&
        w_.order_number() == 1) {
        first_of_type(k == K_ALT_M   ? 'm'
                      : k == K_ALT_W ? 'w'
                      : k == K_ALT_U ? 'u'
                      : k == K_ALT_T ? 't'
                                     : 'o');
        return Next::Loop;
    }
    // At either edge pan answers false and the key falls through to the end of the chain.
    if ((k == K_RIGHT || k == K_LEFT || k == K_HOME || k == K_END) && pan()) return Next::Loop;
    if (k == K_CTRL_F3) {
        linear_search();
        return Next::Loop;
    }
    if (k == K_ALT_F5 && !a_.fiskal) {
        reservation();
        return Next::Loop;
    }
    if (k == K_ALT_R) {
        orders::shrezerw();
        return Next::Loop;
    }
    if (k == K_CTRL_Q) {
        if (daj_ukrtow()) redraw_all();
        return Next::Loop;
    }
    if (k == K_ALT_V && suite::pikuprawn() > 4) {
        bulk::zm_stvat();
        redraw_all();
        return Next::Loop;
    }
    if (k == K_CTRL_O) {
        stock::dr_niedob();
        return Next::Loop;
    }
    if (k == K_SH_F9) {
        oz_tow_gtu();
        return Next::Loop;
    }
    if (k == K_CTRL_F9) {
        bulk::gen_tow_gtu();
        return Next::Loop;
    }
    if (k == K_SH_F5) {
        minimum_prices();
        return Next::Loop;
    }
    // Printable characters, Backspace and F10 feed the search. This entry stands last so that keys
    // with their own meaning are taken before they can become search text.
    if ((k >= 32 && k <= 255) || k == K_BS || k == K_F10) {
        // A scan that chose goods in the picker ends the list with Enter.
        const int before = key_;
        scan_or_search();
        if (key_ == K_ENTER && before != K_ENTER) return Next::End;
        return Next::Loop;
    }
    return Next::Loop;
}

// ---- Choosing ------------------------------------------------------------------------------

Next GoodsList::choose() {
    // A service cannot be chosen unless the caller allows services. If goods are already marked
    // the key still ends the list, even with the cursor on a service.
    if (!a_.czy_usl && db::field_text(w_, "grupa") == "u") {
        if (a_.czy_oznacz && a_.czy_oznacz->is_array() && !a_.czy_oznacz->arr().empty())
            return Next::End;
        tk::kom3(Value("Grupa USL`UGI - brak mox`liwos`ci wyboru !"), 0, 0, 3);
        return Next::Loop;
    }
    return Next::End;
}

// Whichever key was pressed, key_ becomes Esc, so the end of the maintenance list looks the same
// to the loop.
Next GoodsList::leave_maintenance() {
    clear_keyboard();
    if (p_query() > 1 && tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
        return Next::Loop;
    key_ = K_ESC;
    return Next::End;
}

Next GoodsList::choose_all() {
    if (!tk::decyzja(false, Value("Czy chcesz wybrac` wszystkie towary ?"))) return Next::Loop;
    // Single marks are dropped first, so they do not stand beside the choice of everything.
    if (a_.czy_oznacz && a_.czy_oznacz->is_array()) a_.czy_oznacz->arr().clear();
    // The key is put back in the keyboard buffer as well as in key_, so it is still waiting after
    // the list has closed.
    push_key(K_CTRL_ENTER);
    key_ = K_CTRL_ENTER;
    return Next::End;
}

// Switches the mark of the current record, known by its record number, and moves one row down.
// dispatch calls it only when czy_oznacz holds an array; it is not tested again here.
void GoodsList::mark() {
    if (!a_.czy_usl && db::field_text(w_, "grupa") == "u") {
        tk::kom3(Value("Grupa USL`UGI - brak mox`liwos`ci zaznaczenia !"), 0, 0, 3);
        return;
    }
    Array& marks = a_.czy_oznacz->arr();
    const double r = w_.recno();
    bool found = false;
    for (auto it = marks.begin(); it != marks.end(); ++it)
        if (it->is_num() && it->num() == r) {
            marks.erase(it);
            found = true;
            break;
        }
    if (!found) {
        // With ile_elem 3 and three marks a fourth is refused. The step up offsets the step down
        // at the end, so the cursor stays on the refused row.
        if (static_cast<int>(marks.size()) >= a_.ile_elem) {
            tk::kom3(Value("Brak mox`liwos`ci zaznaczenia kolejnego elementu !"), 0, 0, 3);
            b_->up();
        } else {
            marks.push_back(Value(r));
        }
    }
    refresh_current();
    b_->down();
}

// ---- Goods maintenance ---------------------------------------------------------------------

Next GoodsList::add() {
    // Emptied so that the type chooser starts without a proposal, unlike copy, which proposes the
    // type of the current card.
    memvar::assign("symb_grupy", Value(""));
    const bool empty = w_.eof();
    const bool has_filter = !w_.filter_text().empty();
    // A waiting new-goods request skips the question. Otherwise an empty list always asks, and a
    // filled one only when p_query is above 1.
    if (!aNewTowar_.is_array() && (p_query() > 1 || empty)) {
        Value why;
        if (empty)
            why =
                lines({has_filter ? "Nie wprowadzono przedmioto`w obrotu dla nal`ox`onego filtra !"
                                  : "Nie wprowadzono jeszcze przedmioto`w obrotu !"});
        if (!tk::decyzja(true, Value("Czy dodac` nowa` pozycje` ?"), 0, 0, why)) {
            // Refusing over a filled list simply returns to it. An empty list has nothing to
            // return to, so either the filter is cancelled or the list ends as with Esc.
            if (!empty) return Next::Loop;
            // Cancelled is what the operator chose; the operator's own warehouses and a fiscal
            // device's warehouse (and the run's positive-stock switch) keep limiting the list.
            if (!czy_set_ && has_filter && w_.filter_text() != goods::filter_of_limits() &&
                tk::decyzja(true, Value("Czy anulowac` filtr ?"))) {
                w_.set_filter("");
                // The scope is lifted with order 4 active, then the list goes back to the order it
                // was shown in.
                const int order = w_.order_number();
                w_.set_order(4);
                db::db_set_scope(w_, 255, Value());
                w_.set_order(order);
                tk::frame_top_text(0, 0, "     ", term::k_set_kolor(0, Value(32), 11), 0,
                                   term::maxcol());
                // Both filter settings are reset before zrob_filtr runs, so that the cancelled
                // choice does not come back with the new filter.
                memvar::assign("filt_o_mag", Value("wszystkie"));
                memvar::assign("filt_o_st", Value(1));
                zrob_filtr(false, Value(), false);
                b_->go_top();
                redraw_all();
                return Next::Loop;
            }
            key_ = K_ESC;
            return Next::End;
        }
    }
    if (suite::blokada_kom(1) || !suite::spr_upraw("0411", "f", "Dopisywanie towaru"))
        return Next::Loop;
    std::string typ;
    if (aNewTowar_.is_array()) {
        const Array& req = aNewTowar_.arr();
        // The type comes from the first and fourth elements of the request. A shorter array is
        // allowed: with three elements the fourth is passed as an empty text.
        typ = exchange::kl_grupa(req.size() >= 1 ? req[0].as_str() : "",
                                 req.size() >= 4 ? req[3].as_str() : "");
    } else {
        typ = wyb_grupe(memvar::text("symb_grupy"), a_.czy_usl);
    }
    memvar::assign("symb_grupy", Value(typ));
    // An empty type means that none was chosen, and no card is opened.
    if (typ.empty()) return Next::Loop;
    ChangeMaterArgs c = card_args();
    c.aNewTowar = ooojest_ ? Value() : aNewTowar_;
    // The pane is drawn behind the card when a lower window or the large list occupies its place.
    card(c, lower_wanted() || duze_okno(), true, [this](bool w) { added(w); });
    return Next::Loop;
}

// Works like add, but the card starts from the current record, and the type chooser proposes that
// record's group.
void GoodsList::copy() {
    memvar::assign("symb_grupy", Value(db::field_text(w_, "grupa")));
    if (p_query() > 1 &&
        !tk::decyzja(true, Value("Czy utworzyc` nowa` pozycje` na podstawie biex`a`cej ?")))
        return;
    if (suite::blokada(1)) return;
    const std::string typ = wyb_grupe(memvar::text("symb_grupy"), a_.czy_usl);
    memvar::assign("symb_grupy", Value(typ));
    if (typ.empty()) return;
    ChangeMaterArgs c = card_args();
    c.lOld2New = Value(true);
    c.aNewTowar = ooojest_ ? Value() : aNewTowar_;
    // Takes the opposite of WyswIlCeny: false there gives true here. When WyswIlCeny is not
    // logical, the card's default stays.
    if (a_.WyswIlCeny.is_log()) c.lZerCenySp = Value(!a_.WyswIlCeny.log());
    card(c, lower_wanted() || duze_okno(), true, [this](bool w) { added(w); });
}

void GoodsList::edit() {
    if (suite::blokada_kom(1) || !suite::spr_upraw("041", "f", "Edycja towaru")) return;
    if (p_query() > 1 && !tk::decyzja(true, Value("Czy dokonac` edycji pozycji ?"))) return;
    // Taken before the card opens, because an edit can change the fields of the key and so move
    // the record within the order.
    const Value old_key = current_key_value();
    ChangeMaterArgs c = card_args();
    c.edycja_mat = true;
    card(c, duze_okno(), true, [](bool) {});
    tk::after(*b_, old_key);
}

void GoodsList::remove() {
    if (suite::blokada(3)) return;
    // Asked whatever p_query says, unlike the questions before adding and editing.
    if (!tk::decyzja(false, Value("Czy skasowac` pozycje` ?"))) return;
    const bool deleted = del_mater(a_.czy_fk);
    db::areas().select_area(w_.number());
    if (!deleted) return;
    // The record under the cursor is gone, so the list starts again from the top.
    b_->go_top();
    redraw_all();
    if (p_query() > 2) tk::kom3(Value("Przedmiot obrotu zostal` usunie`ty !"), 0, 0, 3);
}

void GoodsList::other_warehouse() {
    if (suite::blokada(1)) return;
    // Any filter refuses the operation, including one that only carries the operator's standing
    // limits.
    if (!w_.filter_text().empty()) {
        tk::kom3(lines({"Zal`ox`ony filter na bazie towarowej.", "Operacja niedoste`pna !"}), 0, 0,
                 3);
        return;
    }
    if (!tk::decyzja(true, Value("Czy utworzyc` pozycje` dla nowego magazynu ?"))) return;
    memvar::assign("symb_grupy", Value(db::field_text(w_, "grupa")));
    ChangeMaterArgs c = card_args();
    c.bylo_f6 = true;
    // The warehouse fixed by the caller is removed from the arguments, since this card is meant
    // for a different one.
    c.set_nr_mag.reset();
    if (a_.WyswIlCeny.is_log()) c.lZerCenySp = Value(!a_.WyswIlCeny.log());
    card(c, true, false, [this](bool written) {
        if (written)
            tk::after(*b_);
        else
            refresh_current();
    });
}

void GoodsList::short_code() {
    if (suite::blokada(1)) return;
    // The short code is part of index keys, so the old key must be read before zmien_skrot changes
    // it.
    const Value old_key = current_key_value();
    zmien_skrot(a_.dodgrupy, a_.czy_fk);
    db::areas().select_area(w_.number());
    tk::after(*b_, old_key);
}

// ---- Stock, windows and searches -------------------------------------------------------------

void GoodsList::analytic_window() {
    const bool ceny = memvar::log("sp_ceny");
    // The help line follows the mode: the picker is offered only the remarks key, and Del is named
    // only in the maintenance list with sp_ceny off.
    if (edycja())
        tk::statline(ceny ? "F4-Pokax` uwagi,F3-ostatni dokument zakupu i dostawca,Esc/Enter-Koniec"
                          : "F4-Pokax` uwagi,Del-Kasuj zerowa` analityke`,F3-ostatni dokument "
                            "zakupu i dostawca,Esc/Enter-Koniec");
    else
        tk::statline("F4-Pokax` uwagi,Esc/Enter-Koniec");
    stock::pisz_magaz(db::field_text(w_, "material"), "edycja", a_.WyswIlCeny);
    // The stock window works with other tables, so the list's own area is selected again before
    // the row is redrawn.
    db::areas().select_area(w_.number());
    tk::statline(-1);
    refresh_current();
}

void GoodsList::zero_analytics() {
    if (!tk::decyzja(false, Value("Przeprowadzic` usuwanie ?"), 0, 0,
                     lines({"Usuwanie zerowych rekordo`w analitycznych",
                            "Usunie`te analityki nie be`da` brane pod uwage`",
                            "do obroto`w w wydrukach raporto`w i karty magazynowej !"})))
        return;
    stock::kas_zerowe(db::field_text(w_, "material"),
                      static_cast<int>(db::field_num(w_, "magazyn")));
    db::areas().select_area(w_.number());
    // All rows are redrawn, not just the current one, since the removal may change more than this
    // row shows.
    redraw_all();
}

// Keeps at most one lower window wanted. With packaging wanted, Ctrl+T turns linked goods on and
// packaging off; a second Ctrl+T leaves none.
void GoodsList::lower_switch(int i) {
    // The large list is covering a lower window that is still wanted. The key then brings it back
    // instead of switching it off: shown_ becomes false while wish_ stays true, and the large list
    // ends below.
    if (duze_okno() && innydol_ && wish_[i]) {
        shown_[i] = !wish_[i];
    } else {
        wish_[i] = !wish_[i];
        innydol_ = false;
    }
    if (wish_[i]) {
        for (int j = 0; j < kLowerCount; ++j)
            if (j != i) wish_[j] = false;
        duze_okno() = false;
    }
}

void GoodsList::first_of_type(char letter) {
    // The pending movement is finished before the seek; otherwise the browse would carry it out
    // afterwards and leave the card found.
    b_->go_top();
    tk::dbstabilize(*b_);
    db::areas().select_area(w_.number());
    w_.seek(Value(text::_pl(scope_.type_key(std::string(1, letter)))));
    // The seek can miss when there is no card of this type, so the position is settled before
    // drawing.
    settle();
    redraw_all();
}

// Moves between columns and switches the index order to suit the new column. False means that the
// cursor is already at the edge and nothing was changed.
bool GoodsList::pan() {
    const int k = key_;
    const int pos = b_->col_pos();
    const int count = b_->col_count();
    if ((k == K_RIGHT || k == K_END) && pos >= count) return false;
    // Column 2 is the leftmost the cursor may reach, which is why Home below goes to the start and
    // then one step right.
    if ((k == K_LEFT || k == K_HOME) && pos <= 2) return false;
    // The typed text belongs to the order being left and would be sought in a different key.
    szukanie_.clear();
    const Value old_key = current_key_value();
    if (k == K_RIGHT) tk::wprawo(*b_);
    if (k == K_LEFT) tk::wlewo(*b_);
    if (k == K_HOME) {
        tk::dopoczatku(*b_);
        tk::wprawo(*b_);
    }
    if (k == K_END) tk::dokonca(*b_);
    const int c = b_->col_pos();
    const int fr = b_->freeze();
    // With one frozen column and ten columns in a list that is not fiscal, columns 2 to 6 give
    // orders 1, 2, 5, 3 and 9, column 9 gives 12 and column 10 gives 8; columns 7 and 8 keep the
    // order. The fiscal test comes first, so column 2 gives 12 there.
    int order = 0;
    if ((a_.fiskal && c == 2) || (!a_.fiskal && c == count - 1))
        order = 12;
    else if (c == fr + 1)
        order = 1;
    else if (c == fr + 2)
        order = 2;
    else if (c == fr + 3)
        order = 5;
    else if (c == fr + 4)
        order = 3;
    else if (c == fr + 5)
        order = 9;
    else if (c == count)
        order = 8;
    // Zero means that the column has no order of its own, and the current one stays.
    if (order) w_.set_order(order);
    settle();
    tk::after(*b_, old_key);
    return true;
}

void GoodsList::linear_search() {
    static const std::pair<const char*, const char*> kCols[] = {
        {"material", " Skro`t "},   {"nazwa_mat", " Nazwa "},
        {"plu", " PLU "},           {"nazwa_fis", " Nazwa fiskalna "},
        {"jm", " J.m. (nr wewn.)"}, {"uwagi", " Uwagi "},
        {"waluta", " Waluta "}};
    Value blocks = Value::array(), heads = Value::array();
    // The blocks run after add has returned, so each keeps its own copy of the field name and a
    // pointer to the list's table.
    db::WorkArea* w = &w_;
    const auto add = [&](const char* field, const char* head) {
        const std::string f = field;
        blocks.arr().push_back(
            Value(expr::make_block([w, f](std::span<Value>) { return db::field_value(*w, f); })));
        heads.arr().push_back(Value(head));
    };
    for (const auto& [f, h] : kCols) add(f, h);
    // Searches the classification in use, which is the opposite of the code that pokazsww edits.
    if (platform::suite::classified_by_pkwiu())
        add("pkwiu", " PKWiU ");
    else
        add("sww", " SWW ");
    add("kodpaskowy", " Kod kreskowy ");
    // The prefix hands the search the part of the key common to the listed cards. The list is
    // redrawn only when the search answers true.
    if (tk::szuk_lin(blocks, heads, scope_.prefix())) {
        db::areas().select_area(w_.number());
        redraw_all();
    }
}

void GoodsList::reservation() {
    // The question is put only at rights level 3 or higher with p_query above 1; in other cases
    // the routine opens at once.
    if (p_query() > 1 && suite::pikuprawn() >= 3 &&
        !tk::decyzja(true, Value("Chcesz zmienic` rezerwacje` zamo`wien` dla towaru ?")))
        return;
    orders::ed_blok_zam();
}

void GoodsList::minimum_prices() {
    // The question comes before the check of rights, and the prices are calculated only if both
    // agree.
    if (tk::decyzja(true, Value("Chcesz wyliczyc` cene` minimalna` dla wszystkich towaro`w?")) &&
        suite::spr_upraw("0413", "f", text::_p("Wyliczanie ceny minimalnej wszystkich towaro`w")))
        oblcminall();
}

// A key typed into the search is answered at once: the search is made and drawn first, and only
// then does the scanner's reader look whether the key began a scan. The keys it reads after the
// first go back to the keyboard when they form no code; a code replaces the search made.
void GoodsList::scan_or_search() {
    const bool ceny = memvar::log("sp_ceny");
    const int cz_kres = static_cast<int>(memvar::num("sp_cz_kres", 0));
    czy_kod_ = false;
    // A scan is considered only for a printable key, with sp_ceny off and sp_cz_kres 1 or 3.
    // Backspace and F10 just change the search text.
    const bool scanner = !ceny && (cz_kres == 1 || cz_kres == 3) && key_ >= 32 && key_ <= 255;
    // Kept because the first character of a scan is added to the text before it is known to be
    // one. With "AB" typed and a code starting with 5, the search briefly holds "AB5" and then
    // returns to "AB".
    const std::string before = szukanie_;
    // With a scanner possible, waiting keys are not read ahead, since they may be the rest of the
    // code that kod_z_czyt has to collect.
    typed_search(!scanner);
    if (!scanner) return;
    // Set only after typed_search, which clears this text at its start.
    text_cz_kres_ = std::string(1, static_cast<char>(key_));
    tk::dbstabilize(*b_);
    db::areas().select_area(w_.number());
    stable_pass();  // the not-found note waits: the key may begin a scan
    czy_kod_ = kod_z_czyt(text_cz_kres_);
    if (!czy_kod_) {
        text_cz_kres_.clear();
        return;
    }
    szukanie_ = before;
    znaleziony_ = szukaj_kod(text_cz_kres_, !a_.rek_pocz.has_value());
    db::areas().select_area(w_.number());
    // In the picker a found code counts as a choice: dispatch sees key_ turned into Enter and ends
    // the list. In the maintenance list the cursor just moves to the card.
    if (znaleziony_ && tryb_ == "wybor") {
        push_key(K_ENTER);
        key_ = K_ENTER;
        return;
    }
    settle();
    tk::ustaw_eof(*b_, tow_kolory());
}

// The search text takes the key, and, when `ahead`, every key already waiting on the keyboard
// (keys typed ahead make one search), without waiting for more.
void GoodsList::typed_search(bool ahead) {
    text_cz_kres_.clear();
    if (key_ == K_F10) {
        szukanie_.clear();
    } else if (key_ == K_BS) {
        // Backspace on an empty text changes nothing, but the search below still runs.
        if (!szukanie_.empty()) szukanie_.pop_back();
    } else {
        szukanie_ += static_cast<char>(key_);
        // nextkey only looks and inkey takes, so a key outside the character range ends the loop
        // and stays in the buffer. With "b", "c" and Enter waiting, the text gains "bc" and Enter
        // is handled as the next key.
        for (int next; ahead && (next = term::nextkey()) >= 32 && next <= 255;)
            szukanie_ += static_cast<char>(term::inkey());
    }
    // Read before go_top, which moves to another card, perhaps of another type; order 1 searches
    // within the type the cursor stood on.
    const std::string aktual_gr = db::field_text(w_, "grupa");
    b_->go_top();
    tk::dbstabilize(*b_);
    db::areas().select_area(w_.number());
    const std::string& prefix = scope_.prefix();
    const bool unik = memvar::log("p_unik_plu");
    const int plu_width = db::field_width(w_, "plu");
    std::string k;
    const int order = w_.order_number();
    // Each order has its own key layout, and the text must be shaped to match it or the seek finds
    // nothing. An empty text leaves just the leading part, which leads to the first card.
    switch (order) {
        case 1:
            k = scope_.type_key(aktual_gr, szukanie_);
            break;
        case 5:
            // The text is set to the right in three places, so "7" is sought as "  7".
            k = prefix + (szukanie_.empty() ? "" : padl(alltrim(szukanie_), 3));
            break;
        case 7:
            if (unik) {
                // The first three characters form one part of the key and the rest the PLU, set to
                // the right. With a PLU width of 5, "10125" is sought as "101" followed by "
                // 25".
                k = prefix;
                if (!szukanie_.empty()) k += rtrim(szukanie_.substr(0, 3));
                if (szukanie_.size() > 3) k += padl(alltrim(szukanie_.substr(3)), plu_width);
            } else {
                // Without p_unik_plu three blanks take the place of that first part, and the whole
                // text is the PLU.
                k = prefix + "   " + (szukanie_.empty() ? "" : padl(alltrim(szukanie_), plu_width));
            }
            break;
        case 8:
            // The code is not padded, so its beginning is enough to find a card. The three blanks
            // are again needed only without p_unik_plu.
            k = prefix + (unik ? "" : "   ") + szukanie_;
            break;
        case 12:
            // Padding makes this a search for a whole number: "12" does not stop at 123.
            k = prefix + (szukanie_.empty() ? "" : padl(alltrim(szukanie_), plu_width));
            break;
        default:
            // The text follows the prefix as typed, so each further character narrows the search.
            k = prefix + szukanie_;
            break;
    }
    // Every key of the goods cards is in collation form, the barcode order's too: a barcode
    // with letters is found only when sought in that form.
    znaleziony_ = w_.seek(Value(text::_pl(k)));
    // The seek can come to rest on a record that is not one of the listed cards. That counts as
    // not found, and settle brings the position back before the list is drawn.
    if (!w_.eof() && !scope_.on_card()) {
        znaleziony_ = false;
        settle();
    }
    tk::ustaw_eof(*b_, tow_kolory());
}

}  // namespace goods::detail
