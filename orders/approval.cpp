// The approval of a customer order against its customer's credit limit: ZAP_DOP_ZAM gathers the
// customer's debt (settlements and, when the settings say so, unrealised orders) and the limit,
// and SPR_DOPUSZCZENIE decides: status 2 (approved) within the limit or without debt control,
// an approval withdrawn (2 back to 1) above it. The header is held under its semaphore for the
// approval and its status written under a record lock, unless the caller holds it already.
#include <string>

#include "documents/order_settings.h"
#include "orders/orders.h"
#include "orders/register/register.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace orders {

namespace {

double g_akt_limit = 0;

Value lines(std::initializer_list<std::string> texts) {
    Value a = Value::array();
    for (const std::string& t : texts) a.arr().push_back(Value(t));
    return a;
}

const char* kStatusLine1 = "Status zamo`wienia zostanie ustawiony";
const char* kStatusLine2 = "jako \"nie dopuszczony do realizacji\".";

bool debt_control() {
    const Value v = daj_par_zam(1);
    return v.is_log() ? v.log() : true;
}

}  // namespace

double akt_limit() {
    return g_akt_limit;
}

void set_akt_limit(double limit) {
    g_akt_limit = limit;
}

ApprovalWrite write_approval_status(db::WorkArea& n, double status, bool held) {
    db::AreaGuard g(n.number());
    if (!held && !db::_rec_lock()) return ApprovalWrite::kLocked;
    // The header as stored once the lock is held: another station may have realised the order
    // while this one waited, and a realised order keeps its status (and stays out of the debt).
    ApprovalWrite done = ApprovalWrite::kRealised;
    if (db::field_num(n, "status") != 3) {
        db::put_field(n, "status", Value(status));
        n.table().flush_record();
        done = ApprovalWrite::kWritten;
    }
    if (!held) db::_db_unlock(1);
    return done;
}

bool spr_dopuszczenie(double& _dlug, double inc_dlug, bool lSet) {
    db::WorkArea* found = db::areas().find("naglowek");
    if (!found) return true;
    db::WorkArea& n = *found;
    // the increment counts only under debt control
    if (debt_control()) _dlug += inc_dlug;
    auto write_status = [&](double status) {
        return write_approval_status(n, status, lSet) != ApprovalWrite::kLocked;
    };
    const std::string doc =
        "Dokument \"" + db::field_text(n, "dokument") + " " + db::field_text(n, "nr_dowodu") + "\"";
    if (debt_control() && _dlug > g_akt_limit) {
        tk::kom3(lines({doc, "Przekroczony limit nalex`nos`ci.",
                        "Wielkos`c` przekroczenia: " + str(_dlug - g_akt_limit, 15, 2), "",
                        "Zamo`wienie nie dopuszczone do realizacji !"}));
        if (db::field_num(n, "status") == 2 && !write_status(1))
            tk::kom3(lines({doc, "Zamo`wienie pozostanie nadal dopuszczone do realizacji !."}), 0,
                     0, 4);
    } else if (!write_status(2)) {
        // The header is held elsewhere: the approval is not written, and the operator is told.
        tk::kom3(lines({doc, "Zamo`wienie nie zostal`o dopuszczone do realizacji,",
                        "status zamo`wienia nie zostal` zmieniony !"}),
                 0, 0, 4);
    }
    return true;
}

bool zap_dop_zam(const std::string& cOdn, bool lSet) {
    db::WorkArea* found = db::areas().find("naglowek");
    if (!found) return false;
    db::WorkArea& n = *found;
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    if (!n.seek(Value(suite::branch_key() + cOdn))) {
        tk::kom3(lines({"Brak dokumentu zamo`wienia !", kStatusLine1, kStatusLine2}));
        return false;
    }
    const uint32_t header = n.recno();
    if (!lSet && !db::semaf_t(true)) {
        tk::kom3(
            lines({"Nie ustawiona blokada semaforowa dokumentu !", kStatusLine1, kStatusLine2}));
        return false;
    }
    struct Release {
        bool active;
        db::WorkArea& n;
        uint32_t rec;
        ~Release() {
            if (!active) return;
            db::AreaGuard g(n.number());
            if (n.recno() != rec) n.go_to(rec);
            db::semaf_f();
        }
    } release{!lSet, n, header};
    const std::string kontrahent = db::field_text(n, "kontrahent");
    double debt = 0;
    double limit = 0;
    db::WorkArea* k = db::areas().find("kontrahe");
    if (k) {
        db::KeepArea keep(k);
        k->set_order(1);
        if (k->seek(Value(suite::przeds() + kontrahent)))
            limit = db::field_num(*k, "limit_z");
        else if (debt_control() && memvar::log("_wrk_rozrach"))
            k = nullptr;
    }
    if (debt_control() && memvar::log("_wrk_rozrach")) {
        if (!k) {
            tk::kom3(lines({"Brak kontrahenta dla zamo`wienia !", kStatusLine1, kStatusLine2}));
            return false;
        }
        if (!suite::customers::obl_zadluzenie(kontrahent, debt)) {
            tk::kom3(lines({kStatusLine1, kStatusLine2}));
            return false;
        }
    }
    debt += all_wart_zam(kontrahent, Value(true));
    g_akt_limit = limit;
    n.go_to(header);
    spr_dopuszczenie(debt, 0, lSet);
    return true;
}

}  // namespace orders
