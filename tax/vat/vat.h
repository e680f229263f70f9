// The VAT structure of documents: net and VAT per rate of a stored document or of the document
// under edit (with the split by goods category, the purchase value and margin of a sale, the
// sums before discount and the difference of a correction), its rescaling to a part of the
// gross total, the running VAT summary of the sales document under edit, the deduction
// structure of a purchase, and the one-stop-shop (OSS) services.
//
// Every computation works on the process's rate-sum table (platform/suite/vat_rates.h): it is
// emptied at the start and holds the result at the end. Amounts are rounded to 0.01 where each
// is formed; sums of rounded amounts are not rounded again.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace tax::vat {

// The results of a document's VAT structure (the by-reference parameters of STRSTAWKOWA).
// new_stawki / old_stawki are rate-sum arrays ({net, VAT} per rate position); a caller that
// keeps its own arrays sets them before the call (they are kept when they are arrays).
// netto_b_bon / vat_b_bon are set only for a sale from stored items; otherwise they keep what
// the caller put there. suma_poz_* is the structure before rescaling (0 without rescaling).
struct Structure {
    double netto_mar = 0, marza = 0;
    double netto_uslugi = 0, vat_uslugi = 0;
    double netto_pozostale = 0, vat_pozostale = 0;
    double netto_material = 0, vat_material = 0;
    double netto_tow_handl = 0, vat_tow_handl = 0;
    double netto_wyr_got = 0, vat_wyr_got = 0;
    platform::Value new_stawki, old_stawki;
    double netto_b_bon = 0, vat_b_bon = 0;
    double suma_poz_netto = 0, suma_poz_vat = 0;
};

// STRSTAWKOWA(cbaza, _rodzaj, _p_zkld, _odnosnik, ..., czy_dokladna, czy_od_netta, ...,
// wart_zal, ...): the VAT structure of a document. cbaza "POZYCJE" (stored items of the
// document _odnosnik; a seventh character "N" means NAGLOWEK already stands on its header) or
// "TYMCZAS" (the document under edit). _rodzaj "sp", "sp_kor", "sp_sn", "zk" or "zk_kor".
// _p_zkld: the branch (nil: the current one). czy_dokladna: the exactness flag of STBR (nil:
// sp_stawki). czy_od_netta: net prices (nil for stored items: the header's od_brutta decides).
// wart_zal: a number rescales the result to that gross total. Always true; a missing header
// or kind is reported and leaves everything zero. NAGLOWEK keeps its state.
bool strstawkowa(const std::string& cbaza, const std::string& rodzaj, const platform::Value& p_zkld,
                 const std::string& odnosnik, Structure& out,
                 const platform::Value& czy_dokladna = {}, const platform::Value& czy_od_netta = {},
                 const platform::Value& wart_zal = {});

// STRSTAW0: the walk over the items behind STRSTAWKOWA; false when the header or the kind of
// a stored document is missing (with its message).
bool strstaw0(const std::string& cbaza, const std::string& rodzaj, const platform::Value& p_zkld,
              const std::string& odnosnik, Structure& out, const platform::Value& czy_dokladna,
              const platform::Value& czy_od_netta);

// ZMIEN_STRU(NoweBRUTTO, ...): rescales the rate-sum table and the twelve sums of out to the
// gross total; a table whose gross total is 0 is left as it is. Always true.
bool zmien_stru(double nowe_brutto, Structure& out);

// WYLICZSTRUKTURE(@astawki, czy_netto, czy_dokladna): the VAT of every row worked out from its
// net sum (czy_netto) or split off its gross sum; rows of the symbols "1" and "2" are left, and
// nothing changes while an advance invoice is handled (f_zalicz). Returns the array.
platform::Value& wyliczstrukture(platform::Value& astawki, bool czy_netto,
                                 const platform::Value& czy_dokladna);

// WYLICZSTRFAST(@aStawki, nPoz, czy_netto, czy_dokladna): the same for row nPoz only.
platform::Value& wyliczstrfast(platform::Value& astawki, int npoz, bool czy_netto,
                               const platform::Value& czy_dokladna);

// STRSTFAST(_rodzaj, czy_dokladna, czy_netto, tab_old, old_stawki, @new_stawki): the
// document's rate-sum array after one item of TYMCZAS (the current record) changed: tab_old
// ({net, VAT, rate key, type letter}) taken out, the item put in, the touched rows worked out.
bool strstfast(const std::string& rodzaj, const platform::Value& czy_dokladna, bool czy_netto,
               const platform::Value& tab_old, const platform::Value& old_stawki,
               platform::Value& new_stawki);

// DAJ_FAST_VAT(_rodzaj, czy_wyswietlac, tab_old, old_stawki, @new_stawki): the running VAT
// summary of the sales document under edit: STRSTFAST, then global_wart / global_podat and the
// totals line. Always true.
bool daj_fast_vat(const std::string& rodzaj, const platform::Value& czy_wyswietlac,
                  const platform::Value& tab_old, const platform::Value& old_stawki,
                  platform::Value& new_stawki);

// The deduction structure of a purchase document (the results of STRODLICZEN). netto_mar and
// vat_mar are added to what they hold when the call starts.
struct Deduction {
    double netto_bezp = 0, vat_bezp = 0;  // "P" deducted in full
    double netto_rozl = 0, vat_rozl = 0;  // "R" to be settled
    double netto_nptr = 0, vat_nptr = 0;  // "N" no right to deduct
    double netto_npa = 0, vat_npa = 0;    // "W" not deducted (fuels)
    double netto_nps = 0, vat_nps = 0;    // "S" not deducted (passenger cars)
    double netto_zwol = 0;                // exempt
    double netto_mar = 0, vat_mar = 0, brutto_mar = 0, marza = 0;
};

// STRODLICZEN(_rodzaj, _p_zkld, _odnosnik, ..., csp_fk): false when the header or the kind is
// missing (with its message).
bool strodliczen(const std::string& rodzaj, const std::string& p_zkld, const std::string& odnosnik,
                 Deduction& out, const platform::Value& csp_fk);

// One-stop-shop services.
// OS_OK_KNT(_kontr, @cPanstwo): whether the customer (a code, or nil for the current record of
// KONTRAHE) may be the customer of this OSS document; fills an empty document country and
// draws the header label.
bool os_ok_knt(const platform::Value& kontr, platform::Value& cpanstwo);
// OS_DAJ_STAWKE(...): the choice of the OSS rate of the current item of TYMCZAS; 2 when it
// changed, 1 otherwise.
int os_daj_stawke();
// OS_DANE_ST(_id): {id, country, percent, kind, description, remarks}, or
// {-1, "", 0, "", "", ""}.
platform::Value os_dane_st(double id);
// OS_DAJ_ID(@aDane, lDodac): element 1 of aDane ({id, country, percent, kind, symbol,
// remarks}) set to the identifier of the rate, appended when asked and missing; -1 otherwise.
platform::Value& os_daj_id(platform::Value& adane, const platform::Value& ldodac);

}  // namespace tax::vat
