// The error log of a serial documents run: entries appended to the run's work table baz_bledy
// (fields taken by name where the table has them) and the error indicator blad_ok.
#include "sales/serial_errors.h"

#include <string>

#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

bool add_blad(std::string_view zadanie, std::string_view miejsce, std::string_view opis,
              const Value& numer, bool dok_ok) {
    if (mv::find("blad_ok") && mv::num("blad_ok") < 1) mv::assign("blad_ok", Value(1));
    db::WorkArea* w = db::areas().find("baz_bledy");
    if (!w) return false;
    db::AreaGuard g(w->number());
    if (!w->append_blank()) return false;
    auto put = [&](std::string_view field, const Value& v) {
        if (db::has_field(*w, field) && !v.is_nil()) db::put_field(*w, field, v);
    };
    put("zadanie", Value(std::string(zadanie)));
    put("miejsce", Value(std::string(miejsce)));
    put("opis", Value(std::string(opis)));
    put("numer", numer);
    put("dok_ok", Value(dok_ok));
    w->table().flush_record();
    return true;
}

}  // namespace sales
