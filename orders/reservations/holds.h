// What the reservation routines share: the keys of the reservation table ZAMOW and of the
// goods cards it points to, the message mode (screen or silent), and the holds a change takes.
//
// Every routine that changes reservations takes all the semaphores and record locks it needs
// before it writes, and gives back exactly those it took itself (a semaphore is counted per
// section, a record lock the caller already held is left to the caller), so a caller that
// holds a document header or a goods card keeps it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/record_file.h"
#include "platform/toolkit/browse_db.h"

namespace platform::db {
class WorkArea;
}
namespace platform::tk {
class TBrowse;
}

namespace orders::rez {

// Orders of ZAMOW.
inline constexpr int kOrderLine = 1;   // zaklad + odnosnik + nr_poz
inline constexpr int kOrderStock = 2;  // zaklad + odnosnik + magazyn + material + cena + nr_poz
inline constexpr int kOrderItem = 3;   // zaklad + magazyn + material + cena + dokument + nr_dowodu

// The workstation's temporary reference: "WRK" and the first three characters of the
// environment variable WRK, padded to six.
std::string temporary_reference();
// The installation profile that guards reservations with record locks alone.
bool kwartel();
// The work area of an alias; a RuntimeError naming it when the table is not open.
platform::db::WorkArea& area(const char* alias);

// The goods item part of the keys of ZAMOW order 3 (collation form): branch, warehouse, goods
// code, price.
std::string item_key(int magazyn, const std::string& material, double cena);
// Seeks the goods card (filt "11") of a reservation in STAN_MAG, order 2; true when found.
bool seek_card(platform::db::WorkArea& stan_mag, const std::string& material, double cena,
               int magazyn);
// The card of the current ZAMOW record.
bool seek_card_of(platform::db::WorkArea& stan_mag, platform::db::WorkArea& zamow);
// Keys within both ends of a scope on the controlling order of the area.
uint64_t count_keys(platform::db::WorkArea& w, const std::string& prefix);

// The quantity picture "9 999 999[.99]" of sp_ilosc decimals.
std::string quantity_picture();

// Semaphores and record locks taken by one routine, given back together (in reverse) when it
// ends or on release().
class Holds {
  public:
    Holds() = default;
    ~Holds() { release(); }
    Holds(const Holds&) = delete;
    Holds& operator=(const Holds&) = delete;

    // The semaphore (when asked) and then the record lock of the current record of w.
    bool take(platform::db::WorkArea& w, bool semaphore);
    // Only the semaphore of the current record of w.
    bool semaphore(platform::db::WorkArea& w);
    // A record appended locked by this routine: its lock (and the semaphore, when asked).
    bool appended(platform::db::WorkArea& w, bool semaphore);
    bool holds(const platform::db::WorkArea& w, uint32_t recno) const;
    // Whether this routine holds the semaphore of the record.
    bool has_semaphore(const platform::db::WorkArea& w, uint32_t recno) const;
    void release();

  private:
    struct Hold {
        platform::db::WorkArea* w;
        uint32_t recno;
        bool sem;
        bool lock;
    };
    std::vector<Hold> held_;
};

// The write of a goods item's edited reservations: while one stands, the item's editor keeps
// the semaphore of every record it opened (and of the leftovers it took over) until the write
// has ended, and the write takes only those records; a record another station's editor has
// changed meanwhile stays that station's.
class ItemEdit {
  public:
    ItemEdit();
    ~ItemEdit();
    ItemEdit(const ItemEdit&) = delete;
    ItemEdit& operator=(const ItemEdit&) = delete;
    // The semaphores of the write standing now; nullptr without one.
    static Holds* current();

  private:
    Holds records_;
    Holds* outer_;
};

// Where a routine's failures go: a message window (screen mode), or the description variable
// passed by reference when it holds text (silent mode: no window at all).
class Reporter {
  public:
    explicit Reporter(platform::Value* opisbledu)
        : opis_(opisbledu && opisbledu->is_char() ? opisbledu : nullptr) {}
    bool silent() const { return opis_ != nullptr; }
    // The window's lines in screen mode, the description in silent mode.
    void fail(const platform::Value& lines, int seconds, const std::string& description) const;
    void describe(const std::string& description) const {
        if (opis_) *opis_ = platform::Value(description);
    }

  private:
    platform::Value* opis_;
};

// A work note and progress bar of screen mode, shown only when asked; closed on every exit.
class Progress {
  public:
    Progress() = default;
    ~Progress() { close(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void open(const std::string& note, const std::string& phase);
    void phase(const std::string& caption) const;
    void step(double done, double total) const;
    bool shown() const { return shown_; }
    void close();

  private:
    bool shown_ = false;
    platform::Value bar_, note_;
};

// What the order browses share: a code block of a C++ function, the question level p_query,
// the panning keys (Right, Left, End, Home: true when the key was one) and the incremental
// search pattern (Backspace, F10, characters 32 to 255: true when the key changed it).
platform::Value block(std::function<platform::Value()> fn);
int query_level();
using platform::tk::pan_key;
using platform::tk::pattern_key;

// A change of reservations in progress, recorded before its first write and removed after its
// last (orders/reservations/interrupted.cpp): the order whose records change and the goods
// cards (card_entry) whose reservation it moves. A change begun inside another of the same
// station is recorded by the outer one.
class ChangeRecord {
  public:
    ChangeRecord() = default;
    ~ChangeRecord();
    ChangeRecord(const ChangeRecord&) = delete;
    ChangeRecord& operator=(const ChangeRecord&) = delete;
    // False when the record file could not be written: nothing may change then.
    bool begin(const std::string& odnosnik, const std::vector<std::string>& cards = {});
    void end();

  private:
    platform::db::HeldRecordFile file_;
    bool counted_ = false;
};
std::string card_entry(int magazyn, const std::string& material, double cena);
// A point of a change of reservations written to disk (the hook of set_reservation_point_hook).
void point();

}  // namespace orders::rez
