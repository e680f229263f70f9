// The register of the branch's serial tasks (SER_DOKI): the tasks with their term, text,
// customer, last issued and base document and status; from it the operator adds, edits and
// deletes tasks, leaves due tasks out of the collective run, moves a task to its next term,
// runs one task or all marked ones and clears the print marks. The marks of one opening live in
// the per-process table TYM_SER, erased when the register closes. Every way out of the register
// gives back the work areas, the screen, the key-help line and the colour set.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "desk/serial/cycle.h"
#include "desk/serial/run_task.h"
#include "desk/serial/serial.h"
#include "documents/register/register.h"
#include "documents/serial_errors.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"

using namespace platform;
using namespace platform::term;

namespace documents {

namespace {

db::WorkArea* find(const char* alias) {
    return db::areas().find(alias);
}

std::string rec7(double rec) {
    return str(rec, 7);
}

bool due(Date term) {
    return !term.empty() && term <= today();
}

// The work-table record of the current task ("" none, else its ZAZN).
bool mark_of(double rec, std::string& zazn) {
    db::WorkArea* t = find("tym_ser");
    if (!t) return false;
    db::KeepArea keep(t, db::KeepArea::kOrderRecord);
    t->set_order(2);
    if (!t->seek(Value(rec7(rec)))) return false;
    zazn = db::field_text(*t, "zazn");
    return true;
}

std::string star() {
    return "*";
}

std::string process_table(const char* suffix) {
    return db::przeds_path() + "/" + fs::nazwa_procesu() + suffix;
}

void erase_table(const std::string& name) {
    for (const char* ext : {".dbf", ".cdx"}) fs::ferase(name + ext);
}

void log_end() {
    sales::add_blad(Value(text::_p("Wykonywanie zadan` - koniec")), Value(""),
                    Value("Data: " + dtoc(today()) + ", godz.: " + time_hhmmss()), Value(),
                    Value(true));
}

// Closes the customer table for a run and opens it again afterwards; koniec when it cannot.
struct CustomersClosed {
    bool& koniec;
    explicit CustomersClosed(bool& k) : koniec(k) {
        if (db::_test_open("KONTRAHE")) db::_close_set("KONTRAHE");
    }
    ~CustomersClosed() {
        if (!db::_test_open("KONTRAHE") && !db::_open_set("KONTRAHE", "S")) koniec = true;
    }
};

}  // namespace

namespace {
std::string choose_sales_document() {
    const std::string chosen = sales::wyb_dok(Value(false), Value(1), Value(false), Value(false),
                                              Value(true), Value(true));
    // One document: its reference, bare or after a "!".
    const std::string ref = !chosen.empty() && chosen[0] == '!' ? chosen.substr(1) : chosen;
    return ref.substr(0, std::min<size_t>(ref.size(), 6));
}
}  // namespace
Seam<std::string()> choose_base_document{&choose_sales_document};

std::string zaznacz() {
    db::WorkArea* f = find("fakt_ser");
    if (!f || f->eof()) return " ";
    std::string z;
    const bool has = mark_of(f->recno(), z);
    if (has) return z == "3" ? star() : " ";
    return due(db::field_value(*f, "d_term").date()) && db::field_text(*f, "zazn") != "2" ? star()
                                                                                          : " ";
}

int ser_kolory() {
    db::WorkArea* f = find("fakt_ser");
    if (!f || f->eof() || memvar::num("sp_kolory") != 1) return 1;
    const std::string zazn = db::field_text(*f, "zazn");
    if (zazn == "2") return 4;
    std::string z;
    const bool has = mark_of(f->recno(), z);
    if (has && (z == "3" || z == "4")) return 5;
    // Due for the run, whether left marked for it or not.
    if (due(db::field_value(*f, "d_term").date()) && (zazn == " " || zazn == "0")) return 6;
    return 1;
}

std::string ser_stat(const std::string& zazn, double nr_rek, Date d_term) {
    std::string t;
    std::string z;
    const bool has = mark_of(nr_rek, z);
    if (zazn == "2")
        t = " Nie okres`lony termin";
    else if (has && z == "3")
        t = " Nie wydrukowany " + star();
    else if (has && z == "4")
        t = " Nie wydrukowany";
    else if (zazn == " " && due(d_term))
        t = has ? " Do wykonania " : " Do wykonania " + star();
    else if (zazn == " ")
        t = " Do wykonania po`x`niej";
    else if (zazn == "1" && due(d_term))
        t = has ? " Do wyznaczenia terminu " : " Do wyznaczena terminu " + star();
    return padr(text::_p(t), 25);
}

std::string daj_kontr(const std::string& odn) {
    db::WorkArea* n = find("naglowek");
    db::WorkArea* k = find("kontrahe");
    if (!n || !k) return std::string(10, ' ');
    n->set_order(3);
    if (!n->seek(Value(suite::branch_key() + odn))) return std::string(10, ' ');
    db::KeepArea keep(k, db::KeepArea::kOrderRecord);
    k->set_order(1);
    if (!k->seek(Value(suite::przeds() + db::field_text(*n, "kontrahent"))))
        return std::string(10, ' ');
    return db::field_text(*k, "skrot");
}

bool zrob_tym_ser(std::string& name) {
    const int selected = db::areas().current_area();
    name = process_table("s");
    erase_table(name);
    auto row = [](const char* n, const char* t, double w) {
        return Value::array({Value(n), Value(t), Value(w), Value(0)});
    };
    bool ok =
        db::create_dbf(name, "tym_ser", Value::array({row("NR_REK", "N", 7), row("ZAZN", "C", 1)}));
    if (!ok) {
        tk::kom3(Value::array({Value("Bl`a`d tworzenia bazy tymczasowej TYM_SER.dbf."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
    } else {
        try {
            db::WorkArea& t = *find("tym_ser");
            db::ord_create(t, "", {"jeden", "str( recno(), 7 )", "! deleted()"});
            db::ord_create(t, "", {"dwa", "str( nr_rek, 7 )", "!deleted()"});
            db::ord_create(t, "", {"trzy", "zazn", "!deleted()"});
            t.set_order(1);
        } catch (const RuntimeError&) {
            db::_close_only("tym_ser");
            ok = false;
        }
    }
    if (!ok) erase_table(name);
    db::areas().select_area(selected);
    return ok;
}

bool wer_tym_ser() {
    db::WorkArea* t = find("tym_ser");
    db::WorkArea* f = find("fakt_ser");
    if (!t || !f) return true;
    tk::WindowGuard note(tk::kom4(Value("weryfikacja zadan` do wykonania ...")));
    Value saved;
    db::zap_obszar(saved, "TYM_SER", 2);
    db::zap_obszar(saved, "FAKT_SER", 1);
    for (t->go_top(); !t->eof(); t->skip(1)) {
        f->go_to(static_cast<uint32_t>(db::field_num(*t, "nr_rek")));
        if (!f->eof() && db::field_value(*f, "d_term").date() > today()) t->delete_record();
    }
    db::odtw_obszar(saved);
    return true;
}

bool zrob_baze(const std::string& name) {
    const int selected = db::areas().current_area();
    auto row = [](const char* n) {
        return Value::array({Value(n), Value("C"), Value(40), Value(0)});
    };
    if (db::_test_open("baz_bledy")) db::_close_only("baz_bledy");
    erase_table(name);
    bool ok = db::create_dbf(name, "baz_bledy", Value::array({row("DOKUMENT"), row("OPIS")}));
    if (ok) {
        try {
            db::WorkArea& b = *find("baz_bledy");
            db::ord_create(b, "", {"jeden", "str( recno(), 7 )", "!deleted()"});
            db::ord_create(b, "", {"dwa", "dokument", "!deleted()"});
            b.set_order(1);
            if (db::_appe_blan()) {
                db::put_field(b, "dokument", Value(text::_p("Wykonywanie zadan` - pocza`tek")));
                db::put_field(b, "opis",
                              Value("Data: " + dtoc(today()) + ", godz.: " + time_hhmmss()));
                b.table().flush_record();
            } else {
                // A log without its opening line is no log: the run does not start.
                db::_close_only("baz_bledy");
                ok = false;
            }
        } catch (const RuntimeError&) {
            tk::kom3(Value("Bl`a`d tworzenia indeksu do bazy tymczasowej BAZ_BLEDY !"), 0, 0, 3);
            db::_close_only("baz_bledy");
            ok = false;
        }
    } else {
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej BAZ_BLEDY."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 3);
    }
    if (!ok) {
        erase_table(name);
        memvar::assign("blad_ok", Value(2));
    }
    db::areas().select_area(selected);
    return ok;
}

std::string wysw_zadanie(const std::string& text) {
    std::string t = alltrim(text);
    for (size_t at; (at = t.find("  ")) != std::string::npos;) t.erase(at, 1);
    if (t.size() > 33) t = t.substr(0, 31) + "..";
    return padr(t, 33);
}

namespace {

// F6 of the run report: the log printed in writing order, on the device the operator chooses.
void print_run_report(db::WorkArea& b) {
    memvar::PrivateScope scope;
    for (const char* name : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(name);
    scope.declare("urzadzenie", Value(0));
    scope.declare("rap_file", Value(""));
    Value& tytul = scope.declare("dev_tytul", Value::array(4));
    Value& stopka = scope.declare("dev_stopka", Value::array(2));
    scope.declare("dev_left", Value(memvar::num("sp_lmargin")));
    scope.declare("dev_top", Value(0));
    scope.declare("dac_stronke", Value(false));
    const std::string screen = savescreen(0, 0, maxrow(), maxcol());
    const uint32_t record = b.recno();
    const std::string rule(83, memvar::log("p_graf", true) ? '\xCD' : '=');
    tytul.arr()[0] = Value(text::_p("Raport z wykonania zadan`."));
    tytul.arr()[1] = Value("");
    tytul.arr()[2] =
        Value(padc(text::_p("Zadanie/Miejsce powstania bl`e`du"), 40) + "   " + padc("Opis", 40));
    tytul.arr()[3] = Value(rule);
    stopka.arr()[0] = Value(rule);
    stopka.arr()[1] = Value(tk::txt_reklama());
    try {
        if (tk::wyb_urz("Raport z wykonania zadan`") != tk::Device::None && tk::dev_open()) {
            tk::dev_tytul();
            for (b.go_top(); !b.eof(); b.skip(1))
                tk::dev_linia(
                    Value(db::field_text(b, "dokument") + "   " + db::field_text(b, "opis")));
            tk::dev_stopka();
        }
    } catch (const RuntimeError& e) {
        tk::kom3(Value(tk::failure_text(e)), 0, 0, 3);
    }
    if (tk::dev_is_open()) tk::dev_close();
    b.go_to(record);
    restscreen(0, 0, maxrow(), maxcol(), screen);
}

}  // namespace

int _bledy(int mode) {
    auto give = [](int r) {
        keyboard("");
        return r;
    };
    db::WorkArea* b = find("baz_bledy");
    if (mode == tk::kDbeEmpty || !b) return give(0);
    const int k = lastkey();
    if (k == K_ESC || k == K_CTRL_W || tk::k_close(k)) {
        if (memvar::num("p_query") > 1)
            return give(tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")) ? 1 : 0);
        return give(0);
    }
    if (mode == tk::kDbeKey && k == K_F6) {
        print_run_report(*b);
        return give(2);
    }
    return give(1);
}

bool daj_konc_wydruk(const std::string& name) {
    const int selected = db::areas().current_area();
    const std::string screen = savescreen(0, 0, maxrow(), maxcol());
    db::WorkArea* b = find("baz_bledy");
    if (b) {
        db::areas().select_area(b->number());
        b->set_order(1);
        b->go_top();
        tk::WindowGuard outer(
            tk::_rozwin(2, 0, 0, 22, 79, text::_p("Raport z wykonania zadan`"), Value(32)));
        tk::ColourSetGuard colours{Value(35)};
        tk::WindowGuard inner(tk::_rozwin(1, 2, 1, 21, 78, {}, Value(35)));
        tk::StatlineGuard help(text::_p("F6-Wydruk,Esc/Ctrl+W-Koniec przegla`dania"));
        tk::e_dbedit(
            3, 2, 20, 77,
            Value::array({Value("wysw_zadanie( baz_bledy->dokument )"), Value("baz_bledy->opis")}),
            "_bledy", Value(), Value::array({Value("Zadanie"), Value("Opis")}), "\xC4\xC2\xC4",
            " \xB3 ");
        db::_close_only("baz_bledy");
    }
    erase_table(name);
    restscreen(0, 0, maxrow(), maxcol(), screen);
    db::areas().select_area(selected);
    return true;
}

namespace {
const expr::Registrar reg_bledy("_BLEDY", [](expr::Args& a) {
    return Value(_bledy(static_cast<int>(a[0].as_num())));
});
const expr::Registrar reg_wysw_zadanie("WYSW_ZADANIE", [](expr::Args& a) {
    return Value(wysw_zadanie(a[0].as_str()));
});
}  // namespace

bool del_ser_dr(bool ask, bool& list_changed) {
    list_changed = false;
    db::WorkArea* t = find("tym_ser");
    db::WorkArea* f = find("fakt_ser");
    if (!t || !f) return true;
    db::KeepArea keep_t(t, db::KeepArea::kOrderRecord);
    db::KeepArea keep_f(f, db::KeepArea::kOrderRecord);
    std::vector<uint32_t> marks;
    for (t->go_top(); !t->eof(); t->skip(1)) {
        const std::string z = db::field_text(*t, "zazn");
        if (z == "3" || z == "4") marks.push_back(t->recno());
    }
    if (marks.empty()) {
        if (ask)
            tk::kom3(Value::array(
                         {Value("Brak zadan` zaznaczonych"), Value("do wydruku dokumento`w !")}),
                     0, 0, 4);
        return true;
    }
    if (!tk::decyzja(true, Value("Chcesz usuna`c` wszystkie znaczniki ?"), 0, 0,
                     Value::array({Value("Na lis`cie zadan` sa` znaczniki dokumento`w"),
                                   Value("do wydruku")})))
        return false;
    size_t removed = 0;
    {
        tk::WindowGuard note(tk::kom4(Value("usuwanie znaczniko`w do wydruku...")));
        db::AreaGuard g(t->number());
        for (uint32_t r : marks) {
            t->go_to(r);
            f->go_to(static_cast<uint32_t>(db::field_num(*t, "nr_rek")));
            if (!f->eof() && due(db::field_value(*f, "d_term").date())) list_changed = true;
            t->delete_record();
            ++removed;
        }
    }
    tk::kom3(Value::array({Value("Zaznaczonych do wydruku byl`o: " + str(marks.size(), 7)),
                           Value("                    Usunie`to: " + str(removed, 7))}),
             0, 0, 0);
    return marks.size() == removed;
}

bool zrob_zadanie(bool& koniec) {
    koniec = false;
    db::WorkArea* f = find("fakt_ser");
    if (!f || f->eof()) return false;
    const std::string name = process_table("o");
    memvar::PrivateScope scope;
    scope.declare("blad_ok", Value(0));
    scope.declare("blad_byl_kom", Value(false));
    const int mode = tk::_alert(
        Value(text::_p("Wybierz sposo`b wykonania zadania")),
        Value::array({Value(text::_p("Z edycja`")), Value("Automatyczny"), Value("Rezygnacja")}));
    if (mode == 0 || mode == 3) return false;
    std::string z;
    if (mark_of(f->recno(), z) && z == "3") {
        if (!tk::decyzja(true, Value("Chcesz usuna`c` znacznik ?"), 0, 0,
                         Value::array({Value("Wybrane zadanie ma znacznik dla"),
                                       Value("dokumentu ustawiony: \"do wydruku\"")})))
            return false;
        db::WorkArea* t = find("tym_ser");
        db::KeepArea keep(t, db::KeepArea::kOrderRecord);
        t->set_order(2);
        if (t->seek(Value(rec7(f->recno())))) t->delete_record();
    }
    if (db::field_text(*f, "zazn") == "2")
        tk::kom3(Value::array({Value(padr("Zadanie:", 40)),
                               Value(padr(db::field_text(*f, "zadanie"), 40)),
                               Value(centr(text::_p("Termin wykonania zadania nie zostal`"), 40)),
                               Value(centr(text::_p("poprawnie okres`lony."), 40)),
                               Value(centr(text::_p("Zadanie nie mox`e byc` wykonane !"), 40))}),
                 0, 0, 4);
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::areas().select_area(f->number());
    if (!zrob_baze(name)) {
        db::odtw_obszar(saved);
        return false;
    }
    bool result = false;
    {
        CustomersClosed closed(koniec);
        double ile = 0;
        db::areas().select_area(f->number());
        result = jedno_zadanie(mode, ile, true);
        log_end();
    }
    daj_konc_wydruk(name);
    db::odtw_obszar(saved);
    if (mode == 1) tk::statline(-1);
    return result;
}

bool all_tasks(bool& koniec) {
    koniec = false;
    db::WorkArea* f = find("fakt_ser");
    if (!f) return false;
    const std::string name = process_table("o");
    memvar::PrivateScope scope;
    scope.declare("blad_ok", Value(0));
    scope.declare("blad_byl_kom", Value(false));
    if (!tk::decyzja(true, Value("Chcesz wykonac` wszystkie zaznaczone zadania ?"))) return false;
    bool changed = false;
    if (!del_ser_dr(false, changed)) return false;
    if (changed) {
        tk::kom3(Value::array({Value("Wykasowanie znaczniko`w \"do drukowania\""),
                               Value("spowodowal`o zmiane` listy zadan` do wykonania."),
                               Value("Zweryfikuj liste` zadan` !")}),
                 0, 0, 5);
        return false;
    }
    int l1 = 0, l2 = 0;
    copies_window(l1, l2);
    const int device = choose_print_device(l1, l2);
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::zap_obszar(saved, "FAKT_SER", 1);
    double ile = 0;
    if (!zrob_baze(name)) {
        db::odtw_obszar(saved);
        return false;
    }
    {
        tk::WindowGuard note(tk::kom4(Value("wykonywanie oznaczonych zadan`...")));
        CustomersClosed closed(koniec);
        tk::StatlineGuard help("Esc-Przerwanie");
        const std::string branch = suite::zaklad();
        db::areas().select_area(f->number());
        f->set_order(1);
        f->seek(Value(branch + "00010101"), true);
        int count = 1;
        while (!f->eof() && db::field_text(*f, "zaklad") == branch) {
            const Date term = db::field_value(*f, "d_term").date();
            if (term > today()) break;
            const uint32_t rec = f->recno();
            f->skip(1);
            const uint32_t next = f->eof() ? 0 : f->recno();
            f->go_to(rec);
            ++count;
            const std::string zazn = db::field_text(*f, "zazn");
            std::string z;
            if (due(term) && (zazn == " " || zazn == "0" || zazn == "1") && !mark_of(rec, z)) {
                tk::daj_wzorzec(Value("Zadanie: " + alltrim(db::field_text(*f, "zadanie"))),
                                Value());
                jedno_zadanie(2, ile, false, true);
                db::areas().select_area(f->number());
                f->set_order(1);
            }
            if (memvar::num("blad_ok") == 2) break;
            if (count % 20 == 0 && inkey() == K_ESC) {
                sales::add_blad(Value(text::_p("Zbiorcze wykonanie zadan`")), Value(""),
                                Value(text::_p("Przerwano na x`yczenie ux`ytkownika")), Value(),
                                Value(true));
                break;
            }
            if (next == 0) break;
            f->go_to(next);
        }
        log_end();
    }
    // The documents the run issued, printed on the device chosen before it.
    if (device > 0 && ile > 0) dr_ser_dok(device, l1, l2, ile, true);
    daj_konc_wydruk(name);
    db::odtw_obszar(saved);
    f->go_top();
    return true;
}

namespace {

// The register's key-help line.
std::string help_line(bool items) {
    std::string h =
        "Ins-Nowe zadanie,Enter/F4-Edycja zadania,Del-Kasowanie zadania,+-Zaznaczanie/"
        "Odznaczanie,Ctrl+Ins-Wykonanie pojedynczego zadania,Ctrl+Enter-Wykonanie zaznaczonych "
        "zadan`,F7-Dolne okno zadanie/pozycje,F6-Wydruk niewydrukowanych dokumento`w,Ctrl+Del-"
        "Usuwanie znaczniko`w drukowania,Alt+F3-Kalendarz";
    if (items) h += ",Tab-Pozycje dokumentu";
    h += ",F3-Selekcja dokumento`w,Ctrl+F9-Naste`pny termin";
    if (memvar::num("sp_kolory") == 1) h += ",Ctrl+K-Opis koloro`w";
    return h + ",Esc/Enter/Ctrl_W-Koniec";
}

// The details of the current task in the lower window.
void details(db::WorkArea& f) {
    dispbegin();
    const std::string okres = f.eof() ? std::string() : db::field_text(f, "okres");
    const TaskDates d{db::field_value(f, "d_pocz").date(), db::field_value(f, "d_konc").date(),
                      db::field_value(f, "d_plan").date(), db::field_value(f, "d_term").date()};
    wypisz_zad(1, okres, "", "", d);
    if (!f.eof())
        wypisz_zad(2, okres, db::field_text(f, "odn_baz"), db::field_text(f, "zadanie"), d);
    dispend();
}

bool has_tasks(db::WorkArea& f) {
    db::KeepArea keep(&f, db::KeepArea::kOrderRecord);
    f.set_order(1);
    return f.seek(Value(suite::zaklad()), true) && db::field_text(f, "zaklad") == suite::zaklad();
}

// + : the task's work-table mark toggled; false when the mark could not be appended.
bool toggle_mark(db::WorkArea& f) {
    db::WorkArea* t = find("tym_ser");
    if (!t) return true;
    db::AreaGuard g(t->number());
    t->set_order(2);
    if (t->seek(Value(rec7(f.recno())))) {
        const std::string z = db::field_text(*t, "zazn");
        if (z == "3" || z == "4")
            db::put_field(*t, "zazn", Value(z == "3" ? "4" : "3"));
        else
            t->delete_record();
    } else if (db::_appe_blan()) {
        db::put_field(*t, "nr_rek", Value(static_cast<double>(f.recno()), 7, 0));
        db::put_field(*t, "zazn", Value(" "));
    } else {
        tk::kom3(Value("Brak mox`liwos`ci zaznaczenia/odznaczenia!"), 0, 0, 3);
        return false;
    }
    t->table().flush_record();
    return true;
}

void next_term(db::WorkArea& f) {
    db::AreaGuard g(f.number());
    db::SemaphoreHold sem(true);
    if (!sem) return;
    const bool made = next_termin(true);
    if (memvar::num("p_query") > 1)
        tk::kom3(
            Value(made ? "Nowy termin zostal` utworzony!" : "Nowy termin nie zostal` utworzony!"),
            0, 0, 3);
}

void delete_task(db::WorkArea& f) {
    db::AreaGuard g(f.number());
    db::SemaphoreHold sem(true);
    if (!sem || !db::_rec_lock()) return;
    const std::string text = alltrim(db::field_text(f, "zadanie"));
    if (db::WorkArea* t = find("tym_ser")) {
        db::KeepArea keep(t, db::KeepArea::kOrderRecord);
        t->set_order(2);
        if (t->seek(Value(rec7(f.recno())))) t->delete_record();
    }
    f.delete_record();
    f.table().flush_record();
    db::_db_unlock(0);
    if (memvar::num("p_query") > 1) {
        tk::kom3(Value("Zadanie: " + text + " zostal`o usunie`te!"), 0, 0, 3);
        tk::na_gore(suite::zaklad());
    }
}

}  // namespace

bool ser_doki() {
    const int selected = db::areas().current_area();
    if (!db::_open_set("FAKT_SER|KONTRAHE", "SS")) {
        tk::kom3(Value("Nieotwarta baza definiowania faktur seryjnych!"), 0, 0, 3);
        return false;
    }
    std::string tym;
    if (!zrob_tym_ser(tym) || !wer_tym_ser()) {
        db::_close_set("FAKT_SER");
        return false;
    }
    db::WorkArea& f = *find("fakt_ser");
    const Value cursor = Value(static_cast<double>(setcursor(0)));
    tk::ColourSetGuard colours{Value(35)};
    Value saved;
    db::zap_obszar(saved, "KONTRAHE", 1);
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::zap_obszar(saved, "DOKUMENT", 1);
    const std::string screen = savescreen(0, 0, maxrow(), maxcol());
    struct Close {
        Value& saved;
        const std::string& screen;
        const std::string& tym;
        int selected;
        Value cursor;
        ~Close() {
            db::odtw_obszar(saved);
            if (db::_test_open("tym_ser")) db::_close_only("tym_ser");
            erase_table(tym);
            db::_close_set("FAKT_SER");
            restscreen(0, 0, maxrow(), maxcol(), screen);
            db::areas().select_area(selected);
            setcursor(static_cast<int>(cursor.as_num()));
        }
    } close{saved, screen, tym, selected, cursor};

    const int R = maxrow() + 1, C = maxcol() + 1;
    tk::WindowGuard outer(tk::_rozwin(-2, 0, 0, R - 3, C - 1,
                                      text::_p("Seryjne wystawianie dokumento`w"), Value(32)));
    tk::WindowGuard lower(tk::_rozwin(1, R - 14, 1, R - 4, C - 2, {}, Value(38)));
    db::areas().select_area(f.number());
    f.set_order(1);
    auto b = tk::tbrowsedb(3, 2, R - 16, C - 3);
    b->cargo = tk::_rozwin(1, 2, 1, R - 15, C - 2, {}, Value(35));
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    // The colour list: ordinary, cursor bar, bold, set entries 13, 15 and 17 of set 35.
    b->colour_spec = set_colours(35, {1, 3, 7, 13, 15, 17});
    const Value colour = Value(expr::make_block([](std::span<Value>) {
        return Value::array({Value(ser_kolory()), Value(2)});
    }));
    auto column = [&](const std::string& heading, std::function<Value()> fn) {
        b->add_column(tk::tbcolumn(text::_p(heading), std::move(fn), colour));
    };
    column(" ", [] { return Value(zaznacz()); });
    column("Termin", [&f] { return db::field_value(f, "d_term"); });
    column("Zadanie", [&f] { return Value(db::field_text(f, "zadanie")); });
    column("Kontrahent", [&f] { return Value(daj_kontr(db::field_text(f, "odn_biez"))); });
    column("Ostatni dokument", [&f] { return Value(daj_dok_ser(db::field_text(f, "odn_biez"))); });
    column("Dokument bazowy", [&f] { return Value(daj_dok_ser(db::field_text(f, "odn_baz"))); });
    column("Status zadania", [&f] {
        return Value(
            ser_stat(db::field_text(f, "zazn"), f.recno(), db::field_value(f, "d_term").date()));
    });
    b->set_freeze(2);
    tk::hold_to_prefix(*b, suite::zaklad());
    tk::na_gore(suite::zaklad());
    tk::StatlineGuard help(help_line(false));
    uint32_t shown = 0, drawn = 0;
    bool koniec = false;
    // The lower window: the task's details, or (F7) the items of its last document.
    bool items = false, switched = false;
    Value przeglad;
    struct ItemsWindow {
        Value& p;
        ~ItemsWindow() {
            if (!p.is_nil()) closeshpoz(p);
        }
    } items_window{przeglad};
    std::string wzorzec, selekcja;
    db::WorkArea* nag = find("naglowek");
    const std::string pz = suite::branch_key();
    auto last_document = [&]() -> std::string {
        if (!nag || f.eof()) return "";
        nag->set_order(3);
        nag->seek(Value(pz + db::field_text(f, "odn_biez")));
        return nag->eof() ? std::string() : db::field_text(*nag, "odnosnik");
    };
    auto draw_lower = [&] {
        if (!items) {
            details(f);
            return;
        }
        dispbegin();
        const std::string odn = last_document();
        if (przeglad.is_nil()) przeglad = inishpoz(odn, Value(), Value(), Value(13));
        freshshpoz(przeglad, odn);
        dispend();
    };
    while (!koniec) {
        db::areas().select_area(f.number());
        const bool stable = tk::stabilize_redrawn(*b, f, drawn);
        if (stable && switched) {
            switched = false;
            if (!items && !przeglad.is_nil()) {
                closeshpoz(przeglad);
                przeglad = Value();
            }
            shown = f.recno();
            draw_lower();
        } else if (stable && f.recno() != shown) {
            shown = f.recno();
            last_document();
            draw_lower();
        }
        if (stable)
            tk::daj_wzorzec(Value(wzorzec), Value(f.order_number() == 2
                                                     ? "Symbol, nr i data dok."
                                                     : "Termin wykonania (RRRRMMDD)"));
        int key = 0;
        if (stable && !has_tasks(f))
            key = K_INS;
        else
            key = e_inkey(0);
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(key, *b)) continue;
        db::areas().select_area(f.number());
        auto refresh = [&] {
            shown = 0;
            tk::after(*b);
        };
        if (key == '+') {
            if (f.eof()) continue;
            if (toggle_mark(f)) b->down();
            refresh();
        } else if (key == K_CTRL_F9) {
            const std::string okres = db::field_text(f, "okres");
            if (!f.eof() && !okres.empty() && okres[0] != 'B' && okres[0] != ' ' &&
                tk::decyzja(true, Value("Chcesz ustalic` naste`pny termin wykonania?"))) {
                next_term(f);
                refresh();
            }
        } else if (key == K_CTRL_INS) {
            if (f.eof() || db::field_value(f, "d_term").date().empty()) continue;
            if (!due(db::field_value(f, "d_term").date()) &&
                !tk::decyzja(true, Value("Chcesz mimo to wykonac` zadanie ?"), 0, 0,
                             Value::array({Value(
                                 text::_p("Termin wykonannia zadania jeszcze nie nadszedl`"))})))
                continue;
            zrob_zadanie(koniec);
            refresh();
        } else if (key == K_CTRL_ENTER) {
            all_tasks(koniec);
            refresh();
        } else if (key == K_F6) {
            ser_dr_all(koniec);
            refresh();
        } else if (key == K_CTRL_DEL) {
            bool changed = false;
            del_ser_dr(true, changed);
            refresh();
        } else if (key == K_INS) {
            const bool empty = !has_tasks(f);
            if ((memvar::num("p_query") > 1 || empty) &&
                !tk::decyzja(
                    true, Value("Czy dodac` nowy dokument ?"), 0, 0,
                    empty ? Value::array({Value("Rejestr dokumento`w seryjnych jest pusty !")})
                          : Value())) {
                if (empty) break;
                continue;
            }
            nowy_s_dok();
            if (!has_tasks(f)) break;
            db::areas().select_area(f.number());
            f.set_order(1);
            refresh();
        } else if (key == K_ENTER || key == K_F4) {
            if (f.eof()) continue;
            if (memvar::num("p_query") > 1 && !tk::decyzja(true, Value("Dokonac` edycji zadania?")))
                continue;
            ed_s_dok();
            db::areas().select_area(f.number());
            refresh();
        } else if (key == K_DEL) {
            if (f.eof()) continue;
            if (memvar::num("p_query") > 1 &&
                !tk::decyzja(false, Value("Chcesz usuna`c` zadanie ?")))
                continue;
            delete_task(f);
            refresh();
        } else if (key == K_ESC || key == K_CTRL_W || tk::k_close(key)) {
            if (memvar::num("p_query") > 1 &&
                tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                continue;
            break;
        } else if (key == K_CTRL_K && memvar::num("sp_kolory") == 1) {
            auto row = [](int entry, const std::string& t) {
                return Value::array({Value(k_set_kolor(0, Value(35), entry)), Value(text::_p(t))});
            };
            tk::legenda(
                Value::array({row(17, star() + ": zadania zaznaczone do wykonania"),
                              row(17, " : zadania nie zaznaczone do wykonania"),
                              row(15, star() + ": zadania zaznaczone do wydrukowania"),
                              row(15, " : zadania nie zaznaczone do wydrukowania"),
                              row(13, " : zadania, kto`rym nie udal`o sie` wyznaczyc` terminu"),
                              row(1, star() + ": zadania oznaczone do wyznaczenia terminu"),
                              row(1, " : zadania z po`x`niejszym terminem wykonania")}));
        } else if (key == K_RIGHT || key == K_LEFT || key == K_HOME || key == K_END) {
            const bool was_front = b->col_pos() <= 2;
            if (key == K_RIGHT) tk::wprawo(*b);
            if (key == K_LEFT) tk::wlewo(*b);
            if (key == K_HOME) tk::dopoczatku(*b);
            if (key == K_END) tk::dokonca(*b);
            const bool front = b->col_pos() <= 2;
            if (front != was_front) wzorzec.clear();
            const uint32_t rec = f.recno();
            f.set_order(front ? 1 : 2);
            f.go_to(rec);
            refresh();
        } else if (key == K_F7) {
            items = !items;
            switched = true;
            tk::statline(help_line(items));
        } else if (key == K_TAB) {
            if (!items || przeglad.is_nil()) continue;
            tk::hilite(*b, 1, false);
            tk::hilite(*b, 3, true);
            shpoz(przeglad, last_document());
            tk::hilite(*b, 1, true);
            tk::clphilite(*b, 2, false);
        } else if (key == K_F3) {
            std::string input;
            {
                const int width = 50 + (C - 80);
                tk::ColourSetGuard c38{Value(38)};
                tk::WindowGuard win(tk::_rozwin(-2, 8, 7, 11, C - 7,
                                                "Selekcja", Value(38)));
                tk::StatlineGuard h("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
                memvar::PrivateScope sc;
                sc.declare("cSelekcja", Value(padr(selekcja, width)));
                devpos(10, 9);
                devout("Selekcja:");
                tk::GetList list{tk::Get::memvar(10, 19, "cSelekcja", std::string(width, 'X'))};
                tk::readmodal(list);
                if (lastkey() == K_ESC) continue;
                input = alltrim(memvar::text("cSelekcja"));
            }
            const uint32_t rec = f.recno();
            if (f.seek(Value(suite::zaklad() + input))) {
                selekcja = input;
                wzorzec = input;
                tk::na_gore(suite::zaklad());
                refresh();
            } else {
                tk::kom3(Value("Brak danych spel`niaja`cych podany warunek selekcji !"), 0, 0, 3);
                f.go_to(rec);
                refresh();
            }
        } else if (key == K_CTRL_F3) {
            const Value blocks = Value::array(
                {Value(expr::make_block([&f](std::span<Value>) {
                     return Value(db::field_text(f, "zadanie"));
                 })),
                 Value(expr::make_block([&f](std::span<Value>) {
                     return Value(dtos(db::field_value(f, "d_plan").date()));
                 }))});
            if (tk::szuk_lin(blocks,
                             Value::array({Value(" Symbol, nr i data dokumentu "),
                                           Value(" Termin wykonania ")}),
                             suite::zaklad() + selekcja))
                refresh();
        } else if ((key >= 32 && key <= 255 && key != '+') || key == K_BS || key == K_F10) {
            tk::na_gore(suite::zaklad());
            if (key == K_F10)
                wzorzec = selekcja;
            else if (key == K_BS) {
                if (wzorzec.size() > selekcja.size()) wzorzec.pop_back();
            } else
                wzorzec += static_cast<char>(key);
            f.seek(Value(suite::zaklad() + wzorzec), true);
            tk::stand_in_range(suite::zaklad());  // past the branch's last task: on that task
            tk::ustaw_eof(*b);
        }
    }
    return true;
}

namespace {
const expr::Registrar reg_ser_doki("SER_DOKI", [](expr::Args&) { return Value(ser_doki()); });
}  // namespace

}  // namespace documents
