// A program document from a Pepsi order (PSI2VORNA) and the link kept both ways.
//
// The document side of the link (NAGLOWEK odn_psi) is written by the sales save with the header
// through the journal; the order side (PSI_NAGL odn_vor) is written after the save. A station
// that dies between the two leaves a saved header naming the order and an order without its
// document: an order is therefore taken as done when either side names the other, and the
// missing order side is completed from the saved header before the order is offered again.
// While a document is being made from an order the order's record is held under a semaphore,
// so two stations never make two documents from one order.
#include <memory>
#include <string>

#include "exchange/pepsi/pepsi.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"
#include "sales/driver.h"
#include "sales/driver/driver.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace memvar = platform::memvar;
namespace suite = platform::suite;

std::string document_of_order(const std::string& odn) {
    db::WorkArea* nag = db::areas().find("naglowek");
    if (!nag) return "";
    db::KeepArea keep(nag);
    nag->set_order(3);
    const std::string want = platform::padl(platform::alltrim(odn), 6);
    const std::string branch = suite::branch_key();
    for (nag->seek(Value(branch), true); !nag->eof(); nag->skip(1)) {
        if (db::field_text(*nag, "przeds") + db::field_text(*nag, "zaklad") != branch) break;
        if (db::field_text(*nag, "odn_psi") == want && db::field_value(*nag, "aktualny").as_log())
            return db::field_text(*nag, "odnosnik");
    }
    return "";
}

namespace {

// Whether the document of the reference still stands in NAGLOWEK (a document deleted is gone or
// no longer current); true when that cannot be told.
bool document_stands(const std::string& odnosnik) {
    db::WorkArea* nag = db::areas().find("naglowek");
    if (!nag) return true;
    db::KeepArea keep(nag);
    nag->set_order(3);
    return nag->seek(Value(suite::branch_key() + platform::padl(odnosnik, 6))) &&
           !nag->table().deleted() && db::field_value(*nag, "aktualny").as_log();
}

}  // namespace

bool order_linked(const std::string& odn) {
    db::WorkArea* orders = db::areas().find("psi_nagl");
    if (!orders) return false;
    db::KeepArea keep(orders);
    orders->set_order(1);
    if (!orders->seek(Value(suite::zaklad() + odn))) return false;
    const std::string vor = platform::alltrim(db::field_text(*orders, "odn_vor"));
    if (vor.empty()) return false;
    if (document_stands(vor)) return true;
    // The document made from the order was deleted: the order is free again.
    db::AreaGuard g(orders->number());
    if (!db::_rec_lock()) return true;
    db::put_field(*orders, "odn_vor", Value(""));
    orders->table().flush_record();
    db::_db_unlock(1);
    return false;
}

bool order_done(const std::string& odn) {
    if (order_linked(odn)) return true;
    const std::string doc = document_of_order(odn);
    if (doc.empty()) return false;
    // The saved document names the order: its own side is written now, while the register holds
    // the order. An order moved to the archive keeps its link there, and the document its
    // reference (a side that cannot be written would have the document's reference emptied).
    db::WorkArea* orders = db::areas().find("psi_nagl");
    bool in_register = false;
    if (orders) {
        db::KeepArea keep(orders);
        orders->set_order(1);
        in_register = orders->seek(Value(suite::zaklad() + odn));
    }
    if (in_register) zap_odn_psi(doc, odn, false);
    return true;
}

bool order_still_stands(db::WorkArea& orders, const std::string& odn) {
    orders.table().reload();
    return !orders.eof() && !orders.table().deleted() &&
           db::field_text(orders, "zaklad") == suite::zaklad() &&
           db::field_text(orders, "odnosnik") == odn;
}

void say_order_gone(const std::string& odn) {
    tk::kom3(Value("Brak zamo`wienia Pepsi o odnos`niku: " + odn + "\"!"), 0, 0, 3);
}

namespace {

struct KindRule {
    const char* kind;
    const char* type;  // "" any
    const char* setting;
};
const KindRule kRules[] = {
    {"ZADP", "I", "sp_ZADP_I"}, {"ZADP", "D", "sp_ZADP_D"}, {"ZASN", "", "sp_ZASN"},
    {"ZRDP", "", "sp_ZRDP"},    {"ZRDN", "", "sp_ZRDN"},    {"ZFDP", "I", "sp_ZFDP_I"},
    {"ZFDP", "D", "sp_ZFDP_D"}, {"ZSDP", "", "sp_ZSDP"},
};

}  // namespace

bool psi2vorna() {
    db::WorkArea* orders = db::areas().find("psi_nagl");
    if (!orders || orders->eof()) return false;
    return psi2vorna(db::field_text(*orders, "odnosnik"));
}

bool psi2vorna(const std::string& odn) {
    db::WorkArea* orders = db::areas().find("psi_nagl");
    db::WorkArea* kinds = db::areas().find("dokument");
    if (!orders || !kinds || orders->eof()) return false;
    const std::string kind = db::field_text(*orders, "typ_zamow");
    const std::string type = db::field_text(*orders, "typ_dok");
    std::string symbol;
    for (const KindRule& r : kRules)
        if (kind == r.kind && (*r.type == 0 || type == r.type)) {
            symbol = memvar::text(r.setting);
            break;
        }
    if (platform::alltrim(symbol).empty()) {
        tk::kom3(Value::array({Value("Wybrany dokument pepsi:"),
                               Value(platform::padr("   - typ zamo`wienia: \"" + kind + "\"", 45)),
                               Value(platform::padr("   - typ dokumentu: \"" + type + "\"", 45)),
                               Value("nie posiada przypisanego dokumentu firmowego!")}),
                 0, 0, 5);
        return false;
    }
    db::KeepArea keep_orders(orders);
    db::KeepArea keep_kinds(kinds);
    orders->set_order(1);
    kinds->set_order(1);
    if (!kinds->seek(Value(suite::branch_key() + symbol))) {
        keep_kinds.restore();
        keep_orders.restore();
        tk::kom3(Value("Brak dokumentu: \"" + symbol + "\" w bazie DOKUMENT.dbf"), 0, 0, 3);
        return false;
    }
    const std::string full_symbol = db::field_text(*kinds, "dokument");
    // The order's semaphore for the time of the run, ended on its record wherever the area
    // stands by then.
    std::unique_ptr<db::SemaphoreHold> held;
    {
        db::AreaGuard g(orders->number());
        held = std::make_unique<db::SemaphoreHold>();
    }
    if (!*held) {
        tk::kom3(Value::array({Value("Z zamo`wienia Pepsi o odnos`niku: " + platform::alltrim(odn)),
                               Value("tworzony jest dokument na innym stanowisku!")}),
                 0, 0, 3);
        return false;
    }
    // Read again under the semaphore: another station may have moved the order to the archive
    // or deleted it since the register showed it, and its record may hold another order now.
    if (!order_still_stands(*orders, odn)) {
        say_order_gone(odn);
        return false;
    }
    if (order_done(odn)) {
        tk::kom3(Value::array({Value("Z zamo`wienia Pepsi o odnos`niku: " + platform::alltrim(odn)),
                               Value("utworzono jux` dokument firmowy!")}),
                 0, 0, 3);
        return false;
    }
    bool result = false;
    {
        // The order's reference for the save of the document the driver makes.
        memvar::PrivateScope scope;
        scope.declare("_odn_psi", Value(odn));
        const bool offer = kind == "ZRDP" || kind == "ZRDN";
        platform::expr::Args args;
        args.push(Value(offer ? 202 : 1));
        args.push(Value());
        args.push(Value());
        args.push(Value());
        args.push(Value(full_symbol));
        // The driver's item stage starts with the order's lines.
        struct FillGuard {
            sales::OrderLinesFill before = sales::set_order_lines_fill([](const std::string& o) {
                std::string kind;
                return psi_wpisz(o, kind, Value(true));
            });
            ~FillGuard() { sales::set_order_lines_fill(before); }
        } fill;
        result = sales::faktura(args);
    }
    const std::string doc = document_of_order(odn);
    if (!doc.empty()) zap_odn_psi(doc, odn, false);
    return result;
}

namespace {
const platform::expr::Registrar reg_psi2vorna("PSI2VORNA", [](platform::expr::Args&) {
    return Value(psi2vorna());
});
}  // namespace

}  // namespace exchange::pepsi
