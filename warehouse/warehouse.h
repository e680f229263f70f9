// What other areas call of the warehouse documents.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/kind_check.h"
#include "platform/core/dates.h"
#include "platform/core/seam.h"
#include "platform/core/value.h"
#include "sales/delivery_dates.h"
#include "sales/purchase_copy.h"
#include "stock/price_split.h"
#include "warehouse/editor_state.h"

namespace warehouse {

// The warehouse document editor and stocktaking, not built yet: their bodies are in
// warehouse/not_built.cpp.
// OBROTY(operacja, codndok2): the warehouse document editor for one operation code ("4"
// purchase, "5".."5c" purchase corrections, "1" "3" "2" "8" internal documents; a third
// character "E" edits the document NAGLOWEK stands on). Not built: raise.
extern platform::Seam<void(const std::string& operacja, const std::string& codndok2)> obroty;
// JESTPWDOWW(@odnPz): the record number of the other header of an inter-warehouse move pair of
// the document NAGLOWEK stands on (0 without a pair); odnPz receives the reference of the
// pair's receipt (or of the current document when it is a receipt of a move kind).
uint32_t jestpwdoww(std::string& odnPz);
// SPRPOZWEW(rek1, rek2): whether the items of the two headers of a move agree position by
// position (goods, booked quantity, quantity); a message when they do not.
bool sprpozwew(uint32_t rek1, uint32_t rek2);
// USTAWWW(rek2): leaves NAGLOWEK on the issue side of a move pair (the current header or rek2);
// false with a message when neither is an issue.
bool ustawww(uint32_t rek2);
// OK_NR(text_dowodu, _nr_dowodu, _dok_, cOdndrugi, lEdycja): the number check of a header.
bool ok_nr(const std::string& text_dowodu, const platform::Value& nr_dowodu,
           const platform::Value& dok = {}, const platform::Value& odn_drugi = {},
           const platform::Value& edycja = {});
// DAJ_FORMAT(op): the default print-form letter of an operation code ("" for none).
std::string daj_format(const std::string& op);
// INWENTAR(nCzyWorek): the stocktaking editor (1 a new document, 2 the current one).
extern platform::Seam<void(int nCzyWorek)> inwentar;

// Warehouse document editor
// OBROTY with its nine parameters (warehouse/editor_state.h): one run of the warehouse document
// editor; true when at least one document was saved in the run. The register's obroty seam
// above runs it with the operation code and the paired reference only.
bool obroty_run(ObrotyArgs& args);
// NAGL_MAG(): the header form of the document under edit; false when the operator left it.
bool nagl_mag();
// WYSW_SUMY(z_odsw): the totals of the document under edit from all rows of TYMCZAS into the
// editor's total variables (net, VAT, gross, the differences of a purchase correction), drawn at
// the foot of the screen; TYMCZAS stays on its row.
void wysw_sumy(bool z_odsw);
// WYSWLICZPODAT(_o_p_vat): the VAT mode of a purchase shown on the header's frame.
void wyswliczpodat(const std::string& o_p_vat);
// DAJ_UWAGI(cGoods, nWarehouse, nPrice): the remarks of the stock record of the goods, warehouse
// and price (the card without price history, the lot with it); "" when there is none.
std::string daj_uwagi(const std::string& material, double magazyn, double cena);
// EDYC_POZ(): the item form on the current TYMCZAS row (a blank appended row for a new item);
// true when the item was accepted and written.
bool edyc_poz();
// INS_POZ(goods, warehouse, quantity): a new item of the goods through the item form.
bool ins_poz(const std::string& material, double magazyn, double ilosc = 0);
// WRZUC_F2(): the entry clause of price fields: the lot price list in the register with price
// history; always true.
bool wrzuc_f2();
// _DEL_POZ(): deletes the current item of the document under edit, giving back what it took off
// stock; true when it was deleted.
bool _del_poz();
// EDYC_WEW(cOperation) (registered): the edit menu of stored warehouse documents.
bool edyc_wew(const std::string& operacja);
// OK_MAG_(_wier, _kol, @_mag_n, _mag, spr_drugi): the check of a warehouse field.
bool ok_mag_(int wier, int kol, platform::Value& mag_n, const platform::Value& mag = {},
             const platform::Value& spr_drugi = {});
// ODLICZ_VAT(x, y, yy, symbol_v): the VAT deduction kind of the item into _odl_vat.
void odlicz_vat(int x, int y, int yy, const std::string& symbol_v);
// OK_PR(): the markup percent _pr_narz of an import item, raising _cena.
bool ok_pr();
// OK_CN(wyswietl, czy_spr, nr_w): the purchase price _cena_bez, _cena recomputed.
bool ok_cn(const platform::Value& wyswietl, const platform::Value& czy_spr,
           const platform::Value& nr_w);
// OK_CN_KOR(): the new price _cena of a purchase correction.
bool ok_cn_kor();
// CENY_ZAK(): the purchase lots of the goods STAN_MAG stands on as a pick list; the chosen
// lot's price into the active price field (_cena_bez or _cena). True when a lot was chosen.
bool ceny_zak();
// INS_POZ_PW(zn_Mat, zn_Mag): a receipt item with the default quantity; true when written.
bool ins_poz_pw(const std::string& material, double magazyn);
// OK_SKL_WW(tym_czyrec): the components that the internal-issue item TYMCZAS stands on brought
// in are still free, so the item may be deleted; false with a message.
bool ok_skl_ww(bool tym_czyrec);
// OK_AN_SKL(_il_rec): the component of the SKLADNIK line that the item TYMCZAS stands on brought
// in is still free on its card and lots when the item's quantity becomes _il_rec.
bool ok_an_skl(double il_rec);
// ZROB_TYM_REC(): the recipe work table TYM_REC (file naz_tym_rec) made empty and opened with
// its orders "jeden", "dwa" and "trzy", "jeden" current; false (with a message when it does not
// open) and no files left otherwise.
bool zrob_tym_rec();
// ILOSC_ZABRANA(): the quantity of the component of the current SKLADNIK line booked for the
// item TYMCZAS stands on (rows of kind blank, every warehouse and price).
double ilosc_zabrana();
// SPR_REC_POZ(@jest_rec, cOperacja): the rows of TYM_REC of the stored main item POZYCJE stands
// on rebuilt from its component sub-items ("przychod" an internal issue, "rozchod_wew" an
// internal receipt); the table made at the first sub-item. False with a message.
bool spr_rec_poz(bool& jest_rec, const std::string& operacja);

// Warehouse document save and items
// ZAPIS_DAN(czy_kontynu, czy_pomijac_z, ord_stmg, text_close): the save of the warehouse
// document the editor holds: the locks in their fixed order, a left journal settled, the
// document written through the journal, the mirror document, copies, exports and postings.
// The warehouse editor passes its czy_edycja and czy_opak as the first two (the second is then
// the skip of empty lines), the stocktaking editor its continue flag and the operator's answer;
// ord_stmg is not read. True when the document was written.
bool zapis_dan(bool czy_kontynu, bool czy_pomijac_z, const std::string& text_close);
// ZAP_DAN_OBR(@lBylZapis, czy_opak, lZamow, cDokPierw, ww_skl_dok, @cOdnWwSkl, lkntopak,
// lLustrzany, czy_kontynu, czy_pomijac_z): the header, the stored items taken back, the work
// rows with their stock movements and the receiving half of a move in one journal, marked
// complete and replayed. Runs under the save's locks. True when the masters were written.
bool zap_dan_obr(bool& lBylZapis, bool czy_opak, bool lZamow, const std::string& cDokPierw,
                 const platform::Value& ww_skl_dok, platform::Value& cOdnWwSkl, bool lkntopak,
                 bool lLustrzany, bool czy_kontynu, bool czy_pomijac_z);
// ZAPIS_DOD(_odn2): the receiving document of a move (kind _dok_2, items in the target
// warehouses, reference one above the issuing one or the stored _odn2) added to the open
// journal; _odnosnik names it afterwards. False when a journal record was refused.
bool zapis_dod(const platform::Value& odn2 = {});
// OK_RECEPTA(rodzaj_rec, operacja): the goods card STAN_MAG stands on is a recipe whose
// components are booked on the operation ("Pw", "Ww" or "RecWew"); never without price history.
bool ok_recepta(const std::string& rodzaj_rec, const std::string& operacja);
// REC_PW2POZ / REC_WW2POZ(num_poz, _odn, dzien): the component sub-items of the recipe item
// TYMCZAS stands on, with the components' stock changes, into the open journal.
bool rec_pw2poz(int num_poz, const std::string& odn, const platform::Value& dzien);
bool rec_ww2poz(int num_poz, const std::string& odn, const platform::Value& dzien);
// DAJ_LUSTRZ(cDokPierw, @cDokLustrz): the kind of the mirror document of a primary kind, from
// the paired VAT register (asked when several kinds qualify); "" when none.
std::string daj_lustrz(const std::string& cDokPierw, std::string& cDokLustrz);
// ODNLUSTRZ([cOdn]): the reference of the mirror document of the document cOdn (without it: the
// one NAGLOWEK stands on), from its VAT register entry or its description; "" when none.
std::string odnlustrz();
std::string odnlustrz(const std::string& cOdn);
// DAJ_DOK_ODN(cOdn) / NR_LUSTRZ(cOdn): the kind symbol / number text of the document with that
// reference; "" when there is none.
std::string daj_dok_odn(const std::string& cOdn);
std::string nr_lustrz(const std::string& cOdn);
// ED_FLUSTRZ(cOdn, cKontr, cDokLustrz, @cOdnLustrz, text_close, aObcy): the mirror document of
// the purchase cOdn edited or made in the sales editor, the warehouse editor's work tables
// parked meanwhile; true when it was saved (its reference left in cOdnLustrz).
bool ed_flustrz(const std::string& cOdn, const std::string& cKontr, const std::string& cDokLustrz,
                std::string& cOdnLustrz, const platform::Value& text_close,
                const platform::Value& aObcy);
// DANE_DOK(cOdn): "kind, number, date" of the header of the branch with that reference; ""
// when there is none.
std::string dane_dok(const std::string& cOdn);
// DATA_WP_RYCZ(data_pocz): the date of entry into the lump-sum register, asked from data_pocz,
// never earlier (OK_DATA_WPISU, which puts old_data back into a date below it).
platform::Date data_wp_rycz(platform::Date data_pocz);
bool ok_data_wpisu(platform::Value& nowa_data, const platform::Value& old_data);
// Z_OK_ILOSC(old_il, spr_cenka, tym_czyrec, __uw, czy_new, _rec_rzecz, @cTextError, czyfiski,
// kodNewTow, lValid): the check of the quantity _ilosc of the item TYMCZAS stands on (STAN_MAG
// on its goods card) against free stock, offering the largest or smallest allowed quantity; the
// accepted change taken off stock (zdjety) for the time of editing, a move on both warehouses.
// With cTextError given it runs unattended and leaves the reason of a refusal there.
struct ZOkIloscArgs {
    double old_il = 0;
    double spr_cenka = 0;
    bool tym_czyrec = false;
    std::string uw;
    bool czy_new = true;
    int rec_rzecz = 0;
    platform::Value* cTextError = nullptr;
    int czyfiski = 0;
    platform::Value kodNewTow;
    bool lValid = true;
};
bool z_ok_ilosc(ZOkIloscArgs& a);
// The item form's call (a form field's check, so not unattended).
bool z_ok_ilosc(double old_il, double spr_cenka, bool tym_czyrec, const std::string& uw,
                const platform::Value& czy_new = {}, const platform::Value& rec_rzecz = {},
                const platform::Value& czyfiski = {});
// INS_POZ1(zn_Mat, zn_Mag, @nIloscPoz, @BladPozycji, UstawSyntetyke): goods read by the scanner
// onto an internal issue or a move, one item per lot with free stock (STAN_MAG order 4), each
// completed by EDYC_POZ1; nIloscPoz (a number: nothing is asked) receives what was left
// unplaced, BladPozycji the reason of an early refusal. The editor's form: quantity asked.
bool ins_poz1(const std::string& zn_Mat, double zn_Mag);
bool ins_poz1(const std::string& zn_Mat, double zn_Mag, platform::Value* nIloscPoz,
              platform::Value* BladPozycji, bool UstawSyntetyke);
// EDYC_POZ1(lNewPoz, zn_Mat, zn_Mag, zn_Cena, zn_Ilosc): the item TYMCZAS stands on completed
// without the form (card's name, type, VAT; the quantity check; the row written).
bool edyc_poz1(bool lNewPoz, const std::string& zn_Mat, double zn_Mag, double zn_Cena,
               double zn_Ilosc);
// FISKINOLD(_material, _magazyn): the goods' card there has a fiscal name or a PLU number.
bool fiskinold(const std::string& material, double magazyn);
// DAJ_ILE_WPROW(cMat, nMag): the quantity to place (sp_mm_ile, else asked); 0 when left.
double daj_ile_wprow(const std::string& cMat, double nMag);
// OK_ILOSC(nIlosc): greater than zero, else a message.
bool ok_ilosc(double nIlosc);
// CZY_REC_PW(@_nowy, tym_czyre): the recipe decision of a new item, asked once (_nowy set false);
// with yes the recipe must have lines and TYM_REC is made, else the item is plain goods.
bool czy_rec_pw(platform::Value& nowy, bool tym_czyre);
// The secondary internal issue of the components of recipe products on an internal receipt.
// WTOR_WW_SKL(cOdnosnik): the issue kind the receipt gets ("   ": none) by sp_ww_skl, the
// question and the operator's choice; the kind of its existing issue proposed.
std::string wtor_ww_skl(const std::string& odnosnik);
// ZROB_WW_SKL(odn_pierw, @ww_skl_dok, @ww_odn_new): inside the receipt's open journal, the old
// issue's lines deleted, the receipt's component sub-items copied as the lines and its
// header written, renewed or deleted; ww_odn_new the reference when a header was
// written (nil otherwise); false (ww_skl_dok emptied) when a step failed.
bool zrob_ww_skl(const std::string& odn_pierw, std::string& ww_skl_dok,
                 platform::Value& ww_odn_new);
// DR_WW_SKL(cOdn, _rodzaj_fa): the issue printed in its formats with the copies dialogue of the
// save; false when the reference is invalid or names no document.
bool dr_ww_skl(const platform::Value& cOdn, const platform::Value& rodzaj_fa = {});
// The production cost of a recipe product realised on internal receipts. DAJ_TAB_KOSZTOW(mat,
// mag): the pick-list rows of the cost variants from the components' lots (last, mean, weighted
// mean, highest and lowest price, the product's last lot price; the real cost when the marker
// file "derwik" is in the working folder). KOSZT_WYTW(mat, mag, czy_do_get, @nrzeczkoszt): the
// amount chosen on the price field (0 when none), put into the field; nrzeczkoszt 1 for the
// real cost. WART_REC(@fakt_wart, mat, mag): the real value of the components of the item
// TYMCZAS stands on, from the lots the stock engine takes for them; false when it failed.
std::vector<std::string> daj_tab_kosztow(const std::string& mat_rec, double mag_rec);
double koszt_wytw(const std::string& rec_mat, double rec_mag, bool czy_do_get,
                  platform::Value& nrzeczkoszt);
bool wart_rec(double& fakt_wart, const std::string& mat_rec, double mag_rec);
// The lot shares WART_REC held off for the components of the item TYMCZAS stands on given back
// to their lots; false when one could not be.
bool wart_rec_back(const std::string& mat_rec, double mag_rec);
// The journal header of a warehouse document as every writer of one fills it (the editor's save
// and the suite-XML import): journal_header_fields sets on the current TRANNAGL record the
// fields both take alike from the editor's variables (identity, customer, the other document
// named by dok_obcego and nr_obcego, the currency, the VAT amount kw_podatku, book column and
// notes, dates, payment and person); default_book_column gives kol_ the book column of the kind
// DOKUMENT stands on when kol_ holds none.
void journal_header_fields(const platform::Value& dok_obcego, const platform::Value& nr_obcego,
                           double kw_podatku);
void default_book_column();
// A hook called at the named points of a warehouse save; false stops the save there as a
// failed step would. Tests only; nothing is called when none is set.
using WarehouseSavePointHook = std::function<bool(std::string_view point)>;
void set_save_point_hook(WarehouseSavePointHook hook);

}  // namespace warehouse
