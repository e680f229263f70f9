// The save with screens (keys on the virtual console): the question whether to close an invoice
// against later changes, asked only for kinds of the VAT register; the tobacco mark the header
// takes from its lines.
#include <string>
#include <vector>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/term/keys.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::InteractiveSave;
using platform::Value;
using stock_testing::ScreenShot;
namespace db = platform::db;
namespace mv = platform::memvar;

TEST_F(InteractiveSave, OnlyAnInvoiceOfTheVatRegisterIsAskedWhetherToCloseIt) {
    struct Case {
        const char* rodz_ewid;
        int answer;  // 0: not asked
        double zam_fakt;
    };
    // sp_zamfakt is 1 in every case, so the outcome rests on rodz_ewid and the key: "FV" with T
    // stores 1, "FV" with N stores 0, and an empty rodz_ewid stores 0 with no key queued.
    for (const Case& c : {Case{"FV", 'T', 1}, Case{"FV", 'N', 0}, Case{"", 0, 0}}) {
        SCOPED_TRACE(std::string("[") + c.rodz_ewid + "] " + (c.answer ? char(c.answer) : '-'));
        area("tymczas").table().zap();
        kind_register("Fa ", c.rodz_ewid);
        begin_on_screen();
        lines({{"A", 1}});
        set("sp_zamfakt", Value(1));
        ScreenShot shot;
        // The action is queued ahead of the answer key, so the shot catches the screen while the
        // question still waits.
        if (c.answer) keys().action(shot.take()).key(c.answer);
        ASSERT_TRUE(save_on_screen());
        if (c.answer) {
            EXPECT_NE(shot.text.find("Zamknąć fakturę?"), std::string::npos) << shot.text;
        }
        EXPECT_EQ(db::field_num(saved_header(), "zam_fakt"), c.zam_fakt);
    }
}

TEST_F(InteractiveSave, TheHeaderIsMarkedTobaccoWhenAnyOfItsLinesIs) {
    struct Case {
        std::vector<bool> lines;
        bool header;
    };
    // The mark sits on the last line, then on the first, then on none, so a header that copied
    // just one fixed line would fail a case.
    for (const Case& c :
         {Case{{false, true}, true}, Case{{true, false}, true}, Case{{false, false}, false}}) {
        SCOPED_TRACE(::testing::PrintToString(c.lines));
        area("tymczas").table().zap();
        begin_on_screen();
        lines({{"A", 1}, {"B", 1}});
        db::WorkArea& t = area("tymczas");
        // Records count from 1 in the emptied work table and the vector from 0: record 2 takes
        // c.lines[1].
        for (uint32_t r = 1; r <= c.lines.size(); ++r) {
            t.go_to(r);
            // Indexing vector<bool> yields a proxy object, hence the conversion to a plain bool
            // for Value.
            db::put_field(t, "papierosy", Value(bool(c.lines[r - 1])));
        }
        ASSERT_TRUE(save_on_screen());
        EXPECT_EQ(db::field_value(saved_header(), "papierosy").as_log(), c.header);
    }
}

}  // namespace
