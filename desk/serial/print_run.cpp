// The documents the collective run issued, printed in one batch from the register's mark table
// (entries "3"): the copy counts and the device asked once, each task's last document printed
// in its first and second print format under the task's semaphore, the entry removed once
// printed; a task whose semaphore or document is missing keeps its entry for the next print.
#include <algorithm>
#include <string>
#include <vector>

#include "desk/serial/run_task.h"
#include "desk/serial/serial.h"
#include "documents/serial_errors.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "print/print.h"

using namespace platform;

namespace documents {
namespace {

db::WorkArea* find(const char* alias) {
    return db::areas().find(alias);
}

// The selected entries ("3") of the mark table.
int selected_count() {
    db::WorkArea* t = find("tym_ser");
    if (!t) return 0;
    int n = 0;
    db::KeepArea keep(t, db::KeepArea::kRecord);
    for (t->go_top(); !t->eof(); t->skip(1))
        if (db::field_text(*t, "zazn") == "3") ++n;
    return n;
}

void log_entry(const std::string& zadanie, const std::string& miejsce, const std::string& opis,
               double nr) {
    sales::add_blad(Value(zadanie), Value(miejsce), Value(text::_p(opis)), Value(nr), Value(true));
}

std::string plik_cfg() {
    db::WorkArea* p = find("poz_fakt");
    return p && !p->eof() ? alltrim(db::field_text(*p, "plik_cfg")) : std::string();
}

// The page rule after copy n of N.
void page_rule(int n, int N, bool last) {
    if (!last && n == N) {
        tk::dev_eject();
    } else if (n < N) {
        if (!memvar::log("sp_dwa") || memvar::num("dev_ll") > memvar::num("p_licz_wie") / 2)
            tk::dev_eject();
    }
}

}  // namespace

bool copies_window(int& l1_kopii, int& l2_kopii) {
    const double start = memvar::num("sp_kopii");
    memvar::PrivateScope scope;
    scope.declare("l1_kopii", Value(start, 1, 0));
    scope.declare("l2_kopii", Value(start, 1, 0));
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 7, 16, 11, 65, text::_p("Ilos`c` egzemplarzy"),
                                        Value(38)));
        tk::StatlineGuard help("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
        db::WorkArea* d = find("dokument");
        const std::string fisk = d && !d->eof() ? db::field_text(*d, "fiskalny") : "";
        term::devpos(9, 19);
        term::devout("Liczba egzemplarzy w formacie pierwszym: ");
        tk::GetList list{tk::Get::memvar(9, 60, "l1_kopii", "9")};
        if (fisk != "1" && fisk != "2") {
            term::devpos(10, 19);
            term::devout("Liczba egzemplarzy w formacie drugim   : ");
            list.push_back(tk::Get::memvar(10, 60, "l2_kopii", "9"));
        }
        tk::readmodal(list);
    }
    l1_kopii = static_cast<int>(memvar::num("l1_kopii"));
    l2_kopii = static_cast<int>(memvar::num("l2_kopii"));
    return true;
}

int choose_print_device(int l1_kopii, int l2_kopii) {
    if (l1_kopii == 0 && l2_kopii == 0) return 0;
    memvar::assign("dev_left", memvar::value("sp_lmargin"));
    return static_cast<int>(tk::wyb_urz("Seryjne wystawianie dokumento`w"));
}

bool dr_ser_wnetrze(int l1_kopii, int l2_kopii, const Value& blad2baza_in) {
    const bool blad2baza = !blad2baza_in.is_log() || blad2baza_in.as_log();
    const int selected = db::areas().current_area();
    db::WorkArea* t = find("tym_ser");
    db::WorkArea* f = find("fakt_ser");
    db::WorkArea* nag = find("naglowek");
    db::WorkArea* poz = find("pozycje");
    if (!t || !f || !nag || !poz) return false;
    const std::string row23 = term::savescreen(23, 0, 23, 79);
    const int total = selected_count();
    if (total == 0) {
        tk::kom3(Value::array({Value("Brak zadan` do wydrukowania")}), 0, 0, 3);
        return false;
    }
    db::KeepArea keep_t(t, db::KeepArea::kOrderRecord);
    std::vector<uint32_t> queue;
    for (t->go_top(); !t->eof(); t->skip(1))
        if (db::field_text(*t, "zazn") == "3") queue.push_back(t->recno());
    {
        tk::WindowGuard note(tk::kom4(Value("drukowanie dokumento`w...")));
        tk::ProgressBar bar;
        Value byl_kom3(false);
        int counter = 0;
        const std::string pz = suite::branch_key();
        for (uint32_t entry : queue) {
            t->go_to(entry);
            f->go_to(static_cast<uint32_t>(db::field_num(*t, "nr_rek")));
            ++counter;
            bar.step(counter, total);
            const std::string zadanie = db::field_text(*f, "zadanie");
            tk::daj_wzorzec(Value(), Value("Zadanie: " + zadanie));
            const bool last = counter == total;
            add_bl_dok(zadanie);
            bool held = false;
            {
                db::AreaGuard g(f->number());
                held = db::semaf_t();
            }
            if (!held) {
                if (blad2baza)
                    log_entry(zadanie, "Wydruk", "Bl`a`d blokady semaforowej przy drukowaniu", 1);
                else
                    tk::kom3(Value::array({Value(padr("Wydruk zadania:", 40)), Value(zadanie),
                                           Value(text::_p(
                                               "Bl`a`d blokady semaforowej przy drukowaniu !"))}),
                             0, 0, 4);
                continue;
            }
            struct Release {
                db::WorkArea* f;
                ~Release() {
                    db::AreaGuard g(f->number());
                    db::semaf_f();
                }
            } release{f};
            nag->set_order(3);
            if (!nag->seek(Value(pz + db::field_text(*f, "odn_biez")))) {
                if (blad2baza)
                    log_entry(zadanie, "Wydruk", "Brak dokumentu w bazie NAGLOWEK", 1);
                else
                    tk::kom3(Value::array({Value(padr("Wydruk zadania:", 40)), Value(zadanie),
                                           Value("Brak dokumentu w bazie NAGLOWEK !")}),
                             0, 0, 4);
                continue;
            }
            const std::string odn = db::field_text(*nag, "odnosnik");
            std::string jaka = "zakup";
            {
                db::KeepArea keep_p(poz, db::KeepArea::kOrderRecord);
                poz->set_order(1);
                if (poz->seek(Value(pz + odn + str(1, 5))) && db::field_num(*poz, "wart_obl") != 0)
                    jaka = "sprzedaz";
            }
            db::areas().select_area(nag->number());
            for (int n = 1; n <= l1_kopii; ++n) {
                const std::string przes = print::daj_odn_przes(1);
                print::druk_fakt(Value(odn), Value(1), Value(jaka), Value(n), &byl_kom3,
                                 Value(przes), Value(), Value(2));
                page_rule(n, l1_kopii, last);
                if (tk::przerwanie()) {
                    if (blad2baza)
                        log_entry(zadanie, "Wydruk", "Przerwano na x`yczenie ux`ytkownika", 1);
                    break;
                }
            }
            if (alltrim(db::field_text(*nag, "rodzaj_fa")).size() > 1) {
                if (memvar::num("dev_ll") != 0 && l2_kopii != 0) tk::dev_eject();
                for (int n = 1; n <= l2_kopii; ++n) {
                    const std::string przes = print::daj_odn_przes(2);
                    print::druk_fakt(Value(odn), Value(2), Value(jaka), Value(n), &byl_kom3,
                                     Value(przes), Value(), Value(2));
                    page_rule(n, l2_kopii, last);
                }
            }
            // Printed, also when the print engine reported an error for it.
            t->go_to(entry);
            {
                db::AreaGuard g(t->number());
                t->delete_record();
            }
        }
    }
    term::restscreen(23, 0, 23, 79, row23);
    db::areas().select_area(selected);
    return true;
}

bool dr_ser_dok(int n_urzadzenie, int l1_kopii, int l2_kopii, double /*ile_druk*/,
                bool blad2baza) {
    sales::add_blad(Value(text::_p("Wydruk - pocza`tek")), Value(""),
                    Value("Data: " + dtoc(today()) + ", godz.: " + time_hhmmss()), Value(),
                    Value(true));
    Value saved;
    db::zap_obszar(saved, "naglowek", 3);
    struct Restore {
        Value& saved;
        ~Restore() { db::odtw_obszar(saved); }
    } restore{saved};
    std::vector<std::string> opened;
    for (const char* tb : {"WALUTY", "PLATNOSC", "KONTRAHE", "KNT_OPAK", "ZAKLAD"})
        if (!db::_test_open(tb)) {
            if (!db::_open_set(tb, "S")) {
                for (const std::string& o : opened) db::_close_set(o);
                sales::add_blad(Value("Nieotwarte bazy"), Value(""),
                                Value(text::_p("Bl`a`d otwarcia baz")), Value(2), Value(true));
                return false;
            }
            opened.push_back(tb);
        }
    memvar::assign("dev_left", memvar::value("sp_lmargin"));
    if (db::WorkArea* n = find("naglowek")) db::areas().select_area(n->number());
    const std::string rap_file = memvar::text("rap_file");
    try {
        tk::choose_device(static_cast<tk::Device>(n_urzadzenie), rap_file);
        if (tk::dev_open()) dr_ser_wnetrze(l1_kopii, l2_kopii, Value(blad2baza));
    } catch (const std::exception&) {
        // An error on the device ends the printing; the rest keeps its marks.
    }
    if (db::WorkArea* n = find("naglowek")) db::areas().select_area(n->number());
    if (tk::dev_is_open()) tk::dev_close(plik_cfg(), "");
    if (std::find(opened.begin(), opened.end(), "WALUTY") != opened.end() ||
        db::_test_open("WALUTY"))
        db::_close_set("WALUTY");
    sales::add_blad(Value(text::_p("Wydruk - koniec")), Value(""),
                    Value("Data: " + dtoc(today()) + ", godz.: " + time_hhmmss()), Value(),
                    Value(true));
    return true;
}

bool ser_dr_all(bool& koniec) {
    koniec = false;
    db::WorkArea* f = find("fakt_ser");
    if (!f) return false;
    const uint32_t rec = f->recno();
    const std::string name = db::przeds_path() + "/" + fs::nazwa_procesu() + "o";
    if (!tk::decyzja(true, Value("Chcesz wydrukowac` wszystkie zaznaczone dokumenty ?")))
        return false;
    const int count = selected_count();
    if (count == 0) {
        tk::kom3(Value::array({Value("Brak dokumento`w do wydrukowania")}), 0, 0, 3);
        f->go_to(rec);
        return false;
    }
    int l1 = 0, l2 = 0;
    copies_window(l1, l2);
    const int device = choose_print_device(l1, l2);
    if (db::_test_open("KONTRAHE")) db::_close_set("KONTRAHE");
    if (device > 0 && count > 0) {
        memvar::PrivateScope scope;
        scope.declare("blad_ok", Value(0));
        scope.declare("blad_byl_kom", Value(false));
        if (zrob_baze(name)) {
            dr_ser_dok(device, l1, l2, count, false);
            daj_konc_wydruk(name);
        }
    }
    if (!db::_test_open("KONTRAHE") && !db::_open_set("KONTRAHE", "S")) koniec = true;
    f->go_to(rec);
    return true;
}

}  // namespace documents
