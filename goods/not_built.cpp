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

// The goods register browser: the picker.
bool view_mater(const std::string&, const platform::Value&, bool, std::vector<uint32_t>*) {
    throw RuntimeError("VIEW_MATER", "the goods register browser is not built yet");
}

std::string jaka_grupa(const std::string&) {
    return std::string(8, ' ');
}

// The goods additional data.
void md_prz_kol(platform::Array&, platform::Array&, platform::Array&) {
    throw RuntimeError("MD_PRZ_KOL", "the goods additional data are not built yet");
}

// Price lists: their group entries.
bool tow_w_grcen(const std::string&, const std::string&) {
    return false;
}
bool gr_w_cenniku(const std::string&) {
    throw RuntimeError("GR_W_CENNIKU", "the price lists are not built yet");
}
bool delgrcen(const std::string&) {
    throw RuntimeError("DELGRCEN", "the price lists are not built yet");
}

}  // namespace goods
