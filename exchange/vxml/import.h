// The suite-XML import: the menu entry (VXML_IMP), one run over one file of the import folder
// (VXML_IMP1) with its file identification (VXML_IDPLIKU), the document loop (VXML_DOKI) and
// its services (FIMP_OPIS, CZY_PRZESLANY, DAJ_IM_ZAKL), the general settings screen
// (VXML_PAR0), the file choice (FDAJ_PLIK, FDAJ_PL_DL) and the report printout (FIMP_RAPDR,
// DR_ELEM, DR_RAP).
//
// A run reads the file whole into the XML tree engine before anything is posted (a file that
// is not well-formed, has a DOCTYPE, another root or a later format version is refused whole),
// numbers the run in the file's report table (open exclusively for the whole run, so no two
// stations number or write one file's report at once) and stops at the first document whose
// reading or posting fails.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/vxml/import_outcome.h"
#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace exchange {

// The posting routines the loop calls (the warehouse and the sales posting); a test may stand
// in for them.
extern platform::Seam<bool(std::string_view operacja, std::string_view fiKonw,
                           std::string& opisbledu, const platform::Value& imp_zakl)>
    import_obroty;
extern platform::Seam<bool(int faktura, std::string_view fikonw, std::string& opisbledu,
                           bool& okdok, const platform::Value& imp_zakl,
                           std::string_view imp_wersja)>
    import_faktura;

// The five arguments a host passes (branch mode and the types it wants); all nil from the menu.
struct ImportArgs {
    platform::Value vml_e_zkld, vml_i_zkld, vml_zakl, avml_mag, KtoreDoki;
};

bool vxml_imp();
bool vxml_imp1(const ImportArgs& args = {});
bool vxml_idpliku(std::string& opisbledu, std::string& imp_wersja);
bool vxml_doki(const ImportArgs& args, bool& okdoki, const std::string& imp_wersja);
// CZY_PRZESLANY: cDok is the document's name in the report (report_key); full_key, when given,
// its whole key, by which a report of an earlier program that cut long names is read.
bool czy_przeslany(const std::string& cDok, std::string& opisbledu,
                   const std::string& full_key = {});
// The name of a document's field in the run report: its key, or, for a key longer than the
// report's names hold (32), its first 24 characters, "~" and a check of the whole key in 7
// hexadecimal digits, so that keys agreeing in their first 32 characters keep fields apart.
std::string report_key(const std::string& key);
bool daj_im_zakl(const std::string& vml_e_zkld, const std::string& vml_i_zkld,
                 std::string& vml_zakl_d, std::string& opisbledu, bool& okdok);

// The import's path of a file of the import folder, in the program's form.
std::string import_path(const std::string& name);
// One file of the import folder, found whatever the letter case of its name (none: nothing).
void delete_import_file(const std::string& sciezka, const std::string& name);

bool vxml_par0();

bool fdaj_plik(const std::string& sciezka, std::string& cnazwa);
bool fdaj_pl_dl(const std::string& sciezka, std::string& cnazwa);
// The rows of the file list (sorted by name) and the folder as the messages show it.
std::vector<std::string> import_file_rows(const platform::Value& listing);
std::string shown_import_folder(const std::string& sciezka);

bool fimp_rapdr(const std::string& cPlik, const platform::Value& nPrzebieg = {},
                bool lOtwierac = true);
bool dr_elem();
bool dr_rap(const std::string& nazwa);

}  // namespace exchange
