// The routines of the warehouse document editor that call each other inside one run: the
// document cycle, the header form's abandonment, the item browse and its leaving keys. They
// work on the editor state (warehouse/editor_state.h) and on the item work table TYMCZAS.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}
namespace platform::tk {
class TBrowse;
}

namespace warehouse {

// How the document cycle ended: the operator ended it (the driver's normal end follows, with
// zwrot_obr as the run's result) or a failure (the run returns false).
enum class CycleEnd { normal, failed };
// The documents of one run, one pass each; text_close names the run's table set.
CycleEnd document_cycle(const std::string& text_close);

// ANULOWANKO(gets, a_statline): Esc in the header form: the question, the event and the stock
// of the document given back; true when the document is abandoned.
bool anulowanko(const platform::Value& gets, const platform::Value& statline);

// OBRBROWSE(lZamow, text_close): the item browse of the document; its outcome is in
// czy_koniec and zwrot_obr.
bool obrbrowse(bool lZamow, const std::string& text_close);
// The key-help line of the item browse for the run's operation code.
std::string browse_help_line();

// NAGL_MAG(bylo_f6): the header form, re-opened from the browse when bylo_f6.
bool nagl_mag(bool bylo_f6);
// DAJ_D_ZAK(): the issue date of the supplier's document into _data_wst; false on Esc.
bool daj_d_zak();
// DAJ_Z_KORYG(): the F2 of the corrected number: the corrected document chosen from the
// counterparty's documents into _kzp_numer and _kzp_data.
bool daj_z_koryg();

// OK_NR and DAJ_FORMAT: warehouse/warehouse.h.
// DAJ_ODN(cDokument, cTextDowodu): the reference of the stored header of that kind and number
// text, its saved values read into the editor state; "" (with a message) when there is none.
std::string daj_odn(const std::string& dokument, const std::string& text_dowodu);
// EDYC_POZ(czy_new, zn_Mat, zn_Mag, il_pocz): the item form on the current TYMCZAS record.
bool edyc_poz(bool czy_new, const platform::Value& zn_mat, const platform::Value& zn_mag,
              const platform::Value& il_pocz);
// The lots an item of the operation code booked on (its warehouse and a move's receiving one, at
// its price) that this editing appended and no live item of the work table books on: deleted
// again while still empty, once the item leaves them (deleted, or put at another price or goods).
void drop_item_lots_if_unheld(platform::db::WorkArea& t, const std::string& code,
                              const std::string& material, int magazyn, int mag_new, double cena);
// OK_MAT(): the goods check of the item form's goods field.
bool ok_mat();
// OK_AKT_POW(cDokObcy): whether linked packaging is updated for a foreign kind.
bool ok_akt_pow(const std::string& dok_obcy);

// The book, rounding and tax keys of the item browse (F3, F2, Ctrl-F2, Alt-F4, F9, F8); true
// when the key was one of them and its condition held.
bool book_key(int key, platform::tk::TBrowse& b);
// The scanner and copying keys of the item browse; true when the key was handled.
bool copy_key(int key, platform::tk::TBrowse& b);
// ZM_POD_BR(): the tax amount of the current item edited in place, the totals redrawn.
bool zm_pod_br();

// Helpers of the editor: the work table (an error naming it when it is not open), the number of
// its live items, the screen's row count.
platform::db::WorkArea& tymczas();
int def_rows();
int def_cols();

}  // namespace warehouse
