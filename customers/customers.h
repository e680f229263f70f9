// The customer register: the browser and picker over KONTRAHE (F_SPKONTR), the customer record
// editor and its checks, the record write, the printouts, the finance-account screens and the
// copy of customers from another enterprise.
//
// Every routine works on KONTRAHE open under the alias kontrahe (orders: 1 code, 2/5 short
// name, 3/6 name, 4/7 address, 8/9 NIP, 10/11 number, 12/13 EU NIP, 15 kind and code; the
// second of each pair puts the kind mark "1" regular / "2" one-time after the enterprise code).
// A customer whose code has the value 0 is the enterprise's empty customer: never edited,
// never copied. Routines that visit other tables give the caller's work areas back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace customers {

// ---- Customer record ----------------------------------------------------------------------

// The customer kind of the register's last call: "" all, "1" regular, "2" one-time. The
// editors, the blocked-NIP list and the copy between enterprises read it.
const std::string& ktora_grupa();
void set_ktora_grupa(std::string_view kind);
// The allowed digits of a customer's group: "123456789" with the marker file kontrah9 in the
// working folder, else "123".
std::string allowed_groups();
// The code a new customer of the current enterprise takes: the highest code plus one, right-
// aligned in six characters ("     1" for the first). The caller holds the table lock.
std::string next_code();
// The change marks of a changed customer record (the current record of w, whose lock the
// caller holds) that the suite's other modules read: the import mark of a changed record when
// it has none yet, the exchange mark emptied. Every write of a customer card sets them.
void mark_customer_changed(platform::db::WorkArea& w);

// ---- Checks and toggles (work in KONTRAHE, order and record kept) -------------------------

// SPR_NIP(cNip, lNew): false for a blocked number; a duplicate NIP passes only when the
// operator accepts it.
bool spr_nip(const std::string& nip, bool czy_nowy);
// SPR_LICENCJE(cNumber, lNew): a duplicate customer number passes only when accepted.
bool spr_licencje(const std::string& numer, bool czy_nowy);
// SPR_DOSTAWCA(@aRec, x, y, lValid): the status item DOSTAWCA: as a check a known status
// passes; otherwise the list of the ten status names is offered.
bool spr_dostawca(platform::Value& gety, int x, int y, bool czy_valid);
// ZMIEN_PARAM(lVat, y, @aRec): toggles the VAT payer (true) or the regular flag (false).
void zmien_param(bool co, int y, platform::Value& gety);
// SPF1_KONTR(): the next F_SPKONTR shows the list even when the customer is found directly.
bool spf1_kontr();

// ---- Record write -------------------------------------------------------------------------

// ZAMIANA(aBanks, @aRec, cNewCode, aAdd, aCopy): merges the additional data and the bank list
// into the record array and writes it into the current (locked) record with the exchange
// marks; a new customer (nowy_nr given) also gets przeds and its code. Nothing is written when
// the array equals the copy. False when the suite's write (with the archiving of the previous
// version) refused the record: then nothing of it was written.
bool zamiana(const platform::Value& tab_bank, platform::Value& gety,
             const std::optional<std::string>& nowy_nr, const platform::Value& dod_gety,
             const platform::Value& old_gety);

// ---- Editor -------------------------------------------------------------------------------

// DANE_KONTRAH(y, lNew, aNewKontr): the customer form at row y - 1; adds a customer or changes
// the current one. aNewKontr (an array) gives a new customer's NIP, name, postal code, town,
// street, building number. True when the record was written.
bool dane_kontrah(int y, bool czy_nowy, const platform::Value& aNewKontr = {});
// KONTR_DOD(@aAdd): the form of the eleven additional values. True.
bool kontr_dod(platform::Value& dod_gety);
// ED_DUZA_NAZWA(@aRec): edits the full name NAZWAPELNA of the record array. True.
bool ed_duza_nazwa(platform::Value& gety);
// USTAW_KOLOR(): {row colour, current-cell colour} of a register row by the status.
std::array<int, 2> ustaw_kolor();

// DAJ_N_STAT([nStat]): the trimmed name of a status number 0 to 3 (p_st_podst, p_st_info,
// p_st_zapyt, p_st_blok); without a number, of the current customer's blokada; "" otherwise.
std::string daj_n_stat(const platform::Value& stat = {});
// SHOW_KON_KAR(y, title, alias): the panel of a customer (of kontrahe, or of the work area of
// the alias) framed from row y - 1 (y - 2 with a title) to y + 11. Without a title the window
// is returned open (the caller closes it with ZWIN); with a title and no alias it waits for a
// key, closes itself and returns nil.
platform::Value show_kon_kar(int y, const platform::Value& title = {},
                             const platform::Value& alias = {});

// ---- Register browser and picker ----------------------------------------------------------

struct RegisterOptions {
    bool czy_dopuscic_pustego = false;  // the empty customer may be chosen
    platform::Value yn, xn;             // where the chosen name is written (both numeric)
    bool plan_kont = false;             // nothing about finance accounts
    int rozrachunki = 0;                // settlements mode 0, 1, 2 (only in "ROZRACH")
    platform::Value bil_od_do;          // a text appended to the title
    bool czy_w_gen = false;             // generator mode: no printing keys
    platform::Value bUserBlock;         // F1 evaluates it when a block
    bool lCzyCenniki = false;           // price-list mode
    bool lOpak = false;                 // packaging mode
    bool lWybOp = false;                // packaging window starts hidden; Enter chooses
    platform::Value aNewKontr;          // data of a customer to add at once
};
// F_SPKONTR(cKind, @cShort, @cCode, ...): the register of the kind; a customer found directly
// by short name (and code) is returned without the list. True when a customer was chosen:
// cShort and cCode then hold its short name and code and kontrahe stands on it.
bool f_spkontr(const std::string& kind, platform::Value& skrot_kontrah,
               platform::Value& kod_kontrah, const RegisterOptions& options = {});

// ---- Printouts, accounts, copy ------------------------------------------------------------

// TEST_NIP(cPrefix): the list of the customers of the kind whose NIP is blocked (table NIP),
// shown in the viewer.
void test_nip(const std::string& fk_war);
// The lines TEST_NIP shows (without the viewer), for the given output file; false when the
// file cannot be made or NIP does not open.
bool test_nip_file(const std::string& fk_war, const std::string& path);
// GG_KONTRAH(cKind): the customer list through the report generator.
void gg_kontrah(const std::string& jaki_kontrah);
// K_PL_KONT(cCode, cAccount): the chart of accounts of the working year.
void k_pl_kont(const std::string& nr_kont_fk, const std::string& konto);
// POKAZ_KONTA(): the settlement accounts of the current customer.
void pokaz_konta();
// K_ROZRACH(cCode): the settlements key; does nothing.
void k_rozrach(const std::string& kontrahent);
// _PRZEDS(): copies the customers of the kind from the enterprise PRZEDS stands on; 0 after a
// copy run, 1 otherwise.
int _przeds();

// ---- Chip-card reader (a keyboard wedge: the card's data arrive as keystrokes) ---------------

// NIP_Z_CZYT(@cNip): whether the key just read (LASTKEY) and the keys that follow it within the
// reader's waiting time form a card NIP (13 characters, NNN-NNN-NN-NN or NNN-NN-NN-NNN); cNip
// then holds its 10 digits. Otherwise the keys read ahead, but the first, go back to the queue.
bool nip_z_czyt(platform::Value& nip);
// CZY_TO_NIP(@cText): whether the text is a card NIP; the text becomes its digits.
bool czy_to_nip(std::string& text);
// CZYT_POLE(aField): one card field {row, col, text, echo width} read up to the Down-arrow
// code; false on Esc or a pause (the text then unchanged).
bool czyt_pole(platform::Value& field);
// CZYT_KARTE(nRow, @aRec): the eleven fields of a card into the record array; nothing changes
// unless all were read.
bool czyt_karte(int r, platform::Value& gety);
// DAJ_KOD(cKod5): "00950" as "00-950".
std::string daj_kod(const std::string& kod5);
// PAR_CZYT_KART(): the reader's parameter screen (p_cz_tryb, p_cz_ocz, saved in "vorna").
void par_czyt_kart();

// DAN_KON_KAR(y, lNew, lAutomatic): the card customer editor over the information window; in
// automatic mode the ten card fields come from the card (Alt+F4) and are not typed. True when
// the record was written.
bool dan_kon_kar(int y, bool czy_nowy, bool czy_automat);

// ---- Packaging balances of the customers ----------------------------------------------------

// GG_KNTOPAK(cKind): the report of the returnable packaging that the customers of the kind hold
// in the current branch, through the report generator; its summary by packaging and warehouse
// is shown (and printed on F6) at the end. KNT_OPAK and STAN_MAG get their state back.
void gg_kntopak(const std::string& jaki_kontrah);
// PRZYGKOPAK(@aBlocks, @aDefinitions, @aCaptions, lMatka): appends the packaging columns of a
// KNT_OPAK row: nine (shown by default when lMatka is true), and without lMatka the customer's
// two balance columns as well.
bool przygkopak(platform::Value& baza1, platform::Value& baza2, platform::Value& baza3,
                const platform::Value& lMatka = {});
// FUN_MATKA(): the current customer's balance at purchase and at sale prices into the privates
// _saldo_zak and _saldo_sp (each row rounded to 2 decimals); KNT_OPAK (order 2) is left on the
// customer's first balance row. False, balances 0, when the customer has none in the branch.
bool fun_matka();
// FUN_DZIECKO(): adds the current KNT_OPAK row into the summary table sum_opak; whether the
// packaging has its goods card in the row's warehouse.
bool fun_dziecko();
// ZROB_BAZE(cName): creates, opens (alias sum_opak, exclusive) and indexes the summary table
// cName + ".dbf"; false, with nothing left behind, when it cannot.
bool zrob_baze(const std::string& naz_baza);
// DAJ_KONC_WYDRUK(cName): the summary window of sum_opak (F6 prints it); then the table and its
// index are closed and erased. True.
bool daj_konc_wydruk(const std::string& plik);
// ACH_OPAK(nMode): the summary browse's key callback: 0 ends, 1 goes on, 2 redraws.
int ach_opak(int tryb);
// DR_SUM_OP(): prints the statement of sum_opak on the device the operator chooses. True.
bool dr_sum_op();

}  // namespace customers
