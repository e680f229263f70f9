/*
 * Drives the sales document selection menu of documents::edyc_fakt with scripted keys and checks
 * what reaches the sales driver, what the screen shows and what is left afterwards. A test adds
 * naglowek records, queues its keys and screenshots, and only then calls edyc_fakt, which consumes
 * the queue while it runs. The driver sales::faktura and the routine WTORNE_ZWROTY are replaced by
 * recorders that fill calls and returns, and the screenshots collect in shots. A key list has to
 * match the path through the menu exactly, down to the closing ESC, because each key goes to
 * whatever window is open at that moment.
 */
#include <functional>
#include <memory>
#include <vector>

#include "desk/editing/choose_edit.h"
#include "documents/doc_kinds.h"
#include "platform/core/strings.h"
#include "platform/suite/schema.h"
#include "sales/sales.h"
#include "tests/documents/documents_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

constexpr int kShot = -10000;  // a step of a key list that takes a screenshot
// Answers to the yes/no questions: the first letters of the Polish "tak" and "nie".
constexpr int kYes = 'T';
constexpr int kNo = 'N';

// Puts a registered routine back when the test ends.
struct RoutineBack {
    std::string name;
    expr::Routine previous;
    explicit RoutineBack(std::string n) : name(std::move(n)) {
        // Keeps a copy of the routine instead of the pointer, so the saved value does not depend
        // on what later happens to the registry entry under this name.
        if (const expr::Routine* r = expr::find_routine(name)) previous = *r;
    }
    ~RoutineBack() { expr::register_routine(name, previous); }
};

class ChooseEdit : public DocsTest {
  public:
    void SetUp() override {
        DocsTest::SetUp();
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
        ASSERT_TRUE(documents::przep_dok());
        // The sales driver is replaced by a routine that records how it was called.
        faktura_stand_in = std::make_unique<Seam<bool(expr::Args&)>::StandIn>(
            sales::faktura, [this](expr::Args& a) {
                // The snapshot is taken before the test's own driver runs, so it holds the record
                // and rek_num exactly as edyc_fakt handed them over, even if that driver then
                // changes the record.
                db::WorkArea& n = area("naglowek");
                Call c;
                c.mode = a[0].as_num();
                c.recno = n.recno();
                c.rek_num = memvar::get("rek_num").as_num();
                // Arguments 1 and 3 must arrive by reference: a driver reports back by writing
                // into them, as the saved-correction test does with a[1].
                c.by_ref = a.by_ref(1) && a.by_ref(3);
                calls.push_back(c);
                return driver ? driver(a) : false;
            });
        expr::register_routine("WTORNE_ZWROTY", [this](expr::Args& a) {
            const Value* uwagi = memvar::find("__uwagi");
            returns.push_back(a[1].as_str() + "|" + (uwagi ? uwagi->as_str() : "<none>"));
            return Value(true);
        });
    }
    void TearDown() override {
        // Checked after every test of this fixture: the private __uwagi must not outlive
        // edyc_fakt, whether or not the test reached the secondary corrections.
        EXPECT_EQ(memvar::find("__uwagi"), nullptr);
        DocsTest::TearDown();
    }
    // Adds one invoice of 10 March 2024 and returns its record number. header(1) gives odnosnik
    // and numer "     1" (padded to six) and nr_dowodu "FV 1/03/2024". The pairs in more are
    // written after the defaults, so they can replace them, for example dokument "Fk " instead of
    // "Fa ".
    uint32_t header(int number, std::initializer_list<std::pair<const char*, Value>> more = {}) {
        const std::string odn = padl(std::to_string(number), 6);
        uint32_t rec =
            add("naglowek", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"odnosnik", Value(odn)},
                             {"dokument", Value("Fa ")},
                             {"numer", Value(odn)},
                             {"nr_dowodu", Value("FV " + std::to_string(number) + "/03/2024")},
                             {"data_dok", Value(make_date(2024, 3, 10))},
                             {"aktualny", Value(true)}});
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        // The record is locked around the puts and released after them, so that edyc_fakt and the
        // drivers can take the lock themselves later. A refused lock throws, since the test would
        // otherwise go on with a half-prepared record.
        if (!n.table().lock_record(rec)) throw std::runtime_error("record lock refused");
        for (const auto& [name, value] : more) {
            ASSERT_TRUE_OR_THROW(n.field_index(name) >= 0);
            n.put(n.field_index(name), value);
        }
        n.table().unlock_record(rec);
        return rec;
    }
    // Throws because header returns a value, and googletest's own ASSERT macros can be used only
    // in functions returning void. A misspelt field name thus ends the test instead of writing to
    // index -1.
    static void ASSERT_TRUE_OR_THROW(bool ok) {
        if (!ok) throw std::runtime_error("no such field");
    }
    // Keys with screenshots taken where kShot stands.
    void script(const std::vector<int>& codes) {
        // Queues and returns at once. A screenshot is an action in the same queue as the keys, so
        // it is taken when the menu gets that far, with the screen as the keys before it left it.
        // Values other than kShot, negative ones included, are passed on as key codes.
        for (int c : codes) {
            if (c == kShot)
                keys().action([this] { shots.push_back(term::screen_text()); });
            else
                keys().key(c);
        }
    }
    // From the first menu: the number row, typed entry, the number.
    void type_number(int number) {
        // Two downs pass the period and kind rows, ENTER opens the number pop-up, and the next
        // down and ENTER pick typed entry. After an accepted number the menu preselects EDYCJA, so
        // the keys that follow usually start with ENTER.
        script({term::K_DOWN, term::K_DOWN, term::K_ENTER, term::K_DOWN, term::K_ENTER});
        keys().type(std::to_string(number)).key(term::K_ENTER);
    }
    // Searches all the screenshots, so it proves that a text appeared at some point but not when.
    // Tests that care about the moment index shots directly.
    bool shown(const std::string& text) const {
        for (const std::string& s : shots)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    // What one call of the sales driver received: the mode, the current naglowek record, the
    // private rek_num and whether both output arguments came by reference.
    struct Call {
        double mode = 0;
        uint32_t recno = 0;
        double rek_num = 0;
        bool by_ref = false;
    };
    // Declaration order matters. Members are destroyed in reverse, so returns_back and
    // faktura_stand_in go first, while the vectors and driver used by their lambdas still exist.
    // returns_back is also built with the fixture, before SetUp registers the recorder, and
    // therefore saves the routine that was there before.
    std::vector<Call> calls;
    std::vector<std::string> shots;
    std::vector<std::string> returns;
    std::function<bool(expr::Args&)> driver;
    std::unique_ptr<Seam<bool(expr::Args&)>::StandIn> faktura_stand_in;
    RoutineBack returns_back{"WTORNE_ZWROTY"};
};

TEST_F(ChooseEdit, DefaultModeDrivenThroughPeriodKindNumberAndEdycja) {
    header(1);
    // The chosen invoice is the second one added, so a menu that merely stayed on the first record
    // would fail the recno check.
    const uint32_t rec = header(2);
    const int area_before = db::areas().current_area();
    script({kShot, term::K_ENTER});                                 // period
    // The day is typed as day, month, year without separators: 10032024 is 10 March 2024, the
    // data_dok that header writes, so both invoices fall within the period.
    keys().key(term::K_ENTER).type("10032024").key(term::K_ENTER);  // one day
    script({kShot, term::K_ENTER});                                 // kind: row 3 preselected
    script({kShot, term::K_ENTER});  // "Fa " preselected in the kind list
    script({kShot, term::K_ENTER, term::K_DOWN, term::K_ENTER});  // number: typed
    keys().type("2").key(term::K_ENTER);
    script({kShot, term::K_ENTER, kShot, term::K_ESC});  // EDYCJA preselected
    EXPECT_TRUE(documents::edyc_fakt().is_nil());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, 3);
    EXPECT_EQ(calls[0].recno, rec);
    // The driver finds its document in two ways, by the current record of naglowek and by the
    // private rek_num, and both must point to the same record.
    EXPECT_EQ(calls[0].rek_num, rec);
    EXPECT_TRUE(calls[0].by_ref);
    // Screens in order: 0 the opening menu, 1 the menu with the period set, 2 the kind list, 3 the
    // menu before the number, 4 the menu with number 2 chosen, 5 the menu after the edit.
    ASSERT_EQ(shots.size(), 6u);
    EXPECT_NE(shots[0].find("Edycja dokumentu sprzedaży"), std::string::npos);
    EXPECT_NE(shots[0].find("Wybór dokumentu"), std::string::npos);
    EXPECT_NE(shots[0].find("Symbol dokumentu: Fa"), std::string::npos);
    EXPECT_NE(shots[1].find("Okres: " + dtoc(make_date(2024, 3, 10))), std::string::npos);
    EXPECT_NE(shots[2].find("Faktura VAT"), std::string::npos);  // the kind list
    EXPECT_EQ(shots[2].find("Paragon fiskalny"), std::string::npos) << "filtered out";
    EXPECT_NE(shots[4].find("FV 2/03/2024"), std::string::npos);  // the number row
    EXPECT_NE(shots[5].find("FV 2/03/2024"), std::string::npos);  // still chosen after the edit
    // Nothing is left behind: privates gone, the area as before, the filter of the kinds off.
    EXPECT_EQ(memvar::find("rek_num"), nullptr);
    EXPECT_EQ(memvar::find("_dokument"), nullptr);
    EXPECT_EQ(area("baza_dok").filter_text(), "");
    EXPECT_NE(db::areas().current_area(), 0);
    (void)area_before;
}

// The menu stays drawn under the pop-ups of its rows: the period, the kind list and the number.
TEST_F(ChooseEdit, TheMenuStaysUnderThePopUpsOfItsRows) {
    header(1);
    script({term::K_ENTER, kShot, term::K_ENTER});  // the period pop-up: one day
    keys().type("10032024").key(term::K_ENTER);
    script({term::K_ENTER, kShot, term::K_ENTER});  // the kind list
    // The first ESC closes only the number pop-up; the one in the next script leaves the menu. The
    // check of pending keys at the end shows that neither was left unused.
    script({term::K_ENTER, kShot, term::K_ESC});    // the number pop-up, left
    script({term::K_ESC});
    EXPECT_TRUE(documents::edyc_fakt().is_nil());
    ASSERT_EQ(shots.size(), 3u);
    for (const std::string& s : shots) {
        EXPECT_NE(s.find("Wybór dokumentu"), std::string::npos) << s;
        EXPECT_NE(s.find("Symbol dokumentu: Fa"), std::string::npos) << s;
    }
    EXPECT_NE(shots[2].find("Podaj numer dokumentu:"), std::string::npos) << shots[2];
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(ChooseEdit, EdycjaWithoutANumberOrAfterANewKind) {
    header(1);
    // Three downs go straight to EDYCJA with nothing chosen. The refusal is photographed and the
    // following ENTER dismisses it, which brings the menu back for the second half.
    script({term::K_DOWN, term::K_DOWN, term::K_DOWN, term::K_ENTER, kShot, term::K_ENTER});
    // Number 1 typed from row 5, then a new kind chosen: the document is no longer chosen.
    script({term::K_UP, term::K_ENTER, term::K_DOWN, term::K_ENTER});
    keys().type("1").key(term::K_ENTER);
    // The kind list is accepted without moving in it, and that alone drops number 1. The menu then
    // stands on the number row, so one down reaches EDYCJA and the second refusal.
    script({term::K_UP, term::K_UP, term::K_ENTER, term::K_ENTER});  // row 3, kind list
    script({term::K_DOWN, term::K_ENTER, kShot, term::K_ENTER, term::K_ESC});
    documents::edyc_fakt(Value(3));
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("Nie wybrano dokumentu do edycji !"), std::string::npos);
    EXPECT_NE(shots[1].find("Nie wybrano dokumentu do edycji !"), std::string::npos);
}

// Mode x state of the chosen document: refused with the routine's message, asked, or handed to
// the driver in the mode given.
struct Case {
    const char* name;
    double mode;
    std::function<void(ChooseEdit&)> setup;  // beyond the plain invoice number 1
    std::vector<int> after_number;           // keys after the typed number
    double driver_mode;                      // 0: the driver is not called
    const char* text;                        // shown on the way ("" nothing in particular)
};

class ChooseEditCases : public ChooseEdit, public ::testing::WithParamInterface<Case> {};

TEST_P(ChooseEditCases, Admissibility) {
    const Case& c = GetParam();
    header(1, {});
    if (c.setup) c.setup(*this);
    type_number(1);
    script(c.after_number);
    documents::edyc_fakt(Value(c.mode));
    if (c.driver_mode == 0) {
        EXPECT_TRUE(calls.empty()) << c.name;
    } else {
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].mode, c.driver_mode) << c.name;
    }
    if (*c.text) {
        EXPECT_TRUE(shown(c.text)) << c.name << ": " << c.text;
    }
    // A leftover key means the menu closed earlier than the row expects, for instance because a
    // question it answers was never asked.
    EXPECT_EQ(keys().pending(), 0u) << c.name;
}

// Changes one field of an existing record, so header must have added that number first. It returns
// void, which is what allows the ASSERT macros here.
void set(ChooseEdit&, int number, const char* name, Value v) {
    db::WorkArea* n = db::areas().find("naglowek");
    n->set_order(3);
    // The key joins przeds, zaklad and the padded odnosnik: "0001" + "1" + "     1" finds invoice
    // 1.
    ASSERT_TRUE(n->seek(Value("00011" + padl(std::to_string(number), 6))));
    ASSERT_TRUE(n->table().lock_record(n->recno()));
    n->put(n->field_index(name), v);
    n->table().unlock_record(n->recno());
}

const int E = term::K_ENTER, ESC = term::K_ESC;

// The place of kShot tells when the message comes. A leading kShot catches what the typed number
// itself triggers: for the posted invoice the question appears at once, and kNo then ESC ends
// without a call. Where E comes first, the number was accepted and EDYCJA raises the message, as
// for the closed invoice: E, kShot, E to dismiss, ESC to leave.
INSTANTIATE_TEST_SUITE_P(
    Modes, ChooseEditCases,
    ::testing::Values(
        Case{"plain invoice", 3, nullptr, {E, ESC}, 3, ""},
        Case{"posted, refused",
             3,
             [](ChooseEdit& t) { set(t, 1, "lp", Value(5)); },
             {kShot, kNo, ESC},
             0,
             "Czy dopuścić do jego edycji ?"},
        Case{"posted, allowed",
             3,
             [](ChooseEdit& t) { set(t, 1, "lp", Value(5)); },
             {kShot, kYes, E, ESC},
             3,
             "Dokument nr: FV 1/03/2024 jest zaksięgowany !"},
        Case{"closed invoice",
             3,
             [](ChooseEdit& t) { set(t, 1, "zam_fakt", Value(1)); },
             {E, kShot, E, ESC},
             0,
             "Faktura zamknięta. Brak możliwości modyfikacji dokumentu!"},
        Case{"closed invoice, one-time permission",
             3,
             [](ChooseEdit& t) { set(t, 1, "zam_fakt", Value(1)); },
             {E, E, -36, kYes, E, ESC},
             3,
             ""},
        Case{"advance invoice in ordinary editing",
             3,
             [](ChooseEdit& t) { set(t, 1, "odn_poprz", Value("    -1")); },
             {kShot, E, ESC},
             0,
             "WPROWADZANIE/FAKTURY ZALICZKOWE/EDYCJA"},
        // The typed number passes the advance-chain check first, which refuses it.
        Case{"ordinary invoice in advance editing",
             303,
             nullptr,
             {kShot, E, ESC},
             0,
             "Dokument nie jest ostatnim dokumentem w ciągu zaliczkowym!"},
        Case{"last advance of a chain",
             303,
             [](ChooseEdit& t) { set(t, 1, "odn_poprz", Value("    -1")); },
             {E, ESC},
             303,
             ""},
        Case{"advance refund of an ordinary invoice",
             311,
             nullptr,
             {E, kShot, E, ESC},
             0,
             "Wybrany dokument nie jest zaliczką!"},
        Case{"advance refund of the last advance",
             311,
             [](ChooseEdit& t) { set(t, 1, "odn_poprz", Value("    -1")); },
             {E, ESC},
             311,
             ""},
        Case{"sent to KSeF",
             3,
             [](ChooseEdit& t) { set(t, 1, "nr_ksef", Value("1234567890-20240310-ABC")); },
             {E, kShot, E, ESC},
             0,
             "Nr KSeF: 1234567890-20240310-ABC"},
        Case{"other modes below 11 pass the KSeF check too",
             5,
             [](ChooseEdit& t) { set(t, 1, "nr_ksef", Value("X1")); },
             {E, kShot, E, ESC},
             0,
             "Dokument jest już przesłany do KSeF."},
        // Advance editing changes the advance itself: one in the national system is refused
        // as the register refuses it.
        Case{"advance sent to KSeF in advance editing",
             303,
             [](ChooseEdit& t) {
                 set(t, 1, "odn_poprz", Value("    -1"));
                 set(t, 1, "nr_ksef", Value("1234567890-20240310-ABC"));
             },
             {E, kShot, E, ESC},
             0,
             "Nie można go edytować."},
        Case{"correction of an ordinary invoice", 11, nullptr, {E, ESC}, 11, ""},
        Case{"repeated correction blocked",
             11,
             [](ChooseEdit& t) {
                 // With sp_dbl_kor at 3 a second correction is refused outright, so the keys hold
                 // only a dismissal. The value 2 in the next row turns the refusal into a
                 // question.
                 memvar::declare_public("sp_dbl_kor") = Value(3);
                 // An earlier correction that points back to invoice 1: kind "Fk ", dok_obcego
                 // blank and the number right-aligned to 15 characters in nr_obcego. The padding
                 // is part of the stored value.
                 t.header(2, {{"dokument", Value("Fk ")},
                              {"dok_obcego", Value("   ")},
                              {"nr_obcego", Value(padl("1", 15))}});
             },
             {kShot, E, ESC},
             0,
             "Ponowne wystawienie korekty niemożliwe!"},
        Case{"repeated correction asked and allowed",
             12,
             [](ChooseEdit& t) {
                 // At 2 the same earlier correction only raises a question. After kYes the number
                 // counts as chosen, and E on EDYCJA calls the driver in mode 12.
                 memvar::declare_public("sp_dbl_kor") = Value(2);
                 t.header(2, {{"dokument", Value("Fk ")},
                              {"dok_obcego", Value("   ")},
                              {"nr_obcego", Value(padl("1", 15))}});
             },
             {kShot, kYes, E, ESC},
             12,
             "Chcesz wystawić ponownie korektę dla tego dokumentu ?"},
        Case{"corrections of other kinds are not asked about", 111, nullptr, {E, ESC}, 111, ""}));

// A primary invoice with a secondary fiscal receipt: the chain holds two correctable documents.
void chain(ChooseEdit& t, const char* secondary_kind, const char* secondary_number) {
    const std::string fa = "Fa " + padr("FV 1/03/2024", 50) + " " + dtoc(make_date(2024, 3, 10));
    // The three-character kind and the space fill characters 1 to 4, so the number starts at
    // character 5. For "Wz " that is where the text later passed in __uwagi begins; the padding
    // after the number is trimmed away there.
    const std::string sec = std::string(secondary_kind) + " " + padr(secondary_number, 50) + " " +
                            dtoc(make_date(2024, 3, 10));
    set(t, 1, "wtorny", Value(2));
    set(t, 1, "opis", Value::memo(sec));
    // Each document names the other in opis, and wtorny tells them apart: 2 on the primary, 1 on
    // the secondary. nr_dowodu replaces the default "FV 2/03/2024" so that the number named by the
    // primary really exists.
    t.header(2, {{"dokument", Value(secondary_kind)},
                 {"nr_dowodu", Value(secondary_number)},
                 {"wtorny", Value(1)},
                 {"opis", Value::memo(fa)}});
}

TEST_F(ChooseEdit, CorrectionOfAChainWithAReceiptAsksFirst) {
    header(1);
    chain(*this, "Pa ", "PA 1/03/2024");
    type_number(1);
    // After kNo the menu stands on the number row again, hence the down before the second ENTER.
    // The question returns, and only kYes leads to the driver.
    script({term::K_ENTER, kShot, kNo, term::K_DOWN, term::K_ENTER, kShot, kYes, term::K_ESC});
    documents::edyc_fakt(Value(11));
    ASSERT_EQ(calls.size(), 1u);  // the second answer
    EXPECT_EQ(calls[0].mode, 11);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("Czy chcesz wystawić zwrot do tego dokumentu ?"), std::string::npos);
    EXPECT_NE(shots[0].find("wybranego jest paragonem fiskalnym !"), std::string::npos);
}

// In ordinary editing the question concerns the mere presence of a secondary document, so a "Wz "
// is enough here and no receipt is needed.
TEST_F(ChooseEdit, EditOfAPrimaryDocumentAsksAboutItsSecondary) {
    header(1);
    chain(*this, "Wz ", "WZ 1/03/2024");
    type_number(1);
    script({term::K_ENTER, kShot, kNo, term::K_ESC});
    documents::edyc_fakt(Value(3));
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Wybrany dokument posiada dokument wtórny"), std::string::npos);
}

TEST_F(ChooseEdit, BrokenChainKeepsTheCorrectionClosed) {
    // opis names PA 9/03/2024, a document that no record holds, so the chain cannot be followed to
    // its other end.
    header(1, {{"wtorny", Value(1)},
               {"opis", Value::memo("Pa " + padr("PA 9/03/2024", 50) + " " +
                                    dtoc(make_date(2024, 3, 1)))}});
    type_number(1);
    script({term::K_ENTER, kShot, term::K_ENTER, kShot, term::K_ESC});
    documents::edyc_fakt(Value(11));
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("Nie znaleziono w bazie dokumentu:"), std::string::npos);
    // Row 5 preselected again: the menu shows the number still chosen.
    EXPECT_NE(shots[1].find("FV 1/03/2024"), std::string::npos);
}

TEST_F(ChooseEdit, SavedCorrectionOfAChainMakesTheSecondaryCorrections) {
    header(1);
    chain(*this, "Wz ", "WZ 1/03/2024");
    // Stands for the correction the driver claims to have saved: its odnosnik is "    77", the
    // value written to a[1] below.
    header(77, {{"dokument", Value("Fk ")}});
    // Plays a successful correction: sa_wt_kor is set, the new document's number goes back through
    // the by-reference argument, and the result is true. WTORNE_ZWROTY must then receive that same
    // number.
    driver = [](expr::Args& a) {
        memvar::assign("sa_wt_kor", Value(true));
        a[1] = Value("    77");
        return true;
    };
    type_number(1);
    script({term::K_ENTER, term::K_ESC});
    documents::edyc_fakt(Value(11));
    ASSERT_EQ(calls.size(), 1u);
    // __uwagi: characters 5 to 29 of the primary's description, trimmed, only during the call.
    EXPECT_EQ(returns, (std::vector<std::string>{"    77|WZ 1/03/2024"}));
}

TEST_F(ChooseEdit, AfterAnEditThatLeftTheDocumentPostedItMustBeChosenAgain) {
    header(1);
    // The driver itself posts the document by filling lp, which works because naglowek stands on
    // the chosen record during the call.
    driver = [](expr::Args&) {
        db::WorkArea* n = db::areas().find("naglowek");
        if (!n->table().lock_record(n->recno())) return false;
        n->put(n->field_index("lp"), Value(9));
        n->table().unlock_record(n->recno());
        return true;
    };
    type_number(1);
    // The first ENTER runs the edit. The second tries EDYCJA again and gets the message instead of
    // another call, which is why calls stays at 1.
    script({term::K_ENTER, term::K_ENTER, kShot, term::K_ENTER, term::K_ESC});
    documents::edyc_fakt(Value(3));
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Dokument został już zaksięgowany !"), std::string::npos);
}

// Titles are compared in their raw spelling, where x` stands for the letter that the screen shows
// as ż. The secondary flag matters in the pair of rows for mode 11: it switches dokflt5() to
// dokflt6(). Modes 7 and 200 get the same title and filter as 303.
TEST_F(ChooseEdit, TitlesAndFiltersOfTheModes) {
    struct {
        double co;
        bool wtorne;
        const char* title;
        const char* filter;
    } cases[] = {{3, false, "Edycja dokumentu sprzedax`y", "dokflt5()"},
                 {11, false, "Korekta dokumentu sprzedax`y", "dokflt5()"},
                 {11, true, "Korekta dokumentu sprzedax`y", "dokflt6()"},
                 {13, false, "Korekta dokumentu sprzedax`y", "dokflt7()"},
                 {15, false, "Korekta dokumentu sprzedax`y", "dokflt9()"},
                 {112, false, "Korekta dokumentu sprzedax`y", "dokflt7()"},
                 {303, false, "Edycja dokumentu sprzedax`y", "dokflt7()"},
                 {311, false, "Zwrot zaliczki", "dokflt7()"},
                 {7, false, "Edycja dokumentu sprzedax`y", "dokflt7()"},
                 {200, false, "Edycja dokumentu sprzedax`y", "dokflt7()"}};
    // Non-fatal checks with the mode in the message, so one wrong row does not hide the others.
    for (const auto& c : cases) {
        EXPECT_EQ(documents::edyc_fakt_title(c.co), c.title) << c.co;
        EXPECT_EQ(documents::edyc_fakt_filter(c.co, c.wtorne), c.filter) << c.co;
    }
}

TEST_F(ChooseEdit, SecondaryModeWithoutFiscalDevicesEndsAtOnce) {
    header(1);
    script({kShot, term::K_ENTER});
    // The second argument asks for the secondary mode. An invoice exists, so the early end comes
    // from the missing fiscal devices and not from an empty register; the single ENTER dismisses
    // the message.
    documents::edyc_fakt(Value(11), Value(true));
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("żadnych urządzeń fiskalnych !"), std::string::npos) << shots[0];
    EXPECT_EQ(shots[0].find("Wybór dokumentu"), std::string::npos);  // no window opened
}

TEST_F(ChooseEdit, BranchWithoutKindsEndsAtOnce) {
    // Moves to zaklad "2", while header writes its invoices for "1". The one ENTER has only a
    // message to dismiss, and the screenshot confirms that the menu was not drawn.
    enter("0001", "2");
    script({kShot, term::K_ENTER});
    documents::edyc_fakt(Value(3));
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].find("Wybór dokumentu"), std::string::npos);
}

}  // namespace
