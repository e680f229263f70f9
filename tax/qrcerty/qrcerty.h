// The QR certificate register (CERTYQR) and its editor; see qrcerty.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace tax::qrcerty {

// The certificate folder of an environment ("P" PROD, "D" DEMO, else TEST), with a separator.
std::string cert_folder(const std::string& srod);
// GET_SECR1(row, col, @text, lMasked, NIL, NIL, width): a masked entry of at most width
// characters; F7 shows or hides what was typed. False after Esc (text unchanged).
bool get_secr1(int row, int col, std::string& out, bool masked, int width);
// SA_CERTY(cOper, cSrod): the operator has an entry in the environment.
bool sa_certy(const std::string& cOper, const std::string& cSrod);
// CER_KOLORY(): {row, cursor} colour positions of the current entry.
std::vector<int> cer_kolory();
// JUZ_JEST: the name is taken in the environment (by anyone for a new entry, by another operator
// for a change); the message lines in message. own: the record number of a new entry already
// appended, which (with any entry appended after it) is passed over.
bool juz_jest(bool lNowy, const std::string& cOperator, const std::string& srod,
              const std::string& name, std::vector<std::string>& message, uint32_t own = 0);
// UST_DOM(cOperator, cSrod): the current entry made the operator's default in the environment.
bool ust_dom(const std::string& cOperator, const std::string& cSrod);
// DAJ_PLIKI(cSrod, @cNazwa, KlawWyl): the certificates (".crt" files) of the environment's
// folder; Enter puts the chosen name (40 characters) into name, Del erases a certificate's
// files; the key klaw_wyl (0: none) does nothing while the list is open. False only when the
// folder holds no certificate.
bool daj_pliki(const std::string& srod, std::string& name, int klaw_wyl = 0);
// DAJ_PLIKCRT(folder, @cNazwa, cExt): the files of a folder with the extension ("*": all) with
// their sizes and dates; true with the chosen file's name when the copy was confirmed.
bool daj_plikcrt(const std::string& folder, std::string& name, const std::string& ext);
// IMP_CERT(cSrod, @cCert): a certificate downloaded from KSeF (<name>.crt and <name>.key in a
// folder the operator gives) copied into the environment's folder as <name>.crt and
// <name>.pem; true with its name when both files were copied.
bool imp_cert(const std::string& srod, std::string& name);
// EDYTCERT(lNowy, cOperator, cSrod): a new entry, or the current one changed; true when saved.
bool edytcert(bool lNowy, const std::string& cOperator, const std::string& srod);
// SHQRKODY([cOperator], [cSrod], [dzialanie]): the register; the chosen entry's cert or "".
std::string shqrkody(const platform::Value& cOperator, const platform::Value& cSrod,
                     const platform::Value& dzialanie);

}  // namespace tax::qrcerty
