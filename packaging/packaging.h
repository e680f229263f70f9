// Packaging services other areas call: returnable packaging on documents and the packaging
// balances of counterparties. Those not built yet have their bodies in packaging/not_built.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/seam.h"
#include "platform/core/value.h"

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
// CLSHKOPAK(oBrowse): the window of a customer's packaging balances in the lower half of the
// customer register: opened (its browse returned), limited and redrawn, given the focus,
// closed. Not built (raise).
platform::Value inishkopak(const std::string& kontrahent);
void freshshkopak(const platform::Value& przeglad, const std::string& kontrahent);
void shkopak(const platform::Value& przeglad, const std::string& kontrahent);
void clshkopak(const platform::Value& przeglad);
// GG_WER_KOP(): the check of the customers' packaging balances against the documents; not
// built (raises).
void gg_wer_kop();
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

// Packaging bound to goods lines of the edited document. SPR_POWIAZ(@nJakUsunac) validates the
// quantity of a linked line, OP_ZDJ_ZW(...) and PELU_OP_ZDJ(old, new) follow a quantity change
// of the line with its packaging (PELU_OP_ZDJ: its linked cartons and foils, false with a
// message when the quantity went down; SPR_POWIAZ: the linked goods added or re-quantified,
// direct changes of linked lines refused, packaging/links/linked_goods.cpp). OP_ZDJ_ZW is not
// built yet (raises while the document has a packaging work table).
bool spr_powiaz(int& jak_usunac);
bool op_zdj_zw(double old_il, double new_il, bool oper_zak, bool netto, const platform::Value& zm,
               bool powiaz);
bool pelu_op_zdj(double old_il, double new_il);
// DEL_POWIAZ(@mode, main line's record, delete the main line too, new quantity): removes or
// re-quantifies the linked lines of a main line; DEL_WSPOLNE() clears the marks of main lines
// pointing to the current shared line; PELU_OP_DEL() deletes the line's linked carton-and-foil
// packaging (packaging/links). DEL_POWIAZ's ostatni_ok: the last re-quantified line whose
// booking mode 2 puts back.
bool del_powiaz(int& mode, uint32_t rec, bool del_main, const platform::Value& new_il = {},
                std::optional<uint32_t> ostatni_ok = std::nullopt);
void del_wspolne();
void pelu_op_del();
// T_DR_OSW(cOdn): offers the goods-issue list and the goods-receipt statement of a
// sales document after its print, for every issue note copied onto it.
extern platform::Seam<void(const std::string& odnosnik)> t_dr_osw;
// DEL_OPAK_S(lOdwr, lBlok): the packaging quantities the edited document took off stock given
// back (lOdwr: booked again); not built (nothing to give back, true).
bool del_opak_s(bool lOdwr, bool lBlok);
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
double opak_saldo(const std::string& odn);
std::string t_rodzaj_fa(const std::string& dok, int ktory_rodz);
void t_waga_opak(const std::string& odn, double& waga_kart, double& waga_folii);
// The printed packaging tables DR_OPAK / DR_R_OPAK(_rodzaj_fa, _odnosnik, glob_w_op, tab_nagl,
// len_stopka, @byl_kom, linia, @nr_str) and DR_OP_PELU(_rodzaj_fa, _odnosnik, tab_nagl,
// len_stopka, @nr_str); not built: an error.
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
bool s_wart_opak(double wart_opak);
double opcenspbr(bool netto, const platform::Value& czy_order = {});
// The editors' start of a document's packaging: no packaging is handled on documents until its
// entry form and its booking on stock while editing exist (false, nothing made).
bool zrob_tymopak();
// DAJ_IL_POW(nIleTow, nIleTowOp, nCalk, @nIleOpak): the packaging change of a goods change of
// nIleTow with nIleTowOp goods per packaging, under the link's rule for a quantity that is not
// whole (1 refuse with a message, 2 complete to the next whole number away from zero, 3 ask);
// false when the goods quantity has to be corrected.
bool daj_il_pow(double il_tow, double il_tow_op, double calk, double& il_opak);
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
// OPAK2DOK(cKontr, cOdn, lKntOpak): the counterparty's balance rows copied as the document
// balance rows of the new document cOdn; false when a row was not read or written.
bool opak2dok(const std::string& cKontr, const std::string& cOdn, bool lKntOpak);
// DELOPAK0(cKontr): every pending row of this save whose quantity is 0 turned into a deletion.
bool delopak0(const std::string& cKontr);
// DOK_ROZL_OP(cOdn): the document has document balance rows.
bool dok_rozl_op(const std::string& odnosnik);
// Packaging of the document under edit. DEL_OPAK_S(lOdwrotnie): gives back (books again with
// true) the taken-off quantities of the document's packaging; OP_SPR_CENY() (built): every
// live packaging line has a sale price, else a message and false; SHTYMOPAK / SHTYMOPPOW: the
// packaging windows of the document; OP_ZM_PRZYP / OP_POK_PRZYP: the packaging assigned to the
// current line. Raise meanwhile.
bool del_opak_s(bool lOdwrotnie = false);
bool op_spr_ceny();
void shtymopak(int top, int left, int bottom, int right, bool lOperZak, bool lNetto, bool lOdbzKasy,
               bool lPodglad, const std::string& cOdnZwr);
void shtymoppow(int top, int left, int bottom, int right);
void op_zm_przyp(bool lOperZak, bool lNetto);
void op_pok_przyp();
// PELU2TYM(cOdn): the linked carton-and-foil packaging of a stored document into TYMOPAK
// (false with a message when an item cannot be placed); OP_ZAP_PRZYW(): the packaging assigned
// to the current line restored from the stored document (nothing to restore without the
// document's packaging; not built yet).
bool pelu2tym(const std::string& cOdn);
// PELU2POZ(cOdn): inside the save's journal, the document's stored linked packaging items
// deleted and its TYMOPAK entries written as items "    0" after their goods lines. OBL_IL_OP():
// the packaging counts of the current entry's line; SUM_TYMOP(@cartons, @foils, @count): the
// totals of the entries (packaging/links/linked_packaging.cpp).
bool pelu2poz(const std::string& cOdn);
bool obl_il_op();
bool sum_tymop(double& sum_kart, double& sum_fol, double& sum_opak);
void op_zap_przyw();

// KOPA_STAN(): the packaging of a cash-register sale booked. Not built (raise).
bool kopa_stan();

// KONTROPAKOW(lOpen) (registered): the menu entry of the packaging turnover with customers, the
// customer register with its packaging-balance pane. The pane is not built yet: the entry
// refuses with a message before it opens anything, and answers false.
bool kontropakow(const platform::Value& lOpen = {});

// DELKNTOP(cOdn, lKomy): the counterparty packaging balances of the document cOdn, which holds
// packaging items, reversed for its deletion. Not built yet: the deletion of such a document is
// refused before anything changes (with a message when lKomy), false.
bool delkntop(const std::string& odnosnik, bool komy);

// CO_OPAKPOW(): the update mode of the linked packaging for the document being opened (as
// sp_opak_zw: 0 never, 1 ask per line, 2 automatically); sp_opak_zw 3 asks once here, outside a
// receipt with its own setting and a serial issue.
int co_opakpow();

}  // namespace packaging
