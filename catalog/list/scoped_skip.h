// The goods list's movement inside the goods cards of the current enterprise and branch, in
// whatever order STAN_MAG is in (see scoped_skip.cpp).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace goods {

class CardScope {
  public:
    explicit CardScope(platform::db::WorkArea& w);
    // The first and the last goods card in the current order (end of file when none).
    void top();
    void bottom();
    // Moves up to n cards (signed) without leaving them; the number moved. key is the list's
    // last key, key_block the current order's key block.
    long skip(long n, int key, const platform::Value& key_block);
    // The seek key (before _PL) of the cards of a goods type in the order by type, followed
    // by rest.
    std::string type_key(std::string_view letter, std::string_view rest = {}) const;
    // p_przds + p_zkld + "11".
    const std::string& prefix() const { return prefix_; }
    // Whether the current record is a goods card of the branch.
    bool on_card();

  private:
    bool type_first() const;
    bool in_branch();
    void cards_forward();
    void cards_backward();

    platform::db::WorkArea& w_;
    std::string branch_, prefix_;
};

}  // namespace goods
