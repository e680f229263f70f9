// The fixture of the Varico export tests: the export tests' demo folder with the settlement
// and payment tables open and the Varico settings of a file into the output folder, written
// after the save, in the second Polish-letter standard; no screen's display pass left on.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/toolkit/params.h"
#include "tests/exchange/edi/export_fixture.h"

namespace varico_test {

class VaricoTest : public export_test::ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"ROZRACH", "PLATNOSC"})
            if (!platform::db::areas().find(t)) {
                ASSERT_TRUE(platform::db::_open_set(t, "S")) << t;
            }
        platform::memvar::declare_public("var_fcat") = platform::Value(out + "/");
        platform::memvar::declare_public("var_ifgen") = platform::Value(1);
        platform::memvar::declare_public("var_stpol") = platform::Value(2);
        platform::tk::pikedycja(false);
    }
};

}  // namespace varico_test
