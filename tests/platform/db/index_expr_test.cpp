// Key and FOR expressions kept in an index file are data: one that calls a routine with an
// effect is refused as a damaged index naming the file, and nothing of it runs.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/db/cdx_routines.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/cdx_data/cdx_testing.h"

namespace platform::db {
namespace {

using cdx_test::TempDir;

// A file that cannot be opened reads as an empty string, so an erased victim no longer equals
// "keep".
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Case {
    const char* what;
    bool in_for;          // the FOR expression is the hostile one, else the key
    std::string hostile;  // the text written over the index's own
};

// A text of the hostile one's length that the program may index on.
std::string own_of_length(size_t n, bool in_for) {
    // n must be at least one more than the head's length, or the unsigned subtraction below wraps.
    // With n = 9 in FOR, the head KOD<>" takes 6, leaving 9 - 6 - 1 = 2 fillers and the closing
    // quote: KOD<>"qq".
    std::string head = in_for ? "KOD<>\"" : "KOD+\"";
    return head + std::string(n - head.size() - 1, 'q') + "\"";
}

// Each case builds a real index on a harmless expression, writes the hostile text over it in the
// closed file, then opens the table again and uses the order.
TEST(IndexExpressions, ARoutineWithAnEffectIsRefusedAsADamagedIndex) {
    TempDir dir("zel-idx");
    const std::string victim = dir.file("victim.txt");
    const std::string made = dir.file("made.txt");
    const std::vector<Case> cases = {
        {"erasing a file", false, "FERASE(\"" + victim + "\")"},
        {"writing a file", false, "WRITEFILE(\"" + made + "\",\"x\")"},
        {"running a program", false, "RUNSHELL(\"touch " + made + "\")"},
        {"a macro", false, "&(\"FERASE('" + victim + "')\")"},
        {"erasing in FOR", true, "FERASE(\"" + victim + "\")=0"},
        {"a field written in FOR", true, "KOD:=\"" + victim + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are reset for each case, so what an earlier case left cannot decide the
        // checks at the end.
        std::ofstream(victim) << "keep";
        std::filesystem::remove(made);
        const std::string path =
            dir.file(std::string("t") + std::to_string(&c - &cases[0]) + ".dbf");
        // Only the last three letters change: t0.dbf gives t0.cdx.
        const std::string cdx = path.substr(0, path.size() - 3) + "cdx";
        Table::create(path, {{"KOD", 'C', 8, 0}, {"CENA", 'N', 10, 2}});
        const std::string own = own_of_length(c.hostile.size(), c.in_for);
        {
            const int n = areas().open(path, "hostile", {}, 0, true);
            WorkArea& w = *areas().area(n);
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value(std::string("A1")));
            w.put(1, Value(5.0, 10, 2));
            // The harmless text goes where the hostile one will be; in a FOR case the key is plain
            // KOD, otherwise the FOR text is empty.
            ord_create(w, "", {"T1", c.in_for ? "KOD" : own, c.in_for ? own : "", false, false});
            areas().close(n);
        }
        std::string bytes = slurp(cdx);
        const size_t at = bytes.find(own);
        // Stops here if the index does not hold the expression as plain text, since there would be
        // nothing to replace.
        ASSERT_NE(at, std::string::npos);
        // Both texts have the same length, so every other byte of the index keeps its offset.
        bytes.replace(at, own.size(), c.hostile);
        std::ofstream(cdx, std::ios::binary | std::ios::trunc) << bytes;

        // Stays false when nothing is thrown, so an index that is accepted fails the check after
        // the block.
        bool said = false;
        try {
            const int n = areas().open(path, "hostile", {.exclusive = true}, 0, true);
            WorkArea& w = *areas().area(n);
            // The refusal may come at the opening, the choice of order, the move or the write; the
            // test accepts it at any of these.
            w.set_order("T1");
            w.go_top();
            w.put(1, Value(7.0, 10, 2));
            w.table().flush_record();
        } catch (const FileError& e) {
            // The message must both name this index file and give the reason, so an unrelated
            // FileError does not pass.
            said = std::string(e.what()).find(cdx) != std::string::npos &&
                   std::string(e.what()).find("may not call") != std::string::npos;
            EXPECT_TRUE(said) << e.what();
        }
        // After a throw the area's number is out of scope, so all areas are closed before the next
        // case.
        areas().close_all();
        EXPECT_TRUE(said);
        EXPECT_EQ(slurp(victim), "keep");
        EXPECT_FALSE(std::filesystem::exists(made));
    }
}

// A FOR condition kept in the index that gives no logical value is a damaged index.
TEST(IndexExpressions, AForConditionThatIsNoConditionIsADamagedIndex) {
    TempDir dir("zel-idx");
    const std::string path = dir.file("f.dbf");
    const std::string cdx = dir.file("f.cdx");
    Table::create(path, {{"KOD", 'C', 8, 0}});
    {
        const int n = areas().open(path, "f", {}, 0, true);
        WorkArea& w = *areas().area(n);
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value(std::string("A1")));
        ord_create(w, "", {"T1", "KOD", "KOD<>\"qq\"", false, false});
        areas().close(n);
    }
    std::string bytes = slurp(cdx);
    const size_t at = bytes.find("KOD<>\"qq\"");
    ASSERT_NE(at, std::string::npos);
    // Both texts are 9 characters long, but the new one joins two strings and so gives text where
    // FOR needs true or false.
    bytes.replace(at, 9, "KOD+\"qqq\"");
    std::ofstream(cdx, std::ios::binary | std::ios::trunc) << bytes;
    bool said = false;
    try {
        const int n = areas().open(path, "f", {.exclusive = true}, 0, true);
        areas().area(n)->set_order("T1");
        // No record is written here: choosing the order and moving to its top must be enough to
        // bring the error out.
        areas().area(n)->go_top();
    } catch (const FileError& e) {
        said = std::string(e.what()).find("no logical value") != std::string::npos;
        EXPECT_TRUE(said) << e.what();
    }
    areas().close_all();
    EXPECT_TRUE(said);
}

}  // namespace
}  // namespace platform::db
