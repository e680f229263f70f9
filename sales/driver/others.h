// Routines of the other sales subsystems that the driver and the save call. Their bodies are
// in sales/driver/not_built.cpp until the subsystems that own them are in place.
#pragma once

#include <string_view>

#include "platform/core/value.h"

namespace sales {

// owner: sales/header
// EDIT_NAGL / K_EDIT_NAGL / N_EDIT_NAGL(czy_naglowek): the header forms of an invoice, of a
// correction 12 to 15 and of a short document; true when the header was accepted.
bool edit_nagl(bool czy_naglowek);
bool k_edit_nagl(bool czy_naglowek);
bool n_edit_nagl(bool czy_naglowek);

// S_DOKI([cList]): the list of source documents of the edited document (entries of a mark,
// "|" a document or "?" an order, and a 6-character reference); a text sets it; the list after
// the call.
platform::Value s_doki(const platform::Value& lista = {});

// owner: sales/items
// ED_FAKT(x1, y1, x2, y2): the item editor over TYMCZAS in that window, ending in the end menu
// that saves (WRITE_ALL) or abandons the document; its result is not used.
bool ed_fakt(int x1, int y1, int x2, int y2);

// owner: sales/services
// PRZEP_TYMCZAS(lInwentar, cNazwa, lKasa, lIlInw, lDebug): the per-process work table TYMCZAS
// made and opened; false (with its own message) when it cannot be made.
bool przep_tymczas(const platform::Value& lInwentar, const platform::Value& cNazwa,
                   const platform::Value& lKasa, const platform::Value& lIlInw, bool lDebug);
// OK_ZADLUZENIE(_kontrahent, nowa_kwota, cSkrKontr, zadluzenie, zezw_klienta, zam_niezr,
// nSeryjny): the customer's debt control; true when the document may be issued.
bool ok_zadluzenie(std::string_view kontrahent, double nowa_kwota, std::string_view skrot,
                   platform::Value& zadluzenie, platform::Value& zezw_klienta,
                   platform::Value& zam_niezr, double nSeryjny);
// PRZ_ED_SP(cOdn): the stored items of the edited document into the journal for deletion, their
// stored quantities recorded in TYMCZAS; false with its own message.
bool prz_ed_sp(std::string_view cOdn);
// SPR_N(czy_edycja, czy_fiskal, cOdnPw, lAutomat): another header of the kind carrying the
// document's number makes it take another one (_nr_dowodu, text_dowodu); result not used.
bool spr_n(bool czy_edycja, bool czy_fiskal, const platform::Value& cOdnPw, bool lAutomat);

// GENERUJ_WYD(): prints the current (saved) document through its print format.
bool generuj_wyd();

// owner: sales/rules
// PODP_DOK_ZAM(cMagazyn): the first sales document kind of that stock kind ("7": orders).
std::string podp_dok_zam(std::string_view cMagazyn);

}  // namespace sales
