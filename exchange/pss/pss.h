// The PSS Spolem export: the settings (pss_*), the document file DOWODY.TXT with its run
// description ERR_PSS.TXT, the export right after a document is saved and the batch of
// documents chosen by the operator.
//
// A document's records are built whole before any of them is written, so a refused document
// leaves nothing in DOWODY.TXT; both files are written under a temporary name and take their
// final names when closed.
#pragma once

#include <string>

#include "exchange/edipp/edipp_files.h"

namespace exchange::pss {

// PSS_INI(): the nine pss_* publics restored from the branch's settings file, each invalid
// value put back to its default.
void pss_ini();
// The settings file: enterprise folder, settings folder, "\PSS", enterprise, branch, suffix.
std::string pss_settings_file();

// PAR_PSS(): the settings screen; false when it cannot start.
bool par_pss();

// The title of the export's messages and of ERR_PSS.TXT.
inline constexpr const char* kTitle = "Eksport danych do pliku DOWODY.TXT - PSS Spol`em";

// DOK2PSS(we, errwe): the current NAGLOWEK document's records written into we, its entry into
// errwe; true when it passed every check and every record was written.
bool dok2pss(RunFile& we, RunFile& errwe);

// The record of the current POZYCJE line (ZAP_LINIA without the write): false with the reasons
// in linia_blad when the line is refused.
bool pss_record(std::string& record, const std::string& skrot, bool poz_gl,
                std::vector<std::string>& linia_blad, const std::string& symb_sklep);

// A record's Polish letters made those of pss_stpol (1 none, 2 Mazovia, 3 Latin 2).
std::string pss_letters(const std::string& record);

// Creates DOWODY.TXT and ERR_PSS.TXT in folder and writes the run description's heading;
// false after its message (nothing of the run stays).
bool open_files(const std::string& folder, RunFile& we, RunFile& errwe);

// The output folder of a customer's shop: folder, or folder + symbol + "\"; empty when the
// symbol cannot name a sub-folder.
std::string shop_folder(const std::string& folder, const std::string& symb_sklep);

// WYSTAW_PSSDOK(): the export after a document's save (pss_ifgen).
bool wystaw_pssdok();

// GENDOK2PSS(): the batch export of chosen documents.
bool gendok2pss();

}  // namespace exchange::pss
