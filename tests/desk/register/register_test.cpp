// The document register by key scripts on the virtual console: the list of current documents
// with the items window, the empty register, new documents and edits through the editors of
// their kinds (stand-ins that record the call), the orders, selection and typed search, the
// colours, the payer column, the duplicate information and the keys of the tax routines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "desk/register/register.h"
#include "fiscal/fiscal.h"
#include "platform/core/not_built.h"
#include "platform/core/numfmt.h"
#include "platform/db/toolkit.h"
#include "platform/toolkit/print_dev.h"
#include "sales/services/services.h"
#include "tax/tax.h"
#include "tests/documents/register/register_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"
#include "warehouse/warehouse.h"

using namespace platform;
using docs_testing::ScreenShot;
using register_test::RegisterTest;

namespace {

class RegisterBrowse : public RegisterTest {
  protected:
    // Three headers of which the list shows two: document 2 has status 1 and is left out. The item
    // names differ between documents 1 and 3, so a name found on the screen tells which header the
    // items window is following.
    void three() {
        doc({.odn = 1, .dokument = "Fa ", .skrot = "KOWAL"});
        item(1, 1, "TOWAR-A", 2, 10);
        item(1, 2, "TOWAR-B", 1, 5);
        doc({.odn = 2, .dokument = "Fa ", .status = 1});
        doc({.odn = 3, .dokument = "Pz ", .skrot = "NOWAK"});
        item(3, 1, "TOWAR-C", 3, 7);
    }
    // True means the register came up and was left by the user, also when it was empty; false
    // means it could not appear at all.
    bool run() { return documents::worekdok(); }
    // The register narrows its list with scopes on the orders of NAGLOWEK, and one left behind
    // would hide documents from whoever uses the table next. order() speaks of the current order,
    // so each one is made current in turn, counting from 1. The last order stays current
    // afterwards, so this belongs at the end of a test.
    void no_scopes_left() {
        db::WorkArea& n = area("naglowek");
        for (int i = 1; i <= n.order_count(); ++i) {
            n.set_order(i);
            EXPECT_TRUE(n.order()->scope(0).is_nil()) << i;
        }
    }
};

TEST_F(RegisterBrowse, AnEmptyRegisterAsksForANewDocumentAndNoEndsIt) {
    memvar::assign("p_query", Value(1));
    // The table holds a row, but not a current one, so an empty register is judged by what the
    // list would show and not by the record count.
    doc({.odn = 1, .status = 1});
    ScreenShot shot;
    // The picture is taken while the question waits for its answer. No Esc follows: the answer N
    // itself has to end the register.
    keys().action(shot.take()).key('N');
    EXPECT_TRUE(run());
    EXPECT_NE(shot.text.find("Czy dodać nowy dokument ?"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Rejestr dokumentów jest pusty !"), std::string::npos);
    EXPECT_TRUE(calls.empty());
    // The customer table is closed again on this early way out too.
    EXPECT_EQ(db::areas().find("kontrahe"), nullptr);
    no_scopes_left();
}

TEST_F(RegisterBrowse, ListsTheCurrentDocumentsWithTheItemsOfTheHighlightedOne) {
    three();
    ScreenShot first, second;
    // One Down goes from document 1 straight to document 3, as document 2 has no row in between.
    keys().action(first.take()).key(term::K_DOWN).action(second.take()).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_NE(first.text.find("Przegląd i edycja dokumentów"), std::string::npos) << first.text;
    EXPECT_NE(first.text.find("FV 1/2024"), std::string::npos);
    // The number is the fixture's default made from odn, whatever the kind, so the "Pz " document
    // reads FV 3/2024 as well.
    EXPECT_NE(first.text.find("FV 3/2024"), std::string::npos);
    EXPECT_EQ(first.text.find("FV 2/2024"), std::string::npos);
    EXPECT_NE(first.text.find("TOWAR-A"), std::string::npos);
    EXPECT_NE(first.text.find("TOWAR-B"), std::string::npos);
    EXPECT_EQ(first.text.find("TOWAR-C"), std::string::npos);
    EXPECT_NE(first.text.find("Wg dokumentu, daty i numeru"), std::string::npos);
    EXPECT_NE(first.text.find("Ins-Dodanie dokumentu"), std::string::npos);
    EXPECT_NE(first.text.find("123.00"), std::string::npos);  // gross value
    // The items window has to be filled again when the highlight moves: the items of document 3
    // come in and those of document 1 go.
    EXPECT_NE(second.text.find("TOWAR-C"), std::string::npos) << second.text;
    EXPECT_EQ(second.text.find("TOWAR-A"), std::string::npos);
    no_scopes_left();
}

TEST_F(RegisterBrowse, InsStartsTheEditorOfTheChosenKind) {
    three();
    // Line 1 (sale), then line 6 (discount correction of the highlighted invoice), then line 11
    // (purchase).
    keys().key(term::K_INS).key(term::K_ENTER);
    keys().key(term::K_INS);
    for (int i = 0; i < 5; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER);
    std::vector<std::string> warehouse_calls;
    Seam<void(const std::string&, const std::string&)>::StandIn obroty(
        warehouse::obroty,
        [&](const std::string& op, const std::string&) { warehouse_calls.push_back(op); });
    keys().key(term::K_INS);
    for (int i = 0; i < 9; ++i) keys().key(term::K_DOWN);  // the separator is passed over
    keys().key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_EQ(calls, (std::vector<std::string>{"FAKTURA(1)", "FAKTURA(12)"}));
    EXPECT_EQ(warehouse_calls, (std::vector<std::string>{"4"}));
}

TEST_F(RegisterBrowse, ASavedDocumentBecomesTheHighlightedOne) {
    three();
    // The driver plays the sales editor: it is given the mode, and its result tells the register
    // whether a document was saved. It leaves NAGLOWEK on the new record, which is where the
    // register learns what to highlight.
    driver = [this](int) {
        const uint32_t rec = doc({.odn = 9, .dokument = "Ru ", .nr = "RU 9"});
        area("naglowek").go_to(rec);
        return true;
    };
    ScreenShot shot;
    keys().key(term::K_INS).key(term::K_ENTER).action(shot.take()).key(term::K_ESC);
    EXPECT_TRUE(run());
    // Being in view is all that is checked here; that the cursor itself is on the saved document
    // is checked by the next test through Ctrl+N.
    EXPECT_NE(shot.text.find("RU 9"), std::string::npos) << shot.text;
}

// After the sales editor the cursor stands on the document it saved; an editor left without
// saving puts the register back on the document highlighted before, wherever the editor left
// NAGLOWEK. Ctrl+N names the highlighted document.
TEST_F(RegisterBrowse, TheCursorStandsOnTheSavedDocumentOrWhereItWas) {
    const struct {
        bool saved;
        const char* highlighted;
        const char* not_highlighted;
    } cases[] = {
        {true, "Ru , RU 9", "Fa , FV 1/2024"},
        {false, "Fa , FV 1/2024", "Ru , RU 9"},
    };
    // The framework has already called SetUp for the first case. The later one needs a fresh
    // database, or the documents of both cases would lie in the list together.
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved ? "saved" : "left without saving");
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        three();
        driver = [this, saved = c.saved](int) {
            const uint32_t rec = doc({.odn = 9, .dokument = "Ru ", .nr = "RU 9"});
            // The cursor is moved in both cases, so the one left without saving shows that the
            // register goes back by itself and does not just stay where the editor stood.
            area("naglowek").go_to(rec);
            return saved;
        };
        ScreenShot shot;
        keys().key(term::K_INS).key(term::K_ENTER).key(term::K_CTRL_N).action(shot.take());
        // The first Esc closes the duplicate information, the second leaves the register.
        keys().key(term::K_ESC).key(term::K_ESC);
        EXPECT_TRUE(run());
        // Both numbers may also stand in the list behind the window, so the text before the
        // window's title is cut off. If the title is missing, find() gives npos and substr()
        // throws, which fails the test.
        const std::string said = shot.text.substr(shot.text.find("Informacja o duplikacie"));
        EXPECT_NE(said.find(c.highlighted), std::string::npos) << shot.text;
        EXPECT_EQ(said.find(c.not_highlighted), std::string::npos) << shot.text;
    }
}

// A document saved last in the order stands on the window's lower rows with the documents
// before it in view, not alone on the first row.
TEST_F(RegisterBrowse, ASavedDocumentIsShownBelowTheDocumentsBeforeIt) {
    three();
    driver = [this](int) {
        // "Zw " sorts after "Fa " and "Pz ", which makes the new document the last row of the
        // list.
        const uint32_t rec = doc({.odn = 9, .dokument = "Zw ", .nr = "ZW 9"});
        area("naglowek").go_to(rec);
        return true;
    };
    ScreenShot shot;
    keys().key(term::K_INS).key(term::K_ENTER).action(shot.take()).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_NE(shot.text.find("ZW 9"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("FV 1/2024"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("FV 3/2024"), std::string::npos) << shot.text;
    // The order of the two rows on the screen. A missing "ZW 9" would give npos, which is larger
    // than any position and would satisfy this line, so the presence check above is needed as
    // well.
    EXPECT_LT(shot.text.find("FV 1/2024"), shot.text.find("ZW 9"));
}

TEST_F(RegisterBrowse, EnterEditsInTheEditorOfTheKindAndRefusesClosedDocuments) {
    doc({.odn = 1, .dokument = "Fa "});
    const uint32_t closed = doc({.odn = 2, .dokument = "Fk "});
    // The closed document is also a correction, a kind that is refused in its own right. The
    // message expected below is the one about closing, so that check comes before the one of the
    // kind.
    change("naglowek", closed, {{"zam_fakt", Value(1)}});
    doc({.odn = 3, .dokument = "Sn "});
    ScreenShot refused;
    // Enter edits the "Fa " document, Down and Enter try the closed "Fk " one, and the picture is
    // taken while its refusal is shown.
    keys().key(term::K_ENTER).key(term::K_DOWN).key(term::K_ENTER).action(refused.take());
    keys().key(term::K_ESC).key(term::K_DOWN).key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(run());
    // Editing has modes of its own: 3 for the invoice and 4 for the non-invoiced sale, where new
    // ones are opened with 1 and 2. The closed document between them left no call.
    EXPECT_EQ(calls, (std::vector<std::string>{"FAKTURA(3)", "FAKTURA(4)"}));
    EXPECT_NE(refused.text.find("Dokument zamknięty. Brak możliwości edycji!"), std::string::npos)
        << refused.text;
}

TEST_F(RegisterBrowse, TheWayOfEditingFollowsTheKind) {
    // Mode 0 means the document is not edited here, be it a kind with another place for its
    // editing or one that is unknown. "Pa " depends on p_vat as well: 0 with it set, 1 without.
    struct Case {
        const char* kind;
        bool p_vat;
        int mode;
    } cases[] = {
        {"Fa ", false, 1}, {"Sn ", false, 2}, {"Pz ", false, 3}, {"Ww ", false, 4},
        {"Pw ", false, 5}, {"In ", false, 8}, {"Of ", false, 1}, {"Zm ", false, 0},
        {"Pa ", true, 0},  {"Pa ", false, 1}, {"Xx ", false, 0},
    };
    int odn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.p_vat ? " vat" : ""));
        memvar::declare_public("p_vat") = Value(c.p_vat);
        const uint32_t rec = doc({.odn = ++odn, .dokument = c.kind});
        db::WorkArea& n = area("naglowek");
        // sposobedycji is given no area and no record, so NAGLOWEK must be the selected area and
        // stand on the document before the call.
        db::areas().select_area(n.number());
        n.go_to(rec);
        std::string other;
        EXPECT_EQ(documents::sposobedycji(other), c.mode);
        // The caller goes on to edit the record it stands on, so finding out the way of editing
        // must not move the cursor.
        EXPECT_EQ(n.recno(), rec);
        // For some kinds the call has taken the header's semaphore. It is given back while the
        // cursor is still on that record, before the next case moves on.
        db::semaf_f(true);
    }
}

// A document open on another station is not opened here: every kind whose way of editing takes
// the header's semaphore is refused with the reason while another station holds it.
TEST_F(RegisterBrowse, ADocumentOpenOnAnotherStationIsNotEdited) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    bool first = true;
    // These are the kinds with modes 3, 2, 4, 5 and 8 in the table of the test above.
    for (const char* kind : {"Pz ", "Sn ", "Ww ", "Pw ", "In "}) {
        SCOPED_TRACE(kind);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        const uint32_t rec = doc({.odn = 1, .dokument = kind});
        // The function runs as the other station. It puts the cursor on the same document and
        // tries to take its semaphore, and its result is what held() reports.
        zel_test::StationHolding other([&] {
            db::WorkArea& n = area("naglowek");
            db::AreaGuard g(n.number());
            n.go_to(rec);
            return db::semaf_t();
        });
        // Without the other station's hold the refusal below would prove nothing, so the test
        // stops here instead of going on.
        ASSERT_TRUE(other.held());
        db::WorkArea& n = area("naglowek");
        db::areas().select_area(n.number());
        n.go_to(rec);
        std::string pair, why;
        // The same 0 as for a kind that is not edited here; it is the text in why that tells the
        // two apart.
        EXPECT_EQ(documents::sposobedycji(pair, &why), 0);
        EXPECT_EQ(why, "dokument jest otwarty na innym stanowisku.");
        db::semaf_f(true);
    }
}

// A document that cannot be edited here is refused with the reason: on Enter in the register,
// and for each kind the way of editing refuses.
TEST_F(RegisterBrowse, ARefusedEditSaysWhy) {
    doc({.odn = 1, .dokument = "Fk "});
    ScreenShot refused;
    // Enter asks for the edit, the second Enter closes the refusal and Esc leaves the register.
    keys().key(term::K_ENTER).action(refused.take()).key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_NE(refused.text.find("Brak możliwości edycji dokumentu:"), std::string::npos)
        << refused.text;
    EXPECT_NE(refused.text.find("korekty (\"Fk\") nie edytuje się w przeglądzie dokumentów."),
              std::string::npos)
        << refused.text;
    struct Case {
        const char* kind;
        // The routine's own text writes a Polish letter as the plain letter followed by a mark, so
        // "sie`" here is what the screen shows as "się". Checks on why use this form, checks on a
        // ScreenShot the other.
        const char* why;
    } cases[] = {
        {"Zm ", "zamo`wienie (\"Zm\") edytuje sie` w rejestrze zamo`wien`."},
        {"Xx ", "nie ma rodzaju dokumentu \"Xx\"."},
        {"Fa ", ""},
    };
    // Document 1 is already there from the first half, so the cases are numbered from 2.
    int odn = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const uint32_t rec = doc({.odn = ++odn, .dokument = c.kind});
        db::WorkArea& n = area("naglowek");
        db::areas().select_area(n.number());
        n.go_to(rec);
        // The reason starts as "x" so that the empty text expected for "Fa " shows that the call
        // clears it, and does not merely leave it alone, when editing is allowed.
        std::string other, why = "x";
        documents::sposobedycji(other, &why);
        EXPECT_EQ(why, c.why);
        db::semaf_f(true);
    }
}

// A sales kind of the VAT register is edited here only when it is neither fiscal nor a
// correction: a value correction, which is never printed on a fiscal printer, is refused as a
// correction, a deposit document as a kind not edited here, and only a fiscal kind as printed on
// the fiscal printer.
TEST_F(RegisterBrowse, AValueCorrectionIsRefusedAsACorrection) {
    // With p_vat set, sales kinds can be refused as fiscal, which is the reason the correction
    // must not be given.
    memvar::declare_public("p_vat") = Value(true);
    // The row that makes "Kv " a known kind. It is marked as not fiscal, so being a correction is
    // what remains as the ground for refusing it.
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"nazwa_dok", Value("Korekta wartosciowa")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"vat", Value("1")},
                     {"rodz_ewid", Value("FV")},
                     {"fiskalny", Value("0")}});
    doc({.odn = 1, .dokument = "Kv "});
    ScreenShot refused;
    keys().key(term::K_ENTER).action(refused.take()).key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(refused.text.find("korekty (\"Kv\") nie edytuje się w przeglądzie dokumentów."),
              std::string::npos)
        << refused.text;
    // The word from the fiscal printer's message must not turn up, so the two reasons are not
    // mixed in one window.
    EXPECT_EQ(refused.text.find("fiskalnej"), std::string::npos) << refused.text;
    struct Case {
        const char* kind;
        const char* why;
    } cases[] = {
        {"Kv ", "korekty (\"Kv\") nie edytuje sie` w przegla`dzie dokumento`w."},
        {"Pa ", "dokument \"Pa\" zostal` wydrukowany na drukarce fiskalnej."},
        {"Kp ", "dokumentu rodzaju \"Kp\" nie edytuje sie` w tym miejscu."},
    };
    int odn = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const uint32_t rec = doc({.odn = ++odn, .dokument = c.kind});
        db::WorkArea& n = area("naglowek");
        db::areas().select_area(n.number());
        n.go_to(rec);
        std::string other, why;
        // All three kinds give the same 0, so a caller that has to explain the refusal must pass
        // why and cannot work from the mode.
        EXPECT_EQ(documents::sposobedycji(other, &why), 0);
        EXPECT_EQ(why, c.why);
    }
}

// An inter-warehouse move refused on Enter: the reason of the refusal is told, and another
// An operator who may edit documents but not those of the kind's group: the refusal names the
// group, no editor opens, and the header the way of editing locked is free again afterwards.
TEST_F(RegisterBrowse, ARefusedGroupRightOpensNothingAndFreesTheHeader) {
    const struct {
        const char* kind;
        const char* refused;
    } cases[] = {
        {"Pz ", "Edycja dokumentu zakupu"},
        {"Sn ", "Edycja dokumentu sprzedaży"},
        {"In ", "Edycja dokumentu wewnętrznego"},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each kind needs its own start: document number 1 is created again, and a lock left by
        // one kind must not be met by the next.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        // An operator with a single right in the list. It is set after SetUp in each round, so
        // that the right in force is the one given here.
        suite::Operator op;
        op.numer = 2;
        op.uprawn = 1;
        suite::set_operator(op, {{"f", "01", ""}});
        const uint32_t rec = doc({.odn = 1, .dokument = c.kind});
        std::vector<std::string> warehouse_calls;
        // Both warehouse routines write into the same list, so one empty list shows that neither
        // was started, whichever of them the kind would lead to.
        Seam<void(const std::string&, const std::string&)>::StandIn obroty(
            warehouse::obroty,
            [&](const std::string& o, const std::string&) { warehouse_calls.push_back(o); });
        Seam<void(int)>::StandIn inwentar(warehouse::inwentar, [&](int m) {
            warehouse_calls.push_back("INWENTAR(" + std::to_string(m) + ")");
        });
        ScreenShot refused;
        keys().key(term::K_ENTER).action(refused.take()).key(term::K_ENTER).key(term::K_ESC);
        EXPECT_TRUE(run());
        EXPECT_NE(refused.text.find(c.refused), std::string::npos) << refused.text;
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(warehouse_calls.empty());
        // The path is read here, while this station has the table open; the other station needs it
        // to open the table for itself.
        const std::string path = area("naglowek").table().path();
        zel_test::StationHolding later([&] {
            // The other station closes all areas first and opens the table anew, so that its
            // attempt does not rest on an area that was opened before it started.
            db::areas().close_all();
            const int a = db::areas().open(path, "naglowek", {}, 0, true);
            db::areas().select_area(a);
            db::areas().area(a)->go_to(rec);
            return db::semaf_t();
        });
        // The other station can take the semaphore only if the refused edit gave it back;
        // otherwise the document would stay locked until this station ended.
        EXPECT_TRUE(later.held());
    }
}

// station is named only when its semaphore on one of the two headers was met.
TEST_F(RegisterBrowse, ARefusedMoveNamesAnotherStationOnlyWhenItHoldsTheDocument) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    // Two ways for a move to be refused. With differing items a window about the mismatch comes
    // first, then a plain refusal; with a foreign semaphore there is one window, which names the
    // other station.
    const struct {
        const char* name;
        bool items_differ;
        bool other_station;
        const char* first;  // the window before the refusal, or nothing
        const char* refusal;
    } cases[] = {
        {"items differ", true, false, "Niezgodność ilości pozycji dla dokumentów przesunięcia",
         "Brak możliwości edycji dokumentu."},
        {"held elsewhere", false, true, nullptr, "dokument jest otwarty na innym stanowisku."},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        // A move is two headers that name each other: WW 1/2024 has PW 1/2024 as its foreign
        // number, and the other way round. The register finds the second document of the pair by
        // these fields, so kind and number must agree on both sides.
        const uint32_t issue = doc({.odn = 1, .dokument = "Ww ", .nr = "WW 1/2024"});
        const uint32_t receipt = doc({.odn = 2, .dokument = "Pw ", .nr = "PW 1/2024"});
        change("naglowek", issue,
               {{"dok_obcego", Value("Pw ")}, {"nr_obcego", Value("PW 1/2024")}});
        change("naglowek", receipt,
               {{"dok_obcego", Value("Ww ")}, {"nr_obcego", Value("WW 1/2024")}});
        item(1, 1, "TOWAR-A", 2, 10);
        item(2, 1, "TOWAR-A", 2, 10);
        // The receipt then has two items against one in the issue, which is the mismatch.
        if (c.items_differ) item(2, 2, "TOWAR-B", 1, 5);
        // The hold is wanted in one case only and must last through run(), hence a pointer that
        // outlives the if block.
        std::unique_ptr<zel_test::StationHolding> other;
        if (c.other_station) {
            other = std::make_unique<zel_test::StationHolding>([&] {
                db::WorkArea& n = area("naglowek");
                db::AreaGuard g(n.number());
                // The other station holds the issue while Enter is pressed on the receipt, so the
                // refusal shows that both headers of the pair are tried and not just the
                // highlighted one.
                n.go_to(issue);
                return db::semaf_t();
            });
            ASSERT_TRUE(other->held());
        }
        ScreenShot before, refused;
        // Enter edits the receipt (the first row), Enter agrees to edit both documents.
        keys().key(term::K_ENTER).key(term::K_ENTER);
        // One more window means one more Enter. In the other case this key must not be queued, or
        // it would close the refusal before its picture is taken.
        if (c.first) keys().action(before.take()).key(term::K_ENTER);
        keys().action(refused.take()).key(term::K_ENTER).key(term::K_ESC);
        EXPECT_TRUE(run());
        if (c.first) {
            EXPECT_NE(before.text.find(c.first), std::string::npos) << before.text;
        }
        std::string said = refused.text;
        EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
        EXPECT_NE(said.find("Brak możliwości edycji dokumentu"), std::string::npos) << said;
        // A mismatch of items is no sign of another station, so the message must not send the
        // operator looking for one.
        if (!c.other_station) {
            EXPECT_EQ(said.find("innym stanowisku"), std::string::npos) << said;
        }
        EXPECT_TRUE(calls.empty());
        // The other station lets go of the issue first; otherwise the check below would meet that
        // hold and not one left by the register.
        other.reset();
        // Both headers are free again: another station, opening the table afresh, can take
        // each of them.
        const std::string path = area("naglowek").table().path();
        // Both are tried, since a refusal at the second header must also free the first, which had
        // been locked by then.
        for (uint32_t rec : {issue, receipt}) {
            zel_test::StationHolding later([&] {
                db::areas().close_all();
                const int a = db::areas().open(path, "naglowek", {}, 0, true);
                db::areas().select_area(a);
                db::areas().area(a)->go_to(rec);
                return db::semaf_t();
            });
            EXPECT_TRUE(later.held()) << rec;
        }
    }
}

TEST_F(RegisterBrowse, TheNewDocumentMenuOffersWhatTheHighlightedKindAllows) {
    struct Case {
        const char* kind;
        std::vector<int> allowed;
    } cases[] = {
        {"Fa ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 17, 18, 19, 20, 22, 24}},
        {"Sn ", {1, 2, 3, 4, 11, 17, 18, 19, 20, 22, 24}},
        {"Pa ", {1, 2, 3, 4, 5, 11, 17, 18, 19, 20, 22, 24}},
        {"Pz ", {1, 2, 3, 4, 11, 12, 13, 14, 15, 17, 18, 19, 20, 22, 24}},
    };
    int odn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const uint32_t rec = doc({.odn = ++odn, .dokument = c.kind});
        // The menu follows the record on which NAGLOWEK stands, so it is enough to move the cursor
        // there.
        area("naglowek").go_to(rec);
        const std::vector<bool> t = documents::daj_tab_dost();
        std::vector<int> allowed;
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i]) allowed.push_back(static_cast<int>(i + 1));
        EXPECT_EQ(allowed, c.allowed);
    }
    // A correction the highlighted kind does not allow is refused once more when chosen.
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    EXPECT_FALSE(documents::mozna_nowy(6));  // on the "Pz " document
    EXPECT_NE(shot.text.find("Aktualny dokument nie może być poddany wybranej operacji !"),
              std::string::npos)
        << shot.text;
    // No key is queued for this call, as an allowed line is accepted without a window.
    EXPECT_TRUE(documents::mozna_nowy(12));
    // With no highlighted document only the fixed lines, after a message.
    area("naglowek").go_to(0);
    // The Esc is for the message that tells there is no highlighted document.
    keys().key(term::K_ESC);
    const std::vector<bool> t = documents::daj_tab_dost();
    EXPECT_TRUE(t[0] && t[23] && t[21]);
    EXPECT_FALSE(t[4] || t[11]);
}

TEST_F(RegisterBrowse, ColumnsSwitchOrdersAndKeepASelectionEach) {
    three();
    // A second "Pz " document, so that the selection keeps two rows and its result is not confused
    // with a search that stops on one.
    doc({.odn = 4, .dokument = "Pz ", .nr = "PZ 4", .skrot = "ADAM"});
    ScreenShot by_number, selected, back, refused;
    // Right goes to the next column and with it to the next order, Left comes back.
    keys().key(term::K_RIGHT).action(by_number.take()).key(term::K_LEFT);
    keys().key(term::K_F3).type("Pz").key(term::K_ENTER).action(selected.take());
    // Going away and back must bring up the same selection: it belongs to the order and is not
    // dropped on a change of column.
    keys().key(term::K_RIGHT).key(term::K_LEFT).action(back.take());
    // Ctrl+Y empties the entry field before the new text, so that "Xx" is not joined to the
    // earlier selection.
    keys().key(term::K_F3).key(term::K_CTRL_Y).type("Xx").key(term::K_ENTER).action(refused.take());
    keys().key(term::K_ESC).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_NE(by_number.text.find("Wg dokumentu, numeru i daty"), std::string::npos);
    EXPECT_EQ(selected.text.find("FV 1/2024"), std::string::npos) << selected.text;
    EXPECT_NE(selected.text.find("PZ 4"), std::string::npos);
    EXPECT_EQ(back.text.find("FV 1/2024"), std::string::npos) << back.text;
    EXPECT_NE(refused.text.find("Brak danych spełniających podany warunek selekcji !"),
              std::string::npos)
        << refused.text;
}

// A selection narrows the register's own list only. The routines run from it (the editors, the
// e-invoice file, the exemption reason, the JPK marks) find every document of the branch in
// every order: the sales editor's own number check sees a non-invoiced sale numbered 5 while
// the register shows only the invoices, so a new one gets number 6, not a second number 5.
TEST_F(RegisterBrowse, ASelectionHidesNoDocumentFromTheRoutinesRunFromTheRegister) {
    three();
    const uint32_t sn = doc({.odn = 5, .dokument = "Sn ", .nr = "5", .skrot = ""});
    // The number is stored right-aligned in six places, as numbers have to be if they are to sort
    // by value in a character key.
    change("naglowek", sn, {{"numer", Value(str(5, 6))}});
    std::vector<std::string> seen;
    // Looks for the non-invoiced sale as a routine started from the register would. A seek finds
    // nothing outside the scopes of its order, so "blind" means that the register's own narrowing
    // was still in force during the call.
    auto look = [this, &seen](const std::string& who) {
        db::WorkArea& n = area("naglowek");
        // The register goes on after the routine returns, so the selected area, the order and the
        // record are put back when the look is over.
        db::KeepArea keep(&n, db::KeepArea::kSelection | db::KeepArea::kOrderRecord);
        db::areas().select_area(n.number());
        n.set_order(1);
        // The key is the firm 0001, the branch 1 and the kind "Sn ". Order 1 is the one by kind;
        // order 4 below has the number next to the kind.
        const bool by_kind = n.seek(Value("00011Sn "));
        n.set_order(4);
        const bool by_number = n.seek(Value("00011Sn 5"));
        seen.push_back(who + (by_kind && by_number ? " sees" : " blind"));
    };
    double numbered = 0;
    driver = [&](int mode) {
        look("FAKTURA(" + std::to_string(mode) + ")");
        // Mode 2 is the new non-invoiced sale. The number check is run in this one, while the edit
        // in mode 3 just takes its look.
        if (mode == 2) {
            // The number check takes its input from these private variables and writes the result
            // into _nr_dowodu. They end with this block, so the number is read out before it
            // closes.
            memvar::PrivateScope vars;
            vars.declare("_dokument", Value("Sn "));
            vars.declare("_szablon", Value(""));
            vars.declare("_data_dok", Value(make_date(2024, 3, 10)));
            vars.declare("czy_magazyn", Value(false));
            vars.declare("_nr_dowodu", Value(5.0, 6, 0));
            vars.declare("text_dowodu", Value("5"));
            // The proposed number 5 is taken by the "Sn " document, so the check has to move on to
            // 6. If the selection hid that document, 5 would pass as free.
            sales::spr_n(false, Value(false), Value(), Value(true));
            numbered = memvar::num("_nr_dowodu");
        }
        // Nothing is saved, so the register returns to the invoice, the document on which the
        // following keys work.
        return false;
    };
    Seam<void(const std::string&)>::StandIn e_invoice(tax::ks_rap_worek,
                                                      [&look](const std::string&) { look("F8"); });
    Seam<void()>::StandIn reason(tax::daj_prz_zwol, [&look] { look("Ctrl+Z"); });
    Seam<bool()>::StandIn jpk(tax::jpk_dok, [&look] {
        look("Ctrl+T");
        return false;
    });
    ScreenShot selected;
    // By number (order 4), only the invoices; then a non-invoiced sale.
    keys().key(term::K_RIGHT).key(term::K_F3).type("Fa").key(term::K_ENTER);
    keys().key(term::K_INS).key(term::K_DOWN).key(term::K_ENTER);
    // The selection again (a new document lays the branch scopes), then the keys of the
    // routines that work on the highlighted invoice, and its edit.
    keys().key(term::K_F3).key(term::K_CTRL_Y).type("Fa").key(term::K_ENTER);
    keys().key(term::K_F8).key(term::K_CTRL_Z).key(term::K_CTRL_T).action(selected.take());
    keys().key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(run());
    // The list also fixes the sequence: the new sale, the three keys on the invoice, and last the
    // edit by Enter, in mode 3.
    EXPECT_EQ(seen, (std::vector<std::string>{"FAKTURA(2) sees", "F8 sees", "Ctrl+Z sees",
                                              "Ctrl+T sees", "FAKTURA(3) sees"}));
    EXPECT_EQ(numbered, 6);
    // The register itself still shows the selected documents only.
    EXPECT_NE(selected.text.find("FV 1/2024"), std::string::npos) << selected.text;
    EXPECT_EQ(selected.text.find("FV 3/2024"), std::string::npos) << selected.text;
    EXPECT_EQ(selected.text.find("Sn "), std::string::npos) << selected.text;
    no_scopes_left();
}

TEST_F(RegisterBrowse, TypingSeeksInTheCurrentOrder) {
    three();
    ScreenShot shot;
    // The search leads to document 3. Tab then enters the items window, where the picture is
    // taken, and the second Tab returns to the list so that Esc leaves the register.
    keys().type("Pz").key(term::K_TAB).action(shot.take()).key(term::K_TAB).key(term::K_ESC);
    EXPECT_TRUE(run());
    // The items window shows the document found.
    EXPECT_NE(shot.text.find("TOWAR-C"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Tab/Esc/Crl+W-Przełącz"), std::string::npos);
}

TEST_F(RegisterBrowse, RowColoursFollowTheKsefMarksAndTheClosedFlag) {
    const uint32_t rec = doc({.odn = 1});
    // The rows show which mark wins. An e-invoice number gives 5 even on a closed document marked
    // BFK; without the number BFK gives 7, still ahead of the closed flag, which alone gives 4.
    // With sp_kolory 0 the same marked document falls back to 1.
    struct Case {
        const char* nr_ksef;
        const char* znacz;
        int zam_fakt;
        int kolory;
        int expect;
    } cases[] = {
        {"1234", "BFK", 1, 1, 5}, {"", "BFK", 1, 1, 7}, {"", "DI", 0, 1, 6},
        {"", "OFF", 0, 1, 3},     {"", "", 1, 1, 4},    {"", "", 0, 1, 1},
        {"1234", "BFK", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nr_ksef) + "/" + c.znacz);
        // One record serves all cases, so the three fields are written each time and nothing stays
        // from the case before.
        change("naglowek", rec,
               {{"nr_ksef", Value(c.nr_ksef)},
                {"znacz_ksef", Value(c.znacz)},
                {"zam_fakt", Value(c.zam_fakt)}});
        memvar::assign("sp_kolory", Value(c.kolory));
        const Value v = documents::row_color();
        EXPECT_EQ(v.arr()[0].as_num(), c.expect);
        // The second number of the pair is 2 whatever the marks; they change the first.
        EXPECT_EQ(v.arr()[1].as_num(), 2);
    }
}

TEST_F(RegisterBrowse, ThePayerColumnFallsBackToTheHeadersShortName) {
    // The register opens the customer table for itself, but daj_platnika is called here without
    // the register, so the test has to open it.
    open("KONTRAHE");
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("     7")}, {"skrot", Value("PLATNIK")}});
    const uint32_t rec = doc({.odn = 1, .skrot = "ODBIORCA"});
    area("naglowek").go_to(rec);
    // The header has no payer yet, so the short name comes from the header itself.
    EXPECT_EQ(rtrim(documents::daj_platnika()), "ODBIORCA");
    // The payer's number has to match the customer's with its padding: both are six characters
    // wide, with the digit at the end.
    change("naglowek", rec, {{"platnik", Value("     7")}});
    EXPECT_EQ(rtrim(documents::daj_platnika()), "PLATNIK");
}

TEST_F(RegisterBrowse, CtrlNShowsTheDuplicateDate) {
    const uint32_t rec = doc({.odn = 1});
    ScreenShot never, printed;
    keys().key(term::K_CTRL_N).action(never.take()).key(term::K_ESC);
    // The Esc before closed the window; this one leaves the register.
    keys().key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_NE(never.text.find("Duplikatu nie drukowano!"), std::string::npos) << never.text;
    // The kind, the number and the date of the document, the number without its trailing
    // blanks, so that the date is seen.
    EXPECT_NE(never.text.find("Fa , FV 1/2024, 10.03.2024"), std::string::npos) << never.text;
    change("naglowek", rec, {{"data_dpl", Value(make_date(2024, 4, 1))}});
    // From here the routine is called directly, without the register around it, so a single Esc
    // for its window is enough.
    keys().action(printed.take()).key(term::K_ESC);
    EXPECT_TRUE(documents::pok_duplikat(Value("     1")));
    EXPECT_NE(printed.text.find("Data drukowania duplikatu: "), std::string::npos) << printed.text;
    // No document has this number, and the result says so. No key is queued for it.
    EXPECT_FALSE(documents::pok_duplikat(Value("    99")));
}

TEST_F(RegisterBrowse, TheTaxKeysRunTheirRoutinesAndAFailureIsTold) {
    three();
    int reasons = 0;
    Seam<void()>::StandIn zwol(tax::daj_prz_zwol, [&reasons] { ++reasons; });
    // The JPK marks' window fails as a part not built would.
    int marks = 0;
    // The return type is written out because the body has no return statement and would otherwise
    // be taken as void, which does not fit the seam.
    Seam<bool()>::StandIn jpk(tax::jpk_dok, [&marks]() -> bool {
        ++marks;
        not_built("JPK_DOK");
    });
    ScreenShot told;
    // Ctrl+Z runs to its end and Ctrl+T fails. Esc closes the message, and the register must still
    // be there to take the next Esc.
    keys().key(term::K_CTRL_Z).key(term::K_CTRL_T).action(told.take()).key(term::K_ESC);
    keys().key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_EQ(reasons, 1);
    EXPECT_EQ(marks, 1);
    // Said in Polish, the routine not named.
    EXPECT_NE(told.text.find("nie jest jeszcze dostępna"), std::string::npos) << told.text;
    // The name passed to not_built is for programmers; the operator is told just that the function
    // is not available.
    EXPECT_EQ(told.text.find("JPK_DOK"), std::string::npos) << told.text;
}

TEST_F(RegisterBrowse, PrintingAsksForCopiesAndEscPrintsNothing) {
    three();
    int printed = 0;
    Seam<void(int, int)>::StandIn druk(documents::register_batch_print,
                                       [&printed](int, int) { ++printed; });
    ScreenShot form;
    // The first Esc gives up the form with the copies, the second leaves the register.
    keys().key(term::K_CTRL_F6).action(form.take()).key(term::K_ESC).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_EQ(printed, 0);
    EXPECT_NE(form.text.find("Liczba egzemplarzy w formacie pierwszym"), std::string::npos)
        << form.text;
    EXPECT_NE(form.text.find("Liczba egzemplarzy w formacie drugim"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(RegisterBrowse, PrintingHandsTheOneDocumentToTheBatchPrint) {
    three();
    // The setting supplies the number of copies the form offers first, so a plain Enter there
    // keeps 2.
    memvar::declare_public("sp_kopii") = Value(2);
    tk::set_report_folder(dir);
    // The report folder is a setting that outlives the test, so the destructor resets it on any
    // way out, also when something throws.
    struct GiveBackReportFolder {
        ~GiveBackReportFolder() { tk::set_report_folder(""); }
    } give_back;
    struct Seen {
        // -1 stands for "not called": 0 would not do, as it is the number of copies expected for
        // the second form.
        int l1 = -1, l2 = -1;
        std::string odnosnik, tekst_3, tekst_1;
    } seen;
    // The document and the texts reach the batch print through private variables, not arguments.
    // They have to be copied during the call, since they are gone when run() returns.
    Seam<void(int, int)>::StandIn druk(documents::register_batch_print, [&seen](int l1, int l2) {
        seen.l1 = l1;
        seen.l2 = l2;
        seen.odnosnik = memvar::text("_odnosnik");
        seen.tekst_3 = memvar::text("tekst_3");
        seen.tekst_1 = memvar::text("tekst_1");
        // A line written to the print device, so that the file shows where the output was sent.
        tk::dev_linia(Value("WYDRUK " + seen.odnosnik));
    });
    // First form 2 copies (kept), second form changed to 0; the device is a file.
    keys().key(term::K_CTRL_F6).key(term::K_ENTER).type("0").key(term::K_ENTER);
    // After the copies comes the choice of the device: two Downs reach the file, and its name is
    // typed. The file is then made in the report folder set above.
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("wydr.txt");
    keys().key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_EQ(seen.l1, 2);
    EXPECT_EQ(seen.l2, 0);
    // The document's number comes padded to six places, so the printed line below has six blanks
    // between the word and the 1.
    EXPECT_EQ(seen.odnosnik, "     1");
    EXPECT_EQ(seen.tekst_3, " pojedynczy ");
    EXPECT_EQ(seen.tekst_1, "D");
    EXPECT_EQ(memvar::find("_odnosnik"), nullptr);  // the privates end with the print
    std::ifstream f(std::filesystem::path(dir) / "wydr.txt");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("WYDRUK      1"), std::string::npos) << text;
}

TEST_F(RegisterBrowse, APostedInvoiceIsEditedOnlyAfterYes) {
    const uint32_t rec = doc({.odn = 1, .dokument = "Fa "});
    // A value in lp is what makes the invoice count as posted.
    change("naglowek", rec, {{"lp", Value(12)}});
    ScreenShot question;
    // The second Enter takes the default answer, so pressing Enter twice by habit does not open a
    // posted document.
    keys().key(term::K_ENTER).action(question.take()).key(term::K_ENTER);  // default: No
    keys().key(term::K_ENTER).key('T').key(term::K_ESC);
    EXPECT_TRUE(run());
    // Two attempts, one call: the declined one never reached the editor.
    EXPECT_EQ(calls, (std::vector<std::string>{"FAKTURA(3)"}));
    EXPECT_NE(question.text.find("Czy dopuścić do jego edycji ?"), std::string::npos)
        << question.text;
    EXPECT_NE(question.text.find("jest zaksięgowany !"), std::string::npos);
}

// A posted invoice whose e-invoice file waits in the outside sender's folder: declined at the
// posted invoice's question, nothing is edited and the sender keeps the file and its row (no
// note of a deleted row); answered yes, the editor opens, and as it saves nothing the sender
// keeps them too (only the editor's save takes the file back).
TEST_F(RegisterBrowse, APostedInvoiceDeclinedStaysWithTheEInvoiceSender) {
    namespace fs = std::filesystem;
    const fs::path ksef = fs::path(db::przeds_path()) / "KSEF_XML";
    // The place where a file waits for the sender. The name must be the one written into the
    // header's plik_ksef below, as this is the link between document and file.
    const fs::path waiting = ksef / "EKSPORT" / "PRZETW" / "FV42.xml";
    fs::create_directories(waiting.parent_path());
    fs::create_directories(ksef / "EKSPORT" / "SYNCHR");
    // The sender's own table with one row for document 42, still without a number from the
    // e-invoice system.
    suite::create_table(ksef.string(), *suite::find_schema("DOKI_EXP"), [](db::WorkArea& w) {
        suite::append(w);
        suite::put(w, "odnosnik", Value(42.0, 6, 0));
        suite::put(w, "nr_ksef", Value(""));
    });
    // Counts the rows that are not marked as deleted, since a deleted row stays in the table until
    // it is packed. The table is opened for the count and closed again, so that it is not left
    // open when the register runs the second time.
    auto rows_left = [&] {
        EXPECT_TRUE(db::_open_local(ksef.string(), "DOKI_EXP.dbf", "DOKI_EXP", "S"));
        db::WorkArea& q = area("doki_exp");
        int rows = 0;
        for (q.go_top(); !q.eof(); q.skip(1))
            if (!q.table().deleted()) ++rows;
        db::_close_local("DOKI_EXP");
        return rows;
    };
    const uint32_t rec = doc({.odn = 42, .dokument = "Fa "});
    change("naglowek", rec, {{"lp", Value(12)}, {"plik_ksef", Value("FV42.xml")}});
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the register starts.
    std::ofstream(waiting) << "<Faktura/>";
    // Enter edits; the posted invoice's question answered by its default (No).
    keys().key(term::K_ENTER).key(term::K_ENTER).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(fs::exists(waiting));
    // This file would be the note for the sender that a row was deleted.
    EXPECT_FALSE(fs::exists(ksef / "INFO_DEL.exp"));
    EXPECT_EQ(rows_left(), 1);
    // Yes: the editor opened and left without saving.
    keys().key(term::K_ENTER).key('T').key(term::K_ESC);
    EXPECT_TRUE(run());
    // The list has gathered calls since the start of the test, so the single entry belongs to the
    // second run.
    EXPECT_EQ(calls, (std::vector<std::string>{"FAKTURA(3)"}));
    EXPECT_TRUE(fs::exists(waiting));
    EXPECT_FALSE(fs::exists(ksef / "INFO_DEL.exp"));
    EXPECT_EQ(rows_left(), 1);
}

TEST_F(RegisterBrowse, AShortSalesDocumentIsNotPrintedHere) {
    doc({.odn = 1, .dokument = "Sn "});
    int printed = 0;
    Seam<void(int, int)>::StandIn druk(documents::register_batch_print,
                                       [&printed](int, int) { ++printed; });
    ScreenShot told;
    // The refusal comes at once in place of the form with the copies, so one Esc closes it and the
    // next leaves the register.
    keys().key(term::K_CTRL_F6).action(told.take()).key(term::K_ESC).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_EQ(printed, 0);
    EXPECT_NE(told.text.find("Brak możliwości wydruku dokumentu w tej opcji !"), std::string::npos)
        << told.text;
}

}  // namespace

namespace {

TEST_F(RegisterBrowse, AClosedDocumentOpensOnceWithTheOneTimePermission) {
    const uint32_t rec = doc({.odn = 1, .dokument = "Fa "});
    change("naglowek", rec, {{"zam_fakt", Value(1)}});
    // The value gives the permission to open a closed document once.
    memvar::declare_public("a_b_c") = Value(2);
    ScreenShot refused;
    // The same document is tried twice: the first Enter uses up the permission and opens the
    // editor, the second meets the ordinary refusal.
    keys().key(term::K_ENTER).key(term::K_ENTER).action(refused.take()).key(term::K_ESC);
    keys().key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_EQ(calls, (std::vector<std::string>{"FAKTURA(3)"}));
    EXPECT_NE(refused.text.find("Dokument zamknięty. Brak możliwości edycji!"), std::string::npos)
        << refused.text;
}

TEST_F(RegisterBrowse, ADocumentSentToTheEInvoiceSystemIsNotEdited) {
    const uint32_t rec = doc({.odn = 1, .dokument = "Fa "});
    // A number from the e-invoice system is enough to stop the edit, though the document is
    // neither closed nor posted. The refusal quotes the number, which is what the last check looks
    // for.
    change("naglowek", rec, {{"nr_ksef", Value("1234567890-20240310-ABCDEF")}});
    ScreenShot refused;
    keys().key(term::K_ENTER).action(refused.take()).key(term::K_ESC).key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(refused.text.find("1234567890-20240310-ABCDEF"), std::string::npos) << refused.text;
}

TEST_F(RegisterBrowse, ASecondaryInternalDocumentPointsToItsPrimary) {
    struct Case {
        // The primary document is read from the description, which must be long enough: 40
        // characters are accepted as such a reference, 39 are reported as a wrong entry.
        std::string opis;
        const char* message;
    } cases[] = {
        {std::string(40, 'P'), "do edycji dokumentu pierwotnego:"},
        {std::string(39, 'P'), "Błędny zapis dotyczący dokumentu pierwotnego!"},
    };
    int odn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opis.size());
        const uint32_t rec = doc({.odn = ++odn, .dokument = "Ww "});
        change("naglowek", rec, {{"wtorny", Value(1)}, {"opis", Value::memo(c.opis)}});
        db::WorkArea& n = area("naglowek");
        db::areas().select_area(n.number());
        n.go_to(rec);
        ScreenShot shot;
        keys().action(shot.take()).key(term::K_ESC);
        std::string other;
        // -1 sets a secondary document apart from the kinds refused with 0. It is given in both
        // cases, and the message has been shown by the routine itself, so the caller has nothing
        // more to tell.
        EXPECT_EQ(documents::sposobedycji(other), -1);
        EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
    }
}

TEST_F(RegisterBrowse, WithoutTheCustomerTableTheRegisterDoesNotAppear) {
    doc({.odn = 1});
    // The paths are gathered first and renamed afterwards, because changing a directory while it
    // is being walked leaves it open what the iterator will still see.
    std::vector<std::filesystem::path> tables;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (upper_ascii(e.path().filename().string()) == "KONTRAHE.DBF") tables.push_back(e.path());
    // If no table were found nothing would be taken away, and the checks below would be about the
    // wrong situation.
    ASSERT_FALSE(tables.empty());
    for (const auto& t : tables) std::filesystem::rename(t, t.string() + ".gone");
    // The screen before the call, to be compared afterwards: a register that cannot open its
    // tables must leave no window or heading behind.
    const std::string before = term::screen_text();
    EXPECT_FALSE(run());
    EXPECT_EQ(term::screen_text(), before);
    no_scopes_left();
}

}  // namespace

namespace {

TEST_F(RegisterBrowse, AtHigherQuestionLevelsEscAsksAndTheLegendFollowsTheColourSetting) {
    three();
    // At level 1 Esc leaves at once, as in the other tests; at level 2 it asks first.
    memvar::assign("p_query", Value(2));
    memvar::assign("sp_kolory", Value(0));
    ScreenShot asked;
    // With the colours off Ctrl+K has no legend to show and must not take the Esc that follows.
    // That Esc brings up the question, and T stays in the register.
    keys().key(term::K_CTRL_K).key(term::K_ESC).action(asked.take()).key('T');
    // The second Esc asks again and N ends the register.
    keys().key(term::K_ESC).key('N');
    EXPECT_TRUE(run());
    EXPECT_NE(asked.text.find("Czy kontynuować przegląd ?"), std::string::npos) << asked.text;
    EXPECT_EQ(asked.text.find("Ctrl+K-Opis kolorów"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(RegisterBrowse, CtrlF3FindsADocumentByItsNumber) {
    three();
    ScreenShot shot;
    // Down and Enter take the second entry of the search menu. The number is typed without its "FV
    // " prefix and still has to find document 3.
    keys().key(term::K_CTRL_F3).key(term::K_DOWN).key(term::K_ENTER).type("3/2024");
    // Tab goes to the items window, where TOWAR-C shows that the highlight did move to document 3,
    // and the second Tab returns.
    keys().key(term::K_ENTER).key(term::K_TAB).action(shot.take()).key(term::K_TAB);
    keys().key(term::K_ESC);
    EXPECT_TRUE(run());
    EXPECT_NE(shot.text.find("TOWAR-C"), std::string::npos) << shot.text;
}

}  // namespace

namespace {

TEST_F(RegisterBrowse, AnErrorInsideTheRegisterLeavesNoScopeBehind) {
    three();
    // An ordinary runtime error, unlike the failure of a part not built, is not turned into a
    // message but passes out of the register.
    Seam<void()>::StandIn zwol(tax::daj_prz_zwol, [] { throw std::runtime_error("broken"); });
    keys().key(term::K_CTRL_Z);
    // The exception ends run() in the middle of the key handling, so scopes and tables must be
    // given back while the stack unwinds; cleaning up after the key loop would not be reached.
    EXPECT_THROW(run(), std::runtime_error);
    no_scopes_left();
    EXPECT_EQ(db::areas().find("kontrahe"), nullptr);
}

}  // namespace
