// ZMIEN_SP: the small form of a receipt in which the operator sets the goods item's new sale
// prices (typed, or proposed from the purchase price and a margin), the margins, the notes and,
// with the right "0413", the minimum sale price and its coefficient. It edits its caller's
// variables and writes no table; on Esc the prices come back as passed and the margins stay.
//
// Layout: the window spans columns 4 to 75; with sale prices shown its bottom row is 20 and
// its top row follows from the sections shown (margins, minimum price); without them the form
// shows the purchase price and the notes only.
#include <algorithm>
#include <array>

#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/suite/amounts.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"

using namespace platform;

namespace stock {
namespace {

using detail::Rec;

// One colour set serves the whole form: the colour guard, the window frame and the two attributes
// taken from it for captions and values.
constexpr int kSet = 38;
constexpr int kLeft = 4;
constexpr int kRight = 75;
constexpr const char* kPricePicture = "9 999 999 999.99";
constexpr const char* kPercentPicture = "999.99";

// The check of the minimum price's coefficient: a negative one is refused with a message;
// otherwise the minimum price is computed again and shown at its field.
bool ok_wspcmin(double wspcmin, Value& cmin, const tk::GetPtr& cmin_field) {
    if (wspcmin < 0) {
        tk::kom3(Value::array({Value("Wspo`l`czynnik wyliczania ceny minimalnej niemox`e byc`"),
                               Value("mniejszy od ZERA!")}),
                 0, 0, 4);
        return false;
    }
    // The old minimum price goes into obl_cmin as a variable and the new one comes back in it. The
    // gross flag is read again from the record STAN_MAG stands on.
    double c = cmin.as_num();
    goods::above::obl_cmin(c, Rec(stan_mag()).log("czy_brut"), wspcmin);
    cmin = Value(c);
    if (cmin_field) cmin_field->update_buffer();
    return true;
}

}  // namespace

// Gives a sale price from the purchase price and a percentage margin. The proposal on opening and
// every accepted margin go through here, so both follow the same rules. The gross flag and the VAT
// symbol come from the record STAN_MAG stands on.
double cena_z_marza(double _cen, double _mar) {
    Rec r(stan_mag());
    double c = stanmag_cena(_cen);
    // For goods priced gross, VAT is added to the purchase price before the margin: 100.00 at a
    // rate of 23 becomes 123.00, and the margin is counted from that.
    if (r.log("czy_brut")) c += e_round(c * suite::getprocptu(r.get("vat_symbol")) / 100, 2);
    double p;
    if (memvar::num("sp_marza") == 1) {
        // With sp_marza equal to 1 the margin is a share of the sale price: cost 100 and margin 20
        // give 100 + 100 * 20 / 80 = 125. A margin of exactly 100 would divide by zero, so the
        // divisor is then 1.
        const double d = _mar == 100 ? 1 : 100 - _mar;
        p = c + c * _mar / d;
    } else {
        // Otherwise the margin is a markup on the cost: the same 100 and 20 give 120.
        p = c + c * _mar / 100;
    }
    return suite::licz_zaokr(p, memvar::num("sp_z_cen"));
}

// Appends the document's name, number and date to the notes field being edited. In another field,
// or with no field active, it does nothing and still returns true.
bool data_do_uwag() {
    tk::GetPtr g = tk::getactive();
    if (!g || upper_ascii(g->name()) != "UW") return true;
    const std::string current = rtrim(g->var_get().as_str());
    std::string ins;
    // Each part is taken only if its variable exists with the expected type, so the function also
    // works where the caller has set just some of them, or none; then today's date stands in.
    if (memvar::type_of("_dokument") == 'C') ins += memvar::text("_dokument") + " ";
    if (memvar::type_of("text_dowodu") == 'C') ins += alltrim(memvar::text("text_dowodu")) + " ";
    if (memvar::type_of("_data_dok") == 'D') ins += dtoc(memvar::get("_data_dok").date()) + " ";
    if (ins.empty()) ins = dtoc(today());
    const int width = Rec(stan_mag()).width("uwagi");
    // The text goes in whole or not at all: with a width of 30, notes of 12 characters and an
    // insertion of 19 stay as they were. The result is padded to the full width of the register's
    // notes field.
    if (static_cast<int>(current.size() + ins.size()) <= width) {
        g->var_put(Value(padr(current + ins, width)));
        g->update_buffer();
    }
    return true;
}

// STAN_MAG must stand on the goods item's record throughout, since the gross flag, VAT symbol and
// notes width are read from it, partly while the fields are being edited. The result is true after
// Esc as well, so it doesn't tell the caller whether the form was accepted.
bool zmien_sp(Value& c1, Value& c2, Value& c3, Value& uw, Value& m1, Value& m2, Value& m3,
              double _cena, const Value& PokazCeny, Value& cmin, Value& wspcmin) {
    std::array<Value*, 3> c{&c1, &c2, &c3};
    std::array<Value*, 3> m{&m1, &m2, &m3};
    const double sp_c[3] = {memvar::num("sp_c1"), memvar::num("sp_c2"), memvar::num("sp_c3")};
    const bool czy_marza = sp_c[0] != 0 || sp_c[1] != 0 || sp_c[2] != 0;
    tk::ColourSetGuard colours{Value(kSet)};
    std::array<double, 3> old_c{};
    std::array<Value, 3> marz;
    for (int i = 0; i < 3; ++i) {
        // The price fields and the margin checks write straight into the caller's prices, so the
        // values passed in are kept here for Esc and for the row of current prices.
        old_c[i] = c[i]->as_num();
        const double mi = m[i]->as_num();
        // A margin of 0 counts as not set and takes the default from sp_c1 to sp_c3. The editing
        // works on this copy, which reaches the caller only when the form is accepted.
        marz[i] = Value(mi == 0 ? sp_c[i] : mi);
    }
    const bool ed_cmin =
        suite::spr_upraw("0413", "f", "Edycja cen sprzedax`y w trakcie operacji przychodu");
    // Only a logical false hides the sale prices; a value of another type shows them.
    const bool show = !PokazCeny.is_log() || PokazCeny.log();
    Rec card(stan_mag());
    const bool brutto = card.log("czy_brut");
    const bool margins = show && czy_marza;
    const bool min_rows = show && ed_cmin;

    // The heights must match the rows written below. With margins and the minimum price, top is 15
    // - 5 - 2 = 8 and bottom 8 + 10 + 2 = 20; the last fields then stand on row 11 of the window,
    // just above the frame.
    int top = 15 - (czy_marza ? 5 : 0) - (min_rows ? 2 : 0);
    int bottom = !show ? top + 4 : top + (czy_marza ? 10 : 5) + (ed_cmin ? 2 : 0);
    tk::WindowGuard win(tk::_rozwin(-2, top, kLeft, bottom, kRight, "Wprowadz` dane", Value(kSet)));
    const uint8_t norm = term::pair_attr(kSet, 1);
    const uint8_t bold = term::pair_attr(kSet, 2);
    auto say = [&](int row, int col, std::string_view text) {
        term::put_text(top + row, kLeft + col, tk::screen_form(text), norm);
    };
    auto price_text = [&](double v) { return transform(Value(v), kPricePicture); };
    // A price is 16 characters wide and starts 3 columns after its label, so the first covers
    // columns 5 to 20, clear of the label at 25, and the last ends at 66, inside the frame. A
    // wider picture needs new columns.
    const int cols[3] = {2, 25, 48};
    const char* labels[3] = {"1.", "2.", "3."};
    const std::string gross_head = brutto ? " BRUTTO:" : ":";

    tk::GetList fields;
    // Declared before the margin fields because their checks refer to these by reference; the
    // entries are filled further down, before the form is read.
    std::array<tk::GetPtr, 3> price_fields;
    tk::GetPtr cmin_field;
    int nowy_x = 2;
    if (!show || margins) {
        say(nowy_x, 2, "Cena zakupu: ");
        term::put_text(top + nowy_x, kLeft + 15, price_text(stanmag_cena(_cena)), bold);
        ++nowy_x;
    }
    if (margins) {
        say(nowy_x++, 2,
            std::string("Aktualne ceny sprzedax`y ") + (brutto ? "BRUTTO " : "") + "w magazynie:");
        for (int i = 0; i < 3; ++i) {
            say(nowy_x, cols[i], labels[i]);
            term::put_text(top + nowy_x, kLeft + cols[i] + 3, price_text(old_c[i]), bold);
        }
        ++nowy_x;
        say(nowy_x++, 2, "Marx`e:");
        for (int i = 0; i < 3; ++i) {
            say(nowy_x, cols[i], labels[i]);
            auto g = tk::Get::ref(top + nowy_x, kLeft + cols[i] + 3, marz[i],
                                  "marz" + std::to_string(i + 1), kPercentPicture);
            // The index is captured by value, as the loop variable is gone when the check runs. An
            // accepted margin replaces the new price beside it, including one typed by hand; a
            // negative margin is refused.
            g->valid([&, i](tk::Get& f) {
                const double mar = f.var_get().as_num();
                if (mar < 0) return false;
                *c[i] = Value(cena_z_marza(_cena, mar));
                if (price_fields[i]) price_fields[i]->update_buffer();
                return true;
            });
            fields.push_back(g);
        }
        ++nowy_x;
        say(nowy_x++, 2, "Nowe ceny sprzedax`y" + gross_head);
        // The form proposes the new prices from the purchase price and the margins.
        for (int i = 0; i < 3; ++i) *c[i] = Value(cena_z_marza(_cena, marz[i].as_num()));
    } else if (show) {
        say(nowy_x++, 2, "Ceny sprzedax`y" + gross_head);
    }
    if (show) {
        for (int i = 0; i < 3; ++i) {
            say(nowy_x, cols[i], labels[i]);
            auto g = tk::Get::ref(top + nowy_x, kLeft + cols[i] + 3, *c[i],
                                  "c" + std::to_string(i + 1), kPricePicture);
            // Zero is accepted as a price, a negative one is not.
            g->valid([](tk::Get& f) { return f.var_get().as_num() >= 0; });
            price_fields[i] = g;
            fields.push_back(g);
        }
        ++nowy_x;
    }
    say(nowy_x, 2, "Uwagi:");
    fields.push_back(tk::Get::ref(top + nowy_x, kLeft + 9, uw, "uw"));
    ++nowy_x;
    if (min_rows) {
        say(nowy_x++, 2, "Cena minimalna:");
        say(nowy_x, 2, "Wsp. proc.:");
        say(nowy_x, 22, "Cena minimalna:");
        auto coef = tk::Get::ref(top + nowy_x, kLeft + 14, wspcmin, "wspcmin", kPercentPicture);
        cmin_field = tk::Get::ref(top + nowy_x, kLeft + 38, cmin, "cmin", kPricePicture);
        // The check holds cmin_field by reference, so that field is created first and both stay
        // alive until the reading ends.
        coef->valid([&](tk::Get& f) { return ok_wspcmin(f.var_get().as_num(), cmin, cmin_field); });
        cmin_field->valid([](tk::Get& f) { return f.var_get().as_num() >= 0; });
        fields.push_back(coef);
        fields.push_back(cmin_field);
    } else {
        // Without the right the minimum price follows the coefficient as it is.
        double v = cmin.as_num();
        // This branch also runs for an operator with the right when the sale prices are hidden, as
        // the minimum price has no rows then.
        goods::above::obl_cmin(v, brutto, wspcmin.as_num());
        cmin = Value(v);
    }

    {
        // F2 is bound to the notes insertion only while the form is read. The guard puts the
        // previous block back at the end of this scope, also when an exception leaves it.
        const Value kept_f2 = term::setkey(term::K_F2);
        term::setkey(term::K_F2,
                     term::make_block([](std::span<Value>) { return Value(data_do_uwag()); }));
        struct F2Back {
            Value block;
            ~F2Back() { term::setkey(term::K_F2, block); }
        } f2_back{kept_f2};
        tk::StatlineGuard help("F2-Wstawienie daty i symb. dok.,Enter/Ctrl_W-Zapis,Esc-Rezygnacja");
        tk::myread(fields, Value(), {term::K_F2});
    }
    // Any last key other than Esc accepts the form. Margins that began at 0 then return as the
    // defaults, even if the operator changed nothing.
    if (term::lastkey() != term::K_ESC) {
        for (int i = 0; i < 3; ++i) *m[i] = marz[i];
    } else {
        for (int i = 0; i < 3; ++i) *c[i] = Value(old_c[i]);
    }
    term::clear_keyboard();
    win.close();
    term::clear_keyboard();
    return true;
}

namespace {

// Lets expressions call the insertion by name; arguments are ignored, and the active field decides
// what happens, as with F2.
const expr::Registrar reg_data_do_uwag("DATA_DO_UWAG",
                                       [](expr::Args&) { return Value(data_do_uwag()); });

}  // namespace

}  // namespace stock
