// The reservations of customer orders in the reservation table ZAMOW: writing an order's
// reservations, applying them to the goods cards, the reserved quantity of one goods item and
// the check of an item's quantity against what orders hold.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/record_file.h"

namespace orders {

// POZ2ZAMOW(cOdn, @opisbledu): rebuilds the reservation records of the order from its lines,
// handing the reservation the order held over to the new records of the same stock; releases
// what cannot be handed over. Silent (no window) when opisbledu holds text; the failure is
// described there.
bool poz2zamow(const std::string& cOdn, platform::Value* opisbledu = nullptr);
// ZAMOW2MAG(cOdn, @opisbledu): applies the order's records to the goods cards (rezerwacja
// moves by new_blok - il_blok; il_blok takes new_blok), all locks taken before any write.
bool zamow2mag(const std::string& cOdn, platform::Value* opisbledu = nullptr);
// The reservation records of a deleted order removed: each record's il_blok leaves its goods
// card as the record goes. Every record and card is locked first (record locks; the deletion
// holds the tables) and nothing is written unless all were had; a card that no longer exists
// holds nothing to give back. False when a lock was refused: all stays for a later attempt.
bool usun_rezerwacje(const std::string& cOdn);
// DEL_WRK(lProgress, nTotal, @nCounter): deletes the records left under the workstation's
// temporary reference; false at the first record that cannot be locked.
bool del_wrk(bool czy_z_belka = false, double ile_rek = 0, double* licznik = nullptr);
// BYL_TOWAR(lSprIlBlok): a lower line of the current ZAMOW record's order holds the same stock
// record (with lSprIlBlok: and has il_blok equal to new_blok).
bool byl_towar(bool spr_il_blok = false);

// REZERWACJA(nPorzadek, cnParam, lSprPozost): the reservation editor of an order (1) or of
// the goods item of the current STAN_MAG card (3); true: apply the new reservations.
bool rezerwacja(int nPorzadek, const platform::Value& cnParam,
                const platform::Value& lSprPozost = {});
// SPR_POZOST(nPorzadek, @sa_pozost): the leftovers of an earlier edit among the records of the
// order whose header is current in NAGLOWEK (1) or of the current STAN_MAG card (3); the
// operator takes them into this edit (sa_pozost true) or they are reset to il_blok under
// locks. False when a leftover could not be locked (nothing reset).
bool spr_pozost(int nPorzadek, bool& sa_pozost);
// DAJREALZAM(): "Zrealizowane    " when the order of the current ZAMOW record is realised
// (status 3), "Nie zrealizowane" otherwise, blanks when its header is gone. DAJ_N_K(n): the
// current customer's name, cut to n characters with "..." when longer.
std::string dajrealzam();
std::string daj_n_k(int dlugosc);

// What the reservation dialog showed of the current card, read with nothing held: a write the
// dialog decided takes the card (its semaphore when `semaphore`, then its record lock), finds
// the same figures there, and otherwise writes nothing and sets `changed` (another station
// changed the card while the operator was in the dialog).
struct CardShown {
    bool blokada = false;
    double rezerwacja = 0;
    bool semaphore = true;
    bool changed = false;
};

// ZAP_REZ_TOW(wymag_rez, _blokada): the goods item's reservations edited and written, the
// card's rezerwacja moved by the same amount and its blokada set; with `shown`, only when the
// card still holds what the dialog showed. ZERUJ_REZERWACJE(): every
// reservation record of the current card's goods item set to 0; `left` is what the item's
// records still hold after it (records another station added meanwhile, which it leaves).
bool zap_rez_tow(const platform::Value& wymag_rez, bool blokada, CardShown* shown = nullptr);
bool zeruj_rezerwacje(double& left);

// SKR_KONTR(code) / NAZ_KONTR(code): the short name / name of the customer (KONTRAHE in its
// current order 1), in screen form; blank when missing. DAJ_D_DATE(): the date of the order of
// the current ZAMOW record (NAGLOWEK in order 3); an empty date when missing. WYDR_REZ(): the
// print of the current card's reservations (from the list, whose scopes it walks).
std::string skr_kontr(const std::string& code);
std::string naz_kontr(const std::string& code);
platform::Value daj_d_date();
bool wydr_rez();

// DAJ_IL_REZ(@all_il_rez, czy_real_zam): the part of the card's reservation held for the lines
// of the document under edit (TYMCZAS) of the current line's goods, warehouse and price.
bool daj_il_rez(double& all_il_rez, bool czy_real_zam = false);

// REZPOTERM(): the reservations of the customer orders of a period asked for, whose realisation
// date has come (or is empty), released record by record with a run report offered at the end;
// false when the report could not be written. ZAP_RAP(nHandle, cLine): the line and CR LF
// written to the open file; false (with a message) when not all of it was written.
bool rezpoterm();
bool zap_rap(int handle, const std::string& line);

// A change of reservations a station left part-way (it died): the half-built records of its
// rebuild removed and every goods card concerned set to the sum of what its records hold. Run
// at start-up; a change whose locks cannot be had now is left for a later start.
void finish_interrupted_reservations();
// The reservations of the orders a document's save gives up in place (ZAMOW is not kept in the
// save's journal): before the records of an order change, their numbers and quantities are
// recorded in a record file of the station, and the record stays until the save's commit point
// (end) or until the save has put them back itself (end as well). A station that dies with the
// record left is judged at the next start: the save's journal completed or discarded first,
// then, when the document did not come to be, the records get their quantities back; every
// goods card concerned is set to the sum of what its records hold.
class ReservationRelease {
  public:
    struct Line {
        uint32_t recno;
        double il_blok, new_blok;
    };
    ReservationRelease() = default;
    ~ReservationRelease();
    ReservationRelease(const ReservationRelease&) = delete;
    ReservationRelease& operator=(const ReservationRelease&) = delete;
    // Before the records of the order change for the document (its reference); false when the
    // record could not be written: nothing may change then. Each line: a record of the order,
    // its goods card in cards (warehouse, goods, price). An order recorded already keeps what
    // its first record holds.
    bool record(const std::string& document, const std::string& order,
                const std::vector<Line>& lines, const std::vector<std::string>& cards);
    void end();

  private:
    std::vector<std::unique_ptr<platform::db::HeldRecordFile>> files_;
    std::vector<std::string> orders_;
};
// The entry of a goods card in a change record: warehouse, goods code, price.
std::string reservation_card(int magazyn, const std::string& material, double cena);

// A hook called at each point a change of reservations has written to disk (tests kill the
// station there).
void set_reservation_point_hook(std::function<void()> hook);

}  // namespace orders
