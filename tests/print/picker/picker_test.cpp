// The document picker driven by keys on the virtual console: the list of a kind and period,
// single choice, marking and its undoing, the VAT-register question and the empty list.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "print/picker/picker.h"
#include "tests/documents/documents_fixture.h"

using namespace platform;

namespace {

class PrinttablesPicker : public docs_testing::DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open("NAGLOWEK|DOKUMENT");
        set("sp_wz2fakt", Value(1));
        set("sp_kolory", Value(2));
        for (const char* m : {"_wrk_ksiega", "p_ksiega", "_wrk_ryczalt", "p_ryczalt", "_wrk_vat",
                              "p_vat", "_wrk_fk", "p_fk", "_wrk_rozrach"})
            set(m, Value(false));
    }
    void header(const char* odnosnik, const char* dokument, int month, int day, const char* nr,
                bool current = true) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odnosnik)},
                         {"dokument", Value(dokument)},
                         {"data_dok", Value(make_date(2024, month, day))},
                         {"nr_dowodu", Value(nr)},
                         {"wartosc", Value(100.0)},
                         {"kw_podatku", Value(23.0)},
                         {"aktualny", Value(current)}});
    }
    // SPR_NR with the arguments given (nil for the rest), co_wz2fakt by reference.
    bool picker(std::vector<Value> first, Value& co) {
        expr::Args a;
        for (size_t i = 0; i < 14; ++i) {
            if (i == 11)
                a.push_ref(co);
            else
                a.push(i < first.size() ? first[i] : Value());
        }
        return expr::call("SPR_NR", a).as_log();
    }
};

}  // namespace

// A range takes both end days; Down and Enter choose the second document, which NAGLOWEK is
// left on, in its previous order.
TEST_F(PrinttablesPicker, SingleChoiceOverARange) {
    header("000001", "FV ", 3, 29, "FV 1/2024");
    header("000002", "FV ", 3, 30, "FV 2/2024");
    header("000003", "FV ", 4, 2, "FV 3/2024");
    header("000004", "FV ", 4, 3, "FV 4/2024");
    header("000005", "PA ", 4, 1, "PA 1/2024");
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("FV "));
    scope.declare("tekst_1", Value("O"));
    scope.declare("_data_od", Value(make_date(2024, 3, 30)));
    scope.declare("_data_do", Value(make_date(2024, 4, 2)));
    Value& nr = scope.declare("_nr_dow", Value(""));
    Value& s_odn = scope.declare("s_odn", Value(""));
    area("naglowek").set_order(3);
    docs_testing::ScreenShot list;
    keys().action(list.take()).key(term::K_DOWN).key(term::K_ENTER);
    Value co;
    ASSERT_TRUE(picker({Value(false), Value(true)}, co));
    EXPECT_EQ(list.text.find("FV 1/2024"), std::string::npos);
    EXPECT_NE(list.text.find("FV 2/2024"), std::string::npos);
    EXPECT_NE(list.text.find("FV 3/2024"), std::string::npos);
    EXPECT_EQ(list.text.find("FV 4/2024"), std::string::npos);
    EXPECT_EQ(list.text.find("PA 1/2024"), std::string::npos);
    EXPECT_NE(list.text.find("Wybór dokumentu"), std::string::npos);
    EXPECT_EQ(s_odn.str(), "000003");
    EXPECT_EQ(alltrim(nr.str()), "FV 3/2024");
    auto& n = area("naglowek");
    EXPECT_EQ(db::field_text(n, "odnosnik"), "000003");
    EXPECT_EQ(n.order_number(), 3);
    EXPECT_EQ(db::areas().find("tymdoki"), nullptr);
}

// Marks with Ins (the highlight moves down after each), unmarking, Enter with the marks; Esc
// puts back what the caller brought; F8 clears all; Enter with no mark is refused.
TEST_F(PrinttablesPicker, MarkingAndItsUndoing) {
    for (int i = 1; i <= 4; ++i) {
        const std::string odn = "00000" + std::to_string(i);
        header(odn.c_str(), "WZ ", 3, i, ("WZ " + std::to_string(i)).c_str());
    }
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("WZ "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    Value& s_odn = scope.declare("s_odn", Value(""));
    Value co;
    const std::vector<Value> marking = {Value(false), Value(true), Value(true)};

    keys().key(term::K_INS).key(term::K_INS).key(term::K_UP).key(term::K_INS).key(term::K_INS);
    keys().key(term::K_ENTER);
    ASSERT_TRUE(picker(marking, co));
    // 1 and 2 marked, back up to 2: unmarked; then 3 marked.
    EXPECT_EQ(s_odn.str(), "!000001!000003");

    s_odn = Value("!000004");
    keys().key(term::K_INS).key(term::K_ESC);
    EXPECT_FALSE(picker(marking, co));
    EXPECT_EQ(s_odn.str(), "!000004");

    keys().key(term::K_F8).key(term::K_ENTER).key(term::K_ENTER).key(term::K_ESC);
    EXPECT_FALSE(picker(marking, co));
    EXPECT_EQ(s_odn.str(), "!000004");  // Esc undid the F8 too
}

// Primary-document mode with the VAT register kept: the question; "Rezygnacja" ends at once
// with co_wz2fakt 0; "Przesl`ane do VAT" lists the documents passed to it.
TEST_F(PrinttablesPicker, VatRegisterQuestion) {
    set("_wrk_vat", Value(true));
    set("p_vat", Value(true));
    header("000001", "WZ ", 3, 1, "WZ 1");
    header("000002", "WZ ", 3, 2, "WZ 2");
    {
        auto& n = area("naglowek");
        platform::db::AreaGuard g(n.number());
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011000002")));
        ASSERT_TRUE(platform::db::_rec_lock());
        platform::db::put_field(n, "do_vat", Value(1));
        platform::db::put_field(n, "czy_nic", Value(true));
        n.table().flush_record();
        platform::db::_db_unlock(0);
    }
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("WZ "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    scope.declare("s_odn", Value(""));
    std::vector<Value> args(9);
    args[0] = Value(false);
    args[1] = Value(true);
    args[8] = Value(true);  // lWz
    Value co(3);            // what the caller passes does not count: sp_wz2fakt 1 asks
    keys().key('R');
    EXPECT_FALSE(picker(args, co));
    EXPECT_EQ(co.num(), 0);
    docs_testing::ScreenShot list;
    keys().key('P').action(list.take()).key(term::K_ENTER);
    ASSERT_TRUE(picker(args, co));
    EXPECT_EQ(co.num(), 3);
    EXPECT_NE(list.text.find("WZ 2"), std::string::npos);
    EXPECT_EQ(list.text.find("WZ 1 "), std::string::npos);
}

TEST_F(PrinttablesPicker, EmptyListMessages) {
    header("000001", "FV ", 3, 1, "FV 1", false);
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("FV "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    Value co;
    docs_testing::ScreenShot a, b;
    keys().action(a.take()).key(term::K_ENTER);
    EXPECT_FALSE(picker({Value(false), Value(true), Value(), Value(), Value(true)}, co));
    EXPECT_NE(a.text.find("Brak dokumentów FV  w podanym okresie lub odpowiednich modułów!"),
              std::string::npos);
    keys().action(b.take()).key(term::K_ENTER);
    EXPECT_FALSE(picker({Value(false), Value(false)}, co));
    EXPECT_NE(b.text.find("Brak dokumentów w bazie!"), std::string::npos);
    EXPECT_EQ(memvar::text("_dokument"), "");
    EXPECT_EQ(db::areas().find("tymdoki"), nullptr);
}

// Primary-document mode with repeated use refused (sp_blok_wt 3): a primary document is
// refused outright, a secondary one asks (No leaves it), an ordinary one is marked.
TEST_F(PrinttablesPicker, MarkingRulesOfChains) {
    set("sp_blok_wt", Value(3));
    header("000001", "Fa ", 3, 1, "FV 1");
    header("000002", "Fa ", 3, 2, "FV 2");
    header("000003", "Fa ", 3, 3, "FV 3");
    {
        auto& n = area("naglowek");
        platform::db::AreaGuard g(n.number());
        n.set_order(3);
        for (auto [odn, w] : {std::pair{"000001", 2}, std::pair{"000002", 1}}) {
            ASSERT_TRUE(n.seek(Value(std::string("00011") + odn)));
            ASSERT_TRUE(platform::db::_rec_lock());
            platform::db::put_field(n, "wtorny", Value(w));
            platform::db::put_field(n, "opis", Value::memo("FV 9/2024"));
            n.table().flush_record();
            platform::db::_db_unlock(0);
        }
    }
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("Fa "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    Value& s_odn = scope.declare("s_odn", Value(""));
    std::vector<Value> args(9);
    args[1] = Value(true);
    args[2] = Value(true);  // marking
    args[8] = Value(true);  // lWz
    docs_testing::ScreenShot refused, panel;
    keys().action(panel.take()).key(term::K_INS).action(refused.take()).key(term::K_ENTER);
    keys().key(term::K_INS).key('N');
    keys().key(term::K_INS).key(term::K_ENTER);
    Value co;
    ASSERT_TRUE(picker(args, co));
    EXPECT_EQ(s_odn.str(), "!000003");
    EXPECT_NE(refused.text.find("Wybrany dokument jest już pierwotnym dla dokumentu:"),
              std::string::npos);
    EXPECT_NE(panel.text.find("Dokument pierwotny:"), std::string::npos);
    EXPECT_NE(panel.text.find("FV 9/2024"), std::string::npos);  // the partners of row 1
}

// Primary-document mode: a document whose chain of primary and secondary documents holds five
// documents already is refused with its message, whatever the repeated-use setting; one of a
// chain of four is marked.
TEST_F(PrinttablesPicker, AChainOfFiveDocumentsTakesNoMore) {
    set("sp_blok_wt", Value(1));
    const auto ref = [](int day) {
        return "Fa  " + padr("FV " + std::to_string(day), 50) + " " + dtoc(make_date(2024, 3, day));
    };
    // Days 1 to 5 a chain of five, days 6 to 9 one of four: the first primary, each next one
    // secondary to the one before it.
    for (auto [first, last] : {std::pair{1, 5}, std::pair{6, 9}}) {
        for (int day = first; day <= last; ++day) {
            const std::string odn = "00000" + std::to_string(day);
            header(odn.c_str(), "Fa ", 3, day, ("FV " + std::to_string(day)).c_str());
            std::string opis = day == first ? ref(day + 1) : ref(day - 1);
            if (day != first && day != last) opis += "\r\n/\r\n" + ref(day + 1);
            auto& n = area("naglowek");
            platform::db::AreaGuard g(n.number());
            n.go_to(n.table().record_count());
            ASSERT_TRUE(platform::db::_rec_lock());
            platform::db::put_field(n, "wtorny", Value(day == first ? 2 : 1));
            platform::db::put_field(n, "opis", Value::memo(opis));
            n.table().flush_record();
            platform::db::_db_unlock(0);
        }
    }
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("Fa "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    Value& s_odn = scope.declare("s_odn", Value(""));
    std::vector<Value> args(9);
    args[1] = Value(true);
    args[2] = Value(true);  // marking
    args[8] = Value(true);  // lWz
    docs_testing::ScreenShot refused;
    // Ins on the first of the five, the highlight moves to the second; four rows down to the
    // first of the four.
    keys().key(term::K_INS).action(refused.take()).key(term::K_ENTER);
    for (int i = 0; i < 4; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_INS).key(term::K_ENTER);
    Value co;
    ASSERT_TRUE(picker(args, co));
    EXPECT_EQ(s_odn.str(), "!000006");
    EXPECT_NE(refused.text.find("W ciągu dokumentów pierwotnych i wtórnych"), std::string::npos)
        << refused.text;
    EXPECT_NE(refused.text.find("można utworzyć tylko 5 dokumentów!"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// Typing searches the list by kind, date and number.
TEST_F(PrinttablesPicker, SearchByKindAndDate) {
    header("000001", "FV ", 3, 1, "FV 1");
    header("000002", "FV ", 3, 2, "FV 2");
    header("000003", "FV ", 3, 3, "FV 3");
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("FV "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    Value& s_odn = scope.declare("s_odn", Value(""));
    keys().type("FV 20240302").key(term::K_ENTER);
    Value co;
    ASSERT_TRUE(picker({Value(false), Value(true)}, co));
    EXPECT_EQ(s_odn.str(), "000002");
}

// A search goes from the first row: the document found stands on the window's first row while
// the documents after it fill the window's 15 rows; nearer the end of the list it goes down
// as far as they leave room for, with the documents before it above, and no blank row is left
// below while documents before it are left out (a list shorter than the window shows whole).
TEST_F(PrinttablesPicker, SearchShowsTheFoundDocumentWithItsNeighbours) {
    struct Case {
        const char* kind;
        int documents, day;
        std::vector<int> shown;  // the numbers listed, top down
    };
    auto from_to = [](int first, int last) {
        std::vector<int> v;
        for (int i = first; i <= last; ++i) v.push_back(i);
        return v;
    };
    const Case cases[] = {{"FV ", 6, 3, from_to(1, 6)},
                          {"FS ", 30, 25, from_to(16, 30)},
                          {"FK ", 30, 10, from_to(10, 24)}};
    int odn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string kind = c.kind;
        std::string want;
        for (int d = 1; d <= c.documents; ++d) {
            const std::string ref = padl(std::to_string(++odn), 6, '0');
            if (d == c.day) want = ref;
            header(ref.c_str(), c.kind, 3, d, (kind + std::to_string(d) + "/2024").c_str());
        }
        memvar::PrivateScope scope;
        scope.declare("_dokument", Value(kind));
        scope.declare("tekst_1", Value("M"));
        scope.declare("okres", Value("202403"));
        Value& s_odn = scope.declare("s_odn", Value(""));
        std::vector<std::string> lines;
        keys().keys({term::K_DOWN, term::K_DOWN, term::K_DOWN, term::K_DOWN});
        keys().type(kind + "202403" + padl(std::to_string(c.day), 2, '0'));
        keys().action([&] { lines = term::screen_lines(); }).key(term::K_ENTER);
        Value co;
        ASSERT_TRUE(picker({Value(false), Value(true)}, co));
        std::vector<int> shown;
        for (const std::string& l : lines) {
            const size_t slash = l.find("/2024");
            if (slash == std::string::npos) continue;
            const size_t from = l.rfind(kind, slash) + kind.size();
            shown.push_back(std::stoi(l.substr(from, slash - from)));
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(s_odn.str(), want);
    }
}

// The scan keeps to the branch: another enterprise's headers of the same kind, which follow the
// branch's own in the order, are not listed, for a month, a day or a range.
TEST_F(PrinttablesPicker, OtherEnterprisesHeadersAreNotListed) {
    header("000001", "FV ", 3, 5, "FV 1/2024");
    add("naglowek", {{"przeds", Value("0002")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000002")},
                     {"dokument", Value("FV ")},
                     {"data_dok", Value(make_date(2024, 3, 5))},
                     {"nr_dowodu", Value("FV 9/2024")},
                     {"aktualny", Value(true)}});
    for (const char* tekst_1 : {"M", "D", "O"}) {
        SCOPED_TRACE(tekst_1);
        memvar::PrivateScope scope;
        scope.declare("_dokument", Value("FV "));
        scope.declare("tekst_1", Value(tekst_1));
        scope.declare("okres", Value("202403"));
        scope.declare("_data_dok", Value(make_date(2024, 3, 5)));
        scope.declare("_data_od", Value(make_date(2024, 3, 1)));
        scope.declare("_data_do", Value(make_date(2024, 3, 31)));
        scope.declare("s_odn", Value(""));
        docs_testing::ScreenShot list;
        keys().action(list.take()).key(term::K_ESC);
        Value co;
        EXPECT_FALSE(picker({Value(false), Value(true)}, co));
        EXPECT_NE(list.text.find("FV 1/2024"), std::string::npos) << list.text;
        EXPECT_EQ(list.text.find("FV 9/2024"), std::string::npos) << list.text;
    }
}

// The caller's line above the key-help line is its own again when the picker closes, whether
// the operator chose or gave up: the search pattern shown in the list is not left behind.
TEST_F(PrinttablesPicker, TheCallersPatternLineIsPutBack) {
    header("000001", "FV ", 3, 1, "FV 1");
    for (const int last : {term::K_ESC, term::K_ENTER}) {
        SCOPED_TRACE(last);
        memvar::PrivateScope scope;
        scope.declare("_dokument", Value("FV "));
        scope.declare("tekst_1", Value("M"));
        scope.declare("okres", Value("202403"));
        scope.declare("s_odn", Value(""));
        const int row = term::maxrow() - 1;
        // The caller's row reaches the right edge (the main window's operator stands there).
        const std::string caller =
            padr("Suma pozycji: 12,50", term::maxcol() + 1 - 23) + "Operator: Administrator";
        term::devpos(row, 0);
        term::devout(caller);
        docs_testing::ScreenShot list;
        keys().action(list.take()).key(last);
        Value co;
        EXPECT_EQ(picker({Value(false), Value(true)}, co), last == term::K_ENTER);
        EXPECT_NE(list.text.find("Wzorzec:"), std::string::npos) << list.text;
        const std::vector<std::string> lines = term::screen_lines();
        ASSERT_GT(lines.size(), static_cast<size_t>(row));
        EXPECT_EQ(rtrim(lines[static_cast<size_t>(row)]), caller) << term::screen_text();
    }
}

// At most 100 documents can be marked: the 101st is refused and the list of marks stays 700
// characters long.
TEST_F(PrinttablesPicker, HundredMarksAtMost) {
    char odn[8], nr[8];
    for (int i = 1; i <= 101; ++i) {
        std::snprintf(odn, sizeof odn, "%06d", i);
        std::snprintf(nr, sizeof nr, "WZ %03d", i);
        header(odn, "WZ ", 3, 1, nr);
    }
    memvar::PrivateScope scope;
    scope.declare("_dokument", Value("WZ "));
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    Value& s_odn = scope.declare("s_odn", Value(""));
    for (int i = 1; i <= 100; ++i) keys().key(term::K_INS);
    docs_testing::ScreenShot refused;
    keys().key(term::K_INS).action(refused.take()).key(term::K_ENTER).key(term::K_ENTER);
    Value co;
    ASSERT_TRUE(picker({Value(false), Value(true), Value(true)}, co));
    EXPECT_EQ(s_odn.str().size(), 700u);
    EXPECT_EQ(s_odn.str().find("000101"), std::string::npos);
    EXPECT_EQ(s_odn.str().substr(693), "!000100");
    EXPECT_NE(refused.text.find("Dalsze oznaczenie nie jest możliwe !"), std::string::npos)
        << refused.text;
}
