// What the suite's other programs and the statement's run do to a document's settlement, for the
// tests of the editors that post it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/posting/posting.h"

namespace zel_test {

// Declares in `scope` the choices of the statement's run over March 2024 for the one document
// `odnosnik` of `kind` (all parties, no currency) and finds the kind's statement in `dokument`:
// false when the kind has none.
inline bool choose_statement_run(platform::memvar::PrivateScope& scope,
                                 platform::db::WorkArea& dokument, const std::string& kind,
                                 const std::string& odnosnik) {
    using platform::Value;
    for (auto [name, v] : {std::pair<const char*, Value>{"tekst_1", Value("M")},
                           {"okres", Value("202403")},
                           {"_data_dok", Value(platform::make_date(2024, 3, 1))},
                           {"_data_od", Value(platform::make_date(2024, 3, 1))},
                           {"_data_do", Value(platform::make_date(2024, 3, 31))},
                           {"_dokument", Value(kind)},
                           {"tekst_3", Value("Wybo`r numeru dokumentu")},
                           {"tekst_4", Value("Wszyscy")},
                           {"_kontrahent", Value("     0")},
                           {"_odnosnik", Value(odnosnik)},
                           {"_waluta", Value("")},
                           {"jest_waluta", Value(false)}})
        scope.declare(name, v);
    dokument.set_order(1);
    return dokument.seek(Value("00011" + kind));
}

// Another program of the suite pays `kwota` on 20 March 2024 on the entry at the current record
// of `rozrach`, its payment (the last record of `platnosc`) naming no document; the selected
// area given back. False when the payment or its lock was refused.
inline bool pay_entry_naming_no_document(platform::db::WorkArea& rozrach,
                                         platform::db::WorkArea& platnosc, double kwota) {
    namespace db = platform::db;
    platform::suite::Payment p;
    p.oper_kier = db::field_text(rozrach, "oper_kier");
    p.dokument = db::field_text(rozrach, "dokument");
    p.nr_dowodu = db::field_text(rozrach, "nr_dowodu");
    p.kontrahent = db::field_text(rozrach, "kontrahent");
    p.kwota = kwota;
    p.data_dok = platform::make_date(2024, 3, 20);
    if (!platform::suite::zaplac(p)) return false;
    const int selected = db::areas().current_area();
    db::areas().select_area(platnosc.number());
    if (!db::_file_lock()) return false;
    platnosc.go_to(platnosc.table().record_count());
    db::put_field(platnosc, "vat_odn", platform::Value(std::string(6, ' ')));
    platnosc.table().flush_record();
    db::_db_unlock(0);
    db::areas().select_area(selected);
    return true;
}

// Another program of the suite rewrites the kept shares of the documents' settlements: ROZR_DOK
// opened for the while and locked whole, `change` given its area standing at each live record in
// turn, the record written when it says it changed it; the table closed again. False when the
// table, its lock or its closing was refused.
template <class Change>
bool rewrite_kept_shares(Change&& change) {
    namespace db = platform::db;
    if (!db::_open_set("ROZR_DOK", "S")) return false;
    db::WorkArea& d = *db::areas().find("rozr_dok");
    db::areas().select_area(d.number());
    if (!db::_file_lock()) return false;
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        if (d.table().deleted()) continue;
        if (change(d)) d.table().flush_record();
    }
    db::_db_unlock(0);
    return db::_close_set("ROZR_DOK");
}

}  // namespace zel_test
