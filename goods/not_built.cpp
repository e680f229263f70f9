// The bodies of the goods services not built yet (declared in goods/goods.h). The ones with a
// neutral answer give it; the others raise a runtime error that names the routine.
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"

using platform::RuntimeError;

namespace goods {

void ini_rykol() {}

int len_kolej() {
    return 0;
}

double ry_kolej(int) {
    return 0;
}

// Additional barcodes and scanner input.
bool is_kodykr() {
    return false;
}
bool kod_z_czyt(std::string&) {
    return false;
}
void set_mag_szuk() {
    throw RuntimeError("SET_MAG_SZUK", "the scanner input is not built yet");
}
bool szukaj_kod(const std::string&, bool) {
    throw RuntimeError("SZUKAJ_KOD", "the scanner input is not built yet");
}
platform::Value inishkody(const std::string&, bool) {
    throw RuntimeError("INISHKODY", "the additional barcodes are not built yet");
}
bool freshshkody(const platform::Value&, const std::string&) {
    throw RuntimeError("FRESHSHKODY", "the additional barcodes are not built yet");
}
void shkody(const platform::Value&, const std::string&, const platform::Value&) {
    throw RuntimeError("SHKODY", "the additional barcodes are not built yet");
}
bool closeshkody(const platform::Value&) {
    return true;
}

// Goods substitutes.
platform::Value inishzam(const std::string&, bool) {
    throw RuntimeError("INISHZAM", "the goods substitutes are not built yet");
}
void freshshzam(const platform::Value&, const std::string&) {
    throw RuntimeError("FRESHSHZAM", "the goods substitutes are not built yet");
}
void shzam(const platform::Value&, const std::string&, std::string*) {
    throw RuntimeError("SHZAM", "the goods substitutes are not built yet");
}
bool closeshzam(const platform::Value&) {
    return true;
}
bool ustaw_zam(const std::string&) {
    throw RuntimeError("USTAW_ZAM", "the goods substitutes are not built yet");
}

bool wpr_zamiennik(int mode, double, bool) {
    if (mode == 0 || platform::memvar::num("sp_zamien") != 2) return false;
    throw RuntimeError("WPR_ZAMIENNIK", "the goods substitutes are not built yet");
}
bool zam_or_max(int& action, bool substitutes, double, double) {
    action = 1;
    if (substitutes) throw RuntimeError("ZAM_OR_MAX", "the goods substitutes are not built yet");
    const std::string mat =
        platform::db::field_text(*platform::db::areas().find("tymczas"), "material");
    const double mag = platform::db::field_num(*platform::db::areas().find("tymczas"), "magazyn");
    platform::Value lines = platform::Value::array(
        {platform::Value("Towar: " + platform::alltrim(mat) + " w mag: " + platform::str(mag, 3)),
         platform::Value("Podana ilos`c` przewyx`sza stan magazynowy !")});
    if (!platform::tk::decyzja(true, platform::Value("Czy wpisac` maksymalna` wartos`c` ?"), 0, 0,
                               lines))
        action = 0;
    return action != 0;
}

bool zam2tow() {
    if (platform::memvar::num("sp_zamien") != 2) return false;
    throw RuntimeError("ZAM2TOW", "the goods substitutes are not built yet");
}
void il_z_wagi(platform::Value&) {}

bool ustaw_towar(const std::string&, platform::Value&, platform::Value&, platform::Value&,
                 const std::string&) {
    return false;
}
bool wpr_zam_1(int) {
    throw RuntimeError("WPR_ZAM_1", "the goods substitutes are not built yet");
}

}  // namespace goods
