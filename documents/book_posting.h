// Posting of a saved document to the suite's book of revenue and expenses (RUN_KSIEGUJ) and
// the date under which a document is passed on (DATA_KSIEG).
#pragma once

#include "platform/core/value.h"
#include "platform/expr/registry.h"

namespace documents {

struct BookPosting {
    platform::Value data, dok, nr_dowodu, kontrahent, kol, wart, uwagi, id_kurs, kurs_walut,
        nr_ksef;
};
// RUN_KSIEGUJ(...): asks for the event description and posts through KSIEGUJ; true when an
// entry was written (the book table then stands on it). A total of exactly 0 is refused with
// a message and gives false, so no caller takes a book position that was never made.
bool run_ksieguj(const BookPosting& p);

// DATA_KSIEG(gdzie, d_dok, d_obow, d_sprz): the date of the posting by the parameters for
// finance-accounting ("fk") or the book (anything else); non-dates take _data_dok, _data_obow
// and _data_wpl.
platform::Value data_ksieg(const platform::Value& gdzie, const platform::Value& d_dok = {},
                           const platform::Value& d_obow = {}, const platform::Value& d_sprz = {});

}  // namespace documents
