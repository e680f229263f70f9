// The brewery exchange's settings sets (KP_INI, KP_INI_P, KP_INI_Z, KP_RELEASE and the
// releases of each set) and its stored customer selection (SEL_KONTR). They keep the namespace
// of the turnover report's partner variant, which reaches them through stock's hooks
// (stock/hooks.h); the exchange's own runs take them through exchange/brewery/settings.h.
#pragma once

#include <string>
#include <vector>

namespace stock::brewery {

// The exchange's settings folder of the enterprise: PRZEDS_PATH() + "KP\".
std::string kp_folder();

// KP_INI(): declares the enterprise set (kp_*) and the branch set of the current branch (kz_*)
// as publics with their values without file, creates the settings folder when it is missing,
// takes the values of the settings files "KP" and "KP_" + branch when they exist and puts every
// variable of the wrong type back to its value without file. False (error 1004 and its detail
// in the arguments) when the settings folder cannot be had; the branch set is then not declared.
bool kp_ini(int* error = nullptr, std::string* detail = nullptr);
// KP_INI_P / KP_INI_Z: the enterprise set and the branch set of the current branch alone, as
// KP_INI loads them (the exchange runs load the branch set once per branch).
bool kp_ini_p(int* error = nullptr, std::string* detail = nullptr);
bool kp_ini_z(int* error = nullptr, std::string* detail = nullptr);
// KP_RELEA_P / KP_RELEA_Z: the enterprise set, the branch set released.
void kp_relea_p();
void kp_relea_z();
// The names of the two sets, in the order of their declaration.
std::vector<std::string> enterprise_set_names();
std::vector<std::string> branch_set_names();
// KP_RELEASE(): releases both sets.
void kp_release();

// SEL_KONTR(@text): true when the stored selection "SEL_KNTR.XKP" of the settings folder holds
// a non-empty text r_selekcji; the text then in `text`, otherwise `text` is left alone.
bool sel_kontr(std::string& text);

}  // namespace stock::brewery
