// Recipe products on warehouse documents: the operator's decision and the recipe work table, the
// quantity check of a product against its components' free stock, the save of an internal
// receipt that issues the components lot by lot, of an internal issue that receives them, the
// rebuild of the work table from a stored document, the check before an issue item goes, and
// the receipt's and the issue's saves killed at every point.
//
// Product P (warehouse 1) is made of 5 units of K per unit, realised on internal receipts; K has
// lots of 4 at 1.00, 3 at 2.00 and 1 at 3.00. Product W is realised on internal issues and made
// of 3 units of K per unit.
#include <filesystem>
#include <functional>

#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/demo_forms.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

const std::string kRecipeP = platform::padl("5", 10);
const std::string kRecipeW = platform::padl("6", 10);

class RecipeDocument : public WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        card("P", 1, 0, 0, {{"skladniki", Value(kRecipeP)}, {"typ_rec", Value(1)}});
        card("W", 1, 0, 4, {{"skladniki", Value(kRecipeW)}, {"typ_rec", Value(3)}});
        lot("W", 1, 10.0, 4, 1);
        card("K", 1, 0, 8);
        lot("K", 1, 1.0, 4, 1);
        lot("K", 1, 2.0, 3, 2);
        lot("K", 1, 3.0, 1, 3);
        component(kRecipeP, "K", 5);
        component(kRecipeW, "K", 3);
        set("sp_kontrol", Value(false));
        set("sp_uj_stan", Value(false));
        set("sp_minim", Value(false));
    }
    void lowered_and_revalued(double before);
    void component(const std::string& recipe, const char* mat, double per_unit, int mag = 1) {
        add("skladnik", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"skladniki", Value(recipe)},
                         {"material", Value(mat)},
                         {"magazyn", Value(mag)},
                         {"ilosc", Value(per_unit)}});
    }
    // The kind of the components' issue, "Wsk", numbered by the template given.
    uint32_t issue_kind(const char* szablon = "") {
        return add("dokument", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"dokument", Value("Wsk")},
                                {"nazwa_dok", Value("Wydanie skladnikow")},
                                {"oper_kier", Value("s")},
                                {"magazyn", Value("1")},
                                {"szablon", Value(szablon)}});
    }
    // A new document of the operation with the editor's recipe variables.
    void document(const std::string& operacja) {
        begin_wh(operacja);
        wh_state_->declare("jest_tym_rec", Value(false));
        wh_state_->declare("naz_tym_rec", Value(platform::fs::nazwa_procesu() + "y"));
    }
    // A new item of a recipe product, decided (the question answered with key) and checked as
    // the item form checks it; its row written when the check passed.
    bool item(const char* mat, double ilosc, double cena, int key = platform::term::K_ENTER,
              Value* reason = nullptr, int rec_rzecz = 0) {
        const uint32_t row = add(
            "tymczas", {{"material", Value(mat)}, {"magazyn", Value(1)}, {"cena", Value(cena)}});
        on_item(mat, ilosc, cena, row);
        Value nowy;
        keys().key(key);
        const bool decided = warehouse::czy_rec_pw(nowy, false);
        EXPECT_TRUE(nowy.is_log() && !nowy.log());
        warehouse::ZOkIloscArgs a;
        a.spr_cenka = cena;
        a.lValid = false;
        a.tym_czyrec = decided;
        a.cTextError = reason;
        a.rec_rzecz = rec_rzecz;
        platform::term::set_lastkey(13);
        db::WorkArea& t = area("tymczas");
        t.go_to(row);
        // A receipt's booking asks whether to change the lot's sale prices: kept. A check that
        // refuses before its booking leaves the answer unread.
        const bool receipt = mv::text("operacja") == "3";
        if (receipt) keys().key('N');
        const bool ok = warehouse::z_ok_ilosc(a);
        if (receipt && keys().pending() > 0) platform::term::inkey(0);
        if (ok) {
            t.go_to(row);
            db::put_field(t, "ilosc", Value(ilosc));
            db::put_field(t, "czy_recep", Value(decided));
            db::put_field(t, "wartosc_p", Value(platform::e_round(ilosc * cena, 2)));
            db::put_field(t, "vat_symbol", Value("A"));
            db::put_field(t, "grupa", Value("t"));
        }
        return ok;
    }
    // The component sub-items of a reference as "material cena il_analit nr_poz_gl".
    std::vector<std::string> sub_items(const std::string& odn) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn || db::field_text(p, "nr_poz") != "    0")
                continue;
            out.push_back(platform::alltrim(db::field_text(p, "material")) + " " +
                          platform::alltrim(platform::str(db::field_num(p, "cena"), 13, 2)) + " " +
                          qty(db::field_num(p, "il_analit")) + " " +
                          platform::alltrim(db::field_text(p, "nr_poz_gl")));
        }
        return out;
    }
    // The rows of TYM_REC as "kind material cena ilosc/old/pocz".
    std::vector<std::string> work_rows() {
        std::vector<std::string> out;
        db::WorkArea& t = area("tym_rec");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted()) continue;
            out.push_back(db::field_text(t, "czy_old") + " " +
                          platform::alltrim(db::field_text(t, "material")) + " " +
                          platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2)) + " " +
                          qty(db::field_num(t, "ilosc")) + "/" +
                          qty(db::field_num(t, "old_ilosc")) + "/" +
                          qty(db::field_num(t, "pocz_ilosc")));
        }
        return out;
    }
    // The stored internal issue odn opened again for editing as the editor opens it: its product
    // item W back in a fresh work table, its component rows rebuilt from the stored sub-items.
    void open_stored_issue(const std::string& odn) {
        area("tymczas").table().zap();
        drop_work_table();
        mv::assign("jest_tym_rec", Value(false));
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == odn && db::field_text(p, "nr_poz") == "    1")
                break;
        }
        add("tymczas", {{"material", Value("W")}, {"magazyn", Value(1)}, {"ilosc", Value(1)}});
        mv::assign("ostat_stary", Value(1));  // the items the document had when opened
        bool jest = false;
        ASSERT_TRUE(warehouse::spr_rec_poz(jest, "przychod"));
        mv::assign("jest_tym_rec", Value(true));
    }
    // The item form's variables of a product item, STAN_MAG on the product's card and TYMCZAS on
    // the item's row, as the quantity check finds them.
    void on_item(const char* mat, double ilosc, double cena, uint32_t row) {
        for (const auto& [n, v] :
             std::initializer_list<std::pair<const char*, Value>>{{"_ilosc", Value(ilosc)},
                                                                  {"_cena", Value(cena)},
                                                                  {"_cena_bez", Value(cena)},
                                                                  {"_material", Value(mat)},
                                                                  {"_magazyn", Value(1)},
                                                                  {"_grupa", Value("t")}})
            mv::assign(n, v);
        db::WorkArea& s = area("stan_mag");
        s.set_order(4);
        ASSERT_TRUE(s.seek(Value(platform::text::_pl(
            "00011" + std::string("11") + platform::padr(mat, 13) + platform::str(1, 3)))));
        db::WorkArea& t = area("tymczas");
        db::areas().select_area(t.number());
        t.go_to(row);
    }
    void drop_work_table() {
        if (db::WorkArea* t = db::areas().find("tym_rec")) db::areas().close(t->number());
    }
    double taken(const char* mat) { return num(records("11", mat, 1).front().recno, "zdjety"); }
    // The stored receipt odn opened again for editing as the editor opens it: its product item
    // back in a fresh work table at its stored quantity and price, its component rows rebuilt.
    uint32_t open_stored(const std::string& odn, double ilosc, double cena) {
        area("tymczas").table().zap();
        drop_work_table();
        mv::assign("jest_tym_rec", Value(false));
        mv::assign("czy_edycja", Value(true));
        mv::assign("ostat_stary", Value(1));
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == odn && db::field_text(p, "nr_poz") == "    1")
                break;
        }
        const uint32_t row = add("tymczas", {{"material", Value("P")},
                                             {"magazyn", Value(1)},
                                             {"ilosc", Value(ilosc)},
                                             {"old_ilosc", Value(ilosc)},
                                             {"cena", Value(cena)},
                                             {"old_cena", Value(cena)},
                                             {"czy_recep", Value(true)},
                                             {"wartosc_p", Value(ilosc * cena)},
                                             {"vat_symbol", Value("A")},
                                             {"grupa", Value("t")}});
        db::areas().select_area(p.number());
        bool jest = false;
        EXPECT_TRUE(warehouse::spr_rec_poz(jest, "rozchod_wew"));
        mv::assign("jest_tym_rec", Value(jest));
        return row;
    }
    // The opened item's quantity changed from old to ilosc in the item form, its price following
    // the real value of its components (the lot's sale prices kept when asked); the item form
    // then stores the quantity and the price. The price the check gave back.
    double edit_revalued(uint32_t row, double old, double ilosc, double cena) {
        on_item("P", ilosc, cena, row);
        db::WorkArea& t = area("tymczas");
        warehouse::ZOkIloscArgs a;
        a.old_il = old;
        a.spr_cenka = cena;
        a.tym_czyrec = true;
        a.czy_new = false;
        a.rec_rzecz = 1;
        a.lValid = false;
        platform::term::set_lastkey(13);
        keys().key('N');
        EXPECT_TRUE(warehouse::z_ok_ilosc(a));
        if (keys().pending() > 0) platform::term::inkey(0);
        const double new_cena = mv::num("_cena");
        t.go_to(row);
        db::put_field(t, "ilosc", Value(ilosc));
        db::put_field(t, "cena", Value(new_cena));
        db::put_field(t, "wartosc_p", Value(platform::e_round(ilosc * new_cena, 2)));
        return new_cena;
    }
    // The lots of the goods in warehouse 1 as "cena ilosc zdjety", in record order.
    std::vector<std::string> lot_states(const char* mat) {
        std::vector<std::string> out;
        for (const Row_& r : lot_rows(mat, 1))
            out.push_back(platform::alltrim(platform::str(r.cena, 13, 2)) + " " + qty(r.ilosc) +
                          " " + qty(num(r.recno, "zdjety")));
        return out;
    }
};

TEST_F(RecipeDocument, TheDecisionMakesTheWorkTableOrKeepsTheItemPlain) {
    document("3");
    // No: plain goods, no table.
    EXPECT_TRUE(item("P", 1, 10, 'N'));
    EXPECT_FALSE(mv::log("jest_tym_rec"));
    EXPECT_EQ(db::areas().find("tym_rec"), nullptr);
    EXPECT_EQ(taken("K"), 0);
    // Yes: the table made and the components held off.
    EXPECT_TRUE(item("P", 1, 10));
    EXPECT_TRUE(mv::log("jest_tym_rec"));
    EXPECT_EQ(work_rows(), (std::vector<std::string>{"  K 0.00 5/5/0"}));
    EXPECT_EQ(taken("K"), 5);
    // A recipe number without lines: plain goods with a message.
    card("Q", 1, 0, 0, {{"skladniki", Value(platform::padl("9", 10))}, {"typ_rec", Value(1)}});
    EXPECT_TRUE(item("Q", 1, 10));
    EXPECT_FALSE(db::field_value(area("tymczas"), "czy_recep").log());
}

TEST_F(RecipeDocument, TheQuantityCheckWeighsEveryComponentAgainstItsFreeStock) {
    struct Case {
        const char* name;
        const char* product;
        double ilosc;
        bool control;
        bool result;
        const char* reason;
        double taken_k;
    };
    card("X", 1, 0, 0, {{"skladniki", Value(platform::padl("7", 10))}, {"typ_rec", Value(1)}});
    component(platform::padl("7", 10), "NOCARD", 1);
    const Case cases[] = {
        {"within the free stock", "P", 1, true, true, "", 5},
        {"beyond the free stock", "P", 2, true, false, "brak na magazynie", 0},
        {"beyond, without stock control", "P", 2, false, true, "", 10},
        {"a component without its card", "X", 1, true, false, "brak skladnika receptury", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drop_work_table();
        area("tymczas").table().zap();
        for (const Row_& r : records("11", "K", 1)) change(r.recno, {{"zdjety", Value(0)}});
        set("sp_kontrol", Value(c.control));
        document("3");
        Value reason("");
        EXPECT_EQ(item(c.product, c.ilosc, 10, platform::term::K_ENTER, &reason), c.result);
        EXPECT_EQ(reason.as_str(), c.reason);
        EXPECT_EQ(taken("K"), c.taken_k);
        EXPECT_FALSE(db::jest_semaf(Value(0)));
    }
}

TEST_F(RecipeDocument, AReceiptIssuesTheComponentsLotByLotTheLastTakingTheRest) {
    document("3");
    ASSERT_TRUE(item("P", 2, 10));
    EXPECT_EQ(taken("K"), 10);
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    EXPECT_EQ(doc_items(odn), (std::vector<std::string>{"P 1 10.00 2 1/1", "K 1 1.00 0 0/1",
                                                        "K 1 2.00 0 0/1", "K 1 3.00 0 0/1"}));
    EXPECT_EQ(sub_items(odn), (std::vector<std::string>{"K 1.00 4 1", "K 2.00 3 1", "K 3.00 3 1"}));
    EXPECT_EQ(lot_quantities("K"), (std::vector<double>{0, 0, -2}));
    EXPECT_EQ(card_quantity("K"), -2);
    EXPECT_EQ(taken("K"), 0);
    EXPECT_EQ(card_quantity("P"), 2);
    EXPECT_FALSE(journal_left());

    // Opened again, the stored lot shares and the component's booking come back.
    area("tymczas").table().zap();
    drop_work_table();
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") == odn && db::field_text(p, "nr_poz") == "    1") break;
    }
    add("tymczas", {{"material", Value("P")}, {"magazyn", Value(1)}, {"ilosc", Value(2)}});
    db::areas().select_area(p.number());
    bool jest = false;
    ASSERT_TRUE(warehouse::spr_rec_poz(jest, "rozchod_wew"));
    EXPECT_TRUE(jest);
    EXPECT_EQ(work_rows(), (std::vector<std::string>{"T K 1.00 4/4/4", "  K 0.00 10/10/10",
                                                     "T K 2.00 3/3/3", "T K 3.00 3/3/3"}));
    EXPECT_TRUE(db::field_value(area("tymczas"), "czy_recep").log());
}

// A stored receipt of 2 of the product (its component issued 4 at 1.00, 3 at 2.00 and 3 at
// 3.00) opened again and changed without costing: the stored shares are issued again in their
// order up to the new quantity of the component, the parts not re-used go back to their lots,
// and what the shares do not cover comes from the lots in lot order, the last taking the rest.
// Lowered to 1 (5 of K): 4 at 1.00 and 1 at 2.00 re-used, 2 back at 2.00 and 3 at 3.00.
// Raised to 3 (15 of K): the three shares re-used, the lots at 1.00 and 2.00 empty, the last
// lot gives the 5 more at 3.00.
TEST_F(RecipeDocument, AnEditedReceiptReusesItsStoredSharesUpToTheNewQuantity) {
    struct Case {
        const char* name;
        double ilosc;
        std::vector<std::string> subs;
        std::vector<double> k_lots;
        double k_card;
    };
    const Case cases[] = {
        {"lowered", 1, {"K 1.00 4 1", "K 2.00 1 1"}, {0, 2, 1}, 3},
        {"raised", 3, {"K 1.00 4 1", "K 2.00 3 1", "K 3.00 8 1"}, {0, 0, -7}, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        document("3");
        ASSERT_TRUE(item("P", 2, 10));
        ASSERT_TRUE(save_wh());
        const std::string odn = mv::text("_odnosnik");
        const uint32_t row = open_stored(odn, 2, 10);
        on_item("P", c.ilosc, 10.0, row);
        db::WorkArea& t = area("tymczas");
        warehouse::ZOkIloscArgs a;
        a.old_il = 2;
        a.spr_cenka = 10;
        a.tym_czyrec = true;
        a.czy_new = false;
        a.lValid = false;
        platform::term::set_lastkey(13);
        keys().key('N');
        ASSERT_TRUE(warehouse::z_ok_ilosc(a));
        if (keys().pending() > 0) platform::term::inkey(0);
        t.go_to(row);
        db::put_field(t, "ilosc", Value(c.ilosc));
        db::put_field(t, "wartosc_p", Value(c.ilosc * 10));
        ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
        EXPECT_EQ(sub_items(odn), c.subs);
        EXPECT_EQ(lot_quantities("K"), c.k_lots);
        EXPECT_EQ(card_quantity("K"), c.k_card);
        EXPECT_EQ(taken("K"), 0);
        EXPECT_EQ(card_quantity("P"), c.ilosc);
        EXPECT_FALSE(journal_left());
    }
}

// A receipt of 1 of the product needs 5 of K: the lot at 1.00 gives its 4, the lot at 2.00
// only the 1 still wanted of its 3, and the last lot nothing.
TEST_F(RecipeDocument, AReceiptTakesFromALotNoMoreThanItStillNeeds) {
    document("3");
    ASSERT_TRUE(item("P", 1, 10));
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    EXPECT_EQ(sub_items(odn), (std::vector<std::string>{"K 1.00 4 1", "K 2.00 1 1"}));
    EXPECT_EQ(lot_quantities("K"), (std::vector<double>{0, 2, 1}));
    EXPECT_EQ(card_quantity("K"), 3);
    EXPECT_EQ(taken("K"), 0);
}

// A product R made of 1 of M a unit, M's lots holding 0.7, 0.3 and 1: a receipt of 1 takes
// the 0.7 and the 0.3 and leaves the last lot alone (no sub-item of what is left of 1 less 0.7
// less 0.3 in binary fractions).
TEST_F(RecipeDocument, AReceiptTakesFractionalLotsWithoutAHairLeft) {
    const std::string recipe = platform::padl("8", 10);
    card("R", 1, 0, 0, {{"skladniki", Value(recipe)}, {"typ_rec", Value(1)}});
    card("M", 1, 0, 2);
    lot("M", 1, 1.0, 0.7, 1);
    lot("M", 1, 2.0, 0.3, 2);
    lot("M", 1, 3.0, 1, 3);
    component(recipe, "M", 1);
    document("3");
    ASSERT_TRUE(item("R", 1, 10));
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    EXPECT_EQ(sub_items(odn), (std::vector<std::string>{"M 1.00 0.7 1", "M 2.00 0.3 1"}));
    EXPECT_EQ(lot_quantities("M"), (std::vector<double>{0, 0, 1}));
}

// A stored receipt of 2 of the product opened again for editing, its item at the quantity
// `before` (the stored 2, or what an earlier check of this edit lowered it to, holding the
// difference at the stored price), then lowered to 1 while its price follows the real value of
// its components.
void RecipeDocument::lowered_and_revalued(double before) {
    document("3");
    ASSERT_TRUE(item("P", 2, 10));
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    // 10 more of the component at 4.00, the lot its next share is taken from.
    lot("K", 1, 4.0, 10, 4);
    change(records("11", "K", 1).front().recno, {{"ilosc", Value(8.0)}});

    // Opened again for editing: the stored item and its component rows come back.
    area("tymczas").table().zap();
    drop_work_table();
    mv::assign("jest_tym_rec", Value(false));
    mv::assign("czy_edycja", Value(true));
    mv::assign("ostat_stary", Value(1));
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") == odn && db::field_text(p, "nr_poz") == "    1") break;
    }
    const uint32_t row = add("tymczas", {{"material", Value("P")},
                                         {"magazyn", Value(1)},
                                         {"ilosc", Value(before)},
                                         {"old_ilosc", Value(2)},
                                         {"cena", Value(10.0)},
                                         {"old_cena", Value(10.0)},
                                         {"czy_recep", Value(true)},
                                         {"wartosc_p", Value(20.0)},
                                         {"vat_symbol", Value("A")},
                                         {"grupa", Value("t")}});
    db::areas().select_area(p.number());
    bool jest = false;
    ASSERT_TRUE(warehouse::spr_rec_poz(jest, "rozchod_wew"));
    mv::assign("jest_tym_rec", Value(jest));

    // The quantity lowered to 1 in the item form.
    for (const auto& [n, v] :
         std::initializer_list<std::pair<const char*, Value>>{{"_ilosc", Value(1)},
                                                              {"_cena", Value(10.0)},
                                                              {"_cena_bez", Value(10.0)},
                                                              {"_material", Value("P")},
                                                              {"_magazyn", Value(1)},
                                                              {"_grupa", Value("t")}})
        mv::assign(n, v);
    db::WorkArea& s = area("stan_mag");
    s.set_order(4);
    ASSERT_TRUE(s.seek(Value(platform::text::_pl("00011" + std::string("11") +
                                                 platform::padr("P", 13) + platform::str(1, 3)))));
    db::WorkArea& t = area("tymczas");
    db::areas().select_area(t.number());
    t.go_to(row);
    warehouse::ZOkIloscArgs a;
    a.old_il = before;
    // What an earlier lowering in this edit held, on the card and the lot at the stored price.
    if (before < 2) {
        change(records("11", "P", 1).front().recno, {{"zdjety", Value(2 - before)}});
        for (const Row_& r : lot_rows("P", 1))
            if (r.cena == 10) change(r.recno, {{"zdjety", Value(2 - before)}});
    }
    a.spr_cenka = 10;
    a.tym_czyrec = true;
    a.czy_new = false;
    a.rec_rzecz = 1;
    a.lValid = false;
    platform::term::set_lastkey(13);
    ScreenShot question;
    keys().action(question.take()).key('N');  // the new lot's sale prices kept
    ASSERT_TRUE(warehouse::z_ok_ilosc(a));
    EXPECT_NE(question.text.find("Czy zmienić (wprowadzić) ceny sprzedaży ?"), std::string::npos)
        << question.text;
    EXPECT_EQ(keys().pending(), 0u);
    const double new_cena = mv::num("_cena");
    ASSERT_NE(new_cena, 10);
    auto lot_taken = [&](double cena) {
        for (const Row_& r : lot_rows("P", 1))
            if (r.cena == cena) return num(r.recno, "zdjety");
        return -100.0;
    };
    EXPECT_EQ(taken("P"), 1);
    EXPECT_EQ(lot_taken(10), 0);
    EXPECT_EQ(lot_taken(new_cena), 1);

    // Saved at the new price, as the editor saves a document opened for editing.
    t.go_to(row);
    db::put_field(t, "ilosc", Value(1));
    db::put_field(t, "cena", Value(new_cena));
    db::put_field(t, "wartosc_p", Value(new_cena));
    ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
    EXPECT_EQ(card_quantity("P"), 1);
    EXPECT_EQ(taken("P"), 0);
    std::vector<std::string> lots;
    for (const Row_& r : lot_rows("P", 1))
        lots.push_back(platform::alltrim(platform::str(r.cena, 13, 2)) + " " + qty(r.ilosc) + " " +
                       qty(num(r.recno, "zdjety")));
    EXPECT_EQ(lots, (std::vector<std::string>{
                        "10.00 0 0", platform::alltrim(platform::str(new_cena, 13, 2)) + " 1 0"}));
    EXPECT_EQ(doc_items(odn).front(),
              "P 1 " + platform::alltrim(platform::str(new_cena, 13, 2)) + " 1 1/1");
    EXPECT_FALSE(journal_left());
}

// A stored receipt of 2 of the product lowered to 1 while its price follows the real value of
// its components: the holding at the old price (none: the item was at its stored quantity) is
// given back, and the lowering held at the new price from the stored quantity, so the card and
// the new price's lot each hold 1 and the old lot nothing; the save then leaves nothing held,
// the stored 2 gone from the old price's lot and the 1 received in the new price's lot.
TEST_F(RecipeDocument, AnEditedReceiptRevaluedFromItsComponentsIsHeldAtItsNewPrice) {
    lowered_and_revalued(2);
}

// The same stored receipt of 2, first lowered to 1.5 in the item form (0.5 held at its stored
// price), then lowered to 1 while its price follows its components: the stored price's holding
// is given back and the new price's lot holds what the stored 2 lose, 1, not the 0.5 that the
// step from 1.5 would.
TEST_F(RecipeDocument, AReceiptLoweredThenRevaluedIsHeldFromItsStoredQuantity) {
    lowered_and_revalued(1.5);
}

// A stored receipt of 2 of the product (its component issued 4 at 1.00, 3 at 2.00 and 3 at
// 3.00) edited with its price following the real value of its components: the costing takes the
// new quantity's component shares from the lots that have it free, and the save gives the stored
// shares back to their lots whole and issues the new shares once, so that every lot and the card
// hold what the saved document says was issued and nothing stays taken off. The product's lots
// as the document holds it: at the new price when the price changed, else at the old one.
TEST_F(RecipeDocument, AnEditedRevaluedReceiptGivesTheStoredSharesBackAndIssuesTheNewOnes) {
    struct Case {
        const char* name;
        double ilosc;     // the new quantity of the product
        double lot_cena;  // the component's lot with free stock before the edit
        double lot_ilosc;
        double cena;  // the product's price after the check
        std::vector<std::string> k_lots;
        double k_card;  // its stock before the edit, the stored 10 back, the new shares issued
        std::vector<std::string> subs;
        std::vector<std::string> p_lots;
    };
    const Case cases[] = {
        // 5 of K taken from the new lot at 4.00: 20.00 a unit.
        {"lowered, revalued",
         1,
         4.0,
         10,
         20,
         {"1.00 4 0", "2.00 3 0", "3.00 1 0", "4.00 5 0"},
         8 + 10 - 5,
         {"K 4.00 5 1"},
         {"10.00 0 0", "20.00 1 0"}},
        // 15 of K, all from the last lot at 4.00 (10 there): 60.00 for 3, 20.00 a unit.
        {"raised, revalued",
         3,
         4.0,
         10,
         20,
         {"1.00 4 0", "2.00 3 0", "3.00 1 0", "4.00 -5 0"},
         8 + 10 - 15,
         {"K 4.00 15 1"},
         {"10.00 0 0", "20.00 3 0"}},
        // 5 of K from the lot at 2.00 (10 free there): 10.00 a unit, the stored price.
        {"lowered, price unchanged",
         1,
         2.0,
         10,
         10,
         {"1.00 4 0", "2.00 8 0", "3.00 1 0"},
         8 + 10 - 5,
         {"K 2.00 5 1"},
         {"10.00 1 0"}},
        // 15 of K from the lot at 2.00 (15 free there): 30.00 for 3, the stored price.
        {"raised, price unchanged",
         3,
         2.0,
         15,
         10,
         {"1.00 4 0", "2.00 3 0", "3.00 1 0"},
         13 + 10 - 15,
         {"K 2.00 15 1"},
         {"10.00 3 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        document("3");
        ASSERT_TRUE(item("P", 2, 10));
        ASSERT_TRUE(save_wh());
        const std::string odn = mv::text("_odnosnik");
        ASSERT_EQ(sub_items(odn),
                  (std::vector<std::string>{"K 1.00 4 1", "K 2.00 3 1", "K 3.00 3 1"}));
        // Stock of K comes in meanwhile: a new lot at 4.00 or more at 2.00.
        if (c.lot_cena == 4.0)
            lot("K", 1, 4.0, c.lot_ilosc, 4);
        else
            for (const Row_& r : lot_rows("K", 1))
                if (r.cena == c.lot_cena) change(r.recno, {{"ilosc", Value(c.lot_ilosc)}});
        change(records("11", "K", 1).front().recno, {{"ilosc", Value(-2 + c.lot_ilosc)}});

        const uint32_t row = open_stored(odn, 2, 10);
        EXPECT_EQ(edit_revalued(row, 2, c.ilosc, 10), c.cena);
        ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));

        EXPECT_EQ(lot_states("K"), c.k_lots);
        EXPECT_EQ(card_quantity("K"), c.k_card);
        EXPECT_EQ(taken("K"), 0);
        EXPECT_EQ(sub_items(odn), c.subs);
        EXPECT_EQ(lot_states("P"), c.p_lots);
        EXPECT_EQ(card_quantity("P"), c.ilosc);
        EXPECT_EQ(taken("P"), 0);
        EXPECT_FALSE(journal_left());
    }
}

// A product costed from its component's two lots of one price (2.00, bought on 1 and 2 March,
// 3 and 4 of them): the 5 it needs are 3 held off the older lot and 2 off the newer, each share
// kept apart and given back to its own lot when the item is costed again; the save issues each
// from its own lot and leaves nothing held off. Product Q: 5 of M a unit.
TEST_F(RecipeDocument, AComponentCostedFromTwoLotsOfOnePriceKeepsEachLotsShare) {
    const std::string recipe = platform::padl("9", 10);
    card("Q", 1, 0, 0, {{"skladniki", Value(recipe)}, {"typ_rec", Value(1)}});
    card("M", 1, 0, 7);
    lot("M", 1, 2.0, 3, 1);
    lot("M", 1, 2.0, 4, 2);
    component(recipe, "M", 5);
    document("3");
    ASSERT_TRUE(item("Q", 1, 1, platform::term::K_ENTER, nullptr, 1));
    EXPECT_EQ(mv::num("_cena"), 10);
    const auto shares = [&] {
        std::vector<std::string> out;
        for (const std::string& r : work_rows())
            if (r.starts_with("R ")) out.push_back(r);
        return out;
    };
    EXPECT_EQ(shares(), (std::vector<std::string>{"R M 2.00 3/0/0", "R M 2.00 2/0/0"}));
    EXPECT_EQ(lot_states("M"), (std::vector<std::string>{"2.00 3 3", "2.00 4 2"}));
    // Costed again at the same quantity, under the stock table's lock as the quantity check
    // costs: the shares are given back to their lots and taken again alike.
    area("tymczas").go_to(1);
    double value = 0;
    {
        db::AreaGuard g(area("stan_mag").number());
        ASSERT_TRUE(db::_file_lock());
        EXPECT_TRUE(warehouse::wart_rec(value, "Q", 1));
        db::_db_unlock(0);
    }
    EXPECT_EQ(value, 10);
    EXPECT_EQ(shares(), (std::vector<std::string>{"R M 2.00 3/0/0", "R M 2.00 2/0/0"}));
    EXPECT_EQ(lot_states("M"), (std::vector<std::string>{"2.00 3 3", "2.00 4 2"}));
    ASSERT_TRUE(save_wh());
    EXPECT_EQ(lot_states("M"), (std::vector<std::string>{"2.00 0 0", "2.00 2 0"}));
    EXPECT_EQ(card_quantity("M"), 2);
    EXPECT_EQ(taken("M"), 0);
    EXPECT_EQ(sub_items(mv::text("_odnosnik")), (std::vector<std::string>{"M 2.00 5 1"}));
    EXPECT_FALSE(journal_left());
}

// The stock on a date counts an internal receipt's component sub-lines against the component
// (they left its lots) and the product's line for the product; in value at the lots' prices.
TEST_F(RecipeDocument, TheStockOnADateTakesAnInternalReceiptsComponentsOff) {
    document("3");
    ASSERT_TRUE(item("P", 2, 10));
    ASSERT_TRUE(save_wh());
    // The internal receipt as the kinds' register marks it: received, internal turnover.
    mark_kind("Pw ", {{"oper_kier", "z"}, {"magazyn", "1"}});
    const platform::Date after = platform::make_date(2099, 12, 31);
    struct Case {
        const char* material;
        bool values;
        double ilosc, wartosc;
    } cases[] = {{"K", true, -10, -(4 * 1.0 + 3 * 2.0 + 3 * 3.0)}, {"P", false, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        stock::StockAtDateState st;
        stock::StdzTowArgs a;
        a.ddata = after;
        a.cMat = platform::padr(c.material, 13);
        a.nMag = 1;
        a.nCena = 0;
        double wart = 0;
        if (c.values) a.wart_zak = &wart;
        double stan = 0;
        ASSERT_TRUE(stock::stdz_tow(a, stan, st));
        EXPECT_DOUBLE_EQ(stan, c.ilosc);
        EXPECT_NEAR(wart, c.wartosc, 0.005);
    }
}

TEST_F(RecipeDocument, AnIssueReceivesTheComponentsAtTheSplitPriceAndGuardsTheirDeletion) {
    // Under stock control a new issue item has brought no component in yet: nothing to keep free.
    set("sp_kontrol", Value(true));
    document("1");
    Value reason("");
    ASSERT_TRUE(item("W", 1, 10, platform::term::K_ENTER, &reason)) << reason.as_str();
    set("sp_kontrol", Value(false));
    // 10.00 over 3 units: 2 at 3.33 and 1 at 3.34; a receipt frees nothing before it is saved.
    EXPECT_EQ(work_rows(), (std::vector<std::string>{"  K 3.33 2/2/0", "  K 3.34 1/1/0"}));
    EXPECT_EQ(taken("K"), 0);
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    EXPECT_EQ(sub_items(odn), (std::vector<std::string>{"K 3.33 2 1", "K 3.34 1 1"}));
    EXPECT_EQ(card_quantity("K"), 11);
    EXPECT_EQ(lot_quantities("K"), (std::vector<double>{4, 3, 1, 2, 1}));
    EXPECT_EQ(taken("K"), 0);
    EXPECT_EQ(card_quantity("W"), 3);

    // Opened again for editing: each stored sub-item is a booked row at its price.
    open_stored_issue(odn);
    EXPECT_EQ(work_rows(), (std::vector<std::string>{"  K 3.33 2/2/2", "  K 3.34 1/1/1"}));
    mv::assign("czy_edycja", Value(true));
    set("sp_kontrol", Value(true));
    // What the item brought is still free: it may go.
    EXPECT_TRUE(warehouse::ok_skl_ww(true));
    // Another station took one unit of the lot at 3.33 meanwhile: the deletion is refused.
    for (const Row_& r : lot_rows("K", 1))
        if (r.cena == 3.33) change(r.recno, {{"zdjety", Value(1)}});
    EXPECT_FALSE(warehouse::ok_skl_ww(true));
    // The check of a lowered quantity: to 0 refused, unchanged allowed.
    area("skladnik").go_top();
    while (db::field_text(area("skladnik"), "skladniki") != kRecipeW) area("skladnik").skip(1);
    EXPECT_FALSE(warehouse::ok_an_skl(0));
    EXPECT_TRUE(warehouse::ok_an_skl(1));
    // The component's card needs only what the item no longer brings: with 2 free there, the
    // unchanged quantity needs nothing of it, the deletion all 3 the item brought.
    for (const Row_& r : lot_rows("K", 1)) change(r.recno, {{"zdjety", Value(0)}});
    const Row_ k = records("11", "K", 1).front();
    change(k.recno, {{"zdjety", Value(k.ilosc - 2)}});
    EXPECT_TRUE(warehouse::ok_an_skl(1));
    EXPECT_FALSE(warehouse::ok_an_skl(0));
}

// A lowered issue item withdraws from each lot its share of what it no longer brings: booked
// 2 at 3.33 and 1 at 3.34, lowered to half a unit (1.5 of K) it keeps 1 and 0.5, so it needs 1
// free on the first lot and 0.5 on the second (the card 1.5).
TEST_F(RecipeDocument, ALoweredIssueItemNeedsEachLotsShareOfWhatItNoLongerBrings) {
    document("1");
    ASSERT_TRUE(item("W", 1, 10));
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    open_stored_issue(odn);
    ASSERT_EQ(work_rows(), (std::vector<std::string>{"  K 3.33 2/2/2", "  K 3.34 1/1/1"}));
    db::WorkArea& skl = area("skladnik");
    for (skl.go_top(); db::field_text(skl, "skladniki") != kRecipeW; skl.skip(1)) {
    }
    const struct {
        double free_333, free_334;
        bool ok;
        const char* wanted;  // the message's required quantity, or nothing
    } cases[] = {{1, 0.5, true, ""},
                 {0.9, 0.5, false, "Wymagana ilość:     1.00000"},
                 {1, 0.4, false, "Wymagana ilość:     0.50000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.free_333) + " " + std::to_string(c.free_334));
        for (const Row_& r : lot_rows("K", 1)) {
            if (r.cena == 3.33) change(r.recno, {{"zdjety", Value(r.ilosc - c.free_333)}});
            if (r.cena == 3.34) change(r.recno, {{"zdjety", Value(r.ilosc - c.free_334)}});
        }
        stock_testing::ScreenShot shot;
        if (!c.ok) keys().action(shot.take()).key(platform::term::K_ENTER);
        EXPECT_EQ(warehouse::ok_an_skl(0.5), c.ok);
        if (!c.ok) {
            EXPECT_NE(shot.text.find(c.wanted), std::string::npos) << shot.text;
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
    // What the item has booked of K is both its rows, 3; a lot share of kind "T" and another
    // item's row are not the item's booking.
    area("tymczas").go_to(1);
    add("tym_rec", {{"czy_old", Value("T")},
                    {"nr_poz_gl", Value("    1")},
                    {"material", Value("K")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(5)}});
    add("tym_rec", {{"czy_old", Value(" ")},
                    {"nr_poz_gl", Value("    2")},
                    {"material", Value("K")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(7)}});
    area("tymczas").go_to(1);
    EXPECT_EQ(warehouse::ilosc_zabrana(), 3);
}

TEST_F(RecipeDocument, AnItemWithoutItsComponentRowsAbandonsTheWholeSave) {
    document("3");
    ASSERT_TRUE(item("P", 1, 10));
    area("tym_rec").table().zap();
    ASSERT_FALSE(save_wh());
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_EQ(card_quantity("K"), 8);
    EXPECT_EQ(card_quantity("P"), 0);
}

}  // namespace

namespace {

TEST_F(RecipeDocument, AReceiptGetsTheIssueOfItsComponentsLinkedBothWays) {
    issue_kind();
    set("sp_ww_skl", Value(3));
    document("3");
    ASSERT_TRUE(item("P", 2, 10));
    // Only one issue kind: taken without the list; the number proposed is accepted; the
    // issue's printout is given up in its copies dialogue.
    keys().key(platform::term::K_ENTER).key(platform::term::K_ESC);
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    db::WorkArea& n = area("naglowek");
    const uint32_t receipt = header_of("Pw ");
    const uint32_t issue = header_of("Wsk");
    ASSERT_GT(receipt, 0u);
    ASSERT_GT(issue, 0u);
    n.go_to(issue);
    const std::string issue_odn = db::field_text(n, "odnosnik");
    EXPECT_EQ(issue_odn, platform::str(platform::val(odn) + 1, 6));
    EXPECT_EQ(db::field_num(n, "wtorny"), 1);
    EXPECT_TRUE(db::field_value(n, "czy_nic").as_log(false));
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 19.0);
    EXPECT_EQ(platform::left(db::field_text(n, "opis"), 3), "Pw ");
    n.go_to(receipt);
    EXPECT_EQ(db::field_num(n, "wtorny"), 2);
    EXPECT_EQ(platform::left(db::field_text(n, "opis"), 3), "Wsk");
    EXPECT_EQ(doc_items(issue_odn),
              (std::vector<std::string>{"K 1 1.00 4 1/1", "K 1 2.00 3 2/2", "K 1 3.00 3 3/3"}));
    // Its lines are main lines holding the quantity in ilosc, none in il_analit, and their
    // values 4 x 1.00, 3 x 2.00 and 3 x 3.00.
    {
        std::vector<std::string> lines;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje"))
            if (p.go_to(r); db::field_text(p, "odnosnik") == issue_odn)
                lines.push_back(
                    qty(db::field_num(p, "il_analit")) + " " +
                    platform::alltrim(platform::str(db::field_num(p, "wartosc_p"), 13, 2)));
        EXPECT_EQ(lines, (std::vector<std::string>{"0 4.00", "0 6.00", "0 9.00"}));
    }
    // The issue moves no stock: the receipt's sub-items did.
    EXPECT_EQ(lot_quantities("K"), (std::vector<double>{0, 0, -2}));
    EXPECT_EQ(card_quantity("K"), -2);
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(keys().pending(), 0u);
}

// A receipt stored without its components' issue gets it at a later save, when the reference
// above its own belongs to another document meanwhile: the issue takes a free reference, the
// other document keeps its own and gets no lines.
TEST_F(RecipeDocument, AReceiptsFirstIssueAtALaterSaveTakesAFreeReference) {
    issue_kind();
    set("sp_ww_skl", Value(0));
    document("3");
    ASSERT_TRUE(item("P", 2, 10));
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    ASSERT_EQ(header_of("Wsk"), 0u);
    const std::string above = platform::str(platform::val(odn) + 1, 6);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(above)},
                     {"dokument", Value("Fa ")},
                     {"aktualny", Value(true)}});
    set("sp_ww_skl", Value(3));
    open_stored(odn, 2, 10);
    // The editor stands on the stored receipt's header.
    area("naglowek").go_to(header_of("Pw "));
    // The only issue kind taken without the list; the issue's printout given up.
    keys().key(platform::term::K_ENTER).key(platform::term::K_ESC);
    ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
    EXPECT_EQ(keys().pending(), 0u);
    const uint32_t issue = header_of("Wsk");
    ASSERT_GT(issue, 0u);
    db::WorkArea& n = area("naglowek");
    n.go_to(issue);
    const std::string issue_odn = db::field_text(n, "odnosnik");
    EXPECT_NE(issue_odn, above);
    EXPECT_NE(issue_odn, odn);
    EXPECT_EQ(doc_items(issue_odn).size(), 3u);
    EXPECT_TRUE(doc_items(above).empty());
    EXPECT_FALSE(journal_left());
}

// The issue printed after the save to a file: the name proposed is the issue's own number, not
// the receipt's, so that the two printouts of one save do not propose one file.
TEST_F(RecipeDocument, TheIssuesPrintoutProposesAFileOfItsOwnNumber) {
    issue_kind("WSK ****/@@/!!!!");
    set("sp_ww_skl", Value(3));
    set("sp_kopii", Value(1));
    document("3");
    set("text_dowodu", Value(platform::padr("PW 7/2024", 50)));
    ASSERT_TRUE(item("P", 2, 10));
    std::string shown;
    keys().key(platform::term::K_ENTER);  // the issue's number proposed: the kind's first
    keys().key(platform::term::K_ENTER);  // one copy
    keys().key(platform::term::K_END).key(platform::term::K_ENTER);  // to a file
    keys().action([&] { shown = platform::term::screen_text(); }).key(platform::term::K_ESC);
    ASSERT_TRUE(save_wh());
    const uint32_t issue = header_of("Wsk");
    ASSERT_GT(issue, 0u);
    db::WorkArea& n = area("naglowek");
    n.go_to(issue);
    ASSERT_EQ(platform::alltrim(db::field_text(n, "nr_dowodu")), "WSK 1/03/2024");
    EXPECT_NE(shown.find("Nazwa pliku: WSK_1_03_2024.TXT"), std::string::npos) << shown;
    EXPECT_EQ(keys().pending(), 0u);
}

// The issue's number is refused only when a document has that whole number: an issue numbered
// "WSK 1/03/2024/K", which only begins with the proposed "WSK 1/03/2024", is another document,
// so the proposal is taken at the first Enter.
TEST_F(RecipeDocument, TheIssuesNumberIsNotRefusedForANumberItOnlyBegins) {
    issue_kind("WSK ****/@@/!!!!");
    // The header holding the number stands without lines, put in by hand for its number alone.
    ledger_skip_.push_back("lines");
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000900")},
                     {"dokument", Value("Wsk")},
                     {"nr_dowodu", Value("WSK 1/03/2024/K")},
                     {"data_dok", Value(platform::make_date(2024, 3, 1))}});
    set("sp_ww_skl", Value(3));
    document("3");
    set("text_dowodu", Value(platform::padr("PW 7/2024", 50)));
    ASSERT_TRUE(item("P", 2, 10));
    keys().key(platform::term::K_ENTER);  // the issue's number proposed: the kind's first
    keys().key(platform::term::K_ESC);    // no printout
    ASSERT_TRUE(save_wh());
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> numbers;
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        if (db::field_text(n, "dokument") == "Wsk")
            numbers.push_back(platform::alltrim(db::field_text(n, "nr_dowodu")));
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"WSK 1/03/2024/K", "WSK 1/03/2024"}));
}

// The issue's value is the sum of its lines' values, each rounded to 2 decimals first: product
// Q is made of one M and one N per unit, both from lots at 1.11; 0.005 of Q takes 0.005 of each,
// worth 0.00555 each, that is 0.01 twice: the issue is worth 0.02.
TEST_F(RecipeDocument, TheIssueIsWorthItsLinesEachRoundedFirst) {
    issue_kind();
    const std::string recipe_q = platform::padl("7", 10);
    card("Q", 1, 0, 0, {{"skladniki", Value(recipe_q)}, {"typ_rec", Value(1)}});
    card("M", 1, 0, 10);
    lot("M", 1, 1.11, 10, 1);
    card("N", 1, 0, 10);
    lot("N", 1, 1.11, 10, 1);
    component(recipe_q, "M", 1);
    component(recipe_q, "N", 1);
    set("sp_ww_skl", Value(3));
    document("3");
    ASSERT_TRUE(item("Q", 0.005, 10));
    keys().key(platform::term::K_ENTER).key(platform::term::K_ESC);
    ASSERT_TRUE(save_wh());
    const uint32_t issue = header_of("Wsk");
    ASSERT_GT(issue, 0u);
    db::WorkArea& n = area("naglowek");
    n.go_to(issue);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 0.02);
    EXPECT_EQ(keys().pending(), 0u);
}

// A sub-item of the receipt's product line that is the product itself (its own lot share) is no
// component: the issue takes the components alone.
TEST_F(RecipeDocument, TheProductsOwnSubItemIsNoComponentOfTheIssue) {
    issue_kind();
    set("sp_ww_skl", Value(3));
    document("3");
    ASSERT_TRUE(item("P", 2, 10));
    warehouse::set_save_point_hook([&](std::string_view point) {
        if (point != "items") return true;
        db::WorkArea* j = db::areas().find("tranpoz");
        if (!j) return true;
        db::KeepArea keep(j, db::KeepArea::kRecord);
        db::AreaGuard g(j->number());
        if (!j->append_blank()) return true;
        db::put_field(*j, "przeds", Value("0001"));
        db::put_field(*j, "zaklad", Value("1"));
        db::put_field(*j, "odnosnik", Value(mv::text("_odnosnik")));
        db::put_field(*j, "nr_poz", Value("    0"));
        db::put_field(*j, "nr_poz_gl", Value("    1"));
        db::put_field(*j, "material", Value("P"));
        db::put_field(*j, "magazyn", Value(1));
        db::put_field(*j, "cena", Value(10.0));
        db::put_field(*j, "il_analit", Value(2.0));
        db::put_field(*j, "TRANOPER", Value(7));
        j->table().flush_record();
        j->table().unlock_record(j->recno());
        return true;
    });
    keys().key(platform::term::K_ENTER).key(platform::term::K_ESC);
    ASSERT_TRUE(save_wh());
    warehouse::set_save_point_hook({});
    const uint32_t issue = header_of("Wsk");
    ASSERT_GT(issue, 0u);
    db::WorkArea& n = area("naglowek");
    n.go_to(issue);
    for (const std::string& line : doc_items(db::field_text(n, "odnosnik")))
        EXPECT_EQ(line.rfind("K ", 0), 0u) << line;
    EXPECT_EQ(doc_items(db::field_text(n, "odnosnik")).size(), 3u);
    EXPECT_FALSE(journal_left());
}

// The issue kind gone by the time the secondary issue is made: the issue is dropped whole (no
// line of it without its header), the receipt saved with its stock.
TEST_F(RecipeDocument, AFailedSecondaryIssueLeavesNoLineOfIt) {
    const uint32_t kind = issue_kind();
    set("sp_ww_skl", Value(3));
    document("3");
    ASSERT_TRUE(item("P", 2, 10));
    warehouse::set_save_point_hook([&](std::string_view point) {
        if (point == "items") {
            db::WorkArea& d = area("dokument");
            db::KeepArea keep(&d, db::KeepArea::kRecord);
            db::AreaGuard g(d.number());
            d.go_to(kind);
            if (db::_rec_lock()) {
                d.delete_record();
                d.table().flush_record();
                db::_db_unlock(1);
            }
        }
        return true;
    });
    keys().key(platform::term::K_ENTER);  // "Brak w bazie DOKUMENT dokumentu: "Wsk" !"
    ASSERT_TRUE(save_wh());
    warehouse::set_save_point_hook({});
    const std::string odn = mv::text("_odnosnik");
    EXPECT_GT(header_of("Pw "), 0u);
    EXPECT_EQ(header_of("Wsk"), 0u);
    EXPECT_TRUE(doc_items(platform::str(platform::val(odn) + 1, 6)).empty());
    EXPECT_EQ(card_quantity("K"), -2);
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

TEST_F(RecipeDocument, TheCostVariantsComeFromTheComponentsLots) {
    const std::string recipe = platform::padl("8", 10);
    card("R", 1, 0, 0, {{"skladniki", Value(recipe)}, {"typ_rec", Value(1)}});
    lot("R", 1, 7.5, 0, 1);
    card("L", 1, 0, 40);
    lot("L", 1, 2.0, 10, 1);
    lot("L", 1, 4.0, 30, 2);
    lot("L", 1, 9.0, -1, 3);  // a negative lot counts in no variant
    component(recipe, "L", 0.5);
    std::vector<double> amounts;
    for (const std::string& row : warehouse::daj_tab_kosztow("R", 1))
        amounts.push_back(platform::val(row.substr(37)));
    EXPECT_EQ(amounts, (std::vector<double>{2.00, 1.50, 1.75, 2.00, 1.00, 7.50}));
    // A product without a recipe realised on receipts: six rows of zero, no message.
    amounts.clear();
    for (const std::string& row : warehouse::daj_tab_kosztow("K", 1))
        amounts.push_back(platform::val(row.substr(37)));
    EXPECT_EQ(amounts, (std::vector<double>(6, 0.0)));
    EXPECT_EQ(keys().pending(), 0u);
}

// A loaf of 0.35 kg of flour (lots at 1.80 and 1.95), 0.01 kg of yeast at 9.00 and 0.005 kg of
// sugar at 3.10: each cost is rounded once, at its end. By hand: the last prices 0.6825 +
// 0.09 + 0.0155 = 0.788; the means 1.875 x 0.35 + 0.09 + 0.0155 = 0.76175; the highest as the
// last; the lowest 0.63 + 0.09 + 0.0155 = 0.7355.
TEST_F(RecipeDocument, TheCostVariantsAreRoundedOnceAtTheirEnd) {
    const std::string recipe = platform::padl("9", 10);
    card("C", 1, 0, 0, {{"skladniki", Value(recipe)}, {"typ_rec", Value(1)}});
    card("M", 1, 0, 200);
    lot("M", 1, 1.80, 100, 1);
    lot("M", 1, 1.95, 100, 2);
    card("D", 1, 0, 5);
    lot("D", 1, 9.00, 5, 1);
    card("S", 1, 0, 50);
    lot("S", 1, 3.10, 50, 1);
    component(recipe, "M", 0.35);
    component(recipe, "D", 0.01);
    component(recipe, "S", 0.005);
    std::vector<double> amounts;
    for (const std::string& row : warehouse::daj_tab_kosztow("C", 1))
        amounts.push_back(platform::val(row.substr(37)));
    EXPECT_EQ(amounts, (std::vector<double>{0.79, 0.76, 0.76, 0.79, 0.74, 0.00}));
    EXPECT_EQ(keys().pending(), 0u);
}

// A recipe document's save killed at each point of the save and its journal, then before each
// change it makes to a file: after the next start's recovery (its quantities held off given
// back) the document, the product and its components' lots are all there or all as before.
struct RecipeKillCase {
    const char* operacja;
    const char* product;
    double ilosc;
    double product_after, product_before;
    std::vector<double> lots_before, lots_after;  // of K: before the save (the item form's
                                                  // lots made for the components), after it
};
class RecipeDocumentKilled : public RecipeDocument {
  protected:
    void kill_save(const RecipeKillCase& c) {
        db::areas().close_all();
        int saved_runs = 0;
        zel_test::KillRounds rounds([](int n) {
            const zel_test::KillAt kill_at(n);
            stock::set_journal_point_hook(kill_at);
            warehouse::set_save_point_hook(
                [kill_at](std::string_view p) { return kill_at.go_on(p); });
        });
        zel_test::KillLoop loop;
        loop.folder = dir;
        loop.limit = 200;
        // The start of a run is the same at every point: made once, in the loop's prepared process.
        loop.prepare = [&] { start_of_run(); };
        loop.child = [&](int n) {
            open_run_tables();
            // The stock checks off, as the fixture has them (a start reads them afresh).
            for (const char* f : {"sp_kontrol", "sp_uj_stan", "sp_minim"}) set(f, Value(false));
            document(c.operacja);
            if (!item(c.product, c.ilosc, 10)) return false;
            rounds.arm(n);
            return save_wh();
        };
        loop.check = [&](const zel_test::KillRun&) {
            restart();
            ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
            EXPECT_FALSE(journal_left());
            db::areas().close_all();
            stock::zeruj_zdjete(db::przeds_path());
            restart();
            const size_t headers = live("naglowek").size();
            ASSERT_LE(headers, 1u);
            const bool saved = headers == 1;
            saved_runs += saved;
            EXPECT_EQ(card_quantity(c.product), saved ? c.product_after : c.product_before);
            EXPECT_EQ(lot_quantities("K"), saved ? c.lots_after : c.lots_before);
            double lots = 0;
            for (double q : c.lots_after) lots += q;
            EXPECT_EQ(card_quantity("K"), saved ? lots : 8);
            EXPECT_EQ(taken("K"), 0);
            if (!saved) {
                EXPECT_TRUE(live("pozycje").empty());
            }
            zel_test::expect_open_tables_agree();
        };
        const auto [points, changes] = rounds.run(loop, 600);
        EXPECT_GE(points, 10);
        EXPECT_GE(changes, 10);
        EXPECT_GT(saved_runs, 2);
    }
};

TEST_F(RecipeDocumentKilled, AReceiptKilledAtEveryPointIsWhollyThereOrAbsent) {
    kill_save({"3", "P", 2, 2, 0, {4, 3, 1}, {0, 0, -2}});
}

TEST_F(RecipeDocumentKilled, AnIssueKilledAtEveryPointIsWhollyThereOrAbsent) {
    kill_save({"1", "W", 1, 3, 4, {4, 3, 1, 0, 0}, {4, 3, 1, 2, 1}});
}

}  // namespace

namespace {

// The issue printed after the save at page lengths around the end of its item table. Its form
// prints a heading of 9 lines under the page number, a table of three items of two lines each,
// and a closing section of 4 lines (the net value, the quantity, a blank, the signatures)
// followed by the frame's bottom line and the closing line of printouts. The closing section
// stays whole on one page with those two lines after it. Page 1 holds 18 lines after the second
// item; the third item goes on when 18 + 4 lines leave the table's 6 footer lines and one more
// (29 lines and up: one page of 27 lines). Otherwise page 2 repeats the heading, the carried
// totals and the columns (18 lines), holds the third item and the table's bottom line (21): its
// closing 4 + 2 lines fit at 27 lines and up, and at 26 begin a third page under the heading.
class RecipeIssuePages : public RecipeDocument,
                         public ::testing::WithParamInterface<std::pair<int, size_t>> {};

TEST_P(RecipeIssuePages, TheIssuesClosingLinesStayTogether) {
    const auto [lines, pages] = GetParam();
    ASSERT_TRUE(platform::suite::add_default_forms("0001", "1"));
    ASSERT_TRUE(db::_open_set("POZ_FAKT|POZ_FA1|ZAKLAD", "SSS"));
    issue_kind();
    set("sp_ww_skl", Value(3));
    set("sp_kopii", Value(1));
    set("sp_dwa", Value(false));
    set("sp_lmargin", Value(0));
    set("p_licz_wie", Value(lines));
    const std::string before = platform::tk::report_folder();
    platform::tk::set_report_folder(dir);
    document("3");
    ASSERT_TRUE(item("P", 2, 10));
    keys().key(platform::term::K_ENTER);                             // the issue's number proposed
    keys().key(platform::term::K_ENTER);                             // one copy
    keys().key(platform::term::K_END).key(platform::term::K_ENTER);  // to a file
    keys().key(platform::term::K_ENTER);                             // under the name proposed
    const bool saved = save_wh();
    platform::tk::set_report_folder(before);
    db::_close_set("POZ_FAKT|POZ_FA1|ZAKLAD");
    ASSERT_TRUE(saved);
    EXPECT_EQ(keys().pending(), 0u);
    std::string text;
    ASSERT_TRUE(platform::fs::readfile(dir + "/1.TXT", text));
    // The pages, each beginning with its number.
    std::vector<std::vector<std::string>> page;
    for (size_t p = 0; p < text.size();) {
        size_t e = text.find("\r\n", p);
        if (e == std::string::npos) e = text.size();
        const std::string line = text.substr(p, e - p);
        p = e + 2;
        if (line.rfind("str. ", 0) == 0) page.emplace_back();
        ASSERT_FALSE(page.empty()) << line;
        page.back().push_back(line);
    }
    ASSERT_EQ(page.size(), pages) << text;
    auto has = [](const std::vector<std::string>& pg, const char* what) {
        for (const std::string& l : pg)
            if (l.find(what) != std::string::npos) return true;
        return false;
    };
    for (size_t i = 0; i < page.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(page[i][0], "str. " + std::to_string(i + 1));
        EXPECT_LE(page[i].size(), static_cast<size_t>(lines));
        EXPECT_EQ(page[i].back(), platform::tk::txt_reklama());
    }
    const auto& last = page.back();
    // The net value, the quantity and the signatures on the last page, the bottom line and the
    // closing line of printouts right after the signatures.
    EXPECT_TRUE(has(last, "razem:"));
    EXPECT_TRUE(has(last, "netto:"));
    ASSERT_GE(last.size(), 3u);
    EXPECT_NE(last[last.size() - 3].find("Zatwierdzi"), std::string::npos) << text;
    for (size_t i = 0; i + 1 < page.size(); ++i) EXPECT_FALSE(has(page[i], "razem:"));
}

INSTANTIATE_TEST_SUITE_P(PageLengths, RecipeIssuePages,
                         ::testing::Values(std::pair<int, size_t>{26, 3},
                                           std::pair<int, size_t>{27, 2},
                                           std::pair<int, size_t>{28, 2},
                                           std::pair<int, size_t>{29, 1},
                                           std::pair<int, size_t>{30, 1}));
}  // namespace

namespace {

// The issue printed on the printer after the save, in the copies its dialogue asks for.
class RecipeIssueCopies : public RecipeDocument {
  protected:
    void TearDown() override {
        platform::tk::set_printer_config({});
        RecipeDocument::TearDown();
    }
    // The issue of a kind of these formats saved and printed: the dialogue's keys typed, the
    // screen the dialogue shows kept, and what the printer got.
    std::string print(const char* formats, double kopii, bool dwa, int lines,
                      const std::function<void()>& dialogue, std::string& shown) {
        EXPECT_TRUE(platform::suite::add_default_forms("0001", "1"));
        EXPECT_TRUE(db::_open_set("POZ_FAKT|POZ_FA1|ZAKLAD", "SSS"));
        const uint32_t kind = issue_kind();
        {
            db::WorkArea& d = area("dokument");
            db::AreaGuard g(d.number());
            d.go_to(kind);
            EXPECT_TRUE(db::_rec_lock());
            db::put_field(d, "rodz_fa", Value(formats));
            d.table().flush_record();
            db::_db_unlock(0);
        }
        const std::string lpt = dir + "/lpt.out";
        platform::tk::PrinterConfig c;
        c.kind = platform::tk::PrinterConfig::Kind::DeviceFile;
        c.name = lpt;
        c.codepage = 4;
        platform::tk::set_printer_config(c);
        set("sp_ww_skl", Value(3));
        set("sp_kopii", Value(kopii));
        set("sp_dwa", Value(dwa));
        set("sp_lmargin", Value(0));
        set("p_licz_wie", Value(lines));
        document("3");
        EXPECT_TRUE(item("P", 2, 10));
        keys().key(platform::term::K_ENTER);  // the issue's number proposed
        keys().action([&shown] { shown = platform::term::screen_text(); });
        dialogue();
        const bool saved = save_wh();
        db::_close_set("POZ_FAKT|POZ_FA1|ZAKLAD");
        EXPECT_TRUE(saved);
        EXPECT_EQ(keys().pending(), 0u);
        std::string text;
        platform::fs::readfile(lpt, text);
        return text;
    }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
        return n;
    }
};

// The copies of each format as the dialogue leaves them, and the page ends between them: with
// two documents a page (sp_dwa) a copy ends its page only when another of its format follows
// and the page is more than half full; without, every copy ends its page. The issue takes 27
// lines, under half of 66, over half of 40; two of them, 54 lines, are over half of 66.
TEST_F(RecipeIssueCopies, EachFormatGetsTheCopiesAskedForWithItsPageEnds) {
    using platform::term::K_ENTER;
    using platform::term::K_ESC;
    struct Case {
        const char* what;
        const char* formats;
        double kopii;
        bool dwa;
        int lines;
        std::vector<int> dialogue;  // the keys of the dialogue and of the device choice
        size_t copies;
        std::string ends;  // "h" a copy's heading, "c" its end, "|" a page end
        bool prefix = false;  // ends holds how they begin only
    };
    const Case cases[] = {
        {"one format, a page each", "x", 2, false, 66, {K_ENTER, K_ENTER}, 2, "hc|hc|"},
        {"one format, two on a page", "x", 2, true, 66, {K_ENTER, K_ENTER}, 2, "hchc|"},
        {"two a page, the first over half", "x", 2, true, 40, {K_ENTER, K_ENTER}, 2, "hc|hc|"},
        {"three typed, two a page", "x", 1, true, 66, {'3', K_ENTER, K_ENTER}, 3, "hchc|hc|"},
        {"two formats, 2 and 0", "xw", 2, true, 66, {K_ENTER, '0', K_ENTER, K_ENTER}, 2, "hchc|"},
        {"two formats, one each", "xw", 1, false, 66, {K_ENTER, K_ENTER, K_ENTER}, 2, "hc|hc|"},
        {"two formats, 0 and 1", "xw", 1, false, 66, {'0', K_ENTER, K_ENTER, K_ENTER}, 1, "hc|"},
        // The first format's only copy is its last: the second format's goes on on its page,
        // over half full at 50 lines.
        {"two formats, two a page, one each", "xw", 1, true, 50, {K_ENTER, K_ENTER, K_ENTER}, 2,
         "hch", true},
        {"Esc in the dialogue", "x", 1, false, 66, {K_ESC}, 0, ""},
        {"no copy of either format", "xw", 0, false, 66, {K_ENTER, K_ENTER}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown;
        const std::string text = print(c.formats, c.kopii, c.dwa, c.lines, [&] {
            for (int k : c.dialogue) keys().key(k);
        }, shown);
        EXPECT_EQ(count(text, "Zatwierdzil(a)"), c.copies) << text;
        std::string ends;
        for (size_t p = 0; p < text.size(); ++p) {
            if (text.compare(p, 17, "Data wystawienia:") == 0) ends += 'h';
            if (text.compare(p, 14, "Zatwierdzil(a)") == 0) ends += 'c';
            if (text[p] == '\f') ends += '|';
        }
        if (c.prefix) {
            EXPECT_EQ(ends.substr(0, c.ends.size()), c.ends) << ends;
        } else
            EXPECT_EQ(ends, c.ends);
        if (std::string(c.formats).size() == 1) {
            EXPECT_NE(shown.find("Wprowadź liczbę"), std::string::npos) << shown;
            EXPECT_NE(shown.find("Liczba egzemplarzy:"), std::string::npos);
            EXPECT_EQ(shown.find("w formacie"), std::string::npos);
        } else {
            EXPECT_NE(shown.find("Wprowadź liczby"), std::string::npos) << shown;
            EXPECT_NE(shown.find("Liczba egzemplarzy w formacie pierwszym:"), std::string::npos);
            EXPECT_NE(shown.find("Liczba egzemplarzy w formacie drugim   :"), std::string::npos);
        }
        std::filesystem::remove(dir + "/lpt.out");
        // The next case's issue in a folder of its own documents.
        TearDown();
        SetUp();
    }
}

// A recipe item's quantity that the product's linked packaging refuses (2 a crate, whole crates
// only: 1 makes half a crate) is refused whole: the product's and its components' holdings are
// given back, the costing's shares on the components' lots too, and the price the operator
// entered stays; the quantity then confirmed is held once.
TEST_F(RecipeDocument, ARecipeQuantityThePackagingRefusesHoldsNothingOff) {
    const struct {
        const char* name;
        const char* operacja;
        const char* product;
        int rec_rzecz;
        double taken_k, taken_product;  // held off for 2 of the product
    } cases[] = {
        {"internal receipt", "3", "P", 0, 10, 0},
        {"internal receipt costed from its components", "3", "P", 1, 10, 0},
        {"internal issue", "1", "W", 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();  // without stock control: 2 of P need 10 of K, which has 8
        crate_link(c.product, 2, 1);  // whole crates only
        document(c.operacja);
        packaging_on_document();
        const bool receipt = std::string(c.operacja) == "3";
        const double cena = 10;
        const uint32_t row = add("tymczas", {{"material", Value(c.product)},
                                             {"magazyn", Value(1)},
                                             {"cena", Value(cena)}});
        on_item(c.product, 1, cena, row);
        Value nowy;
        keys().key(platform::term::K_ENTER);  // the components' stock updated
        ASSERT_TRUE(warehouse::czy_rec_pw(nowy, false));
        warehouse::ZOkIloscArgs a;
        a.spr_cenka = cena;
        a.lValid = false;
        a.tym_czyrec = true;
        a.rec_rzecz = c.rec_rzecz;
        area("tymczas").go_to(row);
        platform::term::set_lastkey(13);
        if (receipt) keys().key('N');  // the lot's sale prices kept
        // The rule's message and the packaging's own account of the refusal.
        keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        EXPECT_FALSE(warehouse::z_ok_ilosc(a));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(taken("K"), 0);
        for (const std::string& l : lot_states("K")) EXPECT_EQ(l.substr(l.rfind(' ')), " 0") << l;
        EXPECT_EQ(taken(c.product), 0);
        EXPECT_EQ(mv::num("_cena"), cena);
        EXPECT_FALSE(db::jest_semaf(Value(0)));
        // The operator corrects the quantity in the same field: its value at entry is still 0.
        mv::assign("_ilosc", Value(2));
        area("tymczas").go_to(row);
        platform::term::set_lastkey(13);
        if (receipt) keys().key('N');
        keys().key(platform::term::K_ESC);  // the crate's price window: none kept
        EXPECT_TRUE(warehouse::z_ok_ilosc(a));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(taken("K"), c.taken_k);
        EXPECT_EQ(taken(c.product), c.taken_product);
    }
}

}  // namespace

namespace {

// A stored internal issue of 1 of W (3 of K brought in: 2 at 3.33, 1 at 3.34) opened again and
// lowered to half a unit: it then brings 1.5 less of K, which must still be free. With 1 free the
// quantity is refused and the smallest allowed one named, (3 - 1) / 3; with 1.5 free it passes.
TEST_F(RecipeDocument, ALoweredStoredIssueOfARecipeProductNeedsWhatItNoLongerBringsFree) {
    document("1");
    ASSERT_TRUE(item("W", 1, 10));
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    for (const auto& [free_k, ok] : {std::pair{1.0, false}, std::pair{1.5, true}}) {
        SCOPED_TRACE(free_k);
        open_stored_issue(odn);
        mv::assign("czy_edycja", Value(true));
        mv::assign("ostat_stary", Value(1));
        set("sp_kontrol", Value(true));
        const Row_ k = records("11", "K", 1).front();
        change(k.recno, {{"zdjety", Value(k.ilosc - free_k)}});
        on_item("W", 0.5, 10, 1);
        db::WorkArea& t = area("tymczas");
        db::put_field(t, "old_ilosc", Value(1));
        warehouse::ZOkIloscArgs a;
        a.old_il = 1;
        a.spr_cenka = 10;
        a.tym_czyrec = true;
        a.czy_new = false;
        a.lValid = false;
        platform::term::set_lastkey(13);
        keys().key(platform::term::K_ENTER);  // the fractional quantity of a recipe: a warning
        stock_testing::ScreenShot shot;
        if (!ok) keys().action(shot.take()).key(platform::term::K_ENTER);
        EXPECT_EQ(warehouse::z_ok_ilosc(a), ok);
        EXPECT_EQ(keys().pending(), 0u);
        if (!ok) {
            EXPECT_NE(shot.text.find("Podana ilość przewyższa stan magazynowy składnika: K !"),
                      std::string::npos)
                << shot.text;
            EXPECT_NE(shot.text.find("Minimalna ilość dla pozycji : 0.66667"), std::string::npos)
                << shot.text;
        }
        EXPECT_FALSE(db::jest_semaf(Value(0)));
        set("sp_kontrol", Value(false));
    }
}

}  // namespace

namespace {

// An internal issue item of W added during this editing has brought no K into stock yet (its
// components come in when the document is saved, at the split prices 3.33 and 3.34, on lots
// that hold nothing yet): lowering it, or deleting it from a stored document opened for
// editing, needs nothing free and is not refused.
TEST_F(RecipeDocument, AnIssueItemAddedDuringTheEditingMayBeLoweredOrDeleted) {
    set("sp_kontrol", Value(true));
    document("1");
    ASSERT_TRUE(item("W", 2, 10));
    ASSERT_EQ(work_rows(), (std::vector<std::string>{"  K 3.33 4/4/0", "  K 3.34 2/2/0"}));
    // Lowered to 1 in its form: no message, nothing to keep free.
    on_item("W", 1, 10, 1);
    warehouse::ZOkIloscArgs a;
    a.old_il = 2;
    a.spr_cenka = 10;
    a.tym_czyrec = true;
    a.lValid = false;
    Value reason("");
    a.cTextError = &reason;  // unattended: a refusal says why
    platform::term::set_lastkey(13);
    EXPECT_TRUE(warehouse::z_ok_ilosc(a)) << reason.as_str();
    EXPECT_EQ(work_rows(), (std::vector<std::string>{"  K 3.33 2/2/0", "  K 3.34 1/1/0"}));
    EXPECT_EQ(taken("K"), 0);
    db::put_field(area("tymczas"), "ilosc", Value(1));
    ASSERT_TRUE(save_wh());

    // The stored issue opened again, a second item of W added; another station takes all of
    // the lot at 3.33 meanwhile. The added item may go all the same.
    open_stored_issue(mv::text("_odnosnik"));
    mv::assign("czy_edycja", Value(true));
    ASSERT_TRUE(item("W", 1, 10));
    for (const Row_& r : lot_rows("K", 1))
        if (r.cena == 3.33) change(r.recno, {{"zdjety", Value(r.ilosc)}});
    area("tymczas").go_to(2);
    EXPECT_NO_THROW(EXPECT_TRUE(warehouse::ok_skl_ww(true)));
    // The stored item still needs what it brought there.
    area("tymczas").go_to(1);
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(warehouse::ok_skl_ww(true));
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
