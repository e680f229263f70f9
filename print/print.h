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
// FORM_DOM(nWhich, cCode, x, x, lFlag): the choice of the first or second print format of a
// document: the branch's formats (POZ_FAKT) in a pick list, starting on cCode; POZ_FAKT stands
// on the chosen one. False when there is none or the operator gave up.
bool form_dom(int which, const std::string& code);

}  // namespace print
