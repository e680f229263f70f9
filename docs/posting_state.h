// Which of the suite's modules the document on which the header table stands still has to go
// to, and whether its advance-invoice chain is closed.
#pragma once

namespace docs {

bool ksiegowac();  // KSIEGOWAC(): to the book or the lump-sum register
bool vatowac();    // VATOWAC(): to the VAT register
bool efkowac();    // EFKOWAC(): to finance-accounting
bool inkasowac();  // INKASOWAC(): to cash and bank
bool rozliczac();  // ROZLICZAC(): to settlements
// SPR_ZAMK_CIAGU(lKom): the chain of the current header is closed (ZAMK_C_ZAL, asked with the
// header's filter and scopes lifted); the header table is left as it was found.
bool spr_zamk_ciagu(bool lKom);

}  // namespace docs
