// The additional barcodes exchanged with the branch's cash register: the screens and runs of
// the exchange, which reach the register's link program (devices/devices.h) and the fiscal
// printers' settings; the barcodes' own records stand in goods/barcodes/codes.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace goods {

// The register code exchange (register_exchange.cpp): ZAP_KODY(records, operation, lBlokada)
// writes ("12") or deletes ("13") the listed KODYKRES codes in a Delta register the operator
// chooses, deletes the codes of the listed goods cards ("14") or every code ("15"), and sets the
// sent marks after a successful register operation (locking the codes unless lBlokada is false:
// the caller holds their locks). ODCZ_KODOW() reads the register's codes back into KODYKRES.
// False, after a message, when refused or failed.
bool zap_kody(const std::vector<uint32_t>& records, const std::string& operacja, bool lock = true);
bool odcz_kodow();
// OZN_KAS_KODY(_wyslany, ktore_kody, oznacz, lBlokada): the sent marks of "ALL" the branch's
// codes, "TAB" the listed KODYKRES records, "TOWAR" every code of the listed goods cards set to
// wyslany; false, after its message, when a lock was refused. ZERUJ_ZNACZNIKI(lBlokowac): every
// mark of the branch cleared.
bool ozn_kas_kody(bool wyslany, const std::string& ktore, const std::vector<uint32_t>& oznacz,
                  bool lock);
bool zeruj_znaczniki(bool lock);
// D_GETLINE(cplu, barcode): a record of a Delta codes file ("$", the PLU of five digits at
// least, TAB, the code in 13 characters, CR LF). DK_DAJ_PLU(): the PLU of the goods card of the
// current KODYKRES record. DAJ_PLU_KOD(line, @cplu, @cbarkod): a record of the register's codes
// file parsed. ZAP_PLU_KOD(cplu, cbarkod, lBlokowac): one such code taken into KODYKRES (false
// when the operator stopped). KODY2BAZA(filename): the register's codes file read in.
std::string d_getline(const platform::Value& cplu, const platform::Value& barcode);
std::string dk_daj_plu();
void daj_plu_kod(const std::string& lin_dan, std::string& cplu, std::string& cbarkod);
bool zap_plu_kod(const std::string& cplu, const std::string& cbarkod, bool lock);
bool kody2baza(const std::string& filename);
// POS_PLU_KOD(line, @cplu, @cbarkodes, @cblad): a line of a Posnet register's codes reply parsed
// (cblad the reason of a line of another form). ZAP_POS_KODY(cplu, cbarkodes, lBlokowac,
// KasKodyTow): the first code the goods' main barcode, the others its additional codes (the
// goods' other codes deleted first with KasKodyTow); a PLU no goods has and a code another
// card holds are told, the line storing nothing; false when the operator stopped or a lock was
// refused. KODPO2BAZA(filename): the reply file read in.
bool pos_plu_kod(const std::string& lin, std::string& cplu, std::string& cbarkodes,
                 std::string& cblad);
bool zap_pos_kody(const std::string& cplu, const std::string& cbarkodes, bool lock,
                  bool kas_kody_tow);
bool kodpo2baza(const std::string& filename);

}  // namespace goods
