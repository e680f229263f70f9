// The checks of a packaging-return line: its packaging found or picked from the packaging
// list, an earlier line of the same packaging offered for the quantity, and the quantity checked
// against the lots and the stock and booked as taken off while the document is edited.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "documents/checks_documents.h"
#include "documents/kinds_choice.h"
#include "fiscal/scale.h"
#include "desk/packaging_return/packaging_return.h"
#include "goods/goods.h"
#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/achoice.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "stock/stock.h"
#include "tax/vat/vat.h"
#include "platform/suite/vat_rates.h"

using namespace platform;

namespace fiscal::packaging_return {

namespace mv = platform::memvar;

// Fills and checks the current line of tymczas from the packaging cards of stan_mag. ok_opak turns
// a code into one card, directly or through the list of view_opak, then lets f_czy_wpisany look
// for an earlier line of the same packaging before the card is copied into the line. s_ok_ilosc
// checks a quantity and books its change; value_line and sum_lines follow with the value and the
// totals. The steps talk through the record positions of the two tables, so both must be open and
// standing where the step before left them.
db::WorkArea& open_area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("FISKOPAK", "the table " + std::string(alias) + " is not open");
    return *w;
}

namespace {

// The picture of the quantity column: its decimals as the quantities are kept.
std::string quantity_picture() {
    // With sp_ilosc at 3 the picture is "9 999 999.999"; at 0 the decimal point goes too.
    const int d = static_cast<int>(mv::num("sp_ilosc"));
    return d >= 1 ? "9 999 999." + std::string(static_cast<size_t>(d), '9') : "9 999 999";
}

std::string goods_text(const std::string& material) {
    return "Towar \"" + alltrim(material) + "\".";
}

// The line's goods fields from the STAN_MAG card it stands on.
void fill_line(db::WorkArea& t, db::WorkArea& m) {
    // The quantity is not touched here: ok_opak writes it afterwards, because s_ok_ilosc finds the
    // card by the material, price and warehouse this puts in the line.
    db::put_field(t, "material", db::field_value(m, "material"));
    db::put_field(t, "grupa", db::field_value(m, "grupa"));
    db::put_field(t, "cena", db::field_value(m, "cena"));
    db::put_field(t, "magazyn", db::field_value(m, "magazyn"));
    db::put_field(t, "czy_recep", Value(false));
}

// Takes back fill_line when s_ok_ilosc refuses the quantity. Only the fields are blanked; the
// record stays in tymczas.
void clear_line(db::WorkArea& t) {
    db::put_field(t, "material", Value(""));
    db::put_field(t, "grupa", Value(""));
    db::put_field(t, "cena", Value(0.0));
    db::put_field(t, "magazyn", Value(0.0));
    db::put_field(t, "ilosc", Value(0.0));
    db::put_field(t, "czy_recep", Value(false));
}

// The searches in order 2 fix only the branch, "11" and the code, so the card they reach may
// belong to another group or have typ_rec 2; this test sorts those out.
bool is_packaging_card(db::WorkArea& m) {
    return db::field_text(m, "przeds") + db::field_text(m, "zaklad") == suite::branch_key() &&
           db::field_text(m, "filt") == "11" && db::field_text(m, "grupa") == "o" &&
           db::field_num(m, "typ_rec") != 2;
}

// Looks for the "0 " card of the goods in the given warehouse, not the "11" card the line was
// filled from, and tells the operator when there is none. The number is padded to three places, so
// warehouse 7 is searched as two blanks and 7.
bool czy_analit(const std::string& material, int magazyn) {
    db::WorkArea& m = open_area("stan_mag");
    db::KeepArea keep(&m, db::KeepArea::kAll);
    m.set_order(4);
    const bool found =
        m.seek(Value(text::_pl(suite::branch_key() + "0 " + material + str(magazyn, 3))));
    if (!found)
        tk::kom3(Value("Na magazynie nr " + alltrim(str(magazyn, 3)) + " nie zakupiono towaru " +
                       alltrim(material) + " !"),
                 0, 0, 5);
    return found;
}

}  // namespace

// On true, stan_mag stands on the picked card in order 1, which ok_opak relies on. near_code only
// places the bar; it does not narrow the list.
bool view_opak(const std::string& near_code) {
    db::WorkArea& m = open_area("stan_mag");
    std::vector<uint32_t> recs;
    std::vector<std::string> rows;
    int initial = 1;
    {
        // Kept in its own block so that the old order and record come back before the operator
        // picks; at the end of the function this would undo the move to the chosen card.
        db::KeepArea keep(&m, db::KeepArea::kOrderRecord);
        m.set_order(2);
        m.seek(Value(suite::branch_key() + "11"), true);
        for (; !m.eof() && db::field_text(m, "przeds") + db::field_text(m, "zaklad") +
                                   db::field_text(m, "filt") ==
                               suite::branch_key() + "11";
             m.skip(1)) {
            if (!is_packaging_card(m)) continue;
            const std::string code = db::field_text(m, "material");
            // Puts the bar on the first code not below near_code. With rows A, B, D and near_code
            // C, A gives 2 and B gives 3, which is D.
            if (!alltrim(near_code).empty() && code < near_code && rows.size() + 1 > 0)
                initial = static_cast<int>(rows.size()) + 2;
            // Both lists grow together and skipped cards enter neither, so row n of the window is
            // recs[n - 1].
            recs.push_back(m.recno());
            rows.push_back(" " + padr(code, 13) + " " + str(db::field_num(m, "magazyn"), 3) + " " +
                           left(db::field_text(m, "nazwa_mat"), 40) + " ");
        }
    }
    if (rows.empty()) {
        tk::kom3(Value("Brak opakowan` w kartotece !"), 0, 0, 3);
        return false;
    }
    // When every code is below near_code the start lies one past the end: three rows give 4, cut
    // to 3 here.
    initial = std::min<int>(initial, static_cast<int>(rows.size()));
    const Value old_set = term::k_set_zestaw(Value(35));
    tk::WindowGuard window(tk::_rozwin(2, 4, 3, 20, 66, text::_p("Lista opakowan`"), Value(35)));
    const int chosen = tk::achoice(5, 5, 19, 65, rows, {}, {}, initial);
    // Closed by hand so the window is gone before the old colour set returns; the guard alone
    // would wait until the function ends.
    window.close();
    term::k_set_zestaw(old_set);
    if (chosen <= 0) return false;
    m.set_order(1);
    m.go_to(recs[static_cast<size_t>(chosen - 1)]);
    return true;
}

// True does not always mean a filled line: it also comes back when the current line has been
// deleted, as a repeat of an earlier one or as one too many for the document. On false the line is
// left without goods from this call.
bool ok_opak(const std::string& mater_pole, std::optional<int> nMag, std::optional<double> nIlosc) {
    db::WorkArea& t = open_area("tymczas");
    db::WorkArea& m = open_area("stan_mag");
    // Makes tymczas the selected area again on every way out, including the early returns.
    struct Back {
        db::WorkArea& t;
        ~Back() { db::areas().select_area(t.number()); }
    } back{t};
    // This place is restored only when the list is left without a choice; after a match stan_mag
    // deliberately stays on the card found.
    const uint32_t old_rec = m.recno();
    const int old_order = m.order_number();
    m.set_order(2);
    std::string key = suite::branch_key() + "11" + mater_pole;
    // The key in order 2 goes on with price and warehouse, so a given warehouse is matched only on
    // a card priced 0.00. For warehouse 7 the code is followed by nine blanks, "0.00", two blanks
    // and 7.
    if (nMag) key += str(0.0, 13, 2) + str(*nMag, 3);
    bool found = m.seek(Value(text::_pl(key))) && db::field_text(m, "material") == mater_pole &&
                 is_packaging_card(m);
    if (found && !nMag) {
        // Unambiguous when no second card of the same packaging follows.
        const uint32_t rec = m.recno();
        m.skip(1);
        const bool second =
            !m.eof() && db::field_text(m, "material") == mater_pole && is_packaging_card(m);
        // Back to the first card, since f_czy_wpisany and fill_line read whichever card stan_mag
        // stands on.
        m.go_to(rec);
        found = !second;
    }
    m.set_order(1);
    if (found) {
        // True here means the current line has been deleted as a repeat, so it must not be filled.
        if (f_czy_wpisany()) return true;
        fill_line(t, m);
        if (nIlosc) {
            // Nothing has been booked for this line yet, so the old quantity passed on is 0 and
            // the whole of nIlosc counts as the change.
            db::put_field(t, "ilosc", Value(*nIlosc));
            if (!s_ok_ilosc(0, false)) {
                clear_line(t);
                return false;
            }
        }
        return true;
    }
    // The list serves an unknown code as well as one that fits several cards, and opens near what
    // was typed.
    if (!view_opak(mater_pole)) {
        m.set_order(old_order);
        m.go_to(old_rec);
        term::clear_keyboard();
        return false;
    }
    term::clear_keyboard();
    db::areas().select_area(t.number());
    if (documents::moj_eof() > sales::max_na_parag()) {
        // The read is ended because the line it edits is deleted next; true then lets the caller
        // leave the field.
        tk::readkill(true);
        t.delete_record();
        t.table().flush_record();
        tk::kom3(Value("Paragon mox`e zawierac` maksymalnie " +
                       alltrim(str(sales::max_na_parag(), 6)) + " pozycji !"),
                 0, 0, 3);
        return true;
    }
    // Refused before fill_line, so nothing of such a card reaches the line.
    if (!alltrim(db::field_text(m, "skladniki")).empty() &&
        (db::field_num(m, "typ_rec") == 0 || db::field_num(m, "typ_rec") == 2)) {
        tk::kom3(Value::array({Value("Wprowadzono  recpture` o niezdefiniowanym"),
                               Value("typie lub realizowana` w trakcie sprzedax`y."),
                               Value("Sprzedax` takiej receptury na tym"),
                               Value("dokumencie jest niedozwolona !")}),
                 0, 0, 3);
        return false;
    }
    if (!f_czy_wpisany()) fill_line(t, m);
    return true;
}

// Returns true whenever another line has the card's material, warehouse and price, and the current
// line is then deleted whatever the operator answers. Only false leaves that line in place to be
// filled.
bool f_czy_wpisany() {
    db::WorkArea& t = open_area("tymczas");
    db::WorkArea& m = open_area("stan_mag");
    db::AreaGuard selected(t.number());
    const uint32_t tym_r = t.recno();
    const std::string material = db::field_text(m, "material");
    const double magazyn = db::field_num(m, "magazyn"), cena = db::field_num(m, "cena");
    uint32_t found = 0;
    t.go_top();
    for (; !t.eof(); t.skip(1)) {
        // The current line is passed over by its record number, and lines with mag_new filled do
        // not count. Prices match within half a hundredth: 2.00 and 2.004 are the same, 2.00 and
        // 2.01 are not.
        if (t.recno() != tym_r && db::field_text(t, "material") == material &&
            db::field_num(t, "magazyn") == magazyn &&
            std::fabs(db::field_num(t, "cena") - cena) < 0.005 &&
            alltrim(db::field_text(t, "mag_new")).empty()) {
            found = t.recno();
            break;
        }
    }
    if (!found) {
        t.go_to(tym_r);
        return false;
    }
    if (tk::decyzja(true, Value("Czy dodac` ilos`c` do poprzedniej pozycji ?"), 0, 0,
                    Value("Takie opakowanie jest jux` wpisane na tym dokumencie !"))) {
        tk::readkill(true);
        const Value old_set = term::k_set_zestaw(Value(38));
        Value il(0.0, 13, 3);
        {
            tk::WindowGuard window(tk::_rozwin(
                -2, 7, 5, 13, 75, text::_p("Dodanie ilos`ci do poprzedniej pozycji"), Value(38)));
            term::devpos(9, 7);
            term::devout(text::_p("Takie opakowanie jest jux` wpisane na tym dokumencie !"));
            term::devpos(10, 7);
            term::devout(text::_p("Nowa ilos`c` zostanie dodana do poprzedniej pozycji."));
            const std::string label = text::_p("Wprowadz` ilos`c` dla nowej pozycji:");
            term::devpos(12, 17);
            term::devout(label);
            tk::GetList gets{tk::Get::ref(12, 18 + static_cast<int>(label.size()), il, "_il",
                                          quantity_picture())};
            // A negative amount passes at once, since the sum with the earlier line is checked
            // later by s_ok_ilosc. Otherwise s_ok_zwrot gets the address of v and may alter it, so
            // il is written back even when the answer is no.
            gets[0]->valid([&](tk::Get&) {
                double v = il.as_num();
                if (v < 0) return true;
                const bool ok = sales::s_ok_zwrot(&v) && sales::ok_il_t(v);
                il = Value(v, 13, 3);
                return ok;
            });
            // With a scale, Ctrl+Q reads the quantity from it into the field.
            const bool scale = mv::num("sp_axiscom") != 0;
            Value ctrl_q;
            if (scale)
                ctrl_q = term::setkey(term::K_CTRL_Q,
                                      Value(expr::make_block([](std::span<Value>) {
                                          ::devices::il_z_wagi();
                                          return Value();
                                      })));
            tk::readmodal(gets);
            // The earlier Ctrl+Q action is put back, or the key would go on reading the scale
            // after this field is gone.
            if (scale) term::setkey(term::K_CTRL_Q, ctrl_q);
        }
        term::k_set_zestaw(old_set);
        // Esc or a zero leaves the earlier line as it was; the new line is still deleted below.
        if (term::lastkey() != term::K_ESC && il.as_num() != 0) {
            t.go_to(found);
            // The earlier line's values before the change, for the document's VAT totals.
            const Value kraj = mv::value("os_panstwo");
            const bool oss = kraj.is_char() && !alltrim(kraj.str()).empty();
            mv::assign("tab_fast",
                       Value::array({db::field_value(t, "wartosc_p"),
                                     db::field_value(t, "kw_podatku"),
                                     db::field_value(t, oss ? "id_st_oss" : "vat_symbol"),
                                     oss ? Value(db::field_text(t, "grupa") == "u" ? "U" : "D")
                                         : Value(0.0)}));
            const double old_il = db::field_num(t, "ilosc");
            // The sum is written first because s_ok_ilosc reads the new quantity from the line.
            // With 10 there and 4 added it sees 14 against an old 10 and books only the
            // difference; if refused, 10 goes back. Adding -10 gives zero, which is refused as
            // well.
            db::put_field(t, "ilosc", Value(old_il + il.as_num()));
            if (s_ok_ilosc(old_il, false))
                value_line(5);
            else
                db::put_field(t, "ilosc", Value(old_il));
            sum_lines();
        }
    }
    // Reached after a refusal to add as well, so the same packaging does not stay twice at one
    // price and warehouse.
    t.go_to(tym_r);
    t.delete_record();
    t.table().flush_record();
    return true;
}

// Checks the quantity of the current line and books its change from old_il. It may lower the field
// to what the stock allows, so callers must read it again. On false the field is not put back
// here; the callers do that.
bool s_ok_ilosc(double old_il, bool zero_ok) {
    db::WorkArea& t = open_area("tymczas");
    db::WorkArea& m = open_area("stan_mag");
    db::AreaGuard selected(t.number());
    const std::string material = db::field_text(t, "material");
    const int magazyn = static_cast<int>(db::field_num(t, "magazyn"));
    double ilosc = db::field_num(t, "ilosc");
    if (ilosc == 0 && !zero_ok) {
        tk::kom3(Value::array({Value(goods_text(material)),
                               Value("Pole ILOS`C` nie mox`e byc` ro`wne zero !")}),
                 0, 0, 3);
        return false;
    }
    // An unchanged quantity has nothing to book, so the stock is neither checked nor locked.
    if (ilosc == old_il) return true;
    if (ilosc > 0 && !czy_analit(material, magazyn)) return false;
    const int old_order = m.order_number();
    bool semaphore = false;
    // Runs on every return: frees the card if it is held, then restores the order. The flag is
    // held by reference, so a card already given back for a question is not freed twice.
    struct Restore {
        db::WorkArea& m;
        int order;
        bool& sem;
        ~Restore() {
            if (sem) {
                db::AreaGuard g(m.number());
                db::semaf_f(true);
            }
            m.set_order(order);
        }
    } restore{m, old_order, semaphore};
    // With sp_kontrol off, ujemna_sprz not above zero, or group "u", the stock checks are skipped
    // and the quantity goes straight to the booking.
    if (mv::log("sp_kontrol") && db::field_text(t, "grupa") != "u" && mv::num("ujemna_sprz") > 0) {
        db::AreaGuard g(m.number());
        // With sp_ceny on, the price is part of what identifies the card, so order 2 is searched
        // with it; otherwise order 4 finds the card by code and warehouse alone.
        if (mv::log("sp_ceny")) {
            m.set_order(2);
            m.seek(Value(text::_pl(suite::branch_key() + "11" + material +
                                   str(db::field_num(t, "cena"), 13, 2) + str(magazyn, 3))));
        } else {
            m.set_order(4);
            m.seek(Value(text::_pl(suite::branch_key() + "11" + material + str(magazyn, 3))));
        }
        if (m.eof() || !stock::bezp_sem_t(true, true, true)) return false;
        semaphore = true;
        const double zdj_ile = stock::zdj_ile_dod("rozchod", Value(1), 0, old_il, ilosc);
        // A question or warning waits for the operator with the card given back; the card is
        // taken again after it and its stock read again (another station may have taken of it).
        const uint32_t card = m.recno();
        const auto give_back = [&] {
            db::AreaGuard sg(m.number());
            db::semaf_f(true);
            semaphore = false;
        };
        // Returns to the card by number, as the record may have moved during the question. If the
        // card cannot be taken again the flag stays false and the callers give up without booking.
        const auto take_again = [&] {
            db::AreaGuard sg(m.number());
            m.go_to(card);
            if (!stock::bezp_sem_t(true, true, true)) return false;
            semaphore = true;
            return true;
        };
        // Lets ok_rezerwacja free the card around its own questions. The change handed back is the
        // same zdj_ile, as it was worked out from the line's quantities; an empty result says the
        // card was lost.
        const orders::HeldCard card_around{give_back, [&]() -> std::optional<double> {
                                               if (!take_again()) return std::nullopt;
                                               return zdj_ile;
                                           }};
        if (!orders::ok_rezerwacja(ilosc, old_il, zdj_ile, false, 0, false, &card_around))
            return false;
        double available = stock::il_mat_dost();
        // Only a warning; the booking goes on. With 10 available, a change of -4 and a minimum of
        // 8, 6 would remain and the message gets a shortfall of 2.
        if (mv::log("sp_minim") && available + zdj_ile < db::field_num(m, "minimum")) {
            const Value jm = db::field_value(m, "jm"), minimum = db::field_value(m, "minimum");
            give_back();
            documents::kom3min(Value(material), Value(magazyn), Value(), jm,
                               Value(minimum.as_num() - (available + zdj_ile)), minimum,
                               Value(ilosc), Value(), Value(available));
            if (!take_again()) return false;
            available = stock::il_mat_dost();
        }
        // Only a line that takes more off stock can run short: a returned packaging never asks
        // for the maximum, also where the stock has already gone below zero.
        if (zdj_ile < 0 && available < -zdj_ile) {
            int action = 0;
            give_back();
            const bool take = goods::zam_or_max(action, false, -zdj_ile, available);
            if (!take_again()) return false;
            // The stock may have changed while the question stood open. If it now suffices, the
            // full quantity is kept even though the maximum was chosen.
            available = stock::il_mat_dost();
            if (take && available < -zdj_ile) {
                // What the line already took is added back, as it is off the stock on this line's
                // account. With 10 booked, 3 available and 15 wanted, the most is 13.
                const double most = available + old_il;
                if (most <= 0) {
                    give_back();
                    tk::kom3(
                        Value::array(
                            {Value("Towar \"" + alltrim(material) + "\", magazyn \"" +
                                   str(magazyn, 3) + "\" . Ilos`c` w magazynie : " +
                                   alltrim(str(most, 15, static_cast<int>(mv::num("sp_ilosc")))) +
                                   "."),
                             Value("Wprowadzenie wartos`ci maksymalnej spowoduje,"),
                             Value(std::string("x`e ") + (most == 0
                                                              ? "pole ILOS`C` be`dzie ro`wne zero !"
                                                              : "pole ILOS`C` be`dzie ujemne !"))}),
                        0, 0, 3);
                    return false;
                }
                ilosc = most;
                db::put_field(t, "ilosc", Value(ilosc));
            } else if (!take && !mv::log("sp_uj_stan")) {
                // Declining the maximum keeps the full quantity only where sp_uj_stan is on.
                return false;
            }
        }
    }
    // Books from old_il to ilosc, which may by now be the lowered maximum. A held card is freed
    // only after zdj_zapisz has returned, because restore is destroyed once the result is worked
    // out.
    stock::ZdjZapiszArgs a;
    a.cOperacja = mv::text("_typ", "rozchod");
    a.nOperKier = 1;
    a.cMater = material;
    a.nMag = magazyn;
    a.nCena = stock::stanmag_cena(db::field_num(t, "cena"));
    a.nilPocz = 0;
    a.nilStara = old_il;
    a.nilNowa = ilosc;
    a.lLock = true;
    return stock::zdj_zapisz(a);
}

void value_line(int pole) {
    sales::_oblicz(Value(pole), Value(), Value(false));
}

// Rebuilds the totals from all lines instead of adjusting them, so it can be called after any
// change; the current record is kept.
void sum_lines() {
    db::WorkArea& t = open_area("tymczas");
    db::KeepArea keep(&t, db::KeepArea::kRecord);
    // The rate sums of the lines, each rate's VAT worked out from its own total (as the
    // printer adds the receipt up), and the document's totals those of the rates.
    suite::getsetptu_set(Value("ALL"), 3, 0);
    // Taken after the reset above, so the loop adds to emptied sums. It is a working table until
    // allnettovat_set hands it back.
    Value stawki = suite::allnettovat_get();
    for (t.go_top(); !t.eof(); t.skip(1))
        suite::addptu(db::field_value(t, "vat_symbol"), db::field_num(t, "wartosc_p"),
                      db::field_num(t, "kw_podatku"), &stawki);
    // Needs the finished sums of the loop. Rounded line by line, three net values of 0.10 at 23%
    // would give 3 x 0.02 = 0.06 of VAT, while their total of 0.30 gives 0.07.
    tax::vat::wyliczstrukture(stawki, mv::log("_czy_vat"), mv::value("sp_stawki"));
    suite::allnettovat_set(stawki);
    mv::assign("new_stawki", stawki);
    // Read from the suite's sums, not from stawki, hence after the table is handed back; a missing
    // total counts as 0.
    mv::assign("global_wart",
               Value(e_round(suite::getsetptu_get(Value("ALL"), 1).value_or(0), 2), 15, 2));
    mv::assign("global_podat",
               Value(e_round(suite::getsetptu_get(Value("ALL"), 2).value_or(0), 2), 15, 2));
}

}  // namespace fiscal::packaging_return
