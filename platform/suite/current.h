// The enterprise and branch the run works for (p_przds, p_zkld, set when the operator chooses
// them), and the key that leads the index of every table kept per branch.
#pragma once

#include <string>
#include <string_view>

namespace platform::db {
class WorkArea;
}

namespace platform::suite {

// p_przds and p_zkld ("" before a choice).
std::string przeds();
std::string zaklad();
// p_przds + p_zkld.
std::string branch_key();
// The leading key of the branch's goods records of one kind (filt: "11" cards, "0 " lots) in
// the controlling order of STAN_MAG: branch_key() + filt where the order's key takes the kind
// right after the branch, branch_key() alone where it does not (the order by goods type puts the
// type first), "" where the key does not begin with the branch. A walk over that prefix tells the
// kind by its record test.
std::string stock_scope_key(db::WorkArea& stan_mag, std::string_view filt);

}  // namespace platform::suite
