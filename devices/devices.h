// The services of the devices around the program (data collectors; the scale is fiscal/scale.h)
// other areas use.
// Routines not built yet are declared at the end with their bodies in devices/not_built.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fiscal/devices.h"
#include "fiscal/scale.h"
#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace devices {

// ---- Data collectors ------------------------------------------------------------------------

// AKOLCENY(_mat, _mag[, lCzyBrutto]): the nine prices a collector can get for the goods item
// in the warehouse: 0, the last, mean, weighted mean, highest and lowest purchase price of its
// analytic records with stock, and the card's sale prices 1 to 3, rounded to 2 decimals;
// gross or net by lCzyBrutto, else by the current KOLE_URZ record's czy_brutto.
std::array<double, 9> akolceny(const std::string& mat, double mag,
                               const platform::Value& czy_brutto = {});
// KL_TOW_GEN(): the goods chosen in the goods-to-group generator (collector mode) into the goods
// list KOLE_TOW of the current KOLE_URZ collector, with the tables the goods columns need
// opened for the run. False when KOLE_TOW or KOLE_URZ is not open or the tables cannot be.
bool kl_tow_gen();
// ---- Collector library, kinds, folders and exchange files ------------------------------------

// The kind tests: the code equals the kind's code exactly (" 10  1" C8000, " 10  2" SCANPAL 2,
// " 10  3" CPT 711).
bool kl_c8000(std::string_view kodslo);
bool kl_mscpl2(std::string_view kodslo);
bool kl_cpt711(std::string_view kodslo);
// The kind code given, or (NIL or blank) the one of the KOLE_SLO record that is current.
std::string collector_kind(const platform::Value& kodslo);
// KL_INIT(): the collector library ready for a transfer.
bool kl_init();
// KL_SLODAN(kind, item[, a[, b[, c[, d]]]]): the collector library's dictionary: 1 the kind's
// name, 2 the generic loader word, 3 the port a's name, 4 the speeds (array) or speed a's name
// (d 1: as loaders take it), 5 the operation word of a, 6 the applications (array) or
// application a's name, 7 the loader of application a for sub-item b (1 program, 2 files in,
// 3 files out), 8 the base name of application a's program b file c, 9 the communication kinds
// (array) or kind a's name (b 1) or parameter (b 2). A blank or NIL kind is KOLE_SLO's current.
platform::Value kl_slodan(const platform::Value& kodslo, int item, const platform::Value& a = {},
                          const platform::Value& b = {}, const platform::Value& c = {},
                          const platform::Value& d = {});
// KL_KATALOG([branch[, code]]): the device's working folder (its goods table): the enterprise's
// data folder + "KOLE" + branch + device code with blanks as "_"; the current KOLE_URZ record's
// branch and code when not given as texts. "" when they are blank or could name another folder.
std::string kl_katalog(const platform::Value& zaklad = {}, const platform::Value& kodurz = {});
// KL_END_FILE(): the device ending of exchange file names: branch + code (blanks as "_") + ".txt".
std::string kl_end_file();
// KL_PLIK(program, file): the exchange file name of the current KOLE_URZ collector (no folder):
// the library's base name for its application, with the device ending unless it is the
// application program (program 1, file 1); "" for an application of 0 or less.
std::string kl_plik(int program, int file);
// KL_8400(file): "8400" put before the first ".AGX" of a name whose part before it ends in
// DOSTAWA, INWENTAR or KODY (letter case ignored); other names unchanged.
std::string kl_8400(const std::string& file);
// KL_GETPROG(program, command, file[, application]): the loader command line of the current
// device for the program (1 application, 2 lookup files, 3 data file); for a C8000 with
// application 8 and program 3 the reader's "KOLEKT_1\Data_Read.ini" is written first and the
// loader alone returned ("" when the file could not be written).
std::string kl_getprog(int program, int command, const std::string& file,
                       const platform::Value& aplikacja = {});
// KLERROR(), KLPARMESSA(code, @group, @detail): the last collector error and its texts.
int klerror();
void klparmessa(int code, std::string& group, std::string& detail);
// KL_PL2SP(): the current collector's sales data file (below "KOLEKTOR") read into TYMCZAS,
// one line per scanned code; true when at least one code line was read without a failure.
bool kl_pl2sp();
// The end of the document KL_PL2SP gave lines to: the collector's file is removed when the
// document was saved, and kept otherwise.
void collector_file_done(bool document_saved);
// Just before that document's save commits: its reference and entry time, with the file's own
// fingerprint, written beside the file (forced to disk). A reading that finds the note, the
// file unchanged and that document standing knows the file was sold already: it removes the
// file and adds nothing. False when the note cannot be written.
bool collector_file_commit(const std::string& odnosnik, const std::string& czas);
// Just before the commit of a cash register reading's document (fresh_stany): the reading noted
// in the fiscal folder as this station's, saved and not yet zeroed, with the document's
// reference and entry time, until the register is zeroed; the next reading of that register
// judges a note left by a station that died in between. True at once for any other save; false
// when the note cannot be written.
bool register_read_commit(const std::string& odnosnik, const std::string& czas);

// ---- Collector register, editor and operations ---------------------------------------------

// KL_URZADZ(): the register of the branch's collectors ("Kolektory danych"); false when it
// refused to open (a stock register without price history, the tables not opened).
bool kl_urzadz();
// KL_SH_CPT([top[, wait]]): the information panel of the current device; with wait, shown until
// a key and closed (true), else left on the screen (its saved screen returned).
platform::Value kl_sh_cpt(const platform::Value& top = {}, bool wait = false);
// KL_DEL_URZ(): the current device deleted with its working folder (removed only inside the
// enterprise's data folder), under its semaphore and record lock; false after its message when
// the folder could not be removed or the device not be taken.
bool kl_del_urz();
// KL_APLIKACJA(): the operations menu of the current device when its kind and application have
// one, under the device's semaphore.
bool kl_aplikacja();
// KL_ED_URZ(new): a new device added (the next free code of the branch, under a lock of the
// whole table) or the current one changed; true when the record was written. A new device's
// working folder and goods table are prepared after the record is written: `written`, when
// given, runs first with the new record current (the register shows it behind the messages
// of that preparation).
bool kl_ed_urz(bool nowy, const std::function<void()>& written = {});
// KL_WYB_SLO(@kodslo): the kind picker (no list for a dictionary of one kind).
bool kl_wyb_slo(std::string& kodslo);
// KL_ED_CTP(...): the device form; the values given back only when the operator saves.
bool kl_ed_ctp(const std::string& kodslo, std::string& nazwa, double& komunik, double& transmisja,
               double& aplikacja, double& urz_komun, bool nowy, bool& czy_brutto, bool& zewn_odcz,
               bool& zewn_zapis);
// KL_OK_NAZWA(name, new): the name is not empty and, for a new device, not taken in the branch.
bool kl_ok_nazwa(const std::string& nazwa, bool nowy);
// KL_KAT_ROB(force, semaphore): the current device's working folder made, with its goods table
// KOLE_TOW and its four tags when it has none; a table there is re-indexed (with a pack, an old
// structure rewritten) when forced or when its index file is missing. False after its message
// when there is no device, the folder cannot be made or the table is not ready; false without
// one when the device's semaphore is held elsewhere.
bool kl_kat_rob(bool force = true, bool semafor = true);
// KL_CR_TOW(folder, index): the goods table made in the folder (a stale index file without a
// table removed first) and its tags built when asked or when it has no index; what this call
// made is removed again when it fails.
bool kl_cr_tow(const std::string& folder, bool indeksowanie);
// KL_IND_TOW(): the four tags ktow1..ktow4, and only they, built on the table open as KOLE_TOW;
// says how it went.
bool kl_ind_tow();
// KL_OPEN_TOW(mode, rebuilt): the current device's goods table open as KOLE_TOW in mode ("S"
// shared, "E" exclusive), an old structure rewritten and an index of another number of tags than
// four built again first (rebuilt says so). The caller closes it with _close_local.
bool kl_open_tow(std::string_view mode, bool& bylo_ind);
// SA_INDEKSY(force, semaphore): re-indexes when the index file is missing or when forced; says
// so when the table is left without an index.
bool sa_indeksy(bool wymus = true, bool blok_sem = true);
// KL_INDEKSY(force, semaphore): the goods table opened alone, packed and its tags built again
// (asked first when not forced and p_query > 1); false only when declined or the semaphore is
// held elsewhere.
bool kl_indeksy(bool wymus = false, bool blok_sem = true);
// ZM_KOLTOW(): the current device's goods table of the old structure (no numeric warehouse and
// price) rewritten in the current one, its goods lines carried over: the new table is filled as
// KTOW_TYM beside the old and renamed over it only when whole, so the old lines are never lost.
bool zm_koltow();
// KL_C8_DOST(): the operations menu of the current device (load the application, lookup files,
// read the data); false when its kind is not in the dictionary or the library is not ready.
bool kl_c8_dost();
// KL_LO_PRC8(), KL_LO_LP8(), KL_ODB8(): the menu's three operations.
bool kl_lo_prc8();
bool kl_lo_lp8();
bool kl_odb8();
// KL_Z_C8(): the download of the current device's data file through its loader (or the outside
// reader "DataRead.exe"), then the document its application names, filled from the file; the
// file removed once that document was saved.
bool kl_z_c8();
// Said by the stocktaking editor once the stocktaking made from a collector's data file was
// saved: the download run that opened it removes the file then (one given up keeps it).
void collector_stocktaking_saved();
// KLSHTOWARY(), KLSHTOWAR1(): the goods list of the current collector, plain or with the
// warehouse and price of each line (a C8000 with application 6 to 8); false when it did not
// open (no working folder or goods table, the table held by another station).
bool klshtowary();
bool klshtowar1();
// KL_LOOPY(), KL_SEND_LP(n), KL_LOOKUP(n), KL_LUP_ALL(): the lookup files of the current
// collector (its goods table open as kole_tow) built and sent: both (a SCANPAL 2 or CPT 711 in one
// run), one with its question and outcome report, one file's transfer, both in one run.
bool kl_loopy();
bool kl_send_lp(int n);
bool kl_lookup(int n);
bool kl_lup_all();
// DLOOKUP(n): lookup file n sent through the maker's writer "DLookup.exe" in "KOLEKTOR" after the
// device's settings are checked; the file is removed afterwards, sent or not.
bool dlookup(int file);
// DATA_READ(): the outside reader of a C8000 run in "KOLEKTOR" after the device's port, speed and
// communication kind are checked; true when it ran and ended well.
bool data_read();

// ---- Cash registers ---------------------------------------------------------------------------

// The link program of a cash register (devices/registers/exchange.h has the exchange files).
// GetProgLine(kod, filename, operacja, ile_poz, cHaslo, filename2, nNoviProg, cPLU): what
// follows the link program's name on its command line for one operation on the device of the
// current FISK_URZ record. filename2 counts only when it is a text.
std::string getprogline(std::string_view kod, const std::string& filename,
                        const std::string& operacja, double ile_poz = 0,
                        const platform::Value& haslo = {}, const platform::Value& filename2 = {},
                        double novi_prog = 0, const std::string& cplu = {});
// run_link(link): the command line (program name relative to FISK, then its arguments) run in
// the fiscal folder through the program runner, never a shell; true when the program ran and
// ended with exit code 0. A program that is missing or cannot start, and one that ends with
// another code, are each told to the operator and noted in "FISK\ERROR.WRK". "DEBUGNVS" in the
// current folder: nothing is started, true.
bool run_link(const std::string& link);
// pisz_error(text, file, czy_plik, czy_data): the text (or the contents of the file named by it)
// appended to an error collection file, after a dated header; a file past 500 000 bytes starts
// anew.
void pisz_error(const std::string& dopisywany, const std::string& do_pliku, bool czy_plik,
                bool czy_data);
// err_link(): the link of the current FISK_SLO kind left its error file: collected, offered for
// viewing and removed; true then (the run failed).
bool err_link();

// freadline(handle, kod, ile, @lin_dan): the next record of the family's file; the file is left
// at the CR LF that closes it (after it, for the fixed-length PS2000 records). False at the end
// of the data, for a record cut short, and for a kind of no family.
bool freadline(int handle, std::string_view kod, long ile, std::string& lin_dan);
// The records of an exchange file read through freadline in the callers' loop; false when the
// file cannot be opened.
bool each_record_of(const std::string& path, std::string_view kod, long ile,
                    std::vector<std::string>& records);
// plik2kasa(kod, name): the exchange file made for the family (a SYSTEM 600/ALFA one with its
// register-number header) and left open for writing; -1 when not made or of no family.
int plik2kasa(std::string_view kod, const std::string& name);

// DK_SA_DANE / PK_SA_DANE(filename, @czy_ok, event): the codes file "fisk\" + filename of a
// Delta (a record holding "$") or a Posnet register (one holding the characters quote, comma,
// quote) holds a code record; czy_ok false, after the event under the operation's code and the
// message, when the file cannot be opened.
bool dk_sa_dane(const std::string& filename, bool& czy_ok, int event);
bool pk_sa_dane(const std::string& filename, bool& czy_ok, int event);
// d_kodyzkasy(kodurz, @filename): the additional barcodes held in the SYSTEM 600/ALFA (Delta)
// register FISK_URZ stands on read by its link into "fisk\" + filename (the process name from its
// third character + "f.odk"); false after its message when nothing usable was read (the file is
// then removed). kodydokasy(co, filename): the codes file "fisk\" + filename (none for "15") sent
// to that register for the operation co ("12" write, "13" delete, "14" delete a goods item's
// codes, "15" delete all); a file without a code record is not sent and counts as sent; false
// after its message when it was not sent.
bool d_kodyzkasy(const std::string& kodurz, std::string& filename);
bool kodydokasy(const std::string& co, const std::string& filename);
// kodypos2kasa(co, filename, cPLU): the same for a Posnet register on the newer link
// ("posnnew.exe"); cPLU the goods item's PLU for "14", whose file, as that of "15", is sent
// without the data test.
bool kodypos2kasa(const std::string& co, const std::string& filename, const std::string& cplu);

// OTWORZCENN(lCreate): the device price list FISKAL of this process (the process name + "f" in
// the enterprise's folder) opened exclusively under the alias fiskal, order 2 (PLU) active; made
// anew when lCreate is true (or not a logical), when it is missing or its structure is not the
// list's. False when it could not be made or opened.
bool otworzcenn(const platform::Value& create = {});
// SendPS2(lKasowac): the device price list FISKAL sent to the cash register FISK_URZ stands on
// through its family's link (a Datecs register deleting what the list does not hold when
// lKasowac); false after its message or event when it was not sent. `left_out`, when given,
// receives the record numbers of the entries of FISKAL the sending left out (refused by their
// writers): the register did not get them.
bool sendps2(const platform::Value& kasowac = {}, std::vector<uint32_t>* left_out = nullptr);

// The fiscal gross price of the current STAN_MAG card: its sale price named by cenaspfisk (cena1
// when empty), grossed up when the card's prices are net, in hundredths.
double fiscal_gross_price(platform::db::WorkArea& stan);
// TOW2FISKAL(): the blank FISKAL entry just appended filled from the current STAN_MAG card.
// ZMIEN_ZAPIS(@n_jest, @n_zmieniono, @linia_rap): the current entry brought in line with the
// card; one 41-character text of what changed appended to the report line.
bool tow2fiskal();
bool zmien_zapis(double& n_jest, double& n_zmieniono, std::string& linia_rap);
// FC_POZ2CENNIK(): every goods item of the document NAGLOWEK stands on (with a PLU and a fiscal
// name) into FISKAL; the entries appended are taken back when an item cannot be copied.
bool fc_poz2cennik();
// _UFTOWAR(cOdnosnik): the price list of a fiscal device: the list kept from the last run
// offered again (or emptied), the device chosen (a cash register from the list, else the first
// fiscal printer), with a purchase receipt's reference its goods copied in first (Novitus and
// SYSTEM 600/ALFA registers), the list's browse, and the list sent when the operator releases
// it; a sending that fails brings the device choice back.
void _uftowar(const platform::Value& odnosnik = {});
// SendCSF(): the price list into the PLU table of the fiscal printer FISK_URZ stands on.
bool sendcsf();
// _KFZEROW(): the sales of a chosen cash register zeroed from the menu.
void _kfzerow();
// FC_DOK2CENNIK(cOdnosnik, lSemafor): after a purchase receipt is saved, its goods offered to the
// price list of a cash register (the header's semaphore held meanwhile when lSemafor, the
// default); true when the price-list run was opened.
bool fc_dok2cennik(const std::string& odnosnik, const platform::Value& lSemafor = {});

// _KFSPRZED(): the day's sales of a chosen cash register read into one sales document, the
// register zeroed once the document is saved.
void _kfsprzed();

// ---- Packaging returns of a cash register (devices/registers/packaging_returns.cpp) ----------

// The layout of the packaging-return file of the register FISK_URZ and FISK_SLO stand on: none
// for a register of a family that keeps no packaging returns (or without the device tables).
enum class ReturnsLayout { none, sys600, posnet_dll, posnet_link, novitus };
ReturnsLayout returns_layout();
// The packaging-return file's name in "fisk\" for that register ("" for none); with test_names,
// the family's sample "opak.psn", "opak.nvs" or "opak.s60" when "DEBUG" is in the current folder.
std::string returns_file_name(bool test_names = true);
// One record of a packaging-return file: the PLU text (the fiscal name for a Posnet register on
// its own link), the quantity and the value, as the family's record parser gives them.
struct ReturnRecord {
    std::string plu;
    double ilosc = 0;
    double wartosc = 0;
};
// A packaging-return file of the register read record by record in its family's layout. It is
// open when the file exists and could be opened; total() counts its records for a progress bar.
// next() is false at the end of the records; damaged() then tells whether what stopped the
// reading was a record of another form or a remainder that is no record (a file cut short).
class ReturnsFile {
  public:
    explicit ReturnsFile(const std::string& path);
    ~ReturnsFile();
    ReturnsFile(const ReturnsFile&) = delete;
    ReturnsFile& operator=(const ReturnsFile&) = delete;
    bool is_open() const { return handle_ >= 0; }
    long size() const { return size_; }
    int total() const;
    bool next(ReturnRecord& r);
    bool damaged() const { return damaged_; }
    // The damaged record as the operator reads it: "Rekord nr N: why" (N from 1, the record
    // after the last sound one); "" for a sound file.
    std::string damage() const {
        return damaged_ ? "Rekord nr " + std::to_string(records_ + 1) + ": " + damage_ : "";
    }
    // The records read so far.
    int records() const { return records_; }

  private:
    int handle_ = -1;
    long size_ = 0;
    std::string kod_;
    ReturnsLayout layout_ = ReturnsLayout::none;
    bool read_one_ = false;
    bool ended_ = false;
    bool damaged_ = false;
    int records_ = 0;
    std::string damage_;
};

// KL_DAJ_TOW(nCo, operacja, @sum_netto, lDodAnalit): the data file of the current KOLE_URZ
// collector (below "KOLEKTOR") copied into the item work table TYMCZAS of the document under
// edit, into a warehouse the operator picks: "9" a stocktaking (sum_netto, its running net
// total, kept current; lDodAnalit, true when not logical, lets missing goods cards and lots be
// added), "3"/"4" a receipt or purchase. nCo is the receive choice (1 with the lookup lists, 2
// the data file alone). The copy writes its report (KL_RAP_KOP). True when the copy went
// through (also when no conversion applies to the operation); false after a message, the
// document unchanged when nothing was copied.
bool kl_daj_tow(int nCo, const std::string& operacja, double* sum_netto = nullptr,
                const platform::Value& lDodAnalit = {});

// The kinds of price a collector's goods are given, in the order of the price choice (as
// texts with backtick letters, each with its leading blank).
const std::array<const char*, 9>& kl_rodzaje_cen();

// KL_RAP_KOP(): the report of the last copying of goods from the current KOLE_URZ collector in
// the text viewer, or a message that there is none; true.
bool kl_rap_kop();
// KL_RAP_PLIK(): that report's path: "KOLEKTOR/KOLRAP" + branch + collector code (blanks as
// "_") + ".TXT".
std::string kl_rap_plik();

}  // namespace devices

namespace packaging {

// Packaging returns read from a cash register (devices/registers/returns_to_packaging.cpp).
// OPAK2TYM(): a new TYMOPAK filled from the return file of the register FISK_URZ and FISK_SLO
// stand on, one line per record (two when its unit price does not give the value back), each
// line's packaging card found by the PLU (by the fiscal name for a Posnet register on its own
// link). True when read, or when there was nothing to read (no such family, no file, an empty
// one); false after its message for a missing card, a card that is no packaging, a damaged or
// unreadable file, a failed append or Esc, with DEL_OPAKI done. DEL_OPAKI(): the register's
// return file (never the test-mode sample) and this process's TYMOPAK erased; true.
bool opak2tym();
bool del_opaki();

}  // namespace packaging
