// The saves of the purchase corrections and of the orders through ZAPIS_DAN: a price correction
// moves its quantity from the lot of the old price to the lot of the new one, an edit that
// deletes its row moves it back; an order to a supplier changes no stock; a purchase made from
// orders marks them realised.
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

class WarehouseCorrectionSave : public WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Ko ")},
                         {"nazwa_dok", Value("Ko ")},
                         {"oper_kier", Value("z")},
                         {"magazyn", Value("3")}});
    }
    // A new price correction of the operation code ("5a" or "5b").
    void begin_correction(const std::string& operacja) {
        begin_wh(operacja);
        mv::assign("_typ", Value("nic_zk"));
        mv::assign("_dokument", Value("Ko "));
        propose("Ko ", "_nr_dowodu", "text_dowodu");
    }
    // One correction row: qty of the goods in warehouse 1 repriced from old_price to price,
    // with its stored quantity (old_ilosc) when the document is edited.
    void correction_row(const char* mat, double qty, double old_price, double price,
                        double old_qty = 0) {
        add("tymczas", {{"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(qty)},
                        {"old_ilosc", Value(old_qty)},
                        {"cena", Value(price)},
                        {"old_cena", Value(old_price)},
                        {"wartosc_p", Value(platform::e_round(qty * price, 2))},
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

}  // namespace
