// Currencies and exchange rates: the currency dictionary (table SLO_WAL, one record per
// currency symbol) and the exchange-rate table WALUTY (one record per currency and day, with
// the buying, selling and average rate and the record's identifier id_kurs).
//
// The rate of a currency on a day is the newest usable record of that currency dated on or
// before the day; a record is usable when at least one of its three rates is above 0. The home
// currency ("PLN", "PLZ" or no symbol) has no rate records. The routines open the two tables
// (shared, from the enterprise's folder) when they are not open and leave them open, because
// callers read the WALUTY record they leave current.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::suite::currency {

// True for the home currency: an empty symbol, "PLN" or "PLZ" (blanks ignored).
bool home_currency(std::string_view symbol);

// EXIST_WAL(cCur): true when the currency is in the currency dictionary.
bool exist_wal(std::string_view waluta);
// OK_SLO_WAL(cCur, lPick): true when the symbol is three letters and stands in the dictionary.
// When it does not and lPick is true, the dictionary picker opens near the symbol; a choice
// puts the chosen symbol into waluta and gives true.
bool ok_slo_wal(Value& waluta, bool pick = true);
// WAL_SLO(@cCur): the currency dictionary picker, started on the given symbol; a choice puts
// the symbol into waluta and gives true, Esc gives false and leaves it.
bool wal_slo(Value& waluta);
// ED_WALUT(@cCur[, NIL, NIL, lRate, cTitle, NIL, dDate]): without lRate the currency picker
// (as WAL_SLO); with lRate true the rates of the currency, newest last, started on the rate
// valid at dDate, under the title cTitle; a choice leaves WALUTY on the rate and gives true.
bool ed_walut(Value& waluta, bool rate = false, std::string_view title = {},
              const Value& data = {});

// DOBRA_WAL(dDate, lQuiet, cCur[, cPurpose]): true when a usable rate of the currency is valid
// on the day; WALUTY then stands on it. Without lQuiet a missing rate is reported.
bool dobra_wal(const Value& data, bool quiet, std::string_view waluta);
// WART_KURSU(nKind): the rate of kind 1 (buying), 2 (selling) or 3 (average) of the current
// WALUTY record; 0 for another kind or when no record is current.
double wart_kursu(int kind);
// DAJKURS4ID(@id_kurs, cCur, dDate): WALUTY on the stored rate record id_kurs of the currency;
// when there is none, on the rate valid at dDate, whose identifier then goes into id_kurs.
// False (WALUTY at its end) when neither exists.
bool dajkurs4id(Value& id_kurs, std::string_view waluta, const Value& data);
// PRZELICZ_NA_ZL(nAmt, cCur, dDate, @nPln, cSide, NIL, @nRate): the amount in PLN, rounded to
// grosze. The rate is nRate when that is a number above 0, else the rate valid at dDate of the
// kind the side asks: "z" (purchase) the buying rate, "s" (sale) the selling rate, anything
// else the average; the rate used goes back into nRate. The home currency converts 1:1.
// False (pln unchanged) when no rate is found; the operator is told.
bool przelicz_na_zl(double kwota, std::string_view waluta, const Value& data, Value& pln,
                    std::string_view strona, Value& kurs);

}  // namespace platform::suite::currency
