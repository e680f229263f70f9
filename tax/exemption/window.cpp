// SHPRZZWOL: the one window over the register of VAT-exemption reasons. In choose mode it gives
// the caller the key of the reason the operator picks and counts the use in the reason's
// uzyta; in maintenance mode Enter edits and nothing is chosen. Both modes add, edit and
// delete reasons.
//
// The window leaves the register as it found it: opened and closed here when it was not open,
// otherwise its position and order put back; the caller's work area, record and order come
// back on every way out. Deleted reasons are never listed. The blank reason (six blanks, no
// reason) is appended when missing, so the list is never empty in normal use.
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/fs/raport.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "tax/exemption/exemption.h"
#include "tax/exemption/exemption_internal.h"
#include "tax/tax.h"

using namespace platform;
using namespace platform::term;

namespace tax {

namespace {

constexpr const char* kBlankKey = "      ";

std::string key_of(db::WorkArea& w) {
    return w.eof() ? std::string(kBlankKey) : padr(db::field_text(w, "prz_zwol"), 6);
}

// The blank reason: appended (all fields empty) when the register has none.
void ensure_blank_reason(db::WorkArea& w) {
    if (w.seek(Value(kBlankKey)) && key_of(w) == kBlankKey) return;
    if (db::_appe_blan()) db::_db_unlock(0);
}

void add_reason(db::WorkArea& w, tk::TBrowse& b, bool& leave) {
    const bool empty = w.eof();
    if (p_query() > 1 || empty) {
        Value line;
        if (empty) line = Value("Rejestr przyczyn zwolnienia jest pusty !");
        if (!tk::decyzja(true, Value("Czy dodac` nowa` przyczyne` ?"), 0, 0, line)) {
            leave = empty;
            return;
        }
    }
    if (ed_prz_zwol(true)) {
        tk::after(b);
    } else if (w.eof()) {
        leave = true;
    }
}

void edit_reason(db::WorkArea& w, tk::TBrowse& b) {
    if (p_query() > 1 && !tk::decyzja(true, Value("Chcesz przeedytowac` przyczyne` zwolnienia ?")))
        return;
    if (w.eof()) return;
    if (alltrim(key_of(w)).empty()) {
        tk::kom3(Value("Nie mox`na edytowac` \"pustej\" przyczyny zwolnienia!"), 0, 0, 4);
        return;
    }
    if (ed_prz_zwol(false)) b.refresh_current();
}

void delete_reason(db::WorkArea& w, tk::TBrowse& b) {
    if (p_query() > 1 && !tk::decyzja(false, Value("Czy usuna`c` wybrana` przyczyne` zwolnienia?")))
        return;
    if (w.eof() || !db::semaf_t(true)) return;
    if (!db::_rec_lock()) {
        db::semaf_f();
        return;
    }
    const bool deleted = ok_del_prz();
    if (deleted) {
        fs::raport(6017, "Przyczyna zwolnienia nr: " + alltrim(key_of(w)));
        w.delete_record();
        if (p_query() > 2) tk::kom3(Value("Przyczyna zwolnienia zostal`a usunie`ta!"), 0, 0, 3);
    }
    // Released on the deleted record before the browse moves off it.
    db::_db_unlock(0);
    db::semaf_f();
    if (deleted) tk::after(b);
}

// The choice: the key goes to the caller; the use is counted when the reason's semaphore and
// lock are obtained, and the choice stands either way.
void choose_reason(db::WorkArea& w, Value& odn) {
    odn = Value(key_of(w));
    if (db::field_num(w, "uzyta") >= 999 || !db::semaf_t(true)) return;
    if (db::_rec_lock()) {
        db::put_field(w, "uzyta", Value(db::field_num(w, "uzyta") + 1));
        db::_db_unlock(0);
    }
    db::semaf_f();
}

bool run_window(bool wybor, Value& odn, const std::string& title) {
    // The window shows the reason's key on the caller's pattern row: the caller's again after.
    const tk::PatternRowGuard caller_row;
    db::WorkArea& w = *reasons();
    tk::WindowGuard whole(tk::_rozwin(2, 0, 0, 22, 79, title, Value(32)));
    tk::_rozwin(1, 2, 1, 13, 78, {}, Value(35));
    tk::_rozwin(1, 14, 1, 21, 78, {}, Value(38));
    auto b = tk::tbrowsedb(3, 2, 12, 77);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->add_column(tk::tbcolumnnew("Przyczyna zwolnienia", expr::make_block([](std::span<Value>) {
                                      return Value(padr(wysw_przepis(), 75));
                                  })));
    tk::StatlineGuard line(
        wybor ? "Enter/Ctrl+W-Wybo`r przyczyny zwolnienia,Ins-Dodanie przyczyny zwolnienia,"
                "F4-Edycja przyczyny zwolnienia,Del-Usuwanie przyczyny zwolnienia, "
                "Esc-zaniechanie wyboru"
              : "Ins-Dodanie przyczyny zwolnienia,F4/Enter-Edycja przyczyny zwolnienia,"
                "Del-Usuwanie przyczyny zwolnienia,Ctrl+W/Esc-Wyjs`cie");

    ensure_blank_reason(w);
    if (!wybor || !w.seek(Value(padr(odn.as_str(), 6)))) w.go_top();
    b->refresh_all();

    bool shown = false;
    uint32_t shown_rec = 0;
    for (;;) {
        db::areas().select_area(w.number());
        const bool stable = tk::dbstabilize(*b);
        if (stable && (!shown || w.recno() != shown_rec)) {
            shown = true;
            shown_rec = w.recno();
            dispbegin();
            b->refresh_all();
            b->force_stable();
            dispend();
        }
        tk::daj_wzorzec(Value(key_of(w)), Value("Przyczyna zwolnienie nr:"));
        wysw_opisy();
        wysw_dane();
        int k;
        if (w.eof() && stable) {
            k = K_INS;
        } else {
            k = e_inkey(0);
            if (tk::ifdelfresh(*b)) continue;
        }
        if (tk::obs_obiekt(k, *b)) continue;
        bool leave = false;
        if (k == K_INS) {
            add_reason(w, *b, leave);
        } else if (k == K_F4 || (k == K_ENTER && !wybor)) {
            edit_reason(w, *b);
        } else if (k == K_DEL) {
            delete_reason(w, *b);
        } else if (k == K_RIGHT) {
            b->right();
        } else if (k == K_LEFT) {
            b->left();
        } else if (k == K_END) {
            b->pan_end();
        } else if (k == K_HOME) {
            b->pan_home();
        } else if (!wybor && (k == K_ESC || k == K_CTRL_W || tk::k_close(k))) {
            leave = true;
        } else if (wybor && k == K_ESC) {
            leave = true;
        } else if (wybor && (k == K_CTRL_W || k == K_ENTER || tk::k_close(k))) {
            if (w.eof()) continue;
            choose_reason(w, odn);
            return true;
        }
        if (leave) return false;
    }
}

}  // namespace

bool shprzzwol(bool wybor, Value& odn, const Value& dokument, const Value& numer,
               const Value& data) {
    tk::ColourSetGuard colours{Value(35)};
    const int caller_area = db::areas().current_area();
    db::WorkArea* caller = db::areas().current();
    const int caller_order = caller ? caller->order_number() : 0;
    const uint32_t caller_rec = caller ? caller->recno() : 0;

    const bool opened = !db::_test_open("PRZ_ZWOL");
    if (opened && !db::_open_set("PRZ_ZWOL", "S")) return false;
    bool result = false;
    {
        DeletedRecords hidden(true);
        Value state;
        db::zap_obszar(state, "PRZ_ZWOL", 1);
        std::string title = "Przegla`d przyczyn zwolnienia";
        if (wybor) {
            const std::string date = data.is_date() ? dtoc(data.date()) : std::string();
            title = "Wybo`r przyczyny zwolnienia dla dokumentu: " + alltrim(dokument.as_str()) +
                    " " + alltrim(numer.as_str()) + " " + date;
        }
        try {
            result = run_window(wybor, odn, title);
        } catch (...) {
            db::odtw_obszar(state);
            if (opened) db::_close_set("PRZ_ZWOL");
            throw;
        }
        db::odtw_obszar(state);
    }
    if (opened) db::_close_set("PRZ_ZWOL");
    db::areas().select_area(caller_area);
    if (caller && db::areas().current() == caller) {
        caller->set_order(caller_order);
        if (caller_rec) caller->go_to(caller_rec);
    }
    return result;
}

}  // namespace tax
