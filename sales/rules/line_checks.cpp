// The field checks of a sales line's price, price after discount, discount percent and VAT
// amount. Each runs after the typed value was put into the current TYMCZAS line. Value
// corrections must move the line's value in the direction of the correction (the operator may
// insist on a price; a declined question puts the previous value back), and outside return
// corrections the price floors of the program parameters apply.
#include "documents/prices_checks.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"

using namespace platform;

namespace sales {

namespace {

// Every check below works on the current record of this table, so it must be open and standing on
// the edited line. A missing table raises an error instead of passing for a refused value.
db::WorkArea& line() {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) throw RuntimeError("TYMCZAS", "the work table of the document is not open");
    return *t;
}

bool refuse(const char* text) {
    tk::kom3(Value(text), 0, 0, 3);
    return false;
}

Value lines(std::initializer_list<const char*> texts) {
    Value a = Value::array();
    for (const char* t : texts) a.arr().push_back(Value(t));
    return a;
}

// The three lines a value correction shows when a new value does not move the line's value
// the correction's way.
Value correction_lines(bool lowering, const char* what) {
    // Only the first letter of what matters: "cena" gives the price wording, anything not starting
    // with "c" the discount wording.
    if (lowering)
        return lines({"Korekta dotyczy obnix`ki cen. ",
                      what[0] == 'c' ? "Wprowadzenie takiej ceny nie spowoduje"
                                     : "Wprowadzenie takiej bonifikaty nie spowoduje",
                      "obnix`enia wartos`ci pozycji !"});
    return lines({"Korekta dotyczy podwyx`szenia cen. ",
                  what[0] == 'c' ? "Wprowadzenie takiej ceny nie spowoduje"
                                 : "Wprowadzenie takiej bonifikaty nie spowoduje",
                  "podwyx`szenia wartos`ci pozycji !"});
}

// The price floors against the highest purchase price and the minimum sale price; not on a
// return correction. zapytanie: the minimum-price rule asks whether to keep the price (the
// price cells), else it only warns (the discount cell).
bool price_floors(db::WorkArea& t, const Value& pobon, bool zapytanie) {
    // Return corrections skip both floors, whatever the program parameters say.
    if (memvar::num("_faktura") == 11) return true;
    const bool brutto = !memvar::log("_czy_vat");
    const double cena_sp = db::field_num(t, "cena_sp");
    if (memvar::num("sp_speqzak") > 1) {
        // Only an edited document passes its own reference to the purchase price rule; a new one
        // passes an empty value.
        const Value odn = memvar::log("czy_edycja") ? memvar::value("_odnosnik") : Value();
        if (!documents::sp_eq_maxzak(cena_sp, pobon, brutto, false, {}, {}, {}, odn)) return false;
    }
    // Each floor is active only when its parameter is above 1. The purchase price rule goes first,
    // and its refusal ends the check before the minimum price is looked at.
    if (memvar::num("sp_speqmin") > 1 && !documents::sp_eq_minsp(cena_sp, pobon, brutto, zapytanie))
        return false;
    return true;
}

}  // namespace

// rodzaj 1 checks the sale price, any other value the price after discount. The typed price is
// already in the record, and a refusal leaves it there and only returns false; old_cc is written
// back solely when the question below is declined.
bool _ok_cena(int rodzaj, double old_cc) {
    db::WorkArea& t = line();
    const double c = db::field_num(t, rodzaj == 1 ? "cena_sp" : "cena_pobon");
    const double faktura = memvar::num("_faktura");
    if (c < 0) return refuse("CENA nie mox`e byc` ujemna !");
    if (c == 0) return refuse("CENA nie mox`e byc` ro`wna zero !");
    if (rodzaj == 2 && c > db::field_num(t, "cena_sp"))
        return refuse("Cena po bonifikacie nie mox`e byc` wieksza nix` cena sprzedax`y !");
    // Strictly lower is required: with old_cena 50.00, a price of 50.00 is refused and 49.99 goes
    // on to the floors.
    if (faktura == 12 && rodzaj == 1 && c >= db::field_num(t, "old_cena"))
        return refuse("Korekta tytul`em rabatu - cena powinna byc` mniejsza !");
    if (faktura == 13) {
        if (rodzaj == 1) {
            if (c <= db::field_num(t, "old_cena"))
                return refuse("Korekta tytul`em podwyx`szenia ceny - cena powinna byc` wie`ksza !");
        } else {
            // A raise is judged by line value, not by unit price. With 10.40 for a quantity of 3
            // the value is 31.20; against an old_cw of 31.50 it is too low, so the operator is
            // asked.
            const double v = e_round(c * db::field_num(t, "ilosc"), 2);
            const double old_cw = db::field_num(t, "old_cw");
            if (v < old_cw) {
                if (!tk::decyzja(false, Value("Czy wprowadzic` nowa` wartos`c` ?"), 0, 0,
                                 correction_lines(false, "cena")))
                    db::put_field(t, "cena_pobon", Value(old_cc, 13, 2));
            } else if (v == old_cw) {
                tk::kom3(correction_lines(false, "bonifikata"), 0, 0, 3);
            }
            // True whether the price was kept or put back, since the field holds an accepted value
            // either way.
            return true;
        }
    }
    // The sale price is read inside price_floors; the price after discount is handed over only
    // when that is the cell being checked.
    return price_floors(t, rodzaj == 1 ? Value() : db::field_value(t, "cena_pobon"), true);
}

bool ok_bon(int, double old_proc) {
    db::WorkArea& t = line();
    if (memvar::log("czy_kasa")) {
        // The discount is zeroed in both fields and the check still succeeds, so the operator can
        // leave the cell. The message appears only if there was something to clear.
        if (db::field_num(t, "bon_proc") != 0 || db::field_num(t, "bonifik_p") != 0) {
            db::put_field(t, "bon_proc", Value(0.0, 6, 2));
            db::put_field(t, "bonifik_p", Value(0.0, 15, 2));
            tk::kom3(Value("Nie mox`na wprowadzic` bonifikaty do odbioru sprzedax`y !"), 0, 0, 3);
        }
        return true;
    }
    const double proc = db::field_num(t, "bon_proc");
    if (proc > 100) return refuse("Procent bonifikaty nie mox`e byc` wie`kszy nix` 100 !");
    if (proc < 0) return refuse("Procent bonifikaty nie mox`e byc` mniejszy od zera !");
    // The unit price is rounded before it is multiplied, so the value agrees with the price shown.
    // For 9.99 less 15 percent the unit price is 8.49, and 100 pieces give 849.00; rounding only
    // at the end would give 849.15.
    const double value = e_round(
        e_round(db::field_num(t, "cena_sp") * (1 - proc / 100), 2) * db::field_num(t, "ilosc"), 2);
    // This is where a discount of exactly 100 percent fails, as it passes the range test above.
    if (value <= 0) return refuse("Wartos`c` po bonifikacie musi byc` wie`ksza od ZERA!");
    const double faktura = memvar::num("_faktura");
    const double old_cw = db::field_num(t, "old_cw");
    if (faktura == 12 || faktura == 13) {
        const bool lowering = faktura == 12;
        // For a lowering with old_cw 90.00, a value of 95.00 asks the operator and 90.00 only
        // shows the notice. Neither case ends the check.
        const bool wrong_way = lowering ? value > old_cw : value < old_cw;
        if (wrong_way) {
            if (!tk::decyzja(false, Value("Czy wprowadzic` nowa` wartos`c` ?"), 0, 0,
                             correction_lines(lowering, "bonifikata")))
                db::put_field(t, "bon_proc", Value(old_proc, 6, 2));
        } else if (value == old_cw) {
            tk::kom3(correction_lines(lowering, "bonifikata"), 0, 0, 3);
        }
    }
    // Reached also after the old percent was put back. The false makes the minimum price rule warn
    // instead of ask.
    return price_floors(t, Value(), false);
}

// Turns the rate description in the edited field into the symbol kept in vat_symbol. Without an
// active field the typed text equals the stored rate's description, so the checks are skipped and
// the same symbol is written back.
bool ok_kor_vat() {
    db::WorkArea& t = line();
    tk::GetPtr field = tk::getactive();
    const std::string old = db::field_text(t, "vat_symbol");
    std::string symbol = old;
    const std::string typed = field ? field->var_get().as_str() : suite::getopsptu(Value(old));
    bool ok = true;
    if (typed != suite::getopsptu(Value(old))) {
        // The rate picked from the list with F2 (its symbol kept with the field), the rate
        // whose description was typed, else the rate list.
        std::string found;
        // The kept symbol counts only while its description still matches the text; typing
        // something else after picking makes it void. It goes first so that a picked rate wins
        // over another with the same description.
        if (field && field->cargo.is_char() &&
            alltrim(suite::getopsptu(field->cargo)) == alltrim(typed))
            found = field->cargo.str();
        // Stops at the first match and does not run at all when the picked symbol was taken.
        for (int pos = 1; pos <= suite::lstawek() && found.empty(); ++pos)
            if (alltrim(suite::getopsptu(Value(pos))) == alltrim(typed))
                found = suite::getsymbptu(pos);
        Value s(found.empty() ? old : found);
        // dobry_vat is called only when nothing matched. It starts from the old symbol, and the
        // result is read back from s.
        ok = !found.empty() || suite::dobry_vat(s, true, Value(false));
        symbol = s.as_str();
        const std::string eksport = memvar::text("_czy_export");
        // Only symbols "1" and "2" are refused. The two export messages are notices: ok stays true
        // and the chosen rate is stored.
        if (ok && (symbol == "1" || symbol == "2")) {
            ok = refuse("Zmiana stawki VAT niemox`liwa - podatek zaniechany !");
        } else if (ok && eksport == "T" && symbol != "J") {
            tk::kom3(Value("Faktura eksportowa - stawka powinna byc` ro`wna '0' !"), 0, 0, 3);
        } else if (ok && eksport == "W" && symbol != "E") {
            tk::kom3(Value::array({Value("Wewna`trzwsp\xA2lnotowa dostawa towaru,"),
                                   Value("stawka powinna byc` ro`wna \"0\" !")}),
                     0, 0, 3);
        }
    }
    // Leaving before the write keeps the old vat_symbol in the line.
    if (!ok) return false;
    if (field) {
        field->var_put(field->var_get());
        field->update_buffer();
    }
    db::put_field(t, "vat_symbol", Value(symbol));
    // Runs after the new symbol is stored and only on a real change. The line is named by its
    // record number as text of width 5.
    if (memvar::log("f_zalicz") && symbol != old)
        f_poprzpoz(memvar::value("PTUZalPop"), str(static_cast<double>(t.recno()), 5));
    return true;
}

// The sign of the stored amount decides and the argument plays no part; zero passes, and a
// negative amount is refused without a message.
bool ok_kwvat(double) {
    return db::field_num(line(), "kw_podatku") >= 0;
}

// Works backwards from a typed line value to the quantity: value divided by the price after
// discount. A value of zero or less is refused silently.
bool ok_br() {
    db::WorkArea& t = line();
    const bool p_vat = memvar::log("p_vat");
    const double w = db::field_num(t, p_vat ? "wart_brut" : "wartosc_p");
    if (w <= 0) return false;
    const double pobon = db::field_num(t, "cena_pobon");
    if (pobon == 0) return refuse("Cena sprzedax`y jest ro`wna zero !");
    const int decimals = static_cast<int>(memvar::num("sp_ilosc", 3));
    // The value and the price must be on the same basis. A gross value with a net price first
    // loses its tax part: for 120.00, a gross_share of 20 and a price of 24.00, 96.00 / 24.00
    // gives 4.
    double q;
    if (!p_vat)
        q = db::field_num(t, "wartosc_p") / pobon;
    else if (memvar::log("_czy_vat"))
        q = (w - w * gross_share(db::field_value(t, "vat_symbol")) / 100) / pobon;
    else
        q = w / pobon;
    q = e_round(q, decimals);
    // Tested after rounding, since a small value can vanish there: 0.01 at a price of 100.00 is
    // 0.0001, which is 0 at three decimals.
    if (q == 0)
        return refuse((std::string("Na podstawie wprowadzonej wartos`ci ") +
                       (p_vat ? "BRUTTO" : "") + " ilos`c` ro`wna jest zero !")
                          .c_str());
    const double previous = db::field_num(t, "ilosc");
    // The new quantity must be in the record before s_ok_ilosc runs, which is handed the previous
    // one. If it refuses, the previous quantity is put back; with no_stany set the check is
    // skipped.
    db::put_field(t, "ilosc", Value(q, 13, 5));
    if (!memvar::log("no_stany") && !s_ok_ilosc(previous, false, 0, true, true, false, nullptr,
                                                memvar::num("_faktura") == 15)) {
        db::put_field(t, "ilosc", Value(previous, 13, 5));
        return false;
    }
    return true;
}

namespace {
const expr::Registrar reg_ok_kor_vat("OK_KOR_VAT", [](expr::Args&) { return Value(ok_kor_vat()); });
const expr::Registrar reg_ok_br("OK_BR", [](expr::Args&) { return Value(ok_br()); });
// Called without arguments, it checks the sale price with a previous value of 0.
const expr::Registrar reg_ok_cena("_OK_CENA", [](expr::Args& a) {
    return Value(_ok_cena(static_cast<int>(a[0].as_num(1)), a[1].as_num(0)));
});
const expr::Registrar reg_ok_kwvat("OK_KWVAT",
                                   [](expr::Args& a) { return Value(ok_kwvat(a[0].as_num(0))); });
const expr::Registrar reg_ok_bon("OK_BON", [](expr::Args& a) {
    return Value(ok_bon(static_cast<int>(a[0].as_num(1)), a[1].as_num(0)));
});
}  // namespace

}  // namespace sales
