// The exchange services other areas use: the settings of the exchange files.
#pragma once

#include "exchange/settings_loaders.h"

#include <string>

#include "platform/core/value.h"

namespace exchange {

// The settings of every exchange, loaded for the enterprise and branch of the run (XML_INI,
// PCM_INI, VAR_INI, FINI_XML, FINI_IMP in that order).
void load_settings();

// KL_GRUPA(cTowar, cKod, _gr): the goods type of a new goods item that came from a data
// collector: the window "Nowy towar" with its code and barcode, then the type menu (services
// allowed); the chosen letter, or the proposal _gr ("m" when not given) when the menu is left.
std::string kl_grupa(const std::string& cTowar, const std::string& cKod,
                     const std::string& _gr = "m");

// KNT4PODM3(cChosen, @cMain, @cMainShort, @cThird, @cThirdShort, @cRole, nRow, nCol): the
// chosen customer's parent made the document's main customer, the chosen one its payer with the
// chosen one's role (KONTRAHE podrzedny 2: always; 1: the operator is asked). Always true.
bool knt4podm3(const platform::Value& wybrany, platform::Value& kontrahent, platform::Value& skrot,
               platform::Value& platnik, platform::Value& skr_plat, platform::Value& rola_plat,
               const platform::Value& row = {}, const platform::Value& col = {});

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
