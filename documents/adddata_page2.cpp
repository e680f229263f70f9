// DANE_DOD2: the continued page of the additional document data.
#include <string>
#include <vector>

#include "documents/adddata_window.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {
namespace {

enum class Line { Sale, Payment, Ack, Mp, Special };

bool flag_at(const Value& stat, int pos) {
    return val(substr(stat.as_str(), pos, 1)) == 1;
}

}  // namespace

bool dane_dod2(Value& dsprz, Value& dzpl, Value& dpotw, Value& stat_dok, bool lCzySprz,
               bool lCzyDataSp) {
    Value sprz = dsprz.is_date() ? dsprz : Value(Date{});
    Value zpl = dzpl.is_date() ? dzpl : Value(Date{});
    Value potw = dpotw.is_date() ? dpotw : Value(Date{});
    bool advance = flag_at(stat_dok, 1), correction = flag_at(stat_dok, 2);
    Value mp(flag_at(stat_dok, 3)), special(flag_at(stat_dok, 4));
    const bool gray = memvar::log("sp_cspgray");

    std::vector<Line> lines;
    bool special_layout = false;
    if (!lCzySprz) {
        lCzyDataSp = true;
        const Value* op = memvar::find("operacja");
        correction = op && op->is_char() && contains(op->str(), "5a_5b_5c");
        special_layout = memvar::log("sp_dodspec");
        if (special_layout) lines = {Line::Special, Line::Mp};
        if (!advance) lines.push_back(Line::Sale);
        lines.push_back(Line::Payment);
        if (!special_layout) {
            lines.push_back(Line::Mp);
            lines.push_back(Line::Special);
        }
    } else {
        correction = memvar::num("_faktura") >= 11;
        if (lCzyDataSp) {
            advance = memvar::log("f_zalicz");
            if (advance) lCzyDataSp = false;
        }
        if (lCzyDataSp) lines.push_back(Line::Sale);
        lines.push_back(Line::Payment);
        if (correction) lines.push_back(Line::Ack);
    }
    const int window_lines = lCzySprz ? static_cast<int>(lines.size()) : 4;
    tk::WindowGuard window(
        tk::_rozwin(-2, 8, 10, 10 + window_lines, 69, "Dane dodatkowe (cd.)", Value(38)));
    const std::string bold = term::k_bold(Value(0), Value(38));
    const std::string normal = term::k_set_kolor(0, Value(38), 5);

    Value lens = Value::array();
    std::vector<int> value_col(lines.size());
    auto label_of = [](Line l) {
        switch (l) {
            case Line::Sale:
                return "Data sprzedax`y:";
            case Line::Payment:
                return "Data zapl`aty:";
            case Line::Ack:
                return "Data potwierdzenia korekty:";
            case Line::Mp:
                return "Czy dokument od MP:";
            case Line::Special:
                return "Czy dokument jest faktura` specjalna`?:";
        }
        return "";
    };
    for (size_t k = 0; k < lines.size(); ++k) {
        term::devpos(9 + static_cast<int>(k), 15);
        term::devout(tk::_len(label_of(lines[k]), static_cast<int>(k) + 1, lens));
        value_col[k] = 15 + static_cast<int>(lens.at(k + 1).as_num());
    }
    auto value_of = [&](Line l) -> Value& {
        switch (l) {
            case Line::Sale:
                return sprz;
            case Line::Payment:
                return zpl;
            case Line::Ack:
                return potw;
            case Line::Mp:
                return mp;
            case Line::Special:
                return special;
        }
        return sprz;
    };
    auto is_date_line = [](Line l) {
        return l == Line::Sale || l == Line::Payment || l == Line::Ack;
    };
    // Which lines the cursor stops on.
    auto editable = [&]() {
        std::vector<size_t> e;
        for (size_t k = 0; k < lines.size(); ++k) {
            const Line l = lines[k];
            if (special_layout) {
                if (l == Line::Special || l == Line::Mp)
                    e.push_back(k);
                else if (special.log() && (l == Line::Payment || (l == Line::Sale && !gray)))
                    e.push_back(k);
            } else if (!(l == Line::Sale && gray)) {
                e.push_back(k);
            }
        }
        return e;
    };
    auto draw_dates = [&]() {
        for (size_t k = 0; k < lines.size(); ++k) {
            if (!is_date_line(lines[k])) continue;
            bool shown_only = special_layout ? !special.log() || (lines[k] == Line::Sale && gray)
                                             : lines[k] == Line::Sale;
            term::devpos(9 + static_cast<int>(k), value_col[k]);
            term::devout(dtoc(value_of(lines[k]).date()), shown_only ? bold : normal);
        }
    };
    draw_dates();
    std::vector<size_t> fields = editable();
    int opcja = 1;
    if (!fields.empty()) {
        for (;;) {
            const size_t k = fields[static_cast<size_t>(opcja - 1)];
            const Line l = lines[k];
            const int row = 9 + static_cast<int>(k);
            const bool shown_only = tk::pikedycja();
            if (is_date_line(l)) {
                tk::read_par(row, value_col[k], value_of(l));
            } else {
                const bool before = special.log();
                tk::wybor_op(row, value_col[k], value_of(l));
                if (l == Line::Special && special.log() != before && special_layout &&
                    !tk::pikedycja()) {
                    tk::pikedycja(true);
                    fields = editable();
                    draw_dates();
                    if (opcja > static_cast<int>(fields.size())) opcja = 1;
                }
            }
            // Enter on the last field accepts the page, as Ctrl+W does, instead of going round.
            if (!shown_only && opcja == static_cast<int>(fields.size()) &&
                term::lastkey() == term::K_ENTER)
                break;
            if (tk::inc_opcje(opcja, static_cast<int>(fields.size()), 3)) break;
        }
    }
    dsprz = sprz;
    dzpl = zpl;
    dpotw = potw;
    std::string s;
    for (bool f : {advance, correction, mp.as_log(), special.as_log()}) s += f ? "1" : " ";
    stat_dok = Value(s);
    return true;
}

namespace {

const expr::Registrar reg_dane_dod2("DANE_DOD2", [](expr::Args& a) -> Value {
    return Value(dane_dod2(a[0], a[1], a[2], a[3], a[4].as_log(true), a[5].as_log(true)));
});

}  // namespace

}  // namespace documents
