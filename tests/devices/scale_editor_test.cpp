#include <memory>
#include <string>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/devices/scale.h"
#include "platform/term/keys.h"
#include "tests/sales/items/items_fixture.h"

using namespace platform;
using items_testing::ItemsTest;

namespace {

// The item browse of a sales document with a scale on the first port; its program reports
// what `reading` holds.
class Dev3ScaleInTheEditor : public ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        set("no_stany", Value(true));  // nothing to give back when a test abandons
        set("sp_axiscom", Value(1.0));
        set("sp_axisjm", Value(1.0));
        auto s = std::make_unique<devices::ScriptedScale>();
        scale = s.get();
        devices::install_scale_program(std::move(s));
    }
    void TearDown() override {
        devices::install_scale_program(nullptr);
        ItemsTest::TearDown();
    }
    devices::ScriptedScale* scale = nullptr;
};

TEST_F(Dev3ScaleInTheEditor, CtrlQPutsTheWeightIntoTheLine) {
    set("_faktura", Value(3));
    goods("A", 10);
    line("A", 4);
    scale->reading = devices::scale_reading("2.75", "kg");
    keys().key(term::K_CTRL_Q);
    keys().keys({term::K_ESC, term::K_ENTER});  // leave, abandoning the document
    edit();
    area("tymczas").go_top();
    EXPECT_DOUBLE_EQ(db::field_num(area("tymczas"), "ilosc"), 2.75);
    EXPECT_EQ(scale->runs, 1);
    EXPECT_EQ(scale->last_port, 1);
}

}  // namespace
