// The document picker and batch printing: the selection of stored documents by kind, period,
// customer and state, for the editors, the registers and the batch print.
#pragma once

#include "print/picker/selection_filter.h"

#include <functional>
#include <string>

#include "platform/expr/registry.h"

namespace print {

// SPR_NR(czy_lp, czy_filt, czy_ins, czy_kontr, czy_vatfk, wew_przes, lRodzDok, czyZalCiag, lWz,
// czy_kor, @byl_kom_kor, @co_wz2fakt, Dostawy, cNIP): the document picker over the caller's
// selection context (_dokument, tekst_1, okres, _data_dok, _data_od, _data_do): the current
// headers of the kind and period (every header of the branch when czy_filt is false) that pass
// the selection filter, in a browse. Single choice: true after Enter, NAGLOWEK on the chosen
// header in its previous order, s_odn and _nr_dow (when the caller has them) set from it. Marking
// mode (czy_ins): Ins marks, Enter confirms, s_odn holds "!" + reference per mark; Esc puts back
// the caller's marks. False on Esc, an empty list (with its message), a VAT-register question
// given up or a work table that could not be made. The caller's work area is selected again.
bool spr_nr(platform::expr::Args& args);

// ZR_TYMDOKI(@_nazwa_bazy): creates the picker's work table TYMDOKI (named after the process,
// "v" added; handed back in _nazwa_bazy), empty, open exclusively, current, its tag "jeden"
// (kind, date, number) in control. False when it could not be created, opened (a message) or
// indexed; its files are then gone and the work area of the call is selected again.
bool zr_tymdoki(std::string& _nazwa_bazy);
// Copies into TYMDOKI, from the current NAGLOWEK record on while in_scope holds, every header
// for which the predicate holds (its record number in NR_REK); stops early when a row cannot be
// appended. The number of rows copied.
int copy_headers(const std::function<bool()>& in_scope, const std::function<bool()>& predicate);
// Closes TYMDOKI and deletes its files.
void drop_tymdoki(const std::string& _nazwa_bazy);

}  // namespace print

namespace print {

// DAJ_ODN_PRZES(ktory_format): the reference of the document that the current header's foreign
// document fields name, for a stock kind's second format on sale or first format on purchase;
// "" otherwise. NAGLOWEK and DOKUMENT are left as they were.
std::string daj_odn_przes(int ktory_format);

// The selection of a batch print: the scope of the kind and period in header order 1 and the
// condition on the current header (current, in the range, of the customer and third party).
struct Selection {
    std::function<bool()> in_scope;
    std::function<bool()> condition;
};
// ZR_WARUNKI(lDataSp): the selection from the caller's context (tekst_1, _data_dok, okres,
// _data_od, _data_do, _dokument, tekst_4/_kontrahent, tekst_6/_platnik); the range is tested on
// the receipt date data_wpl with lDataSp true. NAGLOWEK is left in order 1 on the first header of
// the scope that meets the condition, or where the scope ends.
Selection zr_warunki(const platform::Value& lDataSp = {});
// DRUK(l1_kopii, l2_kopii, czynafpf1, _data_dpl, @__plik_cfg): prints the selected documents on
// the open device: l1_kopii copies through the first format (duplicates when _data_dpl is a
// date, written into each header), l2_kopii through the second unless czynafpf1; one document
// (tekst_3 not "Wszystkie": _odnosnik) or all of the selection. " Brak dokumento`w
// spel`niaja`cych wybrane warunki ! " on the device when there is none.
void druk(const platform::Value& l1_kopii, const platform::Value& l2_kopii,
          const platform::Value& czynafpf1 = {}, const platform::Value& _data_dpl = {},
          platform::Value* __plik_cfg = nullptr);

}  // namespace print

namespace print {

// WYB_PODM3(x, y, @tekst_kontr, czy_say, xs, ys, @end_30, @_numer): the third party of a
// selection: " Wszyscy " ("Wszyscy"), " Wybrany " (a customer by its short name into the caller's
// _skr_plat and _platnik; its short name) or, when _numer is a text, a free value ("NUMER").
// True when a choice was made; end_30 (when a text) gets the 30-character description.
bool wyb_podm3(int x, int y, platform::Value& tekst_kontr, const platform::Value& czy_say = {},
               const platform::Value& xs = {}, const platform::Value& ys = {},
               platform::Value* end_30 = nullptr, platform::Value* _numer = nullptr);

// EMISJA(): the batch printing dialog of the main menu: the period, kind, number, customer,
// third party and ordinary or duplicate copies; "WYDRUKI" asks the copies and the device and
// prints the batch. Esc leaves it.
void emisja();

}  // namespace print

#include <array>

namespace print {

// ROW_COLOR1(cAlias, lWz, lZaliczki): the colour positions of a picker row (the row's, then 2
// for the cursor cell) from the current record of cAlias: its role in an advance-invoice chain
// (lZaliczki, tested first) or in a chain of primary and secondary documents (lWz), when
// sp_kolory is 1; else {1, 2}.
std::array<int, 2> row_color1(const std::string& cAlias, const platform::Value& lWz,
                              const platform::Value& lZaliczki);
// DajWtorPier(): the primary and the secondary documents of the current TYMDOKI row written
// below the picker's list; dajwtorpier_lines gives the two 40-character lines.
bool dajwtorpier();
std::array<std::string, 2> dajwtorpier_lines();
// POKAZ_PIERWOTNE(cOdn, lWtorne): the description (partner documents) of the document cOdn, or
// of the current header, in the long-text window.
bool pokaz_pierwotne(const platform::Value& cOdn = {}, const platform::Value& lWtorne = {});
// POK_PIERW_WTOR(cOdn): the window of the document's chain: its first primary document and the
// numbered secondary documents ("Brak dokumento`w pierwotnych i wto`rnych" when there is none).
bool pok_pierw_wtor(const platform::Value& cOdn = {});

}  // namespace print
