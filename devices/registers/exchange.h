// The exchange files of the cash registers: what the link program of each register family reads
// and leaves in the fiscal folder FISK, the command line it is started with, and the runner
// that starts it. Internal to devices/; devices/devices.h declares what other areas call.
//
// Register families are told apart by the kind code (FISK_SLO kodslo) through the fiscal
// area's family tests, tried in the order PS2000, ENTRY01, SYSTEM 600/ALFA, SHARP A495,
// Datecs, Posnet, Novitus; a kind of none of them (a fiscal printer, a scale) belongs to no
// family.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace devices {

enum class Family { none, ps2000, entry, sys600, sharp, datecs, posnet, novitus };
Family family_of(std::string_view kodslo);

// CZY_POSDLL(eprom): the Posnet model is driven through the newer link "posnnew.exe" (every
// model but the older ones "prfkt", "ecr_1", "bingo" and "ecr", which keep their own link).
bool czy_posdll(std::string_view eprom);

// ---- Texts of the exchange files --------------------------------------------------------------

// cena_ps2(cena): a price text without its decimal point, or with one put before its last two
// digits when it has none (a register's hundredths).
std::string cena_ps2(std::string_view cena);
// CHANGELAT(@text, .F.): the Polish letters of a stored text (data code page) turned into the
// registers' letter set (Windows-1250); false, the text unchanged, when a character has no place
// there. changelat_back turns a text read from a register into the data code page.
bool changelat(std::string& text);
bool changelat_back(std::string& text);
// dts_pl(@string, lNaDTS): the Polish letters for (true) or from (false) a Datecs register; false
// for an empty text.
bool dts_pl(std::string& text, bool na_dts = true);

// ---- Reading the files a register leaves -----------------------------------------------------

// STRINGSEEK(handle, marker, @blocks, @position): the file read on from where it stands in
// blocks of 200 characters until one holds the marker; that block ("" when the file ends
// first), the whole blocks read before it and the marker's 1-based place in it. The file is
// left at the end of the returned block.
std::string stringseek(int handle, std::string_view marker, long* blocks = nullptr,
                       long* position = nullptr);
// freadline(handle, kod, ile, @lin_dan): the next record of the family's file; the file is left
// at the CR LF that closes it (after it, for the fixed-length PS2000 records). False at the end
// of the data, for a record cut short, and for a kind of no family.
bool freadline(int handle, std::string_view kod, long ile, std::string& lin_dan);
// The callers' loop over an exchange file: every record through fn, the CR LF checked between
// records; false when the file cannot be opened.
template <class Fn>
bool each_record(const std::string& path, std::string_view kod, long ile, Fn fn);
// spfis_zero(handle, kodslo): the sales file holds no sale (the file position moves).
bool spfis_zero(int handle, std::string_view kodslo);

// dajWar_odb(lin_dan, kod, i_ilosc, @value, @quantity, @plu, lOpakPsnet): one record of a sales
// (or packaging-return) file of the family parsed into the gross value, the quantity and the
// PLU text. A kind of no family leaves the three as they were.
void dajwar_odb(const std::string& lin_dan, std::string_view kod, int i_ilosc, double& wartosc,
                double& ilosc, std::string& plu, const platform::Value& opak_psnet = {});

// fileOK(kodslo, lCzyOpak): the name (without folder) of the file into which the family's link
// writes the sales (or the packaging returns) it read; "" for a kind of no family.
std::string file_ok(std::string_view kodslo, bool opak = false);

// ---- The link program's command line ---------------------------------------------------------

// GetProgLine(kod, filename, operacja, ile_poz, cHaslo, filename2, nNoviProg, cPLU): what
// follows the link program's name on its command line for one operation on the device of the
// current FISK_URZ record. filename2 counts only when it is a text.
std::string getprogline(std::string_view kod, const std::string& filename,
                        const std::string& operacja, double ile_poz = 0,
                        const platform::Value& haslo = {}, const platform::Value& filename2 = {},
                        double novi_prog = 0, const std::string& cplu = {});
// SysInput(nr_kasy): the SYSTEM 600/ALFA register-number file "FISK\" + process name from its
// third character + "f.tmp" written; its name without the folder, "" when it was not written.
// sysinput_into writes the same three lines into an open file.
std::string sysinput(const std::string& nr_kasy);
bool sysinput_into(int handle, const std::string& nr_kasy);
// FileParNov(operacja, filename, filename2, cHaslo, @cLinePar): the Novitus link's parameter file
// "FISK\" + process name + "n.par" from the current FISK_URZ record (readable by this user
// only: it may carry the register's operator password); " " + its name appended to the line.
bool fileparnov(const std::string& operacja, const std::string& filename,
                const platform::Value& filename2, const std::string& haslo, std::string& line);
// plik2kasa(kod, name): the exchange file made for the family (a SYSTEM 600/ALFA one with its
// register-number header) and left open for writing; -1 when not made or of no family.
int plik2kasa(std::string_view kod, const std::string& name);

// ---- Price-list records ----------------------------------------------------------------------

// GetLine(kod, @linia_danych, mNazwa, ostatnia, nMaxPLU, lNewPosnet): the price-list record of
// the current FISKAL entry in the family's format, CR LF closed ("CLEA;" at the end of an ENTRY01
// list); "" when the entry is refused (after its message and event) or there is nothing to write.
// The writers read the current FISKAL, FISK_URZ and FISK_SLO records.
std::string getline(std::string_view kod, std::string& linia_danych, int mnazwa, bool ostatnia,
                    double max_plu, const platform::Value& new_posnet = {});

// ---- Running a link program ------------------------------------------------------------------

// run_link(link): the command line (program name relative to FISK, then its arguments) run in
// the fiscal folder through the program runner, never a shell; true when it started (its exit
// code is not looked at; a missing program is no start). "DEBUGNVS" in the current folder: nothing
// is started, true.
bool run_link(const std::string& link);
// pisz_error(text, file, czy_plik, czy_data): the text (or the contents of the file named by it)
// appended to an error collection file, after a dated header; a file past 500 000 bytes starts
// anew.
void pisz_error(const std::string& dopisywany, const std::string& do_pliku, bool czy_plik,
                bool czy_data);
// GETERRNAME / GETWRKERR (kind): the error file the kind's link leaves when it fails and the
// program's collection file of those errors (names without folder).
std::string geterrname(std::string_view kodslo);
std::string getwrkerr(std::string_view kodslo);
// err_link(): the link of the current FISK_SLO kind left its error file: collected, offered for
// viewing and removed; true then (the run failed).
bool err_link();

}  // namespace devices

#include "devices/registers/exchange_loop.h"
