// The item table's column dictionary: what each of the 53 columns shows and how its cell is
// computed for the current item (POZYCJE) and goods card (STAN_MAG). The value routine of every
// column is chosen once per table from the printout's context (price kind, denomination year,
// correction kind, stocktaking); each returns the cell text fitted to its column.
//
// Price modes: S sale prices from 1995 on; D sale prices before (amounts rounded to 2 decimals
// before printing); P any other price kind (purchase valuation, corrections, stocktaking).
#include <cmath>

#include "goods/groups/groups.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "print/table/table.h"
#include "print/table/table_state.h"
#include "sales/sales.h"
#include "stock/stock.h"

using namespace platform;

namespace print::table_detail {

namespace {

// Chosen once per table in build_value_routines: S and D need s.sale(), P takes every other table.
// With a 1995 data_wst a sale gets S, with a 1994 one D.
enum class Mode { S, D, P };

// A date that split_date rejects gives year 0, which the test against 1994 sends to Mode::D.
int year_of(Date d) {
    int y = 0, m = 0, day = 0;
    if (!split_date(d, y, m, day)) return 0;
    return y;
}

// A text cell by the column's alignment letter; `keep_blanks` passes the value untrimmed to the
// left form, `suite_centre` centres through the suite's routine (else the runtime's padding).
std::string text_cell(const TableState& s, int column, const std::string& v, bool keep_blanks,
                      bool suite_centre) {
    // Column numbers start at 1 and slot 0 stays unused, so the caller must pass a number from 1
    // to rozm.
    const Column& c = s.cols[static_cast<size_t>(column)];
    switch (c.align) {
        case 'l':
            return rownaj_l(keep_blanks ? v : alltrim(v), c.width);
        case 'p':
            return rownaj(alltrim(v), c.width);
        // Any letter other than l and p centres, a blank one included.
        default:
            return suite_centre ? centr(alltrim(v), c.width) : padc(alltrim(v), c.width);
    }
}

// The letter Z in odl_vat overrides the VAT symbol and gives 0. add_item works out its rate by the
// same rule for the totals, so change the two together or the column and its sum part ways.
double rate_of_item(const TableState& s) {
    if (text(s.poz, "odl_vat") == "Z") return 0;
    return suite::getprocptu(Value(text(s.poz, "vat_symbol")));
}

}  // namespace

// Needs rozm and the columns already read, since it only fills in their value routines. Each
// routine keeps a pointer to s, which must therefore stay at its address while they are in use.
// They read the work areas when called, so one set of routines serves every item that the print
// loop moves to.
void build_value_routines(TableState& s) {
    const Mode mode = s.sale() ? (year_of(s.data_wst) > 1994 ? Mode::S : Mode::D) : Mode::P;
    const std::string kor = s.sale() ? std::string() : s.korekta();
    // A data_dok that is not a date leaves the default Date, which column 10 recognises by its
    // zero jd.
    const Date doc_date =
        value(s.nagl, "data_dok").is_date() ? value(s.nagl, "data_dok").date() : Date();
    // The type is checked first, so a variable that is not text counts as no OSS country.
    const std::string oss = memvar::type_of("os_panstwo") == 'C' ? memvar::text("os_panstwo") : "";
    const bool has_oss = !alltrim(oss).empty();
    TableState* p = &s;

    // A form may define fewer columns than the dictionary knows. cols has just rozm + 1 slots, so
    // without this test a routine for a higher column would be written past the end.
    auto def = [&](int column, std::function<std::string()> fn) {
        if (column <= s.rozm) s.cols[static_cast<size_t>(column)].value = std::move(fn);
    };
    // The pointer p is captured by value because this helper is gone by the time the cells are
    // printed. The picture is asked for at each cell, from the state of that moment.
    auto num = [p](int column, std::function<double()> v, std::string (*pic)(const TableState&)) {
        return [p, column, v = std::move(v), pic] { return number_cell(*p, v(), pic(*p), column); };
    };
    // The field name is kept as a bare pointer, so pass a literal and not the buffer of a
    // temporary string. With STAN_MAG at end of file the text is empty and the cell blank, which
    // zrob_kolej turns into question marks for columns 2 and 14.
    auto card_text = [p](int column, const char* field, bool keep_blanks, bool suite_centre) {
        return [p, column, field, keep_blanks, suite_centre] {
            return text_cell(*p, column, text(p->mag, field), keep_blanks, suite_centre);
        };
    };
    // Reads the field at print time; at end of file number() yields 0.
    auto fld = [p](const char* field) { return [p, field] { return number(p->poz, field); }; };
    auto rounded = [p](const char* field) {
        return [p, field] { return e_round(number(p->poz, field), 2); };
    };
    auto percent = [](const TableState&) { return std::string("999.99"); };
    auto warehouse = [](const TableState&) { return std::string("999"); };

    // Columns 1 to 18.
    def(1, [p] { return str(p->ktora_to ? p->ktora_to->as_num() : 0, p->width(1), 0); });
    def(2, card_text(2, "nazwa_mat", true, true));
    def(3,
        [p] { return text_cell(*p, 3, suite::jm_nazwa(Value(text(p->mag, "jm"))), false, false); });
    def(4, num(4, fld("ilosc"), quantity_picture));
    // Centred text is converted by text::_p before padding, so the padding is measured on the
    // converted text. Left and right alignment take the material as stored.
    def(12, [p] {
        const Column& c = p->cols[12];
        const std::string v = text(p->mag, "material");
        if (c.align != 'l' && c.align != 'p') return padc(text::_p(alltrim(v)), c.width);
        return text_cell(*p, 12, v, true, false);
    });
    def(14, card_text(14, "sww", true, true));
    def(17, [p] { return text_cell(*p, 17, uwagi_mag(p->sale()), false, false); });
    def(18, num(
                18, [p] { return daj_nr_mag(p->odn_przes, value(p->poz, "nr_poz")); }, warehouse));

    // The second argument is true only for Mode::D, matching the true that add_item passes when it
    // totals sales up to 1994.
    auto price15 = [p, mode] {
        return oh_te_ceny(Value(p->rodz_ceny2), Value(mode == Mode::D), Value(p->jaka_cena));
    };
    // Takes the same arguments as add_item's stocktaking total, so column 15 and that total rest
    // on one price.
    auto stocktaking_price = [p] {
        return stock::_daj_cenke(memvar::value("sp_zn_ceny"), memvar::value("sp_rodz_ce"), Value(0),
                                 value(p->poz, "data_dok"));
    };
    auto ilosc = [p] { return number(p->poz, "ilosc"); };
    auto cena = [p] { return number(p->poz, "cena"); };
    auto old_cw = [p] { return number(p->poz, "old_cw"); };
    auto kw = [p] { return number(p->poz, "kw_podatku"); };

    switch (mode) {
        case Mode::S:
            def(5, num(5, fld("cena_sp"), price_picture));
            def(6, num(6, fld("wart_obl"), value_picture));
            def(7, num(7, fld("bon_proc"), percent));
            def(8, num(8, fld("bonifik_p"), value_picture));
            def(9, num(9, fld("wartosc_p"), value_picture));
            def(11, num(11, fld("kw_podatku"), tax_picture));
            def(13,
                num(
                    13, [p] { return number(p->poz, "wartosc_p") + number(p->poz, "kw_podatku"); },
                    value_picture));
            def(15, num(15, price15, price_picture));
            def(22, num(
                        22, [=] { return ilosc() * price15(); }, price_picture));
            break;
        case Mode::D:
            def(5, num(5, rounded("cena_sp"), price_picture));
            def(6, num(6, rounded("wart_obl"), value_picture));
            def(7, num(7, fld("bon_proc"), percent));
            def(8, num(8, rounded("bonifik_p"), value_picture));
            def(9, num(9, rounded("wartosc_p"), value_picture));
            def(11, num(11, rounded("kw_podatku"), tax_picture));
            // Each part is rounded before adding, so the sum agrees with columns 9 and 11: 1.004
            // and 1.004 give 2.00, where rounding their sum would give 2.01.
            def(13, num(
                        13,
                        [p] {
                            return e_round(number(p->poz, "wartosc_p"), 2) +
                                   e_round(number(p->poz, "kw_podatku"), 2);
                        },
                        value_picture));
            def(15, num(15, price15, price_picture));
            def(22, num(
                        22, [=] { return ilosc() * price15(); }, price_picture));
            break;
        case Mode::P: {
            // The correction kind is fixed here and captured as flags. Kinds t and t2 compute the
            // tax from the rate, z reverses the sign of the stored tax in the gross, and any other
            // kind uses the stored tax as it is.
            const bool t2 = kor == "t2", t = kor == "t", z = kor == "z";
            // Kind t2 values the item at old_cw, and columns 5, 9, 11 and 13 share this choice.
            auto unit = [=] { return t2 ? old_cw() : cena(); };
            def(5, num(5, unit, price_picture));
            def(6, num(
                       6, [=] { return t2 ? old_cw() * ilosc() : ilosc() * price15(); },
                       value_picture));
            def(7, num(
                       7, [] { return 0.0; }, percent));
            def(8, num(
                       8, [] { return 0.0; }, value_picture));
            def(9, num(
                       9, [=] { return unit() * ilosc(); }, value_picture));
            // For t and t2, 10 pieces at 5.00 with a rate of 23 give 11.50. For z the sign is
            // dropped, so a stored -11.50 also shows as 11.50.
            def(11, num(
                        11,
                        [=] {
                            if (t || t2) return ilosc() * unit() * rate_of_item(*p) / 100;
                            if (z) return std::fabs(kw());
                            return kw();
                        },
                        tax_picture));
            // Kind z subtracts the stored tax: a net of 50.00 with -11.50 gives 61.50. add_item
            // subtracts it in the same way for the gross total.
            def(13, num(
                        13,
                        [=] {
                            if (t || t2)
                                return ilosc() * unit() + ilosc() * unit() * rate_of_item(*p) / 100;
                            if (z) return ilosc() * cena() - kw();
                            return ilosc() * cena() + kw();
                        },
                        value_picture));
            // Stocktaking replaces the price in columns 15 and 22. The product is rounded as in
            // add_item: 3 pieces at 1.333 make 3.999, shown as 4.00.
            if (s.czy_inw) {
                def(15, num(15, stocktaking_price, price_picture));
                def(22, num(
                            22, [=] { return e_round(ilosc() * stocktaking_price(), 2); },
                            price_picture));
            } else {
                def(15, num(15, price15, price_picture));
                def(22, num(
                            22, [=] { return ilosc() * price15(); }, price_picture));
            }
            break;
        }
    }

    // Column 10: the VAT rate. With the letter "u" it is the rate's share of a gross amount (18.70
    // for 23 %), the figure a gross price is split by: rounded to two decimals for a home rate, the
    // exact share of an OSS rate (the line names it by its identifier in the OSS table) shown
    // with two.
    def(10, [p, doc_date, has_oss] {
        // A document dated before the cut-off day prints a zero rate; the day itself and an
        // undated document go on to the normal choice. sprawdz takes the width from the current
        // table, so a CurrentTable must be in force, and it prints asterisks when the text is too
        // wide: 18.70 in a column of 4 gives four of them.
        if (doc_date.jd != 0 && doc_date.jd < ctod("05.07.93").jd)
            return sprawdz(e_transfor(0, "999.99"), 10);
        // The letter comes from the ninth character of column 10's own definition, stored by
        // read_columns.
        if (p->rodz_vat == "u") {
            const double share =
                has_oss ? suite::stbr(suite::oss_rate_key(Value(number(p->poz, "id_st_oss"))), true)
                        : suite::stbr(Value(text(p->poz, "vat_symbol")), false);
            return sprawdz(str(share, 5, 2), 10);
        }
        return sprawdz(alltrim(sales::zalopsptu()), 10);
    });

    // Column 16 gets no routine in this function, because zrob_kolej wraps the goods description
    // itself. Any other column left without one prints as blanks of its width.
    if (s.rozm >= 20) {
        def(19, card_text(19, "plu", false, false));
        def(20, card_text(20, "nazwa_fis", false, false));
        def(21, card_text(21, "kodpaskowy", false, false));
        def(23, [p] {
            return text_cell(*p, 23, goods::gr_towarowa(text(p->poz, "material")), false, false);
        });
        def(24, card_text(24, "pkwiu", false, false));
    }
    if (s.rozm > 24) {
        def(25, num(25, fld("wcena_sp"), price_picture));
        def(26, num(26, fld("wwart_obl"), value_picture));
        def(27, num(27, fld("wbonifik_p"), value_picture));
        def(28, num(28, fld("wwartosc_p"), value_picture));
        def(29, num(29, fld("wkw_podatk"), tax_picture));
        def(30, num(
                    30, [p] { return number(p->poz, "wwartosc_p") + number(p->poz, "wkw_podatk"); },
                    value_picture));
        // The price kind comes from column 31's own definition, and the fourth argument asks for
        // the price that add_item uses in its currency total.
        auto price31 = [p] {
            return oh_te_ceny(Value(p->rodz_c_w2), Value(false), Value(p->jaka_cena), Value(true));
        };
        def(31, num(31, price31, price_picture));
        def(32, num(
                    32, [=] { return ilosc() * price31(); }, price_picture));
    }
    if (s.rozm > 32) {
        // The loop counter is captured by value, since the routine runs long after the loop has
        // ended. The text returned goes into the line with no fitting here.
        for (int n = 1; n <= 3; ++n) def(32 + n, [n] { return drcenajedn(n); });
        def(36, [] { return drilojm2(); });
        for (int c = 37; c <= 46; ++c) def(c, [c] { return drdoddana(c); });
        def(47, [p] {
            const Value d = value(p->poz, "data_dost");
            // A missing date becomes blanks rather than an empty text, because build_row takes an
            // empty cell as the end of the line.
            const std::string t = d.is_date() && d.date().jd != 0 ? dtoc(d.date()) : space(10);
            return rownaj(t, p->width(47));
        });
    }
    if (s.rozm > 47) {
        // Column 48 is left out: druk_poz fetches its text once per item and zrob_kolej wraps it
        // over the lines.
        for (int c = 49; c <= 52; ++c) def(c, [c] { return drpdoddan(c); });
        def(53, card_text(53, "oz_tow_gtu", false, false));
    }
}

}  // namespace print::table_detail
