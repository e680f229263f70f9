// The register of price lists on the virtual console: lists added with the next free number,
// their goods entries, the name and price checks, deletion with entries and customers, a new
// priority, the picker, the group window, the bulk assignment of goods cards and the printout.
#include <sstream>

#include "catalog/list/list.h"
#include "goods/hooks.h"
#include "platform/fs/files.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "pricelists_fixture.h"
#include "tests/goods/picker_spy.h"

using namespace platform;
using namespace pricelist_testing;
namespace pl = goods::pricelists;

namespace {

// Row `row` of a screen taken by a ScreenShot.
std::string screen_row(const ScreenShot& s, size_t row) {
    std::istringstream in(s.text);
    std::string line;
    for (size_t i = 0; std::getline(in, line); ++i)
        if (i == row) return line;
    return {};
}

class Register : public PriceListTest {
  protected:
    void SetUp() override {
        PriceListTest::SetUp();
        card("A", 1, 10);
        set("sp_ceny", Value(true));
        set("sp_czy_br", Value(false));
        set("sp_ce_unik", Value(1));
    }
    Value run(const char* mode = "edycja") {
        Value nr, nazwa, upust;
        Value r;
        keys().action(last.take());
        try {
            r = pl::viewcenniki(Value(mode), nr, nazwa, upust);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << last.text;
        }
        EXPECT_EQ(keys().pending(), 1u);  // only the screen taken when the keys run out
        chosen = nr;
        return r;
    }
    // The lists of the branch: number and name, in record order, and the goods entries.
    std::vector<std::string> lists() {
        std::vector<std::string> out;
        db::WorkArea& w = area("cennik");
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted())
                out.push_back(db::field_text(w, "cennik") + " " +
                              rtrim(db::field_text(w, "nazwa")));
        }
        return out;
    }
    void leave() { keys().key(term::K_ESC).key('N'); }  // "Czy kontynuowac` przegla`d ?" no
    // The goods card V of warehouse 1 at the lot price 10 with the VAT rate S (23 percent), the
    // enterprise a VAT payer.
    void vat_card() {
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value("V")},
                         {"magazyn", Value(1, 3, 0)},
                         {"cena", Value(10.0, 13, 2)},
                         {"vat_symbol", Value("S")}});
        set("p_vat", Value(true));
        ASSERT_TRUE(suite::load_vat_rates(suite::standard_vat_rates(), 1, ""));
    }
    // A progress bar takes the keys typed ahead of it; a 0 in the script holds its look-ahead
    // until the program waits for a key again (which then passes over the 0).
    void after_progress() { keys().key(0); }
    Value chosen;
    ScreenShot last;  // the screen when the script ran out
};

TEST_F(Register, AddsTheFirstListAndItsFirstGoodsEntry) {
    ScreenShot asked;
    keys().action(asked.take()).key('T');  // "Czy dodac` nowy cennik ?"
    keys().type("Hurt").key(term::K_ENTER).type("uwagi").key(term::K_ENTER);
    keys().type("5").key(term::K_ENTER);
    keys().key('T');  // "Czy chcesz zapisac` dane ?"
    ScreenShot goods;
    keys().action(goods.take()).key('T');  // straight to the empty goods window: add
    keys().type("A").key(term::K_ENTER).type("12.5").key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_TAB);
    leave();
    run();
    EXPECT_NE(asked.text.find("Rejestr cenników jest pusty !"), std::string::npos) << asked.text;
    EXPECT_NE(goods.text.find("Brak towarów w cenniku !"), std::string::npos) << goods.text;
    EXPECT_EQ(lists(), std::vector<std::string>{nr(0) + " Hurt"});
    db::WorkArea& cn = area("cennik");
    EXPECT_DOUBLE_EQ(db::field_num(cn, "upust"), 5);
    EXPECT_EQ(rtrim(db::field_text(cn, "uwagi")), "uwagi");
    db::WorkArea& ct = area("cen_tow");
    ASSERT_EQ(ct.table().record_count(), 1u);
    ct.go_to(1);
    EXPECT_EQ(db::field_text(ct, "cennik"), nr(0));
    EXPECT_EQ(rtrim(db::field_text(ct, "material")), "A");
    EXPECT_DOUBLE_EQ(db::field_num(ct, "magazyn"), 1);
    EXPECT_DOUBLE_EQ(db::field_num(ct, "cena"), 10);
    EXPECT_DOUBLE_EQ(db::field_num(ct, "cena_sp"), 12.5);
    EXPECT_FALSE(db::field_value(ct, "czy_brut").as_log());
    // The customer's price of the card from the new list.
    assign("K1", 0);
    set("sp_csp_cen", Value(3));
    bool gross = true;
    EXPECT_DOUBLE_EQ(pl::c_sp_z_cen(padr("K1", 6), 1, "A", 10, gross), 12.5);
}

// The first letter typed answers "Czy cena BRUTTO ?": "T" over the proposed "Nie" is "Tak",
// never "Tie".
TEST_F(Register, TheGrossQuestionTakesTheLetterTyped) {
    keys().key('T').type("Hurt").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    keys().key('T').key('T');  // saved; the empty goods window: add
    keys().type("A").key(term::K_ENTER).type("12.5").key(term::K_ENTER).type("T");
    keys().key(term::K_ENTER).key(term::K_RIGHT).key(term::K_ENTER);  // "Nie przeliczac`"
    keys().key(term::K_TAB);
    leave();
    run();
    db::WorkArea& ct = area("cen_tow");
    ASSERT_EQ(ct.table().record_count(), 1u);
    ct.go_to(1);
    EXPECT_TRUE(db::field_value(ct, "czy_brut").as_log());
    EXPECT_DOUBLE_EQ(db::field_num(ct, "cena_sp"), 12.5);
}

TEST_F(Register, DecliningTheFirstListKeepsTheCallersValues) {
    for (const char* mode : {"edycja", "wybor"}) {
        SCOPED_TRACE(mode);
        Value nr("     7"), nazwa("Hurt"), upust(5.0, 6, 2);
        keys().key('N');  // "Czy dodac` nowy cennik ?" on an empty register
        pl::viewcenniki(Value(mode), nr, nazwa, upust);
        EXPECT_EQ(nr.str(), "     7");
        EXPECT_EQ(nazwa.str(), "Hurt");
        EXPECT_DOUBLE_EQ(upust.num(), 5);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_TRUE(lists().empty());
    }
}

// F2 in the goods field of a new entry opens the goods picker; the goods chosen fill the field.
TEST_F(Register, Goods2TheGoodsFieldTakesItsCodeFromTheDictionary) {
    list(0, "Hurt");
    ScreenShot form, picker;
    keys().key(term::K_TAB).action(form.take()).key('T');  // the empty goods window: add
    keys().action(picker.take()).key(term::K_F2);
    keys().key(term::K_ENTER);  // the picker: the card under the cursor
    keys().key(term::K_ENTER).type("7").key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_TAB);
    leave();
    run();
    EXPECT_NE(picker.text.find("F2-Słownik towarów"), std::string::npos) << picker.text;
    db::WorkArea& ct = area("cen_tow");
    ASSERT_EQ(ct.table().record_count(), 1u) << last.text;
    ct.go_to(1);
    EXPECT_EQ(rtrim(db::field_text(ct, "material")), "A");
    EXPECT_DOUBLE_EQ(db::field_num(ct, "cena_sp"), 7);
}

// Goods marked in the goods picker are handed back together once the operator agrees; a card
// already in the list is skipped, or ends the set.
TEST_F(Register, MarkedGoodsOfThePickerAreCheckedAndHandedBack) {
    list(0, "Hurt");
    const uint32_t a = 1, b = card("B", 1, 4), c = card("C", 1, 7);
    goods_entry(0, "B", 1, 4, 9);
    area("cennik").go_to(1);
    struct Case {
        int skip_answer;
        std::vector<uint32_t> left;
    } cases[] = {{'N', {a, c}}, {'T', {}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.skip_answer);
        Value m("0"), cena, magazyn;
        Value marks = Value::array({Value(double(a)), Value(double(b)), Value(double(c))});
        ScreenShot save, skip;
        keys().key(0).key(term::K_ENTER);     // the picker, left with the marks
        keys().action(save.take()).key('T');  // "Chcesz zapisac` towary do cennika?"
        keys().key(term::K_ENTER);            // B: already in the list
        keys().action(skip.take()).key(k.skip_answer);
        EXPECT_TRUE(pl::ok_towar(m, cena, magazyn, marks, nr(0)));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(save.text.find("Zaznaczono grupę towarów."), std::string::npos) << save.text;
        EXPECT_NE(skip.text.find("Towar: B o cenie: 4.00 z mag. 1"), std::string::npos)
            << skip.text;
        std::vector<uint32_t> left;
        for (const Value& v : marks.arr()) left.push_back(static_cast<uint32_t>(v.num()));
        EXPECT_EQ(left, k.left);
    }
}

TEST_F(Register, NextNumbersAndDeletionWithEntriesAndCustomers) {
    list(0, "Hurt");
    list(1, "Detal");
    goods_entry(1, "A", 1, 10, 3);
    group_entry(1, "2", "Beta", 4);
    assign("K1", 1);
    assign("K2", 0);
    // "Detal" comes first in name order: Del deletes it with its entries and customer.
    ScreenShot asked;
    keys().key(term::K_DEL).action(asked.take()).key('T');
    after_progress();
    leave();
    run();
    EXPECT_NE(asked.text.find("Cennik posiada wprowadzone towary !"), std::string::npos);
    EXPECT_EQ(lists(), std::vector<std::string>{nr(0) + " Hurt"});
    EXPECT_TRUE(column("cen_tow", "cennik").empty());
    EXPECT_EQ(column("cenkontr", "cennik"), std::vector<std::string>{nr(0)});
    // The highest number is free again; an empty goods window is left with a no.
    keys().key(term::K_INS).key('T').type("Inny").key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_ENTER).key('T');
    keys().key('N');  // "Czy dodac` nowy towar ?"
    leave();
    run();
    EXPECT_EQ(lists(), (std::vector<std::string>{nr(0) + " Hurt", nr(1) + " Inny"}));
}

// Deleting a list takes its own entries and customers only: the lists numbered after it keep
// theirs.
TEST_F(Register, DeletionLeavesTheEntriesOfTheNextListsAlone) {
    list(0, "Hurt");
    list(1, "Detal");
    list(2, "Zbyt");
    goods_entry(0, "A", 1, 10, 1);
    goods_entry(1, "A", 1, 10, 2);
    group_entry(1, "2", "Beta", 3);
    goods_entry(2, "A", 1, 10, 4);
    group_entry(2, "2", "Beta", 5);
    assign("K1", 1);
    assign("K1", 2);
    assign("K2", 2);
    keys().key(term::K_DEL).key('T');  // "Detal", first in name order
    after_progress();
    leave();
    run();
    EXPECT_EQ(lists(), (std::vector<std::string>{nr(0) + " Hurt", nr(2) + " Zbyt"}));
    EXPECT_EQ(column("cen_tow", "cennik"), (std::vector<std::string>{nr(0), nr(2), nr(2)}));
    EXPECT_EQ(column("cenkontr", "cennik"), (std::vector<std::string>{nr(2), nr(2)}));
}

TEST_F(Register, NameChecks) {
    list(0, "Hurt");
    set("p_zkld", Value("2"));
    list(0, "Detal");  // another branch
    set("p_zkld", Value("1"));
    db::WorkArea& cn = area("cennik");
    cn.go_to(1);
    struct Case {
        const char* name;
        bool nowy, ok;
        const char* message;
    } cases[] = {
        {"", true, false, "Nazwa cennika nie może być pusta !"},
        {" Hurt", true, false, "Pierwszy znak nazwy cennika nie może być spacją !"},
        {"Hurt", true, false, "Cennik o takiej nazwie już istnieje !"},
        {"Hurt", false, true, ""},  // its own name while edited
        {"Detal", true, true, ""},  // used in another branch only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenShot s;
        if (!c.ok) keys().action(s.take()).key(term::K_ENTER);
        EXPECT_EQ(pl::ok_cennik(padr(c.name, 30), c.nowy), c.ok);
        EXPECT_NE(s.text.find(c.message), std::string::npos) << s.text;
        EXPECT_EQ(cn.recno(), 1u);
    }
    for (auto [v, ok] : {std::pair{-0.01, false}, {0.0, true}, {99.99, true}, {100.0, false}}) {
        if (!ok) keys().key(term::K_ENTER);
        EXPECT_EQ(pl::ok_upust(v), ok) << v;
    }
    keys().key(term::K_ENTER);
    EXPECT_FALSE(pl::ok_cena_sp(-1));
    EXPECT_TRUE(pl::ok_cena_sp(0));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Register, GoodsEntryTakesAFreeCardAndRefusesOneAlreadyInTheList) {
    list(0, "Hurt");
    card("B", 1, 4);
    card("B", 2, 4);  // another warehouse: the lowest one is taken
    area("cennik").go_to(1);
    Value m("B"), cena, magazyn, marks = Value::array();
    EXPECT_TRUE(pl::ok_towar(m, cena, magazyn, marks, nr(0)));
    EXPECT_DOUBLE_EQ(cena.num(), 4);
    EXPECT_DOUBLE_EQ(magazyn.num(), 1);
    goods_entry(0, "B", 1, 4, 9);
    // The duplicate message, then the goods picker, left with Esc.
    keys().key(term::K_ENTER).key(term::K_ESC);
    EXPECT_FALSE(pl::ok_towar(m, cena, magazyn, marks, nr(0)));
    EXPECT_DOUBLE_EQ(cena.num(), 0);
    keys().key(term::K_ESC);  // an unknown code opens the picker
    Value unknown("ZZZ");
    EXPECT_FALSE(pl::ok_towar(unknown, cena, magazyn, marks, nr(0)));
    EXPECT_EQ(keys().pending(), 0u);
}

// A typed code whose goods item has two cards in one warehouse: with lot prices they are two goods
// cards and the first (the lower price) is taken at once; without them the picker is offered.
TEST_F(Register, TypedCodeWithTwoLotPricesInOneWarehouse) {
    list(0, "Hurt");
    card("L", 1, 10);
    card("L", 1, 12);
    area("cennik").go_to(1);
    for (const bool sp_ceny : {true, false}) {
        SCOPED_TRACE(sp_ceny);
        set("sp_ceny", Value(sp_ceny));
        Value m("L"), cena, magazyn, marks = Value::array();
        if (!sp_ceny) keys().key(term::K_ESC);  // the picker, left
        EXPECT_EQ(pl::ok_towar(m, cena, magazyn, marks, nr(0)), sp_ceny);
        EXPECT_DOUBLE_EQ(cena.num(), sp_ceny ? 10 : 0);
        EXPECT_DOUBLE_EQ(magazyn.num(), sp_ceny ? 1 : 0);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// What the goods field hands the goods picker: the typed code to open on, services allowed, the
// marks array, and no offer of a goods group for a goods item added from the picker.
TEST_F(Register, TheGoodsFieldOpensThePickerWithoutTheGroupOffer) {
    list(0, "Hurt");
    area("cennik").go_to(1);
    goods_testing::PickerSpy spy;
    Value m("ZZZ"), cena, magazyn, marks = Value::array();
    EXPECT_FALSE(pl::ok_towar(m, cena, magazyn, marks, nr(0)));
    ASSERT_EQ(spy.calls().size(), 1u);
    const goods::ViewMaterArgs& a = spy.calls()[0];
    EXPECT_EQ(rtrim(a.wybr_m), "ZZZ");
    EXPECT_TRUE(a.czy_usl);
    EXPECT_FALSE(a.fiskal);
    EXPECT_EQ(a.czy_oznacz, &marks);
    EXPECT_FALSE(a.czy_wszyst);
    EXPECT_FALSE(a.czy_fk);
    EXPECT_FALSE(a.dodgrupy);
    EXPECT_EQ(a.ile_elem, 100);
}

// F4 in the goods window changes the entry's price and its net or gross flag (the price kept as
// typed when the operator does not want it recomputed); Del removes the entry, and the empty
// window's question answered no goes back to the list.
TEST_F(Register, GoodsEntryEditedAndRemovedFromTheGoodsWindow) {
    list(0, "Hurt");
    goods_entry(0, "A", 1, 10, 3);
    db::WorkArea& ct = area("cen_tow");
    keys().key(term::K_ENTER);        // into the list's goods
    keys().key(term::K_F4).key('T');  // "Chcesz zmienic` dane ?"
    keys().type("4.5").key(term::K_ENTER).type("T").key(term::K_ENTER);
    keys().key(term::K_RIGHT).key(term::K_ENTER);  // " Nie przeliczac` "
    keys().key(term::K_TAB);
    leave();
    run();
    ASSERT_EQ(ct.table().record_count(), 1u);
    ct.go_to(1);
    EXPECT_DOUBLE_EQ(db::field_num(ct, "cena_sp"), 4.5);
    EXPECT_TRUE(db::field_value(ct, "czy_brut").as_log());
    EXPECT_EQ(rtrim(db::field_text(ct, "material")), "A");
    EXPECT_DOUBLE_EQ(db::field_num(ct, "magazyn"), 1);
    EXPECT_DOUBLE_EQ(db::field_num(ct, "cena"), 10);
    ScreenShot empty;
    keys().key(term::K_ENTER).key(term::K_DEL).key('T');  // "Chcesz usuna`c` towar z cennika ?"
    keys().action(empty.take()).key('N');                 // "Czy dodac` nowy towar ?"
    leave();
    run();
    EXPECT_NE(empty.text.find("Brak towarów w cenniku !"), std::string::npos) << empty.text;
    EXPECT_TRUE(column("cen_tow", "material").empty());
}

// A search text past the branch's last list stands on that list, whether the seek ran off the
// table or onto a list of the next branch; a goods code past a list's last goods entry stands
// on that entry (for Alfa the next entry is Beta's, for Beta the end of the table). Neither
// window is taken for empty: Enter picks Beta, Del removes the entry searched for.
TEST_F(Register, ASearchPastTheLastKeyStandsOnTheLastRecord) {
    list(0, "Alfa");
    list(1, "Beta");
    goods_entry(0, "A", 1, 10, 3);
    goods_entry(1, "A", 1, 10, 4);
    for (bool next_branch : {false, true}) {
        SCOPED_TRACE(next_branch);
        if (next_branch)
            add("cennik",
                {{"zaklad", Value("2")}, {"cennik", Value(nr(0))}, {"nazwa", Value("Obcy")}});
        keys().type("Z").key(term::K_ENTER);
        run("wybor");
        EXPECT_EQ(chosen.str(), nr(1));
    }
    struct Case {
        int downs;  // lists by name: Alfa, Beta
        std::vector<std::string> left;
    } cases[] = {{0, {nr(1)}}, {1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downs);
        for (int i = 0; i < c.downs; ++i) keys().key(term::K_DOWN);
        keys().key(term::K_ENTER).type("Z").key(term::K_DEL).key('T');  // "... usuna`c` towar ?"
        keys().key('N');  // the empty goods window: "Czy dodac` nowy towar ?"
        leave();
        run();
        EXPECT_EQ(column("cen_tow", "cennik"), c.left);
    }
    EXPECT_EQ(lists().size(), 3u);
}

// Marks that name a lot record rather than a goods card are not entered by the bulk addition.
namespace picker_marks {
std::vector<uint32_t> marks;
bool stand_in(std::string_view, const goods::ViewMaterArgs& a) {
    for (uint32_t r : marks) a.czy_oznacz->arr().push_back(Value(double(r)));
    return true;
}
}  // namespace picker_marks

TEST_F(Register, MarkedLotRecordsAreNotEntered) {
    list(0, "Hurt");
    const uint32_t goods_card = add("stan_mag", {{"przeds", Value("0001")},
                                                 {"zaklad", Value("1")},
                                                 {"filt", Value("11")},
                                                 {"material", Value("B")},
                                                 {"magazyn", Value(1, 3, 0)},
                                                 {"cena", Value(4.0, 13, 2)},
                                                 {"cena1", Value(5.5, 13, 2)}});
    const uint32_t lot = add("stan_mag", {{"przeds", Value("0001")},
                                          {"zaklad", Value("1")},
                                          {"filt", Value("12")},
                                          {"material", Value("C")},
                                          {"magazyn", Value(1, 3, 0)},
                                          {"cena", Value(7.0, 13, 2)},
                                          {"cena1", Value(9.0, 13, 2)}});
    picker_marks::marks = {goods_card, lot};
    goods::above::view_mater.install(&picker_marks::stand_in);
    struct Back {
        ~Back() { goods::above::view_mater.install(&goods::view_mater); }
    } back;
    keys().key(term::K_TAB).key('T');     // the empty goods window: add
    keys().type("X").key(term::K_ENTER);  // the picker hands back the marks
    keys().key('T');                      // "Chcesz zapisac` towary do cennika?"
    after_progress();
    keys().key(term::K_TAB);
    leave();
    run();
    EXPECT_EQ(column("cen_tow", "material"), std::vector<std::string>{padr("B", 13)});
}

// Entering the goods window of a list without goods offers its first goods entry, also after the
// operator declined to add goods to another list before.
TEST_F(Register, EveryEmptyGoodsWindowEnteredOffersItsFirstEntry) {
    list(0, "Alfa");
    list(1, "Beta");
    goods_entry(0, "A", 1, 10, 3);
    ScreenShot offered;
    keys().key(term::K_ENTER);                  // Alfa's goods
    keys().key(term::K_INS).key('N');           // "Czy dodac` nowy towar ?" declined
    keys().key(term::K_TAB).key(term::K_DOWN);  // up, to Beta
    keys().key(term::K_TAB);                    // Beta's goods: none
    keys().action(offered.take()).key('N');     // "Czy dodac` nowy towar ?"
    leave();
    run();
    EXPECT_NE(offered.text.find("Brak towarów w cenniku !"), std::string::npos) << offered.text;
    EXPECT_NE(offered.text.find("Czy dodać nowy towar ?"), std::string::npos) << offered.text;
}

// The goods window under the lists shows every goods entry of the list the upper cursor stands
// on: on entry (Detal, first in name order: 3.25, 5.50, 7.75) and after moving to the next list
// (Hurt: 11.25, 13.50), without the other list's entries.
TEST_F(Register, TheGoodsWindowShowsEveryEntryOfTheListUnderTheCursor) {
    card("B", 1, 10);
    card("C", 1, 10);
    list(0, "Hurt");
    list(1, "Detal");
    goods_entry(1, "A", 1, 10, 3.25);
    goods_entry(1, "B", 1, 10, 5.50);
    goods_entry(1, "C", 1, 10, 7.75);
    goods_entry(0, "A", 1, 10, 11.25);
    goods_entry(0, "B", 1, 10, 13.50);
    ScreenShot first, next;
    keys().action(first.take()).key(term::K_DOWN);
    keys().action(next.take());
    leave();
    run();
    const auto shown = [](const ScreenShot& s, const char* price) {
        return s.text.find(price) != std::string::npos;
    };
    for (const char* p : {"3.25", "5.50", "7.75"}) {
        EXPECT_TRUE(shown(first, p)) << p << "\n" << first.text;
        EXPECT_FALSE(shown(next, p)) << p << "\n" << next.text;
    }
    for (const char* p : {"11.25", "13.50"}) {
        EXPECT_FALSE(shown(first, p)) << p << "\n" << first.text;
        EXPECT_TRUE(shown(next, p)) << p << "\n" << next.text;
    }
}

TEST_F(Register, NetOrGrossSwitchRecomputesThePrice) {
    vat_card();
    ASSERT_DOUBLE_EQ(suite::getprocptu(Value("S")), 23);
    struct Case {
        const char* was;
        const char* now;
        double price;
        int answer;  // 0: no question expected
        double after;
        const char* flag_after;
    } cases[] = {
        {"Nie", "Tak", 100, 1, 123, "Tak"},  // " Przeliczyc` "
        {"Tak", "Nie", 123, 1, 100, "Nie"},
        {"Nie", "Tak", 100, 2, 100, "Tak"},  // " Nie przeliczac` "
        {"Nie", "Tak", 100, 3, 100, "Nie"},  // " Rezygnacja ": the flag goes back
        {"Nie", "Nie", 100, 0, 100, "Nie"},  // unchanged: no question
        {"Nie", "Tak", 0, 0, 0, "Tak"},      // no price: no question
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.was) + " to " + c.now);
        Value flag(c.now), price(c.price, 13, 2);
        if (c.answer) {
            for (int i = 1; i < c.answer; ++i) keys().key(term::K_RIGHT);
            keys().key(term::K_ENTER);
        }
        EXPECT_TRUE(pl::ok_czy_br(flag, Value(c.was), price, "V", 1, 10));
        EXPECT_DOUBLE_EQ(price.num(), c.after);
        EXPECT_EQ(flag.str(), c.flag_after);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The key-help lines of both windows, in both modes, as the register shows them; choosing, Tab
// on a list without goods entries stays in the list without a word, and Enter chooses it.
TEST_F(Register, KeyHelpLinesAndTabOnAListWithoutGoodsWhenChoosing) {
    list(0, "Pusty");
    const std::string lower =
        "Tab/Esc/Enter-Przel`a`cz,Ins-Nowy towar,F4-Edycja pozycji,Del-Kasowanie";
    struct Case {
        const char* mode;
        std::string upper;
    } cases[] = {
        {"edycja",
         "Enter/Tab-Przel`a`czanie okien,Ins-Nowy cennik,Del-Usuwanie cennika,F4-Edycja pozycji,"
         "F7-Zmiana priorytetu,Alt+F7-Przenumerowanie prioryteto`w,F6-Druk,"
         "F2-Zbiorcze dodawanie towaro`w do cennika,Alt+F9-Okno towaro`w/grup towarowych,"
         "Esc-Koniec"},
        {"wybor",
         "Tab-Przel`a`czanie okien,Ins-Nowy cennik,Del-Usuwanie cennika,F4-Edycja pozycji,"
         "F6-Druk,Enter-Wybo`r,Alt+F9-Okno towaro`w/grup towarowych,Esc-Koniec"},
    };
    goods_entry(0, "A", 1, 10, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string upper_line, lower_line;
        Value nr_cennika, nazwa("Pusty"), upust;
        keys().action([&] { upper_line = platform::tk::current_statline(); });
        keys().key(term::K_TAB).action([&] { lower_line = platform::tk::current_statline(); });
        if (c.mode == std::string("wybor"))
            keys().key(term::K_TAB).key(term::K_ENTER);
        else
            keys().key(term::K_TAB).key(term::K_CTRL_W).key('N');  // "Czy kontynuowac` przegla`d ?"
        EXPECT_EQ(pl::viewcenniki(Value(c.mode), nr_cennika, nazwa, upust).str(), nr(0));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(upper_line, c.upper);
        EXPECT_EQ(lower_line, lower);
    }
    // A list without goods entries: Tab does nothing when choosing, Enter chooses the list.
    {
        db::WorkArea& ct = area("cen_tow");
        db::AreaGuard g(ct.number());
        ct.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        ct.delete_record();
        ct.table().flush_record();
        db::_db_unlock(0);
    }
    Value nr_cennika, nazwa("Pusty"), upust;
    ScreenShot after_tab;
    keys().key(term::K_TAB).action(after_tab.take()).key(term::K_ENTER);
    EXPECT_EQ(pl::viewcenniki(Value("wybor"), nr_cennika, nazwa, upust).str(), nr(0));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(after_tab.text.find("Brak towarów w cenniku !"), std::string::npos) << after_tab.text;
}

TEST_F(Register, NewPriorityFromTheFormAndThePicker) {
    for (int n : {0, 1, 2}) list(n, std::string("L") + char('a' + n));
    // On "La" (number 0): F7, yes, priority 2, yes: 1 and 2 shift up, La takes 2.
    keys().key(term::K_F7).key('T').type("2").key(term::K_ENTER).key('T');
    after_progress();
    leave();
    run();
    EXPECT_EQ(lists(), (std::vector<std::string>{nr(2) + " La", nr(1) + " Lb", nr(3) + " Lc"}));
    // The picker opens at the name given and gives the list chosen with Enter.
    Value nr_cennika, nazwa("Lc"), upust;
    keys().key(term::K_ENTER);
    EXPECT_EQ(pl::viewcenniki(Value("wybor"), nr_cennika, nazwa, upust).str(), nr(3));
    EXPECT_EQ(rtrim(nazwa.str()), "Lc");
}

}  // namespace

namespace {

class GroupWindow : public Register {
  protected:
    void SetUp() override {
        Register::SetUp();
        suite::set_no_operator_control();
        list(0, "Hurt");
        group("3", "Gamma");  // no goods
        group("2", "Beta");
        card("B", 1, 4);
        member("B", "2");
        goods_entry(0, "B", 1, 4, 9);  // Beta's goods item stands in the list
    }
    std::vector<std::string> group_entries() {
        std::vector<std::string> out;
        db::WorkArea& ct = area("cen_tow");
        for (uint32_t r = 1; r <= ct.table().record_count(); ++r) {
            ct.go_to(r);
            if (!ct.table().deleted() && db::field_text(ct, "czy_grupa") == "G")
                out.push_back(db::field_text(ct, "cennik") + db::field_text(ct, "grupa") + " " +
                              rtrim(db::field_text(ct, "material")) + " " +
                              str(db::field_num(ct, "cena_sp"), 6, 2) +
                              (db::field_value(ct, "czy_brut").as_log() ? " B" : " N"));
        }
        return out;
    }
    // The form of a new group entry of the empty group window, as the screen shows it; given up.
    ScreenShot new_group_form() {
        ScreenShot form;
        keys().key(term::K_ALT_F9).key(term::K_TAB);
        keys().key('T');                                       // "Czy przypisac` nowa` grupe`?"
        keys().action(form.take()).key(term::K_ESC).key('T');  // given up
        keys().key('N');  // the empty window's question again: back to the list
        leave();
        run();
        return form;
    }
};

TEST_F(GroupWindow, AssignEditAndRemoveAGroup) {
    ScreenShot empty;
    keys().key(term::K_ALT_F9).key(term::K_TAB);
    keys().action(empty.take()).key('T');  // "Czy przypisac` nowa` grupe`?"
    keys().type("Gamma").key(term::K_ENTER).type("7").key(term::K_ENTER).key(term::K_ENTER);
    keys().key('T');  // "Chcesz zapisac` dane?"
    keys().key(term::K_TAB);
    leave();
    run();
    EXPECT_NE(empty.text.find("z  cennikiem  jest  pusty!"), std::string::npos) << empty.text;
    EXPECT_EQ(group_entries(), std::vector<std::string>{nr(0) + "    3 Gamma   7.00 N"});

    // Enter edits the price and the flag; Del removes the entry, and the empty window's
    // question answered no goes back to the list.
    keys().key(term::K_ALT_F9).key(term::K_TAB);
    keys().key(term::K_ENTER).key('T').type("8").key(term::K_ENTER).type("Tak");
    keys().key(term::K_ENTER).key('T');
    keys().key(term::K_TAB);
    leave();
    run();
    EXPECT_EQ(group_entries(), std::vector<std::string>{nr(0) + "    3 Gamma   8.00 B"});
    keys().key(term::K_ALT_F9).key(term::K_TAB).key(term::K_DEL).key('T').key('N');
    leave();
    run();
    EXPECT_TRUE(group_entries().empty());
}

// Another station assigns the group to the list while the form is filled in: the check run
// again under the lock of the entries finds it there, and no second entry of the group is made.
TEST_F(GroupWindow, AGroupAssignedMeanwhileIsNotAssignedTwice) {
    keys().key(term::K_ALT_F9).key(term::K_TAB);
    keys().key('T');  // "Czy przypisac` nowa` grupe`?"
    keys().type("Gamma").key(term::K_ENTER).type("7").key(term::K_ENTER).key(term::K_ENTER);
    keys().action([this] { group_entry(0, "3", "Gamma", 5); });  // the other station's entry
    keys().key('T');                                             // "Chcesz zapisac` dane?"
    keys().key(term::K_ESC);  // already in the list: the dictionary, left
    keys().key(term::K_TAB);
    leave();
    run();
    EXPECT_EQ(group_entries(), std::vector<std::string>{nr(0) + "    3 Gamma   5.00 N"});
}

// The price field of the group form starts one column after its label, as the group field and
// the flag field do: "Cena sprzedaży:" at column 30 ends at 44, the field runs from 46.
TEST_F(GroupWindow, ThePriceFieldOfTheFormStandsOneColumnAfterItsLabel) {
    const ScreenShot form = new_group_form();
    const std::string row = screen_row(form, 13);
    EXPECT_NE(row.find("Cena sprzedaży: " + std::string(12, ' ') + "0.00 "), std::string::npos)
        << form.text;
    EXPECT_TRUE(group_entries().empty());
}

// The window of the group form is titled "Wprowadx` dane" ("Wprowadż dane" on the screen),
// the title the form of a customer's price list carries too, not the price-list form's
// "Wprowadz` dane" ("Wprowadź dane").
TEST_F(GroupWindow, TheGroupFormKeepsItsOwnTitle) {
    const ScreenShot form = new_group_form();
    EXPECT_NE(form.text.find("Wprowadż dane"), std::string::npos) << form.text;
    EXPECT_EQ(form.text.find("Wprowadź dane"), std::string::npos) << form.text;
}

TEST_F(GroupWindow, AGroupWhoseGoodsStandInTheListIsRefused) {
    area("cennik").go_to(1);
    Value grupa, nazwa("Beta");
    // The progress of the goods check (a 0 key holds its look at the keyboard back), then the
    // groups dictionary, left.
    keys().key(0).key(term::K_ESC).key('N');
    EXPECT_FALSE(pl::ok_grupa(grupa, nazwa, false, nr(0)));
    Value g2, n2("Gamma");
    EXPECT_TRUE(pl::ok_grupa(g2, n2, false, nr(0)));
    EXPECT_EQ(g2.str(), "    3");
    group_entry(0, "3", "Gamma", 1);
    keys().key(term::K_ESC).key('N');  // already in the list: the dictionary again, left
    EXPECT_FALSE(pl::ok_grupa(g2, n2, false, nr(0)));
}

}  // namespace

namespace {

class BulkAssignment : public PriceListTest {
  protected:
    void SetUp() override {
        PriceListTest::SetUp();
        list(0, "Hurt");
        list(1, "Detal");
        group("5", "Piatka");
        group_entry(0, "5", "Piatka", 1);
        set("sp_ceny", Value(true));
        set("sp_ce_unik", Value(3));
        set("p_graf", Value(false));
        area("cennik").go_to(2);  // the run adds to "Detal" (number 1)
        db::WorkArea& ct = area("cen_tow");
        ct.set_order(2);
    }
    uint32_t priced_card(const char* material, double magazyn, double cena, double cena1,
                         bool brutto) {
        return add("stan_mag", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"filt", Value("11")},
                                {"material", Value(material)},
                                {"magazyn", Value(magazyn, 3, 0)},
                                {"cena", Value(cena, 13, 2)},
                                {"cena1", Value(cena1, 13, 2)},
                                {"czy_brut", Value(brutto)}});
    }
};

TEST_F(BulkAssignment, EachCardOnceWithItsFirstSalePrice) {
    struct Card {
        const char* material;
        double magazyn, cena;
        const char* status;
    } cards[] = {
        {"A", 1, 10, "towar przypisany"},
        {"A", 2, 10, "towar przypisany"},                         // another warehouse: another card
        {"A", 1, 11, "towar przypisany"},                         // another lot price
        {"E", 1, 5, "nieprzypisany - przypisanie już istnieje"},  // in list 0 already
        {"G", 1, 5, "nieprzypisany - przypisanie w grupie"},      // its group is in list 0
        {"A", 1, 10, "nieprzypisany - przypisanie już istnieje"},  // added above
    };
    goods_entry(0, "E", 1, 5, 1);
    member("G", "5");
    set("sp_ce_unik", Value(1));
    pl::BulkCounts counts;
    db::WorkArea& sm = area("stan_mag");
    int n = 0;
    for (const Card& c : cards) {
        SCOPED_TRACE(std::string(c.material) + " " + std::to_string(c.magazyn));
        sm.go_to(priced_card(c.material, c.magazyn, c.cena, 20 + n, n % 2 == 1));
        const std::string line = pl::dopisz_towar(counts);
        EXPECT_NE(text::to_utf8(line, 852).find(c.status), std::string::npos)
            << text::to_utf8(line, 852);
        EXPECT_EQ(line.substr(0, 8), std::string("|").append(padl(std::to_string(++n), 7)));
    }
    EXPECT_EQ(counts.all, 6);
    EXPECT_EQ(counts.existing, 3);
    EXPECT_EQ(counts.not_written, 0);
    // The entries of "Detal": the cards' own first sale prices and gross flags.
    std::vector<std::string> detal;
    db::WorkArea& ct = area("cen_tow");
    for (uint32_t r = 1; r <= ct.table().record_count(); ++r) {
        ct.go_to(r);
        if (db::field_text(ct, "cennik") == nr(1))
            detal.push_back(rtrim(db::field_text(ct, "material")) +
                            str(db::field_num(ct, "magazyn"), 2, 0) +
                            str(db::field_num(ct, "cena_sp"), 3, 0) +
                            (db::field_value(ct, "czy_brut").as_log() ? " B" : " N"));
    }
    EXPECT_EQ(detal, (std::vector<std::string>{"A 1 20 N", "A 2 21 B", "A 1 22 N"}));
}

}  // namespace

namespace {

class Printout : public PriceListTest {};

TEST_F(Printout, ColumnTableAndCustomerNames) {
    ASSERT_TRUE(db::_open_set("KONTRAHE", "S"));
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("K1")},
                     {"nazwa", Value("Odbiorca Pierwszy")}});
    EXPECT_EQ(rtrim(pl::nazwakontr(padr("K1", 6))), "Odbiorca Pierwszy");
    EXPECT_EQ(pl::nazwakontr(padr("K9", 6)), std::string(70, ' '));
    list(0, "Hurt");
    goods_entry(0, "A", 1, 0, 12.5);
    assign("K1", 0, 0, "ODB");
    area("cennik").go_to(1);
    area("cen_tow").go_to(1);
    area("cenkontr").go_to(1);
    Value wartosci, typy, naglowki, lacz;
    pl::przyg_tab(wartosci, typy, naglowki, lacz);
    ASSERT_EQ(wartosci.arr().size(), 8u);
    const char* levels[] = {" 0|", " 0|", " 0|", " 1|", " 1|", " 1|", " 2|", " 2|"};
    for (size_t i = 1; i <= 8; ++i) EXPECT_EQ(lacz.at(i).str(), levels[i - 1]) << i;
    EXPECT_EQ(typy.at(1).str(), "1c20 ;ViewCenniki(\"wybor\")");
    EXPECT_EQ(naglowki.at(6).str(), "Cena sprzedax`y");
    std::vector<Value> none;
    auto value = [&](size_t i) { return wartosci.at(i).block()->eval(none); };
    EXPECT_EQ(rtrim(value(1).str()), "Hurt");
    EXPECT_DOUBLE_EQ(value(6).num(), 12.5);
    EXPECT_EQ(rtrim(value(7).str()), "ODB");
    EXPECT_EQ(rtrim(value(8).str()), "Odbiorca Pierwszy");
}

}  // namespace

namespace {

// A list's name or remarks by its number; whether a list has goods entries (group entries do not
// count) and whether customers are assigned to it.
TEST_F(Printout, ListLookups) {
    list(0, "Hurt");
    list(1, "Grupowy");
    goods_entry(0, "A", 1, 0, 12.5);
    group_entry(1, "2", "Beta", 4);
    assign("K1", 1);
    db::WorkArea& cn = area("cennik");
    struct Case {
        uint32_t recno;
        bool empty, customers;
    } cases[] = {{1, false, false}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recno);
        cn.go_to(c.recno);
        EXPECT_EQ(pl::empty_cennik(), c.empty);
        EXPECT_EQ(pl::sa_kontrah(), c.customers);
        EXPECT_EQ(cn.recno(), c.recno);
    }
    EXPECT_EQ(rtrim(pl::daj_cennik(Value(1), Value(nr(1)))), "Grupowy");
    EXPECT_EQ(pl::daj_cennik(Value(1), Value(nr(7))), std::string(30, ' '));
    area("cenkontr").go_to(1);
    EXPECT_EQ(rtrim(pl::daj_cennik(Value(1))), "Grupowy");
}

// The printout to a file: each list with its entries from its first goods entry
// on (a list holding only group entries prints none) and its customers' short names; the
// customers' names are not in the default layout.
TEST_F(Printout, ListsWithTheirEntriesAndCustomers) {
    ASSERT_TRUE(db::_open_set("KONTRAHE", "S"));
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("K1")},
                     {"nazwa", Value("Odbiorca Pierwszy")}});
    list(0, "Hurt");
    list(1, "Grupowy");
    goods_entry(0, "A", 1, 0, 12.5);
    group_entry(0, "2", "Beta", 4);
    group_entry(1, "3", "Gamma", 5);
    assign("K1", 0, 0, "ODB");
    platform::tk::set_report_folder(dir);
    keys().key(term::K_F10).keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    keys().type("cenniki.txt").key(term::K_ENTER);
    EXPECT_TRUE(pl::wydr_cen());
    platform::tk::set_report_folder("");
    std::string got;
    ASSERT_TRUE(platform::fs::readfile(dir + "/cenniki.txt", got));
    const std::string text = platform::text::to_utf8(got, 852);
    // The report's rows by the list (its first column), in the order printed.
    std::vector<std::string> rows;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = text.substr(at, end - at);
        if (line.rfind("Hurt ", 0) == 0 || line.rfind("Grupowy ", 0) == 0) {
            std::string words;
            std::istringstream in(line);
            for (std::string w; in >> w;) words += (words.empty() ? "" : " ") + w;
            rows.push_back(words);
        }
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Grupowy 0.00", "Hurt 0.00 A 12.50",
                                              "Hurt 0.00 Beta 4.00", "Hurt 0.00 ODB"}))
        << text;
    EXPECT_EQ(text.find("Odbiorca Pierwszy"), std::string::npos) << text;
    EXPECT_EQ(keys().pending(), 0u);
}

// The whole run through the selection generator: the cards chosen get their entries and the
// run report (header, a line per card, the counts) goes to the device chosen at the start.
TEST_F(BulkAssignment, Goods2TheRunReportGoesToTheChosenDevice) {
    priced_card("A", 1, 10, 20, false);
    priced_card("E", 1, 5, 7, false);
    goods_entry(0, "E", 1, 5, 1);
    set("sp_ce_unik", Value(1));
    ASSERT_TRUE(db::_open_set("JM", "S"));  // the unit column of the goods catalogue
    platform::tk::set_report_folder(dir);
    // F10 runs; the consent for the whole register; the device menu's file entry and its name.
    keys().key(term::K_F10).key('T').keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    keys().type("przyp.txt").key(term::K_ENTER);
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(pl::gr_gen_tow());
    platform::tk::set_report_folder("");
    std::string got;
    ASSERT_TRUE(platform::fs::readfile(dir + "/przyp.txt", got));
    const std::string text = platform::text::to_utf8(got, 852);
    EXPECT_NE(text.find("Przypisywanie towarów do cenników."), std::string::npos) << text;
    EXPECT_NE(text.find("towar przypisany"), std::string::npos) << text;
    EXPECT_NE(text.find("nieprzypisany - przypisanie już istnieje"), std::string::npos) << text;
    EXPECT_NE(text.find("cennika:           1"), std::string::npos) << text;
    // No entry the run added stays locked: another station may edit it at once.
    EXPECT_EQ(area("cen_tow").table().locked_records(), std::vector<uint32_t>{});
}

}  // namespace

namespace {

// The goods window's Ins with goods marked in the picker of the goods field: once the operator
// agrees, every marked card goes into the list at once, each with its own first sale price and
// gross flag; a card already in the list is not entered twice. Whatever ends the question about
// the card already there, other than a yes, only that card is left out (Esc too).
TEST_F(Register, MarkedGoodsAreAddedToTheListTogetherFromTheGoodsWindow) {
    list(0, "Hurt");
    goods_entry(0, "A", 1, 10, 3);
    // Cards with their first sale prices, one of them gross.
    for (const auto& [mat, magazyn, cena, cena1, gross] :
         {std::tuple{"B", 1.0, 4.0, 5.5, false}, std::tuple{"C", 2.0, 7.0, 9.9, true}})
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value(mat)},
                         {"magazyn", Value(magazyn, 3, 0)},
                         {"cena", Value(cena, 13, 2)},
                         {"cena1", Value(cena1, 13, 2)},
                         {"czy_brut", Value(gross)}});
    db::WorkArea& ct = area("cen_tow");
    auto entries = [&] {
        std::vector<std::string> out;
        for (uint32_t r = 1; r <= ct.table().record_count(); ++r) {
            ct.go_to(r);
            if (ct.table().deleted()) continue;
            out.push_back(db::field_text(ct, "cennik") + " " +
                          rtrim(db::field_text(ct, "material")) + " " +
                          alltrim(str(db::field_num(ct, "magazyn"), 3, 0)) + " " +
                          alltrim(str(db::field_num(ct, "cena"), 13, 2)) + " " +
                          alltrim(str(db::field_num(ct, "cena_sp"), 13, 2)) + " " +
                          (db::field_value(ct, "czy_brut").as_log() ? "B" : "N"));
        }
        return out;
    };
    for (const int answer : {int('N'), term::K_ESC}) {
        SCOPED_TRACE(answer);
        ScreenShot picker, asked, skip;
        keys().key(term::K_ENTER);            // into the list's goods
        keys().key(term::K_INS).key('T');     // "Czy dodac` nowy towar ?"
        keys().type("X").key(term::K_ENTER);  // no such goods: the picker
        keys().action(picker.take()).key(term::K_CTRL_PGUP);
        keys().key('+').key('+').key('+');  // A, B and C (each mark moves on to the next card)
        keys().key(term::K_ENTER);
        keys().action(asked.take()).key('T');    // "Chcesz zapisac` towary do cennika?"
        keys().key(term::K_ENTER);               // A: already in the list
        keys().action(skip.take()).key(answer);  // the others are still entered
        after_progress();
        keys().key(term::K_TAB);
        leave();
        run();
        EXPECT_NE(asked.text.find("Zaznaczono grupę towarów."), std::string::npos) << asked.text;
        EXPECT_NE(skip.text.find("Towar: A o cenie: 10.00 z mag. 1"), std::string::npos)
            << skip.text;
        EXPECT_EQ(entries(),
                  (std::vector<std::string>{nr(0) + " A 1 10.00 3.00 N", nr(0) + " B 1 4.00 5.50 N",
                                            nr(0) + " C 2 7.00 9.90 B"}))
            << picker.text << "\n"
            << last.text;
        // B and C go again for the next answer.
        db::AreaGuard g(ct.number());
        for (uint32_t r = 2; r <= ct.table().record_count(); ++r) {
            ct.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            ct.delete_record();
            ct.table().flush_record();
            db::_db_unlock(0);
        }
    }
}

// The price a changed net/gross flag recomputes is shown at once over the form's price field:
// the field (row 13, column 39) holds exactly the new price, with nothing of the old one left
// beside it. Net 100.00 at 23 percent made gross is 123.00.
TEST_F(Register, RecomputedPriceStandsOverThePriceFieldOfTheForm) {
    vat_card();
    list(0, "Hurt");
    goods_entry(0, "V", 1, 10, 100);
    ScreenShot form;
    keys().key(term::K_TAB);                    // the goods window
    keys().key(term::K_F4).key('T');            // "Chcesz zmienic` dane ?"
    keys().key(term::K_ENTER).type("T");        // the price kept; the flag made "Tak"
    keys().key(term::K_UP).key(term::K_ENTER);  // leaving the flag: " Przeliczyc` "
    keys().action(form.take()).key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_TAB);
    leave();
    run();
    const std::string row = screen_row(form, 13);
    EXPECT_NE(row.find("Cena sprzedaży:           123.00 "), std::string::npos) << form.text;
    EXPECT_EQ(row.find("123.000"), std::string::npos) << form.text;
    db::WorkArea& ct = area("cen_tow");
    ct.go_to(1);
    EXPECT_DOUBLE_EQ(db::field_num(ct, "cena_sp"), 123);
    EXPECT_TRUE(db::field_value(ct, "czy_brut").as_log());
}

}  // namespace
