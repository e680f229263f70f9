// The print services other areas use (number entry and checks of the printed documents, the
// print formats). Services not built yet are declared at the end, with their bodies in
// print/not_built.cpp.
#pragma once

#include <string>

#include "documents/paged_table.h"
#include "platform/core/seam.h"
#include "platform/core/value.h"
#include "print/corrections_check.h"
#include "print/engine/engine.h"
#include "print/number_entry.h"
#include "print/picker/picker.h"
#include "print/secondary/secondary.h"
#include "print/table/table.h"

namespace print {

// DRUKRU(@orgOdn, sym_dok, osoba_upr, czy_druk, czy_par_wt, cKontr, x, x, x, nParZal,
// lWtorZwr, lDokKauc) (registered): a secondary document of kind sym_dok recorded from the saved
// document orgOdn (a receipt's or an invoice's secondary document, a secondary return, or with
// lDokKauc the deposit document), then printed (czy_druk, default true) or its recording logged.
// orgOdn receives the new document's reference, "" when none was made.
extern platform::Seam<void(platform::Value& org_odn, const platform::Value& sym_dok,
                           const platform::Value& osoba_upr, const platform::Value& czy_druk,
                           const platform::Value& czy_par_wt, const platform::Value& ckontr,
                           const platform::Value& npar_zal, const platform::Value& lwtor_zwr,
                           const platform::Value& ldok_kauc)>
    drukru;
}  // namespace print
