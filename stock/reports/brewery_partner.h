// The brewery partner's variant of the monthly turnover report: the exchange's settings sets
// (KP_INI, KP_RELEASE), its stored customer selection (SEL_KONTR) and the test of the current
// customer against it (WYK_SEL_KNT).
#pragma once

#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/value.h"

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

// The 27 variables of the selection state, in their order.
const std::vector<std::string>& selection_state();
// The value a variable of the selection state starts with.
platform::Value state_initial(const std::string& n);

// Step 5 of the partner run, with the report's scope to declare in: the selection state, the
// stored selection and, when there is one, its block in `br_selekcji` with the underscore copies
// of the state, `knt_pola` and `knt_typy` filled. False when the run must stop (the settings
// not loaded, or a selection too long, shown to the operator).
bool prepare_partner_run(platform::memvar::PrivateScope& scope, platform::Value& br_selekcji);

// WYK_SEL_KNT(br_selekcji): whether the customer on which KONTRAHE stands meets the stored
// selection, judged with the underscore copies of the selection state and the customer columns
// `knt_pola` (and `knt_typy`); every variable it changes is put back.
bool wyk_sel_knt(const platform::Value& br_selekcji);

}  // namespace stock::brewery
