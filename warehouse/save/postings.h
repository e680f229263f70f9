// The postings of a saved warehouse document (book or lump-sum register, VAT register,
// finance-accounting, settlements and payment) and the posting marks they leave.
#pragma once

#include "platform/core/value.h"

namespace warehouse {

// The five posting marks of a document: lp (book or lump-sum entry), rozrach, do_vat, do_fk,
// do_kasy; a mark not set leaves its header field unchanged.
struct PostingMarks {
    double lp = 0;
    bool rozrach = false;
    // The stored document's settlement mark taken back by this save (its postings stand under
    // other data and were not passed again): the stored mark is not kept.
    bool rozrach_taken_back = false;
    double do_vat = 0, do_fk = 0, do_kasy = 0;
    // The array PISZ_ZNACZNIKI takes.
    platform::Value value() const;
};

// The postings of the document just saved (NAGLOWEK on its header), in their order; marks of
// the document and of its mirror document filled as they succeed.
void post_document(PostingMarks& tab_zn, PostingMarks& tab_zn_lstrz, bool lLustrzane);
// Whether the settings and the document's kind let post_document post anything of the document
// being saved (the operator's consents aside): a document they let post nothing (a move, an
// internal issue with no ledger set up) has no postings to be left undone.
bool makes_postings();

}  // namespace warehouse
