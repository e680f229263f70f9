// The suite's customer services: the customer picker over KONTRAHE, tax-number services (NIP,
// REGON, PESEL), customer statuses, the archive of earlier versions of customer, branch and
// enterprise data, the customer's debt from the settlements, and the small windows of the
// customer register (detail panel, additional data, bank accounts, sale block).
//
// KONTRAHE is keyed by the enterprise p_przds (Part of every key); a customer whose code has
// the value 0 is the enterprise's empty customer. Every routine that moves a table gives the
// caller's selected work area back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::suite::customers {

// ---- Picker -----------------------------------------------------------------------------

// The arguments of F_KONTRAH besides the short name and the code (both by reference).
struct PickerOptions {
    std::string grupa;           // "" all customers, "1" regular, other: one-time
    bool allow_empty = false;    // the enterprise's empty customer may be returned
    const Value* row = nullptr;  // where the chosen name is written (both numeric)
    const Value* col = nullptr;
    std::string title_suffix;  // appended to the window title after a blank
    bool force_list = false;   // the list is shown even for a customer found at once
};
// The program's customer register as F_KONTRAH calls it (installed by the layer above): true
// when a customer was found or chosen, its short name and code then in skrot and kod and
// KONTRAHE standing on it.
using CustomerRegister = std::function<bool(Value& skrot, Value& kod, const PickerOptions& o)>;
void set_customer_register(CustomerRegister r);

// F_KONTRAH(lFlag, cGroup, @cShort, @cCode, lMayBeEmpty[, nRow, nCol, ...]): finds the customer
// of the short name (and, among equal short names, of the code) at once; otherwise, or after
// F1_KONTRAH, shows the customers of the kind near the short name for the operator to choose.
// True when a customer was found or chosen: cShort and cCode then hold its short name and
// code and KONTRAHE stands on it. False on Esc (both unchanged).
bool f_kontrah(Value& skrot, Value& kod, const PickerOptions& options = {});
// F1_KONTRAH(): the next F_KONTRAH shows the list even when the short name is unambiguous.
void f1_kontrah();

// A list of customers kept in a table of its own, as DOD_KONTR adds to it.
struct CustomerList {
    std::string alias;       // the list's table, open
    int order = 1;           // its order by the customer's code
    std::string code_field;  // the code field: the register's code right-aligned to its width
    // Puts the fields of the customer on which KONTRAHE stands, each through put, into the
    // list's row: a new row is then appended whole in one write, a row already there is
    // changed under its lock. False when the customer cannot be copied (a new row is not
    // added).
    using PutField = std::function<void(const char* field, const Value& v)>;
    std::function<bool(const PutField& put)> copy;
};
// DOD_KONTR(): the window "Wprowadz` kontrahenta": the operator gives one customer (its short
// name checked by the picker; F2/F3/F4 the picker over all, regular or one-time customers),
// which is added to the list, or whose row is refreshed when it is there already. Esc asks
// whether to give up. True when a row was added or refreshed; the list then stands on it.
bool dod_kontr(const CustomerList& list);
// The kind of the last F_KONTRAH ("" all, "1" regular, "2" one-time).
const std::string& ktora_grupa();

// ---- Tax numbers ------------------------------------------------------------------------

// NIP_KOD_KRAJU(cNip): the letters of the number's country prefix ("DE" of "DE123456789"),
// empty when it has none.
std::string nip_kod_kraju(std::string_view nip);
// NIP_KRAJ(cNip): the country of a tax number, empty for a domestic one (no prefix or "PL").
std::string nip_kraj(std::string_view nip);
// True for a number with the prefix of another EU member state ("DE123456789"); false for a
// domestic one (no prefix or "PL"), one of a country outside the EU, and none.
bool nip_eu_member(std::string_view nip);
// _DAJ_NIP_(cNip): the number as EDI++ lines carry it: a domestic one in its printed form
// "123-456-78-19", a foreign one as typed with its prefix (blanks removed), empty for none.
std::string daj_nip_edi(std::string_view nip);
// BAD_NIP(cNip): false when the number is one of the suite's blocked numbers (table NIP),
// true when it may be used (also when it is empty).
bool bad_nip(std::string_view nip);
// Checks of REGON (9 or 14 digits) and PESEL (11 digits) check digits.
bool regon_valid(std::string_view regon);
bool pesel_valid(std::string_view pesel);
// VNIP / VREGON / VPESEL(x, nMode): field checks. An empty value and, for VNIP, a number with a
// foreign country prefix pass. Otherwise a number with a wrong check digit: mode 0 passes,
// mode 1 passes when the operator accepts it, mode 2 is refused with a message.
bool vnip(const Value& nip, int mode);
bool vregon(const Value& regon, int mode);
bool vpesel(const Value& pesel, int mode);
// _NIP(cField): F2 help of a NIP field: a list of the number's forms (printed domestic, EU,
// digits only); the chosen one goes into the field being edited. False on Esc or outside a
// read.
bool _nip(std::string_view field);
// ALL_NUMERICS(cText): the digits of the text, in order.
std::string all_numerics(std::string_view text);

// ---- Short name -------------------------------------------------------------------------

// SPR_KSKROT(lNew, cShort): the short-name check of the customer form: an empty short name is
// refused; one that another customer of the enterprise carries passes only when the operator
// accepts it. With cShort nil the field being edited is checked.
bool spr_kskrot(bool nowy, const Value& skrot = {});

// ---- Statuses ---------------------------------------------------------------------------

// The stored form of a status in `dostawca` is its number 1 to 10 (p_kntst1 ... p_kntst10)
// right-aligned in two characters; an empty or unknown stored value is status 1.
// SHSTKONTR(cStored[, lEdit]): the status name, padded to 19 characters for editing, trimmed
// otherwise.
std::string shstkontr(std::string_view stored, bool edit = false);
// The stored form of status n (1 to 10); "" for a number that is no status.
std::string stored_status(int n);
// NRSTKONTR(cName): the stored form of a status name (trimmed, case ignored); status 1 for an
// unknown name.
std::string nrstkontr(std::string_view name);
// SLSTKONTR(): the dictionary of the ten status names, edited and saved with the enterprise's
// settings. True when saved.
bool slstkontr();
// KONTR_BLOK(): edits the current customer's sale block (blokada 0 basic, 1 information,
// 2 question, 3 blocked) and its message (blok_opis) under the record's lock. True when stored.
bool kontr_blok();

// ---- Archive of earlier versions --------------------------------------------------------

// SA_ZMIANY(aCopy, aEdited): true when the two record arrays differ.
bool sa_zmiany(const Value& copy, const Value& edited);
// ZMIANY2BAZY(aRec, cTable, cKey, aPrev): writes the record array into the current record of
// the table (the caller holds its lock) after storing aPrev, when it is an array, as the version
// that was valid until today. True when both were written.
bool zmiany2bazy(const Value& rec, std::string_view table, std::string_view key, const Value& prev);
// DANE_ARCH(cTable, dDate): the data of the current record of "KONTRAHE", "ZAKLAD" or "PRZEDS"
// as valid at the date, as an array of {NAME, value}: the archived version whose validity
// covers the date, else the record as it stands. Without a date: _data_kont for a customer,
// _data_zakl for a branch, today otherwise. An empty array when the table is not open or
// stands on no record. A branch's data set names its accounts by slot: "BANK" (konto) and
// "BANK1" to "BANK5" (konto1 to konto5), its bank's name "NAZWA_BANK".
Value dane_arch(std::string_view table, const Value& data = {});

// ---- Debt -------------------------------------------------------------------------------

// OBL_ZADLUZENIE(cCode, @nDebt, NIL, @lOverdue): the customer's debt: what remains to pay of
// its sale settlements in every branch of the enterprise (ROZRACH), and whether one of them is
// past its payment date. False when the settlements cannot be read.
bool obl_zadluzenie(std::string_view kod, double& dlug, bool* po_terminie = nullptr);

// ---- Selection of the report generator --------------------------------------------------

// KNTSTGEN(): the standard customer-selection definition of the generator.
Value kntstgen();
// PRZYGKONTR(cKind, @aBlocks, @aDefinitions, @aCaptions): the generator's catalogue of customer
// columns (short name, name, address, NIP, EU NIP, number) for the kind.
void przygkontr(const std::string& kind, Value& blocks, Value& definitions, Value& captions);
// SEL(26 arguments): the customer-selection engine. Argument 1 is the screen's title, 3 to 5
// the catalogue PRZYGKONTR fills (value blocks, definition strings, captions) and 26 the memory
// file of the selection. The operator sets conditions on the catalogue's columns, starting from
// those the file holds; F10 (Ctrl+W) stores them in the file as the condition text
// `r_selekcji` (brackets as the characters 16 and 17, tk::selection_text; empty for none),
// beside whatever else the file holds; Esc stores nothing. The other arguments are taken as
// given and not used. True when stored.
bool sel(const std::vector<Value>& args);
// The picture of a generator column of the customer's postal code: the code is kept as its five
// digits and printed "31-000" (one kept with its hyphen, as older data has it, prints the same).
inline constexpr const char* kPostCodeColumnPicture = "\"@R 99-999\"";
// DajKontr(n): the picker a generator column names for a customer value: the operator chooses a
// customer and gets its field n (1 short name, 2 name, 3 city, 4 street, 5 house, 6 flat,
// 7 postal code, 8 post office, 9 NIP, 10 REGON, 11 group, 27 EU VAT number, 40 country code);
// nil on Esc or for another number.
Value dajkontr(int n);
// The field n of the customer on which KONTRAHE stands, as DajKontr gives it.
Value customer_field(int n);

// ---- Windows of the register ------------------------------------------------------------

// SHOW_KONTRAH(nRow): the detail panel of the current customer from the row down; returns the
// screen beneath for ZWIN.
Value show_kontrah(int row);
// SHOW_DOD(): the current customer's additional data, until a key is pressed.
void show_dod();
// POK_BANKI(): the current customer's bank accounts, until a key is pressed.
void pok_banki();
// DOD_BANKI(@aBanks, lEdit): the 18-item bank list (items 1-9 bank names of bank, bank1 ...
// bank8; items 10-18 their account numbers) shown, and edited when lEdit. True when changed.
bool dod_banki(Value& banki, bool edit = true);
// EDYT_KONTR(): edits the name, address and NIP of the current customer; the previous version
// is archived. True when stored.
bool edyt_kontr();
// ADR_KORESP(nRow, @aRec): edits the correspondence address (KORALIAS, KORULICA, KORNR_M,
// KORKOD, KORMIASTO, KORPOCZTA, KORTEL) in the record array; items it lacks are passed over.
// True when confirmed.
bool adr_koresp(int row, Value& rec);
// OSP_ODSW(): reads the current customer again from the table (after other routines changed
// the settlements or the customer). True.
bool osp_odsw();

}  // namespace platform::suite::customers
