// An order's additional data (the user-defined header fields) copied into the document made
// from it (DODAT2DOK): the only order of the document, or the one the operator picks among its
// orders. Nothing is written to a table; the values reach the document with its own save.
#include <optional>
#include <string>
#include <vector>

#include "documents/userfields.h"
#include "orders/orders.h"
#include "orders/register/register.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace orders {

namespace {

constexpr size_t kEntry = 7;  // "?" and a 6-character reference

// The orders register in its choosing mode: the customer orders of the edited document's
// customer named in the string, the one picked with Enter, nothing on Esc.
std::optional<std::string> choose_order(const std::string& s_doki) {
    const std::string odn = zamowienia(5, memvar::value("_kontrahent"), memvar::value("_skrot"),
                                       Value(0.0), Value("s"), Value(), Value(s_doki));
    if (alltrim(odn).empty()) return std::nullopt;
    return odn;
}

}  // namespace

bool dodat2dok(const Value& docs) {
    const std::string s_doki = docs.is_char() ? docs.str() : std::string();
    if (s_doki.empty()) return false;
    if (s_doki[0] != '?') {
        tk::kom3(Value("L`a`ncuch odnos`niko`w nie zawiera odnos`niko`w zamo`wien`!"), 0, 0, 3);
        return false;
    }
    if (s_doki.size() % kEntry != 0) {
        tk::kom3(Value("Nieporawnie przekazany l`an`cuch odnos`niko`w zamo`wien`!"), 0, 0, 3);
        return false;
    }
    std::optional<std::string> odn;
    if (s_doki.size() == kEntry)
        odn = s_doki.substr(1);
    else
        odn = choose_order(s_doki);
    if (!odn) return false;
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    bool result = false;
    db::WorkArea* n = db::areas().find("naglowek");
    if (n && n->seek(Value(suite::branch_key() + *odn))) {
        documents::zap_dod_dane(false, Value("NAGLOWEK"));
        if (memvar::num("p_query", 1) >= 2)
            tk::kom3(Value("Dane dodatkowe z zamo`wienia zostal`y skopiowane"), 0, 0, 3);
        result = true;
    } else {
        tk::kom3(Value("Nie znaleziono wybranego zamo`wienia o odnos`niku " + alltrim(*odn)), 0, 0,
                 3);
    }
    db::odtw_obszar(saved);
    return result;
}

}  // namespace orders
