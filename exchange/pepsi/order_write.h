// The orders of a checked order file and the writing of one of them into the register (used by
// the file reader; internal to the Pepsi interface).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace exchange::pepsi {

// The highest order reference moved to the archive: the larger of sp_psi_odn here and in the
// parameter file of the enterprise and branch, where another station's archive run may have
// raised it since this station read its parameters. Read with the register locked.
long archived_reference();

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

// What the writing of one order changed, to be taken back when a later step fails or the
// station dies part-way: records appended (deleted again) and fields of existing records
// changed (their old values put back). Every step is in the station's order journal in the
// Pepsi folder before the table is touched, so that a kill at any point leaves a journal from
// which the next reading (or the register) takes the half-written order back; the journal goes
// once the order is on disk whole (commit) or taken back.
class OrderUndo {
  public:
    OrderUndo();
    // Appends a blank record to the table (current afterwards), noted first; false when the
    // journal or the append failed.
    bool append(platform::db::WorkArea& w);
    // Notes the current record's fields before they change; throws when the journal cannot be
    // written.
    void changed(platform::db::WorkArea& w, const platform::Value& old_fields);
    // Notes the current record before it is deleted (taken back: recalled); throws as changed.
    void deleting(platform::db::WorkArea& w);
    // The order is on disk whole: the journal goes.
    bool commit();
    // Puts everything back, latest first, and the journal goes.
    void take_back();

  private:
    // A change of a record, or the records appended to a table one after another: recno to
    // last are this order's; while an append is under way (confirmed false) the record after
    // last is this order's too when it is still blank. Appends that follow each other in a table
    // share one step, so that the journal stays small however many lines the order has.
    struct Step {
        std::string alias;
        uint32_t recno;
        bool append;
        bool confirmed;  // no append under way (for a change: always true)
        platform::Value old_fields;
        uint32_t last = 0;  // appends: the last record appended (recno - 1 before the first)
    };
    bool save() const;
    friend bool recover_order_journal();
    std::vector<Step> steps_;
};

// The station's order journal (in the Pepsi folder).
std::string order_journal_file();
// An order journal this station left when it died taken back (the order read when it died is
// then absent): the register's tables, KONTRAHE and STAN_MAG open. True when no journal is left.
bool recover_order_journal();
// Called at the points of the order journal's work (tests stop the process there).
using OrderJournalHook = std::function<void(std::string_view point)>;
void set_order_journal_hook(OrderJournalHook hook);

// ZAPISZ_KONTR(cTypLinii, aDane): the customer of an H1, H2 or H3 line matched with KONTRAHE and
// PSI_KONT (brought up to date or added, the new customer's short name asked for), recorded in
// the order header psi_nagl stands on. False when the customer could not be taken over. The
// caller holds the lock of the whole KONTRAHE table.
bool zapisz_kontr(const std::string& cTypLinii, const std::vector<std::string>& aDane,
                  OrderUndo& undo);

}  // namespace exchange::pepsi
