// The VAT-rate table of the run and its sums per rate (the rate-sum table).
//
// INI_STAWKI loads the rates of a kind (1 sale, 2 purchase, 3 the warehouse's; a kind without
// rates of its own takes those of kind 1) for the home country or an EU country from the suite
// table VATRATES of the configuration folder. Each rate has a position (1..LSTAWEK()), a
// one-character symbol, a percentage, a description and three sum columns: 1 net, 2 VAT,
// 3 gross. A rate key is its symbol (compared exactly) or its position.
//
// Amounts: VAT of a net amount = E_ROUND(net * GETPROCPTU(key) / 100, 2); VAT of a gross
// amount = E_ROUND(gross * STBR(key, sp_stawki) / 100, 2) and net = gross - that VAT. STBR with
// exact true gives the share p * 100 / (100 + p) (23/123), with false the same rounded to two
// decimals (18.70 %).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::suite {

struct VatRate {
    std::string symbol;  // one character
    double procent = 0;
    std::string opis;
    bool active = true;
    double net = 0, vat = 0, gross = 0;  // the sum columns
};

// A rate as the suite table lists it, for loading without the table (tests) and for writing
// the table (the administration program).
struct VatRateRow {
    int rodzaj = 1;
    std::string kraj;  // "" home
    int pozycja = 0;
    std::string symbol;
    double procent = 0;
    std::string opis;
    bool aktywna = true;
};

// The rates of the home country the suite starts with: 23, 8, 5, 0 %, exempt "zw" and not
// subject "np", for sale and purchase.
std::vector<VatRateRow> standard_vat_rates();

// INI_STAWKI(nKind[, x, y, @nOldKind, lFlag, x, cCountry]): true when rates were loaded.
// old_kind receives the kind in force before. On failure the table keeps what it had.
bool ini_stawki(int kind, const std::string& country = {}, int* old_kind = nullptr);
// Why the last INI_STAWKI failed, in Polish for the screen, naming the file ("" after success).
const std::string& vat_rates_failure();
// Loads rows given directly (kind and country as in the rows).
bool load_vat_rates(const std::vector<VatRateRow>& rows, int kind, const std::string& country);

// The rates of a kind and country in VATRATES in the positions INI_STAWKI gives them (empty
// when there are none); the table in force is left as it is. Throws as INI_STAWKI's reading.
std::vector<VatRate> country_vat_rates(int kind, const std::string& country);

int current_vat_kind();
std::string osskraj();  // OSSKRAJ(): the country in force, "" for home
// ARRAY2VAT([aOSS]): the current entry of the VAT register (alias "vat") takes the per-rate
// net and VAT sums; with the OSS array of a one-stop-shop document its OSS rows too.
bool array2vat(const Value& oss = {});
// ARRAY2WAL(cRef, aCurrencyTable): the currency amounts of the document with that reference in
// the VAT register's currency table (alias "vat_wal"); false when that table is not open.
bool array2wal(const std::string& odnosnik, const Value& sums);
int lstawek();                              // LSTAWEK()
int liczbaaktptu();                         // LICZBAAKTPTU()
std::string getsymbptu(int pos);            // GETSYMBPTU(n); "" outside 1..LSTAWEK()
int getpozptu(const Value& key);            // GETPOZPTU(key); 0 when absent
double getprocptu(const Value& key);        // GETPROCPTU(key); 0 when absent
double stbr(const Value& key, bool exact);  // STBR(key, exact); 0 when absent
std::string getopsptu(const Value& key);    // GETOPSPTU(symbol); "" when absent
// GETSETPTU: reads column col (1 net, 2 VAT, 3 gross) of a rate, or with "ALL" the total over
// all rates; nullopt for an unknown key or column.
std::optional<double> getsetptu_get(const Value& key, int col);
// Sets column col of a rate, or with "ALL" of every rate. Net and VAT keep gross = net + VAT;
// setting gross to 0 empties the rate (all three columns), so GETSETPTU("ALL", 3, 0) empties
// the table. False for an unknown key or column.
bool getsetptu_set(const Value& key, int col, double value);
// ADDPTU(key, net, vat[, array]): adds to the rate's sums, or to the row of the rate's
// position in a rate-sum array (rows {net, VAT}; missing rows are created). False for an
// unknown key.
bool addptu(const Value& key, double net, double vat, Value* array = nullptr);
// ALLNETTOVAT("ALL"): the sums as a rate-sum array; ALLNETTOVAT("ALL", array): loads an
// array's sums into the table (rows beyond the array are emptied).
Value allnettovat_get();
void allnettovat_set(const Value& array);
int niezerptu();  // NIEZERPTU(): rates whose sums are not all 0

// The rate table itself (read only), for tests and the rate picker.
const std::vector<VatRate>& vat_rates();

}  // namespace platform::suite
