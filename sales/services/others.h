// Routines of the neighbouring sales, register and print subsystems that these services call.
// Their bodies are in not_built.cpp until those subsystems are in place.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// owner: documents/register
// DOKI_ZADL(numer_kontr): shows the customer's unpaid documents until the operator leaves.
platform::Value doki_zadl(const std::string& numer_kontr);

}  // namespace documents

namespace print {

// owner: print/engine
// DRUK_FAKT(odnosnik, which format (1, 2), price kind, copy number, @komunikaty): one copy of
// the saved document through its text format on the open print device; POZ_FAKT is left on the
// format used, and a QR settings file's path is left in the caller's private QRPlikIni.
bool druk_fakt(const std::string& odnosnik, int format, const std::string& cena, int kopia,
               bool& komunikaty);

}  // namespace print

namespace sales {

// owner: sales/rules
// DEL_BON_POZ(): the header discount _bonifik_n lowered by the share of the current TYMCZAS line
// about to be deleted.
void del_bon_poz();

}  // namespace sales

namespace sales {

// owner: sales/rules
// S_OK_ILOSC(old quantity, ...): the quantity of the current TYMCZAS line checked against stock
// and, when accepted, recorded as taken off; true when accepted.
bool s_ok_ilosc(const platform::Value& old_ilosc = {});

}  // namespace sales

namespace sales {

// owner: sales/rules
// OK_DOK(old kind, row, lJednaWal, cWaluta, deposit flag): the check of the document-kind field
// _dokument of the sales headers (the kind picker when _dokument is not a kind of the branch).
bool ok_dok(const platform::Value& old_dok, const platform::Value& row = {},
            const platform::Value& lJednaWal = {}, const platform::Value& cWaluta = {},
            const platform::Value& kaucja = {});

}  // namespace sales
