// Priorities of goods groups: a group's priority is its number, so moving a group to another
// priority, or closing the gaps between the numbers of a branch, is a series of renumberings,
// each one complete (or completed at the next start) on its own. A number is always free when
// a group takes it: the run of groups in the way moves up by one, highest first.
#include <string>

#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using namespace groups_detail;

namespace {

// Yes/no questions tied to the question level count as yes below level 2.
bool asked_yes(const std::string& question, const Value& note = {}) {
    if (memvar::num("p_query") <= 1) return true;
    return tk::decyzja(true, Value(question), 0, 0, note);
}

}  // namespace

// Zero passes, as renumbering starts from it. No upper limit is tested here; in the dialog the
// five-digit picture of the entry field sets it.
bool ok_priorytet(double priorytet) {
    if (priorytet < 0) {
        tk::kom3(Value("Priorytet nie mox`e byc` mniejszy od ZERA !"), 0, 0, 3);
        return false;
    }
    return true;
}

// Gives the group under the GRUPY cursor the number cNewPrior, first pushing up the groups in the
// way. Returns true as soon as one group was renumbered, even if a later step failed.
bool zm_prior(const std::string& cNewPrior) {
    db::WorkArea& g = need("ZM_PRIOR", "grupy");
    const Value row23 = tk::save_window(23, 0, 23, 79);
    db::SavedAreas saved;
    saved.save("GRUPY", 2);
    // Read before the seeks below move the cursor off the group.
    std::string moved = db::field_text(g, "grupa");
    bool zwrot = true, changed = false;
    {
        tk::WindowGuard note(tk::kom4(Value("zmiana prioryteto`w grup...")));
        tk::WindowGuard steps(tk::initdbase());
        const double first = val(cNewPrior);
        // When the wanted number is free nothing has to give way, and the last step alone does the
        // work.
        if (seek_group(g, cNewPrior)) {
            // The run of consecutive numbers from the new priority on.
            double end = first;
            // With groups 3, 4, 5 and 8 and the new number 3, the walk stops at 8 with end at 6,
            // the first free number after the run. It needs GRUPY in number order.
            for (; !g.eof() && val(db::field_text(g, "grupa")) == end; g.skip(1)) {
                tk::daj_wzorzec(Value(text::_p(db::field_text(g, "nazwa"))), Value("Grupa"));
                end += 1;
            }
            // In that example n runs 6, 5, 4, so 5 becomes 6, then 4 becomes 5, then 3 becomes 4.
            // Going upwards would run into numbers still taken. The loop ends once zwrot is false.
            for (double n = end; n >= first + 1 && zwrot; n -= 1) {
                const std::string from = group_number(n - 1);
                if (!seek_group(g, from)) continue;
                tk::godbase(end - n + 1, end - first);
                tk::daj_wzorzec(Value(text::_p(db::field_text(g, "nazwa"))), Value("Grupa"));
                // The group being moved may stand in the run itself. Moving 5 to 3 first makes it
                // 6, so its number must be followed for the last step to find it.
                const bool is_moved = from == moved;
                if (zm_grupy(Value(from), group_number(n), zwrot, !is_moved)) changed = true;
                if (zwrot && is_moved) moved = group_number(n);
            }
        }
        // After a failure the wanted number may still be taken, so the group is not moved to it.
        if (zwrot) {
            tk::godbase(1, 1);
            if (zm_grupy(Value(moved), cNewPrior, zwrot, false)) changed = true;
        }
    }
    saved.restore();
    tk::zwin(row23);
    return changed;
}

// Asks for a new number for the current group and hands it to zm_prior. Between semaf_t and
// semaf_f there is no return, so every way out of the loop reaches the release.
bool zm_gr_prior() {
    db::WorkArea& g = need("ZM_GR_PRIOR", "grupy");
    const std::string grupa = db::field_text(g, "grupa");
    Value priorytet(val(grupa), 5, 0);
    const Value colours = term::k_set_zestaw(Value(38.0));
    // Puts the caller's colours back on each return, including the two early ones.
    struct ColoursBack {
        Value c;
        ~ColoursBack() { term::k_set_zestaw(c); }
    } colours_back{colours};
    if (memvar::num("p_query") > 1 &&
        !tk::decyzja(true, Value("Chcesz zmienic` priorytet dla grupy ?")))
        return false;
    {
        db::AreaGuard sel(g.number());
        if (!db::semaf_t(true)) return false;
    }
    bool result = false;
    const std::string give_up = "Chcesz zrezygnowac` z ustawienia nowego priorytetu dla grupy ?";
    // Each pass opens the window anew, but the number typed stays, being declared outside the
    // loop.
    for (;;) {
        tk::WindowGuard window(
            tk::_rozwin(-2, 10, 10, 14, 70, "Wprowadz` nowy priorytet", Value(38.0)));
        term::devpos(12, 15);
        term::devout(text::_p("Grupa: "));
        term::devout(grupa, term::k_bold(Value(0.0), Value(38.0)));
        term::devpos(13, 15);
        term::devout(text::_p("Priorytet:"));
        tk::GetList gets{tk::Get::ref(13, 26, priorytet, "priorytet", "99999")};
        gets[0]->valid([&](tk::Get&) { return ok_priorytet(priorytet.as_num()); });
        tk::readmodal(gets);
        if (term::lastkey() == term::K_ESC) {
            // At question level 1 or below this counts as yes, so Esc leaves at once.
            if (asked_yes(give_up)) break;
            continue;
        }
        // The number is compared in its stored form, the one group_number produces.
        if (group_number(priorytet.as_num()) == grupa) {
            if (asked_yes(give_up, Value("Priorytet grupy nie zostal` zmieniony"))) break;
            continue;
        }
        if (asked_yes("Czy przypisac` grupie nowy priorytet ?")) {
            // The dialog is closed before zm_prior puts up its own windows. Answering no also ends
            // the loop, with false as the result.
            window.close();
            result = zm_prior(group_number(priorytet.as_num()));
        }
        break;
    }
    db::AreaGuard sel(g.number());
    db::semaf_f(true);
    return result;
}

// Closes the gaps from zero up: groups 0, 2 and 5 become 0, 1 and 2.
bool przen_prior() {
    if (!asked_yes("Chcesz przenumerowac` priorytety grup ?")) return false;
    db::WorkArea& g = need("PRZEN_PRIOR", "grupy");
    db::SavedAreas saved;
    saved.save("GRUPY", 2);
    // Both ends of the scope are set to the branch, so the key count and the seeks see its groups
    // alone. The former limits are kept for the end.
    const Value top = db::cmx_set_scope(g, 0, Value(branch_prefix()));
    const Value bottom = db::cmx_set_scope(g, 1, Value(branch_prefix()));
    const double count = static_cast<double>(db::cmx_key_count(g));
    bool changed = false, zwrot = true;
    {
        tk::WindowGuard note(tk::kom4(Value("przenumerowanie prioryteto`w grup...")));
        tk::WindowGuard steps(tk::initdbase());
        for (double n = 0; n < count && zwrot; n += 1) {
            tk::godbase(n + 1, count);
            const std::string number = group_number(n);
            // The inexact seek stops on the next higher group when the number is missing. An exact
            // hit already has its number; otherwise the group found moves down to n, which is free
            // because the seek just missed it.
            if (g.seek(Value(branch_prefix() + number), true)) continue;
            if (g.eof()) break;
            if (zm_grupy(Value(db::field_text(g, "grupa")), number, zwrot)) changed = true;
        }
    }
    // Reached after a failed step too, so the caller's scope comes back either way.
    db::cmx_set_scope(g, 0, top);
    db::cmx_set_scope(g, 1, bottom);
    saved.restore();
    return changed;
}

namespace {

const expr::Registrar reg_zm_gr_prior("ZM_GR_PRIOR",
                                      [](expr::Args&) { return Value(zm_gr_prior()); });
const expr::Registrar reg_ok_priorytet("OK_PRIORYTET", [](expr::Args& a) {
    return Value(ok_priorytet(a[0].as_num()));
});
const expr::Registrar reg_zm_prior("ZM_PRIOR",
                                   [](expr::Args& a) { return Value(zm_prior(a[0].as_str())); });
const expr::Registrar reg_przen_prior("PRZEN_PRIOR",
                                      [](expr::Args&) { return Value(przen_prior()); });

}  // namespace
}  // namespace goods
