// The statement of documents (ZEST_FAK): the parameters, the selection of the headers, the
// printed statement and the posting questions that follow it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace posting {

// A statement printed on the device the operator chooses: the device routines' privates are
// declared for the time of the print (dev_left from sp_lmargin, dev_tytul and dev_stopka as
// given, dac_stronke when asked), the device is chosen and opened for at least min_lines
// lines a page, body prints (a break raised by the device routines ends it) and the device is
// closed on every way out. `what` names the statement (the file name proposed for a printout
// to a file). True when a device was chosen.
bool na_urzadzeniu(std::string_view what, int min_lines, const platform::Value& tytul,
                   const platform::Value& stopka, bool dac_stronke,
                   const std::function<void()>& body);

// DAJ_OKRES at (x, y) over the statement's privates _data_dok, okres, _data_od, _data_do and
// tekst_1, written back when the operator confirmed; ostat_30 receives the period's
// description. False on Esc.
bool daj_okres_zest(int x, int y, platform::Value* ostat_30 = nullptr);

// ZEST_FAK(): the parameter screen of the statement of documents, its print on the chosen
// device and the questions that pass the printed documents to the suite's modules. Returns
// when the operator leaves the parameter screen with Esc.
void zest_fak();

// ZROB_WARUNKI(lDataSp): restricts the current table (NAGLOWEK) to the statement's kind,
// period and customer (the caller's privates tekst_1, _data_dok, okres, _data_od, _data_do,
// tekst_4, _kontrahent, _dokument): a scope on its current order and a filter; positioned on
// the first record. The period from-to is tested on data_wpl when lDataSp (order 8 set by the
// caller), else on data_dok.
void zrob_warunki(bool lDataSp);

// DRUKOWANIE(czy_fiskal, czy_od_ns, ksdatasp): prints, on the open device, the documents of the
// current kind that still have something to post, one statement per date with its totals and
// a grand total; sets brak_faktur when nothing was printed. Reads only.
void drukowanie(bool czy_fiskal, bool czy_od_ns, bool ksdatasp);

// The posting questions after a printed statement: one question per module present, a
// posting run for each one answered with yes.
void pytania_przesylu(bool lNetto, bool ksdatasp, int dokivat);

// PRZESYL_DO(nZnacz, juz_ksieg, lNetFisk, ksdatasp, dokivat): the posting run of the printed
// documents to one module (1 VAT register, 2 finance-accounting, 3 cash and bank, 4 book or
// lump-sum register, 5 settlements): one chosen document, all of them one by one, or all of
// them collectively (tekst_3 "Wszystkie"), a posting per date or for the whole period.
void przesyl_do(int nZnacz, bool juz_ksieg, bool lNetFisk, bool ksdatasp, int dokivat);

// ZEST_PARAG(): the statement of receipts of a period, of all receipt kinds or of the chosen
// ones, each payment form with its sum; returns when the operator leaves its screen with Esc.
void zest_parag();
// DAJ_ARR_PAR(): the symbols of every receipt kind of the branch, each followed by "`".
std::string daj_arr_par();
// WYBOR_PARAG(x, @cParagony): the marking list of receipt kinds; true when the marks were
// accepted (every kind marked gives "wszystkie"), false on Esc (the choice kept) or when no
// receipt kind exists (the choice emptied).
bool wybor_parag(int x, std::string& cParagony);
// ZROB_ZEST(...): the statement of receipts for the period and the choice of kinds (parag_all
// read by name); an empty choice is refused and the caller's row set to 3. The work table is
// removed on every way out.
void zrob_zest(const std::string& tekst_1, platform::Date data_dok, const std::string& okres,
               platform::Date data_od, platform::Date data_do, const std::string& cParagony,
               int& opcja);

// ZEST_SP([czy_ksiegowac]): the daily statement of undocumented sales ("Sn ") of a day, a month
// or a range, each document's items on a page of their own; for posting (the default) only the
// documents still to be posted, followed by the posting questions. Repeats until the period
// question is left with Esc.
void zest_sp(const platform::Value& czy_ksiegowac);
// DRUKOWANIE of the daily statement: the "Sn " documents from the current header of NAGLOWEK
// on (its scope set by the caller) printed on the open device; sets brak_faktur when none was.
void drukowanie_sn();
// OK_DZIEN_SN(dzien_sn): the day has an "Sn " document (its reference into _odnosnik); says
// why not.
bool ok_dzien_sn(const platform::Value& dzien_sn);

}  // namespace posting
