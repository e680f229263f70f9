// The orders of a checked order file and the writing of one of them into the register (used by
// the file reader; internal to the Pepsi interface).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace exchange::pepsi {

struct OrderLine {
    size_t line = 0;  // in the file, from 1
    std::string kind;
    std::vector<std::string> f;  // the fields, as DAJ_DANE splits them
};

// One H0 line and the lines after it up to the next H0 (marker and closing lines left out).
struct Order {
    size_t first_line = 0;
    std::vector<OrderLine> lines;
    int recipient = -1;  // the index of the order's H2 line, -1 when it has none
};

enum class OrderResult { kWritten, kPassedOver, kStop };

// Writes the order whole (header, customers, tax numbers, lines, goods cards) or, when a step
// fails, takes back what it wrote and answers kStop; kPassedOver for an order already in the
// register that the operator lets pass. The register tables are locked by the caller.
OrderResult write_order(const Order& order, const std::string& recorded);

// What the writing of one order changed, to be taken back when a later step fails: records
// appended (deleted again) and fields of existing records changed (their old values put back).
class OrderUndo {
  public:
    void appended(platform::db::WorkArea& w);
    void changed(platform::db::WorkArea& w, const platform::Value& old_fields);
    // Puts everything back, latest first.
    void take_back();

  private:
    struct Step {
        platform::db::WorkArea* w;
        uint32_t recno;
        bool append;
        platform::Value old_fields;
    };
    std::vector<Step> steps_;
};

// ZAPISZ_KONTR(cTypLinii, aDane): the customer of an H1, H2 or H3 line matched with KONTRAHE and
// PSI_KONT (brought up to date or added, the new customer's short name asked for), recorded in
// the order header psi_nagl stands on. False when the customer could not be taken over. The
// caller holds the lock of the whole KONTRAHE table.
bool zapisz_kontr(const std::string& cTypLinii, const std::vector<std::string>& aDane,
                  OrderUndo& undo);

}  // namespace exchange::pepsi
