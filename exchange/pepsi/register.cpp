// The Pepsi order register PSI_DOKI: the orders of the branch read from Pepsi order files, with
// the keys that read another file (Ctrl+Ins), delete an order (Del), make the program's sale
// document from an order (F9) and move orders to the archive and back (F7, Alt+F7).
#include <string>

#include "exchange/pepsi/pepsi.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace term = platform::term;
namespace suite = platform::suite;

std::string skrot_kontr(const std::string& cKontr) {
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k) return std::string(10, ' ');
    db::KeepArea keep(k);
    k->set_order(1);
    if (!k->seek(Value(suite::przeds() + cKontr)))
        return std::string(static_cast<size_t>(db::field_width(*k, "skrot")), ' ');
    return db::field_text(*k, "skrot");
}

std::string platnosc() {
    db::WorkArea& n = *db::areas().find("psi_nagl");
    const std::string term_pl = db::field_text(n, "termin_pl");
    const int days = std::atoi(term_pl.substr(0, 2).c_str());
    std::string t =
        platform::padl(std::to_string(days), 2) + " " + (days == 1 ? "dzien`" : "dni") + " - ";
    t += term_pl == "0000" || platform::rtrim(term_pl) == "ND" ? "goto`wka`" : "przelewem";
    return platform::padr(platform::text::_p(t), 18);
}

bool psi_del_zam() {
    db::WorkArea& n = *db::areas().find("psi_nagl");
    db::WorkArea& p = *db::areas().find("psi_poz");
    db::AreaGuard g(n.number());
    if (!db::_rec_lock()) return true;
    {
        db::AreaGuard gp(p.number());
        if (db::_file_lock()) {
            db::KeepArea keep(&p);
            p.set_order(1);
            const Value note = tk::kom4(Value("usuwanie zamo`wienia..."));
            const std::string key = db::field_text(n, "zaklad") + db::field_text(n, "odnosnik");
            while (p.seek(Value(key))) p.delete_record();
            p.table().flush_record();
            tk::zwin(note);
            db::_db_unlock(0);
        } else {
            db::_db_unlock(1);
            return true;
        }
    }
    n.delete_record();
    n.table().flush_record();
    db::_db_unlock(1);
    return true;
}

namespace {

const char* const kOrderNames[] = {"Wg daty dostawy, typu zamo`wienia i n-ru zamo`wienia",
                                   "Wg typu zamo`wienia i numeru zamo`wienia",
                                   "Wg kontrahenta, typu zamo`wienia i n-ru zamo`wienia",
                                   "Wg pliku zamo`wienia"};

tk::TBrowsePtr orders_browse(db::WorkArea& n) {
    auto b = tk::tbrowsedb(3, 2, 12, 77);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    std::string colours;
    for (int c : {1, 3, 7})
        colours += (colours.empty() ? "" : ",") + term::k_set_kolor(0, Value(35), c);
    b->colour_spec = colours;
    tk::hold_to_prefix(*b, suite::zaklad());
    db::WorkArea* w = &n;
    auto column = [&](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        b->add_column(tk::tbcolumnnew(
            platform::text::_p(heading),
            platform::expr::make_block([w, fn](std::span<Value>) { return fn(*w); })));
    };
    const std::string star = tk::kody_ramek("*");
    column(star, [star](db::WorkArea& r) {
        return Value(platform::alltrim(db::field_text(r, "odn_vor")).empty() ? std::string(" ")
                                                                             : star);
    });
    column("Data dostawy", [](db::WorkArea& r) { return db::field_value(r, "data_dost"); });
    column("Typ zam.", [](db::WorkArea& r) { return db::field_value(r, "typ_zamow"); });
    column("Typ dok.", [](db::WorkArea& r) {
        return Value(db::field_text(r, "typ_dok") == "D" ? "Dostawa" : "Faktura");
    });
    column("Nr zamo`wienia", [](db::WorkArea& r) { return db::field_value(r, "nr_zamow"); });
    column("Nabywca", [](db::WorkArea& r) { return db::field_value(r, "skrot"); });
    column("Numer klienta", [](db::WorkArea& r) { return db::field_value(r, "nr_dystryb"); });
    column("Nr zam. klienta", [](db::WorkArea& r) { return db::field_value(r, "nr_zam_kl"); });
    column("Pl`atnos`c`", [](db::WorkArea&) { return Value(platnosc()); });
    column("Zamawiaja`cy",
           [](db::WorkArea& r) { return Value(skrot_kontr(db::field_text(r, "kontr_zam"))); });
    column("Odbiorca",
           [](db::WorkArea& r) { return Value(skrot_kontr(db::field_text(r, "kontr_odb"))); });
    column("Plik zamo`wienia", [](db::WorkArea& r) { return db::field_value(r, "plik"); });
    b->set_freeze(1);
    return b;
}

// The order a column chooses (0: the one in force stays).
int column_order(int column) {
    if (column <= 2) return 2;
    if (column == 3) return 3;
    if (column == 4) return 4;
    if (column == 11) return 5;
    return 0;
}

bool archive_files() {
    const std::string f = platform::fs::map_path(psi_katalog());
    return !platform::fs::find_in_folder(f, "ar_psi_n.dbf").empty() &&
           !platform::fs::find_in_folder(f, "ar_psi_p.dbf").empty();
}

}  // namespace

bool psi_doki() {
    const int selected = db::areas().current_area();
    std::string folder;
    if (!psi_kat_zrob(folder)) return false;
    Value note = tk::kom4(Value("przygotowanie danych ..."));
    const bool open_kontr = db::_test_open("KONTRAHE");
    if (!open_kontr && !db::_open_set("KONTRAHE", "S")) {
        tk::zwin(note);
        return false;
    }
    const std::string native = platform::fs::map_path(folder);
    const char* tables[] = {"PSI_NAGL", "PSI_POZ", "PSI_KONT"};
    int opened = 0;
    for (; opened < 3; ++opened)
        if (!db::_open_local(native, std::string(tables[opened]) + ".DBF", tables[opened], "S"))
            break;
    const auto close_all = [&] {
        for (int i = opened - 1; i >= 0; --i) db::_close_local(tables[i]);
        if (!open_kontr) db::_close_set("KONTRAHE");
        db::areas().select_area(selected);
    };
    if (opened < 3) {
        close_all();
        tk::zwin(note);
        return false;
    }
    db::WorkArea& n = *db::areas().find("psi_nagl");
    db::areas().select_area(n.number());
    const std::string help =
        "Ctrl+Ins-Kopiowanie zamo`wien` z pliku PEPSI,Del-Kasowanie dokumentu,F9-Tworzenie "
        "dokumentu firmowego,Tab/F4/Enter-Dolne okno,Esc-Koniec,F7-Archiwizacja dokumento`w,"
        "Alt+F7-Odtwarzanie dokumento`w z archiwum";
    const Value screen = tk::save_window(0, 0, 24, 79);
    bool result = false;
    {
        tk::ColourSetGuard colours{Value(35)};
        tk::zwin(note);
        tk::statline(help);
        n.set_order(2);
        tk::TBrowsePtr b = orders_browse(n);
        tk::_rozwin(-2, 0, 0, 22, 79, "Dokumenty przesl`ane z PEPSI", Value(32));
        tk::_rozwin(1, 2, 1, 13, 78, "", Value(35));
        b->set_col_pos(2);
        tk::na_gore(suite::zaklad());
        const auto order_key = [&n] {
            return db::field_text(n, "zaklad") + db::field_text(n, "odnosnik");
        };
        tk::TBrowsePtr items = inishpoz(order_key());
        db::areas().select_area(n.number());
        uint32_t shown = 0;
        std::string pattern;
        for (;;) {
            db::areas().select_area(n.number());
            const bool stable = tk::dbstabilize(*b);
            if (stable && !n.eof() && n.recno() != shown) {
                shown = n.recno();
                freshshpoz(*items, order_key());
                db::areas().select_area(n.number());
            }
            if (stable && n.order_number() >= 2)
                tk::daj_wzorzec(Value(pattern), Value(kOrderNames[n.order_number() - 2]));
            int k;
            if (n.eof() && stable) {
                k = term::K_CTRL_INS;
            } else {
                k = term::e_inkey(0);
                if (tk::ifdelfresh(*b)) continue;
                if (tk::obs_obiekt(k, *b)) continue;
            }
            if (k == term::K_TAB || k == term::K_F4 || k == term::K_ENTER) {
                tk::hilite(*b, 3, true);
                showpoz(*items, order_key());
                db::areas().select_area(n.number());
                tk::clphilite(*b, 2, false);
            } else if (k == term::K_CTRL_INS) {
                const bool empty = n.eof();
                const bool yes =
                    platform::memvar::num("p_query", 1) <= 1 && !empty
                        ? true
                        : tk::decyzja(
                              true, Value("Czy skopiowac` zamo`wienia PEPSI?"), 0, 0,
                              empty ? Value::array({Value("Rejestr zamo`wien` PEPSI jest pusty !")})
                                    : Value());
                if (yes) {
                    psi_kop_zam();
                    tk::statline(help);
                    db::areas().select_area(n.number());
                    tk::na_gore(suite::zaklad());
                    b->refresh_all();
                    shown = 0;
                } else if (empty) {
                    if (archive_files() && arch2doki()) {
                        db::areas().select_area(n.number());
                        tk::na_gore(suite::zaklad());
                        b->refresh_all();
                        shown = 0;
                        continue;
                    }
                    result = true;
                    break;
                }
            } else if (k == term::K_DEL) {
                if (!platform::alltrim(db::field_text(n, "odn_vor")).empty()) {
                    tk::kom3(Value("Dokument skopiowany do baz VORNY!"), 0, 0, 3);
                } else if (tk::decyzja(true, Value("Chcesz usuna`c` zamo`wienie?"))) {
                    psi_del_zam();
                    db::areas().select_area(n.number());
                    tk::na_gore(suite::zaklad());
                    b->refresh_all();
                    shown = 0;
                }
            } else if (k == term::K_F9) {
                if (platform::memvar::num("p_query", 1) > 1 &&
                    !tk::decyzja(true, Value("Chcesz skopiowac` wybrany dokument ?")))
                    continue;
                psi2vorna();
                tk::statline(help);
                db::areas().select_area(n.number());
                b->refresh_all();
                shown = 0;
            } else if (k == term::K_F7 || k == term::K_ALT_F7) {
                if (k == term::K_F7)
                    doki2arch();
                else
                    arch2doki();
                db::areas().select_area(n.number());
                tk::na_gore(suite::zaklad());
                b->refresh_all();
                shown = 0;
            } else if (k == term::K_RIGHT || k == term::K_LEFT || k == term::K_HOME ||
                       k == term::K_END) {
                pattern.clear();
                if (k == term::K_RIGHT)
                    tk::wprawo(*b);
                else if (k == term::K_LEFT)
                    tk::wlewo(*b);
                else if (k == term::K_HOME)
                    tk::dopoczatku(*b);
                else
                    tk::dokonca(*b);
                if (const int o = column_order(b->col_pos())) n.set_order(o);
                tk::after(*b);
            } else if (k == term::K_ESC) {
                if (platform::memvar::num("p_query", 1) > 1 &&
                    tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                    continue;
                break;
            } else if (std::string typed = pattern; tk::pattern_key(typed, k)) {
                pattern = typed;
                b->set_row_pos(1);
                n.seek(Value(suite::zaklad() + platform::text::_pl(pattern)), true);
                b->refresh_all();
                shown = 0;
            }
        }
    }
    close_all();
    tk::zwin(screen);
    tk::statline(-1);
    return result;
}

namespace {
namespace expr = platform::expr;
const expr::Registrar reg_psi_doki("PSI_DOKI", [](expr::Args&) { return Value(psi_doki()); });
}  // namespace

}  // namespace exchange::pepsi
