// The header forms of the sales documents (invoice, correction, short document), the routines
// they share with the driver and the item editors, and the module-level state of the sales
// editor (the item browse's column tables, the two discount flags and the list of source
// documents).
//
// The forms work on the editor state: the private memory variables the driver declared, read
// and written by name. Each form takes one logical argument, czy_naglowek (true at the first
// entry from the driver, false when an item editor goes back to the header), and returns true
// when the header was accepted.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace sales {

// EDIT_NAGL(czy_naglowek): the header form of invoice-type documents (modes below 12).
bool edit_nagl(bool czy_naglowek);
// K_EDIT_NAGL(czy_naglowek): the header form of the corrections 12 to 15.
bool k_edit_nagl(bool czy_naglowek);
// N_EDIT_NAGL(czy_naglowek): the header form of short documents (receipt, cash-register
// document, daily statement of non-invoiced sales).
bool n_edit_nagl(bool czy_naglowek);

// Anulowanko(gets, a_statline, lPytac): the cancel question of the header forms. True when the
// document is abandoned (its header semaphore released and the stock it took meanwhile given
// back); false when the operator goes on or the give-back failed.
bool anulowanko(const platform::Value& gets, const platform::Value& a_statline,
                const platform::Value& lPytac = {});
// Whether the item stage of a cash register's day of sales has taken the read lines' quantities
// off stock (set while it runs, from its booking of the lines on): before that, the header that
// abandons the document has nothing to give back.
bool register_lines_taken_off();
// Marks it for as long as the object lives (the item stage's run).
class RegisterLinesTakenOff {
  public:
    RegisterLinesTakenOff() = default;
    ~RegisterLinesTakenOff();
    RegisterLinesTakenOff(const RegisterLinesTakenOff&) = delete;
    RegisterLinesTakenOff& operator=(const RegisterLinesTakenOff&) = delete;
    void mark();

  private:
    bool marked_ = false;
    bool before_ = false;
};
// UST_WALUTA(ljestWal): sets jest_waluta (to ljestWal when logical, else from _waluta and
// _faktura); returns the value it had before.
bool ust_waluta(const platform::Value& ljestWal = {});
// CZY_FAKTSP(cDok): the kind of the current enterprise and branch is posted to the VAT
// register (its rodz_ewid is filled).
bool czy_faktsp(std::string_view cDok);
// After1(oBrowse, xOldKey): puts an item browse back on the record that was current.
void after1(const platform::Value& oBrowse, const platform::Value& xOldKey = {});

// WAL_DOK_DEW(_edycja, @_waluta, _alias): the currency of a new document from its kind (the
// current record of the kinds in _alias, "DOKUMENT" when not a text). Always true.
bool wal_dok_dew(bool edycja, platform::Value& waluta, const platform::Value& alias = {});
// DAJ_NIP_KNT(_kontrahent): the customer's NIP, "" when the customer is not found.
std::string daj_nip_knt(std::string_view kontrahent);

// Module-level state of the sales editor. Accessors: a value of the right type sets, anything
// else leaves; the result is the value after the call (_BON_NIE_PR: before).
platform::Value tab1(const platform::Value& nr_el = {});
platform::Value tab2(const platform::Value& nr_el = {});
bool bon_nie_pr(const platform::Value& lCo = {});
bool _bon_nie_pr(const platform::Value& lUstaw = {});
bool przel_bon(const platform::Value& lCo = {});
std::string s_doki(const platform::Value& cCo = {});
// The item stage fills the two column tables (arrays) before each interactive run.
void set_item_columns(const platform::Value& tab_kol, const platform::Value& tab_pict);
// The state above as a run starts with it: no column tables, both discount flags false, no
// source documents.
void forget_editor_state();

// F_CZY_WPISANY(ostatni_rek): the goods of the STAN_MAG record is already on a line of
// TYMCZAS; without ostatni_rek the operator may add the new quantity to that line. True tells
// the caller to drop the line being entered.
bool f_czy_wpisany(const platform::Value& ostatni_rek = {});
// BONIFKI(czy_nowe_bon, _pole): the line's value at its price after discount and its discount
// amount, carried into the header discount and the totals (shown unless czy_wyswietlac is false).
// Always true.
bool bonifki(bool czy_nowe_bon, int pole, bool czy_wyswietlac = true);
// What the header discount amount holds of a line's discount bonifik_p: the amount itself on a
// document priced net, with its VAT at the line's rate on one priced gross (as BONIFKI adds it).
double header_share_of_discount(double bonifik_p, const platform::Value& vat_symbol);
// The header discount amount the lines of TYMCZAS give: the sum of their shares.
double lines_header_discount();

}  // namespace sales
