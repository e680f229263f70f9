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

bool zm_grupy(const std::string&, const std::string&) {
    return false;
}

// The goods groups.
std::string gr_towarowa(const std::string&) {
    throw RuntimeError("GR_TOWAROWA", "the goods groups are not built yet");
}

// The goods groups register and the goods-assignment generators.
void kol_tow_gen(platform::Value&, platform::Value&, platform::Value&) {}
void zr_dan_gen() {}
bool spr_selekcji(int) {
    return false;
}
std::string daj_naztow(const std::string&) {
    return std::string(40, ' ');
}
std::string viewgroups(const std::string&, bool, platform::Value& nr_grupy) {
    nr_grupy = platform::Value("");
    return std::string(20, ' ');
}
bool ok_priorytet(double) {
    return true;
}

// The goods groups.
bool deltowgr(std::string_view) {
    throw RuntimeError("DELTOWGR", "the goods groups are not built yet");
}
bool deltowzast(std::string_view) {
    throw RuntimeError("DELTOWZAST", "the goods groups are not built yet");
}
bool mozna_matgrupy(const platform::Value&) {
    throw RuntimeError("MOZNA_MATGRUPY", "the goods groups are not built yet");
}
void dodtowdogrupy(bool) {}
void pokazgrtow(const std::string&) {
    throw RuntimeError("POKAZGRTOW", "the goods groups are not built yet");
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

}  // namespace goods
