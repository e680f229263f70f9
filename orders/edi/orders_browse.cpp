// The working screen of the delivery-order module: the browse of every order of DELNAGL with
// the items of the current order in a window below it. From here an order is previewed, its
// remarks read, orders deleted, and the sales document the order asks for issued: the sales
// driver runs while DELNAGL stands on the order, fills the document from it and, when the
// document is saved, writes the document's reference into the order (realised from then on).
// Both tables are held exclusively by the entry of the browse, so nothing here locks records.
#include <string>

#include "platform/core/dates.h"
#include "documents/editors.h"
#include "documents/order_settings.h"
#include "fiscal/fiscal.h"
#include "orders/edi/edi.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace orders::edi {

// Everything runs from the key loop of dlr_doki: it stabilises the browse, refills the item window
// when the current record has changed, then reads one key and acts on it. The column blocks and
// row_color read the order on which DELNAGL stands when they are evaluated, so that table's record
// pointer and index order are the state the functions share. Issuing a document goes through
// dlr_fa_par, which settles the payer first and then compares the order's odnosnik before and
// after a receipt. Since called routines may select another area, the loop selects DELNAGL again
// at the start of each pass and before work on its record.
void order_remarks();

namespace {

constexpr int kCustomerWidth = 6;

// Looks the table up by alias on each call and throws when it is not open, so callers can use the
// reference without a test.
db::WorkArea& orders_table() {
    db::WorkArea* w = db::areas().find("delnagl");
    if (!w) throw RuntimeError("DELNAGL", "the table of delivery orders is not open");
    return *w;
}

// A value above 1 turns on two questions in dlr_doki, before a document is issued and before the
// browse is left; 1, also the default, asks neither.
int p_query() {
    return static_cast<int>(memvar::num("p_query", 1));
}

// One switch for three things that must agree: the row colours, the Ctrl+K legend and the mention
// of that key in the help line.
bool colours_on() {
    return memvar::num("sp_kolory", 0) == 1;
}

const char* order_name(int order) {
    switch (order) {
        case 1:
            return "Wg daty i numeru zlecenia";
        case 2:
            return "Wg numeru i daty zlecenia";
        case 3:
            return "Wg daty, czasu realizacji i numeru zlecenia";
        default:
            return "Wg kontrahenta, daty, czasu i numeru zlecenia";
    }
}

// The index order of a column: columns 1 to 4 their own, the others order 4.
int column_order(int column) {
    // Column 3 gives order 3, while columns 5 to 11 share order 4. The first four columns of
    // orders_browse and the texts of order_name have to keep this same sequence.
    return column <= 4 ? column : 4;
}

// The prefix picks the party: "del_" reads del_city, del_pcode, del_str and del_no, "pay_" the
// payer's fields. Each part is trimmed, but the separators stay even when a part is blank.
std::string party_address(db::WorkArea& n, const char* prefix) {
    auto f = [&](const char* name) {
        return alltrim(db::field_text(n, std::string(prefix) + name));
    };
    return f("city") + " " + f("pcode") + ", " + f("str") + " " + f("no");
}

// Padding comes before the cut, so the result is exactly ten characters for short and long names
// alike.
std::string cut10(const std::string& s) {
    return padr(s, 10).substr(0, 10);
}

// The column blocks keep a pointer to the area given here, so the table must stay open for as long
// as the browse is in use.
tk::TBrowsePtr orders_browse(db::WorkArea& n) {
    auto b = tk::tbrowsedb(3, 2, 12, 77);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->colour_spec = set_colours(35, {1, 3, 7, 13, 15, 17, 19});
    tk::hold_to_prefix(*b, "");
    // One block serves all the columns, so a whole row takes its colour from the same test of the
    // current order.
    const Value colour = make_block([](std::span<Value>) { return row_color(); });
    db::WorkArea* w = &n;
    // The area pointer and the reading function are captured by value, because the blocks are
    // evaluated long after this function has returned.
    auto column = [&](const char* heading, std::function<Value(db::WorkArea&)> fn) {
        b->add_column(tk::tbcolumnnew(
            text::_p(heading), make_block([w, fn](std::span<Value>) { return fn(*w); }), colour));
    };
    column("Data;zlecenia", [](db::WorkArea& r) { return db::field_value(r, "hdo_odate"); });
    column("Numer;zlecenia", [](db::WorkArea&) { return Value(pokaz_nr_zlec()); });
    column("Data i czas;dostawy", [](db::WorkArea&) { return Value(daj_term_dost()); });
    column("Skro`t;kontrahenta",
           [](db::WorkArea& r) { return Value(cut10(db::field_text(r, "del_sname"))); });
    // Only "I" is shown as an invoice; any other content, blank included, appears as a receipt.
    // dlr_fa_par tests the field separately and issues a receipt only for "R".
    column("Rodzaj;dokumentu", [](db::WorkArea& r) {
        return Value(db::field_text(r, "hdo_ibil") == "I" ? "Faktura" : "Paragon");
    });
    column("Termin;pl`atnos`ci", [](db::WorkArea& r) { return db::field_value(r, "hdo_ipmd"); });
    column("Nazwa;kontrahenta", [](db::WorkArea& r) { return db::field_value(r, "del_desc"); });
    column("Adres;kontrahenta", [](db::WorkArea& r) { return Value(party_address(r, "del_")); });
    column("Skro`t;pl`atnika",
           [](db::WorkArea& r) { return Value(cut10(db::field_text(r, "pay_sname"))); });
    column("Nazwa;pl`atnika", [](db::WorkArea& r) { return db::field_value(r, "pay_desc"); });
    column("Adres;pl`atnika", [](db::WorkArea& r) { return Value(party_address(r, "pay_")); });
    return b;
}

// Called once for the headings and once for the blocks. Both lists are built from the same table
// in the same sequence, so entry i of one belongs to entry i of the other.
Value search_columns(bool blocks) {
    struct Col {
        const char* heading;
        const char* field;
    };
    static const Col cols[] = {
        {" Numer zlecenia ", "hdo_onbr"},    {" Data zlecenia ", "hdo_odate"},
        {" Data dostawy ", "hdo_dldate"},    {" Skro`t kontrahenta ", "del_sname"},
        {" Nazwa kontrahenta ", "del_desc"}, {" Skro`t pl`atnika ", "pay_sname"},
        {" Nazwa pl`atnika ", "pay_desc"}};
    Value out = Value::array();
    for (const Col& c : cols) {
        if (!blocks) {
            out.arr().push_back(Value(text::_p(c.heading)));
            continue;
        }
        const std::string field = c.field;
        out.arr().push_back(make_block([field](std::span<Value>) {
            const Value v = db::field_value(orders_table(), field);
            // A date is handed over as the text dtoc makes of it; other types pass unchanged.
            return v.is_date() ? Value(dtoc(v.date())) : v;
        }));
    }
    return out;
}

// Whether the branch's documents hold a header of the reference (true too when the header
// table cannot be read: nothing is then undone).
bool document_kept(const std::string& odnosnik) {
    bool opened = false;
    db::WorkArea* h = db::areas().find("naglowek");
    // The table is opened only when it is not open already, and only a table opened here is closed
    // at the end, so a caller's own use of NAGLOWEK is left alone.
    if (!h) {
        if (!db::_open_set("NAGLOWEK", "S")) return true;
        opened = true;
        h = db::areas().find("naglowek");
    }
    // Starts as true so that a header table which still cannot be found after opening counts as a
    // document kept.
    bool found = true;
    if (h) {
        // A header deleted with its receipt is no document kept.
        const bool hidden = db::set_deleted(true);
        db::KeepArea keep(h, db::KeepArea::kOrderRecord);
        h->set_order(3);
        found = h->seek(Value(suite::branch_key() + odnosnik)) && !h->table().deleted();
        db::set_deleted(hidden);
    }
    if (opened) db::_close_set("NAGLOWEK");
    return found;
}

// The lock test comes second and runs only after the operator has agreed; a true result from
// blokada refuses the deletion.
bool realised_deletion_allowed() {
    return tk::decyzja(false, Value("Chcesz usuna`c` wszystkie zrealizowane zlecenia?")) &&
           !suite::blokada(2);
}

}  // namespace

std::string orders_key_help() {
    std::string s =
        "Tab-Przel`a`cz,Enter-Wystawienie dokumentu,F2-nr zlecenia,,F6-Podgla`d zlecenia,F3-Uwagi "
        "do zlecenia,Del-usunie`cie zlecenia,Ctrl+Del-Usunie`cie zrealizowanych zlecen`";
    if (colours_on()) s += ",Ctrl+K-Opis koloro`w";
    return s + ",Esc/Ctrl+W-Koniec";
}

// An order is realised when its odnosnik is not blank. The first number then becomes 7 instead of
// 1, the second is 2 in either case; with colours off every row gets 1 and 2.
Value row_color() {
    const bool realised =
        colours_on() && !alltrim(db::field_text(orders_table(), "odnosnik")).empty();
    return Value::array({Value(realised ? 7 : 1), Value(2)});
}

void dlr_dok_par() {}

// Returns false only when KONTRAHE cannot be opened. True does not mean that a document was
// issued: it also covers a customer not chosen and an unknown document kind.
bool dlr_fa_par() {
    const int selected = db::areas().current_area();
    if (!db::_open_set("KONTRAHE", "S")) {
        db::areas().select_area(selected);
        return false;
    }
    db::WorkArea& n = orders_table();
    std::string code;
    {
        db::WorkArea* k = db::areas().find("kontrahe");
        // The guard lives in its own block so that it ends before _close_set closes the table it
        // refers to.
        db::KeepArea keep(k, db::KeepArea::kOrderRecord);
        k->set_order(1);
        const std::string id =
            orders::delord_customer_code(db::field_text(n, "pay_locid"), kCustomerWidth);
        // A blank identifier is not looked up at all, since the key would then hold no customer;
        // it leads straight to the offer to choose from the list.
        if (!alltrim(id).empty() && k->seek(Value(suite::przeds() + id))) {
            code = db::field_text(*k, "kontrahent");
        } else if (tk::decyzja(true, Value("Chcesz go wybrac` z listy?"), 0, 0,
                               Value::array(
                                   {Value("Nie znaleziono kontrahenta w bazie kontrahento`w.")}))) {
            Value skrot(""), kod("");
            if (suite::customers::f_kontrah(skrot, kod) && !alltrim(kod.as_str()).empty()) {
                code = kod.as_str();
                // The choice is stored in the order because the code itself is not handed to the
                // sales drivers below; in this function it only decides whether to go on.
                db::put_field(n, "pay_locid", Value(alltrim(code)));
                n.table().flush_record();
            }
        }
    }
    db::_close_set("KONTRAHE");
    db::areas().select_area(selected);
    // No customer was found and the operator declined the list or left it without a choice, so no
    // document is started.
    if (code.empty()) return true;
    const std::string kind = db::field_text(n, "hdo_ibil");
    // Read before the driver runs, as the driver may overwrite the field and this is the value to
    // go back to.
    const std::string before = db::field_text(n, "odnosnik");
    if (kind == "I") {
        expr::Args a;
        a.push(Value(1.0));
        documents::above::faktura(a);
    } else if (kind == "R") {
        fiscal::_dfparag();
        // A receipt given up after its save (its printing failed) is deleted with its header:
        // the order it realised is again as it was.
        const std::string after = db::field_text(n, "odnosnik");
        // All three conditions are needed: the reference changed, it is not blank, and no header
        // carries it. An order blank before and holding a reference without a header afterwards
        // becomes blank again, while a receipt never saved leaves the field untouched.
        if (after != before && !alltrim(after).empty() && !document_kept(after)) {
            db::put_field(n, "odnosnik", Value(before));
            n.table().flush_record();
        }
    } else {
        tk::kom3(Value("Nie okres`lono rodzaju dokumentu sprzedax`y!"), 0, 0, 3);
    }
    db::areas().select_area(selected);
    return true;
}

bool dlr_doki() {
    const std::string help = orders_key_help();
    const Value screen = tk::save_window(0, 0, 24, 79);
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    Value saved;
    // The state of both tables is kept here and given back by odtw_obszar after the loop, so every
    // way out of the loop must be a break and not a return.
    db::zap_obszar(saved, "DELNAGL", 1);
    db::zap_obszar(saved, "DELPOZ", 1);
    db::WorkArea& n = orders_table();
    db::areas().select_area(n.number());
    tk::ColourSetGuard colours{Value(35)};
    tk::statline(help);
    tk::TBrowsePtr b = orders_browse(n);
    Value items = dlr_inishpoz(db::field_text(n, "hdo_onbr"));
    note.close();
    tk::_rozwin(-2, 0, 0, 22, 79, "Przegla`d i edycja zlecen` dostawy", Value(32));
    tk::_rozwin(1, 2, 1, 13, 78, "", Value(35));
    tk::_rozwin(1, 14, 1, 21, 78, "", Value(35));
    n.go_top();
    std::string pattern;
    // Record numbers begin at 1, so 0 matches no record and makes the next stable pass load the
    // items. Branches below set it back to 0 when the items must be read again although the record
    // number may be the same.
    uint32_t shown = 0;
    for (;;) {
        db::areas().select_area(n.number());
        const bool stable = tk::dbstabilize(*b);
        // Items are loaded only once the browse is stable, so rows merely passed while scrolling
        // cost no reading of DELPOZ.
        if (stable) {
            if (n.recno() != shown) {
                shown = n.recno();
                items = dlr_inishpoz(db::field_text(n, "hdo_onbr"));
                dispbegin();
                dlr_freshshpoz(items, db::field_text(n, "hdo_onbr"));
                dispend();
                db::areas().select_area(n.number());
            }
            if (n.order_number() > 0)
                tk::daj_wzorzec(Value(pattern), Value(order_name(n.order_number())));
        }
        // The end of file on a stable browse means that no order is left, either from the start or
        // after a deletion; the message is shown and the browse ends.
        if (n.eof() && stable) {
            tk::kom3(Value::array({Value("Brak zlecen` z Ecod Distribution"),
                                   Value("Nasta`pi wyjs`cie z przegla`darki!")}),
                     0, 0, 4);
            break;
        }
        const int k = e_inkey(0);
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(k, *b)) continue;
        // A copy of the order number, which stays valid after the record is deleted and the table
        // packed.
        const std::string onbr = db::field_text(n, "hdo_onbr");
        if (k == K_TAB) {
            tk::hilite(*b, 1, false);
            tk::hilite(*b, 3, true);
            dlr_shpoz(items, onbr);
            db::areas().select_area(n.number());
            tk::hilite(*b, 1, true);
            tk::clphilite(*b, 2, false);
        } else if (k == K_ENTER) {
            if (p_query() > 1 &&
                !tk::decyzja(true, Value("Czy wystawic` dokument dla tego zlecenia ?")))
                continue;
            dlr_fa_par();
            tk::statline(help);
            db::areas().select_area(n.number());
            tk::after(*b);
            shown = 0;
        } else if (k == K_DEL) {
            if (suite::blokada(2)) continue;
            // The items go first, found by the order number, and the order itself after them.
            delete_items(onbr);
            db::areas().select_area(n.number());
            n.table().set_deleted(true);
            n.table().flush_record();
            // Packing renumbers the records: with record 5 removed, the former 6 becomes 5. The
            // pointer is therefore set to the top and shown cleared, otherwise another order with
            // a familiar number could keep the old items on the screen.
            n.table().pack();
            n.go_top();
            b->refresh_all();
            shown = 0;
        } else if (k == K_CTRL_DEL) {
            if (realised_deletion_allowed()) {
                db::areas().select_area(n.number());
                if (del_zreal()) {
                    b->refresh_all();
                    shown = 0;
                }
            }
        } else if (k == K_F2) {
            daj_nr_zlec();
        } else if (k == K_F6) {
            pokaz_zlecenie();
        } else if (k == K_F3) {
            order_remarks();
        } else if (k == K_CTRL_K) {
            if (colours_on())
                tk::legenda(
                    Value::array({Value::array({Value(19), Value("Zlecenia zrealizowane")}),
                                  Value::array({Value(1), Value("Zlecenia niezrealizowane")})}));
        } else if (k == K_RIGHT || k == K_LEFT || k == K_HOME || k == K_END) {
            const int col = b->col_pos(), last = b->col_count();
            // At the edge the key does nothing, so Left in column 1 or End in column 11 also keeps
            // the pattern typed so far.
            const bool moves = (k == K_RIGHT || k == K_END) ? col < last : col > 1;
            if (!moves) continue;
            // What was typed belongs to the key of the old column's index and would mean nothing
            // under another one.
            pattern.clear();
            if (k == K_RIGHT)
                tk::wprawo(*b);
            else if (k == K_LEFT)
                tk::wlewo(*b);
            else if (k == K_HOME)
                tk::dopoczatku(*b);
            else
                tk::dokonca(*b);
            // Must follow the move, since the order is taken from the new cursor column.
            n.set_order(column_order(b->col_pos()));
            tk::after(*b);
        } else if (k == K_ESC || k == K_CTRL_W || tk::k_close(k)) {
            // With p_query above 1 the question is whether to continue, so the loop ends on a
            // refusal.
            if (p_query() <= 1 || !tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?"))) break;
        } else if (k == K_CTRL_F3) {
            if (tk::szuk_lin(search_columns(true), search_columns(false), "")) b->refresh_all();
        } else if (std::string typed = pattern; tk::pattern_key(typed, k)) {
            // The browse to its top row: the order found is shown first.
            b->set_row_pos(1);
            // The key was tried on a copy, so the pattern changes only when pattern_key accepts
            // the key.
            pattern = typed;
            db::areas().select_area(n.number());
            // A soft seek stops at the next higher key when there is no exact match. Beyond the
            // last key it ends at end of file, and the step to the last order keeps the loop from
            // taking that for an empty table.
            n.seek(Value(pattern), true);
            if (n.eof()) n.go_bottom();
            b->refresh_all();
        }
    }
    db::odtw_obszar(saved);
    tk::zwin(screen);
    return true;
}

}  // namespace orders::edi
