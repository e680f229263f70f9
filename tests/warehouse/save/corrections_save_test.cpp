// Saves through ZAPIS_DAN of what the other save tests leave out: a price correction moves its
// quantity from the lot of the old price to the lot of the new one, an edit that deletes its row
// moves it back and an edit that keeps it moves only its change; a deleted row of any stored
// kind gives its stock back; the header's VAT takes the VAT adjustment; an order to a supplier
// changes no stock and a purchase made from orders marks them realised.
#include <map>
#include <string>

#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

class WarehouseCorrectionSave : public WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        // The price correction's kind is a purchase value correction (stock effect "5"), as
        // the branch's kind of it is.
        purchase_correction_kind();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zd ")},
                         {"nazwa_dok", Value("Zd ")},
                         {"oper_kier", Value("z")},
                         {"magazyn", Value("4")}});
    }
    // A new price correction of the operation code ("5a" or "5b").
    void begin_correction(const std::string& operacja) {
        begin_wh(operacja);
        mv::assign("_typ", Value("nic_zk"));
        mv::assign("_dokument", Value("Ko "));
        propose("Ko ", "_nr_dowodu", "text_dowodu");
    }
    // One correction row: qty of the goods in warehouse 1 repriced from old_price to price,
    // with its stored quantity (old_ilosc) when the document is edited; a new row's quantity is
    // taken off the lot of the old price as the item's quantity check takes it, the lot holding
    // it all (il_analit), or only the part it holds when part is given.
    void correction_row(const char* mat, double qty, double old_price, double price,
                        double old_qty = 0, double part = -1) {
        if (part < 0) part = qty;
        if (part != old_qty) {
            stock::ZdjZapiszArgs z;
            z.cOperacja = "rozchod_wew";
            z.nOperKier = 1;
            z.cMater = mat;
            z.nMag = 1;
            z.nCena = old_price;
            z.nilPocz = old_qty;
            z.nilStara = old_qty;
            z.nilNowa = part;
            z.lCzyZmCeny = true;
            ASSERT_TRUE(stock::zdj_zapisz(z));
        }
        add("tymczas", {{"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(qty)},
                        {"il_analit", Value(part)},
                        {"old_ilosc", Value(old_qty)},
                        {"cena", Value(price)},
                        {"old_cena", Value(old_price)},
                        {"wartosc_p", Value(platform::e_round(qty * price, 2))},
                        // The change of price the item form reckons for the row.
                        {"r_netto", Value(platform::e_round(qty * price, 2) -
                                          platform::e_round(qty * old_price, 2))},
                        {"vat_symbol", Value("A")},
                        {"grupa", Value("t")}});
    }
    // The lots of A in warehouse 1 as {price: quantity}.
    std::map<double, double> lots_of(const char* mat) {
        std::map<double, double> out;
        for (const Row_& r : lot_rows(mat, 1))
            out[platform::e_round(field("stan_mag", r.recno, "cena").as_num(), 2)] += r.ilosc;
        return out;
    }
};

// A discount correction of 3 A from 2.00 to 1.50: 3 leave the lot at 2.00 (4, now 1) for a lot
// at 1.50, the card keeps its 10. Edited with its row deleted, the correction is undone: the
// lot at 2.00 holds its 4 again and the lot at 1.50 nothing.
TEST_F(WarehouseCorrectionSave, ADeletedRowOfAStoredPriceCorrectionPutsTheQuantityBack) {
    begin_correction("5a");
    correction_row("A", 3, 2.0, 1.5);
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    EXPECT_EQ(lots_of("A"), (std::map<double, double>{{1.5, 3}, {2.0, 1}, {3.0, 6}}));
    EXPECT_EQ(card_quantity("A"), 10);
    expect_consistent();

    area("tymczas").table().zap();
    mv::assign("czy_edycja", Value(true));
    mv::assign("czy_new", Value(false));
    correction_row("A", 3, 2.0, 1.5, 3);
    db::WorkArea& t = area("tymczas");
    t.go_to(1);
    db::areas().select_area(t.number());
    ASSERT_TRUE(warehouse::_del_poz());
    db::WorkArea& n = area("naglowek");
    n.go_to(header_of("Ko "));
    ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
    EXPECT_TRUE(doc_items(odn).empty());
    EXPECT_EQ(lots_of("A"), (std::map<double, double>{{1.5, 0}, {2.0, 4}, {3.0, 6}}));
    EXPECT_EQ(card_quantity("A"), 10);
    expect_consistent();
}

// A discount correction of 5 A delivered from 2.00 to 1.50 when the lot at 2.00 holds 4: it
// values the 5 and moves the 4 on hand to a lot at 1.50. Edited (the row as the editor reads it
// back: 5 valued, 4 moved and stored) with its row deleted, the 4 go back to 2.00 and nothing
// stays at 1.50; the fifth unit was never moved and is not taken.
TEST_F(WarehouseCorrectionSave, ADeletedRowOfAPartlyMovedPriceCorrectionGivesBackWhatItMoved) {
    begin_correction("5a");
    correction_row("A", 5, 2.0, 1.5, 0, 4);
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    EXPECT_EQ(lots_of("A"), (std::map<double, double>{{1.5, 4}, {2.0, 0}, {3.0, 6}}));

    area("tymczas").table().zap();
    mv::assign("czy_edycja", Value(true));
    mv::assign("czy_new", Value(false));
    correction_row("A", 5, 2.0, 1.5, 4, 4);
    db::WorkArea& t = area("tymczas");
    t.go_to(1);
    db::areas().select_area(t.number());
    ASSERT_TRUE(warehouse::_del_poz());
    area("naglowek").go_to(header_of("Ko "));
    ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
    EXPECT_TRUE(doc_items(odn).empty());
    EXPECT_EQ(lots_of("A"), (std::map<double, double>{{1.5, 0}, {2.0, 4}, {3.0, 6}}));
    EXPECT_EQ(card_quantity("A"), 10);
    expect_consistent();
}

// A stored discount correction saved again with its row kept, and then with its quantity raised
// from 3 to 4: the first save changes nothing, the second moves one more from 2.00 to 1.50.
TEST_F(WarehouseCorrectionSave, AKeptRowOfAStoredPriceCorrectionMovesOnlyItsChange) {
    begin_correction("5a");
    correction_row("A", 3, 2.0, 1.5);
    // The correction's net, the sum of its rows' change of price, totalled as the editor does.
    warehouse::wysw_sumy(true);
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    for (double qty : {3.0, 4.0}) {
        SCOPED_TRACE(qty);
        area("tymczas").table().zap();
        mv::assign("czy_edycja", Value(true));
        mv::assign("czy_new", Value(false));
        correction_row("A", qty, 2.0, 1.5, 3);
        warehouse::wysw_sumy(true);
        // The stored quantity stays 3 for the second edit: the first one wrote it again.
        area("naglowek").go_to(header_of("Ko "));
        ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
        EXPECT_EQ(doc_items(odn).size(), 1u);
        EXPECT_EQ(lots_of("A"),
                  (std::map<double, double>{{1.5, qty}, {2.0, 4 - qty}, {3.0, 6}}));
        EXPECT_EQ(card_quantity("A"), 10);
        expect_consistent();
    }
}

// A stored document of each stock-moving kind edited with its only row deleted leaves stock
// as it was before the document: an issue, an internal receipt, a purchase and a return to the
// supplier of 2 A at 2.00 each.
TEST_F(WarehouseCorrectionSave, ADeletedRowOfAnyStoredDocumentGivesItsStockBack) {
    for (const char* op : {"1", "3", "4", "5"}) {
        SCOPED_TRACE(op);
        const std::map<double, double> before = lots_of("A");
        area("tymczas").table().zap();
        begin_wh(op);
        rows({{"A", 2, 2.0}});
        ASSERT_TRUE(save_wh());
        const std::string odn = mv::text("_odnosnik");
        EXPECT_NE(lots_of("A"), before);
        const uint32_t head = [&] {
            db::WorkArea& n = area("naglowek");
            for (uint32_t r : live("naglowek")) {
                n.go_to(r);
                if (db::field_text(n, "odnosnik") == odn) return r;
            }
            return 0u;
        }();
        ASSERT_NE(head, 0u);
        area("tymczas").table().zap();
        mv::assign("czy_edycja", Value(true));
        mv::assign("czy_new", Value(false));
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(2)},
                        {"old_ilosc", Value(2)},
                        {"cena", Value(2.0)},
                        {"old_cena", Value(2.0)},
                        {"wartosc_p", Value(4.0)},
                        {"vat_symbol", Value("A")},
                        {"grupa", Value("t")}});
        db::WorkArea& t = area("tymczas");
        t.go_to(1);
        db::areas().select_area(t.number());
        ASSERT_TRUE(warehouse::_del_poz());
        area("naglowek").go_to(head);
        ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
        EXPECT_TRUE(doc_items(odn).empty());
        std::map<double, double> after = lots_of("A");
        for (auto it = after.begin(); it != after.end();)
            it = it->second == 0 && !before.count(it->first) ? after.erase(it) : std::next(it);
        EXPECT_EQ(after, before);
        expect_consistent();
    }
}

// The header's VAT is the document's VAT with the editor's VAT adjustment: a purchase of 2.30
// VAT adjusted by 0.01 stores 2.31, a return to the supplier the same negated; without the VAT
// register (the rows and totals as the editor makes them) the header carries no VAT.
TEST_F(WarehouseCorrectionSave, TheHeadersVatTakesTheAdjustmentWithTheDocumentsSign) {
    struct Case {
        const char* op;
        bool p_vat;
        double kw_podatku;
    };
    for (const Case& c : {Case{"4", true, 2.31}, Case{"5", true, -2.31}, Case{"4", false, 0}}) {
        SCOPED_TRACE(std::string(c.op) + (c.p_vat ? " with VAT" : " without VAT"));
        area("tymczas").table().zap();
        begin_wh(c.op);
        set("p_vat", Value(c.p_vat));
        rows({{"A", 5, 2.0}});
        if (c.p_vat) {
            mv::assign("_kw_podatku", Value(2.30));
            mv::assign("dodaj_p", Value(0.01));
        } else {
            rows_without_vat_register();
        }
        ASSERT_TRUE(save_wh());
        const std::string odn = mv::text("_odnosnik");
        db::WorkArea& n = area("naglowek");
        bool found = false;
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "odnosnik") != odn) continue;
            found = true;
            EXPECT_NEAR(db::field_num(n, "kw_podatku"), c.kw_podatku, 1e-9);
        }
        EXPECT_TRUE(found);
    }
}

// An order to a supplier of 5 A at 2.00 moves no stock and is stored as an order (status 5,
// czy_nic, no analytic quantity on its items). A purchase made from it (its reference listed in
// s_doki) marks it realised: status 6, the purchase's date as data_wpl, and one line naming the
// purchase appended to its description; its items stay.
TEST_F(WarehouseCorrectionSave, APurchaseMadeFromAnOrderMarksTheOrderRealised) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Zz ")},
                     {"nazwa_dok", Value("Zz ")},
                     {"oper_kier", Value("z")},
                     {"magazyn", Value("0")}});
    begin_wh("4");
    mv::assign("lZamow", Value(true));
    mv::assign("_typ", Value("nic_zk"));
    mv::assign("_dokument", Value("Zz "));
    propose("Zz ", "_nr_dowodu", "text_dowodu");
    rows({{"A", 5, 2.0}});
    ASSERT_TRUE(save_wh());
    const std::string order = mv::text("_odnosnik");
    EXPECT_EQ(lots_of("A"), (std::map<double, double>{{2.0, 4}, {3.0, 6}}));
    EXPECT_EQ(card_quantity("A"), 10);
    db::WorkArea& n = area("naglowek");
    n.go_to(header_of("Zz "));
    EXPECT_EQ(db::field_num(n, "status"), 5);
    EXPECT_TRUE(db::field_value(n, "czy_nic").log());
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") == order) {
            EXPECT_EQ(db::field_num(p, "il_analit"), 0);
        }
    }

    area("tymczas").table().zap();
    begin_wh("4");
    mv::assign("s_doki", Value("?" + order));
    rows({{"A", 5, 2.0}});
    ASSERT_TRUE(save_wh());
    const std::string purchase = mv::text("_odnosnik");
    n.go_to(header_of("Zz "));
    EXPECT_EQ(db::field_num(n, "status"), 6);
    EXPECT_EQ(db::field_value(n, "data_wpl").date(), platform::make_date(2024, 3, 15));
    n.go_to(header_of("Pz "));
    const std::string line = "Pz  " + mv::text("text_dowodu") + " " +
                             platform::dtoc(platform::make_date(2024, 3, 15)) + "\r\n";
    n.go_to(header_of("Zz "));
    EXPECT_EQ(db::field_text(n, "opis"), line);
    EXPECT_EQ(doc_items(order), (std::vector<std::string>{"A 1 2.00 5 1/1"}));
    EXPECT_EQ(doc_items(purchase), (std::vector<std::string>{"A 1 2.00 5 1/1"}));
    EXPECT_EQ(lots_of("A"), (std::map<double, double>{{2.0, 9}, {3.0, 6}}));
    expect_consistent();
}

}  // namespace
