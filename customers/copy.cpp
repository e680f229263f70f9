// The copy of customers from another enterprise (_PRZEDS): the customers of the register's kind
// in the enterprise PRZEDS stands on become new customers of the current enterprise, each with
// a new code, in the source's short-name order. The source is only read; the current
// enterprise's customer table is locked as a whole from before its highest code is read until
// the last copy is written, so the new codes cannot collide with codes taken elsewhere.
#include "customers/customers.h"
#include "customers/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace customers {

using namespace platform;

int _przeds() {
    const auto leave = [](int result) {
        if (db::WorkArea* p = db::areas().find("przeds")) db::areas().select_area(p->number());
        return result;
    };
    db::WorkArea* przeds = db::areas().find("przeds");
    if (!przeds || przeds->eof()) return leave(1);
    const std::string source = db::field_text(*przeds, "przeds");
    const std::string source_name = alltrim(db::field_text(*przeds, "nazwa"));
    const std::string current = suite::przeds();
    if (source == current) {
        tk::kom3(Value("Wybrano to samo przedsie`biorstwo !"), 0, 0, 3);
        return leave(1);
    }
    if (!tk::decyzja(
            false, Value("Czy akceptujesz wybo`r ?"), 0, 0,
            Value::array({Value("Wybrano przedsie`biorstwo o nazwie:"), Value(source_name)})))
        return leave(1);
    if (!db::_open_local(fs::map_path(suite::przeds_path(source)), "KONTRAHE", "K_ZRODLO", "S"))
        return leave(1);
    db::WorkArea& src = *db::areas().find("K_ZRODLO");
    const std::string kind = ktora_grupa();
    const std::string prefix = text::_pl(source + kind);
    src.set_order(5);
    db::db_set_scope(src, 255, Value(prefix));
    const double count = static_cast<double>(db::cmx_key_count(src));
    db::db_set_scope(src, 255, Value());
    if (count <= (kind == "2" ? 0 : 1)) {
        tk::kom3(
            Value::array({Value("W przedsie`biorstwie"), Value(source_name),
                          Value("brak kontrahento`w " +
                                detail::kind_word(kind, "!", "stal`ych ! ", "jednokrotnych !"))}),
            0, 0, 3);
        db::_close_local("K_ZRODLO");
        return leave(1);
    }
    db::WorkArea& dst = detail::kontrahe();
    db::areas().select_area(dst.number());
    if (!db::_file_lock()) {
        db::_close_local("K_ZRODLO");
        return leave(1);
    }
    {
        Value note =
            tk::kom4(Value("kopiowanie kontrahento`w " +
                           detail::kind_word(kind, "...", "stal`ych ...", "jednokrotnych ...")));
        tk::ProgressBar bar;
        tk::StatlineGuard help("Esc-Przerwanie");
        db::KeepArea keep(&dst, db::KeepArea::kOrder);
        dst.set_order(1);
        long long last = 0;
        if (dst.seek(Value(current), true, true) && !dst.eof() &&
            db::field_text(dst, "przeds") == current)
            last = static_cast<long long>(val(db::field_text(dst, "kontrahent")));
        double progress = 0;
        src.seek(Value(prefix), true);
        while (!src.eof() && db::field_text(src, "przeds") == source &&
               detail::of_kind(src, kind) && !tk::przerwanie()) {
            if (val(db::field_text(src, "kontrahent")) != 0) {
                db::areas().select_area(src.number());
                const Value rec = db::read_rekord();
                db::areas().select_area(dst.number());
                if (db::_appe_blan(false)) {
                    db::write_rekord(rec);
                    ++last;
                    db::put_field(dst, "kontrahent", Value(padl(std::to_string(last), 6)));
                    db::put_field(dst, "przeds", Value(current));
                    db::put_field(dst, "imp_status", Value(db::get_import(true)));
                    db::put_field(dst, "kontr_cent",
                                  Value(space(db::field_width(dst, "kontr_cent"))));
                    db::put_field(dst, "stat_kwar", Value(""));
                }
            }
            src.skip(1);
            tk::goprogres(++progress, count);
        }
        db::areas().select_area(dst.number());
        db::_db_unlock(0);
        db::flush_all();
        tk::zwin(note);
    }
    db::_close_local("K_ZRODLO");
    if (memvar::num("p_query") > 2)
        tk::kom3(Value("Kontrahenci " + detail::kind_word(kind, "", "stali ", "jednokrotni ") +
                       "zostali skopiowani !"),
                 0, 0, 3);
    return leave(0);
}

namespace {

const expr::Registrar reg_przeds("_PRZEDS", [](expr::Args&) -> Value { return Value(_przeds()); });

}  // namespace

}  // namespace customers
