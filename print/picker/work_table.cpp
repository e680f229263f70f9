// The document picker's work table TYMDOKI: a per-process copy of the headers that pass the
// picker's filter, browsed in place of the shared NAGLOWEK. Every row keeps its header's record
// number, so the picker can go back to the real header.
//
// Invariants: the table's name comes from the process name, so pickers of different processes
// never share it; it is opened exclusively; its tag "jeden" (kind, date, number) is built on
// the empty table and kept up to date by the appends; a table that could not be opened or
// indexed leaves no file behind.
#include <cstdio>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/db/cdx_order.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/toolkit/messages.h"
#include "print/picker/picker.h"

using namespace platform;

namespace print {

namespace {

const char* const kCopied[] = {"odnosnik",  "dokument",   "nr_dowodu", "data_dok",
                               "wartosc",   "kw_podatku", "wtorny",    "opis",
                               "odn_poprz", "czy_nic",    "zam_fakt"};

std::string folder() {
    return db::przeds_path();
}

void remove_files(const std::string& base) {
    for (const char* ext : {".dbf", ".dbt", ".cdx"})
        std::remove((folder() + "/" + base + ext).c_str());
}

}  // namespace

bool zr_tymdoki(std::string& _nazwa_bazy) {
    db::WorkAreas& areas = db::areas();
    const int kept = areas.current_area();
    memvar::PrivateScope scope;
    Value& file_error = scope.declare("_file_error", Value(0));
    _nazwa_bazy = fs::nazwa_procesu() + "v";
    const std::string base = folder() + "/" + _nazwa_bazy;
    auto fail = [&] {
        areas.select_area(kept);
        return false;
    };
    try {
        db::Table::create(base + ".dbf", {{"ODNOSNIK", 'C', 6, 0},
                                          {"DOKUMENT", 'C', 3, 0},
                                          {"NR_DOWODU", 'C', 50, 0},
                                          {"DATA_DOK", 'D', 8, 0},
                                          {"WARTOSC", 'N', 13, 2},
                                          {"KW_PODATKU", 'N', 13, 2},
                                          {"WTORNY", 'N', 1, 0},
                                          {"OPIS", 'M', 10, 0},
                                          {"ODN_POPRZ", 'C', 6, 0},
                                          {"CZY_NIC", 'L', 1, 0},
                                          {"ZAM_FAKT", 'N', 1, 0},
                                          {"NR_REK", 'N', 10, 0}});
    } catch (const RuntimeError&) {
        file_error = Value(1);
    }
    if (file_error.as_num() != 0) return fail();
    std::remove((base + ".cdx").c_str());  // left by a run that was broken off
    int n = 0;
    try {
        n = areas.open(base + ".dbf", "tymdoki", {.exclusive = true}, 0, true);
    } catch (const RuntimeError&) {
        n = 0;
    }
    if (n == 0 || !areas.area(n)) {
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej dokumento`w."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        remove_files(_nazwa_bazy);
        return fail();
    }
    db::WorkArea& w = *areas.area(n);
    try {
        auto bag = db::CdxBag::create(w.table(), base + ".cdx", false);
        db::CdxBag& b = *bag;
        w.table().attach(std::move(bag));
        b.index_on({"jeden", "tymdoki->dokument + dtos( tymdoki->data_dok ) + tymdoki->nr_dowodu",
                    "! DELETED ()"});
        w.set_order(1);
    } catch (const RuntimeError&) {
        file_error = Value(1);
    }
    if (file_error.as_num() == 0) return true;
    areas.close(n);
    remove_files(_nazwa_bazy);
    return fail();
}

int copy_headers(const std::function<bool()>& in_scope, const std::function<bool()>& predicate) {
    db::WorkArea* t = db::areas().find("tymdoki");
    db::WorkArea* n = db::areas().find("naglowek");
    if (!t || !n) return 0;
    std::vector<std::pair<int, int>> fields;  // (tymdoki, naglowek)
    for (const char* f : kCopied) fields.emplace_back(t->field_index(f), n->field_index(f));
    const int nr_rek = t->field_index("nr_rek");
    int copied = 0;
    for (; !n->eof() && in_scope(); n->skip(1)) {
        if (predicate && !predicate()) continue;
        {
            db::AreaGuard g(t->number());
            if (!db::_appe_blan()) break;  // the list keeps what was copied so far
        }
        for (const auto& [to, from] : fields)
            if (to >= 0 && from >= 0) t->put(to, n->get(from));
        t->put(nr_rek, Value(static_cast<double>(n->recno())));
        t->table().flush_record();
        ++copied;
    }
    return copied;
}

void drop_tymdoki(const std::string& _nazwa_bazy) {
    if (db::WorkArea* t = db::areas().find("tymdoki")) db::areas().close(t->number());
    if (!_nazwa_bazy.empty()) remove_files(_nazwa_bazy);
}

}  // namespace print
