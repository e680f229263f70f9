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

// The goods register browser.
void wypisz_okno(int, const platform::Value&, const platform::Value&) {
    throw RuntimeError("WYPISZ_OKNO", "the goods register browser is not built yet");
}
void ostatni_zakup(uint32_t) {
    throw RuntimeError("OSTATNI_ZAKUP", "the goods register browser is not built yet");
}

// The goods groups.
std::string gr_towarowa(const std::string&) {
    throw RuntimeError("GR_TOWAROWA", "the goods groups are not built yet");
}

// The goods register browser and picker.
bool view_mater(const std::string&, platform::Value&) {
    return false;
}

// The goods groups register and the goods-assignment generators.
void kol_tow_gen(platform::Value&, platform::Value&, platform::Value&) {}
void zr_dan_gen() {}
bool spr_selekcji(int) {
    return false;
}
std::string jaka_grupa(const std::string&) {
    return std::string(8, ' ');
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
void dodtowdogrupy(bool) {
    throw RuntimeError("DODTOWDOGRUPY", "the goods groups are not built yet");
}

// The goods register browser: the goods type stays as it is.
std::string wyb_grupe1(const std::string& symb_grupy, bool, double&, platform::Value&, int,
                       std::string_view) {
    return symb_grupy;
}

}  // namespace goods
