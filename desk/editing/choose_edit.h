// Choosing a stored sales document for editing, for a correction or for an advance refund (the
// main menu's editing entries), and the pickers this screen relies on.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// EDYC_FAKT(_co, _wtorne): the selection screen (period, kind, number, "EDYCJA"); a document
// that passes the admissibility checks of the mode _co (3 when missing or not a number) goes to
// the sales driver FAKTURA. _wtorne (false when not a logical) works on secondary documents.
// Returns nil; nothing is written by this routine itself.
platform::Value edyc_fakt(const platform::Value& co = {}, const platform::Value& wtorne = {});

// The window title of a mode, in backtick form.
std::string edyc_fakt_title(double co);
// The document-kind filter of a mode ("dokflt5()" ...).
std::string edyc_fakt_filter(double co, bool wtorne);

// A_B_C(): the one-time permission to edit a closed document: a_b_c becomes 2 when the operator
// confirms; it holds until the screen that asked for it releases a_b_c.
void a_b_c();

}  // namespace documents
