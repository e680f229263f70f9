// What the register's own files share and other areas do not use.
#pragma once

#include <string>

#include "platform/db/workarea.h"

namespace customers::detail {

// The open customer table (alias kontrahe); raises when it is not open.
platform::db::WorkArea& kontrahe();
// The force-list flag of SPF1_KONTR: taken (and cleared) by the register's direct look-up.
bool take_force_list();
void clear_force_list();
// The word of a customer kind: "" all, "1" regular, any other one-time.
std::string kind_word(const std::string& kind, const char* all, const char* regular,
                      const char* one_time);
// Whether the current record is of the kind ("" any).
bool of_kind(platform::db::WorkArea& w, const std::string& kind);
// Whether the current record is the enterprise's empty customer (code value 0).
bool is_empty_customer(platform::db::WorkArea& w);
// Whether the register's rows are coloured by the customer's status (the running module's
// colour setting is 1).
bool status_colours_on();
// The names of the eleven additional values, in their order (DATA ... OP_LIMIT_P).
const char* const* additional_names();
// The name of bank pair i (1 to 9): BANK, BANK1 ... BANK8 (KONTO likewise).
std::string bank_item(const char* base, int i);

}  // namespace customers::detail
