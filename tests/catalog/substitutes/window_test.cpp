// The substitutes window on the stock tests' folder: what its rows show, picking a substitute
// and giving up, the question on an empty list, the typed search, the positioning of STAN_MAG
// on a chosen substitute, and the deletion of a substitute with the repair of the type marks.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "catalog/catalog.h"
#include "goods/goods.h"
#include "goods/substitutes/substitutes.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "tests/stock/stock_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

class Goods2Substitutes : public stock_testing::StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(db::_open_set("ZAMIEN", ""));
        area("zamien").set_order(1);
        set("sp_kolory", Value(2));
        set("sp_zamlust", Value(2));  // deletions one-sided, without a question
    }
    uint32_t pair(const char* mat, int mag, const char* zam, int mag_zam, int typ = 0) {
        return add("zamien", {{"zaklad", Value("1")},
                              {"material", Value(mat)},
                              {"magazyn", Value(mag)},
                              {"zamiennik", Value(zam)},
                              {"mag_zam", Value(mag_zam)},
                              {"typ_zam", Value(typ)},
                              {"uwagi", Value("uwaga")}});
    }
    void change_zamien(uint32_t r, int typ) {
        db::WorkArea& w = area("zamien");
        db::AreaGuard g(w.number());
        w.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        put(w, "typ_zam", Value(typ));
        w.table().flush_record();
        db::_db_unlock(0);
    }
    static std::string key(const char* mat, int mag) {
        return padr(mat, 13) + str(0.0, 13, 2) + str(mag, 3, 0);
    }
    // Works the window of a goods key in picking mode with the keys given.
    std::string pick(const std::string& k, const std::string& before = "") {
        Value w = goods::inishzam(k, false);
        std::string choice = before;
        EXPECT_TRUE(goods::shzam(w, k, &choice));
        goods::closeshzam(w);
        return choice;
    }
};

TEST_F(Goods2Substitutes, RowsShowNameQuantityAndType) {
    card("SER", 1, 0, 5);
    card("MLEKO", 1, 0, 7.5);
    pair("SER", 1, "MLEKO", 1, 1);
    pair("SER", 1, "BRAK", 2);  // no goods card: blank name, quantity 0
    EXPECT_EQ(rtrim(goods::mat_nazwa("MLEKO", 1, 0)), "Towar MLEKO");
    EXPECT_EQ(goods::zam_il("MLEKO", 1, 0), "         7.50");
    EXPECT_EQ(goods::zam_il("BRAK", 2, 0), "         0.00");
    EXPECT_EQ(rtrim(goods::mat_nazwa("BRAK", 2, 0)), "");
    const uint32_t stock_rec = area("stan_mag").recno();
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ESC);
    EXPECT_EQ(pick(key("SER", 1), "x"), "");  // Esc gives the empty key
    // A choice that is no longer a substitute opens the window on the first one.
    stock_testing::ScreenShot again;
    keys().action(again.take()).key(K_ESC);
    EXPECT_EQ(pick(key("SER", 1), key("NIEMA", 1)), "");
    EXPECT_NE(again.text.find("Towar MLEKO"), std::string::npos) << again.text;
    EXPECT_NE(shot.text.find("<->"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Towar MLEKO"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find(" ->"), std::string::npos) << shot.text;
    EXPECT_EQ(area("stan_mag").recno(), stock_rec);  // the look-ups leave STAN_MAG alone
}

TEST_F(Goods2Substitutes, RowColoursFollowTheQuantity) {
    set("sp_kolory", Value(1));
    card("A", 1);
    card("NEG", 1, 0, -1);
    card("LOW", 1, 0, 0, {{"minimum", Value(2)}});
    card("POS", 1, 0, 3);
    card("USL", 1, 0, 0, {{"grupa", Value("u")}});
    card("ZERO", 1, 0, 0);
    struct Case {
        const char* code;
        int pair;
    };
    for (const Case& c : {Case{"NEG", 4}, Case{"LOW", 5}, Case{"POS", 6}, Case{"USL", 6},
                          Case{"ZERO", 1}, Case{"NONE", 1}}) {
        const uint32_t r = pair("A", 1, c.code, 1);
        area("zamien").go_to(r);
        EXPECT_EQ(goods::dk_kolory()[0], c.pair) << c.code;
    }
}

TEST_F(Goods2Substitutes, PickingReturnsTheChosenSubstituteKey) {
    card("SER", 1);
    card("MLEKO", 1);
    card("MASLO", 2);
    pair("SER", 1, "MLEKO", 1);
    pair("SER", 1, "MASLO", 2);
    pair("KEFIR", 1, "MASLO", 2);  // another goods item's substitute: not in the window
    // Typed "MA" goes to MASLO; Enter and the question answered yes choose it.
    keys().type("MA").key(K_ENTER).key(K_ENTER);
    EXPECT_EQ(pick(key("SER", 1)), key("MASLO", 2));
    // Opened on the substitute chosen before; Enter answered no gives the empty key.
    keys().key(K_ENTER).key(K_RIGHT).key(K_ENTER);
    EXPECT_EQ(pick(key("SER", 1), key("MLEKO", 1)), "");
    // Down from MASLO (the first by code) to MLEKO.
    keys().key(K_DOWN).key(K_ENTER).key(K_ENTER);
    EXPECT_EQ(pick(key("SER", 1)), key("MLEKO", 1));
    // A text past the last substitute stands on it: the window is not taken for empty.
    keys().type("Z").key(K_ENTER).key(K_ENTER);
    EXPECT_EQ(pick(key("SER", 1)), key("MLEKO", 1));
    EXPECT_EQ(keys().pending(), 0u);
    // The goods list then stands on the substitute's card.
    const uint32_t before = area("stan_mag").recno();
    ASSERT_TRUE(goods::ustaw_zam(key("MLEKO", 1)));
    EXPECT_EQ(rtrim(db::field_text(area("stan_mag"), "material")), "MLEKO");
    area("stan_mag").go_to(before);
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(goods::ustaw_zam(key("NIEMA", 1)));
    EXPECT_NE(shot.text.find("Nie zmaleziono zamiennika w magazynie !"), std::string::npos);
    EXPECT_EQ(area("stan_mag").recno(), before);
}

TEST_F(Goods2Substitutes, EmptyListAsksToAddAndAnEmptyKeyIsRefused) {
    card("SER", 1);
    stock_testing::ScreenShot shot;
    // No substitutes: the question comes at once; no closes the window, the choice unchanged.
    keys().action(shot.take()).key(K_RIGHT).key(K_ENTER);
    EXPECT_EQ(pick(key("SER", 1), "before"), "before");
    EXPECT_NE(shot.text.find("Czy dodać nowy zamiennik ?"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Brak zamienników dla towaru !"), std::string::npos) << shot.text;
    Value w = goods::inishzam(key("SER", 1), true);
    keys().key(K_ENTER);
    EXPECT_FALSE(goods::shzam(w, "", nullptr));
    goods::closeshzam(w);
    EXPECT_EQ(area("zamien").order_number(), 1);
}

TEST_F(Goods2Substitutes, DeletingOneOfAPairLeavesItsMirrorOneSided) {
    card("SER", 1);
    card("MLEKO", 1);
    const uint32_t ab = pair("SER", 1, "MLEKO", 1, 1);
    const uint32_t ba = pair("MLEKO", 1, "SER", 1, 1);
    const uint32_t lone = pair("SER", 1, "KEFIR", 1, 0);
    area("zamien").go_to(ab);
    db::areas().select_area(area("zamien").number());
    ASSERT_TRUE(goods::del_zam());
    EXPECT_TRUE(deleted("zamien", ab));
    EXPECT_EQ(field("zamien", ba, "typ_zam").as_num(), 0);
    // The repair run: the pair SER/KEFIR written with marks 1 and 0 gets 1 on both; the record
    // whose mirror was deleted keeps 0.
    const uint32_t cd = pair("KEFIR", 1, "SER", 1, 0);
    change_zamien(lone, 1);
    ASSERT_TRUE(goods::napraw_zam());
    EXPECT_EQ(field("zamien", lone, "typ_zam").as_num(), 1);
    EXPECT_EQ(field("zamien", cd, "typ_zam").as_num(), 1);
    EXPECT_EQ(field("zamien", ba, "typ_zam").as_num(), 0);
}

TEST_F(Goods2Substitutes, DelInTheWindowDeletesTheCurrentSubstitute) {
    card("SER", 1);
    card("MLEKO", 1);
    const uint32_t ab = pair("SER", 1, "MLEKO", 1);
    const uint32_t ac = pair("SER", 1, "MASLO", 1);
    // Del on the first (MASLO), then Esc (picking: gives up).
    keys().key(K_DEL).key(K_ESC);
    EXPECT_EQ(pick(key("SER", 1)), "");
    EXPECT_TRUE(deleted("zamien", ac));
    EXPECT_FALSE(deleted("zamien", ab));
}

// Deleting with the mirrored substitutes: the record goes with its mirror, and the window gives
// back the row's semaphore and the table's lock it took (another station takes both afterwards).
TEST_F(Goods2Substitutes, DeletionWithMirrorsGivesBackItsLocks) {
    card("SER", 1);
    card("MLEKO", 1);
    const uint32_t ab = pair("SER", 1, "MLEKO", 1);
    const uint32_t ac = pair("SER", 1, "MASLO", 1);
    set("sp_zamlust", Value(3));  // deletions with the mirror, without a question
    const std::string path = area("zamien").table().path();
    auto other_station_takes = [&](uint32_t rec) {
        const pid_t pid = fork();
        if (pid == 0) {
            db::areas().close_all();  // the inherited descriptions go; the locks stay here
            db::set_lock_policy({std::chrono::milliseconds(100), std::chrono::milliseconds(5), {}});
            try {
                const int a = db::areas().open(path, "other", {}, 0, true);
                db::areas().area(a)->go_to(rec);
                _exit(db::semaf_t() && db::_file_lock() ? 0 : 1);
            } catch (...) {
                _exit(2);
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    const uint32_t ba = pair("MLEKO", 1, "SER", 1);
    // Del on the first row (MASLO, one-sided): the record goes, the rest stays
    keys().key(K_DEL).key(K_ESC);
    EXPECT_NO_THROW(pick(key("SER", 1)));
    EXPECT_TRUE(deleted("zamien", ac));
    EXPECT_FALSE(deleted("zamien", ab));
    EXPECT_FALSE(deleted("zamien", ba));
    EXPECT_TRUE(other_station_takes(ac));
    // Ctrl+Del: every substitute of SER with its mirror
    keys().key(K_CTRL_DEL).pause().key(K_ESC);  // the run looks for Esc while it deletes
    EXPECT_NO_THROW(pick(key("SER", 1)));
    EXPECT_TRUE(deleted("zamien", ab));
    EXPECT_TRUE(deleted("zamien", ba));
    EXPECT_TRUE(other_station_takes(ab));
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// A substitute chosen for a sales line: the full-size window, the question on a shortage, and
// the substitute offered for goods about to be refused, with STAN_MAG left on its card.
TEST_F(Goods2Substitutes, ChoiceForADocumentLine) {
    card("SER", 1);
    card("MLEKO", 1);
    const uint32_t recipe = card("PIZZA", 1, 0, 0, {{"typ_rec", Value(2)}});
    pair("SER", 1, "MLEKO", 1);
    std::string chosen;
    keys().key(K_ENTER).key(K_ENTER);  // Enter on MLEKO, the question answered yes
    EXPECT_TRUE(goods::daj_zamiennik(key("SER", 1), chosen));
    EXPECT_EQ(chosen, key("MLEKO", 1));
    stock_testing::ScreenShot refused;
    keys().action(refused.take()).key(K_ENTER);
    EXPECT_FALSE(goods::daj_zamiennik(key("PIZZA", 1), chosen));
    EXPECT_NE(refused.text.find("receptury realizowanej w trakcie sprzedaży !"), std::string::npos)
        << refused.text;
    (void)recipe;
    // The shortage question: without substitutes yes or no; with them three buttons.
    int action = -1;
    keys().key(K_ENTER);
    EXPECT_TRUE(goods::zam_or_max(action, false, 5, 2));
    EXPECT_EQ(action, 1);
    stock_testing::ScreenShot buttons;
    keys().action(buttons.take()).key(K_RIGHT).key(K_ENTER);
    EXPECT_TRUE(goods::zam_or_max(action, true, 5, 2));
    EXPECT_EQ(action, 2);
    EXPECT_NE(buttons.text.find("Wymagana ilość:       5.00000"), std::string::npos)
        << buttons.text;
    keys().key(K_RIGHT).key(K_RIGHT).key(K_ENTER);
    EXPECT_FALSE(goods::zam_or_max(action, true, 5, 2));
    EXPECT_EQ(action, 0);
    // ZAM2TOW: only with sp_zamien 2; the stock table then stands on the substitute's card.
    db::WorkArea& m = area("stan_mag");
    m.set_order(4);
    ASSERT_TRUE(m.seek(Value(text::_pl("0001111" + padr("SER", 13) + "  1"))));
    set("sp_zamien", Value(1));
    EXPECT_FALSE(goods::zam2tow());
    set("sp_zamien", Value(2));
    keys().key(K_ENTER).key(K_ENTER).key(K_ENTER);  // the offer, Enter on MLEKO, yes
    EXPECT_TRUE(goods::zam2tow());
    EXPECT_EQ(rtrim(db::field_text(m, "material")), "MLEKO");
    EXPECT_EQ(m.order_number(), 4);
}

}  // namespace
