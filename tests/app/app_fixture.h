// The data-folder fixture with the program's services: the stand-ins installed and the end of
// the program (MFKONIEC) turned into ProgramEnd.
#pragma once

#include "app/services.h"
#include "app/startup.h"
#include "data_fixture.h"
#include "platform/expr/registry.h"
#include "platform/suite/operators.h"
#include "platform/toolkit/mainmenu.h"

namespace app_testing {

class AppTest : public DataFolderTest {
  protected:
    void SetUp() override {
        // Nobody logged in, as in a fresh process: a start in the test before this one in the
        // same process left its operator and rights behind.
        platform::suite::clear_operator();
        DataFolderTest::SetUp();
        app::svc::install_standin_services();
        platform::tk::set_exit_handler([](int code) { throw app::ProgramEnd{code}; });
        platform::tk::set_close_all_hook([] { platform::db::areas().close_all(); });
    }
};

}  // namespace app_testing
