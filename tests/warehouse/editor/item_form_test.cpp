// The warehouse item form driven on the virtual console: the production cost of a recipe on an
// internal receipt, the fiscal data of a goods moved into a warehouse where it has no card yet,
// and a service typed on an internal issue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/strings.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "tests/warehouse/editor/editor_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

using editor_testing::EditorTest;
using warehouse_testing::ScreenShot;

class ItemFormTest : public EditorTest {
  protected:
    // The operator of the run with exactly these rights.
    void rights(std::initializer_list<const char*> codes) {
        suite::Operator op;
        op.numer = 2;
        op.uprawn = 1;
        std::vector<suite::Right> granted;
        for (const char* r : codes) granted.push_back({"f", r, ""});
        suite::set_operator(op, granted);
    }
    // The goods card of warehouse 1 (STAN_MAG record number) of a goods added by goods().
    uint32_t card_of(const char* material, int magazyn) {
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (alltrim(db::field_text(s, "material")) == material &&
                db::field_num(s, "magazyn") == magazyn && db::field_text(s, "filt") == "11")
                return r;
        }
        return 0;
    }
};

// A recipe product P (5 units of K a unit, realised on internal receipts) on an internal
// receipt, its components booked: Ctrl+F2 in the price field opens the production cost of the
// recipe for an operator with right 08, also without 09; without 08 the key does nothing.
TEST_F(ItemFormTest, CtrlF2OpensTheProductionCostOfARecipeWithRight08) {
    goods("K", 1, 10, 2);
    goods("P", 1, 0, 7);
    const std::string recipe = padl("5", 10);
    change("stan_mag", card_of("P", 1), {{"typ_rec", Value(1)}, {"skladniki", Value(recipe)}});
    if (!db::areas().find("skladnik")) open("SKLADNIK");
    add("skladnik", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"skladniki", Value(recipe)},
                     {"material", Value("K")},
                     {"magazyn", Value(1)},
                     {"ilosc", Value(5)}});
    const struct {
        std::initializer_list<const char*> rights;
        bool cost_offered;
    } cases[] = {{{"08"}, true}, {{"09"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cost_offered ? "right 08" : "right 09");
        rights(c.rights);
        ScreenShot question, cost;
        keys()
            .key(K_ENTER)  // kind "Pw "
            .key(K_ENTER)  // date
            .key(K_ENTER)  // number
            .type("P")
            .key(K_ENTER)  // goods
            .action(question.take())
            .key('T')  // the components' stock is updated
            .key(K_CTRL_F2)
            .action(cost.take());
        if (c.cost_offered) keys().key(K_ESC);  // the cost list left
        keys()
            .key(K_ESC)   // the item abandoned (p_query 1)
            .key(K_ESC);  // and the document
        EXPECT_FALSE(run("3"));
        EXPECT_NE(question.text.find("Czy aktualizować stan magazynowy składników receptury ?"),
                  std::string::npos)
            << question.text;
        EXPECT_EQ(cost.text.find("Koszt wytworzenia (kryterium/koszt)") != std::string::npos,
                  c.cost_offered)
            << cost.text;
        EXPECT_EQ(cost.text.find("Ostatnie ceny zakupu składników") != std::string::npos,
                  c.cost_offered)
            << cost.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A move of a goods with a fiscal name and PLU 12 into warehouse 2, where it has no card: the
// fiscal data are asked for only when the branch works with fiscal devices; per warehouse
// PLU numbers ask in a choice box with its title, otherwise a yes/no question. The answer is
// what the new card of warehouse 2 gets.
TEST_F(ItemFormTest, AMoveAsksForTheFiscalDataOfTheNewCardOnlyWithFiscalDevices) {
    if (!db::areas().find("fisk_urz")) open("FISK_URZ");
    const struct {
        const char* material;
        bool device, unik_plu;
        const char* asked;  // nullptr: nothing asked
        std::vector<int> answer;
        bool plu_given, plu_moved;
    } cases[] = {
        {"F1", false, false, nullptr, {}, false, false},
        {"F2", true, false, "Nadać numer PLU i nazwę fiskalną towarowi w nowym magazynie ?",
         {'T'}, true, false},
        {"F3", true, true, "Nadanie numeru PLU i nazwy fiskalnej towarowi w nowym magazynie",
         {K_RIGHT, K_ENTER}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.material);
        if (c.device && db::areas().find("fisk_urz")->table().record_count() == 0)
            add("fisk_urz", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"kodurz", Value("  1")},
                             {"kodslo", Value("  2  7")},
                             {"opis", Value("Kasa 1")},
                             {"magazyn", Value(1)}});
        set("p_unik_plu", Value(c.unik_plu));
        goods(c.material, 1, 10, 5);
        change("stan_mag", card_of(c.material, 1),
               {{"plu", Value("12")}, {"nazwa_fis", Value(std::string("FISK ") + c.material)}});
        ScreenShot after_target;
        std::string plu = "?", nazwa_fis = "?";
        keys()
            .key(K_ENTER)
            .key(K_ENTER)
            .key(K_ENTER)  // issuing kind, date, number
            .key(K_ENTER)  // receiving kind "Pw "
            .key(K_ENTER)  // its number
            .type(c.material)
            .key(K_ENTER)
            .type("2")
            .key(K_ENTER)  // target warehouse
            .action(after_target.take());
        for (int k : c.answer) keys().key(k);
        keys()
            .key(K_ENTER)  // the lot list opened on the price: the lot at 5.00 chosen
            .key(K_ENTER)  // price of the lot
            .type("1")
            .key(K_ENTER)  // quantity
            .action([&] {
                db::WorkArea& s = area("stan_mag");
                const uint32_t keep = s.recno();
                if (const uint32_t r = card_of(c.material, 2)) {
                    s.go_to(r);
                    plu = alltrim(db::field_text(s, "plu"));
                    nazwa_fis = alltrim(db::field_text(s, "nazwa_fis"));
                }
                s.go_to(keep);
            })
            .key(K_ESC);
        EXPECT_FALSE(run("8"));
        const bool plu_question = after_target.text.find("PLU") != std::string::npos;
        EXPECT_EQ(plu_question, c.asked != nullptr) << after_target.text;
        if (c.asked) {
            EXPECT_NE(after_target.text.find(c.asked), std::string::npos) << after_target.text;
        }
        if (c.unik_plu) {
            EXPECT_NE(after_target.text.find("Wybierz sposób działania"), std::string::npos)
                << after_target.text;
            EXPECT_NE(after_target.text.find(" Przenieść  "), std::string::npos)
                << after_target.text;
        }
        EXPECT_EQ(!plu.empty() && plu != "0", c.plu_given) << plu;
        if (c.plu_moved) {
            EXPECT_EQ(plu, "12");
            EXPECT_EQ(nazwa_fis, std::string("FISK ") + c.material);
        } else if (!c.plu_given) {
            EXPECT_EQ(nazwa_fis, "");
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A service typed on an internal issue is not taken at once: the goods list opens on it. Esc
// there keeps the cursor in the goods field, and Esc in the field abandons the item: the
// service refused is not taken by leaving the field.
TEST_F(ItemFormTest, AServiceTypedOnAnIssueOpensTheGoodsList) {
    goods("TOWAR1", 1, 10, 5);
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("USLUGA")},
                     {"magazyn", Value(1, 3, 0)},
                     {"cena", Value(0.0, 13, 2)},
                     {"grupa", Value("u")},
                     {"vat_symbol", Value("S")},
                     {"nazwa_mat", Value("Usluga transportu")}});
    ScreenShot list, browse;
    std::string grupa = "?";
    size_t items = 99;
    keys()
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // kind, date, number
        .type("USLUGA")
        .key(K_ENTER)  // goods: not taken, the list opens on the code
        .action(list.take())
        .action([&] { grupa = memvar::text("_grupa"); })
        .key(K_ESC)  // the list left: the cursor stays in the goods field
        .key(K_ESC)  // the item abandoned (p_query 1), the service not taken
        .action(browse.take())
        .action([&] { items = rows().size(); })
        .key(K_ESC);  // and the document
    EXPECT_FALSE(run("1"));
    EXPECT_NE(list.text.find("Lista przedmiotów obrotu"), std::string::npos) << list.text;
    EXPECT_NE(list.text.find("USLUGA"), std::string::npos) << list.text;
    EXPECT_NE(grupa, "u");
    EXPECT_EQ(browse.text.find("Towar: USLUGA"), std::string::npos) << browse.text;
    EXPECT_EQ(items, 0u);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
