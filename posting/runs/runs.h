// The posting runs of the statements: the posting marks of the document headers and the
// posting of a unit of documents to the VAT register.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace posting {

// ZAPISZ_LP(_lp, @ile_bad, all_odnosnik, nZnacz): the mark of the target on every header named
// in the reference list (6 characters each; a shorter rest is ignored): 0 lp := _lp, 1 do_vat,
// 2 do_fk, 3 do_kasy := 1, 5 rozrach := .T.; any other number writes nothing. A header that
// cannot be locked keeps its mark and counts in ile_bad; a missing one is passed over. All
// locks are released at the end; the current area (NAGLOWEK) is left in order 1.
void zapisz_lp(const platform::Value& lp, double& ile_bad, std::string_view all_odnosnik,
               const platform::Value& nZnacz);

// M_DO_VATU(...): the unit in the VAT register: the sales entry from the toolkit's rate-sum
// table (converted at the average NBP rate for a foreign-currency document) and the deduction
// entry from the caller's eleven deduction privates; on success the headers are marked, the
// carrying header's dates written and ile_ok counted; otherwise ile_bad, and a collective
// header (tekst_3 "Wszystkie") is removed. NAGLOWEK keeps its order and record.
struct VatUnit {
    std::string nr_ew, rodz_ew, odnosnik;
    platform::Date dokdata, cdata_wpl, cdata_wst, data_obow;
    std::string text_dowodu, uwagi, all_odnosnik;
    bool zmiana_dat = false;
    std::string zn_fk;
    platform::Date dostdata;
};
bool m_do_vatu(VatUnit u, double& ile_ok, double& ile_bad);
// ZMIEN_DATE(cOdnosnik, dokdata, zmiana_dat, dostdata): the delivery date of the header and,
// with zmiana_dat, its five dates := dokdata; under the table's semaphore and the record lock.
void zmien_date(std::string_view odnosnik, platform::Date dokdata, bool zmiana_dat,
                platform::Date dostdata);
// WYKASUJ(_odnosnik): deletes the header of the reference.
void wykasuj(std::string_view odnosnik);

// DOK_WTORNE(zn_z_bazy, @wyb_wtorne): whether the primary or secondary document (wtorny
// zn_z_bazy) on which NAGLOWEK stands is posted under the run's standing choice wyb_wtorne
// (0 both, 1 secondary only, 2 primary only, 3 ask each time); the question's "Wszystkie"
// makes the second answer the standing choice.
bool dok_wtorne(int zn_z_bazy, int& wyb_wtorne);

// The operation key of the kind on which DOKUMENT stands: "sp" or "zk", with "_kor" for a
// correction kind of the register or "_sn" for the undocumented sales.
std::string operation_key();

}  // namespace posting
