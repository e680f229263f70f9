#include "platform/suite/dictionaries.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"

namespace platform::suite {

std::vector<std::string> daj_t_dokum(const Value& filter, int* position, std::string_view symbol) {
    std::vector<std::string> out;
    if (position) *position = 0;
    db::WorkArea* w = db::areas().find("dokument");
    if (!w) return out;
    Value saved;
    db::zap_obszar(saved, "dokument", 1);
    std::string key = branch_key();
    int fp = w->field_index("przeds"), fz = w->field_index("zaklad");
    int fd = w->field_index("dokument"), fn = w->field_index("nazwa_dok");
    try {
        if (fp >= 0 && fz >= 0 && fd >= 0 && w->seek(Value(key))) {
            while (!w->eof()) {
                if (w->get(fp).as_str() + w->get(fz).as_str() != key) break;
                bool pass = true;
                if (filter.is_block()) {
                    Value r = expr::eval_block(filter);
                    pass = r.is_log() && r.log();
                }
                if (pass) {
                    std::string sym = padr(w->get(fd).as_str(), 3);
                    std::string name = fn >= 0 ? rtrim(w->get(fn).as_str()) : std::string();
                    out.push_back(" " + sym + "  \xB3  " + name);
                    if (position && *position == 0 && !symbol.empty() && sym == symbol)
                        *position = static_cast<int>(out.size());
                }
                w->skip(1);
            }
        }
    } catch (...) {
        db::odtw_obszar(saved);
        throw;
    }
    db::odtw_obszar(saved);
    return out;
}

std::string jm_nazwa(const Value& unit) {
    std::string code;
    if (unit.is_num())
        code = str(unit.num(), 6, 0);
    else if (unit.is_char())
        code = padl(alltrim(unit.str()), 6);
    else
        return {};
    if (code.size() != 6) return {};
    db::WorkArea* w = db::areas().find("jm");
    if (!w) return {};
    Value saved;
    db::zap_obszar(saved, "jm", 2);
    std::string name;
    try {
        if (w->seek(Value(" " + code))) {
            int f = w->field_index("nazwa");
            if (f >= 0) name = alltrim(w->get(f).as_str());
        }
    } catch (...) {
        db::odtw_obszar(saved);
        throw;
    }
    db::odtw_obszar(saved);
    return name;
}

namespace {

const expr::Registrar reg_daj_t_dokum("DAJ_T_DOKUM", [](expr::Args& a) -> Value {
    int pos = 0;
    std::vector<std::string> v = daj_t_dokum(a[0], &pos, a[2].as_str());
    if (a.by_ref(1)) a[1] = Value(pos);
    Array arr;
    for (std::string& s : v) arr.push_back(Value(std::move(s)));
    return Value::array(std::move(arr));
});
const expr::Registrar reg_jm_nazwa("JM_NAZWA",
                                   [](expr::Args& a) -> Value { return Value(jm_nazwa(a[0])); });

}  // namespace

}  // namespace platform::suite
