// The brewery exchange's settings sets (kp_* of the enterprise, kz_* of the branch) as the
// exchange loads, checks and saves them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace exchange::brewery {

// The settings files in the enterprise's KP folder.
std::string kp_enterprise_file();
std::string kp_branch_file();

// KP_INI(@nBlad, @cBladSzcz, lExpImp), KP_INI_P, KP_INI_Z: the sets declared and loaded (the
// password turned back); a run (lExpImp) refuses before the first save with its message. The
// error number (1004: no settings folder) and its detail go to the arguments given.
bool kp_ini(platform::Value* nBlad = nullptr, platform::Value* cBladSzcz = nullptr,
            bool lExpImp = false);
bool kp_ini_p(platform::Value* nBlad = nullptr, platform::Value* cBladSzcz = nullptr,
              bool lExpImp = false);
bool kp_ini_z(platform::Value* nBlad = nullptr, platform::Value* cBladSzcz = nullptr,
              bool lExpImp = false);
// The start of every brewery run: false, after its message, when the goods register keeps no
// price history (sp_ceny).
bool price_history_kept();
// The error KP_INI_P gave a run, said when it has a number: the exchange's line, the number and
// the detail (a list gives a line each).
void say_init_error(const platform::Value& nBlad, const platform::Value& cBlad);
// KP_RELEASE: both sets released.
void kp_release();
// ZAP_PARAM(lZrobStyk): both sets saved (the exchange folder checked, with lZrobStyk the
// exchange point too); true when saved.
bool zap_param(bool lZrobStyk);
// OK_KAT_KP(_fcat): false (after its message) when the folder is the settings folder itself.
bool ok_kat_kp(const std::string& _fcat);
// KP_STYK(): true when the exchange point can be used (a folder, or FTP with the transfer
// program in place).
bool kp_styk();

// The exchange warehouses of the branch whose settings are loaded (p_zkld, kz_magi): each
// STR(n, 3) followed by "|", as the settings screen stores the marked ones; the dictionary's
// "wszystkie" (nothing marked) stands for every warehouse of the branch, in the dictionary's
// order.
std::string exchange_warehouses();

// A setting naming an additional datum by its number ("  12", "brak" or empty): the number, 0
// when it names none.
int datum_number(const char* setting);
// The goods' additional datum of that number for the goods card STAN_MAG stands on (nil for 0).
platform::Value card_datum(int number);
// A message of the exchange's runs in one window (one line or several); false, for the callers
// that stop after it.
bool kp_message(std::initializer_list<std::string> lines, int style);

// What a new demo data folder needs to try the exchange (for the current enterprise and
// branch): the goods group of its drinks as the brewery's own goods, the goods' additional data
// of the converters and alcohol volume, and the settings sets naming the branch, warehouse 1,
// that group and those data. What could not be written, by name.
std::vector<std::string> write_demo_settings();
// Before the demo's documents are written: the demo's new, empty document headers table of the
// enterprise made again with the fields F71 to F74 of the document's additional data of the
// brewery's order number and sales representative. False when it could not be (the table then
// as it was, or not empty).
bool demo_headers_field(std::string_view enterprise, std::string_view branch);

}  // namespace exchange::brewery
