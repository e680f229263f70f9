// The posting runs of the statements: the posting marks of the document headers and the
// posting of a unit of documents to each of the suite's modules.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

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
// CZYFKTOWAR(nZnacz) / CZYFKDOK(nZnacz): the finance-accounting run (2) sends the amounts by
// goods accounts (sp_fktowar 2 or 3) / the document's own amounts (sp_fktowar 1 or 2).
bool czyfktowar(int nZnacz);
bool czyfkdok(int nZnacz);
// SYMBOPER(zn_fk): the operation of the account split by goods: "w" for an internal warehouse
// kind (stock effect "1" or "2"), "z" for a purchase, "s" otherwise.
std::string symboper(const std::string& zn_fk, const std::string& magazyn);
// DAJ_GLOBAL_WEW(cOdnosnik, @l_wart, @l_sp): the purchase value and the internal valuation
// (sp_cfk) of the lines of the document.
void daj_global_wew(const std::string& odnosnik, double& l_wart, double& l_sp);
// The amounts the document NAGLOWEK stands on (its kind current in DOKUMENT) adds to a unit of
// finance-accounting: the ten category privates (netto_uslugi ... vat_wyr_got, sign changed
// for a reversing sale correction), the toolkit's rate-sum table and F_BRUTTO, F_NETTO, F_VAT
// from it, _global_wart and _global_sp of an internal warehouse document, and the rows by goods
// account in ackwoty when the setting asks them. False when the account split refused.
bool fk_document_amounts(platform::db::WorkArea& h, platform::db::WorkArea& dk,
                         const std::string& zn_fk, platform::Value& ackwoty);
// The average NBP rate for income tax of the day before the receipt date (DOBRA_WAL "dochodowy"):
// its record, kind 3 and value; false, told to the operator, when there is none (the amounts
// then stay in the currency).
bool income_tax_rate(platform::Date cdata_wpl, std::string& id_kurs_ks, double& kurs_ks,
                     double& wart_kks);
// The counters and marks after a target routine's posting: accepted, the headers of the
// reference list get the target's mark (znacz, with lp for the book) and ile_ok one more;
// refused, ile_bad one more. The selected work area stays.
void count_posting(bool wynik, std::string_view all_odnosnik, int znacz, const platform::Value& lp,
                   double& ile_ok, double& ile_bad);
// M_DO_EFKI(...): the unit in finance-accounting through DO_EFKI (its tables opened for the
// posting), a foreign-currency unit converted at the average NBP rate for income tax first;
// on success the headers of all_odnosnik marked (do_fk) and ile_ok counted, else ile_bad.
struct FkUnit {
    std::string zn_f;          // "s", "z" or "w"
    std::string dokument;      // the posted kind (the foreign one when the document names it)
    std::string text_dowodu;   // the posted number
    platform::Date dokdata;    // the FK posting date (DATA_KSIEG "fk")
    platform::Date dokdata2;   // the document's date
    platform::Date cdata_wpl;  // the receipt date (the rate is the day before)
    std::string all_odnosnik;  // the documents of the unit
    bool wszystkie = false;    // a collective run
    bool show = true;          // the top row names the day while posting (not a whole period)
    platform::Value ackwoty;   // rows by goods account
    bool kwoty_dok = true;     // CZYFKDOK
    std::string uwagi_fk, nr_ksef;
};
bool m_do_efki(const FkUnit& u, double& ile_ok, double& ile_bad);

// DAJ_OBCY(@dokobcy, @nrobcy): the document the header NAGLOWEK stands on refers to: for a
// sale kind the header whose reference its nr_obcego holds (its kind and number, "" when not
// found), for a purchase its dok_obcego and nr_obcego.
void daj_obcy(std::string& dokobcy, std::string& nrobcy);
// M_DO_ROZRACH(...): the unit in settlements: refused without a payment date, and for a sales
// correction without the corrected document; the account of the counterparty or the payer
// (sp_kontr); a purchase kept under the supplier's document, a correction of one naming the
// document it corrects; the operator confirms remarks, payment date and form; ZAPIS_ROZR; on
// success the headers marked (rozrach) and ile_ok counted, else ile_bad (nothing when the
// operator declined the payer question).
struct SettleUnit {
    std::string zn;  // the kind's side, "s" or "z"
    platform::Date dokdata, platdata, cdata_wpl;
    double wartosc = 0, podatek = 0;
    std::string dokument, text_dowodu, waluta, kontrahent, platnik, dokobcy, nrobcy;
    std::string all_odnosnik, cdokinfroz, odnosnik, f_plat;
    // A purchase correction's corrected document, as its header names it (kzp_dokum, kzp_numer).
    std::string kzp_dokum, kzp_numer;
};
bool m_do_rozrach(const SettleUnit& u, double& ile_ok, double& ile_bad);

// The book of revenue and expenses (_wrk_ksiega and p_ksiega) / the lump-sum register
// (_wrk_ryczalt and p_ryczalt) is kept.
bool book_active();
bool lump_sum_active();
// MOZNA_DO_KS(@lOstZal): the book position of the header NAGLOWEK stands on; 999999 for a
// document inside an advance-invoice chain or the last one of a chain not closed yet (taken
// as posted); lOstZal true for the final document that closes its chain.
double mozna_do_ks(bool& lOstZal);
// KS_WYL_KOL(cOdnosnik, @aWartosc, @aKol, nKolDom): the purchase document's value split over
// the book's expense columns 10-14 by each line's column (nKolDom for a line without one); a
// price correction kind (stock effect "5") counts quantity times the price difference.
void ks_wyl_kol(const std::string& odnosnik, std::vector<double>& wartosci,
                std::vector<int>& kolumny, int kol_dom);
// M_KSIEG_RYCZ(...): the unit in the book (KSIEGUJ: one column and value, or the columns of a
// split purchase) or, without a book, in the lump-sum register (RYCZALTUJ: the amounts per
// rate position); a foreign-currency unit converted at the average NBP rate for income tax.
// On success the entry's number lp written into the headers and ile_ok counted; else ile_bad
// (a book amount of 0 is refused with a message).
struct BookUnit {
    platform::Date dokdata, cdata_wpl;
    std::string dokument, text_dowodu, uwagi, nr_ksef, all_odnosnik;
    platform::Value jaki_opis, opis_szcz;
    int kol = 0;
    bool osobno = false;  // the value goes by the columns below
    std::vector<int> kolumny;
    std::vector<double> wartosci;
    double wartosc = 0, wart_dod = 0;
    double kw[10]{};
};
bool m_ksieg_rycz(BookUnit u, double& ile_ok, double& ile_bad);

// DAJ_WART_ZAPL(zn): the amount still to be paid on the document NAGLOWEK stands on: what its
// settlement (under the supplier's document for a purchase, else its own) has still to pay,
// or its gross when there is none (in the currency for a currency document).
double daj_wart_zapl(const std::string& zn);
// M_DO_KASY(...): the unit in cash and bank: a receipt straight into cash (a collective run, a
// fiscal kind, a kind without settlements) or the payment of the document's settlement; on
// success the headers marked (do_kasy) and ile_ok counted, else ile_bad.
struct CashUnit {
    std::string zn, dokument, text_dowodu, uwagi, waluta, all_odnosnik;
    std::string odnosnik;  // the document's own reference (one document posted alone)
    platform::Date dokdata;
    double wartosc = 0;
    bool wszystkie = false;
};
bool m_do_kasy(const CashUnit& u, double& ile_ok, double& ile_bad);

// ZMIEN_DATE(cOdnosnik, dokdata, zmiana_dat, dostdata): the delivery date of the header and,
// with zmiana_dat, its five dates := dokdata; under the table's semaphore and the record lock.
void zmien_date(std::string_view odnosnik, platform::Date dokdata, bool zmiana_dat,
                platform::Date dostdata);
// WYKASUJ(_odnosnik): deletes the header of the reference.
void wykasuj(std::string_view odnosnik);

// ZROB_ODNOSNIK(text_dowodu, dokdata, cUwagi, ckontr, nkol): appends, under a lock of the
// whole header table, the header that stands for a collective entry in the VAT register (all
// four dates dokdata, both numbers text_dowodu, marked as passed to VAT, FK and cash, not
// current) and returns its new reference; "" when the table cannot be locked or the record
// cannot be added. NAGLOWEK stays on its record.
std::string zrob_odnosnik(const std::string& text_dowodu, platform::Date dokdata,
                          const std::string& uwagi, const std::string& kontr, int kol);
// DAJ_JESZCZE(x, y, @nr, @uwagi, tekst, do_zest): the "Dodatkowe dane" window (tekst its title
// when given): the statement number, which cannot be left empty, and the remarks; F2 puts the
// suggestion do_zest into the field being edited. False when it was left with Esc.
bool daj_jeszcze(int x, int y, std::string& nr, std::string& uwagi, const std::string& tekst,
                 const std::string& do_zest);
// SAVE_SUMY(cOdnosnik, _kol_ks): without a column, the collective purchase header's book
// column 9 or 16 becomes 9 and 7 or 8 becomes 7; with one, nothing changes.
void save_sumy(const std::string& odnosnik, std::optional<int> kol);

// DOK_WTORNE(zn_z_bazy, @wyb_wtorne): whether the primary or secondary document (wtorny
// zn_z_bazy) on which NAGLOWEK stands is posted under the run's standing choice wyb_wtorne
// (0 both, 1 secondary only, 2 primary only, 3 ask each time); the question's "Wszystkie"
// makes the second answer the standing choice.
bool dok_wtorne(int zn_z_bazy, int& wyb_wtorne);

// The operation key of the kind on which DOKUMENT stands: "sp" or "zk", with "_kor" for a
// correction kind of the register or "_sn" for the undocumented sales.
std::string operation_key();

}  // namespace posting
