// Maintenance of the group register: adding, changing and deleting a group (with its
// memberships, its accounts and its goods' accounts), adding goods to the current group and
// taking one out.
//
// A new group takes its number while the whole of GRUPY is locked (the branch's highest number
// plus 1, or 0 for the first), so two stations never give one number twice; while a
// renumbering of the branch is unfinished no group is added. A changed or deleted group is held
// by its semaphore. A deletion first takes every lock it needs (the file lock of MATGRUPY, the
// group's account rows) and passes the price-list step; only then does it delete the goods'
// accounts, the group's accounts, the memberships and the group record, so a refusal at any
// step leaves the group as it was.
#include <span>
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
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/expr/error.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods::groups_detail {

namespace {

struct GroupForm {
    Value nazwa, uwagi, upust, kategoria;
};

// The group form; true when confirmed with Enter (false on Esc).
bool read_group_form(GroupForm& f, bool adding) {
    tk::ColourSetGuard colours{Value(38.0)};
    tk::WindowGuard window(tk::_rozwin(-2, 10, 10, 16, 70, "Wprowadz` dane", Value(38.0)));
    const char* labels[] = {"Grupa:", "Uwagi:", "Upust:", "Id kategorii (PrestaShop):"};
    for (int i = 0; i < 4; ++i) {
        term::devpos(12 + i, 15);
        term::devout(text::_p(labels[i]));
    }
    Value* vars[] = {&f.nazwa, &f.uwagi, &f.upust, &f.kategoria};
    const char* names[] = {"_grupa", "_uwagi", "_upust", "_id_pre_cat"};
    const char* pictures[] = {"", "", "999.99", "999999999"};
    tk::GetList gets;
    for (int i = 0; i < 4; ++i)
        gets.push_back(tk::Get::ref(12 + i, 16 + static_cast<int>(std::string(labels[i]).size()),
                                    *vars[i], names[i], pictures[i]));
    gets[0]->valid([&f, adding](tk::Get&) { return ok_grupa(f.nazwa.as_str(), adding); });
    gets[2]->valid([&f, adding](tk::Get&) {
        const double u = f.upust.as_num();
        return adding ? u >= 0 && u < 100 : ok_upust(u);
    });
    gets[3]->valid([&f](tk::Get&) { return f.kategoria.as_num() >= -1; });
    tk::readmodal(gets);
    return term::lastkey() != term::K_ESC;
}

void write_group(db::WorkArea& g, const GroupForm& f) {
    db::put_field(g, "przeds", Value(suite::przeds()));
    db::put_field(g, "zaklad", Value(suite::zaklad()));
    db::put_field(g, "nazwa", f.nazwa);
    db::put_field(g, "uwagi", f.uwagi);
    db::put_field(g, "upust", Value(f.upust.as_num(), 6, 2));
    db::put_field(g, "stat_kwar", Value(""));
    const int w = db::field_width(g, "id_pre_cat");
    db::put_field(g, "id_pre_cat", Value(str(f.kategoria.as_num(), w, 0)));
}

bool questions() {
    return memvar::num("p_query") > 1;
}

// The group's own account assignments of every year, all locked (records in `rows`); false,
// with nothing held, when one of them cannot be locked.
bool lock_group_accounts(const std::string& grupa, std::vector<uint32_t>& rows) {
    rows.clear();
    db::WorkArea* gk = db::areas().find("grkonta");
    if (!gk) return true;
    db::KeepArea keep(gk);
    gk->set_order(3);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    db::db_set_scope(*gk, 255, Value(text::_pl(przeds + zaklad)));
    for (gk->go_top(); !gk->eof(); gk->skip(1))
        if (db::field_text(*gk, "klucz") == padr(grupa, 29)) rows.push_back(gk->recno());
    db::AreaGuard sel(gk->number());
    for (uint32_t r : rows) {
        gk->go_to(r);
        if (!db::_rec_lock(r)) {
            db::_db_unlock(0);
            rows.clear();
            return false;
        }
    }
    return true;
}

// Deletes the account assignments lock_group_accounts holds, and gives their locks back.
void delete_group_accounts(const std::vector<uint32_t>& rows) {
    db::WorkArea* gk = db::areas().find("grkonta");
    if (!gk) return;
    db::KeepArea keep(gk);
    db::AreaGuard sel(gk->number());
    for (uint32_t r : rows) {
        gk->go_to(r);
        gk->delete_record();
    }
    db::_db_unlock(0);
}

// The locks a group's deletion holds until everything is deleted or the deletion is refused:
// the file lock of MATGRUPY and the group's account rows, each given back on every exit.
struct DeletionLocks {
    db::WorkArea* matgrupy = nullptr;
    std::vector<uint32_t> accounts;
    ~DeletionLocks() {
        if (matgrupy) {
            db::AreaGuard sel(matgrupy->number());
            db::_db_unlock(0);
        }
        if (db::WorkArea* gk = db::areas().find("grkonta"); gk && !accounts.empty()) {
            db::AreaGuard sel(gk->number());
            db::_db_unlock(0);
        }
    }
};

const char* const kAccountsLeft[] = {"Konta grupy dla towaro`w nie mogl`y byc` usunie`te",
                                     "z powodu niezablokowania bazy MATKONTA.DBF.",
                                     "Konta nalex`y usuna`c` dla kax`dego towaru z osobna."};

Value accounts_left_lines() {
    return Value::array(
        {Value(kAccountsLeft[0]), Value(kAccountsLeft[1]), Value(kAccountsLeft[2])});
}

}  // namespace

bool add_group(bool& declined) {
    db::WorkArea& g = need("VIEWGROUPS", "grupy");
    declined = false;
    const bool empty_branch = [&] {
        db::KeepArea keep(&g, db::KeepArea::kOrderRecord);
        g.set_order(2);
        return !g.seek(Value(branch_prefix()));
    }();
    if (questions() || empty_branch) {
        const Value note = empty_branch ? Value("Rejestr grup jest pusty !") : Value();
        if (!tk::decyzja(true, Value("Czy dodac` nowa` grupe` ?"), 0, 0, note)) {
            declined = true;
            return false;
        }
    }
    const uint32_t remembered = g.recno();
    GroupForm f{Value(space(db::field_width(g, "nazwa"))),
                Value(space(db::field_width(g, "uwagi"))), Value(0.0, 6, 2), Value(-1.0, 9, 0)};
    for (;;) {
        if (!read_group_form(f, true)) {
            if (tk::decyzja(true, Value("Czy chcesz zrezygnowac` z wprowadzania nowej grupy ?")))
                return false;
            continue;
        }
        if (!tk::decyzja(true, Value("Czy chcesz zapisac` dane ?"))) return false;
        db::AreaGuard sel(g.number());
        if (db::_file_lock()) {
            // No number is given out while a renumbering of the branch is unfinished.
            if (fs::file(suite::przeds_path(suite::przeds()) + czmplik())) {
                db::_db_unlock(0);
                tk::kom3(Value("Odtwarzanie zmiany numeracji grup nie zostal`o dokon`czone !"), 0,
                         0, 3);
                return false;
            }
            if (ok_grupa(f.nazwa.as_str(), true)) {
                g.set_order(2);
                const Value top = db::cmx_set_scope(g, 0, Value(branch_prefix()));
                const Value bottom = db::cmx_set_scope(g, 1, Value(branch_prefix()));
                g.go_bottom();
                const double number = g.eof() ? 0 : val(db::field_text(g, "grupa")) + 1;
                db::cmx_set_scope(g, 0, top);
                db::cmx_set_scope(g, 1, bottom);
                g.set_order(1);
                g.go_to(remembered);
                if (db::_appe_blan(false)) {
                    db::put_field(g, "grupa", Value(group_number(number)));
                    write_group(g, f);
                    db::_db_unlock(0);
                    return true;
                }
            }
            db::_db_unlock(0);
        }
        db::flush_all();
    }
}

void change_group() {
    db::WorkArea& g = need("VIEWGROUPS", "grupy");
    if (questions() && !tk::decyzja(true, Value("Czy dokonac` edycji pozycji ?"))) return;
    db::AreaGuard sel(g.number());
    if (!db::semaf_t(true)) return;
    const std::string id = db::field_text(g, "id_pre_cat");
    GroupForm f{db::field_value(g, "nazwa"), db::field_value(g, "uwagi"),
                Value(db::field_num(g, "upust"), 6, 2),
                Value(alltrim(id).empty() ? -1.0 : val(id), 9, 0)};
    for (;;) {
        if (!read_group_form(f, false)) {
            if (tk::decyzja(true, Value("Czy chcesz zrezygnowac` z edycji grupy ?"))) break;
            continue;
        }
        if (tk::decyzja(true, Value("Czy chcesz zapisac` dane ?"))) {
            db::areas().select_area(g.number());
            if (db::_rec_lock()) {
                if (ok_grupa(f.nazwa.as_str(), false)) write_group(g, f);
                db::_db_unlock(1);
            }
            db::flush_all();
        }
        break;
    }
    db::areas().select_area(g.number());
    db::semaf_f();
}

void delete_group(bool czy_fk) {
    db::WorkArea& g = need("VIEWGROUPS", "grupy");
    db::WorkArea& m = need("VIEWGROUPS", "matgrupy");
    const bool has_goods = !empty_grupa();
    const std::string grupa = db::field_text(g, "grupa");
    if (questions() &&
        !tk::decyzja(true, Value("Chcesz usuna`c` grupe` ?"), 0, 0,
                     has_goods ? Value("Grupa posiada wprowadzone towary !") : Value()))
        return;
    if (pricelists::gr_w_cenniku(grupa)) return;
    const bool accounts =
        czy_fk && tk::decyzja(true, Value("Usuna`c` konta grupy dla wszystkich towaro`w grupy ?"));
    db::AreaGuard sel(g.number());
    if (!db::semaf_t(true)) return;
    bool accounts_ok = true;
    db::areas().select_area(g.number());
    if (db::_rec_lock()) {
        // Everything that may refuse comes first, with nothing deleted yet: the memberships'
        // table and the group's account rows are locked, and the price-list step is done. Only
        // then do the goods' accounts, the group's accounts, the memberships and the group go,
        // so a refused deletion leaves the group whole with its goods.
        DeletionLocks held;
        bool allowed = true;
        if (has_goods) {
            db::AreaGuard msel(m.number());
            if (db::_file_lock())
                held.matgrupy = &m;
            else
                allowed = false;
        }
        if (czy_fk && allowed) allowed = lock_group_accounts(grupa, held.accounts);
        if (allowed) allowed = pricelists::delgrcen(grupa);
        if (allowed) {
            db::areas().select_area(g.number());
            if (accounts) accounts_ok = usunkgr();
            if (czy_fk) delete_group_accounts(held.accounts);
            if (has_goods) {
                db::SavedAreas saved;
                saved.save("MATGRUPY", 1);
                const std::string key = branch_prefix() + grupa;
                std::vector<uint32_t> members;
                for (bool f = m.seek(Value(key)); f && !m.eof(); m.skip(1)) {
                    if (db::field_text(m, "przeds") + db::field_text(m, "zaklad") +
                            db::field_text(m, "grupa") !=
                        key)
                        break;
                    if (!m.table().deleted()) members.push_back(m.recno());
                }
                for (uint32_t r : members) {
                    m.go_to(r);
                    m.delete_record();
                }
            }
            db::areas().select_area(g.number());
            g.delete_record();
        }
        db::areas().select_area(g.number());
        db::_db_unlock(1);
    }
    db::areas().select_area(g.number());
    db::semaf_f();
    if (accounts && !accounts_ok) tk::kom3(accounts_left_lines(), 0, 0, 0);
}

bool add_goods(bool czy_fk, bool& declined) {
    declined = false;
    const bool empty = empty_grupa();
    if (questions() || empty) {
        if (!tk::decyzja(true, Value("Czy dodac` nowy towar ?"), 0, 0,
                         empty ? Value("Brak towaro`w w grupie !") : Value())) {
            declined = true;
            return false;
        }
    }
    db::WorkArea& m = need("VIEWGROUPS", "matgrupy");
    tk::ColourSetGuard colours{Value(38.0)};
    tk::WindowGuard window(tk::_rozwin(-2, 10, 27, 13, 53, "Wprowadz` dane", Value(38.0)));
    term::devpos(12, 30);
    term::devout("Towar:");
    Value towar(space(db::field_width(m, "material")));
    for (;;) {
        tk::StatlineGuard line("F2-Sl`ownik towaro`w,Enter-Zatwierdzenie,Esc-Wyjs`cie");
        const Value f2 = term::setkey(
            term::K_F2,
            Value(expr::make_block([](std::span<Value>) { return Value(slowtowar()); })));
        tk::GetList gets{tk::Get::ref(12, 37, towar, "_towar", memvar::text("sp_pict"))};
        gets[0]->valid([&towar, czy_fk](tk::Get&) { return ok_towar(towar.as_str(), czy_fk); });
        tk::readmodal(gets);
        term::setkey(term::K_F2, f2);
        if (term::lastkey() == term::K_ESC) {
            if (tk::decyzja(true,
                            Value("Czy chcesz zrezygnowac` z wprowadzania towaru do grupy ?"))) {
                declined = true;
                return false;
            }
            continue;
        }
        db::flush_all();
        return true;
    }
}

void remove_goods(bool czy_fk) {
    db::WorkArea& m = need("VIEWGROUPS", "matgrupy");
    if (!tk::decyzja(true, Value("Chcesz usuna`c` towar z grupy ?"))) return;
    const bool accounts =
        czy_fk &&
        tk::decyzja(true, Value("Chcesz usuna`c` konta grupy dla towaro`w usuwanych z grupy ?"));
    db::AreaGuard sel(m.number());
    if (!db::semaf_t(true)) return;
    bool accounts_ok = true;
    if (accounts) accounts_ok = usunktow();
    db::areas().select_area(m.number());
    if (db::_rec_lock()) {
        m.delete_record();
        db::_db_unlock(1);
    }
    db::semaf_f();
    if (accounts && !accounts_ok) tk::kom3(accounts_left_lines(), 0, 0, 3);
}

}  // namespace goods::groups_detail
