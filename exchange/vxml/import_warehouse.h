// The posting of an imported warehouse document (internal issue "1", internal receipt "3",
// purchase receipt "4"): its header and checks, its lines in the work table TYMCZAS with their
// goods cards, lots and stock bookings, and its write through the transaction journal. The
// driver FIM_OBROTY (exchange/vxml/import_posting.h) declares the warehouse editor's state as
// private variables, which every step reads and writes by name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace exchange {

// FI_NAGL_MAG(@okdok, @opisbledu): the kind, date and own number of the document and, for a
// purchase receipt, the supplier's document data and the seller from "Naglowek". False stops
// the run (the seller could not be read).
bool fi_nagl_mag(bool& okdok, std::string& opisbledu);
// FI_OK_DOK(@cDok, @lDokDom, @opisbledu, lWymus, @cSzablon, @cRodzajFa): the kind checked
// against the conversion fiKonw (private): kept when it exists and is of the target type,
// else the conversion's kind (lDokDom true), which must exist and be of that type.
bool fi_ok_dok(std::string& cDok, bool& lDokDom, std::string& opisbledu, bool lWymus,
               std::string& cSzablon, std::string& cRodzajFa);
// FI_OK_NR(text_dowodu, _nr_dowodu, _dok_, cOdndrugi, lEdycja, @opisbledu): the own number in
// range and free in its kind (headers dated from 5 July 1993 on); the kind in baza_dok.
bool fi_ok_nr(const std::string& text_dowodu, double nr_dowodu, const platform::Value& dok,
              const platform::Value& cOdndrugi, bool lEdycja, std::string& opisbledu);
// FI_OKDDOK(stawki_rycz, czy_z_sprz, @lNetto, @opisbledu): the private _data_dok checked.
bool fi_okddok(bool stawki_rycz, bool czy_z_sprz, bool& lNetto, std::string& opisbledu);

// FI_PW_POZ(@okdok, @opisbledu, gr_kontr, lNettoSp): the lines of "Tabela-pozycje" into TYMCZAS,
// each line's goods card and purchase-price lot made sure of, an issue's quantities booked.
bool fi_pw_poz(bool& okdok, std::string& opisbledu, const platform::Value& gr_kontr, bool lNettoSp);
// FI_OK_ILOSC(_material, _magazyn, old_il, _ilosc, spr_cena, @cTextError): an internal issue's
// line covered by the free stock of its lot and booked as taken off.
bool fi_ok_ilosc(const std::string& material, double magazyn, double old_il, double ilosc,
                 double spr_cena, std::string& cTextError);

// FI_WYSW_SUMY(): the VAT totals of a purchase receipt into _kw_podatku and dodaj_p.
void fi_wysw_sumy();
// FI_ZAP_DAN(czy_kontynu, czy_pomijac_z, @opisbledu): the save under the masters' locks.
// False (opisbledu unchanged, nothing written) when the locks or an old journal failed; true
// otherwise, with the outcome in opisbledu.
bool fi_zap_dan(bool czy_kontynu, bool czy_pomijac_z, std::string& opisbledu);
// FI_ZAP_OBR(@lBylZapis, lZamow, @opisbledu): the journal of the document, marked complete and
// replayed. True when the document was written.
bool fi_zap_obr(bool& lBylZapis, bool lZamow, std::string& opisbledu);

// Named points of a line's goods data written outside the document's journal ("new lot": a
// purchase-price lot the look-up did not find, right before the stock table's lock is taken to
// add it): a hook set here is told at each. Tests use it to bring stations together there;
// nothing is told when none is set.
using LinePointHook = std::function<void(std::string_view point)>;
void set_line_point_hook(LinePointHook hook);

}  // namespace exchange
