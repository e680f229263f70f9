// The review of the documents read from a device: the list of its SET_NAGL headers in an
// upper window with their review status and the error of their last posting, the lines of the
// current document (SET_POZ) with their own errors in a lower window, the marking, unmarking
// and cancelling of documents, and the posting run started from the list (Ctrl+Enter).
//
// The device tables are open exclusively and the device's register record is held by its
// semaphore for the whole review; both are given back, with the caller's screen, colours,
// cursor and key-help line, on every way out.
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "devices/vansales/device_screen.h"
#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/operators.h"
#include "platform/suite/vansales_folders.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace devices::vansales {
namespace {

constexpr int kCtrlMinus = 398;
constexpr int kAltMinus = 330;
constexpr int kAltPlus = 334;

const char* const kReviewHelp =
    "Ctrl+F1-Informacja,Plus-Zaznaczanie/Odznaczanie,Alt+Plus-Zaznaczanie wszystkich,"
    "Alt+Minus-Odznaczanie wszystkich, Ctrl+Minus-Anulowanie dokumentu,"
    "Ctrl+Enter-Przesyl` do baz Vorny,Esc-Koniec";

db::WorkArea& review_area(const char* alias) {
    return *db::areas().find(alias);
}

std::string document_key(db::WorkArea& n) {
    return db::field_text(n, "dokument") + db::field_text(n, "numer");
}
std::string line_key(db::WorkArea& p) {
    return db::field_text(p, "dokument") + db::field_text(p, "fa");
}

// A column of a table browse showing what fn gives for the current record.
tk::TBColumnPtr column(const std::string& heading, std::function<Value()> fn) {
    return tk::tbcolumnnew(heading, term::make_block([fn](std::span<Value>) { return fn(); }));
}

// The status after an unmarking: back to none, or to failed when an error is recorded.
int unmarked(db::WorkArea& n) {
    return db::field_num(n, "blad") == 0 ? 0 : 2;
}

void set_status(db::WorkArea& n, int status) {
    db::put_field(n, "status", Value(status));
    n.table().flush_record();
}

// The lines window of the review (lines of the document key), kept to the key's lines.
struct LinesWindow {
    tk::TBrowsePtr browse;
    std::unique_ptr<tk::WindowGuard> frame;
    std::string key;

    void point_at(const std::string& k) {
        key = k;
        tk::hold_to_prefix(*browse, key);
    }
};

void inishpoz(LinesWindow& w, const std::string& klucz) {
    const int rows = static_cast<int>(memvar::num("_DefRows", maxrow() + 1));
    const int cols = static_cast<int>(memvar::num("_DefCols", maxcol() + 1));
    db::WorkArea& p = review_area("set_poz");
    db::AreaGuard g(p.number());
    p.set_order(1);
    w.frame = std::make_unique<tk::WindowGuard>(
        tk::_rozwin(1, rows - 11, 1, rows - 4, cols - 2, "", Value(35)));
    w.browse = tk::tbrowsedb(rows - 10, 2, rows - 5, cols - 3);
    w.browse->head_sep = "\xC4\xC2\xC4";
    w.browse->col_sep = " \xB3 ";
    db::WorkArea* pp = &p;
    const auto f = [pp](const char* name) {
        return [pp, name] { return db::field_value(*pp, name); };
    };
    w.browse->add_column(column("Towar", f("kod")));
    w.browse->add_column(column("Cena sp.", f("cena")));
    w.browse->add_column(column(text::_p("Ilos`c`"), f("ile")));
    w.browse->add_column(column("Rabat", f("rabat")));
    w.browse->add_column(column(text::_p("Opis bl`e`du"), [pp] {
        return Value(blad_poz(static_cast<int>(db::field_num(*pp, "blad"))));
    }));
    w.browse->add_column(column("Brak", f("brak")));
    w.browse->set_freeze(1);
    w.point_at(klucz);
    p.seek(Value(klucz));
}

// SET_POZ selected in its order by document and kept to the lines of `key`, the lines window
// pointed at them and the record on the first of them; the caller's selection, order and scope
// come back when this goes.
struct OnDocumentLines {
    db::WorkArea& p;
    db::AreaGuard area;
    db::KeepArea keep;
    db::ScopeOn scope;
    OnDocumentLines(LinesWindow& w, const std::string& key)
        : p(review_area("set_poz")),
          area(p.number()),
          keep(&p, db::KeepArea::kOrder),
          scope(by_document(p, w, key), Value(key)) {
        if (line_key(p) != key) p.seek(Value(key));
    }
    static db::WorkArea& by_document(db::WorkArea& p, LinesWindow& w, const std::string& key) {
        p.set_order(1);
        w.point_at(key);
        return p;
    }
};

// FRESHSHPOZ: the lines window shows the lines of another document.
void freshshpoz(LinesWindow& w, const std::string& key) {
    const OnDocumentLines on(w, key);
    db::WorkArea& p = on.p;
    dispbegin();
    w.browse->refresh_all();
    uint32_t drawn = 0;
    for (int pass = 0; pass < 1000 && !tk::stabilize_redrawn(*w.browse, p, drawn); ++pass) {
    }
    tk::hilite(*w.browse, 1, false);
    dispend();
}

// SHOWPOZ: the operator in the lines window until Tab, Esc or Ctrl+W.
void showpoz(LinesWindow& w, const std::string& key) {
    tk::StatlineGuard help("Tab/Ctrl+W/Esc-Go`rne okno,Ctrl+F3-Szukanie liniowe");
    const OnDocumentLines on(w, key);
    db::WorkArea& p = on.p;
    uint32_t drawn = 0;
    for (;;) {
        const bool stable = tk::stabilize_redrawn(*w.browse, p, drawn);
        if (stable && p.eof()) {
            tk::kom3(Value("Brak pozycji dokumentu !"), 0, 0, 3);
            break;
        }
        if (!stable) continue;
        const int key_pressed = e_inkey(0);
        if (tk::ifdelfresh(*w.browse)) continue;
        if (tk::obs_obiekt(key_pressed, *w.browse) || tk::pan_key(*w.browse, key_pressed)) continue;
        if (key_pressed == K_TAB || key_pressed == K_ESC || key_pressed == K_CTRL_W ||
            tk::k_close(key_pressed)) {
            tk::hilite(*w.browse, 1, false);
            break;
        }
        if (key_pressed == K_CTRL_F3) {
            db::WorkArea* pp = &p;
            Value blocks = Value::array({(
                term::make_block([pp](std::span<Value>) { return db::field_value(*pp, "kod"); }))});
            if (tk::szuk_lin(blocks, Value::array({Value(" Towar ")}), key))
                w.browse->refresh_all();
        }
    }
}

// The order that follows the column under the cursor.
int order_of_column(int col) {
    switch (col) {
        case 1:
            return 4;
        case 4:
            return 3;
        case 5:
            return 2;
        default:
            return 1;
    }
}
const char* order_name(int order) {
    switch (order) {
        case 2:
            return "Wg kontrahenta, dokumentu i numeru";
        case 3:
            return "Wg daty, dokumentu i numeru";
        case 4:
            return "Wg statusu";
        default:
            return "Wg dokumentu i numeru";
    }
}

}  // namespace

bool sa_indeksy() {
    db::WorkArea* device = db::areas().find("setslo");
    if (!device) return false;
    const std::string folder =
        fs::map_path(suite::set_katalog(static_cast<int>(val(db::field_text(*device, "magazyn")))));
    bool all = true;
    for (const char* t : {"SET_NAGL", "SET_POZ", "SET_KONT"})
        all = all && !db::find_file_nocase(folder, std::string(t) + ".cdx").empty();
    if (all) return true;
    if (set_indeksy(Value(true))) return true;
    tk::kom3(Value::array({Value("Brak indekso`w dla baz pomocniczych SETa !"),
                           Value("Wykonaj porza`dkowanie baz (klawisz F3)"),
                           Value("lub skontaktuj sie` z producentem oprogramowania.")}),
             0, 0, 0);
    return false;
}

bool ust_all_stat(int nNaCo) {
    db::WorkArea& n = review_area("set_nagl");
    tk::ProgressBar bar;
    tk::WindowGuard note(tk::kom4(Value("zmiana statusu dokumento`w")));
    db::AreaGuard g(n.number());
    db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
    n.set_order(1);
    tk::StatlineGuard help("Esc-Przerwanie");
    const double total = static_cast<double>(n.table().record_count());
    double done = 0;
    // Esc stops the walk; the documents changed so far keep their new status.
    for (n.go_top(); !n.eof() && !tk::przerwanie(); n.skip(1)) {
        const int status = static_cast<int>(db::field_num(n, "status"));
        if (nNaCo == 0 && status == 1) set_status(n, unmarked(n));
        if (nNaCo == 1 && (status == 0 || status == 2)) set_status(n, 1);
        bar.step(++done, total);
    }
    return true;
}

bool showposred() {
    db::WorkArea* device = db::areas().find("setslo");
    if (!device) return false;
    if (suite::blokada(3)) return false;
    DeviceScreen screen({"set_poz", "set_nagl"});
    if (!screen.start([](const std::string& folder) {
            return _open_s_nagl(folder, "E") && _open_s_poz(folder, "E");
        }))
        return false;
    const int nMag = static_cast<int>(val(db::field_text(*device, "magazyn")));
    const int rows = screen.rows(), cols = screen.cols();
    tk::StatlineGuard help(kReviewHelp);
    tk::ColourSetGuard colours{Value(35)};
    tk::WindowGuard outer(
        tk::_rozwin(-2, 0, 0, rows - 3, cols - 1, "Dokumenty przesl`ane z SETa", Value(32)));
    tk::WindowGuard inner(tk::_rozwin(1, 2, 1, rows - 12, cols - 2, "", Value(35)));
    db::WorkArea& n = review_area("set_nagl");
    db::areas().select_area(n.number());
    n.set_order(1);
    n.go_top();
    LinesWindow lines;
    inishpoz(lines, document_key(n));
    db::areas().select_area(n.number());
    auto b = tk::tbrowsedb(3, 2, rows - 13, cols - 3);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    db::WorkArea* np = &n;
    const auto f = [np](const char* name) {
        return [np, name] { return db::field_value(*np, name); };
    };
    b->add_column(column("Status", [np] {
        return Value(set_op_stat(static_cast<int>(db::field_num(*np, "status"))));
    }));
    b->add_column(column("Dokument", f("dokument")));
    b->add_column(column("Nr", f("numer")));
    b->add_column(column("Data", f("datas")));
    b->add_column(column("Kontrahent", f("skrkontr")));
    b->add_column(column("Wartosc", f("suma")));
    b->add_column(column(text::_p("Bl`a`d"), [np] {
        return Value(set_op_bledu(static_cast<int>(db::field_num(*np, "blad"))));
    }));
    tk::hold_to_prefix(*b, "");
    b->set_col_pos(2);
    std::string search;
    uint32_t shown = 0, drawn = 0;
    const auto redraw = [&] {
        db::areas().select_area(n.number());
        b->refresh_all();
    };
    for (;;) {
        db::areas().select_area(n.number());
        const bool stable = tk::stabilize_redrawn(*b, n, drawn);
        if (stable) {
            if (n.recno() != shown) {
                shown = n.recno();
                freshshpoz(lines, document_key(n));
                db::areas().select_area(n.number());
            }
            tk::daj_wzorzec(Value(search), Value(order_name(n.order_number())));
        }
        if (stable && n.eof()) {
            tk::kom3(Value("Brak dokumento`w z SETa !"), 0, 0, 3);
            break;
        }
        if (!stable) continue;
        const int key = e_inkey(0);
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(key, *b)) continue;
        db::areas().select_area(n.number());
        const int status = static_cast<int>(db::field_num(n, "status"));
        const uint32_t rec = n.recno();
        const auto changed = [&] {
            n.go_to(rec);
            redraw();
        };
        if (key == K_TAB || key == K_F4 || key == K_ENTER) {
            tk::hilite(*b, 3, true);
            showpoz(lines, document_key(n));
            tk::hilite(*b, 2, false);
        } else if (key == '+') {
            if (status == 0 || status == 2)
                set_status(n, 1);
            else if (status == 1)
                set_status(n, unmarked(n));
            changed();
        } else if (key == K_CTRL_P && suite::pikuprawn() > 3) {
            set_status(n, status == 1 ? unmarked(n) : 1);
            changed();
        } else if (key == kCtrlMinus) {
            if (!suite::blokada(3)) {
                if (status == 0 || status == 2)
                    set_status(n, 4);
                else if (status == 4)
                    set_status(n, unmarked(n));
            }
            changed();
        } else if (key == kAltMinus || key == kAltPlus) {
            ust_all_stat(key == kAltPlus ? 1 : 0);
            changed();
        } else if (key == K_CTRL_ENTER) {
            if (memvar::num("p_query") <= 1 ||
                tk::decyzja(true, Value("Czy przesl`ac` wybrane dokumenty do baz Vorny ?")))
                set_pos2vorna(nMag);
            db::areas().select_area(n.number());
            n.go_to(rec);
            redraw();
        } else if (key == K_LEFT || key == K_RIGHT || key == K_HOME || key == K_END) {
            search.clear();
            tk::pan_key(*b, key);
            const uint32_t at = n.recno();
            n.set_order(order_of_column(b->col_pos()));
            n.go_to(at);
            tk::after(*b);
        } else if (key == K_ESC) {
            if (memvar::num("p_query") <= 1 ||
                !tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                break;
        } else if (tk::pattern_key(search, key)) {
            tk::na_gore("");
            const bool soft = db::set_softseek(true);
            n.seek(Value(tk::order_prefix(search)));
            db::set_softseek(soft);
            // A text after every document's key leaves the list on its last document, not
            // at its end (which would close the review as an empty one).
            tk::ustaw_eof(*b);
        }
    }
    return true;
}

}  // namespace devices::vansales
