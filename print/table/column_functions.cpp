// Column functions of the item table: the unit price of a price kind, the warehouse of the item
// or of its counterpart in a linked document, the stock remarks, the goods' and the item's
// additional data, the unit price per alternative unit, the quantity in the second unit and the
// number of a document's last item; and the pictures the cells are formatted with.
//
// Every routine that moves in POZYCJE or STAN_MAG puts the order and record back, so the
// printer's position on the current item and goods card survives every cell.
#include <cmath>

#include "documents/prices_conversions.h"
#include "goods/adddata/goods_data.h"
#include "goods/adddata/item_data.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/numbers.h"
#include "print/table/table.h"
#include "print/table/table_state.h"

using namespace platform;

namespace print {
namespace table_detail {

// The picture's length and the digits after its dot also fix how the value is rounded in
// e_transfor, so a changed picture changes the printed decimals as well as the width.
std::string price_picture(const TableState& s) {
    return s.czy_spacja ? tk::kPricePicture : "9999999999.99";
}

// Without group spaces the variable pt_wart may replace the plain picture; the spaced form ignores
// it. tax_picture does the same with pt_podat.
std::string value_picture(const TableState& s) {
    return s.czy_spacja ? tk::amount_picture() : memvar::text("pt_wart", "999999999999.99");
}

std::string tax_picture(const TableState& s) {
    return s.czy_spacja ? tk::tax_picture() : memvar::text("pt_podat", "999999999999.99");
}

std::string quantity_picture(const TableState& s) {
    return tk::quantity_picture(s.czy_spacja ? "99 999 999" : "99999999");
}

// Width and decimals come from the picture itself: "9999999999.99" is 13 characters with the dot
// at index 10, which gives 13 - 10 - 1 = 2 decimals. A picture without a dot gives none.
std::string e_transfor(double v, const std::string& picture) {
    int decimals = 0;
    const auto dot = picture.find('.');
    if (dot != std::string::npos) decimals = static_cast<int>(picture.size() - dot - 1);
    return transform(Value(v, static_cast<int>(picture.size()), decimals), picture);
}

std::string number_cell(const TableState&, double v, const std::string& picture, int column) {
    return sprawdz(e_transfor(v, picture), column);
}

namespace {

// Guards the column functions that need the table: outside a running item table they stop with an
// error bearing the routine's name instead of following a null pointer.
TableState& state(const char* routine) {
    TableState* s = current();
    if (!s) throw RuntimeError(routine, "no item table is being printed");
    return *s;
}

std::string branch_key() {
    return suite::przeds() + suite::zaklad();
}

// The number held as text in a form field "nr_pola" + column; "" when the form has no such
// field.
std::string datum_number(db::WorkArea* w, int column) {
    const std::string name = "nr_pola" + std::to_string(column);
    if (!w || w->eof() || !db::has_field(*w, name)) return {};
    const Value v = db::field_value(*w, name);
    // A numeric zero counts as no number, so the cell stays empty. Other numbers come back padded
    // to ten characters, which the callers undo with val().
    if (v.is_num()) return v.num() == 0 ? std::string() : str(v.num(), 10, 0);
    return alltrim(v.as_str());
}

// The picture of a numeric datum of a length and decimals.
std::string datum_picture(bool spaced, int length, int decimals) {
    // The length covers the point and the decimals: length 10 with 2 decimals leaves 7 digits.
    int digits = decimals > 0 ? length - decimals - 1 : length;
    if (digits < 1) digits = 1;
    std::string p;
    if (spaced) {
        int left = digits;
        // Stopping at three or fewer leaves a leading group that is never empty: 7 digits give "9
        // 999 999", 6 give "999 999". The spaces come on top of the datum's length, so the picture
        // can be longer than it.
        while (left > 3) {
            p = (p.empty() ? "999" : "999 " + p);
            left -= 3;
        }
        p = p.empty() ? replicate("9", left) : replicate("9", left) + " " + p;
    } else {
        p = replicate("9", digits);
    }
    if (decimals > 0) p += "." + replicate("9", decimals);
    return p;
}

// Brings a datum of whatever type to cell text. Dates become text first, numbers go through
// number_cell even when cala is set, and a value of another type prints as empty text. With cala,
// text is returned trimmed but not fitted to the column, so the caller must cope with its length.
std::string fit_datum(TableState& s, const Value& datum, const Value& len, const Value& dec,
                      int column, bool cala) {
    Value d = datum;
    if (d.is_date()) d = Value(dtoc(d.date()));
    if (d.is_num()) {
        const std::string pic = datum_picture(s.czy_spacja, static_cast<int>(len.as_num(10)),
                                              static_cast<int>(dec.as_num(0)));
        return number_cell(s, d.num(), pic, column);
    }
    const std::string t = d.is_char() ? d.str() : std::string();
    if (cala) return alltrim(t);
    const int w = s.width(column);
    // Only 'l' and 'p' are told apart; another alignment code centres the text.
    const char a = s.cols[static_cast<size_t>(column)].align;
    if (a == 'l') return rownaj_l(t, w);
    if (a == 'p') return rownaj(alltrim(t), w);
    return centr(alltrim(t), w);
}

// The datum of a dictionary unit for the goods card and its unit code padded to the goods'
// unit; false when the datum is not text.
bool unit_datum(const Value& number, const std::string& jm, std::string& code) {
    Value c, len, dec;
    const Value datum = goods::matdoddane(number, Value(), Value(), Value(), c, len, dec);
    // On failure code is left as it was, and the callers then skip the conversion.
    if (!datum.is_char()) return false;
    code = padl(alltrim(c.as_str()), static_cast<int>(jm.size()));
    return true;
}

}  // namespace

}  // namespace table_detail

using namespace table_detail;

double _den(double kwota, const Value&) {
    return e_round(kwota, 2);
}

// For "sprzedaz" the price comes from the item's own fields: "n" and "b" read cena_sp, other kinds
// cena_pobon, or their currency twins. "n" and "x" give net, the rest gross, so "z" has its
// special meaning only outside "sprzedaz". Currency has no effect there either.
double oh_te_ceny(const Value& kind, const Value& rounding, const Value& printout_price_kind,
                  const Value& currency) {
    TableState& s = state("OH_TE_CENY");
    const std::string k = kind.as_str();
    const bool cur = currency.as_log(false);
    double result = 0;
    if (printout_price_kind.as_str() == "sprzedaz") {
        const char* before = cur ? "wcena_sp" : "cena_sp";
        const char* after = cur ? "wcena_pobo" : "cena_pobon";
        const std::string vat_symbol = text(s.poz, "vat_symbol");
        if (k == "n" || k == "x") {
            const double base = number(s.poz, k == "n" ? before : after);
            // With czy_vat the stored price is net and is returned untouched; otherwise it is
            // gross and the tax in it is taken off, using a rate applied to the gross amount.
            result = s.czy_vat
                         ? base
                         : base - e_round(base * documents::stbr_by_setting(vat_symbol) / 100, 2);
        } else {
            const double base = number(s.poz, k == "b" ? before : after);
            // The tax alone is rounded here: a net 100.00 at 23 percent gives 100.00 + 23.00 =
            // 123.00. Further decimals of the base survive unless rounding is asked for.
            result = s.czy_vat
                         ? base + e_round(base * suite::getprocptu(Value(vat_symbol)) / 100, 2)
                         : base;
        }
    } else if (k == "z") {
        result = number(s.poz, "cena");
    } else {
        const bool sp_ktora = memvar::log("sp_ktora");
        // sp_ktora decides who says whether the price is gross: the document header or the goods
        // card.
        const bool gross =
            sp_ktora ? value(s.nagl, "od_brutta").as_log() : value(s.mag, "czy_brut").as_log();
        result = documents::csp_obl(documents::csp_zbaz(), kind, Value(false), Value(gross));
    }
    if (rounding.as_log(false)) result = e_round(result, 2);
    return result;
}

// The current item's own warehouse is the answer whenever the link is blank or the linked item is
// not found.
double daj_nr_mag(const std::string& linked_reference, const Value& item_number) {
    TableState& s = state("DAJ_NR_MAG");
    double result = number(s.poz, "magazyn");
    if (alltrim(linked_reference).empty() || !s.poz) return result;
    db::KeepArea keep(s.poz, db::KeepArea::kOrderRecord);
    s.poz->set_order(1);
    // The key holds the item number right-aligned in five characters, so 7 becomes "    7". A
    // number given as text is used as it stands and must already have that form.
    const std::string nr =
        item_number.is_num() ? str(item_number.num(), 5, 0) : item_number.as_str();
    if (s.poz->seek(Value(branch_key() + linked_reference + nr)))
        result = db::field_num(*s.poz, "magazyn");
    return result;
}

std::string uwagi_mag(bool sale_prices) {
    TableState& s = state("UWAGI_MAG");
    std::string result = text(s.mag, "uwagi");
    if (sale_prices || memvar::log("sp_ceny") || !s.mag) return result;
    db::KeepArea keep(s.mag, db::KeepArea::kOrderRecord);
    s.mag->set_order(2);
    // The widths must match the index key: price 12.5 becomes "12.50" padded to 13 characters and
    // warehouse 3 becomes "  3". If no card matches, the current card's remarks stay.
    const std::string key = branch_key() + "0 " + text(s.poz, "material") +
                            str(number(s.poz, "cena"), 13, 2) + str(number(s.poz, "magazyn"), 3, 0);
    if (s.mag->seek(Value(text::_pl(key)))) result = db::field_text(*s.mag, "uwagi");
    return result;
}

std::string drdoddana(int column) {
    TableState& s = state("DRDODDANA");
    const std::string nr = datum_number(s.fakt, column);
    // An empty datum still goes through fit_datum, so the blank cell follows the column's width
    // and alignment.
    if (nr.empty()) return fit_datum(s, Value(""), Value(), Value(), column, false);
    Value code, len, dec;
    const Value d = goods::matdoddane(Value(val(nr)), Value(), Value(), Value(), code, len, dec);
    return fit_datum(s, d, len, dec, column, false);
}

std::string drpdoddan(int column, bool cala) {
    TableState& s = state("DRPDODDAN");
    const std::string nr = datum_number(s.fa1, column);
    if (nr.empty()) return fit_datum(s, Value(""), Value(), Value(), column, cala);
    Value code, len, dec;
    const Value d = goods::pozdoddane(Value(val(nr)), Value(), Value(), code, len, dec);
    return fit_datum(s, d, len, dec, column, cala);
}

std::string drcenajedn(int n) {
    TableState& s = state("DRCENAJEDN");
    const std::string jm = text(s.mag, "jm");
    std::string code;
    double price = 0;
    if (unit_datum(memvar::value("sp_jmjedn" + std::to_string(n)), jm, code)) {
        const double factor = goods::daj_przelicznik(Value(jm), Value(code));
        // No known conversion between the units: no unit price (a blank cell).
        if (factor != 0) price = number(s.poz, "cena_sp") / factor;
    }
    // Rounding precedes the zero test, so a price such as 0.004 leaves a blank cell rather than
    // 0.00.
    price = e_round(price, 2);
    if (price == 0) return space(s.width(32 + n));
    return number_cell(s, price, price_picture(s), 32 + n);
}

std::string drilojm2() {
    TableState& s = state("DRILOJM2");
    const std::string jm = text(s.mag, "jm");
    std::string code;
    double q = 0;
    if (unit_datum(memvar::value("sp_jm2mag"), jm, code)) {
        // The units are passed in the opposite order to drcenajedn, and the quantity is divided by
        // the factor. With no known conversion the quantity stays 0 and is printed as a number,
        // not left blank.
        const double factor = goods::daj_przelicznik(Value(code), Value(jm));
        if (factor != 0) q = number(s.poz, "ilosc") / factor;
        // A quantity of 2.3 prints from 2 under setting 2, 2 under 3 and 3 under 4; other settings
        // keep the fraction.
        switch (static_cast<int>(memvar::num("sp_cutjm2", 0))) {
            case 2:
                q = e_round(q, 0);
                break;
            case 3:
                q = e_int(q);
                break;
            case 4:
                // Adds one only for a positive remainder, so 2.0 stays 2.
                q = e_int(q) + (std::fmod(q, 1.0) > 0 ? 1 : 0);
                break;
            default:
                break;
        }
    }
    return number_cell(s, q, quantity_picture(s), 36);
}

// Returns the last line's number, not a count of lines, so gaps in the numbering are included. It
// gives 0 when POZYCJE is not open or the document has no lines, and needs no running table.
int ile_poz(const std::string& odnosnik) {
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p) return 0;
    db::KeepArea keep(p);
    db::areas().select_area(p->number());
    p->set_order(1);
    // The key stops before the item number and the last match is asked for; the first match would
    // give the lowest number instead.
    if (!p->seek(Value(branch_key() + odnosnik), false, true)) return 0;
    return static_cast<int>(val(db::field_text(*p, "nr_poz")));
}

}  // namespace print
