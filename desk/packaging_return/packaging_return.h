// The packaging-return receipt editor: one new deposit document of returnable packaging
// entered on the sales editor's variables (so that the shared line valuation works on it), saved
// through the transaction journal and handed back to the receipt issue, which prints it.
#pragma once

#include <optional>
#include <string>

#include <string_view>

#include "platform/core/memvar.h"
#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}
namespace platform::tk {
class TBrowse;
}

namespace fiscal {

// FISKOPAK(@odn_fisk): the packaging-return receipt editor: one new deposit document of
// returnable packaging entered and saved; true when it was saved, with its reference in odn_fisk
// (a character argument; "0" when nothing was saved).
bool fiskopak(platform::Value& odn_fisk);
// GETLASTPR(@nr): the number of the branch's fiscal printer's last receipt; nr unchanged when
// the printer cannot be initialised.
void getlastpr(platform::Value& nr);

}  // namespace fiscal

namespace fiscal::packaging_return {

// The open work area of a table of the editor; a table not open is an error naming it.
platform::db::WorkArea& open_area(std::string_view alias);

// DAJ_D_KAUC(@cDok): the first kind of the branch (in kind-symbol order) whose fiscal meaning
// is a deposit ("3"), sold ("s") and booked in stock ("3"); false with cDok unchanged when none.
bool daj_d_kauc(std::string& dok);

// OK_OPAK(mater_pole, nMag, nIlosc): the packaging of the current TYMCZAS line: a code of
// exactly one packaging card fills the line; otherwise the packaging list is offered. True when
// the field may be left (the line filled, or dropped into an earlier line of that packaging).
bool ok_opak(const std::string& mater_pole, std::optional<int> nMag = std::nullopt,
             std::optional<double> nIlosc = std::nullopt);
// F_CZY_WPISANY(): the packaging STAN_MAG stands on is on an earlier line: the operator may add
// a quantity to it; the new line is dropped either way (true). False when it is not there.
bool f_czy_wpisany();
// S_OK_ILOSC(old_il, lZeroOk): the quantity of the current line against zero, the lots and the
// stock; the change from old_il is booked as taken off stock. True when it may stand.
bool s_ok_ilosc(double old_il, bool zero_ok = false);
// The weight read from the scale as the current line's quantity: checked as a typed quantity
// (the maximum stands where the operator takes it) and the line valued again; false with the
// line's quantity as it was when the check refuses it.
bool quantity_from_scale(double weight);
// The packaging list "Lista opakowan`": the packaging cards of the branch, opened nearest the
// code; true with STAN_MAG on the chosen card, false after Esc.
bool view_opak(const std::string& near_code);

// SPR_POLE(przeglad): every line has a quantity and a price; false with a message naming the
// line by its ordinal, the work table left on it and the browse (when given) on the column to
// mend. True with the work table back on the line that was current.
bool spr_pole(platform::tk::TBrowse* przeglad = nullptr);
// WRITE_ALL(): the document saved through the journal (true also when the replay was cut off
// and the complete journal is left for the recovery; byl_zapis tells which). False: nothing was
// written to the master tables.
bool write_all();
// ANULOWANKO(lPytac): the document abandoned: the stock its lines took is given back. False when
// the operator declined or the stock could not be given back.
bool anulowanko(bool pytac = true);
// The document's totals (global_wart, global_podat) summed again from its lines.
void sum_lines();
// The current line valued again from the column that changed (as the sales editor values its
// lines) without the sales editor's running totals on screen: the receipt draws its own.
void value_line(int pole);

// The editor state FISKOPAK declares for the header form, the item browse and the save, in a
// scope of the caller (tests prepare a document the same way).
void declare_state(platform::memvar::PrivateScope& scope, bool czy_parag);

}  // namespace fiscal::packaging_return
