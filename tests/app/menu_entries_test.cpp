// The shipped main menu reaches every routine that the program offers as a menu entry of the
// orders, packaging, stock-maintenance, stocktaking and goods-report screens, each called as
// its screen expects (a routine kept but left out of the menu is a screen nobody can open).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/expr/registry.h"

namespace {

std::string menu_text() {
    std::ifstream in(std::string(ZEL_SOURCE_DIR).append("/app/menu/tk_rw.menu"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MenuEntries, EveryEntryRoutineIsCalledFromTheMenuFile) {
    const std::string menu = menu_text();
    ASSERT_FALSE(menu.empty());
    // Each call as the menu makes it; the routine's name is the text before "(".
    const char* calls[] = {
        "ZAMOW_Z_KONTR(\"s\")",
        "ZAMOW_Z_KONTR(\"z\")",
        "ZAMOW_Z_DOK(\"s\")",
        "ZAMOW_Z_DOK(\"z\")",
        "ZAMOW_Z_DOK(\"s\", .T.)",
        "ZAMOW_Z_DOK(\"z\", .T.)",
        "PAR_ZAM()",
        "REZPOTERM()",
        "GG_DOP_ZAM()",
        "KONTROPAKOW()",
        "PRZEGL_OPAK()",
        "T_PODSOPAK()",
        "_DFPARAG(.T.)",
        "_DFKAUCJE()",
        "KODY_PASKOWE()",
        "GEN_PRZEC()",
        "GEN_ZM_VAT()",
        "RECEPTA()",
        "SUM_STAN()",
        "STAN_CHECK()",
        "DEL_ZEROWE()",
        "ZER_ZDJ()",
        "INWENTAR(0)",
        "DRUK_INW()",
        "DEL_EMISJA()",
        "SPIS_N()",
        "NEW_CEN()",
        "WYDR_STDZ()",
        "GEN_KARTA()",
        "USUN_STDZ()",
        "OBR2JED()",
        "STAGNACYJNE()",
        "ZESTAW_K()",
        "ZESTAW_M()",
        "G_DOKUMENT()",
        "G_MIESIAC(.T.)",
        "G_MIESIAC(.F.)",
        "G_STAN()",
        "SYMZAPOTRZ()",
        "DRUK_REC()",
        "ZEST_STA()",
        "ZEST_REC()",
        "RAPMARKU()",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        EXPECT_NE(menu.find(call), std::string::npos);
        const std::string name = std::string(call).substr(0, std::string(call).find('('));
        EXPECT_NE(platform::expr::find_routine(name), nullptr) << name << " is not registered";
    }
}

}  // namespace
