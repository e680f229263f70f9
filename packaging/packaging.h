// Packaging services other areas call: returnable packaging on documents and the packaging
// balances of counterparties. Those not built yet have their bodies in packaging/not_built.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace packaging {

// The packaging-balance transaction kept in KNT_OPAK beside the document journal.
// T_TRANSACTION(): opens this process's transaction (its marker row); false when the row was
// not appended or KNT_OPAK is not open.
bool t_transaction();
// T_COMMIT(nr_trans): applies the transaction nr_trans (text: a recovery; otherwise this
// process's) to the balance rows and removes its journal rows; true also when it wrote nothing.
bool t_commit(const platform::Value& nr_trans = {});
// T_NIEZREAL(@nr_tran): whether a transaction of any process is still unapplied; its name in
// nr_tran ("" none, and none when KNT_OPAK is not open).
bool t_niezreal(platform::Value& nr_tran);
// T_ROLLBACK(): removes every journal row of every process and clears the marks they set.
void t_rollback();
// WRITE_TRPOZ(cOdn, cMat, nMag, nCena, dData, nIle, cSp, lNetto, lDokKauc): fills the new
// journal item TRANPOZ stands on with a packaging item from the packaging's card. Always true;
// a missing card is reported and leaves the record unfilled (the stock booking then fails).
bool write_trpoz(const std::string& cOdn, const std::string& cMat, int nMag, double nCena,
                 const platform::Value& dData, double nIle, double cSp, bool lNetto,
                 bool lDokKauc = false);

// INISHKOPAK(cCustomer), FRESHSHKOPAK(oBrowse, cCustomer), SHKOPAK(oBrowse, cCustomer),
// CLSHKOPAK(oBrowse): the pane of a customer's packaging balances in the lower half of the
// customer register: opened (its browse returned), pointed at a customer and redrawn, given the
// focus (rows added, corrected, deleted, searched; with uwagi the notes of a row edited with
// Alt+F4), closed (packaging/balances/pane.cpp).
// ED_OPAK: the form of one balance row (new: packaging, prices, quantity; otherwise the
// quantity); OK_KNT_OPAK the check of the whole row (of a correction: its quantity and that the
// row is still there), OK_KNT_CENA / OK_KNT_ILOSC of a price and a quantity. DR_SAL_OPA(cCustomer):
// the customer's packaging balance printed on the device the operator chooses
// (packaging/balances/balance_print.cpp); L_OP_SALDA(cCustomer) the number of its table lines (0:
// nothing to print, or a packaging with more sale prices than can be held).
platform::Value inishkopak(const std::string& kontrahent);
void freshshkopak(const platform::Value& przeglad, const std::string& kontrahent);
void shkopak(const platform::Value& przeglad, const std::string& kontrahent, bool uwagi = false);
void clshkopak(const platform::Value& przeglad);
bool ed_opak(bool nowy, const std::string& kontr, std::string& opak, int& mag, double& cena,
             double& cena_sp, double& ilosc);
// ED_OPAK with the row's notes: lNowy true a new row, false a correction (the notes after the
// other fields when uwagi is given), any other value with uwagi the notes alone (the row's
// quantity still checked); uwagi gets the notes typed when the form is confirmed.
bool ed_opak(const platform::Value& lNowy, const std::string& kontr, std::string& opak, int& mag,
             double& cena, double& cena_sp, double& ilosc, std::string* uwagi);
bool ok_knt_opak(bool nowy, const std::string& kontr, const std::string& opak, int mag, double cena,
                 double cena_sp, double ilosc);
bool ok_knt_cena(double cena);
bool ok_knt_ilosc(double ilosc);
void dr_sal_opa(const std::string& kontrahent);
int l_op_salda(const std::string& kontrahent);
// GG_WER_KOP(): the check of the customers' packaging balances against the documents: a report
// of every balance row of the branch with the items of the chosen period that moved it, the
// balance each document carried, the balance computed from the items and their marks
// (packaging/balances/verification.cpp). SKROT_KNT(cCustomer): the customer's short name
// (blanks when the customer is missing).
void gg_wer_kop();
std::string skrot_knt(const std::string& kontrahent);
// OPAKUKONTR(): the report of the packaging held by the branch's counterparties, per packaging
// and warehouse beside the card's stock, written to the file <process name less 2>s.ooo and
// shown in the viewer, after the operator's yes (packaging/balances/holdings_report.cpp).
// ZR_TMP_OP(@name): its work table of sums (alias tmp_opknt) made empty, its name handed back.
void opakukontr();
bool zr_tmp_op(std::string& nazwa_bazy);

// The goods-packaging links window over the lower part of the screen: INISHOPAK(_klucz,
// lWybor, lOpak, lOpakPow) opens it for a 29-character goods key, FRESHSHOPAK re-scopes it,
// SHOPAK hands it the keys, CLOSESHOPAK closes it (packaging/links/window.cpp).
platform::Value inishopak(const std::string& klucz, bool lWybor = false, bool lOpak = true,
                          bool lOpakPow = false);
void freshshopak(const platform::Value& przeglad, const std::string& klucz, bool lOpak = true,
                 bool lOpakPow = false);
void shopak(const platform::Value& przeglad, const std::string& klucz,
            const platform::Value& cKluczOpak, bool lOpak = true, bool lOpakPow = false);
bool closeshopak(const platform::Value& przeglad);
// SHOPAK for a picker: with a place for cKluczOpak the window chooses, starting on that
// packaging key and leaving the chosen link's packaging key there ("" after Esc).
bool shopak(const platform::Value& przeglad, const std::string& klucz, std::string* cKluczOpak,
            bool lOpak = true, bool lOpakPow = false);

// Packaging bound to goods lines of the edited document (SPR_POWIAZ, which validates the
// quantity of a linked line, is in sales/rules/linked_goods.h). OP_ZDJ_ZW(...) and
// PELU_OP_ZDJ(old, new) follow a quantity change of the line with its packaging (PELU_OP_ZDJ:
// its linked cartons and foils, false with a message when the quantity went down). OP_ZDJ_ZW (the
// current tymczas line's returnable packaging, packaging/returnable/bound_lines.cpp): the link
// taken (asked, chosen among several with WYBOR_OPAK) and recorded in nr_pow, the packaging
// line changed by the goods change through OP_AKT_ZW (il_przed: the line's goods quantity
// before the change, from which whole crates are counted); false refuses the goods quantity. The
// goods code, warehouse and price default to the line's. MOZNA_KAUC: a deposit packaging (the
// current STAN_MAG card) may go onto the document.
bool op_zdj_zw(double old_il, double new_il, bool oper_zak, bool netto, const platform::Value& zm,
               bool powiaz, const platform::Value& material = {},
               const platform::Value& magazyn = {}, const platform::Value& cena = {});
bool op_akt_zw(double il, bool oper_zak, bool netto, bool edyc_tow, const std::string& mat, int mag,
               double cena, double il_przed = 0);
bool wybor_opak(const std::string& klucz_tow, std::string& klucz_opak);
bool mozna_kauc();
bool pelu_op_zdj(double old_il, double new_il);
// PELU_OP_DEL() deletes the line's linked carton-and-foil packaging (packaging/links); the linked
// goods lines are removed through sales/rules/linked_goods.h.
void pelu_op_del();
// T_DR_OSW(cOdn): offers the goods-issue list and the goods-receipt statement of a
// sales document after its print, for every issue note copied onto it.
extern platform::Seam<void(const std::string& odnosnik)> t_dr_osw;
// DEL_OPAK_S(lOdwrotnie, lBlokStan): every quantity the edited document's packaging lines hold
// off stock given back (held again with lOdwrotnie), every record locked first (only the
// semaphore without lBlokStan, under the caller's file lock); a failed move is undone. False:
// nothing given back, the document is not to be abandoned. DEL_TYMOPAK(@nWartOpak, lOperZak,
// lNetto): the current live line deleted with what it holds given back, the total lowered
// (packaging/returnable/deletion.cpp).
bool del_opak_s(bool lOdwrotnie = false, bool lBlokStan = true);
bool del_tymopak(double& wart_opak, bool oper_zak, bool netto);
// Packaging on printed documents. Counts and values: ILE_POPAK(cOdn) packaging lines,
// ILE_OPAK_R(cOdn) packaging-return lines, PELU_ILEPOZ(cOdn) the last item of the linked
// packaging, WART_OPAKOW(cOdn) the gross packaging value (negated for correction kinds,
// DOKUMENT standing on the kind), OPAK_SALDO(cOdn) the counterparty's balance before the
// document valued, sign reversed, T_RODZAJ_FA(cDok, n) the format codes of the linked packaging
// forms, T_WAGA_OPAK(cOdn, @kart, @folii) the carton and foil weights. The linked-packaging ones
// are in packaging/links/printouts.cpp, ILE_POPAK and ILE_OPAK_R in
// packaging/returnable/print_counts.cpp.
int ile_popak(const std::string& odn);
int ile_opak_r(const std::string& odn);
int pelu_ilepoz(const std::string& odn);
double wart_opakow(const std::string& odn);
// The items of a stored document that its deposit document takes: its deposit packaging given
// out (not bound to a goods line, marked for the deposit document, a positive quantity).
bool deposit_item(platform::db::WorkArea& p);
// The gross value of those items of the stored document cOdn (its deposit document's value),
// valued and signed as WART_OPAKOW.
double wart_kaucji(const std::string& odn);
// A line of a deposit document: quantity ilosc at the sale's price cena, net and VAT of its
// rate; from its gross value (VAT taken out of it) when the sale is priced gross, else the VAT
// of its net value.
struct DepositLine {
    double net, vat;
};
DepositLine deposit_line(double ilosc, double cena, const platform::Value& vat_symbol, bool gross,
                         bool exact);
// The gross value the deposit document made from the stored document cOdn holds: its deposit
// items (as WART_KAUCJI takes them), each valued as the deposit document's line, signed as
// WART_OPAKOW.
double wart_dok_kauc(const std::string& odn);
// The linked cartons and foils issued in a period (packaging/links/issue_summary.cpp).
// IssueSummary [cartons, foils][domestic "FV", export "EX", intra-Community "WD"][pieces, kg];
// IssueLine [cartons, foils][pieces, kg]. OP_POW_POZ(@aIlWagi): the cartons and foils of the
// POZYCJE goods line (a later carton or foil item of the line replaces an earlier one); false
// when a packaging card was missing (told). T_OBLPODS(od, do, @aPodsumy): the summary of the
// issue notes of the kinds of sp_dokpelu carried over onto a secondary sales document; false
// (zeros) when a problem was told. T_PODSOPAK() (registered): the menu entry, period, sums and
// printout; always true.
using IssueSummary = std::array<std::array<std::array<double, 2>, 3>, 2>;
using IssueLine = std::array<std::array<double, 2>, 2>;
bool op_pow_poz(IssueLine& il_wagi);
bool t_oblpods(const platform::Date& data_od, const platform::Date& data_do, IssueSummary& podsumy);
bool t_podsopak();
// OP_ZM_CENY(lNettoStare, lNettoNowe): the sale prices of the edited document's packaging lines
// (TYMOPAK) converted from net to gross or back with their cards' VAT rates; a line whose card
// is missing keeps its price. Always true.
bool op_zm_ceny(bool lNettoStare, bool lNettoNowe);
double opak_saldo(const std::string& odn);
std::string t_rodzaj_fa(const std::string& dok, int ktory_rodz);
void t_waga_opak(const std::string& odn, double& waga_kart, double& waga_folii);
// The printed packaging tables DR_OPAK / DR_R_OPAK(_rodzaj_fa, _odnosnik, glob_w_op, tab_nagl,
// len_stopka, @byl_kom, linia, @nr_str) at the format lines "#op" and "#ro"
// (packaging/balances/document_tables.cpp): false when the line's control codes are wrong, the
// format is missing or (DR_OPAK) the document has no packaging; byl_kom: the missing-card
// message was shown during this print; nr_str: the next page's number. DR_OP_PELU(_rodzaj_fa,
// _odnosnik, tab_nagl, len_stopka, @nr_str) at "#to" (packaging/links/receipt_table.cpp).
bool dr_opak(const std::string& rodzaj_fa, const std::string& odn, double glob_w_op,
             const std::vector<std::string>& tab_nagl, int len_stopka, platform::Value& byl_kom,
             const std::string& linia, int& nr_str);
bool dr_r_opak(const std::string& rodzaj_fa, const std::string& odn, double glob_w_op,
               const std::vector<std::string>& tab_nagl, int len_stopka, platform::Value& byl_kom,
               const std::string& linia, int& nr_str);
bool dr_op_pelu(const std::string& rodzaj_fa, const std::string& odn,
                const std::vector<std::string>& tab_nagl, int len_stopka, int& nr_str);
// PRZEP_OPAK(cOdn, lOperZak, lStareNetto, lNoweNetto): the packaging items of a stored document
// read into TYMOPAK (packaging/returnable/load.cpp): one live line per packaging, warehouse,
// purchase and sale price, its quantity negated unless lOperZak, the sale price turned between
// net and gross when the documents differ (global_opak and psk_ile_ok followed when they are
// numbers), and without sp_ceny a copy line "T" per item record (OP_DOD_AN). False, after its
// message, when a line could not be appended: the copy lines are then removed.
bool przep_opak(const std::string& odnosnik, bool zakup = true, bool stare_netto = true,
                bool nowe_netto = true);
bool op_dod_an();
// ODDAC_OPAK(cOdn): the packaging items of no goods line of the stored document cOdn taken back
// from their stock records (the card, and with price history its lot, less the item's ilosc)
// and deleted, each item with its records under their record locks. An item whose records
// cannot all be locked is left whole; the result is then false (true when every item was taken
// back). The work areas of POZYCJE and STAN_MAG come back as they were.
bool oddac_opak(const std::string& odnosnik);
// ZROB_AN_TOW(_mat, _cen, _mag, lSynt, lOdbl, lZapRec): a new STAN_MAG record of the goods item
// in the warehouse at the price, made by ZROB_APPE from the item's goods card there; true when
// made, STAN_MAG then on the new record (else on the record it stood on), its order kept.
bool zrob_an_tow(const std::string& mat, double cen, int mag, bool synt, bool odbl = true,
                 bool zap_rec = true);
// The packaging work table TYMOPAK of the edited document (packaging/returnable/work_table.cpp).
// ZROB_TYMOPAK(@_nazwa_bazy): made empty and opened exclusively with its three orders, order 1
// active (a name that is not a non-empty text becomes the process's work-table name + "d",
// handed back); false, after its message when the table or an order could not be made, with
// both files erased. CLTYMOPAK(_nazwa_bazy): closed and its files erased. ZAL_SCOPY() /
// ZDJ_SCOPY(): orders 1 and 2 limited to the live lines / unlimited, the active order kept.
// S_WART_OPAK(n): the packaging total painted at row 20, column 23. OPCENSPBR(lNettoWe,
// lCzyOrder): the gross sale price of the current line (the packaging's VAT added to a net
// price; 0 with a message when its card is missing); lCzyOrder not logical: true (the routine
// puts STAN_MAG on its order 2 itself).
bool zrob_tymopak(platform::Value& nazwa_bazy);
bool cltymopak(const platform::Value& nazwa_bazy);
bool zal_scopy();
bool zdj_scopy();
// The packaging work table is open and holds a line the document shows (a packaging code,
// not deleted, not a copy of the stored version): a document of packaging alone has contents.
bool has_live_lines();
bool s_wart_opak(double wart_opak);
double opcenspbr(bool netto, const platform::Value& czy_order = {});
// The editors' start of a document's packaging: ZROB_TYMOPAK(@PlikOpak), the work table made
// under the editor's PlikOpak (its name handed back there); false when it could not be made.
bool zrob_tymopak();
// DAJ_IL_POW(nIleTow, nIleTowOp, nCalk, @nIleOpak): the packaging change of a goods change of
// nIleTow with nIleTowOp goods per packaging, under the link's rule for a quantity that is not
// whole (1 refuse with a message, 2 complete to the next whole number away from zero, 3 ask);
// false when the goods quantity has to be corrected.
bool daj_il_pow(double il_tow, double il_tow_op, double calk, double& il_opak);
// The packaging a goods quantity brought onto a document under a link, without a question: the
// quotient, completed to the next whole packaging under the completing rule (2).
double il_pow_brought(double il_tow, double il_tow_op, double calk);
// OP_DEL_STARE(cOdn, nLiczKonc, @nLicznik): every stand-alone packaging item of the stored
// document put into the journal for deletion (the counter advanced per item when both numbers
// are given); false after a refused journal append, with its message.
bool op_del_stare(const std::string& cOdn);
bool op_del_stare(const std::string& cOdn, const platform::Value& nLiczKonc,
                  platform::Value* nLicznik);
// OPAK2POZ(cOdn, dData, lNetto, lOperZak, lPozZero, lKntOpak, lCzyZwr): the packaging work
// table written into the open journal: the deleted lines' stored effect given back, every live
// line an item, its stock changed by the new less the stored movement, the balance posted.
// False at the first failure (the save then discards its journal).
bool opak2poz(const std::string& cOdn, const platform::Value& dData, bool lNetto, bool lOperZak,
              bool lPozZero, bool lKntOpak, bool lCzyZwr);
// OPAK2KONTR(cKontr, cMat, nMag, nCena, nIle, nCenaBr, lKntOpak): the quantity added to the
// counterparty's balance row of that packaging, warehouse and prices through the KNT_OPAK
// journal (the row made when missing); lKntOpak not logical: sp_kntopak. Nothing is posted
// (true) without the flag or without price history; false when the journal refused.
bool opak2kontr(const std::string& cKontr, const std::string& cMat, int nMag, double nCena,
                double nIle, double nCenaBr, bool lKntOpak);
bool opak2kontr(const std::string& cKontr, const std::string& cMat, int nMag, double nCena,
                double nIle, double nCenaBr, const platform::Value& lKntOpak);
// The gross sale price of a packaging's net price, as its balance rows keep it: the price with
// its VAT at vat_symbol, or the card's own gross price that comes to it when the packaging's
// card (code, warehouse, purchase price cena without price history) keeps its price gross.
// STAN_MAG is given back as it was.
double packaging_gross(const std::string& cMat, int nMag, double nCena, double net,
                       const platform::Value& vat_symbol);
// OPAK2DOK(cKontr, cOdn, lKntOpak): the counterparty's balance rows copied as the document
// balance rows of the new document cOdn; false when a row was not read or written.
bool opak2dok(const std::string& cKontr, const std::string& cOdn, bool lKntOpak);
// The document balance rows of an edited document cOdn given to another counterparty: the rows
// of the previous counterparty cOld removed through the journal and those of cKontr copied in
// their place, so that the balance kept with the document is its counterparty's.
bool opak2dok_again(const std::string& cOld, const std::string& cKontr, const std::string& cOdn,
                    bool lKntOpak);
// DELOPAK0(cKontr): every pending row of this save whose quantity is 0 turned into a deletion.
bool delopak0(const std::string& cKontr);
// DOK_ROZL_OP(cOdn): the document has document balance rows.
bool dok_rozl_op(const std::string& odnosnik);
// Packaging of the document under edit. OP_SPR_CENY(lOperZak): every live packaging line has a sale
// price, else a message and false; SHTYMOPAK / SHTYMOPPOW: the packaging windows of the
// document (returnable packaging, packaging/returnable/window.cpp; linked cartons and foils);
// OP_ZM_PRZYP / OP_POK_PRZYP: the packaging assigned to the current goods line changed (assigned
// or cancelled) / shown (packaging/returnable/assignments.cpp).
bool op_spr_ceny(bool oper_zak = false);
// OK_EDOPPOW(cOpakowanie, nMagOpakow, nCenaOpakow): the packaging line (the current one for
// arguments not given) may be edited: sp_edoppow, or no goods line of the document uses a link
// of it (packaging/returnable/window.cpp, with SHTYMOPAK).
bool ok_edoppow(const platform::Value& opakowanie = {}, const platform::Value& mag_opak = {},
                const platform::Value& cen_opak = {});
void shtymopak(int top, int left, int bottom, int right, bool lOperZak, bool lNetto, bool lOdbzKasy,
               bool lPodglad, const std::string& cOdnZwr);
void shtymoppow(int top, int left, int bottom, int right);
void op_zm_przyp(bool lOperZak, bool lNetto);
void op_pok_przyp();
// PELU2TYM(cOdn): the linked carton-and-foil packaging of a stored document into TYMOPAK
// (false with a message when an item cannot be placed); OP_ZAP_PRZYW(): the packaging
// assignment of the goods line copied from the current POZYCJE item restored from the link
// number it was saved with, its share recomputed (packaging/returnable/assignments.cpp).
bool pelu2tym(const std::string& cOdn);
// PELU2POZ(cOdn): inside the save's journal, the document's stored linked packaging items
// deleted and its TYMOPAK entries written as items "    0" after their goods lines. OBL_IL_OP():
// the packaging counts of the current entry's line; SUM_TYMOP(@cartons, @foils, @count): the
// totals of the entries (packaging/links/linked_packaging.cpp).
bool pelu2poz(const std::string& cOdn);
bool obl_il_op();
bool sum_tymop(double& sum_kart, double& sum_fol, double& sum_opak);
void op_zap_przyw();

// Packaging held off stock (zdjety) while a document is edited (packaging/returnable/booking.cpp).
// Quantities carry the work table's sign (the shown one on a purchase document, negated
// otherwise). OP_AKT_ED books one line: a new one appended (czy_nowe) or the current tymopak
// record; ilosc is the shown quantity, il_pocz the stored version's, old_il the last booked
// one. The total, when given, follows the line's gross value and is repainted; nr_rek gets the
// written line's record number. False (nothing changed) when a check, a lock or the append
// failed.
struct OpAktEd {
    bool oper_zak = false;
    bool czy_nowe = false;
    std::string opakowanie;
    int mag_opak = 0;
    double cen_opak = 0;
    double cen_sp = 0;
    bool zwiazane = false;  // bound to a goods line: booked only with the quantity given
    double il_pocz = 0;
    double old_il = 0;
    double ilosc = 0;
    bool netto = false;
};
bool op_akt_ed(const OpAktEd& a, double* wart_opak, uint32_t& nr_rek);
// OK_IL_OPAK: the shown quantity ilosc checked against the card and the stored version's lot
// (kier 1 booking, 3 deletion); it may come back lowered to the largest allowed when the
// operator asked for it (the result is false then). op_pow skips the zero test, czy_zero
// accepts zero silently.
bool ok_il_opak(const std::string& code, int mag, double cen, int kier, double pocz, double old,
                double& ilosc, bool oper_zak, bool op_pow = false, bool czy_zero = false);
// OP_OK_SYNT / OP_OK_AN: the card and lot halves of that check, on signed quantities.
bool op_ok_synt(const std::string& code, int mag, double cen, double pocz, double il,
                double& ilosc);
bool op_ok_an(const std::string& code, int mag, int kier, double pocz, double stara, double& nowa);
// CZYREZANOP: whether the change concerns the stored version's lot (zdj: the held delta).
bool czyrezanop(int kier, double pocz, double stara, double nowa, double& zdj);
// OP_BLOKAN: the lot of the packaging's "T" copy found, its semaphore taken and record locked;
// its record number, 0 when none was locked (after the message).
uint32_t op_blokan(const std::string& code, int mag);
// OP_REZOLDAN: the lot's held quantity moved and the "T" copy's accounted quantity set.
bool op_rezoldan(const std::string& code, int mag, int kier, double pocz, double stara, double nowa,
                 std::optional<uint32_t> rek = std::nullopt);
// PSK_CZY_WYST(czy_nowe, lOperZak, @lDokKauc): the packaging (the current STAN_MAG card) goes to
// the deposit document of the sales invoice (a new sale or the edit of a stored one, the modes
// whose save makes the deposit document); a new line counted in psk_ile_ok.
bool psk_czy_wyst(bool czy_nowe, bool oper_zak, bool& dok_kauc);

// The entry form of a packaging line (packaging/returnable/entry.cpp). EDYTTOP(czy_nowe,
// @nWartOpak, lOperZak, lNetto, cOdnZwr): a new line added or the current one changed, booked
// through OP_AKT_ED; false after Esc. OK_TOP: the packaging code resolved to one packaging card
// (or picked, VIEW_OPAK), refused when already on the document, warehouse, purchase price and
// price filled. DAJ_CENE: the line's price, a purchase lot's on a purchase document
// (CEN_ZAK_OP), the card's sale price otherwise. KOPA_STAN(): every line a cash register's
// returns loaded booked as a sales line; true.
bool edyttop(bool czy_nowe, double& wart_opak, bool oper_zak, bool netto,
             const std::string& odn_zwr = {});
bool ok_top(std::string& opak, int& mag, double& cen, double& cena_sp, bool zak, bool czy_nowe);
double daj_cene(const std::string& mat, int mag, bool zak, double cena);
double cen_zak_op(double& cena_zak);
bool view_opak(const std::string& code);
// VIEW_OPAK(wybr_m, fiskal, dodgrupy, lWybor): the list of the branch's packaging cards
// (packaging/returnable/packaging_list.cpp), opened on the first code at or after wybr_m; true
// when left with a choosing key (Enter in picker mode, Ctrl+Enter, Ctrl+W), STAN_MAG then on
// the chosen card (on the card under the cursor in any case, its order as the caller had it).
// Review mode (lWybor false): Enter edits. SLOW_OPAK(@code, @mag, @cena): the list as the F2
// picker, the chosen card's code, warehouse and (with a card per purchase price) price.
// PRZEGL_OPAK() (registered): the packaging register from a menu.
bool view_opak_list(const std::string& wybr_m, bool fiskal = false, bool dodgrupy = true,
                    bool lWybor = true);
bool slow_opak(std::string& opak, int& mag, double& cena);
void przegl_opak();
// The packaging field of a correction's line form (packaging/returnable/correction.cpp).
// OKOPZKOR(cOdn, @opak, @mag, @cena, @cena_sp, czy_nowe): the packaging found on the corrected
// document cOdn (typed, or chosen from SLOWOPZKOR's list), its sale price taken over and turned
// between net and gross when the documents differ; false when not chosen, already on the
// correction or the document is missing. SHOPDOK(cOdn, nWiersz, ...): the list of the
// document's packaging lines (code, warehouse, purchase price with price-per-card stock, sale
// price, quantity of the one chosen; false after Esc or when it has none). OPWDOK: the sale
// price of the document's line of that packaging and warehouse.
bool okopzkor(const std::string& cOdn, std::string& opak, int& mag, double& cen_o, double& cen_sp,
              bool czy_nowe);
bool shopdok(const std::string& cOdn, int nWiersz, std::string& cOpak, int& nMag, double& nCena,
             double& nCenaSp, double& nIlosc);
bool slowopzkor(const std::string& cOdn, std::string& cOpak, int& nMag, double& nCena,
                double& nCenaSp);
bool opwdok(const std::string& cOdn, const std::string& cOpak, int nMag, double& nCenaSp);
// DAJ_OPAK(cMat, nMag, @cOpak, @nMagOpak, @nCenOpak): the packaging linked to the goods item
// (the current STAN_MAG card's purchase price completing the key); false with "", 0 and 0 when
// it has none (packaging/links/register_packaging.cpp).
bool daj_opak(const std::string& cmat, int nmag, std::string& copak, int& nmagopak,
              double* ncenopak = nullptr);
bool kopa_stan();

// KONTROPAKOW(lOpen) (registered): the menu entry of the packaging turnover with customers, the
// customer register with its packaging-balance pane; refused (false) in the register without
// price history or without balances kept.
bool kontropakow(const platform::Value& lOpen = {});

// The counterparty balances of a deleted document, inside the deletion's journal (opened with
// the KNT_OPAK transaction), on the current NAGLOWEK header and POZYCJE item.
// DELKNTOPD(lKomy): the document balance rows of the document deleted. DELKNTOPO(lKomy, nIle):
// a packaging item's quantity (signed as the stock it gives back) added to the counterparty's
// balance row; false when the row could not be written. Both do nothing without balances kept.
bool delkntopd(bool komy);
bool delkntopo(bool komy, double ilosc);

// CO_OPAKPOW(): the update mode of the linked packaging for the document being opened (as
// sp_opak_zw: 0 never, 1 ask per line, 2 automatically); sp_opak_zw 3 asks once here, outside a
// receipt with its own setting and a serial issue.
int co_opakpow();

}  // namespace packaging
