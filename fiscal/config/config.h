// The register of the fiscal devices of the branch and its screens (internal to fiscal/).
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}
namespace platform::tk {
class TBrowse;
}

namespace fiscal {

// _UFKONFIG(): the device register of the enterprise and branch.
void _ufkonfig();
// F_EDYTUJ(ckodUrz): the settings screen of a device (nil: a new one, its kind chosen first);
// true only when this screen wrote the record, false when the device went to the screen of its
// family. F_EDYTUJ_P(ckodUrz[, kind]): the settings of a "DF301" fiscal printer (a new one of
// the kind already chosen, else chosen here); true when the record was written.
bool f_edytuj(const platform::Value& ckodUrz);
bool f_edytuj_p(const platform::Value& ckodUrz, const std::string& chosen_kind = {});
// The register families edited on screens of their own: F_ED_POS_1(ckodUrz, cNazwa) a Posnet
// register, F_ED_NVS and F_ED_NVS1 (ckodUrz, cNazwa) a Novitus one linked through the resident
// program or called directly.
bool f_ed_pos_1(const platform::Value& ckodUrz, const std::string& nazwa);
bool f_ed_nvs(const platform::Value& ckodUrz, const std::string& nazwa);
bool f_ed_nvs1(const platform::Value& ckodUrz, const std::string& nazwa);
// GET_PL_NVS(cModel, @nNazwa, @nPLU): the fiscal-name length and PLU capacity of a Novitus
// model (0 and 0 for an unknown one). DAJ_WYS_1(nKomunik, @nWys, @ilop1): the height of the
// resident editor's method window and the number of the method's fields (false, with a message,
// for a method outside 1-7). OPISY1(nKomunik, wiersz, _x, il_opcji): the method's labels.
// OK_NVS2KROP(c2kropek, lkomunikat): the colon substitute is an allowed character.
void get_pl_nvs(const std::string& model, double& nazwa, double& plu);
bool daj_wys_1(double komunik, int& wys, int& ilop1);
bool opisy1(double komunik, int wiersz, int x, int il_opcji);
bool ok_nvs2krop(const std::string& c2kropek, bool lkomunikat);
// Before a cash register's settings are written: the other cash registers of the branch on the
// same serial port with the same register number and multiplexer channel (what would take a
// sending meant for this one), named in one warning (closed by a key, or after 3 seconds); the
// settings are written all the same. Novitus registers (their number is a multiplexer type) and
// registers on a LAN are left out. own: the register's code (empty for a new one).
void warn_shared_port(platform::db::WorkArea& urz, const std::string& own,
                      const std::string& kodslo, double port, const std::string& numer,
                      const std::string& mplekser);
// WD_OK_WIN(cKodSlo): the driver runs that kind under the station's own system (the fiscal
// printer): its screen offers the operating system and the printer version.
bool wd_ok_win(const platform::Value& kodslo);

// What one position of a device's settings screen edits, by family.
enum class DeviceField {
    none,
    opis,
    speed,
    port,
    numer,
    szuflady,
    nr_nad,
    portszuf,
    eprom,
    datecs_type,
    sysop,
    plekser,
    kanal,
    plu,
    elzab_model,
    magazyn,
    printer_version
};
struct DeviceFamily {
    std::string kodslo;
    bool ok_win = false;  // WD_OK_WIN of the kind
    bool fp600 = false;   // the printer type is "FP600"
    bool unik = false;    // p_unik_plu: the warehouse field is added
};
// The number of positions of the family's screen, the field at position p (1-based) and the
// labels (row from the first, text) of its rows.
int device_positions(const DeviceFamily& f);
DeviceField device_field(int p, const DeviceFamily& f);
std::vector<std::pair<int, std::string>> device_labels(const DeviceFamily& f,
                                                       const std::string& name);
// The Posnet register models: the name offered and the code stored in eprom; the first three
// have fixed name lengths and a serial link only.
struct DeviceModel {
    const char* name;
    const char* code;
};
const std::vector<DeviceModel>& posnet_models();
// SPR_IP(_ip), SPR_PORT(_port): the register's LAN address holds only digits, dots and blanks,
// its port only digits and blanks; else a message naming the first other character.
bool spr_ip(const std::string& ip);
bool spr_port(const std::string& port);
// The ELZAB SYSTEM 600/ALFA register models: the name offered and the code stored in eprom.
const std::vector<DeviceModel>& elzab_models();
// The code of a new device of the branch: the last code in FISK_URZ order 1 (selected, locked by
// the caller) plus one; "" past 999.
std::string next_device_code();
// The two characters of a station or register number (`numer`) as they were stored: the
// editors write them at the front of the wider field ("12 ", " 1 "), other programs of the
// suite may write them right-aligned ("  1"); either opens as the number typed ("12", " 1").
std::string stored_device_number(const std::string& numer);
// Screen helpers of the device settings: a list of option texts, a check block of a field, and
// FISK_SLO put on the first kind whose code begins with kodslo.
platform::Value texts(std::initializer_list<std::string> list);
// The key loop of a picker's browse over w: the field of the record chosen with Enter, "" on Esc.
std::string browse_choice(platform::tk::TBrowse& b, platform::db::WorkArea& w, const char* field);
platform::Value check_block(std::function<bool()> fn);
// The check block of a warehouse field: OK_MAGAZYN of the number in nMag.
platform::Value warehouse_check(platform::Value& nMag);
bool seek_kind(platform::db::WorkArea& slo, const std::string& kodslo);
// FIS_STOPKA(): the receipt footer of the printer on which FISK_URZ stands, edited, stored and
// loaded into the printer.
void fis_stopka();
// The coded footer of an "FP600" printer (139 characters): the cashier's line, and for lines 2
// to 5 one of the printer's 19 messages (0 none) with a text cut to the room it leaves.
struct Fp6Footer {
    bool cashier = true;
    int message[4] = {0, 0, 0, 0};
    std::string text[4];
};
Fp6Footer fp6_read(const std::string& coded);
std::string fp6_write(const Fp6Footer& f);
// The room for the text of a line with that message (37 less the message's shown length).
int fp6_room(int message);
// DEF_ST_FP6(@cFoot): the coded footer shown and changed; unless left with Esc, the new coded
// footer in cFoot. Always true.
bool def_st_fp6(std::string& cFoot);
// ED_MOD_KONF(lEdycja): the installation's modem AT sequences "FISK\MODKONF.TXT" shown, or
// edited and written back whole when lEdycja; false (with a message) when the file is missing
// in view mode or cannot be made or opened.
bool ed_mod_konf(bool lEdycja);
// SYS600JM(czy_edycja): the sixteen units of measure of the SYSTEM 600/ALFA register FISK_URZ
// stands on, shown, or assigned from the unit dictionary, kept in its stopka and on request sent
// (JM2KASA). JM2KASA(): the unit definition file handed to the kind's link program (FISK_SLO on
// the register's kind); false with a message when it is missing or the file cannot be written.
// DAJJM600 (fiscal.h) gives the unit's number of the device price-list entry.
bool sys600jm(bool czy_edycja);
bool jm2kasa();
// The register's number of a unit code in a register's stopka.
std::string register_unit(const std::string& jm, const std::string& stopka);
// The dial-up modem of the SYSTEM 600/ALFA registers (FISK_URZ stands on the register).
// EDYT_MODEM(lEdycja): the modem settings shown, or edited and saved (true when saved).
// ZMIANA_AUTOR(): a new authorisation password sent to the modem through the link program and,
// once accepted, stored for every register of the modem line (true when so).
bool edyt_modem(bool lEdycja);
bool zmiana_autor();
// MODEM_PRZYPISANY(cKodUrz, lCzyKomy, lSprMplx[, aSprDane]): the register is to be reached
// through its modem: dial mode "P"/"T", a telephone number and, with lSprMplx, multiplexer "2"
// and channel 1-5. Without dane the current record's data are checked and the device code must
// exist in the branch. A non-logical flag counts as true; messages when lCzyKomy.
bool modem_przypisany(const std::string& kodurz, const platform::Value& czy_komy,
                      const platform::Value& spr_mplx,
                      const std::array<std::string, 4>* dane = nullptr);
// ZWROC_HASLO(@cHaslo, cTel, cOldTel): the password proposal for the current register; true
// when it came from another register of the modem line (same branch, configured, same number).
bool zwroc_haslo(std::string& haslo, const std::string& tel, const std::string& old_tel);
// OK_AUTORYZ(@cHaslo, cTel, cOldTel): the password to store, agreed with the operator when the
// typed one differs from the proposal. Always true.
bool ok_autoryz(std::string& haslo, const std::string& tel, const std::string& old_tel);
// The password a new modem comes with (the installation's p_modhaslo, "QUIRTVAN" without it).
std::string initial_modem_password();
// MODEM_URUCHOM(lStart): the modem connection opened or closed by the kind's link program
// (FISK_SLO on the kind). SENDHASMOD(cHaslo): the new password handed to it (operation 8).
bool modem_uruchom(bool start);
bool sendhasmod(const std::string& haslo);
// PLIK_HASLO(cHaslo): the password file of operation 8 ("FISK\" + process name from its third
// character + "f.has", this user's alone): "#" and the register's number as stored, "#", "#",
// "$" and the trimmed password, each line CR LF closed; false when it was not written in full.
bool plik_haslo(const std::string& haslo);
// SAVE_KONFIG(): the link configuration file "FISK\KONFIG.TXT" of the SYSTEM 600/ALFA
// registers of the branch written again from FISK_URZ.
void save_konfig();
// OBS_FISK(y, x): the device kind (kodslo) chosen from FISK_SLO in a list at row y, column x
// (non-numbers: centred rows, column 32); "   " when the operator left with Esc or the table
// cannot be opened. FISK_SLO, when it stays open, rests on the kind chosen.
std::string obs_fisk(const platform::Value& y, const platform::Value& x);
// The operating-system field of the printer screens at row, col: it shows the position sysop - 1
// of the two systems and stores the chosen position + 1 once the operator has been in it (2 or
// 3); the first pass that draws the form leaves sysop as it is (1: not chosen).
void sysop_field(int row, int col, platform::Value& sysop);
// POLE_OK(cPole): the field is filled (not blank, not zero), else "Pole musi byc` wypel`nione!".
// OK_MAXPLU(lPLU): a PLU count is not below 0, else its message.
bool pole_ok(const platform::Value& v);
bool ok_maxplu(double plu);
// The picture of a count field of FISK_URZ: as many 9s as the table's numeric field holds
// digits (`digits` when the open table has no such field), so that no count typed is too wide
// for the field it is written to.
platform::Value count_picture(const char* field, int digits);
// GETTEXT(kodslo): the display name of a device kind, 19 characters.
std::string gettext(const std::string& kodslo);

}  // namespace fiscal

namespace fiscal {

// _UFSTAWKI(): the fiscal rate of each active VAT rate for a device kind, edited and saved.
void _ufstawki();
// GETNRURZFISK(kodslo): the device number of a kind in the VAT-rate table's fiscal columns:
// the fiscal printer 1, the cash-register kinds 2 to 9 by model; 0 for any other kind.
int getnrurzfisk(const std::string& kodslo);

}  // namespace fiscal

namespace fiscal {

// The ECR/Bingo character set of Posnet registers (code page 852 bytes).
const std::string& ecr_bingo_chars();
// GET_PL_POS(@nZnaki, @cdwukropek, @nPLU, cEprom): the fiscal-name settings of a Posnet model
// (2, ":" and 0 when the branch has no such register). Always true.
bool get_pl_pos(double& nZnaki, std::string& cdwukropek, double& nPLU, std::string_view cEprom);
// PUT_PL_POS(nZnaki, cdwukropek, nPLU, cEprom, _maxnaz, _maxnazop): the character settings to
// every Posnet register of the branch, the limits to the related models; inside the caller's
// file lock of FISK_URZ. Always true.
bool put_pl_pos(double nZnaki, const std::string& cdwukropek, double nPLU,
                const std::string& cEprom, double maxnaz, double maxnazop);
// OK_DWUKROPEK(dwukropek, nZnaki, lCzyKom): the colon substitute is allowed by the choice.
bool ok_dwukropek(const std::string& dwukropek, double nZnaki, bool lCzyKom = false);

}  // namespace fiscal
