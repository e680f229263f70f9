// The bodies of the goods services not built yet (declared in goods/goods.h). The ones with a
// neutral answer give it; the others raise a runtime error that names the routine.
#include "goods/goods.h"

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

bool ustaw_towar(const std::string&, platform::Value&, platform::Value&, platform::Value&,
                 const std::string&) {
    return false;
}
bool wpr_zam_1(int) {
    throw RuntimeError("WPR_ZAM_1", "the goods substitutes are not built yet");
}

}  // namespace goods
