// The operator's say when a lock stays held by another station: after the table layer's
// bounded retry, the operator is asked whether to try for another period. Installed as the
// lock policy's on_busy when the toolkit starts (static initialisation of every program that
// links it); unattended runs, with nobody to ask, give up after the bounded retry.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/db/locks.h"

namespace platform::tk {

// Whether an operator can be asked: a real terminal, or a virtual console whose script still
// holds keys (tests). A run without a terminal has a virtual console without keys.
bool operator_present();

// DECYZJA with yes preselected: "Czy powto`rzyc` operacje` blokowania rekordu ?" (or
// "... bazy ?" for a whole table) under lines naming the table and record. True to retry.
// A semaphore another station holds on a record is asked about the same way (a save waits it
// out: db::wait_no_semaf). Semaphores to be taken are not asked about (the routines that take
// them say themselves what to do), nor is anything when no operator is present.
bool lock_busy_dialog(const db::BusyLock& what);

// The message of a record another station is working on (its semaphore is held there): the
// record and table, and that it may be tried again once that station is done.
void record_in_use_elsewhere(std::string_view table, uint32_t record);

// The message of a save that gave up at its locks (after giving back what it took): the table
// it could not have, held or used by another station, and that it may be saved again soon.
void save_not_locked(std::string_view table);

// The message of a document or card another station is editing (its semaphore is held there;
// the lock does not tell which station): the lines naming it, and that it may be tried again
// once that station is done; `it` is the pronoun that names it in the last line ("go" of a
// document, "ja`" of a card).
void edited_elsewhere(std::string_view what, std::string_view is_edited,
                      std::string_view it = "go");
// The same of a stored document, by its kind and printed number.
void document_edited_elsewhere(std::string_view kind, std::string_view number);

// Makes lock_busy_dialog the lock policy's on_busy, keeping the policy's times (again after a
// caller replaced the policy).
void install_lock_dialog();

}  // namespace platform::tk
