// The document and line rules of the sales editors: the values a line takes from the goods
// card, the field checks of lines and headers, the document-kind filters and the small
// services around document kinds. The line value computation _OBLICZ is declared in
// sales/sales.h. Each check returns true to accept, shows its own message and leaves the
// operator in the field when it refuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace platform::suite {
class PostingUndo;
}

namespace sales {

// The goods' price chain (ZWROC_CENE) through which ODCZYT_Z_MAG proposes a line's sale price
// for the card STAN_MAG stands on, kind "s" for a sales line.
extern platform::Seam<double(const std::string& gdzie)> sale_price_of_card;

// ODCZYT_Z_MAG(co): the value for a line of the card STAN_MAG stands on: "jm", "cena" (the sale
// price for the document), "grupa", "magazyn", "vat_2" / "vat" (the line's VAT symbol with the
// export kind and the enterprise's VAT status), "tabu_vat_2" / "tabu_vat" (the card's own);
// an empty text for any other word.
platform::Value odczyt_z_mag(std::string_view co);

// The VAT share of a gross amount at a rate, by the table sp_stawki chooses (STBR).
double gross_share(const platform::Value& key);
// The value set of the document's VAT structure: "sp_kor", "sp_sn" or "sp".
std::string totals_kind();

// WYL_VATPOZ([N]): the VAT of the current line of an advance invoice from its gross value N
// (or quantity times price) less what the chain's earlier advances invoiced.
double wyl_vatpoz(const platform::Value& n = {});

// PODP_DOK_ZAM(cznaczenie): the first sales kind of the branch whose stock-effect code is
// cznaczenie; three blanks when none.
std::string podp_dok_zam(std::string_view cznaczenie);
// MAX_NA_PARAG(): the most lines a receipt may hold on the configured fiscal printer.
int max_na_parag();
// The message of a copy stopped at that limit: the text and the limit as five characters.
std::string parag_limit_text();
// RAP_ANUL(): the event-log line (6008) of an abandoned document.
void rap_anul();

// S_OK_ILOSC(old_il, czy_real_zam, nSeryjny, lBlokada, lZamienniki, lVxmlImport, @opisbledu,
// lZeroOk, lPowiaz): the quantity of the current TYMCZAS line against stock; books the change
// of the taken-off quantity of the goods card. False refuses the quantity.
bool s_ok_ilosc(double old_il, bool czy_real_zam = false, int n_seryjny = 0, bool l_blokada = true,
                bool l_zamienniki = true, bool l_vxml_import = false,
                std::string* opisbledu = nullptr, bool l_zero_ok = false, bool l_powiaz = false);
// OK_IL_T(@_il): the quantity about to be added to the current line against stock (possibly
// cut, then false for the operator to confirm again); books the line's growth.
bool ok_il_t(double& il);
// The components of a recipe product sold by its components against stock, while the
// product's card (on which STAN_MAG stands) is held by the quantity check.
bool recipe_components_ok(bool import, bool serial, std::string* opisbledu);

// OK_MATER(mater_pole, @grupowe, @CenaZMag, cOdnPierw, nMag, nIlosc): the goods field of the
// current line: the goods taken directly or chosen in the goods list (several as a group on a
// new document), the sale restrictions applied and the goods part of the line written.
bool ok_mater(const std::string& mater_pole, bool& grupowe, platform::Value& cena_z_mag,
              const platform::Value& odn_pierw = {}, const platform::Value& n_mag = {},
              const platform::Value& n_ilosc = {});

// SPR_CZY_REC(@cRecepta): the recipe number of the line's goods when it is realised during
// sale (else empty); false, with the message, when the goods has no card in the warehouse.
bool spr_czy_rec(std::string& recepta);
// DAJ_MARZE(): the window with the margin of the current line.
void daj_marze();

// The buyer's NIP of a receipt: NIP_KUP(@_nip_parag) the form, LIST_NIP_K(@_nip) its customer
// pick, OK_NIPKUP(_nip) its field check.
bool nip_kup(platform::Value& nip_parag);
void list_nip_k(platform::Value& nip);
bool ok_nipkup(const std::string& nip);

// PAR_KONTR1(cOdn, @aTab): the return settings of the documents of a chain; true when a
// document other than the corrected one gets a return. PIERW_PARAG([cOdn]): the document is a
// secondary one whose primary document is a fiscal receipt.
bool par_kontr1(const platform::Value& c_odn, platform::Value& tab);
bool pierw_parag(const platform::Value& c_odn = {});

// _OK_CENA(rodzaj, old_cc): the check of the price (1) or price after discount (2) of a line.
bool _ok_cena(int rodzaj, double old_cc = 0);
// OK_BON(rodzaj, old_proc): the check of a line's discount percent.
bool ok_bon(int rodzaj, double old_proc);
// OK_KOR_VAT(): the VAT-rate cell (the active field holds the rate's description): the rate
// typed or picked, waived-tax symbols refused, export rates warned about.
bool ok_kor_vat();
// OK_BR(): the quantity of a line from the value typed in the fuel-station value column,
// checked against stock (the previous quantity comes back when refused).
bool ok_br();
// OK_KWVAT(old_v): the line's VAT amount below 0 is refused silently.
bool ok_kwvat(double old_v);

// DEL_POZ_SP(BezKasowania, Powiazane): the current TYMCZAS line deleted (or emptied, when it
// is the only one or BezKasowania) with its stock, packaging, linked lines, discount, VAT
// share, additional data and GTU mark; false when declined or the stock give-back failed.
bool del_poz_sp(bool bez_kasowania = false, bool powiazane = true);

// SPR_POLE(przeglad): the whole-document checks of TYMCZAS before a save; false leaves the
// work table on the offending line (and the browse on the column in error).
bool spr_pole(const platform::Value& przeglad = {});
// WYB_STAT_V(): the operator chooses the document's VAT status (_status_vat 4 or 7).
bool wyb_stat_v();
// PISZ_ZNACZNIKI(tab_znacz): the transfer marks reported as done written into the current
// NAGLOWEK header under its record lock.
void pisz_znaczniki(const platform::Value& tab_znacz);
// The five posting marks ({lp, rozrach, do_vat, do_fk, do_kasy}, as PISZ_ZNACZNIKI takes them)
// the branch's NAGLOWEK header of the reference holds; nil when there is none. Read before a
// stored document is saved again: its save writes the header anew, those marks blank.
platform::Value header_marks(const std::string& odnosnik);
// The marks of a stored document saved again: each one this save's postings left unset takes
// the stored header's (stored, from header_marks): the posting it stands for was made before
// and stays (a posting declined or failed this time does not take back the one made before),
// and a statement must not post it again. A mark this save set stays its own; so does one it
// left nil: this save took back the posting the stored mark stood for (a settlement entry under
// the document's old customer or number cancelled), which stands no more.
void keep_marks(platform::Value& tab_znacz, const platform::Value& stored);
// The journal's header of a stored document saved again (jn, on that record) takes the posting
// marks of its stored header (stored, from header_marks): the replay writes them with the
// document and forced with it, so that a loss of power before the save's own marks never
// leaves the postings made before standing under a header saying none of them is made (which a
// statement would post a second time). The save's own postings replace the document's entries
// as for a header written blank.
void carry_marks(platform::db::WorkArea& jn, const platform::Value& stored);
// The marks of a payment on the saved document's header (the NAGLOWEK header of _odnosnik),
// written under the payment's undo as its Payment::marks: the date of the payment recorded and,
// for a payment passed to the cash module, do_kasy. They reach the disk with the payment (a
// loss of power after it never leaves a cash row with a header saying the document was not
// passed to cash, which no later save would mend: the settlement paid, no payment is asked
// again) and a payment undone takes them back. A header whose lock another station holds, the
// operator giving up the retry the lock asks, fails the payment: it is undone and its failure
// said, the header keeping what it had.
void mark_payment(platform::suite::PostingUndo& undo, const platform::Date& paid_on, bool cash);
// The settlement mark of the saved document's header (rozrach of the NAGLOWEK header of
// _odnosnik), written under the settlement entry's undo as its Settlement::marks: set with the
// entry written, cleared with the entry under the document's old customer, kind or number taken
// off. It reaches the disk with the entry, so that a loss of power never leaves the header
// saying the document is in settlements while none of its entries holds it, or saying it is not
// while one does. A header whose lock another station holds, the operator giving up the retry,
// fails the entry: it is undone and its failure said.
void mark_settlement(platform::suite::PostingUndo& undo, bool in_settlements);
// A saved document the operator does not pass to settlements this time ("Nie"): when what it
// posted there before is not what its header owes now (it stands under other data than the
// side, kind, number and party it is now to be settled under, or holds another amount than
// any of `owed`, the gross the save would pass; what the operator kept under its old data is
// not its posting there), its header's settlement mark is taken back, so that the statement's
// settlement run or the next save passes it (taking off what it posted where it stands); what
// it posted stays as it was, and the marks of the other ledgers too.
// The sales and the warehouse saves ask this. True when the mark was taken back (the caller
// leaves its own mark nil, so that the stored one is not kept).
bool settlement_left_under_other_data(std::string_view kier, std::string_view dokument,
                                      std::string_view numer, std::string_view kontrahent,
                                      const std::vector<double>& owed);

// OK_DOK(stary_dok, y, lJednaWal, cWaluta, lKaucja): the kind in _dokument may be given to
// the header (picked from the admitted kinds when it is not); baza_dok is left selected,
// without a filter, on the accepted kind.
bool ok_dok(const platform::Value& stary_dok = {}, const platform::Value& y = {},
            const platform::Value& jedna_wal = {}, const platform::Value& waluta = {},
            const platform::Value& kaucja = {});
// The kind's name as a sales header shows it from column 15, beside the kind field: converted
// for display and cut (or padded) to the 20 columns before the header's "Data" at column 36,
// one column kept blank, so that no name the kinds register holds runs over the date.
std::string kind_name_shown(std::string_view stored_name);
// OK_NUMER(text_dowodu, _nr_dowodu, _dok, lSerAutomat): the number may be given to the
// document (in range, not used by another document of the kind).
bool ok_numer(const std::string& text_dowodu, double nr_dowodu, const std::string& dok,
              bool ser_automat = false);
// OK_DATA_NAGL(stawki_rycz, czy_z_sprz, @lNetto, lKorekta): the check of _data_dok; lNetto
// (nullptr when not given) may take the price kind of the day's non-invoiced sale.
bool ok_data_nagl(bool stawki_rycz, bool czy_z_sprz = false, bool* l_netto = nullptr,
                  bool l_korekta = false);

// SHOW_BONIFIK(input, kol_zest, czego, tekst_dodat): the header's discount line, edited when
// input is true (percent, and the amount without a VAT register); false after Esc.
bool show_bonifik(bool input, int kol_zest = 38, const platform::Value& czego = {},
                  const platform::Value& tekst_dodat = {});
// OK_BON_PROC(rodzaj, _czego): the header discount percent (1) or amount (2) in range.
bool ok_bon_proc(int rodzaj, const platform::Value& czego = {});
// PRZEL_PROC_BON(): the header percent given to the lines (all, or those without a discount)
// and every line valued again; false when the operator declined.
bool przel_proc_bon();
// PRZEL_KWOT_BON(): the header amount turned into one percent for every line; false when
// declined or when the amount exceeds the document's value.
bool przel_kwot_bon();
// PRZEL_KOR_CEN() / PRZEL_KW_KOR(): the lines of a value correction priced again from their
// prices in the corrected document by the header's percent / amount of change.
bool przel_kor_cen();
bool przel_kw_kor();
// DEL_BON_POZ(): the header amount less the discount of the line about to be deleted.
void del_bon_poz();
// The header discount amount written again on the header's discount line (the whole line drawn
// when the row still holds the discount question); sales documents only, with _czy_jest.
void show_header_amount();

// The document-kind filters of the header's kind check, for the current baza_dok record.
bool dokfilter0();
bool dokfilter01();
bool dokfilter1();
bool dokfilter2();
bool dokfilter3();
bool dokfilter4();
bool dokfilter5();
bool dokfilter6();
bool dokfilter7();
bool dokfilter8();
bool dokfilter9();
bool dokfilt10();

}  // namespace sales
