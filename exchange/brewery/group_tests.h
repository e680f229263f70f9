// The brewery exchange's tests of goods and customers (see group_tests.cpp).
#pragma once

#include <string>

#include "platform/core/value.h"

namespace exchange::brewery {

// KP_GR_KOMP(cMat) / KP_GR_KON(cMat): the goods item (the current STAN_MAG card's when cMat is
// no text) belongs to a group of kz_grkomp / kz_grkon in the current enterprise and branch.
// MATGRUPY stands on its order 2 (the caller sets it); only its record moves.
bool kp_gr_komp(const platform::Value& cMat = {});
bool kp_gr_kon(const platform::Value& cMat = {});
// KP_SPRKNT(...): false after the message of the first empty value, for a customer (KONTRAHE's
// current record) whose code is above 0; true otherwise.
bool kp_sprknt(const std::string& cSkrot, const std::string& cNazwa, const std::string& cMiasto,
               const std::string& cUlica, const std::string& cKod, const std::string& cNIP);
// KP_SEL_KO(@r_selekcji): the stored selection of "SEL_KNTR.kp" as SEL_KONTR reads its own file.
bool kp_sel_ko(std::string& r_selekcji);

}  // namespace exchange::brewery
