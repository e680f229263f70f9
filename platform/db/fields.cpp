#include "platform/db/fields.h"
#include "platform/db/field_fit.h"

#include <cmath>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/dbf_format.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"

namespace platform::db {

int field_at(const WorkArea& w, std::string_view name) {
    int i = w.field_index(name);
    if (i < 0)
        throw RuntimeError(upper_ascii(w.alias()),
                           "table " + upper_ascii(w.alias()) + " has no field " +
                               upper_ascii(name),
                           expr::EG_NOVAR);
    return i;
}

bool has_field(const WorkArea& w, std::string_view name) {
    return w.field_index(name) >= 0;
}

int field_width(const WorkArea& w, std::string_view name) {
    return w.table().fields()[static_cast<size_t>(field_at(w, name))].length;
}

bool number_fits(const WorkArea& w, std::string_view name, double x) {
    const Field& f = w.table().fields()[static_cast<size_t>(field_at(w, name))];
    if (!std::isfinite(x)) return false;
    std::string raw(static_cast<size_t>(f.length) + 8, ' ');
    try {
        encode_number_field(f, x, raw.data());
    } catch (const RuntimeError&) {
        return false;
    }
    return true;
}

bool text_fits(const WorkArea& w, std::string_view name, const std::string& text) {
    return alltrim(text).size() <= static_cast<size_t>(field_width(w, name));
}

std::string said_number(double x) {
    std::string t = alltrim(str(x, 30, 4));
    if (t.find('.') != std::string::npos) {
        t.erase(t.find_last_not_of('0') + 1);
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    return t;
}

Value field_value(WorkArea& w, std::string_view name) {
    return w.get(field_at(w, name));
}

Value field_value(WorkArea* w, std::string_view name) {
    return w ? field_value(*w, name) : Value();
}

Value record_field(WorkArea& w, std::string_view name) {
    int i = field_at(w, name);
    return w.eof() ? Value() : w.get(i);
}

std::string field_text(WorkArea& w, std::string_view name) {
    const int i = field_at(w, name);
    if (w.table().fields()[static_cast<size_t>(i)].type == 'C') return field_text_at(w, i);
    Value v = w.get(i);
    return v.is_char() ? std::move(v.str_mut()) : std::string();
}

std::string field_text(WorkArea* w, std::string_view name) {
    return w ? field_text(*w, name) : std::string();
}

double field_num(WorkArea& w, std::string_view name) {
    const int i = field_at(w, name);
    const char type = w.table().fields()[static_cast<size_t>(i)].type;
    if (type == 'N' || type == 'F') return field_num_at(w, i);
    Value v = w.get(i);
    return v.is_num() ? v.num() : 0;
}

std::string field_text_at(WorkArea& w, int i) {
    Table& t = w.table();
    if (t.fields().at(static_cast<size_t>(i)).type == 'C') return std::string(t.raw(i));
    return w.get(i).as_str();
}

double field_num_at(WorkArea& w, int i) {
    Table& t = w.table();
    const char type = t.fields().at(static_cast<size_t>(i)).type;
    if (type == 'N' || type == 'F') return decode_number(t.raw(i));
    return w.get(i).as_num();
}

void put_field(WorkArea& w, std::string_view name, const Value& v) {
    w.put(field_at(w, name), v);
}

PastListFilter::PastListFilter(WorkArea* w) : w_(w), filter_(w ? w->filter_text() : "") {
    if (!filter_.empty()) w_->set_filter("");
}

PastListFilter::~PastListFilter() {
    if (!filter_.empty()) w_->set_filter(filter_);
}

KeepArea::KeepArea(WorkArea* w, unsigned what)
    : w_(w), what_(what), selected_(areas().current_area()) {
    if (!w_) return;
    area_ = w_->number();
    alias_ = w_->alias();
    order_ = w_->order_number();
    recno_ = w_->recno();
    eof_ = w_->eof();
    if (Order* o = w_->order()) {
        top_ = o->scope(0);
        bottom_ = o->scope(1);
    }
}

KeepArea::~KeepArea() {
    try {
        restore();
    } catch (...) {
    }
}

void KeepArea::restore() {
    if (done_) return;
    done_ = true;
    // The area may have been closed (or reused by another table) meanwhile.
    WorkArea* w = w_ ? areas().area(area_) : nullptr;
    if (w && w == w_ && w->alias() == alias_) {
        if (what_ & (kOrder | kScopes)) w->set_order(order_);
        if (what_ & kScopes)
            if (Order* o = w->order()) {
                o->set_scope(0, top_);
                o->set_scope(1, bottom_);
            }
        if (what_ & kRecord) {
            const bool there = (what_ & kRecordUnlessThere) && !eof_ && w->recno() == recno_ &&
                               !w->eof() && !w->bof() && w->relations().empty() &&
                               w->table().exclusive() && !w->table().dirty();
            if (there)
                w->set_found(false);
            else
                w->go_to(eof_ ? w->table().record_count() + 1 : recno_);
        }
    }
    if (what_ & kSelection) areas().select_area(selected_);
}

SavedAreas::~SavedAreas() {
    try {
        restore();
    } catch (...) {
    }
}

bool SavedAreas::save(std::string_view alias, int order) {
    if (!areas().find(alias)) return false;
    bool ok = zap_obszar(saved_, alias, order);
    if (ok) active_ = true;
    return ok;
}

void SavedAreas::restore() {
    if (!active_) return;
    active_ = false;
    odtw_obszar(saved_);
}

}  // namespace platform::db
