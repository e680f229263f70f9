// The file layer of the EDI++ export (and of the partner exports that write the same kind of
// file): the export file and its run log opened at the start of a run, written line by line,
// and closed at its end; the letter conversion of every line; the names fitted to a width.
//
// Each file is written under a temporary name beside its final one and takes its final name
// only when it is closed whole, so no file ever stands half-written under its own name; a run
// that ends early leaves no file of its own (the temporary one is removed).
#pragma once

#include <functional>
#include <string>

#include "platform/core/value.h"

namespace exchange {

// A file of a run: open while handle is not -1.
struct RunFile {
    int handle = -1;
    std::string path;  // the final name, in the program's path form
    std::string temp;  // the name written under
    bool open() const { return handle >= 0; }
    // Creates the temporary file (replacing one left there); false when it cannot be made.
    bool create(const std::string& final_path);
    // Writes all of text; false when fewer bytes were written.
    bool write(std::string_view text);
    // Closes it and puts it under its final name (replacing a file of that name).
    bool commit();
    // Closes and removes it.
    void discard();
    ~RunFile() { discard(); }
};

// The settings screen "Parametry generowania pliko`w w formacie EDI++" (EDI_PAR).
bool edi_par();

// The target folder edi_fcat is there; the default folder "EDI" of a new branch (relative to the
// station's folder the program runs in) is made when it is missing, any other folder must exist.
bool edi_folder_ready();

// ZROB_PLIKI(naz_b, @we, @errwe, @edi_plik, @_data_od, @_data_do): the settings checked, the file
// name asked (DAJ_PLIK), the run log and the export file made, the period asked. False (after
// its message, or without one when the period was left with Esc): the caller drops its work
// tables and nothing of the run stays.
bool zrob_pliki(RunFile& we, RunFile& errwe, std::string& edi_plik, platform::Value& data_od,
                platform::Value& data_do);
// DAJ_PLIK(@edi_plik): the file name asked ("EX" + today's date proposed), blanks removed,
// ".epp" appended; false with an empty name when the operator gave up.
bool daj_plik(std::string& edi_plik);
// ZAP_LINIA(we, linia, @linia_blad): one line, its letters converted, ended by CR LF.
bool zap_linia(RunFile& we, const std::string& linia, platform::Value& linia_blad);
// EDI_KONWERT(cText): the 18 Polish letters of the data's standard made those of edi_stpol
// (1 code page 852, 2 Windows-1250).
std::string edi_konwert(const std::string& text);
// ERR_WRITE(errwe, MiejsceBledu, OpisBledu): one run-log entry: the place, then each line of
// the description (a text or an array of texts) after three blanks, ended by CR LF.
bool err_write(RunFile& errwe, const std::string& miejsce, const platform::Value& opis);
// OBETNIJ_NAZ(cnazwa, lennaz, aDelZnaki): the name fitted to lennaz characters, cut at its
// last blank; the listed characters (or pairs) made blanks first.
std::string obetnij_naz(const std::string& nazwa, int lennaz, const platform::Value& del = {});
// ZAMK_PLIKI(we, errwe, edi_plik): the closing sections written by closing (each only while the
// one before it succeeded, as the caller chains them), both files closed under their names, the
// run log offered to the operator, the end message saying what the run left out (notes, each a
// line under "zostal` zakon`czony."). Always true.
bool zamk_pliki(RunFile& we, RunFile& errwe, const std::string& edi_plik,
                const std::function<bool(RunFile& we, RunFile& errwe)>& closing,
                const std::vector<std::string>& notes = {});
// USUN_PLIKI(we, errwe, edi_plik): an unfinished export discarded. True.
bool usun_pliki(RunFile& we, RunFile& errwe);

// The messages of the file layer: "Eksport danych do pliku w formacie EDI++", an empty line,
// then the lines given.
void edi_message(std::initializer_list<std::string> lines);

}  // namespace exchange
