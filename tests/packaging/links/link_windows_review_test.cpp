// The carton-and-foil link form and the add form of the edited document's linked packaging,
// driven through their keys: what the form shows of the link's price, when the packaging list
// opens for a typed code, and what F2 of the packaging field opens.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

#include "packaging/links/links.h"
#include "packaging/packaging.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/lock_dialog.h"
#include "tests/packaging/links/links_fixture.h"
#include "tests/stock/stock_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace platform;
using namespace platform::term;

namespace {

std::string row_of(const std::string& screen, int row) {
    std::istringstream in(screen);
    std::string line;
    for (int r = 0; std::getline(in, line); ++r)
        if (r == row) return line;
    return "";
}

class LinkFormsReview : public links_testing::LinksOn<stock_testing::StockTest> {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(db::_open_set("OPAKOW|DOKUMENT", ""));
        area("opakow").set_order(1);
        db::set_deleted(true);  // as the program runs
    }
    // The links window of the goods key `k` opened, handed the queued keys and closed, in the
    // carton-and-foil view when `carton_and_foil`.
    static void links_window(const std::string& k, bool carton_and_foil = false) {
        Value w = packaging::inishopak(k, false, true, carton_and_foil);
        packaging::freshshopak(w, k, true, carton_and_foil);
        packaging::shopak(w, k, Value(), true, carton_and_foil);
        packaging::closeshopak(w);
    }
    // The link of SER in warehouse 1 to 10 PUSZKA05, number 1; its record.
    uint32_t can_link_of_ser() { return link_record({"SER", " ", "PUSZKA05", 10}); }
    // A stored item of SER in warehouse 1 (document A00001) using the link number `nr_pow`; its
    // record.
    uint32_t stored_item_of_ser(const Value& nr_pow) {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value("A00001")},
                               {"material", Value("SER")},
                               {"magazyn", Value(1)},
                               {"nr_pow", nr_pow}});
    }
    stock_testing::ScreenShot start, after;
};

// The form of a carton-and-foil link draws the link's price only once the packaging field of a
// new link was left: neither when it opens nor ever for an edited link (no caption names it).
TEST_F(LinkFormsReview, TheCartonFormDrawsThePriceOnlyAfterTheNewLinksPackaging) {
    card_mode(true);  // the register without price history: the price belongs to the card
    card("SER", 1, 4.0);
    card("KARTON", 1, 12.5, 0, {{"grupa", Value("o")}, {"rodz_opak", Value("K")}});
    const std::string k = packaging::goods_key("SER", 1, 4.0);
    {
        packaging::LinkValues v;
        v.opakowanie = "KARTON";
        v.mag_opak = 1;
        v.cen_opak = 12.5;
        v.ilosc = 0.25;
        keys().action(start.take()).key(K_ESC);
        EXPECT_FALSE(packaging::edytoppow(k, v, false));
        EXPECT_EQ(row_of(start.text, 6).find("12.50"), std::string::npos) << start.text;
        EXPECT_NE(row_of(start.text, 7).find("0.25000"), std::string::npos) << start.text;
    }
    {
        packaging::LinkValues v;
        v.opakowanie = std::string(13, ' ');
        // A typed code of one card: the link keeps the price it started with, 0.
        keys().action(start.take()).type("KARTON").key(K_ENTER).action(after.take()).key(K_ESC);
        EXPECT_FALSE(packaging::edytoppow(k, v, true));
        EXPECT_EQ(row_of(start.text, 6).find("0.00"), std::string::npos) << start.text;
        EXPECT_NE(row_of(after.text, 6).find("0.00"), std::string::npos) << after.text;
    }
}

// The links window's questions follow the question level: at level 1 Ins opens the form at
// once, at level 2 it asks first; a deletion asks at level 2 and is reported only at level 3.
TEST_F(LinkFormsReview, TheWindowsQuestionsFollowTheQuestionLevel) {
    card("SER", 1);
    can_link_of_ser();
    const std::string k = packaging::goods_key("SER", 1, 0);
    set("p_query", Value(1));
    keys().key(K_INS).action(start.take()).key(K_ESC).key(K_TAB);
    links_window(k);
    EXPECT_NE(start.text.find("Wprowadź dane opakowania"), std::string::npos) << start.text;
    EXPECT_EQ(start.text.find("Czy dodać"), std::string::npos) << start.text;
    set("p_query", Value(2));
    keys().key(K_INS).action(start.take()).key(K_ESC).key(K_TAB);
    links_window(k);
    EXPECT_NE(start.text.find("Czy dodać nowe opakowanie ?"), std::string::npos) << start.text;
    EXPECT_EQ(start.text.find("Rejestr opakowań"), std::string::npos) << start.text;
    // Del asks; Yes deletes without a report; the window, empty now, offers an add: No.
    keys()
        .key(K_DEL)
        .action(start.take())
        .key(K_LEFT)
        .key(K_ENTER)
        .action(after.take())
        .key(K_RIGHT)
        .key(K_ENTER);
    links_window(k);
    EXPECT_NE(start.text.find("Czy usunąć wybrane opakowanie ?"), std::string::npos) << start.text;
    EXPECT_EQ(after.text.find("zostało usunięte"), std::string::npos) << after.text;
    EXPECT_NE(after.text.find("Rejestr opakowań dla towaru jest pusty !"), std::string::npos)
        << after.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// At question level 3 a deletion in the links window is reported: the question about a stored
// item using the link (whose number the deletion takes off the item) and the note wait with the
// link's record unlocked, so that another station can lock it meanwhile (a card's price or code
// change rewrites the links of its goods).
TEST_F(LinkFormsReview, TheDeletionsQuestionAndNoteWaitWithTheLinksRecordUnlocked) {
    for (const bool used : {false, true}) {
        SCOPED_TRACE(used ? "used by a stored item" : "unused");
        card("SER", 1);
        const uint32_t rec = can_link_of_ser();
        const uint32_t item = used ? stored_item_of_ser(Value("  1")) : 0;
        const std::string path = area("opakow").table().path();
        const std::string k = packaging::goods_key("SER", 1, 0);
        set("p_query", Value(3));
        std::string asked;
        bool free_at_question = !used, free_at_note = false;
        keys().key(K_DEL).key(K_LEFT).key(K_ENTER);  // "Czy usunąć wybrane opakowanie ?": Tak
        if (used)
            keys()
                .action([&] {
                    asked = screen_text();
                    free_at_question = zel_test::record_free_elsewhere(path, rec);
                })
                .key(K_LEFT)
                .key(K_ENTER);  // "Czy mimo to chcesz usunąć powiązanie ?": Tak
        keys()
            .action([&] {
                after.take()();
                free_at_note = zel_test::record_free_elsewhere(path, rec);
            })
            .key(K_ENTER)  // the note
            .key(K_RIGHT)
            .key(K_ENTER);  // the empty window's offer of an add: Nie
        links_window(k);
        if (used) {
            EXPECT_NE(asked.find("Czy mimo to chcesz usunąć powiązanie ?"), std::string::npos)
                << asked;
            EXPECT_EQ(field("pozycje", item, "nr_pow").as_str(), "   ");
        }
        EXPECT_NE(after.text.find("zostało usunięte"), std::string::npos) << after.text;
        EXPECT_TRUE(free_at_question) << "the link's record was locked under the question";
        EXPECT_TRUE(free_at_note) << "the link's record was locked under the note";
        EXPECT_TRUE(deleted("opakow", rec));
        EXPECT_TRUE(zel_test::record_free_elsewhere(path, rec));
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A deletion of a link used by a stored item that cannot lock the link's record (another
// station holds it past the operator's "Tak" to the use question, and the lock question is
// answered "Nie") is not made at all: the link stays, and so does the item's link number, as
// the item still names a link that stands and is updated by it when its document is edited.
TEST_F(LinkFormsReview, ADeletionRefusedTheLinksRecordLeavesTheItemsLinkNumber) {
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    platform::tk::install_lock_dialog();    // the program's question
    card("SER", 1);
    const uint32_t rec = can_link_of_ser();
    const uint32_t item = stored_item_of_ser(Value("  1"));
    const std::string path = area("opakow").table().path();
    const std::string k = packaging::goods_key("SER", 1, 0);
    set("p_query", Value(2));
    std::optional<zel_test::StationHolding> other;
    std::string lock_asked;
    keys()
        .key(K_DEL)
        .key(K_LEFT)
        .key(K_ENTER)  // "Czy usunąć wybrane opakowanie ?": Tak
        .action([&] {
            other.emplace([path, rec] {
                db::areas().close_all();
                const int n = db::areas().open(path, "held", {}, 0, true);
                return db::areas().area(n)->table().lock_record(rec);
            });
        })
        .key(K_LEFT)
        .key(K_ENTER)  // "Czy mimo to chcesz usunąć powiązanie ?": Tak
        .action([&] { lock_asked = screen_text(); })
        .key('N')  // the lock question: Nie
        .key(K_ESC);
    links_window(k);
    ASSERT_TRUE(other && other->held());
    other->release();
    EXPECT_NE(lock_asked.find("Czy powtórzyć operację blokowania rekordu ?"), std::string::npos)
        << lock_asked;
    EXPECT_FALSE(deleted("opakow", rec));
    EXPECT_EQ(field("pozycje", item, "nr_pow").as_str(), "  1");
    EXPECT_TRUE(zel_test::table_free_elsewhere(table_path("pozycje")));
    EXPECT_TRUE(zel_test::semaphore_free_elsewhere(path, rec));
    EXPECT_EQ(keys().pending(), 0u);
}

// Among the linked goods of a goods record one only fills up to its quantity (add mode 1): a
// new link with that mode is refused while another has it, links multiplying the quantity do
// not count, and the link that has it keeps it when edited.
TEST_F(LinkFormsReview, OneLinkedGoodsItemFillsUpToItsQuantity) {
    card("SER", 1);
    auto link = [&](const char* opak, int il_calk, const char* nr) {
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value("SER")},
                       {"mag_mat", Value(1)},
                       {"typ", Value("P")},
                       {"opakowanie", Value(opak)},
                       {"mag_opak", Value(1)},
                       {"ilosc", Value(1)},
                       {"il_calk", Value(il_calk)},
                       {"nr_pow", Value(nr)}});
    };
    const std::string k = packaging::goods_key("SER", 1, 0);
    auto values = [](const char* opak) {
        packaging::LinkValues v;
        v.opakowanie = opak;
        v.mag_opak = 1;
        v.ilosc = 1;
        return v;
    };
    link("CHLEB", 0, "  1");
    EXPECT_TRUE(packaging::ok_powiaz(k, values("WODA"), 2, true));
    link("KORKI", 1, "  2");
    keys().action(start.take()).key(K_ENTER);
    EXPECT_FALSE(packaging::ok_powiaz(k, values("WODA"), 2, true));
    EXPECT_NE(start.text.find("Istnieje już przypisany towar o statusie:"), std::string::npos)
        << start.text;
    EXPECT_TRUE(packaging::ok_powiaz(k, values("WODA"), 1, true));
    EXPECT_TRUE(packaging::ok_powiaz(k, values("KORKI"), 2, false));
    EXPECT_EQ(keys().pending(), 0u);
}

// Through the window: a quantity of 0 is refused as its field is left, and the field stays; an
// edited quantity of a link a stored item uses is refused, the other values written.
TEST_F(LinkFormsReview, TheWindowsQuantityOfALink) {
    card("SER", 1);
    card("SKRZYNKA", 1, 0, 0, {{"grupa", Value("o")}});
    const std::string k = packaging::goods_key("SER", 1, 0);
    set("p_query", Value(1));
    keys()
        .key(K_ENTER)  // the empty window's question: yes
        .type("SKRZYNKA")
        .key(K_ENTER)
        .type("0")
        .key(K_ENTER)
        .action(start.take())
        .key(K_ENTER)  // the message closed: the quantity field again
        .type("6")
        .key(K_ENTER)
        .key(K_CTRL_W)
        .key(K_TAB);
    links_window(k);
    EXPECT_NE(start.text.find("Ilość musi być dodatnia !"), std::string::npos) << start.text;
    db::WorkArea& o = area("opakow");
    ASSERT_EQ(o.table().record_count(), 1u);
    o.go_to(1);
    EXPECT_DOUBLE_EQ(db::field_num(o, "ilosc"), 6);
    // A stored item uses the link (its number): the quantity stays, the sale-price number goes.
    stored_item_of_ser(db::field_value(o, "nr_pow"));
    keys()
        .key(K_F4)
        .type("8")
        .key(K_ENTER)
        .key(K_SPACE)  // sale-price number 1
        .key(K_CTRL_W)
        .action(after.take())
        .key(K_ENTER)
        .key(K_TAB);
    links_window(k);
    EXPECT_NE(after.text.find("Powiązanie jest już wykorzystane na dokumentach."),
              std::string::npos)
        << after.text;
    o.go_to(1);
    EXPECT_DOUBLE_EQ(db::field_num(o, "ilosc"), 6);
    EXPECT_DOUBLE_EQ(db::field_num(o, "nr_c_sp"), 1);
    EXPECT_EQ(keys().pending(), 0u);
}

// When no link number is left the carton-and-foil view refuses a new link by its number first,
// even with two carton-and-foil links present.
TEST_F(LinkFormsReview, TheNumberLimitIsSaidBeforeTheCartonAndFoilLimit) {
    card("SER", 1);
    auto link = [&](const char* typ, const char* opak, const char* nr) {
        link_record({"SER", typ, opak, 1, nr});
    };
    link(" ", "SKRZYNKA", "999");
    link("T", "KARTON", "  1");
    link("T", "FOLIA", "  2");
    const std::string k = packaging::goods_key("SER", 1, 0);
    set("p_query", Value(1));
    keys().key(K_INS).action(start.take()).key(K_ENTER).key(K_TAB);
    links_window(k, true);
    EXPECT_NE(start.text.find("do towaru o numerze większym niż 999"), std::string::npos)
        << start.text;
    EXPECT_EQ(keys().pending(), 0u);
}

class LinkedPackagingAddReview : public links_testing::LinksOn<stock_testing::StockTest> {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(db::_open_set("OPAKOW|DOKUMENT", ""));
        db::set_deleted(true);
        work_table("TYMCZAS", "tymczas");
        work_table("TYMOPAK", "tymopak");
        card("KARTON", 1, 0, 0, {{"grupa", Value("o")}, {"rodz_opak", Value("K")}});
        card("FOLIA", 2, 0, 0, {{"grupa", Value("o")}, {"rodz_opak", Value("F")}});
        link_record({"SER", "T", "KARTON", 0.25});
        const uint32_t r = add(
            "tymczas", {{"material", Value("SER")}, {"magazyn", Value(1)}, {"ilosc", Value(10)}});
        line = r;
        area("tymczas").go_to(r);
        ASSERT_TRUE(packaging::pelu_op_zdj(0, 10));
    }
    double foil_of_line() {
        db::WorkArea& t = area("tymopak");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (!t.table().deleted() && db::field_num(t, "rek_glowny") == line &&
                db::field_text(t, "rodz_opak") == "F") {
                EXPECT_EQ(db::field_num(t, "mag_opak"), 2);
                return db::field_num(t, "ilosc");
            }
        }
        return -1;
    }
    // The goods' second link: a foil of 0.1 a unit, beside the carton of the set-up.
    void foil_link() {
        link_record({.material = "SER",
                     .typ = "T",
                     .opakowanie = "FOLIA",
                     .ilosc = 0.1,
                     .nr_pow = "  2",
                     .mag_opak = 2});
    }
    int entries_of_line() {
        db::WorkArea& t = area("tymopak");
        int n = 0;
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (!t.table().deleted() && db::field_num(t, "rek_glowny") == line) ++n;
        }
        return n;
    }
    // The line's entries made anew: every entry removed, then the line's 10 taken with its
    // carton and its foil.
    void fresh_entries_of_line() {
        db::WorkArea& entries = area("tymopak");
        for (uint32_t r = 1; r <= entries.table().record_count(); ++r) {
            entries.go_to(r);
            if (entries.table().deleted()) continue;
            entries.delete_record();
            entries.table().flush_record();
        }
        area("tymczas").go_to(line);
        ASSERT_TRUE(packaging::pelu_op_zdj(0, 10));
        ASSERT_EQ(entries_of_line(), 2);
    }
    // The number the totals line gives after "Opakowania:".
    static std::string packagings_total(const std::string& screen) {
        const size_t at = screen.find("Opakowania:");
        if (at == std::string::npos) return "no totals line";
        const size_t end = screen.find('\n', at);
        return platform::alltrim(screen.substr(at + 11, end - at - 11));
    }
    // The window's cursor moved from the goods column to the "Ilość" column.
    void to_quantity_column() {
        for (int i = 0; i < 5; ++i) keys().key(K_RIGHT);
    }
    uint32_t line = 0;
    stock_testing::ScreenShot list;
};

// A code typed alone (the form's warehouse and price still 0) names no card of that warehouse
// and price: the packaging list opens at the code, and the card chosen there is taken.
TEST_F(LinkedPackagingAddReview, ATypedCodeOpensThePackagingListAtIt) {
    keys()
        .key(K_INS)
        .key(K_ENTER)  // the goods line
        .type("FOLIA")
        .key(K_ENTER)
        .action(list.take())
        .key(K_ENTER)  // FOLIA chosen in the list
        .type("3")
        .key(K_CTRL_W)
        .key(K_ESC);
    packaging::shtymoppow(7, 2, 16, 77);
    EXPECT_NE(list.text.find("Lista opakowań"), std::string::npos) << list.text;
    EXPECT_DOUBLE_EQ(foil_of_line(), 3);
}

// F2 of the packaging field is the packaging picker: it opens the list also when the field
// already holds a code that names one card.
TEST_F(LinkedPackagingAddReview, F2OfThePackagingFieldOpensThePackagingList) {
    keys()
        .key(K_INS)
        .key(K_ENTER)  // the goods line
        .key(K_F2)
        .key(K_ENTER)  // FOLIA chosen: code, warehouse and price filled
        .key(K_ENTER)  // the field left: the card chosen passes without the list
        .key(K_UP)     // back to the packaging field, FOLIA in it
        .key(K_F2)
        .action(list.take())
        .key(K_ESC)  // the list left without a choice: the field keeps FOLIA
        .key(K_ENTER)
        .type("3")
        .key(K_CTRL_W)
        .key(K_ESC);
    packaging::shtymoppow(7, 2, 16, 77);
    EXPECT_NE(list.text.find("Lista opakowań"), std::string::npos) << list.text;
    EXPECT_DOUBLE_EQ(foil_of_line(), 3);
}

// A goods line with its carton and its foil is not offered: with no other line, Ins says so
// and adds nothing.
TEST_F(LinkedPackagingAddReview, ALineWithBothEntriesIsNotOffered) {
    foil_link();
    area("tymczas").go_to(line);
    ASSERT_TRUE(packaging::pelu_op_zdj(10, 10));
    ASSERT_EQ(entries_of_line(), 2);
    keys().key(K_INS).action(list.take()).key(K_ENTER).key(K_ESC);
    packaging::shtymoppow(7, 2, 16, 77);
    EXPECT_NE(list.text.find("Nie można dopisać więcej opakowań powiązanych!"), std::string::npos)
        << list.text;
    EXPECT_NE(list.text.find("przypisano komplet opakowań"), std::string::npos) << list.text;
    EXPECT_EQ(entries_of_line(), 2);
    EXPECT_EQ(keys().pending(), 0u);
}

// The quantity of an entry corrected in place: Enter in the "Ilość" column opens the input
// over the cell; the typed quantity is stored and the totals follow.
TEST_F(LinkedPackagingAddReview, TheQuantityIsCorrectedInPlace) {
    set("sp_ilosc", Value(3));
    stock_testing::ScreenShot totals;
    to_quantity_column();
    keys().key(K_ENTER).type("3").key(K_ENTER).action(totals.take()).key(K_ESC);
    packaging::shtymoppow(7, 2, 16, 77);
    db::WorkArea& t = area("tymopak");
    double carton = -1;
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (!t.table().deleted() && db::field_text(t, "rodz_opak") == "K")
            carton = db::field_num(t, "ilosc");
    }
    EXPECT_DOUBLE_EQ(carton, 3);
    EXPECT_NE(totals.text.find("Kartony:       3.000"), std::string::npos) << totals.text;
}

// A quantity typed in place and given up with Esc: the window is drawn again at once as it was
// before the field opened, the typed digits gone from the cell.
TEST_F(LinkedPackagingAddReview, EscInTheQuantityCellLeavesTheRowAsItWas) {
    stock_testing::ScreenShot before, after;
    to_quantity_column();
    keys().action(before.take()).key(K_ENTER).type("7").key(K_ESC).action(after.take()).key(K_ESC);
    packaging::shtymoppow(7, 2, 16, 77);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(before.text.find("2.5"), std::string::npos) << before.text;
    EXPECT_EQ(after.text, before.text);
    db::WorkArea& t = area("tymopak");
    t.go_to(1);
    EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 2.5);
}

// A negative quantity typed in place is refused with its message and the field stays; Esc
// leaves the entry as it was.
TEST_F(LinkedPackagingAddReview, ANegativeQuantityInPlaceIsRefused) {
    to_quantity_column();
    keys()
        .key(K_ENTER)
        .type("-1")
        .key(K_ENTER)
        .action(list.take())
        .key(K_ENTER)
        .key(K_ESC)
        .key(K_ESC);
    packaging::shtymoppow(7, 2, 16, 77);
    EXPECT_NE(list.text.find("Wartość w polu ILOSC nie może być mniejsza od ZERA!"),
              std::string::npos)
        << list.text;
    db::WorkArea& t = area("tymopak");
    t.go_to(1);
    EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 2.5);
    EXPECT_EQ(keys().pending(), 0u);
}

// Del on the foil of a line with its carton and foil: the carton is the line's only entry then,
// and a line of one entry counts no packaging (0), whatever the carton's quantity (2.5, or 0
// where the foil's 1 was counted instead); the totals line says so at once.
TEST_F(LinkedPackagingAddReview, DeletingTheFoilLeavesTheCartonAloneCountingNoPackaging) {
    foil_link();
    set("sp_ilosc", Value(0));
    for (const bool zero_cartons : {false, true}) {
        SCOPED_TRACE(zero_cartons);
        fresh_entries_of_line();
        stock_testing::ScreenShot totals;
        if (zero_cartons) {  // the carton's quantity corrected to 0 in place first
            to_quantity_column();
            keys().key(K_DOWN).key(K_ENTER).type("0").key(K_ENTER).key(K_UP);
        }
        keys().key(K_DEL).action(totals.take()).key(K_ESC);  // the foil stands first
        packaging::shtymoppow(7, 2, 16, 77);
        EXPECT_EQ(keys().pending(), 0u);
        ASSERT_EQ(entries_of_line(), 1);
        db::WorkArea& t = area("tymopak");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted()) continue;
            EXPECT_EQ(db::field_text(t, "rodz_opak"), "K");
            EXPECT_DOUBLE_EQ(db::field_num(t, "pelu_ilop"), 0);
        }
        EXPECT_EQ(packagings_total(totals.text), "0") << totals.text;
    }
}

// A carton corrected to 0 in place: the line's packaging is counted again at once, now by its
// foil's quantity (1), and the totals line shows it before anything else is done.
TEST_F(LinkedPackagingAddReview, AQuantityCorrectedInPlaceIsCountedAgainAtOnce) {
    foil_link();
    set("sp_ilosc", Value(0));
    fresh_entries_of_line();
    stock_testing::ScreenShot totals;
    to_quantity_column();
    keys().key(K_DOWN).key(K_ENTER).type("0").key(K_ENTER).action(totals.take()).key(K_ESC);
    packaging::shtymoppow(7, 2, 16, 77);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(packagings_total(totals.text), "1") << totals.text;
}

// After an add the window stands on the new entry: Del then removes that entry, not the first.
TEST_F(LinkedPackagingAddReview, AfterAnAddTheWindowStandsOnTheNewEntry) {
    const uint32_t second =
        add("tymczas", {{"material", Value("SER")}, {"magazyn", Value(1)}, {"ilosc", Value(4)}});
    area("tymczas").go_to(second);
    ASSERT_TRUE(packaging::pelu_op_zdj(0, 4));
    keys()
        .key(K_INS)
        .key(K_SPACE)  // the second goods line
        .key(K_ENTER)
        .type("FOLIA")
        .key(K_ENTER)
        .key(K_ENTER)  // FOLIA chosen in the list
        .type("3")
        .key(K_CTRL_W)
        .key(K_DEL)
        .key(K_ESC);
    packaging::shtymoppow(7, 2, 16, 77);
    std::map<std::pair<double, std::string>, int> kinds;
    db::WorkArea& t = area("tymopak");
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (!t.table().deleted())
            ++kinds[{db::field_num(t, "rek_glowny"), db::field_text(t, "rodz_opak")}];
    }
    const std::map<std::pair<double, std::string>, int> want = {
        {{static_cast<double>(line), "K"}, 1}, {{static_cast<double>(second), "K"}, 1}};
    EXPECT_EQ(kinds, want);
}

}  // namespace
