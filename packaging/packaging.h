// Packaging services other areas call: the packaging-account transaction kept in KNT_OPAK
// beside the document journal. Their subsystem is not built yet; the bodies in
// packaging/not_built.cpp say what each answers meanwhile.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace packaging {

// T_TRANSACTION(): opens the process's packaging-account transaction; not built (raises).
bool t_transaction();
// T_COMMIT(nr_trans): applies a packaging-account transaction; true (no packaging row is
// written by any save yet, so there is nothing to apply).
bool t_commit(const platform::Value& nr_trans = {});
// T_NIEZREAL(@nr_tran): whether a transaction of this module is still unapplied; false and ""
// (none can be pending while nothing opens one).
bool t_niezreal(platform::Value& nr_tran);
// T_ROLLBACK(): drops the unapplied transaction; nothing to drop.
void t_rollback();
// WRITE_TRPOZ(cOdn, cMat, nMag, nCena, dData, nIle, cSp, lNetto, lDokKauc): fills the new
// journal item TRANPOZ stands on with a packaging item; not built (raises).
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
// OPAKUKONTR(): the total quantity of each packaging held by customers; not built (raises).
void opakukontr();

// The goods-packaging links window over the lower part of the screen: INISHOPAK(_klucz,
// lWybor, lOpak, lOpakPow) opens it for a 29-character goods key, FRESHSHOPAK re-scopes it,
// SHOPAK hands it the keys, CLOSESHOPAK closes it. Not built: opening and working raise,
// closing does nothing.
platform::Value inishopak(const std::string& klucz, bool lWybor = false, bool lOpak = true,
                          bool lOpakPow = false);
void freshshopak(const platform::Value& przeglad, const std::string& klucz, bool lOpak = true,
                 bool lOpakPow = false);
void shopak(const platform::Value& przeglad, const std::string& klucz,
            const platform::Value& cKluczOpak, bool lOpak = true, bool lOpakPow = false);
bool closeshopak(const platform::Value& przeglad);

// Packaging of the document under edit. DEL_OPAK_S(lOdwrotnie): gives back (books again with
// true) the taken-off quantities of the document's packaging; OP_SPR_CENY(): every packaging
// has a sale price; SHTYMOPAK / SHTYMOPPOW: the packaging windows of the document; OP_ZM_PRZYP /
// OP_POK_PRZYP: the packaging assigned to the current line. Raise meanwhile.
bool del_opak_s(bool lOdwrotnie = false);
bool op_spr_ceny();
void shtymopak(int top, int left, int bottom, int right, bool lOperZak, bool lNetto,
               bool lOdbzKasy, bool lPodglad, const std::string& cOdnZwr);
void shtymoppow(int top, int left, int bottom, int right);
void op_zm_przyp(bool lOperZak, bool lNetto);
void op_pok_przyp();

}  // namespace packaging
