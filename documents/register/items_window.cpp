// The items window: a browse of the POZYCJE lines of one document in a frame at the bottom of
// the screen, under a browse of documents that points it at its highlighted document, hands it
// the keyboard on Tab and takes it back on Tab, Esc or Ctrl+W. In choose mode the operator picks
// one item, whose goods code, warehouse, prices and OSS rate go back to the caller.
//
// The window only reads: it changes the order, scope and position of POZYCJE (and of NAGLOWEK
// for its value window) and gives each of them back. Its rows are the items numbered "    1" to
// "99999" of the document, found through order 1 (enterprise, branch, reference, item number);
// moving reads only the lines it passes.
#include <memory>

#include "documents/register/internal.h"
#include "documents/register/order_columns.h"
#include "documents/register/register.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/browse_freeze.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {

namespace reg {

db::WorkArea& table(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(std::string(alias), "the table is not open");
    return *w;
}

void separators(tk::TBrowse& b) {
    b.head_sep = "\xC4\xC2\xC4";
    b.col_sep = " \xB3 ";
}

bool seek_kind(std::string_view alias) {
    db::WorkArea& n = table("naglowek");
    db::WorkArea* d = db::areas().find(alias);
    if (!d) return false;
    db::AreaGuard g(d->number());
    d->set_order(1);
    return d->seek(Value(suite::przeds() + suite::zaklad() + db::field_text(n, "dokument")));
}

}  // namespace reg

void reg::ItemsPlace::take() {
    p = db::areas().find("pozycje");
    if (!p) return;
    rec = p->recno();
    order = p->order_number();
    p->set_order(1);
    top = db::cmx_set_scope(*p, 0, Value());
    bottom = db::cmx_set_scope(*p, 1, Value());
    p->set_order(order);
}

void reg::ItemsPlace::give_back() const {
    if (!p) return;
    p->set_order(1);
    db::cmx_set_scope(*p, 0, top);
    db::cmx_set_scope(*p, 1, bottom);
    p->set_order(order);
    p->go_to(rec);
}

namespace {

// What a window remembers between calls: the browse's Cargo holds it.
class WindowState : public Object {
  public:
    std::string class_name() const override { return "SHPOZ"; }
    Value frame;           // the screen under the frame
    std::string odnosnik;  // the document the navigation is pointed at
};

WindowState* state_of(tk::TBrowse& b) {
    return b.cargo.is_object() ? dynamic_cast<WindowState*>(b.cargo.object().get()) : nullptr;
}

std::string prefix(const std::string& odn) {
    return suite::przeds() + suite::zaklad() + odn;
}

// Points the browse's movement at the items of the document (the state carries the reference,
// so the blocks follow a later change).
void point_at(tk::TBrowse& b, const std::string& odn) {
    WindowState* st = state_of(b);
    if (st) st->odnosnik = odn;
    auto pfx = [&b]() {
        WindowState* s = state_of(b);
        return prefix(s ? s->odnosnik : std::string());
    };
    b.go_top_block = reg::block([pfx](std::span<Value>) {
        db::AreaGuard g(reg::table("pozycje").number());
        tk::na_gore(pfx());
        return Value();
    });
    b.go_bottom_block = reg::block([pfx](std::span<Value>) {
        db::AreaGuard g(reg::table("pozycje").number());
        tk::na_dol(pfx());
        return Value();
    });
    b.skip_block = reg::block([pfx](std::span<Value> a) {
        db::AreaGuard g(reg::table("pozycje").number());
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), pfx())));
    });
    b.empty_test = [] { return reg::table("pozycje").eof(); };
}

// The item range of the document as the scope of order 1 (item numbers 1 to 99999).
void set_range(db::WorkArea& p, const std::string& odn) {
    p.set_order(1);
    db::cmx_set_scope(p, 0, Value(prefix(odn) + "    1"));
    db::cmx_set_scope(p, 1, Value(prefix(odn) + "99999"));
}

void clear_range(db::WorkArea& p) {
    p.set_order(1);
    db::cmx_set_scope(p, 0, Value());
    db::cmx_set_scope(p, 1, Value());
}

Value num_value(double v, int width, int decimals) {
    return Value(v, width, decimals);
}

// F8: the gross value of the document in a small window.
void value_window(const std::string& odn) {
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::WorkArea& n = reg::table("naglowek");
    if (n.seek(Value(prefix(odn)))) {
        tk::ColourSetGuard colours{Value(38)};
        // The number without its trailing blanks, so that the title's closing quote is seen.
        tk::WindowGuard win(tk::_rozwin(-2, 11, 19, 14, 61,
                                        "Dokument: \"" + db::field_text(n, "dokument") + " " +
                                            rtrim(db::field_text(n, "nr_dowodu")) + "\"",
                                        Value(38)));
        term::devpos(13, 25);
        term::devout(tk::screen_form("Wartos`c`:"), term::k_norm(Value(0), Value(38)));
        term::devout(str(db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku"), 15, 2),
                     term::k_bold(Value(0), Value(38)));
        tk::StatlineGuard line("Nacis`nij dowolny klawisz...");
        term::wait_key();
    } else {
        tk::kom3(Value::array({Value("Brak dokumentu w bazie dokumento`w!"),
                               Value("Wykonaj porza`dkowanie bazy.")}),
                 0, 0, 3);
    }
    db::odtw_obszar(saved);
}

}  // namespace

double cena_poz(bool lWaluta) {
    db::WorkArea& p = reg::table("pozycje");
    db::WorkArea* d = db::areas().find("dokument");
    const bool sale = d && !d->eof() && db::field_text(*d, "oper_kier") == "s" &&
                      contains(db::field_text(*d, "magazyn"), "3467") &&
                      !db::field_text(*d, "magazyn").empty();
    if (sale) return db::field_num(p, lWaluta ? "wcena_pobo" : "cena_pobon");
    return db::field_num(p, "cena");
}

double wart_poz(bool lWaluta) {
    return db::field_num(reg::table("pozycje"), "ilosc") * cena_poz(lWaluta);
}

Value inishpoz(const std::string& cOdn, const Value& lZamow, const Value& lWaluta,
               const Value& nWiersz) {
    db::WorkArea& p = reg::table("pozycje");
    const uint32_t rec = p.recno();
    const bool zamow = lZamow.is_log() && lZamow.log();
    const bool waluta = lWaluta.is_log() && lWaluta.log();
    const int wiersz = nWiersz.is_num() ? static_cast<int>(nWiersz.num()) : 10;
    const int top = reg::def_rows() - wiersz, bottom = reg::def_rows() - 5;
    auto b = tk::tbrowsenew(top, 2, bottom, reg::def_cols() - 3);
    b->area = p.number();
    reg::separators(*b);
    b->colour_spec = term::set_colours(35, {1, 3, 7});
    auto st = std::make_shared<WindowState>();
    b->cargo = Value(ObjectPtr(st));
    db::WorkArea* pp = &p;
    auto col = [&b](const char* heading, std::function<Value()> fn) {
        b->add_column(tk::tbcolumn(heading, std::move(fn)));
    };
    col("Lp", [pp] { return Value(db::field_text(*pp, "nr_poz")); });
    col("Towar", [pp] { return Value(db::field_text(*pp, "material")); });
    col("Mag", [pp] { return Value(str(db::field_num(*pp, "magazyn"), 3)); });
    col("Cena", [waluta] { return num_value(cena_poz(waluta), 13, 2); });
    col("Ilos`c`", [pp] { return db::field_value(*pp, "ilosc"); });
    db::WorkArea* d = db::areas().find("dokument");
    if (zamow && d && !d->eof() && db::field_text(*d, "oper_kier") == "s")
        col("Rezerwacja", [] { return Value(orders::daj_rez_poz()); });
    col("Wartos`c` pozycji", [pp, zamow, waluta] {
        double v;
        if (zamow)
            v = waluta ? db::field_num(*pp, "wwartosc_p") + db::field_num(*pp, "wkw_podatk")
                       : db::field_num(*pp, "wartosc_p") + db::field_num(*pp, "kw_podatku");
        else
            v = wart_poz(waluta);
        return num_value(e_round(v, 2), 15, 2);
    });
    col("Nazwa towaru", [] { return Value(orders::nazwa_towaru()); });
    b->set_freeze(2);
    point_at(*b, cOdn);
    st->frame = tk::_rozwin(1, top - 1, 1, bottom + 1, reg::def_cols() - 2, "", Value(35));
    p.go_to(rec);
    return Value(ObjectPtr(b));
}

bool freshshpoz(const Value& przeglad, const std::string& cOdn) {
    tk::TBrowse* b = tk::as_browse(przeglad);
    if (!b) return true;
    db::WorkArea& p = reg::table("pozycje");
    db::AreaGuard g(p.number());
    const int order = p.order_number();
    const uint32_t rec = p.recno();
    point_at(*b, cOdn);
    set_range(p, cOdn);
    tk::na_gore(prefix(cOdn));
    term::dispbegin();
    b->go_top();
    b->refresh_all();
    b->force_stable();
    tk::hilite(*b, 1, true);
    tk::hilite(*b, 3, true);
    term::dispend();
    clear_range(p);
    p.set_order(order);
    p.go_to(rec);
    return true;
}

bool shpoz(const Value& przeglad, const std::string& cOdn, ItemChoice* choice) {
    tk::TBrowse* b = tk::as_browse(przeglad);
    if (!b) return true;
    tk::ColourSetGuard colours{term::k_set_zestaw()};
    const bool choose = choice && choice->zwrot.is_log() && choice->zwrot.log();
    const bool waluta = choice && choice->lWaluta;
    Value saved;
    db::zap_obszar(saved, "POZYCJE", 1);
    db::WorkArea& p = reg::table("pozycje");
    point_at(*b, cOdn);
    set_range(p, cOdn);
    // A pick opens on the document's first line with the first lines in view, wherever its
    // caller left POZYCJE (a save leaves it on the document's last line): the line Enter takes is
    // then one the operator sees among the others.
    if (choose || p.eof() ||
        db::field_text(p, "przeds") + db::field_text(p, "zaklad") + db::field_text(p, "odnosnik") !=
            prefix(cOdn))
        tk::na_gore(prefix(cOdn));
    tk::StatlineGuard line(choose ? "Enter/Ctrl+W-Wybo`r towaru,Esc-Wyjs`cie bez wyboru,F8-"
                                    "Wartos`c`,Ctrl+F8-Ilos`c`/J.m."
                                  : "Tab/Esc/Crl+W-Przel`a`cz,F8-Wartos`c`,Ctrl+F8-Ilos`c`/J.m.");
    std::string wzorzec;
    uint32_t seen = 0;
    for (;;) {
        db::areas().select_area(p.number());
        const bool stable = tk::dbstabilize(*b);
        if (stable) {
            if (p.recno() != seen) {
                seen = p.recno();
                term::dispbegin();
                b->refresh_all();
                b->force_stable();
                tk::podswietlpozycjefreeze(*b, 2);
                term::dispend();
            }
            tk::daj_wzorzec(Value(wzorzec), Value("Numer pozycji"));
        }
        if (stable && p.eof()) {
            if (choose) choice->zwrot = Value(false);  // nothing to choose from
            if (reg::p_query() > 2)
                tk::kom3(Value("Brak pozycji dla wybranego dokumentu!"), 0, 0, 3);
            break;
        }
        const int k = term::wait_key();
        db::areas().select_area(p.number());
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(k, *b)) continue;
        const bool closing = k == term::K_ESC || k == term::K_CTRL_W || tk::k_close(k);
        if (choose && (k == term::K_ENTER || closing)) {
            tk::hilite(*b, 1, false);
            tk::hilite(*b, 3, true);
            if (k == term::K_ESC) {
                choice->zwrot = Value(false);
                choice->cMat = choice->nMag = choice->nCena = choice->nCenaZak = Value();
            } else {
                choice->zwrot = Value(true);
                choice->cMat = db::field_value(p, "material");
                choice->nMag = db::field_value(p, "magazyn");
                choice->nCena = db::field_value(p, waluta ? "wcena_pobo" : "cena_pobon");
                choice->nCenaZak = db::field_value(p, "cena");
                choice->IdStOss = db::field_value(p, "id_st_oss");
            }
            break;
        }
        if (!choose && (k == term::K_TAB || closing)) {
            tk::hilite(*b, 1, false);
            tk::hilite(*b, 3, true);
            break;
        }
        if (k == term::K_F8) {
            value_window(cOdn);
        } else if (k == term::K_CTRL_F8) {
            reg::guarded([&cOdn] { above::jm_ilosci(cOdn); });
            db::areas().select_area(p.number());
        } else if (k == term::K_RIGHT) {
            tk::wprawo(*b);
        } else if (k == term::K_LEFT) {
            tk::wlewo(*b);
        } else if (k == term::K_END) {
            tk::dokonca(*b);
        } else if (k == term::K_HOME) {
            tk::dopoczatku(*b);
        } else if ((k >= 32 && k <= 255) || k == term::K_BS || k == term::K_F10) {
            b->go_top();
            if (k == term::K_BS) {
                if (!wzorzec.empty()) wzorzec.pop_back();
            } else if (k == term::K_F10) {
                wzorzec.clear();
            } else {
                wzorzec += static_cast<char>(k);
            }
            tk::dbstabilize(*b);
            db::areas().select_area(p.number());
            p.seek(Value(prefix(cOdn) + wzorzec), true);
            term::dispbegin();
            if (p.eof()) {
                tk::zgaspozycjefreeze(*b);
                b->go_bottom();
            }
            b->refresh_all();
            term::dispend();
        }
    }
    clear_range(p);
    db::odtw_obszar(saved);
    return true;
}

bool closeshpoz(const Value& przeglad) {
    tk::TBrowse* b = tk::as_browse(przeglad);
    if (!b) return true;
    if (WindowState* st = state_of(*b)) {
        tk::zwin(st->frame);
        st->frame = Value();
    }
    return true;
}

}  // namespace documents
