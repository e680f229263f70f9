// The scale at the till: the weight read from it as a quantity of the goods on a document line
// (the sales and warehouse editors and the packaging return ask for it), and its last error.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace devices {

// ---- Scale ----------------------------------------------------------------------------------

// GETWAGA(@nCiezar, @cJm): runs the scale program and parses its result file; 0 with the
// weight and the scale's unit text, -2 on any failure (after its message).
int getwaga(double& ciezar, std::string& jm);
// CIEZARZWAGI(@nCiezar, cTowar, nMag, nCena): the weight read from the scale, in the goods'
// unit when sp_axisjm is 2 (asking for a missing unit, goods unit or converter); false, with
// nCiezar 0, when no usable quantity came.
bool ciezarzwagi(platform::Value& ciezar, const std::string& towar, int mag, double cena);
// IL_Z_WAGI(@nIlosc, cTowar, nMag, nCena): the weight as a quantity, the hot key 17 off while
// it is read. Without a numeric nIlosc it goes into the active input field; missing goods,
// warehouse and price are the current TYMCZAS line's. The quantity, 0 after a failure.
double il_z_wagi(platform::Value* ilosc = nullptr, const platform::Value& towar = {},
                 const platform::Value& mag = {}, const platform::Value& cena = {});
// AZODOVA(), AXPARMESSA(code, @group, @detail): the last scale error and its texts.
int azodova();
void axparmessa(int code, std::string& group, std::string& detail);

}  // namespace devices
