// Change of a goods code (ZMIEN_SKROT): the new code in every shared table that holds it - the
// goods register (cards and analytic records), document items, recipe lines, account
// assignments, group membership, packaging balances and links, substitute relations, order
// reservations and price-list entries. In the register without price history the change can
// be limited to the cards of the chosen purchase price: then only the rows that name a card of
// that price (document items, account keys, price-list entries, substitutes, packaging links
// and balances, reservations) follow them. Every recoded card and analytic record carries the
// change marks.
//
// All rewritten tables are locked whole, in a fixed order, before the first change and
// released together (CLOSESKRBAS, last first). From the first change to the last the change is
// recorded in a file of the data folder (pending_change.h): every rewrite replaces the old code
// where it is still found, so a change a dead station left is completed by repeating it.
#include "catalog/card/card.h"
#include "catalog/card/card_internal.h"
#include "catalog/card/pending_change.h"
#include "catalog/card/table_rewrite.h"
#include "catalog/catalog.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

using namespace card_detail;

namespace {

// How the group membership follows the new code.
enum class Groups { stay, follow, drop };

struct Change {
    std::string old_code, new_code;  // 13 each
    bool chosen = false;             // only the cards of the chosen price
    double price = 0;
    bool history = false;
    bool fk = false;  // the finance-accounting link is on
    Groups groups = Groups::stay;
    uint32_t recno = 0;
};

ChangeValues to_values(const Change& c) {
    return {{"old", c.old_code},
            {"new", c.new_code},
            {"chosen", c.chosen ? "T" : "F"},
            {"price", str(c.price, 13, 2)},
            {"history", c.history ? "T" : "F"},
            {"fk", c.fk ? "T" : "F"},
            {"groups", c.groups == Groups::follow ? "follow"
                       : c.groups == Groups::drop ? "drop"
                                                  : "stay"},
            {"recno", std::to_string(c.recno)}};
}

Change from_values(ChangeValues& v) {
    Change c;
    c.old_code = code13(v["old"]);
    c.new_code = code13(v["new"]);
    c.chosen = v["chosen"] == "T";
    c.price = val(v["price"]);
    c.history = v["history"] == "T";
    c.fk = v["fk"] == "T";
    c.groups = v["groups"] == "follow" ? Groups::follow
               : v["groups"] == "drop" ? Groups::drop
                                       : Groups::stay;
    c.recno = static_cast<uint32_t>(val(v["recno"]));
    return c;
}

bool table_used(const Change& c, size_t i) {
    if (i == 2) return c.history;
    if (i == 4) return c.fk;
    return true;
}

void set_code(db::WorkArea& w, const char* field, const Change& c) {
    db::put_field(w, field, Value(c.new_code));
}

// Whether a row names the card of the change by its price field: always outside the
// chosen-price mode; in it only the rows of the chosen price follow the recoded cards, the
// rows of the other prices stay with the cards that keep the old code.
bool of_chosen_price(db::WorkArea& w, const char* price_field, const Change& c) {
    return !c.chosen || fnum(w, price_field) == c.price;
}

// Every rewrite of the change, in order; each changes only what still holds the old code.
void rewrite(const Change& c) {
    const std::string branch = suite::branch_key();
    const std::string zaklad = suite::zaklad();
    // The progress bar moves on as each table is done.
    double done = 0;
    auto table_done = [&] { tk::goprogres(++done, 10); };
    // The goods register.
    {
        db::WorkArea& w = stock::stan_mag();
        for (std::string_view filt : {stock::kCardFilt, stock::kAnalyticFilt}) {
            if (filt == stock::kAnalyticFilt && !c.history) break;
            const bool by_price = c.chosen && filt == stock::kCardFilt;
            std::string key = text::_pl(branch + std::string(filt) + c.old_code);
            if (by_price) key += str(c.price, 13, 2);
            rewrite_range(
                w, by_price ? stock::kOrderGoodsPriceWh : stock::kOrderGoodsWh, key,
                [&](db::WorkArea& a) {
                    return of_branch(a) && ftext(a, "filt") == filt &&
                           ftext(a, "material") == c.old_code;
                },
                [&](db::WorkArea& a) { return !by_price || fnum(a, "cena") == c.price; },
                [&](db::WorkArea& a) {
                    set_code(a, "material", c);
                    // A recoded record is a changed one for the suite's other modules.
                    const bool is_card = filt == stock::kCardFilt;
                    db::put_field(a, "imp_status", Value(is_card ? db::get_import(false) : 0.0));
                    db::put_field(a, "stat_kwar", Value(""));
                });
        }
    }
    table_done();
    // Document items.
    rewrite_range(
        area("pozycje"), 3, branch + text::_pl(c.old_code),
        [&](db::WorkArea& a) { return of_branch(a) && ftext(a, "material") == c.old_code; },
        [&](db::WorkArea& a) { return of_chosen_price(a, "cena", c); },
        [&](db::WorkArea& a) { set_code(a, "material", c); });
    table_done();
    // Recipe lines.
    if (c.history)
        rewrite_range(
            area("skladnik"), 2, text::_pl(branch + c.old_code),
            [&](db::WorkArea& a) { return of_branch(a) && ftext(a, "material") == c.old_code; },
            [](db::WorkArea&) { return true; },
            [&](db::WorkArea& a) { set_code(a, "material", c); });
    table_done();
    // Account assignments: the key's first 13 characters are the code.
    if (c.fk)
        rewrite_all(
            area("matkonta"),
            [&](db::WorkArea& a) {
                const std::string k = ftext(a, "klucz");
                return of_branch(a) && k.substr(0, 13) == c.old_code &&
                       (!c.chosen || right(rtrim(k), 13) == str(c.price, 13, 2));
            },
            [&](db::WorkArea& a) {
                const std::string k = ftext(a, "klucz");
                db::put_field(a, "klucz", Value(c.new_code + k.substr(13)));
            });
    table_done();
    // Group membership.
    if (c.groups != Groups::stay)
        rewrite_range(
            area("matgrupy"), 2, branch + text::_pl(c.old_code),
            [&](db::WorkArea& a) { return of_branch(a) && ftext(a, "material") == c.old_code; },
            [](db::WorkArea&) { return true; },
            [&](db::WorkArea& a) {
                if (c.groups == Groups::follow)
                    set_code(a, "material", c);
                else
                    a.delete_record();
            });
    table_done();
    // Packaging balances of the branch (a balance names its packaging card by price too).
    rewrite_all(
        area("knt_opak"),
        [&](db::WorkArea& a) {
            return alltrim(ftext(a, "transakcja")).empty() && ftext(a, "zaklad") == zaklad &&
                   ftext(a, "opakowanie") == c.old_code && of_chosen_price(a, "cena", c);
        },
        [&](db::WorkArea& a) { set_code(a, "opakowanie", c); });
    table_done();
    // Goods-packaging links, goods side and packaging side, each side with its own price.
    for (const auto& [field, price] :
         {std::pair{"material", "cen_mat"}, std::pair{"opakowanie", "cen_opak"}})
        rewrite_all(
            area("opakow"),
            [&, f = field, p = price](db::WorkArea& a) {
                return ftext(a, "zaklad") == zaklad && ftext(a, f) == c.old_code &&
                       of_chosen_price(a, p, c);
            },
            [&, f = field](db::WorkArea& a) { set_code(a, f, c); });
    table_done();
    // Substitute relations, goods side and substitute side, each side with its own price.
    struct Side {
        int order;
        const char* field;
        const char* price;
    };
    for (const Side& side : {Side{1, "material", "cena"}, Side{2, "zamiennik", "cen_zam"}})
        rewrite_range(
            area("zamien"), side.order, text::_pl(zaklad + c.old_code),
            [&](db::WorkArea& a) {
                return ftext(a, "zaklad") == zaklad && ftext(a, side.field) == c.old_code;
            },
            [&](db::WorkArea& a) { return of_chosen_price(a, side.price, c); },
            [&](db::WorkArea& a) { set_code(a, side.field, c); });
    table_done();
    // Order reservations of the branch.
    rewrite_all(
        area("zamow"),
        [&](db::WorkArea& a) {
            return ftext(a, "zaklad") == zaklad && ftext(a, "material") == c.old_code &&
                   of_chosen_price(a, "cena", c);
        },
        [&](db::WorkArea& a) { set_code(a, "material", c); });
    table_done();
    // Price-list entries of goods.
    rewrite_range(
        area("cen_tow"), 2, text::_pl(zaklad + " " + c.old_code),
        [&](db::WorkArea& a) {
            return ftext(a, "zaklad") == zaklad && ftext(a, "czy_grupa") == " " &&
                   ftext(a, "material") == c.old_code;
        },
        [&](db::WorkArea& a) { return of_chosen_price(a, "cena", c); },
        [&](db::WorkArea& a) { set_code(a, "material", c); });
    table_done();
}

// Locks the tables of the change in order; false (those taken released) at the first refusal.
bool lock_tables(const Change& c, Value& flags) {
    return lock_change_tables([&](size_t i) { return table_used(c, i); }, flags);
}

const char* kOpenList = "ZAMIEN | KNT_OPAK | SKLADNIK | MATGRUPY | MATKONTA | CEN_TOW | ZAMOW";

// The goods list's tables, reopened as one set.
void reopen_list_tables(bool with_fk_module) {
    std::string list = "ZAMIEN | WALUTY | KONTRAHE | ";
    if (stock::price_history()) list += "SKLADNIK | ";
    list +=
        fk_on() ? "GRUPY | GRKONTA | MATGRUPY | MATKONTA | CENNIK | CEN_TOW" : "GRUPY | MATGRUPY";
    if (with_fk_module && fk_on()) list += " | FK_STAT | FK_KONTA | FK_OBR";
    db::_open_set(list, std::string(static_cast<size_t>(numtoken(list, "|")), 'S'));
}

}  // namespace

bool closeskrbas(Value& aBlokBazy) {
    if (!aBlokBazy.is_array()) return true;
    const int selected = db::areas().current_area();
    for (size_t i = kChangeTables.size(); i >= 1; --i) {
        if (i > aBlokBazy.arr().size() || !aBlokBazy.at(i).as_log()) continue;
        if (db::WorkArea* w = db::areas().find(lower_ascii(kChangeTables[i - 1]))) {
            db::AreaGuard sel(w->number());
            db::_db_unlock(0);
        }
        aBlokBazy.at(i) = Value(false);
    }
    db::areas().select_area(selected);
    return true;
}

namespace card_detail {

bool fk_on() {
    return memvar::log("p_fk") && memvar::log("_wrk_fk");
}

Value no_tables_locked() {
    Value flags = Value::array(kChangeTables.size());
    for (size_t i = 1; i <= kChangeTables.size(); ++i) flags.at(i) = Value(false);
    return flags;
}

bool lock_change_tables(const std::function<bool(size_t)>& used, Value& flags) {
    for (size_t i = 0; i < kChangeTables.size(); ++i) {
        if (!used(i) || flags.at(i + 1).as_log()) continue;
        db::AreaGuard sel(area(lower_ascii(kChangeTables[i])).number());
        const bool ok = db::_file_lock();
        flags.at(i + 1) = Value(ok);
        if (!ok) {
            closeskrbas(flags);
            return false;
        }
    }
    return true;
}

}  // namespace card_detail

bool zmien_skrot(bool dodgrupy, bool czy_fk) {
    finish_interrupted_goods_changes();
    db::WorkArea& w = stock::stan_mag();
    db::areas().select_area(w.number());
    const uint32_t recno = w.recno();
    const int order = w.order_number();
    Value flags = no_tables_locked();
    auto back = [&] {
        db::areas().select_area(w.number());
        w.set_order(order);
        w.go_to(recno);
    };
    {
        DeletedHidden hidden;
        db::KeepArea keep(&w, db::KeepArea::kOrderRecord);
        w.set_order(stock::kOrderGoodsWh);
        if (!w.seek(Value(text::_pl(suite::branch_key())), true) || !of_branch(w)) {
            keep.restore();
            return true;
        }
    }
    w.go_to(recno);
    if (!tk::decyzja(true, Value("Czy chcesz zmienic` skro`t towaru ?"), 0, 0,
                     Value::array(Array{Value("Zmiana skro`tu towaru."),
                                        Value("Proces zmiany skro`tu mox`e byc` dl`ugotrwal`y !")})))
        return true;
    Change c;
    c.history = stock::price_history();
    c.fk = fk_on();
    c.recno = recno;
    if (!c.history)
        c.chosen =
            tk::decyzja(false, Value("Czy zmienic` skro`t tylko dla towaru z wybrana` cena` ?"));
    if (!db::semaf_t(true)) return false;
    struct SemaphoreBack {
        db::WorkArea& w;
        uint32_t recno;
        ~SemaphoreBack() {
            db::AreaGuard sel(w.number());
            w.go_to(recno);
            db::semaf_f();
        }
    } semaphore_back{w, recno};
    db::_close_set("ZAMIEN");
    if (!db::_open_set(kOpenList, "SSSSSSS")) {
        tk::kom3(Value::array(Array{Value("Operacja zmiany skro`tu niemox`liwa z powodu"),
                                    Value("nieotwarcia odpowiednich baz !")}),
                 0, 0, 3);
        reopen_list_tables(false);
        back();
        return false;
    }
    struct SetBack {
        std::function<void()> fn;
        ~SetBack() { fn(); }
    } set_back{[&] {
        db::_close_set("ZAMIEN");
        reopen_list_tables(true);
        back();
    }};
    db::areas().select_area(w.number());
    c.old_code = ftext(w, "material");
    c.price = fnum(w, "cena");
    memvar::PrivateScope scope;
    scope.declare("get_mater", Value(c.old_code));
    const Value chosen(c.chosen);
    for (;;) {
        {
            tk::ColourSetGuard colours{Value(38)};
            const int row = 12, col = 4;
            term::put_text(row, col, tk::screen_form("Skro`t:"), term::pair_attr(38, 1));
            tk::GetList fields;
            // The entry one column behind its label, where the goods panel shows the code.
            auto g = tk::Get::memvar(row, col + 7, "get_mater", memvar::text("sp_pict"));
            g->valid([&](tk::Get&) { return ok_skrot(chosen); });
            fields.push_back(g);
            tk::readmodal(fields);
        }
        c.new_code = code13(memvar::text("get_mater"));
        if (term::lastkey() == term::K_ESC || alltrim(c.new_code).empty() ||
            c.new_code == c.old_code)
            break;
        db::areas().select_area(w.number());
        w.go_to(recno);
        if (!ok_skrot(chosen)) continue;
        if (!lock_tables(c, flags)) continue;
        // Whether the group membership follows the new code, decided before the first change.
        w.go_to(recno);
        if (mozna_matgrupy_entry(chosen)) {
            db::WorkArea& mg = area("matgrupy");
            db::KeepArea keep(&mg, db::KeepArea::kAll);
            DeletedHidden hidden;
            mg.set_order(2);
            const bool new_has = mg.seek(Value(suite::branch_key() + text::_pl(c.new_code))) &&
                                 ftext(mg, "material") == c.new_code;
            c.groups = new_has ? Groups::drop : Groups::follow;
        }
        {
            tk::WindowGuard bar(tk::initprogres());
            PendingChange pending;
            if (!pending.begin("recode", recno, to_values(c))) {
                closeskrbas(flags);
                tk::kom3(Value::array(Array{Value("Operacja zmiany skro`tu niemox`liwa z powodu"),
                                            Value("nieotwarcia odpowiednich baz !")}),
                         0, 0, 3);
                break;
            }
            rewrite(c);
            pending.complete();
            closeskrbas(flags);
        }
        if (c.groups == Groups::stay && dodgrupy) {
            db::AreaGuard sel(w.number());
            w.go_to(recno);
            dodtowdogrupy_entry(czy_fk);
        }
        break;
    }
    return true;
}

namespace card_detail {

// Completes a code change a dead station left; false when a table lock is refused.
bool complete_code_change(ChangeValues& values) {
    const Change c = from_values(values);
    const std::string tables = std::string(kOpenList) + " | POZYCJE | OPAKOW | STAN_MAG";
    if (!db::_open_set(tables, std::string(10, 'S'))) return false;
    struct CloseBack {
        ~CloseBack() { db::_close_set("ZAMIEN"); }
    } close_back;
    Value flags = no_tables_locked();
    if (!lock_tables(c, flags)) return false;
    rewrite(c);
    db::flush_all();
    closeskrbas(flags);
    return true;
}

}  // namespace card_detail

namespace {

const expr::Registrar reg_zmien_skrot("ZMIEN_SKROT", [](expr::Args& a) {
    return Value(zmien_skrot(a[0].as_log(), a[1].as_log()));
});
const expr::Registrar reg_closeskrbas("CLOSESKRBAS",
                                      [](expr::Args& a) { return Value(closeskrbas(a[0])); });

}  // namespace

}  // namespace goods
