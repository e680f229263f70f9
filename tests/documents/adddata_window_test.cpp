#include <unistd.h>

#include <fstream>
#include <functional>
#include <vector>

#include "documents/adddata_window.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "posting_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

// The window runs in a working folder of its own, where the print format's text file lies.
class AddInfo : public PostingTest {
  protected:
    void SetUp() override {
        PostingTest::SetUp();
        char buf[4096];
        old_cwd = ::getcwd(buf, sizeof buf) ? buf : "";
        work = dir + "/work";
        stdfs::create_directories(work);
        ASSERT_EQ(::chdir(work.c_str()), 0);
        open("POZ_FAKT");
        area("poz_fakt").set_order(1);
        add("poz_fakt", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"rodz_fa", Value("A")},
                         {"nazwa_fa", Value("Faktura VAT")},
                         {"plik", Value("FA1")}});
        format("#50 ... #51 ... #53");
        // The editor's variables of an existing sales document.
        set("_rodzaj_fa", Value("A"));
        set("sp_format", Value(false));
        set("sp_form_2", Value(false));
        set("_DefRows", Value(25));
        set("fx_ilosc", Value(0));
        set("czy_edycja", Value(true));
        set("_dokument", Value("Fa "));
        set("_kontrahent", Value("000001"));
        set("_data_dok", Value(make_date(2024, 3, 15)));
        set("_data_dost", Value(Date{}));
        set("_data_plat", Value(make_date(2024, 3, 29)));
        set("_forma_plat", Value(padr("GOTOWKA", 30)));
        set("_uwagi", Value(padr("stare", 40)));
    }
    void TearDown() override {
        if (!old_cwd.empty()) (void)::chdir(old_cwd.c_str());
        PostingTest::TearDown();
    }
    void format(const std::string& text) { std::ofstream(work + "/FA1.txt") << text; }
    std::string var(const char* n) { return memvar::get(n).as_str(); }
    std::string old_cwd, work;
};

TEST_F(AddInfo, AcceptedWithCtrlWKeepsTheEditedFields) {
    ScreenShot shot;
    keys().action(shot.take()).type("PRZELEW").key(term::K_ENTER).key(term::K_DOWN);
    keys().type("nowe uwagi").key(term::K_ENTER).action(shot.take());
    keys().key(term::K_CTRL_W);  // the data window
    keys().key(term::K_CTRL_W);  // the continued page
    documents::add_info();
    EXPECT_NE(shot.text.find("Informacje dodatkowe"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Dane dodatkowe"), std::string::npos);
    EXPECT_NE(shot.text.find("Forma płatności:"), std::string::npos);
    EXPECT_NE(shot.text.find("Faktura VAT"), std::string::npos);
    EXPECT_EQ(rtrim(var("_forma_plat")), "PRZELEW");
    EXPECT_EQ(rtrim(var("_uwagi")), "nowe uwagi");
    EXPECT_EQ(memvar::get("_data_plat").date(), make_date(2024, 3, 29));
    EXPECT_EQ(memvar::get("_rola_plat").num(), 0);
    EXPECT_EQ(memvar::get("_bank").num(), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

// A document that carries the branch's third account (slot 3), edited with a format that shows
// no bank account: the window offers no bank row, and accepting it keeps the document's
// account, which its e-invoice names; only a bank row the operator sees changes it.
TEST_F(AddInfo, AcceptedWithoutABankRowKeepsTheDocumentsAccount) {
    set("_bank", Value(3));
    keys().key(term::K_CTRL_W);  // the data window
    keys().key(term::K_CTRL_W);  // the continued page
    documents::add_info();
    EXPECT_EQ(memvar::get("_bank").num(), 3);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(AddInfo, EscRestoresTheSnapshotAndTheContinuedPageStillOpens) {
    set("_bank", Value(3));
    ScreenShot page;
    keys().type("PRZELEW").key(term::K_ENTER).type("nowe uwagi").key(term::K_ESC);
    keys().action(page.take()).key(term::K_CTRL_W);
    documents::add_info();
    EXPECT_EQ(rtrim(var("_forma_plat")), "GOTOWKA");
    EXPECT_EQ(rtrim(var("_uwagi")), "stare");
    EXPECT_EQ(memvar::get("_bank").num(), 3);
    EXPECT_EQ(memvar::get("_data_plat").date(), make_date(2024, 3, 29));
    EXPECT_NE(page.text.find("Dane dodatkowe (cd.)"), std::string::npos) << page.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// PgUp on the first row of the data window goes back to the print formats with the edits
// kept; the next pass offers the fields of the format chosen then, and only those.
TEST_F(AddInfo, PgUpOnTheFirstRowGoesBackToTheFormatsAndKeepsTheEdits) {
    add("poz_fakt", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"rodz_fa", Value("B")},
                     {"nazwa_fa", Value("Rachunek")},
                     {"plik", Value("FB1")}});
    format("#50 ... #51 ... #53 ... #4c");
    std::ofstream(work + "/FB1.txt") << "#50 ... #51 ... #53";
    set("sp_format", Value(true));
    ScreenShot first, second;
    keys().key(term::K_ENTER);  // format A
    keys().action(first.take()).type("PRZELEW").key(term::K_PGUP);
    keys().key(term::K_DOWN).key(term::K_ENTER);  // format B
    keys().action(second.take()).key(term::K_CTRL_W);
    keys().key(term::K_CTRL_W);  // the continued page
    documents::add_info();
    EXPECT_EQ(var("_rodzaj_fa"), "B");
    EXPECT_EQ(rtrim(var("_forma_plat")), "PRZELEW");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(first.text.find("Mechanizm podzielonej płatności:"), std::string::npos) << first.text;
    // Format B has no place for split payment: its row is gone, not drawn over the frame.
    EXPECT_NE(second.text.find("Forma płatności:"), std::string::npos) << second.text;
    EXPECT_EQ(second.text.find("Mechanizm podzielonej"), std::string::npos) << second.text;
}

TEST_F(AddInfo, NoFormatFileNoDataWindowAndNewDocumentGetsItsPaymentDateProposed) {
    stdfs::remove(work + "/FA1.txt");
    set("czy_edycja", Value(false));
    set("sp_term_pl", Value(1));
    set("sp_data", Value(14));
    documents::add_info();  // the format window only: no key is asked for
    EXPECT_EQ(memvar::get("_data_plat").date(), make_date(2024, 3, 29));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(AddInfo, SplitPaymentMarkFollowsTheFlagBefore2022) {
    format("#4c");
    set("_data_dok", Value(make_date(2021, 12, 31)));
    set("_oz_sw_mpp", Value("GTU|"));
    set("global_wart", Value(14000.0));
    set("global_podat", Value(1000.01));
    keys().key(term::K_CTRL_W).key(term::K_CTRL_W);
    documents::add_info();
    EXPECT_TRUE(memvar::get("_podz_plat").log());  // proposed above 15000
    EXPECT_EQ(var("_oz_sw_mpp"), "GTU|MPP|");
    set("bylo_f10", Value(true));
    keys().key(term::K_CTRL_W).key(term::K_CTRL_W);
    documents::add_info();
    EXPECT_EQ(var("_oz_sw_mpp"), "GTU|MPP|");  // once
    set("_podz_plat", Value(false));
    keys().key(term::K_CTRL_W).key(term::K_CTRL_W);
    documents::add_info();
    EXPECT_EQ(var("_oz_sw_mpp"), "GTU|");
}

TEST_F(AddInfo, ContinuedPageStatusString) {
    struct Case {
        bool sprz, data_sp, zalicz;
        double faktura;
        const char* op;
        const char* want;
    } cases[] = {
        {true, true, false, 3, "", "    "},
        {true, false, false, 11, "", " 1  "},
        {true, true, true, 3, "", "1   "},
        {false, false, false, 0, "5b", " 1  "},
    };
    for (const Case& c : cases) {
        set("f_zalicz", Value(c.zalicz));
        set("_faktura", Value(c.faktura));
        set("operacja", Value(c.op));
        Value s = Value(make_date(2024, 1, 2)), z, p, st(std::string("1111"));
        st = Value(std::string(c.zalicz ? "" : "  11"));
        keys().key(term::K_ESC);
        ASSERT_TRUE(documents::dane_dod2(s, z, p, st, c.sprz, c.data_sp));
        EXPECT_EQ(st.str().substr(0, 2), std::string(c.want).substr(0, 2)) << c.faktura << c.op;
        EXPECT_EQ(s.date(), make_date(2024, 1, 2));
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// Enter on the last field of the continued page accepts it with what was typed, for each
// layout of its dates.
TEST_F(AddInfo, EnterOnTheLastFieldOfTheContinuedPageAcceptsIt) {
    set("sp_cspgray", Value(false));
    set("f_zalicz", Value(false));
    set("operacja", Value(""));
    struct Case {
        double faktura;
        std::vector<const char*> typed;  // one date per field, in order
    } cases[] = {
        {3, {"02032024", "16032024"}},
        {11, {"02032024", "16032024", "20032024"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faktura);
        set("_faktura", Value(c.faktura));
        Value s, z, p, st(std::string("    "));
        ScreenShot shot;
        for (size_t i = 0; i < c.typed.size(); ++i) {
            if (i + 1 == c.typed.size()) keys().action(shot.take());
            keys().type(c.typed[i]).key(term::K_ENTER);
        }
        ASSERT_NO_THROW(ASSERT_TRUE(documents::dane_dod2(s, z, p, st, true, true)));
        EXPECT_NE(shot.text.find("Dane dodatkowe (cd.)"), std::string::npos) << shot.text;
        EXPECT_EQ(s.date(), make_date(2024, 3, 2));
        EXPECT_EQ(z.date(), make_date(2024, 3, 16));
        if (c.typed.size() == 3) {
            EXPECT_EQ(p.date(), make_date(2024, 3, 20));
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// Leaving the sale date or the advance date proposes the tax-obligation date again; the
// proposal is what the row shows and what the accepted window keeps.
TEST_F(AddInfo, ProposedObligationDateReachesItsRowAndStays) {
    set("sp_cspgray", Value(false));
    set("_data_obow", Value(make_date(2024, 3, 1)));
    set("_data_wpl", Value(make_date(2024, 3, 10)));
    set("_data_wst", Value(make_date(2024, 3, 15)));
    struct Case {
        const char* codes;
        int rows_before;  // rows to pass before the date whose check proposes
    } cases[] = {{"#67", 0}, {"#68", 0}, {"#67 #68", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        format(c.codes);
        set("_data_obow", Value(make_date(2024, 3, 1)));
        ScreenShot shot;
        for (int i = 0; i < c.rows_before; ++i) keys().key(term::K_ENTER);
        keys().type("12032024").key(term::K_ENTER).action(shot.take());
        keys().key(term::K_CTRL_W);  // the data window
        keys().key(term::K_CTRL_W);  // the continued page
        documents::add_info();
        // No delivery date: the document date comes first among the rule's dates.
        EXPECT_EQ(memvar::get("_data_obow").date(), make_date(2024, 3, 15));
        EXPECT_NE(shot.text.find("podatkowego: " + dtoc(make_date(2024, 3, 15))), std::string::npos)
            << shot.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A warehouse document: the VAT settlement date is shown only; leaving the receipt date
// proposes it again, and the row shows the proposal.
TEST_F(AddInfo, SettlementDateOfAWarehouseDocumentFollowsTheReceiptDate) {
    format("#67");
    set("_data_obow", Value(make_date(2024, 3, 1)));
    set("_data_wpl", Value(make_date(2024, 3, 10)));
    ScreenShot shot;
    keys().type("20032024").key(term::K_ENTER).action(shot.take());
    keys().key(term::K_CTRL_W).key(term::K_CTRL_W);
    documents::add_info(Value(false), Value("4"), Value(0), Value(""));
    EXPECT_EQ(memvar::get("_data_obow").date(), make_date(2024, 3, 20));
    EXPECT_NE(shot.text.find("VAT: " + dtoc(make_date(2024, 3, 20))), std::string::npos)
        << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// The rows the window hands to the list editor, as it hands them.
struct RowsSeen {
    std::vector<Value> rows;
    Seam<int(const Value&)>::StandIn stand_in{documents::add_info_rows, [this](const Value& opcje) {
                                                  for (const Value& r : opcje.arr())
                                                      rows.push_back(r);
                                                  return documents::add_info_rows.real(opcje);
                                              }};
    const Value* row(const std::string& name) const {
        for (const Value& r : rows)
            if (r.at(1).as_str() == name) return &r;
        return nullptr;
    }
};

// User-defined fields: the picture by type and width, as the operator's definition gives it.
TEST_F(AddInfo, UserDefinedFieldPictures) {
    struct Case {
        double type, width, decimals;
        const char* label;
        Value value;
        const char* picture;  // "" none
    } cases[] = {
        {2, 5, 0, "Kolor", Value("abc  "), "@S61XXXXX"},
        {1, 10, 2, "Waga", Value(0.0), "9999999.99"},
        {1, 8, 0, "Sztuk", Value(0.0), "99999999"},
        {3, 8, 0, "Termin", Value(make_date(2024, 3, 1)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        format("#70");
        set("fx_ilosc", Value(1));
        set("fx_hash1", Value(70));
        set("fx_n1", Value(padr(c.label, 20)));
        set("fx_t1", Value(c.type));
        set("fx_s1", Value(c.width));
        set("fx_u1", Value(c.decimals));
        set("w_fx1", c.value);
        RowsSeen seen;
        keys().key(term::K_CTRL_W).key(term::K_CTRL_W);
        documents::add_info();
        const Value* r = seen.row("w_fx1");
        ASSERT_NE(r, nullptr);
        if (*c.picture) {
            EXPECT_EQ(r->at(8).as_str(), c.picture);
        } else
            EXPECT_TRUE(r->at(8).is_nil());
        EXPECT_EQ(r->at(2).as_str(), std::string(c.label) + ":");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A user-defined text field wider than the window (90 characters) is shown over 68 places and
// scrolls: accepting the window, with the field passed over or edited at its start, keeps
// every character of the stored value.
TEST_F(AddInfo, AWideUserDefinedFieldKeepsItsWholeValue) {
    std::string stored;
    for (int i = 0; i < 90; ++i) stored += static_cast<char>('A' + i % 26);
    format("#70");
    set("fx_ilosc", Value(1));
    set("fx_hash1", Value(70));
    set("fx_n1", Value(padr("Opis", 20)));
    set("fx_t1", Value(2));
    set("fx_s1", Value(90));
    set("fx_u1", Value(0));
    struct Case {
        const char* name;
        std::function<void()> keys;
        std::string want;
    } cases[] = {
        {"passed over", [this] { keys().key(term::K_CTRL_W); }, stored},
        {"first letter typed over",
         [this] { keys().key(term::K_DOWN).key(term::K_DOWN).type("z").key(term::K_ENTER); },
         "z" + stored.substr(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("fx_s1", Value(90));
        set("w_fx1", Value(stored));
        c.keys();                    // the data window
        keys().key(term::K_CTRL_W);  // the continued page
        documents::add_info();
        EXPECT_EQ(memvar::get("w_fx1").str(), c.want);
        EXPECT_EQ(memvar::get("fx_s1").num(), 68);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A payment date before the document date is questioned, an emptied one too (an empty date
// lies before every date); No shows the rows again, Yes keeps the dates.
TEST_F(AddInfo, EarlyOrEmptyPaymentDateIsQuestioned) {
    format("#51 #67");
    set("sp_cspgray", Value(false));
    struct Case {
        std::function<void()> edit;  // the payment date row's keys
        Date kept;
    } cases[] = {
        {[this] { keys().type("14032024"); }, make_date(2024, 3, 14)},
        {[this] { keys().key(term::K_CTRL_Y); }, Date{}},
    };
    for (const Case& c : cases) {
        ScreenShot question;
        c.edit();
        keys().key(term::K_CTRL_W).action(question.take()).key('N');  // asked; No: rows again
        keys().key(term::K_CTRL_W).key('T');                          // asked again; Yes
        keys().key(term::K_CTRL_W);                                   // the continued page
        documents::add_info();
        EXPECT_NE(question.text.find("Chcesz wprowadzić te daty w taki sposób?"), std::string::npos)
            << question.text;
        EXPECT_EQ(memvar::get("_data_plat").date(), c.kept);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A format file named with a folder or a drive is not read, and the operator is told why.
TEST_F(AddInfo, FormatFileNameWithAPathIsRefusedWithAMessage) {
    stdfs::create_directories(work + "/sub");
    std::ofstream(work + "/sub/FA1.txt") << "#50";
    for (const char* name : {"sub/FA1", "sub\\FA1", "C:FA1", "..FA1"}) {
        SCOPED_TRACE(name);
        db::WorkArea& pf = area("poz_fakt");
        pf.go_to(1);
        {
            db::AreaGuard g(pf.number());
            ASSERT_TRUE(db::_rec_lock());
            pf.put(pf.field_index("plik"), Value(name));
            db::_db_unlock(0);
        }
        RowsSeen seen;
        ScreenShot message;
        keys().action(message.take()).key(term::K_ENTER);
        documents::add_info();
        EXPECT_NE(message.text.find("Nie odczytano pliku formatu wydruku"), std::string::npos)
            << message.text;
        EXPECT_TRUE(seen.rows.empty());  // no data window
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace

namespace {

// A purchase with the dates tied to the special-invoice flag: the cursor moves over the two
// flags only while the document is not special; setting the flag makes the payment date and,
// unless the sale date is only shown, the sale date editable; a document special on opening has
// them editable at once. Enter on the last field accepts the page.
TEST_F(AddInfo, ContinuedPageOfAPurchaseWithDatesTiedToTheSpecialFlag) {
    set("sp_dodspec", Value(true));
    set("operacja", Value("4"));
    const Date d0 = make_date(2024, 1, 2), z0 = make_date(2024, 1, 9);
    struct Case {
        const char* name;
        const char* stat;  // on opening
        bool gray;
        std::vector<int> keys_before;  // before the typed dates
        std::vector<const char*> typed;
        Date sale, payment;
        const char* written;
    } cases[] = {
        // Not special: Enter on the special flag, Enter on the MP flag (the last field).
        {"not special", "    ", false, {term::K_ENTER, term::K_ENTER}, {}, d0, z0, "    "},
        // Set special, then the MP flag, the sale date and the payment date.
        {"set special", "    ", false, {term::K_SPACE, term::K_ENTER, term::K_ENTER},
         {"03032024", "04032024"}, make_date(2024, 3, 3), make_date(2024, 3, 4), "   1"},
        // Set special with the sale date only shown: the payment date follows the MP flag.
        {"set special, sale date shown only", "    ", true,
         {term::K_SPACE, term::K_ENTER, term::K_ENTER}, {"04032024"}, d0,
         make_date(2024, 3, 4), "   1"},
        // Special on opening: the dates at once, after both flags.
        {"special on opening", "  11", false, {term::K_ENTER, term::K_ENTER},
         {"03032024", "04032024"}, make_date(2024, 3, 3), make_date(2024, 3, 4), "  11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("sp_cspgray", Value(c.gray));
        Value s(d0), z(z0), p(Date{}), st(std::string(c.stat));
        for (int k : c.keys_before) keys().key(k);
        for (const char* t : c.typed) keys().type(t).key(term::K_ENTER);
        ASSERT_NO_THROW(ASSERT_TRUE(documents::dane_dod2(s, z, p, st, false, false)));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(s.date(), c.sale);
        EXPECT_EQ(z.date(), c.payment);
        EXPECT_EQ(st.str(), c.written);
    }
}

// A purchase correction of the warehouse editor is written as a correction, a purchase is not;
// the flags the page does not offer come back as they were, a character other than "1" as a
// blank; a sales invoice's advance flag is the editor's.
TEST_F(AddInfo, ContinuedPageRewritesTheWholeStatus) {
    set("sp_dodspec", Value(false));
    set("sp_cspgray", Value(false));
    struct Case {
        bool sprz, data_sp;
        const char* op;
        double faktura;
        bool zalicz;
        const char* stat;
        const char* written;
    } cases[] = {
        {false, false, "5b", 0, false, "1x1 ", "111 "},
        {false, false, "4", 0, false, " 1 1", "   1"},
        {true, false, "", 3, true, "1 1x", "1 1 "},   // the sale date not offered: kept
        {true, true, "", 3, true, "  1 ", "1 1 "},    // offered: the editor's advance flag
        {true, true, "", 12, false, "11 1", " 1 1"},  // a correction, not an advance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + "/" + std::to_string(c.faktura) + "/" + c.stat);
        set("operacja", Value(c.op));
        set("_faktura", Value(c.faktura));
        set("f_zalicz", Value(c.zalicz));
        Value s, z, p, st(std::string(c.stat));
        keys().key(term::K_ESC);
        ASSERT_TRUE(documents::dane_dod2(s, z, p, st, c.sprz, c.data_sp));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(st.str(), c.written);
    }
}

}  // namespace
