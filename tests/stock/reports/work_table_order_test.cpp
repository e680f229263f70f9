// ALFA_INW: the item work table rewritten physically in goods order (deleted items dropped,
// every field and memo kept), stocktaking items numbered, sales items keeping their numbers,
// the copy's files gone afterwards.
#include <filesystem>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/expr/registry.h"
#include "platform/fs/identity.h"
#include "sales/services/services.h"
#include "tests/stock/stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;

namespace {

class Stockrep3AlfaInw : public StockTest {
  protected:
    void item(const char* mat, int mag, double cena, double ilosc, double lp,
              const char* memo = "") {
        add("tymczas", {{"material", Value(mat)},
                        {"magazyn", Value(mag)},
                        {"cena", Value(cena)},
                        {"ilosc", Value(ilosc)},
                        {"lp_dodat", Value(lp)},
                        {"ktore_sum", Value(memo)}});
    }
    // The live items in physical order: goods code, warehouse, lp_dodat, memo.
    std::vector<std::string> physical() {
        db::WorkArea& t = area("tymczas");
        std::vector<std::string> out;
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted()) continue;
            out.push_back(platform::alltrim(db::field_text(t, "material")) + "/" +
                          std::to_string(static_cast<int>(db::field_num(t, "magazyn"))) + "/" +
                          std::to_string(static_cast<int>(db::field_num(t, "lp_dodat"))) + "/" +
                          db::field_text(t, "ktore_sum"));
        }
        return out;
    }
    bool copy_left() {
        const std::string folder =
            std::filesystem::path(area("tymczas").table().path()).parent_path();
        return std::filesystem::exists(folder + "/" + platform::fs::nazwa_procesu() + "a.dbf") ||
               std::filesystem::exists(folder + "/" + platform::fs::nazwa_procesu() + "a.dbt");
    }
};

TEST_F(Stockrep3AlfaInw, StocktakingItemsInGoodsOrderNumberedWhenCounted) {
    // The stocktaking's work table, with its orders by price and by additional number.
    ASSERT_TRUE(sales::przep_tymczas(Value(true), Value(), Value(), Value(true)));
    item("C", 1, 1, 1, 5, "trzy");
    item("A", 2, 1, 2, 6);
    item("A", 1, 2, 0, 7, "jeden");
    item("B", 1, 1, 2, 8);
    item("X", 1, 1, 9, 9);
    db::WorkArea& t = area("tymczas");
    t.go_to(5);
    t.delete_record();
    t.table().flush_record();
    t.set_order(4);
    t.go_to(4);
    platform::expr::call("ALFA_INW");  // no argument: a stocktaking
    EXPECT_EQ(t.order_number(), 4);
    EXPECT_EQ(db::field_text(t, "material").substr(0, 1), "A");  // the first in goods order
    EXPECT_EQ(db::field_num(t, "magazyn"), 1);
    EXPECT_EQ(physical(),
              (std::vector<std::string>{"A/1/0/jeden", "A/2/1/", "B/1/2/", "C/1/3/trzy"}));
    EXPECT_FALSE(copy_left());
}

TEST_F(Stockrep3AlfaInw, SalesItemsKeepTheirNumbers) {
    ASSERT_TRUE(sales::przep_tymczas());
    item("C", 1, 1, 1, 3);
    item("A", 1, 1, 0, 1);
    item("B", 1, 1, 2, 2);
    stock::alfa_inw("s");
    EXPECT_EQ(physical(), (std::vector<std::string>{"A/1/1/", "B/1/2/", "C/1/3/"}));
    EXPECT_FALSE(copy_left());
}

}  // namespace
