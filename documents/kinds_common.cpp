#include "documents/kinds_common.h"

#include <cmath>
#include <cstdio>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"

using namespace platform;

namespace documents {

std::string var_text(std::string_view name, std::string fallback) {
    return memvar::text(name, std::move(fallback));
}

double var_num(std::string_view name, double fallback) {
    const Value* v = memvar::find(name);
    return v && v->is_num() ? v->num() : fallback;
}

bool var_log(std::string_view name, bool fallback) {
    const Value* v = memvar::find(name);
    return v && v->is_log() ? v->log() : fallback;
}

std::string branch_key() {
    return var_text("p_przds") + var_text("p_zkld");
}

db::WorkArea* area_of(std::string_view alias) {
    return db::areas().find(alias);
}

Value call_or(std::string_view name, expr::Args& args,
              const std::function<Value(expr::Args&)>& fallback) {
    if (expr::find_routine(name)) return expr::call(name, args);
    return fallback(args);
}

std::string strzero(double n, int width) {
    std::string s = str(n, width, 0);
    for (char& c : s)
        if (c == ' ') c = '0';
    if (n < 0) {
        size_t minus = s.find('-');
        if (minus != std::string::npos) {
            s[minus] = '0';
            s[0] = '-';
        }
    }
    return s;
}

bool contains(std::string_view needle, std::string_view hay) {
    return !needle.empty() && hay.find(needle) != std::string_view::npos;
}

OrderRecordGuard::OrderRecordGuard(db::WorkArea* w) : w_(w) {
    if (!w_) return;
    order_ = w_->order_number();
    recno_ = w_->recno();
    eof_ = w_->eof();
}

OrderRecordGuard::~OrderRecordGuard() {
    if (!w_) return;
    try {
        w_->set_order(order_);
        if (eof_)
            w_->go_to(w_->table().record_count() + 1);
        else
            w_->go_to(recno_);
    } catch (...) {
    }
}

SavedAreas::~SavedAreas() {
    try {
        restore();
    } catch (...) {
    }
}

bool SavedAreas::save(std::string_view alias, int order) {
    if (!db::areas().find(alias)) return false;
    bool ok = db::zap_obszar(saved_, alias, order);
    if (ok) active_ = true;
    return ok;
}

void SavedAreas::restore() {
    if (!active_) return;
    active_ = false;
    db::odtw_obszar(saved_);
}

}  // namespace documents
