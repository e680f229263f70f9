// Delivery documents made from a saved sales document whose items carry their own delivery
// dates: one delivery document per date of the waiting items (DST_SZUK_DOST), each built from
// the base document (DST_ZROB_DOK), its header confirmed (DST_EDIT_NAGL), the base items of its
// date copied into the work table with the stock they need taken off (DST_WPISZ_POZ_DOST),
// browsed (DST_ED_FAKT) and saved through the sales save, which also links each base item to
// its delivery item and marks the base header a primary document (DST_WRITE_ALL).
//
// The delivery document runs in an editor state of its own (private variables shadowing the
// base document's editor), except for _dostawa and cena_sprzedazy, which it takes over. The
// base header is held by its semaphore while one delivery document is made from it.
#pragma once

#include <string>

#include "platform/core/dates.h"
#include "platform/core/seam.h"
#include "platform/core/value.h"
#include "platform/db/workarea.h"

namespace sales {

// DST_ZROB_DOK(_dst_odnp, _data_dost, tworz_b_tmp): one delivery document of the base document
// for the date; true when it was saved. A seam so that the search's walk can be watched.
extern platform::Seam<bool(const std::string& odnp, const platform::Date& data,
                           const platform::Value& tworz_b_tmp)>
    dst_zrob_dok;

// DST_DAJ_POZ(m_odn, _data_dost): the item window, the items of the date copied and browsed;
// true when the delivery document was saved.
bool dst_daj_poz(const std::string& m_odn, const platform::Date& data);

// DST_WPISZ_POZ_DOST(m_odn, _data_dost): the base items of the date into TYMCZAS (prices
// converted between the two documents' currencies, the stock each needs taken off, the link to
// its base item); true when every item of the date was copied.
bool dst_wpisz_poz_dost(const std::string& m_odn, const platform::Date& data);

// DST_EDIT_NAGL(czy_naglowek): the delivery header's kind, date and number, with the price
// kind, currency and export status the kind gives; true when accepted.
bool dst_edit_nagl(bool czy_naglowek);

// DST_STAT_DOST(): the key-help line of the delivery document's item browse.
std::string dst_stat_dost();

// DST_ED_FAKT(x1, y1, x2, y2): the browse of the delivery document's items and its end menu;
// true when the document was saved.
bool dst_ed_fakt(int x1, int y1, int x2, int y2);

// DST_WRITE_ALL(czy_przesyly, czy_dr_dok, wart_zal_ed): the save of the delivery document.
bool dst_write_all(const platform::Value& czy_przesyly, const platform::Value& czy_dr_dok,
                   const platform::Value& wart_zal_ed);

// Whether the stored header the NAGLOWEK area stands on is a delivery document: a secondary
// document that moves its stock on a delivery date of its own, its items linked back to the
// items of its base. An edit keeps its delivery date, and with it the stock it issued.
bool stored_delivery_document(platform::db::WorkArea& nag);

}  // namespace sales
