// The currency of the open document: whether it is foreign, and amounts in the home currency.
#pragma once

#include "platform/core/value.h"

namespace documents {

// JESTWALUTA(): true only when a visible jest_waluta is a logical .T.
bool jestwaluta();

// WAL2ZL(nKwotaWal, nKurs): the amount times the rate (nKurs, else the driver's _wart_kursu)
// rounded to 2 decimals; with a rate of 0 or less the amount unchanged.
double wal2zl(double kwota, const platform::Value& kurs = platform::Value());

// The złoty amounts of a currency document. Its per-rate amounts in the currency (a rate-sum
// table: one row of net and VAT a rate position) are the truth: each row is turned at the
// rate one rate at a time (net-priced its net and VAT, gross-priced its gross and VAT with the
// net what is left, as PRZEL_STAWKI turns them), and the document's złoty totals, its VAT
// register entry, its book entry and its files add those rows. A rate of 0 or less leaves the
// amounts unchanged.
struct PlnRates {
    platform::Value table;  // the rows in złoty, in the order of the currency rows
    double net = 0, vat = 0;
};
PlnRates pln_rates(const platform::Value& rates, double kurs, bool net_priced);

}  // namespace documents
