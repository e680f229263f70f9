// The selection columns of the document export runs (the EDI XML, PC-Market and Varico exports,
// EDI++ and the PSS batch export): the conditions the operator may set on document headers and
// their customers in the selection generator.
#pragma once

#include "platform/core/value.h"

namespace exchange {

// TAB_G_EXP(@values, @types, @captions): the three arrays grown by one element per column: 36
// fixed columns, and after the twelfth one per additional header field the document formats
// define (fx_ilosc and its fx_hash<n>, fx_t<n>, fx_s<n>, fx_u<n>, fx_n<n>, visible to the
// call). The customer columns read the current KONTRAHE record; the choice columns refer to the
// caller's T_Glob lists. Always true.
bool tab_g_exp(platform::Value& values, platform::Value& types, platform::Value& captions);

// The value lists T_Glob the choice columns refer to (document type, order status, posting mark).
platform::Value t_glob();

}  // namespace exchange
