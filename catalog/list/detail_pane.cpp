// The goods information pane under the goods list, the goods card and the stock windows
// (WYPISZ_OKNO): the labels, the values of the STAN_MAG card the table stands on, or blank
// values, at fixed places of the rows _DefRows - 13 to _DefRows - 5. It reads the current
// record only and writes nothing; the caller opens the window first. A whole drawing is one
// buffered screen update, and the colour set in force comes back.
#include "catalog/catalog.h"
#include "documents/documents.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/classification.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/numbers.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

namespace {

// Draws the pane in three modes that share one fixed grid of rows and columns. wypisz_okno sets
// the colours and the screen buffering, then hands over to labels(), values() or blanks(), which
// write through at() and at_pict() at rows counted up from def_rows(). A caller draws the labels
// once, then values or blanks over the same places as the current card changes. A field that moves
// or changes width has to be altered in all three routines, since nothing else ties their
// positions together.
int def_rows() {
    const Value* v = memvar::find("_DefRows");
    // Without a numeric _DefRows the height comes from the screen: a last row of 24 gives 25, so
    // relative row -13 lands on row 12.
    return v && v->is_num() ? static_cast<int>(v->num()) : term::maxrow() + 1;
}

// Writes at a row counted from _DefRows and an absolute column.
void at(int rel_row, int col, std::string_view text, std::string_view colour = {}) {
    term::devpos(def_rows() + rel_row, col);
    term::devout(text, colour);
}
void at_pict(int rel_row, int col, const Value& v, std::string_view picture,
             std::string_view colour = {}) {
    term::devpos(def_rows() + rel_row, col);
    term::devoutpict(v, picture, colour);
}

// The label names the form the card does not store, so gross prices get NETTO. The space after
// NETTO keeps both labels ten characters wide: one overwrites the other fully, and from column 4
// they end just before the price at column 14.
std::string price_label(bool brutto) {
    return std::string(brutto ? "NETTO " : "BRUTTO") + "  1:";
}

void labels() {
    const bool stv2 = memvar::log("sp_stv2");
    at(-13, 4, text::_p("Skro`t:"));
    at(-13, 30, "Nazwa:");
    at(-12, 4, "VAT:");
    if (stv2) at(-12, 19, ",");
    // A second VAT rate pushes this label three columns right; values() and blanks() shift its
    // answer alike, from 46 to 49.
    at(-12, stv2 ? 31 : 28, "Czy cena BRUTTO ?");
    at(-12, 53, platform::suite::classified_by_pkwiu() ? "PKWiU" : "SWW");
    at(-11, 4, text::_p("Ilos`c`:"));
    at(-11, 27, memvar::log("sp_ceny") ? "Cena zak.:" : "Cena min.:");
    at(-11, 55, "Mag: ");
    at(-11, 64, text::_p("Ryczal`t:"));
    at(-10, 4, "Minimum:");
    at(-10, 30, "Uwagi:");
    at(-9, 4, "Cena sp.1:");
    at(-9, 32, "2: ");
    at(-9, 53, "3:  ");
    db::WorkArea& w = stock::stan_mag();
    // At end of file no field is read and the label falls back to BRUTTO; values() writes it again
    // for the card it shows.
    at(-8, 4, price_label(!w.eof() && db::field_value(w, "czy_brut").as_log()));
    at(-8, 32, "2: ");
    at(-8, 53, "3:  ");
    at(-7, 4, "J.m.   ");
    at(-7, 21, "Narzut:");
    at(-7, 36, "Waluta:");
    at(-7, 50, "Kod paskowy:");
    at(-6, 4, "PLU: ");
    at(-6, 31, "N.fis: ");
    at(-5, 4, text::_p("Numer fiskalnej ceny sprzedax`y: "));
    at(-5, 41, text::_p("Numer dzial`u fiskalnego: "));
    at(-5, 69, "GTU: ");
}

// With shown false, asterisks replace the quantity, the prices and the markup, covering whatever
// an earlier card left there.
void values(bool shown, bool minus_rez) {
    db::WorkArea& w = stock::stan_mag();
    const bool stv2 = memvar::log("sp_stv2");
    const bool pkwiu = platform::suite::classified_by_pkwiu();
    const bool ceny = memvar::log("sp_ceny");
    const bool rez_min = memvar::log("ps_rez_min");
    const auto f = [&w](const char* name) { return db::field_value(w, name); };
    const bool brutto = f("czy_brut").as_log();
    // Without ps_rez_min the frame gets 20 blanks, the length of the caption, so a caption drawn
    // earlier is wiped.
    if (minus_rez && alltrim(f("skladniki").as_str()).empty()) {
        tk::frame_top_text(0, 59,
                           rez_min ? text::_p("(Ilos`c` - rezerwacja)") : std::string(20, ' '),
                           term::k_set_kolor(0, Value(32), 11), 0, term::maxcol());
    }
    const std::string bold = term::k_bold();
    at(-13, 11, transform(f("material"), memvar::text("sp_pict")), bold);
    at(-13, 37, f("nazwa_mat").as_str(), bold);
    at(-12, 9, suite::getopsptu(f("vat_symbol")), bold);
    if (stv2) at(-12, 20, suite::getopsptu(f("vat_symb_2")), bold);
    at(-12, stv2 ? 49 : 46, brutto ? "Tak" : "Nie", bold);
    if (pkwiu)
        at(-12, 59, f("pkwiu").as_str(), bold);
    else
        at(-12, 57, f("sww").as_str(), bold);
    double qty = f("ilosc").as_num();
    // With ilosc 100, zdjety 10 and rezerwacja 20, the pane shows 70 when sp_ceny is off and
    // ps_rez_min on, but 80 when both are on. The result is not held at zero.
    if (!ceny) qty -= f("zdjety").as_num();
    if (rez_min) qty -= f("rezerwacja").as_num();
    if (shown)
        at_pict(-11, 11, Value(qty), tk::quantity_picture_in(15), bold);
    else
        at(-11, 11, std::string(15, '*'), bold);
    // The same sp_ceny flag picks the label in labels(), so the two choices must stay in step.
    if (shown)
        at_pict(-11, 38, Value(ceny ? stock::stanmag_cena() : f("csp_min").as_num()),
                tk::kPricePicture, bold);
    else
        at(-11, 38, std::string(16, '*'), bold);
    at_pict(-11, 59, f("magazyn"), "999", bold);
    at_pict(-11, 73, documents::ry_staw1(f("ryczalt").as_num(), 0), "99.9", bold);
    at_pict(-10, 13, f("minimum"), tk::quantity_picture_in(15), bold);
    // Padding to 40 columns lets a short remark cover a longer one from the card before.
    at(-10, 37, padr(text::_p(f("uwagi").as_str()), 40), bold);
    const char* price_fields[3] = {"cena1", "cena2", "cena3"};
    const int price_cols[3] = {14, 35, 57};
    double converted[3];
    for (int i = 0; i < 3; ++i) {
        const double c = f(price_fields[i]).as_num();
        // A gross card asks for the "n" form and a net card for "b"; the last argument tells which
        // form the stored price has.
        converted[i] = documents::csp_obl(c, Value(brutto ? "n" : "b"), Value(true), Value(brutto));
        if (shown)
            at_pict(-9, price_cols[i], Value(c), tk::kPricePicture, bold);
        else
            at(-9, price_cols[i], std::string(16, '*'), bold);
    }
    // Cards differ in czy_brut, so the label drawn by labels() may not fit this one.
    at(-8, 4, price_label(brutto), term::k_norm(Value(0), Value(38)));
    for (int i = 0; i < 3; ++i) {
        if (shown)
            at_pict(-8, price_cols[i], Value(converted[i]), tk::kPricePicture, bold);
        else
            at(-8, price_cols[i], std::string(16, '*'), bold);
    }
    at(-7, 9, suite::jm_nazwa(f("jm")), bold);
    if (shown)
        at_pict(-7, 29, f("narzut"), "999.99", bold);
    else
        at(-7, 29, std::string(6, '*'), bold);
    const std::string waluta = f("waluta").as_str();
    at_pict(-7, 44, Value(alltrim(waluta).empty() ? std::string("PLN") : waluta), "!!!", bold);
    at_pict(-7, 63, f("kodpaskowy"), std::string(13, memvar::log("sp_kod128") ? 'X' : '9'), bold);
    at(-6, 9, f("plu").as_str(), bold);
    at(-6, 38, f("nazwa_fis").as_str(), bold);
    const std::string fisk = f("cenaspfisk").as_str();
    // A blank price number is shown as 1.
    at(-5, 36, alltrim(fisk).empty() ? std::string("1") : fisk, bold);
    at(-5, 65, f("dzial").as_str(), bold);
    at(-5, 74, f("oz_tow_gtu").as_str(), bold);
}

// Takes only field widths from the table, not contents, so it suits an empty list. Numbers are
// drawn as zero through the pictures values() uses, which also covers its asterisks.
void blanks() {
    db::WorkArea& w = stock::stan_mag();
    const bool stv2 = memvar::log("sp_stv2");
    const auto width = [&w](const char* name) { return db::field_width(w, name); };
    const std::string bold = term::k_bold();
    const auto sp = [](int n) { return std::string(static_cast<size_t>(n), ' '); };
    // The code is drawn through sp_pict, so the picture's length, not the field's, is what must be
    // cleared.
    at(-13, 11, sp(static_cast<int>(memvar::text("sp_pict").size())), bold);
    at(-13, 37, sp(width("nazwa_mat")), bold);
    at(-12, 9, sp(10), bold);
    if (stv2) {
        at(-12, 20, sp(10), bold);
        at(-12, 49, sp(3), bold);
    } else {
        at(-12, 46, sp(3), bold);
    }
    if (platform::suite::classified_by_pkwiu())
        at(-12, 59, sp(18), bold);
    else
        at(-12, 57, sp(20), bold);
    at_pict(-11, 11, Value(0), tk::quantity_picture_in(15), bold);
    at_pict(-11, 38, Value(0), tk::kPricePicture, bold);
    at_pict(-11, 59, Value(0), "999", bold);
    at(-11, 73, sp(5), bold);
    at_pict(-10, 13, Value(0), tk::quantity_picture_in(15), bold);
    at(-10, 37, sp(width("uwagi")), bold);
    for (int row : {-9, -8})
        for (int col : {14, 35, 57}) at_pict(row, col, Value(0), tk::kPricePicture, bold);
    at(-7, 9, sp(10), bold);
    at_pict(-7, 29, Value(0), "999.99", bold);
    at(-7, 44, sp(5), bold);
    at(-7, 63, sp(13), bold);
    at(-6, 9, sp(width("plu")), bold);
    at(-6, 38, sp(width("nazwa_fis")), bold);
    at(-5, 36, sp(1), bold);
    at(-5, 65, sp(width("dzial")), bold);
    at(-5, 74, sp(width("oz_tow_gtu")), bold);
}

}  // namespace

void wypisz_okno(int mode, const Value& display, const Value& reservation_label) {
    // An unknown mode leaves before the colours or the buffering are touched, so there is nothing
    // to restore.
    if (mode < 1 || mode > 3) return;
    const Value old_kol = term::k_set_zestaw(Value(38));
    // Only a logical false masks the figures; a value of another type, such as an omitted
    // argument, counts as true. The reservation caption follows the same rule.
    const bool shown = display.is_log() ? display.log() : true;
    const bool minus_rez = reservation_label.is_log() ? reservation_label.log() : true;
    term::dispbegin();
    try {
        if (mode == 1)
            labels();
        else if (mode == 2)
            values(shown, minus_rez);
        else
            blanks();
    } catch (...) {
        // dispbegin() needs its dispend() even when a field read throws, or the screen would stay
        // buffered; the colour set goes back before the error travels on.
        term::dispend();
        term::k_set_zestaw(old_kol);
        throw;
    }
    term::dispend();
    term::k_set_zestaw(old_kol);
}

const expr::Registrar reg_wypisz_okno("WYPISZ_OKNO", [](expr::Args& a) {
    // The cast drops a fraction, so 2.9 draws as mode 2.
    wypisz_okno(static_cast<int>(a[0].as_num()), a[1], a[2]);
    return Value();
});

}  // namespace goods
