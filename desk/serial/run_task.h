// Running a serial task: the document of its last run copied by the sales driver, the task
// moved to its next term, every step's outcome in the run log (baz_bledy).
#pragma once

#include <string>

namespace documents {

// DAJ_DOK_SER(cRef): "kind number date" of the document (40 blanks when there is none); the
// caller's place in NAGLOWEK stays.
std::string daj_dok_ser(const std::string& odnosnik);
// ADD_BL_DOK(cTask): the task's header entry ("Ok") in the run log; false (blad_ok 2) when it
// cannot be written.
bool add_bl_dok(const std::string& zadanie);
// ZAZN2DRUK(): the current task's mark "3" (its last document waits to be printed) in the
// mark table TYM_SER; false when the table is not open or the mark cannot be written.
bool zazn2druk();
// JEDNO_ZADANIE(nAutomat, @nIleDruk, lWydrWew): the current FAKT_SER task run once in a run
// whose log is open: true when its document was made and its next term determined. only_due
// (a run of the due tasks): the task is read again under its semaphore and left alone, silently,
// when it is no longer due; so a term another station has just run is not run twice.
bool jedno_zadanie(int automat, double& ile_druk, bool wydr_wew = false, bool only_due = false);

}  // namespace documents
