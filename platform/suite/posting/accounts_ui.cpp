// The screens of finance-accounting accounts: the chart of accounts of a year (FK_KONTA) and
// the account assignments of a group or goods (GRKONTA / MATKONTA): a panel in the lower part
// of the screen and the form of one assignment.
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/ledger_write.h"
#include "platform/suite/posting/posting.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite {
namespace {

// The first part of an order-1 key of the chart, also compared with the joined fields przeds,
// zaklad and rok in pl_kont. The year is trimmed and padded on the left to 4, so " 2024 " gives
// "2024".
std::string chart_prefix(std::string_view rok) {
    return branch_key() + padl(alltrim(rok), 4);
}

// With no chart open any number counts as existing, so accounts can still be assigned. The
// caller's selected area, order and record are put back on return.
bool account_exists(std::string_view rok, std::string_view konto) {
    db::WorkArea* k = db::areas().find("fk_konta");
    if (!k) return true;  // no chart to check against
    db::KeepArea v(k, db::KeepArea::kSelection | db::KeepArea::kOrderRecord);
    db::areas().select_area(k->number());
    k->set_order(1);
    // The number is filled to 14 characters so that a short one such as "401" is not taken as
    // found through a longer one beginning with it.
    return k->seek(Value(text::_pl(chart_prefix(rok) + padr(konto, 14))));
}

void label(int row, int col, const char* caption) {
    term::devpos(row, col);
    term::devout(text::_p(caption));
}

// Rows of the table from the order-1 seek of the prefix while the fields joined equal it.
template <typename Fn>
void for_each_of(db::WorkArea& w, const std::string& seek_key, const std::string& prefix,
                 const std::vector<const char*>& fields, Fn fn) {
    // When no row has the prefix, the seek ends at the end of the table or on a row of another
    // prefix; either stops the loop before fn is called.
    for (w.seek(Value(seek_key), true); !w.eof(); w.skip(1)) {
        std::string joined;
        for (const char* f : fields) joined += db::record_field(w, f).as_str();
        if (joined != prefix) break;
        // The skip that follows starts from the current record, so fn must leave w on the row it
        // was called for.
        fn();
    }
}

// A field put by name into the record being written.
using PutField = std::function<void(const char* field, const Value& v)>;

// Writes a record's fields, fill putting them; false when refused. A new record is made whole
// in memory and appended in one write, so that a station killed meanwhile leaves no blank or
// half-filled record standing; the current record is changed under its lock.
template <typename Fn>
bool write_locked(db::WorkArea& w, bool append, Fn fill) {
    // The append, lock and unlock calls below name no area, so w has to be the selected one while
    // they run.
    db::AreaGuard g(w.number());
    if (append) {
        db::NewRecord r(w.table());
        fill(PutField([&r](const char* f, const Value& v) { r.put(f, v); }));
        if (!db::_appe_image(r.image())) return false;
    } else {
        // The lock comes before fill: when it is refused, nothing in the record has been touched.
        if (!db::_rec_lock()) return false;
        fill(PutField([&w](const char* f, const Value& v) { db::put_field(w, f, v); }));
    }
    // The record is written out before its lock is given up, so that the next station to lock it
    // finds the finished row.
    w.table().flush_record();
    db::_db_unlock(0);
    return true;
}

// Both row lists are read by a prefix that begins with the branch; a new row without these two
// fields would not show up in them.
void put_branch(const PutField& put) {
    put("przeds", Value(przeds()));
    put("zaklad", Value(zaklad()));
}

}  // namespace

// Edits padded copies and hands them back only on acceptance: after Esc the result is false and
// the caller's five values are unchanged. The account is checked against the chart of the year
// rok.
bool edytkonttow(std::string_view table, std::string_view rok, Value& konto, Value& strona,
                 Value& operacja, Value& kwota, Value& procent) {
    (void)table;
    const int top = 8, left = 14;
    tk::WindowGuard okno(
        tk::_rozwin(-2, top, left, top + 7, left + 50, "Przypisanie konta", Value(38)));
    tk::StatlineGuard help("Enter-Akceptacja,Esc-Rezygnacja");
    // The copies are filled to full width because a field is edited within the length of its
    // value; an empty account would leave no room to type.
    Value k(padr(konto.as_str(), 14)), s(padr(strona.as_str(), 1)), o(padr(operacja.as_str(), 1));
    // A value that is not a number starts as 0 for the amount code and as 100 for the percentage.
    Value kw(kwota.is_num() ? kwota.num() : 0, 3, 0),
        pr(procent.is_num() ? procent.num() : 100, 6, 2);
    tk::GetList gets;
    label(top + 1, left + 2, "Konto:");
    auto gk = tk::Get::ref(top + 1, left + 24, k, "konto");
    const std::string year(rok);
    // A blank number and one absent from the chart are refused with the same message.
    gk->valid([year](tk::Get& g) {
        if (!alltrim(g.var_get().as_str()).empty() && account_exists(year, g.var_get().as_str()))
            return true;
        tk::kom3(Value("Brak konta w planie kont !"), 0, 0, 2);
        return false;
    });
    gets.push_back(gk);
    label(top + 2, left + 2, "Strona (w/m):");
    auto gs = tk::Get::ref(top + 2, left + 24, s, "strona", "!");
    gs->valid([](tk::Get& g) {
        // The picture "!" turns typed letters into capitals, so the test ignores case and the
        // result is stored in lower case: "w" is shown as "W" and returned as "w".
        const std::string v = lower_ascii(g.var_get().as_str());
        return v == "w" || v == "m";
    });
    gets.push_back(gs);
    label(top + 3, left + 2, "Operacja (s/z/w):");
    auto go = tk::Get::ref(top + 3, left + 24, o, "operacja", "!");
    go->valid([](tk::Get& g) {
        const std::string v = lower_ascii(g.var_get().as_str());
        return v == "s" || v == "z" || v == "w";
    });
    gets.push_back(go);
    label(top + 4, left + 2, "Kod kwoty:");
    gets.push_back(tk::Get::ref(top + 4, left + 24, kw, "kwota", "999"));
    label(top + 5, left + 2, "Procent:");
    auto gp = tk::Get::ref(top + 5, left + 24, pr, "procent", "999.99");
    gp->valid([](tk::Get& g) {
        // Zero is refused and 100 accepted; with two decimals the smallest percentage is 0.01.
        const double v = g.var_get().as_num();
        return v > 0 && v <= 100;
    });
    gets.push_back(gp);
    tk::readmodal(gets);
    if (term::lastkey() == term::K_ESC) return false;
    konto = Value(rtrim(k.as_str()));
    strona = Value(lower_ascii(s.as_str()));
    operacja = Value(lower_ascii(o.as_str()));
    kwota = Value(kw.as_num(), 3, 0);
    procent = Value(pr.as_num(), 6, 2);
    return true;
}

// Shows the chart of one year in a loop that rereads the table on each pass, so a new or renamed
// account appears at once. Without edycja the first key that ends the menu ends the call. A
// kontrahent given here is written only into accounts added during the call.
void pl_kont(std::string_view rok, std::string_view konto, bool edycja, std::string_view maska,
             std::string_view kontrahent) {
    (void)maska;
    db::WorkArea* k = db::areas().find("fk_konta");
    if (!k) {
        tk::kom3(Value("Plan kont jest niedoste`pny !"), 0, 0, 3);
        return;
    }
    db::KeepArea v(k, db::KeepArea::kSelection | db::KeepArea::kOrderRecord);
    db::areas().select_area(k->number());
    k->set_order(1);
    const std::string prefix = chart_prefix(rok);
    const std::string customer = alltrim(kontrahent);
    tk::StatlineGuard help(edycja ? "Ins-Nowe konto,Enter-Zmiana nazwy,Esc-Koniec" : "Esc-Koniec");
    std::string current = alltrim(konto);
    for (;;) {
        std::vector<std::string> rows;
        std::vector<uint32_t> recs;
        int at = 1;
        for_each_of(*k, text::_pl(prefix), prefix, {"przeds", "zaklad", "rok"}, [&] {
            const std::string nr = db::record_field(*k, "konto").as_str();
            // The position is taken before the row is added: with two rows already listed, a match
            // gives 3. Without a match the bar starts on row 1.
            if (alltrim(nr) == current) at = static_cast<int>(rows.size()) + 1;
            rows.push_back(padr(zwroc_konto(nr), 16) + " " +
                           left(db::record_field(*k, "nazwa").as_str(), 50));
            recs.push_back(k->recno());
        });
        // The placeholder goes into rows only. recs stays empty, which is how the code below knows
        // that there is no record to go to.
        if (rows.empty()) rows.push_back(padr(text::_p("(brak kont)"), 67));
        tk::MenuOptions o;
        o.title = "Plan kont " + alltrim(rok);
        o.current = at;
        if (edycja) o.extra_keys = {term::K_INS};
        const int chosen = tk::menu(rows, o);
        const int key = term::lastkey();
        if (chosen == 0 || !edycja) return;
        Value nr(std::string(14, ' ')), nazwa(std::string(60, ' '));
        // Enter on the placeholder row counts as adding too; otherwise recs would be indexed while
        // empty.
        const bool adding = key == term::K_INS || recs.empty();
        if (!adding) {
            k->go_to(recs[static_cast<size_t>(chosen) - 1]);
            nr = db::record_field(*k, "konto");
            nazwa = db::record_field(*k, "nazwa");
        }
        {
            tk::WindowGuard okno(
                tk::_rozwin(-2, 10, 6, 14, 74, adding ? "Nowe konto" : "Zmiana konta", Value(38)));
            tk::GetList gets;
            label(11, 8, "Numer konta:");
            auto gn = tk::Get::ref(11, 22, nr, "konto");
            // The number of an existing account cannot be edited, since assignments refer to
            // accounts by it; only the name can change.
            if (!adding) gn->when([](tk::Get&) { return false; });
            gets.push_back(gn);
            label(12, 8, "Nazwa:");
            gets.push_back(tk::Get::ref(12, 22, nazwa, "nazwa", "@S50"));
            tk::readmodal(gets);
            // Esc or a blank number drops the entry; the window closes with its guard and the list
            // is shown again.
            if (term::lastkey() == term::K_ESC || alltrim(nr.as_str()).empty()) continue;
        }
        if (adding && account_exists(rok, nr.as_str())) {
            tk::kom3(Value("Konto o tym numerze jux` istnieje !"), 0, 0, 3);
            continue;
        }
        // A change is written to the record that go_to stood on above, and touches only nazwa. A
        // new account also gets its branch, year and number, the year in the same form as in
        // chart_prefix.
        const bool ok = write_locked(*k, adding, [&](const PutField& put) {
            if (adding) {
                put_branch(put);
                put("rok", Value(padl(alltrim(rok), 4)));
                put("konto", nr);
                // A new account opened for a customer is marked "T" and keeps the customer number
                // aligned right: "123" is stored as three blanks and "123".
                if (!customer.empty()) {
                    put("analityka", Value("T"));
                    put("kontrahent", Value(padl(customer, 6)));
                }
            }
            put("nazwa", nazwa);
        });
        if (!ok) tk::kom3(Value("Rekord zaje`ty przez inne stanowisko !"), 0, 0, 3);
        // The next pass puts the bar on the account just handled.
        current = alltrim(nr.as_str());
    }
}

namespace {

constexpr int kPanelRows = 7;

// The year is that of the public pik_data when it holds a date, otherwise that of today. The key
// is filled to 29 characters, the width in which shkonta writes klucz.
std::string assignment_prefix(std::string_view key) {
    return branch_key() + year_of([] {
               const Value* d = memvar::find("pik_data");
               return d && d->is_date() ? d->date() : today();
           }()) +
           padr(key, 29);
}

// The record number leads from a displayed line back to its row when the line is changed or
// deleted.
struct Assignment {
    uint32_t recno;
    std::string line;
};

std::vector<Assignment> assignments(db::WorkArea& w, std::string_view key) {
    std::vector<Assignment> out;
    db::KeepArea v(&w, db::KeepArea::kSelection | db::KeepArea::kOrderRecord);
    db::areas().select_area(w.number());
    w.set_order(1);
    const std::string prefix = assignment_prefix(key);
    for_each_of(w, text::_pl(prefix), prefix, {"przeds", "zaklad", "rok", "klucz"}, [&] {
        out.push_back({w.recno(), padr(zwroc_konto(db::record_field(w, "konto").as_str()), 16) +
                                      " " + db::record_field(w, "strona").as_str() + "  " +
                                      db::record_field(w, "operacja").as_str() + "  " +
                                      str(db::record_field(w, "procent").as_num(), 6, 2) + "%  " +
                                      str(db::record_field(w, "kod_kwoty").as_num(), 3, 0)});
    });
    return out;
}

// With a last screen row of 24 the panel has its frame on rows 16 and 23 and its six lines on 17
// to 22; row 24 stays free.
int panel_top() {
    return term::maxrow() - kPanelRows - 1;
}

}  // namespace

// The returned value stands for the open window: the caller keeps it and passes it to closeshkonta
// at the end.
Value inishkonta(std::string_view table, std::string_view key) {
    Value saved = tk::_rozwin(-1, panel_top(), 0, term::maxrow() - 1, term::maxcol(),
                              "Konta ksie`gowe", Value(32));
    freshshkonta(saved, table, key);
    return saved;
}

// Draws at fixed screen positions, so the panel must be open already. A table that is not open
// leaves the lines blank; an open one without rows for the key gives the message.
void freshshkonta(const Value& panel, std::string_view table, std::string_view key) {
    (void)panel;
    db::WorkArea* w = db::areas().find(lower_ascii(table));
    const int top = panel_top() + 1;
    for (int r = 0; r < kPanelRows - 1; ++r) {
        term::devpos(top + r, 2);
        // Old lines are blanked first, or a shorter list would leave remains below it. With a last
        // column of 79 this clears columns 2 to 77 and spares the frame.
        term::devout(std::string(static_cast<size_t>(term::maxcol() - 3), ' '));
    }
    if (!w) return;
    int r = 0;
    for (const Assignment& a : assignments(*w, key)) {
        // Only the first six assignments fit; shkonta's menu is built from all of them.
        if (r >= kPanelRows - 1) break;
        term::devpos(top + r++, 2);
        term::devout(a.line);
    }
    if (r == 0) label(top, 2, "Brak przypisanych kont");
}

// Adds, changes and deletes the assignments of the key until Esc. changed becomes true only after
// a successful write, so a cancelled form or a refused lock does not set it.
void shkonta(const Value& panel, std::string_view table, std::string_view key, bool& changed) {
    changed = false;
    db::WorkArea* w = db::areas().find(lower_ascii(table));
    if (!w) return;
    tk::StatlineGuard help("Ins-Dopisanie,Enter-Zmiana,Del-Usunie`cie,Esc-Koniec");
    // The year is cut out of the prefix, so new rows carry the year they are listed by. Position 6
    // relies on the length of the branch key in front of it.
    const std::string rok = substr(assignment_prefix(key), 6, 4);
    int at = 1;
    for (;;) {
        std::vector<Assignment> list = assignments(*w, key);
        std::vector<std::string> rows;
        for (const Assignment& a : list) rows.push_back(a.line);
        if (rows.empty()) rows.push_back(padr(text::_p("(brak kont)"), 40));
        tk::MenuOptions o;
        o.top = panel_top();
        o.left = 2;
        // After the last of four rows is deleted, at is still 4 and is brought down to 3. rows
        // holds at least the placeholder, so the result is never 0.
        o.current = std::min(at, static_cast<int>(rows.size()));
        o.extra_keys = {term::K_INS, term::K_DEL};
        const int chosen = tk::menu(rows, o);
        const int k = term::lastkey();
        if (chosen == 0) break;
        at = chosen;
        const bool on_row = !list.empty();
        db::KeepArea v(w, db::KeepArea::kSelection | db::KeepArea::kOrderRecord);
        db::areas().select_area(w->number());
        if (k == term::K_DEL) {
            // Del on the placeholder row does nothing, as there is no record behind it.
            if (!on_row || !tk::decyzja(false, Value("Usuna`c` przypisanie konta ?"))) continue;
            w->go_to(list[static_cast<size_t>(chosen) - 1].recno);
            // The deletion goes through write_locked for its lock, flush and unlock; the put
            // function is not needed.
            if (write_locked(*w, false, [&](const PutField&) { w->delete_record(); }))
                changed = true;
            continue;
        }
        const bool adding = k == term::K_INS || !on_row;
        // A new assignment is offered with side w, operation s, amount code 0 and 100 percent.
        Value konto(""), strona("w"), operacja("s"), kwota(0), procent(100);
        if (!adding) {
            w->go_to(list[static_cast<size_t>(chosen) - 1].recno);
            konto = db::record_field(*w, "konto");
            strona = db::record_field(*w, "strona");
            operacja = db::record_field(*w, "operacja");
            kwota = db::record_field(*w, "kod_kwoty");
            procent = db::record_field(*w, "procent");
        }
        if (!edytkonttow(table, rok, konto, strona, operacja, kwota, procent)) continue;
        // Additions and changes write the same full set of fields; on a change the key fields get
        // the values the row was listed under.
        const bool ok = write_locked(*w, adding, [&](const PutField& put) {
            put_branch(put);
            put("rok", Value(rok));
            put("klucz", Value(padr(key, 29)));
            put("konto", konto);
            put("strona", strona);
            put("operacja", operacja);
            put("kod_kwoty", kwota);
            put("procent", procent);
        });
        if (ok)
            changed = true;
        else
            tk::kom3(Value("Rekord zaje`ty przez inne stanowisko !"), 0, 0, 3);
    }
    // The menu was drawn over the panel, so its lines are drawn again from the table.
    freshshkonta(panel, table, key);
}

void closeshkonta(const Value& panel) {
    tk::zwin(panel);
}

namespace {

// A numeric year is turned into four characters, and editing is allowed unless the third argument
// is a logical false. The fifth argument is not used.
const expr::Registrar reg_pl_kont("PL_KONT", [](expr::Args& a) {
    pl_kont(a[0].is_num() ? str(a[0].num(), 4, 0) : a[0].as_str(), a[1].as_str(),
            !a[2].is_log() || a[2].log(), a[3].as_str(), a[5].is_char() ? a[5].str() : "");
    return Value();
});
// The last five arguments are passed by reference, so an accepted form leaves its results in them.
const expr::Registrar reg_edytkonttow("EDYTKONTTOW", [](expr::Args& a) {
    return Value(edytkonttow(a[0].as_str(), a[2].as_str(), a[3], a[4], a[5], a[6], a[7]));
});
const expr::Registrar reg_inishkonta("INISHKONTA", [](expr::Args& a) {
    return inishkonta(a[0].as_str(), a[1].as_str());
});
const expr::Registrar reg_freshshkonta("FRESHSHKONTA", [](expr::Args& a) {
    freshshkonta(a[0], a[1].as_str(), a[2].as_str());
    return Value();
});
const expr::Registrar reg_shkonta("SHKONTA", [](expr::Args& a) {
    // shkonta needs a bool to write to, while the argument is a Value; the result is copied over
    // after the call.
    bool changed = false;
    shkonta(a[0], a[1].as_str(), a[2].as_str(), changed);
    a[3] = Value(changed);
    return Value();
});
const expr::Registrar reg_closeshkonta("CLOSESHKONTA", [](expr::Args& a) {
    closeshkonta(a[0]);
    return Value();
});

}  // namespace
}  // namespace platform::suite
