// The goods substitutes (table ZAMIEN): whether a goods item takes part in a substitute
// relation of the branch and the removal of its relations (for the goods deletion), the choice,
// adding, deletion and mirrors of substitutes (the window itself, INISHZAM ... USTAW_ZAM, its row
// contents and the deletion of every substitute of a goods key stand in
// catalog/substitutes/substitutes.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace goods {

// JEST_ZAMIEN(cKey): cKey is the goods code (13) + purchase price (13, 2 decimals) + warehouse
// (3); true when the goods item stands on either side of a relation of the branch.
bool jest_zamien(std::string_view cKey);
// DEL_ZAMIEN(cKey): deletes every relation of the branch naming the goods item on either side,
// each under its semaphore and record lock; false, with a message, when one could not be.
bool del_zamien(std::string_view cKey);

// DAJ_ZAMIENNIK(cKey, @cChoice): the full-size substitutes window of a goods key in picking
// mode; true with the chosen substitute's key in cChoice. False, with a message, when the goods
// card of the key is missing or is a recipe realised during sale. STAN_MAG comes back.
bool daj_zamiennik(const std::string& cKlucz, std::string& cKluczZam);

// DEL_ZAM([lLock]): deletes the current ZAMIEN record (locking it and its mirror when lLock)
// and turns its mirror one-sided (mark 0); false, nothing changed, when a lock or the
// semaphore is refused. NAPRAW_ZAM(): sets every mark of the branch by its mirror under the
// table's lock; false, with a message, when the lock is refused.
bool del_zam(bool lock = true);
bool napraw_zam();

// DODAJ_ZAM(cKey, lNew): adds a substitute to the goods key (or edits the remark of the current
// record); true when a record was appended or the remark written.
// OK_ZAMIEN0 / OK_ZAMIEN1: the check of the substitute field (may complete the substitute from
// its goods card or the goods list) and of the pair just before it is written. SLOWZAMIEN: the
// goods list as the substitute field's dictionary.
bool dodaj_zam(const std::string& klucz, bool nowy);
bool ok_zamien0(bool nowy, const std::string& klucz, std::string& code, double& cena, double& mag);
bool ok_zamien1(bool nowy, const std::string& klucz, const std::string& code, double cena,
                double mag);
std::string slowzamien(std::string& code, double& cena, double& mag);

// Mirrored substitutes. JEST_LUSTRZ(cKey, cCode, nMag, nPrice): the branch holds the record
// substitute -> goods item. ZAP_LUSTRZ(lLock, nMark): the mirror of the current record gets
// the mark (1 unless a number); true also when there is no mirror. ZAM_LUSTRZ(lLock): the
// mirror of the current record created (or marked) and both marked 1. ZAM_LUS_ALL(lMirrored):
// the current (new) record G -> Z carried over to the other substitutes of G.
bool jest_lustrz(const std::string& klucz, const std::string& code, double mag, double cena);
bool zap_lustrz(bool lock, const platform::Value& typ = {});
bool zam_lustrz(const platform::Value& lBlokada = {});
bool zam_lus_all(const platform::Value& lCzyLust = {});
// DEL_ZAM_LUSTRZ(cKey, cCode, nMag, nPrice[, lLock]): removes the mirror of the current record
// G -> Z (which then gets mark 0); false only when the mirror's removal was refused.
// DEL_L_ALL(cKey, cCode, nMag, nPrice, lLock, lMirrors): undoes what adding in ways 3 and 4
// spread between Z and the other substitutes of G (mirrored: deleting), before G -> Z goes.
bool del_zam_lustrz(const std::string& klucz, const std::string& code, double mag, double cena,
                    bool lock = true);
bool del_l_all(const std::string& klucz, const std::string& code, double mag, double cena,
               const platform::Value& lock, bool mirrors);

// One substitute's deletion whole: the records that deleting the current record G -> Z in a
// substitute way (1 to 4) changes are taken before the first change: G -> Z, its mirror and, in
// ways 3 and 4, the records between Z and every other substitute of G, each under its semaphore
// and (unless the table is locked whole) its record lock. One refused: those taken are given
// back, the refused record is named as the way's own step names it (the window's report for
// G -> Z and its mirror at p_query 3, unless the caller reports itself: the run deleting all
// substitutes), and the deletion is not to be made. The routines then run without locks of
// their own; all is given back when the hold ends, ZAMIEN on G -> Z again.
class DeletionHold {
  public:
    explicit DeletionHold(int way, bool window_report = true);
    ~DeletionHold();
    DeletionHold(const DeletionHold&) = delete;
    DeletionHold& operator=(const DeletionHold&) = delete;
    explicit operator bool() const { return held_; }

  private:
    void give_back();
    int area_ = 0;
    uint32_t current_ = 0;
    std::vector<uint32_t> semaphores_, locked_;
    bool held_ = false;
};

}  // namespace goods
