// Loaders of the exchange formats' settings: public memory variables with defaults, restored
// from the memory file of the current enterprise and branch and repaired.
#pragma once

#include <string>
#include <string_view>

namespace exchange {

// The settings of every exchange, loaded for the enterprise and branch of the run (XML_INI,
// PCM_INI, VAR_INI, FINI_XML, FINI_IMP in that order).
void load_settings();

// FINI_XML(): vxml_fcat, vxml_ifgen, vxml_long, vxml_werja (suite XML export).
void fini_xml();
// FINI_IMP(): vxml_imcat, vxml_imkon, vxml_mag, vxml_amat, vxml_kojar, vxml_wmag, vxml_infod,
// vxml_szmat (suite XML import); the same file as FINI_XML.
void fini_imp();
// XML_INI(): the xml_* set (retail-chain EDI XML).
void xml_ini();
// PCM_INI(): the pcm_* set (PC-Market file).
void pcm_ini();
// VAR_INI(): the var_* set (Varico files).
void var_ini();

// EDI_INI(): the edi_* set (EDI++ file), loaded by the EDI++ run and its settings screen only;
// EDI_RELEASE(): the set released again but for edi_nrfozdok, which stays with its value.
void edi_ini();
bool edi_release();

// The settings file of a set: PRZEDS_PATH() + _KAT_MEM() + tag + enterprise (blanks as "_") +
// branch + MEMORXPF(), in the program's path form.
std::string settings_file(std::string_view tag);

}  // namespace exchange
