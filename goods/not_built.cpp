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

// The goods card: minimum sale price.
bool obl_cmin(double&, bool, double) {
    throw RuntimeError("OBL_CMIN", "the goods card is not built yet");
}

}  // namespace goods
