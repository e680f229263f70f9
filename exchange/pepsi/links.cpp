// The link between a sales document and the Pepsi order it was made from: the document header
// holds the order's reference (NAGLOWEK odn_psi), the order header the document's (PSI_NAGL
// odn_vor). ZAP_ODN_PSI writes the order's side; CZY_F_PSI and PSI_DAJ_JM serve the print
// templates that print Pepsi data of a document.
#include <string>
#include <vector>

#include "exchange/pepsi/pepsi.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace suite = platform::suite;

namespace {

bool open_pepsi(const char* alias) {
    return db::_open_local(platform::fs::map_path(psi_katalog()), std::string(alias) + ".DBF",
                           alias, "S");
}

long reference_value(const std::string& s) {
    const std::string t = platform::alltrim(s);
    long n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

db::WorkArea* psi_order_of(const std::string& cOdnPsi) {
    const Value key(suite::zaklad() + cOdnPsi);
    for (const char* alias : {"psi_nagl", "ar_psi_n"}) {
        db::WorkArea* w = db::areas().find(alias);
        if (!w) continue;
        db::KeepArea keep(w, db::KeepArea::kOrder);
        w->set_order(1);
        if (w->seek(key)) return w;
    }
    return nullptr;
}

int open_order_archive(const std::string& native_folder) {
    if (platform::fs::find_in_folder(native_folder, "AR_PSI_N.dbf").empty()) return 0;
    if (db::_open_local(native_folder, "AR_PSI_N.DBF", "AR_PSI_N", "S")) return 1;
    tk::kom3(Value::array({Value("Nie otwarto bazy AR_PSI_N.DBF"), Value(db::last_table_error())}),
             0, 0, 3);
    return -1;
}

bool zap_odn_psi(const std::string& cOdn_vor, const std::string& cOdn_psi, bool lOtwierac) {
    db::WorkArea* nag = db::areas().find("naglowek");
    db::KeepArea keep_nag(nag);
    if (nag) nag->set_order(3);
    bool result = false;
    // Asked to open the order table, one already open (the register's) is used and kept open.
    const bool open_here = lOtwierac && !db::areas().find("psi_nagl");
    const bool opened = !open_here || open_pepsi("PSI_NAGL");
    if (opened) {
        db::WorkArea* orders = db::areas().find("psi_nagl");
        if (orders) {
            db::KeepArea keep(orders, db::KeepArea::kOrder | db::KeepArea::kSelection);
            orders->set_order(1);
            if (orders->seek(Value(suite::zaklad() + cOdn_psi))) {
                db::AreaGuard g(orders->number());
                if (db::_rec_lock()) {
                    db::put_field(*orders, "odn_vor", Value(cOdn_vor));
                    orders->table().flush_record();
                    db::_db_unlock(1);
                    result = true;
                }
            } else {
                tk::kom3(Value::array({Value("Nie znaleziono w bazach Pepsi"),
                                       Value("zamo`wienia o odnos`niku: " + cOdn_psi + "!")}),
                         0, 0, 4);
            }
        }
        if (open_here) db::_close_local("PSI_NAGL");
    }
    if (!result) {
        if (nag && nag->seek(Value(suite::branch_key() + cOdn_vor))) {
            // The saved document's header is no longer locked by its editor: the change takes
            // the header's lock for itself and gives back only a lock it took.
            db::Table& t = nag->table();
            const uint32_t rec = nag->recno();
            const bool held = t.file_locked() || t.record_locked(rec);
            if (held || t.lock_record(rec)) {
                db::put_field(*nag, "odn_psi", Value(""));
                t.flush_record();
                if (!held) t.unlock_record(rec);
            }
        }
        tk::kom3(Value::array({Value("Informacja o powia`zaniu dokumentu z zamo`wieniem"),
                               Value("Pepsi nie zostal`a zapisana!")}),
                 0, 0, 4);
    }
    return result;
}

bool czy_f_psi(bool& lNieStrStaw) {
    lNieStrStaw = false;
    const int before = db::areas().current_area();
    db::WorkArea* form = db::areas().find("poz_fakt");
    if (!form || !db::has_field(*form, "druk_psi") || !db::field_value(*form, "druk_psi").as_log())
        return false;
    // A table already open (an earlier call of the printout, the order register the document
    // is printed from) is used as it stands; only what this call opened is closed again.
    std::vector<const char*> opened;
    auto close_opened = [&opened] {
        for (auto t = opened.rbegin(); t != opened.rend(); ++t) db::_close_local(*t);
        opened.clear();
    };
    for (const char* t : {"PSI_NAGL", "PSI_POZ", "PSI_KONT"}) {
        if (db::areas().find(t)) continue;
        if (!open_pepsi(t)) {
            close_opened();
            db::areas().select_area(before);
            return false;
        }
        opened.push_back(t);
    }
    bool result = false;
    db::WorkArea* nag = db::areas().find("naglowek");
    const long ref = nag ? reference_value(db::field_text(*nag, "odn_psi")) : 0;
    db::WorkArea& orders = *db::areas().find("psi_nagl");
    if (ref > 0) {
        // The order sought by its reference; the order of a table the caller keeps open stays.
        db::KeepArea keep(&orders, db::KeepArea::kOrder);
        orders.set_order(1);
        if (orders.seek(Value(suite::zaklad() + platform::padl(std::to_string(ref), 6)))) {
            result = true;
            const std::string kind = platform::alltrim(db::field_text(orders, "typ_zamow"));
            lNieStrStaw = !(kind == "ZASN" || kind == "ZRDN");
        }
    }
    if (!result) {
        const Value* symb = platform::memvar::find("PSIDOKSYMB");
        if (symb && symb->is_char()) close_opened();
    }
    db::areas().select_area(before);
    return result;
}

namespace {

// A field of the order line of the current document item (PSI_POZ order 2: the item's goods
// code, when it fits the product symbol's width, its warehouse and the header's order reference); nil
// when the document (cOdnVor, else the current header) or the line is not there.
Value order_line_field(const Value& cOdnVor, std::string_view field) {
    db::WorkArea* lines = db::areas().find("psi_poz");
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* item = db::areas().find("pozycje");
    if (!lines || !nag || !item) return Value();
    db::KeepArea keep_lines(lines);
    db::KeepArea keep_nag(nag);
    lines->set_order(2);
    nag->set_order(3);
    if (cOdnVor.is_char() && !nag->seek(Value(suite::branch_key() + cOdnVor.str()))) return Value();
    // A goods code longer than the product symbol is no order line's product: cut to the
    // symbol's width it would take the line of another goods item ("PEPSI050XL" the line of
    // "PEPSI050").
    const size_t width = static_cast<size_t>(db::field_width(*lines, "symb_prod"));
    const std::string material = platform::rtrim(db::field_text(*item, "material"));
    if (material.size() > width) return Value();
    const std::string key =
        suite::zaklad() + platform::padr(material, width) +
        platform::padl(std::to_string(static_cast<int>(db::field_num(*item, "magazyn"))), 3) +
        db::field_text(*nag, "odn_psi");
    if (!lines->seek(Value(key))) return Value();
    return db::field_value(*lines, field);
}

}  // namespace

std::string psi_daj_jm(const Value& cOdnVor) {
    return order_line_field(cOdnVor, "jm").as_str();
}

std::string psi_st_vat(const Value& cOdnVor) {
    const Value v = order_line_field(cOdnVor, "vat");
    return v.is_num() ? platform::padl(std::to_string(static_cast<int>(v.num())), 2)
                      : std::string();
}

std::string psi_symb_zam(const std::string& cOdnPsi) {
    const bool open = db::areas().find("psi_nagl") != nullptr;
    if (!open && !open_pepsi("PSI_NAGL")) return "PPSI";
    // An order the archive run moved out is sought in the archive, opened here as the register
    // is when the caller has not.
    const bool archive = !db::areas().find("ar_psi_n") &&
                         open_order_archive(platform::fs::map_path(psi_katalog())) > 0;
    std::string result = "PPSI";
    {
        // The records the print stands on stay where they were.
        db::KeepArea keep(db::areas().find("psi_nagl"));
        db::KeepArea keep_archive(db::areas().find("ar_psi_n"));
        if (db::WorkArea* n = psi_order_of(cOdnPsi)) result = db::field_text(*n, "typ_zamow");
    }
    if (archive) db::_close_local("AR_PSI_N");
    if (!open) db::_close_local("PSI_NAGL");
    return result;
}

bool psi_deldok() {
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* orders = db::areas().find("psi_nagl");
    db::WorkArea* lines = db::areas().find("psi_poz");
    if (!nag || !orders || !lines) return true;
    const std::string odn = db::field_text(*nag, "odn_psi");
    if (platform::alltrim(odn).empty()) return true;
    const std::string key = suite::zaklad() + odn;
    // Every record of the order is locked before any is deleted (the tables are shared): a
    // record another station holds keeps the whole order, never a part of its lines.
    struct Held {
        db::WorkArea* w;
        std::vector<uint32_t> recs;
        std::vector<uint32_t> taken;
    };
    const auto gather = [&key](db::WorkArea& w) {
        Held h{&w, {}, {}};
        db::KeepArea keep(&w, db::KeepArea::kOrder);
        w.set_order(1);
        for (bool f = w.seek(Value(key)); f && !w.eof(); w.skip(1)) {
            const std::string k = db::field_text(w, "zaklad") + db::field_text(w, "odnosnik");
            if (k != key) break;
            h.recs.push_back(w.recno());
        }
        return h;
    };
    std::vector<Held> parts{gather(*lines), gather(*orders)};
    const auto release = [&parts] {
        for (Held& h : parts) {
            for (uint32_t r : h.taken) h.w->table().unlock_record(r);
            h.taken.clear();
        }
    };
    bool all = true;
    for (Held& h : parts) {
        db::AreaGuard g(h.w->number());
        db::Table& t = h.w->table();
        for (uint32_t r : h.recs) {
            if (t.file_locked() || t.record_locked(r)) continue;
            if (!db::_rec_lock(r)) {
                all = false;
                break;
            }
            h.taken.push_back(r);
        }
        if (!all) break;
    }
    if (all) {
        try {
            for (Held& h : parts) {
                db::KeepArea keep(h.w, db::KeepArea::kOrder);
                for (uint32_t r : h.recs) {
                    h.w->go_to(r);
                    h.w->delete_record();
                    h.w->table().flush_record();
                }
            }
        } catch (...) {
            release();
            throw;
        }
        release();
        return true;
    }
    release();
    tk::kom3(
        Value::array({Value("Zamo`wienie Pepsi o odnos`niku: " + platform::alltrim(odn)),
                      Value("jest zablokowane na innym stanowisku - nie zostal`o usunie`te!")}),
        0, 0, 3);
    return false;
}

namespace {
namespace expr = platform::expr;
const expr::Registrar reg_zap_odn_psi("ZAP_ODN_PSI", [](expr::Args& a) -> Value {
    return Value(zap_odn_psi(a[0].as_str(), a[1].as_str(), a[2].as_log()));
});
const expr::Registrar reg_czy_f_psi("CZY_F_PSI", [](expr::Args& a) -> Value {
    bool flag = false;
    const bool r = czy_f_psi(flag);
    a[0] = Value(flag);
    return Value(r);
});
const expr::Registrar reg_psi_st_vat("PSI_ST_VAT", [](expr::Args& a) -> Value {
    return Value(psi_st_vat(a[0]));
});
const expr::Registrar reg_psi_symb_zam("PSI_SYMB_ZAM", [](expr::Args& a) -> Value {
    return Value(psi_symb_zam(a[0].as_str()));
});
const expr::Registrar reg_psi_deldok("PSI_DELDOK",
                                     [](expr::Args&) -> Value { return Value(psi_deldok()); });
const expr::Registrar reg_psi_daj_jm("PSI_DAJ_JM", [](expr::Args& a) -> Value {
    return Value(psi_daj_jm(a[0]));
});
}  // namespace

}  // namespace exchange::pepsi
