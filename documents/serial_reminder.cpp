/*
 * Counts the current branch's tasks in fakt_ser whose term has come and shows one message if there
 * are any. The pass runs over an index scope that ends at today's key, so later tasks and other
 * branches are not visited. The file set is opened and closed within the call, and the caller's
 * area, order and record are noted first and put back after the count. The result is true on every
 * path, so it does not tell whether anything was due.
 */
#include "documents/serial_reminder.h"

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace sales {

bool zad2wyk() {
    const Value* seryjne = memvar::find("sp_seryjne");
    if (!seryjne || !seryjne->as_log(false)) return true;
    db::WorkAreas& areas = db::areas();
    int area = areas.current_area();
    db::WorkArea* cur = areas.area(area);
    int order = cur ? cur->order_number() : 0;
    uint32_t rec = cur ? cur->recno() : 0;

    if (!db::_open_set("FAKT_SER", "S")) {
        tk::kom3(Value::array({Value("Baza zadan` cyklicznych nie zostal`a otwarta."),
                               Value("Program nie mo`gl` sprawdzic` czy sa`"),
                               Value("do wykonania jakies` zadania w bloku"),
                               Value("zadan` cyklicznych !")}),
                 0, 0, 4);
        return true;
    }
    db::WorkArea* w = areas.find("fakt_ser");
    const std::string zaklad = suite::zaklad();
    const Date dzis = today();
    int due = 0;
    if (w && w->set_order(1)) {
        areas.select_area(w->number());
        db::Order* o = w->order();
        // The key is the branch followed by the date as year, month and day, so text order is date
        // order within a branch. A blank date turns into spaces, sorts before 19160101 and stays
        // out of the scope.
        o->set_scope(0, Value(zaklad + dtos(make_date(1916, 1, 1))));
        o->set_scope(1, Value(zaklad + dtos(dzis)));
        long total = static_cast<long>(o->key_count());
        tk::WindowGuard note, bar;
        if (total > 5) {
            note.reset(tk::kom4(Value("sprawdzanie zadan` cyklicznych...")));
            bar.reset(tk::initprogres());
        }
        int fd = w->field_index("d_term"), fz = w->field_index("zazn");
        long n = 0;
        for (w->go_top(); !w->eof(); w->skip(1)) {
            if (total > 5) tk::goprogres(static_cast<double>(++n), static_cast<double>(total));
            Value term = w->get(fd);
            std::string zazn = w->get(fz).as_str();
            // A zazn that is blank or reads as zero counts the task: "0" does, "1" does not.
            if (term.is_date() && !term.date().empty() && term.date() <= dzis &&
                (alltrim(zazn).empty() || val(zazn) == 0))
                ++due;
        }
        o->set_scope(0, Value());
        o->set_scope(1, Value());
    }
    // Closed before the message, so the set is not held open while the operator reads; w must not
    // be used from here on.
    db::_close_set("FAKT_SER");
    if (due > 0)
        tk::kom3(Value::array({Value("W bloku fakturowania seryjnego znajduja` sie`"),
                               Value("zadania, kto`rych termin wykonania mina`l`"),
                               Value("w dniu dzisiejszym lub wczes`niej."),
                               Value("W celu wykoanania zadan` przejdz` do opcji:"),
                               Value("WPROWADZANIE/FAKTUROWANIE SERYJNE")}),
                 0, 0, 0);
    areas.select_area(area);
    // The caller's area may have had no table open; then selecting it is enough.
    if (db::WorkArea* back = areas.area(area)) {
        back->set_order(order);
        back->go_to(rec);
    }
    return true;
}

static const expr::Registrar reg_zad2wyk("ZAD2WYK", [](expr::Args&) { return Value(zad2wyk()); });

}  // namespace sales
