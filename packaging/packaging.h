// Packaging services other areas call: the packaging-account transaction kept in KNT_OPAK
// beside the document journal. Their subsystem is not built yet; the bodies in
// packaging/not_built.cpp say what each answers meanwhile.
#pragma once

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

}  // namespace packaging
