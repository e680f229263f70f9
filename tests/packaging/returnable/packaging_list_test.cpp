// The packaging list: only the branch's packaging cards, opened on the first code at or after
// the one given; Enter chooses and leaves STAN_MAG on the card, Esc does not choose, typed
// letters search by code; an empty list offers a new packaging and a no closes it.
#include "platform/db/fields.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/packaging/returnable/packaging_fixture.h"

using namespace packaging_testing;
using namespace platform::term;

namespace {

class Pack5PackagingList : public PackagingTest {};

TEST_F(Pack5PackagingList, OnlyPackagingCardsChosenByCodeOrSearch) {
    card("SKRZ_A", 1, 0, 5, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka A")}});
    card("SKRZ_C", 1, 0, 5, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka C")}});
    card("PIWO", 1, 0, 5, {{"grupa", Value("t")}, {"nazwa_mat", Value("Piwo jasne")}});
    card("PALETA", 1, 0, 5, {{"grupa", Value("o")}, {"nazwa_mat", Value("Paleta")}});
    db::WorkArea& s = area("stan_mag");
    struct Case {
        const char* name;
        const char* start;
        std::vector<int> keys;
        const char* typed;  // typed before the last key
        bool chosen;
        const char* card;  // STAN_MAG afterwards
    } cases[] = {
        {"a code between two: the next one", "SKRZ_B", {K_ENTER}, "", true, "SKRZ_C"},
        {"no code: the first packaging", "", {K_ENTER}, "", true, "PALETA"},
        {"a typed code searched", "", {K_ENTER}, "SKRZ", true, "SKRZ_A"},
        {"Esc leaves the card under the cursor", "SKRZ_A", {K_DOWN, K_ESC}, "", false, "SKRZ_C"},
        {"Ctrl+W chooses too", "PALETA", {K_CTRL_W}, "", true, "PALETA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.set_order(4);
        stock_testing::ScreenShot shot;
        keys().action(shot.take());
        if (*c.typed) keys().type(c.typed);
        stock_testing::ScreenShot last;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            if (i + 1 == c.keys.size()) keys().action(last.take());
            keys().key(c.keys[i]);
        }
        bool got = false;
        try {
            got = packaging::view_opak_list(c.start);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << platform::term::screen_text();
        }
        EXPECT_EQ(got, c.chosen);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(platform::alltrim(db::field_text(s, "material")), c.card) << last.text;
        EXPECT_EQ(s.order_number(), 4);  // the caller's order comes back
        EXPECT_NE(shot.text.find("Lista opakowań"), std::string::npos) << shot.text;
        EXPECT_EQ(shot.text.find("Piwo jasne"), std::string::npos) << shot.text;
    }
}

TEST_F(Pack5PackagingList, AnEmptyListOffersANewPackaging) {
    card("PIWO", 1, 0, 5, {{"grupa", Value("t")}});
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key('N');
    EXPECT_FALSE(packaging::view_opak_list(""));
    EXPECT_NE(shot.text.find("Czy dodać nowe opakowanie ?"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Nie wprowadzono jeszcze żadnego opakowania !"), std::string::npos)
        << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
