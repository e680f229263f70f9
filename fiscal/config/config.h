// The register of the fiscal devices of the branch and its screens (internal to fiscal/).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace fiscal {

// _UFKONFIG(): the device register of the enterprise and branch.
void _ufkonfig();
// F_EDYTUJ(ckodUrz): the settings screen of a device (nil: a new one); F_EDYTUJ_P(ckodUrz): the
// settings of a fiscal printer; true when the record was written.
bool f_edytuj(const platform::Value& ckodUrz);
bool f_edytuj_p(const platform::Value& ckodUrz);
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
// DAJJM600(): the register's number (" 1".."16") of the unit of the device price-list entry
// FISKAL stands on; " 1" when no slot holds it.
bool sys600jm(bool czy_edycja);
bool jm2kasa();
std::string dajjm600();
// The same for a unit code and a register's stopka.
std::string register_unit(const std::string& jm, const std::string& stopka);
// The modem screens of the SYSTEM 600/ALFA registers opened from the register, not built yet
// (fiscal/not_built.cpp): each tells the operator so and changes nothing. EDYT_MODEM(lEdycja):
// the modem settings; ZMIANA_AUTOR(): the modem's authorisation password.
bool edyt_modem(bool lEdycja);
bool zmiana_autor();
// OBS_FISK(): the device kind chosen from FISK_SLO ("" when the operator gave up).
std::string obs_fisk();
// GETTEXT(kodslo): the display name of a device kind, 19 characters.
std::string gettext(const std::string& kodslo);

}  // namespace fiscal

namespace fiscal {

// _UFSTAWKI(): the fiscal rate of each active VAT rate for a device kind, edited and saved.
void _ufstawki();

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
