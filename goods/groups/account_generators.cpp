// The account generators: one account assignment (account, side, operation, amount kind and
// percent of the working year) given to, or removed from, every group or goods card the
// operator selects in the selection generator, with a run report.
//
// An assignment is identified by enterprise, branch, year, key, account, operation and amount
// code; side and percent are not part of it, so an existing row is never changed by a new
// assignment and a removal takes only the one row found. A removal holds the table's semaphore
// and the row's lock while it deletes.
#include <string>
#include <vector>

#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/posting/posting.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using namespace groups_detail;

namespace {

// One run over groups (GRKONTA) or goods cards (MATKONTA).
struct AccountRun {
    // Picks the table, the key source and the report layout for the whole run, so the same
    // routines serve groups and goods cards.
    bool goods = false;
    bool del = false;
    // n_all counts every item handled. n_jest counts those already in the wanted state: the
    // assignment exists when adding, or is absent when removing. n_nieskas counts failed appends
    // or locks. Each item raises at most one of the last two, so the successes are what remains.
    double n_all = 0, n_jest = 0, n_nieskas = 0;

    const char* table() const { return goods ? "matkonta" : "grkonta"; }
    // Reads the record on which STAN_MAG or GRUPY stands at the moment of the call, whichever area
    // is selected. The key is therefore right only while that table stays on the item being
    // handled.
    std::string klucz() const {
        return goods ? card_key(need("KONTAGEN", "stan_mag"))
                     : db::field_text(need("KONGRGEN", "grupy"), "grupa");
    }
    // Adding and removing both look up the row with this key, so its parts, their order and widths
    // must agree with order 1 of the account table. The item key fills 29 characters, the account
    // 14 and the amount code 3, so code 1 is written as "  1".
    std::string match_key() const {
        return text::_pl(branch_prefix() + accounting_year() + padr(klucz(), 29) +
                         padr(memvar::text("_konto"), 14) + memvar::text("_operacja") +
                         str(memvar::num("_kwota"), 3, 0));
    }
    // The column widths of the ruled lines, which must follow line_start: 8 belongs to the
    // 7-character running number, 22 to the 20-character group name and 42 to the 41-character
    // status. The purchase price column depends on sp_ceny here, in line_start and in the
    // captions, so the three have to change together.
    std::vector<int> widths() const {
        if (!goods) return {8, 22, 42};
        std::vector<int> w = {8, 15, 9};
        if (memvar::log("sp_ceny")) w.push_back(15);
        w.push_back(42);
        return w;
    }
};

// Expects n_all to have been raised already, so that the first item is numbered 1. The result ends
// in a separator, ready for the caller to add the status and the closing border.
std::string line_start(const AccountRun& r, const Frame& f) {
    std::string line = f.v + str(r.n_all, 7, 0) + f.sep;
    if (!r.goods)
        return line + padr(text::_p(db::field_text(need("KONGRGEN", "grupy"), "nazwa")), 20) +
               f.sep;
    db::WorkArea& s = need("KONTAGEN", "stan_mag");
    line += padr(text::_p(db::field_text(s, "material")), 13) + f.sep +
            str(db::field_num(s, "magazyn"), 7, 0) + f.sep;
    if (memvar::log("sp_ceny")) line += str(db::field_num(s, "cena"), 13, 2) + f.sep;
    return line;
}

// Returns true in all three outcomes, including a failed append; what happened is told only by the
// counters and the report line.
bool dopisz_konto(AccountRun& r) {
    const Frame f = frame();
    r.n_all += 1;
    std::string line = line_start(r, f);
    db::WorkArea& k = need("DOPISZ_KONTO", r.table());
    std::string status;
    if (k.seek(Value(r.match_key()))) {
        status = "nieprzypisane - przypisanie jux` istnieje";
        r.n_jest += 1;
    } else {
        // The append and unlock calls name no table and work on the selected area, so the account
        // table is selected for this block and the guard restores the previous one. klucz() looks
        // its own table up by name and is not affected by the switch.
        db::AreaGuard sel(k.number());
        if (db::_appe_blan()) {
            db::put_field(k, "przeds", Value(suite::przeds()));
            db::put_field(k, "zaklad", Value(suite::zaklad()));
            db::put_field(k, "klucz", Value(r.klucz()));
            db::put_field(k, "rok", Value(accounting_year()));
            db::put_field(k, "konto", memvar::value("_konto"));
            db::put_field(k, "strona", memvar::value("_strona"));
            db::put_field(k, "procent", memvar::value("_procent"));
            db::put_field(k, "kod_kwoty", memvar::value("_kwota"));
            db::put_field(k, "operacja", memvar::value("_operacja"));
            db::_db_unlock(0);
            status = "konto przypisane";
        } else {
            status = "nieprzypisane - nie dodany rekord";
            r.n_nieskas += 1;
        }
    }
    report_line(line + padr(text::_p(status), 41) + f.v);
    return true;
}

// Like the adding routine it returns true whatever happens, so a missing row or a refused lock
// shows only in the report. A missing row counts in n_jest, a refused semaphore or record lock in
// n_nieskas.
bool usun_konto(AccountRun& r) {
    const Frame f = frame();
    r.n_all += 1;
    std::string line = line_start(r, f);
    db::WorkArea& k = need("USUN_KONTO", r.table());
    const std::string word = r.goods ? "nie skasowane - " : "nie usunie`te - ";
    std::string status;
    if (!k.seek(Value(r.match_key()))) {
        status = word + "brak przypisania";
        r.n_jest += 1;
    } else {
        db::AreaGuard sel(k.number());
        if (!db::semaf_t()) {
            status = word + (r.goods ? "nie dodana blokada semaf." : "nie udana blokada semaf.");
            r.n_nieskas += 1;
        } else {
            if (db::_rec_lock()) {
                k.delete_record();
                db::_db_unlock(0);
                status = "konto usunie`te";
            } else {
                status = word + "nie udana blokada rekordu";
                r.n_nieskas += 1;
            }
            // Reached whether or not the record lock was obtained, so a failed lock does not leave
            // the semaphore held for the next item. When the semaphore itself was refused there is
            // nothing to release.
            db::semaf_f();
        }
    }
    report_line(line + padr(text::_p(status), 41) + f.v);
    return true;
}

// Passes without a question when both ends of the range are filled or some items are marked. A
// range with only one end filled, and no marks, still brings up the question. When r_selekcji
// holds something, the warning speaks of a selection run over all items and the question says
// "wybranych" instead of "wszystkich".
bool spr_selekcji_kont(const AccountRun& r) {
    if (!(memvar::text("r_zakr_od").empty() || memvar::text("r_zakr_do").empty()) ||
        !memvar::text("g_tab_ozn").empty())
        return true;
    const bool all = memvar::text("r_selekcji").empty();
    const std::string whom = r.goods ? "towaro`w" : "grup";
    std::string fourth;
    if (!all)
        fourth = "Selekcja be`dzie przeprowadzona dla wszystkich " + whom + " !";
    else if (r.del)
        fourth = std::string("Spowoduje to usunie`cie konta ") + (r.goods ? "dla" : "z") +
                 " wszystkich " + whom + " !";
    else
        fourth = "Spowoduje to przypisanie konta do wszystkich " + whom + " !";
    const Value lines = Value::array({Value("Nie okres`lono zakresu dzial`ania generatora"),
                                      Value(r.goods ? "i  nie  zaznaczono  x`adnego  towaru."
                                                    : "i  nie  zaznaczono  x`adnej  grupy."),
                                      Value(""), Value(fourth)});
    const std::string question =
        std::string(r.del ? (r.goods ? "Czy usuna`c` konto dla " : "Czy usuna`c` konto z ")
                          : "Czy przypisac` konto do ") +
        (all ? "wszystkich" : "wybranych") + " " + whom + " ?";
    return tk::decyzja(false, Value(question), 0, 0, lines);
}

// Returns a pair, the heading lines and the closing lines. It is built once to open the report and
// again to close it; at the opening the counters have just been zeroed, so only the second call
// carries the real totals in its closing lines.
Value daj_nag_stop_kont(const AccountRun& r) {
    const Frame f = frame();
    const std::vector<int> widths = r.widths();
    Array head;
    if (r.goods)
        head.push_back(Value(r.del ? "         Usuwanie kont przypisanych do towaro`w."
                                   : "         Przypisywanie kont do towaro`w."));
    else
        head.push_back(Value(r.del ? "         Usuwanie kont z grup towarowych."
                                   : "         Przypisywanie kont do grup towarowych."));
    head.push_back(Value(""));
    head.push_back(
        Value("   Konto:    " + transform(memvar::value("_konto"), "@R " + dajpictur(1))));
    head.push_back(
        Value(std::string("   Strona:   ") + (memvar::text("_strona") == "m" ? "Ma" : "Wn")));
    head.push_back(Value("   Operacja: " + suite::nazwaoperacji(memvar::text("_operacja"))));
    head.push_back(Value("   Kwota:    " +
                         alltrim(suite::dajnkwoty(memvar::text("_operacja"),
                                                  static_cast<int>(memvar::num("_kwota"))))));
    head.push_back(Value("   Procent:  " + str(memvar::num("_procent"), 6, 2)));
    head.push_back(Value("   Rok:      " + accounting_year()));
    head.push_back(Value(" "));
    head.push_back(Value(rule(f, widths, f.tl, f.tt, f.tr)));
    std::string captions = f.v + "  L.p.  " + f.v;
    if (r.goods) {
        captions += "     Towar     " + f.v + " Magazyn " + f.v;
        if (memvar::log("sp_ceny")) captions += "  Cena zakupu  " + f.v;
    } else {
        captions += "         Grupa        " + f.v;
    }
    // The caption texts are padded by hand to the numbers in widths(). The last column is 42 in
    // both cases: 25 characters and 17 blanks when removing, 30 and 12 when assigning. A changed
    // wording needs its blanks recounted, or the borders no longer meet.
    captions += (r.del ? "        Przebieg usuwania" + space(17)
                       : "        Przebieg przypisywania" + space(12)) +
                f.v;
    head.push_back(Value(captions));
    head.push_back(Value(rule(f, widths, f.lt, f.x, f.rt)));

    // With 12 items handled, 3 of them already in the wanted state and 1 failed, this gives 8.
    const double done = r.n_all - r.n_jest - r.n_nieskas;
    Array foot;
    foot.push_back(Value(rule(f, widths, f.bl, f.bt, f.br)));
    foot.push_back(Value(""));
    std::string first, not_done, reason_jest, reason_fail;
    // In each branch the three texts followed by a figure are padded to equal length, not counting
    // the backticks that mark Polish letters; for removal from goods that is 44 characters. This
    // keeps the figures in one column, so new wording has to be padded by the same count.
    if (r.goods && r.del) {
        first = "Liczba towaro`w, dla kto`rych usunie`to konto: ";
        not_done = "Liczba towaro`w, dla kto`rych nie usunie`to konta,";
        reason_jest = "bo nie byl`o przypisania:                    ";
        reason_fail = "z powodu nieudanych blokad:                 ";
    } else if (r.goods) {
        first = "Liczba towaro`w, do kto`rych przypisano konto:      ";
        not_done = "Liczba towaro`w, do kto`rych nie przypisano konta,";
        reason_jest = "bo byl`o przypisane wczes`niej:                     ";
        reason_fail = "z powodu nieudanego zapisu na dysk:               ";
    } else if (r.del) {
        first = "Liczba grup, z kto`rych usunie`to konto: ";
        not_done = "Liczba grup, z kto`rych nie usunie`to konta,";
        reason_jest = "bo nie byl`o przypisania:               ";
        reason_fail = "z powodu nieudanych blokad:            ";
    } else {
        first = "Liczba grup, do kto`rych przypisano konto:         ";
        not_done = "Liczba grup, do kto`rych nie przypisano konta,";
        reason_jest = "bo byl`o przypisane wczes`niej:                     ";
        reason_fail = "z powodu nieudanego zapisu na dysk:               ";
    }
    foot.push_back(Value(first + str(done, 6, 0)));
    foot.push_back(Value(not_done));
    foot.push_back(Value(reason_jest + str(r.n_jest, 6, 0)));
    foot.push_back(Value(not_done));
    foot.push_back(Value(reason_fail + str(r.n_nieskas, 6, 0)));
    return Value::array({Value::array(head), Value::array(foot)});
}

// Sets up the assignment as private variables, lets the operator edit it, then hands the selection
// generator a set of blocks that do the work for each item. A refused form skips the run but still
// goes through the release and closing steps at the end.
void account_generator(bool goods_run, const Value& czy_del) {
    AccountRun run;
    run.goods = goods_run;
    run.del = czy_del.as_log(false);
    const int selected = db::areas().current_area();
    // The routines above read these variables by name, so they must be declared before the form
    // and live until the generator returns. The scope drops them on every exit, including the
    // early returns.
    memvar::PrivateScope scope;
    scope.declare("_konto", Value(std::string(14, '0')));
    scope.declare("_strona", Value("m"));
    scope.declare("_operacja", Value("s"));
    scope.declare("_kwota", Value(1.0));
    scope.declare("_procent", Value(100.0, 6, 2));
    scope.declare("extension", Value(goods_run ? ".KT1" : ".KT2"));
    std::string title = goods_run ? (run.del ? "Usuwanie kont przypisanych do towaro`w"
                                             : "Przypisanie kont do towaro`w")
                                  : (run.del ? "Usuwanie kont przypisanych do grup towarowych"
                                             : "Przypisanie kont do grup towarowych");
    if (!accounting_link()) {
        tk::kom3(Value::array({Value("Opcja doste`pna tylko dla ux`ytkowniko`w"),
                               Value("prowadza`cych pel`na` ksie`gowos`c` !")}),
                 0, 0, 3);
        term::clear_keyboard();
        return;
    }
    const char* set = goods_run
                          ? "WALUTY | KONTRAHE | GRUPY | MATGRUPY | MATKONTA | RYCZ_STA | "
                            "FK_STAT | FK_KONTA | FK_OBR"
                          : "KONTRAHE | GRUPY | GRKONTA | MATGRUPY | FK_STAT | FK_KONTA | FK_OBR";
    // The mode string has one letter for each table, nine for goods and seven for groups, so
    // adding a table means adding a letter. The closing call names the first table of the set and
    // must follow if that table changes. STAN_MAG is not in the goods set and has to be open
    // already.
    if (!db::_open_set(set, goods_run ? "SSSSSSSSS" : "SSSSSSS")) return;
    // True only when this run opened JM, so a table the caller had open is not closed at the end.
    // A failed opening does not stop the run.
    const bool jm_opened = goods_run && !db::_test_open("JM") && db::_open_set("JM", "S");
    suite::ini_fk(suite::przeds(), suite::zaklad());
    {
        // A goods run changes the order of STAN_MAG and walks through it, so its order and record
        // are kept; a group run passes null. The enclosing block ends before the tables are
        // closed, so the restoring and the window's removal happen while they are still open.
        db::KeepArea keep_s(goods_run ? &need("KONTAGEN", "stan_mag") : nullptr,
                            db::KeepArea::kOrderRecord);
        const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
        tk::WindowGuard window(tk::_rozwin(2, 0, 0, rows - 3, cols - 1, title, Value(32.0)));
        db::WorkArea& k = need("KONGRGEN", run.table());
        // The lookups made for each item rely on this order, because match_key() is composed for
        // it.
        k.set_order(1);
        // These are references to the private variables, not copies: what the form changes is what
        // match_key(), the stored row and the report heading read later.
        Value& konto = memvar::get("_konto");
        Value& strona = memvar::get("_strona");
        Value& operacja = memvar::get("_operacja");
        Value& kwota = memvar::get("_kwota");
        Value& procent = memvar::get("_procent");
        if (suite::edytkonttow(goods_run ? "MATKONTA" : "GRKONTA", accounting_year(), konto, strona,
                               operacja, kwota, procent)) {
            // The generator's arguments are found by position, 0 to 19, and a slot not filled
            // below stays an empty value.
            std::vector<Value> a(20);
            Array wartosci, typy, naglowki;
            if (goods_run) {
                declare_goods_privates(scope);
                tk::WindowGuard note(tk::kom4(Value("przygotowanie danych...")));
                kol_tow_gen(wartosci, typy, naglowki);
                db::WorkArea& s = need("KONTAGEN", "stan_mag");
                s.set_order(memvar::log("sp_ceny") ? 2 : 3);
                need("KONTAGEN", "grupy").set_order(2);
                need("KONTAGEN", "matgrupy").set_order(2);
                // Replaces the whole vector, so it has to come before the common slots are filled
                // further down; otherwise the title, criteria and work blocks would be lost.
                a = goods_gen_args();
                db::areas().select_area(s.number());
            } else {
                db::WorkArea& g = need("KONGRGEN", "grupy");
                // The three arrays run in parallel: the entry at one position gives a criterion's
                // value, its type and its caption. A new criterion needs an entry in each.
                wartosci = {block([&g] { return db::field_value(g, "nazwa"); }),
                            block([&g] { return db::field_value(g, "uwagi"); })};
                typy = {Value("1c20;ViewGroups(\"wybor\",.f.,NIL,.t.)"), Value("1c40")};
                naglowki = {Value("Nazwa grupy"), Value("Uwagi")};
                a[5] = Value::array({block([] { return Value(1.0); })});
                a[6] = Value::array({Value("Nazwy grupy")});
                a[7] = Value::array(
                    {block([&g] { return Value(text::_p(db::field_text(g, "nazwa"))); })});
                a[8] = Value::array({Value("Nazwa grupy")});
                // Copied into the block by value because the generator runs after this branch has
                // ended and its local strings are gone. The same holds for przeds and zaklad
                // below.
                const std::string prefix = branch_prefix();
                a[9] = block([prefix] { return Value(prefix); });
                const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
                // Tells whether the current group still belongs to this enterprise and branch, the
                // counterpart of the key prefix given in the slot before.
                a[10] = block([&g, przeds, zaklad] {
                    return Value(db::field_text(g, "przeds") == przeds &&
                                 db::field_text(g, "zaklad") == zaklad);
                });
                a[16] =
                    block([&g] { return Value("Grupa: " + text::_p(db::field_text(g, "nazwa"))); });
                a[19] = Value("Brak grup w bazie !");
                g.set_order(1);
                g.go_top();
                db::areas().select_area(g.number());
            }
            a[0] = Value(title);
            a[2] = Value::array(wartosci);
            a[3] = Value::array(typy);
            a[4] = Value::array(naglowki);
            // Called with STAN_MAG or GRUPY on the item to handle, as klucz() requires. The run is
            // held by reference, so the counts add up across calls and reach the closing block.
            a[12] = block([&run] { return Value(run.del ? usun_konto(run) : dopisz_konto(run)); });
            a[13] = Value(true);
            // The counters are zeroed first, so a repeated run does not carry over earlier totals.
            // The question comes before the report is opened, and a refusal therefore leaves no
            // report behind.
            a[14] = block([&run, title] {
                run.n_all = run.n_jest = run.n_nieskas = 0;
                if (!spr_selekcji_kont(run)) return Value(false);
                open_report(daj_nag_stop_kont(run), title);
                return Value(true);
            });
            a[15] = block([&run] {
                close_report(daj_nag_stop_kont(run));
                return Value();
            });
            tk::gen(a);
        }
    }
    // Undoes the preparation in reverse: the accounting data is released while its tables are
    // open, then JM and the set are closed. The entry area is selected last, since the closings
    // come before it.
    suite::fk_release();
    if (jm_opened) db::_close_set("JM");
    db::_close_set(goods_run ? "WALUTY" : "KONTRAHE");
    db::areas().select_area(selected);
    term::clear_keyboard();
}

}  // namespace

void kongrgen(const Value& czy_del) {
    account_generator(false, czy_del);
}

// Differs from the group run in needing STAN_MAG open beforehand; its order and record are put
// back once the generator is done.
void kontagen(const Value& czy_del) {
    account_generator(true, czy_del);
}

namespace {

const expr::Registrar reg_kongrgen("KONGRGEN", [](expr::Args& a) {
    kongrgen(a[0]);
    return Value();
});
const expr::Registrar reg_kontagen("KONTAGEN", [](expr::Args& a) {
    kontagen(a[0]);
    return Value();
});

}  // namespace
}  // namespace goods
