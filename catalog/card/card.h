// The goods card: the form that creates and edits one card record of STAN_MAG, its field
// checks, PLU numbers, fiscal names, GTU marks, the minimum sale price, the deletion of a
// goods item with everything that hangs on it and the change of a goods code everywhere.
//
// The checks read the card form's private variables by name (get_mater, get_cena, old_cena,
// get_mag, czy_br, _vat, _vat2, old_il, symb_grupy ...) and return true when the value may stay;
// each shows its own message. Every routine leaves STAN_MAG's order and record as it found them
// unless it says otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "goods/card/card.h"
#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace goods {

// ---- Identity and stock checks ---------------------------------------------------------------

// OK_SKROT(czy_jedna_cena, czy_nowy, aNewTowar): the goods code in get_mater.
bool ok_skrot(const platform::Value& czy_jedna_cena = {}, const platform::Value& czy_nowy = {},
              const platform::Value& aNewTowar = {});
// OK_NAZW_MAT(co): the goods name.
bool ok_nazw_mat(const platform::Value& co);
// OK_CENA(): the purchase price in get_cena (old_cena on opening).
bool ok_cena();
// OK_MAG(_wier, _kol, ind_, czy_valid, czy_nowy): the warehouse in get_mag.
bool ok_mag(int _wier, int _kol, int ind_, bool czy_valid, bool czy_nowy);
// OK_WAL(edycja_mat, @_waluta, old_waluta, valid, @get_aktual): the currency symbol.
bool ok_wal(bool edycja_mat, platform::Value& _waluta, const platform::Value& old_waluta,
            bool valid, platform::Value& get_aktual);
// OK_KOD_PAS(@cKod, lNowy, _material): the main barcode.
bool ok_kod_pas(platform::Value& cKod, bool lNowy, std::string_view _material);

// ---- Tax and price checks --------------------------------------------------------------------

// OK_ST_VAT(@_vat, edycja_mat, nCSp1, nCSp2, nCSp3, lBrutto, WyswIlCeny).
bool ok_st_vat(platform::Value& _vat, bool edycja_mat, double nCSp1, double nCSp2, double nCSp3,
               bool lBrutto, const platform::Value& WyswIlCeny = {});
// OK_PKWIU(get_sww, cSymbVat).
bool ok_pkwiu(const platform::Value& get_sww, const platform::Value& cSymbVat);
// WHEN_CZY_BR(czy_br): keeps the flag's value in the active field's cargo.
bool when_czy_br(const platform::Value& czy_br);
// OK_CZY_BR(czy_br, @_cena1, @_cena2, @_cena3, @_csp_min, st_vat).
bool ok_czy_br(const platform::Value& czy_br, platform::Value& _cena1, platform::Value& _cena2,
               platform::Value& _cena3, platform::Value& _csp_min, const platform::Value& st_vat);
// SAY_CEN2_S(nKtoraCsp, nCena, lBrutto, st_vat): the other form of one sale price.
bool say_cen2_s(int nKtoraCsp, double nCena, bool lBrutto, const platform::Value& st_vat);

// ---- PLU numbers -----------------------------------------------------------------------------

// LAST_PLU(@nplu, nMag, cgrupa): the highest PLU in use plus one (0: goods range exhausted).
double last_plu(double& nplu, int nMag, const platform::Value& cgrupa = {});
// NIEWYK_PLU(@nplu, nMag, cgrupa): the lowest PLU not in use.
double niewyk_plu(double& nplu, int nMag, const platform::Value& cgrupa = {});
// DAJNEWPLU(@nplu, nMag, wyswietlic, cgrupa): a new PLU when nplu is empty. Always true.
bool dajnewplu(double& nplu, int nMag, const platform::Value& wyswietlic = {},
               const platform::Value& cgrupa = {});
// OK_FISK(czy_plu, rekord, czy_edycja, byly_fiski, nMag, wartosc): the PLU or fiscal name is
// held by no other card. Without wartosc the active field is checked (and written back).
bool ok_fisk(bool czy_plu, uint32_t rekord, bool czy_edycja, bool byly_fiski, int nMag,
             const platform::Value& wartosc = {});
// UNIKALNE(nplu, cnazwa, rekord, czy_edycja, byly_fiski, nMag): both values at once on save.
bool unikalne(double nplu, const platform::Value& cnazwa, uint32_t rekord, bool czy_edycja,
              bool byly_fiski, int nMag);
// JEST_PREVO(): a Posnet Revo register is configured for the branch.
bool jest_prevo();

// ---- Fiscal names ----------------------------------------------------------------------------

// FISK_NAME(name, nplu, edycja_mat, cutcsf, maxnazwa, nMag, cgrupa, maxnazopak).
std::string fisk_name(std::string_view name, double nplu, bool edycja_mat,
                      const platform::Value& cutcsf, const platform::Value& maxnazwa, int nMag,
                      const platform::Value& cgrupa = {}, const platform::Value& maxnazopak = {});
// DAJ_NAZ_FIS(@cnazwa_fis, cNazwaMat, nplu, edycja_mat, _vat, nMag, cgrupa). Always true.
bool daj_naz_fis(platform::Value& cnazwa_fis, std::string_view cNazwaMat, double nplu,
                 bool edycja_mat, const platform::Value& _vat, int nMag,
                 const platform::Value& cgrupa = {});
// INKRSTR(str3), INKRZNAK(@cZnak), NUMERYK(cZnak): the three-character name counter.
std::string inkrstr(std::string_view str3);
bool inkrznak(char& cZnak);
bool numeryk(std::string_view cZnak);
// FISK_ZNAKI(ckod): the first device kind beginning with ckod has its characters recorded.
bool fisk_znaki(std::string_view ckod);

// ---- GTU marks -------------------------------------------------------------------------------

// The code (2 characters) and list text of each mark 01 to 13.
struct GtuMark {
    const char* code;
    const char* text;
};
const GtuMark* gtu_marks(size_t& count);
// WYBOR_GTU(cMat, cNazwaMat, @cGTU): the chooser; true when the operator confirmed.
bool wybor_gtu(const platform::Value& cMat, const platform::Value& cNazwaMat,
               platform::Value& cGTU);
// OZ_TOW_GTU(): the mark of the card STAN_MAG stands on; true when one was stored.
bool oz_tow_gtu();
// DOD_TOW_GTU(cMat, nMag, nCena, @_oz_GTU). Always true.
bool dod_tow_gtu(const platform::Value& cMat, const platform::Value& nMag,
                 const platform::Value& nCena, platform::Value& _oz_GTU);
// USUN_GTU(@_oz_GTU): TYMCZAS stands on the line being deleted. Always true.
bool usun_gtu(platform::Value& _oz_GTU);

// ---- Minimum sale price ----------------------------------------------------------------------

// OBL_CMIN(@nCMin, lCzyBrutto, nWspCmin): the minimum sale price of the card STAN_MAG stands
// on, from its highest purchase price and the coefficient. Always true.
bool obl_cmin(double& nCMin, bool lCzyBrutto, double nWspCmin);
// PROC_CMIN(@nCenaMin, lCzyBrutto, @nProc): the coefficient window. Always true.
// own_card false: the card is being created and has no purchase price of its own yet (its
// minimum price computes to 0, whatever the record the list stands on).
bool proc_cmin(platform::Value& nCenaMin, bool lCzyBrutto, platform::Value& nProc,
               bool own_card = true);
// OK_CMIN(nMin): a typed minimum price is not negative.
bool ok_cmin(double nMin);
// OBLCMINALL(): recomputes and stores csp_min of every card of the branch. Always true.
bool oblcminall();

// ---- The card form and its saving ------------------------------------------------------------

// CHANGE_MATER(...) with the arguments of ChangeMaterArgs (goods/card/card.h): true when a card
// was written; the written card is then current.
bool change_mater(const ChangeMaterArgs& a);

// ---- Deletion and code change ----------------------------------------------------------------

// DEL_MATER(czy_del_fk): deletes the goods item STAN_MAG stands on; true when deleted. With
// refusal the deletion is unattended (a report deleting the goods of its rows): no message
// windows and no question about goods used on documents (the questions on substitutes and on a
// recipe stay); refusal gets why the goods item stayed, or what was deleted.
bool del_mater(bool czy_del_fk, std::string* refusal = nullptr);
// ZMIEN_SKROT(dodgrupy, czy_fk): a new goods code in every table that holds it.
bool zmien_skrot(bool dodgrupy, bool czy_fk);
// CLOSESKRBAS(@aBlokBazy): releases the tables locked for the code change, last first.
bool closeskrbas(platform::Value& aBlokBazy);

// Completes a deletion or code change that an earlier run left part-way (its process died):
// the removals or rewrites are carried to the end. Nothing is done while the station that
// started it still runs. True when nothing was left or all was completed.
bool finish_interrupted_goods_changes();

// The routines of other subsystems the card, the deletion and the code change reach, as entries
// a test may stand in for (platform/core/seam.h). goods_change_step marks each step between two
// changes of tables (the program does nothing there).
extern platform::Seam<bool(std::string_view)> deltowgr_entry;
extern platform::Seam<bool(std::string_view)> deltowzast_entry;
extern platform::Seam<bool(std::string_view, int, double)> deltowcen_entry;
extern platform::Seam<bool(std::string_view)> del_mat_dod_entry;
extern platform::Seam<bool(const platform::Value&)> mozna_matgrupy_entry;
extern platform::Seam<void(bool)> dodtowdogrupy_entry;
extern platform::Seam<void(int)> wypisz_okno_entry;
extern platform::Seam<std::string()> daj_id_new_entry;
extern platform::Seam<void(std::string_view)> goods_change_step;

}  // namespace goods
