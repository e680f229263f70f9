// The per-process work copy of the branch's document kinds (baza_dok) and the change of
// enterprise or branch from the main menu.
#pragma once

#include <string>
#include <vector>

namespace documents {

// PRZEP_DOK(): exports the DOKUMENT rows of p_przds + p_zkld into a work table named after
// the process, opens it exclusively as baza_dok, indexes it and relates it to dokument. False
// when the branch has no kinds (the operator is told so), when the copy cannot be written, or
// when it cannot be opened (the operator is told so) or indexed. The caller's work area is
// selected again.
bool przep_dok();

// CZY_SA_DOKI(): true when DOKUMENT holds a kind of p_przds + p_zkld; otherwise the message
// that the kinds must be added in the administration module, and false. The current work area
// and the order of DOKUMENT are left as they were.
bool czy_sa_doki();

// GO_WYB_ZAKL(): the operator chooses another enterprise or branch; when the codes changed the
// enterprise-dependent part of the start-up runs again. A work copy that cannot be rebuilt ends
// the program (MFKONIEC). Each enterprise keeps its tables in its own data folder, so after a
// change of enterprise the tables open from the old folder are opened again from the new one
// (same areas, aliases, modes and orders) before the work copy is built; when one of them
// cannot be, the program stays in the enterprise it was in and says which.
void go_wyb_zakl();

// Opens again from new_folder every table open from old_folder, in the same work area under
// the same alias, mode and order; the current area stays selected. A work table of this process
// (its owner makes it anew for each document) is closed and its files removed instead. When a
// table cannot be opened from new_folder, every table is opened again from old_folder as it
// was, and the aliases that could not be opened from new_folder are given.
std::vector<std::string> reopen_tables(const std::string& old_folder,
                                       const std::string& new_folder);

}  // namespace documents
