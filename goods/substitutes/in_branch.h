// What the routines of the substitute register share: ZAMIEN kept to the branch for the time of
// a routine, the goods key of either side of a record, and the record lines of their messages.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace goods::zam {

// ZAMIEN's state saved (the given order selected), both scopes of the order on the branch and
// deleted records hidden; all back at the end.
class InBranch {
  public:
    explicit InBranch(int order = 1);
    ~InBranch();
    InBranch(const InBranch&) = delete;
    InBranch& operator=(const InBranch&) = delete;
    platform::db::WorkArea& w() { return *w_; }

  private:
    bool hide_;
    platform::Value saved_, top_, bottom_;
    platform::db::WorkArea* w_ = nullptr;
};

// The goods key (code 13 + price 13.2 + warehouse 3) of a stock record given by its parts.
std::string key_of(const std::string& code, double cena, double mag);
// The goods key of the record's goods side and of its substitute side.
std::string goods_side(platform::db::WorkArea& z);
std::string substitute_side(platform::db::WorkArea& z);
// A record line of a message: label: "code", mag: "n"[, cena: "p"] (the price without price
// history only).
std::string record_line(const char* label, const std::string& key);
// The message of two record lines and a closing sentence (KOM3 with 0, 0, 5).
void fail_lines(const char* label1, const std::string& key1, const char* label2,
                const std::string& key2, const char* closing);

}  // namespace goods::zam
