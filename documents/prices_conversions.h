// Sale price conversions: the register price of a goods card by price number, the goods'
// markup or margin, net and gross with the item's bonus, the price number of a customer group,
// the price after the customer's discount, and truncation to a count of decimals.
#pragma once

#include <cstddef>
#include <string>

#include "platform/core/hook.h"
#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace documents {

// CSP_ZBAZ(ktora_cena): "1" (or empty) cena1, "2" cena2, "3" cena3 of the current STAN_MAG
// record, "4" cena_sp of the current POZYCJE record, anything else 0. Without a text the
// number is "4" under sp_ktora, else STR(sp_cena_sp, 1).
double csp_zbaz(const platform::Value& ktora_cena = platform::Value());

// CSP_ZNARZUT(cs_obl): the price raised by the card's narzut (a margin under sp_narzut 1, else
// a markup), rounded to 2 decimals.
double csp_znarzut(double cs_obl);

// CSP_OBL(cs_zbaz, rodz_ceny, st_vat_z_mag, _od_brutta): "n"/"x" net of a gross price, "b"/"y"
// gross of a net price (VAT payers only, p_vat); "x"/"y" then less the bonus of the current
// POZYCJE record. st_vat_z_mag: a VAT symbol, or .T. the card's symbol, .F. the item's.
double csp_obl(double cs_zbaz, const platform::Value& rodz_ceny,
               const platform::Value& st_vat_z_mag,
               const platform::Value& od_brutta = platform::Value());

// The gross price a net price stands for: the net price with its VAT at vat_symbol added, or,
// with on_card (STAN_MAG on the goods card the price came from) and a card that keeps its sale
// prices gross, the card's own gross price that comes to this net price (a card's 5.00 gross is
// 4.07 net at 23 %, which its VAT would make 5.01).
double gross_of_net(double net, const platform::Value& vat_symbol, bool on_card);

// CSP_OBL of n stored prices under one VAT symbol, each rate looked up once: out[i] is
// csp_obl(cs_zbaz[i], rodz_ceny[i], symb_v, od_brutta).
void csp_obl_each(const double* cs_zbaz, const char* const* rodz_ceny, size_t n,
                  const std::string& symb_v, bool od_brutta, double* out);

// CENAGRKON(nPrior, cGrKontr, nCspDok): the price number of a document line, one character.
std::string cenagrkon(const platform::Value& nPrior, const platform::Value& cGrKontr,
                      const platform::Value& nCspDok);

// WYL_CPOBON(cena_przed, bon_nie_pr, _kontrahent): the price after the customer's discount
// (sp_upust chooses where the percent comes from; sp_bonifki how it is rounded).
double wyl_cpobon(double cena_przed, bool bon_nie_pr, const platform::Value& kontrahent);
// Where WYL_CPOBON takes the percent from: the group discount of the current line's goods
// (UPUST_GRUPY) and the customer's discount from its price lists (UPUST_INDYW).
extern platform::Seam<double()> group_discount;
extern platform::Seam<double(const platform::Value& kontrahent)> price_list_discount;
namespace above {
// UPUST_GRUPY() and UPUST_INDYW(_kontrahent) of goods/discounts.h, installed by goods.
extern platform::Hook<double()> upust_grupy;
extern platform::Hook<double(const platform::Value& kontrahent)> upust_indyw;
}  // namespace above

// The price less b percent, rounded as sp_bonifki says (true: the discount amount; false: the
// price after it).
double price_after_discount(double price, double b);

// OBETNIJ(liczba, ile_m): cut (not rounded) to ile_m decimals.
double obetnij(const platform::Value& liczba, int ile_m);

// The setting sp_stawki ("Przeliczanie cen BRUTTO na NETTO:"), kept as a logical: true the
// exact VAT share of a gross amount (23/123), false the rounded one (18.70 %). Missing or of
// another type: the exact share, the setting's default.
bool stawki_exact();
// STBR of a symbol as the setting sp_stawki asks.
double stbr_by_setting(const std::string& symbol);

}  // namespace documents
