// Helpers shared by the stocktaking routines.
#pragma once

#include <string>
#include <string_view>

#include "desk/stocktaking/stocktaking.h"
#include "platform/core/value.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

namespace stock::stocktaking_detail {

// The item number of a difference record.
inline constexpr const char* kDiffLine = "    0";
// The filter of the stocktaking kinds on baza_dok.
inline constexpr const char* kKindFilter =
    "baza_dok->oper_kier == 'i' .AND.  baza_dok->magazyn == '1'";

inline platform::db::WorkArea& table(std::string_view alias) {
    platform::db::WorkArea* w = platform::db::areas().find(alias);
    if (!w) throw platform::RuntimeError(std::string(alias), "the table is not open");
    return *w;
}

// The keys of the controlling order that begin with key.
inline double key_count(platform::db::WorkArea& a, const std::string& key) {
    platform::db::ScopeOn scope(a, platform::Value(key));
    return static_cast<double>(platform::db::cmx_key_count(a));
}

// A note shown while work goes on, closed when the scope ends.
class Note {
  public:
    explicit Note(const char* text) : saved_(platform::tk::kom4(platform::Value(text))) {}
    ~Note() { close(); }
    Note(const Note&) = delete;
    Note& operator=(const Note&) = delete;
    void close() {
        if (!saved_.is_nil()) platform::tk::zwin(saved_);
        saved_ = platform::Value();
    }

  private:
    platform::Value saved_;
};

// The stocktaking kind chosen from baza_dok filtered to the stocktaking kinds ("???" none).
std::string choose_kind(int row, int col);
// The stocktaking NAGLOWEK stands on (its record locked by the caller) passed to
// finance-accounting with the account rows acKwoty; do_fk set when it was posted.
bool send_to_fk(platform::db::WorkArea& n, const platform::Value& acKwoty);

// The current row of TYMCZAS appended to the open journal as the item numbered nr of the
// stocktaking _odnosnik, its value added to the totals; false when the journal refused it.
bool append_item(int nr, double& global_wart, double& global_sp);

}  // namespace stock::stocktaking_detail
