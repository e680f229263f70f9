// Delivery dates of sales documents: the delivery-date setting of a document kind, the date a
// kind prescribes for a header, its display on the header, and a changed date carried to the
// items of the work table.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace warehouse {

// DAJ_D_DOST(cDok, dData, @dDost, lEdycja, lValid): the delivery date the kind gives a header
// dated dData (the current DOKUMENT record when cDok is not a text, else the kind of the
// enterprise and branch). lEdycja keeps dDost. With lValid (the check of a delivery-date
// field) the date is stored into dDost and the result is true.
platform::Value daj_d_dost(const platform::Value& dok, platform::Date data, platform::Value& dost,
                           bool edycja, bool valid);
// DAJ_W_DOST(cDok, cAlias): the kind's delivery-date setting `dostawa` from the table of the
// alias ("DOKUMENT" when not a text); without a kind, from the alias's current record.
int daj_w_dost(const platform::Value& dok, const platform::Value& alias = {});
// WYSW_D_DOST(lParag): "Data dostawy " and _data_dost on row 3 (receipt) or 4. True.
bool wysw_d_dost(bool parag);
// DDOST2TYM(dOld, dNew): a changed delivery date written into data_dost of every TYMCZAS item.
bool ddost2tym(const platform::Value& stara, const platform::Value& nowa);
// MA_REJESTR(cDok): the kind exists and is recorded in a VAT register (rodz_ewid not empty).
bool ma_rejestr(const std::string& dok);
// DST_OK_DATA(@sprdata): the new delivery date of the current TYMCZAS line checked (refused
// with a message when the kind has no part deliveries, the line is linked to a delivery
// document, or another line of that date is) and, when accepted, written into its data_dost.
bool dst_ok_data(platform::Value& sprdata);
// DST_WHEN_DATA(czy_parag): the current TYMCZAS line's delivery date may be edited.
bool dst_when_data(const platform::Value& czy_parag = {});
// DATA_BIEZ(pozycja): F2 in the item browse's delivery-date column puts today's date into the
// active field "ddatadst".
void data_biez(int pozycja);

}  // namespace warehouse
