// Document-kind filters, the kind of a correction, receipt symbols, net or gross pricing of a
// kind, and the count of the edited document's lines.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace documents {

// DOKFLT1() ... DOKFLT9(): the filter of the kind table for the current record (n 1 to 9).
bool dokflt(int n);

// DAJ_DOK_KOR(cDokKoryg, lZwrot): the correction kind for a corrected kind, "???" when none;
// the first passing kind of the corrected kind's currency (a home-currency kind for a
// home-currency one).
std::string daj_dok_kor(std::string_view cDokKoryg, bool lZwrot);

// The purchase-correction kind of a stock effect ("4" a return to the supplier, "5" a value
// correction) in a foreign currency: the first kind of the branch of direction "z", that stock
// effect and VAT meaning "1" in the currency; empty for the home currency and when there is none
// (the correction keeps its own kind then).
std::string purchase_correction_kind(std::string_view magazyn, std::string_view currency);

// WYB_SYMB_PAR(symb_podsw, _oper_kier, bBlok, cTytul, lWybrJeden): a kind of one direction
// chosen from a pop-up list; three blanks when nothing was chosen.
std::string wyb_symb_par(const platform::Value& symb_podsw = {},
                         const platform::Value& oper_kier = {}, const platform::Value& bBlok = {},
                         const platform::Value& cTytul = {},
                         const platform::Value& lWybrJeden = {});

// CZY_PAR_FISK(): the kind named in the current header's description is a fiscal receipt.
bool czy_par_fisk();

// LDOKNETTO(cDok, czy_netto, mus_par, czy_sprzedaz, bezkom): true for net prices.
bool ldoknetto(std::string_view cDok, const platform::Value& czy_netto = {},
               const platform::Value& mus_par = {}, const platform::Value& czy_sprzedaz = {},
               const platform::Value& bezkom = {});

// WYSW_BRUNET(lNetto): the pricing label at the top right of the screen.
bool wysw_brunet(const platform::Value& lNetto = {});

// MOJ_EOF(): the lines of the work table TYMCZAS (keys of its order 1).
double moj_eof();
// EMPTY_TYMCZAS(): no line, or one line without goods.
bool empty_tymczas();

}  // namespace documents
