// The van-sales device link: the device register's settings, the text conversion of the device's
// Mazovia files, the device document file format and run report lines, the record parsers of
// the device's document files and the reader that fills the intermediate tables SET_NAGL and
// SET_POZ of a device warehouse folder from them.
//
// Every device file is read whole-line or not at all: a line the reader cannot take (cut at the
// end of the file, longer than its buffer, a field that is not quoted, a number that is not a
// number) is told in the run report and the document it belongs to is withdrawn, never stored
// in part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace devices::vansales {

// ---- The device register (SETSLO) ----

// SET_DAN_SET(nRodzDan, @ZwrDan, cKlucz, nOrder): setting nRodzDan of the current device, or of
// the device found under cKlucz in order nOrder (1 name, 2 warehouse); false for a number that
// is no setting (ZwrDan untouched). The SETSLO work area is given back as it was.
bool set_dan_set(int nRodzDan, platform::Value& ZwrDan, const platform::Value& cKlucz = {},
                 const platform::Value& nOrder = {});
// SET_EXE(): the transfer program of the current device: method 1 the record's program without
// blanks, method 2 "winset.exe", any other "winbat.bat".
std::string set_exe();
// SET_DEL_SET(): the current device's record deleted under the table's semaphore and a record
// lock; false when either is refused.
bool set_del_set();
// The device's user identifier as it names the exchange files: trimmed, and refused ("") when
// it is empty or could leave the folder (separators, "..", ":" or a drive letter).
std::string exchange_base_name(std::string_view uzytkownik);

// SET_OK_ZNAKI(cString): the first character not allowed in a file name, or "".
std::string set_ok_znaki(std::string_view cString);
// ILE_KROPEK(cProgram): the number of points.
int ile_kropek(std::string_view cProgram);
// SET_OK_PROGRAM(cProgram): true for a usable bare program name, else false after a message.
bool set_ok_program(std::string_view cProgram);

// ---- The device form ----

// The values a device form saves (SET_ZAP_SET's arguments).
struct DeviceValues {
    std::string nazwa, wersja;
    double max_tow = 0, max_kontr = 0;
    std::string uzytkownik, vat_symbol;
    double com = 0;
    std::string program;
    bool new_klient = true, data_waz = false;
    double sposob_kom = 1, typ_plikow = 1;
    std::string email;
};
// The field checks: true when acceptable, else false after a message. The look-ups accept the
// current record's own name and identifier.
bool set_ok_nazwa(std::string_view cNazwa);
bool set_ok_wersja(std::string_view cWersja);
bool ok_uzytkownik(std::string_view cUzytkownik);
bool set_ok_tow(double nMaxTow);
bool set_ok_kontr(double nMaxKontr);
// SET_ZAP_SET(...): the values checked and written into the current SETSLO record (the caller
// holds the table's lock); false after the failing check's message, nothing written. When
// refused, *refused_field is the form field of the failing check (1 name, 3 version, 6 program,
// 7 user, 9 goods limit, 10 customer limit, numbered as with the program field shown).
bool set_zap_set(const DeviceValues& v, int* refused_field = nullptr);
// SET_SH_SET(y, lDowKlawisz, nKomunikacja, lNiewybrany, aDane): the device panel at row y, from
// aDane (12 values) or the current record; its window, or true when it waited for a key.
platform::Value set_sh_set(int y, bool lDowKlawisz = false, int nKomunikacja = 1,
                           bool lNiewybrany = false, const platform::Value& aDane = {});
// SET_ED_SET(czy_nowe): the edit form of a new or the current device; true when saved.
bool set_ed_set(bool czy_nowe);

// ---- The register ----

// SET_SLOWNIK(lWybor, @cNazwa): the device register; for a choice (lWybor true) cNazwa is the
// name to start at and receives the chosen one ("" after Esc).
bool set_slownik(const platform::Value& lWybor, platform::Value& cNazwa);
// SET_INDEKSY(lWymus): the current device's three tables packed and re-indexed (an index file
// that is missing made again), under the device's semaphore; asked first unless forced or
// p_query is 1 or less. False when it did not start; a table another station holds is said and
// the others are still done.
bool set_indeksy(const platform::Value& lWymus = {});
// SA_INDEKSY(): the index files of the current device's three tables are there, or were made
// again by SET_INDEKSY; false after a message otherwise.
bool sa_indeksy();

// ---- The device's document kinds ----

// SET_SH_DOKI(yyy, lPokaz): the document kinds shown from row yyy; with lPokaz after a key the
// window closes (true), else its window stays open and is returned.
platform::Value set_sh_doki(int yyy, bool lPokaz = false);
// SET_ED_DOKI(wiersz): the kinds edited and stored after SET_OK_DOKI; true when stored.
bool set_ed_doki(int wiersz);
// SET_DOK_OPIS(cSymbDok): the kind's name padded to nazwa_dok, blanks when not found.
std::string set_dok_opis(std::string_view cSymbDok);
// SET_DOK_TAB(nRodzDok, @nIndeks): the choice entries of a position, the no-document entry
// first; nIndeks the entry of the device's current kind.
platform::Value set_dok_tab(int nRodzDok, int& nIndeks);
// SET_OK_DOKI(cDoki): no kind twice in the list (exempt positions aside) and none at the same
// position of another device of the branch; false after one message per clash.
bool set_ok_doki(std::string_view cDoki);

// ---- Review and posting of the documents read ----

// SET_OP_BLEDU(n): the text of a device document's error code, 40 characters (blanks for none).
std::string set_op_bledu(int nKodBledu);
// BLAD_POZ(n): the text of a device line's error code, 35 characters (blanks for none).
std::string blad_poz(int nKodBledu);
// SET_OP_STAT(n): the review status as shown, 9 characters.
std::string set_op_stat(int nStatus);
// S_DAJ_SZABL(cWersja, cKtory): the numbering template "nur" (****/version/!!!!) or "nru"
// (****/!!!!/version) of a device's version text.
std::string s_daj_szabl(std::string_view cWersja, std::string_view ktory_szabl);
// OK_SZABLON(cSzablon, cWersja): the template (trimmed) is one of the device's two.
bool ok_szablon(std::string_view cSzablon, std::string_view cWersja);
// ZAPISZ_SZABL(cDoki, cWersja, cKtorySzabl): the template of the code (asked for when it is no
// text) stored into every kind of the device's list that the branch has, each under its
// semaphore and record lock (a kind held elsewhere passed over); false when nothing was done.
// Asked for, the template is written only after the operator, shown the kinds whose numbering
// changes (the office's documents of those kinds too), answers yes.
bool zapisz_szabl(const std::string& cDoki, const std::string& cWersja,
                  const platform::Value& cKtorySzabl = {});
// SET_POS2VORNA(nMag): the posting run of the open device tables' marked documents, with its
// report rap2sys.txt; false when the report could not be made or written.
bool set_pos2vorna(int nMag);
// UST_ALL_STAT(nNaCo): every document unmarked (0) or marked (1).
bool ust_all_stat(int nNaCo);
// SHOWPOSRED(): the review browse of the current device's documents read.
bool showposred();

// ---- The device's customer list ----

// SHOWKONTR(): the current device's customer list (SET_KONT), kept on its screen.
bool showkontr();
// DANE_KONTR(www, lOpisy, lDane): the detail panel of the current list row from row www.
bool dane_kontr(int www, bool lOpisy, bool lDane);
// DOD_KONTR(): one customer asked for and added to the list (or its row refreshed).
bool dod_kontr();
// DOD_KONTRG(): the customer KONTRAHE stands on added to the list unless its code is there
// already (its row is left as it is); an addition sets the private `czy_zmiany` true. False
// after a message when the row could not be appended or filled.
bool dod_kontrg();
// WER_KONTR(): every row refreshed from the register or dropped, the table packed, the count
// said against the device's limit.
bool wer_kontr();
// SET_KONTRAH(): the customers of the enterprise the operator chooses in the selection
// generator (its conditions over the suite's customer columns, its five sorts, its range and
// its marks) added to the list in the chosen order, none twice; true when a row was added.
bool set_kontrah();

// ---- Exchange folders, the transfer program and the read run ----

// The SET folder, relative to the current (main) folder.
inline constexpr const char* kSetFolder = "SET";
// SET_FMOVE(cUser, lDoSet, nMag, cListExt): the device's files of the extensions moved between
// its warehouse folder and the SET folder (lDoSet true: into SET), the moves made undone when
// one fails; true when every extension was handled.
bool set_fmove(std::string_view cUser, const platform::Value& lDoSet, int nMag,
               std::string_view cListExt);
// The argument vector of the current device's transfer program for a load (reading false) or a
// read; empty when the program name is refused.
std::vector<std::string> transfer_command(bool reading);
// Runs the transfer program in the SET folder and waits; true when it ran and ended with 0
// (otherwise said in a message).
bool run_transfer(bool reading);
// SET_ZALADUNEK(): the load files moved into SET, the transfer program run there, the files
// moved back.
bool set_zaladunek();
// SA_PLIKI(cSciezka): a file of groups A or B of the device's file-type set lies in the folder.
bool sa_pliki(std::string_view cSciezka);
// The first exchange file of the current device lying unread (under its plain name) in the
// folder: groups A and B, with carried the groups C and D too; empty when none.
std::string unread_file(std::string_view cSciezka, bool carried);
// True, with a message naming it, when an unread exchange file of the current device lies in
// the folder, so the folder must not be removed.
bool unread_files_stay(std::string_view cSciezka);
// PLIKIZSETA(cListExt, cZnaczek, cListZnacz): received files moved from SET into the warehouse
// folder; a name the folder still holds unread is not moved (it waits in SET, with a message).
bool plikizseta(std::string_view cListExt, const platform::Value& cZnaczek,
                const platform::Value& cListZnacz);
// SET_ZM_EXT(nErrHandle, cExty, cZnaczek, cListZnacz): the files read given their backup names.
bool set_zm_ext(int nErrHandle, std::string_view cExty, const platform::Value& cZnaczek,
                const platform::Value& cListZnacz);
// SET_KOP2SET(): the received files moved and read into the intermediate tables, with the report.
bool set_kop2set();
// SET_IMP1(): the transfer of a read and everything after it.
bool set_imp1();
// SET_IMPORT(): the read run of the current device.
bool set_import();
// _OPEN_S_NAGL / _OPEN_S_POZ(cSciezka, tryb): the intermediate document tables of a device
// warehouse folder opened (mode "E" exclusive) under the aliases set_nagl and set_poz.
// An older layout (rodz_dok one digit wide, no rabat) is rewritten into the current one first.
bool _open_s_nagl(std::string_view cSciezka, std::string_view tryb);
bool _open_s_poz(std::string_view cSciezka, std::string_view tryb);

// SET_CR_NAGL / SET_CR_POZ / SET_CR_KONTR(cSciezka, lReindex): the intermediate table made in
// the folder with its index when missing; an existing one kept, re-indexed when asked (opened
// exclusively: false after a message when another station uses it).
bool set_cr_nagl(std::string_view cSciezka, bool reindex_existing);
bool set_cr_poz(std::string_view cSciezka, bool reindex_existing);
bool set_cr_kontr(std::string_view cSciezka, bool reindex_existing);

// ---- The device's warehouse ----

// SET_OK_MAG(@nMag, czy_valid): a warehouse of the branch that no other device holds; with
// czy_valid a number not found opens the picker. nMag takes the accepted number.
bool set_ok_mag(double& nMag, bool czy_valid);
// SET_MAG_SLO(@nMag): the warehouse picker opened on nMag; true when one was picked.
bool set_mag_slo(platform::Value& nMag);
// SET_MAG_PRZYP(): the current device's warehouse asked for and assigned, its folder and
// intermediate tables made; true when a new warehouse was assigned.
bool set_mag_przyp();
// POKAZ_MAGAZYN(): the goods of the device's warehouse.
bool pokaz_magazyn();

// ---- Load files ----

// SET_LINTOW(@cLinia, cStawka): the goods line of the current STAN_MAG card, in Mazovia; false
// after a message when a price or the quantity is beyond the device's limits.
bool set_lintow(std::string& cLinia, std::string_view cStawka);
// SET_TOW2PLIK(): the goods file of the current device's warehouse written whole (or not at
// all: the file takes its name only when complete); true when written.
bool set_tow2plik();

// DAJNRDOK(@cLinia, nRodzDok): the next own number (4 digits) of the kind at a position of the
// device's document list; "0001" for a position without a kind.
bool dajnrdok(std::string& cLinia, int nRodzDok);
// SET_LINWEW(@cLinia, iii): parameter line iii (1 to 22) with its CR LF, in Mazovia where it
// carries the branch's texts; false after a message when its data are missing.
bool set_linwew(std::string& cLinia, int iii);
// SET_WYSLANIE(): the parameters file written whole and the transfer to the device started;
// false when the file was not started.
bool set_wyslanie();

// SET_K2KONT(): the current KONTRAHE customer copied into the current SET_KONT row.
bool set_k2kont();
// WER_KONTR1(@ile_ok): the current SET_KONT row refreshed from the register (ile_ok + 1, true)
// or, its customer gone, marked deleted (false).
bool wer_kontr1(double& ile_ok);
// The record numbers of the table's rows in its current order, taken before a walk that
// rewrites the fields the order is kept by (each row visited once, none passed over).
std::vector<uint32_t> rows_in_order(platform::db::WorkArea& s);
// SET_LINKON(@cLinia): the customer line of the current SET_KONT row, in Mazovia.
bool set_linkon(std::string& cLinia);
// SET_KON2LIN(handle): that line written whole.
bool set_kon2lin(int handle);
// SET_KONT2PLIK(): the device's customer file written whole within max_kontr (or not at all).
bool set_kont2plik();
// SET_EXPORT(): the load run of the current device (goods, customers, parameters, transfer);
// false when refused before anything was written.
bool set_export();

// ---- Text conversion and files ----

// CHANGEMAZ(@s, kier): s converted in place between Mazovia and the letters of p_pol (kier
// true, the default: from the device; false: to the device). False when s holds no text.
bool changemaz(platform::Value& s, const platform::Value& kier = {});
// SET_FTYLDA(cFile, cZnak): the backup name of a device file: the marker (default "!") in place
// of the extension's first character.
std::string set_ftylda(std::string_view cFile, const platform::Value& cZnak = {});
// A device file about to be written anew moved under its backup name first (an older backup
// removed). False when it could not be moved and the operator would not have it written over;
// `why` is the second line of that question.
bool set_aside_exchange_file(const std::string& path, const std::string& why);
// FSIZE(cPlik): the size of the first file matching the name or pattern; 0 when none.
double fsize(std::string_view cPlik);

// ---- Device document file format and the run report ----

// What one read of a device document file gave.
enum class LineRead {
    line,      // a whole line, without its CR LF and surrounding blanks
    end,       // nothing more in the file
    cut,       // bytes at the end of the file that are no whole line (no CR LF, or too short)
    too_long,  // a line that does not fit the buffer; skipped whole up to its CR LF
};
// Reads the next line of at most nBuf bytes with its CR LF; a line must be long enough for
// il_dan empty quoted fields. On cut and too_long, line holds the start of the refused bytes.
LineRead read_device_line(int handle, std::string& line, int nBuf, int il_dan);
// CZYT_LINIA(handle, @cLinia, nBuf, il_dan): true when a whole line was read.
bool czyt_linia(int handle, std::string& cLinia, int nBuf, int il_dan);
// WYTNIJ_DANA(cLinia, @cDana, n): the value of the n-th comma-separated field between its first
// and last double quote; false (and the raw piece) when the field is not quoted.
bool wytnij_dana(std::string_view cLinia, std::string& cDana, int n);
// A field's text read as a device number: plain decimal text with a point (blanks around it,
// an optional sign); an empty value is 0. False for anything else.
bool device_number(std::string_view text, double& out);
// ZAP_ERR(nHandle, cText): one 80-byte report line (text cut or padded to 78, CR LF); false after
// a message, with the file closed, when it was not written whole.
bool zap_err(int nHandle, std::string_view cText);
// SET_ZAP_POS(): SET_NAGL and SET_POZ emptied (opened exclusively); the selected area kept.
bool set_zap_pos();

// ---- Record parsers (each appends one record and fills it from the line) ----

bool add2nagl(std::string_view cLinia, int nRodzDok, std::string_view cDok, int nrlin);
bool add2poz(std::string_view cLinia, int nRodzDok, std::string_view cDok, int nrlin);
bool add2nagl1(std::string_view cLinia, std::string_view cDok, std::string_view cDokKor, int nrlin);
bool add2poz1(std::string_view cLinia, std::string_view cDok, std::string_view cDokKor, int nrlin);
bool add2nagl2(std::string_view cLinia, int nRodzDok, std::string_view cDok, int nrlin);
// What was wrong with the value that failed the last line a parser refused ("" when the line
// failed for a field it could not cut); cleared by each parser as it starts.
std::string line_refusal();
void clear_line_refusal();
// The checked writers of the parsers: a goods code converted from the device's letters and put
// whole into `kod`, and a number put into its field only when the field holds it; false (the
// refusal kept for line_refusal) when the value cannot be stored as read.
bool put_device_goods_code(platform::db::WorkArea& w, const std::string& v);
bool put_device_number(platform::db::WorkArea& w, const char* field, double x, const char* what);

// ---- The receipt report (second file-type set) ----

// ADD2NAGLPR(cDok, @cNumer, @ddatadok, @nSuma): the report's header appended to SET_NAGL with
// the next number of its kind and today's date; the total set to 0.
bool add2naglpr(const std::string& cDok, std::string& cNumer, platform::Date& ddatadok,
                double& nSuma);
// ADD2POZPR(cLinia, cDok, @nSuma, nrlin, cNrDok): one receipt line appended to SET_POZ; the
// total grows by its discounted value.
bool add2pozpr(std::string_view cLinia, const std::string& cDok, double& nSuma, int nrlin,
               const std::string& cNrDok);
// SET_P2B(nErrHandle): the device's receipt report file read; false only when reading must stop,
// the report then closed.
bool set_p2b(int nErrHandle);

// ---- The reader ----

// SET_F2B(nRodzDok, nErrHandle): the header and item files of one document kind of the current
// SETSLO device read into SET_NAGL and SET_POZ; false only when a report line was not written.
bool set_f2b(int nRodzDok, int nErrHandle);

}  // namespace devices::vansales
