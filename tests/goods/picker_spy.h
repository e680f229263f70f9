// A stand-in for the goods picker that records the arguments each call hands it and chooses
// nothing, for the time of a scope; the program's own picker is put back at its end.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "catalog/list/list.h"
#include "goods/hooks.h"

namespace goods_testing {

class PickerSpy {
  public:
    PickerSpy() {
        calls().clear();
        goods::above::view_mater.install(&stand_in);
    }
    ~PickerSpy() { goods::above::view_mater.install(&goods::view_mater); }
    PickerSpy(const PickerSpy&) = delete;
    PickerSpy& operator=(const PickerSpy&) = delete;
    // The arguments of every call since the spy was put in place, in order.
    static std::vector<goods::ViewMaterArgs>& calls() {
        static std::vector<goods::ViewMaterArgs> c;
        return c;
    }

  private:
    static bool stand_in(std::string_view tryb, const goods::ViewMaterArgs& a) {
        EXPECT_EQ(tryb, "wybor");
        calls().push_back(a);
        return false;
    }
};

}  // namespace goods_testing
