// The brewery partner's variant of the monthly turnover report: its selection state, the
// preparation of the partner run (the exchange's settings and stored customer selection taken
// through stock's hooks) and the test of the current customer against the selection
// (WYK_SEL_KNT).
#pragma once

#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/value.h"

namespace stock::brewery {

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
