// The item additional data of a sales document through its life: temporary copies when it is
// opened, deletion and renumbering with the items, copies from another document, the transfer
// at the save, abandonment, and the readers of printing and exchange.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "goods/adddata/item_data.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "tests/goods/adddata/goods_data_fixture.h"

using namespace platform;
using goods_testing::Def;
using goods_testing::GoodsDataTest;

namespace {

class ItemData : public GoodsDataTest {
  protected:
    // The saved items 1..n of document ref in POZYCJE.
    void add_items(const std::string& ref, int n) {
        for (int i = 1; i <= n; ++i)
            append("pozycje", [&](db::WorkArea& w) {
                db::put_field(w, "przeds", Value("0001"));
                db::put_field(w, "zaklad", Value("1"));
                db::put_field(w, "odnosnik", Value(ref));
                db::put_field(w, "nr_poz", Value(str(i, 5)));
            });
    }
    // "reference/item/data=value" of every live row, in key order.
    std::vector<std::string> contents() {
        std::vector<std::string> out;
        for (auto& r : rows("pozydod", {"odnosnik", "nr_poz", "nr_pola", "wartosc"}))
            out.push_back(r["odnosnik"] + "/" + r["nr_poz"] + "/" + r["nr_pola"] + "=" +
                          r["wartosc"]);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string marker() { return alltrim(goods::process_marker()); }
};

TEST_F(ItemData, EditedDocumentSavedWithAnItemDeleted) {
    const std::string doc = "    12";
    add_items(doc, 3);
    for (int item = 1; item <= 3; ++item)
        for (int nr = 1; nr <= 2; ++nr) {
            std::string v = "v";
            v += std::to_string(item);
            v += std::to_string(nr);
            add_item_value(doc, item, nr, "C", 10, 0, v);
        }
    add_item_value("    13", 1, 1, "C", 10, 0, "other document");

    ASSERT_TRUE(goods::pdod2tmp(doc));
    EXPECT_EQ(contents().size(), 13u);  // the saved rows stay
    ASSERT_TRUE(goods::pdoddelpoz("", str(2, 5), true));
    // Saved with two items now.
    db::WorkArea& p = area("pozycje");
    db::areas().select_area(p.number());
    p.go_bottom();
    ASSERT_TRUE(db::_rec_lock());
    p.delete_record();
    db::_db_unlock(0);
    ASSERT_TRUE(goods::pdod2baza(doc));
    EXPECT_TRUE(goods::pdoddel(""));
    const std::vector<std::string> want = {"12/1/1=v11", "12/1/2=v12", "12/2/1=v31", "12/2/2=v32",
                                           "13/1/1=other document"};
    EXPECT_EQ(contents(), want);
}

TEST_F(ItemData, AbandonedEditingLeavesTheSavedRows) {
    add_items("     5", 1);
    add_item_value("     5", 1, 1, "C", 10, 0, "kept");
    ASSERT_TRUE(goods::pdod2tmp("     5"));
    ASSERT_TRUE(goods::pdoddelpoz("", str(1, 5), true));
    ASSERT_TRUE(goods::pdoddel(""));
    EXPECT_EQ(contents(), std::vector<std::string>{"5/1/1=kept"});
}

TEST_F(ItemData, TemporaryRowsBeyondTheSavedItemsAreDropped) {
    add_items("     7", 2);
    const std::string m = goods::process_marker();
    for (int item : {1, 2, 4}) {
        std::string t = "t";
        t += std::to_string(item);
        add_item_value(m, item, 1, "C", 10, 0, t);
    }
    ASSERT_TRUE(goods::pdod2baza("     7"));
    EXPECT_EQ(contents(), (std::vector<std::string>{"7/1/1=t1", "7/2/1=t2"}));
}

TEST_F(ItemData, TransferGoesOnWhenItsRecordCannotBeWritten) {
    add_items("     8", 2);
    add_item_value("     8", 1, 1, "C", 10, 0, "old");
    const std::string m = goods::process_marker();
    add_item_value(m, 1, 1, "C", 10, 0, "new1");
    add_item_value(m, 2, 1, "C", 10, 0, "new2");
    // A record of an earlier save of the same document by another process, locked by another
    // station: the record of this transfer cannot replace it.
    const uint32_t stale = append("pozydod", [&](db::WorkArea& w) {
        db::put_field(w, "zaklad", Value("*"));
        db::put_field(w, "odnosnik", Value("ZZZZZZ"));
        db::put_field(w, "nr_poz", Value("    0"));
        db::put_field(w, "typ", Value("T"));
        db::put_field(w, "wartosc", Value("1     8A"));
    });
    const std::string path = area("pozydod").table().path();
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(db::ofd_try_lock(fd, db::kLockBase - stale, 1, db::LockKind::Write));
    keys().key('N').key('N');  // no to trying the lock again, each time
    ASSERT_FALSE(goods::prepare_item_data_transfer("     8"));
    // The save's transfer still moves the operator's values, and its clean-up leaves them.
    ASSERT_TRUE(goods::pdod2baza("     8"));
    EXPECT_TRUE(goods::pdoddel(""));
    ::close(fd);
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> saved;
    for (const std::string& row : contents())
        if (row.rfind("8/", 0) == 0) saved.push_back(row);
    EXPECT_EQ(saved, (std::vector<std::string>{"8/1/1=new1", "8/2/1=new2"}));
}

TEST_F(ItemData, ItemCopiedFromAnotherDocument) {
    add_item_value("     9", 3, 1, "C", 10, 0, "a");
    add_item_value("     9", 3, 2, "N", 10, 2, "1.50");
    ASSERT_TRUE(goods::pdod12tmp("9", Value(3), Value(6)));
    ASSERT_TRUE(goods::pdod12tmp("9", Value(1), Value(7)));  // no rows, none made
    const std::vector<std::string> want = {"9/3/1=a", "9/3/2=1.50", marker() + "/6/1=a",
                                           marker() + "/6/2=1.50"};
    EXPECT_EQ(contents(), want);
}

TEST_F(ItemData, ReadersOfPrintingAndExchange) {
    const std::string long_text = std::string(100, 'a') + std::string(50, 'b');
    add_item_value("     4", 1, 1, "C", 150, 0, long_text);
    add_item_value("     4", 1, 2, "N", 10, 2, "12.5");
    add_item_value("     4", 1, 3, "D", 10, 0, "15.03.2024");
    Value id, len(-1), dec(-1);
    EXPECT_EQ(
        rtrim(goods::pozdoddane(Value(1), Value("     4"), Value("    1"), id, len, dec).str()),
        long_text);
    EXPECT_EQ(goods::pozddanstr(Value(2), Value("     4"), Value("    1")), "12.50");
    EXPECT_EQ(goods::pozddanstr(Value(3), Value("     4"), Value("    1")), "15.03.2024");
    EXPECT_EQ(goods::pozddanstr(Value(9), Value("     4"), Value("    1")), "");
    len = Value(-1);
    EXPECT_TRUE(
        goods::pozdoddane(Value(9), Value("     4"), Value("    1"), id, len, dec).is_nil());
    EXPECT_EQ(len.num(), -1);

    // An imported item's value typed by the first item definition.
    EXPECT_FALSE(goods::ini_pdod());
    EXPECT_EQ(memvar::find("dod_dan_par"), nullptr);
    write_definitions("PD", {{"Partia", 2, 20, 0, 1}});
    ASSERT_TRUE(goods::ini_pdod());
    ASSERT_TRUE(goods::pddpoj2tmp("L-77", Value(2), Value(1)));
    goods::rel_pdod();
    EXPECT_EQ(goods::pozddanstr(Value(1), Value(goods::process_marker()), Value("    2")), "L-77");

    // A goods value written for an import replaces the whole earlier text.
    ASSERT_TRUE(goods::zap_dodana(Value("12"), Value("3"), Value(std::string(120, 'x')), Value(2),
                                  Value(120), Value(0)));
    ASSERT_TRUE(
        goods::zap_dodana(Value("12"), Value("3"), Value("short"), Value(2), Value(120), Value(0)));
    auto m = rows("materdod", {"id_mater", "nr_pola", "wartosc", "wart_dod", "typ"});
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["id_mater"], "12");
    EXPECT_EQ(m[0]["wartosc"], "short");
    EXPECT_EQ(m[0]["wart_dod"], "");
    EXPECT_EQ(m[0]["typ"], "C");
}

// The definitions array of the item data: per definition its number, the value's offset, type,
// width (10 for a date), decimals, visible width with the row width reached so far (51 at
// first, at most 76), name and base number; an imported value typed by its entry.
TEST_F(ItemData, TheDefinitionsArrayAndAnImportedValueTypedByIt) {
    const std::string long_name(37, 'N');  // caption " " + name + ": " of 40
    write_definitions(
        "PD", {{"Partia", 2, 20, 0, 11}, {"Termin", 3, 6, 0, 12}, {long_name, 1, 60, 2, 13}});
    ASSERT_TRUE(goods::ini_pdod());
    const Value* par = memvar::find("dod_dan_par");
    ASSERT_NE(par, nullptr);
    ASSERT_EQ(par->arr().size(), 3u);
    struct Want {
        double hash, offset;
        const char* typ;
        double width, decimals, visible;
        std::string name;
    } want[] = {{11, 10, "C", 20, 0, 20, "Partia"},
                {12, 10, "D", 10, 0, 10, "Termin"},
                {13, 41, "N", 60, 2, 36, long_name}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const Value& e = par->arr()[i];
        ASSERT_EQ(e.arr().size(), 11u);
        EXPECT_EQ(e.at(1).num(), want[i].hash);
        EXPECT_EQ(e.at(2).num(), want[i].offset);
        EXPECT_EQ(e.at(4).str(), want[i].typ);
        EXPECT_EQ(e.at(5).num(), want[i].width);
        EXPECT_EQ(e.at(6).num(), want[i].decimals);
        EXPECT_EQ(e.at(7).num(), want[i].visible);
        EXPECT_EQ(e.at(9).str(), want[i].name);
        EXPECT_EQ(e.at(10).num(), 0);
    }
    // The value of item 2 at position 3: a number of width 60 with 2 decimals.
    ASSERT_TRUE(goods::pddpoj2tmp("12.5", Value(2), Value(3)));
    goods::rel_pdod();
    EXPECT_EQ(memvar::find("dod_dan_par"), nullptr);
    auto p = rows("pozydod", {"odnosnik", "nr_poz", "nr_pola", "typ", "dlugosc", "ulamek"});
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]["odnosnik"], marker());
    EXPECT_EQ(p[0]["nr_poz"], "2");
    EXPECT_EQ(p[0]["nr_pola"], "3");
    EXPECT_EQ(p[0]["typ"], "N");
    EXPECT_EQ(p[0]["dlugosc"], "60");
    EXPECT_EQ(p[0]["ulamek"], "2");
    EXPECT_EQ(goods::pozddanstr(Value(3), Value(goods::process_marker()), Value("    2")), "12.50");
    // A count below one whole definition: the array exists and is empty.
    write_definitions("PD", {}, Value(0.5));
    ASSERT_TRUE(goods::ini_pdod());
    ASSERT_NE(memvar::find("dod_dan_par"), nullptr);
    EXPECT_TRUE(memvar::find("dod_dan_par")->arr().empty());
    goods::rel_pdod();
}

}  // namespace
