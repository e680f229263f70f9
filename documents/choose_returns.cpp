/*
 * Creates follow-up return documents for the chain elements of a corrected document, and handles
 * the lump-sum rate of a goods card. The returns side filters the chain with one shared test and
 * hands each passing element to drukru, with the memory variables _wtorny_pr and KontrWtor set
 * around the call. The rate side translates a rate code into a percent, or asks the operator for a
 * missing rate and stores it in the current stan_mag record. The registrars at the end make the
 * two rate routines callable by name.
 */
#include "documents/choose_returns.h"

#include <string>

#include "documents/editors.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/startup.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {
namespace {

// Positions count from 1, so the size test must come first to cover at(6). With class_too a
// missing or non-numeric class reads as -1 and is refused: classes 0, 1 and 2 pass, 3 does not.
bool eligible(const Value& e, bool class_too) {
    if (!e.is_array() || e.arr().size() < 6) return false;
    if (alltrim(e.at(5).as_str()).empty() || e.at(4).as_num() == 3) return false;
    if (!class_too) return true;
    const double k = e.at(6).as_num(-1);
    return k >= 0 && k <= 2;
}

}  // namespace

bool wtorne_zwroty(const Value& aWtorne, const Value& codnosnik) {
    // Both values are copied before anything is assigned. A variable that does not hold text is
    // remembered as an empty Value.
    const Value* pr = memvar::find("_wtorny_pr");
    const Value* kw = memvar::find("KontrWtor");
    const Value saved_pr = pr && pr->is_char() ? *pr : Value();
    const Value saved_kw = kw && kw->is_char() ? *kw : Value();
    memvar::PrivateScope scope;
    // Only a missing variable is declared here. One that already exists is the caller's own and is
    // overwritten in the loop, hence the restore at the end.
    if (!kw) scope.declare("KontrWtor");
    if (!pr) scope.declare("_wtorny_pr");
    const std::string line23 = term::savescreen(23, 0, 23, 79);
    bool any = false;
    if (aWtorne.is_array())
        for (const Value& e : aWtorne.arr())
            if (eligible(e, false)) any = true;
    if (any) {
        if (memvar::num("p_query") > 1)
            tk::kom3(Value::array({Value("Zostana` utworzone dokumenty korekty"),
                                   Value("do wybranych dokumento`w wto`rnych.")}),
                     0, 0, 3);
        tk::WindowGuard note(tk::kom4(Value("tworzenie wto`rnych zwroto`w ...")));
        // The total uses the same test as the loop below, so the progress count ends exactly at
        // ile.
        double ile = 0, licznik = 0;
        for (const Value& e : aWtorne.arr())
            if (eligible(e, true)) ++ile;
        tk::WindowGuard bar(tk::initprogres());
        for (const Value& e : aWtorne.arr()) {
            if (!eligible(e, true)) continue;
            tk::goprogres(++licznik, ile);
            tk::daj_wzorzec(Value(), e.at(2));
            memvar::assign("_wtorny_pr", e.at(5));
            memvar::assign("KontrWtor", e.at(3));
            const Value* osoba = memvar::find("_osoba_pr");
            // A fresh copy for each element, so that a change drukru might make to its argument
            // cannot carry over to the next return.
            Value odn = codnosnik;
            documents::above::drukru(odn, e.at(5), osoba ? *osoba : Value(""), Value(), Value(),
                                     e.at(3), Value(), Value(true), Value());
        }
    }
    // The progress and note windows have closed with the block above, so the saved line goes back
    // last.
    term::restscreen(23, 0, 23, 79, line23);
    if (memvar::find("_wtorny_pr")) memvar::assign("_wtorny_pr", saved_pr);
    if (memvar::find("KontrWtor")) memvar::assign("KontrWtor", saved_kw);
    return true;
}

// Code 0 is looked up as 0.1 and code 0.1 as 0; another code, say 5.5, goes to ry_staw unchanged.
Value ry_staw1(double pole, [[maybe_unused]] double year) {
    double id = pole;
    if (pole == 0)
        id = 0.1;
    else if (pole == 0.1)
        id = 0;
    // The rate table holds the rates in force; the year does not choose among them.
    return suite::ry_staw(id);
}

// Works on the record stan_mag stands on, so the caller must position it first. Nothing happens
// when the table is not open, lacks the field ryczalt, or the card already has a non-zero rate.
void podaj_rycz() {
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return;
    const int fr = s->field_index("ryczalt");
    if (fr < 0) return;
    Value kol = term::k_set_zestaw(Value(38));
    if (s->get(fr).as_num() == 0) {
        memvar::PrivateScope scope;
        // _stawka is what gets written to the card; proc_rycz only backs the input field. The
        // blocks below find _stawka by name and pass it by reference, so ok_rycz can set it.
        Value& stawka = scope.declare("_stawka", s->get(fr));
        scope.declare("proc_rycz", Value(0.0, 4, 1));
        const int x = 10, y = 9;
        int fm = s->field_index("material");
        const std::string mat = fm < 0 ? std::string() : alltrim(s->get(fm).as_str());
        {
            tk::WindowGuard okno(
                tk::_rozwin(-2, x, y, x + 4, 80 - y, "Stawka ryczal`tu", Value(38)));
            term::devpos(x + 2, y + 2);
            term::devout(text::_p("Dla towaru ") + "\"" + mat + "\" " +
                             text::_p("brak stawki ryczal`towej !"),
                         term::k_bold(Value(0), Value(38)));
            const std::string label = text::_p("Stawka ryczal`tu:");
            term::devpos(x + 3, y + 12);
            term::devout(label);
            tk::GetList list;
            // The field stands one column after the label.
            auto g = tk::Get::memvar(x + 3, term::col() + 1, "proc_rycz", "99.9");
            g->valid_block(Value(expr::compile_block("{|| ok_rycz( @_stawka, .f., .t. )}")));
            list.push_back(g);
            Value old_f2 =
                term::setkey(-1, Value(expr::compile_block("{|| ok_rycz( @_stawka, .f., .f. ) }")));
            tk::statline("F2-Stawki ryczal`tu,Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
            tk::myread(list, Value(), {-1});
            tk::statline(-1);
            // The F2 block names _stawka, which exists only within this scope, so the key is
            // released before the scope ends.
            term::setkey(-1, Value());
            (void)old_f2;
        }
        // Leaving with Esc (27) keeps the card as it was.
        if (term::lastkey() != 27) {
            // The lock and unlock calls name no table, so the card's work area has to be the
            // selected one. If the lock is not obtained, nothing is written.
            db::AreaGuard g(s->number());
            if (db::_rec_lock()) {
                s->put(fr, stawka);
                db::put_field(*s, "imp_status", Value(db::get_import(false), 2, 0));
                db::put_field(*s, "stat_kwar", Value(""));
                // Flushed while the lock is still held, so the three fields reach the table before
                // others can lock the record.
                s->table().flush_record();
                db::_db_unlock(1);
            }
        }
    }
    term::k_set_zestaw(kol);
}

namespace {

const expr::Registrar reg_ry_staw1("RY_STAW1", [](expr::Args& a) {
    return ry_staw1(a[0].as_num(), a[1].as_num());
});
const expr::Registrar reg_podaj_rycz("PODAJ_RYCZ", [](expr::Args&) {
    podaj_rycz();
    return Value();
});

}  // namespace
}  // namespace documents
