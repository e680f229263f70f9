// The reservation editor (REZERWACJA) over the reservation records of one order (order mode 1)
// or of one goods card across all orders (goods-item mode 3), with the leftovers check of an
// earlier edit (SPR_POZOST). The editor changes only new_blok, one record at a time under its
// record lock; the caller applies the result to stock.
//
// Holds: order mode takes the semaphore of every record of the order before anything is shown
// and gives them back on every exit; goods-item mode takes a line's semaphore for the time of
// its edit (a line changed, and a leftover taken over, keeps it until the write of the item's
// edited reservations has ended), and its record lock only for the write of what was typed.
#include <functional>

#include "orders/orders.h"
#include "orders/reservations/holds.h"
#include "orders/reservations/reservations.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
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
using rez::query_level;

namespace {

constexpr int kRows = 25, kCols = 80;

// The goods item of the current card: the unconverted prefix of its ZAMOW order-3 keys.
std::string item_prefix(db::WorkArea& m) {
    // The parts are glued without separators, so each number is padded to a fixed width: three
    // places for the warehouse, thirteen with two decimals for the price. A price of 12.5 goes in
    // as eight blanks and 12.50. Callers pass the result through text::_pl before they seek with
    // it.
    return suite::zaklad() + str(db::field_num(m, "magazyn"), 3, 0) +
           db::field_text(m, "material") + str(db::field_num(m, "cena"), 13, 2);
}

// Ends a walk over one order: the first record that fails it is taken as the end of the set, so
// the walk must run in an index order that keeps an order's records together. End of file is
// tested before a field is read.
bool of_order(db::WorkArea& z, const std::string& odnosnik) {
    return !z.eof() && db::field_text(z, "odnosnik") == odnosnik &&
           db::field_text(z, "zaklad") == suite::zaklad();
}

// Compares the same four parts that item_prefix puts into the key, but on the fields themselves. A
// part added to or taken out of one has to change in the other, or a walk would stop short or run
// on into another goods item.
bool of_card(db::WorkArea& z, db::WorkArea& m) {
    return !z.eof() && db::field_num(z, "cena") == db::field_num(m, "cena") &&
           db::field_text(z, "material") == db::field_text(m, "material") &&
           db::field_num(z, "magazyn") == db::field_num(m, "magazyn") &&
           db::field_text(z, "zaklad") == suite::zaklad();
}

// The field check of the new reserved quantity: writes new_blok of the current record when the
// value changed.
bool ok_new_reservation(double value) {
    // Both ends of the range are allowed. With 10 ordered, 0 and 10 pass while 10.5 and -1 are
    // refused with a message, and a refused value leaves the record untouched.
    db::WorkArea& z = area("zamow");
    if (value > db::field_num(z, "il_zamow")) {
        tk::kom3(Value("Ilos`c` rezerwowana nie mox`e byc` wie`ksza nix` ilos`c` zamo`wiona !"), 0,
                 0, 3);
        return false;
    }
    if (value < 0) {
        tk::kom3(Value("Ilos`c` rezerwowana nie mox`e byc` mniejsza od zera !"), 0, 0, 3);
        return false;
    }
    // An unchanged quantity is accepted before any lock is asked for, so confirming the old value
    // works even while another station holds the record.
    if (value == db::field_num(z, "new_blok")) return true;
    db::AreaGuard g(z.number());
    // A record lock that was there on entry belongs to whoever took it and is left in place; only
    // a lock taken here is given up below.
    const bool had_lock = z.table().record_locked(z.recno());
    if (!had_lock && !db::_rec_lock()) {
        tk::kom3(Value("Nowa rezerwacja pozycji nie zostal`a zapisana."), 0, 0, 3);
        return false;
    }
    db::put_field(z, "new_blok", Value(value, 13, 5));
    // The write is flushed while the lock still stands, so a station that gets the lock next reads
    // the new quantity.
    z.table().flush_record();
    if (!had_lock) z.table().unlock_record(z.recno());
    return true;
}

}  // namespace

// Both texts and the blank answer are 16 characters long, which keeps the browse column even.
// edit_line compares the result with the padded text, four trailing blanks included, so the
// wording and the padding must change in both places together.
std::string dajrealzam() {
    db::WorkArea& z = area("zamow");
    db::WorkArea& n = area("naglowek");
    db::AreaGuard g(n.number());
    n.set_order(3);
    if (!n.seek(
            Value(suite::przeds() + db::field_text(z, "zaklad") + db::field_text(z, "odnosnik"))))
        return std::string(16, ' ');
    return db::field_num(n, "status") == 3 ? "Zrealizowane    " : "Nie zrealizowane";
}

std::string daj_n_k(int dlugosc) {
    std::string name = alltrim(text::_p(db::field_text(area("kontrahe"), "nazwa")));
    // The three dots count towards the length: with dlugosc 10 a name of 14 characters becomes its
    // first 7 and the dots. The max keeps a negative difference from turning into a huge size_t in
    // the cast.
    if (static_cast<int>(name.size()) > dlugosc)
        name = name.substr(0, static_cast<size_t>(std::max(0, dlugosc - 3))) + "...";
    return name;
}

// A leftover is a record whose new_blok differs from its il_blok. The first pass finds them and,
// once the operator has declined to take them over, locks each one; the second pass writes, and
// starts only if the first locked them all. ZAMOW must already stand in the index order that fits
// nPorzadek, because it is not set here; rezerwacja does that before the call.
bool spr_pozost(int nPorzadek, bool& sa_pozost) {
    db::WorkArea& z = area("zamow");
    db::WorkArea& n = area("naglowek");
    tk::WindowGuard note(tk::kom4(Value("kontrola pozostal`os`ci po poprzedniej edycji")));
    Value saved;
    const uint32_t z_at = z.recno();
    // NAGLOWEK is put into order 3 because the seek below builds its key as przeds, zaklad and
    // odnosnik. The Restore object puts the area back on return, so the caller's header is current
    // again.
    db::zap_obszar(saved, "NAGLOWEK", 3);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    sa_pozost = false;
    bool result = true;
    const bool by_order = nPorzadek == 1;
    // The start key and the belongs test must describe the same set: the key finds its first
    // record, the test tells where it ends. Only the goods item's key goes through text::_pl; the
    // order's key is used as it is.
    std::string start;
    std::function<bool()> belongs;
    if (by_order) {
        const std::string odn = db::field_text(n, "odnosnik");
        start = suite::zaklad() + odn;
        belongs = [&z, odn] { return of_order(z, odn); };
    } else {
        db::WorkArea& m = area("stan_mag");
        start = text::_pl(item_prefix(m));
        belongs = [&z, &m] { return of_card(z, m); };
    }
    {
        db::AreaGuard g(z.number());
        rez::Holds holds;
        bool asked = false, stopped = false;
        if (z.seek(Value(start))) {
            for (; belongs(); z.skip()) {
                if (db::field_num(z, "il_blok") == db::field_num(z, "new_blok")) continue;
                // The question comes up once, at the first leftover, and before any lock is taken.
                // A yes therefore leaves the loop with nothing held and nothing written; after a
                // no the walk goes on from this same record.
                if (!asked) {
                    asked = true;
                    if (tk::decyzja(true, Value("Chcesz je uwzgle`dnic` w tej edycji ?"), 0, 0,
                                    Value::array({Value("Pozostal`y niezapisane pozycje z "
                                                        "poprzednich edycji !")}))) {
                        sa_pozost = true;
                        break;
                    }
                }
                const uint32_t at = z.recno();
                // The leftovers of one goods item can belong to several orders, so the header of
                // each order is locked before its record. An order met a second time is already in
                // holds and is not locked again. A header that cannot be found counts like a
                // refused lock and stops the pass.
                if (!by_order) {
                    if (!n.seek(Value(suite::przeds() + suite::zaklad() +
                                      db::field_text(z, "odnosnik")))) {
                        stopped = true;
                        break;
                    }
                    if (!holds.holds(n, n.recno()) && !holds.take(n, true)) {
                        stopped = true;
                        break;
                    }
                }
                if (!holds.holds(z, at) && !holds.take(z, !by_order)) {
                    stopped = true;
                    break;
                }
            }
            // After a refused lock no record is reset, not even those already locked, so the
            // leftovers stay together for a later attempt.
            if (asked && !sa_pozost) {
                if (stopped || !z.seek(Value(start))) {
                    result = false;
                } else {
                    for (; belongs(); z.skip()) {
                        // only what the first pass locked: another station's record is its own
                        if (!holds.holds(z, z.recno())) continue;
                        // The quantities are read again under the lock. A record with il_blok 5
                        // and new_blok 8 gets 5 back, which makes the difference that would be
                        // applied to stock zero.
                        const double il_blok = db::field_num(z, "il_blok");
                        if (il_blok == db::field_num(z, "new_blok")) continue;
                        db::put_field(z, "new_blok", Value(il_blok, 13, 5));
                        z.table().flush_record();
                    }
                }
            }
        }
        // The locks go before the record pointer is put back and before the failure message below
        // is shown, so other stations do not wait while the operator reads it.
        holds.release();
        // A saved position beyond the last record, as at end of file, is not gone back to.
        if (z_at != z.recno() && z_at <= z.table().record_count()) z.go_to(z_at);
    }
    if (!result) tk::kom3(Value("Pozostal`os`ci po poprzednich edycjach nie usunie`te !"), 0, 0, 3);
    return result;
}

// In order mode cnParam is the order's reference as text; in goods-item mode a number in it is
// shown as the required reservation. The result tells the caller whether to apply the edit. It
// does not tell whether a quantity changed, and after false the typed values can still stand in
// new_blok.
bool rezerwacja(int nPorzadek, const Value& cnParam, const Value& lSprPozost) {
    const bool by_order = nPorzadek == 1;
    tk::ColourSetGuard colours{Value(35)};
    Value saved;
    // The three calls gather into one saved value, so the single odtw_obszar in Restore puts all
    // three areas back. Objects declared further down, such as the semaphores and the scope
    // cleaner, are destroyed before it, on the early returns too.
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::zap_obszar(saved, "KONTRAHE", 1);
    db::zap_obszar(saved, "ZAMOW", by_order ? rez::kOrderLine : rez::kOrderItem);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    db::WorkArea& z = area("zamow");
    db::WorkArea& n = area("naglowek");
    db::WorkArea& k = area("kontrahe");
    db::areas().select_area(z.number());
    // Declared at function level so that the semaphores last for the whole edit. If one is refused
    // halfway through the order, the return gives back those already taken.
    rez::Holds order_semaphores;
    const bool sp_ceny = memvar::log("sp_ceny");
    const std::string odn =
        by_order ? (cnParam.is_char() ? cnParam.str() : std::string()) : std::string();
    std::string raw;  // the unconverted key prefix of the edited set
    std::string key;  // the prefix as sought
    if (by_order) {
        raw = key = suite::zaklad() + odn;
        if (!z.seek(Value(key))) {
            tk::kom3(Value("Brak zapisu rezerwacji !"), 0, 0, 3);
            return false;
        }
        {
            tk::WindowGuard note(tk::kom4(Value("zakl`adanie blokad semaforowych...")));
            for (; of_order(z, odn); z.skip()) {
                if (!order_semaphores.semaphore(z)) {
                    note.close();
                    tk::kom3(Value::array({Value("Rezerwacje` be`dzie mox`na przegla`dac` i "
                                                 "edytowac`"),
                                           Value("po odblokowania pozycji przez innego "
                                                 "ux`ytkownika.")}),
                             0, 0, 3);
                    return false;
                }
            }
            // The walk has left ZAMOW behind the order's last record. It has to stand on one of
            // the order's records again, since the customer code is read from it below.
            z.seek(Value(key));
        }
        // Besides proving that the document exists, this leaves NAGLOWEK on the order's header,
        // from which spr_pozost takes the reference and the window head its number and amounts.
        if (!n.seek(Value(suite::przeds() + suite::zaklad() + odn))) {
            tk::kom3(Value("Brak dokumentu zamo`wienia !"), 0, 0, 3);
            return false;
        }
        if (!k.seek(Value(suite::przeds() + db::field_text(z, "kontrahent")))) {
            tk::kom3(Value("Brak kontrahenta w bazie kontrahento`w !"), 0, 0, 3);
            return false;
        }
    } else {
        // From here on raw goes to the toolkit's positioning and search routines, while key, the
        // converted form, serves the direct seeks and the scopes. In order mode the two are equal.
        raw = item_prefix(area("stan_mag"));
        key = text::_pl(raw);
        if (!z.seek(Value(key))) {
            tk::kom3(Value("Brak rezerwacji zamo`wien` dla towaru !"), 0, 0, 3);
            return false;
        }
    }
    // Goods-item mode: the semaphores of the lines changed, kept until the write of the item's
    // edited reservations has ended (or, without one, until the editor is left).
    rez::Holds lines_here;
    rez::Holds& lines_changed = rez::ItemEdit::current() ? *rez::ItemEdit::current() : lines_here;
    auto keep_line = [&] {
        return lines_changed.has_semaphore(z, z.recno()) || lines_changed.semaphore(z);
    };
    // Anything but a logical value, the default argument included, means that the leftovers are
    // checked.
    const bool check_leftovers = lSprPozost.is_log() ? lSprPozost.log() : true;
    if (check_leftovers) {
        bool sa_pozost = false;
        if (!spr_pozost(nPorzadek, sa_pozost)) return false;
        // The leftovers taken into this edit are written with it; one another station's
        // editor holds is that station's.
        if (sa_pozost && !by_order) {
            db::WorkArea& m = area("stan_mag");
            for (z.seek(Value(key)); of_card(z, m); z.skip())
                if (db::field_num(z, "il_blok") != db::field_num(z, "new_blok")) keep_line();
            z.seek(Value(key));
        }
    }
    bool byla_zmiana = true;
    db::areas().select_area(z.number());

    const std::string picture = rez::quantity_picture();
    Value search_blocks, search_heads;
    if (by_order) {
        Array b{block([&z] { return Value(text::_p(db::field_text(z, "material"))); }),
                block([&z] { return Value(str(db::field_num(z, "magazyn"), 3, 0)); })};
        Array h{Value(" Material` "), Value(" Magazyn ")};
        if (sp_ceny) {
            b.push_back(block([&z] { return db::field_value(z, "cena"); }));
            h.push_back(Value(" Cena zakupu "));
        }
        search_blocks = Value::array(std::move(b));
        search_heads = Value::array(std::move(h));
    } else {
        search_blocks = Value::array({block([&z] { return db::field_value(z, "dokument"); }),
                                      block([&z] { return db::field_value(z, "nr_dowodu"); })});
        search_heads = Value::array({Value(" Dokument "), Value(" Numer dokumentu ")});
    }

    tk::WindowGuard screen(tk::save_window(0, 0, kRows - 1, kCols - 1));
    tk::WindowGuard outer(
        tk::_rozwin(-2, 0, 0, kRows - 3, kCols - 1,
                    std::string("Rezerwacja ") + (by_order ? "towaro`w" : "towaru"), Value(32)));
    // With 25 rows the list runs from row 7 to 17 for an order, which leaves room for the box with
    // the totals below it, and from row 8 to 20 for a goods item, whose head takes one row more.
    const int top = by_order ? 7 : 8;
    const int bottom = by_order ? kRows - 8 : kRows - 5;
    auto b = tk::tbrowsedb(top, 2, bottom, kCols - 3);
    b->head_sep = "\xC4\xC2\xC4";  // line, down-T, line of the screen's box characters
    b->col_sep = " \xB3 ";
    b->colour_spec = set_colours(35, {1, 3, 7});
    // The block keeps the pointer to the field name, not a copy, so the name must outlive the
    // browse; the calls below pass string literals. The field is read whenever the block runs, so
    // a refreshed row shows what has just been written.
    auto quantity = [&z, picture](const char* field) {
        return block(
            [&z, picture, field] { return Value(transform(db::field_value(z, field), picture)); });
    };
    if (by_order) {
        b->add_column(
            tk::tbcolumnnew("L.p.", block([&z] { return db::field_value(z, "nr_poz"); })));
        b->add_column(tk::tbcolumnnew(
            "Towar", block([&z] { return Value(text::_p(db::field_text(z, "material"))); })));
        b->add_column(tk::tbcolumnnew(
            "Magazyn", block([&z] { return Value(str(db::field_num(z, "magazyn"), 3, 0)); })));
        if (sp_ceny)
            b->add_column(
                tk::tbcolumnnew("Cena zakupu", block([&z] { return db::field_value(z, "cena"); })));
    } else {
        b->add_column(
            tk::tbcolumnnew("Dok.", block([&z] { return db::field_value(z, "dokument"); })));
        b->add_column(tk::tbcolumnnew("Nr dokumentu",
                                      block([&z] { return db::field_value(z, "nr_dowodu"); })));
        b->add_column(tk::tbcolumnnew("Kontrahent", block([&z] {
                                          return Value(skr_kontr(db::field_text(z, "kontrahent")));
                                      })));
    }
    b->add_column(tk::tbcolumnnew(tk::screen_form("Ilos`c`;zamo`wiona"), quantity("il_zamow")));
    b->add_column(tk::tbcolumnnew(tk::screen_form("Ilos`c`;zarezerw."), quantity("il_blok")));
    b->add_column(tk::tbcolumnnew(tk::screen_form("Nowa ilos`c`;zarezerw."), quantity("new_blok")));
    // Must directly follow the column of the new quantity, as the count at this point is that
    // column's position: 7 in order mode with prices, 6 without them, and 6 in goods-item mode.
    // edit_line moves the browse there after an edit.
    const int new_blok_col = b->col_count();
    if (!by_order) {
        b->add_column(
            tk::tbcolumnnew("Nr poz.", block([&z] { return db::field_value(z, "nr_poz"); })));
        b->add_column(tk::tbcolumnnew(tk::screen_form("Realizacja;zamo`wienia"),
                                      block([] { return Value(dajrealzam()); })));
    }
    b->set_freeze(2);
    // The same prefix as lower and upper bound confines ZAMOW to the records of this set.
    // ClearScopes lifts both bounds when the function is left; otherwise later walks over the area
    // would miss the other records.
    db::cmx_set_scope(z, 0, Value(key));
    db::cmx_set_scope(z, 1, Value(key));
    struct ClearScopes {
        db::WorkArea& z;
        ~ClearScopes() { db::db_set_scope(z, 255, Value()); }
    } clear{z};
    // These blocks run from inside the browse, and the toolkit routines they call take no area, so
    // each makes ZAMOW current first. They hold their own copy of raw.
    b->go_top_block = block([&z, raw] {
        db::AreaGuard g(z.number());
        tk::na_gore(raw);
        return Value();
    });
    b->go_bottom_block = block([&z, raw] {
        db::AreaGuard g(z.number());
        tk::na_dol(raw);
        return Value();
    });
    b->skip_block = make_block([&z, raw](std::span<Value> a) {
        db::AreaGuard g(z.number());
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), raw)));
    });

    tk::WindowGuard head_box(tk::_rozwin(1, 2, 1, top + 3, kCols - 2, "", Value(38)));
    tk::WindowGuard foot_box;
    if (by_order) foot_box.reset(tk::_rozwin(1, top + 2, 1, kRows - 4, kCols - 2, "", Value(38)));
    tk::WindowGuard list_box(tk::_rozwin(1, top - 1, 1, bottom + 1, kCols - 2, "", Value(35)));
    const std::string norm = k_norm(Value(0), Value(38)), bold = k_bold(Value(0), Value(38));
    int reserved_col = 0;
    double shown_reserved = 0;
    {
        tk::ColourSetGuard head{Value(38)};
        int col = 5;
        // Moves col past what it has written, so that the next call on the same row continues
        // there; a new row needs col set back by hand.
        auto put = [&](int row, const std::string& label, const std::string& value) {
            devpos(row, col);
            devout(label, norm);
            devout(value, bold);
            col += static_cast<int>(label.size() + value.size());
        };
        if (by_order) {
            put(3, "Kontrahent: ", alltrim(text::_p(db::field_text(k, "skrot"))));
            devpos(3, col);
            devout(", ", bold);
            col += 2;
            // The name gets what is left of the row. With a short name of 10 characters col is 5 +
            // 12 + 10 + 2 = 29, which leaves 79 - 29 - 3 = 47 characters.
            devout(daj_n_k(79 - col - 3), bold);
            col = 5;
            put(4, "Dokument:   ", db::field_text(n, "dokument"));
            devout(", " + alltrim(db::field_text(n, "nr_dowodu")), bold);
            devpos(kRows - 5, 3);
            // The gaps of 19 blanks are cut to the amounts written over them. The labels start at
            // columns 3, 28 and 51, and the 15-character amounts take columns 10 to 24, 33 to 47
            // and 59 to 73. A changed label or gap moves the rest out of line.
            devout("NETTO:" + std::string(19, ' ') + "VAT:" + std::string(19, ' ') + "BRUTTO:",
                   norm);
            const double net = db::field_num(n, "wartosc"), vat = db::field_num(n, "kw_podatku");
            devpos(kRows - 5, 10);
            devout(str(net, 15, 2), bold);
            devpos(kRows - 5, 33);
            devout(str(vat, 15, 2), bold);
            devpos(kRows - 5, 59);
            devout(str(net + vat, 15, 2), bold);
        } else {
            db::WorkArea& m = area("stan_mag");
            put(3, "Towar: ", alltrim(text::_p(db::field_text(m, "material"))));
            col += 2;
            put(3, "magazyn: ", alltrim(str(db::field_num(m, "magazyn"), 3, 0)));
            if (sp_ceny) {
                col += 2;
                put(3, "cena: ", alltrim(str(db::field_num(m, "cena"), 13, 2)));
            }
            if (cnParam.is_num()) {
                col = 5;
                put(4, "Wymagana rezerwacja: ", transform(cnParam, picture));
            }
            col = 43;
            // Read from the card once, as the starting point of a running figure: edit_line moves
            // it by each change so the operator sees the effect, while the card itself is not
            // written here.
            shown_reserved = db::field_num(m, "rezerwacja");
            devpos(4, col);
            devout("Rezerwacja: ", norm);
            // The label is 12 characters long, so the figure starts at column 55; edit_line
            // repaints it there.
            reserved_col = col + 12;
            devout(transform(Value(shown_reserved), picture), bold);
            Value flag(db::field_value(m, "blokada").as_log());
            tk::taknie(5, 5, text::_p("Kontrola zarezerwowanej ilos`ci dla towaru: "), flag, false);
        }
    }
    tk::StatlineGuard help(
        "Ctrl+F1-Informacja, Enter/F4-Edycja rezerwacji,Ctrl+F3-Szukanie liniowe,"
        "Ctrl+W/Ctrl+Enter-Wyjs`cie z zapisem,Esc-Wyjs`cie bez zapisu");
    tk::na_gore(raw);
    b->refresh_all();

    auto edit_line = [&] {
        if (dajrealzam() == "Zrealizowane    ") {
            tk::kom3(Value("Zamo`wienie zrealizowane - brak mox`liwos`ci edycji !"), 0, 0, 3);
            return;
        }
        if (query_level() > 1 && !tk::decyzja(true, Value("Czy dokonac` edycji rezerwacji ?")))
            return;
        const double before = db::field_num(z, "new_blok");
        // The form offers the whole ordered quantity, not the present reservation, so confirming
        // it at once reserves all that was ordered.
        Value new_il_rez(db::field_num(z, "il_zamow"), 13, 5);
        const int height = sp_ceny ? 8 : 7;
        // The line's semaphore keeps another editor off it while the operator types (and, once
        // he changed it, until what he typed is written); its record is locked only to write
        // what was typed (ok_new_reservation), so that no save realising the order waits for
        // him.
        rez::Holds line;
        // Without the semaphore the form does not open. In order mode order_semaphores already
        // covers each record of the order.
        if (!by_order && !line.semaphore(z)) return;
        {
            tk::ColourSetGuard form_colours{Value(38)};
            tk::WindowGuard win(
                tk::_rozwin(-2, 10, 17, 10 + height, 17 + 48, "Edycja rezerwacji", Value(38)));
            const std::string bold0 = k_bold(Value(0));
            int row = 12;
            devpos(row, 20);
            devout("Lp: ");
            devout(alltrim(db::field_text(z, "nr_poz")), bold0);
            devout("   Towar: ");
            devout(alltrim(text::_p(db::field_text(z, "material"))), bold0);
            devout("   Magazyn: ");
            devout(str(db::field_num(z, "magazyn"), 3, 0), bold0);
            if (sp_ceny) {
                devpos(++row, 20);
                devout("Cena zakupu: ");
                devout(str(db::field_num(z, "cena"), 13, 2), bold0);
            }
            row += 2;
            devpos(row, 20);
            devout(padr(tk::screen_form("Ilos`c` zamo`wiona: "), 26));
            devout(transform(db::field_value(z, "il_zamow"), picture), bold0);
            devpos(++row, 20);
            devout(padr(tk::screen_form("Ilos`c` zarezerwowana: "), 26));
            devout(transform(db::field_value(z, "il_blok"), picture), bold0);
            devpos(++row, 20);
            const std::string label = tk::screen_form("Nowa ilos`c` zarezerwowana:");
            devout(label);
            tk::GetList list;
            list.push_back(tk::Get::ref(row, 20 + static_cast<int>(label.size()) + 1, new_il_rez,
                                        "new_il_rez", picture));
            // The check is also what saves: ok_new_reservation writes new_blok itself, and nothing
            // after readmodal stores new_il_rez.
            list.back()->valid([](tk::Get& g) { return ok_new_reservation(g.var_get().as_num()); });
            tk::readmodal(list);
        }
        if (!by_order) {
            // Read back from the record rather than from the typed variable, so a value that was
            // refused or could not be written counts as no change.
            const double after = db::field_num(z, "new_blok");
            if (after != before) {
                // Taken before line is released, so that the two holds overlap and the changed
                // line is not free in between.
                keep_line();
                // With 12 on show and a new_blok raised from 3 to 5, the head now shows 14.
                shown_reserved += after - before;
                devpos(4, reserved_col);
                devout(transform(Value(shown_reserved), picture), bold);
            }
        }
        line.release();
        // The row shows the quantity just edited: the browse pans to its column, which an
        // 80-column screen holds only with the first columns scrolled away.
        b->set_col_pos(new_blok_col);
        b->refresh_current();
    };

    std::string wzorzec;
    for (;;) {
        const bool stable = tk::dbstabilize(*b);
        if (stable) tk::daj_wzorzec(Value(wzorzec), Value(by_order ? "Material`" : "Dokument"));
        if (stable && z.eof()) {
            tk::kom3(Value(by_order ? "Brak pozycji dla wybranego dokumentu !"
                                    : "Brak pozycji dla wybranego towaru !"),
                     0, 0, 3);
            break;
        }
        const int key_code = wait_key();
        memvar::declare_public("klawisz") = Value(static_cast<double>(key_code));
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(key_code, *b)) continue;
        // The empty branch is deliberate in effect: a key that pan_key has used must not reach the
        // branches below, where it could be taken for part of the search text.
        if (rez::pan_key(*b, key_code)) {
        } else if (key_code == K_ENTER || key_code == K_F4) {
            edit_line();
        } else if (key_code == K_ESC) {
            if (query_level() > 1 && tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                continue;
            // Leaving this way undoes nothing, since each accepted quantity was written to
            // new_blok as it was typed. Where it differs from il_blok it remains as a leftover
            // that spr_pozost finds at the next edit.
            byla_zmiana = false;
            break;
        } else if (key_code == K_CTRL_W || tk::k_close(key_code)) {
            // Declining to save still closes the editor; only the result changes to false.
            if (query_level() > 1 && !tk::decyzja(true, Value("Czy zapisac` rezerwacje` ?")))
                byla_zmiana = false;
            break;
        } else if (key_code == K_CTRL_F3) {
            if (tk::szuk_lin(search_blocks, search_heads, raw)) b->refresh_all();
        } else if (rez::pattern_key(wzorzec, key_code)) {
            tk::na_gore(raw);
            z.seek(Value(by_order ? raw + wzorzec : text::_pl(raw + wzorzec)), true);
            // A text past the last key stands on the last record: the list is not taken for empty.
            tk::ustaw_eof(*b);
        }
    }
    tk::daj_wzorzec(Value(), Value(""));
    return byla_zmiana;
}

}  // namespace orders
