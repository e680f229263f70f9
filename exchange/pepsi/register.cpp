// The Pepsi order register PSI_DOKI: the orders of the branch read from Pepsi order files, with
// the keys that read another file (Ctrl+Ins), delete an order (Del), make the program's sale
// document from an order (F9) and move orders to the archive and back (F7, Alt+F7).
#include <string>

#include "exchange/pepsi/order_write.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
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
    return psi_del_zam(db::field_text(n, "odnosnik"));
}

bool psi_del_zam(const std::string& odn) {
    db::WorkArea& n = *db::areas().find("psi_nagl");
    db::WorkArea& p = *db::areas().find("psi_poz");
    db::AreaGuard g(n.number());
    // The order's semaphore is held by a station making its document (PSI2VORNA): the order
    // stays, so that the document saved there finds it and keeps the link.
    struct OrderHeld {
        db::WorkArea& w;
        const bool held = db::semaf_t();
        ~OrderHeld() {
            if (!held) return;
            db::AreaGuard again(w.number());
            db::semaf_f();
        }
    } order{n};
    if (!order.held) {
        tk::kom3(Value::array({Value("Z zamo`wienia Pepsi o odnos`niku: " + platform::alltrim(odn)),
                               Value("tworzony jest dokument na innym stanowisku!")}),
                 0, 0, 3);
        return true;
    }
    // Read again under the semaphore: another station may have moved the order to the archive
    // or deleted it meanwhile, and its record may hold another order now.
    if (!order_still_stands(n, odn)) {
        say_order_gone(odn);
        return true;
    }
    // Asked again under the semaphore: a document may have been made from the order while the
    // delete question waited for its answer.
    if (order_done(odn)) {
        tk::kom3(Value("Dokument skopiowany do baz VORNY!"), 0, 0, 3);
        return true;
    }
    if (!db::_rec_lock()) return true;
    // The header's lock and the lines table's lock are given back on every way out.
    struct HeaderLock {
        db::WorkArea& w;
        const uint32_t rec = w.recno();
        ~HeaderLock() {
            if (w.table().record_locked(rec)) w.table().unlock_record(rec);
        }
    } header{n};
    {
        db::AreaGuard gp(p.number());
        if (!db::_file_lock()) return true;
        struct LinesLock {
            db::WorkArea& w;
            ~LinesLock() {
                db::AreaGuard again(w.number());
                db::_db_unlock(0);
            }
        } lines{p};
        db::KeepArea keep(&p);
        p.set_order(1);
        const tk::WindowGuard note(tk::kom4(Value("usuwanie zamo`wienia...")));
        const std::string key = db::field_text(n, "zaklad") + db::field_text(n, "odnosnik");
        while (p.seek(Value(key))) p.delete_record();
        p.table().flush_record();
    }
    n.delete_record();
    n.table().flush_record();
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
    b->colour_spec = term::set_colours(35, {1, 3, 7});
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

// The typed text as the current order's key holds it: in the collation form under the order by
// buyer (its short name is collated), as typed under the others (dates, kinds, numbers, files).
std::string typed_in_order(db::WorkArea& n, const std::string& typed) {
    const std::string expr = platform::upper_ascii(db::index_key(n, n.order_number()));
    return expr.find("_PL(") != std::string::npos ? platform::text::_pl(typed) : typed;
}

bool archive_files() {
    const std::string f = platform::fs::map_path(psi_katalog());
    return !platform::fs::find_in_folder(f, "ar_psi_n.dbf").empty() &&
           !platform::fs::find_in_folder(f, "ar_psi_p.dbf").empty();
}

}  // namespace

bool psi_doki(const PsiPicker* pick, std::string* cOdnDok) {
    const bool lWybor = pick != nullptr;
    const int selected = db::areas().current_area();
    // The key-help line as it was, given back whole however often the register showed its own.
    const Value line_before = tk::savestatline();
    std::string folder;
    if (!psi_kat_zrob(folder)) return false;
    // The screen as it was before the note, given back when the register closes.
    const Value screen = tk::save_window(0, 0, 24, 79);
    Value note = tk::kom4(Value("przygotowanie danych ..."));
    const bool open_kontr = db::_test_open("KONTRAHE");
    if (!open_kontr && !db::_open_set("KONTRAHE", "S")) {
        tk::zwin(note);
        tk::zwin(screen);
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
        tk::zwin(screen);
        return false;
    }
    // The goods' rates of the warehouse, the kind in force before given back at the end.
    int old_kind = 0;
    const std::string old_country = suite::osskraj();
    if (!suite::ini_stawki(3, {}, &old_kind)) {
        close_all();
        tk::zwin(note);
        tk::zwin(screen);
        return false;
    }
    struct RatesBack {
        int kind;
        std::string country;
        ~RatesBack() {
            try {
                if (kind > 0) suite::ini_stawki(kind, country);
            } catch (const std::exception&) {
            }
        }
    } rates_back{old_kind, old_country};
    if (suite::liczbaaktptu() == 0) {
        close_all();
        tk::zwin(note);
        tk::zwin(screen);
        tk::kom3(Value("Nie zdefiniowano stawek aktywnych dla magazynu !"), 0, 0, 3);
        return false;
    }
    // An order this station was writing when it died is not shown half-written.
    recover_order_journal();
    db::WorkArea& n = *db::areas().find("psi_nagl");
    db::areas().select_area(n.number());
    // The picker's filter names the call's private copies of its arguments.
    platform::memvar::PrivateScope filter_vars;
    std::string psi_filter;
    if (lWybor) {
        filter_vars.declare("F_Kontr", Value(pick->kontr));
        filter_vars.declare("F_RodzZam", Value(pick->rodz_zam));
        filter_vars.declare("F_RodzDok", Value(pick->rodz_dok));
        filter_vars.declare("F_dataod", Value(pick->od));
        filter_vars.declare("F_datado", Value(pick->do_));
        psi_filter =
            "kontrahent == F_Kontr .and. data_dost >= F_dataod .and. data_dost <= F_datado";
        if (pick->rodz_zam != "Wszystkie") psi_filter += " .and. typ_zamow == F_RodzZam";
        if (pick->rodz_dok != "W") psi_filter += " .and. typ_dok == F_RodzDok";
        n.set_filter(psi_filter);
    }
    filter_vars.declare("psi_filter", Value(psi_filter));
    const std::string help =
        std::string("Ctrl+Ins-Kopiowanie zamo`wien` z pliku PEPSI") +
        (lWybor ? ",Enter-Wybo`r dokumentu" : ",Del-Kasowanie dokumentu") +
        (lWybor ? "" : ",F9-Tworzenie dokumentu firmowego") + ",Tab/F4" + (lWybor ? "" : "/Enter") +
        "-Dolne okno,Esc-Koniec" +
        (lWybor ? "" : ",F7-Archiwizacja dokumento`w,Alt+F7-Odtwarzanie dokumento`w z archiwum");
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
        // The reference of the order the row and the lines window show: Del and F9 act on it,
        // and refuse when the record no longer holds it when they come to it.
        std::string shown_odn;
        const auto chosen = [&] {
            return n.recno() == shown ? shown_odn : db::field_text(n, "odnosnik");
        };
        std::string pattern;
        for (;;) {
            db::areas().select_area(n.number());
            const bool stable = tk::dbstabilize(*b);
            // At the end of the table too (the last order deleted or archived): the lines
            // window then shows the lines of no order.
            if (stable && n.recno() != shown) {
                shown = n.recno();
                shown_odn = db::field_text(n, "odnosnik");
                freshshpoz(*items, order_key());
                db::areas().select_area(n.number());
            }
            if (stable && n.order_number() >= 2)
                tk::daj_wzorzec(Value(pattern), Value(kOrderNames[n.order_number() - 2]));
            int k;
            if (n.eof() && stable) {
                if (lWybor) {
                    tk::kom3(Value("Brak dokumento`w z PEPSI !"), 0, 0, 3);
                    break;
                }
                k = term::K_CTRL_INS;
            } else {
                k = term::e_inkey(0);
                if (tk::ifdelfresh(*b)) continue;
                if (tk::obs_obiekt(k, *b)) continue;
            }
            if (k == term::K_ENTER && lWybor) {
                if (platform::memvar::num("p_query", 1) > 1 &&
                    !tk::decyzja(true, Value("Chcesz skopiowac` wybrany dokument ?")))
                    continue;
                if (cOdnDok) *cOdnDok = db::field_text(n, "odnosnik");
                result = true;
                break;
            } else if (k == term::K_TAB || k == term::K_F4 || k == term::K_ENTER) {
                tk::hilite(*b, 3, true);
                showpoz(*items, order_key());
                db::areas().select_area(n.number());
                tk::clphilite(*b, 2, false);
            } else if (k == term::K_CTRL_INS && !lWybor) {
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
                // Made into a document: by its own link, or by a saved document that names it
                // (its own side then completed), as F9 tells it.
                if (order_done(chosen())) {
                    tk::kom3(Value("Dokument skopiowany do baz VORNY!"), 0, 0, 3);
                } else if (tk::decyzja(true, Value("Chcesz usuna`c` zamo`wienie?"))) {
                    psi_del_zam(chosen());
                    db::areas().select_area(n.number());
                    tk::na_gore(suite::zaklad());
                    b->refresh_all();
                    shown = 0;
                }
            } else if (k == term::K_F9 && !lWybor) {
                if (platform::memvar::num("p_query", 1) > 1 &&
                    !tk::decyzja(true, Value("Chcesz skopiowac` wybrany dokument ?")))
                    continue;
                psi2vorna(chosen());
                tk::statline(help);
                db::areas().select_area(n.number());
                b->refresh_all();
                shown = 0;
            } else if ((k == term::K_F7 || k == term::K_ALT_F7) && !lWybor) {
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
                n.seek(Value(suite::zaklad() + typed_in_order(n, pattern)), true);
                // A text that runs past the branch's last order stands on that order (not on
                // the next branch's first one): the register is not taken for empty.
                tk::stand_in_range(suite::zaklad());
                tk::ustaw_eof(*b);
                shown = 0;
            }
        }
    }
    close_all();
    tk::zwin(screen);
    tk::reststatline(line_before);
    return result;
}

bool daj_dok_psi(const std::string& cKontr, const std::string& cDokFirm, std::string& cOdnPsi,
                 platform::Date dDataDok) {
    struct Assignment {
        const char* setting;
        const char* kind;
        const char* type;
    };
    static const Assignment kAssigned[] = {{"sp_ZADP_I", "ZADP", "I"}, {"sp_ZADP_D", "ZADP", "D"},
                                           {"sp_ZASN", "ZASN", "W"},   {"sp_ZRDP", "ZRDP", "W"},
                                           {"sp_ZRDN", "ZRDN", "W"},   {"sp_ZFDP_I", "ZFDP", "I"},
                                           {"sp_ZFDP_D", "ZFDP", "D"}, {"sp_ZSDP", "ZSDP", "W"}};
    for (const Assignment& as : kAssigned) {
        const std::string setting = platform::memvar::text(as.setting);
        // A setting of blanks assigns no document kind.
        if (platform::alltrim(setting).empty() || setting != cDokFirm) continue;
        const PsiPicker pick{cKontr, as.kind, as.type, dDataDok, dDataDok};
        return psi_doki(&pick, &cOdnPsi);
    }
    tk::kom3(Value::array({Value("Nie przypisano dokumentu Pepsi do aktualnie"),
                           Value("edytowanego dokumentu firmowego!")}),
             0, 0, 3);
    return false;
}

namespace {
namespace expr = platform::expr;
const expr::Registrar reg_psi_doki("PSI_DOKI", [](expr::Args& a) {
    // The picker when a customer, an order kind, a document kind and two dates are given.
    if (a[0].is_char() && a[1].is_char() && a[2].is_char() && a[3].is_date() && a[4].is_date()) {
        const PsiPicker pick{a[0].str(), a[1].str(), a[2].str(), a[3].date(), a[4].date()};
        std::string odn = a[5].is_char() ? a[5].str() : std::string();
        const bool chosen = psi_doki(&pick, &odn);
        if (chosen && a.by_ref(5)) a[5] = Value(odn);
        return Value(chosen);
    }
    return Value(psi_doki());
});
const expr::Registrar reg_daj_dok_psi("DAJ_DOK_PSI", [](expr::Args& a) {
    std::string odn = a[2].is_char() ? a[2].str() : std::string();
    const bool chosen = daj_dok_psi(a[0].as_str(), a[1].as_str(), odn,
                                    a[3].is_date() ? a[3].date() : platform::Date{});
    if (chosen && a.by_ref(2)) a[2] = Value(odn);
    return Value(chosen);
});
}  // namespace

}  // namespace exchange::pepsi
