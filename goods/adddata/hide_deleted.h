// Deleted records stay out of sight (seeks, skips, scopes, key counts) while a routine of the
// goods dictionaries runs, whatever the setting outside it: the loops that seek the first
// matching record and delete it until none is found rely on it.
#pragma once

#include "platform/db/workarea.h"

namespace goods {

class HideDeleted {
  public:
    HideDeleted() : old_(platform::db::set_deleted(true)) {}
    ~HideDeleted() { platform::db::set_deleted(old_); }
    HideDeleted(const HideDeleted&) = delete;
    HideDeleted& operator=(const HideDeleted&) = delete;

  private:
    bool old_;
};

}  // namespace goods
