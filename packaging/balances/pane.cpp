// The pane of a customer's packaging balances under the customer register: the balance rows of
// KNT_OPAK (no journal rows, no document rows) of the customer under the register's cursor,
// rows added and corrected by hand through the row form, deleted and searched by packaging
// code. The pane writes straight into KNT_OPAK under its locks; every lock and semaphore it
// takes is given back on every way out. KONTROPAKOW is the menu entry that opens the register
// with the pane.
#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "customers/customers.h"
#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "packaging/shared.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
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
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;
using namespace platform::term;

namespace packaging {

namespace {

// Order 2 of KNT_OPAK runs by transakcja, zaklad, kontrahent, odnosnik, opakowanie, magazyn, cena
// and cena_sp, as seek_balance_row builds its key. The prefixes, scopes and seeks of the pane
// depend on it, so each routine sets this order before it moves through the rows.
constexpr int kOrderCounterparty = 2;

db::WorkArea& knt() {
    return knt_opak("SHKOPAK");
}

// A blank transakcja marks a committed row, since journal rows carry a process name there. The
// width comes from the table, because every later part of the key would shift if the blanks were
// too few or too many.
std::string blank_tr() {
    return std::string(static_cast<size_t>(db::field_width(knt(), "transakcja")), ' ');
}

// The key prefix of a customer's balance rows in order 2 (the collation form).
std::string prefix_of(const std::string& kontr) {
    // The customer code is right-aligned to 6 characters, so "12" becomes four blanks and "12".
    // The six blanks after it are the empty odnosnik that tells a balance row from a document row;
    // without them the prefix would also take in the document rows of the same customer.
    return blank_tr() +
           text::_pl(memvar::text("p_zkld") + padl(alltrim(kontr), 6) + std::string(6, ' '));
}

// Tests the fields of the current row instead of its key, so it holds whatever order is set. The
// callers use it to keep the cursor where it is when it already stands on a row of the customer,
// and to go to the top otherwise.
bool belongs(db::WorkArea& w, const std::string& kontr) {
    return !w.eof() && db::field_text(w, "transakcja") == blank_tr() &&
           db::field_text(w, "zaklad") == memvar::text("p_zkld") &&
           db::field_text(w, "kontrahent") == padl(alltrim(kontr), 6) &&
           db::field_text(w, "odnosnik") == std::string(6, ' ');
}

// The picture comes to 15 characters when there are decimals: sp_ilosc 3 gives eleven nines, the
// point and three nines. With sp_ilosc 0 it is thirteen nines and no point.
std::string quantity_picture() {
    const int d = static_cast<int>(memvar::num("sp_ilosc", 0));
    return d > 0 ? std::string(static_cast<size_t>(14 - d), '9') + "." +
                       std::string(static_cast<size_t>(d), '9')
                 : std::string(13, '9');
}

// The quantity field of the row form: the quantity picture, given no more digits before the
// point than the balance row's quantity holds (7 of its 13 with 5 decimals; a minus sign takes
// one of them), so that a quantity the form takes is one the row can store.
std::string form_quantity_picture() {
    const int d = static_cast<int>(memvar::num("sp_ilosc", 0));
    db::WorkArea& w = knt();
    const db::Field& f = w.table().fields()[static_cast<size_t>(db::field_at(w, "ilosc"))];
    // The point takes one place of the stored length besides the decimals. With a field of 13 and
    // 5 decimals, whole is 7; at sp_ilosc 2 the display picture would allow 12 digits, so the
    // smaller number, 7, is used and the picture is 9999999.99. At least one nine is kept in front
    // of the point.
    const int whole = f.length - (f.decimals > 0 ? f.decimals + 1 : 0);
    const int nines = std::min(whole, d > 0 ? 14 - d : 13);
    return std::string(static_cast<size_t>(std::max(1, nines)), '9') +
           (d > 0 ? "." + std::string(static_cast<size_t>(d), '9') : std::string());
}

void say(const char* text) {
    tk::kom3(Value(text), 0, 0, 3);
}

// Takes the semaphore of the current KNT_OPAK row; gives it back at the end of the scope.
class RowSemaphore {
  public:
    RowSemaphore() {
        // The semaphore calls name no work area, so KNT_OPAK is put under them for the length of
        // the call; the destructor does the same.
        db::AreaGuard g(knt().number());
        held_ = db::semaf_t(true);
    }
    ~RowSemaphore() {
        // A semaphore that was refused is not given back, as it may be held by another station.
        if (!held_) return;
        db::AreaGuard g(knt().number());
        db::semaf_f();
    }
    // Not copyable, because two holders of one semaphore would give it back twice.
    RowSemaphore(const RowSemaphore&) = delete;
    RowSemaphore& operator=(const RowSemaphore&) = delete;
    // The callers must test this before they go on: a refused semaphore raises nothing and just
    // leaves the object false.
    explicit operator bool() const { return held_; }

  private:
    bool held_ = false;
};

// The packaging card of a code in a warehouse (type "o", price 0 with price history).
bool seek_packaging_card(const std::string& code, int mag) {
    // Works in the order the caller has set on STAN_MAG, which has to be kOrderGoodsPriceWh for
    // card_key to fit. The card found stays current, and ok_knt_opak_code reads the code and
    // warehouse from it. The group is looked at after a successful seek, when there is a row to
    // read.
    return stock::stan_mag().seek(Value(stock::card_key(padr(code, 13), 0, mag))) &&
           db::field_text(stock::stan_mag(), "grupa") == "o";
}

// A card of the same packaging code (another warehouse) right after the card found makes the
// typed code ambiguous; the found card is current again afterwards.
bool another_card_follows(const std::string& code) {
    // Expects the cursor on the card just found. One step is enough, because cards of one code
    // stand next to each other in this order: with cards in warehouses 1 and 2, the card of 1
    // gives true and the card of 2, being the last, gives false.
    db::WorkArea& s = stock::stan_mag();
    const uint32_t found = s.recno();
    const std::string przeds = db::field_text(s, "przeds"), zaklad = db::field_text(s, "zaklad");
    s.skip(1);
    const bool more =
        !s.eof() && db::field_text(s, "filt") == "11" && db::field_text(s, "grupa") == "o" &&
        db::field_text(s, "material") == padr(code, 13) && db::field_text(s, "przeds") == przeds &&
        db::field_text(s, "zaklad") == zaklad;
    // The caller reads material and magazyn from the current card next, so leaving the cursor on
    // the neighbour would give the wrong warehouse.
    s.go_to(found);
    return more;
}

// Turns what was typed into one packaging card. An empty, unknown or ambiguous code opens the list
// of view_opak; a code with a single match passes without it. The order of the tests matters,
// since another_card_follows needs the card that seek_packaging_card has made current.
bool ok_knt_opak_code(std::string& code, int& mag) {
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    bool ok = true;
    if (alltrim(code).empty() || !seek_packaging_card(code, mag) || another_card_follows(code)) {
        if (!view_opak(code)) {
            say("Nie wybrano x`adnego opakowania !");
            ok = false;
        }
    }
    if (ok) {
        // Both values come from the current card, whether the seek or the list put the cursor
        // there. They have to be read before odtw_obszar, which gives STAN_MAG back its former
        // state.
        code = db::field_text(stock::stan_mag(), "material");
        mag = static_cast<int>(db::field_num(stock::stan_mag(), "magazyn"));
    }
    db::odtw_obszar(saved);
    return ok;
}

}  // namespace

// Refuses zero and negative prices with a message: 0.01 passes, 0 does not. Both prices of a new
// row go through it.
bool ok_knt_cena(double cena) {
    if (cena > 0) return true;
    say("Cena musi byc` wie`ksza nix` ZERO !");
    return false;
}

// Refuses zero alone; a negative quantity such as -5 is a valid balance.
bool ok_knt_ilosc(double ilosc) {
    if (ilosc != 0) return true;
    say("Ilos`c` musi byc` ro`x`na od ZERA !");
    return false;
}

// The customer's balance row of the packaging, warehouse and both prices, current when found
// (KNT_OPAK in its counterparty order).
bool seek_balance_row(const std::string& kontr, const std::string& opak, int mag, double cena,
                      double cena_sp) {
    // Each part has to be exactly as wide as in the index key, or the seek misses the row: the
    // code padded to 13, the warehouse right-aligned to 3, the prices as 13 characters with 2
    // decimals. Warehouse 2 goes in as two blanks and "2", price 1.5 as nine blanks and "1.50".
    return knt().seek(
        Value(blank_tr() +
              text::_pl(memvar::text("p_zkld") + padl(alltrim(kontr), 6) + std::string(6, ' ') +
                        padr(opak, 13) + str(mag, 3) + str(cena, 13, 2) + str(cena_sp, 13, 2))));
}

// The full check of a row, used twice for an insertion: by the form when it is closed, and again
// by shkopak under the table lock, as another station may have added the same key between the two.
// Each refusal gives its own message, and the first one found ends the check.
bool ok_knt_opak(bool nowy, const std::string& kontr, const std::string& opak, int mag, double cena,
                 double cena_sp, double ilosc) {
    // A correction changes only the quantity of a row that exists: its prices, card and lot are
    // the key it was posted under (a document may post a sale price of 0, and the lot of its
    // purchase price may have gone since), so only the quantity and the row itself are checked.
    if ((nowy && (!ok_knt_cena(cena) || !ok_knt_cena(cena_sp))) || !ok_knt_ilosc(ilosc))
        return false;
    // Tested before the areas are saved, so this return has nothing to put back.
    if (alltrim(opak).empty()) {
        say("Skro`t opakowania jest pusty !");
        return false;
    }
    // Without this a row deleted earlier would still be found by the seek, and the same packaging
    // could not be assigned to the customer again.
    DeletedRowsHidden hidden;
    Value saved;
    // Both areas go into one saved value, and every path from here on leads to the single
    // odtw_obszar below. A return added in between would leave STAN_MAG and KNT_OPAK in the order
    // and on the row used here.
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsPriceWh);
    db::zap_obszar(saved, "KNT_OPAK", kOrderCounterparty);
    bool ok = true;
    if (nowy && !seek_packaging_card(opak, mag)) {
        say("Nie znaleziono opakowania w magazynie !");
        // A new row also needs a lot in stock at its purchase price. The price is rounded to 2
        // decimals first, so that it meets the price in the analytic key.
        ok = false;
    } else if (nowy && !stock::stan_mag().seek(Value(
                           stock::analytic_key(padr(opak, 13), e_round(cena, 2), mag)))) {
        say("Nie znaleziono w magazynie opakowania o okres`lonej cenie !");
        ok = false;
    } else {
        // A new row must not exist yet and a corrected one must still exist. The two remaining
        // cases, not found for a new row and found for a correction, pass without a message.
        const bool found = seek_balance_row(kontr, opak, mag, cena, cena_sp);
        if (found && nowy) {
            say("Jest jux` takie opakowanie przypisane do kontrahenta !");
            ok = false;
        } else if (!found && !nowy) {
            say("Brak przypisania opakowania do kontrahenta !");
            ok = false;
        }
    }
    db::odtw_obszar(saved);
    return ok;
}

bool ed_opak(bool nowy, const std::string& kontr, std::string& opak, int& mag, double& cena,
             double& cena_sp, double& ilosc) {
    // Without a notes string the form has no notes line and its window is one row lower in height.
    return ed_opak(Value(nowy), kontr, opak, mag, cena, cena_sp, ilosc, nullptr);
}

// The value of lNowy chooses the mode: true for a new row, false for a correction, and a value
// that is not logical, together with uwagi, for the notes alone. Editing is done on local copies,
// and the caller's variables are written at the end when the form is accepted, so Esc leaves them
// as they were.
bool ed_opak(const Value& lNowy, const std::string& kontr, std::string& opak, int& mag,
             double& cena, double& cena_sp, double& ilosc, std::string* uwagi) {
    const bool nowy = lNowy.is_log() && lNowy.log();
    const bool notes = uwagi != nullptr;
    const bool notes_only = notes && !lNowy.is_log();
    std::string c = padr(opak, 13);
    int m = mag;
    double p = cena, s = cena_sp, q = ilosc;
    const int notes_width = db::field_width(knt(), "uwagi");
    std::string u = notes ? padr(*uwagi, notes_width) : std::string();
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 10, 5, 10 + (notes ? 5 : 4), 74,
                                    nowy ? "Nowe opakowanie" : "Edycja opakowania", Value(38)));
    const std::string bold = k_bold(Value(0), Value(38));
    const int dec = static_cast<int>(memvar::num("sp_ilosc", 0));
    // Draws a label and its value and returns the column where the value begins, which read_par
    // needs later to put the field in the same place. The width is measured on the converted text,
    // because screen_form may change the length of the label.
    auto label = [&](int row, int col, const std::string& l, const std::string& v) {
        const std::string shown = tk::screen_form(l);
        devpos(row, col);
        devout(shown);
        devpos(row, col + static_cast<int>(shown.size()));
        devout(v, bold);
        return col + static_cast<int>(shown.size());
    };
    const int code_col = label(12, 8, "Opakowanie: ", c);
    label(12, 36, "Magazyn: ", str(m, 3));
    const int price_col = label(12, 51, "Cena: ", str(p, 13, 2));
    const int sale_col = label(13, 8, "Cena sprzedax`y: ", str(s, 13, 2));
    const std::string qpic = form_quantity_picture();
    const int qty_col = label(13, 40, "Ilos`c`: ", transform(Value(q), qpic));
    const int notes_col = notes ? label(14, 8, "Uwagi: ", u) : 0;
    tk::StatlineGuard help(
        "F2-Lista,\x18\x19-Wybo`r pozycji,\x1B\x1ASPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    // The fields of the mode: packaging, prices and quantity of a new row, the quantity of a
    // correction, then the notes when they are on the form; the notes alone in notes-only mode.
    std::vector<int> fields;
    if (notes_only)
        fields = {5};
    else if (nowy)
        fields = {1, 2, 3, 4};
    else
        fields = {4};
    // In notes-only mode the list already consists of field 5, so it is not added a second time.
    if (notes && !notes_only) fields.push_back(5);
    const int count = static_cast<int>(fields.size());
    int at = 1;
    bool ok = false;
    for (;;) {
        // The variable at is a position in the list, not a field number: in a correction position
        // 1 is field 4, the quantity. The clamp keeps the index inside the list whatever inc_opcje
        // leaves in at.
        const int field = fields[static_cast<size_t>(std::clamp(at, 1, count) - 1)];
        if (field == 5) {
            Value x(u);
            tk::read_par(14, notes_col, x, Value(std::string(40, 'X')));
            u = padr(x.as_str(), notes_width);
        } else if (field == 1) {
            Value code(c);
            // F2 is bound for the length of this one read. The block refers to code and m of this
            // scope, so the former handler has to be set again before the scope ends, or a later
            // F2 would reach variables that are gone.
            const Value old =
                setkey(K_F2, make_block([&](std::span<Value>) {
                           if (view_opak(code.as_str())) {
                               code = Value(db::field_text(stock::stan_mag(), "material"));
                               m = static_cast<int>(db::field_num(stock::stan_mag(), "magazyn"));
                               // The choice is put into the field being edited as well, and its
                               // buffer reloaded; otherwise the text typed before F2 would stay in
                               // the buffer and could replace the chosen code.
                               if (tk::GetPtr g = tk::getactive()) {
                                   g->var_put(code);
                                   g->update_buffer();
                                   g->display(true);
                               }
                           }
                           return Value();
                       }));
            // Runs when the field is being left. ok_knt_opak_code may replace both the code and
            // the warehouse, so the code goes back into the edited value at its full 13
            // characters.
            const Value check = make_block([&](std::span<Value>) {
                std::string x = code.as_str();
                if (!ok_knt_opak_code(x, m)) return Value(false);
                code = Value(padr(x, 13));
                return Value(true);
            });
            tk::read_par(12, code_col, code, Value(std::string(13, 'X')), check);
            setkey(K_F2, old);
            c = code.as_str();
            // The warehouse has no field of its own on the form; it follows the packaging chosen,
            // so it is drawn again here.
            label(12, 36, "Magazyn: ", str(m, 3));
        } else if (field == 2 || field == 3) {
            // Both prices share this branch; the reference directs the result to the purchase
            // price for field 2 and to the sale price for field 3.
            double& v = field == 2 ? p : s;
            Value x(v, 13, 2);
            const Value check =
                make_block([&](std::span<Value>) { return Value(ok_knt_cena(x.as_num())); });
            tk::read_par(field == 2 ? 12 : 13, field == 2 ? price_col : sale_col, x,
                         Value("9999999999.99"), check);
            v = x.as_num();
        } else {
            Value x(q, 13, dec);
            const Value check =
                make_block([&](std::span<Value>) { return Value(ok_knt_ilosc(x.as_num())); });
            tk::read_par(13, qty_col, x, Value(qpic), check);
            q = x.as_num();
        }
        // Until inc_opcje returns true the form goes on with the field it has set in at.
        if (!tk::inc_opcje(at, count, 3)) continue;
        if (lastkey() == K_ESC) break;
        // A new row is checked as a whole, as its fields were so far checked one at a time. When
        // the check fails the loop goes round again with everything entered so far kept.
        if (nowy ? ok_knt_opak(true, kontr, c, m, p, s, q) : ok_knt_ilosc(q)) {
            ok = true;
            break;
        }
    }
    if (ok) {
        opak = c;
        mag = m;
        cena = p;
        cena_sp = s;
        ilosc = q;
        if (notes) *uwagi = u;
    }
    return ok;
}

// Builds the pane and its window but handles no keys; shkopak does that and freshshkopak redraws
// it. KeepArea gives the caller back the selected area and the order of KNT_OPAK.
Value inishkopak(const std::string& kontrahent) {
    db::WorkArea& w = knt();
    const int rows = maxrow() + 1, cols = maxcol() + 1;
    // The pane takes the lower part of the screen: with 25 rows top is 2 + 18 / 2 = 11 and bottom
    // is 20, and the frame goes one row beyond on both sides.
    const int top = 2 + (rows - 7) / 2, bottom = rows - 5;
    db::KeepArea keep(&w, db::KeepArea::kSelection | db::KeepArea::kOrder);
    db::areas().select_area(w.number());
    w.set_order(kOrderCounterparty);
    auto b = packaging_browse(top, 2, bottom, cols - 3);
    tk::hold_to_prefix(*b, prefix_of(kontrahent));
    db::WorkArea* a = &w;
    const std::string qpic = quantity_picture();
    // The column blocks run whenever the pane is drawn, long after this function has returned.
    // That is why they hold the area pointer and the column function by value; a reference to a
    // local would no longer be valid.
    auto column = [&](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        b->add_column(tk::tbcolumnnew(
            text::_p(heading), expr::make_block([a, fn](std::span<Value>) { return fn(*a); })));
    };
    column("Opakowanie",
           [](db::WorkArea& r) { return Value(text::_p(db::field_text(r, "opakowanie"))); });
    column("Mag", [](db::WorkArea& r) { return db::field_value(r, "magazyn"); });
    column("Cena", [](db::WorkArea& r) { return db::field_value(r, "cena"); });
    column("Ilos`c`",
           [qpic](db::WorkArea& r) { return Value(transform(db::field_value(r, "ilosc"), qpic)); });
    column("Wartos`c`", [](db::WorkArea& r) {
        // The value is worked out for each row as it is drawn and rounded to 2 decimals: 12 pieces
        // at 1.25 show 15.00.
        return Value(e_round(db::field_num(r, "ilosc") * db::field_num(r, "cena"), 2), 13, 2);
    });
    column("Cena sprzed.", [](db::WorkArea& r) { return db::field_value(r, "cena_sp"); });
    column("Wart.wg.c.sp.", [](db::WorkArea& r) {
        return Value(e_round(db::field_num(r, "ilosc") * db::field_num(r, "cena_sp"), 2), 13, 2);
    });
    // The window handle travels with the browse in cargo, and clshkopak closes the window from
    // there.
    b->cargo = tk::_rozwin(1, top - 1, 1, bottom + 1, cols - 2, "", Value(35));
    return Value(std::static_pointer_cast<Object>(b));
}

// Shows the balances of the given customer in a pane that exists already, without waiting for a
// key. The browse gets the new prefix, and the scope lasts for this call alone.
void freshshkopak(const Value& przeglad, const std::string& kontrahent) {
    tk::TBrowse& b = tk::browse_of(przeglad, "SHKOPAK", "packaging balances");
    db::WorkArea& w = knt();
    DeletedRowsHidden hidden;
    db::KeepArea keep(&w, db::KeepArea::kSelection | db::KeepArea::kOrder);
    db::areas().select_area(w.number());
    w.set_order(kOrderCounterparty);
    tk::hold_to_prefix(b, prefix_of(kontrahent));
    db::ScopeOn scope(w, Value(prefix_of(kontrahent)));
    // A cursor already on a row of this customer keeps its place; after a change of customer it
    // goes to the first row.
    if (!belongs(w, kontrahent)) w.go_top();
    // The drawing between dispbegin and dispend reaches the screen at once, so the rows do not
    // flicker.
    dispbegin();
    tk::hilite(b, 1, true);
    b.refresh_all();
    b.force_stable();
    tk::hilite(b, 3, true);
    dispend();
}

void clshkopak(const Value& przeglad) {
    tk::zwin(tk::browse_of(przeglad, "SHKOPAK", "packaging balances").cargo);
}

// The key loop of the pane. Inside it a refused right, question, lock or form leads to continue,
// and the leaving keys to break, so the lines that restore the order, status line, colours and
// areas at the end are reached on both. A return added inside the loop would skip them.
void shkopak(const Value& przeglad, const std::string& kontrahent, bool uwagi) {
    tk::TBrowse& b = tk::browse_of(przeglad, "SHKOPAK", "packaging balances");
    db::WorkArea& w = knt();
    DeletedRowsHidden hidden;
    const Value colour_set = k_set_zestaw();
    const int entry_order = w.order_number();
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 1);
    // KNT_OPAK is selected again after the work on STAN_MAG, because the lock, append and
    // semaphore calls below name no area.
    db::areas().select_area(w.number());
    w.set_order(kOrderCounterparty);
    const std::string prefix = prefix_of(kontrahent);
    const std::string kontr = padl(alltrim(kontrahent), 6);
    tk::hold_to_prefix(b, prefix);
    tk::statline(std::string("Tab/Ctrl+W/Esc-Go`rne okno,Ins-Nowe opakowanie,Enter/F4-Edycja,"
                             "Del-Usuwanie") +
                 (uwagi ? ",Alt+F4-Uwagi" : "") + ",F6-Wydruk salda opakowan` kontrahenta");
    {
        // The scope is written for order 2, so the block ends and takes it off before the entry
        // order is set again.
        db::ScopeOn scope(w, Value(prefix));
        if (!belongs(w, kontrahent)) w.go_top();
        std::string pattern;
        tk::daj_wzorzec(Value(pattern), Value("Wg opakowania"));
        uint32_t drawn = 0;
        // With p_query of 1 or less the insert, edit and print keys act without a question;
        // deletion asks in either case.
        const bool ask = memvar::num("p_query") > 1;
        for (;;) {
            tk::stabilize_redrawn(b, w, drawn);
            const int key = e_inkey(0);
            if (tk::ifdelfresh(b)) continue;
            if (tk::obs_obiekt(key, b)) continue;
            // A key handler above may have left another area selected, and the branches below work
            // on the selected one.
            db::areas().select_area(w.number());
            // The body is empty on purpose: pan_key has already moved the browse, and the key must
            // not reach the search branch.
            if (pan_key(b, key)) {
            } else if (key == K_TAB || key == K_ESC || key == K_CTRL_W || tk::k_close(key)) {
                break;
            } else if (key == K_INS) {
                // Each change of the rows has its own test of rights, made before any question or
                // form appears.
                if (!suite::spr_upraw("07", "f", "Dodawanie opakowania dla kontrahenta")) continue;
                if (ask &&
                    !tk::decyzja(true, Value("Chcesz dodac` nowe opakowanie dla kontrahenta ?")))
                    continue;
                std::string code(13, ' ');
                int mag = 0;
                double cena = 0, sp = 0, q = 0;
                // No table lock is held while the form is open, so a user who leaves it on the
                // screen does not stop document saves.
                if (!ed_opak(true, kontr, code, mag, cena, sp, q)) continue;
                // What the check under the lock finds (a row another station made meanwhile)
                // is told once the table is given back.
                tk::MessagesAfterLocks after_lock;
                // Declared after after_lock and therefore destroyed before it: the table is
                // unlocked first and the messages are shown afterwards. With the two lines
                // exchanged, a message waiting for a key would hold the lock.
                db::FileLockHold lock;
                if (!lock) continue;
                // The check is repeated because the one in the form was made without a lock; under
                // the lock no other station can add the same key before the append.
                if (ok_knt_opak(true, kontr, code, mag, cena, sp, q) && db::_appe_blan(false)) {
                    // Neither transakcja nor odnosnik is filled in: blank in both is what makes
                    // the record a balance row that prefix_of finds.
                    db::put_field(w, "zaklad", Value(memvar::text("p_zkld")));
                    db::put_field(w, "kontrahent", Value(kontr));
                    db::put_field(w, "opakowanie", Value(code));
                    db::put_field(w, "magazyn", Value(mag));
                    db::put_field(w, "cena", Value(cena));
                    db::put_field(w, "cena_sp", Value(sp));
                    db::put_field(w, "ilosc", Value(q));
                    // Written out while the lock is still held, so the next station to take the
                    // table finds the row complete.
                    w.table().flush_record();
                    b.refresh_all();
                }
            } else if (key == K_ENTER || key == K_F4) {
                if (!suite::spr_upraw("07", "f", "Edycja opakowania dla kontrahenta")) continue;
                if (ask && !tk::decyzja(true, Value("Chcesz przeprowadzic` edycje` ?"))) continue;
                // Held while the form is open and given back by the destructor on each continue
                // below.
                RowSemaphore sem;
                if (!sem) continue;
                std::string code = db::field_text(w, "opakowanie");
                int mag = static_cast<int>(db::field_num(w, "magazyn"));
                double cena = db::field_num(w, "cena"), sp = db::field_num(w, "cena_sp");
                double q = db::field_num(w, "ilosc");
                // Remembered because the form and its checks move the cursor.
                const uint32_t row = w.recno();
                if (!ed_opak(false, kontr, code, mag, cena, sp, q)) continue;
                // A row a document save dropped meanwhile is told once the table is given back.
                tk::MessagesAfterLocks after_lock;
                db::FileLockHold lock;
                if (!lock) continue;
                // The row of the key the check found: the record read may have been dropped by
                // a document save and its key made again meanwhile.
                if (ok_knt_opak(false, kontr, code, mag, cena, sp, q)) {
                    // The values of the key are unchanged by a correction, so the seek leads to
                    // the row now carrying that key; the remembered record number serves when the
                    // seek fails.
                    if (!seek_balance_row(kontr, code, mag, cena, sp)) w.go_to(row);
                    // Just the quantity is written. The prices, code and warehouse make up the
                    // key, and a change of them would turn this into another balance.
                    db::put_field(w, "ilosc", Value(q));
                    w.table().flush_record();
                    b.refresh_current();
                }
            } else if (key == K_ALT_F4 && uwagi) {
                if (w.eof() ||
                    !suite::spr_upraw("07", "f", "Edycja uwag opakowania dla kontrahenta"))
                    continue;
                RowSemaphore sem;
                if (!sem) continue;
                std::string code = db::field_text(w, "opakowanie");
                int mag = static_cast<int>(db::field_num(w, "magazyn"));
                double cena = db::field_num(w, "cena"), sp = db::field_num(w, "cena_sp");
                double q = db::field_num(w, "ilosc");
                std::string notes = db::field_text(w, "uwagi");
                const uint32_t row = w.recno();
                // An empty Value is not logical, so the form opens with the notes as its one field
                // and shows the rest for information.
                if (!ed_opak(Value(), kontr, code, mag, cena, sp, q, &notes)) continue;
                w.go_to(row);
                // A record lock is enough here, as the notes are not part of the key and no check
                // for a second row is needed.
                if (!db::_rec_lock()) continue;
                db::put_field(w, "uwagi", Value(notes));
                w.table().flush_record();
                db::_db_unlock(0);
                b.refresh_current();
            } else if (key == K_DEL) {
                if (w.eof() || !suite::spr_upraw("07", "f", "Usuwanie opakowania dla kontrahenta"))
                    continue;
                if (!tk::decyzja(true, Value("Chcesz usuna`c` opakowanie ?"))) continue;
                RowSemaphore sem;
                // The record lock is tried after the semaphore is held, so a row open in another
                // station's form is not deleted under it.
                if (!sem || !db::_rec_lock()) continue;
                w.delete_record();
                w.table().flush_record();
                db::_db_unlock(1);
                b.refresh_all();
            } else if (key == K_F6) {
                if (ask && !tk::decyzja(true, Value("Czy chcesz wydrukowac` saldo opakowan` "
                                                    "kontrahenta ?")))
                    continue;
                dr_sal_opa(kontr);
            } else if ((key >= 32 && key <= 255) || key == K_BS || key == K_F10) {
                // Typed characters build up a search pattern: each key adds one, Backspace takes
                // the last away and F10 clears it. The search starts afresh from the whole pattern
                // each time.
                b.go_top();
                if (key == K_F10)
                    pattern.clear();
                else if (key == K_BS) {
                    if (!pattern.empty()) pattern.pop_back();
                } else
                    pattern += static_cast<char>(key);
                // The near seek stops at the first code not below the pattern: with codes AB and
                // CD, "B" lands on CD.
                w.seek(Value(blank_tr() + text::_pl(memvar::text("p_zkld") + kontr +
                                                    std::string(6, ' ') + pattern)),
                       true);
                // A pattern beyond the customer's last code leaves the cursor at eof, and na_dol
                // moves it by the customer's prefix.
                if (w.eof()) tk::na_dol(prefix);
                tk::daj_wzorzec(Value(pattern), Value("Wg opakowania"));
                b.refresh_all();
            }
        }
        tk::hilite(b, 1, false);
        tk::hilite(b, 3, true);
    }
    w.set_order(entry_order);
    tk::statline(-1);
    k_set_zestaw(colour_set);
    db::odtw_obszar(saved);
}

// Returns false with a message when the register has no price history (sp_ceny true) or settlement
// is switched off, the two switches that also stop the postings, and false when the tables do not
// open.
bool kontropakow(const Value& lOpen) {
    if (memvar::log("sp_ceny")) {
        tk::kom3(Value::array({Value("Opcja doste`pna tylko dla rejstru prowadzonego"),
                               Value("\"z historia` cen\" !")}),
                 0, 0, 3);
        clear_keyboard();
        return false;
    }
    if (!memvar::log("sp_kntopak")) {
        tk::kom3(Value::array({Value("Parametr: \"Rozliczanie opakowan` z kontrahentami\""),
                               Value("jest ustawiony na \"NIE\""),
                               Value("Przegla`d obrotu z kontrahentami niemox`liwy !")}),
                 0, 0, 5);
        clear_keyboard();
        return false;
    }
    db::SavedAreas nagl;
    nagl.save("NAGLOWEK", 1);
    // Anything but an explicit false opens the tables here; with false the caller must have them
    // open already, and they are not closed below.
    const bool open = !lOpen.is_log() || lOpen.log();
    if (open) {
        const Value note = tk::kom4(Value("przygotowanie danych ..."));
        const bool fk = memvar::log("p_fk") && memvar::log("_wrk_fk");
        const std::string set =
            std::string("KONTRAHE | KNT_OPAK | ZAKLAD | ") +
            (fk ? "SKLADNIK | GRUPY | GRKONTA | MATGRUPY | MATKONTA | CENNIK | CEN_TOW"
                : "SKLADNIK | GRUPY | MATGRUPY");
        // One mode letter is needed for each table, and the tables are one more than the bars: the
        // shorter set has 5 bars, so 6 tables and "SSSSSS". A table added to the list is counted
        // without further change.
        const size_t n = static_cast<size_t>(std::count(set.begin(), set.end(), '|')) + 1;
        const bool ok = db::_open_set(set, std::string(n, 'S'));
        // The note is closed before the result is looked at, so it does not stay on the screen
        // when the opening fails.
        tk::zwin(note);
        if (!ok) return false;
    }
    Value skrot(""), kod;
    customers::RegisterOptions options;
    options.lOpak = true;
    customers::f_spkontr("", skrot, kod, options);
    if (open) db::_close_set("KONTRAHE");
    clear_keyboard();
    return true;
}
// Registers the function under its menu name when the program starts, before any menu can call it.
const expr::Registrar reg_kontropakow("KONTROPAKOW",
                                      [](expr::Args& a) { return Value(kontropakow(a[0])); });

}  // namespace packaging
