// A record appended with its finished image at once ends as a blank record appended and then
// given the image: the same table bytes, the same record the table stands on, the same keys
// (the same index bytes where the image reaches the indexes once either way; in shared use
// under record locks the whole image is the append's one write, its keys inserted at once
// instead of blank keys moved, so the index pages may be laid out otherwise).
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/db_testing.h"
#include "tests/platform/db/speed/coded_table.h"

namespace platform::db {
namespace {

using testing::TempFolder;
using testing::slurp;
using testing::walk_codes;
using testing::make_coded_table;

// A record image: live mark, KOD, N.
std::string image_of(const char* kod, const char* n) {
    return std::string(" ") + kod + n;
}

enum class Use { Exclusive, SharedHeld, SharedRecordLock };

// Two appends (the second one deleted) in the given use, with the image at once or by a blank
// append and put_image; then what the table shows and its files' bytes.
struct Outcome {
    std::string seen, dbf, cdx;
};
Outcome append_two(const TempFolder& dir, Use use, bool at_once) {
    const std::string path = make_coded_table(dir);
    int n = areas().open(path, "g", {.exclusive = use == Use::Exclusive});
    WorkArea& w = *areas().area(n);
    const std::vector<std::string> images = {image_of("C7  ", "    77"),
                                             "*" + image_of("B5  ", "     5").substr(1)};
    {
        if (use == Use::SharedHeld) {
            EXPECT_TRUE(w.table().lock_file());
        }
        std::optional<Table::WriteBatch> run;
        if (use == Use::SharedHeld) run.emplace(w.table(), true);
        for (const std::string& image : images) {
            const bool release = use != Use::SharedHeld;
            if (at_once) {
                EXPECT_TRUE(w.append_image(image, release));
            } else {
                EXPECT_TRUE(w.append_blank(release));
                w.table().put_image(image);
            }
            EXPECT_EQ(w.table().image(), image);
            EXPECT_FALSE(w.eof());
        }
        Outcome o;
        // The record stood on is read before the walks move off it.
        o.seen = std::to_string(w.recno()) + " | ";
        o.seen += walk_codes(w, "KOD") + "| " + walk_codes(w, "N");
        run.reset();
        w.table().unlock_all();
        areas().close_all();
        n = areas().open(path, "g");
        WorkArea& r = *areas().area(n);
        for (const char* tag : {"KOD", "N"}) {
            EXPECT_TRUE(r.set_order(tag));
            dynamic_cast<CdxOrder&>(*r.order()).tag().check();
        }
        o.seen += " || " + walk_codes(r, "KOD") + "| " + walk_codes(r, "N");
        areas().close_all();
        o.dbf = slurp(path);
        o.cdx = slurp(dir.file("g.cdx"));
        return o;
    }
}

TEST(AppendImage, EndsAsABlankAppendGivenTheImageInEveryUse) {
    for (Use use : {Use::Exclusive, Use::SharedHeld, Use::SharedRecordLock}) {
        SCOPED_TRACE(static_cast<int>(use));
        TempFolder a, b;
        const Outcome at_once = append_two(a, use, true);
        const Outcome by_blank = append_two(b, use, false);
        EXPECT_EQ(at_once.seen,
                  "5 | A1/1 A2/2 A3/3 B5/5 C7/4 | A1/1 A2/2 A3/3 C7/4  || "
                  "A1/1 A2/2 A3/3 B5/5 C7/4 | A1/1 A2/2 A3/3 C7/4 ");
        EXPECT_EQ(at_once.seen, by_blank.seen);
        EXPECT_EQ(at_once.dbf, by_blank.dbf);
        if (use != Use::SharedRecordLock) {
            EXPECT_EQ(at_once.cdx, by_blank.cdx);
        }
    }
}

TEST(AppendImage, AnImageOfAWrongLengthAppendsNothing) {
    TempFolder dir;
    const std::string path = make_coded_table(dir);
    int n = areas().open(path, "g", {.exclusive = true});
    WorkArea& w = *areas().area(n);
    w.go_to(2);
    EXPECT_THROW(w.append_image(" C7  77"), RuntimeError);
    EXPECT_EQ(w.table().record_count(), 3u);
    EXPECT_EQ(w.recno(), 2u);
    areas().close_all();
}

}  // namespace
}  // namespace platform::db
