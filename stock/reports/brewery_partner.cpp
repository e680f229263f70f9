// The brewery partner's variant of the monthly turnover report: the selection state of the run,
// the exchange's settings and stored customer selection taken through the hooks of the exchange
// (stock/hooks.h), and the test of the selection against the customer of a document item.
#include "stock/reports/brewery_partner.h"

#include <utility>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/customers/customers.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/selection.h"
#include "stock/hooks.h"

namespace stock::brewery {

namespace {

namespace memvar = platform::memvar;
namespace tk = platform::tk;
using platform::Value;

// Prepares a stored customer selection once per run, then tests customers against it without
// disturbing the variables of whoever asks. prepare_partner_run declares the names below in the
// caller's scope, compiles the selection text into a block and keeps the state it needs under
// underscore names. wyk_sel_knt lays those copies over the plain names, evaluates the block and
// puts the former values back. It therefore relies on a preparation that returned true with a
// non-empty selection, and on that scope still being alive.
const char* const kState[] = {
    "tryb_3",    "czy_polskie", "g_tab_ozn",  "g_T_Glob", "g_t_sel", "r_ktora_ko", "r_selekcji",
    "r_zakr_od", "r_zakr_do",   "r_sensetiv", "r_trail",  "r_graf",  "r_pom1",     "r_pom6",
    "r_pom2",    "r_pom3",      "r_pom4",     "r_pom41",  "r_pom42", "r_pom43",    "r_pom44",
    "r_pom45",   "r_pom46",     "r_pom47",    "r_pom48",  "r_pom5",  "r_opis"};

// The initial value of a state variable.
}  // namespace

Value state_initial(const std::string& n) {
    if (n == "czy_polskie" || n == "r_trail" || n == "r_graf") return Value(false);
    if (n == "r_sensetiv") return Value(true);
    if (n == "r_ktora_ko") return Value(1);
    if (n == "g_tab_ozn" || n == "g_T_Glob") return Value::array();
    if (n == "g_t_sel") {
        Value t = Value::array();
        // Builds six rows, each a separate array of eight elements.
        for (int r = 0; r < 6; ++r) t.arr().push_back(Value::array(8));
        return t;
    }
    // The length test separates "r_pom41" to "r_pom48" (seven characters, starting as NIL) from
    // "r_pom4" itself, which has six and falls through to the empty string.
    if (n == "tryb_3" || (n.size() == 7 && n.rfind("r_pom4", 0) == 0)) return Value();
    return Value("");
}

const std::vector<std::string>& selection_state() {
    static const std::vector<std::string> names(std::begin(kState), std::end(kState));
    return names;
}

bool prepare_partner_run(memvar::PrivateScope& scope, Value& br_selekcji) {
    if (!above::kp_ini(nullptr, nullptr)) return false;
    for (const std::string& n : selection_state()) scope.declare(n, state_initial(n));
    std::string text = memvar::text("r_selekcji");
    const bool sel = above::sel_kontr(text);
    if (sel) memvar::assign("r_selekcji", Value(text));
    auto release_plain = [] {
        for (const std::string& n : selection_state()) memvar::assign(n, Value());
    };
    // The limit is inclusive: 254 bytes pass, 255 stop the run.
    if (sel && text.size() > 254) {
        tk::kom3(Value::array({Value("Kontrahenci - ilos`c` znako`w w selekcji przekroczyl`a 254."),
                               Value("Raportowanie sprzedax`y zostanie przerwane!")}),
                 0, 0, 4);
        return false;
    }
    // No stored selection is not a failure: the run goes on with an empty block, and no underscore
    // copies are made.
    if (!sel || text.empty()) {
        br_selekcji = Value("");
        release_plain();
        return true;
    }
    // Must come after r_selekcji is assigned and before release_plain, which sets the plain names
    // to NIL.
    for (const std::string& n : selection_state()) scope.declare("_" + n, memvar::value(n));
    try {
        br_selekcji = tk::selection_block(text);
    } catch (const std::exception&) {
        tk::kom3(Value::array({Value("Zapamie`tana selekcja kontrahento`w jest uszkodzona."),
                               Value("Raportowanie sprzedax`y zostanie przerwane!")}),
                 0, 0, 4);
        return false;
    }
    Value pola, typy, naglowki;
    platform::suite::customers::przygkontr("", pola, typy, naglowki);
    memvar::assign("knt_pola", pola);
    memvar::assign("knt_typy", typy);
    tk::g_t_sel();
    // Copied again because tk::g_t_sel() runs after the loop that made the first copy.
    memvar::assign("_g_t_sel", memvar::value("g_t_sel"));
    release_plain();
    return true;
}

bool wyk_sel_knt(const Value& br_selekcji) {
    // Every variable touched, with its value on entry ("typ" judges the customer columns).
    std::vector<std::string> touched = selection_state();
    touched.emplace_back("pola");
    touched.emplace_back("typ");
    std::vector<std::pair<bool, Value>> saved;
    for (const std::string& n : touched) {
        // The flag tells a variable that does not exist from one that exists and holds NIL; only
        // the former is declared here, and only the latter is assigned back.
        const Value* v = memvar::find(n);
        saved.emplace_back(v != nullptr, v ? *v : Value());
    }
    memvar::PrivateScope scope;  // for the names no routine of the run has declared
    for (size_t i = 0; i < touched.size(); ++i)
        if (!saved[i].first) scope.declare(touched[i]);
    // Declared after the scope, so it is destroyed first; as a destructor it also runs when the
    // evaluation throws.
    struct Restore {
        const std::vector<std::string>& names;
        const std::vector<std::pair<bool, Value>>& values;
        ~Restore() {
            for (size_t i = 0; i < names.size(); ++i)
                if (values[i].first) memvar::assign(names[i], values[i].second);
        }
    } restore{touched, saved};
    for (const std::string& n : selection_state()) memvar::assign(n, memvar::value("_" + n));
    memvar::assign("pola", memvar::value("knt_pola"));
    memvar::assign("typ", memvar::value("knt_typy"));
    // The result is computed before restore puts the old values back, so the block still sees the
    // copies.
    return tk::wyk_r_selekcji(br_selekcji);
}

namespace {

// Makes the test callable by name from expressions; a call without an argument passes NIL as the
// block.
const platform::expr::Registrar reg_wyk_sel_knt("WYK_SEL_KNT",
                                                [](platform::expr::Args& a) -> Value {
                                                    return Value(
                                                        wyk_sel_knt(a.size() > 0 ? a[0] : Value()));
                                                });

}  // namespace

}  // namespace stock::brewery
