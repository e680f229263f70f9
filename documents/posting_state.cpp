/*
 * Tells from the current header record and a few memory variables which modules a document still
 * has to be posted to. Each module test pairs its working flags with a mark in the header that
 * posting fills, so a set mark turns the answer false. Only the chain check moves the header
 * table, and it puts position, filter, scopes and selected area back. The tests are also
 * registered for the expression engine.
 */
#include "documents/posting_state.h"

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/order_hooks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"

using namespace platform;

namespace documents {

Value header_field(std::string_view name) {
    db::WorkArea* w = db::areas().find("naglowek");
    if (!w || w->eof()) return Value();
    int i = w->field_index(name);
    return i < 0 ? Value() : w->get(i);
}

namespace {

bool blank(const char* name) {
    return empty(header_field(name));
}

}  // namespace

// The lump-sum register is tried before the book. For the book, a document without odn_poprz
// passes at once; one that has it must have a blank odn_nast and a closed chain. The chain check
// stands last so that the table moves only when the cheaper tests have passed.
bool ksiegowac() {
    if (!blank("lp")) return false;
    if (memvar::log("_wrk_ryczalt") && memvar::log("p_ryczalt")) return true;
    if (memvar::log("_wrk_ksiega") && memvar::log("p_ksiega")) {
        if (blank("odn_poprz")) return true;
        if (blank("odn_nast") && spr_zamk_ciagu(false)) return true;
    }
    return false;
}

bool vatowac() {
    return memvar::log("_wrk_vat") && memvar::log("p_vat") && blank("do_vat");
}
bool efkowac() {
    return memvar::log("_wrk_fk") && memvar::log("p_fk") && blank("do_fk");
}
bool inkasowac() {
    return memvar::log("_wrk_rozrach") && blank("do_kasy");
}
bool rozliczac() {
    return memvar::log("_wrk_rozrach") && !header_field("rozrach").as_log();
}

bool spr_zamk_ciagu(bool lKom) {
    db::WorkArea* nag = db::areas().find("naglowek");
    if (!nag) return false;
    const int saved_area = db::areas().current_area();
    db::Order* order = nag->order();
    const Value top = order ? order->scope(0) : Value();
    const Value bottom = order ? order->scope(1) : Value();
    const uint32_t recno = nag->recno();
    db::areas().select_area(nag->number());
    const Value* filter = memvar::find("tekst_fl");
    const bool refilter = filter && filter->is_char();
    // Copied, because the text is needed again after the filter has been dropped.
    const std::string filter_text = refilter ? filter->str() : std::string();
    if (refilter) db::cmfilter(std::nullopt);
    if (order) {
        order->set_scope(0, Value());
        order->set_scope(1, Value());
    }
    bool result = false;
    result = above::zamk_c_zal(lKom);
    // The hook may leave another area selected, and cmfilter names no area of its own.
    db::areas().select_area(nag->number());
    if (refilter) db::cmfilter(std::string_view(filter_text));
    if (order) {
        order->set_scope(0, top);
        order->set_scope(1, bottom);
    }
    // Comes after filter and scopes are back, so that setting them cannot shift the restored
    // position.
    nag->go_to(recno);
    db::areas().select_area(saved_area);
    return result;
}

namespace {

const expr::Registrar reg_ksiegowac("KSIEGOWAC", [](expr::Args&) { return Value(ksiegowac()); });
const expr::Registrar reg_vatowac("VATOWAC", [](expr::Args&) { return Value(vatowac()); });
const expr::Registrar reg_efkowac("EFKOWAC", [](expr::Args&) { return Value(efkowac()); });
const expr::Registrar reg_inkasowac("INKASOWAC", [](expr::Args&) { return Value(inkasowac()); });
const expr::Registrar reg_rozliczac("ROZLICZAC", [](expr::Args&) { return Value(rozliczac()); });
const expr::Registrar reg_spr_zamk_ciagu("SPR_ZAMK_CIAGU", [](expr::Args& a) {
    return Value(spr_zamk_ciagu(a[0].as_log(true)));
});

}  // namespace

}  // namespace documents
