// PLU numbers of goods cards: the next number after the highest in use (LAST_PLU), the lowest
// number not in use (NIEWYK_PLU), the choice between the two (DAJNEWPLU), the uniqueness checks
// of a PLU number or fiscal name (OK_FISK, UNIKALNE) and the test for a Posnet Revo register.
//
// Numbers run in two ranges when sp_pluopak > 0: goods at or below sp_pluopak (from sp_plu0
// when it is set), packaging ("o") above it. PLU numbers and fiscal names are unique per
// warehouse when p_unik_plu holds, else across the branch: the warehouse part of the keys of
// orders 7 and 8 is the warehouse or three blanks. Nothing here writes STAN_MAG; every routine
// puts STAN_MAG's order and record back.
#include <cmath>

#include "catalog/card/card.h"
#include "catalog/card/card_internal.h"
#include "catalog/catalog.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {
namespace {

using namespace card_detail;

// The goods type letter given, or the current card's.
std::string group_of(const Value& cgrupa) {
    return cgrupa.is_char() ? cgrupa.str() : ftext(stock::stan_mag(), "grupa");
}

double plu_value(db::WorkArea& w) {
    return val(alltrim(ftext(w, "plu")));
}

// Keeps STAN_MAG's selection, order and record for the time of a routine and selects it with
// the order given.
struct OnOrder {
    db::WorkArea& w;
    db::KeepArea keep;
    DeletedHidden hidden;
    OnOrder(int order) : w(stock::stan_mag()), keep(&w, db::KeepArea::kAll) {
        db::areas().select_area(w.number());
        w.set_order(order);
    }
};

// The proposal of LAST_PLU's first rule: sp_plu0 when the highest number is below it, else
// the highest plus one.
double after(double v) {
    const double plu0 = memvar::num("sp_plu0");
    return plu0 > 0 && v < plu0 ? plu0 : v + 1;
}

// Whether the card found is a conflict for a value being checked.
bool other_card(db::WorkArea& w, uint32_t rekord, bool czy_edycja, bool value_empty) {
    if (czy_edycja) return w.recno() != rekord;
    return !value_empty;
}

}  // namespace

double last_plu(double& nplu, int nMag, const Value& cgrupa) {
    const std::string grupa = group_of(cgrupa);
    const double opak = memvar::num("sp_pluopak");
    double result = 0;
    {
        OnOrder on(kOrderPlu);
        db::WorkArea& w = on.w;
        // The last key of the prefix; without unique PLUs the prefix has no warehouse part, so
        // the last key of the whole branch is found.
        const std::string last_prefix = memvar::log("p_unik_plu")
                                            ? fiscal_prefix(nMag)
                                            : text::_pl(suite::branch_key() + std::string("11"));
        auto last_value = [&] {
            return w.seek(Value(last_prefix), false, true) ? plu_value(w) : 0;
        };
        if (opak == 0) {
            result = after(last_value());
        } else if (grupa == "o") {
            const double v = last_value();
            result = v > opak ? v + 1 : opak + 1;
        } else {
            // The highest goods number: the card just below the packaging range.
            const std::string prefix = fiscal_prefix(nMag);
            w.seek(Value(prefix + plu_text(opak + 1)), true);
            w.skip(-1);
            // Only a card of the same prefix counts; another warehouse's or branch's does not.
            const bool same =
                !w.bof() && !w.eof() &&
                left(text::_pl(ftext(w, "przeds") + ftext(w, "zaklad") + ftext(w, "filt") +
                               fiscal_wh_part(static_cast<int>(fnum(w, "magazyn")))),
                     static_cast<int>(prefix.size())) == prefix;
            const double v = same ? plu_value(w) : 0;
            // The goods range ends at sp_pluopak: held, it is exhausted.
            if (v < opak) {
                result = after(v);
            } else {
                result = 0;
                tk::kom3(Value("Przekroczony zakres PLU dla towaru: (" + alltrim(str(opak, 20, 0)) +
                               ")"),
                         0, 0, 0);
            }
        }
    }
    nplu = result;
    return result;
}

double niewyk_plu(double& nplu, int nMag, const Value& cgrupa) {
    const std::string grupa = group_of(cgrupa);
    const double opak = memvar::num("sp_pluopak");
    const double plu0 = memvar::num("sp_plu0");
    tk::WindowGuard note(tk::kom4(Value("szukanie niewykorzystanych PLU...")));
    double n = 0;
    double bottom = std::pow(10.0, stan_mag_width("plu")) - 1;
    if (opak > 0 && grupa == "o") {
        n = opak;
    } else {
        n = plu0 > 1 ? plu0 - 1 : 0;
        if (opak > 0) bottom = opak;
    }
    {
        OnOrder on(kOrderPlu);
        const std::string prefix = fiscal_prefix(nMag);
        for (;;) {
            ++n;
            if (n > bottom || !on.w.seek(Value(prefix + plu_text(n)))) break;
        }
    }
    nplu = n;
    return n;
}

bool dajnewplu(double& nplu, int nMag, const Value& wyswietlic, const Value& cgrupa) {
    if (nplu == 0) {
        db::AreaGuard sel(stock::stan_mag().number());
        if (memvar::num("sp_podpplu") == 1)
            niewyk_plu(nplu, nMag, cgrupa);
        else
            last_plu(nplu, nMag, cgrupa);
    }
    if (wyswietlic.is_log() && wyswietlic.log()) {
        const int w = stan_mag_width("plu");
        term::put_text(
            def_rows() - 6, 9,
            transform(Value(nplu), "     " + std::string(static_cast<size_t>(w - 5), '9')),
            term::pair_attr(38, 5));
    }
    return true;
}

bool ok_fisk(bool czy_plu, uint32_t rekord, bool czy_edycja, bool byly_fiski, int nMag,
             const Value& wartosc) {
    const bool field_form = !wartosc.is_num() && !wartosc.is_char();
    Value v = field_form ? active_value() : wartosc;
    std::string key, message;
    bool empty_value = false;
    if (czy_plu) {
        const double n = v.as_num();
        empty_value = n == 0;
        key = fiscal_prefix(nMag) + plu_text(n);
        message = "Podany numer PLU jux` istnieje !";
    } else {
        std::string name = v.as_str();
        if (alltrim(name).empty()) return true;
        db::WorkArea* urz = db::areas().find("fisk_urz");
        if (urz && !urz->eof() && left(ftext(*urz, "kodslo"), 3) == "  1") {
            name = padr(alltrim(fiscal::cutchrcsf(rtrim(name))), stan_mag_width("nazwa_fis"));
            v = Value(name);
        }
        key = fiscal_prefix(nMag) + text::_pl(name);
        message = "Podana nazwa fiskalna jux` istnieje !";
    }
    if (field_form) {
        if (tk::GetPtr g = tk::getactive()) {
            g->var_put(v);
            g->update_buffer();
        }
    }
    bool conflict = false;
    {
        OnOrder on(czy_plu ? kOrderPlu : kOrderFiscalName);
        if ((!czy_plu || byly_fiski || !empty_value) && on.w.seek(Value(key)))
            conflict = other_card(on.w, rekord, czy_edycja, empty_value);
    }
    if (conflict) {
        tk::kom3(Value(message), 0, 0, 0);
        return false;
    }
    return true;
}

bool unikalne(double nplu, const Value& cnazwa, uint32_t rekord, bool czy_edycja, bool byly_fiski,
              int nMag) {
    std::vector<Value> lines;
    lines.reserve(2);
    {
        OnOrder on(kOrderPlu);
        if ((byly_fiski || nplu != 0) && on.w.seek(Value(fiscal_prefix(nMag) + plu_text(nplu))) &&
            (!czy_edycja || on.w.recno() != rekord))
            lines.push_back(Value("Podany numer PLU jux` istnieje !"));
        if (cnazwa.is_char()) {
            on.w.set_order(kOrderFiscalName);
            if (on.w.seek(Value(fiscal_prefix(nMag) + text::_pl(cnazwa.str()))) &&
                (!czy_edycja || on.w.recno() != rekord) && !alltrim(cnazwa.str()).empty())
                lines.push_back(Value("Podana nazwa fiskalna jux` istnieje !"));
        }
    }
    if (lines.empty()) return true;
    tk::kom3(Value::array(std::move(lines)), 0, 0, 0);
    return false;
}

bool jest_prevo() {
    const int selected = db::areas().current_area();
    const bool was_open = db::_test_open("FISK_URZ");
    if (!was_open && !db::_open_set("FISK_URZ", "S")) return false;
    bool answer = false;
    {
        db::WorkArea& u = area("fisk_urz");
        db::KeepArea keep(&u, db::KeepArea::kAll);
        u.set_order(2);
        const std::string prefix = suite::branch_key() + "  2  7";
        for (bool f = u.seek(Value(prefix)); f && !u.eof(); u.skip(1)) {
            if (left(ftext(u, "przeds") + ftext(u, "zaklad") + ftext(u, "kodslo"),
                     static_cast<int>(prefix.size())) != prefix)
                break;
            const std::string model = upper_ascii(alltrim(ftext(u, "eprom")));
            if (!model.empty() && contains(model, "REVOX")) {
                answer = true;
                break;
            }
        }
    }
    if (!was_open) db::_close_only("FISK_URZ");
    db::areas().select_area(selected);
    return answer;
}

namespace {

double num_arg(expr::Args& a, size_t i) {
    return a.size() > i ? a[i].as_num() : 0;
}
Value arg(expr::Args& a, size_t i) {
    return a.size() > i ? a[i] : Value();
}

const expr::Registrar reg_last_plu("LAST_PLU", [](expr::Args& a) {
    double n = num_arg(a, 0);
    last_plu(n, static_cast<int>(num_arg(a, 1)), arg(a, 2));
    if (a.size() > 0) a[0] = Value(n);
    return Value(n);
});
const expr::Registrar reg_ok_fisk("OK_FISK", [](expr::Args& a) {
    return Value(ok_fisk(arg(a, 0).as_log(), static_cast<uint32_t>(num_arg(a, 1)),
                         arg(a, 2).as_log(), arg(a, 3).as_log(), static_cast<int>(num_arg(a, 4)),
                         arg(a, 5)));
});
const expr::Registrar reg_jest_prevo("JEST_PREVO", [](expr::Args&) { return Value(jest_prevo()); });

}  // namespace

}  // namespace goods
