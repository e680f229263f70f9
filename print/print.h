// The print services other areas use (number entry and checks of the printed documents, the
// print formats). Services not built yet are declared at the end, with their bodies in
// print/not_built.cpp.
#pragma once

#include <string>

#include "platform/core/seam.h"
#include "platform/core/value.h"
#include "print/corrections_check.h"
#include "print/engine/engine.h"
#include "print/number_entry.h"
#include "print/picker/picker.h"
#include "print/table/table.h"

namespace print {

// DRUKRU(cOdn, cPr, cOsoba, x, x, cKontr, x, x, x, x, lFlag) (registered): the print of a
// return document; not built: an error.
extern platform::Seam<void(const platform::Value& odnosnik, const platform::Value& paragon,
                           const platform::Value& osoba, const platform::Value& kontrahent,
                           bool lflag)>
    drukru;
}  // namespace print
