// The routines the header forms share with the driver and the sister editors: the cancel
// question, the currency flag of the open document, whether a kind is posted to the VAT
// register, the item browse put back on its record, and the currency and NIP services of the
// driver. They work on the editor state (the driver's privates, by name) and leave every work
// area they visit as they found it.
#include <memory>

#include "documents/documents.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/index_expr.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/currency/currency.h"
#include "platform/term/console.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "sales/header/header.h"
#include "sales/header/others.h"
#include "stock/stock.h"

using namespace platform;

namespace sales {

namespace {

// The header's semaphore (taken by the driver on a stored document) given up.
void release_header_semaphore() {
    if (db::WorkArea* n = db::areas().find("naglowek")) {
        // semaf_f takes no area, so naglowek has to be the current one during the call.
        db::AreaGuard g(n->number());
        db::semaf_f();
    }
}

void restore_form(const Value& gets, const Value& a_statline) {
    tk::restgets(gets);
    tk::reststatline(a_statline);
}

}  // namespace

namespace {
// One mark for the whole program, reached through this reference by the reader and by the guard
// class alike.
bool& register_lines_mark() {
    static bool taken_off = false;
    return taken_off;
}
}  // namespace

bool register_lines_taken_off() {
    return register_lines_mark();
}

void RegisterLinesTakenOff::mark() {
    // The earlier value is saved on the first call only. A second mark() would otherwise save the
    // true set by the first, and the destructor would leave the mark up for good.
    if (!marked_) before_ = register_lines_mark();
    marked_ = true;
    register_lines_mark() = true;
}

// A guard that was not marked changes nothing, and nested guards unwind to what each of them
// found.
RegisterLinesTakenOff::~RegisterLinesTakenOff() {
    if (marked_) register_lines_mark() = before_;
}

// True means the form may be left, false that it stays open: the user said no, stan_mag is missing
// or could not be locked, or packaging or stock refused. The question is asked unless lPytac is a
// logical false.
bool anulowanko(const Value& gets, const Value& a_statline, const Value& lPytac) {
    const bool pytac = lPytac.is_log() ? lPytac.log() : true;
    if (pytac && !tk::decyzja(true, Value("Czy anulowac` dane ?"))) return false;
    // A register's day of sales read into the document takes nothing off stock until the item
    // stage books its lines: before, nothing to give back; from then on, as any sale.
    if (memvar::log("czy_oferta") || memvar::log("czy_zamowienie") || memvar::log("no_stany") ||
        (memvar::log("czy_kasa") && !register_lines_taken_off())) {
        release_header_semaphore();
        return true;
    }
    if (documents::moj_eof() == 0) {
        release_header_semaphore();
        restore_form(gets, a_statline);
        return true;
    }
    rap_anul();
    db::WorkArea* stan = db::areas().find("stan_mag");
    if (!stan) return false;
    {
        // stan_mag is locked as a whole before packaging or stock is touched, so a failed lock
        // leaves nothing to undo. From here on each way out has to call unlock.
        db::AreaGuard g(stan->number());
        if (!db::_file_lock()) return false;
    }
    auto unlock = [stan] {
        db::AreaGuard g(stan->number());
        db::_db_unlock(0);
    };
    const bool opak = memvar::log("czy_opak");
    if (opak && !packaging::del_opak_s(false, false)) {
        unlock();
        return false;
    }
    // Packaging has already been processed by the time stock is tried. If stock refuses,
    // del_opak_s is called again with true as its first argument before the lock goes, so that
    // both are handled under the same lock.
    if (!stock::anuluj_stany(memvar::text("_typ"), memvar::log("czy_edycja"),
                             memvar::text("_odnosnik"), Value(false), false)) {
        if (opak) packaging::del_opak_s(true, false);
        unlock();
        return false;
    }
    unlock();
    // Given up only once the document is really abandoned: a failed give-back leaves the form
    // open with the document still guarded.
    release_header_semaphore();
    restore_form(gets, a_statline);
    return true;
}

// Returns the flag as it was before the call, not the new one, so a caller can pass the answer
// back later to restore it. A logical argument is taken as it is; otherwise the flag is worked out
// from _waluta and _faktura, and is false if either is missing or of the wrong type.
bool ust_waluta(const Value& ljestWal) {
    Value* jest = memvar::find("jest_waluta");
    const bool previous = jest && jest->is_log() && jest->log();
    bool nowa = false;
    if (ljestWal.is_log()) {
        nowa = ljestWal.log();
    } else {
        const Value* waluta = memvar::find("_waluta");
        const Value* faktura = memvar::find("_faktura");
        if (waluta && waluta->is_char() && faktura && faktura->is_num()) {
            const std::string w = alltrim(waluta->str());
            const double f = faktura->num();
            // Searching for w inside the list covers both codes at once: PLN gives false, EUR
            // gives true. Kinds 2 and 4 are not currency documents whatever code they carry.
            nowa = !w.empty() && std::string_view("PLN|PLZ").find(w) == std::string_view::npos &&
                   f != 2 && f != 4;
        }
    }
    if (jest && jest->is_log()) {
        *jest = Value(nowa);
    } else {
        // A missing or non-logical jest_waluta is reported and not created, so the worked-out
        // value is lost and the return is false.
        Value lines = Value::array();
        lines.arr().push_back(Value("Brak zmiennej: JEST_WALUTA"));
        lines.arr().push_back(Value("Nie mox`na ustalic` czy dokument jest wystawiany w walucie!"));
        lines.arr().push_back(Value("Skontaktuj sie` z producentem oprogramowania!"));
        tk::kom3(lines, 0, 0, 5);
    }
    return previous;
}

// The dictionary is searched under order 1 with p_przds, p_zkld and the kind joined, so the pieces
// must have the widths of that index. An unknown kind counts as not posted.
bool czy_faktsp(std::string_view cDok) {
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return false;
    db::KeepArea keep(d, db::KeepArea::kAll);
    d->set_order(1);
    if (!d->seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") + std::string(cDok))))
        return false;
    return !alltrim(db::field_text(*d, "rodz_ewid")).empty();
}

// An old key equal to the present one means that the row has not moved, and redrawing it is
// enough. A changed key, a new record (nil old key) or a table without an index needs the row
// found again.
void after1(const Value& oBrowse, const Value& xOldKey) {
    auto browse =
        oBrowse.is_object() ? std::dynamic_pointer_cast<tk::TBrowse>(oBrowse.object()) : nullptr;
    db::WorkArea* w = db::areas().current();
    if (!browse || !w) return;
    const std::string key_text = db::index_key(*w, 0);
    expr::CompiledPtr key_expr = key_text.empty() ? nullptr : db::compile_index_text(key_text);
    auto key_now = [&]() { return key_expr ? key_expr->eval() : Value(); };
    const Value nowy = key_now();
    // Key and record number are taken before the browse moves, because its movements shift this
    // same work area.
    const uint32_t rec = w->recno();
    term::dispbegin();
    if (!xOldKey.is_nil() && key_expr && xOldKey.exact_equal(nowy)) {
        browse->refresh_current();
        browse->force_stable();
    } else {
        const bool by_key = !xOldKey.is_nil() && key_expr;
        browse->go_bottom();
        browse->refresh_all();
        browse->force_stable();
        // Climbs from the last row until the noted record is reached; hit_top ends the search if
        // the browse does not show it. Each step needs force_stable, since up() by itself only
        // requests the move and recno would still be the old one.
        while (!browse->hit_top() &&
               (w->recno() != rec || (by_key && key_now().compare(nowy) > 0))) {
            browse->up();
            browse->force_stable();
        }
    }
    term::dispend();
}

// An edited document keeps the currency it was saved with. For a new one waluta is overwritten
// from the dictionary, and becomes empty if the area is not open. The answer is true in every
// case, even when the user declines to choose.
bool wal_dok_dew(bool edycja, Value& waluta, const Value& alias) {
    if (edycja) return true;
    const std::string a = alias.is_char() ? rtrim(alias.str()) : std::string("DOKUMENT");
    db::WorkArea* d = db::areas().find(a);
    std::string w = d ? db::field_text(*d, "waluta") : std::string();
    // Zero bytes are not blanks to the trimming below, so they are turned into spaces; an unfilled
    // field then tests as empty.
    for (char& c : w)
        if (c == '\0') c = ' ';
    waluta = Value(w);
    if (d && db::field_text(*d, "dewizy") == "1" && alltrim(w).empty()) {
        Value lines = Value::array();
        lines.arr().push_back(Value("Dokument jest zdefiniowany jako dewizowy, "));
        lines.arr().push_back(Value("ale w sl`owniku dokumento`w nie przypisano"));
        lines.arr().push_back(Value("do niego x`adnej waluty."));
        if (tk::decyzja(false, Value("Przypisac` mimo to walute` do tworzonego dokumentu?"), 0, 0,
                        lines)) {
            // The choice of currency may move through the tables, so the dictionary's position and
            // order are kept around it.
            db::KeepArea keep(d, db::KeepArea::kAll);
            suite::currency::wal_slo(waluta);
        }
    }
    return true;
}

// An empty result can mean that the table is not open, that the customer is unknown or that no
// number was entered; callers can't tell these apart.
std::string daj_nip_knt(std::string_view kontrahent) {
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k) return {};
    db::KeepArea keep(k, db::KeepArea::kAll);
    k->set_order(1);
    if (!k->seek(Value(memvar::text("p_przds") + std::string(kontrahent)))) return {};
    return db::field_text(*k, "nip");
}

namespace {

const expr::Registrar reg_anulowanko("ANULOWANKO", [](expr::Args& a) {
    return Value(anulowanko(a[0], a[1], a[2]));
});
const expr::Registrar reg_ust_waluta("UST_WALUTA",
                                     [](expr::Args& a) { return Value(ust_waluta(a[0])); });
const expr::Registrar reg_czy_faktsp("CZY_FAKTSP", [](expr::Args& a) {
    return Value(czy_faktsp(a[0].as_str()));
});
const expr::Registrar reg_after1("AFTER1", [](expr::Args& a) {
    after1(a[0], a[1]);
    return Value();
});
const expr::Registrar reg_wal_dok_dew("WAL_DOK_DEW", [](expr::Args& a) {
    Value w = a[1];
    const bool r = wal_dok_dew(a[0].as_log(), w, a[2]);
    // The routine works on its own w, which is handed back only if the expression passed the
    // variable by reference.
    if (a.by_ref(1)) a[1] = w;
    return Value(r);
});
const expr::Registrar reg_daj_nip_knt("DAJ_NIP_KNT", [](expr::Args& a) {
    return Value(daj_nip_knt(a[0].as_str()));
});

}  // namespace
}  // namespace sales
