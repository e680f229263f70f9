// The devices of the branch: the count of fiscal devices, the scale of this workstation, and
// the cash drawer of the fiscal printer.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace fiscal {

// ILE_FISKAL(klucz): the FISK_URZ records of the current enterprise and branch whose device
// kind begins with klucz (an empty or non-text klucz: every device). FISK_URZ is opened shared
// for the count when it is not open; otherwise its order and record are as before. 0 when the
// table cannot be opened.
int ile_fiskal(const platform::Value& klucz);

// SZYFRFIS(): the enterprise works with fiscal devices: its current branch has a device
// configured in FISK_URZ.
bool szyfrfis();

// The families of cash registers by their FISK_URZ kind code (six characters): true exactly for
// the family's codes ("  2  1" and "  2  3" for PS2000, "  2  2" ENTRY01, "  2  4" SYSTEM
// 600/ALFA, "  2  5" SHARP, "  2  6" DATECS, "  2  7" POSNET, "  2  8" NOVITUS).
bool k_ps2000(const platform::Value& kodslo);
bool k_entry(const platform::Value& kodslo);
bool k_sys600(const platform::Value& kodslo);
bool k_sharp(const platform::Value& kodslo);
bool k_datecs(const platform::Value& kodslo);
bool k_posnet(const platform::Value& kodslo);
bool k_novitus(const platform::Value& kodslo);

// The device family of scales in FISK_URZ kinds ("  3  1" is the Axis scale).
inline constexpr const char* kScaleFamily = "  3";

// IS_WAGA(): true when a scale serves this workstation: the scale maker's program is in the
// station's working folder (FISK\AXIS.EXE, what a shop installs with the scale), or a FISK_URZ
// device of the current enterprise and branch of the scale family has this station's number
// (numer, STATION_NR) or none (every station of the branch).
bool is_waga();

// PRAC_FISK(y, x, wybor, klucz, cFiltr): the code of a configured device of the enterprise and
// branch whose kind begins with klucz (three blanks when there is none or the operator gives
// up): the only one without a question (unless wybor), else the operator's choice in the list
// " Pracuja`ce urza`dzenia " at y, x. cFiltr, a text, filters FISK_URZ for the list. FISK_URZ
// opened here is closed again; one that was open stands on the chosen device.
std::string prac_fisk(const platform::Value& y, const platform::Value& x,
                      const platform::Value& wybor, const platform::Value& klucz,
                      const platform::Value& cFiltr = {});

// DAJ_CZASZWL(@czaszwloki): the delay before the customer display shows the clock, from the
// clock code wlaczzegar of the branch's first fiscal printer (2 -> 0 s ... 11 -> 600 s); true
// with it, false (czaszwloki 3) for any other code, without such a device or table.
bool daj_czaszwl(int& czaszwloki);

// OK_PAR_NVS(nKomunik, nPort, nSzybkosc, nPlexer, nKanal, cTel, nPlexerVir, nKanalVir, AdresIP,
// nPortLAN): the link settings a Novitus register's communication method (1-7) uses are valid;
// false after one message naming the first wrong one.
bool ok_par_nvs(double komunik, double port, double szybkosc, double plexer, double kanal,
                const std::string& tel, double plexer_vir, double kanal_vir,
                const std::string& adres_ip, double port_lan);

// _DFSZUFLADY(z_menu): opens a cash drawer of the active fiscal printer after the operator
// agrees ("Czy otworzyc` szuflade` ?"); from the menu (true) after the fiscal work check and
// the printer's initialisation. Nothing without a drawer configured.
void _dfszuflady(bool z_menu);

// The message of a device's link program that is not where it is looked for: "Nie znaleziono
// programu komunikacyjnego !" followed by the file looked for ("fisk\" + program, as the data
// folder maps it), or, when the device's kind names no program, by that. program is the file
// name alone (the link text up to its first blank).
void no_link_program(const std::string& program);

}  // namespace fiscal

namespace devices {

// CZY_POSDLL(eprom): the Posnet model is driven through the newer link "posnnew.exe" (every
// model but the older ones "prfkt", "ecr_1", "bingo" and "ecr", which keep their own link).
bool czy_posdll(std::string_view eprom);

}  // namespace devices
