// The exchange services other areas use (the settings of the exchange files, the goods type of
// a collector's new goods and the subordinate unit's customer are their own areas' services).
#pragma once

#include "documents/settings_loaders.h"
#include "goods/collector_goods_type.h"
#include "sales/subordinate_unit.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace exchange {

// WH_POZZAM(@opisbledu, cPlik): every item line of the window order file (folder wh_fcat) made a
// new service goods card under a free code and a line of TYMCZAS; false with the reason in
// opisbledu (lines and cards made before stay). Sets wh_okdok. DANEZPLIKU(cPlik, @aDane,
// @opisbledu): the file read whole: eleven header values, then one record of ten per item
// line; false (with the reason) when the file is missing or empty.
bool wh_pozzam(platform::Value& opisbledu, const platform::Value& plik);
bool danezpliku(const std::string& cPlik, platform::Value& aDane, platform::Value& opisbledu);
// WH_CHECK_LINES: the item lines of a window order file (from line 20) checked whole before any
// goods card or document is made: each non-empty line holds ten fields, numbers in fields 1, 3,
// 4 and 8 to 10 and a quantity above 0. False with "Plik <shown>, linia N: <reason>" in
// opisbledu; blank gets one flag per item line, true for an empty one (no item).
bool wh_check_lines(const std::string& path, const std::string& shown, std::vector<bool>& blank,
                    std::string& opisbledu);

// The WH OKNA import (the wh_* settings set and its run). WH_INI(lCzyParam): the set declared
// and restored; false (with "Opcja nie zainicjowana!") when not called by the screen and never
// saved. WH_RELEASE: the set released. WH_PARAM: the settings screen "Parametry importu z WH
// OKNA" (false when no order kind exists). JMWYBOR(@key, @name): the unit picker of its F2.
bool wh_ini(const platform::Value& lCzyParam = {});
bool wh_release();
bool wh_param();
bool jmwybor(platform::Value& c_jm, platform::Value& c_nazwa);
// IMPWHOKNA: the menu "Import zamo`wien` w formacie WH OKNA" (settings, import). WH_IMPORT: one
// run; true when the order was saved. WH_DAJPLIK: {name, shown name} of the chosen file, nil
// when none. WH_ZAM(cPlik, @opisbledu): the customer found or added and the order opened in
// FAKTURA(203) with the file's order number, realization date and name.
bool impwhokna();
bool wh_import();
platform::Value wh_dajplik();
bool wh_zam(const std::string& cPlik, std::string& opisbledu);

// The STOLCAD import. INI_STC(lCzyParam) / STC_RELEASE: the stc_* set; STC_PAR: its screen
// "Parametry importu/eksportu z STOLCAD"; TAB_MAGI(@aMagi, @aMagiShow): the warehouses of the
// branch appended (numbers in width 3, and "nnn - name").
bool ini_stc(const platform::Value& lCzyParam = {});
bool stc_release();
bool stc_par();
bool tab_magi(platform::Value& aMagi, platform::Value& aMagiShow);
// STC_IMP(cTyp): one file of the kind ("_fv" an order, "_rw" an internal issue) chosen, read,
// checked and made into a new document; true when the document was saved. DAJ_PLIK(cTyp):
// {name, shown name} of the chosen file, {} when the operator gave up, false when none.
// STC_VALUE: a field of the current node read (a required one must exist; an absent optional
// one gives WartDom), its text in the data code page. STC_ZAM / STC_WW: the order and the
// issue steps of the run, inside the tree's document.
bool stc_imp(const std::string& cTyp);
platform::Value daj_plik(const std::string& cTyp);
bool stc_value(const std::string& cPole, platform::Value& wartosc, std::string& opisbledu,
               bool lWymagane, const platform::Value& WartDom);
bool stc_zam(std::string& opisbledu);
bool stc_ww(std::string& opisbledu);
// STC_POZZAM(@opisbledu, cNrZlec): the order's product lines (with their accessory lines'
// values) appended to TYMCZAS, missing goods cards made; sets the run's stl_okdok. CZYTPOZZAM:
// the six fields of one line.
bool stc_pozzam(std::string& opisbledu, const std::string& cNrZlec);
bool stc_pozzam(platform::Value& opisbledu, const platform::Value& nr_zlec);
bool czytpozzam(std::string& opisbledu, platform::Value& cPozOpis, platform::Value& nPozIlosc,
                platform::Value& nPozCenaNETTO, platform::Value& nPozDoplata,
                platform::Value& cPozVAT, platform::Value& cPozJm);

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

// STC_POZWW(@opisbledu): the items of the STOLCAD internal issue taken off the stock of the
// allowed warehouses into the edited issue; the items not written are listed and may be
// printed (STCWYDR). STC_INSPOZ(cMat, @nQty, @cReason, @lEnd): one item; nQty comes back as
// what was not issued.
bool stc_pozww(std::string& opisbledu);
bool stc_pozww(platform::Value& opisbledu);
bool stc_inspoz(const std::string& zn_Mat, platform::Value& nPozIlosc, platform::Value& BladPozycji,
                bool& koniec);
bool stcwydr(const std::vector<std::pair<std::string, std::string>>& aZleTowary, bool bylo200);

// KONTR_SEL(): the selection of the customers exported to the brewery, set on the suite's
// selection screen and stored in the KP folder ("SEL_KNTR.XKP"); false when the KP folder
// cannot be made (after the message) or the customer tables cannot be opened.
bool kontr_sel();

namespace brewery {
// The brewery order imports this station left part-way when it died, finished: the order
// stands with its reservation records and its file marked processed, or was never written.
// Run at start-up after the journal's recovery; an import whose tables are locked now waits.
bool finish_left_order_imports();
}  // namespace brewery

}  // namespace exchange
