// Checks of a chosen document: advance chains, deposit documents, a repeated foreign number,
// the quantity excess message and the tobacco goods test.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// SPR_ED_ZAL(): the current header is the last document of its advance chain.
bool spr_ed_zal();
// CZY_D_KAUC(cOdn): the document (the current header when cOdn is missing or its own
// reference) is of a deposit kind (vat "2").
bool czy_d_kauc(const platform::Value& cOdn = {});
// MAKAUCYJNY(cOdn): the document has a linked deposit document of a deposit kind.
bool makaucyjny(const platform::Value& cOdn = {});
// MAKAUCZKOR(cOdn): ... and that deposit document has been corrected.
bool makauczkor(const platform::Value& cOdn = {});

// OK_NR_OBCEGO(cDok, cNrDok, cKontr, dDataPz, lEdycja): warns of the same foreign document of
// the counterparty entered in the same month; always true.
bool ok_nr_obcego(const std::string& cDok, const std::string& cNrDok, const std::string& cKontr,
                  platform::Date dDataPz, bool lEdycja);

// The lines of the quantity excess message (KOM3MIN without showing them).
platform::Value kom3min_lines(const platform::Value& mat, const platform::Value& mag,
                              const platform::Value& cen, const platform::Value& jm,
                              const platform::Value& ilprzekr, const platform::Value& ilmin,
                              const platform::Value& ilwpr, const platform::Value& iloldpoz,
                              const platform::Value& ilmag);
// KOM3MIN(...): shows them; true.
bool kom3min(const platform::Value& mat, const platform::Value& mag, const platform::Value& cen,
             const platform::Value& jm, const platform::Value& ilprzekr,
             const platform::Value& ilmin, const platform::Value& ilwpr,
             const platform::Value& iloldpoz, const platform::Value& ilmag);

// CZYPAPIEROS(cMat): the goods belongs to the group ttr_grtyt in the current branch.
bool czypapieros(const std::string& cMat);

}  // namespace documents
