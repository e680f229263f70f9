// The small reading helpers every export writer of the documents uses: a work area by alias
// (an error naming it when it is not open), a field's text, number or date by name, the branch
// key, a message box of lines, a code block of a C++ function, the header table, and the work
// areas' states saved for a scope.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/messages.h"

namespace exchange::export_fields {

inline platform::db::WorkArea& area(const char* alias) {
    platform::db::WorkArea* w = platform::db::areas().find(alias);
    if (!w) throw std::runtime_error(std::string("no table ") + alias);
    return *w;
}
inline std::string ft(const char* alias, const char* field) {
    return platform::db::field_text(area(alias), field);
}
inline double fn(const char* alias, const char* field) {
    return platform::db::field_num(area(alias), field);
}
inline platform::Date fd(const char* alias, const char* field) {
    const platform::Value v = platform::db::field_value(area(alias), field);
    return v.is_date() ? v.date() : platform::Date{};
}
// The enterprise and branch codes the branch's keys begin with.
inline std::string branch() {
    return platform::memvar::text("p_przds") + platform::memvar::text("p_zkld");
}
// A message box of the lines, closed after the seconds given (0: by a key).
inline void kom(std::initializer_list<std::string> lines, int seconds) {
    platform::Array a;
    for (const std::string& l : lines) a.push_back(platform::Value(l));
    platform::tk::kom3(platform::Value::array(std::move(a)), 0, 0, seconds);
}
// A message of the tables' disorder: its first line, then the advice to put the tables in order.
inline void repair_message(const std::string& first) {
    kom({first, "Wykonaj porza`dkowanie bazy w BRELSTANA."}, 4);
}
// The states of work areas saved (ZAP_OBSZAR, the order given made current) and put back when
// the scope ends or restore is called.
struct SavedState {
    platform::Value saved;
    bool active = false;
    void save(const char* alias, int order) {
        platform::db::zap_obszar(saved, alias, order);
        active = true;
    }
    void restore() {
        if (active) platform::db::odtw_obszar(saved);
        active = false;
        saved = platform::Value();
    }
    ~SavedState() { restore(); }
};
// A single document's export start: the areas it moves saved in `state`, then its header (by
// `odnosnik`) and its branch sought; a missing one is told and answers false.
inline bool find_document(SavedState& state, const std::string& odnosnik) {
    state.save("DOKUMENT", 1);
    state.save("NAGLOWEK", 3);
    state.save("KONTRAHE", 1);
    state.save("POZYCJE", 1);
    state.save("STAN_MAG", 2);
    area("NAGLOWEK").set_order(3);
    if (!area("NAGLOWEK").seek(platform::Value(branch() + odnosnik))) {
        repair_message("Nie znaleziono dokumentu w bazie NAGLOWEK.dbf!");
        return false;
    }
    if (!area("ZAKLAD").seek(platform::Value(branch()))) {
        kom({"Nie znaleziono zakl`adu w bazie ZAKLAD.dbf!"}, 3);
        return false;
    }
    return true;
}
inline platform::Value block(std::function<platform::Value()> fn) {
    return platform::term::make_block(
        [fn = std::move(fn)](std::span<platform::Value>) { return fn(); });
}
inline platform::db::WorkArea& header() {
    platform::db::WorkArea* n = platform::db::areas().find("naglowek");
    if (!n) throw std::runtime_error("NAGLOWEK is not open");
    return *n;
}

}  // namespace exchange::export_fields
