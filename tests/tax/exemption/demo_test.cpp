// A new demo data folder: the sales editor's choice of an exemption reason works on it at once
// (the register exists, the blank reason is offered and chosen with Enter).
#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"
#include "tax/tax.h"
#include "tests/support/data_folder.h"

using namespace platform;

namespace {

// Builds a small demo data folder and checks, in a copy of it, that tax::shprzzwol lets the blank
// exemption reason be chosen with Enter. The builder is handed to template_folder, and the one
// test starts a run on the copy for each of two enterprises, setting up folder, enterprise and
// parameters before the call.
void build_demo_folder(const std::string& d) {
    suite::_kat_ini(d);
    suite::DemoSize size;
    size.goods = 5;
    size.customers = 2;
    // No documents are needed, since the test passes the document's kind, number and date to the
    // choice itself.
    size.documents = 0;
    EXPECT_TRUE(suite::build_demo(size).empty());
    db::areas().close_all();
}

TEST(ZwolDemo, EnterChoosesTheBlankReasonInEachEnterprise) {
    zel_test::FolderCopy folder(zel_test::template_folder("zel-zwol-demo", build_demo_folder),
                                "zel-zwol-demo");
    for (const char* enterprise : {"0001", "0002"}) {
        zel_test::fresh_run();
        tk::pikedycja(true);
        suite::_kat_ini(folder.path());
        ASSERT_TRUE(suite::set_enterprise_and_branch(enterprise, "1"));
        suite::ini_sp(enterprise, "1");
        memvar::declare_public("p_query") = Value(1);
        auto& keys = static_cast<term::VirtualBackend&>(term::backend());
        // The key has to wait in the queue before the call, which reads it while choosing.
        keys.key(term::K_ENTER);
        Value key("");
        EXPECT_TRUE(
            tax::shprzzwol(true, key, Value("FV"), Value("1/2024"), Value(make_date(2024, 3, 15))))
            << enterprise;
        // The key went in as an empty string, so six blanks show that the blank reason was really
        // handed back.
        EXPECT_EQ(key.str(), "      ");
        EXPECT_FALSE(db::_test_open("PRZ_ZWOL"));
        zel_test::end_run();
    }
}

}  // namespace
