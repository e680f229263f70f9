// The currency of the open document: whether it is foreign, and amounts in the home currency.
#pragma once

#include "platform/core/value.h"

namespace documents {

// JESTWALUTA(): true only when a visible jest_waluta is a logical .T.
bool jestwaluta();

// WAL2ZL(nKwotaWal, nKurs): the amount times the rate (nKurs, else the driver's _wart_kursu)
// rounded to 2 decimals; with a rate of 0 or less the amount unchanged.
double wal2zl(double kwota, const platform::Value& kurs = platform::Value());

}  // namespace documents
