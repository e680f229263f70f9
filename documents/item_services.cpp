/*
 * Answers short questions from the open DOKUMENT, TYMCZAS and NAGLOWEK areas, without writing to a
 * record. A missing area gives a default instead of an error: false for the fiscal mark, 1 for the
 * line number, true for the advance checks. Those two checks share one helper and differ only in
 * mode number and refusal text. The registrars at the end offer the four routines to expressions.
 */
#include "documents/item_services.h"

#include <string>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace sales {
namespace {}  // namespace

bool dok_fiskalny(std::string_view cdok, const char* ktory_status) {
    db::WorkArea* d = db::areas().find("dokument");
    if (!d || !ktory_status) return false;
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    bool result = false;
    try {
        d->set_order(1);
        if (d->seek(Value(suite::branch_key() + std::string(cdok))))
            result = field_text(d, "fiskalny") == ktory_status;
    } catch (const RuntimeError&) {
        // A runtime error during the lookup counts as "mark does not match".
        result = false;
    }
    return result;
}

double l_p() {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return 1;
    const uint64_t count = db::cmx_key_count(*t);
    // With five keys, the end of the table gives 6, while the third key gives 3.
    if (count == 0 || t->eof()) return static_cast<double>(count + 1);
    return static_cast<double>(db::cmx_key_no(*t));
}

namespace {

// Any other mode passes at once, without reading the header. Otherwise odn_poprz must be filled
// and odn_nast blank.
bool last_of_chain(double co, double mode, const char* refusal) {
    if (co != mode) return true;
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return true;
    if (alltrim(field_text(n, "odn_poprz")).empty()) {
        tk::kom3(Value("Wybrany dokument nie jest zaliczka`!"), 0, 0, 3);
        return false;
    }
    if (!alltrim(field_text(n, "odn_nast")).empty()) {
        tk::kom3(Value(refusal), 0, 0, 3);
        return false;
    }
    return true;
}

}  // namespace

bool ok_ed_zal(double co) {
    return last_of_chain(co, 303, "Edycje` mox`na wykonac` tylko do ostatniej zaliczki w cia`gu !");
}

bool ok_zwrot_zal(double co) {
    return last_of_chain(co, 311, "Zwrot mox`na wykonac` tylko do ostatniej zaliczki w cia`gu !");
}

namespace {

const expr::Registrar reg_dok_fiskalny("DOK_FISKALNY", [](expr::Args& a) {
    // A status that is not text answers false before any lookup.
    if (!a[1].is_char()) return Value(false);
    std::string status = a[1].str();
    return Value(dok_fiskalny(a[0].as_str(), status.c_str()));
});
const expr::Registrar reg_l_p("L_P", [](expr::Args&) { return Value(l_p(), 10, 0); });
const expr::Registrar reg_ok_ed_zal("OK_ED_ZAL",
                                    [](expr::Args& a) { return Value(ok_ed_zal(a[0].as_num())); });
const expr::Registrar reg_ok_zwrot_zal("OK_ZWROT_ZAL", [](expr::Args& a) {
    return Value(ok_zwrot_zal(a[0].as_num()));
});

}  // namespace
}  // namespace sales
