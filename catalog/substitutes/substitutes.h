// The substitutes window of the goods list and the substitutes offered on a sales line: the
// screens of the substitutes that show the stock of each substitute and lead into the sales
// line; the substitutes' own records and checks stand in goods/substitutes/substitutes.h.
#pragma once

#include <array>
#include <string>

#include "platform/core/value.h"

namespace goods {

// Goods substitutes (catalog/substitutes/window.cpp). INISHZAM(cKey, lSmall): opens the
// substitutes window of a goods key (code 13 + price 13.2 + warehouse 3; empty: every record of
// the branch) under the goods list (lSmall) or full size, and returns it. FRESHSHZAM points it
// at another key and redraws it; CLOSESHZAM closes it. SHZAM(window, cKey, @cChoice) works it
// until the operator leaves; with cChoice (picking mode) Enter puts the chosen substitute's key
// there ("" when given up); false, with a message, for an empty key. USTAW_ZAM(cChoice):
// STAN_MAG (order 2) on the chosen substitute's goods card; false, with a message and STAN_MAG
// back where it stood, when it is missing.
platform::Value inishzam(const std::string& klucz, bool lMaleOk);
void freshshzam(const platform::Value& przeglad, const std::string& klucz);
bool shzam(const platform::Value& przeglad, const std::string& klucz, std::string* cKluczZam);
bool closeshzam(const platform::Value& przeglad);
bool ustaw_zam(const std::string& cZamiennik);

// MAT_NAZWA(cCode, nMag, nPrice): the name of a substitute's goods card, blanks of the name's
// width when it is missing. ZAM_IL(...): its available quantity as 13 characters with 2
// decimals ("0.00" when missing). DK_KOLORY(): the colour pairs {normal, highlighted} of the
// current ZAMIEN row by the substitute's quantity (only with sp_kolory 1). STAN_MAG is left
// as it was.
std::string mat_nazwa(const std::string& code, double mag, double cena);
std::string zam_il(const std::string& code, double mag, double cena);
std::array<int, 2> dk_kolory();
// The Ctrl+Del run of the substitutes window: deletes every substitute of the goods key in the
// way (1 to 4); the caller holds ZAMIEN's file lock.
void delete_all_substitutes(const std::string& klucz, int way);

// Substitutes offered on a line. WPR_ZAMIENNIK(mode, old quantity, semaphore): a substitute
// chosen for the current TYMCZAS line that lacks stock (mode 1 after a question, 2 at once,
// else nothing; sp_zamien 2 only) takes the line's goods over with the quantity just entered;
// true when the line now holds it. WPR_ZAM_1(nZamieniac): a substitute for the current line's
// goods; raises meanwhile.
bool wpr_zamiennik(int mode, double old_il, bool semafor);
bool wpr_zam_1(int nZamieniac);

}  // namespace goods
