// The exemption reason of a stored document: set from the document register (DAJ_PRZ_ZWOL)
// and printed (HASH_PRZ_ZWOL).
#include "platform/text/polish.h"
#include "tests/tax/exemption/exemption_fixture.h"

namespace {

using namespace zwol_testing;

// Checks how a document's exemption reason is set by daj_prz_zwol and printed by hash_prz_zwol.
// SetUp registers document kinds and reasons, document() stores items and a header that stays
// current, and the routine under test then works on that header. Keys and screen shots are queued
// before the call that uses them. header_reason() reads back what the header holds afterwards.
// Reasons are six characters wide, and this constant is the blank one.
const std::string kBlank = "      ";

class ZwolDocument : public ZwolTest {
  protected:
    void SetUp() override {
        ZwolTest::SetUp();
        ASSERT_TRUE(db::_test_open("DOKUMENT"));
        // XA, with magazyn 1, is the kind whose documents take a reason; 6, 0 and 7 are refused.
        // XC is left out on purpose, for the case of a kind that is not registered.
        kind("XA", "1");
        kind("XB", "6");
        kind("XD", "0");
        kind("XE", "7");
        // Reasons 1 and 2 have a statutory basis, which hash_prz_zwol prints. Reason 3 has 0 and a
        // directive provision instead, which prints as nothing.
        reasons({{kBlank}, {"     1", 1}, {"     2", 2}, {"     3", 0, "art. 132 ust. 1 lit. i"}});
    }
    void kind(const char* symbol, const char* magazyn) {
        append("dokument", [&](db::WorkArea& w) {
            db::put_field(w, "przeds", Value("0001"));
            db::put_field(w, "zaklad", Value("1"));
            db::put_field(w, "dokument", Value(symbol));
            db::put_field(w, "oper_kier", Value("1"));
            db::put_field(w, "magazyn", Value(magazyn));
        });
    }
    // A header with items numbered from `first` with the given VAT symbols; it stays current.
    void document(const char* kind, const std::string& reason, const std::vector<const char*>& vat,
                  int first = 1) {
        // A new reference for each call keeps the items of several documents in one test apart.
        const std::string ref = str(++documents, 6);
        int n = first;
        for (const char* s : vat)
            append("pozycje", [&](db::WorkArea& w) {
                db::put_field(w, "przeds", Value("0001"));
                db::put_field(w, "zaklad", Value("1"));
                db::put_field(w, "odnosnik", Value(ref));
                // n runs on from `first`, so a start of 2 gives a document that has no item
                // numbered one.
                db::put_field(w, "nr_poz", Value(str(n++, 5)));
                db::put_field(w, "vat_symbol", Value(s));
            });
        // The header's record number is kept, because header_reason() needs it to find the header
        // again.
        header_rec = append("naglowek", [&](db::WorkArea& w) {
            db::put_field(w, "przeds", Value("0001"));
            db::put_field(w, "zaklad", Value("1"));
            db::put_field(w, "odnosnik", Value(ref));
            db::put_field(w, "dokument", Value(kind));
            db::put_field(w, "nr_dowodu", Value("7/2024"));
            db::put_field(w, "data_dok", Value(make_date(2024, 3, 15)));
            db::put_field(w, "prz_zwol", Value(reason));
        });
    }
    std::string header_reason() {
        db::WorkArea& n = area("naglowek");
        // Goes back to the kept record instead of trusting the area's position, which the routine
        // under test may have changed.
        n.go_to(header_rec);
        return db::field_text(n, "prz_zwol");
    }
    uint32_t header_rec = 0;
    int documents = 0;
};

TEST_F(ZwolDocument, DocumentsThatTakeNoReasonAreToldWhy) {
    struct Case {
        const char* kind;
        std::vector<const char*> vat;
        const char* message;
    };
    // The first four cases have an item with symbol B, which counts as exempt, so only the kind
    // can be the cause of the refusal. The last has a good kind, but none of S, T and K is the ZW
    // rate.
    const Case cases[] = {
        {"XB", {"B"}, "Dla dokumentu XB nie ustawia się przyczyny zwolnienia."},
        {"XD", {"B"}, "Dla dokumentu XD nie ustawia się przyczyny zwolnienia."},
        {"XE", {"B"}, "Dla dokumentu XE nie ustawia się przyczyny zwolnienia."},
        {"XC", {"B"}, "Brak dokumentu XC w bazie dokumentów"},
        {"XA", {"S", "T", "K"}, "Brak pozycji ze stawką ZW na dokumencie!"},
    };
    for (const Case& c : cases) {
        document(c.kind, "     1", c.vat);
        app_testing::ScreenShot shot;
        // The shot is taken while the message is on the screen, and Enter then closes it.
        keys().action(shot.take()).key(K_ENTER);
        tax::daj_prz_zwol();
        EXPECT_NE(shot.text.find(c.message), std::string::npos) << c.kind << "\n" << shot.text;
        EXPECT_EQ(shot.text.find("Wybór przyczyny zwolnienia"), std::string::npos);
        // The document was stored with reason 1, and a refusal must leave it as it was.
        EXPECT_EQ(header_reason(), "     1");
    }
}

TEST_F(ZwolDocument, NoItemNumberedOneMeansNoWindowAndNoMessage) {
    // The item is exempt and the kind is XA, so the missing item number one is the only thing that
    // stops the choice.
    document("XA", "     1", {"B"}, 2);
    keys().key(K_ENTER).key(K_ENTER);
    tax::daj_prz_zwol();
    // Both keys are still waiting, which shows that neither a window nor a message read one.
    EXPECT_EQ(keys().pending(), 2u);
    EXPECT_EQ(header_reason(), "     1");
}

TEST_F(ZwolDocument, ChosenReasonIsWrittenIntoTheHeader) {
    struct Case {
        std::vector<int> keys;
        std::string written;
    };
    // The list runs blank, 1, 2, 3 and opens on 2: one step down reaches 3, and two steps up reach
    // the blank reason. Choosing the blank one clears the header's reason, while Esc keeps it.
    const Case cases[] = {
        {{K_DOWN, K_ENTER}, "     3"},  // starts on its reason 2
        {{K_ESC}, "     2"},            // left without a choice
        {{K_UP, K_UP, K_ENTER}, kBlank},
    };
    for (const Case& c : cases) {
        // One exempt item (B) among taxed ones is enough for the choice to be offered.
        document("XA", "     2", {"S", "B", "T"});
        const int before = db::areas().current_area();
        for (int k : c.keys) keys().key(k);
        tax::daj_prz_zwol();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(header_reason(), c.written);
        // The call opens the register of reasons for itself, so it must close it and select the
        // caller's area again.
        EXPECT_EQ(db::areas().current_area(), before);
        EXPECT_FALSE(db::_test_open("PRZ_ZWOL"));
    }
}

TEST_F(ZwolDocument, PrintTextIsTheStatutoryBasisOnly) {
    struct Case {
        std::string reason;
        std::string text;
    };
    // Reason 99 is not among those SetUp registers; an unknown reason gives an empty text, as the
    // blank one does.
    const Case cases[] = {
        {"     2", text::_p("Ze wzgle`du na szczego`l`owe przepisy (art. 82 ust. 3)")},
        {"     1", text::_p("Ze wzgle`du na zakres wykonywanych czynnos`ci (art. 43 ust. 1)")},
        {"     3", ""},  // a directive provision does not print
        {kBlank, ""},
        {"    99", ""},
    };
    for (const Case& c : cases) {
        document("XA", c.reason, {"B"});
        EXPECT_EQ(tax::hash_prz_zwol(), c.text) << c.reason;
        EXPECT_FALSE(db::_test_open("PRZ_ZWOL"));
    }
    // Open before: it stays open, on its record.
    ASSERT_TRUE(db::_open_set("PRZ_ZWOL", "S"));
    db::WorkArea& w = area("prz_zwol");
    w.go_top();
    // The table stands on its first record while the document below has reason 1, so a lookup that
    // moved it without going back would show in recno.
    const uint32_t rec = w.recno();
    document("XA", "     1", {"B"});
    EXPECT_FALSE(tax::hash_prz_zwol().empty());
    EXPECT_TRUE(db::_test_open("PRZ_ZWOL"));
    EXPECT_EQ(w.recno(), rec);
}

}  // namespace
