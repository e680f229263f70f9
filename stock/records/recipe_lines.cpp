// The recipe lines around a document: SEEK_SKL finds the first line of a recipe in SKLADNIK,
// ZAP_DO_TYMREC records in the per-process TYM_REC the component a document item takes from
// a stock record, and SKL_REC_PRZEP copies a recipe's lines under a new number.
//
// SKLADNIK's keys are kept in the collation form (the recipe numbers are digits, which the
// collation leaves as they are), so the seek values go through _pl too.
//
// SKL_REC_PRZEP never leaves half a copy: when an append fails, the lines already copied are
// deleted again and the copy reports failure. Its callers hold the file locks of SKLADNIK and
// STAN_MAG while it runs, so the new number (the branch's greatest plus one) is theirs alone.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"

using namespace platform;

namespace stock {
namespace {

using detail::Rec;

constexpr int kSkladnikByRecipe = 1;
constexpr int kTymRecByLine = 2;

db::WorkArea& area_named(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(std::string(alias), "the table is not open");
    return *w;
}

bool of_recipe(const Rec& r, const std::string& przeds, const std::string& zaklad,
               const std::string& skl) {
    return !r.area().eof() && r.text("przeds") == przeds && r.text("zaklad") == zaklad &&
           r.text("skladniki") == skl;
}

}  // namespace

bool seek_skl(std::string_view skl) {
    if (alltrim(skl).empty()) return false;
    db::WorkArea& w = area_named("skladnik");
    detail::DeletedHidden hidden;
    db::KeepArea back(&w, db::KeepArea::kOrder);
    w.set_order(kSkladnikByRecipe);
    return w.seek(Value(text::_pl(suite::branch_key() + std::string(skl))));
}

bool zap_do_tymrec(double _ile, const Value& /*_usluga*/, double _cen_sp,
                   std::string_view _symb_vat, std::string_view _gr, bool _czy_sp_br,
                   const Value& _cena_zak, const Value& cCzyOld, uint32_t lot) {
    db::WorkArea& t = area_named("tym_rec");
    db::WorkArea& items = area_named("tymczas");
    Rec sm(stan_mag());
    Rec line(t);
    const std::string czy_old = cCzyOld.is_char() ? cCzyOld.str() : " ";
    const std::string nr_poz_gl = str(items.recno(), 5, 0);
    detail::DeletedHidden hidden;
    db::KeepArea back(&t, db::KeepArea::kOrder);
    t.set_order(kTymRecByLine);
    bool ok = true;
    const std::string key = czy_old + nr_poz_gl + text::_pl(sm.text("material")) +
                            str(sm.num("magazyn"), 3, 0) + str(sm.num("cena"), 13, 2);
    bool found = t.seek(Value(key));
    if (found && lot != 0) {
        // Of the lines of the price, the lot's own.
        const std::string mat = sm.text("material");
        const double mag = sm.num("magazyn"), cena = e_round(sm.num("cena"), 2);
        while (found && line.num("lot_recno") != lot) {
            t.skip(1);
            found = !t.eof() && line.text("czy_old") == czy_old &&
                    line.text("nr_poz_gl") == nr_poz_gl && line.text("material") == mat &&
                    line.num("magazyn") == mag && e_round(line.num("cena"), 2) == cena;
        }
    }
    if (found) {
        line.put("old_ilosc", line.get("ilosc"));
    } else {
        db::AreaGuard g(t.number());
        if (!db::_appe_blan()) {
            ok = false;
        } else {
            line.put("czy_old", Value(czy_old));
            line.put("material", sm.get("material"));
            line.put("magazyn", sm.get("magazyn"));
            line.put("cena", _cena_zak.is_num() ? _cena_zak : sm.get("cena"));
            line.put("nr_poz_gl", Value(nr_poz_gl));
            line.put("cena_sp", Value(_cen_sp));
            line.put("sp_brutto", Value(_czy_sp_br));
            line.put("vat_symbol", Value(std::string(_symb_vat)));
            line.put("grupa", Value(std::string(_gr)));
            if (lot != 0) line.put("lot_recno", Value(static_cast<double>(lot)));
        }
    }
    if (ok) {
        line.put("ilosc", Value(_ile));
        t.table().flush_record();
    }
    return ok;
}

bool skl_rec_przep(std::string& skl) {
    db::WorkArea& w = area_named("skladnik");
    Rec r(w);
    db::AreaGuard selected(w.number());
    detail::DeletedHidden hidden;
    db::KeepArea back(&w, db::KeepArea::kOrder);
    w.set_order(kSkladnikByRecipe);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string branch = text::_pl(suite::branch_key());
    const std::string source = skl;
    skl.clear();
    if (!w.seek(Value(branch))) return false;

    db::db_set_scope(w, 255, Value(branch));
    w.go_bottom();
    const int width = r.width("skladniki");
    const std::string nowy =
        padl(std::to_string(static_cast<long long>(val(r.text("skladniki"))) + 1), width);
    db::db_set_scope(w, 255, Value());

    if (!w.seek(Value(branch + text::_pl(source)))) return false;
    db::db_set_scope(w, 255, Value(branch + text::_pl(source)));
    const double total = static_cast<double>(db::cmx_key_count(w));
    db::db_set_scope(w, 255, Value());
    w.seek(Value(branch + text::_pl(source)));

    bool failed = false;
    {
        tk::WindowGuard bar(tk::initprogres());
        double done = 0;
        while (of_recipe(r, przeds, zaklad, source)) {
            const uint32_t rec = w.recno();
            const Value fields = db::read_rekord();
            if (!db::_appe_blan(false)) {
                failed = true;
                break;
            }
            db::write_rekord(fields);
            r.put("skladniki", Value(nowy));
            w.table().flush_record();
            tk::goprogres(++done, total);
            w.go_to(rec);
            w.skip(1);
        }
    }
    if (failed) {
        // Nothing of a half copy stays behind.
        for (w.seek(Value(branch + text::_pl(nowy))); of_recipe(r, przeds, zaklad, nowy);
             w.skip(1)) {
            if (!db::_rec_lock(w.recno())) continue;
            w.delete_record();
            w.table().flush_record();
        }
        return false;
    }
    skl = nowy;
    return true;
}

}  // namespace stock
