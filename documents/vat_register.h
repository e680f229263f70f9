// Transfers of a saved document to the suite's VAT register: a sales document (STAWKIDOVAT), a
// purchase document to the register of deductions (ODLICZDOVAT), and the next position within
// a register and month (ADD_POZYC).
//
// Each transfer writes one register entry (found by the document's reference, else appended)
// with its per-rate amounts and, for a foreign-currency document, its currency amounts. The
// position is chosen and the whole entry written under the register's file lock, and flushed
// before the transfer reports success, so that two stations never give one position twice; a
// failure part-way puts back every record it had written and reports false.
#pragma once

#include "platform/core/value.h"

namespace documents {

// ADD_POZYC(_rodz_ewid, _nr_ewid, _data): one more than the highest position of the register
// kind and number in the year and month of _data (1 when none), found on the register's order
// 2, which runs by the month of each entry's own document date. Area, order and record kept.
// The transfers call it under the register's file lock.
int add_pozyc(const platform::Value& rodz_ewid, const platform::Value& nr_ewid,
              const platform::Value& data);

struct SalesTransfer {
    platform::Value nr_ewid, rodz_ewid, odnosnik, data, data_sprz, data_obow, nr_dowodu, uwagi,
        id_kurs, kurs_walut, info_ue, stat_dok, skad, odn_lustrz, old_d_dok;
    // A currency document's per-rate amounts in its currency (a rate-sum table, the rows the
    // złoty ones were turned from): its currency table takes them. Not an array: the sums of
    // the stored lines' currency amounts.
    platform::Value cur_stawki;
};
// STAWKIDOVAT(...): true when the entry was written.
bool stawkidovat(const SalesTransfer& t);

struct PurchaseTransfer {
    platform::Value nr_ewid, rodz_ewid, odnosnik, data, data_wyst, data_obow, nr_dowodu, uwagi;
    // _netto_bezp, _vat_bezp, _netto_rozl, _vat_rozl, _netto_nptr, _vat_nptr, _netto_npa,
    // _vat_npa, _netto_nps, _vat_nps, _netto_zwol.
    platform::Value kwoty[11];
    platform::Value odn_lustrz, old_d_dok;
};
// ODLICZDOVAT(...): true when the entry was written; stat_dok receives the status settled
// (0, or 9 for a delivery for which the buyer is the taxpayer).
bool odliczdovat(const PurchaseTransfer& t, platform::Value& stat_dok);

}  // namespace documents
