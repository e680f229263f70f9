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

// The goods card.
bool change_mater(const ChangeMaterArgs&) {
    throw RuntimeError("CHANGE_MATER", "the goods card is not built yet");
}
bool del_mater(bool) {
    throw RuntimeError("DEL_MATER", "the goods card is not built yet");
}
void zmien_skrot(bool, bool) {
    throw RuntimeError("ZMIEN_SKROT", "the goods card is not built yet");
}
void oz_tow_gtu() {
    throw RuntimeError("OZ_TOW_GTU", "the goods card is not built yet");
}
void oblcminall() {
    throw RuntimeError("OBLCMINALL", "the goods card is not built yet");
}
bool dajnewplu(platform::Value&, const platform::Value&, bool, const std::string&) {
    return true;
}
bool daj_naz_fis(platform::Value&, const platform::Value&, const platform::Value&, bool,
                 const std::string&, const platform::Value&, const std::string&) {
    return true;
}

// Goods dictionaries and additional data.
void materdod(const std::string&) {
    throw RuntimeError("MATERDOD", "the goods additional data are not built yet");
}
void slowpkwiu() {
    throw RuntimeError("SLOWPKWIU", "the PKWiU dictionary is not built yet");
}

// Goods groups.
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
