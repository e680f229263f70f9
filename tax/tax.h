// The tax services other areas use (tax registers, the obligation date, the JPK marks, the
// e-invoice guard). Services not built yet are declared at the end, with their bodies in
// tax/not_built.cpp.
#pragma once

#include <string>

#include "platform/core/seam.h"
#include "platform/core/value.h"
#include "tax/edit_guard.h"
#include "tax/vat/vat.h"

namespace tax {

// The tax-obligation date (DAJDATOBOW, INPUTDATAO), the JPK marks of a document (JPK_OZ_VSP,
// JPK_OZ_VZAK) and the closed VAT months (CZY_MOZNA) are the suite library's: see
// platform/suite/dict/dict.h.
// DAJ_PRZ_ZWOL(): the VAT-exemption reason of the document NAGLOWEK stands on, chosen by the
// operator in the register window and written into the header's prz_zwol (only for a kind that
// takes a reason and a document with an item at the exempt rate "B").
extern platform::Seam<void()> daj_prz_zwol;
// JPK_DOK(): the JPK marks of the saved document NAGLOWEK stands on, chosen on the screen of
// its kind's direction (trojstr2, marza, vat_marza and the margin marks of oz_sw_mpp of a sales
// document, samofaktur of a purchase one)
// and written into the header under its semaphore and record lock; true when written.
extern platform::Seam<bool()> jpk_dok;
// KS_RAP_WOREK(cOdn): the document register's F8: the e-invoice file of the document under the
// cursor (KSEF_RAP_FA with the tables the register has not opened).
extern platform::Seam<void(const std::string& odnosnik)> ks_rap_worek;

// HASH_PRZ_ZWOL(): the print text of the VAT-exemption reason of the document NAGLOWEK stands
// on: the statutory basis of its reason; empty for a reason given otherwise, a blank or unknown
// key, or a register that cannot be opened.
std::string hash_prz_zwol();
// KSEF_RAP_FA(cOdn): the FA(3) e-invoice file of the saved sales document, checked against the
// schema and recorded in the header's plik_ksef. False when no file was made and marked.
bool ksef_rap_fa(const std::string& cOdn);
// Whether KSEF_RAP_FA makes the file: a save asks whether to make it only then.
bool ksef_rap_fa_built();

// JPK_PAR_SPR(@jpk_troj2, @jpk_marza, @_vat_marza, @_oz_sw_mpp): the screen of a sales
// document's JPK and KSeF marks. True when the operator saved: the values of the screen are
// written back and the margin marks "MR_T|" and "MR_UZ|" of the marks follow the margin
// procedure; false leaves all four as they came.
bool jpk_par_spr(platform::Value& jpk_troj2, platform::Value& jpk_marza, platform::Value& vat_marza,
                 platform::Value& oz_sw_mpp);
// SHPRZZWOL(lWybor, @OdnPrzZwol, cDok, cNrDok, dDataDok): the window over the register of
// VAT-exemption reasons. Choose mode (lWybor true) starts on the reason OdnPrzZwol names and,
// when the operator picks one, puts its key there (six blanks for the blank reason) and answers
// true; Esc leaves OdnPrzZwol as it was. Maintenance mode lists, adds, edits and deletes only.
// False too when the register cannot be opened.
bool shprzzwol(bool wybor, platform::Value& prz_zwol, const platform::Value& dokument,
               const platform::Value& numer, const platform::Value& data);

// OSSKWDOK(cOdn, @nNet, @nVat, @nNetUsl, @nVatUsl, @nNetPoz, @nVatPoz): the one-stop-shop sums
// of the saved document cOdn (its stored items): net and VAT, and the services' and the other
// goods' shares of them. The rate-sum table is left as it was.
void osskwdok(const std::string& odnosnik, platform::Value& netto, platform::Value& vat,
              platform::Value& netto_uslugi, platform::Value& vat_uslugi,
              platform::Value& netto_pozostale, platform::Value& vat_pozostale);

// The lines of a received e-invoice taken into a warehouse document (TPOZYKSEF: the object of
// the file DaneKSeF[1], its work table, the file read from the import folder, the lines shown
// with the supplier's number DaneKSeF[2] and copied into TYMCZAS, the object destroyed); true
// when the lines were copied.
bool tpozyksef_shpozy(const platform::Value& DaneKSeF);

// ED_KOR_PAR(@_kor_param): the correction parameters screen of a general sales correction
// ("Parametry korekty (KSeF)"); the string is padded to 100 characters and, when the operator
// saves, composed anew from the screen's values.
void ed_kor_par(platform::Value& kor_param);

// JPK_PAR_ZAK(@_samofakt): the JPK parameters of a purchase document (self-billing); true with
// the flag written back when the operator saved.
bool jpk_par_zak(platform::Value& samofakt);

}  // namespace tax
