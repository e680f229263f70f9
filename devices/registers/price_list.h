// The device price list FISKAL worked on by the operator: its browse, the entry form and its
// pickers, the search, order, price check and bulk change of a kind, the generator that copies
// goods cards into it, the selections of what was not sent, what changed and what is to be
// deleted, and the record of what was sent to a device (FISK_CEN) with its verification.
// Internal to devices/; devices/devices.h declares what other areas call.
//
// Every routine works on the open FISKAL (alias fiskal) with the device's FISK_URZ record
// current.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace devices {

// ---- Shared by the list's files ----------------------------------------------------------------

// The open table of an alias (nullptr when it is closed).
platform::db::WorkArea* reg_area(const char* alias);
// The device FISK_URZ stands on is a Novitus register.
bool novitus_device();

// ---- Entries ---------------------------------------------------------------------------------

// DOPISZ(show): an entry for the goods card STAN_MAG stands on; refused (with a message when
// show) without a fiscal name or PLU, or when its PLU or fiscal name is in the list already.
bool dopisz(bool show);
// EDYTUJ(_y, _x, kasa): the entry form of the current entry; false after Esc (nothing written).
bool edytuj(int y, int x, bool kasa);
// RODZAJ_P(), RODZAJ_I(), RODZAJ_C(): the record-kind, quantity-kind and price-kind pickers;
// the code chosen, "" after Esc.
std::string rodzaj_p();
std::string rodzaj_i();
std::string rodzaj_c();
// The field checks of the form: the code is one the device knows, or the picker gives one.
bool ok_dopis(platform::Value& code);
bool ok_ilosc(platform::Value& code);
bool ok_rodz_c(platform::Value& code);

// ---- Search, order and checks ----------------------------------------------------------------

// A live entry of the current enterprise and branch (the station's table may keep entries
// another enterprise or branch left in it; they are never shown, checked, changed or recorded).
bool entry_of_branch(platform::db::WorkArea& f);

// SPR_CENY(): the record number of the first entry (active order) priced 0 or above 999999.99,
// the list left on it; 0 (the list where it was) when every price is in range.
double spr_ceny();
// SAVE_ROD(rodzaj, co, jakie_tow): one kind for every entry (co 1 record kind, 2 price kind,
// 3 quantity kind; jakie_tow 1 all, 2 goods, 3 packaging); false for an empty code.
bool save_rodz(const std::string& rodzaj, const platform::Value& co = {},
               const platform::Value& jakie_tow = {});
// WYSW_PTASZ(marks): "*" for a marked entry, " " otherwise.
std::string wysw_ptasz(const std::vector<double>& marks);
// SH_RODZ_CENY(): the price kind of a Posnet register's entry as the browse shows it.
std::string sh_rodz_ceny();
// USTAWPORZADEK(): the list's order chosen (1 fiscal name, 2 PLU); false after Esc.
bool ustawporzadek();

// ---- The browse ------------------------------------------------------------------------------

// CENNIKFISK(ckodurz, czy_przesyl, @lKasowac): the list of the device shown, filled and edited;
// true when the operator asked for it to be sent (sending mode), false after Esc. lKasowac is
// set when the entry under the cursor at the sending is a deletion ("K").
bool cennikfisk(const std::string& kodurz, bool czy_przesyl, bool& kasowac);
// cen2mag(aPozycje, cKodurz): goods cards made from the entries of the device list FISKAL (the
// marked record numbers, or every entry when none are given) whose fiscal name no goods card
// holds, after the options screen (warehouse, sale price, goods type), under the goods
// register's table lock. FISK_URZ stands on the device; the areas come back as they were.
bool cen2mag(const std::vector<double>* pozycje, const std::string& kodurz);
// zrob_towar(@tekst, _mag, _cena, _gr): one goods card from the current FISKAL entry; false with
// the refusal lines in tekst (then "" when written).
bool zrob_towar(platform::Value& tekst, double mag, int cena, const std::string& gr);

// ---- Copying goods into the list -------------------------------------------------------------

// FC_GENERATOR(ckodurz): the selection generator over the goods cards of the branch, each card
// chosen into the list (added or brought in line), with its run report; true when a card was
// treated.
bool fc_generator(const std::string& kodurz);
// The generator's start check, row action and report frame.
bool fc_spr_selekcji(double& n_all, double& n_jest, double& n_niedopis, double& n_zmieniono);
bool fc_dop_towar(double& n_all, double& n_jest, double& n_niedopis, double& n_zmieniono);
platform::Value fc_nag_stop(double n_all, double n_jest, double n_niedopis, double n_zmieniono);

// FC_NIEPRZESLANE / FC_ZMIENIONE / FC_DOUSUNIECIA(ckodurz, lKombinacja, @l_skopiowane, @l_jest,
// @l_zmieniono, @przerwano): the goods never sent to the device, those changed since, and the
// sent entries whose goods card is gone (as deletions) into the list; true when a report row was
// written.
struct Selection {
    double skopiowane = 0, jest = 0, zmieniono = 0;
    bool przerwano = false;
};
bool fc_nieprzeslane(const std::string& kodurz, bool kombinacja, Selection& c);
bool fc_zmienione(const std::string& kodurz, bool kombinacja, Selection& c);
bool fc_dousuniecia(const std::string& kodurz, bool kombinacja, Selection& c);
// ZMIEN_Z1(@n_jest, @n_zmieniono, @linia_rap): the current entry made the deletion of the sent
// FISK_CEN record it stands on.
bool zmien_z1(double& n_jest, double& n_zmieniono, std::string& linia_rap);
// FC_KOMBINACJA(ckodurz, jak_kopiowac): two or three of the selections (5 to 8) in one report.
bool fc_kombinacja(const std::string& kodurz, int jak_kopiowac);

// DRUK_CENN(czy_przesyl): the list printed on the device the operator chooses, each entry with
// the goods code and warehouse of its goods card (a list to be sent: the card's name and rate).
void druk_cenn(bool czy_przesyl);

// ---- What was sent ---------------------------------------------------------------------------

// FC_ZAP_TOW(ckodurz): the current entry recorded as sent (a deletion removes its record).
bool fc_zap_tow(const std::string& kodurz);
// FC_ZAP_CEN(ckodurz): every entry recorded, under the file lock of FISK_CEN.
bool fc_zap_cen(const std::string& kodurz);
// FC_TOW_ZM(ckodurz, zmPorzadek): the current entry is not recorded or differs from its record.
bool fc_tow_zm(const std::string& kodurz, const platform::Value& zm_porzadek = {});
// POR_GRUPY(): the entry and the current FISK_CEN record are both packaging or both not.
bool por_grupy();
// FC_WERCEN(ckodurz, delNadmiar): the record of what the device holds brought in line with the
// list (and, with delNadmiar, the records of PLUs the list lacks removed); a summary shown.
// After a sending, the entries it left out (`left_out`, record numbers of FISKAL as sendps2
// gives them) are passed over: the register does not hold them.
bool fc_wercen(const std::string& kodurz, const platform::Value& del_nadmiar = {},
               const std::vector<uint32_t>& left_out = {});

// ---- A price list read back from a register -------------------------------------------------

// One record of a register's price-list file as DAJWAR_CEN cuts it; the unit and the packaging
// PLU are kept from the record before when the family gives none.
struct PriceLine {
    std::string plu, nazwa, vat, dzial, blokada, barcode, grupa, jm, opak;
    double cena = 0;
};
// The departments given a VAT symbol during one read.
using DeptRates = std::vector<std::pair<std::string, std::string>>;
// dajStDzial(cdzial, @cvat, @aDzStawki): the VAT rate of a register department asked among the
// active rates; on acceptance cvat takes its symbol and the pair joins the table (true); Esc
// leaves cvat " " and the table as it was (false).
bool daj_st_dzial(const std::string& dzial, std::string& vat, DeptRates& rates);
// DAJWAR_CEN(lin_dan, kod, ...): one record of the family's price-list file cut into an entry;
// false, after its message, for a record to be skipped.
bool dajwar_cen(const std::string& lin, std::string_view kod, PriceLine& out, DeptRates& rates);
// CNFIS_ZERO(handle, kodslo): the price-list file holds no goods (the position moves).
bool cnfis_zero(int handle, std::string_view kodslo);
// CENNPS2(ckodurz): the price list of the register FISK_URZ stands on read by its link into the
// empty FISKAL; false after its message when nothing usable was read.
bool cennps2(const std::string& kodurz);
// _KFCENNIK(): the menu entry: a register's price list read and shown.
void _kfcennik();

}  // namespace devices
