// The document-kind check of a warehouse header field, which the sales header and the
// settlement data use too.
#pragma once

#include "platform/core/value.h"

namespace warehouse {

// _OK_DOK(cKind, cOperation, lOutside, lOrder, cCurrency, lEdit): the document-kind check of a
// header field: a typed kind admitted for the operation (and currency) stays, else the kind
// picker opens over the admitted kinds ("???" when nothing is chosen). The symbol is written
// into the active field and the kind's name shown beside it (in room columns, when given, so
// it stops before the next label of the row); baza_dok is left current. True.
bool _ok_dok(const platform::Value& kind, const platform::Value& operacja,
             const platform::Value& czy_obcy = {}, const platform::Value& lZamow = {},
             const platform::Value& waluta = {}, const platform::Value& lEdycja = {}, int room = 0);

}  // namespace warehouse
