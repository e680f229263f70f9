// Work areas: the record pointer rules, hiding, filters, relations, the index seam (through a
// small in-memory order), expressions over fields, table sets, state save and restore.
#include <array>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/errors.h"
#include "platform/db/field_positions.h"
#include "platform/db/kept_area.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::TempFolder;

// Fixture for tests that open real tables in a temporary folder. The registry behind areas(), the
// deleted setting, the lock policy and the memory variables are shared by the whole process, so
// what one test leaves set or open would be seen by the next. SetUp and TearDown bring the deleted
// setting to false on both sides of a test.
class Areas : public ::testing::Test {
  protected:
    void SetUp() override {
        set_deleted(false);
        LockPolicy p;
        // A lock that cannot be had is given up after 50 ms, tried about every 5 ms, so a test
        // that expects a refusal does not stall.
        p.wait = std::chrono::milliseconds(50);
        p.step = std::chrono::milliseconds(5);
        set_lock_policy(p);
    }
    void TearDown() override {
        // Areas are closed here because dir is a member and is destroyed only after TearDown, so
        // no table file is still open when the folder object goes.
        areas().close_all();
        set_deleted(false);
        memvar::reset_all();
    }
    // A table of n records, N = 1..n, the even ones deleted when asked.
    std::string make(const std::string& name, int n, bool delete_even = false) {
        // The name may hold a subfolder, as "SUB/u" does further down, but that folder has to
        // exist already. The result is the full path with the extension, ready for areas().open.
        std::string p = dir.file(name + ".dbf");
        Table::create(p, {{"N", 'N', 5, 0}, {"C", 'C', 10, 0}, {"M", 'M', 10, 0}});
        // Exclusive use lets the loop write without locking each record. The handle is local, so
        // the table is free again when the path is returned, and the test may open it shared or
        // exclusive.
        auto t = Table::open(p, {.exclusive = true});
        for (int i = 1; i <= n; ++i) {
            EXPECT_TRUE(t->append_blank());
            // N equals the record number and C is "r" plus that number, so a test can tell from a
            // field which record it stands on. M is never written, and a copy of it reads as an
            // empty text.
            t->put(0, Value(i));
            t->put(1, Value(std::string("r").append(std::to_string(i))));
            if (delete_even && i % 2 == 0) t->set_deleted(true);
        }
        return p;
    }
    Value eval(const std::string& text) { return expr::eval_text(text); }
    TempFolder dir;
};

// One move and the state expected right after it. The arg counts only for skip and goto; top and
// bottom ignore it.
struct Step {
    const char* op;  // top, bottom, skip, goto
    long arg;
    uint32_t recno;
    bool eof, bof;
};

// Plays the steps in order on one area. Each step starts where the one before it ended, so the
// order of a list matters and a first wrong position can make later steps fail too. An op that is
// none of the four moves nothing and only checks the state again.
void run_steps(WorkArea& w, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        // Made a std::string so that the comparisons below compare text; on the bare pointers they
        // would compare addresses.
        std::string op = s.op;
        if (op == "top") w.go_top();
        if (op == "bottom") w.go_bottom();
        if (op == "skip") w.skip(s.arg);
        if (op == "goto") w.go_to(static_cast<uint32_t>(s.arg));
        EXPECT_EQ(w.recno(), s.recno) << op << " " << s.arg;
        EXPECT_EQ(w.eof(), s.eof) << op << " " << s.arg;
        EXPECT_EQ(w.bof(), s.bof) << op << " " << s.arg;
    }
}

// An alias as callers write it: any letter case, blanks and tabs around; nothing else.
TEST_F(Areas, AliasesAsCallersWriteThem) {
    // The alias differs from the file name t, so a hit can only come from the alias.
    areas().open(make("t", 1, true), "STAN_MAG");
    const WorkArea* w = areas().find("STAN_MAG");
    ASSERT_NE(w, nullptr);
    const struct {
        std::string alias;
        bool found;
    } cases[] = {{"stan_mag", true}, {"Stan_Mag", true}, {" \tSTAN_MAG\t ", true},
                 {"STAN_MA", false}, {"STAN_MAGX", false}, {"STAN MAG", false},
                 {"STAN_MA\xa5", false}, {"", false}, {" \t", false}};
    // Pointers are compared, so a hit must be the very same area. A shorter name, a longer one, an
    // inner blank and an empty or all-blank alias give null; an empty alias does not stand for the
    // current area.
    for (const auto& c : cases)
        EXPECT_EQ(areas().find(c.alias), c.found ? w : nullptr) << "[" << c.alias << "]";
}

// The positions of a list of fields follow the table open in an area: found once, kept while
// it stays open, found again for a table opened there after it (another layout, a field of the
// list missing) and for another area.
TEST_F(Areas, FieldPositionsFollowTheTableOpenInTheArea) {
    // Creates an empty table with the given layout and returns its path; the table is opened
    // later, through the registry.
    const auto table = [&](const std::string& name, const std::vector<FieldDef>& fields) {
        const std::string p = dir.file(name + ".dbf");
        Table::create(p, fields);
        return p;
    };
    // Lower case here against upper case in the tables: the names have to match in any letter
    // case. The array is constexpr because its size is a template argument.
    static constexpr std::array<std::string_view, 3> kNames = {"cena", "kod", "ilosc"};
    FieldPositions<kNames.size()> at(kNames);
    const auto positions = [&](const WorkArea& w) {
        // in() ties the positions to the table open in w and has to come before found(). One
        // object serves every area in this test, so it must notice each change of table itself.
        at.in(w);
        return std::vector<int>{at.found(0), at.found(1), at.found(2)};
    };
    // Positions count from 0 in the order of kNames. In this layout KOD is 0, CENA 1 and ILOSC 2,
    // so cena, kod, ilosc give 1, 0, 2. The second layout gives 3, 2, 0. The third has no ILOSC
    // and gives 0, 1, -1.
    const std::string first =
        table("a", {{"KOD", 'C', 13, 0}, {"CENA", 'N', 13, 2}, {"ILOSC", 'N', 14, 5}});
    const std::string second =
        table("b", {{"ILOSC", 'N', 14, 5}, {"X", 'C', 1, 0}, {"KOD", 'C', 13, 0},
                    {"CENA", 'N', 13, 2}});
    const std::string third = table("c", {{"CENA", 'N', 13, 2}, {"KOD", 'C', 13, 0}});
    const int n = areas().open(first, "T");
    EXPECT_EQ(positions(*areas().area(n)), (std::vector<int>{1, 0, 2}));
    // Asked twice on purpose: the first call finds the positions, the second must give the same
    // from what was kept.
    EXPECT_EQ(positions(*areas().area(n)), (std::vector<int>{1, 0, 2}));
    for (const auto& [path, want] : {std::pair{second, std::vector<int>{3, 2, 0}},
                                     std::pair{third, std::vector<int>{0, 1, -1}},
                                     std::pair{first, std::vector<int>{1, 0, 2}}}) {
        // Each table goes into the same area under the same alias, so neither the area number nor
        // the alias shows that the table changed. Positions kept on either of them would be those
        // of the table before.
        areas().close(n);
        ASSERT_EQ(areas().open(path, "T", {}, n), n);
        EXPECT_EQ(positions(*areas().area(n)), want) << path;
        EXPECT_EQ(positions(*areas().area(n)), want) << path;
    }
    const int other = areas().open(second, "U");
    EXPECT_EQ(positions(*areas().area(other)), (std::vector<int>{3, 2, 0}));
    // Back to the first area after another one was asked about: the answer must be that of its own
    // table, not the last one found.
    EXPECT_EQ(positions(*areas().area(n)), (std::vector<int>{1, 0, 2}));
    // A field the table lacks is the error of a look-up by name.
    const int lacking = areas().open(third, "V");
    // found() reports a missing field as -1 without an error, while the index operator on the same
    // entry throws.
    EXPECT_EQ(positions(*areas().area(lacking)), (std::vector<int>{0, 1, -1}));
    EXPECT_THROW(at[2], RuntimeError);
}

// An alias kept for repeated look-ups gives what the look-up gives while tables open and close:
// in its area, after a reopening into the same or another area, under another alias in the
// same area, and not at all once closed.
TEST_F(Areas, AKeptAliasFollowsTheAreasTablesOpenIn) {
    const std::string a = make("a", 1), b = make("b", 2);
    // Kept in lower case and compared with a look-up in upper case, so letter case must not matter
    // here either.
    KeptArea kept("t");
    // Compares the kept alias with a fresh look-up, twice in a row: once when the area may have to
    // be found anew, once when it was just found. SCOPED_TRACE puts the stage into a failure
    // message.
    const auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(kept.find(), areas().find("T"));
        EXPECT_EQ(kept.find(), areas().find("T"));  // the area kept
    };
    same("nothing open");
    const int first = areas().open(a, "T");
    same("open");
    // The record count tells the tables apart: a has 1 record, b has 2.
    EXPECT_EQ(kept.find()->table().record_count(), 1u);
    areas().close(first);
    same("closed");
    ASSERT_EQ(areas().open(b, "T", {}, first), first);
    same("another table in the same area");
    EXPECT_EQ(kept.find()->table().record_count(), 2u);
    areas().close(first);
    // The area that held T is open again, but as U. An area number kept without checking its alias
    // would return the wrong table here; null is expected.
    ASSERT_EQ(areas().open(b, "U", {}, first), first);
    same("another alias in the same area");
    EXPECT_EQ(kept.find(), nullptr);
    // T comes back one area further on, so the kept alias has to be searched for again and not
    // only checked in its old area.
    const int second = areas().open(a, "T", {}, first + 1);
    same("another area");
    EXPECT_EQ(kept.find()->number(), second);
    areas().close(second);
    same("closed again");
}

// The even records are deleted, but deleted records are still visible in the first list, so all 5
// count. Past the last record the pointer rests on a phantom record, number 6 with eof set; a
// further skip stays there, and skip -1 returns to 5. Skipping back beyond the first record stays
// on 1 with bof set, also for skip -10 from 5. A goto beyond the end, 9 here, lands on 6 as well.
TEST_F(Areas, RecordPointerRules) {
    areas().open(make("t", 5, true), "T");
    WorkArea& w = *areas().find("t");
    run_steps(w, {{"top", 0, 1, false, false},
                  {"skip", 1, 2, false, false},
                  {"skip", 3, 5, false, false},
                  {"skip", 1, 6, true, false},
                  {"skip", 1, 6, true, false},
                  {"skip", -1, 5, false, false},
                  {"top", 0, 1, false, false},
                  {"skip", -1, 1, false, true},
                  {"bottom", 0, 5, false, false},
                  {"skip", -10, 1, false, true},
                  {"goto", 9, 6, true, false},
                  {"goto", 3, 3, false, false}});
    // Now 2 and 4 are passed over, and a skip counts visible records only: from the phantom record
    // 6, skip -2 goes over 5 to 3.
    set_deleted(true);
    run_steps(w, {{"top", 0, 1, false, false},
                  {"skip", 1, 3, false, false},
                  {"skip", 1, 5, false, false},
                  {"skip", 1, 6, true, false},
                  {"skip", -2, 3, false, false},
                  {"bottom", 0, 5, false, false}});
    // The phantom record has blank fields.
    w.go_to(0);
    // Record 0 does not exist, so goto 0 ends at the phantom record too. A number reads as 0 there
    // and a text as blanks of the full field width.
    EXPECT_TRUE(w.eof());
    EXPECT_DOUBLE_EQ(w.get(0).num(), 0);
    EXPECT_EQ(w.get(1).str(), std::string(10, ' '));
}

// With no records the phantom record is number 1. Going top or bottom sets both flags. A skip
// forward leaves only eof set, and a skip back sets bof again.
TEST_F(Areas, EmptyTableIsAtBothEnds) {
    areas().open(make("e", 0), "E");
    WorkArea& w = *areas().find("E");
    run_steps(w, {{"top", 0, 1, true, true},
                  {"bottom", 0, 1, true, true},
                  {"skip", 1, 1, true, false},
                  {"skip", -1, 1, true, true}});
}

TEST_F(Areas, FilterTextWithPrivateVariables) {
    areas().open(make("t", 10), "T");
    // The filter text names od, so the scope has to stay alive as long as the area is moved under
    // that filter.
    memvar::PrivateScope scope;
    scope.declare("od", Value(4));
    EXPECT_TRUE(cmfilter("T->N >= od .and. N % 2 == 0"));
    WorkArea& w = *areas().find("T");
    std::vector<int> seen;
    // With od at 4 the condition keeps the even numbers from 4 on. go_top itself has to pass over
    // 1 to 3 to reach the first match.
    for (w.go_top(); !w.eof(); w.skip()) seen.push_back(static_cast<int>(w.get(0).num()));
    EXPECT_EQ(seen, (std::vector<int>{4, 6, 8, 10}));
    EXPECT_EQ(eval("E_DBFILTER()").str(), "T->N >= od .and. N % 2 == 0");
    w.go_bottom();
    EXPECT_EQ(w.recno(), 10u);
    // One step back from 10 passes over 9, which the filter hides, and gives 8.
    w.skip(-1);
    EXPECT_EQ(w.recno(), 8u);
    // No text means no filter, so record 1 is visible again.
    EXPECT_TRUE(cmfilter(std::nullopt));
    w.go_top();
    EXPECT_EQ(w.recno(), 1u);
    // A text that does not compile throws and leaves nothing behind: the filter text is still
    // empty afterwards.
    EXPECT_THROW(cmfilter("N >"), RuntimeError);
    EXPECT_EQ(w.filter_text(), "");
}

TEST_F(Areas, FieldsThroughExpressionsAndRoutines) {
    areas().open(make("goods", 3), "GOODS");
    areas().open(make("other", 2), "OTHER");
    // Opening a table selects its area, so the one opened last is current.
    EXPECT_EQ(eval("ALIAS()").str(), "OTHER");
    EXPECT_DOUBLE_EQ(eval("GOODS->N").num(), 1);
    // The part in parentheses runs with GOODS selected, and the former area is selected again
    // afterwards, as ALIAS() shows two lines on. Only the pointer of GOODS has moved.
    eval("GOODS->(DBGOBOTTOM())");
    EXPECT_DOUBLE_EQ(eval("goods->n").num(), 3);
    EXPECT_EQ(eval("ALIAS()").str(), "OTHER");
    eval("DBSELECTAREA('goods')");
    EXPECT_DOUBLE_EQ(eval("RECNO()").num(), 3);
    EXPECT_DOUBLE_EQ(eval("LASTREC()").num(), 3);
    // Field numbers in expressions count from 1, so C is 2 here, while get() and put() of a work
    // area count from 0.
    EXPECT_DOUBLE_EQ(eval("FIELDPOS('c')").num(), 2);
    EXPECT_EQ(eval("FIELDNAME(3)").str(), "M");
    EXPECT_DOUBLE_EQ(eval("FCOUNT()").num(), 3);
    // The table is open shared, so the record is locked before the fields are written.
    EXPECT_TRUE(eval("RLOCK()").log());
    eval("C := 'nowy'");
    eval("FIELDPUT(3, 'opis')");
    // Steps to record 2 and back to 3, so the reads that follow see a record that was left and
    // entered again.
    eval("DBSKIP(-1)");
    eval("DBGOTO(3)");
    // A character field comes back filled with blanks to its width of 10; a memo comes back as it
    // was written.
    EXPECT_EQ(eval("C").str(), "nowy      ");
    EXPECT_EQ(eval("M").str(), "opis");
    EXPECT_EQ(eval("VALTYPE(M)").str(), "M");
    eval("DBAPPEND()");
    EXPECT_DOUBLE_EQ(eval("RECNO()").num(), 4);
    EXPECT_FALSE(eval("NETERR()").log());
    eval("DBDELETE()");
    EXPECT_TRUE(eval("DELETED()").log());
    eval("DBRECALL()");
    EXPECT_FALSE(eval("DELETED()").log());
    eval("DBGOTO(99)");
    EXPECT_TRUE(eval("EOF()").log());
    // SELECT gives the area number of an alias without selecting it: OTHER was opened second, so
    // 2.
    EXPECT_DOUBLE_EQ(eval("SELECT('other')").num(), 2);
    // Both a routine given an unknown alias and the arrow on an unknown alias throw; neither falls
    // back to the current area.
    EXPECT_THROW(eval("DBSELECTAREA('none')"), RuntimeError);
    EXPECT_THROW(eval("NONE->N"), RuntimeError);
}

// A field read as text or as a number from its bytes gives what its value gives, for every
// type (a memo's text, a date's and a logical value's nothing) and for numbers as other writers
// spell them, on a record and past the end of the table.
TEST_F(Areas, FieldsReadFromTheirBytesAsTheirValuesGiveThem) {
    const std::string p = dir.file("mixed.dbf");
    Table::create(p, {{"C", 'C', 6, 0},
                      {"N", 'N', 9, 2},
                      {"F", 'F', 9, 3},
                      {"D", 'D', 8, 0},
                      {"L", 'L', 1, 0},
                      {"M", 'M', 10, 0},
                      {"I", 'I', 4, 0}});
    const int n = areas().open(p, "MIXED");
    WorkArea& w = *areas().area(n);
    // Each text is exactly 9 characters, the width of both N and F, so copying it fills the field
    // and touches nothing beside it.
    const std::vector<std::string> numbers = {"    12.50", "  -0.0000", "001234.5 ", "  +3.25  ",
                                              "  1e3    ", "         ", "  **.**  ", " 12 34   "};
    for (const std::string& number : numbers) {
        ASSERT_TRUE(w.append_blank(false));
        w.put(0, Value("ab"));
        w.put(3, Value(make_date(2024, 2, 29)));
        w.put(4, Value(true));
        w.put(5, Value::memo("opis"));
        w.put(6, Value(-7.0));
        // The number texts go straight into the record's bytes, since put() would write them in
        // its own form. Byte 0 is the deletion mark and C takes bytes 1 to 6, so N starts at 7
        // and, 9 bytes long, is followed by F at 16.
        std::string image(w.table().image());
        std::copy(number.begin(), number.end(), image.begin() + 7);
        std::copy(number.begin(), number.end(), image.begin() + 16);
        w.table().put_image(image);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(field_text_at(w, i), w.get(i).as_str()) << number << " field " << i;
            // Compared for exact equality: reading from the bytes must give the same double as the
            // value, not merely one close to it.
            EXPECT_EQ(field_num_at(w, i), w.get(i).as_num()) << number << " field " << i;
        }
    }
    // Only 8 records were appended, so 99 is past the end and the fields are those of the phantom
    // record.
    w.go_to(99);
    ASSERT_TRUE(w.eof());
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(field_text_at(w, i), w.get(i).as_str()) << "past the end, field " << i;
        EXPECT_EQ(field_num_at(w, i), w.get(i).as_num()) << "past the end, field " << i;
    }
}

TEST_F(Areas, RelationByRecordNumber) {
    areas().open(make("child", 5), "CHILD");
    std::string pp = dir.file("parent.dbf");
    Table::create(pp, {{"REF", 'N', 3, 0}});
    {
        // The block ends the table's handle before the same file is opened through the registry.
        auto t = Table::open(pp);
        // The values are record numbers in CHILD. The table there has 5 records, so 9 points at
        // none of them.
        for (int r : {4, 2, 9}) {
            ASSERT_TRUE(t->append_blank());
            t->put(0, Value(r));
        }
    }
    areas().open(pp, "PARENT");
    WorkArea& parent = *areas().find("PARENT");
    WorkArea& child = *areas().find("CHILD");
    // REF is a number, so it is taken as a record number in the child area. Each move of the
    // parent moves the child: 4, then 2, then 9, which leaves the child at eof.
    parent.set_relation(child.number(), "REF");
    parent.go_top();
    EXPECT_EQ(child.recno(), 4u);
    parent.skip();
    EXPECT_EQ(child.recno(), 2u);
    EXPECT_DOUBLE_EQ(eval("CHILD->N").num(), 2);
    parent.skip();
    EXPECT_TRUE(child.eof());
    areas().close(child.number());
    parent.go_top();  // a relation into a closed area is gone
    EXPECT_TRUE(parent.relations().empty());
}

// A small in-memory order over a key expression: what an index engine does through the seam.
class MemoryOrder : public Order, public OrderBag {
  public:
    // Compiles the key and builds the order at once. Names in the key are looked up in the current
    // area, so the table passed in has to be the one open there, both here and in later calls.
    // Building also moves the table's record pointer.
    MemoryOrder(Table& t, std::string key) : t_(t), key_text_(std::move(key)) {
        key_ = expr::compile(key_text_);
        rebuild();
    }
    std::string path() const override { return "memory"; }
    bool structural() const override { return false; }
    size_t order_count() const override { return 1; }
    Order* order(size_t) override { return this; }
    std::string name() const override { return "MEM"; }
    std::string key_expression() const override { return key_text_; }
    std::string for_expression() const override { return ""; }
    bool descending() const override { return false; }
    bool unique() const override { return false; }

    // The key of the record the table stands on now; callers position the table first.
    std::string key_here() { return key_->eval().as_str(); }
    void before_write(const RecordImage& o, const RecordImage&) override {
        ++writes;
        // The table still holds the old record at this point, so key_here() gives the key to take
        // out. An empty old image means an append: there is no former key to remove.
        if (!o.bytes.empty()) keys_.erase({key_here(), o.recno});
    }
    void after_write(const RecordImage&, const RecordImage& n) override {
        // Runs once the new values are in place, so the same call now gives the new key.
        keys_.insert({key_here(), n.recno});
    }
    void rebuild() override {
        keys_.clear();
        // Record numbers start at 1. The table is left on its last record, so a caller has to
        // position it again.
        for (uint32_t r = 1; r <= t_.record_count(); ++r) {
            t_.go_to(r);
            keys_.insert({key_here(), r});
        }
    }
    void flush(bool) override {}
    // 0 stands for no record throughout, which is free for that use because record numbers start
    // at 1.
    uint32_t first() override { return keys_.empty() ? 0 : keys_.begin()->second; }
    uint32_t last() override { return keys_.empty() ? 0 : keys_.rbegin()->second; }
    uint32_t next(uint32_t from) override {
        // The key is read from the current record, so the table has to stand on from. The first
        // entry above the pair of key and number is the next one; equal keys follow each other by
        // record number.
        auto it = keys_.upper_bound({key_here(), from});
        return it == keys_.end() ? 0 : it->second;
    }
    uint32_t prev(uint32_t from) override {
        // lower_bound finds the entry of the current record itself, so the one before it is the
        // answer. At the start there is none, and the result is 0.
        auto it = keys_.lower_bound({key_here(), from});
        return it == keys_.begin() ? 0 : std::prev(it)->second;
    }
    SeekResult seek(const Value& key, bool soft, bool,
                    const std::function<bool(uint32_t)>& visible) override {
        std::string k = key.as_str();
        // Number 0 sorts before every record, so the search starts at the first of several equal
        // keys. A key matches when it begins with the text sought: "b" finds "b   ". For "bb" the
        // first candidate is "c   ", where a plain seek gives up and a soft one returns that
        // record with match false. Records that are not visible are passed over.
        for (auto it = keys_.lower_bound({k, 0}); it != keys_.end(); ++it) {
            bool match = it->first.compare(0, k.size(), k) == 0;
            if (!match && !soft) return {};
            if (visible(it->second)) return {it->second, match};
        }
        return {};
    }
    Value scope(int) const override { return Value(); }
    void set_scope(int, const Value&) override {}
    uint64_t key_count() override { return keys_.size(); }
    uint64_t key_no(uint32_t) override { return 0; }

    // Counts the calls of before_write, so a test can see how often the table told the order of a
    // change.
    int writes = 0;

  private:
    Table& t_;
    std::string key_text_;
    expr::CompiledPtr key_;
    // Sorted by key text, then by record number; each record is in it once. An entry can be erased
    // only with the exact key it was put in under.
    std::set<std::pair<std::string, uint32_t>> keys_;
};

TEST_F(Areas, NavigationAndWritesGoThroughTheControllingOrder) {
    std::string p = dir.file("k.dbf");
    Table::create(p, {{"KOD", 'C', 4, 0}});
    {
        auto t = Table::open(p);
        // Records 1 to 5 hold d, b, e, a, c, so the order of keys differs from the order of
        // records everywhere.
        for (const char* k : {"d", "b", "e", "a", "c"}) {
            ASSERT_TRUE(t->append_blank());
            t->put(0, Value(k));
        }
    }
    areas().open(p, "K");
    WorkArea& w = *areas().find("K");
    auto bag = std::make_unique<MemoryOrder>(w.table(), "KOD");
    // The pointer is taken before the bag moves into the table, which owns it from then on; it may
    // be used only while the table is open.
    MemoryOrder* mem = bag.get();
    w.table().attach(std::move(bag));
    // Orders count from 1 here. The walk that follows must go by key and not by record number.
    ASSERT_TRUE(w.set_order(1));
    std::string walk;
    for (w.go_top(); !w.eof(); w.skip()) walk += eval("TRIM(KOD)").str();
    EXPECT_EQ(walk, "abcde");
    w.go_bottom();
    EXPECT_EQ(w.recno(), 3u);  // "e"
    // Two steps back from e go over d to c.
    w.skip(-2);
    EXPECT_EQ(w.recno(), 5u);  // "c"
    EXPECT_TRUE(w.seek(Value("b")));
    EXPECT_EQ(w.recno(), 2u);
    EXPECT_FALSE(w.seek(Value("bb")));
    EXPECT_TRUE(w.eof());
    EXPECT_FALSE(w.seek(Value("bb"), true));
    EXPECT_EQ(w.recno(), 5u);  // soft: next key "c"

    // A write moves the key: the bag saw the old image before and the new one after.
    int before = mem->writes;
    // Found with the order still controlling, then locked, since the table is open shared.
    w.seek(Value("a"));
    ASSERT_TRUE(w.table().lock_record(w.recno()));
    w.put(0, Value("z"));
    // Moving the pointer is the latest point by which the change has to have reached the order.
    // One put must have made exactly one call.
    w.go_top();
    EXPECT_EQ(mem->writes, before + 1);
    walk.clear();
    for (w.go_top(); !w.eof(); w.skip()) walk += eval("TRIM(KOD)").str();
    EXPECT_EQ(walk, "bcdez");
    // An append goes in with its blank key, then moves when filled.
    ASSERT_TRUE(w.append_blank());
    w.put(0, Value("c2"));
    walk.clear();
    for (w.go_top(); !w.eof(); w.skip()) walk += eval("TRIM(KOD)").str();
    EXPECT_EQ(walk, "bcc2dez");
    // Hidden records are passed over by seeks and skips.
    set_deleted(true);
    // Deletes the record with key "c   ". The next seek for "c" meets its entry first, finds it
    // not visible and goes on to "c2  ", which also begins with "c" and so counts as found.
    w.seek(Value("c"));
    ASSERT_TRUE(w.table().lock_record(w.recno()));
    w.delete_record();
    EXPECT_TRUE(w.seek(Value("c")));
    EXPECT_EQ(eval("TRIM(KOD)").str(), "c2");
    EXPECT_EQ(eval("INDEXKEY(0)").str(), "KOD");
    EXPECT_DOUBLE_EQ(eval("INDEXORD()").num(), 1);
}

TEST_F(Areas, TableSetsOpenAndCloseTogether) {
    set_przeds_path(dir.path());
    make("naglowek", 1);
    make("pozycje", 1);
    make("STAN_MAG", 1);
    // Names are parted by bars, with blanks ignored, and the second text has one letter for each
    // table: S for shared, E for exclusive. The first table becomes the current area.
    EXPECT_TRUE(_open_set("NAGLOWEK | POZYCJE |  STAN_MAG", "SSS"));
    EXPECT_TRUE(_test_open("stan_mag"));
    EXPECT_EQ(areas().current()->alias(), "NAGLOWEK");
    // A second set with a table already open shares it.
    EXPECT_TRUE(_open_set("POZYCJE", "S"));
    // A set is closed by the name of its first table. POZYCJE stays open because the second set
    // still uses it; STAN_MAG has no other user and is closed.
    EXPECT_TRUE(_close_set("NAGLOWEK"));
    EXPECT_FALSE(_test_open("NAGLOWEK"));
    EXPECT_TRUE(_test_open("POZYCJE"));
    EXPECT_FALSE(_test_open("STAN_MAG"));
    EXPECT_TRUE(_close_set("POZYCJE"));
    EXPECT_FALSE(_test_open("POZYCJE"));
    // One missing table: nothing stays open, and the reason names it.
    EXPECT_FALSE(_open_set("NAGLOWEK | BRAK | POZYCJE", "SSS"));
    EXPECT_FALSE(_test_open("NAGLOWEK"));
    EXPECT_NE(last_table_error().find("BRAK"), std::string::npos);
    // Exclusive use in a set refuses a second user.
    EXPECT_TRUE(_open_set("NAGLOWEK", "E"));
    EXPECT_THROW(areas().open(dir.file("naglowek.dbf"), "N2"), FileError);
    EXPECT_TRUE(_close_only("naglowek"));
    EXPECT_FALSE(_close_only("naglowek"));
}

// Tables of one set may live in different folders: the installed locator says where; names
// it does not place are opened from the enterprise folder. Paths are not table names.
TEST_F(Areas, TableSetsAskTheLocatorWhereEachTableLives) {
    TempFolder config;
    set_przeds_path(dir.path());
    make("naglowek", 2);
    std::string p = config.file("PRZEDS.dbf");
    Table::create(p, {{"PRZEDS", 'C', 4, 0}});
    // An empty text means that the locator does not place the table. It is asked with the name in
    // upper case, though the set below writes it in lower case.
    set_table_locator(
        [&](std::string_view name) { return name == "PRZEDS" ? config.path() : std::string(); });
    EXPECT_EQ(table_folder("PRZEDS"), config.path());
    EXPECT_EQ(table_folder("NAGLOWEK"), dir.path());
    EXPECT_TRUE(_open_set("przeds | NAGLOWEK", "SS")) << last_table_error();
    EXPECT_EQ(areas().find("PRZEDS")->table().path(), p);
    EXPECT_EQ(areas().find("NAGLOWEK")->table().record_count(), 2u);
    EXPECT_TRUE(_close_set("PRZEDS"));
    // Separators of both kinds and the parent folder are refused before anything is opened, as the
    // highest area in use shows.
    for (const char* bad : {"../naglowek", "sub/NAGLOWEK", "..\\naglowek", ".."}) {
        EXPECT_FALSE(_open_set(bad, "S")) << bad;
        EXPECT_NE(last_table_error().find("not a table name"), std::string::npos) << bad;
        EXPECT_EQ(areas().highest_used(), 0) << bad;
    }
    // The locator is process-wide and holds a reference to config, a local of this test, so it has
    // to be removed before the test ends.
    set_table_locator(nullptr);
    EXPECT_EQ(table_folder("PRZEDS"), dir.path());
    EXPECT_FALSE(_open_set("PRZEDS", "S"));
}

// An open that fails after the table is in its area (the first order's key names the alias the
// table was indexed under, another one was given) leaves nothing behind: the table's next user
// has it alone.
TEST_F(Areas, AFailedOpenGivesTheTableBack) {
    set_przeds_path(dir.path());
    std::string p = make("kole_tow", 2);
    {
        int n = areas().open(p, "KOLE_TOW", {.exclusive = true}, 0, true);
        // The key names the alias KOLE_TOW, so it can be evaluated only while some area has that
        // alias.
        ord_create(*areas().area(n), "", {"KOD", "KOLE_TOW->C", "", false, false});
        areas().close(n);
    }
    // Opened as KTOW, the key's alias is unknown and the open fails after the table has already
    // taken an area.
    EXPECT_FALSE(_open_local(dir.path(), "kole_tow", "KTOW"));
    EXPECT_NE(last_table_error().find("kole_tow"), std::string::npos) << last_table_error();
    EXPECT_FALSE(_test_open("KTOW"));
    EXPECT_EQ(areas().highest_used(), 0);
    // Exclusive use succeeds only if the failed open really let go of the file.
    int n = areas().open(p, "KOLE_TOW", {.exclusive = true}, 0, true);
    EXPECT_EQ(areas().area(n)->table().record_count(), 2u);
    areas().close(n);
    // A set opens each table under its file name: a copy of that table under another name
    // fails in the set the same way, and is free afterwards.
    std::filesystem::copy_file(p, dir.file("inny.dbf"));
    // The index and memo files are copied as well. Without the memo file the open could fail for
    // that reason, which the check on the error text rules out.
    for (const char* ext : {".cdx", ".dbt"})
        std::filesystem::copy_file(dir.file(std::string("kole_tow") + ext),
                                   dir.file(std::string("inny") + ext));
    EXPECT_FALSE(_open_set("INNY", "S"));
    EXPECT_EQ(last_table_error().find("memo"), std::string::npos) << last_table_error();
    EXPECT_EQ(areas().highest_used(), 0);
    EXPECT_NO_THROW(areas().open(dir.file("inny.dbf"), "INNY", {.exclusive = true}, 0, true));
}

TEST_F(Areas, StateIsSavedAndRestoredForSeveralTables) {
    areas().open(make("a", 5), "A");
    areas().open(make("b", 5), "B");
    areas().find("A")->go_to(3);
    areas().find("B")->go_to(0);
    cmfilter("N > 1");  // on B, the current area
    // A is current when the saving starts. That choice, too, is brought back at the end.
    areas().select_area(areas().find("A")->number());
    Value saved;
    // The first save turns the empty value into a state and selects the table saved. The next save
    // adds to the same value, so one restore covers both tables.
    EXPECT_TRUE(zap_obszar(saved, "b", 0));
    EXPECT_EQ(areas().current()->alias(), "B");
    cmfilter(std::nullopt);
    areas().find("B")->go_top();
    EXPECT_TRUE(zap_obszar(saved, "A", 0));
    areas().find("A")->go_to(5);
    // An unknown alias gives false and leaves what was saved before usable.
    EXPECT_FALSE(zap_obszar(saved, "NONE", 0));
    // Undoes everything since the saves: A is current again and on 3 instead of 5, and B is past
    // its end with its filter back, though it was cleared and moved to the top.
    odtw_obszar(saved);
    EXPECT_EQ(areas().current()->alias(), "A");
    EXPECT_EQ(areas().find("A")->recno(), 3u);
    EXPECT_TRUE(areas().find("B")->eof());
    EXPECT_EQ(areas().find("B")->filter_text(), "N > 1");
    // Through the registry, with the saved state passed by reference.
    Value saved2;
    expr::Args args;
    // The routine writes the state into its first argument, so that one is passed by reference.
    // For the restore a plain value is enough, as it is only read.
    args.push_ref(saved2);
    args.push(Value("B"));
    args.push(Value(0));
    EXPECT_TRUE(expr::call("ZAP_OBSZAR", args).log());
    EXPECT_TRUE(saved2.is_array());
    areas().find("B")->go_to(2);
    expr::call("ODTW_OBSZAR", {saved2});
    EXPECT_TRUE(areas().find("B")->eof());
}

TEST_F(Areas, RecordArraysCopyEveryField) {
    areas().open(make("src", 2), "SRC");
    areas().find("SRC")->go_to(2);
    // Gives one pair of name and value for each field of the current record, so entry 1 begins
    // with "C".
    Value rec = read_rekord();
    ASSERT_EQ(rec.arr().size(), 3u);
    EXPECT_EQ(rec.arr()[1].arr()[0].str(), "C");
    areas().open(make("dst", 0), "DST");
    // write_rekord fills the current record, so the empty table needs a record first; the append
    // provides it, and DST is current because it was opened last.
    ASSERT_TRUE(_appe_blan());
    EXPECT_TRUE(write_rekord(rec));
    areas().find("DST")->go_top();
    EXPECT_DOUBLE_EQ(areas().find("DST")->get(0).num(), 2);
    EXPECT_EQ(areas().find("DST")->get(2).str(), "");
    EXPECT_DOUBLE_EQ(eval("GET_IMPORT(.F.)").num(), 1);
    EXPECT_DOUBLE_EQ(eval("GET_IMPORT(.T.)").num(), 2);
}

TEST_F(Areas, CreateDbfFromRows) {
    // Each row is name, type, width and decimals.
    Value rows =
        Value::array(Array{Value::array(Array{Value("KOD"), Value("C"), Value(6), Value(0)}),
                           Value::array(Array{Value("ILE"), Value("N"), Value(8), Value(2)}),
                           Value::array(Array{Value("OPIS"), Value("M"), Value(10), Value(0)})});
    EXPECT_TRUE(create_dbf(dir.file("work"), "WORK", rows));
    EXPECT_EQ(areas().current()->alias(), "WORK");
    EXPECT_TRUE(_appe_blan());
    eval("ILE := 12.345");
    // The field has 2 decimals, so 12.345 is stored as 12.35.
    EXPECT_DOUBLE_EQ(eval("ILE").num(), 12.35);
    // A name that starts with a digit is refused, and the error text names it.
    Value bad = Value::array(Array{Value::array(Array{Value("1X"), Value("C"), Value(6)})});
    EXPECT_FALSE(create_dbf(dir.file("bad"), "BAD", bad));
    EXPECT_NE(last_table_error().find("1X"), std::string::npos);
}

// A table an expression opens by a relative path is the data folder's, whatever folder the
// process works in; an absolute path is taken as written.
TEST_F(Areas, ExpressionTablePathsAreTakenFromTheDataFolder) {
    // Both folders have a table t: the one here is empty, the one in the data folder has 2
    // records. The record count therefore shows which one was opened.
    TempFolder elsewhere;
    std::filesystem::create_directory(dir.file("SUB"));
    make("t", 2);
    make("SUB/u", 4);
    Table::create(elsewhere.file("t.dbf"), {{"N", 'N', 5, 0}});
    // The working folder and the data folder belong to the whole process, so both are remembered
    // here and put back at the end.
    const std::string cwd = std::filesystem::current_path().string();
    const std::string before = przeds_path();
    std::filesystem::current_path(elsewhere.path());
    set_przeds_path(dir.path());
    struct Case {
        std::string expression;
        std::string alias;
        uint32_t records;
    } cases[] = {
        {"DBUSEAREA(.T., , \"t\", \"T1\")", "T1", 2},
        {"DBUSEAREA(.T., , \"SUB\\u\", \"U1\")", "U1", 4},
        {"DBUSEAREA(.T., , \"" + dir.file("SUB/u") + "\", \"U2\")", "U2", 4},
        {"_OPEN_LOCAL(\"SUB\", \"u\", \"U3\")", "U3", 4},
    };
    for (const Case& c : cases) {
        eval(c.expression);
        WorkArea* w = areas().find(c.alias);
        // The null check comes first, so a table that did not open is reported as a failure and
        // not dereferenced.
        EXPECT_TRUE(w != nullptr && w->table().record_count() == c.records) << c.expression;
    }
    std::filesystem::current_path(cwd);
    set_przeds_path(before);
}

TEST_F(Areas, SemaphoresAreCountedInTheProcess) {
    areas().open(make("s", 3), "S");
    WorkArea& w = *areas().find("S");
    w.go_to(2);
    EXPECT_TRUE(semaf_t());
    // Record 2 now has two grants and gets one release below, so one is still held when the
    // pointer moves on to record 3.
    EXPECT_TRUE(semaf_t());              // granted again
    EXPECT_FALSE(jest_semaf(Value(0)));  // our own do not count
    EXPECT_TRUE(semaf_f());
    w.go_to(3);
    EXPECT_TRUE(semaf_t());
    EXPECT_TRUE(semaf_f(true));  // every section of every record
    EXPECT_TRUE(eval("SEMAF_T(.T., .T.)").log());
    EXPECT_TRUE(eval("SEMAF_F(.T.)").log());
}

TEST_F(Areas, LocksOfTwoAreasOnOneFileDoNotExcludeEachOther) {
    std::string p = make("l", 3);
    areas().open(p, "L1");
    areas().open(p, "L2");
    areas().select_area(areas().find("L1")->number());
    areas().find("L1")->go_to(2);
    // Both areas have the same file open in one process, and each gets the lock on record 2. The
    // lock on the whole file is then granted to L2 although L1 has locked a record.
    EXPECT_TRUE(_rec_lock());
    areas().select_area(areas().find("L2")->number());
    areas().find("L2")->go_to(2);
    EXPECT_TRUE(_rec_lock());
    EXPECT_TRUE(_file_lock());
    _db_unlock(2);
    EXPECT_FALSE(areas().find("L1")->table().record_locked(2));
}

}  // namespace
}  // namespace platform::db
