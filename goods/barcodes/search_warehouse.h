// The search warehouse of the barcode search (sp_mag_szu): its list of choices. The screen that
// changes it, SET_MAG_SZUK, is declared in goods/goods.h.
#pragma once

#include "platform/core/value.h"

namespace goods {

// TAB_MAG_SZ(nMag, @nChosen): " Wszystkie " followed by the warehouses of the current
// enterprise and branch (ID_MAGAZ, each as its number in 3 digits and a blank, padded on the
// left to 11); nChosen: the position of warehouse nMag, 1 when it is not in the list.
platform::Value tab_mag_sz(double ss_mag_szuk, int& nMagWybr);

}  // namespace goods
