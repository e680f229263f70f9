// The brewery exchange's tests of goods and customers: whether a goods item belongs to the
// brewery's own goods groups (kz_grkomp) or to its competitors' (kz_grkon), the completeness
// of a customer's data before export (KP_SPRKNT) and the second loader of a stored customer
// selection (KP_SEL_KO).
#include "exchange/brewery/group_tests.h"

#include <string>

#include "exchange/brewery/settings_sets.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace exchange::brewery {

namespace {

// Whether the goods item has, in the current enterprise and branch, a group whose code the
// set's text holds. MATGRUPY must stand on its order 2; only its record pointer moves.
bool in_groups(const Value& cMat, const char* set) {
    std::string mat;
    if (cMat.is_char()) {
        mat = cMat.str();
    } else if (db::WorkArea* m = db::areas().find("stan_mag")) {
        mat = db::field_text(*m, "material");
    }
    db::WorkArea* g = db::areas().find("matgrupy");
    if (!g) return false;
    const std::string groups = memvar::text(set);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    if (!g->seek(Value(przeds + zaklad + text::_pl(mat)))) return false;
    for (; !g->eof(); g->skip()) {
        if (db::field_text(*g, "material") != mat || db::field_text(*g, "zaklad") != zaklad ||
            db::field_text(*g, "przeds") != przeds)
            break;
        if (groups.find(db::field_text(*g, "grupa")) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

bool kp_gr_komp(const Value& cMat) {
    return in_groups(cMat, "kz_grkomp");
}

bool kp_gr_kon(const Value& cMat) {
    return in_groups(cMat, "kz_grkon");
}

bool kp_sprknt(const std::string& cSkrot, const std::string& cNazwa, const std::string& cMiasto,
               const std::string& cUlica, const std::string& cKod, const std::string& cNIP) {
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k || val(db::field_text(*k, "kontrahent")) <= 0) return true;
    // "być" written in the program's letter notation: a Windows-1250 byte would show as another
    // letter on the screen.
    const std::pair<const std::string*, const char*> tests[] = {
        {&cSkrot, "Skro`t kontrahenta nie mox`e byc` pusty!"},
        {&cNazwa, "Nazwa kontrahenta nie mox`e byc` pusta!"},
        {&cMiasto, "Miejscowos`c` kontrahenta nie mox`e byc` pusta!"},
        {&cUlica, "Ulica kontrahenta nie mox`e byc` pusta!"},
        {&cKod, "Kod kontrahenta nie mox`e byc` pusty!"},
        {&cNIP, "NIP kontrahenta nie mox`e byc` pusty!"},
    };
    for (const auto& [value, message] : tests)
        if (alltrim(*value).empty()) {
            tk::kom3(Value::array({Value("Eksport do Kompanii Piwowarskiej"), Value(message)}), 0,
                     0, 4);
            return false;
        }
    return true;
}

bool kp_sel_ko(std::string& r_selekcji) {
    const std::string file = stock::brewery::kp_folder() + "SEL_KNTR.kp";
    if (!fs::file(file)) return false;
    for (auto& [name, v] : read_memvars(fs::map_path(file)))
        if (memvar::name_matches(name, "r_selekcji")) {
            if (!v.is_char() || v.str().empty()) return false;
            r_selekcji = v.str();
            return true;
        }
    return false;
}

}  // namespace exchange::brewery
