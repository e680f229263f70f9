// The generators: column definitions, GEN over a small table with a condition and a row action
// that changes records, and a GENERUJ report printed to a file.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "platform/core/numfmt.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/fs/files.h"
#include "platform/suite/customers/customers.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/selection.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {
namespace {

using namespace platform::term;
namespace fsys = std::filesystem;

TEST(ColumnDef, DefinitionStringsAsTheCallersWriteThem) {
    struct Case {
        const char* def;
        bool visible;
        char type;
        int width, decimals, list;
        const char* picker;
        char flag;
    } cases[] = {
        {"1c13 ;daj_view_mat( \"\", 1 )", true, 'c', 13, 0, 0, "daj_view_mat( \"\", 1 )", 0},
        {"1n132;", true, 'n', 13, 2, 0, "", 0},
        {"1n3  ;wyb_mag (\"wybor\")$", true, 'n', 3, 0, 0, "wyb_mag (\"wybor\")", '$'},
        {"1c10  ;lista_vat()", true, 'c', 10, 0, 0, "lista_vat()", 0},
        {"1n 41;$", true, 'n', 4, 1, 0, "", '$'},
        {"1s1", true, 's', 1, 0, 1, "", 0},
        {"1c3  ;@", true, 'c', 3, 0, 0, "", '@'},
        {"1l1  ;", true, 'l', 1, 0, 0, "", 0},
        {"0d8  ;", false, 'd', 8, 0, 0, "", 0},
        {"1c18 ;SlowPKWiUg()", true, 'c', 18, 0, 0, "SlowPKWiUg()", 0},
        {"x", true, 'c', 10, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        ColumnDef d = parse_column_def(c.def);
        EXPECT_EQ(d.visible, c.visible) << c.def;
        EXPECT_EQ(d.type, c.type) << c.def;
        EXPECT_EQ(d.width, c.width) << c.def;
        EXPECT_EQ(d.decimals, c.decimals) << c.def;
        EXPECT_EQ(d.list, c.list) << c.def;
        EXPECT_EQ(d.picker, c.picker) << c.def;
        EXPECT_EQ(d.flag, c.flag) << c.def;
    }
}

// A picture may come in double quotes; a call in its place gives the value shown at each row.
TEST(ColumnDef, QuotedPictureAndShownExpression) {
    ColumnDef k = parse_column_def("1c6  \"99-999\";DajKontr( 7 )");
    EXPECT_EQ(k.picture, "99-999");
    EXPECT_EQ(k.picker, "DajKontr( 7 )");
    ColumnDef u = parse_column_def("1c4  \"@!\";");
    EXPECT_EQ(format_cell(u, Value("ab"), 4), "AB  ");
    ColumnDef n = parse_column_def("1c13 upper( \"abc\" );DajKontr(9)");
    EXPECT_TRUE(n.picture.empty());
    EXPECT_EQ(n.shown, "upper( \"abc\" )");
    EXPECT_EQ(n.picker, "DajKontr(9)");
    EXPECT_EQ(format_cell(n, Value("x"), 13), "ABC" + std::string(10, ' '));
    // A call giving a text of picture characters is the value's picture.
    ColumnDef p = parse_column_def("1c6  replicate( \"!\", 3 );");
    EXPECT_EQ(format_cell(p, Value("abcd"), 6), "ABC   ");
}

// The customer's postal code kept as its five digits prints as "31-000", and so does one kept
// with its hyphen (older data); a condition compares the code as kept.
TEST(ColumnDef, PostalCodeColumnPrintsBothStoredForms) {
    const ColumnDef d = parse_column_def(
        std::string("1c6  ") + suite::customers::kPostCodeColumnPicture + ";DajKontr ( 7 )");
    EXPECT_EQ(d.picker, "DajKontr ( 7 )");
    EXPECT_EQ(picture_width(d.picture), 6);
    struct Case {
        const char* stored;
        const char* printed;
    } cases[] = {
        {"31000 ", "31-000"}, {"31000", "31-000"}, {"31-000", "31-000"}, {"00950 ", "00-950"}};
    for (const Case& c : cases)
        EXPECT_EQ(format_cell(d, Value(c.stored), 6), c.printed) << c.stored;
    EXPECT_TRUE(condition_holds(d, Value("31000 "), Condition{1, "=", "31000"}));
    EXPECT_FALSE(condition_holds(d, Value("31000 "), Condition{1, "=", "31-000"}));
    EXPECT_TRUE(condition_holds(d, Value("31-000"), Condition{1, "=", "31-0"}));
}

TEST(ColumnDef, ConditionsCompareByTheColumnType) {
    ColumnDef n = parse_column_def("1n102");
    ColumnDef c = parse_column_def("1c10 ;");
    struct Case {
        const ColumnDef* d;
        Value v;
        const char* op;
        const char* typed;
        bool holds;
    } cases[] = {
        {&n, Value(12.5), ">", "10", true},      {&n, Value(10.0), ">", "10", false},
        {&n, Value(10.0), ">=", "10", true},     {&n, Value(3.0), "@", "1, 3,5", true},
        {&c, Value("KOWAL "), "=", "kow", true}, {&c, Value("NOWAK"), "=", "KOW", false},
        {&c, Value("Łódź"), "$", "ÓDŹ", true},   {&c, Value("ABC"), "<>", "ABC", false},
        {&c, Value("B"), "<", "C", true},
    };
    // Polish letters in the data code page.
    cases[6].v =
        Value(std::string("\x9D\xA2"
                          "d\xAB"));  // Łódź in 852
    cases[6].typed =
        "\xE0"
        "D\x8D";  // ÓDŹ in 852
    for (const Case& k : cases) {
        Condition cond{1, k.op, k.typed};
        EXPECT_EQ(condition_holds(*k.d, k.v, cond), k.holds) << k.op << " " << k.typed;
    }
}

using TempDir = zel_test::TempDir;

const std::vector<db::FieldDef> kFields = {{"PRZEDS", 'C', 2, 0},
                                           {"KOD", 'C', 6, 0},
                                           {"NAZWA", 'C', 10, 0},
                                           {"CENA", 'N', 10, 2},
                                           {"VAT", 'C', 2, 0}};

struct Rec {
    const char* przeds;
    const char* kod;
    double cena;
};
const std::vector<Rec> kRecs = {{"01", "A03", 12}, {"01", "A01", 5},  {"02", "A02", 50},
                                {"01", "A02", 30}, {"01", "A04", 10}, {"01", "A05", 10.01}};

class Generators : public ::testing::Test {
  protected:
    void SetUp() override {
        vb_ = &install_virtual(25, 80);
        reset_keyboard();
        set_report_folder(dir_.path());
        std::string path = dir_.file("towary.dbf");
        db::Table::create(path, kFields);
        area_ = db::areas().open(path, "towary", {}, 0, true);
        db::WorkArea& w = *db::areas().area(area_);
        for (const Rec& r : kRecs) {
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value(r.przeds));
            w.put(1, Value(r.kod));
            w.put(2, Value(std::string("Nazwa ") + (r.kod + 1)));
            w.put(3, Value(r.cena, 10, 2));
            w.put(4, Value("08"));
        }
        w.table().flush_record();
        db::ord_create(w, "", {"KOD", "przeds+kod", "", false, false});
        db::ord_create(w, "", {"CENA", "przeds+str(cena,10,2)", "", false, false});
        w.set_order(1);
    }
    void TearDown() override {
        db::areas().close(area_);
        set_report_folder("");
    }
    db::WorkArea& area() { return *db::areas().area(area_); }
    // The generator's arguments for the goods' code with the text of each related table:
    // `related` is the related columns' first mark ('1' or '0'), the rest is the same.
    static std::vector<Value> related_rows_args(char related) {
        auto b = [](const char* t) { return Value(expr::compile_block(t)); };
        const std::string mark = std::string(1, related) + "c4  ;";
        std::vector<Value> a(25);
        a[0] = Value(7);
        a[1] = Value::array({Value(" 0|"), Value(" 1|"), Value(" 2|")});
        a[2] = Value::array({b("{|| towary->kod}"), b("{|| zam->txt}"), b("{|| kon->txt}")});
        a[3] = Value::array({Value("1c6  ;"), Value(mark), Value(mark)});
        a[4] = Value::array({Value("Kod"), Value("Zam"), Value("Kon")});
        a[6] = Value("Powiazania");
        a[7] = Value::array({b("{|| 1}")});
        a[8] = Value::array({Value("Kodu")});
        a[11] = b("{|| '01'}");
        a[12] = b("{|| towary->przeds == '01'}");
        a[13] = Value("  1  2  3");
        a[14] = b("{|| zam->(DBSEEK(towary->kod)), kon->(DBSEEK(towary->kod)), 'N'}");
        a[15] = Value("");
        a[16] = Value::array({Value("zam"), Value("kon")});
        a[17] = Value::array({b("{|| zam->kod}"), b("{|| kon->kod}")});
        a[18] = Value::array({b("{|| towary->kod}"), b("{|| towary->kod}")});
        return a;
    }
    // Two tables related to the goods by their code, each ordered by it: "zam" (A01 z1, A04 z4,
    // A01 z2) and "kon" (A01 k1, A05 k5). Their work areas go into `areas`.
    void open_related_tables(std::vector<int>& areas) {
        const std::vector<db::FieldDef> child = {{"KOD", 'C', 6, 0}, {"TXT", 'C', 4, 0}};
        for (auto [alias, rows] :
             {std::pair<const char*, std::vector<std::pair<const char*, const char*>>>{
                  "zam", {{"A01", "z1"}, {"A04", "z4"}, {"A01", "z2"}}},
              {"kon", {{"A01", "k1"}, {"A05", "k5"}}}}) {
            std::string path = dir_.file(std::string(alias) + ".dbf");
            db::Table::create(path, child);
            int n = db::areas().open(path, alias, {}, 0, true);
            db::WorkArea& w = *db::areas().area(n);
            for (auto [kod, txt] : rows) {
                ASSERT_TRUE(w.append_blank());
                w.put(0, Value(kod));
                w.put(1, Value(txt));
            }
            w.table().flush_record();
            db::ord_create(w, "", {"KOD", "kod", "", false, false});
            w.set_order(1);
            areas.push_back(n);
        }
    }
    std::string vat_of(const char* przeds, const char* kod) {
        db::WorkArea& w = area();
        w.set_order(1);
        EXPECT_TRUE(w.seek(Value(std::string(przeds) + kod)));
        return w.get(4).str();
    }

    // The 20 arguments of GEN over the two condition columns Kod and Cena.
    std::vector<Value> gen_args() {
        auto b = [](const char* t) { return Value(expr::compile_block(t)); };
        std::vector<Value> a(20);
        a[0] = Value("Zmiana stawek");
        a[2] = Value::array({b("{|| towary->kod}"), b("{|| towary->cena}")});
        a[3] = Value::array({Value("1c6  ;"), Value("1n102;$")});
        a[4] = Value::array({Value("Kod"), Value("Cena")});
        a[5] = Value::array({b("{|| 1}"), b("{|| 2}")});
        a[6] = Value::array({Value("Kodu"), Value("Ceny")});
        a[7] = Value::array({b("{|| towary->kod}")});
        a[8] = Value::array({Value("Kod")});
        a[9] = b("{|| '01'}");
        a[10] = b("{|| towary->przeds == '01'}");
        a[11] = b("{|| nDane := nDane + 1, .T.}");
        a[12] =
            b("{|| towary->(RLOCK()), towary->vat := '23', towary->(DBUNLOCK()), "
              "nIleZm := nIleZm + 1}");
        a[13] = Value(true);
        a[14] = b("{|| nPrzed := nPrzed + 1, lWolno}");
        a[15] = b("{|| nPo := nPo + 1}");
        a[16] = b("{|| 'Towar: ' + towary->kod}");
        a[19] = Value("Brak towaro`w w bazie !");
        return a;
    }

    VirtualBackend* vb_ = nullptr;
    TempDir dir_;
    int area_ = 0;
};

TEST_F(Generators, GenAppliesTheRowActionToTheRecordsThatPassTheCondition) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".TST"));
    scope.declare("nIleZm", Value(0));
    scope.declare("nDane", Value(0));
    scope.declare("nPrzed", Value(0));
    scope.declare("nPo", Value(0));
    scope.declare("lWolno", Value(true));
    // Row 2 (Cena): Enter, relation ">" (fifth), value 10, then F10 runs.
    vb_->keys({K_DOWN, K_ENTER, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER});
    vb_->type("10");
    vb_->keys({K_ENTER, -9}).pause();  // the run's progress bar sees no key
    vb_->key(K_ESC);
    ASSERT_TRUE(gen(gen_args()));
    EXPECT_EQ(memvar::get("nIleZm").num(), 3);  // A02 30, A03 12, A05 10.01
    EXPECT_EQ(memvar::get("nPrzed").num(), 1);
    EXPECT_EQ(memvar::get("nPo").num(), 1);
    EXPECT_GE(memvar::get("nDane").num(), 5);  // every record of the scope got its data
    EXPECT_EQ(vat_of("01", "A02"), "23");
    EXPECT_EQ(vat_of("01", "A03"), "23");
    EXPECT_EQ(vat_of("01", "A05"), "23");
    EXPECT_EQ(vat_of("01", "A01"), "08");
    EXPECT_EQ(vat_of("01", "A04"), "08");
    EXPECT_EQ(vat_of("02", "A02"), "08");  // outside the scope

    // The condition is kept under the extension: the next run takes it at once.
    EXPECT_TRUE(fsys::exists(settings_path("GEN", ".TST")));
    memvar::assign("nIleZm", Value(0));
    vb_->key(-9).pause().key(K_ESC);
    ASSERT_TRUE(gen(gen_args()));
    EXPECT_EQ(memvar::get("nIleZm").num(), 3);
}

// The list where the operator marks records (F6) holds the records the run would take: those
// of the scope that meet the conditions set.
TEST_F(Generators, TheMarkingListHoldsOnlyTheRecordsThatMeetTheConditions) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".TS3"));
    scope.declare("nIleZm", Value(0));
    scope.declare("nDane", Value(0));
    scope.declare("nPrzed", Value(0));
    scope.declare("nPo", Value(0));
    scope.declare("lWolno", Value(true));
    vb_->keys({K_DOWN, K_ENTER, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER});
    vb_->type("10");
    vb_->keys({K_ENTER, -5});
    std::string listed;
    vb_->action([&] { listed = screen_text(); }).key(K_ESC);
    vb_->key(K_ESC);
    gen(gen_args());
    for (const char* kod : {"A02", "A03", "A05"})
        EXPECT_NE(listed.find(kod), std::string::npos) << kod << "\n" << listed;
    for (const char* kod : {"A01", "A04"})
        EXPECT_EQ(listed.find(kod), std::string::npos) << kod << "\n" << listed;
    EXPECT_EQ(memvar::get("nIleZm").num(), 0);
}

// In the marking list End goes to the last row and Home to the first: Space marks the row it
// stands on, and the run takes the marked records only.
TEST_F(Generators, EndAndHomeMoveToTheMarkingListsLastAndFirstRows) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".TS4"));
    scope.declare("nIleZm", Value(0));
    scope.declare("nDane", Value(0));
    scope.declare("nPrzed", Value(0));
    scope.declare("nPo", Value(0));
    scope.declare("lWolno", Value(true));
    vb_->keys({-5, K_END, ' ', K_HOME, ' ', K_ENTER, -9}).pause().key(K_ESC);
    ASSERT_TRUE(gen(gen_args()));
    EXPECT_EQ(memvar::get("nIleZm").num(), 2);
    EXPECT_EQ(vat_of("01", "A01"), "23");
    EXPECT_EQ(vat_of("01", "A05"), "23");
    for (const char* kod : {"A02", "A03", "A04"}) EXPECT_EQ(vat_of("01", kod), "08") << kod;
}

// The screen's title stands once: in its own frame, or only in the caller's window around it
// when that one shows it already.
TEST_F(Generators, TheTitleBarStandsOnce) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".TS4"));
    for (bool caller_window : {false, true}) {
        SCOPED_TRACE(caller_window);
        WindowGuard around;
        if (caller_window)
            around.reset(_rozwin(2, 0, 0, maxrow() - 2, maxcol(), "Zmiana stawek", Value(32)));
        std::vector<std::string> shown;
        vb_->action([&] { shown = screen_lines(); }).key(K_ESC);
        EXPECT_FALSE(gen(gen_args()));
        size_t titles = 0;
        for (const std::string& line : shown)
            if (line.find("Zmiana stawek") != std::string::npos) ++titles;
        EXPECT_EQ(titles, 1u) << screen_text();
        ASSERT_GT(shown.size(), 1u);
        EXPECT_NE(shown[1].find("\u2550"), std::string::npos) << shown[1];  // its frame
    }
}

TEST_F(Generators, GenChangesNothingWhenTheBeforeRunCallbackRefuses) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".TS2"));
    scope.declare("nIleZm", Value(0));
    scope.declare("nDane", Value(0));
    scope.declare("nPrzed", Value(0));
    scope.declare("nPo", Value(0));
    scope.declare("lWolno", Value(false));
    vb_->key(-9).pause().key(K_ESC);
    EXPECT_FALSE(gen(gen_args()));
    EXPECT_EQ(memvar::get("nIleZm").num(), 0);
    EXPECT_EQ(memvar::get("nPrzed").num(), 1);
    EXPECT_EQ(memvar::get("nPo").num(), 0);
    EXPECT_EQ(vat_of("01", "A02"), "08");
}

// Two passes: each runs the before-run callback, the row action over the same records and the
// after-run callback, its number in the caller's g_przebieg; a second before-run that refuses
// treats nothing more.
TEST_F(Generators, GenMakesItsPassesOverTheSameRecords) {
    struct Case {
        const char* before;
        const char* want;
    } cases[] = {
        {"{|| cSlad += 'B' + str(g_przebieg, 1), .T.}",
         "B1 1A02 1A03 1A05 E1 B2 2A02 2A03 2A05 E2"},
        {"{|| cSlad += 'B' + str(g_przebieg, 1), g_przebieg == 1}", "B1 1A02 1A03 1A05 E1 B2"},
    };
    for (const Case& c : cases) {
        memvar::PrivateScope scope;
        scope.declare("extension", Value(".TS5"));
        scope.declare("nDane", Value(0));
        scope.declare("cSlad", Value(""));
        scope.declare("g_przebieg", Value(0));
        std::vector<Value> a = gen_args();
        a.resize(25);
        // The action of the first pass lowers the price under the condition's bound: the second
        // pass still treats the records chosen.
        // Each row action also sees how many records the pass treats.
        const Value action = Value(expr::compile_block(
            "{|| cSlad += ' ' + str(g_przebieg, 1) + trim(towary->kod), towary->(RLOCK()), "
            "towary->cena := 1, towary->(DBUNLOCK())}"));
        std::vector<size_t> chosen;
        a[12] = expr::make_block([&](std::span<Value>) {
            chosen.push_back(gen_records_chosen());
            return expr::eval_block(action);
        });
        a[14] = Value(expr::compile_block(c.before));
        a[15] = Value(expr::compile_block("{|| cSlad += ' E' + str(g_przebieg, 1) + ' '}"));
        a[24] = Value(2);
        vb_->keys({K_DOWN, K_ENTER, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER});
        vb_->type("10");
        vb_->keys({K_ENTER, -9}).pause().key(K_ESC);
        EXPECT_TRUE(gen(a)) << c.before;
        EXPECT_EQ(platform::alltrim(memvar::text("cSlad")), c.want) << c.before;
        EXPECT_EQ(chosen, std::vector<size_t>(c.want == cases[0].want ? 6 : 3, 3)) << c.before;
        EXPECT_EQ(gen_records_chosen(), 0u);
        // The prices back for the next case.
        db::WorkArea& w = area();
        for (size_t i = 0; i < kRecs.size(); ++i) {
            w.go_to(static_cast<uint32_t>(i + 1));
            expr::eval_text("towary->(RLOCK()), towary->cena := " +
                            platform::printf_number(kRecs[i].cena, 'f', 2) +
                            ", towary->(DBUNLOCK())");
        }
        std::error_code ec;
        fsys::remove(settings_path("GEN", ".TS5"), ec);
    }
}

// The screen comes back after every run with the conditions as they stand, until the operator
// leaves it with Esc: a second run takes the same records again, a third one after the condition
// is removed takes them all. Each run has its own before-run and after-run callback; an after-run
// callback that selects another work area does not take the table from the next run.
TEST_F(Generators, GenRunsAgainFromItsScreenUntilTheOperatorLeavesIt) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".TS6"));
    scope.declare("nDane", Value(0));
    scope.declare("cSlad", Value(""));
    std::vector<Value> a = gen_args();
    a[12] = Value(expr::compile_block("{|| cSlad += ' ' + trim(towary->kod)}"));
    a[14] = Value(expr::compile_block("{|| cSlad += ' B', .T.}"));
    a[15] = Value(expr::compile_block("{|| cSlad += ' E', DBSELECTAREA(0)}"));
    // Cena > 10, then two runs; Del on the condition's row, a third run; Esc.
    vb_->keys({K_DOWN, K_ENTER, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_ENTER});
    vb_->type("10");
    vb_->keys({K_ENTER, -9}).pause();
    vb_->key(-9).pause();
    vb_->keys({K_DOWN, K_DEL, -9}).pause();
    vb_->key(K_ESC);
    EXPECT_TRUE(gen(a));
    EXPECT_EQ(platform::alltrim(memvar::text("cSlad")),
              "B A02 A03 A05 E B A02 A03 A05 E B A01 A02 A03 A04 A05 E");
    EXPECT_EQ(vb_->pending(), 0u);
    // What the screen was left with is kept: no condition.
    EXPECT_TRUE(load_settings("GEN", ".TS6").conditions.empty());
}

// A run the before-run callback refuses changes nothing and brings the screen back; the run
// started from it then goes ahead. Esc after a refused run only: false, no after-run callback.
TEST_F(Generators, ARefusedRunReturnsToTheScreen) {
    struct Case {
        std::vector<int> keys;
        bool result;
        const char* trace;
    } cases[] = {
        {{-9, -9, K_ESC}, true, "B B A01 A02 A03 A04 A05 E"},
        {{-9, K_ESC}, false, "B"},
    };
    for (const Case& c : cases) {
        memvar::PrivateScope scope;
        scope.declare("extension", Value(".TS7"));
        scope.declare("nDane", Value(0));
        scope.declare("nPrzed", Value(0));
        scope.declare("cSlad", Value(""));
        std::vector<Value> a = gen_args();
        a[12] = Value(expr::compile_block("{|| cSlad += ' ' + trim(towary->kod)}"));
        a[14] = Value(expr::compile_block("{|| nPrzed := nPrzed + 1, cSlad += ' B', nPrzed > 1}"));
        a[15] = Value(expr::compile_block("{|| cSlad += ' E'}"));
        std::string after_refusal;
        vb_->key(c.keys[0]).pause();
        vb_->action([&] { after_refusal = screen_text(); });
        for (size_t i = 1; i < c.keys.size(); ++i) {
            if (i > 1) vb_->pause();
            vb_->key(c.keys[i]);
        }
        EXPECT_EQ(gen(a), c.result) << c.trace;
        EXPECT_EQ(platform::alltrim(memvar::text("cSlad")), c.trace);
        EXPECT_NE(after_refusal.find("Enter-Warunek,Del-Usuń warunek"), std::string::npos)
            << after_refusal;
        EXPECT_EQ(vb_->pending(), 0u);
    }
}

// A run that leaves no record in the scope is followed by the empty-scope message, and the call
// ends: there is nothing left to run over.
TEST_F(Generators, ARunThatEmptiesTheScopeEndsTheCall) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".TS8"));
    scope.declare("nDane", Value(0));
    scope.declare("nPo", Value(0));
    std::vector<Value> a = gen_args();
    a[12] = Value(expr::compile_block(
        "{|| towary->(RLOCK()), towary->przeds := '03', towary->(DBUNLOCK())}"));
    a[14] = Value(expr::compile_block("{|| .T.}"));
    bool told = false;
    vb_->key(-9);
    vb_->action([&] { told = screen_text().find("Brak towarów w bazie !") != std::string::npos; });
    vb_->key(K_ENTER);
    EXPECT_TRUE(gen(a));
    EXPECT_TRUE(told) << screen_text();
    EXPECT_EQ(memvar::get("nPo").num(), 1);
    EXPECT_EQ(vb_->pending(), 0u);
}

// The caller's kept variables changed by an extra button between two runs reach the second
// run's before-run callback, and are kept when the operator leaves the screen.
TEST_F(Generators, KeptVariablesChangedBetweenRunsReachTheNextRun) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".TS9"));
    scope.declare("nDane", Value(0));
    scope.declare("cSlad", Value(""));
    scope.declare("nPar", Value(0));
    std::vector<Value> a = gen_args();
    a.resize(23);
    a[14] = Value(expr::compile_block("{|| cSlad += ' B' + ltrim(str(nPar)), .F.}"));
    a[20] = Value::array({Value("Par.")});
    a[21] = Value::array({Value(expr::compile_block("{|| nPar := nPar + 1}"))});
    a[22] = Value::array({Value("nPar")});
    vb_->key(-9).pause();
    vb_->keys({-6, -9}).pause();
    vb_->key(K_ESC);
    EXPECT_FALSE(gen(a));
    EXPECT_EQ(platform::alltrim(memvar::text("cSlad")), "B0 B1");
    // The next call starts from what was kept.
    memvar::assign("nPar", Value(0));
    vb_->key(K_ESC);
    gen(a);
    EXPECT_EQ(memvar::get("nPar").num(), 1);
}

TEST_F(Generators, GenReportsAnEmptyScope) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".TS3"));
    std::vector<Value> a = gen_args();
    a[9] = Value(expr::compile_block("{|| '07'}"));
    a[10] = Value(expr::compile_block("{|| towary->przeds == '07'}"));
    bool shown = false;
    vb_->action([&] { shown = screen_text().find("Brak towarów w bazie !") != std::string::npos; });
    vb_->key(K_ENTER);
    EXPECT_FALSE(gen(a));
    EXPECT_TRUE(shown);
}

TEST_F(Generators, GenerujPrintsTheChosenColumnsToAFile) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".RAP"));
    auto b = [](const char* t) { return Value(expr::compile_block(t)); };
    std::vector<Value> a(25);
    a[0] = Value(7);
    a[2] = Value::array({b("{|| towary->kod}"), b("{|| towary->nazwa}"), b("{|| nCena}")});
    a[3] = Value::array({Value("1c6  ;"), Value("1c10 ;"), Value("1n102;$")});
    a[4] = Value::array({Value("Kod"), Value("Nazwa"), Value("Cena")});
    a[6] = Value("Zestawienie cen");
    a[7] = Value::array({b("{|| 1}"), b("{|| 2}")});
    a[8] = Value::array({Value("Kodu"), Value("Ceny")});
    a[11] = b("{|| '01'}");
    a[12] = b("{|| towary->przeds == '01'}");
    a[13] = Value("  1  0  2");
    // The row callback fills the price and leaves A03 out.
    scope.declare("nCena", Value(0));
    a[14] = b("{|| nCena := towary->cena, iif(towary->kod = 'A03', 'T', 'N')}");
    a[16] = Value("");
    a[21] = b("{|| 'Kod: ' + towary->kod}");
    a[22] = b("{|| r_tytul1 := 'Ceny towarow', .T.}");
    // F10, then the device menu: the third entry (file) and its name.
    vb_->keys({-9, K_DOWN, K_DOWN, K_ENTER});
    vb_->type("ceny.txt");
    vb_->key(K_ENTER);
    ASSERT_TRUE(generuj(a));
    std::string got;
    ASSERT_TRUE(fs::readfile(dir_.file("ceny.txt"), got));
    std::string want =
        "Ceny towarow\r\n"
        "Kod          Cena\r\n"
        "------ ----------\r\n"
        "A01          5.00\r\n"
        "A02         30.00\r\n"
        "A04         10.00\r\n"
        "A05         10.01\r\n"
        "\r\n"
        "Wydruk z programu ZELMORAN\r\n";
    EXPECT_EQ(got, want);
    // The column choice is kept for the next run of this report.
    GenSettings s = load_settings("GENERUJ", ".RAP");
    EXPECT_EQ(s.columns, "  1  0  2");
}

// The totals line under the rows: a rule and "RAZEM:" with the sum of every numeric column whose
// values add up (the warehouse number and the price, marked "$", are left blank); a sum wider
// than its column is printed whole, not as asterisks, though every row fits; with no row printed
// there is no totals line.
TEST_F(Generators, GenerujTotalsTheColumnsThatAddUp) {
    auto b = [](const char* t) { return Value(expr::compile_block(t)); };
    struct Case {
        double times;
        const char* przeds;
        std::string want;
    } cases[] = {
        {1, "01",
         "Ceny towarow\r\n"
         "Kod    Mag       Cena    Wartosc\r\n"
         "------ --- ---------- ----------\r\n"
         "A01      1       5.00       5.00\r\n"
         "A02      1      30.00      30.00\r\n"
         "A04      1      10.00      10.00\r\n"
         "A05      1      10.01      10.01\r\n"
         "                      ----------\r\n"
         "RAZEM:                     55.01\r\n"
         "\r\n"
         "Wydruk z programu ZELMORAN\r\n"},
        // 1 500 000.00 + 9 000 000.00 + 3 000 000.00 + 3 003 000.00, eleven characters in a
        // column of ten.
        {300000, "01",
         "Ceny towarow\r\n"
         "Kod    Mag       Cena    Wartosc\r\n"
         "------ --- ---------- ----------\r\n"
         "A01      1       5.00 1500000.00\r\n"
         "A02      1      30.00 9000000.00\r\n"
         "A04      1      10.00 3000000.00\r\n"
         "A05      1      10.01 3003000.00\r\n"
         "                      ----------\r\n"
         "RAZEM:               16503000.00\r\n"
         "\r\n"
         "Wydruk z programu ZELMORAN\r\n"},
        {1, "09",
         "Ceny towarow\r\n"
         "Kod    Mag       Cena    Wartosc\r\n"
         "------ --- ---------- ----------\r\n"
         "\r\n"
         "Wydruk z programu ZELMORAN\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        memvar::PrivateScope scope;
        scope.declare("extension", Value(".RAZ"));
        scope.declare("nIle", Value(c.times));
        scope.declare("cPrzeds", Value(c.przeds));
        std::vector<Value> a(25);
        a[0] = Value(7);
        a[2] = Value::array({b("{|| towary->kod}"), b("{|| 1}"), b("{|| towary->cena}"),
                             b("{|| towary->cena * nIle}")});
        a[3] = Value::array({Value("1c6  ;"), Value("1n3  ;$"), Value("1n102;$"), Value("1n102")});
        a[4] = Value::array({Value("Kod"), Value("Mag"), Value("Cena"), Value("Wartosc")});
        a[6] = Value("Zestawienie cen");
        a[7] = Value::array({b("{|| 1}")});
        a[8] = Value::array({Value("Kodu")});
        a[11] = b("{|| cPrzeds}");
        a[12] = b("{|| towary->przeds == cPrzeds}");
        a[13] = Value("  1  2  3  4");
        a[14] = b("{|| iif(towary->kod = 'A03', 'T', 'N')}");
        a[16] = Value("");
        a[22] = b("{|| r_tytul1 := 'Ceny towarow', .T.}");
        vb_->keys({-9, K_DOWN, K_DOWN, K_ENTER});
        const std::string file = "razem" + std::to_string(&c - cases) + ".txt";
        vb_->type(file);
        vb_->key(K_ENTER);
        generuj(a, RelatedRows::with_main_columns, Totals::summed_columns);
        std::string got;
        ASSERT_TRUE(fs::readfile(dir_.file(file), got));
        EXPECT_EQ(got, c.want);
    }
}

// A printout whose last rows fill its page: the closing blank line and the program's line do
// not start a page of their own under the repeated title and headings, with no row; the last
// row goes over with them instead. Every row stands once, in order, at every page length.
TEST_F(Generators, GenerujNeverEndsOnAPageOfHeadingsWithoutRows) {
    auto b = [](const char* t) { return Value(expr::compile_block(t)); };
    const std::string head = "Ceny towarow\r\nKod          Cena\r\n------ ----------\r\n";
    const std::vector<std::string> rows = {"A01          5.00", "A02         30.00",
                                           "A04         10.00", "A05         10.01"};
    // Title and headings take 3 lines, the four rows 4, the closing lines 2.
    for (int page : {5, 6, 7, 8, 9, 10}) {
        memvar::PrivateScope scope;
        scope.declare("extension", Value(".RAP"));
        scope.declare("p_licz_wie", Value(page));
        std::vector<Value> a(25);
        a[0] = Value(7);
        a[2] = Value::array({b("{|| towary->kod}"), b("{|| towary->cena}")});
        a[3] = Value::array({Value("1c6  ;"), Value("1n102;$")});
        a[4] = Value::array({Value("Kod"), Value("Cena")});
        a[6] = Value("Zestawienie cen");
        a[7] = Value::array({b("{|| 1}")});
        a[8] = Value::array({Value("Kodu")});
        a[11] = b("{|| '01'}");
        a[12] = b("{|| towary->przeds == '01'}");
        a[13] = Value("  1  2");
        a[14] = b("{|| iif(towary->kod = 'A03', 'T', 'N')}");
        a[16] = Value("");
        a[22] = b("{|| r_tytul1 := 'Ceny towarow', .T.}");
        const std::string file = "strony" + std::to_string(page) + ".txt";
        vb_->keys({-9, K_DOWN, K_DOWN, K_ENTER});
        vb_->type(file);
        vb_->key(K_ENTER);
        ASSERT_TRUE(generuj(a)) << page;
        std::string got;
        ASSERT_TRUE(fs::readfile(dir_.file(file), got)) << page;
        // Cut the file into its pages at each repeated title.
        std::vector<std::string> pages;
        for (size_t at = got.find(head); at != std::string::npos;) {
            const size_t next = got.find(head, at + head.size());
            pages.push_back(got.substr(at + head.size(), next == std::string::npos
                                                             ? std::string::npos
                                                             : next - at - head.size()));
            at = next;
        }
        ASSERT_FALSE(pages.empty()) << page;
        EXPECT_EQ(got.find(head), 0u) << page;
        // A page ended before its foot is filled up with blank lines.
        for (size_t i = 0; i + 1 < pages.size(); ++i)
            while (pages[i].size() >= 4 &&
                   pages[i].compare(pages[i].size() - 4, 4, "\r\n\r\n") == 0)
                pages[i].resize(pages[i].size() - 2);
        std::string all;
        for (const std::string& p : pages) {
            // Each page begins with a row under its headings and holds no more than fits.
            EXPECT_EQ(p.rfind("A0", 0), 0u) << page << ": " << got;
            size_t lines = 3;
            for (char c : p) lines += c == '\n';
            EXPECT_LE(lines, static_cast<size_t>(page)) << page << ": " << got;
            all += p;
        }
        std::string want;
        for (const std::string& r : rows) want += r + "\r\n";
        // A page of 5 lines has no room for the blank line under the last row.
        want += page == 5 ? "Wydruk z programu ZELMORAN\r\n" : "\r\nWydruk z programu ZELMORAN\r\n";
        EXPECT_EQ(all, want) << page;
    }
}

// The caller's variables named in the last argument are kept with the report's settings: what
// they held when the operator left the screen comes back into them at the next run, before its
// screen; a name the caller did not declare is passed over.
TEST_F(Generators, GenerujKeepsTheNamedVariablesWithItsSettings) {
    auto b = [](const char* t) { return Value(expr::compile_block(t)); };
    for (int run = 0; run < 2; ++run) {
        memvar::PrivateScope scope;
        scope.declare("extension", Value(".RAP"));
        scope.declare("r_skrot", Value(run == 0 ? "KOWALSKI" : ""));
        scope.declare("r_wtor_synt", Value(run == 0));
        std::vector<Value> a(30);
        a[0] = Value(7);
        a[2] = Value::array({b("{|| towary->kod}")});
        a[3] = Value::array({Value("1c6  ;")});
        a[4] = Value::array({Value("Kod")});
        a[6] = Value("Zestawienie");
        a[7] = Value::array({b("{|| 1}")});
        a[8] = Value::array({Value("Kodu")});
        a[11] = b("{|| '01'}");
        a[12] = b("{|| towary->przeds == '01'}");
        a[13] = Value("  1");
        a[29] = Value::array({Value("r_skrot"), Value("r_wtor_synt"), Value("r_nieznana")});
        vb_->key(K_ESC);
        EXPECT_FALSE(generuj(a));
        EXPECT_EQ(memvar::get("r_skrot").as_str(), "KOWALSKI") << run;
        EXPECT_TRUE(memvar::get("r_wtor_synt").as_log(false)) << run;
        EXPECT_EQ(memvar::find("r_nieznana"), nullptr);
    }
    // The screen's own settings are kept beside them.
    EXPECT_EQ(load_settings("GENERUJ", ".RAP").columns, "  1");
}

// A report column of postal codes is as wide as the code printed and shows either stored form
// hyphenated once.
TEST_F(Generators, GenerujPrintsPostalCodesStoredEitherWay) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".RAP"));
    auto b = [](const char* t) { return Value(expr::compile_block(t)); };
    std::vector<Value> a(25);
    a[0] = Value(7);
    a[2] = Value::array(
        {b("{|| towary->kod}"), b("{|| iif(towary->kod = 'A01', '31000 ', '31-000')}")});
    a[3] = Value::array(
        {Value("1c6  ;"), Value(std::string("1c6  ") + suite::customers::kPostCodeColumnPicture +
                                ";DajKontr ( 7 )")});
    a[4] = Value::array({Value("Kod"), Value("Pocz.")});
    a[6] = Value("Kody");
    a[7] = Value::array({b("{|| 1}")});
    a[8] = Value::array({Value("Kodu")});
    a[11] = b("{|| '01'}");
    a[12] = b("{|| towary->przeds == '01'}");
    a[13] = Value("  1  2");
    a[14] = b("{|| iif(towary->kod <= 'A02', 'N', 'T')}");
    a[16] = Value("");
    a[22] = b("{|| r_tytul1 := 'Kody', .T.}");
    vb_->keys({-9, K_DOWN, K_DOWN, K_ENTER});
    vb_->type("kody.txt");
    vb_->key(K_ENTER);
    ASSERT_TRUE(generuj(a));
    std::string got;
    ASSERT_TRUE(fs::readfile(dir_.file("kody.txt"), got));
    const std::string want =
        "Kody\r\n"
        "Kod    Pocz.\r\n"
        "------ ------\r\n"
        "A01    31-000\r\n"
        "A02    31-000\r\n"
        "\r\n"
        "Wydruk z programu ZELMORAN\r\n";
    EXPECT_EQ(got, want);
}

// The operator's range (F4) limits the run to keys of the chosen order within it; the before-run
// callback sees it; a header and footer callback frames the run report, whose footer is taken
// after the last row.
TEST_F(Generators, Toolkit2GenRangeAndRunReport) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".TS4"));
    scope.declare("nIleZm", Value(0));
    scope.declare("nDane", Value(0));
    scope.declare("nPrzed", Value(0));
    scope.declare("nPo", Value(0));
    scope.declare("lWolno", Value(true));
    scope.declare("cZakres", Value(""));
    auto b = [](const char* t) { return Value(expr::compile_block(t)); };
    std::vector<Value> a = gen_args();
    a[12] = b("{|| nIleZm := nIleZm + 1, DEV_LINIA('wiersz ' + TRIM(towary->kod))}");
    a[14] = b("{|| cZakres := r_zakr_od + '-' + r_zakr_do + '|' + r_selekcji, lWolno}");
    a[17] =
        b("{|| {{'Naglowek', 'zmian ' + LTRIM(STR(nIleZm))}, {'Stopka ' + "
          "LTRIM(STR(nIleZm))}}}");
    vb_->key(-3);  // F4: the range
    vb_->type("A02");
    vb_->key(K_ENTER);
    vb_->type("A03");
    vb_->key(K_ENTER);
    // F10, then the device menu: the third entry (file) and its name.
    vb_->keys({-9, K_DOWN, K_DOWN, K_ENTER});
    vb_->type("gen.txt");
    vb_->key(K_ENTER).pause().key(K_ESC);
    ASSERT_TRUE(gen(a));
    EXPECT_EQ(memvar::get("nIleZm").num(), 2);
    EXPECT_EQ(memvar::get("cZakres").str(), "A02-A03|");
    std::string got;
    ASSERT_TRUE(fs::readfile(dir_.file("gen.txt"), got));
    EXPECT_EQ(got.substr(0, got.find("Stopka 2\r\n") + 10),
              "Naglowek\r\nzmian 0\r\nwiersz A02\r\nwiersz A03\r\nStopka 2\r\n");
    EXPECT_EQ(vb_->pending(), 0u);
}

// Stored selections: the conditions' text, read back, applied to a record through `pola`.
TEST(Toolkit2Selection, TheTextOfConditionsIsReadBackAndApplied) {
    std::vector<Condition> conds = {{1, "=", "KOW"}, {2, ">", "10"}, {1, "$", "a\"b(c)"}};
    std::string text = selection_text(conds);
    EXPECT_EQ(text.find('('), std::string::npos);  // brackets stored as 16 and 17
    std::vector<Condition> back = selection_conditions(text);
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].column, conds[i].column);
        EXPECT_EQ(back[i].op, conds[i].op);
        EXPECT_EQ(back[i].value, conds[i].value);
    }
    memvar::PrivateScope scope;
    scope.declare("cSkrot", Value("KOWALSKI"));
    scope.declare("nKwota", Value(12.0));
    scope.declare("pola", Value::array({Value(expr::compile_block("{|| cSkrot}")),
                                        Value(expr::compile_block("{|| nKwota}"))}));
    scope.declare("typ", Value::array({Value("1c10 ;"), Value("1n102;")}));
    scope.declare("kolumny", Value::array({Value("Skrot"), Value("Kwota")}));
    scope.declare("r_selekcji", Value(selection_text({conds[0], conds[1]})));
    scope.declare("g_t_sel", Value::array(6));
    Value block(expr::compile_block("{||" + plain_brackets(memvar::text("r_selekcji")) + "}"));
    EXPECT_TRUE(wyk_r_selekcji(block));
    EXPECT_TRUE(expr::eval_text("WYK_R_SELEKCJI(r_selekcji)").log());
    memvar::assign("nKwota", Value(9.0));
    EXPECT_FALSE(wyk_r_selekcji(block));
    EXPECT_FALSE(column_meets(3, "=", "x"));  // no such column
    EXPECT_FALSE(wyk_r_selekcji(Value("")));
    expr::eval_text("G_T_SEL()");
    const Value& t = memvar::get("g_t_sel");
    ASSERT_EQ(t.arr().size(), 6u);
    EXPECT_EQ(t.arr()[1].arr()[0].num(), 2);
    EXPECT_EQ(t.arr()[1].arr()[1].str(), ">");
    EXPECT_EQ(t.arr()[1].arr()[3].str(), "Kwota");
    EXPECT_EQ(t.arr()[1].arr().size(), 8u);
    EXPECT_TRUE(t.arr()[2].arr()[0].is_nil());
}

// A selection text kept in data calls the conditions' routine and pure functions only: a routine
// with an effect, a macro or an assignment is refused before anything of the text runs.
TEST(Toolkit2Selection, ASelectionTextRunsNothingButItsConditions) {
    TempDir tmp;
    const std::string canary = tmp.path() + "/canary.txt";
    memvar::PrivateScope scope;
    scope.declare("cSkrot", Value("KOWALSKI"));
    scope.declare("pola", Value::array({Value(expr::compile_block("{|| cSkrot}"))}));
    scope.declare("typ", Value::array({Value("1c10 ;")}));
    const std::string meets = selection_text({{1, "=", "KOW"}});
    for (const std::string& extra :
         {"FERASE(\"" + canary + "\")==0", "&(\"FERASE('" + canary + "')\")==0",
          std::string("(cSkrot:=\"X\")==\"X\""), "RUNSHELL(\"rm " + canary + "\")==0"}) {
        SCOPED_TRACE(extra);
        std::ofstream(canary) << "x";
        const std::string text = meets + " .AND. " + stored_brackets(extra);
        EXPECT_ANY_THROW(selection_block(text));
        EXPECT_ANY_THROW(wyk_r_selekcji(Value(text)));
        EXPECT_TRUE(std::filesystem::exists(canary));
        EXPECT_EQ(memvar::text("cSkrot"), "KOWALSKI");
    }
    EXPECT_TRUE(wyk_r_selekcji(Value(meets)));
    EXPECT_TRUE(expr::eval_block(selection_block(meets)).log());
}

// Two related tables under each main row: a related row belongs while its block and the main
// row's block give equal values; columns of the other related table stay blank, and a main row
// without related rows is printed alone.
TEST_F(Generators, Toolkit2GenerujPrintsTheRowsOfEveryRelatedTable) {
    std::vector<int> areas;
    ASSERT_NO_FATAL_FAILURE(open_related_tables(areas));
    db::areas().select_area(area_);
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".RA2"));
    std::vector<Value> a = related_rows_args('1');
    vb_->keys({-9, K_DOWN, K_DOWN, K_ENTER});
    vb_->type("rel.txt");
    vb_->key(K_ENTER);
    ASSERT_TRUE(generuj(a));
    std::string got;
    ASSERT_TRUE(fs::readfile(dir_.file("rel.txt"), got));
    size_t body = got.find("---- ----\r\n");
    ASSERT_NE(body, std::string::npos) << got;
    EXPECT_EQ(got.substr(body + 11, got.find("\r\n\r\n") - body - 9),
              "A01    z1\r\n"
              "A01    z2\r\n"
              "A01         k1\r\n"
              "A02\r\n"
              "A03\r\n"
              "A04    z4\r\n"
              "A05         k5\r\n");
    for (int n : areas) db::areas().close(n);
}

// With the main row above its related rows: each main row is a row of its own and its related
// rows carry only their table's columns; a condition on a related column keeps the main rows
// with a related row that meets it, and the rows of the other related table go with them.
TEST_F(Generators, GenerujPrintsTheMainRowAboveItsRelatedRows) {
    std::vector<int> areas;
    ASSERT_NO_FATAL_FAILURE(open_related_tables(areas));
    db::areas().select_area(area_);
    std::vector<Value> a = related_rows_args('0');
    struct Case {
        const char* name;
        std::vector<Condition> conditions;
        std::string rows;
        std::string columns = "  1  2  3";
    };
    const std::vector<Case> cases = {
        {"all",
         {},
         "A01\r\n"
         "       z1\r\n"
         "       z2\r\n"
         "            k1\r\n"
         "A02\r\n"
         "A03\r\n"
         "A04\r\n"
         "       z4\r\n"
         "A05\r\n"
         "            k5\r\n"},
        {"a substitute z2",
         {Condition{2, "=", "z2"}},
         "A01\r\n"
         "       z2\r\n"
         "            k1\r\n"},
        {"a main code",
         {Condition{1, "=", "A04"}},
         "A04\r\n"
         "       z4\r\n"},
        // A related table none of whose columns is printed gives no rows.
        {"no account column",
         {},
         "A01\r\n"
         "       z1\r\n"
         "       z2\r\n"
         "A02\r\n"
         "A03\r\n"
         "A04\r\n"
         "       z4\r\n"
         "A05\r\n",
         "  1  2  0"},
        // With only the related tables' columns chosen the main rows give no lines.
        {"only related columns",
         {},
         "z1\r\n"
         "z2\r\n"
         "     k1\r\n"
         "z4\r\n"
         "     k5\r\n",
         "  0  1  2"},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memvar::PrivateScope scope;
        const std::string ext = ".RB" + std::to_string(++run);
        scope.declare("extension", Value(ext));
        GenSettings g;
        g.columns = c.columns;
        g.conditions = c.conditions;
        ASSERT_TRUE(save_settings("GENERUJ", ext, g));
        const std::string file = "pod" + std::to_string(run) + ".txt";
        vb_->keys({-9, K_DOWN, K_DOWN, K_ENTER});
        vb_->type(file);
        vb_->key(K_ENTER);
        ASSERT_TRUE(generuj(a, RelatedRows::under_main_row));
        std::string got;
        ASSERT_TRUE(fs::readfile(dir_.file(file), got));
        size_t body = got.find("----\r\n");
        ASSERT_NE(body, std::string::npos) << got;
        EXPECT_EQ(got.substr(body + 6, got.find("\r\n\r\n") - body - 4), c.rows) << got;
    }
    for (int n : areas) db::areas().close(n);
}

// A column's multiplier (argument 6) signs its numbers as printed; rows made per main row that
// read no related record (a constant in place of the main-row block) go on at the table's end.
TEST_F(Generators, GenerujMultipliersAndRowsPastTheRelatedTablesEnd) {
    const std::vector<db::FieldDef> child = {{"KOD", 'C', 6, 0}};
    std::string path = dir_.file("jeden.dbf");
    db::Table::create(path, child);
    const int n = db::areas().open(path, "jeden", {}, 0, true);
    db::WorkArea& w = *db::areas().area(n);
    ASSERT_TRUE(w.append_blank());
    w.put(0, Value("A05"));
    w.table().flush_record();
    db::areas().select_area(area_);
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".RA3"));
    scope.declare("nRow", Value(0));
    auto b = [](const char* t) { return Value(expr::compile_block(t)); };
    std::vector<Value> a(25);
    a[0] = Value(7);
    a[2] = Value::array({b("{|| towary->kod}"), b("{|| nRow}"), b("{|| towary->cena}")});
    a[3] = Value::array({Value("1c6  ;"), Value("1n2  ;"), Value("1n102;")});
    a[4] = Value::array({Value("Kod"), Value("Nr"), Value("Cena")});
    a[5] = Value::array({Value(), Value(), b("{|| iif(towary->kod = 'A02', -1, 1)}")});
    a[6] = Value("Znaki");
    a[7] = Value::array({b("{|| 1}")});
    a[8] = Value::array({Value("Kodu")});
    a[11] = b("{|| '01'}");
    a[12] = b("{|| towary->przeds == '01' .AND. towary->kod <= 'A02'}");
    a[13] = Value("  1  2  3");
    // Each goods row makes two rows; the one related record is passed at the first of them.
    a[14] = b("{|| nRow := 0, jeden->(DBGOTOP()), 'N'}");
    a[15] = b("{|| nRow := nRow + 1, iif(nRow > 2, 'T', 'N')}");
    a[16] = Value("jeden");
    a[17] = b("{|| nRow < 3}");
    a[18] = Value(true);
    vb_->keys({-9, K_DOWN, K_DOWN, K_ENTER});
    vb_->type("znaki.txt");
    vb_->key(K_ENTER);
    ASSERT_TRUE(generuj(a));
    std::string got;
    ASSERT_TRUE(fs::readfile(dir_.file("znaki.txt"), got));
    size_t body = got.find("-- ----------\r\n");
    ASSERT_NE(body, std::string::npos) << got;
    EXPECT_EQ(got.substr(body + 15, got.find("\r\n\r\n") - body - 13),
              "A01     1       5.00\r\n"
              "A01     2       5.00\r\n"
              "A02     1     -30.00\r\n"
              "A02     2     -30.00\r\n")
        << got;
    db::areas().close(n);
}

TEST(GenSettingsFile, AnExtensionThatIsNoExtensionIsRefused) {
    EXPECT_EQ(settings_path("GEN", "../x"), "");
    EXPECT_EQ(settings_path("GEN", ".TOOLONG"), "");
    EXPECT_EQ(settings_path("GEN", ""), "");
    EXPECT_FALSE(save_settings("GEN", "/etc", GenSettings{}));
}

}  // namespace
}  // namespace platform::tk
