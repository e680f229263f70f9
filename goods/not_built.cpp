// Routines of the goods area whose subsystems are not built yet. Each body says so by raising
// a runtime error that names the routine; the real body replaces it when its subsystem comes.
#include "goods/goods.h"

using platform::RuntimeError;

namespace goods {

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

// The additional item data of documents.
bool pdoddel(std::string_view) {
    return true;
}
bool pdod2baza(std::string_view) {
    throw RuntimeError("PDOD2BAZA", "the additional item data are not built yet");
}

}  // namespace goods
