// The twelve box-drawing variables of printed tables, for both values of the graphic setting.
#include "app/startup.h"
#include "app_fixture.h"
#include "platform/core/memvar.h"

using namespace platform;
using namespace app_testing;

namespace {

// Sets p_graf, runs ini_zn and compares each of the twelve variables with the string expected for
// that setting, so the variables are read only after the call.
class BoxDrawing : public AppTest {
  protected:
    void TearDown() override {
        memvar::release_publics("p_graf");
        AppTest::TearDown();
    }
};

TEST_F(BoxDrawing, EveryFrameCharacterOfBothSettings) {
    struct Row {
        const char* name;
        // zn_pion is the one entry of three characters: its blanks on both sides are part of the
        // expected value.
        const char* graphic;  // single bytes of the console code page
        const char* plain;
    } rows[] = {
        {"zn_lg", "\xC2", "-"},       {"zn_ld", "\xC1", "-"},      {"zn_l1", "\xC5", "+"},
        {"zn_poz1", "\xC4", "-"},     {"zn_pion", " \xB3 ", " | "}, {"zn_rlg", "\xDA", "/"},
        {"zn_rpg", "\xBF", "\\"},     {"zn_rld", "\xC0", "\\"},    {"zn_rpd", "\xD9", "/"},
        {"zn_pocz0", "\xB3", "|"},    {"zn_pocz1", "\xC3", "|"},   {"zn_kon1", "\xB4", "|"},
    };
    for (bool graf : {true, false}) {
        // Set before ini_zn runs; the second pass starts with the graphic strings still in place,
        // so it also checks that they are replaced.
        memvar::declare_public("p_graf") = Value(graf);
        app::ini_zn();
        for (const Row& r : rows)
            EXPECT_EQ(memvar::get(r.name).str(), graf ? r.graphic : r.plain)
                << r.name << (graf ? " graphic" : " plain");
    }
}

}  // namespace
