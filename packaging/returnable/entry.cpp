// The entry form of one packaging line of the edited document ("Wprowadz` dane opakowania"):
// the packaging code checked against the packaging cards (or picked), the quantity checked
// against stock, the price taken from the card or a purchase lot, and the line booked through
// OP_AKT_ED, which alone changes the work table, the stock and the total. KOPA_STAN books the
// lines a cash register's returns brought in one pass.
#include <span>
#include <string>
#include <vector>

#include "packaging/hooks.h"
#include "packaging/links/links.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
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
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

// Order of STAN_MAG whose key is branch, filt, code and warehouse. The seeks here give the filt as
// "0 " for the purchase lots and "11" for the cards, the code 13 wide and the warehouse 3 wide.
constexpr int kStanMagByGoodsWh = 4;

bool sp_ceny() {
    return platform::memvar::log("sp_ceny");
}

std::string trimmed(double n, int width, int dec = 0) {
    return platform::alltrim(platform::str(n, width, dec));
}

// Callers use the reference straight away, so a closed work table ends here in an error rather
// than in a null pointer further on.
db::WorkArea& tymopak_area() {
    db::WorkArea* w = db::areas().find("tymopak");
    if (!w) throw platform::RuntimeError("EDYTTOP", "the packaging work table is not open");
    return *w;
}

// The picture of a packaging quantity: whole numbers, with sp_ilosc decimals when set.
std::string quantity_picture() {
    // With sp_ilosc at 3 the picture is "9999999.999"; at 0 it has no decimal point at all.
    const int d = static_cast<int>(platform::memvar::num("sp_ilosc", 0));
    return d >= 1 ? "9999999." + std::string(static_cast<size_t>(d), '9') : "9999999";
}

}  // namespace

bool view_opak(const std::string& code) {
    return view_opak_list(code);
}

// Works on the record STAN_MAG stands on, so the caller must have found the packaging's card
// first. cena_zak goes in as the present price and comes back unchanged when there is no priced
// lot, when the menu is left without a choice, or when sp_ceny is set and only a message is shown.
double cen_zak_op(double& cena_zak) {
    db::WorkArea& s = stock::stan_mag();
    const int area = db::areas().current_area();
    const std::string code = db::field_text(s, "material");
    const int mag = static_cast<int>(db::field_num(s, "magazyn"));
    std::vector<std::string> rows;
    std::vector<double> prices;
    if (!sp_ceny()) {
        // The walk below changes both the order and the record of STAN_MAG; the guard covers this
        // block so that the card is current again after it.
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        s.set_order(kStanMagByGoodsWh);
        const Value note = tk::kom4(Value("wyszukiwanie danych ..."));
        const std::string branch = platform::suite::branch_key();
        for (s.seek(Value(platform::text::_pl(branch + "0 " + code + platform::str(mag, 3))));
             !s.eof(); s.skip(1)) {
            // Records with one key stand together in this order, so the first one that differs in
            // any part ends the walk. Without this test the menu would run on into other
            // packagings and warehouses.
            if (db::field_text(s, "filt") != "0 " ||
                db::field_text(s, "przeds") + db::field_text(s, "zaklad") != branch ||
                db::field_text(s, "material") != code || db::field_num(s, "magazyn") != mag)
                break;
            // A lot priced 0 is not offered; continue still runs the skip in the loop header, so
            // the walk moves on.
            if (db::field_num(s, "cena") == 0) continue;
            // The price function gets no record to read, so it has to be called while the walk
            // stands on the lot.
            const double price = stock::stanmag_cena();
            rows.push_back(platform::transform(db::field_value(s, "ilosc"), "9 999 999.99999") +
                           " \xB3 " + platform::transform(Value(price), " 99 999 999 999.99 "));
            // Rows and prices grow together: the menu's answer is used as an index into prices, so
            // a row must not be added without its price.
            prices.push_back(price);
        }
        if (rows.empty())
            tk::kom3(
                Value("Brak analityk dla opakowania " +
                      platform::text::_p(platform::alltrim(code)) + " w mag: " + trimmed(mag, 3)),
                0, 0, 3);
        tk::zwin(note);
    } else {
        tk::kom3(Value("Nie zakupiono opakowania: " + platform::text::_p(platform::alltrim(code)) +
                       " w mag: " + trimmed(mag, 3)));
    }
    db::areas().select_area(area);
    // A single lot is taken without a question; the menu appears only from two lots up.
    if (rows.size() == 1) {
        cena_zak = prices[0];
    } else if (rows.size() > 1) {
        tk::MenuOptions o;
        o.top = 3;
        o.left = 37;
        o.title = "  Ilos`c` towaru       Cena zakupu  ";
        // The cursor starts on the first lot that has exactly the price held now. Menu positions
        // count from 1, so prices[1] is position 2.
        for (size_t i = 0; i < prices.size(); ++i)
            if (prices[i] == cena_zak) {
                o.current = static_cast<int>(i) + 1;
                break;
            }
        const int chosen = tk::menu(rows, o);
        // An answer of 0 or less means nothing was chosen and keeps the old price; an answer of 2
        // takes prices[1].
        if (chosen > 0) cena_zak = prices[static_cast<size_t>(chosen) - 1];
    }
    return cena_zak;
}

// Finds the "11" card of the packaging in the warehouse and takes the price from it: through the
// lots when zak is true, otherwise from the card's cena. If the card is not found, a message is
// shown and the price passed in is returned. STAN_MAG and the F3 key are put back on either path.
double daj_cene(const std::string& mat, int mag, bool zak, double cena) {
    // The entry form binds F3 to a block that calls this function, so the key is cleared for the
    // duration; otherwise pressing it in the lot menu would start a second run inside the first.
    const Value f3 = term::setkey(term::K_F3, Value());
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", kStanMagByGoodsWh);
    db::WorkArea& s = stock::stan_mag();
    if (s.seek(Value(platform::text::_pl(platform::suite::branch_key() + "11" +
                                         platform::padr(mat, 13) + platform::str(mag, 3))))) {
        // cen_zak_op takes the code and warehouse from the record this seek has just found, so
        // nothing may move STAN_MAG between the two.
        cena = zak ? cen_zak_op(cena) : above::odczyt_z_mag("cena").as_num();
    } else {
        tk::kom3(Value("Brak opakowania: " + platform::text::_p(platform::alltrim(mat)) +
                       " w mag: " + trimmed(mag, 3)));
    }
    db::odtw_obszar(saved);
    term::setkey(term::K_F3, f3);
    return cena;
}

// Accepts or refuses a packaging in three steps: find its card directly or through the list,
// refuse one already on the document, then take its price. The reference arguments are written
// only after the checks have passed, so a refusal leaves the caller's values as they were.
bool ok_top(std::string& opak, int& mag, double& cen, double& cena_sp, bool zak, bool czy_nowe) {
    db::WorkArea& t = tymopak_area();
    // Remembered before the duplicate search moves the table, so that an edited line can be told
    // from another line with the same packaging.
    const uint32_t own = t.recno();
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", kStanMagByGoodsWh);
    db::WorkArea& s = stock::stan_mag();
    const std::string branch = platform::suite::branch_key();
    const std::string code = platform::padr(opak, 13);
    // The list is needed for an empty code, a code without the packaging card of that warehouse
    // and price, and a code held by more than one packaging card.
    bool list = platform::alltrim(code).empty();
    if (!list) {
        int cards = 0;
        // The key stops after the code, so cards of all the branch's warehouses are walked. A
        // packaging with cards in two warehouses gives 2, and the list opens even if the warehouse
        // already held has a card.
        for (s.seek(Value(platform::text::_pl(branch + "11" + code))); !s.eof(); s.skip(1)) {
            if (db::field_text(s, "filt") != "11" || db::field_text(s, "material") != code ||
                db::field_text(s, "przeds") + db::field_text(s, "zaklad") != branch)
                break;
            if (db::field_text(s, "grupa") == "o") ++cards;
        }
        // The exact card is sought by price as well, which needs the other order. The seek runs
        // only when one card was counted, and it leaves STAN_MAG on that card for the reads
        // further down.
        s.set_order(stock::kOrderGoodsPriceWh);
        list = cards != 1 || !s.seek(Value(stock::card_key(code, cen, mag))) ||
               db::field_text(s, "grupa") != "o";
    }
    bool ok = true;
    if (list && !view_opak(code)) {
        tk::kom3(Value("Nie wybrano x`adnego towaru !"), 0, 0, 3);
        ok = false;
    }
    if (ok) {
        // The packaging chosen is the one tested: a packaging already on the document is refused
        // however it was reached.
        const std::string m = db::field_text(s, "material");
        // Read from the current STAN_MAG record, whether the seek or the list put it there, and
        // not from the arguments, which may hold a different warehouse.
        const int w = static_cast<int>(db::field_num(s, "magazyn"));
        // Without sp_ceny the price part is 0 in the key and in cen, so one packaging in one
        // warehouse can stand on the document once, whatever its card price.
        const double c = sp_ceny() ? platform::e_round(db::field_num(s, "cena"), 2) : 0;
        const uint32_t card = s.recno();
        db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
        t.set_order(1);
        // The leading blank is the mark of a live line, so copy lines marked "T" do not match. The
        // key ends before the sale price: the same packaging at another sale price is still a
        // duplicate. Warehouse 2 at price 10 is sought as "  2" and then "10.00" padded on the
        // left to 13 characters. An edited line that finds itself is let through.
        if (t.seek(Value(
                platform::text::_pl(" " + m + platform::str(w, 3, 0) + platform::str(c, 13, 2)))) &&
            (czy_nowe || t.recno() != own)) {
            tk::kom3(Value("Wprowadzono jux` takie opakowanie !"), 0, 0, 3);
            ok = false;
        }
        s.go_to(card);
        if (ok) {
            opak = m;
            mag = w;
            cen = c;
            // The old price is passed along as the fallback, so it survives when no price can be
            // found for the chosen packaging.
            cena_sp = daj_cene(m, w, zak, cena_sp);
        }
    }
    db::odtw_obszar(saved);
    return ok;
}

// Runs the form field by field until it is left, collecting the entries in one OpAktEd, and hands
// that to op_akt_ed. Returns true only when the booking succeeded. Esc returns false, with the
// work table back on the edited line if there was one.
bool edyttop(bool czy_nowe, double& wart_opak, bool oper_zak, bool netto,
             const std::string& odn_zwr) {
    // The price field holds what the crates cost on a purchase, and on a correction the sale
    // price they were sold for (its quantity taken as shown, like a purchase's).
    const bool purchase = oper_zak && platform::alltrim(odn_zwr).empty();
    // purchase has to be worked out before this line, because from here on oper_zak is also true
    // for a correction and no longer tells the two apart.
    if (!platform::alltrim(odn_zwr).empty()) oper_zak = true;
    const bool ed_ocen = platform::memvar::log("sp_ed_ocen");
    // Without the setting the price is only shown; a line whose packaging brought no price
    // (crates bought for the first time, no lot to take a price from) has it typed all the
    // same, as a packaging line bound to goods does, or the document could never be saved.
    bool price_field = ed_ocen;
    // Number of fields that can be visited: a new line has 2, or 3 with the price, an existing one
    // 1 or 2. It is worked out at each call because price_field may be switched on while the form
    // is open.
    auto count = [&] { return (czy_nowe ? 2 : 1) + (price_field ? 1 : 0); };
    db::WorkArea& t = tymopak_area();
    OpAktEd a;
    a.oper_zak = oper_zak;
    a.czy_nowe = czy_nowe;
    a.netto = netto;
    a.opakowanie = std::string(13, ' ');
    uint32_t nr_rek = 0;
    if (!czy_nowe) {
        a.opakowanie = db::field_text(t, "opakowanie");
        a.mag_opak = static_cast<int>(db::field_num(t, "mag_opak"));
        a.cen_opak = db::field_num(t, "cen_opak");
        a.old_il = db::field_num(t, "ilosc");
        // The table keeps a sale's quantities with the opposite sign to the form: a stored -5 is
        // shown as 5. old_il keeps the stored sign.
        a.ilosc = oper_zak ? a.old_il : -a.old_il;
        a.il_pocz = db::field_num(t, "il_pocz");
        a.cen_sp = db::field_num(t, "cena_sp");
        nr_rek = t.recno();
        // An existing line without a price opens its price field whatever sp_ed_ocen says.
        if (a.cen_sp <= 0) price_field = true;
    }
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 4, 5, 10, 74, "Wprowadz` dane opakowania", Value(38)));
    const std::string bold = term::k_bold(Value(0), Value(38));
    const int code_row = 6, qty_row = 7, price_row = 8;
    auto header = [&] {
        term::devpos(code_row, 9);
        term::devout("Opakowanie:");
        if (!czy_nowe) {
            term::devpos(code_row, 22);
            term::devout(platform::text::_p(a.opakowanie), bold);
        }
        term::devpos(code_row, 37);
        term::devout("Magazyn:");
        term::devpos(code_row, 47);
        term::devout(platform::str(a.mag_opak, 3, 0), bold);
        if (sp_ceny()) {
            term::devpos(code_row, 52);
            term::devout("Cena:");
            term::devpos(code_row, 59);
            term::devout(platform::str(a.cen_opak, 13, 2), bold);
        }
    };
    const std::string qty_label = "Ilos`c` opakowania:";
    const std::string price_label =
        purchase && !sp_ceny() ? "Cena zakupu opakowania:" : "Cena sprzedax`y opakowania:";
    // Measured on the converted label, the text actually drawn from column 9, since the marked-up
    // source string may differ in length.
    const int qty_col = 9 + static_cast<int>(tk::screen_form(qty_label).size()) + 1;
    const int price_col = 9 + static_cast<int>(tk::screen_form(price_label).size()) + 1;
    auto price_shown = [&] {
        term::devpos(price_row, price_col);
        term::devout(platform::str(a.cen_sp, 13, 2),
                     price_field ? term::k_set_kolor(0, Value(38), 5) : bold);
    };
    header();
    term::devpos(qty_row, 9);
    term::devout(tk::screen_form(qty_label));
    term::devpos(price_row, 9);
    term::devout(tk::screen_form(price_label));
    price_shown();
    term::devpos(9, 9);
    term::devout("\"+/-\"", bold);
    term::devpos(9, 15);
    term::devout(tk::screen_form(oper_zak ? "- przyje`cie opakowan`/wydanie opakowan`"
                                          : "- wydanie opakowan`/przyje`cie opakowan`"));
    // A function and not a fixed text, because the F3 hint must appear when the price field is
    // opened later.
    auto help = [&] {
        std::string h = "F2-Lista opakowan`,";
        if (price_field)
            h += oper_zak ? "F3-Ceny zakupu z magazynu," : "F3-Domys`lna cena sprzedax`y,";
        return h + "\x18\x19-Wybo`r pozycji,\x1B\x1ASPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie";
    };
    tk::StatlineGuard statline(help());
    // Paired with zal_scopy after the loop. The loop is left only by break; a return inside it
    // would skip the second call.
    zdj_scopy();
    // A new line has no record yet, so the table is put one past its last record: with 10 records
    // it goes to 11, and no existing line is current.
    if (nr_rek)
        t.go_to(nr_rek);
    else
        t.go_to(t.table().record_count() + 1);
    int at = 1;
    bool booked = false;
    for (;;) {
        // at counts only the fields that can be visited. On an existing line the code is fixed, so
        // at 1 means field 2, the quantity; on a new line it means the code.
        const int field = czy_nowe ? at : at + 1;  // 1 code, 2 quantity, 3 price
        if (field == 1) {
            // The field edits this copy. a.opakowanie changes only when the check accepts the
            // code, while F2 writes the warehouse and prices into a at once.
            Value code(platform::padr(a.opakowanie, 13));
            // On a correction only the corrected document's packaging is offered and accepted.
            const bool zwrot = !platform::alltrim(odn_zwr).empty();
            // The block refers to code and zwrot, which live only in this branch, so the previous
            // F2 must be put back before the branch ends.
            const Value old_f2 = term::setkey(term::K_F2, term::make_block([&](std::span<Value>) {
                                                  bool picked = false;
                                                  if (zwrot) {
                                                      std::string c;
                                                      int m = 0;
                                                      double cz = 0, cs = 0;
                                                      picked = slowopzkor(odn_zwr, c, m, cz, cs);
                                                      if (picked) {
                                                          code = Value(c);
                                                          a.mag_opak = m;
                                                          a.cen_opak = cz;
                                                          a.cen_sp = cs;
                                                      }
                                                  } else {
                                                      // SLOW_OPAK: the packaging picked with
                                                      // its warehouse and purchase price.
                                                      std::string c = code.as_str();
                                                      picked = slow_opak(c, a.mag_opak,
                                                                         a.cen_opak);
                                                      if (picked) code = Value(c);
                                                  }
                                                  if (picked) {
                                                      // The active field has its own buffer; changing code
                                                      // alone would leave the old text on the screen and
                                                      // in the edit.
                                                      if (tk::GetPtr g = tk::getactive()) {
                                                          g->var_put(code);
                                                          g->update_buffer();
                                                          g->display(true);
                                                      }
                                                  }
                                                  return Value();
                                              }));
            const Value check = term::make_block([&](std::span<Value>) {
                std::string c = code.as_str();
                if (zwrot ? !okopzkor(odn_zwr, c, a.mag_opak, a.cen_opak, a.cen_sp, czy_nowe)
                          : !ok_top(c, a.mag_opak, a.cen_opak, a.cen_sp, oper_zak, czy_nowe))
                    return Value(false);
                // ok_top may return a packaging picked from the list in place of the one typed, so
                // the accepted code goes both to the entry and back to the field.
                a.opakowanie = c;
                code = Value(platform::padr(c, 13));
                return Value(true);
            });
            tk::read_par(code_row, 21, code, Value(std::string(13, 'X')), check);
            term::setkey(term::K_F2, old_f2);
            // From here count() gives 3 instead of 2 and the status line gains F3. The field is
            // not closed again if a priced packaging is chosen afterwards.
            if (!price_field && !platform::alltrim(a.opakowanie).empty() && a.cen_sp <= 0) {
                price_field = true;
                tk::statline(help());
            }
            // The check or F2 may have changed the warehouse and the prices, which are plain text
            // on the screen and need redrawing.
            header();
            price_shown();
        } else if (field == 2) {
            const int dec = static_cast<int>(platform::memvar::num("sp_ilosc", 0));
            Value q(a.ilosc, 13, dec);
            const Value check = term::make_block([&](std::span<Value>) {
                double n = q.as_num();
                const bool ok = ok_il_opak(a.opakowanie, a.mag_opak, a.cen_opak, 1, a.il_pocz,
                                           a.old_il, n, oper_zak);
                // ok_il_opak can change the quantity it is given. The new value must reach both q
                // and the active field, whether or not the check passes, or the form would book a
                // number other than the one shown.
                if (n != q.as_num()) {
                    q = Value(n, 13, dec);
                    if (tk::GetPtr g = tk::getactive()) {
                        g->var_put(q);
                        g->update_buffer();
                        g->display(true);
                    }
                }
                return Value(ok);
            });
            tk::read_par(qty_row, qty_col, q, Value(quantity_picture()), check);
            a.ilosc = q.as_num();
        } else {
            Value p(a.cen_sp, 13, 2);
            // F3 replaces the price being typed, which also serves as the fallback. The block
            // refers to p, so the old key is put back right after the read.
            const Value old_f3 = term::setkey(
                term::K_F3, term::make_block([&](std::span<Value>) {
                    p = Value(daj_cene(a.opakowanie, a.mag_opak, oper_zak, p.as_num()), 13, 2);
                    if (tk::GetPtr g = tk::getactive()) {
                        g->var_put(p);
                        g->update_buffer();
                        g->display(true);
                    }
                    return Value();
                }));
            // Zero is accepted here; only a negative price keeps the operator in the field.
            const Value check =
                term::make_block([&](std::span<Value>) { return Value(p.as_num() >= 0); });
            tk::read_par(price_row, price_col, p, Value("9999999999.99"), check);
            term::setkey(term::K_F3, old_f3);
            a.cen_sp = p.as_num();
        }
        // While this is false the form goes on with the field at now points to. Once it is true
        // the form is being left: Esc drops the entries, and any other way out leads to booking.
        if (!tk::inc_opcje(at, count(), 3)) continue;
        if (term::lastkey() == term::K_ESC) break;
        // A line without a packaging cannot be booked, so the form returns to its first field.
        if (platform::alltrim(a.opakowanie).empty()) {
            at = 1;
            continue;
        }
        uint32_t rec = 0;
        // The checks search the same work table, so the edited line is made current again before
        // booking.
        if (!czy_nowe) t.go_to(nr_rek);
        if (op_akt_ed(a, &wart_opak, rec)) {
            nr_rek = rec;
            booked = true;
            break;
        }
        // A refused booking keeps everything entered and starts again at the first field.
        at = 1;
    }
    zal_scopy();
    // nr_rek is the booked line, or the edited one after Esc. For an abandoned new line it is 0
    // and the table is not moved.
    if (nr_rek) t.go_to(nr_rek);
    return booked;
}

// Takes each line's quantity out of the table and books it again through op_akt_ed, as if the
// operator had entered it. The result is true even when lines were refused; those are reported
// only in the closing message.
bool kopa_stan() {
    db::WorkArea& t = tymopak_area();
    const Value note = tk::kom4(Value("wprowadzanie opakowan` ..."));
    const double total = static_cast<double>(t.table().record_count());
    double done = 0;
    tk::ProgressBar bar;
    // The lines whose booking was refused (its own message told why): they stay at 0 and the
    // operator is told which packaging the document lacks before it is edited or saved.
    platform::Array refused;
    const int decimals = static_cast<int>(platform::memvar::num("sp_ilosc"));
    for (t.go_top(); !t.eof(); t.skip(1)) {
        const uint32_t rec = t.recno();
        // Must be read before the field is zeroed below, as this is then the only copy of the
        // quantity, used for the booking and for the refusal message.
        const double taken = db::field_num(t, "ilosc");
        db::put_field(t, "ilosc", Value(0));
        t.table().flush_record();
        OpAktEd a;
        a.opakowanie = db::field_text(t, "opakowanie");
        a.mag_opak = static_cast<int>(db::field_num(t, "mag_opak"));
        a.cen_opak = db::field_num(t, "cen_opak");
        a.cen_sp = db::field_num(t, "cena_sp");
        a.ilosc = taken;
        uint32_t nr = 0;
        if (!op_akt_ed(a, nullptr, nr))
            refused.push_back(Value(platform::alltrim(a.opakowanie) + ", mag. " +
                                    platform::alltrim(platform::str(a.mag_opak, 3, 0)) +
                                    ", ilos`c` " +
                                    platform::alltrim(platform::str(taken, 13, decimals))));
        // Booking may leave the table on another record, and the loop's skip has to start from
        // this line or lines would be missed or repeated.
        t.go_to(rec);
        bar.step(++done, total);
    }
    t.go_top();
    bar.step(1, 1);
    tk::zwin(note);
    if (!refused.empty()) {
        // Keeps the message short: with 11 refusals, 8 are named and the next line says "i 3
        // innych".
        constexpr size_t kShown = 8;
        platform::Array lines{Value("Nie wprowadzono opakowan` z kasy:")};
        for (size_t i = 0; i < refused.size() && i < kShown; ++i) lines.push_back(refused[i]);
        if (refused.size() > kShown)
            lines.push_back(Value("i " + std::to_string(refused.size() - kShown) + " innych"));
        lines.push_back(Value("Sa` na dokumencie z ilos`cia` 0 - popraw je !"));
        tk::kom3(Value::array(std::move(lines)), 0, 0, 0);
    }
    return true;
}

}  // namespace packaging
