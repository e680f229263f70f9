// Helpers shared by the register of VAT-exemption reasons, its window and the reason of a
// document; not for other areas.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace tax {

// The station's question level p_query (1 when it is not set).
int p_query();
// The open register, or nullptr.
platform::db::WorkArea* reasons();
// The statutory text of a przepis (1 to 3) as shown and printed, trimmed; empty otherwise.
std::string statutory_text(double przepis);
// The one-basis rule of a reason being saved (option number 1 to 4 and the two texts).
bool one_basis(int option, const platform::Value& dyrektywa, const platform::Value& inna_pods);

// Deleted records passed over (hidden) or shown while the object lives.
class DeletedRecords {
  public:
    explicit DeletedRecords(bool hidden);
    ~DeletedRecords();
    DeletedRecords(const DeletedRecords&) = delete;
    DeletedRecords& operator=(const DeletedRecords&) = delete;

  private:
    bool old_;
};

}  // namespace tax
