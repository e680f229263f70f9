// The frame of the goods reports that gather their rows into work tables over the documents:
// what they declare, take and give back around their run.
#include <utility>

#include "documents/doc_kinds.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/operators.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/goods_types.h"
#include "stock/reports/reports.h"

namespace stock::reports {

namespace db = platform::db;
namespace tk = platform::tk;
using platform::Value;

// Looks up the three shared tables and notes the selected area. A table not found stays null,
// which open() turns into a refusal.
GoodsWorkRun::GoodsWorkRun(platform::memvar::PrivateScope& scope, const char* extension)
    : sm_(area("stan_mag")),
      h_(area("naglowek")),
      p_(area("pozycje")),
      selected_(db::areas().current_area()) {
    if (sm_) sm_order_ = sm_->order_number();
    scope.declare("kod", Value(1));
    scope.declare("T_Glob", Value::array({goods_types()}));
    scope.declare("extension", Value(extension));
}

// Restores the tables only if started() stored a closing function. The temporary orders go before
// the goods order is set again, and a set is closed only if open() recorded its name.
GoodsWorkRun::~GoodsWorkRun() {
    close_note();
    if (close_work_) {
        erase_temporary_orders(*sm_);
        sm_->set_order(sm_order_);
        close_work_();
        sm_->clear_relations();
        p_->clear_relations();
        p_->set_order(p_order_);
    }
    if (!set_.empty()) db::_close_set(set_);
    if (close_work_) h_->set_order(h_order_);
    db::areas().select_area(selected_);
}

bool GoodsWorkRun::open(const std::string& set, const std::string& modes) {
    if (!sm_ || !h_ || !p_) return false;
    if (platform::suite::blokada(1)) return false;
    note_ = tk::kom4(Value("przygotowanie danych ..."));
    if (!documents::czy_sa_doki()) return false;
    h_order_ = h_->order_number();
    p_order_ = p_->order_number();
    // set_ is filled after this succeeds, so the destructor does not close a set that failed to
    // open. It keeps the first name: "WALUTY | GRUPY" gives "WALUTY".
    if (!db::_open_set(set, modes)) return false;
    set_ = platform::alltrim(set.substr(0, set.find('|')));
    return true;
}

// Call it after open() has succeeded, because the destructor then uses sm_, h_ and p_ without
// testing them.
void GoodsWorkRun::started(std::function<void()> close_work_tables) {
    close_work_ = std::move(close_work_tables);
    if (db::WorkArea* g = area("grupy")) g->set_order(2);
    if (db::WorkArea* m = area("matgrupy")) m->set_order(2);
}

// Resetting note_ to nil makes a second call, such as the destructor's, do nothing.
void GoodsWorkRun::close_note() {
    if (!note_.is_nil()) tk::zwin(note_);
    note_ = Value();
}

}  // namespace stock::reports
