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

#include "devices/devices.h"
#include "platform/core/value.h"
#include "platform/fs/lowio.h"

namespace platform::db {
class WorkArea;
}

namespace devices {

enum class Family { none, ps2000, entry, sys600, sharp, datecs, posnet, novitus };
Family family_of(std::string_view kodslo);

// ---- Texts of the exchange files --------------------------------------------------------------

// cena_ps2(cena): a price text without its decimal point, or with one put before its last two
// digits when it has none (a register's hundredths).
std::string cena_ps2(std::string_view cena);
// CHANGELAT(@text, .F.): the Polish letters of a stored text (data code page) turned into the
// registers' letter set (Windows-1250); false, the text unchanged, when a character has no place
// there. changelat_back turns a text read from a register into the data code page.
bool changelat(std::string& text);
bool changelat_back(std::string& text);
// dts_pl(@string, lNaDTS): the eighteen Polish letters for (true) or from (false) a Datecs
// register (Windows-1250), every other character left as it stands; always true.
bool dts_pl(std::string& text, bool na_dts = true);

// ---- Reading the files a register leaves -----------------------------------------------------

// STRINGSEEK(handle, marker, @blocks, @position): the file read on from where it stands in
// blocks of 200 characters until one holds the marker; that block ("" when the file ends
// first), the whole blocks read before it and the marker's 1-based place in it. The file is
// left at the end of the returned block.
std::string stringseek(int handle, std::string_view marker, long* blocks = nullptr,
                       long* position = nullptr);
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

// GetProgLine (devices.h) builds the line itself.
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
// spr_posnew_prog(): the newer Posnet link's files in the fiscal folder: true at once when its
// control file "FISK\POSNEW.OK" is there; otherwise the language file and the two libraries an
// installation left under short names are given their long names (a library by its size; one of
// an unexpected size stops the setup, false without a message), the three long names checked (the
// first missing one is named in a message, false) and the control file written, so the checks
// are skipped from then on, on every station.
bool spr_posnew_prog();
// ---- Manager passwords ------------------------------------------------------------------------

// haslo_kier(@cHaslo): the manager's password of a Posnet register of model "ecr_1" asked with
// the masked input and given in double quotes for its link's command line; true at once, the
// password empty, for any other register. False, after its message, when none was given.
bool haslo_kier(std::string& haslo);
// nvs_haslo(@cHaslo): the manager's name and password of a Novitus register whose link needs
// them (autoryz "TAK"), joined by " " CHR(179) " " for the link's parameter file; true at once,
// empty, for any other register. False on Esc at the name or when no password was given.
bool nvs_haslo(std::string& haslo);
// nvs_link_ok(): the link settings of the current Novitus register (FISK_URZ) are usable for its
// way of communication (OK_PAR_NVS on szuflady, port, szybkosct, mplekser, nrtel, numer,
// nr_nad, naglowek and stopka); false after the message naming the first wrong one.
bool nvs_link_ok();

// ---- Price-list records ----------------------------------------------------------------------

// GetLine(kod, @linia_danych, mNazwa, ostatnia, nMaxPLU, lNewPosnet): the price-list record of
// the current FISKAL entry in the family's format, CR LF closed ("CLEA;" at the end of an ENTRY01
// list); "" when the entry is refused (after its message and event) or there is nothing to write.
// The writers read the current FISKAL, FISK_URZ and FISK_SLO records.
std::string getline(std::string_view kod, std::string& linia_danych, int mnazwa, bool ostatnia,
                    double max_plu, const platform::Value& new_posnet = {});

// ---- Running a link program ------------------------------------------------------------------

// GETERRNAME / GETWRKERR (kind): the error file the kind's link leaves when it fails and the
// program's collection file of those errors (names without folder).
std::string geterrname(std::string_view kodslo);
std::string getwrkerr(std::string_view kodslo);
// The link programs' own work files "fisk\ks*.*" removed.
void remove_link_work_files();

// The dial-up modem of a SYSTEM 600/ALFA register for the time of one link run: called when the
// device record says the register is reached through one (ok() false when the call failed),
// let go on every way out, the link's work files removed first. The hang-up looks for the
// link's error file as every run does, so a call is let go only after the run's own error file
// was looked for (hold it in an optional reset after that step).
class ModemCall {
  public:
    ModemCall(Family family, const std::string& kodurz);
    ~ModemCall();
    ModemCall(const ModemCall&) = delete;
    ModemCall& operator=(const ModemCall&) = delete;
    bool ok() const { return ok_; }

  private:
    bool used_ = false;
    bool ok_ = true;
};
// f_l_linii(handle, kod): the records of the open file the family's reader yields (record
// length 70 for Posnet and Novitus, 33 for the others); the file is left at its start.
int f_l_linii(int handle, const std::string& kod);
// readPS2(): the day's sales of the register FISK_URZ stands on read by its link program into
// lines of TYMCZAS (PLU, quantity and value as read); false after its message when nothing
// usable was read. An earlier read left in FISK is offered for the SYSTEM 600/ALFA, Datecs and
// Novitus families.
bool readps2();
// fresh_stany(kodurz, nMagFisk, read file, returns file): the read lines given their goods cards
// by the PLU and saved as one sales document through the sales document driver; the read file
// and the packaging-return file are set aside (".bak") before the document opens, the return
// file put back when no document was saved. True when the document was saved and the register
// found again (and zeroed, unless a Datecs). This station's note of an earlier reading of the
// register saved but not zeroed is judged first: its document standing and the register
// holding the same sales, the zeroing is finished and no document made (false).
bool fresh_stany(const std::string& kodurz, double mag_fisk, const std::string& read_path,
                 const std::string& returns_path = {});
// zeroPS2(lZMenu, kodurz): the sales of the register FISK_URZ stands on zeroed through its link
// (Posnet and Novitus registers are zeroed by their own daily report: the operator is told).
// This station's note of a reading of the register not zeroed is marked before the link runs
// and removed once the zeroing is done (or handed to the register's own report).
bool zerops2(bool z_menu, const std::string& kodurz);

// odb_opakow(cHaslo): the packaging returns of the register FISK_URZ and FISK_SLO stand on
// fetched by the family's link program (operation "9") into "fisk\" + fileOK(kodslo, true);
// false after its message or event when nothing usable was fetched (a file a failed run left is
// removed). "DEBUG" in the current folder: no link is run, true.
bool odb_opakow(const platform::Value& haslo = {});
// POS_PLUOPAK(copak, nMagOpak): the number under which a Posnet register on the driver library
// knows the packaging (its card's PLU less sp_pluopak; empty when the PLU is not above it), "0"
// when the packaging has no card.
// POS_OPAKPLU(copak, @nazopak, @magopak): the packaging card of such a number read back from the
// register (its PLU the number plus sp_pluopak, in the warehouse of FISK_URZ under p_unik_plu);
// false, the two left as they were, for "", "0" or no card. Both leave STAN_MAG as it was.
std::string pos_pluopak(const std::string& opakowanie, double mag);
// The number under which such a register holds a packaging card of PLU plu (trimmed): the PLU
// less sp_pluopak when that is above 0 (empty when the PLU is not above it), the PLU itself
// otherwise. The one shift of both the packaging link of a goods record and the packaging
// item's own record.
std::string register_packaging_number(const std::string& plu);
bool pos_opakplu(const std::string& copak, std::string& nazopak, double& magopak);

template <class Fn>
bool each_record(const std::string& path, std::string_view kod, long ile, Fn fn) {
    namespace fs = platform::fs;
    const int h = fs::fopen(path, fs::FO_READ);
    if (h < 0) return false;
    fs::fseek(h, 0, 0);
    bool read_one = false;
    for (;;) {
        if (read_one) {
            std::string crlf;
            if (fs::fread(h, crlf, 2) != 2 || crlf != "\r\n") break;
        }
        std::string line;
        if (!freadline(h, kod, ile, line)) break;
        read_one = true;
        if (!fn(line)) break;
    }
    fs::fclose(h);
    return true;
}

// The texts of a record enclosed in double quotes, in order; an unclosed last one runs to the
// end of the record (and sets unclosed when given).
std::vector<std::string> quoted(const std::string& record, bool* unclosed = nullptr);
// The text after the first `tag` of a record from `from` on, up to the next comma; `from` moves
// past it ("" when there is no such tag).
std::string tagged_text(const std::string& r, char tag, size_t& from);
// The fields of a record between the separators.
std::vector<std::string> split_at(const std::string& r, char sep);

}  // namespace devices
