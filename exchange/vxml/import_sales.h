// The posting of an imported sales document (invoice from "FV" or "WZ", customer order from
// "ZA"): the sales editor's state declared as private variables, the header, footer and lines
// read from the tree, the quantities taken off stock, and the write through the transaction
// journal. The driver is FIM_FAKTURA (exchange/vxml/import_posting.h).
#pragma once

#include <string>

namespace exchange {

// FI_ED_NAGL(@okdok, @opisbledu): the header variables from "Naglowek", the buyer and payer.
bool fi_ed_nagl(bool& okdok, std::string& opisbledu);
// POPR_TXT_D(_szablon, jaki_n, text_dowodu): a number text from the file in the fixed-width
// form of a template beginning with "*".
std::string popr_txt_d(const std::string& szablon, double jaki_n, const std::string& text_dowodu);
// FI_SP_POZ(@okdok, @opisbledu, imp_wersja): the lines into TYMCZAS, their quantities taken off
// stock, their goods cards made sure of.
bool fi_sp_poz(bool& okdok, std::string& opisbledu);
// FI_ST_OSS(@id_st_OSS, @okstawka, @opisbledu): the OSS rate of the current line (-1: none);
// its percentage into *percent when one is found.
bool fi_st_oss(double& id_st_oss, bool& okstawka, std::string& opisbledu,
               double* percent = nullptr);
// Whether the document is in a foreign currency with its rate (its amounts go to the tables in
// the currency and in zloty).
bool foreign_document();
// FI_WRITE_ALL(imp_wersja): the document saved through the journal under the masters' locks.
// False: nothing written, the locks given back, rows the save appended removed.
bool fi_write_all(const std::string& imp_wersja);

}  // namespace exchange
