// The batch printing dialog of the main menu: a form of the period, the document kind, one
// number or all, one customer or all, one third party or all, ordinary copies or duplicates;
// its last row asks the numbers of copies and the device, prints the batch and comes back to
// the form with the same values, so several batches can be printed one after another.
#include <cstdio>

#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "print/number_entry.h"
#include "print/picker/others.h"
#include "print/picker/picker.h"

using namespace platform;

namespace print {

namespace {

constexpr int kLabel = 26;  // value text from column 27 of a 56-character row

// Replaces the value part of a form row and leaves its label. Rows are counted from 1, like the
// menu's answers, and 26 characters of label plus 30 of value keep the row at 56.
void set_value(std::vector<std::string>& rows, int row, const std::string& text) {
    std::string& r = rows[static_cast<size_t>(row - 1)];
    r = left(r, kLabel) + padr(text, 30);
}

// The numbers of copies of the two formats; false on Esc or when both are 0.
bool ask_copies(Value& l1, Value& l2, bool second_format) {
    tk::ColourSetGuard colours(Value(38));
    tk::WindowGuard w(tk::_rozwin(-2, 7, 16, 11, 65, "Ilos`c` egzemplarzy", Value(38)));
    // Both counts start from sp_kopii, with 1 as the fallback, each time the window opens; the
    // numbers typed for an earlier batch are not proposed again.
    l1 = Value(memvar::num("sp_kopii", 1));
    l2 = Value(memvar::num("sp_kopii", 1));
    tk::GetList list;
    term::devpos(9, 19);
    term::devout("Liczba egzemplarzy w formacie pierwszym: ");
    // The field is bound to the caller's l1, so what is typed lands there directly and no copying
    // back is needed after readmodal.
    list.push_back(tk::Get::ref(9, 60, l1, "l1_kopii", "9"));
    if (second_format) {
        term::devpos(10, 19);
        term::devout("Liczba egzemplarzy w formacie drugim   : ");
        list.push_back(tk::Get::ref(10, 60, l2, "l2_kopii", "9"));
    }
    tk::StatlineGuard help("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
    tk::readmodal(list);
    if (term::lastkey() == term::K_ESC) return false;
    return l1.as_num() != 0 || l2.as_num() != 0;
}

// The duplicate date; an empty date when the operator gives it up.
Value ask_duplicate_date(Value& dd_dpl) {
    tk::ColourSetGuard colours(Value(38));
    tk::WindowGuard w(tk::_rozwin(-2, 10, 16, 13, 59, "Wprowadz` date` duplikatu", Value(38)));
    term::devpos(12, 19);
    term::devout("Data wystawienia duplikatu:");
    for (;;) {
        tk::GetList list;
        auto g = tk::Get::ref(12, 47, dd_dpl, "dd_dpl", "@D");
        // An empty date is refused here, which leaves Esc as the way to go on without one. jd is 0
        // for an empty date.
        g->valid([&](tk::Get&) { return dd_dpl.is_date() && dd_dpl.date().jd != 0; });
        list.push_back(g);
        tk::readmodal(list);
        if (term::lastkey() != term::K_ESC) return dd_dpl;
        // With p_query at 1 or less, Esc gives the date up at once. Above that the operator is
        // asked first, and a refusal opens the field again. The value typed stays in the caller's
        // dd_dpl and is proposed for the next batch.
        if (memvar::num("p_query", 1) <= 1 ||
            tk::decyzja(false, Value("Chcesz zrezygnowac` z wprowadzenia daty?"), 0, 0,
                        Value::array({Value("Niewypel`nienie daty spowoduje, x`e dokumenty"),
                                      Value("nie be`da` drukowne jako duplikaty!")})))
            return Value(Date());
    }
}

// Tells the dialog whether to leave out the question about copies in the second format, which it
// does for a fiskalny of "1" or "2". A missing area or an unknown kind counts as not fiscal. The
// guard is there because the seek changes both order and record of an area that others use.
bool fiscal_kind(const std::string& dokument) {
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return false;
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    d->set_order(1);
    if (!d->seek(Value(suite::przeds() + suite::zaklad() + dokument))) return false;
    const std::string f = db::field_text(*d, "fiskalny");
    return f == "1" || f == "2";
}

}  // namespace

// Runs the form as a menu in which the answer c is the row number, and opcja moves the highlight
// on to the next field once one is filled. The choices reach druk mostly through the private
// memory variables declared here, which druk and zr_warunki read by name: renaming one here means
// renaming it there. An answer of 0 ends the dialog.
void emisja() {
    if (suite::blokada(1)) return;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        if (!documents::czy_sa_doki()) return;
        if (!db::_open_set("ROZRACH|WALUTY|PLATNOSC|KONTRAHE|KNT_OPAK|PRZEDS|ZAKLAD", "SSSSSSS"))
            return;
    }
    // Made only once the set is open, so the early returns above close nothing, while every later
    // way out, exceptions included, closes it. The set is named by its first area.
    struct CloseSet {
        ~CloseSet() { db::_close_set("ROZRACH"); }
    } close_set;
    const int rows_n = term::maxrow() + 1, cols_n = term::maxcol() + 1;
    tk::WindowGuard screen(
        tk::_rozwin(-2, 0, 0, rows_n - 3, cols_n - 1, "Emisja dokumento`w", Value(32)));
    tk::daj_wzorzec(Value(""), Value());

    memvar::PrivateScope scope;
    Value& tekst_1 = scope.declare("tekst_1", Value("D"));
    Value& _data_dok = scope.declare("_data_dok", Value(Date()));
    Value& _data_od = scope.declare("_data_od", Value(Date()));
    Value& _data_do = scope.declare("_data_do", Value(Date()));
    Value& okres = scope.declare("okres", Value());
    // The trailing blank is part of the code. The kind stands before the date in the header key,
    // so a trimmed "Fa" would shift what follows and match nothing.
    Value& _dokument = scope.declare("_dokument", Value("Fa "));
    Value& tekst_3 = scope.declare("tekst_3", Value("Wszystkie"));
    Value& _odnosnik = scope.declare("_odnosnik", Value());
    Value& tekst_4 = scope.declare("tekst_4", Value("Wszyscy"));
    // Customer 0 is only a placeholder: the number is not compared while tekst_4 holds "Wszyscy".
    // _platnik and tekst_6 work the same way.
    scope.declare("_kontrahent", Value("     0"));
    scope.declare("_skrot", Value(space(10)));
    Value& tekst_6 = scope.declare("tekst_6", Value("Wszyscy"));
    scope.declare("_platnik", Value("     0"));
    scope.declare("_skr_plat", Value(space(10)));
    scope.declare("tekst_5", Value(text::_p(" Zwykl`e ")));
    scope.declare("_nr_dow", Value(""));
    scope.declare("__nr_dow", Value());
    scope.declare("miesiac", Value(0));
    scope.declare("_mies", Value(0));
    Value& QRPlikIni = scope.declare("QRPlikIni", Value(""));

    int opcja = 1;
    const int x = 4, y = 4;
    [[maybe_unused]] int _rodz = 0;  // the number mode: 1 all, 2 picked, 3 typed
    int _rodz_dpl = 1;
    bool single_chosen = false;
    std::string chosen_number;  // the number of the document chosen alone
    Value dd_dpl(memvar::value("pik_data").is_date() ? memvar::value("pik_data") : Value(Date()));
    Value ostat_30;

    if (db::WorkArea* n = db::areas().find("naglowek")) db::areas().select_area(n->number());
    documents::dziendata(Value(false));
    // The period starts as a single day, in line with the "D" in tekst_1: both ends take the
    // document date.
    _data_od = _data_dok;
    _data_do = _data_dok;

    std::vector<std::string> rows(15, space(56));
    rows[0] = "                   Okres: ";
    rows[2] = "        Symbol dokumentu: ";
    rows[4] = "         Numer dokumentu: ";
    rows[6] = "              Kontrahent: ";
    rows[8] = "               Podmiot 3: ";
    rows[10] = text::_p(" Dokumenty drukowac` jako: ");
    rows[12] = std::string(56, '\xC4');
    rows[14] = padr(padc("WYDRUKI", 49), 56);
    set_value(rows, 1, _data_dok.is_date() ? dtoc(_data_dok.date()) : "");
    set_value(rows, 3, _dokument.str());
    set_value(rows, 5, "Wszystkie");
    set_value(rows, 7, "Wszyscy");
    set_value(rows, 9, "Wszyscy");
    set_value(rows, 11, text::_p(" Zwykl`e "));
    std::vector<bool> selectable(15, false);
    // The blank rows between the fields and the ruled line in row 13 can't be chosen. The numbers
    // here must agree with the tests on c below.
    for (int r : {1, 3, 5, 7, 9, 11, 15}) selectable[static_cast<size_t>(r - 1)] = true;

    for (;;) {
        tk::MenuOptions o;
        o.top = x;
        o.left = y;
        o.current = opcja;
        o.selectable = selectable;
        o.title = "Wprowadzanie parametro`w emisji";
        const int c = tk::menu(rows, o);
        if (c == 0) break;
        opcja = c;
        if (c == 1) {
            ostat_30 = Value("");
            // daj_okres gets the period variables themselves to fill in, and ostat_30 for the text
            // the form shows. When it returns false the row and the highlight stay as they were.
            if (documents::daj_okres(x + 1, 47, _data_dok, okres, _data_od, _data_do, tekst_1,
                                     &ostat_30)) {
                set_value(rows, 1, ostat_30.as_str());
                opcja = 3;
            }
        } else if (c == 3) {
            const std::string old = _dokument.as_str();
            // The kinds that can be printed: not "Sn " and with a stock effect other than "0".
            std::string got = "???";
            if (db::WorkArea* d = db::areas().find("dokument")) {
                db::KeepArea keep(d, db::KeepArea::kSelection);
                db::areas().select_area(d->number());
                // The guard is asked for the selection alone, so the area's own filter is
                // remembered and put back by hand after the choice.
                const std::string kept_filter = d->filter_text();
                d->set_filter("dokument # 'Sn ' .AND. magazyn # '0'");
                d->go_top();
                got = suite::daj_dokum(10, 37, old);
                d->set_filter(kept_filter);
            }
            // A number chosen earlier belongs to the old kind, so another kind sets the form back
            // to all numbers. Choosing the same kind again keeps it.
            if (got != old) {
                _rodz = 1;
                tekst_3 = Value("Wszystkie");
                set_value(rows, 5, "Wszystkie");
            }
            _dokument = Value(got == "???" ? std::string() : got);
            set_value(rows, 3, _dokument.str());
            opcja = 5;
        } else if (c == 5) {
            tk::MenuOptions m;
            m.top = x + 6;
            m.left = 52;
            m.title = " Podaj numer dokumentu: ";
            const std::vector<std::string> items = {" Wszystkie               ",
                                                    text::_p(" Wybo`r numeru dokumentu   "),
                                                    " Wpisanie numeru dokumentu "};
            const int k = tk::menu(items, m);
            // Leaving this menu without an answer keeps the number choice made before, since
            // nothing has been changed yet.
            if (k == 0) continue;
            _rodz = k;
            if (k == 1) {
                tekst_3 = Value("Wszystkie");
                set_value(rows, 5, "Wszystkie");
                opcja = 7;
                continue;
            }
            bool ok = false;
            if (k == 2) {
                expr::Args a;
                a.push(Value(false));
                a.push(Value(true));
                ok = spr_nr(a);
            } else {
                ok = wpis_nr(14, 46, _data_dok, okres, _data_od, tekst_1);
            }
            if (ok) {
                db::WorkArea* n = db::areas().find("naglowek");
                // Both ways of naming a document must leave NAGLOWEK on its header, because the
                // reference and the number are read from the current record.
                _odnosnik = db::field_value(*n, "odnosnik");
                // druk only checks whether this text differs from "Wszystkie"; if it does, it
                // prints the one document that _odnosnik refers to. The items for modes 2 and 3
                // therefore must not trim to that word.
                tekst_3 = Value(alltrim(items[static_cast<size_t>(k - 1)]));
                chosen_number = alltrim(db::field_text(*n, "nr_dowodu"));
                set_value(rows, 5, chosen_number);
                single_chosen = true;
                opcja = 7;
            }
        } else if (c == 7) {
            ostat_30 = Value("");
            if (sales::wyb_kontrah(x + 7, 50, tekst_4, Value(false), Value(), Value(), &ostat_30,
                            nullptr)) {
                set_value(rows, 7, ostat_30.as_str());
                opcja = 9;
            }
        } else if (c == 9) {
            ostat_30 = Value("");
            if (wyb_podm3(x + 9, 50, tekst_6, Value(false), Value(), Value(), &ostat_30)) {
                set_value(rows, 9, ostat_30.as_str());
                opcja = 11;
            }
        } else if (c == 11) {
            tk::MenuOptions m;
            m.top = x + 12;
            m.left = 52;
            m.title = " Wybierz ";
            // Opens on the last choice, 1 for ordinary copies and 2 for duplicates; leaving the
            // menu keeps it.
            m.current = _rodz_dpl;
            const std::vector<std::string> items = {text::_p(" Zwykl`e    "), " Duplikaty "};
            const int k = tk::menu(items, m);
            if (k != 0) {
                _rodz_dpl = k;
                set_value(rows, 11, items[static_cast<size_t>(k - 1)]);
            }
            opcja = 15;
        } else if (c == 15) {
            Value l1, l2;
            // Esc, or 0 copies in both formats, goes back to the form before a device has been
            // chosen or opened.
            if (!ask_copies(l1, l2, !fiscal_kind(_dokument.as_str()))) continue;
            // One choice of the device: the toolkit's DEV and WYB_URZ offer the same one.
            memvar::assign("dev_left", Value(memvar::num("sp_lmargin", 0)));
            // The file proposed: the document's number when one was chosen, else the kind's
            // printouts.
            const std::string what = single_chosen && tekst_3.as_str() != "Wszystkie"
                                         ? chosen_number
                                         : "Wydruki " + alltrim(_dokument.as_str());
            if (tk::wyb_urz(what) == tk::Device::None) continue;
            // Giving the date up yields an empty one, which druk takes as a request for ordinary
            // copies, so the batch is still printed.
            const Value _data_dpl = _rodz_dpl == 2 ? ask_duplicate_date(dd_dpl) : Value(Date());
            Value plik_cfg("");
            // Whatever ends the run, the header table is cleaned up and the device closed.
            auto after_run = [&] {
                if (db::WorkArea* n = db::areas().find("naglowek")) {
                    db::areas().select_area(n->number());
                    n->set_filter("");
                }
                std::string cfg = alltrim(plik_cfg.as_str());
                // The print fills plik_cfg through the pointer given to druk. A name without a dot
                // gets the extension, so "abc" becomes "abc.dpc" while "abc.ini" stays.
                if (!cfg.empty() && cfg.find('.') == std::string::npos) cfg += ".dpc";
                // The QR codes go into the lines the print reserved for them as the device
                // closes.
                const std::string qr = alltrim(QRPlikIni.as_str());
                tk::dev_close(cfg, qr);
                // The file may go only after dev_close, which is given its name. Clearing
                // QRPlikIni then keeps the next batch from using a file that no longer exists.
                if (!qr.empty()) std::remove(qr.c_str());
                QRPlikIni = Value("");
            };
            try {
                // after_run follows even when dev_open fails and nothing was printed. An exception
                // from the print passes through the same clean-up before it goes on to the caller.
                if (tk::dev_open()) druk(l1, l2, Value(), _data_dpl, &plik_cfg);
            } catch (...) {
                after_run();
                throw;
            }
            after_run();
            if (memvar::log("czy_pelu") && single_chosen) packaging::t_dr_osw(_odnosnik.as_str());
        }
    }
}

namespace {

const expr::Registrar reg_emisja("EMISJA", [](expr::Args&) {
    emisja();
    return Value();
});

}  // namespace
}  // namespace print
