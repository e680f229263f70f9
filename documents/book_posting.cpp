#include "documents/book_posting.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "documents/kinds_common.h"
#include "documents/posting_undo.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {
namespace {

// The amount to post, in grosz: a sum of amounts that cancel out is 0 whatever the binary
// remainder of the addition.
double total_of(const Value& wart) {
    if (!wart.is_array()) return e_round(wart.as_num(), 2);
    double t = 0;
    for (const Value& v : wart.arr()) t += v.as_num();
    return e_round(t, 2);
}

std::string picture_or_default() {
    const Value* p = memvar::find("pt_wart_s");
    return p && p->is_char() ? p->str() : std::string("999 999 999.99");
}

Value date_or(const Value& given, const char* var) {
    if (given.is_date()) return given;
    const Value* v = memvar::find(var);
    return v ? *v : Value(Date{});
}

}  // namespace

double ksieguj_local(expr::Args& a) {
    db::WorkArea* w = db::areas().find("ksiega");
    if (!w) return 0;
    const Value data = a[0].is_date() ? a[0] : Value(Date{});
    std::vector<std::pair<double, double>> lines;  // column, amount
    if (a[6].is_array() && a[7].is_array()) {
        const Array &k = a[6].arr(), &v = a[7].arr();
        for (size_t i = 0; i < k.size() && i < v.size(); ++i)
            if (v[i].as_num() != 0) lines.emplace_back(k[i].as_num(), v[i].as_num());
    } else if (a[7].as_num() != 0) {
        lines.emplace_back(a[6].as_num(), a[7].as_num());
    }
    if (lines.empty()) return 0;
    int y = 0, m = 0, d = 0;
    if (data.is_date()) split_date(data.date(), y, m, d);
    const std::string rok = str(y, 4);
    const int saved_area = db::areas().current_area();
    db::areas().select_area(w->number());
    w->set_order(1);
    if (!db::_file_lock()) {
        db::areas().select_area(saved_area);
        return 0;
    }
    PostingUndo undo;
    double lp = 0;
    uint32_t first = 0;
    try {
        const std::string prefix = suite::branch_key() + rok;
        lp = w->seek(Value(prefix), false, true) ? db::record_field(*w, "lp").as_num() + 1 : 1;
        std::string odn = memvar::text("_odnosnik");
        for (const auto& [kol, kwota] : lines) {
            if (!w->append_blank(false)) throw std::runtime_error("KSIEGA: append refused");
            undo.appended(*w);
            if (!first) first = w->recno();
            db::put_field(*w, "przeds", Value(suite::przeds()));
            db::put_field(*w, "zaklad", Value(suite::zaklad()));
            db::put_field(*w, "rok", Value(rok));
            db::put_field(*w, "lp", Value(lp, 7, 0));
            db::put_field(*w, "data", data);
            db::put_field(*w, "odnosnik", Value(odn));
            db::put_field(*w, "nr_dowodu", a[2].is_char() ? a[2] : Value(""));
            db::put_field(*w, "kontrahent", a[3].is_char() ? a[3] : Value(""));
            db::put_field(*w, "opis", a[4].is_char() ? a[4] : Value(""));
            db::put_field(*w, "kolumna", Value(kol, 2, 0));
            db::put_field(*w, "kwota", Value(kwota, 15, 2));
            w->table().flush_record();
            posting_point("book:record");
        }
        undo.commit();
    } catch (const std::exception& e) {
        try {
            undo.rollback();
        } catch (...) {
        }
        db::_db_unlock(0);
        db::areas().select_area(saved_area);
        tk::kom3(Value::array(
                     {Value("Dokument nie zostal` zaksie`gowany !"), Value(std::string(e.what()))}),
                 0, 0, 3);
        return 0;
    }
    db::_db_unlock(0);
    w->go_to(first);
    db::areas().select_area(saved_area);
    return lp;
}

bool run_ksieguj(const BookPosting& p) {
    const int saved_area = db::areas().current_area();
    const double total = total_of(p.wart);
    bool result = false;
    if (total != 0) {
        Value opis(""), szcz("");
        {
            expr::Args a;
            a.push_ref(opis);
            a.push_ref(szcz);
            call_or("DAJ_ZD_GOSP", a, [](expr::Args&) { return Value(true); });
        }
        expr::Args k;
        for (const Value& v : {p.data, p.dok, p.nr_dowodu, p.kontrahent, opis, szcz, p.kol, p.wart,
                               Value(0), Value(0), p.uwagi, Value(), Value(), p.id_kurs,
                               p.kurs_walut, Value(), Value(), Value(), p.nr_ksef})
            k.push(v);
        Value r = call_or("KSIEGUJ", k, [](expr::Args& a) { return Value(ksieguj_local(a)); });
        if (r.as_num() > 0) {
            result = true;
            db::WorkArea* w = db::areas().find("ksiega");
            const double lp = w ? db::record_field(*w, "lp").as_num() : 0;
            Array lines = {Value("Zaksie`gowano dokument \"" + p.dok.as_str() + "  " +
                                 p.nr_dowodu.as_str() + "\""),
                           Value("Kwota: WARTOS`C`             " +
                                 transform(Value(total, 15, 2), picture_or_default())),
                           Value("Pozycja ksie`gi: " + alltrim(str(lp, 10, 0)))};
            tk::kom3(Value::array(std::move(lines)), 0, 0, 5);
        }
    } else {
        tk::kom3(Value("Kwota do zaksie`gowania ro`wna 0. Nie dokonano ksie`gowania !"), 0, 0, 3);
    }
    db::areas().select_area(saved_area);
    return result;
}

Value data_ksieg(const Value& gdzie, const Value& d_dok, const Value& d_obow, const Value& d_sprz) {
    const bool fk = gdzie.is_char() && gdzie.str() == "fk";
    const double setting = memvar::num(fk ? "sp_dat_s_f" : "sp_dat_s_k", 1);
    std::string kier, mag, vat;
    if (db::WorkArea* w = db::areas().find("dokument")) {
        kier = db::record_field(*w, "oper_kier").as_str();
        mag = db::record_field(*w, "magazyn").as_str();
        vat = db::record_field(*w, "vat").as_str();
    }
    if (setting == 1 || kier != "s" || mag != "3" || vat != "0") return date_or(d_dok, "_data_dok");
    if (setting == 3) return date_or(d_sprz, "_data_wpl");
    if (setting == 2) return date_or(d_obow, "_data_obow");
    return date_or(d_dok, "_data_dok");
}

namespace {

const expr::Registrar reg_run_ksieguj("RUN_KSIEGUJ", [](expr::Args& a) -> Value {
    BookPosting p{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]};
    return Value(run_ksieguj(p));
});

const expr::Registrar reg_data_ksieg("DATA_KSIEG", [](expr::Args& a) -> Value {
    return data_ksieg(a[0], a[1], a[2], a[3]);
});

}  // namespace

}  // namespace documents
