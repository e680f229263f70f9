// The bodies of the routines of the other sales subsystems that the item editor calls
// (declared in sales/items/others.h). Each gives the neutral answer its caller allows, or says
// that it is not built yet.
#include "platform/core/not_built.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/browse_db.h"
#include "sales/items/others.h"

using namespace platform;

namespace sales {

// owner: sales/driver
bool write_all(const std::string&, bool, const Value&) {
    not_built("WRITE_ALL");
}

// owner: sales/header
bool edit_nagl(bool) {
    not_built("EDIT_NAGL");
}
bool k_edit_nagl(bool) {
    not_built("K_EDIT_NAGL");
}
bool n_edit_nagl(bool) {
    not_built("N_EDIT_NAGL");
}

namespace {

// The driver's standard column layout of the item browse: field expressions and pictures.
Value column_table(bool pictures) {
    const bool p_vat = memvar::log("p_vat");
    const bool paliwa = memvar::log("sp_paliwa");
    const int dec = static_cast<int>(memvar::num("sp_ilosc"));
    std::string il = "9 999 999";
    if (dec >= 1) il += "." + std::string(static_cast<size_t>(dec), '9');
    std::string wart = memvar::text("pt_wart_s", "9 999 999 999.99");
    std::string podat = memvar::text("pt_podat_s", "9 999 999 999.99");
    std::vector<std::pair<const char*, std::string>> cols = {
        {"L_P()", "999"},
        {"TYMCZAS->MATERIAL", memvar::text("sp_pict", "@!")},
        {"TYMCZAS->MAGAZYN", "999"},
        {"JM_NAZWA(TYMCZAS->JM)", "XXXXXXXXXX"},
        {"TYMCZAS->ILOSC", il},
        {"TYMCZAS->CENA_SP", "9 999 999 999.99"},
        {"TYMCZAS->WART_OBL", wart},
        {"TYMCZAS->BON_PROC", "999.99"},
        {"TYMCZAS->CENA_POBON", "9 999 999 999.99"},
        {"TYMCZAS->WARTOSC_P", wart}};
    if (p_vat) {
        cols.push_back({"GETOPSPTU(TYMCZAS->VAT_SYMBOL)", "XXXXXXXXXX"});
        cols.push_back({"TYMCZAS->KW_PODATKU", podat});
        cols.push_back({"TYMCZAS->WART_BRUT", wart});
    }
    if (paliwa) cols.push_back({"TYMCZAS->ILOSC", il});
    cols.push_back({"TYMCZAS->DATA_DOST", "@D"});
    Array a;
    for (const auto& [expr, pict] : cols) a.push_back(Value(pictures ? pict : std::string(expr)));
    return Value::array(std::move(a));
}

Value element(const Value& table, const Value& n) {
    if (!n.is_num()) return table;
    const size_t i = static_cast<size_t>(n.num());
    const Array& a = table.arr();
    return i >= 1 && i <= a.size() ? a[i - 1] : Value();
}

std::string copied_documents;
bool amount_discount = false;
bool discount_spread = true;

}  // namespace

Value tab1(const Value& n) {
    return element(column_table(false), n);
}
Value tab2(const Value& n) {
    return element(column_table(true), n);
}
std::string s_doki(const Value& nowy) {
    if (nowy.is_char()) copied_documents = nowy.str();
    return copied_documents;
}
bool bon_nie_pr(const Value& flag) {
    if (flag.is_log()) amount_discount = flag.log();
    return amount_discount;
}
bool przel_bon(const Value& flag) {
    if (flag.is_log()) discount_spread = flag.log();
    return discount_spread;
}
void after1(tk::TBrowse& przeglad, const Value& key) {
    tk::after(przeglad, key);
}

// owner: sales/rules
bool ok_mater(Value& mater_pole, Value&, Value&, const Value&, const Value& nMag, const Value&) {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t || t->eof()) return true;
    db::put_field(*t, "material", mater_pole);
    if (nMag.is_num()) db::put_field(*t, "magazyn", nMag);
    return true;
}
bool s_ok_ilosc(double, bool, bool) {
    return true;
}
bool _ok_cena(int, const Value&) {
    return true;
}
bool ok_bon(int, const Value&) {
    return true;
}
bool ok_kor_vat() {
    return true;
}
bool ok_kwvat(double) {
    return true;
}
bool ok_br() {
    return true;
}
bool spr_pole(tk::TBrowse&) {
    return true;
}
void przel_proc_bon() {
    not_built("PRZEL_PROC_BON");
}
void przel_kwot_bon() {
    not_built("PRZEL_KWOT_BON");
}
void przel_kor_cen() {
    not_built("PRZEL_KOR_CEN");
}
void przel_kw_kor() {
    not_built("PRZEL_KW_KOR");
}
bool del_poz_sp() {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t || t->eof()) return false;
    t->delete_record();
    t->table().flush_record();
    return true;
}
bool par_kontr1(const Value&, Value&) {
    not_built("PAR_KONTR1");
}
bool nip_kup(Value&) {
    not_built("NIP_KUP");
}
void rap_anul() {}
void daj_marze() {
    not_built("DAJ_MARZE");
}
Value odczyt_z_mag(const std::string&) {
    not_built("ODCZYT_Z_MAG");
}

// owner: sales/services
void inputosoba(bool) {
    not_built("INPUTOSOBA");
}
bool par_kontrah(Value&, Value&, bool) {
    not_built("PAR_KONTRAH");
}
bool wtor_fisk(const std::string&, int) {
    return false;
}
bool wtor_paragon(bool) {
    return false;
}
bool czy_dok(const std::string&, const std::string&) {
    return false;
}
bool daj_zaniechany(tk::TBrowse&, int) {
    not_built("DAJ_ZANIECHANY");
}
bool ceny_sp(int, int) {
    not_built("CENY_SP");
}
std::string wyb_dok(bool, const Value&, const Value&, bool, const Value&, const Value&, Value&,
                    bool) {
    not_built("WYB_DOK");
}
bool skopiuj_wz(const std::string&, bool&, Value&, Value&, bool) {
    not_built("SKOPIUJ_WZ");
}
bool sum_poz_sp(const Value&, const std::string&) {
    not_built("SUM_POZ_SP");
}
bool pozy_pierw(const Value&, Value&, Value&, Value&, Value&) {
    return false;
}
bool daj_ost_cene(const Value&, const Value&, const Value&, bool, Value&, const Value&) {
    return false;
}
void ilo_jm_fa() {
    not_built("ILO_JM_FA");
}
void daj_st_vat() {
    not_built("DAJ_ST_VAT");
}

}  // namespace sales
