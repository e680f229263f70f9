// Deletion of a goods item (DEL_MATER): the card STAN_MAG stands on and, with price history,
// every card and analytic record of its code and warehouse, together with what hangs on it in
// other tables (substitute relations, additional barcodes, account assignments, group
// membership, price-list entries, additional data and the recipe of a product).
//
// Every check that can refuse, and every question, comes before the first change: a refused
// goods item keeps all it had. From the first change to the last the deletion is recorded in a
// file of the data folder (pending_change.h); a station that dies part-way leaves it, and the
// next run completes the deletion. A neighbour routine that refuses (a row locked elsewhere)
// ends the deletion with the operator told: at the first neighbour the goods item keeps all it
// had; after it the deletion stays recorded, and the next run completes it.
//
// The card's semaphore is held from the first change to the end on every path; the table or
// record locks of STAN_MAG from before the first change.
#include <vector>

#include "catalog/card/card.h"
#include "catalog/card/card_internal.h"
#include "catalog/card/pending_change.h"
#include "catalog/catalog.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

using namespace card_detail;

namespace {

constexpr const char* kNotDeleted = "Towar nie zostal` usunie`ty !";
constexpr int kOrderSkladnikRecipe = 1;

// An unattended deletion (a report deleting its rows' goods) takes no message windows: the
// first reason of a refusal goes here instead.
std::string* g_refusal = nullptr;
bool unattended() {
    return g_refusal != nullptr;
}
// Records why the deletion stopped (the first reason only); false for the caller to return.
bool refuse(std::string_view why) {
    if (g_refusal && g_refusal->empty()) *g_refusal = std::string(why);
    return false;
}
// The same message shown when attended, the reason recorded when not.
bool refuse(std::string_view why, const Value& message) {
    if (!unattended()) tk::kom3(message, 0, 0, 3);
    return refuse(why);
}
constexpr int kOrderSkladnikComponent = 2;

// What the deletion works on, as recorded for a completion after a crash.
struct Goods {
    std::string material;  // 13
    int magazyn = 0;
    double cena = 0;
    bool history = false;
    std::string id_mater;
    std::string skl;  // recipe number with lines to delete, blank when none
    bool czy_del_fk = false;
    bool used = false;
    uint32_t recno = 0;
};

ChangeValues to_values(const Goods& g) {
    return {{"material", g.material},          {"magazyn", std::to_string(g.magazyn)},
            {"cena", str(g.cena, 13, 2)},      {"history", g.history ? "T" : "F"},
            {"id_mater", g.id_mater},          {"skl", g.skl},
            {"fk", g.czy_del_fk ? "T" : "F"},  {"used", g.used ? "T" : "F"},
            {"recno", std::to_string(g.recno)}};
}

Goods from_values(ChangeValues& v) {
    Goods g;
    g.material = code13(v["material"]);
    g.magazyn = static_cast<int>(val(v["magazyn"]));
    g.cena = val(v["cena"]);
    g.history = v["history"] == "T";
    g.id_mater = v["id_mater"];
    g.skl = padr(v["skl"], 10);
    g.czy_del_fk = v["fk"] == "T";
    g.used = v["used"] == "T";
    g.recno = static_cast<uint32_t>(val(v["recno"]));
    return g;
}

std::string substitute_key(const Goods& g) {
    return g.material + str(e_round(g.cena, 2), 13, 2) + str(g.magazyn, 3, 0);
}

std::string shown(const std::string& code) {
    return tk::screen_form(alltrim(code));
}

// The account key and description of DELKTOW.
void account_key(const Goods& g, std::string& key, std::string& desc) {
    key = g.material + str(g.magazyn, 3, 0);
    desc = "Towar: " + alltrim(g.material) + ", mag: " + alltrim(str(g.magazyn, 3, 0));
    if (!g.history) {
        key += str(g.cena, 13, 2);
        desc += alltrim(str(g.cena, 13, 2));
    }
}

// Opens a table shared for the time of a scope when it is not open.
struct OpenedHere {
    std::string name;
    bool opened = false, ok = true;
    explicit OpenedHere(std::string n) : name(std::move(n)) {
        if (!db::_test_open(name)) ok = opened = db::_open_set(name, "S");
    }
    ~OpenedHere() {
        if (opened) db::_close_only(name);
    }
};

// The packaging links of the goods item; false (with the message) when it has one.
bool packaging_free(const Goods& g) {
    if (!db::_test_open("OPAKOW")) return true;
    db::SavedAreas saved;
    saved.save("OPAKOW", 2);
    db::WorkArea& o = area("opakow");
    DeletedHidden hidden;
    const std::string tail = g.material + str(g.magazyn, 3, 0) + str(g.cena, 13, 2);
    if (o.seek(Value(text::_pl(suite::zaklad() + " " + tail))))
        return refuse(
            "Opakowanie powia`zane z towarem",
            Value::array(Array{Value("Opakowanie: \"" + shown(g.material) + "\" jest powia`zane"),
                               Value("z towarem: \"" + shown(ftext(o, "material")) + "\" !")}));
    o.set_order(1);
    if (o.seek(Value(text::_pl(suite::zaklad() + tail))))
        return refuse("Towar powia`zany z opakowaniem",
                      Value::array(Array{
                          Value("Towar: \"" + shown(g.material) + "\" jest powia`zany"),
                          Value("z opakowaniem: \"" + shown(ftext(o, "opakowanie")) + "\" !")}));
    return true;
}

// Whether document items use the goods item (without price history: at its purchase price).
bool used_on_documents(const Goods& g) {
    if (!db::_test_open("POZYCJE")) return false;
    db::WorkArea& p = area("pozycje");
    db::KeepArea keep(&p, db::KeepArea::kAll);
    DeletedHidden hidden;
    p.set_order(3);
    const std::string key = suite::branch_key() + text::_pl(g.material) + str(g.magazyn, 3, 0);
    if (!p.seek(Value(key))) return false;
    if (g.history) return true;
    for (; !p.eof() && of_branch(p) && ftext(p, "material") == g.material &&
           fnum(p, "magazyn") == g.magazyn;
         p.skip(1))
        if (fnum(p, "cena") == g.cena) return true;
    return false;
}

// The record numbers of a recipe's lines.
std::vector<uint32_t> recipe_lines(db::WorkArea& s, const std::string& skl) {
    std::vector<uint32_t> out;
    s.set_order(kOrderSkladnikRecipe);
    for (bool f = s.seek(Value(text::_pl(suite::branch_key() + skl))); f && !s.eof(); s.skip(1)) {
        if (!of_branch(s) || ftext(s, "skladniki") != skl) break;
        out.push_back(s.recno());
    }
    return out;
}

// The removals after the checks, each repeatable. False when a neighbour refused (its message
// shown; kNotDeleted follows unless the neighbour reports itself).
bool remove_related(const Goods& g, bool& touched) {
    step("groups");
    if (!deltowgr_entry(g.material))
        return refuse(g.history ? "Nie usunie`ty z grupy towarowej"
                                : "Towar nie usnie`ty z grupy material`owej",
                      Value(kNotDeleted));
    // From here on a refusal finds the goods item already stripped of its group membership.
    touched = true;
    step("substitutes");
    if (!del_zamien(substitute_key(g))) return refuse("Nie usunie`te zamienniki do towaru");
    if (g.history) {
        step("barcodes");
        if (!del_tow_kody(g.material, g.magazyn, jest_delta(), jest_prevo()))
            return refuse("Nie usunie`te kody kreskowe", Value(kNotDeleted));
    }
    if (g.czy_del_fk) {
        step("accounts");
        std::string key, desc;
        account_key(g, key, desc);
        if (!suite::delktow("MATKONTA", key, desc))
            return refuse(g.history ? "Nie usunie`te konta towaru" : "Nie usnie`te konta towaru");
    }
    step("group substitutes");
    const std::string key29 = g.material + str(g.magazyn, 3, 0) + str(g.cena, 13, 2);
    if (!deltowzast_entry(key29))
        return refuse(g.history ? "Towar zaste`pczy w grupie" : "Nie usunie`ty jako zamiennik",
                      Value(kNotDeleted));
    step("price lists");
    if (!deltowcen_entry(g.material, g.magazyn, g.cena))
        return refuse(g.history ? "Towar nie usunie`ty z cennika" : "Towar nie usnie`ty z cennika",
                      Value(kNotDeleted));
    if (g.history) {
        step("additional data");
        if (!del_mat_dod_entry(g.id_mater))
            return refuse("Nie usunie`te dane dodatkowe", Value(kNotDeleted));
    }
    return true;
}

// Deletes the recipe lines still there (each under its record lock). False when one is
// locked elsewhere.
bool delete_recipe(const std::string& skl) {
    if (alltrim(skl).empty()) return true;
    OpenedHere open("SKLADNIK");
    if (!open.ok) return false;
    db::WorkArea& s = area("skladnik");
    db::KeepArea keep(&s, db::KeepArea::kAll);
    db::areas().select_area(s.number());
    DeletedHidden hidden;
    for (uint32_t r : recipe_lines(s, skl)) {
        s.go_to(r);
        if (!db::_rec_lock(r)) return false;
        s.delete_record();
        s.table().flush_record();
        step("recipe line");
    }
    db::_db_unlock(0);
    return true;
}

// The key of the goods item's records of one `filt` in the warehouse-and-goods order.
std::string records_key(const Goods& g, std::string_view filt) {
    return text::_pl(suite::branch_key() + std::string(filt) + str(g.magazyn, 3, 0) + g.material);
}
// The record STAN_MAG stands on is one of the goods item's of that `filt`.
bool of_goods(db::WorkArea& w, const Goods& g, std::string_view filt) {
    return !w.eof() && of_branch(w) && ftext(w, "filt") == filt &&
           ftext(w, "material") == g.material && fnum(w, "magazyn") == g.magazyn;
}

// Deletes the goods item's records of STAN_MAG still there; the caller holds the lock.
void delete_records(const Goods& g) {
    db::WorkArea& w = stock::stan_mag();
    DeletedHidden hidden;
    if (!g.history) {
        w.go_to(g.recno);
        if (!w.eof() && !w.table().deleted() && of_branch(w) &&
            ftext(w, "filt") == stock::kCardFilt && ftext(w, "material") == g.material &&
            fnum(w, "magazyn") == g.magazyn && fnum(w, "cena") == g.cena) {
            w.delete_record();
            w.table().flush_record();
        }
        return;
    }
    db::KeepArea keep(&w, db::KeepArea::kOrder);
    w.set_order(stock::kOrderWhGoods);
    for (std::string_view filt : {stock::kCardFilt, stock::kAnalyticFilt}) {
        while (w.seek(Value(records_key(g, filt))) && of_goods(w, g, filt)) {
            w.delete_record();
            w.table().flush_record();
            step("stock record");
        }
    }
}

// The stock on hand the deletion would take: the card's or, with price history, the first
// quantity other than 0 among every card and lot of the code in the warehouse; 0 when none.
double stock_taken(const Goods& g) {
    db::WorkArea& w = stock::stan_mag();
    db::KeepArea keep(&w, db::KeepArea::kAll);
    DeletedHidden hidden;
    if (!g.history) {
        w.go_to(g.recno);
        return w.eof() ? 0 : fnum(w, "ilosc");
    }
    w.set_order(stock::kOrderWhGoods);
    for (std::string_view filt : {stock::kCardFilt, stock::kAnalyticFilt}) {
        for (bool at = w.seek(Value(records_key(g, filt))); at && of_goods(w, g, filt); w.skip(1)) {
            if (const double q = fnum(w, "ilosc"); q != 0) return q;
        }
    }
    return 0;
}

void log_deletion(const Goods& g, bool recipe) {
    std::string t = "Mat.:" + alltrim(g.material) + "|";
    if (!g.history) {
        t += alltrim(str(g.magazyn, 3, 0)) + "|" + str(g.cena, 13, 2);
        if (g.used) t += "|wykorzystany";
    } else {
        t += str(g.magazyn, 3, 0) + "|";
        if (g.used) t += "wykorzyst.|";
        if (recipe) t += "recepta";
    }
    fs::raport(6015, t);
}

// The changes of a deletion from the first to the last, under the locks the caller holds.
// False when a neighbour refused; touched tells whether something was removed before.
bool carry_out(const Goods& g, bool& touched) {
    db::WorkArea& w = stock::stan_mag();
    if (!remove_related(g, touched)) return false;
    if (g.history) {
        if (!delete_recipe(g.skl)) {
            return refuse("Nie zal`ox`ona blokada rekordu", Value("Receptury nie usunie`to !"));
        }
        w.go_to(g.recno);
        if (!w.eof() && !w.table().deleted()) {
            db::put_field(w, "skladniki", Value(space(10)));
            db::put_field(w, "imp_status", Value(db::get_import(false)));
            db::put_field(w, "stat_kwar", Value(""));
            w.table().flush_record();
        }
    }
    step("cards");
    delete_records(g);
    log_deletion(g, g.history && !alltrim(g.skl).empty());
    return true;
}

}  // namespace

bool del_mater(bool czy_del_fk, std::string* refusal) {
    struct Unattended {
        std::string* kept;
        explicit Unattended(std::string* r) : kept(g_refusal) {
            g_refusal = r;
            if (r) r->clear();
        }
        ~Unattended() { g_refusal = kept; }
    } mode(refusal);
    finish_interrupted_goods_changes();
    db::WorkArea& w = stock::stan_mag();
    db::areas().select_area(w.number());
    if (w.eof()) return false;
    Goods g;
    g.material = ftext(w, "material");
    g.magazyn = static_cast<int>(fnum(w, "magazyn"));
    g.cena = fnum(w, "cena");
    g.history = stock::price_history();
    g.id_mater = ftext(w, "id_mater");
    g.czy_del_fk = czy_del_fk;
    g.recno = w.recno();
    std::string skl = fnum(w, "typ_rec") != 0 ? ftext(w, "skladniki") : space(10);

    if (!packaging_free(g)) return false;
    g.used = used_on_documents(g);
    db::areas().select_area(w.number());
    if (g.used && !unattended()) {
        term::clear_keyboard();
        if (!tk::decyzja(false, Value("Czy wykasowac` pozycje` ?"), 0, 0,
                         Value::array(Array{Value("Przedmiot obrotu: \"" + alltrim(g.material) +
                                                  "\" - jest wykorzystany !")})))
            return false;
    }
    // Deleting many goods one after another (unattended), a question names the goods item it
    // is about: the card is not on the screen then.
    const std::string named =
        "Towar " + text::_p(alltrim(g.material)) + " w mag. " + alltrim(str(g.magazyn, 3, 0));
    if (jest_zamien(substitute_key(g)) &&
        !tk::decyzja(false, Value("Czy mimo to suna`c` towar ?"), 0, 0,
                     unattended()
                         ? Value::array(Array{
                               Value(named + (g.history ? std::string()
                                                        : " cena: " + alltrim(str(g.cena, 13, 2)))),
                               Value("jest zamiennikiem do innego towaru.")})
                         : Value::array(Array{Value("Usuwany towar jest zamiennikiem"),
                                              Value("do innego towaru.")})))
        return refuse("Zamiennik do innego towaru");
    db::areas().select_area(w.number());
    w.go_to(g.recno);
    if (!db::semaf_t(true)) return refuse("Nie zal`ox`ona blokada semaforowa");
    struct Release {
        db::WorkArea& w;
        uint32_t recno;
        ~Release() {
            db::AreaGuard sel(w.number());
            w.go_to(recno);
            db::semaf_f();
            db::_db_unlock(0);
        }
    } release{w, g.recno};

    std::optional<OpenedHere> skladnik;
    std::vector<uint32_t> held_lines;
    struct LinesBack {
        std::vector<uint32_t>* lines;
        ~LinesBack() {
            db::WorkArea* s = db::areas().find("skladnik");
            if (!s || lines->empty()) return;
            db::AreaGuard sel(s->number());
            db::KeepArea keep(s, db::KeepArea::kRecord);
            db::_db_unlock(0);
            for (uint32_t r : *lines) {
                s->go_to(r);
                db::semaf_f();
            }
        }
    };
    if (g.history) {
        skladnik.emplace("SKLADNIK");
        if (!skladnik->ok) return refuse("Nie otwarta baza skl`adniko`w receptur");
        db::WorkArea& s = area("skladnik");
        db::KeepArea keep(&s, db::KeepArea::kAll);
        DeletedHidden hidden;
        s.set_order(kOrderSkladnikComponent);
        if (s.seek(Value(text::_pl(suite::branch_key() + g.material + str(g.magazyn, 3, 0)))))
            return refuse(
                "Skl`adnik receptury",
                Value::array(Array{Value("Aktualny towar jest skl`adnikiem receptury !"),
                                   Value("Mox`na go usuna`c` dopiero po skasowaniu recepty.")}));
        if (!alltrim(skl).empty() && recipe_lines(s, skl).empty()) skl = space(10);
        g.skl = skl;
    }
    LinesBack lines_back{&held_lines};
    if (g.history && !alltrim(g.skl).empty()) {
        if (!tk::decyzja(false, Value("Czy na pewno chcesz usuna`c` recepture` ?"), 0, 0,
                         Value::array(Array{Value(unattended() ? named + " jest receptura`."
                                                               : "Aktualny towar jest receptura`."),
                                            Value("Jego usunie`cie spowoduje skasowanie"),
                                            Value("informacji o skl`adzie tej receptury !")})))
            return refuse("Receptura");
        db::WorkArea& s = area("skladnik");
        db::AreaGuard sel(s.number());
        db::KeepArea keep(&s, db::KeepArea::kAll);
        DeletedHidden hidden;
        for (uint32_t r : recipe_lines(s, g.skl)) {
            s.go_to(r);
            if (!db::semaf_t(true))
                return refuse("Nie zal`ox`ona blokada semaforowa",
                              Value("Receptury nie usunie`to !"));
            held_lines.push_back(r);
            if (!db::_rec_lock(r))
                return refuse("Nie zal`ox`ona blokada rekordu", Value("Receptury nie usunie`to !"));
        }
    }
    // Deleting unattended (a report deleting its rows' goods), a goods item still holding
    // stock stays: its stock records would go with it, the operator never shown which.
    if (unattended()) {
        if (const double q = stock_taken(g); q != 0)
            return refuse("Na stanie " + alltrim(str(q, 13, 3)) + ", nie usunie`ty");
    }
    db::areas().select_area(w.number());
    w.go_to(g.recno);
    if (g.history ? !db::_file_lock() : !db::_rec_lock())
        return refuse(g.history ? "Nie zal`ox`ona blokada bazy" : "Nie zal`ox`ona blokada rekordu");

    PendingChange pending;
    if (!pending.begin("delete", g.recno, to_values(g)))
        return refuse("Towar nie zostal` usunie`ty", Value(kNotDeleted));
    bool touched = false;
    const bool done = carry_out(g, touched);
    if (done && refusal)
        *refusal = g.used ? (g.history ? "Usunie`ty wykorzystany w dokumentach"
                                       : "Usunie`ty, wykorzystany w dokumentach")
                          : "Usunie`ty";
    if (done) {
        pending.complete();
    } else if (touched) {
        // A neighbour refused after others had removed their rows: the goods item can no longer
        // stay as it was, so its deletion stays recorded and is completed whole by the next
        // deletion, code change or start of the program, once the rows are free.
        db::flush_all();
        if (!unattended())
            tk::kom3(Value("Usuwanie towaru zostanie dokon`czone przy naste`pnym uruchomieniu !"),
                     0, 0, 3);
    } else {
        pending.abandon();
    }
    db::areas().select_area(w.number());
    w.go_to(g.recno);
    w.skip(0);
    return done;
}

namespace card_detail {

// Completes a deletion a dead station left; false when a lock or neighbour still refuses.
bool complete_deletion(ChangeValues& values) {
    const Goods g = from_values(values);
    db::WorkArea& w = stock::stan_mag();
    db::AreaGuard sel(w.number());
    db::KeepArea keep(&w, db::KeepArea::kAll);
    if (g.history ? !db::_file_lock() : !db::_rec_lock(g.recno)) return false;
    bool touched = false;
    const bool done = carry_out(g, touched);
    db::AreaGuard again(w.number());
    db::_db_unlock(0);
    return done;
}

}  // namespace card_detail

namespace {

const expr::Registrar reg_del_mater("DEL_MATER",
                                    [](expr::Args& a) { return Value(del_mater(a[0].as_log())); });

}  // namespace

}  // namespace goods
