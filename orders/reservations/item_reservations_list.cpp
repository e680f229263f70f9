// The list of one goods item's reservations (SHREZERW, Alt+R in the goods list) with its print
// (WYDR_REZ), and the customer and order-date look-ups they show. The list only reads: the
// browse and the print walk only the item's records (both scope ends of ZAMOW order 3 on the
// item's prefix), so they cost the same whatever the size of ZAMOW.
#include <memory>

#include "orders/orders.h"
#include "orders/reservations/holds.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;
using namespace platform::term;

namespace orders {

using rez::area;
using rez::block;

namespace {

// The goods item of the current card: the unconverted prefix of its ZAMOW order-3 keys.
std::string raw_prefix(db::WorkArea& m) {
    // The field widths are part of the key: warehouse 7 becomes three characters with two leading
    // spaces, and price 12.5 becomes thirteen characters ending in 12.50. Another width would
    // match no record.
    return suite::zaklad() + str(db::field_num(m, "magazyn"), 3, 0) +
           db::field_text(m, "material") + str(db::field_num(m, "cena"), 13, 2);
}

// Seeks in whatever order KONTRAHE currently has, so the caller must have set the one keyed by
// customer code. A closed table and an unknown code both give an empty text, so a row is still
// shown without its customer.
std::string customer_field(const std::string& code, const char* field) {
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k) return {};
    db::AreaGuard g(k->number());
    if (!k->seek(Value(suite::przeds() + code))) return {};
    return text::_p(db::field_text(*k, field));
}

// The print's columns appended to the three lists.
void przyg_tab(Array& wartosci, Array& typy, Array& naglowki) {
    // The table is looked up again each time a column block runs, so the blocks hold no reference
    // to anything local to this function.
    auto z = [] { return &area("zamow"); };
    // One call adds one entry to each list, which keeps them in step: the same index gives a
    // column's value, its type text and its caption.
    auto add = [&](Value v, std::string def, const char* caption) {
        wartosci.push_back(std::move(v));
        typy.push_back(Value(std::move(def)));
        naglowki.push_back(Value(caption));
    };
    add(block([z] { return db::field_value(*z(), "dokument"); }),
        "1c" + std::to_string(db::field_width(area("zamow"), "dokument")) +
            "  ;daj_dokum( 10, 5, .f., .t. )",
        "Symbol dok.");
    add(block([z] { return db::field_value(*z(), "nr_dowodu"); }), "1c25 ;", "Nr dok.");
    add(block([] { return daj_d_date(); }), "1d10", "Data dok.");
    add(block([z] { return Value(skr_kontr(db::field_text(*z(), "kontrahent"))); }),
        "0c10 ;DajKontr(1)", "Skro`t kontrahenta");
    add(block([z] { return Value(naz_kontr(db::field_text(*z(), "kontrahent"))); }),
        "0c70 ;DajKontr(2)", "Nazwa kontrahenta");
    add(block([z] { return Value(val(db::field_text(*z(), "nr_poz"))); }), "1n5  ;$",
        "Nr pozycji dok.");
    add(block([z] { return db::field_value(*z(), "il_blok"); }), "1n135", "Ilos`c` zarezerwowana");
    add(block([z] { return db::field_value(*z(), "il_zamow"); }), "1n135", "Ilos`c` zamo`wiona");
}

// The price is left out when stock::price_history() is true. Otherwise material ABC in warehouse 3
// at 12.5, with the print's captions, gives "ABC w mag: 3 cena 12.50".
std::string goods_title(db::WorkArea& m, const char* wh, const char* price) {
    std::string t = alltrim(text::_p(db::field_text(m, "material"))) + wh +
                    alltrim(str(db::field_num(m, "magazyn"), 3, 0));
    if (!stock::price_history()) t += price + alltrim(str(db::field_num(m, "cena"), 13, 2));
    return t;
}

}  // namespace

std::string skr_kontr(const std::string& code) {
    return customer_field(code, "skrot");
}

std::string naz_kontr(const std::string& code) {
    return customer_field(code, "nazwa");
}

// Follows the current ZAMOW record to its header through odnosnik. It sets no order itself, so
// NAGLOWEK must already be in the order that begins with the branch key; shrezerw selects it
// before the browse starts. A record without a header yields an empty date.
Value daj_d_date() {
    db::WorkArea& n = area("naglowek");
    db::AreaGuard g(n.number());
    if (!n.seek(Value(suite::branch_key() + db::field_text(area("zamow"), "odnosnik"))))
        return Value(Date{});
    return db::field_value(n, "data_dok");
}

bool wydr_rez() {
    db::WorkArea& m = area("stan_mag");
    db::WorkArea& z = area("zamow");
    db::WorkArea& n = area("naglowek");
    db::WorkArea& k = area("kontrahe");
    memvar::PrivateScope privates;
    Array wartosci, typy, naglowki;
    Value saved;
    std::string title;
    {
        // The notice lives only to the end of this block, so it is gone before generuj starts. The
        // title and the column lists are declared outside because the parameters below need them.
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        title = "Zestawienie rezerwacji dla towaru " + goods_title(m, " w mag: ", " cena ");
        // The state of ZAMOW goes into saved because the print moves through the same table as the
        // list behind it; odtw_obszar at the end gives the list its place back.
        db::zap_obszar(saved, "ZAMOW", rez::kOrderItem);
        privates.declare("extension", Value(".trz"));
        z.go_top();
        przyg_tab(wartosci, typy, naglowki);
    }
    // The card's values are copied once here, so every record is compared with the same item
    // throughout the print.
    const std::string prefix = raw_prefix(m);
    const double magazyn = db::field_num(m, "magazyn");
    const std::string material = db::field_text(m, "material");
    const double cena = db::field_num(m, "cena");
    // The parameters go by position. The slots not filled below stay default Values, so an index
    // must not be shifted when one is added.
    std::vector<Value> a(25);
    a[0] = Value(7.0);
    a[2] = Value::array(wartosci);
    a[3] = Value::array(typy);
    a[4] = Value::array(naglowki);
    a[6] = Value(title);
    a[7] = Value::array({block([] { return Value(3.0); })});
    a[8] = Value::array({Value("Zamo`wienia i numeru zamo`wienia")});
    a[9] = Value::array({block([&z] { return db::field_value(z, "dokument"); }),
                         block([&z] { return db::field_value(z, "nr_dowodu"); }),
                         block([] { return daj_d_date(); }),
                         block([&z] { return Value(skr_kontr(db::field_text(z, "kontrahent"))); }),
                         block([&z] { return db::field_value(z, "il_blok"); }),
                         block([&z] { return db::field_value(z, "il_zamow"); })});
    // These six headings belong to the six blocks of a[9] by position; a change to one list needs
    // the same change in the other.
    a[10] =
        Value::array({Value("Zamo`wienie"), Value("Numer zamo`wienia"), Value("Data zamo`wienia"),
                      Value("Kontrahent"), Value("Ilos`c` zarez."), Value("Ilos`c` zamo`w.")});
    a[11] = block([prefix] { return Value(prefix); });
    // Tells whether the record still belongs to the item by comparing the same four parts that
    // make up the prefix. The price counts here even when the title leaves it out.
    a[12] = block([&, magazyn, material, cena] {
        return Value(db::field_text(z, "zaklad") == suite::zaklad() &&
                     db::field_num(z, "magazyn") == magazyn &&
                     db::field_text(z, "material") == material && db::field_num(z, "cena") == cena);
    });
    a[13] = Value("  1  2  3  4  0  0  5  0");
    // Run for a ZAMOW record, this puts KONTRAHE and NAGLOWEK on that record's customer and
    // header. It yields true even when a seek finds nothing, so a missing customer or header does
    // not drop the record.
    a[14] = block([&] {
        {
            db::AreaGuard g(k.number());
            k.seek(Value(suite::przeds() + db::field_text(z, "kontrahent")));
        }
        db::AreaGuard g(n.number());
        n.seek(
            Value(suite::przeds() + db::field_text(z, "zaklad") + db::field_text(z, "odnosnik")));
        return Value(true);
    });
    a[21] = block([&z] {
        return Value("Zamo`wienie: " + db::field_text(z, "dokument") + " " +
                     db::field_text(z, "nr_dowodu"));
    });
    tk::generuj(a);
    db::odtw_obszar(saved);
    return true;
}

// Returns false only when the tables cannot be opened; an item without reservations gives a
// message and true. The clean-up hangs on local guards, which run in reverse order of declaration
// on every return, so their order here matters.
bool shrezerw() {
    db::WorkArea& m = area("stan_mag");
    tk::ColourSetGuard colours{Value(35)};
    tk::WindowGuard screen(tk::save_window(0, 0, 24, 79));
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    // Declared before CloseSet and therefore run after it: the set is closed first, then the
    // earlier work area comes back.
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    if (!db::_open_set("KONTRAHE | ZAMOW", "SS")) return false;
    // The set gives back only what it opened: tables open before stay open.
    struct CloseSet {
        ~CloseSet() { db::_close_set("KONTRAHE | ZAMOW"); }
    } close_set;
    // customer_field seeks by code without choosing an order, so it is fixed here once for the
    // whole list.
    area("kontrahe").set_order(1);
    db::WorkArea& z = area("zamow");
    db::areas().select_area(z.number());
    z.set_order(rez::kOrderItem);
    const std::string prefix = raw_prefix(m);
    // Two forms of the same prefix are in use: the converted key for direct seeks and scopes, the
    // raw prefix for the toolkit calls na_gore, na_dol, do_rekordu and szuk_lin.
    const std::string key = text::_pl(prefix);
    if (!z.seek(Value(key))) {
        tk::kom3(Value("Brak rezerwacji zamo`wien` dla towaru !"), 0, 0, 3);
        return true;
    }
    tk::WindowGuard note(tk::kom4(Value(" przygotowanie danych...")));
    const Value search_blocks =
        Value::array({block([&z] { return db::field_value(z, "dokument"); }),
                      block([&z] { return db::field_value(z, "nr_dowodu"); })});
    const Value search_heads = Value::array({Value(" Dokument "), Value(" Numer dokumentu ")});
    const std::string title = tk::screen_form("Towar: " + goods_title(m, ", mag.: ", ", cena: ") +
                                              " - zamo`wienia z rezerwacja`");
    tk::WindowGuard outer(tk::_rozwin(-2, 0, 0, 22, 79, padc(title, 80), Value(32)));
    db::cmx_set_scope(z, 0, Value(key));
    db::cmx_set_scope(z, 1, Value(key));
    // Declared after CloseSet, so the scopes go while ZAMOW is still open. A table that was open
    // before the call stays open, and would otherwise keep showing this one item only.
    struct ClearScopes {
        db::WorkArea& z;
        ~ClearScopes() { db::db_set_scope(z, 255, Value()); }
    } clear{z};

    // The boxes are derived from these rows: the heading box covers rows 1 to 5, the list box rows
    // 6 to 21, and the browse fills rows 7 to 20 inside it.
    constexpr int top = 7, bottom = 20;
    auto b = tk::tbrowsedb(top, 2, bottom, 77);
    b->head_sep = "\xC4\xC2\xC4";  // line, down-T, line of the screen's box characters
    b->col_sep = " \xB3 ";
    b->colour_spec = set_colours(35, {1, 3, 7});
    const std::string picture = rez::quantity_picture();
    b->add_column(tk::tbcolumnnew("Dok.", block([&z] { return db::field_value(z, "dokument"); })));
    b->add_column(
        tk::tbcolumnnew("Nr dokumentu", block([&z] { return db::field_value(z, "nr_dowodu"); })));
    b->add_column(tk::tbcolumnnew("Data dok", block([] { return daj_d_date(); })));
    b->add_column(tk::tbcolumnnew(
        "Kontrahent", block([&z] { return Value(skr_kontr(db::field_text(z, "kontrahent"))); })));
    b->add_column(tk::tbcolumnnew(
        tk::screen_form("Ilos`c`;zarezerw."),
        block([&z, picture] { return Value(transform(db::field_value(z, "il_blok"), picture)); })));
    b->add_column(tk::tbcolumnnew(tk::screen_form("Ilos`c`;zamo`wiona"), block([&z, picture] {
                                      return Value(
                                          transform(db::field_value(z, "il_zamow"), picture));
                                  })));
    // The document symbol and number stay in place while the other columns are panned.
    b->set_freeze(2);
    b->go_top_block = block([prefix] {
        tk::na_gore(prefix);
        return Value();
    });
    b->go_bottom_block = block([prefix] {
        tk::na_dol(prefix);
        return Value();
    });
    // The browse asks for a number of rows and gets back what do_rekordu returns for it. A call
    // without an argument counts as one row forward.
    b->skip_block = make_block([prefix](std::span<Value> a) {
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), prefix)));
    });
    // Closed by hand, because its guard would otherwise keep the notice up until the function
    // returns.
    note.close();
    tk::WindowGuard head_box(tk::_rozwin(1, 1, 1, top - 2, 78, "", Value(38)));
    tk::WindowGuard list_box(tk::_rozwin(1, top - 1, 1, bottom + 1, 78, "", Value(35)));
    {
        tk::ColourSetGuard head{Value(38)};
        const std::string norm = k_norm(Value(0), Value(38)), bold = k_bold(Value(0), Value(38));
        int col = 5;
        // Writes a label and its value, then moves col two places past them: "Towar: " with a
        // three-character value starting at column 5 leaves col at 17. The row is not advanced, so
        // col is set again for row 3.
        auto pair = [&](int row, const std::string& label, const std::string& value) {
            devpos(row, col);
            devout(label, norm);
            devout(value, bold);
            col += static_cast<int>(label.size() + value.size()) + 2;
        };
        pair(2, "Towar: ", alltrim(text::_p(db::field_text(m, "material"))));
        pair(2, "magazyn: ", alltrim(str(db::field_num(m, "magazyn"), 3, 0)));
        if (!stock::price_history())
            pair(2, "cena: ", alltrim(str(db::field_num(m, "cena"), 13, 2)));
        col = 43;
        pair(3, "Rezerwacja: ", transform(db::field_value(m, "rezerwacja"), picture));
        // A copy of the card's blokada, for display; nothing writes it back.
        Value flag(db::field_value(m, "blokada").as_log());
        tk::taknie(4, 5, text::_p("Kontrola zarezerwowanej ilos`ci dla towaru: "), flag, false);
    }
    tk::StatlineGuard help(
        "Ctrl+F1-Informacja,Ctrl+F3-Szukanie liniowe,F6-Wydruk,Ctrl+W/Ctrl+Enter/Esc-Wyjs`cie");
    tk::na_gore(prefix);
    std::string wzorzec;
    b->refresh_all();
    for (;;) {
        const bool stable = tk::dbstabilize(*b);
        if (stable) tk::daj_wzorzec(Value(wzorzec), Value("Dokument"));
        // Tested only once the browse is stable, as the record position says nothing about the
        // list while rows are still being fetched. It catches a list that has become empty since
        // the first seek.
        if (stable && z.eof()) {
            tk::kom3(Value("Brak pozycji dla wybranego towaru !"), 0, 0, 3);
            break;
        }
        const int k = wait_key();
        // When this or the next call returns true, the key just read goes no further and the loop
        // starts again.
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(k, *b)) continue;
        // The empty branch is intended: pan_key has already acted on the key, and its result only
        // keeps the later branches from seeing it.
        if (rez::pan_key(*b, k)) {
        } else if (k == K_F6) {
            wydr_rez();
        } else if (k == K_ESC || k == K_CTRL_W || tk::k_close(k)) {
            break;
        } else if (k == K_CTRL_F3) {
            if (tk::szuk_lin(search_blocks, search_heads, prefix)) b->refresh_all();
        } else if (rez::pattern_key(wzorzec, k)) {
            tk::na_gore(prefix);
            // The search text is added to the raw prefix and the whole is converted, as for the
            // first seek. The seek is soft: without an exact match it stops at the next key.
            z.seek(Value(text::_pl(prefix + wzorzec)), true);
            // A text past the last key stands on the last record: the list is not taken for empty.
            tk::ustaw_eof(*b);
        }
    }
    tk::daj_wzorzec(Value(), Value(""));
    return true;
}

}  // namespace orders
