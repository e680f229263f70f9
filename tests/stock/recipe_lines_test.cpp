// The recipe lines: finding a recipe's first line, the component lines of a document item in
// TYM_REC, and the copy of a recipe under a new number, whole or not at all.
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;

namespace {

// Tests run against real tables: line() writes recipe lines into SKLADNIK, the call under test
// reads or copies them, and lines_of() reads the result back from the records themselves. Each
// test fills the tables it needs, so the record numbers it expects follow from the order of its
// own add calls.
class RecipeLines : public StockTest {
  protected:
    // Pads the number to the field's ten characters, right-aligned, so "5" is stored as nine
    // spaces and a 5. Returns the record number of the new line.
    uint32_t line(const char* skl, const char* mat, int mag, double il, const char* uw = "") {
        return add("skladnik", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"skladniki", Value(platform::padl(skl, 10))},
                                {"material", Value(mat)},
                                {"magazyn", Value(mag)},
                                {"ilosc", Value(il)},
                                {"uwagi", Value(uw)}});
    }
    struct Line {
        std::string skl, mat;
        double il;
        std::string uw;
        bool operator==(const Line&) const = default;
    };
    // Expects the number already padded, since the whole field is compared: "5" alone would match
    // nothing. Walks by record number, so the result is in the order of writing, and skips deleted
    // records itself. Leaves the area's cursor moved.
    std::vector<Line> lines_of(const std::string& skl) {
        std::vector<Line> out;
        db::WorkArea& w = area("skladnik");
        auto f = [&](const char* n) { return w.get(w.field_index(n)); };
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted() || f("skladniki").as_str() != skl) continue;
            out.push_back({f("skladniki").as_str(), platform::rtrim(f("material").as_str()),
                           f("ilosc").as_num(), platform::rtrim(f("uwagi").as_str())});
        }
        return out;
    }
};

TEST_F(RecipeLines, SeekFindsTheFirstLineOfARecipe) {
    line("3", "X", 1, 1);
    const uint32_t first = line("5", "A", 1, 2);
    line("5", "B", 1, 3);
    db::WorkArea& w = area("skladnik");
    w.set_order(2);
    // The cursor starts on recipe 3's line, so a search for an empty number that moved it would
    // show.
    w.go_to(1);
    EXPECT_FALSE(stock::seek_skl(""));
    EXPECT_EQ(w.recno(), 1u);
    EXPECT_FALSE(stock::seek_skl("          "));
    EXPECT_FALSE(stock::seek_skl("         9"));
    EXPECT_TRUE(w.eof() || w.get(w.field_index("skladniki")).as_str() != "         9");
    // The order set by the caller must still be in force after a miss as well as after a hit.
    EXPECT_EQ(w.order_number(), 2);
    EXPECT_TRUE(stock::seek_skl("         5"));
    EXPECT_EQ(w.recno(), first);
    EXPECT_EQ(w.order_number(), 2);
}

TEST_F(RecipeLines, ComponentLinesOfADocumentItem) {
    work_table("TYMCZAS", "tymczas");
    work_table("TYM_REC", "tym_rec");
    // Both items hold the same goods, so only their place in TYMCZAS can tell their component
    // lines apart: nr_poz_gl is expected as 1 and 2.
    const uint32_t item1 = add("tymczas", {{"material", Value("PRODUKT")}});
    const uint32_t item2 = add("tymczas", {{"material", Value("PRODUKT")}});
    const uint32_t lot5 = analytic("SKL", 1, 5, 10);
    const uint32_t lot6 = analytic("SKL", 1, 6, 10);
    db::WorkArea& t = area("tymczas");
    db::WorkArea& sm = area("stan_mag");
    db::WorkArea& rec = area("tym_rec");
    auto write = [&](uint32_t item, uint32_t lot, double il, Value marker = Value(),
                     Value cena = Value()) {
        // The item and the lot are not arguments of zap_do_tymrec: it takes them from the current
        // rows of TYMCZAS and STAN_MAG, so both cursors must be set before the call.
        t.go_to(item);
        sm.go_to(lot);
        EXPECT_TRUE(stock::zap_do_tymrec(il, Value(false), 12.5, "S", "m", true, cena, marker));
        EXPECT_EQ(rec.order_number(), 1);
        return rec.recno();
    };
    const uint32_t first = write(item1, lot5, 2);
    EXPECT_EQ(write(item1, lot5, 3), first);  // the same line again
    const uint32_t other_price = write(item1, lot6, 1);
    const uint32_t other_item = write(item2, lot5, 4);
    // Same item and lot as the first line, but the marker "R" keeps it a line of its own, so the
    // first line's quantity is not touched by the 7.
    const uint32_t costing = write(item1, lot5, 7, Value("R"));
    const uint32_t given = write(item2, lot6, 1, Value(), Value(9.99));
    // Six writes give five records, as the second one went into the first line.
    EXPECT_EQ(rec.table().record_count(), 5u);
    for (uint32_t r : {first, other_price, other_item, costing, given}) EXPECT_NE(r, 0u);
    // A repeated write replaces the quantity and does not add to it: 2 and then 3 leave 3, with
    // the earlier 2 in old_ilosc. A line written once has 0 there.
    EXPECT_EQ(field("tym_rec", first, "ilosc").num(), 3);
    EXPECT_EQ(field("tym_rec", first, "old_ilosc").num(), 2);
    EXPECT_EQ(field("tym_rec", first, "nr_poz_gl").str(), "    1");
    EXPECT_EQ(field("tym_rec", first, "czy_old").str(), " ");
    EXPECT_EQ(field("tym_rec", first, "cena").num(), 5);
    EXPECT_EQ(field("tym_rec", first, "cena_sp").num(), 12.5);
    EXPECT_TRUE(field("tym_rec", first, "sp_brutto").log());
    EXPECT_EQ(field("tym_rec", first, "vat_symbol").str(), "S");
    EXPECT_EQ(field("tym_rec", first, "grupa").str(), "m");
    EXPECT_EQ(field("tym_rec", other_price, "cena").num(), 6);
    EXPECT_EQ(field("tym_rec", other_price, "old_ilosc").num(), 0);
    EXPECT_EQ(field("tym_rec", other_item, "nr_poz_gl").str(), "    2");
    EXPECT_EQ(field("tym_rec", costing, "czy_old").str(), "R");
    // A price passed in takes precedence over the lot's own 6.
    EXPECT_EQ(field("tym_rec", given, "cena").num(), 9.99);
}

TEST_F(RecipeLines, CopyUnderTheNextNumberOfTheBranch) {
    line("5", "A", 1, 2, "pierwszy");
    line("5", "B", 2, 0.5);
    line("5", "C", 1, 1.25);
    // The highest number is neither the copied recipe nor the last one entered, so 42 can only
    // come from 41, not from 5 or 7.
    line("41", "Z", 1, 1);
    line("7", "Y", 1, 1);
    std::string skl = "         5";
    EXPECT_TRUE(stock::skl_rec_przep(skl));
    // The argument works both ways: the source's number goes in, the copy's comes out.
    EXPECT_EQ(skl, "        42");
    std::vector<Line> want = lines_of("         5");
    for (auto& l : want) l.skl = "        42";
    EXPECT_EQ(lines_of("        42"), want);
    EXPECT_EQ(want.size(), 3u);
    EXPECT_EQ(lines_of("         5").size(), 3u);  // the source stays
}

TEST_F(RecipeLines, NothingToCopy) {
    std::string skl = "         5";
    EXPECT_FALSE(stock::skl_rec_przep(skl));  // no line in the branch
    EXPECT_EQ(skl, "");
    line("3", "X", 1, 1);
    const uint32_t count = area("skladnik").table().record_count();
    // Set again because the refused call above emptied it.
    skl = "         5";
    EXPECT_FALSE(stock::skl_rec_przep(skl));  // no line of this recipe
    EXPECT_EQ(skl, "");
    // The record count also covers deleted records, so it shows that nothing was appended even for
    // a moment.
    EXPECT_EQ(area("skladnik").table().record_count(), count);
}

TEST_F(RecipeLines, AFailedAppendLeavesNoHalfCopy) {
    line("5", "A", 1, 1);
    line("5", "B", 1, 1);
    line("5", "C", 1, 1);
    const uint32_t count = area("skladnik").table().record_count();
    // Another station holds the record the second copied line would become.
    auto held = ForeignLock::record(table_path("skladnik"), count + 2);
    // With three source lines in records 1 to 3, the copy's first line becomes record 4 and its
    // second needs the locked record 5, so the copy fails after one line is already written.
    std::string skl = "         5";
    EXPECT_FALSE(stock::skl_rec_przep(skl));
    EXPECT_EQ(skl, "");
    EXPECT_TRUE(lines_of("         6").empty());
    EXPECT_EQ(lines_of("         5").size(), 3u);
    // Record 4 exists and is marked deleted: the line was written and then taken back, which the
    // empty list for recipe 6 alone would not prove.
    EXPECT_TRUE(deleted("skladnik", count + 1));
}

}  // namespace
