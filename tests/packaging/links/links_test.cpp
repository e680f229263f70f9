// The goods-packaging links on the stock tests' folder: link numbers and counts, the links
// window adding, changing and deleting links through its forms, the carton-and-foil rules, and
// the checks that protect links stored documents use.
#include <gtest/gtest.h>

#include "packaging/links/links.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/stock/stock_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

class Link3Links : public stock_testing::StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(db::_open_set("OPAKOW", ""));
        area("opakow").set_order(1);
        db::set_deleted(true);  // as the program runs
    }
    uint32_t link(const char* mat, int mag, const char* typ, const char* opak, int mag_opak,
                  double ilosc, int nr, int il_calk = 0, double cen_mat = 0) {
        return add("opakow", {{"zaklad", Value("1")},
                              {"material", Value(mat)},
                              {"mag_mat", Value(mag)},
                              {"cen_mat", Value(cen_mat)},
                              {"typ", Value(typ)},
                              {"opakowanie", Value(opak)},
                              {"mag_opak", Value(mag_opak)},
                              {"ilosc", Value(ilosc)},
                              {"il_calk", Value(il_calk)},
                              {"nr_pow", Value(str(nr, 3, 0))}});
    }
    uint32_t packaging_card(const char* mat, int mag, const char* kind = " ") {
        return card(mat, mag, 0, 0, {{"grupa", Value("o")}, {"rodz_opak", Value(kind)}});
    }
    static std::string key(const char* mat, int mag, double cena = 0) {
        return packaging::goods_key(mat, mag, cena);
    }
    struct Link {
        std::string typ, opak;
        double ilosc;
        std::string nr;
    };
    std::vector<Link> links_of(const char* mat) {
        std::vector<Link> out;
        db::WorkArea& o = area("opakow");
        for (uint32_t r = 1; r <= o.table().record_count(); ++r) {
            o.go_to(r);
            if (o.table().deleted() || rtrim(db::field_text(o, "material")) != mat) continue;
            out.push_back({db::field_text(o, "typ"), rtrim(db::field_text(o, "opakowanie")),
                           db::field_num(o, "ilosc"), db::field_text(o, "nr_pow")});
        }
        return out;
    }
    void work(const std::string& k, bool lOpak = true, bool lOpakPow = false) {
        Value w = packaging::inishopak(k, false, lOpak, lOpakPow);
        packaging::freshshopak(w, k, lOpak, lOpakPow);
        packaging::shopak(w, k, Value(), lOpak, lOpakPow);
        packaging::closeshopak(w);
    }
    stock_testing::ScreenShot shot;
};

TEST_F(Link3Links, NumbersAndCountsPerGoodsRecordAndKind) {
    EXPECT_EQ(packaging::max_nr_pow("SER", 1, 0), 0);
    link("SER", 1, " ", "SKRZYNKA", 1, 10, 1);
    link("SER", 1, " ", "BUTELKA", 1, 1, 5);
    link("SER", 1, " ", "PALETA", 1, 100, 2);
    link("SER", 1, "P", "KORKI", 1, 1, 7);
    link("SER", 1, "T", "KARTON", 1, 0.5, 8);
    link("SER", 2, " ", "SKRZYNKA", 1, 10, 9);  // another warehouse: another goods record
    EXPECT_EQ(packaging::max_nr_pow("SER", 1, 0), 5);
    EXPECT_EQ(packaging::max_nr_pow("SER", 1, 12.5), 5);  // without price history the price is 0
    EXPECT_EQ(packaging::max_nr_pow("SER", 1, 0, Value("P")), 7);
    EXPECT_EQ(packaging::ile_op_pow("SER", 1, 0), 1);
    // With price history off (cards per price) the price belongs to the goods record.
    card_mode(true);
    EXPECT_EQ(packaging::max_nr_pow("SER", 1, 12.5), 0);
    EXPECT_EQ(packaging::goods_key("SER", 1, 12.499), padr("SER", 13) + "  1" + "        12.50");
}

TEST_F(Link3Links, TheWindowAddsAPackagingLinkThroughItsForm) {
    card("SER", 1);
    packaging_card("SKRZYNKA", 2);
    link("SER", 1, "P", "KORKI", 1, 1, 4);  // numbers run across the kinds
    // The empty window asks at once; the form takes the code (one card: no list), the quantity
    // and the sale-price number; Ctrl+W accepts; Tab leaves the window.
    stock_testing::ScreenShot question, form, after;
    keys()
        .action(question.take())
        .key(K_ENTER)
        .type("SKRZYNKA")
        .key(K_ENTER)
        .action(form.take())
        .type("12")
        .key(K_ENTER)
        .key(K_SPACE)
        .key(K_CTRL_W)
        .action(after.take())
        .key(K_TAB);
    work(key("SER", 1));
    EXPECT_NE(question.text.find("Czy dodać nowe opakowanie ?"), std::string::npos)
        << question.text;
    EXPECT_NE(question.text.find("Rejestr opakowań dla towaru jest pusty !"), std::string::npos);
    EXPECT_NE(form.text.find("Wprowadź dane opakowania"), std::string::npos) << form.text;
    EXPECT_NE(form.text.find("  2"), std::string::npos);  // the card's warehouse, at once
    const auto l = links_of("SER");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].typ, " ");
    EXPECT_EQ(l[1].opak, "SKRZYNKA");
    EXPECT_DOUBLE_EQ(l[1].ilosc, 12);
    EXPECT_EQ(l[1].nr, "  5");
    EXPECT_NE(after.text.find("SKRZYNKA"), std::string::npos) << after.text;
}

TEST_F(Link3Links, AFormIsNeverAcceptedWithoutAQuantity) {
    card("SER", 1);
    packaging_card("SKRZYNKA", 1);
    packaging::LinkValues v;
    v.opakowanie = std::string(13, ' ');
    // Ctrl+W right after the code: the quantity 0 is refused and the form stays; Esc leaves.
    keys().type("SKRZYNKA").key(K_CTRL_W).action(shot.take()).key(K_ENTER).key(K_ESC);
    EXPECT_FALSE(packaging::edytopakow(key("SER", 1), v, true, false));
    EXPECT_NE(shot.text.find("Ilość musi być dodatnia !"), std::string::npos) << shot.text;
    EXPECT_EQ(rtrim(v.opakowanie), "");  // Esc leaves the caller's values as they were
}

TEST_F(Link3Links, CartonAndFoilRules) {
    card("SER", 1);
    packaging_card("KARTON", 1, "K");
    packaging_card("KARTON2", 1, "K");
    packaging_card("FOLIA", 1, "F");
    packaging_card("ZWYKLE", 1, " ");
    packaging_card("SKRZYNKA", 1, "K");
    link("SER", 1, " ", "SKRZYNKA", 1, 10, 1);  // its returnable packaging
    link("SER", 1, "T", "KARTON", 1, 0.25, 2);
    struct Case {
        const char* code;
        bool ok;
        const char* message;
    };
    for (const Case& c : {Case{"FOLIA", true, nullptr},
                          Case{"KARTON2", false, "Wprowadzane jest opakowanie typu \"Karton\"."},
                          Case{"ZWYKLE", false, "Dla wybranego opakowania brak definicji"},
                          Case{"SKRZYNKA", false, "Wybrane opakowanie jest już przypisane"}}) {
        packaging::LinkValues v;
        v.opakowanie = c.code;
        stock_testing::ScreenShot s;
        if (c.message) keys().action(s.take()).key(K_ENTER);
        EXPECT_EQ(packaging::ok_opakpow(key("SER", 1), v), c.ok) << c.code;
        if (c.message) {
            EXPECT_NE(s.text.find(c.message), std::string::npos) << c.code << s.text;
        }
    }
    EXPECT_EQ(packaging::t_rodz_op("KARTON", 1), "K");
    EXPECT_EQ(packaging::t_rodz_op("FOLIA", 1, Value(true)), "Folia ");
    EXPECT_EQ(packaging::t_rodz_op("BRAK", 1, Value(true)), "      ");
    EXPECT_EQ(packaging::t_rodz_op("BRAK", 1, Value(1)), " ");
    // A third carton-and-foil link is refused before the form.
    link("SER", 1, "T", "FOLIA", 1, 0.1, 3);
    keys().key(K_INS).action(shot.take()).key(K_ENTER).key(K_TAB);
    set("p_query", Value(1));
    work(key("SER", 1), true, true);
    EXPECT_NE(shot.text.find("Nie można wprowadzić węcej niż dwóch"), std::string::npos)
        << shot.text;
    EXPECT_EQ(links_of("SER").size(), 3u);
}

TEST_F(Link3Links, ALinkUsedOnDocumentsIsProtected) {
    card("SER", 1);
    const uint32_t l = link("SER", 1, " ", "SKRZYNKA", 1, 10, 3);
    auto item = [&](const char* nr_pow) {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value("A00001")},
                               {"material", Value("SER")},
                               {"magazyn", Value(1)},
                               {"nr_pow", Value(nr_pow)}});
    };
    const uint32_t used = item("  3");
    const uint32_t other = item("  4");
    const uint32_t trailing = item("3  ");  // not the same characters: not a use
    db::WorkArea& o = area("opakow");
    o.go_to(l);
    // The quantity may not change while a stored item uses the link.
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(packaging::op_il_pow(true));
    EXPECT_NE(shot.text.find("Powiązanie jest już wykorzystane na dokumentach."), std::string::npos)
        << shot.text;
    // Deleting asks; no keeps everything, yes takes the number off the using item only.
    keys().key(K_ENTER);  // the preselected answer is no
    EXPECT_FALSE(packaging::ok_poz_pow(true));
    EXPECT_EQ(field("pozycje", used, "nr_pow").as_str(), "  3");
    o.go_to(l);
    keys().key(K_LEFT).key(K_ENTER);
    EXPECT_TRUE(packaging::ok_poz_pow(true));
    EXPECT_EQ(field("pozycje", used, "nr_pow").as_str(), "   ");
    EXPECT_EQ(field("pozycje", other, "nr_pow").as_str(), "  4");
    EXPECT_EQ(field("pozycje", trailing, "nr_pow").as_str(), "3  ");
    // The document under edit compares numbers: "3  " there is a use.
    work_table("TYMCZAS", "tymczas");
    add("tymczas", {{"material", Value("KEFIR")}, {"nr_pow", Value("3  ")}});
    o.go_to(l);
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(packaging::op_il_pow(false));
    EXPECT_NE(shot.text.find("Ilość dla towaru powiązanego nie może być zmieniona !"),
              std::string::npos)
        << shot.text;
}

// A line of the document under edit that carries the link's packaging would be saved with the
// number of a link that is gone (and a later link may take that number): the link stays while
// the edited document uses it. A line of other goods with the same number is no use of it.
// In the register without price history a goods record is code, warehouse and price: only an
// item of the link's own price uses it, and only that item loses the number.
TEST_F(Link3Links, WithPricesPerRecordOnlyItemsOfTheLinksPriceUseIt) {
    set("sp_ceny", Value(true));
    card("SER", 1);
    const uint32_t l = link("SER", 1, " ", "SKRZYNKA", 1, 10, 3, 0, 2.5);
    auto item = [&](double cena) {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value("A00001")},
                               {"material", Value("SER")},
                               {"magazyn", Value(1)},
                               {"cena", Value(cena)},
                               {"nr_pow", Value("  3")}});
    };
    const uint32_t other_price = item(3.0);
    db::WorkArea& o = area("opakow");
    o.go_to(l);
    EXPECT_TRUE(packaging::op_il_pow(true));   // no window: the other price is no use
    EXPECT_TRUE(packaging::ok_poz_pow(true));  // and no question
    EXPECT_EQ(field("pozycje", other_price, "nr_pow").as_str(), "  3");
    const uint32_t own_price = item(2.5);
    o.go_to(l);
    keys().key(K_LEFT).key(K_ENTER);
    EXPECT_TRUE(packaging::ok_poz_pow(true));
    EXPECT_EQ(field("pozycje", own_price, "nr_pow").as_str(), "   ");
    EXPECT_EQ(field("pozycje", other_price, "nr_pow").as_str(), "  3");
}

// Links carry a branch code only, so enterprises that share a data folder share its links: an
// item of another enterprise of the branch that holds the link's number uses the link too. Its
// quantity may not change, its deletion asks, and the deletion takes the number off those
// items as well (a later link taking the freed number would otherwise be taken for theirs).
// An item of another branch is no use of it.
TEST_F(Link3Links, ItemsOfEveryEnterpriseOfTheBranchUseItsLinks) {
    card("SER", 1);
    const uint32_t l = link("SER", 1, " ", "SKRZYNKA", 1, 10, 3);
    auto item = [&](const char* przeds, const char* zaklad) {
        return add("pozycje", {{"przeds", Value(przeds)},
                               {"zaklad", Value(zaklad)},
                               {"odnosnik", Value("A00001")},
                               {"material", Value("SER")},
                               {"magazyn", Value(1)},
                               {"nr_pow", Value("  3")}});
    };
    const uint32_t second = item("0002", "1");
    const uint32_t other_branch = item("0003", "2");
    db::WorkArea& o = area("opakow");
    o.go_to(l);
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(packaging::op_il_pow(true));
    EXPECT_NE(shot.text.find("Powiązanie jest już wykorzystane na dokumentach."), std::string::npos)
        << shot.text;
    const uint32_t first = item("0000", "1");
    o.go_to(l);
    keys().action(shot.take()).key(K_LEFT).key(K_ENTER);
    EXPECT_TRUE(packaging::ok_poz_pow(true));
    EXPECT_NE(shot.text.find("Czy mimo to chcesz usunąć powiązanie ?"), std::string::npos)
        << shot.text;
    EXPECT_EQ(field("pozycje", first, "nr_pow").as_str(), "   ");
    EXPECT_EQ(field("pozycje", second, "nr_pow").as_str(), "   ");
    EXPECT_EQ(field("pozycje", other_branch, "nr_pow").as_str(), "  3");
}

// An item of the link saved by another station while the deletion question is open loses the
// link's number too: no stored item is left with the number of a deleted link.
TEST_F(Link3Links, AnItemSavedWhileTheDeletionQuestionIsOpenLosesTheNumber) {
    card("SER", 1);
    const uint32_t l = link("SER", 1, " ", "SKRZYNKA", 1, 10, 3);
    auto item = [&](int month, const char* nr_pow) {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value("A00001")},
                               {"material", Value("SER")},
                               {"magazyn", Value(1)},
                               {"data_dok", Value(make_date(2026, month, 10))},
                               {"nr_pow", Value(nr_pow)}});
    };
    const uint32_t used = item(5, "  3");
    uint32_t later = 0, earlier = 0;
    db::WorkArea& o = area("opakow");
    o.go_to(l);
    keys()
        .action([&] {
            earlier = item(1, "  3");
            later = item(12, "  3");
            o.go_to(l);
        })
        .key(K_LEFT)
        .key(K_ENTER);
    EXPECT_TRUE(packaging::ok_poz_pow(true));
    EXPECT_EQ(field("pozycje", used, "nr_pow").as_str(), "   ");
    EXPECT_EQ(field("pozycje", earlier, "nr_pow").as_str(), "   ");
    EXPECT_EQ(field("pozycje", later, "nr_pow").as_str(), "   ");
}

TEST_F(Link3Links, ALinkTheEditedDocumentUsesIsNotDeleted) {
    card("SER", 1);
    const uint32_t l = link("SER", 1, " ", "SKRZYNKA", 1, 10, 3);
    work_table("TYMCZAS", "tymczas");
    const uint32_t other = add(
        "tymczas", {{"material", Value("KEFIR")}, {"magazyn", Value(1)}, {"nr_pow", Value("  3")}});
    db::WorkArea& o = area("opakow");
    o.go_to(l);
    EXPECT_TRUE(packaging::ok_poz_pow(true));  // no question, nothing uses it
    const uint32_t line = add(
        "tymczas", {{"material", Value("SER")}, {"magazyn", Value(1)}, {"nr_pow", Value("  3")}});
    area("tymczas").go_to(other);
    o.go_to(l);
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(packaging::ok_poz_pow(true));
    EXPECT_NE(shot.text.find("Powiązanie jest wykorzystane w edytowanym dokumencie."),
              std::string::npos)
        << shot.text;
    EXPECT_EQ(area("tymczas").recno(), other);
    EXPECT_EQ(field("tymczas", line, "nr_pow").as_str(), "  3");
    // Through the window's Del: the link stays.
    set("p_query", Value(1));
    keys().key(K_DEL).key(K_ENTER).key(K_ESC);
    work(key("SER", 1));
    ASSERT_EQ(links_of("SER").size(), 1u);
    EXPECT_EQ(links_of("SER")[0].nr, "  3");
}

TEST_F(Link3Links, DeletingThroughTheWindowReportsAtLevelThree) {
    card("SER", 1);
    link("SER", 1, " ", "PUSZKA05", 1, 10, 1);
    set("p_query", Value(3));
    keys()
        .key(K_DEL)
        .key(K_LEFT)
        .key(K_ENTER)
        .action(shot.take())
        .key(K_ENTER)
        .key(K_RIGHT)
        .key(K_ENTER);
    work(key("SER", 1));
    EXPECT_NE(shot.text.find("Opakowanie \"PUSZKA05\" zostało usunięte !"), std::string::npos)
        << shot.text;
    EXPECT_TRUE(links_of("SER").empty());
}

}  // namespace

#include "tests/catalog/list/goods_list_fixture.h"
#include "tests/packaging/links/links_fixture.h"

namespace {

class Link3LinksInGoodsList : public links_testing::LinksOn<goods_list_testing::GoodsListTest> {};

// The goods list switches its lower window to the linked goods of the card under the cursor,
// and the window follows the cursor.
TEST_F(Link3LinksInGoodsList, CtrlTShowsTheLinkedGoodsOfTheCurrentCard) {
    ASSERT_TRUE(db::_open_set("OPAKOW", ""));
    card("ALFA", 1);
    card("BETA", 1);
    link_record({"BETA", "P", "KORKI", 2});
    stock_testing::ScreenShot first, second;
    EXPECT_FALSE(run("wybor", {k(term::K_CTRL_T), look(first.take()), k(term::K_DOWN),
                               look(second.take()), k(term::K_ESC)}));
    EXPECT_NE(first.text.find("Tow. powiąz."), std::string::npos) << first.text;
    EXPECT_EQ(first.text.find("KORKI"), std::string::npos) << first.text;
    EXPECT_NE(second.text.find("KORKI"), std::string::npos) << second.text;
}

}  // namespace

namespace {

// The packaging a register's price list stores with a goods item: its returnable packaging
// link, not its linked goods; none for goods without one.
TEST_F(Link3Links, PackagingOfAGoodsItemForARegister) {
    packaging_card("SKRZ", 2);
    card("PIWO", 1);
    card("SOK", 1);
    link("SOK", 1, "P", "PIWO", 1, 1, 1);  // linked goods only
    link("PIWO", 1, " ", "SKRZ", 2, 24, 1);
    db::WorkArea& s = area("stan_mag");
    std::string opak = "x";
    int mag = 9;
    double cena = 9;
    s.go_to(2);
    EXPECT_TRUE(packaging::daj_opak("PIWO", 1, opak, mag, &cena));
    EXPECT_EQ(rtrim(opak), "SKRZ");
    EXPECT_EQ(mag, 2);
    EXPECT_EQ(cena, 0);
    s.go_to(3);
    EXPECT_FALSE(packaging::daj_opak("SOK", 1, opak, mag, &cena));
    EXPECT_EQ(opak, "");
    EXPECT_EQ(mag, 0);
    EXPECT_EQ(cena, 0);
}

}  // namespace
