// The additional-data store. Values are kept as text in a memo with their type letter, so any
// length of text fits; a write locks the one record it changes (or appends under the header
// lock) and writes it out before the lock is given back.
#include "platform/suite/docdata/docdata.h"

#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"

namespace platform::suite {
namespace {

constexpr const char* kAlias = "doddane";

struct Store {
    int depth = 0;
    bool opened_here = false;
};

Store& store() {
    static Store s;
    return s;
}

std::string key(std::string_view odnosnik, std::string_view rodzaj) {
    return branch_key() + padl(alltrim(odnosnik), 6) + padr(rodzaj, 4);
}

// The store's area positioned on the datum; null when the store is not open.
db::WorkArea* find_datum(std::string_view odnosnik, std::string_view rodzaj, bool& found) {
    db::WorkArea* w = db::areas().find(kAlias);
    found = false;
    if (!w) return nullptr;
    w->set_order(1);
    const std::string k = key(odnosnik, rodzaj);
    found = w->seek(Value(k));
    // A removed datum's record stays in the file until it is packed.
    while (found && w->table().deleted()) {
        w->skip(1);
        found = !w->eof() && db::record_field(*w, "przeds").as_str() +
                                     db::record_field(*w, "zaklad").as_str() +
                                     db::record_field(*w, "odnosnik").as_str() +
                                     db::record_field(*w, "rodzaj").as_str() ==
                                 k;
    }
    return w;
}

std::string as_text(const Value& x, char& typ) {
    if (x.is_num()) {
        typ = 'N';
        return alltrim(str(x.num(), 20, 6));
    }
    if (x.is_date()) {
        typ = 'D';
        return dtos(x.date());
    }
    if (x.is_log()) {
        typ = 'L';
        return x.log() ? "T" : "F";
    }
    typ = 'C';
    return x.as_str();
}

Value from_text(const std::string& typ, const std::string& text) {
    if (typ == "N") return Value(val(text));
    if (typ == "D") return Value(platform::stod(text));
    if (typ == "L") return Value(text == "T");
    return Value(text);
}

}  // namespace

bool opendoddane(bool shared) {
    Store& s = store();
    if (s.depth == 0) {
        s.opened_here = false;
        if (!db::_test_open(kAlias)) {
            if (!db::_open_set("DODDANE", shared ? "S" : "E")) return false;
            s.opened_here = true;
        }
    } else if (!db::_test_open(kAlias)) {
        // Its table was closed under the opens (every table closed at once): opened again, and
        // closed by the last close.
        if (!db::_open_set("DODDANE", shared ? "S" : "E")) return false;
        s.opened_here = true;
    }
    ++s.depth;
    return true;
}

void closedoddane() {
    Store& s = store();
    if (s.depth == 0) return;
    if (--s.depth == 0 && s.opened_here) {
        db::_close_only(kAlias);
        s.opened_here = false;
    }
}

namespace {

// Stores the datum; `durable`: forced to disk before its lock is given back, else only written.
bool store_datum(std::string_view odnosnik, std::string_view rodzaj, const Value& x, bool durable) {
    bool found = false;
    db::WorkArea* w = find_datum(odnosnik, rodzaj, found);
    if (!w) return false;
    db::AreaGuard g(w->number());
    char typ = 'C';
    const Value wartosc(as_text(x, typ));
    if (found) {
        if (!db::_rec_lock()) return false;
        db::put_field(*w, "wartosc", wartosc);
        db::put_field(*w, "typ", Value(std::string(1, typ)));
    } else {
        // A new datum is made whole in memory and appended in one write: a station killed
        // meanwhile leaves no blank datum standing.
        db::NewRecord r(w->table());
        r.put("przeds", Value(przeds()));
        r.put("zaklad", Value(zaklad()));
        r.put("odnosnik", Value(padl(alltrim(odnosnik), 6)));
        r.put("rodzaj", Value(std::string(rodzaj)));
        r.put("wartosc", wartosc);
        r.put("typ", Value(std::string(1, typ)));
        if (!w->append_image(r.image(), false)) return false;
    }
    w->table().flush_record();
    w->table().flush(durable);
    db::_db_unlock(0);
    return true;
}

}  // namespace

bool setdoddane(std::string_view odnosnik, std::string_view rodzaj, const Value& x) {
    return store_datum(odnosnik, rodzaj, x, true);
}

bool deldoddane(std::string_view odnosnik, std::string_view rodzaj) {
    bool found = false;
    db::WorkArea* w = find_datum(odnosnik, rodzaj, found);
    if (!w) return false;
    if (!found) return true;
    db::AreaGuard g(w->number());
    if (!db::_rec_lock()) return false;
    w->delete_record();
    w->table().flush_record();
    w->table().flush(true);
    db::_db_unlock(0);
    return true;
}

bool getdoddane(std::string_view odnosnik, std::string_view rodzaj, Value& x) {
    bool found = false;
    db::WorkArea* w = find_datum(odnosnik, rodzaj, found);
    if (!w || !found) return false;
    x = from_text(db::record_field(*w, "typ").as_str(), db::record_field(*w, "wartosc").as_str());
    return true;
}

bool osp_zapisz(std::string_view odnosnik, HeldStore* held) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return false;
    std::string opis;
    {
        db::AreaGuard g(n->number());
        const uint32_t rec = n->recno();
        const int order = n->order_number();
        n->set_order(3);
        const bool found = n->seek(Value(branch_key() + padl(alltrim(odnosnik), 6)));
        if (found)
            opis = db::record_field(*n, "dokument").as_str() +
                   db::record_field(*n, "nr_dowodu").as_str() +
                   dtos(db::record_field(*n, "data_dok").date()) +
                   db::record_field(*n, "kontrahent").as_str();
        n->set_order(order);
        n->go_to(rec);
        if (!found) return false;
    }
    if (!opendoddane(true)) return false;
    if (held) {
        held->release();
        held->open_ = true;
    }
    const bool ok = store_datum(odnosnik, "OSP", Value(opis), held == nullptr);
    if (held && ok) held->written_ = true;
    if (!held) closedoddane();
    return ok;
}

StoreForRun::~StoreForRun() {
    if (!held_) return;
    try {
        closedoddane();
    } catch (...) {
        // A close the disk refused on the way out: nothing of the store waits to be written.
    }
}

db::Table* HeldStore::table() const {
    if (!written_) return nullptr;
    db::WorkArea* w = db::areas().find(kAlias);
    return w ? &w->table() : nullptr;
}

HeldStore::~HeldStore() {
    try {
        release();
    } catch (...) {
    }
}

void HeldStore::release() {
    if (!open_) return;
    open_ = false;
    written_ = false;
    closedoddane();
}

namespace {

const expr::Registrar reg_open("OPENDODDANE", [](expr::Args& a) {
    return Value(opendoddane(a[0].is_log() ? a[0].log() : true));
});
const expr::Registrar reg_close("CLOSEDODDANE", [](expr::Args&) {
    closedoddane();
    return Value();
});
const expr::Registrar reg_set("SETDODDANE", [](expr::Args& a) {
    return Value(setdoddane(a[0].as_str(), a[1].as_str(), a[2]));
});
const expr::Registrar reg_del("DELDODDANE", [](expr::Args& a) {
    return Value(deldoddane(a[0].as_str(), a[1].as_str()));
});
const expr::Registrar reg_get("GETDODDANE", [](expr::Args& a) {
    Value x;
    const bool ok = getdoddane(a[0].as_str(), a[1].as_str(), x);
    if (ok) a[2] = x;
    return Value(ok);
});
const expr::Registrar reg_osp("OSP_ZAPISZ",
                              [](expr::Args& a) { return Value(osp_zapisz(a[0].as_str())); });

}  // namespace
}  // namespace platform::suite
