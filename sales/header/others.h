// Routines of the neighbouring parts of the sales editor that the header forms call: the line
// and document rules and the services of the sales editors. Their bodies stand in
// sales/header/not_built.cpp until those parts come.
#pragma once

#include <string_view>

#include "platform/core/value.h"
#include "sales/rules/rules.h"

namespace sales {

// owner: sales/services
// MM_KONTRAH(x, y, czy_pusty, spr_zadluzenie, spr_blok_kontr, @nZadluzenie, @zezw_klienta,
// @zam_niezr, lRozlOpak, @_stv2, czy_fakt): the check of the customer short-name field.
bool mm_kontrah(int x, int y, bool czy_pusty, bool spr_zadluzenie, bool spr_blok_kontr,
                platform::Value& nZadluzenie, platform::Value& zezw_klienta,
                platform::Value& zam_niezr, bool lRozlOpak, platform::Value& stv2, bool czy_fakt);
// DAJ_KONTRAH(gr_kntr, lJednaWal, cWaluta, lZmienna): the F2/F3/F4 handler of header fields.
void daj_kontrah(const platform::Value& gr_kntr, const platform::Value& lJednaWal = {},
                 const platform::Value& cWaluta = {}, const platform::Value& lZmienna = {});
// BLOK_KONTR(kontrahent, serial): true when the document must not be issued for the customer.
bool blok_kontr(std::string_view kontrahent, const platform::Value& serial = {});
// SPRAWDZ_NIP(kontrahent, serial): false when the customer's NIP is reserved and refused.
bool sprawdz_nip(std::string_view kontrahent, const platform::Value& serial = {});
// SPR_KONCESJA(kontrahent, data): false when the customer's trade concession refuses.
bool spr_koncesja(std::string_view kontrahent, const platform::Value& data);
// SPR_N(czy_edycja, czy_fiskal, cOdnPw, lAutomat): a taken number moved on to a free one.
void spr_n(bool czy_edycja, bool czy_fiskal, const platform::Value& cOdnPw, bool lAutomat);
// SH_EWID(cDok): the VAT register of the kind on row 5.
void sh_ewid(const platform::Value& dok = {});
// DAJ_WART_VAT(_rodzaj, czy_wyswietlac): the totals of the work table.
bool daj_wart_vat(std::string_view rodzaj, bool czy_wyswietlac);
// PRZEL_NETTO_BR(lNaNetto, lWyswietlac): every item converted to the other price kind.
bool przel_netto_br(bool lNaNetto, const platform::Value& lWyswietlac = {});

}  // namespace sales
