// Which of the suite's modules the document on which the header table stands still has to go
// to, and whether its advance-invoice chain is closed.
#pragma once

#include <string_view>

#include "platform/core/hook.h"
#include "platform/core/value.h"

namespace documents {

// A field of the record on which the header table stands; nil when the table is not open, is
// at its end or has no such field.
platform::Value header_field(std::string_view name);

bool ksiegowac();  // KSIEGOWAC(): to the book or the lump-sum register
bool vatowac();    // VATOWAC(): to the VAT register
bool efkowac();    // EFKOWAC(): to finance-accounting
bool inkasowac();  // INKASOWAC(): to cash and bank
bool rozliczac();  // ROZLICZAC(): to settlements
// SPR_ZAMK_CIAGU(lKom): the chain of the current header is closed (ZAMK_C_ZAL, asked with the
// header's filter and scopes lifted); the header table is left as it was found.
bool spr_zamk_ciagu(bool lKom);

namespace above {
// ZAMK_C_ZAL with NAGLOWEK on the document examined (sales::zamk_c_zal of sales/sales.h),
// installed by sales.
extern platform::Hook<bool(bool komunikat)> zamk_c_zal;
}  // namespace above

}  // namespace documents
