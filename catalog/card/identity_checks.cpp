// The field checks of the goods card that identify a goods item and place it in the stock
// register: goods code (OK_SKROT), name (OK_NAZW_MAT), purchase price (OK_CENA), warehouse
// (OK_MAG), currency (OK_WAL) and main barcode (OK_KOD_PAS).
//
// They read the card's private variables by name, take no locks and write no table; each puts
// the work areas it visits back as it found them (OK_MAG leaves STAN_MAG in order ind_).
#include "catalog/card/card.h"
#include "catalog/card/card_internal.h"
#include "catalog/catalog.h"
#include "goods/barcodes/codes.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

using namespace card_detail;

namespace {

// Shows a message and returns false, so a check can refuse a field with a single return statement.
// The checks take the form's values by name through memvar and look for conflicts in STAN_MAG,
// where ok_skrot, ok_mag and ok_kod_pas compare record numbers to tell the edited card from
// another one. ok_mag and ok_cena can also write a value back to the form.
bool refuse(const Value& message, int n = 3) {
    tk::kom3(message, 0, 0, n);
    return false;
}

// The card key of order 2 up to the goods code.
std::string card_code_key(std::string_view code) {
    // Callers extend this key on the right with the price in 13 characters and the warehouse in 3;
    // leaving those out makes the seek match the goods code at any price and in any warehouse.
    return text::_pl(suite::branch_key() + std::string(stock::kCardFilt) + code13(code));
}

}  // namespace

// Without logical arguments the check assumes one price per code and an existing card. With price
// history on, the price is left out of the key, so the code alone decides.
bool ok_skrot(const Value& czy_jedna_cena_in, const Value& czy_nowy_in, const Value& aNewTowar) {
    db::WorkArea& w = stock::stan_mag();
    const uint32_t rec = w.recno();
    const std::string pol = text::daj_pol(static_cast<int>(memvar::num("p_pol")));
    bool czy_jedna_cena = czy_jedna_cena_in.is_log() ? czy_jedna_cena_in.log() : true;
    const bool czy_nowy = czy_nowy_in.is_log() && czy_nowy_in.log();
    if (stock::price_history()) czy_jedna_cena = false;
    db::areas().select_area(w.number());
    const std::string code = memvar::text("get_mater");
    if (alltrim(code).empty())
        return refuse(Value("Pola 'Skro`t' oraz 'Nazwa' musza` byc` wypel`nione !"));
    if (code[0] == ' ')
        return refuse(Value("Skro`t towaru nie mox`e zaczynac` sie` znakiem SPACJA !"));
    // These characters bring only a warning, shown for each occurrence; the code is still accepted
    // if the later tests pass.
    for (char c : code) {
        if (c != ' ' && pol.find(c) != std::string::npos)
            tk::kom3(Value::array(Array{Value("Jex`eli w eksporcie do ZUX ux`ywasz dodatkowego"),
                                        Value("ukrywania danych, to znak \"" + std::string(1, c) +
                                              "\" jest niedozwolony!")}),
                     0, 0, 5);
    }
    db::KeepArea keep(&w, db::KeepArea::kOrderRecord);
    DeletedHidden hidden;
    w.set_order(stock::kOrderGoodsPriceWh);
    std::string key = card_code_key(code);
    if (czy_jedna_cena) {
        // A new card is checked with the price typed in the form, an edited one with the price in
        // its record, which must be read before the seek moves STAN_MAG.
        const double price = czy_nowy ? memvar::num("get_cena") : fnum(w, "cena");
        key += str(price, 13, 2);
    }
    const bool found = w.seek(Value(key));
    // For an edited card, finding its own record is no conflict; for a new card any hit is.
    if (found && (czy_nowy || w.recno() != rec)) {
        if (czy_jedna_cena)
            return refuse(Value("Podany skro`t materialu o takiej cenie jux` istnieje !"));
        bool accept = false;
        if (aNewTowar.is_array() && aNewTowar.arr().size() >= 2) {
            const bool fifth =
                aNewTowar.arr().size() >= 5 && aNewTowar.at(5).is_log() && aNewTowar.at(5).log();
            // STAN_MAG stands on the card found, so its warehouse is compared with element 2 of
            // the array: 4 against a card in warehouse 1 is accepted, 1 against 1 is refused. A
            // true fifth element rules acceptance out, and without the array the code is refused.
            accept = !fifth && aNewTowar.at(2).as_num() != fnum(w, "magazyn");
        }
        if (!accept) return refuse(Value("Podany skro`t materialu jux` istnieje !"));
    }
    return true;
}

bool ok_nazw_mat(const Value& co) {
    if (alltrim(co.as_str()).empty()) return refuse(Value("Pole 'Nazwa' musi byc` wypel`nione !"));
    return true;
}

bool ok_cena() {
    const double cena = memvar::num("get_cena");
    const double old = memvar::num("old_cena");
    // A negative price is refused for every group; zero passes only in group "u".
    if (cena < 0 || (cena == 0 && memvar::text("symb_grupy") != "u"))
        return refuse(Value("Pole Cena musi byc` wypel`nione (wie`ksze od zera) !"));
    // An old price of 0 is replaced without a question. Going from 10.00 to 12.50 asks, and a "no"
    // puts 10.00 back in the form and returns false.
    if (cena != old && old != 0) {
        if (!tk::decyzja(
                false, Value("Czy chcesz zmienic` cene` zakupu (koszt wytworzenia) ?"), 0, 0,
                Value::array(Array{Value("Zmiana ceny spowoduje, x`e na wydruku archiwalnych "
                                         "dokumento`w"),
                                   Value("w miejsce nazwy i skro`tu towaru pojawia` sie` znaki "
                                         "zapytania !")}))) {
            memvar::assign("get_cena", Value(old, 13, 2));
            return false;
        }
    }
    return true;
}

// Checks the warehouse in three steps: it must exist in ID_MAGAZ, belong to the selection in
// filt_o_mag, and not hold another card with the same code and price. czy_valid decides whether an
// unknown number opens the chooser or is refused at once.
bool ok_mag(int _wier, int _kol, int ind_, bool czy_valid, bool czy_nowy) {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    scope.declare("filt_mag", Value(""));
    const Value kept_f2 = term::setkey(term::K_F2);
    // F2 has no action while this check runs; the small struct gives the key its earlier block
    // back on every way out.
    term::setkey(term::K_F2, Value());
    struct F2Back {
        Value block;
        ~F2Back() { term::setkey(term::K_F2, block); }
    } f2_back{kept_f2};
    const std::string flt_m_oper = memvar::text("flt_m_oper");
    {
        db::WorkArea& idm = area("id_magaz");
        db::KeepArea keep(&idm, db::KeepArea::kAll);
        db::areas().select_area(idm.number());
        if (!alltrim(flt_m_oper).empty()) {
            // The filter is an expression in text, evaluated per record, so flt_m_oper must stay
            // visible by name while it is active. Warehouse 7 is sought in it as "  7", three
            // characters wide, so it does not match inside " 17".
            memvar::assign("filt_mag", Value("str( id_magaz->magazyn, 3, 0 ) $ flt_m_oper"));
            db::cmfilter(memvar::text("filt_mag"));
        }
        // Declared after the KeepArea, so it is destroyed before it: the filter is cleared first,
        // and only then are the area's earlier order and record restored.
        struct FilterOff {
            ~FilterOff() { db::cmfilter(std::nullopt); }
        } filter_off;
        idm.set_order(1);
        const int mag = static_cast<int>(memvar::num("get_mag"));
        if (!idm.seek(Value(suite::branch_key() + str(mag, 3, 0)))) {
            if (!czy_valid) return false;
            const int chosen = suite::wyb_mag("wybor");
            if (chosen == -1) return false;
            // The chosen number replaces the typed one in the form and on the screen; the tests
            // below read get_mag again and so apply to the choice.
            memvar::assign("get_mag", Value(chosen, 3, 0));
            term::put_text(_wier, _kol, str(chosen, 3, 0), term::pair_attr(38, 3));
        }
    }
    const std::string mag3 = str(memvar::num("get_mag"), 3, 0);
    const std::string filt_o_mag = memvar::text("filt_o_mag", "wszystkie");
    // The default "wszystkie" lets every warehouse through; otherwise the three-character number
    // must occur in the list.
    if (filt_o_mag != "wszystkie" && !contains(mag3, filt_o_mag))
        return refuse(
            Value("Magazyn nr '" + alltrim(mag3) + "' nie byl` wskazany podczas selekcji !"));
    db::WorkArea& w = stock::stan_mag();
    db::areas().select_area(w.number());
    const uint32_t rec = w.recno();
    // Remembered because a record number alone does not restore the end-of-file state; going one
    // past the last record does.
    const bool was_eof = w.eof();
    bool dup = false;
    {
        DeletedHidden hidden;
        w.set_order(stock::kOrderGoodsPriceWh);
        // Code, price and warehouse together make up the whole key here, so the same code in
        // another warehouse is no conflict.
        const bool found = w.seek(Value(card_code_key(memvar::text("get_mater")) +
                                        str(stock::po_den(memvar::num("get_cena")), 13, 2) + mag3));
        dup = found && (czy_nowy || w.recno() != rec);
    }
    w.set_order(ind_);
    if (was_eof)
        w.go_to(w.table().record_count() + 1);
    else
        w.go_to(rec);
    // The refusal waits until order and position are restored, so STAN_MAG is back on its card
    // while the message is shown.
    if (dup)
        return refuse(Value("Skro`t towaru " +
                            std::string(stock::price_history() ? "" : "o podanej cenie ") +
                            "jux` istnieje w magazynie nr " + mag3 + " !"));
    db::areas().select_area(selected);
    return true;
}

bool ok_wal(bool, Value& _waluta, const Value&, bool, Value&) {
    const std::string s = alltrim(_waluta.as_str());
    if (s.size() != 3)
        return refuse(Value::array(Array{Value("Symbol waluty nie mox`e byc` 'pusty' oraz"),
                                         Value("musi sie` skl`adac` z trzech znako`w !")}));
    // These two symbols are accepted without a lookup; any other must pass both currency checks,
    // the second being made only if the first succeeds. They work on a separate value, so _waluta
    // keeps its text.
    if (s == "PLN" || s == "PLZ") return true;
    Value v(s);
    return suite::currency::ok_slo_wal(v, false) && suite::currency::exist_wal(s);
}

bool ok_kod_pas(Value& cKod, bool lNowy, std::string_view _material) {
    db::WorkArea& w = stock::stan_mag();
    const uint32_t rec = w.recno();
    const int un = static_cast<int>(memvar::num("sp_kodp_un", 1));
    // A setting of 1, also the default, turns the uniqueness check off.
    if (un == 1) return true;
    const bool k128 = memvar::log("sp_kod128");
    const std::string typed = rtrim(cKod.as_str());
    if (typed.empty()) return true;
    // Without Code 128, a code whose numeric value is 0, such as "ABC", is accepted here and not
    // looked up.
    if (!k128 && val(typed) == 0) return true;
    // An unusual length brings only a message; the code is still checked for duplicates below.
    if (!k128 && typed.size() != 8 && typed.size() != 13 && typed.size() != 7 && typed.size() != 12)
        tk::kom3(Value("Dl`ugos`c` kodu powinna byc` ro`wna 8, 7, 12 lub 13 znako`w!"));
    const size_t main_width = static_cast<size_t>(stan_mag_width("kodpaskowy"));
    // The comparison with main barcodes is on the full field, so a shorter code needs its trailing
    // blanks. The typed form is kept for the additional codes, whose field is wider.
    const std::string kod = padr(typed, main_width);
    cKod = Value(kod);
    db::SavedAreas saved;
    saved.save("STAN_MAG", kOrderBarcode);
    const bool have_extra = db::_test_open("KODYKRES");
    if (have_extra) saved.save("KODYKRES", 1);
    DeletedHidden hidden;
    // Reads the goods code and warehouse from the record the search stopped on, so it must run
    // before the guards move the table back.
    auto message = [&](const char* first, db::WorkArea& at) {
        return refuse(
            Value::array(Array{Value(first),
                               Value("przypisany do towaru: " + alltrim(ftext(at, "material")) +
                                     " w mag: " + alltrim(str(fnum(at, "magazyn"), 3, 0)))}),
            4);
    };
    // Both tables are sought with the key their barcode tags hold (the whole code, through the
    // collation key), and only records holding the code exactly count: a longer code that
    // begins with this one, or the same letters in another case, is another code. The
    // additional codes are wider than the main one: a Code 128 code longer than the main field
    // is sought whole among them, and no main barcode can hold it.
    // Unique in the branch (3): any other record; unique between goods (2): another goods code.
    const std::string mat = code13(_material);
    if (have_extra) {
        db::WorkArea& k = area("kodykres");
        const std::string extra = barcode_text(k, typed);
        // Starts at the first entry under the key and goes on while the key still matches, since
        // an exact match may stand behind entries that merely share the key.
        for (k.seek(Value(barcode_key(k, typed, false))); under_barcode_key(k, extra, false);
             k.skip(1))
            if (ftext(k, "kodpaskowy") == extra && (un == 3 || ftext(k, "material") != mat))
                return message("Wprowadzany kod istnieje jux` jako kod dodatkowy", k);
    }
    if (typed.size() > main_width) return true;
    for (w.seek(Value(barcode_key(w, kod, true))); under_barcode_key(w, kod, true); w.skip(1)) {
        if (ftext(w, "kodpaskowy") != kod) continue;
        // Under setting 3 an edited card may meet only its own record. Under setting 2, cards with
        // the same goods code may share a barcode, for example one item kept in warehouses 1 and
        // 2.
        if (un == 3 ? lNowy || w.recno() != rec : ftext(w, "material") != mat)
            return message("Wprowadzany kod istnieje jux` jako kod gl`o`wny", w);
    }
    return true;
}

namespace {

const expr::Registrar reg_ok_skrot("OK_SKROT",
                                   [](expr::Args& a) { return Value(ok_skrot(a[0], a[1], a[2])); });
const expr::Registrar reg_ok_nazw_mat("OK_NAZW_MAT",
                                      [](expr::Args& a) { return Value(ok_nazw_mat(a[0])); });
const expr::Registrar reg_ok_cena("OK_CENA", [](expr::Args&) { return Value(ok_cena()); });
const expr::Registrar reg_ok_kod_pas("OK_KOD_PAS", [](expr::Args& a) {
    return Value(ok_kod_pas(a[0], a[1].as_log(), a[2].as_str()));
});

}  // namespace

}  // namespace goods
