// The fiscal data of the branch's goods cards changed in bulk: PLU numbers and fiscal names for
// all goods (FISK_TOWAR), fiscal names for the cards without one (NAME_TOWAR), PLU numbers for
// the cards without one (NEW_PLU), the branch's warehouses (DAJTABMAG) and the menu of the
// three (_UFMAKENAME).
//
// Every run holds STAN_MAG locked as a whole while it writes and gives back the lock, the
// order, the scopes and the record on every exit.
#pragma once

#include <vector>

#include "platform/db/workarea.h"

namespace fiscal {

// FISK_TOWAR(CzyPLU): new PLU numbers (when czy_plu), fiscal names from the goods names and
// every fiscal name made unique.
void fisk_towar(bool czy_plu = true);
// NAME_TOWAR(): a fiscal name for every goods card without one.
void name_towar();
// NEW_PLU(): a free PLU number, and with it a fiscal name, for every card without a number.
// False when the settings could not be read or the goods table could not be locked.
bool new_plu();
// DAJTABMAG(): the warehouse numbers of the current enterprise and branch, ascending.
std::vector<int> dajtabmag();
// _UFMAKENAME(): the fiscal data change menu.
void _ufmakename();

namespace goods_data_detail {

// Keeps records marked deleted out of the walks for the time of a scope.
class DeletedHidden {
  public:
    DeletedHidden();
    ~DeletedHidden();
    DeletedHidden(const DeletedHidden&) = delete;
    DeletedHidden& operator=(const DeletedHidden&) = delete;

  private:
    bool old_;
};

// STAN_MAG selected for a run, with its selection, order, scopes and record given back when
// the run ends.
struct GoodsRun {
    platform::db::WorkArea& w;
    platform::db::KeepArea keep;
    DeletedHidden hidden;
    GoodsRun();
};

// The key prefix of the branch's goods cards in the collation form, with an optional
// continuation (a warehouse part, a PLU or a name).
std::string card_prefix(std::string_view more = {});
// The warehouse part of the PLU and fiscal-name orders: the warehouse when PLU numbers are
// unique per warehouse, else three blanks.
std::string warehouse_part(int magazyn);
// Marks the current card as changed for the suite's other modules.
void mark_changed(platform::db::WorkArea& w, bool clear_kwar);

}  // namespace goods_data_detail
}  // namespace fiscal
