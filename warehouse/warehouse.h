// What other areas call of the warehouse documents.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/seam.h"
#include "platform/core/value.h"
#include "warehouse/delivery_dates.h"

namespace warehouse {

// PODZIAL_CENY(cena_rec, ilosc_skl, @aCenySkl): splits the value cena_rec (2 decimals) over
// ilosc_skl units into price levels {unit price, units} appended to the list, which add up to
// the value to the grosz. False (nothing appended) when it is less than a grosz per unit.
bool podzial_ceny(double cena_rec, double ilosc_skl,
                  std::vector<std::pair<double, double>>& levels);

// The warehouse document editor and stocktaking, not built yet: their bodies are in
// warehouse/not_built.cpp.
// OBROTY(operacja, codndok2): the warehouse document editor for one operation code ("4"
// purchase, "5".."5c" purchase corrections, "1" "3" "2" "8" internal documents; a third
// character "E" edits the document NAGLOWEK stands on). Not built: raise.
extern platform::Seam<void(const std::string& operacja, const std::string& codndok2)> obroty;
// JESTPWDOWW(@odnPz): the record number of the other header of an inter-warehouse move pair of
// the document NAGLOWEK stands on (0 without a pair); odnPz receives the reference of the
// pair's receipt (or of the current document when it is a receipt of a move kind).
uint32_t jestpwdoww(std::string& odnPz);
// SPRPOZWEW(rek1, rek2): whether the items of the two headers of a move agree position by
// position (goods, booked quantity, quantity); a message when they do not.
bool sprpozwew(uint32_t rek1, uint32_t rek2);
// USTAWWW(rek2): leaves NAGLOWEK on the issue side of a move pair (the current header or rek2);
// false with a message when neither is an issue.
bool ustawww(uint32_t rek2);
// INWENTAR(nCzyWorek): the stocktaking editor (1 a new document, 2 the current one). Not built:
// raise.
extern platform::Seam<void(int nCzyWorek)> inwentar;
// DST_SZUK_DOST(cOdn): the delivery documents of the saved sales document cOdn, one per delivery
// date of its waiting items, offered and made. Not built: raise.
extern platform::Seam<void(const std::string& odnosnik)> dst_szuk_dost;
// _OK_DOK(cKind, cOperation, lOutside, lOrder, cCurrency, lEdit): the document-kind check of a
// header field: a typed kind admitted for the operation (and currency) stays, else the kind
// picker opens over the admitted kinds ("???" when nothing is chosen). The symbol is written
// into the active field and the kind's name shown beside it; baza_dok is left current. True.
bool _ok_dok(const platform::Value& kind, const platform::Value& operacja,
             const platform::Value& czy_obcy = {}, const platform::Value& lZamow = {},
             const platform::Value& waluta = {}, const platform::Value& lEdycja = {});

// KOPPOZPZ(cOdnPz, cOdnSp, czy_waluta): the lines of the document with reference cOdnPz copied
// into the sales work table TYMCZAS at their purchase price (wcena with czy_waluta), with the
// VAT symbols of the matching lines of the sales document cOdnSp. False (with a message) when a
// line could not be added.
bool koppozpz(const platform::Value& zakup, const platform::Value& sprzedaz, bool waluta);
// DAJ_POZ_SP(cOdnSp, cNrPoz, cMat, nMag, nCena): {the VAT symbol} of line cNrPoz of the sales
// document cOdnSp when it holds the same goods and warehouse (and price, without price
// history); an empty array otherwise.
platform::Value daj_poz_sp(const platform::Value& cOdnSp, const std::string& cNrPoz,
                           const std::string& cMat, double nMag, double nCena);

}  // namespace warehouse
