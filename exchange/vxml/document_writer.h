// The writer of one document into the suite-XML tree and its sections: the kind rules
// (ZAKRES_DOK, FTYP_DOK), the document's nodes (FDOK2XML), the sales and goods-issue header
// (FNAGL_FV, FNAGL_WZ), the receipt, correction and order headers (FNAGL_PR, FNAGL_KF,
// FNAGL_ZP, FNAGL_ZA), the internal receipt and issue (FNAGL_PW, FPOZW2XML, FSTOPW2XML), the
// parties (FKONTR), the lines and footer (FPOZY2XML, FSTOPA2XML), the goods and VAT-rate sections
// (VXMLTOW, VXMLVAT) and the OSS-rate section (VXML_STOSS).
//
// Every writer takes the error text by reference, starts its result as the negation of the run's
// flag vxml_blad and attempts each step only while every step before it succeeded, so the first
// error text is the one reported. The document is the current NAGLOWEK record; DOKUMENT,
// KONTRAHE, POZYCJE, STAN_MAG, ZAKLAD (and OSS_ST) are open.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace exchange {

// The type codes of the file, numbered from 1 ("TypDokumentu").
int vxml_type_number(const std::string& code);

bool zakres_dok();
bool ftyp_dok(std::string& cTypDok);
// "" written (or passed over as out of range or unsupported), "T" failed.
std::string fdok2xml(bool lGenerator);
bool fprzedrek();

bool fnagl_fv(std::string& opisbledu, const std::string& cTypDok);
bool fnagl_wz(std::string& opisbledu, const std::string& cTypDok);
// The headers of receipts (PR, SN), invoice corrections (KF, ZF), receipt corrections (ZP) and
// orders (ZA).
bool fnagl_pr(std::string& opisbledu, const std::string& cTypDok);
bool fnagl_kf(std::string& opisbledu, const std::string& cTypDok);
bool fnagl_zp(std::string& opisbledu, const std::string& cTypDok);
bool fnagl_za(std::string& opisbledu, const std::string& cTypDok);
// The header, lines and footer of the internal receipts and issues (PW, WW).
bool fnagl_pw(std::string& opisbledu, const std::string& cTypDok);
bool fpozw2xml(std::string& opisbledu, const std::string& cTypDok);
bool fstopw2xml(std::string& opisbledu, const std::string& cTypDok);
bool fkontr(std::string& opisbledu, const std::string& cTypKontr, const platform::Value& cAlias,
            const platform::Value& cKontr = {});
bool fpozy2xml(std::string& opisbledu, const std::string& cTypDok,
               const platform::Value& cOdnKor = {});
bool fstopa2xml(std::string& opisbledu, const std::string& cTypDok);
bool vxmltow(std::string& opisbledu);
bool vxmlvat(std::string& opisbledu, const std::string& cStawka);
bool vxml_stoss(std::string& opisbledu, double nStawka);

}  // namespace exchange
