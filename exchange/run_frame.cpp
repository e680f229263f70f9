/*
 * Chooses the frame characters from p_graf and judges from g_tab_ozn, r_zakr_od and r_zakr_do
 * whether a run is unlimited; the warning text is kept apart for the caller to show.
 */
#include "exchange/run_frame.h"

#include "platform/core/strings.h"

using namespace platform;

namespace exchange {

void declare_frame_characters(memvar::PrivateScope& scope) {
    const bool graf = memvar::log("p_graf");
    struct Zn {
        const char* name;
        const char* graf;
        const char* plain;
    } const zn[] = {
        {"zn_poz", "\xC4", "-"},   {"zn_pion", "\xB3", "|"},  {"zn_rlz", "\xDA", "/"},
        {"zn_rpz1", "\xBF", "\\"}, {"zn_rlz2", "\xC0", "\\"}, {"zn_rpz", "\xD9", "/"},
        {"zn_dz1", "\xB4", "|"},   {"zn_dz2", "\xC3", "|"},   {"zn_lzg", "\xC2", "-"},
        {"zn_lzd", "\xC1", "-"},   {"zn_l1", "\xC5", "+"},    {"zn_dz", " \xB3 ", " | "}};
    // The names belong to the caller's scope, so it has to outlive the report.
    for (const Zn& z : zn) scope.declare(z.name, Value(graf ? z.graf : z.plain));
}

bool run_unlimited() {
    const Value* marked = memvar::find("g_tab_ozn");
    // A missing variable, nil, blank text and an empty array all count as no marks.
    const bool none_marked = !marked || marked->is_nil() ||
                             (marked->is_char() && alltrim(marked->str()).empty()) ||
                             (marked->is_array() && marked->arr().empty());
    // One blank end is enough: from "5" with no upper end is still unlimited.
    return none_marked && (alltrim(memvar::text("r_zakr_od")).empty() ||
                           alltrim(memvar::text("r_zakr_do")).empty());
}

Array unlimited_run_lines() {
    return {Value("Nie okres`lono zakresu dzial`ania generatora"),
            Value("i  nie  zaznaczono  x`adnego dokumentu."), Value("")};
}

}  // namespace exchange
