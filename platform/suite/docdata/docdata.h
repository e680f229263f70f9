// The store of additional document data: one value per document reference and kind of datum
// in the branch (table DODDANE, alias doddane). The journal replay keeps the taxable-item text
// of a header there (kind "V  0"); a newly saved document's description data go there too.
//
// The store is opened by OPENDODDANE and closed by CLOSEDODDANE; opens nest, and the table is
// closed by the last close only when the store opened it itself.
#pragma once

#include <string_view>

#include "platform/core/value.h"

namespace platform::db {
class Table;
}

namespace platform::suite {

// OPENDODDANE(lShared): true when the store is open (shared unless lShared is false).
bool opendoddane(bool shared = true);
// CLOSEDODDANE().
void closedoddane();
// SETDODDANE(cRef, cKind, x): stores x (text, number, date or logical) for the reference and
// kind of the current branch, replacing what was there; false when the store is not open or
// the record cannot be locked or appended.
bool setdoddane(std::string_view odnosnik, std::string_view rodzaj, const Value& x);
// DELDODDANE(cRef, cKind): removes the datum; true also when there was none.
bool deldoddane(std::string_view odnosnik, std::string_view rodzaj);
// GETDODDANE(cRef, cKind, @x): true when the datum exists; x then holds it in its type.
bool getdoddane(std::string_view odnosnik, std::string_view rodzaj, Value& x);
// The store opened (shared) for a run of documents and closed when the run ends, however it
// ends: the saves of the run find it open instead of opening and closing it each. A store that
// cannot be opened is not held; each save then opens it for itself as before.
class StoreForRun {
  public:
    StoreForRun() : held_(opendoddane(true)) {}
    StoreForRun(const StoreForRun&) = delete;
    StoreForRun& operator=(const StoreForRun&) = delete;
    ~StoreForRun();

  private:
    bool held_;
};

// The store held open for a caller that forces what was written to it together with its own
// tables, and only then lets the store go (closing it when the store was opened for it).
class HeldStore {
  public:
    HeldStore() = default;
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;
    // A store still held here is let go on a way out by an exception: a failure to close it
    // then is not told over the one on its way (what the datum needed is written again by the
    // recovery that replays the headers).
    ~HeldStore();
    // The store's table when a datum written to it waits to be forced; null otherwise.
    db::Table* table() const;
    // Closes the store when it was opened for it; a failure to close is thrown.
    void release();

  private:
    friend bool osp_zapisz(std::string_view odnosnik, HeldStore* held);
    bool open_ = false;
    bool written_ = false;
};

// OSP_ZAPISZ(cRef): stores the description data of a newly saved document (its kind, number,
// date and customer, from NAGLOWEK) under the kind "OSP"; false when the header is not found
// or the store cannot be written. The store is opened for the call when it is not open. With
// `held`, the datum is written but not forced, and the store stays open in `held`.
bool osp_zapisz(std::string_view odnosnik, HeldStore* held = nullptr);

}  // namespace platform::suite
