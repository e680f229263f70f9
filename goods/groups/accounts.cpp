// The finance-accounting account assignments of groups (GRKONTA) and of goods cards
// (MATKONTA) kept in step: a group's assignments of the working year are copied to the cards of
// its goods, and removed from them.
//
// Invariants: at most one row per enterprise, branch, year, key, account, operation and amount
// code; a copy only adds what the card lacks and never changes a card's own row; a removal
// deletes a card's row only when the group has that account in the same year, under the
// table's semaphore and the row's lock. The group of a goods item is its first membership
// (smallest number). Amount codes take 3 characters in every key, as in the tables' order 1.
#include <string>
#include <vector>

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
#include "platform/suite/operators.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using namespace groups_detail;

namespace {

// Group numbers and card keys are both padded to this width, so the account that follows them in a
// seek key starts at a fixed place. lock_group_accounts in editing.cpp pads to the same 29 with
// its own literal, so the two must change together.
constexpr int kKeyWidth = 29;

// The order of the parts follows the index key: branch, year, padded key. The padding also closes
// the key: a 5-character number is followed by 24 spaces, so it cannot match a longer number that
// starts with the same characters.
std::string account_prefix(const std::string& year, const std::string& klucz) {
    return branch_prefix() + year + padr(klucz, kKeyWidth);
}

// Keys of the current order with the prefix (scope set, counted and cleared).
double count_prefix(db::WorkArea& w, const std::string& key) {
    // The guard puts back the record as well as the scope. dopkontagr, dopzmkgr and usunkgr count
    // for a progress bar around their walks and need the table left where it stood.
    db::KeepArea keep(&w, db::KeepArea::kScopes | db::KeepArea::kRecord);
    db::db_set_scope(w, 255, Value(key));
    return static_cast<double>(db::cmx_key_count(w));
}

// Shows the goods card being worked on in the pattern line.
void show_card(db::WorkArea& s) {
    std::string t = alltrim(text::_p(db::field_text(s, "material"))) +
                    ", mag: " + alltrim(str(db::field_num(s, "magazyn"), 3, 0));
    if (memvar::log("sp_ceny")) t += ", cena: " + alltrim(str(db::field_num(s, "cena"), 13, 2));
    tk::daj_wzorzec(Value(t), Value("Towar: "));
}

// Walks the goods cards of a code (STAN_MAG order 4) until each() answers false, past the goods
// list's filter (a card in a warehouse the list hides is the goods item's card still).
void for_each_card(db::WorkArea& s, const std::string& code, const std::function<bool()>& each) {
    const db::PastListFilter past(&s);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // The caller must have put STAN_MAG in order 4, as the order is not set here. A code without
    // cards ends the walk before each() is called.
    if (!s.seek(Value(text::_pl(przeds + zaklad + "11" + code)))) return;
    // The comparison with the code is exact, so the caller has to pass it in the form the field
    // holds, trailing spaces included.
    while (!s.eof() && db::field_text(s, "material") == code && db::field_text(s, "filt") == "11" &&
           db::field_text(s, "zaklad") == zaklad && db::field_text(s, "przeds") == przeds) {
        // each() must leave STAN_MAG on the same record and in the same order, because the skip
        // below goes on from wherever the table stands.
        if (!each()) return;
        s.skip(1);
    }
}

// The group of a goods code whose assignments of the year exist: its number, "" when the code
// has no membership, the group no record or no assignment in the year. GRKONTA is left on the
// group's first assignment.
std::string group_with_accounts(const std::string& code, const std::string& year) {
    // The seeks below need MATGRUPY and GRUPY in order 2 and GRKONTA in order 1. Both callers set
    // these orders first and hold guards that put the old ones back.
    db::WorkArea& m = need("DOPKONTAGR", "matgrupy");
    db::WorkArea& gk = need("DOPKONTAGR", "grkonta");
    db::WorkArea& g = need("DOPKONTAGR", "grupy");
    std::string grupa;
    // Answering false stops after one membership, which gives the first group. When the code has
    // no membership the callback does not run and grupa stays empty.
    for_each_membership(m, code, [&] {
        grupa = db::field_text(m, "grupa");
        return false;
    });
    if (grupa.empty()) return {};
    // This seek also positions GRKONTA for dopkontagr, which starts copying from the record found
    // here without seeking again.
    if (!gk.seek(Value(text::_pl(account_prefix(year, grupa))))) return {};
    if (!seek_group(g, grupa)) return {};
    return grupa;
}

// Saves screen row 23 and puts it back.
struct StatusRow {
    Value saved = tk::save_window(23, 0, 23, 79);
    // Runs on every exit, early returns and breaks included. Callers declare the object before
    // their window guards, so those windows close first and the row is restored last.
    ~StatusRow() { tk::zwin(saved); }
};

}  // namespace

// Copies to one card, given by its full key, the year's assignments of its goods item's group. The
// first 13 characters of the key are the goods code used to find the group; the new rows carry the
// whole key. The result is true on every path, whether or not rows were added.
bool dopkontagr(const std::string& klucz) {
    db::WorkArea& gk = need("DOPKONTAGR", "grkonta");
    db::WorkArea& mk = need("DOPKONTAGR", "matkonta");
    const std::string year = accounting_year();
    db::KeepArea keep_m(db::areas().find("matgrupy"), db::KeepArea::kOrderRecord);
    db::KeepArea keep_gk(&gk, db::KeepArea::kOrderRecord);
    db::KeepArea keep_g(db::areas().find("grupy"), db::KeepArea::kOrderRecord);
    db::KeepArea keep_sel(nullptr);
    need("DOPKONTAGR", "matgrupy").set_order(2);
    gk.set_order(1);
    need("DOPKONTAGR", "grupy").set_order(2);
    const std::string grupa = group_with_accounts(left(klucz, 13), year);
    if (grupa.empty()) return true;
    const std::string prefix = account_prefix(year, grupa);
    const double total = count_prefix(gk, text::_pl(prefix));
    tk::ProgressBar bar;
    double done = 0;
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // count_prefix has cleared its scope again, so the loop itself must notice the end of the
    // group's rows by comparing each part of the prefix.
    while (!gk.eof() && db::field_text(gk, "przeds") == przeds &&
           db::field_text(gk, "zaklad") == zaklad && db::field_text(gk, "rok") == year &&
           db::field_text(gk, "klucz") == padr(grupa, kKeyWidth)) {
        const std::string konto = db::field_text(gk, "konto");
        const std::string operacja = db::field_text(gk, "operacja");
        const double kod = db::field_num(gk, "kod_kwoty");
        // Only account, operation and amount code decide whether the card already has the
        // assignment. If its row agrees in these but has another strona or procent, say 40 against
        // the group's 60, it counts as present and keeps its 40. An amount code of 7 enters the
        // key as two spaces and 7.
        if (!mk.seek(Value(text::_pl(przeds + zaklad + year + padr(klucz, kKeyWidth) + konto +
                                     operacja + str(kod, 3, 0))))) {
            // The append and unlock calls name no table and work on the selected area, so MATKONTA
            // must stay selected until the new row is unlocked.
            db::AreaGuard sel(mk.number());
            if (db::_appe_blan()) {
                db::put_field(mk, "przeds", db::field_value(gk, "przeds"));
                db::put_field(mk, "zaklad", db::field_value(gk, "zaklad"));
                db::put_field(mk, "klucz", Value(padr(klucz, kKeyWidth)));
                // Everything but the key comes from the group's row; klucz alone is replaced, by
                // the card's own padded key.
                for (const char* f : {"rok", "konto", "strona", "operacja", "kod_kwoty", "procent"})
                    db::put_field(mk, f, db::field_value(gk, f));
                db::_db_unlock(0);
            }
        }
        // Counts the group's rows passed, not the rows added, so the bar reaches its total even
        // when the card already had them all.
        bar.step(++done, total);
        gk.skip(1);
    }
    return true;
}

// Handles a list of goods codes and asks the operator once, at the first code whose group has
// assignments this year. If no code has any, no question appears. A refusal ends the whole run,
// not just the current code.
bool przepiszkonta(const std::vector<std::string>& aWpisane) {
    db::WorkArea& s = need("PRZEPISZKONTA", "stan_mag");
    db::KeepArea keep_s(&s, db::KeepArea::kAll);
    db::KeepArea keep_m(&need("PRZEPISZKONTA", "matgrupy"), db::KeepArea::kOrderRecord);
    db::KeepArea keep_gk(&need("PRZEPISZKONTA", "grkonta"), db::KeepArea::kOrderRecord);
    db::KeepArea keep_g(&need("PRZEPISZKONTA", "grupy"), db::KeepArea::kOrderRecord);
    if (aWpisane.empty()) return true;
    s.set_order(4);
    StatusRow row;
    const std::string year = accounting_year();
    // Completes the word for goods in the messages: one code gives "towaru", two or more give
    // "towaro`w".
    const std::string ending = aWpisane.size() > 1 ? "o`w" : "u";
    tk::WindowGuard note(tk::kom4(Value("szukanie kont grupy towaro`w...")));
    tk::WindowGuard steps;
    if (aWpisane.size() > 1) steps.reset(tk::initdbase());
    bool agreed = false;
    for (size_t i = 0; i < aWpisane.size(); ++i) {
        if (aWpisane.size() > 1) tk::godbase(static_cast<double>(i + 1), aWpisane.size());
        need("PRZEPISZKONTA", "matgrupy").set_order(2);
        need("PRZEPISZKONTA", "grkonta").set_order(1);
        need("PRZEPISZKONTA", "grupy").set_order(2);
        if (group_with_accounts(aWpisane[i], year).empty()) continue;
        if (!agreed) {
            note.close();
            // blokada(3) is called only after a yes, and a true answer from it stops the run just
            // as a no does.
            if (!tk::decyzja(true,
                             Value("Chcesz przypisac` konta grupy do towar" + ending + " ?")) ||
                suite::blokada(3))
                break;
            agreed = true;
            note.reset(tk::kom4(Value("przypisywanie kont grupy do towar" + ending)));
        }
        for_each_card(s, aWpisane[i], [&] {
            show_card(s);
            dopkontagr(card_key(s));
            return true;
        });
        // Interruption is tested between goods codes, so the cards of one code are all handled
        // before the run can stop.
        if (tk::przerwanie()) break;
    }
    return true;
}

// Walks the goods of the current GRUPY record, but dopkontagr picks the group again for each card.
// Goods belonging to groups 3 and 7 therefore receive the assignments of group 3 even when this
// runs for group 7.
bool dopzmkgr() {
    db::WorkArea& g = need("DOPZMKGR", "grupy");
    db::WorkArea& m = need("DOPZMKGR", "matgrupy");
    db::WorkArea& s = need("DOPZMKGR", "stan_mag");
    db::KeepArea keep_m(&m, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    StatusRow row;
    m.set_order(1);
    s.set_order(4);
    const std::string grupa = db::field_text(g, "grupa");
    const std::string prefix = branch_prefix() + grupa;
    const double total = count_prefix(m, prefix);
    if (!m.seek(Value(prefix))) return true;
    tk::WindowGuard steps(tk::initdbase());
    double done = 0;
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    while (!m.eof() && db::field_text(m, "grupa") == grupa &&
           db::field_text(m, "zaklad") == zaklad && db::field_text(m, "przeds") == przeds) {
        tk::godbase(++done, total);
        const uint32_t here = m.recno();
        for_each_card(s, db::field_text(m, "material"), [&] {
            show_card(s);
            dopkontagr(card_key(s));
            return true;
        });
        // dopkontagr searches this same table in order 2. Order 1 and the remembered record must
        // be in place before the skip, or the walk would leave the run of this group's members.
        m.set_order(1);
        m.go_to(here);
        if (tk::przerwanie()) break;
        m.skip(1);
    }
    return true;
}

// Takes the goods code and the group from the current MATGRUPY record, so that record must still
// exist and be current when this is called. A refused semaphore or lock makes the result false,
// but the remaining rows and cards are still processed.
bool usunktow() {
    db::WorkArea& m = need("USUNKTOW", "matgrupy");
    db::WorkArea& s = need("USUNKTOW", "stan_mag");
    db::WorkArea& mk = need("USUNKTOW", "matkonta");
    db::WorkArea& gk = need("USUNKTOW", "grkonta");
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_sel(nullptr);
    s.set_order(4);
    const std::string code = db::field_text(m, "material");
    const std::string grupa = db::field_text(m, "grupa");
    const std::string year = accounting_year();
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    bool result = true;
    const db::PastListFilter past(&s);  // the cards walked below, counted alike
    const double cards = count_prefix(s, text::_pl(przeds + zaklad + "11" + code));
    tk::WindowGuard bar;
    if (cards > 1) bar.reset(tk::initprogres());
    double done = 0;
    for_each_card(s, code, [&] {
        show_card(s);
        if (cards > 1) tk::goprogres(++done, cards);
        const std::string key = padr(card_key(s), kKeyWidth);
        if (!mk.seek(Value(text::_pl(przeds + zaklad + year + key)))) return true;
        while (!mk.eof() && db::field_text(mk, "klucz") == key &&
               db::field_text(mk, "rok") == year && db::field_text(mk, "zaklad") == zaklad &&
               db::field_text(mk, "przeds") == przeds) {
            const std::string konto = db::field_text(mk, "konto");
            // The match is on the account alone. If the group has an account with one operation
            // and the card has it with another, the card's row is deleted too.
            if (gk.seek(Value(text::_pl(account_prefix(year, grupa) + konto)))) {
                db::AreaGuard sel(mk.number());
                // The semaphore is taken before the row lock and given back after it, and semaf_f
                // runs only when semaf_t succeeded.
                if (db::semaf_t(true)) {
                    if (db::_rec_lock()) {
                        mk.delete_record();
                        db::_db_unlock(1);
                    } else {
                        result = false;
                    }
                    db::semaf_f();
                } else {
                    result = false;
                }
            }
            mk.skip(1);
        }
        return true;
    });
    return result;
}

// Passes each member to usunktow by standing on its MATGRUPY record. It has to run before the
// group's own GRKONTA rows and memberships are deleted, as delete_group does, because those rows
// decide what is removed from the cards and the memberships lead to the goods.
bool usunkgr() {
    db::WorkArea& g = need("USUNKGR", "grupy");
    db::WorkArea& m = need("USUNKGR", "matgrupy");
    StatusRow row;
    db::SavedAreas saved;
    saved.save("MATGRUPY", 1);
    saved.save("MATKONTA", 1);
    saved.save("GRKONTA", 1);
    const std::string grupa = db::field_text(g, "grupa");
    const std::string prefix = branch_prefix() + grupa;
    bool result = true;
    if (m.seek(Value(prefix))) {
        tk::WindowGuard note(tk::kom4(Value("usuwanie kont grupy dla towaro`w")));
        const double total = count_prefix(m, prefix);
        tk::WindowGuard steps;
        if (total > 1) steps.reset(tk::initdbase());
        double done = 0;
        const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
        while (!m.eof() && db::field_text(m, "przeds") == przeds &&
               db::field_text(m, "zaklad") == zaklad && db::field_text(m, "grupa") == grupa) {
            if (total > 1) tk::godbase(++done, total);
            // One failure marks the whole result false while the walk continues; delete_group uses
            // this to tell the operator that some accounts stayed.
            if (!usunktow()) result = false;
            m.skip(1);
        }
    }
    return result;
}

namespace {

// A value that is not an array gives an empty list, for which przepiszkonta returns true without
// asking anything.
std::vector<std::string> codes_of(const Value& v) {
    std::vector<std::string> codes;
    if (v.is_array())
        for (const Value& c : v.arr()) codes.push_back(c.as_str());
    return codes;
}

const expr::Registrar reg_dopkontagr("DOPKONTAGR", [](expr::Args& a) {
    return Value(dopkontagr(a[0].as_str()));
});
const expr::Registrar reg_przepiszkonta("PRZEPISZKONTA", [](expr::Args& a) {
    return Value(przepiszkonta(codes_of(a[0])));
});
// These three take no arguments: DOPZMKGR and USUNKGR work on the current GRUPY record, USUNKTOW
// on the current MATGRUPY record, so the calling expression must position the table first.
const expr::Registrar reg_dopzmkgr("DOPZMKGR", [](expr::Args&) { return Value(dopzmkgr()); });
const expr::Registrar reg_usunkgr("USUNKGR", [](expr::Args&) { return Value(usunkgr()); });
const expr::Registrar reg_usunktow("USUNKTOW", [](expr::Args&) { return Value(usunktow()); });

}  // namespace
}  // namespace goods
