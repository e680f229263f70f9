// The selection columns of the document export runs (the EDI XML, PC-Market and Varico exports,
// EDI++ and the PSS batch export): the conditions the operator may set on document headers and
// their customers in the selection generator.
#pragma once

#include "platform/core/memvar.h"
#include "platform/core/value.h"

namespace exchange {

// TAB_G_EXP(@values, @types, @captions): the three arrays grown by one element per column: 36
// fixed columns, and after the twelfth one per additional header field the document formats
// define (fx_ilosc and its fx_hash<n>, fx_t<n>, fx_s<n>, fx_u<n>, fx_n<n>, visible to the
// call). The customer columns read the current KONTRAHE record; the choice columns refer to the
// caller's T_Glob lists. Always true.
bool tab_g_exp(platform::Value& values, platform::Value& types, platform::Value& captions);

// The document list of the export runs' selection generator: seven value blocks (kind, date,
// number, the customer's short name, name, address and tax number, the customer sought on the
// header's first) and their captions.
platform::Value browse_columns();
platform::Value browse_captions();
// USTAW_BAZY(): KONTRAHE on the customer of the current header. True.
bool ustaw_bazy();
// The document formats' definitions ("faktury.mem" of the enterprise folder) added to the run's
// variables (privates of scope where they are new), and one w_fx<n> per additional header field.
void restore_document_formats(platform::memvar::PrivateScope& scope);

// The value lists T_Glob the choice columns refer to (document type, order status, posting mark).
platform::Value t_glob();

}  // namespace exchange
