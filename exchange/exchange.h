// The exchange services other areas use (the settings of the exchange files, the goods type of
// a collector's new goods and the subordinate unit's customer are their own areas' services).
#pragma once

#include "documents/settings_loaders.h"
#include "goods/collector_goods_type.h"
#include "sales/subordinate_unit.h"

#include <string>

#include "platform/core/value.h"

namespace exchange {

// WH_POZZAM(@opisbledu, cPlik): every item line of the window order file (folder wh_fcat) made a
// new service goods card under a free code and a line of TYMCZAS; false with the reason in
// opisbledu (lines and cards made before stay). Sets wh_okdok. DANEZPLIKU(cPlik, @aDane,
// @opisbledu): the file read whole: eleven header values, then one record of ten per item
// line; false (with the reason) when the file is missing or empty.
bool wh_pozzam(platform::Value& opisbledu, const platform::Value& plik);
bool danezpliku(const std::string& cPlik, platform::Value& aDane, platform::Value& opisbledu);
// STC_POZZAM(@opisbledu, cNrZlec): the lines of a joinery-design order appended to TYMCZAS
// from the order the import run holds. Not built yet: an error.
bool stc_pozzam(platform::Value& opisbledu, const platform::Value& nr_zlec);

// The export files of a saved document (NAGLOWEK on its header), each written when its own
// setting asks for it: WYSTAW_XMLDOK (xml_ifgen, EDI invoice XML), WYSTAW_PCMDOK (pcm_ifgen,
// PC-Market), WYSTAW_VARDOK (var_ifgen, Varico), WYSTAW_PSSDOK (pss_ifgen, PSS Spolem) and
// WYST_VXMLD (vxml_ifgen, suite XML: 1 always, 3 after a question). The first four are not built
// yet: nothing when the setting asks for no file, an error when it asks for one.
void wystaw_xmldok();
void wystaw_pcmdok();
void wystaw_vardok();
void wystaw_pssdok();
void wyst_vxmld();

// STC_POZWW(@opisbledu): the items of the joinery order of the current import read into the item
// work table of an internal issue; not built yet (raises, before anything changes).
bool stc_pozww(platform::Value& opisbledu);

}  // namespace exchange
