// Deleting one substitute record and repairing the type marks of the branch (DEL_ZAM,
// NAPRAW_ZAM). A record's mark is 1 exactly when its mirror (the same pair seen from the
// substitute's side) exists in the branch: deleting one record of a pair turns its mirror into
// a one-sided record (mark 0), and the repair run rewrites every mark of the branch by that
// rule. Both keep to the branch through scopes, see no deleted record, and give ZAMIEN its state
// back.
#include "goods/substitutes/in_branch.h"
#include "goods/substitutes/substitutes.h"

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {
namespace {

using zam::goods_side;
using zam::InBranch;
using zam::substitute_side;

bool seek_mirror(db::WorkArea& z, const std::string& g, const std::string& s) {
    return z.seek(Value(text::_pl(suite::zaklad() + s + g)));
}

}  // namespace

bool del_zam(bool lock) {
    if (!db::areas().find("zamien")) return false;
    InBranch branch;
    db::WorkArea& z = branch.w();
    db::areas().select_area(z.number());
    const std::string g = goods_side(z), s = substitute_side(z);
    const uint32_t rec = z.recno();
    bool result = false;
    if (lock && !db::_rec_lock(rec)) return false;
    if (seek_mirror(z, g, s)) {
        if (db::semaf_t(true)) {
            if (!lock || db::_rec_lock(z.recno())) {
                result = true;
                db::put_field(z, "typ_zam", Value(0));
            }
            db::semaf_f();
        }
    } else {
        result = true;
    }
    z.go_to(rec);
    if (result) z.delete_record();
    if (lock) db::_db_unlock(0);
    return result;
}

bool napraw_zam() {
    db::WorkArea* zw = db::areas().find("zamien");
    if (!zw) return false;
    const Value row23 = tk::save_window(23, 0, 23, 79);
    {
        db::AreaGuard sel(zw->number());
        if (!db::_file_lock()) {
            tk::kom3(Value("Znaczniki typu zamiennika nie zostal`y ustawione !"), 0, 0, 3);
            return false;
        }
    }
    {
        InBranch branch;
        db::WorkArea& z = branch.w();
        db::areas().select_area(z.number());
        const double total = static_cast<double>(db::cmx_key_count(z));
        if (total > 0 && z.seek(Value(text::_pl(suite::zaklad())))) {
            tk::WindowGuard note(tk::kom4(Value("ustawianie znaczniko`w typu zamienniko`w...")));
            bool interrupted = false;
            {
                tk::ProgressBar bar;
                tk::StatlineGuard help("Esc-Przerwanie");
                double counter = 0;
                while (!z.eof() && db::field_text(z, "zaklad") == suite::zaklad()) {
                    if (tk::przerwanie()) {
                        interrupted = true;
                        break;
                    }
                    bar.step(++counter, total);
                    const std::string g = goods_side(z), s = substitute_side(z);
                    const uint32_t rec = z.recno();
                    tk::daj_wzorzec(Value(), Value("Zamiennik: " + db::field_text(z, "material")));
                    const bool mirrored = seek_mirror(z, g, s);
                    z.go_to(rec);
                    db::put_field(z, "typ_zam", Value(mirrored ? 1 : 0));
                    z.skip(1);
                }
            }
            tk::zwin(row23);
            tk::kom3(
                Value(interrupted ? "Nie wszystkie zmienniki typu zamienniko`w zostal`y ustwaione !"
                                  : "Wszystkie zmienniki typu zamienniko`w zostal`y ustwaione !"),
                0, 0, 3);
        }
    }
    db::AreaGuard sel(zw->number());
    db::_db_unlock(0);
    return true;
}

namespace {

const expr::Registrar reg_del_zam("DEL_ZAM", [](expr::Args& a) {
    return Value(del_zam(!a[0].is_log() || a[0].log()));
});
const expr::Registrar reg_napraw_zam("NAPRAW_ZAM", [](expr::Args&) { return Value(napraw_zam()); });

}  // namespace

}  // namespace goods
