// The item table of a printed document: the table printer the document print calls once per
// item table, the layout questions its lines ask of the format's column definitions, the value
// routines of the columns and the totals lines. Everything here runs inside one document print,
// on the print device the driver opened, with POZYCJE on the printed item and STAN_MAG on its
// goods card.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace print {

// DRUK_POZ(_rodzaj_fa, _odnosnik, _jaka_cena, czy_korekta, _data_wst, rodz_poz, @global_w_obl,
// @global_w_pod, @global_w_bon, @global_brut, tab_nagl, len_stopka, @byl_kom, @wart_dod,
// odn_przes, czy_inw, @nr_str, @wglob_w_obl, @wglob_w_pod, @wglob_w_bon, @wglob_brut,
// @wwart_dod): prints the item table of the document _odnosnik through the columns of the print
// form _rodzaj_fa: frame and heading lines, one or two row lines per item with the continuation
// lines of long texts, a carry-over footer and header at every page break, the bottom line and
// (when the form asks) the totals. The ten totals start at 0 and come back summed over the
// printed items; nr_str comes back as the number of the page after the last one begun. False,
// after a message and a box printed into the document, when the page cannot hold the table's
// title and footer, the form is missing or the document's first item is not there. The work
// area selected on entry is selected again.
bool druk_poz(const platform::Value& _rodzaj_fa, const platform::Value& _odnosnik,
              const platform::Value& _jaka_cena, const platform::Value& czy_korekta,
              const platform::Value& _data_wst, const platform::Value& rodz_poz,
              platform::Value& global_w_obl, platform::Value& global_w_pod,
              platform::Value& global_w_bon, platform::Value& global_brut,
              const platform::Value& tab_nagl, const platform::Value& len_stopka,
              platform::Value& byl_kom, platform::Value& wart_dod, const platform::Value& odn_przes,
              const platform::Value& czy_inw, platform::Value& nr_str, platform::Value& wglob_w_obl,
              platform::Value& wglob_w_pod, platform::Value& wglob_w_bon,
              platform::Value& wglob_brut, platform::Value& wwart_dod);

// _DEN(kwota, _data_wst): the amount rounded to 2 decimals (the date is not used).
double _den(double kwota, const platform::Value& _data_wst = {});

// Layout of the table being printed (0 or "" outside a table print).
// ZROB_NUM(position): the width of a position, the larger of its two lines' columns.
int zrob_num(int position);
// DAJ_INDEKS(line, position): the column standing at the position of row line 1 or 2.
int daj_indeks(int line, int position);
// ZROB_KOLEJ(line, position, description_line, continuation, @message_shown, item_text): the
// cell of a position in a printed line of the current item, exactly as wide as its column; ""
// when no column stands there in either line. Sets _indeks to the cell's column.
std::string zrob_kolej(int line, int position, int description_line, bool continuation,
                       platform::Value& message_shown, const std::string& item_text = {});
// SPRAWDZ(text, column): the formatted value right-aligned in the column's width, or stars of
// that width when its trimmed text does not fit.
std::string sprawdz(std::string_view text, int column);
// LINIE_OPISU(ROZM, ii, blok_s, @byl_kom, cText): prints continuation line ii of the goods
// description or of the item's additional data cText.
void linie_opisu(int rozm, int ii, const platform::Value& blok_s, platform::Value& byl_kom,
                 const std::string& cText = {});

// ZROB_RAZEM(positions, lines, value, net, vat, gross, other_value, cur_value, cur_net,
// cur_vat, cur_gross, cur_other_value): the totals lines of item lines 1 and 2, each total in
// bold under the column it sums.
std::array<std::string, 2> zrob_razem(const std::array<int, 10>& positions,
                                      const std::array<bool, 10>& lines,
                                      const std::array<double, 10>& totals);

// Column functions (the current item and goods card).
// OH_TE_CENY(kind, rounding, printout_price_kind, currency): a unit price of the item.
double oh_te_ceny(const platform::Value& kind, const platform::Value& rounding,
                  const platform::Value& printout_price_kind, const platform::Value& currency = {});
// DAJ_NR_MAG(linked_reference, item_number): the item's warehouse, or that of the same item of
// the linked document when it has one.
double daj_nr_mag(const std::string& linked_reference, const platform::Value& item_number);
// UWAGI_MAG(sale_prices): the remarks of the item's stock record.
std::string uwagi_mag(bool sale_prices);
// DRDODDANA(column) / DRPDODDAN(column[, "cala"]): a goods / item additional datum fitted to
// the column (the item datum whole, outer blanks removed, with cala).
std::string drdoddana(int column);
std::string drpdoddan(int column, bool cala = false);
// DRCENAJEDN(n): the unit sale price per alternative unit n, fitted to column 32 + n.
std::string drcenajedn(int n);
// DRILOJM2(): the quantity in the second unit, fitted to column 36.
std::string drilojm2();
// ILE_POZ(reference): the item number of the document's last item (0 when it has none).
int ile_poz(const std::string& odnosnik);

}  // namespace print
