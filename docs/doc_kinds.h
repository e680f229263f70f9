// The per-process work copy of the branch's document kinds (baza_dok) and the change of
// enterprise or branch from the main menu.
#pragma once

namespace docs {

// PRZEP_DOK(): exports the DOKUMENT rows of p_przds + p_zkld into a work table named after
// the process, opens it exclusively as baza_dok, indexes it and relates it to dokument. False
// (with a message where the Part gives one) when the branch has no kinds or the copy cannot be
// made. The caller's work area is selected again.
bool przep_dok();

// GO_WYB_ZAKL(): the operator chooses another enterprise or branch; when the codes changed the
// enterprise-dependent part of the start-up runs again. A work copy that cannot be rebuilt ends
// the program (MFKONIEC).
void go_wyb_zakl();

}  // namespace docs
