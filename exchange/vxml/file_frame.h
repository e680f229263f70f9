// The frame of one suite-XML file: the engine started and the identification block built
// (FZROB_BAZE), the tree closed, named by the operator and written (FUSUN_BAZE), the name entries
// (FUSTAL_NAZWE, FUST_NAZLO) with their check (OK_PLIK), and the run report line (FRAP_OPIS).
//
// The run's flag vxml_blad (a private of the caller) is false after the opening and true from
// the first reported failure on; while it is true no file is written. The file is written by the
// engine under a temporary name and renamed, so no file stands half-written under its name.
#pragma once

#include <string>

namespace exchange {

bool fzrob_baze(bool lGenerator);
bool fusun_baze(const std::string& naz_baza, bool lGenerator);
std::string fustal_nazwe(const std::string& dok, bool lGenerator);
std::string fust_nazlo(const std::string& dok, bool lGenerator);
bool ok_plik(const std::string& nazwa);
void frap_opis(const std::string& _dok, const std::string& opisbledu);

// The proposal of a file name: lower case, every character outside the allowed set made "_".
std::string vxml_name_proposal(const std::string& text);
// DAJDOKIEXP(): the exportable kinds of the current branch, "Fa ,Wz " ...
std::string dajdokiexp();

}  // namespace exchange
