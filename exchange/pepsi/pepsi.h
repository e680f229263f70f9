// The Pepsi distributor interface: the order register's tables in the Pepsi data folder, the
// reading of Pepsi order files into them and the take-over of the customers the files name.
//
// The register's tables are shared by every station of the enterprise: an order file is read
// under table locks of PSI_NAGL, PSI_POZ and PSI_KONT held for the whole file, and each order
// of the file enters the register whole (its header, its lines, its goods cards, its customers)
// or not at all.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace exchange::pepsi {

// PSI_KATALOG(): the Pepsi data folder of the enterprise, in the program's form, without a
// trailing separator (the same for every station of the enterprise).
std::string psi_katalog();

// PSI_KAT_ZROB(@cSciezka): cSciezka set to the Pepsi data folder, made when missing, and the
// tables PSI_NAGL, PSI_POZ and PSI_KONT made and indexed when missing. False when the folder
// cannot be made or a table fails (its message shown).
bool psi_kat_zrob(std::string& cSciezka);
// PSI_CR_BAZA(cSciezka, lIndeksowanie, cAlias): the table cAlias of the folder made (and
// indexed) when missing, indexed when its index file is missing, packed and indexed again on
// request. A table made by the call that could not be indexed is removed again.
bool psi_cr_baza(const std::string& cSciezka, bool lIndeksowanie, const platform::Value& cAlias);
// PSI_BAZ(cSciezka, cAlias): creates one table of the register by its alias (psi_nagl,
// ar_psi_n, psi_poz, ar_psi_p, psi_kont); false for any other alias.
bool psi_baz(const std::string& cSciezka, std::string_view cAlias);
// PSI_INDEKSY(): every table of the register (and each archive table that exists) packed and
// indexed again; a table in use is said and left as it was. Always true.
bool psi_indeksy();

// ---- Order files ----------------------------------------------------------------------------

// DAJ_DANE(cLinia): the fields of an order-file line, from its fourth character, split at ";".
std::vector<std::string> daj_dane(std::string_view cLinia);
// PSI_ODN_NEW(): the reference of a new order of the branch, right-aligned in six characters
// (above every reference of PSI_NAGL, PSI_POZ and sp_psi_odn).
std::string psi_odn_new();

// The reading of one order file (the folder sp_psi_ka1, file names beginning with sp_psi_in1):
// the file named `file` (a name in that folder) read into the open register tables; `recorded`
// is the name written into plik. Every line is checked before the first order is written; a
// fault names the file and the line and leaves the register as it was. False when the reading
// stopped before the end of the file.
bool read_order_file(const std::string& file, const std::string& recorded);
// PSI_KOP_ZAM(): the operator chooses an order file and it is read (read_order_file).
bool psi_kop_zam();

// ---- Customers ------------------------------------------------------------------------------

// PSI_SKRKON(cNazwa): the trimmed name cut or padded to 10 characters.
std::string psi_skrkon(std::string_view cNazwa);
// PSI_SKR2KON(): the next free numeric short name of the enterprise, right-aligned in 10.
std::string psi_skr2kon();
// OK_SKROT(cSkrot): true when no customer of the enterprise has that short name (else said).
bool ok_skrot(const std::string& cSkrot);

// The new-customer form: the shown name, the Pepsi customer number and the proposed short name;
// the entered short name, or false when the operator leaves without saving. A seam so that a
// test can answer it.
extern platform::Seam<bool(const std::string& shown, const std::string& number, std::string& skrot)>
    new_customer_form;

}  // namespace exchange::pepsi

namespace exchange::pepsi {

// ---- Links between documents and orders -----------------------------------------------------

// The header of the branch's Pepsi order of reference cOdnPsi (a document's odn_psi), sought
// in its reference order: in the register PSI_NAGL, else, once the archive run moved it there,
// in AR_PSI_N when that is open. The area found stands on the order, its order as it was; null
// when neither holds it. Every reader that starts from a document looks its order up here.
platform::db::WorkArea* psi_order_of(const std::string& cOdnPsi);
// The archive of order headers AR_PSI_N opened shared from the Pepsi folder (native path) when
// the archive run made it there: 1 opened (the caller closes it), 0 no archive yet, -1 it could
// not be opened (said).
int open_order_archive(const std::string& native_folder);

// ZAP_ODN_PSI(cOdn_vor, cOdn_psi, lOtwierac): the document's reference written into the order
// header (PSI_NAGL opened and closed here when lOtwierac and not open yet); when that cannot be
// done the document header's odn_psi is emptied and the operator told. True when written.
bool zap_odn_psi(const std::string& cOdn_vor, const std::string& cOdn_psi, bool lOtwierac);
// CZY_F_PSI(@lNieStrStaw): for the document being printed (a print form with druk_psi), the
// Pepsi tables opened (those already open used as they stand) and PSI_NAGL put on the order of
// the header's odn_psi; true when there is one, lNieStrStaw true for an order of a kind other
// than ZASN and ZRDN. Only the tables it opened are ever closed by it.
bool czy_f_psi(bool& lNieStrStaw);
// PSI_DAJ_JM([cOdnVor]): the unit of the order line of the current document item ("" when none).
std::string psi_daj_jm(const platform::Value& cOdnVor = {});
// PSI_ST_VAT([cOdnVor]): the VAT rate of that order line as two characters ("" when none).
std::string psi_st_vat(const platform::Value& cOdnVor = {});
// PSI_SYMB_ZAM(cOdnPsi): the kind of the branch's order, "PPSI" when there is none.
std::string psi_symb_zam(const std::string& cOdnPsi);
// PSI_DELDOK(): the order of the current document header deleted with its lines. Always true.
bool psi_deldok();

// KOP_OP_PSI(lOperZak, lNewNetto): every packaging of the setting sp_psi_op put on the edited
// document (TYMOPAK) with its sale price on the document's basis; false after a failure, with
// the lines this call added taken away again.
bool kop_op_psi(const platform::Value& lOperZak = {}, const platform::Value& lNewNetto = {});

}  // namespace exchange::pepsi

namespace exchange::pepsi {

// ---- Settings -------------------------------------------------------------------------------

// PSI_PARAM(): the settings screen of the Pepsi interface; saves the parameter set when left
// without Esc. Always true.
bool psi_param();
// OK_MAG_PSI(@nMag): the warehouse exists in the branch, or the operator picks one (nMag takes
// it); false when none is picked.
bool ok_mag_psi(platform::Value& nMag);
// PSI_NAZ_MAG(nNrMag): the trimmed name of the branch's warehouse ("" when there is none).
std::string psi_naz_mag(int nNrMag);

}  // namespace exchange::pepsi

namespace exchange::pepsi {

// ---- Archive --------------------------------------------------------------------------------

// PSI_ARCH_ZROB(@cSciezka): the Pepsi folder and the archive tables made where missing.
bool psi_arch_zrob(std::string& cSciezka);
// DAJ_D_DOM(cAlias, lDataPocz): the first (or last) delivery date of the branch in the table.
platform::Date daj_d_dom(std::string_view cAlias, bool lDataPocz);
// The period screen of the archive runs; false after Esc.
bool psi_period(platform::Date& d_od, platform::Date& d_do);
// DOKI2ARCH(): the orders of a period moved into the archive. ARCH2DOKI(): copied back.
bool doki2arch();
bool arch2doki();

}  // namespace exchange::pepsi

namespace exchange::pepsi {

// ---- Documents from orders ------------------------------------------------------------------

// The reference of the saved document of the branch made from the order (NAGLOWEK odn_psi),
// "" when there is none.
std::string document_of_order(const std::string& odn);
// Whether a document was made from the order: its odn_vor, or a saved header naming it (the
// order's odn_vor is then completed).
bool order_done(const std::string& odn);
// Whether the order's odn_vor names a document that still stands; a link to a document since
// deleted is cleared (the order may be copied or deleted again) and gives false.
bool order_linked(const std::string& odn);
// Whether the current record of the order header area, read again from the table, is still the
// live order of the branch with the reference odn: false when another station deleted it or
// moved it to the archive, or its record holds another order. Asked under the order's semaphore.
bool order_still_stands(platform::db::WorkArea& orders, const std::string& odn);
// Says that the order of the reference is not in the register.
void say_order_gone(const std::string& odn);
// PSI2VORNA(): a sale document (an offer for ZRDP and ZRDN) made by the sales driver from the
// order psi_nagl stands on, with the document kind its settings assign; the order held under
// its semaphore meanwhile and refused when a document was made from it already. The driver's
// result. The register passes the reference of the order its row shows (odn): nothing is made
// when the record it stands on no longer holds that order (said).
bool psi2vorna();
bool psi2vorna(const std::string& odn);

}  // namespace exchange::pepsi

namespace exchange::pepsi {

// ---- The order register ---------------------------------------------------------------------

// The picker's filter of the register: the customer, the order kind ("Wszystkie": every kind),
// the document type ("W": every type) and the delivery dates.
struct PsiPicker {
    std::string kontr, rodz_zam, rodz_dok;
    platform::Date od, do_;
};
// PSI_DOKI([cKontr, cRodzZam, cRodzDok, dDataOd, dDataDo, @cOdnDok]): the register of the
// branch's Pepsi orders; the menu's register without a picker, else the matching orders only,
// Enter choosing one (its reference into cOdnDok, true).
bool psi_doki(const PsiPicker* pick = nullptr, std::string* cOdnDok = nullptr);
// DAJ_DOK_PSI(cKontr, cDokFirm, @cOdnPsi, dDataDok): the order kind and type the settings assign
// to the document kind, and one order of the customer delivered that day chosen in the picker.
bool daj_dok_psi(const std::string& cKontr, const std::string& cDokFirm, std::string& cOdnPsi,
                 platform::Date dDataDok);
// SKROT_KONTR(cKontr): the customer's short name (blanks when there is none).
std::string skrot_kontr(const std::string& cKontr);
// PLATNOSC(): the payment term of the current order in 18 characters.
std::string platnosc();
// PSI_DEL_ZAM(): the current order deleted with its lines; given the reference of the order the
// register shows (odn), nothing is deleted when the record no longer holds that order (said).
bool psi_del_zam();
bool psi_del_zam(const std::string& odn);

}  // namespace exchange::pepsi

namespace exchange::pepsi {

// PSI_WPISZ(cOdnPsi, @zam_psi, lOtwarte): the lines of the order copied into the work table of
// the sales document under edit (TYMCZAS), each checked against stock, with the order's
// packaging; zam_psi takes the order's kind ("PPSI" when nothing was copied).
bool psi_wpisz(const std::string& cOdnPsi, std::string& zam_psi,
               const platform::Value& lOtwarte = {});

}  // namespace exchange::pepsi

namespace platform::tk {
class TBrowse;
}

namespace exchange::pepsi {

// The register's window of the current order's lines: made for the order key (zaklad +
// odnosnik), shown again for another order, and given the keyboard until the operator leaves.
std::shared_ptr<platform::tk::TBrowse> inishpoz(const std::string& klucz);
bool freshshpoz(platform::tk::TBrowse& przeglad, const std::string& key);
bool showpoz(platform::tk::TBrowse& przeglad, const std::string& klucz);

}  // namespace exchange::pepsi

namespace exchange::pepsi {

// What a new demo data folder needs to try the Pepsi reports (for the current enterprise and
// branch): the folder the Pepsi files arrive in, the identifiers of the sales report and the
// stocktaking file (so that their names begin with them), the stocktaking pattern's identifier and a
// pattern listing goods of the Pepsi warehouse. What could not be written, by name.
std::vector<std::string> write_demo_settings();

}  // namespace exchange::pepsi
