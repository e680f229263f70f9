// Membership of single goods items in groups: the goods form's check that adds the typed or
// marked goods to the current group, the one-group rule (sp_gr_unik), the group offered to a
// new goods card (sp_prz_gru), the window of a goods item's groups, and the clean-up when a
// goods code loses its last card.
//
// A membership names the goods code only and serves every card of the code. A goods item is
// never added twice to one group. The memberships of a code are deleted all or none, and only
// with its last card.
#include <algorithm>
#include <string>
#include <vector>

#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using namespace groups_detail;

namespace {

// wyb_1grupy stops its walk at this many lines, so groups of a goods item beyond it are neither
// listed nor offered.
constexpr size_t kMaxGroups = 200;

// The two refusal lines naming the group a goods item is in.
Value refusal_lines(const std::string& code, const std::string& group_name) {
    return Value::array(
        {Value("Towar o skro`cie \"" + alltrim(text::_p(code)) + "\""),
         Value("znajduje sie` jux` w grupie \"" + alltrim(text::_p(group_name)) + "\" !")});
}

// The name of a group of the branch ("" when it has no record); GRUPY in its order 2.
std::string group_name(db::WorkArea& g, const std::string& number) {
    return seek_group(g, number) ? db::field_text(g, "nazwa") : std::string();
}

// The first membership's group number of a goods code ("" for none); MATGRUPY in order 2.
std::string first_group(db::WorkArea& m, const std::string& code) {
    std::string grupa;
    // Order 2 runs by group number within the code, so stopping at the first call gives the
    // smallest number, the group of highest priority.
    for_each_membership(m, code, [&] {
        grupa = db::field_text(m, "grupa");
        return false;
    });
    return grupa;
}

// Whether the goods code is a member of the group (MATGRUPY in its order 2).
bool is_member(db::WorkArea& m, const std::string& code, const std::string& grupa) {
    // This is the full key, with the group number directly behind the code. The code must
    // therefore have its full field width; a trimmed one would shift the number and the membership
    // would be missed.
    return m.seek(Value(branch_prefix() + text::_pl(code) + grupa));
}

// The group tables by goods for a test of the card under the STAN_MAG cursor; their orders and
// records come back at the end.
struct ByGoods {
    db::WorkArea& g;
    db::WorkArea& m;
    db::WorkArea& s;
    // Members are initialised in the order they are declared, so these guards must stay below the
    // references they use. They note order and record before the constructor body switches to
    // order 2, and undo it when the object goes. STAN_MAG has no guard because it is only read.
    db::KeepArea keep_m{&m, db::KeepArea::kOrderRecord};
    db::KeepArea keep_g{&g, db::KeepArea::kOrderRecord};
    explicit ByGoods(const char* routine)
        : g(need(routine, "grupy")), m(need(routine, "matgrupy")), s(need(routine, "stan_mag")) {
        m.set_order(2);
        g.set_order(2);
    }
};

}  // namespace

// There is no test for an existing membership here; the callers make it first with czy_wpisany or
// is_member. False means that no record could be appended and nothing was written.
bool append_membership(const std::string& grupa, const std::string& material) {
    db::WorkArea& m = need("MATGRUPY", "matgrupy");
    // The append and unlock calls name no table, so MATGRUPY has to be the selected area while
    // they run.
    db::AreaGuard sel(m.number());
    if (!db::_appe_blan()) return false;
    db::put_field(m, "przeds", Value(suite::przeds()));
    db::put_field(m, "zaklad", Value(suite::zaklad()));
    db::put_field(m, "grupa", Value(grupa));
    db::put_field(m, "material", Value(material));
    // The unlock comes after all four fields are filled, so the record is not released half
    // written.
    db::_db_unlock(1);
    return true;
}

// True means that the card may not join. Membership of the asked group refuses whatever sp_gr_unik
// says. After that, 3 or more allows further groups, 1 refuses a code that has another group, and
// a remaining value such as 2 leaves it to the operator.
bool czy_wpisany(bool czy_kom, const Value& nr_grupy) {
    ByGoods t("CZY_WPISANY");
    db::WorkArea &g = t.g, &m = t.m, &s = t.s;
    // The name and number are taken from the current GRUPY record now, because group_name moves
    // that cursor to other groups further down.
    const std::string filled = db::field_text(g, "nazwa");
    const std::string grupa = nr_grupy.is_char() ? nr_grupy.str() : db::field_text(g, "grupa");
    const std::string code = db::field_text(s, "material");
    if (is_member(m, code, grupa)) {
        if (czy_kom) tk::kom3(refusal_lines(code, group_name(g, grupa)), 0, 0, 3);
        return true;
    }
    const double unik = memvar::num("sp_gr_unik");
    if (unik >= 3) return false;
    const std::string other = first_group(m, code);
    if (other.empty()) return false;
    const std::string name = group_name(g, other);
    if (unik == 1) {
        if (czy_kom) tk::kom3(refusal_lines(code, name), 0, 0, 3);
        return true;
    }
    // The answer is turned round: a yes to adding the goods anyway returns false, that is, no
    // obstacle. The question is put even when czy_kom is false.
    return !tk::decyzja(
        true, Value("Dodac` mimo to towar do grupy: \"" + alltrim(text::_p(filled)) + "\" ?"), 0, 0,
        refusal_lines(code, name));
}

bool lwpisany(bool czy_kom, std::string& nr_grupy) {
    ByGoods t("LWPISANY");
    db::WorkArea &g = t.g, &m = t.m, &s = t.s;
    // Cleared first, so the caller gets an empty number on every path that answers false and does
    // not act on an old one.
    nr_grupy.clear();
    if (memvar::num("sp_gr_unik") != 1) return false;
    const std::string code = db::field_text(s, "material");
    const std::string other = first_group(m, code);
    if (other.empty()) return false;
    nr_grupy = other;
    if (czy_kom) tk::kom3(refusal_lines(code, group_name(g, other)), 0, 0, 3);
    return true;
}

// The menu opens only for a review or for more than one group. A membership whose group has no
// record in GRUPY is left out of the choice.
std::string wyb_1grupy(const std::string& cMat, const std::string& cTryb) {
    db::WorkArea& g = need("WYB_1GRUPY", "grupy");
    db::WorkArea& m = need("WYB_1GRUPY", "matgrupy");
    db::SavedAreas saved;
    saved.save("MATGRUPY", 2);
    saved.save("GRUPY", 2);
    const bool review = cTryb == "przeglad";
    std::vector<std::string> lines, numbers;
    const int wn = db::field_width(g, "nazwa");
    for_each_membership(m, cMat, [&] {
        if (lines.size() >= kMaxGroups) return false;
        const std::string grupa = db::field_text(m, "grupa");
        if (seek_group(g, grupa)) {
            // `lines` and `numbers` grow together, so menu line p belongs to numbers[p - 1]; an
            // entry added to one alone would return the wrong group.
            lines.push_back(" " + padr(text::_p(db::field_text(g, "nazwa")), wn) + " " +
                            (review ? space(6) : std::string()));
            numbers.push_back(grupa);
        }
        return true;
    });
    // Starting at 1 settles the cases without a menu: a single group passes the range test below
    // and is returned at once, while an empty list fails it and gives "".
    int position = 1;
    if (review || lines.size() > 1) {
        tk::MenuOptions o;
        o.top = 4;
        o.left = 0;
        o.current = 1;
        o.title = review ? "Towar: " + alltrim(text::_p(cMat)) + " - grupy" : "Wybierz grupe`";
        position = tk::menu(lines, o);
    }
    if (position >= 1 && static_cast<size_t>(position) <= numbers.size())
        return numbers[position - 1];
    return {};
}

bool pokazgrtow(const std::string& _mat) {
    // The call returns the colour set in force until now, which is set again at the end on both
    // paths.
    const Value colours = term::k_set_zestaw(Value(38.0));
    db::SavedAreas saved;
    saved.save("GRUPY", 2);
    saved.save("MATGRUPY", 2);
    // A blank name decides for the message, so the list window is not opened for goods without a
    // group. The number picked in that window is not used; it serves for viewing only.
    if (!alltrim(gr_towarowa(_mat)).empty())
        wyb_1grupy(_mat, "przeglad");
    else
        tk::kom3(Value("Przedmiot obrotu nie przypisany do x`adnej grupy towarowej."), 0, 0, 3);
    term::k_set_zestaw(colours);
    return true;
}

bool deltowgr(const std::string& _material) {
    db::WorkArea& m = need("DELTOWGR", "matgrupy");
    db::WorkArea& s = need("DELTOWGR", "stan_mag");
    db::SavedAreas saved;
    saved.save("STAN_MAG", 4);
    saved.save("MATGRUPY", 2);
    // The record numbers are gathered before anything is locked or deleted, so the walk is not
    // disturbed by changes to the records it passes over.
    std::vector<uint32_t> members;
    for_each_membership(m, _material, [&] {
        members.push_back(m.recno());
        return true;
    });
    if (members.empty()) return true;
    uint64_t cards = 0;
    {
        // The block limits the scope to the count: STAN_MAG has its own scopes and record back
        // before the memberships are touched.
        db::KeepArea keep(&s, db::KeepArea::kScopes | db::KeepArea::kRecord);
        db::db_set_scope(s, 255, Value(text::_pl(branch_prefix() + "11" + _material)));
        cards = db::cmx_key_count(s);
    }
    // The routine has to be called while the last card still exists, since it expects a count of
    // exactly 1. With two cards the memberships still serve the other one, so nothing is deleted
    // and the answer is true.
    if (cards != 1) return true;
    bool result = true;
    db::AreaGuard sel(m.number());
    // All records are locked before the first is deleted. If the third of three is refused, the
    // first two have only been locked, so the code keeps all its memberships.
    for (uint32_t r : members) {
        m.go_to(r);
        if (!db::semaf_t(true) || !db::_rec_lock()) {
            result = false;
            break;
        }
    }
    if (result)
        for (uint32_t r : members) {
            m.go_to(r);
            m.delete_record();
        }
    // Reached after success and refusal alike, so no lock outlives the routine.
    db::_db_unlock(0);
    db::semaf_f(true);
    return result;
}

bool mozna_matgrupy(bool czy_z_cen) {
    db::WorkArea& s = need("MOZNA_MATGRUPY", "stan_mag");
    // Code and price are read before the seek below leaves the current card; the price is the one
    // the other cards are compared with.
    const std::string code = db::field_text(s, "material");
    const double cena = db::field_num(s, "cena");
    // The price matters only when sp_ceny is on and the caller asks for it; otherwise the
    // memberships may follow the code at once.
    if (!memvar::log("sp_ceny") || !czy_z_cen) return true;
    db::SavedAreas saved;
    saved.save("STAN_MAG", 2);
    // Every card of the code counts, those the goods list's filter hides too.
    const db::PastListFilter past(&s);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    if (!s.seek(Value(text::_pl(przeds + zaklad + "11" + code)))) return true;
    // One card with a different price is enough to refuse: 10.00, 10.00 and 12.50 give false. When
    // the code has no card, the seek above has already answered true.
    for (; !s.eof() && db::field_text(s, "przeds") == przeds &&
           db::field_text(s, "zaklad") == zaklad && db::field_text(s, "filt") == "11" &&
           db::field_text(s, "material") == code;
         s.skip(1))
        if (db::field_num(s, "cena") != cena) return false;
    return true;
}

bool ok_towar(const std::string& _material, bool _czy_fk) {
    db::WorkArea& s = need("OK_TOWAR", "stan_mag");
    db::WorkArea& g = need("OK_TOWAR", "grupy");
    db::WorkArea& m = need("OK_TOWAR", "matgrupy");
    // The single-card test, the picker and the marked list all move STAN_MAG; this guard puts it
    // back on every way out, including the early return.
    db::KeepArea keep_s(&s, db::KeepArea::kAll);
    const std::string grupa = db::field_text(g, "grupa");
    // Codes that really got a new membership, each once; only these receive the group's accounts
    // at the end.
    std::vector<std::string> added;
    auto add_current = [&] {
        const std::string code = db::field_text(s, "material");
        if (czy_wpisany(true, Value()) || pricelists::tow_w_grcen(code, grupa)) return false;
        if (append_membership(grupa, code) &&
            std::find(added.begin(), added.end(), code) == added.end())
            added.push_back(code);
        return true;
    };
    bool answer = false;
    const int order = s.order_number();
    // single_card needs order 2 and leaves the cursor on the card it found. The caller's order is
    // then set again and add_current works on that card.
    s.set_order(2);
    const bool direct = single_card(s, _material);
    if (direct) {
        s.set_order(order);
        answer = add_current();
    } else {
        s.set_order(1);
        Value marks = Value::array({});
        ViewMaterArgs pick;
        pick.wybr_m = _material;
        pick.czy_oznacz = &marks;
        pick.dodgrupy = false;
        const bool chosen = above::view_mater("wybor", pick);
        std::vector<uint32_t> marked;
        // The marks are record numbers of STAN_MAG, used as such by go_to below.
        for (const Value& r : marks.arr()) marked.push_back(static_cast<uint32_t>(r.as_num()));
        if (!chosen) {
            term::clear_keyboard();
            return false;
        }
        term::clear_keyboard();
        // With nothing marked, the goods item is the card on which the picker left the cursor.
        if (marked.empty()) {
            add_current();
        } else {
            tk::WindowGuard note(tk::kom4(Value("wypel`nianie zawartos`ci grupy ...")));
            db::AreaGuard sel(m.number());
            // One file lock covers the whole list. The records are filled in here and not through
            // append_membership, which unlocks after its record, while this lock has to last until
            // the loop is done.
            if (db::_file_lock()) {
                for (uint32_t r : marked) {
                    s.go_to(r);
                    const std::string code = db::field_text(s, "material");
                    // Each card is tested after the earlier ones were appended. If two cards of
                    // one code are marked, the second finds the new membership and is skipped, so
                    // the group does not get the code twice.
                    if (czy_wpisany(true, Value()) || pricelists::tow_w_grcen(code, grupa))
                        continue;
                    // The append works on the selected area, so MATGRUPY is selected again after
                    // the checks on the other tables.
                    db::areas().select_area(m.number());
                    if (!db::_appe_blan(false)) continue;
                    db::put_field(m, "przeds", Value(suite::przeds()));
                    db::put_field(m, "zaklad", Value(suite::zaklad()));
                    db::put_field(m, "grupa", Value(grupa));
                    db::put_field(m, "material", Value(code));
                    if (std::find(added.begin(), added.end(), code) == added.end())
                        added.push_back(code);
                }
                db::areas().select_area(m.number());
                db::_db_unlock(0);
            }
        }
        answer = true;
    }
    // The accounts follow once all memberships are in, with one call for the whole list, so the
    // operator is asked once and not for each goods item.
    if (_czy_fk && !added.empty()) przepiszkonta(added);
    term::clear_keyboard();
    return answer;
}

bool dodtowdogrupy(bool czy_fk) {
    db::WorkArea& s = need("DODTOWDOGRUPY", "stan_mag");
    const std::string code = db::field_text(s, "material");
    std::string grupa;
    // When the one-group rule finds an existing group, its number is already in `grupa` and no
    // group is offered; the accounts step then uses that number.
    if (!lwpisany(false, grupa)) {
        const double prz = memvar::num("sp_prz_gru");
        // 2 opens the picker straight away and 3 asks first; with other values no group is
        // offered.
        if (prz == 2 ||
            (prz == 3 && tk::decyzja(true, Value("Czy przypisac` towar do grupy towarowej ?")))) {
            const std::string name = viewgroups("wybor", false, &grupa, czy_fk);
            if (!alltrim(name).empty() && !pricelists::tow_w_grcen(code, grupa)) {
                // A code already in the chosen group (a new card of a grouped code) stays one
                // member of it.
                bool member = false;
                {
                    db::WorkArea& m = need("DODTOWDOGRUPY", "matgrupy");
                    db::KeepArea keep(&m, db::KeepArea::kOrderRecord);
                    m.set_order(2);
                    member = is_member(m, code, grupa);
                }
                // If the append fails, the number is dropped, so the accounts step does not treat
                // the card as a member of that group.
                if (!member && !append_membership(grupa, code)) grupa.clear();
            } else {
                grupa.clear();
            }
        } else {
            grupa.clear();
        }
    }
    if (czy_fk) {
        // Without a group from the steps above, the code may still have earlier memberships: one
        // is taken silently, several are put to the operator.
        if (grupa.empty()) grupa = wyb_1grupy(code, "wybor");
        db::SavedAreas saved;
        saved.save("GRKONTA", 1);
        db::WorkArea& gk = need("DODTOWDOGRUPY", "grkonta");
        // The tests run from left to right, so the operator is asked only when there is a group
        // and it has at least one account assignment in the working year.
        if (!grupa.empty() &&
            gk.seek(Value(text::_pl(branch_prefix() + accounting_year() + grupa))) &&
            tk::decyzja(true, Value("Czy przypisac` konta grupy do towaru ?")))
            dopkontagr(card_key(s));
    }
    return true;
}

bool slowtowar(bool czy_zamien) {
    tk::GetPtr field = tk::getactive();
    const Value start = field ? field->var_get() : Value();
    // F2 is switched off while the picker is open, so pressing it there does not start this
    // routine again; the former action is put back before returning.
    const Value f2 = term::setkey(-1, Value());
    ViewMaterArgs pick;
    pick.wybr_m = start.as_str();
    pick.czy_zamien = czy_zamien;
    pick.dodgrupy = false;
    if (above::view_mater("wybor", pick) && field) {
        // The code is read from the card on which the picker left STAN_MAG. The buffer is
        // refreshed afterwards, because the field being edited would otherwise go on showing the
        // old text.
        field->var_put(db::field_value(need("SLOWTOWAR", "stan_mag"), "material"));
        field->update_buffer();
    }
    term::setkey(-1, f2);
    return true;
}

namespace {

const expr::Registrar reg_ok_towar("OK_TOWAR", [](expr::Args& a) {
    return Value(ok_towar(a[0].as_str(), a[1].as_log(false)));
});
const expr::Registrar reg_czy_wpisany("CZY_WPISANY", [](expr::Args& a) {
    return Value(czy_wpisany(a[0].as_log(false), a[1]));
});
const expr::Registrar reg_lwpisany("LWPISANY", [](expr::Args& a) {
    std::string nr;
    const bool r = lwpisany(a[0].as_log(false), nr);
    // The number goes back through the second argument; it is empty when the answer is false.
    a[1] = Value(nr);
    return Value(r);
});
const expr::Registrar reg_wyb_1grupy("WYB_1GRUPY", [](expr::Args& a) {
    // Without a character code the goods item is taken from the current TYMCZAS line.
    std::string code =
        a[0].is_char() ? a[0].str() : db::field_text(db::areas().find("tymczas"), "material");
    return Value(wyb_1grupy(code, a[1].is_char() ? a[1].str() : "wybor"));
});
const expr::Registrar reg_pokazgrtow("POKAZGRTOW", [](expr::Args& a) {
    return Value(pokazgrtow(a[0].as_str()));
});
const expr::Registrar reg_deltowgr("DELTOWGR",
                                   [](expr::Args& a) { return Value(deltowgr(a[0].as_str())); });
const expr::Registrar reg_mozna_matgrupy("MOZNA_MATGRUPY", [](expr::Args& a) {
    return Value(mozna_matgrupy(a[0].as_log(false)));
});
const expr::Registrar reg_dodtowdogrupy("DODTOWDOGRUPY", [](expr::Args& a) {
    return Value(dodtowdogrupy(a[0].as_log(false)));
});
const expr::Registrar reg_slowtowar("SLOWTOWAR", [](expr::Args& a) {
    return Value(slowtowar(a[0].as_log(true)));
});

}  // namespace
}  // namespace goods
